// 発進 marks where the chosen carried troop can go once it leaves its carrier: the launched
// troop's reach, measured from the carrier's hex, not the carrier's own reach.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "mapview/MapViewContext.h"
#include "panels/CommandWindow.h"
#include "panels/tests/CommandMapFixture.h"
#include "rules/context/GameContext.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/RouteSearch.h"
#include "rules/troops/TroopMembers.h"

namespace zv::panels {
namespace {

class LaunchReachTest : public testing::CommandMapTest {
  protected:
    std::set<uint16_t> MarkedHexes() {
        rules::GameContext g(game.Tables());
        std::set<uint16_t> hexes;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (g.SelectHexInfoXY(x, y) && (g.GetHexMarks() & 1)) hexes.insert(uint16_t(x | (y << 8)));
        return hexes;
    }
    // The reach of `troop` from `hex` as the route search gives it, on cleared marks.
    std::set<uint16_t> ReachFrom(uint16_t troop, uint16_t hex) {
        rules::GameContext g(game.Tables(), mapview::MapContextEnv());
        g.ClearAllHexMarkBit0();
        rules::ContextRouteSearch search(g, rules::RouteInstance::Map);
        search->ComputeAreaFromHex(g, troop, hex & 0xFF, hex >> 8, nullptr);
        return MarkedHexes();
    }
};

TEST_F(LaunchReachTest, TheLaunchedTroopsReachIsMarkedFromTheCarriersHex) {
    const uint16_t carrier = FindTroop(0, 3);
    ASSERT_NE(carrier, rules::kNoTroop);
    const uint16_t carrierHex = HexOf(carrier);
    rules::GameContext g(game.Tables());
    rules::TroopCursor t(game.Tables());
    // The troop to launch: one that can stand on a land kind the carrier cannot, or the other
    // way round (land, not sea or shore).
    const auto passable = [](uint8_t cost) { return cost != 0 && cost != 255; };
    ASSERT_TRUE(t.Select(carrier));
    rules::RefreshMoveCostTable(t);
    uint8_t carrierCosts[29];
    std::memcpy(carrierCosts, rules::GetMoveCostTable(t), sizeof carrierCosts);
    uint16_t launched = rules::kNoTroop;
    int landKind = -1;
    for (uint16_t i = 0; i < 40 && launched == rules::kNoTroop; ++i) {
        if (i == carrier || !t.Select(i) || !t.HasMembers() || !t.IsOnMap() || t.GetTroopAltitudeClass() != 3)
            continue;
        rules::RefreshMoveCostTable(t);
        const uint8_t* costs = rules::GetMoveCostTable(t);
        for (int k = 0; k <= 20 && launched == rules::kNoTroop; ++k) {
            if (k >= 3 && k <= 5) continue;
            if (passable(costs[k]) != passable(carrierCosts[k])) launched = i, landKind = k;
        }
    }
    ASSERT_NE(launched, rules::kNoTroop) << "country 0's ground troops all move alike";
    // That land kind all round the carrier.
    const uint16_t launchedHex = HexOf(launched);
    const auto neighbours = [&](uint16_t hex) {
        std::vector<uint16_t> out;
        for (int d = 0; d < 6; ++d) {
            uint16_t nx = 0, ny = 0;
            if (g.GetHexNeighbour(hex & 0xFF, hex >> 8, d, nx, ny) && nx < 64 && ny < 64)
                out.push_back(uint16_t(nx | (ny << 8)));
        }
        return out;
    };
    for (uint16_t n : neighbours(carrierHex)) {
        if (n == launchedHex || !g.SelectHexInfoXY(n & 0xFF, n >> 8)) continue;
        g.Hexes().SetLandKind(uint8_t(landKind));
    }
    searches->ReloadAllTerrain();

    SelectOnMap(carrier);
    UpdateCommandButtons(0xFFFF, 0);
    ClickButton(1);  // 移動: the carrier's own reach
    const std::set<uint16_t> carrierReach = MarkedHexes();
    const std::set<uint16_t> expected = ReachFrom(launched, carrierHex);
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected, carrierReach) << "the two troops reach alike: the case shows nothing";

    host.cargoAnswer = launched;
    ClickButton(11);  // 発進
    EXPECT_EQ(GetLaunchTroop(), launched);
    EXPECT_EQ(GetSelectedCommandCode(), 7);
    EXPECT_EQ(MarkedHexes(), expected);
}

}  // namespace
}  // namespace zv::panels
