/*
 * Carries out the carrier and launcher commands: boarding, leaving a carrier, returning,
 * disbanding, transforming, and sending a part (missile, helicopter, landing craft, supplies) from
 * a launcher's weapons. ExecFire, ExecDisperse and ExecSupport first check the launcher and launch
 * hex, then build the part through CreateLaunchedPart. That call finds a free record, spends
 * ammunition through PlanLaunch and fills the members; PlacePartOnHex then marks the launcher and
 * writes the hex entry. Every helper moves the context's one shared TroopCursor, so callers select
 * a troop again after each call before reading it. News goes out only when the context is not a
 * shadow.
 */
#include "rules/troops/Carriers.h"

#include <array>
#include <string>
#include <utility>

#include "platform/core/Sjis.h"
#include "rules/context/ContextHelpers.h"
#include "rules/context/RuleHelpers.h"
#include "rules/countries/NewsPosting.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "rules/troops/TroopRemoval.h"

namespace zv::rules {

namespace {

// A fired part also carries kTroopPartKindB, which a sent part (the next constant) lacks.
constexpr std::uint16_t kFiredPartFlags = kTroopLaunchedPart | kTroopPartKindB | kTroopOnMap;
constexpr std::uint16_t kSentPartFlags = kTroopLaunchedPart | kTroopOnMap;
// The home action bit that ExecFire gives a fired part.
constexpr std::uint8_t kDisbandActionBit = 12;
constexpr int kCruiseSoundEffect = 1;
// GetAvailableLaunchKinds offers nothing at this distance or farther.
constexpr int kFarthestLaunch = 64;

// Direction 0-5 from one hex to its neighbour, as the picture's facing; 0 when the second hex is
// not a neighbour on the map.
std::uint8_t FacingTowards(std::uint16_t from, std::uint16_t to) {
    // Tries each direction and returns the first whose neighbour is `to`; hexes are packed with x
    // in the low byte and y in the high byte.
    for (int d = 0; d < kHexDirectionCount; ++d) {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        if (HexNeighbourOf(from & 0xFF, from >> 8, d, x, y) && MakeHexPosition(x, y) == to) {
            return static_cast<std::uint8_t>(d);
        }
    }
    return 0;
}

// Selects `troop` and fills a zeroed news record with its hex, country and the two troop/icon
// pairs. It posts nothing when `troop` does not select, and it leaves `troop` selected.
void PostTroopNews(GameContext& ctx, std::uint8_t kind, std::uint16_t troop,
                   std::uint16_t firstIcon, std::uint16_t secondTroop, std::uint16_t secondIcon) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return;
    NewsRecord news = NewsRecord::Zeroed();
    const std::uint16_t hex = troops.GetHexValue();
    news.SetKind(kind);
    news.SetHexXY(static_cast<std::uint8_t>(hex & 0xFF), static_cast<std::uint8_t>(hex >> 8));
    news.SetCountry(troops.GetCountry());
    news.SetFirstTroop(troop);
    news.SetFirstIcon(firstIcon);
    news.SetSecondTroop(secondTroop);
    news.SetSecondIcon(secondIcon);
    PostNewsEvent(ctx, news);
}

// Frees a troop's entry on a hex; another troop's entry stays.
void FreeHexEntry(GameContext& ctx, std::uint16_t hex, std::uint16_t troop) {
    // The entry is cleared only when it still names `troop`, so a carrier standing on the same hex
    // keeps its entry.
    if (IsHexSet(hex) && SelectHex(ctx, hex) && ctx.GetHexTroopIndex() == troop) {
        ctx.SetHexTroopIndex(kNoTroop);
    }
}

// What the launcher's members give to a part: per formation slot the launched unit (-1 none)
// and how many machines it flies with.
struct LaunchPlan {
    // Indexed by formation slot. PlanLaunch fills the slots with kNoUnit first and sets `any` once
    // any slot launches.
    std::array<std::int16_t, kTroopMemberCount> units{};
    std::array<int, kTroopMemberCount> counts{};
    bool any = false;
};

// Steps 1, 3 and 4 of the creation: with commit the launcher members' ammunition and counters
// change as the salvoes leave. The launcher is selected afterwards.
LaunchPlan PlanLaunch(GameContext& ctx, std::uint16_t launcher, std::uint16_t kinds, int distance,
                      std::uint16_t target, bool commit) {
    // Every slot starts with no unit, so CreateTroopFromUnits skips slots whose members fired
    // nothing.
    LaunchPlan plan;
    plan.units.fill(kNoUnit);
    TroopCursor& troops = ctx.Troops();

    // The target's member classes count only for a valid index that has members and stands on the
    // map. Otherwise the mask stays 0, and only a cruise part can still pass the hit check,
    // through its facility hit rate.
    std::uint16_t targetClasses = 0;
    if (target < kTroopTableLimit && troops.Select(target) && troops.HasMembers() &&
        troops.IsOnMap()) {
        targetClasses = GetMemberClassMask(troops);
    }
    if (!troops.Select(launcher)) return plan;
    const bool missilePart = (kinds & kLaunchMissileKinds) != 0;
    const bool cruisePart = kinds == kLaunchCruise || kinds == kLaunchMegaCruise;

    WeaponKdCursor weapon(ctx.Tables());
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        // Each slot's member gets at most one weapon: the first that passes every check, after
        // which the loop breaks.
        TroopMember* member = SelectSlotUnit(troops, slot);
        if (!member) continue;
        std::array<std::uint16_t, kWeaponSlotCount> ids{};
        // The weapon ids are copied before the loop because the unit-info select further down
        // switches the cursor to the launched unit, and GetWeaponId would then read that unit's
        // weapons.
        for (int w = 0; w < kWeaponSlotCount; ++w) ids[w] = troops.GetWeaponId(w);

        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (ids[w] == 0 || !weapon.Select(ids[w])) continue;
            if (distance > weapon.GetRange()) continue;
            // A missile part needs a nonzero hit rate on at least one class the target has. A
            // cruise part also accepts a hit rate on facilities.
            if (missilePart) {
                bool hits = cruisePart && weapon.GetHitRate(kFacilityClass) != 0;
                for (int k = 0; k < kTargetClassCount && !hits; ++k) {
                    hits = ((targetClasses >> k) & 1) && weapon.GetHitRate(k) != 0;
                }
                if (!hits) continue;
            }
            // A nonzero fire counter means the weapon is not ready; committing sets it to the
            // weapon's fire count.
            if (member->FireCounter(w) != 0) continue;
            if (!(WeaponClassBit(weapon.GetWeaponType()) & kinds)) continue;
            const std::uint16_t launched = weapon.GetOptionUnit();
            // The weapon's option unit is what flies; it must exist and have a kind.
            if (!troops.UnitInfoCursor::Select(launched) || troops.GetUnitKind() == kNoUnitKind) {
                continue;
            }
            // Fires the lesser of salvo and ammunition and skips an empty weapon. Example: salvo 4
            // with ammo 3 fires 3; with member strength 2 the slot's count is 3 x 2 = 6.
            const std::uint8_t salvo = weapon.GetSalvo();
            const std::uint8_t ammo = member->Ammo(w);
            int fired = 0;
            if (ammo >= salvo) {
                fired = salvo;
            } else if (ammo > 0) {
                fired = ammo;
            } else {
                continue;
            }
            plan.units[slot] = static_cast<std::int16_t>(launched);
            plan.counts[slot] = fired * member->Strength();
            plan.any = true;
            // Only a committed plan spends ammunition and restarts the fire counter, so
            // FindUsableWeapon can run the same checks without changing anything.
            if (commit) {
                member->SetAmmo(w, static_cast<std::uint8_t>(ammo - fired));
                member->SetFireCounter(w, weapon.GetFireCount());
            }
            break;
        }
    }
    // The target and the slot members moved the selection; the launcher is selected again as the
    // header promises.
    troops.Select(launcher);
    return plan;
}

// Checks shared by the three commands that send a part: the launcher and the launch hex select.
bool CanSendPart(GameContext& ctx, std::uint16_t launcher, std::uint16_t launchHex) {
    // On success the launcher and the launch hex are both left selected, which the callers rely on
    // when they read the launcher's hex and country next.
    return ctx.Troops().Select(launcher) && SelectHex(ctx, launchHex);
}

}  // namespace

// When any missile bits are set, exactly one of bits 0-7 picks a missile name; more than one bit
// gives the unknown missile. Otherwise the lowest of bits 8-14 picks from kOthers; for example
// 0x0100 gives the first entry. The number beside each name becomes the part's troop mode.
LaunchedPartKind GetLaunchedPartKind(std::uint16_t kinds) {
    static constexpr LaunchedPartKind kMissiles[] = {
        {"分離ﾐｻｲﾙ", 0},      {"対潜ﾐｻｲﾙ", 0}, {"分離ﾐｻｲﾙ(ﾒｶﾞ)", 0}, {"巡航ﾐｻｲﾙ", 0},
        {"巡航ﾐｻｲﾙ(ﾒｶﾞ)", 0}, {"弾道ﾐｻｲﾙ", 0}, {"弾道ﾐｻｲﾙ(ﾒｶﾞ)", 0}, {"核ﾐｻｲﾙ", 0},
    };
    static constexpr LaunchedPartKind kOthers[] = {
        {"対潜ヘリ", 0},   {"早期警戒ヘリ", 3},   {"空中機動歩兵", 2}, {"機械化歩兵", 2},
        {"上陸用舟艇", 4}, {"ホバークラフト", 4}, {"物資", 5},
    };
    static constexpr LaunchedPartKind kUnknownMissile = {"NONEﾐｻｲﾙ", 0};
    const std::uint16_t low = kinds & kLaunchMissileKinds;
    if (low != 0) {
        for (int bit = 0; bit < 8; ++bit) {
            if (low == (1u << bit)) return kMissiles[bit];
        }
        return kUnknownMissile;
    }
    for (int bit = 8; bit < 15; ++bit) {
        if (kinds & (1u << bit)) return kOthers[bit - 8];
    }
    return kUnknownMissile;
}

// Returns 0 for a troop boarding itself or for either troop failing to select. The carrier's
// picture is taken while the carrier is selected, before the load.
int ExecBoard(GameContext& ctx, std::uint16_t carrier, std::uint16_t troop,
              std::uint16_t troopHex) {
    TroopCursor& troops = ctx.Troops();
    if (troop == carrier || !troops.Select(troop) || !troops.Select(carrier)) return 0;
    const std::uint16_t carrierPicture = TroopPictureNumber(troops);
    LoadTroop(troops, carrier, troop);
    FreeHexEntry(ctx, troopHex, troop);
    if (!ctx.IsShadow() && troops.Select(troop)) {
        PostTroopNews(ctx, kNewsBoarded, troop, carrierPicture, carrier,
                      TroopPictureNumber(troops));
    }
    return 1;
}

// Refuses a troop whose carrier is another troop.
int ExecLaunch(GameContext& ctx, std::uint16_t carrier, std::uint16_t troop,
               std::uint16_t launchHex, std::uint8_t orderKind, std::uint16_t destination,
               std::uint16_t target) {
    TroopCursor& troops = ctx.Troops();
    // Only a troop the carrier carries can leave it.
    if (!troops.Select(troop) || troops.GetCarrier() != carrier) return 0;
    if (!troops.Select(carrier) || !SelectHex(ctx, launchHex)) return 0;
    const std::uint8_t homeBit = GetHomeActionBit(troops);
    // A move order carries no action flag. Any other order carries the carrier's home action bit
    // as a flag, and a bit of 16 or more cannot fit 16 bits, so it also gives 0.
    const std::uint16_t actionFlags =
        orderKind == kOrderMove || homeBit >= 16 ? 0 : static_cast<std::uint16_t>(1u << homeBit);
    const std::uint16_t carrierPicture = TroopPictureNumber(troops);

    UnloadTroop(troops, carrier, troop, launchHex);
    // The hex is selected again before its entry is written, because the unload ran in between on
    // the shared context.
    SelectHex(ctx, launchHex);
    ctx.SetHexTroopIndex(troop);
    if (troops.Select(troop)) troops.SetHex(launchHex);
    PrepareTroopOrder(ctx, troop, destination, target, orderKind, actionFlags, 0, 0, kNoHex, 0,
                      0xFF);

    if (!ctx.IsShadow() && troops.Select(troop)) {
        PostTroopNews(ctx, kNewsLaunched, troop, carrierPicture, carrier,
                      TroopPictureNumber(troops));
    }
    return 1;
}

// The restock must come first: it reads the part's members, which the disband removes.
int ExecReturn(GameContext& ctx, std::uint16_t carrier, std::uint16_t part) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(carrier)) return 0;
    RestockFromReturningPart(ctx, carrier, part);
    troops.Select(carrier);
    SetOrderParameter(troops, 0);
    ExecDisband(ctx, part);
    return 1;
}

// The part's slots and strengths are saved first, since selecting the carrier replaces them on the
// cursor. The weapon kinds restocked are the part's weapon selection, which CreateLaunchedPart set
// to the launched kinds.
void RestockFromReturningPart(GameContext& ctx, std::uint16_t carrier, std::uint16_t part) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(part)) return;
    const std::uint16_t kinds = GetWeaponSelection(troops);
    std::array<bool, kFormationSlotCount> present{};
    std::array<std::uint8_t, kFormationSlotCount> strength{};
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        if (const TroopMember* member = SelectSlotUnit(troops, slot)) {
            present[slot] = true;
            strength[slot] = member->Strength();
        }
    }

    if (!troops.Select(carrier)) return;
    WeaponKdCursor weapon(ctx.Tables());
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        if (!present[slot]) continue;
        TroopMember* member = SelectSlotUnit(troops, slot);
        if (!member) continue;
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (!weapon.Select(troops.GetWeaponId(w))) continue;
            if (!(WeaponClassBit(weapon.GetWeaponType()) & kinds)) continue;
            // Each matching weapon regains the part's strength in that slot, capped at the pack's
            // full load. Example: ammo 2 + strength 3 against a full load of 4 gives 4.
            const int full = troops.GetPackAmmo(member->Pack(), w);
            const int ammo = member->Ammo(w) + strength[slot];
            member->SetAmmo(w, static_cast<std::uint8_t>(ammo < full ? ammo : full));
        }
    }
}

int ExecDisband(GameContext& ctx, std::uint16_t troop) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    // Launched parts vanish without news; posting reselects, hence the select that follows.
    if (!ctx.IsShadow() && !(troops.GetStateFlags() & kTroopLaunchedPart)) {
        PostTroopNews(ctx, kNewsDisbanded, troop, TroopPictureNumber(troops), 0, 0);
        troops.Select(troop);
    }
    // A troop aboard stands on its carrier's hex, whose entry is the carrier's.
    FreeHexEntry(ctx, troops.GetHexValue(), troop);
    RemoveTroop(ctx, troop);
    return 1;
}

// The news pairs the picture before the transformation with the one after it.
int ExecTransform(GameContext& ctx, std::uint16_t troop) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    const std::uint16_t before = TroopPictureNumber(troops);
    TransformMembers(troops);
    if (!ctx.IsShadow()) {
        PostTroopNews(ctx, kNewsTransformed, troop, before, 0, TroopPictureNumber(troops));
        troops.Select(troop);
    }
    return 1;
}

std::uint16_t CreateLaunchedPart(GameContext& ctx, std::uint16_t launcher, std::uint16_t kinds,
                                 int distance, std::uint16_t target) {
    TroopCursor& troops = ctx.Troops();
    // The altitude class and country are read from the launcher before any other troop is
    // selected.
    if (!troops.Select(launcher)) return kNoTroop;
    const std::uint8_t altitude = troops.RefreshAltitudeClass();
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t part = FindFreeLaunchSlot(troops);
    // The free record is found before PlanLaunch commits, so a full table spends no ammunition.
    if (part == kNoTroop) return kNoTroop;

    const LaunchedPartKind kind = GetLaunchedPartKind(kinds);
    const LaunchPlan plan = PlanLaunch(ctx, launcher, kinds, distance, target, true);

    troops.Select(part);
    troops.ResetCurrentTroop();
    const std::string name = core::Utf8ToSjis(kind.name);
    CreateTroopFromUnits(troops, plan.units.data(), country, kind.troopMode, kNoHex, name.c_str());
    // The name is converted to Shift JIS before it is stored in the record.
    CreateTroop(troops, name.c_str(), altitude, kind.troopMode);
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troops, slot);
        if (!member) continue;
        // Strength is the slot's planned count (shots x launcher strength), and durability is that
        // count times the unit's durability per machine. Both are cast to a byte.
        member->SetStrength(static_cast<std::uint8_t>(plan.counts[slot]));
        member->SetDurability(
            static_cast<std::uint8_t>(plan.counts[slot] * troops.GetDurabilityPerUnit()));
    }
    troops.SetIcon(GetIconOfFirstMember(troops));
    // The part keeps the launched kinds as its weapon selection; RestockFromReturningPart reads
    // them when the part returns.
    SetWeaponSelection(troops, kinds);
    return part;
}

std::uint16_t FindUsableWeapon(GameContext& ctx, std::uint16_t launcher, std::uint16_t kinds,
                               int distance, std::uint16_t target) {
    // A dry run with no commit; it answers 0 when some member could launch and kNoTroop when none
    // could.
    return PlanLaunch(ctx, launcher, kinds, distance, target, false).any ? 0 : kNoTroop;
}

namespace {

// A sent part keeps formation 0 only, cleared but for its byte 237.
void SetPartFormation(TroopCursor& troops, std::uint8_t byte237) {
    // The part's current formation is set to 0. Bytes 236 and 238-240 are zeroed and byte 237 gets
    // the caller's value: 100 for fired parts and anti-submarine helicopters, 0 otherwise.
    troops.SetCurrentFormation(0);
    troops.SetFormationByte236(0, 0);
    troops.SetFormationByte237(0, byte237);
    troops.SetFormationByte238(0, 0);
    troops.SetFormationByte239(0, 0);
    troops.SetFormationByte240(0, 0);
}

// The selected part sets off from the launch hex, paced by that hex's move cost.
void StartPartMoving(GameContext& ctx, std::uint16_t launchHex) {
    // Works on whichever troop is selected, so the part must be selected when this is called.
    TroopCursor& troops = ctx.Troops();
    troops.SetOrderKind(kOrderMove);
    SelectHex(ctx, launchHex);
    troops.SetMoveDelay(TroopMoveCostOnHex(ctx));
    troops.SetOrderPhase(1);
}

// The launcher forgets the weapons it chose and is marked with `inFlightFlag` (0: no mark);
// the part takes the launch hex's entry.
void PlacePartOnHex(GameContext& ctx, std::uint16_t launcher, std::uint16_t part,
                    std::uint16_t launchHex, std::uint16_t inFlightFlag) {
    // The launch hex's entry is overwritten with the part whatever it held.
    TroopCursor& troops = ctx.Troops();
    troops.Select(launcher);
    SetWeaponSelection(troops, 0);
    if (inFlightFlag != 0) {
        troops.SetStateFlags(static_cast<std::uint16_t>(troops.GetStateFlags() | inFlightFlag));
    }
    SelectHex(ctx, launchHex);
    ctx.SetHexTroopIndex(part);
}

}  // namespace

int ExecFire(GameContext& ctx, std::uint16_t launcher, std::uint16_t launchHex,
             std::uint16_t actionFlags, std::uint16_t target, std::uint16_t destination,
             std::uint16_t kinds) {
    TroopCursor& troops = ctx.Troops();
    // On success the launcher is selected, so the hex and country read next are the launcher's.
    if (!CanSendPart(ctx, launcher, launchHex)) return 0;
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint8_t country = troops.GetCountry();
    // Without a free record nothing leaves, and the launcher keeps its order untouched.
    const std::uint16_t part =
        CreateLaunchedPart(ctx, launcher, kinds, PackedHexDistance(hex, destination), target);
    if (part == kNoTroop) return 0;
    troops.Select(launcher);
    // The launcher's order becomes the given action flags with the fire bit cleared. This happens
    // only after the part exists, so a failed launch leaves the launcher's order unchanged.
    troops.SetOrder(static_cast<std::uint16_t>(actionFlags & ~kActionFire));
    const bool cruise = (kinds & kLaunchCruiseKinds) != 0;

    troops.Select(part);
    troops.SetHex(launchHex);
    troops.SetCountry(country);
    troops.SetCommandByte(FacingTowards(hex, launchHex));
    troops.SetStateFlags(kFiredPartFlags);
    SetPartFormation(troops, 100);
    // A cruise part bombs; every other fired part attacks its target troop.
    troops.SetOrder(cruise ? kActionBomb : kActionAttack);
    troops.SetTargetTroop(target);
    troops.SetDestination(destination);
    StartPartMoving(ctx, launchHex);
    SetHomeActionBit(troops, kDisbandActionBit);
    SetOrderHex(troops, kNoHex);
    // The launcher index is stored in one byte as the part's related troop.
    SetRelatedTroop(troops, static_cast<std::uint8_t>(launcher));

    PlacePartOnHex(ctx, launcher, part, launchHex, kTroopPartInFlightB);
    // The sound plays only for cruise parts and never in a shadow context.
    if (!ctx.IsShadow() && cruise) ctx.Events().PlaySoundEffect(kCruiseSoundEffect);
    return 1;
}

int ExecDisperse(GameContext& ctx, std::uint16_t launcher, std::uint16_t launchHex,
                 std::uint16_t partActionFlags, std::uint16_t target, std::uint16_t destination,
                 std::uint16_t kinds, std::uint8_t) {
    TroopCursor& troops = ctx.Troops();
    if (!CanSendPart(ctx, launcher, launchHex)) return 0;
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint8_t country = troops.GetCountry();
    const std::uint16_t part =
        CreateLaunchedPart(ctx, launcher, kinds, PackedHexDistance(hex, destination), target);
    if (part == kNoTroop) return 0;
    troops.Select(launcher);
    SetOrderParameter(troops, 0);

    troops.Select(part);
    // Facing is the direction from the launcher's hex to the launch hex; it is 0 when the two
    // hexes are not neighbours.
    troops.SetCommandByte(FacingTowards(hex, launchHex));
    troops.SetHex(launchHex);
    troops.SetCountry(country);
    troops.SetStateFlags(kSentPartFlags);
    SetPartFormation(troops, (kinds & kLaunchAswHelicopter) ? 100 : 0);
    SetRelatedTroop(troops, static_cast<std::uint8_t>(launcher));
    troops.SetOrder(partActionFlags);
    troops.SetTargetTroop(target);
    troops.SetDestination(destination);
    StartPartMoving(ctx, launchHex);
    SetHomeActionBit(troops, 0);
    // Unlike a fired part, a dispersed part records the launcher's hex as its order hex.
    SetOrderHex(troops, hex);

    // Landing craft and hovercraft leave no flight mark on their carrier.
    const bool landing = (kinds & (kLaunchLandingCraft | kLaunchHovercraft)) != 0;
    PlacePartOnHex(ctx, launcher, part, launchHex, landing ? 0 : kTroopPartInFlight1);
    return 1;
}

int ExecSupport(GameContext& ctx, std::uint16_t launcher, std::uint16_t launchHex, std::uint16_t,
                std::uint16_t target, std::uint16_t destination, std::uint16_t kinds,
                std::uint16_t weaponSelection) {
    TroopCursor& troops = ctx.Troops();
    // The free-record check comes before the launcher's weapon selection is changed, so a full
    // table leaves the launcher untouched.
    if (!CanSendPart(ctx, launcher, launchHex) || FindFreeLaunchSlot(troops) == kNoTroop) {
        return 0;
    }
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint8_t country = troops.GetCountry();
    SetWeaponSelection(troops, weaponSelection);
    const std::uint16_t part =
        CreateLaunchedPart(ctx, launcher, kinds, PackedHexDistance(hex, destination), target);
    if (part == kNoTroop) return 0;

    // A support part is placed with no order, target, destination or movement phase, so it does
    // not set off.
    troops.Select(part);
    troops.SetCountry(country);
    troops.SetHex(launchHex);
    troops.SetStateFlags(kSentPartFlags);
    SetPartFormation(troops, 0);
    SetRelatedTroop(troops, static_cast<std::uint8_t>(launcher));
    troops.SetOrder(0);
    troops.SetTargetTroop(kNoTroop);
    troops.SetDestination(kNoHex);
    troops.SetOrderKind(kOrderNone);
    troops.SetOrderPhase(0);
    SetHomeActionBit(troops, 0);
    SetOrderHex(troops, kNoHex);

    PlacePartOnHex(ctx, launcher, part, launchHex, kTroopPartInFlight1);
    return 1;
}

int EvaluateMemberWeapons(GameContext& ctx, std::uint16_t troop, std::uint16_t kinds, int ready,
                          int distance) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    WeaponKdCursor weapon(ctx.Tables());
    int found = 0;
    // Stops at the first usable weapon; once `found` is set, later members check nothing.
    ForEachPresentMember(troops, [&](int, TroopMember& member) {
        for (int w = 0; w < kWeaponSlotCount && !found; ++w) {
            if (!weapon.Select(troops.GetWeaponId(w))) continue;
            if (!(WeaponClassBit(weapon.GetWeaponType()) & kinds) || member.Ammo(w) == 0) continue;
            // With `ready` 0, any weapon of a wanted kind with ammunition is enough.
            if (!ready) {
                found = 1;
                continue;
            }
            const auto reach = static_cast<std::int16_t>(distance);
            // A ready weapon needs a zero fire counter and the distance within its range; a
            // distance of 0 skips the range check.
            if (member.FireCounter(w) == 0 && (reach == 0 || reach <= weapon.GetRange())) {
                found = 1;
            }
        }
    });
    return found;
}

std::uint16_t GetAvailableLaunchKinds(GameContext& ctx, std::uint16_t launcher,
                                      std::uint16_t target, std::uint16_t targetHex, std::uint16_t,
                                      LaunchAttackEvaluator evaluate) {
    HexDescription described;
    ctx.GetHexDescription(targetHex, described);
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(launcher)) return 0;
    const std::uint16_t kinds = GetWeaponClassMask(troops);
    const std::uint8_t country = troops.GetCountry();
    const int distance = PackedHexDistance(troops.GetHexValue(), targetHex);
    // The launcher's own hex and distances of 64 or more offer nothing.
    if (distance == 0 || distance >= kFarthestLaunch) return 0;

    std::uint16_t cruise = 0;
    // Cruise kinds depend only on range, whatever stands at the target hex.
    if (kinds & kLaunchCruiseKinds) {
        if (distance <= GetWeaponRange(troops, kLaunchCruise, 1)) cruise |= kLaunchCruise;
        if (distance <= GetWeaponRange(troops, kLaunchMegaCruise, 1)) cruise |= kLaunchMegaCruise;
    }

    bool seen = false;
    std::uint8_t targetCountry = kNoCountry;
    std::uint8_t targetAltitude = 0;
    if (country < kCountryCount && troops.Select(target)) {
        // The target counts as seen only through the launcher country's bits c or c+4. Per the
        // visibility tests, a target that is only detected (bit c+8) is not seen. A launcher
        // country out of range leaves it unseen.
        seen = (troops.GetVisibilityMask() & ((1u << country) | (1u << (country + 4)))) != 0;
        targetCountry = troops.GetCountry();
        targetAltitude = troops.RefreshAltitudeClass();
    }
    troops.Select(launcher);
    // Unseen or allied targets get only the cruise kinds.
    if (!seen ||
        AreCountriesAllied(ctx.Tables(), country, targetCountry, ctx.GetTableSet().country)) {
        return cruise;
    }
    if (!(kinds & kLaunchMissileKinds) || !evaluate) return cruise;

    // The evaluator may move the selection, so the launcher is selected again after each call.
    auto accepts = [&](std::uint16_t kind, int weaponType) {
        if (!(kinds & kind)) return false;
        const int result = evaluate(ctx, launcher, target, distance, weaponType);
        troops.Select(launcher);
        return result != 0;
    };
    // A target of altitude class 5 that the anti-submarine weapon accepts gets that kind alone,
    // without the cruise kinds.
    if (targetAltitude == 5 && accepts(kLaunchAntiSubmarine, 21)) return kLaunchAntiSubmarine;
    static constexpr std::pair<std::uint16_t, int> kMissileKinds[] = {
        {kLaunchMissile, 20},       {kLaunchMegaMissile, 22}, {kLaunchBallistic, 25},
        {kLaunchMegaBallistic, 26}, {kLaunchNuclear, 27},
    };
    std::uint16_t result = 0;
    // Each missile kind the evaluator accepts is added; the number paired with it is passed as the
    // weapon type.
    for (const auto& [kind, weaponType] : kMissileKinds) {
        if (accepts(kind, weaponType)) result |= kind;
    }
    return static_cast<std::uint16_t>(result | cruise);
}

int CanLaunchNow(GameContext& ctx, std::uint16_t carrier, std::uint16_t carried) {
    TroopCursor& troops = ctx.Troops();
    // The selection at entry is restored on every return through `answer`.
    const std::uint16_t saved = troops.GetIndex();
    auto answer = [&](int result) {
        troops.Select(saved);
        return result;
    };
    if (!troops.Select(carrier)) return answer(0);
    std::uint8_t loadMask = GetMembersCarryMask(troops);
    // Load bit 0x80 also counts as bit 0x04.
    if (loadMask & 0x80) loadMask |= 0x04;
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint8_t carrierAltitude = troops.RefreshAltitudeClass();
    if ((hex & 0xFF) >= kMapSize || (hex >> 8) >= kMapSize || !SelectHex(ctx, hex)) {
        return answer(0);
    }
    LandKindCursor& lands = ctx.LandKinds();
    // The launch flags come from the land kind of the carrier hex's terrain class at layer 1.
    if (!lands.Select(ctx.GetHexTerrainClass(1))) return answer(0);
    std::uint8_t launchFlag = lands.GetLaunchFlag();

    if (!troops.Select(carried)) return answer(0);
    // A carried troop with capability 0x20 leaving a carrier of altitude class 1 or 2 passes the
    // launch-flag test for any load bit.
    if ((carrierAltitude == 1 || carrierAltitude == 2) && (GetCapabilityFlags(troops) & 0x20)) {
        launchFlag |= loadMask;
    }
    if (!(launchFlag & loadMask)) return answer(0);
    auto passable = [&](std::uint16_t at) {
        if (!SelectHex(ctx, at)) return false;
        // Move costs are judged with the carried troop selected, so passability is the carried
        // troop's.
        return IsCostPassable(TroopMoveCostOnHex(ctx));
    };
    // Unless load bit 0x10 is set, the carrier's own hex must be passable.
    if (!(loadMask & 0x10) && !passable(hex)) return answer(0);
    // Launching needs at least one neighbouring map hex with no troop entry that the carried troop
    // can pass.
    for (int d = 0; d < kHexDirectionCount; ++d) {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        if (!HexNeighbourOf(hex & 0xFF, hex >> 8, d, x, y)) continue;
        if (!ctx.SelectHexInfoXY(x, y) || ctx.GetHexTroopIndex() != kNoTroop) continue;
        if (passable(MakeHexPosition(x, y))) return answer(1);
    }
    return answer(0);
}

}  // namespace zv::rules
