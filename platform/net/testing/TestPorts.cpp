#include "platform/net/testing/TestPorts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace zv::transport::testing {
namespace {

constexpr int kFirstPort = 20000;
constexpr int kBlocks = (30000 - kFirstPort) / kTestPortBlock;
// Blocks a process keeps and goes round.
constexpr std::size_t kBlocksPerProcess = 6;

// Whether a UDP socket can be bound to 127.0.0.1:port now (as the discovery responder binds).
bool UdpPortFree(int port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return bound;
}

// Locks a block no other test process holds; its first port, or 0 when every block is taken.
int LockFreeBlock(std::size_t held) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec) / "zv-test-ports";
    std::filesystem::create_directories(folder, ec);
    const int start = static_cast<int>((static_cast<unsigned>(::getpid()) * 7u + held * 131u) % kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        const int base = kFirstPort + ((start + i) % kBlocks) * kTestPortBlock;
        const std::string path = (folder / std::to_string(base)).string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        bool free = true;
        for (int p = base; p < base + kTestPortBlock && free; ++p) free = UdpPortFree(p);
        if (!free) {
            ::close(fd);
            continue;
        }
        // The descriptor stays open, and the lock held, until the process ends.
        return base;
    }
    return 0;
}

}  // namespace

std::uint16_t NextTestPorts() {
    static std::mutex mutex;
    static std::vector<std::uint16_t> blocks;
    static std::size_t next = 0;
    std::lock_guard lock(mutex);
    if (blocks.size() < kBlocksPerProcess) {
        const int base = LockFreeBlock(blocks.size());
        if (base != 0) {
            blocks.push_back(static_cast<std::uint16_t>(base));
        } else if (blocks.empty()) {
            std::fprintf(stderr, "test ports: every block from %d is held; sharing one\n", kFirstPort);
            blocks.push_back(static_cast<std::uint16_t>(kFirstPort + (::getpid() % kBlocks) * kTestPortBlock));
        }
    }
    return blocks[next++ % blocks.size()];
}

}  // namespace zv::transport::testing
