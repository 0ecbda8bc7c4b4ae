// The runner under an address-space limit too small for a game ends with its message and its
// status, never the runtime's abort and a core dump.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/core/OutOfMemory.h"
#include "platform/core/Sanitizers.h"
#include "tools/zvsim/tests/ChildRun.h"

namespace {

constexpr bool kSanitizedAllocator = ZV_ADDRESS_SANITIZER;

struct Outcome {
    int status = -1;
    int signal = 0;
    std::string errors;
};

// `resource` limited to `bytes` for the run.
Outcome RunLimited(std::vector<std::string> args, int resource, rlim_t bytes) {
    const zv::zvsim::testing::ChildRun run =
        zv::zvsim::testing::RunChild(std::move(args), true, [resource, bytes] {
            const rlimit limit{bytes, bytes};
            ::setrlimit(resource, &limit);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
        });
    return Outcome{run.status, run.signal, run.output};
}

Outcome RunLimited(rlim_t bytes) {
    return RunLimited({ZVSIM_PATH, "run", "--map", "MAP00001.ddm", "--minutes", "500"}, RLIMIT_AS,
                      bytes);
}

TEST(OutOfMemoryRun, TheRunnerEndsWithItsMessageAndStatus) {
    if (kSanitizedAllocator) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
    // Small enough that the tables cannot be loaded, large enough for the program to start.
    const Outcome outcome = RunLimited(rlim_t(9000) * 1024);
    EXPECT_EQ(outcome.signal, 0) << outcome.errors;
    EXPECT_EQ(outcome.status, zv::core::kExitOutOfMemory) << outcome.errors;
    EXPECT_NE(outcome.errors.find("zvsim: out of memory"), std::string::npos) << outcome.errors;
}

// Wherever the memory runs out on the way (the code page converter not loaded, the bad_alloc
// itself not allocated, the tables not loaded), a run that starts ends with the message and the
// status; below the program's own size the system refuses to start it (127).
TEST(OutOfMemoryRun, AtEveryLimitTheRunnerEndsWithItsMessageAndStatusOrDoesNotStart) {
    if (kSanitizedAllocator) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
    int ended = 0;
    for (rlim_t kib = 6500; kib <= 14000; kib += 100) {
        const Outcome outcome =
            RunLimited({ZVSIM_PATH, "run", "--map", "MAP00004.ddm", "--computer-all", "--minutes", "400",
                        "--replay-check"},
                       RLIMIT_AS, kib * 1024);
        SCOPED_TRACE(std::to_string(kib) + " KiB: " + outcome.errors);
        ASSERT_EQ(outcome.signal, 0);
        if (outcome.status == 127) continue;
        ASSERT_EQ(outcome.status, zv::core::kExitOutOfMemory);
        ASSERT_NE(outcome.errors.find("zvsim: out of memory"), std::string::npos);
        ++ended;
    }
    EXPECT_GT(ended, 0) << "no run got far enough to run out";
}

// Each new thread's stack is as large as the stack limit: with a limit no machine can give, no
// thread starts, as when the memory is gone. The host's first thread is its network's.
TEST(OutOfMemoryRun, AHostWhoseThreadsCannotStartEndsWithTheMessageAndStatus) {
    const Outcome outcome = RunLimited({ZVSIM_PATH, "net-host", "--clients", "1", "--discovery-base",
                                        "47391", "--minutes", "5", "--timeout", "5000"},
                                       RLIMIT_STACK, rlim_t(1) << 46);
    EXPECT_EQ(outcome.signal, 0) << outcome.errors;
    EXPECT_EQ(outcome.status, zv::core::kExitOutOfMemory) << outcome.errors;
    EXPECT_NE(outcome.errors.find("zvsim: out of memory"), std::string::npos) << outcome.errors;
}

}  // namespace
