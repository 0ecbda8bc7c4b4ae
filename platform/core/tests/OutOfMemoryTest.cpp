#include "platform/core/OutOfMemory.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Sanitizers.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/MemoryShortage.h"

namespace zv::core {
namespace {

// The test framework catches what a death test's statement throws, so the failures come from
// where nothing catches them: a function that may not throw, and another thread.
[[noreturn]] void Throw(bool outOfMemory) {
    if (outOfMemory) throw std::bad_alloc();
    throw std::logic_error("a fault");
}
void Uncaught(bool outOfMemory) noexcept {
    Throw(outOfMemory);
}

class OutOfMemoryExit : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OutOfMemoryExit, AnUncaughtBadAllocOnAnyThreadEndsWithTheLineAndTheStatus) {
    EXPECT_EXIT(
        {
            InstallOutOfMemoryExit("zvtest");
            Uncaught(true);
        },
        ::testing::ExitedWithCode(kExitOutOfMemory), "^zvtest: out of memory; the program ends");
    EXPECT_EXIT(
        {
            InstallOutOfMemoryExit("zvtest", 0);
            std::thread([] { Throw(true); }).join();
        },
        ::testing::ExitedWithCode(0), "zvtest: out of memory");
}

void ReportAndExit() {
    // The report runs after the line, with memory to spare, and may end the program itself.
    std::vector<char> room(1 << 20, 'x');
    static const char kText[] = "reported\n";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    std::_Exit(room[0] == 'x' ? 7 : 8);
}

TEST_F(OutOfMemoryExit, TheReportRunsAfterTheLine) {
    EXPECT_EXIT(
        {
            InstallOutOfMemoryExit("zvtest", 0, &ReportAndExit);
            Uncaught(true);
        },
        ::testing::ExitedWithCode(7), "out of memory[^\n]*\nreported");
}

TEST_F(OutOfMemoryExit, OtherFailuresAndCaughtBadAllocsAreLeftAlone) {
    EXPECT_DEATH(
        {
            InstallOutOfMemoryExit("zvtest");
            Uncaught(false);
        },
        "");
    EXPECT_EXIT(
        {
            InstallOutOfMemoryExit("zvtest");
            try {
                throw std::bad_alloc();
            } catch (const std::bad_alloc&) {
                // A refused oversized request, handled where it happened.
            }
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

using zv::testing::ExhaustMemory;

// A failed `new` whose bad_alloc cannot itself be allocated (the heap and the runtime's reserve for
// exceptions both used up: every bad_alloc caught so far is kept) ends with the line and the
// status, not with the runtime's abort for a terminate without an exception.
TEST_F(OutOfMemoryExit, ABadAllocThatCannotBeAllocatedEndsWithTheLineAndTheStatus) {
    if (ZV_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
    EXPECT_EXIT(
        {
            InstallOutOfMemoryExit("zvtest");
            std::vector<std::exception_ptr> kept;
            kept.reserve(1u << 16);
            ExhaustMemory();
            while (kept.size() < kept.capacity()) {
                try {
                    [[maybe_unused]] char* volatile lost = new char[64];
                } catch (const std::bad_alloc&) {
                    kept.push_back(std::current_exception());
                }
            }
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(kExitOutOfMemory), "^zvtest: out of memory; the program ends");
}

// The code page converter that cannot be loaded for want of memory (the address space is used up,
// while small allocations still succeed) is running out of memory, not a code page the system
// lacks.
TEST_F(OutOfMemoryExit, AConverterThatCannotBeLoadedForWantOfMemoryEndsWithTheLineAndTheStatus) {
    if (ZV_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
    EXPECT_EXIT(
        {
            InstallOutOfMemoryExit("zvtest");
            ExhaustMemory(64 * 1024);
            [&]() noexcept { std::fprintf(stderr, "converted %s\n", SjisToUtf8("\x82\xa0").c_str()); }();
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(kExitOutOfMemory), "^zvtest: out of memory; the program ends");
}

// A terminate without an exception for another reason is no shortage, also after a bad_alloc
// that was thrown and caught.
TEST_F(OutOfMemoryExit, ATerminateWithoutAShortageStaysAnAbort) {
    EXPECT_EXIT(
        {
            InstallOutOfMemoryExit("zvtest");
            try {
                ThrowOutOfMemory();
            } catch (const std::bad_alloc&) {
                // Refused and handled.
            }
            std::terminate();
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
}  // namespace zv::core
