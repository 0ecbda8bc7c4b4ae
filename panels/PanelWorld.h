#pragma once

// What the panels reach besides their own windows: the tables they show, the simulation that
// takes their orders and holds the clock, and the dialogs of other parts that a click opens.
// The program puts one into its services; tests into their own.

#include <cstdint>
#include <functional>

#include "platform/ui/WindowTypes.h"

namespace zv::rules {
class TableDirectory;
}
namespace zv::sim {
class Simulation;
}

namespace zv::panels {

// The neighbouring dialogs as the panels see them. Every answer has a harmless default, so a
// part of the program that is not there yet never breaks a click.
class PanelHost {
  public:
    virtual ~PanelHost() = default;
    // The troop information dialog for one of the player's troops.
    virtual void ShowTroopInfo(ui::Hwnd owner, std::uint8_t country, std::uint16_t troop,
                               int mode) {
        (void)owner;
        (void)country;
        (void)troop;
        (void)mode;
    }
    // The weapon exchange of a troop; non-zero when the user confirmed it.
    virtual int ShowWeaponExchange(ui::Hwnd owner, std::uint16_t troop) {
        (void)owner;
        (void)troop;
        return 0;
    }
    // The cargo chooser over the troops a carrier holds; -1 (0xFFFF) when cancelled.
    virtual std::uint16_t ChooseCargoTroop(ui::Hwnd owner, std::uint16_t carrier) {
        (void)owner;
        (void)carrier;
        return 0xFFFF;
    }
    // The same chooser answering with a one-bit mask; 0 when cancelled.
    virtual std::uint16_t ChooseCargoTroopBit(ui::Hwnd owner, std::uint16_t carrier) {
        (void)owner;
        (void)carrier;
        return 0;
    }
    // The separable-weapon chooser: low 16 bits the weapon classes, bits 16-23 the range; 0
    // when cancelled.
    virtual std::uint32_t SelectSeparableWeapon(ui::Hwnd owner, std::uint16_t troop, int mode,
                                                int options) {
        (void)owner;
        (void)troop;
        (void)mode;
        (void)options;
        return 0;
    }
};

// What the result window asks of the program at the end button (the frame installs them):
// music to start or stop (null name: stop), and the network leave of the journal host.
struct ResultWindowHooks {
    std::function<void(const char* musicFile)> playMusic;
    std::function<bool()> isJournalHost;
    std::function<void()> leaveSession;
};

// What the tool bar asks of the rest of the program before it takes a click. Every hook may be
// empty: the set-up window then counts as closed, the attack or bomb animation as idle and
// there is no tip box.
struct ToolBarHooks {
    std::function<bool()> isMainMenuOpen;
    std::function<bool()> isAnimationIdle;
    std::function<ui::Hwnd()> frameStatusControl;
};

// The panels' session: what every panel window is handed when it is made, and what the
// module keeps between its windows and its entry functions.
struct PanelWorld {
    rules::TableDirectory* tables = nullptr;
    // Orders, busy bits and the session's role; null: orders go nowhere and the speed can
    // always be changed (single play).
    sim::Simulation* simulation = nullptr;
    PanelHost* host = nullptr;

    // The program's hooks of the result window and the tool bar (SetResultWindowHooks,
    // SetToolBarHooks), and the tool bar's switch, off while the reinforcement dialog runs.
    ResultWindowHooks resultHooks;
    ToolBarHooks toolBarHooks;
    int toolBarEnabled = 1;

    // The host, or one answering every question with its harmless default.
    PanelHost& Host() { return host != nullptr ? *host : noHost; }
    // Busy bit of the clock (nothing without a simulation).
    void SetBusyBit(int bit, int on) const;
    // Single play or the journal host: the one who may change the game speed.
    bool MayChangeGameSpeed() const;

  private:
    PanelHost noHost;
};

// The world the panels show: the installed services' panels slot (shell/ProgramServices.h).
// Null: none; the panels then show their backgrounds.
PanelWorld* CurrentPanelWorld();
rules::TableDirectory* PanelTables();

// Busy bit of the clock (nothing without a simulation).
void SetPanelBusyBit(int bit, int on);
// Single play or the journal host: the one who may change the game speed.
bool MayChangeGameSpeed();

}  // namespace zv::panels
