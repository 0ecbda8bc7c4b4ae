// The in-game windows joined to the whole program: created with the frame and recorded under
// their kinds, shown when a game begins, toggled by the tool bar's buttons clicked with the mouse,
// fed by the game's news, and the game's end: victory or defeat, the result window with the
// game's news, the return to the title, the save of a running game.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "mapview/GraspMapView.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "organize/OrganizeDialog.h"
#include "panels/AllianceDialogs.h"
#include "panels/CommandWindow.h"
#include "panels/HqWindow.h"
#include "panels/InfoWindows.h"
#include "panels/ListWindows.h"
#include "panels/NewsWindows.h"
#include "panels/PanelWindows.h"
#include "panels/ToolBar.h"
#include "panels/UnitPanel.h"
#include "platform/core/SharedFile.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextFitCheck.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "rules/combat/Attack.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/countries/NewsPosting.h"
#include "rules/files/GameFileHeader.h"
#include "rules/records/Bytes.h"
#include "rules/records/CountryTable25Record.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopQueries.h"
#include "shell/ChatWindow.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/editor/PreviewFileDialog.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameEnd.h"
#include "shell/game/GameMessages.h"
#include "shell/game/GamePanels.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/TitleWindow.h"
#include "shell/game/WindowClasses.h"
#include "shell/game/tests/DefaultGame.h"
#include "shell/game/tests/MapMouse.h"
#include "shell/game/tests/MenuProbe.h"
#include "shell/game/tests/ProgramFixture.h"
#include "shell/game/tests/ResultWindowSpy.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/Simulation.h"

namespace zv::shell {
namespace {

using testing::ProgramRun;
using testing::ScreenshotPath;
using G = rules::GameSettingsRecord;

using testing::LoadDefaultMap;
using testing::StartDefaultGame;

using testing::Shown;

void Shot(ProgramRun& run, const std::string& name) {
    run.Pump();
    std::string error;
    EXPECT_TRUE(run.screen->WriteScreenshot(ScreenshotPath(name), &error)) << error;
}

// The tool bar button that sends `command`, clicked in its middle.
void ClickToolButton(ProgramRun& run, int command) {
    const ui::Hwnd bar = GetToolBarWindow();
    ASSERT_TRUE(bar);
    for (const panels::ToolButton& b : panels::ToolButtons()) {
        if (b.command != command) continue;
        ui::Point p{b.x + b.width / 2, b.y + b.height / 2};
        ui::ClientToScreen(bar, &p);
        EXPECT_EQ(ui::WindowFromPoint(p), bar) << "the bar lies on top";
        run.screen->Click(p.x, p.y);
        run.Pump();
        return;
    }
    FAIL() << "no button sends " << command;
}

// A "goal reached" news of the player's first troop, posted as the rules post it.
std::uint16_t PostGoalNews(GameWorld& world, std::uint8_t player) {
    rules::GameContext ctx(*world.tables, world.simulation->ContextEnv());
    rules::TroopCursor& t = ctx.Troops();
    for (std::uint16_t i = std::uint16_t(player * 40); i < std::uint16_t(player * 40 + 40); ++i) {
        if (!t.Select(i) || !t.GetRecord()->IsUsed() || !t.HasMembers() || !t.IsOnMap()) continue;
        rules::NewsRecord news = rules::NewsRecord::Zeroed();
        news.SetKind(rules::kNewsGoalReached);
        news.SetCountry(player);
        news.SetFirstTroop(i);
        news.SetFirstIcon(rules::TroopPictureNumber(t));
        const std::uint16_t hex = t.GetHexValue();
        news.SetHexXY(static_cast<std::uint8_t>(hex & 0xFF), static_cast<std::uint8_t>(hex >> 8));
        rules::PostNewsEvent(ctx, news);
        return i;
    }
    return rules::kNoTroop;
}

using testing::TitleCount;

TEST(GamePanels, EveryWindowIsMadeWithTheFrameAndShownWhenAGameBegins) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        // Made hidden with the frame, recorded under their kinds; the tool bar keeps no slot.
        for (WindowKind k : {WindowKind::HqWnd, WindowKind::PanelManeger, WindowKind::UnitSinpleInfo,
                             WindowKind::CommandWnd, WindowKind::TerrainInfo, WindowKind::PauseWnd,
                             WindowKind::MessageWnd, WindowKind::SpeedWnd, WindowKind::RealManager,
                             WindowKind::NewsWnd, WindowKind::ResultWnd, WindowKind::HelperWindow,
                             WindowKind::TroopListWnd, WindowKind::UnitListWnd, WindowKind::CampInfoWnd,
                             WindowKind::SiteListWnd, WindowKind::TroopNumListWnd,
                             WindowKind::UnitKindListWnd, WindowKind::LandListWnd, WindowKind::TableGroopWnd}) {
            EXPECT_TRUE(GetWindowOfKind(k)) << WindowKindName(k);
            EXPECT_FALSE(Shown(k)) << WindowKindName(k);
        }
        EXPECT_FALSE(GetWindowOfKind(WindowKind::SelToolWnd));
        ASSERT_TRUE(GetToolBarWindow());
        EXPECT_TRUE(ui::IsWindowVisible(GetToolBarWindow()));

        // The HQ window is one of the column's panels when the settings say so.
        PutPaneConf(127);
        GameWorld* world = CurrentGameWorld();
        LoadDefaultMap(*world->tables, 0);
        // A map shown before the game gives way to the game's map; the stored speed (the
        // fastest, 5, in a new settings file) survives it.
        ASSERT_EQ(OpenMapDocument(frame, 0), 1);
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        ASSERT_TRUE(IsClockRunning());
        EXPECT_EQ(GetGameSpeed(), 5);
        EXPECT_EQ(ui::SendMessage(GetWindowOfKind(WindowKind::SpeedWnd), zv::WM_GET_GAME_SPEED, 0, 0), 5);
        for (WindowKind k : {WindowKind::PanelManeger, WindowKind::HqWnd, WindowKind::CommandWnd,
                             WindowKind::SpeedWnd, WindowKind::MessageWnd}) {
            EXPECT_TRUE(Shown(k)) << WindowKindName(k);
        }
        // The column stands beside the map, below the tool bar, and the map starts after it.
        ui::Rect column, map, bar;
        ui::GetWindowRect(GetWindowOfKind(WindowKind::PanelManeger), &column);
        ui::GetWindowRect(GetWindowOfKind(WindowKind::MapWnd), &map);
        ui::GetWindowRect(GetToolBarWindow(), &bar);
        EXPECT_GE(column.top, bar.bottom);
        EXPECT_GE(map.top, bar.bottom);
        EXPECT_GE(map.left, column.right);
        Shot(run, "zv6_panels_play");

        // The tool bar's buttons, clicked: the panel column off and on, the table group on; the
        // settings remember each window's state for the next game.
        ClickToolButton(run, 40095);
        EXPECT_FALSE(Shown(WindowKind::PanelManeger));
        EXPECT_EQ(GetDispPanel(), 0);
        ClickToolButton(run, 40095);
        EXPECT_TRUE(Shown(WindowKind::PanelManeger));
        EXPECT_EQ(GetDispPanel(), 1);
        ClickToolButton(run, 40056);
        EXPECT_TRUE(Shown(WindowKind::TableGroopWnd));
        EXPECT_EQ(GetInfo(), 1);
        Shot(run, "zv6_panels_table_group");
        ClickToolButton(run, 40056);
        EXPECT_FALSE(Shown(WindowKind::TableGroopWnd));
        EXPECT_EQ(GetInfo(), 0);

        // The menu toggles of the table group's pages bring the group up on that page; the
        // HQ window's leaves the column.
        for (const auto& [command, kind] : {std::pair{40084, WindowKind::NewsWnd},
                                            std::pair{40017, WindowKind::TroopListWnd},
                                            std::pair{40018, WindowKind::UnitListWnd}}) {
            ui::SendMessage(frame, ui::WM_COMMAND, ui::WParam(command), 0);
            EXPECT_TRUE(Shown(kind)) << command;
            EXPECT_TRUE(Shown(WindowKind::TableGroopWnd)) << command;
            ui::SendMessage(frame, ui::WM_COMMAND, ui::WParam(command), 0);
            EXPECT_FALSE(Shown(kind)) << command;
        }
        ui::SendMessage(frame, ui::WM_COMMAND, 40043, 0);
        EXPECT_FALSE(Shown(WindowKind::HqWnd));
        ui::SendMessage(frame, ui::WM_COMMAND, 40043, 0);
        EXPECT_TRUE(Shown(WindowKind::HqWnd));

        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
    EXPECT_EQ(CurrentGameWorld(), nullptr);
}

// A new settings file (PaneConf 62) leaves the HQ window out of the column: a game started in a
// fresh program folder stacks the unit, command, terrain, pause, message and speed panels from
// the column's top. The player shows the HQ window with the speed panel's panel dialog; it then
// heads the column and shows the miniature of the whole map in its well, as the view drew it.
TEST(GamePanels, AFreshProgramFolderShowsTheHqMiniatureWhenThePlayerAsks) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        run.Pump();
        EXPECT_EQ(GetPaneConf(), 62);
        const ui::Hwnd column = GetWindowOfKind(WindowKind::PanelManeger);
        const auto topIn = [&](WindowKind kind) {
            ui::Rect own{}, whole{};
            ui::GetWindowRect(GetWindowOfKind(kind), &own);
            ui::GetWindowRect(column, &whole);
            return own.top - whole.top;
        };
        EXPECT_FALSE(Shown(WindowKind::HqWnd));
        EXPECT_TRUE(Shown(WindowKind::UnitSinpleInfo));
        EXPECT_EQ(topIn(WindowKind::UnitSinpleInfo), 0) << "the unit panel heads the column";
        for (WindowKind kind : {WindowKind::CommandWnd, WindowKind::TerrainInfo, WindowKind::PauseWnd,
                                WindowKind::MessageWnd, WindowKind::SpeedWnd}) {
            EXPECT_TRUE(Shown(kind)) << static_cast<int>(kind);
        }

        // The speed panel's button opens the panel dialog; ＨＱ画面 ticked and OK.
        static bool ticked = false;
        static ui::HeadlessBackend* screen = nullptr;
        ticked = false;
        screen = run.screen;
        run.screen->SetAutoAdvance(true);
        ui::SetTimer({}, 79, 20, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            ui::KillTimer({}, id);
            const ui::Hwnd dlg = ui::GetActiveWindow();
            for (const int item : {10654, ui::IDOK}) {
                ui::Rect r{};
                if (!ui::GetWindowRect(ui::GetDlgItem(dlg, item), &r)) return;
                screen->Click(r.left + 4, (r.top + r.bottom) / 2);
                ticked = ticked || item == 10654;
            }
        });
        ui::Rect speed{};
        ui::GetWindowRect(GetWindowOfKind(WindowKind::SpeedWnd), &speed);
        run.screen->Click(speed.left + 100, speed.top + 10);
        run.Pump();
        run.screen->SetAutoAdvance(false);
        ASSERT_TRUE(ticked) << "the panel dialog did not open";
        EXPECT_EQ(GetPaneConf(), 63);
        [&] {
            const ui::Hwnd hq = GetWindowOfKind(WindowKind::HqWnd);
            ASSERT_TRUE(Shown(WindowKind::HqWnd));
            EXPECT_EQ(topIn(WindowKind::HqWnd), 0) << "the HQ window heads the column";
            Shot(run, "zv6_panels_hq_shown");

            fw::Dib* miniature = panels::GetHqMapView(hq)->BackBuffer();
            ASSERT_NE(miniature, nullptr);
            ui::Point o{0, 0};
            ui::ClientToScreen(hq, &o);
            // Every pixel of the well but the white frame is the miniature's; its column 0
            // stays hidden.
            int terrain = 0;
            for (int y = 0; y < 2 * rules::kMapSize; ++y) {
                for (int x = 1; x < 2 * rules::kMapSize; ++x) {
                    const uint32_t shown = run.screen->PixelAt(o.x + mapview::kHqMiniatureLeft + x,
                                                               o.y + mapview::kHqMiniatureTop + y) &
                                           0xFFFFFF;
                    if (shown == 0xFFFFFF) continue;
                    ui::RgbQuad q{};
                    const uint8_t index = *miniature->GetPixelAddress(x, y);
                    ASSERT_EQ(miniature->GetColorEntries(index, 1, &q), 1);
                    const uint32_t drawn = uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue;
                    ASSERT_EQ(shown, drawn) << "at " << x << ", " << y;
                    ++terrain;
                }
            }
            EXPECT_GT(terrain, 0);
        }();

        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

TEST(GamePanels, NewsOfARunningGameReachTheNewsWindowAndTheMessagePanel) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        SuspendClock();
        const std::size_t before = panels::GetNewsWindowRecords().size();
        const std::uint16_t troop = PostGoalNews(*world, 0);
        ASSERT_NE(troop, rules::kNoTroop);
        ASSERT_EQ(panels::GetNewsWindowRecords().size(), before + 1);
        EXPECT_EQ(panels::GetNewsWindowRecords().back().FirstTroop(), troop);
        rules::TroopCursor t(*world->tables);
        t.Select(troop);
        const std::string sentence = "BLUE国の" + core::SjisToUtf8(t.GetName()) + "は、移動目標に到着。";
        ASSERT_NE(panels::GetMessagePanelText(), nullptr);
        EXPECT_EQ(core::SjisToUtf8(panels::GetMessagePanelText()), sentence);
        ui::SendMessage(frame, ui::WM_COMMAND, 40084, 0);
        Shot(run, "zv6_panels_news");
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The local player's country falls (the journal's fall command tells the events so): no news
// of it come any more, and the news window shows its second, empty list in place of the news.
TEST(GamePanels, WhenThePlayersCountryFallsTheNewsWindowShowsItsSecondList) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();
        const ui::Hwnd news = GetWindowOfKind(WindowKind::NewsWnd);
        ASSERT_TRUE(news);
        const auto shown = [&](int id) {
            return (ui::GetWindowLong(ui::GetDlgItem(news, id), ui::GWL_STYLE) & ui::WS_VISIBLE) !=
                   0;
        };
        EXPECT_TRUE(shown(panels::IDC_NEWS_LIST));
        EXPECT_FALSE(shown(panels::IDC_NEWS_LIST_EMPTY));
        world->events->NewsShow();
        EXPECT_FALSE(shown(panels::IDC_NEWS_LIST));
        EXPECT_TRUE(shown(panels::IDC_NEWS_LIST_EMPTY));
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The victory or fall dialog is up inside the game over; the timer looks at it and clicks it.
ProgramRun* gRun = nullptr;
std::string gDialogShot;
bool gDialogSeen = false;

void LookAtEndDialog(ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    ui::KillTimer({}, id);
    const ui::Hwnd active = ui::GetActiveWindow();
    gDialogSeen = active && active != GetWindowOfKind(WindowKind::FrameWnd);
    Shot(*gRun, gDialogShot);
    ui::Rect r;
    ui::GetWindowRect(active, &r);
    gRun->screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

using testing::gResultShown;
using testing::SpyOnTheResultWindow;

// The outcome byte the game over stores in the player's result record; before it a value no
// outcome has, so that a store that does not happen shows.
int ShownOutcome() {
    return gResultShown.empty() ? -1 : gResultShown[rules::CountryTable25Record::kOutcome];
}
void MarkOutcomeUnset(GameWorld& world, std::uint8_t player) {
    rules::GetCountryStats(*world.tables, player)->SetOutcome(0xEE);
}

// A participant of a network game sees the same: its result lists the news its window held,
// which are its own country's only (another country's fights and fall give it none).
TEST(GamePanels, AGameOverShowsTheOutcomeAndTheResultWithTheGamesNewsThenTheTitle) {
    const struct {
        const char* name;
        ui::WParam outcome;  // winners | losers << 16
        std::uint8_t stored;
        bool dialog;
        bool network;
    } cases[] = {
        {"victory", 0x0001, 0, true, false},
        {"defeat", 0x0001u << 16 | 0x02, 1, false, false},
        {"network_defeat", 0x0002u | 0x0001u << 16, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        gRun = &run;
        TitleCount titles;
        run.Run([&](ui::Hwnd frame) {
            // The start-up opened the title once already; count the return alone.
            titles.count = 0;
            GameWorld* world = StartDefaultGame(frame);
            ASSERT_TRUE(IsClockRunning());
            SuspendClock();
            if (c.network) {
                rules::WriteS32(world->tables->GetTableBase(rules::TableId::GameSettings),
                                G::kSinglePlay, 0);
            }
            PostGoalNews(*world, 0);
            PostGoalNews(*world, 0);
            const std::size_t news = panels::GetNewsWindowRecords().size();
            ASSERT_GE(news, 2u);
            // Another country's event is no news of the player's.
            PostGoalNews(*world, 1);
            EXPECT_EQ(panels::GetNewsWindowRecords().size(), news);

            gDialogShot = std::string("zv6_game_over_") + c.name;
            gDialogSeen = false;
            if (c.dialog) ui::SetTimer({}, 4711, 300, LookAtEndDialog);
            SpyOnTheResultWindow();
            MarkOutcomeUnset(*world, 0);
            // The screen's clock moves to each timer at once: the dialog's and the look at it.
            run.screen->SetAutoAdvance(true);
            ui::SendMessage(frame, WM_GAME_OVER, c.outcome, 0);
            run.screen->SetAutoAdvance(false);
            EXPECT_EQ(gDialogSeen, c.dialog);
            EXPECT_EQ(ShownOutcome(), c.stored);
            EXPECT_FALSE(IsClockRunning());
            EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
            EXPECT_FALSE(IsGamePlaying());

            // The result window holds the game's news, the news window none.
            EXPECT_TRUE(Shown(WindowKind::ResultWnd));
            EXPECT_EQ(panels::GetResultWindowRecords().size(), news);
            EXPECT_TRUE(panels::GetNewsWindowRecords().empty());
            Shot(run, std::string("zv6_result_") + c.name);
            // The game state is empty again.
            const std::uint8_t* table26 = world->tables->GetTableBase(rules::TableId::News);
            EXPECT_EQ(table26[0], rules::kNewsEmptySlot);

            // The end button leaves for the title.
            ui::SendMessage(frame, ui::WM_COMMAND, 40118, 2);
            EXPECT_FALSE(Shown(WindowKind::ResultWnd));
            EXPECT_EQ(titles.count, 1);
            EXPECT_EQ(rules::ReadS32(world->tables->GetTableBase(rules::TableId::GameSettings), G::kSinglePlay), 1);
            EXPECT_EQ(ui::GetMenuItemCount(ui::GetMenu(frame)), 5) << "the editor's bar";
            Shot(run, std::string("zv6_back_to_title_") + c.name);
            run.Key(ui::VK_RETURN);
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        });
        gRun = nullptr;
    }
}

// In a network game the chat stays up while playing, and the player who typed into it last has it
// in front: the game's end comes all the same (the frame's delayed actions wait for boxes and
// dialogs only), and the chat goes with the game's map.
TEST(GamePanels, TheChatOfANetworkGameDoesNotHoldBackTheEndOfTheGame) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();
        rules::WriteS32(world->tables->GetTableBase(rules::TableId::GameSettings), G::kSinglePlay,
                        0);
        const ui::Hwnd chat = CreateNetworkWaitWindow(frame);
        ASSERT_TRUE(chat);
        ui::SetActiveWindow(chat);
        ASSERT_EQ(ui::GetActiveWindow(), chat);
        ui::SendMessage(frame, WM_DELAYED_GAME_OVER, 0x0002u | 0x0001u << 16, 0);
        // The frame's timers run on the screen's clock.
        EXPECT_TRUE(run.PumpUntil(
            [&] {
                run.screen->AdvanceClock(50);
                return Shown(WindowKind::ResultWnd);
            },
            10))
            << "the game over never came";
        EXPECT_FALSE(GetNetworkWaitWindow());
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        ui::SendMessage(frame, ui::WM_COMMAND, 40118, 2);
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
}

// Any box that comes up over the frame is noted and answered.
bool gBoxAnswered = false;
void AnswerAnyBox(ui::Hwnd, std::uint32_t, std::uintptr_t, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    if (!active || active == GetWindowOfKind(WindowKind::FrameWnd)) return;
    gBoxAnswered = true;
    ui::Rect r;
    ui::GetWindowRect(active, &r);
    gRun->Key(ui::VK_RETURN);
    gRun->screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A victory at the time limit reached while the frame is minimised: no box and no dialog come
// up, the outcome is stored all the same, and the result window waits for the frame; restored,
// the frame shows it.
TEST(GamePanels, AGameThatEndsWhileTheFrameIsMinimisedShowsItsResultOnceRestored) {
    ProgramRun run;
    gRun = &run;
    TitleCount titles;
    gBoxAnswered = false;
    run.Run([&](ui::Hwnd frame) {
        titles.count = 0;
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();
        SpyOnTheResultWindow();
        MarkOutcomeUnset(*world, 0);
        ui::ShowWindow(frame, ui::SW_MINIMIZE);
        run.Pump();
        ASSERT_TRUE(ui::IsIconic(frame));
        const std::uintptr_t answering = ui::SetTimer({}, 4715, 200, AnswerAnyBox);
        run.screen->SetAutoAdvance(true);
        ui::SendMessage(frame, WM_GAME_OVER, 0x0001u | (0x0002u << 16), 1);
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, answering);
        EXPECT_FALSE(gBoxAnswered) << "a box came up over the minimised frame";
        EXPECT_EQ(ShownOutcome(), 0);
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_FALSE(Shown(WindowKind::ResultWnd)) << "nothing shows over a minimised frame";
        EXPECT_EQ(titles.count, 0);

        ui::ShowWindow(frame, ui::SW_RESTORE);
        run.Pump();
        EXPECT_FALSE(ui::IsIconic(frame));
        EXPECT_TRUE(Shown(WindowKind::ResultWnd));
        Shot(run, "zv6_result_after_restore");
        ui::SendMessage(frame, ui::WM_COMMAND, 40118, 2);
        EXPECT_FALSE(Shown(WindowKind::ResultWnd));
        EXPECT_EQ(titles.count, 1);
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
    gRun = nullptr;
}

// The player of country 1 starts looking at his own headquarters, though country 0's comes
// first in the troop table.
TEST(GamePanels, TheMapOpensOnThePlayersOwnHeadquarters) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = CurrentGameWorld();
        LoadDefaultMap(*world->tables, 1);
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        SuspendClock();
        // Each country's first headquarters on the map.
        std::uint16_t hq[2] = {rules::kNoHex, rules::kNoHex};
        rules::TroopCursor t(*world->tables);
        for (std::uint16_t i = 0; i < 160; ++i) {
            if (!t.Select(i) || !t.GetRecord()->IsUsed() || !t.HasMembers() || !t.IsOnMap())
                continue;
            const std::uint8_t c = t.GetCountry();
            if (c < 2 && hq[c] == rules::kNoHex &&
                rules::HasMemberOfKind(t, rules::kHeadquartersUnitKind)) {
                hq[c] = t.GetHexValue();
            }
        }
        ASSERT_NE(hq[0], rules::kNoHex);
        ASSERT_NE(hq[1], rules::kNoHex);
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        mapview::MapViewContext* view = mapview::GetMapViewContext(map);
        ASSERT_NE(view, nullptr);
        // The view shows the player's headquarters and not the other one, far to the west.
        int cols = 0, rows = 0;
        view->GetVisibleSize(cols, rows);
        const int x0 = mapview::Lo16(view->GetOrigin()), y0 = mapview::Hi16(view->GetOrigin());
        const auto inView = [&](std::uint16_t hex) {
            const int x = hex & 0xFF, y = hex >> 8;
            return x >= x0 && x < x0 + cols && y >= y0 && y < y0 + rows;
        };
        ASSERT_GT(std::abs((hq[0] & 0xFF) - (hq[1] & 0xFF)), cols) << "the two lie apart";
        EXPECT_TRUE(inView(hq[1]));
        EXPECT_FALSE(inView(hq[0]));
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// A proposal heard on another thread is asked on the GUI thread; the approval becomes an order.
TEST(GamePanels, AnAllianceProposalIsAnsweredOnTheGuiThreadWithAnOrder) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();  // the orders stay in the local buffer
        const std::size_t before = world->simulation->LocalOrders().size();

        std::thread clock([&] { world->events->AllianceProposal(1, 0, 0, std::string()); });
        clock.join();
        EXPECT_EQ(world->simulation->LocalOrders().size(), before) << "nothing is answered off the GUI thread";
        run.Key(ui::VK_RETURN);  // 承認
        run.Pump();
        EXPECT_GT(world->simulation->LocalOrders().size(), before);

        // The alliance command with nothing changed in the dialog sends nothing.
        const std::size_t afterAnswer = world->simulation->LocalOrders().size();
        run.Key(ui::VK_ESCAPE);
        ui::SendMessage(frame, ui::WM_COMMAND, 40122, 0);
        EXPECT_EQ(world->simulation->LocalOrders().size(), afterAnswer);

        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The alliance dialog that 40122 brought up: its button's text, then cancelled.
std::string gAllianceButton;
void ReadAllianceButtonAndCancel(ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    const ui::Hwnd dlg = ui::GetActiveWindow();
    const ui::Hwnd button = dlg ? ui::GetDlgItem(dlg, panels::IDC_ALLIANCE_OK) : ui::Hwnd{};
    if (!button) return;
    ui::KillTimer({}, id);
    gAllianceButton = core::SjisToUtf8(ui::GetWindowText(button));
    ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDCANCEL, 0);
}

// 40122 for a player allied with any other country brings up the break dialog (破棄); for one
// allied with nobody, the conclude dialog (締結).
TEST(GamePanels, TheAllianceCommandOffersBreakingWhileAlliedAndConcludingOtherwise) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();
        ASSERT_EQ(fw::GetPlayerCountry(), 0);
        const struct {
            const char* what;
            std::uint8_t own;  // the player's (country 0's) alliance mask
            const char* button;
        } cases[] = {
            {"allied with nobody", 0x01, "締結"},
            {"allied with red", 0x03, "破棄"},
            {"allied with yellow", 0x09, "破棄"},
            {"allied with red, green and yellow", 0x0F, "破棄"},
        };
        rules::CountryCursor countries(*world->tables);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(countries.Select(k));
                const bool withPlayer = k == 0 || ((c.own >> k) & 1);
                countries.SetAllianceMask(static_cast<std::uint8_t>(withPlayer ? c.own : 1u << k));
            }
            gAllianceButton.clear();
            run.screen->SetAutoAdvance(true);
            ui::SetTimer({}, 97, 30, ReadAllianceButtonAndCancel);
            ui::SendMessage(frame, ui::WM_COMMAND, 40122, 0);
            ui::KillTimer({}, 97);
            run.screen->SetAutoAdvance(false);
            EXPECT_EQ(gAllianceButton, c.button);
        }
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The words of the approval dialog once it is up; then 承認.
std::string gApprovalQuestion;
void ReadApprovalQuestion(ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    const ui::Hwnd text = active ? ui::GetDlgItem(active, panels::IDC_APPROVAL_TEXT) : ui::Hwnd{};
    if (!text) return;
    ui::KillTimer({}, id);
    gApprovalQuestion = core::SjisToUtf8(ui::GetWindowText(text));
    ui::PostMessage(active, ui::WM_COMMAND, ui::IDOK, 0);
}

// A proposal whose turn on the GUI thread comes after the game ended is asked all the same, over
// the title, and the answer becomes an order (answerer, proposer, kind, 1 for 承認).
TEST(GamePanels, AProposalHeardAfterTheGameEndedIsAskedAllTheSame) {
    ProgramRun run;
    gRun = &run;
    TitleCount titles;
    run.Run([&](ui::Hwnd frame) {
        titles.count = 0;
        GameWorld* world = StartDefaultGame(frame);
        run.Key(ui::VK_RETURN);
        ui::SendMessage(frame, ui::WM_COMMAND, 40118, 0);
        ASSERT_FALSE(IsGamePlaying());
        ASSERT_EQ(titles.count, 1);
        ASSERT_TRUE(world->simulation->LocalOrders().empty());

        gApprovalQuestion.clear();
        std::thread clock([&] { world->events->AllianceProposal(1, 0, sim::kAllianceConclude, std::string()); });
        clock.join();
        const std::uintptr_t reading = ui::SetTimer({}, 4718, 100, ReadApprovalQuestion);
        run.screen->SetAutoAdvance(true);
        EXPECT_TRUE(run.PumpUntil([&] { return !world->simulation->LocalOrders().empty(); }));
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, reading);
        EXPECT_EQ(gApprovalQuestion, "RED国から同盟締結の申し入れがありました。");
        const auto orders = world->simulation->LocalOrders();
        ASSERT_GE(orders.size(), std::size_t{sim::AllianceAnswerRecord::kAccepted + 2});
        EXPECT_EQ(rules::ReadU16(orders.data(), 0), sim::kOrderAllianceAnswer);
        EXPECT_EQ(rules::ReadU16(orders.data(), sim::AllianceAnswerRecord::kAnswerer), 0);
        EXPECT_EQ(rules::ReadU16(orders.data(), sim::AllianceAnswerRecord::kProposer), 1);
        EXPECT_EQ(rules::ReadU16(orders.data(), sim::AllianceAnswerRecord::kKind), sim::kAllianceConclude);
        EXPECT_EQ(rules::ReadU16(orders.data(), sim::AllianceAnswerRecord::kAccepted), 1);
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
}

TEST(GamePanels, ReturningToTheTitleFromTheMenuAsksFirstThenEmptiesTheFrame) {
    ProgramRun run;
    TitleCount titles;
    run.Run([&](ui::Hwnd frame) {
        // The start-up opened the title once already; count the return alone.
        titles.count = 0;
        GameWorld* world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        // No: the game goes on.
        run.screen->Text("n");
        ui::SendMessage(frame, ui::WM_COMMAND, 40118, 0);
        EXPECT_TRUE(IsClockRunning());
        EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_EQ(titles.count, 0);
        EXPECT_EQ(world->simulation->GetBusyMask() & 1u, 0u) << "the busy bit is cleared again";
        // Yes: the clock parks, the map and the column go, the title comes.
        run.Key(ui::VK_RETURN);
        ui::SendMessage(frame, ui::WM_COMMAND, 40118, 0);
        EXPECT_FALSE(IsClockRunning());
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_FALSE(Shown(WindowKind::PanelManeger));
        EXPECT_FALSE(IsGamePlaying());
        EXPECT_EQ(titles.count, 1);
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
}

// The file dialog of a save asked for by the journal: once it is up, a name and Enter, then Enter
// for the box that says the save ended.
void FillSaveDialog(ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    const ui::Hwnd edit = active ? ui::GetDlgItem(active, ui::edt1) : ui::Hwnd{};
    if (!edit) return;
    ui::KillTimer({}, id);
    ui::SetFocus(edit);
    gRun->screen->Text("toolbar");
    gRun->Key(ui::VK_RETURN);
    gRun->Key(ui::VK_RETURN);
}

// The network session as the journal sees it, for a host's or a client's game.
class SessionStandIn : public sim::SessionPort {
  public:
    explicit SessionStandIn(bool host) : host_(host) {}
    bool HasConnection() override { return true; }
    bool IsHost() override { return host_; }
    std::uint32_t GetSlotValue(int slot) override { return slot == 0 ? 1 : 0; }
    std::string GetLobbyPlayerName(int) override { return {}; }
    int SendGameFromServer(std::int32_t, std::uint32_t, const std::uint8_t*) override { return 0; }
    int SendGameFromClient(std::int32_t, std::uint32_t, const std::uint8_t*) override { return 0; }
    int SendExecuteThinkEnd() override { return 0; }
    int SendWaitState(int, int) override { return 0; }
    int SendWaitMask(std::uint16_t) override { return 0; }

  private:
    bool host_;
};

// The game menu's タイトルに戻る (40132) and ゲーム保存 (40133) of whoever runs the clock ask first
// and leave the action to the next clock step, so that every participant carries it out at the
// same step: in single play the step then returns to the title or saves; a network host's request
// waits for the step the same way. A client's requests act at once as 40118 and 40119 do.
TEST(GamePanels, TheGameMenusReturnAndSaveGoThroughTheClockStep) {
    ProgramRun run;
    gRun = &run;
    TitleCount titles;
    const std::filesystem::path save = std::filesystem::path(run.options.programDirectory) / "SAVE";
    run.Run([&](ui::Hwnd frame) {
        titles.count = 0;
        auto stepUntil = [&](const std::function<bool()>& done) {
            return run.PumpUntil([&] {
                run.screen->AdvanceClock(50);
                return done();
            });
        };

        // Single play: "No" leaves the game as it was.
        GameWorld* world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        run.screen->Text("n");
        ui::SendMessage(frame, ui::WM_COMMAND, 40132, 0);
        EXPECT_EQ(GetPendingNetAction(), kNetActionNone);
        EXPECT_EQ(world->simulation->GetBusyMask() & 1u, 0u) << "the busy bit is cleared again";
        // "Yes": the return waits for the step, which brings it without asking again.
        run.Key(ui::VK_RETURN);
        ui::SendMessage(frame, ui::WM_COMMAND, 40132, 0);
        EXPECT_EQ(titles.count, 0);
        EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
        gBoxAnswered = false;
        const std::uintptr_t answering = ui::SetTimer({}, 4717, 200, AnswerAnyBox);
        run.screen->SetAutoAdvance(true);
        EXPECT_TRUE(stepUntil([&] { return titles.count == 1; }));
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, answering);
        EXPECT_FALSE(gBoxAnswered) << "asked a second time";
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_EQ(GetPendingNetAction(), kNetActionNone);

        // The save the same way; the game goes on after it.
        world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        run.Key(ui::VK_RETURN);
        ui::SendMessage(frame, ui::WM_COMMAND, 40133, 0);
        EXPECT_FALSE(std::filesystem::exists(save / "toolbar.ddg"));
        ui::SetTimer({}, 4716, 100, FillSaveDialog);
        run.screen->SetAutoAdvance(true);
        EXPECT_TRUE(stepUntil(
            [&] { return std::filesystem::exists(save / "toolbar.ddg") && IsClockRunning(); }));
        run.screen->SetAutoAdvance(false);
        EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_EQ(GetPendingNetAction(), kNetActionNone);

        // A network host's requests wait for the step too; a client's act at once.
        SuspendClock();
        sim::SessionPort* session = world->simulation->Session();
        rules::GameSettingsCursor(*world->tables).SetSinglePlay(0);
        SessionStandIn host(true), client(false);
        world->simulation->SetSession(&host);
        for (const auto& [command, action] :
             {std::pair{40132, kNetActionReturnToTitle}, std::pair{40133, kNetActionSave}}) {
            run.Key(ui::VK_RETURN);
            ui::SendMessage(frame, ui::WM_COMMAND, static_cast<ui::WParam>(command), 0);
            EXPECT_EQ(GetPendingNetAction(), action) << command;
            EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
            SetPendingNetAction(kNetActionNone);
        }
        world->simulation->SetSession(&client);
        run.Key(ui::VK_RETURN);  // "タイトル画面に戻ります"
        ui::SendMessage(frame, ui::WM_COMMAND, 40132, 0);
        EXPECT_EQ(titles.count, 2);
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        world->simulation->SetSession(session);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
    gRun = nullptr;
}

// The text of each box that comes up over the frame, answered with the key given.
std::vector<std::string> gRequestBoxes;
void ReadRequestBoxAndSayYes(ui::Hwnd, std::uint32_t, std::uintptr_t, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    const std::string text = active ? ui::GetMessageBoxText(active) : std::string();
    if (text.empty()) return;
    gRequestBoxes.push_back(core::SjisToUtf8(text));
    gRun->Key(ui::VK_RETURN);
}

// A network host's タイトルに戻る (40132) and ゲーム保存 (40133) each ask in their own words, and
// neither asks nor changes anything while an action already waits for the clock step.
TEST(GamePanels, AHostsRequestsAskTheirOwnQuestionAndWaitForAPendingAction) {
    ProgramRun run;
    gRun = &run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();
        sim::SessionPort* session = world->simulation->Session();
        rules::GameSettingsCursor(*world->tables).SetSinglePlay(0);
        SessionStandIn host(true);
        world->simulation->SetSession(&host);
        const auto request = [&](int command) {
            gRequestBoxes.clear();
            const std::uintptr_t reading = ui::SetTimer({}, 4723, 100, ReadRequestBoxAndSayYes);
            run.screen->SetAutoAdvance(true);
            ui::SendMessage(frame, ui::WM_COMMAND, static_cast<ui::WParam>(command), 0);
            run.Pump();
            run.screen->SetAutoAdvance(false);
            ui::KillTimer({}, reading);
        };
        const struct {
            int command;
            const char* question;
            std::uint8_t action;
            int other;
        } cases[] = {
            {40132, "タイトルに戻る処理に移行しますか？", kNetActionReturnToTitle, 40133},
            {40133, "ゲーム保存処理に移行しますか？", kNetActionSave, 40132},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            request(c.command);
            EXPECT_EQ(gRequestBoxes, std::vector<std::string>{c.question});
            EXPECT_EQ(GetPendingNetAction(), c.action);
            // Pending: both requests are quiet and leave the action as it is.
            for (int again : {c.command, c.other}) {
                request(again);
                EXPECT_TRUE(gRequestBoxes.empty()) << again << " asked while an action was pending";
                EXPECT_EQ(GetPendingNetAction(), c.action) << again;
            }
            EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
            SetPendingNetAction(kNetActionNone);
        }
        world->simulation->SetSession(session);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
    gRun = nullptr;
}

// The result window goes with the minimised frame and comes back with it, restored or
// maximised.
TEST(GamePanels, TheResultWindowFollowsTheFrameDownAndBack) {
    ProgramRun run;
    gRun = &run;
    TitleCount titles;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        SuspendClock();
        run.screen->SetAutoAdvance(true);
        ui::SendMessage(frame, WM_GAME_OVER, 0x0001u << 16 | 0x02, 0);  // a defeat: no dialog
        run.screen->SetAutoAdvance(false);
        ASSERT_TRUE(Shown(WindowKind::ResultWnd));
        const struct {
            int show;
            bool shown;
        } steps[] = {{ui::SW_MINIMIZE, false}, {ui::SW_RESTORE, true}, {ui::SW_MINIMIZE, false},
                     {ui::SW_SHOWMAXIMIZED, true}};
        for (const auto& s : steps) {
            ui::ShowWindow(frame, s.show);
            run.Pump();
            EXPECT_EQ(Shown(WindowKind::ResultWnd), s.shown) << "after ShowWindow " << s.show;
        }
        ui::SendMessage(frame, ui::WM_COMMAND, 40118, 2);
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
    gRun = nullptr;
}

// No screen saver starts over a running game: the frame swallows the system command (in any
// of its low bits); other system commands still act.
TEST(GamePanels, TheFrameSwallowsTheScreenSaverDuringAGame) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        SuspendClock();
        for (ui::WParam command : {ui::WParam(ui::SC_SCREENSAVE), ui::WParam(ui::SC_SCREENSAVE | 2)})
            EXPECT_EQ(ui::SendMessage(frame, ui::WM_SYSCOMMAND, command, 0), 1) << command;
        EXPECT_FALSE(ui::IsIconic(frame));
        ui::SendMessage(frame, ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
        run.Pump();
        EXPECT_TRUE(ui::IsIconic(frame)) << "other system commands go on to the default";
        ui::ShowWindow(frame, ui::SW_RESTORE);
        run.Pump();
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
}

// Whether `box` is what the player sees: shown, whole on the screen, the top-level window in front
// of every other one shown, and the active one.
::testing::AssertionResult InFront(ui::Hwnd box) {
    if (!ui::IsWindowVisible(box)) return ::testing::AssertionFailure() << "the box is hidden";
    ui::Rect r{};
    ui::GetWindowRect(box, &r);
    const ui::Rect screen = ui::WindowManager::Current()->ScreenRect();
    if (r.left < screen.left || r.top < screen.top || r.right > screen.right || r.bottom > screen.bottom)
        return ::testing::AssertionFailure() << "the box lies at " << r.left << "," << r.top << "-" << r.right
                                             << "," << r.bottom << ", off the screen";
    for (ui::Hwnd top : ui::WindowManager::Current()->GetChildren(ui::Hwnd{})) {
        if (!ui::IsWindowVisible(top)) continue;
        if (top != box)
            return ::testing::AssertionFailure() << "a window titled \"" << core::SjisToUtf8(ui::GetWindowText(top))
                                                 << "\" lies over the box";
        break;
    }
    if (ui::GetActiveWindow() != box) return ::testing::AssertionFailure() << "the box is not active";
    return ::testing::AssertionSuccess();
}

// The window manager minimises or restores the program's screen window (which it then hides or
// shows as well).
void WindowManagerSays(ProgramRun& run, ui::BackendEventKind kind) {
    run.screen->SetScreenWindowShown(kind != ui::BackendEventKind::Minimized);
    ui::BackendEvent e;
    e.kind = kind;
    run.screen->Inject(e);
}

// The text of the first box that comes up over the frame; the box is answered. With the frame
// minimised the player first brings it back, and the box must then be in front of it.
std::string gSpectatorBox;
bool gRestoreFirst = false;
void ReadAndAnswerTheSpectatorsBox(ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    const std::string text = active ? ui::GetMessageBoxText(active) : std::string();
    if (text.empty()) return;
    const ui::Hwnd frame = GetWindowOfKind(WindowKind::FrameWnd);
    if (gRestoreFirst) {
        EXPECT_TRUE(ui::IsIconic(frame)) << "the box brought the frame back by itself";
        EXPECT_FALSE(gRun->screen->ScreenWindowShown()) << "the box brought the program back by itself";
        gRestoreFirst = false;
        WindowManagerSays(*gRun, ui::BackendEventKind::Restored);
        return;
    }
    EXPECT_FALSE(ui::IsIconic(frame));
    EXPECT_TRUE(InFront(active));
    ui::KillTimer({}, id);
    gSpectatorBox = core::SjisToUtf8(text);
    gRun->Key(ui::VK_RETURN);
}

// A spectator is told who won, whether the frame is shown or minimised, and goes back to the
// title; no result window.
TEST(GamePanels, ASpectatorsGameOverTellsTheWinnersAndOpensTheTitle) {
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "shown");
        ProgramRun run;
        gRun = &run;
        TitleCount titles;
        run.Run([&](ui::Hwnd frame) {
            // The start-up opened the title once already; count the one after the game alone.
            titles.count = 0;
            GameWorld* world = StartDefaultGame(frame);
            SuspendClock();
            fw::SetPlayerCountry(6);
            // The chat of a network game is up, as for every spectator.
            ASSERT_TRUE(CreateNetworkWaitWindow(frame));
            if (minimised) {
                WindowManagerSays(run, ui::BackendEventKind::Minimized);
                run.Pump();
                ASSERT_TRUE(ui::IsIconic(frame));
            }
            gRestoreFirst = minimised;
            gSpectatorBox.clear();
            const std::uintptr_t reading = ui::SetTimer({}, 4718, 100, ReadAndAnswerTheSpectatorsBox);
            run.screen->SetAutoAdvance(true);
            ui::SendMessage(frame, WM_GAME_OVER, 0x05, 0);
            run.screen->SetAutoAdvance(false);
            ui::KillTimer({}, reading);
            EXPECT_EQ(gSpectatorBox, " 青国 緑国が勝利しました");
            EXPECT_FALSE(Shown(WindowKind::ResultWnd));
            EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
            EXPECT_EQ(titles.count, 1);
            EXPECT_EQ(GetPendingNetAction(), kNetActionNone);
            EXPECT_EQ(rules::ReadS32(world->tables->GetTableBase(rules::TableId::GameSettings), G::kSinglePlay), 1);
            run.Key(ui::VK_RETURN);
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        });
        gRun = nullptr;
    }
}

// What comes up over the game, in order: "picture" or "box TEXT", each followed by " in front"
// or why not; a picture is clicked away, a box answered.
std::vector<std::string> gCameUp;
void WatchWhatComesUp(ui::Hwnd, std::uint32_t, std::uintptr_t, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    const ui::Hwnd frame = GetWindowOfKind(WindowKind::FrameWnd);
    if (!active || active == frame || active == GetNetworkWaitWindow()) return;
    const std::string text = core::SjisToUtf8(ui::GetMessageBoxText(active));
    const ::testing::AssertionResult front = InFront(active);
    const std::string where = ui::IsIconic(frame) ? " over the minimised frame"
                              : front            ? " in front"
                                                 : std::string(" not seen: ") + front.message();
    gCameUp.push_back((text.empty() ? std::string("picture") : "box " + text) + where);
    if (text.empty()) {
        ui::Rect r{};
        ui::GetWindowRect(active, &r);
        gRun->screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else {
        gRun->Key(ui::VK_RETURN);
    }
}

// A spectator who minimised the frame during play: a country's fall and the game's end come
// meanwhile, and neither brings the frame back by itself; once the player does, the fall picture
// and then the winners' box come up in front of everything, and the box's answer opens the title.
TEST(GamePanels, AMinimisedSpectatorSeesTheFallAndTheWinnersOnceTheFrameIsBack) {
    ProgramRun run;
    gRun = &run;
    TitleCount titles;
    gCameUp.clear();
    run.Run([&](ui::Hwnd frame) {
        titles.count = 0;
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();
        rules::WriteS32(world->tables->GetTableBase(rules::TableId::GameSettings), G::kSinglePlay, 0);
        fw::SetPlayerCountry(6);
        const ui::Hwnd chat = CreateNetworkWaitWindow(frame);
        ASSERT_TRUE(chat);
        WindowManagerSays(run, ui::BackendEventKind::Minimized);
        run.Pump();
        ASSERT_TRUE(ui::IsIconic(frame));
        ASSERT_EQ(ui::GetActiveWindow(), chat) << "the chat stays active behind the minimised frame";
        const std::uintptr_t watching = ui::SetTimer({}, 4719, 100, WatchWhatComesUp);
        ui::SendMessage(frame, WM_DELAYED_DEFEAT_DIALOG, 1, 0);
        ui::SendMessage(frame, WM_DELAYED_GAME_OVER, 0x0005u | 0x0002u << 16, 0);
        // Long past the delays, on the screen's clock.
        run.screen->SetAutoAdvance(true);
        for (int i = 0; i < 40; ++i) {
            run.screen->AdvanceClock(50);
            run.Pump();
        }
        EXPECT_EQ(gCameUp, std::vector<std::string>{}) << "something came up over the minimised frame";
        EXPECT_TRUE(ui::IsIconic(frame));
        EXPECT_FALSE(run.screen->ScreenWindowShown()) << "the program came back by itself";
        EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd)) << "the game ended unseen";

        // The player brings the frame back.
        gCameUp.clear();
        WindowManagerSays(run, ui::BackendEventKind::Restored);
        EXPECT_TRUE(run.PumpUntil(
            [&] {
                run.screen->AdvanceClock(50);
                return titles.count == 1;
            },
            20));
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, watching);
        EXPECT_FALSE(ui::IsIconic(frame));
        EXPECT_EQ(gCameUp, (std::vector<std::string>{"picture in front", "box  青国 緑国が勝利しました in front"}));
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
    gRun = nullptr;
}

TEST(GamePanels, TheSpectatorsLineNamesTheWinnersInCountryOrder) {
    const struct {
        std::uint8_t winners;
        const char* text;
    } cases[] = {
        {0x00, "勝利国不明です"},
        {0x01, " 青国が勝利しました"},
        {0x05, " 青国 緑国が勝利しました"},
        {0x0A, " 赤国 黄国が勝利しました"},
        {0x0F, " 青国 赤国 緑国 黄国が勝利しました"},
        {0xF0, "勝利国不明です"},
    };
    for (const auto& c : cases) EXPECT_EQ(WinnersText(c.winners), c.text) << int(c.winners);
}

// The deployment dialog runs modally inside the game start: the check runs in its loop, from a
// timer, then leaves it for the title.
std::function<void()> gInDeployment;

TEST(GamePanels, ADeploymentStartClearsTheUsersTroopsAndWritesNoProducedCount) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = CurrentGameWorld();
        LoadDefaultMap(*world->tables, 0, true);
        bool checked = false;
        gInDeployment = [&] {
            checked = true;
            rules::TroopCursor t(*world->tables);
            int own = 0, computer = 0;
            for (std::uint16_t i = 0; i < 160; ++i) {
                if (!t.Select(i) || !t.GetRecord()->IsUsed() || !t.HasMembers()) continue;
                own += t.GetCountry() == 0;
                computer += t.GetCountry() == 1;
            }
            EXPECT_EQ(own, 0) << "the user's corps come from the corps file";
            EXPECT_GT(computer, 0);
            rules::CountryCursor country(*world->tables);
            for (int c = 0; c < 4; ++c) {
                ASSERT_TRUE(country.Select(c));
                EXPECT_EQ(country.GetRecord()[84], 0) << "produced count of country " << c;
            }
            organize::PressOrganizeReturnToTitle();
        };
        run.screen->SetAutoAdvance(true);
        ui::SetTimer({}, 97, 50, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            if (!organize::GetOrganizeState().dialog) return;
            ui::KillTimer({}, id);
            if (auto act = std::exchange(gInDeployment, nullptr)) act();
        });
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        run.screen->SetAutoAdvance(false);
        EXPECT_TRUE(checked) << "no deployment dialog";
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
}

// The save carries every country's funds of the moment as the funds a game started from it
// begins with (the ones the conditions page offers).
TEST(GamePanels, SavingARunningGameWritesTheFileAndSaysSo) {
    ProgramRun run;
    const std::filesystem::path save = std::filesystem::path(run.options.programDirectory) / "SAVE";
    std::filesystem::remove(save);
    std::filesystem::create_directory(save);
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        SuspendClock();
        rules::CountryCursor countries(*world->tables);
        for (int c = 0; c < 4; ++c) {
            ASSERT_TRUE(countries.Select(c));
            countries.SetFunds(countries.GetComputerFunds() + 12345 + c);
        }
        ResumeClock();
        // The file dialog takes the name, then the box says the save ended.
        run.screen->Text("joined");
        run.Key(ui::VK_RETURN);
        run.Key(ui::VK_RETURN);
        ui::SendMessage(frame, ui::WM_COMMAND, 40119, 0);
        EXPECT_TRUE(std::filesystem::exists(save / "joined.ddg"));
        EXPECT_TRUE(IsClockRunning()) << "the game goes on";
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
    sim::HeadlessGame next;
    std::string error;
    ASSERT_TRUE(next.Load(run.options.programDirectory, "joined.ddg", error)) << error;
    rules::CountryCursor countries(next.Tables());
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(countries.Select(c));
        // The step may have changed the funds before the save stopped it; not after.
        EXPECT_EQ(countries.GetComputerFunds(), countries.GetFunds()) << c;
    }
}

// A game started from a saved game goes on with the troops each country has produced so far (the
// production limit counts them); only a new game starts counting afresh.
TEST(GamePanels, AGameFromASaveKeepsTheTroopsEachCountryProduced) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = CurrentGameWorld();
        LoadDefaultMap(*world->tables, 0);  // no deployment: a saved game's start
        rules::CountryCursor countries(*world->tables);
        for (int c = 0; c < 4; ++c) {
            ASSERT_TRUE(countries.Select(c));
            countries.SetProducedCount(static_cast<std::uint8_t>(7 + c));
        }
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        ASSERT_TRUE(IsClockRunning());
        SuspendClock();
        for (int c = 0; c < 4; ++c) {
            ASSERT_TRUE(countries.Select(c));
            EXPECT_GE(countries.GetProducedCount(), 7 + c) << c;  // a step may have produced more
        }
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// A save that cannot be written says so in one box captioned セーブ, with why below, and the game
// goes on.
std::vector<std::string> gSaveBoxes;
ui::Hwnd gSaveFrame{};

TEST(GamePanels, AFailedSaveSaysSoInOneBox) {
    ProgramRun run;
    const std::filesystem::path save = std::filesystem::path(run.options.programDirectory) / "SAVE";
    std::filesystem::create_directories(save);
    const std::string blocked = (save / "blocked.ddg").string();
    std::ofstream(blocked) << "an older save";
    gSaveBoxes.clear();
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        // The file stays open here, so it cannot be replaced.
        const core::FileHandle held =
            core::OpenSharedFile(blocked, core::FileAccess::Read, core::FileShare::Read, core::FileCreation::OpenExisting);
        ASSERT_NE(held, core::kInvalidFileHandle);
        gSaveFrame = frame;
        // The file dialog's overwrite question is answered yes; every box after it is recorded
        // (caption and lines) and answered.
        constexpr uintptr_t kWatch = 0x5A5E;
        ui::SetTimer({}, kWatch, 20, [](ui::Hwnd, uint32_t, uintptr_t, uint32_t) {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active || active == gSaveFrame) return;
            const std::string caption = core::SjisToUtf8(ui::GetWindowText(active));
            if (caption == "名前を付けて保存") {
                if (ui::GetDlgItem(active, ui::IDYES)) ui::SendMessage(active, ui::WM_COMMAND, ui::IDYES, 0);
                return;
            }
            gSaveBoxes.push_back(caption + "|" + core::SjisToUtf8(ui::GetMessageBoxText(active)));
            ui::SendMessage(active, ui::WM_COMMAND, ui::IDOK, 0);
        });
        run.screen->SetAutoAdvance(true);
        run.screen->Text("blocked");
        run.Key(ui::VK_RETURN);
        ui::SendMessage(frame, ui::WM_COMMAND, 40119, 0);
        ui::KillTimer({}, kWatch);
        run.screen->SetAutoAdvance(false);
        core::CloseSharedFile(held);
        EXPECT_TRUE(IsClockRunning()) << "the game goes on";
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
    ASSERT_EQ(gSaveBoxes.size(), 1u) << ::testing::PrintToString(gSaveBoxes);
    const std::string& box = gSaveBoxes.front();
    EXPECT_EQ(box.rfind("セーブ|", 0), 0u) << box;
    EXPECT_NE(box.find("セーブに失敗しました"), std::string::npos) << box;
    // The file as the system names it.
    EXPECT_NE(box.find(blocked), std::string::npos) << box;
    EXPECT_EQ(box.find('\\'), std::string::npos) << box;
    EXPECT_EQ(std::filesystem::file_size(blocked), std::string("an older save").size());
}

// The list of saved games reads SAVE only: a save chosen in another folder is refused with a box
// that names SAVE and the dialog comes again; a SAVE folder removed while the game runs is made
// again by the save.
TEST(GamePanels, ASaveLandsOnlyInTheSaveFolderWhichIsMadeWhenMissing) {
    ProgramRun run;
    const std::filesystem::path dir(run.options.programDirectory);
    const std::filesystem::path elsewhere = dir / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    run.Run([&](ui::Hwnd frame) {
        ASSERT_TRUE(std::filesystem::is_directory(dir / "SAVE")) << "made at the start";
        std::filesystem::remove(dir / "SAVE");
        StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        run.screen->Text((elsewhere / "outside.ddg").string());
        run.Key(ui::VK_RETURN);
        run.Key(ui::VK_RETURN);  // the box that names the folder
        run.screen->Text("inside");
        run.Key(ui::VK_RETURN);
        run.Key(ui::VK_RETURN);  // "セーブを終了しました"
        ui::SendMessage(frame, ui::WM_COMMAND, 40119, 0);
        EXPECT_FALSE(std::filesystem::exists(elsewhere / "outside.ddg"));
        EXPECT_TRUE(std::filesystem::exists(dir / "SAVE" / "inside.ddg"));
        EXPECT_TRUE(IsSaveGamePath((dir / "SAVE" / "INSIDE.DDG").string()));
        EXPECT_FALSE(IsSaveGamePath((dir / "SAVE" / "inside.txt").string()));
        EXPECT_FALSE(IsSaveGamePath((elsewhere / "inside.ddg").string()));
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// Only the host of a network game saves it: the save stamps its kind and the funds kept for the
// computer into the file, and the host's tables stay as every other machine's are, whether the
// save is written or the dialog is cancelled.
TEST(GamePanels, ANetworkGamesSaveLeavesTheHostsTablesAsTheyWere) {
    ProgramRun run;
    const std::filesystem::path dir(run.options.programDirectory);
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        SuspendClock();
        rules::TableDirectory& tables = *world->tables;
        rules::WriteS32(tables.GetTableBase(rules::TableId::GameSettings), G::kSinglePlay, 0);
        rules::CountryCursor countries(tables);
        ASSERT_TRUE(countries.Select(0));
        countries.SetFunds(countries.GetComputerFunds() + 1234);
        const std::int32_t funds = countries.GetFunds();
        const std::uint64_t before = tables.HashLiveTables();

        run.Key(ui::VK_ESCAPE);  // the dialog cancelled
        run.Key(ui::VK_RETURN);  // "セーブに失敗しました"
        ui::SendMessage(frame, ui::WM_COMMAND, 40119, 0);
        EXPECT_EQ(tables.HashLiveTables(), before) << "a cancelled save";

        run.screen->Text("network");
        run.Key(ui::VK_RETURN);
        run.Key(ui::VK_RETURN);  // "セーブを終了しました"
        ui::SendMessage(frame, ui::WM_COMMAND, 40119, 0);
        EXPECT_EQ(tables.HashLiveTables(), before) << "a written save";

        std::ifstream in(dir / "SAVE" / "network.ddg", std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        // The header's image, then the country table's: country 0's computer funds are its funds.
        const std::size_t header = rules::kGameFileHeaderSize;
        const std::size_t country0 = header + sizeof(rules::ScenarioHeaderRecord);
        ASSERT_GT(file.size(), country0 + sizeof(rules::CountryRecord));
        EXPECT_EQ(rules::ReadU16(file.data() + header, rules::ScenarioHeaderRecord::kSaveKind), 2);
        EXPECT_EQ(rules::ReadS32(file.data() + country0, rules::CountryRecord::kComputerFunds),
                  funds);
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// Every window class the game's windows are made of is there from start-up, the four that no
// window uses yet with their grounds and cursors.
TEST(GamePanels, EveryWindowClassIsRegisteredAtStartUp) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        for (const char* name :
             {"HEZVGameFrameWindow", "OrganizeWindow", "RealViewWindow", "SelMapEditWindow", "BackWindow",
              "SelGameWindow", "SelPaletteWindow", "HQWindow", "TrashBoxWindow", "DispOrganizeInfoWindow",
              "DispTroopInfoWindow", "CommandWindow", "RealChileViewWindow", "ChatWindow", "NowGraspWindow",
              "zvToolWindow", "HelperWindow", "ChileOpeningViewWindow"}) {
            ui::WindowClass wc;
            EXPECT_TRUE(ui::GetClassInfo(name, &wc)) << name;
        }
        struct Plain {
            const char* name;
            ui::ColorRef background;
            bool arrow;
        };
        for (const Plain& c : {Plain{kOrganizeWindowClass, 0xC0C0C0, true}, Plain{kBackWindowClass, 0, false},
                               Plain{kSelGameWindowClass, 0xC0C0C0, false},
                               Plain{kSelPaletteWindowClass, 0xC0C0C0, true}}) {
            ui::WindowClass wc;
            ASSERT_TRUE(ui::GetClassInfo(c.name, &wc)) << c.name;
            EXPECT_TRUE(wc.hasBackground) << c.name;
            EXPECT_EQ(wc.background, c.background) << c.name;
            EXPECT_EQ(wc.cursor != 0, c.arrow) << c.name;
        }
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
}

// The tool bar's tip comes up in the frame's box when the pointer rests on a button: black
// text, drawn without a ground of its own, on the box's white.
TEST(GamePanels, TheToolBarTipShowsBlackTextOnWhite) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        const ui::Hwnd bar = GetToolBarWindow();
        const ui::Hwnd tip = GetFrameStatusControl();
        ASSERT_TRUE(bar);
        ASSERT_TRUE(tip);
        const panels::ToolButton& b = panels::ToolButtons()[11];
        ui::Point p{b.x + 4, b.y + 4};
        ui::ClientToScreen(bar, &p);
        run.screen->MouseMove(p.x, p.y);
        run.Pump();
        run.screen->AdvanceClock(210);
        run.Pump();
        ASSERT_TRUE(ui::IsWindowVisible(tip));
        EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(tip)), "情報表示");
        Shot(run, "zv6_toolbar_tip");
        ui::Rect r{};
        ui::GetWindowRect(tip, &r);
        int white = 0, black = 0;
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            for (int x = r.left + 1; x < r.right - 1; ++x) {
                const uint32_t c = run.screen->PixelAt(x, y) & 0xFFFFFF;
                white += c == 0xFFFFFF;
                black += c == 0;
            }
        }
        EXPECT_GT(white, 0);
        EXPECT_GT(black, 0) << "no text";
        // What the frame gives the box to paint with.
        ui::Surface32Buffer pixels(8, 8);
        ui::Canvas dc(pixels.View());
        dc.SetTextColor(0x0000FF);
        dc.SetBkMode(ui::OPAQUE);
        const auto* brush = reinterpret_cast<const ui::Brush*>(ui::SendMessage(
            frame, ui::WM_CTLCOLORSTATIC, reinterpret_cast<ui::WParam>(&dc), ui::HwndToParam(tip)));
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(dc.TextColor(), 0u);
        EXPECT_EQ(dc.BkMode(), ui::TRANSPARENT);
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The tool bar's "≡" button clicked with the mouse opens the game menu; an item chosen in it
// (戦闘表示 / 他国) reaches the frame.
TEST(GamePanels, TheToolBarMenuButtonOpensTheGameMenu) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        PutFightOther(0);
        const ui::Hwnd bar = GetToolBarWindow();
        const panels::ToolButton& b = panels::ToolButtons()[0];
        ui::Point p{b.x + b.width / 2, b.y + b.height / 2};
        ui::ClientToScreen(bar, &p);
        run.screen->Click(p.x, p.y);
        for (uint32_t vk : {ui::VK_DOWN, ui::VK_DOWN, ui::VK_RIGHT, ui::VK_DOWN, ui::VK_RETURN}) run.Key(vk);
        run.Pump();
        EXPECT_EQ(GetFightOther(), 1);
        PutFightOther(0);
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// While a fight's firing and hit frames play on the map, the tool bar takes no press: neither a
// button nor the menu button, the road to 戦闘表示, does anything, whether or not a fight pane
// plays too. The frame's menu bar stays the player's way to the display options meanwhile (地図 /
// ヘックス枠 here). Once the frames are over, the bar's presses work again.
TEST(GamePanels, TheToolBarIgnoresPressesWhileAFightIsAnimatedAndTheMenuBarServes) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        PutFightMine(1);
        const ui::Hwnd fights = GetWindowOfKind(WindowKind::RealManager);
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        ASSERT_TRUE(fights && map);
        const std::vector<std::uint8_t> record(664, 0);
        ui::SendMessage(fights, WM_FIGHT_DATA, 0, reinterpret_cast<ui::LParam>(record.data()));
        run.Pump();
        ASSERT_EQ(ui::SendMessage(fights, WM_FIGHT_BEGIN, 0, 0), 1) << "a pane plays";
        // A shot at hex (10, 10) under way, its first frame on the map, as a fight's thread
        // plays it (the frames' scope lasts until the last one is shown).
        auto frames = std::make_unique<rules::AnimationScope>();
        const ui::LParam noTroops = ui::LParam(0xFFFFFFFFu);
        ui::SendMessage(map, WM_MAP_FIRE_ANIMATION, ui::WParam(0x0A0A0000u), noTroops);
        ASSERT_FALSE(rules::IsAnimationIdle());

        const int hexFrames = GetMapFrame();
        ClickToolButton(run, kCmdHexFrame);
        EXPECT_EQ(GetMapFrame(), hexFrames) << "the bar's button was taken during the animation";
        const ui::Hwnd bar = GetToolBarWindow();
        const panels::ToolButton& b = panels::ToolButtons()[0];
        ui::Point p{b.x + b.width / 2, b.y + b.height / 2};
        ui::ClientToScreen(bar, &p);
        // A menu that opened anyway is seen from its own loop and closed.
        static bool menuOpened = false;
        menuOpened = false;
        gRun = &run;
        const std::uintptr_t looking = ui::SetTimer({}, 4731, 30, [](ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
            if (!ui::IsMenuActive()) return;
            ui::KillTimer({}, id);
            menuOpened = true;
            gRun->Key(ui::VK_ESCAPE);
        });
        run.screen->SetAutoAdvance(true);
        run.screen->Click(p.x, p.y);
        run.Pump();
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, looking);
        gRun = nullptr;
        EXPECT_FALSE(menuOpened) << "the game menu opened during the animation";

        // The menu bar's 地図 / ヘックス枠 works meanwhile.
        testing::MenuProbe probe(run);
        ASSERT_TRUE(probe.Choose(frame, 2, kCmdHexFrame));
        EXPECT_NE(GetMapFrame(), hexFrames) << "the menu bar reached the hex frames";
        EXPECT_FALSE(rules::IsAnimationIdle()) << "chosen while the frames played";

        // The frames end; the bar takes its presses again.
        ui::SendMessage(map, WM_MAP_FIRE_ANIMATION, ui::WParam(0x0A0A0801u), noTroops);
        frames.reset();
        run.Pump();
        const int after = GetMapFrame();
        ClickToolButton(run, kCmdHexFrame);
        EXPECT_NE(GetMapFrame(), after);
        ui::SendMessage(fights, ui::WM_RBUTTONDOWN, 0, 0);
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The windows of a running game read whole where the player opens them: the troop list in the
// docked table group, and the unit-kind list.
TEST(GamePanels, TheTroopListAndTheUnitKindListShowTheirTextsWhole) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        run.Pump();
        ClickToolButton(run, 40056);
        ASSERT_TRUE(Shown(WindowKind::TroopListWnd));
        Shot(run, "zv6_troop_list_docked");
        // The docked group is 202 pixels wide and the list's first columns 40 and 120: its
        // coordinates lie beyond its side, where its scroll bar reaches them. A column the side
        // cuts shows nothing until it is scrolled in whole, and a tab the arrows would cut is
        // left out: nothing is cut (the coordinates read "(8,3" and 増援 stood half under the
        // arrows).
        // And what the screen shows as the group opens is what a fresh paint of it draws: the
        // check repaints, so a paint of an earlier size left on the screen would pass it.
        const ui::Hwnd group = GetWindowOfKind(WindowKind::TableGroopWnd);
        ui::Rect area{};
        ui::GetWindowRect(group, &area);
        auto pixels = [&] {
            ui::WindowManager::Current()->Flush();
            std::vector<std::uint32_t> out;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x) out.push_back(run.screen->PixelAt(x, y));
            return out;
        };
        const std::vector<std::uint32_t> shown = pixels();
        for (const std::string& p : ui::CheckWindowTexts(group)) ADD_FAILURE() << "troop list: " << p;
        EXPECT_TRUE(pixels() == shown) << "the docked group showed something a repaint does not draw";
        ClickToolButton(run, 40056);

        // The unit-kind list: its two columns fill it, the mark's title whole.
        ui::SendMessage(frame, ui::WM_COMMAND, 40019, 0);
        const ui::Hwnd kinds = GetWindowOfKind(WindowKind::UnitKindListWnd);
        ASSERT_TRUE(Shown(WindowKind::UnitKindListWnd));
        Shot(run, "zv6_unit_kind_list");
        for (const std::string& p : ui::CheckWindowTexts(kinds))
            ADD_FAILURE() << "unit kinds: " << p;
        const ui::Hwnd list = ui::GetDlgItem(kinds, panels::IDC_UNIT_KIND_LIST);
        ui::Rect client{};
        ui::GetClientRect(list, &client);
        const int mark = int(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, 0, 0));
        const int name = int(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, 1, 0));
        EXPECT_NEAR(name, 4 * mark, 4) << "one to four";
        EXPECT_EQ(mark + name, client.Width() - ui::GetSystemMetrics(ui::SM_CXVSCROLL));
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

std::string gInfoDialogTitle;

// A double click on a row of the troop list opens the troop's information dialog.
TEST(GamePanels, ADoubleClickOnATroopListRowOpensTheTroopsInformation) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        ClickToolButton(run, 40056);
        ASSERT_TRUE(Shown(WindowKind::TroopListWnd));
        const ui::Hwnd list = ui::GetDlgItem(GetWindowOfKind(WindowKind::TroopListWnd), panels::IDC_TROOP_LIST);
        ASSERT_TRUE(list);
        ASSERT_FALSE(panels::TroopListRows().empty());
        ui::Rect row{};
        row.left = ui::LVIR_BOUNDS;
        ASSERT_TRUE(ui::SendMessage(list, ui::LVM_GETITEMRECT, 0, reinterpret_cast<ui::LParam>(&row)));
        ui::Point p{row.left + 60, (row.top + row.bottom) / 2};
        ui::ClientToScreen(list, &p);
        // The dialog is modal: a timer looks at it from inside its loop and cancels it.
        gInfoDialogTitle.clear();
        ui::SetTimer({}, 96, 10, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active || ui::GetClassName(active) != "#32770") return;
            ui::KillTimer({}, id);
            gInfoDialogTitle = core::SjisToUtf8(ui::GetWindowText(active));
            ui::PostMessage(active, ui::WM_CLOSE, 0, 0);
        });
        run.screen->Click(p.x, p.y);
        run.screen->Click(p.x, p.y);
        run.screen->SetAutoAdvance(true);
        run.Pump();
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, 96);
        EXPECT_EQ(gInfoDialogTitle, "部隊情報");
        EXPECT_TRUE(IsClockRunning());
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// A press and release on the target hex with nothing between them gives the order that a click
// held for 150 ms gives.
TEST(GamePanels, AQuickClickOrdersAsASlowOneDoes) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        PutFightMine(0);
        PutFightOther(0);
        GameWorld* world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        mapview::MapViewContext* ctx = mapview::GetMapViewContext(map);
        ASSERT_NE(ctx, nullptr);
        rules::TroopCursor t(*world->tables);
        std::vector<std::uint16_t> movers;
        for (std::uint16_t i = 0; i < rules::kTroopsPerCountry && movers.size() < 2; ++i) {
            if (testing::IsGroundTroopFor(t, ctx, i, 0x0002)) movers.push_back(i);
        }
        ASSERT_EQ(movers.size(), 2u);
        for (const bool slow : {false, true}) {
            SCOPED_TRACE(slow ? "held 150 ms" : "quick");
            const std::uint16_t troop = movers[slow ? 1 : 0];
            int tx = -1, ty = -1;
            {
                testing::ParkedClock parked;
                t.Select(troop);
                const std::uint16_t start = t.GetHexValue();
                const ui::Point from = testing::CentreOnHex(map, ctx, start);
                run.screen->Click(from.x, from.y);
                ASSERT_TRUE(run.PumpUntil([] { return mapview::GetTroopSelection().count == 1; }, 10));
                ASSERT_TRUE(testing::FindFreeSeenHexNear(ctx->Context(), start, &tx, &ty));
                const ui::Point to = testing::ScreenPointOfHex(map, ctx, tx, ty);
                run.screen->MouseMove(to.x, to.y);
                run.screen->MouseDown(to.x, to.y);
                if (slow) {
                    // Held on the screen's clock, which the map reads.
                    run.Pump();
                    run.screen->AdvanceClock(150);
                    run.Pump();
                }
                run.screen->MouseUp(to.x, to.y);
                EXPECT_TRUE(run.PumpUntil([] { return mapview::GetTroopSelection().count == 0; }, 10))
                    << "the order ends the selection";
            }
            const std::uint16_t target = static_cast<std::uint16_t>(tx | (ty << 8));
            EXPECT_TRUE(run.PumpUntil([&] {
                t.Select(troop);
                return t.GetDestination() == target;
            }, 30)) << "destination " << t.GetDestination() << " wanted " << target;
        }
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The player's first ground troop that can be given a move, or none.
std::uint16_t FirstMover(rules::TroopCursor& t, mapview::MapViewContext* ctx) {
    for (std::uint16_t i = 0; i < rules::kTroopsPerCountry; ++i) {
        if (testing::IsGroundTroopFor(t, ctx, i, 0x0002)) return i;
    }
    return rules::kNoTroop;
}

// A game begins with nothing selected: every command button is disabled and a click on one does
// nothing. A troop clicked on the map lights the buttons of its commands.
TEST(GamePanels, NoCommandIsOfferedBeforeATroopIsSelected) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        PutFightMine(0);
        PutFightOther(0);
        GameWorld* world = StartDefaultGame(frame);
        const ui::Hwnd pad = GetWindowOfKind(WindowKind::CommandWnd);
        ASSERT_TRUE(pad && ui::IsWindowVisible(pad));
        const auto button = [&](int row) { return ui::GetDlgItem(pad, 12000 + row); };
        for (int row = 0; row < 13; ++row) EXPECT_FALSE(ui::IsWindowEnabled(button(row))) << row;
        // 移動 clicked: no command is chosen.
        ui::Rect r{};
        ui::GetWindowRect(button(1), &r);
        run.screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        run.Pump();
        EXPECT_EQ(panels::GetSelectedCommandCode(), 0);

        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        mapview::MapViewContext* ctx = mapview::GetMapViewContext(map);
        rules::TroopCursor t(*world->tables);
        testing::ParkedClock parked;
        const std::uint16_t troop = FirstMover(t, ctx);
        ASSERT_NE(troop, rules::kNoTroop);
        t.Select(troop);
        const ui::Point at = testing::CentreOnHex(map, ctx, t.GetHexValue());
        run.screen->Click(at.x, at.y);
        EXPECT_TRUE(run.PumpUntil([] { return mapview::GetTroopSelection().count == 1; }, 10));
        EXPECT_TRUE(ui::IsWindowEnabled(button(0))) << "待機";
        EXPECT_TRUE(ui::IsWindowEnabled(button(1))) << "移動";
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// A troop sent somewhere shows its goal and its new status in the unit panel once the order
// takes effect at a clock step, without another click on it.
TEST(GamePanels, TheUnitPanelFollowsATroopsOrderWithoutAnotherClick) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        PutFightMine(0);
        PutFightOther(0);
        GameWorld* world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        mapview::MapViewContext* ctx = mapview::GetMapViewContext(map);
        ASSERT_NE(ctx, nullptr);
        rules::TroopCursor t(*world->tables);
        std::uint16_t troop = rules::kNoTroop;
        char goal[16];
        std::optional<ui::TextDrawLog> log;
        {
            // The troop is picked and sent with the clock parked; its order takes effect at the
            // first step after.
            testing::ParkedClock parked;
            troop = FirstMover(t, ctx);
            ASSERT_NE(troop, rules::kNoTroop);
            t.Select(troop);
            ASSERT_EQ(t.GetDestination() & 0xFF, 0xFF) << "a troop without a goal";
            t.Select(troop);
            const std::uint16_t start = t.GetHexValue();
            const ui::Point from = testing::CentreOnHex(map, ctx, start);
            run.screen->Click(from.x, from.y);
            ASSERT_TRUE(run.PumpUntil([&] { return panels::GetUnitPanelState().troop == troop; }, 10))
                << "the panel shows the troop clicked, not " << panels::GetUnitPanelState().troop;
            int tx = -1, ty = -1;
            ASSERT_TRUE(testing::FindFreeSeenHexNear(ctx->Context(), start, &tx, &ty));
            const ui::Point to = testing::ScreenPointOfHex(map, ctx, tx, ty);
            std::snprintf(goal, sizeof goal, "X=%2d,Y=%2d", tx, ty);
            log.emplace();
            run.screen->Click(to.x, to.y);
            ASSERT_TRUE(run.PumpUntil([] { return mapview::GetTroopSelection().count == 0; }, 10))
                << "the order ends the selection";
        }
        const auto drawn = [&] {
            for (const ui::TextDrawRecord& r : log->Records()) {
                if (ui::Utf8Of(r.text) == goal) return true;
            }
            return false;
        };
        EXPECT_TRUE(run.PumpUntil(drawn, 30)) << "the panel never showed " << goal;
        EXPECT_EQ(panels::GetUnitPanelState().troop, troop);
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

}  // namespace
}  // namespace zv::shell
