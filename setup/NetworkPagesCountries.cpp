// Page 9 of the network set-up, "MultiPlay7": the host sets the conditions, then every
// participant in turn its country, funds and anthem; the host's "配置へ" ends the set-up for all.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/Dib.h"
#include "framework/gui/GdiHelpers.h"
#include "mapview/MapPreview.h"
#include "netplay/SessionManager.h"
#include "organize/CorpsFiles.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/Bytes.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "setup/Conditions.h"
#include "setup/NetworkPagesInternal.h"
#include "setup/SetupContainer.h"
#include "setup/SinglePlayPages.h"
#include "shell/ChatWindow.h"
#include "simulation/Judgement.h"

namespace zv::setup {

using namespace netpages;

namespace {

using net::GameSettingBlock;
using net::PlayerSetting;

// The conditions part of the setting block (GameSettingBlock::kConditions on).
struct ConditionsField {
    // Byte offsets of the 32-bit fields in the conditions part, read with ReadS32 and written with
    // WriteS32. After the switches word, one role byte per country sits at 20 + 4 * c. For
    // example, country 3's role is at 32 and its alliance word is at 48.
    static constexpr std::size_t kLastDay = 0, kLastHour = 4, kDeployable = 8, kTotalTroops = 12, kSwitches = 16;
    // One word per country; its low four bits are the country's alliance mask.
    static constexpr std::size_t Alliance(int c) { return 36 + 4 * static_cast<std::size_t>(c); }
};
// Bits of the switches word.
constexpr std::int32_t kSwitchSearch = 8, kSwitchAllianceChange = 4, kSwitchReinforcement = 2;

// The role entries after the four role names: one per slot, showing who chose the country.
constexpr int kFirstSlotEntry = 4;
// In a spectator row after its three role names.
constexpr int kFirstSpectatorSlotEntry = 3;
// Indexed by spectator row: row 0 is the left pair and row 1 the right pair. The row of a received
// setting is its country word minus kFirstSpectatorWord.
constexpr int kSpectatorRoleIds[2] = {kIdSpectatorRole0, kIdSpectatorRole1};
constexpr int kSpectatorAnthemIds[2] = {kIdSpectatorAnthem0, kIdSpectatorAnthem1};

// Page 9: countries and conditions, chosen in turns. The page's routines below work on its
// state.
class CountriesPage final : public NetworkPage<CountriesPage> {
  public:
    static constexpr ui::WindowDesc kDesc = PageDesc(kMultiPlayPageClasses[5]);
    using Messages = ui::Handles<msg::SetupPageShow, msg::SettingTurn, msg::SettingsComplete>;
    // The white-button flag is set here, in the constructor, before any of the page's controls
    // exist.
    CountriesPage(ui::Hwnd page, SetupWorld& world) : NetworkPage(page, world) {
        whiteButtons_ = true;
    }

    // These hand the shared alliance routines this page's own mask array and change flag, so
    // SetAllianceMask and ToggleAlliance work on the state below.
    std::uint8_t* AllianceMasks() override { return allianceMasks; }
    bool* AllianceChangeOpen() override { return &allianceChangeOpen; }

    // Rows whose role list was cut to "CPU" and "不参加" once everybody had chosen.
    bool restrictedRow[4] = {false, false, false, false};
    // Guards AddSlotEntries so the participants' names are appended only once per page object; a
    // second show would otherwise add them again and shift no indices but lengthen every list.
    bool namesAdded = false;
    // The entry each country's role list showed after the last accepted change.
    int shownRole[4] = {kRoleComputer, kRoleComputer, kRoleComputer, kRoleComputer};
    // Every role list was cut (the host's last turn).
    bool restrictedRoles = false;
    // Everybody has chosen: the host's button starts the game.
    bool ready = false;
    // Each country starts allied only with itself: country c holds bit c, so country 2 holds 4.
    std::uint8_t allianceMasks[4] = {1, 2, 4, 8};
    bool allianceChangeOpen = false;

    // Handlers for the three messages listed in Messages, dispatched by NetworkPage.
    int On(msg::SetupPageShow, bool show);
    int On(msg::SettingTurn);
    int On(msg::SettingsComplete);

  private:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnCommand(int id, int code, ui::Hwnd control) override;
    void OnSettingsComplete();
};

// Can return null; every caller here checks before using the page's state.
CountriesPage* PageOf(ui::Hwnd page) { return SetupPageOf<CountriesPage>(page); }

// False when there are no tables or the index does not select a country. Otherwise true only for a
// country whose state is in play.
bool CountryTakesPart(ui::Hwnd page, int c) {
    rules::TableDirectory* t = TablesOf(page);
    if (!t) return false;
    rules::CountryCursor country(*t);
    return country.Select(c) && country.GetState() == sim::kCountryInPlay;
}

// The computer's funds from the country record; 0 without tables or for an index that does not
// select.
std::int32_t ComputerFunds(ui::Hwnd page, int c) {
    rules::TableDirectory* t = TablesOf(page);
    if (!t) return 0;
    rules::CountryCursor country(*t);
    return country.Select(c) ? country.GetComputerFunds() : 0;
}

// Returns 0 when the page has no tables.
int CountryAnthemOf(ui::Hwnd page, int c) {
    rules::TableDirectory* t = TablesOf(page);
    return t ? CountryAnthemIn(*t, c) : 0;
}

// CB_GETCURSEL gives a negative value when nothing is selected. Callers turn that into a default:
// CPU for a role, no BGM for an anthem.
int ComboSel(ui::Hwnd page, int id) { return static_cast<int>(ui::SendDlgItemMessage(page, id, ui::CB_GETCURSEL, 0, 0)); }

// The role entry a country row shows: 0 user, 1 spectator, 2 computer, 3 absent, 4 + slot a
// participant's choice; a restricted list counts from "CPU".
int RoleEntryOf(ui::Hwnd page, int c) {
    // A row with no selection counts as CPU.
    int sel = ComboSel(page, RoleComboId(c));
    if (sel < 0) return kRoleComputer;
    // A restricted row holds only "CPU" and "不参加", so its index is shifted to the full list's
    // numbering. For example, index 1 becomes 1 + kRoleComputer, the absent entry.
    if (CountriesPage* p = PageOf(page); p && p->restrictedRow[c]) sel += kRoleComputer;
    return sel;
}

// The role code that goes into settings and conditions: user 0, computer 1, spectator 3. Absent
// and any participant entry give 2, which WriteSettingsFromBlock treats as a country out of play.
int RoleCodeOfEntry(int entry) {
    switch (entry) {
        case kRoleUser: return 0;
        case kRoleSpectator: return 3;
        case kRoleComputer: return 1;
        default: return 2;
    }
}

// The session's name for the slot comes first, then the lobby's; the result is empty when both
// are.
std::string SlotName(ui::Hwnd page, int slot) {
    net::SessionManager* m = SessionOf(page);
    std::string name = m ? m->SlotName(slot) : std::string();
    if (name.empty()) name = GetLobbyPlayerName(slot);
    return name;
}

void Status(ui::Hwnd page, const std::string& sjis) { ui::SetDlgItemText(page, kIdCountriesStatus, sjis); }

// The format is converted with S before the name is put in. The 160-byte buffer cuts longer text
// short rather than overrunning.
void StatusForName(ui::Hwnd page, const char* utf8Format, const std::string& name) {
    char text[160];
    std::snprintf(text, sizeof text, S(utf8Format).c_str(), name.c_str());
    Status(page, text);
}

// List positions matter here. Role, anthem and slot entries are read back by index, so they must
// be added in the order the k* constants assume.
void AddCombo(ui::Hwnd page, int id, const std::string& sjis) {
    ui::SendDlgItemMessage(page, id, ui::CB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(sjis.c_str()));
}

// The width an open list needs to show each of its entries whole: the widest text with the
// row's margins and the list's border.
int WidestEntry(ui::Hwnd combo) {
    // Without a device context, the width is 0, and the dropped width is then set to 8.
    ui::Canvas* dc = ui::GetDC(combo);
    if (!dc) return 0;
    // The list's own font is selected so the measured width matches what the list draws; without
    // one, the context's default font is measured.
    if (const auto* font =
            reinterpret_cast<const ui::Font*>(ui::SendMessage(combo, ui::WM_GETFONT, 0, 0)))
        dc->SelectFont(*font);
    int widest = 0;
    const int n = static_cast<int>(ui::SendMessage(combo, ui::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const auto length = ui::SendMessage(combo, ui::CB_GETLBTEXTLEN, ui::WParam(i), 0);
        if (length <= 0) continue;
        // One extra byte holds the terminating null that CB_GETLBTEXT writes; the resize then
        // drops it.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        ui::SendMessage(combo, ui::CB_GETLBTEXT, ui::WParam(i),
                        reinterpret_cast<ui::LParam>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        widest = std::max(widest, dc->GetTextExtent(text).cx);
    }
    ui::ReleaseDC(combo, dc);
    // The 8 pixels cover the row's margins and the list's border around the widest text.
    return widest + 8;
}

// The entries that stand for the participants, after the role names of every list. The lists
// open tall enough to show every entry: none hides above or below the others.
void AddSlotEntries(ui::Hwnd page) {
    CountriesPage* p = PageOf(page);
    if (!p || p->namesAdded) return;
    // Set before any entry is added, so even a partly failed pass is never repeated.
    p->namesAdded = true;
    for (int slot = 0; slot < net::kSlotCount; ++slot) {
        std::string name = SlotName(page, slot);
        // A nameless slot still gets an entry, so that entry kFirstSlotEntry + slot
        // (kFirstSpectatorSlotEntry + slot in a spectator list) always exists for every slot.
        if (name.empty()) name = S("－");
        for (int c = 0; c < rules::kCountryCount; ++c) AddCombo(page, RoleComboId(c), name);
        for (int id : kSpectatorRoleIds) AddCombo(page, id, name);
    }
    std::vector<int> lists(std::begin(kSpectatorRoleIds), std::end(kSpectatorRoleIds));
    for (int c = 0; c < rules::kCountryCount; ++c) lists.push_back(RoleComboId(c));
    for (int id : lists) {
        // Setting the minimum visible count to the entry count makes the open list tall enough to
        // need no scrolling.
        const ui::LResult n = ui::SendDlgItemMessage(page, id, ui::CB_GETCOUNT, 0, 0);
        ui::SendDlgItemMessage(page, id, ui::CB_SETMINVISIBLE, ui::WParam(n), 0);
        // A participant's name of 17 bytes is wider than the box: the list opens wide enough to
        // show every entry whole.
        ui::SendDlgItemMessage(page, id, ui::CB_SETDROPPEDWIDTH,
                               ui::WParam(WidestEntry(ui::GetDlgItem(page, id))), 0);
    }
}

// Stores the raw list index, not RoleEntryOf's value, because AcceptRoleEntry puts it straight
// back with CB_SETCURSEL. A row with no selection stores a negative index.
void RememberRoles(ui::Hwnd page) {
    CountriesPage* p = PageOf(page);
    if (!p) return;
    for (int c = 0; c < rules::kCountryCount; ++c) p->shownRole[c] = ComboSel(page, RoleComboId(c));
}

// A participant's name in a role list shows who chose the country; one chooses one's own country
// with "ﾕｰｻﾞｰ". One's own name is taken as "ﾕｰｻﾞｰ"; another participant's (or a free slot's) is
// refused with what to do, and the row keeps what it showed and stays open.
bool AcceptRoleEntry(ui::Hwnd page, int c) {
    const int entry = ComboSel(page, RoleComboId(c));
    // Entries 0–3 are the role names and are always accepted.
    if (entry < kFirstSlotEntry) return true;
    net::SessionManager* m = SessionOf(page);
    // With own slot 2, for example, picking entry 6 (one's own name) is turned into "ﾕｰｻﾞｰ" and
    // accepted.
    if (m && entry - kFirstSlotEntry == m->OwnSlot()) {
        ui::SendDlgItemMessage(page, RoleComboId(c), ui::CB_SETCURSEL, kRoleUser, 0);
        return true;
    }
    CountriesPage* p = PageOf(page);
    // The refused row goes back to the index stored at the last accepted change, or CPU when there
    // is no page object.
    ui::SendDlgItemMessage(page, RoleComboId(c), ui::CB_SETCURSEL, ui::WParam(p ? p->shownRole[c] : kRoleComputer), 0);
    Box(page, S("参加者の名前は、その参加者が選んだ国に表示されます。自分が担当する国には「ﾕｰｻﾞｰ」を選んでください。"));
    return false;
}

void CreateSpectatorRow(ui::Hwnd page, int row, const ui::Font* font) {
    // Row 0 sits at x 180 and row 1 at 394, with the anthem list 102 pixels to the right. The
    // height of 80 is the open list's height.
    const int x = row == 0 ? 180 : 394;
    const ui::Hwnd role = ui::CreateWindowEx(0, "COMBOBOX", "", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_VSCROLL | ui::CBS_DROPDOWNLIST,
                                             x, 148, 68, 80, page, kSpectatorRoleIds[row], nullptr, nullptr);
    const ui::Hwnd anthem = ui::CreateWindowEx(0, "COMBOBOX", "", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_VSCROLL | ui::CBS_DROPDOWNLIST,
                                               x + 102, 148, 80, 80, page, kSpectatorAnthemIds[row], nullptr, nullptr);
    SetFont(role, font);
    SetFont(anthem, font);
    // The order fixes the indices: ﾕｰｻﾞｰ is 0, 観戦 1 and CPU 2. Slot names later start at 3, which
    // is kFirstSpectatorSlotEntry.
    for (const char* r : {"ﾕｰｻﾞｰ", "観戦", "CPU"}) AddCombo(page, kSpectatorRoleIds[row], S(r));
    AddCombo(page, kSpectatorAnthemIds[row], S("BGMなし"));
    // Entry 0 is no BGM; entry i is labelled BGMi, up to kAnthemEntries - 1, matching the anthem
    // byte of a setting.
    for (int i = 1; i < kAnthemEntries; ++i) AddCombo(page, kSpectatorAnthemIds[row], "BGM" + std::to_string(i));
    // The row starts on CPU and disabled. ReadOwnPlayerSetting takes a spectator row only when it
    // shows entry 0.
    ui::SendMessage(role, ui::CB_SETCURSEL, 2, 0);
    ui::SendMessage(anthem, ui::CB_SETCURSEL, 0, 0);
    ui::EnableWindow(role, false);
    ui::EnableWindow(anthem, false);
}

// Covers every country's role, funds, anthem and three alliance boxes, plus both spectator rows.
// The conditions controls are left as they are.
void SetRowsEnabled(ui::Hwnd page, bool enable) {
    for (int c = 0; c < rules::kCountryCount; ++c) {
        ui::EnableWindow(ui::GetDlgItem(page, RoleComboId(c)), enable);
        ui::EnableWindow(ui::GetDlgItem(page, FundsEditId(c)), enable);
        ui::EnableWindow(ui::GetDlgItem(page, AnthemComboId(c)), enable);
        for (int k = 0; k < 3; ++k) ui::EnableWindow(ui::GetDlgItem(page, AllianceBoxId(c, k)), enable);
    }
    for (int row = 0; row < 2; ++row) {
        ui::EnableWindow(ui::GetDlgItem(page, kSpectatorRoleIds[row]), enable);
        ui::EnableWindow(ui::GetDlgItem(page, kSpectatorAnthemIds[row]), enable);
    }
}

// Painted once into the page's background at creation.
void DrawCountriesBackground(ui::Hwnd page, fw::Dib* bg) {
    DrawConditionsLabels(page, bg);
    // The grey frame around the two spectator rows.
    fw::FrameRectColorOnDib(page, bg, 150, 140, 591, 176, ui::Rgb(128, 128, 128));
    fw::Dib marks("pMark.bmp");
    for (int row = 0; row < 2; ++row) {
        const int x = row == 0 ? 158 : 372;
        // When pMark.bmp does not load, the marks are skipped but the "国歌" labels are still drawn.
        if (marks.HasBits()) {
            // The bitmap holds two marks side by side: the left half goes to row 0 and the right
            // half to row 1.
            const int w = marks.GetWidth() / 2;
            fw::HvDIBitBlt(bg, x, 151, w, marks.GetHeight(), &marks, w * row, 0, 0);
        }
        fw::DrawTextOnDib(page, bg, x + 97, 151, S("国歌").c_str(), 12, 1, ui::Rgb(255, 255, 255));
    }
}

// War funds as the set-up keeps them: a new game's lie in 0-99,999,999; a saved game's are what
// the save holds, a debt below 0 included.
std::int32_t SetupFunds(ui::Hwnd page, long long v) {
    // A saved game's value is only clamped to the 32-bit range; for example -500 stays -500. In a
    // new game, -500 becomes 0 and 120,000,000 becomes kMaxWarFunds.
    if (NetworkFromSave(page))
        return static_cast<std::int32_t>(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(std::clamp<long long>(v, 0, kMaxWarFunds));
}

// A setting received from the network: every index in it is checked before it is used.
void ShowPlayerSettingRow(ui::Hwnd page, const std::uint8_t* p) {
    const std::int32_t slot = rules::ReadS32(p, PlayerSetting::kSlot);
    const std::int32_t word = rules::ReadS32(p, PlayerSetting::kCountry);
    // A setting whose slot or country word is out of range is dropped whole. Words 1 to
    // kCountryCount name countries; the higher ones, up to kLastCountryWord, name spectator rows.
    if (slot < 0 || slot >= net::kSlotCount || word < 1 || word > net::kLastCountryWord) return;
    int anthem = rules::ReadS32(p, PlayerSetting::kCodes) & 0xFF;
    // The anthem is the low byte of the codes word; a value past the anthem list falls back to no
    // BGM.
    if (anthem >= kAnthemEntries) anthem = 0;
    if (word <= rules::kCountryCount) {
        const int c = word - 1;
        // A restricted row's two-entry list has no participant entries, so a setting for it is not
        // shown there.
        if (CountriesPage* cp = PageOf(page); cp && cp->restrictedRow[c]) return;
        ui::SendDlgItemMessage(page, RoleComboId(c), ui::CB_SETCURSEL, ui::WParam(kFirstSlotEntry + slot), 0);
        // The country's own bit is forced on whatever the sender sent. For example, country 1
        // receiving 0x04 gets 0x06.
        const std::uint8_t mask = static_cast<std::uint8_t>((p[PlayerSetting::kAlliance] & 0x0F) | (1u << c));
        SetAllianceMask(page, c, mask);
        for (int k = 0; k < 3; ++k) {
            const int partner = AlliancePartner(c, k);
            ui::CheckDlgButton(page, AllianceBoxId(c, k), (mask >> partner) & 1 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        }
        // Funds pass through SetupFunds, so a new game's row never shows a value outside
        // 0–kMaxWarFunds.
        ui::SetDlgItemText(page, FundsEditId(c), std::to_string(SetupFunds(page, rules::ReadS32(p, PlayerSetting::kFunds))));
        ui::SendDlgItemMessage(page, AnthemComboId(c), ui::CB_SETCURSEL, ui::WParam(anthem), 0);
    } else {
        // The spectator row counts from kFirstSpectatorWord.
        const int row = word - net::kFirstSpectatorWord;
        ui::SendDlgItemMessage(page, kSpectatorRoleIds[row], ui::CB_SETCURSEL, ui::WParam(kFirstSpectatorSlotEntry + slot), 0);
        ui::SendDlgItemMessage(page, kSpectatorAnthemIds[row], ui::CB_SETCURSEL, ui::WParam(anthem), 0);
    }
}

// Every page shows the participants' rows as they chose them and the computer's rows with their
// country's anthem, as the game will play them.
void ShowPlayerSettings(ui::Hwnd page, const std::uint8_t* block) {
    // Participants' rows go first, then the computer's rows get their countries' anthems. The
    // roles are remembered last, so a later refused change goes back to what was received.
    for (int slot = 0; slot < net::kSlotCount; ++slot) ShowPlayerSettingRow(page, block + GameSettingBlock::Player(slot));
    ShowComputerRowsWithCountryAnthems(page);
    RememberRoles(page);
}

void ShowReceivedConditions(ui::Hwnd page, const std::uint8_t* block) {
    const std::uint8_t* k = block + GameSettingBlock::kConditions;
    // Received values are clamped into each edit's range before they are shown.
    auto clamp = [](std::int32_t v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    ui::SetDlgItemText(page, kIdLastDay, std::to_string(clamp(rules::ReadS32(k, ConditionsField::kLastDay), 0, kMaxLastDay)));
    ui::SetDlgItemText(page, kIdLastHour, std::to_string(clamp(rules::ReadS32(k, ConditionsField::kLastHour), 0, 24)));
    ui::SetDlgItemText(page, kIdDeployable, std::to_string(clamp(rules::ReadS32(k, ConditionsField::kDeployable), 0, kMaxDeployable)));
    ui::SetDlgItemText(page, kIdTotalTroops, std::to_string(clamp(rules::ReadS32(k, ConditionsField::kTotalTroops), 0, kMaxTotalTroops)));
    const std::int32_t switches = rules::ReadS32(k, ConditionsField::kSwitches);
    ui::CheckDlgButton(page, kIdSearch, switches & kSwitchSearch ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::CheckDlgButton(page, kIdAllianceChange, switches & kSwitchAllianceChange ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::CheckDlgButton(page, kIdReinforcement, switches & kSwitchReinforcement ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        // The received mask is taken as it stands, with no own bit added, unlike the player rows.
        const std::uint8_t mask = static_cast<std::uint8_t>(k[ConditionsField::Alliance(c)] & 0x0F);
        SetAllianceMask(page, c, mask);
        for (int b = 0; b < 3; ++b) {
            const int partner = AlliancePartner(c, b);
            ui::CheckDlgButton(page, AllianceBoxId(c, b), (mask >> partner) & 1 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        }
    }
}

// A number typed into an edit: false when it is empty or not a number. `negative` also takes a
// leading minus (a saved game's funds, a debt).
bool ReadNumber(ui::Hwnd page, int id, long long& value, bool negative = false) {
    const std::string text = ui::GetDlgItemText(page, id);
    // A minus sign is accepted only when `negative` is set. Otherwise "-5" fails at its first
    // character, which is not a digit.
    const bool minus = negative && !text.empty() && text[0] == '-';
    const std::string digits = minus ? text.substr(1) : text;
    // With at most 12 digits, the value stays below 10^12, well inside long long.
    if (digits.empty() || digits.size() > 12) return false;
    value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    if (minus) value = -value;
    return true;
}

std::uint8_t CheckedAllianceMask(ui::Hwnd page, int c) {
    // The country's own bit is always set. For example, country 1 with a box for partner 3 checked
    // gives 0b1010.
    std::uint8_t mask = static_cast<std::uint8_t>(1u << c);
    for (int k = 0; k < 3; ++k) {
        if (ui::IsDlgButtonChecked(page, AllianceBoxId(c, k)) == ui::BST_CHECKED) mask |= static_cast<std::uint8_t>(1u << AlliancePartner(c, k));
    }
    return mask;
}

// The country row (or spectator row) the local participant chose.
int ReadOwnPlayerSetting(ui::Hwnd page, std::uint8_t* setting) {
    net::SessionManager* m = SessionOf(page);
    // Without a session the slot is 0, and a negative own slot is also written as 0.
    const int ownSlot = m ? m->OwnSlot() : 0;
    std::memset(setting, 0, PlayerSetting::kSize);
    rules::WriteS32(setting, PlayerSetting::kSlot, ownSlot < 0 ? 0 : ownSlot);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        const int entry = RoleEntryOf(page, c);
        // The first country row showing "ﾕｰｻﾞｰ" or "観戦" becomes the setting; any later row is not
        // looked at.
        if (entry != kRoleUser && entry != kRoleSpectator) continue;
        long long funds = 0;
        const bool number = ReadNumber(page, FundsEditId(c), funds, NetworkFromSave(page));
        // The empty and range checks apply only to a new game. A saved game's funds are taken as
        // read, and as 0 when unreadable.
        if (!NetworkFromSave(page)) {
            if (ui::GetDlgItemText(page, FundsEditId(c)).empty()) {
                Box(page, S("軍事費が設定されていません"));
                return 0;
            }
            if (!number || funds > kMaxWarFunds) {
                Box(page, S("軍事費が０～９９９９９９９９以外で設定されている国があります"));
                return 0;
            }
        }
        int anthem = ComboSel(page, AnthemComboId(c));
        if (anthem < 0) anthem = 0;
        rules::WriteS32(setting, PlayerSetting::kCountry, c + 1);
        rules::WriteS32(setting, PlayerSetting::kFunds, number ? SetupFunds(page, funds) : 0);
        // The codes word packs the anthem into the low byte and the role code from bit 16. For
        // example, anthem 5 as spectator gives 5 | (3 << 16) = 196613.
        rules::WriteS32(setting, PlayerSetting::kCodes, anthem | (RoleCodeOfEntry(entry) << 16));
        setting[PlayerSetting::kAlliance] = CheckedAllianceMask(page, c);
        return 1;
    }
    for (int row = 0; row < 2; ++row) {
        // Only a spectator row showing "ﾕｰｻﾞｰ" (entry 0) counts as the participant's own.
        if (ComboSel(page, kSpectatorRoleIds[row]) != 0) continue;
        int anthem = ComboSel(page, kSpectatorAnthemIds[row]);
        if (anthem < 0) anthem = 0;
        rules::WriteS32(setting, PlayerSetting::kCountry, net::kFirstSpectatorWord + row);
        rules::WriteS32(setting, PlayerSetting::kCodes, anthem | (3 << 16));
        return 1;
    }
    // Nothing chosen gives 0 with no message; OnDecide then returns without sending.
    return 0;
}

// Writes only the rows the computer plays or that stay out. User, spectator and participant rows
// are left to WriteSettingsFromBlock.
void WriteComputerCountries(ui::Hwnd page) {
    rules::TableDirectory* t = TablesOf(page);
    if (!t) return;
    rules::GameSettingsCursor g(*t);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        g.Select(c);
        const int entry = RoleEntryOf(page, c);
        if (entry == kRoleComputer) {
            long long funds = 0;
            // The result is not checked: unreadable funds stay 0, and SetupFunds clamps the rest.
            ReadNumber(page, FundsEditId(c), funds, NetworkFromSave(page));
            int anthem = ComboSel(page, AnthemComboId(c));
            // Participation 1 for the computer and 2 for absent, the same codes RoleCodeOfEntry
            // gives.
            g.SetParticipation(1);
            g.SetState(sim::kCountryInPlay);
            g.SetAllianceMask(CheckedAllianceMask(page, c));
            g.SetMusic(static_cast<std::uint8_t>(anthem < 0 ? 0 : anthem));
            g.SetFunds(SetupFunds(page, funds));
        } else if (entry == kRoleAbsent) {
            g.SetParticipation(2);
            g.SetState(sim::kCountryOut);
            g.SetAllianceMask(0);
            g.SetMusic(0);
            g.SetFunds(0);
        }
    }
}

// The 52-byte conditions; 0 (after its message) for a value out of range.
int ReadConditions(ui::Hwnd page, std::uint8_t* k) {
    // Zeroed first, so every byte not written below, including padding in the role words, is 0.
    std::memset(k, 0, GameSettingBlock::kConditionsSize);
    std::int32_t switches = 0;
    if (ui::IsDlgButtonChecked(page, kIdSearch) == ui::BST_CHECKED) switches |= kSwitchSearch;
    if (ui::IsDlgButtonChecked(page, kIdAllianceChange) == ui::BST_CHECKED) switches |= kSwitchAllianceChange;
    if (ui::IsDlgButtonChecked(page, kIdReinforcement) == ui::BST_CHECKED) switches |= kSwitchReinforcement;
    long long day = 0, hour = 0, deployable = 0, total = 0;
    // The checks run in order; the first failure shows only its rule's refusal and returns 0
    // before anything is written.
    if (!ReadNumber(page, kIdLastDay, day) || !rules::kLastDayRule.Takes(day)) {
        Box(page, S(rules::kLastDayRule.refusal));
        return 0;
    }
    if (!ReadNumber(page, kIdLastHour, hour) || !rules::kLastHourRule.Takes(hour)) {
        Box(page, S(rules::kLastHourRule.refusal));
        return 0;
    }
    if (!ReadNumber(page, kIdDeployable, deployable) || !rules::kDeployLimitRule.Takes(deployable)) {
        Box(page, S(rules::kDeployLimitRule.refusal));
        return 0;
    }
    // 0 is taken too (no limit), whatever the words say.
    if (!ReadNumber(page, kIdTotalTroops, total) || !rules::kTotalTroopsRule.Takes(total)) {
        Box(page, S(rules::kTotalTroopsRule.refusal));
        return 0;
    }
    // For example, deployable 10 with a total of 5 is refused.
    if (total < deployable) {
        Box(page, S(rules::kTotalBelowDeployRefusal));
        return 0;
    }
    rules::WriteS32(k, ConditionsField::kLastDay, static_cast<std::int32_t>(day));
    rules::WriteS32(k, ConditionsField::kLastHour, static_cast<std::int32_t>(hour));
    rules::WriteS32(k, ConditionsField::kDeployable, static_cast<std::int32_t>(deployable));
    rules::WriteS32(k, ConditionsField::kTotalTroops, static_cast<std::int32_t>(total));
    rules::WriteS32(k, ConditionsField::kSwitches, switches);
    net::SessionManager* m = SessionOf(page);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        const int entry = RoleEntryOf(page, c);
        // An absent row keeps role 2 and an empty mask.
        int role = 2;
        std::uint8_t mask = 0;
        // The code in the participant's own setting decides the role: 3 stays spectator and
        // anything else becomes user (0).
        if (entry >= kFirstSlotEntry && m) {
            // A participant's country: its role as the participant chose it.
            const std::uint8_t* p = m->SettingBlock() + GameSettingBlock::Player(entry - kFirstSlotEntry);
            const int code = (rules::ReadS32(p, PlayerSetting::kCodes) >> 16) & 0xFF;
            role = code == 3 ? 3 : 0;
            mask = CheckedAllianceMask(page, c);
        } else if (entry != kRoleAbsent) {
            role = RoleCodeOfEntry(entry);
            mask = CheckedAllianceMask(page, c);
        }
        // The role byte of country c sits at 20 + 4 * c; for example, country 2's is at 28.
        k[20 + 4 * c] = static_cast<std::uint8_t>(role);
        k[ConditionsField::Alliance(c)] = mask;
    }
    return 1;
}

// Every participant writes the game-start record from the final settings, so that all start
// the same game: the conditions, and per country its role, alliances, funds and anthem.
void WriteSettingsFromBlock(ui::Hwnd page, const std::uint8_t* block) {
    rules::TableDirectory* t = TablesOf(page);
    // Without tables or a block, nothing in the game-start record changes.
    if (!t || !block) return;
    rules::GameSettingsCursor g(*t);
    const std::uint8_t* k = block + GameSettingBlock::kConditions;
    const std::int32_t switches = rules::ReadS32(k, ConditionsField::kSwitches);
    // The search switch becomes fog of war in the record.
    g.SetFogOfWar((switches & kSwitchSearch) ? 1 : 0);
    g.SetDayLimit(static_cast<std::uint8_t>(
        std::clamp(rules::ReadS32(k, ConditionsField::kLastDay), static_cast<std::int32_t>(rules::kLastDayRule.low), kMaxLastDay)));
    g.SetHourLimit(static_cast<std::uint8_t>(std::clamp(rules::ReadS32(k, ConditionsField::kLastHour), 0, 24)));
    g.SetDeployLimit(static_cast<std::uint8_t>(std::clamp(rules::ReadS32(k, ConditionsField::kDeployable), 1, kMaxDeployable)));
    g.SetSinglePlay(0);
    // A saved game keeps its armies' positions, so deployment is asked only for a new game.
    g.SetDeployment(NetworkFromSave(page) ? 0 : 1);
    // The alliance-change and reinforcement bits (4 and 2) pass into the rule options unchanged;
    // the search bit does not.
    g.SetRuleOptions(static_cast<std::uint16_t>(switches & (kSwitchAllianceChange | kSwitchReinforcement)));
    const std::int32_t total = std::clamp(rules::ReadS32(k, ConditionsField::kTotalTroops), 0, kMaxTotalTroops);
    net::SessionManager* m = SessionOf(page);
    const int ownSlot = m ? m->OwnSlot() : -1;
    for (int c = 0; c < rules::kCountryCount; ++c) {
        g.Select(c);
        int role = k[20 + 4 * c];
        // A role byte above 3 is treated as 2, a country out of play.
        if (role > 3) role = 2;
        g.SetParticipation(static_cast<std::uint8_t>(role));
        g.SetState(role == 2 ? sim::kCountryOut : sim::kCountryInPlay);
        // An out-of-play country allies with nobody. Otherwise it gets the received low four bits
        // plus its own bit, as in the rows.
        g.SetAllianceMask(role == 2 ? 0 : static_cast<std::uint8_t>((k[ConditionsField::Alliance(c)] & 0x0F) | (1u << c)));
        // These are the defaults for a country no setting names: the computer's funds from the
        // country record, and its anthem only when the computer plays it.
        std::int32_t funds = SetupFunds(page, ComputerFunds(page, c));
        // The computer plays a country with the anthem the map or save gives it, as its row
        // shows on every page.
        int anthem = role == 1 ? CountryAnthemOf(page, c) : 0;
        // Cleared for every country; only the local participant's own country in a new game gets
        // the selected corps file below.
        g.SetCorpsFile({});
        for (int slot = 0; slot < net::kSlotCount; ++slot) {
            const std::uint8_t* p = block + GameSettingBlock::Player(slot);
            // A setting naming this country overrides the funds and anthem. If several name it,
            // the highest slot's setting is the one kept.
            if (rules::ReadS32(p, PlayerSetting::kCountry) != c + 1) continue;
            funds = SetupFunds(page, rules::ReadS32(p, PlayerSetting::kFunds));
            anthem = rules::ReadS32(p, PlayerSetting::kCodes) & 0xFF;
            if (anthem >= kAnthemEntries) anthem = 0;
            if (slot == ownSlot && !NetworkFromSave(page)) {
                if (const organize::CorpsFileEntry* corps = organize::GetCorpsFileEntry(GetSelectedCorpsFile())) {
                    // The name is bounded by the field's size, so a name filling the whole field
                    // needs no terminating null.
                    g.SetCorpsFile(std::string_view(corps->fileName, strnlen(corps->fileName, sizeof corps->fileName)));
                }
            }
        }
        // A country out of play gets 0 funds whatever its setting or record held.
        if (role == 2) funds = 0;
        g.SetFunds(funds);
        g.SetMusic(static_cast<std::uint8_t>(anthem));
        // The same total-troops value becomes every country's production limit.
        g.SetProductionLimit(total);
    }
}

void OnCountriesShow(ui::Hwnd page) {
    CountriesPage* s = PageOf(page);
    if (!s) return;
    // The conditions rows shared with the single-play page keep a saved game's conditions and
    // funds by the set-up's from-save flag, which here is the network game's.
    SetStartFromSave(NetworkFromSave(page) ? 1 : 0);
    // The chat window is moved under this page at a fixed place and size.
    if (const ui::Hwnd chat = shell::AttachChatWindow(page)) {
        ui::MoveWindow(chat, 9, 264, 456, 102, true);
        ui::ShowWindow(chat, ui::SW_SHOW);
    }
    if (rules::TableDirectory* t = TablesOf(page)) {
        // The map miniature is drawn into the page's background at 12, 30, under the controls.
        mapview::RenderMapMiniature(*t, *s->Background(), 12, 30);
        const std::uint8_t* header = t->GetTableBase(rules::TableId::ScenarioHeader);
        ui::SetDlgItemText(page, kIdMapName,
                           net::ReadFieldText(header, rules::ScenarioHeaderRecord::kTitle, rules::ScenarioHeaderRecord::kTitleWidth));
    }
    // Added before the rows are shown, so a row can select a participant's entry.
    AddSlotEntries(page);
    for (int c = 0; c < rules::kCountryCount; ++c) ShowCountryRowFromGame(page, c, false);
    // The host clears any restriction left from an earlier pass and can edit everything at once. A
    // client sees the rows disabled and its button off until its turn.
    if (IsHostPage(page)) {
        std::fill(std::begin(s->restrictedRow), std::end(s->restrictedRow), false);
        s->restrictedRoles = false;
        ShowConditionsFromGame(page, 2);
        Status(page, S("参加国とゲーム条件を設定してください"));
        EnableSetupNextButton(page, true);
    } else {
        SetRowsEnabled(page, false);
        ShowConditionsFromGame(page, 1);
        EnableSetupNextButton(page, false);
        Status(page, S("ホストが参加国とゲーム条件を設定しています"));
    }
    // After the conditions, which offer "同盟変更" on every new network game.
    DisableAlliancesWhenFew(page);
    // Stored after the rows and conditions are shown, so the first refused change restores this
    // state.
    RememberRoles(page);
    ui::InvalidateRect(page, nullptr, false);
    ui::ShowWindow(page, ui::SW_SHOWNORMAL);
}

// The button is relabelled "配置へ" for the host's final press. It stays disabled until
// SettingsComplete turns it on for the host.
void ChoiceDone(ui::Hwnd page) {
    SetRowsEnabled(page, false);
    ui::SetDlgItemText(page, kIdSetupNext, S("配置へ"));
    EnableSetupNextButton(page, false);
}

// Three paths lead from here. The host's press once everyone has chosen starts the game, and the
// host's first press sends the conditions with its own choice. A client's press sends only its own
// choice.
void OnDecide(ui::Hwnd page) {
    const CountriesPage* s = PageOf(page);
    net::SessionManager* m = SessionOf(page);
    if (!m || !s) return;
    if (m->IsHost()) {
        if (s->ready) {
            rules::TableDirectory* t = TablesOf(page);
            if (t) rules::GameSettingsCursor(*t).SetSinglePlay(0);
            std::uint8_t* block = m->MutableSettingBlock();
            // The conditions are written straight into the session's block. On a refused value
            // nothing is sent and `ready` stays set, so the host can correct and press again.
            if (!ReadConditions(page, block + GameSettingBlock::kConditions)) return;
            // The computer's rows go into the tables first; WriteSettingsFromBlock then sets every
            // country from the block.
            WriteComputerCountries(page);
            WriteSettingsFromBlock(page, block);
            // The final block goes out; the clients act on it in OnGameSettingNext.
            m->SendGameSettingNext(block);
            NextPage(page, kNoPage, kPageNetCountries);
            return;
        }
        std::uint8_t own[PlayerSetting::kSize];
        std::uint8_t conditions[GameSettingBlock::kConditionsSize];
        if (!ReadOwnPlayerSetting(page, own)) return;
        WriteComputerCountries(page);
        if (!ReadConditions(page, conditions)) return;
        // A nonzero return means the send failed, and the rows stay open for another try.
        if (m->SendGameSettingGame(conditions, own) != 0) return;
        ChoiceDone(page);
        // The turn is read from the block after sending, so the status names whoever chooses next.
        const int turn = rules::ReadU16(m->SettingBlock(), GameSettingBlock::kTurn);
        if (turn < net::kSlotCount) StatusForName(page, "%sさんが参加国を設定中です", SlotName(page, turn));
        return;
    }
    std::uint8_t own[PlayerSetting::kSize];
    if (!ReadOwnPlayerSetting(page, own)) return;
    // As for the host, a failed send leaves the client's rows open.
    if (m->SendGameSettingDone(own) != 0) return;
    ChoiceDone(page);
}

// Rows other participants chose stay theirs.
void LockRowsOfOthers(ui::Hwnd page) {
    for (int c = 0; c < rules::kCountryCount; ++c) {
        // Only rows showing a participant's entry are locked; their alliance boxes are not touched
        // here.
        if (RoleEntryOf(page, c) < kFirstSlotEntry) continue;
        ui::EnableWindow(ui::GetDlgItem(page, RoleComboId(c)), false);
        ui::EnableWindow(ui::GetDlgItem(page, FundsEditId(c)), false);
        ui::EnableWindow(ui::GetDlgItem(page, AnthemComboId(c)), false);
    }
}

// Alliances and the conditions are the host's: the role change's updates of the alliance boxes
// must not open them on a client.
void LockHostsChoices(ui::Hwnd page) {
    for (int c = 0; c < rules::kCountryCount; ++c) {
        for (int k = 0; k < 3; ++k) ui::EnableWindow(ui::GetDlgItem(page, AllianceBoxId(c, k)), false);
    }
    // The alliance-change switch is locked along with the boxes.
    ui::EnableWindow(ui::GetDlgItem(page, kIdAllianceChange), false);
}

void OnCountriesCommand(ui::Hwnd page, int id, int code) {
    const CountriesPage* s = PageOf(page);
    if (!s) return;
    const bool host = IsHostPage(page);
    if (id == kIdSetupNext) {
        OnDecide(page);
        return;
    }
    if (id == kIdSetupBack) {
        // The session is left before going back to the title page.
        if (net::SessionManager* m = SessionOf(page)) m->Leave();
        PrevPage(page, kPageTitle, kPageNetCountries);
        return;
    }
    for (int c = 0; c < rules::kCountryCount; ++c) {
        if (id == RoleComboId(c) && code == ui::CBN_SELCHANGE) {
            // Once the lists are cut to "CPU" and "不参加", a change skips the participant checks and
            // only updates alliances on the host.
            if (!s->restrictedRoles) {
                if (!AcceptRoleEntry(page, c)) return;
                OnRoleChanged(page, c);
                // OnRoleChanged can enable controls, so the other participants' rows and, on a
                // client, the host's choices are locked again after it.
                LockRowsOfOthers(page);
                if (!host) LockHostsChoices(page);
            }
            if (host) {
                UpdateAllianceBoxes(page);
                RestrictAllianceBoxes(page);
            }
            // Stored after every accepted change, so a later refusal goes back to this state.
            RememberRoles(page);
            return;
        }
        if (id == AnthemComboId(c) && code == ui::CBN_SELCHANGE) {
            PlayAnthemOfCombo(page, id);
            return;
        }
        for (int k = 0; k < 3; ++k) {
            if (id == AllianceBoxId(c, k)) {
                ToggleAlliance(page, c, id);
                if (host) {
                    UpdateAllianceBoxes(page);
                    RestrictAllianceBoxes(page);
                }
                return;
            }
        }
    }
    // The spectator role lists have no handler; only their anthem lists play a sample.
    for (int row = 0; row < 2; ++row) {
        if (id == kSpectatorAnthemIds[row] && code == ui::CBN_SELCHANGE) PlayAnthemOfCombo(page, id);
    }
}

}  // namespace

namespace netpages {

// Runs when a setting block arrives for a turn: it shows the rows and conditions first, then
// either names whose turn it is or opens the local participant's choice. An own slot outside 0 to
// kSlotCount is treated as not this participant's turn.
void OnGameSettingGame(ui::Hwnd page, int turn, const std::uint8_t* block) {
    const CountriesPage* s = PageOf(page);
    net::SessionManager* m = SessionOf(page);
    if (!s || !m || !block) return;
    ShowPlayerSettings(page, block);
    ShowReceivedConditions(page, block);
    const int own = m->OwnSlot();
    if (turn != own || own < 0 || own >= net::kSlotCount) {
        if (turn == net::kTurnDone) {
            Status(page, S("全員の設定が終了しました"));
        } else if (turn >= 0 && turn < net::kSlotCount) {
            StatusForName(page, "%sさんが参加国を設定中です", SlotName(page, turn));
        }
        return;
    }
    const std::int32_t role = m->RoleResult()[own];
    // A role result of 1 or 2 marks a spectator. It sends its setting at once, with country word
    // role + 4 (for example 1 gives 5) and role code 3.
    if (role == 1 || role == 2) {
        // A spectator has nothing to choose: it answers at once.
        std::uint8_t setting[PlayerSetting::kSize] = {};
        rules::WriteS32(setting, PlayerSetting::kSlot, own);
        rules::WriteS32(setting, PlayerSetting::kCountry, role + 4);
        rules::WriteS32(setting, PlayerSetting::kCodes, 3 << 16);
        m->SendGameSettingDone(setting);
        ChoiceDone(page);
        return;
    }
    StatusForName(page, "%sさん参加国を選択してください", SlotName(page, own));
    // Everything is disabled first. Then only countries in play that no participant has taken are
    // opened, with funds editable only in a new game.
    SetRowsEnabled(page, false);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        if (!CountryTakesPart(page, c) || RoleEntryOf(page, c) >= kFirstSlotEntry) continue;
        ui::EnableWindow(ui::GetDlgItem(page, RoleComboId(c)), true);
        ui::EnableWindow(ui::GetDlgItem(page, FundsEditId(c)), !NetworkFromSave(page));
        ui::EnableWindow(ui::GetDlgItem(page, AnthemComboId(c)), true);
    }
    // SettingTurn enables this page's button, so the participant can send its choice.
    msg::SettingTurn::Send(page);
}

void OnGameSettingDone(ui::Hwnd page, int turn, const std::uint8_t* block) {
    CountriesPage* p = PageOf(page);
    if (!p || !block) return;
    ShowPlayerSettings(page, block);
    // Once every participant has chosen, the host is told through SettingsComplete.
    if (turn == net::kTurnDone) {
        msg::SettingsComplete::Send(page);
        Status(page, S("全員の設定が終了しました"));
        // Countries nobody chose are the host's: the computer plays them or they stay out.
        for (int c = 0; c < rules::kCountryCount; ++c) {
            if (!CountryTakesPart(page, c) || RoleEntryOf(page, c) >= kFirstSlotEntry) continue;
            const int id = RoleComboId(c);
            // The unchosen row is rebuilt with two entries and set to CPU. restrictedRow makes
            // RoleEntryOf add kRoleComputer to its index from now on.
            ui::SendDlgItemMessage(page, id, ui::CB_RESETCONTENT, 0, 0);
            AddCombo(page, id, S("CPU"));
            AddCombo(page, id, S("不参加"));
            ui::SendDlgItemMessage(page, id, ui::CB_SETCURSEL, 0, 0);
            ui::EnableWindow(ui::GetDlgItem(page, id), true);
            p->restrictedRow[c] = true;
        }
        p->restrictedRoles = true;
        RememberRoles(page);
        return;
    }
    net::SessionManager* m = SessionOf(page);
    // The status names the participant whose turn it is, except when that is the local one, whose
    // own message OnGameSettingGame already set.
    if (turn >= 0 && turn < net::kSlotCount && !(m && turn == m->OwnSlot())) {
        StatusForName(page, "%sさんが参加国を設定中です", SlotName(page, turn));
    }
}

// The final block from the host: a participant shows it and writes the game-start record from it.
// SettingsComplete then moves a client to the next page.
void OnGameSettingNext(ui::Hwnd page, const std::uint8_t* block) {
    ShowPlayerSettings(page, block);
    ShowReceivedConditions(page, block);
    WriteSettingsFromBlock(page, block);
    msg::SettingsComplete::Send(page);
}

}  // namespace netpages

int CountriesPage::On(msg::SetupPageShow, bool show) {
    const ui::Hwnd h = Handle();
    if (show) {
        OnCountriesShow(h);
    } else {
        ui::ShowWindow(h, ui::SW_HIDE);
        // Hiding clears `ready`, so the host's button does not start a game on a later show until
        // everyone has chosen again.
        ready = false;
    }
    return 1;
}

int CountriesPage::On(msg::SettingTurn) {
    // The button goes on only when the local participant's turn has come.
    EnableSetupNextButton(Handle(), true);
    return 1;
}

int CountriesPage::On(msg::SettingsComplete) {
    OnSettingsComplete();
    return 1;
}

void CountriesPage::OnDestroy() {
    // The chat window is detached only while this page is its parent, since another page may hold
    // it.
    if (shell::GetChatWindow() && ui::GetParent(shell::GetChatWindow()) == Handle())
        shell::DetachChatWindow();
}

void CountriesPage::OnCommand(int id, int code, ui::Hwnd) {
    OnCountriesCommand(Handle(), id, code);
}

// Builds the buttons, conditions controls, both spectator rows and the status once. The background
// is painted here, and the button reads "国設定" until ChoiceDone relabels it.
bool CountriesPage::OnCreate() {
    const ui::Hwnd h = Handle();
    LoadBasics();
    CreateSetupButtons(h, font_.get(), kButtonsDecideCut);
    CreateConditionsControls(h, font_.get());
    CreateSpectatorRow(h, 0, font_.get());
    CreateSpectatorRow(h, 1, font_.get());
    CreateStatus(h, kIdCountriesStatus, 470, 282, 128, 88, font_.get());
    DrawCountriesBackground(h, background_.get());
    ready = false;
    ui::SetDlgItemText(h, kIdSetupNext, S("国設定"));
    return true;
}

// On the host, this only arms the button, and the game starts on its next press. A client clears
// the single-play flag and moves on at once.
void CountriesPage::OnSettingsComplete() {
    const ui::Hwnd h = Handle();
    if (IsHostPage(h)) {
        EnableSetupNextButton(h, true);
        ready = true;
        return;
    }
    if (rules::TableDirectory* t = TablesOf(h)) {
        rules::GameSettingsCursor(*t).SetSinglePlay(0);
    }
    NextPage(h, kNoPage, kPageNetCountries);
}

SetupPageKind CountriesPageKind() {
    return CountriesPage::Kind();
}

}  // namespace zv::setup
