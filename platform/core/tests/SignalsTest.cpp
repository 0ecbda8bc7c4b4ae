#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "platform/core/Signals.h"
#include "platform/core/tests/ThreadShortage.h"

namespace zv::core {
namespace {

std::atomic<int> gBefore{0};
void BeforeHandler(int sig) { gBefore.store(sig); }

bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// SIGTERM and SIGINT reach the function on the watcher thread (asked again and again until the
// watch stops), the first one is kept, and the handlers found at the start come back at the end.
TEST(TerminationWatch, SignalsReachTheFunctionUntilStopAndTheOldHandlersComeBack) {
    gBefore.store(0);  // a run before this one (--gtest_repeat) left its signal here
    struct sigaction before {}, saved[2] {};
    before.sa_handler = BeforeHandler;
    sigemptyset(&before.sa_mask);
    ::sigaction(SIGTERM, &before, &saved[0]);
    ::sigaction(SIGINT, &before, &saved[1]);

    std::atomic<int> calls{0};
    std::atomic<int> last{0};
    std::atomic<bool> onOtherThread{false};
    const std::thread::id self = std::this_thread::get_id();
    // Held by the function the watch runs: once Stop has let the function go, it cannot run.
    const auto held = std::make_shared<int>(0);
    {
        TerminationWatch watch;
        ASSERT_TRUE(watch.Start(
            [&, held](int sig) {
                last.store(sig);
                onOtherThread.store(std::this_thread::get_id() != self);
                calls.fetch_add(1);
            },
            20));
        EXPECT_GT(held.use_count(), 1);
        TerminationWatch second;
        EXPECT_FALSE(second.Start([](int) {})) << "one watch at a time";
        EXPECT_EQ(TerminationWatch::Received(), 0);

        ::raise(SIGINT);
        ASSERT_TRUE(WaitFor([&] { return calls.load() >= 1; }));
        EXPECT_EQ(last.load(), SIGINT);
        EXPECT_TRUE(onOtherThread.load());
        ::raise(SIGTERM);
        ASSERT_TRUE(WaitFor([&] { return last.load() == SIGTERM; }));
        EXPECT_EQ(TerminationWatch::Received(), SIGINT) << "the first signal is kept";
        // Asked again without a new signal.
        const int seen = calls.load();
        EXPECT_TRUE(WaitFor([&] { return calls.load() >= seen + 2; }));
        EXPECT_EQ(gBefore.load(), 0) << "the old handler is not called meanwhile";
        watch.Stop();
        EXPECT_FALSE(watch.IsRunning());
        EXPECT_EQ(held.use_count(), 1) << "the function outlives Stop and may still be called";
    }
    ::raise(SIGTERM);
    EXPECT_EQ(gBefore.load(), SIGTERM);
    ::sigaction(SIGTERM, &saved[0], nullptr);
    ::sigaction(SIGINT, &saved[1], nullptr);

    // A new watch starts afresh.
    TerminationWatch again;
    ASSERT_TRUE(again.Start([](int) {}));
    EXPECT_EQ(TerminationWatch::Received(), 0);
}

// A watcher thread that cannot start is out of memory, and leaves the signals as they were.
TEST(TerminationWatch, AWatcherThatCannotStartIsOutOfMemory) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    TerminationWatch watch;
    {
        const zv::testing::ThreadShortage shortage;
        EXPECT_THROW(watch.Start([](int) {}), std::bad_alloc);
    }
    EXPECT_FALSE(watch.IsRunning());
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    ASSERT_TRUE(watch.Start([](int) {})) << "nothing of the failed start stands in the way";
    watch.Stop();
}

}  // namespace
}  // namespace zv::core
