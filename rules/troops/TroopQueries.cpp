/*
 * Answers questions about the troop a TroopCursor has selected and makes troop-wide changes to it:
 * loading and unloading, transformation, resupply and formation rebuilding. Most functions walk
 * the present members through ForEachPresentMember or SelectSlotUnit and, for each member, its
 * weapon slots through a WeaponKdCursor built from the troop's table directory. TroopCursor's base
 * cursors (UnitInfoCursor, UnitKindCursor, ActionKdCursor, MvcostKdCursor) are shared state, so
 * reselecting one inside a member's step (a transform unit, an option unit) changes what later
 * reads in that step see. LoadTroop, UnloadTroop, FindFreeLaunchSlot and CanRearmAtSite move the
 * troop or site cursors to other records.
 */
#include "rules/troops/TroopQueries.h"

#include <algorithm>

#include "rules/records/RuleRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopMembers.h"

namespace zv::rules {

namespace {

// Transform-unit value meaning "no transformation"; UseTransformUnit, AnyMemberCanTransform and
// TransformMembers all test against it.
constexpr std::uint16_t kNoTransform = 0xFFFF;

// The record's formation f, or null outside 0-3.
TroopFormation* FormationAt(TroopCursor& troop, int f) {
    if (f < 0 || f >= kTroopFormationCount) return nullptr;
    return &troop.GetRecord()->Formation(f);
}

// Calls fn(w, weapon) for each weapon slot of the selected unit whose id selects.
template <typename Fn>
void ForEachUnitWeapon(TroopCursor& troop, WeaponKdCursor& weapon, Fn&& fn) {
    for (int w = 0; w < kWeaponSlotCount; ++w) {
        // Slots whose id does not select are skipped, so fn only ever runs with the weapon cursor
        // on slot w's own weapon.
        if (weapon.Select(troop.GetWeaponId(w))) fn(w);
    }
}

// Radar range by altitude layer; a layer outside 0-4 sees nothing.
std::uint8_t RadarRange(TroopCursor& troop, int layer) {
    return layer >= 0 && layer < kAltitudeLayerCount ? troop.GetRadarRange(layer) : 0;
}

// Concealment of the selected unit; no concealment on a layer or terrain outside the tables.
std::uint8_t Concealment(TroopCursor& troop, int layer, int terrain) {
    if (layer < 0 || layer >= kAltitudeLayerCount || terrain < 0 || terrain >= kTerrainCount) {
        return 0;
    }
    // The qualified call reads the UnitInfoCursor base of TroopCursor, i.e. the concealment of
    // whichever unit that cursor currently has selected.
    return troop.UnitInfoCursor::GetConcealment(layer, terrain);
}

// With useTransform 1, moves the unit cursor to the transformation unit when it selects.
void UseTransformUnit(TroopCursor& troop, int useTransform) {
    if (useTransform != 1) return;
    const std::uint16_t transform = troop.GetTransformUnit();
    // The switch lasts for the rest of the current member's step, so every read that follows in
    // that step sees the transformation unit.
    if (transform != kNoTransform) troop.UnitInfoCursor::Select(transform);
}

// Smallest concealment-plus-sight over the present members, each on its unit or its transformation
// unit; 255 without members. The sum is taken modulo 256, e.g. concealment 200 plus sight 100
// gives 44.
std::uint8_t SearchValue(TroopCursor& troop, int layer, int terrain, int useTransform, bool night) {
    std::uint8_t least = 255;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        UseTransformUnit(troop, useTransform);
        const std::uint8_t sight = night ? troop.GetNightSight() : troop.GetDaySight();
        const auto value = static_cast<std::uint8_t>(Concealment(troop, layer, terrain) + sight);
        least = std::min(least, value);
    });
    return least;
}

// The base terrain a troop moves on: sea (5) for the naval altitude classes 4 and 5, else
// plain (0). Refreshes the altitude class first.
int BaseTerrainOf(TroopCursor& troop) {
    const std::uint8_t altitude = troop.RefreshAltitudeClass();
    return altitude == 4 || altitude == 5 ? 5 : 0;
}

// Selects the unit-kind cursor on the current unit's kind; a returned 0 is ambiguous, so callers
// test found rather than the value.
std::uint8_t KindTypeOfUnit(TroopCursor& troop, bool& found) {
    found = troop.UnitKindCursor::Select(troop.GetUnitKind()) != 0;
    return found ? troop.GetKindType() : 0;
}

}  // namespace

// For example type 20 gives 0x0001, 27 gives 0x0080, 33 gives 0x2000, 35 gives 0x4000, and the
// supply weapon type 34 gives 0. The mask 0x00FF thus stands for types 20-27, as
// ScoreTroopAgainstTarget and GetMovementLayer use it.
std::uint16_t WeaponClassBit(std::uint8_t weaponType) {
    if (weaponType >= 20 && weaponType <= 33) {
        return static_cast<std::uint16_t>(1u << (weaponType - 20));
    }
    return weaponType == 35 ? 0x4000 : 0;
}

// These accessors read or write one fixed field of the selected troop's record at the TroopRecord
// offset; values are stored as given, with no range check.
std::uint8_t GetRelatedTroop(TroopCursor& troop) {
    return troop.GetRecord()->U8(TroopRecord::kRelatedTroop);
}
void SetRelatedTroop(TroopCursor& troop, std::uint8_t v) {
    troop.GetRecord()->SetU8(TroopRecord::kRelatedTroop, v);
}
// Writes the value through out and returns that same pointer, so out must point to writable
// storage.
std::uint16_t* GetOrderHex(TroopCursor& troop, std::uint16_t* out) {
    *out = troop.GetRecord()->U16(TroopRecord::kOrderHex);
    return out;
}
void SetOrderHex(TroopCursor& troop, std::uint16_t v) {
    troop.GetRecord()->SetU16(TroopRecord::kOrderHex, v);
}
std::uint8_t GetHomeActionBit(TroopCursor& troop) {
    return troop.GetRecord()->U8(TroopRecord::kHomeAction);
}
void SetHomeActionBit(TroopCursor& troop, std::uint8_t v) {
    troop.GetRecord()->SetU8(TroopRecord::kHomeAction, v);
}
std::uint16_t GetWeaponSelection(TroopCursor& troop) {
    return troop.GetRecord()->U16(TroopRecord::kWeaponSelection);
}
void SetWeaponSelection(TroopCursor& troop, std::uint16_t v) {
    troop.GetRecord()->SetU16(TroopRecord::kWeaponSelection, v);
}
std::uint8_t GetOrderParameter(TroopCursor& troop) {
    return troop.GetRecord()->U8(TroopRecord::kOrderParameter);
}
void SetOrderParameter(TroopCursor& troop, std::uint8_t v) {
    troop.GetRecord()->SetU8(TroopRecord::kOrderParameter, v);
}
std::uint8_t GetSpare416(TroopCursor& troop) {
    return troop.GetRecord()->U8(TroopRecord::kSpare416);
}
void SetSpare416(TroopCursor& troop, std::uint8_t v) {
    troop.GetRecord()->SetU8(TroopRecord::kSpare416, v);
}
std::uint8_t GetGiveWayFlag(TroopCursor& troop) {
    return troop.GetRecord()->U8(TroopRecord::kGiveWay);
}
void SetGiveWayFlag(TroopCursor& troop, std::uint8_t v) {
    troop.GetRecord()->SetU8(TroopRecord::kGiveWay, v);
}

// Setting 0 of the formation the record names as current; FormationAt turns an out-of-range
// current index into 0 instead of a bad read.
std::uint8_t GetCurrentFormationByte236(TroopCursor& troop) {
    const TroopFormation* formation = FormationAt(troop, troop.GetCurrentFormation());
    return formation ? formation->Setting(0) : 0;
}

// 0 and out untouched when the slot has no present member; otherwise the unit SelectSlotUnit chose
// lists its carrier classes into out.
int MemberCanLoad(TroopCursor& troop, int slot, std::uint8_t* out) {
    if (!SelectSlotUnit(troop, slot)) return 0;
    return troop.ListCarrierClasses(out);
}

// Like MemberCanLoad, but reads the target layers of the member's own pack of the selected unit.
int AnyMemberLoadClass(TroopCursor& troop, int slot, std::uint8_t* out) {
    TroopMember* member = SelectSlotUnit(troop, slot);
    if (!member) return 0;
    return troop.GetPackTargetLayers(member->Pack(), out);
}

// The last parameter is ignored; only the slot's unit, layer and terrain matter.
std::uint8_t GetMemberConcealment(TroopCursor& troop, int slot, int layer, int terrain, int) {
    if (!SelectSlotUnit(troop, slot)) return 0;
    return Concealment(troop, layer, terrain);
}

std::uint8_t GetMemberRadarRange(TroopCursor& troop, int slot, int layer, int sightFlags,
                                 int useTransform) {
    // The return values differ: 0 for a slot index outside the formation or a unit that does not
    // select, but 255 for an empty slot, which GetBestMemberValue skips.
    if (slot < 0 || slot >= kFormationSlotCount) return 0;
    const TroopMember* member = troop.GetRecord()->SlotMember(slot);
    if (!member) return 255;
    if (!troop.UnitInfoCursor::Select(member->Unit())) return 0;
    // The transform switch comes after the member's unit is selected, so the radar read below is
    // that of the transformation unit.
    UseTransformUnit(troop, useTransform);
    const bool fixed = (sightFlags & 0x08) != 0;
    // Bit 0 is tested before bit 1, so 0x03 reads like 0x01; with bit 3, 0x09 gives 2 and 0x0A
    // gives 1 whatever the layer.
    if (sightFlags & 0x01) return fixed ? 2 : RadarRange(troop, layer);
    if (sightFlags & 0x02) return fixed ? 1 : RadarRange(troop, layer);
    return 255;
}

// Largest per-slot radar value, ignoring 255 (empty slot or no sight bit). For example slot values
// 3, 255, 5 give 5; all 255 gives 0.
std::uint8_t GetBestMemberValue(TroopCursor& troop, int layer, int sightFlags, int useTransform) {
    std::uint8_t best = 0;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        const std::uint8_t value =
            GetMemberRadarRange(troop, slot, layer, sightFlags, useTransform);
        if (value != 255) best = std::max(best, value);
    }
    return best;
}

// The last parameter is ignored; smallest concealment over the present members, 255 without
// members.
std::uint8_t GetMinMemberConcealment(TroopCursor& troop, int layer, int terrain, int) {
    std::uint8_t least = 255;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        least = std::min(least, Concealment(troop, layer, terrain));
    });
    return least;
}

// One bit per member's kind type, and only for kind types 0-15. Without members GetCapabilityFlags
// returns 0xFFFF, whose bit 0x0008 adds 0x0002, so the result is 2.
std::uint16_t GetUnitKindClassBits(TroopCursor& troop) {
    std::uint16_t bits = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        bool found = false;
        const std::uint8_t kindType = KindTypeOfUnit(troop, found);
        if (found && kindType < 16) bits = static_cast<std::uint16_t>(bits | (1u << kindType));
    });
    if (GetCapabilityFlags(troop) & 0x0008) bits |= 0x0002;
    return bits;
}

// ORs the supply flags of each member's unit kind; a capability bit 0x0008 also adds
// kSuppliedByTroop, which is why a memberless troop gives 2.
std::uint16_t GetSupplyCapabilityBits(TroopCursor& troop) {
    std::uint16_t bits = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.UnitKindCursor::Select(troop.GetUnitKind())) bits |= troop.GetSupplyFlags();
    });
    if (GetCapabilityFlags(troop) & 0x0008) bits |= 0x0002;
    return bits;
}

// The land kind is only range-checked. Any member whose action kind selects in the action-kind
// table makes the result 0; otherwise 254.
std::uint8_t SelectActionKinds(TroopCursor& troop, int landKind) {
    if (landKind < 0 || landKind >= kTerrainCount) return 254;
    bool selected = false;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.ActionKdCursor::Select(troop.GetActionKind())) selected = true;
    });
    return selected ? 0 : 254;
}

// 1 as soon as one present member's unit names a transformation unit.
int AnyMemberCanTransform(TroopCursor& troop) {
    int any = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.GetTransformUnit() != kNoTransform) any = 1;
    });
    return any;
}

// Each member's defence rate is read against that member's own defence type; smallest over
// members, 255 without any.
std::uint8_t GetLowestDefenceOfMembers(TroopCursor& troop) {
    std::uint8_t least = 255;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        least = std::min(least, troop.UnitInfoCursor::GetDefenceRate(troop.GetDefenceType()));
    });
    return least;
}

// The largest 防御率 of the members, each against its own 防御タイプ.
std::uint8_t GetBestDefenceOfMembers(TroopCursor& troop) {
    std::uint8_t best = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        best = std::max(best, troop.UnitInfoCursor::GetDefenceRate(troop.GetDefenceType()));
    });
    return best;
}

// One bit per member's defence type below 16; for example types 2 and 5 give 0x0024.
std::uint16_t GetMemberClassMask(TroopCursor& troop) {
    std::uint16_t mask = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        const std::uint8_t type = troop.GetDefenceType();
        if (type < 16) mask = static_cast<std::uint16_t>(mask | (1u << type));
    });
    return mask;
}

// The -1 start makes the first member's sight the first candidate; without members the result is
// 0, not 255.
std::uint8_t GetMinSight(TroopCursor& troop, int night) {
    int least = -1;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        const int sight = night ? troop.GetNightSight() : troop.GetDaySight();
        if (least < 0 || sight < least) least = sight;
    });
    return least < 0 ? 0 : static_cast<std::uint8_t>(least);
}

// 1 when any present member's special-ability byte has bit 0 set.
int HasSpecialAbilityBit0(TroopCursor& troop) {
    int any = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.GetSpecialAbility() & 0x01) any = 1;
    });
    return any;
}

// Largest transformation time among the members, 0 without members.
std::uint8_t GetMaxTransformTime(TroopCursor& troop) {
    std::uint8_t best = 0;
    ForEachPresentMember(
        troop, [&](int, TroopMember&) { best = std::max(best, troop.GetTransformTime()); });
    return best;
}

// Adds the strength of members whose unit kind selects and has performance flag bit 0; the byte
// sum wraps modulo 256.
std::uint8_t SumStrengthOfKindFlag0(TroopCursor& troop) {
    std::uint8_t sum = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        if (troop.UnitKindCursor::Select(troop.GetUnitKind()) &&
            (troop.UnitKindCursor::GetPerformanceFlags() & 0x01)) {
            sum = static_cast<std::uint8_t>(sum + member.Strength());
        }
    });
    return sum;
}

// A supply-kind member adds its strength and its weapons are skipped; any other member adds the
// ammunition of its supply-type weapons. For example a supply member of strength 3 plus 5 rounds
// in another member's supply weapon give 8. The result goes to out and the return is 0.
int SumSupplyStock(TroopCursor& troop, std::uint8_t* out) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    std::uint8_t sum = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        if (troop.GetUnitKind() == kSupplyUnitKind) {
            sum = static_cast<std::uint8_t>(sum + member.Strength());
            return;
        }
        ForEachUnitWeapon(troop, weapon, [&](int w) {
            if (weapon.GetWeaponType() == kSupplyWeaponType && member.Ammo(w) != 0) {
                sum = static_cast<std::uint8_t>(sum + member.Ammo(w));
            }
        });
    });
    *out = sum;
    return 0;
}

// Class bits of every member weapon that still has ammunition; empty weapons add nothing.
std::uint16_t GetWeaponClassMask(TroopCursor& troop) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    std::uint16_t mask = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        ForEachUnitWeapon(troop, weapon, [&](int w) {
            if (member.Ammo(w) != 0) mask |= WeaponClassBit(weapon.GetWeaponType());
        });
    });
    return mask;
}

// Among weapons with ammunition whose class bit lies in classMask, mode 1 keeps the longest range
// and any other mode the shortest. For example ranges 4 and 7 give 7 under mode 1 and 4 otherwise;
// 0 when no weapon qualifies.
std::uint8_t GetWeaponRange(TroopCursor& troop, std::uint16_t classMask, int mode) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    int result = -1;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        ForEachUnitWeapon(troop, weapon, [&](int w) {
            if (member.Ammo(w) == 0 || !(WeaponClassBit(weapon.GetWeaponType()) & classMask)) {
                return;
            }
            const int range = weapon.GetRange();
            if (result < 0 || (mode == 1 ? range > result : range < result)) result = range;
        });
    });
    return result < 0 ? 0 : static_cast<std::uint8_t>(result);
}

// The first slot with a present member decides; later members are not read.
std::uint8_t GetIconOfFirstMember(TroopCursor& troop) {
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        if (SelectSlotUnit(troop, slot)) return troop.GetKindByte29();
    }
    return 0;
}

// An icon below kPictureKindCount is used as is; any other value falls back to the first member's
// picture byte.
std::uint8_t GetShownPicture(TroopCursor& troop) {
    const std::uint16_t icon = troop.GetIcon();
    return icon < kPictureKindCount ? static_cast<std::uint8_t>(icon) : GetIconOfFirstMember(troop);
}

// 1 when any present member's unit is of the given unit kind.
int HasMemberOfKind(TroopCursor& troop, int unitKind) {
    int any = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.GetUnitKind() == unitKind) any = 1;
    });
    return any;
}

// The fourth parameter is ignored; GetNightSearchValue differs only in using night sight.
std::uint8_t GetDaySearchValue(TroopCursor& troop, int layer, int terrain, int, int useTransform) {
    return SearchValue(troop, layer, terrain, useTransform, false);
}

std::uint8_t GetNightSearchValue(TroopCursor& troop, int layer, int terrain, int,
                                 int useTransform) {
    return SearchValue(troop, layer, terrain, useTransform, true);
}

std::uint16_t GetCapabilityFlags(TroopCursor& troop) {
    constexpr std::uint16_t kAnyMemberBits = 0x0001 | 0x0040 | 0x0080 | 0x0100;
    // all starts with every bit set so that ANDing keeps only bits every member has, and it stays
    // 0xFFFF without members. For example members 0x0041 and 0x0003 give all 0x0001 and any
    // 0x0043, masked to 0x0041, so the result is 0x0041.
    std::uint16_t all = 0xFFFF;
    std::uint16_t any = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        const std::uint16_t flags = troop.UnitInfoCursor::GetCapabilityFlags(member.Pack());
        all &= flags;
        any |= flags;
    });
    return static_cast<std::uint16_t>(all | (any & kAnyMemberBits));
}

int CanAttackClass(TroopCursor& troop, int kind, int ammoRule) {
    // Any kind other than 0 or 1, or an ammunition rule outside 0-2, answers 0 before a member is
    // walked.
    if ((kind != 0 && kind != 1) || ammoRule < 0 || ammoRule > 2) return 0;
    // Only a troop with the second-kind part flag can count types 23 and 24 as kind-1 weapons.
    const bool secondKindPart = (troop.GetStateFlags() & kTroopPartKindB) != 0;
    WeaponKdCursor weapon(troop.GetTableDirectory());
    int found = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        // Once a weapon is found, the remaining members and slots return at once, so found is
        // never overwritten with 0.
        if (found) return;
        ForEachUnitWeapon(troop, weapon, [&](int w) {
            if (found) return;
            if (ammoRule >= 1 && member.Ammo(w) == 0) return;
            if (ammoRule == 2 && member.FireCounter(w) != 0) return;
            const std::uint8_t type = weapon.GetWeaponType();
            if (kind == 0) {
                found = type <= 19 && type != 6 && type != 7;
            } else {
                const bool typeFits =
                    type == 6 || type == 7 || (secondKindPart && (type == 23 || type == 24));
                // A kind-1 weapon also needs a nonzero hit rate against class 9.
                found = typeFits && weapon.GetHitRate(9) != 0;
            }
        });
    });
    return found;
}

// A weapon counts only with ammunition, a zero fire counter, range at least minimumRange when that
// is nonzero, and a class in 0x00FF exactly when special is nonzero. Members with no such weapon
// still add 0 and count toward the mean.
std::uint16_t ScoreTroopAgainstTarget(TroopCursor& troop, int targetClass, int minimumRange,
                                      int special) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    std::uint32_t total = 0;
    std::uint32_t members = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        std::uint32_t best = 0;
        ForEachUnitWeapon(troop, weapon, [&](int w) {
            if (member.Ammo(w) == 0 || member.FireCounter(w) != 0) return;
            if (minimumRange != 0 && weapon.GetRange() < minimumRange) return;
            const bool lowClass = (WeaponClassBit(weapon.GetWeaponType()) & 0x00FF) != 0;
            if (lowClass != (special != 0)) return;
            const std::uint32_t score = static_cast<std::uint32_t>(weapon.GetHitRate(targetClass)) *
                                        weapon.GetPower() * weapon.GetSalvo() * member.Strength();
            // Only the low 16 bits are compared: a product of 70000 counts as 4464 and loses to
            // 5000.
            if ((score & 0xFFFF) > (best & 0xFFFF)) best = score;
        });
        total += best;
        ++members;
    });
    // The total is cut to 16 bits before the division, e.g. bests of 600 and 0 give 300; 0 without
    // members.
    return members ? static_cast<std::uint16_t>((total & 0xFFFF) / members) : 0;
}

// The altitude class is refreshed even when a weapon class decides. The first matching test wins,
// so 0x0101 gives 3: 0x00FF types 20-27, 0x0100 type 28, 0x0200 type 29, 0x0C00 types 30-31,
// 0x7000 types 32, 33 and 35.
std::uint8_t GetMovementLayer(TroopCursor& troop) {
    const std::uint8_t altitude = troop.RefreshAltitudeClass();
    const std::uint16_t classes = GetWeaponSelection(troop);
    if (classes & 0x00FF) return 3;
    if (classes & 0x0100) return 2;
    if (classes & 0x0200) return 1;
    if (classes & 0x0C00) return 4;
    if (classes & 0x7000) return 1;
    // No weapon class given: the layer the troop itself moves on (altitude classes 1-5 are
    // layers 0-4), the ground when the class is unknown.
    return altitude >= 1 && altitude <= 5 ? static_cast<std::uint8_t>(altitude - 1) : 2;
}

// Setting 2 of the current formation is a percentage threshold, and 0 turns the check off.
// supplyShort is cleared first, so it is 0 on every path except a short supply weapon. Each
// member's current ammunition is totalled against its pack maximum, in three groups.
int IsSupplyShort(TroopCursor& troop, int* supplyShort) {
    *supplyShort = 0;
    const TroopFormation* formation = FormationAt(troop, troop.GetCurrentFormation());
    if (!formation) return 0;
    const int threshold = formation->Setting(2);
    if (threshold == 0) return 0;

    WeaponKdCursor weapon(troop.GetTableDirectory());
    auto ratio = [](std::uint32_t cur, std::uint32_t max) {
        // The product cur * 100 is cut to 16 bits before dividing, e.g. 30 of 100 gives 30.
        return static_cast<int>(((cur * 100) & 0xFFFF) / max);
    };
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troop, slot);
        if (!member) continue;
        std::uint32_t curSupply = 0, maxSupply = 0, cur12 = 0, max12 = 0, curOther = 0,
                      maxOther = 0;
        ForEachUnitWeapon(troop, weapon, [&](int w) {
            const std::uint32_t cur = member->Ammo(w);
            const std::uint32_t max = troop.GetPackAmmo(member->Pack(), w);
            const std::uint8_t type = weapon.GetWeaponType();
            if (type == kSupplyWeaponType) {
                curSupply += cur;
                maxSupply += max;
            } else if (type == 12) {
                cur12 += cur;
                max12 += max;
            } else {
                curOther += cur;
                maxOther += max;
            }
        });
        // A supply shortfall in any member ends the walk with both results 1, before that member's
        // other weapons are judged.
        if (maxSupply != 0 && ratio(curSupply, maxSupply) < threshold) {
            *supplyShort = 1;
            return 1;
        }
        if (max12 == 0) {
            if (maxOther != 0 && ratio(curOther, maxOther) < threshold) return 1;
        } else if (maxOther == 0) {
            if (ratio(cur12, max12) < threshold) return 1;
        } else {
            // Few large type-12 loads weigh like many small other loads.
            const std::uint32_t q = max12 / maxOther;
            // For example max12 10, maxOther 2 give q 5 and ratio(5 * curOther + cur12, 20); with
            // curOther 1 and cur12 10 that is 75, where the plain sum would give ratio(11, 12) =
            // 91.
            const int combined = max12 > maxOther && q >= 2
                                     ? ratio(q * curOther + cur12, max12 + q * maxOther)
                                     : ratio(curOther + cur12, max12 + maxOther);
            if (combined < threshold) return 1;
        }
    }
    return 0;
}

// Setting 3 of the current formation is the threshold, 0 turns it off, and members of unit kind
// 101 are skipped. For example strength 3 of 10 gives 30, under a threshold of 50, so 1.
int IsUnderStrength(TroopCursor& troop) {
    const TroopFormation* formation = FormationAt(troop, troop.GetCurrentFormation());
    if (!formation) return 0;
    const int threshold = formation->Setting(3);
    if (threshold == 0) return 0;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troop, slot);
        if (!member || troop.GetUnitKind() == 101) continue;
        const int strength = member->Strength();
        const int maxStrength = troop.GetMaxStrength();
        // A member with zero strength or zero maximum ends the walk with 0, whatever later members
        // hold.
        if (maxStrength == 0 || strength == 0) return 0;
        if (strength * 100 / maxStrength < threshold) return 1;
    }
    return 0;
}

// Marks the carrier as carrying and puts the passenger aboard on the carrier's hex with the
// carrier link set. The cursor is put back on the troop it had, and the return is 0 in every case.
int LoadTroop(TroopCursor& troop, std::uint16_t carrier, std::uint16_t passenger) {
    const std::uint16_t saved = troop.GetIndex();
    troop.TryLoadOnto(carrier, passenger, 1);
    // When the carrier does not select, only TryLoadOnto has run; when only the passenger fails,
    // the carrier is still marked carrying.
    if (troop.Select(carrier)) {
        troop.SetCarrying();
        const std::uint16_t carrierHex = troop.GetHexValue();
        if (troop.Select(passenger)) {
            troop.SetCarrier(carrier);
            troop.SetHex(carrierHex);
            troop.SetAboard();
        }
    }
    troop.Select(saved);
    return 0;
}

// Counts the used troops of the same country, among indices below both kMapTroopCount and the
// table limit, that name this carrier and have at least one slot member. The passenger must be
// among them or nothing is changed.
int UnloadTroop(TroopCursor& troop, std::uint16_t carrier, std::uint16_t passenger,
                std::uint16_t hex) {
    const std::uint8_t country = troop.GetCountry();
    const std::uint16_t end = std::min(kMapTroopCount, troop.GetTableLimit());
    int carried = 0;
    bool passengerAboard = false;
    for (std::uint16_t t = 0; t < end; ++t) {
        if (!troop.Select(t)) continue;
        const TroopRecord* r = troop.GetRecord();
        if (!r->IsUsed() || r->Country() != country || r->Carrier() != carrier) continue;
        bool hasMember = false;
        for (int slot = 0; slot < kFormationSlotCount && !hasMember; ++slot) {
            hasMember = r->SlotMember(slot) != nullptr;
        }
        if (!hasMember) continue;
        ++carried;
        if (t == passenger) passengerAboard = true;
    }
    // This early return leaves the troop cursor on the last index the scan selected.
    if (!passengerAboard) return 0;
    // The carrier keeps its carrying flag while another troop is aboard: with two carried troops
    // only the passenger is unloaded.
    if (carried <= 1 && troop.Select(carrier)) troop.ClearCarrying();
    if (troop.Select(passenger)) {
        troop.ClearAboard();
        troop.SetCarrier(kNoTroop);
        troop.SetHex(hex);
        // Every member's byte 26 is reset to 0xFF on unloading.
        for (int m = 0; m < kTroopMemberCount; ++m) troop.SetMemberByte26(m, 0xFF);
    }
    // Ends on the carrier, not on the troop selected at entry, unlike LoadTroop.
    troop.Select(carrier);
    return 0;
}

// Each present member whose transformation unit selects takes that unit. The troop's icon becomes
// the picture byte of the first member to turn, or kUnturnedPicture when none turns, and the carry
// capacity is refreshed after the units change. Returns 0.
int TransformMembers(TroopCursor& troop) {
    std::uint16_t picture = kUnturnedPicture;
    bool first = true;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        const std::uint16_t transform = troop.GetTransformUnit();
        if (transform == kNoTransform || !troop.UnitInfoCursor::Select(transform)) return;
        if (first) {
            picture = troop.GetKindByte29();
            first = false;
        }
        member.SetUnit(static_cast<std::int16_t>(transform));
    });
    troop.SetIcon(picture);
    RefreshCarryCapacity(troop);
    return 0;
}

namespace {

// The supply walk of RestoreFull and its relatives: fn(member, weapon slot, weapon selected)
// for each weapon slot of each member whose unit selects, after fuel(member).
template <typename FuelFn, typename WeaponFn>
void ForEachMemberSupply(TroopCursor& troop, FuelFn&& fuel, WeaponFn&& weaponFn) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    // Only members whose unit selects: another unit's pack values must never fill a member.
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        fuel(member);
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            // weaponFn runs for every slot, selected or not; callers must read the weapon cursor
            // only when the flag is true.
            weaponFn(member, w, weapon, weapon.Select(troop.GetWeaponId(w)) != 0);
        }
    });
}

}  // namespace

// Sets fuel and strength to the pack and unit maxima and every slot's ammunition to its pack
// value. Fire counters are reset to the weapon's fire count only with withCounters and only for
// selected weapons. Always 1.
int RestoreFull(TroopCursor& troop, int withCounters) {
    ForEachMemberSupply(
        troop,
        [&](TroopMember& member) {
            member.SetFuel(troop.GetPackFuel(member.Pack()));
            member.SetStrength(troop.GetMaxStrength());
        },
        [&](TroopMember& member, int w, WeaponKdCursor& weapon, bool selected) {
            member.SetAmmo(w, troop.GetPackAmmo(member.Pack(), w));
            if (withCounters && selected) member.SetFireCounter(w, weapon.GetFireCount());
        });
    return 1;
}

// Lowers fuel and ammunition to the pack values, never raises them: ammunition 12 with pack 8
// becomes 8, ammunition 5 stays 5. Counters are reset as in RestoreFull.
int ClampSuppliesToPack(TroopCursor& troop, int withCounters) {
    ForEachMemberSupply(
        troop,
        [&](TroopMember& member) {
            member.SetFuel(std::min(member.Fuel(), troop.GetPackFuel(member.Pack())));
        },
        [&](TroopMember& member, int w, WeaponKdCursor& weapon, bool selected) {
            member.SetAmmo(w, std::min(member.Ammo(w), troop.GetPackAmmo(member.Pack(), w)));
            if (withCounters && selected) member.SetFireCounter(w, weapon.GetFireCount());
        });
    return 1;
}

// Also clamps fuel to the pack. Each selected weapon's counter becomes the table fire count minus
// n, for example 3 minus 1 gives 2, not the member's own counter minus n. A count of 0 or below n
// leaves the counter as it was.
int SpendFireCounts(TroopCursor& troop, int n) {
    ForEachMemberSupply(
        troop,
        [&](TroopMember& member) {
            member.SetFuel(std::min(member.Fuel(), troop.GetPackFuel(member.Pack())));
        },
        [&](TroopMember& member, int w, WeaponKdCursor& weapon, bool selected) {
            if (!selected) return;
            const int count = weapon.GetFireCount();
            if (count != 0 && count >= n) {
                member.SetFireCounter(w, static_cast<std::uint8_t>(count - n));
            }
        });
    return 1;
}

// Walks the slots in order. A supply-kind member gives one strength per call and is removed at 0;
// any other member gives one round from each supply-type weapon with ammunition and a zero
// counter. It stops once taken reaches n. The result is 1 once a supply-kind member is reached or
// a round is taken, even when that member already had no strength.
int ConsumeSupplies(TroopCursor& troop, int n) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    int result = 0;
    int taken = 0;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troop, slot);
        if (!member) continue;
        if (troop.GetUnitKind() == kSupplyUnitKind) {
            if (member->Strength() != 0) {
                member->SetStrength(static_cast<std::uint8_t>(member->Strength() - 1));
                if (member->Strength() == 0) RemoveMember(troop, slot);
                ++taken;
            }
            result = 1;
            if (taken >= n) return result;
            continue;
        }
        // taken carries over between supply-kind members but restarts at each other member, so n
        // is counted per such member.
        taken = 0;
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (!weapon.Select(troop.GetWeaponId(w))) continue;
            if (member->Ammo(w) == 0 || member->FireCounter(w) != 0) continue;
            if (weapon.GetWeaponType() != kSupplyWeaponType) continue;
            member->SetAmmo(w, static_cast<std::uint8_t>(member->Ammo(w) - 1));
            ++taken;
            result = 1;
            if (taken >= n) return result;
        }
    }
    return result;
}

// Formation member maps use entries below kTroopMemberCount as members and anything else as empty
// slots. An empty target takes the source map whole. Otherwise the source members the target lacks
// fill its empty slots in slot order: source 0, 1, 2 and target 1 give 1, 0, 2. Members beyond the
// free slots are left out, and target members absent from the source stay.
int RebuildFormation(TroopCursor& troop, int source, int target) {
    TroopFormation* from = FormationAt(troop, source);
    TroopFormation* to = FormationAt(troop, target);
    if (!from || !to) return 0;
    auto isMember = [](std::uint8_t entry) { return entry < kTroopMemberCount; };
    bool targetEmpty = true;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        if (isMember(to->MemberMap(slot))) targetEmpty = false;
    }
    if (targetEmpty) {
        for (int slot = 0; slot < kFormationSlotCount; ++slot) {
            to->SetMemberMap(slot, from->MemberMap(slot));
        }
        return 1;
    }
    std::uint8_t missing[kFormationSlotCount];
    int missingCount = 0;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        const std::uint8_t entry = from->MemberMap(slot);
        if (!isMember(entry)) continue;
        bool inTarget = false;
        for (int t = 0; t < kFormationSlotCount; ++t) inTarget |= to->MemberMap(t) == entry;
        if (!inTarget) missing[missingCount++] = entry;
    }
    int next = 0;
    for (int slot = 0; slot < kFormationSlotCount && next < missingCount; ++slot) {
        if (!isMember(to->MemberMap(slot))) to->SetMemberMap(slot, missing[next++]);
    }
    return 1;
}

// Rebuilds every formation, the current one included, from the current formation; an out-of-range
// current index gives 0 and changes nothing.
int RebuildAllFormations(TroopCursor& troop) {
    const std::uint8_t current = troop.GetCurrentFormation();
    if (current >= kTroopFormationCount) return 0;
    for (int f = 0; f < kTroopFormationCount; ++f) RebuildFormation(troop, current, f);
    return 1;
}

int HasAlternativeFormations(TroopCursor& troop) {
    // Formation 0 is not looked at; any member entry in formations 1-3 gives 1.
    for (int f = 1; f < kTroopFormationCount; ++f) {
        for (int slot = 0; slot < kFormationSlotCount; ++slot) {
            if (troop.GetFormationMember(f, slot) < kTroopMemberCount) return 1;
        }
    }
    return 0;
}

// A classMask of 0 means the order's weapon selection. Each qualifying weapon (ammunition,
// untouched counter when untouchedOnly, class in the mask) selects its option unit and writes that
// unit's move costs, with 255 written as 0. Later weapons overwrite earlier ones, and out is
// unchanged when none qualifies. Returns 0.
int BuildClassMoveCostTable(TroopCursor& troop, std::uint8_t out[29], int untouchedOnly,
                            std::uint16_t classMask) {
    if (classMask == 0) classMask = GetWeaponSelection(troop);
    WeaponKdCursor weapon(troop.GetTableDirectory());
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troop, slot);
        if (!member) continue;
        // The option units move the unit cursor; read the member's weapons first.
        std::uint16_t weaponIds[kWeaponSlotCount];
        for (int w = 0; w < kWeaponSlotCount; ++w) weaponIds[w] = troop.GetWeaponId(w);
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (!weapon.Select(weaponIds[w]) || member->Ammo(w) == 0) continue;
            if (untouchedOnly && member->FireCounter(w) != 0) continue;
            if (!(WeaponClassBit(weapon.GetWeaponType()) & classMask)) continue;
            // From here the unit cursor is on the option unit, so the unit-kind test reads the
            // option unit; SelectSlotUnit reselects the member's unit for the next slot.
            if (!troop.UnitInfoCursor::Select(weapon.GetOptionUnit())) continue;
            if (troop.GetUnitKind() == kNoUnitKind) continue;
            for (int t = 0; t < kTerrainCount; ++t) {
                const std::uint8_t cost = troop.UnitInfoCursor::GetMoveCost(member->Pack(), t);
                out[t] = cost == 255 ? 0 : cost;
            }
        }
    }
    return 0;
}

// Costs are on the base terrain (sea or plain). Mode nonzero keeps the highest, 0 the lowest. A
// member whose move-cost kind does not select, or whose cost is 0 or 255, makes the whole answer
// 255, as does a troop without members.
std::uint8_t GetBaseTerrainMoveCost(TroopCursor& troop, int mode) {
    const int terrain = BaseTerrainOf(troop);
    int result = -1;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troop, slot);
        if (!member) continue;
        if (!troop.MvcostKdCursor::Select(troop.GetMoveCostKind())) return 255;
        const int cost = troop.UnitInfoCursor::GetMoveCost(member->Pack(), terrain);
        if (cost == 0 || cost == 255) return 255;
        if (result < 0 || (mode ? cost > result : cost < result)) result = cost;
    }
    return result < 0 ? 255 : static_cast<std::uint8_t>(result);
}

std::uint16_t GetFuelRangeSteps(TroopCursor& troop, std::uint16_t* largest) {
    const int terrain = BaseTerrainOf(troop);
    std::uint16_t most = 0;
    std::uint16_t least = 0xFFFF;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        const std::uint8_t cost = troop.UnitInfoCursor::GetMoveCost(member.Pack(), terrain);
        if (cost == 0 || cost == 255) {
            least = 0;
            return;
        }
        // Steps are pack fuel divided by move cost: fuel 60 at cost 4 gives 15.
        const auto steps = static_cast<std::uint16_t>(troop.GetPackFuel(member.Pack()) / cost);
        most = std::max(most, steps);
        least = std::min(least, steps);
    });
    *largest = most;
    // least is 0 when any member cannot move on the base terrain and 0xFFFF without members, with
    // *largest then 0.
    return least;
}

// Checks run in order and price is written only on success. The site must belong to country and be
// supplied, and its kind maps to land kind kFirstSiteClass plus kind. That land's supply flag must
// have the unit's kind-type bit: kind type 3 needs bit 0x08.
int CanRearmAtSite(TroopCursor& troop, SiteCursor& sites, std::uint8_t country, std::uint16_t site,
                   std::uint16_t unit, std::int32_t* price) {
    if (site == 0xFFFF || unit == 0xFFFF) return 0;
    if (!sites.Select(site) || !troop.UnitInfoCursor::Select(unit)) return 0;
    if (sites.GetOwner() != country || sites.GetSupplied() == 0) return 0;
    const std::uint8_t kind = sites.GetKind();
    if (kind >= kSiteKindCount) return 0;
    LandKindCursor land(troop.GetTableDirectory());
    if (!land.Select(kFirstSiteClass + kind)) return 0;
    bool found = false;
    const std::uint8_t kindType = KindTypeOfUnit(troop, found);
    if (!found || kindType >= 16) return 0;
    if (!(land.GetSupplyFlag() & (1u << kindType))) return 0;
    *price = troop.GetPrice();
    return 1;
}

// The fuelled-pack count runs over pack indices of the selected unit, not the member's own pack,
// and needs more than one. The first member that can rearm gives 1; the price found is discarded.
int CanRearmMembersAtSite(TroopCursor& troop, SiteCursor& sites, std::uint16_t site) {
    const std::uint8_t country = troop.GetCountry();
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troop, slot);
        if (!member) continue;
        int fuelledPacks = 0;
        for (int p = 0; p < kPackCount; ++p) fuelledPacks += troop.GetPackFuel(p) != 0;
        std::int32_t price = 0;
        if (fuelledPacks > 1 &&
            CanRearmAtSite(troop, sites, country, site, static_cast<std::uint16_t>(member->Unit()),
                           &price)) {
            return 1;
        }
    }
    return 0;
}

// The order of tests sets priority: a carrying troop gives 1 even with an attack order. Without
// any of the three order bits, a troop with no destination gives 5 and one with a destination 0.
std::uint8_t GetActivityCode(TroopCursor& troop) {
    if (troop.GetStateFlags() & kTroopCarrying) return 1;
    const std::uint16_t actions = troop.GetOrder();
    if (actions & kActionAttack) return 2;
    if (actions & kActionOccupy) return 3;
    if (actions & kActionSupply) return 4;
    return troop.GetDestination() == kNoHex ? 5 : 0;
}

// Launch slots are the indices from kMapTroopCount up to kTroopTableLimit. The first one that is
// unused or has no slot member is free; indices that do not select are skipped. The caller's
// selection is restored and kNoTroop means none is free.
std::uint16_t FindFreeLaunchSlot(TroopCursor& troop) {
    const std::uint16_t saved = troop.GetIndex();
    std::uint16_t found = kNoTroop;
    for (std::uint16_t t = kMapTroopCount; t < kTroopTableLimit; ++t) {
        if (!troop.Select(t)) continue;
        const TroopRecord* r = troop.GetRecord();
        bool hasMember = false;
        for (int slot = 0; slot < kFormationSlotCount && !hasMember; ++slot) {
            hasMember = r->SlotMember(slot) != nullptr;
        }
        if (!r->IsUsed() || !hasMember) {
            found = t;
            break;
        }
    }
    troop.Select(saved);
    return found;
}

}  // namespace zv::rules
