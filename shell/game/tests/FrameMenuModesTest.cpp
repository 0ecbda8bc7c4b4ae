// The frame's menu bars as the player sees them, each popup opened with a click on its title:
// which items are greyed with no map, with a map in the editor and during a game, and the 地図
// popup's marks in a game, at its start and after a saved game was loaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/context/GameEvents.h"
#include "rules/files/MapFiles.h"
#include "rules/records/GameSettingsCursor.h"
#include "shell/Settings.h"
#include "shell/WindowRegistry.h"
#include "shell/game/EditorCommands.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/tests/DefaultGame.h"
#include "shell/game/tests/MenuProbe.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell {
namespace {

using testing::MenuProbe;
using testing::PopupLook;
using testing::ProgramRun;
using testing::StartDefaultGame;

// One popup of the bar: its title and the items that must be greyed; every other item of it
// must be enabled. `shut`: the title itself is greyed and the popup does not open.
struct PopupWant {
    const char* title;
    std::set<int> greyed;
    bool shut = false;
};

void ExpectBar(ProgramRun& run, ui::Hwnd frame, const char* mode, const std::vector<PopupWant>& bar) {
    SCOPED_TRACE(mode);
    MenuProbe probe(run);
    ASSERT_EQ(ui::GetMenuItemCount(ui::GetMenu(frame)), static_cast<int>(bar.size()));
    for (int pos = 0; pos < static_cast<int>(bar.size()); ++pos) {
        const PopupWant& want = bar[static_cast<size_t>(pos)];
        SCOPED_TRACE(want.title);
        EXPECT_EQ(core::SjisToUtf8(ui::GetMenuString(ui::GetMenu(frame), static_cast<uint32_t>(pos), ui::MF_BYPOSITION)),
                  want.title);
        PopupLook look;
        const bool open = probe.Look(frame, pos, &look);
        EXPECT_EQ(open, !want.shut);
        if (!open) continue;
        for (const auto& [id, item] : look) EXPECT_EQ(item.greyed, want.greyed.count(id) != 0) << id;
        for (int id : want.greyed) EXPECT_TRUE(look.count(id)) << id << " is not on the popup";
    }
}

// The editor's bar: ﾌｧｲﾙ, 編集, 表示, 地図, ヘルプ; the game's: ﾌｧｲﾙ, 表示, 地図, ヘルプ. Greyed are
// the document's items and the third popup while no document is open, Undo and Redo while they
// have no step, the editing commands that change the tables while no map is in the editor and
// the map file's saves during a game; every other item is live.
TEST(FrameMenuModes, EveryItemIsEnabledAsItsModeWants) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        // No map: the document's items (閉じる, 上書き保存, 名前を付けて保存) and the third
        // popup as a whole are greyed; Undo and Redo, which have no step; and what would change
        // the tables with no map to edit (マップ設定, ﾌｧｲﾙ内部隊データ削除).
        ExpectBar(run, frame, "no map",
                  {{"ﾌｧｲﾙ(&F)", {40009, 40010, 40011}},
                   {"編集(&E)", {40013, 40062, 40014, 40099}},
                   {"表示(&L)", {}, true},
                   {"地図(&M)", {}},
                   {"ヘルプ", {}}});

        // A new map in the editor: everything but the step back and forward (nothing was
        // painted yet); the tool and terrain palettes and the terrain sheet are live, though
        // this editor has none of them to show.
        run.screen->SetAutoAdvance(true);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdNewMap, 0);
        run.screen->SetAutoAdvance(false);
        ASSERT_TRUE(IsEditorMapOpen());
        ExpectBar(run, frame, "editor",
                  {{"ﾌｧｲﾙ(&F)", {}},
                   {"編集(&E)", {40013, 40062}},
                   {"表示(&L)", {}},
                   {"地図(&M)", {}},
                   {"ヘルプ", {}}});
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdCloseMapDocument, 0);
        ASSERT_FALSE(GetWindowOfKind(WindowKind::MapWnd));

        // A game: the game's bar, every item live but the map file's saves, which would write
        // the running game over the file last chosen (after a save, the game's own save).
        StartDefaultGame(frame);
        ASSERT_TRUE(IsGamePlaying());
        ExpectBar(run, frame, "single game",
                  {{"ﾌｧｲﾙ(&F)", {40010, 40011}},
                   {"表示(&L)", {}},
                   {"地図(&M)", {}},
                   {"ヘルプ", {}}});
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The 地図 popup of a game marks the map's display kind, the hex frames and supply routes it
// draws and the open overview: at the start of a game from the settings file, and again after a
// saved game was loaded, whatever the bar carried before.
TEST(FrameMenuModes, TheMapPopupMarksWhatTheGameMapShows) {
    ProgramRun run;
    const std::filesystem::path save = std::filesystem::path(run.options.programDirectory) / "SAVE";
    std::filesystem::remove(save);
    std::filesystem::create_directory(save);
    run.Run([&](ui::Hwnd frame) {
        MenuProbe probe(run);
        const auto expectMarks = [&](const char* when, int style, bool frames, bool supply) {
            SCOPED_TRACE(when);
            PopupLook look;
            ASSERT_TRUE(probe.Look(frame, 2, &look));
            for (int id = kCmdStyleMap; id <= kCmdStyleGreen; ++id) EXPECT_EQ(look[id].checked, id == style) << id;
            EXPECT_EQ(look[kCmdHexFrame].checked, frames);
            EXPECT_EQ(look[kCmdSupplyRoutes].checked, supply);
            const ui::Hwnd overview = GetWindowOfKind(WindowKind::NowGraspWnd);
            EXPECT_EQ(look[kCmdGraspMap].checked, overview && ui::IsWindowVisible(overview)) << "把握ﾏｯﾌﾟ";
        };
        // "Map" 3 is the board style (ボード版風).
        PutMapOption(3);
        PutMapFrame(0);
        PutSupply(0);
        StartDefaultGame(frame);
        ASSERT_TRUE(IsGamePlaying());
        expectMarks("game start", kCmdStyleBoard, false, false);

        // Frames and supply routes on, through the menu, and the game saved.
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdHexFrame, 0);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdSupplyRoutes, 0);
        ASSERT_EQ(GetMapFrame(), 1);
        ASSERT_EQ(GetSupply(), 1);
        run.screen->Text("marks");
        run.Key(ui::VK_RETURN);
        run.Key(ui::VK_RETURN);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdSaveGame, 0);
        ASSERT_TRUE(std::filesystem::exists(save / "marks.ddg"));

        // Back to the title, and the save loaded as the saved-game road loads it.
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdReturnToTitle, 1);
        ASSERT_FALSE(IsGamePlaying());
        GameWorld* world = CurrentGameWorld();
        rules::GameEvents quiet;
        ASSERT_TRUE(rules::LoadSaveGame(*world->tables, quiet, run.options.programDirectory, "marks.ddg"));
        rules::GameSettingsCursor(*world->tables).SetDeployment(0);
        ui::SendMessage(frame, WM_START_GAME, 1, 0);
        ASSERT_TRUE(IsGamePlaying());
        expectMarks("after the load", kCmdStyleBoard, true, true);
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The 表示 popup marks a window while the player can see it. 兵器一覧 is a page of the table group
// (マップ情報): hiding the group hides the page with it, and the page's mark goes too, though the
// page itself was never hidden; showing the group again brings both back.
TEST(FrameMenuModes, AWindowsMarkFollowsWhetherItCanBeSeen) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        PutInfo(0);
        StartDefaultGame(frame);
        ASSERT_TRUE(IsGamePlaying());
        MenuProbe probe(run);
        const ui::Hwnd list = GetWindowOfKind(WindowKind::UnitListWnd);
        const ui::Hwnd group = GetWindowOfKind(WindowKind::TableGroopWnd);
        ASSERT_TRUE(list && group);
        const auto marks = [&](const char* when, bool unitList, bool mapInfo) {
            SCOPED_TRACE(when);
            PopupLook look;
            ASSERT_TRUE(probe.Look(frame, 1, &look));
            EXPECT_EQ(look[kCmdUnitList].checked, unitList) << "兵器一覧";
            EXPECT_EQ(look[kCmdMapInfo].checked, mapInfo) << "マップ情報";
        };
        marks("game start", false, false);
        ASSERT_TRUE(probe.Choose(frame, 1, kCmdUnitList));
        ASSERT_TRUE(ui::IsWindowVisible(group)) << "the page brought its group up";
        marks("兵器一覧 shown", true, true);
        ASSERT_TRUE(probe.Choose(frame, 1, kCmdMapInfo));
        ASSERT_FALSE(ui::IsWindowVisible(group));
        ASSERT_TRUE(ui::GetWindowLong(list, ui::GWL_STYLE) & ui::WS_VISIBLE) << "the page itself stays shown";
        marks("the group hidden", false, false);
        ASSERT_TRUE(probe.Choose(frame, 1, kCmdMapInfo));
        marks("the group shown again", true, true);
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

}  // namespace
}  // namespace zv::shell
