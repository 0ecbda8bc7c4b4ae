// The frame's menu commands as a table: whether each can run with no document, with a map open
// and during a game, and what the ones the frame carries out send.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "platform/core/Sjis.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextDrawObserver.h"
#include "platform/ui/Window.h"
#include "rules/files/CsvExport.h"
#include "rules/files/CsvExportMenu.h"
#include "rules/records/RuleCursors.h"
#include "shell/Settings.h"
#include "shell/ShellTables.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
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

using testing::ProgramRun;
using testing::StartDefaultGame;

// Every message a spy window sees.
std::vector<std::pair<uint32_t, ui::WParam>>* gSeen = nullptr;
ui::LResult SpyProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (gSeen && msg >= ui::WM_USER) gSeen->emplace_back(msg, w);
    if (gSeen && msg == ui::WM_COMMAND) gSeen->emplace_back(msg, w);
    if (msg == ui::WM_COMMAND) return 1;
    return ui::DefWindowProc(h, msg, w, l);
}

struct Row {
    int id;
    bool none, document;
};

// What GetMenuItemID answers for a pop-up or a position without an item.
constexpr uint32_t kNoMenuItem = 0xFFFFFFFFu;

// Every item of every menu bar is a command the frame knows, and its text comes with it.
void CollectItems(ui::Hmenu menu, std::vector<std::pair<int, std::string>>& items) {
    for (int i = 0; i < ui::GetMenuItemCount(menu); ++i) {
        if (const ui::Hmenu sub = ui::GetSubMenu(menu, i)) {
            CollectItems(sub, items);
            continue;
        }
        const uint32_t id = ui::GetMenuItemID(menu, i);
        if (id == 0 || id == kNoMenuItem) continue;
        items.emplace_back(static_cast<int>(id), ui::GetMenuString(menu, static_cast<uint32_t>(i), ui::MF_BYPOSITION));
    }
}

// Every item of every menu bar is a command of the table, but the development bar's overview
// styles, which the frame passes on to DefFrameProc.
TEST(FrameCommands, EveryMenuItemIsACommandOfTheTable) {
    RegisterFrameMenus();
    for (int number : {kMenuMapEditor, kMenuGame, kMenuSystem, kMenuFightDisplay, kMenuSound, kMenuDevelopment}) {
        const ui::Hmenu menu = ui::LoadMenu(nullptr, number);
        ASSERT_TRUE(menu) << number;
        std::vector<std::pair<int, std::string>> items;
        CollectItems(menu, items);
        EXPECT_FALSE(items.empty()) << number;
        for (const auto& [id, text] : items) {
            const bool style = id >= 40101 && id <= 40111;
            EXPECT_EQ(IsFrameCommand(id), !style) << number << ": " << id;
            EXPECT_FALSE(text.empty()) << number << ": " << id;
        }
        ui::DestroyMenu(menu);
    }
    EXPECT_FALSE(IsFrameCommand(40090));  // the panels' own ids reach the frame only as handlers
}

// The development bar's CSV items are the export's own menu: its ids and texts, in its order.
TEST(FrameCommands, CsvItemsAreTheExportsMenu) {
    RegisterFrameMenus();
    const ui::Hmenu menu = ui::LoadMenu(nullptr, kMenuDevelopment);
    ASSERT_TRUE(menu);
    std::vector<std::pair<int, std::string>> items;
    CollectItems(menu, items);
    ui::DestroyMenu(menu);
    // Menus hold their texts in Shift-JIS.
    std::vector<std::pair<int, std::string>> expected;
    for (const rules::CsvExportMenuItem& item : rules::kCsvExportMenu) {
        expected.emplace_back(item.id, core::Utf8ToSjis(item.text));
        EXPECT_TRUE(IsFrameCommand(item.id)) << item.id;
    }
    std::vector<std::pair<int, std::string>> shown;
    for (const auto& item : items) {
        const bool csv = std::any_of(expected.begin(), expected.end(),
                                     [&](const auto& e) { return e.first == item.first; });
        if (csv) shown.push_back(item);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(kCmdCsvDefencKd, 40089);
}

// The boxes of the CSV exports: each one's text is noted and it is answered OK.
std::vector<std::string>* gCsvBoxes = nullptr;
ui::Hwnd gCsvFrame{};
void AnswerCsvBox(ui::Hwnd, uint32_t, uintptr_t, uint32_t) {
    const ui::Hwnd box = ui::GetActiveWindow();
    if (!box || box == gCsvFrame || ui::GetMessageBoxText(box).empty()) return;
    gCsvBoxes->push_back(core::SjisToUtf8(ui::GetMessageBoxText(box)));
    ui::SendMessage(box, ui::WM_COMMAND, ui::IDOK, 0);
}

// The development bar's CSV exports write their files into the program directory whatever the
// current directory is when they are chosen (a file dialog or a list of files may have left
// it elsewhere); nothing is written into the current one.
TEST(FrameCommands, CsvExportsWriteIntoTheProgramDirectoryWhateverTheCurrentOneIs) {
    ProgramRun run;
    const std::filesystem::path program(run.options.programDirectory);
    // Only what the exports write counts: no file of the built program stands in for it.
    for (const rules::CsvExportTable table : rules::kCsvExportTables)
        std::filesystem::remove(program / rules::GetCsvExportInfo(table).fileName);
    rules::testing::TempFolder elsewhere;
    const std::filesystem::path here = std::filesystem::current_path();
    std::vector<std::string> boxes;
    gCsvBoxes = &boxes;
    run.Run([&](ui::Hwnd frame) {
        gCsvFrame = frame;
        std::filesystem::current_path(elsewhere.Path());
        constexpr uintptr_t kAnswer = 0xC5F;
        ui::SetTimer({}, kAnswer, 20, AnswerCsvBox);
        run.screen->SetAutoAdvance(true);
        for (const rules::CsvExportMenuItem& item : rules::kCsvExportMenu)
            ui::SendMessage(frame, ui::WM_COMMAND, ui::WParam(item.id), 0);
        run.screen->SetAutoAdvance(false);
        ui::KillTimer({}, kAnswer);
        std::filesystem::current_path(here);
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    std::filesystem::current_path(here);
    gCsvBoxes = nullptr;
    std::vector<std::string> expectedBoxes;
    for (const rules::CsvExportTable table : rules::kCsvExportTables) {
        const rules::CsvExportInfo& info = rules::GetCsvExportInfo(table);
        expectedBoxes.push_back(info.question);
        expectedBoxes.push_back(info.doneText);
        const std::filesystem::path written = program / info.fileName;
        EXPECT_TRUE(std::filesystem::is_regular_file(written)) << written;
        if (std::filesystem::is_regular_file(written)) {
            EXPECT_GT(std::filesystem::file_size(written), 0u) << written;
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(elsewhere.Path()) / info.fileName))
            << info.fileName << " went into the current directory";
    }
    EXPECT_EQ(boxes, expectedBoxes);
}

TEST(FrameCommands, EnabledStateFollowsTheModeAndTheWindowsThatExist) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        const Row rows[] = {
            // File: the document's items go with the mode.
            {40007, true, true}, {40008, true, true}, {40009, false, true}, {40010, false, true},
            {40011, false, true}, {40012, true, true},
            {40002, true, true},
            // Undo and redo wait for a step; the settings and the deletion of the map's troops
            // for the editor's map; the check and the import are live, the area information a
            // document item.
            {40013, false, false}, {40062, false, false}, {40014, false, true},
            {40015, true, true}, {40080, false, true}, {40099, false, true}, {40097, true, true},
            {40118, true, true}, {40119, true, true}, {40122, true, true},
            // Toggles: the document's windows go with the mode, even the palettes this editor
            // does not have; the lists and the news are always live.
            {40055, false, true}, {40057, false, true}, {40047, false, true}, {40043, false, true},
            {40056, false, true}, {40019, true, true}, {40084, true, true}, {40100, true, true},
            // Forwarded to the map, which is there or not.
            {40116, true, true}, {40058, true, true}, {40072, true, true}, {40039, true, true},
            // Always there.
            {40026, true, true}, {40083, true, true}, {40124, true, true}, {40126, true, true},
            {40048, true, true}, {40027, true, true}, {40134, true, true},
            // Doing nothing by design, live all the same.
            {40082, true, true}, {40003, true, true}, {40096, true, true},
        };
        for (const Row& r : rows) EXPECT_EQ(IsFrameCommandAvailable(r.id), r.none) << r.id << " without a map";
        ASSERT_EQ(OpenMapDocument(frame, 1), 1);
        for (const Row& r : rows) EXPECT_EQ(IsFrameCommandAvailable(r.id), r.document) << r.id << " with a map";

        // The menu shows it: greyed items of the editor's bar.
        const ui::Hmenu menu = ui::GetMenu(frame);
        ui::SendMessage(frame, ui::WM_INITMENU, 0, 0);
        EXPECT_TRUE(ui::GetMenuState(menu, 40013, ui::MF_BYCOMMAND) & ui::MF_GRAYED);
        EXPECT_TRUE(ui::GetMenuState(menu, 40062, ui::MF_BYCOMMAND) & ui::MF_GRAYED);
        EXPECT_FALSE(ui::GetMenuState(menu, 40014, ui::MF_BYCOMMAND) & ui::MF_GRAYED);
        EXPECT_FALSE(ui::GetMenuState(menu, 40072, ui::MF_BYCOMMAND) & ui::MF_GRAYED);
        EXPECT_FALSE(ui::GetMenuState(menu, 40009, ui::MF_BYCOMMAND) & ui::MF_GRAYED);

        // A later window plugs its command in and the item comes alive.
        int ran = 0;
        SetFrameCommandHandler(40122, [&](ui::Hwnd, ui::WParam, ui::LParam) { return ++ran; });
        EXPECT_TRUE(IsFrameCommandAvailable(40122));
        ui::SendMessage(frame, ui::WM_COMMAND, 40122, 0);
        EXPECT_EQ(ran, 1);
        // ... and says when it can run.
        bool can = false;
        SetFrameCommandHandler(40122, [&](ui::Hwnd, ui::WParam, ui::LParam) { return ++ran; }, [&] { return can; });
        EXPECT_FALSE(IsFrameCommandAvailable(40122));
        can = true;
        EXPECT_TRUE(IsFrameCommandAvailable(40122));
        // Taken away, the item is live again and does nothing.
        SetFrameCommandHandler(40122, nullptr);
        EXPECT_TRUE(IsFrameCommandAvailable(40122));
        ui::SendMessage(frame, ui::WM_COMMAND, 40122, 0);
        EXPECT_EQ(ran, 1);

        // The toggle shows and hides the window of its kind.
        ui::WindowClass wc;
        wc.name = "FrameCommandSpy";
        wc.proc = SpyProc;
        ui::RegisterClass(wc);
        const ui::Hwnd news = ui::CreateWindowEx(0, "FrameCommandSpy", "", ui::WS_CHILD, 0, 0, 50, 50,
                                                 GetWindowOfKind(WindowKind::MdiWnd), 0, nullptr, nullptr);
        SetWindowOfKind(WindowKind::NewsWnd, news);
        EXPECT_TRUE(IsFrameCommandAvailable(40084));
        ui::SendMessage(frame, ui::WM_COMMAND, 40084, 0);
        EXPECT_TRUE(ui::IsWindowVisible(news));
        ui::SendMessage(frame, ui::WM_COMMAND, 40084, 0);
        EXPECT_FALSE(ui::IsWindowVisible(news));

        // Settings toggles flip their option.
        const struct {
            int id;
            int (*get)();
        } flips[] = {{40124, GetFightSimple}, {40127, GetSound}, {40130, GetFightMine}, {40131, GetFightOther}};
        for (const auto& f : flips) {
            const int before = f.get();
            ui::SendMessage(frame, ui::WM_COMMAND, f.id, 0);
            EXPECT_EQ(f.get(), before == 1 ? 0 : 1) << f.id;
        }

        // Forwarded commands reach the map window with their id.
        std::vector<std::pair<uint32_t, ui::WParam>> seen;
        gSeen = &seen;
        const ui::Hwnd realMap = GetWindowOfKind(WindowKind::MapWnd);
        const ui::Hwnd spyMap = ui::CreateWindowEx(0, "FrameCommandSpy", "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 50,
                                                   50, frame, 0, nullptr, nullptr);
        SetWindowOfKind(WindowKind::MapWnd, spyMap);
        for (int id : {40116, 40058, 40113, 40115}) ui::SendMessage(frame, ui::WM_COMMAND, id, 0);
        ui::SendMessage(frame, ui::WM_COMMAND, 40039, 0);
        gSeen = nullptr;
        const std::vector<std::pair<uint32_t, ui::WParam>> expected = {
            {ui::WM_COMMAND, 40116}, {ui::WM_COMMAND, 40058}, {ui::WM_COMMAND, 40113},
            {ui::WM_COMMAND, 40115}, {zv::WM_MAP_REBUILD, 40039}};
        EXPECT_EQ(seen, expected);
        SetWindowOfKind(WindowKind::MapWnd, realMap);
        ui::DestroyWindow(spyMap);

        // Closing the document greys the document items again.
        ui::SendMessage(frame, ui::WM_COMMAND, 40009, 0);
        EXPECT_FALSE(GetWindowOfKind(WindowKind::MapWnd));
        EXPECT_FALSE(IsFrameCommandAvailable(40009));
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

// What a run plugs into the frame is that run's: the next run of the program (a test's, or a
// lobby's second start in one process) starts with only its own commands and its own clock.
TEST(FrameCommands, ARunsCommandsAndClockGoWithIt) {
    // A command of no row, which nothing of the program installs or takes away.
    constexpr int kPlugged = 49999;
    int asked = 0;
    {
        ProgramRun first;
        first.Run([&](ui::Hwnd frame) {
            SetFrameCommandHandler(
                kPlugged, [](ui::Hwnd, ui::WParam, ui::LParam) { return 1; },
                [&] { return ++asked > 0; });
            EXPECT_TRUE(IsFrameCommandAvailable(kPlugged));
            EXPECT_TRUE(IsSimulationThreadStarted());
            // Left installed on purpose: the run's end takes it away.
            ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
        });
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(IsSimulationThreadStarted()) << "no run, no clock";
    ProgramRun second;
    second.Run([&](ui::Hwnd frame) {
        IsFrameCommandAvailable(kPlugged);
        EXPECT_EQ(asked, 1) << "the first run's handler is not asked in the second";
        EXPECT_TRUE(IsSimulationThreadStarted());
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

// The map styles and the troop captions are each one choice of a group: the chosen item is
// checked and the others of its group not, whatever the map window answers. A window toggle's
// item is checked exactly while its window shows.
TEST(FrameCommands, CheckMarksFollowTheChoiceOfAGroupAndTheWindowsShown) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        ASSERT_EQ(OpenMapDocument(frame, 1), 1);
        const ui::Hmenu menu = ui::GetMenu(frame);
        const auto checked = [&](int id) {
            return (ui::GetMenuState(menu, static_cast<uint32_t>(id), ui::MF_BYCOMMAND) &
                    ui::MF_CHECKED) != 0;
        };
        // A map window that takes every command and checks nothing itself.
        ui::WindowClass wc;
        wc.name = "FrameCommandSpy";
        wc.proc = SpyProc;
        ui::RegisterClass(wc);
        const ui::Hwnd realMap = GetWindowOfKind(WindowKind::MapWnd);
        const ui::Hwnd spyMap =
            ui::CreateWindowEx(0, "FrameCommandSpy", "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 50,
                               50, frame, 0, nullptr, nullptr);
        SetWindowOfKind(WindowKind::MapWnd, spyMap);
        const struct { int first, last; } groups[] = {{40058, 40061}, {40073, 40077}};
        for (const auto& g : groups) {
            for (int chosen : {g.last, g.first + 1, g.first}) {
                ui::SendMessage(frame, ui::WM_COMMAND, static_cast<ui::WParam>(chosen), 0);
                for (int id = g.first; id <= g.last; ++id)
                    EXPECT_EQ(checked(id), id == chosen) << chosen << ": " << id;
            }
        }
        SetWindowOfKind(WindowKind::MapWnd, realMap);
        ui::DestroyWindow(spyMap);

        // 兵器種類表 shows and hides its window; the mark goes with it.
        const ui::Hwnd list = GetWindowOfKind(WindowKind::UnitKindListWnd);
        ASSERT_TRUE(list);
        ASSERT_FALSE(ui::IsWindowVisible(list));
        for (const bool shown : {true, false, true}) {
            ui::SendMessage(frame, ui::WM_COMMAND, 40019, 0);
            EXPECT_EQ(ui::IsWindowVisible(list), shown);
            EXPECT_EQ(checked(40019), shown);
        }
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

TEST(FrameCommands, HelpOpensThePageWithTheDesktopsProgram) {
    ProgramRun run;
    const std::string opener = run.dir.Path() + "opener.sh";
    {
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << run.dir.Path() << "opened'\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("ZV_DESKTOP_OPENER", opener.c_str(), 1);
    run.Run([&](ui::Hwnd frame) {
        ui::SendMessage(frame, ui::WM_COMMAND, 40083, 0);
        // The opener runs on its own; the program does not wait for it.
        EXPECT_TRUE(run.PumpUntil([&] { return std::filesystem::exists(run.dir.Path() + "opened"); }));
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    ::unsetenv("ZV_DESKTOP_OPENER");
    std::ifstream in(run.dir.Path() + "opened");
    std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(opened.ends_with("help/index.htm")) << opened;
    EXPECT_TRUE(std::filesystem::exists(opened));
}

// The lines the help command's box draws, read from inside its loop; then the box is answered.
std::u32string* gHelpBox = nullptr;
void ReadHelpBox(ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
    const ui::Hwnd box = ui::GetActiveWindow();
    if (!box || ui::GetClassName(box) != "#32770") return;
    ui::KillTimer({}, id);
    ui::SetTextDrawObserver([](const ui::TextDrawRecord& r) { *gHelpBox += r.text + U'\n'; });
    ui::InvalidateRect(box, nullptr, true);
    ui::UpdateWindow(box);
    ui::SetTextDrawObserver({});
    ui::SendMessage(box, ui::WM_COMMAND, ui::IDOK, 0);
}

// When nothing can open the help (no opener installed, or one that finds no browser), the box
// says why in the game's words, in Japanese as the rest of the box, and names the file to open
// by hand.
TEST(FrameCommands, WhenNothingOpensTheHelpTheBoxNamesTheFile) {
    const struct {
        const char* opener;  // in the run's folder
        const char* script;  // null: not there at all
        const char* why;
    } cases[] = {{"not-installed", nullptr, "ページを開くプログラム（xdg-open）が見つかりません。"},
                 {"no-browser.sh", "#!/bin/sh\nexit 3\n", "ページを表示するブラウザが見つかりませんでした。"},
                 {"fails.sh", "#!/bin/sh\nexit 4\n", "ブラウザでページを開けませんでした（終了コード 4）。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        ProgramRun run;
        const std::string opener = run.dir.Path() + c.opener;
        if (c.script) {
            std::ofstream(opener) << c.script;
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        }
        ::setenv("ZV_DESKTOP_OPENER", opener.c_str(), 1);
        std::u32string box;
        run.Run([&](ui::Hwnd frame) {
            gHelpBox = &box;
            run.screen->SetAutoAdvance(true);
            const uintptr_t reader = ui::SetTimer({}, 94, 20, ReadHelpBox);
            ui::SendMessage(frame, ui::WM_COMMAND, 40083, 0);
            // An opener's own failure comes when it ends, a little later.
            EXPECT_TRUE(run.PumpUntil([&] {
                run.screen->AdvanceClock(50);
                return !box.empty();
            }));
            ui::KillTimer({}, reader);
            gHelpBox = nullptr;
            ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
        });
        ::unsetenv("ZV_DESKTOP_OPENER");
        std::string shown;  // the box's lines; the words checked and the folder's path are ASCII
        for (const char32_t ch : box) shown += ch < 0x80 ? char(ch) : '?';
        EXPECT_NE(box.find(ui::DecodeUtf8("説明を開けませんでした。")), std::u32string::npos)
            << shown;
        EXPECT_NE(box.find(ui::DecodeUtf8(c.why)), std::u32string::npos) << shown;
        // No English of the opener's: the words before the file's path are the game's.
        const std::string words = shown.substr(0, shown.find('/'));
        for (const char* english : {"failed", "cannot", "exit code", "signal", "install"})
            EXPECT_EQ(words.find(english), std::string::npos) << english << " in " << shown;
        // The line after the request is a file the player can open.
        const std::u32string request = ui::DecodeUtf8("開いてください:\n");
        const std::size_t at = box.find(request);
        ASSERT_NE(at, std::u32string::npos) << shown;
        const std::size_t from = at + request.size();
        const std::string page = shown.substr(from, shown.find('\n', from) - from);
        EXPECT_TRUE(page.ends_with("help/index.htm")) << page;
        EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    }
}

// Without a desktop, xdg-open tries browser after browser for seconds before it says that none is
// there. The program goes on meanwhile (the command returns while the opener still runs), and the
// box that names the file comes when the opener has failed, however late.
TEST(FrameCommands, TheHelpsBoxComesWhenItsOpenerFailsLate) {
    ProgramRun run;
    const std::string started = run.dir.Path() + "started", release = run.dir.Path() + "release";
    const std::string opener = run.dir.Path() + "slow-no-browser.sh";
    std::ofstream(opener) << "#!/bin/sh\ntouch '" << started << "'\nwhile [ ! -e '" << release
                          << "' ]; do sleep 0.02; done\nexit 3\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("ZV_DESKTOP_OPENER", opener.c_str(), 1);
    std::u32string box;
    run.Run([&](ui::Hwnd frame) {
        // ヘルプ, then 説明, with the mouse.
        testing::MenuProbe probe(run);
        ASSERT_TRUE(probe.Choose(frame, ui::GetMenuItemCount(ui::GetMenu(frame)) - 1, 40083));
        ASSERT_TRUE(run.PumpUntil([&] { return std::filesystem::exists(started); }));
        // The opener has not given its verdict: nothing is told yet, and the frame still answers.
        run.Pump();
        const ui::Hwnd active = ui::GetActiveWindow();
        EXPECT_FALSE(active && ui::GetClassName(active) == "#32770") << "a box before the verdict";
        EXPECT_FALSE(std::filesystem::exists(release));
        std::ofstream(release) << "";
        gHelpBox = &box;
        run.screen->SetAutoAdvance(true);
        const uintptr_t reader = ui::SetTimer({}, 94, 20, ReadHelpBox);
        EXPECT_TRUE(run.PumpUntil([&] {
            run.screen->AdvanceClock(50);
            return !box.empty();
        })) << "no box after the opener failed";
        ui::KillTimer({}, reader);
        gHelpBox = nullptr;
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    ::unsetenv("ZV_DESKTOP_OPENER");
    std::string shown;
    for (const char32_t ch : box) shown += ch < 0x80 ? char(ch) : '?';
    EXPECT_NE(box.find(ui::DecodeUtf8("ページを表示するブラウザが見つかりませんでした。")), std::u32string::npos)
        << shown;
    EXPECT_NE(shown.find("help/index.htm"), std::string::npos) << shown;
}

// The help's row on the overview map says what the overview does in a game: a click there moves
// the map only where the help says so, the items it names are the game's 地図 items, and the size
// item steps the sizes in the order it gives (large, middle, small, hidden).
TEST(FrameCommands, TheHelpSaysWhatTheOverviewDoes) {
    std::ifstream in(std::string(ZV_PROGRAM_DIR) + "/help/index.htm");
    ASSERT_TRUE(in) << "help/index.htm";
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t from = page.find("<tr><td>把握マップ</td>");
    ASSERT_NE(from, std::string::npos);
    const std::string row = page.substr(from, page.find("</tr>", from) - from);
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartDefaultGame(frame);
        run.Pump();
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        const ui::Hwnd overview = GetWindowOfKind(WindowKind::NowGraspWnd);
        ASSERT_TRUE(map && overview);
        for (int step = 0; step < 4 && !ui::IsWindowVisible(overview); ++step) {
            ui::SendMessage(frame, ui::WM_COMMAND, kCmdGraspSize, 0);
            run.Pump();
        }
        ASSERT_TRUE(ui::IsWindowVisible(overview));
        const mapview::MapViewContext* view = mapview::GetMapViewContext(map);
        ASSERT_NE(view, nullptr);

        // A click near the overview's far corner, away from where the map looks now.
        ui::Rect r{};
        ui::GetWindowRect(overview, &r);
        const std::uint32_t before = view->GetOrigin();
        run.screen->Click(r.right - 12, r.bottom - 12);
        run.Pump();
        const bool moved = view->GetOrigin() != before;
        const bool saysAClickMoves = row.find("クリック") != std::string::npos &&
                                     row.find("動きません") == std::string::npos;
        EXPECT_EQ(saysAClickMoves, moved) << row;

        // The items it names in 「」 (but the menu's own name) are items of the game's 地図 menu.
        const ui::Hmenu bar = ui::GetMenu(frame);
        ui::Hmenu mapMenu{};
        for (int i = 0; i < ui::GetMenuItemCount(bar); ++i) {
            if (core::SjisToUtf8(ui::GetMenuString(bar, static_cast<uint32_t>(i), ui::MF_BYPOSITION)) == "地図(&M)")
                mapMenu = ui::GetSubMenu(bar, i);
        }
        ASSERT_TRUE(mapMenu);
        std::vector<std::string> items;
        for (int i = 0; i < ui::GetMenuItemCount(mapMenu); ++i)
            items.push_back(core::SjisToUtf8(ui::GetMenuString(mapMenu, static_cast<uint32_t>(i), ui::MF_BYPOSITION)));
        int named = 0;
        for (std::size_t at = row.find("「"); at != std::string::npos; at = row.find("「", at + 1)) {
            const std::size_t start = at + std::string("「").size();
            const std::string name = row.substr(start, row.find("」", start) - start);
            if (name == "地図") continue;
            ++named;
            EXPECT_NE(std::find(items.begin(), items.end(), name), items.end()) << name;
        }
        EXPECT_GT(named, 0) << "the row names no item that shows or sizes the overview";

        // 把握地図サイズ切り替え: from hidden to the largest, then smaller each time, then hidden.
        std::vector<int> widths;  // 0: hidden
        for (int step = 0; step < 8; ++step) {
            ui::SendMessage(frame, ui::WM_COMMAND, kCmdGraspSize, 0);
            run.Pump();
            ui::Rect now{};
            ui::GetWindowRect(overview, &now);
            widths.push_back(ui::IsWindowVisible(overview) ? now.Width() : 0);
        }
        const int largest = *std::max_element(widths.begin(), widths.end());
        for (std::size_t i = 1; i < widths.size(); ++i) {
            if (widths[i - 1] == 0) {
                EXPECT_EQ(widths[i], largest) << "step " << i;
            } else {
                EXPECT_TRUE(widths[i] == 0 || widths[i] < widths[i - 1]) << "step " << i;
            }
        }
        EXPECT_EQ(std::count(widths.begin(), widths.end(), 0), 2) << "hidden once in four steps";
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The help's map editor section tells what the editor does: what a left click paints (the land
// kind the editor's pen carries, by its name in the rule tables), and of the windows the editor's
// 表示 menu names, only those the program makes.
TEST(FrameCommands, TheHelpDescribesTheEditorTheProgramHas) {
    std::ifstream in(std::string(ZV_PROGRAM_DIR) + "/help/index.htm");
    ASSERT_TRUE(in) << "help/index.htm";
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t from = page.find("<h2 id=\"editor\">");
    ASSERT_NE(from, std::string::npos);
    const std::string editor = page.substr(from, page.find("<h2", from + 1) - from);
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        // In the editor, on a new map.
        ui::SendMessage(frame, ui::WM_COMMAND, 40007, 0);
        run.Pump();
        ASSERT_TRUE(GetWindowOfKind(WindowKind::MapWnd)) << "no map in the editor";
        // Each window item of the editor's 表示 menu the help names opens its window there.
        const struct {
            const char* item;
            int command;
            WindowKind kind;
        } windows[] = {{"ツールパレット", 40055, WindowKind::SelToolWnd},
                       {"地形パレット", 40057, WindowKind::TerToolWnd},
                       {"ＨＱ画面", 40043, WindowKind::HqWnd},
                       {"マップエリア別情報", 40080, WindowKind::AriaInfo}};
        for (const auto& w : windows) {
            if (editor.find(w.item) == std::string::npos) continue;
            if (!GetWindowOfKind(w.kind) || !ui::IsWindowVisible(GetWindowOfKind(w.kind))) {
                ui::SendMessage(frame, ui::WM_COMMAND, ui::WParam(w.command), 0);
                run.Pump();
            }
            const ui::Hwnd shown = GetWindowOfKind(w.kind);
            EXPECT_TRUE(shown && ui::IsWindowVisible(shown)) << w.item << " opens no window";
        }
        rules::TableDirectory* tables = GetShellTables();
        ASSERT_NE(tables, nullptr);
        rules::LandKindCursor land(*tables);
        ASSERT_TRUE(land.Select(0));
        const std::string pen = core::SjisToUtf8(land.GetName());
        EXPECT_NE(editor.find("左クリック</td><td>ヘックスを" + pen), std::string::npos) << pen;
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

}  // namespace
}  // namespace zv::shell
