/*
 * Tests the per-tick handling of a troop's current action by ExecuteTroopOrder and its helpers:
 * occupying, site recovery, transforming, launching from a carrier, bombing, returning, firing,
 * dispersing, supporting and arming. Each test builds a small map, calls Ready to load the tables,
 * then edits the shadow records and runs ticks. It checks the shadow tables and the command
 * journal, which keeps growing until ClearJournal. After Flush it checks that the live tables
 * (TableId::Troop or TableId::Site) agree with the shadow. Troop(x) and Site(x) without a table id
 * read the shadow records.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rules/context/RuleHelpers.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/Movement.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "simulation/ActionSteps.h"
#include "simulation/OrderExecution.h"
#include "simulation/SiteUpkeep.h"
#include "simulation/tests/StepFixture.h"

namespace zv::sim::steptest {
namespace {

// Fixture helpers shared by the action tests; call them only after Ready, because they edit the
// loaded shadow records.
class ActionStepsTest : public StepWorld {
  protected:
    // Sets the shadow troop's current activity as the status rule would have.
    void Activity(std::uint16_t troop, std::uint8_t kind, std::uint16_t actions,
                  std::uint16_t destination, std::uint16_t target = 0xFFFF) {
        // Writes the shadow record alone; a test that also needs the live record copies it, as the
        // support test does. The target defaults to 0xFFFF, the value the tests use for no troop.
        rules::TroopRecord& r = Troop(troop);
        r.bytes[rules::TroopRecord::kOrderKind] = kind;
        r.SetU16(rules::TroopRecord::kActionFlags, actions);
        r.SetU16(rules::TroopRecord::kDestination, destination);
        r.SetU16(rules::TroopRecord::kTarget, target);
    }
    // Runs one tick of the troop's current order on a fresh step; the arm test expects true on the
    // tick where the action ends.
    bool Tick(std::uint16_t troop) { return ExecuteTroopOrder(Step(), troop); }
    // Counts the matching commands in the whole journal, not just the last tick, so a count of 1
    // after several ticks means exactly one such command so far.
    int Count(std::uint16_t opcode) {
        int n = 0;
        for (const CommandView& c : Journal()) n += c.opcode == opcode ? 1 : 0;
        return n;
    }
};

// Only troops of one or two infantry members are built, so strengths must have one or two entries.
struct OccupyCase {
    std::vector<int> strengths;  // infantry members
    int durability;
    // The list also sets how many ticks run before the capture tick: two members of 10 take 4 a
    // tick (12, 8, 4, 0), while one member of 3 takes 1 a tick (3, 2, 1, 0).
    std::vector<int> expected;  // durability after each tick before the site falls
};

class OccupyTest : public ActionStepsTest, public ::testing::WithParamInterface<OccupyCase> {};

// The site starts with owner 1 on the troop's own hex. Wear is written only to the shadow site,
// and the tick after durability reaches 0 issues the single occupy command that hands the site to
// country 0.
TEST_P(OccupyTest, SiteWearsDownThenFallsOnTheNextTick) {
    const OccupyCase& c = GetParam();
    const std::uint16_t site = map.AddSite(2, 1, 6, 6);
    const std::uint16_t troop = c.strengths.size() == 2
                                    ? map.AddTroop(0, 6, 6, {kInfantry, kInfantry})
                                    : map.AddTroop(0, 6, 6, {kInfantry});
    Ready();
    for (std::size_t m = 0; m < c.strengths.size(); ++m) {
        Troop(troop)
            .Member(static_cast<int>(m))
            .SetStrength(static_cast<std::uint8_t>(c.strengths[m]));
    }
    // Only the shadow site gets the starting durability; the live site learns the capture through
    // the journal.
    Site(site)[rules::SiteRecord::kCaptureDurability] = static_cast<std::uint8_t>(c.durability);
    Activity(troop, rules::kOrderOccupy, 0, Hex(6, 6));
    for (int expected : c.expected) {
        Tick(troop);
        EXPECT_EQ(Site(site)[rules::SiteRecord::kCaptureDurability], expected);
        EXPECT_EQ(Count(kCmdOccupy), 0) << "the wear is the shadow's own";
    }
    // Durability is already 0 here, so this tick captures instead of wearing further.
    Tick(troop);
    EXPECT_EQ(Count(kCmdOccupy), 1);
    EXPECT_EQ(Site(site)[rules::SiteRecord::kOwner], 0);
    Flush();
    EXPECT_EQ(Site(site, rules::TableId::Site)[rules::SiteRecord::kOwner], 0);
}

// The last case starts at 2, below one tick's wear of 4, and reaches 0 after a single tick; it
// does not go below 0.
INSTANTIATE_TEST_SUITE_P(Strengths, OccupyTest,
                         ::testing::Values(OccupyCase{{10, 10}, 12, {8, 4, 0}},
                                           OccupyCase{{3}, 3, {2, 1, 0}},
                                           OccupyCase{{10, 10}, 2, {0}}));

TEST_F(ActionStepsTest, SiteRecoveryHoldsForTheOccupierOnTheShadowAndTheSupplierLive) {
    const std::uint16_t taken = map.AddSite(2, 1, 6, 6);
    const std::uint16_t supplied = map.AddSite(2, 0, 9, 9);
    const std::uint16_t occupier = map.AddTroop(0, 6, 6, {kInfantry});
    const std::uint16_t supplier = map.AddTroop(0, 9, 9, {kInfantry});
    Ready();
    // Both tables start at 5, so each pass's result can be read against the same start.
    for (auto table : {rules::TableId::Site, rules::TableId::ShadowSite}) {
        Site(taken, table)[rules::SiteRecord::kCaptureDurability] = 5;
        Site(supplied, table)[rules::SiteRecord::kCaptureDurability] = 5;
    }
    for (auto table : {rules::TableId::Troop, rules::TableId::ShadowTroop}) {
        Troop(occupier, table).bytes[rules::TroopRecord::kOrderKind] = rules::kOrderOccupy;
        Troop(supplier, table).bytes[rules::TroopRecord::kOrderKind] = rules::kOrderSupply;
    }
    // The shadow pass is given the occupy order kind and leaves the occupied site at 5 while the
    // supplied one rises to 6. The live round does the opposite: the occupied site rises to 6 and
    // the supplied one stays at 5.
    auto shadow = Shadow();
    RecoverSiteDurability(*shadow, rules::kOrderOccupy);
    RunSiteRound(*Live());
    EXPECT_EQ(Site(taken)[rules::SiteRecord::kCaptureDurability], 5);
    EXPECT_EQ(Site(supplied)[rules::SiteRecord::kCaptureDurability], 6);
    EXPECT_EQ(Site(taken, rules::TableId::Site)[rules::SiteRecord::kCaptureDurability], 6);
    EXPECT_EQ(Site(supplied, rules::TableId::Site)[rules::SiteRecord::kCaptureDurability], 5);
}

TEST_F(ActionStepsTest, TransformationCompletesTwoTicksAfterTheSlowestMembersTime) {
    const std::uint16_t boat = map.AddTroop(0, 30, 8, {kBoat});
    Ready();
    // The action counter sits in the shadow troop's own record and goes up by one on each waiting
    // tick.
    Activity(boat, rules::kOrderTransform, rules::kActionTransform, Hex(30, 8));
    // Transformation time 2: the counter runs 0, 1, 2, then the fourth tick transforms.
    for (int tick = 1; tick <= 3; ++tick) {
        Tick(boat);
        EXPECT_EQ(Count(kCmdTransform), 0) << tick;
        EXPECT_EQ(Troop(boat).bytes[rules::TroopRecord::kActionCounter], tick);
    }
    Tick(boat);
    EXPECT_EQ(Count(kCmdTransform), 1);
    // The transform replaces member 0's unit in place; the troop keeps its slot.
    EXPECT_EQ(Troop(boat).Member(0).Unit(), kLandingCraft);
    Flush();
    EXPECT_EQ(Troop(boat, rules::TableId::Troop).Member(0).Unit(), kLandingCraft);
}

class LaunchTest : public ActionStepsTest {
  protected:
    // A carrier at sea beside the coast with `aboard` infantry troops of country 0.
    void Board(int aboard) {
        // The carrier waits at sea at (21, 6); each passenger starts on land in its own hex along
        // row 2.
        carrier = map.AddTroop(0, 21, 6, {kCarrier});
        for (int k = 0; k < aboard; ++k) {
            passengers.push_back(map.AddTroop(0, 2 + k, 2, {kInfantry}));
        }
        Ready();
        auto live = Live();
        auto shadow = Shadow();
        for (std::uint16_t p : passengers) {
            // Boarding runs on both tables with the passenger's starting hex, so live and shadow
            // start out the same.
            const std::uint16_t hex = Troop(p, rules::TableId::Troop).Hex();
            rules::ExecBoard(*live, carrier, p, hex);
            rules::ExecBoard(*shadow, carrier, p, hex);
        }
        // The board commands are dropped so that later opcode checks see only the launch.
        ClearJournal();
    }
    std::uint16_t carrier = 0;
    std::vector<std::uint16_t> passengers;
};

TEST_F(LaunchTest, CarrierPreparesThreeTicksAndLaunchesOnTheFourth) {
    Board(1);
    const std::uint16_t troop = passengers[0];
    // Boarding must have set the carrier link, or the launch order has nothing to leave.
    ASSERT_EQ(Troop(troop).Carrier(), carrier);
    // The destination (16, 6) lies west of the carrier at (21, 6), which decides which neighbour
    // the troop is put on.
    Activity(troop, rules::kOrderLaunch, 0, Hex(16, 6));
    Troop(troop).bytes[rules::TroopRecord::kHomeAction] = 1;  // move on once out
    for (int tick = 1; tick <= 3; ++tick) {
        Tick(troop);
        EXPECT_EQ(Count(kCmdLaunch), 0) << tick;
        // The preparation counter runs on the carrier's record, not on the passenger's.
        EXPECT_EQ(Troop(carrier).bytes[rules::TroopRecord::kActionCounter], tick);
    }
    Tick(troop);
    ASSERT_EQ(Count(kCmdLaunch), 1);
    EXPECT_EQ(Troop(troop).Carrier(), 0xFFFF);
    // (20, 6) is the carrier's western neighbour, the one closest to (16, 6).
    EXPECT_EQ(Troop(troop).Hex(), Hex(20, 6)) << "the free neighbour nearest to the destination";
    EXPECT_EQ(Troop(carrier).bytes[rules::TroopRecord::kActionCounter], 0)
        << "a carrier that launched is idle again";
    Flush();
    EXPECT_EQ(Troop(troop, rules::TableId::Troop).Hex(), Hex(20, 6));
    EXPECT_EQ(Troop(troop, rules::TableId::Troop).Carrier(), 0xFFFF);
}

TEST_F(LaunchTest, NinthTroopAboardCannotLaunch) {
    Board(9);
    auto shadow = Shadow();
    // Passengers are indexed from 0, so index 7 is the eighth troop aboard and index 8 the ninth.
    Activity(passengers[7], rules::kOrderLaunch, 0, Hex(16, 6));
    Activity(passengers[8], rules::kOrderLaunch, 0, Hex(16, 6));
    // 1 means the launch may go ahead; -1 means it is refused.
    EXPECT_EQ(CheckLaunchPossible(Step(), *shadow, passengers[7]), 1);
    EXPECT_EQ(CheckLaunchPossible(Step(), *shadow, passengers[8]), -1);
}

TEST_F(ActionStepsTest, BombingKnocksOutAgainstTheSameDrawOnEveryParticipant) {
    // Several seeds: the shadow and the live site must agree whatever the draw.
    const std::uint16_t seeds[] = {3, 77, 1234, 40000};
    // Four bomber, site and target sets, six rows apart, so each seed gets its own targets.
    std::uint16_t bombers[4], sites[4], targets[4];
    for (int k = 0; k < 4; ++k) {
        // Each bomber of country 0 stands next to a site and an infantry troop of country 1 that
        // share one hex.
        bombers[k] = map.AddTroop(0, 4, 4 + 6 * k, {kBomber, kBomber});
        sites[k] = map.AddSite(2, 1, 5, 4 + 6 * k);
        targets[k] = map.AddTroop(1, 5, 4 + 6 * k, {kInfantry});
    }
    Ready();
    for (int k = 0; k < 4; ++k) {
        const std::uint16_t seed = seeds[k];
        sim->Random().SeedRandom2(seed);
        fw::RandomStreams expected = sim->Random();
        // The expected threshold is drawn from expected; the test then requires that the bomb
        // command records this same value.
        const int draw = rules::RandomBelow(expected, 100);
        // The step's seed command comes before the troops' commands.
        rules::SeedGameRandom(sim->Random(), seed);
        WriteCommand(*sim, SeedCommand{seed});
        Activity(bombers[k], rules::kOrderBomb, rules::kActionBomb, Hex(5, 4 + 6 * k));
        Tick(bombers[k]);
        CommandView bomb;
        // The journal is not cleared between seeds, so the loop keeps the last bomb command, which
        // is the one from this seed.
        for (const CommandView& c : Journal()) {
            if (c.opcode == kCmdBomb) bomb = c;
        }
        ASSERT_EQ(bomb.opcode, kCmdBomb);
        EXPECT_EQ(bomb.U16(BombRecord::kTargetTroop), targets[k]);
        EXPECT_EQ(bomb.U16(BombRecord::kTargetSite), sites[k]);
        EXPECT_EQ(bomb.U16(BombRecord::kThreshold), draw);
        Flush();
        // Compares the first 8 bytes of the site and the strength of the first 6 members, so
        // shadow and live must have applied the same knock-out.
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(Site(sites[k])[i], Site(sites[k], rules::TableId::Site)[i])
                << "seed " << seed << " byte " << i;
        }
        for (int m = 0; m < 6; ++m) {
            EXPECT_EQ(Troop(targets[k]).Member(m).Strength(),
                      Troop(targets[k], rules::TableId::Troop).Member(m).Strength());
        }
    }
}

// The part is 3 hexes from its carrier, and the return order aims at (23, 6) with the carrier as
// target. One tick must produce only a disband command and free the part's slot on both tables.
TEST_F(ActionStepsTest, ReturningPartAwayFromItsCarrierIsDisbanded) {
    const std::uint16_t carrier = map.AddTroop(0, 22, 6, {kCarrier});
    const std::uint16_t part = map.AddTroop(0, 25, 6, {kLandingCraft});
    Ready();
    // Adds the launched-part flag and keeps the other flag bits.
    Troop(part).SetFlags(
        static_cast<std::uint16_t>(Troop(part).Flags() | rules::kTroopLaunchedPart));
    Activity(part, rules::kOrderReturn, rules::kActionReturn, Hex(23, 6), carrier);
    Tick(part);
    EXPECT_EQ(Opcodes(Journal()), (std::vector<std::uint16_t>{kCmdDisband}));
    EXPECT_FALSE(Troop(part).IsUsed());
    Flush();
    EXPECT_FALSE(Troop(part, rules::TableId::Troop).IsUsed());
}

// name becomes the test name through the generator given at instantiation.
struct FireCase {
    const char* name;
    int destinationX;  // the gunship stands at 4,10; its missile reaches 4 hexes
    bool targetGone;   // the order names a troop that is no longer there
    bool ends;         // the action ends instead of waiting
};

class FireTest : public ActionStepsTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(FireTest, OutOfReachWaitsAndAVanishedTargetEnds) {
    const FireCase& c = GetParam();
    const std::uint16_t gunship = map.AddTroop(0, 4, 10, {kGunship});
    // The troop is created only so that its index can be named as a target after its slot is
    // freed.
    const std::uint16_t gone = map.AddTroop(1, 30, 30, {kInfantry});
    Ready();
    Troop(gone).SetSlotByte(rules::kUnusedSlotByte);  // the slot is free again
    // The gunship's missile becomes a launched missile (type 20) with a reach of 4.
    std::uint8_t* missile = tables.GetTableBase(rules::TableId::WeaponKd) +
                            (kAirMissile - 1) * tables.GetTableRecordSize(rules::TableId::WeaponKd);
    missile[rules::WeaponKdRecord::kWeaponType] = 20;
    // The test relies on the stock range of 4; the assert fails early if the table data differs.
    ASSERT_EQ(missile[rules::WeaponKdRecord::kRange], 4);
    Activity(gunship, rules::kOrderFire, rules::kActionFire, Hex(c.destinationX, 10),
             c.targetGone ? gone : 0xFFFF);
    // Selects the weapon class of type 20 so that the retyped missile is the one fired.
    Troop(gunship).SetU16(rules::TroopRecord::kWeaponSelection, rules::WeaponClassBit(20));
    // A waiting fire order must stay unchanged on each of three ticks with an empty journal. An
    // ending one is checked after its first tick, and the loop then stops.
    for (int tick = 0; tick < 3; ++tick) {
        ClearJournal();
        Tick(gunship);
        if (c.ends) {
            // The action is cleared, so the status rule does not pick the same fire again.
            EXPECT_EQ(Opcodes(Journal()),
                      (std::vector<std::uint16_t>{kCmdClearAction, kCmdStatus}));
            EXPECT_EQ(Troop(gunship).ActionFlags() & rules::kActionFire, 0);
            EXPECT_NE(Troop(gunship).bytes[rules::TroopRecord::kOrderKind], rules::kOrderFire);
            Flush();
            EXPECT_EQ(Troop(gunship, rules::TableId::Troop).ActionFlags(),
                      Troop(gunship).ActionFlags());
            break;
        }
        EXPECT_TRUE(Journal().empty()) << "tick " << tick;
        EXPECT_EQ(Troop(gunship).ActionFlags(), rules::kActionFire) << "tick " << tick;
        EXPECT_EQ(Troop(gunship).bytes[rules::TroopRecord::kOrderKind], rules::kOrderFire);
    }
}

// From (4, 10), x = 12 on the same row is 8 hexes away, twice the reach of 4, so it waits. x = 6
// is 2 hexes away and in reach, so only the vanished target ends it.
INSTANTIATE_TEST_SUITE_P(Cases, FireTest,
                         ::testing::Values(FireCase{"BeyondTheMissilesRange", 12, false, false},
                                           FireCase{"TargetNoLongerThere", 6, true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The gunship's missile as a weapon of the given type whose separated unit is a gunship (it
// can be put down on any hex).
void RearmGunshipMissile(rules::TableDirectory& tables, int type) {
    // Same record arithmetic as in the fire test: the record index is kAirMissile - 1.
    std::uint8_t* missile = tables.GetTableBase(rules::TableId::WeaponKd) +
                            (kAirMissile - 1) * tables.GetTableRecordSize(rules::TableId::WeaponKd);
    missile[rules::WeaponKdRecord::kWeaponType] = static_cast<std::uint8_t>(type);
    rules::WriteU16(missile, rules::WeaponKdRecord::kOptionUnit, kGunship + 1);
}

// A drop aimed at a troop (an anti-submarine helicopter at a seen enemy boat) aims at the hex
// the troop stands on when the step runs, not at where it stood when the order was given.
TEST_F(ActionStepsTest, DisperseAtATroopAimsAtWhereItStandsNow) {
    const std::uint16_t gunship = map.AddTroop(0, 18, 10, {kGunship});
    const std::uint16_t boat = map.AddTroop(1, 24, 10, {kBoat});
    Ready();
    RearmGunshipMissile(tables, 28);
    // Marks the boat as seen, as the drop at a seen enemy boat requires.
    Troop(boat).SetVisibility(0b0001);
    Activity(gunship, rules::kOrderDisperse, rules::kActionSeparate, Hex(24, 10), boat);
    Troop(gunship).SetU16(rules::TroopRecord::kWeaponSelection, rules::kLaunchAswHelicopter);
    // The boat has sailed on since.
    auto shadow = Shadow();
    // The move runs on the shadow only, after the order already names (24, 10), so a matching aim
    // hex must come from the boat's position when the step runs.
    rules::ExecMove(*shadow, boat, Hex(25, 11), 0, 4);
    Tick(gunship);
    CommandView disperse;
    for (const CommandView& c : Journal()) {
        if (c.opcode == kCmdDisperse) disperse = c;
    }
    ASSERT_EQ(disperse.opcode, kCmdDisperse);
    EXPECT_EQ(disperse.U16(DisperseRecord::kTarget), boat);
    EXPECT_EQ(disperse.U16(DisperseRecord::kAimHex), Hex(25, 11));
    EXPECT_EQ(disperse.U16(DisperseRecord::kWeapons), rules::kLaunchAswHelicopter);
    // The dispersed part starts on a neighbour of the gunship, at distance 1, not at the aim hex.
    EXPECT_EQ(rules::PackedHexDistance(disperse.U16(DisperseRecord::kHex), Hex(18, 10)), 1);
}

// After a supplies drop the troop is sent home: to its home hex, with the action its home
// action bit names and its home troop as the target, so that one that came from a carrier
// boards it again. The order leaves no home behind, so the troop stays once home.
struct SupportHomeCase {
    const char* name;
    bool fromCarrier;
};

class SupportHomeTest : public ActionStepsTest,
                        public ::testing::WithParamInterface<SupportHomeCase> {};

// Runs the support drop once and checks the order sent home. Without a carrier it then runs on
// until the truck is home and checks that it stays there.
TEST_P(SupportHomeTest, TheOrderHomeCarriesTheHomeAction) {
    const bool fromCarrier = GetParam().fromCarrier;
    const std::uint16_t truck = map.AddTroop(0, 6, 6, {kSupplyTruck});
    const std::uint16_t carrier = map.AddTroop(0, 21, 6, {kCarrier});
    Ready();
    // A truck from a carrier goes home to the carrier's hex and targets the carrier with the board
    // action. One from its own hex targets no troop and gets no action.
    const std::uint16_t home = fromCarrier ? Hex(21, 6) : Hex(4, 6);
    const std::uint16_t expectedTarget = fromCarrier ? carrier : 0xFFFF;
    const std::uint16_t expectedActions = fromCarrier ? rules::kActionBoard : 0;
    Activity(truck, rules::kOrderSupport, rules::kActionSupport, Hex(8, 6));
    // Home fields as the order of the map view leaves them.
    rules::TroopRecord& r = Troop(truck);
    r.SetU16(rules::TroopRecord::kOrderHex, home);
    r.bytes[rules::TroopRecord::kHomeAction] = fromCarrier ? 6 : 0;
    r.bytes[rules::TroopRecord::kRelatedTroop] =
        fromCarrier ? static_cast<std::uint8_t>(carrier) : 0xFF;
    // The shadow record is copied over the live one, so both tables hold the same home fields
    // before the tick.
    std::memcpy(Troop(truck, rules::TableId::Troop).data(), r.data(), rules::kTroopRecordSize);

    Tick(truck);
    EXPECT_EQ(Opcodes(Journal()),
              (std::vector<std::uint16_t>{kCmdSupport, kCmdStatus, kCmdTroopOrder}));
    // The home order is the last of the three commands.
    CommandView order = Journal().back();
    EXPECT_EQ(order.U16(TroopOrderRecord::kTroop), truck);
    EXPECT_EQ(order.U16(TroopOrderRecord::kDestination), home);
    EXPECT_EQ(order.U16(TroopOrderRecord::kTarget), expectedTarget);
    EXPECT_EQ(order.U16(TroopOrderRecord::kOrderKind), rules::kOrderMove);
    EXPECT_EQ(order.U16(TroopOrderRecord::kActionFlags), expectedActions);
    EXPECT_EQ(order.U16(TroopOrderRecord::kWeapons), rules::kLaunchSupplies);
    // Only the low byte of the home hex goes into the parameter byte: for a home hex value of
    // 0x1234 it would be 0x34.
    EXPECT_EQ(order.U8(TroopOrderRecord::kParameterByte), home & 0xFF);
    // After Flush the cleared order hex reads as kNoHex on both tables, as the loop below checks.
    EXPECT_EQ(order.U16(TroopOrderRecord::kOrderHex), 0x00FF);
    EXPECT_EQ(order.U8(TroopOrderRecord::kHomeAction), 0);
    EXPECT_EQ(order.U8(TroopOrderRecord::kHomeTroop), 0xFF);
    Flush();
    for (const rules::TableId table : {rules::TableId::ShadowTroop, rules::TableId::Troop}) {
        SCOPED_TRACE(table == rules::TableId::Troop ? "live" : "shadow");
        const rules::TroopRecord& t = Troop(truck, table);
        EXPECT_EQ(t.bytes[rules::TroopRecord::kOrderKind], rules::kOrderMove);
        EXPECT_EQ(t.ActionFlags(), expectedActions);
        EXPECT_EQ(t.U16(rules::TroopRecord::kTarget), expectedTarget);
        EXPECT_EQ(t.Destination(), home);
        EXPECT_EQ(t.U16(rules::TroopRecord::kOrderHex), rules::kNoHex);
    }
    // A truck bound for a carrier is left here; boarding is not part of this test.
    if (fromCarrier) return;

    // Home again, the order ends and the troop stays there.
    for (int n = 0; n < 40 && Troop(truck).bytes[rules::TroopRecord::kOrderKind] != 0; ++n) {
        Tick(truck);
    }
    EXPECT_EQ(Troop(truck).bytes[rules::TroopRecord::kOrderKind], rules::kOrderNone);
    EXPECT_TRUE(Troop(truck).IsUsed());
    EXPECT_EQ(Troop(truck).Hex(), home);
}

INSTANTIATE_TEST_SUITE_P(Homes, SupportHomeTest,
                         ::testing::Values(SupportHomeCase{"FromACarrier", true},
                                           SupportHomeCase{"FromItsOwnHex", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Where a fired, dispersed or supporting part is put: of the launcher's free neighbours whose
// terrain the part may enter, the one nearest to the destination; on a tie the first in direction
// order (W, SW, SE, E, NE, NW). The gunship stands at (10, 10), an even row, so its neighbours are
// W (9, 10), SW (9, 11), SE (10, 11), E (11, 10), NE (10, 9) and NW (9, 9); from (10, 14) both SW
// and SE are 3 hexes away, every other neighbour 4 or more.
struct AdjacentCase {
    const char* name;
    std::uint16_t destination;
    bool troopOnSouthWest;
    bool seaOnSouthWest;
    std::uint16_t weapons;  // the part's kinds: a helicopter goes anywhere, supplies not on water
    std::uint16_t expected;
};

class AdjacentHexTest : public ActionStepsTest,
                        public ::testing::WithParamInterface<AdjacentCase> {};

TEST_P(AdjacentHexTest, NearestFreeAllowedNeighbourWinsTheFirstOnATie) {
    const AdjacentCase& c = GetParam();
    const std::uint16_t gunship = map.AddTroop(0, 10, 10, {kGunship});
    // A troop on the SW neighbour makes that hex taken.
    if (c.troopOnSouthWest) map.AddTroop(0, 9, 11, {kInfantry});
    if (c.seaOnSouthWest) map.Terrain(9, 11, kSea);
    Ready();
    // Type 28 is the same retyping the disperse test uses, with a gunship as the separated unit.
    RearmGunshipMissile(tables, 28);
    // Only the destination and the weapon choice are set; ChooseAdjacentFreeHex is called
    // directly, without a tick.
    Troop(gunship).SetU16(rules::TroopRecord::kDestination, c.destination);
    Troop(gunship).SetU16(rules::TroopRecord::kWeaponSelection, c.weapons);
    auto shadow = Shadow();
    std::uint16_t hex = 0;
    // Returns whether any neighbour qualified and writes the chosen hex through hex.
    ASSERT_TRUE(ChooseAdjacentFreeHex(Step(), *shadow, gunship, hex));
    EXPECT_EQ(hex, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdjacentHexTest,
    ::testing::Values(
        AdjacentCase{"TieGoesToTheFirstInDirectionOrder", Hex(10, 14), false, false,
                     rules::kLaunchAswHelicopter, Hex(9, 11)},
        AdjacentCase{"TakenNeighbourIsPassedOver", Hex(10, 14), true, false,
                     rules::kLaunchAswHelicopter, Hex(10, 11)},
        AdjacentCase{"NearestBeatsAnEarlierDirection", Hex(14, 10), false, false,
                     rules::kLaunchAswHelicopter, Hex(11, 10)},
        AdjacentCase{"SuppliesAreNotPutOnWater", Hex(10, 14), false, true, rules::kLaunchSupplies,
                     Hex(10, 11)},
        AdjacentCase{"AHelicopterMayBePutOverWater", Hex(10, 14), false, true,
                     rules::kLaunchAswHelicopter, Hex(9, 11)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ActionStepsTest, ArmEndsAtTheFirstTick) {
    const std::uint16_t troop = map.AddTroop(0, 6, 6, {kInfantry});
    Ready();
    // The arm action has nothing to wait for, so the first tick ends it with only a status command
    // and clears the action flags.
    Activity(troop, rules::kOrderArm, rules::kActionArm, Hex(6, 6));
    EXPECT_TRUE(Tick(troop));
    EXPECT_EQ(Opcodes(Journal()), (std::vector<std::uint16_t>{kCmdStatus}));
    EXPECT_EQ(Troop(troop).ActionFlags(), 0);
}

}  // namespace
}  // namespace zv::sim::steptest
