/*
 * Tests the attack and bombing rules on the fight fixture's map. Each test places troops with
 * AddTroop and adjusts member settings through MemberOf. It then either fills one round into a
 * BattleRecord with ComputeAttackRound, or runs a whole fight with ExecAttack or ExecBomb while
 * the fixture's FightEvents records animation frames, shown fights and posted news. A hash of the
 * live tables taken before and after an attack shows whether it wrote anything. The last tests
 * check that a shadow context reaches the same troop and hex tables, and that news from 256 fights
 * survives a save and load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rules/combat/Attack.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/MapFiles.h"
#include "rules/context/RuleHelpers.h"
#include "rules/context/ShadowGameContext.h"
#include "rules/context/ShadowTables.h"
#include "rules/records/MapCursors.h"
#include "rules/records/NewsRecord.h"
#include "rules/testing/TempFolder.h"
#include "rules/tests/BattleFixture.h"
#include "rules/troops/TroopMembers.h"

namespace zv::rules::battletest {
namespace {

// Adds round and attack helpers to BattleTest, plus one BattleRecord that every Round call
// overwrites.
class AttackTest : public BattleTest {
  protected:
    // Each call builds a fresh GameContext, fills side A from troop a and side B from troop b,
    // then computes one round at the given distance. Tests read record afterwards; 1 is the result
    // they expect.
    int Round(std::uint16_t a, std::uint16_t b, int distance, int ready = 1) {
        GameContext ctx(tables, Env());
        SetBattleSideTroop(ctx, record.A(), a);
        SetBattleSideTroop(ctx, record.B(), b);
        return ComputeAttackRound(ctx, record, distance, ready, 2);
    }
    // Runs a whole attack as the given player with the fixture's random generator; frames, fights
    // and news land in events.
    int Attack(std::uint16_t a, std::uint16_t b, std::uint8_t player = 0) {
        GameContext ctx(tables, Env(player));
        return ExecAttack(ctx, a, b, random);
    }
    // Covers the live tables; an unchanged hash is how the tests show an attack wrote nothing
    // back.
    std::uint64_t Hash() { return tables.HashLiveTables(); }

    // Shared by every Round call, so only the last round's sides can be read.
    BattleRecord record;
};

TEST_F(AttackTest, SidesAreFilledFromTheTroops) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kTank, kEcmCar, kSwarm});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles});
    // The road bit goes only on A's hex, so side A's terrain class differs from its members'
    // terrain class.
    HexCursor hex(tables);
    hex.SelectXY(MakeHexPosition(5, 5));
    hex.SetRoad(0x08);
    TroopCursor troops(tables);
    troops.Select(a);
    troops.SetName("Alpha");
    MemberOf(a, 0).SetDurability(25);  // 13 + 12
    MemberOf(a, 0).SetAttack(0, 1);    // first setting 1: no bonus
    MemberOf(a, 0).SetFireCounter(1, 4);
    MemberOf(b, 0).SetDefence(0, 2);  // side B reads the defence settings
    Round(a, b, 1);

    const BattleSide& sa = record.A();
    EXPECT_EQ(sa.Troop(), a);
    EXPECT_EQ(sa.Country(), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(sa.data() + BattleSide::kName), "Alpha");
    EXPECT_EQ(sa.AltitudeClass(), 3);
    EXPECT_EQ(sa.TerrainClass(), 13);  // the road, for a side
    EXPECT_EQ(sa.BestEcm(), 50);

    const BattleMember& tank = sa.Member(0);
    EXPECT_EQ(tank.Unit(), kTank);
    EXPECT_EQ(tank.Strength(), 2);
    EXPECT_EQ(tank.Durability(), 25);
    EXPECT_EQ(tank.StartMachine(0), 13);
    EXPECT_EQ(tank.StartMachine(1), 12);
    EXPECT_EQ(tank.Ammo(0), 10);
    EXPECT_EQ(tank.Ammo(1), 30);
    EXPECT_EQ(tank.FireCounter(1), 4);
    EXPECT_EQ(tank.Bonus(), 0);
    EXPECT_EQ(tank.Ecm(), 50);          // raised to the side's best
    EXPECT_EQ(tank.TerrainClass(), 0);  // without roads: never the ECM, always a class 0-28
    EXPECT_EQ(sa.Member(1).Bonus(), 15);

    // Twelve machines: the record holds eight and nothing spills into the next member.
    const BattleMember& swarm = sa.Member(2);
    EXPECT_EQ(swarm.Strength(), 8);
    EXPECT_EQ(swarm.Durability(), 60);
    // The 60 durability is spread over the eight recorded machines: 60 / 8 = 7 remainder 4, so
    // machines 0-3 start with 8 and machines 4-7 with 7.
    for (int m = 0; m < 8; ++m) EXPECT_EQ(swarm.StartMachine(m), m < 4 ? 8 : 7) << m;
    EXPECT_EQ(swarm.Ammo(0), 40);
    // An unused member slot keeps unit -1, no target and attacker index 0xFF.
    EXPECT_EQ(sa.Member(3).Unit(), -1);
    EXPECT_EQ(sa.Member(3).Target(), kNoBattleTarget);
    EXPECT_EQ(sa.Member(3).AttackerIndex(), 0xFF);

    EXPECT_EQ(record.B().Member(0).Action(), 2);  // defence setting 2 is kept as it is
    EXPECT_EQ(record.B().Member(0).Bonus(), 0);
}

TEST_F(AttackTest, TheRoundNamesHowEachMemberFires) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kRifles, kTank, kGunner, kRifles, kEcmCar});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles, kTank, kEcmCar});
    MemberOf(a, 3).SetAttack(1, 2);  // slot 3 holds fire
    MemberOf(b, 1).SetDefence(0, 1);
    // At distance 2 only weapons whose range reaches 2 can fire. Members without one are named by
    // what the others found.
    ASSERT_EQ(Round(a, b, 2), 1);
    const BattleSide& sa = record.A();
    EXPECT_EQ(sa.Member(0).Action(), kBattleNoWeapon);  // no gun reaches 2, nobody found one yet
    EXPECT_EQ(sa.Member(0).WeaponSlot(), kNoBattleWeapon);
    EXPECT_EQ(sa.Member(1).Action(), kBattleFireFar);  // the cannon
    EXPECT_EQ(sa.Member(2).Action(), kBattleFireArea);
    EXPECT_EQ(sa.Member(3).Action(), kBattleHoldFire);
    EXPECT_EQ(sa.Member(4).Action(), kBattleFireNear);  // found nothing after others did: kept
    EXPECT_EQ(record.B().Member(0).Action(), kBattleNoWeapon);  // no gun reaches 2
    EXPECT_EQ(record.B().Member(1).Action(), kBattleHoldFire);  // setting 1 answers nothing
    EXPECT_EQ(record.B().Member(2).Action(), kBattleNoWeapon);

    // At distance 1 the rifles' first weapon reaches. A fires near with slot 0, and B answers with
    // return fire under its defence setting 0.
    ASSERT_EQ(Round(a, b, 1), 1);
    EXPECT_EQ(record.A().Member(0).Action(), kBattleFireNear);
    EXPECT_EQ(record.A().Member(0).WeaponSlot(), 0);
    EXPECT_EQ(record.B().Member(0).Action(), kBattleReturnFire);

    // The tank's gun with the bonus (92) beats its cannon (69).
    const std::uint16_t c = AddTroop(0, 7, 7, {kEcmCar, kTank});
    const std::uint16_t d = AddTroop(1, 8, 7, {kRifles});
    // Here the ECM car stands before the tank in the same troop.
    ASSERT_EQ(Round(c, d, 1), 1);
    EXPECT_EQ(record.A().Member(0).Action(), kBattleNoWeapon);
    EXPECT_EQ(record.A().Member(1).Action(), kBattleFireNear);
    EXPECT_EQ(record.A().Member(1).WeaponSlot(), 1);
}

TEST_F(AttackTest, AnAttackFightsShowsReportsAndWritesBack) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kRifles, kTank});
    const std::uint16_t b = AddTroop(1, 6, 5, {kTank});
    // Country 0 identifies b, so the news carries b's real icon rather than the unidentified one.
    Sees(0, b);
    ASSERT_EQ(Attack(a, b), 1);

    ASSERT_EQ(events.fights.size(), 1u);
    const BattleRecord& shown = events.fights[0];
    EXPECT_EQ(shown.Side(0).Troop(), a);
    EXPECT_EQ(shown.Side(1).Country(), 1);
    ASSERT_EQ(events.frames.size(), 18u);
    // Two passes of nine frames each: kind 0 for frames 0-8, then kind 1 for frames 9-17.
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(events.frames[i].kind, i < 9 ? 0 : 1);
        EXPECT_EQ(events.frames[i].frame, i % 9);
    }
    EXPECT_EQ(events.frames[0].troop1, a);
    EXPECT_EQ(events.frames[0].troop2, b);
    // A plain attack names no hex; a bombing puts the site's hex here.
    EXPECT_EQ(events.frames[0].hex, 0xFFFF);
    EXPECT_EQ(events.frames[9].troop1, kNoTroop);  // a keeps survivors

    ASSERT_EQ(events.news.size(), 1u);
    const std::vector<std::uint8_t>& news = events.news[0];
    EXPECT_EQ(news[NewsRecord::kKind], kNewsAttacked);
    EXPECT_EQ(ReadU16(news.data(), NewsRecord::kCountry), 0);
    EXPECT_EQ(ReadU16(news.data(), NewsRecord::kFirstTroop), a);
    EXPECT_EQ(ReadU16(news.data(), NewsRecord::kSecondTroop), b);
    // The icon is 12 times the defender's country plus the troop's icon; for b in country 1 that
    // is 12 + Icon().
    EXPECT_EQ(ReadU16(news.data(), NewsRecord::kSecondIcon), 12 * 1 + Troop(b).Icon());
    // Unit counts taken before the fight: a has two members, b has one.
    EXPECT_EQ(news[NewsRecord::kFirstUnitsBefore], 2);
    EXPECT_EQ(news[NewsRecord::kSecondUnitsBefore], 1);
    EXPECT_EQ(news[NewsRecord::kHexX], 5);
    EXPECT_EQ(news[NewsRecord::kHexY], 5);
    // The news embeds the shown fight record byte for byte.
    EXPECT_EQ(0,
              std::memcmp(news.data() + NewsRecord::kFightRecord, shown.data(), kBattleRecordSize));

    // Written back: what each member fired and what it has left.
    const BattleMember& rifles = shown.Side(0).Member(0);
    EXPECT_EQ(rifles.WeaponSlot(), 0);
    // The member's ammo and fire counter come back from the fight into the troop table.
    EXPECT_EQ(MemberOf(a, 0).Ammo(0), 18);
    EXPECT_EQ(MemberOf(a, 0).FireCounter(0), 3);
    ASSERT_NE(shown.Side(1).Member(0).Survivors(), 0);
    // The defender's tank takes the survivors and remaining durability from the fight record.
    EXPECT_EQ(MemberOf(b, 0).Strength(), shown.Side(1).Member(0).Survivors());
    EXPECT_EQ(MemberOf(b, 0).Durability(), shown.Side(1).Member(0).RemainingDurability());
    EXPECT_LT(MemberOf(b, 0).Durability(), 60);
}

TEST_F(AttackTest, UnseenTargetsAreShownAsCountryFour) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kRifles});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles});
    Sees(0, b, false);  // sighted, not identified
    ASSERT_EQ(Attack(a, b), 1);
    ASSERT_EQ(events.news.size(), 1u);
    // An unidentified defender appears in the news with the unidentified icon. The shown record
    // replaces only the defender's country; the attacker keeps 0.
    EXPECT_EQ(ReadU16(events.news[0].data(), NewsRecord::kSecondIcon), kNewsUnidentified);
    EXPECT_EQ(events.fights.at(0).Side(1).Country(), kUnseenBattleCountry);
    EXPECT_EQ(events.fights.at(0).Side(0).Country(), 0);
}

TEST_F(AttackTest, WhoSeesTheFight) {
    struct Case {
        std::uint8_t player;
        bool mine, other;
        bool seen;
        bool fight;
        int newsKind;  // -1 none
    };
    // Player 0 attacked and player 1 was attacked, so each gets its own news kind. Player 2 only
    // watches, so it gets no news, and sees the fight only when both sides are identified. Player
    // 6 gets neither. The frames are always played.
    const Case cases[] = {
        {0, true, false, true, true, kNewsAttacked},
        {1, true, false, true, true, kNewsWasAttacked},
        {0, false, true, true, false, kNewsAttacked},  // own fights off: animation only
        {2, false, true, true, true, -1},              // another's fight, both identified
        {2, false, true, false, false, -1},            // ... not when one side is unseen
        {6, true, true, true, false, -1},              // a spectator has no fight windows
    };
    // Each case starts from cleared troops and occupancy and a fresh recorder, so earlier cases
    // leave nothing behind and AddTroop picks the same indexes again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        tables.ClearTable(TableId::Troop);
        TroopCursor(tables).ResetAllTroops();
        GameContext(tables).RebuildHexOccupancy();
        events = FightEvents();
        events.fightMine = c.mine;
        events.fightOther = c.other;
        const std::uint16_t a = AddTroop(0, 5, 5, {kRifles});
        const std::uint16_t b = AddTroop(1, 6, 5, {kRifles});
        // Observers 0-2 always sight both troops; c.seen decides whether they also identify them.
        for (std::uint8_t o : {0, 1, 2}) {
            Sees(o, a, c.seen);
            Sees(o, b, c.seen);
        }
        ASSERT_EQ(Attack(a, b, c.player), 1);
        EXPECT_EQ(events.frames.size(), 18u);
        EXPECT_EQ(events.fights.size(), c.fight ? 1u : 0u);
        ASSERT_EQ(events.news.size(), c.newsKind < 0 ? 0u : 1u);
        if (c.newsKind >= 0) {
            // Byte 0 of a news record is its kind.
            EXPECT_EQ(events.news[0][0], c.newsKind);
        }
    }
}

// A side with a member of unit kind 123 or 124 is special: its fights are played on the map and
// in the fight windows as any other, but never reported as news, whichever side it is on. A
// member of kind 122 is no such member.
TEST_F(AttackTest, AMemberOfKind123Or124KeepsTheFightOutOfTheNews) {
    struct Case {
        std::uint8_t kind;
        bool onAttacker;
        bool news;
    };
    const Case cases[] = {
        {123, true, false}, {124, true, false}, {123, false, false},
        {124, false, false}, {122, true, true}, {122, false, true},
    };
    // Points at kSpecial's UnitInfo record in the live table; each case rewrites its kind byte
    // before the troops are added.
    std::uint8_t* special =
        tables.GetTableBase(TableId::UnitInfo) + sizeof(UnitInfoRecord) * kSpecial;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.kind) << (c.onAttacker ? " attacker" : " defender"));
        tables.ClearTable(TableId::Troop);
        TroopCursor(tables).ResetAllTroops();
        GameContext(tables).RebuildHexOccupancy();
        events = FightEvents();
        // The kind is set before AddTroop, so the troop is built from the kind under test.
        special[UnitInfoRecord::kUnitKind] = c.kind;
        const std::uint16_t a =
            c.onAttacker ? AddTroop(0, 5, 5, {kRifles, kSpecial}) : AddTroop(0, 5, 5, {kRifles});
        const std::uint16_t b =
            c.onAttacker ? AddTroop(1, 6, 5, {kRifles}) : AddTroop(1, 6, 5, {kRifles, kSpecial});
        Sees(0, b);
        ASSERT_EQ(Attack(a, b), 1);
        EXPECT_EQ(events.frames.size(), 18u);
        EXPECT_EQ(events.fights.size(), 1u);
        EXPECT_EQ(events.news.size(), c.news ? 1u : 0u);
    }
}

TEST_F(AttackTest, RefusedAttacksChangeNothing) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kRifles});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles});
    // The refused cases are a target flagged aboard, a troop with no members, and a troop moved to
    // country 4.
    const std::uint16_t aboard = AddTroop(1, 7, 5, {kRifles});
    Troop(aboard).SetFlags(kTroopOnMap | kTroopAboard);
    const std::uint16_t empty = AddTroop(1, 8, 5, {});
    const std::uint16_t neutral = AddTroop(0, 4, 5, {kRifles});
    Troop(neutral).SetCountry(4);
    struct Case {
        std::uint16_t a, b;
    };
    // No target, an aboard target, an empty target, a neutral attacker, a neutral target and an
    // empty attacker: each must return 0 and leave the hash as it was.
    for (const Case c : {Case{a, kNoTroop}, Case{a, aboard}, Case{a, empty}, Case{neutral, b},
                         Case{b, neutral}, Case{empty, b}}) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        const std::uint64_t before = Hash();
        EXPECT_EQ(Attack(c.a, c.b), 0);
        EXPECT_EQ(Hash(), before);
    }
    // Across all six refusals not a single animation frame was played.
    EXPECT_TRUE(events.frames.empty());
}

TEST_F(AttackTest, AnAttackWithoutWeaponsStillAppliesTheEmptyResult) {
    // Two ECM cars carry no weapons. The fight is still shown with both marked as having none, and
    // the write-back leaves every table as it was.
    const std::uint16_t a = AddTroop(0, 5, 5, {kEcmCar, kEcmCar});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles});
    const std::uint64_t before = Hash();
    ASSERT_EQ(Attack(a, b), 1);
    ASSERT_EQ(events.fights.size(), 1u);
    EXPECT_EQ(events.fights[0].Side(0).Member(0).Action(), kBattleNoWeapon);
    EXPECT_EQ(events.fights[0].Side(0).Member(1).Action(), kBattleNoWeapon);
    EXPECT_EQ(Hash(), before);
}

TEST_F(AttackTest, LossesRemoveMembersAndTheLastMemberRemovesTheTroop) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kSwarm});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles, kTank});
    const std::uint16_t c = AddTroop(1, 4, 5, {kRifles});
    for (std::uint16_t t : {b, c}) {
        // Strength 1 and durability 1 leave each of these rifles one hit from being wiped out.
        MemberOf(t, 0).SetStrength(1);
        MemberOf(t, 0).SetDurability(1);
    }
    ASSERT_EQ(Attack(a, b), 1);
    EXPECT_FALSE(Troop(b).SlotMember(0));  // the weak rifles are gone
    EXPECT_TRUE(Troop(b).SlotMember(1));   // the tank stays
    EXPECT_TRUE(Troop(b).IsUsed());

    const int strength = MemberOf(a, 0).Strength();
    ASSERT_GE(strength, 8);
    // Firing sets the counter to 3; while it is above 0 the gun cannot fire again.
    EXPECT_EQ(MemberOf(a, 0).FireCounter(0), 3);
    const std::uint64_t reloading = Hash();
    EXPECT_EQ(Attack(a, c), 1);  // the gun reloads: nobody fires
    EXPECT_EQ(Hash(), reloading);
    // Clearing the counter lets the swarm fire at c.
    MemberOf(a, 0).SetFireCounter(0, 0);
    ASSERT_EQ(Attack(a, c), 1);
    // c's only member is lost, so the troop is freed and its hex no longer points at it.
    EXPECT_FALSE(Troop(c).IsUsed());
    GameContext ctx(tables);
    ASSERT_TRUE(ctx.SelectHexInfoXY(4, 5));
    EXPECT_EQ(ctx.GetHexTroopIndex(), kNoTroop);
    ASSERT_TRUE(events.frames.size() >= 18u);
    EXPECT_EQ(events.frames.back().troop2, c);  // the hit animation marks the wiped-out side

    // Of the swarm's machines eight fought; the others are kept whatever the eight lost.
    const BattleMember& swarm = events.fights.back().Side(0).Member(0);
    EXPECT_EQ(swarm.Strength(), 8);
    // Only the eight recorded machines can be lost. For example, strength 12 with 7 of the 8
    // surviving leaves 12 - (8 - 7) = 11.
    EXPECT_EQ(MemberOf(a, 0).Strength(), strength - (8 - swarm.Survivors()));
}

TEST_F(AttackTest, TheShadowGetsTheSameOutcomeWithoutWindows) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kRifles, kTank, kGunner});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles, kRifles, kTank});
    Sees(0, b);
    // Both runs start from the same seed 321, so the shadow attack and the live one draw the same
    // random numbers.
    SnapshotGameBlocks(tables);
    SeedGameRandom(random, 321);
    {
        ShadowGameContext shadow(tables, Env());
        ASSERT_EQ(ExecAttack(shadow, a, b, random), 1);
    }
    // The shadow run plays no frames and posts no events.
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(events.frames.empty());
    SeedGameRandom(random, 321);
    ASSERT_EQ(Attack(a, b), 1);
    // After the live attack, its troop and hex tables hash equal to the shadow copies.
    EXPECT_EQ(tables.HashTables({TableId::Troop}), tables.HashTables({TableId::ShadowTroop}));
    EXPECT_EQ(tables.HashTables({TableId::HexInfo}), tables.HashTables({TableId::ShadowHexInfo}));
}

class BombTest : public AttackTest {
  protected:
    // The bomber stands at (5,5) aiming at (6,5). A site of kind 2 owned by country 1 is placed
    // there, and country 1's rifles are added on the same hex after occupancy is rebuilt.
    BombTest() {
        bomber = AddTroop(0, 5, 5, {kBomber});
        Troop(bomber).SetU16(TroopRecord::kDestination, MakeHexPosition(6, 5));
        site = SiteCursor(tables).AddSite(2, 1, MakeHexPosition(6, 5));
        GameContext(tables).RebuildHexOccupancy();
        target = AddTroop(1, 6, 5, {kRifles});
    }
    // The threshold is passed through unchanged. With 0 the tests see the site knocked out; with
    // 99 they see it stay.
    int Bomb(std::uint16_t b, int threshold, std::uint8_t player = 0) {
        GameContext ctx(tables, Env(player));
        return ExecBomb(ctx, bomber, b, site, threshold, random);
    }
    // A reference into the live site table at the fixture's site index.
    SiteRecord& Site() {
        return *reinterpret_cast<SiteRecord*>(tables.GetTableBase(TableId::Site) +
                                              sizeof(SiteRecord) * site);
    }

    std::uint16_t bomber = 0;
    std::uint16_t site = 0;
    std::uint16_t target = 0;
};

TEST_F(BombTest, ABombingStrikesTheTroopAndKnocksTheSiteOut) {
    Sees(0, target);
    ASSERT_EQ(Bomb(target, 0), 1);
    EXPECT_EQ(Site().U8(SiteRecord::kOwner), kNeutralCountry);
    ASSERT_EQ(events.fights.size(), 1u);
    EXPECT_EQ(events.fights[0].Side(1).Troop(), target);
    EXPECT_EQ(events.fights[0].Side(0).Member(0).Action(), kBattleBomb);
    ASSERT_EQ(events.frames.size(), 18u);
    EXPECT_EQ(events.frames[0].hex, MakeHexPosition(6, 5));
    EXPECT_EQ(events.frames[9].hex, MakeHexPosition(6, 5));  // the site went down
    ASSERT_EQ(events.news.size(), 1u);
    const std::uint8_t* news = events.news[0].data();
    EXPECT_EQ(news[NewsRecord::kKind], kNewsBombing);
    // The value is 1 when the site was knocked out and 0 when it was missed.
    EXPECT_EQ(ReadU16(news, NewsRecord::kValue), 1);
    EXPECT_EQ(ReadU16(news, NewsRecord::kFirstTroop), bomber);
    // The icon is the site's owner times 6 plus its kind: 1 * 6 + 2.
    EXPECT_EQ(ReadU16(news, NewsRecord::kSecondIcon), 1 * 6 + 2);
    EXPECT_NE(std::find(events.events.begin(), events.events.end(), "RefreshCampInfo"),
              events.events.end());
    EXPECT_EQ(MemberOf(bomber, 0).FireCounter(0), 4);
}

TEST_F(BombTest, AnAlliedTroopOnTheHexIsLeftAlone) {
    CountryCursor countries(tables);
    countries.Select(0);
    // Mask 0x03 sets the bits of countries 0 and 1, allying the bomber's country with the
    // target's.
    countries.SetAllianceMask(0x03);
    const TroopRecord before = Troop(target);
    ASSERT_EQ(Bomb(target, 99), 1);
    EXPECT_TRUE(events.fights.empty());
    // The allied target's record is compared whole against the copy taken before.
    EXPECT_EQ(Troop(target).bytes, before.bytes);
    EXPECT_EQ(Site().U8(SiteRecord::kOwner), 1);  // an allied site is not knocked out either
    EXPECT_TRUE(events.news.empty());
}

TEST_F(BombTest, AMissedSiteStaysAndOnlyTheBomberIsReported) {
    ASSERT_EQ(Bomb(kNoTroop, 99), 1);
    EXPECT_EQ(Site().U8(SiteRecord::kOwner), 1);
    EXPECT_TRUE(events.fights.empty());
    // A miss still plays the second pass of frames, but with no hex.
    EXPECT_EQ(events.frames[9].hex, 0xFFFF);
    ASSERT_EQ(events.news.size(), 1u);
    EXPECT_EQ(ReadU16(events.news[0].data(), NewsRecord::kValue), 0);

    // A neutral bomber is refused outright: returns 0 and writes nothing.
    Troop(bomber).SetCountry(4);
    const std::uint64_t before = Hash();
    EXPECT_EQ(Bomb(kNoTroop, 0), 0);
    EXPECT_EQ(Hash(), before);
}

TEST_F(AttackTest, TheAttackEvaluationAsksForOneWeaponType) {
    const std::uint16_t a = AddTroop(0, 5, 5, {kLauncher});
    const std::uint16_t b = AddTroop(1, 8, 5, {kTank});
    const std::uint64_t before = Hash();
    GameContext ctx(tables);
    // Weapon types 20 and 22 both reach distance 3 and are held by the launcher. Type 22 does not
    // reach 5, and type 21 is not held. A missing target gives 0, and the evaluation never writes
    // to the tables.
    EXPECT_EQ(EvaluateLaunchAttack(ctx, a, b, 3, 20), 1);
    EXPECT_EQ(EvaluateLaunchAttack(ctx, a, b, 3, 22), 1);
    EXPECT_EQ(EvaluateLaunchAttack(ctx, a, b, 5, 22), 0);  // the rocket reaches 4
    EXPECT_EQ(EvaluateLaunchAttack(ctx, a, b, 3, 21), 0);
    EXPECT_EQ(EvaluateLaunchAttack(ctx, a, kNoTroop, 3, 20), 0);
    EXPECT_EQ(Hash(), before);
}

// A news window that gives the save the news the fights posted.
class FightNewsWindow : public FightEvents {
  public:
    // Copies each recorded news into the save's records, starting at record first and advancing by
    // kNewsRecordSize per record.
    void NewsReload(std::uint32_t first, std::uint8_t* records) override {
        for (std::size_t i = 0; i < news.size(); ++i)
            std::memcpy(records + (first + i) * kNewsRecordSize, news[i].data(), kNewsRecordSize);
    }
};

// Every byte a member's attack or defence setting can hold is fought with: the attacker's first
// member fires (its front row setting 0) and every other setting of both sides is the byte
// under test, which the fight's record keeps as the member's action when it means nothing to
// the fight. The news keeps each fight's record, and the single-play save written after all
// 256 fights loads again with every one of them.
TEST_F(AttackTest, EverySettingByteFightsIntoASaveThatLoadsAgain) {
    testing::TempFolder dir;
    ScenarioHeaderCursor header(tables);
    header.SetDayLimit(30);
    header.SetDeployLimit(40);
    // Marks the game as single play before the save is written.
    WriteS32(tables.GetTableBase(TableId::GameSettings), GameSettingsRecord::kSinglePlay, 1);
    const std::uint16_t a = AddTroop(0, 5, 5, {kTank, kRifles, kTank, kRifles, kTank, kRifles});
    const std::uint16_t b = AddTroop(1, 6, 5, {kRifles, kTank, kRifles, kTank, kRifles, kTank});
    Sees(0, b);
    Sees(1, a);
    // Each fight starts from the same troops.
    std::uint8_t* troops = tables.GetTableBase(TableId::Troop);
    // Every fight below starts by restoring this copy of the troop table.
    const std::vector<std::uint8_t> fresh(troops, troops + kTroopTableLimit * kTroopRecordSize);

    FightNewsWindow window;
    GameContextEnv env = Env(0);
    env.events = &window;
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        std::copy(fresh.begin(), fresh.end(), troops);
        const auto v = static_cast<std::uint8_t>(value);
        for (int slot = 0; slot < 6; ++slot)
            for (int row = 0; row < 2; ++row) {
                // Only the attacker's first member keeps attack setting 0 in row 0 so that
                // something fires; every other setting of both sides is the byte under test.
                MemberOf(a, slot).SetAttack(row, slot == 0 && row == 0 ? 0 : v);
                MemberOf(b, slot).SetDefence(row, v);
            }
        GameContext ctx(tables, env);
        ASSERT_EQ(ExecAttack(ctx, a, b, random), 1);
        ASSERT_EQ(window.news.size(), std::size_t(value) + 1);
        const auto& news = *reinterpret_cast<const NewsRecord*>(window.news.back().data());
        ASSERT_EQ(news.Kind(), kNewsAttacked);
        // 0 and 1 choose a weapon, 2 holds fire; any other byte but 255 (none: 0) stays.
        if (value < 3 || value == 255) continue;
        const auto& fight = *reinterpret_cast<const BattleRecord*>(news.FightRecord());
        // Slot 0 of side A is skipped because it fires rather than keeping v.
        for (int slot = 1; slot < 6; ++slot) EXPECT_EQ(fight.Side(0).Member(slot).Action(), v);
        for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(fight.Side(1).Member(slot).Action(), v);
    }

    const std::string path = dir.File("fought.ddg");
    ASSERT_TRUE(WriteSaveGame(tables, window, path));
    // The save holds the news, so its size is the size with news included.
    ASSERT_EQ(dir.Get("fought.ddg").size(), kSaveFileWithNewsSize);
    testing::GameEventsRecorder events;
    const FileStatus loaded = LoadSaveGameFile(tables, events, path);
    ASSERT_TRUE(loaded) << loaded.error;
    // The loader reports all 256 news, each identical to what the fights posted.
    ASSERT_EQ(events.newsAdded.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(std::memcmp(events.newsAdded[i].data(), window.news[i].data(), kNewsRecordSize),
                  0)
            << "news " << i;
}

}  // namespace
}  // namespace zv::rules::battletest
