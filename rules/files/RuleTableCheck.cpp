/*
 * Checks a loaded set of rule tables for what the rules and windows rely on, and reports each
 * problem as one UTF-8 line in a FileFindings. CheckRuleTableSet runs the per-table checks in a
 * fixed order, all writing through a single Report that prefixes each message with the file,
 * record, record name and field. Each check reads records through cursors, which must Select a
 * record before any getter is read. The weapon and unit checks also look up records in other
 * tables to test the references between them. RefuseImpossibleRuleTables passes the findings to
 * RefuseImpossible and puts the folder the set was read from at the front of its message.
 */
#include "rules/files/RuleTableCheck.h"

#include <algorithm>
#include <string>

#include "platform/core/Ascii.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"
#include "rules/files/CsvExport.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/RuleRecords.h"
#include "rules/records/TroopRecord.h"

namespace zv::rules {

namespace {

// Builds finding lines for one FileFindings: Add for a single record, AddFile for a finding about
// the file as a whole.
class Report {
  public:
    explicit Report(FileFindings& out) : out_(out) {}
    void Add(FindingLevel level, const char* file, int record, const std::string& name,
             const char* field, const std::string& message) {
        // Example: file "mvcostkd.dat", record 2, empty name, field "隠蔽率", message "layer 0
        // terrain 5: above 100 %" gives "mvcostkd.dat record 2, 隠蔽率: layer 0 terrain 5: above 100
        // %".
        std::string line = std::string(file) + " record " + std::to_string(record);
        if (!name.empty()) line += " (" + name + ")";
        // A null or empty field is left out along with its comma; the production-type check after
        // the unit loop passes "".
        if (field && *field) line += ", " + std::string(field);
        out_.push_back({level, line + ": " + message});
    }
    void AddFile(FindingLevel level, const char* file, const std::string& message) {
        out_.push_back({level, std::string(file) + ": " + message});
    }

  private:
    // A reference, so the Report must not outlive the findings it fills; CheckRuleTableSet creates
    // both in the same scope.
    FileFindings& out_;
};

// Record names are read as Shift JIS, converted to UTF-8 and passed through core::EscapeControls
// before being placed in a finding.
std::string Utf8(const char* sjis) {
    return core::EscapeControls(core::SjisToUtf8(sjis));
}

// These missile types get the terrain, fuel and warhead checks in CheckWeapons; the other launch
// types (28-33 and 35) skip them.
bool IsMissileLaunchType(int type) {
    return type >= 20 && type <= 27;
}
// A missile of these two types is held to a bomb of range 1 instead of an attack weapon; see the
// canHit loop.
bool IsCruiseType(int type) {
    return type == 23 || type == 24;
}

// A record count other than kTerrainCount is reported as impossible, but every record that is
// present is still checked one by one.
void CheckLandKinds(const TableDirectory& tables, Report& report) {
    LandKindCursor land(tables);
    const int count = tables.GetTableRecordCount(TableId::LandKind);
    // The movement, concealment and defence rows hold one entry per terrain class.
    if (count != kTerrainCount)
        report.AddFile(kImpossible, "landkind.dat",
                       std::to_string(count) + " records, the rules index 29");
    for (int i = 0; i < count; ++i) {
        land.Select(i);
        const std::string name = Utf8(land.GetName());
        // The rules address the classes by index (13 road, 14 river, 15-20 sites, 21-28 snow),
        // and the exports and windows name them in this order.
        const char* fixedName = GetTerrainClassName(i);
        // When GetTerrainClassName has no name (null) for an index, the name is not compared; a
        // wrong name is only unsound.
        if (fixedName && name != fixedName)
            report.Add(kUnsound, "landkind.dat", i, name, "地形名",
                       std::string("terrain class ") + std::to_string(i) + " is " + fixedName);
        // Classes 15-20 are the site classes. A non-site class with any supply bit set is
        // reported; a site class needs 0x1000 or 0x2000. Example: a site with flag 0x0005 gives
        // 0x0005 & 0x3000 == 0 and is reported.
        const bool site = i >= 15 && i <= 20;
        const std::uint16_t supply = land.GetSupplyFlag();
        if (!site && supply != 0)
            report.Add(kUnsound, "landkind.dat", i, name, "補給フラグ",
                       "only the site classes 15-20 offer supplies");
        if (site && (supply & 0x3000) == 0)
            report.Add(kUnsound, "landkind.dat", i, name, "補給フラグ",
                       "a site class offers neither supplies (0x1000) nor units (0x2000)");
    }
}

// The count is checked against kSiteKindCount, then each record's name, first durabilities and
// search ranges.
void CheckSiteKinds(const TableDirectory& tables, Report& report) {
    SiteKindCursor site(tables);
    const int count = tables.GetTableRecordCount(TableId::SiteKind);
    if (count != kSiteKindCount)
        report.AddFile(kImpossible, "sitekind.dat",
                       std::to_string(count) + " records, the game has 6 site kinds");
    for (int k = 0; k < count; ++k) {
        site.Select(k);
        const std::string name = Utf8(site.GetName());
        // Site kind k is terrain class 15 + k, and a site without owner takes the fixed
        // durabilities of its kind's index (250 for a capital down to 35 for a town).
        const char* fixedName = GetTerrainClassName(15 + k);
        // Records beyond kSiteKindCount would map past class 20, so their names are not compared.
        if (k < kSiteKindCount && fixedName && name != fixedName)
            report.Add(kUnsound, "sitekind.dat", k, name, "建物名",
                       std::string("site kind ") + std::to_string(k) + " is " + fixedName);
        // Only entry 0 of each durability is tested here.
        if (site.GetCaptureDurability(0) == 0)
            report.Add(kUnsound, "sitekind.dat", k, name, "耐久度(占領)",
                       "0: the site would fall at once");
        if (site.GetDestroyDurability(0) == 0)
            report.Add(kUnsound, "sitekind.dat", k, name, "耐久度(破壊)", "must be at least 1");
        // A zero in either search range gives one finding, filed under the day-range field.
        if (site.GetDaySearchRange() == 0 || site.GetNightSearchRange() == 0)
            report.Add(kUnsound, "sitekind.dat", k, name, "昼索敵範囲",
                       "search ranges must be at least 1");
    }
}

// Every layer and terrain cell of every record is tested, so a single bad row can give many
// findings.
void CheckMvcostKinds(const TableDirectory& tables, Report& report) {
    MvcostKdCursor mv(tables);
    for (int i = 0; i < tables.GetTableRecordCount(TableId::MvcostKd); ++i) {
        mv.Select(i);
        for (int layer = 0; layer < kAltitudeLayerCount; ++layer)
            for (int t = 0; t < kTerrainCount; ++t)
                if (mv.GetConcealment(layer, t) > 100)
                    report.Add(kUnsound, "mvcostkd.dat", i, "", "隠蔽率",
                               "layer " + std::to_string(layer) + " terrain " + std::to_string(t) +
                                   ": above 100 %");
    }
}

// Empty rows (kind type 0xFF) are skipped, except for the fixed kinds checked after the loop.
void CheckUnitKinds(const TableDirectory& tables, Report& report) {
    UnitKindCursor kind(tables);
    const int count = tables.GetTableRecordCount(TableId::UnitKind);
    // The fixed kinds go up to index 127, so a shorter table cannot hold them.
    if (count < kMinUnitKinds)
        report.AddFile(kImpossible, "unitkind.dat",
                       std::to_string(count) + " records; the rules name kinds up to 127");
    for (int i = 0; i < count; ++i) {
        kind.Select(i);
        const std::string name = Utf8(kind.GetName());
        const int type = kind.GetKindType();
        // An empty row is skipped entirely, including the name and picture checks.
        if (type == kKindTypeEmpty) continue;
        // The kind type names a bit of the supply flags.
        if (type > kMaxKindType)
            report.Add(kImpossible, "unitkind.dat", i, name, "種類",
                       std::to_string(type) + " is no kind type (0-11, or 255 for an empty row)");
        if (name.empty()) report.Add(kUnsound, "unitkind.dat", i, name, "兵器タイプ名", "no name");
        // The picture kind must be below kPictureKindCount.
        if (kind.GetDummy29() >= kPictureKindCount)
            report.Add(kImpossible, "unitkind.dat", i, name, "dummy",
                       "picture kind " + std::to_string(kind.GetDummy29()) + " is not 0-" +
                           std::to_string(kPictureKindCount - 1));
    }
    // Without these kinds the game cannot be played: no headquarters, no radar, no supply.
    const int fixed[] = {kKindEcm,    kKindHeadquarters, kKindRadar,
                         kKindSupply, kKindSpecialA,     kKindSpecialB};
    // The test k >= count comes first, so an index past the table is never selected; a failed
    // Select or an empty row is reported too.
    for (int k : fixed) {
        if (k >= count || !kind.Select(k) || kind.GetKindType() == kKindTypeEmpty)
            report.Add(kImpossible, "unitkind.dat", k, "", "種類",
                       "the rules give this kind a fixed meaning; its row must not be empty");
    }
}

// Weapon ids are 1-based: id 1 is record 0. Findings carry the record index (id - 1), and the
// tests grow stricter in steps: every weapon, then attack weapons, launch weapons, and finally
// missiles.
void CheckWeapons(const TableDirectory& tables, Report& report) {
    WeaponKdCursor weapon(tables);
    UnitInfoCursor unit(tables);
    UnitKindCursor kind(tables);
    MvcostKdCursor mv(tables);
    const int units = tables.GetTableRecordCount(TableId::UnitInfo);
    const std::uint8_t* base = tables.GetTableBase(TableId::WeaponKd);
    for (int id = 1; id <= tables.GetTableRecordCount(TableId::WeaponKd); ++id) {
        weapon.Select(id);
        const std::string name = Utf8(weapon.GetName());
        const int record = id - 1;
        const int type = weapon.GetWeaponType();
        if (name.empty()) report.Add(kUnsound, "weaponkd.dat", record, name, "武器名", "no name");
        if (type > 35)
            report.Add(kImpossible, "weaponkd.dat", record, name, "武器種類",
                       std::to_string(type) + " is no weapon type (0-35)");
        // Stored 1-based; whatever the weapon's type, a number beyond the units names none.
        const int storedOption =
            ReadU16(base + static_cast<std::size_t>(record) * WeaponKdRecord::kSize,
                    WeaponKdRecord::kOptionUnit);
        if (storedOption > units) {
            report.Add(
                kImpossible, "weaponkd.dat", record, name, "オプション時の兵器番号",
                std::to_string(storedOption) + " names no unit (1-" + std::to_string(units) + ")");
            continue;
        }
        // Only types below 20 that have power and a salvo are held to a range of at least 1.
        if (type < 20 && weapon.GetPower() > 0 && weapon.GetSalvo() > 0 && weapon.GetRange() == 0)
            report.Add(kUnsound, "weaponkd.dat", record, name, "射程",
                       "0: an attack weapon of range 0 never fires");
        if (!IsLaunchWeaponType(type)) continue;
        if (weapon.GetSalvo() == 0)
            report.Add(kUnsound, "weaponkd.dat", record, name, "同時発射数",
                       "a launch weapon sends at least 1");
        const int option = weapon.GetOptionUnit();
        // A launch weapon must name a unit from 1 to units - 1; 0, or the table length or above,
        // is unsound, and the checks of the launched part are skipped.
        if (option == 0 || option >= units) {
            report.Add(kUnsound, "weaponkd.dat", record, name, "オプション時の兵器番号",
                       "a launch weapon must name the unit it launches (1-" +
                           std::to_string(units - 1) + ")");
            continue;
        }
        unit.Select(option);
        const std::string partName = Utf8(unit.GetName());
        // The launched part's kind must exist and must not be an empty row, or the part's
        // remaining checks would read a reserved kind.
        if (!kind.Select(unit.GetUnitKind()) || kind.GetKindType() == kKindTypeEmpty) {
            report.Add(kImpossible, "weaponkd.dat", record, name, "オプション時の兵器番号",
                       "launches " + partName + ", whose unit kind is an empty row");
            continue;
        }
        if (unit.GetPackFuel(unit.GetDefaultPack()) == 0)
            report.Add(kUnsound, "weaponkd.dat", record, name, "オプション時の兵器番号",
                       "launches " + partName + ", whose default pack has no fuel");
        if (!IsMissileLaunchType(type)) continue;
        // A missile flies over any terrain and must be able to hit what it is sent at.
        if (mv.Select(unit.GetMoveCostKind())) {
            int slowest = 0;
            for (int t = 0; t < kTerrainCount; ++t) {
                const int cost = mv.GetCost(t);
                // A cost of 0 or 255 on any terrain is reported once. slowest is then reset to 0,
                // so the range test below is not repeated for a missile already reported.
                if (cost == 0 || cost == 255) {
                    report.Add(
                        kUnsound, "weaponkd.dat", record, name, "オプション時の兵器番号",
                        "missile " + partName + " cannot cross terrain " + std::to_string(t));
                    slowest = 0;
                    break;
                }
                slowest = std::max(slowest, cost);
            }
            // Aloft a missile burns a unit of fuel a minute and waits its cost before each hex.
            const int fuel = unit.GetPackFuel(unit.GetDefaultPack());
            // Example: slowest cost 12 and range 10 need 120 fuel; a default-pack fuel of 100
            // gives a finding.
            if (slowest > 0 && weapon.GetRange() * slowest > fuel)
                report.Add(kUnsound, "weaponkd.dat", record, name, "射程",
                           "range " + std::to_string(weapon.GetRange()) +
                               " is beyond the fuel of " + partName + " (" + std::to_string(fuel) +
                               ")");
        }
        // A slot only counts when its weapon can be selected and the default pack has ammunition
        // for that slot.
        bool canHit = false;
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            // A separate cursor for each slot, so the outer weapon cursor keeps the launch
            // weapon's record selected.
            WeaponKdCursor warhead(tables);
            if (!warhead.Select(unit.GetWeaponId(w))) continue;
            if (unit.GetPackAmmo(unit.GetDefaultPack(), w) == 0) continue;
            const int wt = warhead.GetWeaponType();
            // For a cruise type only a weapon of type 6 or 7 with range 1 and a nonzero hit rate
            // at index 9 counts. For other missiles, any type below 20 other than 6 and 7 counts
            // if it has power and a range of at least 1.
            if (IsCruiseType(type))
                canHit |=
                    (wt == 6 || wt == 7) && warhead.GetRange() == 1 && warhead.GetHitRate(9) > 0;
            else
                canHit |= wt < 20 && wt != 6 && wt != 7 && warhead.GetPower() > 0 &&
                          warhead.GetRange() >= 1;
        }
        if (!canHit)
            report.Add(kUnsound, "weaponkd.dat", record, name, "オプション時の兵器番号",
                       "missile " + partName +
                           (IsCruiseType(type) ? " has no loaded bomb of range 1 that hits sites"
                                               : " has no loaded attack weapon"));
    }
}

// The references of a unit to the other tables; an empty row's too, since nothing but the
// troop check keeps the rules from reading it.
void CheckUnitReferences(const TableDirectory& tables, UnitInfoCursor& unit, int i,
                         const std::string& name, Report& report) {
    // Called only for units whose unit kind exists, including units whose kind row is empty.
    const int count = tables.GetTableRecordCount(TableId::UnitInfo);
    const int weapons = tables.GetTableRecordCount(TableId::WeaponKd);
    if (unit.GetMoveCostKind() >= tables.GetTableRecordCount(TableId::MvcostKd))
        report.Add(kImpossible, "unitinfo.dat", i, name, "移動カウント番号",
                   std::to_string(unit.GetMoveCostKind()) + " names no movement kind");
    // An action kind above 255 is refused even when the action table is longer.
    if (unit.GetActionKind() >= tables.GetTableRecordCount(TableId::ActionKd) ||
        unit.GetActionKind() > 255)
        report.Add(kImpossible, "unitinfo.dat", i, name, "行動アクション番号",
                   std::to_string(unit.GetActionKind()) + " names no action kind");
    if (unit.GetDefenceKind() >= tables.GetTableRecordCount(TableId::DefencDk))
        report.Add(kImpossible, "unitinfo.dat", i, name, "防御率種類",
                   std::to_string(unit.GetDefenceKind()) + " names no terrain defence kind");
    const std::uint16_t transform = unit.GetTransformUnit();
    // 0xFFFF means the unit does not transform; any other value must index a unit.
    if (transform != 0xFFFF && transform >= count)
        report.Add(kImpossible, "unitinfo.dat", i, name, "変形兵器番号",
                   "names no unit (" + std::to_string(transform) + ")");
    if (unit.GetDefaultPack() >= kPackCount)
        report.Add(kImpossible, "unitinfo.dat", i, name, "デフォルト装備パック番号",
                   "packs are 1-4");
    for (int w = 0; w < kWeaponSlotCount; ++w) {
        const int id = unit.GetWeaponId(w);
        // Id 0 is an empty slot; since ids are 1-based, an id equal to the weapon count is the
        // last record and is accepted.
        if (id > weapons)
            report.Add(kImpossible, "unitinfo.dat", i, name, "武器種類番号",
                       std::to_string(id) + " names no weapon");
    }
}

// Runs one pass over the units with several cursors, then a final pass over the production types
// for headquarters.
void CheckUnits(const TableDirectory& tables, Report& report) {
    UnitInfoCursor unit(tables);
    UnitKindCursor kind(tables);
    WeaponKdCursor weapon(tables);
    UnitInfoCursor option(tables);
    LandKindCursor land(tables);
    const int count = tables.GetTableRecordCount(TableId::UnitInfo);
    const int kinds = tables.GetTableRecordCount(TableId::UnitKind);
    const int weapons = tables.GetTableRecordCount(TableId::WeaponKd);

    // Kind types that some site class resupplies (0x1000 with the kind type's bit).
    std::uint16_t suppliedTypes = 0;
    // Example: class 16 with flag 0x1005 adds kind types 0 and 2; a flag of 0x2004 adds nothing,
    // because 0x1000 is clear.
    for (int t = 15; t <= 20 && t < tables.GetTableRecordCount(TableId::LandKind); ++t) {
        land.Select(t);
        if (land.GetSupplyFlag() & 0x1000) suppliedTypes |= land.GetSupplyFlag() & 0x0FFF;
    }

    std::uint32_t headquartersSides = 0;
    for (int i = 0; i < count; ++i) {
        unit.Select(i);
        const std::string name = Utf8(unit.GetName());
        const int unitKind = unit.GetUnitKind();
        // The bound test comes before Select. A unit whose kind is missing is reported once, and
        // the rest of its checks, references included, are skipped.
        const bool kindExists = unitKind < kinds && kind.Select(unitKind);
        if (!kindExists) {
            report.Add(kImpossible, "unitinfo.dat", i, name, "兵器種類番号",
                       std::to_string(unitKind) + " names no unit kind");
            continue;
        }
        CheckUnitReferences(tables, unit, i, name, report);
        // Bit p set means production type p may produce the unit.
        const std::uint32_t sides = static_cast<std::uint32_t>(unit.GetProductionSides());
        const bool emptyKind = kind.GetKindType() == kKindTypeEmpty;
        if (emptyKind) {
            if (sides != 0)
                report.Add(kUnsound, "unitinfo.dat", i, name, "生産陣営フラグ",
                           "a unit of an empty unit kind cannot be produced");
            continue;  // a reserved row
        }
        // Only offered units get the altitude-list, resupply and headquarters checks: they must be
        // producible by some side, and their kind must carry kClassOffered.
        const bool offered = sides != 0 && (kind.GetClassFlags() & kClassOffered);
        const int altitude = unit.GetAltitudeClass();
        // The altitude class counts troops in the statistics' five columns.
        if (altitude < 1 || altitude > kMaxAltitudeClass)
            report.Add(kImpossible, "unitinfo.dat", i, name, "高度識別",
                       std::to_string(altitude) + " is no altitude class (1-5)");
        if (unit.GetDefenceType() > 9)
            report.Add(kImpossible, "unitinfo.dat", i, name, "防御タイプ",
                       "target classes are 0-9");
        // A result of 0 from TroopAltitudeCodeOf is treated as no altitude list fitting the unit.
        if (offered && TroopAltitudeCodeOf(static_cast<std::uint8_t>(altitude),
                                           unit.GetDefenceType() != 0) == 0)
            report.Add(kUnsound, "unitinfo.dat", i, name, "高度識別",
                       "offered but fits no altitude list");
        // A platoon's machines are drawn and counted in rows of eight.
        const int strength = unit.GetMaxStrength();
        if (strength < 1 || strength > kMaxPlatoonStrength)
            report.Add(kImpossible, "unitinfo.dat", i, name, "小隊最大数",
                       std::to_string(strength) + ": a platoon has 1 to 8 machines");
        if (unit.GetDurabilityPerUnit() == 0)
            report.Add(kImpossible, "unitinfo.dat", i, name, "１機分の耐久数",
                       "must be at least 1");
        // Example: strength 8 with durability 40 gives 320, which is above 255 and reported.
        if (strength * unit.GetDurabilityPerUnit() > 255)
            report.Add(kImpossible, "unitinfo.dat", i, name, "１機分の耐久数",
                       "full durability " + std::to_string(strength * unit.GetDurabilityPerUnit()) +
                           " does not fit the member's byte");
        const int pack = unit.GetDefaultPack();
        // The pack bound guards the read; a pack out of range has already been reported by
        // CheckUnitReferences.
        if (pack < kPackCount && unit.GetPackFuel(pack) == 0)
            report.Add(kUnsound, "unitinfo.dat", i, name, "デフォルト装備パック番号",
                       "the default pack has no fuel, so it cannot be chosen");
        if (unit.GetPrice() < 0)
            report.Add(kUnsound, "unitinfo.dat", i, name, "価格", "negative price");
        if (unit.GetTransformUnit() == i)
            report.Add(kUnsound, "unitinfo.dat", i, name, "変形兵器番号",
                       "names no other unit (" + std::to_string(i) + ")");
        // Each set bit must name a production type that is present.
        for (int p = 0; p < 32; ++p)
            if ((sides >> p & 1u) && !IsProductionTypePresent(tables, p))
                report.Add(kUnsound, "unitinfo.dat", i, name, "生産陣営フラグ",
                           "production type " + std::to_string(p) + " does not exist");
        // The kind-type bound keeps the shift within the 12 kind-type bits of the supply flags.
        if (offered && kind.GetKindType() <= kMaxKindType &&
            !(suppliedTypes & (1u << kind.GetKindType())))
            report.Add(kUnsound, "unitinfo.dat", i, name, "兵器種類番号",
                       "no site class resupplies kind type " + std::to_string(kind.GetKindType()));
        // Collects the sides of offered headquarters units for the check after the loop.
        if (offered && unitKind == kKindHeadquarters) headquartersSides |= sides;

        for (int w = 0; w < kWeaponSlotCount; ++w) {
            const int id = unit.GetWeaponId(w);
            // An empty slot must have no ammunition in any of the packs.
            if (id == 0) {
                for (int p = 0; p < kPackCount; ++p)
                    if (unit.GetPackAmmo(p, w) != 0)
                        report.Add(kUnsound, "unitinfo.dat", i, name, "パック弾数",
                                   "ammunition for the empty weapon slot " + std::to_string(w + 1));
                continue;
            }
            if (id > weapons || !weapon.Select(id)) continue;  // reported with the references
            if (!IsLaunchWeaponType(weapon.GetWeaponType())) continue;
            // A launched part has at most 8 machines, and its durability fits a byte.
            const int machines = weapon.GetSalvo() * strength;
            if (machines > 8)
                report.Add(kImpossible, "unitinfo.dat", i, name, "武器種類番号",
                           Utf8(weapon.GetName()) + " would launch " + std::to_string(machines) +
                               " machines (at most 8)");
            // When the launched unit cannot be selected, the durability test is skipped. Example:
            // 4 machines at durability 70 give 280, above 255.
            if (option.Select(weapon.GetOptionUnit()) &&
                machines * option.GetDurabilityPerUnit() > 255)
                report.Add(
                    kImpossible, "unitinfo.dat", i, name, "武器種類番号",
                    Utf8(weapon.GetName()) + " would launch a part whose durability is above 255");
        }
    }
    // Each present production type needs at least one offered headquarters unit that it can
    // produce.
    for (int p = 0; p < 32; ++p)
        if (IsProductionTypePresent(tables, p) && !(headquartersSides >> p & 1u))
            report.Add(kUnsound, "prokind.dat", p,
                       core::SjisToUtf8(GetProductionTypeName(tables, p)), "",
                       "no headquarters unit can be produced for this type");
}

// Only the first kProductionTypeCount records are examined; a shorter table is impossible.
void CheckProductionTypes(const TableDirectory& tables, Report& report) {
    const int count = tables.GetTableRecordCount(TableId::ProKind);
    if (count < kProductionTypeCount)
        report.AddFile(kImpossible, "prokind.dat",
                       std::to_string(count) + " records, the game reads 32");
    // Set by any present type, whether or not it has a name.
    bool any = false;
    for (int k = 0; k < count && k < kProductionTypeCount; ++k) {
        if (!IsProductionTypePresent(tables, k)) continue;
        any = true;
        if (GetProductionTypeName(tables, k).empty())
            report.Add(kUnsound, "prokind.dat", k, "", "生産タイプ名",
                       "a present type needs a name");
    }
    // No corps can be made without one.
    if (!any) report.AddFile(kImpossible, "prokind.dat", "no production type is present");
}

}  // namespace

// Type 34 is not a launch type, and types above 35 are not either.
bool IsLaunchWeaponType(int type) {
    return (type >= 20 && type <= 33) || type == 35;
}

FileStatus RefuseImpossibleRuleTables(const TableDirectory& tables, const std::string& directory) {
    // Each finding begins with its file's name.
    std::string folder = core::ShownPath(directory);
    // A trailing separator is added unless the folder is empty or already ends in one, so the file
    // name can follow it directly.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    // A successful status is returned as it is. Otherwise the first character of the message is
    // dropped and the folder put in its place.
    const FileStatus status = RefuseImpossible("", CheckRuleTableSet(tables));
    if (status) return status;
    return FileStatus::Failure(folder + status.error.substr(1));
}

// The checks always run in this order, so findings appear by table in this order.
// RefuseImpossibleRuleTables names the first impossible finding, so this order decides which one a
// refusal names.
FileFindings CheckRuleTableSet(const TableDirectory& tables) {
    FileFindings findings;
    Report report(findings);
    CheckLandKinds(tables, report);
    CheckSiteKinds(tables, report);
    CheckMvcostKinds(tables, report);
    CheckUnitKinds(tables, report);
    CheckProductionTypes(tables, report);
    CheckWeapons(tables, report);
    CheckUnits(tables, report);
    return findings;
}

}  // namespace zv::rules
