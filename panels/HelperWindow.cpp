/*
 * Lists the player's troops whose request is pending and not excluded in a child panel, and lets
 * the user withdraw the chosen request. It also runs a modal dialog that picks a reinforcement
 * troop for a hex. RequestReinforcements checks that the country is in play, that production is
 * enabled and that some troop is eligible. It then registers the dialog template, marks the world
 * busy and runs the dialog. If a troop is chosen, it places that troop, builds order 46 and sends
 * TroopListRefresh to the helper window so the panel refills. The panel's rows vector maps each
 * list row to a force troop index, and the list and the vector are always rebuilt together.
 */
#include "panels/HelperWindow.h"

#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/ListViewRows.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/ListRows.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelWorld.h"
#include "panels/ToolBar.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/context/GameContext.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/troops/Placement.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"
#include "shell/MessageTypes.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowRegistry.h"
#include "simulation/CommandRecords.h"
#include "simulation/Judgement.h"
#include "simulation/Production.h"
#include "simulation/Simulation.h"

namespace zv::panels {

namespace {

constexpr const char* kHelperClass = "HelperWindow";
constexpr int kHelperWidth = 194;

// The request the reinforcement dialog is choosing for, in the world it lists troops of.
struct ReinforcementRequest {
    PanelWorld& world;
    std::uint8_t country = 0;
    std::uint16_t hex = rules::kNoHex;
    // Nonzero makes IsReinforcementEligible require a free hex whose site serves the troop, even
    // for a high-altitude troop.
    int siteFlag = 0;
};

// Resets the pointer to null, so a second call, or a call before any attach, does nothing.
void FreeMarks(ui::ImageList*& marks) {
    if (marks != nullptr) ui::ImageList_Destroy(marks);
    marks = nullptr;
}

// Only the player country is set; every other field keeps its default.
rules::GameContextEnv PanelContextEnv() {
    rules::GameContextEnv env;
    env.playerCountry = fw::GetPlayerCountry();
    return env;
}

// Countries above 3 are rejected before Select is tried; otherwise the country's state must be
// kCountryInPlay.
bool CountryAtWar(rules::TableDirectory& tables, std::uint8_t c) {
    rules::CountryCursor country(tables);
    return c < 4 && country.Select(c) && country.GetState() == sim::kCountryInPlay;
}

// The site on the hex serves the troop: its kind's land class sells and supplies (3 in the top
// four bits) to one of the troop's kind types. A hex without a site, or with a site of a kind
// the tables do not know, serves nobody.
bool SiteServes(rules::GameContext& ctx, rules::ForceCursor& force) {
    const std::uint16_t site = ctx.GetHexSiteIndex();
    if (site == rules::kNoSiteIndex || !ctx.Sites().Select(site)) return false;
    const std::uint8_t kind = ctx.Sites().GetKind();
    if (kind >= rules::kSiteKindCount) return false;
    rules::LandKindCursor& lands = ctx.LandKinds();
    if (!lands.Select(rules::kFirstSiteClass + kind)) return false;
    const std::uint16_t flags = lands.GetSupplyFlag();
    // For example, flags 0x3006 with class bits 0x0002 serve the troop, while 0x2006 fails on the
    // top nibble.
    return ((flags >> 12) & 0xF) == 3 && (flags & 0x0FFF & rules::GetUnitKindClassBits(force)) != 0;
}

// The low byte is x and the high byte is y, so 0x0305 prints "( 5, 3)". An x of 0xFF, or any value
// above 65279 (high byte 0xFF), prints the placeholder.
std::string HexText(std::uint16_t hex) {
    if ((hex & 0xFF) == 0xFF || hex > 65279) return "(--,--)";
    return Format("(%2d,%2d)", hex & 0xFF, hex >> 8);
}

std::string TroopName(rules::TroopCursor& troop) {
    return core::SjisToUtf8(troop.GetName());
}

void AddTroopColumns(ui::Hwnd list) {
    ui::Rect r{};
    ui::GetClientRect(list, &r);
    // The three widths add up to 30 units plus 4 pixels. A client width of 190 gives w = 6 and
    // columns of 84, 48 and 52.
    const int w = (r.right - r.left) / 30;
    AddListColumn(list, 0, "部隊名", 14 * w);
    AddListColumn(list, 1, "座  標", 8 * w);
    AddListColumn(list, 2, "状  態", 8 * w + 4);
}

// ---- The helper window.

// The helper window: the troop of each row, the chosen row and the row marks.
class HelperPanel final : public ui::WindowBase<HelperPanel, PanelWorld> {
  public:
    static constexpr ui::WindowDesc kDesc =
        WithBackground(PanelDesc(kHelperClass, ui::WS_CHILD), kPanelGray);
    using Messages = ui::Handles<msg::TroopListRefresh>;
    using WindowBase::WindowBase;

    const std::vector<std::uint16_t>& Rows() const { return helper_.rows; }

    // Only the row index survives a refill, and only while it is still in range. Otherwise the
    // selection is dropped and the withdraw button is disabled.
    int On(msg::TroopListRefresh) {
        const ui::Hwnd h = Handle();
        FillHelperList(h);
        if (!RowHasTroop(helper_.selected)) {
            helper_.selected = -1;
            SetWithdrawEnabled(h, false);
        }
        return 1;
    }

  private:
    ui::Hwnd HelperList(ui::Hwnd h) { return ui::GetDlgItem(h, IDC_HELPER_LIST); }

    void SetWithdrawEnabled(ui::Hwnd h, bool on) {
        ui::EnableWindow(ui::GetDlgItem(h, IDC_HELPER_WITHDRAW), on);
    }

    void FillHelperList(ui::Hwnd h) {
        const ui::Hwnd list = HelperList(h);
        // The list and rows_ are cleared together, so list row i stays the troop at rows[i].
        ClearListRows(list);
        helper_.rows.clear();
        rules::TableDirectory* tables = Context().tables;
        const std::uint8_t c = fw::GetPlayerCountry();
        // With no tables, or with the player's country not in play, the panel stays empty.
        if (tables == nullptr || !CountryAtWar(*tables, c)) return;
        rules::ForceCursor force(*tables, c);
        force.SelectSlot(c);
        for (std::uint16_t i = 0; i < rules::kForceTroopCount; ++i) {
            if (!force.SelectForceTroop(i) || !force.GetRecord()->IsUsed()) continue;
            const std::uint16_t flags = force.GetStateFlags();
            // A troop is shown only while its request is pending and it is not excluded.
            // Withdrawing clears the pending bit, so that troop drops out on the next fill.
            if (!(flags & kRequestPending) || (flags & kRequestExcluded)) continue;
            AddListRow(list,
                       {TroopName(force), HexText(force.GetHexValue()), force.GetStatusText(0, c)},
                       TroopMarkImage(c, rules::GetShownPicture(force)));
            helper_.rows.push_back(i);
        }
    }

    bool RowHasTroop(int row) { return row >= 0 && row < int(helper_.rows.size()); }

    // Reads the flag from the tables again instead of trusting the list, which may be older than
    // the last change to the troop.
    bool RequestStillPending(std::uint16_t troop) {
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return false;
        const std::uint8_t c = fw::GetPlayerCountry();
        rules::ForceCursor force(*tables, c);
        force.SelectSlot(c);
        return force.SelectForceTroop(troop) && (force.GetStateFlags() & kRequestPending);
    }

    void LayOutHelper(ui::Hwnd h) {
        // The room below the window's own top in its parent: a page of the table group stands
        // under the tabs, and its parent's whole height would put the button past the foot.
        ui::Rect pr{};
        int top = 0;
        if (ui::Hwnd parent = ui::GetParent(h)) {
            ui::GetClientRect(parent, &pr);
            ui::Rect wr{};
            ui::GetWindowRect(h, &wr);
            ui::Point corner{wr.left, wr.top};
            ui::ScreenToClient(parent, &corner);
            top = std::max(0, corner.y);
        }
        // Rounds the room down to a multiple of 16. With a parent bottom of 500 and a top of 30,
        // 470 becomes 464, and both the list height and the button's y become 420.
        const int height = ((pr.bottom - top) / 16) * 16;
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, kHelperWidth, height,
                         ui::SWP_NOMOVE | ui::SWP_NOZORDER);
        ui::MoveWindow(HelperList(h), 0, 0, kHelperWidth, std::max(0, height - 44), true);
        ui::MoveWindow(ui::GetDlgItem(h, IDC_HELPER_WITHDRAW), 115, std::max(0, height - 44), 70,
                       22, true);
    }

    // The tables are changed before the simulation order is built and before the refill. As a
    // result, the refill no longer finds the pending bit and the troop disappears from the list.
    void WithdrawSelected(ui::Hwnd h) {
        if (!RowHasTroop(helper_.selected)) return;
        const std::uint16_t troop = helper_.rows[helper_.selected];
        const std::uint8_t c = fw::GetPlayerCountry();
        if (rules::TableDirectory* tables = Context().tables) {
            rules::ForceCursor force(*tables, c);
            force.SelectSlot(c);
            if (force.SelectForceTroop(troop)) {
                force.SetStateFlags(std::uint16_t(force.GetStateFlags() & ~kRequestPending));
                force.GetRecord()->SetHex(rules::kNoHex);
            }
        }
        if (Context().simulation) sim::BuildOrder39(*Context().simulation, troop, c);
        FillHelperList(h);
        helper_.selected = -1;
        SetWithdrawEnabled(h, false);
    }

    // The list starts 436 high with the button just below it, inside a 196×480 window;
    // LayOutHelper replaces these sizes on the first resize or show. Marks are freed before
    // attaching so that a second creation does not keep the old list.
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        const ui::Hwnd list = fw::CreateListViewCtl(
            h, IDC_HELPER_LIST, 0, 0, kHelperWidth, 436,
            ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::LVS_REPORT | ui::LVS_SINGLESEL |
                ui::LVS_SHOWSELALWAYS | ui::LVS_OWNERDRAWFIXED | ui::LVS_NOSORTHEADER);
        ui::Hwnd button = ui::CreateWindowEx(0, "BUTTON", core::Utf8ToSjis("要請破棄"),
                                             ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_PUSHBUTTON, 115,
                                             436, 70, 22, h, IDC_HELPER_WITHDRAW, nullptr, nullptr);
        ui::EnableWindow(button, false);
        AddTroopColumns(list);
        FreeMarks(helper_.marks);
        helper_.marks = AttachTroopMarks(list);
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, 196, 480, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
        helper_.selected = -1;
        helper_.rows.clear();
        return true;
    }
    // Relays out and refills on every resize, so the list follows any change in the parent's
    // height.
    void OnSize(uint32_t, ui::Size) override {
        LayOutHelper(Handle());
        FillHelperList(Handle());
    }
    // Clears the marks and rows and calls ForgetWindowOfKind for this handle. This pairs with the
    // GetWindowOfKind lookups in RequestReinforcements and HelperWindowRows.
    void OnDestroy() override {
        FreeMarks(helper_.marks);
        helper_.rows.clear();
        helper_.selected = -1;
        shell::ForgetWindowOfKind(shell::WindowKind::HelperWindow, Handle());
    }
    // Click, right click and drag start all set the selection. A hit outside the rows clears it,
    // and the button turns on only while the troop's request is still pending.
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        if (hdr.idFrom != IDC_HELPER_LIST ||
            (hdr.code != ui::NM_CLICK && hdr.code != ui::NM_RCLICK &&
             hdr.code != ui::LVN_BEGINDRAG))
            return Default();
        const int row = ui::NotifyRecord<ui::NmListView>(hdr).iItem;
        if (!RowHasTroop(row)) {
            helper_.selected = -1;
            SetWithdrawEnabled(Handle(), false);
        } else {
            helper_.selected = row;
            SetWithdrawEnabled(Handle(), RequestStillPending(helper_.rows[row]));
        }
        return 0;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == IDC_HELPER_WITHDRAW) {
            WithdrawSelected(Handle());
            return;
        }
        Default();
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            // A nonzero wParam means the panel is being shown. It is relaid out and refilled then,
            // because hidden pages receive no refresh of their own.
            case ui::WM_SHOWWINDOW:
                if (w != 0) {
                    LayOutHelper(Handle());
                    FillHelperList(Handle());
                }
                return 0;
            // The list is owner-drawn, so its rows are painted only through this path.
            case ui::WM_DRAWITEM:
                fw::DrawOwnerDrawItem(Handle(), int(w),
                                      reinterpret_cast<const ui::DrawItemStruct*>(l), 10);
                return 1;
            default:
                return Default();
        }
    }

  private:
    // rows holds one force troop index per list row; selected is a row index, with -1 meaning
    // none. marks is the list's image list, owned here and freed on destroy or re-creation.
    struct {
        std::vector<std::uint16_t> rows;
        int selected = -1;
        ui::ImageList* marks = nullptr;
    } helper_;
};

// ---- Dialog 351.

// The troops that may come in at the request's hex; it ends with the chosen troop, or
// kNoTroop.
class ReinforcementDialog final : public ui::DialogBase<ReinforcementDialog, ReinforcementRequest> {
  public:
    using DialogBase::DialogBase;

  private:
    const ReinforcementRequest& Request() const { return Context(); }

    // rows_ comes from the same EligibleReinforcements test that RequestReinforcements used to
    // decide whether to open. Those troops are never on the map, so the coordinate column always
    // shows the placeholder.
    bool OnInit() override {
        const ui::Hwnd dlg = Handle();
        const ui::Hwnd list = Item(IDC_REINFORCE_LIST);
        AddTroopColumns(list);
        FreeMarks(marks_);
        marks_ = AttachTroopMarks(list);
        rows_.clear();
        const ReinforcementRequest& request = Request();
        if (rules::TableDirectory* tables = request.world.tables) {
            rows_ = EligibleReinforcements(*tables, request.country, request.hex, request.siteFlag);
            rules::ForceCursor force(*tables, request.country);
            force.SelectSlot(request.country);
            for (std::uint16_t t : rows_) {
                force.SelectForceTroop(t);
                AddListRow(list,
                           {TroopName(force), "(--,--)", force.GetStatusText(0, request.country)},
                           TroopMarkImage(request.country, rules::GetShownPicture(force)));
            }
        }
        // The count static shows the number of listed troops, right-aligned in three places.
        ui::SetDlgItemText(dlg, IDC_REINFORCE_COUNT, Format("%3d", int(rows_.size())));
        ui::Rect r{};
        ui::GetWindowRect(dlg, &r);
        fw::CenterWindowOnScreen(dlg, r.right - r.left, r.bottom - r.top, ui::SWP_NOZORDER);
        selected_ = -1;
        SetSendEnabled(false);
        return true;
    }

    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        if (hdr.idFrom != IDC_REINFORCE_LIST ||
            (hdr.code != ui::NM_CLICK && hdr.code != ui::NM_RCLICK &&
             hdr.code != ui::LVN_BEGINDRAG)) {
            Default();
            return 0;
        }
        const int row = ui::NotifyRecord<ui::NmListView>(hdr).iItem;
        // A hit outside the rows clears the selection, and the send button follows whether a row
        // is chosen.
        selected_ = (row >= 0 && row < int(rows_.size())) ? row : -1;
        SetSendEnabled(selected_ >= 0);
        return 0;
    }

    void OnCommand(int id, int, ui::Hwnd) override {
        switch (id) {
            case IDC_REINFORCE_SEND: {
                // The button is disabled without a selection, but a send without one still ends
                // the dialog with kNoTroop.
                if (selected_ < 0) {
                    End(rules::kNoTroop);
                    return;
                }
                const std::uint16_t troop = rows_[size_t(selected_)];
                // A troop with any headquarters member cannot be sent. A message box is shown and
                // the dialog stays open so another row can be chosen.
                if (HasHeadquarters(troop)) {
                    ui::MessageBox(Handle(), core::Utf8ToSjis("司令部は増援できません。"),
                                   shell::kGameTitle, ui::MB_OK);
                    return;
                }
                End(troop);
                return;
            }
            case ui::IDCANCEL:
                End(rules::kNoTroop);
                return;
            default:
                Default();
        }
    }
    void OnClose() override { End(rules::kNoTroop); }
    void OnDestroy() override { FreeMarks(marks_); }
    // Messages other than WM_DRAWITEM return 0 without passing through Default.
    intptr_t OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (msg != ui::WM_DRAWITEM) return 0;
        fw::DrawOwnerDrawItem(Handle(), int(w), reinterpret_cast<const ui::DrawItemStruct*>(l), 10);
        return 1;
    }

    // Uses a fresh cursor on the request's country. Without tables, or for a troop index that
    // cannot be selected, the answer is false.
    bool HasHeadquarters(std::uint16_t troop) const {
        const ReinforcementRequest& request = Request();
        rules::TableDirectory* tables = request.world.tables;
        if (tables == nullptr) return false;
        rules::ForceCursor force(*tables, request.country);
        force.SelectSlot(request.country);
        return force.SelectForceTroop(troop) && rules::CountHqMembers(force) > 0;
    }

    void SetSendEnabled(bool on) { ui::EnableWindow(Item(IDC_REINFORCE_SEND), on); }

    std::vector<std::uint16_t> rows_;
    int selected_ = -1;
    ui::ImageList* marks_ = nullptr;
};

}  // namespace

// Eligibility, in order: the troop must be used and carry neither request flag. When listing, it
// must not be on the map. The hex at x,y must exist, and its terrain class must be in range for
// the altitude layer. The troop's move cost there must be neither 0 nor 255. Troops with any class
// 6 member use the default terrain mask instead of their own table.
bool IsReinforcementEligible(rules::GameContext& ctx, rules::ForceCursor& force,
                             std::uint16_t troop, int x, int y, int siteFlag, bool listing) {
    if (!force.SelectForceTroop(troop) || !force.GetRecord()->IsUsed()) return false;
    const std::uint16_t flags = force.GetStateFlags();
    if (flags & (kRequestPending | kRequestExcluded)) return false;
    if (listing && (flags & rules::kTroopOnMap)) return false;
    if (!ctx.SelectHexInfoXY(x, y)) return false;
    // Altitude class 3 reads the hex's terrain from layer 1 instead of layer 0, and outside
    // siteFlag requests it also skips the occupancy and site tests.
    const bool high = force.RefreshAltitudeClass() == 3;
    const std::uint8_t terrain = ctx.GetHexTerrainClass(high ? 1 : 0);
    if (terrain >= rules::kMoveCostClasses) return false;
    std::uint8_t defaults[rules::kMoveCostClasses];
    const std::uint8_t* mask = nullptr;
    if (rules::CountMembersOfClass6(force) > 0) {
        rules::FillDefaultTerrainMask(defaults);
        mask = defaults;
    } else {
        mask = rules::GetMoveCostTable(force);
    }
    if (mask[terrain] == 0 || mask[terrain] == 255) return false;
    const bool hexFree = ctx.GetHexTroopIndex() == rules::kNoTroopIndex;
    // With siteFlag set, even a high troop needs a free hex whose site serves it.
    if (siteFlag) return hexFree && SiteServes(ctx, force);
    if (high) return true;
    return hexFree && SiteServes(ctx, force);
}

// Returns force troop indices in ascending order; a country above 3 gets an empty list. The hex
// splits into x from the low byte and y from the high byte.
std::vector<std::uint16_t> EligibleReinforcements(rules::TableDirectory& tables, std::uint8_t c,
                                                  std::uint16_t hex, int siteFlag) {
    std::vector<std::uint16_t> out;
    if (c > 3) return out;
    rules::GameContext ctx(tables, PanelContextEnv());
    rules::ForceCursor force(tables, c);
    force.SelectSlot(c);
    for (std::uint16_t i = 0; i < rules::kForceTroopCount; ++i) {
        if (IsReinforcementEligible(ctx, force, i, hex & 0xFF, hex >> 8, siteFlag, true))
            out.push_back(i);
    }
    return out;
}

// Returns the placed troop index, or kNoTroop when any check fails or the dialog ends without a
// choice.
std::uint16_t RequestReinforcements(ui::Hwnd owner, std::uint8_t country, std::uint16_t hex,
                                    int siteFlag) {
    PanelWorld* world = CurrentPanelWorld();
    rules::TableDirectory* tables = world != nullptr ? world->tables : nullptr;
    if (tables == nullptr || !CountryAtWar(*tables, country)) return rules::kNoTroop;
    {
        rules::GameContext ctx(*tables, PanelContextEnv());
        if (!sim::IsProductionEnabled(ctx)) return rules::kNoTroop;
    }
    // The dialog lists the troops that are not on the map; the same test decides whether it
    // opens, so it never opens empty.
    if (EligibleReinforcements(*tables, country, hex, siteFlag).empty()) return rules::kNoTroop;
    RegisterHelperDialogs();
    // From here to the end there is no early return, so the toolbar and busy bit set here are
    // always restored after the dialog.
    world->toolBarEnabled = 0;
    world->SetBusyBit(0, 1);
    ReinforcementRequest request{*world, country, hex, siteFlag};
    const intptr_t result = ReinforcementDialog::Run(request, owner, kReinforcementDialog);
    // Any negative result, or one at or past kForceTroopCount, is treated as no choice.
    const std::uint16_t troop =
        (result >= 0 && result < rules::kForceTroopCount) ? std::uint16_t(result) : rules::kNoTroop;
    if (troop != rules::kNoTroop) {
        rules::ForceCursor force(*tables, country);
        force.PlaceTroopAt(troop, hex, country);
        if (world->simulation) sim::BuildOrder46(*world->simulation, troop, hex, country);
        // Tells an open helper panel to refill, since the tables have just changed.
        if (ui::Hwnd helper = shell::GetWindowOfKind(shell::WindowKind::HelperWindow))
            msg::TroopListRefresh::Send(helper);
    }
    world->SetBusyBit(0, 0);
    world->toolBarEnabled = 1;
    return troop;
}

// When no helper window exists, a static empty vector is returned, so the reference is always
// valid. A panel's vector changes on every refill.
const std::vector<std::uint16_t>& HelperWindowRows() {
    static const std::vector<std::uint16_t> kNone;
    const auto* helper = HelperPanel::Of(shell::GetWindowOfKind(shell::WindowKind::HelperWindow));
    return helper ? helper->Rows() : kNone;
}

bool RegisterHelperWindowClass() {
    return HelperPanel::Register();
}

// The instance argument is ignored. Without a current panel world, no window is made and a null
// handle is returned.
ui::Hwnd CreateHelperWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    return CreatePanel<HelperPanel>(*world, "ヘルパーウインドウ", parent, menu, style);
}

void RegisterHelperDialogs() {
    // Returns early when the template is already registered, so calling this before every dialog
    // run adds only one.
    if (ui::DialogTemplate existing;
        ui::DialogRegistry::Global().Find(kReinforcementDialog, &existing))
        return;
    ui::DialogTemplate t;
    t.number = kReinforcementDialog;
    t.title = "増援部隊選択";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
    t.cx = 200;
    t.cy = 170;
    // The list has the same owner-drawn, single-selection report style as the panel list, so the
    // dialog's WM_DRAWITEM handling and AddTroopColumns apply to it too.
    t.items.push_back({IDC_REINFORCE_LIST, "SysListView32", "", 6, 6, 188, 130,
                       ui::WS_BORDER | ui::WS_TABSTOP | ui::LVS_REPORT | ui::LVS_SINGLESEL |
                           ui::LVS_SHOWSELALWAYS | ui::LVS_OWNERDRAWFIXED | ui::LVS_NOSORTHEADER});
    t.items.push_back({0, "STATIC", "残部隊数：", 6, 146, 40, 10, 0});
    t.items.push_back({IDC_REINFORCE_COUNT, "STATIC", "", 48, 146, 20, 10, 0});
    t.items.push_back({IDC_REINFORCE_SEND, "BUTTON", "増援", 90, 144, 50, 14,
                       ui::BS_DEFPUSHBUTTON | ui::WS_TABSTOP});
    t.items.push_back({ui::IDCANCEL, "BUTTON", "キャンセル", 144, 144, 50, 14, ui::WS_TABSTOP});
    ui::DialogRegistry::Global().Add(std::move(t));
}

}  // namespace zv::panels
