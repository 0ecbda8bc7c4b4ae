// One participant of a network game run by the multi-process tests: the whole game program on
// the memory screen, driven by the mouse and keys as a player would, through the title, the
// network pages, the deployment dialog, the map and the end of the game. It writes what it saw
// to an output file, one line each, which the test compares between the processes:
//
//   stage NAME            a step of the script was reached
//   chat TEXT             a line of the chat panel (UTF-8), on page 6 and during play
//   begin minutes=M hash=H         the first executed journal of a game
//   minute=M hash=H       every game hour
//   day=D hash=H          the live tables' hash when an executed journal began day D
//   final minutes=M hash=H   the hash when the game ended
//   news list=first|second   which list the news window shows once play began
//   news N kind=K first=T second=T   a news record of the player's
//   panel S               the message panel's sentence after a journal that brought news
//   news at start rows=N panel=S   the news window's rows and the panel as the game begins
//   demo news=N panel=S   what the title's recorded battle left (--demo-first 1)
//   saved minutes=M       the host saved the game at this game time (--from-save)
//   fail WHY              the script could not go on
//
// With --from-save 1 a first game is played as usual and saved by the host (ﾌｧｲﾙ → セーブ) before
// its end; then a second session plays on from that save ("stage phase2" parts the two). The
// host keeps the save (OUT.ddg), the commands of every journal of the second game (OUT.journal:
// u32 length, then the commands) and the game settings it started with (OUT.settings). A
// participant with --watch 1 is a spectator. --role replay plays the single-player continuation
// of such a save: the save loaded, the settings taken, the game started alone, and the host's
// journals executed in turn instead of its own clock's steps.
//
// Test-only: built with the tests, never shipped.
//
//   zv_net_participant --role host|client --name NAME --session NAME --port P --out FILE
//                      [--shots PREFIX] [--players N] [--watchers N] [--watch 1] [--from-save 1]
//                      [--wait-kill 1] [--screen WxH] [--country N] [--demo-first 1]
//                      [--start-hour H]
//   zv_net_participant --role replay --out FILE --save FILE --journal FILE --settings FILE

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/ProcessState.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "mapview/MapWorld.h"
#include "netplay/SessionManager.h"
#include "organize/CorpsFiles.h"
#include "organize/OrganizeDialog.h"
#include "organize/OrganizeState.h"
#include "panels/NewsWindows.h"
#include "panels/PanelWindows.h"
#include "platform/core/Sjis.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameContext.h"
#include "rules/files/GameFileHeader.h"
#include "rules/files/MapFiles.h"
#include "rules/records/Bytes.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "setup/Conditions.h"
#include "setup/NetworkPages.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"
#include "setup/SinglePlayPages.h"
#include "setup/tests/SetupDriver.h"
#include "shell/ChatWindow.h"
#include "shell/FrameCommands.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameProgram.h"
#include "shell/game/ShellGameEvents.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/WindowClasses.h"
#include "shell/game/tests/MapMouse.h"
#include "simulation/Simulation.h"

namespace zv::setup {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Args {
    std::string role, name, session, out, shots;
    std::string save, journal, settings;  // the replay's
    int port = 0;
    int country = 0;        // which of the countries open to it on page 9 a player takes
    int players = 3;        // participants the host waits for on page 6
    int watchers = 0;       // how many of them are spectators
    int width = 1024, height = 768;  // the screen
    bool waitKill = false;  // after a few hours of play it waits to be killed
    bool watch = false;     // this one is a spectator
    bool fromSave = false;  // a first game saved, then a second one from the save
    bool demoFirst = false;  // the title's recorded battle is watched before the first game
    int startHour = -1;      // the hour of the first day the played map starts at (-1: its own)
};

// The map every game here plays.
constexpr const char* kMapName = "MAP00002.ddm";

// The saved game of --from-save, in the host's SAVE folder.
constexpr const char* kSaveName = "netsave";

// ---- output -----------------------------------------------------------------------------------

std::mutex gOutMutex;
FILE* gOut = nullptr;

void Line(const std::string& text) {
    std::lock_guard lock(gOutMutex);
    if (!gOut) return;
    std::fprintf(gOut, "%s\n", text.c_str());
    std::fflush(gOut);
}

std::string Hex64(std::uint64_t v) {
    char b[20];
    std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}

// Thrown when a step does not come: the script stops and says where.
struct Stop {
    std::string why;
};

// ---- the screen ------------------------------------------------------------------------------

ui::HeadlessBackend* gScreen = nullptr;
Args gArgs;

void Pump() {
    for (int i = 0; i < 3; ++i) ui::WindowManager::Current()->PumpPending();
}

// Pumps (letting the memory screen's clock follow real time) until `done` holds.
void Until(const std::function<bool()>& done, int seconds, const std::string& what) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > end) throw Stop{what};
        ui::WindowManager::Current()->PumpPending();
        gScreen->AdvanceClock(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    Pump();
}

void Shot(const std::string& name) {
    if (gArgs.shots.empty()) return;
    Pump();
    std::string error;
    gScreen->WriteScreenshot(gArgs.shots + "_" + name + ".png", &error);
}

void Stage(const std::string& name) {
    Line("stage " + name);
    Shot(name);
}

void ClickPoint(ui::Hwnd window, int x, int y) {
    ui::Point p{x, y};
    ui::ClientToScreen(window, &p);
    gScreen->Click(p.x, p.y);
    Pump();
}

void ClickControl(ui::Hwnd parent, int id) {
    const ui::Hwnd control = ui::GetDlgItem(parent, id);
    if (!control || !ui::IsWindowVisible(control)) throw Stop{"control " + std::to_string(id) + " not shown"};
    ui::Rect r{};
    ui::GetWindowRect(control, &r);
    gScreen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
}

void Key(std::uint32_t vk) {
    gScreen->KeyDown(vk);
    gScreen->KeyUp(vk);
}

// Clicks into an edit, empties it with the keys and types `text`.
void TypeInto(ui::Hwnd parent, int id, const std::string& utf8) {
    ClickControl(parent, id);
    Key(ui::VK_END);
    for (int i = 0; i < 100; ++i) Key(ui::VK_BACK);
    gScreen->Text(utf8);
    Pump();
}

void ClickListBoxRow(ui::Hwnd list, int row) {
    const int height = int(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0));
    const int top = int(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
    ClickPoint(list, 10, (row - top) * height + height / 2 + 1);
}

std::vector<std::string> ListBoxRows(ui::Hwnd list) {
    std::vector<std::string> rows;
    const int n = int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const int length = int(ui::SendMessage(list, ui::LB_GETTEXTLEN, ui::WParam(i), 0));
        std::string text(length > 0 ? std::size_t(length) : 0u, '\0');
        if (length > 0) ui::SendMessage(list, ui::LB_GETTEXT, ui::WParam(i), reinterpret_cast<ui::LParam>(text.data()));
        rows.push_back(core::SjisToUtf8(text.c_str()));
    }
    return rows;
}

void ClickListViewRow(ui::Hwnd list, int row) {
    ui::Rect r{};
    r.left = ui::LVIR_BOUNDS;
    ui::SendMessage(list, ui::LVM_GETITEMRECT, ui::WParam(row), reinterpret_cast<ui::LParam>(&r));
    ClickPoint(list, r.left + 8, (r.top + r.bottom) / 2);
}

// A drop-down list opened by a click on its face, the entry chosen with the arrow keys and
// Enter (the list is longer than its drop-down).
void ChooseComboEntry(ui::Hwnd page, int id, int entry) {
    const ui::Hwnd combo = ui::GetDlgItem(page, id);
    ClickControl(page, id);
    const int now = int(ui::SendMessage(combo, ui::CB_GETCURSEL, 0, 0));
    for (int i = now; i < entry; ++i) Key(ui::VK_DOWN);
    for (int i = entry; i < now; ++i) Key(ui::VK_UP);
    Key(ui::VK_RETURN);
    Pump();
    if (int(ui::SendMessage(combo, ui::CB_GETCURSEL, 0, 0)) != entry) {
        throw Stop{"combo " + std::to_string(id) + " did not take entry " + std::to_string(entry)};
    }
}

// What a modal dialog or box does once it is up: run from a timer of its own loop.
// A window-less timer gets an id of its own: each is kept to be killed.
std::function<void(ui::Hwnd)> gInModal;
std::uintptr_t gModalTimer = 0;
void WhenModal(std::function<void(ui::Hwnd)> act) {
    gInModal = std::move(act);
    gScreen->SetAutoAdvance(true);
    gModalTimer =
        ui::SetTimer({}, 0, 30, [](ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active) return;
            ui::KillTimer({}, id);
            if (auto pending = std::exchange(gInModal, nullptr)) pending(active);
        });
}
void ModalDone() {
    gScreen->SetAutoAdvance(false);
    ui::KillTimer({}, gModalTimer);
    gInModal = nullptr;
}

bool Visible(int page) { return GetSetupPage(page) && ui::IsWindowVisible(GetSetupPage(page)); }


// ---- the game's state ------------------------------------------------------------------------

rules::TableDirectory& Tables() { return *shell::CurrentGameWorld()->tables; }

int Day() {
    return Tables().GetTableBase(rules::TableId::ScenarioHeader)[rules::ScenarioHeaderRecord::kDay];
}
std::int32_t GameMinutes() {
    const std::uint8_t* h = Tables().GetTableBase(rules::TableId::ScenarioHeader);
    return h[rules::ScenarioHeaderRecord::kDay] * 1440 + h[rules::ScenarioHeaderRecord::kHour] * 60 +
           h[rules::ScenarioHeaderRecord::kMinute];
}

// After every executed journal (the host's clock thread, a client's GUI thread): a new day is
// written with the hash of the tables at that step, the same step on every participant.
std::atomic<int> gLastDay{-1};
std::atomic<std::int32_t> gMinutes{0};
std::mutex gLastMutex;
// "minutes=M hash=H" of the last journal hashed: the last one executed once the game has passed
// its day limit.
std::string gLastJournal;
std::atomic<bool> gGameEnded{false};
std::atomic<int> gPhase{1};
std::atomic<bool> gBegun{false};
// The second game's journals and settings, kept by its host for the replay.
FILE* gJournalOut = nullptr;

// The hash of the live tables as a network participant has them: the replay runs a single game,
// whose settings record says so; it is hashed as the network game's record it was copied from.
std::uint64_t GameHash() {
    if (gArgs.role != "replay") return Tables().HashLiveTables();
    std::uint8_t* settings = Tables().GetTableBase(rules::TableId::GameSettings);
    const std::int32_t single = rules::ReadS32(settings, rules::GameSettingsRecord::kSinglePlay);
    rules::WriteS32(settings, rules::GameSettingsRecord::kSinglePlay, 0);
    const std::uint64_t hash = Tables().HashLiveTables();
    rules::WriteS32(settings, rules::GameSettingsRecord::kSinglePlay, single);
    return hash;
}

// The news records the news window took so far this game.
std::size_t gNewsSeen = 0;

// Each news record a journal brought, "news N kind=K first=T second=T", then "panel S" for what
// the message panel shows after the journal: the sentence of its last record, worded when it came
// (the troops it names may be gone by now).
void WriteNews() {
    const std::vector<rules::NewsRecord>& records = panels::GetNewsWindowRecords();
    if (records.size() < gNewsSeen) gNewsSeen = 0;
    if (records.size() == gNewsSeen) return;
    for (; gNewsSeen < records.size(); ++gNewsSeen) {
        const rules::NewsRecord& r = records[gNewsSeen];
        Line("news " + std::to_string(gNewsSeen) + " kind=" + std::to_string(r.Kind()) + " first=" +
             std::to_string(r.FirstTroop()) + " second=" + std::to_string(r.SecondTroop()));
    }
    const char* panel = panels::GetMessagePanelText();
    Line("panel " + (panel ? core::SjisToUtf8(panel) : std::string()));
}

// What the news window and the message panel hold as this participant's game begins (before
// its first journal can have brought any news): "news at start rows=N panel=TEXT".
void WriteNewsAtStart() {
    const char* panel = panels::GetMessagePanelText();
    Line("news at start rows=" + std::to_string(panels::GetNewsWindowRecords().size()) +
         " panel=" + (panel ? core::SjisToUtf8(panel) : std::string()));
}

// While the title's recorded battle plays, its journals are no game's.
std::atomic<bool> gWatchingDemo{false};

void ObserveJournal(std::span<const std::uint8_t> commands) {
    if (gWatchingDemo.load()) return;
    // The journal that passes the day limit ends the game: nothing after it counts.
    if (gGameEnded.load()) return;
    WriteNews();
    rules::ScenarioHeaderCursor header(Tables());
    const bool last = header.IsDayLimitPassed();
    if (last) gGameEnded.store(true);
    const std::int32_t minutes = GameMinutes();
    gMinutes.store(minutes);
    const bool first = !gBegun.exchange(true);
    if (first && gPhase.load() == 2 && gArgs.role == "host") {
        // The second game's host keeps its settings and every executed journal for the replay.
        const fs::path settings = gArgs.out + ".settings";
        if (FILE* f = std::fopen(settings.c_str(), "wb")) {
            std::fwrite(Tables().GetTableBase(rules::TableId::GameSettings), 1,
                        Tables().GetTableTotalBytes(rules::TableId::GameSettings), f);
            std::fclose(f);
        }
        gJournalOut = std::fopen((gArgs.out + ".journal").c_str(), "wb");
    }
    if (gJournalOut) {
        const auto n = static_cast<std::uint32_t>(commands.size());
        std::fwrite(&n, 4, 1, gJournalOut);
        std::fwrite(commands.data(), 1, n, gJournalOut);
        std::fflush(gJournalOut);
    }
    const int day = Day();
    const bool newDay = day != gLastDay.exchange(day);
    // The tables are hashed where a line shows it: the first journal, every game hour, every new
    // day and the last journal, which the end of the game reports.
    if (!(first || last || newDay || minutes % 60 == 0)) return;
    const std::string hash = Hex64(GameHash());
    {
        std::lock_guard lock(gLastMutex);
        gLastJournal = "minutes=" + std::to_string(minutes) + " hash=" + hash;
    }
    if (first) Line("begin minutes=" + std::to_string(minutes) + " hash=" + hash);
    if (minutes % 60 == 0) Line("minute=" + std::to_string(minutes) + " hash=" + hash);
    if (newDay) Line("day=" + std::to_string(day) + " hash=" + hash);
}

// A new game's observations start afresh.
void StartObserving(int phase) {
    gPhase.store(phase);
    gNewsSeen = 0;
    gLastDay.store(-1);
    gMinutes.store(0);
    gGameEnded.store(false);
    gBegun.store(false);
}

// The player's ground troops that may move, each with the free hexes 3 hexes away.
struct MoveChoice {
    std::uint16_t troop, start;
    int x, y;
};
std::vector<MoveChoice> MoveChoices() {
    std::vector<MoveChoice> out;
    const ui::Hwnd map = shell::GetWindowOfKind(shell::WindowKind::MapWnd);
    mapview::MapViewContext* ctx = map ? mapview::GetMapViewContext(map) : nullptr;
    if (!ctx) return out;
    const std::uint8_t own = fw::GetPlayerCountry();
    rules::TroopCursor t(Tables());
    for (std::uint16_t i = 0; i < 160; ++i) {
        if (!shell::testing::IsGroundTroopFor(t, ctx, i, 0x0002) || t.GetCountry() != own) continue;
        const std::uint16_t start = t.GetHexValue();
        rules::GameContext& g = ctx->Context();
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = (start & 0xFF) + dx, y = (start >> 8) + dy;
                if (rules::HexDistance(start & 0xFF, start >> 8, x, y) != 3 || !g.SelectHexInfoXY(x, y) ||
                    g.GetHexTroopIndex() != rules::kNoTroopIndex) {
                    continue;
                }
                out.push_back({i, start, x, y});
            }
        }
    }
    return out;
}

// The troop clicked on the map, then the hex it is sent to.
void OrderByMouse(const MoveChoice& m) {
    const ui::Hwnd map = shell::GetWindowOfKind(shell::WindowKind::MapWnd);
    mapview::MapViewContext* ctx = mapview::GetMapViewContext(map);
    const ui::Point from = shell::testing::CentreOnHex(map, ctx, m.start);
    gScreen->Click(from.x, from.y);
    Pump();
    const ui::Point to = shell::testing::ScreenPointOfHex(map, ctx, m.x, m.y);
    gScreen->Click(to.x, to.y);
    Pump();
}

// ---- the script --------------------------------------------------------------------------------

// The title's recorded battle, started as a player idle on the title starts it, watched until
// it has brought its player some news and ended with Escape: "demo news=N panel=TEXT". It runs
// in a modal loop of its own, where a timer watches it.
std::atomic<bool> gDemoSeen{false};
bool DemoUp() {
    return static_cast<bool>(shell::GetWindowOfKind(shell::WindowKind::MapWnd));
}
void WatchTheRecordedBattle() {
    gDemoSeen = false;
    gWatchingDemo = true;
    const std::uintptr_t watch =
        ui::SetTimer({}, 0, 100, [](ui::Hwnd, std::uint32_t, std::uintptr_t, std::uint32_t) {
            if (gDemoSeen || !DemoUp() || panels::GetNewsWindowRecords().empty()) return;
            gDemoSeen = true;
            const char* panel = panels::GetMessagePanelText();
            Line("demo news=" + std::to_string(panels::GetNewsWindowRecords().size()) +
                 " panel=" + (panel ? core::SjisToUtf8(panel) : std::string()));
            Shot("demo");
            Key(ui::VK_ESCAPE);
        });
    gScreen->SetAutoAdvance(true);
    const auto end = Clock::now() + std::chrono::seconds(240);
    while (!(gDemoSeen && !DemoUp() && Visible(kPageTitle))) {
        if (Clock::now() > end) throw Stop{"news of the recorded battle"};
        ui::WindowManager::Current()->PumpPending();
        gScreen->AdvanceClock(200);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ui::KillTimer({}, watch);
    gWatchingDemo = false;
    ui::SendMessage(GetSetupPage(kPageTitle), WM_TITLE_IDLE_STOP, 0, 0);
    gScreen->SetAutoAdvance(false);
    Pump();
}

void ToParticipantsPage(ui::Hwnd frame) {
    (void)frame;
    Until([] { return Visible(kPageTitle); }, 30, "the title");
    if (gArgs.demoFirst && gPhase.load() == 1) WatchTheRecordedBattle();
    Stage("title");
    // The title's network button asks for the player's name (dialog 1104).
    WhenModal([](ui::Hwnd dlg) {
        TypeInto(dlg, kIdDialogEdit, gArgs.name);
        ClickControl(dlg, ui::IDOK);
    });
    ClickControl(GetSetupPage(kPageTitle), kIdMultiPlay);
    ModalDone();
    Until([] { return Visible(kPageNetConnection); }, 20, "the connection page");
    // "ＴＣＰ／ＩＰ接続": dialog 1105 asks for the host's address (blank for the host) and the port.
    const ui::Hwnd connection = GetSetupPage(kPageNetConnection);
    ClickListBoxRow(ui::GetDlgItem(connection, kIdConnectionList), 0);
    WhenModal([](ui::Hwnd dlg) {
        if (gArgs.role == "client") TypeInto(dlg, kIdAddressEdit, "127.0.0.1");
        TypeInto(dlg, kIdPortEdit, std::to_string(gArgs.port));
        ClickControl(dlg, ui::IDOK);
    });
    ClickControl(connection, kIdSetupNext);
    ModalDone();
    Until([] { return Visible(kPageNetSession); }, 20, "the session page");
    const ui::Hwnd sessions = GetSetupPage(kPageNetSession);
    if (gArgs.role == "host") {
        WhenModal([](ui::Hwnd dlg) {
            TypeInto(dlg, kIdDialogEdit, gArgs.session);
            ClickControl(dlg, ui::IDOK);
        });
        ClickControl(sessions, kIdNewGameButton);
        ModalDone();
    } else {
        ClickControl(sessions, kIdSearchButton);
        // The host's session, by its name; the host may still be starting.
        const ui::Hwnd list = ui::GetDlgItem(sessions, kIdSessionList);
        int row = -1;
        Until(
            [&] {
                const std::vector<std::string> rows = ListBoxRows(list);
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (rows[i].rfind(gArgs.session + " (", 0) == 0) row = int(i);
                }
                return row >= 0;
            },
            60, "the host's session in the list");
        Stage("sessions");
        ClickListBoxRow(list, row);
        ClickControl(sessions, kIdJoinButton);
    }
    Until([] { return Visible(kPageNetParticipants); }, 30, "the participants page");
}

void ChatOnParticipantsPage(int participants) {
    const ui::Hwnd page = GetSetupPage(kPageNetParticipants);
    const ui::Hwnd rowsList = ui::GetDlgItem(page, kIdParticipantList);
    Until(
        [&] {
            int taken = 0;
            for (const std::string& r : ListBoxRows(rowsList)) taken += r.find("空き") == std::string::npos ? 1 : 0;
            return taken >= participants;
        },
        60, "every participant on page 6");
    Stage("participants");
    // A chat line of one's own, typed into the chat panel's edit and sent with Enter; then the
    // others' lines.
    const ui::Hwnd chat = shell::GetChatWindow();
    if (!chat || !ui::IsWindowVisible(chat)) throw Stop{"no chat panel on page 6"};
    TypeInto(chat, shell::kIdChatEdit, "こんにちは、" + gArgs.name + "です");
    Key(ui::VK_RETURN);
    Pump();
    const ui::Hwnd lines = ui::GetDlgItem(chat, shell::kIdChatList);
    Until([&] { return int(ListBoxRows(lines).size()) >= participants; }, 30, "the others' chat lines");
    for (const std::string& l : ListBoxRows(lines)) Line("chat " + l);
    Stage("chat");
}

void ToRolePage(bool fromSave) {
    if (gArgs.role == "host") {
        ClickControl(GetSetupPage(kPageNetParticipants), kIdSetupNext);
        Until([] { return Visible(kPageNetFile); }, 20, "the map page");
        const ui::Hwnd files = GetSetupPage(kPageNetFile);
        const ui::Hwnd list = ui::GetDlgItem(files, kIdFileList);
        // 保存ﾃﾞｰﾀ lists the saved network games.
        if (fromSave) ClickControl(files, kIdSavedGames);
        const std::string wanted = fromSave ? std::string(kSaveName) + ".ddg" : kMapName;
        const int rows = int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
        bool chosen = false;
        for (int row = 0; row < rows && !chosen; ++row) {
            ClickListViewRow(list, row);
            const char* file = GetChosenSetupFile(true, nullptr);
            chosen = file && std::string(file) == wanted;
        }
        if (!chosen) throw Stop{"no " + wanted + " on the map page"};
        Stage(fromSave ? "saved_game" : "map");
        ClickControl(files, kIdSetupNext);
    }
    Until([] { return Visible(kPageNetRole); }, 60, "the role page");
    const ui::Hwnd role = GetSetupPage(kPageNetRole);
    if (fromSave) {
        // A saved game asks only player or spectator: nobody deploys.
        if (gArgs.watch) ClickControl(role, kIdSpectatorRadio);
    } else if (gArgs.watch) {
        ClickControl(role, kIdWatchCheck);
    } else {
        ui::Hwnd corps{};
        for (ui::Hwnd c = ui::GetWindow(role, ui::GW_CHILD); c;
             c = ui::GetWindow(c, ui::GW_HWNDNEXT)) {
            if (ui::GetDlgItem(c, organize::kIdCorpsList))
                corps = ui::GetDlgItem(c, organize::kIdCorpsList);
        }
        if (!corps) throw Stop{"no corps list on the role page"};
        ClickListViewRow(corps, 0);
    }
    Stage(fromSave ? "role_saved" : "role");
    Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(role, kIdSetupNext)); }, 10, "the role page's next");
    ClickControl(role, kIdSetupNext);
    Until([] { return Visible(kPageNetCountries); }, 60, "the countries page");
}

// The deployment dialog of the game start: 自動配置, then ゲーム開始 once it is enabled (the
// host's waits for every client's troops), from a timer in its loop.
bool gAutoDeployed = false;
void DeployWhenAsked() {
    gScreen->SetAutoAdvance(true);
    gAutoDeployed = false;
    ui::SetTimer({}, 0, 50, [](ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
        const ui::Hwnd dialog = organize::GetOrganizeState().dialog;
        if (!dialog) return;
        if (!gAutoDeployed) {
            gAutoDeployed = true;
            WriteNewsAtStart();
            Stage("deployment");
            ClickControl(dialog, organize::kIdAutoDeploy);
            Shot("deployment_auto");
            return;
        }
        if (!ui::IsWindowEnabled(ui::GetDlgItem(dialog, organize::kIdGameStart))) return;
        ui::KillTimer({}, id);
        Line("stage game_start");
        ClickControl(dialog, organize::kIdGameStart);
    });
}

void Countries(bool fromSave) {
    const ui::Hwnd page = GetSetupPage(kPageNetCountries);
    std::vector<int> open;
    for (int c = 0; c < 4; ++c) {
        if (ui::IsWindowEnabled(ui::GetDlgItem(page, RoleComboId(c)))) open.push_back(c);
    }
    // A saved game keeps its funds and its conditions.
    if (gArgs.role == "host") {
        if (open.size() < std::size_t(gArgs.players - gArgs.watchers))
            throw Stop{"fewer countries open than players"};
        const int mine = open[std::size_t(gArgs.country)];
        ChooseComboEntry(page, RoleComboId(mine), kRoleUser);
        if (!fromSave) {
            TypeInto(page, FundsEditId(mine), "5000");
            TypeInto(page, kIdLastDay, "1");
        }
        ClickControl(page, kIdSetupNext);
        // Every client chooses in turn; then 配置へ.
        Until(
            [&] {
                return ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)) &&
                       core::SjisToUtf8(ui::GetWindowText(ui::GetDlgItem(page, kIdCountriesStatus))) ==
                           "全員の設定が終了しました";
            },
            90, "the clients' choices");
        Stage(fromSave ? "countries_done_saved" : "countries_done");
        if (!fromSave) DeployWhenAsked();
        ClickControl(page, kIdSetupNext);
    } else if (gArgs.watch) {
        // A spectator's turn passes by itself; it waits for the host's 配置へ.
        Stage(fromSave ? "countries_watch_saved" : "countries_watch");
    } else {
        Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)); }, 90, "this client's turn");
        std::vector<int> free;
        for (int c = 0; c < 4; ++c) {
            if (ui::IsWindowEnabled(ui::GetDlgItem(page, RoleComboId(c)))) free.push_back(c);
        }
        if (free.size() <= std::size_t(gArgs.country)) throw Stop{"no country left to choose"};
        const int mine = free[std::size_t(gArgs.country)];
        ChooseComboEntry(page, RoleComboId(mine), kRoleUser);
        if (!fromSave) TypeInto(page, FundsEditId(mine), "5000");
        Stage(fromSave ? "countries_turn_saved" : "countries_turn");
        if (!fromSave) DeployWhenAsked();
        ClickControl(page, kIdSetupNext);
    }
}

bool Playing() {
    const ui::Hwnd map = shell::GetWindowOfKind(shell::WindowKind::MapWnd);
    return map && ui::IsWindowVisible(map) && gMinutes.load() > 0;
}

bool HasStyle(ui::Hwnd h, std::uint32_t style) {
    return h && (ui::GetWindowLong(h, ui::GWL_STYLE) & style) == style;
}

// The chat at hand during play: the wait window with the chat panel in it; a line of one's own
// typed into it, then everybody's lines.
void ChatDuringPlay() {
    const ui::Hwnd wait = shell::GetNetworkWaitWindow();
    const ui::Hwnd chat = shell::GetChatWindow();
    if (!wait || !ui::IsWindowVisible(wait) || !chat || ui::GetParent(chat) != wait ||
        !ui::IsWindowVisible(chat)) {
        throw Stop{"no chat window during play"};
    }
    Line("stage chat_window");
    const std::string mine = "プレイ中の" + gArgs.name + "です";
    TypeInto(chat, shell::kIdChatEdit, mine);
    Key(ui::VK_RETURN);
    Pump();
    const ui::Hwnd lines = ui::GetDlgItem(chat, shell::kIdChatList);
    const auto playLines = [&] {
        std::vector<std::string> out;
        for (const std::string& l : ListBoxRows(lines)) {
            if (l.find(">プレイ中の") != std::string::npos) out.push_back(l);
        }
        return out;
    };
    Until([&] { return int(playLines().size()) >= gArgs.players || gGameEnded.load(); }, 60,
          "everybody's chat lines during play");
    for (const std::string& l : playLines()) Line("chat " + l);
    Shot("chat_during_play");
    // The window stands in the middle of the screen: dragged by its caption to the lower left
    // corner, out of the way of the map's middle.
    ui::Rect r{};
    ui::GetWindowRect(wait, &r);
    const int grabX = (r.left + r.right) / 2, grabY = r.top + 6;
    const int toX = grabX - r.left + 4, toY = gArgs.height - (r.bottom - r.top) - 4 + 6;
    gScreen->MouseMove(grabX, grabY);
    gScreen->MouseDown(grabX, grabY);
    for (int i = 1; i <= 8; ++i)
        gScreen->MouseMove(grabX + (toX - grabX) * i / 8, grabY + (toY - grabY) * i / 8);
    gScreen->MouseUp(toX, toY);
    Pump();
    ui::GetWindowRect(wait, &r);
    if (r.left > 40 || r.bottom < gArgs.height - 40)
        throw Stop{"the chat window did not move aside"};
    Shot("chat_moved_aside");
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ﾌｧｲﾙ → セーブ on the frame's menu bar, the name typed into the save dialog, the box answered;
// each step from a timer in the loop of the menu, the dialog and the box.
std::vector<std::function<bool()>> gSteps;
std::size_t gStepAt = 0;
std::uintptr_t gStepTimer = 0;
void RunSteps(std::vector<std::function<bool()>> steps) {
    gSteps = std::move(steps);
    gStepAt = 0;
    gScreen->SetAutoAdvance(true);
    gStepTimer =
        ui::SetTimer({}, 0, 60, [](ui::Hwnd, std::uint32_t, std::uintptr_t id, std::uint32_t) {
            if (gStepAt < gSteps.size() && gSteps[gStepAt]()) ++gStepAt;
            if (gStepAt >= gSteps.size()) ui::KillTimer({}, id);
        });
}

void SaveByTheMenu(ui::Hwnd frame) {
    const ui::Hmenu bar = ui::GetMenu(frame);
    ui::Rect title{};
    if (!bar || !ui::GetMenuItemRect(frame, bar, 0, &title))
        throw Stop{"no ﾌｧｲﾙ menu on the frame"};
    const ui::Hmenu file = ui::GetSubMenu(bar, 0);
    RunSteps({
        // The popup is open: its セーブ.
        [frame, file] {
            for (int i = 0; i < ui::GetMenuItemCount(file); ++i) {
                ui::Rect r{};
                if (ui::GetMenuItemID(file, i) != std::uint32_t(shell::kCmdSaveGame) ||
                    !ui::GetMenuItemRect(frame, file, std::uint32_t(i), &r)) {
                    continue;
                }
                gScreen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                return true;
            }
            return false;
        },
        // The save dialog: the name, Enter.
        [frame] {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active || active == frame || active == shell::GetNetworkWaitWindow()) return false;
            Shot("save_dialog");
            gScreen->Text(kSaveName);
            Key(ui::VK_RETURN);
            return true;
        },
        // "セーブを終了しました".
        [frame] {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active || active == frame || active == shell::GetNetworkWaitWindow()) return false;
            if (core::SjisToUtf8(ui::GetWindowText(active)) != "セーブ") return false;
            Key(ui::VK_RETURN);
            return true;
        },
    });
    gScreen->Click((title.left + title.right) / 2, (title.top + title.bottom) / 2);
    Until([] { return gStepAt >= gSteps.size(); }, 30, "the save through the menu");
    ui::KillTimer({}, gStepTimer);
    gScreen->SetAutoAdvance(false);
    const fs::path saved =
        fs::path(fw::GetProgramDirectory()) / "SAVE" / (std::string(kSaveName) + ".ddg");
    std::error_code ec;
    if (!fs::is_regular_file(saved, ec)) throw Stop{"no save written"};
    fs::copy_file(saved, gArgs.out + ".ddg", fs::copy_options::overwrite_existing, ec);
    // The game time the save holds (the clock went on as soon as the box was answered).
    const std::vector<std::uint8_t> bytes = ReadFile(saved.string());
    const std::size_t header = rules::kGameFileHeaderSize;
    if (bytes.size() < header + rules::ScenarioHeaderRecord::kMinute + 1)
        throw Stop{"the save is cut"};
    const int minutes = bytes[header + rules::ScenarioHeaderRecord::kDay] * 1440 +
                        bytes[header + rules::ScenarioHeaderRecord::kHour] * 60 +
                        bytes[header + rules::ScenarioHeaderRecord::kMinute];
    Line("saved minutes=" + std::to_string(minutes));
}

void Play(ui::Hwnd frame, bool fromSave) {
    Until(Playing, 120, "the game's first minutes");
    gScreen->SetAutoAdvance(false);
    Line("stage playing country=" + std::to_string(fw::GetPlayerCountry()));
    {
        // How much of the map this participant sees depends on its screen.
        ui::Rect map{};
        ui::GetClientRect(shell::GetWindowOfKind(shell::WindowKind::MapWnd), &map);
        Line("screen " + std::to_string(gArgs.width) + "x" + std::to_string(gArgs.height) + " map " +
             std::to_string(map.Width()) + "x" + std::to_string(map.Height()));
        const ui::Hwnd news = shell::GetWindowOfKind(shell::WindowKind::NewsWnd);
        const bool first = HasStyle(ui::GetDlgItem(news, panels::IDC_NEWS_LIST), ui::WS_VISIBLE);
        const bool second =
            HasStyle(ui::GetDlgItem(news, panels::IDC_NEWS_LIST_EMPTY), ui::WS_VISIBLE);
        Line(std::string("news list=") + (first && !second   ? "first"
                                          : second && !first ? "second"
                                                             : "none"));
    }
    Shot(fromSave ? "playing_saved" : "playing");
    // A spectator has no deployment, and no news of its own reach it in the game.
    if (gArgs.watch) WriteNewsAtStart();
    ChatDuringPlay();
    if (gArgs.watch) return;
    // A click may bring up a dialog of the game (a site of one's own offers reinforcements): it is
    // closed with Escape, as a player who did not mean it would.
    gScreen->SetAutoAdvance(true);
    const std::uintptr_t dismiss =
        ui::SetTimer({}, 0, 100, [](ui::Hwnd, std::uint32_t, std::uintptr_t, std::uint32_t) {
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active || active == shell::GetWindowOfKind(shell::WindowKind::FrameWnd) ||
                active == shell::GetNetworkWaitWindow()) {
                return;
            }
            Line("box " + core::SjisToUtf8(ui::GetWindowText(active)));
            Key(ui::VK_ESCAPE);
        });
    // An order by mouse on the map; the troop must leave its hex. A hex it cannot go to (water,
    // a cliff) gives no move: the next choice is tried.
    const std::vector<MoveChoice> choices = MoveChoices();
    bool moved = false;
    for (std::size_t k = 0; k < choices.size() && k < 12 && !moved && !gGameEnded.load(); ++k) {
        const MoveChoice& m = choices[(k * 7) % choices.size()];
        OrderByMouse(m);
        Line("order troop=" + std::to_string(m.troop) + " to=" + std::to_string(m.x) + "," + std::to_string(m.y));
        const std::int32_t from = gMinutes.load();
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!moved && gMinutes.load() < from + 60 && Clock::now() < end) {
            rules::TroopCursor t(Tables());
            moved = t.Select(m.troop) && t.GetHexValue() != m.start;
            ui::WindowManager::Current()->PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    ui::KillTimer({}, dismiss);
    gScreen->SetAutoAdvance(false);
    if (!moved && !fromSave) throw Stop{"no ordered troop moved"};
    if (moved) Line("stage moved");
    if (fromSave) return;
    const std::int32_t from = gMinutes.load();
    Until([&] { return gMinutes.load() >= from + 180; }, 180, "three game hours");
    Stage("hours_later");
    if (gArgs.fromSave && gArgs.role == "host") SaveByTheMenu(frame);
}

// The end of the game: the boxes and pictures of the end answered (Enter, a click on a picture),
// the result window's end button clicked; the program goes back to the title.
std::string gLastBox;
std::uintptr_t gEndTimer = 0;
int gNewsRows = 0;
bool gResultSeen = false;
int ListViewRows(ui::Hwnd parent, int id) {
    return int(ui::SendMessage(ui::GetDlgItem(parent, id), ui::LVM_GETITEMCOUNT, 0, 0));
}
void AnswerTheEnd() {
    gScreen->SetAutoAdvance(true);
    gNewsRows = 0;
    gResultSeen = false;
    if (gEndTimer) ui::KillTimer({}, gEndTimer);
    gEndTimer =
        ui::SetTimer({}, 0, 200, [](ui::Hwnd, std::uint32_t, std::uintptr_t, std::uint32_t) {
            // Back at the title the screen's clock stops running ahead: a minute idle there would
            // start the recorded battle.
            if (Visible(kPageTitle))
                ui::SendMessage(GetSetupPage(kPageTitle), WM_TITLE_IDLE_STOP, 0, 0);
            const ui::Hwnd result = shell::GetWindowOfKind(shell::WindowKind::ResultWnd);
            if (result && ui::IsWindowVisible(result)) {
                if (!std::exchange(gResultSeen, true)) {
                    // The news the player held in the game, and what the result lists of them.
                    Line("result rows=" +
                         std::to_string(ListViewRows(result, panels::IDC_RESULT_LIST)) +
                         " news rows=" + std::to_string(gNewsRows));
                    Stage("result");
                }
                ClickPoint(result, 720, 532);
                return;
            }
            if (const ui::Hwnd news = shell::GetWindowOfKind(shell::WindowKind::NewsWnd);
                news && !gResultSeen) {
                gNewsRows = std::max(gNewsRows, ListViewRows(news, panels::IDC_NEWS_LIST));
            }
            const ui::Hwnd active = ui::GetActiveWindow();
            if (!active || active == shell::GetWindowOfKind(shell::WindowKind::FrameWnd) ||
                active == GetMainMenuWindow() || active == shell::GetNetworkWaitWindow()) {
                return;
            }
            const std::string title = core::SjisToUtf8(ui::GetWindowText(active));
            if (title != gLastBox) Line("box " + title);
            gLastBox = title;
            Key(ui::VK_RETURN);
            if (ui::IsWindow(active) && ui::GetActiveWindow() == active) {
                ui::Rect r{};
                ui::GetWindowRect(active, &r);
                gScreen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            }
        });
}

void ToTheEnd() {
    AnswerTheEnd();
    Until([] { return Visible(kPageTitle); }, 240, "the title after the game");
    // The others end their games too: the notice of one that left first comes up at the title
    // and goes by itself.
    const auto settle = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < settle) {
        ui::WindowManager::Current()->PumpPending();
        gScreen->AdvanceClock(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    Pump();
    ui::KillTimer({}, gEndTimer);
    gEndTimer = 0;
    gScreen->SetAutoAdvance(false);
    gLastBox.clear();
    std::lock_guard lock(gLastMutex);
    Line("final " + gLastJournal);
}

void OneGame(ui::Hwnd frame, bool fromSave) {
    ToParticipantsPage(frame);
    ChatOnParticipantsPage(gArgs.players);
    ToRolePage(fromSave);
    Countries(fromSave);
    Play(frame, fromSave);
    if (gArgs.waitKill) {
        // This one is killed by the test while the others play on.
        Line("stage waiting");
        Until([] { return false; }, 600, "the kill");
    }
    ToTheEnd();
    if (gJournalOut) {
        std::fclose(gJournalOut);
        gJournalOut = nullptr;
    }
}

// The single-player continuation of the second game's save: the save loaded as the single-play
// pages load it, the network game's settings (the same for every participant) taken for the
// game start, and the host's journals executed one by one while the own clock stands.
void Replay() {
    Until([] { return Visible(kPageTitle); }, 30, "the title");
    const std::string dir = fw::GetProgramDirectory();
    std::error_code ec;
    fs::create_directories(fs::path(dir) / "SAVE", ec);
    fs::copy_file(gArgs.save, fs::path(dir) / "SAVE" / "replay.ddg",
                  fs::copy_options::overwrite_existing, ec);
    shell::GameWorld* world = shell::CurrentGameWorld();
    if (!rules::LoadSaveGame(Tables(), *world->events, dir, "replay.ddg"))
        throw Stop{"the save does not load"};
    {
        rules::GameContext ctx(Tables(), mapview::MapContextEnv());
        ctx.RebuildHexOccupancy();
    }
    const std::vector<std::uint8_t> settings = ReadFile(gArgs.settings);
    if (settings.size() != Tables().GetTableTotalBytes(rules::TableId::GameSettings))
        throw Stop{"no settings"};
    std::memcpy(Tables().GetTableBase(rules::TableId::GameSettings), settings.data(),
                settings.size());
    rules::GameSettingsCursor(Tables()).SetSinglePlay(1);
    SetStartFromSave(1);
    // The clock never steps here: the host's journals are the steps.
    world->simulation->SetBusyBit(sim::kBusyDialog, 1);
    ui::SendMessage(GetMainMenuWindow(), WM_SETUP_NEXT_PAGE, kNoPage, kPageTitle);
    Until(
        [] {
            const ui::Hwnd map = shell::GetWindowOfKind(shell::WindowKind::MapWnd);
            return map && ui::IsWindowVisible(map);
        },
        30, "the game from the save");
    Stage("replay_playing");
    // A fall's dialog or the end's boxes are answered as they come up.
    AnswerTheEnd();
    const std::vector<std::uint8_t> journal = ReadFile(gArgs.journal);
    std::size_t at = 0;
    int executed = 0;
    while (at + 4 <= journal.size()) {
        if ((world->simulation->GetBusyMask() & (1u << sim::kBusyDialog)) == 0)
            throw Stop{"the clock was let go"};
        std::uint32_t n = 0;
        std::memcpy(&n, journal.data() + at, 4);
        at += 4;
        if (at + n > journal.size()) throw Stop{"a cut journal"};
        world->simulation->ExecuteReceivedCommands(journal.data() + at, n);
        at += n;
        ++executed;
        Pump();
    }
    Line("replayed journals=" + std::to_string(executed));
    world->simulation->SetBusyBit(sim::kBusyDialog, 0);
    shell::SuspendClock();
    ToTheEnd();
}

void Script(ui::Hwnd frame) {
    // Fights would play on the screen's timers, which only move inside modal loops here.
    shell::PutFightMine(0);
    shell::PutFightOther(0);
    // Every fight's eighteen map frames are still drawn and waited for, each machine in turn,
    // but briefly: a game's hours of fights would otherwise take minutes of the test.
    shell::SetFightFrameMilliseconds(2);
    shell::CurrentGameWorld()->simulation->SetJournalObserver(ObserveJournal);
    if (gArgs.role == "replay") {
        Replay();
    } else {
        OneGame(frame, false);
        Stage("title_again");
        if (gArgs.fromSave) {
            StartObserving(2);
            Line("stage phase2");
            OneGame(frame, true);
            Stage("title_again_saved");
        }
    }
    ClickPoint(GetSetupPage(kPageTitle), kQuitRight, kQuitBottom);
}

// The program folder's maps, the played one starting at `hour` of its first day: a shorter game
// of the same map (its clock, with the daylight that goes with the hour, is all that differs).
bool PlaceMapStartingAt(const fs::path& maps, int hour) {
    std::error_code ec;
    fs::create_directories(maps, ec);
    for (const auto& entry : fs::directory_iterator(fs::path(ZV_PROGRAM_DIR) / "MAP")) {
        if (entry.path().filename() != kMapName) fs::create_symlink(entry.path(), maps / entry.path().filename(), ec);
    }
    std::vector<std::uint8_t> map = ReadFile((fs::path(ZV_PROGRAM_DIR) / "MAP" / kMapName).string());
    using H = rules::ScenarioHeaderRecord;
    const std::size_t header = rules::kGameFileHeaderSize;
    if (map.size() != rules::kMapFileSize || hour < 0 || hour > 23) return false;
    map[header + H::kHour] = static_cast<std::uint8_t>(hour);
    map[header + H::kMinute] = 0;
    map[header + H::kDaytime] = hour >= 6 && hour <= 17 ? 1 : 0;
    std::ofstream out(maps / kMapName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
    return bool(out);
}

int Main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--role") gArgs.role = v;
        else if (k == "--name") gArgs.name = v;
        else if (k == "--session") gArgs.session = v;
        else if (k == "--port") gArgs.port = std::atoi(v.c_str());
        else if (k == "--out") gArgs.out = v;
        else if (k == "--shots") gArgs.shots = v;
        else if (k == "--country") gArgs.country = std::atoi(v.c_str());
        else if (k == "--players") gArgs.players = std::atoi(v.c_str());
        else if (k == "--wait-kill") gArgs.waitKill = v == "1";
        else if (k == "--watchers")
            gArgs.watchers = std::atoi(v.c_str());
        else if (k == "--watch")
            gArgs.watch = v == "1";
        else if (k == "--from-save")
            gArgs.fromSave = v == "1";
        else if (k == "--demo-first")
            gArgs.demoFirst = v == "1";
        else if (k == "--start-hour")
            gArgs.startHour = std::atoi(v.c_str());
        else if (k == "--save")
            gArgs.save = v;
        else if (k == "--journal")
            gArgs.journal = v;
        else if (k == "--settings")
            gArgs.settings = v;
        else if (k == "--screen") std::sscanf(v.c_str(), "%dx%d", &gArgs.width, &gArgs.height);
    }
    const bool replay = gArgs.role == "replay";
    if ((gArgs.role != "host" && gArgs.role != "client" && !replay) || gArgs.out.empty() ||
        (!replay && gArgs.port <= 0) ||
        (replay && (gArgs.save.empty() || gArgs.journal.empty() || gArgs.settings.empty()))) {
        std::fprintf(stderr,
                     "usage: zv_net_participant --role host|client --name N --session S --port P "
                     "--out FILE\n"
                     "       zv_net_participant --role replay --out FILE --save F --journal F "
                     "--settings F\n");
        return 2;
    }
    gOut = std::fopen(gArgs.out.c_str(), "w");
    if (!gOut) return 2;

    // A program folder of its own: its settings file stays apart; the data are links.
    const fs::path dir = fs::temp_directory_path() / ("zv-net-" + gArgs.role + "-" + std::to_string(::getpid()));
    // A participant that was killed leaves its folder behind, and process ids come round again.
    std::error_code stale;
    fs::remove_all(dir, stale);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(ZV_PROGRAM_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "ZV6WIN.INI" || name == "SAVE" || (name == "MAP" && gArgs.startHour >= 0)) continue;
        fs::create_symlink(entry.path(), dir / name);
    }
    if (gArgs.startHour >= 0 && !PlaceMapStartingAt(dir / "MAP", gArgs.startHour)) {
        Line("fail the map cannot be placed");
        return 1;
    }
    InstallSetupModule();
    SetSetupMessageBoxHook([](ui::Hwnd, const std::string& text, std::uint32_t) {
        Line("box " + text);
        return ui::IDOK;
    });
    shell::GameProgramOptions options;
    options.programDirectory = dir.string();
    options.instanceName = "zv6-net-" + std::to_string(::getpid());
    options.music = false;
    options.clockPeriodMs = 2;
    options.makeBackend = [](std::string*) -> std::unique_ptr<ui::Backend> {
        auto b = std::make_unique<ui::HeadlessBackend>(gArgs.width, gArgs.height);
        gScreen = b.get();
        return b;
    };
    bool finished = false;
    options.onFrameShown = [&](ui::Hwnd frame) {
        try {
            Script(frame);
            finished = true;
        } catch (const Stop& stop) {
            Line("fail " + stop.why);
            Shot("failed");
            std::fflush(gOut);
            std::_Exit(3);
        }
    };
    const int code = shell::RunGameProgram(options);
    Line(finished ? "stage exit code=" + std::to_string(code) : "fail the program ended early");
    std::fclose(gOut);
    gOut = nullptr;
    std::error_code ec;
    fs::remove_all(dir, ec);
    return finished && code == 0 ? 0 : 1;
}

}  // namespace
}  // namespace zv::setup

int main(int argc, char** argv) { return zv::setup::Main(argc, argv); }
