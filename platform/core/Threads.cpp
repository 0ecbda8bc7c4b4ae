/*
 * Implements the timed waits, the auto-reset event, the worker gate and the awaitable thread on
 * std::mutex and std::condition_variable, with millisecond timeouts where kInfinite means no
 * limit. Each AutoResetEvent keeps one flag under its own mutex, and WaitAny hooks a private
 * Waiter into every event's list so that a single Set can wake a thread waiting on several events.
 * WorkGate keeps its suspend count, in-unit flag, parked count and closed flag under one mutex,
 * and each change notifies cv_ so that both the worker in BeginUnit and a controller in Suspend
 * recheck. A Thread's body clears running_ under the object's mutex as its last step, and Join
 * waits for that before joining.
 */
#include "platform/core/Threads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>

#include "platform/core/OutOfMemory.h"

namespace zv::core {
namespace {

using Clock = std::chrono::steady_clock;

// Waits on `cv` until `ready` holds or the timeout passes; returns `ready()`.
template <typename Lock, typename Ready>
bool WaitFor(std::condition_variable& cv, Lock& lock, std::uint32_t timeoutMs, Ready ready) {
    // An untimed wait is used because 0xFFFFFFFF ms passed to wait_for would still end after about
    // 49.7 days.
    if (timeoutMs == kInfinite) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

// The bare throw rethrows the exception being handled, so this must only be called from inside a
// catch, as StartThread does.
void ThreadStartFailed(const std::system_error& error) {
    if (error.code() != std::errc::resource_unavailable_try_again &&
        error.code() != std::errc::not_enough_memory)
        throw;
    // No retry after the handler: a limit on the number of threads is not lifted by freeing
    // memory, and every handler the programs set ends them.
    OutOfMemoryFound();
}

// Truncating to 32 bits wraps the count, e.g. 4294967296 ms becomes 0, but unsigned subtraction of
// two ticks still gives the right interval across the wrap.
std::uint32_t GetTickMs() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

void SleepMs(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Lock order is event mutex, then waiter mutex. WaitAny never holds its waiter mutex while taking
// an event's, so the two cannot deadlock. A second Set on a set event adds nothing: the flag does
// not count.
void AutoResetEvent::Set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    cv_.notify_one();
    for (Waiter* w : waiters_) {
        std::lock_guard wl(w->mutex);
        w->woken = true;
        w->cv.notify_one();
    }
}

void AutoResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool AutoResetEvent::Wait(std::uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // With a timeout of 0, wait_for only evaluates the predicate once, which gives the test-only
    // behaviour.
    if (!WaitFor(cv_, lock, timeoutMs, [this] { return set_; })) return false;
    set_ = false;
    return true;
}

bool AutoResetEvent::TryConsume() {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    set_ = false;
    return true;
}

// The waiter lives on this stack, so it is removed from every event's list before returning; no
// event keeps a pointer to it afterwards.
int WaitAny(std::initializer_list<AutoResetEvent*> events, std::uint32_t timeoutMs) {
    AutoResetEvent::Waiter waiter;
    // Registered before the first test, so a Set between test and sleep still wakes us.
    for (AutoResetEvent* e : events) {
        std::lock_guard lock(e->mutex_);
        e->waiters_.push_back(&waiter);
    }
    // The deadline is fixed once, so wake-ups that find nothing to consume do not lengthen the
    // total wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int result = -1;
    for (;;) {
        int index = 0;
        for (AutoResetEvent* e : events) {
            // Events are scanned in list order, so the lowest set index wins.
            if (e->TryConsume()) {
                result = index;
                break;
            }
            ++index;
        }
        if (result >= 0) break;
        std::unique_lock lock(waiter.mutex);
        if (timeoutMs == kInfinite) {
            waiter.cv.wait(lock, [&] { return waiter.woken; });
        } else if (!waiter.cv.wait_until(lock, deadline, [&] { return waiter.woken; })) {
            break;
        }
        // Cleared before rescanning: if another thread consumed the event that woke us, the next
        // pass finds nothing and sleeps again.
        waiter.woken = false;
    }
    for (AutoResetEvent* e : events) {
        std::lock_guard lock(e->mutex_);
        auto& list = e->waiters_;
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
    // A Set that arrived after the timeout stays with its event.
    return result;
}

// parked_ is raised and parkedCv_ notified before sleeping, so WaitForParkedWorker sees the worker
// as parked while it waits.
bool WorkGate::BeginUnit() {
    std::unique_lock lock(mutex_);
    if (!closed_ && suspendCount_ != 0) {
        ++parked_;
        parkedCv_.notify_all();
        cv_.wait(lock, [this] { return closed_ || suspendCount_ == 0; });
        --parked_;
    }
    // A closed gate refuses the unit even when the suspension has just been lifted.
    if (closed_) return false;
    inUnit_ = true;
    // The worker's id lets Suspend recognise a call made from inside its own unit.
    worker_ = std::this_thread::get_id();
    return true;
}

void WorkGate::EndUnit() {
    std::lock_guard lock(mutex_);
    inUnit_ = false;
    cv_.notify_all();
}

void WorkGate::Suspend(const std::function<void()>& serveWhileWaiting) {
    std::unique_lock lock(mutex_);
    ++suspendCount_;
    // On the worker thread inside a unit, waiting for !inUnit_ would wait on itself forever, so
    // Suspend only counts.
    if (inUnit_ && worker_ == std::this_thread::get_id()) return;
    if (!serveWhileWaiting) {
        cv_.wait(lock, [this] { return !inUnit_ || closed_; });
        return;
    }
    // serveWhileWaiting runs without the lock, so it may block on or call into the gate. Each wait
    // lasts at most 2 ms before serving again.
    while (inUnit_ && !closed_) {
        lock.unlock();
        serveWhileWaiting();
        lock.lock();
        cv_.wait_for(lock, std::chrono::milliseconds(2), [this] { return !inUnit_ || closed_; });
    }
}

bool WorkGate::Resume() {
    std::lock_guard lock(mutex_);
    if (suspendCount_ == 0) return false;
    // Only the last Resume of nested Suspends wakes the parked worker.
    if (--suspendCount_ == 0) cv_.notify_all();
    return true;
}

void WorkGate::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    cv_.notify_all();
}

bool WorkGate::IsSuspended() const {
    std::lock_guard lock(mutex_);
    return suspendCount_ > 0;
}

bool WorkGate::IsWorkerInUnit() const {
    std::lock_guard lock(mutex_);
    return inUnit_;
}

bool WorkGate::WaitForParkedWorker(std::uint32_t timeoutMs) const {
    std::unique_lock lock(mutex_);
    const auto parked = [this] { return parked_ > 0; };
    if (timeoutMs == kInfinite) {
        parkedCv_.wait(lock, parked);
        return true;
    }
    return parkedCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), parked);
}

// The body's lambda captures this, so the object must outlive it.
Thread::~Thread() {
    Join(kInfinite);
}

bool Thread::Start(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    if (running_) return false;
    // The old body has already cleared running_, so this join only waits for its thread to return.
    if (thread_.joinable()) thread_.join();  // ended earlier but never joined
    // The body cannot end before this returns: its end waits for the lock held here.
    thread_ = StartThread([this, body = std::move(body)] {
        body();
        std::lock_guard done(mutex_);
        running_ = false;
        cv_.notify_all();
    });
    running_ = true;
    return true;
}

bool Thread::Join(std::uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    if (!WaitFor(cv_, lock, timeoutMs, [this] { return !running_; })) return false;
    // Moved out under the lock, so the join runs without it, and a Start on another thread finds
    // thread_ empty instead of joining the same thread twice.
    std::thread finished = std::move(thread_);
    lock.unlock();
    if (finished.joinable()) finished.join();
    return true;
}

bool Thread::IsRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

}  // namespace zv::core
