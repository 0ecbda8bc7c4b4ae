// The journal half of the simulation object: gathering orders, receiving order parts and
// journals, and executing a step's commands.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "rules/context/GameContext.h"
#include "rules/records/Bytes.h"
#include "rules/search/Visibility.h"
#include "simulation/CommandInterpreter.h"
#include "simulation/OrderTranslation.h"
#include "simulation/Simulation.h"

namespace zv::sim {

// Appends one raw order record to the local order buffer under orderMutex_. An empty record counts
// as success and writes nothing, and a null record with a nonzero size fails. The capacity test
// subtracts from kJournalBytes instead of adding to the count, so it cannot wrap. Example: with
// 100 bytes free, a 100-byte record fits and a 101-byte record is refused.
int Simulation::AppendOrder(const std::uint8_t* record, std::uint32_t size) {
    if (size == 0) return 1;
    if (!record) return 0;
    {
        std::lock_guard lock(orderMutex_);
        if (size <= kJournalBytes - localOrderCount_) {
            std::memcpy(localOrders_.get() + localOrderCount_, record, size);
            localOrderCount_ += size;
            return 1;
        }
    }
    // Logged only after the lock is released; the refused record is not kept anywhere.
    Log("order of " + std::to_string(size) + " bytes dropped: the order buffer is full");
    return 0;
}

// Same contract as AppendOrder, but the target is the outgoing command buffer that
// FlushCommandJournal copies into the execution buffer. Calls outside a step, and calls from the
// step's own thread, append directly.
int Simulation::AppendCommand(const std::uint8_t* record, std::uint32_t size) {
    if (size == 0) return 1;
    if (!record) return 0;
    {
        std::lock_guard lock(commandMutex_);
        if (stepRunning_ && std::this_thread::get_id() != stepThread_) {
            // Another thread while a step runs: the step's buffer is cleared after it executes,
            // so the command waits for the next step.
            if (size <= kJournalBytes - gated_.size()) {
                // gated_ is capped at kJournalBytes, the same limit as outgoing_, so
                // ExecuteAndClearJournal can always move it whole to the front of outgoing_.
                gated_.insert(gated_.end(), record, record + size);
                return 1;
            }
        } else if (size <= kJournalBytes - outgoingCount_) {
            // The refusal log below is reached both when the gated buffer is full and when the
            // outgoing buffer is full.
            std::memcpy(outgoing_.get() + outgoingCount_, record, size);
            outgoingCount_ += size;
            return 1;
        }
    }
    Log("command of " + std::to_string(size) + " bytes dropped: the command buffer is full");
    return 0;
}

// The first 4 bytes of incoming_ hold a length word. While parts arrive it counts the bytes
// gathered. Once the step is complete it is stored with 4 added, the same count+4 form
// FlushCommandJournal writes into the execution buffer.
void Simulation::SetIncomingLength(std::uint32_t length) {
    rules::WriteU32(incoming_.get(), 0, length);
}

// Caller must hold incomingMutex_. Zeroes the header plus the stored length, clamped to the
// buffer, and then resets the per-slot flags and completion so a new step's parts are accepted.
// Example: a stored length of 10 clears 14 bytes; a length at or above kJournalBytes clears the
// whole 4 + kJournalBytes.
void Simulation::ClearIncomingLocked() {
    const std::uint32_t length = rules::ReadU32(incoming_.get(), 0);
    const std::uint32_t used = length < kJournalBytes ? 4 + length : 4 + kJournalBytes;
    std::memset(incoming_.get(), 0, used);
    received_.fill(0);
    incomingComplete_ = false;
}

// Takes the three mutexes one after another, never nested. Setting sharedSpeed_ to -1 makes the
// next ShareGameSpeed with any other speed send it again.
void Simulation::ResetCommandJournal() {
    {
        std::lock_guard lock(incomingMutex_);
        ClearIncomingLocked();
    }
    {
        std::lock_guard lock(orderMutex_);
        std::memset(localOrders_.get(), 0, localOrderCount_);
        localOrderCount_ = 0;
    }
    std::lock_guard lock(commandMutex_);
    outgoingCount_ = 0;
    gated_.clear();
    sharedSpeed_.store(-1);
}

// Discards the parts gathered for the current step; always returns 0.
int Simulation::ResetIncomingOrders() {
    std::lock_guard lock(incomingMutex_);
    ClearIncomingLocked();
    return 0;
}

// Marks the step as running on this thread, so AppendCommand from any other thread is gated until
// ExecuteAndClearJournal. The orderMutex_ is nested inside incomingMutex_ here, so no code may
// take them in the opposite order.
void Simulation::ProcessIncomingOrders() {
    {
        std::lock_guard lock(commandMutex_);
        stepRunning_ = true;
        stepThread_ = std::this_thread::get_id();
    }
    SetBusyBit(kBusyTranslating, 1);
    {
        std::lock_guard lock(incomingMutex_);
        // In single play no parts are received: the local orders are the step's journal, placed
        // right after the 4-byte header.
        if (IsSinglePlay()) {
            std::lock_guard orders(orderMutex_);
            if (localOrderCount_ != 0) {
                std::memcpy(incoming_.get() + 4, localOrders_.get(), localOrderCount_);
            }
            // The added 4 gives the completed-length form that ReceiveOrderPart writes when the
            // last part arrives.
            SetIncomingLength(localOrderCount_ + 4);
            std::memset(localOrders_.get(), 0, localOrderCount_);
            localOrderCount_ = 0;
        }
        // While this flag is set, ReceiveOrderPart and RecheckOrderParts refuse to touch the
        // buffer that the translation below reads without the lock.
        translating_ = true;
    }
    // Translated without the lock: the log sink and the rules may wait for the GUI thread,
    // which must then not wait here for the lock when a part arrives. Parts arriving now are
    // dropped by ReceiveOrderPart, so nobody writes the buffer meanwhile.
    TranslateOrders(*this, {incoming_.get(), 4 + kJournalBytes});
    {
        std::lock_guard lock(incomingMutex_);
        translating_ = false;
        // The flag is dropped and the buffer is cleared in the same locked section, so no part can
        // land in the translated data.
        ClearIncomingLocked();
    }
    SetBusyBit(kBusyTranslating, 0);
    // From here the simulation waits for the next step's orders. ReceiveOrderPart,
    // RecheckOrderParts, a reset part or FlushCommandJournal in single play clears this bit again.
    SetBusyBit(kBusyAwaitingOrders, 1);
}

// Copies the outgoing commands into the execution buffer with the header count+4, under
// commandMutex_. outgoingCount_ is left as it is here; ExecuteAndClearJournal resets it after
// execution. In network play the raw commands, without their header, go to the session before they
// run locally.
void Simulation::FlushCommandJournal() {
    std::uint32_t count = 0;
    {
        std::lock_guard lock(commandMutex_);
        count = outgoingCount_;
        rules::WriteU32(execution_.get(), 0, count + 4);
        std::memcpy(execution_.get() + 4, outgoing_.get(), count);
    }
    if (NetworkPlay() && session_) {
        session_->SendGameFromServer(kJournalValue, count, execution_.get() + 4);
    }
    RunPendingCommands();
    // Single play clears the waiting bit at once. Network play instead reports the end of
    // execution to the session.
    if (!NetworkPlay()) {
        SetBusyBit(kBusyAwaitingOrders, 0);
    } else if (session_) {
        session_->SendExecuteThinkEnd();
    }
}

// Runs a journal that arrives from outside. Data longer than kJournalBytes, or null data with a
// nonzero size, returns -1 and runs nothing. A zero size runs an empty journal. Returns the
// session's SendExecuteThinkEnd result, or 1 when there is no session.
int Simulation::ExecuteReceivedCommands(const std::uint8_t* data, std::uint32_t size) {
    if (size > kJournalBytes || (!data && size != 0)) {
        Log("journal of " + std::to_string(size) +
            " bytes dropped: larger than the execution buffer");
        return -1;
    }
    rules::WriteU32(execution_.get(), 0, size + 4);
    if (size != 0) std::memcpy(execution_.get() + 4, data, size);
    RunPendingCommands();
    return session_ ? session_->SendExecuteThinkEnd() : 1;
}

// Each participant slot may add one part per step, and parts are appended in arrival order after
// the header. Once every occupied slot has sent its part, the length gets its extra 4, the step is
// marked complete and the waiting bit is cleared outside the lock. Example: slots 0 and 1 are
// occupied. Slot 0 sends 6 bytes, so the header reads 6. Slot 1 sends 4 bytes at offset 10, so the
// header reads 10 and then 14. Every refusal is logged and returns false.
bool Simulation::ReceiveOrderPart(std::uint32_t slot, const std::uint8_t* data,
                                  std::uint32_t size) {
    if (slot == kResetOrderPart) {
        bool cleared = false;
        {
            std::lock_guard lock(incomingMutex_);
            // While the step translates, its parts are already taken: a reset has nothing
            // left to discard, and the step sets bit 8 for the next parts anyway.
            if (!translating_) {
                ClearIncomingLocked();
                cleared = true;
            }
        }
        if (!cleared) {
            Log("reset of the order parts dropped: the step's orders are being translated");
            return false;
        }
        // A reset part ends the wait for orders.
        SetBusyBit(kBusyAwaitingOrders, 0);
        return true;
    }
    const std::string part = "order part of slot " + std::to_string(slot) + " (" +
                             std::to_string(size) + " bytes) dropped: ";
    if (slot >= kParticipantSlots) {
        Log(part + "no such slot");
        return false;
    }
    if (!data && size != 0) {
        Log(part + "no data");
        return false;
    }
    // Asked before the lock is taken: the session is never called with the lock held.
    std::array<bool, kParticipantSlots> occupied{};
    // Slots whose session value is 0 never hold up completion. With no session no slot counts as
    // occupied, so the first accepted part completes the step.
    for (int s = 0; s < kParticipantSlots; ++s) {
        occupied[s] = session_ && session_->GetSlotValue(s) != 0;
    }
    bool complete = false;
    const char* fault = nullptr;
    {
        std::lock_guard lock(incomingMutex_);
        const std::uint32_t length = rules::ReadU32(incoming_.get(), 0);
        if (translating_) {
            fault = "the step's orders are being translated";
        } else if (incomingComplete_) {
            fault = "the step's parts are complete";
        } else if (received_[slot]) {
            fault = "the slot has sent its part of this step";
        } else if (size > kJournalBytes - length) {
            fault = "the order buffer is full";
        } else {
            if (size != 0) std::memcpy(incoming_.get() + 4 + length, data, size);
            SetIncomingLength(length + size);
            received_[slot] = 1;
            complete = true;
            for (int s = 0; s < kParticipantSlots; ++s) {
                if (occupied[s] && !received_[s]) {
                    complete = false;
                    break;
                }
            }
            if (complete) {
                SetIncomingLength(length + size + 4);
                incomingComplete_ = true;
            }
        }
    }
    if (fault) {
        Log(part + fault);
        return false;
    }
    if (complete) SetBusyBit(kBusyAwaitingOrders, 0);
    return true;
}

// Checks completion again against the session's current slot values, so a step held only by a slot
// whose value has dropped to 0 can complete. It does nothing while translating, when the step is
// already complete, or before any part has arrived.
void Simulation::RecheckOrderParts() {
    std::array<bool, kParticipantSlots> occupied{};
    for (int s = 0; s < kParticipantSlots; ++s) {
        occupied[s] = session_ && session_->GetSlotValue(s) != 0;
    }
    bool complete = false;
    {
        std::lock_guard lock(incomingMutex_);
        if (translating_ || incomingComplete_) return;
        bool any = false;
        complete = true;
        for (int s = 0; s < kParticipantSlots; ++s) {
            any |= received_[s] != 0;
            if (occupied[s] && !received_[s]) complete = false;
        }
        // Nothing received yet: the parts still to come complete the step as usual.
        if (!any) complete = false;
        if (complete) {
            SetIncomingLength(rules::ReadU32(incoming_.get(), 0) + 4);
            incomingComplete_ = true;
        }
    }
    if (complete) SetBusyBit(kBusyAwaitingOrders, 0);
}

// Network play only. It takes all local orders out under orderMutex_ and, with the lock released,
// hands them on. The journal host feeds them in as slot 0's part; any other machine sends them to
// the server through the session. Without a session the orders taken are not sent anywhere.
void Simulation::SendGatheredOrders() {
    if (IsSinglePlay()) return;
    std::vector<std::uint8_t> orders;
    {
        std::lock_guard lock(orderMutex_);
        orders.assign(localOrders_.get(), localOrders_.get() + localOrderCount_);
        std::memset(localOrders_.get(), 0, localOrderCount_);
        localOrderCount_ = 0;
    }
    if (!session_) return;
    const auto count = static_cast<std::uint32_t>(orders.size());
    if (IsJournalHost()) {
        // A part this step cannot take (its parts are complete, or translating) is not lost:
        // the orders go back before any given since and travel with the next step's part.
        if (!ReceiveOrderPart(0, orders.data(), count) && count != 0) {
            std::lock_guard lock(orderMutex_);
            if (count <= kJournalBytes - localOrderCount_) {
                // Orders gathered since the take are shifted up, so the returned ones come first
                // and keep the order of issue. Example: with 3 returned bytes and 5 newer ones,
                // the newer bytes move to offset 3.
                std::memmove(localOrders_.get() + count, localOrders_.get(), localOrderCount_);
                std::memcpy(localOrders_.get(), orders.data(), count);
                localOrderCount_ += count;
            } else {
                Log("orders of " + std::to_string(count) + " bytes dropped: the order buffer is full");
            }
        }
    } else {
        session_->SendGameFromClient(kOrderPartValue, count, orders.data());
    }
}

// Builds a live context and rebuilds troop occupancy and visibility before the commands run, so
// they see current positions. The observer's copy takes header minus 4 bytes, or 0 when the header
// is below 4 or beyond the buffer. Always returns 1.
int Simulation::RunPendingCommands() {
    rules::GameContext live(*tables_, ContextEnv());
    SetBusyBit(kBusyExecuting, 1);
    live.RebuildTroopOccupancy();
    rules::RecomputeVisibility(live);
    // The observer is shown the commands that ran: keep them before the buffer is cleared.
    std::vector<std::uint8_t> executed;
    if (journalObserver_) {
        const std::uint32_t length = rules::ReadU32(execution_.get(), 0);
        const std::uint32_t count = length >= 4 && length - 4 <= kJournalBytes ? length - 4 : 0;
        executed.assign(execution_.get() + 4, execution_.get() + 4 + count);
    }
    ExecuteAndClearJournal();
    SetBusyBit(kBusyExecuting, 0);
    if (journalObserver_) journalObserver_(executed);
    return 1;
}

// Runs the command list, then zeroes the used part of the buffer with the same clamp as
// ClearIncomingLocked. Ending stepRunning_ in the same locked section that moves gated_ means no
// command can be gated after the copy and then be lost.
void Simulation::ExecuteAndClearJournal() {
    SetBusyBit(kBusyTranslating, 1);
    ExecuteCommandList(*this, {execution_.get(), 4 + kJournalBytes});
    const std::uint32_t length = rules::ReadU32(execution_.get(), 0);
    std::memset(execution_.get(), 0, length < kJournalBytes ? 4 + length : 4 + kJournalBytes);
    {
        std::lock_guard lock(commandMutex_);
        outgoingCount_ = 0;
        stepRunning_ = false;
        // What other threads wrote during the step starts the next one.
        if (!gated_.empty()) std::memcpy(outgoing_.get(), gated_.data(), gated_.size());
        outgoingCount_ = static_cast<std::uint32_t>(gated_.size());
        gated_.clear();
    }
    SetBusyBit(kBusyTranslating, 0);
}

// Only the journal host in network play shares the speed, and only when it differs from the last
// speed shared. A nonzero result from SendGameSpeed forgets the stored speed, so the next call
// sends again.
void Simulation::ShareGameSpeed(int speed) {
    if (!NetworkPlay() || !session_ || !IsJournalHost()) return;
    if (sharedSpeed_.exchange(speed) == speed) return;
    if (session_->SendGameSpeed(speed) != 0) sharedSpeed_.store(-1);
}

// Returns 1 only when a session exists and SendExecuteThinkEnd returns 0. ExecuteReceivedCommands
// instead returns the raw result.
int Simulation::NotifyExecuteThinkEnd() {
    return session_ && session_->SendExecuteThinkEnd() == 0 ? 1 : 0;
}

}  // namespace zv::sim
