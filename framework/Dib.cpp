/*
 * Loads 8-bit uncompressed bitmaps into Dib objects, makes blank ones, and copies rectangles
 * between them. ReadDibInfoBlock parses the file's headers and normalises them into one buffer: a
 * 40-byte information header followed by 4-byte colour entries. OpenDIB then checks that the file
 * holds the whole image and reads the pixels. Only after that does it install header and bits
 * together, so a failed read leaves the Dib empty. Rows are stored bottom-up and padded to a
 * multiple of four bytes, and the accessors and blitters turn top-down coordinates into that
 * layout.
 */
#include "framework/Dib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "framework/ProcessState.h"
#include "platform/core/Ascii.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"

namespace zv::fw {

namespace {

// Guards the sink slot. Report copies the callable under the lock and calls it after releasing, so
// a sink that itself calls SetDibMessageSink cannot deadlock on this non-recursive mutex.
std::mutex gSinkMutex;
// A function-local static, so the slot exists from first use on, independent of the order in which
// namespace-scope objects are constructed.
DibMessageSink& Sink() {
    static DibMessageSink sink;
    return sink;
}

void Report(std::string_view caption, std::string_view text) {
    DibMessageSink sink;
    {
        std::lock_guard lock(gSinkMutex);
        sink = Sink();
    }
    if (sink) {
        sink(caption, text);
    } else {
        // Caption and text go through EscapeControls before reaching the terminal.
        std::fprintf(stderr, "%s: %s\n", core::EscapeControls(caption).c_str(),
                     core::EscapeControls(text).c_str());
    }
}

// Same pattern as the sink: one observer slot, copied under the lock and invoked outside it.
std::mutex gObserverMutex;
std::function<void(std::string_view)>& Observer() {
    static std::function<void(std::string_view)> observer;
    return observer;
}

void ObserveRead(std::string_view fileName) {
    std::function<void(std::string_view)> observer;
    {
        std::lock_guard lock(gObserverMutex);
        observer = Observer();
    }
    if (observer) observer(fileName);
}

void DebugOutput(const char* text) {
    std::fputs(text, stderr);
}

// The number of 4-byte RgbQuad entries the information header fills; colour entry i lives at
// headerBlock_[kHeaderEntries + i].
constexpr std::size_t kHeaderEntries = kBitmapInfoHeaderSize / sizeof(ui::RgbQuad);

// Reads exactly `count` bytes unless the file ends first; returns the bytes read.
std::size_t ReadFully(FileObject& file, uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // Reads in pieces of at most 16 MiB so each request fits the int that Read returns. A zero
        // or negative result ends the loop with what was read so far.
        const std::size_t chunk = std::min<std::size_t>(count - done, 1u << 24);
        const int n = file.Read(out + done, chunk);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

}  // namespace

void SetDibMessageSink(DibMessageSink sink) {
    std::lock_guard lock(gSinkMutex);
    Sink() = std::move(sink);
}

void SetDibFileObserver(std::function<void(std::string_view fileName)> observer) {
    std::lock_guard lock(gObserverMutex);
    Observer() = std::move(observer);
}

// There is one global observer slot, so a later DibReadLog replaces an earlier one's lambda, and
// destroying any DibReadLog clears the slot for all.
DibReadLog::DibReadLog() {
    SetDibFileObserver([this](std::string_view name) {
        std::lock_guard lock(mutex_);
        names_.emplace_back(name);
    });
}

// The lambda captures this, so the slot is cleared before the log goes away and is never called
// into a destroyed object.
DibReadLog::~DibReadLog() {
    SetDibFileObserver(nullptr);
}

// Returns a copy taken under the lock, so the caller can iterate while reads keep appending.
std::vector<std::string> DibReadLog::Names() const {
    std::lock_guard lock(mutex_);
    return names_;
}

std::string DibReadLog::Text() const {
    std::string text;
    // Each name ends with a newline: names a.bmp and b.bmp give "a.bmp\nb.bmp\n", and no names
    // give an empty string.
    for (const std::string& name : Names()) text += name + "\n";
    return text;
}

// Keeps one Dib per name for the owner's lifetime. A null name is keyed as the empty string, and
// lookup is a linear scan. A name seen before returns the same Dib even if its read failed, with
// no retry. Each Dib sits behind a unique_ptr, so a returned pointer stays valid as more names are
// added.
Dib* DibFiles::Get(const char* fileName) {
    const std::string_view name = fileName != nullptr ? fileName : "";
    for (auto& [kept, dib] : dibs_)
        if (kept == name) return dib.get();
    // Passes the original pointer, so a null name builds an empty Dib without touching any file.
    dibs_.emplace_back(std::string(name), std::make_unique<Dib>(fileName));
    return dibs_.back().second.get();
}

std::optional<std::vector<uint8_t>> ReadDibInfoBlock(FileObject& file) {
    // Seek(0, 1) reports the current position. The pixel offset is later added to this position,
    // not to the start of the file.
    const int start = file.Seek(0, 1);
    if (start < 0) return std::nullopt;

    // An optional file header; without "BM" the file is a packed DIB from its first byte.
    uint8_t fileHeader[kBmpFileHeaderSize] = {};
    uint32_t offBits = 0;
    // Bytes 10-13 of the file header hold the pixel offset, measured from the header's first byte.
    if (ReadFully(file, fileHeader, sizeof fileHeader) == sizeof fileHeader &&
        ReadLe16(fileHeader) == kBmpFileType) {
        offBits = ReadLe32(fileHeader + 10);
    } else if (file.Seek(start, 0) != start) {
        return std::nullopt;
    }
    const int infoStart = file.Seek(0, 1);

    uint8_t info[kBitmapInfoHeaderSize] = {};
    if (ReadFully(file, info, sizeof info) != sizeof info) return std::nullopt;
    // The first four bytes give the header's own size, which tells the 40-byte form from the
    // 12-byte core form.
    const uint32_t headerSize = ReadLe32(info);
    if (headerSize != kBitmapInfoHeaderSize && headerSize != kBitmapCoreHeaderSize) {
        return std::nullopt;
    }

    std::vector<uint8_t> block(kBitmapInfoHeaderSize);
    BitmapInfoHeaderView h(block.data());
    uint32_t colors = 0;
    if (headerSize == kBitmapCoreHeaderSize) {
        WidenCoreHeader(info, block.data());
        // A core header has no colour-count field, so the count follows from the bit depth alone.
        colors = ColorCountByBits(h.BitCount());
        h.SetClrUsed(colors);
        h.SetClrImportant(colors);
        // Forty bytes were read but only 12 belong to a core header, so the file is put back to
        // where its colour table begins.
        if (file.Seek(infoStart + int(kBitmapCoreHeaderSize), 0) < 0) return std::nullopt;
    } else {
        std::memcpy(block.data(), info, sizeof info);
        colors = GetDibColorCount(h.ClrUsed(), h.BitCount());
    }

    // Only what a Dib can hold: one byte per pixel, stored plainly, bottom-up, of sane size.
    if (h.BitCount() != 8 || h.Compression() != BI_RGB) return std::nullopt;
    if (h.Width() <= 0 || h.Width() > kDibMaxDimension) return std::nullopt;
    if (h.Height() <= 0 || h.Height() > kDibMaxDimension) return std::nullopt;
    if (colors == 0 || colors > 256) return std::nullopt;

    // The image size follows from the dimensions, whatever the header claims.
    h.SetSizeImage(uint32_t(DibImageSize(h.BitCount(), h.Width(), h.Height())));
    // A zero count is replaced so later readers of the header see the actual table length.
    if (h.ClrUsed() == 0) h.SetClrUsed(colors);

    // The block becomes exactly header plus table: 256 colours give 40 + 1024 = 1064 bytes. This
    // is always a multiple of 4, which OpenDIB relies on when copying it into RgbQuad entries.
    block.resize(kBitmapInfoHeaderSize + colors * 4, 0);
    // Core tables store three bytes per entry, the information form four; a 256-entry core table
    // is 768 bytes on disk.
    const std::size_t entrySize = headerSize == kBitmapCoreHeaderSize ? 3 : 4;
    std::vector<uint8_t> table(colors * entrySize);
    if (ReadFully(file, table.data(), table.size()) != table.size()) return std::nullopt;
    for (uint32_t i = 0; i < colors; ++i) {
        uint8_t* e = block.data() + kBitmapInfoHeaderSize + i * 4;
        e[0] = table[i * entrySize];
        e[1] = table[i * entrySize + 1];
        e[2] = table[i * entrySize + 2];
        // Three-byte entries get a zero fourth byte.
        e[3] = entrySize == 4 ? table[i * entrySize + 3] : 0;
    }

    // With no offset (no file header, or a zero field) the pixels are taken to follow the colour
    // table directly, where the file already stands.
    if (offBits != 0) {
        const int64_t pixelStart = int64_t(start) + offBits;
        // Seek takes a 32-bit distance, so an offset beyond INT32_MAX is refused; a seek that
        // lands elsewhere also fails.
        if (pixelStart > INT32_MAX || file.Seek(int32_t(pixelStart), 0) != pixelStart) {
            return std::nullopt;
        }
    }
    return block;
}

Dib::Dib() = default;

// A null name leaves loaded_ at 0. Otherwise loaded_ becomes 1 even when OpenDIB fails, so
// HasBits, not IsLoaded, tells whether pixels were read.
Dib::Dib(const char* fileName) {
    if (fileName == nullptr) return;
    fileName_ = fileName;
    OpenDIB();
    loaded_ = 1;
}

Dib::Dib(int width, int height, const ui::RgbQuad* colorTable) {
    // Header entries plus a full 256-entry table, zeroed, whichever palette source is used.
    headerBlock_.assign(kHeaderEntries + 256, ui::RgbQuad{});
    BitmapInfoHeaderView h(reinterpret_cast<uint8_t*>(headerBlock_.data()));
    h.SetSize(kBitmapInfoHeaderSize);
    h.SetWidth(width);
    h.SetHeight(height);
    h.SetPlanes(1);
    h.SetBitCount(8);
    h.SetCompression(BI_RGB);
    // Negative sizes are clamped to 0 for the recorded image size; such sizes are refused below
    // anyway.
    h.SetSizeImage(uint32_t(DibImageSize(8, std::max(width, 0), std::max(height, 0))));
    h.SetClrUsed(256);
    h.SetClrImportant(256);
    // When a table is given, exactly 256 entries are read from it.
    ui::RgbQuad* table = headerBlock_.data() + kHeaderEntries;
    if (colorTable != nullptr) {
        std::copy(colorTable, colorTable + 256, table);
    } else {
        // The system palette's static colours; the rest stays black.
        const auto& sys = ui::DefaultPalette();
        for (int i = 0; i < 10; ++i) {
            // RgbQuad is stored blue, green, red, reserved. The first ten system colours fill 0-9
            // and the next ten fill 246-255.
            table[i] = {sys[i].blue, sys[i].green, sys[i].red, 0};
            table[246 + i] = {sys[10 + i].blue, sys[10 + i].green, sys[10 + i].red, 0};
        }
    }
    // Like a DIB section that cannot be made, a size out of range leaves header without bits.
    if (width <= 0 || height <= 0 || width > kDibMaxDimension || height > kDibMaxDimension) return;
    try {
        // Rows are padded to four bytes: a 10 x 3 Dib gets 12 * 3 = 36 zero bytes.
        bits_.assign(std::size_t(GetRowBytes()) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        Report("malloc", "メモリー確保失敗");
        // On allocation failure the Dib keeps its header but has no bits, and loaded_ stays 0.
        bits_.clear();
        return;
    }
    loaded_ = 1;
}

Dib::~Dib() = default;

// The copy constructor is deleted, so this is how a Dib is copied. Header, pixels, name and flag
// go into a new Dib whose vectors are its own.
std::unique_ptr<Dib> Dib::Duplicate() const {
    auto copy = std::make_unique<Dib>();
    copy->loaded_ = loaded_;
    copy->headerBlock_ = headerBlock_;
    copy->bits_ = bits_;
    copy->fileName_ = fileName_;
    return copy;
}

void Dib::OpenDIB() {
    // Only called with fileName_ set. The observer sees the name as given, before any open is
    // tried, so failed reads are logged too.
    const std::string name = *fileName_;
    ObserveRead(name);
    FileObject file;
    bool open = file.Open(name, kFileModeReadExisting) == 1;
    if (!open) {
        // Falls back to the program directory. On success fileName_ becomes the full path, which
        // GetFileName then reports.
        const std::string full = std::string(GetProgramDirectory()) + "\\" + name;
        if (file.Open(full, kFileModeReadExisting) == 1) {
            open = true;
            fileName_ = full;
        } else {
            // A missing file reports this and then, with no block, the read failure below as well.
            Report("OpenDIB", "オープン失敗 " + core::SjisToUtf8(core::ShownPath(name)));
        }
    }
    std::optional<std::vector<uint8_t>> block;
    if (open) block = ReadDibInfoBlock(file);
    if (!block) {
        Report("OpenDIB", "リード失敗");
        return;
    }
    BitmapInfoHeaderView h(block->data());
    const std::size_t imageSize = h.SizeImage();
    // The pixels must all be there; a short file is refused rather than shown half drawn, and
    // before its header's size is allocated (a few bytes may claim 256 MB).
    const int pixelsAt = file.Seek(0, 1);
    // Seeking to the end measures what is left. The file must then be put back at the pixels, or
    // the read would start at end of file.
    const int end = file.Seek(0, 2);
    if (pixelsAt < 0 || end < pixelsAt || std::size_t(end - pixelsAt) < imageSize ||
        file.Seek(pixelsAt, 0) != pixelsAt) {
        Report("OpenDIB", "リード失敗");
        return;
    }
    std::vector<uint8_t> bits;
    try {
        bits.resize(imageSize);
    } catch (const std::bad_alloc&) {
        Report("malloc", "メモリー確保失敗");
        return;
    }
    if (ReadFully(file, bits.data(), imageSize) != imageSize) {
        Report("OpenDIB", "リード失敗");
        return;
    }
    // Header and bits are installed only after everything has been read, so any failure above
    // leaves the Dib with neither.
    headerBlock_.assign(block->size() / sizeof(ui::RgbQuad), ui::RgbQuad{});
    std::memcpy(headerBlock_.data(), block->data(), block->size());
    bits_ = std::move(bits);
}

uint8_t* Dib::GetBitmapInfo() {
    return headerBlock_.empty() ? nullptr : reinterpret_cast<uint8_t*>(headerBlock_.data());
}

uint8_t* Dib::GetBits() {
    return bits_.empty() ? nullptr : bits_.data();
}

std::optional<ui::LogicalPalette> Dib::MakePalette() {
    if (headerBlock_.empty()) return std::nullopt;
    // The span is the whole block in bytes: header plus table.
    return CreatePaletteFromDibInfo(
        {reinterpret_cast<const uint8_t*>(headerBlock_.data()), headerBlock_.size() * 4});
}

int Dib::GetColorCount() const {
    if (headerBlock_.empty()) return 0;
    // The entries past the header are the table: a 256-colour file gives 256, a 16-colour file
    // gives 16.
    const int n = int(headerBlock_.size() - kHeaderEntries);
    return std::clamp(n, 0, 256);
}

ui::IndexedSurface Dib::GetBitmapHandle() {
    if (bits_.empty()) return {};
    // The surface points into this Dib's vectors. It stays usable only while the Dib lives and its
    // header and bits are not replaced.
    return {bits_.data(),   GetWidth(), GetHeight(),
            GetRowBytes(),  true,       headerBlock_.data() + kHeaderEntries,
            GetColorCount()};
}

uint8_t* Dib::GetPixelAddress(int x, int y) {
    if (bits_.empty() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return nullptr;
    // Rows are stored bottom-up: in a Dib 4 rows high, y = 0 is stored row 3, at offset 3 *
    // GetRowBytes() + x.
    return bits_.data() + std::size_t(GetHeight() - 1 - y) * GetRowBytes() + x;
}

uint32_t Dib::GetPixelColor(int x, int y) {
    const uint8_t* p = GetPixelAddress(x, y);
    if (p == nullptr) return 0;
    // An index beyond the table gives the flag alone, with zero colour bits.
    if (*p >= GetColorCount()) return 0x02000000u;
    const ui::RgbQuad& q = headerBlock_[kHeaderEntries + *p];
    return 0x02000000u | ui::Rgb(q.red, q.green, q.blue);
}

int Dib::GetColorEntries(int first, int count, ui::RgbQuad* out) {
    if (headerBlock_.empty() || out == nullptr || first < 0) return 0;
    int copied = 0;
    // Copies up to count entries, stopping at the table's end. With 256 colours, first 250 and
    // count 10 copy 6 entries and return 6; a non-positive count copies none.
    for (int i = first; i < GetColorCount() && copied < count; ++i) {
        out[copied++] = headerBlock_[kHeaderEntries + i];
    }
    return copied;
}

int Dib::GetWidth() {
    if (headerBlock_.empty()) return 0;
    return BitmapInfoHeaderView(reinterpret_cast<uint8_t*>(headerBlock_.data())).Width();
}

int Dib::GetHeight() {
    if (headerBlock_.empty()) return 0;
    return BitmapInfoHeaderView(reinterpret_cast<uint8_t*>(headerBlock_.data())).Height();
}

int Dib::GetRowBytes() {
    // Rounds the width up to a multiple of four: 10 gives 12, 12 stays 12, and an empty Dib gives
    // 0.
    return (GetWidth() + 3) & ~3;
}

const char* Dib::GetFileName() {
    return fileName_ ? fileName_->c_str() : nullptr;
}

// ---- blitters ----

namespace {

// A destination rectangle x, y, w, h and its source corner sx, sy, all in top-down coordinates.
struct BlitRect {
    int x, y, w, h, sx, sy;
};

// Clipping of both blitters. The game checked only the source's top-left corner; the copy is
// clipped against the source's right and bottom edges as well, so it never reads outside it.
bool ClipBlit(Dib& dst, Dib& src, BlitRect& r) {
    if (!dst.HasBits() || !src.HasBits()) return false;
    // Widened to 64 bits so sums such as x + w cannot overflow with extreme arguments.
    const int64_t dw = dst.GetWidth(), dh = dst.GetHeight();
    const int64_t sw = src.GetWidth(), sh = src.GetHeight();
    int64_t x = r.x, y = r.y, w = r.w, h = r.h, sx = r.sx, sy = r.sy;
    // The source corner must lie inside the source, so a negative source corner is refused rather
    // than clipped. A negative destination corner is clipped instead.
    if (x >= dw || y >= dh || sx < 0 || sx >= sw || sy < 0 || sy >= sh) return false;
    // Moving off the left edge shortens the copy and shifts the source: x = -5, w = 20, sx = 0
    // become x = 0, w = 15, sx = 5.
    if (x < 0) {
        w += x;
        sx -= x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        sy -= y;
        y = 0;
    }
    if (x + w >= dw) w = dw - x;
    if (y + h >= dh) h = dh - y;
    // The source's right and bottom edges limit the copy too. A negative w or h survives to the
    // final test and is refused there.
    if (sx + w > sw) w = sw - sx;
    if (sy + h > sh) h = sh - sy;
    if (w <= 0 || h <= 0) return false;
    r = {int(x), int(y), int(w), int(h), int(sx), int(sy)};
    return true;
}

}  // namespace

int HvDIBitBlt(Dib* dst, int x, int y, int w, int h, Dib* src, int sx, int sy, int key) {
    if (src == nullptr) {
        DebugOutput("pSrcBuffer NULL in HvDIBitBlt\n");
        return 0;
    }
    if (dst == nullptr) {
        DebugOutput("pDstBuffer NULL in HvDIBitBlt\n");
        return 0;
    }
    BlitRect r{x, y, w, h, sx, sy};
    if (!ClipBlit(*dst, *src, r)) return 0;
    // Starts at the top-left pixels. The negative steps move one row down the screen, which is one
    // row back in the bottom-up storage.
    CopyRowsKeyed(dst->GetPixelAddress(r.x, r.y), src->GetPixelAddress(r.sx, r.sy), r.w, r.h,
                  -std::ptrdiff_t(dst->GetRowBytes()), -std::ptrdiff_t(src->GetRowBytes()),
                  uint8_t(key & 0xFF));
    return 1;
}

int HvDIBitBltOpaque(Dib* dst, int x, int y, int w, int h, Dib* src, int sx, int sy) {
    if (src == nullptr || dst == nullptr) return 0;
    BlitRect r{x, y, w, h, sx, sy};
    if (!ClipBlit(*dst, *src, r)) return 0;
    CopyRows(dst->GetPixelAddress(r.x, r.y), src->GetPixelAddress(r.sx, r.sy), r.w, r.h,
             -std::ptrdiff_t(dst->GetRowBytes()), -std::ptrdiff_t(src->GetRowBytes()));
    return 1;
}

void CopyRowsKeyed(uint8_t* dst, const uint8_t* src, int w, int h, std::ptrdiff_t dstStep,
                   std::ptrdiff_t srcStep, uint8_t key) {
    if (w <= 0 || h <= 0 || dst == nullptr || src == nullptr) return;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t keyWord = 0x0101010101010101ull * key;
    for (int row = 0; row < h; ++row) {
        int i = 0;
        // Eight source bytes at a time: a mask of the bytes that are not the key merges them
        // into the destination without a branch per byte.
        for (; i + 8 <= w; i += 8) {
            uint64_t s;
            std::memcpy(&s, src + i, 8);
            const uint64_t t = s ^ keyWord;
            // t has a zero byte exactly where the source equals the key. In each byte, adding 0x7F
            // to the low seven bits sets the high bit unless they are all zero, and or-ing t
            // covers a set high bit. No byte sum exceeds 0xFE, so nothing carries into the next
            // byte, and the result is 1 in each byte that differs from the key.
            const uint64_t keep = ((((t & kLow7) + kLow7) | t) & kHigh) >> 7;  // 1 per byte
            // Each byte is 0 or 1, so multiplying by 0xFF turns it into 0x00 or 0xFF without
            // carries.
            const uint64_t mask = keep * 0xFF;
            // If all eight bytes are kept, a plain store; if none are, the destination word is
            // left untouched.
            if (mask == ~uint64_t(0)) {
                std::memcpy(dst + i, &s, 8);
            } else if (mask != 0) {
                uint64_t d;
                std::memcpy(&d, dst + i, 8);
                d = (d & ~mask) | (s & mask);
                std::memcpy(dst + i, &d, 8);
            }
        }
        // The last w % 8 bytes are copied one at a time.
        for (; i < w; ++i) {
            if (src[i] != key) dst[i] = src[i];
        }
        // Pointers advance only between rows, so with negative steps they never move before the
        // first stored row.
        if (row + 1 < h) {
            dst += dstStep;
            src += srcStep;
        }
    }
}

void CopyRows(uint8_t* dst, const uint8_t* src, int w, int h, std::ptrdiff_t dstStep,
              std::ptrdiff_t srcStep) {
    if (w <= 0 || h <= 0 || dst == nullptr || src == nullptr) return;
    for (int row = 0; row < h; ++row) {
        // memmove copes with source and destination rows that overlap, as when a Dib copies within
        // itself.
        std::memmove(dst, src, std::size_t(w));
        if (row + 1 < h) {
            dst += dstStep;
            src += srcStep;
        }
    }
}

int CopyByteRect(uint8_t* dst, const uint8_t* src, int length, int rows, std::ptrdiff_t dstPitch,
                 std::ptrdiff_t srcPitch) {
    if (length <= 0 || rows <= 0 || dst == nullptr || src == nullptr) return 0;
    CopyRows(dst, src, length, rows, dstPitch, srcPitch);
    return 1;
}

}  // namespace zv::fw
