/*
 * Reads and edits the members of the troop a TroopCursor holds, where the current formation maps
 * each slot to one of the record's member entries. Members can be set, refilled, removed and
 * reordered, and the troop's move-cost table and carry capacity are rebuilt from them. Troop
 * records can be created or located, and values can be summed, averaged or counted over present
 * members or over the whole troop table. Per-member queries rely on ForEachPresentMember selecting
 * each member's unit in the cursor, so they leave the unit cursor moved. The whole-table counts
 * restore the troop selection through SelectionGuard unless told to keep it.
 */
#include "rules/troops/TroopMembers.h"

#include <algorithm>
#include <cstring>

#include "rules/records/RuleRecords.h"
#include "rules/records/TroopCursor.h"

namespace zv::rules {

namespace {

// Members whose unit kind equals this count as headquarters members in CountHqMembers and so in
// CountTroopsWithKind101.
constexpr std::uint8_t kHqUnitKind = 101;

// The current formation, or null when the stored byte names none.
TroopFormation* CurrentFormation(TroopRecord* record) {
    const std::uint8_t f = record->CurrentFormation();
    // An out-of-range byte from a damaged record gives null instead of indexing past the
    // formations.
    return f < kTroopFormationCount ? &record->Formation(f) : nullptr;
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kFormationSlotCount;
}

// The member a slot of the current formation maps to (present or not), or null.
TroopMember* MappedMember(TroopRecord* record, int slot) {
    TroopFormation* formation = CurrentFormation(record);
    if (!formation || !ValidSlot(slot)) return nullptr;
    const std::uint8_t m = formation->MemberMap(slot);
    // An entry of kTroopMemberCount or more, such as kEmptyMapEntry, maps to no member.
    return m < kTroopMemberCount ? &record->Member(m) : nullptr;
}

// Full strength, durability, fuel and ammunition of the unit the cursor holds.
void FillFromUnit(TroopCursor& troop, TroopMember& member, std::int16_t unit) {
    // The cursor must already hold unit; the member takes the unit's default pack and its fire
    // counters start at 0.
    const std::uint8_t maxStrength = troop.GetMaxStrength();
    member.SetUnit(unit);
    member.SetStrength(maxStrength);
    member.SetDurability(static_cast<std::uint8_t>(troop.GetDurabilityPerUnit() * maxStrength));
    member.SetSpare6(0);
    const std::uint8_t pack = troop.GetDefaultPack();
    member.SetPack(pack);
    member.SetFuel(troop.GetPackFuel(pack));
    for (int w = 0; w < kWeaponSlotCount; ++w) {
        member.SetAmmo(w, troop.GetPackAmmo(pack, w));
        member.SetFireCounter(w, 0);
    }
}

// Refills fuel and ammunition to the given pack and zeroes the fire counters, leaving strength and
// durability as they are. The cursor must hold the member's unit.
void RefillToPack(TroopCursor& troop, TroopMember& member, std::uint8_t pack) {
    member.SetPack(pack);
    member.SetFuel(troop.GetPackFuel(pack));
    for (int w = 0; w < kWeaponSlotCount; ++w) {
        member.SetAmmo(w, troop.GetPackAmmo(pack, w));
        member.SetFireCounter(w, 0);
    }
}

// Fixed order fields of a new troop, as the creators write them.
void ResetOrderFields(TroopRecord* r) {
    r->SetU8(TroopRecord::kMoveDelay, 0);
    r->SetU8(TroopRecord::kSpare328, 0);
    r->SetU8(TroopRecord::kActionCounter, 0);
    // The troop starts uncarried, with no target, destination or waypoints (kNoHex), and its eight
    // list bytes set to 0xFF.
    r->SetCarrier(kNoTroop);
    for (int i = 0; i < 8; ++i) r->SetU8(TroopRecord::kSpareList + i, 0xFF);
    r->SetU8(TroopRecord::kOrderKind, 0);
    r->SetU16(TroopRecord::kActionFlags, 0);
    r->SetU16(TroopRecord::kTarget, 0xFFFF);
    r->SetU16(TroopRecord::kDestination, kNoHex);
    r->SetU8(TroopRecord::kOrderPhase, 0);
    for (int i = 0; i < 4; ++i) r->SetU16(TroopRecord::kWaypoints + 2 * i, kNoHex);
    // Only the selection mark is cleared; the other flag bits are kept.
    r->SetFlags(static_cast<std::uint16_t>(r->Flags() & ~kTroopSelectionMark));
    r->SetU16(TroopRecord::kWeaponSelection, 0);
}

// Restores the selection a count found when it ends.
class SelectionGuard {
  public:
    explicit SelectionGuard(TroopCursor& troop) : troop_(troop), saved_(troop.GetIndex()) {}
    ~SelectionGuard() {
        if (restore_) troop_.Select(saved_);
    }
    // Leaves the cursor where the search stopped, so the caller can read the troop it found.
    void Keep() { restore_ = false; }

  private:
    TroopCursor& troop_;
    std::uint16_t saved_;
    bool restore_ = true;
};

bool MatchesCountry(const TroopRecord* r, std::uint8_t country) {
    // Country 5 matches every record.
    return country == 5 || r->Country() == country;
}

// Counts used troops into out[0..5] by altitude class 1-6, taking only those whose kTroopTemplate
// state flag equals withFlag8000. The troop selection is restored afterwards.
void CountByAltitude(TroopCursor& troop, std::uint16_t out[6], bool withFlag8000) {
    std::fill(out, out + 6, std::uint16_t{0});
    SelectionGuard guard(troop);
    const std::uint16_t limit = troop.GetTableLimit();
    for (std::uint16_t t = 0; t < limit; ++t) {
        if (!troop.Select(t) || !troop.GetRecord()->IsUsed()) continue;
        const bool flagged = (troop.GetStateFlags() & kTroopTemplate) != 0;
        if (flagged != withFlag8000) continue;
        const std::uint8_t altitude = troop.RefreshAltitudeClass();
        // A class outside 1-6 has no counter.
        if (altitude >= 1 && altitude <= 6) ++out[altitude - 1];
    }
}

}  // namespace

// Returns the member the slot maps to, with the cursor's unit selected on it; null when the slot
// maps to none or the unit does not select.
TroopMember* SelectSlotUnit(TroopCursor& troop, int slot) {
    TroopMember* member = troop.GetRecord()->SlotMember(slot);
    if (!member || !troop.UnitInfoCursor::Select(member->Unit())) return nullptr;
    return member;
}

// Writes only the unit id. A mapped slot has its member's id overwritten, kNoUnit included; an
// unmapped slot takes the first member whose unit is kNoUnit, and when none is free nothing
// changes.
void SetMemberUnitId(TroopCursor& troop, int slot, std::int16_t unit) {
    TroopRecord* r = troop.GetRecord();
    TroopFormation* formation = CurrentFormation(r);
    if (!formation || !ValidSlot(slot)) return;
    if (TroopMember* mapped = MappedMember(r, slot)) {
        mapped->SetUnit(unit);
        return;
    }
    if (unit == kNoUnit) return;
    // Map entries 6-254 come only from damaged records; they count as empty like 0xFF.
    for (int m = 0; m < kTroopMemberCount; ++m) {
        if (r->Member(m).Unit() == kNoUnit) {
            formation->SetMemberMap(slot, static_cast<std::uint8_t>(m));
            r->Member(m).SetUnit(unit);
            return;
        }
    }
}

// Puts unit into the slot at full values, then refreshes the move costs and carry capacity.
// Returns 0 for kNoUnit, an unknown unit, no current formation or a bad slot.
int SetMemberUnit(TroopCursor& troop, int slot, std::int16_t unit) {
    if (unit == kNoUnit || !troop.UnitInfoCursor::Select(unit)) return 0;
    TroopRecord* r = troop.GetRecord();
    if (!CurrentFormation(r) || !ValidSlot(slot)) return 0;
    SetMemberUnitId(troop, slot, unit);
    TroopMember* member = MappedMember(r, slot);
    if (!member || member->Unit() != unit) return 0;  // every member already in use
    FillFromUnit(troop, *member, unit);
    RefreshCarryCapacity(troop);
    return 1;
}

void SetMemberPackRefill(TroopCursor& troop, int slot, std::uint8_t pack) {
    TroopMember* member = MappedMember(troop.GetRecord(), slot);
    // The pack's values belong to the member's unit; without it there is nothing to refill to.
    if (!member || !troop.UnitInfoCursor::Select(member->Unit())) return;
    RefillToPack(troop, *member, pack);
}

// Clears the member the slot maps to, fixes the icon, unmaps the slot and refreshes the move costs
// and carry capacity. Returns 0 when the slot maps to no member or to an empty one.
int RemoveMember(TroopCursor& troop, int slot) {
    TroopRecord* r = troop.GetRecord();
    TroopMember* member = MappedMember(r, slot);
    if (!member || member->Unit() == kNoUnit) return 0;
    member->SetUnit(kNoUnit);
    member->SetStrength(0);
    member->SetDurability(0);
    member->SetFuel(0);
    member->SetSpare6(0);
    member->SetPack(0);
    for (int w = 0; w < kWeaponSlotCount; ++w) {
        member->SetAmmo(w, 0);
        member->SetFireCounter(w, 0);
    }

    // Keep the icon while a remaining member still shows it, else take the first one's.
    bool keep = false;
    int first = -1;
    // Walks the member entries whose unit selects, in order; the first one's icon byte is the
    // replacement, and a match with the current icon stops the walk. When no unit selects, the
    // icon is left as it was.
    for (int m = 0; m < kTroopMemberCount && !keep; ++m) {
        if (!troop.UnitInfoCursor::Select(r->Member(m).Unit())) continue;
        const std::uint8_t icon = troop.GetKindByte29();
        if (first < 0) first = icon;
        keep = icon == troop.GetIcon();
    }
    if (!keep && first >= 0) troop.SetIcon(static_cast<std::uint16_t>(first));

    // MappedMember found a member, so the current formation exists here.
    CurrentFormation(r)->SetMemberMap(slot, kEmptyMapEntry);
    RefreshCarryCapacity(troop);
    return 1;
}

// Exchanges two slots' map entries only; the members stay the same, so the move costs and carry
// capacity need no refresh.
int SwapFormationSlots(TroopCursor& troop, int i, int j) {
    TroopFormation* formation = CurrentFormation(troop.GetRecord());
    if (!formation || !ValidSlot(i) || !ValidSlot(j)) return 0;
    const std::uint8_t entry = formation->MemberMap(i);
    formation->SetMemberMap(i, formation->MemberMap(j));
    formation->SetMemberMap(j, entry);
    return 1;
}

namespace {

// Rebuilds the move-cost table; true when some member's unit selected, the cursor then being on
// the last of them.
bool RefreshMoveCosts(TroopCursor& troop) {
    // 255 marks a class no member has set yet and 0 means impassable. A member with cost 0 or 255
    // blocks the class for the troop; otherwise the troop takes the largest cost. Example: costs 2
    // and 3 give 3, costs 2 and 0 give 0, and with no members every class ends as 0.
    std::uint8_t table[kMoveCostClasses];
    std::fill(table, table + kMoveCostClasses, std::uint8_t{255});
    bool anySelected = false;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        anySelected = true;
        for (int k = 0; k < kMoveCostClasses; ++k) {
            const std::uint8_t cost = troop.UnitInfoCursor::GetMoveCost(member.Pack(), k);
            if (cost == 0 || cost == 255) {
                table[k] = 0;
            } else if (table[k] == 255) {
                table[k] = cost;
            } else if (table[k] != 0 && cost > table[k]) {
                table[k] = cost;
            }
        }
    });
    TroopRecord* r = troop.GetRecord();
    for (int k = 0; k < kMoveCostClasses; ++k) {
        // Classes still at 255 are stored as 0.
        r->SetU8(TroopRecord::kMoveCosts + k, table[k] == 255 ? 0 : table[k]);
    }
    return anySelected;
}

}  // namespace

void RefreshMoveCostTable(TroopCursor& troop) {
    RefreshMoveCosts(troop);
}

void RefreshCarryCapacity(TroopCursor& troop) {
    // The capacity is that of the unit the refresh left selected: the last member in slot
    // order whose unit selects. Without one it is 0, never a unit of another troop.
    const bool anySelected = RefreshMoveCosts(troop);
    troop.SetCarryCapacity(anySelected ? troop.GetCarryWeightTotal() : 0);
}

// Writes a fresh record into the selected troop. Each unit j that is not kNoUnit and selects
// becomes member j on slot j of formation 0, at full values, and the troop takes the altitude
// class of the last such unit. All formations are reset, visibility and flags are 0, and a null
// name is stored empty. Always returns 1.
int CreateTroopFromUnits(TroopCursor& troop, const std::int16_t units[kTroopMemberCount],
                         std::uint8_t country, std::uint8_t slotByte, std::uint16_t hex,
                         const char* name) {
    TroopRecord* r = troop.GetRecord();
    troop.SetName(name ? name : "");
    r->SetSlotByte(slotByte);
    r->SetHex(hex);
    r->SetCountry(country);
    r->SetVisibility(0);
    r->SetFlags(0);
    r->SetU8(TroopRecord::kCurrentFormation, 0);
    for (int f = 0; f < kTroopFormationCount; ++f) r->Formation(f).Reset(f);
    for (int j = 0; j < kTroopMemberCount; ++j) {
        const std::int16_t unit = units[j];
        if (unit == kNoUnit || !troop.UnitInfoCursor::Select(unit)) continue;
        r->Formation(0).SetMemberMap(j, static_cast<std::uint8_t>(j));
        FillFromUnit(troop, r->Member(j), unit);
        r->SetAltitudeClass(troop.UnitInfoCursor::GetAltitudeClass());
    }
    ResetOrderFields(r);
    RefreshCarryCapacity(troop);
    r->SetU16(TroopRecord::kOrderValue, 0);
    r->SetU8(TroopRecord::kGiveWay, 0);
    r->SetU8(TroopRecord::kSpare416, 0);
    return 1;
}

int CreateTroopWithoutCountry(TroopCursor& troop, const std::int16_t units[kTroopMemberCount],
                              std::uint8_t slotByte, const char* name) {
    // Country 5 and kNoHex: the troop belongs to no country and stands on no hex.
    return CreateTroopFromUnits(troop, units, 5, slotByte, kNoHex, name);
}

// Sets only the name, slot byte and altitude class, then refreshes the carry capacity; the members
// and the record's other fields are kept.
int CreateTroop(TroopCursor& troop, const char* name, std::uint8_t altitudeClass,
                std::uint8_t slotByte) {
    troop.SetName(name ? name : "");
    troop.SetSlotByte(slotByte);
    troop.SetTroopAltitudeClass(altitudeClass);
    RefreshCarryCapacity(troop);
    return 1;
}

// Countries 0-3 search their own block of kTroopsPerCountry records starting at country *
// kTroopsPerCountry, clipped at the table limit; country 5 searches the whole table. A record is
// free when its slot byte is kUnusedSlotByte and its country is 0xFF. The cursor is left on the
// last record tried.
std::uint16_t FindFreeTroopSlot(TroopCursor& troop, std::uint8_t country) {
    std::uint16_t first = 0;
    std::uint16_t end = troop.GetTableLimit();
    if (country <= 3) {
        first = static_cast<std::uint16_t>(kTroopsPerCountry * country);
        end = std::min<std::uint16_t>(end, static_cast<std::uint16_t>(first + kTroopsPerCountry));
    } else if (country != 5) {
        return kNoTroop;  // neither a country nor "any": no block of troops belongs to it
    }
    for (std::uint16_t t = first; t < end; ++t) {
        if (!troop.Select(t)) continue;
        const TroopRecord* r = troop.GetRecord();
        if (r->SlotByte() == kUnusedSlotByte && r->Country() == 0xFF) return t;
    }
    return kNoTroop;
}

void CopyRecordIn(TroopCursor& troop, const TroopRecord& source) {
    // Raw byte copy of a whole record; nothing is refreshed afterwards.
    std::memcpy(troop.GetRecord()->data(), source.data(), kTroopRecordSize);
}

int IsAltitudeClass3(TroopCursor& troop) {
    return troop.RefreshAltitudeClass() == 3 ? 1 : 0;
}

// Uses its own cursor on troopTable, so no caller's selection moves; returns 0 when either troop
// does not select.
int TroopsHaveSameAltitudeClass(TableDirectory& tables, std::uint16_t a, std::uint16_t b,
                                TableId troopTable) {
    TroopCursor troop(tables, troopTable);
    if (!troop.Select(a)) return 0;
    const std::uint8_t classA = troop.RefreshAltitudeClass();
    if (!troop.Select(b)) return 0;
    return troop.RefreshAltitudeClass() == classA ? 1 : 0;
}

const std::uint8_t* GetMoveCostTable(TroopCursor& troop) {
    // The table is rebuilt first, so the bytes reflect the present members.
    RefreshMoveCostTable(troop);
    return troop.GetRecord()->data() + TroopRecord::kMoveCosts;
}

std::uint8_t GetMoveCost(TroopCursor& troop, int terrainClass) {
    RefreshMoveCostTable(troop);
    // The refresh runs before the range check, and out-of-range classes read as 0, the same value
    // as impassable.
    if (terrainClass < 0 || terrainClass >= kMoveCostClasses) return 0;
    return troop.GetRecord()->U8(TroopRecord::kMoveCosts + terrainClass);
}

// Returns the member's own cost for its pack, not the troop's combined cost. Gives 0 when the
// member, its unit or the unit's move-cost kind does not select.
std::uint8_t GetMemberMoveCost(TroopCursor& troop, int slot, int terrainClass) {
    TroopMember* member = SelectSlotUnit(troop, slot);
    if (!member || !troop.MvcostKdCursor::Select(troop.GetMoveCostKind())) return 0;
    return troop.UnitInfoCursor::GetMoveCost(member->Pack(), terrainClass);
}

int CountMembers(TroopCursor& troop) {
    int count = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) { ++count; });
    return count;
}

std::uint32_t SumMemberWeight(TroopCursor& troop) {
    std::uint32_t sum = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) { sum += troop.GetWeight(); });
    return sum;
}

std::int32_t SumMemberValueA(TroopCursor& troop) {
    std::int32_t sum = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) { sum += troop.GetPrice(); });
    return sum;
}

std::int32_t SumMemberValueB(TroopCursor& troop) {
    std::int32_t sum = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        const std::int32_t price = troop.GetPrice();
        // Price plus 30 per cent, truncated per member. Example: a price of 1000 adds 1300, and 15
        // adds 15 + 4 = 19.
        sum += price + price * 30 / 100;
    });
    return sum;
}

// Full durability the present members could have (per-unit durability times max strength);
// GetTotalMemberDurability sums what they actually have.
std::uint32_t GetTotalDurability(TroopCursor& troop) {
    std::uint32_t sum = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        sum += static_cast<std::uint32_t>(troop.GetDurabilityPerUnit()) * troop.GetMaxStrength();
    });
    return sum;
}

std::uint32_t GetTotalMemberDurability(TroopCursor& troop) {
    std::uint32_t sum = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) { sum += member.Durability(); });
    return sum;
}

// Reads every slot the formation maps, present or not; gives 0xFFFE when no slot maps.
std::uint16_t GetMinMemberFuel(TroopCursor& troop) {
    std::uint16_t least = 0xFFFE;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        if (const TroopMember* member = troop.GetRecord()->SlotMember(slot)) {
            least = std::min(least, member->Fuel());
        }
    }
    return least;
}

// Least full fuel among the present members' packs; 0xFFFE without members.
std::uint16_t GetMinMemberPackFuel(TroopCursor& troop) {
    std::uint16_t least = 0xFFFE;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        least = std::min(least, troop.GetPackFuel(member.Pack()));
    });
    return least;
}

std::uint8_t GetMeanDefenceRate(TroopCursor& troop, int category) {
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        sum += troop.UnitInfoCursor::GetDefenceRate(category);
        ++count;
    });
    // Integer mean; 0 without members.
    return count ? static_cast<std::uint8_t>(sum / count) : 0;
}

std::uint8_t GetMaxDefenceRate(TroopCursor& troop, int category) {
    std::uint8_t best = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        best = std::max(best, troop.UnitInfoCursor::GetDefenceRate(category));
    });
    return best;
}

std::uint8_t GetMinDefenceRate(TroopCursor& troop, int category) {
    // -1 marks that no member has been seen, so a troop without members gives 0.
    int least = -1;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        const int rate = troop.UnitInfoCursor::GetDefenceRate(category);
        if (least < 0 || rate < least) least = rate;
    });
    return least < 0 ? 0 : static_cast<std::uint8_t>(least);
}

namespace {

// Calls fn(hitRate) for every weapon of every member whose pack ammunition is not 0; with
// option 1 a member with a transformation unit is judged by that unit's weapons and packs.
template <typename Fn>
void ForEachMemberWeaponHitRate(TroopCursor& troop, int category, int option, Fn&& fn) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        if (option == 1) {
            // With option 1 the cursor moves to the transformation unit, whose weapons and packs
            // are then read with the member's pack number.
            const std::uint16_t transform = troop.GetTransformUnit();
            if (transform != 0xFFFF) troop.UnitInfoCursor::Select(transform);
        }
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (troop.GetPackAmmo(member.Pack(), w) == 0) continue;
            if (!weapon.Select(troop.GetWeaponId(w))) continue;
            fn(weapon.GetHitRate(category));
        }
    });
}

}  // namespace

std::uint8_t GetBestMemberHitRate(TroopCursor& troop, int category, int option) {
    std::uint8_t best = 0;
    ForEachMemberWeaponHitRate(troop, category, option,
                               [&](std::uint8_t rate) { best = std::max(best, rate); });
    return best;
}

// Zero rates are ignored; gives 0xFFFE when no armed weapon has a rate above 0.
std::uint16_t GetLowestMemberHitRate(TroopCursor& troop, int category, int option) {
    std::uint16_t least = 0xFFFE;
    ForEachMemberWeaponHitRate(troop, category, option, [&](std::uint8_t rate) {
        if (rate != 0 && rate < least) least = rate;
    });
    return least;
}

// Mean over present members of each member's best hit rate; a member with no armed weapon adds 0
// but still counts in the divisor.
std::uint8_t GetMeanBestHitRate(TroopCursor& troop, int category) {
    WeaponKdCursor weapon(troop.GetTableDirectory());
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        std::uint8_t best = 0;
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (troop.GetPackAmmo(member.Pack(), w) == 0) continue;
            if (!weapon.Select(troop.GetWeaponId(w))) continue;
            best = std::max(best, weapon.GetHitRate(category));
        }
        sum += best;
        ++count;
    });
    return count ? static_cast<std::uint8_t>(sum / count) : 0;
}

int CountHqMembers(TroopCursor& troop) {
    int count = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.GetUnitKind() == kHqUnitKind) ++count;
    });
    return count;
}

int CountMembersOfClass6(TroopCursor& troop) {
    int count = 0;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.UnitKindCursor::Select(troop.GetUnitKind()) && troop.GetKindType() == 6) {
            ++count;
        }
    });
    return count;
}

// 1 when no present member has loadable flags 0, so a troop without members also gives 1.
int AllMembersPass(TroopCursor& troop) {
    int pass = 1;
    ForEachPresentMember(troop, [&](int, TroopMember&) {
        if (troop.GetLoadableFlags() == 0) pass = 0;
    });
    return pass;
}

// ORs the pack load flags of the present members whose unit has a nonzero carry weight total.
std::uint8_t GetMembersCarryMask(TroopCursor& troop) {
    std::uint8_t mask = 0;
    ForEachPresentMember(troop, [&](int, TroopMember& member) {
        if (troop.GetCarryWeightTotal() != 0) mask |= troop.GetPackLoadFlags(member.Pack());
    });
    return mask;
}

// Only walks the present members, leaving the unit cursor on the last one; always returns 0.
int ForEachMemberRefresh(TroopCursor& troop) {
    ForEachPresentMember(troop, [&](int, TroopMember&) { (void)troop.GetCarryWeightTotal(); });
    return 0;
}

// Counts used troops of country (5 for all) in one category. Category 7 counts every troop, and an
// unknown category matches only altitude class 0. The troop selection is restored.
int CountTroopsByCategory(TroopCursor& troop, std::uint8_t country, int category) {
    SelectionGuard guard(troop);
    // The categories are the rows of the troop counts: aircraft, helicopters, vehicles,
    // headquarters (which stand on the ground with the vehicles), ships and submarines, in the
    // order of the altitude classes 1-5 the units carry.
    int wanted = 0;
    switch (category) {
        case 1:
        case 2:
            wanted = category;
            break;
        case 3:
        case 4:
            wanted = kGroundAltitudeClass;
            break;
        case 5:
            wanted = 4;
            break;
        case 6:
            wanted = 5;
            break;
        default:
            wanted = 0;
            break;
    }
    int count = 0;
    const std::uint16_t limit = troop.GetTableLimit();
    for (std::uint16_t t = 0; t < limit; ++t) {
        if (!troop.Select(t)) continue;
        const TroopRecord* r = troop.GetRecord();
        if (!r->IsUsed() || !MatchesCountry(r, country)) continue;
        if (category == 7 || troop.RefreshAltitudeClass() == wanted) ++count;
    }
    return count;
}

// Number of used troop records; the selection is restored.
int CountUsedTroops(TroopCursor& troop) {
    SelectionGuard guard(troop);
    int count = 0;
    const std::uint16_t limit = troop.GetTableLimit();
    for (std::uint16_t t = 0; t < limit; ++t) {
        if (troop.Select(t) && troop.GetRecord()->IsUsed()) ++count;
    }
    return count;
}

// Returns 1 at the first used troop with a headquarters member and leaves it selected; otherwise
// returns 0 with the selection restored.
int CountTroopsWithKind101(TroopCursor& troop) {
    SelectionGuard guard(troop);
    const std::uint16_t limit = troop.GetTableLimit();
    for (std::uint16_t t = 0; t < limit; ++t) {
        if (!troop.Select(t) || !troop.GetRecord()->IsUsed()) continue;
        if (CountHqMembers(troop) > 0) {
            guard.Keep();
            return 1;
        }
    }
    return 0;
}

void CountTroopsByAltitudeFlag8000(TroopCursor& troop, std::uint16_t out[6]) {
    CountByAltitude(troop, out, true);
}

void CountTroopsByAltitudeNoFlag8000(TroopCursor& troop, std::uint16_t out[6]) {
    CountByAltitude(troop, out, false);
}

// Adds each used troop's present member count to the row of its altitude class; classes outside
// 1-6 are skipped and the selection is restored.
void CountMembersByAltitude(TroopCursor& troop, std::uint16_t out[6]) {
    std::fill(out, out + 6, std::uint16_t{0});
    SelectionGuard guard(troop);
    const std::uint16_t limit = troop.GetTableLimit();
    for (std::uint16_t t = 0; t < limit; ++t) {
        if (!troop.Select(t) || !troop.GetRecord()->IsUsed()) continue;
        const std::uint8_t altitude = troop.RefreshAltitudeClass();
        if (altitude < 1 || altitude > 6) continue;
        out[altitude - 1] = static_cast<std::uint16_t>(out[altitude - 1] + CountMembers(troop));
    }
}

}  // namespace zv::rules
