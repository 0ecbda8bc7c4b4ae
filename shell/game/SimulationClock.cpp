#include "shell/game/SimulationClock.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "platform/core/Threads.h"
#include "platform/ui/WindowManager.h"
#include "shell/game/FrameSession.h"
#include "simulation/ClockStepThread.h"

namespace zv::shell {

SimulationClockState::SimulationClockState() = default;
SimulationClockState::~SimulationClockState() = default;

namespace {

constexpr std::uint8_t kNoPendingNetAction = 0;
// Periods a stopping clock is given before it is told to quit: one second at the game's 200 ms.
constexpr std::uint32_t kStopGracePeriods = 5;

// The installed session's clock; null without one.
SimulationClockState* ClockState() {
    FrameSession* session = CurrentFrameSession();
    return session ? &session->clock : nullptr;
}

// The GUI thread keeps answering the step's synchronous messages while it waits for the
// thread, or the step (blocked in a send) would never reach the point where it parks.
void ServeSends() {
    if (ui::WindowManager* wm = ui::WindowManager::Current(); wm != nullptr && wm->IsGuiThread()) {
        wm->ServeSends();
    }
}

// The installed session's thread; null without one.
sim::ClockStepThread* Thread() {
    SimulationClockState* s = ClockState();
    return s ? s->thread.get() : nullptr;
}

}  // namespace

void SetSimulationStep(std::function<void()> step, std::uint32_t periodMs) {
    SimulationClockState* s = ClockState();
    if (s == nullptr) return;
    s->step = std::move(step);
    s->periodMs = periodMs;
}

int StartSimulationThread() {
    SimulationClockState* s = ClockState();
    if (s == nullptr) return 0;
    if (s->thread && s->thread->IsStarted()) return 1;
    std::function<void()> step = s->step ? s->step : [] {};
    s->thread = std::make_unique<sim::ClockStepThread>(std::move(step), s->periodMs);
    if (!s->thread->Start()) {
        s->thread.reset();
        return 0;
    }
    return 1;
}

int StopSimulationThread() {
    SimulationClockState* s = ClockState();
    // Nobody stays held at a pause of a clock that ends.
    UnpauseClock();
    if (s == nullptr || !s->thread) return 0;
    sim::ClockStepThread* thread = s->thread.get();
    // The clock is let run once more and given its grace (steps may still run meanwhile), so
    // a thread that never ran goes through its loop too; then it is told to quit and awaited.
    const auto grace = std::chrono::milliseconds(std::uint64_t{kStopGracePeriods} * thread->PeriodMs());
    const auto stop = [thread, grace] {
        thread->ResumeClock();
        std::this_thread::sleep_for(grace);
        thread->Stop();
    };
    ui::WindowManager* wm = ui::WindowManager::Current();
    if (wm != nullptr && wm->IsGuiThread()) {
        wm->RunBlockingServingSends(stop);
    } else {
        stop();
    }
    s->thread.reset();
    return 1;
}

int SuspendSimulation() {
    sim::ClockStepThread* t = Thread();
    if (t == nullptr) return 0;
    t->SuspendClock(ServeSends);
    return 1;
}

int ResumeSimulation() {
    sim::ClockStepThread* t = Thread();
    if (t == nullptr) return 0;
    t->ResumeClock();
    return 1;
}

bool WaitForParkedSimulationThread(std::uint32_t timeoutMs) {
    sim::ClockStepThread* t = Thread();
    return t != nullptr && t->WaitUntilParked(timeoutMs);
}

int ResumeClock() {
    sim::ClockStepThread* t = Thread();
    return t != nullptr ? t->ResumeClock() : 0;
}

void SuspendClock() {
    if (sim::ClockStepThread* t = Thread()) t->SuspendClock(ServeSends);
}

bool IsClockBeingParked() {
    sim::ClockStepThread* t = Thread();
    return t != nullptr && t->IsBeingParked();
}

int IsClockRunning() {
    sim::ClockStepThread* t = Thread();
    return t != nullptr && t->IsRunning() ? 1 : 0;
}

void PauseClock() {
    if (SimulationClockState* s = ClockState()) {
        s->paused.store(true);
        s->pauseEvent.Reset();
    }
}

void UnpauseClock() {
    if (SimulationClockState* s = ClockState()) {
        s->pauseEvent.Set();
        s->paused.store(false);
    }
}

void WaitWhilePaused() {
    SimulationClockState* s = ClockState();
    if (s != nullptr && s->paused.load()) s->pauseEvent.Wait(core::kInfinite);
}

bool IsClockPaused() {
    const SimulationClockState* s = ClockState();
    return s != nullptr && s->paused.load();
}

std::uint8_t GetPendingNetAction() {
    const SimulationClockState* s = ClockState();
    return s != nullptr ? s->pendingNetAction.load() : kNoPendingNetAction;
}

void SetPendingNetAction(std::uint8_t action) {
    if (SimulationClockState* s = ClockState()) s->pendingNetAction.store(action);
}

bool IsSimulationThreadStarted() {
    sim::ClockStepThread* t = Thread();
    return t != nullptr && t->IsStarted();
}

std::uint32_t GetSimulationPeriod() {
    sim::ClockStepThread* t = Thread();
    return t != nullptr ? t->PeriodMs() : 0;
}

}  // namespace zv::shell
