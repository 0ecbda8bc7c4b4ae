// The whole program headless: start-up in its order, the frame maximised with its menus, a map
// opened through the menu with the keyboard, a single game started, a move order given with the
// mouse while the clock runs, and the shut-down in its order with the clock thread joined.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>

#include "framework/ProcessState.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "mapview/SelMapEditWindow.h"
#include "organize/OrganizeDialog.h"
#include "organize/OrganizeState.h"
#include "panels/AllianceDialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/Bytes.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/testing/ImpossibleFiles.h"
#include "shell/OpeningLauncher.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/GamePanels.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/TitleWindow.h"
#include "shell/game/WindowClasses.h"
#include "shell/game/tests/MapMouse.h"
#include "shell/game/tests/ProgramFixture.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/Simulation.h"

namespace zv::shell {
namespace {

using testing::CentreOnHex;
using testing::FindFreeSeenHexNear;
using testing::IsGroundTroopFor;
using testing::ProgramRun;
using testing::ScreenPointOfHex;

const std::vector<std::string> kStartUp = {"mutex", "screen", "tables", "classes", "session",
                                           "frame", "lobby",  "sound",  "shown",   "clock"};
const std::vector<std::string> kShutDown = {"loop ended",   "sound stopped",   "application deleted",
                                            "clock stopped", "buttons freed", "session deleted",
                                            "tables freed"};

std::vector<std::string> StartAndStop() {
    std::vector<std::string> all = kStartUp;
    all.insert(all.end(), kShutDown.begin(), kShutDown.end());
    return all;
}

// Fills the game settings as the set-up pages do: one player for `player`, the computer for
// the map's other countries.
void PrepareSinglePlay(rules::TableDirectory& tables, int player) {
    using G = rules::GameSettingsRecord;
    std::uint8_t* s = tables.GetTableBase(rules::TableId::GameSettings);
    std::memset(s, 0, sizeof(G));
    rules::WriteS32(s, G::kSinglePlay, 1);
    // The map's own conditions, as the set-up pages offer them.
    using H = rules::ScenarioHeaderRecord;
    const std::uint8_t* header = tables.GetTableBase(rules::TableId::ScenarioHeader);
    s[G::kFogOfWar] = header[H::kOptionByte1];
    s[G::kDayLimit] = header[H::kDayLimit];
    s[G::kHourLimit] = header[H::kHourLimit];
    s[G::kDeployLimit] = header[H::kDeployLimit];
    rules::WriteU16(s, G::kRuleOptions, rules::ReadU16(header, H::kOptionWord));
    rules::CountryCursor countries(tables);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        std::uint8_t* e = s + G::CountryEntry(c);
        countries.Select(c);
        const bool inMap = countries.GetParticipation() == 1;  // the map's playing countries
        e[G::kEntryParticipation] = c == player ? 0 : (inMap ? 1 : 2);
        e[G::kEntryState] = c == player || inMap ? 1 : 0;
        e[G::kEntryAllianceMask] = static_cast<std::uint8_t>(1u << c);
        rules::WriteS32(e, G::kEntryFunds, countries.GetComputerFunds());
        rules::WriteS32(e, G::kEntryProductionLimit, 80);  // the most the conditions page takes
    }
}

// The default map's tables in the program's world, as opening it would leave them.
void LoadDefaultMap(GameWorld* world) {
    std::string error;
    sim::HeadlessGame loader;
    ASSERT_TRUE(loader.Load(fw::GetProgramDirectory(), "MAP00001.ddm", error)) << error;
    for (rules::TableId id : {rules::TableId::Site, rules::TableId::Troop, rules::TableId::Hex,
                              rules::TableId::Country, rules::TableId::ScenarioHeader}) {
        std::memcpy(world->tables->GetTableBase(id), loader.Tables().GetTableBase(id),
                    world->tables->GetTableTotalBytes(id));
    }
}

TEST(GameProgram, PlaysAGameFromTheMenuAndShutsDownInOrder) {
    ProgramRun run;
    bool drove = false;
    const int code = run.Run([&](ui::Hwnd frame) {
        EXPECT_TRUE(ui::IsZoomed(frame));
        EXPECT_EQ(ui::GetMenuItemCount(ui::GetMenu(frame)), 5) << "the editor's bar";
        EXPECT_TRUE(IsSimulationThreadStarted());
        EXPECT_EQ(GetSimulationPeriod(), 200u) << "the game's clock beats every 200 ms";
        EXPECT_FALSE(IsClockRunning());

        // ﾌｧｲﾙ(&F) / 開く(&O), then the map's name in the file dialog.
        run.MenuKeys('F', 'O');
        run.screen->Text("MAP00001.ddm");
        run.Key(ui::VK_RETURN);
        ASSERT_TRUE(run.PumpUntil([] { return bool(GetWindowOfKind(WindowKind::MapWnd)); }, 20));
        const ui::Hwnd editorMap = GetWindowOfKind(WindowKind::MapWnd);
        EXPECT_EQ(ui::GetClassName(ui::GetParent(editorMap)), "MDICLIENT");
        EXPECT_NE(core::SjisToUtf8(ui::GetWindowText(editorMap)).find("MAP00001"), std::string::npos);
        EXPECT_TRUE(IsDocumentMode());
        run.Pump();
        std::string error;
        EXPECT_TRUE(run.screen->WriteScreenshot(testing::ScreenshotPath("zv6_frame_map"), &error)) << error;

        // The set-up pages' part: a single game for country 0, then the start.
        GameWorld* world = CurrentGameWorld();
        PrepareSinglePlay(*world->tables, 0);
        // A fight would play its animation on the screen's timers, which the test's screen
        // does not advance: the clock would wait for it.
        PutFightMine(0);
        PutFightOther(0);
        ui::PostMessage(frame, WM_START_GAME, 0, 0);
        ASSERT_TRUE(run.PumpUntil([] { return IsClockRunning() != 0; }, 10));
        EXPECT_EQ(ui::GetMenuItemCount(ui::GetMenu(frame)), 4) << "the game's bar";
        EXPECT_EQ(fw::GetPlayerCountry(), 0);
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        ASSERT_TRUE(map);
        mapview::MapViewContext* ctx = mapview::GetMapViewContext(map);
        ASSERT_NE(ctx, nullptr);

        // A ground troop of country 0 that can move, selected and sent with the mouse.
        rules::TroopCursor t(*world->tables);
        std::uint16_t troop = rules::kNoTroop;
        for (std::uint16_t i = 0; i < rules::kTroopsPerCountry && troop == rules::kNoTroop; ++i) {
            if (IsGroundTroopFor(t, ctx, i, 0x0002)) troop = i;
        }
        ASSERT_NE(troop, rules::kNoTroop);
        std::uint16_t start = 0;
        {
            testing::ParkedClock parked;
            t.Select(troop);
            start = t.GetHexValue();
            const ui::Point from = CentreOnHex(map, ctx, start);
            run.screen->Click(from.x, from.y);
            ASSERT_TRUE(run.PumpUntil([] { return mapview::GetTroopSelection().count == 1; }, 10));
            int tx = -1, ty = -1;
            FindFreeSeenHexNear(ctx->Context(), start, &tx, &ty);
            ASSERT_GE(tx, 0);
            const ui::Point to = ScreenPointOfHex(map, ctx, tx, ty);
            run.screen->Click(to.x, to.y);
            ASSERT_TRUE(run.PumpUntil([] { return mapview::GetTroopSelection().count == 0; }, 10));
        }

        // The clock carries the order out: the troop leaves its hex within a few game minutes.
        const std::int32_t minutesBefore = [&] {
            const std::uint8_t* h = world->tables->GetTableBase(rules::TableId::ScenarioHeader);
            return h[rules::ScenarioHeaderRecord::kDay] * 1440 + h[rules::ScenarioHeaderRecord::kHour] * 60 +
                   h[rules::ScenarioHeaderRecord::kMinute];
        }();
        EXPECT_TRUE(run.PumpUntil([&] {
            t.Select(troop);
            return t.GetHexValue() != start;
        }, 60)) << "the troop never moved; busy mask " << world->simulation->GetBusyMask() << " game over " << int(world->clock->GetGameOverFlag());
        const std::uint8_t* h = world->tables->GetTableBase(rules::TableId::ScenarioHeader);
        const std::int32_t minutesAfter = h[rules::ScenarioHeaderRecord::kDay] * 1440 +
                                          h[rules::ScenarioHeaderRecord::kHour] * 60 +
                                          h[rules::ScenarioHeaderRecord::kMinute];
        EXPECT_GT(minutesAfter, minutesBefore);
        run.Pump();
        EXPECT_TRUE(run.screen->WriteScreenshot(testing::ScreenshotPath("zv6_game_running"), &error)) << error;

        // ﾌｧｲﾙ / ゲーム終了(&Q), Yes: the quit goes through the next clock step.
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
        drove = true;
    });
    EXPECT_TRUE(drove);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.steps, StartAndStop());
    EXPECT_FALSE(IsSimulationThreadStarted());
    EXPECT_EQ(CurrentGameWorld(), nullptr);
    // What the frame knew went with it: the game it played, its document mode, its tip box.
    EXPECT_FALSE(IsGamePlaying());
    EXPECT_FALSE(IsDocumentMode());
    EXPECT_FALSE(GetFrameStatusControl());
}

// Troops selected for an order hold the clock until the order is given. Quitting a single game
// does not wait for a clock step (there is nobody to quit with, and a step may be seconds away,
// or held as here): the program ends at once, and no step carries a quit.
TEST(GameProgram, QuittingASingleGameEndsAtOnceWithoutAClockStep) {
    ProgramRun run;
    bool drove = false;
    std::atomic<int> stepsWithQuitPending{0};
    const int code = run.Run(
        [&](ui::Hwnd frame) {
            run.MenuKeys('F', 'O');
            run.screen->Text("MAP00001.ddm");
            run.Key(ui::VK_RETURN);
            ASSERT_TRUE(run.PumpUntil([] { return bool(GetWindowOfKind(WindowKind::MapWnd)); }, 20));
            GameWorld* world = CurrentGameWorld();
            PrepareSinglePlay(*world->tables, 0);
            PutFightMine(0);
            PutFightOther(0);
            world->clock->SetJournalTap([&](std::span<const std::uint8_t>) {
                if (GetPendingNetAction() != kNetActionNone) stepsWithQuitPending.fetch_add(1);
            });
            ui::PostMessage(frame, WM_START_GAME, 0, 0);
            ASSERT_TRUE(run.PumpUntil([] { return IsClockRunning() != 0; }, 10));
            const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
            mapview::MapViewContext* ctx = mapview::GetMapViewContext(map);
            ASSERT_NE(ctx, nullptr);
            rules::TroopCursor t(*world->tables);
            std::uint16_t troop = rules::kNoTroop;
            for (std::uint16_t i = 0; i < rules::kTroopsPerCountry && troop == rules::kNoTroop; ++i) {
                if (IsGroundTroopFor(t, ctx, i, 0x0002)) troop = i;
            }
            ASSERT_NE(troop, rules::kNoTroop);
            {
                testing::ParkedClock parked;
                t.Select(troop);
                const ui::Point at = CentreOnHex(map, ctx, t.GetHexValue());
                run.screen->Click(at.x, at.y);
                ASSERT_TRUE(run.PumpUntil([] { return mapview::GetTroopSelection().count == 1; }, 10));
            }
            EXPECT_NE(world->simulation->GetBusyMask() & (1u << sim::kBusySelecting), 0u) << "the selection holds the clock";

            // The window's close box, then Yes; the message loop takes it from here.
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
            run.Key(ui::VK_RETURN);
            drove = true;
        },
        60);
    EXPECT_TRUE(drove);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.steps, StartAndStop());
    EXPECT_EQ(stepsWithQuitPending.load(), 0) << "the quit waited for a clock step";
}

TEST(GameProgram, ClosingWithoutAGameEndsAtOnce) {
    ProgramRun run;
    const int code = run.Run([&](ui::Hwnd frame) {
        // No: the frame stays.
        run.screen->Text("n");
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Pump();
        EXPECT_TRUE(ui::IsWindow(frame));
        EXPECT_EQ(GetPendingNetAction(), 0);
        // Yes: no clock runs, so nothing would ever carry a pending quit out.
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.steps, StartAndStop());
}

// The opening program runs from the program directory and is waited for before the frame is
// shown; one that cannot be started leaves the start-up going on. While it runs nothing of the
// game is on the screen: the screen window, made hidden, comes with the first window after it.
TEST(GameProgram, WaitsForTheOpeningProgramBeforeShowingTheFrame) {
    for (const bool startable : {true, false}) {
        ProgramRun run;
        const std::filesystem::path dir(run.options.programDirectory);
        const std::filesystem::path opening = dir / kOpeningProgram;
        std::filesystem::remove(opening);
        if (startable) {
            std::ofstream(opening) << "#!/bin/sh\nsleep 0.3\necho ended > opening-ended\n";
            std::filesystem::permissions(opening, std::filesystem::perms::owner_all);
        }
        const auto makeScreen = run.options.makeBackend;
        run.options.makeBackend = [&](std::string* error) {
            std::unique_ptr<ui::Backend> b = makeScreen(error);
            run.screen->SetScreenWindowShown(false);
            return b;
        };
        int openings = 0;
        bool shownDuringOpening = true;
        std::vector<std::string> windowsDuringOpening;
        run.options.runOpening = [&](const std::string& programDirectory) {
            ++openings;
            shownDuringOpening = run.screen->ScreenWindowShown();
            for (ui::Hwnd w = ui::GetTopWindow({}); w; w = ui::GetWindow(w, ui::GW_HWNDNEXT)) {
                if (ui::IsWindowVisible(w)) windowsDuringOpening.push_back(ui::GetClassName(w));
            }
            return RunOpeningPlayer(programDirectory);
        };
        bool endedBeforeFrame = false;
        bool shownWithFrame = false;
        const int code = run.Run([&](ui::Hwnd frame) {
            shownWithFrame = run.screen->ScreenWindowShown();
            endedBeforeFrame = std::filesystem::exists(dir / "opening-ended");
            run.Key(ui::VK_RETURN);
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(openings, 1);
        EXPECT_EQ(endedBeforeFrame, startable);
        EXPECT_FALSE(shownDuringOpening) << "the game's screen window stood behind the opening";
        EXPECT_EQ(windowsDuringOpening, std::vector<std::string>{});
        EXPECT_TRUE(shownWithFrame);
        std::vector<std::string> expected = StartAndStop();
        expected.insert(std::find(expected.begin(), expected.end(), "sound"), "opening");
        EXPECT_EQ(run.steps, expected) << (startable ? "opening ran" : "opening missing");
    }
}

// A copy killed inside a write leaves its temporary (as large as the file) and, in the editor,
// its snapshots; the next start clears them from the game's folders before anything is written,
// while what a running program is writing stays.
TEST(GameProgram, TheStartClearsWhatKilledWritersLeftBehind) {
    ProgramRun run;
    const std::filesystem::path dir(run.options.programDirectory);
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const pid_t live = ::fork();
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto temporary = [](const char* target, pid_t pid, int n) {
        return "." + std::string(target) + "." + std::to_string(pid) + "." + std::to_string(n) + ".tmp";
    };
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path work = dir / "work";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(dir / "SAVE");
    const std::vector<std::filesystem::path> debris = {
        dir / "SAVE" / temporary("G1.ddg", dead, 0), dir / temporary("ZV6WIN.INI", dead, 3),
        work / ("zvundo-" + std::to_string(dead) + ".tmp"), work / temporary("zvredo-1.tmp", dead, 1)};
    const std::vector<std::filesystem::path> kept = {dir / "SAVE" / temporary("G2.ddg", live, 0),
                                                     work / ("zvundo-" + std::to_string(live) + ".tmp"),
                                                     dir / "SAVE" / "G3.ddg"};
    for (const auto& path : debris) std::ofstream(path) << std::string(4096, 's');
    for (const auto& path : kept) std::ofstream(path) << "k";
    // The editor's snapshots lie in the folder the program starts in.
    std::filesystem::current_path(work);
    std::vector<std::string> left;
    run.Run([&](ui::Hwnd frame) {
        for (const auto& path : debris)
            if (std::filesystem::exists(path)) left.push_back(path.filename().string());
        for (const auto& path : kept)
            if (!std::filesystem::exists(path)) left.push_back("missing " + path.filename().string());
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
    std::filesystem::current_path(here);
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

TEST(GameProgram, EndingTheSessionParksTheClockBeforeTheWorldIsEmptied) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = CurrentGameWorld();
        LoadDefaultMap(world);
        PrepareSinglePlay(*world->tables, 0);
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        ASSERT_TRUE(IsClockRunning());
        run.Key(ui::VK_RETURN);
        EXPECT_EQ(ui::SendMessage(frame, ui::WM_QUERYENDSESSION, 0, 0), 1);
        EXPECT_FALSE(IsClockRunning());
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    EXPECT_EQ(run.steps, StartAndStop());
}

TEST(GameProgram, ASecondCopyEndsAtOnceAndSaysWhy) {
    ProgramRun run;
    core::InstanceLock first;
    ASSERT_TRUE(first.TryAcquire(run.options.instanceName));
    bool screenOpened = false;
    run.options.makeBackend = [&](std::string*) -> std::unique_ptr<ui::Backend> {
        screenOpened = true;
        return nullptr;
    };
    std::vector<std::string> reports;
    run.options.report = [&](const std::string& text) { reports.push_back(text); };
    EXPECT_EQ(run.Run([](ui::Hwnd) { ADD_FAILURE() << "a frame was shown"; }), 0);
    EXPECT_FALSE(screenOpened);
    EXPECT_EQ(run.steps, std::vector<std::string>{"already running"});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("already running (process " + std::to_string(::getpid()) + ")"), std::string::npos)
        << reports[0];
}

// The instance check on its own: the first asker holds the name, a second is refused while the
// first holds it, and the name is free again once the first lets go. The frame's class name is
// the name when none is given.
TEST(GameProgram, TheFirstInstanceHoldsTheNameUntilItLetsGo) {
    const std::string name = "zv6-first-" + std::to_string(::getpid());
    std::unique_ptr<core::InstanceLock> first = IsFirstInstance(name);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsHeld());
    EXPECT_EQ(core::InstanceLock::HolderPid(name), ::getpid());
    EXPECT_FALSE(IsFirstInstance(name)) << "a second copy got the name";
    first.reset();
    EXPECT_TRUE(IsFirstInstance(name));

    core::InstanceLock other;
    if (!other.TryAcquire(GetFrameClassName())) GTEST_SKIP() << "a game runs here";
    EXPECT_FALSE(IsFirstInstance()) << "the frame's class name is not the default";
}

// The screen window grows after the frame was made (a window manager maximises it later): the
// frame, maximised, follows, its tool bar spans it, and the frame's own restore asks the screen
// window to leave its maximised state while the frame keeps covering the screen.
TEST(GameProgram, TheFrameAndItsToolBarFollowTheScreensSize) {
    ProgramRun run;
    const int code = run.Run([&](ui::Hwnd frame) {
        EXPECT_EQ(run.screen->WindowStateRequested(), "maximized");
        const ui::Hwnd bar = GetToolBarWindow();
        ASSERT_TRUE(bar);
        ui::Rect r{};
        ui::GetWindowRect(bar, &r);
        EXPECT_EQ(r.Width(), 1024);
        GameWorld* world = CurrentGameWorld();
        LoadDefaultMap(world);
        PrepareSinglePlay(*world->tables, 0);
        PutFightMine(0);
        PutFightOther(0);
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        ASSERT_TRUE(IsClockRunning());
        run.screen->Resize(1600, 900);
        run.Pump();
        ui::GetWindowRect(frame, &r);
        EXPECT_EQ(r, (ui::Rect{-4, -4, 1604, 904}));
        ui::GetWindowRect(bar, &r);
        EXPECT_EQ(r.Width(), 1600);
        // The panel column reaches the bottom, its background drawn there as higher up.
        const ui::Hwnd column = GetWindowOfKind(WindowKind::PanelManeger);
        ASSERT_TRUE(column && ui::IsWindowVisible(column));
        ui::GetWindowRect(column, &r);
        EXPECT_GE(r.bottom, 900);
        // Compared below the last panel.
        ui::Rect speed{};
        ui::GetWindowRect(GetWindowOfKind(WindowKind::SpeedWnd), &speed);
        ASSERT_LT(speed.bottom + 10, 890);
        EXPECT_EQ(run.screen->PixelAt(r.left + 20, 890),
                  run.screen->PixelAt(r.left + 20, speed.bottom + 10));
        std::string error;
        EXPECT_TRUE(run.screen->WriteScreenshot(testing::ScreenshotPath("zv6_frame_1600x900"), &error)) << error;
        ui::ShowWindow(frame, ui::SW_RESTORE);
        EXPECT_EQ(run.screen->WindowStateRequested(), "normal");
        ui::GetWindowRect(frame, &r);
        EXPECT_EQ(r, (ui::Rect{0, 0, 1600, 900}));
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    EXPECT_EQ(code, 0);
}

// SIGTERM during a game and in the map editor: the program ends as its own quit does, without a
// question, with the clock stopped, the game and the map closed and the windows' settings written,
// and exit code 0.
TEST(GameProgram, ASignalEndsAGameOrTheEditorWithoutAskingAndInOrder) {
    for (const bool game : {true, false}) {
        ProgramRun run;
        const std::filesystem::path ini = std::filesystem::path(run.options.programDirectory) / "ZV6WIN.INI";
        bool signalled = false;
        const int code = run.Run([&](ui::Hwnd frame) {
            if (game) {
                GameWorld* world = CurrentGameWorld();
                LoadDefaultMap(world);
                PrepareSinglePlay(*world->tables, 0);
                PutFightMine(0);
                PutFightOther(0);
                ui::SendMessage(frame, WM_START_GAME, 0, 0);
                ASSERT_TRUE(IsClockRunning());
                // The speed the player set is one of the settings the end writes.
                ui::SendMessage(GetWindowOfKind(WindowKind::SpeedWnd), WM_SET_GAME_SPEED, 3, 0);
            } else {
                run.MenuKeys('F', 'O');
                run.screen->Text("MAP00001.ddm");
                run.Key(ui::VK_RETURN);
                ASSERT_TRUE(run.PumpUntil([] { return bool(GetWindowOfKind(WindowKind::MapWnd)); }, 20));
                ASSERT_TRUE(IsDocumentMode());
            }
            std::filesystem::remove(ini);
            signalled = true;
            ::kill(::getpid(), SIGTERM);
        });
        ASSERT_TRUE(signalled);
        EXPECT_EQ(code, 0) << (game ? "game" : "editor");
        std::vector<std::string> expected = StartAndStop();
        expected.insert(std::find(expected.begin(), expected.end(), "sound stopped"), "terminated");
        EXPECT_EQ(run.steps, expected);
        EXPECT_FALSE(IsSimulationThreadStarted());
        EXPECT_FALSE(IsClockRunning());
        EXPECT_EQ(CurrentGameWorld(), nullptr);
        // The windows wrote their settings on the way out (the game's speed; the map window the
        // editor opened a map in writes the speed panel's too), into a whole file.
        std::ifstream in(ini);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find(game ? "GameSpeed=3" : "GameSpeed="), std::string::npos) << text;
    }
}

// A lobby start that joins a session nobody holds yet waits in the lobby wait dialog: it is drawn
// over the screen, and キャンセル ends the wait; the program then says it could not join and ends.
std::vector<std::string> gLobbyScreens;
ui::HeadlessBackend* gLobbyScreen = nullptr;

// A window's caption and its children's texts, each followed by "|".
std::string WindowTexts(ui::Hwnd window) {
    std::string lines = core::SjisToUtf8(ui::GetWindowText(window)) + "|";
    for (ui::Hwnd c : ui::WindowManager::Current()->GetChildren(window)) {
        lines += core::SjisToUtf8(ui::GetWindowText(c)) + "|";
    }
    return lines;
}

TEST(GameProgram, ALobbyJoinWaitsInItsDialogWhichCancelEnds) {
    ProgramRun run;
    ::setenv("ZV6_LOBBY", "join;127.0.0.1;9;guest", 1);
    gLobbyScreens.clear();
    const auto collect = run.options.trace;
    run.options.trace = [&](std::string_view step) {
        collect(step);
        if (step != "frame") return;
        gLobbyScreen = run.screen;
        run.screen->SetAutoAdvance(true);
        // Inside the dialog's loop (and the box's after it): what is up, read and answered.
        ui::SetTimer({}, 0, 1000, [](ui::Hwnd, uint32_t, uintptr_t, uint32_t) {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active) return;
            const std::string lines = WindowTexts(active);
            if (!gLobbyScreens.empty() && gLobbyScreens.back() == lines) return;
            gLobbyScreens.push_back(lines);
            std::string error;
            gLobbyScreen->WriteScreenshot(testing::ScreenshotPath("zv6_lobby_wait_" + std::to_string(gLobbyScreens.size())),
                                          &error);
            if (const ui::Hwnd cancel = ui::GetDlgItem(active, ui::IDCANCEL); cancel && gLobbyScreens.size() == 1) {
                ui::Rect r{};
                ui::GetWindowRect(cancel, &r);
                gLobbyScreen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            } else {
                gLobbyScreen->KeyDown(ui::VK_RETURN);
                gLobbyScreen->KeyUp(ui::VK_RETURN);
            }
        });
    };
    const int code = run.Run([](ui::Hwnd) { ADD_FAILURE() << "the frame was shown"; }, 60);
    ::unsetenv("ZV6_LOBBY");
    EXPECT_EQ(code, 0);
    ASSERT_EQ(gLobbyScreens.size(), 2u);
    EXPECT_NE(gLobbyScreens[0].find("ゲームへの接続を待っています"), std::string::npos) << gLobbyScreens[0];
    EXPECT_NE(gLobbyScreens[0].find("キャンセル"), std::string::npos) << gLobbyScreens[0];
    // The box "セッションに参加できませんでした。" (its text is drawn, not a child's), under the
    // game's title, answered with Enter; the start-up ends there.
    EXPECT_EQ(gLobbyScreens[1], core::SjisToUtf8(GetFrameTitle()) + "|OK|");
    EXPECT_EQ(run.steps.back(), "frame");
}

// A lobby setting that cannot be read gives the same box, and the error output says what is
// wrong with the setting.
TEST(GameProgram, AMalformedLobbySettingSaysWhyOnTheErrorOutput) {
    ProgramRun run;
    ::setenv("ZV6_LOBBY", "join;127.0.0.1;notaport;X", 1);
    gLobbyScreens.clear();
    std::vector<std::string> reports;
    run.options.report = [&](const std::string& text) { reports.push_back(text); };
    const auto collect = run.options.trace;
    run.options.trace = [&](std::string_view step) {
        collect(step);
        if (step != "frame") return;
        gLobbyScreen = run.screen;
        run.screen->SetAutoAdvance(true);
        ui::SetTimer({}, 0, 500, [](ui::Hwnd, uint32_t, uintptr_t, uint32_t) {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active) return;
            gLobbyScreens.push_back(WindowTexts(active));
            gLobbyScreen->KeyDown(ui::VK_RETURN);
            gLobbyScreen->KeyUp(ui::VK_RETURN);
        });
    };
    const int code = run.Run([](ui::Hwnd) { ADD_FAILURE() << "the frame was shown"; }, 60);
    ::unsetenv("ZV6_LOBBY");
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(gLobbyScreens.empty());
    EXPECT_EQ(gLobbyScreens[0], core::SjisToUtf8(GetFrameTitle()) + "|OK|");
    EXPECT_EQ(reports,
              std::vector<std::string>{
                  "the lobby setting ZV6_LOBBY=\"join;127.0.0.1;notaport;X\" cannot be read: "
                  "the port \"notaport\" is not a number from 1 to 65535"});
}

// A file where a folder of the game belongs: the program says so, in the same words as every
// other place that makes a folder, not the system's word for whichever call met the file.
TEST(GameProgram, AFolderThatIsAFileIsNamedAsSuch) {
    ProgramRun run;
    const std::filesystem::path dir(run.options.programDirectory);
    std::filesystem::remove(dir / "USER");
    run.dir.Put("USER", std::vector<std::uint8_t>{1});
    run.dir.Put("SAVE", std::vector<std::uint8_t>{1});
    std::vector<std::string> reports;
    run.options.report = [&](const std::string& text) { reports.push_back(text); };
    EXPECT_EQ(run.Run([](ui::Hwnd frame) { ui::PostMessage(frame, WM_EXIT_GAME, 0, 0); }), 0);
    std::vector<std::string> expected;
    for (const char* folder : {"SAVE", "USER"})
        expected.push_back("cannot make the folder " + core::ShownPath((dir / folder).string()) +
                           " (a file of that name is in the way)");
    EXPECT_EQ(reports, expected);
}

TEST(GameProgram, NoScreenIsReportedNotCrashed) {
    ProgramRun run;
    std::string told;
    run.options.report = [&](const std::string& text) { told = text; };
    run.options.makeBackend = [](std::string* error) -> std::unique_ptr<ui::Backend> {
        *error = "no display; try xvfb-run";
        return nullptr;
    };
    EXPECT_EQ(run.Run(nullptr), 1);
    EXPECT_EQ(told, "no display; try xvfb-run");
}

TEST(GameProgram, ScreenWarnings) {
    const struct {
        int w, h, bits;
        const char* text;
    } cases[] = {
        {1024, 768, 8, "256色環境では動作しません。16bit High Color以上の環境で起動してください。"},
        {640, 480, 16, "640x480環境では動作しません。800x600以上の環境で起動してください。"},
        {640, 480, 8, "640x480,256色環境では動作しません。800x600, 16bit High Color以上の環境で起動してください。"},
        {800, 599, 32, "640x480環境では動作しません。800x600以上の環境で起動してください。"},
        {800, 600, 16, ""},
        {1920, 1080, 32, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayModeWarning(c.w, c.h, c.bits), c.text) << c.w << "x" << c.h << "x" << c.bits;
    }
}

// A screen of the given size on which the first box of the start-up is answered.
void AnswerTheFirstBox(ProgramRun& run, int width, int height) {
    run.options.makeBackend = [&run, width, height](std::string*) -> std::unique_ptr<ui::Backend> {
        auto b = std::make_unique<ui::HeadlessBackend>(width, height);
        run.screen = b.get();
        // Esc would not close a lone OK box; Enter does.
        b->KeyDown(ui::VK_RETURN);
        b->KeyUp(ui::VK_RETURN);
        return b;
    };
}

TEST(GameProgram, ASmallScreenShowsTheWarningAndEnds) {
    ProgramRun run;
    AnswerTheFirstBox(run, 640, 480);
    EXPECT_EQ(run.Run([](ui::Hwnd) { ADD_FAILURE() << "a frame was shown"; }), 0);
    EXPECT_EQ(run.steps, (std::vector<std::string>{"mutex", "screen"}));
}

// Rule tables the game cannot hold end the start-up before any window, in a box and a report
// naming the file, the record and the field.
TEST(GameProgram, ImpossibleRuleTablesAreToldAtStartUp) {
    rules::TableDirectory sound;
    ASSERT_TRUE(sound.LoadAllTables(ZV_PROGRAM_DIR));
    const auto cases = rules::testing::ImpossibleRuleTableSpoils(sound);
    ASSERT_FALSE(cases.empty());
    const auto& c = cases.front();
    ProgramRun run;
    const std::filesystem::path table = std::filesystem::path(run.dir.Path()) / c.file;
    std::filesystem::remove(table);
    std::ifstream in(std::filesystem::path(ZV_PROGRAM_DIR) / c.file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    c.spoil(bytes);
    std::ofstream(table, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<std::string> reports;
    run.options.report = [&](const std::string& text) { reports.push_back(text); };
    AnswerTheFirstBox(run, 1024, 768);
    EXPECT_EQ(run.Run([](ui::Hwnd) { ADD_FAILURE() << "a frame was shown"; }), 0);
    EXPECT_EQ(run.steps, (std::vector<std::string>{"mutex", "screen"}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(c.file + " "), std::string::npos) << reports[0];
    EXPECT_TRUE(rules::testing::NamesRecord(reports[0], c.record)) << reports[0];
    EXPECT_NE(reports[0].find(c.field), std::string::npos) << reports[0];
}

// The boxes the start-up showed, read from a timer inside each box's loop and answered OK.
struct StartUpBox {
    std::string caption, text;  // UTF-8
    bool owned = false, ok = false, cancel = false;
    bool operator==(const StartUpBox&) const = default;
};
void PrintTo(const StartUpBox& b, std::ostream* os) {
    *os << "{" << b.caption << ", " << b.text << (b.owned ? ", owned" : "") << (b.ok ? ", OK" : "")
        << (b.cancel ? ", Cancel" : "") << "}";
}
std::vector<StartUpBox> gStartUpBoxes;
void ReadStartUpBox(ui::Hwnd, uint32_t, uintptr_t, uint32_t) {
    const ui::Hwnd box = ui::GetActiveWindow();
    if (!box || ui::GetMessageBoxText(box).empty()) return;
    gStartUpBoxes.push_back({core::SjisToUtf8(ui::GetWindowText(box)), core::SjisToUtf8(ui::GetMessageBoxText(box)),
                             bool(ui::GetWindow(box, ui::GW_OWNER)), bool(ui::GetDlgItem(box, ui::IDOK)),
                             bool(ui::GetDlgItem(box, ui::IDCANCEL))});
    ui::SendMessage(box, ui::WM_COMMAND, ui::IDOK, 0);
}

// A program directory without the button sheet Btn_gun.bmp: the start-up says so in two boxes
// captioned "OpenDIB", each with only an OK button and no owner, first the name, then the read
// failure; the program goes on to its frame.
TEST(GameProgram, AMissingButtonSheetIsToldInTwoBoxesAndTheProgramGoesOn) {
    ProgramRun run;
    std::filesystem::remove(std::filesystem::path(run.dir.Path()) / "Btn_gun.bmp");
    gStartUpBoxes.clear();
    run.options.trace = [&run](std::string_view step) {
        run.steps.emplace_back(step);
        if (step != "screen") return;
        run.screen->SetAutoAdvance(true);
        ui::SetTimer({}, 98, 30, ReadStartUpBox);
    };
    bool shown = false;
    EXPECT_EQ(run.Run([&](ui::Hwnd frame) {
        shown = true;
        ui::KillTimer({}, 98);
        run.screen->SetAutoAdvance(false);
        ui::PostMessage(frame, zv::WM_EXIT_GAME, 0, 0);
    }), 0);
    EXPECT_TRUE(shown) << "the program goes on";
    EXPECT_EQ(run.steps, StartAndStop());
    const std::vector<StartUpBox> expected = {{"OpenDIB", "オープン失敗 Btn_gun.bmp", false, true, false},
                                              {"OpenDIB", "リード失敗", false, true, false}};
    EXPECT_EQ(gStartUpBoxes, expected);
}

namespace deployment {

// The deployment dialog is modal inside the game start: a timer acts in its loop.
std::function<void()> gAct;
void ActInDeploymentDialog(ProgramRun& run, std::function<void()> act) {
    run.screen->SetAutoAdvance(true);
    gAct = std::move(act);
    ui::SetTimer({}, 97, 50, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
        if (!organize::GetOrganizeState().dialog) return;
        ui::KillTimer({}, id);
        if (auto pending = std::exchange(gAct, nullptr)) pending();
    });
}

// A click on a button of the dialog; `answer` (a key) is queued behind it for the box it opens.
void ClickButton(ProgramRun& run, int id, std::uint32_t answer = 0) {
    ui::Rect r{};
    ui::GetWindowRect(ui::GetDlgItem(organize::GetOrganizeState().dialog, id), &r);
    run.screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (answer) run.Key(answer);
    run.Pump();
}

// A single game of the default map with deployment: country 0 deploys the default corps.
void PrepareDeployment(GameWorld* world) {
    LoadDefaultMap(world);
    PrepareSinglePlay(*world->tables, 0);
    using G = rules::GameSettingsRecord;
    std::uint8_t* s = world->tables->GetTableBase(rules::TableId::GameSettings);
    rules::WriteS32(s, G::kDeployment, 1);
    std::strcpy(reinterpret_cast<char*>(s + G::CountryEntry(0) + G::kEntryCorpsFile), "useFrc00.prm");
}

}  // namespace deployment

TEST(GameProgram, ASingleGameWithDeploymentStartsFromTheDeploymentDialog) {
    ProgramRun run;
    int troopsInDialog = 0;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = CurrentGameWorld();
        deployment::PrepareDeployment(world);
        deployment::ActInDeploymentDialog(run, [&] {
            troopsInDialog = int(ui::SendMessage(
                ui::GetDlgItem(ui::GetDlgItem(organize::GetOrganizeState().dialog, organize::kIdListTabs),
                               organize::kIdTroopList),
                ui::LVM_GETITEMCOUNT, 0, 0));
            deployment::ClickButton(run, organize::kIdAutoDeploy);
            std::string error;
            EXPECT_TRUE(run.screen->WriteScreenshot(testing::ScreenshotPath("zv6_deployment"), &error)) << error;
            deployment::ClickButton(run, organize::kIdGameStart);
        });
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        EXPECT_GT(troopsInDialog, 0) << "the corps file was not loaded for the deployment";
        EXPECT_TRUE(IsClockRunning());
        EXPECT_TRUE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_EQ(organize::PlayerHasHQOnMap(), 1);
        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    EXPECT_EQ(run.steps, StartAndStop());
}

// タイトルに戻る answered Yes, or the close box, which asks nothing: the game start goes back to
// the title.
ui::Hwnd gDeploymentDialog{};
bool* gAskedOverDeployment = nullptr;

TEST(GameProgram, LeavingTheDeploymentDialogReturnsToTheTitle) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "タイトルに戻る");
        ProgramRun run;
        std::vector<ui::LParam> returns;
        bool asked = false;
        run.Run([&](ui::Hwnd frame) {
            SetFrameCommandHandler(kReturnToTitleCommand, [&](ui::Hwnd, ui::WParam, ui::LParam l) {
                returns.push_back(l);
                return ui::LResult(0);
            });
            deployment::PrepareDeployment(CurrentGameWorld());
            deployment::ActInDeploymentDialog(run, [&] {
                const ui::Hwnd dialog = organize::GetOrganizeState().dialog;
                if (!closeBox) {
                    deployment::ClickButton(run, organize::kIdReturnToTitle, ui::VK_RETURN);
                    return;
                }
                // A box over the deployment is noted and answered Yes.
                gDeploymentDialog = dialog;
                gAskedOverDeployment = &asked;
                ui::SetTimer({}, 96, 20, [](ui::Hwnd, uint32_t, uintptr_t, uint32_t) {
                    const ui::Hwnd active = ui::GetActiveWindow();
                    if (!active || active == gDeploymentDialog || ui::GetClassName(active) != ui::kDialogClass)
                        return;
                    *gAskedOverDeployment = true;
                    ui::SendMessage(active, ui::WM_COMMAND, ui::IDYES, 0);
                });
                ui::PostMessage(dialog, ui::WM_CLOSE, 0, 0);
            });
            ui::SendMessage(frame, WM_START_GAME, 0, 0);
            ui::KillTimer({}, 96);
            SetFrameCommandHandler(kReturnToTitleCommand, nullptr);
            EXPECT_EQ(returns, std::vector<ui::LParam>{2});
            EXPECT_FALSE(IsClockRunning());
            EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
            run.Key(ui::VK_RETURN);
            ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        });
        EXPECT_FALSE(asked);
        EXPECT_EQ(run.steps, StartAndStop());
    }
}

// A title window standing in for the set-up module's: counts the starts it is told.
int gTitleStarts = 0;
ui::LResult TitleSpyProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_TITLE_START) ++gTitleStarts;
    return ui::DefWindowProc(h, msg, w, l);
}

// What the debug check shows, in order, each dialog answered as it comes.
std::vector<std::string> gDebugDialogs;
void AnswerDebugDialogs(ui::Hwnd, uint32_t, uintptr_t, uint32_t) {
    const ui::Hwnd active = ui::GetActiveWindow();
    if (!active || ui::GetClassName(active) != "#32770") return;
    const bool owned = static_cast<bool>(ui::GetWindow(active, ui::GW_OWNER));
    if (ui::GetDlgItem(active, panels::IDC_ALLIANCE_OK)) {
        // Country 1 proposes: its own box is neither on nor off.
        const bool own =
            ui::IsDlgButtonChecked(active, panels::IDC_ALLIANCE_BOX0 + 1) == ui::BST_INDETERMINATE;
        gDebugDialogs.push_back(std::string("alliance") + (own ? " for 1" : "") +
                                (owned ? " owned" : ""));
        ui::SendMessage(active, ui::WM_COMMAND, ui::IDCANCEL, 0);
    } else if (const ui::Hwnd text = ui::GetDlgItem(active, panels::IDC_APPROVAL_TEXT)) {
        gDebugDialogs.push_back(core::SjisToUtf8(ui::GetWindowText(text)) +
                                (owned ? " owned" : ""));
        ui::SendMessage(active, ui::WM_COMMAND, ui::IDCANCEL, 0);
    }
}

// The commands no shipped menu carries, sent as WM_COMMAND: a further editor map window, a
// further title window that is not told to start, the deployment dialog of the player's country
// (none for a spectator), and the debug check's alliance and approval dialogs.
TEST(GameProgram, CommandsNoShippedMenuCarriesAreCarriedOut) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        const ui::Hwnd client = GetWindowOfKind(WindowKind::MdiWnd);
        const auto editorMaps = [&] {
            std::vector<ui::Hwnd> maps;
            for (ui::Hwnd c = ui::GetTopWindow(client); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT)) {
                if (ui::GetClassName(c) == mapview::kSelMapEditWindowClass) maps.push_back(c);
            }
            return maps;
        };
        ASSERT_TRUE(editorMaps().empty());
        EXPECT_TRUE(IsFrameCommandAvailable(kCmdMapChooser));
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdMapChooser, 0);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdMapChooser, 0);
        const std::vector<ui::Hwnd> maps = editorMaps();
        ASSERT_EQ(maps.size(), 2u);
        for (ui::Hwnd m : maps) EXPECT_TRUE(ui::IsWindowVisible(m));
        EXPECT_EQ(ui::GetClassName(GetWindowOfKind(WindowKind::MapWnd)),
                  mapview::kSelMapEditWindowClass);
        for (ui::Hwnd m : maps) ui::SendMessage(client, ui::WM_MDIDESTROY, ui::WParam(m.value), 0);
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));

        // No title module here: the command is live and makes nothing.
        EXPECT_TRUE(IsFrameCommandAvailable(kCmdTitleScreen));
        const ui::Hwnd before = CurrentTitleWindow();
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdTitleScreen, 0);
        EXPECT_EQ(CurrentTitleWindow(), before);
        ui::WindowClass spy;
        spy.name = "TitleSpy";
        spy.proc = TitleSpyProc;
        ui::RegisterClass(spy);
        SetTitleWindowFactory([](ui::Hwnd owner, bool) {
            return ui::CreateWindowEx(0, "TitleSpy", "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 100,
                                      100, owner, 0, nullptr, nullptr);
        });
        gTitleStarts = 0;
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdTitleScreen, 0);
        const ui::Hwnd title = CurrentTitleWindow();
        ASSERT_TRUE(title);
        EXPECT_EQ(ui::GetClassName(title), "TitleSpy");
        EXPECT_EQ(gTitleStarts, 0) << "a further title window is not started";
        ui::DestroyWindow(title);
        SetTitleWindowFactory(nullptr);

        GameWorld* world = CurrentGameWorld();
        deployment::PrepareDeployment(world);
        for (const int player : {6, 2}) {
            SCOPED_TRACE(player);
            fw::SetPlayerCountry(player);
            EXPECT_TRUE(IsFrameCommandAvailable(kCmdPlacement)) << "a spectator's does nothing";
            int deploying = -1;
            deployment::ActInDeploymentDialog(run, [&] {
                deploying = organize::GetOrganizeState().playerCountry;
                deployment::ClickButton(run, organize::kIdReturnToTitle, ui::VK_RETURN);
            });
            ui::SendMessage(frame, ui::WM_COMMAND, kCmdPlacement, 0);
            ui::KillTimer({}, 97);
            EXPECT_EQ(deploying, player <= 3 ? player : -1);
        }
        fw::SetPlayerCountry(6);

        gDebugDialogs.clear();
        run.screen->SetAutoAdvance(true);
        ui::SetTimer({}, 95, 20, AnswerDebugDialogs);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdDebugCheck, 0);
        ui::KillTimer({}, 95);
        EXPECT_EQ(gDebugDialogs,
                  (std::vector<std::string>{"alliance for 1",
                                            "TESTから同盟締結の申し入れがありました。 owned"}));

        run.Key(ui::VK_RETURN);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(run.steps, StartAndStop());
}

// A corps file that cannot be read is told; the slot keeps what it had and the deployment
// still opens on it.
TEST(GameProgram, AnUnreadableCorpsFileIsToldAndLeavesTheSlot) {
    ProgramRun run;
    // A corps folder of the run's own, with a damaged file beside the default corps.
    const std::filesystem::path user = std::filesystem::path(run.dir.Path()) / "USER";
    std::filesystem::remove(user);
    std::filesystem::create_directory(user);
    std::filesystem::copy_file(std::filesystem::path(ZV_PROGRAM_DIR) / "USER" / "useFrc00.prm", user / "useFrc00.prm");
    std::ofstream(user / "broken.prm", std::ios::binary) << "not a corps";
    std::string boxCaption;
    std::vector<std::uint8_t> slotBefore, slotAfter;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = CurrentGameWorld();
        deployment::PrepareDeployment(world);
        using G = rules::GameSettingsRecord;
        std::uint8_t* settings = world->tables->GetTableBase(rules::TableId::GameSettings);
        std::strcpy(reinterpret_cast<char*>(settings + G::CountryEntry(0) + G::kEntryCorpsFile), "broken.prm");
        rules::ForceCursor slot(*world->tables, 0);
        slot.SelectSlot(0);
        slotBefore.assign(slot.GetForceRecord()->data(), slot.GetForceRecord()->data() + rules::kForceRecordSize);
        // The box comes first, inside the start: read its caption, answer it.
        static std::string* caption = nullptr;
        static ui::Hwnd frameWindow{};
        caption = &boxCaption;
        frameWindow = frame;
        ui::SetTimer({}, 98, 50, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            // Only a box before the deployment dialog counts.
            if (organize::GetOrganizeState().dialog) {
                ui::KillTimer({}, id);
                return;
            }
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active || active == frameWindow) return;
            ui::KillTimer({}, id);
            *caption = core::SjisToUtf8(ui::GetWindowText(active));
            ui::SendMessage(active, ui::WM_COMMAND, ui::IDOK, 0);
        });
        run.screen->SetAutoAdvance(true);
        deployment::ActInDeploymentDialog(run, [&] {
            slot.SelectSlot(0);
            slotAfter.assign(slot.GetForceRecord()->data(), slot.GetForceRecord()->data() + rules::kForceRecordSize);
            deployment::ClickButton(run, organize::kIdReturnToTitle, ui::VK_RETURN);
        });
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
    EXPECT_EQ(boxCaption, kGameTitleUtf8) << "no box told of the damaged corps file";
    EXPECT_EQ(slotAfter, slotBefore);
    EXPECT_EQ(run.steps, StartAndStop());
}

}  // namespace
}  // namespace zv::shell
