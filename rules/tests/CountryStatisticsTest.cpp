/*
 * Tests the per-country statistics table: four records of 44 bytes, 176 bytes in all. Each record
 * holds clock hours as day × 24 + hour at offset 0, the minute at 2, site counts by kind at 4 and
 * supplied counts at 10. It also holds funds at 16, a signed running total at 20, and start,
 * by-kind, end and lost counts in five-byte rows at 24, 29, 34 and 39. Every row is indexed by
 * altitude class minus 1. Each test installs the basic rules, places troops and sites, then
 * compares raw bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rules/countries/CountryStatistics.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/testing/MapBuilder.h"
#include "rules/testing/RuleTableWriter.h"

namespace zv::rules {
namespace {

using testing::MapBuilder;
using testing::RuleTableWriter;

constexpr int kInfantry = 0;  // altitude class 3
constexpr int kGunship = 1;   // altitude class 2
constexpr int kBoat = 2;      // altitude class 4

class CountryStatisticsTest : public ::testing::Test {
  protected:
    // The comma expression installs the basic rules into tables before MapBuilder is built over
    // them.
    CountryStatisticsTest() : map((RuleTableWriter::Basic().InstallInto(tables), tables)) {}

    const std::uint8_t* Stats(int country) {
        return tables.GetTableBase(TableId::CountryStats) + 44 * country;
    }
    // State 1 lets losses be counted; the fallen-country case below uses state 3, which stops
    // them.
    void SetCountryState(std::uint8_t country, std::uint8_t state) {
        CountryCursor cursor(tables);
        cursor.Select(country);
        cursor.SetState(state);
    }

    TableDirectory tables;
    MapBuilder map;
};

TEST_F(CountryStatisticsTest, EndStateRecordsClockSitesFundsAndTroopsAtTheirOffsets) {
    map.Clock(2, 13, 45).Country(1, 123456);
    // AddSite takes the kind first and the owner second, so country 1 owns sites of kinds 0, 2, 2
    // and 1, which gives counts {1,1,2}.
    map.AddSite(0, 1, 1, 1);
    map.AddSite(2, 1, 2, 2);
    map.AddSite(2, 1, 3, 3);
    map.AddSite(1, 1, 4, 4);  // a large city starts supplied
    map.AddSite(2, 0, 5, 5);  // another owner
    map.AddTroop(1, 1, 1, {kInfantry});
    map.AddTroop(1, 1, 2, {kInfantry});
    map.AddTroop(1, 1, 3, {kBoat});
    map.AddTroop(0, 1, 4, {kGunship});
    std::memset(tables.GetTableBase(TableId::CountryStats) + 44, 0xEE, 44);

    EXPECT_EQ(RecordCountryEndState(tables, 1), 1);
    const std::uint8_t* s = Stats(1);
    EXPECT_EQ(ReadU16(s, 0), 2 * 24 + 13);
    EXPECT_EQ(s[2], 45);
    EXPECT_EQ(s[3], 0xEE);  // the outcome is the frame's business
    const std::uint8_t sites[6] = {1, 1, 2, 0, 0, 0};
    const std::uint8_t supplied[6] = {0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s + 4, sites, 6), 0);
    EXPECT_EQ(std::memcmp(s + 10, supplied, 6), 0);
    EXPECT_EQ(ReadS32(s, 16), 123456);
    // Country 1's two infantry (class 3) go to index 2 and its boat (class 4) to index 3. The
    // gunship belongs to country 0.
    const std::uint8_t atEnd[5] = {0, 0, 2, 1, 0};
    EXPECT_EQ(std::memcmp(s + 34, atEnd, 5), 0);
    EXPECT_EQ(s[20], 0xEE);  // the running total stays

    // Outside the four countries nothing is written (table 25 holds four records).
    const std::uint64_t before = tables.HashTables({TableId::CountryStats});
    EXPECT_EQ(RecordCountryEndState(tables, 4), 0);
    EXPECT_EQ(tables.HashTables({TableId::CountryStats}), before);
}

TEST_F(CountryStatisticsTest, LossesCountUnderTheAltitudeClassOnceTheGameRuns) {
    const std::uint16_t gunship = map.AddTroop(0, 1, 1, {kGunship});
    const std::uint16_t boat = map.AddTroop(0, 1, 2, {kBoat});
    struct Case {
        const char* name;
        std::uint8_t day, hour, minute;
        std::uint8_t state;
        std::uint16_t troop;
        int lostOffset;  // -1: nothing counted
    };
    // As these cases show, a loss counts once the day or the minute is nonzero; an hour on its own
    // at minute 0 does not.
    const Case cases[] = {
        {.name = "before the first step",
         .day = 0,
         .hour = 0,
         .minute = 0,
         .state = 1,
         .troop = gunship,
         .lostOffset = -1},
        {.name = "an hour in, minute 0",
         .day = 0,
         .hour = 5,
         .minute = 0,
         .state = 1,
         .troop = gunship,
         .lostOffset = -1},
        {.name = "first minute",
         .day = 0,
         .hour = 0,
         .minute = 1,
         .state = 1,
         .troop = gunship,
         .lostOffset = 39 + 1},
        {.name = "day 1",
         .day = 1,
         .hour = 0,
         .minute = 0,
         .state = 1,
         .troop = boat,
         .lostOffset = 39 + 3},
        {.name = "fallen country",
         .day = 2,
         .hour = 3,
         .minute = 4,
         .state = 3,
         .troop = boat,
         .lostOffset = -1},
        {.name = "no such troop",
         .day = 2,
         .hour = 3,
         .minute = 4,
         .state = 1,
         .troop = 300,
         .lostOffset = -1},
    };
    for (const Case& c : cases) {
        // Zeroes all four records in each case, so the scan can require exactly one byte set
        // across the table.
        std::memset(tables.GetTableBase(TableId::CountryStats), 0, 176);
        map.Clock(c.day, c.hour, c.minute);
        SetCountryState(0, c.state);
        CountTroopLost(tables, 0, c.troop);
        for (int i = 0; i < 176; ++i) {
            const int expected = (i == c.lostOffset) ? 1 : 0;
            ASSERT_EQ(tables.GetTableBase(TableId::CountryStats)[i], expected)
                << c.name << " byte " << i;
        }
    }
}

TEST_F(CountryStatisticsTest, CountersAreBytesThatWrap) {
    const std::uint16_t t = map.AddTroop(2, 1, 1, {kInfantry});
    std::uint8_t* s = tables.GetTableBase(TableId::CountryStats) + 2 * 44;
    // The infantry's by-kind counter goes from 254 to 255 and then wraps to 0, without carrying
    // into the bytes on either side.
    s[29 + 2] = 254;
    CountTroopByKind(tables, 2, t);
    EXPECT_EQ(s[29 + 2], 255);
    CountTroopByKind(tables, 2, t);
    EXPECT_EQ(s[29 + 2], 0);
    EXPECT_EQ(s[29 + 1], 0);
    EXPECT_EQ(s[29 + 3], 0);
}

TEST_F(CountryStatisticsTest, TroopsWithoutAClassCountNowhere) {
    // A troop whose class is 0 would land in another counter; it is not counted at all.
    TroopCursor cursor(tables);
    // The reset troop has no member, so it has no class. Country 7 is outside the table too.
    cursor.Select(5);
    cursor.ResetCurrentTroop();
    cursor.SetSlotByte(0);
    cursor.SetCountry(0);
    map.Clock(1, 0, 0);
    const std::uint64_t before = tables.HashTables({TableId::CountryStats});
    CountTroopByKind(tables, 0, 5);
    CountTroopLost(tables, 0, 5);
    CountTroopByKind(tables, 7, 5);
    EXPECT_EQ(tables.HashTables({TableId::CountryStats}), before);
}

TEST_F(CountryStatisticsTest, TotalsAndStartCounts) {
    // The running total is a signed 32-bit sum, 500 − 200 = 300. It survives InitCountryStatistics
    // below.
    AddCountryStatTotal(tables, 3, 500);
    AddCountryStatTotal(tables, 3, -200);
    EXPECT_EQ(ReadS32(Stats(3), 20), 300);

    map.AddTroop(1, 1, 1, {kInfantry});
    map.AddTroop(1, 1, 2, {kGunship});
    map.AddTroop(3, 1, 3, {kBoat});
    std::memset(tables.GetTableBase(TableId::CountryStats), 0x77, 44);
    // Record 0 is filled with 0x77 and comes back fully zeroed. Country 1's infantry and gunship
    // set start counts at classes 3 and 2.
    InitCountryStatistics(tables);
    const std::uint8_t first[44] = {};
    EXPECT_EQ(std::memcmp(Stats(0), first, 44), 0);
    const std::uint8_t red[5] = {0, 1, 1, 0, 0};
    EXPECT_EQ(std::memcmp(Stats(1) + 24, red, 5), 0);
    EXPECT_EQ(Stats(3)[24 + 3], 1);
    EXPECT_EQ(ReadS32(Stats(3), 20), 300);
}

// At game start each country counts its troops among the first 160 by altitude class, the
// fifth (under water) as well as the first.
TEST_F(CountryStatisticsTest, StartCountsOfEveryAltitudeClass) {
    // A fighter of class 1 and a submarine of class 5 are built as copies of the gunship and the
    // boat. byClass maps class to unit, with entry 0 unused.
    RuleTableWriter w = RuleTableWriter::Basic();
    const int fighter = static_cast<int>(w.unitInfos.size());
    const int byClass[6] = {-1, fighter, kGunship, kInfantry, kBoat, fighter + 1};
    UnitInfoRecord& high = w.AddUnitInfo("戦闘機");
    high = w.unitInfos[kGunship];
    high.SetU8(UnitInfoRecord::kAltitudeClass, 1);
    UnitInfoRecord& deep = w.AddUnitInfo("潜水艦");
    deep = w.unitInfos[kBoat];
    deep.SetU8(UnitInfoRecord::kAltitudeClass, 5);
    w.InstallInto(tables);

    // Country 2: k troops of class k; country 3: one submarine only.
    int y = 0;
    // Row k − 1 gets k troops of class k, so country 2's start counts read 1 to 5.
    for (int k = 1; k <= 5; ++k) {
        for (int n = 0; n < k; ++n) map.AddTroop(2, 1 + n, y, {byClass[k]});
        ++y;
    }
    map.AddTroop(3, 1, y, {byClass[5]});
    // The 0x77 fill shows the write stays within bytes 24 to 28 and that country 1 is reset to
    // zeros.
    std::memset(tables.GetTableBase(TableId::CountryStats), 0x77, 4 * 44);
    RecordStartTroopCounts(tables);
    const std::uint8_t two[5] = {1, 2, 3, 4, 5};
    const std::uint8_t three[5] = {0, 0, 0, 0, 1};
    const std::uint8_t none[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(Stats(2) + 24, two, 5), 0);
    EXPECT_EQ(std::memcmp(Stats(3) + 24, three, 5), 0);
    EXPECT_EQ(std::memcmp(Stats(1) + 24, none, 5), 0);
    EXPECT_EQ(Stats(2)[23], 0x77) << "the bytes before the start counts stay";
    EXPECT_EQ(Stats(2)[29], 0x77) << "the bytes after them stay";
}

}  // namespace
}  // namespace zv::rules
