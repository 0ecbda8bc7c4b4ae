/*
 * Draws the speed panel into a copy of speed.bmp that each full Draw first restores: the scenario
 * day and time, the cursor hex, the player's funds, a five-segment speed gauge and a link-quality
 * tile. Three owner-drawn child buttons open the panel configuration dialog and step the stored
 * speed by one. A session that may not change the game speed sees its speed buttons drawn selected
 * and its clicks ignored, and once the host has told its pace, the gauge shows that pace instead
 * of the session's own setting. The free functions find the panel through the window registry and
 * answer 0 without it.
 */
#include <algorithm>
#include <atomic>
#include <memory>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelClasses.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelManager.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWindows.h"
#include "panels/PanelWorld.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/records/MapCursors.h"
#include "shell/ButtonBitmaps.h"
#include "shell/MessageTypes.h"
#include "shell/PictureHelpers.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

constexpr const char* kSpeedClass = "SpeedWindow";
constexpr const char* kSpeedPicture = "speed.bmp";
constexpr const char* kSpeedButtonSheet = "btn_pnl.bmp";
constexpr int kSegments = 5;

// Keeps a speed inside 0 to kMaxGameSpeed: a stored -1 becomes 0 and anything above the maximum
// becomes the maximum.
int HoldSpeed(int speed) {
    return std::clamp(speed, 0, kMaxGameSpeed);
}

// A cursor coordinate: 255 and negative values show as 0.
int ShownCoordinate(uint32_t half) {
    // The low 16 bits are read as signed, so a half of 0xFFFF becomes -1 and shows as 0, just as
    // 255 does; 12 shows as 12.
    const int v = int16_t(ui::LoWord(half));
    return (v == 255 || v < 0) ? 0 : v;
}

int PlayerFunds(rules::TableDirectory* tables) {
    const uint8_t player = fw::GetPlayerCountry();
    // Funds show as 0 without tables, for a player country outside 0-3, or when that country does
    // not select.
    if (player >= 4 || tables == nullptr) return 0;
    rules::CountryCursor country(*tables);
    return country.Select(player) ? country.GetFunds() : 0;
}

// The panel's window: its picture, the game speed and the link quality it shows. It draws again at
// every game minute, from the pictures it keeps.
class SpeedPanel final : public PicturePanel<SpeedPanel> {
  public:
    // WS_CLIPCHILDREN keeps the panel's own painting off the three button children, which draw
    // themselves.
    static constexpr ui::WindowDesc kDesc =
        PanelDesc(kSpeedClass, ui::WS_CHILD | ui::WS_CLIPCHILDREN);
    static constexpr int kCloseCommand = IDM_SPEED_PANEL;
    using Messages = ui::Handles<msg::LayoutPanels, msg::GetGameSpeed, msg::SetGameSpeed,
                                 msg::ShowHostSpeed, msg::SpeedPanelLinkQuality>;
    using PicturePanel::PicturePanel;

    void On(msg::LayoutPanels) { Draw(); }
    // Answers the stored setting, never the host's pace that the gauge may be showing.
    int On(msg::GetGameSpeed) { return speed_; }
    void On(msg::SetGameSpeed, int speed) {
        // The stored setting may hold anything; the clock only knows speeds 0-5. A new game
        // begins here: the host tells its speed again, and the buttons show whether this
        // participant may change it.
        speed_ = HoldSpeed(speed);
        // Cleared so a pace told in an earlier game is not shown in this one.
        hostSpeed_ = -1;
        Draw();
        RedrawSpeedButtons();
    }
    void On(msg::ShowHostSpeed, int speed) {
        // A participant whose clock the host runs shows the host's pace; its own setting (what
        // it stores and plays a game of its own at) stays.
        hostSpeed_ = HoldSpeed(speed);
        // Only the gauge is redrawn; the clock, funds and link tile stay as last drawn.
        DrawSpeedGauge();
    }
    void On(msg::SpeedPanelLinkQuality, int quality) {
        // One tile exists per quality 0-3; Draw clamps again before it picks the tile.
        linkQuality_ = std::clamp(quality, 0, 3);
        Draw();
    }

    int Speed() const { return speed_; }
    int ShownSpeed() const {
        // The host's pace wins only when it has been told (not -1) and this session may not change
        // the speed; single play and the journal host always see their own setting.
        return hostSpeed_ >= 0 && !Context().MayChangeGameSpeed() ? hostSpeed_ : speed_.load();
    }
    int LinkQuality() const { return linkQuality_; }

  private:
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        picture_ = pictures_.Get(kSpeedPicture)->Duplicate();
        // The gauge sits between the speed buttons: the down button spans x 92-112, the five
        // 12-pixel segments 112-172, and the up button starts at 172.
        fw::CreateButtonCtl2(h, IDC_PANEL_DIALOG, 92, 4, 48, 24);
        fw::CreateButtonCtl2(h, IDC_SPEED_DOWN, 92, 40, 20, 20);
        fw::CreateButtonCtl2(h, IDC_SPEED_UP, 172, 40, 20, 20);
        SizePanelToClient(h, picture_->GetWidth(), picture_->GetHeight());
        Draw();
        return true;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_DRAWITEM:
                return OnDrawItem(reinterpret_cast<const ui::DrawItemStruct*>(l));
            case ui::WM_CTLCOLORBTN:
                return NullBrushResult();
            default:
                return PicturePanel::OnMessage(msg, w, l);
        }
    }
    // A speed click outside single play or the journal host changes nothing; an allowed step is
    // clamped, so up at the maximum or down at 0 leaves the speed as it is, and only the gauge is
    // redrawn.
    void OnCommand(int id, int, ui::Hwnd) override {
        switch (id) {
            case IDC_PANEL_DIALOG:
                ShowPanelConfigDialog(Handle());
                break;
            case IDC_SPEED_UP:
            case IDC_SPEED_DOWN:
                if (Context().MayChangeGameSpeed()) {
                    speed_ = HoldSpeed(speed_ + (id == IDC_SPEED_UP ? 1 : -1));
                    DrawSpeedGauge();
                }
                break;
            default:
                break;
        }
    }
    ui::LResult OnDrawItem(const ui::DrawItemStruct* item) {
        if (item == nullptr || item->ctlType != ui::ODT_BUTTON) return 0;
        int face = -1;
        // Faces 30, 31 and 32 of the button pictures belong to the dialog, down and up buttons.
        if (item->ctlId == uint32_t(IDC_PANEL_DIALOG)) face = 30;
        if (item->ctlId == uint32_t(IDC_SPEED_DOWN)) face = 31;
        if (item->ctlId == uint32_t(IDC_SPEED_UP)) face = 32;
        ui::DrawItemStruct shown = *item;
        // A copy of the draw request is marked selected so the speed buttons look pressed for a
        // session that may not change the speed; the dialog button always looks normal.
        if (face != 30 && !Context().MayChangeGameSpeed()) shown.itemState |= ui::ODS_SELECTED;
        shell::DrawBitmapButton(Handle(), &shown, picture_.get(), face);
        return 1;
    }

    void DrawGauge() {
        fw::Dib* sheet = pictures_.Get(kSpeedButtonSheet);
        const int shown = ShownSpeed();
        for (int i = 0; i < kSegments; ++i) {
            const int x = 112 + 12 * i;
            // Each segment is first drawn unlit from the sheet's row at y 108, then lit from row
            // 128 when its index is below the shown speed; a shown speed of 3 lights the segments
            // at x 112, 124 and 136.
            fw::HvDIBitBlt(picture_.get(), x, 40, 12, 20, sheet, 40, 108, 0);
            if (i < shown) fw::HvDIBitBlt(picture_.get(), x, 40, 12, 20, sheet, 40, 128, 0);
        }
    }
    // The buttons are children: redrawing the panel leaves their look as it was.
    void RedrawSpeedButtons() {
        // Needed after SetGameSpeed because the buttons' selected look depends on the session's
        // role, which Draw alone does not refresh.
        for (int id : {IDC_SPEED_DOWN, IDC_SPEED_UP}) {
            if (const ui::Hwnd b = ui::GetDlgItem(Handle(), id))
                ui::InvalidateRect(b, nullptr, false);
        }
    }
    void Draw() {
        const ui::Hwnd h = Handle();
        fw::Dib* dib = picture_.get();
        RestorePicture(dib, pictures_.Get(kSpeedPicture));
        // Without tables the restored background keeps its clock area blank; the day has three
        // digits, hour and minute two.
        if (rules::TableDirectory* tables = Context().tables) {
            rules::ScenarioHeaderCursor header(*tables);
            PanelText(h, dib, 8, 10, Format("%03d", header.GetDay()), 14, kGreen);
            PanelText(h, dib, 40, 10, Format("%02d:", header.GetHour()), 14, kGreen);
            PanelText(h, dib, 64, 10, Format("%02d", header.GetMinute()), 14, kGreen);
        }
        // The cursor hex packs x in the low 16 bits and y in the high 16 bits.
        const uint32_t cursor = shell::GetCursorHex();
        PanelText(h, dib, 24, 27, Format("%02d", ShownCoordinate(cursor)), 14, kGreen);
        PanelText(h, dib, 64, 27, Format("%02d", ShownCoordinate(cursor >> 16)), 14, kGreen);
        PanelText(h, dib, 16, 45, Format("%09d", PlayerFunds(Context().tables)), 14, kGreen);
        DrawGauge();
        const int q = std::clamp(linkQuality_, 0, 3);
        // Link tiles lie 48 pixels apart in the sheet: quality 0 copies from x 48, 1 from 96, 2
        // from 144, 3 from 192, all at y 148.
        fw::HvDIBitBlt(dib, 144, 4, 48, 24, pictures_.Get(kSpeedButtonSheet), (3 * q + 3) * 16, 148,
                       0);
        InvalidateAndUpdate(h);
    }
    void DrawSpeedGauge() {
        DrawGauge();
        InvalidateAndUpdate(Handle());
    }

    fw::DibFiles pictures_;
    // Read by the simulation's clock thread (WM_GET_GAME_SPEED) while the GUI thread draws.
    std::atomic<int> speed_{0};
    // The speed the host runs the game at, as it told it; -1 until it does.
    int hostSpeed_ = -1;
    int linkQuality_ = 0;
};

const SpeedPanel* FindSpeedPanel() {
    return SpeedPanel::Of(shell::GetWindowOfKind(shell::WindowKind::SpeedWnd));
}

}  // namespace

int GetStoredGameSpeed() {
    const SpeedPanel* panel = FindSpeedPanel();
    return panel ? panel->Speed() : 0;
}
int GetStoredLinkQuality() {
    const SpeedPanel* panel = FindSpeedPanel();
    return panel ? panel->LinkQuality() : 0;
}

bool RegisterSpeedClass() {
    return SpeedPanel::Register();
}

ui::Hwnd CreateSpeedWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    // A null handle without a panel world; the caller's style always gains WS_CLIPCHILDREN.
    return CreatePanel<SpeedPanel>(*world, "スピードウィンドウ", parent, menu,
                                   style | ui::WS_CLIPCHILDREN);
}

}  // namespace zv::panels
