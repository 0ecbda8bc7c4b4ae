// A fight's firing and hit frames as the program's own events show them: each stands on the map
// for 100 ms, waited out on the thread that runs the fight; without a map there is nothing to
// show and nothing to wait for.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "rules/records/TroopCursor.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/GameDocument.h"
#include "shell/game/ShellGameEvents.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/tests/DefaultGame.h"
#include "shell/game/tests/ProgramFixture.h"
#include "simulation/CommandRecords.h"
#include "simulation/Simulation.h"

namespace zv::shell {
namespace {

using testing::ProgramRun;

// The frames the map window was handed, and each wait the clock thread asked for.
struct FrameWaitLog {
    std::atomic<int> frames{0};
    std::mutex mutex;
    struct Wait {
        std::uint32_t ms;
        bool guiThread;
        int framesShown;  // frames the map had been handed before the wait
    };
    std::vector<Wait> waits;
    ui::WndProc mapProc = nullptr;
};
FrameWaitLog* gFrameLog = nullptr;

ui::LResult CountFramesMapProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_MAP_FIRE_ANIMATION) gFrameLog->frames.fetch_add(1);
    return ui::CallWindowProc(gFrameLog->mapProc, h, msg, w, l);
}

void RecordFrameWait(std::uint32_t ms) {
    const ui::WindowManager* wm = ui::WindowManager::Current();
    std::lock_guard lock(gFrameLog->mutex);
    gFrameLog->waits.push_back({ms, wm != nullptr && wm->IsGuiThread(), gFrameLog->frames.load()});
}

std::uint16_t FirstFighterOnMap(rules::TableDirectory& tables, std::uint8_t country) {
    rules::TroopCursor t(tables);
    for (std::uint16_t i = std::uint16_t(country * 40); i < std::uint16_t(country * 40 + 40); ++i) {
        if (t.Select(i) && t.GetRecord()->IsUsed() && t.HasMembers() && t.IsOnMap()) return i;
    }
    return rules::kNoTroop;
}

// In single play the clock thread runs the step's attack: its nine firing frames and nine hit
// frames are each handed to the map and then waited out for 100 ms on the clock thread, never
// on the GUI thread. (The test takes the clock thread's waits without waiting them.)
TEST(FightFrames, EachFrameOfAClockStepsFightIsWaitedAHundredMsOnTheClockThread) {
    ProgramRun run;
    FrameWaitLog log;
    gFrameLog = &log;
    run.Run([&](ui::Hwnd frame) {
        PutFightMine(0);  // the frames alone: no fight window
        PutFightOther(0);
        GameWorld* world = testing::StartDefaultGame(frame);
        ASSERT_TRUE(IsClockRunning());
        SuspendClock();
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        ASSERT_TRUE(map);
        const std::uint16_t attacker = FirstFighterOnMap(*world->tables, 0);
        const std::uint16_t defender = FirstFighterOnMap(*world->tables, 1);
        ASSERT_NE(attacker, rules::kNoTroop);
        ASSERT_NE(defender, rules::kNoTroop);
        log.mapProc = reinterpret_cast<ui::WndProc>(ui::SetWindowLongPtr(
            map, ui::GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(CountFramesMapProc)));
        SetFightFrameSleep(RecordFrameWait);
        const auto attack = sim::MakeRecord<sim::AttackCommand>(sim::AttackCommand{attacker, defender});
        EXPECT_EQ(world->simulation->AppendCommand(attack.data(), attack.kSize), 1);
        ResumeClock();
        const bool fought = run.PumpUntil([&] {
            std::lock_guard lock(log.mutex);
            return log.waits.size() >= 18;
        });
        SuspendClock();
        SetFightFrameSleep(nullptr);
        ui::SetWindowLongPtr(map, ui::GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(log.mapProc));
        EXPECT_TRUE(fought) << "the attack's frames were not waited for";
        {
            std::lock_guard lock(log.mutex);
            for (std::size_t i = 0; i < log.waits.size(); ++i) {
                const FrameWaitLog::Wait& w = log.waits[i];
                EXPECT_EQ(w.ms, 100u) << "wait " << i;
                EXPECT_FALSE(w.guiThread) << "wait " << i << " on the GUI thread";
                EXPECT_GE(w.framesShown, int(i) + 1) << "wait " << i << " before its frame was shown";
            }
        }
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    gFrameLog = nullptr;
}

// The fight manager, counting the records it is handed.
std::atomic<int> gFightDataWithoutMap{0};
ui::WndProc gFightManagerProc = nullptr;
ui::LResult CountFightDataProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_FIGHT_DATA) gFightDataWithoutMap.fetch_add(1);
    return ui::CallWindowProc(gFightManagerProc, h, msg, w, l);
}

// Without a map window (the title's recorded battle was ended while its step fought), the
// frames of the step's fights show nothing, take none of the screen's time and hand nothing to
// the fight window.
TEST(FightFrames, WithoutAMapTheFramesShowAndWaitNothingAndNoFightIsHandedOn) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        ASSERT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        const ui::Hwnd manager = GetWindowOfKind(WindowKind::RealManager);
        ASSERT_TRUE(manager);
        gFightDataWithoutMap.store(0);
        gFightManagerProc = reinterpret_cast<ui::WndProc>(ui::SetWindowLongPtr(
            manager, ui::GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(CountFightDataProc)));
        PutFightMine(1);
        PutFightOther(1);
        ui::WindowManager::Current()->Flush();
        const ui::Surface32Buffer before = run.screen->CopyScreen();
        // A wait would move the screen's clock: it runs on to every timer asked for.
        run.screen->SetAutoAdvance(true);
        const std::uint32_t start = run.screen->NowMs();
        ShellGameEvents events;
        const std::uint8_t record[664] = {};
        for (int kind = 0; kind < 2; ++kind) {
            for (int f = 0; f < 9; ++f) events.FightAnimationFrame(kind, f, 0, 40, 0xFFFF);
            if (kind == 0) events.PlayFight(record);
        }
        EXPECT_EQ(run.screen->NowMs(), start) << "the frames waited";
        run.screen->SetAutoAdvance(false);
        EXPECT_EQ(gFightDataWithoutMap.load(), 0) << "a fight was handed to the fight window";
        ui::WindowManager::Current()->Flush();
        EXPECT_TRUE(run.screen->CopyScreen().Pixels() == before.Pixels()) << "something was drawn";
        ui::SetWindowLongPtr(manager, ui::GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(gFightManagerProc));
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

}  // namespace
}  // namespace zv::shell
