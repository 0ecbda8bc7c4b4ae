// The organisation dialog's controls, its three lists, the counters and the default troop name.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/Dib.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/WindowUtilities.h"
#include "organize/DragDrop.h"
#include "organize/OrganizeControls.h"
#include "organize/OrganizeDialog.h"
#include "organize/OrganizeWorld.h"
#include "organize/TroopDisplay.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/RuleCursors.h"
#include "rules/troops/TroopMembers.h"

namespace zv::organize {

namespace controls {

// Builds the organisation dialog's controls in pixels and fills its unit, template and troop list
// views from the rule tables and the working force. The helpers in controls each make one control,
// convert its UTF-8 text to Shift-JIS and set its font; SetFont does nothing when either the
// window or the font is null. BuildImageList cuts 16 x 16 cells from bitmap sheets into one strip,
// which becomes a list's image list. The fill functions clear a list, append rows with AppendRow
// and record in the state's row maps which record or troop each row shows, so a row number leads
// back to the tables. LayoutOrganizeDialog must run first, because the fills and tab switches look
// the lists up by id inside the list tab control it creates.
void SetFont(ui::Hwnd h, const ui::Font* font) {
    if (h && font) ui::SendMessage(h, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
}

ui::Hwnd Static(ui::Hwnd parent, int id, const char* utf8, int x, int y, int w, int h,
                const ui::Font* font) {
    ui::Hwnd s = fw::CreateStaticCtl(parent, id, x, y, w, h);
    // The caller's string is UTF-8; the control is given the Shift-JIS conversion.
    ui::SetWindowText(s, ToSjis(utf8));
    SetFont(s, font);
    return s;
}

ui::Hwnd Button(ui::Hwnd parent, int id, const char* utf8, int x, int y, int w, int h,
                const ui::Font* font) {
    ui::Hwnd b = fw::CreateButtonCtl(parent, id, x, y, w, h, ui::BS_PUSHBUTTON | ui::WS_TABSTOP);
    ui::SetWindowText(b, ToSjis(utf8));
    SetFont(b, font);
    return b;
}

// The one column takes the whole width of the list beside its scroll bar, so that its header
// ends at the list's side without an empty cell (and wider only for a text that needs it).
void FitListColumn(ui::Hwnd list) {
    if (!list) return;
    ui::Rect client{};
    ui::GetClientRect(list, &client);
    // The client rectangle of a list view leaves out its border and scroll bar, so column 0 ends
    // exactly at the visible edge; the rectangle's height is not used.
    ui::SendMessage(list, ui::LVM_SETCOLUMNWIDTH, 0, ui::LParam(client.Width()));
}

ui::Hwnd ListView(ui::Hwnd parent, int id, const char* column, int x, int y, int w, int h,
                  const ui::Font* font) {
    ui::Hwnd list = fw::CreateListViewCtl(parent, id, x, y, w, h,
                                          ui::WS_BORDER | ui::LVS_SINGLESEL | ui::LVS_NOSORTHEADER);
    SetFont(list, font);
    std::string text = ToSjis(column);
    ui::LvColumn c;
    c.mask = ui::LVCF_FMT | ui::LVCF_WIDTH | ui::LVCF_TEXT;
    c.fmt = ui::LVCFMT_CENTER;
    // 132 is only the starting width: FitListColumn, called just below, replaces it with the
    // client width.
    c.cx = 132;
    // pszText points into text, which lives until the insert message has been handled.
    c.pszText = text.data();
    ui::SendMessage(list, ui::LVM_INSERTCOLUMNA, 0, reinterpret_cast<ui::LParam>(&c));
    FitListColumn(list);
    return list;
}

void AddTab(ui::Hwnd tabs, int index, const char* utf8) {
    std::string text = ToSjis(utf8);
    ui::TcItem item;
    item.mask = ui::TCIF_TEXT;
    item.pszText = text.data();
    // Each tab goes in at the given index, so callers add tabs 0, 1, 2 in the order that
    // ShowOrganizeListTab's tab numbers assume.
    ui::SendMessage(tabs, ui::TCM_INSERTITEMA, ui::WParam(index), reinterpret_cast<ui::LParam>(&item));
}

}  // namespace controls

namespace {

using namespace controls;

std::string Trimmed(const char* bytes, std::size_t limit) {
    // Table name fields are fixed-width and may fill all limit bytes with no terminator; strnlen
    // stops at the first NUL or at limit, whichever comes first.
    return std::string(bytes, strnlen(bytes, limit));
}

// The 16 x 16 pictures of an image list, cut from cells of a sheet: cell i of `cells` goes to
// image `first + i`; images without a cell stay blank.
ui::ImageList* BuildImageList(int count, const std::vector<std::pair<int, OrgPartRect>>& cells,
                              const char* sheetName,
                              const std::vector<std::pair<int, OrgPartRect>>& unitCells = {}) {
    fw::Dib sheet(sheetName);
    fw::Dib parts("orgparts.bmp");
    std::unique_ptr<fw::Dib> units;
    if (!unitCells.empty()) units = std::make_unique<fw::Dib>("Unt_lnmd.bmp");
    std::vector<ui::RgbQuad> table(256);
    // The strip takes the main sheet's palette, so cells copied from orgparts.bmp or Unt_lnmd.bmp
    // are drawn with that colour table; without sheet bits the table stays zeroed. Each copy is
    // guarded by HasBits, so a missing sheet leaves its images blank.
    if (sheet.HasBits()) sheet.GetColorEntries(0, 256, table.data());
    fw::Dib strip(16 * count, 16, table.data());
    for (const auto& [image, rect] : cells) {
        // A negative cell width selects orgparts.bmp instead of the sheet, and its absolute value
        // is the width copied. Image i lands at x = 16 * i: with count 80, image 60 sits at x =
        // 960 of the 1280-pixel strip.
        fw::Dib* source = rect.width < 0 ? &parts : &sheet;
        const int w = std::abs(rect.width);
        if (source->HasBits()) {
            fw::HvDIBitBltOpaque(&strip, 16 * image, 0, w, rect.height, source, rect.x, rect.y);
        }
    }
    // unitCells is non-empty only when units was created above, so units is set whenever this loop
    // runs.
    for (const auto& [image, rect] : unitCells) {
        if (units->HasBits()) fw::HvDIBitBltOpaque(&strip, 16 * image, 0, rect.width, rect.height, units.get(), rect.x, rect.y);
    }
    // The image list splits the strip into count images of 16 x 16. A failed creation returns
    // null, which Attach passes on without attaching anything.
    ui::ImageList* list = ui::ImageList_Create(16, 16, ui::ILC_MASK | ui::ILC_COLOR8, count, 0);
    if (list) list->AddIndexed(strip.GetBitmapHandle(), 0);
    return list;
}

// Returns images whether or not the list exists, so the caller keeps the pointer and can destroy
// it on the next call.
ui::ImageList* Attach(ui::Hwnd window, int listId, ui::ImageList* images) {
    ui::Hwnd list = ui::GetDlgItem(window, listId);
    if (list && images) {
        ui::SendMessage(list, ui::LVM_SETIMAGELIST, ui::LVSIL_SMALL,
                        reinterpret_cast<ui::LParam>(images));
    }
    return images;
}

// Both six-entry arrays are filled from the working force's slot: templates by the flag-8000 count
// and troops by the no-flag-8000 count.
void CountByAltitude(OrganizeWorld& world, std::uint16_t templates[6], std::uint16_t troops[6]) {
    rules::ForceCursor fc(*world.tables, kWorkingForce, nullptr);
    fc.SelectSlot(kWorkingForce);
    rules::CountTroopsByAltitudeFlag8000(fc, templates);
    rules::CountTroopsByAltitudeNoFlag8000(fc, troops);
}

}  // namespace

// Troop and template lists: image 48 + the troop's picture (0-11), image 60 the 新規登録 row.
// Images 12 x country + picture are the troop pictures in the country's colours (the loading
// and weapon choosers), from the upright column of the unit sheet.
// A row at the end of a list (Shift-JIS text and its picture); its row number.
int AppendRow(ui::Hwnd list, const std::string& sjis, int image) {
    // The text is copied because the item's pszText is a non-const pointer.
    std::string text = sjis;
    ui::LvItem item;
    item.mask = ui::LVIF_TEXT | ui::LVIF_IMAGE;
    // Inserting at the current item count appends; the return value is the row number the control
    // actually gave the item.
    item.iItem = int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
    item.pszText = text.data();
    item.iImage = image;
    return int(ui::SendMessage(list, ui::LVM_INSERTITEMA, 0, reinterpret_cast<ui::LParam>(&item)));
}

ui::ImageList* AttachListImagesA(ui::Hwnd window, int listId, ui::ImageList* old) {
    // The previous image list is destroyed first, so the caller must pass the pointer the last
    // call returned and keep the new one.
    if (old) ui::ImageList_Destroy(old);
    std::vector<std::pair<int, OrgPartRect>> cells;
    // Images 48-59 come from column 0 of unt_guns.bmp, one 16-pixel row per troop picture.
    for (int row = 0; row < 12; ++row) cells.push_back({48 + row, OrgPartRect{0, 16 * row, 16, 16}});
    cells.push_back({60, OrgPartRect{kNewEntryIcon.x, kNewEntryIcon.y, -16, 16}});
    std::vector<std::pair<int, OrgPartRect>> unitCells;
    // In Unt_lnmd.bmp each country has six 16-pixel columns, and column 3 of them is used.
    // Example: country 2, picture 5 gives image 29, copied from x = 16 * 15 = 240, y = 80.
    constexpr int kUprightFacing = 3;
    for (int country = 0; country < 4; ++country) {
        for (int row = 0; row < 12; ++row)
            unitCells.push_back({12 * country + row, OrgPartRect{16 * (6 * country + kUprightFacing), 16 * row, 16, 16}});
    }
    // 80 images: 0-47 the country pictures, 48-59 the troop pictures, 60 the new-entry icon, 61-79
    // blank.
    return Attach(window, listId, BuildImageList(80, cells, "unt_guns.bmp", unitCells));
}

// Unit list: the category icon of the unit kind's graphic number, image 74 the 新規登録 row.
ui::ImageList* AttachListImagesB(ui::Hwnd window, int listId, ui::ImageList* old) {
    if (old) ui::ImageList_Destroy(old);
    std::vector<std::pair<int, OrgPartRect>> cells;
    // Image k is cell k of the top row of mapcatey.bmp for k from 0 to 64; images 65-73 and 75-79
    // stay blank.
    for (int k = 0; k < 65; ++k) {
        if (k == 74) continue;
        cells.push_back({k, OrgPartRect{16 * k, 0, 16, 16}});
    }
    cells.push_back({74, OrgPartRect{kNewUnitIcon.x, kNewUnitIcon.y, -16, 16}});
    return Attach(window, listId, BuildImageList(80, cells, "mapcatey.bmp"));
}

void LayoutOrganizeDialog(OrganizeWorld& world, ui::Hwnd dialog, const ui::Font* small,
                          const ui::Font* largeFont) {
    OrganizeState& st = GetOrganizeState(world);
    // Only deployFlag 1 selects deployment; any other value lays out corps editing.
    const bool deploy = st.deployFlag == 1;
    ui::SetWindowText(dialog, st.title);
    const int frameX = ui::GetSystemMetrics(ui::SM_CXDLGFRAME);
    const int frameY = ui::GetSystemMetrics(ui::SM_CYDLGFRAME);
    // The size used for centring is 640 x 430 plus two dialog frames and one caption height, so
    // the pixel layout below has a 640 x 430 client area.
    fw::CenterWindowOnScreen(dialog, 640 + 2 * frameX,
                             430 + 2 * frameY + ui::GetSystemMetrics(ui::SM_CYCAPTION), 0);
    // In deployment this replaces the stored title that was set just above.
    if (deploy) ui::SetWindowText(dialog, ToSjis("部隊配置"));

    Static(dialog, kIdNameLabel, "部隊名称", 14, 6, 50, 14, small);
    ui::Hwnd name = fw::CreateEditCtl(dialog, kIdTroopName, 66, 4, 154, 14,
                                      ui::WS_BORDER | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP);
    SetFont(name, small);
    // The name accepts 24 bytes and the formation 16; the 24 matches the length at which troop
    // names are trimmed in the lists.
    ui::SendMessage(name, ui::EM_LIMITTEXT, 24, 0);
    // Both edits are usable only while editingFlag is non-zero.
    ui::EnableWindow(name, st.editingFlag != 0);
    Static(dialog, kIdFormationLabel, "ﾌｫｰﾒｰｼｮﾝ:", 14, 20, 50, 14, small);
    ui::Hwnd formation = fw::CreateEditCtl(dialog, kIdFormationName, 66, 20, 100, 14,
                                           ui::WS_BORDER | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP);
    SetFont(formation, small);
    ui::SendMessage(formation, ui::EM_LIMITTEXT, 16, 0);
    ui::EnableWindow(formation, st.editingFlag != 0);
    Static(dialog, kIdAltitudeLabel, "部隊高度", 242, 4, 50, 16, small);
    // No scroll bar of its own: its six rows all show when it opens.
    ui::Hwnd combo = fw::CreateComboBoxCtl(dialog, kIdAltitudeCombo, 296, 2, 68, 120, ui::CBS_DROPDOWNLIST);
    SetFont(combo, small);
    for (const char* item : {"航空(高)", "航空(中)", "ヘリ", "陸上", "海上", "海中"}) {
        const std::string text = ToSjis(item);
        ui::SendMessage(combo, ui::CB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(text.c_str()));
    }
    // The first entry, 航空(高) (code 1), starts selected.
    ui::SendMessage(combo, ui::CB_SETCURSEL, 0, 0);

    ui::Hwnd info = fw::CreateTabCtl(dialog, kIdInfoTabs, 4, 34, 470, kInfoTabsHeight);
    SetFont(info, small);
    static constexpr const char* kPages[kPageCount] = {"情報", "特性", "攻撃力", "防御力",
                                                       "移動力", "索敵", "隠蔽", "搭載",
                                                       "武装", "行動", "配置"};
    // Corps editing leaves out the last page, 配置. The order of kPages fixes each page's tab index.
    for (int p = 0; p < (deploy ? kPageCount : kPageCount - 1); ++p) AddTab(info, p, kPages[p]);
    // In deployment the list tab control is 40 pixels shorter and ends at y 274, above the funds
    // line at 280. The lists inside it shrink by the same amount (243 against 283).
    ui::Hwnd lists = fw::CreateTabCtl(dialog, kIdListTabs, 480, 8, 156, deploy ? 266 : 306);
    SetFont(lists, small);
    // Tab numbers in corps editing are 0 兵器, 1 ひな型, 2 部隊; in deployment 0 兵器, 1 部隊.
    // ShowOrganizeListTab maps these numbers to the lists.
    if (deploy) {
        AddTab(lists, 0, "兵器");
        AddTab(lists, 1, "部隊");
    } else {
        AddTab(lists, 0, "兵器");
        AddTab(lists, 1, "ひな型");
        AddTab(lists, 2, "部隊");
    }

    // The troop display fills the page tab's display area, two pixels further left and one
    // lower than the adjusted rectangle.
    ui::Rect area{};
    ui::GetClientRect(info, &area);
    ui::SendMessage(info, ui::TCM_ADJUSTRECT, 0, reinterpret_cast<ui::LParam>(&area));
    const int left = area.left - 2;
    const int top = area.top + 1;
    // The troop display is a child of the page tab, so its coordinates are in that control's
    // client area.
    CreateDispOrganizeInfoWindow(world, info, kIdTroopDisplay, left, top, area.right - left,
                                 area.bottom - top);

    const int listHeight = deploy ? 243 : 283;
    // All three lists are made in both modes at the same place in the list tab control, and only
    // ShowOrganizeListTab decides which one is visible.
    ListView(lists, kIdTroopList, "登録内容", 2, 20, 152, listHeight, small);
    ListView(lists, kIdTemplateList, "編成内容", 2, 20, 152, listHeight, small);
    ListView(lists, kIdUnitList, "兵器名", 2, 20, 152, listHeight, small);

    ui::Hwnd transform = Button(dialog, kIdTransform, "変形", 420, 8, 50, 20, small);
    // 変形 is created disabled and hidden; nothing in this file shows it.
    ui::EnableWindow(transform, false);
    ui::ShowWindow(transform, ui::SW_HIDE);

    if (!deploy) {
        Button(dialog, kIdChangeEntry, "登録内容変更", 556, 320, 80, 20, small);
        Button(dialog, kIdRegisterTemplate, "ひな型登録", 556, 340, 80, 20, small);
        Button(dialog, kIdRegisterTroop, "部隊登録", 556, 360, 80, 20, small);
        Button(dialog, kIdCancel, "キャンセル", 556, 380, 80, 20, small);
        Button(dialog, kIdSaveAndClose, "保存して終了", 556, 400, 80, 20, small);
        Static(dialog, kIdTroopCounter, "", 480, 320, 74, 14, small);
        Static(dialog, kIdTemplateCounter, "", 480, 336, 74, 14, small);
        CreateTrashBoxWindow(world, dialog, kIdTrashBox, 480, 350, 68, 80);
        // The counter statics start empty and are filled at once from the working force.
        ShowOrganizeCounters(world, dialog);
    } else {
        // Only the deployment statics use the large font.
        const ui::Font* large = largeFont;
        Button(dialog, kIdReturnToTitle, "タイトルに戻る", 556, 330, 80, 20, small);
        Button(dialog, kIdAutoDeploy, "自動配置", 556, 360, 80, 20, small);
        Button(dialog, kIdRecoverAll, "すべて回収", 556, 380, 80, 20, small);
        Button(dialog, kIdGameStart, "ゲーム開始", 556, 400, 80, 20, small);
        Static(dialog, kIdFundsLabel, "軍事費:", 480, 280, 50, 14, large);
        // These are initial texts only; ShowDeploymentBudget is the function declared to show the
        // funds and the deployed count.
        Static(dialog, kIdFunds, "  9999999", 530, 280, 80, 14, large);
        Static(dialog, kIdDeployedLabel, "部隊数:", 480, 300, 50, 14, large);
        Static(dialog, kIdDeployed, "  0／  0", 530, 300, 50, 14, large);
    }
}

void ShowOrganizeListTab(OrganizeWorld& world, ui::Hwnd dialog, int tab) {
    // The lists are children of the list tab control, not of the dialog, so they are looked up
    // there; a list that is missing is skipped.
    ui::Hwnd lists = ui::GetDlgItem(dialog, kIdListTabs);
    auto show = [&](int id, bool on) {
        if (ui::Hwnd h = ui::GetDlgItem(lists, id)) ui::ShowWindow(h, on ? ui::SW_SHOW : ui::SW_HIDE);
    };
    if (GetOrganizeState(world).deployFlag == 0) {
        // Corps editing shows one list per tab in the tab order; a tab outside 0-2 hides all
        // three.
        show(kIdUnitList, tab == 0);
        show(kIdTemplateList, tab == 1);
        show(kIdTroopList, tab == 2);
    } else {
        // Deployment always hides the template list. Any tab but 0 shows the troop list, and the
        // altitude combo is usable only on tab 0.
        show(kIdTemplateList, false);
        show(kIdUnitList, tab == 0);
        show(kIdTroopList, tab != 0);
        ui::EnableWindow(ui::GetDlgItem(dialog, kIdAltitudeCombo), tab == 0);
    }
}

void FillOrganizeUnitList(OrganizeWorld& world, ui::Hwnd tabWindow, int listId, int code,
                          int type) {
    OrganizeState& st = GetOrganizeState(world);
    // The filter stays in the state between calls, and kKeepUnitFilter keeps either half as it is.
    // Example: code 0xFF with type 3 keeps the altitude code and sets the mask to 1 << 3 = 8; a
    // negative type also gives mask 0.
    if (code != kKeepUnitFilter) st.unitFilterCode = std::uint8_t(code);
    // A production type of 32 or more has no side bit: such a filter selects nothing.
    if (type != kKeepUnitFilter) st.unitFilterMask = type >= 0 && type < 32 ? std::int32_t(1u << type) : 0;
    ui::Hwnd list = ui::GetDlgItem(tabWindow, listId);
    if (!list) return;
    // Redraw is off while the list is emptied and refilled, and it is turned back on at the end.
    ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
    ui::SendMessage(list, ui::LVM_DELETEALLITEMS, 0, 0);
    // The map is reset, so every row not written below reads kNoUnitRow, including row 0 (新規登録) in
    // corps editing.
    st.unitRows.fill(kNoUnitRow);
    if (st.deployFlag == 0) AppendRow(list, ToSjis("新規登録"), 74);
    rules::UnitInfoCursor units(*world.tables);
    rules::UnitKindCursor kinds(*world.tables);
    // Records past the 2000th are never listed, which keeps the map within kUnitRowCapacity
    // together with the extra row.
    const int count =
        std::min<int>(world.tables->GetTableRecordCount(rules::TableId::UnitInfo), 2000);
    for (int i = 0; i < count; ++i) {
        if (!units.Select(i)) continue;
        // A unit is listed only when its altitude code equals the filter code, one of its
        // production side bits is in the mask, and its unit kind can be selected and has class
        // flag 0x10.
        if (AltitudeCodeOfUnit(units.GetAltitudeClass(), units.GetDefenceType()) != st.unitFilterCode) {
            continue;
        }
        if ((units.GetProductionSides() & st.unitFilterMask) == 0) continue;
        if (!kinds.Select(units.GetUnitKind()) || !(kinds.GetClassFlags() & 0x10)) continue;
        const int row = int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
        // The row count comes from the control, so the new-entry row counts toward the capacity.
        if (row >= kUnitRowCapacity) break;
        // The name is cut at 24 bytes. The image is the kind's graphic number, used as an index
        // into the images built by AttachListImagesB.
        AppendRow(list, Trimmed(units.GetName(), 24), kinds.GetGraphicIndex());
        // unitRows maps the row just appended to its UnitInfo record i.
        st.unitRows[std::size_t(row)] = std::uint16_t(i);
    }
    ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
    FitListColumn(list);
}

// forceType is ignored: both lists always come from the working force.
void FillOrganizeTroopLists(OrganizeWorld& world, ui::Hwnd tabWindow, int /*forceType*/) {
    OrganizeState& st = GetOrganizeState(world);
    ui::Hwnd troops = ui::GetDlgItem(tabWindow, kIdTroopList);
    ui::Hwnd templates = ui::GetDlgItem(tabWindow, kIdTemplateList);
    if (!troops || !templates) return;
    ui::SendMessage(troops, ui::WM_SETREDRAW, 0, 0);
    ui::SendMessage(troops, ui::LVM_DELETEALLITEMS, 0, 0);
    ui::SendMessage(templates, ui::LVM_DELETEALLITEMS, 0, 0);
    // -1 marks rows that show no troop, including row 0 (新規登録) in corps editing.
    st.troopRows.fill(-1);
    st.templateRows.fill(-1);
    if (st.deployFlag == 0) {
        AppendRow(troops, ToSjis("新規登録"), 60);
        AppendRow(templates, ToSjis("新規登録"), 60);
    }
    rules::ForceCursor fc(*world.tables, kWorkingForce, nullptr);
    fc.SelectSlot(kWorkingForce);
    for (std::uint16_t t = 0; t < rules::kForceTroopCount; ++t) {
        // Troops that cannot be selected, or whose slot byte is kUnusedSlotByte, are empty slots
        // and get no row.
        if (!fc.SelectForceTroop(t) || fc.GetSlotByte() == rules::kUnusedSlotByte) continue;
        // The template state flag decides which list and which row map the troop goes to.
        const bool isTemplate = (fc.GetStateFlags() & rules::kTroopTemplate) != 0;
        ui::Hwnd list = isTemplate ? templates : troops;
        auto& rows = isTemplate ? st.templateRows : st.troopRows;
        const int row = int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
        // This is continue, not break, so when one kind's list is full the other kind can still
        // fill.
        if (row >= kTroopRowCapacity) continue;
        // The icon's low byte is the troop picture, and adding 48 selects images 48-59 of
        // AttachListImagesA; for example, icon 3 gives image 51.
        AppendRow(list, Trimmed(fc.TroopCursor::GetName(), 24), (fc.GetIcon() & 0xFF) + 48);
        // The map holds the force troop index t, so a selected row leads back to its slot.
        rows[std::size_t(row)] = std::int16_t(t);
    }
    ui::SendMessage(troops, ui::WM_SETREDRAW, 1, 0);
    FitListColumn(troops);
    FitListColumn(templates);
}

void ShowOrganizeCounters(OrganizeWorld& world, ui::Hwnd dialog) {
    std::uint16_t templates[6] = {};
    std::uint16_t troops[6] = {};
    CountByAltitude(world, templates, troops);
    int t = 0, p = 0;
    // Only indices 0-4 are added, the classes 1-5 as SetDefaultTroopName indexes them; the sixth
    // count is left out.
    for (int c = 0; c < 5; ++c) {
        t += troops[c];
        p += templates[c];
    }
    char line[64];
    std::snprintf(line, sizeof line, "%s%2d／80", "部　隊:", t);
    ui::SetDlgItemText(dialog, kIdTroopCounter, ToSjis(line));
    std::snprintf(line, sizeof line, "%s%2d／80", "ひな型:", p);
    ui::SetDlgItemText(dialog, kIdTemplateCounter, ToSjis(line));
}

void SetDefaultTroopName(OrganizeWorld& world, ui::Hwnd dialog, int altitudeClass) {
    std::uint16_t templates[6] = {};
    std::uint16_t troops[6] = {};
    CountByAltitude(world, templates, troops);
    // n(c) counts class c (1-5) over both templates and troops, so a new name is numbered past
    // every entry of its group.
    auto n = [&](int c) { return templates[c - 1] + troops[c - 1]; };
    int count = 0;
    const char* format = "第%03d航空隊";
    // Classes 1 and 2 share the air numbering, and classes 4 and 5 share the fleet numbering. Any
    // other class keeps the air format with count 0, which gives 第001航空隊.
    switch (altitudeClass) {
        case 3:
            count = n(3);
            format = "第%03d陸上隊";
            break;
        case 4:
        case 5:
            count = n(4) + n(5);
            format = "第%03d艦隊";
            break;
        case 1:
        case 2:
            count = n(1) + n(2);
            break;
        default:
            break;
    }
    char text[64];
    // Example: class 4, with two class-4 entries and one class-5 entry, gives count 3 and the name
    // 第004艦隊.
    std::snprintf(text, sizeof text, format, count + 1);
    ui::SetDlgItemText(dialog, kIdTroopName, ToSjis(text));
}

}  // namespace zv::organize
