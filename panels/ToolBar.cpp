/*
 * Implements the tool bar window. It paints a screen-wide strip from an off-screen picture and
 * blits each button's raised or pressed face onto it from Btn_pnl.bmp. Mouse clicks become frame
 * menu commands or the game popup menu. A press captures the mouse, and the release acts only over
 * the same button. Afterwards RefreshStates re-reads the shell's display options, so toggles look
 * pressed while they are on. Hovering arms a 200 ms timer that shows the button's tip in the
 * frame's status control. The installed PanelWorld's hooks and enabled switch gate clicks on press
 * and release alike.
 */
#include "panels/ToolBar.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/records/MapCursors.h"
#include "shell/FrameCommands.h"
#include "shell/Palettes.h"
#include "shell/Settings.h"
#include "shell/WindowRegistry.h"
#include "simulation/Judgement.h"
#include "simulation/Simulation.h"

namespace zv::panels {

namespace {

constexpr const char* kToolBarClass = "zvToolWindow";
constexpr ui::ColorRef kBarColor = 0xBFBFBF;

// These are the positions of the alliance item and the fight popup in the top menu, following the
// append order in BuildGameMenu. Reordering that menu means changing these too, or the wrong items
// get grayed.
constexpr int kMenuPosAlliance = 0;
constexpr int kMenuPosFight = 1;

// The buttons as laid out, every one raised.
constexpr std::array<ToolButton, kToolButtonCount> kButtons = {{
    {42501, 384, 60, 48, 16, 0, 2, 0, 0, "ファイルメニュー"},
    {42502, 176, 60, 16, 16, 50, 2, 0, shell::kCmdStyleMap, "標準地図表示"},
    {42503, 192, 60, 16, 16, 66, 2, 0, shell::kCmdStyleWhite, "白地図表示"},
    {42504, 208, 60, 16, 16, 84, 2, 0, shell::kCmdStyleGreen, "グリーンディスプレイ表示"},
    {42505, 224, 60, 16, 16, 100, 2, 0, shell::kCmdStyleBoard, "ボード表示"},
    {42506, 336, 60, 16, 16, 128, 2, 0, shell::kCmdMapSize, "地図サイズ変更"},
    {42507, 352, 60, 16, 16, 148, 2, 0, shell::kCmdHexFrame, "ヘックス枠表示"},
    {42508, 304, 60, 16, 16, 168, 2, 0, shell::kCmdGraspSize, "レーダー範囲表示"},
    {42514, 368, 60, 16, 16, 188, 2, 0, shell::kCmdSupplyRoutes, "補給線表示"},
    {42509, 240, 60, 16, 16, 208, 2, 0, shell::kCmdRouteDisplay, "移動経路表示"},
    {42510, 256, 60, 16, 16, 228, 2, 0, shell::kCmdCycleTroopDisplay, "部隊情報表示"},
    {42511, 272, 60, 16, 16, 248, 2, 0, shell::kCmdMapInfo, "情報表示"},
    {42512, 288, 60, 16, 16, 268, 2, 0, shell::kCmdPanelManager, "操作パネル表示"},
    {42515, 432, 60, 16, 16, 308, 2, 0, shell::kCmdHelp, "ヘルプ"},
}};

bool ResultWindowVisible() {
    // A result window that is not registered counts as not visible.
    const ui::Hwnd result = shell::GetWindowOfKind(shell::WindowKind::ResultWnd);
    return result && ui::IsWindowVisible(result);
}

// The bar takes clicks only in a running game that is not busy with something modal.
bool MayPress(const PanelWorld& world) {
    // A hook is consulted only when it is set; an unset hook blocks nothing. The result window,
    // the main menu and animation are checked before the world's enabled switch.
    const ToolBarHooks& hooks = world.toolBarHooks;
    if (ResultWindowVisible()) return false;
    if (hooks.isMainMenuOpen && hooks.isMainMenuOpen()) return false;
    if (hooks.isAnimationIdle && !hooks.isAnimationIdle()) return false;
    return world.toolBarEnabled != 0;
}

// Menu texts are Shift-JIS, as every text of the window layer.
std::string MenuText(const char* utf8) {
    return core::Utf8ToSjis(utf8);
}

uint32_t Grayed(bool grayed) {
    return grayed ? ui::MF_GRAYED : ui::MF_ENABLED;
}
uint32_t Checked(bool checked) {
    return checked ? ui::MF_CHECKED : ui::MF_UNCHECKED;
}

class ToolBar final : public ui::WindowBase<ToolBar, PanelWorld> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kToolBarClass, ui::WS_CHILD | ui::WS_VISIBLE);
    using WindowBase::WindowBase;

    const std::array<ToolButton, kToolButtonCount>& Buttons() const { return buttons_; }

    // The game menu with its items enabled, grayed and checked for the game as it stands.
    ui::Hmenu PrepareGameMenu() {
        // Before OnCreate has built the menu, or after OnDestroy freed it, there is nothing to
        // prepare and a null menu comes back.
        if (!menu_) return {};
        sim::Simulation* simulation = Context().simulation;
        // Without a simulation, the game counts as both single play and host: the alliance item is
        // grayed and the net save item stays enabled.
        const bool single = simulation == nullptr || simulation->IsSinglePlay() != 0;
        const bool host = simulation == nullptr || simulation->IsJournalHost() != 0;
        const int local = fw::GetPlayerCountry();
        // Country numbers above 3 are treated as a spectator, for whom no country record is looked
        // up.
        const bool spectator = local > 3;
        bool fallen = false;
        if (!spectator && Context().tables != nullptr) {
            rules::CountryCursor country(*Context().tables);
            fallen = country.Select(local) && country.GetState() == sim::kCountryFallen;
        }
        // The alliance item is found by position, because it is the first item appended to the top
        // menu.
        ui::EnableMenuItem(menu_, kMenuPosAlliance,
                           ui::MF_BYPOSITION | Grayed(single || spectator || fallen));
        ui::EnableMenuItem(menu_, shell::kCmdNetSaveGame, ui::MF_BYCOMMAND | Grayed(!host));
        ui::EnableMenuItem(menu_, kMenuPosFight, ui::MF_BYPOSITION | Grayed(spectator || fallen));
        const bool mine = shell::GetFightMine() != 0, other = shell::GetFightOther() != 0;
        ui::CheckMenuItem(fightMenu_, shell::kCmdFightMine, Checked(mine));
        ui::CheckMenuItem(fightMenu_, shell::kCmdFightOther, Checked(other));
        // Simple fight display matters only while some fight display is on. With both off it is
        // grayed and unchecked, whatever its own setting is.
        const bool simpleOn = mine || other;
        ui::EnableMenuItem(fightMenu_, shell::kCmdFightSimple, Grayed(!simpleOn));
        ui::CheckMenuItem(fightMenu_, shell::kCmdFightSimple,
                          Checked(simpleOn && shell::GetFightSimple() != 0));
        ui::CheckMenuItem(soundMenu_, shell::kCmdBgm, Checked(shell::GetBgm() == 1));
        // Without a sound device the effects item is grayed and unchecked even when the setting is
        // 1.
        const bool sound = fw::IsSoundAvailable() != 0;
        ui::EnableMenuItem(soundMenu_, shell::kCmdSound, Grayed(!sound));
        ui::CheckMenuItem(soundMenu_, shell::kCmdSound, Checked(sound && shell::GetSound() == 1));
        return menu_;
    }

  private:
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        // The bar is sized to the whole screen width, not to the parent's client.
        const int width = ui::GetSystemMetrics(ui::SM_CXSCREEN);
        // The bar picture must exist before DrawButtons, which draws nothing unless both pictures
        // are present.
        MakeBarPicture(width);
        faces_ = LoadPicture("Btn_pnl.bmp");
        RefreshStates();
        DrawButtons();
        // Only the size changes here; SWP_NOMOVE keeps the bar where its creator placed it.
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, width, kToolBarHeight,
                         ui::SWP_NOZORDER | ui::SWP_NOMOVE);
        // The menu is built last. Until then PrepareGameMenu returns a null menu.
        BuildGameMenu();
        return true;
    }
    void OnDestroy() override {
        // The tip timer is stopped first so that no tick reaches a window whose pictures are
        // already gone.
        ui::KillTimer(Handle(), kToolTipTimer);
        bar_.reset();
        faces_.reset();
        FreeGameMenu();
    }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        fw::PaintFromBitmap(canvas, dirty, bar_.get());
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam, ui::LParam) override {
        // Returning 1 for WM_ERASEBKGND leaves the client unerased. OnPaint then copies bar_ over
        // the dirty area, so the class background never flashes between the two.
        return msg == ui::WM_ERASEBKGND ? 1 : Default();
    }
    void OnTimer(uintptr_t id) override {
        if (id == kToolTipTimer) {
            OnTipTimer();
            return;
        }
        // Timers other than the tip timer go to default handling.
        Default();
    }
    void OnLButtonDown(ui::Point at, uint32_t) override { OnButtonDown(at.x, at.y); }
    void OnLButtonUp(ui::Point at, uint32_t) override { OnButtonUp(at.x, at.y); }
    void OnMouseMove(ui::Point at, uint32_t) override { OnPointer(at.x, at.y); }

    ui::Hwnd FrameStatusControl() const {
        const ToolBarHooks& hooks = Context().toolBarHooks;
        // Without the hook there is no tip box; the tip code then still tracks the pointer but
        // shows nothing.
        return hooks.frameStatusControl ? hooks.frameStatusControl() : ui::Hwnd{};
    }

    // The frame widens the bar with the screen (a window maximised after the game's windows
    // were made): the picture grows with it, the buttons stay where they are.
    void OnSize(uint32_t, ui::Size client) override {
        const int width = client.cx;
        // The bar only ever grows. A narrower size keeps the wider picture, which still covers the
        // client.
        if (!bar_ || width <= bar_->GetWidth()) return;
        MakeBarPicture(width);
        DrawButtons();
        ui::InvalidateRect(Handle(), nullptr, false);
    }

    void MakeBarPicture(int width) {
        // The new picture is blank and replaces the old one, so every caller must draw the buttons
        // again afterwards.
        bar_ = fw::Dib::CreateBlank(Handle(), width, kToolBarHeight, shell::GetPaletteTableC());
        fw::FillRectColor(Handle(), bar_.get(), 0, 0, width + 1, kToolBarHeight + 1, kBarColor);
    }

    void RefreshStates() {
        const int map = shell::GetMapOption();
        // Buttons 1 to 4 stand for map options 0 to 3, and only the matching one looks pressed.
        // For example, option 2 presses button 3 alone.
        for (int r = 1; r <= 4; ++r) buttons_[r].state = uint8_t(map == r - 1);
        // The menu, map size and help buttons have no option behind them, so they always go back
        // to raised.
        buttons_[0].state = 0;
        buttons_[5].state = 0;
        buttons_[13].state = 0;
        // The indices follow the order of kButtons; moving an entry there means changing these
        // lines too.
        buttons_[6].state = uint8_t(shell::GetMapFrame() != 0);
        buttons_[7].state = uint8_t(shell::GetLader() != 0);
        buttons_[8].state = uint8_t(shell::GetSupply() != 0);
        buttons_[9].state = uint8_t(shell::GetMove() != 0);
        buttons_[10].state = uint8_t(shell::GetTroop() != 0);
        buttons_[11].state = uint8_t(shell::GetInfo() != 0);
        buttons_[12].state = uint8_t(shell::GetDispPanel() != 0);
    }

    void DrawButtons() {
        // If Btn_pnl.bmp failed to load, the bar stays a plain grey strip.
        if (!bar_ || !faces_ || !faces_->HasBits()) return;
        for (const ToolButton& b : buttons_) {
            // The pressed face sits one button height below the normal face. For example, button 1
            // pressed reads from (176, 76) instead of (176, 60).
            fw::HvDIBitBlt(bar_.get(), b.x, b.y, b.width, b.height, faces_.get(), b.sourceX,
                           b.sourceY + (b.state ? b.height : 0), 0);
        }
    }

    // The test is half-open and the first matching row wins. Gaps such as x 48 and 49, between the
    // menu button and button 1, give -1.
    int RowAt(int x, int y) const {
        for (int r = 0; r < kToolButtonCount; ++r) {
            const ToolButton& b = buttons_[r];
            if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return r;
        }
        return -1;
    }

    void StopTip() {
        ui::KillTimer(Handle(), kToolTipTimer);
        // Resetting tipPending_ lets the next mouse move start a new tip. Setting the point to
        // (-1, -1) keeps a stale position from matching.
        if (ui::Hwnd tip = FrameStatusControl()) ui::ShowWindow(tip, ui::SW_HIDE);
        tipPending_ = false;
        tipPoint_ = {-1, -1};
    }

    void BuildGameMenu() {
        fightMenu_ = ui::CreatePopupMenu();
        ui::AppendMenu(fightMenu_, ui::MF_STRING, shell::kCmdFightMine, MenuText("自国"));
        ui::AppendMenu(fightMenu_, ui::MF_STRING, shell::kCmdFightOther, MenuText("他国"));
        ui::AppendMenu(fightMenu_, ui::MF_STRING, shell::kCmdFightSimple, MenuText("簡易表示"));
        soundMenu_ = ui::CreatePopupMenu();
        ui::AppendMenu(soundMenu_, ui::MF_STRING, shell::kCmdBgm, MenuText("BGM"));
        ui::AppendMenu(soundMenu_, ui::MF_STRING, shell::kCmdSound, MenuText("効果音"));
        menu_ = ui::CreatePopupMenu();
        ui::AppendMenu(menu_, ui::MF_STRING, shell::kCmdAlliance, MenuText("同盟設定"));
        ui::AppendMenu(menu_, ui::MF_POPUP, ui::MenuToParam(fightMenu_), MenuText("戦闘表示"));
        ui::AppendMenu(menu_, ui::MF_POPUP, ui::MenuToParam(soundMenu_), MenuText("サウンド"));
        ui::AppendMenu(menu_, ui::MF_STRING, shell::kCmdNetSaveGame, MenuText("ゲーム保存"));
        ui::AppendMenu(menu_, ui::MF_STRING, shell::kCmdNetReturnToTitle, MenuText("タイトルに戻る"));
        ui::AppendMenu(menu_, ui::MF_STRING, shell::kCmdAbout, MenuText("バージョン情報"));
        ui::AppendMenu(menu_, ui::MF_SEPARATOR, 0, "");
        ui::AppendMenu(menu_, ui::MF_STRING, shell::kCmdQuit, MenuText("ゲーム終了"));
    }

    void FreeGameMenu() {
        // The top menu owns its popups.
        if (menu_) ui::DestroyMenu(menu_);
        // All three handles are cleared so that PrepareGameMenu sees no menu after destruction.
        menu_ = fightMenu_ = soundMenu_ = ui::Hmenu{};
    }

    void ShowGameMenu() {
        PrepareGameMenu();
        const ToolButton& b = buttons_[0];
        // The popup opens under the menu button's bottom-left corner, which is (0, 18) in bar
        // coordinates, converted here to screen coordinates.
        ui::Point corner{b.x, b.y + b.height};
        ui::ClientToScreen(Handle(), &corner);
        // The frame is the owner, so the chosen item's WM_COMMAND goes to the frame and not to the
        // bar.
        ui::TrackPopupMenu(menu_, ui::TPM_LEFTBUTTON, corner.x, corner.y, 0,
                           shell::GetWindowOfKind(shell::WindowKind::FrameWnd), nullptr);
    }

    void OnButtonUp(int x, int y) {
        // Capture is released even when clicks are not allowed, so the mouse is never left
        // captured.
        ui::ReleaseCapture();
        if (!MayPress(Context()) || pressedId_ == 0) return;
        const int row = RowAt(x, y);
        // The action happens only when the release falls on the button that was pressed; dragging
        // off it before releasing cancels the click.
        const int id = (row >= 0 && buttons_[row].id == pressedId_) ? pressedId_ : 0;
        if (id == kToolMenuButton) {
            ShowGameMenu();
        } else if (id != 0) {
            // SendMessage returns after the frame has handled the command. RefreshStates below
            // therefore reads the option already toggled.
            ui::SendMessage(shell::GetWindowOfKind(shell::WindowKind::FrameWnd), ui::WM_COMMAND,
                            ui::WParam(buttons_[row].command), 0);
        }
        // This also clears the pressed look of a button with no option, such as the menu button
        // once its popup has closed.
        RefreshStates();
        DrawButtons();
        InvalidateAndUpdate(Handle());
        pressedId_ = 0;
    }

    void OnButtonDown(int x, int y) {
        if (!MayPress(Context())) return;
        // A click cancels a tip that is pending or showing.
        if (tipPending_) StopTip();
        const int row = RowAt(x, y);
        if (row < 0) return;
        buttons_[row].state = 1;
        pressedId_ = buttons_[row].id;
        // Capturing the mouse makes a release outside the bar still reach OnButtonUp, which then
        // treats it as a cancel.
        ui::SetCapture(Handle());
        DrawButtons();
        InvalidateAndUpdate(Handle());
    }

    void OnPointer(int x, int y) {
        // Only one tip exists at a time. A new one starts only after StopTip has cleared
        // tipPending_.
        if (ResultWindowVisible() || tipPending_) return;
        const int row = RowAt(x, y);
        if (row < 0) return;
        tipPending_ = true;
        tipPoint_ = {x, y};
        if (ui::Hwnd tip = FrameStatusControl()) {
            const std::string sjis = core::Utf8ToSjis(buttons_[row].tip);
            // The tip box is 8 pixels wide per Shift-JIS byte, so an 8-byte text gives a width of
            // 64. It is placed 16 pixels below the pointer. The bar sits at the frame's origin, so
            // bar coordinates are also frame coordinates.
            ui::MoveWindow(tip, x, y + 16, 8 * int(sjis.size()), 14, true);
            ui::SetWindowText(tip, sjis);
        }
        // The tip is only placed here. The timer shows it 200 ms later if the pointer has stayed
        // close.
        ui::SetTimer(Handle(), kToolTipTimer, 200);
    }

    // The tip stays while the pointer stays near where it appeared.
    void OnTipTimer() {
        ui::Point p{};
        ui::GetCursorPos(&p);
        ui::ScreenToClient(Handle(), &p);
        const ui::Hwnd tip = FrameStatusControl();
        // "Near" means less than 10 pixels off on each axis from where the tip was set up; moving
        // further away hides it and ends the pending state.
        if (std::abs(p.x - tipPoint_.x) < 10 && std::abs(p.y - tipPoint_.y) < 10) {
            // Above the frame's other children (the map client), which lie under the bar.
            if (tip && !ui::IsWindowVisible(tip))
                ui::SetWindowPos(tip, ui::HWND_TOP, 0, 0, 0, 0,
                                 ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_SHOWWINDOW);
        } else {
            StopTip();
        }
    }

    // Each bar keeps its own copy of the layout, so the pressed states belong to that bar.
    std::array<ToolButton, kToolButtonCount> buttons_ = kButtons;
    std::unique_ptr<fw::Dib> bar_;
    std::unique_ptr<fw::Dib> faces_;
    // This is the id of the button held down, and 0 while no press is in progress.
    int pressedId_ = 0;
    bool tipPending_ = false;
    ui::Point tipPoint_{-1, -1};
    // All three menu handles are null until BuildGameMenu creates them.
    ui::Hmenu menu_, fightMenu_, soundMenu_;
};

ToolBar* ToolBarOf(ui::Hwnd bar) {
    // A null handle gives no object without asking the window.
    return bar ? ToolBar::Of(bar) : nullptr;
}

}  // namespace

const std::array<ToolButton, kToolButtonCount>& ToolButtons() {
    return kButtons;
}

const std::array<ToolButton, kToolButtonCount>& ToolButtons(ui::Hwnd bar) {
    const ToolBar* object = ToolBarOf(bar);
    // Falls back to the layout with every button raised when no bar object is found.
    return object ? object->Buttons() : kButtons;
}

void SetToolBarHooks(ToolBarHooks hooks) {
    // Without an installed world, the hooks are dropped.
    if (PanelWorld* world = CurrentPanelWorld()) world->toolBarHooks = std::move(hooks);
}

void SetToolPanelEnabled(int flag) {
    if (PanelWorld* world = CurrentPanelWorld()) world->toolBarEnabled = flag;
}
int IsToolPanelEnabled() {
    const PanelWorld* world = CurrentPanelWorld();
    // Reports 1, meaning enabled, when there is no world.
    return world != nullptr ? world->toolBarEnabled : 1;
}

ui::Hmenu PrepareToolBarGameMenu(ui::Hwnd bar) {
    ToolBar* object = ToolBarOf(bar);
    return object ? object->PrepareGameMenu() : ui::Hmenu{};
}

bool RegisterToolBarClass() {
    return ToolBar::Register();
}

ui::Hwnd CreateZvToolWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    // The bar starts as wide as the screen and kToolBarHeight high. Its style always includes
    // WS_CHILD and WS_VISIBLE from kDesc, whatever the caller passes.
    return ToolBar::Create(*world, parent, int(menu), 0, 0, ui::GetSystemMetrics(ui::SM_CXSCREEN),
                           kToolBarHeight, "", style | ToolBar::kDesc.style);
}

ui::Hwnd CreateBorderedStatic(ui::Hwnd parent, int x, int y, int width, int height) {
    // The box lacks WS_VISIBLE, so it stays hidden until the bar's tip timer shows it.
    return ui::CreateWindowEx(ui::WS_EX_TOPMOST, "STATIC", "",
                              ui::WS_CHILD | ui::WS_BORDER | ui::SS_CENTER, x, y, width, height,
                              parent, 0, nullptr, nullptr);
}

}  // namespace zv::panels
