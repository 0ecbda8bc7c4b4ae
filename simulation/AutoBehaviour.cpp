/*
 * Gives automatic orders to troops that have none, using per-country target lists and the map's
 * sites. PlanCorpsTargets fills the CorpsTargetTable in StepContext with headquarters, threat,
 * expansion and front hexes; the list pickers later read those lists. DecideTroopAction reads a
 * troop's mode byte and its action options, then tries behaviours in a fixed order until one gives
 * an order. Each behaviour calls a list picker or a site picker, which first runs an area or route
 * search from the troop's hex and then compares candidates by the results of that search. Every
 * picker ends in GiveMoveOrder, and all of them share the shadow context's cursors and the step's
 * random draws.
 */
#include "simulation/AutoBehaviour.h"

#include <algorithm>

#include "rules/combat/TargetChoice.h"
#include "rules/context/ContextHelpers.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/HexQueries.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "simulation/OrderExecution.h"

namespace zv::sim {

namespace {

using rules::Allied;
using rules::IsCostPassable;

using List = CorpsTargetTable::List;

// Both pickers scan and draw from all 64 slots; slots that were never filled are rejected by the
// IsUnsetHex checks.
constexpr int kListEntries = 64;  // the pickers look at entries 0-63
// The troop count given to an ally, so an ally counts as much weaker only when the own count
// divided by 3 reaches 999, that is, at 2997 troops or more.
constexpr int kAllyCount = 999;
// A slot byte of this value turns off every automatic behaviour: DecideTroopAction returns at
// once.
constexpr std::uint8_t kNoTroopMode = 0xFF;

// A packed hex keeps x in the low byte and y in the high byte. The hex must have x below kMapSize
// and a whole value below 0x4000, which limits y to 0x3F. For example, 0x3A10 passes, and 0x4000
// fails whatever the map size.
bool IsValidSiteHex(std::uint16_t hex) {
    return (hex & 0xFF) < rules::kMapSize && hex < 0x4000;
}

// Reads the order state at the cursor, so the troop must already be selected.
bool IsIdle(rules::TroopCursor& troops) {
    return HasNoOrder(troops);
}

// The order every behaviour gives: a move to the hex with the given actions.
void GiveMoveOrder(StepContext& step, rules::GameContext& shadow, std::uint16_t troop,
                   std::uint16_t hex, std::uint16_t target, std::uint8_t orderKind,
                   std::uint16_t actionFlags, std::uint16_t weapons) {
    // Only the destination, target, kind, actions and weapons change between callers; the home and
    // order-hex fields always get the same fixed values.
    TroopOrderValues order;
    order.troop = troop;
    order.destination = hex;
    order.target = target;
    order.orderKind = orderKind;
    order.actionFlags = actionFlags;
    order.weapons = weapons;
    order.orderHex = rules::kNoHex;
    order.parameterByte = 0xFF;
    order.homeAction = 0;
    order.homeTroop = 0xFF;
    GiveTroopOrder(step, shadow, order, false);
}

// The troop's hex and country; false when it does not select.
bool ReadTroop(rules::GameContext& shadow, std::uint16_t troop, std::uint16_t& hex,
               std::uint8_t& country) {
    // On success this leaves the troop cursor on the troop.
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    hex = troops.GetHexValue();
    country = troops.GetCountry();
    return true;
}

// Adds a hex to a list unless an entry lies within `near` of it; at most 63 entries.
void AddUnlessNear(CorpsTargetTable& table, int country, List list, std::uint16_t hex, int near) {
    // The scan stops at the first empty slot, so the list is taken as packed from slot 0 on. If
    // any filled entry lies within `near`, the new hex is dropped, so the first hex added in an
    // area wins. With near 4, a hex at distance 3 from entry 0 is never added. A full list drops
    // the hex without any sign.
    int i = 0;
    for (; i < CorpsTargetTable::kFilledEntries; ++i) {
        if (table.IsEmpty(country, list, i)) break;
        if (rules::PackedHexDistance(table.Entry(country, list, i), hex) <= near) return;
    }
    if (i < CorpsTargetTable::kFilledEntries) table.SetEntry(country, list, i, hex);
}

// A copy of one site record. PlanCorpsTargets measures distances over these copies and does not
// select the site cursor again for each pair.
struct SiteInfo {
    std::uint8_t kind;
    std::uint8_t owner;
    std::uint16_t hex;
};

// Measures a list entry for the list pickers; returns false when the entry is not a candidate.
using EntryMeasure = bool (*)(StepContext&, rules::GameContext&, std::uint16_t own,
                              std::uint16_t hex, bool freeHexOnly, int& value);

// Gives the route length from the last search. Entries with no route (length 0 or less), the
// troop's own hex and hexes off the map are not candidates. A search must have run first.
bool MeasureByRoute(StepContext& step, rules::GameContext& shadow, std::uint16_t own,
                    std::uint16_t hex, bool freeHexOnly, int& value) {
    if (IsUnsetHex(hex) || hex == own) return false;
    if (!shadow.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return false;
    if (freeHexOnly && shadow.GetHexTroopIndex() != rules::kNoTroopIndex) return false;
    // A hex that no route reaches is not a place to go.
    value = step.RouteLength(hex & 0xFF, hex >> 8);
    return value > 0;
}

// Uses the area search's cost at the hex in place of a route length. A cost of 0 still counts, and
// only the unreached cost rejects a hex.
bool MeasureByAreaCost(StepContext& step, rules::GameContext& shadow, std::uint16_t own,
                       std::uint16_t hex, bool freeHexOnly, int& value) {
    if (IsUnsetHex(hex) || hex == own) return false;
    if (!shadow.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return false;
    if (freeHexOnly && shadow.GetHexTroopIndex() != rules::kNoTroopIndex) return false;
    const std::uint16_t cost = step.Route().GetCellCost(hex & 0xFF, hex >> 8);
    if (cost == rules::kUnreachedCost) return false;
    value = cost;
    return true;
}

// The list pickers: with `randomPercent` chance a random entry, else (or when that one does not
// qualify) the entry of the smallest measure below `start`.
int GoToListEntry(StepContext& step, rules::GameContext& shadow, std::uint8_t country,
                  std::uint16_t troop, std::uint16_t actionFlags, List list, int randomPercent,
                  int start, bool freeHexOnly, EntryMeasure measure) {
    // A country outside the table gives -1 before any search or random draw.
    if (country >= rules::kCountryCount) return -1;
    std::uint16_t own = 0;
    std::uint8_t troopCountry = 0;
    if (!ReadTroop(shadow, troop, own, troopCountry)) return -1;
    CorpsTargetTable& table = step.Corps();
    if (step.fastSearches) {
        // The measures read the area at the entries they accept and nowhere else: the search
        // looks for the routes to those. With none (an empty front list, most of the time) it
        // is skipped, the draws are made all the same.
        std::uint16_t usable[kListEntries];
        // These filters repeat the measure's own checks, except for the route itself, so the route
        // search covers exactly the entries the measure could accept.
        int count = 0;
        for (int i = 0; i < kListEntries; ++i) {
            const std::uint16_t hex = table.Entry(country, list, i);
            if (IsUnsetHex(hex) || hex == own) continue;
            if (!shadow.SelectHexInfoXY(hex & 0xFF, hex >> 8)) continue;
            if (freeHexOnly && shadow.GetHexTroopIndex() != rules::kNoTroopIndex) continue;
            usable[count++] = hex;
        }
        if (count == 0) {
            // The same two draws as the random pick below, so the generator moves as far as it
            // would on the full path.
            if (step.RandomBelow(100) < randomPercent) step.RandomBelow(kListEntries);
            return -1;
        }
        step.ComputeRoutesTo(shadow, troop, own & 0xFF, own >> 8, 0,
                             std::span<const std::uint16_t>(usable, static_cast<std::size_t>(count)));
    } else {
        // Without fast searches the whole area from the troop's hex is computed, whatever the list
        // holds.
        step.ComputeArea(shadow, troop, own & 0xFF, own >> 8, nullptr, 0);
    }

    std::uint16_t chosen = rules::kNoHex;
    // For example, GoToThreat uses 5: in about one call in twenty a slot from 0 to 63 is drawn. If
    // that slot is unset or fails the measure, the full scan runs.
    if (step.RandomBelow(100) < randomPercent) {
        const std::uint16_t hex = table.Entry(country, list, step.RandomBelow(kListEntries));
        int value = 0;
        if (measure(step, shadow, own, hex, freeHexOnly, value)) chosen = hex;
    }
    if (chosen == rules::kNoHex) {
        // The comparison is strict, so a value equal to `start` never wins, and on equal values
        // the earlier slot wins. With GoToThreat's 999, a route of 999 or more is ignored.
        int best = start;
        for (int i = 0; i < kListEntries; ++i) {
            const std::uint16_t hex = table.Entry(country, list, i);
            int value = 0;
            if (!measure(step, shadow, own, hex, freeHexOnly, value)) continue;
            if (value < best) {
                best = value;
                chosen = hex;
            }
        }
    }
    // Returns -1 when nothing qualified and 0 once the move order is given.
    if (chosen == rules::kNoHex) return -1;
    GiveMoveOrder(step, shadow, troop, chosen, rules::kNoTroop, rules::kOrderMove, actionFlags, 0);
    return 0;
}

// The site pickers walk the 200 sites; `accept` filters by owner and kind, and the strictly
// shortest route wins unless `lastOfEqual` (then ties go to the last and the bound is inclusive).
// Calls `use` (hex) for each site in use, on the map and not the troop's own hex, whose kind and
// owner `accept` takes, in site order.
template <typename Accept, typename Use>
void ForEachCandidateSite(rules::GameContext& shadow, std::uint16_t own, Accept accept, Use use) {
    // Sites of kind kFreeSite are empty records and are never candidates.
    rules::SiteCursor& sites = shadow.Sites();
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (!sites.Select(s)) continue;
        const std::uint8_t kind = sites.GetKind();
        const std::uint8_t owner = sites.GetOwner();
        std::uint16_t hex = 0;
        sites.GetHex(hex);
        if (kind == rules::kFreeSite || !IsValidSiteHex(hex) || hex == own) continue;
        if (accept(kind, owner)) use(hex);
    }
}

// A route length of 0 means the search did not reach the site. With lastOfEqual and a range of 6,
// a site at length 6 still qualifies, and of two sites at length 4 the later one in site order
// wins.
template <typename Accept>
std::uint16_t PickSite(StepContext& step, rules::GameContext& shadow, std::uint16_t own, int start,
                       bool lastOfEqual, Accept accept) {
    int best = start;
    std::uint16_t chosen = rules::kNoHex;
    ForEachCandidateSite(shadow, own, accept, [&](std::uint16_t hex) {
        const int length = step.RouteLength(hex & 0xFF, hex >> 8);
        if (length == 0) return;
        if (lastOfEqual ? length <= best : length < best) {
            best = length;
            chosen = hex;
        }
    });
    return chosen;
}

// The area search for PickSite from the troop's hex (troops marked): the fast searches look for
// the routes to the sites it would weigh, and none at all when there are none.
template <typename Accept>
void SearchForPickSite(StepContext& step, rules::GameContext& shadow, std::uint16_t troop,
                       std::uint16_t own, Accept accept) {
    // The slow path computes the full area even when no site would be accepted.
    if (!step.fastSearches) {
        step.ComputeArea(shadow, troop, own & 0xFF, own >> 8, nullptr, 0);
        return;
    }
    // ForEachCandidateSite visits at most kSiteCount sites, so the array cannot overflow.
    std::uint16_t targets[rules::kSiteCount];
    std::size_t count = 0;
    ForEachCandidateSite(shadow, own, accept, [&](std::uint16_t hex) { targets[count++] = hex; });
    // Skipping the search changes nothing for PickSite: with the same accept it visits no site and
    // reads no route.
    if (count > 0) {
        step.ComputeRoutesTo(shadow, troop, own & 0xFF, own >> 8, 0,
                             std::span<const std::uint16_t>(targets, count));
    }
}

// The land-kind record for a site kind sits at kFirstSiteClass plus the kind. If that record does
// not select, the site is refused. Any shared bit counts as a match.
bool LoadFlagMatches(rules::GameContext& shadow, std::uint8_t kind, std::uint8_t bits) {
    if (!shadow.LandKinds().Select(rules::kFirstSiteClass + kind)) return false;
    return (shadow.LandKinds().GetLoadFlag() & bits) != 0;
}

}  // namespace

// ---- planning

void PlanCorpsTargets(StepContext& step, rules::GameContext& shadow) {
    // The lists are rebuilt from nothing on each planning pass.
    CorpsTargetTable& table = step.Corps();
    table.Clear();
    table.SetBuilt();
    rules::TroopCursor& troops = shadow.Troops();
    rules::CountryCursor& countries = shadow.Countries();
    constexpr int kCountries = rules::kCountryCount;

    // Headquarters.
    for (int c = 0; c < kCountries; ++c) {
        // Only countries with state 1 and a participation other than 2 get headquarters entries.
        if (!countries.Select(c) || countries.GetState() != 1 ||
            countries.GetParticipation() == 2) {
            continue;
        }
        // Each of the country's troops that has headquarters members adds its hex in troop order,
        // with no distance filter, so slot 0 holds the lowest-numbered headquarters troop.
        int n = 0;
        for (std::uint16_t t = 0; t < rules::kMapTroopCount && n < CorpsTargetTable::kFilledEntries;
             ++t) {
            if (!troops.Select(t) || troops.GetCountry() != c || !troops.HasMembers()) continue;
            const std::uint16_t hex = troops.GetHexValue();
            if (rules::CountHqMembers(troops) > 0) table.SetEntry(c, List::kHq, n++, hex);
        }
    }

    // Threats near the first headquarters.
    for (int c = 0; c < kCountries; ++c) {
        if (table.IsEmpty(c, List::kHq, 0)) break;
        const std::uint16_t hq = table.Entry(c, List::kHq, 0);
        // Every non-allied troop on the map within 9 hexes of the first headquarters becomes a
        // threat, merged with existing threats within 4 hexes.
        for (std::uint16_t t = 0; t < rules::kTroopTableLimit; ++t) {
            if (!troops.Select(t) || !troops.HasMembers() || !troops.IsOnMap()) continue;
            if (Allied(shadow, static_cast<std::uint8_t>(c), troops.GetCountry())) continue;
            const std::uint16_t hex = troops.GetHexValue();
            if (rules::PackedHexDistance(hex, hq) <= 9)
                AddUnlessNear(table, c, List::kThreat, hex, 4);
        }
    }

    // Takes a snapshot of the used sites so that the country loops below need no site cursor.
    SiteInfo sites[rules::kSiteCount];
    int siteCount = 0;
    rules::SiteCursor& siteCursor = shadow.Sites();
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (!siteCursor.Select(s) || siteCursor.GetKind() == rules::kFreeSite) continue;
        std::uint16_t hex = 0;
        siteCursor.GetHex(hex);
        sites[siteCount++] = {siteCursor.GetKind(), siteCursor.GetOwner(), hex};
    }
    // `inclusive` chooses between <= and < against the limit.
    auto ownSiteWithin = [&](int c, std::uint16_t hex, int limit, bool inclusive) {
        for (int k = 0; k < siteCount; ++k) {
            if (sites[k].owner != c) continue;
            const int d = rules::PackedHexDistance(sites[k].hex, hex);
            if (inclusive ? d <= limit : d < limit) return true;
        }
        return false;
    };

    // Expansion targets: foreign sites away from the headquarters but near own sites.
    for (int c = 0; c < kCountries; ++c) {
        // A foreign site counts here when it lies more than 7 hexes from the first headquarters
        // and at most 21 hexes (strictly under 22) from some site the country owns. Candidates
        // within 9 hexes of an existing entry are merged into it.
        const std::uint16_t hq = table.Entry(c, List::kHq, 0);
        for (int k = 0; k < siteCount; ++k) {
            if (Allied(shadow, static_cast<std::uint8_t>(c), sites[k].owner)) continue;
            if (rules::PackedHexDistance(sites[k].hex, hq) <= 7) continue;
            if (ownSiteWithin(c, sites[k].hex, 22, false)) {
                AddUnlessNear(table, c, List::kExpansion, sites[k].hex, 9);
            }
        }
    }

    // Front targets: foreign sites close to own sites.
    for (int c = 0; c < kCountries; ++c) {
        // A foreign site at most 7 hexes from an own site becomes a front target, merged within 4
        // hexes. A site can be on both this list and the expansion list.
        for (int k = 0; k < siteCount; ++k) {
            if (Allied(shadow, static_cast<std::uint8_t>(c), sites[k].owner)) continue;
            if (ownSiteWithin(c, sites[k].hex, 7, true)) {
                AddUnlessNear(table, c, List::kFront, sites[k].hex, 4);
            }
        }
    }

    // A much weaker enemy: its headquarters becomes the first expansion target.
    int counts[kCountries];
    // Counts each country's troops at any altitude, for the comparison below.
    for (int m = 0; m < kCountries; ++m) {
        counts[m] = troops.CountTroopsByAltitude(static_cast<std::uint8_t>(m), rules::kAnyAltitude);
    }
    for (int k = 0; k < kCountries; ++k) {
        for (int n = 0; n < kCountries; ++n) {
            if (n == k) continue;
            const int count =
                Allied(shadow, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(n))
                    ? kAllyCount
                    : counts[n];
            // Integer division: with 10 troops, counts[k]/3 is 3, so an enemy with 1 to 3 troops
            // qualifies. An enemy with 0 troops never does. The first such n in country order
            // replaces expansion slot 0, and the entry that held it is lost.
            if (count > 0 && counts[k] / 3 >= count) {
                table.SetEntry(k, List::kExpansion, 0, table.Entry(n, List::kHq, 0));
                break;
            }
        }
    }
}

// ---- options and the decision

std::uint16_t GetTroopActionOptions(StepContext& step, rules::GameContext& shadow,
                                    std::uint16_t troop) {
    (void)step;
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return 0;
    const std::uint16_t hex = troops.GetHexValue();
    // A troop whose hex lies off the map gets a fixed option mask, and none of the checks below
    // run.
    if ((hex & 0xFF) >= rules::kMapSize || (hex >> 8) >= rules::kMapSize) return 0x1001;
    if (!shadow.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
    const std::uint16_t site = shadow.GetHexSiteIndex();
    const std::uint16_t state = troops.GetStateFlags();
    // Supply, separate and support are offered only while neither of the 0x0300 state bits is set.
    const bool partFree = !(state & 0x0300);
    // Hold and disband are offered to every troop whose hex info selects.
    std::uint16_t options = rules::kActionHold | rules::kActionDisband;

    // Each question reads the troop through the cursor and leaves the cursor on it (the carried
    // troop search and the weapon checks select it again themselves).
    if (IsCostPassable(rules::TroopMoveCostOnHex(shadow))) options |= rules::kActionMove;
    if (rules::CanAttackClass(troops, 0, 1)) options |= rules::kActionAttack;
    if (!(state & rules::kTroopPartInFlightB) && rules::GetWeaponClassMask(troops) != 0 &&
        rules::EvaluateMemberWeapons(shadow, troop, 0x00FF, 0, 0)) {
        options |= rules::kActionFire;
    }
    if (rules::GetCapabilityFlags(troops) & 0x0040) options |= rules::kActionOccupy;
    if (partFree && (rules::GetSupplyCapabilityBits(troops) & 0x0003)) {
        options |= rules::kActionSupply;
    }
    if (rules::AllMembersPass(troops)) options |= rules::kActionBoard;
    if (troops.FindCarriedTroop(troop, 0) != rules::kNoTroop) options |= rules::kActionLaunch;
    // Bombing also sets the attack bit, so a troop that can bomb always shows both options.
    if (rules::CanAttackClass(troops, 1, 1)) options |= rules::kActionBomb | rules::kActionAttack;
    if (rules::AnyMemberCanTransform(troops)) options |= rules::kActionTransform;
    if (site != rules::kNoSiteIndex && rules::CanRearmMembersAtSite(troops, shadow.Sites(), site)) {
        options |= rules::kActionArm;
    }
    if (partFree && rules::EvaluateMemberWeapons(shadow, troop, 0x7F00, 0, 0)) {
        options |= rules::kActionSeparate;
    }
    if (partFree && rules::EvaluateMemberWeapons(shadow, troop, 0x4000, 0, 0)) {
        // Support also sets separate, even when the 0x7F00 weapon check failed.
        options |= rules::kActionSupport | rules::kActionSeparate;
    }
    return options;
}

void DecideTroopAction(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    // With no current troop in the step, no decision is made.
    if (step.currentTroop == rules::kNoTroop) return;
    rules::TroopCursor& troops = shadow.Troops();
    // Only used troops that have members, stand on the map and have no order get a decision.
    if (!troops.Select(troop) || !troops.GetRecord()->IsUsed() || !troops.HasMembers() ||
        !troops.IsOnMap() || troops.GetOrderKind() != rules::kOrderNone) {
        return;
    }
    const std::uint8_t mode = troops.GetSlotByte();
    if (mode == kNoTroopMode) return;
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t options = GetTroopActionOptions(step, shadow, troop);
    auto weaponsReady = [&](std::uint16_t kinds) {
        return rules::EvaluateMemberWeapons(shadow, troop, kinds, 1, 0) != 0;
    };

    // Mode 2 sends troops at altitude class 4 or 5 to the front by air cost, and other troops by
    // route. If no order results, the general chain below still runs.
    if (mode == 2) {
        troops.Select(troop);
        if (IsIdle(troops)) {
            const std::uint8_t altitude = troops.GetTroopAltitudeClass();
            const int r = altitude == 4 || altitude == 5
                              ? GoToFrontTargetByAir(step, shadow, country, troop)
                              : GoToFrontTarget(step, shadow, country, troop, 0);
            if (r == 0) return;
        }
    }
    if (mode == 1) {
        if ((options & rules::kActionOccupy) && AutoOccupy(step, shadow, troop)) return;
        if (weaponsReady(0x0C00) && AutoFireAtRange(step, shadow, troop)) return;
    }
    // In mode 0 a troop that can bomb gets nothing at all, not even the occupy attempt that other
    // modes reach.
    if (mode == 0) {
        if (options & rules::kActionBomb) return;  // bombing has no automatic order
        if ((options & rules::kActionAttack) && AutoAttack(step, shadow, troop)) return;
    }
    // The general chain runs in this order for every mode: occupy, the mode's own behaviour,
    // attack, boarding, then ranged fire.
    if ((options & rules::kActionOccupy) && AutoOccupy(step, shadow, troop)) return;
    if (mode == 3 && AutoGoHome(step, shadow, troop)) return;
    if (mode == 4 && AutoAdvance(step, shadow, troop)) return;
    if (mode == 5) {
        if (AutoAdvance(step, shadow, troop)) return;
        if (weaponsReady(0x4000) && AutoSupport(step, shadow, troop)) return;
    }
    // Any troop with the bomb option stops here, before attack, boarding and fire.
    if (options & rules::kActionBomb) return;
    if ((options & rules::kActionAttack) && AutoAttack(step, shadow, troop)) return;
    troops.Select(troop);
    if (rules::AllMembersPass(troops) && AutoBoardCarrier(step, shadow, troop)) return;
    // The last resort. Its result is not needed, because nothing follows it.
    if (weaponsReady(0x0100)) AutoFireAtRange(step, shadow, troop);
}

// ---- behaviours

bool AutoOccupy(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop) || !IsIdle(troops)) return false;
    const std::uint8_t country = troops.GetCountry();
    // The occupy bit stays set while the pickers run. It is cleared again only when neither picker
    // gives an order.
    troops.SetOrder(rules::kActionOccupy);
    // A nonzero actionFlags lets GoToOccupiableSite accept neutral sites too; expansion targets
    // come second.
    if (GoToOccupiableSite(step, shadow, troop, rules::kActionOccupy) == 0) return true;
    if (GoToExpansionTarget(step, shadow, country, troop, rules::kActionOccupy) == 0) return true;
    // Nothing to take: the troop stays idle and is asked again next step.
    if (troops.Select(troop)) troops.SetOrder(0);
    return false;
}

bool AutoFireAtRange(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    // Troops with either of the 0x0300 state bits never fire at range.
    if (!troops.Select(troop) || (troops.GetStateFlags() & 0x0300)) return false;
    const std::uint8_t country = troops.GetCountry();
    std::uint16_t weapons = 0;
    // Weapons of kind 0x0400 are preferred, and 0x0800 is used only when the first check fails.
    if (rules::EvaluateMemberWeapons(shadow, troop, 0x0400, 1, 0)) {
        weapons = 0x0400;
    } else if (rules::EvaluateMemberWeapons(shadow, troop, 0x0800, 1, 0)) {
        weapons = 0x0800;
    } else {
        return false;
    }
    troops.Select(troop);
    const std::uint8_t range = rules::GetWeaponRange(troops, weapons, 1);
    // A range of 255 or more means the chosen weapons give no usable range.
    if (range >= 255) return false;
    // Moves to an enemy site whose route length is within the weapon range; failing that, it goes
    // to an expansion target with no action.
    if (GoToSiteInRange(step, shadow, troop, range, weapons) == 0) return true;
    return GoToExpansionTarget(step, shadow, country, troop, 0) == 0;
}

// Takes the largest member value over the five k values and ignores values of 255. With no value
// at all it uses 1, then scales the result.
int AutoAttackRange(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    int best = -1;
    for (int k = 0; k < 5; ++k) {
        if (!troops.Select(troop)) break;
        const std::uint8_t value = rules::GetBestMemberValue(troops, k, 4, 0);
        if (value < 255) best = std::max<int>(best, value);
    }
    if (best < 0) best = 1;
    return ScaleAttackRange(best, step.settings.attackRangeMagnifying,
                            step.settings.maxAttackRange);
}

// The product is cut to 16 bits before the division by 10, and the result is never below
// `maximum`. For best 6 and magnifying 25, 150/10 gives 15, which becomes 20 when maximum is 20.
// For best 3000 and magnifying 30, 90000 wraps to 24464, giving 2446.
int ScaleAttackRange(int best, int magnifying, int maximum) {
    const auto scaled = static_cast<std::uint16_t>(best * magnifying);
    const int range = scaled / 10;
    return range < maximum ? maximum : range;
}

bool AutoAttack(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop) || !IsIdle(troops)) return false;
    const std::uint8_t country = troops.GetCountry();
    const std::uint8_t altitude = troops.GetTroopAltitudeClass();
    // Troops at altitude class 4 or 5 attack only by going to a front target by air.
    if (altitude == 4 || altitude == 5) {
        return GoToFrontTargetByAir(step, shadow, country, troop) == 0;
    }
    const int range = AutoAttackRange(step, shadow, troop);
    // The order of tries is a nearby threat, then a target chosen within the range, then an
    // expansion target.
    if (GoToThreat(step, shadow, country, troop, 0) == 0) return true;
    JournalOrderCommands commands(step.Journal());
    // The target choice takes its range as a byte; farther than that is the whole map anyway.
    const auto approach = static_cast<std::uint8_t>(std::min(range, 255));
    // A nonzero result from ChooseTarget counts as an order given.
    if (rules::ChooseTarget(shadow, troop, approach, commands, step.TargetChoice()) != 0) {
        return true;
    }
    return GoToExpansionTarget(step, shadow, country, troop, 0) == 0;
}

bool AutoAdvance(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop) || !IsIdle(troops)) return false;
    // Advance and support differ only in the action flag that goes with the front move.
    return GoToFrontTarget(step, shadow, troops.GetCountry(), troop, 0) == 0;
}

bool AutoSupport(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop) || !IsIdle(troops)) return false;
    // Support goes to the same front list as advance, with kActionSupport carried on the move.
    return GoToFrontTarget(step, shadow, troops.GetCountry(), troop, rules::kActionSupport) == 0;
}

bool AutoBoardCarrier(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop) || !IsIdle(troops) || !rules::AllMembersPass(troops)) return false;
    const std::uint8_t country = troops.GetCountry();
    // Takes the first same-country troop on the map with members that TryLoadOnto accepts.
    for (std::uint16_t c = 0; c < rules::kMapTroopCount; ++c) {
        if (c == troop || !troops.Select(c) || troops.GetCountry() != country) continue;
        if (!troops.HasMembers() || !troops.IsOnMap()) continue;
        // Most troops carry nothing: the quick look at their holds spares weighing the load.
        if (step.fastSearches && !troops.HasEmptyHoldsFor(c, troop)) continue;
        if (!troops.TryLoadOnto(c, troop, 0)) continue;
        troops.Select(c);
        // Layer 2 when the carrier's members have any of the 0x84 carry bits, else layer 1.
        // GoToCarrier then looks for own sites with the matching load flag.
        const int layer = (rules::GetMembersCarryMask(troops) & 0x84) ? 2 : 1;
        return GoToCarrier(step, shadow, troop, layer) == 0;
    }
    // When no troop can take it, the function still returns true, so DecideTroopAction ends
    // without the ranged-fire fallback.
    return true;
}

bool AutoGoHome(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop) || !IsIdle(troops)) return false;
    const std::uint8_t country = troops.GetCountry();
    // Troops above altitude class 2 look for layer-2 load sites.
    const int layer = troops.GetTroopAltitudeClass() > 2 ? 2 : 1;
    // The scan includes the troop itself. The first same-country troop on the map whose order has
    // the board-wait bit sends this troop to a foreign load site.
    for (std::uint16_t c = 0; c < rules::kMapTroopCount; ++c) {
        if (!troops.Select(c) || troops.GetCountry() != country) continue;
        if (!troops.HasMembers() || !troops.IsOnMap()) continue;
        if (troops.GetOrder() & rules::kActionBoardWait) {
            return GoToForeignLoadSite(step, shadow, troop, layer) == 0;
        }
    }
    return false;
}

// ---- pickers

int GoToThreat(StepContext& step, rules::GameContext& shadow, std::uint8_t country,
               std::uint16_t troop, std::uint16_t actionFlags) {
    // A 5 percent random pick, occupied hexes allowed, and only routes shorter than 999.
    return GoToListEntry(step, shadow, country, troop, actionFlags, List::kThreat, 5, 999, false,
                         &MeasureByRoute);
}

int GoToExpansionTarget(StepContext& step, rules::GameContext& shadow, std::uint8_t country,
                        std::uint16_t troop, std::uint16_t actionFlags) {
    // A 30 percent random pick, and only hexes with no troop on them.
    return GoToListEntry(step, shadow, country, troop, actionFlags, List::kExpansion, 30, kNoLength,
                         true, &MeasureByRoute);
}

int GoToFrontTarget(StepContext& step, rules::GameContext& shadow, std::uint8_t country,
                    std::uint16_t troop, std::uint16_t actionFlags) {
    return GoToListEntry(step, shadow, country, troop, actionFlags, List::kFront, 30, kNoLength,
                         true, &MeasureByRoute);
}

int GoToFrontTargetByAir(StepContext& step, rules::GameContext& shadow, std::uint8_t country,
                         std::uint16_t troop) {
    // A 70 percent random pick, measured by area cost, with occupied hexes allowed.
    return GoToListEntry(step, shadow, country, troop, 0, List::kFront, 70, rules::kUnreachedCost,
                         false, &MeasureByAreaCost);
}

// Accepts sites that are neither owned by nor allied with the country. The range is an inclusive
// bound on route length, and the troop is given a disperse order with separate actions and the
// chosen weapons.
int GoToSiteInRange(StepContext& step, rules::GameContext& shadow, std::uint16_t troop, int range,
                    std::uint16_t weaponSelection) {
    std::uint16_t own = 0;
    std::uint8_t country = 0;
    if (!ReadTroop(shadow, troop, own, country)) return -1;
    auto accept = [&](std::uint8_t, std::uint8_t owner) {
        return owner != country && !Allied(shadow, owner, country);
    };
    SearchForPickSite(step, shadow, troop, own, accept);
    const std::uint16_t hex = PickSite(step, shadow, own, range, true, accept);
    if (hex == rules::kNoHex) return -1;
    GiveMoveOrder(step, shadow, troop, hex, rules::kNoTroop, rules::kOrderDisperse,
                  rules::kActionSeparate, weaponSelection);
    return 0;
}

// Enemy sites are always accepted; neutral ones only when actionFlags is nonzero.
int GoToOccupiableSite(StepContext& step, rules::GameContext& shadow, std::uint16_t troop,
                       std::uint16_t actionFlags) {
    std::uint16_t own = 0;
    std::uint8_t country = 0;
    if (!ReadTroop(shadow, troop, own, country)) return -1;
    auto accept = [&](std::uint8_t, std::uint8_t owner) {
        if (owner == country || Allied(shadow, owner, country)) return false;
        return actionFlags != 0 || owner != rules::kNeutralCountry;
    };
    SearchForPickSite(step, shadow, troop, own, accept);
    const std::uint16_t hex = PickSite(step, shadow, own, kNoLength, false, accept);
    if (hex == rules::kNoHex) return -1;
    GiveMoveOrder(step, shadow, troop, hex, rules::kNoTroop, rules::kOrderMove, actionFlags, 0);
    return 0;
}

// Layer 1 looks for sites with the 0x84 load bits and layer 2 for the 0x7B bits, the reverse of
// GoToCarrier. Any other layer accepts every foreign site.
int GoToForeignLoadSite(StepContext& step, rules::GameContext& shadow, std::uint16_t troop,
                        int layer) {
    std::uint16_t own = 0;
    std::uint8_t country = 0;
    if (!ReadTroop(shadow, troop, own, country)) return -1;
    auto accept = [&](std::uint8_t kind, std::uint8_t owner) {
        if (owner == country || Allied(shadow, owner, country)) return false;
        if (layer == 1) return LoadFlagMatches(shadow, kind, 0x84);
        if (layer == 2) return LoadFlagMatches(shadow, kind, 0x7B);
        return true;
    };
    SearchForPickSite(step, shadow, troop, own, accept);
    const std::uint16_t hex = PickSite(step, shadow, own, kNoLength, false, accept);
    if (hex == rules::kNoHex) return -1;
    GiveMoveOrder(step, shadow, troop, hex, rules::kNoTroop, rules::kOrderMove, 0, 0);
    return 0;
}

// Only own or allied sites are candidates.
int GoToCarrier(StepContext& step, rules::GameContext& shadow, std::uint16_t troop, int layer) {
    std::uint16_t own = 0;
    std::uint8_t country = 0;
    if (!ReadTroop(shadow, troop, own, country)) return -1;
    // Carriers stand on the sites, so this area passes through troops.
    step.ComputeArea(shadow, troop, own & 0xFF, own >> 8, nullptr, 1);
    // Layer 2 needs the 0x84 load bits and layer 1 the 0x7B bits.
    const std::uint16_t site =
        PickSite(step, shadow, own, kNoLength, false, [&](std::uint8_t kind, std::uint8_t owner) {
            if (owner != country && !Allied(shadow, owner, country)) return false;
            if (layer == 2) return LoadFlagMatches(shadow, kind, 0x84);
            if (layer == 1) return LoadFlagMatches(shadow, kind, 0x7B);
            return true;
        });
    if (site == rules::kNoHex) return -1;
    const bool layer2 = layer == 2;

    rules::TroopCursor& troops = shadow.Troops();
    // If a troop standing on the site accepts the load, the board order names it as the target,
    // and the site is stored for the country and layer.
    if (shadow.SelectHexInfoXY(site & 0xFF, site >> 8)) {
        const std::uint16_t carrier = shadow.GetHexTroopIndex();
        if (carrier != rules::kNoTroopIndex && carrier != troop &&
            troops.TryLoadOnto(carrier, troop, 0)) {
            GiveMoveOrder(step, shadow, troop, site, carrier, rules::kOrderMove,
                          rules::kActionBoard, 0);
            if (country < rules::kCountryCount) step.Corps().SetCarrierSite(country, layer2, site);
            return 0;
        }
    }

    // No carrier there yet: wait beside the site, on a neighbour drawn at random.
    std::uint16_t nx = 0, ny = 0;
    // The direction is a random draw, so repeated calls can pick different neighbours.
    const int direction = step.RandomBelow(rules::kHexDirectionCount);
    if (!rules::HexNeighbourOf(site & 0xFF, site >> 8, direction, nx, ny)) return -1;
    const auto beside = static_cast<std::uint16_t>(nx | (ny << 8));
    // A neighbour that no route reaches gives -1, unless the troop already stands on it.
    if (beside != own && step.TraceRoute(nx, ny) <= 0) return -1;
    if (!shadow.SelectHexInfoXY(nx, ny)) return -1;
    // A troop already at the site or beside it waits where it is.
    if (beside != own && own != site && GetNeighbourDirection(own, site) == 0) {
        GiveMoveOrder(step, shadow, troop, beside, rules::kNoTroop, rules::kOrderMove, 0, 0);
    }
    // The site is stored even when the troop waits without a new order, and the call still returns
    // 0.
    if (country < rules::kCountryCount) step.Corps().SetCarrierSite(country, layer2, site);
    return 0;
}

}  // namespace zv::sim
