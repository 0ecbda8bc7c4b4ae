// The command window beside a game map window: its buttons follow the selection's command
// mask, remember the chosen command for the map's target click, and, clicked with the mouse,
// put the orders they name into the journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "mapview/HexMapView.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "mapview/MapWorld.h"
#include "panels/CommandWindow.h"
#include "panels/PanelManager.h"
#include "panels/PanelMessages.h"
#include "panels/tests/CommandMapFixture.h"
#include "panels/tests/PanelsFixture.h"
#include "rules/context/RuleHelpers.h"
#include "rules/search/RouteSearch.h"
#include "rules/troops/TroopQueries.h"
#include "shell/WindowMessages.h"
#include "simulation/CommandRecords.h"

namespace zv::panels {
namespace {

using K = shell::WindowKind;

class CommandWindowTest : public testing::CommandMapTest {
  protected:
    std::vector<uint8_t> Orders() {
        const auto span = game.Sim().LocalOrders();
        return {span.begin(), span.end()};
    }

};

TEST_F(CommandWindowTest, ButtonsAreEnabledExactlyForTheMasksCommands) {
    const auto& table = CommandButtonTable();
    struct Case {
        uint16_t mask;
        int code;
        int firstRow;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0xFFFF, 8, 4},
        {(1 << 1) | (1 << 2), 2, 2},
        {1 << 12, 12, 12},
        {(1 << 0) | (1 << 5) | (1 << 7), 99, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateCommandButtons(c.mask, c.code), c.firstRow) << c.mask;
        for (int i = 0; i < kCommandButtonCount; ++i) {
            EXPECT_EQ(ui::IsWindowEnabled(Button(i)), (c.mask >> table[size_t(i)].code) & 1)
                << "mask " << c.mask << " row " << i;
        }
    }
    // A disabled button does not react to the mouse.
    UpdateCommandButtons(0, 0);
    ClickButton(1);
    EXPECT_EQ(GetSelectedCommandCode(), 0);
}

TEST_F(CommandWindowTest, TheClickedCommandIsRememberedUntilTheSelectionChanges) {
    UpdateCommandButtons(0xFFFF, 0);
    struct Case {
        int row;
        int code;
    };
    // 待機 reports 26: 0 means no command.
    for (const Case c :
         {Case{0, 26}, Case{1, 1}, Case{2, 2}, Case{4, 8}, Case{6, 4}, Case{12, 12}}) {
        ClickButton(c.row);
        EXPECT_EQ(GetSelectedCommandCode(), c.code) << c.row;
    }
    ClickButton(1);
    Shot("panels_command_move_pressed");
    const uint64_t pressed = AreaHash(Button(1), 0, 0, 36, 20);
    UpdateCommandButtons(0xFFFF, 0);
    EXPECT_EQ(GetSelectedCommandCode(), 0);
    const uint64_t released = AreaHash(Button(1), 0, 0, 36, 20);
    EXPECT_NE(pressed, released) << "the pressed look stays after a new selection";
}

TEST_F(CommandWindowTest, WaitAndMoveButtonsPutTheirOrdersIntoTheJournal) {
    const uint16_t troop = FindTroop(0, 3);
    ASSERT_NE(troop, rules::kNoTroop);
    SelectOnMap(troop);
    Pump();
    // The selection enabled the troop's commands.
    ASSERT_TRUE(ui::IsWindowEnabled(Button(0)));
    ASSERT_TRUE(ui::IsWindowEnabled(Button(1)));
    const size_t before = Orders().size();
    ClickButton(0);  // 待機: at once, for the selected troop
    std::vector<uint8_t> orders = Orders();
    // The map clears the troop's orders (order 26), then gives the wait order.
    const std::vector<uint8_t> clear = {26, 0, uint8_t(troop & 0xFF), uint8_t(troop >> 8)};
    ASSERT_EQ(orders.size(), before + 24);
    EXPECT_EQ(
        std::vector<uint8_t>(orders.begin() + long(before), orders.begin() + long(before) + 4),
        clear);
    const uint8_t* wait = orders.data() + before + 4;
    EXPECT_EQ(wait[0] | (wait[1] << 8), sim::TroopOrderOrder::kOpcode);
    const auto waitValues = sim::ReadRecord<sim::TroopOrderOrder>(wait);
    EXPECT_EQ(waitValues.troop, troop);
    EXPECT_EQ(waitValues.orderKind, 0);

    // 移動 marks the reach; the next map click gives the move order to that hex.
    SelectOnMap(troop);
    ClickButton(1);
    EXPECT_EQ(GetSelectedCommandCode(), 1);
    rules::GameContext g(game.Tables());
    rules::TroopCursor t(game.Tables());
    t.Select(troop);
    const uint16_t start = t.GetHexValue();
    uint16_t target = rules::kNoHex;
    for (int dy = -3; dy <= 3 && target == rules::kNoHex; ++dy) {
        for (int dx = -3; dx <= 3 && target == rules::kNoHex; ++dx) {
            const int x = (start & 0xFF) + dx, y = (start >> 8) + dy;
            if (rules::HexDistance(start & 0xFF, start >> 8, x, y) < 2) continue;
            if (g.SelectHexInfoXY(x, y) && (g.GetHexMarks() & 1) &&
                g.GetHexTroopIndex() == rules::kNoTroopIndex) {
                target = uint16_t(x | (y << 8));
            }
        }
    }
    ASSERT_NE(target, rules::kNoHex) << "the move button marked no hex near the troop";
    Shot("panels_command_move_reach");
    const size_t beforeMove = Orders().size();
    ClickHex(target);
    orders = Orders();
    ASSERT_EQ(orders.size(), beforeMove + 24);
    EXPECT_EQ(std::vector<uint8_t>(orders.begin() + long(beforeMove),
                                   orders.begin() + long(beforeMove) + 4),
              clear);
    const uint8_t* move = orders.data() + beforeMove + 4;
    const auto values = sim::ReadRecord<sim::TroopOrderOrder>(move);
    EXPECT_EQ(move[0] | (move[1] << 8), sim::TroopOrderOrder::kOpcode);
    EXPECT_EQ(values.troop, troop);
    EXPECT_EQ(values.destination, target);
    EXPECT_EQ(values.orderKind, 1);
}

// The target buttons mark on the map where the next click may go. 射撃: every hex within the
// troop's longest weapon range; 分散: within the range the chooser answered, only water for a
// carried troop kind; 補給: the troop's reach (as 移動 marks it) and the neighbours that can
// take up a stranded troop, with no mark of the previous button left.
TEST_F(CommandWindowTest, FireSeparateAndSupplyMarkTheirTargets) {
    // The player's ground troop that reaches farthest; 射撃 looks only at missiles (the weapon
    // classes 0-7), so its farthest weapon becomes one (weapon type 20).
    rules::GameContext g(game.Tables());
    rules::TroopCursor t(game.Tables());
    rules::UnitInfoCursor unit(game.Tables());
    rules::WeaponKdCursor weapon(game.Tables());
    uint16_t troop = rules::kNoTroop;
    int range = 0, weaponId = 0;
    for (uint16_t i = 0; i < 40; ++i) {
        if (!t.Select(i) || !t.HasMembers() || !t.IsOnMap() || t.GetTroopAltitudeClass() != 3)
            continue;
        for (int m = 0; m < 6; ++m) {
            if (t.GetMemberUnit(m) < 0 || !unit.Select(t.GetMemberUnit(m))) continue;
            for (int w = 0; w < 6; ++w) {
                const int id = unit.GetWeaponId(w);
                if (weapon.Select(id) && t.GetMemberAmmo(m, w) > 0 && weapon.GetRange() > range)
                    troop = i, range = weapon.GetRange(), weaponId = id;
            }
        }
    }
    ASSERT_GE(range, 2) << "no troop that fires beyond its neighbours";
    game.Tables().GetTableBase(
        rules::TableId::WeaponKd)[rules::WeaponKdRecord::kWeaponType +
                                  sizeof(rules::WeaponKdRecord) * size_t(weaponId - 1)] = 20;
    SelectOnMap(troop);
    UpdateCommandButtons(0xFFFF, 0);
    ASSERT_TRUE(t.Select(troop));
    const int tx = t.GetHexValue() & 0xFF, ty = t.GetHexValue() >> 8;
    auto marked = [&] {
        std::set<uint16_t> hexes;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (g.SelectHexInfoXY(x, y) && (g.GetHexMarks() & 1))
                    hexes.insert(uint16_t(x | (y << 8)));
        return hexes;
    };
    // The troop's own hex counts from a range of 2 on.
    auto within = [&](int limit, bool waterOnly) {
        std::set<uint16_t> hexes;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int d = rules::HexDistance(tx, ty, x, y);
                if (d > limit || (d == 0 && limit < 2) || !g.SelectHexInfoXY(x, y)) continue;
                const int land = g.Hexes().GetLandKind();
                if (!waterOnly || land == 3 || land == 4 || land == 5)
                    hexes.insert(uint16_t(x | (y << 8)));
            }
        return hexes;
    };

    ClickButton(3);  // 射撃
    EXPECT_EQ(marked(), within(range, false));

    // Water two and five hexes away; 分散 of a carried kind marks only the water within its
    // range, of a missile every hex within it.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int d = rules::HexDistance(tx, ty, x, y);
            if ((d == 2 || d == 5) && g.SelectHexInfoXY(x, y)) g.Hexes().SetLandKind(5);
        }
    for (const auto& [classes, limit] : {std::pair{0x1000, 3}, std::pair{0x0001, 3}}) {
        SCOPED_TRACE(classes);
        host.separationAnswer = uint32_t(limit << 16 | classes);
        host.cargoBitAnswer = 1;  // the first troop aboard leaves with the carried kind
        ClickButton(9);  // 分散
        EXPECT_EQ(GetSeparationChoice(), classes);
        EXPECT_EQ(marked(), within(limit, classes == 0x1000));
    }

    // The troop is stranded (no fuel) beside an own troop that supplies others.
    ASSERT_TRUE(t.Select(troop));
    for (int m = 0; m < 6; ++m) t.SetMemberFuel(m, 0);
    uint16_t supplier = rules::kNoTroop;
    for (uint16_t i = 0; i < 40 && supplier == rules::kNoTroop; ++i) {
        uint8_t stock = 0;
        if (i == troop || !t.Select(i) || !t.HasMembers() || !t.IsOnMap() ||
            t.GetTroopAltitudeClass() != 3)
            continue;
        rules::SumSupplyStock(t, &stock);
        if ((rules::GetSupplyCapabilityBits(t) & rules::kSuppliesOthers) && stock > 0) supplier = i;
    }
    ASSERT_NE(supplier, rules::kNoTroop) << "no supply troop in the corps";
    uint16_t beside = rules::kNoHex;
    for (int d = 0; d < 6 && beside == rules::kNoHex; ++d) {
        uint16_t nx = 0, ny = 0;
        if (g.GetHexNeighbour(tx, ty, d, nx, ny) && g.SelectHexInfoXY(nx, ny) &&
            g.GetHexTroopIndex() == rules::kNoTroopIndex) {
            beside = uint16_t(nx | (ny << 8));
        }
    }
    ASSERT_NE(beside, rules::kNoHex);
    // Water, where the troop's reach does not go: only the neighbour marks put a mark there.
    g.SelectHexInfoXY(beside & 0xFF, beside >> 8);
    g.Hexes().SetLandKind(5);
    searches->ReloadAllTerrain();
    t.Select(supplier);
    t.SetHex(beside);
    g.RebuildHexOccupancy();
    ClickButton(1);  // 移動
    std::set<uint16_t> expected = marked();
    ASSERT_EQ(expected.count(beside), 0u);
    expected.insert(beside);
    ClickButton(3);
    ClickButton(7);  // 補給
    EXPECT_EQ(marked(), expected);
}

TEST_F(CommandWindowTest, LaunchWithoutACarriedTroopChangesNothing) {
    const uint16_t troop = FindTroop(0, 3);
    SelectOnMap(troop);
    UpdateCommandButtons(0xFFFF, 0);
    host.cargoAnswer = rules::kNoTroop;
    ClickButton(11);  // 発進
    EXPECT_EQ(host.calls,
              std::vector<std::string>{"ChooseCargoTroop(" + std::to_string(troop) + ")"});
    EXPECT_EQ(GetLaunchTroop(), rules::kNoTroop);
    EXPECT_EQ(GetSelectedCommandCode(), 7);
    // With nobody selected the choosers are not asked.
    host.calls.clear();
    mapview::GetTroopSelection() = mapview::TroopSelection{};
    ClickButton(11);
    ClickButton(8);
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace zv::panels
