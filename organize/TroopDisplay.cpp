// The troop display windows' frame: creation, controls, refresh and redraw, and the edits that
// clicks, the page-9 controls and drag and drop make.

#include <cstdio>
#include <cstring>

#include "framework/gui/GdiHelpers.h"
#include "framework/gui/TextFields.h"
#include "framework/gui/WindowUtilities.h"
#include "mapview/MapViewWindows.h"
#include "organize/DragDrop.h"
#include "organize/OrganizeDialog.h"
#include "organize/OrganizeWorld.h"
#include "organize/TroopDisplayInternal.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/records/CachedTroopCursor.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/RuleCursors.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"
#include "shell/ChatWindow.h"
#include "shell/MessageTypes.h"
#include "shell/Palettes.h"
#include "shell/WindowRegistry.h"
#include "shell/skin/SkinControls.h"

namespace zv::organize {

namespace skin = shell::skin;

namespace detail {

namespace {

// GetTransformUnit of a unit that does not transform.
constexpr std::uint16_t kNoTransformUnit = 0xFFFF;

// Looks a control up by id among the display window's own children; every control Create makes is
// a direct child of s.window.
ui::Hwnd Child(DisplayState& s, int id) { return ui::GetDlgItem(s.window, id); }

// The display window sits two levels below the dialog that owns it, so the dialog is its parent's
// parent; the message boxes, the formation name field and the transform button are reached through
// it.
ui::Hwnd Dialog(DisplayState& s) { return ui::GetParent(ui::GetParent(s.window)); }

using zv::core::Sjis;

// The combo items: " 攻  撃 ", " 要  撃 ", " 回  避 " and " 迎  撃 ", " 回  避 " without spaces.
const char* const kFirstOrders[3] = {" 攻  撃 ", " 要  撃 ", " 回  避 "};
const char* const kSecondOrders[2] = {" 迎  撃 ", " 回  避 "};
// The formation list starts with these names; FillTroopInfoControls replaces them with the troop's
// own four names.
const char* const kFormations[4] = {"Type-A", "Type-B", "Type-C", "Type-D"};

// A control that failed to create (null) is skipped, so it only loses its skin.
void SetSkin(ui::Hwnd control, fw::Dib* dib) {
    if (control) msg::SkinSetBackground::Send(control, dib);
}

void AddItem(ui::Hwnd control, const std::string& sjis) {
    msg::SkinAddItem::Send(control, 0, sjis.c_str());
}

// Registers the window as the world's live window of its class first, so LiveState finds it. Then
// it builds every control while creating is set, so any combo selection reports during creation
// are ignored by OnComboSelected. When trpinf00.bmp has no bits the background falls back to a
// blank 466 by 366 picture, and the cache is made at the same size as the picture.
void Create(DisplayState& s) {
    s.world->displayWindows[s.organize ? 1 : 0] = s.window;
    s.creating = true;
    s.selectedSlot = -1;
    s.carriedPage = -1;
    s.dragSourceSlot = -1;
    s.picture = std::make_unique<fw::Dib>("trpinf00.bmp");
    const int w = s.picture->HasBits() ? s.picture->GetWidth() : 466;
    const int h = s.picture->HasBits() ? s.picture->GetHeight() : 366;
    if (!s.picture->HasBits()) s.picture = fw::Dib::CreateBlank(s.window, w, h, shell::GetPaletteTableA());
    s.cache = fw::Dib::CreateBlank(s.window, w, h, shell::GetPaletteTableA());
    {
        fw::Dib packs("trpinf08.bmp");
        for (int slot = 0; slot < 6; ++slot) {
            const PanelOrigin o = kPanelOrigins[slot];
            // One pack button row per member panel, 103 pixels below each panel origin and 143 by
            // 16 pixels.
            SetSkin(skin::CreatePackButtonCtl(s.window, kIdPackButtons + slot, o.x + 4, o.y + 103, 143, 16),
                    &packs);
        }
    }
    {
        fw::Dib lands("trpinf06.bmp");
        SetSkin(skin::CreateLandButtonCtl(s.window, kIdLandButtons, kPageX + 396, kPageY + 4, 64, 96), &lands);
    }
    {
        fw::Dib paging("trpinf07.bmp");
        SetSkin(skin::CreateBackButtonCtl(s.window, kIdPageBack, kPageX + 2, kPageY + 8, 20, 20), &paging);
        SetSkin(skin::CreateNextButtonCtl(s.window, kIdPageNext, kPageX + 442, kPageY + 8, 20, 20), &paging);
        s.carriedPage = -1;
    }
    {
        fw::Dib behaviour("trpinf09.bmp");
        for (int slot = 0; slot < 6; ++slot) {
            const PanelOrigin o = kPanelOrigins[slot];
            for (int j = 0; j < 4; ++j) {
                // Four combos per panel, with id kIdCombos + 4*slot + j: j 0 and 1 sit in the
                // first column and j 2 and 3 in a second column 76 pixels to the right; even j go
                // on the row 72 below the origin, odd j on row 96. For example, kIdCombos + 7 is
                // slot 1, j 3: second column, lower row.
                SetSkin(skin::CreateSkinComboBox(s.window, kIdCombos + 4 * slot + j, o.x + 4 + 76 * (j / 2),
                                                 o.y + (j % 2 == 0 ? 72 : 96), 68, 16),
                        &behaviour);
            }
        }
        for (int i = 0; i < 24; ++i) {
            ui::Hwnd combo = Child(s, kIdCombos + i);
            // Combos with i % 4 below 2 take the three first orders and the others the two second
            // orders; OnComboSelected uses the same split to choose byte 22 or byte 24.
            if (i % 4 < 2) {
                for (const char* t : kFirstOrders) AddItem(combo, fw::StripSpaces(Sjis(t).c_str()));
            } else {
                for (const char* t : kSecondOrders) AddItem(combo, fw::StripSpaces(Sjis(t).c_str()));
            }
            // In the organisation window with corpsFlag set, each combo starts on its first item.
            if (s.organize && GetOrganizeState(*s.world).corpsFlag != 0) {
                msg::SkinSelectItem::Send(combo, 0);
            }
        }
        for (int k = 0; k < 4; ++k) {
            // Four sliders stacked 20 pixels apart, with maximum 100 and step 10;
            // FillFormationSliders sets their positions later.
            ui::Hwnd bar = skin::CreateScrollCtl(s.window, kIdSliders + k, kPageX + 44, kPageY + 24 + 20 * k, 140, 20);
            msg::SkinSetValue::Send(bar, 100, skin::kBarMaximum);
            msg::SkinSetValue::Send(bar, 10, skin::kBarStep);
            SetSkin(bar, &behaviour);
        }
        ui::Hwnd formations = skin::CreateSkinListBox(s.window, kIdFormationList, kPageX + 235, kPageY, 105, 104);
        SetSkin(formations, &behaviour);
        for (const char* t : kFormations) AddItem(formations, t);
        msg::SkinSetCurSel::Send(formations, 0);
        ui::Hwnd modes = skin::CreateSkinListBox(s.window, kIdModeList, kPageX + 355, kPageY, 93, 104);
        SetSkin(modes, &behaviour);
        for (const char* t : kTroopModeNames) AddItem(modes, Sjis(t));
        msg::SkinSetCurSel::Send(modes, 0);
    }
    // Only the organisation window in deployment (deployFlag 1) gets the map view child and
    // borrows the chat window, which is set to mode 0 in single play and 1 otherwise; OnDestroy
    // detaches the chat again.
    if (s.organize && GetOrganizeState(*s.world).deployFlag == 1) {
        mapview::CreateRealChileViewWindow(s.window, kIdMapView);
        if (ui::Hwnd chat = shell::GetWindowOfKind(shell::WindowKind::ChatWindow)) {
            msg::ChatSetMode::Send(chat, s.world->singlePlay ? 0 : 1, 0);
            shell::AttachChatWindow(s.window);
        }
    }
    // The first fill and paint come after all the controls exist, because they enable, select,
    // show and hide them by id.
    LoadTroopInfoPageBitmap(s);
    FillTroopInfoControls(s);
    RedrawTroopInfoPage(s);
    // Only the organisation window takes drops; its OnDestroy clears the drop targets.
    if (s.organize) s.world->drag.RegisterDropTarget(s.window);
    s.creating = false;
}

// The troop information window just refills its controls, clears the selected member and the
// carried page, and repaints. The organisation window also refreshes the transform button and, in
// deployment, either shows the map and chat in place of the page or hides them again.
void Refresh(DisplayState& s) {
    if (!s.organize) {
        FillTroopInfoControls(s);
        s.selectedSlot = -1;
        s.carriedPage = -1;
        LoadTroopInfoPageBitmap(s);
        RedrawTroopInfoPage(s);
        return;
    }
    UpdateTransformButton(s);
    FillTroopInfoControls(s);
    s.selectedSlot = -1;
    s.carriedPage = -1;
    if (GetOrganizeState(*s.world).deployFlag == 1) {
        ui::Hwnd map = Child(s, kIdMapView);
        ui::Hwnd chat = shell::GetWindowOfKind(shell::WindowKind::ChatWindow);
        // On the deployment page the picture becomes the bare page bitmap and the page controls
        // are hidden. The map takes the top 262 pixels and the chat the 102 below them, and the
        // troop paint of RedrawTroopInfoPage is skipped.
        if (CurrentPage(s) == kDeploymentPage) {
            LoadTroopInfoPageBitmap(s);
            fw::HvDIBitBlt(s.picture.get(), 0, 0, s.cache->GetWidth(), s.cache->GetHeight(), s.cache.get(), 0, 0, 0);
            HidePageControls(s);
            if (map) {
                ui::MoveWindow(map, 6, 0, 456, 262, true);
                ui::ShowWindow(map, ui::SW_SHOW);
            }
            if (chat) {
                ui::MoveWindow(chat, 6, 264, 456, 102, true);
                ui::ShowWindow(chat, ui::SW_SHOW);
            }
            LoadTroopInfoPageBitmap(s);
            InvalidateAndUpdate(s.window);
            return;
        }
        if (map) ui::ShowWindow(map, ui::SW_HIDE);
        // The chat is hidden only while this window is its parent, so a chat window parented
        // elsewhere stays as it is.
        if (chat && ui::GetParent(chat) == s.window) ui::ShowWindow(chat, ui::SW_HIDE);
    }
    LoadTroopInfoPageBitmap(s);
    RedrawTroopInfoPage(s);
}

// In the organisation window a change of formation first stores the edited name under the
// formation being left and calls RebuildFormation with that formation and the chosen one. An empty
// name (the first 16 bytes, with spaces stripped) refuses the change. After that the current
// formation is set, the sliders and toggle are refilled, and the name field shows the new
// formation's name.
void OnFormationList(DisplayState& s, int selection) {
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop) return;
    ui::Hwnd dialog = Dialog(s);
    if (s.organize) {
        // Only the first 16 bytes of the field are kept, the length that the formation name reads
        // use.
        const std::string name = ui::GetDlgItemText(dialog, kIdFormationName).substr(0, 16);
        if (std::strlen(fw::StripSpaces(name.c_str())) == 0) {
            OrganizeMessageBox(dialog, "フォーメーション名称が設定されていません", kOrganizeCaption, ui::MB_OK);
            // The list shows the formation that stays current.
            msg::SkinSetCurSel::Send(Child(s, kIdFormationList), troop->GetCurrentFormation() & 3);
            return;
        }
        troop->SetFormationName(troop->GetCurrentFormation() & 3, name.c_str());
        rules::RebuildFormation(*troop, troop->GetCurrentFormation() & 3, selection);
    }
    // A selection outside 0..3, such as -1 for no selection, stops here, after the name has
    // already been stored.
    if (selection < 0 || selection > 3) return;
    troop->SetCurrentFormation(std::uint8_t(selection));
    DrawFormationToggle(s);
    FillFormationSliders(s);
    // A second cursor that does not require members sets the same formation again before the name
    // is read back.
    troop = SelectDisplayedTroop(s, false);
    if (!troop) return;
    troop->SetCurrentFormation(std::uint8_t(selection));
    const int f = troop->GetCurrentFormation();
    if (f < 4) {
        const char* name = troop->GetFormationName(f);
        ui::SetDlgItemText(dialog, kIdFormationName, std::string(name, strnlen(name, 16)));
        if (!s.organize) ui::SendDlgItemMessage(dialog, kIdFormationName, ui::EM_LIMITTEXT, 16, 0);
    }
    DrawFormationToggle(s);
    // The combos and sliders are redrawn because ShowPageControls only changes what is visible.
    for (int i = 0; i < 24; ++i) msg::SkinRedraw::Send(Child(s, kIdCombos + i));
    for (int k = 0; k < 4; ++k) msg::SkinRedraw::Send(Child(s, kIdSliders + k));
    ShowPageControls(s);
    InvalidateAndUpdate(s.window);
}

// Ignored while Create fills the controls. The combo index gives the slot (i / 4) and the byte: i
// % 4 below 2 writes byte 22 and the rest byte 24, with i % 2 choosing the entry. For example,
// kIdCombos + 10 gives slot 2 and i % 4 = 2, so byte 24 entry 0.
void OnComboSelected(DisplayState& s, int selection, int id) {
    if (s.creating) return;
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop) return;
    const int i = id - kIdCombos;
    if (i < 0 || i >= 24) return;
    const int slot = i / 4;
    const int k = i % 2;
    if (i % 4 < 2) {
        troop->SetMemberByte22(slot, k, std::uint8_t(selection));
    } else {
        troop->SetMemberByte24(slot, k, std::uint8_t(selection));
    }
}

// On page 9 a press tries the formation toggle, unless the organisation window is in deployment.
// On page 8 it selects a member panel that is not empty. While editing, the organisation window
// starts a member drag from a non-empty panel and keeps the source slot for a later discard; on
// page 0 a hit on the icon grid draws the grid.
void OnButtonDown(DisplayState& s, int x, int y) {
    const int slot = HitTestMemberPanel(x, y);
    const int page = CurrentPage(s);
    if (page == 9 && (!s.organize || GetOrganizeState(*s.world).deployFlag != 1))
        ClickFormationToggle(s, x, y);
    if (page == 8) {
        // On page 8, a press outside the panels or on an empty one ends the handling here, so it
        // starts no drag either.
        if (slot == -1 || IsDisplaySlotEmpty(s, slot)) return;
        s.selectedSlot = slot;
        RedrawTroopInfoPage(s);
        InvalidateAndUpdate(s.window);
    }
    if (s.organize && GetOrganizeState(*s.world).editingFlag) {
        s.dragSourceSlot = -1;
        if (slot != -1 && !IsDisplaySlotEmpty(s, slot)) {
            s.world->drag.BeginDrag(s.window, kDragMember, slot);
            s.dragSourceSlot = slot;
        }
        if (page == 0 && HitTestIconGrid(s, x, y) != -1) DrawTroopIconGrid(s, x, y);
    }
}

// The orders a new member starts with: armed units attack and intercept, others evade.
void GiveDefaultOrders(DisplayState& s, int slot, int unit) {
    // A unit counts as armed if any of its six weapon ids selects a weapon kind with nonzero
    // power; a unit the table cannot select is unarmed. Armed units get item 0 in all four combos;
    // unarmed units get item 2 in the first pair and item 1 in the second.
    rules::UnitInfoCursor units(*s.world->tables);
    rules::WeaponKdCursor weapons(*s.world->tables);
    bool armed = false;
    if (units.Select(unit)) {
        for (int w = 0; w < 6; ++w) {
            if (weapons.Select(units.GetWeaponId(w)) && weapons.GetPower() != 0) armed = true;
        }
    }
    const int first = armed ? 0 : 2;
    const int second = armed ? 0 : 1;
    for (int j = 0; j < 4; ++j) {
        msg::SkinSelectItem::Send(Child(s, kIdCombos + 4 * slot + j), j < 2 ? first : second);
    }
}

// Drops count only while the editing flag is set. A unit dropped on a panel becomes that member,
// unless the HQ platoon rule refuses it. A member dropped on another panel swaps the two formation
// slots. Both cases then reload the page, the controls and the icon.
void OnButtonUp(DisplayState& s, int x, int y) {
    if (!GetOrganizeState(*s.world).editingFlag) return;
    const int j = HitTestMemberPanel(x, y);
    // An empty panel is never the selected member (the press refused it already).
    if (j != -1 && CurrentPage(s) == 8 && !IsDisplaySlotEmpty(s, j)) s.selectedSlot = j;
    DragState& drag = s.world->drag;
    if (!drag.IsDragging()) return;
    int value = 0;
    // EndDrag finishes the drag, returns its type and writes the dragged value: the unit for
    // kDragUnit, or the source slot that OnButtonDown passed for kDragMember.
    const int type = drag.EndDrag(&value);
    if (type == kDragUnit && j != -1) {
        // A unit drop can fill an empty troop, so this cursor does not require members.
        auto troop = SelectDisplayedTroop(s, false);
        if (!troop) return;
        if (ViolatesHQPlatoonRule(*s.world, j, value) == 1) {
            OrganizeMessageBox(Dialog(s), "司令部が２小隊以上の部隊を編成することはできません。", kOrganizeCaption,
                               ui::MB_OK);
            return;
        }
        rules::SetMemberUnit(*troop, j, std::int16_t(value));
        LoadTroopInfoPageBitmap(s);
        FillTroopInfoControls(s);
        UpdateTransformButton(s);
        // Default orders come after FillTroopInfoControls, so the new member's combos end on the
        // defaults rather than on the stored bytes.
        GiveDefaultOrders(s, j, value);
        ResetTroopIcon(s);
        RedrawTroopInfoPage(s);
    } else if (type == kDragMember && j != -1 && j != value) {
        auto troop = SelectDisplayedTroop(s, true);
        if (!troop) return;
        rules::SwapFormationSlots(*troop, value, j);
        LoadTroopInfoPageBitmap(s);
        FillTroopInfoControls(s);
        ResetTroopIcon(s);
        RedrawTroopInfoPage(s);
    }
}

// Removes the member that the last press began dragging. If that leaves the troop empty, the
// dialog's troop selection is cleared and SelectOrganizeTroop is called with -1 and the list tab
// currently shown. The source slot is reset before the page and controls are rebuilt.
void OnDiscardMember(DisplayState& s) {
    if (s.dragSourceSlot == -1) return;
    // The selection is cleared first so the page does not mark a slot that is about to be empty.
    if (s.dragSourceSlot == s.selectedSlot) s.selectedSlot = -1;
    if (auto troop = SelectDisplayedTroop(s, false)) {
        rules::RemoveMember(*troop, s.dragSourceSlot);
        if (rules::CountMembers(*troop) == 0) {
            OrganizeState& st = GetOrganizeState(*s.world);
            st.selectedTroop = -1;
            ui::Hwnd dialog = Dialog(s);
            SelectOrganizeTroop(
                *s.world, dialog, -1, st.corpsFlag,
                int(ui::SendDlgItemMessage(dialog, kIdListTabs, ui::TCM_GETCURSEL, 0, 0)));
        }
    }
    s.dragSourceSlot = -1;
    UpdateTransformButton(s);
    LoadTroopInfoPageBitmap(s);
    FillTroopInfoControls(s);
    ResetTroopIcon(s);
    RedrawTroopInfoPage(s);
}

// A troop display window; `Organize` tells the organisation dialog's window from the troop
// information window. Its state lives in the object, so two windows never share it.
template <bool Organize>
class TroopDisplayWindow final
    : public ui::WindowBase<TroopDisplayWindow<Organize>, OrganizeWorld> {
    using Base = ui::WindowBase<TroopDisplayWindow<Organize>, OrganizeWorld>;

  public:
    // Both classes share the style and the handled messages; only the class name depends on
    // Organize.
    static constexpr ui::WindowDesc kDesc{
        .className = Organize ? kOrganizeDisplayClass : kTroopDisplayClass,
        .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
        .cursor = ui::IDC_ARROW,
        .windowExtraBytes = 4,
        .style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN};
    using Messages = ui::Handles<msg::TroopInfoRefresh, msg::OrganizeDiscard, msg::SkinPackClicked,
                                 msg::SkinLandChanged, msg::SkinButtonClicked, msg::SkinBarMoved,
                                 msg::SkinListSelected, msg::SkinComboSelected>;

    TroopDisplayWindow(ui::Hwnd window, OrganizeWorld& world) : Base(window, world) {
        s_.world = &world;
        s_.organize = Organize;
        s_.window = window;
    }

    void On(msg::TroopInfoRefresh) { Refresh(s_); }
    // The troop information window ignores discards, since only the organisation window starts
    // member drags.
    void On(msg::OrganizeDiscard, const void*) {
        if (Organize) OnDiscardMember(s_);
    }
    void On(msg::SkinPackClicked, int) { RedrawTroopInfoPage(s_); }
    void On(msg::SkinLandChanged, int) { RedrawTroopInfoPage(s_); }
    // kIdPageBack moves the carried page down by one; any other button id moves it up by one.
    void On(msg::SkinButtonClicked, int id) {
        s_.carriedPage += id == kIdPageBack ? -1 : 1;
        RedrawTroopInfoPage(s_);
    }
    void On(msg::SkinBarMoved, int position, int id) { ApplyFormationSlider(s_, position, id); }
    // The mode list writes the troop's slot byte at once; the formation list goes through
    // OnFormationList.
    void On(msg::SkinListSelected, int item, int id) {
        if (id == kIdModeList) {
            if (auto troop = SelectDisplayedTroop(s_, true)) {
                troop->SetSlotByte(std::uint8_t(item));
                InvalidateAndUpdate(this->Handle());
            }
        } else if (id == kIdFormationList) {
            OnFormationList(s_, item);
        }
    }
    void On(msg::SkinComboSelected, int item, int id) { OnComboSelected(s_, item, id); }

    DisplayState& State() { return s_; }

  private:
    bool OnCreate() override {
        Create(s_);
        return true;
    }
    // The chat is detached only if this window is still its parent. The world's live handle is
    // cleared only if it still points here, so a newer window of the same class stays registered.
    void OnDestroy() override {
        if (Organize) {
            if (ui::Hwnd chat = shell::GetWindowOfKind(shell::WindowKind::ChatWindow)) {
                if (ui::GetParent(chat) == this->Handle()) shell::DetachChatWindow();
            }
        }
        s_.picture.reset();
        s_.cache.reset();
        if (Organize) s_.world->drag.ClearDropTargets();
        ui::Hwnd& live = s_.world->displayWindows[Organize ? 1 : 0];
        if (live == this->Handle()) live = {};
    }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        fw::PaintFromBitmap(canvas, dirty, s_.picture.get());
    }
    void OnLButtonDown(ui::Point at, std::uint32_t) override { OnButtonDown(s_, at.x, at.y); }
    void OnLButtonUp(ui::Point at, std::uint32_t) override {
        if (Organize) OnButtonUp(s_, at.x, at.y);
    }
    // WM_DRAWITEM is passed on to all 24 combos and reported as handled; every other message gets
    // the default handling.
    ui::LResult OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (msg != ui::WM_DRAWITEM) return this->Default();
        // The combos draw their own rows.
        for (int i = 0; i < 24; ++i) ui::SendMessage(Child(s_, kIdCombos + i), msg, w, l);
        return 1;
    }

    DisplayState s_;
};

using OrganizeDisplayWindow = TroopDisplayWindow<true>;
using TroopInfoDisplayWindow = TroopDisplayWindow<false>;

// The state of the world's live window of a class; null when none is open.
DisplayState* LiveState(OrganizeWorld& world, bool organize) {
    // Of turns the stored handle into its window object; when it yields none, no state is
    // returned.
    const ui::Hwnd h = world.displayWindows[organize ? 1 : 0];
    if (organize) {
        auto* w = OrganizeDisplayWindow::Of(h);
        return w ? &w->State() : nullptr;
    }
    auto* w = TroopInfoDisplayWindow::Of(h);
    return w ? &w->State() : nullptr;
}

}  // namespace

// The organisation window reads its page from the organisation state, the troop information window
// from the world's troop target.
int CurrentPage(const DisplayState& s) {
    return s.organize ? GetOrganizeState(*s.world).infoPage : s.world->troopInfoTarget.page;
}

// Builds a new cursor on each call. For the organisation window it is a force cursor on the
// working force's slot, selecting the dialog's selected troop; for the troop information window it
// is a cursor on the troop cache, selecting the target troop. Returns null when there are no
// tables, when the index is negative or the selection fails, and, with withMembers, for a troop
// with no members.
std::unique_ptr<rules::TroopCursor> SelectDisplayedTroop(const DisplayState& s, bool withMembers) {
    OrganizeWorld* world = s.world;
    if (!world || !world->tables) return nullptr;
    std::unique_ptr<rules::TroopCursor> cursor;
    if (s.organize) {
        const int index = GetOrganizeState(*s.world).selectedTroop;
        auto fc = std::make_unique<rules::ForceCursor>(*world->tables, kWorkingForce, world->workspace);
        fc->SelectSlot(kWorkingForce);
        if (index < 0 || !fc->SelectTroop(std::uint16_t(index))) return nullptr;
        cursor = std::move(fc);
    } else {
        const int target = world->troopInfoTarget.troop;
        if (!world->troopCache || target < 0) return nullptr;
        auto tc = std::make_unique<rules::CachedTroopCursor>(*world->tables, *world->troopCache);
        if (!tc->Select(std::uint16_t(target))) return nullptr;
        cursor = std::move(tc);
    }
    // Callers that add the first member pass false, so they still get a cursor for an empty troop.
    if (withMembers && rules::CountMembers(*cursor) == 0) return nullptr;
    return cursor;
}

// Invalidates the whole window and paints it at once instead of waiting for the next paint
// message.
void InvalidateAndUpdate(ui::Hwnd window, bool erase) {
    ui::InvalidateRect(window, nullptr, erase);
    ui::UpdateWindow(window);
}

// Any selection outside 0..3, including a negative answer for no selection, reads as pack 0.
int PackSelection(DisplayState& s, int slot) {
    const auto sel = msg::SkinGetSelection::Send(Child(s, kIdPackButtons + slot));
    return sel < 0 || sel > 3 ? 0 : int(sel);
}

// Also answers 1 (empty) when there is no displayed troop or it has no members.
int IsDisplaySlotEmpty(DisplayState& s, int slot) {
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop) return 1;
    return rules::SelectSlotUnit(*troop, slot) ? 0 : 1;
}

// Rebuilds the cache from the page bitmap trpinfNN.bmp, where NN is the page in two digits (page 9
// loads trpinf09.bmp), then adds the page labels. Page 0 also gets six button images in a 3 by 2
// grid at 36-pixel steps. When the page bitmap is missing, the old cache content stays under the
// labels.
void LoadTroopInfoPageBitmap(DisplayState& s) {
    if (!s.cache) return;
    char name[32];
    std::snprintf(name, sizeof name, "trpinf%02d.bmp", CurrentPage(s));
    fw::Dib page(name);
    if (page.HasBits()) {
        fw::HvDIBitBlt(s.cache.get(), 0, 0, page.GetWidth(), page.GetHeight(), &page, 0, 0, 0);
    }
    DrawPageLabels(s, CurrentPage(s));
    if (CurrentPage(s) == 0) {
        fw::Dib buttons("btn_gun.bmp");
        for (int i = 0; i < 6; ++i) {
            fw::HvDIBitBlt(s.cache.get(), kPageX + 348 + 36 * (i % 3), kPageY + 24 + 36 * (i / 3), 32, 32,
                           &buttons, 0, 204, 0);
        }
    }
}

// Resets the picture from the cache and hides the page controls. It paints the troop only when it
// has members and adds the formation toggle on page 9, then redraws every control and shows those
// of the current page again.
void RedrawTroopInfoPage(DisplayState& s) {
    if (!s.picture || !s.cache) return;
    fw::HvDIBitBlt(s.picture.get(), 0, 0, s.cache->GetWidth(), s.cache->GetHeight(), s.cache.get(), 0, 0, 0);
    HidePageControls(s);
    // Without members the page stays as the cache left it, with labels but no troop data.
    if (auto troop = SelectDisplayedTroop(s, true)) PaintTroopInfoPage(s, *troop);
    if (CurrentPage(s) == 9) DrawFormationToggle(s);
    InvalidateAndUpdate(s.window);
    for (int id = kIdPackButtons; id < kIdPackButtons + 6; ++id) {
        msg::SkinRedraw::Send(Child(s, id));
    }
    for (int id : {kIdLandButtons, kIdPageBack, kIdPageNext}) {
        msg::SkinRedraw::Send(Child(s, id));
    }
    for (int i = 0; i < 24; ++i) msg::SkinRedraw::Send(Child(s, kIdCombos + i));
    for (int k = 0; k < 4; ++k) msg::SkinRedraw::Send(Child(s, kIdSliders + k));
    ShowPageControls(s);
}

namespace {
// Touches only the controls whose page matches the current one when showing, or differs from it
// when hiding. Land buttons belong to page 6, paging buttons to page 7, pack buttons to page 8,
// and the sliders, both lists and the combos to page 9.
void ShowPageControlsAs(DisplayState& s, bool show) {
    const int page = CurrentPage(s);
    const int command = show ? ui::SW_SHOW : ui::SW_HIDE;
    auto apply = [&](int id, int onPage) {
        if ((page == onPage) == show) ui::ShowWindow(Child(s, id), command);
    };
    apply(kIdLandButtons, 6);
    apply(kIdPageBack, 7);
    apply(kIdPageNext, 7);
    for (int slot = 0; slot < 6; ++slot) apply(kIdPackButtons + slot, 8);
    for (int id = kIdSliders; id <= kIdModeList; ++id) apply(id, 9);
    if ((page == 9) == show) {
        for (int i = 0; i < 24; ++i) {
            // Combos are shown and hidden through the skin message rather than ShowWindow.
            msg::SkinShow::Send(Child(s, kIdCombos + i), show ? ui::SW_SHOW : 0);
        }
    }
}
}  // namespace

void HidePageControls(DisplayState& s) { ShowPageControlsAs(s, false); }
void ShowPageControls(DisplayState& s) { ShowPageControlsAs(s, true); }

// Sets the four sliders from the current formation's bytes 237, 240, 238 and 239, in that order,
// matching the bytes that ApplyFormationSlider writes. The organisation window disables the
// sliders in deployment and enables them otherwise.
void FillFormationSliders(DisplayState& s) {
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop) return;
    const int f = troop->GetCurrentFormation() & 3;
    const int values[4] = {troop->GetFormationByte237(f), troop->GetFormationByte240(f),
                           troop->GetFormationByte238(f), troop->GetFormationByte239(f)};
    const bool locked = s.organize && GetOrganizeState(*s.world).deployFlag == 1;
    for (int k = 0; k < 4; ++k) {
        ui::Hwnd bar = Child(s, kIdSliders + k);
        msg::SkinSetValue::Send(bar, values[k], skin::kBarPosition);
        if (s.organize) msg::SkinEnable::Send(bar, 0, locked ? 0 : 1);
    }
}

void FillTroopInfoControls(DisplayState& s) {
    // A troop without members gets the controls of no troop: disabled and reset.
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop) {
        ClearTroopInfoControls(s);
        return;
    }
    // Deployment locks the mode list and the combos here; the formation list stays enabled.
    const bool locked = s.organize && GetOrganizeState(*s.world).deployFlag == 1;
    for (int slot = 0; slot < 6; ++slot) {
        ui::Hwnd packs = Child(s, kIdPackButtons + slot);
        // A slot without a unit has its whole pack row disabled (-1). Otherwise the row selects
        // the member's pack (0..3) and enables each of the four packs only if it has fuel.
        if (!rules::SelectSlotUnit(*troop, slot)) {
            msg::SkinEnable::Send(packs, -1, 0);
            continue;
        }
        msg::SkinSetSelection::Send(packs, troop->GetMemberPack(slot) & 3);
        for (int p = 0; p < 4; ++p) {
            msg::SkinEnable::Send(packs, p, troop->GetPackFuel(p) != 0 ? 1 : 0);
        }
    }
    FillFormationSliders(s);
    ui::Hwnd modes = Child(s, kIdModeList);
    ui::Hwnd formations = Child(s, kIdFormationList);
    msg::SkinEnable::Send(modes, 0, locked ? 0 : 1);
    msg::SkinEnable::Send(formations, 0, 1);
    msg::SkinSetCurSel::Send(modes, troop->GetSlotByte());
    // The formation list is refilled with the troop's four names, each read to at most 16 bytes.
    msg::SkinClear::Send(formations);
    for (int f = 0; f < 4; ++f) {
        const char* name = troop->GetFormationName(f);
        AddItem(formations, std::string(name, strnlen(name, 16)));
    }
    msg::SkinSetCurSel::Send(formations, troop->GetCurrentFormation() & 3);
    // Combos of empty slots are disabled and reset to item 0; in deployment every combo is
    // disabled.
    for (int slot = 0; slot < 6; ++slot) {
        const bool shows = rules::SelectSlotUnit(*troop, slot) != nullptr;
        const int values[4] = {troop->GetMemberByte22(slot, 0), troop->GetMemberByte22(slot, 1),
                               troop->GetMemberByte24(slot, 0), troop->GetMemberByte24(slot, 1)};
        for (int j = 0; j < 4; ++j) {
            ui::Hwnd combo = Child(s, kIdCombos + 4 * slot + j);
            msg::SkinEnable::Send(combo, 0, shows && !locked ? 1 : 0);
            msg::SkinSelectItem::Send(combo, shows ? values[j] : 0);
        }
    }
    msg::SkinEnable::Send(Child(s, kIdLandButtons), -1, 1);
}

// Puts every control into its no-troop state: disabled, and on the first item or at position zero.
void ClearTroopInfoControls(DisplayState& s) {
    for (int slot = 0; slot < 6; ++slot) {
        msg::SkinEnable::Send(Child(s, kIdPackButtons + slot), -1, 0);
    }
    msg::SkinEnable::Send(Child(s, kIdLandButtons), -1, 0);
    for (int i = 0; i < 24; ++i) {
        msg::SkinEnable::Send(Child(s, kIdCombos + i), 0, 0);
        msg::SkinSelectItem::Send(Child(s, kIdCombos + i), 0);
    }
    for (int k = 0; k < 4; ++k) {
        msg::SkinEnable::Send(Child(s, kIdSliders + k), 0, 0);
        msg::SkinSetValue::Send(Child(s, kIdSliders + k), 0, skin::kBarPosition);
    }
    for (int id : {kIdFormationList, kIdModeList}) {
        msg::SkinEnable::Send(Child(s, id), 0, 0);
        msg::SkinSetCurSel::Send(Child(s, id), 0);
    }
}

// Restores the toggle strip from the cache, then draws the lit half from btn_gun.bmp: the left 56
// pixels when byte 236 is 0, otherwise the right half at page x 116.
void DrawFormationToggle(DisplayState& s) {
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop || !s.picture) return;
    const int b = rules::GetCurrentFormationByte236(*troop);
    fw::HvDIBitBltOpaque(s.picture.get(), kPageX + 56, kPageY + 4, 116, 16, s.cache.get(), kPageX + 56, kPageY + 4);
    fw::Dib buttons("btn_gun.bmp");
    if (b == 0) {
        fw::HvDIBitBlt(s.picture.get(), kPageX + 56, kPageY + 4, 56, 16, &buttons, 144, 308, 0);
    } else {
        fw::HvDIBitBlt(s.picture.get(), kPageX + 116, kPageY + 4, 56, 16, &buttons, 200, 308, 0);
    }
}

void ClickFormationToggle(DisplayState& s, int x, int y) {
    const int px = x - kPageX;
    const int py = y - kPageY;
    int value = -1;
    if (py > 3 && py < 18) {
        if (px > 55 && px < 110) value = 0;
        else if (px > 115 && px < 170) value = 1;
    }
    if (value < 0) return;
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop) return;
    troop->SetFormationByte236(troop->GetCurrentFormation() & 3, std::uint8_t(value));
    DrawFormationToggle(s);
    InvalidateAndUpdate(s.window);
}

// Acts only on page 9 and only for a troop with members. The label beside slider k is restored
// from trpinf09.bmp and rewritten as a three-wide percentage (70 becomes " 70%"). The value is
// then stored in the current formation's byte for that slider.
void ApplyFormationSlider(DisplayState& s, int value, int id) {
    if (CurrentPage(s) != 9 || !s.picture) return;
    const int k = id - kIdSliders;
    if (k < 0 || k > 3) return;
    // Without members the page stays bare and the formation unchanged.
    auto troop = SelectDisplayedTroop(s, true);
    if (!troop) return;
    char text[16];
    std::snprintf(text, sizeof text, "%3d%%", value);
    fw::Dib page("trpinf09.bmp");
    fw::HvDIBitBlt(s.picture.get(), kPageX + 200, kPageY + 26 + 20 * k, 24, 12, &page, kPageX + 200,
                   kPageY + 26 + 20 * k, 0);
    Text(s, kPageX + 200, kPageY + 26 + 20 * k, text);
    const int f = troop->GetCurrentFormation() & 3;
    const auto v = std::uint8_t(value);
    switch (k) {
        case 0: troop->SetFormationByte237(f, v); break;
        case 1: troop->SetFormationByte240(f, v); break;
        case 2: troop->SetFormationByte238(f, v); break;
        default: troop->SetFormationByte239(f, v); break;
    }
    InvalidateAndUpdate(s.window);
}

// When any slot holds a unit, the troop's icon is set from its kind byte 29; a troop with no units
// keeps its icon.
void ResetTroopIcon(DisplayState& s) {
    auto troop = SelectDisplayedTroop(s, false);
    if (!troop) return;
    for (int slot = 0; slot < 6; ++slot) {
        if (rules::SelectSlotUnit(*troop, slot)) {
            troop->SetIcon(troop->GetKindByte29());
            return;
        }
    }
}

// Enables the dialog's transform button when a slot holds a unit and the troop's transform unit is
// not kNoTransformUnit and can be selected in the unit table. A hidden button is left as it is.
// Returns 1 or 0 to match, and 0 when there is no troop.
int UpdateTransformButton(DisplayState& s) {
    auto troop = SelectDisplayedTroop(s, false);
    if (!troop) return 0;
    int enable = 0;
    rules::UnitInfoCursor units(*s.world->tables);
    for (int slot = 0; slot < 6 && !enable; ++slot) {
        if (!rules::SelectSlotUnit(*troop, slot)) continue;
        const std::uint16_t t = troop->GetTransformUnit();
        if (t != kNoTransformUnit && units.Select(t)) enable = 1;
    }
    ui::Hwnd button = ui::GetDlgItem(Dialog(s), kIdTransform);
    if (button && ui::IsWindowVisible(button)) ui::EnableWindow(button, enable != 0);
    return enable;
}

// Tests six 32-pixel icons at 36-pixel steps from (348, 284), edges included, and reports an icon
// only when its slot holds a member. For example, (390, 300) falls in icon 1, whose box spans x
// 384..416 and y 284..316.
int HitTestIconGrid(DisplayState& s, int x, int y) {
    for (int i = 0; i < 6; ++i) {
        const int cx = 348 + 36 * (i % 3);
        const int cy = 284 + 36 * (i / 3);
        if (cx <= x && x <= cx + 32 && cy <= y && y <= cy + 32 && !IsDisplaySlotEmpty(s, i))
            return i;
    }
    return -1;
}

}  // namespace detail

// Returns 1 only when both classes register; the troop information class is not tried if the
// organisation class fails.
int RegisterTroopDisplayClasses() {
    return detail::OrganizeDisplayWindow::Register() && detail::TroopInfoDisplayWindow::Register()
               ? 1
               : 0;
}

ui::Hwnd CreateDispOrganizeInfoWindow(OrganizeWorld& world, ui::Hwnd parent, int id, int x, int y,
                                      int width, int height) {
    return detail::OrganizeDisplayWindow::Create(world, parent, id, x, y, width, height);
}

ui::Hwnd CreateDispTroopInfoWindow(OrganizeWorld& world, ui::Hwnd parent, int id, int x, int y,
                                   int width, int height) {
    return detail::TroopInfoDisplayWindow::Create(world, parent, id, x, y, width, height);
}

// Also marks the troop cache as holding no troop (kNoTroop) when there is a cache.
void SetTroopInfoTarget(OrganizeWorld& world, int troop, int page, int playerCountry) {
    world.troopInfoTarget = {troop, page, playerCountry};
    if (world.troopCache) world.troopCache->cachedIndex = rules::kNoTroop;
}

// Nothing is redrawn here; CurrentPage reads the new page on the window's next fill or redraw.
void SetTroopInfoPage(OrganizeWorld& world, int page) {
    world.troopInfoTarget.page = page;
}

// The flag is set only while an organisation display window is open; otherwise the value is
// dropped.
void SetOrganizeTransformFlag(OrganizeWorld& world, int value) {
    if (detail::DisplayState* s = detail::LiveState(world, true)) s->transform = value;
}

// Uses the installed world's live window of the chosen class; with no world or no window it
// returns an empty view.
TroopDisplayView GetTroopDisplayView(bool organizeWindow) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    const detail::DisplayState* s = world ? detail::LiveState(*world, organizeWindow) : nullptr;
    if (!s) return {};
    return {s->picture.get(), s->selectedSlot, s->carriedPage, s->carriedPageCount, s->dragSourceSlot};
}

// Returns the first of the six panels whose rectangle, edges included, holds the point, or -1 when
// none does.
int HitTestMemberPanel(int x, int y) {
    for (int i = 0; i < 6; ++i) {
        const PanelOrigin o = kPanelOrigins[i];
        if (o.x <= x && x <= o.x + kPanelWidth && o.y <= y && y <= o.y + kPanelHeight) return i;
    }
    return -1;
}

}  // namespace zv::organize
