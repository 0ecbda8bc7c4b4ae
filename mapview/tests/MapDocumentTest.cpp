// The map document: a new empty map, the one painting tool, picking; and the overview map and
// HQ miniature that follow the game map.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "mapview/GraspMapView.h"
#include "mapview/MapEditorContext.h"
#include "shell/WindowMessages.h"
#include "mapview/MapViewWindows.h"
#include "mapview/tests/MapViewFixture.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/TroopCursor.h"
#include "shell/Settings.h"
#include "shell/WindowRegistry.h"

namespace zv::mapview {
namespace {

class MapDocument : public testing::MapWorldFixture {
  protected:
    struct CountingHost : testing::RecordingHost {
        int hq = 0, camp = 0, sites = 0;
        void NotifyHqWindow(int, std::uint16_t) override { ++hq; }
        void NotifyCampInfoWindow() override { ++camp; }
        void NotifySiteListWindow() override { ++sites; }
    } counting;
    void SetUp() override {
        MapWorldFixture::SetUp();
        world.host = &counting;
    }
};

TEST_F(MapDocument, ResetToNewMapEmptiesEverything) {
    auto* doc = new MapEditorContext(world, 1);
    doc->ResetToNewMap();
    rules::HexCursor hexes(tables);
    for (int i = 0; i < rules::kHexCount; ++i) {
        hexes.Select(i);
        ASSERT_EQ(hexes.GetLandKind(), 5);
        ASSERT_EQ(hexes.GetRoad(), rules::kNoRoad);
        ASSERT_EQ(hexes.GetRiver(), rules::kNoRiver);
        ASSERT_EQ(hexes.GetCountry(), rules::kNoCountry);
    }
    rules::SiteCursor sites(tables);
    for (int s = 0; s < rules::kSiteCount; ++s) {
        sites.Select(s);
        ASSERT_EQ(sites.GetKind(), rules::kFreeSite);
    }
    rules::ForceCursor forces(tables);
    for (std::uint8_t slot : {5, 0, 1, 2, 3}) {
        forces.SelectSlot(slot);
        EXPECT_EQ(forces.GetForceRecord()->bytes[282] | forces.GetForceRecord()->bytes[283], 0) << int(slot);
    }
    rules::ScenarioHeaderCursor header(tables);
    EXPECT_EQ(header.GetTitle()[0], 0);
    EXPECT_EQ(header.GetDayLimit(), 99);
    DestroyMapEditorContext(doc);
}

TEST_F(MapDocument, PaintSetsLandKindZeroOnceAndKeepsTheRest) {
    MapEditorContext doc(world);
    doc.SetupView(ui::Hwnd{}, 0, 640, 480, 2);
    rules::HexCursor hexes(tables);
    hexes.SelectXY(rules::MakeHexPosition(2, 4));  // sea
    hexes.SetRoad(0x09);
    hexes.SetCountry(1);
    std::int16_t p[2] = {2, 4};
    doc.HexToPixel(p);
    const std::uint32_t point = Pack32(p[0] + 16, p[1] + 16);
    EXPECT_EQ(doc.PaintAtPoint(point), 1);
    hexes.SelectXY(rules::MakeHexPosition(2, 4));
    EXPECT_EQ(hexes.GetLandKind(), 0);
    EXPECT_EQ(hexes.GetRoad(), 0x09);
    EXPECT_EQ(hexes.GetCountry(), 1);
    EXPECT_EQ(counting.hq, 1);
    EXPECT_EQ(doc.PaintAtPoint(point), 1);
    EXPECT_EQ(counting.hq, 1);  // nothing changed, the HQ window hears nothing
    EXPECT_EQ(counting.camp, 2);
    EXPECT_EQ(doc.PaintHex(Pack32(64, 3)), 0);
    // Picking changes nothing.
    const std::uint64_t before = tables.HashLiveTables();
    EXPECT_EQ(doc.PickAtPoint(point, 0), 1);
    EXPECT_EQ(tables.HashLiveTables(), before);
    EXPECT_EQ(doc.PickAtPoint(Pack32(0, 0), 0), 0);  // (-1, -1): off the map
}

TEST_F(MapDocument, OverviewShowsTerrainSitesTroopsAndFog) {
    GraspMapView view(world);
    for (int scale : {0, 1, 2}) {
        view.SetScale(scale);
        view.Build(ui::Hwnd{});
        view.Compose(ui::Hwnd{});
        int w = 0, h = 0;
        view.GetSize(w, h);
        EXPECT_EQ(view.Picture()->GetWidth(), w);
        testing::WriteDibPng(*view.Picture(), "mapview_overview_scale" + std::to_string(scale));
    }
    view.SetScale(0);
    view.Build(ui::Hwnd{});
    view.Compose(ui::Hwnd{});
    const std::uint64_t clear = testing::PixelHash(*view.Picture());
    TurnOnFog();
    view.Compose(ui::Hwnd{});
    EXPECT_NE(testing::PixelHash(*view.Picture()), clear);
    // A hex the player does not see carries the fog tile over its cell.
    int px = 0, py = 0;
    view.CellOf(40, 40, px, py);
    fw::Dib sheet("HEX8DT.BMP");
    fw::Dib expect(8, 8, MapPalette().Get());
    fw::HvDIBitBltOpaque(&expect, 0, 0, 8, 8, view.Picture(), px, py);
    fw::Dib fog(8, 8, MapPalette().Get());
    fw::HvDIBitBltOpaque(&fog, 0, 0, 8, 8, view.Picture(), px, py);
    fw::HvDIBitBlt(&fog, 0, 0, 8, 8, &sheet, 80, 24, 0);
    EXPECT_EQ(testing::PixelHash(fog), testing::PixelHash(expect));
    testing::WriteDibPng(*view.Picture(), "mapview_overview_fog");
}

// The overview's troops: a troop allied with the local player p (his own among them) or with bit
// 4 + p of its seen mask in its country's colour; with only bit p in the unknown colour (column
// 4); any other not at all. A spectator (p 4 or 5) is no exception, fog or none: without fog
// every troop on the map carries bits 0-7, so he sees each in the unknown colour unless the bit
// 4 + p (8 or 9) happens to be set too.
TEST_F(MapDocument, TheOverviewColoursTroopsByWhatThePlayerKnows) {
    // The view takes the local player when it is made.
    std::unique_ptr<GraspMapView> made;
    const auto madeFor = [&](int player) -> GraspMapView& {
        fw::SetPlayerCountry(player);
        made = std::make_unique<GraspMapView>(world);
        made->SetScale(0);
        made->Build(ui::Hwnd{});
        return *made;
    };
    fw::Dib symbols("unt_mini.bmp");
    ASSERT_TRUE(symbols.HasBits());
    rules::TroopCursor t(tables);
    rules::CountryCursor countries(tables);
    // The troop's cell of the picture, with the symbol of column `colour` over it (-1 none).
    const auto cellWith = [&](GraspMapView& view, std::uint16_t troop, int colour) {
        t.Select(troop);
        const std::uint16_t hex = t.GetHexValue();
        int px = 0, py = 0;
        view.CellOf(hex & 0xFF, hex >> 8, px, py);
        fw::Dib cell(8, 8, MapPalette().Get());
        fw::HvDIBitBltOpaque(&cell, 0, 0, 8, 8, view.Picture(), px, py);
        if (colour >= 0) fw::HvDIBitBlt(&cell, 0, 0, 8, 8, &symbols, 8 * colour, 0, 0);
        return testing::PixelHash(cell);
    };
    struct Case {
        const char* what;
        int player;          // the local player's country; 4 and 5 the spectators
        std::uint16_t troop;
        std::uint16_t seen;  // the troop's seen mask
        bool allied;         // its country allied with country 0 (no spectator's ally)
        int colour;          // symbol column; -1 none
    } const cases[] = {
        {"own", 0, troops.tank0, 0x0000, false, 0},
        {"identified enemy", 0, troops.tank1, 0x0011, false, 1},
        {"identified, not in sight now", 0, troops.tank1, 0x0010, false, 1},
        {"seen enemy", 0, troops.tank1, 0x0001, false, 4},
        {"unseen enemy", 0, troops.tank1, 0x0000, false, -1},
        {"unseen ally", 0, troops.tank1, 0x0000, true, 1},
        {"enemy seen by another country", 0, troops.tank1, 0x0022, false, -1},
        {"spectator 4, no fog", 4, troops.tank1, 0x00FF, false, 4},
        {"spectator 4, no fog, bit 8", 4, troops.tank1, 0x01FF, false, 1},
        {"spectator 4, a troop of country 0", 4, troops.tank0, 0x00FF, false, 4},
        {"spectator 4, nothing set", 4, troops.tank1, 0x0000, true, -1},
        {"spectator 5, no fog", 5, troops.tank1, 0x00FF, false, 4},
        {"spectator 5, bit 9", 5, troops.tank1, 0x0200, false, 1},
        {"spectator 5, bit 8 is not his", 5, troops.tank1, 0x0100, false, -1},
        {"no country at all", 255, troops.tank1, 0xFFFF, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraspMapView& view = madeFor(c.player);
        t.Select(c.troop);
        const std::uint16_t flags = t.GetStateFlags();
        const std::uint8_t country = t.GetCountry();
        t.SetVisibilityMask(c.seen);
        countries.Select(country);
        countries.SetAllianceMask(
            static_cast<std::uint8_t>((1u << country) | (c.allied ? 1u : 0u)));
        // The cell without the troop, then the symbol the case expects over it.
        t.SetStateFlags(0);
        view.Compose(ui::Hwnd{});
        const std::uint64_t expected = cellWith(view, c.troop, c.colour);
        t.Select(c.troop);
        t.SetStateFlags(flags);
        view.Compose(ui::Hwnd{});
        EXPECT_EQ(cellWith(view, c.troop, -1), expected);
        countries.Select(country);
        countries.SetAllianceMask(static_cast<std::uint8_t>(1u << country));
    }
    fw::SetPlayerCountry(0);
}

// By day the overview shows the day terrain, at night the night terrain.
TEST_F(MapDocument, TheOverviewShowsTheDayOrTheNightPicture) {
    GraspMapView view(world);
    view.SetScale(0);
    view.Build(ui::Hwnd{});
    // Hex (40, 40): land kind 0, nothing on it; a pixel of its own cell that no neighbour covers.
    int px = 0, py = 0;
    view.CellOf(40, 40, px, py);
    fw::Dib day("HEX8DT.BMP"), night("HEX8DTN.BMP");
    const std::uint8_t dayPixel = day.GetPixelAddress(4, 3)[0],
                       nightPixel = night.GetPixelAddress(4, 3)[0];
    ASSERT_NE(dayPixel, 0);
    ASSERT_NE(nightPixel, 0);
    ASSERT_NE(dayPixel, nightPixel);
    rules::ScenarioHeaderCursor header(tables);
    for (const auto& [daytime, pixel] :
         {std::pair{1, dayPixel}, std::pair{0, nightPixel}, std::pair{1, dayPixel}}) {
        header.SetDaytime(static_cast<std::uint8_t>(daytime));
        view.Compose(ui::Hwnd{});
        EXPECT_EQ(view.Picture()->GetPixelAddress(px + 4, py + 3)[0], pixel)
            << "daytime " << daytime;
    }
}

TEST_F(MapDocument, HqMiniatureCentresAndKeepsRowsEven) {
    HqMapView hq(tables);
    hq.Setup(ui::Hwnd{}, 0, 128, 128, 0, 1);
    hq.SetViewRect(0, 0, 20, 20);
    struct Case {
        int px, py, x, y;
    };
    const Case cases[] = {{2, 2, 0, 0}, {126, 126, 44, 44}, {64, 64, 22, 22}, {64, 66, 21, 22}, {64, 70, 21, 24}};
    for (const Case& c : cases) {
        hq.CenterViewRectOn(Pack32(c.px, c.py));
        int x, y, w, h;
        hq.GetViewRect(x, y, w, h);
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
        EXPECT_EQ(y % 2, 0);
    }
}

// A stand-in for the HQ window: asks the map for its view when told, and paints the miniature.
HqMapView* gHq = nullptr;
ui::LResult FakeHqProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_HQ_VIEW_RECT && w == 1) {
        const ui::Hwnd map = shell::GetWindowOfKind(shell::WindowKind::MapWnd);
        std::int32_t r[4] = {};
        ui::SendMessage(map, WM_MAP_QUERY_VIEW, 0, reinterpret_cast<ui::LParam>(r));
        gHq->SetViewRect(r[0], r[1], r[2], r[3]);
        ui::InvalidateRect(h, nullptr, false);
        return 1;
    }
    if (msg == ui::WM_PAINT) {
        gHq->Paint(h, nullptr);
        return 0;
    }
    return ui::DefWindowProc(h, msg, w, l);
}

TEST_F(MapDocument, MiniatureFrameFollowsTheMapScrolling) {
    auto backend = std::make_unique<ui::HeadlessBackend>(1024, 768);
    ui::HeadlessBackend* screen = backend.get();
    auto wm = std::make_unique<ui::WindowManager>(std::move(backend));
    HqMapView hq(tables);
    hq.Setup(ui::Hwnd{}, 0, 130, 130, 0, 1);
    gHq = &hq;
    ui::WindowClass wc;
    wc.name = "FakeHq";
    wc.proc = FakeHqProc;
    ui::RegisterClass(wc);
    const ui::Hwnd hqWindow = ui::CreateWindowEx(0, "FakeHq", "", ui::WS_POPUP | ui::WS_VISIBLE, 700, 0, 200, 160,
                                                 ui::Hwnd{}, 0, nullptr, nullptr);
    shell::SetWindowOfKind(shell::WindowKind::HqWnd, hqWindow);
    const ui::Hwnd map = CreateRealViewWindow(ui::Hwnd{}, 0, 0, 660, 500);
    ASSERT_TRUE(map);
    wm->PumpPending();
    auto frameAt = [&](int x, int y) {
        // The white frame's top-left corner on the screen.
        std::int16_t p[2] = {std::int16_t(x), std::int16_t(y)};
        hq.HexToPixel(p);
        return screen->PixelAt(700 + p[0] + 32, p[1] + 16);
    };
    for (int step = 0; step < 3; ++step) {
        ui::SendMessage(map, ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
        ui::SendMessage(map, ui::WM_HSCROLL, ui::SB_LINERIGHT, 0);
        wm->PumpPending();
        int x, y, w, h;
        hq.GetViewRect(x, y, w, h);
        std::int32_t view[4] = {};
        ui::SendMessage(map, WM_MAP_QUERY_VIEW, 0, reinterpret_cast<ui::LParam>(view));
        EXPECT_EQ(x, view[0]);
        EXPECT_EQ(y, view[1]);
        EXPECT_EQ(frameAt(x, y), 0xFFFFFFu) << step;
    }
    std::string error;
    EXPECT_TRUE(screen->WriteScreenshot(testing::ScreenshotPath("mapview_hq_frame"), &error));
    ui::DestroyWindow(map);
    ui::DestroyWindow(hqWindow);
    shell::SetWindowOfKind(shell::WindowKind::HqWnd, ui::Hwnd{});
    wm.reset();
    gHq = nullptr;
}

// Clicks on the scroll bars' tracks page the game map by what it shows, down to the last page
// that still fills the view, and back.
TEST_F(MapDocument, PagingScrollsByAScreenAndStopsAtTheMapsEdge) {
    auto backend = std::make_unique<ui::HeadlessBackend>(1024, 768);
    ui::HeadlessBackend* screen = backend.get();
    auto wm = std::make_unique<ui::WindowManager>(std::move(backend));
    const ui::Hwnd map = CreateRealViewWindow(ui::Hwnd{}, 0, 0, 680, 530);
    ASSERT_TRUE(map);
    wm->PumpPending();
    const auto view = [&] {
        std::int32_t r[4] = {};
        ui::SendMessage(map, WM_MAP_QUERY_VIEW, 0, reinterpret_cast<ui::LParam>(r));
        return std::array<int, 4>{r[0], r[1], r[2], r[3]};
    };
    ASSERT_EQ(view()[2], 20) << "columns shown";
    ASSERT_EQ(view()[3], 20) << "rows shown";
    ui::Rect client;
    ui::GetClientRect(map, &client);
    ui::Point corner{client.right, client.bottom};
    ui::ClientToScreen(map, &corner);
    const int bar = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    const int arrow = ui::GetSystemMetrics(ui::SM_CYVSCROLL);
    // Just inside each track's ends, past the arrows.
    const auto click = [&](int x, int y) {
        screen->Click(x, y);
        wm->PumpPending();
    };
    const int barX = corner.x + bar / 2, barY = corner.y + bar / 2;
    const int top = corner.y - client.Height() + arrow + 3, bottom = corner.y - arrow - 3;
    const int left = corner.x - client.Width() + arrow + 3, right = corner.x - arrow - 3;
    // 20 rows at a time while two pages fit, then to 64 - 20; up by 20 to 0.
    const struct {
        const char* what;
        int x, y;
        int origin;  // row for the vertical bar, column for the horizontal one
        bool vertical;
    } steps[] = {
        {"down", barX, bottom, 20, true},  {"down", barX, bottom, 40, true},
        {"down", barX, bottom, 44, true},  {"down", barX, bottom, 44, true},
        {"up", barX, top, 24, true},       {"up", barX, top, 4, true},
        {"up", barX, top, 0, true},        {"right", right, barY, 20, false},
        {"right", right, barY, 40, false}, {"right", right, barY, 44, false},
        {"left", left, barY, 24, false},   {"left", left, barY, 4, false},
        {"left", left, barY, 0, false},
    };
    for (const auto& s : steps) {
        click(s.x, s.y);
        EXPECT_EQ(view()[s.vertical ? 1 : 0], s.origin) << s.what;
        ui::ScrollInfo si{};
        si.mask = ui::SIF_POS;
        ui::GetScrollInfo(map, s.vertical ? ui::SB_VERT : ui::SB_HORZ, &si);
        EXPECT_EQ(si.pos, s.origin) << s.what << ": the thumb";
    }
    ui::DestroyWindow(map);
    wm.reset();
}

}  // namespace
}  // namespace zv::mapview
