/*
 * Runs attacks between troops and bombings of a hex in a BattleRecord. FillSide copies each
 * troop's members into a side, and the weapon-choice calls then set each attacker member's action,
 * weapon and target. ExecAttack and ExecBomb follow that with fire resolution, mark sides the
 * player cannot see, show and report the fight unless the context is the shadow, and last write
 * the record back into the troops. The evaluation entry points run only the fill and the choice,
 * so only the record changes. Many helpers work on the troop cursor's current selection, so the
 * order of Select calls matters.
 */
#include "rules/combat/Attack.h"

#include <atomic>
#include <cstring>

#include "rules/combat/FireResolution.h"
#include "rules/combat/WeaponChoice.h"
#include "rules/context/RuleHelpers.h"
#include "rules/countries/NewsPosting.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/RuleCursors.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopRemoval.h"
#include "rules/records/TroopCursor.h"

namespace zv::rules {

namespace {

constexpr std::uint8_t kEcmUnitKind = 7;
constexpr int kFrameCount = 9;
constexpr int kFireAnimation = 0;
constexpr int kHitAnimation = 1;
// Passed as the hex argument of Animate when a run of frames names no hex.
constexpr std::uint16_t kNoAnimationHex = 0xFFFF;
constexpr std::uint8_t kNoSetting = 0xFF;
// Written into kBonus when the member's first attack or defence setting is unset (0 or
// kNoSetting).
constexpr std::uint8_t kBonusPercent = 15;

// Which settings a side's members act by: the attack pair on side A, the defence pair on B.
enum class SideRole { Attacker, Defender };

// Returns 1, or 0 when the troop or its hex does not select; on a 0 the side may already be partly
// written.
int FillSide(GameContext& ctx, BattleSide& side, SideRole role) {
    TroopCursor& troops = ctx.Troops();
    UnitInfoCursor& units = ctx.Units();
    if (!troops.Select(side.Troop())) return 0;

    // The side's best ECM is the highest pack ECM among members of unit kind kEcmUnitKind that
    // still have strength.
    int bestEcm = 0;
    for (int slot = 0; slot < kBattleMemberCount; ++slot) {
        const TroopMember* member = troops.GetMemberRecord(slot);
        if (!member || member->Strength() == 0 || !units.Select(member->Unit())) continue;
        if (units.GetUnitKind() != kEcmUnitKind) continue;
        const int ecm = units.GetPackEcm(member->Pack());
        if (ecm > bestEcm) bestEcm = ecm;
    }
    side.SetU8(BattleSide::kBestEcm, static_cast<std::uint8_t>(bestEcm));

    if (!troops.Select(side.Troop())) return 0;
    const std::uint16_t hex = troops.GetHexValue();
    // A hex value packs x in its low byte and y in its high byte. The hex's terrain class 1 goes
    // to the side and class 0 to every member.
    if (!ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
    side.SetU8(BattleSide::kTerrainClass, ctx.GetHexTerrainClass(1));
    const std::uint8_t groundClass = ctx.GetHexTerrainClass(0);

    for (int slot = 0; slot < kBattleMemberCount; ++slot) {
        BattleMember& b = side.Member(slot);
        // Each slot is reset first, so an empty record slot ends with no unit, no target and no
        // attacker index.
        b.bytes.fill(0);
        b.SetUnit(-1);
        b.SetU16(BattleMember::kTargetUnit, 0xFFFF);
        b.SetU8(BattleMember::kTarget, kNoBattleTarget);
        b.SetU8(BattleMember::kAttackerIndex, 0xFF);
        const TroopMember* member = troops.GetMemberRecord(slot);
        if (!member) continue;

        // A member with more machines than the record holds fights with eight of them.
        const int machines =
            member->Strength() < kBattleMachineCount ? member->Strength() : kBattleMachineCount;
        b.SetUnit(member->Unit());
        b.SetU8(BattleMember::kStrength, static_cast<std::uint8_t>(machines));
        b.SetU8(BattleMember::kSurvivors, static_cast<std::uint8_t>(machines));
        b.SetU8(BattleMember::kDurability, member->Durability());
        b.SetU8(BattleMember::kRemainingDurability, member->Durability());
        b.SetU8(BattleMember::kTerrainClass, groundClass);
        b.SetU8(BattleMember::kWeaponSlot, kNoBattleWeapon);
        b.SetU8(BattleMember::kEcm,
                units.Select(member->Unit()) ? units.GetPackEcm(member->Pack()) : 0);
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            b.SetAmmo(w, member->Ammo(w));
            b.SetU8(BattleMember::kFireCounter + w, member->FireCounter(w));
        }
        // Slots 0 to 2 take the first row's setting and the others the second row's. The bonus
        // looks only at setting 0: a first attack setting of 0 gives kBonus 15, a setting of 3
        // gives 0.
        const int row = slot < 3 ? 0 : 1;
        const bool attacking = role == SideRole::Attacker;
        const std::uint8_t first = attacking ? member->Attack(0) : member->Defence(0);
        b.SetU8(BattleMember::kBonus, (first != 0 && first != kNoSetting) ? 0 : kBonusPercent);
        const std::uint8_t setting = attacking ? member->Attack(row) : member->Defence(row);
        b.SetAction(setting == kNoSetting ? 0 : setting);

        // The durability is dealt out one point at a time over the machines.
        const int durability = member->Durability();
        for (int m = 0; m < machines; ++m) {
            // Example: durability 10 over 3 machines gives 10/3 = 3 each plus one more to the
            // first 10%3 = 1 machine, so 4, 3, 3. With zero machines the loop does not run and
            // nothing is divided.
            const int share = durability / machines + (m < durability % machines ? 1 : 0);
            b.SetU8(BattleMember::kStartMachines + m, static_cast<std::uint8_t>(share));
            b.SetMachine(m, static_cast<std::uint8_t>(share));
        }
    }

    // Every slot, empty ones included, is raised to at least the side's best ECM.
    if (bestEcm != 0) {
        for (int slot = 0; slot < kBattleMemberCount; ++slot) {
            BattleMember& b = side.Member(slot);
            if (b.Ecm() < bestEcm) b.SetU8(BattleMember::kEcm, static_cast<std::uint8_t>(bestEcm));
        }
    }
    return 1;
}

// A side without a troop (a bombing of an empty hex): every slot empty.
void ClearSide(BattleSide& side) {
    // The reset matches an empty slot in FillSide, so SideWipedOut reports this side as wiped out
    // and CountMembers counts nothing on it.
    for (int slot = 0; slot < kBattleMemberCount; ++slot) {
        BattleMember& b = side.Member(slot);
        b.bytes.fill(0);
        b.SetUnit(-1);
        b.SetU16(BattleMember::kTargetUnit, 0xFFFF);
        b.SetU8(BattleMember::kTarget, kNoBattleTarget);
        b.SetU8(BattleMember::kWeaponSlot, kNoBattleWeapon);
        b.SetU8(BattleMember::kAttackerIndex, 0xFF);
    }
}

// The action code that shows how the chosen weapon fires.
std::uint8_t ActionOfWeapon(GameContext& ctx, const BattleMember& b) {
    // Falls back to the member's current action when its unit or chosen weapon does not select. A
    // range-1 weapon fires near and any other fires far; weapon types 6 and 7 make it a bomb, and
    // an area weapon type overrides both.
    UnitInfoCursor& units = ctx.Units();
    WeaponKdCursor weapon(ctx.Tables());
    if (!units.Select(b.Unit()) || !weapon.Select(units.GetWeaponId(b.WeaponSlot()))) {
        return b.Action();
    }
    std::uint8_t action = weapon.GetRange() == 1 ? kBattleFireNear : kBattleFireFar;
    const std::uint8_t type = weapon.GetWeaponType();
    if (type == 6 || type == 7) action = kBattleBomb;
    if (IsAreaWeaponType(type)) action = kBattleFireArea;
    return action;
}

bool HasSpecialMember(GameContext& ctx) {
    // Reads the members of whichever troop the cursor holds; ExecAttack calls it right after
    // CanFight and SetBattleSideTroop left the fighting troop selected. A troop with a unit of
    // kind 123 or 124 stops the fight's news.
    TroopCursor& troops = ctx.Troops();
    for (int slot = 0; slot < kBattleMemberCount; ++slot) {
        const TroopMember* member = troops.GetMemberRecord(slot);
        if (!member || !ctx.Units().Select(member->Unit())) continue;
        const std::uint8_t kind = ctx.Units().GetUnitKind();
        if (kind == 123 || kind == 124) return true;
    }
    return false;
}

// The fighting troop as the attack and bomb rules require it; the troop stays selected.
bool CanFight(TroopCursor& troops, std::uint16_t t) {
    return troops.Select(t) && troops.HasMembers() && troops.IsOnMap();
}

// A side the local player cannot identify shows country 4.
void HideUnseenSides(GameContext& ctx, BattleRecord& record) {
    // Nothing is hidden for a player country outside 0 to kCountryCount-1. Another country's side
    // whose troop lacks visibility bit player+4 shows kUnseenBattleCountry.
    const std::uint8_t player = ctx.GetPlayerCountry();
    if (player >= kCountryCount) return;
    TroopCursor& troops = ctx.Troops();
    for (int s = 0; s < 2; ++s) {
        BattleSide& side = record.Side(s);
        if (side.Troop() == kNoBattleTroop || side.Country() == player) continue;
        if (!troops.Select(side.Troop())) continue;
        if (!(troops.GetVisibilityMask() & (1u << (player + 4))))
            side.SetCountry(kUnseenBattleCountry);
    }
}

bool ShouldShowFight(GameContext& ctx, const BattleRecord& record, std::uint8_t countryA,
                     std::uint8_t countryB) {
    // For the player's own fight only the own-fight display switch counts. A fight between others
    // also needs both sides identified.
    const std::uint8_t player = ctx.GetPlayerCountry();
    if (player != countryA && player != countryB) {
        return ctx.Events().FightDisplayEnabled(false) &&
               record.Side(0).Country() != kUnseenBattleCountry &&
               record.Side(1).Country() != kUnseenBattleCountry;
    }
    return ctx.Events().FightDisplayEnabled(true);
}

bool PlayerTakesPart(GameContext& ctx) {
    const std::uint8_t player = ctx.GetPlayerCountry();
    // Requires a valid player country whose country record selects and has state 1.
    if (player >= kCountryCount || !ctx.Countries().Select(player)) return false;
    return ctx.Countries().GetState() == 1;
}

// Set while a run of frames plays; read by the GUI thread's tool bar.
std::atomic<int> gAnimating{0};

// Sends the nine frames of one animation kind in order while an AnimationScope keeps
// IsAnimationIdle false.
void Animate(GameContext& ctx, int kind, std::uint16_t t1, std::uint16_t t2, std::uint16_t hex) {
    const AnimationScope playing;
    for (int frame = 0; frame < kFrameCount; ++frame) {
        ctx.Events().FightAnimationFrame(kind, frame, t1, t2, hex);
    }
}

// Only a slot with a unit and survivors keeps a side alive, so a side with no units at all also
// counts as wiped out.
bool SideWipedOut(const BattleSide& side) {
    for (int i = 0; i < kBattleMemberCount; ++i) {
        if (side.Member(i).HasUnit() && side.Member(i).Survivors() != 0) return false;
    }
    return true;
}

// Counts slots with machines at the start (survivors false) or with machines left (true). Example:
// strengths 8, 5, 0 with survivors 0, 2, 0 give 2 and 1.
std::uint8_t CountMembers(const BattleSide& side, bool survivors) {
    int n = 0;
    for (int i = 0; i < kBattleMemberCount; ++i) {
        const BattleMember& m = side.Member(i);
        if (survivors ? m.Survivors() != 0 : m.Strength() != 0) ++n;
    }
    return static_cast<std::uint8_t>(n);
}

std::uint16_t PictureOf(GameContext& ctx, const BattleSide& side) {
    // An unseen side, or a troop that no longer selects, shows the unidentified picture.
    if (side.Country() == kUnseenBattleCountry || !ctx.Troops().Select(side.Troop())) {
        return kNewsUnidentified;
    }
    return TroopPictureNumber(ctx.Troops());
}

// Writes one side's outcome back into its troop. A slot whose record now holds a different unit
// than the battle member is left alone.
void ApplySide(GameContext& ctx, BattleSide& side) {
    TroopCursor& troops = ctx.Troops();
    const std::uint16_t t = side.Troop();
    if (!troops.Select(t)) return;
    UnitInfoCursor& units = ctx.Units();
    WeaponKdCursor weapon(ctx.Tables());
    for (int slot = 0; slot < kBattleMemberCount; ++slot) {
        const BattleMember& b = side.Member(slot);
        if (!b.HasUnit()) continue;
        TroopMember* member = troops.GetMemberRecord(slot);
        if (!member || member->Unit() != b.Unit()) continue;
        // A member left with no survivors, or with no durability, is removed and its slot is not
        // touched further.
        if (b.Survivors() != b.Strength()) {
            if (b.Survivors() == 0) {
                RemoveMember(troops, slot);
                continue;
            }
            // Machines beyond the eight in the record took no part and are kept.
            const int lost = b.Strength() - b.Survivors();
            // Example: 12 machines in the record, 8 fought, 3 survived, so 5 were lost and the
            // record keeps 12 - 5 = 7.
            member->SetStrength(static_cast<std::uint8_t>(member->Strength() - lost));
        }
        if (b.RemainingDurability() != b.Durability()) {
            if (b.RemainingDurability() == 0) {
                RemoveMember(troops, slot);
                continue;
            }
            member->SetDurability(b.RemainingDurability());
        }
        // Only a weapon slot below kWeaponSlotCount is written back: its remaining ammo, and its
        // fire counter reset to the weapon's fire count.
        const int w = b.WeaponSlot();
        if (w < kWeaponSlotCount) {
            member->SetAmmo(w, b.Ammo(w));
            if (units.Select(member->Unit()) && weapon.Select(units.GetWeaponId(w))) {
                member->SetFireCounter(w, weapon.GetFireCount());
            }
        }
    }
    // The troop is selected again before counting. The rules:: qualifier calls the troop overload
    // of CountMembers, not the battle-side one in this file.
    if (troops.Select(t) && rules::CountMembers(troops) == 0) RemoveTroop(ctx, t);
}

}  // namespace

bool IsAnimationIdle() { return gAnimating.load() == 0; }
// A counter rather than a flag, so overlapping scopes keep IsAnimationIdle false until the last
// one ends.
AnimationScope::AnimationScope() { ++gAnimating; }
AnimationScope::~AnimationScope() { --gAnimating; }

int SetBattleSideTroop(GameContext& ctx, BattleSide& side, std::uint16_t troop) {
    TroopCursor& troops = ctx.Troops();
    // When the troop does not select, the side is left untouched.
    if (!troops.Select(troop)) return 0;
    side.SetTroop(troop);
    side.SetCountry(troops.GetCountry());
    const TroopRecord* r = troops.GetRecord();
    // The side's name field is zeroed before the troop's name bytes are copied in, so any part
    // past TroopRecord::kNameSize stays zero.
    std::memset(side.data() + BattleSide::kName, 0, BattleSide::kNameSize);
    std::memcpy(side.data() + BattleSide::kName, r->data() + TroopRecord::kName,
                TroopRecord::kNameSize);
    side.SetU8(BattleSide::kAltitudeClass, troops.GetTroopAltitudeClass());
    return 1;
}

int ComputeAttackRound(GameContext& ctx, BattleRecord& record, int distance, int ready,
                       int returnFire) {
    // Each call refills both sides from the troops, so choices from an earlier call on the same
    // record do not carry over.
    if (!FillSide(ctx, record.A(), SideRole::Attacker)) return 0;
    if (!FillSide(ctx, record.B(), SideRole::Defender)) return 0;

    int found = 0;
    for (int i = 0; i < kBattleMemberCount; ++i) {
        BattleMember& b = record.A().Member(i);
        if (!b.Fights()) continue;
        // Action 0 chooses normally, 1 goes for the first target, 2 holds fire; any other action
        // is kept as it stands.
        switch (b.Action()) {
            case 0:
            case 1: {
                const int mode = b.Action() == 0 ? kChooseNormal : kChooseFirstTarget;
                found |= ChooseWeaponAndTargetAlt(ctx, record.A(), i, record.B(), mode, distance,
                                                  ready, kPurposeAttack, nullptr);
                // `found` accumulates over members, so kBattleNoWeapon is set only while no member
                // so far has found a weapon. A member holding a weapon takes the action that
                // weapon implies.
                if (found == 0) {
                    b.SetAction(kBattleNoWeapon);
                } else if (b.WeaponSlot() != kNoBattleWeapon) {
                    b.SetAction(ActionOfWeapon(ctx, b));
                }
                break;
            }
            case 2:
                b.SetAction(kBattleHoldFire);
                break;
            default:
                break;
        }
    }
    if (found == 0) return 0;

    // Side B answers only with returnFire 2. Its action-0 members look for a return-fire weapon or
    // get kBattleNoWeapon, and its action-1 members hold fire.
    if (returnFire == 2) {
        for (int i = 0; i < kBattleMemberCount; ++i) {
            BattleMember& b = record.B().Member(i);
            if (!b.Fights()) continue;
            if (b.Action() == 0) {
                const int answered =
                    ChooseWeaponAndTargetAlt(ctx, record.B(), i, record.A(), kChooseReturnFire,
                                             distance, ready, kPurposeAttack, nullptr);
                b.SetAction(answered ? kBattleReturnFire : kBattleNoWeapon);
            } else if (b.Action() == 1) {
                b.SetAction(kBattleHoldFire);
            }
        }
    }
    return 1;
}

int ComputeBombingRound(GameContext& ctx, BattleRecord& record, int distance, int ready,
                        fw::RandomStreams& random) {
    if (!FillSide(ctx, record.A(), SideRole::Attacker)) return 0;
    // With no troop on side B the bombing targets only the hex, and side B is cleared instead of
    // filled.
    if (record.B().Troop() != kNoBattleTroop) {
        if (!FillSide(ctx, record.B(), SideRole::Defender)) return 0;
    } else {
        ClearSide(record.B());
    }
    int found = 0;
    for (int i = 0; i < kBattleMemberCount; ++i) {
        BattleMember& b = record.A().Member(i);
        if (!b.Fights()) continue;
        found |= ChooseWeaponAndTargetAlt(ctx, record.A(), i, record.B(), kChooseNormal, distance,
                                          ready, kPurposeBombing, &random);
        if (found == 0) {
            b.SetAction(kBattleNoWeapon);
        } else if (b.WeaponSlot() != kNoBattleWeapon) {
            // Every member that found a weapon bombs, whatever its weapon's range.
            b.SetAction(kBattleBomb);
        }
    }
    return found != 0 ? 1 : 0;
}

int EvaluateAttack(GameContext& ctx, BattleRecord& record, int distance, int ready,
                   int weaponType) {
    if (!FillSide(ctx, record.A(), SideRole::Attacker)) return 0;
    if (!FillSide(ctx, record.B(), SideRole::Defender)) return 0;
    int found = 0;
    for (int i = 0; i < kBattleMemberCount; ++i) {
        if (!record.A().Member(i).Fights()) continue;
        // Differs from the attack round by asking for a weapon of exactly `weaponType`. Nothing is
        // resolved and no action is set.
        found |= ChooseWeaponAndTarget(ctx, record.A(), i, record.B(), kChooseNormal, distance,
                                       ready, weaponType);
    }
    return found != 0 ? 1 : 0;
}

int EvaluateLaunchAttack(GameContext& ctx, std::uint16_t launcher, std::uint16_t target,
                         int distance, int weaponType) {
    // A fresh record each call; ready 0 lets weapons whose fire counter runs still count.
    BattleRecord record;
    if (!SetBattleSideTroop(ctx, record.A(), launcher)) return 0;
    if (!SetBattleSideTroop(ctx, record.B(), target)) return 0;
    return EvaluateAttack(ctx, record, distance, 0, weaponType);
}

void PrepareBattleResult(GameContext& ctx, const BattleRecord& record) {
    const BattleSide& side = record.Side(0);
    for (int i = 0; i < kBattleMemberCount; ++i) {
        const BattleMember& b = side.Member(i);
        // Writes nothing; its only effect is leaving the unit cursor on the last side-A member
        // that chose a weapon.
        if (b.HasUnit() && b.WeaponSlot() != kNoBattleWeapon) ctx.Units().Select(b.Unit());
    }
}

void ApplyBattleResult(GameContext& ctx, BattleRecord& record) {
    PrepareBattleResult(ctx, record);
    // Side A is written before side B, and each side's troop is removed once it has no members
    // left.
    ApplySide(ctx, record.A());
    ApplySide(ctx, record.B());
}

int ExecAttack(GameContext& ctx, std::uint16_t a, std::uint16_t b, fw::RandomStreams& random) {
    TroopCursor& troops = ctx.Troops();
    BattleRecord record;

    if (!CanFight(troops, a)) return 0;
    SetBattleSideTroop(ctx, record.A(), a);
    // Each hex is read while CanFight still holds that troop selected.
    const std::uint16_t hexA = troops.GetHexValue();
    const bool specialA = HasSpecialMember(ctx);
    const std::uint8_t countryA = record.A().Country();

    if (!CanFight(troops, b)) return 0;
    const std::uint16_t hexB = troops.GetHexValue();
    SetBattleSideTroop(ctx, record.B(), b);
    const bool specialB = HasSpecialMember(ctx);
    const std::uint8_t countryB = record.B().Country();

    // A troop outside countries 0 to kCountryCount-1 ends the attack before any fill, resolution
    // or write.
    if (countryA >= kCountryCount || countryB >= kCountryCount) return 0;

    // Ready 1 means only weapons whose fire counter has run out may fire, and returnFire 2 lets
    // side B answer.
    ComputeAttackRound(ctx, record, HexDistance(hexA & 0xFF, hexA >> 8, hexB & 0xFF, hexB >> 8), 1,
                       2);
    ResolveExchangeOfFire(ctx, record, random);
    HideUnseenSides(ctx, record);

    // The shadow skips animation, fight display and news, but still applies the outcome below.
    if (!ctx.IsShadow()) {
        const bool show = ShouldShowFight(ctx, record, countryA, countryB);
        ctx.Events().MapRedraw();
        Animate(ctx, kFireAnimation, a, b, kNoAnimationHex);
        if (show && PlayerTakesPart(ctx)) ctx.Events().PlayFight(record.data());
        // The hit animation names only a troop whose side lost every machine; the other position
        // gets kNoTroop.
        const std::uint16_t hitA = SideWipedOut(record.A()) ? a : kNoTroop;
        const std::uint16_t hitB = SideWipedOut(record.B()) ? b : kNoTroop;
        Animate(ctx, kHitAnimation, hitA, hitB, kNoAnimationHex);

        const std::uint8_t player = ctx.GetPlayerCountry();
        // News goes only to a player taking part in a fight without a special member. Its kind and
        // country are told from the player's side.
        if (!specialA && !specialB && (player == countryA || player == countryB)) {
            NewsRecord news = NewsRecord::Zeroed();
            news.SetKind(player == countryA ? kNewsAttacked : kNewsWasAttacked);
            news.SetCountry(player == countryA ? countryA : countryB);
            news.SetFirstTroop(a);
            news.SetFirstIcon(PictureOf(ctx, record.A()));
            news.SetSecondTroop(b);
            news.SetSecondIcon(PictureOf(ctx, record.B()));
            news.SetFirstUnits(CountMembers(record.A(), false), CountMembers(record.A(), true));
            news.SetSecondUnits(CountMembers(record.B(), false), CountMembers(record.B(), true));
            news.SetHexXY(static_cast<std::uint8_t>(hexA & 0xFF),
                          static_cast<std::uint8_t>(hexA >> 8));
            news.SetFightRecord(record.data());
            PostNewsEvent(ctx, news);
        }
    }

    // Applied last, so both troops still exist unchanged for the pictures and news above.
    ApplyBattleResult(ctx, record);
    return 1;
}

int ExecBomb(GameContext& ctx, std::uint16_t a, std::uint16_t b, std::uint16_t s, int threshold,
             fw::RandomStreams& random) {
    SiteCursor& sites = ctx.Sites();
    std::uint8_t siteOwner = kNeutralCountry;
    std::uint8_t siteKind = kFreeSite;
    // A site counts only when an index is given, it selects and it is not free. Otherwise it stays
    // neutral and free, and no news is posted.
    if (s != kNoSiteIndex && sites.Select(s) && sites.GetKind() != kFreeSite) {
        siteOwner = sites.GetOwner();
        siteKind = sites.GetKind();
    }

    TroopCursor& troops = ctx.Troops();
    BattleRecord record;
    if (!CanFight(troops, a) || troops.GetCountry() >= kCountryCount) return 0;
    SetBattleSideTroop(ctx, record.A(), a);
    const std::uint16_t hexA = troops.GetHexValue();
    // The destination is the bombed hex; both bomb animations use it.
    const std::uint16_t destination = troops.GetDestination();
    const std::uint8_t countryA = record.A().Country();

    bool targetTroop = false;
    // b becomes side B only if it is not a, can fight, belongs to a country 0 to kCountryCount-1
    // and is not allied with a. Otherwise side B holds no troop and only the site is hit.
    if (b != kNoTroop && b != a && CanFight(troops, b) && troops.GetCountry() < kCountryCount &&
        !AreCountriesAllied(ctx.Tables(), countryA, troops.GetCountry(),
                            ctx.GetTableSet().country)) {
        targetTroop = true;
        SetBattleSideTroop(ctx, record.B(), b);
    } else {
        record.B().SetTroop(kNoBattleTroop);
        record.B().SetCountry(kNoBattleCountry);
    }
    const std::uint8_t countryB = record.B().Country();

    // Bombing always uses distance 1 and ready 1.
    ComputeBombingRound(ctx, record, 1, 1, random);
    const int knockedOut = ResolveBombingFire(ctx, record, s, threshold, random);
    HideUnseenSides(ctx, record);

    if (!ctx.IsShadow()) {
        const bool show = ShouldShowFight(ctx, record, countryA, countryB);
        ctx.Events().MapRedraw();
        Animate(ctx, kFireAnimation, a, kNoTroop, destination);
        if (targetTroop && show && PlayerTakesPart(ctx)) ctx.Events().PlayFight(record.data());
        Animate(ctx, kHitAnimation, kNoTroop, kNoTroop, knockedOut ? destination : kNoAnimationHex);

        const std::uint8_t player = ctx.GetPlayerCountry();
        // A bombing is reported only when the site has an owner who is not allied with the player.
        if (siteKind != kFreeSite && siteOwner != kNeutralCountry &&
            !AreCountriesAllied(ctx.Tables(), player, siteOwner, ctx.GetTableSet().country)) {
            NewsRecord news = NewsRecord::Zeroed();
            news.SetKind(kNewsBombing);
            news.SetHexXY(static_cast<std::uint8_t>(hexA & 0xFF),
                          static_cast<std::uint8_t>(hexA >> 8));
            news.SetValue(knockedOut ? 1 : 0);
            news.SetCountry(countryA);
            news.SetFirstTroop(a);
            // a is selected again because FillSide and the fire resolution select other troops in
            // between.
            troops.Select(a);
            news.SetFirstIcon(TroopPictureNumber(troops));
            news.SetSecondIcon(static_cast<std::uint16_t>(siteOwner * 6 + siteKind));
            PostNewsEvent(ctx, news);
            ctx.Events().RefreshCampInfo();
        }
    }

    ApplyBattleResult(ctx, record);
    return 1;
}

}  // namespace zv::rules
