/*
 * Builds two MDI list windows on owner-drawn report list views: a troop list of one country's
 * troops that the player may see, with a column that switches each troop's display flag, and a
 * weapon list of unit-info records with their kind name and category icon. Each window keeps a
 * vector of table indices that runs parallel to its list rows, so a double-clicked row number maps
 * straight back to a troop or unit index. The free functions at the end read those vectors through
 * the shell's window registry. The troop list rebuilds itself on creation, when shown, on a
 * refresh message and after a troop-info view; the weapon list fills once when created.
 */
#include "panels/ListWindows.h"

#include <string>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/ListViewRows.h"
#include "panels/HelperWindow.h"
#include "panels/ListRows.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopQueries.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

constexpr const char* kTroopListClass = "PartyListWindow";
constexpr const char* kWeaponListClass = "UnitListWindow";
// Index of the "表示" column: a double-click there switches the display flag instead of opening the
// troop's information.
constexpr int kDisplayColumn = 4;
// Unit-info indices 0 to 1999 are tried in turn, and those that do not select are skipped.
constexpr int kUnitInfoLimit = 2000;
// Records whose unit kind is this value are left out of the weapon list.
constexpr int kReservedUnitKind = 127;
// Both lists are owner-drawn with fixed row height, so each window has to answer WM_DRAWITEM
// itself or the rows stay blank.
constexpr uint32_t kTableListStyle = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS |
                                     ui::WS_BORDER | ui::WS_TABSTOP | ui::LVS_REPORT |
                                     ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS |
                                     ui::LVS_OWNERDRAWFIXED | ui::LVS_NOSORTHEADER;

// The category icons in their neutral colours, one 16 x 16 image per picture index.
ui::ImageList* MakeWeaponIcons() {
    fw::Dib sheet("category.bmp");
    // A missing bitmap gives no image list, and the weapon list then has no icons.
    if (!sheet.HasBits()) return nullptr;
    const int width = sheet.GetWidth();
    // The strip gets the sheet's full 256-entry palette so the opaque copy keeps the same colour
    // indices.
    const std::vector<ui::RgbQuad> colors = [&] {
        std::vector<ui::RgbQuad> c(256);
        sheet.GetColorEntries(0, 256, c.data());
        return c;
    }();
    // Only the top 16 pixel rows of the sheet are used; ImageList_Add cuts the strip into
    // 16-pixel-wide images, so a 160-pixel-wide sheet gives 10 icons.
    fw::Dib strip(width, 16, colors.data());
    fw::HvDIBitBltOpaque(&strip, 0, 0, width, 16, &sheet, 0, 0);
    ui::ImageList* list = ui::ImageList_Create(16, 16, ui::ILC_COLOR8, width / 16, 0);
    const ui::IndexedSurface surface = strip.GetBitmapHandle();
    ui::ImageList_Add(list, &surface, nullptr);
    return list;
}

// ---- The troop list.

// The troop list's window: the shown country, the troop of each row and the row marks.
class TroopList final : public ui::WindowBase<TroopList, PanelWorld> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kTroopListClass, ui::WS_OVERLAPPEDWINDOW);
    using Messages = ui::Handles<msg::TroopListRefresh>;
    using WindowBase::WindowBase;

    const std::vector<std::uint16_t>& Rows() const { return troops_.rows; }
    int Country() const { return troops_.country; }

    int On(msg::TroopListRefresh) {
        // A player country of 4 or more is not one of the four countries, so the list falls back
        // to country 0.
        troops_.country = fw::GetPlayerCountry() < 4 ? fw::GetPlayerCountry() : 0;
        FillTroopList();
        return 1;
    }

  private:
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        return ui::DefMDIChildProc(Handle(), msg, w, l);
    }
    void FillTroopList() {
        const ui::Hwnd list = ui::GetDlgItem(Handle(), IDC_TROOP_LIST);
        // Drawing is switched off while the list is rebuilt and switched back on, with a full
        // repaint, once the rows are in.
        ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
        ClearListRows(list);
        // Cleared together with the list so that row i and troops_.rows[i] always name the same
        // troop.
        troops_.rows.clear();
        // Without tables the list is left empty.
        if (rules::TableDirectory* tables = Context().tables) {
            const std::uint8_t a = std::uint8_t(troops_.country);
            const std::uint8_t p = fw::GetPlayerCountry();
            const bool allied = rules::AreCountriesAllied(*tables, a, p) != 0;
            rules::TroopCursor troop(*tables);
            // Troop indices 0 to 159 are scanned; the NO. column counts from 1 inside each
            // country's block of 40, so troop 45 of country 1 shows as "006".
            for (std::uint16_t i = 0; i < 160; ++i) {
                if (!troop.Select(i) || !troop.HasMembers() || troop.GetCountry() != a) continue;
                // Troops of a country not allied with the player are listed only when the player
                // is 0 to 3 and bit 4 + player of the visibility mask is set; for player 2 that is
                // bit 6 (0x40).
                if (!allied && !(p < 4 && (troop.GetVisibilityMask() & (1u << (4 + p))))) continue;
                if (!troop.TestCountryMask(p)) continue;
                // The low byte of the hex value is the column and the high byte the row, so 0x0A05
                // shows as "( 5,10)".
                const std::uint16_t hex = troop.GetHexValue();
                AddListRow(list,
                           {Format("%03d", int(i) - 40 * a + 1), core::SjisToUtf8(troop.GetName()),
                            Format("(%2d,%2d)", hex & 0xFF, hex >> 8), troop.GetStatusText(0, p),
                            (troop.GetStateFlags() & kTroopDisplayFlag) ? "ON" : "OFF"},
                           TroopMarkImage(a, rules::GetShownPicture(troop)));
                // Pushed only after a row has been added, which keeps the vector in step with the
                // list.
                troops_.rows.push_back(i);
            }
        }
        ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
        ui::InvalidateRect(list, nullptr, true);
    }

    // The new state comes from the cell text rather than the troop's flags: "OFF" turns the flag
    // on and anything else turns it off, so the cell and the flag must already agree. The caller
    // checks that row is in range.
    void ToggleDisplay(ui::Hwnd list, int row) {
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return;
        rules::TroopCursor troop(*tables);
        if (!troop.Select(troops_.rows[row])) return;
        const bool on = ListCellText(list, row, kDisplayColumn) == "OFF";
        SetListCellText(list, row, kDisplayColumn, on ? "ON" : "OFF");
        const std::uint16_t flags = troop.GetStateFlags();
        troop.SetStateFlags(on ? std::uint16_t(flags | kTroopDisplayFlag)
                               : std::uint16_t(flags & ~kTroopDisplayFlag));
        ui::InvalidateRect(list, nullptr, false);
    }

    // The list is created at y 20, but OnSize then moves it to fill the whole client area.
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        const ui::Hwnd list =
            fw::CreateListViewCtl(h, IDC_TROOP_LIST, 0, 20, 640, 450, kTableListStyle);
        // A new window always starts on country 0; the refresh message is what switches it to the
        // player's country.
        troops_.country = 0;
        AddListColumn(list, 0, "NO.", 40);
        AddListColumn(list, 1, "部隊名", 120);
        AddListColumn(list, 2, "座  標", 60);
        AddListColumn(list, 3, "状  態", 60);
        AddListColumn(list, 4, "表示", 40);
        // Any earlier mark list is destroyed before a new one is attached, so only one is ever
        // kept.
        if (troops_.marks != nullptr) ui::ImageList_Destroy(troops_.marks);
        troops_.marks = AttachTroopMarks(list);
        FillTroopList();
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, 460, 300, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
        return true;
    }
    void OnSize(uint32_t, ui::Size client) override {
        const ui::Hwnd list = ui::GetDlgItem(Handle(), IDC_TROOP_LIST);
        ui::MoveWindow(list, 0, 0, client.cx, client.cy, true);
        ui::ShowWindow(list, ui::SW_SHOW);
        Default();
    }
    // Only double-clicks on the troop list are handled here. A double-click outside the rows does
    // nothing but is still reported as handled.
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        if (hdr.idFrom != IDC_TROOP_LIST || hdr.code != ui::NM_DBLCLK) return Default();
        const auto& item = ui::NotifyRecord<ui::NmItemActivate>(hdr);
        const int row = item.iItem;
        if (row < 0 || row >= int(troops_.rows.size())) return 1;
        if (item.iSubItem == kDisplayColumn) {
            ToggleDisplay(hdr.hwndFrom, row);
        } else {
            // After the troop's information has been shown, the list is rebuilt from the tables.
            Context().Host().ShowTroopInfo(Handle(), std::uint8_t(troops_.country),
                                           troops_.rows[row], 0);
            FillTroopList();
        }
        return 1;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_SHOWWINDOW:
                // A nonzero w means the window is being shown, and the rows are rebuilt then;
                // hiding leaves them as they are.
                if (w != 0) FillTroopList();
                return Default();
            case ui::WM_DRAWITEM:
                fw::DrawOwnerDrawItem(Handle(), int(w),
                                      reinterpret_cast<const ui::DrawItemStruct*>(l), 10);
                return 1;
            default:
                return Default();
        }
    }
    void OnDestroy() override {
        // The mark list belongs to this window. After the registry slot is cleared, TroopListRows
        // and TroopListCountry fall back to their empty answers.
        if (troops_.marks != nullptr) ui::ImageList_Destroy(troops_.marks);
        troops_.marks = nullptr;
        troops_.rows.clear();
        shell::ForgetWindowOfKind(shell::WindowKind::TroopListWnd, Handle());
        Default();
    }

    // country is the country whose troops are listed, rows holds the troop index of each list row,
    // and marks is the image list attached to the list, which this window owns.
    struct {
        int country = 0;
        std::vector<std::uint16_t> rows;
        ui::ImageList* marks = nullptr;
    } troops_;
};

// ---- The weapon list.

// The weapon list's window: the unit of each row and the category icons.
class WeaponList final : public ui::WindowBase<WeaponList, PanelWorld> {
  public:
    // The same window type as the troop list, but painted on the panel grey background.
    static constexpr ui::WindowDesc kDesc =
        WithBackground(PanelDesc(kWeaponListClass, ui::WS_OVERLAPPEDWINDOW), kPanelGray);
    using WindowBase::WindowBase;

    const std::vector<std::uint16_t>& Rows() const { return weapons_; }

  private:
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        return ui::DefMDIChildProc(Handle(), msg, w, l);
    }
    void FillWeaponList() {
        const ui::Hwnd list = ui::GetDlgItem(Handle(), IDC_WEAPON_LIST);
        ClearListRows(list);
        weapons_.clear();
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return;
        rules::UnitInfoCursor unit(*tables);
        // weapons_ gets one entry per row that is added, so row i is the unit index weapons_[i].
        for (int i = 0; i < kUnitInfoLimit; ++i) {
            if (!unit.Select(i) || unit.GetUnitKind() == kReservedUnitKind) continue;
            const std::string name = core::SjisToUtf8(unit.GetName());
            std::string kindName;
            int icon = -1;
            // The unit cursor also works as a unit-kind cursor. When the kind does not select, the
            // row keeps an empty kind name and icon -1.
            if (unit.UnitKindCursor::Select(unit.GetUnitKind())) {
                kindName = core::SjisToUtf8(unit.UnitKindCursor::GetName());
                icon = unit.UnitKindCursor::GetGraphicIndex();
            }
            AddListRow(list, {name, kindName}, icon);
            weapons_.push_back(std::uint16_t(i));
        }
    }

    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        const ui::Hwnd list =
            fw::CreateListViewCtl(h, IDC_WEAPON_LIST, 0, 0, 640, 480, kTableListStyle);
        // Wide enough for the longest names and kinds of the tables ("鋭鋒 ATM搭載車" and
        // the like, "対戦車ミサイル車") beside the icon.
        AddListColumn(list, 0, "兵器名", 140, ui::LVCFMT_LEFT);
        // The icons are made once per window and owned by it; they may be null if the bitmap did
        // not load.
        if (icons_ == nullptr) icons_ = MakeWeaponIcons();
        ui::SendMessage(list, ui::LVM_SETIMAGELIST, ui::LVSIL_NORMAL,
                        reinterpret_cast<ui::LParam>(icons_));
        AddListColumn(list, 1, "種類", 96, ui::LVCFMT_CENTER);
        FillWeaponList();
        // Resized to 580 x 300-odd, the same size CreateUnitListWindow asks for.
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, 580, 330, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
        return true;
    }
    void OnSize(uint32_t, ui::Size client) override {
        ui::MoveWindow(ui::GetDlgItem(Handle(), IDC_WEAPON_LIST), 0, 0, client.cx, client.cy, true);
        Default();
    }
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        if (hdr.idFrom != IDC_WEAPON_LIST) return Default();
        // The list's focus loss is passed on as this window's own WM_KILLFOCUS, which is handled
        // in OnMessage.
        if (hdr.code == ui::NM_KILLFOCUS) {
            ui::SendMessage(Handle(), ui::WM_KILLFOCUS, 0, 0);
        } else if (hdr.code == ui::NM_DBLCLK) {
            // The double-clicked row is checked against weapons_ before its unit index is handed
            // to the unit-kind dialog.
            const int row = ui::NotifyRecord<ui::NmItemActivate>(hdr).iItem;
            if (row >= 0 && row < int(weapons_.size()))
                ShowUnitKindInfoDialog(Handle(), weapons_[row]);
        }
        return 1;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_KILLFOCUS: {
                const ui::Hwnd list = ui::GetDlgItem(Handle(), IDC_WEAPON_LIST);
                // w is the window gaining focus. The list is repainted at once unless that window
                // is the list itself.
                if (ui::HwndFromParam(intptr_t(w)) != list) {
                    ui::InvalidateRect(list, nullptr, false);
                    ui::UpdateWindow(list);
                }
                return 1;
            }
            case ui::WM_CLOSE:
                // A close request does not destroy the window here; the frame is sent the
                // weapon-list command and decides what to do.
                SendCloseCommandToFrame(IDM_WEAPON_LIST);
                return 1;
            case ui::WM_DRAWITEM:
                fw::DrawOwnerDrawItem(Handle(), int(w),
                                      reinterpret_cast<const ui::DrawItemStruct*>(l), 10);
                return 1;
            default:
                return Default();
        }
    }
    void OnDestroy() override {
        weapons_.clear();
        // The image list is detached from the control before it is freed, so the control never
        // refers to a destroyed list.
        ui::SendMessage(ui::GetDlgItem(Handle(), IDC_WEAPON_LIST), ui::LVM_SETIMAGELIST,
                        ui::LVSIL_NORMAL, 0);
        ui::ImageList_Destroy(icons_);
        icons_ = nullptr;
        shell::ForgetWindowOfKind(shell::WindowKind::UnitListWnd, Handle());
        Default();
    }

    std::vector<std::uint16_t> weapons_;
    ui::ImageList* icons_ = nullptr;
};

}  // namespace

// The instance argument is ignored. Without an installed panel world no window is made and a null
// handle is returned.
ui::Hwnd CreatePartyListWindow(void* /*instance*/, ui::Hwnd client) {
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    return TroopList::CreateMdi(*world, client, core::Utf8ToSjis("部隊一覧").c_str(), 0, 0, 460,
                                300);
}

ui::Hwnd CreateUnitListWindow(void* /*instance*/, ui::Hwnd client) {
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    return WeaponList::CreateMdi(*world, client, core::Utf8ToSjis("兵器一覧").c_str(), 0, 0, 580,
                                 330);
}

// A static empty vector is kept so that a reference can still be returned when no troop list is
// registered.
const std::vector<std::uint16_t>& TroopListRows() {
    static const std::vector<std::uint16_t> kNone;
    const auto* list = TroopList::Of(shell::GetWindowOfKind(shell::WindowKind::TroopListWnd));
    return list ? list->Rows() : kNone;
}
// Returns 0 when no troop list is registered.
int TroopListCountry() {
    const auto* list = TroopList::Of(shell::GetWindowOfKind(shell::WindowKind::TroopListWnd));
    return list ? list->Country() : 0;
}
// Returns the row-to-unit-index vector of the registered weapon list, or the empty vector when
// there is none.
const std::vector<std::uint16_t>& WeaponListRows() {
    static const std::vector<std::uint16_t> kNone;
    const auto* list = WeaponList::Of(shell::GetWindowOfKind(shell::WindowKind::UnitListWnd));
    return list ? list->Rows() : kNone;
}

}  // namespace zv::panels
