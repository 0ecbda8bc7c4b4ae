/*
 * Starts, cancels and advances troop orders on the troop the context's troop cursor selects.
 * SetTroopOrder and PrepareTroopOrder share the same cancel and start steps and differ in the
 * route planner, the related troop and the order time they store. UpdateTroopStatusFromFlags turns
 * the pending action flags into the next order kind, or into a return to the home hex, as each
 * step completes. ApplyMemberSettings and CanAddWaypoint check their input before they change or
 * accept anything.
 */
#include "rules/troops/TroopOrders.h"

#include "rules/context/RuleHelpers.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/HexSearch.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"

namespace zv::rules {

namespace {

using Block = MemberSettingsBlock;

void ClearRoute(TroopCursor& troops) {
    for (int i = 0; i < kTroopWaypointCount; ++i) troops.SetWaypoint(i, kNoHex);
    troops.SetDestination(kNoHex);
}

// The fields every cancel clears (SetTroopOrder and PrepareTroopOrder with OrderKind 0).
void CancelOrder(TroopCursor& troops) {
    troops.SetOrderKind(kOrderNone);
    troops.SetOrder(0);
    troops.SetTargetTroop(kNoTroop);
    ClearRoute(troops);
    troops.SetOrderPhase(0);
    troops.SetOrderValue(0);
    troops.SetActionCounter(0);
    troops.SetMoveDelay(0);
    SetHomeActionBit(troops, 0);
    SetOrderHex(troops, kNoHex);
    SetWeaponSelection(troops, 0);
}

using PlanFn = int (*)(GameContext&, std::uint16_t, std::uint16_t);

// The part SetTroopOrder and PrepareTroopOrder share once the troop stands on the map and the
// order is not a cancel; the troop is selected.
int StartOrder(GameContext& ctx, std::uint16_t troop, std::uint16_t destination,
               std::uint16_t target, std::uint8_t orderKind, std::uint16_t actionFlags,
               std::uint16_t weaponSelection, std::uint8_t parameter, PlanFn plan) {
    TroopCursor& troops = ctx.Troops();
    const std::uint16_t hex = troops.GetHexValue();
    // Hex values carry x in the low byte and y in the high byte; the hex-info selection made here
    // is what TroopMoveCostOnHex reads.
    if (!ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
    // Read before the route search, which moves the hex selection.
    const std::uint8_t moveDelay = TroopMoveCostOnHex(ctx);
    troops.SetOrder(actionFlags);
    troops.SetTargetTroop(target);
    troops.SetDestination(destination);
    troops.SetOrderKind(orderKind);
    plan(ctx, troop, destination);
    // The planner gets only the troop id and may leave the troop cursor elsewhere, so the troop is
    // selected again before the remaining setters write to it.
    troops.Select(troop);
    troops.SetMoveDelay(moveDelay);
    troops.SetOrderPhase(1);
    SetOrderParameter(troops, parameter);
    SetWeaponSelection(troops, weaponSelection);
    return 1;
}

// Where the troop turns once its order is done. True when a home hex was given; with none, a
// launch still takes action bit 1 and any other order clears its home hex.
bool SetOrderHome(TroopCursor& troops, std::uint8_t orderKind, std::uint16_t homeHex,
                  std::uint8_t homeActionBit) {
    // A home hex whose low byte is 0xFF counts as none given.
    if ((homeHex & 0xFF) != 0xFF) {
        SetOrderHex(troops, homeHex);
        SetHomeActionBit(troops, homeActionBit);
        return true;
    }
    if (orderKind == kOrderLaunch) {
        SetHomeActionBit(troops, 1);
    } else {
        SetHomeActionBit(troops, 0);
        SetOrderHex(troops, kNoHex);
    }
    return false;
}

}  // namespace

// Minutes from day zero: day 2, hour 3, minute 5 gives 2*1440 + 3*60 + 5 = 3065.
std::int32_t GetOrderTime(GameContext& ctx) {
    ScenarioHeaderCursor& header = ctx.Header();
    return header.GetDay() * 1440 + header.GetHour() * 60 + header.GetMinute();
}

// Needs the troop and the hex info already selected. Ground troops (altitude class 3) look up the
// hex's terrain class in mode 1, every other class in mode 0.
std::uint8_t TroopMoveCostOnHex(GameContext& ctx) {
    TroopCursor& troops = ctx.Troops();
    const int mode = troops.GetTroopAltitudeClass() == 3 ? 1 : 0;
    return GetMoveCost(troops, ctx.GetHexTerrainClass(mode));
}

// Unlike CancelOrder, this sets the related troop to 0, leaves the weapon selection as it is and
// does not require the troop to stand on a hex.
int ClearTroopOrders(GameContext& ctx, std::uint16_t troop) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    troops.SetOrderKind(kOrderNone);
    troops.SetOrder(0);
    troops.SetTargetTroop(kNoTroop);
    ClearRoute(troops);
    troops.SetOrderPhase(0);
    troops.SetOrderValue(0);
    troops.SetActionCounter(0);
    troops.SetMoveDelay(0);
    SetHomeActionBit(troops, 0);
    SetOrderHex(troops, kNoHex);
    SetRelatedTroop(troops, 0);
    return 1;
}

int SetTroopOrder(GameContext& ctx, std::uint16_t troop, std::uint16_t destination,
                  std::uint16_t target, std::uint8_t orderKind, std::uint16_t actionFlags,
                  std::uint16_t weaponSelection, std::uint8_t parameter, std::uint16_t homeHex,
                  std::uint8_t homeActionBit, std::uint8_t homeTroop) {
    TroopCursor& troops = ctx.Troops();
    // A troop without a hex (not on the map) takes no order, not even a cancel.
    if (!troops.Select(troop) || !IsHexSet(troops.GetHexValue())) return 0;
    if (orderKind == kOrderNone) {
        CancelOrder(troops);
        // Here a cancel marks the related troop 0xFF; PrepareTroopOrder's cancel leaves it and
        // zeroes the order time instead.
        SetRelatedTroop(troops, 0xFF);
        return 1;
    }
    if (!StartOrder(ctx, troop, destination, target, orderKind, actionFlags, weaponSelection,
                    parameter, &PlanRouteWaypoints)) {
        return 0;
    }
    SetOrderHome(troops, orderKind, homeHex, homeActionBit);
    // The related troop is stored whether or not a home hex was given; PrepareTroopOrder stores it
    // only with a home hex.
    SetRelatedTroop(troops, homeTroop);
    troops.SetOrderTime(GetOrderTime(ctx));
    return 1;
}

int PrepareTroopOrder(GameContext& ctx, std::uint16_t troop, std::uint16_t destination,
                      std::uint16_t target, std::uint8_t orderKind, std::uint16_t actionFlags,
                      std::uint16_t weaponSelection, std::uint8_t parameter, std::uint16_t homeHex,
                      std::uint8_t homeActionBit, std::uint8_t homeTroop) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop) || !IsHexSet(troops.GetHexValue())) return 0;
    if (orderKind == kOrderNone) {
        CancelOrder(troops);
        troops.SetOrderTime(0);
        return 1;
    }
    if (!StartOrder(ctx, troop, destination, target, orderKind, actionFlags, weaponSelection,
                    parameter, &PlanRouteWaypointsOnMap)) {
        return 0;
    }
    if (SetOrderHome(troops, orderKind, homeHex, homeActionBit)) SetRelatedTroop(troops, homeTroop);
    troops.SetOrderTime(GetOrderTime(ctx));
    return 1;
}

int SetTroopTarget(GameContext& ctx, std::uint16_t troop, std::uint16_t hex, std::uint8_t slot) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    // Any slot from kTroopWaypointCount up means the destination. Otherwise the order phase
    // becomes the waypoint index, so the phase tells which leg of the route the troop is on.
    if (slot >= kTroopWaypointCount) {
        troops.SetDestination(hex);
        troops.SetOrderPhase(kToDestination);
    } else {
        troops.SetWaypoint(slot, hex);
        troops.SetOrderPhase(slot);
    }
    return 1;
}

namespace {

// The next activity for pending ActionFlags, first match wins. A "finish" rule whose OrderKind
// is already current means that step is done and ends the order's actions.
struct StatusRule {
    std::uint16_t bit;
    std::uint8_t orderKind;
    bool finish;
};

// Order matters: with both kActionReturn and kActionAttack pending, Return wins because it comes
// first. Launch is the only rule without finish, so its kind is set again on every update while
// its bit stays.
constexpr StatusRule kStatusRules[] = {
    {kActionSupport, kOrderSupport, true}, {kActionReturn, kOrderReturn, true},
    {kActionAttack, kOrderAttack, true},   {kActionFire, kOrderFire, true},
    {kActionBomb, kOrderBomb, true},       {kActionOccupy, kOrderOccupy, true},
    {kActionSupply, kOrderSupply, true},   {kActionBoard, kOrderBoard, true},
    {kActionLaunch, kOrderLaunch, false},  {kActionTransform, kOrderTransform, true},
    {kActionArm, kOrderArm, true},         {kActionSeparate, kOrderDisperse, true},
    {kActionDisband, kOrderDisband, true},
};

void EndActions(TroopCursor& troops) {
    troops.SetOrderKind(kOrderNone);
    troops.SetOrder(0);
    troops.SetTargetTroop(kNoTroop);
}

}  // namespace

int UpdateTroopStatusFromFlags(GameContext& ctx, std::uint16_t troop, std::uint8_t) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    const std::uint16_t flags = troops.GetOrder();

    // With no flags left, a home hex turns the troop into a move back there, targeting the related
    // troop. That path returns at once, so the waypoints are left as they were.
    if (flags == 0) {
        std::uint16_t home = kNoHex;
        GetOrderHex(troops, &home);
        if (IsHexSet(home)) {
            troops.SetDestination(home);
            troops.SetOrderKind(kOrderMove);
            troops.SetTargetTroop(GetRelatedTroop(troops));
            troops.SetOrder(kActionReturn);
            troops.SetOrderPhase(0);
            troops.SetOrderValue(0);
            troops.SetActionCounter(0);
            troops.SetMoveDelay(0);
            return 1;
        }
        const std::uint16_t state = troops.GetStateFlags();
        // Parts that are not kind B return here without the counters below being reset.
        if (state & kTroopLaunchedPart) {
            // A fired part that has nothing left to do is gone; other parts wait.
            if (state & kTroopPartKindB) return ExecDisband(ctx, troop);
            return 1;
        }
        EndActions(troops);
    } else {
        const std::uint8_t current = troops.GetOrderKind();
        for (const StatusRule& rule : kStatusRules) {
            if (!(flags & rule.bit)) continue;
            if (rule.bit == kActionTransform && troops.GetDestination() != troops.GetHexValue()) {
                // A transformation happens where it was ordered; one that moved on is dropped.
                EndActions(troops);
            } else if (rule.finish && current == rule.orderKind) {
                // A finished step clears the whole ActionFlags word, so any other pending bits are
                // dropped with it and the route is cleared below.
                troops.SetOrder(0);
            } else {
                troops.SetOrderKind(rule.orderKind);
            }
            break;
        }
    }

    // The route survives only while action flags remain; the phase, value, action counter and move
    // delay reset on every path that reaches here.
    if (troops.GetOrder() == 0) ClearRoute(troops);
    troops.SetOrderPhase(0);
    troops.SetOrderValue(0);
    troops.SetActionCounter(0);
    troops.SetMoveDelay(0);
    return 1;
}

int ApplyMemberSettings(GameContext& ctx, std::uint16_t troop,
                        const std::uint8_t block[kMemberSettingsBlockSize]) {
    TroopCursor& troops = ctx.Troops();
    // Every check runs before the first write, so a rejected block leaves the troop unchanged.
    if (troop == kNoTroop || !troops.Select(troop)) return 0;
    const std::uint8_t formation = block[Block::kFormation];
    if (formation >= kTroopFormationCount) return 0;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        // Only slots holding a member record have their pack byte checked; all six slot entries
        // are written below either way.
        if (troops.GetMemberRecord(slot) &&
            block[Block::kSlotEntries + Block::kSlotEntrySize * slot] >= kPackCount) {
            return 0;
        }
    }

    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        const std::uint8_t* entry = block + Block::kSlotEntries + Block::kSlotEntrySize * slot;
        troops.SetMemberPack(slot, entry[0]);
        troops.SetMemberByte22(slot, 0, entry[1]);
        troops.SetMemberByte22(slot, 1, entry[2]);
        troops.SetMemberByte24(slot, 0, entry[3]);
        troops.SetMemberByte24(slot, 1, entry[4]);
    }
    // The five formation setting bytes go to the chosen formation's fields, and only then does
    // that formation become current.
    const std::uint8_t* settings = block + Block::kFormationSettings;
    troops.SetFormationByte236(formation, settings[0]);
    troops.SetFormationByte237(formation, settings[1]);
    troops.SetFormationByte240(formation, settings[4]);
    troops.SetFormationByte238(formation, settings[2]);
    troops.SetFormationByte239(formation, settings[3]);
    troops.SetCurrentFormation(formation);
    troops.SetSlotByte(block[Block::kTroopMode]);
    return 1;
}

int CanAddWaypoint(GameContext& ctx, std::uint16_t troop, std::uint16_t hex, std::uint16_t limit) {
    TroopCursor& troops = ctx.Troops();
    // Adding the troop's own hex is refused.
    if (!troops.Select(troop) || hex == troops.GetHexValue()) return 0;
    if (!ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
    const std::uint8_t cost = TroopMoveCostOnHex(ctx);
    // The troop must be able to enter the hex: a cost of 0 or 255 refuses it.
    if (cost == 0 || cost == 255) return 0;
    const std::uint16_t destination = troops.GetDestination();
    // A waypoint needs a destination to lead to, and neither the destination nor an existing
    // waypoint may be repeated.
    if (!IsHexSet(destination) || destination == hex) return 0;
    for (int i = 0; i < kTroopWaypointCount; ++i) {
        if (troops.GetWaypoint(i) == hex) return 0;
    }
    const std::uint8_t index = troops.GetOrderPhase();
    if (index >= kTroopWaypointCount) return 0;
    // 0xFFFF means no limit; otherwise the order phase may not exceed it: limit 2 accepts phase 2
    // and refuses phase 3.
    if (limit != 0xFFFF && index > limit) return 0;
    return 1;
}

}  // namespace zv::rules
