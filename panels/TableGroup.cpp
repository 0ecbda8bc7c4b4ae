/*
 * Builds the table group, a window whose tab control hosts six windows of other kinds found in the
 * window registry, and the unit contents popup. When the group is created, each page that exists
 * already is moved into the tab control; a page made later is still shown and hidden by kind but
 * keeps its parent. Changing tabs or showing the group hides every other page and fits the current
 * one to the tab control's display area. The popup lists the members of the troop on the cursor
 * hex, shows only while the frame's menu checks its item, and passes mouse actions to the map
 * window.
 */
#include "panels/TableGroup.h"

#include <memory>

#include "framework/Dib.h"
#include "framework/gui/GdiHelpers.h"
#include "mapview/MapAreaInfoWindow.h"
#include "panels/InfoWindows.h"
#include "panels/PanelClasses.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelManager.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuConstants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "rules/context/GameContext.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "shell/MessageTypes.h"
#include "shell/Palettes.h"
#include "shell/PictureHelpers.h"
#include "shell/ShellTables.h"
#include "shell/WindowRegistry.h"
#include "shell/skin/SkinControls.h"

namespace zv::panels {

namespace {

using K = shell::WindowKind;

constexpr const char* kGroupClass = "TableGroupWindow";
constexpr const char* kContentsClass = "UnitContensWindow";
constexpr int kContentsWidth = 224;
constexpr int kContentsHeight = 160;

// The array order is the tab control's item order: selection index t shows the window of
// kTabs[t].kind.
const TableGroupTab kTabs[kTableGroupTabCount] = {
    {"部隊表", int(K::TroopListWnd)}, {"NEWS", int(K::NewsWnd)},
    {"兵器表", int(K::UnitListWnd)},  {"増援", int(K::HelperWindow)},
    {"陣営", int(K::CampInfoWnd)},    {"地形", int(K::LandListWnd)},
};

// Null while the window of that tab's kind does not exist; every caller checks.
ui::Hwnd PageOf(int tab) {
    return shell::GetWindowOfKind(kTabs[tab].kind);
}

// A page loses its popup bit, its caption and its sizing frame and moves into the tab control.
void TakeOverPage(ui::Hwnd page, ui::Hwnd tabs) {
    uint32_t style = uint32_t(ui::GetWindowLong(page, ui::GWL_STYLE));
    // Only a popup page is switched to a child; its other style bits stay, and the caption and
    // sizing frame are dropped in every case.
    if (style & ui::WS_POPUP) style = (style & ~ui::WS_POPUP) | ui::WS_CHILD;
    style &= ~(ui::WS_CAPTION | ui::WS_THICKFRAME);
    ui::SetWindowLong(page, ui::GWL_STYLE, int32_t(style));
    // The frame change takes effect only when FitCurrentPage moves the page with SWP_FRAMECHANGED.
    ui::SetParent(page, tabs);
}

// The group window: the tab control, its font and the page shown.
class TableGroup final : public ui::WindowBase<TableGroup> {
  public:
    static constexpr ui::WindowDesc kDesc =
        WithBackground(PanelDesc(kGroupClass, ui::WS_CHILD | ui::WS_CLIPCHILDREN), kLightGray);
    using WindowBase::WindowBase;

    int CurrentTab() const { return group_.current; }

  private:
    // The current page fills the tab control's display area.
    void FitCurrentPage() {
        const ui::Hwnd page = PageOf(group_.current);
        if (!page || !group_.tabs) return;
        ui::Rect r{};
        ui::GetClientRect(group_.tabs, &r);
        // With 0 in wParam the control shrinks the rectangle from its whole client area to the
        // display area under the tab row.
        ui::SendMessage(group_.tabs, ui::TCM_ADJUSTRECT, 0, reinterpret_cast<ui::LParam>(&r));
        ui::SetWindowPos(page, ui::Hwnd{}, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         ui::SWP_NOZORDER | ui::SWP_FRAMECHANGED);
    }

    // Shows the current page (when it exists) and hides every other one.
    void ShowCurrentPageOnly() {
        // Hiding before showing leaves at most one of the six pages visible.
        for (int t = 0; t < kTableGroupTabCount; ++t) {
            const ui::Hwnd page = PageOf(t);
            if (page && t != group_.current) ui::ShowWindow(page, ui::SW_HIDE);
        }
        if (const ui::Hwnd page = PageOf(group_.current)) {
            FitCurrentPage();
            ui::ShowWindow(page, ui::SW_SHOWNORMAL);
        }
    }

    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        group_.current = 0;
        group_.previous = 0;
        group_.tabs = ui::CreateWindowEx(0, ui::kTabControlClass, "", 0x56010000, 0, 0, 400, 300, h,
                                         IDC_TABLE_GROUP_TABS, nullptr, nullptr);
        for (int t = 0; t < kTableGroupTabCount; ++t) {
            // Tab names are kept as UTF-8 and converted to Shift-JIS for the ANSI insert message;
            // the buffer only has to live through the SendMessage call, since the control copies
            // the text.
            std::string name = core::Utf8ToSjis(kTabs[t].name);
            ui::TcItem item;
            item.mask = ui::TCIF_TEXT;
            item.pszText = name.data();
            ui::SendMessage(group_.tabs, ui::TCM_INSERTITEMA, ui::WParam(t),
                            reinterpret_cast<ui::LParam>(&item));
        }
        group_.font = fw::CreateJapaneseFont(12, 1, 1);
        ui::SendMessage(group_.tabs, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(&group_.font), 0);
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, 423, 328, ui::SWP_NOZORDER | ui::SWP_NOMOVE);
        // This call sets the final size, 423 wide and 309 plus the caption height, and also moves
        // the window to 0,0 because it lacks SWP_NOMOVE.
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, 423, 309 + ui::GetSystemMetrics(ui::SM_CYCAPTION),
                         ui::SWP_NOZORDER);
        // Pages are taken over only here, so windows of these kinds must exist before the group is
        // created to sit inside its tab control.
        for (int t = 0; t < kTableGroupTabCount; ++t)
            if (const ui::Hwnd page = PageOf(t)) TakeOverPage(page, group_.tabs);
        // With a first page present the group is placed at y 22, 202 wide and reaching the bottom
        // of the screen, and is hidden until it is shown.
        if (PageOf(group_.current)) {
            ui::SetWindowPos(h, ui::Hwnd{}, 0, 22, 202, ui::GetSystemMetrics(ui::SM_CYSCREEN) - 22,
                             ui::SWP_NOZORDER);
            ui::ShowWindow(h, ui::SW_HIDE);
        }
        return true;
    }
    void OnSize(uint32_t, ui::Size client) override {
        // The tab control is resized first because FitCurrentPage measures its client area.
        if (group_.tabs)
            ui::SetWindowPos(group_.tabs, ui::Hwnd{}, 0, 0, client.cx, client.cy, ui::SWP_NOZORDER);
        FitCurrentPage();
    }
    ui::LResult OnNotify(const ui::NmHdr& n) override {
        if (n.idFrom != IDC_TABLE_GROUP_TABS || n.code != ui::TCN_SELCHANGE) return Default();
        const int sel = int(ui::SendMessage(group_.tabs, ui::TCM_GETCURSEL, 0, 0));
        // A selection the control cannot have keeps the page shown now.
        if (sel >= 0 && sel < kTableGroupTabCount) group_.current = sel;
        ShowCurrentPageOnly();
        group_.previous = group_.current;
        return 1;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam) override {
        switch (msg) {
            case ui::WM_SHOWWINDOW:
                // Only showing (w non-zero) applies the page visibility again; hiding the group
                // leaves the pages' own state alone.
                if (w != 0 && PageOf(group_.current)) ShowCurrentPageOnly();
                return Default();
            case ui::WM_CLOSE:
                // Closing does not destroy the group: the frame receives IDM_TABLE_GROUP and
                // decides, and returning 0 keeps the default handler from destroying the window.
                if (const ui::Hwnd frame = shell::GetWindowOfKind(K::FrameWnd))
                    ui::SendMessage(frame, ui::WM_COMMAND, IDM_TABLE_GROUP, 0);
                return 0;
            case ui::WM_ERASEBKGND:
                // The background is reported erased without painting; the tab control, sized to
                // the whole client area, covers it.
                return 1;
            default:
                return Default();
        }
    }
    void OnDestroy() override {
        // Cleared so a late size message finds no tab control and FitCurrentPage does nothing.
        group_.font = ui::Font{};
        group_.tabs = ui::Hwnd{};
    }

    struct {
        ui::Hwnd tabs{};
        ui::Font font;
        int current = 0;
        int previous = 0;
    } group_;
};

// ---- the unit contents window -----------------------------------------------------------------

rules::TableDirectory* ContentsTables() {
    // The shell's tables come first; the panel world's are used only when the shell has none.
    if (rules::TableDirectory* t = shell::GetShellTables()) return t;
    return PanelTables();
}

bool FrameChecksUnitContents() {
    const ui::Hwnd frame = shell::GetWindowOfKind(K::FrameWnd);
    if (!frame) return false;
    const ui::Hmenu menu = ui::GetMenu(frame);
    if (!menu) return false;
    // GetMenuState answers 0xFFFFFFFF when the menu has no such item, which counts as unchecked.
    const uint32_t state = ui::GetMenuState(menu, IDM_UNIT_CONTENTS, ui::MF_BYCOMMAND);
    return state != 0xFFFFFFFFu && (state & ui::MF_CHECKED) != 0;
}

// The troop index on the cursor hex: -1 when the cursor selects no hex, kNoTroopIndex without a troop.
int CursorHexTroop() {
    rules::TableDirectory* tables = ContentsTables();
    if (tables == nullptr) return -1;
    const uint32_t pos = shell::GetCursorHex();
    rules::GameContext ctx(*tables);
    // The cursor hex packs x in the low word and y in the high word; a position that does not
    // select a hex gives -1.
    if (!ctx.SelectHexInfoXY(int(ui::LoWord(pos)), int(ui::HiWord(pos)))) return -1;
    return ctx.GetHexTroopIndex();
}

void PaintUnitContents(ui::Canvas* dc, fw::DibFiles& pictures) {
    const int troop = CursorHexTroop();
    if (troop < 0) return;
    // An empty hex draws only the two lines; a troop index that does not select draws nothing; a
    // selected troop draws its member rows and the lines.
    bool drawLine = troop == rules::kNoTroopIndex;
    if (troop != rules::kNoTroopIndex) {
        rules::TroopCursor t(*ContentsTables());
        rules::UnitInfoCursor unit(*ContentsTables());
        if (t.Select(uint16_t(troop))) {
            drawLine = true;
            int y = 16;
            // Rows start at y 16 and advance 16 only for occupied slots: with members in slots 0
            // and 2 and slot 1 empty, the rows sit at y 16 and 32.
            for (int s = 0; s < 6; ++s) {
                const int16_t id = t.GetMemberUnit(s);
                if (id == -1) continue;
                // A member whose unit does not select keeps its row, without picture or name.
                if (unit.Select(id)) {
                    shell::DrawCategoryIconDC(dc, unit.GetUnitKind(), 48, y, 4, &pictures);
                    fw::DrawTextWithFont(dc, 68, y + 3, unit.GetName(), 12, 1, 0xFFFFFF);
                }
                y += 16;
            }
        }
    }
    if (drawLine) {
        // The lines run from 16,16 down to 48,112 and then along y 112 to x 222.
        fw::DrawPolyline(dc, 16, 16, 48, 112, 0, 1, 0xFFFFFF);
        fw::DrawPolyline(dc, 48, 112, 222, 112, 0, 1, 0xFFFFFF);
    }
}

// Mouse actions go through to the map window as if this window were not there.
void PassToMap(ui::Hwnd h, uint32_t msg, uint32_t keys, ui::Point at) {
    const ui::Hwnd map = shell::GetWindowOfKind(K::MapWnd);
    if (!map) return;
    // The point goes through screen coordinates so it lands on the same spot in the map's client
    // area.
    ui::ClientToScreen(h, &at);
    ui::ScreenToClient(map, &at);
    // Clicks move the keyboard focus to the map; plain moves do not.
    if (msg != ui::WM_MOUSEMOVE && ui::GetFocus() != map) ui::SetFocus(map);
    ui::SendMessage(map, msg, keys, ui::MakeLParam(at.x, at.y));
}

// The unit contents window: the size of its picture, and the pictures it paints the members'
// icons from (read once: it paints as the pointer goes from troop to troop).
class UnitContents final : public ui::WindowBase<UnitContents> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kContentsClass, 0x82000001);
    using Messages = ui::Handles<msg::UnitContentsShow>;
    using WindowBase::WindowBase;

    fw::Dib* Picture() const { return dib_.get(); }

    void On(msg::UnitContentsShow, ui::Point at) { ShowUnitContents(Handle(), at.x, at.y); }

  private:
    bool OnCreate() override {
        // A blank 224 by 160 picture whose size ShowUnitContents gives the window.
        dib_ = fw::Dib::CreateBlank(kContentsWidth, kContentsHeight, shell::GetPaletteTableC());
        ui::MoveWindow(Handle(), 200, 200, kContentsWidth, kContentsHeight, true);
        // Decides at once whether the new window is shown, from the cursor hex and the frame's
        // menu.
        ShowUnitContents(Handle(), 0, 0);
        return true;
    }
    void OnDestroy() override { dib_.reset(); }
    void OnPaint(ui::Canvas& canvas, const ui::Rect&) override {
        // Paints straight onto the window, reading the cursor hex again each time, so the rows
        // follow the troop under the pointer.
        PaintUnitContents(&canvas, pictures_);
    }
    void OnMouseMove(ui::Point at, uint32_t keys) override {
        PassToMap(Handle(), ui::WM_MOUSEMOVE, keys, at);
    }
    void OnLButtonDown(ui::Point at, uint32_t keys) override {
        PassToMap(Handle(), ui::WM_LBUTTONDOWN, keys, at);
    }
    void OnRButtonDown(ui::Point at, uint32_t keys) override {
        PassToMap(Handle(), ui::WM_RBUTTONDOWN, keys, at);
    }

    std::unique_ptr<fw::Dib> dib_;
    fw::DibFiles pictures_;
};

}  // namespace

const TableGroupTab* TableGroupTabs() {
    return kTabs;
}

int GetTableGroupTab() {
    // Tab 0 when no group window exists.
    const auto* group = TableGroup::Of(shell::GetWindowOfKind(K::TableGroopWnd));
    return group ? group->CurrentTab() : 0;
}

ui::Hwnd CreateTableGroupWindow(void* instance, ui::Hwnd parent) {
    (void)instance;
    return TableGroup::Create(parent, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                              ui::CW_USEDEFAULT, core::Utf8ToSjis("表集合"));
}

ui::Hwnd CreateUnitContensWindow(void* instance, ui::Hwnd parent) {
    (void)instance;
    return UnitContents::Create(parent, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                ui::CW_USEDEFAULT, core::Utf8ToSjis("部隊内容"));
}

void ShowUnitContents(ui::Hwnd window, int x, int y) {
    const int troop = CursorHexTroop();
    // Hides the window and returns when the cursor selects no hex or the frame's menu does not
    // check the unit contents item.
    if (troop < 0 || !FrameChecksUnitContents()) {
        ui::ShowWindow(window, ui::SW_HIDE);
        return;
    }
    if (troop != rules::kNoTroopIndex) {
        const auto* contents = UnitContents::Of(window);
        fw::Dib* dib = contents ? contents->Picture() : nullptr;
        // Without the window object or its picture the size falls back to 224 by 160.
        const int w = dib ? dib->GetWidth() : kContentsWidth;
        const int hgt = dib ? dib->GetHeight() : kContentsHeight;
        // Moved to x,y without activation and without drawing during the move; the invalidate and
        // update that follow paint it at once.
        ui::SetWindowPos(window, ui::Hwnd{}, x, y, w, hgt,
                         ui::SWP_NOZORDER | ui::SWP_NOREDRAW | ui::SWP_NOACTIVATE);
        ui::ShowWindow(window, ui::SW_SHOWNA);
    } else {
        // A hex without a troop hides the window.
        ui::ShowWindow(window, ui::SW_HIDE);
    }
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
}

int RegisterTableGroupClasses(void* instance) {
    using Step = bool (*)(void*);
    // Registers the classes in this order and stops at the first that fails, answering 0, so the
    // classes after it stay unregistered. Only the map area and skin control steps use the
    // instance handle.
    static const Step kSteps[] = {
        [](void*) { return RegisterInfoWindowClass(InfoWindowClass::Camp); },
        [](void*) { return RegisterInfoWindowClass(InfoWindowClass::Site); },
        [](void*) { return RegisterInfoWindowClass(InfoWindowClass::TroopNum); },
        [](void*) { return RegisterInfoWindowClass(InfoWindowClass::UnitKind); },
        [](void*) { return RegisterInfoWindowClass(InfoWindowClass::LandList); },
        [](void*) { return TableGroup::Register(); },
        [](void*) { return UnitContents::Register(); },
        [](void* i) { return mapview::RegisterMapAreaInfoWindow(i) != 0; },
        [](void*) { return RegisterNewsWindowClass(); },
        [](void*) { return RegisterResultWindowClass(); },
        [](void*) { return RegisterRealFightClass(); },
        [](void*) { return RegisterRealFight2Class(); },
        [](void*) { return RegisterRealManagerClass(); },
        [](void*) { return RegisterUnitSimpleInfoClass(); },
        [](void*) { return RegisterLandSimpleInfoClass(); },
        [](void*) { return RegisterPauseClass(); },
        [](void*) { return RegisterMessageClass(); },
        [](void*) { return RegisterSpeedClass(); },
        [](void*) { return RegisterPanelManagerClass(); },
        [](void* i) { return shell::skin::RegisterPackButtonCtlWindow(i) != 0; },
        [](void* i) { return shell::skin::RegisterLandButtonCtlWindow(i) != 0; },
        [](void* i) { return shell::skin::RegisterScrollCtlWindow(i) != 0; },
        [](void* i) { return shell::skin::RegisterListBoxWindow(i) != 0; },
        [](void* i) { return shell::skin::RegisterComboBoxWindow(i) != 0; },
        [](void* i) { return shell::skin::RegisterVScrollBarWindow(i) != 0; },
        [](void* i) { return shell::skin::RegisterBackButtonWIndow(i) != 0; },
        [](void* i) { return shell::skin::RegisterNextButtonWIndow(i) != 0; },
    };
    for (const Step step : kSteps)
        if (!step(instance)) return 0;
    return 1;
}

}  // namespace zv::panels
