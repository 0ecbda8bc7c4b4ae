#pragma once

// What one run of the game program keeps for its frame: the commands other parts of the program
// plugged into the frame's menus, the clock thread, the journal a network client executes, the
// panels joined to the frame, the target of the session manager's events and the title window
// opened last. The program makes one at start and puts it into its services (`frameSession`); a
// test that works without the program installs its own. Nothing of it outlives the run, so one
// run leaves nothing behind for the next.

#include <map>
#include <memory>

#include "platform/ui/WindowTypes.h"
#include "shell/game/ClientJournal.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/SimulationClock.h"

namespace zv::net {
class NetworkEventTarget;
}

namespace zv::shell {

// The panels joined to the frame (GamePanels.cpp).
struct JoinedGamePanels;
struct JoinedGamePanelsDeleter {
    void operator()(JoinedGamePanels* panels) const;
};

struct FrameSession {
    // Whether the frame's music may use the system's soundfont.
    bool music = true;
    std::map<int, FrameCommand> commands;
    SimulationClockState clock;
    // The journal a network client's GUI thread executes.
    ClientJournalState journal;
    // Between InstallGamePanels and UninstallGamePanels.
    std::unique_ptr<JoinedGamePanels, JoinedGamePanelsDeleter> panels;
    // Where the session manager's events go (the program's); null: nowhere.
    net::NetworkEventTarget* networkTarget = nullptr;
    // The title window opened last (it may be gone since).
    ui::Hwnd lastTitle;
};

// The installed services' session; null when none is installed.
FrameSession* CurrentFrameSession();

}  // namespace zv::shell
