/*
 * Builds test cases, each a byte-level change that makes a map, saved game, corps file or rule
 * table impossible, paired with text the loader's refusal must contain and the record it must
 * name. Layout finds where each table starts by adding up the byte sizes of the table images in
 * file order. Small pointer helpers then index records from those starts. Each case's spoil
 * callback picks its target at run time from the file it is handed, through UsedTroop, UsedSite
 * and FirstMember, so a case works on any file holding enough used records. The map and save lists
 * share CommonSpoils. PutControlBytesInEveryName fills every name field rather than spoiling a
 * value.
 */
#include "rules/testing/ImpossibleFiles.h"

#include <algorithm>
#include <limits>

#include "rules/files/GameFileHeader.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/RuleTableCheck.h"
#include "rules/records/BattleRecord.h"
#include "rules/records/Bytes.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/MapRecords.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/RuleRecords.h"
#include "rules/records/TroopRecord.h"

namespace zv::rules::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;
using H = ScenarioHeaderRecord;
using C = CountryRecord;
using S = SiteRecord;
using X = HexRecord;
using T = TroopRecord;
using M = TroopMember;

// Where the tables lie in a file laid out as `images`.
struct Layout {
    // Byte offsets from the start of the file to each table's first record; a table absent from
    // the image list stays at 0.
    std::size_t header = 0, countries = 0, hexes = 0, sites = 0, troops = 0, forces = 0;
    // How many troop records this layout's troop table holds: kMapTroopCount for a map,
    // kTroopTableLimit for a save.
    int troopCount = 0;
};

// Tables follow the header back to back, so each start is kGameFileHeaderSize plus the sizes of
// every image before it; for images A (100 bytes) then B, B starts at kGameFileHeaderSize + 100.
// Images of unlisted tables still advance the running offset.
Layout LayoutOf(std::span<const TableImage> images, int troopCount) {
    Layout l;
    l.troopCount = troopCount;
    std::size_t at = kGameFileHeaderSize;
    for (const TableImage& image : images) {
        switch (image.table) {
            case TableId::ScenarioHeader:
                l.header = at;
                break;
            case TableId::Country:
                l.countries = at;
                break;
            case TableId::Hex:
                l.hexes = at;
                break;
            case TableId::Site:
                l.sites = at;
                break;
            case TableId::Troop:
                l.troops = at;
                break;
            case TableId::Force:
                l.forces = at;
                break;
            default:
                break;
        }
        at += image.bytes;
    }
    return l;
}

std::uint8_t* Troop(Bytes& f, const Layout& l, int t) {
    // Records have a fixed size, so troop t begins t record sizes past the table start; no bound
    // is checked, and callers keep t inside the table.
    return f.data() + l.troops + static_cast<std::size_t>(t) * kTroopRecordSize;
}
std::uint8_t* Site(Bytes& f, const Layout& l, int s) {
    return f.data() + l.sites + static_cast<std::size_t>(s) * S::kSize;
}
std::uint8_t* Hex(Bytes& f, const Layout& l, int x, int y) {
    // Hexes are stored row by row, so hex 5,7 is record 5 + 7 * kMapSize.
    return f.data() + l.hexes + static_cast<std::size_t>(x + kMapSize * y) * X::kSize;
}
std::uint8_t* Country(Bytes& f, const Layout& l, int c) {
    return f.data() + l.countries + static_cast<std::size_t>(c) * C::kSize;
}

// The n-th used troop of the map part (0-159) that stands on the map and is carried by none.
int UsedTroop(Bytes& f, const Layout& l, int n) {
    for (int t = 0; t < kMapTroopCount; ++t) {
        const std::uint8_t* r = Troop(f, l, t);
        // Skips unused slots and troops riding in another troop, so the chosen troop is one whose
        // own hex the loader checks.
        if (r[T::kSlotByte] == kUnusedSlotByte || ReadU16(r, T::kCarrier) != kNoTroop) continue;
        if (ReadU16(r, T::kHex) == kNoHex) continue;
        // Counts n down over the qualifying troops, so n 0 gives the first and n 1 the second.
        if (n-- == 0) return t;
    }
    // With fewer than n + 1 qualifying troops, the result falls back to troop 0.
    return 0;
}
// Counts the same way as UsedTroop, over sites whose kind is not kFreeSite, and falls back to site
// 0.
int UsedSite(Bytes& f, const Layout& l, int n) {
    for (int s = 0; s < kSiteCount; ++s)
        if (Site(f, l, s)[S::kKind] != kFreeSite && n-- == 0) return s;
    return 0;
}
// The first present member of a troop record.
int FirstMember(const std::uint8_t* troop) {
    // A member is present when its unit, read as signed 16 bits, is not kNoUnit; a troop with no
    // present member yields member 0.
    for (int m = 0; m < kTroopMemberCount; ++m)
        if (static_cast<std::int16_t>(ReadU16(troop, T::kMembers + 30 * m + M::kUnit)) != kNoUnit)
            return m;
    return 0;
}

// Every slot of the troop's current formation names its first present member, whose unit the
// troop would then field, price and count six times.
void SameMemberInEverySlot(std::uint8_t* troop) {
    // The current formation byte is taken modulo kTroopFormationCount, so even an out-of-range
    // byte lands on a stored formation.
    const int f = troop[T::kCurrentFormation] % kTroopFormationCount;
    for (int slot = 0; slot < kFormationSlotCount; ++slot)
        troop[T::kFormations + 28 * f + TroopFormation::kMemberMap + slot] =
            static_cast<std::uint8_t>(FirstMember(troop));
}

std::string TroopText(int t) {
    return "troop " + std::to_string(t);
}

// The kinds a map and a saved game share.
std::vector<SpoiledFile> CommonSpoils(const TableDirectory& rules, const Layout& l) {
    std::vector<SpoiledFile> cases;
    // The unit table's record count is the first unit id past the table, used below as an
    // off-by-one unit reference.
    const int units = rules.GetTableRecordCount(TableId::UnitInfo);
    // Wraps a troop change into a case that, on each call, finds the first used map troop, applies
    // the change to its record and returns "troop t" as the record the refusal must name.
    auto troopCase = [&](std::string what, std::string field, auto change) {
        // Captures the layout and the change by value, because the callback runs after
        // CommonSpoils has returned.
        cases.push_back({what, field, [l, change](Bytes& f) {
                             const int t = UsedTroop(f, l, 0);
                             change(Troop(f, l, t), t);
                             return TroopText(t);
                         }});
    };
    // The y case writes the byte after kHex, so this first byte is x; 70 puts the troop past the
    // map's x range and leaves y untouched.
    troopCase("a troop at x 70", "hex: 70,", [](std::uint8_t* r, int) { r[T::kHex] = 70; });
    troopCase("a troop at y 200", ",200 is off the map",
              [](std::uint8_t* r, int) { r[T::kHex + 1] = 200; });
    // units is exactly one past the last unit id, the smallest value the unit table cannot hold.
    troopCase("a member of unit " + std::to_string(units),
              "unit " + std::to_string(units) + " does not exist", [units](std::uint8_t* r, int) {
                  WriteU16(r, T::kMembers + 30 * FirstMember(r) + M::kUnit,
                           static_cast<std::uint16_t>(units));
              });
    troopCase("a member of unit 32767", "unit 32767 does not exist", [](std::uint8_t* r, int) {
        WriteU16(r, T::kMembers + 30 * FirstMember(r) + M::kUnit, 32767);
    });
    troopCase("a formation naming member 6", "names member 6 of six",
              [](std::uint8_t* r, int) { r[T::kFormations + TroopFormation::kMemberMap] = 6; });
    troopCase("a formation naming member 254", "names member 254 of six", [](std::uint8_t* r, int) {
        // The code steps 28 bytes per formation, so this writes slot 5 of formation 2.
        r[T::kFormations + 28 * 2 + TroopFormation::kMemberMap + 5] = 254;
    });
    troopCase("current formation 7", "formation: 7 is not 0-3",
              [](std::uint8_t* r, int) { r[T::kCurrentFormation] = 7; });
    troopCase("pack 9", "pack 9 is not 0-3",
              [](std::uint8_t* r, int) { r[T::kMembers + 30 * FirstMember(r) + M::kPack] = 9; });
    troopCase("troop country 200", "country: 200 is no country",
              [](std::uint8_t* r, int) { r[T::kCountry] = 200; });
    troopCase("picture 200", "picture: 200 is no picture kind",
              [](std::uint8_t* r, int) { WriteU16(r, T::kIcon, 200); });
    troopCase("facing 250", "facing: 250 is no direction",
              [](std::uint8_t* r, int) { r[T::kCommandByte] = 250; });
    troopCase("altitude class 99", "altitude class: 99 is no altitude class",
              [](std::uint8_t* r, int) { r[T::kAltitudeClass] = 99; });
    troopCase(
        "a member of strength 255", "strength 255 is more than a platoon's",
        [](std::uint8_t* r, int) { r[T::kMembers + 30 * FirstMember(r) + M::kStrength] = 255; });
    // No index is out of range here; what is wrong is that one member fills every slot.
    troopCase("every slot of its formation naming member 0", "maps member 0 twice",
              [](std::uint8_t* r, int) { SameMemberInEverySlot(r); });
    troopCase("a carrier 300", "carrier: 300 is no troop",
              [](std::uint8_t* r, int) { WriteU16(r, T::kCarrier, 300); });
    // a and b are both chosen before any write, because once their carrier fields are set
    // UsedTroop would no longer find them.
    cases.push_back({"a carrier cycle", "carriers carry each other in a ring", [l](Bytes& f) {
                         const int a = UsedTroop(f, l, 0), b = UsedTroop(f, l, 1);
                         std::uint8_t* ra = Troop(f, l, a);
                         std::uint8_t* rb = Troop(f, l, b);
                         // b is moved onto a's hex and both get the aboard and carrying flags, so
                         // the ring of carriers is the only thing left wrong.
                         WriteU16(rb, T::kHex, ReadU16(ra, T::kHex));
                         WriteU16(ra, T::kCarrier, static_cast<std::uint16_t>(b));
                         WriteU16(rb, T::kCarrier, static_cast<std::uint16_t>(a));
                         for (std::uint8_t* r : {ra, rb})
                             WriteU16(r, T::kFlags,
                                      ReadU16(r, T::kFlags) | kTroopAboard | kTroopCarrying);
                         return TroopText(a);
                     }});
    // Every used slot, including carried and off-map ones, is moved onto the first used troop's
    // hex, so the loader meets a second troop on a taken hex.
    cases.push_back({"every troop on one hex", "already", [l](Bytes& f) {
                         const std::uint16_t hex =
                             ReadU16(Troop(f, l, UsedTroop(f, l, 0)), T::kHex);
                         for (int t = 0; t < kMapTroopCount; ++t) {
                             std::uint8_t* r = Troop(f, l, t);
                             if (r[T::kSlotByte] != kUnusedSlotByte) WriteU16(r, T::kHex, hex);
                         }
                         // The expected record is the second used map troop, counted after the
                         // move.
                         return TroopText(UsedTroop(f, l, 1));
                     }});
    // Works like troopCase, but on the first site whose kind is not kFreeSite; the change also
    // receives the whole file.
    auto siteCase = [&](std::string what, std::string field, auto change) {
        cases.push_back({what, field, [l, change](Bytes& f) {
                             const int s = UsedSite(f, l, 0);
                             change(f, Site(f, l, s));
                             return "site " + std::to_string(s);
                         }});
    };
    siteCase("a site owned by country 9", "owner: 9 is no country",
             [](Bytes&, std::uint8_t* s) { s[S::kOwner] = 9; });
    // Both kind and x are spoiled, and the expected text names only the kind.
    siteCase("a site of kind 200 at x 99", "kind: 200 is not 0-5", [](Bytes&, std::uint8_t* s) {
        s[S::kKind] = 200;
        s[S::kX] = 99;
    });
    siteCase("a site at x 99", "hex: 99,", [](Bytes&, std::uint8_t* s) { s[S::kX] = 99; });
    cases.push_back({"two sites on one hex", "already", [l](Bytes& f) {
                         std::uint8_t* a = Site(f, l, UsedSite(f, l, 0));
                         std::uint8_t* b = Site(f, l, UsedSite(f, l, 1));
                         b[S::kX] = a[S::kX];
                         b[S::kY] = a[S::kY];
                         // The second site keeps its kind, so UsedSite(f, l, 1) still finds it
                         // after the move.
                         return "site " + std::to_string(UsedSite(f, l, 1));
                     }});
    // As in the site case, two fields are spoiled and the refusal is expected to name only the
    // land kind.
    cases.push_back(
        {"land kind 200 with road mask 0xFE", "land kind: 200 is no land kind", [l](Bytes& f) {
             // Hexes are chosen by fixed coordinates, so these cases need no particular map
             // content.
             Hex(f, l, 5, 7)[X::kLandKind] = 200;
             Hex(f, l, 5, 7)[X::kRoad] = 0xFE;
             return std::string("hex 5,7");
         }});
    cases.push_back({"a road mask 0xFE", "road: mask 254", [l](Bytes& f) {
                         Hex(f, l, 6, 7)[X::kRoad] = 0xFE;
                         return std::string("hex 6,7");
                     }});
    cases.push_back({"a river mask 0x80", "river: mask 128", [l](Bytes& f) {
                         Hex(f, l, 8, 9)[X::kRiver] = 0x80;
                         return std::string("hex 8,9");
                     }});
    cases.push_back({"a hex of country 9", "country: 9 is no country", [l](Bytes& f) {
                         Hex(f, l, 3, 4)[X::kCountry] = 9;
                         return std::string("hex 3,4");
                     }});
    cases.push_back({"participation 9", "participation: 9 is not 0-3", [l](Bytes& f) {
                         Country(f, l, 1)[C::kParticipation] = 9;
                         return std::string("country 1");
                     }});
    // Funds are signed 32 bits; the two extremes of int32_t go into different countries' fields.
    cases.push_back({"funds INT_MIN", "funds: -2147483648 is beyond", [l](Bytes& f) {
                         WriteS32(Country(f, l, 0), C::kFunds,
                                  std::numeric_limits<std::int32_t>::min());
                         return std::string("country 0");
                     }});
    cases.push_back({"computer funds INT_MAX", "computer funds: 2147483647", [l](Bytes& f) {
                         WriteS32(Country(f, l, 2), C::kComputerFunds,
                                  std::numeric_limits<std::int32_t>::max());
                         return std::string("country 2");
                     }});
    // A map's corps are held to what a corps file is held to.
    cases.push_back(
        {"corps slot 2 of production type 500", "production type: 500 is not 0-31", [l](Bytes& f) {
             // Corps records follow one another at kForceRecordSize from the force table start, so
             // this targets the third slot.
             WriteU16(f.data() + l.forces + 2 * kForceRecordSize, ForceRecord::kProductionType,
                      500);
             return std::string("corps slot 2");
         }});
    // The first troop slot of corps slot 0 is made used (slot byte 0, country 5) whatever it held,
    // so the case needs no troop in the map's corps.
    cases.push_back({"a corps troop of unit 32767", "unit 32767 does not exist", [l](Bytes& f) {
                         std::uint8_t* r = f.data() + l.forces + ForceRecord::kTroops;
                         r[T::kSlotByte] = 0;
                         r[T::kCountry] = 5;
                         // Writes member 0's unit directly rather than FirstMember's, since the
                         // slot may have held no members.
                         WriteU16(r, T::kMembers + M::kUnit, 32767);
                         return std::string("corps slot 0 troop 0");
                     }});
    return cases;
}

}  // namespace

// Accepts a match only when the record text ends the string or is followed by a space, comma or
// colon. For "troop 1" in "troop 12, hex", the match fails at the '2' and the search resumes one
// byte further on.
bool NamesRecord(const std::string& text, const std::string& record) {
    for (std::size_t at = text.find(record); at != std::string::npos;
         at = text.find(record, at + 1)) {
        const std::size_t end = at + record.size();
        if (end == text.size() || text[end] == ' ' || text[end] == ',' || text[end] == ':')
            return true;
    }
    return false;
}

std::vector<SpoiledFile> ImpossibleMapSpoils(const TableDirectory& rules) {
    // A map's troop table ends after the map part, so its layout uses kMapTroopCount.
    return CommonSpoils(rules, LayoutOf(kMapFileImages, kMapTroopCount));
}

std::vector<SpoiledFile> ImpossibleSaveSpoils(const TableDirectory& rules) {
    // A save's troop table runs to kTroopTableLimit, so the tables after it start later than in a
    // map, and the shared cases must be laid out again.
    const Layout l = LayoutOf(kSaveFileImages, kTroopTableLimit);
    std::vector<SpoiledFile> cases = CommonSpoils(rules, l);
    cases.push_back({"a country in state 9", "state: 9 is not 0-3", [l](Bytes& f) {
                         Country(f, l, 3)[C::kState] = 9;
                         return std::string("country 3");
                     }});
    // The news log: a sound record 3 (a crash, as the rules post it) with one field spoiled; a
    // save without the log gains an empty one.
    auto newsCase = [&](std::string what, std::string field, auto change) {
        cases.push_back({what, field, [change](Bytes& f) {
                             // A save without its news log is exactly
                             // GameFileBytes(kSaveFileImages) long; in that case the log is
                             // appended with every slot holding kNewsEmptySlot.
                             if (f.size() == GameFileBytes(kSaveFileImages))
                                 f.resize(f.size() + kNewsLogBytes, kNewsEmptySlot);
                             // Every news case rewrites record 3 of the log, reached by its byte
                             // offset past the save's tables.
                             auto* news = reinterpret_cast<NewsRecord*>(
                                 f.data() + GameFileBytes(kSaveFileImages) + 3 * kNewsRecordSize);
                             *news = NewsRecord::Zeroed();
                             news->SetKind(kNewsCrashed);
                             // 2 * 24 + 3 hours is day 2 at hour 3; with minute 10 the record
                             // reads day 2 3:10, which is why the minute-60 case expects "day 2
                             // 3:60".
                             news->SetTimeHours(2 * 24 + 3);
                             news->SetMinute(10);
                             news->SetHexXY(5, 7);
                             news->SetFirstTroop(12);
                             news->SetFirstIcon(3);
                             news->SetCachedName(0, "A");
                             change(*news);
                             return std::string("news 3");
                         }});
    };
    newsCase("a news of kind 200", "kind: 200 is no news kind",
             [](NewsRecord& n) { n.SetKind(200); });
    newsCase("a news of day 2241", "time: day 2241",
             [](NewsRecord& n) { n.SetTimeHours(2241 * 24); });
    newsCase("a news at minute 60", "time: day 2 3:60", [](NewsRecord& n) { n.SetMinute(60); });
    newsCase("a news at X250,Y103", "hex: 250,103 is off the map",
             [](NewsRecord& n) { n.SetHexXY(250, 103); });
    newsCase("a news of country 7", "country: 7 is no country",
             [](NewsRecord& n) { n.SetCountry(7); });
    newsCase("a news of troop 300", "first troop: 300 is no troop",
             [](NewsRecord& n) { n.SetFirstTroop(300); });
    newsCase("an attack on troop 999", "second troop: 999 is no troop", [](NewsRecord& n) {
        n.SetKind(kNewsAttacked);
        n.SetSecondTroop(999);
    });
    newsCase("a news picture 5000", "first picture: 5000 is no troop picture",
             [](NewsRecord& n) { n.SetFirstIcon(5000); });
    // Troop 200 lies past the map part, in the rest of a save's troop table, so this case exists
    // only for saves.
    cases.push_back(
        {"a launched part of country 9", "country: 9 is no country (0-3)", [l](Bytes& f) {
             const int t = UsedTroop(f, l, 0);
             std::uint8_t* part = Troop(f, l, 200);
             // Copying a whole valid record first leaves the country as the only bad field.
             std::copy_n(Troop(f, l, t), kTroopRecordSize, part);
             part[T::kCountry] = 9;
             WriteU16(part, T::kFlags, ReadU16(part, T::kFlags) | kTroopLaunchedPart);
             return std::string("troop 200");
         }});
    return cases;
}

// A corps file holds one force record right after the header, so these cases need neither a layout
// nor the rule tables.
std::vector<SpoiledFile> ImpossibleCorpsSpoils(const TableDirectory& rules) {
    (void)rules;
    std::vector<SpoiledFile> cases;
    // Finds the first used troop slot of that record, falling back to slot 0 when every slot is
    // unused.
    auto firstTroop = [](Bytes& f) {
        const std::size_t body = kGameFileHeaderSize;
        for (int t = 0; t < kForceTroopCount; ++t) {
            std::uint8_t* r = f.data() + body + ForceRecord::kTroops + t * kTroopRecordSize;
            if (r[T::kSlotByte] != kUnusedSlotByte) return r;
        }
        return f.data() + body + ForceRecord::kTroops;
    };
    cases.push_back({"production type 200", "production type: 200 is not 0-31", [](Bytes& f) {
                         WriteU16(f.data() + kGameFileHeaderSize, ForceRecord::kProductionType,
                                  200);
                         return std::string("header");
                     }});
    cases.push_back({"a troop of unit 32767", "unit 32767 does not exist", [firstTroop](Bytes& f) {
                         std::uint8_t* r = firstTroop(f);
                         WriteU16(r, T::kMembers + 30 * FirstMember(r) + M::kUnit, 32767);
                         return std::string("troop");
                     }});
    cases.push_back(
        {"a formation naming member 9", "names member 9 of six", [firstTroop](Bytes& f) {
             // Writes member map slot 1 of formation 0.
             firstTroop(f)[T::kFormations + TroopFormation::kMemberMap + 1] = 9;
             return std::string("troop");
         }});
    cases.push_back({"every slot of its formation naming member 0", "maps member 0 twice",
                     [firstTroop](Bytes& f) {
                         SameMemberInEverySlot(firstTroop(f));
                         return std::string("troop");
                     }});
    cases.push_back({"a member of strength 255", "strength 255 is more than a platoon's",
                     [firstTroop](Bytes& f) {
                         std::uint8_t* r = firstTroop(f);
                         r[T::kMembers + 30 * FirstMember(r) + M::kStrength] = 255;
                         return std::string("troop");
                     }});
    cases.push_back({"picture 200", "picture: 200 is no picture kind", [firstTroop](Bytes& f) {
                         WriteU16(firstTroop(f), T::kIcon, 200);
                         return std::string("troop");
                     }});
    cases.push_back({"facing 250", "facing: 250 is no direction", [firstTroop](Bytes& f) {
                         firstTroop(f)[T::kCommandByte] = 250;
                         return std::string("troop");
                     }});
    cases.push_back({"altitude class 99", "altitude class: 99", [firstTroop](Bytes& f) {
                         firstTroop(f)[T::kAltitudeClass] = 99;
                         return std::string("troop");
                     }});
    return cases;
}

// put zeroes the whole field first, then copies as much of the name as fits.
void PutControlBytesInEveryName(Bytes& file) {
    const std::string text = kControlByteName;
    auto put = [&](std::uint8_t* field, std::size_t width) {
        std::fill_n(field, width, 0);
        std::copy_n(text.begin(), std::min(width, text.size()), field);
        field[width - 1] = 0x07;  // after the name's end
    };
    auto putTroop = [&](std::uint8_t* troop) {
        // Unused troop slots keep their bytes, so only used troops receive the name.
        if (troop[T::kSlotByte] == kUnusedSlotByte) return;
        put(troop + T::kName, T::kNameSize);
        for (int f = 0; f < kTroopFormationCount; ++f)
            put(troop + T::kFormations + 28 * f + TroopFormation::kName,
                TroopFormation::kNameSize);
    };
    auto putCorps = [&](std::uint8_t* force) {
        put(force + ForceRecord::kName, ForceRecord::kNameSize);
        put(force + ForceRecord::kComment, ForceRecord::kCommentSize);
        for (int t = 0; t < kForceTroopCount; ++t)
            putTroop(force + ForceRecord::kTroops + static_cast<std::size_t>(t) * kTroopRecordSize);
    };
    // The file kind is the first 16-bit value of the header; any kind other than corps or save is
    // treated as a map.
    const std::uint16_t kind = ReadU16(file.data(), 0);
    if (kind == kCorpsFileKind) {
        // A corps file is one force record behind the header and has nothing else to fill.
        putCorps(file.data() + kGameFileHeaderSize);
        return;
    }
    const bool save = kind == kSaveFileKind;
    const Layout l = save ? LayoutOf(kSaveFileImages, kTroopTableLimit)
                          : LayoutOf(kMapFileImages, kMapTroopCount);
    put(file.data() + l.header + H::kTitle, H::kTitleWidth);
    put(file.data() + l.header + H::kDescription, H::kDescriptionWidth);
    for (int c = 0; c < kCountryCount; ++c) put(Country(file, l, c) + C::kName, C::kNameWidth);
    // Walks all l.troopCount slots, so a save's troops beyond the map part are named as well.
    for (int t = 0; t < l.troopCount; ++t) putTroop(Troop(file, l, t));
    for (int slot = 0; slot < kForceSlotCount; ++slot)
        putCorps(file.data() + l.forces + static_cast<std::size_t>(slot) * kForceRecordSize);
    if (!save) return;
    const std::size_t log = GameFileBytes(kSaveFileImages);
    // Same append as in the save news cases: a save without its log gains one made of empty slots.
    if (file.size() == log) file.resize(log + kNewsLogBytes, kNewsEmptySlot);
    auto newsAt = [&](std::size_t i) {
        return reinterpret_cast<NewsRecord*>(file.data() + log + i * kNewsRecordSize);
    };
    std::size_t free = kNewsTableCount;
    // Runs from the last slot down, so free ends at the lowest empty slot: with slots 2 and 5
    // empty, free becomes 5, then 2. It stays kNewsTableCount when no slot is empty.
    for (std::size_t i = kNewsTableCount; i-- > 0;)
        if (newsAt(i)->IsEmptySlot()) free = i;
    // With a full log no attack news is added, but the names of the news already there are still
    // filled below.
    if (free < kNewsTableCount) {
        // An attack of the first two troops on the map.
        NewsRecord& news = *newsAt(free);
        news = NewsRecord::Zeroed();
        news.SetKind(kNewsAttacked);
        news.SetHexXY(5, 7);
        // The two troops are the first two used map troops.
        news.SetFirstTroop(static_cast<std::uint16_t>(UsedTroop(file, l, 0)));
        news.SetFirstIcon(3);
        news.SetSecondTroop(static_cast<std::uint16_t>(UsedTroop(file, l, 1)));
        news.SetSecondIcon(14);
    }
    // Every non-empty news record, including the one just added, gets both cached names filled.
    for (std::size_t i = 0; i < kNewsTableCount; ++i) {
        NewsRecord& news = *newsAt(i);
        if (news.IsEmptySlot()) continue;
        put(news.data() + NewsRecord::kFirstNameCache, kNewsNameCacheSize);
        put(news.data() + NewsRecord::kSecondNameCache, kNewsNameCacheSize);
        // Only the two attack kinds have their fight record's two side names filled.
        if (news.Kind() != kNewsAttacked && news.Kind() != kNewsWasAttacked) continue;
        for (int side = 0; side < 2; ++side)
            put(news.FightRecord() + static_cast<std::size_t>(side) * kBattleSideSize +
                    BattleSide::kName,
                BattleSide::kNameSize);
    }
}

// Each case targets one record of one table by byte offset, and names the .dat file, the record
// and the field text the refusal must hold.
std::vector<SpoiledRuleTable> ImpossibleRuleTableSpoils(const TableDirectory& rules) {
    std::vector<SpoiledRuleTable> cases;
    // A unit of a unit kind in use, and a weapon that launches nothing.
    UnitInfoCursor unit(rules);
    UnitKindCursor kind(rules);
    int u = 0;
    // Picks the first unit whose unit kind selects and has a kind type other than kKindTypeEmpty;
    // when none does, u stays 0.
    for (int i = 0; i < rules.GetTableRecordCount(TableId::UnitInfo); ++i) {
        if (unit.Select(i) && kind.Select(unit.GetUnitKind()) &&
            kind.GetKindType() != kKindTypeEmpty) {
            u = i;
            break;
        }
    }
    WeaponKdCursor weapon(rules);
    int plain = 0;
    int launcher = -1;
    // Weapon ids start at 1 and record indexes at 0, hence id - 1.
    for (int id = 1; id <= rules.GetTableRecordCount(TableId::WeaponKd); ++id) {
        weapon.Select(id);
        if (IsLaunchWeaponType(weapon.GetWeaponType())) {
            // launcher keeps the first launch weapon's index and stays -1 when the table has none.
            if (launcher < 0) launcher = id - 1;
        } else if (plain == 0) {
            plain = id - 1;
        }
    }
    using U = UnitInfoRecord;
    using W = WeaponKdRecord;
    // Records follow the header at U::kSize each, so record u begins at this byte offset in
    // unitinfo.dat.
    const std::size_t at = kGameFileHeaderSize + static_cast<std::size_t>(u) * U::kSize;
    const std::string record = "unitinfo.dat record " + std::to_string(u);
    auto unitCase = [&](std::string what, std::string field, std::size_t offset, int width,
                        std::uint16_t value) {
        // The callback captures at, offset, width and value by copy; width 2 writes a 16-bit
        // value, and any other width writes only the low byte.
        cases.push_back({what, "unitinfo.dat", record, field, [=](Bytes& dat) {
                             if (width == 2)
                                 WriteU16(dat.data() + at, offset, value);
                             else
                                 dat[at + offset] = static_cast<std::uint8_t>(value);
                         }});
    };
    const auto count = [&](TableId id) {
        return static_cast<std::uint16_t>(rules.GetTableRecordCount(id));
    };
    unitCase("a unit of no unit kind", "兵器種類番号: 255 names no unit kind", U::kUnitKind, 1,
             255);
    unitCase("a unit of no movement kind",
             "移動カウント番号: " + std::to_string(count(TableId::MvcostKd) + 7), U::kMoveCostKind,
             2, static_cast<std::uint16_t>(count(TableId::MvcostKd) + 7));
    unitCase("a unit of no action kind", "行動アクション番号: 300", U::kActionKind, 2, 300);
    unitCase("a unit of no defence kind", "防御率種類: 250", U::kDefenceKind, 1, 250);
    // The write lands two bytes past U::kWeaponId, not at its start.
    unitCase("a unit with weapon id 999", "武器種類番号: 999 names no weapon", U::kWeaponId + 2, 2,
             999);
    unitCase("a unit transforming into unit 60000", "変形兵器番号: names no unit",
             U::kTransformUnit, 2, 60000);
    unitCase("a unit of default pack 9", "デフォルト装備パック番号: packs are 1-4", U::kDefaultPack,
             1, 9);
    unitCase("a unit of altitude class 9", "高度識別: 9 is no altitude class", U::kAltitudeClass, 1,
             9);
    // Both weapon cases write 60000 into the same option-unit field, once on a launch weapon and
    // once on a plain one.
    auto weaponCase = [&](std::string what, int w) {
        const std::size_t wat = kGameFileHeaderSize + static_cast<std::size_t>(w) * W::kSize;
        cases.push_back({what, "weaponkd.dat", "weaponkd.dat record " + std::to_string(w),
                         "オプション時の兵器番号: 60000 names no unit",
                         [wat](Bytes& dat) { WriteU16(dat.data() + wat, W::kOptionUnit, 60000); }});
    };
    // When the table has no launch weapon, only the plain-weapon case is added.
    if (launcher >= 0) weaponCase("a launch weapon launching unit 60000", launcher);
    weaponCase("a plain weapon naming unit 60000", plain);
    cases.push_back(
        {"an unknown picture kind", "unitkind.dat", "unitkind.dat record 1",
         "dummy: picture kind 200", [](Bytes& dat) {
             // Record 1, the second unitkind record, gets kind type 0 and the value 200 in
             // kDummy29; the expected text names picture kind 200.
             dat[kGameFileHeaderSize + UnitKindRecord::kSize + UnitKindRecord::kKindType] = 0;
             dat[kGameFileHeaderSize + UnitKindRecord::kSize + UnitKindRecord::kDummy29] = 200;
         }});
    return cases;
}

}  // namespace zv::rules::testing
