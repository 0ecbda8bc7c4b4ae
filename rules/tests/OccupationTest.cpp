/*
 * Tests how a troop occupies a site and how sites pay their owners, on the OrdersWorld fixture.
 * OccupationTest reads site records (8 bytes apart), a country's captured supplies (86-byte
 * country records) and posted news straight from the tables. Each test builds a map, calls Ready,
 * then runs ExecOccupy on a Shadow context, which changes only the shadow tables and fires no
 * events, or on a Live context, which changes the live tables and posts news. IncomeTest builds
 * five sites in its constructor and checks daily income, the funds cap, the clock and the country
 * statistic queries against them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/countries/Income.h"
#include "rules/records/NewsRecord.h"
#include "rules/search/SupplyNetwork.h"
#include "rules/tests/TroopOrdersFixture.h"
#include "rules/troops/Occupation.h"

namespace zv::rules::orderstest {
namespace {

using Events = std::vector<std::string>;

// Site kinds of the rule set: income 100 - 10 x kind, capture 200 - 20 x kind, destroy
// 190 - 20 x kind, supplies 10 x (kind + 1).
class OccupationTest : public OrdersWorld {
  protected:
    const SiteRecord& Site(std::uint16_t s, TableId table = TableId::Site) {
        // Site records sit 8 bytes apart from the table base; the table argument picks the live or
        // the shadow site table.
        return *reinterpret_cast<const SiteRecord*>(tables.GetTableBase(table) + 8 * s);
    }
    std::int32_t Supplies(std::uint8_t c) {
        // Captured supplies are read as a signed 32-bit field of the country record at an 86-byte
        // stride.
        return ReadS32(tables.GetTableBase(TableId::Country) + 86 * c,
                       CountryRecord::kCapturedSupplies);
    }
    const NewsRecord& Posted(std::size_t i) {
        // at() throws when fewer than i + 1 news were posted, so a missing news fails the test
        // rather than reading stray memory.
        return *reinterpret_cast<const NewsRecord*>(events.newsPosted.at(i).data());
    }
};

TEST_F(OccupationTest, AnEnemyCapitalFallsAsALargeCity) {
    // A kind 0 site of country 1 at (8, 8), the hex the raider of country 0 stands on.
    const std::uint16_t capital = map.AddSite(0, 1, 8, 8);
    const std::uint16_t raider = map.AddTroop(0, 8, 8, {kInfantry});
    // Day 1, hour 2, minute 3 becomes TimeHours 1 * 24 + 2 = 26 and Minute 3 on the news.
    map.Clock(1, 2, 3);
    Ready();
    // The icon is set after Ready, so the news must copy the troop's icon as it stands at the time
    // of occupation.
    TroopAtIndex(raider).SetU16(TroopRecord::kIcon, 3);

    EXPECT_EQ(ExecOccupy(*Live(), raider), 1);
    const SiteRecord& s = Site(capital);
    EXPECT_EQ(s.U8(SiteRecord::kOwner), 0);
    EXPECT_EQ(s.U8(SiteRecord::kKind), 1);
    // Capture durability 200 - 20 x 1 = 180 and destroy durability 190 - 20 x 1 = 170 are the
    // large city's (kind 1) values.
    EXPECT_EQ(s.U8(SiteRecord::kCaptureDurability), 180) << "the table value of a large city";
    EXPECT_EQ(s.U8(SiteRecord::kDestroyDurability), 170);
    EXPECT_EQ(Funds(0), 10000 + 100) << "the bonus is the income of the capital it was";
    // Supplies 10 x (1 + 1) = 20 come from the new kind, while the bonus of 100 came from the old
    // kind 0.
    EXPECT_EQ(Supplies(0), 20) << "the supplies of the large city it is";
    EXPECT_EQ(Funds(1), 10000);

    ASSERT_EQ(events.newsPosted.size(), 1u);
    const NewsRecord& news = Posted(0);
    EXPECT_EQ(news.Kind(), kNewsOccupied);
    EXPECT_EQ(news.SubIndex(), 6 * 1 + 0);
    EXPECT_EQ(news.HexX(), 8);
    EXPECT_EQ(news.Value(), 100);
    EXPECT_EQ(news.Country(), 0);
    EXPECT_EQ(news.FirstTroop(), raider);
    EXPECT_EQ(news.FirstIcon(), 3);
    EXPECT_EQ(news.TimeHours(), 1 * 24 + 2);
    EXPECT_EQ(news.Minute(), 3);
    EXPECT_EQ(events.events.back(), "RefreshCampInfo");
}

TEST_F(OccupationTest, ANeutralCapitalStaysACapital) {
    // The same kind 0 site, but owned by the neutral country, so capture does not demote it.
    const std::uint16_t capital = map.AddSite(0, kNeutralCountry, 8, 8);
    const std::uint16_t raider = map.AddTroop(0, 8, 8, {kInfantry});
    Ready();
    EXPECT_EQ(ExecOccupy(*Live(), raider), 1);
    EXPECT_EQ(Site(capital).U8(SiteRecord::kKind), 0);
    // 200 - 20 x 0 = 200: the capital's own capture durability.
    EXPECT_EQ(Site(capital).U8(SiteRecord::kCaptureDurability), 200);
    EXPECT_EQ(Site(capital).U8(SiteRecord::kSupplied), 1) << "its new owner's network reaches it";
}

TEST_F(OccupationTest, TheLoserHearsOfItAndTheShadowHearsNothing) {
    const std::uint16_t town = map.AddSite(3, 0, 8, 8);
    const std::uint16_t raider = map.AddTroop(1, 8, 8, {kInfantry});
    Ready();
    // The shadow run changes the shadow site's owner only; the live owner and the event list stay
    // untouched until the live run.
    EXPECT_EQ(ExecOccupy(*Shadow(), raider), 1);
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(Site(town, TableId::ShadowSite).U8(SiteRecord::kOwner), 1);
    EXPECT_EQ(Site(town).U8(SiteRecord::kOwner), 0);

    EXPECT_EQ(ExecOccupy(*Live(), raider), 1);
    ASSERT_EQ(events.newsPosted.size(), 1u);
    EXPECT_EQ(Posted(0).Kind(), kNewsSiteTaken);
    EXPECT_EQ(Posted(0).Country(), 0);
    // SubIndex is the site kind, 3; the bonus is its income 100 - 10 x 3 = 70, paid to the taker,
    // country 1.
    EXPECT_EQ(Posted(0).SubIndex(), 3);
    EXPECT_EQ(Funds(1), 10000 + 70);
}

TEST_F(OccupationTest, PerformanceFlagsDecideBonusAndSupplies) {
    // An airport (kind 4) and a port (kind 5), both of country 1, each under one of country 0's
    // troops.
    const std::uint16_t airport = map.AddSite(4, 1, 8, 8);
    const std::uint16_t port = map.AddSite(5, 1, 20, 8);
    const std::uint16_t a = map.AddTroop(0, 8, 8, {kInfantry});
    const std::uint16_t b = map.AddTroop(0, 20, 8, {kInfantry});
    Ready();
    auto ctx = Live();
    EXPECT_EQ(ExecOccupy(*ctx, a), 1);
    EXPECT_EQ(Funds(0), 10000) << "an airport pays no bonus";
    // The airport credits supplies 10 x (4 + 1) = 50 but no bonus; the port credits neither, yet
    // both change owner.
    EXPECT_EQ(Supplies(0), 50);
    EXPECT_EQ(ExecOccupy(*ctx, b), 1);
    EXPECT_EQ(Funds(0), 10000);
    EXPECT_EQ(Supplies(0), 50) << "a port credits nothing";
    EXPECT_EQ(Site(port).U8(SiteRecord::kOwner), 0);
    EXPECT_EQ(Site(airport).U8(SiteRecord::kOwner), 0);
}

TEST_F(OccupationTest, OwnAlliedOrMissingSitesAreNotTaken) {
    map.AddSite(2, 0, 4, 4);
    map.AddSite(2, 1, 6, 6);
    // Mask 0x03 holds countries 0 and 1, so country 1's site is allied ground for country 0's
    // troop.
    map.Alliance(1, 0x03);
    const std::uint16_t onOwn = map.AddTroop(0, 4, 4, {kInfantry});
    const std::uint16_t onAllied = map.AddTroop(0, 6, 6, {kInfantry});
    const std::uint16_t onNothing = map.AddTroop(0, 7, 7, {kInfantry});
    Ready();
    // The live-table hash taken before the calls proves that every refusal, kNoTroop included,
    // left the tables unchanged.
    const std::uint64_t before = tables.HashLiveTables();
    auto ctx = Live();
    for (std::uint16_t t : {onOwn, onAllied, onNothing, kNoTroop}) {
        EXPECT_EQ(ExecOccupy(*ctx, t), 0) << t;
    }
    EXPECT_EQ(tables.HashLiveTables(), before);
    EXPECT_TRUE(events.events.empty());
}

// Country 0's road from its capital runs through its ally's town to a town of its own. When an
// enemy takes the ally's town, the road is cut for country 0 too, though it neither lost nor took
// the site: its network and its town's supplied flag change, on the shadow and on the live tables.
TEST_F(OccupationTest, ACaptureCutsTheRoadOfTheOldOwnersAllies) {
    // Country 2 gets funds and state 1 so its troop can take part as the enemy of both allies.
    map.Country(2, 10000);
    CountryCursor countries(tables);
    countries.Select(2);
    countries.SetState(1);
    map.Alliance(0, 0x03).Alliance(1, 0x03);
    std::vector<std::pair<int, int>> road;
    // The road runs from x = 2 to 12 on row 4: capital at 2, the ally's town at 7, country 0's own
    // town at 12.
    for (int x = 2; x <= 12; ++x) road.emplace_back(x, 4);
    map.RoadPath(road);
    map.AddSite(0, 0, 2, 4);
    const std::uint16_t alliedTown = map.AddSite(3, 1, 7, 4);
    const std::uint16_t ownTown = map.AddSite(3, 0, 12, 4);
    const std::uint16_t raider = map.AddTroop(2, 7, 4, {kInfantry});
    Ready();
    for (TableId table : {TableId::Site, TableId::ShadowSite}) {
        ASSERT_EQ(Site(ownTown, table).U8(SiteRecord::kSupplied), 1)
            << "the ally's town carries the road";
    }

    EXPECT_EQ(ExecOccupy(*Shadow(), raider), 1);
    EXPECT_EQ(Site(alliedTown, TableId::ShadowSite).U8(SiteRecord::kOwner), 2);
    EXPECT_EQ(Site(ownTown, TableId::ShadowSite).U8(SiteRecord::kSupplied), 0);
    // After the shadow capture the live flag is still 1; it changes only when the live context
    // runs the same order.
    EXPECT_EQ(Site(ownTown).U8(SiteRecord::kSupplied), 1) << "the live tables wait for the journal";

    auto live = Live();
    EXPECT_EQ(ExecOccupy(*live, raider), 1);
    EXPECT_EQ(Site(ownTown).U8(SiteRecord::kSupplied), 0);
    ASSERT_TRUE(live->SelectHexInfoXY(10, 4));
    // Hex (10, 4) lies between the lost town at 7 and the own town at 12, so it drops out of
    // country 0's network.
    EXPECT_EQ(live->GetHexCountryByte2(0), 0) << "the road behind the lost town left the network";
}

TEST_F(OccupationTest, TheBonusNeverPassesTheFundsCap) {
    map.AddSite(0, 1, 8, 8);
    const std::uint16_t raider = map.AddTroop(0, 8, 8, {kInfantry});
    Ready();
    // 30 below the cap plus the capital's bonus of 100 would pass the cap, so funds stop at
    // kMaxFunds.
    SetFunds(0, kMaxFunds - 30);
    EXPECT_EQ(ExecOccupy(*Live(), raider), 1);
    EXPECT_EQ(Funds(0), kMaxFunds);
}

class IncomeTest : public OrdersWorld {
  protected:
    // Country 0 owns 100 + 80 + 80 = 260 of income, country 1 owns 50, and the kind 3 site at (8,
    // 8) is marked neutral.
    IncomeTest() {
        map.AddSite(0, 0, 2, 2);   // 100
        map.AddSite(2, 0, 4, 4);   // 80
        map.AddSite(2, 0, 6, 6);   // 80
        map.AddSite(5, 1, 20, 2);  // 50
        map.AddSite(3, 4, 8, 8);   // neutral
        Ready();
    }
};

TEST_F(IncomeTest, SitesPayTheirOwnersOnceADay) {
    SetFunds(1, kMaxFunds - 1000);
    // The snapshot is taken after the funds are set and before any income, so the shadow countries
    // keep the pre-income funds checked below.
    SnapshotGameBlocks(tables);
    AddSiteIncome(*Live());
    EXPECT_EQ(Funds(0), 10000 + 260);
    // kMaxFunds - 1000 + 50 = kMaxFunds - 950, and a second day gives - 900: income is added once
    // per call.
    EXPECT_EQ(Funds(1), kMaxFunds - 950);
    AddSiteIncome(*Live());
    EXPECT_EQ(Funds(1), kMaxFunds - 900);

    // The shadow pays from its own sites, into its own countries.
    SiteCursor(tables, TableId::ShadowSite).ChangeSite(1, 2, 1);
    AddSiteIncome(*Shadow());
    EXPECT_EQ(Funds(0, TableId::ShadowCountry), 10000 + 180);
    EXPECT_EQ(Funds(1, TableId::ShadowCountry), kMaxFunds - 1000 + 130);
}

TEST_F(IncomeTest, IncomeStopsAtTheCap) {
    SetFunds(0, 999999000);
    AddSiteIncome(*Live());
    // 999999000 + 260 stays below the cap; starting from 999999900, adding 260 would pass it, so
    // funds stop at kMaxFunds.
    EXPECT_EQ(Funds(0), 999999260);
    SetFunds(0, 999999900);
    AddSiteIncome(*Live());
    EXPECT_EQ(Funds(0), kMaxFunds);
    EXPECT_EQ(AddToFunds(kMaxFunds, 5000), kMaxFunds);
    // Funds below zero are accepted as a start: -20 + 5 = -15.
    EXPECT_EQ(AddToFunds(-20, 5), -15);
}

TEST_F(IncomeTest, TheClockIsSetWhole) {
    EXPECT_EQ(SetClock(*Live(), 4, 23, 59, 0), 1);
    ScenarioHeaderCursor header(tables);
    EXPECT_EQ(header.GetDay(), 4);
    EXPECT_EQ(header.GetHour(), 23);
    EXPECT_EQ(header.GetMinute(), 59);
    EXPECT_EQ(header.GetDaytime(), 0);
}

TEST_F(IncomeTest, CountryStatistics) {
    map.AddTroop(0, 3, 3, {kInfantry, kHeadquarters});
    map.AddTroop(0, 3, 4, {kHeadquarters});
    map.AddTroop(0, 3, 5, {kInfantry});
    map.AddTroop(1, 9, 5, {kGunship});
    map.DeploymentArea(0, 0, 3, 1, 1);
    map.AddForceTroop(1, {kInfantry});
    map.AddForceTroop(1, {kBoat});
    {
        CountryCursor countries(tables);
        countries.Select(1);
        // Mask 0x06 for country 1, read back below; an unknown country such as 9 gives 0 and a
        // null participation text.
        countries.SetAllianceMask(0x06);
        countries.Select(2);
        countries.SetParticipation(0);
    }

    EXPECT_EQ(GetCountryFunds(tables, 0), 10000);
    EXPECT_EQ(GetCountryIncome(tables, 0), 260);
    // Two kind 2 sites of country 0 at 80 each give 160.
    EXPECT_EQ(GetIncomeFromSiteKind(tables, 0, 2), 160);
    EXPECT_EQ(GetSiteKindIncome(tables, 3, 5), 50);
    EXPECT_EQ(CountSitesOfKind(tables, 0, 2), 2);
    // The one kind 3 site belongs to owner 4, the site marked neutral.
    EXPECT_EQ(CountSitesOfKind(tables, 4, 3), 1);
    EXPECT_EQ(CountSitesOfKindFlagged(tables, 0, 0), 1);
    // Country 0's cities are not on a road network, so the flagged count finds only its capital.
    EXPECT_EQ(CountSitesOfKindFlagged(tables, 0, 2), 0) << "cities off the road network";
    EXPECT_EQ(CountCountryHqTroops(tables, 0), 2);
    EXPECT_EQ(CountCountryHexes(tables, 1), 8);
    EXPECT_EQ(GetForceTroopCount(tables, 1), 2);
    EXPECT_EQ(GetForceTroopCount(tables, 0), 0);
    EXPECT_STREQ(GetCountryParticipationText(tables, 0), "参戦国");
    EXPECT_STREQ(GetCountryParticipationText(tables, 2), "不参戦");
    EXPECT_EQ(GetCountryParticipationText(tables, 9), nullptr);
    EXPECT_EQ(GetCountryAllianceMask(tables, 1), 0x06);
    EXPECT_EQ(GetCountryAllianceMask(tables, 9), 0);
    // Category 7 counts all three map troops of country 0; category 3 only the one on the ground
    // without a headquarters member, category 4 the two with one.
    EXPECT_EQ(CountCountryTroopsByCategory(tables, 0, 7), 3);
    EXPECT_EQ(CountCountryTroopsByCategory(tables, 0, 3), 1) << "on the ground, no headquarters";
    EXPECT_EQ(CountCountryTroopsByCategory(tables, 0, 4), 2) << "with a headquarters member";
    EXPECT_EQ(CountCountryTroopsByCategory(tables, 0, 5), 0) << "no ships";
    EXPECT_EQ(CountCountryTroopsByCategory(tables, 1, 2), 1) << "the gunship is a helicopter";
    EXPECT_EQ(CountCountryTroopsByCategory(tables, 1, 3), 0);
}

TEST_F(IncomeTest, TroopCategoriesCountTheMapTroopsAndSplitByHeadquarters) {
    const std::uint16_t gunship = map.AddTroop(1, 9, 5, {kGunship});
    map.AddTroop(1, 9, 6, {kGunship, kHeadquarters});  // flies low: the first member decides
    map.AddTroop(1, 9, 7, {kHeadquarters});
    // A launched part of country 1 among troops 160-254 is not a map troop.
    TroopAtIndex(kMapTroopCount) = TroopAtIndex(gunship);

    struct Case {
        std::uint8_t country;
        int category;
        int expected;
    };
    // The helicopter with a headquarters member counts as a helicopter, not as a headquarters.
    for (const Case& c : {Case{1, 7, 3}, Case{1, 2, 2}, Case{1, 3, 0}, Case{1, 4, 1}, Case{1, 5, 0},
                          Case{5, 3, 0}, Case{5, 4, 1}, Case{0, 3, 0}, Case{1, 1, 0}}) {
        EXPECT_EQ(CountCountryTroopsByCategory(tables, c.country, c.category), c.expected)
            << "country " << int(c.country) << " category " << c.category;
    }
}

}  // namespace
}  // namespace zv::rules::orderstest
