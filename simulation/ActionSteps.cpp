/*
 * Checks and carries out the single steps a troop's order can hold (occupying, supplying, firing,
 * dispersing, supporting, boarding, launching, bombing, transforming, disbanding and returning),
 * all against a shadow game context. Check functions read the troop through the shadow's troop
 * cursor and answer whether the step can go ahead, as a bool or, for boarding and launching, an
 * int. Execute functions repeat the selections they need, write the resulting command to the
 * step's journal (mostly with WriteAndRun) and close the action with ClearActionState and
 * FinishAction. Cursor selection is shared state: most helpers move the troop, hex, site or
 * land-kind cursor, so code re-selects before reading on. Hexes are packed with x in the low byte
 * and y in the high byte. Occupying, launching and transforming keep their progress in the site's
 * capture durability or an action counter, and return early until it runs out.
 */
#include "simulation/ActionSteps.h"

#include "rules/combat/Attack.h"
#include "rules/context/ContextHelpers.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/HexQueries.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/Occupation.h"
#include "rules/troops/Supply.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "simulation/OrderExecution.h"

namespace zv::sim {

namespace {

using rules::Allied;
using rules::IsCostPassable;
using rules::SelectHex;

constexpr std::uint16_t kSupportKinds = rules::kLaunchSupplies;  // 0x4000
// Carrier counter values up to this are spent preparing; a launch first goes ahead when the
// counter reads 3.
constexpr int kLaunchPreparationTicks = 2;
// Number of carried-troop slots CheckLaunchPossible scans for the launching troop.
constexpr int kLaunchQueue = 8;
// Starting best distance in ChooseAdjacentFreeHex; only a candidate strictly nearer than this can
// be chosen.
constexpr std::uint16_t kNoDistance = 4096;

// A troop that has members and stands on the map.
bool IsPresentOnMap(rules::TroopCursor& troops, std::uint16_t t) {
    // Leaves the troop cursor on `t`, so callers read the target's own record afterwards.
    return troops.Select(t) && troops.HasMembers() && troops.IsOnMap();
}

// The carrier's kind mask: what its members carry, carrier aircraft where they carry helicopters.
std::uint8_t CarrierKindMask(rules::TroopCursor& troops) {
    // The carrier must already be selected; the result is matched against land-kind load and
    // launch flags.
    std::uint8_t mask = rules::GetMembersCarryMask(troops);
    if (mask & 0x80) mask |= 0x04;
    return mask;
}

// The terrain class of the selected hex (layer 1) and its land kind's flags.
bool SelectHexTerrain(rules::GameContext& ctx, std::uint8_t& terrain) {
    // Leaves the land-kind cursor on the terrain's kind, which callers read next through
    // LandKinds().
    terrain = ctx.GetHexTerrainClass(1);
    return terrain < rules::kMoveCostClasses && ctx.LandKinds().Select(terrain);
}

// The site on the selected hex, when it selects and is used.
bool SelectSiteOnHex(rules::GameContext& ctx) {
    const std::uint16_t site = ctx.GetHexSiteIndex();
    // Sites of kind kFreeSite count as no site, so they cannot be occupied.
    return site != rules::kNoSiteIndex && ctx.Sites().Select(site) &&
           ctx.Sites().GetKind() != rules::kFreeSite;
}

// The carrier's hex, and its site when it has one, select.
bool CarrierHexSelects(rules::GameContext& ctx, std::uint16_t carrierHex) {
    // Fails only when the hex does not select or its site index points at a site that does not
    // select; a hex with no site passes.
    if (!SelectHex(ctx, carrierHex)) return false;
    const std::uint16_t site = ctx.GetHexSiteIndex();
    return site == rules::kNoSiteIndex || ctx.Sites().Select(site);
}

// The neighbour hexes of `hex` that lie on the map and hold no troop, in direction order.
template <typename Fn>
void ForEachFreeNeighbour(rules::GameContext& ctx, std::uint16_t hex, Fn fn) {
    for (int d = 0; d < rules::kHexDirectionCount; ++d) {
        std::uint16_t nx = 0, ny = 0;
        // The hex is unpacked as x = low byte, y = high byte; directions off the map are skipped.
        if (!rules::HexNeighbourOf(hex & 0xFF, hex >> 8, d, nx, ny)) continue;
        // The neighbour stays selected in the hex info when fn runs, so fn may read that hex's
        // data straight from the context.
        if (!ctx.SelectHexInfoXY(nx, ny) || ctx.GetHexTroopIndex() != rules::kNoTroopIndex) {
            continue;
        }
        // Repacks the neighbour, e.g. x 5, y 7 gives 0x0705; fn returning false stops the walk.
        if (!fn(static_cast<std::uint16_t>(nx | (ny << 8)))) return;
    }
}

}  // namespace

// ---- occupy

bool CheckOccupyPossible(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    (void)step;
    // Possible only when the troop stands on a used site held by a country that is neither its own
    // nor allied to it.
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    const std::uint8_t country = troops.GetCountry();
    if (!SelectHex(shadow, troops.GetHexValue()) || !SelectSiteOnHex(shadow)) return false;
    const std::uint8_t owner = shadow.Sites().GetOwner();
    return owner != country && !Allied(shadow, owner, country);
}

// The capture wears the site down over several steps; the occupy command runs only on a step that
// begins with durability already at 0.
void ExecuteOccupyStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    if (!SelectHex(shadow, troops.GetHexValue()) || !SelectSiteOnHex(shadow)) return;
    rules::SiteCursor& sites = shadow.Sites();
    // Strength from the troop's members; each step takes a fifth of it off the durability, at
    // least 1.
    const std::uint8_t strength = rules::SumStrengthOfKindFlag0(troops);
    const std::uint8_t durability = sites.SiteCursor::GetCaptureDurability();
    if (durability > 0) {
        // Example: strength 23 gives wear 4, so durability 10 falls to 6; strength 3 still gives
        // wear 1.
        const int wear = strength / 5 > 0 ? strength / 5 : 1;
        sites.SetCaptureDurability(
            static_cast<std::uint8_t>(durability > wear ? durability - wear : 0));
        return;
    }
    // Reached only when durability was 0 on entry, so a site with durability left needs at least
    // one further step after it wears down.
    WriteAndRun(step.Journal(), shadow, OccupyCommand{.troop = troop});
    FinishAction(step, shadow, troop);
}

// ---- supply

namespace {

// The supply source the order names: the target troop, or the site on the troop's hex. False
// when it cannot supply the troop.
bool FindOrderedSupply(rules::GameContext& shadow, std::uint16_t troop, std::uint16_t& supplier,
                       std::uint16_t& site, bool checkPlace) {
    // Fills supplier and site as it goes; site stays kNoSiteIndex when a troop supplies.
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint16_t destination = troops.GetDestination();
    supplier = troops.GetTargetTroop();
    site = rules::kNoSiteIndex;
    // A named target troop is the supplier; otherwise a supply site on the troop's own hex is
    // looked for.
    if (supplier != rules::kNoTroop) {
        if (!rules::CanSupplyFromTroop(shadow, troop, hex, supplier)) return false;
        // A troop supplying itself, or a call that skips the place check, needs no adjacency test.
        if (!checkPlace || supplier == troop) return true;
        // With the place check on, the order's destination must be one of the troop's neighbour
        // hexes, the one the supplier is expected to stand on.
        for (int d = 0; d < rules::kHexDirectionCount; ++d) {
            std::uint16_t nx = 0, ny = 0;
            if (rules::HexNeighbourOf(hex & 0xFF, hex >> 8, d, nx, ny) &&
                static_cast<std::uint16_t>(nx | (ny << 8)) == destination) {
                return true;
            }
        }
        return false;
    }
    if (!rules::FindSupplySiteAt(shadow, troop, hex, &site)) return false;
    // From a site, the destination must be the troop's own hex when the place check is on.
    return !checkPlace || hex == destination;
}

}  // namespace

// Checks the supplier and its place; the execute step later passes false and checks only that
// supply is still possible.
bool CheckSupplyPossible(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    (void)step;
    std::uint16_t supplier = rules::kNoTroop, site = rules::kNoSiteIndex;
    return FindOrderedSupply(shadow, troop, supplier, site, true);
}

void ExecuteSupplyStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    std::uint16_t supplier = rules::kNoTroop, site = rules::kNoSiteIndex;
    if (!FindOrderedSupply(shadow, troop, supplier, site, false)) return;
    // WriteAndRun's result tells whether supply is complete; only 1 ends the action.
    const int complete = WriteAndRun(
        step.Journal(), shadow,
        SupplyCommand{.troop = troop, .supplyingTroop = supplier, .supplyingSite = site});
    // The counter is cleared every step, complete or not; an unfinished supply keeps its order and
    // state for another step.
    ClearActionCounter(step, shadow, troop);
    if (complete != 1) return;
    ClearActionState(step, shadow, troop);
    FinishAction(step, shadow, troop);
    // Orders are cleared only after the action is finished, so the troop is left with no order
    // once fully supplied.
    WriteAndRun(step.Journal(), shadow, ClearOrdersCommand{.troop = troop});
}

// ---- fire, disperse and support

bool CheckTargetInReach(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    (void)step;
    // True when the chosen weapons can fire at all; with a target it must also be on the map and
    // pass the country-mask test.
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    const std::uint16_t weapons = rules::GetWeaponSelection(troops);
    const std::uint16_t target = troops.GetTargetTroop();
    const std::uint8_t country = troops.GetCountry();
    // Arguments 0, 0 here, against 1 and the real distance in ExecuteFireStep.
    if (weapons == 0 || !rules::EvaluateMemberWeapons(shadow, troop, weapons, 0, 0)) return false;
    if (target == rules::kNoTroop) return true;
    // IsPresentOnMap leaves the target selected, so the mask test reads the target's record with
    // the firer's country.
    return IsPresentOnMap(troops, target) && troops.TestCountryMask(country);
}

// Picks the free neighbour nearest the troop's destination that the troop may stand on; false when
// none qualifies.
bool ChooseAdjacentFreeHex(StepContext& step, rules::GameContext& shadow, std::uint16_t troop,
                           std::uint16_t& hex) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    std::uint8_t allowed[rules::kMoveCostClasses] = {};
    // Support weapons use a fixed table: every terrain class the code marks as water is barred,
    // all others are open.
    if (rules::GetWeaponSelection(troops) & kSupportKinds) {
        for (int t = 0; t < rules::kMoveCostClasses; ++t) {
            const bool water = t == 3 || t == 4 || t == 5 || t == 9 || t == 10 || t == 12;
            allowed[t] = water ? 0 : 1;
        }
    } else {
        // Any other weapon selection uses the troop's own per-class move costs.
        rules::BuildClassMoveCostTable(troops, allowed, 1, 0);
    }
    const std::uint16_t at = troops.GetHexValue();
    const std::uint16_t destination = troops.GetDestination();
    // Troops of altitude class 3 are judged on terrain layer 2, all others on layer 1.
    const int layer = troops.GetTroopAltitudeClass() == 3 ? 2 : 1;
    int best = kNoDistance;
    hex = rules::kNoHex;
    ForEachFreeNeighbour(shadow, at, [&](std::uint16_t candidate) {
        const std::uint8_t terrain =
            step.Route().GetCellTerrain(candidate & 0xFF, candidate >> 8, layer);
        // Terrain outside the cost table counts as impassable; returning true keeps the walk
        // going.
        if (terrain >= rules::kMoveCostClasses || !IsCostPassable(allowed[terrain])) return true;
        const int d = rules::PackedHexDistance(candidate, destination);
        // Strict less-than keeps the first direction on a tie: distances 3, 2, 2 choose the second
        // neighbour.
        if (d < best) {
            best = d;
            hex = candidate;
        }
        return true;
    });
    return hex != rules::kNoHex;
}

// Fires once the target is still valid, a weapon can reach the destination and a free neighbour
// hex exists for the command.
void ExecuteFireStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    const std::uint16_t target = troops.GetTargetTroop();
    const std::uint16_t destination = troops.GetDestination();
    const std::uint16_t weapons = rules::GetWeaponSelection(troops);
    // The order word is passed on as the fire command's action flags.
    const std::uint16_t actions = troops.GetOrder();
    const std::uint16_t at = troops.GetHexValue();
    const std::uint8_t country = troops.GetCountry();
    // A target gone from the map or failing the country test ends the action without firing.
    if (target != rules::kNoTroop &&
        (!IsPresentOnMap(troops, target) || !troops.TestCountryMask(country))) {
        ClearActionState(step, shadow, troop);
        FinishAction(step, shadow, troop);
        return;
    }
    // The distance is measured to the destination hex, not to the target troop's hex.
    const int distance = rules::PackedHexDistance(at, destination);
    // Without usable weapons or a free hex the step returns with the action still open.
    if (!rules::EvaluateMemberWeapons(shadow, troop, weapons, 1, distance)) return;
    // 0xFFFF from FindUsableWeapon means no weapon fits this distance and target.
    if (rules::FindUsableWeapon(shadow, troop, weapons, distance, target) == 0xFFFF) return;
    std::uint16_t hex = rules::kNoHex;
    if (!ChooseAdjacentFreeHex(step, shadow, troop, hex)) return;
    WriteAndRun(step.Journal(), shadow,
                FireCommand{.troop = troop,
                            .hex = hex,
                            .actionFlags = actions,
                            .target = target,
                            .destination = destination,
                            .weapons = weapons});
    ClearActionState(step, shadow, troop);
    FinishAction(step, shadow, troop);
}

void ExecuteDisperseStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    std::uint16_t hex = rules::kNoHex;
    // The free hex comes before the troop is read, and ChooseAdjacentFreeHex selects the troop
    // itself.
    if (!ChooseAdjacentFreeHex(step, shadow, troop, hex)) return;
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    // One bit for the troop's movement layer, e.g. layer 2 gives 0x0004.
    const auto mask = static_cast<std::uint16_t>(1u << rules::GetMovementLayer(troops));
    const std::uint16_t target = troops.GetTargetTroop();
    const std::uint16_t weapons = rules::GetWeaponSelection(troops);
    const std::uint8_t parameter = rules::GetOrderParameter(troops);
    std::uint16_t aim = troops.GetDestination();
    // IsPresentOnMap leaves the target selected, so a target still on the map replaces the
    // destination with the target's own hex as the aim.
    if (target != rules::kNoTroop && IsPresentOnMap(troops, target)) aim = troops.GetHexValue();
    WriteAndRun(step.Journal(), shadow,
                DisperseCommand{.troop = troop,
                                .hex = hex,
                                .separationMask = mask,
                                .target = target,
                                .aimHex = aim,
                                .weapons = weapons,
                                .parameter = parameter});
    ClearActionState(step, shadow, troop);
    FinishAction(step, shadow, troop);
}

// Sends a support sortie and then gives the troop a fresh move order home, built from its stored
// home data.
void ExecuteSupportStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    // Set before ChooseAdjacentFreeHex so that its support branch, barring water classes, decides
    // the hex.
    rules::SetWeaponSelection(troops, kSupportKinds);
    std::uint16_t hex = rules::kNoHex;
    if (!ChooseAdjacentFreeHex(step, shadow, troop, hex)) return;
    troops.Select(troop);
    const auto flags =
        static_cast<std::uint16_t>(troops.GetOrder() | (1u << rules::GetMovementLayer(troops)));
    const std::uint16_t target = troops.GetTargetTroop();
    const std::uint16_t destination = troops.GetDestination();
    WriteAndRun(step.Journal(), shadow,
                SupportCommand{.troop = troop,
                               .hex = hex,
                               .flags = flags,
                               .target = target,
                               .destination = destination,
                               .weapons = kSupportKinds,
                               .value = kSupportKinds});
    // The order and counter are reset on the troop after the command has run.
    if (!troops.Select(troop)) return;
    troops.SetActionCounter(0);
    troops.SetOrder(0);
    // The home troop, home action bit and home hex are read before FinishAction and the new order
    // change the record.
    const std::uint8_t homeTroop = rules::GetRelatedTroop(troops);
    const std::uint8_t homeBit = rules::GetHomeActionBit(troops);
    std::uint16_t homeHex = rules::kNoHex;
    rules::GetOrderHex(troops, &homeHex);
    TroopOrderValues home;
    home.troop = troop;
    home.destination = homeHex;
    // 0xFF as a related troop means no troop.
    home.target = homeTroop == 0xFF ? rules::kNoTroop : homeTroop;
    home.orderKind = rules::kOrderMove;
    // Example: home bit 3 gives flags 0x0008; bit 0 gives no flag at all; the bit number is taken
    // modulo 16.
    home.actionFlags = homeBit == 0 ? 0 : static_cast<std::uint16_t>(1u << (homeBit & 15));
    home.weapons = kSupportKinds;
    // The trip home leaves no home behind: with one, the troop would be sent "home" again on
    // arrival as a return to no carrier, and disbanded.
    home.parameterByte = static_cast<std::uint8_t>(homeHex & 0xFF);
    home.orderHex = 0x00FF;  // no home hex: its low byte is 0xFF
    home.homeAction = 0;
    home.homeTroop = 0xFF;
    FinishAction(step, shadow, troop);
    // The home order is given last, after the support action is finished.
    GiveTroopOrder(step, shadow, home, false);
}

// ---- board

int CanCarrierTake(StepContext& step, rules::GameContext& shadow, std::uint16_t carrier,
                   std::uint16_t troop) {
    (void)step;
    rules::TroopCursor& troops = shadow.Troops();
    // Returns -1 when the carrier cannot load the troop, or when the carrier or its hex and site
    // do not select.
    if (!troops.TryLoadOnto(carrier, troop, 0)) return -1;
    if (!troops.Select(carrier)) return -1;
    const std::uint8_t mask = CarrierKindMask(troops);
    if (!CarrierHexSelects(shadow, troops.GetHexValue())) return -1;
    std::uint8_t terrain = 0;
    if (!SelectHexTerrain(shadow, terrain)) return -1;
    // 1 only when the land kind at the carrier's hex allows loading some kind the carrier carries.
    return (mask & shadow.LandKinds().GetLoadFlag()) ? 1 : -1;
}

// Boarding needs the carrier on a hex next to the troop, that hex passable for the troop, and its
// cost below the lowest fuel among the troop's members.
int CheckBoardPossible(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return -1;
    const std::uint16_t carrier = troops.GetTargetTroop();
    const std::uint16_t at = troops.GetHexValue();
    if (!troops.Select(carrier)) return -1;
    const std::uint16_t carrierHex = troops.GetHexValue();
    // A neighbour direction of 0 is treated as not adjacent.
    if (GetNeighbourDirection(at, carrierHex) == 0 || !SelectHex(shadow, carrierHex)) return -1;
    troops.Select(troop);
    // Cost of the carrier's hex, which SelectHex left selected, for the re-selected troop.
    const std::uint8_t cost = rules::TroopMoveCostOnHex(shadow);
    if (!IsCostPassable(cost) || cost >= MinMemberFuel(troops)) return -1;
    return CanCarrierTake(step, shadow, carrier, troop);
}

void ExecuteBoardStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    const std::uint16_t carrier = troops.GetTargetTroop();
    const std::uint16_t at = troops.GetHexValue();
    // The troop's hex is read before the carrier is selected and travels in the command as the hex
    // it leaves.
    if (!troops.Select(carrier) || !CarrierHexSelects(shadow, troops.GetHexValue())) return;
    ClearActionState(step, shadow, troop);
    FinishAction(step, shadow, troop);
    WriteAndRun(step.Journal(), shadow,
                BoardCommand{.carrier = carrier, .troop = troop, .hex = at});
}

// ---- launch

int CheckLaunchPossible(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    (void)step;
    // Returns -1 when the troop is not held by a carrier in one of its launch slots, 0 when the
    // carrier's place blocks launching now, 1 when a neighbour hex can take the troop.
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return -1;
    const std::uint16_t carrier = troops.GetCarrier();
    const std::uint16_t capability = rules::GetCapabilityFlags(troops);
    if (carrier == rules::kNoTroop) return -1;
    bool queued = false;
    for (std::uint16_t n = 0; n < kLaunchQueue && !queued; ++n) {
        troops.Select(troop);
        // The troop is re-selected before each lookup; a match in any of the eight slots counts.
        if (troops.FindCarriedTroop(carrier, n) == troop) queued = true;
    }
    if (!queued || !troops.Select(carrier)) return -1;
    const std::uint8_t mask = CarrierKindMask(troops);
    const std::uint16_t carrierHex = troops.GetHexValue();
    if (!SelectHex(shadow, carrierHex)) return 0;
    std::uint8_t terrain = 0;
    if (!SelectHexTerrain(shadow, terrain)) return 0;
    // Carriers whose troop has the whole-carrier capability launch on any terrain; others need the
    // land kind's launch flag to match the carrier mask.
    const std::uint8_t flag = (capability & rules::kWholeCarrierMaskCapability)
                                  ? mask
                                  : shadow.LandKinds().GetLaunchFlag();
    if (!(mask & flag)) return 0;
    int result = 0;
    ForEachFreeNeighbour(shadow, carrierHex, [&](std::uint16_t) {
        troops.Select(troop);
        // Measured on the free neighbour that the walk left selected; the first passable one
        // settles the answer.
        if (IsCostPassable(rules::TroopMoveCostOnHex(shadow))) {
            result = 1;
            return false;
        }
        return true;
    });
    return result;
}

// Returns true only when the launch command was written; a false result leaves the troop on the
// carrier.
bool ExecuteLaunchStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    const std::uint16_t carrier = troops.GetCarrier();
    const std::uint16_t destination = troops.GetDestination();
    const std::uint16_t target = troops.GetTargetTroop();
    const std::uint8_t homeBit = rules::GetHomeActionBit(troops);
    const bool ground = troops.GetTroopAltitudeClass() == 3;
    if (!troops.Select(carrier)) return false;
    const std::uint8_t counter = troops.GetActionCounter();
    // The preparation counter lives on the carrier: from 0 it counts 1, 2, 3 over three calls, and
    // the fourth call launches.
    if (counter <= kLaunchPreparationTicks) {
        troops.SetActionCounter(static_cast<std::uint8_t>(counter + 1));
        return false;
    }
    const std::uint16_t carrierHex = troops.GetHexValue();

    std::uint16_t candidates[rules::kHexDirectionCount];
    int count = 0;
    ForEachFreeNeighbour(shadow, carrierHex, [&](std::uint16_t hex) {
        // Ground troops (altitude class 3) need a neighbour passable on terrain layer 2; others
        // take any free neighbour.
        if (ground) {
            troops.Select(troop);
            const std::uint8_t terrain = step.Route().GetCellTerrain(hex & 0xFF, hex >> 8, 2);
            const std::uint8_t cost = rules::GetMoveCost(troops, terrain);
            if (!IsCostPassable(cost)) return true;
        }
        candidates[count++] = hex;
        return true;
    });
    std::uint16_t best = rules::kUnreachedCost;
    std::uint16_t launchHex = rules::kNoHex;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t hex = candidates[i];
        // Computes the route area from each candidate, then reads the cost of reaching the
        // destination from that area.
        step.ComputeArea(shadow, troop, hex & 0xFF, hex >> 8, nullptr, 0);
        const std::uint16_t cost =
            IsUnsetHex(destination)
                ? rules::kUnreachedCost
                : step.Route().GetCellCost(destination & 0xFF, destination >> 8);
        if (cost == rules::kUnreachedCost) continue;
        // The cheapest route wins; on equal costs the earlier direction stays.
        if (cost < best) {
            best = cost;
            launchHex = hex;
        }
    }
    if (launchHex == rules::kNoHex) return false;
    WriteAndRun(step.Journal(), shadow,
                LaunchCommand{.carrier = carrier,
                              .troop = troop,
                              .hex = launchHex,
                              .orderKind = homeBit,
                              .destination = destination,
                              .target = target});
    // The preparation is over; the carrier's counter lives on the shadow alone.
    if (troops.Select(carrier)) troops.SetActionCounter(0);
    return true;
}

// ---- bomb, transform, disband, return

void ExecuteBombStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    if (!rules::CanAttackClass(troops, 1, 2)) return;
    const std::uint16_t destination = troops.GetDestination();
    if (SelectHex(shadow, destination)) {
        const std::uint16_t onHex = shadow.GetHexTroopIndex();
        const std::uint16_t site = shadow.GetHexSiteIndex();
        // A draw in 0 to 99, used by ExecBomb and sent with the command.
        const int draw = step.RandomBelow(100);
        if (rules::ExecBomb(shadow, troop, onHex, site, draw, step.Random())) {
            // The draw travels in the command so that every participant knocks the site out
            // against the same value as the shadow did.
            WriteCommand(step.Journal(),
                         BombCommand{.troop = troop,
                                     .targetTroop = onHex,
                                     .targetSite = site,
                                     .threshold = static_cast<std::uint16_t>(draw)});
        }
    }
    // The action ends whether or not the bomb landed or the destination hex selected.
    ClearActionState(step, shadow, troop);
    FinishAction(step, shadow, troop);
}

void ExecuteTransformStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    // The action counter counts the transformation's steps against the slowest member's transform
    // time.
    const std::uint8_t counter = troops.GetActionCounter();
    const std::uint8_t slowest = rules::GetMaxTransformTime(troops);
    // Example: a slowest time of 4 transforms on the step that reads counter 5; earlier steps only
    // count up.
    if (slowest < counter) {
        FinishAction(step, shadow, troop);
        WriteAndRun(step.Journal(), shadow, TransformCommand{.troop = troop});
        ClearActionState(step, shadow, troop);
        FinishAction(step, shadow, troop);
        return;
    }
    troops.SetActionCounter(static_cast<std::uint8_t>(counter + 1));
}

void ExecuteDisbandStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    // Needs the troop's hex to select; the action is finished before the disband command runs.
    if (!troops.Select(troop) || !SelectHex(shadow, troops.GetHexValue())) return;
    FinishAction(step, shadow, troop);
    WriteAndRun(step.Journal(), shadow, DisbandCommand{.troop = troop});
}

// True when the target troop selects and the order's destination equals that troop's current hex.
bool IsAtTargetCarrierHex(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    (void)step;
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return false;
    const std::uint16_t target = troops.GetTargetTroop();
    const std::uint16_t destination = troops.GetDestination();
    return troops.Select(target) && destination == troops.GetHexValue();
}

void ExecuteReturnStep(StepContext& step, rules::GameContext& shadow, std::uint16_t troop) {
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(troop)) return;
    const std::uint16_t target = troops.GetTargetTroop();
    const std::uint16_t at = troops.GetHexValue();
    // The target is the carrier to return to; the troop's own hex, and its site when it has one,
    // must select.
    if (!troops.Select(target) || !SelectHex(shadow, at)) return;
    const std::uint16_t site = shadow.GetHexSiteIndex();
    if (site != rules::kNoSiteIndex && !shadow.Sites().Select(site)) return;
    ClearActionState(step, shadow, troop);
    FinishAction(step, shadow, troop);
    WriteAndRun(step.Journal(), shadow, ReturnCommand{.carrier = target, .troop = troop});
}

}  // namespace zv::sim
