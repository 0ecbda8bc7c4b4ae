// The conditions controls and their routines, shared by the single-play and the network
// conditions pages, and the single-play page's check and write of the game settings.

#include "setup/Conditions.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/Dib.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "organize/CorpsFiles.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "setup/SetupInternal.h"
#include "setup/SinglePlayPages.h"
#include "shell/game/FrameMenus.h"
#include "simulation/Judgement.h"

namespace zv::setup {

namespace {

// Each alliance mask is one byte with a bit per country, so bits 0 to 3 are used; a country's own
// bit is kept set in its mask.
constexpr int kCountries = 4;
constexpr ui::ColorRef kConditionsWhite = ui::Rgb(255, 255, 255);

using zv::core::Sjis;

ui::Hwnd Item(ui::Hwnd page, int id) { return ui::GetDlgItem(page, id); }

// The selection index also stands for the role or anthem number, because MakeCombo adds the
// entries in array order; callers that index tables with it guard against negative results.
int ComboIndex(ui::Hwnd page, int id) {
    return static_cast<int>(ui::SendMessage(Item(page, id), ui::CB_GETCURSEL, 0, 0));
}

void SetComboIndex(ui::Hwnd page, int id, int index) {
    ui::SendMessage(Item(page, id), ui::CB_SETCURSEL, static_cast<ui::WParam>(index), 0);
}

bool IsChecked(ui::Hwnd page, int id) {
    return ui::SendMessage(Item(page, id), ui::BM_GETCHECK, 0, 0) == ui::BST_CHECKED;
}

void SetChecked(ui::Hwnd page, int id, bool checked) {
    ui::SendMessage(Item(page, id), ui::BM_SETCHECK, checked ? ui::BST_CHECKED : 0, 0);
}

void Enable(ui::Hwnd page, int id, bool enable) { ui::EnableWindow(Item(page, id), enable); }

// std::to_string writes plain decimal with no grouping, and a minus sign for a negative value.
void SetNumber(ui::Hwnd page, int id, long long value) {
    ui::SetWindowText(Item(page, id), std::to_string(value));
}

// The number an edit holds, read as the game always read it: leading blanks, an optional sign
// and the digits up to the first other character; 0 when there are none. Values beyond the
// int range are kept as they are so that a range check refuses them.
long long EditNumber(ui::Hwnd page, int id) {
    // strtoll skips leading blanks and stops at the first non-digit: "  12ab" reads 12, "ab" and
    // "" read 0, "-5" reads -5; an out-of-range string saturates to the long long limits.
    const std::string text = ui::GetWindowText(Item(page, id));
    errno = 0;
    return std::strtoll(text.c_str(), nullptr, 10);
}

bool EditIsEmpty(ui::Hwnd page, int id) { return ui::GetWindowText(Item(page, id)).empty(); }

// A row takes part unless its role combo shows the absent entry.
bool RowTakesPart(ui::Hwnd page, int c) { return ComboIndex(page, RoleComboId(c)) != kRoleAbsent; }

bool RowIsUserOrSpectator(ui::Hwnd page, int c) {
    const int role = ComboIndex(page, RoleComboId(c));
    return role == kRoleUser || role == kRoleSpectator;
}

// The result is 0 to 4, read from the combos and not from the game tables.
int CountTakingPartRows(ui::Hwnd page) {
    int n = 0;
    for (int c = 0; c < kCountries; ++c) n += RowTakesPart(page, c) ? 1 : 0;
    return n;
}

// The alliance masks the conditions page keeps; null for any other window.
std::uint8_t* MasksOf(ui::Hwnd page) {
    // A window without a SetupPage gives null, and every mask routine then does nothing or returns
    // 0.
    SetupPage* p = SetupPageOf(page);
    return p ? p->AllianceMasks() : nullptr;
}

// Whether the page may change "同盟変更"; a window that is no conditions page may.
bool AllianceChangeMayOpen(ui::Hwnd page) {
    SetupPage* p = SetupPageOf(page);
    const bool* open = p ? p->AllianceChangeOpen() : nullptr;
    return !open || *open;
}

// The boxes show the masks.
void SyncAllianceBoxes(ui::Hwnd page) {
    // Row c's box k shows bit AlliancePartner(c, k) of masks[c]; for example, row 2's box 2 shows
    // bit 3.
    const std::uint8_t* masks = MasksOf(page);
    if (!masks) return;
    for (int c = 0; c < kCountries; ++c) {
        for (int k = 0; k < 3; ++k) {
            SetChecked(page, AllianceBoxId(c, k), (masks[c] >> AlliancePartner(c, k)) & 1);
        }
    }
}

// The country leaves every alliance.
void DissolveAlliances(std::uint8_t* masks, int country) {
    // Every mask loses the country's bit, and each country's own bit is set again, which covers
    // the case c == country. Members of a group other than the leaving country stay allied: a
    // group of 0, 1 and 2 (masks 0b0111) losing 1 leaves countries 0 and 2 at 0b0101 and country 1
    // at 0b0010.
    for (int c = 0; c < kCountries; ++c) {
        masks[c] = static_cast<std::uint8_t>(masks[c] & ~(1u << country));
        masks[c] |= static_cast<std::uint8_t>(1u << c);
    }
    masks[country] = static_cast<std::uint8_t>(1u << country);
}

// LiveTables may give null, so every caller below checks before it uses the tables.
rules::TableDirectory* Tables() { return LiveTables(); }

// This reads the computer's funds, unlike CountryFunds below, which reads the player's funds; both
// return 0 when there are no tables or the country cannot be selected.
std::int32_t CountryComputerFunds(int c) {
    rules::TableDirectory* tables = Tables();
    if (!tables) return 0;
    rules::CountryCursor countries(*tables);
    return countries.Select(c) ? countries.GetComputerFunds() : 0;
}

std::int32_t CountryFunds(int c) {
    rules::TableDirectory* tables = Tables();
    if (!tables) return 0;
    rules::CountryCursor countries(*tables);
    return countries.Select(c) ? countries.GetFunds() : 0;
}

int CountryAnthem(int c) {
    rules::TableDirectory* tables = Tables();
    return tables ? CountryAnthemIn(*tables, c) : 0;
}

// Only anthems 1 to 10 play. Index 0 (the no-music entry) and negative indices do nothing, and
// index 3 plays "BGM03.MID".
void PlayAnthem(int index) {
    if (index < 1 || index > 10) return;
    char name[16];
    std::snprintf(name, sizeof name, "BGM%02d.MID", index);
    shell::PlayMusicFile(name);
}

// Enter rewrites the number and confirms, Esc cancels; the page ignores both, so a typed value
// only takes effect through the page's own buttons.
ui::LResult NumberEditProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    // Enter first rewrites the text as the number it reads, so "007x" becomes "7", and then sends
    // IDOK to the parent page.
    if (msg == ui::WM_KEYDOWN && w == ui::VK_RETURN) {
        const ui::Hwnd page = ui::GetParent(h);
        SetNumber(page, ui::GetDlgCtrlID(h), EditNumber(page, ui::GetDlgCtrlID(h)));
        ui::SendMessage(page, ui::WM_COMMAND, ui::IDOK, 0);
        return 0;
    }
    if (msg == ui::WM_KEYDOWN && w == ui::VK_ESCAPE) {
        ui::SendMessage(ui::GetParent(h), ui::WM_COMMAND, ui::IDCANCEL, 0);
        return 0;
    }
    // The characters that Enter and Esc produce are swallowed as well, so the class procedure
    // never handles the keys that were already dealt with here.
    if (msg == ui::WM_CHAR && (w == '\r' || w == 0x1B)) return 0;
    if (msg == ui::WM_COMMAND) return 0;
    return CallClassProcedure(h, msg, w, l);
}

// Enter on a funds entry of 0 puts the country's funds back.
ui::LResult FundsEditProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == ui::WM_KEYDOWN && w == ui::VK_RETURN) {
        const ui::Hwnd page = ui::GetParent(h);
        const int id = ui::GetDlgCtrlID(h);
        // The row comes from the control ID, on the assumption that the funds edits sit kRowIdStep
        // IDs apart from row 0's. A non-zero value is left as it is, and Enter here never sends
        // IDOK.
        if (EditNumber(page, id) == 0) SetNumber(page, id, CountryFunds((id - FundsEditId(0)) / kRowIdStep));
        return 0;
    }
    if (msg == ui::WM_CHAR && w == '\r') return 0;
    return CallClassProcedure(h, msg, w, l);
}

void Subclass(ui::Hwnd edit, ui::WndProc proc) {
    if (!edit) return;
    // The procedures set here pass every message they do not handle to CallClassProcedure; a
    // failed creation gives an empty handle, which is skipped.
    ui::SetWindowLongPtr(edit, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(proc));
}

ui::Hwnd MakeEdit(ui::Hwnd page, int id, int x, int y, int w, int h, int limit, const ui::Font* font) {
    // Scrolling sideways lets an entry reach its character limit in a narrow box.
    const ui::Hwnd edit = fw::CreateEditCtl(page, id, x, y, w, h, ui::WS_BORDER | ui::ES_AUTOHSCROLL);
    if (!edit) return {};
    if (font) ui::SendMessage(edit, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
    // The limit counts characters, so 2 allows at most 99 and 8 allows at most 99999999.
    ui::SendMessage(edit, ui::EM_LIMITTEXT, static_cast<ui::WParam>(limit), 0);
    return edit;
}

ui::Hwnd MakeCombo(ui::Hwnd page, int id, int x, int y, int w, int h, const char* const* entries, int count,
                   int selected, const ui::Font* font) {
    const ui::Hwnd combo = fw::CreateComboBoxCtl(page, id, x, y, w, h, 0);
    if (!combo) return {};
    if (font) ui::SendMessage(combo, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
    for (int i = 0; i < count; ++i) {
        // Entries are written as UTF-8 and converted with Sjis before they are added; the
        // selection is set only after every entry is in.
        const std::string text = Sjis(entries[i]);
        ui::SendMessage(combo, ui::CB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(text.c_str()));
    }
    ui::SendMessage(combo, ui::CB_SETCURSEL, static_cast<ui::WParam>(selected), 0);
    return combo;
}

// Refusals of the check, shown in a box; always 0 for the caller to return.
// The network page checks against these as well.
static_assert(kMaxLastDay == rules::kLastDayRule.high &&
              kMaxDeployable == rules::kDeployLimitRule.high &&
              kMaxTotalTroops == rules::kTotalTroopsRule.high);

int Refuse(ui::Hwnd page, const char* utf8) {
    SetupMessageBox(page, utf8, ui::MB_OK);
    return 0;
}

}  // namespace

// The index in this array is the role combo index; ApplyConditionsToSettings turns it into
// participation codes through kRoleCodes.
const char* const kRoleNames[4] = {"ﾕｰｻﾞｰ", "観戦", "CPU", "不参加"};
// The anthem combo index is the anthem number itself, with 0 meaning no music, which is why
// PlayAnthem and SetMusic take the index as it is.
const char* const kAnthemNames[kAnthemEntries] = {"BGMなし", "BGM1", "BGM2", "BGM3", "BGM4", "BGM5", "BGM6"};

std::uint8_t GetAllianceMask(ui::Hwnd page, int country) {
    const std::uint8_t* masks = MasksOf(page);
    // When the country is out of range or the window has no masks, the result is 0, an empty mask
    // without even the country's own bit.
    return (masks && country >= 0 && country < kCountries) ? masks[country] : 0;
}

void SetAllianceMask(ui::Hwnd page, int country, std::uint8_t mask) {
    std::uint8_t* masks = MasksOf(page);
    if (masks && country >= 0 && country < kCountries) masks[country] = mask;
}

// This maps box k (0 to 2) to the other countries in order, skipping the row itself; for row 1, k
// = 0, 1, 2 give countries 0, 2, 3, which matches the letters in CreateCountryRow.
int AlliancePartner(int row, int k) { return k < row ? k : k + 1; }

int CountryAnthemIn(rules::TableDirectory& tables, int country) {
    rules::CountryCursor countries(tables);
    if (!countries.Select(country)) return 0;
    // The anthem is stored in the flag field; any value of kAnthemEntries or above shows as 0, the
    // no-music entry.
    const int anthem = countries.GetFlag64();
    return anthem < kAnthemEntries ? anthem : 0;
}

// The funds box shows the largest funds (99,999,999) whole: 56 pixels at 298, or as wide as the
// font's eight digits need with the box's border and margins and the caret after them, reaching
// further left then (its label "軍事費" ends at 291) so that the "国歌" label at 362 stays clear.
ui::Rect FundsEditPlace(const ui::Font* font, int y) {
    // Worked example: an 8-digit width of 50 gives 58, so the box is 58 wide at 298 and ends at
    // 356; a width of 70 is clamped to 67 at 293 and ends at 360. With no font the box is 56 wide
    // at 298. The right edge never passes 360.
    const int digits = font ? font->MeasureText("99999999").cx : 0;
    const int width = std::clamp(digits + 2 + 4 + 2, 56, 360 - 293);
    const int left = std::min(298, 360 - width);
    return {left, y + 2, left + width, y + 18};
}

void CreateCountryRow(ui::Hwnd page, int c, const ui::Font* font) {
    // Each row lists the letters of its three partners in AlliancePartner order, with countries 0
    // to 3 lettered B, R, G and Y.
    static constexpr const char* kLetters[4][3] = {
        {"R", "G", "Y"}, {"B", "G", "Y"}, {"B", "R", "Y"}, {"B", "R", "G"}};
    const int y = RowY(c);
    // Every row starts as a computer row until ShowCountryRowFromGame or the user changes it.
    MakeCombo(page, RoleComboId(c), 180, y, 68, 80, kRoleNames, 4, kRoleComputer, font);
    const ui::Rect funds = FundsEditPlace(font, y);
    Subclass(MakeEdit(page, FundsEditId(c), funds.left, funds.top, funds.Width(), funds.Height(), 8, font),
             &FundsEditProc);
    MakeCombo(page, AnthemComboId(c), 392, y, 80, 80, kAnthemNames, kAnthemEntries, 0, font);
    for (int k = 0; k < 3; ++k) {
        CreateTextButton(page, AllianceBoxId(c, k), 483 + 35 * k, y, 35, 20, ui::BS_AUTOCHECKBOX, kLetters[c][k],
                         font);
    }
}

void CreateConditionsControls(ui::Hwnd page, const ui::Font* font) {
    // A map's name is what its maker typed: an "&" in it is shown, not taken for a mnemonic.
    const ui::Hwnd name = fw::CreateStaticCtl(page, kIdMapName, 80, 9, 150, 20, ui::SS_NOPREFIX);
    if (name && font) ui::SendMessage(name, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
    Subclass(MakeEdit(page, kIdLastDay, 100, 194, 24, 16, 2, font), &NumberEditProc);
    // The hour edit is created with the others but kept hidden; ApplyConditionsToSettings writes
    // an hour limit of 24 and never reads this edit.
    const ui::Hwnd hour = MakeEdit(page, kIdLastHour, 200, 194, 24, 16, 2, font);
    Subclass(hour, &NumberEditProc);
    ui::ShowWindow(hour, ui::SW_HIDE);
    Subclass(MakeEdit(page, kIdDeployable, 100, 225, 24, 16, 3, font), &NumberEditProc);
    Subclass(MakeEdit(page, kIdTotalTroops, 234, 225, 24, 16, 2, font), &NumberEditProc);
    CreateTextButton(page, kIdSearch, 359, 188, 70, 20, ui::BS_AUTOCHECKBOX, Sjis("索敵").c_str(), font);
    CreateTextButton(page, kIdAllianceChange, 359, 208, 90, 20, ui::BS_AUTOCHECKBOX, Sjis("同盟変更").c_str(), font);
    CreateTextButton(page, kIdReinforcement, 359, 228, 140, 20, ui::BS_AUTOCHECKBOX, Sjis("援軍要請").c_str(), font);
    for (int c = 0; c < kCountries; ++c) CreateCountryRow(page, c, font);
}

void DrawConditionsLabels(ui::Hwnd page, fw::Dib* background) {
    if (!background) return;
    const auto text = [&](int x, int y, const char* utf8) {
        // Labels are painted into the background DIB rather than made into controls, so they are
        // drawn once with the picture.
        fw::DrawTextOnDib(page, background, x, y, Sjis(utf8).c_str(), 12, 1, kConditionsWhite);
    };
    text(9, 9, "マップ名称：");
    fw::Dib marks(kCountryMarksPicture);
    // The marks picture holds the four country marks side by side; if it has no bits, markWidth
    // stays 0 and no marks are drawn.
    const int markWidth = marks.HasBits() ? marks.GetWidth() / 4 : 0;
    for (int c = 0; c < kCountries; ++c) {
        // The rows are 28 pixels apart, and each mark sits 2 pixels above its row's labels.
        const int y = 33 + 28 * c;
        text(255, y, "軍事費");
        text(362, y, "国歌");
        if (markWidth > 0) {
            fw::HvDIBitBlt(background, 158, y - 2, markWidth, marks.GetHeight(), &marks, markWidth * c, 0, 0);
        }
    }
    fw::FrameRectColorOnDib(page, background, 9, 184, 591, 250, kConditionsWhite);
    text(26, 195, "作戦日数");
    text(26, 226, "展開部隊数");
    text(160, 226, "総部隊数");
}

void ShowConditionsFromGame(ui::Hwnd page, int network) {
    rules::TableDirectory* tables = Tables();
    if (!tables) return;
    rules::ScenarioHeaderCursor header(*tables);
    const std::uint16_t word = header.GetOptionWord();
    // A new network game offers alliance changes; a saved game shows what it was saved with.
    const bool allianceChange = (network != 0 && GetStartFromSave() == 0) || (word & 4) != 0;
    SetChecked(page, kIdAllianceChange, allianceChange);
    SetChecked(page, kIdReinforcement, (word & 2) != 0);
    SetChecked(page, kIdSearch, header.GetOptionByte1() != 0);
    SetNumber(page, kIdLastDay, header.GetDayLimit());
    SetNumber(page, kIdLastHour, header.GetHourLimit());
    SetNumber(page, kIdDeployable, header.GetDeployLimit());
    rules::CountryCursor countries(*tables);
    // The total shown comes from country 0's production limit alone; ApplyConditionsToSettings
    // writes the same total to every country.
    countries.Select(0);
    const std::int32_t total = countries.GetProductionLimit();
    SetNumber(page, kIdTotalTroops, rules::ShownTotalTroops(total));
    // Controls can be edited only for a game that is not started from a save, on network modes 0
    // or 2, and with option bit 1 set.
    const bool editable = GetStartFromSave() == 0 && (network == 0 || network == 2) && (word & 1) != 0;
    for (const int id : {kIdAllianceChange, kIdReinforcement, kIdSearch, kIdLastDay, kIdLastHour, kIdDeployable,
                         kIdTotalTroops}) {
        Enable(page, id, editable);
    }
    // Storing the flag makes UpdateAllianceBoxes keep the alliance-change box disabled later, even
    // when three or more countries take part.
    if (SetupPage* p = SetupPageOf(page); p && p->AllianceChangeOpen()) *p->AllianceChangeOpen() = editable;
}

void ShowCountryRowFromGame(ui::Hwnd page, int c, bool lockAll) {
    rules::TableDirectory* tables = Tables();
    if (!tables) return;
    rules::CountryCursor countries(*tables);
    if (!countries.Select(c)) return;
    const bool takesPart = countries.GetState() == sim::kCountryInPlay;
    int role = kRoleAbsent;
    if (takesPart) {
        // Participation code 0 means user and 3 means spectator, and any other code is shown as
        // computer; these are the inverse of kRoleCodes in ApplyConditionsToSettings.
        switch (countries.GetParticipation()) {
        case 0: role = kRoleUser; break;
        case 3: role = kRoleSpectator; break;
        default: role = kRoleComputer; break;
        }
    } else {
        // A country not in play has participation 2 written back into the tables and shows as
        // absent.
        countries.SetParticipation(2);
    }
    SetComboIndex(page, RoleComboId(c), role);
    SetNumber(page, FundsEditId(c), countries.GetComputerFunds());
    const int anthem = countries.GetFlag64();
    SetComboIndex(page, AnthemComboId(c), anthem < kAnthemEntries ? anthem : 0);
    // Only a user row plays music, and the current music is stopped before its anthem starts.
    if (takesPart && role == kRoleUser && anthem >= 1 && anthem <= 10) {
        shell::PlayMusicFile(nullptr);
        PlayAnthem(anthem);
    }
    // The country's own bit is added even when the table mask lacks it.
    const auto mask = static_cast<std::uint8_t>(countries.GetAllianceMask() | (1u << c));
    SetAllianceMask(page, c, mask);
    for (int k = 0; k < 3; ++k) {
        const int partner = AlliancePartner(c, k);
        SetChecked(page, AllianceBoxId(c, k), (mask >> partner) & 1);
        rules::CountryCursor other(*tables);
        const bool partnerTakesPart = other.Select(partner) && other.GetState() == sim::kCountryInPlay;
        // An alliance box is enabled only when both countries are in play and lockAll is false.
        Enable(page, AllianceBoxId(c, k), !lockAll && takesPart && partnerTakesPart);
    }
    Enable(page, RoleComboId(c), !lockAll && takesPart);
    // Funds and anthem start disabled; OnRoleChanged enables them for the user or spectator row.
    Enable(page, FundsEditId(c), false);
    Enable(page, AnthemComboId(c), false);
}

void ShowComputerRowsWithCountryAnthems(ui::Hwnd page) {
    for (int c = 0; c < kCountries; ++c) {
        const int r = ComboIndex(page, RoleComboId(c));
        // Computer and absent rows always show the table's anthem, whatever was picked for them
        // before.
        if (r == kRoleComputer || r == kRoleAbsent)
            SetComboIndex(page, AnthemComboId(c), CountryAnthem(c));
    }
}

void OnRoleChanged(ui::Hwnd page, int row) {
    const int role = ComboIndex(page, RoleComboId(row));
    const bool becameUser = role == kRoleUser || role == kRoleSpectator;
    // At most one row may be user or spectator, so choosing either role turns every other such row
    // into a computer row.
    if (becameUser) {
        for (int c = 0; c < kCountries; ++c) {
            if (c != row && RowIsUserOrSpectator(page, c)) SetComboIndex(page, RoleComboId(c), kRoleComputer);
        }
    }
    // The computer's rows (and those out of the game) show their country's own anthem, as the
    // page first showed them and as the game gives it to them; with them the music stops.
    ShowComputerRowsWithCountryAnthems(page);
    bool stopped = false;
    for (int c = 0; c < kCountries; ++c) {
        const int r = ComboIndex(page, RoleComboId(c));
        // A computer or absent row loses any funds typed for it and gets the computer's funds
        // back.
        if (r == kRoleComputer || r == kRoleAbsent) {
            Enable(page, AnthemComboId(c), false);
            SetNumber(page, FundsEditId(c), CountryComputerFunds(c));
            Enable(page, FundsEditId(c), false);
            stopped = true;
        } else {
            Enable(page, AnthemComboId(c), true);
        }
    }
    if (stopped) shell::PlayMusicFile(nullptr);
    if (becameUser) {
        SetNumber(page, FundsEditId(row), CountryFunds(row));
        // Funds of the new user row can be edited only for a game that is not loaded from a save.
        Enable(page, FundsEditId(row), GetStartFromSave() == 0);
        PlayAnthem(ComboIndex(page, AnthemComboId(row)));
    }
    // The order matters: UpdateAllianceBoxes first dissolves absent rows and enables boxes by
    // participation, and RestrictAllianceBoxes then narrows those enables; the other order would
    // lose the narrowing.
    UpdateAllianceBoxes(page);
    RestrictAllianceBoxes(page);
}

void ToggleAlliance(ui::Hwnd page, int row, int boxId) {
    std::uint8_t* masks = MasksOf(page);
    if (!masks) return;
    // A box ID that does not belong to the row gives k outside 0 to 2, and nothing changes.
    const int k = boxId - AllianceBoxId(row, 0);
    if (row < 0 || row >= kCountries || k < 0 || k > 2) return;
    const int b = AlliancePartner(row, k);
    if ((masks[row] >> b) & 1) {
        // Unchecking takes the partner, not the row, out of every alliance.
        DissolveAlliances(masks, b);
    } else {
        masks[row] |= static_cast<std::uint8_t>(1u << b);
        // Every member of the row's group joins with everything its members are allied with,
        // so alliances are always whole groups.
        std::uint8_t group = masks[row];
        // b's bit is already in group, so masks[b] is merged when c reaches b. Since every mask is
        // a whole group, one pass joins the two groups. Example: masks 0b0011, 0b0011, 0b0100,
        // 0b1000 with row 2 checking 0 give 0b0111 for countries 0, 1 and 2.
        for (int c = 0; c < kCountries; ++c) {
            if ((group >> c) & 1) group |= masks[c];
        }
        for (int c = 0; c < kCountries; ++c) {
            if ((group >> c) & 1) masks[c] = group;
        }
    }
    SyncAllianceBoxes(page);
}

void UpdateAllianceBoxes(ui::Hwnd page) {
    std::uint8_t* masks = MasksOf(page);
    if (!masks) return;
    const int takingPart = CountTakingPartRows(page);
    for (int c = 0; c < kCountries; ++c) {
        // With fewer than three countries taking part, no alliance can leave an enemy, so every
        // row is cleared as if absent.
        if (!RowTakesPart(page, c) || takingPart < 3) {
            for (int k = 0; k < 3; ++k) Enable(page, AllianceBoxId(c, k), false);
            DissolveAlliances(masks, c);
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const int partner = AlliancePartner(c, k);
            const bool on = RowTakesPart(page, partner);
            Enable(page, AllianceBoxId(c, k), on);
            // Bits of absent partners are removed even though their boxes still exist.
            if (!on) masks[c] = static_cast<std::uint8_t>(masks[c] & ~(1u << partner));
        }
    }
    SyncAllianceBoxes(page);
    // No alliance is possible with two countries, so neither is a change of one.
    const bool few = takingPart <= 2;
    if (few) SetChecked(page, kIdAllianceChange, false);
    Enable(page, kIdAllianceChange, !few && AllianceChangeMayOpen(page));
}

void RestrictAllianceBoxes(ui::Hwnd page) {
    std::uint8_t* masks = MasksOf(page);
    if (!masks) return;
    const int takingPart = CountTakingPartRows(page);
    // A row counts as allied when its mask holds any bit other than its own.
    const auto hasAllies = [masks](int c) { return (masks[c] & ~(1u << c)) != 0; };
    for (int c = 0; c < kCountries; ++c) {
        if (!RowTakesPart(page, c)) continue;
        for (int k = 0; k < 3; ++k) {
            const int partner = AlliancePartner(c, k);
            if (!RowTakesPart(page, partner)) continue;
            bool enable;
            // An unallied row may only pair with an unallied partner; an allied row may only
            // untick its current allies. With 0 and 1 allied among four, row 0 enables only box 1,
            // and row 2 enables only its box for 3.
            if (!hasAllies(c)) {
                enable = !hasAllies(partner) && takingPart >= 3;
            } else {
                enable = (masks[c] >> partner) & 1;
            }
            Enable(page, AllianceBoxId(c, k), enable);
        }
    }
}

void DisableAlliancesWhenFew(ui::Hwnd page) {
    rules::TableDirectory* tables = Tables();
    if (!tables) return;
    rules::CountryCursor countries(*tables);
    int atWar = 0;
    // The count comes from the game tables and not from the combos, unlike CountTakingPartRows.
    for (int c = 0; c < kCountries; ++c) atWar += (countries.Select(c) && countries.GetState() == sim::kCountryInPlay) ? 1 : 0;
    // With three or more countries in play, the boxes are left as they are.
    if (atWar > 2) return;
    for (int c = 0; c < kCountries; ++c) {
        for (int k = 0; k < 3; ++k) Enable(page, AllianceBoxId(c, k), false);
    }
    // No alliance is possible with two countries, so neither is a change of one.
    SetChecked(page, kIdAllianceChange, false);
    Enable(page, kIdAllianceChange, false);
}

void PlayAnthemOfCombo(ui::Hwnd page, int comboId) { PlayAnthem(ComboIndex(page, comboId)); }

int ApplyConditionsToSettings(ui::Hwnd page) {
    rules::TableDirectory* tables = Tables();
    const std::uint8_t* masks = MasksOf(page);
    // 0 here means nothing was written. After this point, a refusal leaves the fields written
    // before it in the settings.
    if (!tables || !masks) return 0;
    using G = rules::GameSettingsRecord;
    rules::GameSettingsCursor s(*tables);

    s.SetSinglePlay(1);
    s.SetFogOfWar(IsChecked(page, kIdSearch) ? 1 : 0);
    s.SetRuleOptions(static_cast<std::uint16_t>((IsChecked(page, kIdAllianceChange) ? G::kRuleAllianceChange : 0) |
                                               (IsChecked(page, kIdReinforcement) ? G::kRuleReinforcement : 0)));

    // The limits follow the rules the loaders hold every file's fixed limits to.
    const long long days = EditNumber(page, kIdLastDay);
    if (!rules::kLastDayRule.Takes(days)) return Refuse(page, rules::kLastDayRule.refusal);
    // The cast to a byte comes after the rule has accepted the value.
    s.SetDayLimit(static_cast<std::uint8_t>(days));
    s.SetHourLimit(24);

    const long long deployable = EditNumber(page, kIdDeployable);
    if (!rules::kDeployLimitRule.Takes(deployable))
        return Refuse(page, rules::kDeployLimitRule.refusal);
    s.SetDeployLimit(static_cast<std::uint8_t>(deployable));

    const int takingPart = CountTakingPartRows(page);
    // A single country taking part, or none, is refused.
    if (takingPart <= 1) return Refuse(page, "参加国が存在しません");

    int users = 0;
    int userCountry = -1;
    for (int c = 0; c < kCountries; ++c) {
        if (RowIsUserOrSpectator(page, c)) {
            ++users;
            if (userCountry < 0) userCountry = c;
        }
    }
    if (users == 0) return Refuse(page, "ユーザ担当国が存在しません");
    // Exactly one row may be user or spectator.
    if (users > 1) return Refuse(page, "ユーザ担当国が複数存在します");

    for (int c = 0; c < kCountries; ++c) {
        // A mask with as many bits as there are countries taking part holds all of them, including
        // its own bit; for example, 0b0111 with three taking part leaves no enemy.
        if (RowTakesPart(page, c) && std::popcount(static_cast<unsigned>(masks[c])) >= takingPart) {
            return Refuse(page, "敵対国が存在しません");
        }
    }

    const bool newGame = s.GetDeployment() != 0;
    // This maps combo index (user, spectator, CPU, absent) to participation codes 0, 3, 1 and 2.
    static constexpr std::uint8_t kRoleCodes[4] = {0, 3, 1, 2};
    for (int c = 0; c < kCountries; ++c) {
        s.Select(c);
        const int role = ComboIndex(page, RoleComboId(c));
        // An index outside 0 to 3, such as no selection, is written as the computer's code, and
        // the state line below then writes such a row as in play.
        s.SetParticipation(kRoleCodes[(role >= 0 && role < 4) ? role : kRoleComputer]);
        s.SetState(role == kRoleAbsent ? sim::kCountryOut : sim::kCountryInPlay);
        // The mask written is rebuilt from the check boxes rather than taken from the page's
        // masks.
        std::uint8_t mask = static_cast<std::uint8_t>(1u << c);
        for (int k = 0; k < 3; ++k) {
            if (IsChecked(page, AllianceBoxId(c, k))) mask |= static_cast<std::uint8_t>(1u << AlliancePartner(c, k));
        }
        s.SetAllianceMask(mask);
        const long long funds = EditNumber(page, FundsEditId(c));
        // Funds are range-checked only for a new game; a saved game's funds are written as read.
        if (newGame) {
            if (EditIsEmpty(page, FundsEditId(c))) return Refuse(page, "軍事費が設定されていません");
            if (funds < 0 || funds > kMaxWarFunds) {
                return Refuse(page, "軍事費が０～９９９９９９９９以外で設定されている国があります");
            }
        }
        s.SetFunds(static_cast<std::int32_t>(funds));
        const int anthem = ComboIndex(page, AnthemComboId(c));
        // A negative anthem index is written as 0, no music.
        s.SetMusic(static_cast<std::uint8_t>(anthem < 0 ? 0 : anthem));
    }

    if (newGame && userCountry >= 0) {
        s.Select(userCountry);
        const organize::CorpsFileEntry* corps = organize::GetCorpsFileEntry(GetSelectedCorpsFile());
        // The file name is taken up to its first NUL or the field's full size, and is empty when
        // there is no entry.
        s.SetCorpsFile(corps ? std::string_view(corps->fileName, strnlen(corps->fileName, sizeof corps->fileName))
                             : std::string_view());
    }

    const long long total = EditNumber(page, kIdTotalTroops);
    // 0 is taken too (no limit), whatever the words say.
    if (!rules::kTotalTroopsRule.Takes(total)) return Refuse(page, rules::kTotalTroopsRule.refusal);
    // A total below the deployable count is refused, after the total itself passes its rule.
    if (total < deployable) return Refuse(page, rules::kTotalBelowDeployRefusal);
    for (int c = 0; c < kCountries; ++c) {
        s.Select(c);
        s.SetProductionLimit(static_cast<std::int32_t>(total));
    }

    // Every country at war needs an enemy at war.
    for (int c = 0; c < kCountries; ++c) {
        if (!RowTakesPart(page, c)) continue;
        s.Select(c);
        // This reads back the masks just written from the boxes, so every in-play country needs at
        // least one in-play country outside its mask.
        const std::uint8_t mask = s.GetAllianceMask();
        bool enemy = false;
        for (int o = 0; o < kCountries; ++o) {
            if (o != c && RowTakesPart(page, o) && !((mask >> o) & 1)) enemy = true;
        }
        if (!enemy) return Refuse(page, "敵対国がありません");
    }
    return 1;
}

}  // namespace zv::setup
