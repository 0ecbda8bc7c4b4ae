// The drawing engine on the fixture map: golden pictures per zoom and display option (hashes of
// the 8-bit pixels, PNGs written for a person to look at), the derived layers and the faults
// the drawing must not have.

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "framework/gui/GdiHelpers.h"
#include "mapview/HexMapView.h"
#include "mapview/tests/MapViewFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasConstants.h"
#include "rules/records/Bytes.h"
#include "rules/records/RuleRecords.h"
#include "rules/records/TroopRecord.h"
#include "rules/testing/MapBuilder.h"

namespace zv::mapview {
namespace {

using testing::MapWorldFixture;

class HexDrawing : public MapWorldFixture {
  protected:
    std::unique_ptr<HexMapView> MakeView(int zoom, int kind, int clientW = 640, int clientH = 480) {
        auto view = std::make_unique<HexMapView>(tables, MapContextEnv());
        view->Setup(ui::Hwnd{}, 0, clientW, clientH, zoom, 0);
        view->SetCachedDaytime(1);
        view->SetDisplayKind(kind, 1);
        return view;
    }
    // The pixels of hex (x, y) at view origin 0,0.
    std::uint64_t HexHash(HexMapView& view, int x, int y) {
        std::int16_t p[2] = {std::int16_t(x), std::int16_t(y)};
        view.HexToPixel(p);
        fw::Dib cell(view.HexWidth(), view.HexHeight(), MapPalette().Get());
        fw::HvDIBitBltOpaque(&cell, 0, 0, view.HexWidth(), view.HexHeight(), view.BackBuffer(),
                             p[0], p[1]);
        return testing::PixelHash(cell);
    }
};

struct GoldenCase {
    const char* name;
    int zoom;
    int kind;
    int hexFrame;
    int supply;
    int player;  // local player country; 6 a spectator
    bool fog;
    std::uint64_t hash;
};

// The expected pictures. A change of the drawing or of the content changes them: look at the
// PNGs in the test output folder ($ZV_TEST_OUTPUT, or zv6-test-output in the temporary folder)
// before taking new values.
const GoldenCase kGolden[] = {
    {"map_z2", 2, 0, 0, 0, 0, false, 0x85aef7d9ef7d1384ull},
    {"map_z1", 1, 0, 0, 0, 0, false, 0xaa692e000139bb2dull},
    {"map_z0", 0, 0, 0, 0, 0, false, 0xe4b2707809f60134ull},
    {"white_z2", 2, 1, 0, 0, 0, false, 0x570d5451aa2bf4e2ull},
    {"board_z2", 2, 2, 0, 0, 0, false, 0x677772e8861fe2f4ull},
    {"green_z2", 2, 3, 0, 0, 0, false, 0x68844215f9cd457cull},
    {"white_z1_frame", 1, 1, 1, 0, 0, false, 0x33070d71b418ca94ull},
    {"map_z2_frame_supply", 2, 0, 1, 1, 0, false, 0xcf1a79ec74970283ull},
    {"map_z2_fog_player0", 2, 0, 0, 0, 0, true, 0x17d2c1d3fe53cf1full},
    {"map_z2_fog_spectator", 2, 0, 0, 0, 6, true, 0xada7d397c28f8755ull},
};

TEST_F(HexDrawing, GoldenPictures) {
    for (const GoldenCase& c : kGolden) {
        fw::SetPlayerCountry(c.player);
        if (c.fog) TurnOnFog();
        auto view = MakeView(c.zoom, c.kind);
        view->SetHexFrame(c.hexFrame);
        view->SetSupplyRoute(c.supply);
        view->SetCountryFilter(c.fog ? 5 : 6);
        view->SetDisplayKind(c.kind, 1);
        view->RedrawView(0);
        testing::WriteDibPng(*view->BackBuffer(), std::string("mapview_") + c.name);
        const std::uint64_t hash = testing::PixelHash(*view->BackBuffer());
        char text[32];
        std::snprintf(text, sizeof text, "0x%016" PRIx64, hash);
        EXPECT_EQ(hash, c.hash) << c.name << " " << text;
    }
}

// The 2 x 2 sheet has no road or shore tiles: at zoom level 0 a road is the sheet's road mark
// and no shore is drawn, where reading road and shore columns from it would paint land kinds.
TEST_F(HexDrawing, SmallestZoomDrawsRoadMarksAndNoShore) {
    auto view = MakeView(0, 0);
    view->RedrawView(0);
    fw::Dib sheet("hexMini.bmp");
    ASSERT_TRUE(sheet.HasBits());
    auto expect = [&](int landCol, int landRow, bool road) {
        fw::Dib cell(2, 2, MapPalette().Get());
        fw::HvDIBitBlt(&cell, 0, 0, 2, 2, &sheet, 2 * landCol, 2 * landRow, 0);
        if (road) fw::HvDIBitBlt(&cell, 0, 0, 2, 2, &sheet, 2 * 8, 2 * 3, 0);
        return testing::PixelHash(cell);
    };
    EXPECT_EQ(HexHash(*view, 7, 10), expect(0, 0, true));   // plain with a road (mask 9)
    EXPECT_EQ(HexHash(*view, 6, 20), expect(0, 0, false));  // coast: plain, no shore tiles
    // The coast does carry shore bits for the larger zooms.
    rules::HexCursor hexes(tables);
    hexes.SelectXY(rules::MakeHexPosition(6, 20));
    EXPECT_NE(hexes.GetMarkBits(), 0);
}

TEST_F(HexDrawing, DerivedLayers) {
    // A river across the sea is dropped; the coast marks its water side, and the sea marks the
    // land side only where a site stands.
    rules::HexCursor hexes(tables);
    hexes.SelectXY(rules::MakeHexPosition(2, 30));
    hexes.SetRiver(0x09);
    auto view = MakeView(2, 0);
    hexes.SelectXY(rules::MakeHexPosition(2, 30));
    EXPECT_EQ(hexes.GetRiver(), rules::kNoRiver);
    hexes.SelectXY(rules::MakeHexPosition(6, 20));  // even row: west neighbour (5,20) shallows
    EXPECT_EQ(hexes.GetMarkBits() & 0x01, 0x01);
    hexes.SelectXY(rules::MakeHexPosition(5, 8));  // shallows east of the port at (6, 8)
    EXPECT_EQ(hexes.GetMarkBits(), 0x08);

    // Board style: a hex of land kind 13 (in no layer) is outside layers 0 and 2-5 (255) and
    // inside layer 1, which marks its water neighbours.
    hexes.SelectXY(rules::MakeHexPosition(6, 30));
    hexes.SetLandKind(13);
    view->SetDisplayKind(kDisplayBoard, 0);
    rules::GameContext& g = view->Context();
    ASSERT_TRUE(g.SelectHexInfoXY(6, 30));
    EXPECT_EQ(g.GetHexCountryByte1(0), 255);
    EXPECT_EQ(g.GetHexCountryByte1(1), 0x01 | 0x02 | 0x20);  // W, SW, NW are shallows
    for (int n = 2; n < 6; ++n) EXPECT_EQ(g.GetHexCountryByte1(n), 255) << n;
    // White map: a plain hex among plains has no edges.
    view->SetDisplayKind(kDisplayWhite, 0);
    ASSERT_TRUE(g.SelectHexInfoXY(30, 30));
    for (int n = 0; n < 6; ++n) EXPECT_EQ(g.GetHexCountryByte1(n), 0) << n;
}

// An explosion frame redraws the hex's ground, site, routes and marks and the troop the player
// may see, but neither the country tint nor the fog tile: under fog, with the tint on, a hex
// holding an unseen enemy draws as the plain hex does with both switched off.
TEST_F(HexDrawing, ExplosionFrameLeavesOutTheCountryTintAndTheFogTile) {
    TurnOnFog();
    auto view = MakeView(2, 0);
    rules::GameContext& g = view->Context();
    int hx = -1, hy = -1;
    rules::TroopCursor t(tables);
    for (std::uint16_t troop : {troops.tank1, troops.heli1, troops.hq1}) {
        t.Select(troop);
        const std::uint16_t at = t.GetHexValue();
        if (g.SelectHexInfoXY(at & 0xFF, at >> 8) && !(g.GetHexFlags() & 1)) {
            hx = at & 0xFF;
            hy = at >> 8;
            break;
        }
    }
    ASSERT_GE(hx, 0) << "no enemy troop hidden from country 0";
    rules::HexCursor hexes(tables);
    hexes.SelectXY(rules::MakeHexPosition(hx, hy));
    hexes.SetCountry(1);
    view->SetSupplyRoute(1);
    const std::uint32_t hex = std::uint32_t(hx) | (std::uint32_t(hy) << 16);

    auto drawn = [&](int filter, auto draw) {
        view->SetCountryFilter(std::uint8_t(filter));
        view->RedrawView(0);
        // A tile of another colour first, so that every layer has to paint the cell again.
        std::int16_t p[2] = {std::int16_t(hx), std::int16_t(hy)};
        view->HexToPixel(p);
        fw::FillRectColor(ui::Hwnd{}, view->BackBuffer(), p[0], p[1], p[0] + 32, p[1] + 32,
                          0x0000FF);
        const int result = draw();
        return std::make_pair(result, HexHash(*view, hx, hy));
    };
    const auto tintedAndFogged = drawn(5, [&] { return view->DrawHex(hex, 0); });
    view->SetSupplyRoute(0);
    const auto plain = drawn(6, [&] { return view->DrawHex(hex, 0); });
    view->SetSupplyRoute(1);
    ASSERT_NE(tintedAndFogged.second, plain.second)
        << "the tint and the fog tile show in the plain hex";

    const auto noBlast = drawn(5, [&] { return view->DrawHexFrame(hex, 8, 0); });
    EXPECT_EQ(noBlast.first, 0);
    EXPECT_EQ(noBlast.second, plain.second);
    const auto blast = drawn(5, [&] { return view->DrawHexFrame(hex, 3, 0); });
    EXPECT_EQ(blast.first, 1);
    EXPECT_NE(blast.second, plain.second);

    // The last two visible columns are left alone.
    int cols = 0, rows = 0;
    view->GetVisibleSize(cols, rows);
    EXPECT_EQ(view->DrawHexFrame(std::uint32_t(cols - 2) | (5u << 16), 3, 0), 0);
}

TEST_F(HexDrawing, CaptionBarsMeasureTheFullValueExactly) {
    struct Case {
        std::int64_t current, full;
        int end;
    };
    const Case cases[] = {
        {99, 99, 90},   {50, 99, 65},       {74, 75, 89},   {0, 75, 40},        {48, 49, 88},
        {200, 255, 79}, {65535, 65535, 90}, {1, 65535, 40}, {70000, 60000, 90},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexMapView::CaptionBarEnd(c.current, c.full), c.end)
            << c.current << "/" << c.full;
    }
}

TEST_F(HexDrawing, CaptionsForThePlayerAndNoneForASpectator) {
    rules::TroopCursor t(tables);
    for (std::uint16_t troop : {troops.tank0, troops.tank1}) {
        t.Select(troop);
        t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
    }
    t.Select(troops.tank0);
    t.SetMemberFuel(0, 10);
    for (int mode = 1; mode <= 4; ++mode) {
        auto view = MakeView(2, 0);
        view->SetCaptionMode(mode);
        view->RedrawView(0);
        const std::uint64_t before = testing::PixelHash(*view->BackBuffer());
        view->DrawCaptionOverlay();
        EXPECT_NE(testing::PixelHash(*view->BackBuffer()), before) << mode;
        testing::WriteDibPng(*view->BackBuffer(), "mapview_captions_mode" + std::to_string(mode));
        testing::WriteDibPng(*view->BackBuffer(),
                             "mapview_captions_mode" + std::to_string(mode) + "_close", 220, 140,
                             300, 230, 3);
    }
    // The enemy tank has not been seen under fog of war: it loses its mark.
    TurnOnFog();
    auto fogView = MakeView(2, 0);
    fogView->SetCaptionMode(1);
    t.Select(troops.tank1);
    EXPECT_FALSE(t.TestFlag4000());
    t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);

    for (int spectator : {4, 6, 255}) {
        fw::SetPlayerCountry(spectator);
        auto view = MakeView(2, 0);
        view->SetCaptionMode(2);
        view->SetAirRoute(1);
        view->SetGroundRoute(1);
        view->Refresh();
        view->RedrawView(0);
        const std::uint64_t before = testing::PixelHash(*view->BackBuffer());
        view->DrawCaptionOverlay();
        EXPECT_EQ(testing::PixelHash(*view->BackBuffer()), before) << spectator;
    }
}

// What a caption says of a troop the player only glimpsed is the same for every such troop
// (UNKNOWN in place of the name and the bars); a troop without travel shows its destination
// as none, the same for every troop, and one on its way its own.
TEST_F(HexDrawing, CaptionsHideWhatThePlayerDoesNotKnow) {
    rules::TroopCursor t(tables);
    for (std::uint16_t troop : {troops.tank0, troops.infantry0, troops.tank1, troops.heli1}) {
        t.Select(troop);
        t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
    }
    const auto strip = [](HexMapView& view, std::uint16_t troop) {
        fw::Dib cell(180, 100, MapPalette().Get());
        fw::HvDIBitBltOpaque(&cell, 0, 0, 180, 100, view.CaptionCache(),
                             HexMapView::CaptionStripX(troop), HexMapView::CaptionStripY(troop));
        return testing::PixelHash(cell);
    };
    const auto seenAs = [&](std::uint16_t mask) {
        for (std::uint16_t troop : {troops.tank1, troops.heli1}) {
            t.Select(troop);
            t.SetVisibilityMask(mask);
        }
    };
    for (int mode : {1, 2, 4}) {
        SCOPED_TRACE(mode);
        seenAs(0x0001);  // seen by country 0 now, never known
        auto glimpsed = MakeView(2, 0);
        glimpsed->SetCaptionMode(mode);
        EXPECT_EQ(strip(*glimpsed, troops.tank1), strip(*glimpsed, troops.heli1));
        seenAs(0x0011);  // known
        auto known = MakeView(2, 0);
        known->SetCaptionMode(mode);
        if (mode != 4) {
            EXPECT_NE(strip(*known, troops.tank1), strip(*known, troops.heli1));
        }
        EXPECT_NE(strip(*known, troops.tank1), strip(*glimpsed, troops.tank1));
    }
    // Destination and arrival: none for both troops without travel, and none for a troop with a
    // destination but no waypoints (its travel time is taken as 0).
    for (std::uint16_t troop : {troops.tank0, troops.infantry0}) {
        t.Select(troop);
        t.SetOrderValue(0);
    }
    auto idle = MakeView(2, 0);
    idle->SetCaptionMode(4);
    const std::uint64_t none = strip(*idle, troops.tank0);
    EXPECT_EQ(strip(*idle, troops.infantry0), none);
    t.Select(troops.tank0);
    t.SetOrderValue(90);
    t.SetOrderTime(600);
    t.SetDestination(rules::MakeHexPosition(12, 7));
    auto headed = MakeView(2, 0);
    headed->SetCaptionMode(4);
    EXPECT_EQ(strip(*headed, troops.tank0), none);
}

// The part of a troop's caption strip right of column x0, and the same part of a strip that holds
// only the given lines of text (x, y, text) in country 0's colour, as a caption draws its text.
struct CaptionLine {
    int x, y;
    const char* text;
};
std::uint64_t StripPart(fw::Dib* dib, int left, int top, int x0) {
    fw::Dib part(180 - x0, 100, MapPalette().Get());
    fw::HvDIBitBltOpaque(&part, 0, 0, 180 - x0, 100, dib, left + x0, top);
    return testing::PixelHash(part);
}
std::uint64_t TextStripPart(std::initializer_list<CaptionLine> lines, int x0) {
    auto strip = fw::Dib::CreateBlank(180, 100, MapPalette().Get());
    std::memset(strip->GetBits(), 0, static_cast<std::size_t>(strip->GetRowBytes()) * 100);
    ui::Canvas dc(strip->GetBitmapHandle(), ui::Point{0, 0}, ui::Rect{0, 0, 180, 100});
    const ui::Font font = fw::CreateJapaneseFont(12, 1, 1);
    const ui::Font old = dc.SelectFont(font);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 160, 255));
    for (const CaptionLine& l : lines) dc.TextOut(l.x, l.y, l.text, ui::TextEncoding::Utf8);
    dc.SelectFont(old);
    return StripPart(strip.get(), 0, 0, x0);
}

// What the captions say, read by their text: mode 4 the destination and the arrival day, hour and
// minute of a troop on its way; mode 3 a row per formation slot with the unit's first name and
// its machines and durability, the empty slots blank.
TEST_F(HexDrawing, CaptionsSayTheArrivalAndTheMembers) {
    rules::TroopCursor t(tables);
    t.Select(troops.tank0);
    t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
    auto view = MakeView(2, 0);
    t.Select(troops.tank0);
    t.SetOrderValue(95);                 // travel time in minutes
    t.SetOrderTime(2 * 1440 + 11 * 60);  // ordered on day 2 at 11:00
    t.SetDestination(rules::MakeHexPosition(12, 7));
    view->SetCaptionMode(4);
    const int left = HexMapView::CaptionStripX(troops.tank0),
              top = HexMapView::CaptionStripY(troops.tank0);
    EXPECT_EQ(StripPart(view->CaptionCache(), left, top, 0),
              TextStripPart({{0, 0, "最終目的座標(12, 7)"}, {0, 16, "到着時刻   2日12時35分"}}, 0));

    // The tank's three members with machines and durability of their own.
    for (int m = 0; m < 3; ++m) {
        t.Select(troops.tank0);
        t.GetRecord()->Member(m).SetStrength(static_cast<std::uint8_t>(1 + m));
        t.GetRecord()->Member(m).SetDurability(static_cast<std::uint8_t>(15 + 10 * m));
    }
    // A row per formation slot: member 2 in slot 0, slot 1 empty, member 0 in slot 2 and
    // member 1 in slot 4.
    t.Select(troops.tank0);
    const int formation = t.GetCurrentFormation();
    const std::uint8_t slots[rules::kFormationSlotCount] = {2, 0xFF, 0, 0xFF, 1, 0xFF};
    for (int slot = 0; slot < rules::kFormationSlotCount; ++slot)
        t.SetFormationMember(formation, slot, slots[slot]);
    view->SetCaptionMode(3);
    // Left of column 20 the category icons: one on each filled slot's row, none on the others.
    for (int row = 0; row < 6; ++row) {
        int inked = 0;
        for (int y = 16 * row; y < 16 * row + 16; ++y)
            for (int x = 0; x < 20; ++x)
                inked += view->CaptionCache()->GetPixelAddress(left + x, top + y)[0] != 0;
        EXPECT_EQ(inked > 0, slots[row] != 0xFF) << "row " << row;
    }
    EXPECT_EQ(StripPart(view->CaptionCache(), left, top, 20),
              TextStripPart({{20, 0, "鉄牙"},
                             {68, 0, " 3機 耐 35"},
                             {20, 32, "鉄牙"},
                             {68, 32, " 1機 耐 15"},
                             {20, 64, "鉄牙"},
                             {68, 64, " 2機 耐 25"}},
                            20));
}

// On the white map and the board, a site is the line sheet's site row at column 6 x owner +
// kind: the neutral town at (15, 12) takes the tile after the four countries' (column 24 + 3),
// not yellow's (column 18 + 3), and draws differently from the same town under yellow.
TEST_F(HexDrawing, NeutralSitesTakeTheirOwnTilesOnTheLineDisplays) {
    constexpr int kX = 15, kY = 12, kTown = 3;
    rules::GameContext ctx(tables, MapContextEnv());
    ASSERT_TRUE(ctx.SelectHexInfoXY(kX, kY));
    const std::uint16_t site = ctx.GetHexSiteIndex();
    rules::SiteCursor sites(tables);
    ASSERT_TRUE(sites.Select(site));
    ASSERT_EQ(sites.GetKind(), kTown);
    ASSERT_EQ(sites.GetOwner(), rules::kNeutralCountry);
    fw::Dib sheet("LineBig.bmp");
    ASSERT_TRUE(sheet.HasBits());
    // The tile's colours differ between the neutral column and yellow's: else no test tells them
    // apart.
    auto tileHash = [&](int col) {
        fw::Dib cell(32, 32, MapPalette().Get());
        fw::HvDIBitBltOpaque(&cell, 0, 0, 32, 32, &sheet, 32 * col, 32);
        return testing::PixelHash(cell);
    };
    ASSERT_NE(tileHash(6 * 4 + kTown), tileHash(6 * 3 + kTown));

    for (int kind : {int(kDisplayWhite), int(kDisplayBoard)}) {
        SCOPED_TRACE(kind);
        auto view = MakeView(2, kind);
        std::int16_t p[2] = {kX, kY};
        view->HexToPixel(p);
        const std::uint32_t hex = Pack32(kX, kY);
        // The hex without its site, then the expected tile over it, colour 0 left out.
        rules::GameContext& g = view->Context();
        ASSERT_TRUE(g.SelectHexInfoXY(kX, kY));
        g.SetHexSiteIndex(rules::kNoSiteIndex);
        view->DrawHex(hex, 0);
        auto expected = [&](int owner) {
            fw::Dib cell(32, 32, MapPalette().Get());
            fw::HvDIBitBltOpaque(&cell, 0, 0, 32, 32, view->BackBuffer(), p[0], p[1]);
            fw::HvDIBitBlt(&cell, 0, 0, 32, 32, &sheet, 32 * (6 * owner + kTown), 32, 0);
            return testing::PixelHash(cell);
        };
        const std::uint64_t neutralTile = expected(rules::kNeutralCountry),
                            yellowTile = expected(3);
        ASSERT_TRUE(g.SelectHexInfoXY(kX, kY));
        g.SetHexSiteIndex(site);
        sites.Select(site);
        view->DrawHex(hex, 0);
        const std::uint64_t neutral = HexHash(*view, kX, kY);
        sites.SetOwner(3);
        view->DrawHex(hex, 0);
        const std::uint64_t yellow = HexHash(*view, kX, kY);
        sites.SetOwner(rules::kNeutralCountry);
        EXPECT_EQ(neutral, neutralTile) << "the neutral town is the tile after the countries'";
        EXPECT_EQ(yellow, yellowTile);
        EXPECT_NE(neutral, yellow) << "a neutral town looks like yellow's";
    }
}

// A route line takes the rows of the part already travelled up to the troop's hex and the rows
// of the remaining route from there on.
TEST_F(HexDrawing, RouteLinesUseTheTravelledRowsUpToTheTroopsHex) {
    using Hexes = std::vector<std::pair<int, int>>;
    rules::TroopCursor t(tables);
    ASSERT_TRUE(t.Select(troops.tank0));
    ASSERT_EQ(t.GetHexValue(), rules::MakeHexPosition(10, 10))
        << "the tank stands on the road of row 10";
    struct Case {
        const char* what;
        std::vector<std::uint16_t> waypoints;
        Hexes travelled, remaining;
    } const cases[] = {
        {"starting where it stands",
         {rules::MakeHexPosition(10, 10)},
         {},
         {{10, 10}, {11, 10}, {12, 10}}},
        {"one waypoint behind it",
         {rules::MakeHexPosition(7, 10), rules::MakeHexPosition(10, 10)},
         {{7, 10}, {8, 10}, {9, 10}},
         {{10, 10}, {11, 10}, {12, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.Select(troops.tank0);
        for (int i = 0; i < 4; ++i)
            t.SetWaypoint(i, i < int(c.waypoints.size()) ? c.waypoints[std::size_t(i)] : 0xFFFF);
        t.SetDestination(rules::MakeHexPosition(13, 10));
        auto view = MakeView(2, 0);
        ASSERT_EQ(view->BuildTroopRoute(troops.tank0, 1), 1);
        rules::GameContext& g = view->Context();
        Hexes travelled, remaining;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (!g.SelectHexInfoXY(x, y)) continue;
                const std::uint16_t word = g.GetHexCountryWord(0);
                if (word & 0xFF00) travelled.emplace_back(x, y);
                if (word & 0x00FF) remaining.emplace_back(x, y);
            }
        }
        EXPECT_EQ(travelled, c.travelled);
        EXPECT_EQ(remaining, c.remaining);
    }
}

// Which troops get route lines: those marked for display or selected (an enemy's display mark
// lasts only while it is seen, so the enemy's troops here are selected ones), of the countries
// asked for, whose movement class the view's route options include (aircraft, helicopters, ground
// troops, and ships and submarines together).
TEST_F(HexDrawing, RouteLinesForTheChosenClassesAndCountries) {
    rules::testing::MapBuilder map(tables, 0);
    map.TerrainRect(0, 0, 4, 63, 5).Country(0).Country(1);
    struct Mover {
        const char* what;
        std::uint16_t troop;
        std::uint16_t flag;
        std::pair<int, int> from, to, between;
    };
    rules::TroopCursor t(tables);
    auto add = [&](const char* what, std::uint8_t country, int unit, std::uint16_t flag,
                   std::pair<int, int> from, std::pair<int, int> to, std::pair<int, int> between) {
        const std::uint16_t troop = map.AddTroop(country, from.first, from.second, {unit});
        EXPECT_NE(troop, rules::kNoTroop) << what;
        t.Select(troop);
        t.SetStateFlags(t.GetStateFlags() | flag);
        // The route runs from the first waypoint, where the order started.
        t.SetWaypoint(0, rules::MakeHexPosition(from.first, from.second));
        for (int i = 1; i < 4; ++i) t.SetWaypoint(i, 0xFFFF);
        t.SetDestination(rules::MakeHexPosition(to.first, to.second));
        rules::RefreshMoveCostTable(t);
        return Mover{what, troop, flag, from, to, between};
    };
    const std::uint16_t shown = rules::kTroopSelectionMark, selected = rules::kTroopMapMark;
    const Mover fighter = add("fighter", 0, testing::kFighter, shown, {12, 20}, {16, 20}, {14, 20});
    const Mover heli =
        add("helicopter", 1, testing::kAttackHeli, selected, {12, 24}, {16, 24}, {14, 24});
    const Mover tank = add("tank", 0, testing::kTank, shown, {12, 28}, {16, 28}, {14, 28});
    const Mover ship =
        add("destroyer", 1, testing::kDestroyer, selected, {2, 30}, {2, 36}, {2, 33});
    const Mover sub = add("submarine", 0, testing::kSubmarine, shown, {1, 40}, {1, 46}, {1, 43});
    const Mover idle = add("unmarked tank", 0, testing::kTank, 0, {12, 32}, {16, 32}, {14, 32});
    rules::GameContext(tables, MapContextEnv()).RebuildHexOccupancy();
    searches = std::make_unique<rules::RouteSearchSet>(tables);  // the new terrain
    world.routeSearches = searches.get();
    auto view = MakeView(2, 0);
    rules::GameContext& g = view->Context();
    // Any hex of the troop's way (the box between its start and its destination, a column
    // wider for the zigzag of a route along a column) carries its country's route word.
    auto routed = [&](const Mover& m) {
        t.Select(m.troop);
        const int country = t.GetCountry();
        for (int y = std::min(m.from.second, m.to.second);
             y <= std::max(m.from.second, m.to.second); ++y) {
            for (int x = std::min(m.from.first, m.to.first) - 1;
                 x <= std::max(m.from.first, m.to.first) + 1; ++x) {
                if (x >= 0 && g.SelectHexInfoXY(x, y) && g.GetHexCountryWord(country) != 0)
                    return true;
            }
        }
        return false;
    };
    struct Case {
        int air, heliRoute, ground, shipRoute;
        std::uint8_t filter;
        std::vector<const Mover*> expected;
    } const cases[] = {
        {0, 0, 0, 0, 6, {}},
        {1, 0, 0, 0, 6, {&fighter}},
        {0, 1, 0, 0, 6, {&heli}},
        {0, 0, 1, 0, 6, {&tank}},
        {0, 0, 0, 1, 6, {&ship, &sub}},
        {1, 1, 1, 1, 6, {&fighter, &heli, &tank, &ship, &sub}},
        {1, 1, 1, 1, 0, {&fighter, &tank, &sub}},
        {1, 1, 1, 1, 1, {&heli, &ship}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "options " << c.air << c.heliRoute << c.ground
                                          << c.shipRoute << " country filter " << int(c.filter));
        view->SetAirRoute(c.air);
        view->SetHeliRoute(c.heliRoute);
        view->SetGroundRoute(c.ground);
        view->SetShipRoute(c.shipRoute);
        g.ClearAllHexCountryWords();
        view->BuildRoutes(c.filter, view->RouteClassMask());
        for (const Mover* m : {&fighter, &heli, &tank, &ship, &sub, &idle}) {
            const bool expected =
                std::find(c.expected.begin(), c.expected.end(), m) != c.expected.end();
            EXPECT_EQ(routed(*m), expected) << m->what;
        }
    }
}

// The arrival caption counts whole days of 1440 minutes from the order's start and its travel.
TEST_F(HexDrawing, ArrivalCaptionsCountDaysHoursAndMinutes) {
    rules::TroopCursor t(tables);
    t.Select(troops.tank0);
    t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
    t.SetDestination(rules::MakeHexPosition(12, 7));
    struct Case {
        std::int32_t start;
        std::uint16_t travel;
        const char* arrival;
    } const cases[] = {
        {23 * 60 + 50, 15, "到着時刻   1日 0時 5分"},
        {0, 1439, "到着時刻   0日23時59分"},
        {0, 1440, "到着時刻   1日 0時 0分"},
        {99 * 1440 + 12 * 60, 3 * 1440 + 65, "到着時刻 102日13時 5分"},
    };
    const int left = HexMapView::CaptionStripX(troops.tank0),
              top = HexMapView::CaptionStripY(troops.tank0);
    auto view = MakeView(2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrival);
        t.Select(troops.tank0);
        t.SetOrderValue(c.travel);
        t.SetOrderTime(c.start);
        view->SetCaptionMode(4);
        EXPECT_EQ(StripPart(view->CaptionCache(), left, top, 0),
                  TextStripPart({{0, 0, "最終目的座標(12, 7)"}, {0, 16, c.arrival}}, 0));
    }
}

// The arrival a caption reads after the route builder has worked out the travel time: every
// hex entered on every leg, from the first waypoint to the destination, costs its minutes.
TEST_F(HexDrawing, TheArrivalCaptionAddsTheTimeOfEveryLeg) {
    rules::TroopCursor t(tables);
    t.Select(troops.tank0);
    t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
    // Legs of one, three and four hexes along the road of row 10 (the second slot empty).
    t.SetWaypoint(0, rules::MakeHexPosition(7, 10));
    t.SetWaypoint(1, rules::MakeHexPosition(8, 10));
    t.SetWaypoint(2, 0xFFFF);
    t.SetWaypoint(3, rules::MakeHexPosition(11, 10));
    t.SetDestination(rules::MakeHexPosition(15, 10));
    t.SetOrderTime(2 * 1440 + 11 * 60);  // ordered on day 2 at 11:00
    t.SetOrderValue(0);
    auto view = MakeView(2, 0);
    view->SetCaptionMode(4);
    view->BuildRoutes(6, view->RouteClassMask());
    t.Select(troops.tank0);
    // A tank takes 4 minutes to enter a road hex (terrain class 13); eight hexes are entered.
    ASSERT_EQ(t.GetRecord()->MoveCost(13), 4);
    EXPECT_EQ(t.GetOrderValue(), 8 * 4);
    const int left = HexMapView::CaptionStripX(troops.tank0),
              top = HexMapView::CaptionStripY(troops.tank0);
    EXPECT_EQ(StripPart(view->CaptionCache(), left, top, 0),
              TextStripPart({{0, 0, "最終目的座標(15,10)"}, {0, 16, "到着時刻   2日11時32分"}}, 0));
}

// With route lines on, the caption reads the time of the route-line trace, which is drawn last:
// each leg costs its start hex and the hexes entered before its end (the end is the next leg's
// start), so the destination hex itself is not counted and the first waypoint is.
TEST_F(HexDrawing, WithRouteLinesTheArrivalCaptionCountsEachLegFromItsStart) {
    rules::TroopCursor t(tables);
    t.Select(troops.tank0);
    t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
    // A leg of five road hexes along row 10, then one step off the road onto plain land.
    t.SetWaypoint(0, rules::MakeHexPosition(7, 10));
    t.SetWaypoint(1, rules::MakeHexPosition(12, 10));
    t.SetWaypoint(2, 0xFFFF);
    t.SetWaypoint(3, 0xFFFF);
    t.SetDestination(rules::MakeHexPosition(12, 11));
    t.SetOrderTime(2 * 1440 + 11 * 60);  // ordered on day 2 at 11:00
    auto view = MakeView(2, 0);
    view->SetGroundRoute(1);
    view->SetCaptionMode(4);
    // The plain hex costs the tank other minutes than a road hex: the counted hexes matter.
    rules::GameContext& g = view->Context();
    ASSERT_TRUE(g.SelectHexInfoXY(12, 11));
    const std::uint8_t plainClass = g.GetHexTerrainClass(1);
    t.Select(troops.tank0);
    ASSERT_EQ(t.GetRecord()->MoveCost(13), 4);
    ASSERT_NE(t.GetRecord()->MoveCost(plainClass), 4);
    view->BuildRoutes(6, view->RouteClassMask());
    // (7,10) (8,10) (9,10) (10,10) (11,10) of the first leg, (12,10) of the second: six road hexes.
    t.Select(troops.tank0);
    EXPECT_EQ(t.GetOrderValue(), 6 * 4);
    const int left = HexMapView::CaptionStripX(troops.tank0),
              top = HexMapView::CaptionStripY(troops.tank0);
    EXPECT_EQ(StripPart(view->CaptionCache(), left, top, 0),
              TextStripPart({{0, 0, "最終目的座標(12,11)"}, {0, 16, "到着時刻   2日11時24分"}}, 0));
}

// The hex country layer: with the filter on one country only that country's hexes take the
// tint; with 5 every country's hexes do; 6 tints none; a hex of no country is never tinted.
TEST_F(HexDrawing, TheCountryFilterTintsOnlyTheChosenCountrysHexes) {
    auto view = MakeView(2, 0);
    rules::HexCursor hexes(tables);
    const int kHexCountry[3] = {0, 1, 6};  // plain land hexes of row 13, west to east
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(hexes.SelectXY(rules::MakeHexPosition(8 + i, 13)));
        hexes.ClearCountry();
        if (kHexCountry[i] != 6) hexes.SetCountry(std::uint8_t(kHexCountry[i]));
        ASSERT_EQ(hexes.GetCountry(), kHexCountry[i]);
    }
    const auto pictures = [&](int filter) {
        view->SetCountryFilter(std::uint8_t(filter));
        view->RedrawView(0);
        std::vector<std::uint64_t> out;
        for (int i = 0; i < 3; ++i) out.push_back(HexHash(*view, 8 + i, 13));
        return out;
    };
    const std::vector<std::uint64_t> bare = pictures(6);
    const std::vector<std::uint64_t> all = pictures(5);
    ASSERT_NE(all[0], bare[0]) << "country 0's tint shows";
    ASSERT_NE(all[1], bare[1]) << "country 1's tint shows";
    EXPECT_NE(all[0], all[1]) << "each country has its own tint";
    EXPECT_EQ(all[2], bare[2]) << "a hex of no country";
    const struct {
        int filter;
        bool tinted[2];
    } cases[] = {{0, {true, false}}, {1, {false, true}}, {2, {false, false}}, {3, {false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "filter " << c.filter);
        const std::vector<std::uint64_t> shown = pictures(c.filter);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(shown[i], c.tinted[i] ? all[i] : bare[i]) << "country " << i;
        EXPECT_EQ(shown[2], bare[2]);
    }
}

// The fuel row of a caption: a troop whose members carry no fuel at all shows "なし" in place
// of the bar; one with fuel shows the bar in the remaining colour.
TEST_F(HexDrawing, ACaptionShowsNoFuelBarForATroopWithoutFuel) {
    rules::TroopCursor t(tables);
    for (std::uint16_t troop : {troops.tank0, troops.infantry0}) {
        t.Select(troop);
        t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
    }
    // The infantry's unit carries no fuel in any pack.
    t.Select(troops.infantry0);
    const int unit = t.GetMemberUnit(0);
    std::uint8_t* record = tables.GetTableBase(rules::TableId::UnitInfo) +
                           std::size_t(unit) * tables.GetEntry(rules::TableId::UnitInfo).recordSize;
    for (int pack = 0; pack < rules::kPackCount; ++pack)
        rules::WriteU16(
            record, rules::UnitInfoRecord::PackOffset(pack) + rules::UnitInfoRecord::kPackFuel, 0);
    t.Select(troops.tank0);
    ASSERT_NE(t.GetMemberUnit(0), unit) << "the tank keeps its fuel";
    auto view = MakeView(2, 0);
    view->SetCaptionMode(2);
    fw::Dib* strips = view->CaptionCache();
    ASSERT_NE(strips, nullptr);
    const auto at = [&](std::uint16_t troop, int x, int y) {
        return strips->GetPixelAddress(HexMapView::CaptionStripX(troop) + x,
                                       HexMapView::CaptionStripY(troop) + y)[0];
    };
    // The tank's bar: one colour over rows 16-19 from x 40.
    const std::uint8_t bar = at(troops.tank0, 42, 17);
    EXPECT_EQ(at(troops.tank0, 42, 16), bar);
    EXPECT_EQ(at(troops.tank0, 42, 19), bar);
    EXPECT_NE(at(troops.tank0, 42, 21), bar);
    EXPECT_EQ(at(troops.tank0, 88, 17), bar) << "a full tank's bar runs to its end";
    // The word is two characters from x 40; the bar's far end stays empty.
    int farEnd = 0, word = 0;
    for (int y = 12; y < 24; ++y) {
        for (int x = 40; x <= 90; ++x) {
            const bool inked = at(troops.infantry0, x, y) != 0;
            (x >= 70 ? farEnd : word) += inked ? 1 : 0;
        }
    }
    EXPECT_EQ(farEnd, 0) << "no fuel bar";
    EXPECT_GT(word, 10) << "the word in its place";
}

}  // namespace
}  // namespace zv::mapview
