#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/core/Threads.h"
#include "platform/core/tests/ThreadShortage.h"

namespace zv::core {
namespace {

using namespace std::chrono_literals;

TEST(AutoResetEvent, LetsOneWaiterThroughPerSet) {
    AutoResetEvent e;
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    e.Set();  // setting a set event does not count twice
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(0));
    EXPECT_FALSE(e.Wait(20));

    AutoResetEvent initially(true);
    EXPECT_TRUE(initially.Wait(0));
    initially.Set();
    initially.Reset();
    EXPECT_FALSE(initially.Wait(0));

    std::atomic<int> passed{0};
    std::thread a([&] { passed += e.Wait(300) ? 1 : 0; });
    std::thread b([&] { passed += e.Wait(300) ? 1 : 0; });
    // Whether or not the waiters have begun, the one Set lets exactly one of them through.
    e.Set();
    a.join();
    b.join();
    EXPECT_EQ(passed.load(), 1);
}

TEST(AutoResetEvent, WaitAnyConsumesOneEvent) {
    AutoResetEvent receive, quit;
    EXPECT_EQ(WaitAny({&receive, &quit}, 0), -1);
    quit.Set();
    EXPECT_EQ(WaitAny({&receive, &quit}, 0), 1);
    EXPECT_FALSE(quit.Wait(0));
    receive.Set();
    quit.Set();
    EXPECT_EQ(WaitAny({&receive, &quit}), 0);
    EXPECT_EQ(WaitAny({&receive, &quit}), 1);
    EXPECT_EQ(WaitAny({&receive, &quit}, 20), -1);

    std::thread setter([&] {
        std::this_thread::sleep_for(30ms);
        quit.Set();
    });
    EXPECT_EQ(WaitAny({&receive, &quit}, kInfinite), 1);
    setter.join();
    // After the wait the events work on their own again.
    receive.Set();
    EXPECT_TRUE(receive.Wait(0));
}

// A worker that counts its units; each unit may be held open by the test.
struct Worker {
    WorkGate& gate;
    std::atomic<int> units{0};
    std::atomic<bool> holdUnit{false};
    AutoResetEvent entered;
    AutoResetEvent release;
    Thread thread;

    explicit Worker(WorkGate& g) : gate(g) {
        thread.Start([this] {
            while (gate.RunUnit([this] {
                ++units;
                if (holdUnit) {
                    entered.Set();
                    release.Wait();
                }
            })) {
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    ~Worker() {
        gate.Close();
        release.Set();
        thread.Join();
    }
};

TEST(WorkGate, SuspendWaitsForTheUnitToFinish) {
    WorkGate gate;
    Worker worker(gate);
    worker.holdUnit = true;
    ASSERT_TRUE(worker.entered.Wait(2000));

    auto suspended = std::async(std::launch::async, [&] { gate.Suspend(); });
    EXPECT_EQ(suspended.wait_for(50ms), std::future_status::timeout);  // still inside the unit
    worker.holdUnit = false;
    worker.release.Set();
    suspended.get();

    EXPECT_FALSE(gate.IsWorkerInUnit());
    const int parkedAt = worker.units;
    ASSERT_TRUE(gate.WaitForParkedWorker(5000));
    EXPECT_EQ(worker.units.load(), parkedAt);  // parked between units

    EXPECT_TRUE(gate.Resume());
    EXPECT_FALSE(gate.Resume());  // not suspended any more
    while (worker.units == parkedAt) std::this_thread::sleep_for(1ms);
}

TEST(WorkGate, CreatedSuspendedAndCounted) {
    WorkGate gate(true);
    Worker worker(gate);
    ASSERT_TRUE(gate.WaitForParkedWorker(5000));
    EXPECT_EQ(worker.units.load(), 0);

    gate.Suspend();
    EXPECT_TRUE(gate.Resume());
    ASSERT_TRUE(gate.WaitForParkedWorker(5000));
    EXPECT_EQ(worker.units.load(), 0);  // one suspension is left
    EXPECT_TRUE(gate.Resume());
    while (worker.units == 0) std::this_thread::sleep_for(1ms);
}

TEST(WorkGate, CloseReleasesAParkedWorker) {
    WorkGate gate(true);
    Thread thread;
    std::atomic<bool> sawClose{false};
    thread.Start([&] { sawClose = !gate.BeginUnit(); });
    ASSERT_TRUE(gate.WaitForParkedWorker(5000));
    EXPECT_TRUE(thread.IsRunning());
    gate.Close();
    EXPECT_TRUE(thread.Join(2000));
    EXPECT_TRUE(sawClose);
}

TEST(WorkGate, AnOpenGateParksNobody) {
    WorkGate gate;
    EXPECT_FALSE(gate.WaitForParkedWorker(0));
    EXPECT_TRUE(gate.RunUnit([] {}));
    EXPECT_FALSE(gate.WaitForParkedWorker(0)) << "a unit that ran was never parked";
    gate.Close();
    EXPECT_FALSE(gate.BeginUnit());
    EXPECT_FALSE(gate.WaitForParkedWorker(0)) << "a closed gate turns the worker away at once";
}

TEST(WorkGate, SuspendInsideAUnitOnlyCounts) {
    WorkGate gate;
    EXPECT_TRUE(gate.RunUnit([&] { gate.Suspend(); }));
    EXPECT_TRUE(gate.IsSuspended());
    EXPECT_TRUE(gate.Resume());
    EXPECT_TRUE(gate.RunUnit([] {}));
}

TEST(WorkGate, ControllerServesRequestsWhileWaiting) {
    // The worker's unit needs an answer from the controller's thread, like a synchronous
    // message to the GUI thread; Suspend must keep answering or the two would deadlock.
    WorkGate gate;
    std::atomic<bool> request{false};
    AutoResetEvent answered;
    AutoResetEvent inUnit;
    Thread thread;
    thread.Start([&] {
        gate.RunUnit([&] {
            inUnit.Set();
            std::this_thread::sleep_for(20ms);
            request = true;
            answered.Wait();
        });
    });
    ASSERT_TRUE(inUnit.Wait(2000));
    int served = 0;
    gate.Suspend([&] {
        if (request.exchange(false)) {
            ++served;
            answered.Set();
        }
    });
    EXPECT_EQ(served, 1);
    EXPECT_FALSE(gate.IsWorkerInUnit());
    EXPECT_TRUE(thread.Join(2000));
}

TEST(Thread, JoinWithATimeLimit) {
    Thread thread;
    AutoResetEvent finish;
    ASSERT_TRUE(thread.Start([&] { finish.Wait(); }));
    EXPECT_FALSE(thread.Start([] {}));
    EXPECT_FALSE(thread.Join(20));
    EXPECT_TRUE(thread.IsRunning());
    finish.Set();
    EXPECT_TRUE(thread.Join(2000));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Join(0));

    std::atomic<int> ran{0};
    ASSERT_TRUE(thread.Start([&] { ++ran; }));  // a finished thread can start again
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(ran.load(), 1);
}

struct HandlerRan : std::runtime_error {
    HandlerRan() : std::runtime_error("the new-handler ran") {}
};

// A thread the system cannot start is out of memory: the path of a failed `new`, never the
// std::system_error that nothing expects (and that ended the game with an abort).
TEST(Thread, AThreadThatCannotStartIsOutOfMemory) {
    Thread thread;
    std::atomic<int> ran{0};
    {
        const zv::testing::ThreadShortage shortage;
        EXPECT_THROW(StartThread([&] { ++ran; }), std::bad_alloc);
        EXPECT_THROW(thread.Start([&] { ++ran; }), std::bad_alloc);
        // With a new-handler set, it runs first, as for an allocation.
        const std::new_handler before = std::set_new_handler([] { throw HandlerRan(); });
        EXPECT_THROW(StartThread([&] { ++ran; }), HandlerRan);
        std::set_new_handler(before);
    }
    // The thread that did not start left nothing running: nothing to wait for, and a later
    // start runs.
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Join(0));
    ASSERT_TRUE(thread.Start([&] { ++ran; }));
    EXPECT_TRUE(thread.Join(2000));
    EXPECT_EQ(ran.load(), 1);
}

TEST(Thread, OtherStartFailuresAreThrownOn) {
    try {
        throw std::system_error(EPERM, std::generic_category(), "thread");
    } catch (const std::system_error& error) {
        EXPECT_THROW(ThreadStartFailed(error), std::system_error);
    }
}

// The system refuses a thread for want of memory (ENOMEM) or of threads (EAGAIN): both are the
// shortage of a failed `new`. Whatever else it says is no shortage and goes on as it came.
TEST(Thread, OnlyAShortageOfMemoryOrThreadsIsOutOfMemory) {
    const struct {
        int error;
        bool shortage;
    } kCases[] = {{EAGAIN, true}, {ENOMEM, true}, {EPERM, false}, {EINVAL, false}, {EDEADLK, false}};
    for (const auto& c : kCases) {
        for (const std::error_category* category : {&std::generic_category(), &std::system_category()}) {
            SCOPED_TRACE(std::string(category->name()) + " " + std::to_string(c.error));
            const std::system_error refused(c.error, *category, "thread");
            const auto fail = [&] {
                try {
                    throw refused;
                } catch (const std::system_error& error) {
                    ThreadStartFailed(error);
                }
            };
            if (c.shortage) {
                EXPECT_THROW(fail(), std::bad_alloc);
                const std::new_handler before = std::set_new_handler([] { throw HandlerRan(); });
                EXPECT_THROW(fail(), HandlerRan);
                std::set_new_handler(before);
            } else {
                try {
                    fail();
                    ADD_FAILURE() << "nothing thrown";
                } catch (const std::system_error& error) {
                    EXPECT_EQ(error.code(), refused.code());
                } catch (...) {
                    ADD_FAILURE() << "taken for a shortage";
                }
            }
        }
    }
}

TEST(Time, TickCountAdvances) {
    const std::uint32_t before = GetTickMs();
    SleepMs(20);
    EXPECT_GE(static_cast<std::uint32_t>(GetTickMs() - before), 20u);
}

}  // namespace
}  // namespace zv::core
