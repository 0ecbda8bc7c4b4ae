/*
 * Builds and runs the map editor's two settings dialogs over the live rule tables: the map
 * settings dialog and one country's computer-player dialog. Both templates are built in code and
 * added to the global dialog registry before each run. The settings dialog loads the scenario
 * header and country records into its controls. It keeps alliances, corps numbers and computer
 * bytes in its own Working copy, and on OK checks and writes everything through StoreMapSettings,
 * putting the table bytes back if any value is refused. The computer dialog edits a ComputerBytes
 * copy that reaches its caller only on OK.
 */
#include "mapview/MapSettingsDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "framework/gui/WindowUtilities.h"
#include "mapview/MapWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameContext.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/Placement.h"

namespace zv::mapview {

namespace {

// Caption of every refusal box that Refuse shows.
constexpr const char* kEditorCaption = "ﾏｯﾌﾟｴﾃﾞｨｯﾄ";
// A country's corps (the number of its corps file) when it has none.
constexpr std::uint16_t kNoCorps = rules::kNoForceFileNumber;

// Shared by both templates: a modal-framed popup with caption and system menu.
constexpr uint32_t kDialogStyle = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
// Control style shorthands: tab-stop buttons, auto-check boxes, bordered auto-scrolling edits, and
// drop-down lists that take no typing.
constexpr uint32_t kTab = ui::WS_TABSTOP;
constexpr uint32_t kCheck = ui::BS_AUTOCHECKBOX | ui::WS_TABSTOP;
constexpr uint32_t kEdit = ui::ES_AUTOHSCROLL | ui::WS_BORDER | ui::WS_TABSTOP;
constexpr uint32_t kCombo = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;

// Indexed by country 0-3, and used for the group box titles, for the four alliance columns inside
// each country, and in the funds refusals.
constexpr const char* kCountryColours[4] = {"青国", "赤国", "緑国", "黄国"};
// The index is the stored placement byte; dialog 139 shows a byte of 7 or more as no selection.
constexpr const char* kPlacementEntries[7] = {"なし", "配置できる場所に全て配置", "建物の周りのみ配置",
                                              "司令部のみ配置", "高空部隊のみ配置", "地上部隊のみ配置",
                                              "海上部隊のみ配置"};
// The index is the stored order byte; a byte of 6 or more shows as no selection.
constexpr const char* kOrderEntries[6] = {"なし", "搭載命令", "補給命令", "占領命令", "直接攻撃命令", "間接攻撃命令"};
// Row labels: the placement column uses the first six, the order column all ten.
constexpr const char* kNumbers[10] = {"１.", "２.", "３.", "４.", "５.", "６.", "７.", "８.", "９.", "１０."};

// Dialog 138's working arrays, stored into the tables on OK.
struct Working {
    // Bit c of alliance[i] marks country c as in country i's alliance; OnInit starts each mask
    // with only its own bit.
    std::uint8_t alliance[4] = {};
    // Corps number per country, kNoCorps when none has been chosen.
    std::uint16_t corps[4] = {};
    // Per country, the six placement bytes and ten order bytes; dialog 139 edits these rows in
    // place through pointers.
    std::uint8_t placement[4][6] = {};
    std::uint8_t orders[4][10] = {};
};

// Dialog 139's bytes while it is open.
struct ComputerBytes {
    // Shift-JIS country name shown as the dialog's title.
    std::string caption;
    std::uint8_t placement[6] = {};
    std::uint8_t orders[10] = {};
};

using zv::core::Sjis;

// The editor's message box of the world: its sink, else the system's.
int AskEditor(const MapWorld& world, ui::Hwnd owner, const std::string& utf8Text,
              const std::string& utf8Caption, uint32_t type) {
    // The sink takes UTF-8 text, while the system box is given both strings converted to
    // Shift-JIS.
    if (world.messageSink) return world.messageSink(owner, utf8Text, utf8Caption, type);
    return ui::MessageBox(owner, Sjis(utf8Text), Sjis(utf8Caption), type);
}

void AddLabel(std::vector<ui::DialogItem>& items, const char* text, int x, int y, int cx) {
    // y + 2 sets the 10-high label inside the row of the 12-high edit placed at the same y.
    items.push_back({-1, "STATIC", text, x, y + 2, cx, 10, 0});
}

// Layout in dialog units: the four country columns are 100 apart, at x = 4, 104, 204 and 304, each
// boxed by a 96-wide group.
ui::DialogTemplate SettingsTemplate() {
    ui::DialogTemplate t;
    t.number = kMapSettingsDialog;
    t.title = "マップ設定";
    t.style = kDialogStyle;
    t.cx = 404;
    t.cy = 316;
    auto& it = t.items;
    AddLabel(it, "ﾏｯﾌﾟ名称：", 8, 6, 50);
    it.push_back({kIdMapTitle, "EDIT", "", 60, 6, 150, 12, kEdit});
    AddLabel(it, "ｺﾒﾝﾄ：", 8, 22, 50);
    it.push_back({kIdMapComment, "EDIT", "", 60, 22, 336, 26,
                  ui::ES_MULTILINE | ui::ES_AUTOVSCROLL | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP});
    it.push_back({kIdRulesChangeable, "BUTTON", "下記のルールをゲーム開始時に変更可能にする", 8, 54, 230, 10, kCheck});
    it.push_back({kIdSearchOption, "BUTTON", "索敵あり", 18, 68, 60, 10, kCheck});
    it.push_back({kIdAlliancesChange, "BUTTON", "同盟変更可能", 84, 68, 70, 10, kCheck});
    it.push_back({kIdProduction, "BUTTON", "ゲーム中の生産可能", 160, 68, 96, 10, kCheck});
    AddLabel(it, "時間：", 8, 84, 24);
    it.push_back({kIdDayLimit, "EDIT", "", 34, 84, 18, 12, kEdit});
    AddLabel(it, "日後の", 54, 84, 28);
    it.push_back({kIdHourLimit, "EDIT", "", 84, 84, 18, 12, kEdit});
    AddLabel(it, "時", 104, 84, 12);
    it.push_back({kIdDeployLimit, "EDIT", "", 150, 84, 18, 12, kEdit});
    AddLabel(it, "部隊、配置可能", 170, 84, 70);
    for (int i = 0; i < 4; ++i) {
        const int x = 4 + 100 * i, y = 102;
        ui::DialogItem group{kIdCountryGroup + i, "BUTTON", kCountryColours[i], x, y, 96, 188, ui::BS_GROUPBOX};
        // The group box encloses the country's other controls, so its rectangle overlaps theirs.
        group.mayOverlap = true;
        it.push_back(group);
        AddLabel(it, "名称：", x + 4, y + 10, 30);
        it.push_back({kIdCountryName + i, "EDIT", "", x + 4, y + 22, 88, 12, kEdit});
        it.push_back({kIdParticipation + i, "BUTTON", "戦線参加", x + 4, y + 38, 60, 10, kCheck});
        AddLabel(it, "軍事費", x + 4, y + 50, 40);
        AddLabel(it, "人間担当時", x + 4, y + 62, 42);
        it.push_back({kIdFunds + i, "EDIT", "", x + 48, y + 62, 44, 12, kEdit});
        AddLabel(it, "COM担当時", x + 4, y + 76, 42);
        it.push_back({kIdComputerFunds + i, "EDIT", "", x + 48, y + 76, 44, 12, kEdit});
        it.push_back({kIdCorpsButton + i, "BUTTON", "軍団選択", x + 4, y + 92, 88, 14, kTab});
        it.push_back({kIdBgm + i, "COMBOBOX", "", x + 4, y + 110, 88, 60, kCombo});
        AddLabel(it, "同盟", x + 4, y + 126, 30);
        // Alliance boxes in a 2x2 grid with id kIdAlliance + 4*i + j; for country 1, column 3 that
        // is 1107 + 7 = 1114, at x + 48, y + 150.
        for (int j = 0; j < 4; ++j)
            it.push_back({kIdAlliance + 4 * i + j, "BUTTON", kCountryColours[j], x + 4 + (j % 2) * 44,
                          y + 138 + (j / 2) * 12, 42, 10, kCheck});
        it.push_back({kIdDetails + i, "BUTTON", "詳細", x + 4, y + 168, 88, 14, kTab});
    }
    // OK is the default button, so Enter runs Apply.
    it.push_back({ui::IDOK, "BUTTON", "OK", 284, 296, 54, 14, kTab | ui::BS_DEFPUSHBUTTON});
    it.push_back({ui::IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", 344, 296, 54, 14, kTab});
    return t;
}

// No title is set here: OnInit of dialog 139 sets the caption from the country's name. Placement
// lists sit 16 units apart, order lists 14 apart.
ui::DialogTemplate ComputerTemplate() {
    ui::DialogTemplate t;
    t.number = kComputerPlayerDialog;
    t.style = kDialogStyle;
    // The placement lists are wide enough for "配置できる場所に全て配置" clear of the arrow.
    t.cx = 266;
    t.cy = 178;
    auto& it = t.items;
    AddLabel(it, "配置方法", 6, 4, 60);
    for (int n = 0; n < 6; ++n) {
        AddLabel(it, kNumbers[n], 6, 18 + 16 * n, 16);
        // A combo box's height includes its dropped list, so 100 leaves room for the seven
        // placement entries.
        it.push_back({kIdPlacement + n, "COMBOBOX", "", 22, 18 + 16 * n, 130, 100, kCombo});
    }
    AddLabel(it, "思考パターン", 162, 4, 60);
    for (int n = 0; n < 10; ++n) {
        AddLabel(it, kNumbers[n], 160, 18 + 14 * n, 22);
        it.push_back({kIdOrder + n, "COMBOBOX", "", 184, 18 + 14 * n, 76, 90, kCombo});
    }
    it.push_back({ui::IDOK, "BUTTON", "OK", 24, 158, 54, 14, kTab | ui::BS_DEFPUSHBUTTON});
    it.push_back({ui::IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", 84, 158, 54, 14, kTab});
    return t;
}

// Each UTF-8 entry is converted to Shift-JIS before it is added; a selected of -1 leaves the list
// with nothing chosen.
void FillCombo(ui::Hwnd dlg, int id, const char* const* entries, int count, int selected) {
    for (int n = 0; n < count; ++n) {
        const std::string text = Sjis(entries[n]);
        ui::SendDlgItemMessage(dlg, id, ui::CB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(text.c_str()));
    }
    ui::SendDlgItemMessage(dlg, id, ui::CB_SETCURSEL, static_cast<ui::WParam>(selected), 0);
}

// The selection of a combo box as a byte: 255 when none is chosen.
std::uint8_t ComboByte(ui::Hwnd dlg, int id) {
    // CB_GETCURSEL gives a negative value when nothing is chosen, and that is stored as 0xFF.
    const ui::LResult sel = ui::SendDlgItemMessage(dlg, id, ui::CB_GETCURSEL, 0, 0);
    return sel < 0 ? 0xFF : static_cast<std::uint8_t>(sel);
}

// The number typed in an edit, when it is one.
std::optional<long long> NumberIn(ui::Hwnd dlg, int id) {
    // Trims spaces and tabs and takes an optional sign before the digits: " -42 " gives -42, while
    // "", "+" and "1a" give nothing.
    std::string text = ui::GetDlgItemText(dlg, id);
    std::size_t a = text.find_first_not_of(" \t");
    std::size_t b = text.find_last_not_of(" \t");
    if (a == std::string::npos) return std::nullopt;
    text = text.substr(a, b - a + 1);
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    // A lone sign is refused, and so is a run of more than 12 digits; twelve nines fit in a long
    // long, so the loop cannot overflow.
    if (i >= text.size() || text.size() - i > 12) return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

// An edit's text cut to the field's width without splitting a character.
std::string TextOf(ui::Hwnd dlg, int id, std::size_t width) {
    // For example, if a double-byte character takes bytes 23 and 24 and the width is 24, the text
    // is cut to 23 bytes.
    const std::string text = ui::GetDlgItemText(dlg, id);
    return text.substr(0, core::SjisCutLength(text, width));
}

// A troop 0-159 of the country is on the map or carried.
bool CountryHasMapTroops(rules::TableDirectory& tables, int country) {
    // Stops at the first used troop of the country. Slots whose Select fails are skipped.
    rules::TroopCursor troops(tables);
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t)
        if (troops.Select(t) && troops.GetRecord()->IsUsed() && troops.GetRecord()->Country() == country) return true;
    return false;
}

// Always an OK-only box under the editor caption; its answer is ignored.
void Refuse(const MapWorld& world, ui::Hwnd dlg, const std::string& text) {
    AskEditor(world, dlg, text, kEditorCaption, ui::MB_OK);
}

// The corps' name as its button shows it: a button takes "&" for a mnemonic, so an "&" the
// name's author typed is doubled ("&" is never a Shift-JIS trail byte).
std::string CorpsButtonText(const std::string& name) {
    // For example, "A&B" becomes "A&&B" and shows as A&B.
    std::string text;
    for (char ch : name) {
        text += ch;
        if (ch == '&') text += '&';
    }
    return text;
}

// Opens the force cursor for the country, selects the slot with the same number and reads the name
// of the corps held there.
std::string ForceName(rules::TableDirectory& tables, int country) {
    rules::ForceCursor force(tables, static_cast<std::uint8_t>(country));
    force.SelectSlot(static_cast<std::uint8_t>(country));
    return force.GetName();
}


}  // namespace

void SetEditorMessageSink(EditorMessageSink sink) {
    // Without a world, the sink is dropped.
    if (MapWorld* world = CurrentMapWorld()) world->messageSink = std::move(sink);
}

int EditorMessageBox(ui::Hwnd owner, const std::string& utf8Text, const std::string& utf8Caption, uint32_t type) {
    // Without a world, the system box is used directly.
    if (const MapWorld* world = CurrentMapWorld())
        return AskEditor(*world, owner, utf8Text, utf8Caption, type);
    return ui::MessageBox(owner, Sjis(utf8Text), Sjis(utf8Caption), type);
}

void SetCorpsChooser(CorpsChooser chooser) {
    if (MapWorld* world = CurrentMapWorld()) world->corpsChooser = std::move(chooser);
}

// Called by every Show and Open entry below, so the templates are in the registry before each
// dialog is made.
void RegisterMapSettingsDialogs() {
    auto& reg = ui::DialogRegistry::Global();
    reg.Add(SettingsTemplate());
    reg.Add(ComputerTemplate());
}

// Turns all of a country's fields on or off together; it is driven by the country's participation
// box.
void EnableCountryControls(ui::Hwnd dlg, int i, bool enable) {
    for (int id : {kIdCountryName + i, kIdFunds + i, kIdComputerFunds + i, kIdCorpsButton + i, kIdBgm + i, kIdDetails + i})
        ui::EnableWindow(ui::GetDlgItem(dlg, id), enable);
    for (int j = 0; j < 4; ++j) ui::EnableWindow(ui::GetDlgItem(dlg, kIdAlliance + 4 * i + j), enable);
    // A country is always allied with itself: its own box never changes.
    if (enable) ui::EnableWindow(ui::GetDlgItem(dlg, kIdAlliance + 5 * i), false);
}

namespace {

// Stores every value of the dialog that passes its check; 0 when one was refused.
int StoreMapSettings(const MapWorld& world, ui::Hwnd dlg, rules::TableDirectory& tables,
                     const Working& work) {
    // A refusal sets ok to 0, but the checks go on, so each bad field gets its own box and each
    // good field is still written. Apply then restores the tables.
    int ok = 1;
    rules::ScenarioHeaderCursor header(tables);
    // The widths 24 and 256 match the EM_LIMITTEXT values that LoadControls sets.
    header.SetTitle(TextOf(dlg, kIdMapTitle, 24));
    header.SetDescription(TextOf(dlg, kIdMapComment, 256));
    header.SetOptionByte1(ui::IsDlgButtonChecked(dlg, kIdSearchOption) ? 1 : 0);
    // Bits of the option word: 1 rules changeable, 2 production, 4 alliances change. LoadControls
    // reads the same bits back.
    header.SetOptionWord(static_cast<std::uint16_t>((ui::IsDlgButtonChecked(dlg, kIdRulesChangeable) ? 1 : 0) |
                                                    (ui::IsDlgButtonChecked(dlg, kIdProduction) ? 2 : 0) |
                                                    (ui::IsDlgButtonChecked(dlg, kIdAlliancesChange) ? 4 : 0)));
    // Limits fixed in the map are the game's as they stand: one the conditions page would
    // refuse leaves a map no game can start from, so it is refused here in the page's words.
    const bool limitsFixed = !ui::IsDlgButtonChecked(dlg, kIdRulesChangeable);
    const auto day = NumberIn(dlg, kIdDayLimit);
    // A refused day leaves the header's earlier day in place, and the hour check below reads that
    // stored value.
    if (!day || *day < 0 || *day > 99) {
        Refuse(world, dlg, "制限時間（日）が０～９９以外で設定されています");
        ok = 0;
    } else if (limitsFixed && !rules::kLastDayRule.Takes(*day)) {
        Refuse(world, dlg, rules::kLastDayRule.refusal);
        ok = 0;
    } else {
        header.SetDayLimit(static_cast<std::uint8_t>(*day));
    }
    const auto hour = NumberIn(dlg, kIdHourLimit);
    if (!hour || *hour < 0 || *hour > 24) {
        Refuse(world, dlg, "制限時間（時）が０～２４以外で設定されています");
        ok = 0;
    } else if (header.GetDayLimit() != 0 || *hour != 0) {
        header.SetHourLimit(static_cast<std::uint8_t>(*hour));
    } else {
        Refuse(world, dlg, "制限時間0日間の0時までになっています。");
        ok = 0;
    }
    const auto deploy = NumberIn(dlg, kIdDeployLimit);
    // Empty or non-numeric text also falls to the refusal, because deploy is then empty.
    if (deploy && *deploy >= 1 && *deploy <= 40) {
        header.SetDeployLimit(static_cast<std::uint8_t>(*deploy));
    } else {
        Refuse(world, dlg, "配置可能部隊数が１～４０以外で設定されています");
        ok = 0;
    }
    rules::CountryCursor countries(tables);
    for (int i = 0; i < 4; ++i) {
        countries.Select(i);
        countries.SetName(TextOf(dlg, kIdCountryName + i, 24));
        countries.SetParticipation(ui::IsDlgButtonChecked(dlg, kIdParticipation + i) ? 1 : 0);
        // Both funds fields of a country share the same bounds; `which` names the field in its
        // refusal.
        const std::pair<int, const char*> funds[] = {{kIdFunds + i, "人間担当時"}, {kIdComputerFunds + i, "COM担当時"}};
        for (const auto& [id, which] : funds) {
            const auto value = NumberIn(dlg, id);
            if (!value || *value < 0 || *value > kMaxEditorFunds) {
                Refuse(world, dlg,
                       std::string(kCountryColours[i]) + "の軍事費（" + which +
                           "）が０～９９９９９９９９以外で設定されています");
                ok = 0;
                // Skips storing only this field; the country's other values are still written.
                continue;
            }
            // The value is at most kMaxEditorFunds, so it fits in an int32.
            if (id == kIdFunds + i) countries.SetFunds(static_cast<std::int32_t>(*value));
            else countries.SetComputerFunds(static_cast<std::int32_t>(*value));
        }
        // The working arrays are stored without checks; they hold what the dialog's own controls
        // produced.
        countries.SetAllianceMask(work.alliance[i]);
        // The music list's selection; 255 is stored when nothing is chosen.
        countries.SetFlag64(ComboByte(dlg, kIdBgm + i));
        countries.SetSetting82(work.corps[i]);
        for (int n = 0; n < 6; ++n) countries.SetSetting66(n, work.placement[i][n]);
        for (int n = 0; n < 10; ++n) countries.SetOrder72(n, work.orders[i][n]);
    }
    return ok;
}

// Dialog 138: the controls show the tables; the alliances, corps and computer settings are
// worked on in the dialog's own arrays until OK stores everything.
class MapSettingsDialog final : public ui::DialogBase<MapSettingsDialog, MapWorld> {
  public:
    using DialogBase::DialogBase;

    // & 3 keeps any int in the index range 0-3.
    std::uint8_t AllianceMask(int country) const { return work_.alliance[country & 3]; }

    // Without tables, the controls keep what OnInit put in them. The text limits set here match
    // the widths that StoreMapSettings cuts to.
    void LoadControls() {
        const ui::Hwnd dlg = Handle();
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return;
        rules::ScenarioHeaderCursor header(*tables);
        ui::SendDlgItemMessage(dlg, kIdMapTitle, ui::EM_LIMITTEXT, 24, 0);
        ui::SetDlgItemText(dlg, kIdMapTitle, header.GetTitle());
        ui::SendDlgItemMessage(dlg, kIdMapComment, ui::EM_LIMITTEXT, 256, 0);
        ui::SetDlgItemText(dlg, kIdMapComment, header.GetDescription());
        ui::CheckDlgButton(dlg, kIdSearchOption, header.GetOptionByte1() ? 1 : 0);
        const std::uint16_t switches = header.GetOptionWord();
        ui::CheckDlgButton(dlg, kIdRulesChangeable, switches & 1);
        ui::CheckDlgButton(dlg, kIdProduction, (switches >> 1) & 1);
        ui::CheckDlgButton(dlg, kIdAlliancesChange, (switches >> 2) & 1);
        const std::pair<int, int> limits[] = {{kIdDayLimit, header.GetDayLimit()},
                                              {kIdHourLimit, header.GetHourLimit()},
                                              {kIdDeployLimit, header.GetDeployLimit()}};
        for (const auto& [id, value] : limits) {
            // Two characters hold every accepted value: day up to 99, hour up to 24, deploy up to
            // 40.
            ui::SendDlgItemMessage(dlg, id, ui::EM_LIMITTEXT, 2, 0);
            ui::SetDlgItemText(dlg, id, std::to_string(value));
        }
        rules::CountryCursor countries(*tables);
        for (int i = 0; i < 4; ++i) {
            countries.Select(i);
            ui::SendDlgItemMessage(dlg, kIdCountryName + i, ui::EM_LIMITTEXT, 24, 0);
            ui::SetDlgItemText(dlg, kIdCountryName + i, countries.GetName());
            ui::CheckDlgButton(dlg, kIdParticipation + i, countries.GetParticipation() ? 1 : 0);
            // Eight characters hold kMaxEditorFunds, 99999999.
            ui::SendDlgItemMessage(dlg, kIdFunds + i, ui::EM_LIMITTEXT, 8, 0);
            ui::SetDlgItemText(dlg, kIdFunds + i, std::to_string(countries.GetFunds()));
            ui::SendDlgItemMessage(dlg, kIdComputerFunds + i, ui::EM_LIMITTEXT, 8, 0);
            ui::SetDlgItemText(dlg, kIdComputerFunds + i, std::to_string(countries.GetComputerFunds()));
            work_.alliance[i] = countries.GetAllianceMask();
            // The stored music byte is used directly as the list index.
            ui::SendDlgItemMessage(dlg, kIdBgm + i, ui::CB_SETCURSEL, countries.GetFlag64(), 0);
            work_.corps[i] = countries.GetSetting82();
            // With no corps, the button keeps its template text.
            if (work_.corps[i] != kNoCorps)
                ui::SetDlgItemText(dlg, kIdCorpsButton + i, CorpsButtonText(ForceName(*tables, i)));
            for (int n = 0; n < 6; ++n) work_.placement[i][n] = countries.GetSetting66(n);
            for (int n = 0; n < 10; ++n) work_.orders[i][n] = countries.GetOrder72(n);
        }
    }

    // Takes a byte copy of the whole header and country tables, stores, and writes the copies back
    // in place when anything was refused.
    int Apply() {
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return 0;
        // A refused value leaves the whole map as it was: the dialog stays open, and a Cancel
        // after it must not find half of the settings stored.
        struct Kept {
            std::uint8_t* at;
            std::vector<std::uint8_t> bytes;
        };
        std::vector<Kept> kept;
        for (rules::TableId id : {rules::TableId::ScenarioHeader, rules::TableId::Country}) {
            std::uint8_t* at = tables->GetTableBase(id);
            kept.push_back({at, std::vector<std::uint8_t>(at, at + tables->GetTableTotalBytes(id))});
        }
        const int ok = StoreMapSettings(Context(), Handle(), *tables, work_);
        if (!ok)
            for (const Kept& k : kept) std::copy(k.bytes.begin(), k.bytes.end(), k.at);
        return ok;
    }

    // Box 4*a + j is checked from bit a of country j's mask.
    void ShowAllianceRow(int a) {
        for (int j = 0; j < 4; ++j) ui::CheckDlgButton(Handle(), kIdAlliance + 4 * a + j, (work_.alliance[j] >> a) & 1);
    }

    // r is the clicked row's country and k the column's. If k is already allied with r, k leaves:
    // every other member of r's group drops k, and k keeps only itself and members outside that
    // group. Otherwise the two masks are merged and every member gets the union. For example,
    // masks 0001 and 0010 with row 0, column 1 give 0011 to both; a second click returns them to
    // 0001 and 0010.
    void ToggleAlliance(int r, int id) {
        const int k = (id - kIdAlliance) % 4;
        // A click on a country's own box changes no mask and only redraws.
        if (r == k) {
            SetAllianceBoxes();
            return;
        }
        std::uint8_t* alliance = work_.alliance;
        if ((alliance[k] >> r) & 1) {
            const std::uint8_t group = static_cast<std::uint8_t>(alliance[r] & ~(1u << k));
            for (int c = 0; c < 4; ++c)
                if ((group >> c) & 1) alliance[c] = static_cast<std::uint8_t>(alliance[c] & ~(1u << k));
            alliance[k] = static_cast<std::uint8_t>((alliance[k] & ~group) | (1u << k));
        } else {
            const std::uint8_t united = alliance[r] | alliance[k];
            for (int c = 0; c < 4; ++c)
                if ((united >> c) & 1) alliance[c] = united;
        }
        // The boxes are redrawn from the arrays, so each box shows the resulting alliance rather
        // than the raw auto-check toggle.
        SetAllianceBoxes();
    }

  private:
    // The music lists are filled and the defaults set before LoadControls, so without tables each
    // country is allied only with itself and has no corps.
    bool OnInit() override {
        const ui::Hwnd dlg = Handle();
        for (int i = 0; i < 4; ++i) {
            const char* bgm[4] = {"BGM00", "BGM01", "BGM02", "BGM03"};
            FillCombo(dlg, kIdBgm + i, bgm, 4, -1);
            work_.alliance[i] = static_cast<std::uint8_t>(1u << i);
            work_.corps[i] = kNoCorps;
        }
        LoadControls();
        for (int i = 0; i < 4; ++i) {
            ShowAllianceRow(i);
            EnableCountryControls(dlg, i, ui::IsDlgButtonChecked(dlg, kIdParticipation + i) != 0);
        }
        // Over the middle of the editor, not in its corner over the tool bar.
        fw::CenterWindowOnOwner(dlg);
        return true;
    }
    // Ends with result 1 without calling Apply, so nothing new is stored.
    void OnClose() override { End(1); }

    // Details passes pointers into work_, so OK in dialog 139 writes into the working rows, which
    // reach the tables only at this dialog's OK.
    void OnCommand(int id, int, ui::Hwnd) override {
        const ui::Hwnd dlg = Handle();
        if (id >= kIdParticipation && id < kIdParticipation + 4) {
            EnableCountryControls(dlg, id - kIdParticipation, ui::IsDlgButtonChecked(dlg, id) != 0);
        } else if (id >= kIdAlliance && id < kIdAlliance + 16) {
            ToggleAlliance((id - kIdAlliance) / 4, id);
        } else if (id >= kIdCorpsButton && id < kIdCorpsButton + 4) {
            OnCorpsChoice(id - kIdCorpsButton);
        } else if (id >= kIdDetails && id < kIdDetails + 4) {
            const int i = id - kIdDetails;
            ShowComputerPlayerDialog(dlg, TextOf(dlg, kIdCountryName + i, 24), work_.placement[i], work_.orders[i]);
        } else if (id == ui::IDOK) {
            // When Apply refuses, the dialog stays open so the values can be corrected.
            if (Apply()) End(1);
        } else if (id == ui::IDCANCEL) {
            End(0);
        } else {
            Default();
        }
    }

    // If the country has troops on the map, they are recovered only after a Yes, before the
    // chooser runs. A No leaves both troops and corps as they are.
    void OnCorpsChoice(int i) {
        const ui::Hwnd dlg = Handle();
        MapWorld& world = Context();
        rules::TableDirectory* tables = world.tables;
        // Without the corps module there is nothing to choose from.
        if (tables == nullptr || !world.corpsChooser) return;
        rules::GameContext ctx(*tables, MapContextEnv(world));
        rules::CountryCursor countries(*tables);
        countries.Select(i);
        if (CountryHasMapTroops(*tables, i)) {
            char text[512];
            // The 512-byte bound means a long name truncates the text rather than overrunning.
            std::snprintf(text, sizeof text,
                          "%s国の部隊はマップに配置されています。作業を続けるには部隊を回収しなければなりません。回収してよろしいですか？",
                          core::SjisToUtf8(countries.GetName()).c_str());
            if (AskEditor(world, dlg, text, "軍団選択", ui::MB_YESNO) != ui::IDYES) return;
            rules::RecoverAllTroops(ctx, nullptr, static_cast<std::uint8_t>(i));
        }
        // The chooser is given the current corps number.
        const std::uint16_t corps = world.corpsChooser(dlg, i, work_.corps[i]);
        // A cancelled choice leaves the country's slot alone, so it keeps the corps it had: taking
        // "none" here would leave the slot's corps on the button and have the map check report
        // the country without one.
        if (corps == kNoCorps) return;
        // The corps' slot is marked assigned and its name shown on the button.
        work_.corps[i] = corps;
        rules::ForceCursor force(*tables, static_cast<std::uint8_t>(i));
        force.SelectSlot(static_cast<std::uint8_t>(i));
        force.SetAssignedFlag(1);
        ui::SetDlgItemText(dlg, kIdCorpsButton + i, CorpsButtonText(force.GetName()));
    }

    // Diagonal boxes are skipped; they stay as EnableCountryControls and ShowAllianceRow left
    // them.
    void SetAllianceBoxes() {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (i != j) ui::CheckDlgButton(Handle(), kIdAlliance + 4 * i + j, (work_.alliance[i] >> j) & 1);
    }

    Working work_;
};

// Callers treat null as a window that is not a settings dialog.
MapSettingsDialog* SettingsDialogOf(ui::Hwnd dlg) {
    return MapSettingsDialog::Of(dlg);
}

// Dialog 139 over the bytes it was given; they change only on OK.
class ComputerPlayerDialog final : public ui::DialogBase<ComputerPlayerDialog, ComputerBytes> {
  public:
    using DialogBase::DialogBase;

  private:
    // A byte past its list's length shows as no selection rather than a wrong entry.
    bool OnInit() override {
        const ComputerBytes& bytes = Context();
        const ui::Hwnd dlg = Handle();
        ui::SetWindowText(dlg, bytes.caption);
        for (int n = 0; n < 6; ++n)
            FillCombo(dlg, kIdPlacement + n, kPlacementEntries, 7,
                      bytes.placement[n] < 7 ? bytes.placement[n] : -1);
        for (int n = 0; n < 10; ++n)
            FillCombo(dlg, kIdOrder + n, kOrderEntries, 6,
                      bytes.orders[n] < 6 ? bytes.orders[n] : -1);
        fw::CenterWindowOnOwner(dlg);
        return true;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == ui::IDOK) {
            ComputerBytes& bytes = Context();
            // An unselected list stores 255.
            for (int n = 0; n < 6; ++n) bytes.placement[n] = ComboByte(Handle(), kIdPlacement + n);
            for (int n = 0; n < 10; ++n) bytes.orders[n] = ComboByte(Handle(), kIdOrder + n);
            End(1);
        } else if (id == ui::IDCANCEL) {
            End(0);
        } else {
            Default();
        }
    }
};

}  // namespace

// 0 for a window that is not a settings dialog.
std::uint8_t WorkingAllianceMask(ui::Hwnd dlg, int country) {
    const MapSettingsDialog* settings = SettingsDialogOf(dlg);
    return settings != nullptr ? settings->AllianceMask(country) : 0;
}

void ShowAllianceRow(ui::Hwnd dlg, int country) {
    if (MapSettingsDialog* settings = SettingsDialogOf(dlg)) settings->ShowAllianceRow(country);
}

void ToggleMapAlliance(ui::Hwnd dlg, int row, int id) {
    if (MapSettingsDialog* settings = SettingsDialogOf(dlg)) settings->ToggleAlliance(row, id);
}

void LoadMapSettingsControls(ui::Hwnd dlg) {
    if (MapSettingsDialog* settings = SettingsDialogOf(dlg)) settings->LoadControls();
}

int ApplyMapSettings(ui::Hwnd dlg) {
    MapSettingsDialog* settings = SettingsDialogOf(dlg);
    return settings != nullptr ? settings->Apply() : 0;
}

// Works on a copy, so Cancel leaves the caller's arrays untouched; only result 1 copies the
// sixteen bytes back.
intptr_t ShowComputerPlayerDialog(ui::Hwnd owner, const std::string& captionSjis, std::uint8_t placement[6],
                                  std::uint8_t orders[10]) {
    RegisterMapSettingsDialogs();
    ComputerBytes bytes;
    bytes.caption = captionSjis;
    std::memcpy(bytes.placement, placement, 6);
    std::memcpy(bytes.orders, orders, 10);
    const intptr_t result = ComputerPlayerDialog::Run(bytes, owner, kComputerPlayerDialog);
    if (result == 1) {
        std::memcpy(placement, bytes.placement, 6);
        std::memcpy(orders, bytes.orders, 10);
    }
    return result;
}

// Returns -1 without a world. A positive result tells the camp information window to refresh.
intptr_t ShowMapSettingsDialog(ui::Hwnd owner) {
    MapWorld* world = CurrentMapWorld();
    if (world == nullptr) return -1;
    RegisterMapSettingsDialogs();
    const intptr_t result = MapSettingsDialog::Run(*world, owner, kMapSettingsDialog);
    if (result > 0) world->Host().NotifyCampInfoWindow();
    return result;
}

// Modeless: returns the dialog's handle at once, with no camp window notice.
ui::Hwnd OpenMapSettingsDialog(MapWorld& world, ui::Hwnd owner) {
    RegisterMapSettingsDialogs();
    return MapSettingsDialog::Open(world, owner, kMapSettingsDialog);
}

}  // namespace zv::mapview
