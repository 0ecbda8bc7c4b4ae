#pragma once

// The simulation clock thread of the program: one thread for the whole run, created suspended
// at start-up, let run while a single game or a network host's game plays, parked between two
// steps while the GUI thread changes the game state wholesale, and stopped at shut-down.
//
// Parking never leaves a step half done: the GUI thread waits (serving the step's synchronous
// messages meanwhile) until the thread is between two steps.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Threads.h"

namespace zv::sim {
class ClockStepThread;
}

namespace zv::shell {

// The thread and what goes with it, kept in the program's FrameSession. The functions below
// work on the installed session's; without one there is no thread (they do nothing and answer
// 0 or false).
struct SimulationClockState {
    SimulationClockState();
    ~SimulationClockState();
    SimulationClockState(const SimulationClockState&) = delete;
    SimulationClockState& operator=(const SimulationClockState&) = delete;

    std::function<void()> step;
    std::uint32_t periodMs = 200;
    std::unique_ptr<sim::ClockStepThread> thread;
    std::atomic<std::uint8_t> pendingNetAction{0};
    core::AutoResetEvent pauseEvent;
    std::atomic<bool> paused{false};
};

// The step the thread runs every period (the program installs RealTimeTick (1) of its world).
// Takes effect at the next StartSimulationThread.
void SetSimulationStep(std::function<void()> step, std::uint32_t periodMs = 200);

// Creates the thread suspended. 1 when it exists (also when it already did), 0 when it could
// not be made (nothing is left behind then).
int StartSimulationThread();
// Lets the clock run (also when it was parked or never ran) for five periods, one second at the
// game's 200 ms, in which steps may still run; then ends the thread, a step under way
// finishing first, and waits for it. 1 when a thread was stopped.
int StopSimulationThread();
// The thread's gate. 1 when there is a thread to act on, 0 otherwise.
int SuspendSimulation();
int ResumeSimulation();
// Lets the clock run unless it already does; the running flag (1).
int ResumeClock();
// Parks the clock when it runs.
void SuspendClock();
// True while the GUI thread parks the clock (SuspendClock) or it is parked.
bool IsClockBeingParked();
// 1 while the clock runs for a game.
int IsClockRunning();
bool IsSimulationThreadStarted();
// The thread's period in ms; 0 without a thread.
std::uint32_t GetSimulationPeriod();
// True once the thread waits for the clock to run (false without a thread or after the
// timeout): no step runs from then on before the clock is let run.
bool WaitForParkedSimulationThread(std::uint32_t timeoutMs);

// A pause a thread can be held at: PauseClock closes it, UnpauseClock lets the thread waiting in
// WaitWhilePaused go on (one waiter per unpause); without a pause WaitWhilePaused returns at
// once. The clock's own steps do not wait on it. StopSimulationThread ends a pause.
void PauseClock();
void UnpauseClock();
void WaitWhilePaused();
bool IsClockPaused();

// The network action (save, return to the title, quit) that the frame asked the next clock
// step to carry out at the same step for every participant (kNetActionNone: none). Written on
// the GUI thread, read on the clock thread.
std::uint8_t GetPendingNetAction();
void SetPendingNetAction(std::uint8_t action);

}  // namespace zv::shell
