/*
 * Converts between the Shift-JIS names a file dialog shows and the byte names on disk, and
 * matches, lists and resolves those names. Characters cuts text into one- or two-byte characters,
 * so wildcard matching, case folding and splitting never cut a double-byte character in half; only
 * single-byte characters fold case. ListFolder reads a folder, keeps subfolders and regular files
 * that match the patterns, and sorts them with folders first by folded shown name. MapTypedPath
 * walks the typed components from a normalised folder and replaces each with the disk entry
 * FindEntry finds, until one is missing. Disk names that are valid UTF-8 are shown converted to
 * Shift-JIS, and all other names are shown as their raw bytes.
 */
#include "platform/ui/FileDialogNames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Ascii.h"
#include "platform/core/Sjis.h"

namespace zv::ui::filedlg {

namespace {

// The characters of a Shift-JIS text: one or two bytes each.
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        // A lead byte in the last position has no trail byte, so it is taken alone. A lead byte
        // followed by 'A' gives one two-byte character.
        const std::size_t n =
            zv::core::IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Single-byte characters compare with ASCII case folded. Double-byte ones must match byte for
// byte, so full-width letters never fold. Characters of different lengths never match.
bool SameChar(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return zv::core::FoldAscii(a[0]) == zv::core::FoldAscii(b[0]);
    return a == b;
}

bool MatchOne(const std::vector<std::string_view>& p, const std::vector<std::string_view>& n) {
    // Greedy with one back-track point per star: linear enough for file names.
    std::size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == "*") {
            // Records the star and the name position where it began absorbing. The star first
            // matches nothing, and only the latest star is kept as the back-track point.
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == "?" || SameChar(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string::npos) {
            // On a mismatch the star takes one more name character and matching resumes after it.
            // "*.ddm" against "a.b.ddm" first fails at 'b', and the star then grows to "a.b".
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    return pi == p.size();
}

// Only ASCII spaces are removed; full-width spaces stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Splits at ';' (never inside a double-byte character).
std::vector<std::string_view> SplitPatterns(std::string_view patterns) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The loop runs one step past the end, so the last pattern is flushed just like one ended by
    // ';'.
    for (std::size_t i = 0; i <= patterns.size(); ++i) {
        // Skips the trail byte, so a trail byte equal to ';' never splits.
        if (i < patterns.size() && zv::core::IsSjisLeadByte(static_cast<unsigned char>(patterns[i]))) {
            ++i;
            continue;
        }
        if (i == patterns.size() || patterns[i] == ';') {
            const std::string_view one = Trim(patterns.substr(start, i - start));
            // Empty or blank pieces are dropped, so "*.txt;;" gives one pattern.
            if (!one.empty()) out.push_back(one);
            start = i + 1;
        }
    }
    return out;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The components of a typed text, split at separators outside double-byte characters.
std::vector<std::string> TypedComponents(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (zv::core::IsSjisLeadByte(c) && i + 1 < s.size()) {
            cur += s.substr(i, 2);
            ++i;
        } else if (IsSeparator(static_cast<char>(c))) {
            // Runs of separators, and leading or trailing ones, make no empty components:
            // "/a//b\\" gives "a" and "b".
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Checks only that each lead byte is in the accepted range and that each following byte has the
// form 10xxxxxx.
bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                                     : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives "/".
    return home && *home ? std::string(home) : std::string("/");
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
        // The buffer doubles while getcwd reports ERANGE. Any other error, or a failure once the
        // buffer is past 1 MiB, gives "/".
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
}

// The entry of `folder` whose shown (or disk) name is `typed`: exact first, then without
// regard to case. Empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& typed) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return {};
    std::string exact, folded;
    while (dirent* e = ::readdir(d)) {
        const std::string disk = e->d_name;
        if (disk == "." || disk == "..") continue;
        const std::string shown = DisplayName(disk);
        if (disk == typed || shown == typed) {
            // Among several matches, the byte-wise smallest disk name wins, so the result does not
            // depend on readdir order.
            if (exact.empty() || disk < exact) exact = disk;
        } else if (SameNameIgnoringCase(shown, typed) || SameNameIgnoringCase(disk, typed)) {
            if (folded.empty() || disk < folded) folded = disk;
        }
    }
    ::closedir(d);
    // An exact match beats any case-folded one.
    return exact.empty() ? folded : exact;
}

// Sort key for shown names. Single-byte characters are folded and double-byte ones kept, so ASCII
// case never separates entries and a trail byte is never folded.
std::string ShownKey(const std::string& s) {
    std::string k;
    for (std::string_view c : Characters(s)) {
        if (c.size() == 1) {
            k += zv::core::FoldAscii(c[0]);
        } else {
            k += c;
        }
    }
    return k;
}

}  // namespace

std::vector<FilterEntry> ParseFilter(const char* filter, std::size_t maxBytes) {
    std::vector<FilterEntry> out;
    if (!filter) return out;
    std::size_t at = 0;
    // Reads one string bounded by the remaining bytes and steps past its zero. Returns false when
    // the string runs to maxBytes without one.
    auto next = [&](std::string* s) {
        const std::size_t len = strnlen(filter + at, maxBytes - at);
        *s = std::string(filter + at, len);
        at += len;
        if (at >= maxBytes) return false;
        ++at;  // the terminating zero
        return true;
    };
    while (at < maxBytes && filter[at] != '\0') {
        FilterEntry e;
        const bool more = next(&e.label);
        // A label with no following pattern, or one cut off by maxBytes, is dropped.
        // "Text\0*.txt\0\0" gives one entry.
        if (!more || at >= maxBytes || filter[at] == '\0') break;
        next(&e.pattern);
        out.push_back(std::move(e));
    }
    return out;
}

bool MatchesFilePattern(std::string_view patterns, std::string_view name) {
    const std::vector<std::string_view> list = SplitPatterns(patterns);
    // An empty or blank pattern list matches every name.
    if (list.empty()) return true;
    const std::vector<std::string_view> n = Characters(name);
    for (std::string_view one : list) {
        // "*.*" also accepts names without a dot, which MatchOne would reject.
        if (one == "*.*") return true;
        if (MatchOne(Characters(one), n)) return true;
    }
    return false;
}

bool HasWildcards(std::string_view sjis) {
    for (std::string_view c : Characters(sjis)) {
        if (c == "*" || c == "?") return true;
    }
    return false;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    const auto ca = Characters(a), cb = Characters(b);
    if (ca.size() != cb.size()) return false;
    for (std::size_t i = 0; i < ca.size(); ++i) {
        if (!SameChar(ca[i], cb[i])) return false;
    }
    return true;
}

// A disk name that is not valid UTF-8, such as one already in Shift-JIS, is shown unchanged.
std::string DisplayName(std::string_view diskName) {
    if (IsValidUtf8(diskName)) return zv::core::Utf8ToSjis(diskName);
    return std::string(diskName);
}

std::string DisplayPath(std::string_view diskPath) {
    std::string out;
    std::size_t start = 0;
    // "<=" lets the text after the last '/' be converted too. Each component is converted on its
    // own and the slashes are kept, so "/a/" stays "/a/".
    while (start <= diskPath.size()) {
        std::size_t end = diskPath.find('/', start);
        if (end == std::string_view::npos) end = diskPath.size();
        out += DisplayName(diskPath.substr(start, end - start));
        if (end < diskPath.size()) out += '/';
        start = end + 1;
    }
    return out;
}

namespace {

// "ddm" from "*.ddm" or "MAP?????.ddm"; empty when the extension is not plain.
std::string PlainExtensionOf(std::string_view pattern) {
    const std::vector<std::string_view> cs = Characters(pattern);
    std::size_t dot = std::string::npos;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        // The last dot counts, so "a.b.ddm" gives "ddm". A pattern ending in a dot has no
        // extension.
        if (cs[i] == ".") dot = i;
    }
    if (dot == std::string::npos || dot + 1 >= cs.size()) return {};
    std::string ext;
    for (std::size_t i = dot + 1; i < cs.size(); ++i) {
        if (cs[i] == "*" || cs[i] == "?" || cs[i] == "/" || cs[i] == "\\") return {};
        ext += cs[i];
    }
    return ext;
}

}  // namespace

// The first filter pattern's plain extension comes first. Otherwise defExt is used as a bare
// extension when it has no dot and no wildcard, as in "txt", or as a pattern such as "*.txt".
std::string DefaultExtension(std::string_view filterPattern, std::string_view defExt) {
    const std::vector<std::string_view> pats = SplitPatterns(filterPattern);
    if (!pats.empty()) {
        const std::string e = PlainExtensionOf(pats.front());
        if (!e.empty()) return e;
    }
    std::string_view d = Trim(defExt);
    if (d.empty()) return {};
    if (d.find('.') == std::string_view::npos) return HasWildcards(d) ? std::string() : std::string(d);
    return PlainExtensionOf(d);
}

bool HasExtension(std::string_view sjis) {
    std::string folder, name;
    SplitTyped(sjis, &folder, &name);
    const std::vector<std::string_view> cs = Characters(name);
    // Only a dot strictly inside the name counts, so ".profile" and "name." have no extension.
    for (std::size_t i = 1; i + 1 < cs.size(); ++i) {
        if (cs[i] == ".") return true;
    }
    return false;
}

std::optional<std::vector<DirEntry>> ListFolder(const std::string& folder,
                                                std::string_view patterns) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return std::nullopt;
    std::vector<DirEntry> out;
    while (dirent* e = ::readdir(d)) {
        const std::string disk = e->d_name;
        // Names starting with '.' are hidden, which also drops "." and "..".
        if (disk.empty() || disk[0] == '.') continue;
        struct stat st;
        if (::stat(JoinPath(folder, disk).c_str(), &st) != 0) continue;  // a dangling link
        DirEntry entry;
        entry.disk = disk;
        entry.display = DisplayName(disk);
        entry.folder = S_ISDIR(st.st_mode);
        // stat follows links, so a link to a folder is listed as a folder. Anything that is
        // neither a folder nor a regular file is left out.
        if (!entry.folder && !S_ISREG(st.st_mode)) continue;
        // Patterns apply to files only and are matched against the shown name; folders always
        // appear.
        if (!entry.folder && !MatchesFilePattern(patterns, entry.display)) continue;
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    // Ties on the folded shown name fall to the disk name, so the order is total.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        if (a.folder != b.folder) return a.folder;
        const std::string ka = ShownKey(a.display), kb = ShownKey(b.display);
        if (ka != kb) return ka < kb;
        return a.disk < b.disk;
    });
    return out;
}

// Builds an absolute path and resolves ".", ".." and empty components as text, without following
// links; ".." at the root stays at the root. "a/../b" from "/home" gives "/home/b".
std::string NormalizeFolder(const std::string& path) {
    std::string full = path.empty() ? CurrentFolder()
                       : path[0] == '/' ? path
                                        : JoinPath(CurrentFolder(), path);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder yields the name alone.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ParentFolder(const std::string& folder) {
    const std::string f = NormalizeFolder(folder);
    const std::size_t slash = f.rfind('/');
    // The parent of "/" or of a first-level folder is "/".
    if (slash == 0 || slash == std::string::npos) return "/";
    return f.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string MapTypedPath(const std::string& folder, std::string_view typedSjis) {
    std::string_view typed = Trim(typedSjis);
    std::string at = NormalizeFolder(folder);
    std::vector<std::string> parts = TypedComponents(typed);
    // A leading separator starts from the root rather than from folder.
    if (!typed.empty() && IsSeparator(typed[0])) at = std::string(1, '/');
    // "~" means the home folder only as the first component.
    if (!parts.empty() && (parts[0] == "~")) {
        at = NormalizeFolder(HomeFolder());
        parts.erase(parts.begin());
    }
    bool exists = true;  // once a component is missing, the rest stay as typed
    for (const std::string& p : parts) {
        if (p == ".") continue;
        if (p == "..") {
            at = ParentFolder(at);
            continue;
        }
        std::string disk = p;
        if (exists) {
            const std::string found = FindEntry(at, p);
            // After the first component that cannot be found, the rest are appended as typed,
            // while ".." still climbs. Typed "Docs/new/x.txt" in /home, with only "docs" present,
            // gives "/home/docs/new/x.txt".
            if (found.empty()) {
                exists = false;
            } else {
                disk = found;
            }
        }
        at = JoinPath(at, disk);
    }
    return at;
}

// The folder part keeps its trailing separator: "dir\\a.txt" gives "dir\\" and "a.txt". Null
// output pointers are skipped.
void SplitTyped(std::string_view typedSjis, std::string* folderPart, std::string* namePart) {
    std::size_t lastSep = std::string::npos;
    for (std::size_t i = 0; i < typedSjis.size(); ++i) {
        const auto c = static_cast<unsigned char>(typedSjis[i]);
        if (zv::core::IsSjisLeadByte(c)) {
            ++i;
            continue;
        }
        if (IsSeparator(static_cast<char>(c))) lastSep = i;
    }
    if (lastSep == std::string::npos) {
        if (folderPart) folderPart->clear();
        if (namePart) *namePart = std::string(typedSjis);
        return;
    }
    if (folderPart) *folderPart = std::string(typedSjis.substr(0, lastSep + 1));
    if (namePart) *namePart = std::string(typedSjis.substr(lastSep + 1));
}

// Lists each folder from the root down: "/a/b" gives "/", "/a", "/a/b".
std::vector<std::string> FolderChain(const std::string& folder) {
    std::vector<std::string> out;
    std::string f = NormalizeFolder(folder);
    for (;;) {
        out.push_back(f);
        if (f == "/") break;
        f = ParentFolder(f);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace zv::ui::filedlg
