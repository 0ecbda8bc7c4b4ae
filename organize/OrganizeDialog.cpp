/*
 * Runs dialog 323 both as the corps editor and as the deployment screen, along with the helpers
 * that the lists, the troop display and other code call. Callers fill world.nextOrganize through
 * SetOrganizeTitle and SetOrganizeParams. The dialog object copies those into its own
 * OrganizeState, which GetOrganizeState returns while the dialog is open and nextOrganize
 * otherwise. Edits go to the working force in scratch mode: list clicks pick a troop,
 * StoreOrganizeTroop writes it back, the trash box removes troops, and a save ending writes the
 * corps to the file it came from. In deployment mode a list click chooses the troop the map
 * places, and the buttons auto-deploy, recover, start or leave.
 */
#include "organize/OrganizeDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/gui/GdiHelpers.h"
#include "framework/gui/TextFields.h"
#include "framework/gui/WindowUtilities.h"
#include "organize/AutoDeploy.h"
#include "organize/CorpsFiles.h"
#include "organize/DragDrop.h"
#include "organize/OrganizeWorld.h"
#include "organize/TroopDisplay.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/context/GameContext.h"
#include "rules/records/CachedTroopCursor.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/RuleRecords.h"
#include "rules/records/TroopRecord.h"
#include "rules/troops/Placement.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"
#include "shell/skin/SkinControls.h"
#include "simulation/Simulation.h"

namespace zv::organize {

namespace {

// The child control `id` of the dialog, also when it lies inside one of the two tab controls.
ui::Hwnd ItemOf(ui::Hwnd dialog, int id) {
    // Looks among the dialog's direct children first, then inside each tab control, and returns a
    // null handle when none of them has the id.
    if (ui::Hwnd h = ui::GetDlgItem(dialog, id)) return h;
    for (int tab : {kIdListTabs, kIdInfoTabs}) {
        if (ui::Hwnd t = ui::GetDlgItem(dialog, tab)) {
            if (ui::Hwnd h = ui::GetDlgItem(t, id)) return h;
        }
    }
    return {};
}

ui::Hwnd ListTabs(ui::Hwnd dialog) { return ui::GetDlgItem(dialog, kIdListTabs); }

ui::Hwnd Display(ui::Hwnd dialog) { return ItemOf(dialog, kIdTroopDisplay); }

// Text of an edit cut to `limit` bytes, never inside a double-byte character.
std::string EditText(ui::Hwnd dialog, int id, std::size_t limit) {
    std::string text = ui::GetDlgItemText(dialog, id);
    std::size_t n = 0;
    while (n < text.size() && n < limit) {
        // A Shift JIS lead byte (0x81-0x9F or 0xE0-0xFC) takes two bytes. Example: the text 'A',
        // one double-byte character, 'B' keeps 3 bytes with limit 3, but only 'A' with limit 2,
        // because the pair would cross the limit.
        const std::size_t step =
            (static_cast<unsigned char>(text[n]) >= 0x81 &&
             (static_cast<unsigned char>(text[n]) <= 0x9F ||
              (static_cast<unsigned char>(text[n]) >= 0xE0 &&
               static_cast<unsigned char>(text[n]) <= 0xFC)))
                ? 2
                : 1;
        if (n + step > limit) break;
        n += step;
    }
    // A lone lead byte at the end can push n one past the size; min keeps the resize within the
    // text.
    text.resize(std::min(n, text.size()));
    return text;
}

int Ask(ui::Hwnd dialog, const std::string& text, const std::string& caption) {
    return OrganizeMessageBox(dialog, text, caption, ui::MB_YESNO);
}

int ComboCode(ui::Hwnd dialog) {
    const auto sel = ui::SendDlgItemMessage(dialog, kIdAltitudeCombo, ui::CB_GETCURSEL, 0, 0);
    // Combo index 0 is altitude code 1; no selection gives 0.
    return sel < 0 ? 0 : int(sel) + 1;
}

void ForgetScratch(OrganizeWorld& world) {
    // Without a workspace there is no scratch copy to forget.
    if (world.workspace) rules::ForgetForceScratchCopy(*world.workspace);
}

rules::GameContext MakeContext(OrganizeWorld& world) {
    OrganizeWorld& w = world;
    // Uses the running simulation's environment when there is one; otherwise the context is for
    // the local player with no environment.
    return rules::GameContext(*w.tables, w.simulation ? w.simulation->ContextEnv()
                                                      : rules::GameContextEnv{nullptr, w.playerCountry});
}

// Dialog 323 in corps editing and in deployment mode. The object owns the dialog's state: the
// fonts, the lists' image lists, the list tab's own procedure and the OrganizeState the lists
// and the troop display read through GetOrganizeState while it is open.
class OrganizeDialog final : public ui::DialogBase<OrganizeDialog, OrganizeWorld> {
  public:
    // Fields that are not copied (fonts, image lists, country, altitude, row tables) start at
    // their defaults, and OnInit sets them.
    OrganizeDialog(ui::Hwnd dialog, OrganizeWorld& world) : DialogBase(dialog, world) {
        // The caller's parameters for this opening; the rest starts afresh.
        const OrganizeState& next = world.nextOrganize;
        s_.title = next.title;
        s_.selectedTroop = next.selectedTroop;
        s_.corpsFlag = next.corpsFlag;
        s_.infoPage = next.infoPage;
        s_.scope = next.scope;
        s_.deployFlag = next.deployFlag;
        s_.editingFlag = next.editingFlag;
        s_.packChoiceFlag = next.packChoiceFlag;
    }

    using Messages = ui::Handles<msg::OrganizeDiscard, msg::PlacementChanged>;
    void On(msg::OrganizeDiscard, const void* payload);
    // Placement changes matter only in deployment mode, and the map is not rebuilt for them.
    void On(msg::PlacementChanged) {
        if (s_.deployFlag == 1) AfterPlacementChange(false);
    }

    OrganizeState& State() { return s_; }
    ui::WndProc TabProc() const { return tabProc_; }

  private:
    void RefreshDisplay() {
        if (ui::Hwnd d = Display(Handle())) msg::TroopInfoRefresh::Send(d);
    }
    void StopTimer() {
        // The button timer runs only in editing mode (deployFlag 0), where the registration
        // buttons exist to update.
        if (s_.deployFlag == 0) ui::KillTimer(Handle(), kButtonTimer);
    }
    void StartTimer() {
        // Every 100 ms OnTimer recomputes the button state from the current selection.
        if (s_.deployFlag == 0) ui::SetTimer(Handle(), kButtonTimer, 100, nullptr);
    }
    void EnableRegistrationButtons(bool on) {
        for (int id : {kIdChangeEntry, kIdRegisterTemplate, kIdRegisterTroop}) {
            if (ui::Hwnd b = ui::GetDlgItem(Handle(), id)) ui::EnableWindow(b, on);
        }
    }

    bool OnInit() override;
    ui::LResult OnNotify(const ui::NmHdr& hdr) override;
    void OnCommand(int id, int code, ui::Hwnd control) override;
    void OnTimer(std::uintptr_t) override { UpdateOrganizeButtons(Context(), Handle()); }
    void OnLButtonUp(ui::Point at, std::uint32_t keys) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnRegister(int id);
    void OnAltitudeChange();
    void OnListNotify(const ui::NmHdr& hdr);

    // Deployment mode.
    ui::Hwnd DeploymentMap() { return ItemOf(Display(Handle()), kIdMapView); }
    void SetPlacementTroop(std::uint16_t troop) {
        // Tells the map view inside the troop display which troop to place (kNoTroop for none) and
        // for which country.
        if (ui::Hwnd map = DeploymentMap())
            msg::MapSetPlacementTroop::Send(map, troop,
                                            static_cast<std::uint8_t>(s_.playerCountry));
    }
    void AfterPlacementChange(bool rebuildMap);
    void OnDeployListClick(ui::Hwnd list, int row);
    void OnReturnToTitle(ui::Hwnd from);
    bool OnDeployCommand(int id, ui::Hwnd control);

    OrganizeState s_;
    ui::WndProc tabProc_ = nullptr;
};

OrganizeDialog* OpenDialog(OrganizeWorld& world) {
    // Null when no organisation dialog is open, which makes GetOrganizeState fall back to
    // nextOrganize.
    return OrganizeDialog::Of(world.organizeDialog);
}

// The tab control of the lists passes its lists' notifications on to the dialog.
ui::LResult ListTabProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    // Notifications from the tab control itself stay with it, while those from its child lists go
    // to the dialog, whose OnNotify handles the lists.
    if (msg == ui::WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const ui::NmHdr*>(l);
        if (hdr && hdr->hwndFrom != h) return ui::SendMessage(ui::GetParent(h), msg, w, l);
    }
    // The lists' owner-draw requests go up to the dialog as well.
    if (msg == ui::WM_DRAWITEM) return ui::SendMessage(ui::GetParent(h), msg, w, l);
    // Only the organisation dialog puts this procedure on its tab, and takes it off again
    // before the dialog's object goes.
    const OrganizeDialog* dialog = OrganizeDialog::Of(ui::GetParent(h));
    if (!dialog || !dialog->TabProc()) return ui::DefWindowProc(h, msg, w, l);
    return ui::CallWindowProc(dialog->TabProc(), h, msg, w, l);
}

bool OrganizeDialog::OnInit() {
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    // Set before anything else, because the fill and select helpers below call GetOrganizeState,
    // which must already find this object.
    world.organizeDialog = dialog;
    s_.dialog = dialog;
    s_.smallFont = fw::CreateJapaneseFont(10, 1, 0);
    s_.largeFont = fw::CreateJapaneseFont(12, 1, 0);
    LayoutOrganizeDialog(world, dialog, &s_.smallFont, &s_.largeFont);
    if (ui::Hwnd tabs = ListTabs(dialog)) {
        // The old procedure is kept so ListTabProc can forward to it and OnDestroy can put it
        // back.
        tabProc_ = reinterpret_cast<ui::WndProc>(
            ui::SetWindowLongPtr(tabs, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&ListTabProc)));
    }
    s_.unitImages = AttachListImagesB(ListTabs(dialog), kIdUnitList, nullptr);
    s_.troopImages = AttachListImagesA(ListTabs(dialog), kIdTroopList, nullptr);
    s_.templateImages = AttachListImagesA(ListTabs(dialog), kIdTemplateList, nullptr);
    ShowOrganizeListTab(world, dialog, 0);
    s_.altitudeClass = 1;
    s_.altitudeCode = 1;
    s_.listTab = 0;
    // Scratch mode begins before the lists are filled; RunOrganizeDialog ends it after the dialog
    // closes.
    if (world.workspace) rules::BeginForceScratchMode(*world.workspace);
    {
        rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
        fc.SelectSlot(kWorkingForce);
        // The unit list opens at altitude code 1, filtered by the working force's production type.
        FillOrganizeUnitList(world, ListTabs(dialog), kIdUnitList, 1, fc.GetProductionType());
    }
    FillOrganizeTroopLists(world, ListTabs(dialog), kWorkingForce);
    // A selectedTroop that is negative, unselectable or unused becomes a new troop in the first
    // free slot.
    SelectOrganizeTroop(world, dialog, s_.selectedTroop, s_.corpsFlag, s_.listTab);
    RefreshDisplay();
    ui::SendDlgItemMessage(dialog, kIdInfoTabs, ui::TCM_SETCURSEL, s_.infoPage, 0);
    // Set before the deployment branch, which uses it for the map rebuild and the budget.
    s_.playerCountry = world.playerCountry;
    // Deployment opens on list tab 1.
    if (s_.deployFlag == 1) {
        ui::SendDlgItemMessage(dialog, kIdListTabs, ui::TCM_SETCURSEL, 1, 0);
        s_.listTab = 1;
        ShowOrganizeListTab(world, dialog, 1);
        if (ui::Hwnd map = DeploymentMap()) {
            msg::MapRebuild::Send(map, static_cast<int>(s_.playerCountry));
        }
        // The host starts once every player has arranged its troops.
        if (world.singlePlay == 0 && world.isSessionHost && world.isSessionHost()) {
            // The host's start button stays off until EnableOrganizeGameStart turns it on.
            ui::EnableWindow(ui::GetDlgItem(dialog, kIdGameStart), false);
        }
        ShowDeploymentBudget(world, dialog);
    }
    // All registration buttons start disabled; the timer enables them as the selection allows.
    SetOrganizeButtonState(dialog, 0);
    // The dialog takes the capture for drags begun in its lists and in the troop display, and its
    // OnLButtonUp forwards the release.
    world.drag.SetDragOwner(dialog);
    StartTimer();
    return false;
}

ui::LResult OrganizeDialog::OnNotify(const ui::NmHdr& hdr) {
    const ui::Hwnd dialog = Handle();
    // A new info page redraws the display; a new list tab shows the other list. Every other
    // notification goes to the list handling.
    if (int(hdr.idFrom) == kIdInfoTabs && hdr.code == ui::TCN_SELCHANGE) {
        s_.infoPage = std::uint16_t(ui::SendDlgItemMessage(dialog, kIdInfoTabs, ui::TCM_GETCURSEL, 0, 0));
        RefreshDisplay();
    } else if (int(hdr.idFrom) == kIdListTabs && hdr.code == ui::TCN_SELCHANGE) {
        s_.listTab = int(ui::SendDlgItemMessage(dialog, kIdListTabs, ui::TCM_GETCURSEL, 0, 0));
        ShowOrganizeListTab(Context(), dialog, s_.listTab);
    } else {
        OnListNotify(hdr);
    }
    return 0;
}

void OrganizeDialog::OnCommand(int id, int code, ui::Hwnd control) {
    const ui::Hwnd dialog = Handle();
    // In deployment mode the deployment buttons come first; an id they do not take falls through
    // to the shared handling below.
    if (s_.deployFlag == 1 && OnDeployCommand(id, control)) return;
    switch (id) {
        case kIdRegisterTroop:
        case kIdRegisterTemplate:
        case kIdChangeEntry:
            // Registration belongs to editing mode only; in deployment the ids are swallowed.
            if (s_.deployFlag == 0) OnRegister(id);
            return;
        case kIdAltitudeCombo:
            if (code == ui::CBN_SELCHANGE) OnAltitudeChange();
            return;
        case kIdCancel:
            if (Ask(dialog, "変更した内容が失われます。よろしいですか？", kOrganizeCaption) == ui::IDYES)
                End(0);
            return;
        // Result 1 makes RunOrganizeDialog save the corps; kIdCancel above ends with 0 after
        // asking.
        case kIdSaveAndClose:
            End(1);
            return;
        case kIdTransform:
            SetOrganizeTransformFlag(Context(), 0);
            RefreshDisplay();
            return;
        case ui::IDOK:
        case ui::IDCANCEL:
            // Enter and Esc belong to the chat window; the dialog stays open.
            if (ui::Hwnd chat = shell::GetWindowOfKind(shell::WindowKind::ChatWindow)) {
                ui::SendMessage(chat, ui::WM_COMMAND, ui::MakeWParam(id, 0), 0);
            }
            return;
        default:
            Default();
    }
}

// kind 0 registers a troop, 1 a template, and 2 changes the selected entry. The timer and buttons
// are off during the questions, and every exit goes through done(), which restarts the timer; its
// next tick re-enables the buttons for the current state.
void OrganizeDialog::OnRegister(int id) {
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    StopTimer();
    EnableRegistrationButtons(false);
    const int kind = id == kIdRegisterTroop ? 0 : id == kIdRegisterTemplate ? 1 : 2;
    auto done = [&] { StartTimer(); };
    if (kind != 2) {
        const int listId = kind == 0 ? kIdTroopList : kIdTemplateList;
        const auto rows = ui::SendMessage(ItemOf(dialog, listId), ui::LVM_GETITEMCOUNT, 0, 0);
        // The list's row count is checked against the limit before anything is asked; a change
        // (kind 2) has no limit.
        if (rows > kRegisterLimit) {
            Tell(dialog, kind == 0 ? "部隊の登録は８０部隊までしかできません。"
                                   : "ひな型の登録は８０部隊までしかできません。");
            return done();
        }
    }
    // The name is cut to 25 bytes on a character boundary and then has its spaces stripped, so an
    // all-space name counts as empty.
    const std::string name = fw::StripSpaces(EditText(dialog, kIdTroopName, 25).c_str());
    if (name.empty()) {
        Tell(dialog, "部隊名称が設定されていません。");
        return done();
    }
    const std::string shown = ToUtf8(name);
    const std::string question =
        kind == 0   ? "名称：" + shown + "で部隊登録します。よろしいですか"
        : kind == 1 ? "名称：" + shown + "でひな型登録します。よろしいですか"
                    : std::string("内容を変更します。よろしいですか");
    const char* caption = kind == 0 ? "部隊登録" : kind == 1 ? "ひな型登録" : "内容変更";
    if (Ask(dialog, question, caption) != ui::IDYES) return done();
    // Nowhere to store: every one of the corps' 160 troops is in use.
    if (s_.selectedTroop < 0) {
        Tell(dialog, kind == 1 ? "ひな型の登録は８０部隊までしかできません。"
                               : "部隊の登録は８０部隊までしかできません。");
        return done();
    }
    RefreshDisplay();
    // The class is taken from the combo as it is now. Example: combo index 2 gives code 3, which
    // gives class 2.
    s_.altitudeClass = AltitudeClassOfCode(ComboCode(dialog));
    const int storedClass = s_.altitudeClass;
    StoreOrganizeTroop(world, dialog, s_.selectedTroop, storedClass, kind);
    FillOrganizeTroopLists(world, ListTabs(dialog), kWorkingForce);
    // After storing, the selection returns to a new troop in the first free slot, with a default
    // name for the stored class.
    s_.selectedTroop = -1;
    ShowOrganizeCounters(world, dialog);
    SelectOrganizeTroop(world, dialog, -1, s_.corpsFlag, s_.listTab);
    SetDefaultTroopName(world, dialog, storedClass);
    RefreshDisplay();
    done();
}

void OrganizeDialog::OnAltitudeChange() {
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    const int n = int(ui::SendDlgItemMessage(dialog, kIdAltitudeCombo, ui::CB_GETCURSEL, 0, 0));
    auto applyNew = [&] {
        // Only combo indices 0-5 (codes 1-6) are applied; anything else changes nothing.
        if (n < 0 || n > 5) return;
        s_.altitudeCode = std::uint8_t(n + 1);
        s_.altitudeClass = AltitudeClassOfCode(n + 1);
        SetDefaultTroopName(world, dialog, s_.altitudeClass);
        FillOrganizeUnitList(world, ListTabs(dialog), kIdUnitList, n + 1, kKeepUnitFilter);
    };
    // Without a selected troop the change applies at once and the timer is left as it was.
    if (s_.selectedTroop < 0) return applyNew();
    // c is the code of the first member with an altitude class, or 0 for a troop without one,
    // which may change freely.
    const int c = GetScratchAltitudeCode(world);
    StopTimer();
    EnableRegistrationButtons(false);
    if (c == 0) {
        applyNew();
    } else if (n != c - 1) {
        if (Ask(dialog, "高度を変更すると小隊エリアがクリアされます。よろしいですか？", "部隊構成") !=
            ui::IDYES) {
            FillOrganizeUnitList(world, ListTabs(dialog), kIdUnitList, c, kKeepUnitFilter);
            ui::SendDlgItemMessage(dialog, kIdAltitudeCombo, ui::CB_SETCURSEL, ui::WParam(c - 1), 0);
        } else {
            applyNew();
            rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
            if (fc.SelectTroop(std::uint16_t(s_.selectedTroop))) {
                for (int slot = 0; slot < 6; ++slot) rules::RemoveMember(fc, slot);
            }
            RefreshDisplay();
            s_.selectedTroop = -1;
            SelectOrganizeTroop(world, dialog, -1, s_.corpsFlag, s_.listTab);
            RefreshDisplay();
        }
    }
    StartTimer();
}

void OrganizeDialog::On(msg::OrganizeDiscard, const void* payload) {
    // A discard without a payload is ignored here.
    if (!payload) return;
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    std::uint16_t index = 0;
    // The payload is the u16 force troop index that the troop list drag stored; memcpy reads it
    // whatever its alignment.
    std::memcpy(&index, payload, 2);
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    if (!fc.SelectForceTroop(index)) return;
    fc.ResetCurrentTroop();
    // A scratch copy of the discarded troop must not come back as the new troop.
    ForgetScratch(world);
    FillOrganizeTroopLists(world, ListTabs(dialog), kWorkingForce);
    // The first free slot becomes where a new troop is entered, or -1 when the corps is full.
    const std::uint16_t free = fc.FindFreeTroopSlot();
    s_.newTroopSlot = free == rules::kNoTroop ? -1 : std::int16_t(free);
    s_.selectedTroop = -1;
    ShowOrganizeCounters(world, dialog);
    SelectOrganizeTroop(world, dialog, -1, s_.corpsFlag, s_.listTab);
    RefreshDisplay();
}

void OrganizeDialog::OnLButtonUp(ui::Point at, std::uint32_t keys) {
    DragState& drag = Context().drag;
    // In editing mode the release is turned into the target's client coordinates and sent to it as
    // its own button-up, so the target ends the drag and acts.
    if (s_.editingFlag && drag.IsDragging()) {
        ui::Point p = at;
        ui::ClientToScreen(Handle(), &p);
        if (ui::Hwnd target = drag.FindDropTarget(p.x, p.y)) {
            ui::ScreenToClient(target, &p);
            ui::SendMessage(target, ui::WM_LBUTTONUP, keys, ui::MakeLParam(p.x, p.y));
        }
    }
    // Ends whatever drag is left: a release over no target, any release in deployment mode, or one
    // the target did not end. Nothing is delivered.
    drag.EndDrag(nullptr);
}

// The close box ends the dialog with 0 without asking, in either mode; after a deployment the
// game start goes back to the title and, in network play, leaves the session.
void OrganizeDialog::OnClose() { End(0); }

void OrganizeDialog::OnDestroy() {
    const ui::Hwnd dialog = Handle();
    ui::KillTimer(dialog, kButtonTimer);
    // The tab keeps working after this object goes.
    if (ui::Hwnd tabs = ListTabs(dialog); tabs && tabProc_) {
        // The tab control gets its old procedure back.
        ui::SetWindowLongPtr(tabs, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(tabProc_));
    }
    for (ui::ImageList** list : {&s_.unitImages, &s_.troopImages, &s_.templateImages}) {
        if (*list) ui::ImageList_Destroy(*list);
        *list = nullptr;
    }
    s_.smallFont = ui::Font();
    s_.largeFont = ui::Font();
    for (int id : {kIdTroopList, kIdTemplateList, kIdUnitList}) {
        if (ui::Hwnd h = ItemOf(dialog, id)) ui::DestroyWindow(h);
    }
    s_.dialog = {};
    // The world's handle is cleared only if it still names this dialog, so a newer dialog stays
    // known.
    if (Context().organizeDialog == dialog) Context().organizeDialog = {};
}

// After troops went onto the map or came back: the lists and the budget show the corps as it
// is now, and no troop of the old corps stays selected or waits to be placed.
void OrganizeDialog::AfterPlacementChange(bool rebuildMap) {
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    // The working troops changed, so any scratch copy is stale.
    ForgetScratch(world);
    if (rebuildMap) {
        if (ui::Hwnd map = DeploymentMap())
            msg::MapRebuild::Send(map, static_cast<int>(s_.playerCountry));
        // After a rebuild the map waits for no troop until the list is clicked again.
        SetPlacementTroop(rules::kNoTroop);
    }
    s_.selectedTroop = -1;
    ui::SetDlgItemText(dialog, kIdTroopName, "");
    ui::SetDlgItemText(dialog, kIdFormationName, "");
    FillOrganizeTroopLists(world, ListTabs(dialog), kWorkingForce);
    ShowDeploymentBudget(world, dialog);
    RefreshDisplay();
}

void OrganizeDialog::OnDeployListClick(ui::Hwnd list, int row) {
    OrganizeWorld& world = Context();
    // A click off the rows, past the list's item count, or on a row without a troop clears the
    // map's placement troop and keeps the selection.
    const bool onRow = row >= 0 && row < kTroopRowCapacity &&
                       row < int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0)) &&
                       s_.troopRows[std::size_t(row)] >= 0;
    if (!onRow) {
        SetPlacementTroop(rules::kNoTroop);
        return;
    }
    s_.selectedTroop = s_.troopRows[std::size_t(row)];
    SelectOrganizeTroop(world, Handle(), s_.selectedTroop, s_.corpsFlag, s_.listTab);
    RefreshDisplay();
    // The chosen troop is both shown in the display and handed to the map for placement.
    SetPlacementTroop(std::uint16_t(s_.selectedTroop));
}

void OrganizeDialog::OnReturnToTitle(ui::Hwnd from) {
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    // The button's own click carries its handle; PressOrganizeReturnToTitle sends 1 instead,
    // for a session that is gone: nothing to ask then.
    const ui::Hwnd button = ui::GetDlgItem(dialog, kIdReturnToTitle);
    if (from && from != button) {
        End(0);
        return;
    }
    if (Ask(dialog, "タイトル画面に戻ります", kOrganizeCaption) != ui::IDYES) return;
    // The session is left only in network play, and only when the session hook is set.
    if (world.singlePlay == 0 && world.leaveSession) world.leaveSession();
    End(0);
}

// Returns true for the four deployment buttons and false so that OnCommand handles any other id.
bool OrganizeDialog::OnDeployCommand(int id, ui::Hwnd control) {
    OrganizeWorld& world = Context();
    switch (id) {
        case kIdAutoDeploy: {
            // Both auto-deploy and recover change the local country's placements, then rebuild the
            // map and the lists.
            rules::GameContext ctx = MakeContext(world);
            AutoDeployCorps(ctx, world.workspace, std::uint8_t(s_.playerCountry));
            AfterPlacementChange(true);
            return true;
        }
        case kIdRecoverAll: {
            rules::GameContext ctx = MakeContext(world);
            rules::RecoverAllTroops(ctx, world.workspace, std::uint8_t(s_.playerCountry));
            AfterPlacementChange(true);
            return true;
        }
        case kIdGameStart:
            // The start needs a troop of the player on the map with a member of
            // kHeadquartersUnitKind; it then ends with 1.
            if (PlayerHasHQOnMap(world)) {
                End(1);
            } else {
                Tell(Handle(), "司令部が配置されていません");
            }
            return true;
        case kIdReturnToTitle:
            OnReturnToTitle(control);
            return true;
        default:
            return false;
    }
}

void OrganizeDialog::OnListNotify(const ui::NmHdr& hdr) {
    OrganizeWorld& world = Context();
    const ui::Hwnd dialog = Handle();
    const int id = int(hdr.idFrom);
    const bool click = hdr.code == ui::NM_CLICK || hdr.code == ui::NM_RCLICK;
    // Only these notifications carry a row.
    if (!click && hdr.code != ui::LVN_BEGINDRAG && hdr.code != ui::NM_DBLCLK) return;
    // The notified row, -1 for a click off the rows.
    const int row = ui::NotifyRecord<ui::NmListView>(hdr).iItem;
    if (id == kIdUnitList) {
        // A unit drag needs editing mode and a row that maps to a unit; the drag value is the
        // row's UnitInfo index, and a double click shows that unit's information.
        if (hdr.code == ui::LVN_BEGINDRAG && s_.editingFlag && row >= 0 && row < kUnitRowCapacity &&
            s_.unitRows[std::size_t(row)] != kNoUnitRow) {
            world.drag.BeginDrag(dialog, kDragUnit, s_.unitRows[std::size_t(row)]);
        } else if (hdr.code == ui::NM_DBLCLK && row >= 0 && row < kUnitRowCapacity &&
                   s_.unitRows[std::size_t(row)] != kNoUnitRow) {
            if (world.unitInfoDialog) world.unitInfoDialog(dialog, s_.unitRows[std::size_t(row)]);
        } else if (click && row == 0 && s_.deployFlag == 0) {
            s_.selectedTroop = -1;
            SelectOrganizeTroop(world, dialog, -1, s_.corpsFlag, s_.listTab);
            RefreshDisplay();
        }
        return;
    }
    if (id != kIdTroopList && id != kIdTemplateList) return;
    if (s_.deployFlag == 1) {
        if (id == kIdTroopList && (click || hdr.code == ui::LVN_BEGINDRAG))
            OnDeployListClick(hdr.hwndFrom, row);
        return;
    }
    // The troop and template lists share this handling, each through its own row table.
    const auto& rows = id == kIdTroopList ? s_.troopRows : s_.templateRows;
    const bool onRow = row >= 0 && row < kTroopRowCapacity;
    if (hdr.code == ui::LVN_BEGINDRAG && s_.deployFlag == 0) {
        if (s_.editingFlag && onRow && rows[std::size_t(row)] >= 0) {
            const std::uint16_t index = std::uint16_t(rows[std::size_t(row)]);
            // The payload carries the force troop index, which the discard handler reads; the drag
            // value is only the row.
            world.drag.SetDragPayload(&index, sizeof index);
            world.drag.BeginDrag(dialog, kDragTroop, row);
        }
        return;
    }
    if (!(click || hdr.code == ui::LVN_BEGINDRAG) || s_.deployFlag != 0) return;
    if (onRow && row < int(ui::SendMessage(hdr.hwndFrom, ui::LVM_GETITEMCOUNT, 0, 0))) {
        // Row 0 selects -1, a new troop; any other row selects its troop, or -1 when the row table
        // holds none.
        s_.selectedTroop = row == 0 ? -1 : rows[std::size_t(row)];
        SelectOrganizeTroop(world, dialog, s_.selectedTroop, s_.corpsFlag, s_.listTab);
        RefreshDisplay();
    }
    // The buttons are updated after every click, also after one off the rows.
    UpdateOrganizeButtons(world, dialog);
}

// Dialog 368: the troops and templates that mix altitudes, before the corps editor opens.
class AltitudeMixDialog final : public ui::DialogBase<AltitudeMixDialog, OrganizeWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        const ui::Hwnd dialog = Handle();
        const std::string text = BuildAltitudeMixText(Context());
        // When nothing is mixed the dialog ends at once, so it shows only when it has something to
        // report.
        if (text.empty()) {
            End(0);
            return true;
        }
        ui::SetDlgItemText(dialog, kIdMixText, text);
        // The organisation dialog is not open yet, so the title comes from nextOrganize.
        ui::SetWindowText(dialog, GetOrganizeState(Context()).title);
        ui::Rect r{};
        ui::GetWindowRect(dialog, &r);
        fw::CenterWindowOnScreen(dialog, r.right - r.left, r.bottom - r.top, 0);
        return true;
    }
    void OnClose() override { End(0); }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == ui::IDCANCEL) End(0);
    }
};

}  // namespace

OrganizeState& GetOrganizeState(OrganizeWorld& world) {
    // The reference switches between two objects when the dialog opens or closes, so callers must
    // not keep it across either.
    if (OrganizeDialog* open = OpenDialog(world)) return open->State();
    return world.nextOrganize;
}

OrganizeState& GetOrganizeState() {
    return GetOrganizeState(*CurrentOrganizeWorld());
}

void EnableOrganizeGameStart(int enable) {
    const OrganizeWorld* world = CurrentOrganizeWorld();
    // Does nothing when no organisation dialog is open.
    if (!world || !world->organizeDialog) return;
    if (ui::Hwnd b = ui::GetDlgItem(world->organizeDialog, kIdGameStart))
        ui::EnableWindow(b, enable != 0);
}

int PressOrganizeReturnToTitle() {
    OrganizeWorld* world = CurrentOrganizeWorld();
    // Returns 1 only when a deployment dialog is open and the command was sent.
    if (!world || !world->organizeDialog || GetOrganizeState(*world).deployFlag != 1) return 0;
    // lParam 1 in place of the button's handle: the session is gone, nothing to ask.
    ui::SendMessage(world->organizeDialog, ui::WM_COMMAND, kIdReturnToTitle, 1);
    return 1;
}

int PlayerHasHQOnMap(OrganizeWorld& world) {
    if (!world.tables) return 0;
    rules::TroopCursor troops(*world.tables);
    // Scans every troop table entry. The first used troop of the player's country that is on the
    // map and has a member of kHeadquartersUnitKind answers 1.
    for (std::uint16_t t = 0; t < rules::kTroopTableLimit; ++t) {
        if (!troops.Select(t) || !troops.GetRecord()->IsUsed()) continue;
        if (troops.GetCountry() != world.playerCountry || !troops.IsOnMap()) continue;
        if (rules::HasMemberOfKind(troops, rules::kHeadquartersUnitKind) != 0) return 1;
    }
    return 0;
}

int PlayerHasHQOnMap() {
    OrganizeWorld* world = CurrentOrganizeWorld();
    return world ? PlayerHasHQOnMap(*world) : 0;
}

void ShowDeploymentBudget(OrganizeWorld& world, ui::Hwnd dialog) {
    const std::uint8_t country = std::uint8_t(GetOrganizeState(world).playerCountry);
    rules::CountryCursor countries(*world.tables);
    // Funds show as 0 when the country cannot be selected.
    const long funds = countries.Select(country) ? long(countries.GetFunds()) : 0L;
    rules::TroopCursor troops(*world.tables);
    const int deployed = troops.CountTroopsByAltitude(country, rules::kAnyAltitude);
    rules::ScenarioHeaderCursor header(*world.tables);
    const int limit = header.GetDeployLimit();
    char text[64];
    std::snprintf(text, sizeof text, "%9ld", funds);
    ui::SetDlgItemText(dialog, kIdFunds, text);
    // Example: 12 deployed of a limit of 40 shows ' 12／ 40'. The full-width slash in this UTF-8
    // format is why the text goes through ToSjis.
    std::snprintf(text, sizeof text, "%3d／%3d", deployed, limit);
    ui::SetDlgItemText(dialog, kIdDeployed, ToSjis(text));
}

int RunDeploymentDialog(ui::Hwnd owner, std::uint8_t country) {
    OrganizeWorld& world = *CurrentOrganizeWorld();
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    // Loads the country's corps into the working force before the dialog reads it.
    fc.LoadSlotToWork(country);
    // The working force now holds this country's corps: a scratch copy of another troop is stale.
    ForgetScratch(world);
    world.playerCountry = country;
    SetOrganizeTitle(world, " ");
    // Troop 0, corps mode, the deployment page, all countries, deployFlag 1.
    SetOrganizeParams(world, 0, 1, kDeploymentPage, kAllCountriesScope, 1);
    const int result = RunOrganizeDialog(world, owner);
    // The working force is written back to the country's slot whatever the result, and
    // nextOrganize then returns to editing defaults.
    fc.StoreWorkToSlot(country);
    SetOrganizeParams(world, rules::kNoTroop, 1, 0, kAllCountriesScope, 0);
    return result;
}

std::uint8_t AltitudeCodeOfUnit(std::uint8_t altitudeClass, std::uint8_t defenceType) {
    return rules::TroopAltitudeCodeOf(altitudeClass, defenceType);
}

std::uint8_t AltitudeClassOfCode(int code) {
    // Codes 1 and 2 share class 1, and codes 3-6 map to classes 2-5. Code 0 and anything outside
    // 0-6 give 0.
    static constexpr std::uint8_t kClass[7] = {0, 1, 1, 2, 3, 4, 5};
    return code >= 0 && code <= 6 ? kClass[code] : 0;
}

int SetOrganizeTitle(OrganizeWorld& world, const char* text) {
    const std::string t = text ? text : "";
    // The title is kept to 83 bytes, but the return is the full length plus one, even when the
    // title was cut.
    world.nextOrganize.title = t.substr(0, 83);
    return int(t.size()) + 1;
}

int SetOrganizeTitle(const char* text) {
    return SetOrganizeTitle(*CurrentOrganizeWorld(), text);
}

void SetOrganizeParams(OrganizeWorld& world, int initialTroop, int corpsFlag, int firstPage,
                       int scope, int deployFlag) {
    // Only nextOrganize changes; an open dialog keeps its own copy until it closes.
    OrganizeState& next = world.nextOrganize;
    next.selectedTroop = std::int16_t(initialTroop);
    next.corpsFlag = std::uint16_t(corpsFlag);
    // Example: a page of -3 gives page 0.
    next.infoPage = std::uint16_t(std::clamp(firstPage, 0, kPageCount - 1));
    next.scope = std::int16_t(scope);
    next.deployFlag = std::uint16_t(deployFlag);
}

void SetOrganizeParams(int initialTroop, int corpsFlag, int firstPage, int scope, int deployFlag) {
    SetOrganizeParams(*CurrentOrganizeWorld(), initialTroop, corpsFlag, firstPage, scope,
                      deployFlag);
}

void SetOrganizeSaveFile(const std::string& fileName) {
    CurrentOrganizeWorld()->saveFile = fileName;
}
const std::string& GetOrganizeSaveFile() {
    return CurrentOrganizeWorld()->saveFile;
}
const std::string& GetOrganizeSaveError() {
    return CurrentOrganizeWorld()->saveError;
}

void SetUnitKindInfoDialog(UnitKindInfoDialog show) {
    CurrentOrganizeWorld()->unitInfoDialog = show;
}

int GetTroopInfoExtraFlag() {
    OrganizeWorld* world = CurrentOrganizeWorld();
    // 1 when there is no world.
    return world ? GetOrganizeState(*world).packChoiceFlag : 1;
}
void SetTroopInfoExtraFlag(OrganizeWorld& world, int value) {
    GetOrganizeState(world).packChoiceFlag = value;
}

void RegisterOrganizeWindows() {
    // Run before each dialog so the templates and window classes exist, and so the skin controls
    // can ask for the pack choice flag.
    RegisterOrganizeTemplates();
    shell::skin::RegisterSkinControls(nullptr);
    shell::skin::SetTroopInfoExtraFlagQuery(&GetTroopInfoExtraFlag);
    RegisterTroopDisplayClasses();
    RegisterTrashBoxWindow();
}

int RunOrganizeDialog(OrganizeWorld& world, ui::Hwnd owner) {
    RegisterOrganizeWindows();
    OrganizeState& next = world.nextOrganize;
    // Editing and pack choice are on for corps editing and off for deployment.
    const int flag = next.deployFlag == 1 ? 0 : 1;
    next.editingFlag = flag;
    next.packChoiceFlag = flag;
    world.saveError.clear();
    // The altitude mix report comes first, and only for corps editing across all countries.
    if (next.deployFlag == 0 && next.scope == kAllCountriesScope) {
        AltitudeMixDialog::Run(world, owner, kAltitudeMixDialog);
    }
    const intptr_t result = OrganizeDialog::Run(world, owner, kOrganizeDialog);
    // 1 from the editor means save.
    if (result == 1 && next.deployFlag == 0) {
        rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
        fc.SelectSlot(kWorkingForce);
        // Only the file this corps was read from is written; without one the corps goes back
        // to the caller alone.
        if (fc.HasName() && !world.saveFile.empty()) {
            const rules::FileStatus st =
                fc.SaveUserForceFile(world.corpsDirectory, world.saveFile.c_str());
            if (!st.ok) {
                world.saveError = "軍団ファイル " + world.saveFile + " を保存できませんでした。";
                OrganizeMessageBox(owner, world.saveError, kOrganizeCaption, ui::MB_OK);
            }
        }
    }
    // Scratch mode ends whatever the result, and both flags go back to 1 for the next opening.
    if (world.workspace) rules::EndForceScratchMode(*world.workspace);
    next.editingFlag = 1;
    next.packChoiceFlag = 1;
    // Any result other than 1 counts as 0.
    return result == 1 ? 1 : 0;
}

ui::Hwnd OpenOrganizeDialog(OrganizeWorld& world, ui::Hwnd owner) {
    RegisterOrganizeWindows();
    // Modeless: returns at once with the dialog's handle and opens on nextOrganize as it stands.
    return OrganizeDialog::Open(world, owner, kOrganizeDialog);
}

int RunCorpsEditor(OrganizeWorld& world, ui::Hwnd owner, const std::string& fileName) {
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    fc.SelectSlot(kWorkingForce);
    // A corps that fails to load is reported, and 0 is returned without opening the dialog.
    if (!fc.LoadUserForceFile(world.corpsDirectory, fileName.c_str()).ok) {
        OrganizeMessageBox(owner, "軍団ファイル " + fileName + " を読み込めませんでした。",
                           kOrganizeCaption, ui::MB_OK);
        return 0;
    }
    // The title is the corps name followed by its production type's name.
    const std::string title =
        std::string(fc.GetName()) + " " +
        std::string(rules::GetProductionTypeName(*world.tables, fc.GetProductionType()));
    SetOrganizeTitle(world, title.c_str());
    SetOrganizeParams(world, rules::kNoTroop, 1, 0, kAllCountriesScope, 0);
    // The file that RunOrganizeDialog writes back on a save ending.
    world.saveFile = fileName;
    return RunOrganizeDialog(world, owner);
}

int RunCorpsEditor(ui::Hwnd owner, const std::string& fileName) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    return world ? RunCorpsEditor(*world, owner, fileName) : 0;
}

// A troop of the game (table 9), as the troop information dialog shows it: through the cached
// copy its window edits. The altitude is shown, never changed.
void SelectGameTroop(OrganizeWorld& world, ui::Hwnd dialog, int index) {
    if (!world.troopCache || index < 0) return;
    rules::CachedTroopCursor troop(*world.tables, *world.troopCache);
    if (!troop.Select(std::uint16_t(index))) return;
    // The name is read up to 24 bytes and the formation name up to 16, whether or not they are
    // terminated; & 3 keeps formation numbers 0-3.
    ui::SetDlgItemText(dialog, kIdTroopName, std::string(troop.GetName(), strnlen(troop.GetName(), 24)));
    const char* formation = troop.GetFormationName(troop.GetCurrentFormation() & 3);
    ui::SetDlgItemText(dialog, kIdFormationName, std::string(formation, strnlen(formation, 16)));
    const std::uint8_t code = AltitudeCodeOfUnit(troop.RefreshAltitudeClass(), troop.GetDefenceType());
    ui::Hwnd combo = ui::GetDlgItem(dialog, kIdAltitudeCombo);
    // Code 0 selects combo index -1, which clears the selection.
    ui::SendMessage(combo, ui::CB_SETCURSEL, ui::WParam(int(code) - 1), 0);
    ui::EnableWindow(combo, false);
}

void SelectOrganizeTroop(OrganizeWorld& world, ui::Hwnd dialog, int index, int corpsFlag,
                         int /*tab*/) {
    OrganizeState& st = GetOrganizeState(world);
    // corpsFlag 0 shows a game troop instead of a troop of the working force.
    if (corpsFlag == 0) return SelectGameTroop(world, dialog, index);
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    fc.SelectSlot(kWorkingForce);
    if (index >= 0) {
        // A troop that cannot be selected, or whose slot byte marks it unused, becomes a new
        // troop.
        if (!fc.SelectTroop(std::uint16_t(index)) || fc.GetSlotByte() == rules::kUnusedSlotByte) {
            st.selectedTroop = -1;
            index = -1;
        }
    }
    // New troop: the default name follows the combo's altitude, and the first free slot becomes
    // both selectedTroop and newTroopSlot, or -1 for both when the corps is full, which OnRegister
    // reports.
    if (index < 0) {
        const int code = ComboCode(dialog);
        SetDefaultTroopName(world, dialog, AltitudeClassOfCode(code));
        const std::uint16_t free = fc.FindFreeTroopSlot();
        st.selectedTroop = st.newTroopSlot = free == rules::kNoTroop ? -1 : std::int16_t(free);
        if (st.selectedTroop >= 0 && fc.SelectTroop(free)) {
            ui::SetDlgItemText(dialog, kIdFormationName,
                               std::string(fc.GetFormationName(fc.GetCurrentFormation() & 3), 0,
                                           strnlen(fc.GetFormationName(fc.GetCurrentFormation() & 3), 16)));
        }
        return;
    }
    ui::SetDlgItemText(dialog, kIdTroopName, fc.TroopCursor::GetName());
    const std::string formation(fc.GetFormationName(fc.GetCurrentFormation() & 3), 0,
                                strnlen(fc.GetFormationName(fc.GetCurrentFormation() & 3), 16));
    ui::Hwnd combo = ui::GetDlgItem(dialog, kIdAltitudeCombo);
    // In corps mode the combo and the unit list follow the troop's altitude; the combo stays
    // editable only in editing mode.
    if (corpsFlag == 1) {
        const std::uint8_t c = fc.RefreshAltitudeClass();
        const std::uint8_t code = AltitudeCodeOfUnit(c, fc.GetDefenceType());
        ui::SendMessage(combo, ui::CB_SETCURSEL, ui::WParam(int(code) - 1), 0);
        if (code != 0) {
            st.altitudeCode = code;
            FillOrganizeUnitList(world, ListTabs(dialog), kIdUnitList, code, kKeepUnitFilter);
        }
        ui::EnableWindow(combo, st.deployFlag == 0);
    } else {
        ui::EnableWindow(combo, false);
    }
    ui::SetDlgItemText(dialog, kIdFormationName, formation);
}

void StoreOrganizeTroop(OrganizeWorld& world, ui::Hwnd dialog, int index, int altitudeClass,
                        int kind) {
    OrganizeState& st = GetOrganizeState(world);
    const std::string name = EditText(dialog, kIdTroopName, 24);
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    fc.SelectSlot(kWorkingForce);
    if (index < 0 || !fc.SelectTroop(std::uint16_t(index))) return;
    std::uint8_t slotByte = fc.GetSlotByte();
    // An unused slot byte is stored as 0.
    if (slotByte == rules::kUnusedSlotByte) slotByte = 0;
    const bool wasTemplate = (fc.GetStateFlags() & rules::kTroopTemplate) != 0;
    // The class is stored as troop creation stores it everywhere else: the class itself.
    rules::CreateTroop(fc, name.c_str(), std::uint8_t(altitudeClass), slotByte);
    std::uint16_t destination = std::uint16_t(index);
    // kind 1 marks the troop a template in place. kind 0 clears the mark, and a template
    // registered as a troop goes to a free slot rather than over the template. kind 2 leaves the
    // flags as CreateTroop set them.
    if (kind == 1) {
        fc.SetStateFlags(std::uint16_t(fc.GetStateFlags() | rules::kTroopTemplate));
    } else if (kind == 0) {
        if (wasTemplate) destination = fc.FindFreeTroopSlot();
        fc.SetStateFlags(std::uint16_t(fc.GetStateFlags() & ~rules::kTroopTemplate));
    }
    const std::string formation = EditText(dialog, kIdFormationName, 16);
    fc.SetFormationName(fc.GetCurrentFormation() & 3, formation.c_str());
    rules::RebuildAllFormations(fc);
    // With no free slot nothing is stored.
    if (destination != rules::kNoTroop) fc.StoreScratchTroop(destination);
    ForgetScratch(world);
    st.selectedTroop = -1;
    st.newTroopSlot = -1;
}

void UpdateOrganizeButtons(OrganizeWorld& world, ui::Hwnd dialog) {
    OrganizeState& st = GetOrganizeState(world);
    // State 0: the selected troop is unreadable or empty; 1: no selection, or the new slot; 2: a
    // template; 3: a registered troop.
    int state = 1;
    if (st.selectedTroop >= 0) {
        rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
        fc.SelectSlot(kWorkingForce);
        if (!fc.SelectTroop(std::uint16_t(st.selectedTroop)) || rules::CountMembers(fc) == 0) {
            state = 0;
        } else if (st.selectedTroop == st.newTroopSlot) {
            state = 1;
        } else {
            state = (fc.GetStateFlags() & rules::kTroopTemplate) ? 2 : 3;
        }
    }
    SetOrganizeButtonState(dialog, state);
}

void SetOrganizeButtonState(ui::Hwnd dialog, int state) {
    // Rows are states, columns follow ids. Example: state 2, a template, enables change entry and
    // register troop.
    static constexpr bool kEnabled[4][3] = {
        {false, false, false}, {false, true, true}, {true, false, true}, {true, false, false}};
    const int ids[3] = {kIdChangeEntry, kIdRegisterTemplate, kIdRegisterTroop};
    if (state < 0 || state > 3) return;
    for (int i = 0; i < 3; ++i) {
        ui::Hwnd b = ui::GetDlgItem(dialog, ids[i]);
        if (!b) continue;
        // Every button is reset to a plain push button and redrawn, so none keeps the
        // default-button frame.
        ui::SendMessage(b, ui::BM_SETSTYLE, ui::BS_PUSHBUTTON, 1);
        if (ui::IsWindowEnabled(b) != kEnabled[state][i]) ui::EnableWindow(b, kEnabled[state][i]);
    }
}

int ViolatesHQPlatoonRule(OrganizeWorld& world, int slot, int unit) {
    OrganizeState& st = GetOrganizeState(world);
    rules::UnitInfoCursor units(*world.tables);
    // Only unit kind 101 is checked. The result is 1 when the selected troop already has a
    // kind-101 member in a slot other than `slot`. Example: an existing one in slot 2 gives 1 for
    // slot 4 and 0 for slot 2.
    if (!units.Select(unit) || units.GetUnitKind() != 101) return 0;
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    fc.SelectSlot(kWorkingForce);
    if (st.selectedTroop < 0 || !fc.SelectTroop(std::uint16_t(st.selectedTroop))) return 0;
    for (int s = 0; s < 6; ++s) {
        if (!rules::SelectSlotUnit(fc, s)) continue;
        if (fc.GetUnitKind() == 101) return s != slot ? 1 : 0;
    }
    return 0;
}

std::uint8_t GetScratchAltitudeCode(OrganizeWorld& world) {
    OrganizeState& st = GetOrganizeState(world);
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    fc.SelectSlot(kWorkingForce);
    // Returns the code of the first member slot (0-5) with a nonzero altitude class, or 0 for no
    // selection or no such member.
    if (st.selectedTroop < 0 || !fc.SelectTroop(std::uint16_t(st.selectedTroop))) return 0;
    for (int s = 0; s < 6; ++s) {
        if (!rules::SelectSlotUnit(fc, s) || fc.GetAltitudeClass() == 0) continue;
        return AltitudeCodeOfUnit(fc.GetAltitudeClass(), fc.GetDefenceType());
    }
    return 0;
}

std::string BuildAltitudeMixText(OrganizeWorld& world) {
    std::string text;
    rules::ForceCursor fc(*world.tables, kWorkingForce, nullptr);
    fc.SelectSlot(kWorkingForce);
    // Adds one line per used troop or template whose members' altitude codes differ, skipping
    // members without a unit or with class 0. Empty text means nothing is mixed.
    for (std::uint16_t t = 0; t < rules::kForceTroopCount; ++t) {
        if (!fc.SelectForceTroop(t) || fc.GetSlotByte() == rules::kUnusedSlotByte) continue;
        int first = 0;
        bool mixed = false;
        for (int m = 0; m < rules::kTroopMemberCount; ++m) {
            const std::int16_t unit = fc.GetRecord()->Member(m).Unit();
            if (unit < 0 || !fc.UnitInfoCursor::Select(unit) || fc.GetAltitudeClass() == 0) continue;
            const int code = AltitudeCodeOfUnit(fc.GetAltitudeClass(), fc.GetDefenceType());
            if (first == 0) first = code;
            else if (code != first) mixed = true;
        }
        if (!mixed) continue;
        text += ToSjis((fc.GetStateFlags() & rules::kTroopTemplate) ? "ひな型の" : "部　隊の");
        text += fc.TroopCursor::GetName();
        text += "\r\n";
    }
    return text;
}

}  // namespace zv::organize
