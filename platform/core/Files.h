#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::core {

// Every function here takes a game path and resolves it with ResolvePath first.

// Replaces the whole file with `size` bytes: writes a temporary file in the same folder,
// flushes it to disk and renames it over the target. Returns false and leaves the target
// as it was when anything fails, including when this process holds the target open.
// An existing target keeps its permission bits. On failure errno says why.
bool WriteFileAtomically(const std::string& gamePath, const void* data, std::size_t size);

// The same replacement with the bytes handed over in parts, so that a file of any size is
// written without holding it: the parts go into the temporary, and Commit flushes it and renames
// it over the target. A writer that ends without a Commit, or whose writing failed, leaves the
// target as it was and removes its temporary. Every call after a failure returns false; errno
// (and Error) say why.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const std::string& gamePath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Write(const void* data, std::size_t size);
    // Copies `size` bytes from `offset` on of the open file `fd` (the system copies them where
    // it can, without passing them through this process); false when fewer are there.
    bool CopyFrom(int fd, std::uint64_t offset, std::uint64_t size);
    bool Commit();
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }

  private:
    bool Fail(int error);

    std::string target_;
    std::string dir_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    bool exists_ = false;
    unsigned mode_ = 0;
};

// What a failed write says: "cannot write PATH: reason", the path as ShownPath gives it and
// the reason as the system words `error`.
std::string CannotWriteText(const std::string& gamePath, int error);

// Tests: the disk under WriteFileAtomically has `bytes` free from now on, and fills up as
// this process writes, as a real one does: a write past the end fails with ENOSPC after
// filling what was left. A negative value gives back a disk without limit.
void SetDiskSpaceForTesting(long long bytes);

// True for the name of a temporary file that WriteFileAtomically makes beside its target
// (".NAME.PID.N.tmp"); `pid` gets the writer's process id.
bool IsAtomicWriteTemporary(std::string_view name, long* pid = nullptr);

// True when no process runs under `pid` for certain (one of another user counts as running).
bool IsProcessGone(long pid);

// Removes the temporary files that writers which no longer run left in `gameDir` (a writer
// killed between creating its temporary and the rename). A live process's files are kept.
// Returns how many were removed. WriteFileAtomically calls it after each successful write,
// and the programs that write call it on their folders when they start.
int RemoveStaleTemporaries(const std::string& gameDir);

// The same in `gameDir` and every folder below it (links to folders are not followed).
int RemoveStaleTemporariesBelow(const std::string& gameDir);

// Reads a whole regular file; nothing when it is missing, unreadable or held open by this
// process without read sharing.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& gamePath);

// True when a regular file exists at the path.
bool FileExists(const std::string& gamePath);

// True when a directory exists at the path.
bool DirectoryExists(const std::string& gamePath);

// Removes a regular file. False when it is missing, is not a regular file, is held open by
// this process (the game's files are never opened with delete sharing) or cannot be removed.
bool DeleteFile(const std::string& gamePath);

// Creates one directory (its parent must exist). True when it exists afterwards.
bool CreateDirectory(const std::string& gamePath);

// Makes the folder and any folder above it that is missing. True when it exists afterwards;
// otherwise `why` (when given) gets the reason: "a file of that name is in the way" or "a file
// named PATH is in the way" when something that is no folder stands at the path or above it
// ("a link to nothing" for a link that leads nowhere)
// (the system's words for that, "File exists" or "Not a directory", depend on the call made and
// tell a player nothing), else the system's words for its refusal.
bool MakeFolders(const std::string& gamePath, std::string* why = nullptr);

// Last modification time of a file or directory; nothing when it does not exist.
std::optional<std::chrono::system_clock::time_point> GetLastWriteTime(const std::string& gamePath);

// Matches a name against a pattern with '*' (any run of bytes, also empty) and '?'
// (exactly one byte), ASCII letters compared without regard to case.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Names (without folder) of the regular files in `gameDir` that match `pattern`, sorted
// without regard to case (ties by bytes). A missing folder gives an empty list. The
// temporaries of atomic writes are never listed.
std::vector<std::string> ListDirectory(const std::string& gameDir, std::string_view pattern);

}  // namespace zv::core
