#pragma once

// Opens a popup of the frame's menu bar the way a player does, with a click on its title, and
// reads it while it is open: the items' greying and check marks are those the player sees.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell::testing {

// What one item of an open popup shows.
struct ItemLook {
    bool greyed = false;
    bool checked = false;
};
// The items of an open popup and of its submenus, by command id.
using PopupLook = std::map<int, ItemLook>;

inline void LookAtItems(ui::Hmenu menu, PopupLook& look) {
    for (int i = 0; i < ui::GetMenuItemCount(menu); ++i) {
        if (const ui::Hmenu sub = ui::GetSubMenu(menu, i)) {
            LookAtItems(sub, look);
            continue;
        }
        const uint32_t id = ui::GetMenuItemID(menu, i);
        if (id == 0 || id == 0xFFFFFFFFu) continue;
        const uint32_t state = ui::GetMenuState(menu, static_cast<uint32_t>(i), ui::MF_BYPOSITION);
        look[static_cast<int>(id)] = {(state & ui::MF_GRAYED) != 0, (state & ui::MF_CHECKED) != 0};
    }
}

class MenuProbe {
  public:
    explicit MenuProbe(ProgramRun& run) : run_(run) {}

    // Clicks the title of bar popup `pos` and reads the popup once the menu's loop runs; the
    // menu is then closed with Escape. False when the popup did not open (a greyed title).
    bool Look(ui::Hwnd frame, int pos, PopupLook* look) {
        bool open = false;
        const bool ran = OpenAndThen(frame, pos, [&](ui::Hmenu popup) {
            ui::Rect first{};
            open = ui::IsMenuActive() && ui::GetMenuItemRect(frame, popup, 0, &first);
            if (open) LookAtItems(popup, *look);
            run_.Key(ui::VK_ESCAPE);
            run_.Key(ui::VK_ESCAPE);
        });
        return ran && open;
    }

    // Clicks the title of bar popup `pos`, then the item of `command` in the popup, as a player
    // chooses it with the mouse. False when the popup did not open or holds no such item.
    bool Choose(ui::Hwnd frame, int pos, int command) {
        bool chosen = false;
        const bool ran = OpenAndThen(frame, pos, [&](ui::Hmenu popup) {
            ui::Rect item{};
            for (int i = 0; i < ui::GetMenuItemCount(popup) && !chosen; ++i) {
                if (ui::GetMenuItemID(popup, i) != static_cast<uint32_t>(command)) continue;
                chosen = ui::IsMenuActive() && ui::GetMenuItemRect(frame, popup, static_cast<uint32_t>(i), &item);
            }
            if (chosen) {
                run_.screen->Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
            } else {
                run_.Key(ui::VK_ESCAPE);
                run_.Key(ui::VK_ESCAPE);
            }
        });
        return ran && chosen;
    }

  private:
    // Clicks the title of bar popup `pos`; `step` runs on the popup from a timer inside the
    // menu's loop (or after waiting for it in vain) and must close the menu. False when the
    // title has no place or the step never ran.
    bool OpenAndThen(ui::Hwnd frame, int pos, const std::function<void(ui::Hmenu)>& step) {
        ui::Rect title{};
        const ui::Hmenu bar = ui::GetMenu(frame);
        if (!ui::GetMenuItemRect(frame, bar, static_cast<uint32_t>(pos), &title)) return false;
        const ui::Hmenu popup = ui::GetSubMenu(bar, pos);
        gStep = [&step, popup] { step(popup); };
        gTicks = 0;
        // The timers of the menu's loop run on the screen's clock.
        run_.screen->SetAutoAdvance(true);
        ui::SetTimer({}, 94, 30, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            if (!ui::IsMenuActive() && ++gTicks < 20) return;
            ui::KillTimer({}, id);
            if (auto pending = std::exchange(gStep, nullptr)) pending();
        });
        run_.screen->Click((title.left + title.right) / 2, (title.top + title.bottom) / 2);
        const bool ran = run_.PumpUntil([] { return gStep == nullptr; }, 20);
        gStep = nullptr;
        run_.Pump();
        run_.screen->SetAutoAdvance(false);
        if (ui::IsMenuActive()) run_.Key(ui::VK_ESCAPE);
        run_.Pump();
        return ran;
    }

    ProgramRun& run_;
    static inline std::function<void()> gStep;
    static inline int gTicks = 0;
};

}  // namespace zv::shell::testing
