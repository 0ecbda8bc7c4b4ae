/*
 * Tests how troops of the working force are placed on the map and taken back. PlacementTest
 * creates force troops through ForceCursor (country 5, no hex), places and recovers them through a
 * GameContext whose Env picks the player, and reads funds and hex occupancy. The live-table hash
 * is compared before and after each refused action to show it changed nothing. The workspace
 * pointer, null unless a test begins scratch mode, goes to every placement call. The checks imply
 * prices of 100 for rifles, 300 for a tank, 500 for a headquarters and 600 for a carrier.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "rules/countries/CountryStatistics.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/tests/BattleFixture.h"
#include "rules/troops/Placement.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"

namespace zv::rules::battletest {
namespace {

// Message texts the placement code shows; tests compare them whole with the recorded messages.
constexpr char kSecondHq[] = "司令部はすでに配置されています。 [ok]";
constexpr char kBoardQuestion[] = "搭載しますか [yes/no]";
constexpr char kCannotBoard[] = "この部隊は搭載できません [ok]";

class PlacementTest : public BattleTest {
  protected:
    // A troop of the working force made of the units; its index there.
    std::uint16_t AddForceTroop(std::initializer_list<int> units) {
        ForceCursor force(tables);
        // FindFreeTroopSlot returns the first free index of the force; its troop is reset before
        // any field is written.
        const std::uint16_t t = force.FindFreeTroopSlot();
        force.SelectForceTroop(t);
        force.ResetCurrentTroop();
        force.SetSlotByte(0);
        // Country 5 with kNoHex marks a troop that waits in the force, not one on the map.
        force.SetCountry(5);
        force.SetHex(kNoHex);
        int slot = 0;
        // Members fill slots from 0 in the given order.
        for (int unit : units) SetMemberUnit(force, slot++, static_cast<std::int16_t>(unit));
        // Called after the members are set so it works from them.
        force.RefreshAltitudeClass();
        return t;
    }
    TroopRecord& ForceTroop(std::uint16_t t) {
        ForceCursor force(tables);
        force.SelectForceTroop(t);
        return *force.GetRecord();
    }
    bool ForceTroopFree(std::uint16_t t) {
        const TroopRecord& r = ForceTroop(t);
        // A free force troop has the unused slot byte and country 0xFF; both are required.
        return r.SlotByte() == kUnusedSlotByte && r.Country() == 0xFF;
    }
    void FillForce() {
        while (ForceCursor(tables).FindFreeTroopSlot() != kNoTroop) AddForceTroop({kRifles});
    }
    std::int32_t Funds(std::uint8_t c) {
        CountryCursor countries(tables);
        countries.Select(c);
        return countries.GetFunds();
    }
    void SetFunds(std::uint8_t c, std::int32_t funds) {
        CountryCursor countries(tables);
        countries.Select(c);
        countries.SetFunds(funds);
    }
    std::uint16_t HexTroop(int x, int y) {
        GameContext ctx(tables);
        ctx.SelectHexInfoXY(x, y);
        return ctx.GetHexTroopIndex();
    }
    int Place(std::uint8_t c, std::uint16_t n, int x, int y, std::uint8_t player = 0) {
        // player selects the local country through Env; 6 is used below as the map editor with no
        // local country.
        GameContext ctx(tables, Env(player));
        return PlaceUnitOnMap(ctx, workspace, c, n, MakeHexInfoPosition(x, y));
    }
    int Recover(std::uint16_t t) {
        GameContext ctx(tables, Env());
        return RecoverTroop(ctx, workspace, t);
    }
    int RecoverAt(int x, int y) {
        GameContext ctx(tables, Env());
        return RecoverTroopAtHex(ctx, workspace, MakeHexPosition(x, y));
    }
    std::uint64_t Hash() { return tables.HashLiveTables(); }
    // No troop on the map and none in the working force.
    void ClearMapAndForce() {
        // Resets every map troop, clears the force held at slot 5, then rebuilds occupancy so no
        // hex still names a cleared troop.
        TroopCursor(tables).ResetAllTroops();
        ForceCursor force(tables);
        force.SelectSlot(5);
        force.ClearForce();
        GameContext(tables).RebuildHexOccupancy();
    }

    // Null except in tests that begin scratch mode and point it at their own ForceWorkspace.
    ForceWorkspace* workspace = nullptr;
};

TEST_F(PlacementTest, APlacedTroopLeavesTheForceAndIsPaidFor) {
    const std::uint16_t n = AddForceTroop({kRifles, kRifles});
    // Two rifles at 100 each cost 200, so funds reach exactly 0 and the country statistics total
    // 200.
    SetFunds(0, 200);  // exactly the price
    ASSERT_EQ(Place(0, n, 3, 3), 1);

    EXPECT_EQ(Funds(0), 0);
    EXPECT_EQ(GetCountryStats(tables, 0)->Total(), 200);
    EXPECT_TRUE(ForceTroopFree(n));
    const TroopRecord& placed = Troop(0);  // the first record of country 0
    EXPECT_TRUE(placed.IsUsed());
    EXPECT_EQ(placed.Country(), 0);
    EXPECT_EQ(placed.Hex(), MakeHexPosition(3, 3));
    EXPECT_EQ(placed.Flags() & kTroopOnMap, kTroopOnMap);
    // The hex now names troop 0, the placed record.
    EXPECT_EQ(HexTroop(3, 3), 0);
    EXPECT_EQ(events.events.back(), "RefreshTroopListWindow");
    EXPECT_TRUE(events.messages.empty());
}

TEST_F(PlacementTest, TheTroopsCountryPaysWhoeverThePlayerIs) {
    // A tank at 300, paid by country 1, the troop's country, while the player is country 2.
    const std::uint16_t n = AddForceTroop({kTank});
    SetFunds(1, 300);
    SetFunds(2, 5000);
    ASSERT_EQ(Place(1, n, 3, 3, /*player=*/2), 1);
    EXPECT_EQ(Funds(1), 0);
    EXPECT_EQ(Funds(2), 5000);
    // Index 40 is where country 1's records begin here.
    EXPECT_EQ(Troop(40).Country(), 1);
    // Country 1 has nothing left: the player's 5000 do not pay for it.
    const std::uint16_t again = AddForceTroop({kTank});
    const std::uint64_t spent = Hash();
    EXPECT_EQ(Place(1, again, 5, 5, /*player=*/2), 0);
    EXPECT_EQ(Hash(), spent);

    // In the editor there is no local country; the troop's country still pays.
    const std::uint16_t m = AddForceTroop({kTank});
    SetFunds(0, 299);
    const std::uint64_t before = Hash();
    // 299 is one short of the tank's 300; with player 6 there is no local country to pay instead.
    EXPECT_EQ(Place(0, m, 4, 4, /*player=*/6), 0);
    EXPECT_EQ(Hash(), before);
}

TEST_F(PlacementTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::string message;
        std::uint8_t country;
    };
    const Case cases[] = {
        {"deploy limit reached", "", 0}, {"second headquarters", kSecondHq, 0},
        {"funds one short", "", 0},      {"forty records used", "", 0},
        {"not a country", "", 4},        {"scratch mode on", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMapAndForce();
        // Every case starts cleared, with a deploy limit of 40, funds of 10000, fresh events and
        // no workspace; each name then sets up the one obstacle it tests.
        ScenarioHeaderCursor(tables).SetDeployLimit(40);
        SetFunds(0, 10000);
        events = FightEvents();
        ForceWorkspace scratch;
        workspace = nullptr;

        std::uint16_t n = AddForceTroop({kRifles});
        const std::string name = c.name;
        if (name == "deploy limit reached") {
            AddTroop(0, 1, 1, {kRifles});
            // One troop already deployed against a limit of 1.
            ScenarioHeaderCursor(tables).SetDeployLimit(1);
        } else if (name == "second headquarters") {
            AddTroop(0, 1, 1, {kTank, kHq});
            n = AddForceTroop({kHq});
        } else if (name == "funds one short") {
            // 99 is one short of the rifles' 100.
            SetFunds(0, 99);
        } else if (name == "forty records used") {
            // The limit is raised to 60 so that only the 40 used records block the placement.
            ScenarioHeaderCursor(tables).SetDeployLimit(60);
            for (int i = 0; i < 40; ++i) AddTroop(0, i, 20, {kRifles});
        } else if (name == "scratch mode on") {
            BeginForceScratchMode(scratch);
            workspace = &scratch;
        }
        const std::uint64_t before = Hash();
        // The "not a country" case places for country 4; every other case for country 0.
        EXPECT_EQ(Place(c.country, n, 3, 3), 0);
        EXPECT_EQ(Hash(), before);
        if (c.message.empty()) {
            EXPECT_TRUE(events.messages.empty());
        } else {
            // Only the second headquarters gives a message; the other refusals are silent.
            EXPECT_EQ(events.messages, std::vector<std::string>{c.message});
        }
    }
    // The headquarters test is the placed troop's country's: country 1 gets its own beside
    // the player's (country 0), and no second one while the player is country 2.
    workspace = nullptr;
    AddTroop(0, 1, 1, {kTank, kHq});
    SetFunds(1, 10000);
    const std::uint16_t hq = AddForceTroop({kHq});
    // Country 1's first headquarters is placed although country 0 already has one.
    EXPECT_EQ(Place(1, hq, 5, 5), 1);
    const std::uint16_t second = AddForceTroop({kHq});
    events = FightEvents();
    const std::uint64_t before = Hash();
    // With the player as country 2, country 1's second headquarters is refused with the message.
    EXPECT_EQ(Place(1, second, 6, 6, /*player=*/2), 0);
    EXPECT_EQ(Hash(), before);
    EXPECT_EQ(events.messages, std::vector<std::string>{kSecondHq});
}

// Funds the set-up accepts, 0 included, never keep a player from the headquarters a game cannot
// start without: the country goes into debt for it, and taking it back pays the debt exactly.
// Any other troop still waits for funds, and the map editor (no player) lends nothing.
TEST_F(PlacementTest, ThePlayersHeadquartersIsPlacedWhateverTheFunds) {
    struct Case {
        const char* name;
        std::int32_t funds;
        std::initializer_list<int> units;
        std::uint8_t player;
        int placed;
    };
    const Case cases[] = {
        {"headquarters, no funds", 0, {kHq}, 0, 1},
        {"headquarters with a tank, some funds", 450, {kHq, kTank}, 0, 1},
        {"headquarters in the editor", 0, {kHq}, 6, 0},
        {"headquarters of another country", 0, {kHq}, 1, 0},
        {"rifles, no funds", 0, {kRifles}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMapAndForce();
        SetFunds(0, c.funds);
        // Statistics are zeroed so that Total equals this placement's price.
        GetCountryStats(tables, 0)->SetTotal(0);
        const std::uint16_t n = AddForceTroop(c.units);
        std::int32_t price = 0;
        // 500 for a headquarters, 300 for a tank, 100 otherwise; the second case costs 800 against
        // funds of 450, ending at -350.
        for (int unit : c.units) price += unit == kHq ? 500 : unit == kTank ? 300 : 100;
        const std::uint64_t before = Hash();
        ASSERT_EQ(Place(0, n, 3, 3, c.player), c.placed);
        if (c.placed == 0) {
            EXPECT_EQ(Hash(), before);
            continue;
        }
        // The debt shows as funds below zero: 0 - 500 or 450 - 800.
        EXPECT_EQ(Funds(0), c.funds - price);
        EXPECT_EQ(GetCountryStats(tables, 0)->Total(), price);
        EXPECT_EQ(HexTroop(3, 3), 0);
        // With the headquarters on the map, nothing else is lent for.
        const std::uint16_t rifles = AddForceTroop({kRifles});
        // Funds are now below zero, so ordinary rifles are refused.
        EXPECT_EQ(Place(0, rifles, 4, 4, c.player), 0);
        // Record 0 is country 0's first, the placed headquarters; its refund of the full price
        // returns funds to the starting value.
        ASSERT_EQ(Recover(0), 1);
        EXPECT_EQ(Funds(0), c.funds);
        EXPECT_EQ(HexTroop(3, 3), kNoTroop);
    }
}

TEST_F(PlacementTest, TheTerrainMustSuitTheTroop) {
    // Row y holds the same terrain in columns 10-14 for each case's own hex.
    HexCursor hex(tables);
    // Rows 0 and 1 get the same terrain, so rifles (row 0) and engineers (row 1) each use a hex of
    // their own.
    for (int y = 0; y < 2; ++y) {
        auto land = [&](int x, std::uint8_t kind, std::uint8_t river, std::uint8_t road) {
            hex.SelectXY(MakeHexPosition(x, y));
            hex.SetLandKind(kind);
            hex.SetRiver(river);
            hex.SetRoad(road);
        };
        land(10, 5, kNoRiver, kNoRoad);  // sea: class 5
        land(11, 9, kNoRiver, kNoRoad);  // mountain: class 9
        land(12, 1, kNoRiver, kNoRoad);  // rough: class 1
        land(13, 0, 0x01, kNoRoad);      // a river without road: class 14
        land(14, 0, 0x01, 0x08);         // with a road a ground troop sees class 13
    }
    struct Case {
        int unit;
        int x;
        int placed;
    };
    // Ground troops go by their cost table (water impassable); an engineer (unit kind of kind type
    // 6) by the default mask, whatever its costs.
    const Case cases[] = {
        {kRifles, 10, 0},   {kRifles, 11, 1},   {kRifles, 13, 1},
        {kRifles, 14, 1},   {kEngineer, 10, 0}, {kEngineer, 11, 0},
        {kEngineer, 12, 1}, {kEngineer, 13, 0}, {kEngineer, 14, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " at " + std::to_string(c.x));
        const std::uint16_t n = AddForceTroop({c.unit});
        const std::uint64_t before = Hash();
        // Rifles go on row 0, engineers on row 1.
        EXPECT_EQ(Place(0, n, c.x, c.unit == kRifles ? 0 : 1), c.placed);
        if (!c.placed) {
            EXPECT_EQ(Hash(), before);
        }
    }
    EXPECT_TRUE(events.messages.empty());
}

TEST_F(PlacementTest, PlacingOnACarrierAsksAndLoads) {
    const std::uint16_t carrier = AddTroop(0, 4, 4, {kCarrier});
    const std::uint16_t enemyCarrier = AddTroop(1, 6, 6, {kCarrier});
    const std::uint16_t rifles = AddTroop(0, 8, 8, {kRifles});
    const std::uint16_t n = AddForceTroop({kRifles});

    // No: nothing changes.
    events.answerYes = false;
    // With the answer no, the question is asked and nothing changes.
    std::uint64_t before = Hash();
    EXPECT_EQ(Place(0, n, 4, 4), 0);
    EXPECT_EQ(Hash(), before);
    EXPECT_EQ(events.messages, std::vector<std::string>{kBoardQuestion});

    // Not a carrier, or another country's carrier: it cannot board.
    for (auto [x, y] : {std::pair{8, 8}, std::pair{6, 6}}) {
        events.messages.clear();
        before = Hash();
        // (8, 8) holds own rifles, not a carrier, and (6, 6) another country's carrier; both give
        // the cannot-board message.
        EXPECT_EQ(Place(0, n, x, y), 0);
        EXPECT_EQ(Hash(), before);
        EXPECT_EQ(events.messages, std::vector<std::string>{kCannotBoard});
    }
    (void)enemyCarrier;
    (void)rifles;

    // Yes: the troop rides in the carrier, which keeps the hex.
    events.messages.clear();
    events.answerYes = true;
    const std::int32_t funds = Funds(0);
    ASSERT_EQ(Place(0, n, 4, 4), 1);
    // Country 0's records 0 and 1 are the carrier and the rifles, so the boarded troop takes
    // record 2.
    const std::uint16_t s = 2;  // records 0 and 1 of country 0 were taken
    EXPECT_EQ(Troop(s).Carrier(), carrier);
    EXPECT_EQ(Troop(s).Hex(), MakeHexPosition(4, 4));
    EXPECT_EQ(Troop(s).Flags() & (kTroopOnMap | kTroopAboard), kTroopOnMap | kTroopAboard);
    EXPECT_EQ(Troop(s).Country(), 0);
    EXPECT_TRUE(Troop(carrier).Flags() & kTroopCarrying);
    // The hex keeps naming the carrier, and the passenger pays the rifles' 100.
    EXPECT_EQ(HexTroop(4, 4), carrier);
    EXPECT_EQ(Funds(0), funds - 100);
}

TEST_F(PlacementTest, RecoveryRefundsTheTroopsOwnCountry) {
    const std::uint16_t t = AddTroop(1, 7, 7, {kTank});
    const std::uint16_t taken = AddForceTroop({kRifles});
    const std::int32_t funds = Funds(1);
    ASSERT_EQ(Recover(t), 1);
    // The tank's 300 goes back to country 1, its own country.
    EXPECT_EQ(Funds(1), funds + 300);
    EXPECT_FALSE(Troop(t).IsUsed());
    EXPECT_EQ(HexTroop(7, 7), kNoTroop);
    // The free slot is taken + 1 because the force troop added above still holds slot taken.
    const std::uint16_t f = taken + 1;  // the first free troop of the force
    const TroopRecord& back = ForceTroop(f);
    EXPECT_EQ(back.Country(), 5);
    EXPECT_EQ(back.Hex(), kNoHex);
    EXPECT_EQ(back.Flags() & kTroopOnMap, 0);
    EXPECT_EQ(back.SlotMember(0)->Unit(), kTank);

    // The troop's record is free after the first recovery, so a second call returns 0.
    EXPECT_EQ(Recover(t), 0);  // a free record is nothing to take back
}

TEST_F(PlacementTest, AFullForceTakesNothingBack) {
    const std::uint16_t carrier = AddTroop(0, 4, 4, {kCarrier});
    const std::uint16_t n = AddForceTroop({kRifles});
    ASSERT_EQ(Place(0, n, 4, 4), 1);
    // Record 0 is the carrier and record 1 the rifles placed on it.
    const std::uint16_t passenger = 1;
    const std::uint16_t alone = AddTroop(0, 9, 9, {kRifles});
    // With the force full, every recovery below must refuse, the passenger included, leaving it
    // aboard.
    FillForce();
    const std::uint64_t before = Hash();
    EXPECT_EQ(Recover(passenger), 0);  // not even taken off its carrier
    EXPECT_EQ(Recover(alone), 0);
    events.carrierChoice = carrier;
    EXPECT_EQ(RecoverAt(4, 4), 0);
    EXPECT_EQ(RecoverAt(9, 9), 0);
    EXPECT_EQ(Hash(), before);

    // Room for one troop is not room for a carrier with its load.
    ForceCursor force(tables);
    force.SelectForceTroop(0);
    // Resetting force troop 0 frees exactly one slot.
    force.ResetCurrentTroop();
    // A carrier with its passenger needs two free slots, so this one refuses; the single troop at
    // (9, 9) fits.
    EXPECT_EQ(RecoverAt(4, 4), 0);
    EXPECT_EQ(RecoverAt(9, 9), 1);
}

TEST_F(PlacementTest, ACarrierComesBackWithItsLoadOrLeavesOnePassenger) {
    struct Case {
        bool chooseCarrier;
        bool cancel;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.chooseCarrier) + std::to_string(c.cancel));
        // Each case starts from no map troops and an empty force, as ClearMapAndForce does.
        TroopCursor(tables).ResetAllTroops();
        ForceCursor force(tables);
        force.SelectSlot(5);
        force.ClearForce();
        GameContext(tables).RebuildHexOccupancy();
        const std::uint16_t carrier = AddTroop(0, 4, 4, {kCarrier});
        const std::uint16_t n = AddForceTroop({kRifles});
        ASSERT_EQ(Place(0, n, 4, 4), 1);
        const std::uint16_t passenger = 1;
        const std::int32_t funds = Funds(0);
        // kNoTroop stands for cancelling the choice; otherwise the carrier or the passenger is
        // chosen.
        events.carrierChoice = c.cancel ? kNoTroop : (c.chooseCarrier ? carrier : passenger);
        const std::uint64_t before = Hash();

        const int result = RecoverAt(4, 4);
        if (c.cancel) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Hash(), before);
            continue;
        }
        ASSERT_EQ(result, 1);
        EXPECT_FALSE(Troop(passenger).IsUsed());
        // The passenger comes back first, into the first free troop of the force.
        EXPECT_EQ(ForceTroop(0).SlotMember(0)->Unit(), kRifles);
        if (c.chooseCarrier) {
            EXPECT_FALSE(Troop(carrier).IsUsed());
            EXPECT_EQ(ForceTroop(1).SlotMember(0)->Unit(), kCarrier);
            EXPECT_EQ(HexTroop(4, 4), kNoTroop);
            // Both come back: passenger 100 plus carrier 600.
            EXPECT_EQ(Funds(0), funds + 100 + 600);
        } else {
            EXPECT_TRUE(Troop(carrier).IsUsed());
            // Only the passenger comes back; the carrier stays on its hex and is no longer marked
            // as carrying.
            EXPECT_FALSE(Troop(carrier).Flags() & kTroopCarrying);
            EXPECT_EQ(HexTroop(4, 4), carrier);
            EXPECT_TRUE(ForceTroopFree(1));
            EXPECT_EQ(Funds(0), funds + 100);
        }
    }

    // A choice that is not in this carrier changes nothing.
    const std::uint16_t carrier = AddTroop(0, 10, 10, {kCarrier});
    const std::uint16_t other = AddTroop(0, 12, 12, {kRifles});
    // The carrying flag is set by hand, but other is not loaded in this carrier, so choosing it is
    // refused.
    Troop(carrier).SetFlags(kTroopOnMap | kTroopCarrying);
    events.carrierChoice = other;
    const std::uint64_t before = Hash();
    EXPECT_EQ(RecoverAt(10, 10), 0);
    EXPECT_EQ(Hash(), before);
}

TEST_F(PlacementTest, RecoverAllTakesBackWhatIsOnTheMapOrCarried) {
    ForceWorkspace scratch;
    BeginForceScratchMode(scratch);
    workspace = &scratch;
    const std::uint16_t carrier = AddTroop(0, 4, 4, {kCarrier});
    const std::uint16_t onMap = AddTroop(0, 6, 6, {kTank});
    const std::uint16_t waiting = AddTroop(0, 0, 0, {kRifles});
    // Flags 0 and no hex make a troop that waits off the map; it must not be recovered.
    Troop(waiting).SetFlags(0);
    Troop(waiting).SetHex(kNoHex);
    const std::uint16_t enemy = AddTroop(1, 8, 8, {kRifles});
    const std::uint16_t passenger = AddTroop(0, 4, 4, {kHq});
    {
        GameContext ctx(tables);
        ctx.Troops().Select(passenger);
        // Loads the passenger into the carrier and makes the hex name the carrier, as a placement
        // onto it would.
        LoadTroop(ctx.Troops(), carrier, passenger);
        ctx.SelectHexInfoXY(4, 4);
        ctx.SetHexTroopIndex(carrier);
    }
    const std::int32_t funds = Funds(0);

    GameContext ctx(tables, Env());
    EXPECT_EQ(RecoverAllTroops(ctx, workspace, 0), 1);
    for (std::uint16_t t : {carrier, onMap, passenger}) EXPECT_FALSE(Troop(t).IsUsed()) << t;
    EXPECT_TRUE(Troop(waiting).IsUsed());
    EXPECT_TRUE(Troop(enemy).IsUsed());
    // Carrier 600, tank 300 and headquarters 500 are refunded; the waiting troop and the enemy's
    // troop are not taken.
    EXPECT_EQ(Funds(0), funds + 600 + 300 + 500);
    // Recovering everything leaves scratch mode on.
    EXPECT_TRUE(scratch.ScratchOn());
    EXPECT_EQ(events.events.back(), "FrameRedraw");

    // Country 0's corps holds them now: the passenger first, then the others in index order.
    ForceCursor corps(tables, 0);
    std::vector<int> units;
    for (std::uint16_t t = 0; t < 3; ++t) {
        corps.SelectForceTroop(t);
        units.push_back(corps.GetRecord()->SlotMember(0)->Unit());
    }
    // Order in country 0's corps: the passenger (headquarters) first, then the carrier and the
    // tank in index order.
    EXPECT_EQ(units, (std::vector<int>{kHq, kCarrier, kTank}));
    // Country 4 recovers nothing and returns 0.
    EXPECT_EQ(RecoverAllTroops(ctx, workspace, 4), 0);
}

TEST(DefaultTerrainMask, ExcludesWaterMountainsRiversAndHighSnow) {
    std::uint8_t mask[kMoveCostClasses];
    FillDefaultTerrainMask(mask);
    for (int k = 0; k < kMoveCostClasses; ++k) {
        // Exactly these eight classes are closed in the default mask; every other class is open.
        const bool closed =
            k == 3 || k == 4 || k == 5 || k == 9 || k == 10 || k == 14 || k == 27 || k == 28;
        EXPECT_EQ(mask[k], closed ? 0 : 1) << k;
    }
}

}  // namespace
}  // namespace zv::rules::battletest
