#include "simulation/ClockStepThread.h"

#include <chrono>

namespace zv::sim {

ClockStepThread::ClockStepThread(std::function<void()> step, std::uint32_t periodMs)
    : step_(std::move(step)), periodMs_(periodMs) {}

ClockStepThread::~ClockStepThread() {
    Stop();
}

bool ClockStepThread::Start() {
    if (thread_.IsRunning()) return true;
    quit_.store(false);
    return thread_.Start([this] { Body(); });
}

void ClockStepThread::Body() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs_);
    auto next = Clock::now();
    while (!quit_.load()) {
        const bool ran = gate_.RunUnit([this] {
            if (quit_.load()) return;
            step_();
        });
        if (!ran) return;  // the gate was closed
        // Calls keep a steady beat from one start to the next, so the time a step takes (and
        // the GUI thread takes to answer it) does not stretch the game's pace. A call that
        // overran the beat (a fight played on screen, a park) is not caught up: the beat starts
        // again from its end.
        next += period;
        Clock::time_point now = Clock::now();
        if (next < now) next = now;
        // The pause between calls; Stop cuts it short.
        while (now < next && !quit_.load()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now);
            wake_.Wait(static_cast<std::uint32_t>(left.count()));
            now = Clock::now();
        }
    }
}

void ClockStepThread::Stop() {
    if (!thread_.IsRunning()) return;
    quit_.store(true);
    gate_.Close();
    wake_.Set();
    thread_.Join();
    running_.store(false);
}

int ClockStepThread::ResumeClock() {
    if (running_.load()) return 1;
    gate_.Resume();
    running_.store(true);
    return 1;
}

void ClockStepThread::SuspendClock(const std::function<void()>& serveWhileWaiting) {
    if (!running_.load()) return;
    gate_.Suspend(serveWhileWaiting);
    running_.store(false);
}

}  // namespace zv::sim
