/*
 * Builds and runs the panel column. CreatePanelWindows makes six child panels, records each under
 * its window kind and creates the manager last. The manager's creation re-parents every recorded
 * panel into itself as a frameless child. Panel messages sent to the manager are relayed to the
 * panel of the matching kind. LayoutPanels stacks the panels whose bits the pane mask sets and
 * stretches the column down its parent. The configuration dialog flips mask bits live, relaying
 * out on each click, and puts the opening mask back on Cancel.
 */
#include "panels/PanelManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/Dib.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/CommandWindow.h"
#include "panels/FightWindows.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWindows.h"
#include "panels/PanelWorld.h"
#include "panels/UnitPanel.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Font.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/ControlConstants.h"
#include "shell/MessageTypes.h"
#include "shell/Palettes.h"
#include "shell/Settings.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

constexpr const char* kPanelManagerClass = "PanelManagerWindow";
constexpr int kSpeedKind = int(shell::WindowKind::SpeedWnd);
constexpr int kHqKind = int(shell::WindowKind::HqWnd);
constexpr int kDialogWidth = 150;
constexpr int kDialogHeight = 140;
constexpr ui::ColorRef kDialogNavy = ui::Rgb(0, 0, 128);

PanelEntry Row(const char* utf8Name, shell::WindowKind kind, int id, int bit) {
    PanelEntry e{};
    const std::string sjis = core::Utf8ToSjis(utf8Name);
    // The Shift-JIS name is cut to one byte short of the field, so the zero-initialised entry
    // always ends it with a zero byte.
    std::memcpy(e.name, sjis.data(), std::min(sjis.size(), sizeof e.name - 1));
    e.kind = int(kind);
    e.controlId = id;
    e.maskBit = uint8_t(bit);
    return e;
}

int PaneMask() {
    // Only the low 16 bits of the pane configuration hold the panel mask.
    return ui::LoWord(uintptr_t(shell::GetPaneConf()));
}

uint32_t StyleOf(ui::Hwnd h) {
    return uint32_t(ui::GetWindowLong(h, ui::GWL_STYLE));
}

// Panels lose their frames and captions and become plain children of the manager.
void AdoptPanels(ui::Hwnd manager) {
    for (const PanelEntry& row : PanelTable()) {
        const ui::Hwnd panel = shell::GetWindowOfKind(row.kind);
        if (!panel) continue;
        uint32_t style = StyleOf(panel);
        // A popup has WS_POPUP swapped for WS_CHILD so that SetParent makes it a real child. A
        // window without WS_POPUP keeps its child and popup bits unchanged.
        if (style & ui::WS_POPUP) style = (style & ~(ui::WS_POPUP | ui::WS_CHILD)) | ui::WS_CHILD;
        if (style & ui::WS_CAPTION) style &= ~ui::WS_CAPTION;
        ui::SetWindowLong(panel, ui::GWL_STYLE, int32_t(style));
        ui::SetParent(panel, manager);
    }
}

// Passes the news on to the panel of the kind, when there is one.
template <typename M, typename... Values>
void Relay(shell::WindowKind kind, Values... values) {
    // A kind with no recorded window drops the message without any error.
    if (const ui::Hwnd panel = shell::GetWindowOfKind(kind)) M::Send(panel, values...);
}

// The manager's window: the column the panels are docked in.
class PanelColumn final : public ui::WindowBase<PanelColumn> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kPanelManagerClass, ui::WS_CHILD);
    using Messages =
        ui::Handles<msg::LayoutPanels, msg::PanelShowTroop, msg::PanelShowCell, msg::PanelWaitMask,
                    msg::PanelMessage, msg::PanelClock, msg::PanelLinkQuality>;
    using WindowBase::WindowBase;

    void On(msg::LayoutPanels) { LayoutPanels(Handle()); }
    void On(msg::PanelShowTroop, std::uint16_t troop, int gone) {
        Relay<msg::UnitPanelTroop>(shell::WindowKind::UnitSinpleInfo, troop, gone);
    }
    void On(msg::PanelShowCell, std::uint16_t troop, std::uint32_t cell) {
        Relay<msg::TerrainPanelCell>(shell::WindowKind::TerrainInfo, troop, cell);
    }
    void On(msg::PanelWaitMask, std::uint16_t mask) {
        Relay<msg::PausePanelWaitMask>(shell::WindowKind::PauseWnd, mask);
    }
    void On(msg::PanelMessage, const char* text) {
        Relay<msg::MessagePanelText>(shell::WindowKind::MessageWnd, text);
    }
    // A clock tick sends the speed panel a LayoutPanels message and passes the tick on to the unit
    // info panel.
    void On(msg::PanelClock) {
        Relay<msg::LayoutPanels>(shell::WindowKind::SpeedWnd);
        Relay<msg::PanelClock>(shell::WindowKind::UnitSinpleInfo);
    }
    void On(msg::PanelLinkQuality, int quality) {
        Relay<msg::SpeedPanelLinkQuality>(shell::WindowKind::SpeedWnd, quality);
    }

  private:
    bool OnCreate() override {
        // AdoptPanels relies on the panels already being recorded by CreatePanelWindows. The
        // column stays hidden until LayoutPanels shows it with SWP_SHOWWINDOW.
        MakeBackground(ui::GetSystemMetrics(ui::SM_CYSCREEN));
        AdoptPanels(Handle());
        ui::ShowWindow(Handle(), ui::SW_HIDE);
        return true;
    }
    void OnDestroy() override { background_.reset(); }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        fw::PaintFromBitmap(canvas, dirty, background_.get());
    }
    // The column grows with the screen (a window maximised after the panels were made): so
    // does its background.
    void OnSize(uint32_t, ui::Size client) override {
        // The background only grows. A screen-high 768 background is rebuilt at 900 when the
        // client reaches 900, but is kept when the client shrinks to 600.
        if (background_ && client.cy > background_->GetHeight()) {
            MakeBackground(client.cy);
            ui::InvalidateRect(Handle(), nullptr, false);
        }
        Default();
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam, ui::LParam) override {
        switch (msg) {
            case ui::WM_ERASEBKGND:
                // Returning 1 reports the background as erased, so only OnPaint's copy of the Dib
                // draws the column.
                return 1;
            case ui::WM_CLOSE:
                // Closing the column is turned into the frame's IDM_PANEL_MANAGER command; the
                // window itself is not destroyed here.
                SendCloseCommandToFrame(IDM_PANEL_MANAGER);
                return 0;
            default:
                return Default();
        }
    }

    // A plain dark column of the given height.
    void MakeBackground(int height) {
        const ui::Hwnd h = Handle();
        background_ = fw::Dib::CreateBlank(h, kPanelColumnWidth, height, shell::GetPaletteTableB());
        fw::FillRectColor(h, background_.get(), 0, 0, kPanelColumnWidth - 1,
                          background_->GetHeight() - 1, ui::PaletteRgb(66, 66, 66));
    }

    std::unique_ptr<fw::Dib> background_;
};

// ---- dialog 606 ------------------------------------------------------------------------

void RelayoutManager() {
    const ui::Hwnd manager = shell::GetWindowOfKind(shell::WindowKind::PanelManeger);
    if (manager) msg::LayoutPanels::Send(manager);
}

void SizeConfigDialog(ui::Hwnd dlg) {
    const int sw = ui::GetSystemMetrics(ui::SM_CXSCREEN);
    const int sh = ui::GetSystemMetrics(ui::SM_CYSCREEN);
    const uint32_t style = StyleOf(dlg);
    int w = kDialogWidth, hgt = kDialogHeight;
    // When both flags are set, the DS_MODALFRAME branch wins and drops the caption height. The
    // position centres the 150 x 140 client size: on a 1024 x 768 screen it is (437, 314).
    if (style & ui::WS_CAPTION) {
        w = kDialogWidth + 2 * ui::GetSystemMetrics(ui::SM_CXDLGFRAME);
        hgt = kDialogHeight + 2 * ui::GetSystemMetrics(ui::SM_CYDLGFRAME) +
              ui::GetSystemMetrics(ui::SM_CYCAPTION);
    }
    if (style & ui::DS_MODALFRAME) {
        w = kDialogWidth + 2 * ui::GetSystemMetrics(ui::SM_CXDLGFRAME);
        hgt = kDialogHeight + 2 * ui::GetSystemMetrics(ui::SM_CYDLGFRAME);
    }
    ui::SetWindowPos(dlg, ui::Hwnd{}, (sw - kDialogWidth) / 2, (sh - kDialogHeight) / 2, w, hgt,
                     ui::SWP_NOZORDER);
}

// The boxes of the panels shown in the column; Cancel puts back the panels of the opening.
class PanelConfigDialog final : public ui::DialogBase<PanelConfigDialog, PanelWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    intptr_t OnMessage(uint32_t msg, ui::WParam w, ui::LParam) override {
        switch (msg) {
            case ui::WM_CTLCOLORSTATIC:
            case ui::WM_CTLCOLORBTN:
                return OnCtlColor(reinterpret_cast<ui::Canvas*>(w));
            case ui::WM_PAINT:
                fw::PaintWindowFromBitmap(Handle(), background_.get());
                return 1;
            case ui::WM_ERASEBKGND:
                return 1;
            default:
                return 0;
        }
    }

    bool OnInit() override {
        const ui::Hwnd dlg = Handle();
        background_ =
            fw::Dib::CreateBlank(dlg, kDialogWidth, kDialogHeight, shell::GetPaletteTableA());
        fw::FillRectColor(dlg, background_.get(), 0, 0, kDialogWidth - 1, kDialogHeight - 1,
                          kDialogNavy);
        // Reading the fill back and splitting its low three bytes gives the label brush the colour
        // the Dib actually holds.
        const uint32_t c = background_->GetPixelColor(0, 0);  // 0x02BBGGRR
        labelBrush_ = ui::Brush::SolidColor(ui::Rgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        font_ = fw::CreateJapaneseFont(12, 1, 1);
        // Kept so that Cancel can restore the mask as it was when the dialog opened.
        openingMask_ = PaneMask();
        int i = 0;
        for (const PanelEntry& row : PanelTable()) {
            // The speed panel gets no box, because LayoutPanels shows it whatever the mask.
            // Skipping it does not advance i, so the six boxes sit 15 pixels apart, from y 10 to y
            // 85.
            if (row.kind == kSpeedKind) continue;
            const ui::Hwnd box = fw::CreateButtonCtl(dlg, row.controlId, 10, 10 + 15 * i, 130, 13,
                                                     ui::BS_AUTOCHECKBOX);
            // The font is passed by the address of a member, so font_ must live as long as the
            // boxes do. As a dialog member, it lasts as long as the dialog.
            ui::SendMessage(box, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(&font_), 0);
            ui::SetWindowText(box, row.name);
            if (openingMask_ & row.maskBit) ui::CheckDlgButton(dlg, row.controlId, 1);
            ++i;
        }
        // The template's OK and Cancel buttons are moved below the sixth box, to y 114.
        ui::MoveWindow(Item(ui::IDOK), 10, 114, 50, 16, true);
        ui::MoveWindow(Item(ui::IDCANCEL), 90, 114, 50, 16, true);
        SizeConfigDialog(dlg);
        return true;
    }

    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == ui::IDOK) {
            // OK stores nothing itself, since each click has already written its bit.
            End(1);
            return;
        }
        if (id == ui::IDCANCEL) {
            shell::PutPaneConf(openingMask_);
            RelayoutManager();
            End(0);
            return;
        }
        for (const PanelEntry& row : PanelTable()) {
            if (row.controlId != id || row.kind == kSpeedKind) continue;
            // Each click flips its bit with XOR and relays out at once, so the column previews the
            // choice. For example, mask 0x0B with the terrain box (8) clicked becomes 0x03.
            shell::PutPaneConf(shell::GetPaneConf() ^ row.maskBit);
            RelayoutManager();
            return;
        }
        Default();
    }

    intptr_t OnCtlColor(ui::Canvas* dc) {
        if (dc != nullptr) {
            // The text colour and mode are set only when a canvas came with the message, but a
            // brush is answered either way.
            dc->SetTextColor(0xFFFFFF);
            dc->SetBkMode(ui::TRANSPARENT);
        }
        // The layer's controls paint their own background: the dialog's navy stands in for the
        // transparent brush, so the labels stand on the navy background.
        if (!background_) return intptr_t(NullBrushResult());
        return reinterpret_cast<intptr_t>(&labelBrush_);
    }

    std::unique_ptr<fw::Dib> background_;
    ui::Font font_;
    int openingMask_ = 0;
    ui::Brush labelBrush_;  // the background's colour as the palette shows it
};

}  // namespace

// LayoutPanels tests bit 1 << i by row index, and each row's maskBit equals 1 << its index (1
// through 64). The row order and the bits must therefore change together.
const std::array<PanelEntry, kPanelCount>& PanelTable() {
    static const std::array<PanelEntry, kPanelCount> table = {
        Row("ＨＱ画面        ", shell::WindowKind::HqWnd, 10654, 1),
        Row("部隊情報パネル  ", shell::WindowKind::UnitSinpleInfo, 10655, 2),
        Row("コマンドパネル  ", shell::WindowKind::CommandWnd, 10656, 4),
        Row("地形情報パネル  ", shell::WindowKind::TerrainInfo, 10657, 8),
        Row("ポーズ状況パネル", shell::WindowKind::PauseWnd, 10658, 16),
        Row("メッセージパネル", shell::WindowKind::MessageWnd, 10659, 32),
        Row("スピードパネル  ", shell::WindowKind::SpeedWnd, 10660, 64),
    };
    return table;
}

bool RegisterPanelManagerClass() {
    return PanelColumn::Register();
}

ui::Hwnd CreatePanelManagerWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    // WS_CLIPCHILDREN keeps the column's background painting from drawing over its docked
    // children.
    return CreatePanel<PanelColumn>("パネル管理ウィンドウ", parent, menu,
                                    style | ui::WS_CLIPCHILDREN);
}

ui::Hwnd CreatePanelWindows(ui::Hwnd parent, uint32_t managerStyle) {
    // The panels start as plain children of `parent`. The manager is created last because its
    // OnCreate adopts whatever kinds are recorded at that moment.
    const uint32_t style = ui::WS_CHILD;
    using K = shell::WindowKind;
    shell::SetWindowOfKind(K::UnitSinpleInfo,
                           CreateUnitSimpleInfoWindow(nullptr, parent, 0, style));
    shell::SetWindowOfKind(K::CommandWnd, CreateCommandWindow(nullptr, parent, 0, style));
    shell::SetWindowOfKind(K::TerrainInfo, CreateLandSimpleInfoWindow(nullptr, parent, 0, style));
    shell::SetWindowOfKind(K::PauseWnd, CreatePauseWindow(nullptr, parent, 0, style));
    shell::SetWindowOfKind(K::MessageWnd, CreateMessageWindow(nullptr, parent, 0, style));
    shell::SetWindowOfKind(K::SpeedWnd, CreateSpeedWindow(nullptr, parent, 0, style));
    const ui::Hwnd manager = CreatePanelManagerWindow(nullptr, parent, 0, managerStyle);
    shell::SetWindowOfKind(K::PanelManeger, manager);
    return manager;
}

void LayoutPanels(ui::Hwnd manager) {
    // Every panel the mask shows, from the column's top down, and the speed panel always.
    const int mask = PaneMask();
    int y = 0;
    int width = kPanelColumnWidth;
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelEntry& row = PanelTable()[size_t(i)];
        const ui::Hwnd panel = shell::GetWindowOfKind(row.kind);
        // A panel lent out of the column (the HQ window while the map editor has it) is not laid.
        if (!panel || ui::GetParent(panel) != manager) continue;
        // A hidden panel does not advance y. With mask 0x05, the HQ window sits at y 0 and the
        // command panel sits below it at the HQ window's height. The speed panel follows them.
        if (!(mask & (1 << i)) && row.kind != kSpeedKind) {
            ui::ShowWindow(panel, ui::SW_HIDE);
            continue;
        }
        ui::Rect rc{};
        ui::GetClientRect(panel, &rc);
        const int pw = rc.right - rc.left, ph = rc.bottom - rc.top;
        ui::SetWindowPos(panel, ui::Hwnd{}, 0, y, pw, ph, ui::SWP_SHOWWINDOW | ui::SWP_NOZORDER);
        ui::ShowWindow(panel, ui::SW_SHOW);
        // The HQ window is sent WM_SHOWWINDOW with both parameters 0 instead of LayoutPanels.
        if (row.kind == kHqKind) {
            ui::SendMessage(panel, ui::WM_SHOWWINDOW, 0, 0);
        } else {
            msg::LayoutPanels::Send(panel);
        }
        y += ph;
        // The column takes the width of the last panel laid out. When none is laid out, it keeps
        // kPanelColumnWidth.
        width = pw;
    }
    // The column keeps its x; it runs from below the top strip down the parent's client area.
    const ui::Hwnd parent = ui::GetParent(manager);
    ui::Rect wr{};
    ui::GetWindowRect(manager, &wr);
    ui::Point corner{wr.left, wr.top};
    // The corner is turned into parent client coordinates so the column keeps its current x.
    // Without a parent, pc stays empty and the height is 0.
    if (parent) ui::ScreenToClient(parent, &corner);
    ui::Rect pc{};
    if (parent) ui::GetClientRect(parent, &pc);
    const int height = pc.bottom - pc.top;
    int w = width, h = height;
    if (StyleOf(manager) & ui::WS_CAPTION) {
        w = width + 2 * ui::GetSystemMetrics(ui::SM_CXDLGFRAME);
        h = height + 2 * ui::GetSystemMetrics(ui::SM_CYDLGFRAME) +
            ui::GetSystemMetrics(ui::SM_CYCAPTION);
    }
    // The top is always kPanelColumnTop, whatever it was before, and the height is the parent's
    // whole client height.
    ui::SetWindowPos(manager, ui::Hwnd{}, corner.x, kPanelColumnTop, w, h,
                     ui::SWP_SHOWWINDOW | ui::SWP_NOZORDER);
}

void RegisterPanelDialogs() {
    // The template is added only once; later calls find it and return.
    if (ui::DialogTemplate existing;
        ui::DialogRegistry::Global().Find(kPanelConfigDialog, &existing))
        return;
    ui::DialogTemplate t;
    t.number = kPanelConfigDialog;
    t.style = ui::WS_POPUP | ui::DS_MODALFRAME;
    t.cx = 100;
    t.cy = 92;
    t.items.push_back({ui::IDOK, "BUTTON", "OK", 6, 74, 34, 12, ui::BS_DEFPUSHBUTTON | ui::WS_TABSTOP});
    t.items.push_back({ui::IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", 60, 74, 34, 12, ui::WS_TABSTOP});
    ui::DialogRegistry::Global().Add(std::move(t));
}

intptr_t ShowPanelConfigDialog(ui::Hwnd owner) {
    // Without a world there is no clock to hold.
    PanelWorld none;
    // With no installed world, a local PanelWorld takes the busy bit calls and is thrown away on
    // return.
    PanelWorld& world = CurrentPanelWorld() != nullptr ? *CurrentPanelWorld() : none;
    RegisterPanelDialogs();
    // Bit 0 is set for as long as the modal dialog runs and is cleared after it returns, whatever
    // the result.
    world.SetBusyBit(0, 1);
    const intptr_t result = PanelConfigDialog::Run(world, owner, kPanelConfigDialog);
    world.SetBusyBit(0, 0);
    // Only End(1) from OK gives 1. Cancel and any other ending give 0.
    return result == 1 ? 1 : 0;
}

}  // namespace zv::panels
