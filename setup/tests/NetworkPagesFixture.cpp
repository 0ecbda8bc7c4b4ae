/*
 * Builds the harness for the network set-up pages. Each Participant owns its tables, a simulation
 * and a session manager bound to loopback. It also owns a frame window and a container window,
 * whose procedures reach it through the pointer stored in their user data. The container switches
 * pages with ShowPage: it reopens the transport when the connection page appears and destroys the
 * network pages at game start or on return to the title. NetPagesTest registers both window
 * classes on one headless screen and adds participants that share a discovery port base. It drives
 * them with clicks, keys and pumping loops that also move the screen's clock.
 */
#include "setup/tests/NetworkPagesFixture.h"


#include <algorithm>
#include <cstring>
#include <filesystem>

#include "framework/ProcessState.h"
#include "organize/OrganizeWorld.h"
#include "platform/core/Sjis.h"
#include "platform/core/Threads.h"
#include "platform/core/tests/TestOutput.h"
#include "platform/net/testing/TestPorts.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TextFitCheck.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "setup/NetworkPages.h"
#include "setup/NetworkPagesInternal.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"
#include "shell/FrameCommands.h"
#include "shell/game/GameMessages.h"

namespace zv::setup::testing {

namespace {

constexpr const char* kFrameClass = "NetPagesTestFrame";
constexpr const char* kContainerClass = "NetPagesTestContainer";
// Participants sit side by side at x = 640 × index, so participants 0 and 1 exactly fill the
// 1280-pixel headless screen made in SetUp.
constexpr int kParticipantWidth = 640;

// Null until the constructor stores the pointer, so messages sent while a window is being created
// find no participant; every handler checks for that.
Participant* Of(ui::Hwnd h) { return reinterpret_cast<Participant*>(ui::GetWindowLongPtr(h, ui::GWLP_USERDATA)); }

// Hands network events to the manager and re-registers the participant as the notify target. It
// counts game starts and keeps the lParam of each return-to-title command.
ui::LResult FrameProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    Participant* p = Of(h);
    switch (msg) {
        case zv::WM_NETWORK_EVENT:
            if (p) p->manager->OnNetworkEvent(static_cast<std::uint32_t>(w), reinterpret_cast<const void*>(l));
            return 0;
        case zv::WM_SET_NETWORK_TARGET:
            if (p) p->manager->SetNotifyTarget(p);
            return 0;
        case zv::WM_START_GAME:
            if (p) ++p->startGames;
            return 1;
        case ui::WM_COMMAND:
            // As with WM_COMMAND, the command id is the low 16 bits of wParam.
            if (p && (w & 0xFFFF) == shell::kCmdReturnToTitle) p->titleCommands.push_back(l);
            return 1;
        default:
            return ui::DefWindowProc(h, msg, w, l);
    }
}

// Records the page first, then hides the old page and shows the next. Values equal to kNoPage or
// at or past kSetupPageCount, and empty slots, are skipped.
void ShowPage(Participant& p, int next, int old) {
    p.current = next;
    if (next == kPageNetConnection) {
        // Closing before reopening gives every visit to the connection page a fresh transport. The
        // message that follows points the manager's events back at this participant.
        p.manager->Close();
        p.manager->OpenTransport();
        ui::SendMessage(p.frame, zv::WM_SET_NETWORK_TARGET, 0, 0);
    }
    if (old != kNoPage && old < kSetupPageCount && p.pages[old]) ui::SendMessage(p.pages[old], WM_SHOW_PAGE, 0, 0);
    if (next != kNoPage && next < kSetupPageCount && p.pages[next]) {
        ui::SetWindowPos(p.pages[next], ui::Hwnd{}, 20, 10, kSetupPageWidth, kSetupPageHeight, ui::SWP_NOZORDER);
        ui::SendMessage(p.pages[next], WM_SHOW_PAGE, 1, 0);
    }
}

// Each slot is cleared before its window is destroyed. The IsWindow check lets this run again, for
// example in the destructor after the container already tore the pages down.
void DestroyPages(Participant& p) {
    for (int i = kPageNetConnection; i <= kPageNetCountries; ++i) {
        const ui::Hwnd page = p.pages[i];
        p.pages[i] = {};
        if (ui::IsWindow(page)) ui::DestroyWindow(page);
    }
}

// Switches pages as the set-up container does.
ui::LResult ContainerProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    Participant* p = Of(h);
    switch (msg) {
        case WM_SETUP_NEXT_PAGE:
            if (!p) return 0;
            // The low byte of wParam is the page to show and the low byte of lParam is the page
            // left. For example, wParam kPageNetParticipants with lParam kPageNetConnection moves
            // from page 4 to page 6.
            ShowPage(*p, static_cast<int>(w & 0xFF), static_cast<int>(l & 0xFF));
            if ((w & 0xFF) == kNoPage) {
                DestroyPages(*p);
                // Posted rather than sent, so startGames only rises on a later pump. Tests
                // therefore wait for it with Until.
                ui::PostMessage(p->frame, zv::WM_START_GAME, 0, 0);
            }
            return 0;
        case WM_SETUP_PREV_PAGE:
            if (!p) return 0;
            ShowPage(*p, static_cast<int>(w & 0xFF), static_cast<int>(l & 0xFF));
            if ((w & 0xFF) == kPageTitle) {
                DestroyPages(*p);
                p->backAtTitle = true;
            }
            return 0;
        default:
            return ui::DefWindowProc(h, msg, w, l);
    }
}

}  // namespace

// Tables load before the simulation is built on them. The manager is attached to both and the
// simulation gets the manager as its session before any window exists.
Participant::Participant(int i, std::uint16_t discoveryBase, const std::string& version, std::uint32_t pauseMs)
    : index(i) {
    EXPECT_TRUE(tables.LoadAllTables(ZV_PROGRAM_DIR "/"));
    sim::SimulationEnv env;
    env.log = [](std::string_view) {};
    sim = std::make_unique<sim::Simulation>(tables, env);
    net::SessionManagerOptions o;
    o.transport.bindAddress = "127.0.0.1";
    o.transport.discoveryBase = discoveryBase;
    o.transport.discoveryPorts = 4;
    o.transport.searchAddresses = {"127.0.0.1"};
    o.transport.log = [](std::string_view) {};
    o.application.bytes[0] = 0x5A;
    o.version = version;
    o.blockPauseMs = 0;
    o.nextGameSettingWaitMs = pauseMs;
    // The manager's log lines are kept in `log` so tests can read them.
    o.log = [this](std::string_view line) { log.emplace_back(line); };
    manager = std::make_unique<net::SessionManager>(o);
    manager->AttachGame(sim.get(), &tables);
    sim->SetSession(manager.get());

    const int x = kParticipantWidth * index;
    frame = ui::CreateWindowEx(0, kFrameClass, "", ui::WS_POPUP | ui::WS_VISIBLE, x, 0, kParticipantWidth, 420, {}, 0,
                               nullptr, nullptr);
    // The frame and the container both carry this participant, so both procedures can find it.
    ui::SetWindowLongPtr(frame, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    container = ui::CreateWindowEx(0, kContainerClass, "", ui::WS_POPUP | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, x, 0,
                                   kParticipantWidth, 420, frame, 0, nullptr, nullptr);
    ui::SetWindowLongPtr(container, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    manager->SetNotifyTarget(this);
    // The GUI asks for the container through the callback each time it needs it.
    gui.reset(MakeSetupNetworkGui(frame, [this] { return container; }));
    manager->SetGui(gui.get());
    BindNetworkSetup(container, {manager.get(), frame, &tables});
}

// Clearing stalled first frees a receive thread spinning in SendNetworkEvent before the manager is
// closed. The session is detached from the simulation only after all windows are gone.
Participant::~Participant() {
    stalled = false;
    manager->Close();
    UnbindNetworkSetup(container);
    DestroyPages(*this);
    if (ui::IsWindow(container)) ui::DestroyWindow(container);
    if (ui::IsWindow(frame)) ui::DestroyWindow(frame);
    sim->SetSession(nullptr);
}

// While stalled is set, the event is held back in 2 ms sleeps, as from a participant that stopped
// answering. The event is then sent synchronously to the frame, whose procedure gives it to the
// manager.
void Participant::SendNetworkEvent(std::uint32_t w, const void* l) {
    while (stalled.load()) core::SleepMs(2);
    ui::SendMessage(frame, zv::WM_NETWORK_EVENT, w, reinterpret_cast<ui::LParam>(l));
}

void Participant::ServePendingSends() {
    // Without a current window manager there are no queued sends, and the call does nothing.
    if (ui::WindowManager* m = ui::WindowManager::Current()) m->ServeSends();
}

// A page that fails to appear is recorded as a test failure, but the other slots are still made.
void Participant::CreatePages() {
    for (int i = kPageNetConnection; i <= kPageNetCountries; ++i) {
        pages[i] = CreateNetworkPage(container, i);
        EXPECT_TRUE(pages[i]) << i;
    }
}

void Participant::EnterNetworkPages() {
    CreatePages();
    // With kNoPage as the old page nothing is hidden, and showing the connection page opens the
    // transport.
    ShowPage(*this, kPageNetConnection, kNoPage);
}

void NetPagesTest::SetUp() {
    // The window manager takes ownership of the backend, and screen keeps a raw pointer to it that
    // is valid until wm is reset in TearDown.
    auto backend = std::make_unique<ui::HeadlessBackend>(1280, 420);
    screen = backend.get();
    wm = std::make_unique<ui::WindowManager>(std::move(backend));
    fw::SetProgramDirectory(ZV_PROGRAM_DIR "/");
    ui::WindowClass frameClass;
    frameClass.proc = FrameProc;
    frameClass.name = kFrameClass;
    frameClass.hasBackground = true;
    frameClass.background = ui::Rgb(0, 0, 0);
    ui::RegisterClass(frameClass);
    ui::WindowClass containerClass;
    containerClass.proc = ContainerProc;
    containerClass.name = kContainerClass;
    containerClass.hasBackground = true;
    containerClass.background = ui::Rgb(0, 0, 0);
    ui::RegisterClass(containerClass);
    ASSERT_EQ(RegisterNetworkPageClasses(), 1);
    base = transport::testing::NextTestPorts();
    organizeWorld.corpsDirectory = ZV_PROGRAM_DIR "/";
    services->organize = &organizeWorld;
    // Each box is answered with IDOK at once and its text is recorded, so refusals never block a
    // test in a modal loop.
    SetSetupMessageBoxHook([this](ui::Hwnd, const std::string& text, std::uint32_t) {
        boxes.push_back(text);
        return ui::IDOK;
    });
}

void NetPagesTest::TearDown() {
    SetSetupMessageBoxHook(nullptr);
    // Participants go first, taking their managers, pages and windows. Any remaining top-level
    // window is then destroyed one at a time, re-reading the top window after each destruction.
    people.clear();
    services->organize = nullptr;
    for (ui::Hwnd top = ui::GetTopWindow({}); top; top = ui::GetTopWindow({})) ui::DestroyWindow(top);
    wm.reset();
}

Participant& NetPagesTest::Add(const std::string& version, std::uint32_t pauseMs) {
    // The index is the count before adding, so the first participant is 0 at x 0 and the second is
    // 1 at x 640.
    people.push_back(std::make_unique<Participant>(static_cast<int>(people.size()), base, version, pauseMs));
    // The corps lists read the first participant's tables.
    if (people.size() == 1) organizeWorld.tables = &people.back()->tables;
    return *people.back();
}

void NetPagesTest::Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wm->PumpPending();
        wm->Flush();
    }
}

// Time is measured in real milliseconds, and unsigned subtraction survives tick wrap. Each round
// pumps, moves the headless clock 25 ms so page timers fire, and sleeps 2 ms so receive threads
// run. A final Pump settles what the last round started.
bool NetPagesTest::Until(const std::function<bool()>& pred, std::uint32_t ms) {
    const std::uint32_t start = core::GetTickMs();
    while (!pred()) {
        if (core::GetTickMs() - start > ms) return false;
        wm->PumpPending();
        screen->AdvanceClock(25);
        core::SleepMs(2);
    }
    Pump();
    return true;
}

void NetPagesTest::ClickAt(ui::Hwnd window, int x, int y) {
    ui::Point p{x, y};
    ui::ClientToScreen(window, &p);
    screen->Click(p.x, p.y);
    Pump();
}

void NetPagesTest::ClickControl(ui::Hwnd parent, int id) {
    const ui::Hwnd control = ui::GetDlgItem(parent, id);
    ASSERT_TRUE(control) << id;
    ASSERT_TRUE(ui::IsWindowVisible(control)) << id;
    ui::Rect r{};
    ui::GetWindowRect(control, &r);
    screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
}

void NetPagesTest::ClickListRow(ui::Hwnd list, int row) {
    const int height = static_cast<int>(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0));
    const int top = static_cast<int>(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
    // The y coordinate is the middle of the row counted from the top visible row. For example,
    // with height 16, top 0 and row 1: 16 + 8 + 1 = 25.
    ClickAt(list, 10, (row - top) * height + height / 2 + 1);
}

void NetPagesTest::ChooseComboEntry(ui::Hwnd page, int id, int entry) {
    const ui::Hwnd combo = ui::GetDlgItem(page, id);
    ASSERT_TRUE(ui::IsWindowEnabled(combo)) << id;
    ClickControl(page, id);
    // The drop-down list opens under the combo: pick the entry with the keys, then Enter.
    const int now = static_cast<int>(ui::SendMessage(combo, ui::CB_GETCURSEL, 0, 0));
    // The selection moves by the difference in key presses. For example, with the current
    // selection at 2 and the entry at 5, DOWN is pressed three times.
    for (int i = now; i < entry; ++i) screen->KeyDown(ui::VK_DOWN), screen->KeyUp(ui::VK_DOWN);
    for (int i = entry; i < now; ++i) screen->KeyDown(ui::VK_UP), screen->KeyUp(ui::VK_UP);
    screen->KeyDown(ui::VK_RETURN);
    screen->KeyUp(ui::VK_RETURN);
    Pump();
}

void NetPagesTest::ClickComboRow(ui::Hwnd page, int id, int entry, const std::string& shot) {
    const ui::Hwnd combo = ui::GetDlgItem(page, id);
    ASSERT_TRUE(ui::IsWindowEnabled(combo)) << id;
    ClickControl(page, id);
    ASSERT_EQ(ui::SendMessage(combo, ui::CB_GETDROPPEDSTATE, 0, 0), 1) << id;
    ui::Hwnd list{};
    // Walks every top-level window and keeps the last visible one of the combo-list class.
    for (ui::Hwnd w = ui::GetTopWindow({}); w; w = ui::GetWindow(w, ui::GW_HWNDNEXT)) {
        if (ui::IsWindowVisible(w) && ui::GetClassName(w) == ui::kComboListClass) list = w;
    }
    ASSERT_TRUE(list);
    ui::Rect client{}, row{};
    ui::GetClientRect(list, &client);
    droppedTop = static_cast<int>(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
    // The number of rows in view is the client height divided by the item height; max(1, …) avoids
    // division by zero. For example, 200 / 16 gives 12 rows.
    droppedRows = client.Height() / std::max(1, static_cast<int>(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0)));
    ui::SendMessage(list, ui::LB_GETITEMRECT, ui::WParam(entry), reinterpret_cast<ui::LParam>(&row));
    ASSERT_TRUE(row.top >= client.top && row.bottom <= client.bottom) << "row " << entry << " is not shown";
    if (!shot.empty()) {
        Pump();
        std::string error;
        EXPECT_TRUE(screen->WriteScreenshot(zv::testing::ScreenshotPath(shot), &error)) << error;
    }
    ClickAt(list, 10, (row.top + row.bottom) / 2);
}

void NetPagesTest::WithModal(const std::function<void()>& click, const std::function<void(ui::Hwnd)>& act) {
    // `click` blocks inside the modal loop, so `act` must run from a timer that fires there. A
    // captureless timer callback can only reach it through this static.
    static std::function<void(ui::Hwnd)> gAct;
    gAct = act;
    ui::SetTimer({}, 7701, 20, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
        ui::KillTimer({}, id);
        // Moving the function out before calling it makes it run once, even if the timer would
        // fire again.
        auto run = std::move(gAct);
        gAct = nullptr;
        if (run) run(ui::GetActiveWindow());
    });
    // Auto-advance lets the headless clock move while the modal loop waits, so the 20 ms timer
    // comes due.
    screen->SetAutoAdvance(true);
    click();
    screen->SetAutoAdvance(false);
    ui::KillTimer({}, 7701);
    // Cleared here as well in case no dialog appeared and the timer never ran.
    gAct = nullptr;
}

void NetPagesTest::Shot(const std::string& name) {
    // Two participants share one screen and one chat panel: repaint both sides whole.
    for (const auto& p : people) ui::RedrawWindow(p->container, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_ALLCHILDREN);
    Pump();
    std::string error;
    EXPECT_TRUE(screen->WriteScreenshot(zv::testing::ScreenshotPath(name), &error)) << error;
    // Every text of both sides fits its box and lies under no other window.
    for (const auto& p : people) {
        // Hidden containers are skipped because their texts are not on screen.
        if (!p->container || !ui::IsWindowVisible(p->container)) continue;
        for (const std::string& problem : ui::CheckWindowTexts(p->container)) ADD_FAILURE() << name << ": " << problem;
    }
    Pump();
}

bool NetPagesTest::DrawsTextLiterally(ui::Hwnd label) {
    auto pixels = [&] {
        ui::RedrawWindow(label, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
        Pump();
        ui::Rect r{};
        ui::GetWindowRect(label, &r);
        std::vector<std::uint32_t> shown;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) shown.push_back(screen->PixelAt(x, y));
        }
        return shown;
    };
    // Captures the label as drawn, then again with SS_NOPREFIX added, then restores the style.
    // Equal pixels mean an "&" was already drawn as it is.
    const std::vector<std::uint32_t> as = pixels();
    const auto style = static_cast<std::uint32_t>(ui::GetWindowLong(label, ui::GWL_STYLE));
    ui::SetWindowLong(label, ui::GWL_STYLE, static_cast<std::int32_t>(style | ui::SS_NOPREFIX));
    const std::vector<std::uint32_t> literal = pixels();
    ui::SetWindowLong(label, ui::GWL_STYLE, static_cast<std::int32_t>(style));
    return as == literal;
}

void NetPagesTest::JoinWithoutPages(Participant& p, const std::string& name) {
    // Skips the pages entirely: it opens the transport, searches, polls until session row 0
    // exists, then joins it and stops browsing.
    p.manager->OpenTransport();
    net::SessionConnection* c = p.manager->Connection();
    c->SetPlayerName(name);
    bool searching = false;
    c->ToggleSearch(searching);
    ASSERT_TRUE(Until([&] {
        c->RefreshSessions();
        return c->RowNode(0) != nullptr;
    }));
    c->SelectRow(0);
    bool joined = false;
    ASSERT_EQ(p.manager->Join(joined), 1);
    c->StopBrowsing();
}

// Window texts are Shift-JIS and are converted so tests can compare them with UTF-8 literals.
std::string NetPagesTest::Text(ui::Hwnd window) const { return core::SjisToUtf8(ui::GetWindowText(window)); }

std::string NetPagesTest::ItemText(ui::Hwnd parent, int id) const { return Text(ui::GetDlgItem(parent, id)); }

std::vector<std::string> NetPagesTest::ListRows(ui::Hwnd list) const {
    std::vector<std::string> rows;
    const int n = static_cast<int>(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) rows.push_back(core::SjisToUtf8(netpages::ListBoxText(list, i)));
    return rows;
}

}  // namespace zv::setup::testing
