#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/net/testing/TestPorts.h"

namespace zv::transport::testing {
namespace {

// The blocks a process is handed do not overlap, lie in 20000-29999, come round again, and
// stay locked against every other opening of their lock files (another test process's).
TEST(TestPorts, BlocksAreDistinctHeldAndComeRound) {
    std::vector<int> bases;
    for (int i = 0; i < 12; ++i) bases.push_back(NextTestPorts());
    std::set<int> distinct(bases.begin(), bases.begin() + 6);
    ASSERT_EQ(distinct.size(), 6u);
    int last = -kTestPortBlock;
    for (int base : distinct) {
        EXPECT_GE(base, 20000);
        EXPECT_LE(base + kTestPortBlock, 30000);
        EXPECT_GE(base - last, kTestPortBlock) << "blocks overlap";
        last = base;
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bases[i + 6], bases[i]);

    const auto folder = std::filesystem::temp_directory_path() / "zv-test-ports";
    for (int base : distinct) {
        const std::string path = (folder / std::to_string(base)).string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << path << " is not held";
        EXPECT_EQ(errno, EWOULDBLOCK);
        ::close(fd);
    }
}

}  // namespace
}  // namespace zv::transport::testing
