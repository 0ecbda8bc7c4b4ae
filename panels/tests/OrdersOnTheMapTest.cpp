// Every button of the command window given with the mouse, through the command window and the
// game map window as a player gives them: the order records the release writes, for a target on
// the troop's hex, next to it and far away; and short games from those records to what the
// player sees (a site taken, a carrier boarded and left, a site bombed, a ship hit by a
// missile, a troop transformed, resupplied, dispersed, disbanded, waiting, following).

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "mapview/MapWorld.h"
#include "panels/CommandWindow.h"
#include "panels/tests/CommandMapFixture.h"
#include "panels/tests/PanelsFixture.h"
#include "rules/context/RuleHelpers.h"
#include "rules/context/ShadowTables.h"
#include "rules/records/Bytes.h"
#include "rules/search/RouteSearch.h"
#include "rules/search/SupplyNetwork.h"
#include "rules/search/Visibility.h"
#include "rules/testing/MapBuilder.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"
#include "rules/combat/TargetChoice.h"
#include "shell/WindowMessages.h"
#include "simulation/CommandRecords.h"

namespace zv::panels {
namespace {

constexpr std::uint16_t kNone = 0xFFFF;

// Units of the default rule tables.
enum : int {
    kBomber = 5,
    kTransportPlane = 8,
    kTransportHeli = 18,
    kTank = 23,
    kFightingVehicle = 26,
    kSamMobile = 33,
    kSupplyTruck = 41,
    kHeadquarters = 45,
    kInfantry = 50,
    kLandingShip = 61,
    kMissileDestroyer = 63,
    kDestroyer = 64,
};
enum : int { kCapital = 0, kCity = 2, kTown = 3 };

// The command window's rows.
enum : int {
    kRowWait = 0, kRowMove, kRowAttack, kRowFire, kRowBomb, kRowTransform, kRowOccupy,
    kRowSupply, kRowArm, kRowSeparate, kRowBoard, kRowLaunch, kRowDisband,
};

std::uint16_t Hex(int x, int y) { return std::uint16_t(x | (y << 8)); }

// An order 27 as the release writes it.
struct Order {
    std::uint16_t troop = 0, hex = 0, target = kNone, code = 0, flags = 0, parameter = 0;
    std::uint16_t secondHex = kNone;
    std::uint8_t secondKind = 0, secondTroop = 0xFF;
    bool operator==(const Order&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Order& o) {
    return os << "{troop " << o.troop << ", hex " << std::hex << o.hex << std::dec << ", target "
              << o.target << ", code " << o.code << ", flags 0x" << std::hex << o.flags
              << ", parameter 0x" << o.parameter << ", second hex " << o.secondHex << std::dec
              << ", second kind " << int(o.secondKind) << ", second troop "
              << int(o.secondTroop) << "}";
}

// The order records of the local buffer: every order 27, each after an order 26 for its troop.
std::vector<Order> ReadOrders(std::span<const std::uint8_t> bytes, std::string* fault) {
    std::vector<Order> orders;
    std::size_t at = 0;
    std::uint16_t cleared = kNone;
    while (at + 2 <= bytes.size()) {
        const std::uint8_t* r = bytes.data() + at;
        const std::uint16_t opcode = rules::ReadU16(r, 0);
        if (opcode == 26) {
            cleared = rules::ReadU16(r, 2);
            at += 4;
        } else if (opcode == 27) {
            Order o;
            o.troop = rules::ReadU16(r, 2);
            o.hex = rules::ReadU16(r, 4);
            o.target = rules::ReadU16(r, 6);
            o.code = rules::ReadU16(r, 8);
            o.flags = rules::ReadU16(r, 10);
            o.parameter = rules::ReadU16(r, 12);
            o.secondHex = rules::ReadU16(r, 14);
            if (r[16] != 0) *fault = "byte 16 of an order 27 is not 0";
            o.secondKind = r[17];
            o.secondTroop = r[18];
            if (cleared != o.troop) *fault = "an order 27 without the order 26 of its troop";
            cleared = kNone;
            orders.push_back(o);
            at += 20;
        } else {
            *fault = "opcode " + std::to_string(opcode) + " in the orders";
            break;
        }
    }
    return orders;
}

// The weapon exchange confirmed; the choosers answer what the test sets.
class OrdersPanelHost : public testing::RecordingPanelHost {
  public:
    int ShowWeaponExchange(ui::Hwnd, std::uint16_t troop) override {
        calls.push_back("ShowWeaponExchange(" + std::to_string(troop) + ")");
        return 1;
    }
};

// A plain 64 x 64 land with the sea east of x = 43, the two countries' capitals and
// headquarters far from the troops, and lanes of troops, each lane for a kind of order.
struct Scene {
    std::uint16_t infantry, occupyTownNext, occupyTownFar, ownTown;
    std::uint16_t boarder, heliNext, heliFar, carrier, cargo;
    std::uint16_t bomber, enemyCityNext, enemyTownFar, bombedTank, neutralTown;
    std::uint16_t shooter, enemyShipNext, enemyShipFar;
    std::uint16_t tank, enemyTankNext, enemyTankFar;
    std::uint16_t sam, hungry, thirsty, truck, ownCityFar, armed, vehicle, separateTownNext,
        separateTownFar, dropper, idle, leader, landingShip;
};

class OrdersOnTheMap : public testing::CommandMapTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        world.host = &panelHost;
        BuildScene();
        OpenMapAndCommandWindow();
        game.SetNewsTap([this](const std::uint8_t* r) { news.push_back(r[0]); });
        Pump();
    }

    std::uint16_t Troop(rules::testing::MapBuilder& b, std::uint8_t country, int x, int y,
                        std::initializer_list<int> units) {
        const std::uint16_t t = b.AddTroop(country, x, y, units);
        EXPECT_NE(t, kNone);
        return t;
    }
    std::uint16_t Site(rules::testing::MapBuilder& b, int kind, int owner, int x, int y) {
        const std::uint16_t s = b.AddSite(kind, owner, x, y);
        EXPECT_NE(s, kNone);
        return Hex(x, y);
    }

    void BuildScene() {
        rules::TableDirectory& tables = game.Tables();
        rules::testing::MapBuilder b(tables, 0);
        b.Clock(1, 6, 0);
        b.TerrainRect(44, 0, 63, 63, 5);
        b.Country(0, 1000000).Country(1, 1000000);
        Site(b, kCapital, 0, 2, 2);
        Troop(b, 0, 3, 3, {kHeadquarters});
        Site(b, kCapital, 1, 30, 60);
        Troop(b, 1, 31, 60, {kHeadquarters});
        Scene& s = scene;
        // Occupation.
        s.infantry = Troop(b, 0, 10, 10, {kInfantry, kInfantry});
        s.occupyTownNext = Site(b, kTown, 1, 11, 10);
        s.occupyTownFar = Site(b, kTown, 1, 16, 10);
        s.ownTown = Site(b, kTown, 0, 10, 12);
        // Boarding and launching.
        s.boarder = Troop(b, 0, 10, 16, {kInfantry});
        s.heliNext = Troop(b, 0, 11, 16, {kTransportHeli});
        s.heliFar = Troop(b, 0, 16, 16, {kTransportHeli});
        s.carrier = Troop(b, 0, 10, 20, {kTransportHeli});
        s.cargo = Troop(b, 0, 10, 21, {kInfantry});
        // Bombing.
        s.bomber = Troop(b, 0, 10, 26, {kBomber, kBomber});
        s.enemyCityNext = Site(b, kCity, 1, 11, 26);
        s.enemyTownFar = Site(b, kTown, 1, 18, 26);
        s.bombedTank = Troop(b, 1, 18, 26, {kTank});
        s.neutralTown = Site(b, kTown, 4, 10, 28);
        // Fire at sea.
        s.shooter = Troop(b, 0, 48, 10, {kMissileDestroyer});
        s.enemyShipNext = Troop(b, 1, 49, 10, {kDestroyer});
        s.enemyShipFar = Troop(b, 1, 56, 10, {kDestroyer});
        // A landing ship with nobody aboard.
        s.landingShip = Troop(b, 0, 52, 40, {kLandingShip});
        // Attack.
        s.tank = Troop(b, 0, 10, 34, {kTank});
        s.enemyTankNext = Troop(b, 1, 11, 34, {kTank});
        s.enemyTankFar = Troop(b, 1, 18, 34, {kTank});
        // Transformation, supply, arms, dispersal.
        s.sam = Troop(b, 0, 10, 40, {kSamMobile});
        s.hungry = Troop(b, 0, 24, 10, {kInfantry});
        Site(b, kCity, 0, 24, 10);
        s.truck = Troop(b, 0, 25, 10, {kSupplyTruck});
        s.ownCityFar = Site(b, kCity, 0, 30, 10);
        s.thirsty = Troop(b, 0, 30, 14, {kInfantry});
        s.armed = Troop(b, 0, 24, 20, {kTank});
        Site(b, kCity, 0, 24, 20);
        s.vehicle = Troop(b, 0, 24, 28, {kFightingVehicle});
        s.separateTownNext = Site(b, kTown, 1, 25, 28);
        s.separateTownFar = Site(b, kTown, 1, 28, 28);
        s.dropper = Troop(b, 0, 24, 36, {kTransportPlane});
        // Waiting, disbanding and following.
        s.idle = Troop(b, 0, 24, 44, {kTank});
        s.leader = Troop(b, 0, 30, 44, {kTank});

        rules::GameContext live(tables, game.Sim().ContextEnv());
        rules::TroopCursor& t = live.Troops();
        for (std::uint16_t i = 0; i < rules::kMapTroopCount; ++i) {
            if (t.Select(i) && t.GetRecord()->IsUsed() && t.HasMembers()) {
                rules::RefreshMoveCostTable(t);
            }
        }
        // The supply drop is the transport plane's second pack.
        t.Select(s.dropper);
        t.SetMemberPack(0, 1);
        live.Units().Select(t.GetMemberUnit(0));
        for (int w = 0; w < 6; ++w) t.SetMemberAmmo(0, w, live.Units().GetPackAmmo(1, w));
        // The hungry infantry has fired its ammunition away, the thirsty one too, and it waits
        // for orders to get more (no automatic resupply).
        for (std::uint16_t troop : {s.hungry, s.thirsty}) {
            t.Select(troop);
            for (int w = 0; w < 6; ++w) t.SetMemberAmmo(0, w, 0);
        }
        t.Select(s.thirsty);
        for (int f = 0; f < 4; ++f) {
            rules::TroopFormation& formation = t.GetRecord()->Formation(f);
            // The supply, strength and fuel thresholds.
            formation.SetSetting(2, 0);
            formation.SetSetting(3, 0);
            formation.SetSetting(4, 0);
        }
        live.RebuildHexOccupancy();
        // The cargo rides in the carrier.
        ASSERT_EQ(rules::ExecBoard(live, s.carrier, s.cargo, Hex(10, 21)), 1);
        // Both countries are the players' own: the computer moves nobody.
        rules::CountryCursor& countries = live.Countries();
        for (int c = 0; c < 2; ++c) {
            countries.Select(c);
            countries.SetParticipation(0);
            countries.SetState(1);
        }
        live.RebuildHexOccupancy();
        rules::RecomputeAllSupplyNetworks(live);
        rules::SiteCursor& sites = live.Sites();
        for (int i = 0; i < rules::kSiteCount; ++i) {
            if (sites.Select(i) && sites.GetKind() != rules::kFreeSite && sites.GetOwner() == 0)
                sites.SetSupplied(1);
        }
        live.Header().SetDayLimit(30);
        live.Header().SetOptionByte1(0);  // no fog: every troop in plain view
        live.Header().SetDaytime(1);
        rules::RecomputeVisibility(live);
        rules::SnapshotGameBlocks(tables);
        game.Clock().ReloadTerrain();
    }

    mapview::MapViewContext* View() { return mapview::GetMapViewContext(map); }
    ui::Point HexCentre(std::uint16_t hex) { return CommandMapTest::HexCentre(hex & 0xFF, hex >> 8); }
    std::vector<Order> Orders() {
        std::string fault;
        std::vector<Order> orders = ReadOrders(game.Sim().LocalOrders(), &fault);
        EXPECT_EQ(fault, "");
        return orders;
    }
    // The hexes whose mark bit 0 is set: where the pressed button may be given.
    std::set<std::uint16_t> MarkedHexes() {
        rules::GameContext g(game.Tables());
        std::set<std::uint16_t> hexes;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (g.SelectHexInfoXY(x, y) && (g.GetHexMarks() & 1)) hexes.insert(Hex(x, y));
        return hexes;
    }
    // Steps the game (one minute each) until `done` or the minutes are up.
    bool PlayUntil(const std::function<bool()>& done, int minutes) {
        for (int i = 0; i < minutes; ++i) {
            if (done()) return true;
            game.Step();
        }
        return done();
    }
    // Gives the order of the button by mouse: selects the troop, presses the button and, unless
    // the button orders at once, clicks the target hex.
    void GiveOrder(std::uint16_t troop, int row, std::uint16_t target) {
        SelectOnMap(troop);
        ASSERT_TRUE(ui::IsWindowEnabled(Button(row))) << "row " << row << " is not open";
        ClickButton(row);
        if (target != kNone) ClickHex(target);
    }

    OrdersPanelHost panelHost;
    Scene scene{};
    std::vector<int> news;
};

// Every button of the command window: what a release on the troop's own hex, on a hex next to
// it and on one far away writes. Only wait, disband, launch, disperse, fire and supply at the
// troop's own hex are not moves; every other command is a move whose action comes on arrival.
TEST_F(OrdersOnTheMap, EveryButtonWritesItsOrder) {
    const Scene& s = scene;
    const std::uint16_t infantryHex = Hex(10, 10), tankHex = Hex(10, 34);
    struct Case {
        const char* name;
        std::uint16_t troop;
        int row;
        std::uint16_t target;  // kNone: the button orders at once
        std::optional<Order> expected;
        std::uint16_t launchAnswer = kNone;
        std::uint32_t separationAnswer = 0;
    };
    const std::uint16_t cargoLaunch = s.cargo;
    // The separation chooser's answers: the range in the high word.
    const std::uint32_t kDismount = (6u << 16) | 0x0800, kDrop = (3u << 16) | 0x4000;
    const Case cases[] = {
        // 待機 and 解散 order at once, at the troop's hex.
        {"wait", s.idle, kRowWait, kNone, Order{s.idle, Hex(24, 44), s.idle, 0, 0}},
        {"disband", s.idle, kRowDisband, kNone, Order{s.idle, Hex(24, 44), s.idle, 1, 0x1000}},
        // 移動.
        {"move on its hex", s.infantry, kRowMove, infantryHex, Order{s.infantry, infantryHex, s.infantry, 1, 0}},
        {"move next", s.infantry, kRowMove, Hex(9, 10), Order{s.infantry, Hex(9, 10), kNone, 1, 0}},
        {"move far", s.infantry, kRowMove, Hex(10, 5), Order{s.infantry, Hex(10, 5), kNone, 1, 0}},
        {"move far following a troop", s.idle, kRowMove, Hex(30, 44), Order{s.idle, Hex(30, 44), s.leader, 1, 0}},
        // 占領: a move that occupies on arrival; the own camp's site is refused.
        {"occupy on its hex", s.infantry, kRowOccupy, infantryHex, Order{s.infantry, infantryHex, kNone, 1, 0x10}},
        {"occupy next", s.infantry, kRowOccupy, s.occupyTownNext, Order{s.infantry, s.occupyTownNext, kNone, 1, 0x10}},
        {"occupy far", s.infantry, kRowOccupy, s.occupyTownFar, Order{s.infantry, s.occupyTownFar, kNone, 1, 0x10}},
        {"occupy an own site", s.infantry, kRowOccupy, s.ownTown, std::nullopt},
        // 攻撃.
        {"attack its own hex", s.tank, kRowAttack, tankHex, std::nullopt},
        {"attack next", s.tank, kRowAttack, Hex(11, 34), Order{s.tank, Hex(11, 34), s.enemyTankNext, 1, 0x4}},
        {"attack far", s.tank, kRowAttack, Hex(18, 34), Order{s.tank, Hex(18, 34), s.enemyTankFar, 1, 0x4}},
        {"attack an empty hex", s.tank, kRowAttack, Hex(12, 36), std::nullopt},
        // 射撃: the one missile kind that hits a ship.
        {"fire at its own hex", s.shooter, kRowFire, Hex(48, 10), std::nullopt},
        {"fire next", s.shooter, kRowFire, Hex(49, 10), Order{s.shooter, Hex(49, 10), s.enemyShipNext, 3, 0x8, 0x0001}},
        {"fire far", s.shooter, kRowFire, Hex(56, 10), Order{s.shooter, Hex(56, 10), s.enemyShipFar, 3, 0x8, 0x0001}},
        // 爆撃: at a hostile site, never the neutral one.
        {"bomb its own hex", s.bomber, kRowBomb, Hex(10, 26), std::nullopt},
        {"bomb next", s.bomber, kRowBomb, s.enemyCityNext, Order{s.bomber, s.enemyCityNext, kNone, 1, 0x100}},
        {"bomb far", s.bomber, kRowBomb, s.enemyTownFar, Order{s.bomber, s.enemyTownFar, kNone, 1, 0x100}},
        {"bomb a neutral site", s.bomber, kRowBomb, s.neutralTown, std::nullopt},
        // 変形: where the troop is to be transformed.
        {"transform on its hex", s.sam, kRowTransform, Hex(10, 40), Order{s.sam, Hex(10, 40), kNone, 1, 0x200}},
        {"transform next", s.sam, kRowTransform, Hex(11, 40), Order{s.sam, Hex(11, 40), kNone, 1, 0x200}},
        {"transform far", s.sam, kRowTransform, Hex(14, 40), Order{s.sam, Hex(14, 40), kNone, 1, 0x200}},
        // 補給: at its own supplied site, from the truck beside it, at an own site far away.
        {"supply on its hex", s.hungry, kRowSupply, Hex(24, 10), Order{s.hungry, Hex(24, 10), kNone, 5, 0}},
        {"supply next from a truck", s.hungry, kRowSupply, Hex(25, 10), Order{s.hungry, Hex(25, 10), s.truck, 1, 0x20}},
        {"supply far", s.hungry, kRowSupply, s.ownCityFar, Order{s.hungry, s.ownCityFar, kNone, 1, 0x20}},
        {"supply at an empty hex", s.hungry, kRowSupply, Hex(24, 12), std::nullopt},
        // 武装: the exchange confirmed, at once at the troop's hex.
        {"arm", s.armed, kRowArm, kNone, Order{s.armed, Hex(24, 20), s.armed, 1, 0x400}},
        // 分散: dismounted infantry at a hostile site; supplies dropped on an empty hex.
        {"disperse on its hex", s.vehicle, kRowSeparate, Hex(24, 28), std::nullopt, kNone, kDismount},
        {"disperse next", s.vehicle, kRowSeparate, s.separateTownNext, Order{s.vehicle, s.separateTownNext, kNone, 11, 0x800, 0x0800}, kNone, kDismount},
        {"disperse far", s.vehicle, kRowSeparate, s.separateTownFar, Order{s.vehicle, s.separateTownFar, kNone, 11, 0x800, 0x0800}, kNone, kDismount},
        {"disperse at a hex without a site", s.vehicle, kRowSeparate, Hex(26, 30), std::nullopt, kNone, kDismount},
        {"drop supplies next", s.dropper, kRowSeparate, Hex(25, 36), Order{s.dropper, Hex(25, 36), kNone, 13, 0, 0x4000, Hex(24, 36), 0, 0xFF}, kNone, kDrop},
        {"drop supplies far", s.dropper, kRowSeparate, Hex(26, 36), Order{s.dropper, Hex(26, 36), kNone, 13, 0, 0x4000, Hex(24, 36), 0, 0xFF}, kNone, kDrop},
        // 搭乗: onto a carrier next to it or far away.
        {"board at its own hex", s.boarder, kRowBoard, Hex(10, 16), std::nullopt},
        {"board next", s.boarder, kRowBoard, Hex(11, 16), Order{s.boarder, Hex(11, 16), s.heliNext, 1, 0x40}},
        {"board far", s.boarder, kRowBoard, Hex(16, 16), Order{s.boarder, Hex(16, 16), s.heliFar, 1, 0x40}},
        // 発進: the chosen troop takes the order.
        {"launch at its own hex", s.carrier, kRowLaunch, Hex(10, 20), std::nullopt, cargoLaunch},
        {"launch next", s.carrier, kRowLaunch, Hex(11, 20), Order{s.cargo, Hex(11, 20), kNone, 7, 0x2}, cargoLaunch},
        {"launch far", s.carrier, kRowLaunch, Hex(10, 24), Order{s.cargo, Hex(10, 24), kNone, 7, 0x2}, cargoLaunch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.Sim().ResetCommandJournal();
        panelHost.cargoAnswer = c.launchAnswer;
        panelHost.separationAnswer = c.separationAnswer;
        SelectOnMap(c.troop);
        ASSERT_TRUE(ui::IsWindowEnabled(Button(c.row))) << "row " << c.row << " is not open";
        ClickButton(c.row);
        const std::set<std::uint16_t> marksBefore = MarkedHexes();
        if (c.target != kNone) ClickHex(c.target);
        const std::vector<Order> orders = Orders();
        if (c.expected) {
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0], *c.expected);
            EXPECT_EQ(mapview::GetTroopSelection().count, 0);
            EXPECT_FALSE(game.Sim().GetBusyMask() & 0x80) << "the clock is still held";
        } else {
            EXPECT_TRUE(orders.empty());
            // A refused click keeps the selection, the chosen button and the marks for the
            // next try; a right click ends it.
            EXPECT_EQ(mapview::GetTroopSelection().count, 1);
            EXPECT_EQ(mapview::GetTroopSelection().state, mapview::kSelectionMade);
            EXPECT_EQ(GetSelectedCommandCode(), CommandButtonTable()[std::size_t(c.row)].code)
                << "the pressed button was let go";
            EXPECT_TRUE(game.Sim().GetBusyMask() & 0x80) << "the selection no longer holds the clock";
            // The marks stay as the button left them, the refused hex's included.
            EXPECT_EQ(MarkedHexes(), marksBefore);
            ClickHex(c.target);  // the same refusal again
            EXPECT_TRUE(Orders().empty());
            EXPECT_EQ(MarkedHexes(), marksBefore);
            const ui::Point at = HexCentre(c.target);
            screen->Click(at.x, at.y, ui::MouseButton::Right);
            Pump();
            EXPECT_FALSE(game.Sim().GetBusyMask() & 0x80) << "the right click left the clock held";
        }
        EXPECT_EQ(mapview::GetTroopSelection().count, 0);
    }
}

// 分散 of a kind carried aboard (a landing ship's hovercraft) leaves with the troop chosen in
// the cargo chooser: with that chooser cancelled, or empty because nobody is aboard, a click on
// the sea gives no order, as 発進 with nothing chosen; nor does a press whose weapon chooser
// was closed, after a press that chose.
TEST_F(OrdersOnTheMap, DisperseOfACarriedKindWithNothingAboardGivesNoOrder) {
    const std::uint16_t ship = scene.landingShip, sea = Hex(54, 40);
    const std::uint32_t kHovercraft = (4u << 16) | 0x1000;
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint16_t>> presses;  // chooser, cargo chooser
        std::optional<Order> expected;
    };
    const Case cases[] = {
        {"cargo chooser cancelled or empty", {{kHovercraft, 0}}, std::nullopt},
        {"a troop aboard chosen", {{kHovercraft, 1}}, Order{ship, sea, kNone, 11, 0x800, 0x1000}},
        {"weapon chooser closed after a choice", {{kHovercraft, 1}, {0, 1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.Sim().ResetCommandJournal();
        SelectOnMap(ship);
        ASSERT_TRUE(ui::IsWindowEnabled(Button(kRowSeparate))) << "分散 is not open to the ship";
        panelHost.calls.clear();
        for (const auto& [answer, cargo] : c.presses) {
            panelHost.separationAnswer = answer;
            panelHost.cargoBitAnswer = cargo;
            ClickButton(kRowSeparate);
        }
        EXPECT_EQ(panelHost.calls.front(), "SelectSeparableWeapon(" + std::to_string(ship) + ")");
        EXPECT_EQ(panelHost.calls[1], "ChooseCargoTroopBit(" + std::to_string(ship) + ")");
        ClickHex(sea);
        const std::vector<Order> orders = Orders();
        if (c.expected) {
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0], *c.expected);
        } else {
            EXPECT_TRUE(orders.empty()) << orders.front();
            EXPECT_EQ(mapview::GetTroopSelection().count, 1);
            const ui::Point at = HexCentre(sea);
            screen->Click(at.x, at.y, ui::MouseButton::Right);
            Pump();
        }
        EXPECT_EQ(mapview::GetTroopSelection().count, 0);
    }
}

// 待機 and 解散 are open to every troop, whatever else it can do: the headquarters, which can
// do little else, included; 攻撃 marks every hex within 100 of the troop, the whole map.
TEST_F(OrdersOnTheMap, WaitAndDisbandAreOpenToEveryTroopAndAttackMarksTheWholeMap) {
    rules::TroopCursor t(game.Tables());
    for (std::uint16_t i = 0; i < rules::kMapTroopCount; ++i) {
        if (!t.Select(i) || !t.GetRecord()->IsUsed() || !t.HasMembers() || t.GetCountry() != 0 ||
            !t.IsOnMap()) {
            continue;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(View()->GetTroopCommandMask(i) & 0x1001, 0x1001);
    }
    // 射撃 is closed while a fire order is pending, not while a bombing is.
    EXPECT_TRUE(View()->GetTroopCommandMask(scene.shooter) & 0x0008);
    t.Select(scene.shooter);
    t.SetOrder(rules::kActionFire);
    EXPECT_FALSE(View()->GetTroopCommandMask(scene.shooter) & 0x0008);
    t.Select(scene.shooter);
    t.SetOrder(rules::kActionBomb);
    EXPECT_TRUE(View()->GetTroopCommandMask(scene.shooter) & 0x0008);
    t.Select(scene.shooter);
    t.SetOrder(0);

    SelectOnMap(FindTroop(0));
    EXPECT_TRUE(ui::IsWindowEnabled(Button(kRowWait)));
    EXPECT_TRUE(ui::IsWindowEnabled(Button(kRowDisband)));
    const ui::Point hq = HexCentre(Hex(3, 3));
    screen->Click(hq.x, hq.y, ui::MouseButton::Right);
    Pump();

    SelectOnMap(scene.tank);
    ClickButton(kRowAttack);
    rules::GameContext g(game.Tables());
    int marked = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) marked += g.SelectHexInfoXY(x, y) && (g.GetHexMarks() & 1);
    EXPECT_EQ(marked, 64 * 64);
}

// 待機 with several troops selected (a rectangle over the two tanks of the last lane): the
// command window names no troop, and the whole selection waits.
TEST_F(OrdersOnTheMap, WaitForAGroup) {
    ui::SendMessage(map, zv::WM_MAP_CENTER, 27 | (44 << 16), 0);
    Pump();
    const ui::Point from = HexCentre(Hex(23, 43)), to = HexCentre(Hex(31, 45));
    screen->MouseMove(from.x, from.y);
    screen->MouseDown(from.x, from.y);
    Pump();
    screen->MouseMove(to.x, to.y);
    screen->MouseUp(to.x, to.y);
    Pump();
    ASSERT_EQ(mapview::GetTroopSelection().count, 2);
    game.Sim().ResetCommandJournal();
    ClickButton(kRowWait);
    const std::vector<Order> orders = Orders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0], (Order{scene.idle, Hex(24, 44), kNone, 0, 0}));
    EXPECT_EQ(orders[1], (Order{scene.leader, Hex(24, 44), kNone, 0, 0}));
    EXPECT_EQ(mapview::GetTroopSelection().count, 0);
}

// What the player sees of a troop: where it stands, its carrier, its order and its members.
struct Seen {
    bool present = false;
    std::uint16_t hex = kNone, carrier = kNone;
    std::uint8_t orderKind = 0;
    int machines = 0, durability = 0;
    std::int16_t firstUnit = -1;
};

class OrdersPlayed : public OrdersOnTheMap {
  protected:
    Seen Look(std::uint16_t troop) {
        Seen seen;
        rules::TroopCursor t(game.Tables());
        if (!t.Select(troop) || !t.GetRecord()->IsUsed() || !t.HasMembers()) return seen;
        seen.present = true;
        seen.hex = t.GetHexValue();
        seen.carrier = t.GetCarrier();
        seen.orderKind = t.GetOrderKind();
        for (int slot = 0; slot < 6; ++slot) {
            if (t.GetMemberUnit(slot) < 0) continue;
            if (seen.firstUnit < 0) seen.firstUnit = t.GetMemberUnit(slot);
            seen.machines += t.GetMemberStrength(slot);
            seen.durability += t.GetMemberDurability(slot);
        }
        return seen;
    }
    std::uint8_t OwnerOf(std::uint16_t hex) {
        rules::GameContext g(game.Tables());
        rules::HexDescription d;
        g.GetHexDescription(hex, d);
        return d.siteOwner;
    }
    bool HasNews(int kind) { return std::find(news.begin(), news.end(), kind) != news.end(); }
    // The launched parts (troops past the countries' blocks) on the map.
    int PartsOnMap() {
        rules::TroopCursor t(game.Tables());
        int n = 0;
        for (std::uint16_t i = rules::kMapTroopCount; i < rules::kTroopTableLimit; ++i) {
            if (t.Select(i) && t.GetRecord()->IsUsed() && t.HasMembers() && t.IsOnMap()) ++n;
        }
        return n;
    }
};

// 占領 at a town six hexes away: the infantry walks there and the town becomes the player's.
TEST_F(OrdersPlayed, OccupyFarAway) {
    GiveOrder(scene.infantry, kRowOccupy, scene.occupyTownFar);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_TRUE(PlayUntil([&] { return OwnerOf(scene.occupyTownFar) == 0; }, 8 * 60));
    EXPECT_EQ(Look(scene.infantry).hex, scene.occupyTownFar);
    EXPECT_TRUE(HasNews(1)) << "no news of the town taken";
    // The town passed on the way stays the enemy's.
    EXPECT_EQ(OwnerOf(scene.occupyTownNext), 1);
}

// 搭乗 onto a helicopter six hexes away, then 発進 from it to a hex far from the helicopter.
TEST_F(OrdersPlayed, BoardADistantCarrierThenLaunchFromIt) {
    GiveOrder(scene.boarder, kRowBoard, HexOf(scene.heliFar));
    ASSERT_EQ(Orders().size(), 1u);
    ASSERT_TRUE(PlayUntil([&] { return Look(scene.boarder).carrier == scene.heliFar; }, 8 * 60));
    EXPECT_TRUE(HasNews(6)) << "no news of the troop aboard";
    panelHost.cargoAnswer = scene.boarder;
    const std::uint16_t landing = Hex(16, 12);
    GiveOrder(scene.heliFar, kRowLaunch, landing);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(Orders()[0].troop, scene.boarder);
    EXPECT_TRUE(PlayUntil([&] { return Look(scene.boarder).hex == landing; }, 8 * 60));
    EXPECT_EQ(Look(scene.boarder).carrier, kNone);
    EXPECT_TRUE(HasNews(7)) << "no news of the launch";
}

// 爆撃 at an enemy town eight hexes away with a tank on it: the bomber flies to the next hex and
// bombs; the town is knocked out (its owner becomes neutral) and the news tells of it.
TEST_F(OrdersPlayed, BombAFarSite) {
    GiveOrder(scene.bomber, kRowBomb, scene.enemyTownFar);
    ASSERT_EQ(Orders().size(), 1u);
    ASSERT_TRUE(PlayUntil([&] { return HasNews(8); }, 8 * 60)) << "no bombing";
    const std::uint16_t at = HexOf(scene.bomber);
    EXPECT_EQ(rules::HexDistance(at & 0xFF, at >> 8, 18, 26), 1);
    EXPECT_EQ(OwnerOf(scene.enemyTownFar), rules::kNeutralCountry);
    EXPECT_EQ(Look(scene.bomber).orderKind, 0);
}

// 射撃 at an enemy ship eight hexes away: a missile is launched from beside the destroyer,
// flies to the ship and hits it.
TEST_F(OrdersPlayed, FireAndHit) {
    const Seen before = Look(scene.enemyShipFar);
    GiveOrder(scene.shooter, kRowFire, HexOf(scene.enemyShipFar));
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(mapHost.fireOffers, std::vector<std::uint16_t>{0x0001});
    ASSERT_TRUE(PlayUntil([&] { return PartsOnMap() > 0; }, 60)) << "no missile launched";
    EXPECT_TRUE(PlayUntil(
        [&] {
            const Seen now = Look(scene.enemyShipFar);
            return !now.present || now.durability < before.durability;
        },
        4 * 60))
        << "the missile did not hit";
}

// 変形 four hexes away: the launcher drives there and is deployed.
TEST_F(OrdersPlayed, TransformFarAway) {
    const std::int16_t mobile = Look(scene.sam).firstUnit;
    GiveOrder(scene.sam, kRowTransform, Hex(14, 40));
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_TRUE(PlayUntil([&] { return Look(scene.sam).firstUnit != mobile; }, 8 * 60));
    EXPECT_EQ(Look(scene.sam).hex, Hex(14, 40));
    EXPECT_TRUE(HasNews(9));
}

// 補給 at an own city four hexes away: the infantry goes there and gets its ammunition back.
TEST_F(OrdersPlayed, ResupplyFarAway) {
    rules::TroopCursor t(game.Tables());
    auto ammo = [&] {
        t.Select(scene.thirsty);
        int sum = 0;
        for (int w = 0; w < 6; ++w) sum += t.GetMemberAmmo(0, w);
        return sum;
    };
    ASSERT_EQ(ammo(), 0);
    for (int i = 0; i < 30; ++i) game.Step();
    EXPECT_EQ(ammo(), 0) << "resupplied without an order";
    GiveOrder(scene.thirsty, kRowSupply, scene.ownCityFar);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_TRUE(PlayUntil([&] { return ammo() > 0; }, 8 * 60));
    EXPECT_EQ(Look(scene.thirsty).hex, scene.ownCityFar);
}

// 分散 of the fighting vehicle's infantry at an enemy town four hexes away: the infantry
// dismounts beside the vehicle and goes for the town.
TEST_F(OrdersPlayed, DisperseAtAFarTown) {
    panelHost.separationAnswer = (6u << 16) | 0x0800;
    GiveOrder(scene.vehicle, kRowSeparate, scene.separateTownFar);
    ASSERT_EQ(Orders().size(), 1u);
    ASSERT_TRUE(PlayUntil([&] { return PartsOnMap() > 0; }, 60)) << "nobody dismounted";
    EXPECT_TRUE(PlayUntil([&] { return OwnerOf(scene.separateTownFar) == 0; }, 8 * 60));
}

// 解散 and 待機 at once; a troop that follows another goes where it goes.
TEST_F(OrdersPlayed, DisbandWaitAndFollow) {
    // A move far away, then 待機: the troop stops where it is.
    GiveOrder(scene.idle, kRowMove, Hex(24, 50));
    PlayUntil([&] { return Look(scene.idle).hex != Hex(24, 44); }, 60);
    GiveOrder(scene.idle, kRowWait, kNone);
    game.Step();
    const std::uint16_t stopped = Look(scene.idle).hex;
    EXPECT_EQ(Look(scene.idle).orderKind, 0);
    for (int i = 0; i < 60; ++i) game.Step();
    EXPECT_EQ(Look(scene.idle).hex, stopped);

    // Following the leader, which is sent elsewhere.
    GiveOrder(scene.idle, kRowMove, HexOf(scene.leader));
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(Orders()[0].target, scene.leader);
    GiveOrder(scene.leader, kRowMove, Hex(34, 50));
    EXPECT_TRUE(PlayUntil(
        [&] {
            const std::uint16_t a = HexOf(scene.idle), b = HexOf(scene.leader);
            return b == Hex(34, 50) && rules::HexDistance(a & 0xFF, a >> 8, b & 0xFF, b >> 8) == 1;
        },
        8 * 60));

    GiveOrder(scene.idle, kRowDisband, kNone);
    EXPECT_TRUE(PlayUntil([&] { return !Look(scene.idle).present; }, 10));
    EXPECT_TRUE(HasNews(10));
}

// 分散 of the transport plane's supplies toward a hex three hexes away: the drop comes out on
// the free neighbour nearest that hex (a friend stands on the nearest one) and stays there; the
// plane is sent back to where it dropped them.
TEST_F(OrdersPlayed, DropSuppliesFromTheFreeNeighbourNearestTheTarget) {
    const std::uint16_t from = HexOf(scene.dropper), aim = Hex(27, 36);
    // The friend on the neighbour nearest the aim.
    rules::GameContext g(game.Tables());
    std::uint16_t nearest = kNone;
    int best = 4096;
    std::vector<std::uint16_t> around;
    for (int d = 0; d < 6; ++d) {
        std::uint16_t x = 0, y = 0;
        ASSERT_TRUE(g.GetHexNeighbour(from & 0xFF, from >> 8, d, x, y));
        around.push_back(Hex(x, y));
        const int distance = rules::HexDistance(x, y, aim & 0xFF, aim >> 8);
        if (distance < best) best = distance, nearest = Hex(x, y);
    }
    rules::TroopCursor t(game.Tables());
    t.Select(scene.leader);
    t.SetHex(nearest);
    g.RebuildHexOccupancy();
    rules::SnapshotGameBlocks(game.Tables());
    // Where the drop must come out: the first free neighbour in direction order among those
    // nearest the aim.
    std::uint16_t expected = kNone;
    best = 4096;
    for (std::uint16_t n : around) {
        const int distance = rules::HexDistance(n & 0xFF, n >> 8, aim & 0xFF, aim >> 8);
        if (n != nearest && distance < best) best = distance, expected = n;
    }

    panelHost.separationAnswer = (3u << 16) | 0x4000;
    GiveOrder(scene.dropper, kRowSeparate, aim);
    ASSERT_EQ(Orders().size(), 1u);
    ASSERT_TRUE(PlayUntil([&] { return PartsOnMap() > 0; }, 30)) << "no supplies dropped";
    std::uint16_t part = kNone;
    for (std::uint16_t i = rules::kMapTroopCount; i < rules::kTroopTableLimit && part == kNone; ++i) {
        if (t.Select(i) && t.GetRecord()->IsUsed() && t.HasMembers() && t.IsOnMap()) part = i;
    }
    EXPECT_EQ(HexOf(part), expected);
    // The plane's way home: a move to where it dropped them.
    t.Select(scene.dropper);
    EXPECT_EQ(t.GetOrderKind(), 1);
    EXPECT_EQ(t.GetDestination(), from);
    // The drop stays where it was put, for the troops round it to take from.
    for (int i = 0; i < 30; ++i) game.Step();
    EXPECT_EQ(HexOf(part), expected);
    EXPECT_EQ(Look(part).orderKind, 0);
}

// A bomb order at a neutral site, as a peer could send it: the bomber gives it up without
// bombing, one hex short of the town.
TEST_F(OrdersPlayed, ABomberSentAtANeutralSiteDoesNotBomb) {
    sim::BuildOrder26(game.Sim(), scene.bomber);
    sim::BuildOrder27(game.Sim(), scene.bomber, scene.neutralTown, kNone, 1, 0x100, 0, 0, kNone, 0,
                      0xFF);
    game.Step();
    rules::TroopCursor t(game.Tables());
    EXPECT_TRUE(PlayUntil(
        [&] {
            t.Select(scene.bomber);
            return t.GetOrderKind() == 0;
        },
        2 * 60));
    EXPECT_FALSE(HasNews(8));
    EXPECT_EQ(OwnerOf(scene.neutralTown), 4);
}

// 攻撃 at an enemy tank eight hexes away: the tank goes for it and fights it.
TEST_F(OrdersPlayed, AttackFarAway) {
    const Seen before = Look(scene.enemyTankFar);
    GiveOrder(scene.tank, kRowAttack, HexOf(scene.enemyTankFar));
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_TRUE(PlayUntil(
        [&] {
            const Seen now = Look(scene.enemyTankFar);
            return !now.present || now.durability < before.durability;
        },
        8 * 60));
}

// 武装: the exchange confirmed, the order ends at once and leaves the troop where it is.
TEST_F(OrdersPlayed, ArmEndsAtOnce) {
    GiveOrder(scene.armed, kRowArm, kNone);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(panelHost.calls.back(), "ShowWeaponExchange(" + std::to_string(scene.armed) + ")");
    EXPECT_TRUE(PlayUntil([&] { return Look(scene.armed).orderKind == 0; }, 5));
    EXPECT_EQ(Look(scene.armed).hex, Hex(24, 20));
}

}  // namespace
}  // namespace zv::panels
