/*
 * Implements two modal choosers. Dialog 324 lists a carrier's cargo troops, with the carrier first
 * for one use, and dialog 326 lists the separable weapon kinds of a troop. Each public entry fills
 * a request struct and runs its dialog on it through the shared ChooserDialog base. That base
 * enables OK only while the derived Allowed() holds and ends with Choice() or kNothing. The entry
 * then turns the returned row into a troop index, a cargo bit, or a kind bit packed with its
 * range. ChooserTemplate builds both dialog templates in code, and RegisterChooserTemplates adds
 * them to the global registry.
 */
#include "organize/LoadingChoosers.h"

#include <array>
#include <bit>
#include <memory>

#include "framework/gui/ListViewRows.h"
#include "framework/gui/WindowUtilities.h"
#include "organize/OrganizeDialog.h"
#include "organize/OrganizeWorld.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/context/GameContext.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/TroopQueries.h"
#include "shell/WindowRegistry.h"

namespace zv::organize {

namespace {

// Cargo beyond this many rows is not listed; RunLoadingDialog stops filling at this count.
constexpr int kRowCount = 160;

// Which of the three loading choosers dialog 324 serves.
enum class LoadingUse { WithCarrier, CargoBit, CargoToLeave };

// What dialog 324 is opened on (its WM_INITDIALOG parameter); the caller reads the chosen row's
// troop from it afterwards.
struct LoadingRequest {
    // Source of the tables and of the country colours; null makes the list empty and the pictures
    // neutral.
    OrganizeWorld* world = nullptr;
    LoadingUse use = LoadingUse::WithCarrier;
    // Placed in row 0 for WithCarrier and passed to the leave check for CargoToLeave.
    std::uint16_t carrier = kNoChoice;
    // Row -> troop; the row after the last is -1.
    std::array<std::int16_t, kRowCount + 1> rows{};
};

// What dialog 326 is opened on.
struct WeaponRequest {
    OrganizeWorld* world = nullptr;
    int mode = 0;
    // Only the bits of the dialog's mode: 0-7 in mode 1, 8-14 otherwise. Each set bit becomes one
    // row, in bit order.
    std::uint16_t candidates = 0;
};

// Indexed by mask bit. `image` is the picture within one country's block of 12 and is offset by
// CountryImageBase; entry 14 has no name.
constexpr SeparableKind kKinds[16] = {
    {"ミサイル", 9},          {"対潜ミサイル", 9},         {"ミサイル(ﾒｶﾞHEX)", 9},
    {"巡航ミサイル", 9},      {"巡航ミサイル(ﾒｶﾞHEX)", 9}, {"弾道ミサイル", 9},
    {"弾道ミサイル(ﾒｶﾞHEX)", 9}, {"核ミサイル", 9},        {"対潜ヘリ", 2},
    {"早期警戒ヘリ", 2},      {"空中機動歩兵", 5},         {"機械化歩兵", 5},
    {"上陸用舟艇", 6},        {"ホバークラフト", 6},       {"", 11},
    {"補給物資", 11},
};

rules::TableDirectory* Tables(const OrganizeWorld* world) {
    return world ? world->tables : nullptr;
}

// The list pictures are drawn in the local player's colours; before a game (no country yet)
// in the neutral ones.
int CountryImageBase(const OrganizeWorld* world) {
    // Example: country 2 gives base 24; a null world, or a country of 4 or more, gives 48, the
    // neutral block.
    const int c = world && world->playerCountry < 4 ? world->playerCountry : 4;
    return 12 * c;
}

ui::Hwnd ChooserList(ui::Hwnd dialog) {
    return ui::GetDlgItem(dialog, kIdChooserList);
}

// The owner-drawn rows paint the pictures of the list's normal image list.
ui::ImageList* AttachImages(ui::Hwnd dialog) {
    // The image list is also made the list's normal image list so the owner-draw helper can reach
    // it. The dialog destroys it in OnDestroy.
    ui::ImageList* images = AttachListImagesA(dialog, kIdChooserList, nullptr);
    if (images) {
        ui::SendMessage(ChooserList(dialog), ui::LVM_SETIMAGELIST, ui::LVSIL_NORMAL,
                        reinterpret_cast<ui::LParam>(images));
    }
    return images;
}

// Searches from before the first item, so the result is the first selected row, or -1 when none is
// selected.
int SelectedChooserRow(ui::Hwnd dialog) {
    return int(ui::SendMessage(ChooserList(dialog), ui::LVM_GETNEXTITEM, ui::WParam(-1),
                               ui::LVNI_SELECTED));
}

// The UTF-8 title is converted to Shift JIS because the ANSI column message is used.
void AddColumn(ui::Hwnd list, int index, const char* utf8, int width) {
    std::string text = ToSjis(utf8);
    ui::LvColumn c;
    c.mask = ui::LVCF_FMT | ui::LVCF_WIDTH | ui::LVCF_TEXT | ui::LVCF_SUBITEM;
    c.fmt = ui::LVCFMT_CENTER;
    c.cx = width;
    c.pszText = text.data();
    c.iSubItem = index;
    ui::SendMessage(list, ui::LVM_INSERTCOLUMNA, ui::WParam(index), reinterpret_cast<ui::LParam>(&c));
}

void SetCell(ui::Hwnd list, int row, int column, const std::string& sjis) {
    // Copied because the item text pointer is non-const.
    std::string text = sjis;
    ui::LvItem sub;
    sub.mask = ui::LVIF_TEXT;
    sub.iItem = row;
    sub.iSubItem = column;
    sub.pszText = text.data();
    ui::SendMessage(list, ui::LVM_SETITEMTEXTA, ui::WParam(row), reinterpret_cast<ui::LParam>(&sub));
}

int ListClientWidth(ui::Hwnd list) {
    ui::Rect r{};
    ui::GetClientRect(list, &r);
    return r.right - r.left;
}

void CentreOnScreen(ui::Hwnd dialog) {
    ui::Rect r{};
    ui::GetWindowRect(dialog, &r);
    fw::CenterWindowOnScreen(dialog, r.right - r.left, r.bottom - r.top, 0);
}

// Rows stop at the first -1 entry, and a troop the cursor cannot select gets no list row. The
// status column shows the troop's status text for the local player.
void FillLoadingList(ui::Hwnd dialog, const LoadingRequest& request) {
    const OrganizeWorld* world = request.world;
    rules::TableDirectory* tables = Tables(world);
    ui::Hwnd list = ChooserList(dialog);
    if (!tables || !list) return;
    rules::TroopCursor troops(*tables);
    const std::uint8_t player = world ? world->playerCountry : 6;
    for (int r = 0; r < kRowCount && request.rows[r] >= 0; ++r) {
        if (!troops.Select(std::uint16_t(request.rows[r]))) continue;
        const std::string name(troops.GetName());
        const int row = AppendRow(list, name, troops.GetIcon() + CountryImageBase(world));
        SetCell(list, row, 1, ToSjis(troops.GetStatusText(0, player)));
    }
}

// The troop of a row of dialog 324; kNoChoice for no row.
std::uint16_t LoadingTroop(const LoadingRequest& request, intptr_t row) {
    // Covers the -1 of a cancelled dialog and rows past the filled part. Example: row 2 with rows
    // {12, 40, -1, ...} gives kNoChoice.
    if (row < 0 || row >= kRowCount || request.rows[row] < 0) return kNoChoice;
    return std::uint16_t(request.rows[row]);
}

// Asks the rules, in a context for the local player, whether `troop` can leave `carrier` now.
// Without tables, or with no troop, the answer is no.
bool CargoCanLeave(const OrganizeWorld* world, std::uint16_t carrier, std::uint16_t troop) {
    rules::TableDirectory* tables = Tables(world);
    if (!tables || troop == kNoChoice) return false;
    rules::GameContext ctx(*tables, rules::GameContextEnv{nullptr, world ? world->playerCountry : std::uint8_t(6)});
    return rules::CanLaunchNow(ctx, carrier, troop) != 0;
}

// What the two choosers do alike besides their start: a click on the list decides OK anew,
// OK ends with the choice, cancel and the close box with nothing, and the rows are owner-drawn.
// `Chooser` gives Allowed() (OK may end the dialog now), Choice() and kNothing; its context is
// the request it shows, which the caller reads the chosen row from afterwards.
template <typename Chooser, typename Request>
class ChooserDialog : public ui::DialogBase<Chooser, Request> {
  public:
    using ui::DialogBase<Chooser, Request>::DialogBase;

  protected:
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        // Only clicks, right clicks and drag starts on the list re-evaluate OK.
        if (hdr.idFrom != kIdChooserList) return 0;
        if (hdr.code == ui::NM_CLICK || hdr.code == ui::NM_RCLICK || hdr.code == ui::LVN_BEGINDRAG)
            ui::EnableWindow(this->Item(ui::IDOK), Self().Allowed());
        return 0;
    }
    intptr_t OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam l) override {
        // Every owner-drawn row is painted by the framework helper, and 1 marks the message as
        // handled. Any other message returns 0 for default handling.
        if (msg != ui::WM_DRAWITEM) return 0;
        fw::DrawOwnerDrawItem(this->Handle(), int(w),
                              reinterpret_cast<const ui::DrawItemStruct*>(l), 10);
        return 1;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == ui::IDOK) {
            // Checked again: a troop that can no longer leave (the carrier moved on) or an OK
            // sent without a row is no choice.
            this->End(Self().Allowed() ? Self().Choice() : Chooser::kNothing);
        } else if (id == ui::IDCANCEL) {
            this->End(Chooser::kNothing);
        } else {
            this->Default();
        }
    }
    // The close box ends the dialog the same way Cancel does.
    void OnClose() override { this->End(Chooser::kNothing); }
    void OnDestroy() override {
        // Frees the image list that OnInit attached, once, before the dialog goes.
        if (images_) ui::ImageList_Destroy(images_);
        images_ = nullptr;
    }

    ui::ImageList* images_ = nullptr;

  private:
    // The derived chooser supplies Allowed, Choice and kNothing, which the base reaches through
    // this cast.
    Chooser& Self() { return static_cast<Chooser&>(*this); }
};

// Dialog 324 搭載状況: the troops aboard a carrier (and the carrier itself for the first use).
class LoadingDialog final : public ChooserDialog<LoadingDialog, LoadingRequest> {
  public:
    using ChooserDialog::ChooserDialog;
    // -1 becomes kNoChoice through LoadingTroop and 0 for the cargo bit.
    static constexpr intptr_t kNothing = -1;

    // OK is on for a chosen row; for the cargo that is to leave, only while that troop can.
    bool Allowed() {
        // For CargoToLeave the selected row is translated to its troop and checked against the
        // carrier as it stands at the moment of the click.
        const int row = SelectedChooserRow(Handle());
        const LoadingRequest& request = Context();
        if (row < 0) return false;
        if (request.use == LoadingUse::CargoToLeave)
            return CargoCanLeave(request.world, request.carrier, LoadingTroop(request, row));
        return true;
    }
    // The row number itself; RunLoadingDialog maps it through request.rows afterwards.
    intptr_t Choice() { return SelectedChooserRow(Handle()); }

  private:
    // The status column is fixed at 80 pixels and the name column takes the rest of the client
    // width. OK starts disabled until a row is clicked.
    bool OnInit() override {
        const ui::Hwnd dialog = Handle();
        ui::Hwnd list = ChooserList(dialog);
        const int width = ListClientWidth(list);
        AddColumn(list, 0, "部隊名", width - 80);
        AddColumn(list, 1, "状　態", 80);
        images_ = AttachImages(dialog);
        FillLoadingList(dialog, Context());
        ui::EnableWindow(Item(ui::IDOK), false);
        CentreOnScreen(dialog);
        return true;
    }
};

// Dialog 326: the separable weapon (or, in mode 1, the missile) to use.
class WeaponDialog final : public ChooserDialog<WeaponDialog, WeaponRequest> {
  public:
    using ChooserDialog::ChooserDialog;
    static constexpr intptr_t kNothing = 0;

    // Also records the row that Choice reads, so Choice is called only after Allowed returned
    // true, as OnCommand does.
    bool Allowed() {
        const int row = SelectedChooserRow(Handle());
        selected_ = row >= 0 && row < int(rows_.size()) ? row : -1;
        return selected_ >= 0;
    }
    // Returns the kind's single bit. Example: with candidates 0x0009, row 1 gives 0x0008.
    intptr_t Choice() { return rows_[std::size_t(selected_)]; }

  private:
    bool OnInit() override {
        const ui::Hwnd dialog = Handle();
        const WeaponRequest& request = Context();
        // The template leaves this title empty; it is set here to match the mode.
        ui::SetWindowText(dialog, ToSjis(request.mode == 1 ? "射撃武器選択" : "分離兵器選択"));
        ui::Hwnd list = ChooserList(dialog);
        AddColumn(list, 0, request.mode == 1 ? "ミサイル種類" : "分離兵器種類",
                  ListClientWidth(list));
        images_ = AttachImages(dialog);
        for (int bit = 0; bit < 16; ++bit) {
            if (!(request.candidates & (1u << bit))) continue;
            AppendRow(list, ToSjis(kKinds[bit].name),
                      kKinds[bit].image + CountryImageBase(request.world));
            rows_.push_back(std::uint16_t(1u << bit));
        }
        CentreOnScreen(dialog);
        selected_ = -1;
        ui::EnableWindow(Item(ui::IDOK), false);
        return true;
    }
    // A right click anywhere on the dialog ends it with 0, like Cancel.
    void OnRButtonDown(ui::Point, std::uint32_t) override { End(0); }

    std::vector<std::uint16_t> rows_;  // row -> the kind's one-bit mask
    int selected_ = -1;
};

// Dialog 324 for one use: the troop of the chosen row, kNoChoice for none.
std::uint16_t RunLoadingDialog(ui::Hwnd owner, LoadingUse use, std::uint16_t carrier) {
    // The windows are registered first so that the templates exist. For WithCarrier row 0 is the
    // carrier and the cargo follows. Example: carrier 7 with cargo 20 and 31 gives rows {7, 20,
    // 31, -1, ...}.
    RegisterOrganizeWindows();
    LoadingRequest request;
    request.world = CurrentOrganizeWorld();
    request.use = use;
    request.carrier = carrier;
    request.rows.fill(-1);
    int n = 0;
    if (use == LoadingUse::WithCarrier) request.rows[n++] = std::int16_t(carrier);
    for (std::uint16_t t : CollectCargoRows(carrier)) {
        if (n < kRowCount) request.rows[n++] = std::int16_t(t);
    }
    const intptr_t row = LoadingDialog::Run(request, owner, kLoadingStatusDialog);
    // CargoBit turns the row into a bit, so row 2 gives 0x0004. Only rows 0-7 fit; any other row,
    // including the -1 of a cancel, gives 0.
    return use == LoadingUse::CargoBit ? (row >= 0 && row < 8 ? std::uint16_t(1u << row) : 0)
                                       : LoadingTroop(request, row);
}

constexpr std::uint32_t kChooserDialogStyle =
    ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
constexpr std::uint32_t kListStyle = ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS |
                                     ui::LVS_OWNERDRAWFIXED | ui::LVS_NOSORTHEADER | ui::WS_BORDER |
                                     ui::WS_TABSTOP;

// All sizes are dialog units. The list has a 6-unit margin and is 128 high, and the two buttons
// sit under it at y 140, aligned to the right edge.
ui::DialogTemplate ChooserTemplate(int number, const char* title, int width) {
    ui::DialogTemplate t;
    t.number = number;
    t.title = title;
    t.style = kChooserDialogStyle;
    t.cx = width;
    t.cy = 160;
    t.items = {{kIdChooserList, "SysListView32", "", 6, 6, width - 12, 128, kListStyle},
               {ui::IDOK, "BUTTON", "OK", width - 126, 140, 56, 14, ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON},
               {ui::IDCANCEL, "BUTTON", "キャンセル", width - 64, 140, 58, 14, ui::WS_TABSTOP}};
    return t;
}

}  // namespace

const SeparableKind& GetSeparableKind(int bit) {
    // Only the low four bits pick the entry, so bit 17 gives entry 1.
    return kKinds[bit & 15];
}

// Scans every map troop index in order. A troop qualifies if it has members, is off the map and is
// carried by `carrier`; without tables the result is empty.
std::vector<std::uint16_t> CollectCargoRows(std::uint16_t carrier) {
    std::vector<std::uint16_t> rows;
    rules::TableDirectory* tables = Tables(CurrentOrganizeWorld());
    if (!tables) return rows;
    rules::TroopCursor troops(*tables);
    for (std::uint16_t j = 0; j < rules::kMapTroopCount; ++j) {
        if (troops.Select(j) && troops.HasMembers() && !troops.IsOnMap() && troops.GetCarrier() == carrier)
            rows.push_back(j);
    }
    return rows;
}

std::uint16_t ChooseTroopFromCarrier(std::uint16_t carrier) {
    return RunLoadingDialog(ui::GetActiveWindow(), LoadingUse::WithCarrier, carrier);
}

std::uint16_t ChooseCargoTroopBit(std::uint16_t, std::uint16_t carrier) {
    // Owned by the frame window rather than by the active one.
    return RunLoadingDialog(shell::GetWindowOfKind(shell::WindowKind::FrameWnd), LoadingUse::CargoBit, carrier);
}

std::uint16_t ChooseCargoTroop(std::uint16_t carrier) {
    return RunLoadingDialog(ui::GetActiveWindow(), LoadingUse::CargoToLeave, carrier);
}

std::uint32_t SelectSeparableWeapon(ui::Hwnd owner, std::uint16_t troop, int mode, std::uint16_t mask) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    rules::TableDirectory* tables = Tables(world);
    if (!tables) return 0;
    rules::TroopCursor troops(*tables);
    // The troop must exist, have members and be on the map, or there is nothing to release.
    if (!troops.Select(troop) || !troops.HasMembers() || !troops.IsOnMap()) return 0;
    // A zero mask asks the troop for its own weapon classes.
    if (mask == 0) mask = rules::GetWeaponClassMask(troops);
    if (mask == 0) return 0;
    // Example: mask 0x0305 gives 0x0005 in mode 1 (two missile kinds, so the dialog asks) and
    // 0x0300 in mode 0. Bit 15 is never a candidate.
    const std::uint16_t candidates = mode == 1 ? (mask & 0x00FF) : (mask & 0x7F00);
    if (candidates == 0) return 0;
    std::uint16_t chosen = 0;
    std::uint8_t range = 0;
    // A single candidate needs no dialog. In mode 1 the range is asked with 255 and 1 instead of
    // the chosen bit.
    if (std::popcount(candidates) == 1) {
        chosen = candidates;
        range = mode == 1 ? rules::GetWeaponRange(troops, 255, 1) : rules::GetWeaponRange(troops, chosen, 0);
    } else {
        RegisterOrganizeWindows();
        WeaponRequest request{world, mode, candidates};
        // The dialog's kNothing is 0, which the check below turns into a plain 0 result.
        chosen = std::uint16_t(WeaponDialog::Run(request, owner, kSeparableWeaponDialog));
        // Nothing chosen is nothing at all: a range alone would read as a chosen weapon.
        if (chosen == 0 || !(chosen & candidates)) return 0;
        // The cursor is selected again after the modal loop, before the range is read.
        troops.Select(troop);
        range = rules::GetWeaponRange(troops, chosen, 0);
    }
    // Example: range 5 with bit 0x0100 gives 0x00050100.
    return (std::uint32_t(range) << 16) | chosen;
}

void RegisterChooserTemplates() {
    auto& reg = ui::DialogRegistry::Global();
    reg.Add(ChooserTemplate(kLoadingStatusDialog, "搭載状況", 200));
    // Dialog 326 gets an empty title here; WeaponDialog sets it for the mode in OnInit.
    reg.Add(ChooserTemplate(kSeparableWeaponDialog, "", 150));
}

}  // namespace zv::organize
