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
bool AreClientJournalFightsCut();
// Keeps the message for `window` until the journal is done; the journal shows no more fights.
void KeepUntilJournalDone(ui::Hwnd window, std::uint32_t message, ui::WParam w = 0, ui::LParam l = 0);

// A fight of the journal the GUI thread executes: hands the record to the fight manager and
// serves the thread's messages until the fight has played (WM_FIGHT_BEGIN answers 0, asked at
// most 60000 times), the fights are cut, the session is lost or the program ends (the last
// two cut them). Does nothing outside a journal or once the fights are cut.
void PlayClientJournalFight(ui::Hwnd manager, const std::uint8_t* record);

}  // namespace zv::shell
