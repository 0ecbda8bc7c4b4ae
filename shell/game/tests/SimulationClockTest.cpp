#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "shell/ProgramServices.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameSession.h"
#include "shell/game/GameMessages.h"
#include "shell/game/ShellGameEvents.h"
#include "shell/game/SimulationClock.h"

namespace zv::shell {
namespace {

class ClockTest : public ::testing::Test {
  protected:
    ClockTest() { services->frameSession = &session; }
    void SetUp() override {
        SetSimulationStep([this] {
            inStep.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            steps.fetch_add(1);
            inStep.store(false);
        }, 5);
    }
    void TearDown() override {
        StopSimulationThread();
        SetSimulationStep(nullptr);
    }
    void WaitForSteps(int n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (steps.load() < n && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<int> steps{0};
    std::atomic<bool> inStep{false};
    // The thread is the session's: it goes before the session does (TearDown).
    FrameSession session;
    ScopedServices services;
};

// The stop lets the thread run before it quits: one that was never let run goes through its
// loop (a step first) and ends; so does one parked after a game.
TEST_F(ClockTest, ANeverResumedThreadStillStops) {
    ASSERT_EQ(StartSimulationThread(), 1);
    EXPECT_EQ(StartSimulationThread(), 1) << "a second start makes nothing new";
    ASSERT_TRUE(WaitForParkedSimulationThread(5000));
    EXPECT_EQ(steps.load(), 0) << "created parked";
    EXPECT_EQ(StopSimulationThread(), 1);
    EXPECT_FALSE(IsSimulationThreadStarted());
    EXPECT_GE(steps.load(), 1) << "the stop let the thread run its loop";
    EXPECT_FALSE(inStep.load()) << "a step was cut off";
    EXPECT_EQ(StopSimulationThread(), 0);

    ASSERT_EQ(StartSimulationThread(), 1);
    ResumeClock();
    WaitForSteps(steps.load() + 2);
    SuspendClock();
    ASSERT_TRUE(WaitForParkedSimulationThread(5000));
    const int parked = steps.load();
    EXPECT_EQ(StopSimulationThread(), 1);
    EXPECT_GT(steps.load(), parked) << "a parked clock runs again before it ends";
    EXPECT_FALSE(IsClockRunning());
}

TEST_F(ClockTest, SuspendingParksBetweenSteps) {
    ASSERT_EQ(StartSimulationThread(), 1);
    EXPECT_EQ(ResumeClock(), 1);
    EXPECT_EQ(ResumeClock(), 1) << "a second resume is no second release";
    WaitForSteps(3);
    SuspendClock();
    EXPECT_FALSE(IsClockRunning());
    EXPECT_FALSE(inStep.load()) << "suspended in the middle of a step";
    const int parked = steps.load();
    ASSERT_TRUE(WaitForParkedSimulationThread(5000));
    EXPECT_EQ(steps.load(), parked);
    // One suspend matched the one real resume: a resume now lets it run again.
    ResumeClock();
    WaitForSteps(parked + 2);
    EXPECT_GE(steps.load(), parked + 2);
}

TEST_F(ClockTest, WithoutAThreadNothingIsDone) {
    EXPECT_EQ(SuspendSimulation(), 0);
    EXPECT_EQ(ResumeSimulation(), 0);
    EXPECT_EQ(ResumeClock(), 0);
    SuspendClock();
    EXPECT_EQ(IsClockRunning(), 0);
    EXPECT_FALSE(WaitForParkedSimulationThread(0));
}

// The clock is the installed session's: another session (the next run of the program) starts
// with none, a paused one's pause and a pending action stay behind, and without a session
// nothing starts at all.
TEST_F(ClockTest, TheClockIsTheSessions) {
    ASSERT_EQ(StartSimulationThread(), 1);
    PauseClock();
    SetPendingNetAction(kNetActionQuit);
    {
        FrameSession next;
        ScopedServices nextServices;
        nextServices->frameSession = &next;
        EXPECT_FALSE(IsSimulationThreadStarted());
        EXPECT_FALSE(IsClockPaused());
        EXPECT_EQ(GetPendingNetAction(), kNetActionNone);
        EXPECT_EQ(StopSimulationThread(), 0) << "nothing of the other session's to stop";
    }
    EXPECT_TRUE(IsSimulationThreadStarted());
    EXPECT_TRUE(IsClockPaused());
    EXPECT_EQ(GetPendingNetAction(), kNetActionQuit);
    {
        ScopedServices none(ProgramServices{});
        EXPECT_EQ(StartSimulationThread(), 0);
        EXPECT_FALSE(IsSimulationThreadStarted());
        SetPendingNetAction(kNetActionSave);
        EXPECT_EQ(GetPendingNetAction(), kNetActionNone);
    }
    EXPECT_EQ(GetPendingNetAction(), kNetActionQuit);
    UnpauseClock();
    EXPECT_EQ(StopSimulationThread(), 1);
}

// A thread held at the pause goes on when the pause ends, or when the clock is stopped; without a
// pause it is not held at all.
TEST_F(ClockTest, APauseHoldsAWaiterUntilUnpausedOrStopped) {
    const auto waiter = [] {
        return std::async(std::launch::async, [] {
            WaitWhilePaused();
            return true;
        });
    };
    EXPECT_FALSE(IsClockPaused());
    EXPECT_TRUE(waiter().get()) << "not paused: no wait";

    ASSERT_EQ(StartSimulationThread(), 1);
    for (const bool byStop : {false, true}) {
        SCOPED_TRACE(byStop ? "stopped" : "unpaused");
        PauseClock();
        EXPECT_TRUE(IsClockPaused());
        std::future<bool> held = waiter();
        EXPECT_EQ(held.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
            << "not held";
        if (byStop) {
            StopSimulationThread();
        } else {
            UnpauseClock();
        }
        EXPECT_TRUE(held.get());
        EXPECT_FALSE(IsClockPaused());
    }
    // An unpause before anyone waits leaves no pause behind.
    PauseClock();
    UnpauseClock();
    EXPECT_TRUE(waiter().get());
}

// A fight manager whose fight never ends: its animation would run on the GUI thread's timers,
// which a GUI thread parking the clock does not run. It counts the fights it is handed.
std::atomic<int> gEndlessFightsHandedOver{0};
ui::LResult EndlessFightProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_FIGHT_DATA) {
        gEndlessFightsHandedOver.fetch_add(1);
        return 0;
    }
    if (msg == WM_FIGHT_BEGIN) return 1;
    return ui::DefWindowProc(h, msg, w, l);
}

// The clock thread waits for a fight played on screen; the GUI thread that parks the clock (the
// program ends) serves the thread's messages meanwhile but no timers. The wait ends then, so
// the parking does, instead of both waiting for each other; and the step's further fights (a
// battle's step holds many) are not handed to the fight window, which would draw and show each
// only for the parking to cut it short.
TEST(ClockWithAFight, ParkingTheClockEndsAStepsWaitForAFightOnScreenAndShowsNoMore) {
    ui::WindowManager wm(std::make_unique<ui::HeadlessBackend>(320, 240));
    ui::WindowClass wc;
    wc.name = "EndlessFight";
    wc.proc = EndlessFightProc;
    ASSERT_TRUE(ui::RegisterClass(wc));
    const ui::Hwnd manager = ui::CreateWindowEx(0, "EndlessFight", "", ui::WS_POPUP, 0, 0, 10, 10, {}, 0, nullptr, nullptr);
    WindowRegistry registry;
    FrameSession session;
    ScopedServices services(ProgramServices{.registry = &registry, .frameSession = &session});
    SetWindowOfKind(WindowKind::RealManager, manager);

    ShellGameEvents events;
    const std::uint8_t record[64] = {};
    std::atomic<bool> fought{false};
    gEndlessFightsHandedOver.store(0);
    SetSimulationStep([&] {
        if (fought.load()) return;
        for (int fight = 0; fight < 3; ++fight) events.PlayFight(record);
        fought.store(true);
    }, 5);
    ASSERT_EQ(StartSimulationThread(), 1);
    ResumeClock();
    while (gEndlessFightsHandedOver.load() == 0) wm.PumpPending();
    // Without the end of the wait this would hang for the fight's ten minutes.
    SuspendClock();
    EXPECT_TRUE(fought.load()) << "parked between two steps, after the fights' step";
    EXPECT_EQ(gEndlessFightsHandedOver.load(), 1) << "the fights after the parking began were shown";
    EXPECT_FALSE(IsClockRunning());
    StopSimulationThread();
    SetSimulationStep(nullptr);
}

}  // namespace
}  // namespace zv::shell
