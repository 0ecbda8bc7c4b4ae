/*
 * Runs the per-step upkeep of troops and sites. RunStepUpkeep works on a shadow context: it
 * passes, with the step's journal, a supply command for each carried troop and a one-point fuel
 * burn for each flying troop on the map that is not ground-supplied. It then restores site capture
 * durability and counts down weapon timers. RunSiteRound applies the same two site and weapon
 * passes directly to the live context. The two callers differ in which order kind lets a troop
 * keep a site's durability from recovering.
 */
#include "simulation/SiteUpkeep.h"

#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/troops/Movement.h"
#include "rules/troops/Supply.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"

namespace zv::sim {

// A site recovers one point per call up to its kind's maximum. Its hex must be found, and any
// troop on that hex must not be standing there with holdingOrderKind. A troop index that cannot be
// selected also skips the site.
void RecoverSiteDurability(rules::GameContext& ctx, std::uint8_t holdingOrderKind) {
    rules::SiteCursor& sites = ctx.Sites();
    rules::TroopCursor& troops = ctx.Troops();
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (!sites.Select(s) || sites.GetKind() == rules::kFreeSite) continue;
        std::uint16_t hex = 0;
        sites.GetHex(hex);
        // The hex packs x in the low byte and y in the high byte, so 0x0A05 gives x 5 and y 10.
        if (!ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8)) continue;
        const std::uint16_t troop = ctx.GetHexTroopIndex();
        if (troop != rules::kNoTroopIndex) {
            if (!troops.Select(troop)) continue;
            if (troops.GetOrderKind() == holdingOrderKind && troops.GetHexValue() == hex) continue;
        }
        if (!sites.SiteKindCursor::Select(sites.GetKind())) continue;
        // The kind table gives a different maximum for a site that is neutral-owned.
        const int neutral = sites.GetOwner() == rules::kNeutralCountry ? 1 : 0;
        const std::uint8_t maximum = sites.SiteKindCursor::GetCaptureDurability(neutral);
        const std::uint8_t durability = sites.SiteCursor::GetCaptureDurability();
        // Durability 3 with maximum 5 becomes 4; at 5 it stays.
        if (durability < maximum) {
            sites.SetCaptureDurability(static_cast<std::uint8_t>(durability + 1));
        }
    }
}

// Only members with strength whose weapon slot has an id and ammo tick down. Each counter stops at
// 0 instead of wrapping to 255.
void CountDownWeaponTimers(rules::GameContext& ctx) {
    rules::TroopCursor& troops = ctx.Troops();
    for (std::uint16_t t = 0; t < rules::kTroopTableLimit; ++t) {
        if (!troops.Select(t) || !troops.HasMembers()) continue;
        for (int slot = 0; slot < rules::kFormationSlotCount; ++slot) {
            const std::int16_t unit = troops.GetMemberUnit(slot);
            if (unit == rules::kNoUnit || troops.GetMemberStrength(slot) == 0) continue;
            // Selecting the unit's info is what makes GetWeaponId read this member's weapon slots.
            if (!troops.UnitInfoCursor::Select(unit)) continue;
            for (int w = 0; w < rules::kWeaponSlotCount; ++w) {
                if (troops.GetWeaponId(w) == 0 || troops.GetMemberAmmo(slot, w) == 0) continue;
                const std::uint8_t counter = troops.GetMemberWeaponByte16(slot, w);
                if (counter != 0) {
                    troops.SetMemberWeaponByte16(slot, w, static_cast<std::uint8_t>(counter - 1));
                }
            }
        }
    }
}

// Always returns 1.
int RunStepUpkeep(StepContext& step, rules::GameContext& shadow) {
    rules::TroopCursor& troops = shadow.Troops();
    for (std::uint16_t t = 0; t < rules::kTroopTableLimit; ++t) {
        if (!troops.Select(t) || !troops.HasMembers()) continue;
        // A carried troop gets a supply command with no supplying troop or site, and it never
        // burns fuel.
        if (troops.GetCarrier() != rules::kNoTroop) {
            WriteAndRun(step.Journal(), shadow,
                        SupplyCommand{.troop = t,
                                      .supplyingTroop = rules::kNoTroop,
                                      .supplyingSite = rules::kNoSiteIndex});
            continue;
        }
        if (!troops.IsOnMap()) continue;
        const std::uint8_t altitude = troops.RefreshAltitudeClass();
        // Altitude class 2 or below counts as flying, and so does a higher class with the
        // low-flying capability.
        const bool flies =
            altitude <= 2 || (rules::GetCapabilityFlags(troops) & rules::kLowFlyingCapability);
        if (!flies || (troops.GetStateFlags() & rules::kTroopGroundSupplied)) continue;
        WriteAndRun(step.Journal(), shadow,
                    BurnFuelCommand{.troop = t, .terrainClass = 0, .amount = 1});
    }
    RecoverSiteDurability(shadow, rules::kOrderOccupy);
    CountDownWeaponTimers(shadow);
    return 1;
}

int RunSiteRound(rules::GameContext& live) {
    RecoverSiteDurability(live, rules::kOrderSupply);
    CountDownWeaponTimers(live);
    return 1;
}

}  // namespace zv::sim
