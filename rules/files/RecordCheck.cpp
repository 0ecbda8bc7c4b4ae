#include "rules/files/RecordCheck.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/core/Ascii.h"
#include "platform/core/Sjis.h"
#include "rules/context/GameContext.h"
#include "rules/files/GameFileHeader.h"
#include "rules/files/GameFileIo.h"
#include "rules/files/RuleTableCheck.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapRecords.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/RuleCursors.h"
#include "rules/search/HexQueries.h"

namespace zv::rules {

namespace {

using H = ScenarioHeaderRecord;
using C = CountryRecord;
using S = SiteRecord;
using X = HexRecord;

bool IsWater(int landKind) {
    return landKind >= 3 && landKind <= 5;
}

std::string HexText(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

const TroopRecord& TroopIn(const std::uint8_t* troops, int t) {
    return *reinterpret_cast<const TroopRecord*>(troops +
                                                 static_cast<std::size_t>(t) * kTroopRecordSize);
}

// Where each table image of a file lies; null for a table the file does not hold.
const std::uint8_t* ImageOf(std::span<const std::uint8_t> file, std::span<const TableImage> images,
                            TableId table) {
    std::size_t at = kGameFileHeaderSize;
    for (const TableImage& image : images) {
        if (image.table == table)
            return at + image.bytes <= file.size() ? file.data() + at : nullptr;
        at += image.bytes;
    }
    return nullptr;
}

}  // namespace

GameStateView ViewOfFileImage(std::span<const std::uint8_t> file,
                              std::span<const TableImage> images, std::uint16_t troops, bool game) {
    GameStateView view;
    view.header = ImageOf(file, images, TableId::ScenarioHeader);
    view.countries = ImageOf(file, images, TableId::Country);
    view.hexes = ImageOf(file, images, TableId::Hex);
    view.sites = ImageOf(file, images, TableId::Site);
    view.troops = ImageOf(file, images, TableId::Troop);
    view.troopCount = view.troops ? troops : 0;
    view.endTroop = view.troopCount;
    view.forces = ImageOf(file, images, TableId::Force);
    view.endForce = view.forces ? kForceSlotCount : 0;
    view.game = game;
    view.saved = game;
    // A saved game of single play goes on with the news log.
    const std::size_t bytes = GameFileBytes(images);
    if (game && file.size() >= bytes + kNewsLogBytes) view.news = file.data() + bytes;
    return view;
}

namespace {

// Whether the conditions page shows the file's limits greyed: a saved game's always, a map's
// unless its rule word lets them be changed at game start.
bool LimitsFixed(const GameStateView& view) {
    return view.saved || !view.header ||
           !(ReadU16(view.header, H::kOptionWord) & kOptionChangeableAtStart);
}

void CheckHeader(const GameStateView& view, FileFindings& out) {
    const std::uint8_t* header = view.header;
    auto add = [&](FindingLevel level, const char* field, const std::string& message) {
        out.push_back({level, std::string("header, ") + field + ": " + message});
    };
    if (view.game && ReadU16(header, H::kSaveKind) != 1 && ReadU16(header, H::kSaveKind) != 2)
        add(kUnsound, "save kind",
            std::to_string(ReadU16(header, H::kSaveKind)) + " is not 1 or 2");
    // The clock's step brings any hour and minute back to a time of day within the hour.
    if (header[H::kHour] > 23 || header[H::kMinute] > 59)
        add(kUnsound, "clock",
            std::to_string(header[H::kHour]) + ":" + std::to_string(header[H::kMinute]) +
                " is no time of day");
    if (header[H::kDaytime] != (header[H::kHour] >= 6 && header[H::kHour] <= 17 ? 1 : 0))
        add(kUnsound, "daytime", "the flag does not match the hour");
    // The conditions page shows these limits and starts no game with one it refuses. Where the
    // player may type others there the page holds him to its range; fixed ones it would refuse
    // could never be started, though the file reads (the map editor opens it for repair).
    const FindingLevel level = LimitsFixed(view) ? kUnstartable : kUnsound;
    auto limit = [&](const char* field, long long value, const GameLimitRule& rule) {
        if (!rule.Takes(value))
            out.push_back({level, std::string("header, ") + field + ": " + std::to_string(value) +
                                      " (" + rule.refusal + ")",
                           rule.refusal});
    };
    limit("day limit", header[H::kDayLimit], kLastDayRule);
    limit("deploy limit", header[H::kDeployLimit], kDeployLimitRule);
    // The hour is never typed anew: a map whose rules may be changed keeps the file's too.
    if (!kLastHourRule.Takes(header[H::kHourLimit]))
        out.push_back({kUnstartable,
                       std::string("header, hour limit: ") + std::to_string(header[H::kHourLimit]) +
                           " (" + kLastHourRule.refusal + ")",
                       kLastHourRule.refusal});
}

void CheckCountries(const GameStateView& view, FileFindings& out) {
    for (int c = 0; c < kCountryCount; ++c) {
        const std::uint8_t* country = view.countries + static_cast<std::size_t>(c) * C::kSize;
        auto add = [&](FindingLevel level, const char* field, const std::string& message) {
            out.push_back({level, "country " + std::to_string(c) + ", " + field + ": " + message});
        };
        // Who plays a country: 1 in a map; a person, the computer or nobody in a game.
        if (country[C::kParticipation] > 3)
            add(kImpossible, "participation",
                std::to_string(country[C::kParticipation]) + " is not 0-3");
        // A map's states are set anew when its game starts.
        if (country[C::kState] > 3)
            add(view.game ? kImpossible : kUnsound, "state",
                std::to_string(country[C::kState]) + " is not 0-3");
        const std::uint8_t mask = country[C::kAllianceMask];
        if (!(mask >> c & 1) || mask > 0x0F)
            add(kUnsound, "alliance mask",
                std::to_string(mask) + " must hold the country itself and no more than four");
        // The conditions page shows the first country's production limit as the total of
        // troops and refuses what it cannot start; the game start gives every country the
        // page's total, so the others' are never played.
        const std::int32_t production = ReadS32(country, C::kProductionLimit);
        const FindingLevel level = c == 0 && LimitsFixed(view) ? kUnstartable : kUnsound;
        auto total = [&](const std::string& message, const char* refusal) {
            out.push_back({level,
                           "country " + std::to_string(c) + ", production limit: " + message +
                               " (" + refusal + ")",
                           refusal});
        };
        if (!kTotalTroopsRule.Takes(production)) {
            total(std::to_string(production), kTotalTroopsRule.refusal);
        } else if (view.header && ShownTotalTroops(production) < view.header[H::kDeployLimit] &&
                   kDeployLimitRule.Takes(view.header[H::kDeployLimit])) {
            total(std::to_string(production) + " is below the deploy limit " +
                      std::to_string(view.header[H::kDeployLimit]),
                  kTotalBelowDeployRefusal);
        }
        const std::pair<std::size_t, const char*> funds[] = {{C::kFunds, "funds"},
                                                             {C::kComputerFunds, "computer funds"}};
        for (const auto& [offset, field] : funds) {
            const std::int32_t value = ReadS32(country, offset);
            if (value > kMaxFunds || value < kLowestFunds)
                add(kImpossible, field,
                    std::to_string(value) + " is beyond the funds a country holds (" +
                        std::to_string(kLowestFunds) + " to " + std::to_string(kMaxFunds) + ")");
            else if (offset == C::kFunds && value < 0)
                add(kUnsound, field, "negative funds");
        }
    }
}

void CheckHexes(const TableDirectory& rules, const GameStateView& view, FileFindings& out) {
    const int landKinds = rules.GetTableRecordCount(TableId::LandKind);
    auto hex = [&](int x, int y) {
        return view.hexes + static_cast<std::size_t>(x + kMapSize * y) * X::kSize;
    };
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const std::uint8_t* h = hex(x, y);
            auto add = [&](FindingLevel level, const char* field, const std::string& message) {
                out.push_back({level, "hex " + HexText(x, y) + ", " + field + ": " + message});
            };
            if (landKinds > 0 && h[X::kLandKind] >= landKinds)
                add(kImpossible, "land kind",
                    std::to_string(h[X::kLandKind]) + " is no land kind (0-" +
                        std::to_string(landKinds - 1) + ")");
            if (h[X::kCountry] > 3 && h[X::kCountry] != kNoCountry)
                add(kImpossible, "country",
                    std::to_string(h[X::kCountry]) + " is no country (0-3, or 6 for none)");
            for (const std::size_t field : {X::kRoad, X::kRiver}) {
                const std::uint8_t bits = h[field];
                if (bits == 0xFF) continue;
                const char* what = field == X::kRoad ? "road" : "river";
                if (bits > 0x3F) {
                    add(kImpossible, what,
                        "mask " + std::to_string(bits) + " names more than the six directions");
                    continue;
                }
                for (int d = 0; d < kHexDirectionCount; ++d) {
                    if (!(bits >> d & 1)) continue;
                    std::uint16_t nx = 0, ny = 0;
                    const bool inside = HexNeighbourOf(x, y, d, nx, ny);
                    const std::uint8_t other = inside ? hex(nx, ny)[field] : 0;
                    // A river may run into water, where the map keeps no river.
                    if (field == X::kRiver && inside && IsWater(hex(nx, ny)[X::kLandKind]))
                        continue;
                    if (!inside || other == 0xFF || other > 0x3F || !(other >> ((d + 3) % 6) & 1))
                        add(kUnsound, what,
                            "leads toward direction " + std::to_string(d) +
                                " where it does not continue");
                }
            }
        }
    }
}

// Whether country c takes part: 1 in a map; in a game anything but 2.
bool TakesPart(const GameStateView& view, int c) {
    if (!view.countries || c < 0 || c > 3) return true;
    const std::uint8_t p =
        view.countries[static_cast<std::size_t>(c) * C::kSize + C::kParticipation];
    return view.game ? p != 2 : p != 0;
}

void CheckSites(const GameStateView& view, FileFindings& out) {
    std::vector<int> siteAt(kHexCount, -1);
    for (int s = 0; s < kSiteCount; ++s) {
        const std::uint8_t* site = view.sites + static_cast<std::size_t>(s) * S::kSize;
        auto add = [&](FindingLevel level, const char* field, const std::string& message) {
            out.push_back({level, "site " + std::to_string(s) + ", " + field + ": " + message});
        };
        if (site[S::kKind] == kFreeSite) continue;
        if (site[S::kKind] >= kSiteKindCount)
            add(kImpossible, "kind", std::to_string(site[S::kKind]) + " is not 0-5");
        if (site[S::kOwner] > kNeutralCountry)
            add(kImpossible, "owner",
                std::to_string(site[S::kOwner]) + " is no country (0-3, or 4 for none)");
        if (site[S::kX] >= kMapSize || site[S::kY] >= kMapSize) {
            add(kImpossible, "hex", HexText(site[S::kX], site[S::kY]) + " is off the map");
            continue;
        }
        // A hex holds one site.
        const int cell = site[S::kX] + kMapSize * site[S::kY];
        if (siteAt[cell] >= 0)
            add(kImpossible, "hex",
                HexText(site[S::kX], site[S::kY]) + " holds site " + std::to_string(siteAt[cell]) +
                    " already");
        siteAt[cell] = s;
        if (view.hexes &&
            IsWater(view.hexes[static_cast<std::size_t>(cell) * X::kSize + X::kLandKind]))
            add(kUnsound, "hex", "stands on water");
        if (site[S::kOwner] < 4 && !TakesPart(view, site[S::kOwner]))
            add(kUnsound, "owner", "a country that does not take part");
    }
}

// A troop-mark picture of a news record: 12 x country + picture kind, the picture a
// transformation leaves when no member turned (100) counting as a picture kind.
bool IsNewsMark(std::uint16_t icon) {
    const int marks = kPictureKindCount * kCountryCount;
    return icon < marks || (icon >= kUnturnedPicture && icon < kUnturnedPicture + marks);
}

// The sites of the news pictures: owner 0-4 x 6 + site kind.
constexpr int kNewsSiteIcons = (kNeutralCountry + 1) * kSiteKindCount;
// The orders a news of kind 0 names.
constexpr int kNewsOrderNames = 13;

// The news log: what the rules post, as the news window and the result window list it. No game
// writes a record outside these ranges; the lists would show times and places of stray bytes.
// The names it keeps and the fight an attack's news keeps are taken as they stand: the lists and
// the fight panes draw the names as they are and clip every number to their own tables.
void CheckNews(const GameStateView& view, FileFindings& out) {
    for (std::size_t i = 0; i < kNewsTableCount; ++i) {
        const auto& news = *reinterpret_cast<const NewsRecord*>(view.news + i * kNewsRecordSize);
        if (news.IsEmptySlot()) continue;
        auto add = [&](const char* field, const std::string& message) {
            out.push_back(
                {kImpossible, "news " + std::to_string(i) + ", " + field + ": " + message});
        };
        const int kind = news.Kind();
        if (kind >= kNewsKindCount) {
            add("kind", std::to_string(kind) + " is no news kind (0-" +
                            std::to_string(kNewsKindCount - 1) + ")");
            continue;
        }
        if (news.TimeHours() > kLastNewsHour || news.Minute() > 59)
            add("time", "day " + std::to_string(news.TimeHours() / 24) + " " +
                            std::to_string(news.TimeHours() % 24) + ":" +
                            std::to_string(news.Minute()) + " is no time of the game clock");
        // The hex of the troop concerned; a troop that waits off the map has none.
        const bool noHex = news.HexX() == 0xFF && news.HexY() == 0xFF;
        if (!noHex && (news.HexX() >= kMapSize || news.HexY() >= kMapSize))
            add("hex", HexText(news.HexX(), news.HexY()) + " is off the map");
        if (news.Country() >= kCountryCount)
            add("country", std::to_string(news.Country()) + " is no country (0-3)");
        const bool fight = kind == kNewsAttacked || kind == kNewsWasAttacked;
        const bool two = fight || kind == kNewsBoarded || kind == kNewsLaunched;
        if (news.FirstTroop() >= kTroopTableLimit)
            add("first troop", std::to_string(news.FirstTroop()) + " is no troop (0-254)");
        if (two && news.SecondTroop() >= kTroopTableLimit)
            add("second troop", std::to_string(news.SecondTroop()) + " is no troop (0-254)");
        // A side of a fight the player has not identified has no picture.
        auto checkMark = [&](const char* field, std::uint16_t icon) {
            if (!IsNewsMark(icon) && !(fight && icon == kNewsUnidentified))
                add(field, std::to_string(icon) + " is no troop picture");
        };
        checkMark("first picture", news.FirstIcon());
        if (kind == kNewsBombing) {
            if (news.SecondIcon() >= kNewsSiteIcons)
                add("second picture", std::to_string(news.SecondIcon()) + " is no site picture");
        } else if (two || kind == kNewsTransformed) {
            checkMark("second picture", news.SecondIcon());
        }
        if (kind == kNewsGoalReached && news.SubIndex() >= kNewsOrderNames)
            add("order", std::to_string(news.SubIndex()) + " is no order (0-12)");
        if ((kind == kNewsOccupied || kind == kNewsSiteTaken) && news.SubIndex() >= kNewsSiteIcons)
            add("site", std::to_string(news.SubIndex()) + " is no site picture");
    }
}

// The carriers of a troop lead to one that is carried by none.
bool EndsInCarrier(const GameStateView& view, int t) {
    int steps = 0;
    std::uint16_t carrier = TroopIn(view.troops, t).Carrier();
    while (carrier != kNoTroop) {
        if (carrier >= view.troopCount || ++steps > view.troopCount) return false;
        carrier = TroopIn(view.troops, carrier).Carrier();
    }
    return true;
}

void CheckTroops(const TableDirectory& rules, const GameStateView& view, FileFindings& out) {
    std::vector<int> troopAt(kHexCount, -1);
    for (int t = view.firstTroop; t < view.endTroop && t < view.troopCount; ++t) {
        const TroopRecord& troop = TroopIn(view.troops, t);
        if (!troop.IsUsed()) continue;
        CheckTroopRecord(rules, troop, "troop", false, t, out);
        auto add = [&](FindingLevel level, const char* field, const std::string& message) {
            out.push_back({level, "troop " + std::to_string(t) + ", " + field + ": " + message});
        };
        const int x = troop.Hex() & 0xFF, y = troop.Hex() >> 8;
        if (troop.Hex() == kNoHex) {
            // During a game a troop may wait off the map, but never with the on-map flag.
            if (!view.game || (troop.Flags() & kTroopOnMap)) add(kUnsound, "hex", "on no hex");
            continue;
        }
        if (x >= kMapSize || y >= kMapSize) {
            add(kImpossible, "hex", HexText(x, y) + " is off the map");
            continue;
        }
        if (troop.Carrier() != kNoTroop) {
            const std::uint16_t carrier = troop.Carrier();
            if (carrier >= view.troopCount) {
                add(kImpossible, "carrier", std::to_string(carrier) + " is no troop");
                continue;
            }
            if (!EndsInCarrier(view, t)) {
                add(kImpossible, "carrier", "its carriers carry each other in a ring");
                continue;
            }
            const TroopRecord& host = TroopIn(view.troops, carrier);
            if (!host.IsUsed() || host.Hex() != troop.Hex() || !(troop.Flags() & kTroopAboard) ||
                !(host.Flags() & kTroopCarrying))
                add(kUnsound, "carrier", "aboard a carrier that does not carry it");
            continue;
        }
        if (!(troop.Flags() & kTroopOnMap)) add(kUnsound, "flags", "lacks the on-map flag");
        // A hex holds one troop; launched parts fly over the others, and a troop requested
        // for a hex stands on none yet.
        if (t < kMapTroopCount && (troop.Flags() & kTroopOnMap)) {
            const int cell = x + kMapSize * y;
            if (troopAt[cell] >= 0)
                add(kImpossible, "hex",
                    HexText(x, y) + " holds troop " + std::to_string(troopAt[cell]) + " already");
            troopAt[cell] = t;
        }
        if (troop.Country() < 4 && !TakesPart(view, troop.Country()))
            add(kUnsound, "country", "its country does not take part");
    }
}

}  // namespace

void CheckTroopRecord(const TableDirectory& rules, const TroopRecord& troop,
                      const std::string& where, bool inCorps, int index, FileFindings& out) {
    if (!troop.IsUsed()) return;
    // Named only when there is something to say: most records are sound.
    auto at = [&] {
        const std::string name = core::EscapeControls(core::SjisToUtf8(
            std::string(ReadText(troop.data(), TroopRecord::kName, TroopRecord::kNameSize))));
        return where + " " + std::to_string(index) + (name.empty() ? "" : " (" + name + ")") + ", ";
    };
    auto add = [&](FindingLevel level, const std::string& field, const std::string& message) {
        out.push_back({level, at() + field + ": " + message});
    };
    if (troop.SlotByte() > 5)
        add(kUnsound, "mode", std::to_string(troop.SlotByte()) + " is not 0-5");
    // The picture is the picture kind of one of its units, or what a transformation that turned
    // no member leaves; the map, the lists and the news draw nothing for any other number.
    if (troop.Icon() >= kPictureKindCount && troop.Icon() != kUnturnedPicture)
        add(kImpossible, "picture",
            std::to_string(troop.Icon()) + " is no picture kind (0-" +
                std::to_string(kPictureKindCount - 1) + ")");
    // The moves and launches turn a troop to one of the six directions.
    const std::uint8_t facing = troop.bytes[TroopRecord::kCommandByte];
    if (facing >= kHexDirectionCount)
        add(kImpossible, "facing", std::to_string(facing) + " is no direction (0-5)");
    // The altitude class of one of its units, 0 before it has any.
    if (troop.AltitudeClass() > kMaxAltitudeClass)
        add(kImpossible, "altitude class",
            std::to_string(troop.AltitudeClass()) + " is no altitude class (0-" +
                std::to_string(kMaxAltitudeClass) + ")");
    const int country = troop.Country();
    if (inCorps) {
        // The corps editor leaves a new troop's country as the free slot had it (255); the
        // placement gives a troop its country, so the byte is never read.
        if (country != 5) add(kUnsound, "country", "a corps troop has country 5");
        // A requested troop names the hex it will appear on; a template keeps the hex of its
        // last request once the troop was produced from it, as every saved game shows.
        if (troop.Hex() != kNoHex && !(troop.Flags() & (kTroopReinforcement | kTroopTemplate)))
            add(kUnsound, "hex", "a corps troop stands on no hex");
    } else if (country > 3) {
        add(kImpossible, "country", std::to_string(country) + " is no country (0-3)");
    } else if (index < kMapTroopCount && country != index / kTroopsPerCountry) {
        add(kUnsound, "country", std::to_string(country) + " outside its block of forty");
    }
    const int formation = troop.CurrentFormation();
    if (formation >= kTroopFormationCount) {
        add(kImpossible, "formation", std::to_string(formation) + " is not 0-3");
        return;
    }
    for (int f = 0; f < kTroopFormationCount; ++f) {
        bool seen[kTroopMemberCount] = {}, told[kTroopMemberCount] = {};
        for (int slot = 0; slot < kFormationSlotCount; ++slot) {
            const int m = troop.Formation(f).MemberMap(slot);
            const std::string field = "formation " + std::to_string(f);
            if (m == kEmptyMapEntry) continue;
            if (m >= kTroopMemberCount) {
                add(kImpossible, field,
                    "slot " + std::to_string(slot) + " names member " + std::to_string(m) +
                        " of six");
            } else if (seen[m]) {
                if (told[m]) continue;
                told[m] = true;
                // The corps editor and the rules place a member in one slot of a formation: a
                // second slot would field, price and count the unit twice.
                add(kImpossible, field, "maps member " + std::to_string(m) + " twice");
            } else {
                seen[m] = true;
            }
        }
    }
    UnitInfoCursor unit(rules);
    UnitKindCursor kind(rules);
    int present = 0;
    // Without unit tables (a tool's or a test's world) the members have nothing to be held to.
    const bool units = rules.GetTableRecordCount(TableId::UnitInfo) > 0;
    for (int m = 0; units && m < kTroopMemberCount; ++m) {
        const TroopMember& member = troop.Member(m);
        if (!member.IsPresent()) continue;
        const std::string which = "member " + std::to_string(m);
        if (member.Unit() < 0 || !unit.Select(member.Unit())) {
            add(kImpossible, which, "unit " + std::to_string(member.Unit()) + " does not exist");
            continue;
        }
        if (!kind.Select(unit.GetUnitKind()) || kind.GetKindType() == kKindTypeEmpty) {
            add(kImpossible, which, "unit " + std::to_string(member.Unit()) + " is a reserved row");
            continue;
        }
        for (int slot = 0; slot < kFormationSlotCount; ++slot)
            if (troop.Formation(formation).MemberMap(slot) == m) {
                ++present;
                break;
            }
        // A platoon has at most eight machines; a transformation keeps the strength of the form
        // it leaves, so a member may hold more than its unit's own platoon. Only a launched part
        // carries the machines of a whole salvo (its strength is any byte).
        const int most = std::max<int>(kMaxPlatoonStrength, unit.GetMaxStrength());
        if (member.Strength() > most && !(troop.Flags() & kTroopLaunchedPart))
            add(kImpossible, which,
                "strength " + std::to_string(member.Strength()) + " is more than a platoon's " +
                    std::to_string(most) + " machines");
        else if (member.Strength() > unit.GetMaxStrength())
            add(kUnsound, which,
                "strength " + std::to_string(member.Strength()) + " above " +
                    std::to_string(unit.GetMaxStrength()));
        if (member.Durability() > unit.GetDurabilityPerUnit() * unit.GetMaxStrength())
            add(kUnsound, which, "durability above full");
        if (member.Pack() >= kPackCount) {
            add(kImpossible, which, "pack " + std::to_string(member.Pack()) + " is not 0-3");
            continue;
        }
        if (unit.GetPackFuel(member.Pack()) == 0) {
            add(kUnsound, which, "pack " + std::to_string(member.Pack()) + " cannot be chosen");
            continue;
        }
        for (int w = 0; w < kWeaponSlotCount; ++w)
            if (member.Ammo(w) > unit.GetPackAmmo(member.Pack(), w))
                add(kUnsound, which,
                    "ammunition of weapon " + std::to_string(w + 1) + " above its pack's");
    }
    if (units && present == 0)
        add(kUnsound, "members", "a used troop has no member in its current formation");
}

FileFindings CheckGameState(const TableDirectory& rules, const GameStateView& view) {
    FileFindings out;
    if (view.header) CheckHeader(view, out);
    if (view.countries) CheckCountries(view, out);
    if (view.hexes) CheckHexes(rules, view, out);
    if (view.sites) CheckSites(view, out);
    if (view.troops) CheckTroops(rules, view, out);
    for (int slot = view.firstForce; view.forces && slot < view.endForce; ++slot) {
        const auto& force = *reinterpret_cast<const ForceRecord*>(
            view.forces + static_cast<std::size_t>(slot) * kForceRecordSize);
        const std::string lead = "corps slot " + std::to_string(slot) + " ";
        CheckCorpsHeader(rules, force, lead, out);
        for (int t = 0; t < kForceTroopCount; ++t)
            CheckTroopRecord(rules, force.Troop(static_cast<std::size_t>(t)), lead + "troop", true,
                             t, out);
    }
    if (view.news) CheckNews(view, out);
    return out;
}

void CheckCorpsHeader(const TableDirectory& rules, const ForceRecord& force,
                      const std::string& lead, FileFindings& out) {
    // The type names one of the 32 production types; one whose record is absent is still read.
    const int type = force.ProductionType();
    if (type >= kProductionTypeCount)
        out.push_back({kImpossible,
                       lead + "header, production type: " + std::to_string(type) + " is not 0-31"});
    else if (!IsProductionTypePresent(rules, type))
        out.push_back({kUnsound, lead + "header, production type: " + std::to_string(type) +
                                     " is no production type"});
}

FileFindings CheckCorpsRecord(const TableDirectory& rules, const ForceRecord& force,
                              const std::string& where) {
    FileFindings out;
    const std::string lead = where.empty() ? "" : where + " ";
    const std::string corpsName = core::SjisToUtf8(
        std::string(ReadText(force.data(), ForceRecord::kName, ForceRecord::kNameSize)));
    if (corpsName.empty()) out.push_back({kUnsound, lead + "header, name: the corps has no name"});
    CheckCorpsHeader(rules, force, lead, out);
    int hq = 0;
    UnitInfoCursor unit(rules);
    for (int t = 0; t < kForceTroopCount; ++t) {
        const TroopRecord& troop = force.Troop(static_cast<std::size_t>(t));
        CheckTroopRecord(rules, troop, lead + "troop", true, t, out);
        if (!troop.IsUsed() || (troop.Flags() & kTroopTemplate)) continue;
        for (int m = 0; m < kTroopMemberCount; ++m)
            if (troop.Member(m).IsPresent() && unit.Select(troop.Member(m).Unit()) &&
                unit.GetUnitKind() == kKindHeadquarters) {
                ++hq;
                break;
            }
    }
    if (hq == 0) out.push_back({kUnsound, lead + "corps: no headquarters troop to deploy"});
    return out;
}

GameStateView ViewOfMapImage(std::span<const std::uint8_t> file) {
    return ViewOfFileImage(file, kMapFileImages, kMapTroopCount, false);
}

GameStateView ViewOfSaveImage(std::span<const std::uint8_t> file) {
    return ViewOfFileImage(file, kSaveFileImages, kTroopTableLimit, true);
}

GameStateView ViewOfTables(const TableDirectory& tables, bool save, bool news) {
    GameStateView view;
    view.header = tables.GetTableBase(TableId::ScenarioHeader);
    view.countries = tables.GetTableBase(TableId::Country);
    view.hexes = tables.GetTableBase(TableId::Hex);
    view.sites = tables.GetTableBase(TableId::Site);
    view.troops = tables.GetTableBase(TableId::Troop);
    view.troopCount = save ? kTroopTableLimit : kMapTroopCount;
    view.endTroop = view.troopCount;
    view.forces = tables.GetTableBase(TableId::Force);
    view.endForce = kForceSlotCount;
    view.game = save;
    view.saved = save;
    if (save && news) view.news = tables.GetTableBase(TableId::News);
    return view;
}

std::string CorpsFileRefusalWords(const TableDirectory* tables, const std::string& path) {
    std::vector<std::uint8_t> image;
    if (!ReadFileHead(path, kCorpsFileSize, image)) return "ファイルを開けません";
    if (PeekFileKind(image) != kCorpsFileKind) return "軍団ファイルではありません";
    if (image.size() < kCorpsFileSize) return "ファイルの大きさが軍団ファイルと違います";
    if (!tables) return "読み込めないデータがあります";
    const auto& force =
        *reinterpret_cast<const ForceRecord*>(image.data() + kGameFileHeaderSize);
    for (const FileFinding& f : CheckCorpsRecord(*tables, force, "")) {
        if (f.level != FindingLevel::Impossible) continue;
        if (f.text.starts_with("header, production")) return "生産タイプが正しくありません";
        int troop = -1;
        if (std::sscanf(f.text.c_str(), "troop %d", &troop) == 1 && troop >= 0 &&
            troop < kForceTroopCount) {
            const TroopRecord& t = force.Troop(static_cast<std::size_t>(troop));
            const std::string name(ReadText(t.data(), TroopRecord::kName,
                                                   TroopRecord::kNameSize));
            if (name.empty())
                return std::to_string(troop + 1) + "番目の部隊に扱えないデータがあります";
            return "部隊「" + core::SjisToUtf8(name) + "」に扱えないデータがあります";
        }
        break;
    }
    return "扱えないデータがあります";
}


}  // namespace zv::rules
