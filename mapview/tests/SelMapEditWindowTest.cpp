// The editor's map window in an MDI client: the stored display settings, painting by mouse,
// the edge bands, closing and the clock step.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mapview/MapEditorContext.h"
#include "shell/WindowMessages.h"
#include "mapview/SelMapEditWindow.h"
#include "mapview/tests/EditorFixture.h"
#include "platform/core/Files.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuConstants.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"
#include "shell/Settings.h"

namespace zv::mapview {
namespace {

ui::Hwnd gClient{};
int gCloseCommands = 0;

ui::LResult FrameProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == ui::WM_COMMAND && ui::LoWord(w) == kCmdCloseMap) ++gCloseCommands;
    return ui::DefFrameProc(h, gClient, msg, w, l);
}

class EditorWindow : public testing::EditorFixture {
  public:
    void SetUp() override {
        EditorFixture::SetUp();
        ui::WindowClass f;
        f.name = "EditorWindowTestFrame";
        f.proc = FrameProc;
        ui::WindowClass existing;
        if (!ui::GetClassInfo(f.name.c_str(), &existing)) ui::RegisterClass(f);
        bar = ui::CreateMenu();
        const ui::Hmenu view = ui::CreatePopupMenu();
        for (int id : {40005, 40006, 40058, 40059, 40060, 40061, 40064, 40065, 40066, 40067, 40068, 40069, 40070, 40072})
            ui::AppendMenu(view, ui::MF_STRING, static_cast<uintptr_t>(id), std::to_string(id));
        ui::AppendMenu(bar, ui::MF_POPUP, ui::MenuToParam(view), "View");
        frame = ui::CreateWindowEx(0, "EditorWindowTestFrame", "ZV6", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE, 0, 0, 1024,
                                   768, {}, static_cast<intptr_t>(ui::MenuToParam(bar)), nullptr, nullptr);
        ui::ClientCreateStruct ccs{};
        ui::Rect fc{};
        ui::GetClientRect(frame, &fc);
        gClient = ui::CreateWindowEx(0, ui::kMdiClientClass, "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, fc.Width(),
                                     fc.Height(), frame, 6000, nullptr, &ccs);
        shell::SetWindowOfKind(shell::WindowKind::FrameWnd, frame);
        gCloseCommands = 0;
    }
    void TearDown() override {
        SetEditorClockStep({});
        gClient = {};
        EditorFixture::TearDown();
    }
    bool MenuChecked(int id) {
        return ui::GetMenuState(bar, static_cast<uint32_t>(id), ui::MF_BYCOMMAND) & ui::MF_CHECKED;
    }
    ui::Point ScreenOfHex(ui::Hwnd h, int x, int y) {
        std::int16_t p[2] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        GetEditorDocument(h)->HexToPixel(p);
        ui::Point s{p[0] + 6, p[1] + 6};
        ui::ClientToScreen(h, &s);
        return s;
    }
    std::uint8_t LandKind(int x, int y) {
        rules::HexCursor hexes(tables);
        hexes.SelectXY(rules::MakeHexPosition(x, y));
        return hexes.GetLandKind();
    }
    ui::Hmenu bar{};
    ui::Hwnd frame{};
};

TEST_F(EditorWindow, StoredSettingsReachTheViewAndTheMenu) {
    struct Case {
        int zoom, kind, switches, frameSwitch;
    } const cases[] = {{0, 1, 0x41, 0}, {2, 3, 0x7F, 1}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom * 100 + c.kind);
        shell::PutHexSizeKind(c.zoom);
        shell::PutMapDispKind(c.kind);
        shell::PutMapOtherDispSwitch(c.switches);
        shell::PutFrameSwidth(c.frameSwitch);
        const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
        ASSERT_TRUE(h);
        EXPECT_EQ(shell::GetWindowOfKind(shell::WindowKind::MapWnd), h);
        MapEditorContext* doc = GetEditorDocument(h);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(static_cast<int>(doc->GetZoomLevel()), c.zoom);
        EXPECT_EQ(static_cast<int>(doc->GetDisplayKind()), c.kind);
        EXPECT_EQ(doc->GetAirRoute(), c.switches & 1);
        EXPECT_EQ(doc->GetSupplyRoute(), (c.switches >> 6) & 1);
        EXPECT_EQ(MenuChecked(40005), c.zoom == 1);
        EXPECT_EQ(MenuChecked(40006), c.zoom == 2);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(MenuChecked(40058 + k), k == c.kind);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(MenuChecked(40064 + i), ((c.switches >> i) & 1) != 0);
        EXPECT_EQ(MenuChecked(40072), c.frameSwitch != 0);
        // A toggle answers the new value; the settings go back to the file with the window.
        EXPECT_EQ(ui::SendMessage(h, ui::WM_COMMAND, 40065, 0), ((c.switches >> 1) & 1) ? 0 : 1);
        ui::SendMessage(gClient, ui::WM_MDIDESTROY, static_cast<ui::WParam>(ui::HwndToParam(h)), 0);
        EXPECT_FALSE(shell::GetWindowOfKind(shell::WindowKind::MapWnd));
        EXPECT_EQ(shell::GetMapOtherDispSwitch(), c.switches ^ 0x2);
        EXPECT_EQ(shell::GetHexSizeKind(), c.zoom);
    }
}

// The map's settings and its place, stored as the window closes, go into the settings file in
// one pass, whatever the file's size: with room on the disk for one more copy of a large file,
// every one of them is there afterwards (a pass for each filled the disk at the second).
TEST_F(EditorWindow, ItsSettingsGoIntoALargeSettingsFileInOnePass) {
    const std::string ini = settingsFolder.Path() + "ZV6WIN.INI";
    const std::string junk = "[Junk]\r\nlong=" + std::string(4u << 20, 'x') + "\r\n";
    settingsFolder.Put("ZV6WIN.INI", std::vector<std::uint8_t>(junk.begin(), junk.end()));
    const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
    ASSERT_TRUE(h);
    ui::SendMessage(h, ui::WM_COMMAND, 40065, 0);  // one switch on, against the default 0
    core::SetDiskSpaceForTesting(static_cast<long long>(junk.size() * 3 / 2));
    ui::SendMessage(gClient, ui::WM_MDIDESTROY, static_cast<ui::WParam>(ui::HwndToParam(h)), 0);
    core::SetDiskSpaceForTesting(-1);
    const std::string text = settingsFolder.Read(ini);
    EXPECT_EQ(text.substr(0, junk.size()), junk);
    for (const char* key : {"FrameSwidth=", "MapDispKind=", "MapOtherDispSwitch=2\r\n",
                            "HexSizeKind=", "MapWnd=0,"})
        EXPECT_NE(text.find(key, junk.size()), std::string::npos) << key;
    EXPECT_EQ(shell::GetMapOtherDispSwitch(), 2);
}

TEST_F(EditorWindow, DragPaintsEveryHexPassedAndEdgesScroll) {
    shell::PutHexSizeKind(2);
    const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
    ASSERT_TRUE(h);
    ui::ShowWindow(h, ui::SW_SHOWNORMAL);
    Pump();
    int changes = 0;
    SetEditorChangeHook([&] { ++changes; });
    // Sea hexes (1, 2) to (4, 2) in one stroke.
    const ui::Point a = ScreenOfHex(h, 1, 2), b = ScreenOfHex(h, 4, 2);
    ASSERT_EQ(LandKind(3, 2), 5);
    screen->MouseMove(a.x, a.y);
    screen->MouseDown(a.x, a.y);
    for (int x = a.x; x <= b.x; x += 4) screen->MouseMove(x, a.y);
    screen->MouseUp(b.x, b.y);
    Pump();
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(LandKind(x, 2), 0) << x;
    EXPECT_EQ(LandKind(5, 3), 4) << "a hex not passed keeps its land";
    EXPECT_EQ(changes, 1) << "one undo step for the stroke";
    Shot("mapedit_editor_window");

    // A press in the right-hand band scrolls instead of painting.
    MapEditorContext* doc = GetEditorDocument(h);
    doc->SetOrigin(Pack32(0, 0));
    ui::Rect r{};
    ui::GetClientRect(h, &r);
    ui::Point edge{r.right - 3, r.bottom / 2};
    ui::ClientToScreen(h, &edge);
    const auto before = doc->GetOrigin();
    screen->Click(edge.x, edge.y);
    Pump();
    EXPECT_NE(doc->GetOrigin(), before);
    EXPECT_EQ(changes, 1);
    SetEditorChangeHook({});
}

// A fast drag: the mouse moves arrive far apart, yet every hex the pointer passed is painted,
// along a row and down a column.
TEST_F(EditorWindow, AFastDragPaintsTheHexesBetweenTheMoves) {
    shell::PutHexSizeKind(2);
    const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
    ASSERT_TRUE(h);
    ui::ShowWindow(h, ui::SW_SHOWNORMAL);
    Pump();
    rules::HexCursor hexes(tables);
    for (int y = 2; y <= 16; ++y)
        for (int x = 1; x <= 16; ++x) {
            hexes.SelectXY(rules::MakeHexPosition(x, y));
            hexes.SetLandKind(5);
        }
    // Client pixels: a row's hexes are 32 pixels apart; x = 32c + 24 lies in column c on every
    // row, also in the bands where rows overlap.
    auto at = [&](int x, int y) {
        ui::Point p{x, y};
        ui::ClientToScreen(h, &p);
        return p;
    };
    auto stroke = [&](std::vector<ui::Point> points) {
        screen->MouseMove(points.front().x, points.front().y);
        screen->MouseDown(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i) screen->MouseMove(points[i].x, points[i].y);
        screen->MouseUp(points.back().x, points.back().y);
        Pump();
    };
    // Row 4 (y pixels 96-127) from column 2 to column 14 in three moves 128 pixels apart.
    stroke({at(2 * 32 + 8, 4 * 24 + 16), at(6 * 32 + 8, 4 * 24 + 16), at(10 * 32 + 8, 4 * 24 + 16),
            at(14 * 32 + 8, 4 * 24 + 16)});
    for (int x = 2; x <= 14; ++x) EXPECT_EQ(LandKind(x, 4), 0) << "row 4, column " << x;
    EXPECT_EQ(LandKind(15, 4), 5);
    EXPECT_EQ(LandKind(8, 3), 5) << "the row above is not passed";
    EXPECT_EQ(LandKind(8, 5), 5) << "nor the one below";
    // Column 12 from row 6 to row 15 in two moves.
    stroke({at(12 * 32 + 24, 6 * 24 + 16), at(12 * 32 + 24, 11 * 24 + 16), at(12 * 32 + 24, 15 * 24 + 16)});
    for (int y = 6; y <= 15; ++y) EXPECT_EQ(LandKind(12, y), 0) << "column 12, row " << y;
    EXPECT_EQ(LandKind(11, 10), 5);
    EXPECT_EQ(LandKind(13, 10), 5);
    EXPECT_EQ(LandKind(12, 16), 5);
    Shot("mapedit_fast_drag");
}

// The unit contents window is told the screen corner of the hex under the pointer as the view
// shows it: at a scrolled origin, and at an origin off the map that the HQ window's view
// rectangle may set; off the map it is told to hide.
// The stand-in goes where it is told as the real one does, without a background and without
// repainting what it leaves; it counts the times it was still showing somewhere else then.
std::vector<ui::Point> gContentsAt;
int gContentsMovedWhileShown = 0;
ui::LResult ContentsProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_SHOW_UNIT_CONTENTS) {
        const ui::Point p{ui::GetXLParam(l), ui::GetYLParam(l)};
        ui::Rect r{};
        ui::GetWindowRect(h, &r);
        if (ui::IsWindowVisible(h) && (r.left != p.x || r.top != p.y)) ++gContentsMovedWhileShown;
        gContentsAt.push_back(p);
        ui::SetWindowPos(h, {}, p.x, p.y, 2, 2, ui::SWP_NOZORDER | ui::SWP_NOREDRAW | ui::SWP_NOACTIVATE);
        ui::ShowWindow(h, ui::SW_SHOWNA);
        return 0;
    }
    return ui::DefWindowProc(h, msg, w, l);
}

TEST_F(EditorWindow, TheContentsWindowGoesToTheHexUnderThePointerWhereverTheViewStarts) {
    shell::PutHexSizeKind(2);
    const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
    ASSERT_TRUE(h);
    ui::ShowWindow(h, ui::SW_SHOWNORMAL);
    Pump();
    ui::WindowClass c;
    c.name = "EditorContentsStandIn";
    c.proc = ContentsProc;
    ui::WindowClass existing;
    if (!ui::GetClassInfo(c.name.c_str(), &existing)) ui::RegisterClass(c);
    const ui::Hwnd contents =
        ui::CreateWindowEx(0, c.name.c_str(), "", ui::WS_POPUP, 0, 0, 10, 10, frame, 0, nullptr, nullptr);
    shell::SetWindowOfKind(shell::WindowKind::UnitContent, contents);
    MapEditorContext* doc = GetEditorDocument(h);
    ui::Rect client{};
    ui::GetClientRect(h, &client);
    gContentsMovedWhileShown = 0;

    struct Case {
        const char* what;
        bool scrollByInput;  // else the HQ window's view rectangle
        int ox, oy;          // the origin
        int hx, hy;          // the hex under the pointer; -1 off the map
    } const cases[] = {
        {"at the start", false, 0, 0, 5, 5},
        {"scrolled right and down", true, 0, 0, 14, 9},
        {"left of and above the map", false, -2, -4, 1, 2},
        {"right of the map", false, 60, 10, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::int32_t rect[4] = {k.ox, k.oy, 20, 20};
        if (k.scrollByInput) {
            rect[0] = 0;
            rect[1] = 0;
        }
        ui::SendMessage(h, WM_SET_VIEW_RECT, 0, reinterpret_cast<ui::LParam>(rect));
        EXPECT_FALSE(ui::IsWindowVisible(contents)) << "it went with the view it stood over";
        if (k.scrollByInput) {
            // Shown over the map, it goes when the view scrolls under it.
            ui::ShowWindow(contents, ui::SW_SHOWNA);
            // Presses in the right and bottom bands scroll a column and two rows at a time.
            ui::Point right{client.right - 3, client.bottom / 2}, bottom{client.right / 2, client.bottom - 3};
            ui::ClientToScreen(h, &right);
            ui::ClientToScreen(h, &bottom);
            for (int i = 0; i < 5; ++i) screen->Click(right.x, right.y);
            for (int i = 0; i < 2; ++i) screen->Click(bottom.x, bottom.y);
            Pump();
            ASSERT_EQ(doc->GetOrigin(), Pack32(5, 4));
            EXPECT_FALSE(ui::IsWindowVisible(contents)) << "left over a patch of the map before the scroll";
        }
        const int ox = Lo16(doc->GetOrigin()), oy = Hi16(doc->GetOrigin());
        // The hex's corner in the client area, from the geometry of 32 x 32 hexes that overlap
        // by 8 rows, odd rows half a hex to the right.
        auto corner = [&](int x, int y) {
            return ui::Point{32 * x + ((y & 1) ? 16 : 0) - (32 * ox + ((oy & 1) ? 16 : 0)), 24 * (y - oy)};
        };
        const int px = k.hx >= 0 ? k.hx : 70, py = k.hy >= 0 ? k.hy : 12;
        const ui::Point cell = corner(px, py);
        // First over the hex to the left, so that the window moves while it is shown.
        ui::Point before{cell.x - 20, cell.y + 14};
        ui::ClientToScreen(h, &before);
        screen->MouseMove(before.x, before.y);
        Pump();
        ASSERT_TRUE(ui::IsWindowVisible(contents));
        ui::Point pointer{cell.x + 12, cell.y + 14};
        ASSERT_TRUE(pointer.x > 16 && pointer.x < client.right - 16 && pointer.y > 16 && pointer.y < client.bottom - 16)
            << "the pointer goes inside the map window, off its edge bands";
        ui::ClientToScreen(h, &pointer);
        gContentsAt.clear();
        screen->MouseMove(pointer.x, pointer.y);
        Pump();
        ASSERT_EQ(gContentsAt.size(), 1u);
        EXPECT_EQ(gContentsMovedWhileShown, 0) << "moved without the map painted where it stood";
        const std::uint32_t cursorHex = host.cursorHex;
        if (k.hx < 0) {
            const int cx = Lo16(cursorHex);
            EXPECT_TRUE(cx < 0 || cx >= 64) << "the pointer is off the map: the window hides itself";
            continue;
        }
        EXPECT_EQ(cursorHex, Pack32(k.hx, k.hy));
        ui::Point expected = cell;
        ui::ClientToScreen(h, &expected);
        EXPECT_EQ(gContentsAt[0].x, expected.x);
        EXPECT_EQ(gContentsAt[0].y, expected.y);
    }
    shell::SetWindowOfKind(shell::WindowKind::UnitContent, {});
    ui::DestroyWindow(contents);
}

// The edge bands show their arrow cursors; inside the map, and outside the window, the cursor
// the window had before comes back.
TEST_F(EditorWindow, EdgeCursorsGiveWayToTheWindowsOwnCursor) {
    const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
    ASSERT_TRUE(h);
    ui::ShowWindow(h, ui::SW_SHOWNORMAL);
    Pump();
    ui::Rect r{};
    ui::GetClientRect(h, &r);
    auto at = [&](int x, int y) {
        ui::Point p{x, y};
        ui::ClientToScreen(h, &p);
        return p;
    };
    const ui::Point inside = at(r.right / 2, r.bottom / 2);
    screen->MouseMove(inside.x, inside.y);
    Pump();
    const ui::Hcursor own = ui::GetCursor();
    struct Band {
        const char* name;
        ui::Point where;
    };
    const Band bands[] = {{"top", at(r.right / 2, 2)},
                          {"bottom", at(r.right / 2, r.bottom - 2)},
                          {"left", at(2, r.bottom / 2)},
                          {"right", at(r.right - 2, r.bottom / 2)}};
    std::vector<ui::Hcursor> seen;
    for (const Band& b : bands) {
        SCOPED_TRACE(b.name);
        screen->MouseMove(b.where.x, b.where.y);
        Pump();
        EXPECT_NE(ui::GetCursor(), own);
        seen.push_back(ui::GetCursor());
        screen->MouseMove(inside.x, inside.y);
        Pump();
        EXPECT_EQ(ui::GetCursor(), own);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "one arrow per band";
    // Straight from a band out of the window: the edge cursor does not stay behind.
    screen->MouseMove(bands[3].where.x, bands[3].where.y);
    Pump();
    ASSERT_NE(ui::GetCursor(), own);
    screen->MouseLeaveScreen();
    Pump();
    EXPECT_EQ(ui::GetCursor(), own);
}

TEST_F(EditorWindow, CloseBoxAsksTheFrameAndTheClockStepIsOptional) {
    const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
    ASSERT_TRUE(h);
    ui::SendMessage(h, ui::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(ui::IsWindow(h)) << "only the frame's command destroys it";
    EXPECT_EQ(gCloseCommands, 1);
    int steps = 0;
    SetEditorClockStep([&](int paced) {
        EXPECT_EQ(paced, 1);
        ++steps;
        return 0;
    });
    EXPECT_EQ(ui::SendMessage(h, WM_MAP_TICK_REDRAW, 0, 0), 1);
    EXPECT_EQ(steps, 1);
    std::int32_t rect[4] = {3, 4, 10, 8};
    ui::SendMessage(h, WM_SET_VIEW_RECT, 0, reinterpret_cast<ui::LParam>(rect));
    std::int32_t back[4] = {};
    ui::SendMessage(h, WM_MAP_QUERY_VIEW, 0, reinterpret_cast<ui::LParam>(back));
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(back[1], 4);
}

// With Ctrl held the editor's mouse works on troops, not on the land: a drag draws a rubber band
// whose release selects the first country's troops inside it; a press on a selected troop's
// destination and a drag move the destination, and the release gives the order for it.
TEST_F(EditorWindow, CtrlDragsSelectTroopsAndMoveADestination) {
    GetTroopSelection() = TroopSelection{};
    rules::TroopCursor t(tables);
    t.Select(troops.tank0);
    t.SetDestination(rules::MakeHexPosition(15, 10));
    t.SetWaypoint(0, rules::MakeHexPosition(13, 10));
    for (int i = 1; i < 4; ++i) t.SetWaypoint(i, 0xFFFF);
    shell::PutHexSizeKind(2);
    const ui::Hwnd h = CreateSelMapEditWindow(nullptr, gClient);
    ASSERT_TRUE(h);
    ui::ShowWindow(h, ui::SW_SHOWNORMAL);
    Pump();
    MapEditorContext* doc = GetEditorDocument(h);
    doc->SetOrigin(Pack32(0, 0));
    doc->Refresh();
    // A hex's centre on the screen, and the client point the window hears for it.
    const auto centre = [&](int x, int y) {
        std::int16_t p[2] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        doc->HexToPixel(p);
        ui::Point s{p[0] + doc->HexWidth() / 2, p[1] + doc->HexHeight() / 2};
        ui::ClientToScreen(h, &s);
        return s;
    };
    const auto client = [&](ui::Point s) {
        ui::ScreenToClient(h, &s);
        return Pack32(s.x, s.y);
    };
    const std::uint8_t lands[3] = {LandKind(10, 10), LandKind(11, 11), LandKind(16, 12)};
    screen->KeyDown(ui::VK_CONTROL);

    const ui::Point a = centre(9, 9), b = centre(12, 12);
    screen->MouseMove(a.x, a.y);
    screen->MouseDown(a.x, a.y);
    Pump();
    ASSERT_TRUE(doc->HasRubberBand());
    EXPECT_EQ(doc->GetRubberBandAnchor(), client(a));
    screen->MouseMove(b.x, b.y);
    Pump();
    EXPECT_EQ(doc->GetRubberBandEnd(), client(b)) << "the band follows the pointer";
    screen->MouseUp(b.x, b.y);
    Pump();
    EXPECT_FALSE(doc->HasRubberBand());
    const TroopSelection& selection = GetTroopSelection();
    ASSERT_EQ(selection.count, 2);
    EXPECT_EQ(selection.entries[0].troop, troops.tank0);
    EXPECT_EQ(selection.entries[1].troop, troops.infantry0);
    EXPECT_EQ(LandKind(10, 10), lands[0]) << "Ctrl paints nothing";
    EXPECT_EQ(LandKind(11, 11), lands[1]);

    // The destination, dragged: its new leg is previewed while the button is held.
    const ui::Point from = centre(15, 10), to = centre(16, 12);
    screen->MouseMove(from.x, from.y);
    screen->MouseDown(from.x, from.y);
    Pump();
    EXPECT_EQ(selection.clickMode, kClickModeWaypoint);
    screen->MouseMove(to.x, to.y);
    Pump();
    EXPECT_EQ(doc->lastDragHex[0], 16);
    EXPECT_EQ(doc->lastDragHex[1], 12);
    rules::GameContext& g = doc->Context();
    ASSERT_TRUE(g.SelectHexInfoXY(16, 12));
    EXPECT_EQ(g.GetHexValue3(), 1) << "no marker on the new destination";
    EXPECT_TRUE(simulation->LocalOrders().empty()) << "an order before the release";
    screen->MouseUp(to.x, to.y);
    Pump();
    screen->KeyUp(ui::VK_CONTROL);
    // Order 15: the troop, its new destination, the destination's place (4) among its points.
    const std::uint16_t hex = rules::MakeHexPosition(16, 12);
    const std::vector<std::uint8_t> expected = {15, 0, std::uint8_t(troops.tank0), 0, std::uint8_t(hex),
                                                std::uint8_t(hex >> 8), 4, 0};
    const auto orders = simulation->LocalOrders();
    EXPECT_EQ(std::vector<std::uint8_t>(orders.begin(), orders.end()), expected);
    EXPECT_EQ(LandKind(16, 12), lands[2]);
}

}  // namespace
}  // namespace zv::mapview
