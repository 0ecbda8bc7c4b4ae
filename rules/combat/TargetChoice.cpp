/*
 * Chooses one order for troop a against enemies it can see and gives it through SetTroopOrder,
 * appending each accepted order to the commands. Candidates are troops on the map that a's country
 * sees and is not allied with. ChooseTarget tries an attack on the best-scored candidate it can go
 * for, then a fire order, then, with an approach range, a move. It stops at the first order
 * accepted. TargetChoiceMemo holds per-step caches: a sighted list per country and the reach
 * results of the last troop weighed, all reset by NewStep. RateAttackFromHex rates an attack
 * through trial rounds on a scratch BattleRecord.
 */
#include "rules/combat/TargetChoice.h"

#include <algorithm>
#include <vector>

#include "rules/combat/Attack.h"
#include "rules/context/ContextHelpers.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/BattleRecord.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/HexQueries.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"

namespace zv::rules {

namespace {

// Launch kinds a fire order prefers, best first.
constexpr std::uint16_t kFireKindPreference[] = {0x0004, 0x0040, 0x0020, 0x0001, 0x0080, 0x0002};

// `distance` is measured from a's hex; `classMask` has one bit per target class found among the
// troop's members.
struct Candidate {
    std::uint16_t troop;
    std::uint16_t hex;
    std::uint16_t distance;
    std::uint16_t classMask;
};

// Worth starts at 0, so a candidate is found only with a score above 0. `candidate` points into
// the candidates vector, which must not grow while a Best is in use.
struct Best {
    bool found = false;
    std::uint16_t worth = 0;
    const Candidate* candidate = nullptr;
};

// Only a strictly greater worth replaces the best, so the lowest index and class keep ties.
void Consider(TroopCursor& troops, const Candidate& c, int distance, int special, Best& best) {
    // The troop cursor must hold the scoring troop (a) when this is called. `special` is 0 for
    // attack and approach and 1 for fire.
    for (int k = 0; k < kTargetClassCount; ++k) {
        if (!(c.classMask & (1u << k))) continue;
        const std::uint16_t worth = ScoreTroopAgainstTarget(troops, k, distance, special);
        if (worth > best.worth) {
            best.worth = worth;
            best.candidate = &c;
            best.found = true;
        }
    }
}

// A fire target needs at least one neighbouring hex that is on the map and holds no troop.
bool HasFreeNeighbour(GameContext& ctx, std::uint16_t hex) {
    HexDescription around[kHexDirectionCount];
    ctx.GetNeighbourInfos(hex, around);
    for (const HexDescription& d : around) {
        if (d.IsOnMap() && d.troopIndex == kNoTroop) return true;
    }
    return false;
}

int GiveOrder(GameContext& ctx, TroopOrderCommands& commands, const TroopOrderArgs& o) {
    const int result =
        SetTroopOrder(ctx, o.troop, o.destination, o.target, o.orderKind, o.actionFlags,
                      o.weaponSelection, o.parameter, o.homeHex, o.homeActionBit, o.homeTroop);
    // The order is recorded in the commands only when SetTroopOrder accepts it.
    if (result != 0) commands.AppendTroopOrder(o);
    return result;
}

bool OnMapWithHex(TroopCursor& troops, std::uint16_t t) {
    if (!troops.Select(t) || !troops.HasMembers() || !troops.IsOnMap()) return false;
    const std::uint16_t hex = troops.GetHexValue();
    // A coordinate byte of 0xFF on either axis means the troop has no hex.
    return (hex & 0xFF) != 0xFF && (hex >> 8) != 0xFF;
}

// A troop goes for a target on a hex it can enter, or one it can already reach with its
// weapons; anything else (a ship out at sea for a ground troop) it would chase forever.
// `moveCosts` (may be null) is a's move-cost table, read once for a whole choice.
bool CanGoFor(GameContext& ctx, std::uint16_t a, std::uint16_t hexA, const Candidate& c,
              const std::uint8_t* moveCosts) {
    TroopCursor& troops = ctx.Troops();
    bool enters = false;
    if (troops.Select(a) && ctx.SelectHexInfoXY(c.hex & 0xFF, c.hex >> 8)) {
        std::uint8_t cost = 0;
        if (moveCosts) {
            // A troop of altitude class 3 reads the hex's terrain class 1 and any other troop
            // class 0. A class past the table gives cost 0.
            const int terrain = ctx.GetHexTerrainClass(troops.GetTroopAltitudeClass() == 3 ? 1 : 0);
            cost = terrain < kMoveCostClasses ? moveCosts[terrain] : 0;
        } else {
            cost = TroopMoveCostOnHex(ctx);
        }
        enters = IsCostPassable(cost);
    }
    if (enters) return true;
    // Rating runs trial rounds that move the troop cursor, so a is selected again afterwards.
    const std::uint16_t rating = RateAttackFromHex(ctx, a, hexA, c.troop, c.hex);
    troops.Select(a);
    return rating != kAttackImpossible && rating != kAttackOutOfRange;
}

}  // namespace

// Call once per step: every country's list is rebuilt on next use, and no troop counts as weighed
// before.
void TargetChoiceMemo::NewStep() {
    for (bool& built : built_) built = false;
    lastTroop_ = kNoTroop;
    lastWeighed_.clear();
}

const std::vector<std::uint16_t>& TargetChoiceMemo::Sighted(GameContext& ctx,
                                                            std::uint8_t country) {
    // Built on the first request for a country in a step. It holds every table index whose
    // visibility mask has bit `country` set and whose country is not allied with it.
    std::vector<std::uint16_t>& list = sighted_[country];
    if (built_[country]) return list;
    built_[country] = true;
    list.clear();
    // Members and the map are asked at each choice: a troop may come ashore later in the step
    // with the sightings it had before it boarded.
    TroopCursor& troops = ctx.Troops();
    for (std::uint16_t i = 0; i < kTroopTableLimit; ++i) {
        if (!troops.Select(i) || !(troops.GetVisibilityMask() & (1u << country))) continue;
        if (AreCountriesAllied(ctx.Tables(), country, troops.GetCountry(),
                               ctx.GetTableSet().country)) {
            continue;
        }
        list.push_back(i);
    }
    return list;
}

int ChooseTarget(GameContext& ctx, std::uint16_t a, std::uint8_t approachRange,
                 TroopOrderCommands& commands, TargetChoiceMemo* memo) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(a)) return 0;
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint16_t flags = troops.GetStateFlags();
    if (country >= kCountryCount) return 0;

    std::vector<Candidate> candidates;
    // Membership, map position and visibility are checked here for every candidate, memo or not.
    auto consider = [&](std::uint16_t i) {
        if (i == a || !troops.Select(i) || !troops.HasMembers() || !troops.IsOnMap()) return;
        if (!(troops.GetVisibilityMask() & (1u << country))) return;
        if (AreCountriesAllied(ctx.Tables(), country, troops.GetCountry(),
                               ctx.GetTableSet().country)) {
            return;
        }
        const std::uint16_t at = troops.GetHexValue();
        candidates.push_back({i, at, PackedHexDistance(hex, at), GetMemberClassMask(troops)});
    };
    if (memo) {
        for (const std::uint16_t i : memo->Sighted(ctx, country)) consider(i);
    } else {
        for (std::uint16_t i = 0; i < kTroopTableLimit; ++i) consider(i);
    }

    TroopOrderArgs order;
    order.troop = a;

    // Whether a may go for each candidate; a troop weighed before in an unchanged world gave
    // neither an attack nor a fire order and gives none now.
    std::vector<bool> canGoFor(candidates.size());
    bool weighedBefore = false;
    // Reuse needs the same troop, an unchanged stamp and the same candidate indexes in the same
    // order; any mismatch recomputes everything.
    if (memo && memo->lastTroop_ == a && memo->lastStamp_ == memo->stamp_ &&
        memo->lastWeighed_.size() == candidates.size()) {
        weighedBefore = true;
        for (std::size_t k = 0; k < candidates.size() && weighedBefore; ++k) {
            weighedBefore = memo->lastWeighed_[k].troop == candidates[k].troop;
            canGoFor[k] = memo->lastWeighed_[k].canGoFor;
        }
    }
    if (!weighedBefore) {
        // Attack. With a memo a's move costs are made once: its members do not change here.
        std::uint8_t moveCosts[kMoveCostClasses];
        if (memo && troops.Select(a)) {
            std::copy_n(GetMoveCostTable(troops), kMoveCostClasses, moveCosts);
        }
        Best attack;
        troops.Select(a);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            canGoFor[k] = CanGoFor(ctx, a, hex, candidates[k], memo ? moveCosts : nullptr);
            if (!canGoFor[k]) continue;
            Consider(troops, candidates[k], candidates[k].distance, 0, attack);
        }
        // A best candidate at distance 0 gives no attack order, and the choice falls through to
        // fire.
        if (attack.found && attack.candidate->distance >= 1) {
            order.destination = attack.candidate->hex;
            order.target = attack.candidate->troop;
            order.orderKind = kOrderAttack;
            return GiveOrder(ctx, commands, order);
        }
        // Fire, unless a fired part of the troop is still in flight.
        if (!(flags & kTroopPartInFlightB)) {
            Best fire;
            for (const Candidate& c : candidates) {
                if (!HasFreeNeighbour(ctx, c.hex)) continue;
                troops.Select(a);
                Consider(troops, c, c.distance, 1, fire);
            }
            if (fire.found) {
                // Asks which launch kinds can reach the target, judged by EvaluateLaunchAttack.
                // The first kind in preference order that is present is used, and none present
                // means no fire order.
                const std::uint16_t kinds =
                    GetAvailableLaunchKinds(ctx, a, fire.candidate->troop, fire.candidate->hex, 3,
                                            &EvaluateLaunchAttack);
                std::uint16_t selection = 0;
                for (std::uint16_t kind : kFireKindPreference) {
                    if (kinds & kind) {
                        selection = kind;
                        break;
                    }
                }
                if (selection != 0) {
                    order.destination = fire.candidate->hex;
                    order.target = fire.candidate->troop;
                    order.orderKind = kOrderFire;
                    order.weaponSelection = selection;
                    return GiveOrder(ctx, commands, order);
                }
            }
        }
        // Stored only when neither an attack nor a fire order was given. A repeat call for a in
        // the same world then skips straight to the approach.
        if (memo) {
            memo->lastTroop_ = a;
            memo->lastStamp_ = memo->stamp_;
            memo->lastWeighed_.clear();
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                memo->lastWeighed_.push_back({candidates[k].troop, canGoFor[k]});
            }
        }
    }

    // Approach.
    if (approachRange != 0) {
        Best approach;
        troops.Select(a);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            // Only candidates within approachRange that a can go for are weighed, each scored as
            // if at distance 1 whatever its real distance.
            if (candidates[k].distance <= approachRange && canGoFor[k]) {
                Consider(troops, candidates[k], 1, 0, approach);
            }
        }
        if (approach.found) {
            order.destination = approach.candidate->hex;
            order.target = approach.candidate->troop;
            order.orderKind = kOrderMove;
            order.actionFlags = kActionAttack;
            return GiveOrder(ctx, commands, order);
        }
    }
    // 0 when no stage produced an order; a rejected order also returns GiveOrder's 0.
    return 0;
}

std::uint16_t RateEnemyInRange(GameContext& ctx, std::uint16_t a, std::uint16_t b) {
    TroopCursor& troops = ctx.Troops();
    // Both troops need members, a place on the map and a hex, and both must belong to unallied
    // countries 0 to kCountryCount-1.
    if (!OnMapWithHex(troops, a)) return kAttackImpossible;
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t hexA = troops.GetHexValue();
    if (!OnMapWithHex(troops, b)) return kAttackImpossible;
    const std::uint8_t targetCountry = troops.GetCountry();
    const std::uint16_t hexB = troops.GetHexValue();
    if (country >= kCountryCount || targetCountry >= kCountryCount) return kAttackImpossible;
    if (AreCountriesAllied(ctx.Tables(), country, targetCountry, ctx.GetTableSet().country)) {
        return kAttackImpossible;
    }
    // The target must be seen by a's country through bit `country` or bit `country + 4` of its
    // visibility mask.
    const std::uint16_t seen = static_cast<std::uint16_t>((1u << country) | (1u << (country + 4)));
    if (!(troops.GetVisibilityMask() & seen)) return kAttackImpossible;
    return RateAttackFromHex(ctx, a, hexA, b, hexB);
}

std::uint16_t RateAttackFromHex(GameContext& ctx, std::uint16_t a, std::uint16_t hexA,
                                std::uint16_t b, std::uint16_t hexB) {
    BattleRecord record;
    if (!SetBattleSideTroop(ctx, record.A(), a) || !SetBattleSideTroop(ctx, record.B(), b)) {
        return kAttackImpossible;
    }
    // Three rounds, each refilling the record. Distance 0 with ready 0 asks whether a has any
    // weapon at all (else impossible). The real distance with ready 0 asks whether one reaches
    // (else out of range). The same distance with ready 1 asks whether one is ready now (ready,
    // else not ready).
    if (!ComputeAttackRound(ctx, record, 0, 0, 2)) return kAttackImpossible;
    const int distance = PackedHexDistance(hexA, hexB);
    if (!ComputeAttackRound(ctx, record, distance, 0, 2)) return kAttackOutOfRange;
    return ComputeAttackRound(ctx, record, distance, 1, 2) ? kAttackReady : kAttackNotReady;
}

}  // namespace zv::rules
