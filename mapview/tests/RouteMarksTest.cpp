// Where a selected troop's route is marked and which troops the route builder takes: the
// waypoints of the legs still ahead (from the current leg on, the first point never) and the
// destination carry the waypoint mark; the country filter takes one country's troops, every
// country's (6) or, for a number that names no country, none, for the captions, the markers with
// the travel time and the route lines alike.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "mapview/HexMapView.h"
#include "mapview/MapViewContext.h"
#include "mapview/tests/MapViewFixture.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"

namespace zv::mapview {
namespace {

using testing::MapWorldFixture;

class RouteMarks : public MapWorldFixture {
  protected:
    std::unique_ptr<HexMapView> NewView() {
        auto view = std::make_unique<HexMapView>(tables, MapContextEnv());
        view->Setup(ui::Hwnd{}, 0, 640, 480, 2, 0);
        view->SetCachedDaytime(1);
        view->SetDisplayKind(0, 1);
        return view;
    }
    static std::set<std::pair<int, int>> WaypointMarked(rules::GameContext& g) {
        std::set<std::pair<int, int>> hexes;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (g.SelectHexInfoXY(x, y) && (g.GetHexMarks() & 2)) hexes.insert({x, y});
        return hexes;
    }
    static void ClearMarks(rules::GameContext& g) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (g.SelectHexInfoXY(x, y)) g.ZeroHexMarks();
    }
};

TEST_F(RouteMarks, WaypointsFromTheCurrentLegOnAndTheDestinationAreMarked) {
    using Hexes = std::set<std::pair<int, int>>;
    rules::TroopCursor t(tables);
    struct Case {
        std::vector<std::uint16_t> waypoints;  // 0xFFFF: none
        int leg;
        Hexes marked;
    } const cases[] = {
        // Four waypoints on the road of row 10, the destination at (13, 10).
        {{0x0A07, 0x0A09, 0x0A0B, 0x0A0C}, 0, {{9, 10}, {11, 10}, {12, 10}, {13, 10}}},
        {{0x0A07, 0x0A09, 0x0A0B, 0x0A0C}, 1, {{9, 10}, {11, 10}, {12, 10}, {13, 10}}},
        {{0x0A07, 0x0A09, 0x0A0B, 0x0A0C}, 2, {{11, 10}, {12, 10}, {13, 10}}},
        {{0x0A07, 0x0A09, 0x0A0B, 0x0A0C}, 3, {{12, 10}, {13, 10}}},
        {{0x0A07, 0x0A09, 0x0A0B, 0x0A0C}, 4, {{13, 10}}},
        // Empty entries do not count as legs: the second point is the third entry.
        {{0x0A07, 0xFFFF, 0x0A0B, 0xFFFF}, 1, {{11, 10}, {13, 10}}},
        {{0x0A07, 0xFFFF, 0x0A0B, 0xFFFF}, 2, {{13, 10}}},
        // No waypoint: the destination only.
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0, {{13, 10}}},
    };
    auto view = NewView();
    rules::GameContext& g = view->Context();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "leg " << c.leg << " second entry " << std::hex << c.waypoints[1]);
        ASSERT_TRUE(t.Select(troops.tank0));
        for (int i = 0; i < 4; ++i) t.SetWaypoint(i, c.waypoints[std::size_t(i)]);
        t.SetDestination(0x0A0D);
        t.SetOrderPhase(std::uint8_t(c.leg));
        ClearMarks(g);
        ASSERT_EQ(view->BuildTroopRoute(troops.tank0, 0), 1);
        EXPECT_EQ(WaypointMarked(g), c.marked);
    }
}

TEST_F(RouteMarks, TheCountryFilterTakesOneCountryEveryCountryOrNone) {
    rules::TroopCursor t(tables);
    // Both tanks shown with their names and on their way east along a row of plain land;
    // the red one identified by the player (country 0).
    const struct {
        std::uint16_t troop;
        std::uint16_t from, to;
    } movers[] = {{troops.tank0, 0x0A0A, 0x0A0D}, {troops.tank1, 0x0C11, 0x0C14}};
    for (const auto& m : movers) {
        ASSERT_TRUE(t.Select(m.troop));
        t.SetStateFlags(t.GetStateFlags() | rules::kTroopSelectionMark);
        t.SetWaypoint(0, m.from);
        for (int i = 1; i < 4; ++i) t.SetWaypoint(i, 0xFFFF);
        t.SetDestination(m.to);
    }
    t.Select(troops.tank1);
    t.SetVisibilityMask(1 << 4);
    auto view = NewView();
    view->SetGroundRoute(1);
    view->SetCaptionMode(1);
    rules::GameContext& g = view->Context();
    fw::Dib* cache = view->CaptionCache();
    ASSERT_TRUE(cache && cache->HasBits());
    const auto captioned = [&](std::uint16_t troop) {
        const int left = HexMapView::CaptionStripX(troop), top = HexMapView::CaptionStripY(troop);
        for (int y = top; y < top + 100; ++y)
            for (int x = left; x < left + 180; ++x)
                if (*cache->GetPixelAddress(x, y) != 0) return true;
        return false;
    };
    const auto routed = [&](int country) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (g.SelectHexInfoXY(x, y) && g.GetHexCountryWord(country) != 0) return true;
        return false;
    };
    constexpr std::uint16_t kUntouched = 0xBEEF;
    const struct {
        std::uint8_t filter;
        bool blue, red;
    } cases[] = {{0, true, false}, {1, false, true}, {6, true, true}, {4, false, false}, {5, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "filter " << int(c.filter));
        std::memset(cache->GetBits(), 0, std::size_t(cache->GetRowBytes()) * std::size_t(cache->GetHeight()));
        g.ClearAllHexCountryWords();
        for (const auto& m : movers) {
            t.Select(m.troop);
            t.SetOrderValue(kUntouched);
        }
        view->BuildRoutes(c.filter, view->RouteClassMask());
        const bool taken[2] = {c.blue, c.red};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(::testing::Message() << "country " << i);
            t.Select(movers[i].troop);
            // The markers pass works the travel time out again (3 road or plain hexes).
            EXPECT_EQ(t.GetOrderValue() != kUntouched, taken[i]);
            EXPECT_EQ(captioned(movers[i].troop), taken[i]);
            EXPECT_EQ(routed(i), taken[i]);
        }
    }
}

}  // namespace
}  // namespace zv::mapview
