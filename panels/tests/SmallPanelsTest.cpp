// The terrain, pause, message and speed panels: what each shows for the messages it is sent,
// checked against the pictures of the content build pixel by pixel, and the message panel's
// line breaking as a table.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panels/PanelManager.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWindows.h"
#include "panels/tests/PanelsFixture.h"
#include "platform/core/Sjis.h"
#include "platform/ui/TextFitCheck.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/RuleRecords.h"
#include "rules/records/TroopCursor.h"
#include "shell/ButtonBitmaps.h"
#include "shell/PictureHelpers.h"

namespace zv::panels {
namespace {

using K = shell::WindowKind;

TEST(MessageLines, BreakAtThirtyBytesWithoutSplittingACharacter) {
    auto rep = [](const char* utf8, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += utf8;
        return s;
    };
    struct Case {
        std::string text;  // UTF-8
        std::string lines[3];
    };
    const Case cases[] = {
        {"", {"", "", ""}},
        {"short line", {"short line", "", ""}},
        // 40 double-byte characters: 15, 15 and the last 10.
        {rep("攻", 40), {rep("攻", 15), rep("攻", 15), rep("攻", 10)}},
        // A single-byte character at column 29 still fits on the first line.
        {rep("a", 29) + "b" + "c", {rep("a", 29) + "b", "c", ""}},
        // A double-byte character at column 29 starts the second line.
        {rep("a", 29) + "攻", {rep("a", 29), "攻", ""}},
        // What does not fit into three lines is dropped.
        {rep("x", 100), {rep("x", 30), rep("x", 30), rep("x", 30)}},
        {"ab" + rep("攻", 16), {"ab" + rep("攻", 14), rep("攻", 2), ""}},
    };
    for (const Case& c : cases) {
        const std::string sjis = core::Utf8ToSjis(c.text);
        const auto lines = BreakMessageLines(sjis.c_str());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(core::SjisToUtf8(lines[size_t(i)]), c.lines[i]) << c.text << " line " << i;
        }
    }
    EXPECT_EQ(BreakMessageLines(nullptr)[0], "");
}

class SmallPanelsTest : public testing::PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        manager = CreateColumn();
        sheet = std::make_unique<fw::Dib>("btn_pnl.bmp");
        ASSERT_TRUE(sheet->HasBits());
    }
    // The screen colour (0x00RRGGBB) of a panel's client pixel.
    uint32_t ScreenPixel(K kind, int x, int y) {
        wm->Flush();
        const ui::Point o = Origin(shell::GetWindowOfKind(kind));
        return screen->PixelAt(o.x + x, o.y + y);
    }
    static uint32_t AsScreen(uint32_t dibColour) {
        return ((dibColour & 0xFF) << 16) | (dibColour & 0xFF00) | ((dibColour >> 16) & 0xFF);
    }
    // True when the w x h area at (x, y) of the panel shows the sheet's cell at (sx, sy)
    // wherever the cell is not transparent.
    bool ShowsCell(K kind, int x, int y, int w, int h, int sx, int sy) {
        wm->Flush();
        const ui::Point o = Origin(shell::GetWindowOfKind(kind));
        int compared = 0;
        for (int dy = 0; dy < h; ++dy) {
            for (int dx = 0; dx < w; ++dx) {
                if (*sheet->GetPixelAddress(sx + dx, sy + dy) == 0) continue;
                ++compared;
                if (screen->PixelAt(o.x + x + dx, o.y + y + dy) !=
                    AsScreen(sheet->GetPixelColor(sx + dx, sy + dy))) {
                    return false;
                }
            }
        }
        return compared > 0;
    }
    ui::Hwnd manager{};
    std::unique_ptr<fw::Dib> sheet;
};

TEST_F(SmallPanelsTest, SpeedGaugeShowsOneFilledSegmentPerSpeedStep) {
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    for (int s = 0; s <= 5; ++s) {
        ui::SendMessage(speed, WM_SET_GAME_SPEED, ui::WParam(s), 0);
        EXPECT_EQ(ui::SendMessage(speed, WM_GET_GAME_SPEED, 0, 0), s);
        for (int i = 0; i < 5; ++i) {
            const bool filled = i < s;
            EXPECT_TRUE(ShowsCell(K::SpeedWnd, 112 + 12 * i, 40, 12, 20, 40, filled ? 128 : 108))
                << "speed " << s << " segment " << i;
        }
        Shot("panels_speed_" + std::to_string(s));
    }
}

TEST_F(SmallPanelsTest, StoredSpeedIsHeldToTheClocksRange) {
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    struct Case {
        intptr_t sent;
        int kept;
    };
    for (const Case c : {Case{3, 3}, Case{6, 5}, Case{250, 5}, Case{-1, 0}, Case{0, 0}}) {
        ui::SendMessage(speed, WM_SET_GAME_SPEED, ui::WParam(c.sent), 0);
        EXPECT_EQ(ui::SendMessage(speed, WM_GET_GAME_SPEED, 0, 0), c.kept) << c.sent;
    }
}

TEST_F(SmallPanelsTest, SpeedButtonsStepTheSpeedWithinItsRange) {
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    ui::SendMessage(speed, WM_SET_GAME_SPEED, 4, 0);
    for (int expected : {5, 5, 5}) {
        ClickAt(speed, 182, 50);  // faster
        EXPECT_EQ(ui::SendMessage(speed, WM_GET_GAME_SPEED, 0, 0), expected);
    }
    for (int expected : {4, 3, 2, 1, 0, 0}) {
        ClickAt(speed, 102, 50);  // slower
        EXPECT_EQ(ui::SendMessage(speed, WM_GET_GAME_SPEED, 0, 0), expected);
    }
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 112, 40, 12, 20, 40, 108));
}

TEST_F(SmallPanelsTest, LinkQualityPictureFollowsTheQuality) {
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    for (int q = 0; q <= 3; ++q) {
        ui::SendMessage(speed, WM_SET_LINK_QUALITY, ui::WParam(q), 0);
        EXPECT_TRUE(ShowsCell(K::SpeedWnd, 144, 4, 48, 24, (3 * q + 3) * 16, 148)) << q;
    }
}

TEST_F(SmallPanelsTest, PauseTilesShowTheCountriesAtWarAndTheWaitingPlayers) {
    const ui::Hwnd pause = shell::GetWindowOfKind(K::PauseWnd);
    rules::CountryCursor countries(game.Tables());
    // The default map's first two countries are at war; the other two take no part.
    ui::SendMessage(pause, WM_LAYOUT_PANELS, 0, 0);
    EXPECT_TRUE(ShowsCell(K::PauseWnd, 4, 2, 44, 16, 0, 60));
    EXPECT_TRUE(ShowsCell(K::PauseWnd, 52, 2, 44, 16, 44, 60));
    EXPECT_FALSE(ShowsCell(K::PauseWnd, 100, 2, 44, 16, 88, 60));
    // 0xFF (no mask yet) draws no waiting tiles; a mask does.
    ui::SendMessage(manager, WM_PANEL_WAIT_MASK, 2, 0);
    EXPECT_TRUE(ShowsCell(K::PauseWnd, 52, 2, 44, 16, 44, 76));
    EXPECT_TRUE(ShowsCell(K::PauseWnd, 4, 2, 44, 16, 0, 60));
    Shot("panels_pause_waiting");
    // A country out of the war that still has a player hides every war tile, not the waiting.
    countries.Select(2);
    countries.SetState(0);
    countries.SetParticipation(0);
    ui::SendMessage(pause, WM_LAYOUT_PANELS, 0, 0);
    EXPECT_FALSE(ShowsCell(K::PauseWnd, 4, 2, 44, 16, 0, 60));
    EXPECT_TRUE(ShowsCell(K::PauseWnd, 52, 2, 44, 16, 44, 76));
}

TEST_F(SmallPanelsTest, TerrainPanelNamesTheLandKindAndTheTroopsDefence) {
    const ui::Hwnd terrain = shell::GetWindowOfKind(K::TerrainInfo);
    const uint32_t blank = ScreenPixel(K::TerrainInfo, 30, 18);
    const uint16_t troop = FindTroop(0, 3);
    ASSERT_NE(troop, rules::kNoTroop);
    EXPECT_GE(TroopTerrainDefence(game.Tables(), troop, 0), 0);
    EXPECT_EQ(TroopTerrainDefence(game.Tables(), rules::kNoTroop, 0), -1);
    ui::SendMessage(manager, WM_PANEL_SHOW_CELL, troop, 0x00000004);  // plains
    EXPECT_NE(ScreenPixel(K::TerrainInfo, 30, 18), blank);
    Shot("panels_terrain_plains");
    // Land kind 29 and a kind that does not exist leave only the background.
    for (uint32_t cell : {0x001D0000u, 0xFF0006u}) {
        ui::SendMessage(terrain, WM_PANEL_RELAY, troop, ui::LParam(cell));
        EXPECT_EQ(ScreenPixel(K::TerrainInfo, 30, 18), blank) << std::hex << cell;
    }
}

// The defence figure is the troop's action value on the land kind (0: the members' action kinds
// are in the tables) plus the best of the members' 防御率, each against its own 防御タイプ: three
// members whose rates are 20, 50 and 30 read 50 (not the first's 20 nor the last's 30), whatever
// their defence kinds give the land kind.
TEST_F(SmallPanelsTest, TerrainPanelDefenceIsTheBestOfTheMembersRates) {
    rules::TableDirectory& tables = game.Tables();
    const uint16_t troop = FindTroop(0, 3);
    ASSERT_NE(troop, rules::kNoTroop);
    constexpr int kPlains = 0;
    const struct {
        int16_t unit;
        uint8_t defenceType, rate;
    } members[] = {{23, 3, 20}, {50, 4, 50}, {45, 5, 30}};  // a tank, an infantry and a headquarters
    const auto& unitTable = tables.GetEntry(rules::TableId::UnitInfo);
    const auto& defenceTable = tables.GetEntry(rules::TableId::DefencDk);
    rules::TroopCursor t(tables);
    ASSERT_TRUE(t.Select(troop));
    for (int m = 0; m < 6; ++m) {
        const auto& c = members[std::min(m, 2)];
        t.GetRecord()->Member(m).SetUnit(m < 3 ? c.unit : int16_t(-1));
        if (m >= 3) continue;
        uint8_t* unit = tables.GetTableBase(rules::TableId::UnitInfo) + std::size_t(c.unit) * unitTable.recordSize;
        unit[rules::UnitInfoRecord::kDefenceType] = c.defenceType;
        for (int k = 0; k < 10; ++k) unit[rules::UnitInfoRecord::kDefenceRate + k] = uint8_t(k == c.defenceType ? c.rate : 90);
        // The land kind's rate of each member's defence kind is no part of the figure.
        tables.GetTableBase(rules::TableId::DefencDk)[std::size_t(unit[rules::UnitInfoRecord::kDefenceKind]) *
                                                          defenceTable.recordSize +
                                                      rules::DefencDkRecord::kDefenceRate + kPlains] = 80;
    }
    // Formation slots 0-2 hold members 0-2.
    ASSERT_TRUE(t.Select(troop));
    const int formation = t.GetCurrentFormation();
    for (int slot = 0; slot < rules::kFormationSlotCount; ++slot)
        t.SetFormationMember(formation, slot, uint8_t(slot < 3 ? slot : 0xFF));
    EXPECT_EQ(TroopTerrainDefence(tables, troop, kPlains), 50);
    ui::TextDrawLog log;
    ui::SendMessage(manager, WM_PANEL_SHOW_CELL, troop, ui::LParam(uint32_t(kPlains) << 16 | 255u));
    std::vector<std::string> texts;
    for (const ui::TextDrawRecord& r : log.Records()) texts.push_back(ui::Utf8Of(r.text));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "50％"), texts.end()) << ::testing::PrintToString(texts);
    // Members whose action kinds the tables lack give the troop the action value 254, which is
    // added as it stands.
    for (const auto& c : members) {
        rules::WriteU16(tables.GetTableBase(rules::TableId::UnitInfo) + std::size_t(c.unit) * unitTable.recordSize,
                        rules::UnitInfoRecord::kActionKind, 200);
    }
    ASSERT_LT(tables.GetTableRecordCount(rules::TableId::ActionKd), 200);
    EXPECT_EQ(TroopTerrainDefence(tables, troop, kPlains), 254 + 50);
}

TEST_F(SmallPanelsTest, SpectatorSeesNoFundsAndNoMapShowsCursorZero) {
    rules::CountryCursor countries(game.Tables());
    countries.Select(0);
    countries.SetFunds(123456789);
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    ui::SendMessage(speed, WM_LAYOUT_PANELS, 0, 0);
    Shot("panels_speed_player");
    auto fundsHash = [&] { return AreaHash(speed, 16, 45, 70, 14); };
    const uint64_t playerFunds = fundsHash();
    fw::SetPlayerCountry(4);
    ui::SendMessage(speed, WM_LAYOUT_PANELS, 0, 0);
    const uint64_t spectator = fundsHash();
    EXPECT_NE(playerFunds, spectator);
    countries.SetFunds(0);
    fw::SetPlayerCountry(0);
    ui::SendMessage(speed, WM_LAYOUT_PANELS, 0, 0);
    EXPECT_EQ(fundsHash(), spectator) << "a spectator's funds read as nine zeros";
    Shot("panels_speed_spectator");
}

// The column draws again at every game minute (the clock), for every hex the cursor passes (the
// terrain), every news line and every wait: after the first time from the pictures each panel
// keeps, with the same pixels and without reading a file.
TEST_F(SmallPanelsTest, DrawingAgainReadsNoPictureFile) {
    const uint16_t troop = FindTroop(0, 3);
    ASSERT_NE(troop, rules::kNoTroop);
    const std::string news = core::Utf8ToSjis("敵部隊を発見しました。");
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    auto hash = [&](K kind) { return ClientHash(shell::GetWindowOfKind(kind)); };
    auto everyLook = [&] {
        std::vector<uint64_t> seen;
        // The same speed at each look (the gauge shows in every drawing of the speed panel).
        ui::SendMessage(speed, WM_SET_GAME_SPEED, 3, 0);
        // Plains, a site of country 1, a road and kind 29, which shows nothing (the land kind in
        // the high word, the site owner in the low one).
        for (uint32_t cell : {0x00000004u, 0x00110001u, 0x000D0004u, 0x001D0000u}) {
            ui::SendMessage(manager, WM_PANEL_SHOW_CELL, troop, ui::LParam(cell));
            seen.push_back(hash(K::TerrainInfo));
        }
        ui::SendMessage(manager, WM_PANEL_MESSAGE, 0, reinterpret_cast<ui::LParam>(news.c_str()));
        seen.push_back(hash(K::MessageWnd));
        for (ui::WParam mask : {ui::WParam(0xFF), ui::WParam(2)}) {
            ui::SendMessage(manager, WM_PANEL_WAIT_MASK, mask, 0);
            seen.push_back(hash(K::PauseWnd));
        }
        for (int q = 0; q <= 3; ++q) {
            ui::SendMessage(manager, WM_PANEL_LINK_QUALITY, ui::WParam(q), 0);
            seen.push_back(hash(K::SpeedWnd));
        }
        ui::SendMessage(speed, WM_SET_GAME_SPEED, 3, 0);
        ClickAt(speed, 182, 50);  // faster
        seen.push_back(hash(K::SpeedWnd));
        ClickAt(speed, 102, 50);  // slower
        ui::SendMessage(manager, WM_PANEL_CLOCK, 0, 0);
        seen.push_back(hash(K::SpeedWnd));
        ui::SendMessage(manager, WM_LAYOUT_PANELS, 0, 0);
        return seen;
    };
    const std::vector<uint64_t> first = everyLook();
    fw::DibReadLog reads;
    for (int minute = 0; minute < 3; ++minute) EXPECT_EQ(everyLook(), first) << minute;
    EXPECT_TRUE(reads.Names().empty()) << reads.Text();
}

TEST_F(SmallPanelsTest, MessagePanelKeepsALongTextWhole) {
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += core::Utf8ToSjis("攻");
    ui::SendMessage(manager, WM_PANEL_MESSAGE, 0, reinterpret_cast<ui::LParam>(longText.c_str()));
    const std::string kept = GetMessagePanelText();
    EXPECT_EQ(kept.size(), 254u);
    EXPECT_EQ(kept, longText.substr(0, 254));
    const std::string news =
        core::Utf8ToSjis("敵部隊を発見しました。第002機甲中隊が迎撃に向かいます");
    ui::SendMessage(manager, WM_PANEL_MESSAGE, 0, reinterpret_cast<ui::LParam>(news.c_str()));
    Shot("panels_message");
}

}  // namespace
}  // namespace zv::panels

namespace zv::panels {
namespace {

TEST_F(SmallPanelsTest, ANetworkClientCannotChangeTheSpeedAndSeesTheButtonsPressed) {
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    ui::SendMessage(speed, WM_SET_GAME_SPEED, 3, 0);
    const auto face = [](int index, int look) {
        const shell::ButtonFace f = shell::ButtonFaceTable()[size_t(index)];
        return ui::Point{f.left, f.top + look * (f.bottom - f.top + 1)};
    };
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 172, 40, 20, 20, face(32, 0).x, face(32, 0).y));
    // A network game without the host's role: no session connection.
    rules::WriteS32(game.Tables().GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 0);
    ASSERT_FALSE(MayChangeGameSpeed());
    ui::InvalidateRect(ui::GetDlgItem(speed, IDC_SPEED_UP), nullptr, false);
    ui::InvalidateRect(ui::GetDlgItem(speed, IDC_SPEED_DOWN), nullptr, false);
    Pump();
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 172, 40, 20, 20, face(32, 1).x, face(32, 1).y));
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 92, 40, 20, 20, face(31, 1).x, face(31, 1).y));
    ClickAt(speed, 182, 50);
    ClickAt(speed, 102, 50);
    EXPECT_EQ(ui::SendMessage(speed, WM_GET_GAME_SPEED, 0, 0), 3);
    // The host's start of play still sets it.
    ui::SendMessage(speed, WM_SET_GAME_SPEED, 1, 0);
    EXPECT_EQ(ui::SendMessage(speed, WM_GET_GAME_SPEED, 0, 0), 1);
}

}  // namespace
}  // namespace zv::panels

namespace zv::panels {
namespace {

// A client's gauge shows the pace the host runs the game at, not its own stored setting, and
// from the start of its network game its speed buttons look pressed: they do nothing there.
TEST_F(SmallPanelsTest, ANetworkClientShowsTheHostsSpeedWithItsButtonsPressed) {
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    const auto face = [](int index, int look) {
        const shell::ButtonFace f = shell::ButtonFaceTable()[size_t(index)];
        return ui::Point{f.left, f.top + look * (f.bottom - f.top + 1)};
    };
    auto gaugeShows = [&](int s) {
        for (int i = 0; i < 5; ++i) {
            if (!ShowsCell(K::SpeedWnd, 112 + 12 * i, 40, 12, 20, 40, i < s ? 128 : 108))
                return false;
        }
        return true;
    };
    ui::SendMessage(speed, WM_SET_GAME_SPEED, 3, 0);
    Pump();
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 172, 40, 20, 20, face(32, 0).x, face(32, 0).y));

    // The client's play begins with its own stored speed; then the host's word comes.
    rules::WriteS32(game.Tables().GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 0);
    ui::SendMessage(speed, WM_SET_GAME_SPEED, 5, 0);
    Pump();
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 172, 40, 20, 20, face(32, 1).x, face(32, 1).y));
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 92, 40, 20, 20, face(31, 1).x, face(31, 1).y));
    EXPECT_TRUE(gaugeShows(5));
    ui::SendMessage(speed, WM_SHOW_HOST_SPEED, 2, 0);
    EXPECT_TRUE(gaugeShows(2));
    ClickAt(speed, 182, 50);
    EXPECT_TRUE(gaugeShows(2));
    Shot("panels_speed_client");
    // What the client stores for its own games stays its own.
    EXPECT_EQ(ui::SendMessage(speed, WM_GET_GAME_SPEED, 0, 0), 5);
    ui::SendMessage(speed, WM_SHOW_HOST_SPEED, 9, 0);
    EXPECT_TRUE(gaugeShows(5));

    // Back in a game of its own the panel shows its own speed, whatever a host said before.
    rules::WriteS32(game.Tables().GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 1);
    ui::SendMessage(speed, WM_SET_GAME_SPEED, 4, 0);
    Pump();
    EXPECT_TRUE(gaugeShows(4));
    EXPECT_TRUE(ShowsCell(K::SpeedWnd, 172, 40, 20, 20, face(32, 0).x, face(32, 0).y));
}

// The speed panel's clock (day, hour, minute from the scenario header) and the cursor hex, whose
// coordinates read as signed 16 bits show 0 when they are 255 or negative.
TEST_F(SmallPanelsTest, SpeedPanelShowsTheClockAndTheCursorHex) {
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    auto shows = [&](int x, int y, const std::string& text) {
        return ShowsPanelText(speed, "speed.bmp", x, y, text, 14, kGreen);
    };
    rules::ScenarioHeaderCursor header(game.Tables());
    struct Clock {
        uint8_t day, hour, minute;
        const char *dayText, *hourText, *minuteText;
    };
    for (const Clock c :
         {Clock{7, 5, 9, "007", "05:", "09"}, Clock{123, 23, 59, "123", "23:", "59"}}) {
        header.SetDay(c.day);
        header.SetHour(c.hour);
        header.SetMinute(c.minute);
        ui::SendMessage(speed, WM_LAYOUT_PANELS, 0, 0);
        EXPECT_TRUE(shows(8, 10, c.dayText)) << c.dayText;
        EXPECT_TRUE(shows(40, 10, c.hourText)) << c.hourText;
        EXPECT_TRUE(shows(64, 10, c.minuteText)) << c.minuteText;
    }
    // The cursor hex is read only while a map window exists.
    shell::SetWindowOfKind(K::MapWnd, mdiClient);
    struct Hex {
        int x, y;
        const char *xText, *yText;
    };
    const Hex hexes[] = {
        {12, 34, "12", "34"}, {3, 60, "03", "60"},  {255, 7, "00", "07"},
        {5, 255, "05", "00"}, {-3, 40, "00", "40"}, {41, -1, "41", "00"},
    };
    for (const Hex& c : hexes) {
        shell::SetCursorHex(c.x, c.y);
        ui::SendMessage(speed, WM_LAYOUT_PANELS, 0, 0);
        EXPECT_TRUE(shows(24, 27, c.xText)) << c.x << "," << c.y;
        EXPECT_TRUE(shows(64, 27, c.yText)) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace zv::panels
