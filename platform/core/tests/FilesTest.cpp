/*
 * Tests the file layer against real folders made by TempDir. It covers whole-file replacement
 * through temporaries named ".<target>.<pid>.<counter>.tmp", the sweeping of temporaries left by
 * dead writers, lookups that ignore case and accept backslashes, wildcard matching, directory
 * listing, and shared-file handles with their sharing rules and error codes. Several tests fork
 * children: one that is reaped at once supplies a pid of no process, and one paused until killed
 * supplies a live writer. Paths are often passed in another case or with backslashes, and the
 * assertions then read the file under its stored name to show that the same file was reached.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/SharedFile.h"
#include "platform/core/tests/TempDir.h"

namespace zv::core {
namespace {

using zv::testing::TempDir;

// Sorted by byte value, so '.' comes before capitals and capitals before lowercase, e.g.
// {".G…tmp", "GAME03.ddg"} and {"MAP", "SAVE", "art", "linked"}.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, ReplacesTheWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string target = dir.Put("Map01.ddm", "a much longer old content");
    // Written as "MAP01.DDM" while the file is "Map01.ddm". The lookup ignores case, and the entry
    // keeps its stored spelling, as the Entries check shows.
    ASSERT_TRUE(WriteFileAtomically(dir.Path() + "MAP01.DDM", "new", 3));
    EXPECT_EQ(TempDir::Read(target), "new");  // no stale tail of the old file
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Map01.ddm"});

    // A zero-length write still creates the file.
    ASSERT_TRUE(WriteFileAtomically(dir.Path() + "Fresh.dat", "", 0));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "Fresh.dat"));
    EXPECT_EQ(std::filesystem::file_size(dir.Path() + "Fresh.dat"), 0u);
}

// A disk that fills up mid-write: the write fails with ENOSPC, the old file stays as it was and
// the temporary goes; the message names the real path and the reason.
TEST(WriteFileAtomically, AFullDiskLeavesTheOldFileAndSaysWhy) {
    TempDir dir;
    const std::string target = dir.Put("Map01.ddm", "old");
    // A limit of 5 lets the 4-byte write through and makes the 6-byte one fail.
    SetDiskSpaceForTesting(5);
    EXPECT_TRUE(WriteFileAtomically(dir.Path() + "MAP01.DDM", "four", 4));
    // errno is cleared so that ENOSPC can only come from the failed write.
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "MAP01.DDM", "longer", 6));
    // errno is saved at once, before SetDiskSpaceForTesting and later calls can change it.
    const int error = errno;
    SetDiskSpaceForTesting(-1);
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(TempDir::Read(target), "four");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Map01.ddm"});
    // The backslash path in another case still resolves to the stored name in target.
    EXPECT_EQ(CannotWriteText(dir.Path() + "\\map01.DDM", error),
              "cannot write " + target + ": No space left on device");
    EXPECT_TRUE(WriteFileAtomically(target, "longer", 6)) << "the disk is given back";
}

TEST(WriteFileAtomically, KeepsPermissionBits) {
    TempDir dir;
    const std::string target = dir.Put("keep.ini", "x");
    // 0640 is set so that the check tells the old file's bits apart from those a freshly created
    // file would get.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(target, "yy", 2));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, FailureChangesNothing) {
    TempDir dir;
    const std::string target = dir.Put("held.dat", "old");
    dir.MakeDir("folder.dat");

    // Missing folder, a folder as the target, a path ending in a separator, no data.
    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "NoSuchDir\\x.dat", "new", 3));
    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "folder.dat", "new", 3));
    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "held.dat\\", "new", 3));
    EXPECT_FALSE(WriteFileAtomically(target, nullptr, 3));
    EXPECT_FALSE(WriteFileAtomically("", "new", 3));

    // A file this process holds open (no delete sharing) cannot be replaced.
    FileHandle h =
        OpenSharedFile(target, FileAccess::Read, FileShare::Read, FileCreation::OpenExisting);
    ASSERT_NE(h, kInvalidFileHandle);
    // The file is held open with read sharing only, so replacing it is refused.
    EXPECT_FALSE(WriteFileAtomically(target, "new", 3));
    EXPECT_TRUE(CloseSharedFile(h));

    // None of the failures touched the old content or left a temporary behind.
    EXPECT_EQ(TempDir::Read(target), "old");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"folder.dat", "held.dat"}));
}

// A process id that belonged to a child which has been reaped, so nothing runs under it.
pid_t DeadPid() {
    // The child exits at once and waitpid reaps it, so its pid names no running process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Builds the name IsAtomicWriteTemporary accepts, e.g. ("GAME01.ddg", 4242, 3) gives
// ".GAME01.ddg.4242.3.tmp".
std::string TemporaryName(const std::string& target, long pid, int counter) {
    return "." + target + "." + std::to_string(pid) + "." + std::to_string(counter) + ".tmp";
}

TEST(WriteFileAtomically, TemporaryNamesAreRecognised) {
    long pid = 0;
    EXPECT_TRUE(IsAtomicWriteTemporary(".SAVE01.ddg.4242.7.tmp", &pid));
    EXPECT_EQ(pid, 4242);
    // Rejected are names without the leading dot, without a pid or counter, with a non-digit pid,
    // with an uppercase suffix, with pid 0 or with an empty counter.
    for (const char* name : {"SAVE01.ddg", ".SAVE01.ddg", ".SAVE01.ddg.tmp", "..1.2.tmp",
                             ".x.ddg.12a.3.tmp", ".x.ddg.12.3.TMP", ".x.ddg.0.3.tmp",
                             ".x.ddg.12..tmp", "x.ddg.12.3.tmp"})
        EXPECT_FALSE(IsAtomicWriteTemporary(name)) << name;
}

TEST(WriteFileAtomically, TheNextWriteRemovesTemporariesOfDeadWritersOnly) {
    TempDir dir;
    const pid_t dead = DeadPid();
    const std::string leftover = TemporaryName("GAME01.ddg", dead, 3);
    dir.Put(leftover, "half a save");
    // A writer that still runs keeps its temporary.
    const pid_t live = ::fork();
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string working = TemporaryName("GAME02.ddg", live, 0);
    dir.Put(working, "being written");
    dir.Put("GAME03.ddg", "a save");

    // The lists never show a temporary, even to a pattern that would match it.
    EXPECT_EQ(ListDirectory(dir.Path(), "*"), std::vector<std::string>{"GAME03.ddg"});

    // Writing an unrelated file sweeps the folder: the dead writer's leftover goes and the live
    // one's temporary stays.
    ASSERT_TRUE(WriteFileAtomically(dir.Path() + "GAME04.ddg", "new", 3));
    EXPECT_EQ(Entries(dir.Path()),
              (std::vector<std::string>{working, "GAME03.ddg", "GAME04.ddg"}));
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
}

// What a program clears when it starts: its folders and the folders below them, never a folder
// it reaches only through a link, nor a live writer's temporary.
TEST(WriteFileAtomically, TemporariesOfDeadWritersGoFromEveryFolderBelow) {
    TempDir dir, outside;
    const pid_t dead = DeadPid();
    const pid_t live = ::fork();
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    dir.Put(TemporaryName("prokind.dat", dead, 8), "a table");
    dir.Put("MAP/" + TemporaryName("MAP00004.ddm", dead, 0), "a map");
    dir.Put("art/unit/" + TemporaryName("unit001.bmp", dead, 2), "a picture");
    dir.Put("SAVE/" + TemporaryName("G2.ddg", live, 0), "being written");
    dir.Put("SAVE/G1.ddg", "a save");
    outside.Put(TemporaryName("G3.ddg", dead, 1), "not ours");
    std::filesystem::create_directory_symlink(outside.Path(), dir.Path() + "linked");

    // Three temporaries are removed (prokind.dat, the map, and the picture two levels down). G2
    // has a live writer, and G3 is reached only through the link.
    EXPECT_EQ(RemoveStaleTemporariesBelow(dir.Path()), 3);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"MAP", "SAVE", "art", "linked"}));
    EXPECT_TRUE(Entries(dir.Path() + "MAP").empty());
    EXPECT_TRUE(Entries(dir.Path() + "art/unit").empty());
    EXPECT_EQ(Entries(dir.Path() + "SAVE"),
              (std::vector<std::string>{TemporaryName("G2.ddg", live, 0), "G1.ddg"}));
    EXPECT_EQ(Entries(outside.Path()).size(), 1u);
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
}

TEST(WriteFileAtomically, AWriterKilledMidWriteLosesNothing) {
    TempDir dir;
    const std::string target = dir.Path() + "GAME01.ddg";
    // A 1 MiB old file against an 8 MiB new one, so a torn write would show as a mix of lengths or
    // bytes.
    const std::string oldBytes(1 << 20, 'o');
    ASSERT_TRUE(WriteFileAtomically(target, oldBytes.data(), oldBytes.size()));

    // Kill writers until one dies between making its temporary and the rename.
    bool leftTemporary = false;
    for (int attempt = 0; attempt < 50 && !leftTemporary; ++attempt) {
        const pid_t writer = ::fork();
        if (writer == 0) {
            // The child writes forever, so a temporary exists most of the time it runs.
            const std::string newBytes(8 << 20, 'n');
            for (;;) WriteFileAtomically(target, newBytes.data(), newBytes.size());
        }
        // Polls up to 2000 times, 200 µs apart (about 0.4 s), for a temporary to appear before
        // killing.
        for (int poll = 0; poll < 2000 && !leftTemporary; ++poll) {
            for (const std::string& name : Entries(dir.Path()))
                if (IsAtomicWriteTemporary(name)) leftTemporary = true;
            if (!leftTemporary) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        // Rechecked after the kill, because the temporary seen while polling may have been renamed
        // before the signal landed; only one that survives the kill counts.
        leftTemporary = false;
        for (const std::string& name : Entries(dir.Path()))
            if (IsAtomicWriteTemporary(name)) leftTemporary = true;
    }
    ASSERT_TRUE(leftTemporary) << "no writer was caught mid-write";

    // The save is whole, old or new, and the next save clears what the dead writer left.
    const std::string now = TempDir::Read(target);
    // The target holds either the full old bytes or the full new bytes, never a mix.
    EXPECT_TRUE(now == oldBytes || now == std::string(8 << 20, 'n'));
    ASSERT_TRUE(WriteFileAtomically(dir.Path() + "GAME02.ddg", "x", 1));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"GAME01.ddg", "GAME02.ddg"}));
}

TEST(ReadWholeFile, ReadsExactBytesOrNothing) {
    TempDir dir;
    // An embedded NUL and a 0xFF byte check that reading is binary and not cut at a zero.
    const std::string bytes("a\0b\xFF", 4);
    dir.Put("Data/Bin.dat", bytes);
    auto got = ReadWholeFile(dir.Path() + "\\DATA\\bin.DAT");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), bytes);
    EXPECT_FALSE(ReadWholeFile(dir.Path() + "missing.dat").has_value());
    // A folder yields no data.
    EXPECT_FALSE(ReadWholeFile(dir.Path() + "Data").has_value());

    // Held without read sharing: refused.
    FileHandle h = OpenSharedFile(dir.Path() + "Data/Bin.dat", FileAccess::Read, FileShare::None,
                                  FileCreation::OpenExisting);
    EXPECT_FALSE(ReadWholeFile(dir.Path() + "Data/Bin.dat").has_value());
    CloseSharedFile(h);
}

TEST(FileQueries, ExistenceDeletionAndTimes) {
    TempDir dir;
    const std::string file = dir.Put("Save/Game1.DDG", "g");
    EXPECT_TRUE(FileExists(dir.Path() + "\\save\\game1.ddg"));
    EXPECT_FALSE(FileExists(dir.Path() + "\\save"));
    EXPECT_TRUE(DirectoryExists(dir.Path() + "\\SAVE\\"));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(FileExists(dir.Path() + "\\save\\game2.ddg"));

    // The two entries are access and modification time. The expected milliseconds are 1000000123 ×
    // 1000 + 456 = 1000000123456.
    const timespec times[2] = {{1000000000, 0}, {1000000123, 456000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    auto when = GetLastWriteTime(dir.Path() + "SAVE\\GAME1.ddg");
    ASSERT_TRUE(when.has_value());
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::milliseconds>(when->time_since_epoch()).count(),
        1000000123456LL);
    EXPECT_FALSE(GetLastWriteTime(dir.Path() + "nothing").has_value());

    // A held file is not deleted; once closed it is.
    FileHandle h =
        OpenSharedFile(file, FileAccess::Read, FileShare::ReadWrite, FileCreation::OpenExisting);
    // A file held open by this process cannot be deleted.
    EXPECT_FALSE(DeleteFile(dir.Path() + "save\\game1.ddg"));
    EXPECT_TRUE(std::filesystem::exists(file));
    CloseSharedFile(h);
    EXPECT_TRUE(DeleteFile(dir.Path() + "save\\game1.ddg"));
    EXPECT_FALSE(std::filesystem::exists(file));
    // Deleting a file already gone fails, and deletion never removes a folder.
    EXPECT_FALSE(DeleteFile(dir.Path() + "save\\game1.ddg"));
    EXPECT_FALSE(DeleteFile(dir.Path() + "save"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "Save"));

    EXPECT_TRUE(CreateDirectory(dir.Path() + "\\USER\\"));
    EXPECT_TRUE(CreateDirectory(dir.Path() + "\\user"));  // exists already: fine
    EXPECT_TRUE(DirectoryExists(dir.Path() + "USER"));
    // Only the last folder is made; missing parents make it fail.
    EXPECT_FALSE(CreateDirectory(dir.Path() + "a\\b\\c"));
}

// Whatever stands in a folder's way, the reason is that thing, however the system words it for
// the call that met it ("File exists" from one, "Not a directory" from another).
TEST(Files, MakeFoldersSaysWhatIsInTheWay) {
    TempDir dir;
    // USER and SAVE are plain files and MAP is a link to a missing target, giving three kinds of
    // obstacle.
    dir.Put("USER", std::string("x"));
    dir.Put("SAVE", std::string("x"));
    std::filesystem::create_symlink(dir.Path() + "nowhere", dir.Path() + "MAP");
    struct Case {
        std::string path;
        bool made;
        std::string why;
    };
    const Case cases[] = {
        {dir.Path() + "a\\b\\c", true, ""},
        {dir.Path() + "a\\b\\", true, ""},  // there already
        {dir.Path() + "USER", false, "a file of that name is in the way"},
        {dir.Path() + "USER\\", false, "a file of that name is in the way"},
        {dir.Path() + "SAVE\\game", false,
         "a file named " + ShownPath(dir.Path() + "SAVE") + " is in the way"},
        {dir.Path() + "MAP", false, "a link to nothing of that name is in the way"},
    };
    for (const Case& c : cases) {
        // The sentinel shows that a success leaves the reason untouched.
        std::string why = "unchanged";
        EXPECT_EQ(MakeFolders(c.path, &why), c.made) << c.path;
        EXPECT_EQ(why, c.made ? "unchanged" : c.why) << c.path;
        EXPECT_EQ(DirectoryExists(c.path), c.made) << c.path;
    }
    EXPECT_TRUE(FileExists(dir.Path() + "USER")) << "what stood in the way stays";
}

TEST(Wildcards, MatchWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // '?' matches exactly one character and '*' any run including none, all regardless of case;
    // "save.ddg.tmp" fails because the pattern must reach the end of the name.
    const Case cases[] = {
        {"MAP?????.ddm", "MAP00001.ddm", true},
        {"MAP?????.ddm", "map00001.DDM", true},
        {"MAP?????.ddm", "MAP0001.ddm", false},
        {"MAP?????.ddm", "MAP000001.ddm", false},
        {"*.ddg", "save.DDG", true},
        {"*.ddg", ".ddg", true},
        {"*.ddg", "save.ddgx", false},
        {"*.ddg", "save.ddg.tmp", false},
        {"*", "", true},
        {"?", "", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"**x", "abx", true},
        {"useFrc??.prm", "USEFRC07.PRM", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

TEST(Wildcards, ListDirectoryFiltersAndSorts) {
    TempDir dir;
    for (const char* name :
         {"map00002.DDM", "MAP00001.ddm", "MAP1.ddm", "save1.ddg", "SAVE2.DDG"}) {
        dir.Put(std::string("Map/") + name, "x");
    }
    // A folder whose name matches "*.ddg" must not be listed, so only files are expected.
    dir.MakeDir("Map/folder.ddg");
    struct Case {
        std::string dir;
        const char* pattern;
        std::vector<std::string> names;
    };
    // The expected order ignores case: "MAP00001" before "map00002", which comes before "MAP1"
    // because '0' < '1'.
    const Case cases[] = {
        {dir.Path() + "\\MAP\\", "MAP?????.ddm", {"MAP00001.ddm", "map00002.DDM"}},
        {dir.Path() + "map", "*.ddg", {"save1.ddg", "SAVE2.DDG"}},
        {dir.Path() + "map",
         "*",
         {"MAP00001.ddm", "map00002.DDM", "MAP1.ddm", "save1.ddg", "SAVE2.DDG"}},
        {dir.Path() + "map", "nothing*", {}},
        {dir.Path() + "NoDir", "*", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ListDirectory(c.dir, c.pattern), c.names) << c.pattern;
}

// Open file layer: the sharing rule and the creation modes.
TEST(SharedFile, SecondOpenFollowsTheSharingRule) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "0123456789");
    using A = FileAccess;
    using S = FileShare;
    struct Case {
        A firstAccess;
        S firstShare;
        A secondAccess;
        S secondShare;
        bool allowed;
    };
    // The second open succeeds only when the first share allows the newcomer's access and the
    // newcomer's share allows the holder's access.
    const Case cases[] = {
        {A::Read, S::None, A::Read, S::ReadWrite, false},
        {A::Read, S::Read, A::Read, S::Read, true},
        {A::Read, S::Read, A::Write, S::ReadWrite, false},
        {A::Read, S::Read, A::Read, S::None, false},  // the newcomer must share the reader
        {A::Write, S::Read, A::Read, S::ReadWrite, true},
        {A::Write, S::Read, A::Read, S::Read, false},  // it would deny the holder's writing
        {A::Write, S::Write, A::Write, S::Write, true},
        {A::Write, S::Write, A::Read, S::ReadWrite, false},
        {A::ReadWrite, S::ReadWrite, A::ReadWrite, S::ReadWrite, true},
        {A::ReadWrite, S::Read, A::Read, S::ReadWrite, true},
        {A::ReadWrite, S::Read, A::ReadWrite, S::ReadWrite, false},
    };
    for (const Case& c : cases) {
        FileHandle first =
            OpenSharedFile(path, c.firstAccess, c.firstShare, FileCreation::OpenExisting);
        ASSERT_NE(first, kInvalidFileHandle);
        std::uint32_t error = 0;
        FileHandle second =
            OpenSharedFile(path, c.secondAccess, c.secondShare, FileCreation::OpenExisting, &error);
        EXPECT_EQ(second != kInvalidFileHandle, c.allowed)
            << int(c.firstAccess) << int(c.firstShare) << int(c.secondAccess) << int(c.secondShare);
        if (second != kInvalidFileHandle) {
            EXPECT_TRUE(CloseSharedFile(second));
        } else {
            // A refused open reports the sharing error, not a generic failure.
            EXPECT_EQ(error, kErrorSharingViolation);
        }
        EXPECT_TRUE(CloseSharedFile(first));
    }
}

TEST(SharedFile, RefusedCreateAlwaysDoesNotTruncate) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "keep me");
    FileHandle held =
        OpenSharedFile(path, FileAccess::Read, FileShare::None, FileCreation::OpenExisting);
    std::uint32_t error = 0;
    // CreateAlways refused for sharing must leave the held content untruncated.
    EXPECT_EQ(OpenSharedFile(path, FileAccess::Write, FileShare::None, FileCreation::CreateAlways,
                             &error),
              kInvalidFileHandle);
    EXPECT_EQ(error, kErrorSharingViolation);
    CloseSharedFile(held);
    EXPECT_EQ(TempDir::Read(path), "keep me");
}

TEST(SharedFile, OpenErrors) {
    TempDir dir;
    dir.MakeDir("sub");
    struct Case {
        std::string path;
        FileCreation creation;
        std::uint32_t error;
    };
    // A missing file and a missing folder give different codes, a folder opened as a file is
    // access denied, and an empty path counts as a missing path.
    const Case cases[] = {
        {dir.Path() + "missing.dat", FileCreation::OpenExisting, kErrorFileNotFound},
        {dir.Path() + "nodir/missing.dat", FileCreation::OpenExisting, kErrorPathNotFound},
        {dir.Path() + "nodir/new.dat", FileCreation::OpenAlways, kErrorPathNotFound},
        {dir.Path() + "sub", FileCreation::OpenExisting, kErrorAccessDenied},
        {"", FileCreation::OpenAlways, kErrorPathNotFound},
    };
    for (const Case& c : cases) {
        std::uint32_t error = 0;
        EXPECT_EQ(OpenSharedFile(c.path, FileAccess::Read, FileShare::None, c.creation, &error),
                  kInvalidFileHandle)
            << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}

TEST(SharedFile, StaleAndForeignHandlesAreRefused) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "abc");
    FileHandle h =
        OpenSharedFile(path, FileAccess::Read, FileShare::None, FileCreation::OpenExisting);
    ASSERT_TRUE(CloseSharedFile(h));
    char buffer[4];
    std::uint32_t error = 0;
    // A closed handle is refused by every call, and closing it again reports an invalid handle.
    EXPECT_FALSE(CloseSharedFile(h, &error));
    EXPECT_EQ(error, kErrorInvalidHandle);
    EXPECT_EQ(ReadSharedFile(h, buffer, 3), -1);
    EXPECT_EQ(WriteSharedFile(h, "x", 1), -1);
    EXPECT_EQ(SeekSharedFile(h, 0, 0), -1);
    // Handles are not descriptors: 0, 1 and 2 are not the standard streams here.
    for (FileHandle fake : {FileHandle{0}, FileHandle{1}, FileHandle{2}, kInvalidFileHandle}) {
        EXPECT_EQ(WriteSharedFile(fake, "x", 1), -1);
    }
}

TEST(SharedFile, SeekStaysWithinTheFile) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "0123456789");
    FileHandle h =
        OpenSharedFile(path, FileAccess::Read, FileShare::None, FileCreation::OpenExisting);
    // The results show the origins: 0 counts from the start (4), 1 from the current position (4 +
    // 2 = 6), 2 from the end (10 − 1 = 9).
    EXPECT_EQ(SeekSharedFile(h, 4, 0), 4);
    EXPECT_EQ(SeekSharedFile(h, 2, 1), 6);
    std::uint32_t error = 0;
    // From 6, −7 would reach −1, so the seek is refused with its own code. INT64_MIN and an origin
    // of 3 are refused too.
    EXPECT_EQ(SeekSharedFile(h, -7, 1, &error), -1);
    EXPECT_EQ(error, kErrorNegativeSeek);
    EXPECT_EQ(SeekSharedFile(h, INT64_MIN, 1), -1);
    EXPECT_EQ(SeekSharedFile(h, 0, 3), -1);
    char c = 0;
    EXPECT_EQ(ReadSharedFile(h, &c, 1), 1);
    // The position is still 6, so reading gives '6'.
    EXPECT_EQ(c, '6');  // the refused seeks left the position alone
    EXPECT_EQ(SeekSharedFile(h, -1, 2), 9);
    EXPECT_EQ(SharedFileSize(h), 10);
    CloseSharedFile(h);
}

}  // namespace
}  // namespace zv::core
