/*
 * Runs the troop information dialog and its weapon-exchange layout over the cached copy of one
 * troop, and turns kept edits into one member-settings order. ShowTroopInfo and ShowWeaponExchange
 * fill the world's nextTroopInfo through SetTroopInfoTitle and SetTroopInfoParams.
 * RunHoldingBusyBit then sets the simulation's dialog busy bit around RunTroopInfoDialog. That
 * function checks the troop in the table, selects the cached copy and runs the dialog, whose
 * object copies nextTroopInfo, builds its controls and troop window in OnInit and re-targets the
 * window on tab changes. After 決定 the payload built from the cache is issued, and once the dialog
 * has closed the cache is reset whatever the result.
 */
#include "organize/TroopInfoDialog.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "framework/ProcessState.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "organize/OrganizeControls.h"
#include "organize/OrganizeDialog.h"
#include "organize/OrganizeWorld.h"
#include "organize/TroopDisplay.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameContext.h"
#include "rules/records/CachedTroopCursor.h"
#include "rules/troops/TroopOrders.h"
#include "shell/MessageTypes.h"
#include "simulation/CommandInterpreter.h"
#include "simulation/CommandRecords.h"
#include "simulation/OrderTranslation.h"
#include "simulation/Simulation.h"

namespace zv::organize {

namespace {

using namespace controls;

// What ShowWeaponExchange stores as exchangeFlag; the dialog tests only for non-zero, which
// selects the one-tab 武装 layout.
constexpr int kExchangeFlag = 8;
// The 武装 page's index, which is kPages[8] of the ten-tab layout.
constexpr int kWeaponPage = 8;

// The troop's cached copy, selected (copied from the table unless it is cached already).
bool SelectCached(rules::CachedTroopCursor& troop, const TroopInfoState& info) {
    // A negative troop selects nothing; Select's non-zero result counts as success.
    return info.troop >= 0 && troop.Select(std::uint16_t(info.troop)) != 0;
}

// Dialog 323 laid out as 部隊情報 or 武装交換. The object owns the dialog's fonts and its copy
// of the parameters.
class TroopInfoDialog final : public ui::DialogBase<TroopInfoDialog, OrganizeWorld> {
  public:
    // The dialog works on its own copy of nextTroopInfo, so writes to nextTroopInfo while it is
    // open reach only the next opening; GetTroopInfoState hands out this copy meanwhile.
    TroopInfoDialog(ui::Hwnd dialog, OrganizeWorld& world)
        : DialogBase(dialog, world), info_(world.nextTroopInfo) {}

    TroopInfoState& State() { return info_; }

  private:
    void RefreshDisplay() {
        ui::Hwnd tabs = Item(kIdInfoTabs);
        // The troop window is a child of the tab control, not of the dialog; when either is
        // missing no refresh is sent.
        if (ui::Hwnd d = tabs ? ui::GetDlgItem(tabs, kIdTroopDisplay) : ui::Hwnd{})
            msg::TroopInfoRefresh::Send(d);
    }
    void Layout();
    bool OnInit() override;
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        if (int(hdr.idFrom) != kIdInfoTabs || hdr.code != ui::TCN_SELCHANGE) return 0;
        // In the ten-tab layout the tab index is the page number, clamped to 0-9; in the exchange
        // layout the single tab 0 always maps to page 8.
        const int tab = int(ui::SendDlgItemMessage(Handle(), kIdInfoTabs, ui::TCM_GETCURSEL, 0, 0));
        // The weapon exchange's one tab is the 武装 page.
        info_.page = std::uint16_t(info_.exchangeFlag != 0 ? kWeaponPage : std::clamp(tab, 0, 9));
        // Only the page changes here, so the cached copy keeps the edits made on other tabs.
        SetTroopInfoPage(Context(), info_.page);
        RefreshDisplay();
        return 0;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        switch (id) {
            case kIdSaveAndClose:
                // Result 1 is what RunTroopInfoDialog takes as 決定 and answers with the
                // member-settings order.
                End(1);
                return;
            case kIdCancel:
                // Result 0 issues no order; the cache is reset after the dialog all the same, so
                // the edits are dropped.
                End(0);
                return;
            default:
                Default();
        }
    }
    void OnClose() override { End(0); }
    void OnDestroy() override {
        smallFont_ = ui::Font();
        info_.dialog = {};
        // Cleared only while it still names this dialog, so GetTroopInfoState falls back to
        // nextTroopInfo once the dialog is gone.
        if (Context().troopInfoDialog == Handle()) Context().troopInfoDialog = {};
    }

    TroopInfoState info_;
    ui::Font smallFont_;
};

void TroopInfoDialog::Layout() {
    const ui::Hwnd dialog = Handle();
    const int frameX = ui::GetSystemMetrics(ui::SM_CXDLGFRAME);
    const int frameY = ui::GetSystemMetrics(ui::SM_CYDLGFRAME);
    // The window size adds both dialog frames and the caption, so the client area comes to 480 by
    // 460, the space the fixed control coordinates below assume.
    fw::CenterWindowOnScreen(dialog, 480 + 2 * frameX, 460 + 2 * frameY + ui::GetSystemMetrics(ui::SM_CYCAPTION),
                             0);
    ui::SetWindowText(dialog, info_.title);
    const ui::Font* small = &smallFont_;
    // The troop's name and formation are shown, never edited here.
    auto lockedEdit = [&](int id, int x, int y, int width, int limit) {
        ui::Hwnd edit = fw::CreateEditCtl(dialog, id, x, y, width, 14, ui::WS_BORDER | ui::ES_AUTOHSCROLL);
        SetFont(edit, small);
        // The name field takes at most 24 bytes and the formation field 16.
        ui::SendMessage(edit, ui::EM_LIMITTEXT, ui::WParam(limit), 0);
        ui::EnableWindow(edit, false);
    };
    Static(dialog, kIdNameLabel, "部隊名称", 14, 6, 50, 14, small);
    lockedEdit(kIdTroopName, 66, 4, 154, 24);
    Static(dialog, kIdFormationLabel, "ﾌｫｰﾒｰｼｮﾝ:", 14, 20, 50, 14, small);
    lockedEdit(kIdFormationName, 66, 20, 100, 16);
    Static(dialog, kIdAltitudeLabel, "部隊高度", 242, 4, 50, 16, small);
    // No scroll bar of its own: its six rows all show when it opens.
    ui::Hwnd combo = fw::CreateComboBoxCtl(dialog, kIdAltitudeCombo, 296, 2, 68, 120, ui::CBS_DROPDOWNLIST);
    SetFont(combo, small);
    // Each item is converted to Shift-JIS before CB_ADDSTRING; its text only has to live through
    // the call.
    for (const char* item : {"航空(高)", "航空(中)", "ヘリ", "陸上", "海上", "海中"}) {
        const std::string text = ToSjis(item);
        ui::SendMessage(combo, ui::CB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(text.c_str()));
    }
    // kInfoTabsHeight leaves room for the troop window's lowest controls inside the display area.
    ui::Hwnd tabs = fw::CreateTabCtl(dialog, kIdInfoTabs, 4, 34, 470, kInfoTabsHeight);
    SetFont(tabs, small);
    // With the exchange flag only one tab is shown, and OnNotify maps it to page 8; otherwise the
    // ten tabs are numbered like the pages.
    if (info_.exchangeFlag != 0) {
        AddTab(tabs, 0, "武装");
    } else {
        static constexpr const char* kPages[10] = {"情報", "特性", "攻撃力", "防御力", "移動力",
                                                   "索敵", "隠蔽", "搭載", "武装", "行動"};
        for (int p = 0; p < 10; ++p) AddTab(tabs, p, kPages[p]);
    }
    // The troop window fills the tab's display area as in the organisation dialog.
    ui::Rect area{};
    ui::GetClientRect(tabs, &area);
    // TCM_ADJUSTRECT with wParam 0 turns the tab's client rectangle into its display area; the
    // window then starts 2 pixels left of it and 1 below it, and its right and bottom edges stay
    // on the area's.
    ui::SendMessage(tabs, ui::TCM_ADJUSTRECT, 0, reinterpret_cast<ui::LParam>(&area));
    const int left = area.left - 2;
    const int top = area.top + 1;
    CreateDispTroopInfoWindow(Context(), tabs, kIdTroopDisplay, left, top, area.right - left,
                              area.bottom - top);
    Button(dialog, kIdSaveAndClose, "決定", 305, 430, 80, 20, small);
    Button(dialog, kIdCancel, "キャンセル", 395, 430, 80, 20, small);
}

bool TroopInfoDialog::OnInit() {
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    world.troopInfoDialog = dialog;
    info_.dialog = dialog;
    // The font must exist before Layout, which hands it to every control it makes.
    smallFont_ = fw::CreateJapaneseFont(10, 1, 0);
    info_.playerCountry = fw::GetPlayerCountry();
    Layout();
    // The window shows the cached copy; a fresh copy is taken as the dialog opens.
    SetTroopInfoTarget(world, info_.troop, info_.page, info_.playerCountry);
    // Selecting copies the troop into the cache unless it is cached already; a troop that does not
    // select leaves the window with nothing to show.
    if (world.troopCache) {
        rules::CachedTroopCursor troop(*world.tables, *world.troopCache);
        SelectCached(troop, info_);
    }
    SelectOrganizeTroop(world, dialog, info_.troop, 0, 0);
    RefreshDisplay();
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page already set above is not recomputed here.
    const int tab = info_.exchangeFlag != 0 ? 0 : info_.page;
    ui::SendDlgItemMessage(dialog, kIdInfoTabs, ui::TCM_SETCURSEL, ui::WParam(tab), 0);
    return false;
}

}  // namespace

// While a dialog is open, its copy is returned; otherwise nextTroopInfo, where writes shape the
// next opening.
TroopInfoState& GetTroopInfoState(OrganizeWorld& world) {
    if (auto* open = TroopInfoDialog::Of(world.troopInfoDialog)) return open->State();
    return world.nextTroopInfo;
}

TroopInfoState& GetTroopInfoState() {
    return GetTroopInfoState(*CurrentOrganizeWorld());
}

int SetTroopInfoTitle(OrganizeWorld& world, const char* text) {
    // Null reads as empty text, giving 1. A 100-byte title is stored as its first 79 bytes and
    // still returns 101.
    const std::string t = text ? text : "";
    world.nextTroopInfo.title = t.substr(0, 79);
    return int(t.size()) + 1;
}

int IssueMemberSettings(OrganizeWorld& world, std::uint16_t troop, std::uint16_t supplyAfter,
                        const std::array<std::uint8_t, 38>& block) {
    // The same order either way: a game's step applies it; outside a game it applies at once.
    std::optional<rules::GameContext> ctx;
    std::optional<sim::ImmediateOrders> immediate;
    // With a game running, the simulation is the sink; the optionals hold the context and the
    // immediate sink only for the other case and outlive the order's construction.
    sim::OrderSink* orders = world.simulation;
    if (!orders) {
        ctx.emplace(*world.tables, rules::GameContextEnv{nullptr, world.playerCountry});
        orders = &immediate.emplace(*ctx);
    }
    return sim::BuildOrder35(*orders, troop, supplyAfter, block.data());
}

void SetTroopInfoParams(OrganizeWorld& world, int troop, int infoFlag, int page, int country,
                        int exchangeFlag) {
    TroopInfoState& next = world.nextTroopInfo;
    next.troop = std::int16_t(troop);
    next.infoFlag = std::uint16_t(infoFlag);
    // The page is clamped to 0-9, so the deployment page (10) cannot be asked for here; weapon
    // exchange's page 8 passes unchanged.
    next.page = std::uint16_t(std::clamp(page, 0, 9));
    next.country = std::int16_t(country);
    next.exchangeFlag = std::uint16_t(exchangeFlag);
}

// Slot i fills bytes 5i to 5i+4 (slot 2: bytes 10-14), covering bytes 0-29. Bytes 30-34 hold the
// current formation's five settings, 35 its index cut to a byte, 36 the slot byte and 37 a zero.
std::array<std::uint8_t, 38> BuildMemberSettingsPayload(rules::TroopCursor& troop) {
    std::array<std::uint8_t, 38> block{};
    for (int i = 0; i < 6; ++i) {
        std::uint8_t* slot = block.data() + 5 * i;
        slot[0] = troop.GetMemberPack(i);
        slot[1] = troop.GetMemberByte22(i, 0);
        slot[2] = troop.GetMemberByte22(i, 1);
        slot[3] = troop.GetMemberByte24(i, 0);
        slot[4] = troop.GetMemberByte24(i, 1);
    }
    const int f = troop.GetCurrentFormation();
    block[30] = troop.GetFormationByte236(f);
    block[31] = troop.GetFormationByte237(f);
    block[32] = troop.GetFormationByte238(f);
    block[33] = troop.GetFormationByte239(f);
    block[34] = troop.GetFormationByte240(f);
    block[35] = std::uint8_t(f);
    block[36] = troop.GetSlotByte();
    block[37] = 0;
    return block;
}

int RunTroopInfoDialog(OrganizeWorld& world, ui::Hwnd owner) {
    // A copy of the parameters, taken before the dialog runs; its troop and exchange flag drive
    // the work after the dialog too.
    const TroopInfoState info = world.nextTroopInfo;
    // Without tables, a cache or a troop number, nothing opens and the result is 0.
    if (!world.tables || !world.troopCache || info.troop < 0) return 0;
    rules::TroopCursor table(*world.tables);
    // The table row must select and be in use; only then does the dialog open.
    if (!table.Select(std::uint16_t(info.troop)) || !table.GetRecord()->IsUsed()) return 0;
    RegisterOrganizeWindows();
    SetTroopInfoExtraFlag(world,
                          info.exchangeFlag != 0 || table.GetCarrier() != rules::kNoTroop ? 1 : 0);
    rules::CachedTroopCursor troop(*world.tables, *world.troopCache);
    // Selecting before the dialog puts the troop's copy in the cache for the window to show.
    SelectCached(troop, info);
    const intptr_t result = TroopInfoDialog::Run(world, owner, kOrganizeDialog);
    // The order is issued only after 決定 and only when the cached copy still selects.
    if (result == 1 && SelectCached(troop, info)) {
        const std::array<std::uint8_t, 38> block = BuildMemberSettingsPayload(troop);
        // supplyAfter is 1 only for weapon exchange.
        const std::uint16_t supplyAfter = info.exchangeFlag != 0 ? 1 : 0;
        IssueMemberSettings(world, std::uint16_t(info.troop), supplyAfter, block);
    }
    // The copy held the dialog's edits (kept or cancelled): the next look at the troop reads the
    // table again, where the order puts the settings.
    troop.ResetCache();
    SetTroopInfoExtraFlag(world, 0);
    return result == 1 ? 1 : 0;
}

namespace {

// Runs the dialog with the simulation's dialog bit held, so no clock step runs meanwhile.
int RunHoldingBusyBit(OrganizeWorld& world, ui::Hwnd owner) {
    sim::Simulation* simulation = world.simulation;
    if (simulation) simulation->SetBusyBit(sim::kBusyDialog, 1);
    const int result = RunTroopInfoDialog(world, owner);
    // Cleared whatever the dialog returned; with no simulation nothing is held.
    if (simulation) simulation->SetBusyBit(sim::kBusyDialog, 0);
    return result;
}

}  // namespace

int ShowTroopInfo(ui::Hwnd owner, std::uint8_t country, std::uint16_t troop, int mode) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    if (!world) return 0;
    SetTroopInfoTitle(*world, ToSjis("部隊情報").c_str());
    int index = troop;
    // With mode 0, a number below kTroopsPerCountry is local to the country: country 2, troop 5
    // gives row 2 * 40 + 5 = 85. Any other mode, or a larger number, is used as the table row
    // itself.
    if (index < rules::kTroopsPerCountry && mode == 0) index = country * rules::kTroopsPerCountry + index;
    SetTroopInfoParams(*world, index, mode, 0, country, 0);
    return RunHoldingBusyBit(*world, owner);
}

int ShowWeaponExchange(ui::Hwnd owner, std::uint16_t troop) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    if (!world) return 0;
    SetTroopInfoTitle(*world, ToSjis("武装交換").c_str());
    // The country comes from the troop's table row and stays 0 when there are no tables or the
    // troop does not select.
    int country = 0;
    if (world->tables) {
        rules::TroopCursor troops(*world->tables);
        if (troops.Select(troop)) country = troops.GetCountry();
    }
    // Page 8 (武装) and exchange flag 8 give the one-tab weapon-exchange layout.
    SetTroopInfoParams(*world, troop, 0, kWeaponPage, country, kExchangeFlag);
    return RunHoldingBusyBit(*world, owner);
}

}  // namespace zv::organize
