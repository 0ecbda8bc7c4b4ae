// The content build on a disk that fills up: the files written before the disk filled are whole,
// no empty, half or temporary file is left, a rebuild over a good build keeps every old file,
// and one message names the path and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "rules/testing/TempFolder.h"
#include "tools/zvdata/ContentBuild.h"
#include "tools/zvdata/art/ArtBuild.h"
#include "tools/zvdata/audio/AudioBuild.h"
#include "tools/zvdata/movie/MovieSource.h"
#include "tools/zvdata/saver/SaverData.h"

namespace zv::zvdata {
namespace {

namespace fs = std::filesystem;
using rules::testing::TempFolder;

using Files = std::map<std::string, std::string>;  // path below the folder -> bytes

Files FilesBelow(const std::string& dir) {
    Files files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), dir).string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

std::size_t TotalBytes(const Files& files) {
    std::size_t total = 0;
    for (const auto& [name, bytes] : files) total += bytes.size();
    return total;
}

// The disk of the writer has only so many bytes free while it lives.
class DiskSpace {
  public:
    explicit DiskSpace(long long bytes) { core::SetDiskSpaceForTesting(bytes); }
    ~DiskSpace() { core::SetDiskSpaceForTesting(-1); }
    DiskSpace(const DiskSpace&) = delete;
    DiskSpace& operator=(const DiskSpace&) = delete;
};

using Stage = std::function<void(const std::string& data, const std::string& dir, BuildReport&)>;

// What the failed build says: one line, "cannot write PATH: No space left on device", PATH a
// file below `dir` as the system writes it.
void ExpectOneFullDiskMessage(const BuildReport& report, const std::string& dir) {
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.stopped);
    std::string all;
    for (const std::string& p : report.problems) all += p + "\n";
    ASSERT_EQ(report.problems.size(), 1u) << all;
    const std::string& message = report.problems[0];
    const std::string start = "cannot write " + dir;
    const std::string end = ": No space left on device";
    EXPECT_EQ(message.rfind(start, 0), 0u) << message;
    ASSERT_GT(message.size(), start.size() + end.size()) << message;
    EXPECT_EQ(message.substr(message.size() - end.size()), end) << message;
    EXPECT_EQ(message.find('\\'), std::string::npos) << message;
}

// No empty file, no temporary of the atomic writer and no movie part is left.
void ExpectNoDebris(const Files& files) {
    for (const auto& [name, bytes] : files) {
        EXPECT_FALSE(bytes.empty()) << name;
        const std::string leaf = fs::path(name).filename().string();
        EXPECT_FALSE(core::IsAtomicWriteTemporary(leaf)) << name;
        EXPECT_NE(fs::path(name).extension(), ".part") << name;
    }
}

void CheckStageOnAFullDisk(const Stage& stage) {
    const std::string data = ZVDATA_TEST_DATA_DIR;
    TempFolder folder;
    const std::string dir = folder.Path();
    BuildReport good;
    stage(data, dir, good);
    ASSERT_TRUE(good.problems.empty()) << good.problems[0];
    ASSERT_FALSE(good.written.empty());
    const Files built = FilesBelow(dir);
    ASSERT_FALSE(built.empty());
    const long long half = static_cast<long long>(TotalBytes(built) / 2);

    {
        SCOPED_TRACE("a rebuild over a good build");
        BuildReport report;
        {
            DiskSpace space(half);
            stage(data, dir, report);
        }
        ExpectOneFullDiskMessage(report, dir);
        // Every file is the last good one: untouched, or replaced whole by the same bytes.
        const Files after = FilesBelow(dir);
        EXPECT_EQ(after.size(), built.size());
        for (const auto& [name, bytes] : built) {
            const auto it = after.find(name);
            ASSERT_NE(it, after.end()) << name;
            EXPECT_TRUE(it->second == bytes) << name << " changed";
        }
        ExpectNoDebris(after);
    }
    {
        SCOPED_TRACE("a build into an empty folder");
        TempFolder fresh;
        BuildReport report;
        {
            DiskSpace space(half);
            stage(data, fresh.Path(), report);
        }
        ExpectOneFullDiskMessage(report, fresh.Path());
        // What was written is whole; the file the message names is not there at all, and
        // nothing after it was tried.
        const Files after = FilesBelow(fresh.Path());
        EXPECT_LT(after.size(), built.size());
        for (const auto& [name, bytes] : after) {
            const auto it = built.find(name);
            ASSERT_NE(it, built.end()) << name;
            EXPECT_TRUE(it->second == bytes) << name << " is not whole";
        }
        const std::string named = report.problems[0].substr(
            13 + fresh.Path().size(),
            report.problems[0].rfind(": No space") - 13 - fresh.Path().size());
        EXPECT_EQ(after.count(named), 0u) << named;
        EXPECT_EQ(report.written.size(), after.size());
        ExpectNoDebris(after);
    }
}

TEST(FullDisk, SaverDataBlocksStayWhole) {
    CheckStageOnAFullDisk([](const std::string& data, const std::string& dir, BuildReport& r) {
        saver::BuildSaverData(data, dir, r);
    });
}

TEST(FullDisk, MoviesStayWholeAndLeaveNoPart) {
    CheckStageOnAFullDisk([](const std::string& data, const std::string& dir, BuildReport& r) {
        movie::BuildMovies(data, dir, r);
    });
    // What an earlier build left while it encoded beside the movie goes.
    TempFolder folder;
    folder.Put("Zvscenes/zv5.avi.part", std::vector<std::uint8_t>(4096, 1));
    BuildReport report;
    movie::BuildMovies(ZVDATA_TEST_DATA_DIR, folder.Path(), report);
    ASSERT_TRUE(report.problems.empty()) << report.problems[0];
    EXPECT_FALSE(fs::exists(folder.File("Zvscenes/zv5.avi.part")));
    EXPECT_TRUE(fs::exists(folder.File("Zvscenes/zv5.avi")));
}

TEST(FullDisk, SoundsAndMusicStayWhole) {
    CheckStageOnAFullDisk([](const std::string& data, const std::string& dir, BuildReport& r) {
        audio::BuildAudio(data, dir, r);
    });
}

TEST(FullDisk, PicturesStayWhole) {
    CheckStageOnAFullDisk([](const std::string& data, const std::string& dir, BuildReport& r) {
        const art::ArtReport pictures = art::BuildArt(data, dir);
        r.written = pictures.written;
        r.problems = pictures.problems;
        r.stopped = pictures.stopped;
        r.ok = pictures.ok;
    });
}

// The whole build stops at its first failed write: the rule tables written before it are whole,
// and nothing of the later stages (corps, maps, sounds, pictures, movies, saver data) is tried.
TEST(FullDisk, TheBuildStopsAtTheFirstFailedWrite) {
    TempFolder folder;
    BuildReport report;
    {
        DiskSpace space(20000);
        report = BuildContent(ZVDATA_TEST_DATA_DIR, folder.Path());
    }
    ExpectOneFullDiskMessage(report, folder.Path());
    const Files after = FilesBelow(folder.Path());
    ExpectNoDebris(after);
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(fs::path(name).extension(), ".dat") << name << " written after the failure";
    EXPECT_EQ(report.written.size(), after.size());
}

}  // namespace
}  // namespace zv::zvdata
