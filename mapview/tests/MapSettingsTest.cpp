// The map settings dialog and the computer-player dialog, driven through their controls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mapview/MapCheckDialog.h"
#include "mapview/MapSettingsDialog.h"
#include "mapview/tests/EditorFixture.h"
#include "platform/ui/DialogLayoutCheck.h"
#include "platform/ui/TextFitCheck.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"

namespace zv::mapview {
namespace {

// Drives the map settings dialog and the computer-player dialog by typing into and clicking their
// controls, then reads the scenario header, country and force tables through their cursors to see
// what OK, Cancel or the close box stored. The fixture registers the dialogs before each test and
// removes any corps chooser after it. Open creates the settings dialog over the fixture's world,
// shows it and pumps messages, so typing and visibility checks act on a live window. The refusals
// and questions the dialogs show are read back from messages and captions, and answer sets the
// reply to a yes/no question, so a test clears messages before the step it checks. Alliance boxes
// are addressed as kIdAlliance + 4 * row + column, one row and one column per country.
class MapSettings : public testing::EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterMapSettingsDialogs();
    }
    void TearDown() override {
        // Clears the chooser so that one installed by a test, which may capture that test's locals
        // by reference, is not called after that test has ended.
        SetCorpsChooser({});
        EditorFixture::TearDown();
    }
    ui::Hwnd Open() {
        const ui::Hwnd dlg = OpenMapSettingsDialog(world, {});
        EXPECT_TRUE(dlg);
        // Shown and pumped before returning, so the tests' IsWindowVisible checks start from a
        // visible dialog.
        ui::ShowWindow(dlg, ui::SW_SHOW);
        Pump();
        return dlg;
    }
    bool Checked(ui::Hwnd dlg, int id) { return ui::IsDlgButtonChecked(dlg, id) != 0; }
    bool Enabled(ui::Hwnd dlg, int id) { return ui::IsWindowEnabled(ui::GetDlgItem(dlg, id)); }
};

TEST_F(MapSettings, TemplatesLayOutCleanly) {
    // The map check dialog's template is registered only here, because SetUp registers the
    // settings dialogs alone.
    RegisterMapCheckDialog();
    for (int n : {kMapSettingsDialog, kComputerPlayerDialog, kMapCheckDialog}) {
        ui::DialogTemplate t;
        ASSERT_TRUE(ui::DialogRegistry::Global().Find(n, &t)) << n;
        // Each layout problem becomes its own failure tagged with the template number, so the loop
        // goes on to check the remaining templates.
        for (const std::string& p : ui::CheckDialogLayout(t)) ADD_FAILURE() << n << ": " << p;
    }
}

TEST_F(MapSettings, EveryFieldTypedRoundTrips) {
    const ui::Hwnd dlg = Open();
    Shot("mapview_map_settings");
    Type(dlg, kIdMapTitle, "北の海峡");
    Type(dlg, kIdMapComment, "二国が海峡を挟んで争う。");
    // Each click toggles a check box from its fixture value; the reopened dialog later compares
    // the search box with the stored byte rather than with a fixed value.
    for (int id : {kIdSearchOption, kIdRulesChangeable, kIdProduction, kIdAlliancesChange}) ClickItem(dlg, id);
    Type(dlg, kIdDayLimit, "12");
    Type(dlg, kIdHourLimit, "6");
    Type(dlg, kIdDeployLimit, "25");
    ClickItem(dlg, kIdParticipation + 3);  // yellow joins
    const char* names[4] = {"青の国", "赤の国", "緑の国", "黄の国"};
    for (int c = 0; c < 4; ++c) {
        Type(dlg, kIdCountryName + c, names[c]);
        Type(dlg, kIdFunds + c, std::to_string(1000 + c));
        Type(dlg, kIdComputerFunds + c, std::to_string(99999999 - c));
        // The music list's selection index is stored as the country's Flag64 byte: blue picks
        // entry 3, yellow entry 0.
        ui::SendDlgItemMessage(dlg, kIdBgm + c, ui::CB_SETCURSEL, static_cast<ui::WParam>(3 - c), 0);
    }
    ClickItem(dlg, kIdAlliance + 4 * 0 + 3);  // blue and yellow ally
    ClickItem(dlg, ui::IDOK);
    // No refusal was shown and OK hid the dialog, so every typed value was within range, including
    // 99999999, the top of the funds range.
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_FALSE(ui::IsWindowVisible(dlg));

    rules::ScenarioHeaderCursor header(tables);
    // Read after OK, so the reopened dialog's check box can be compared with whatever the toggle
    // left in the byte.
    const std::uint8_t search = header.GetOptionByte1();
    EXPECT_EQ(core::SjisToUtf8(header.GetTitle()), "北の海峡");
    EXPECT_EQ(core::SjisToUtf8(header.GetDescription()), "二国が海峡を挟んで争う。");
    EXPECT_EQ(header.GetDayLimit(), 12);
    EXPECT_EQ(header.GetHourLimit(), 6);
    EXPECT_EQ(header.GetDeployLimit(), 25);
    rules::CountryCursor countries(tables);
    for (int c = 0; c < 4; ++c) {
        countries.Select(c);
        EXPECT_EQ(core::SjisToUtf8(countries.GetName()), names[c]);
        EXPECT_EQ(countries.GetFunds(), 1000 + c);
        EXPECT_EQ(countries.GetComputerFunds(), 99999999 - c);
        EXPECT_EQ(countries.GetFlag64(), 3 - c);
        // Green is the only country not taking part: yellow was switched on above, and the
        // expectation takes blue and red as already taking part.
        EXPECT_EQ(countries.GetParticipation(), c == 2 ? 0 : 1);
    }
    countries.Select(0);
    // Ticking the row 0, column 3 box sets bits 0 and 3 on both countries, so blue and yellow both
    // store 0x9.
    EXPECT_EQ(countries.GetAllianceMask(), 0x9);
    countries.Select(3);
    EXPECT_EQ(countries.GetAllianceMask(), 0x9);
    ui::DestroyWindow(dlg);

    // The dialog opened again shows what was stored.
    const ui::Hwnd again = Open();
    EXPECT_EQ(TextOf(again, kIdMapTitle), "北の海峡");
    EXPECT_EQ(TextOf(again, kIdDayLimit), "12");
    // Green's computer funds were typed as 99999999 - 2.
    EXPECT_EQ(TextOf(again, kIdComputerFunds + 2), "99999997");
    EXPECT_EQ(Checked(again, kIdSearchOption), search != 0);
    // The mirrored cell, row 3 column 0, shows the alliance that was entered from row 0.
    EXPECT_TRUE(Checked(again, kIdAlliance + 4 * 3 + 0));
    // Red's music was set to entry 3 - 1 = 2.
    EXPECT_EQ(ui::SendDlgItemMessage(again, kIdBgm + 1, ui::CB_GETCURSEL, 0, 0), 2);
    // Confirming the values as reloaded raises no refusal.
    ClickItem(again, ui::IDOK);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MapSettings, OutOfRangeValuesAreRefusedAndKept) {
    struct Case {
        int id;
        const char* typed;
        const char* message;  // empty: accepted
    };
    // Each refused case expects one message naming the field and its range; a non-numeric entry is
    // refused like an out-of-range one. The last two cases sit on the range bounds and must be
    // accepted.
    const Case cases[] = {
        {kIdDayLimit, "-1", "制限時間（日）が０～９９以外で設定されています"},
        {kIdDayLimit, "x", "制限時間（日）が０～９９以外で設定されています"},
        {kIdHourLimit, "25", "制限時間（時）が０～２４以外で設定されています"},
        {kIdDeployLimit, "0", "配置可能部隊数が１～４０以外で設定されています"},
        {kIdDeployLimit, "41", "配置可能部隊数が１～４０以外で設定されています"},
        {kIdFunds + 1, "-1", "赤国の軍事費（人間担当時）が０～９９９９９９９９以外で設定されています"},
        {kIdComputerFunds + 0, "-20", "青国の軍事費（COM担当時）が０～９９９９９９９９以外で設定されています"},
        {kIdDeployLimit, "40", ""},
        {kIdFunds + 0, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        messages.clear();
        // Red's funds and the title are read afresh on every pass, so each case compares against
        // what the previous accepted case stored.
        rules::CountryCursor countries(tables);
        countries.Select(1);
        const std::int32_t redFunds = countries.GetFunds();
        const std::string title = rules::ScenarioHeaderCursor(tables).GetTitle();
        const ui::Hwnd dlg = Open();
        // A good value typed beside the bad one is not stored either: a Cancel after the
        // refusal must find the map as it was.
        Type(dlg, kIdMapTitle, c.typed);
        Type(dlg, c.id, c.typed);
        ClickItem(dlg, ui::IDOK);
        // A non-empty expected message marks a case that must be refused.
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
            // The refusal is shown under the map editor's own caption.
            EXPECT_EQ(captions[0], "ﾏｯﾌﾟｴﾃﾞｨｯﾄ");
            EXPECT_TRUE(ui::IsWindowVisible(dlg)) << "the dialog stays open";
            EXPECT_EQ(TextOf(dlg, c.id), c.typed) << "with what was typed";
            EXPECT_EQ(rules::ScenarioHeaderCursor(tables).GetTitle(), title) << "nothing stored";
        } else {
            EXPECT_TRUE(messages.empty());
            // An accepted value closes the dialog and stores the typed text as the title too,
            // which the next pass takes as its baseline.
            EXPECT_FALSE(ui::IsWindowVisible(dlg));
        }
        countries.Select(1);
        if (c.id == kIdFunds + 1) {
            EXPECT_EQ(countries.GetFunds(), redFunds);
        }
        ui::DestroyWindow(dlg);
    }
    rules::ScenarioHeaderCursor header(tables);
    // The deploy limit of 40 from the accepted case survives, since the later refusals stored
    // nothing and the last case changes funds only.
    EXPECT_EQ(header.GetDeployLimit(), 40);
}

TEST_F(MapSettings, TimeLimitsTogether) {
    struct Case {
        const char *day, *hour;
        bool changeable;      // "下記のルールをゲーム開始時に変更可能にする"
        const char* refusal;  // empty: accepted
    } const cases[] = {
        {"0", "0", true, "制限時間0日間の0時までになっています。"},
        {"0", "5", true, ""},
        {"99", "24", true, ""},
        {"1", "5", false, ""},
        {"99", "24", false, ""},
        {"1", "0", false, ""},
        // With the limits fixed the conditions page takes them as they stand, and it starts no
        // game of fewer than one day: the dialog refuses them in the page's words.
        {"0", "0", false, "作戦日数が１～９９以外で設定されています"},
        {"0", "5", false, "作戦日数が１～９９以外で設定されています"},
        {"0", "24", false, "作戦日数が１～９９以外で設定されています"},
    };
    // With the rules changeable only 0 days together with 0 hours is refused; with them fixed any
    // day count of 0 is refused whatever the hours, and 99/24 is accepted either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + "/" + c.hour + (c.changeable ? " changeable" : " fixed"));
        messages.clear();
        // Reset to 7 before every case so a refusal can be told from a store: no case types 7.
        rules::ScenarioHeaderCursor(tables).SetDayLimit(7);
        const ui::Hwnd dlg = Open();
        // Set directly rather than clicked, so the box's state does not depend on the fixture or
        // on the previous case.
        ui::CheckDlgButton(dlg, kIdRulesChangeable, c.changeable ? 1 : 0);
        Type(dlg, kIdDayLimit, c.day);
        Type(dlg, kIdHourLimit, c.hour);
        ClickItem(dlg, ui::IDOK);
        if (*c.refusal) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.refusal);
            EXPECT_TRUE(ui::IsWindowVisible(dlg)) << "the dialog stays open";
            EXPECT_EQ(rules::ScenarioHeaderCursor(tables).GetDayLimit(), 7) << "nothing stored";
        } else {
            EXPECT_TRUE(messages.empty());
            // An accepted case stores the typed day count as a number.
            EXPECT_EQ(rules::ScenarioHeaderCursor(tables).GetDayLimit(), std::stoi(c.day));
        }
        ui::DestroyWindow(dlg);
    }
}

// A value refused on OK leaves every table as it was, the countries' half of the dialog (names,
// participation, funds, alliances, music, the chosen corps) as much as the header's.
TEST_F(MapSettings, ARefusedValueStoresNothingOfTheCountries) {
    // Every corps choice in this test answers 3, the value expected in red's Setting82 at the end.
    SetCorpsChooser([](ui::Hwnd, int, std::uint16_t) -> std::uint16_t { return 3; });
    // Copies a table's bytes whole, so the comparison catches a change to any field, not only to
    // those the test typed.
    const auto image = [&](rules::TableId id) {
        const std::uint8_t* at = tables.GetTableBase(id);
        return std::vector<std::uint8_t>(at, at + tables.GetTableTotalBytes(id));
    };
    const ui::Hwnd dlg = Open();
    // The corps choice (and the recall of red's troops it asks for) act at once: the tables
    // are taken after it. The chosen number itself waits for OK.
    ClickItem(dlg, kIdCorpsButton + 1);
    // Whatever the corps click showed is dropped, so the check after OK sees only the refusal.
    messages.clear();
    const std::vector<std::uint8_t> header = image(rules::TableId::ScenarioHeader);
    const std::vector<std::uint8_t> countries = image(rules::TableId::Country);
    for (int c = 0; c < 4; ++c) {
        Type(dlg, kIdCountryName + c, "改名" + std::to_string(c));
        Type(dlg, kIdFunds + c, std::to_string(4321 + c));
        Type(dlg, kIdComputerFunds + c, std::to_string(8765 + c));
        ui::SendDlgItemMessage(dlg, kIdBgm + c, ui::CB_SETCURSEL, static_cast<ui::WParam>((c + 1) % 4), 0);
        // Toggles every country's participation; the extra click below turns blue back on so its
        // box for green can be ticked.
        ClickItem(dlg, kIdParticipation + c);
    }
    ClickItem(dlg, kIdParticipation + 0);  // blue takes part again, allied with green
    ClickItem(dlg, kIdAlliance + 4 * 0 + 2);
    // 0 is below the 1..40 deploy range, so OK must refuse and store none of the values typed
    // above.
    Type(dlg, kIdDeployLimit, "0");
    ClickItem(dlg, ui::IDOK);
    ASSERT_EQ(messages, std::vector<std::string>{"配置可能部隊数が１～４０以外で設定されています"});
    EXPECT_TRUE(ui::IsWindowVisible(dlg));
    EXPECT_EQ(image(rules::TableId::Country), countries) << "a country's value was stored";
    EXPECT_EQ(image(rules::TableId::ScenarioHeader), header);
    // Mended and confirmed, all of it is stored.
    messages.clear();
    Type(dlg, kIdDeployLimit, "12");
    ClickItem(dlg, ui::IDOK);
    EXPECT_EQ(messages, std::vector<std::string>{});
    rules::CountryCursor stored(tables);
    stored.Select(1);
    EXPECT_EQ(core::SjisToUtf8(stored.GetName()), "改名1");
    // 3 comes from the chooser; 4322 is 4321 + 1 for red.
    EXPECT_EQ(stored.GetSetting82(), 3);
    EXPECT_EQ(stored.GetFunds(), 4322);
    ui::DestroyWindow(dlg);
}

TEST_F(MapSettings, AlliancesStayGroups) {
    rules::CountryCursor countries(tables);
    const std::uint8_t masks[4] = {0x1, 0x6, 0x6, 0x8};  // red and green allied
    for (int c = 0; c < 4; ++c) {
        countries.Select(c);
        countries.SetParticipation(1);
        countries.SetAllianceMask(masks[c]);
    }
    const ui::Hwnd dlg = Open();
    ClickItem(dlg, kIdAlliance + 1);  // blue joins red
    // Ticking blue's box for red merges blue into red's whole group, so blue, red and green all
    // get bits 0 to 2, 0x7, and the green and blue cell becomes checked though it was never
    // clicked.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(WorkingAllianceMask(dlg, c), 0x7) << c;
    EXPECT_TRUE(Checked(dlg, kIdAlliance + 4 * 2 + 0));
    ClickItem(dlg, kIdAlliance + 2);  // green leaves blue's group
    // Unticking blue's box for green takes green alone out of the group: blue and red keep each
    // other at 0x3, green keeps only its own bit 0x4, and yellow stays at 0x8.
    EXPECT_EQ(WorkingAllianceMask(dlg, 0), 0x3);
    EXPECT_EQ(WorkingAllianceMask(dlg, 1), 0x3);
    EXPECT_EQ(WorkingAllianceMask(dlg, 2), 0x4);
    EXPECT_FALSE(Checked(dlg, kIdAlliance + 4 * 1 + 2));
    EXPECT_EQ(WorkingAllianceMask(dlg, 3), 0x8);
}

TEST_F(MapSettings, TwoOpeningsKeepTheirOwnWork) {
    rules::CountryCursor countries(tables);
    // Every country takes part and is allied only with itself, bit c of its own mask.
    for (int c = 0; c < 4; ++c) {
        countries.Select(c);
        countries.SetParticipation(1);
        countries.SetAllianceMask(static_cast<std::uint8_t>(1u << c));
    }
    rules::ScenarioHeaderCursor header(tables);
    // Day 3 and deploy 20 lie within range, so OK on the first dialog is accepted.
    header.SetDayLimit(3);
    header.SetDeployLimit(20);
    const ui::Hwnd first = Open();
    ClickItem(first, kIdAlliance + 1);  // blue joins red
    ASSERT_EQ(WorkingAllianceMask(first, 0), 0x3);
    const ui::Hwnd second = Open();
    EXPECT_EQ(WorkingAllianceMask(second, 0), 0x1) << "a new opening starts from the tables";
    ui::ShowWindow(second, ui::SW_HIDE);
    Pump();
    EXPECT_EQ(WorkingAllianceMask(first, 0), 0x3) << "and leaves the open one's work alone";
    ClickItem(first, ui::IDOK);
    EXPECT_TRUE(messages.empty());
    countries.Select(0);
    EXPECT_EQ(countries.GetAllianceMask(), 0x3);
    countries.Select(1);
    EXPECT_EQ(countries.GetAllianceMask(), 0x3);
    // The second dialog still shows red alone after the first stored its alliance: each opening
    // keeps its own working state until its OK.
    EXPECT_EQ(WorkingAllianceMask(second, 1), 0x2);
    EXPECT_EQ(WorkingAllianceMask(ui::GetDlgItem(second, kIdMapTitle), 0), 0) << "not a settings dialog";
    ui::DestroyWindow(second);
}

TEST_F(MapSettings, ParticipationEnablesTheCountrysControls) {
    const ui::Hwnd dlg = Open();
    ASSERT_TRUE(Checked(dlg, kIdParticipation + 0));
    // Unticking blue's participation disables its row; the ids without an offset are blue's
    // controls, and kIdAlliance + 1 is its box for red.
    ClickItem(dlg, kIdParticipation + 0);
    for (int id : {kIdCountryName, kIdFunds, kIdComputerFunds, kIdCorpsButton, kIdBgm, kIdDetails, kIdAlliance + 1})
        EXPECT_FALSE(Enabled(dlg, id)) << id;
    ClickItem(dlg, kIdParticipation + 0);
    for (int id : {kIdCountryName, kIdFunds, kIdComputerFunds, kIdCorpsButton, kIdBgm, kIdDetails, kIdAlliance + 1})
        EXPECT_TRUE(Enabled(dlg, id)) << id;
    EXPECT_FALSE(Enabled(dlg, kIdAlliance)) << "a country's box of itself";
}

TEST_F(MapSettings, CloseBoxChangesNothing) {
    rules::ScenarioHeaderCursor header(tables);
    const std::string title = header.GetTitle();
    const ui::Hwnd dlg = Open();
    Type(dlg, kIdMapTitle, "変えた");
    // WM_CLOSE hides the dialog without storing the typed title.
    ui::SendMessage(dlg, ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(ui::IsWindowVisible(dlg));
    EXPECT_EQ(header.GetTitle(), title);
}

TEST_F(MapSettings, ComputerPlayerBytesRoundTripIncludingTheSixth) {
    std::uint8_t placement[6] = {1, 2, 3, 4, 5, 6};
    std::uint8_t orders[10] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
    intptr_t result = 0;
    RunModal(
        [&] { result = ShowComputerPlayerDialog({}, core::Utf8ToSjis("青の国"), placement, orders); },
        [this](ui::Hwnd dlg) {
            EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(dlg)), "青の国");
            // Combo selection indexes equal the stored byte values, so placement[5] = 6 opens as
            // entry 6.
            EXPECT_EQ(ui::SendDlgItemMessage(dlg, kIdPlacement + 5, ui::CB_GETCURSEL, 0, 0), 6);
            ui::SendDlgItemMessage(dlg, kIdPlacement + 5, ui::CB_SETCURSEL, 2, 0);
            // A selection of -1 leaves the list with no entry chosen, which OK stores as 0xFF.
            ui::SendDlgItemMessage(dlg, kIdOrder + 9, ui::CB_SETCURSEL, static_cast<ui::WParam>(-1), 0);
            Shot("mapview_computer_player");
            ClickItem(dlg, ui::IDOK);
        });
    // OK makes the dialog return 1.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(placement[5], 2);
    // Entries left alone keep their bytes.
    EXPECT_EQ(placement[0], 1);
    EXPECT_EQ(orders[9], 0xFF) << "no selection stores 255";
    EXPECT_EQ(orders[4], 4);
    // Cancel keeps the bytes.
    RunModal([&] { ShowComputerPlayerDialog({}, "x", placement, orders); },
             [this](ui::Hwnd dlg) {
                 ui::SendDlgItemMessage(dlg, kIdPlacement, ui::CB_SETCURSEL, 0, 0);
                 ClickItem(dlg, ui::IDCANCEL);
             });
    // Cancel discards the change of the first placement entry to 0.
    EXPECT_EQ(placement[0], 1);
}

// Every entry of every combo box reads whole, chosen and in the opened list.
TEST_F(MapSettings, ComputerPlayerEntriesReadWhole) {
    std::uint8_t placement[6] = {1, 1, 1, 1, 1, 1};  // "配置できる場所に全て配置", the longest
    std::uint8_t orders[10] = {4, 5, 4, 5, 4, 5, 4, 5, 4, 5};
    RunModal([&] { ShowComputerPlayerDialog({}, core::Utf8ToSjis("青の国"), placement, orders); },
             [this](ui::Hwnd dlg) {
                 // Every text that does not fit its control is reported, first with the lists
                 // closed.
                 for (const std::string& p : ui::CheckWindowTexts(dlg)) ADD_FAILURE() << p;
                 for (const int id : {kIdPlacement, kIdOrder + 9}) {
                     // Opening each list lets the check cover the dropped-down entries as well.
                     ui::SendDlgItemMessage(dlg, id, ui::CB_SHOWDROPDOWN, 1, 0);
                     Pump();
                     if (id == kIdPlacement) Shot("mapview_computer_player_open");
                     for (const std::string& p : ui::CheckWindowTexts(dlg))
                         ADD_FAILURE() << id << ": " << p;
                     // Closed again before the next list is opened.
                     ui::SendDlgItemMessage(dlg, id, ui::CB_SHOWDROPDOWN, 0, 0);
                 }
                 ClickItem(dlg, ui::IDCANCEL);
             });
}

TEST_F(MapSettings, CorpsChoiceRecallsPlacedTroopsFirst) {
    rules::ForceCursor force(tables, 0);
    force.SelectSlot(0);
    // An "&" the author typed: the button shows it (a single one would mark a mnemonic).
    force.SetName(core::Utf8ToSjis("第一&軍団").c_str());
    int asked = 0;
    // The chooser expects to be asked for blue, country 0, and answers corps 7.
    SetCorpsChooser([&](ui::Hwnd, int country, std::uint16_t) -> std::uint16_t {
        ++asked;
        EXPECT_EQ(country, 0);
        return 7;
    });
    // The recall question is answered No first, so the chooser must not be called.
    answer = ui::IDNO;
    const ui::Hwnd dlg = Open();
    ClickItem(dlg, kIdCorpsButton);
    // The question is shown once, under its own caption.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(captions[0], "軍団選択");
    EXPECT_EQ(asked, 0) << "No ends the command";
    answer = ui::IDYES;
    // Yes recalls blue's placed troops and then asks the chooser.
    ClickItem(dlg, kIdCorpsButton);
    EXPECT_EQ(asked, 1);
    rules::TroopCursor cursor(tables);
    // Blue's first troop must exist; after the recall it is off the map.
    ASSERT_TRUE(cursor.Select(cursor.GetFirstTroopOfCountry(0)));
    EXPECT_FALSE(cursor.IsOnMap()) << "blue's troops went back to its corps";
    // The single & is doubled so the button draws it as a character.
    EXPECT_EQ(TextOf(dlg, kIdCorpsButton), "第一&&軍団");
    ClickItem(dlg, ui::IDOK);
    rules::CountryCursor countries(tables);
    countries.Select(0);
    // OK stores the chosen corps 7 as blue's Setting82, and slot 0 of blue's force is marked
    // assigned.
    EXPECT_EQ(countries.GetSetting82(), 7);
    force.SelectSlot(0);
    EXPECT_EQ(force.GetAssignedFlag(), 1);
}

}  // namespace
}  // namespace zv::mapview
