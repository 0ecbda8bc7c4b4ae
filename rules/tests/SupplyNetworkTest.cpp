/*
 * Exercises the supply network rules: the road flood run by RouteSearch::ComputeSupplyNetwork, the
 * per-country recompute functions that flood from sites, prune dead-end road branches and set each
 * site's supplied flag, and the road queries IsRoadJunction and FindNextRoadHex. Each test builds
 * a World, lays roads and sites through its map builder, calls Settle, then creates a GameContext
 * and reads results back through the helpers below, which select a hex or site and read its
 * network byte or supplied flag. Some tests compare the live GameContext with a ShadowGameContext,
 * which recomputes into its own tables and route instance.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "rules/records/MapCursors.h"
#include "rules/search/HexQueries.h"
#include "rules/search/RouteSearch.h"
#include "rules/search/SupplyNetwork.h"
#include "rules/tests/RouteSearchFixture.h"

namespace zv::rules {
namespace {

using routetest::World;
using Path = std::vector<std::pair<int, int>>;

// Site kinds passed as the first argument of AddSite.
constexpr int kCapital = 0;
constexpr int kLargeCity = 1;
constexpr int kTown = 3;

void LayRoad(World& w, const Path& path) {
    w.map.RoadPath(path);
}

// Hexes of row y from x0 to x1 inclusive, in either direction: Row(22, 30, 20) gives the 11 hexes
// x = 30, 29, ..., 20, so a ring can be laid back on itself.
Path Row(int y, int x0, int x1) {
    Path path;
    for (int x = x0; x0 <= x1 ? x <= x1 : x >= x1; x += x0 <= x1 ? 1 : -1) path.emplace_back(x, y);
    return path;
}

// Returns country c's network byte at (x, y); a failed hex selection is recorded as a test failure
// but the byte is still read.
int InNetwork(GameContext& ctx, int c, int x, int y) {
    EXPECT_TRUE(ctx.SelectHexInfoXY(x, y));
    return ctx.GetHexCountryByte2(c);
}

std::uint8_t Supplied(TableDirectory& tables, std::uint16_t site, TableId table = TableId::Site) {
    SiteCursor cursor(tables, table);
    EXPECT_TRUE(cursor.Select(site));
    return cursor.GetSupplied();
}

// Number of hexes on the kMapSize by kMapSize grid where country c's byte is nonzero, used to
// prove nothing beyond the expected hexes was flooded.
int CountNetwork(GameContext& ctx, int c) {
    int n = 0;
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) n += InNetwork(ctx, c, x, y) != 0;
    }
    return n;
}

// ---- the flood

TEST(SupplyFlood, FollowsLinkedRoadsAndNothingElse) {
    World w(0);
    w.map.AddSite(kCapital, 0, 10, 10);
    // Row(10, 10, 20) is 11 hexes, the count expected at the end.
    LayRoad(w, Row(10, 10, 20));
    // Beside the road: a road hex pointing elsewhere, and a road hex linked to a hex whose own
    // road does not point back.
    w.map.Road(15, 11, 0x01);
    LayRoad(w, {{16, 12}, {16, 11}});
    w.map.Road(25, 10, 0x3F);  // unconnected
    // (12, 10) also points south-east at a road that does not point back.
    HexCursor hex(w.tables);
    ASSERT_TRUE(hex.SelectXY(MakeHexPosition(12, 10)));
    // ORs one more direction into the existing road of (12, 10) so its links along the row stay
    // intact.
    hex.SetRoad(static_cast<std::uint8_t>(hex.GetRoad() | 0x04));
    w.map.Road(12, 11, 0x09);
    w.Settle();

    GameContext ctx(w.tables);
    RouteSearch search(w.tables, RouteInstance::Map);
    // Floods from the capital hex for country 0; the assertions show only hexes whose roads link
    // back to each other are joined.
    search.ComputeSupplyNetwork(ctx, 10, 10, 0);
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(InNetwork(ctx, 0, x, 10), 1) << x;
    EXPECT_EQ(InNetwork(ctx, 0, 21, 10), 0);  // no road
    EXPECT_EQ(InNetwork(ctx, 0, 15, 11), 0);
    EXPECT_EQ(InNetwork(ctx, 0, 16, 11), 0);
    EXPECT_EQ(InNetwork(ctx, 0, 12, 11), 0);
    EXPECT_EQ(InNetwork(ctx, 0, 25, 10), 0);
    EXPECT_EQ(InNetwork(ctx, 1, 12, 10), 0);  // only the flooding country's byte
    EXPECT_EQ(CountNetwork(ctx, 0), 11);
    // The flood leaves its grid reset.
    EXPECT_EQ(search.GetCellCost(12, 10), kUnreachedCost);
    EXPECT_EQ(search.GetCell(12, 10).cost, kCannotEnter);

    // Countries without network bytes and starts off the map flood nothing.
    search.ComputeSupplyNetwork(ctx, 10, 10, kNeutralCountry);
    // x = 64 serves as a start off the map.
    search.ComputeSupplyNetwork(ctx, 64, 10, 1);
    EXPECT_EQ(CountNetwork(ctx, 1), 0);
}

TEST(SupplyFlood, StopsAtForeignSitesAndPassesAlliedOnes) {
    struct Case {
        const char* name;
        int owner;
        bool passes;
    };
    // Enemy and neutral towns stop the flood at their own hex, so (15, 10) and everything past it
    // stay out; allied and own towns let it run on to (20, 10).
    for (const Case& c : {Case{"Enemy", 1, false}, Case{"Neutral", 4, false}, Case{"Ally", 2, true},
                          Case{"Own", 0, true}}) {
        SCOPED_TRACE(c.name);
        World w(0);
        // Countries 0 and 2 get the same alliance value, which is what makes a town of country 2
        // count as allied.
        w.map.Alliance(0, 0x05).Alliance(2, 0x05);
        w.map.AddSite(kCapital, 0, 10, 10);
        w.map.AddSite(kTown, c.owner, 15, 10);
        LayRoad(w, Row(10, 10, 20));
        w.Settle();
        GameContext ctx(w.tables);
        RouteSearch search(w.tables, RouteInstance::Map);
        search.ComputeSupplyNetwork(ctx, 10, 10, 0);
        EXPECT_EQ(InNetwork(ctx, 0, 14, 10), 1);
        EXPECT_EQ(InNetwork(ctx, 0, 15, 10), c.passes ? 1 : 0);
        EXPECT_EQ(InNetwork(ctx, 0, 20, 10), c.passes ? 1 : 0);
    }
}

TEST(SupplyFlood, ReachesAtMost255HexesAlongTheRoad) {
    World w(0);
    const Path path = routetest::SerpentinePath(30, 40);
    // The path must be longer than the flood's reach so the limit, not the road's end, is what
    // stops it.
    ASSERT_GT(path.size(), 300u);
    LayRoad(w, path);
    w.map.AddSite(kCapital, 0, path[0].first, path[0].second);
    w.Settle();
    for (RouteInstance instance : {RouteInstance::Map, RouteInstance::Simulation}) {
        GameContext live(w.tables);
        ShadowGameContext shadow(w.tables);
        // Each route instance is paired with its matching context; the shadow one is used through
        // its GameContext base.
        GameContext& ctx =
            instance == RouteInstance::Map ? live : static_cast<GameContext&>(shadow);
        RouteSearch search(w.tables, instance);
        search.ComputeSupplyNetwork(ctx, path[0].first, path[0].second, 0);
        // path[0] is the start and path[255] is 255 steps away, so 256 hexes are marked and
        // path[256] is the first left out.
        EXPECT_EQ(InNetwork(ctx, 0, path[255].first, path[255].second), 1);
        EXPECT_EQ(InNetwork(ctx, 0, path[256].first, path[256].second), 0);
        EXPECT_EQ(CountNetwork(ctx, 0), 256);
    }
}

// ---- networks, pruning and supplied flags

class SupplyNetworks : public ::testing::Test {
  protected:
    SupplyNetworks() : w(0) {}

    // Capital (10, 10) and large city (20, 10) of country 0 joined by two roads: row 10 and the
    // way over row 9. A spur leaves row 10 at (15, 10) down to (16, 12), where it ends.
    void BuildLoop() {
        capital = w.map.AddSite(kCapital, 0, 10, 10);
        city = w.map.AddSite(kLargeCity, 0, 20, 10);
        LayRoad(w, Row(10, 10, 20));
        // The northern way leaves the capital, runs along row 9 from x = 10 to 19 and ends at the
        // city, closing a loop with row 10.
        Path north = {{10, 10}};
        for (const auto& hex : Row(9, 10, 19)) north.push_back(hex);
        north.emplace_back(20, 10);
        LayRoad(w, north);
        LayRoad(w, {{15, 10}, {15, 11}, {16, 12}});
    }

    World w;
    std::uint16_t capital = 0;
    std::uint16_t city = 0;
};

TEST_F(SupplyNetworks, LoopsStayAndDeadEndsGoUpToTheirJunction) {
    BuildLoop();
    const std::uint16_t town = w.map.AddSite(kTown, 0, 18, 10);
    // A town with no road to the capital, expected to stay unsupplied.
    const std::uint16_t far = w.map.AddSite(kTown, 0, 40, 40);
    w.Settle();
    GameContext ctx(w.tables);
    RecomputeAllSupplyNetworks(ctx);

    for (int x = 10; x <= 20; ++x) EXPECT_EQ(InNetwork(ctx, 0, x, 10), 1) << x;
    for (int x = 10; x <= 19; ++x) EXPECT_EQ(InNetwork(ctx, 0, x, 9), 1) << x;
    // The spur (15, 11) to (16, 12) is a dead end and is pruned back to (15, 10), which stays in
    // the network as a junction.
    EXPECT_EQ(InNetwork(ctx, 0, 15, 11), 0);
    EXPECT_EQ(InNetwork(ctx, 0, 16, 12), 0);
    EXPECT_EQ(IsRoadJunction(ctx, static_cast<std::uint32_t>(MakeHexInfoPosition(15, 10))), 1);
    EXPECT_EQ(Supplied(w.tables, capital), 1);
    EXPECT_EQ(Supplied(w.tables, town), 1);
    EXPECT_EQ(Supplied(w.tables, far), 0);
}

TEST_F(SupplyNetworks, ACapitalWhoseRoadsLeadNowhereKeepsOnlyItself) {
    capital = w.map.AddSite(kCapital, 1, 40, 40);
    LayRoad(w, Row(40, 40, 46));
    LayRoad(w, {{40, 40}, {40, 41}, {41, 42}});
    w.Settle();
    GameContext ctx(w.tables);
    // Mask 0x02 selects country 1, whose capital this is; both its roads end without reaching
    // another site, so pruning leaves only the capital hex.
    RecomputeSupplyNetwork(ctx, 0x02);
    EXPECT_EQ(CountNetwork(ctx, 1), 1);
    EXPECT_EQ(InNetwork(ctx, 1, 40, 40), 1);
    EXPECT_EQ(Supplied(w.tables, capital), 1);
}

TEST_F(SupplyNetworks, OnlyTheMaskedCountriesChange) {
    BuildLoop();
    const std::uint16_t other = w.map.AddSite(kCapital, 1, 40, 40);
    LayRoad(w, Row(40, 40, 44));
    w.Settle();
    GameContext ctx(w.tables);
    RecomputeAllSupplyNetworks(ctx);
    ASSERT_EQ(Supplied(w.tables, other), 1);

    // Country 1's flag and bytes stay as they are, even when they no longer fit.
    SiteCursor sites(w.tables);
    ASSERT_TRUE(sites.Select(other));
    // Hand-set values that a recompute of country 1 would overwrite, so any change would show that
    // country 1 was touched.
    sites.SetSupplied(7);
    ASSERT_TRUE(ctx.SelectHexInfoXY(41, 40));
    ctx.SetHexCountryByte2(1, 1);
    ASSERT_TRUE(ctx.SelectHexInfoXY(10, 10));
    // Clears country 0's byte at the capital so the recompute under mask 0x01 visibly writes it
    // again.
    ctx.SetHexCountryByte2(0, 0);
    RecomputeSupplyNetwork(ctx, 0x01);
    EXPECT_EQ(Supplied(w.tables, other), 7);
    EXPECT_EQ(InNetwork(ctx, 1, 41, 40), 1);
    EXPECT_EQ(InNetwork(ctx, 0, 10, 10), 1);
    EXPECT_EQ(Supplied(w.tables, capital), 1);
}

TEST_F(SupplyNetworks, NeutralSitesSpreadNothingAndAreNotSupplied) {
    const std::uint16_t neutral = w.map.AddSite(kCapital, kNeutralCountry, 30, 30);
    LayRoad(w, Row(30, 30, 35));
    w.Settle();
    SiteCursor sites(w.tables);
    ASSERT_TRUE(sites.Select(neutral));
    sites.SetSupplied(1);
    GameContext ctx(w.tables);
    RecomputeSupplyNetwork(ctx, 0x10);  // an occupation of a neutral site
    // The recompute clears the flag set just above instead of leaving it.
    EXPECT_EQ(Supplied(w.tables, neutral), 0);
    sites.SetSupplied(1);
    RecomputeAllSupplyNetworks(ctx);
    EXPECT_EQ(Supplied(w.tables, neutral), 0);
    // No country's byte is set anywhere, since the neutral site floods for none of them.
    for (int c = 0; c < kCountryCount; ++c) EXPECT_EQ(CountNetwork(ctx, c), 0);
}

TEST_F(SupplyNetworks, TheShadowRecomputesOnItsOwnTablesAndInstance) {
    BuildLoop();
    w.Settle();
    RouteSearchSet set(w.tables);
    GameContextEnv env;
    env.routeSearches = &set;
    ShadowGameContext shadow(w.tables, env);
    GameContext live(w.tables, env);
    const std::uint16_t t = w.Troop(0, 12, 10);
    // A uniform cost of 1 per entry; the troop's area leaves costs in the map search grid, such as
    // 1 at (13, 10).
    std::array<std::uint8_t, 29> costs{};
    costs.fill(1);
    ASSERT_EQ(set.Map().ComputeArea(live, t, 12, 10, costs.data(), 1), 1);

    // The shadow recompute must leave the live tables exactly as they were, judged by this hash.
    const std::uint64_t liveHash = w.tables.HashLiveTables();
    RecomputeAllSupplyNetworks(shadow);
    EXPECT_EQ(w.tables.HashLiveTables(), liveHash);
    EXPECT_EQ(InNetwork(shadow, 0, 12, 9), 1);
    EXPECT_EQ(InNetwork(live, 0, 12, 9), 0);
    EXPECT_EQ(Supplied(w.tables, capital, TableId::ShadowSite), 1);
    // The map windows' search keeps its area; a live recompute floods on it and resets it.
    EXPECT_EQ(set.Map().GetCellCost(13, 10), 1);
    RecomputeAllSupplyNetworks(live);
    // After the live recompute the map search's grid reads kUnreachedCost again, so its earlier
    // area is gone.
    EXPECT_EQ(set.Map().GetCellCost(13, 10), kUnreachedCost);
    EXPECT_EQ(InNetwork(live, 0, 12, 9), 1);
}

TEST_F(SupplyNetworks, RoadQueries) {
    LayRoad(w, Row(10, 10, 14));
    LayRoad(w, {{12, 10}, {12, 11}});
    w.map.AddSite(kTown, 0, 14, 10);
    w.map.Road(30, 30, 0);
    w.Settle();
    GameContext ctx(w.tables);
    auto pos = [](int x, int y) { return static_cast<std::uint32_t>(MakeHexInfoPosition(x, y)); };
    // (12, 10) has three road neighbours: two along row 10 and (12, 11).
    EXPECT_EQ(IsRoadJunction(ctx, pos(12, 10)), 1);
    EXPECT_EQ(IsRoadJunction(ctx, pos(11, 10)), 0);
    // (30, 30) has a road value of 0 and (64, 0) lies off the map; neither is a junction.
    EXPECT_EQ(IsRoadJunction(ctx, pos(30, 30)), 0);
    EXPECT_EQ(IsRoadJunction(ctx, pos(64, 0)), 0);

    std::uint32_t next = 0;
    // Arguments are the current hex, the hex arrived from and an out parameter; on 1 the onward
    // hex is written, here the far side of (11, 10).
    ASSERT_EQ(FindNextRoadHex(ctx, pos(11, 10), pos(10, 10), next), 1);
    EXPECT_EQ(next, pos(12, 10));
    ASSERT_EQ(FindNextRoadHex(ctx, pos(11, 10), pos(12, 10), next), 1);
    EXPECT_EQ(next, pos(10, 10));
    // Returns 0 at the end of the road, at a junction and at a site, the three places where a walk
    // along the road stops.
    EXPECT_EQ(FindNextRoadHex(ctx, pos(10, 10), pos(11, 10), next), 0);  // end of the road
    EXPECT_EQ(FindNextRoadHex(ctx, pos(12, 10), pos(11, 10), next), 0);  // junction
    EXPECT_EQ(FindNextRoadHex(ctx, pos(14, 10), pos(13, 10), next), 0);  // site
}

// A ring of plain road with no junction and no site: the branch walk must end.
TEST_F(SupplyNetworks, PruningARingWithoutJunctionsEnds) {
    // Row 20 from x = 20 to 30, down through (30, 21), back along row 22 from 30 to 20, and up
    // through (20, 21) to close at (20, 20).
    Path ring = Row(20, 20, 30);
    ring.emplace_back(30, 21);
    for (const auto& hex : Row(22, 30, 20)) ring.push_back(hex);
    ring.emplace_back(20, 21);
    ring.emplace_back(20, 20);
    LayRoad(w, ring);
    w.Settle();
    GameContext ctx(w.tables);
    // Marks every ring hex in country 2's network by hand instead of flooding, so the prune starts
    // from a known state.
    for (const auto& [x, y] : ring) {
        ASSERT_TRUE(ctx.SelectHexInfoXY(x, y));
        ctx.SetHexCountryByte2(2, 1);
    }
    // Starting mid-ring at (25, 20), the walk never meets a junction or a site, yet it must end
    // and leave no ring hex marked.
    PruneRoadBranch(ctx, 2, static_cast<std::uint32_t>(MakeHexInfoPosition(25, 20)));
    EXPECT_EQ(CountNetwork(ctx, 2), 0);
}

}  // namespace
}  // namespace zv::rules
