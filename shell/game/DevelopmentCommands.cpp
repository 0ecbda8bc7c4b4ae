#include "shell/game/DevelopmentCommands.h"

#include "framework/ProcessState.h"
#include "mapview/SelMapEditWindow.h"
#include "platform/ui/Window.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/GameDocument.h"
#include "shell/game/TitleWindow.h"

namespace zv::shell {

namespace {

// One more editor map window in the MDI client, shown; it takes the map window's slot.
ui::LResult FurtherMapWindow(ui::Hwnd, ui::WParam, ui::LParam) {
    const ui::Hwnd client = GetWindowOfKind(WindowKind::MdiWnd);
    if (!client) return 1;
    if (const ui::Hwnd map = mapview::CreateSelMapEditWindow(nullptr, client)) ui::ShowWindow(map, ui::SW_SHOWNORMAL);
    return 1;
}

// One more title window over the frame, not told to start.
ui::LResult FurtherTitleWindow(ui::Hwnd frame, ui::WParam, ui::LParam) {
    OpenFurtherTitleWindow(frame);
    return 1;
}

// A player's country has a corps to deploy; a spectator (4 and above) has none.
bool HavePlayerCountry() {
    const GameWorld* w = CurrentGameWorld();
    return w != nullptr && w->tables != nullptr && fw::GetPlayerCountry() <= 3;
}

ui::LResult Placement(ui::Hwnd frame, ui::WParam, ui::LParam) {
    if (HavePlayerCountry()) RunPlacementDialog(frame, fw::GetPlayerCountry());
    return 1;
}

ui::LResult DebugCheck(ui::Hwnd, ui::WParam, ui::LParam) {
    RunDebugCheck();
    return 1;
}

struct DevelopmentCommand {
    int id;
    ui::LResult (*run)(ui::Hwnd frame, ui::WParam w, ui::LParam l);
};

// Live whatever the state: each does nothing where it has nothing to act on.
constexpr DevelopmentCommand kDevelopmentCommands[] = {
    {kCmdMapChooser, FurtherMapWindow},
    {kCmdTitleScreen, FurtherTitleWindow},
    {kCmdPlacement, Placement},
    {kCmdDebugCheck, DebugCheck},
};

}  // namespace

void InstallDevelopmentCommands() {
    for (const DevelopmentCommand& c : kDevelopmentCommands) SetFrameCommandHandler(c.id, c.run);
}

void UninstallDevelopmentCommands() {
    for (const DevelopmentCommand& c : kDevelopmentCommands) SetFrameCommandHandler(c.id, nullptr);
}

}  // namespace zv::shell
