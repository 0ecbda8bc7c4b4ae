/*
 * Keeps the per-country result records of table 25, one for each country below kCountryStatsCount,
 * reached by GetCountryStats at a fixed stride of kCountryTable25RecordSize. InitCountryStatistics
 * zeroes the first record and takes the starting troop counts. During play, CountTroopByKind,
 * CountTroopLost and AddCountryStatTotal bump counters, and RecordCountryEndState stamps the final
 * time, site, fund and troop counts. Troop counters are keyed by altitude class 1 to
 * kStatAltitudeClasses, taken from a TroopCursor. Site counts are keyed by kind and come from a
 * direct scan of the live site table.
 */
#include "rules/countries/CountryStatistics.h"

#include <cstring>

#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"

namespace zv::rules {

namespace {

// Record 0 of the live scenario header; day, hour and minute are read from it by byte offset.
const std::uint8_t* Header(TableDirectory& tables) {
    return tables.GetTableBase(TableId::ScenarioHeader);
}

// No bounds check here: callers reach this only after GetCountryStats has accepted the country.
const std::uint8_t* CountryBytes(TableDirectory& tables, std::uint8_t country) {
    return tables.GetTableBase(TableId::Country) + country * sizeof(CountryRecord);
}

// Sites of a kind owned by the country; only supplied ones when `supplied`.
std::uint8_t CountOwnedSites(TableDirectory& tables, std::uint8_t country, int kind,
                             bool supplied) {
    // Scans all kSiteCount records, whatever the table's record count says.
    const std::uint8_t* sites = tables.GetTableBase(TableId::Site);
    int count = 0;
    for (int s = 0; s < kSiteCount; ++s) {
        const std::uint8_t* site = sites + s * sizeof(SiteRecord);
        if (site[SiteRecord::kKind] != kind || site[SiteRecord::kOwner] != country) continue;
        if (supplied && site[SiteRecord::kSupplied] == 0) continue;
        ++count;
    }
    // Narrowed to one byte to fit the stats field; a count above 255 keeps only its low byte.
    return static_cast<std::uint8_t>(count);
}

// The altitude class of a troop, refreshed from its members; 0 when it cannot be selected.
int TroopAltitudeClass(TableDirectory& tables, std::uint16_t troop) {
    // A local cursor, so no caller's cursor selection moves.
    TroopCursor cursor(tables);
    if (!cursor.Select(troop)) return 0;
    return cursor.RefreshAltitudeClass();
}

// Class 0 is excluded, and so is anything above kStatAltitudeClasses; TroopAltitudeClass gives
// class 0 for an unselectable troop.
bool IsCountedClass(int k) {
    return k >= 1 && k <= kStatAltitudeClasses;
}

}  // namespace

CountryTable25Record* GetCountryStats(TableDirectory& tables, std::uint8_t country) {
    // Only countries below kCountryStatsCount have a record; the callers here that can get null
    // check it before writing.
    if (country >= kCountryStatsCount) return nullptr;
    return reinterpret_cast<CountryTable25Record*>(tables.GetTableBase(TableId::CountryStats) +
                                                   country * kCountryTable25RecordSize);
}

int RecordCountryEndState(TableDirectory& tables, std::uint8_t country) {
    CountryTable25Record* stats = GetCountryStats(tables, country);
    if (!stats) return 0;
    const std::uint8_t* header = Header(tables);
    // Hours are counted from the start of day 0: day 2, hour 5 gives 2 * 24 + 5 = 53.
    stats->SetEndHours(static_cast<std::uint16_t>(header[ScenarioHeaderRecord::kDay] * 24 +
                                                  header[ScenarioHeaderRecord::kHour]));
    stats->SetEndMinute(header[ScenarioHeaderRecord::kMinute]);
    // Two scans per kind: first all owned sites, then only those with a nonzero supplied byte.
    for (int kind = 0; kind < kStatSiteKinds; ++kind) {
        stats->SetSitesAtEnd(kind, CountOwnedSites(tables, country, kind, false));
        stats->SetSuppliedSitesAtEnd(kind, CountOwnedSites(tables, country, kind, true));
    }
    // Funds are read straight from the live country record as a signed 32-bit value.
    stats->SetFundsAtEnd(ReadS32(CountryBytes(tables, country), CountryRecord::kFunds));
    TroopCursor cursor(tables);
    // Class 0 is not stored, and one cursor serves every class.
    for (int k = 1; k <= kStatAltitudeClasses; ++k) {
        stats->SetTroopsAtEnd(k, static_cast<std::uint8_t>(cursor.CountTroopsByAltitude(
                                     country, static_cast<std::uint8_t>(k))));
    }
    return 1;
}

void CountTroopByKind(TableDirectory& tables, std::uint8_t country, std::uint16_t troop) {
    CountryTable25Record* stats = GetCountryStats(tables, country);
    if (!stats) return;
    // The troop must still be selectable when this is called; otherwise it falls into class 0 and
    // nothing is counted.
    const int k = TroopAltitudeClass(tables, troop);
    if (!IsCountedClass(k)) return;
    stats->SetTroopsProduced(k, static_cast<std::uint8_t>(stats->TroopsProduced(k) + 1));
}

void CountTroopLost(TableDirectory& tables, std::uint8_t country, std::uint16_t troop) {
    const std::uint8_t* header = Header(tables);
    // Only day and minute are tested: day 0, hour 3, minute 0 still counts as the very start, and
    // nothing is recorded.
    if (header[ScenarioHeaderRecord::kDay] == 0 && header[ScenarioHeaderRecord::kMinute] == 0) {
        return;
    }
    // This runs before CountryBytes, so an out-of-range country never indexes the country table.
    CountryTable25Record* stats = GetCountryStats(tables, country);
    if (!stats) return;
    // A country whose state byte is 3 records no losses.
    if (CountryBytes(tables, country)[CountryRecord::kState] == 3) return;
    const int k = TroopAltitudeClass(tables, troop);
    if (!IsCountedClass(k)) return;
    stats->SetTroopsLost(k, static_cast<std::uint8_t>(stats->TroopsLost(k) + 1));
}

// The sum is done in unsigned arithmetic, where overflow is defined: a total of 2147483647 plus 1
// becomes -2147483648.
void AddCountryStatTotal(TableDirectory& tables, std::uint8_t country, std::int32_t value) {
    CountryTable25Record* stats = GetCountryStats(tables, country);
    if (!stats) return;
    // Wrapping addition, as the 32-bit field does.
    stats->SetTotal(static_cast<std::int32_t>(static_cast<std::uint32_t>(stats->Total()) +
                                              static_cast<std::uint32_t>(value)));
}

void RecordStartTroopCounts(TableDirectory& tables) {
    TroopCursor cursor(tables);
    // c stays below kCountryStatsCount, so GetCountryStats cannot return null here and no check is
    // needed.
    for (std::uint8_t c = 0; c < kCountryStatsCount; ++c) {
        CountryTable25Record* stats = GetCountryStats(tables, c);
        for (int k = 1; k <= kStatAltitudeClasses; ++k) {
            stats->SetTroopsAtStart(k, static_cast<std::uint8_t>(cursor.CountTroopsByAltitude(
                                           c, static_cast<std::uint8_t>(k))));
        }
    }
}

void InitCountryStatistics(TableDirectory& tables) {
    // Only the first record's bytes are zeroed; the other records change only in the start counts
    // written next.
    std::memset(GetCountryStats(tables, 0)->data(), 0, kCountryTable25RecordSize);
    RecordStartTroopCounts(tables);
}

}  // namespace zv::rules
