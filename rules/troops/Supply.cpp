/*
 * Refills troops in place with fuel and ammunition, from a nearby supplying troop or from an owned
 * site, and at a site also buys back lost machines. The country is charged for launch-weapon
 * rounds and machines it buys. FindSupplySource and FindSupplySiteAt find where a troop can be
 * served, and CanSupplyFromTroop checks one receiver and supplier pair. ExecSupply performs the
 * refill, while GetResupplyCost and IsFullySupplied price and judge the troop's state. Everything
 * shares the context's one troop cursor, whose troop and unit selections the helpers keep moving,
 * so each function reselects the troop after touching a supplier or pricing a unit.
 */
#include "rules/troops/Supply.h"

#include <algorithm>
#include <array>
#include <limits>

#include "rules/countries/CountryStatistics.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"
#include "rules/troops/TroopRemoval.h"

namespace zv::rules {

namespace {

// Weapon types 20-33 have their rounds bought, each at the price of the weapon's option unit;
// every other weapon is refilled for nothing.
bool IsLaunchWeapon(std::uint8_t type) {
    return type >= 20 && type <= 33;
}

// A receiver of altitude class 2 or 3 (or moving low) takes supplies only from class 2 or 3;
// any other only from its own class.
bool SupplierAltitudeFits(std::uint8_t receiver, std::uint16_t capability, std::uint8_t supplier) {
    if (receiver == 2 || receiver == 3 || (capability & kLowFlyingCapability)) {
        return supplier == 2 || supplier == 3;
    }
    return receiver == supplier;
}

// Total supplies the selected troop still carries, as SumSupplyStock sums them; 0 means it can
// supply no one.
std::uint8_t SupplyStock(TroopCursor& troops) {
    std::uint8_t stock = 0;
    SumSupplyStock(troops, &stock);
    return stock;
}

// The weapons and pack values of the unit the cursor holds, read once: pricing a launch weapon
// moves the unit cursor to the weapon's unit.
struct UnitWeapons {
    std::array<std::uint16_t, kWeaponSlotCount> ids{};
    std::array<std::uint8_t, kWeaponSlotCount> packAmmo{};
};

// Copies, for every weapon slot, the weapon id and the given pack's round count from the unit the
// cursor holds.
UnitWeapons ReadUnitWeapons(const UnitInfoCursor& unit, int pack) {
    UnitWeapons weapons;
    for (int w = 0; w < kWeaponSlotCount; ++w) {
        weapons.ids[w] = unit.GetWeaponId(w);
        weapons.packAmmo[w] = unit.GetPackAmmo(pack, w);
    }
    return weapons;
}

// The site on the selected hex where a troop of the country and supply classes can be
// supplied; 0xFFFF when there is none.
std::uint16_t SupplySiteOnHex(GameContext& ctx, std::uint8_t country, std::uint16_t classBits) {
    const std::uint16_t site = ctx.GetHexSiteIndex();
    SiteCursor& sites = ctx.Sites();
    // Needs the hex info already selected (SelectHexInfoXY). The site must be the country's, of a
    // known kind and marked supplied, and its land class (kFirstSiteClass + kind) must both supply
    // and share a bit with the troop's classes.
    if (site == kNoSiteIndex || !sites.Select(site)) return kNoSiteIndex;
    const std::uint8_t kind = sites.GetKind();
    if (kind >= kSiteKindCount || sites.GetOwner() != country || sites.GetSupplied() == 0) {
        return kNoSiteIndex;
    }
    LandKindCursor& lands = ctx.LandKinds();
    if (!lands.Select(kFirstSiteClass + kind)) return kNoSiteIndex;
    const std::uint16_t flags = lands.GetSupplyFlag();
    if (!(flags & kSiteSupplies) || !(flags & classBits)) return kNoSiteIndex;
    return site;
}

// Funds a purchase may spend: what the country holds, nothing when it holds a debt.
std::int64_t Spendable(std::int32_t funds) {
    // Example: funds 700 give 700 and funds -500 give 0, so a country in debt buys nothing.
    return std::max<std::int32_t>(funds, 0);
}

}  // namespace

// Price of one unit bought at a site, surcharge included; with kNoSiteIndex the price is read with
// no site check. With a site, it must be the country's and its land class must sell units and fit
// the selected troop's classes. *price is 0 on every refusal. The call moves the unit, site and
// land-kind cursors, so callers reselect the troop and its unit afterwards.
int FindSupplyPrice(GameContext& ctx, std::uint8_t country, std::uint16_t site, std::uint16_t unit,
                    std::int32_t* price) {
    *price = 0;
    if (unit == 0xFFFF) return 0;
    TroopCursor& troops = ctx.Troops();
    if (site != kNoSiteIndex) {
        // Walks the selected troop's members through the unit cursor: before the unit is chosen.
        const std::uint16_t classBits = GetUnitKindClassBits(troops);
        SiteCursor& sites = ctx.Sites();
        if (!sites.Select(site) || sites.GetOwner() != country) return 0;
        const std::uint8_t kind = sites.GetKind();
        if (kind >= kSiteKindCount) return 0;
        LandKindCursor& lands = ctx.LandKinds();
        if (!lands.Select(kFirstSiteClass + kind)) return 0;
        const std::uint16_t flags = lands.GetSupplyFlag();
        if (!(flags & kSiteSellsUnits) || !(flags & classBits)) return 0;
    }
    if (!troops.UnitInfoCursor::Select(unit)) return 0;
    *price = troops.GetPriceWithSurcharge();
    return 1;
}

// Refills troop from supplier (kNoTroop for none) and, when site is not kNoSiteIndex, buys back
// lost machines there. Returns 1 in every case, even when the troop does not select.
int ExecSupply(GameContext& ctx, std::uint16_t troop, std::uint16_t supplier, std::uint16_t site) {
    TroopCursor& troops = ctx.Troops();
    CountryCursor& countries = ctx.Countries();
    const bool live = !ctx.IsShadow();
    if (!troops.Select(troop)) return 1;
    const std::uint16_t capability = GetCapabilityFlags(troops);
    const std::uint8_t country = troops.GetCountry();
    const bool haveCountry = countries.Select(country) != 0;
    std::int32_t funds = haveCountry ? countries.GetFunds() : 0;

    const bool supplierGiven = supplier != kNoTroop;
    bool fuelOnly = false;
    // A supplier of altitude class 1 hands out fuel only: ammunition and site repairs are skipped
    // for every member.
    if (supplierGiven && troops.Select(supplier)) fuelOnly = troops.RefreshAltitudeClass() == 1;
    troops.Select(troop);

    // Charges what a purchase cost, on the record and in the statistics.
    auto charge = [&](std::int64_t spent) {
        // funds is a local copy, so each later purchase in this call spends from what is left; the
        // statistics are added only when the context is not a shadow.
        funds = static_cast<std::int32_t>(funds - spent);
        if (!haveCountry) return;
        countries.Select(country);
        countries.SetFunds(funds);
        if (live) AddCountryStatTotal(ctx.Tables(), country, static_cast<std::int32_t>(spent));
    };

    WeaponKdCursor weapon(ctx.Tables());
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        // The supplier's stock is checked again for each slot, since every served member calls
        // ConsumeSupplies on it with 1; once it is empty, later members get nothing.
        if (supplierGiven && troops.Select(supplier) && SupplyStock(troops) == 0) {
            troops.Select(troop);
            continue;
        }
        troops.Select(troop);
        TroopMember* member = troops.GetMemberRecord(slot);
        if (!member || !member->IsPresent()) continue;
        const std::int16_t unit = member->Unit();
        const std::uint8_t pack = member->Pack();
        if (!troops.UnitInfoCursor::Select(unit)) continue;
        if (supplierGiven && troops.UnitKindCursor::Select(troops.GetUnitKind()) &&
            (troops.GetSupplyFlags() & kSuppliesOthers)) {
            continue;  // a supplying unit refills only at a site
        }
        troops.UnitInfoCursor::Select(unit);
        const UnitWeapons weapons = ReadUnitWeapons(troops, pack);
        int supplies = 0;

        // Fuel is always free and is topped up to the pack's full amount.
        const std::uint16_t fullFuel = troops.GetPackFuel(pack);
        if (fullFuel > member->Fuel()) {
            member->SetFuel(fullFuel);
            ++supplies;
        }

        for (int w = 0; w < kWeaponSlotCount && !fuelOnly; ++w) {
            if (!weapon.Select(weapons.ids[w])) continue;
            const std::uint8_t full = weapons.packAmmo[w];
            if (IsLaunchWeapon(weapon.GetWeaponType())) {
                std::int32_t price = 0;
                // A launch weapon with no price gets no rounds: the site does not sell its option
                // unit, or there is none.
                if (!FindSupplyPrice(ctx, country, site, weapon.GetOptionUnit(), &price)) continue;
                troops.Select(troop);
                const std::uint8_t ammo = member->Ammo(w);
                // A negative price (damaged table) would pay the country; nothing is sold.
                if (price < 0 || full == 0 || ammo >= full) continue;
                // Buys every missing round when affordable, else as many as the funds cover.
                // Example: pack 8, ammo 2, price 300, funds 1000: the 6 missing rounds cost 1800,
                // so 3 are bought, ammo becomes 5 and 900 is charged.
                const std::int64_t missing = full - ammo;
                const std::int64_t available = Spendable(funds);
                std::int64_t bought = 0;
                if (missing * price <= available) {
                    bought = missing;
                } else {
                    if (price == 0 || available / price == 0) continue;
                    bought = available / price;
                }
                member->SetAmmo(w, static_cast<std::uint8_t>(ammo + bought));
                charge(bought * price);
            } else {
                // Other weapons are set to the pack amount for nothing, and each counts as a
                // supply even when it was already full.
                member->SetAmmo(w, full);
            }
            ++supplies;
            // The fire counter is taken from the weapon table for every weapon that was served.
            member->SetFireCounter(w, weapon.GetFireCount());
        }

        // One unit of the supplier's stock is used per served member, however much was refilled; a
        // supplier left without members is removed.
        if (supplies != 0 && supplierGiven && troops.Select(supplier)) {
            ConsumeSupplies(troops, 1);
            if (!troops.HasMembers()) RemoveTroop(ctx, supplier);
            troops.Select(troop);
        }

        // Lost machines are bought only at a site and never from a fuel-only supplier.
        if (fuelOnly || site == kNoSiteIndex) continue;
        std::int32_t price = 0;
        if (!FindSupplyPrice(ctx, country, site, static_cast<std::uint16_t>(unit), &price)) {
            continue;
        }
        troops.Select(troop);
        // The supplier may have been the troop itself and lost this member.
        member = troops.GetMemberRecord(slot);
        if (!member || member->Unit() != unit || !troops.UnitInfoCursor::Select(unit)) continue;
        const std::uint8_t maxStrength = troops.GetMaxStrength();
        const std::uint8_t perMachine = troops.GetDurabilityPerUnit();
        const auto fullDurability = static_cast<std::uint8_t>(perMachine * maxStrength);
        // Full durability or a headquarters unit means no repair; maxStrength 0 is skipped so the
        // per-machine price never divides by zero.
        if (member->Durability() == fullDurability ||
            troops.GetUnitKind() == kHeadquartersUnitKind) {
            continue;
        }
        if (price < 0 || maxStrength == 0) continue;
        // Machines cost the unit price split by max strength. Example: price 1200, max 4, strength
        // 1: 3 missing at 300 cost 900; with funds 700 only 2 are bought and strength becomes 3. A
        // member at full strength but worn gets full durability back for 0.
        const std::int64_t missing = std::max(0, maxStrength - member->Strength());
        const std::int64_t perMachinePrice = price / maxStrength;
        const std::int64_t available = Spendable(funds);
        std::int64_t bought = 0;
        if (missing * perMachinePrice <= available) {
            bought = missing;
            member->SetStrength(maxStrength);
            member->SetDurability(fullDurability);
        } else {
            if (perMachinePrice == 0 || available / perMachinePrice == 0) continue;
            bought = available / perMachinePrice;
            // Only the machines paid for come back, each at full durability.
            const auto strength = static_cast<std::uint8_t>(member->Strength() + bought);
            member->SetStrength(strength);
            member->SetDurability(static_cast<std::uint8_t>(perMachine * strength));
        }
        charge(bought * perMachinePrice);
    }

    troops.Select(troop);
    const std::uint8_t altitude = troops.RefreshAltitudeClass();
    const bool lowFlying = (capability & kLowFlyingCapability) != 0;
    // Marks the troop ground-supplied when served on the ground: at a site altitude classes 1 and
    // 2 count, elsewhere only 2, and a low-flying troop always counts.
    const bool onGround = site != kNoSiteIndex ? (altitude == 1 || altitude == 2 || lowFlying)
                                               : (altitude == 2 || lowFlying);
    if (onGround) troops.SetStateFlags(troops.GetStateFlags() | kTroopGroundSupplied);
    return 1;
}

// hex holds x in the low byte and y in the next. Returns 1 with *site set when the troop can be
// supplied at a site and one of its country fits on that hex; otherwise 0 and kNoSiteIndex.
int FindSupplySiteAt(GameContext& ctx, std::uint16_t troop, std::uint16_t hex,
                     std::uint16_t* site) {
    *site = kNoSiteIndex;
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    if (!(GetSupplyCapabilityBits(troops) & kSuppliedAtSite)) return 0;
    const std::uint16_t classBits = GetUnitKindClassBits(troops);
    if (!ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
    *site = SupplySiteOnHex(ctx, troops.GetCountry(), classBits);
    return *site != kNoSiteIndex ? 1 : 0;
}

// 1 when the receiver takes supplies from troops and the supplier gives them, fits the receiver's
// altitude, belongs to the same country and still holds stock. The receiver is reselected before
// returning.
int CanSupplyFromTroop(GameContext& ctx, std::uint16_t troop, std::uint16_t,
                       std::uint16_t supplier) {
    TroopCursor& troops = ctx.Troops();
    if (troop == kNoTroop || supplier == kNoTroop || !troops.Select(troop)) return 0;
    const bool receives = (GetSupplyCapabilityBits(troops) & kSuppliedByTroop) != 0;
    const std::uint16_t capability = GetCapabilityFlags(troops);
    const std::uint8_t altitude = troops.RefreshAltitudeClass();
    const std::uint8_t country = troops.GetCountry();
    int result = 0;
    if (receives && troops.Select(supplier)) {
        result = (GetSupplyCapabilityBits(troops) & kSuppliesOthers) &&
                 SupplierAltitudeFits(altitude, capability, troops.RefreshAltitudeClass()) &&
                 troops.GetCountry() == country && SupplyStock(troops) != 0;
    }
    troops.Select(troop);
    return result;
}

// A usable site on the troop's hex comes first, and troop suppliers are searched only when there
// is none. A failed hex selection returns 0 without looking for troops.
int FindSupplySource(GameContext& ctx, std::uint16_t troop, std::uint16_t hex,
                     std::uint16_t* supplier, std::uint16_t* site) {
    *supplier = kNoTroop;
    *site = kNoSiteIndex;
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    const std::uint16_t capability = GetCapabilityFlags(troops);
    const std::uint16_t classBits = GetUnitKindClassBits(troops);
    const std::uint16_t roles = GetSupplyCapabilityBits(troops);
    const std::uint8_t altitude = troops.RefreshAltitudeClass();
    const std::uint8_t country = troops.GetCountry();

    if (roles & kSuppliedAtSite) {
        if (!ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
        *site = SupplySiteOnHex(ctx, country, classBits);
    }
    if (*site == kNoSiteIndex && (roles & kSuppliedByTroop)) {
        HexDescription around[1 + kHexDirectionCount];
        ctx.GetHexDescription(hex, around[0]);
        ctx.GetNeighbourInfos(hex, around + 1);
        // Checks the troop's own hex and then its neighbours; the loop does not stop at a match,
        // so the last fitting troop in that order becomes the supplier.
        for (const HexDescription& d : around) {
            if (!d.IsOnMap() || d.troopIndex == kNoTroop || !troops.Select(d.troopIndex)) continue;
            if ((GetSupplyCapabilityBits(troops) & kSuppliesOthers) &&
                SupplierAltitudeFits(altitude, capability, troops.RefreshAltitudeClass()) &&
                troops.GetCountry() == country && SupplyStock(troops) > 0) {
                *supplier = d.troopIndex;
            }
        }
    }
    troops.Select(troop);
    return *supplier != kNoTroop || *site != kNoSiteIndex ? 1 : 0;
}

// Price of making the troop whole: missing launch rounds at their option unit's price, plus
// missing machines at the full unit price; fuel and other weapons add nothing. The sum is kept in
// 64 bits and clamped into the int32 range.
std::int32_t GetResupplyCost(GameContext& ctx, std::uint16_t troop) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    WeaponKdCursor weapon(ctx.Tables());
    std::int64_t cost = 0;
    for (int slot = 0; slot < kFormationSlotCount; ++slot) {
        TroopMember* member = SelectSlotUnit(troops, slot);
        if (!member) continue;
        const std::int16_t unit = member->Unit();
        const UnitWeapons weapons = ReadUnitWeapons(troops, member->Pack());
        // Read before the weapon loop, which moves the unit cursor to each option unit; the
        // member's unit is reselected after the loop.
        const std::int64_t platoonPrice = troops.GetPriceWithSurcharge();
        const std::int64_t missingMachines = troops.GetMaxStrength() - member->Strength();
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (!weapon.Select(weapons.ids[w]) || !IsLaunchWeapon(weapon.GetWeaponType())) continue;
            if (!troops.UnitInfoCursor::Select(weapon.GetOptionUnit())) continue;
            cost += (weapons.packAmmo[w] - member->Ammo(w)) *
                    static_cast<std::int64_t>(troops.GetPriceWithSurcharge());
        }
        troops.UnitInfoCursor::Select(unit);
        if (platoonPrice != 0) cost += missingMachines * platoonPrice;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        cost, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// 1 when no member's fuel is below the least pack fuel, the summed ammunition of all present
// members reaches the summed pack amounts, and every present member is at full durability.
int IsFullySupplied(GameContext& ctx, std::uint16_t troop) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    if (GetMinMemberFuel(troops) < GetMinMemberPackFuel(troops)) return 0;
    WeaponKdCursor weapon(ctx.Tables());
    int ammo = 0;
    int fullAmmo = 0;
    bool durable = true;
    ForEachPresentMember(troops, [&](int, TroopMember& member) {
        for (int w = 0; w < kWeaponSlotCount; ++w) {
            if (!weapon.Select(troops.GetWeaponId(w))) continue;
            ammo += member.Ammo(w);
            fullAmmo += troops.GetPackAmmo(member.Pack(), w);
        }
        if (member.Durability() < troops.GetDurabilityPerUnit() * troops.GetMaxStrength()) {
            durable = false;
        }
    });
    return ammo >= fullAmmo && durable ? 1 : 0;
}

}  // namespace zv::rules
