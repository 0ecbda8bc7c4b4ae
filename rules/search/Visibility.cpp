/*
 * Works out fog-of-war visibility: seen flags on hexes, and on each troop a mask with a sighted
 * bit (c), an identified bit (c + 4) and a detected bit (c + 8) for country slot c. Recompute
 * resets the hex flags and troop masks, then runs ComputeFogSightings. That pass clears the
 * detected bits, casts sight from every owned site and every present troop through
 * MarkSeenFromSource, and then settles each country's view. MarkSeenFromSource walks the hexes
 * within hex distance of the source and sets bits on the troops it finds there. Every entry point
 * does nothing while UsesFogOfWar reports 0.
 */
#include "rules/search/Visibility.h"

#include <algorithm>
#include <cstdlib>

#include "rules/context/RuleHelpers.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"

namespace zv::rules {

namespace {

// Hex flag bits ORed in when fog is off, so every hex reads as seen.
constexpr std::uint16_t kAllSeenBits = 0x000F;
// Troop mask bits 0-7: the sighted and identified bits of every country slot.
constexpr std::uint16_t kSightedAndIdentified = 0x00FF;
// Troop mask bits 8-11: the detected bit of each country slot.
constexpr std::uint16_t kDetectedBits = 0x0F00;
constexpr std::uint8_t kFreeSiteKind = 0xFF;

bool IsDaytime(GameContext& ctx) {
    return ctx.Header().GetDaytime() != 0;
}

bool IsNightLight(int lightCode) {
    return lightCode == kSiteNightLight || lightCode == kTroopNightLight;
}

// A troop that stands on the map with members: the only kind that sees or is seen.
bool IsPresent(TroopCursor& troops) {
    return troops.HasMembers() && troops.IsOnMap();
}

// Only present troops lose their detected bits; troops off the map or without members keep theirs.
void ClearDetectedBits(GameContext& ctx) {
    TroopCursor& troops = ctx.Troops();
    for (std::uint16_t t = 0; t < kTroopTableLimit; ++t) {
        if (!troops.Select(t) || !IsPresent(troops)) continue;
        troops.SetVisibilityMask(
            static_cast<std::uint16_t>(troops.GetVisibilityMask() & ~kDetectedBits));
    }
}

// An unselectable country gives 0, so its sources light up only their own side bit.
std::uint8_t AllianceMaskOf(GameContext& ctx, std::uint8_t c) {
    if (!ctx.Countries().Select(c)) return 0;
    return ctx.Countries().GetAllianceMask();
}

// Shared by RecomputeVisibility and ResetVisibility; they differ in what the fog clears.
void Recompute(GameContext& ctx, bool resetMasks) {
    TroopCursor& troops = ctx.Troops();
    const bool fog = UsesFogOfWar(ctx) != 0;
    TableDirectory& tables = ctx.Tables();
    const GameTableSet& set = ctx.GetTableSet();
    // Fast path, taken only when both tables hold a record for every hex. With fog, the whole
    // flags word is zeroed, as ZeroHexFlags does on the slow path, not just the seen bits.
    if (tables.GetTableRecordCount(set.hexInfo) >= kHexCount &&
        tables.GetTableRecordCount(set.hex) >= kHexCount) {
        // Every hex at once on the table; the context's hex selection ends on the last hex, as
        // when each hex is selected in turn.
        std::uint8_t* hexInfo = tables.GetTableBase(set.hexInfo);
        for (std::size_t n = 0; n < static_cast<std::size_t>(kHexCount); ++n) {
            HexInfoRecord* info = HexInfoAt(hexInfo, n);
            const std::uint16_t flags = info->U16(HexInfoRecord::kFlags);
            info->SetU16(HexInfoRecord::kFlags,
                         fog ? std::uint16_t{0} : static_cast<std::uint16_t>(flags | kAllSeenBits));
        }
        ctx.SelectHexInfoXY(kMapSize - 1, kMapSize - 1);
        // The hex cursor is also left on the last record.
        ctx.Hexes().Select(kHexCount - 1);
    } else {
        for (int y = 0; y < kMapSize; ++y) {
            for (int x = 0; x < kMapSize; ++x) {
                if (!ctx.SelectHexInfoXY(x, y)) continue;
                if (fog) {
                    ctx.ZeroHexFlags();
                } else {
                    ctx.SetHexFlagBits(kAllSeenBits);
                }
            }
        }
    }
    // With fog and reset, every selectable troop's mask is zeroed, even off the map. With fog
    // alone, only detected bits are dropped, for troops with members. Without fog, present troops
    // become sighted and identified for all slots.
    for (std::uint16_t t = 0; t < kTroopTableLimit; ++t) {
        if (!troops.Select(t)) continue;
        if (fog && resetMasks) {
            troops.SetVisibilityMask(0);
        } else if (fog) {
            if (troops.HasMembers()) {
                troops.SetVisibilityMask(
                    static_cast<std::uint16_t>(troops.GetVisibilityMask() & ~kDetectedBits));
            }
        } else if (IsPresent(troops)) {
            troops.SetVisibilityMask(
                static_cast<std::uint16_t>(troops.GetVisibilityMask() | kSightedAndIdentified));
        }
    }
    // Sightings run only for a player country in range, and ComputeFogSightings itself returns
    // unless fog is on.
    if (ctx.GetPlayerCountry() < kCountryCount) ComputeFogSightings(ctx);
}

}  // namespace

// Fog needs option byte 1 set, a selectable player country below kCountryCount, and that country's
// state equal to 1.
int UsesFogOfWar(GameContext& ctx) {
    if (ctx.Header().GetOptionByte1() == 0) return 0;
    const std::uint8_t player = ctx.GetPlayerCountry();
    if (player >= kCountryCount || !ctx.Countries().Select(player)) return 0;
    return ctx.Countries().GetState() == 1 ? 1 : 0;
}

void RecomputeVisibility(GameContext& ctx) {
    Recompute(ctx, false);
}

void ResetVisibility(GameContext& ctx) {
    Recompute(ctx, true);
}

// The order matters: detected bits are cleared first, so the final loop only keeps sightings that
// this pass's sources detected.
void ComputeFogSightings(GameContext& ctx) {
    if (!UsesFogOfWar(ctx)) return;
    ClearDetectedBits(ctx);
    const bool day = IsDaytime(ctx);
    TableDirectory& tables = ctx.Tables();
    const TableId countryTable = ctx.GetTableSet().country;

    SiteCursor& sites = ctx.Sites();
    for (int s = 0; s < kSiteCount; ++s) {
        if (!sites.Select(s)) continue;
        const std::uint8_t kind = sites.GetKind();
        const std::uint8_t owner = sites.GetOwner();
        // Neutral sites reveal nothing; a kind the tables do not know has no range.
        if (kind == kFreeSiteKind || owner >= kCountryCount) continue;
        // Selecting the kind record is what makes the range and penalty getters read this site's
        // kind.
        if (!sites.SiteKindCursor::Select(kind)) continue;
        int range = day ? sites.GetDaySearchRange() : sites.GetNightSearchRange();
        // The penalty costs one hex but never drops a range below 1: 3 becomes 2, 1 stays 1, 0
        // stays 0.
        if (sites.GetSearchPenalty() != 0 && range > 1) --range;
        std::uint16_t hex = 0;
        sites.GetHex(hex);
        const auto r = static_cast<std::uint8_t>(range);
        const std::uint8_t ranges[kSightLayerCount] = {r, r, r, r, r};
        // Sites see equally in every layer, watch from layer 3, and pass siteSource 1, so their
        // targets are only ever sighted, never identified.
        MarkSeenFromSource(ctx, owner, hex, range, AllianceMaskOf(ctx, owner), ranges, 0, 3,
                           day ? kSiteDayLight : kSiteNightLight, 0, 1);
    }

    TroopCursor& troops = ctx.Troops();
    const int light = day ? kTroopDayLight : kTroopNightLight;
    for (std::uint16_t t = 0; t < kTroopTableLimit; ++t) {
        if (!troops.Select(t) || !IsPresent(troops)) continue;
        const std::uint8_t c = troops.GetCountry();
        // Only countries 0-3 have bits to set.
        if (c >= kCountryCount) continue;
        std::uint8_t ranges[kSightLayerCount];
        // Reach starts at 1, so the neighbouring hexes get flagged as seen even when every member
        // range is 0. Detection still uses the per-layer ranges.
        int reach = 1;
        for (int k = 0; k < kSightLayerCount; ++k) {
            ranges[k] = GetBestMemberValue(troops, k, light, 0);
            reach = std::max<int>(reach, ranges[k]);
        }
        const int radar = HasMemberOfKind(troops, kRadarUnitKind);
        const int special = HasSpecialAbilityBit0(troops);
        // The altitude class is 1-based; the range layers are 0-based.
        const int layer = troops.GetTroopAltitudeClass() - 1;
        const std::uint16_t hex = troops.GetHexValue();
        MarkSeenFromSource(ctx, c, hex, reach, AllianceMaskOf(ctx, c), ranges, special, layer,
                           light, radar, 0);
    }

    // For each country slot, troops of countries allied with it become sighted, identified and
    // detected. Other troops that were not detected in this pass lose their sighted and identified
    // bits.
    for (int c = 0; c < kCountryCount; ++c) {
        const auto self = static_cast<std::uint16_t>(1u << c);
        const auto identified = static_cast<std::uint16_t>(1u << (c + 4));
        const auto detected = static_cast<std::uint16_t>(1u << (c + 8));
        for (std::uint16_t t = 0; t < kTroopTableLimit; ++t) {
            if (!troops.Select(t) || !IsPresent(troops)) continue;
            std::uint16_t mask = troops.GetVisibilityMask();
            if (AreCountriesAllied(tables, static_cast<std::uint8_t>(c), troops.GetCountry(),
                                   countryTable)) {
                mask |= self | identified | detected;
            } else if (!(mask & detected)) {
                mask &= static_cast<std::uint16_t>(~(self | identified));
            }
            troops.SetVisibilityMask(mask);
        }
    }
}

void MarkSeenFromSource(GameContext& ctx, std::uint8_t c, std::uint16_t sourceHex, int reach,
                        std::uint16_t allianceMask, const std::uint8_t ranges[kSightLayerCount],
                        int specialSight, int observerLayer, int lightCode, int radar,
                        int siteSource) {
    if (!UsesFogOfWar(ctx) || c >= kCountryCount) return;
    const int sourceX = sourceHex & 0xFF;
    const int sourceY = sourceHex >> 8;
    if (sourceX >= kMapSize || sourceY >= kMapSize) return;

    TroopCursor& troops = ctx.Troops();
    TableDirectory& tables = ctx.Tables();
    const TableId countryTable = ctx.GetTableSet().country;
    // The source's country and its allies learn together.
    const auto side = static_cast<std::uint16_t>((1u << c) | (allianceMask & 0x0F));
    const auto detectedBits = static_cast<std::uint16_t>(side << 8);
    const auto identifiedBits = static_cast<std::uint16_t>(side << 4);
    const std::uint16_t sightedBits = side;
    const bool night = IsNightLight(lightCode);

    // Alliances of the source's country with the troops' countries, asked once.
    int alliedWith[8];
    for (int k = 0; k < 8; ++k) {
        alliedWith[k] = AreCountriesAllied(tables, c, static_cast<std::uint8_t>(k), countryTable);
    }
    std::uint8_t* hexInfo = tables.GetTableBase(ctx.GetTableSet().hexInfo);
    const int hexInfoCount = tables.GetTableRecordCount(ctx.GetTableSet().hexInfo);
    const auto seenBits = static_cast<std::uint16_t>(allianceMask & 0xFF);

    // Hexes within `reach` row by row, top to bottom: in axial terms (q = x - y / 2 rounded
    // down) a row at dr rows from the source spans dq from max(-R, -R - dr) to min(R, R - dr).
    const int sourceQ = sourceX - (sourceY >> 1);
    for (int y = std::max(0, sourceY - reach); y <= std::min(kMapSize - 1, sourceY + reach); ++y) {
        const int dr = y - sourceY;
        const int shift = sourceQ + (y >> 1);
        const int x0 = std::max(0, shift + std::max(-reach, -reach - dr));
        const int x1 = std::min(kMapSize - 1, shift + std::min(reach, reach - dr));
        for (int x = x0; x <= x1; ++x) {
            // This is the hex distance. Example: source (10, 4) gives sourceQ 8. In row 5, dr is 1
            // and shift is 10; with reach 2 the row runs x 8 to 11. For x = 8, dq = -2 and dq + dr
            // = -1, so d = 2.
            const int d = std::max({std::abs(x - shift), std::abs(dr), std::abs(x - shift + dr)});
            const int index = x + kMapSize * y;
            // Hexes beyond the table's record count are skipped without flagging.
            if (index >= hexInfoCount) continue;
            HexInfoRecord* info = HexInfoAt(hexInfo, static_cast<std::size_t>(index));
            info->SetU16(HexInfoRecord::kFlags,
                         static_cast<std::uint16_t>(info->U16(HexInfoRecord::kFlags) | seenBits));

            // Only the troop recorded in the hex's info is examined. Empty hexes, unselectable
            // troops and troops that are not present are passed over.
            const std::uint16_t target = info->U16(HexInfoRecord::kTroopIndex);
            if (target == kNoTroop || !troops.Select(target) || !IsPresent(troops)) continue;
            const std::uint8_t targetCountry = troops.GetCountry();
            if (targetCountry < 8 ? alliedWith[targetCountry]
                                  : AreCountriesAllied(tables, c, targetCountry, countryTable)) {
                continue;
            }
            // The concealment reads the terrain class through the context's hex selection.
            ctx.SelectHexInfoXY(x, y);
            const int targetLayer = troops.GetTroopAltitudeClass() - 1;
            // A target without a known layer has no range to be seen at.
            if (targetLayer < 0 || targetLayer >= kSightLayerCount) continue;
            const int raw = ranges[targetLayer];

            const int concealment =
                GetMinMemberConcealment(troops, observerLayer, ctx.GetHexTerrainClass(2), 0);
            const std::uint16_t actions = troops.GetOrder();
            const std::uint16_t destination = troops.GetDestination();
            // A troop counts as busy when it has an order other than 0 or 0xFFFF, or a destination
            // whose two bytes both differ from 0xFF.
            const bool busy = (actions != 0 && actions != 0xFFFF) ||
                              ((destination & 0xFF) != 0xFF && (destination >> 8) != 0xFF);
            const int exposure = GetMinSight(troops, busy ? 1 : 0);
            const int hidden = concealment + exposure;
            int effective = 0;
            // The raw range shrinks by the hidden percentage. Raw 4 with hidden 30 gives 4 * 70 /
            // 100 = 2. Raw 1 with hidden 90 gives 0, which is raised to 1. At hidden 100 or more
            // the effective range stays 0, and only raw detection applies.
            if (hidden < 100) {
                effective = raw * (100 - hidden) / 100;
                if (raw > 0) effective = std::max(effective, 1);
            }

            std::uint16_t mask = troops.GetVisibilityMask();
            // Within the raw range a target is detected even while hidden. Radar also sights and
            // identifies it when the troop carries the radar-visible state flag.
            if (d <= raw) {
                mask |= detectedBits;
                if (radar && (troops.GetStateFlags() & kTroopRadarVisible)) {
                    mask |= sightedBits | identifiedBits;
                }
                troops.SetVisibilityMask(mask);
            }
            if (d <= effective) {
                mask |= detectedBits;
                if (siteSource) {
                    mask |= sightedBits;
                } else {
                    // Troop sources identify within close range and only sight beyond it. Close is
                    // 2 by day or with special sight and 1 at night, capped at the raw range. For
                    // example, raw 1 by day gives close 1.
                    const int close = std::min((!night || specialSight) ? 2 : 1, raw);
                    mask |= d <= close ? identifiedBits : sightedBits;
                }
                troops.SetVisibilityMask(mask);
            }
        }
    }
}

}  // namespace zv::rules
