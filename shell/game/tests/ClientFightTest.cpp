// A network client executes the host's journal on its GUI thread: its attacks play on the map
// and in the fight window as on the host, the fight bit holds the host's clock meanwhile and the
// client's windows go on; what would empty the world under the journal waits for it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "netplay/MessageRows.h"
#include "netplay/Protocol.h"
#include "panels/FightWindows.h"
#include "panels/PanelWindows.h"
#include "platform/core/Sjis.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/combat/Attack.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/TroopCursor.h"
#include "shell/FrameCommands.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/GameDocument.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/tests/DefaultGame.h"
#include "shell/game/tests/ProgramFixture.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/CommandRecords.h"
#include "simulation/SessionPort.h"
#include "simulation/Simulation.h"

namespace zv::shell {
namespace {

using testing::ProgramRun;

// The network session as a client's journal sees it: what the client tells the host.
class ClientSession : public sim::SessionPort {
  public:
    bool HasConnection() override { return true; }
    bool IsHost() override { return false; }
    std::uint32_t GetSlotValue(int slot) override { return slot <= 1 ? std::uint32_t(slot + 1) : 0; }
    std::string GetLobbyPlayerName(int) override { return {}; }
    int SendGameFromServer(std::int32_t, std::uint32_t, const std::uint8_t*) override { return 0; }
    int SendGameFromClient(std::int32_t, std::uint32_t, const std::uint8_t*) override { return 0; }
    int SendExecuteThinkEnd() override;
    int SendWaitState(int, int on) override {
        waitStates.push_back(on);
        return 0;
    }
    int SendWaitMask(std::uint16_t) override { return 0; }

    int thinkEnds = 0;
    bool fightOnAtThinkEnd = false;
    std::vector<int> waitStates;
};

// What the test's timer saw while the client executed the journal.
struct Sample {
    bool fightPlaying = false;  // WM_FIGHT_BEGIN answers 1
    bool fightBit = false;      // busy bit 6 of the client's mask
    bool mapFrames = false;     // the map plays a firing or hit run
    bool newsShown = false;
    std::uint8_t pauseMask = 0xFF;  // the waiting participants the pause panel shows
};

struct Watch {
    ProgramRun* run = nullptr;
    ui::Hwnd frame, manager, map;
    sim::Simulation* sim = nullptr;
    bool inJournal = false;
    std::vector<Sample> samples;
    // Posted to the frame at the first tick of the journal's first fight, with a key for a box.
    ui::Msg playerAction{};
    bool actionPosted = false;
    // The texts of the boxes answered, and whether the journal was under way then.
    std::vector<std::pair<std::string, bool>> boxes;
    int fightsHanded = 0;
    ui::WndProc managerProc = nullptr;
    // A box is answered No instead of Yes.
    bool answerNo = false;
};
Watch* gWatch = nullptr;

int ClientSession::SendExecuteThinkEnd() {
    ++thinkEnds;
    fightOnAtThinkEnd = ui::SendMessage(gWatch->manager, WM_FIGHT_BEGIN, 0, 0) != 0;
    return 0;
}

using testing::Shown;

// The fight manager, counting the records it is handed.
ui::LResult CountingManagerProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_FIGHT_DATA && l != 0) ++gWatch->fightsHanded;
    return ui::CallWindowProc(gWatch->managerProc, h, msg, w, l);
}

// Every 50 ms of the screen's clock: a box is answered Yes; under the journal, what shows is
// sampled and, once a fight plays, the player's action is posted.
void OnWatchTick(ui::Hwnd, std::uint32_t, std::uintptr_t, std::uint32_t) {
    Watch& w = *gWatch;
    const ui::Hwnd active = ui::GetActiveWindow();
    if (active && active != w.frame) {
        const std::string text = ui::GetMessageBoxText(active);
        if (!text.empty()) {
            w.boxes.emplace_back(core::SjisToUtf8(text), w.inJournal);
            if (w.answerNo) ui::PostMessage(active, ui::WM_COMMAND, ui::WParam(ui::IDNO), 0);
            else w.run->Key(ui::VK_RETURN);
            return;
        }
    }
    if (!w.inJournal) return;
    Sample s;
    s.fightPlaying = ui::SendMessage(w.manager, WM_FIGHT_BEGIN, 0, 0) != 0;
    s.fightBit = (w.sim->GetBusyMask() & (1u << sim::kBusyFight)) != 0;
    s.mapFrames = !rules::IsAnimationIdle();
    s.newsShown = Shown(WindowKind::NewsWnd);
    s.pauseMask = panels::GetPauseWaitMask();
    w.samples.push_back(s);
    if (s.fightPlaying && !w.actionPosted && w.playerAction.message != 0) {
        w.actionPosted = true;
        ui::PostMessage(w.frame, w.playerAction.message, w.playerAction.wParam, w.playerAction.lParam);
    }
}

// Troops of the country on the map, in troop order.
std::vector<std::uint16_t> TroopsOnMap(rules::TableDirectory& tables, std::uint8_t country) {
    std::vector<std::uint16_t> found;
    rules::TroopCursor t(tables);
    for (std::uint16_t i = std::uint16_t(country * 40); i < std::uint16_t(country * 40 + 40); ++i) {
        if (t.Select(i) && t.GetRecord()->IsUsed() && t.HasMembers() && t.IsOnMap()) found.push_back(i);
    }
    return found;
}

// The game state tables, as bytes.
std::vector<std::uint8_t> GameState(rules::TableDirectory& tables) {
    std::vector<std::uint8_t> bytes;
    for (const rules::TableId id : {rules::TableId::Troop, rules::TableId::Hex, rules::TableId::Site,
                                    rules::TableId::Country}) {
        const std::uint8_t* base = tables.GetTableBase(id);
        bytes.insert(bytes.end(), base, base + tables.GetTableTotalBytes(id));
    }
    return bytes;
}

// The default game on the frame, made a network client's (country 0 the player's) with the
// simple fight display on. Nothing steps but the journals the test hands it.
struct ClientGame {
    ClientGame(ProgramRun& run, ui::Hwnd frame, Watch& watch) {
        world = testing::StartDefaultGame(frame);
        SuspendClock();
        rules::GameSettingsCursor(*world->tables).SetSinglePlay(0);
        previous = world->simulation->Session();
        world->simulation->SetSession(&session);
        PutFightMine(1);
        PutFightOther(1);
        PutFightSimple(1);
        watch.run = &run;
        watch.frame = frame;
        watch.manager = GetWindowOfKind(WindowKind::RealManager);
        watch.map = GetWindowOfKind(WindowKind::MapWnd);
        watch.sim = world->simulation;
        watch.managerProc = reinterpret_cast<ui::WndProc>(ui::SetWindowLongPtr(
            watch.manager, ui::GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(CountingManagerProc)));
        ui::ShowWindow(GetWindowOfKind(WindowKind::NewsWnd), ui::SW_HIDE);
    }
    ~ClientGame() { world->simulation->SetSession(previous); }

    // Attacks of the player's troops on country 1's, one per pair, as the host's journal has them.
    std::vector<std::uint8_t> Attacks(int count) {
        const std::vector<std::uint16_t> own = TroopsOnMap(*world->tables, 0);
        const std::vector<std::uint16_t> enemy = TroopsOnMap(*world->tables, 1);
        std::vector<std::uint8_t> journal;
        for (int i = 0; i < count && i < int(own.size()) && i < int(enemy.size()); ++i) {
            const auto r = sim::MakeRecord<sim::AttackCommand>(sim::AttackCommand{own[i], enemy[i]});
            journal.insert(journal.end(), r.data(), r.data() + r.kSize);
        }
        EXPECT_EQ(journal.size(), std::size_t(count) * 6) << "too few troops on the map";
        return journal;
    }

    // A replica of the client's world as the journal finds it, with no windows.
    void ReplicateBefore() {
        replica.CopyTablesFrom(*world->tables);
        replica.BeginAsReplica(0);
        replica.Sim().Random() = world->simulation->Random();
    }

    // The journal as the receive thread hands it to the frame.
    void Execute(ui::Hwnd frame, const std::vector<std::uint8_t>& journal, Watch& watch) {
        const std::vector<std::uint8_t> message = net::Encode(net::GameFromServerMessage{
            .code = net::kContentJournal, .payload = std::span<const std::uint8_t>(journal)});
        watch.inJournal = true;
        ui::SendMessage(frame, WM_NETWORK_EVENT, ui::WParam(net::ZVCMSG_GAME_FROM_SERVER),
                        reinterpret_cast<ui::LParam>(message.data()));
        watch.inJournal = false;
        replica.ExecuteJournal(journal);
    }

    GameWorld* world = nullptr;
    sim::SessionPort* previous = nullptr;
    ClientSession session;
    sim::HeadlessGame replica;
};

// Two attacks of the player's troops in one journal: each fires on the map and then plays in the
// fight window, the journal waiting for it as the host's clock thread does, with busy bit 6 set
// while it plays (so the client tells the host it waits, then that it no longer does). The
// simple display plays 32 ticks. The GUI thread serves its messages all the while: the test's
// timer runs, and a command the player gives (ニュース) is carried out during the fight. The
// think-end goes once the fights are over, and the tables are those of a replica without windows.
TEST(ClientFights, AClientsJournalPlaysItsAttacksHoldingTheFightBitWhileItsWindowsGoOn) {
    ProgramRun run;
    Watch watch;
    gWatch = &watch;
    run.Run([&](ui::Hwnd frame) {
        ClientGame game(run, frame, watch);
        ASSERT_TRUE(watch.manager && watch.map);
        const std::vector<std::uint8_t> journal = game.Attacks(2);
        game.ReplicateBefore();
        watch.playerAction = {.message = ui::WM_COMMAND, .wParam = ui::WParam(kCmdNews)};

        const std::uintptr_t ticking = ui::SetTimer({}, 4801, 50, OnWatchTick);
        run.screen->SetAutoAdvance(true);
        const std::uint32_t start = run.screen->NowMs();
        game.Execute(frame, journal, watch);
        const std::uint32_t took = run.screen->NowMs() - start;
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, ticking);

        EXPECT_EQ(watch.fightsHanded, 2);
        EXPECT_GE(took, 2u * 3100) << "the journal did not wait for both fights";
        const panels::fight::FightPaneModel* pane =
            panels::GetFightPaneModel(panels::GetFightPane(watch.manager, 0));
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->Frame(), 32) << "the last fight did not play to its end";

        int playing = 0, heldWhilePlaying = 0, newsWhilePlaying = 0;
        for (const Sample& s : watch.samples) {
            if (!s.fightPlaying) continue;
            ++playing;
            heldWhilePlaying += s.fightBit ? 1 : 0;
            newsWhilePlaying += s.newsShown ? 1 : 0;
        }
        EXPECT_GE(playing, 2 * 55) << "the timer did not run while the fights played";
        EXPECT_EQ(heldWhilePlaying, playing) << "a fight played without the fight bit";
        EXPECT_GT(newsWhilePlaying, 0) << "the player's command waited for the journal";
        ASSERT_FALSE(watch.samples.empty());
        EXPECT_TRUE(watch.samples.front().mapFrames) << "the first shot was not fired on the map";
        EXPECT_EQ(game.session.waitStates, (std::vector<int>{1, 0, 1, 0}));
        EXPECT_EQ(game.session.thinkEnds, 1);
        EXPECT_FALSE(game.session.fightOnAtThinkEnd);
        EXPECT_EQ(game.world->simulation->GetBusyMask() & (1u << sim::kBusyFight), 0u);
        EXPECT_TRUE(GameState(*game.world->tables) == GameState(game.replica.Tables()))
            << "the display changed the game";
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
    gWatch = nullptr;
}

// The player closes the program, or goes back to the title, while the client's journal plays its
// first fight. Nothing of the world goes under the journal: the fight's wait ends, the journal's
// second fight is not shown (as a parked clock shows no more of its step's), the journal runs to
// its end with the tables of a replica without windows and sends its think-end; then the program
// ends, or the title comes. The quit is asked at once, during the fight, as on the host; the
// title's question comes once the journal is done.
TEST(ClientFights, LeavingDuringAClientsFightWaitsForTheJournalAndShowsNoMoreOfItsFights) {
    const struct {
        const char* name;
        ui::Msg action;
        const char* question;
        bool askedUnderTheJournal;
    } cases[] = {
        {"quit", {.message = ui::WM_CLOSE}, "ゲームを終了します", true},
        {"title", {.message = ui::WM_COMMAND, .wParam = ui::WParam(kCmdReturnToTitle)},
         "タイトル画面に戻ります", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool quit = c.action.message == ui::WM_CLOSE;
        ProgramRun run;
        Watch watch;
        gWatch = &watch;
        testing::TitleCount titles;
        const int code = run.Run([&](ui::Hwnd frame) {
            titles.count = 0;
            ClientGame game(run, frame, watch);
            ASSERT_TRUE(watch.manager && watch.map);
            const std::vector<std::uint8_t> journal = game.Attacks(2);
            game.ReplicateBefore();
            watch.playerAction = c.action;

            const std::uintptr_t ticking = ui::SetTimer({}, 4802, 50, OnWatchTick);
            run.screen->SetAutoAdvance(true);
            game.Execute(frame, journal, watch);
            EXPECT_TRUE(watch.actionPosted);
            EXPECT_EQ(watch.fightsHanded, 1) << "a fight was shown after the player left";
            EXPECT_EQ(game.session.thinkEnds, 1);
            EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd)) << "the world went under the journal";
            EXPECT_TRUE(GameState(*game.world->tables) == GameState(game.replica.Tables()))
                << "the journal was not carried out whole";
            if (quit) {
                EXPECT_TRUE(run.PumpUntil([&] { return !ui::IsWindow(frame); }));
            } else {
                EXPECT_TRUE(run.PumpUntil([&] { return titles.count == 1; }));
                EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
            }
            run.screen->SetAutoAdvance(false);
            ui::KillTimer({}, ticking);
            ASSERT_EQ(watch.boxes.size(), 1u);
            EXPECT_EQ(watch.boxes[0].first, c.question);
            EXPECT_EQ(watch.boxes[0].second, c.askedUnderTheJournal);
            if (!quit) {
                ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
                run.Key(ui::VK_RETURN);
            }
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(titles.count, quit ? 0 : 1);
        gWatch = nullptr;
    }
}

// The player asks for the title during the first fight of a client's journal and answers No
// once the journal is done: that journal's second fight was cut, but the game goes on and its
// next journal plays every fight again.
TEST(ClientFights, TheJournalAfterOneWhoseFightsWereCutPlaysItsFightsAgain) {
    ProgramRun run;
    Watch watch;
    gWatch = &watch;
    run.Run([&](ui::Hwnd frame) {
        ClientGame game(run, frame, watch);
        ASSERT_TRUE(watch.manager && watch.map);
        const std::vector<std::uint8_t> first = game.Attacks(2);
        game.ReplicateBefore();
        watch.playerAction = {.message = ui::WM_COMMAND, .wParam = ui::WParam(kCmdReturnToTitle)};
        watch.answerNo = true;

        const std::uintptr_t ticking = ui::SetTimer({}, 4803, 50, OnWatchTick);
        run.screen->SetAutoAdvance(true);
        game.Execute(frame, first, watch);
        ASSERT_EQ(watch.fightsHanded, 1) << "the first journal's fights were not cut";
        ASSERT_TRUE(run.PumpUntil([&] { return watch.boxes.size() == 1; }));
        EXPECT_EQ(watch.boxes[0].first, "タイトル画面に戻ります");
        run.Pump();
        ASSERT_TRUE(GetWindowOfKind(WindowKind::MapWnd)) << "the game did not go on";

        watch.playerAction = {};
        const std::vector<std::uint8_t> second = game.Attacks(2);
        game.ReplicateBefore();
        game.Execute(frame, second, watch);
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, ticking);
        EXPECT_EQ(watch.fightsHanded, 3) << "the second journal's fights were not shown";
        EXPECT_EQ(game.session.thinkEnds, 2);
        EXPECT_TRUE(GameState(*game.world->tables) == GameState(game.replica.Tables()));
        watch.answerNo = false;
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
    gWatch = nullptr;
}

// The receive thread hands the client its journal and waits until the frame has taken it; it is
// let go before the journal's fights play, so the host's wait mask that follows (naming this
// client, slot 1, which waits for its fight) reaches the client's own pause panel while the fight
// still plays, as it reaches the host's and a spectator's.
TEST(ClientFights, TheHostsWaitMaskReachesTheClientsOwnPausePanelWhileItsFightPlays) {
    ProgramRun run;
    Watch watch;
    gWatch = &watch;
    run.Run([&](ui::Hwnd frame) {
        ClientGame game(run, frame, watch);
        ASSERT_TRUE(watch.manager && watch.map);
        const ui::Hwnd panels = GetWindowOfKind(WindowKind::PanelManeger);
        ASSERT_TRUE(panels);
        const std::vector<std::uint8_t> journal = game.Attacks(1);
        const std::vector<std::uint8_t> message = net::Encode(net::GameFromServerMessage{
            .code = net::kContentJournal, .payload = std::span<const std::uint8_t>(journal)});

        const std::uintptr_t ticking = ui::SetTimer({}, 4804, 50, OnWatchTick);
        run.screen->SetAutoAdvance(true);
        watch.inJournal = true;
        std::atomic<bool> maskSent{false};
        std::thread receiver([&] {
            ui::SendMessage(frame, WM_NETWORK_EVENT, ui::WParam(net::ZVCMSG_GAME_FROM_SERVER),
                            reinterpret_cast<ui::LParam>(message.data()));
            ui::SendMessage(panels, WM_PANEL_WAIT_MASK, 0x02, 0);
            maskSent = true;
        });
        const bool done =
            run.PumpUntil([&] { return maskSent.load() && game.session.thinkEnds == 1; }, 60);
        receiver.join();
        watch.inJournal = false;
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, ticking);
        ASSERT_TRUE(done);
        EXPECT_EQ(watch.fightsHanded, 1);
        int ownWaitShown = 0;
        for (const Sample& s : watch.samples) ownWaitShown += s.fightPlaying && s.pauseMask == 0x02;
        EXPECT_GT(ownWaitShown, 0) << "the client's own wait did not show while its fight played";
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
    gWatch = nullptr;
}

// The map's firing and hit frames, each with the screen's clock when the map was handed it.
struct FrameTimes {
    std::vector<std::uint32_t> what;  // kind | frame << 8
    std::vector<std::uint32_t> at;
    ui::WndProc mapProc = nullptr;
    ui::HeadlessBackend* screen = nullptr;
};
FrameTimes* gFrameTimes = nullptr;
ui::LResult TimingMapProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_MAP_FIRE_ANIMATION) {
        gFrameTimes->what.push_back(std::uint32_t(w) & 0xFFFF);
        gFrameTimes->at.push_back(gFrameTimes->screen->NowMs());
    }
    return ui::CallWindowProc(gFrameTimes->mapProc, h, msg, w, l);
}

// A client's journal runs its attack on the GUI thread: each of the nine firing and nine hit
// frames stands on the map for 100 ms of the screen's clock before the next one (or the end of
// the journal) comes. The screen's clock runs on to each timer the GUI thread waits for, so the
// frames take no real time and no frame can end before its time on that clock.
TEST(ClientFights, EachFiringAndHitFrameStandsAHundredMsOfTheScreensClock) {
    ProgramRun run;
    Watch watch;
    gWatch = &watch;
    FrameTimes times;
    gFrameTimes = &times;
    run.Run([&](ui::Hwnd frame) {
        ClientGame game(run, frame, watch);
        ASSERT_TRUE(watch.manager && watch.map);
        PutFightMine(0);  // the frames alone: no fight window
        PutFightOther(0);
        times.screen = run.screen;
        times.mapProc = reinterpret_cast<ui::WndProc>(ui::SetWindowLongPtr(
            watch.map, ui::GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(TimingMapProc)));
        const std::vector<std::uint8_t> journal = game.Attacks(1);
        game.ReplicateBefore();

        run.screen->SetAutoAdvance(true);
        const std::uint32_t start = run.screen->NowMs();
        game.Execute(frame, journal, watch);
        const std::uint32_t end = run.screen->NowMs();
        run.screen->SetAutoAdvance(false);
        ui::SetWindowLongPtr(watch.map, ui::GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(times.mapProc));

        EXPECT_EQ(watch.fightsHanded, 0);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t kind = 0; kind < 2; ++kind) {
            for (std::uint32_t f = 0; f < 9; ++f) expected.push_back(kind | f << 8);
        }
        EXPECT_EQ(times.what, expected);
        ASSERT_FALSE(times.at.empty());
        EXPECT_GE(times.at.front(), start);
        for (std::size_t i = 0; i < times.at.size(); ++i) {
            const std::uint32_t next = i + 1 < times.at.size() ? times.at[i + 1] : end;
            EXPECT_GE(next - times.at[i], 100u) << "frame " << i << " stood " << next - times.at[i] << " ms";
        }
        EXPECT_TRUE(GameState(*game.world->tables) == GameState(game.replica.Tables()));
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    gFrameTimes = nullptr;
    gWatch = nullptr;
}

}  // namespace
}  // namespace zv::shell
