// The end of a game as the player meets it: the quit box holds the clock while it asks, the
// time limit records the player's end state whatever the outcome, and the chat log is emptied
// by a return to the title but kept by a spectator's game over.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "platform/core/Sjis.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/records/Bytes.h"
#include "rules/records/CountryTable25Record.h"
#include "rules/records/MapRecords.h"
#include "shell/ChatWindow.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameMessages.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/tests/DefaultGame.h"
#include "shell/game/tests/ProgramFixture.h"
#include "shell/game/tests/ResultWindowSpy.h"
#include "simulation/Simulation.h"

namespace zv::shell {
namespace {

using testing::ProgramRun;
using testing::StartDefaultGame;
using testing::TitleCount;

ProgramRun* gEndRun = nullptr;

// What the busy mask held while a box was up over the frame; the box is then answered "No".
int gBusyWhileAsked = -1;
void SampleBusyAndSayNo(ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    if (!active || active == GetWindowOfKind(WindowKind::FrameWnd)) return;
    ui::KillTimer({}, id);
    gBusyWhileAsked = static_cast<int>(CurrentGameWorld()->simulation->GetBusyMask());
    gEndRun->screen->Text("n");
}

TEST(GameEnd, TheQuitBoxHoldsTheClockWhileItAsks) {
    ProgramRun run;
    gEndRun = &run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        gBusyWhileAsked = -1;
        const std::uintptr_t timer = ui::SetTimer({}, 4721, 100, SampleBusyAndSayNo);
        run.screen->SetAutoAdvance(true);
        run.MenuKeys('F', 'Q');  // ゲーム終了(&Q)
        run.Pump();
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, timer);
        ASSERT_NE(gBusyWhileAsked, -1) << "no box came up";
        EXPECT_NE(gBusyWhileAsked & 1, 0) << "the clock may step under the box";
        // "No": the game goes on, the clock free again.
        EXPECT_TRUE(ui::IsWindow(frame));
        EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_EQ(world->simulation->GetBusyMask() & 1u, 0u);
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
    gEndRun = nullptr;
}

// The record's end time (hours, then minute) and funds at the end, as the result window shows
// them.
TEST(GameEnd, TheTimeLimitRecordsThePlayersEndStateWhateverTheOutcome) {
    const struct {
        const char* name;
        std::uint8_t player;
        ui::WParam outcome;  // winners | losers << 16
        int timeLimit;
        bool recorded;
    } cases[] = {
        {"draw_at_the_limit", 0, 0, 1, true},
        {"defeat_at_the_limit", 2, 0x01u | 0x04u << 16, 1, true},
        {"defeat_before_the_limit", 1, 0x01u | 0x02u << 16, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.Run([&](ui::Hwnd frame) {
            GameWorld* world = StartDefaultGame(frame);
            SuspendClock();
            fw::SetPlayerCountry(c.player);
            // Day 2, 07:33 and distinctive funds; the record starts with values no end has.
            std::uint8_t* header = world->tables->GetTableBase(rules::TableId::ScenarioHeader);
            header[rules::ScenarioHeaderRecord::kDay] = 2;
            header[rules::ScenarioHeaderRecord::kHour] = 7;
            header[rules::ScenarioHeaderRecord::kMinute] = 33;
            std::uint8_t* country = world->tables->GetTableBase(rules::TableId::Country) +
                                    c.player * sizeof(rules::CountryRecord);
            rules::WriteS32(country, rules::CountryRecord::kFunds, 123456);
            std::uint8_t* record =
                reinterpret_cast<std::uint8_t*>(rules::GetCountryStats(*world->tables, c.player));
            rules::WriteU16(record, 0, 0xEEEE);
            record[2] = 0xEE;
            rules::WriteS32(record, 16, -1);

            testing::SpyOnTheResultWindow();
            if (c.timeLimit) run.Key(ui::VK_RETURN);  // "終了時間です。ゲームを終了します。"
            ui::SendMessage(frame, WM_GAME_OVER, c.outcome, c.timeLimit);
            ASSERT_EQ(testing::gResultShown.size(), std::size_t(rules::kCountryTable25RecordSize));
            const std::uint8_t* shown = testing::gResultShown.data();
            if (c.recorded) {
                EXPECT_EQ(rules::ReadU16(shown, 0), 2 * 24 + 7);
                EXPECT_EQ(shown[2], 33);
                EXPECT_EQ(rules::ReadS32(shown, 16), 123456);
            } else {
                EXPECT_EQ(rules::ReadU16(shown, 0), 0xEEEE);
                EXPECT_EQ(rules::ReadS32(shown, 16), -1);
            }
            ui::SendMessage(frame, ui::WM_COMMAND, 40118, 2);
            run.Key(ui::VK_RETURN);
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        });
    }
}

int ChatLines() {
    return static_cast<int>(
        ui::SendMessage(ui::GetDlgItem(GetChatWindow(), kIdChatList), ui::LB_GETCOUNT, 0, 0));
}

// The return to the title empties the chat log; a spectator's game over leads to the title too
// but keeps it.
TEST(GameEnd, TheChatLogGoesWithAReturnToTheTitleButNotWithASpectatorsGameOver) {
    const struct {
        const char* name;
        bool spectator;
        int linesAfter;
    } cases[] = {
        {"return_to_title", false, 0},
        {"spectators_game_over", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        TitleCount titles;
        run.Run([&](ui::Hwnd frame) {
            titles.count = 0;
            StartDefaultGame(frame);
            SuspendClock();
            ASSERT_TRUE(GetChatWindow());
            ClearChatLog();
            ASSERT_EQ(AddChatLine("hello", 0x3F), 1);
            ASSERT_EQ(AddChatLine("bye", 0x3F), 1);
            run.Key(ui::VK_RETURN);  // "タイトル画面に戻ります" or the winners' box
            if (c.spectator) {
                fw::SetPlayerCountry(6);
                ui::SendMessage(frame, WM_GAME_OVER, 0x01, 0);
            } else {
                ui::SendMessage(frame, ui::WM_COMMAND, 40118, 0);
            }
            EXPECT_EQ(titles.count, 1);
            EXPECT_EQ(ChatLines(), c.linesAfter);
            run.Key(ui::VK_RETURN);
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        });
    }
}

// The box over the frame: its text and the busy mask while it was up; answered with the key.
struct CloseBoxSeen {
    std::string text;
    int busy = -1;
    const char* answer = "n";
};
CloseBoxSeen gCloseBox;
void ReadCloseBoxAndAnswer(ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    const std::string text = active ? ui::GetMessageBoxText(active) : std::string();
    if (text.empty()) return;
    ui::KillTimer({}, id);
    gCloseBox.text = core::SjisToUtf8(text);
    gCloseBox.busy = static_cast<int>(CurrentGameWorld()->simulation->GetBusyMask());
    gEndRun->screen->Text(gCloseBox.answer);
}

// ﾌｧｲﾙ → 閉じる in a running game asks first, the clock held under the box. No: the game goes
// on. Yes: the map closes with the game (the clock parked), the game state is reset (news,
// results, journal), the frame leaves the game's mode and the title comes over it; unlike the
// return to the title, the chat log stays.
TEST(GameEnd, ClosingAGamesMapAsksThenClosesItAndResetsTheGame) {
    for (const char* answer : {"n", "y"}) {
        SCOPED_TRACE(answer);
        const bool yes = answer[0] == 'y';
        ProgramRun run;
        gEndRun = &run;
        TitleCount titles;
        run.Run([&](ui::Hwnd frame) {
            titles.count = 0;
            GameWorld* world = StartDefaultGame(frame);
            ASSERT_TRUE(IsClockRunning());
            ClearChatLog();
            ASSERT_EQ(AddChatLine("hello", 0x3F), 1);
            rules::TableDirectory& t = *world->tables;
            std::uint8_t* news = t.GetTableBase(rules::TableId::News);
            news[0] = 3;  // a news record of the game
            t.GetTableBase(rules::TableId::CountryStats)[3] = 1;

            gCloseBox = CloseBoxSeen{};
            gCloseBox.answer = answer;
            const std::uintptr_t reading = ui::SetTimer({}, 4722, 100, ReadCloseBoxAndAnswer);
            run.screen->SetAutoAdvance(true);
            run.MenuKeys('F', 'C');  // 閉じる(&C)
            run.Pump();
            run.screen->SetAutoAdvance(false);
            ui::KillTimer({}, reading);
            EXPECT_EQ(gCloseBox.text, "ゲームを終了してマップを閉じます");
            EXPECT_NE(gCloseBox.busy & 1, 0) << "the clock may step under the box";
            EXPECT_EQ(world->simulation->GetBusyMask() & 1u, 0u);
            EXPECT_EQ(ChatLines(), 1);
            if (!yes) {
                EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
                EXPECT_TRUE(IsGamePlaying());
                EXPECT_TRUE(IsClockRunning());
                EXPECT_EQ(news[0], 3);
                EXPECT_EQ(titles.count, 0);
                run.MenuKeys('F', 'Q');
                run.Key(ui::VK_RETURN);
                return;
            }
            EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
            EXPECT_FALSE(IsGamePlaying());
            EXPECT_FALSE(IsClockRunning());
            EXPECT_EQ(news[0], 0xFF) << "the news table is emptied";
            EXPECT_EQ(t.GetTableBase(rules::TableId::CountryStats)[3], 0) << "the results are cleared";
            EXPECT_EQ(titles.count, 1);
            run.Key(ui::VK_RETURN);
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        });
        gEndRun = nullptr;
    }
}

}  // namespace
}  // namespace zv::shell
