/*
 * Tests for FileObject, which opens a file from a path and a mode word, then reads, writes, seeks
 * and closes through one handle. The cases pin down how the mode bits work: whether a missing file
 * is created, whether old contents are kept or cut, which access is allowed, and what sharing a
 * later opener meets. They also cover return codes: -1 for a refused call, 0 for a failed close or
 * open, and 1 for success. Objects built from a borrowed handle leave it open when destroyed, and
 * a second Open simply drops the handle the object held.
 */
#include <gtest/gtest.h>

#include "framework/FileObject.h"
#include "platform/core/tests/TempDir.h"

namespace zv::fw {
namespace {

using zv::testing::TempDir;

// With no create bit, CreateOpen still returns an object for a missing file, and each later call
// on it reports -1.
TEST(FileObject, ReadingAMissingFileFailsAtTheFirstRead) {
    TempDir dir;
    auto file = FileObject::CreateOpen(dir.Path() + "\\DefencDk.dat", 0x8000);
    ASSERT_NE(file, nullptr);
    char buffer[16];
    EXPECT_EQ(file->Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(file->Write("x", 1), -1);
    EXPECT_EQ(file->Close(), -1);
    file.reset();  // finds nothing open
    // Checks that the failed open left no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "DefencDk.dat"));
}

// A backslash path in other letter case reaches the file put as "Data/Unit.dat". Seek origin 0
// counts from the start, 1 from the current place and 2 from the end. After the 4-byte read the
// place is 20, so Seek(-2, 2) gives 18. Seek(-100, 1) would give -82, so it returns -1 and leaves
// the place at 18, which is why the next read yields "DY".
TEST(FileObject, ReadsThroughAGamePath) {
    TempDir dir;
    dir.Put("Data/Unit.dat", std::string(16, 'H') + "BODY");
    auto file = FileObject::CreateOpen(dir.Path() + "\\data\\UNIT.DAT", 0x8000);
    EXPECT_EQ(file->Seek(16, 0), 16);
    char body[8] = {};
    EXPECT_EQ(file->Read(body, sizeof body), 4);  // short read at the end is not an error
    EXPECT_EQ(std::string(body, 4), "BODY");
    EXPECT_EQ(file->Read(body, sizeof body), 0);
    EXPECT_EQ(file->Seek(-2, 2), 18);
    EXPECT_EQ(file->Seek(-100, 1), -1);
    EXPECT_EQ(file->Read(body, 2), 2);
    EXPECT_EQ(std::string(body, 2), "DY");
    EXPECT_EQ(file->Close(), 1);
}

TEST(FileObject, CreationModesDecideWhatHappensToOldContents) {
    struct Case {
        unsigned mode;
        const char* expected;  // after writing "new" over "old longer text"
    };
    // Bit 0x1000 without 0x2000 cuts the file before writing. With 0x2000 as well, or without
    // 0x1000, the three new bytes overwrite the front and the tail stays. The 0x8000 bit makes no
    // difference (0x1001 and 0x9001 agree).
    const Case cases[] = {
        {0xB001, "new longer text"},  // keep: the old tail stays, the file is not shortened
        {0x3001, "new longer text"},
        {0x1001, "new"},  // create without keep truncates first
        {0x9001, "new"},
        {0x0001, "new longer text"},  // must exist, opened as it is
        {0x8002, "new longer text"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Put("Map.ddm", "old longer text");
        // Upper-case "MAP.DDM" still finds the file put as "Map.ddm".
        FileObject file(dir.Path() + "MAP.DDM", c.mode);
        EXPECT_EQ(file.Write("new", 3), 3) << std::hex << c.mode;
        EXPECT_EQ(file.Close(), 1);
        EXPECT_EQ(TempDir::Read(path), c.expected) << std::hex << c.mode;
    }
}

TEST(FileObject, CreatesMissingFilesOnlyWithTheCreateBit) {
    struct Case {
        unsigned mode;
        bool opens;
    };
    const Case cases[] = {
        {0xB001, true}, {0x1001, true}, {0x0001, false}, {0x2001, false}, {0x8000, false}};
    for (const Case& c : cases) {
        TempDir dir;
        FileObject file;
        std::uint32_t error = 0;
        // The first Open goes through a USER folder that does not exist, so it fails for every
        // mode, including those that create files.
        EXPECT_EQ(file.Open(dir.Path() + "\\USER\\..\\new.prm", c.mode, &error), 0)
            << "a missing folder is never created";
        // Only the modes with bit 0x1000 create the file. 0x2001 has just the keep bit and fails
        // with not-found like 0x0001.
        EXPECT_EQ(file.Open(dir.Path() + "new.prm", c.mode, &error), c.opens ? 1 : 0)
            << std::hex << c.mode;
        if (!c.opens) {
            EXPECT_EQ(error, core::kErrorFileNotFound);
        }
        EXPECT_EQ(std::filesystem::exists(dir.Path() + "new.prm"), c.opens);
    }
}

// A zero count is handled differently by each call: Read returns 0 while Write returns -1, and the
// file keeps "abc".
TEST(FileObject, ZeroCountsTouchNothing) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "abc");
    FileObject file(path, 0xB002);
    char buffer[1] = {'z'};
    EXPECT_EQ(file.Read(buffer, 0), 0);
    EXPECT_EQ(file.Write(buffer, 0), -1);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(TempDir::Read(path), "abc");
    FileObject closed;
    EXPECT_EQ(closed.Read(buffer, 0), 0);  // no system call, so no failure either
}

TEST(FileObject, ShareNoneLocksOutASecondOpener) {
    TempDir dir;
    const std::string path = dir.Put("Save.ddg", "s");
    struct Case {
        unsigned firstMode;
        unsigned secondMode;
        bool secondOpens;
    };
    const Case cases[] = {
        {0x8000, 0x8000, false},
        {0x0010, 0x0000, false},  // share code 0x10 is the same as 0x00
        {0x8000, 0xB001, false},
        {0x0020, 0x0020, true},
        {0x0020, 0x0041, false},  // a reader that shares only reading denies writers
        {0x0041, 0x0040, true},
        {0x0030, 0x0030, false},  // share-write readers deny each other's reading
    };
    for (const Case& c : cases) {
        // Both objects live inside the loop body, so their destructors close the file before the
        // next case opens it again.
        FileObject first(path, c.firstMode);
        ASSERT_NE(first.GetHandle(), FileObject::kNoHandle);
        FileObject second;
        std::uint32_t error = 0;
        EXPECT_EQ(second.Open(path, c.secondMode, &error), c.secondOpens ? 1 : 0)
            << std::hex << c.firstMode << " " << c.secondMode;
        if (!c.secondOpens) {
            EXPECT_EQ(error, core::kErrorSharingViolation);
        }
    }
    // Every object above closed its file when it went away.
    FileObject again;
    EXPECT_EQ(again.Open(path, 0x8000), 1);
}

// Each mode runs once without and once with 0x8000. The read count, write count and final contents
// are joined into one string, and the two strings must match.
TEST(FileObject, BinaryBitChangesNothing) {
    for (unsigned mode : {0x0000u, 0x0001u, 0x1001u, 0x3001u, 0x0042u}) {
        TempDir dir;
        const std::string path = dir.Put("f.dat", "0123456789");
        std::string withBit, without;
        for (unsigned m : {mode, mode | 0x8000u}) {
            // Restores the contents before each run, since the first run's write may have changed
            // them.
            dir.Put("f.dat", "0123456789");
            FileObject file(path, m);
            char buffer[4] = {};
            int r = file.Read(buffer, 4);
            int w = file.Write("ab", 2);
            file.Close();
            std::string outcome =
                std::to_string(r) + "/" + std::to_string(w) + "/" + TempDir::Read(path);
            (m & 0x8000u ? withBit : without) = outcome;
        }
        EXPECT_EQ(withBit, without) << std::hex << mode;
    }
}

TEST(FileObject, UndefinedCodesAreRefused) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "x");
    // Access code 3 and share codes 0x50 to 0x70 are refused with an invalid-parameter error, and
    // no handle is kept.
    for (unsigned mode : {0x0003u, 0x8003u, 0x0050u, 0x0060u, 0x0070u}) {
        FileObject file;
        std::uint32_t error = 0;
        EXPECT_EQ(file.Open(path, mode, &error), 0) << std::hex << mode;
        EXPECT_EQ(error, core::kErrorInvalidParameter);
        EXPECT_EQ(file.GetHandle(), FileObject::kNoHandle);
    }
}

TEST(FileObject, AccessCodeLimitsReadsAndWrites) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "abc");
    char buffer[3];
    FileObject reader(path, 0x8000);
    EXPECT_EQ(reader.Write("x", 1), -1);
    reader.Close();
    // 0xB001 carries the keep bit, so opening for writing does not cut "abc". The refused read
    // then leaves the file as it was.
    FileObject writer(path, 0xB001);
    EXPECT_EQ(writer.Read(buffer, 3), -1);
    writer.Close();
    EXPECT_EQ(TempDir::Read(path), "abc");
}

TEST(FileObject, AdoptedHandlesAreNotClosedByDestruction) {
    TempDir dir;
    const std::string path = dir.Put("f.dat", "abc");
    FileObject owner(path, 0x8000);
    {
        // An object built from a handle does not count as its opener. Its destructor and
        // CloseIfOpen leave the handle open.
        FileObject adopted(owner.GetHandle());
        EXPECT_FALSE(adopted.IsOpenedHere());
        adopted.CloseIfOpen();  // not ours: stays open
    }
    char buffer[3];
    EXPECT_EQ(owner.Read(buffer, 3), 3);
    {
        FileObject adopted(owner.GetHandle());
        EXPECT_EQ(adopted.Close(), 1);  // an explicit Close does close it
    }
    // The explicit Close above shut the shared handle, so the owner's Seek fails. Its first Close
    // returns 0 and drops the handle, so the second Close finds nothing open and returns -1.
    EXPECT_EQ(owner.Seek(0, 0), -1);
    EXPECT_EQ(owner.Close(), 0);  // the handle was no longer valid
    EXPECT_EQ(owner.Close(), -1);
}

TEST(FileObject, OpeningAgainForgetsTheFirstHandleWithoutClosingIt) {
    TempDir dir;
    const std::string first = dir.Put("useFrc00.prm", "a");
    const std::string second = dir.Put("useFrc01.prm", "b");
    FileObject probe;
    ASSERT_EQ(probe.Open(first, 0x8000), 1);
    const FileObject::Handle forgotten = probe.GetHandle();
    // Reopening without Close only replaces the stored handle. The first file stays open under the
    // handle saved in forgotten.
    ASSERT_EQ(probe.Open(second, 0x8000), 1);  // no Close between the opens
    EXPECT_NE(probe.GetHandle(), forgotten);
    char c = 0;
    EXPECT_EQ(probe.Read(&c, 1), 1);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(probe.Close(), 1);

    // The first handle is still open: its no-sharing lock holds the file against a second
    // opener, and it still reads.
    FileObject other;
    std::uint32_t error = 0;
    EXPECT_EQ(other.Open(first, 0xB001, &error), 0);
    EXPECT_EQ(error, core::kErrorSharingViolation);
    FileObject adopted(forgotten);
    EXPECT_EQ(adopted.Read(&c, 1), 1);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(adopted.Close(), 1);
    // Once the adopted object has closed the forgotten handle, the lock is gone and the same open
    // succeeds.
    EXPECT_EQ(other.Open(first, 0xB001), 1);
    EXPECT_EQ(other.Close(), 1);

    // An adopted handle is forgotten the same way: its owner still reads through it.
    FileObject owner(first, 0x8000);
    {
        FileObject borrowed(owner.GetHandle());
        EXPECT_EQ(borrowed.Open(second, 0x0020), 1);
    }
    // The borrowed object reopened onto another file, but that left owner's handle untouched, so
    // owner still reads the first byte.
    EXPECT_EQ(owner.Read(&c, 1), 1);
    EXPECT_EQ(c, 'a');
}

}  // namespace
}  // namespace zv::fw
