/*
 * File operations on resolved game paths. All writing goes through AtomicFileWriter. Its
 * constructor creates an exclusive temporary file beside the target, and Write and CopyFrom fill
 * it through WriteAll. Commit flushes the temporary, renames it over the target, then removes
 * temporaries that dead processes left in that folder. A writer keeps its first error in error_
 * and repeats it on every later call. testDiskSpace is shared by every writer and lets tests cap
 * how many bytes WriteAll may still write. The remaining functions read, test, delete, create and
 * list files, and the listing hides the writers' temporaries.
 */
#include "platform/core/Files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/Ascii.h"
#include "platform/core/Paths.h"
#include "platform/core/SharedFile.h"

namespace zv::core {
namespace {

// A lone "/" is kept: "/" stays "/", while "a//" becomes "a".
std::string StripTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The free bytes of the disk a test pretends to write on; negative: the real disk alone.
std::atomic<long long> testDiskSpace{-1};

// Loops because write may take fewer bytes than asked. With a test budget of 3 bytes and 5 to
// write, the first chunk is cut to 3 and the budget drops to 0. The next round then fails with
// ENOSPC, as a full disk would.
bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        std::size_t chunk = size;
        const long long room = testDiskSpace.load();
        if (room >= 0) {
            if (room == 0) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(room));
        }
        ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            // Interrupted before anything was written: the same chunk is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        if (room >= 0) testDiskSpace.fetch_sub(n);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Compares folded bytes as unsigned, so Shift-JIS and UTF-8 bytes sort after ASCII. A name that is
// a prefix of the other comes first. Names equal once folded fall back to plain bytes, so "A.txt"
// sorts before "a.txt".
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = FoldAscii(a[i]);
        char y = FoldAscii(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& gamePath) {
    target_ = StripTrailingSlash(ResolvePath(gamePath));
    // The trailing slash is checked on the path as given, since StripTrailingSlash has already
    // removed it from target_; a path naming a folder fails with EISDIR.
    if (target_.empty() || gamePath.empty() || gamePath.back() == '/' || gamePath.back() == '\\') {
        Fail(EISDIR);
        return;
    }
    struct stat old;
    exists_ = ::stat(target_.c_str(), &old) == 0;
    if (exists_ && !S_ISREG(old.st_mode)) {
        Fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        return;
    }
    // Refused with EBUSY before any temporary exists, so the target and its folder stay untouched.
    if (exists_ && IsFileHeldOpen(target_)) {
        Fail(EBUSY);
        return;
    }
    // Only the permission bits are kept, and only for an existing target; Commit applies them only
    // when exists_ is set.
    mode_ = exists_ ? old.st_mode & 07777 : 0;
    const size_t slash = target_.rfind('/');
    dir_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // Shared by every writer in the process, so two writers of the same target here never pick the
    // same name.
    static std::atomic<unsigned> counter{0};
    // O_EXCL makes creation fail on a name that already exists; up to 100 counter values are tried
    // before giving up with EEXIST, while any other error ends the search at once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        // For "/g/save.ini" in process 4321 with counter 7 this gives "/g/.save.ini.4321.7.tmp",
        // the shape IsAtomicWriteTemporary accepts.
        temp_ = dir_ + "." + base + "." + std::to_string(::getpid()) + "." +
                std::to_string(counter.fetch_add(1)) + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            // Nothing was created, so the destructor must not unlink this name.
            temp_.clear();
            Fail(errno);
            return;
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        Fail(EEXIST);
    }
}

// A writer dropped without a successful Commit removes its temporary and leaves the target as it
// was; after a successful Commit both fields are empty and nothing happens here.
AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

// Only the first error is kept; later calls just set errno back to it. Zero becomes EIO, so
// Failed() still turns true.
bool AtomicFileWriter::Fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
    errno = error_;
    return false;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (error_ != 0) return Fail(error_);
    if (size > 0 && data == nullptr) return Fail(EINVAL);
    // WriteAll leaves errno set when it fails, and Fail records it.
    return WriteAll(fd_, data, size) || Fail(errno);
}

bool AtomicFileWriter::CopyFrom(int fd, std::uint64_t offset, std::uint64_t size) {
    if (error_ != 0) return Fail(error_);
    // The system's copy, unless a test counts the disk's room (which only WriteAll does).
    bool systemCopy = testDiskSpace.load() < 0;
    std::vector<char> buffer;
    while (size > 0) {
        if (systemCopy) {
            off64_t from = static_cast<off64_t>(offset);
            // The copy `from` is what copy_file_range advances, not the source's file position;
            // the temporary is written at its own position (null offset). Each call is capped at 1
            // GiB.
            const ssize_t n = ::copy_file_range(fd, &from, fd_, nullptr,
                                                static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 30)), 0);
            if (n > 0) {
                offset += static_cast<std::uint64_t>(n);
                size -= static_cast<std::uint64_t>(n);
                continue;
            }
            if (n == 0) return Fail(EIO);  // the file is shorter than it was
            if (errno == EINTR) continue;
            // These errors mean the system cannot copy between these two files, so the buffered
            // copy takes over; any other error ends the copy.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                errno != EBADF && errno != EPERM)
                return Fail(errno);
            systemCopy = false;  // not between these two: copy through a buffer
        }
        // The 1 MiB buffer is made only once the buffered copy is needed, and only once.
        if (buffer.empty()) buffer.resize(1 << 20);
        const ssize_t n = ::pread(fd, buffer.data(),
                                  static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size())),
                                  static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(errno);
        // The source ended before `size` bytes were read.
        if (n == 0) return Fail(EIO);
        if (!WriteAll(fd_, buffer.data(), static_cast<std::size_t>(n))) return Fail(errno);
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (error_ != 0) return Fail(error_);
    // The bits are set before the rename, so the target never shows the temporary's own
    // permissions.
    if (exists_ && ::fchmod(fd_, mode_) != 0) return Fail(errno);
    if (::fsync(fd_) != 0) return Fail(errno);
    const int fd = fd_;
    // Cleared before close, so the destructor never closes the descriptor again, even when close
    // fails.
    fd_ = -1;
    if (::close(fd) != 0) return Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    // The temporary's name is now the target's, so the destructor must not unlink it.
    temp_.clear();
    // Make the rename itself durable; the data is already in place either way.
    int dfd = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // Runs only after a successful rename; how many were removed is not used.
    RemoveStaleTemporaries(dir_.empty() ? std::string(".") : dir_);
    return true;
}

// Checked before a writer exists, so no temporary is made for this case.
bool WriteFileAtomically(const std::string& gamePath, const void* data, std::size_t size) {
    if (size > 0 && data == nullptr) {
        errno = EINVAL;
        return false;
    }
    AtomicFileWriter writer(gamePath);
    // Commit runs only after a successful Write; on any failure the writer's destructor removes
    // the temporary.
    return writer.Write(data, size) && writer.Commit();
}

std::string CannotWriteText(const std::string& gamePath, int error) {
    return "cannot write " + ShownPath(gamePath) + ": " + std::strerror(error);
}

void SetDiskSpaceForTesting(long long bytes) {
    // Every negative value is stored as -1, the value the writers read as "no limit".
    testDiskSpace.store(bytes < 0 ? -1 : bytes);
}

bool IsAtomicWriteTemporary(std::string_view name, long* pid) {
    // "." NAME "." PID "." COUNTER ".tmp", NAME itself not empty.
    constexpr std::string_view kSuffix = ".tmp";
    // The shortest valid name is "." plus a 1-byte NAME plus ".N" twice plus ".tmp": 1 + 1 + 2 + 2
    // + 4 = 10 bytes.
    if (name.size() < 1 + 1 + 2 + 2 + kSuffix.size() || name[0] != '.' ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
    auto takeNumber = [&rest](long& value) {
        const std::size_t dot = rest.rfind('.');
        // rest.size() - dot counts the dot and the digits, so a number may have 1 to 10 digits.
        if (dot == std::string_view::npos || dot + 1 == rest.size() || rest.size() - dot > 11)
            return false;
        value = 0;
        for (char c : rest.substr(dot + 1)) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        rest = rest.substr(0, dot);
        return true;
    };
    long counter = 0, writer = 0;
    // Numbers are taken from the end, counter first, so a NAME with dots works:
    // ".a.b.ini.12.3.tmp" gives NAME "a.b.ini", pid 12, counter 3.
    if (!takeNumber(counter) || !takeNumber(writer) || rest.empty() || writer <= 0) return false;
    if (pid != nullptr) *pid = writer;
    return true;
}

bool IsProcessGone(long pid) {
    // EPERM means it lives under another user.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int RemoveStaleTemporaries(const std::string& gameDir) {
    std::string dir = ResolvePath(gameDir);
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> stale;
    const long self = static_cast<long>(::getpid());
    // This process's own temporaries are skipped, as one of its writers may still be using them.
    // The names are gathered first and removed only after closedir.
    while (dirent* e = ::readdir(d)) {
        long pid = 0;
        if (!IsAtomicWriteTemporary(e->d_name, &pid) || pid == self || !IsProcessGone(pid))
            continue;
        stale.emplace_back(e->d_name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : stale) {
        struct stat st;
        const std::string full = dir + name;
        // lstat, so only a regular file is removed, never a link or folder that happens to carry
        // such a name.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

int RemoveStaleTemporariesBelow(const std::string& gameDir) {
    std::string dir = ResolvePath(gameDir);
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    int removed = RemoveStaleTemporaries(dir);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return removed;
    std::vector<std::string> folders;
    while (dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string full = dir + std::string(name);
        // lstat does not follow links, so a link to a folder is not entered and link loops cannot
        // recurse.
        if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.push_back(full);
    }
    ::closedir(d);
    // Each folder is cleaned before the folders below it; the counts add up.
    for (const std::string& folder : folders) removed += RemoveStaleTemporariesBelow(folder);
    return removed;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& gamePath) {
    FileHandle h = OpenSharedFile(ResolvePath(gamePath), FileAccess::Read, FileShare::Read,
                                  FileCreation::OpenExisting);
    if (h == kInvalidFileHandle) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    std::int64_t size = SharedFileSize(h);
    if (size >= 0) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        std::int64_t n = ReadSharedFile(h, bytes.data(), bytes.size());
        // Any count other than the size taken just before, as when the file shrank meanwhile,
        // gives nothing.
        if (n == size) result = std::move(bytes);
    }
    CloseSharedFile(h);
    return result;
}

bool FileExists(const std::string& gamePath) {
    struct stat st;
    return ::stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& gamePath) {
    struct stat st;
    return ::stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& gamePath) {
    const std::string path = ResolvePath(gamePath);
    struct stat st;
    // lstat: a link is removed itself rather than what it points to; a folder is refused.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (IsFileHeldOpen(path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool CreateDirectory(const std::string& gamePath) {
    const std::string path = StripTrailingSlash(ResolvePath(gamePath));
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    struct stat st;
    // An EEXIST still counts as success when a folder, or a link to one (stat follows it), stands
    // there.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& gamePath, std::string* why) {
    const std::string path = StripTrailingSlash(ResolvePath(gamePath));
    if (path.empty()) {
        if (why != nullptr) *why = std::strerror(ENOENT);
        return false;
    }
    struct stat st;
    // An existing folder returns at once, before create_directories is tried.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!ec && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (why == nullptr) return false;
    // The nearest thing on the way down that stands but is no folder.
    for (std::filesystem::path at(path); !at.empty() && at.has_relative_path();
         at = at.parent_path()) {
        struct stat here;
        if (::lstat(at.c_str(), &here) != 0) continue;
        const bool link = S_ISLNK(here.st_mode);
        // A folder, or a link to one, stands here, so nothing above can be in the way; the loop
        // ends and the system's reason is given.
        if (::stat(at.c_str(), &here) == 0 && S_ISDIR(here.st_mode)) break;
        const bool dangling = link && ::stat(at.c_str(), &here) != 0;
        const std::string thing = dangling ? "a link to nothing" : "a file";
        *why = at == std::filesystem::path(path)
                   ? thing + " of that name is in the way"
                   : thing + " named " + ShownPath(at.string()) + " is in the way";
        return false;
    }
    *why = ec ? ec.message() : std::string(std::strerror(ENOTDIR));
    return false;
}

std::optional<std::chrono::system_clock::time_point> GetLastWriteTime(const std::string& gamePath) {
    struct stat st;
    if (::stat(ResolvePath(gamePath).c_str(), &st) != 0) return std::nullopt;
    // Seconds and nanoseconds of the modification time are joined; the cast truncates to the
    // clock's resolution.
    auto since =
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // Greedy matching with one backtrack point: linear in practice, never recursive.
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch after a '*', the star takes one more byte of the name and matching
            // restarts after it. With "*b" against "ab", 'a' fails against 'b', the star takes
            // "a", and 'b' then matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> ListDirectory(const std::string& gameDir, std::string_view pattern) {
    std::vector<std::string> names;
    std::string dir = ResolvePath(gameDir);
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d)) {
        std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        // Temporaries are hidden even when they match the pattern.
        if (!MatchesWildcard(pattern, name) || IsAtomicWriteTemporary(name)) continue;
        struct stat st;
        std::string full = dir + std::string(name);
        // stat follows links, so a link to a regular file is listed, while folders and broken
        // links are not.
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.emplace_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

}  // namespace zv::core
