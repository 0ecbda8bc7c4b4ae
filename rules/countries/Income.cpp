/*
 * Works out what countries own and earn: funds, site income by kind, site, hex and troop counts,
 * and the participation and alliance bytes of the country record. Site and fund queries take a
 * GameTableSet that names which site and country tables to read. The remaining queries read fixed
 * tables through TableId or default cursors. AddSiteIncome is the funds writer here: it sums each
 * country's income from the context's current table set and adds it through AddToFunds, which
 * clamps. SetClock writes the game time into the context's header.
 */
#include "rules/countries/Income.h"

#include <algorithm>
#include <limits>

#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"

namespace zv::rules {

namespace {

// No bounds check here; CountSites keeps s below the set's record count.
const SiteRecord* SiteAt(const TableDirectory& tables, const GameTableSet& set, int s) {
    return reinterpret_cast<const SiteRecord*>(tables.GetTableBase(set.site) +
                                               s * sizeof(SiteRecord));
}

int CountSites(TableDirectory& tables, std::uint8_t country, int kind, const GameTableSet& set,
               bool suppliedOnly) {
    // Kinds outside 0 to kSiteKindCount-1 count as no sites.
    if (kind < 0 || kind >= kSiteKindCount) return 0;
    // Capped at both kSiteCount and the set's record count, so a shorter table is not read past
    // its end.
    const int count = std::min<int>(kSiteCount, tables.GetTableRecordCount(set.site));
    int n = 0;
    for (int s = 0; s < count; ++s) {
        const SiteRecord* site = SiteAt(tables, set, s);
        if (site->U8(SiteRecord::kKind) != kind || site->U8(SiteRecord::kOwner) != country) {
            continue;
        }
        if (suppliedOnly && site->U8(SiteRecord::kSupplied) == 0) continue;
        ++n;
    }
    return n;
}

}  // namespace

// The sum is taken in 64 bits so it cannot overflow, then clamped to [INT32_MIN, kMaxFunds]. Funds
// of kMaxFunds - 10 plus 100 give kMaxFunds, and a large loss can take funds negative, down to the
// 32-bit minimum.
std::int32_t AddToFunds(std::int32_t funds, std::int64_t amount) {
    const std::int64_t sum = static_cast<std::int64_t>(funds) + amount;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), kMaxFunds));
}

// Always returns 1; no value is checked against a range.
int SetClock(GameContext& ctx, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
             std::uint8_t daytime) {
    ScenarioHeaderCursor& header = ctx.Header();
    header.SetDay(day);
    header.SetHour(hour);
    header.SetMinute(minute);
    header.SetDaytime(daytime);
    return 1;
}

void AddSiteIncome(GameContext& ctx) {
    CountryCursor& countries = ctx.Countries();
    for (std::uint8_t c = 0; c < kCountryCount; ++c) {
        // Income is computed before Select, so a country that fails to select keeps its funds
        // unchanged.
        const std::int32_t income = GetCountryIncome(ctx.Tables(), c, ctx.GetTableSet());
        if (!countries.Select(c)) continue;
        countries.SetFunds(AddToFunds(countries.GetFunds(), income));
    }
}

std::int32_t GetCountryFunds(TableDirectory& tables, std::uint8_t country,
                             const GameTableSet& set) {
    // 0 for a country that the cursor on set.country cannot select.
    CountryCursor countries(tables, set.country);
    return countries.Select(country) ? countries.GetFunds() : 0;
}

std::int32_t GetCountryIncome(TableDirectory& tables, std::uint8_t country,
                              const GameTableSet& set) {
    // Summed over every kind with no clamping; only AddToFunds clamps.
    std::int32_t income = 0;
    for (int kind = 0; kind < kSiteKindCount; ++kind) {
        income += GetIncomeFromSiteKind(tables, country, kind, set);
    }
    return income;
}

std::int32_t GetIncomeFromSiteKind(TableDirectory& tables, std::uint8_t country, int kind,
                                   const GameTableSet& set) {
    // Example: 3 owned sites of a kind paying 50 give 150.
    return CountSitesOfKind(tables, country, kind, set) * GetSiteKindIncome(tables, country, kind);
}

// The country is ignored, so every country gets the same pay per kind; an out-of-range or
// unselectable kind pays 0.
std::int32_t GetSiteKindIncome(TableDirectory& tables, std::uint8_t, int kind) {
    SiteKindCursor kinds(tables);
    if (kind < 0 || kind >= kSiteKindCount || !kinds.Select(kind)) return 0;
    return kinds.GetIncome();
}

int CountSitesOfKind(TableDirectory& tables, std::uint8_t country, int kind,
                     const GameTableSet& set) {
    return CountSites(tables, country, kind, set, false);
}

// The same count, limited to sites whose supplied byte is nonzero.
int CountSitesOfKindFlagged(TableDirectory& tables, std::uint8_t country, int kind,
                            const GameTableSet& set) {
    return CountSites(tables, country, kind, set, true);
}

// Only the first kMapTroopCount troops are scanned, and a troop counts once however many
// headquarters members it has.
int CountCountryHqTroops(TableDirectory& tables, std::uint8_t country) {
    TroopCursor troops(tables);
    int n = 0;
    for (std::uint16_t t = 0; t < kMapTroopCount; ++t) {
        if (!troops.Select(t) || troops.GetCountry() != country || !troops.HasMembers()) continue;
        if (HasMemberOfKind(troops, kHeadquartersUnitKind)) ++n;
    }
    return n;
}

// Compares each hex record's country byte, up to the smaller of kHexCount and the live hex table's
// record count.
int CountCountryHexes(TableDirectory& tables, std::uint8_t country) {
    const std::uint8_t* hexes = tables.GetTableBase(TableId::Hex);
    const int count = std::min<int>(kHexCount, tables.GetTableRecordCount(TableId::Hex));
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (hexes[i * sizeof(HexRecord) + HexRecord::kCountry] == country) ++n;
    }
    return n;
}

// Counts the used troops of the country's force record.
int GetForceTroopCount(TableDirectory& tables, std::uint8_t country) {
    ForceCursor force(tables, country);
    return CountUsedTroops(force);
}

// Null for a country the cursor cannot select; otherwise one of two fixed texts, the first when
// the participation byte is nonzero.
const char* GetCountryParticipationText(TableDirectory& tables, std::uint8_t country) {
    CountryCursor countries(tables);
    if (!countries.Select(country)) return nullptr;
    return countries.GetParticipation() != 0 ? "参戦国" : "不参戦";
}

// 0 for an unselectable country, which means no alliance bits.
std::uint8_t GetCountryAllianceMask(TableDirectory& tables, std::uint8_t country) {
    CountryCursor countries(tables);
    return countries.Select(country) ? countries.GetAllianceMask() : 0;
}

namespace {

// The counts of the troop table, held to the map troops: launched parts are not counted.
class MapTroopCursor : public TroopCursor {
  public:
    // These cursors are initialized here although TroopCursor is the only direct base: they are
    // virtual bases, so the most derived class constructs them.
    explicit MapTroopCursor(TableDirectory& tables)
        : UnitKindCursor(tables),
          MvcostKdCursor(tables),
          DefencDkCursor(tables),
          ActionKdCursor(tables),
          UnitInfoCursor(tables),
          TroopCursor(tables) {}
    // Limits the cursor's table to the map troops, so CountTroopsByCategory stops at
    // kMapTroopCount.
    std::uint16_t GetTableLimit() const override { return kMapTroopCount; }
};

}  // namespace

// Example: if CountTroopsByCategory gives 12 and 2 used ground troops hold a headquarters member,
// category 3 returns 10 and category 4 returns 2.
int CountCountryTroopsByCategory(TableDirectory& tables, std::uint8_t country, int category) {
    MapTroopCursor troops(tables);
    const int counted = CountTroopsByCategory(troops, country, category);
    if (category != 3 && category != 4) return counted;
    // Categories 3 and 4 share the ground; the headquarters troops tell them apart.
    int headquarters = 0;
    for (std::uint16_t t = 0; t < kMapTroopCount; ++t) {
        if (!troops.Select(t) || !troops.GetRecord()->IsUsed()) continue;
        // Country 5 matches every country in the headquarters scan.
        if (country != 5 && troops.GetCountry() != country) continue;
        // Only troops whose refreshed altitude class is the ground class enter the headquarters
        // count.
        if (troops.RefreshAltitudeClass() != kGroundAltitudeClass) continue;
        if (HasMemberOfKind(troops, kHeadquartersUnitKind) != 0) ++headquarters;
    }
    return category == 3 ? counted - headquarters : headquarters;
}

}  // namespace zv::rules
