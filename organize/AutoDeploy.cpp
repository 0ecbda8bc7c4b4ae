/*
 * Places a country's corps troops onto map hexes without the player choosing them. AutoDeployCorps
 * loads the country's corps slot into the working force, reads six pass values from the country
 * record and runs them in order through RunPass. Each pass reads every corps troop once into a
 * TroopView and hands it to PlaceBySteps. PlaceBySteps tries an own site, the hex with the best
 * concealment value, the hex with the best action value and the first free hex, and stops at the
 * first hex the placement rules accept. After the passes, the troops left in the working force are
 * stored back into the slot.
 */
#include "organize/AutoDeploy.h"

#include <vector>

#include "organize/OrganizeWorld.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapRecords.h"
#include "rules/records/RuleRecords.h"
#include "rules/troops/Placement.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"

namespace zv::organize {

namespace {

using rules::kMoveCostClasses;

// A move-cost entry of 0 or 255: some member cannot stand on that terrain class.
bool Allowed(const std::uint8_t mask[kMoveCostClasses], std::uint8_t terrain) {
    // The range check comes first, so a terrain class of kMoveCostClasses or more is refused
    // before the mask is read. Example: a mask entry of 3 allows the class, and an entry of 0
    // refuses it.
    return terrain < kMoveCostClasses && mask[terrain] != 0 && mask[terrain] != 255;
}

// The current hex belongs to the country and holds no troop.
bool FreeOwnHex(rules::GameContext& ctx, std::uint8_t country) {
    // Both reads use the hex chosen by the caller's last SelectHexInfoXY, so that call must come
    // before this one.
    return ctx.Hexes().GetCountry() == country && ctx.GetHexTroopIndex() == rules::kNoTroop;
}

// What the placers need of one corps troop, read once before its steps.
struct TroopView {
    bool usable = false;  // used, with members, not a template
    bool hq = false;
    std::uint8_t altitude = 0;
    std::uint16_t classes = 0;
    // A copy of the troop's move-cost table, used as the Allowed mask for every hex search.
    std::uint8_t terrain[kMoveCostClasses] = {};
    // Per terrain class, the members' lowest concealment value; BestHexByValue ranks hexes by it.
    std::uint8_t concealment[kMoveCostClasses] = {};
    std::uint8_t action[kMoveCostClasses] = {};
};

// The view stays all zero with usable false when the troop cannot be selected, has no members or
// carries kTroopTemplate. The callers test usable before they read any other field.
TroopView ReadTroop(rules::ForceCursor& force, std::uint16_t n) {
    TroopView v;
    if (!force.SelectForceTroop(n) || !force.HasMembers()) return v;
    if (force.GetStateFlags() & rules::kTroopTemplate) return v;
    v.usable = true;
    v.hq = rules::CountHqMembers(force) > 0;
    v.altitude = force.RefreshAltitudeClass();
    v.classes = rules::GetUnitKindClassBits(force);
    const std::uint8_t* costs = rules::GetMoveCostTable(force);
    for (int t = 0; t < kMoveCostClasses; ++t) v.terrain[t] = costs[t];
    // Altitude classes 0 and 1 both read layer 0; class 3 reads layer 2.
    const int layer = v.altitude > 0 ? v.altitude - 1 : 0;
    for (int t = 0; t < kMoveCostClasses; ++t) {
        v.concealment[t] = rules::GetMinMemberConcealment(force, layer, t, 9);
        v.action[t] = rules::SelectActionKinds(force, t);
    }
    return v;
}

// A missing hex returns 0 without asking the rules. x fills the low 16 bits and y the high 16, so
// hex (5,7) becomes 0x00070005.
int Place(rules::GameContext& ctx, rules::ForceWorkspace* workspace, std::uint8_t country,
          std::uint16_t n, std::optional<DeployHex> hex) {
    if (!hex) return 0;
    const std::uint32_t position = static_cast<std::uint32_t>(hex->x) |
                                   (static_cast<std::uint32_t>(hex->y) << 16);
    return rules::PlaceUnitOnMap(ctx, workspace, country, n, position);
}

// Bit flags, combined into the steps mask that PlaceBySteps reads.
enum Steps : unsigned {
    kSiteStep = 1,
    kConcealmentStep = 2,
    kActionStep = 4,
    kFirstFreeStep = 8,
};

// Tries the steps in order; a hex the rules refuse falls through to the next step.
int PlaceBySteps(rules::GameContext& ctx, rules::ForceWorkspace* workspace, std::uint8_t country,
                 std::uint16_t n, const TroopView& v, unsigned steps) {
    if ((steps & kSiteStep) && Place(ctx, workspace, country, n, PlaceAtOwnSite(ctx, v.classes, country)))
        return 1;
    if ((steps & kConcealmentStep) &&
        Place(ctx, workspace, country, n, BestHexByValue(ctx, country, v.terrain, v.concealment)))
        return 1;
    if ((steps & kActionStep) &&
        Place(ctx, workspace, country, n, BestHexByValue(ctx, country, v.terrain, v.action)))
        return 1;
    if ((steps & kFirstFreeStep) && Place(ctx, workspace, country, n, FirstFreeHex(ctx, country, v.terrain)))
        return 1;
    return 0;
}

// Which troops a pass takes by altitude class; 0 takes every class.
bool AltitudeMatches(std::uint8_t pass, std::uint8_t altitude) {
    // Only PlaceEach calls this, with pass 1, 4, 5 or 6. kDeployAll reaches the default and takes
    // every altitude class.
    switch (pass) {
        case kDeployAir: return altitude == 1 || altitude == 2;
        case kDeployGround: return altitude == 3;
        case kDeploySea: return altitude == 4 || altitude == 5;
        default: return true;
    }
}

// Passes 1 and 5 place the corps' headquarters first and then skip every other headquarters
// troop once one stands; 4 and 6 have no headquarters handling.
void PlaceEach(rules::GameContext& ctx, rules::ForceWorkspace* workspace, std::uint8_t country,
               std::uint8_t pass) {
    rules::ForceCursor force(ctx.Tables(), kWorkingForce, workspace);
    const bool hqHandling = pass == kDeployAll || pass == kDeployGround;
    // True when a headquarters already stands on the map or was placed just now; either way, the
    // loop then skips headquarters troops.
    bool hqDone = hqHandling && PlaceCorpsHQ(ctx, workspace, country);
    // Only the all pass has the first-free step. An air, ground or sea troop that no site and no
    // valued hex accepts stays in the corps.
    const unsigned steps = pass == kDeployAll
                               ? kSiteStep | kConcealmentStep | kActionStep | kFirstFreeStep
                               : kSiteStep | kConcealmentStep | kActionStep;
    for (std::uint16_t n = 0; n < rules::kForceTroopCount; ++n) {
        const TroopView v = ReadTroop(force, n);
        if (!v.usable || !AltitudeMatches(pass, v.altitude)) continue;
        if (hqHandling && v.hq && hqDone) continue;
        const int placed = PlaceBySteps(ctx, workspace, country, n, v, steps);
        // A headquarters placed by the steps also closes the door on the headquarters troops after
        // it.
        if (hqHandling && v.hq && placed) hqDone = true;
    }
}

// First the headquarters troops until one stands at a site, then every troop at a site.
void PlaceHqAndSites(rules::GameContext& ctx, rules::ForceWorkspace* workspace, std::uint8_t country) {
    rules::ForceCursor force(ctx.Tables(), kWorkingForce, workspace);
    for (std::uint16_t n = 0; n < rules::kForceTroopCount; ++n) {
        const TroopView v = ReadTroop(force, n);
        // Stops at the first headquarters troop the rules accept at a site; the headquarters
        // troops before it that found no site are skipped.
        if (v.usable && v.hq && PlaceBySteps(ctx, workspace, country, n, v, kSiteStep)) break;
    }
    for (std::uint16_t n = 0; n < rules::kForceTroopCount; ++n) {
        const TroopView v = ReadTroop(force, n);
        // This second walk includes the headquarters troops again; the placement rules decide
        // whether another one may stand.
        if (v.usable) PlaceBySteps(ctx, workspace, country, n, v, kSiteStep);
    }
}

void RunPass(rules::GameContext& ctx, rules::ForceWorkspace* workspace, std::uint8_t country,
             std::uint8_t pass) {
    switch (pass) {
        case kDeployAll:
        case kDeployAir:
        case kDeployGround:
        case kDeploySea: PlaceEach(ctx, workspace, country, pass); break;
        case kDeployHqAndSites: PlaceHqAndSites(ctx, workspace, country); break;
        // The result is dropped; a pass returns nothing.
        case kDeployHqOnly: PlaceCorpsHQ(ctx, workspace, country); break;
        default: break;  // なし, and values no pass knows
    }
}

}  // namespace

// Site indices are read in order, and the walk stops at the first index that cannot be selected.
// Both the index and the number found are bounded by kDeploySiteCapacity.
std::vector<DeploySite> CollectCountrySites(rules::GameContext& ctx, std::uint8_t country) {
    std::vector<DeploySite> found;
    rules::SiteCursor& sites = ctx.Sites();
    rules::LandKindCursor& lands = ctx.LandKinds();
    for (int s = 0; s < kDeploySiteCapacity && int(found.size()) < kDeploySiteCapacity; ++s) {
        if (!sites.Select(s)) break;
        const std::uint8_t kind = sites.GetKind();
        if (kind == rules::kFreeSite || sites.GetSupplied() == 0 || sites.GetOwner() != country) continue;
        std::uint16_t position = 0;
        sites.GetHex(position);
        // Here the position packs x in the low byte and y in the high byte, so 0x0705 is hex
        // (5,7). Place packs 16 bits each way instead.
        const int x = position & 0xFF;
        const int y = position >> 8;
        if (!ctx.SelectHexInfoXY(x, y) || !FreeOwnHex(ctx, country)) continue;
        // The site's land record is kFirstSiteClass plus its kind; a site whose record cannot be
        // selected is skipped.
        if (!lands.Select(rules::kFirstSiteClass + kind)) continue;
        found.push_back({static_cast<std::uint16_t>(s), lands.GetSupplyFlag(),
                         static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), kind});
    }
    return found;
}

// Three walks over the same site list, in site order. Example: for classes 0x0005, a site flag of
// 0x3007 gives category 0x3000 and offers 0x007, which holds both bits, so the site wins the first
// walk. A flag of 0x1004 offers only bit 2 and can win only the last walk. With classes 0, any
// category-3 site wins the first walk.
std::optional<DeployHex> PlaceAtOwnSite(rules::GameContext& ctx, std::uint16_t classes,
                                        std::uint8_t country) {
    const std::vector<DeploySite> found = CollectCountrySites(ctx, country);
    auto find = [&](auto fits) -> std::optional<DeployHex> {
        for (const DeploySite& site : found) {
            const std::uint16_t category = site.supplyFlag & 0xF000;
            const std::uint16_t offered = site.supplyFlag & 0x0FFF;
            if (fits(category, offered)) return DeployHex{site.x, site.y};
        }
        return std::nullopt;
    };
    if (auto hex = find([&](std::uint16_t cat, std::uint16_t off) {
            return cat == 0x3000 && (off & classes) == classes;
        }))
        return hex;
    if (auto hex = find([&](std::uint16_t cat, std::uint16_t off) {
            return cat == 0x1000 && (off & classes) == classes;
        }))
        return hex;
    return find([&](std::uint16_t cat, std::uint16_t off) { return cat != 0 && (off & classes) != 0; });
}

std::optional<DeployHex> BestHexByValue(rules::GameContext& ctx, std::uint8_t country,
                                        const std::uint8_t mask[kMoveCostClasses],
                                        const std::uint8_t values[kMoveCostClasses]) {
    std::optional<DeployHex> best;
    // Starting at 0 with a strict comparison means a value of 0 is never chosen and a tie keeps
    // the earlier hex.
    std::uint8_t bestValue = 0;
    for (int y = 0; y < rules::kMapSize; ++y) {
        for (int x = 0; x < rules::kMapSize; ++x) {
            if (!ctx.SelectHexInfoXY(x, y) || !FreeOwnHex(ctx, country)) continue;
            const std::uint8_t terrain = ctx.GetHexTerrainClass(1);
            if (!Allowed(mask, terrain) || values[terrain] <= bestValue) continue;
            bestValue = values[terrain];
            best = DeployHex{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
        }
    }
    return best;
}

std::optional<DeployHex> FirstFreeHex(rules::GameContext& ctx, std::uint8_t country,
                                      const std::uint8_t mask[kMoveCostClasses]) {
    for (int y = 0; y < rules::kMapSize; ++y) {
        for (int x = 0; x < rules::kMapSize; ++x) {
            if (!ctx.SelectHexInfoXY(x, y) || !FreeOwnHex(ctx, country)) continue;
            if (Allowed(mask, ctx.GetHexTerrainClass(1)))
                return DeployHex{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
        }
    }
    return std::nullopt;
}

// Returns 1 at once when any troop of the country with headquarters members stands on the map, and
// then places nothing.
int PlaceCorpsHQ(rules::GameContext& ctx, rules::ForceWorkspace* workspace, std::uint8_t country) {
    // The country deployed is the one whose headquarters counts: with the player's country here a
    // computer country's corps would offer a second headquarters to the rules, or none at all.
    rules::TroopCursor& troops = ctx.Troops();
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
        if (troops.Select(t) && troops.GetCountry() == country && troops.HasMembers() &&
            rules::CountHqMembers(troops) > 0)
            return 1;
    }
    rules::ForceCursor force(ctx.Tables(), kWorkingForce, workspace);
    for (std::uint16_t n = 0; n < rules::kForceTroopCount; ++n) {
        // Only the first usable headquarters troop is tried. Its own site comes first; after that,
        // its result from the best concealment hex is returned without trying another headquarters
        // troop.
        const TroopView v = ReadTroop(force, n);
        if (!v.usable || !v.hq) continue;
        if (Place(ctx, workspace, country, n, PlaceAtOwnSite(ctx, v.classes, country))) return 1;
        std::uint8_t mask[kMoveCostClasses];
        // The concealment search uses the default terrain mask rather than the troop's own move
        // costs.
        rules::FillDefaultTerrainMask(mask);
        return Place(ctx, workspace, country, n, BestHexByValue(ctx, country, mask, v.concealment));
    }
    return 0;
}

void AutoDeployCorps(rules::GameContext& ctx, rules::ForceWorkspace* workspace, std::uint8_t country) {
    // A country out of range, or one whose record cannot be selected, returns with nothing loaded
    // or placed.
    if (country >= rules::kCountryCount) return;
    rules::CountryCursor& countries = ctx.Countries();
    if (!countries.Select(country)) return;
    std::uint8_t passes[6];
    // The six pass values run in this order; the same value may appear in more than one position.
    for (int i = 0; i < 6; ++i) passes[i] = countries.GetSetting66(i);

    rules::ForceCursor force(ctx.Tables(), kWorkingForce, workspace);
    force.LoadSlotToWork(country);
    if (workspace) {
        // Scratch mode ends only after the slot is loaded, and only when there is a workspace.
        rules::EndForceScratchMode(*workspace);
        // The working force now holds another corps: a scratch copy of its troops is stale.
        rules::ForgetForceScratchCopy(*workspace);
    }
    for (std::uint8_t pass : passes) RunPass(ctx, workspace, country, pass);
    // Stores into the slot whatever the passes left in the working force.
    force.StoreWorkToSlot(country);
    // The organisation screen that pressed 自動配置 edits its troops in scratch mode again.
    if (workspace) rules::BeginForceScratchMode(*workspace);
}

}  // namespace zv::organize
