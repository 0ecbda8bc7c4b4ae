/*
 * Turns a 32-bit or indexed surface into a packed DIB (header, colour table, pixels in one buffer)
 * and a packed DIB into the bytes of a .bmp file. Both public surface kinds are wrapped in a
 * PixelReader, so a single path serves them: ToPaletteDib handles uncompressed indexed output with
 * real colours, and ToPackedDib handles RLE, 16/24/32-bit and palette-index tables. Indexed output
 * maps each pixel through an IndexMapper, which caches nearest-palette searches. MakeBmpFileBytes
 * reads the DIB's own header to size the file, and the two writers hand it those bytes.
 */
#include "framework/BmpWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Files.h"

namespace zv::fw {

namespace {

// The colour an entry shows: explicit entries name a slot of the system palette.
ui::RgbQuad ShownColor(const ui::PaletteEntry& e) {
    // A non-explicit entry shows its own colour. An explicit one keeps a slot number in red (low
    // byte) and green (high byte), e.g. red 250, green 0 is slot 250.
    if (!(e.flags & ui::PC_EXPLICIT)) return {e.blue, e.green, e.red, 0};
    const int slot = e.red | (e.green << 8);
    const auto& sys = ui::DefaultPalette();
    // Only the first ten and the last ten of 256 slots are resolved: slots 246..255 read system
    // entries 10..19 (slot 250 reads entry 14). Any other slot shows black.
    if (slot < 10) return {sys[slot].blue, sys[slot].green, sys[slot].red, 0};
    if (slot >= 246 && slot < 256) {
        const auto& s = sys[10 + slot - 246];
        return {s.blue, s.green, s.red, 0};
    }
    return {};
}

// Reads pixel colours from either kind of picture.
struct PixelReader {
    const ui::Surface32* rgb = nullptr;
    const ui::IndexedSurface* indexed = nullptr;

    // Exactly one pointer is expected to be set, and rgb wins when both are. Width, Height and
    // ColorAt dereference indexed when rgb is null, so Valid must be checked first, as both
    // converters do.
    bool Valid() const { return rgb ? rgb->IsValid() : (indexed && indexed->IsValid()); }
    int Width() const { return rgb ? rgb->width : indexed->width; }
    int Height() const { return rgb ? rgb->height : indexed->height; }
    // y = 0 is the top row.
    ui::ColorRef ColorAt(int x, int y) const {
        return rgb ? ui::FromPixel32(rgb->Row(y)[x]) : indexed->ColorOf(indexed->Row(y)[x]);
    }
    int OwnDepth() const { return rgb ? 32 : 8; }
};

const ui::LogicalPalette& PaletteOrDefault(const ui::LogicalPalette* palette,
                                           ui::LogicalPalette& storage) {
    // With no palette given, the default is copied into the caller's storage, which must outlive
    // the returned reference.
    if (palette != nullptr) return *palette;
    storage.entries = ui::DefaultPalette();
    return storage;
}

// Index of the nearest of the first `limit` palette entries. A picture holds few colours and
// each costs a search of the whole palette, so the answers are remembered (a colour's slot is
// chosen by a hash; a colour meeting another's slot replaces it).
class IndexMapper {
  public:
    IndexMapper(const ui::LogicalPalette& pal, int limit) : known_(kSlots, Known{}) {
        // Entries beyond 256 or beyond `limit` are never candidates, so a 1-bit target picks only
        // between entries 0 and 1.
        const int n = std::min<int>({int(pal.entries.size()), 256, limit});
        for (int i = 0; i < n; ++i) shown_.push_back(ShownColor(pal.entries[i]));
    }
    uint8_t Map(ui::ColorRef c) const {
        const uint32_t rgb = c & 0xFFFFFF;
        // The colour is multiplied by a constant and its top kSlotBits bits pick one of 4096
        // slots. Two colours that share a slot simply evict each other, costing a fresh search
        // rather than a wrong index.
        Known& known = known_[(rgb * 2654435761u) >> (32 - kSlotBits)];
        // The kFilled bit keeps an empty slot (key 0) from matching black, whose key is
        // 0x80000000.
        if (known.key != (rgb | kFilled)) {
            known.key = rgb | kFilled;
            known.index = ui::NearestPaletteIndex(shown_.data(), int(shown_.size()), rgb);
        }
        return known.index;
    }

  private:
    static constexpr int kSlotBits = 12;
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
    static constexpr uint32_t kFilled = 0x80000000u;  // no colour has this bit
    struct Known {
        uint32_t key = 0;
        uint8_t index = 0;
    };
    std::vector<ui::RgbQuad> shown_;
    mutable std::vector<Known> known_;
};

PackedDib NewDib(int width, int height, int bits, uint32_t compression, uint32_t colors,
                 std::size_t imageSize) {
    // The whole buffer starts zeroed, which PackIndices' OR-ing of nibbles and bits and the unset
    // colour-table bytes rely on.
    PackedDib dib(kBitmapInfoHeaderSize + colors * 4 + imageSize, 0);
    BitmapInfoHeaderView h(dib.data());
    h.SetSize(kBitmapInfoHeaderSize);
    h.SetWidth(width);
    h.SetHeight(height);
    h.SetPlanes(1);
    h.SetBitCount(uint16_t(bits));
    h.SetCompression(compression);
    h.SetSizeImage(uint32_t(imageSize));
    h.SetClrUsed(colors);
    return dib;
}

// Packs indices row by row, bottom row first, into 1, 4 or 8 bits per pixel.
void PackIndices(const PixelReader& src, const IndexMapper& map, int bits, uint8_t* out) {
    const int w = src.Width(), h = src.Height();
    const std::size_t rowBytes = std::size_t(DibRowBytes(uint32_t(bits), w));
    for (int y = 0; y < h; ++y) {
        // DIB rows run bottom-up, so picture row 0 lands in the last stored row; each row is
        // padded to DibRowBytes.
        uint8_t* row = out + std::size_t(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const uint8_t v = map.Map(src.ColorAt(x, y));
            if (bits == 8) {
                row[x] = v;
            } else if (bits == 4) {
                // For example, x = 3 goes to byte 1, low nibble.
                row[x / 2] |= uint8_t((v & 0x0F) << ((x % 2) ? 0 : 4));  // high nibble first
            } else {
                // For example, x = 10 goes to byte 1, bit 5, counting the leftmost pixel as the
                // top bit.
                row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
            }
        }
    }
}

// Run-length coding in encoded mode only: (count, value) pairs, 0 0 at each row's end, 0 1 at
// the bitmap's end.
std::vector<uint8_t> EncodeRle(const PixelReader& src, const IndexMapper& map, int bits) {
    std::vector<uint8_t> out;
    const int w = src.Width(), h = src.Height();
    // Each pixel is matched to the palette once, not again when a run ends on it.
    std::vector<uint8_t> row(static_cast<std::size_t>(w));
    // Rows are emitted bottom row first, to match DIB order.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) row[std::size_t(x)] = map.Map(src.ColorAt(x, y));
        int x = 0;
        while (x < w) {
            const uint8_t v = row[std::size_t(x)];
            int run = 1;
            while (x + run < w && run < 255 && row[std::size_t(x + run)] == v) ++run;
            out.push_back(uint8_t(run));
            // For 4-bit output the index fills both nibbles, so a run repeats one colour and the
            // count stays in pixels.
            out.push_back(bits == 8 ? v : uint8_t(((v & 0x0F) << 4) | (v & 0x0F)));
            x += run;
        }
        out.push_back(0);
        // The last row's end-of-line pair is replaced by end-of-bitmap (0 1) instead of 0 0.
        out.push_back(y == 0 ? 1 : 0);
    }
    return out;
}

std::optional<PackedDib> ToPaletteDib(const PixelReader& src, int bits,
                                      const ui::LogicalPalette* palette) {
    if (!src.Valid()) return std::nullopt;
    ui::LogicalPalette storage;
    const ui::LogicalPalette& pal = PaletteOrDefault(palette, storage);
    // At most 256 entries reach the colour table, whatever size the palette has.
    const uint32_t n = uint32_t(std::min<std::size_t>(pal.entries.size(), 256));
    // Depth 0 means choose by palette size: 12 entries give 4 bits, 20 give 8.
    if (bits == 0) bits = n <= 16 ? 4 : 8;
    if (bits != 1 && bits != 4 && bits != 8) return std::nullopt;
    const std::size_t image = DibImageSize(uint32_t(bits), src.Width(), src.Height());
    PackedDib dib = NewDib(src.Width(), src.Height(), bits, BI_RGB, n, image);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* e = dib.data() + kBitmapInfoHeaderSize + i * 4;
        e[0] = pal.entries[i].blue;
        e[1] = pal.entries[i].green;
        e[2] = pal.entries[i].red;
        e[3] = 0;
    }
    // The colour table keeps all n entries even when the depth indexes fewer, since IndexMapper
    // limits matching to 1 << bits of them.
    PackIndices(src, IndexMapper(pal, 1 << bits), bits, dib.data() + kBitmapInfoHeaderSize + n * 4);
    return dib;
}

std::optional<PackedDib> ToPackedDib(const PixelReader& src, uint32_t compression, int bits,
                                     const ui::LogicalPalette* palette, int usage) {
    // This pair goes to ToPaletteDib, which also decides depth 0 from the palette size rather than
    // the surface's own depth.
    if (compression == BI_RGB && usage == DIB_RGB_COLORS) {
        return ToPaletteDib(src, bits, palette);
    }
    if (!src.Valid()) return std::nullopt;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return std::nullopt;
    // Depth 0 otherwise means the source's own depth: 32 for colour surfaces, 8 for indexed ones.
    if (bits == 0) bits = src.OwnDepth();
    const bool indexedDepth = bits == 1 || bits == 4 || bits == 8;
    if (compression == BI_RLE8 && bits != 8) return std::nullopt;
    if (compression == BI_RLE4 && bits != 4) return std::nullopt;
    if (compression == BI_RGB && !indexedDepth && bits != 16 && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    if (compression != BI_RGB && compression != BI_RLE8 && compression != BI_RLE4) {
        return std::nullopt;
    }

    ui::LogicalPalette storage;
    const ui::LogicalPalette& pal = PaletteOrDefault(palette, storage);
    // The table size comes from the depth alone, not from the palette. Entries the palette lacks
    // stay zero.
    const uint32_t colors = ColorCountByBits(uint32_t(bits));
    const int w = src.Width(), h = src.Height();
    std::vector<uint8_t> image;
    if (compression != BI_RGB) {
        image = EncodeRle(src, IndexMapper(pal, 1 << bits), bits);
    } else {
        image.assign(DibImageSize(uint32_t(bits), w, h), 0);
        if (indexedDepth) {
            PackIndices(src, IndexMapper(pal, 1 << bits), bits, image.data());
        } else {
            const std::size_t rowBytes = std::size_t(DibRowBytes(uint32_t(bits), w));
            for (int y = 0; y < h; ++y) {
                uint8_t* row = image.data() + std::size_t(h - 1 - y) * rowBytes;
                for (int x = 0; x < w; ++x) {
                    const ui::ColorRef c = src.ColorAt(x, y);
                    const uint8_t r = ui::ColorRed(c), g = ui::ColorGreen(c), b = ui::ColorBlue(c);
                    if (bits == 16) {
                        WriteLe16(row + 2 * x,
                                  uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)));
                    } else {
                        // 24- and 32-bit pixels share this store, with the stride given by bits /
                        // 8. The fourth byte of a 32-bit pixel is left at zero.
                        uint8_t* p = row + std::size_t(x) * (bits / 8);
                        p[0] = b;
                        p[1] = g;
                        p[2] = r;
                    }
                }
            }
        }
    }
    PackedDib dib = NewDib(w, h, bits, compression, colors, image.size());
    uint8_t* table = dib.data() + kBitmapInfoHeaderSize;
    for (uint32_t i = 0; i < colors; ++i) {
        if (usage == DIB_PAL_COLORS) {
            // With DIB_PAL_COLORS each entry holds the 16-bit index i, pointing into the logical
            // palette instead of a colour.
            WriteLe16(table + 2 * i, uint16_t(i));
        } else if (i < pal.entries.size()) {
            table[4 * i] = pal.entries[i].blue;
            table[4 * i + 1] = pal.entries[i].green;
            table[4 * i + 2] = pal.entries[i].red;
        }
    }
    // The pixels start right after the colors * 4 bytes that NewDib reserved for the table.
    std::memcpy(table + colors * 4, image.data(), image.size());
    return dib;
}

}  // namespace

std::optional<PackedDib> BitmapToPaletteDib(const ui::Surface32& bitmap, int bitsPerPixel,
                                            const ui::LogicalPalette* palette) {
    return ToPaletteDib(PixelReader{&bitmap, nullptr}, bitsPerPixel, palette);
}

std::optional<PackedDib> BitmapToPaletteDib(const ui::IndexedSurface& bitmap, int bitsPerPixel,
                                            const ui::LogicalPalette* palette) {
    return ToPaletteDib(PixelReader{nullptr, &bitmap}, bitsPerPixel, palette);
}

std::optional<PackedDib> BitmapToPackedDib(const ui::Surface32& bitmap, uint32_t compression,
                                           int bitsPerPixel, const ui::LogicalPalette* palette,
                                           int colorUsage) {
    return ToPackedDib(PixelReader{&bitmap, nullptr}, compression, bitsPerPixel, palette,
                       colorUsage);
}

std::optional<PackedDib> BitmapToPackedDib(const ui::IndexedSurface& bitmap, uint32_t compression,
                                           int bitsPerPixel, const ui::LogicalPalette* palette,
                                           int colorUsage) {
    return ToPackedDib(PixelReader{nullptr, &bitmap}, compression, bitsPerPixel, palette,
                       colorUsage);
}

int GetPackedDibHeader(const PackedDib* dib, uint8_t out[kBitmapInfoHeaderSize]) {
    if (dib == nullptr || dib->size() < 4) return 0;
    // The first field is the header's own size, which tells the old core header from the info
    // header.
    const uint32_t size = ReadLe32(dib->data());
    BitmapInfoHeaderView h(out);
    if (size == kBitmapCoreHeaderSize) {
        if (dib->size() < kBitmapCoreHeaderSize) return 0;
        // A core header is widened into the info layout, leaving the fields that follow to
        // WidenCoreHeader.
        WidenCoreHeader(dib->data(), out);
        return 1;
    }
    if (dib->size() < kBitmapInfoHeaderSize) return 0;
    std::memcpy(out, dib->data(), kBitmapInfoHeaderSize);
    if (h.SizeImage() == 0) {
        // Zero image size and zero colour count mean "default"; they are filled from the bit count
        // so callers can size the DIB from the result.
        h.SetSizeImage(uint32_t(DibImageSize(h.BitCount(), h.Width(), h.Height())));
    }
    if (h.ClrUsed() == 0) h.SetClrUsed(ColorCountByBits(h.BitCount()));
    return 1;
}

std::optional<std::vector<uint8_t>> MakeBmpFileBytes(const PackedDib& dib) {
    uint8_t header[kBitmapInfoHeaderSize];
    if (!GetPackedDibHeader(&dib, header)) return std::nullopt;
    BitmapInfoHeaderView h(header);
    // Only info-header DIBs become files. A core header passes GetPackedDibHeader but is refused
    // here.
    if (ReadLe32(dib.data()) != kBitmapInfoHeaderSize) return std::nullopt;
    const uint64_t tableBytes = uint64_t(h.ClrUsed()) * 4;
    const uint64_t dibBytes = kBitmapInfoHeaderSize + tableBytes + h.SizeImage();
    // The declared header, table and image must fit inside the buffer, and the file size must fit
    // the 32-bit size field. Bytes past the declared size are left out.
    if (dibBytes > dib.size() || kBmpFileHeaderSize + dibBytes > UINT32_MAX) return std::nullopt;
    std::vector<uint8_t> bytes(kBmpFileHeaderSize + dibBytes);
    WriteLe16(bytes.data(), kBmpFileType);
    WriteLe32(bytes.data() + 2, uint32_t(bytes.size()));
    // The pixel offset skips the file header, info header and colour table.
    WriteLe32(bytes.data() + 10, uint32_t(kBmpFileHeaderSize + kBitmapInfoHeaderSize + tableBytes));
    std::memcpy(bytes.data() + kBmpFileHeaderSize, dib.data(), std::size_t(dibBytes));
    return bytes;
}

int WriteDibToFile(FileObject& file, const PackedDib* dib) {
    if (dib == nullptr) return 0;
    const auto bytes = MakeBmpFileBytes(*dib);
    if (!bytes) return 0;
    // Succeeds only when every byte was written; a short write counts as failure.
    return file.Write(bytes->data(), bytes->size()) == int(bytes->size()) ? 1 : 0;
}

int SaveBitmapFile(const std::string& path, const ui::Surface32& bitmap,
                   const ui::LogicalPalette* palette) {
    // This is always an 8-bit uncompressed DIB with real colours, i.e. the ToPaletteDib path.
    const auto dib = BitmapToPackedDib(bitmap, BI_RGB, 8, palette, DIB_RGB_COLORS);
    if (!dib) return 0;
    const auto bytes = MakeBmpFileBytes(*dib);
    if (!bytes) return 0;
    // The file is replaced as a whole through WriteFileAtomically instead of being written in
    // place.
    return core::WriteFileAtomically(path, bytes->data(), bytes->size()) ? 1 : 0;
}

}  // namespace zv::fw
