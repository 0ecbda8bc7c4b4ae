#pragma once

// A network client executes the host's journals on its GUI thread, inside the frame's handling
// of the network event that brought each one. The journal's fights play there as on the host:
// the thread waits for each fight in a nested message loop and serves the player's windows
// meanwhile. Nothing served so may empty or replace the world under the journal, so the frame
// keeps the commands that would (quitting, the game's file and title commands, the delayed ends
// of a game) until the journal is done. Such a command, the program's end and a lost session
// show no more of the journal's fights, as a parked clock shows no more of its step's on the
// host: the journal then runs to its end at once and the command follows.

#include <cstdint>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace zv::shell {

// Kept in the program's FrameSession.
struct ClientJournalState {
    // Journals under way on the GUI thread (more than one only when one is nested in another).
    int depth = 0;
    // No more of the journal's fights are shown.
    bool fightsCut = false;
    // What the journal keeps waiting, posted to its windows when the journal is done.
    std::vector<ui::Msg> kept;
    // Network events that come while a journal runs and must follow it (another journal, the
    // host's request for orders), each with a copy of its message.
    struct DeferredEvent {
        std::uint32_t code = 0;
        std::vector<std::uint8_t> message;
    };
    std::vector<DeferredEvent> deferred;
};

// Marks the GUI thread as executing a journal for as long as it lives. The outermost one starts
// with the fights shown and, when it ends, posts what was kept.
class ClientJournalScope {
  public:
    ClientJournalScope();
    ~ClientJournalScope();
    ClientJournalScope(const ClientJournalScope&) = delete;
    ClientJournalScope& operator=(const ClientJournalScope&) = delete;
};

// True while the GUI thread executes a journal.
bool IsClientJournalRunning();
// The journal under way shows no more fights (a fight on screen plays on by itself).
void CutClientJournalFights();
// True while a journal runs whose fights were cut.
bool AreClientJournalFightsCut();
// Keeps the message for `window` until the journal is done; the journal shows no more fights.
void KeepUntilJournalDone(ui::Hwnd window, std::uint32_t message, ui::WParam w = 0, ui::LParam l = 0);

// The receive thread hands a client each host message by a send it waits in until the frame
// has handled it. A journal's message is copied and the thread let go at once, so that what the
// host sends meanwhile reaches the windows while the journal plays its fights (the wait mask
// that shows this client's own wait above all). The copy, or nothing when `record` holds no
// journal message.
std::vector<std::uint8_t> TakeOverJournalMessage(const void* record);
// While a journal runs, another journal and the host's request for orders wait for its end:
// kept (with a copy of the message; the receive thread let go) and true. False otherwise.
bool DeferUntilJournalDone(std::uint32_t code, const void* record);
// The oldest event kept so, once no journal runs; false when none is left.
bool TakeDeferredEvent(std::uint32_t* code, std::vector<std::uint8_t>* message);

// A fight that the GUI thread runs (a network client's journal, the title's recorded battle):
// hands the record to the fight manager and serves the thread's messages until the fight has
// played (WM_FIGHT_BEGIN answers 0, asked at most 60000 times), the journal's fights are cut,
// the session is lost or the program ends (the last two cut a journal's fights). Does nothing
// once the journal's fights are cut. Whoever steps the clock on the GUI thread keeps its step
// from running again inside the wait.
void PlayFightServingMessages(ui::Hwnd manager, const std::uint8_t* record);

// Serves the GUI thread's messages for `ms` milliseconds (a firing or hit frame of such a
// fight); the program's end cuts a journal's fights and ends the wait.
void WaitServingMessages(std::uint32_t ms);

}  // namespace zv::shell
