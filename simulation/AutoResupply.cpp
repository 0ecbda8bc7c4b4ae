/*
 * Picks where a troop should go to be refuelled, resupplied or brought back to strength, and gives
 * it the order. Each step, CheckTroopResupply turns the current formation's threshold, the troop's
 * fuel and its country's funds into request bits. It hands them to SendToSupplySite, which weighs
 * the country's serving sites against friendly carriers by route length. A troop with no fuel left
 * and no supply source goes instead to SendToCarrier, which orders an idle carrier of the same
 * country to drive to it. Both share the troop cursor, re-selecting the troop after queries that
 * move it, and fill the step's route search before reading lengths or cell costs.
 */
#include "simulation/AutoResupply.h"

#include <vector>

#include "rules/context/ContextHelpers.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/troops/Supply.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "simulation/OrderExecution.h"

namespace zv::sim {

namespace {

using rules::Allied;
using rules::IsCostPassable;

// Carriers whose second formation setting is at or above this value are not sent to fetch a
// stranded troop.
constexpr std::uint8_t kCarrierFetchLimit = 10;

// Byte 22 + setting of the current formation; 0 for a formation number outside 0-3.
std::uint8_t FormationSetting(rules::TroopCursor& troops, int setting) {
    const std::uint8_t f = troops.GetCurrentFormation();
    // An out-of-range formation index reads every setting as zero, so such a troop gets no fuel
    // threshold from setting 4.
    if (f >= rules::kTroopFormationCount) return 0;
    return troops.GetRecord()->Formation(f).Setting(setting);
}

// Whether a carrier of altitude class `carrierClass` can serve a troop of `troopClass`.
bool AltitudeFits(std::uint8_t troopClass, std::uint16_t capability, std::uint8_t carrierClass,
                  bool sameClassAllowed) {
    // Flying classes 2 and 3, and any troop with the low-flying capability, need a carrier of
    // class 2 or 3. Classes 4 and 5 need 4 or 5. Any other class fits only a carrier of the very
    // same class, and only when sameClassAllowed. Example: troop class 1 with sameClassAllowed
    // false fits no carrier at all.
    if (troopClass == 2 || troopClass == 3 || (capability & rules::kLowFlyingCapability)) {
        return carrierClass == 2 || carrierClass == 3;
    }
    if (troopClass == 4 || troopClass == 5) return carrierClass == 4 || carrierClass == 5;
    return sameClassAllowed && carrierClass == troopClass;
}

// Zero when the troop holds no supply stock; both callers skip such carriers.
std::uint8_t SupplyStock(rules::TroopCursor& troops) {
    std::uint8_t stock = 0;
    rules::SumSupplyStock(troops, &stock);
    return stock;
}

// The troop is already under way to `place` for supply (with `carrier` as its target).
bool AlreadyHeadingFor(rules::TroopCursor& troops, std::uint16_t place, std::uint16_t carrier) {
    // Only a move or supply order carrying the supply action bit counts, and only when both
    // destination and target troop match; a target of kNoTroop thus matches a trip to a site.
    const std::uint8_t kind = troops.GetOrderKind();
    if (kind != rules::kOrderMove && kind != rules::kOrderSupply) return false;
    return (troops.GetOrder() & rules::kActionSupply) && troops.GetDestination() == place &&
           troops.GetTargetTroop() == carrier;
}

}  // namespace

// False also when the troop cannot be selected; otherwise the cursor is left on the troop.
bool IsSecondFormationSettingSet(rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    return troops.Select(troop) && FormationSetting(troops, 1) != 0;
}

// Always returns 1, whether or not an order was given; troops with a launched part or a part in
// flight are left alone.
int CheckTroopResupply(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return 1;
    const std::uint16_t state = troops.GetStateFlags();
    if (state &
        (rules::kTroopLaunchedPart | rules::kTroopPartInFlight1 | rules::kTroopPartInFlight2)) {
        return 1;
    }
    // Setting 4 of the current formation is the fuel percentage below which fuel is requested; 0
    // turns the fuel check off.
    const std::uint8_t threshold = FormationSetting(troops, 4);
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t hex = troops.GetHexValue();
    std::uint16_t request = 0;

    if (threshold != 0) {
        const std::uint32_t fuel = rules::GetMinMemberFuel(troops);
        const std::uint32_t packFuel = rules::GetMinMemberPackFuel(troops);
        // The emptiest member's fuel as a truncated percentage of the smallest pack fuel. Example:
        // fuel 30 and pack fuel 120 give 25, and a threshold of 40 then sets the fuel bit. Either
        // value being 0 gives 0.
        const std::uint32_t percent = fuel != 0 && packFuel != 0 ? fuel * 100 / packFuel : 0;
        if (packFuel != 0) {
            if (percent == 0) {
                // A troop with no fuel first looks for a supply source, and a carrier is sent only
                // when none is found. If a carrier is ordered or already on its way, the check
                // ends here.
                std::uint16_t supplier = rules::kNoTroop, site = rules::kNoSiteIndex;
                if (!rules::FindSupplySource(shadow, troop, hex, &supplier, &site) &&
                    SendToCarrier(step, shadow, troop)) {
                    return 1;
                }
            }
            // Also reached when no carrier was sent: percent 0 is below any non-zero threshold, so
            // the troop then heads for a site.
            if (percent < threshold) request |= kResupplyFuel;
        }
    }

    // Funds stay 0 when the country cannot be selected, so only a cost of 0 or less then lets
    // supplies and strength be asked for.
    std::int32_t funds = 0;
    if (shadow.Countries().Select(country)) funds = shadow.Countries().GetFunds();
    const std::int32_t cost = rules::GetResupplyCost(shadow, troop);
    // Re-selecting the troop after the cost query puts the cursor back on it for the supply and
    // strength checks.
    if (cost <= funds && troops.Select(troop)) {
        int shortOfSecondKind = 0;
        // The second kind of shortage sets kResupplySuppliesB instead of kResupplySupplies, which
        // later keeps carriers out of the choice.
        if (rules::IsSupplyShort(troops, &shortOfSecondKind)) {
            request |= shortOfSecondKind ? kResupplySuppliesB : kResupplySupplies;
        }
        if (rules::IsUnderStrength(troops)) request |= kResupplyStrength;
    }
    if (request != 0) SendToSupplySite(step, shadow, troop, request);
    return 1;
}

// Returns true when an order was given or the troop already heads for the chosen place. Returns
// false when the troop cannot be selected, nothing is reachable, or the best place is the troop's
// own hex.
bool SendToSupplySite(StepContext& step, rules::GameContext& shadow, std::uint16_t troop,
                      std::uint16_t request) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    // The member queries read the troop through the cursor and leave it on the troop.
    const std::uint16_t capability = rules::GetCapabilityFlags(troops);
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint8_t country = troops.GetCountry();
    const std::uint8_t altitude = troops.GetTroopAltitudeClass();
    const std::uint16_t kindBits = rules::GetUnitKindClassBits(troops);
    const std::uint16_t supplyRoles = rules::GetSupplyCapabilityBits(troops);
    const std::uint16_t fuel = rules::GetMinMemberFuel(troops);

    // A troop counts as stuck when its own hex cannot be read, its move cost there is impassable,
    // or that cost exceeds its fuel. A stuck troop may then use only a site on its own hex or a
    // carrier one route step away.
    bool stuck = true;
    if (shadow.SelectHexInfoXY(hex & 0xFF, hex >> 8)) {
        const std::uint8_t cost = rules::TroopMoveCostOnHex(shadow);
        stuck = !IsCostPassable(cost) || cost > fuel;
    }

    // The own sites that serve the request and the friendly carriers that supply others, in
    // the order they are weighed; then the routes to them (this area passes through troops).
    const std::uint16_t wanted = (request & (kResupplyFuel | kResupplySupplies))
                                     ? rules::kSiteSuppliesFuel
                                     : rules::kSiteSellsUnits;
    std::vector<std::uint16_t> targets;
    rules::SiteCursor& sites = shadow.Sites();
    // When the step supplies a list of site indices for this country, only those are examined, in
    // the list's order; otherwise every index from 0 to kSiteCount - 1 is. Fuel or supplies
    // requests look for kSiteSuppliesFuel, the other requests for kSiteSellsUnits.
    const std::vector<std::uint8_t>* supplying = step.SupplyingSites(shadow, country);
    const int listed = supplying ? static_cast<int>(supplying->size()) : rules::kSiteCount;
    for (int k = 0; k < listed; ++k) {
        const int s = supplying ? (*supplying)[static_cast<std::size_t>(k)] : k;
        if (!sites.Select(s)) continue;
        const std::uint8_t kind = sites.GetKind();
        if (kind == rules::kFreeSite || sites.GetSupplied() == 0 || sites.GetOwner() != country) {
            continue;
        }
        std::uint16_t siteHex = 0;
        sites.GetHex(siteHex);
        // The site's land kind is its site kind offset by kFirstSiteClass; its supply flag must
        // offer a wanted service and contain every unit-kind bit of the troop.
        if (!shadow.LandKinds().Select(rules::kFirstSiteClass + kind)) continue;
        const std::uint16_t flag = shadow.LandKinds().GetSupplyFlag();
        if (!(flag & wanted) || (flag & kindBits) != kindBits) continue;
        if (!shadow.SelectHexInfoXY(siteHex & 0xFF, siteHex >> 8)) continue;
        const std::uint16_t other = shadow.GetHexTroopIndex();
        // A site held by another troop is used only if that troop is allied, is not itself under
        // orders to that site, and the troop could enter the hex.
        if (other != rules::kNoTroopIndex && other != troop) {
            if (!troops.Select(other)) continue;
            const std::uint8_t otherCountry = troops.GetCountry();
            const bool heading = troops.GetDestination() == siteHex && !HasNoOrder(troops);
            if (!Allied(shadow, country, otherCountry) || heading) continue;
            // The checks above moved both cursors to the other troop; this restores the troop and
            // the site hex before the move cost is read.
            troops.Select(troop);
            shadow.SelectHexInfoXY(siteHex & 0xFF, siteHex >> 8);
            if (!IsCostPassable(rules::TroopMoveCostOnHex(shadow))) continue;
        }
        targets.push_back(siteHex);
    }
    // Sites fill targets first and each carrier's hex is appended after them, so targets[siteCount
    // + k] belongs to carriers[k].
    const std::size_t siteCount = targets.size();
    std::vector<std::uint16_t> carriers;
    // Carriers are weighed only for fuel or supplies, never with the second supply kind, and only
    // for troops a troop can supply. Every troop table slot is examined, and the carrier may
    // belong to the country or to an ally.
    if ((request & (kResupplyFuel | kResupplySupplies)) && !(request & kResupplySuppliesB) &&
        (supplyRoles & rules::kSuppliedByTroop)) {
        for (std::uint16_t c = 0; c < rules::kTroopTableLimit; ++c) {
            if (c == troop || !troops.Select(c) || !troops.HasMembers() || !troops.IsOnMap()) {
                continue;
            }
            if (!(rules::GetSupplyCapabilityBits(troops) & rules::kSuppliesOthers)) continue;
            const std::uint8_t carrierClass = troops.RefreshAltitudeClass();
            // A supplies request forbids a same-class carrier for troops outside the flying
            // classes; a fuel-only request allows it.
            if (!AltitudeFits(altitude, capability, carrierClass, !(request & kResupplySupplies))) {
                continue;
            }
            const std::uint8_t carrierCountry = troops.GetCountry();
            if (carrierCountry != country && !Allied(shadow, country, carrierCountry)) continue;
            if (SupplyStock(troops) == 0) continue;
            targets.push_back(troops.GetHexValue());
            carriers.push_back(c);
        }
    }
    // Without fast searches the whole area around the troop is searched. With them, only routes to
    // the gathered targets are searched, and nothing is searched when there are none.
    if (!step.fastSearches) {
        step.ComputeArea(shadow, troop, hex & 0xFF, hex >> 8, nullptr, 1);
    } else if (!targets.empty()) {
        step.ComputeRoutesTo(shadow, troop, hex & 0xFF, hex >> 8, 1, targets);
    }

    std::uint16_t bestSiteLength = kNoLength;
    std::uint16_t bestSite = rules::kNoHex;
    for (std::size_t k = 0; k < siteCount; ++k) {
        const std::uint16_t siteHex = targets[k];
        const int length = step.RouteLength(siteHex & 0xFF, siteHex >> 8);
        // A non-positive length means no route, except for a site on the troop's own hex, which
        // counts as length 0. The strict comparison keeps the earlier site when lengths are equal.
        if (length <= 0 && siteHex != hex) continue;
        const int counted = siteHex == hex ? 0 : length;
        if (stuck && counted != 0) continue;
        if (counted < bestSiteLength) {
            bestSiteLength = static_cast<std::uint16_t>(counted);
            bestSite = siteHex;
        }
    }

    std::uint16_t bestCarrierLength = kNoLength;
    std::uint16_t bestCarrier = rules::kNoTroop;
    std::uint16_t bestCarrierHex = rules::kNoHex;
    for (std::size_t k = 0; k < carriers.size(); ++k) {
        const std::uint16_t carrierHex = targets[siteCount + k];
        const int length = step.RouteLength(carrierHex & 0xFF, carrierHex >> 8);
        if (length <= 0 || (stuck && length > 1)) continue;
        // A carrier must be reachable in fewer steps than the troop has fuel. Example: fuel 5
        // accepts lengths 1 to 4.
        if (length < bestCarrierLength && length < fuel) {
            bestCarrierLength = static_cast<std::uint16_t>(length);
            bestCarrier = carriers[k];
            bestCarrierHex = carrierHex;
        }
    }

    std::uint16_t place = bestSite;
    std::uint16_t target = rules::kNoTroop;
    // A carrier wins only when strictly nearer than the best site; with no site, kNoLength stands
    // as the site length. Example: a site at 6 and a carrier at 4 send the troop to the carrier,
    // with it as target.
    if (bestCarrier != rules::kNoTroop && bestCarrierLength < bestSiteLength) {
        place = bestCarrierHex;
        target = bestCarrier;
    }
    // A troop already standing on the best site gets no order.
    if (place == rules::kNoHex || place == hex) return false;

    // A troop already on its way keeps its order, its route and its MoveDelay.
    troops.Select(troop);
    if (AlreadyHeadingFor(troops, place, target)) return true;
    TroopOrderValues order;
    order.troop = troop;
    order.destination = place;
    order.target = target;
    order.orderKind = rules::kOrderMove;
    order.actionFlags = rules::kActionSupply;
    order.weapons = 0;
    order.parameterByte = 0xFF;
    order.orderHex = rules::kNoHex;
    order.homeAction = 0;
    order.homeTroop = 0xFF;
    GiveTroopOrder(step, shadow, order, true);
    return true;
}

// Returns true when a carrier was ordered, or when one of the country is already on its way to the
// troop's hex with it as target. Returns false when no troop can supply this one, no candidate
// exists, or none can reach it within its own fuel.
bool SendToCarrier(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    if (!(rules::GetSupplyCapabilityBits(troops) & rules::kSuppliedByTroop)) return false;
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t capability = rules::GetCapabilityFlags(troops);
    const std::uint8_t altitude = troops.RefreshAltitudeClass();

    // One carrier per stranded troop: one already fetching it goes on.
    for (std::uint16_t c = 0; c < rules::kMapTroopCount; ++c) {
        // Only map troops of the same country are examined, here and for candidates; allied
        // carriers are not sent.
        if (c == troop || !troops.Select(c) || troops.GetCountry() != country) continue;
        if (troops.GetOrderKind() == rules::kOrderMove && troops.GetTargetTroop() == troop &&
            troops.GetDestination() == hex) {
            return true;
        }
    }

    // The carriers that could make the trip, then the routes to them.
    std::vector<std::uint16_t> candidates;
    std::vector<std::uint16_t> targets;
    for (std::uint16_t c = 0; c < rules::kMapTroopCount; ++c) {
        if (c == troop || !troops.Select(c) || troops.GetCountry() != country) continue;
        if (!troops.HasMembers() || !troops.IsOnMap()) continue;
        // Candidates must also be without orders, hold stock, supply others and fit the troop's
        // altitude, with the same class allowed.
        if (FormationSetting(troops, 1) >= kCarrierFetchLimit) continue;
        if (!(rules::GetSupplyCapabilityBits(troops) & rules::kSuppliesOthers)) continue;
        if (!AltitudeFits(altitude, capability, troops.RefreshAltitudeClass(), true)) continue;
        if (!HasNoOrder(troops) || SupplyStock(troops) == 0) continue;
        candidates.push_back(c);
        targets.push_back(troops.GetHexValue());
    }
    // Routes are searched from the stranded troop's hex; with fast searches and no candidate, the
    // search is skipped and false returned at once.
    if (!step.fastSearches) {
        step.ComputeArea(shadow, troop, hex & 0xFF, hex >> 8, nullptr, 0);
    } else if (candidates.empty()) {
        return false;
    } else {
        step.ComputeRoutesTo(shadow, troop, hex & 0xFF, hex >> 8, 0, targets);
    }
    std::uint16_t best = kNoLength;
    std::uint16_t carrier = rules::kNoTroop;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        troops.Select(candidates[k]);
        const std::uint16_t at = targets[k];
        // The carrier makes the trip: its own fuel must last, a stranded troop has none left.
        const std::uint16_t carrierFuel = rules::GetMinMemberFuel(troops);
        const std::uint16_t cost = step.Route().GetCellCost(at & 0xFF, at >> 8);
        // The route cost from the troop's hex to the carrier's hex must be reached, lower than the
        // best so far and below the carrier's fuel. Example: carrier fuel 8 rejects cost 8 and
        // accepts 7.
        if (cost == rules::kUnreachedCost || cost >= best || cost >= carrierFuel) continue;
        best = cost;
        carrier = candidates[k];
    }
    if (carrier == rules::kNoTroop) return false;
    // The carrier gets a plain move to the troop's hex, with the troop as target and no action
    // flags.
    TroopOrderValues order;
    order.troop = carrier;
    order.destination = hex;
    order.target = troop;
    order.orderKind = rules::kOrderMove;
    order.actionFlags = 0;
    order.weapons = 0;
    order.parameterByte = 0;
    order.orderHex = rules::kNoHex;
    order.homeAction = 0;
    order.homeTroop = 0xFF;
    GiveTroopOrder(step, shadow, order, true);
    return true;
}

}  // namespace zv::sim
