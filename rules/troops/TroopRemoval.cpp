/*
 * Removes troops from the map and hands a country's sites back to the neutral side. RemoveTroop
 * works through the shared troop cursor: it clears the launcher's in-flight flags, unloads the
 * troop from its carrier, resets each map troop whose carrier it is, frees its hex and then resets
 * it. RemoveCountryTroops runs RemoveTroop over a country's troops. In a shadow context the loss
 * statistics and events are skipped. ReleaseCountrySites neutralises every site and then rebuilds
 * supply networks and route terrain once, at the end.
 */
#include "rules/troops/TroopRemoval.h"

#include "rules/context/RuleHelpers.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/RouteSearch.h"
#include "rules/search/SupplyNetwork.h"
#include "rules/troops/TroopQueries.h"

namespace zv::rules {

namespace {

}  // namespace

void ReloadRouteTerrain(GameContext& ctx) {
    if (RouteSearchSet* searches = ctx.GetRouteSearches()) searches->ReloadAllTerrain();
}

int RemoveTroop(GameContext& ctx, std::uint16_t t) {
    TroopCursor& troops = ctx.Troops();
    // The result is 0 only here, for kNoTroop or a troop that cannot be selected; every later path
    // returns 1.
    if (t == kNoTroop || !troops.Select(t)) return 0;
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t flags = troops.GetStateFlags();
    const bool live = !ctx.IsShadow();

    // A launched part clears flags on its launcher by kind: kind B clears one in-flight flag, and
    // any other kind clears the other two.
    if (flags & kTroopLaunchedPart) {
        const std::uint8_t launcher = GetRelatedTroop(troops);
        if (troops.Select(launcher)) {
            const std::uint16_t clear = (flags & kTroopPartKindB)
                                            ? kTroopPartInFlightB
                                            : (kTroopPartInFlight1 | kTroopPartInFlight2);
            troops.SetStateFlags(static_cast<std::uint16_t>(troops.GetStateFlags() & ~clear));
        }
    }

    // Selecting the launcher moved the cursor, so t is selected again before its carrier is read.
    troops.Select(t);
    const std::uint16_t carrier = troops.GetCarrier();
    if (carrier != kNoTroop && troops.Select(carrier)) UnloadTroop(troops, carrier, t, kNoHex);

    // Troops carried by t go with it. Each is counted lost and announced only in a live context
    // and only when it is not itself a launched part. It is selected again before the reset so
    // that the reset applies to it.
    for (std::uint16_t i = 0; i < kMapTroopCount; ++i) {
        if (!troops.Select(i) || troops.GetCarrier() != t) continue;
        if (live && !(troops.GetStateFlags() & kTroopLaunchedPart)) {
            CountTroopLost(ctx.Tables(), country, i);
            ctx.Events().MapTroopRemoved(i);
            troops.Select(i);
        }
        troops.ResetCurrentTroop();
    }

    troops.Select(t);
    const std::uint16_t hex = troops.GetHexValue();
    // The hex value holds x in its low byte and y in its high byte; the hex's troop index is
    // cleared only if it still names t.
    if (IsHexSet(hex) && ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8) && ctx.GetHexTroopIndex() == t) {
        ctx.SetHexTroopIndex(kNoTroop);
    }

    if (live && !(flags & kTroopLaunchedPart)) {
        CountTroopLost(ctx.Tables(), country, t);
        ctx.Events().MapTroopRemoved(t);
        troops.Select(t);
    }
    troops.ResetCurrentTroop();

    if (!live) return 1;
    ctx.Events().PanelTroopRemoved(t);
    if (ctx.GetPlayerCountry() == country) ctx.Events().RefreshTroopListWindow();
    return 1;
}

int RemoveCountryTroops(GameContext& ctx, std::uint8_t c) {
    TroopCursor& troops = ctx.Troops();
    for (std::uint16_t t = 0; t < kTroopTableLimit; ++t) {
        if (troops.Select(t) && troops.GetCountry() == c) RemoveTroop(ctx, t);
    }
    return 1;
}

int ReleaseCountrySites(GameContext& ctx, std::uint8_t c) {
    if (c == kNeutralCountry || c == kNoCountry || c == 0xFF) return 0;
    SiteCursor& sites = ctx.Sites();
    for (int s = 0; s < kSiteCount; ++s) {
        if (!sites.Select(s) || sites.GetKind() == kFreeSite || sites.GetOwner() != c) continue;
        const std::uint8_t kind =
            sites.GetKind() == kCapitalKind ? kLargeCityKind : sites.GetKind();
        sites.SetKind(kind);
        sites.SetOwner(kNeutralCountry);
        // A kind the table does not know has no neutral durabilities.
        const bool known = sites.SiteKindCursor::Select(kind) != 0;
        sites.SetCaptureDurability(known ? sites.SiteKindCursor::GetCaptureDurability(1) : 0);
        sites.SetDestroyDurability(known ? sites.SiteKindCursor::GetDestroyDurability(1) : 0);
        sites.SetSupplied(0);
    }
    RecomputeAllSupplyNetworks(ctx);
    ReloadRouteTerrain(ctx);
    return 1;
}

}  // namespace zv::rules
