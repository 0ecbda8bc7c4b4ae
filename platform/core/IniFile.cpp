#include "platform/core/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Ascii.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/SharedFile.h"
#include "platform/core/Sjis.h"

namespace zv::core {
namespace {

std::mutex& IniMutex() {
    static std::mutex mutex;
    return mutex;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// A name in the one spelling that every spelling equal to it shares: single-byte characters
// folded to one case, the bytes of double-byte Shift-JIS characters as they are (a trail byte
// may look like a letter and must not be folded).
std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(folded[i])) && i + 1 < folded.size()) {
            ++i;
        } else {
            folded[i] = FoldAscii(folded[i]);
        }
    }
    return folded;
}

// One line of settings text: the text without its line ending, and the ending ("\n",
// "\r\n" or nothing for a last line without one).
struct LineView {
    std::string_view text;
    std::string_view ending;
};

// Splits `content` into lines from `pos` on; false at the end.
bool NextLine(std::string_view content, std::size_t& pos, LineView& line) {
    if (pos >= content.size()) return false;
    const std::size_t nl = content.find('\n', pos);
    if (nl == std::string_view::npos) {
        line = {content.substr(pos), {}};
        pos = content.size();
        return true;
    }
    std::size_t end = nl;
    if (end > pos && content[end - 1] == '\r') --end;
    line = {content.substr(pos, end - pos), content.substr(end, nl + 1 - end)};
    pos = nl + 1;
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    t.remove_prefix(1);
    size_t close = t.find(']');
    if (close != std::string_view::npos) t = t.substr(0, close);
    return Trim(t);
}

// The key and value of a "key=value" line.
bool KeyValueOf(std::string_view line, std::string_view* key, std::string_view* value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return true;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Whether `name` equals a name already folded (FoldName), without making a folded copy.
bool FoldedEquals(std::string_view name, std::string_view folded) {
    if (name.size() != folded.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
            if (name[i] != folded[i] || name[i + 1] != folded[i + 1]) return false;
            ++i;
        } else if (FoldAscii(name[i]) != folded[i]) {
            return false;
        }
    }
    return true;
}

// A 64-bit hash of a name's folded form, without making it.
std::uint64_t FoldedHash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
            c = name[++i];
        } else {
            c = FoldAscii(c);
        }
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return h;
}

// Walks the lines of settings text and tells which belong to a section of the folded name
// `section` (every section of that name counts, in file order).
class SectionWalk {
  public:
    explicit SectionWalk(std::string_view section) : section_(section) {}
    // For each line: true when it is a key=value line of the section; then key and value are
    // set. `header` says whether the line opened a section of the name.
    bool Take(std::string_view text, std::string_view* key, std::string_view* value,
              bool* header = nullptr) {
        if (header) *header = false;
        if (auto name = SectionOf(text)) {
            inSection_ = FoldedEquals(*name, section_);
            if (header) *header = inSection_;
            return false;
        }
        return inSection_ && KeyValueOf(text, key, value);
    }

  private:
    std::string_view section_;
    bool inSection_ = false;
};

// --- The settings files read so far --------------------------------------------------------
//
// A game reads its few options one at a time, often, and from two threads; a settings file may
// have grown to any size. So a file is read once per section asked for, and read again only
// when it has changed: every call compares the file's identity (device, inode, size, times)
// with the one it was read under, so a change by anybody is seen by the next read.

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> Identify(const std::string& realPath) {
    struct stat st;
    if (::stat(realPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

// What one pass keeps of a section's values at most. A section larger than that keeps the
// values of the keys asked for (IniPrefetch names those a reader will want) and a filter of all
// its keys, so a key it does not hold is known absent without reading the file again.
constexpr std::size_t kIndexKeyLimit = 65536;
constexpr std::size_t kIndexByteLimit = 4u << 20;
constexpr std::size_t kFilterBits = 1u << 26;  // 8 MB

struct SectionIndex {
    std::unordered_map<std::string, std::string> values;  // folded key -> first value
    bool complete = true;
    // A section too large for the index: the keys asked for, found or not, and a Bloom filter
    // of every key of the section.
    std::unordered_map<std::string, std::optional<std::string>> asked;
    std::vector<std::uint64_t> filter;

    // Four bits of one word per key: one memory access to set or test them.
    static std::uint64_t Bits(std::uint64_t hash) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) bits |= std::uint64_t{1} << ((hash >> (40 + 6 * k)) & 63);
        return bits;
    }
    void AddToFilter(std::uint64_t hash) {
        if (filter.empty()) filter.assign(kFilterBits / 64, 0);
        filter[hash % filter.size()] |= Bits(hash);
    }
    bool MayHold(std::uint64_t hash) const {
        return !filter.empty() && (filter[hash % filter.size()] & Bits(hash)) == Bits(hash);
    }
    // The answer for a folded key when the index has one.
    std::optional<std::optional<std::string>> Answer(const std::string& key) const {
        if (auto v = values.find(key); v != values.end()) return std::optional<std::string>(v->second);
        if (complete) return std::optional<std::string>();
        if (auto a = asked.find(key); a != asked.end()) return a->second;
        if (!MayHold(FoldedHash(key))) return std::optional<std::string>();
        return std::nullopt;
    }
};

struct CachedFile {
    std::string realPath;
    FileIdentity identity;
    // A file changed within the file system's last tick of time may change again without its
    // times moving: what was read of it serves only the call that read it.
    bool settled = false;
    std::unordered_map<std::string, SectionIndex> sections;  // by folded name
};

bool Settled(const FileIdentity& identity) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t at = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // Most file systems stamp times from a clock that ticks every few milliseconds; times
    // without a fraction of a second come from one that keeps whole seconds (or two).
    constexpr std::int64_t kSecond = 1000000000;
    const bool wholeSeconds = identity.modified % kSecond == 0 && identity.changed % kSecond == 0;
    const std::int64_t tick = wholeSeconds ? 2 * kSecond : kSecond / 20;
    return std::max(identity.modified, identity.changed) + tick < at;
}

std::optional<CachedFile>& Cache() {
    static std::optional<CachedFile> cache;
    return cache;
}

// The longest line the reader takes. A line is a key, a value or a section name, none of
// which the game writes longer than a path; a longer line is skipped and said, so a settings
// file without line breaks costs no more memory than one with them.
constexpr std::size_t kLineLimit = 64 * 1024;

std::function<void(std::string_view)>& LogSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

void Log(const std::string& line) {
    if (LogSink()) {
        LogSink()(line);
    } else {
        std::fprintf(stderr, "%s\n", EscapeControls(line).c_str());
    }
}

// Reads the file in blocks and hands over its lines (a line may cross blocks); the numbers of
// the lines longer than kLineLimit, which are skipped, go into `skipped` (counted from 1).
template <class OnLine>
bool ForEachFileLine(const std::string& realPath, std::vector<std::size_t>& skipped,
                     OnLine&& onLine) {
    const FileHandle h =
        OpenSharedFile(realPath, FileAccess::Read, FileShare::Read, FileCreation::OpenExisting);
    if (h == kInvalidFileHandle) return false;
    std::vector<char> block(1 << 20);
    std::string carry;      // the start of a line the last block cut
    bool overlong = false;  // the line being cut is longer than the limit: its rest is skipped
    std::size_t number = 0;
    const auto hand = [&](std::string_view text) {
        ++number;
        if (text.size() > kLineLimit) {
            skipped.push_back(number);
        } else {
            onLine(text);
        }
    };
    // Keeps the start of a cut line, or only notes that it is too long.
    const auto keep = [&](std::string_view part) {
        if (overlong) return;
        if (carry.size() + part.size() > kLineLimit + 2) {  // room for its "\r\n"
            overlong = true;
            carry.clear();
            return;
        }
        carry.append(part);
    };
    bool ok = true;
    for (;;) {
        const std::int64_t got = ReadSharedFile(h, block.data(), block.size());
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        std::string_view data(block.data(), static_cast<std::size_t>(got));
        if (!carry.empty() || overlong) {
            const std::size_t nl = data.find('\n');
            if (nl == std::string_view::npos) {
                keep(data);
                continue;
            }
            keep(data.substr(0, nl + 1));
            if (overlong) {
                skipped.push_back(++number);
                overlong = false;
            } else {
                std::size_t pos = 0;
                LineView line;
                NextLine(carry, pos, line);
                hand(line.text);
            }
            carry.clear();
            data.remove_prefix(nl + 1);
        }
        const std::size_t last = data.rfind('\n');
        const std::string_view whole =
            last == std::string_view::npos ? std::string_view() : data.substr(0, last + 1);
        std::size_t pos = 0;
        LineView line;
        while (NextLine(whole, pos, line)) hand(line.text);
        keep(data.substr(whole.size()));
    }
    CloseSharedFile(h);
    if (ok && overlong) skipped.push_back(++number);
    if (ok && !overlong && !carry.empty()) hand(std::string_view(carry));
    return ok;
}

// One pass over the file for a section: on the first, its keys into the index while it has
// room (then into the filter); on every pass, the first values of the `wanted` keys (folded)
// that the index cannot answer.
bool ScanSection(const std::string& realPath, const std::string& section,
                 const std::vector<std::string>& wanted, SectionIndex& index, bool first,
                 std::vector<std::size_t>& skipped) {
    struct Want {
        const std::string* key;
        std::optional<std::string> value;
    };
    std::vector<Want> open;
    for (const std::string& key : wanted)
        if (!first && !index.Answer(key)) open.push_back({&key, std::nullopt});
    if (first) {
        for (const std::string& key : wanted) open.push_back({&key, std::nullopt});
    }
    if (!first && open.empty()) return true;
    SectionWalk walk(section);
    std::size_t bytes = 0;
    const bool ok = ForEachFileLine(realPath, skipped, [&](std::string_view text) {
        std::string_view k, v;
        if (!walk.Take(text, &k, &v)) return;
        const std::string_view value = Unquote(v);
        for (Want& w : open)
            if (!w.value && FoldedEquals(k, *w.key)) w.value = std::string(value);
        if (!first) return;
        if (index.complete) {
            std::string folded = FoldName(k);
            if (index.values.count(folded) != 0) return;
            if (index.values.size() < kIndexKeyLimit &&
                bytes + folded.size() + value.size() <= kIndexByteLimit) {
                bytes += folded.size() + value.size();
                index.values.emplace(std::move(folded), std::string(value));
                return;
            }
            index.complete = false;
        }
        index.AddToFilter(FoldedHash(k));
    });
    if (!ok) return false;
    if (!index.complete)
        for (Want& w : open) index.asked.emplace(*w.key, std::move(w.value));
    return true;
}

// The cached record of the file, read again when it changed; null when it cannot be read.
CachedFile* CurrentFile(const std::string& file) {
    const std::string realPath = ResolvePath(file);
    std::optional<CachedFile>& cache = Cache();
    const std::optional<FileIdentity> identity = Identify(realPath);
    if (!identity) return nullptr;
    if (!cache || cache->realPath != realPath || !(cache->identity == *identity) ||
        !cache->settled) {
        cache = CachedFile{realPath, *identity, Settled(*identity), {}};
    }
    return &*cache;
}

// The index of a section, with the wanted keys (folded) answered; null when the file cannot be
// read.
SectionIndex* IndexSection(CachedFile& file, const std::string& section,
                           const std::vector<std::string>& wanted) {
    auto at = file.sections.find(section);
    const bool first = at == file.sections.end();
    if (first) at = file.sections.emplace(section, SectionIndex{}).first;
    std::vector<std::size_t> skipped;
    if (!ScanSection(file.realPath, section, wanted, at->second, first, skipped)) {
        Cache().reset();
        return nullptr;
    }
    // Said once for each version of the file read (a file just changed is read on every call).
    static std::optional<std::pair<std::string, FileIdentity>> said;
    if (!skipped.empty() &&
        !(said && said->first == file.realPath && said->second == file.identity)) {
        said.emplace(file.realPath, file.identity);
        for (const std::size_t line : skipped)
            Log("settings: line " + std::to_string(line) + " of " + file.realPath +
                " is longer than " + std::to_string(kLineLimit) + " bytes and was skipped");
    }
    return &at->second;
}

std::optional<std::string> Lookup(const std::string& file, std::string_view section,
                                  std::string_view key) {
    CachedFile* cached = CurrentFile(file);
    if (!cached) return std::nullopt;
    const std::string foldedKey = FoldName(Trim(key));
    SectionIndex* index = IndexSection(*cached, FoldName(Trim(section)), {foldedKey});
    if (!index) return std::nullopt;
    const auto answer = index->Answer(foldedKey);
    return answer ? *answer : std::nullopt;
}

}  // namespace

void IniSetLog(std::function<void(std::string_view)> log) {
    std::lock_guard lock(IniMutex());
    LogSink() = std::move(log);
}

int IniParseInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i + 1 < s.size() && s[i] == '0') {
        const char p = FoldAscii(s[i + 1]);
        base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    std::uint32_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = FoldAscii(s[i]);
        unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                         : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                                : 99u;
        if (digit >= base) break;
        value = value * base + digit;
    }
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

namespace {

// A value held back by an open IniWriteBatch, else the file's.
std::optional<std::string> HeldOrLookup(const std::string& file, std::string_view section,
                                        std::string_view key);

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

int IniGetInt(const std::string& file, std::string_view section, std::string_view key, int def) {
    std::lock_guard lock(IniMutex());
    std::optional<std::string> value = HeldOrLookup(file, section, key);
    if (!value || value->empty()) return def;
    return IniParseInt(*value);
}

std::string IniGetString(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view def) {
    std::lock_guard lock(IniMutex());
    std::optional<std::string> value = HeldOrLookup(file, section, key);
    return value ? *value : std::string(def);
}

void IniPrefetch(const std::string& file, std::string_view section,
                 std::span<const std::string_view> keys) {
    std::lock_guard lock(IniMutex());
    CachedFile* cached = CurrentFile(file);
    if (!cached) return;
    std::vector<std::string> wanted;
    wanted.reserve(keys.size());
    for (std::string_view key : keys) wanted.push_back(FoldName(Trim(key)));
    IndexSection(*cached, FoldName(Trim(section)), wanted);
}

std::optional<std::string> IniFindValue(std::string_view content, std::string_view section,
                                        std::string_view key) {
    const std::string foldedSection = FoldName(Trim(section));
    const std::string foldedKey = FoldName(Trim(key));
    SectionWalk walk(foldedSection);
    std::size_t pos = 0;
    LineView line;
    while (NextLine(content, pos, line)) {
        if (line.text.size() > kLineLimit) continue;  // as the file reader skips it
        std::string_view k, v;
        if (walk.Take(line.text, &k, &v) && FoldName(k) == foldedKey) return std::string(Unquote(v));
    }
    return std::nullopt;
}

namespace {

bool ValidEntry(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty()) return false;
    if (key.find('=') != std::string_view::npos || key.front() == '[') return false;
    if (section.find(']') != std::string_view::npos) return false;
    return true;
}

}  // namespace

namespace {

// --- Storing: any number of settings in one pass, memory that does not grow with the file --
//
// A first pass over the text finds where each setting goes (its key's line, the end of its
// section, or the end of the text); then the text is copied with the changes made, never held
// whole: a settings file of a gigabyte is stored with a block and a line of it in memory.

// Bytes read from any place: a file, or text in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes from `offset` on: how many, 0 at the end, -1 when the read fails.
    virtual std::int64_t Read(std::uint64_t offset, char* into, std::size_t size) = 0;
    virtual std::uint64_t Size() const = 0;
};

class TextSource : public ByteSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::int64_t Read(std::uint64_t offset, char* into, std::size_t size) override {
        if (offset >= text_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, text_.size() - offset);
        std::memcpy(into, text_.data() + offset, n);
        return static_cast<std::int64_t>(n);
    }
    std::uint64_t Size() const override { return text_.size(); }
    std::string_view Text() const { return text_; }

  private:
    std::string_view text_;
};

class FileSource : public ByteSource {
  public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    // The file as long as it was when opened: what a writer appends meanwhile is not read.
    std::int64_t Read(std::uint64_t offset, char* into, std::size_t size) override {
        if (offset >= size_) return 0;
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
        for (;;) {
            const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(offset));
            if (n >= 0 || errno != EINTR) return n;
        }
    }
    std::uint64_t Size() const override { return size_; }
    int Fd() const { return fd_; }

  private:
    int fd_;
    std::uint64_t size_;
};

// A line with its place in the bytes: [start, textEnd) its text, [textEnd, end) its ending.
struct PlacedLine {
    std::uint64_t start = 0;
    std::uint64_t textEnd = 0;
    std::uint64_t end = 0;
    std::string_view text;  // empty for a line longer than kLineLimit
    bool overlong = false;
    bool blank = true;  // nothing but blanks and carriage returns
    bool HasEnding() const { return end > textEnd; }
};

// Splits the bytes of a source into lines as NextLine does, in blocks; a line longer than
// kLineLimit is placed but not kept, as the reader skips it.
class LineSplitter {
  public:
    // A block no larger than the source: a short text (every settings text the game keeps)
    // costs no megabyte to split.
    explicit LineSplitter(ByteSource& source)
        : source_(source),
          block_(static_cast<std::size_t>(std::clamp<std::uint64_t>(source.Size(), 1, kBlockSize))) {}

    // False at the end, and when a read fails (Failed()).
    bool Next(PlacedLine& line) {
        if (pos_ == len_ && !Fill()) return false;
        line = PlacedLine{};
        line.start = blockStart_ + pos_;
        const std::size_t first = pos_;
        bool inBlock = true;  // the line so far lies in the block from `first` on
        carry_.clear();
        std::uint64_t length = 0;  // the bytes before the line feed
        char last = 0;
        bool newline = false;
        for (;;) {
            if (pos_ == len_) {
                if (inBlock && !line.overlong) carry_.assign(block_.data() + first, pos_ - first);
                inBlock = false;
                if (!Fill()) {
                    if (failed_) return false;
                    break;
                }
            }
            const char* begin = block_.data() + pos_;
            const char* nl = static_cast<const char*>(std::memchr(begin, '\n', len_ - pos_));
            const std::size_t size = nl != nullptr ? static_cast<std::size_t>(nl - begin) : len_ - pos_;
            if (line.blank) {
                for (std::size_t i = 0; i < size && line.blank; ++i)
                    line.blank = begin[i] == ' ' || begin[i] == '\t' || begin[i] == '\r';
            }
            if (size > 0) last = begin[size - 1];
            // Room for the carriage return of a line as long as a line may be.
            if (!line.overlong && length + size > kLineLimit + 1) {
                line.overlong = true;
                carry_.clear();
            } else if (!line.overlong && !inBlock) {
                carry_.append(begin, size);
            }
            length += size;
            pos_ += size;
            if (nl != nullptr) {
                ++pos_;
                newline = true;
                break;
            }
        }
        const std::uint64_t text = newline && length > 0 && last == '\r' ? length - 1 : length;
        line.textEnd = line.start + text;
        line.end = line.start + length + (newline ? 1 : 0);
        if (text > kLineLimit) line.overlong = true;
        if (!line.overlong) {
            line.text = inBlock ? std::string_view(block_.data() + first, static_cast<std::size_t>(text))
                                : std::string_view(carry_).substr(0, static_cast<std::size_t>(text));
        }
        return true;
    }
    bool Failed() const { return failed_; }

  private:
    static constexpr std::uint64_t kBlockSize = 1 << 20;

    bool Fill() {
        blockStart_ += len_;
        pos_ = len_ = 0;
        const std::int64_t got = source_.Read(blockStart_, block_.data(), block_.size());
        if (got < 0) failed_ = true;
        if (got <= 0) return false;
        len_ = static_cast<std::size_t>(got);
        return true;
    }

    ByteSource& source_;
    std::vector<char> block_;
    std::uint64_t blockStart_ = 0;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool failed_ = false;
    std::string carry_;
};

// Where the settings go in a text, and what they change.
class StorePlan {
  public:
    // `entries` already valid (ValidEntry). `keepHeld`: a key whose line already reads as its
    // value keeps that line as it is.
    StorePlan(std::span<const IniEntry> entries, bool keepHeld) : keepHeld_(keepHeld) {
        for (const IniEntry& e : entries) {
            const std::string_view section = Trim(e.section), key = Trim(e.key);
            const std::string foldedSection = FoldName(section);
            std::size_t s = 0;
            while (s < sections_.size() && sections_[s].folded != foldedSection) ++s;
            if (s == sections_.size()) {
                Section added;
                added.name = std::string(section);
                added.folded = foldedSection;
                sections_.push_back(std::move(added));
            }
            const std::string foldedKey = FoldName(key);
            auto same = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) {
                return k.section == s && k.folded == foldedKey;
            });
            // The same key again: its last value, in the place and spelling of the first.
            if (same != keys_.end()) {
                same->value = e.value;
            } else {
                Key added;
                added.section = s;
                added.key = std::string(key);
                added.folded = foldedKey;
                added.value = e.value;
                keys_.push_back(std::move(added));
            }
        }
    }

    // The first pass. False when the text cannot be read.
    bool Find(ByteSource& source) {
        LineSplitter lines(source);
        PlacedLine line;
        while (lines.Next(line)) {
            if (eol_.empty() && line.HasEnding()) eol_ = line.end - line.textEnd == 2 ? "\r\n" : "\n";
            last_ = line;
            last_.text = {};
            any_ = true;
            if (!line.overlong) {
                if (const auto name = SectionOf(line.text)) {
                    for (Section& s : sections_) {
                        s.in = FoldedEquals(*name, s.folded);
                        s.inFirst = s.in && !s.seen;
                        if (s.inFirst) {
                            s.seen = true;
                            s.after = line;
                            s.after.text = {};
                        }
                    }
                    continue;
                }
                std::string_view k, v;
                if (KeyValueOf(line.text, &k, &v)) {
                    for (Key& key : keys_) {
                        if (key.found || !sections_[key.section].in || !FoldedEquals(k, key.folded))
                            continue;
                        key.found = true;
                        key.line = line;
                        key.line.text = {};  // the line's bytes go with the next block
                        key.stored = std::string(k);
                        const std::string_view value = key.value;
                        key.held = Unquote(Trim(value)) == value && Unquote(v) == value;
                    }
                }
            }
            for (Section& s : sections_) {
                if (s.inFirst && !line.blank) {
                    s.after = line;
                    s.after.text = {};
                }
            }
        }
        if (eol_.empty()) eol_ = "\r\n";
        return !lines.Failed();
    }

    // Whether storing changes anything.
    bool Changes() const {
        return std::any_of(keys_.begin(), keys_.end(),
                           [&](const Key& k) { return !k.found || !(keepHeld_ && k.held); });
    }

    // The second pass: the text with the settings stored, copied from `source` into `out`.
    template <class Out>
    bool Write(ByteSource& source, Out& out) const {
        struct Edit {
            std::uint64_t at;
            std::uint64_t cut;
            std::string text;
        };
        std::vector<Edit> edits;
        bool lastReplaced = false;
        for (const Key& k : keys_) {
            if (!k.found || (keepHeld_ && k.held)) continue;
            edits.push_back({k.line.start, k.line.textEnd - k.line.start, k.stored + "=" + k.value});
            if (k.line.start == last_.start) lastReplaced = true;
        }
        bool insertedAtEnd = false;
        std::vector<std::size_t> appended;
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            std::string added;
            for (const Key& k : keys_)
                if (k.section == s && !k.found) added += k.key + "=" + k.value + eol_;
            if (added.empty()) continue;
            if (!sections_[s].seen) {
                appended.push_back(s);
                continue;
            }
            const PlacedLine& after = sections_[s].after;
            if (!after.HasEnding()) added.insert(0, eol_);
            edits.push_back({after.end, 0, std::move(added)});
            if (after.end == source.Size()) insertedAtEnd = true;
        }
        // A line added after a line goes before what the next line becomes.
        std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
            return a.at != b.at ? a.at < b.at : (a.cut == 0) > (b.cut == 0);
        });
        std::uint64_t at = 0;
        for (const Edit& e : edits) {
            if (!out.Copy(source, at, e.at - at) || !out.Put(e.text)) return false;
            at = e.at + e.cut;
        }
        if (!out.Copy(source, at, source.Size() - at)) return false;
        // New sections at the end, after a blank line.
        std::string tail;
        bool ended = !any_ || last_.HasEnding() || insertedAtEnd;
        bool blank = !any_ || (last_.blank && !lastReplaced && !insertedAtEnd);
        for (const std::size_t s : appended) {
            if (!ended) tail += eol_;
            if (!blank) tail += eol_;
            tail += "[" + sections_[s].name + "]" + eol_;
            for (const Key& k : keys_)
                if (k.section == s) tail += k.key + "=" + k.value + eol_;
            ended = true;
            blank = false;
        }
        return out.Put(tail);
    }

  private:
    struct Section {
        std::string name;  // as the first entry spelled it
        std::string folded;
        bool in = false;       // the line walked lies in a section of the name
        bool inFirst = false;  // ... in the first of them
        bool seen = false;
        PlacedLine after;  // the last non-blank line of the first section, or its header
    };
    struct Key {
        std::size_t section = 0;
        std::string key;  // as the first entry spelled it
        std::string folded;
        std::string value;
        bool found = false;
        PlacedLine line;
        std::string stored;  // the spelling on the key's line
        bool held = false;
    };
    bool keepHeld_;
    std::vector<Section> sections_;
    std::vector<Key> keys_;
    std::string eol_;
    bool any_ = false;
    PlacedLine last_;
};

class StringOut {
  public:
    bool Put(std::string_view text) {
        out.append(text);
        return true;
    }
    bool Copy(ByteSource& source, std::uint64_t at, std::uint64_t size) {
        out.append(static_cast<TextSource&>(source).Text().substr(at, size));
        return true;
    }
    std::string out;
};

class FileOut {
  public:
    explicit FileOut(AtomicFileWriter& writer) : writer_(writer) {}
    bool Put(std::string_view text) { return writer_.Write(text.data(), text.size()); }
    bool Copy(ByteSource& source, std::uint64_t at, std::uint64_t size) {
        return size == 0 || writer_.CopyFrom(static_cast<FileSource&>(source).Fd(), at, size);
    }

  private:
    AtomicFileWriter& writer_;
};

bool AllValid(std::span<const IniEntry> entries) {
    return std::all_of(entries.begin(), entries.end(), [](const IniEntry& e) {
        return ValidEntry(e.section, e.key, e.value);
    });
}

// Stores the entries into the file in one pass; the caller holds IniMutex.
bool StoreIntoFile(const std::string& file, std::span<const IniEntry> entries) {
    if (!AllValid(entries)) return false;
    if (entries.empty()) return true;
    const std::string realPath = ResolvePath(file);
    struct stat st;
    const bool exists = ::stat(realPath.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return false;
    // The game's own handles on the file, as the whole-file reader refuses them.
    if (exists && IsFileHeldOpen(realPath)) return false;
    int fd = -1;
    if (exists) {
        fd = ::open(realPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            return false;
        }
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    FileSource source(fd, exists ? static_cast<std::uint64_t>(st.st_size) : 0);
    StorePlan plan(entries, true);
    if (!plan.Find(source)) return false;
    if (!plan.Changes()) return true;
    // What was read of the file is no longer what it holds.
    Cache().reset();
    AtomicFileWriter writer(file);
    FileOut out(writer);
    return plan.Write(source, out) && writer.Commit();
}

// Writes held back while a batch is open (IniWriteBatch), by file, in the order they came.
struct HeldWrites {
    int depth = 0;
    std::vector<std::pair<std::string, std::vector<IniEntry>>> files;  // by the file's real path

    std::vector<IniEntry>* Of(const std::string& realPath, bool make) {
        for (auto& [path, entries] : files)
            if (path == realPath) return &entries;
        if (!make) return nullptr;
        return &files.emplace_back(realPath, std::vector<IniEntry>{}).second;
    }
    // The value last held back for the key, if any.
    std::optional<std::string> Find(const std::string& file, std::string_view section,
                                    std::string_view key) {
        if (depth == 0) return std::nullopt;
        const std::vector<IniEntry>* entries = Of(ResolvePath(file), false);
        if (entries == nullptr) return std::nullopt;
        const std::string foldedSection = FoldName(Trim(section)), foldedKey = FoldName(Trim(key));
        for (auto e = entries->rbegin(); e != entries->rend(); ++e)
            if (FoldedEquals(Trim(e->section), foldedSection) && FoldedEquals(Trim(e->key), foldedKey))
                return e->value;
        return std::nullopt;
    }
};

HeldWrites& Held() {
    static HeldWrites held;
    return held;
}

std::optional<std::string> HeldOrLookup(const std::string& file, std::string_view section,
                                        std::string_view key) {
    if (std::optional<std::string> held = Held().Find(file, section, key)) return held;
    return Lookup(file, section, key);
}

}  // namespace

std::optional<std::string> IniStoreValues(std::string_view content,
                                          std::span<const IniEntry> entries) {
    if (!AllValid(entries)) return std::nullopt;
    TextSource source(content);
    StorePlan plan(entries, false);
    plan.Find(source);
    StringOut out;
    plan.Write(source, out);
    return std::move(out.out);
}

std::optional<std::string> IniStoreValue(std::string_view content, std::string_view section,
                                         std::string_view key, std::string_view value) {
    const IniEntry entry{std::string(section), std::string(key), std::string(value)};
    return IniStoreValues(content, std::span<const IniEntry>(&entry, 1));
}

bool IniWriteStrings(const std::string& file, std::span<const IniEntry> entries) {
    std::lock_guard lock(IniMutex());
    return StoreIntoFile(file, entries);
}

bool IniWriteString(const std::string& file, std::string_view section, std::string_view key,
                    std::string_view value) {
    if (!ValidEntry(section, key, value)) return false;
    std::lock_guard lock(IniMutex());
    HeldWrites& held = Held();
    if (held.depth > 0) {
        // Held back for the batch's end; a value the file already holds needs nothing.
        if (!held.Find(file, section, key) && Unquote(Trim(value)) == value &&
            Lookup(file, section, key) == std::string(value))
            return true;
        if (DirectoryExists(file)) return false;
        held.Of(ResolvePath(file), true)
            ->push_back({std::string(section), std::string(key), std::string(value)});
        return true;
    }
    // A value the file already holds is not written again: a large file costs a whole rewrite,
    // and the game stores its window placements and options whether they changed or not.
    if (Unquote(Trim(value)) == value && Lookup(file, section, key) == std::string(value)) {
        return true;
    }
    const IniEntry entry{std::string(section), std::string(key), std::string(value)};
    return StoreIntoFile(file, std::span<const IniEntry>(&entry, 1));
}

IniWriteBatch::IniWriteBatch() {
    std::lock_guard lock(IniMutex());
    ++Held().depth;
}

IniWriteBatch::~IniWriteBatch() {
    std::lock_guard lock(IniMutex());
    HeldWrites& held = Held();
    if (--held.depth > 0) return;
    auto files = std::move(held.files);
    held.files.clear();
    for (const auto& [path, entries] : files) {
        errno = 0;
        if (!StoreIntoFile(path, entries)) {
            Log("settings: cannot write " + path + ": " +
                std::strerror(errno != 0 ? errno : EIO) + "; the settings of this run are lost");
        }
    }
}

}  // namespace zv::core
