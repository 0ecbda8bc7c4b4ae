#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Sjis.h"
#include "rules/context/GameContext.h"
#include "rules/context/RuleHelpers.h"
#include "rules/files/DatFile.h"
#include "rules/files/GameFileHeader.h"
#include "rules/files/MapFiles.h"
#include "rules/files/RuleTableCheck.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/RuleRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/RouteSearch.h"
#include "rules/testing/ImpossibleFiles.h"
#include "rules/testing/TempFolder.h"
#include "rules/troops/Placement.h"
#include "rules/troops/TroopMembers.h"
#include "tools/zvdata/ContentBuild.h"
#include "tools/zvdata/GameFileCheck.h"
#include "tools/zvdata/MapSource.h"
#include "tools/zvdata/OpeningSource.h"
#include "tools/zvdata/RuleSetCheck.h"

namespace zv::zvdata {
namespace {

using rules::TableDirectory;
using rules::TableId;
using rules::testing::TempFolder;

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const char* const kRuleFiles[] = {"landkind.dat", "mvcostkd.dat", "DefencDk.dat",
                                  "ActionKd.dat", "unitkind.dat", "weaponkd.dat",
                                  "sitekind.dat", "unitinfo.dat", "prokind.dat"};
const char* const kMaps[] = {"MAP00001.ddm", "MAP00002.ddm", "MAP00003.ddm", "MAP00004.ddm"};

// The default content as the build wrote it into the program directory (zvdata_content): the
// checks below read it instead of building it again for every test process.
class Content : public ::testing::Test {
  protected:
    static std::string Dir() { return std::string(ZV_PROGRAM_DIR) + "/"; }
    static std::vector<std::string> CorpsIn(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir + "USER")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("useFrc", 0) == 0 && entry.path().extension() == ".prm") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> Corps() { return CorpsIn(Dir()); }
};

// The build's own zvdata run is BuildContent into the program directory, and it fails on any file
// that does not pass the check as it is written: the build and the checks below read that output.
// What only a second build shows is proved on what it is about: what a killed build or game left
// goes when the build starts, and the maps come out the same bytes every build.
TEST_F(Content, BuildWritesEveryFileAndEachPassesTheCheck) {
    {
        TempFolder folder;
        TempFolder noData;
        // What a build or a game killed inside a write left goes when the build starts, also from
        // a folder the build writes nothing into; a build that finds no sources says so.
        const pid_t dead = ::fork();
        if (dead == 0) ::_exit(0);
        ::waitpid(dead, nullptr, 0);
        const std::string debris[] = {".prokind.dat." + std::to_string(dead) + ".8.tmp",
                                      "SAVE/.G1.ddg." + std::to_string(dead) + ".0.tmp"};
        for (const std::string& name : debris) folder.Put(name, std::vector<std::uint8_t>(4096, 7));
        const BuildReport report = BuildContent(noData.Path(), folder.Path());
        for (const std::string& name : debris)
            EXPECT_FALSE(std::filesystem::exists(folder.File(name))) << name;
        EXPECT_FALSE(report.ok);
        ASSERT_FALSE(report.problems.empty());
        EXPECT_NE(report.problems[0].find("cannot be read"), std::string::npos)
            << report.problems[0];
    }

    const std::string dir = Dir();
    const std::vector<std::string> corps = CorpsIn(dir);
    std::vector<std::string> files;
    for (const char* name : kRuleFiles) files.push_back(dir + name);
    for (const std::string& name : corps) files.push_back(dir + "USER/" + name);
    for (const char* name : kMaps) files.push_back(dir + "MAP/" + name);
    EXPECT_GE(corps.size(), 4u);
    ASSERT_FALSE(corps.empty());
    EXPECT_EQ(corps.front(), "useFrc00.prm");
    for (const std::string& file : files) {
        const FileCheck check = CheckGameFile(file);
        EXPECT_TRUE(check.ok) << file << ": " << (check.problems.empty() ? "" : check.problems[0]);
        EXPECT_FALSE(check.summary.empty());
    }
    // The maps compiled once more, the way the build does, give what the build wrote.
    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(dir), 1);
    TempFolder again;
    for (const char* name : kMaps) {
        SCOPED_TRACE(name);
        const std::string stem = std::filesystem::path(name).stem().string();
        const std::string source = stem + ".txt";
        const std::vector<std::uint8_t> text =
            ReadAll(std::string(ZV_SOURCE_DIR) + "/data/maps/" + source);
        ASSERT_FALSE(text.empty());
        std::string error;
        ASSERT_TRUE(CompileMap(tables, dir, source, std::string(text.begin(), text.end()), error))
            << error;
        EXPECT_TRUE(CheckMapTables(tables).empty());
        ASSERT_TRUE(rules::WriteMapFile(tables, again.File(name)).ok);
        EXPECT_EQ(again.Get(name), ReadAll(dir + "MAP/" + name));
    }
}

// The program directory the build writes holds every folder the game reads and writes, the ones
// nothing fills yet (SAVE) as well: a save goes where the list of saved games looks.
TEST_F(Content, ProgramDirectoryHoldsEveryFolderOfTheGame) {
    for (const char* folder : {"SAVE", "MAP", "USER", "Zv6open"}) {
        EXPECT_TRUE(std::filesystem::is_directory(Dir() + folder)) << Dir() << folder;
    }
}

TEST_F(Content, MapsLoadThroughTheGamesReaderWithTheirCountriesAndCorps) {
    struct Expect {
        const char* map;
        int countries;
        bool sea;
    };
    const Expect expects[] = {{"MAP00001.ddm", 2, false},
                              {"MAP00002.ddm", 3, true},
                              {"MAP00003.ddm", 4, true},
                              {"MAP00004.ddm", 4, false}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.map);
        TableDirectory tables;
        ASSERT_EQ(tables.LoadAllTables(Dir()), 1);
        const rules::FileStatus loaded =
            rules::LoadMapFromMapFolder(tables, rules::NoGameEvents(), Dir(), e.map);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_TRUE(CheckMapTables(tables).empty());

        rules::CountryCursor country(tables);
        rules::ForceCursor corps(tables, 5);
        int playing = 0;
        for (int c = 0; c < 4; ++c) {
            country.Select(c);
            if (!country.GetParticipation()) continue;
            ++playing;
            // The corps number names the corps file the slot holds, in the corps list's order.
            const std::string file = Corps()[country.GetSetting82()];
            TableDirectory probe;
            ASSERT_EQ(probe.LoadAllTables(Dir()), 1);
            rules::ForceCursor fromFile(probe, 5);
            fromFile.SelectSlot(5);
            ASSERT_TRUE(fromFile.LoadUserForceFile(Dir(), file.c_str()).ok);
            corps.SelectSlot(static_cast<std::uint8_t>(c));
            EXPECT_EQ(std::string(corps.GetName()), std::string(fromFile.GetName()));
            EXPECT_EQ(corps.GetAssignedFlag(), 1);
        }
        EXPECT_EQ(playing, e.countries);
        int seaHexes = 0;
        rules::HexCursor hex(tables);
        for (int h = 0; h < rules::kHexCount; ++h) {
            hex.Select(h);
            seaHexes += hex.GetLandKind() == 5;
        }
        EXPECT_EQ(seaHexes > 200, e.sea);
    }
}

// Every hold a unit of the default rule tables declares (its carry weight and, per equipment
// pack, the classes it takes) can take at least one unit of each of its classes: a unit that
// can be carried that way and weighs no more than the hold holds. A hold nothing fits is a
// promise the game never keeps (a boats' hold no boat could board, say).
TEST_F(Content, EveryHoldCanBeFilledBySomeUnitOfEachOfItsClasses) {
    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(Dir()), 1);
    const int unitCount = tables.GetTableRecordCount(TableId::UnitInfo);
    rules::UnitInfoCursor unit(tables);
    rules::UnitKindCursor kinds(tables);
    auto isUnit = [&](int u) {
        return unit.Select(static_cast<std::uint16_t>(u)) && kinds.Select(unit.GetUnitKind()) &&
               kinds.GetKindType() != 0xFF;
    };
    auto fits = [&](std::uint8_t cls, int capacity) {
        for (int u = 0; u < unitCount; ++u) {
            if (!isUnit(u)) continue;
            if ((unit.GetLoadableFlags() & cls) && unit.GetWeight() > 0 &&
                unit.GetWeight() <= capacity)
                return true;
        }
        return false;
    };
    int holds = 0;
    for (int c = 0; c < unitCount; ++c) {
        if (!isUnit(c)) continue;
        const std::string name = core::SjisToUtf8(unit.GetName());
        const int capacity = unit.GetCarryWeightTotal();
        for (int pack = 0; pack < 4; ++pack) {
            isUnit(c);
            if (unit.GetPackFuel(pack) == 0) continue;  // no such pack
            const std::uint8_t classes = unit.GetPackLoadFlags(pack);
            if (classes == 0 && capacity == 0) continue;
            ++holds;
            EXPECT_NE(classes, 0) << name << ": a carry weight of " << capacity
                                  << " with nothing it takes";
            for (int bit = 0; bit < 8; ++bit) {
                const auto cls = static_cast<std::uint8_t>(1 << bit);
                if (!(classes & cls)) continue;
                EXPECT_TRUE(fits(cls, capacity))
                    << name << " pack " << pack + 1 << ": no unit of class 0x" << std::hex
                    << int{cls} << std::dec << " fits its hold of " << capacity;
                isUnit(c);
            }
        }
    }
    EXPECT_GT(holds, 0);
}

// The computer players take sites with ground troops and fall with their headquarters, so on
// every default map the ground troops of each country must be able to walk from their capital to
// the capital of every country they are at war with.
TEST_F(Content, GroundTroopsReachEveryHostileCapital) {
    const char* const walkers[] = {"鉄牙 主力戦車", "歩兵小隊"};
    for (const char* map : kMaps) {
        SCOPED_TRACE(map);
        TableDirectory tables;
        ASSERT_EQ(tables.LoadAllTables(Dir()), 1);
        ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, rules::NoGameEvents(), Dir(), map).ok);
        rules::GameContext ctx(tables);
        ASSERT_EQ(ctx.RebuildHexOccupancy(), 1);  // as the game does after loading a map
        rules::RouteSearch search(tables, rules::RouteInstance::Map);
        search.LoadTerrain();

        std::array<int, 4> capital{};
        capital.fill(-1);
        rules::SiteCursor sites(tables);
        for (int s = 0; s < 200; ++s) {
            if (!sites.Select(s) || sites.GetKind() != 0 || sites.GetOwner() > 3) continue;
            std::uint16_t hex = 0;
            sites.GetHex(hex);
            capital[sites.GetOwner()] = hex;
        }
        // A ground troop of each country lends the search its country and its road-following.
        std::array<int, 4> groundTroop{};
        groundTroop.fill(-1);
        rules::TroopCursor troops(tables);
        for (std::uint16_t t = 0; t < 160; ++t) {
            if (!troops.Select(t) || !troops.GetRecord()->IsUsed() || !troops.IsOnMap()) continue;
            if (rules::CountHqMembers(troops) > 0) groundTroop[troops.GetCountry()] = t;
        }

        for (const char* walker : walkers) {
            SCOPED_TRACE(walker);
            rules::UnitInfoCursor units(tables);
            rules::MvcostKdCursor moves(tables);
            bool found = false;
            for (int u = 0; u < tables.GetTableRecordCount(TableId::UnitInfo) && !found; ++u) {
                found = units.Select(u) && core::SjisToUtf8(units.GetName()) == walker;
            }
            ASSERT_TRUE(found);
            ASSERT_TRUE(moves.Select(units.GetMoveCostKind()));
            std::array<std::uint8_t, 29> costs{};
            for (int k = 0; k < 29; ++k) costs[k] = moves.GetCost(k);

            for (int c = 0; c < 4; ++c) {
                if (capital[c] < 0) continue;
                ASSERT_GE(groundTroop[c], 0) << "country " << c;
                ASSERT_EQ(search.ComputeArea(ctx, static_cast<std::uint16_t>(groundTroop[c]),
                                             capital[c] & 0xFF, capital[c] >> 8, costs.data(), 1),
                          1);
                for (int h = 0; h < 4; ++h) {
                    if (h == c || capital[h] < 0 || rules::AreCountriesAllied(tables, c, h)) {
                        continue;
                    }
                    EXPECT_TRUE(search.IsReached(capital[h] & 0xFF, capital[h] >> 8))
                        << "country " << c << " cannot reach the capital of country " << h;
                }
            }
        }
    }
}

// A default map loaded for deployment: its troops gone (a player deploys a corps onto hexes the
// map's own troops would otherwise hold), the countries rich enough for any troop.
struct DeploymentMap {
    explicit DeploymentMap(const std::string& dir, const char* map) {
        loaded = tables.LoadAllTables(dir) == 1 &&
                 rules::LoadMapFromMapFolder(tables, rules::NoGameEvents(), dir, map).ok;
        if (!loaded) return;
        Clear();
        rules::CountryCursor country(tables);
        rules::HexCursor hex(tables);
        for (int c = 0; c < 4; ++c) {
            country.Select(c);
            country.SetFunds(1000000);
            playing[c] = country.GetParticipation() != 0;
        }
        for (int h = 0; h < rules::kHexCount; ++h) {
            hex.Select(h);
            sea += hex.GetLandKind() == 5;
        }
    }
    // Puts a troop of the one unit into the working force; its index there.
    std::uint16_t ForceTroopOf(int unit) {
        rules::ForceCursor force(tables);
        const std::uint16_t t = force.FindFreeTroopSlot();
        EXPECT_NE(t, rules::kNoTroop);
        force.SelectForceTroop(t);
        force.ResetCurrentTroop();
        force.SetSlotByte(0);
        force.SetCountry(5);
        force.SetHex(rules::kNoHex);
        rules::SetMemberUnit(force, 0, static_cast<std::int16_t>(unit));
        force.RefreshAltitudeClass();
        return t;
    }
    // The free hexes of country c's deployment area where the placement rule takes force troop n.
    std::vector<std::uint16_t> PlaceableHexes(rules::GameContext& ctx, std::uint16_t n, int c) {
        std::vector<std::uint16_t> found;
        rules::ForceCursor force(tables);
        rules::HexCursor hex(tables);
        for (int y = 0; y < rules::kMapSize; ++y) {
            for (int x = 0; x < rules::kMapSize; ++x) {
                const auto at = static_cast<std::uint16_t>(x | y << 8);
                hex.SelectXY(at);
                if (hex.GetCountry() != c || !ctx.SelectHexInfoXY(x, y) ||
                    ctx.GetHexTroopIndex() != rules::kNoTroop)
                    continue;
                force.SelectForceTroop(n);
                if (rules::PlacementTerrainAllows(ctx, force, x, y)) found.push_back(at);
            }
        }
        return found;
    }
    bool SeaMap() const { return sea > 200; }
    // No troop in the working force, none on the map.
    void Clear() {
        rules::TroopCursor(tables).ResetAllTroops();
        rules::GameContext(tables).RebuildHexOccupancy();
        rules::ForceCursor force(tables);
        force.SelectSlot(5);
        force.ClearForce();
    }

    TableDirectory tables;
    bool loaded = false;
    std::array<bool, 4> playing{};
    int sea = 0;
};

// The units a corps can hold: offered in the organisation dialog to some production type.
std::vector<int> CorpsUnits(TableDirectory& tables) {
    std::vector<int> units;
    rules::UnitInfoCursor unit(tables);
    rules::UnitKindCursor kind(tables);
    for (int u = 0; u < tables.GetTableRecordCount(TableId::UnitInfo); ++u) {
        if (!unit.Select(static_cast<std::uint16_t>(u)) || !kind.Select(unit.GetUnitKind())) continue;
        if (kind.GetKindType() == 0xFF || !(kind.GetClassFlags() & kClassOffered)) continue;
        bool offered = false;
        for (int k = 0; k < rules::kProductionTypeCount; ++k)
            offered |= rules::IsProductionTypePresent(tables, k) &&
                       (static_cast<std::uint32_t>(unit.GetProductionSides()) >> k & 1u);
        if (offered) units.push_back(u);
    }
    return units;
}

bool IsShip(TableDirectory& tables, int u) {
    rules::UnitInfoCursor unit(tables);
    unit.Select(static_cast<std::uint16_t>(u));
    return unit.GetAltitudeClass() == 4 || unit.GetAltitudeClass() == 5;
}

std::string HexText(std::uint16_t hex) {
    return std::to_string(hex & 0xFF) + "," + std::to_string(hex >> 8);
}

// Any corps may be given to any country, so every unit a corps can hold must find a hex in every
// country's deployment area of every default map that the placement rule takes it on (ships on
// the maps with a sea): a headquarters that fits nowhere leaves its corps unable to start.
TEST_F(Content, EveryUnitACorpsCanHoldDeploysInEveryCountrysArea) {
    for (const char* map : kMaps) {
        SCOPED_TRACE(map);
        DeploymentMap deploy(Dir(), map);
        ASSERT_TRUE(deploy.loaded);
        const std::vector<int> units = CorpsUnits(deploy.tables);
        ASSERT_FALSE(units.empty());
        for (std::uint8_t c = 0; c < 4; ++c) {
            if (!deploy.playing[c]) continue;
            rules::GameContextEnv env;
            env.playerCountry = c;
            rules::GameContext ctx(deploy.tables, env);
            for (int u : units) {
                if (IsShip(deploy.tables, u) && !deploy.SeaMap()) continue;
                rules::UnitInfoCursor unit(deploy.tables);
                unit.Select(static_cast<std::uint16_t>(u));
                const std::string name = core::SjisToUtf8(unit.GetName());
                const std::uint16_t n = deploy.ForceTroopOf(u);
                const std::vector<std::uint16_t> hexes = deploy.PlaceableHexes(ctx, n, c);
                if (hexes.empty()) {
                    ADD_FAILURE() << name << " fits no hex of country " << int{c} << "'s area";
                    deploy.Clear();
                    continue;
                }
                // The rule itself places it there, and the troop goes back into the corps.
                const std::uint16_t at = hexes.front();
                const int x = at & 0xFF, y = at >> 8;
                ASSERT_EQ(rules::PlaceUnitOnMap(ctx, nullptr, c, n,
                                                static_cast<std::uint32_t>(x | y << 16)),
                          1)
                    << name << " at " << HexText(at);
                ctx.SelectHexInfoXY(x, y);
                EXPECT_EQ(rules::RecoverTroop(ctx, nullptr, ctx.GetHexTroopIndex()), 1);
                deploy.Clear();
            }
        }
    }
}

// A ship placed in a deployment area can sail to wherever any country's ship of its kind can be
// placed, and every country can place one where any can: no water enclosed by land, a lake or a
// cove the map cut off, holds a fleet for the whole game. Reach is the game's own route search
// with the ship's move costs, other troops left aside.
TEST_F(Content, ShipsDeployOnlyOnWaterJoinedToEveryOthersDeploymentWater) {
    for (const char* map : kMaps) {
        SCOPED_TRACE(map);
        DeploymentMap deploy(Dir(), map);
        ASSERT_TRUE(deploy.loaded);
        // One ship of each movement kind stands for all of that kind.
        std::vector<int> ships;
        std::vector<std::uint16_t> kinds;
        rules::UnitInfoCursor unit(deploy.tables);
        for (int u : CorpsUnits(deploy.tables)) {
            if (!IsShip(deploy.tables, u)) continue;
            unit.Select(static_cast<std::uint16_t>(u));
            if (std::find(kinds.begin(), kinds.end(), unit.GetMoveCostKind()) != kinds.end()) continue;
            kinds.push_back(unit.GetMoveCostKind());
            ships.push_back(u);
        }
        ASSERT_FALSE(ships.empty());
        rules::RouteSearch search(deploy.tables, rules::RouteInstance::Map);
        search.LoadTerrain();
        for (int u : ships) {
            unit.Select(static_cast<std::uint16_t>(u));
            const std::string name = core::SjisToUtf8(unit.GetName());
            SCOPED_TRACE(name);
            // Where each country can place it.
            std::vector<std::pair<std::uint16_t, std::uint8_t>> water;
            for (std::uint8_t c = 0; c < 4; ++c) {
                if (!deploy.playing[c]) continue;
                rules::GameContextEnv env;
                env.playerCountry = c;
                rules::GameContext ctx(deploy.tables, env);
                const std::uint16_t n = deploy.ForceTroopOf(u);
                for (std::uint16_t at : deploy.PlaceableHexes(ctx, n, c)) water.emplace_back(at, c);
                deploy.Clear();
            }
            if (water.empty()) continue;  // a map without sea: no ship goes anywhere
            for (int c = 0; c < 4; ++c) {
                EXPECT_TRUE(!deploy.playing[c] ||
                            std::any_of(water.begin(), water.end(),
                                        [c](const auto& w) { return w.second == c; }))
                    << "country " << c << " has nowhere to place it where others can";
            }
            // Bodies of water joined by the ship's own movement, from a ship placed in each.
            std::vector<int> body(water.size(), -1);
            std::vector<std::vector<std::uint16_t>> bodies;
            for (std::size_t i = 0; i < water.size(); ++i) {
                if (body[i] >= 0) continue;
                const auto [at, c] = water[i];
                rules::GameContextEnv env;
                env.playerCountry = c;
                rules::GameContext ctx(deploy.tables, env);
                const std::uint16_t n = deploy.ForceTroopOf(u);
                const int x = at & 0xFF, y = at >> 8;
                ASSERT_EQ(rules::PlaceUnitOnMap(ctx, nullptr, c, n,
                                                static_cast<std::uint32_t>(x | y << 16)),
                          1)
                    << HexText(at);
                ctx.SelectHexInfoXY(x, y);
                const std::uint16_t ship = ctx.GetHexTroopIndex();
                ASSERT_EQ(search.ComputeArea(ctx, ship, x, y, nullptr, 1), 1);
                bodies.emplace_back();
                for (std::size_t j = 0; j < water.size(); ++j) {
                    const std::uint16_t other = water[j].first;
                    if (body[j] < 0 && search.IsReached(other & 0xFF, other >> 8)) {
                        body[j] = static_cast<int>(bodies.size()) - 1;
                        bodies.back().push_back(other);
                    }
                }
                ASSERT_GE(body[i], 0) << HexText(at) << " does not reach itself";
                deploy.Clear();
            }
            if (bodies.size() == 1) continue;
            const auto main = std::max_element(bodies.begin(), bodies.end(),
                                               [](const auto& a, const auto& b) { return a.size() < b.size(); });
            for (const auto& cut : bodies) {
                if (&cut == &*main) continue;
                std::string list;
                for (std::uint16_t at : cut) list += " " + HexText(at);
                ADD_FAILURE() << "cut off from the other " << main->size()
                              << " hexes where ships are placed:" << list;
            }
        }
    }
}

TEST_F(Content, ComputerCountriesHaveWhereToProduceTheirTemplates) {
    // Production puts aircraft on an own airport and ships in an own port, each within five
    // hexes of the capital and on the roads that make up the supply network.
    for (const char* map : kMaps) {
        SCOPED_TRACE(map);
        TableDirectory tables;
        ASSERT_EQ(tables.LoadAllTables(Dir()), 1);
        ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, rules::NoGameEvents(), Dir(), map).ok);
        rules::SiteCursor site(tables);
        rules::HexCursor hex(tables);
        rules::CountryCursor country(tables);
        bool seaMap = false;  // ships of a land map's corps are never produced
        for (int h = 0; h < rules::kHexCount; ++h) {
            hex.Select(h);
            seaMap |= hex.GetLandKind() == 5;
        }
        for (int c = 0; c < 4; ++c) {
            country.Select(c);
            if (!country.GetParticipation()) continue;
            std::uint16_t capital = rules::kNoHex;
            for (int s = 0; s < rules::kSiteCount; ++s)
                if (site.Select(s) && site.GetKind() == 0 && site.GetOwner() == c)
                    site.GetHex(capital);
            ASSERT_NE(capital, rules::kNoHex);
            auto nearSite = [&](int kind) {
                for (int s = 0; s < rules::kSiteCount; ++s) {
                    if (!site.Select(s) || site.GetKind() != kind || site.GetOwner() != c) continue;
                    std::uint16_t at = 0;
                    site.GetHex(at);
                    hex.SelectXY(at);
                    if (rules::HexDistance(capital & 0xFF, capital >> 8, at & 0xFF, at >> 8) <= 5 &&
                        hex.GetRoad() != 0xFF)
                        return true;
                }
                return false;
            };
            rules::ForceCursor corps(tables, static_cast<std::uint8_t>(c));
            corps.SelectSlot(static_cast<std::uint8_t>(c));
            for (int t = 0; t < rules::kForceTroopCount; ++t) {
                corps.SelectForceTroop(static_cast<std::uint16_t>(t));
                const rules::TroopRecord& troop = *corps.GetRecord();
                if (!troop.IsUsed() || !(troop.Flags() & rules::kTroopTemplate)) continue;
                const int altitude = troop.AltitudeClass();
                if (altitude == 1) {
                    EXPECT_TRUE(nearSite(4)) << "country " << c << ": no airport";
                }
                if ((altitude == 4 || altitude == 5) && seaMap) {
                    EXPECT_TRUE(nearSite(5)) << "country " << c << ": no port";
                }
            }
        }
    }
}

// Builds a damaged copy of one built file and checks it.
FileCheck CheckDamaged(const std::string& dir, const std::string& relative,
                       const std::function<void(std::vector<std::uint8_t>&)>& damage,
                       TempFolder& scratch) {
    std::filesystem::create_directories(scratch.Path() + "MAP");
    std::filesystem::create_directories(scratch.Path() + "USER");
    for (const char* name : kRuleFiles)
        std::filesystem::copy_file(dir + name, scratch.File(name),
                                   std::filesystem::copy_options::overwrite_existing);
    std::vector<std::uint8_t> bytes = ReadAll(dir + relative);
    damage(bytes);
    scratch.Put(relative, bytes);
    return CheckGameFile(scratch.File(relative));
}

TEST_F(Content, DamagedFilesAreRefusedWithAClearMessage) {
    using rules::ReadU16;
    using rules::WriteU16;
    using rules::WriteU32;
    const std::size_t header = rules::kDatHeaderBytes;
    // Offsets of the map images inside a map file.
    const std::size_t hexes = header + 300 + 344;
    const std::size_t sites = hexes + 32768;
    const std::size_t troops = sites + 1600;
    const std::size_t forces = troops + 66880;
    struct Case {
        const char* what;
        const char* file;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string expected;
        // The word the finding carries: whether the game refuses the file or plays on.
        const char* word = kRefused;
    };
    const Case cases[] = {
        // The game reads a cut table's missing bytes as zero: the last unit's spare and
        // special bytes here.
        {"truncated rule table", "unitinfo.dat", [](auto& b) { b.resize(b.size() - 5); },
         "unitinfo.dat: the body holds", kAccepted},
        {"rule table of the wrong kind", "weaponkd.dat",
         [](auto& b) { WriteU16(b.data(), 0, 101); },
         "weaponkd.dat: file kind 101, a weaponkd.dat has kind 104", kAccepted},
        {"count not matching the size", "sitekind.dat", [](auto& b) { WriteU16(b.data(), 2, 5); },
         "sitekind.dat"},
        {"land kinds short of 29", "landkind.dat",
         [](auto& b) {
             WriteU16(b.data(), 2, 28);
             WriteU32(b.data(), 4, 28 * 24);
             b.resize(header + 28 * 24);
         },
         "landkind.dat: 28 records, the table takes 29 to 29"},
        {"road and river swapped", "landkind.dat",
         [](auto& b) {
             std::vector<std::uint8_t> road(b.begin() + header + 13 * 24,
                                            b.begin() + header + 13 * 24 + 16);
             std::copy_n(b.begin() + header + 14 * 24, 16, b.begin() + header + 13 * 24);
             std::copy(road.begin(), road.end(), b.begin() + header + 14 * 24);
         },
         "landkind.dat record 13 (川), 地形名: terrain class 13 is 道路", kAccepted},
        {"a town where the capital belongs", "sitekind.dat",
         [](auto& b) { std::copy_n(b.begin() + header + 3 * 30, 16, b.begin() + header); },
         "sitekind.dat record 0 (町), 建物名: site kind 0 is 首都", kAccepted},
        {"unit naming no weapon", "unitinfo.dat",
         [](auto& b) { WriteU16(b.data(), header + 138 + 50, 900); }, "900 names no weapon"},
        // Read as a table of no records, which the set's check refuses.
        {"empty file", "prokind.dat", [](auto& b) { b.clear(); },
         "prokind.dat: 0 records, the game reads 32"},
        {"truncated map", "MAP/MAP00001.ddm", [](auto& b) { b.resize(b.size() / 2); },
         "MAP00001.ddm: 218889 bytes, a map has 437778"},
        {"map of the wrong kind", "MAP/MAP00001.ddm", [](auto& b) { WriteU16(b.data(), 0, 107); },
         "MAP00001.ddm: file kind 107, a map has kind 106"},
        {"site kind out of range", "MAP/MAP00002.ddm", [&](auto& b) { b[sites] = 9; },
         "site 0, kind: 9 is not 0-5"},
        {"site off the map", "MAP/MAP00002.ddm", [&](auto& b) { b[sites + 2] = 64; },
         "site 0, hex: 64,"},
        {"land kind out of range", "MAP/MAP00003.ddm", [&](auto& b) { b[hexes + 8 * 100] = 40; },
         "hex 36,1, land kind: 40 is no land kind"},
        {"road mask out of range", "MAP/MAP00003.ddm",
         [&](auto& b) { b[hexes + 8 * 100 + 1] = 0x40; }, "hex 36,1, road: mask 64"},
        {"troop unit out of range", "MAP/MAP00004.ddm",
         [&](auto& b) { WriteU16(b.data(), troops + 34, 5000); }, "unit 5000 does not exist"},
        {"troop in another country's block", "MAP/MAP00004.ddm",
         [&](auto& b) { b[troops + 25] = 2; }, "outside its block of forty", kAccepted},
        {"no headquarters left", "MAP/MAP00001.ddm",
         [&](auto& b) {
             for (int t = 0; t < 40; ++t) b[troops + 418 * t + 24] = 0xFF;
         },
         "青国の司令部が配置されていません。", kAccepted},
        {"corps troop with a bad member map", "MAP/MAP00001.ddm",
         [&](auto& b) { b[forces + 67174 + 294 + 214 + 16] = 9; }, "names member 9 of six"},
        {"corps of the wrong kind", "USER/useFrc00.prm",
         [](auto& b) { WriteU16(b.data(), 0, 106); },
         "useFrc00.prm: file kind 106, a corps file has kind 105"},
        {"truncated corps", "USER/useFrc01.prm", [](auto& b) { b.resize(4000); },
         "useFrc01.prm: 4000 bytes, a corps file has 67190"},
        {"corps of an unknown production type", "USER/useFrc02.prm",
         [&](auto& b) { WriteU16(b.data(), header + 288, 40); }, "production type: 40 is not 0-31"},
        // What no game writes, in a map's corps as in a corps file, and in its troops.
        {"map corps of production type 500", "MAP/MAP00001.ddm",
         [&](auto& b) { WriteU16(b.data(), forces + 2 * 67174 + 288, 500); },
         "MAP00001.ddm corps slot 2 header, production type: 500 is not 0-31"},
        {"map troop of picture 200", "MAP/MAP00004.ddm",
         [&](auto& b) { WriteU16(b.data(), troops + 382, 200); },
         "picture: 200 is no picture kind"},
        {"map troop facing 250", "MAP/MAP00004.ddm", [&](auto& b) { b[troops + 32] = 250; },
         "facing: 250 is no direction (0-5)"},
        {"corps troop of one member in every slot", "USER/useFrc03.prm",
         [&](auto& b) {
             for (int slot = 0; slot < 6; ++slot) b[header + 294 + 214 + 16 + slot] = 0;
         },
         "formation 0: maps member 0 twice"},
        {"corps member of strength 255", "USER/useFrc03.prm",
         [&](auto& b) { b[header + 294 + 34 + 2] = 255; },
         "member 0: strength 255 is more than a platoon's 8 machines"},
        {"corps pack beyond the four", "USER/useFrc03.prm",
         [&](auto& b) { b[header + 294 + 34 + 8] = 7; }, "pack 7 is not 0-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder scratch;
        const FileCheck check = CheckDamaged(Dir(), c.file, c.damage, scratch);
        EXPECT_FALSE(check.ok);
        bool found = false;
        for (const std::string& p : check.problems)
            found |= p.rfind(c.word, 0) == 0 && p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << "expected: " << c.word << "... " << c.expected << "\nfirst: "
                           << (check.problems.empty() ? "(none)" : check.problems[0]);
        // The game decides it the same way: a file it refuses is refused, one it plays is not.
        EXPECT_EQ(check.refused, std::string(c.word) == kRefused);
    }
}

// A map or corps file that goes on past its images checks as the file its images make, as the
// game reads it: the bytes past them are no part of it and are never read.
TEST_F(Content, LongerFilesCheckAsTheExactOnes) {
    for (const char* file : {"MAP/MAP00002.ddm", "USER/useFrc00.prm"}) {
        TempFolder exactFolder;
        const FileCheck exact = CheckDamaged(Dir(), file, [](auto&) {}, exactFolder);
        ASSERT_TRUE(exact.ok) << file;
        for (const std::size_t tail : {std::size_t(1), std::size_t(3000000)}) {
            SCOPED_TRACE(std::string(file) + " + " + std::to_string(tail));
            TempFolder scratch;
            const FileCheck longer = CheckDamaged(
                Dir(), file, [&](auto& b) { b.resize(b.size() + tail, 0xEE); }, scratch);
            EXPECT_TRUE(longer.ok) << (longer.problems.empty() ? "" : longer.problems[0]);
            EXPECT_FALSE(longer.refused);
            EXPECT_EQ(longer.summary, exact.summary);
            EXPECT_EQ(longer.problems, exact.problems);
        }
    }
}

// A corps file's member settings are read as any byte, by the game and by the check alike: the
// settings of every member of every troop beyond the organisation's choices find nothing.
TEST_F(Content, CorpsMemberSettingsOfAnyByteAreAccepted) {
    const std::size_t troops = rules::kDatHeaderBytes + rules::ForceRecord::kTroops;
    TempFolder clean;
    const FileCheck sound = CheckDamaged(Dir(), "USER/useFrc03.prm", [](auto&) {}, clean);
    ASSERT_TRUE(sound.ok) << (sound.problems.empty() ? "" : sound.problems[0]);
    for (const std::uint8_t value : {3, 9, 100, 200, 254}) {
        SCOPED_TRACE(int(value));
        TempFolder scratch;
        const FileCheck check = CheckDamaged(
            Dir(), "USER/useFrc03.prm",
            [&](auto& b) {
                for (int t = 0; t < rules::kForceTroopCount; ++t)
                    for (int m = 0; m < rules::kTroopMemberCount; ++m)
                        for (std::size_t at : {rules::TroopMember::kAttack, rules::TroopMember::kDefence})
                            for (std::size_t row : {0u, 1u})
                                b[troops + t * rules::kTroopRecordSize + rules::TroopRecord::kMembers +
                                  m * rules::kTroopMemberSize + at + row] = value;
            },
            scratch);
        EXPECT_TRUE(check.ok) << (check.problems.empty() ? "" : check.problems[0]);
        EXPECT_FALSE(check.refused);
    }
}

TEST_F(Content, SavedGameOfADefaultMapPassesAndAShortOneDoesNot) {
    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(Dir()), 1);
    // A map keeps troops 160-254 as they were; a game starts them empty.
    rules::GameContext(tables).ResetAllGameTables();
    ASSERT_TRUE(
        rules::LoadMapFromMapFolder(tables, rules::NoGameEvents(), Dir(), "MAP00003.ddm").ok);
    TempFolder scratch;
    std::filesystem::create_directories(scratch.Path() + "SAVE");
    for (const char* name : kRuleFiles)
        std::filesystem::copy_file(Dir() + name, scratch.File(name));
    const std::string save = scratch.File("SAVE/game01.ddg");
    ASSERT_TRUE(rules::WriteSaveGame(tables, rules::NoGameEvents(), save).ok);

    const FileCheck check = CheckGameFile(save);
    EXPECT_TRUE(check.ok) << (check.problems.empty() ? "" : check.problems[0]);
    EXPECT_NE(check.summary.find("saved game 群島戦線, 4 countries"), std::string::npos)
        << check.summary;

    // A save is checked record by record as a map is, not only its troops.
    std::vector<std::uint8_t> bytes = ReadAll(save);
    const std::size_t sites = 16 + 300 + 344 + 32768;
    for (const auto& [offset, value, expected] :
         {std::tuple{sites, std::uint8_t{9}, "site 0, kind: 9 is not 0-5"},
          std::tuple{std::size_t{16 + 300 + 25}, std::uint8_t{7}, "country 0, state: 7 is not 0-3"},
          std::tuple{std::size_t{16 + 280}, std::uint8_t{0},
                     "header, save kind: 0 is not 1 or 2"}}) {
        std::vector<std::uint8_t> bad = bytes;
        bad[offset] = value;
        scratch.Put("SAVE/bad.ddg", bad);
        const FileCheck badSave = CheckGameFile(scratch.File("SAVE/bad.ddg"));
        EXPECT_FALSE(badSave.ok) << expected;
        bool found = false;
        for (const std::string& p : badSave.problems)
            found |= p.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << expected;
    }

    // A save of single play goes on with the news log, held to the game's own checker: a record
    // as the rules post it passes, one of a kind no rule posts is refused.
    std::vector<std::uint8_t> withNews = bytes;
    withNews.resize(rules::kSaveFileWithNewsSize, rules::kNewsEmptySlot);
    std::uint8_t* news2 = withNews.data() + rules::kSaveFileSize + 2 * rules::kNewsRecordSize;
    std::fill_n(news2, rules::kNewsRecordSize, 0);
    scratch.Put("SAVE/news.ddg", withNews);
    const FileCheck soundNews = CheckGameFile(scratch.File("SAVE/news.ddg"));
    EXPECT_TRUE(soundNews.ok) << (soundNews.problems.empty() ? "" : soundNews.problems[0]);
    news2[rules::NewsRecord::kKind] = 200;
    scratch.Put("SAVE/news.ddg", withNews);
    const FileCheck badNews = CheckGameFile(scratch.File("SAVE/news.ddg"));
    EXPECT_TRUE(badNews.refused);
    ASSERT_EQ(badNews.problems.size(), 1u);
    EXPECT_EQ(badNews.problems[0], "refused: news.ddg news 2, kind: 200 is no news kind (0-10)");

    // In a save 0 is a person, 1 the computer and 2 a country out of the game.
    std::vector<std::uint8_t> two = bytes;
    for (int c = 0; c < 4; ++c) two[16 + 300 + 86 * c + 24] = std::uint8_t(c);
    scratch.Put("SAVE/two.ddg", two);
    const FileCheck twoCountries = CheckGameFile(scratch.File("SAVE/two.ddg"));
    EXPECT_NE(twoCountries.summary.find(", 3 countries,"), std::string::npos)
        << twoCountries.summary;
    // One person and one computer: two countries.
    const std::uint8_t codes[4] = {0, 1, 2, 2};
    for (int c = 0; c < 4; ++c) two[16 + 300 + 86 * c + 24] = codes[c];
    scratch.Put("SAVE/two.ddg", two);
    EXPECT_NE(CheckGameFile(scratch.File("SAVE/two.ddg")).summary.find(", 2 countries,"),
              std::string::npos);

    // A network save goes on past its images with bytes that are no part of it; a single-play
    // save that ends inside its news log is cut.
    std::vector<std::uint8_t> longer = bytes;
    longer.resize(rules::kSaveFileSize + 1000, 0xEE);
    rules::WriteU16(longer.data(), 16 + 280, 2);
    scratch.Put("SAVE/network.ddg", longer);
    const FileCheck network = CheckGameFile(scratch.File("SAVE/network.ddg"));
    EXPECT_TRUE(network.ok) << (network.problems.empty() ? "" : network.problems[0]);
    rules::WriteU16(longer.data(), 16 + 280, 1);
    scratch.Put("SAVE/single.ddg", longer);
    const FileCheck cut = CheckGameFile(scratch.File("SAVE/single.ddg"));
    ASSERT_FALSE(cut.problems.empty());
    EXPECT_EQ(cut.problems[0],
              "refused: single.ddg: 478664 bytes, a saved game has 477664 or 981664");

    bytes.resize(rules::kSaveFileSize - 1);
    scratch.Put("SAVE/game02.ddg", bytes);
    const FileCheck shortSave = CheckGameFile(scratch.File("SAVE/game02.ddg"));
    EXPECT_FALSE(shortSave.ok);
    ASSERT_FALSE(shortSave.problems.empty());
    EXPECT_EQ(shortSave.problems[0],
              "refused: game02.ddg: 477663 bytes, a saved game has 477664 or 981664");
}

// The content tool's check refuses every rule table set the game refuses at start-up, naming
// the same record and field: it runs the same checker.
TEST_F(Content, EveryImpossibleRuleTableSetIsRefused) {
    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(Dir()), 1);
    const auto cases = rules::testing::ImpossibleRuleTableSpoils(tables);
    ASSERT_GE(cases.size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder scratch;
        for (const char* name : kRuleFiles)
            std::filesystem::copy_file(Dir() + name, scratch.File(name));
        std::vector<std::uint8_t> bytes = ReadAll(Dir() + c.file);
        c.spoil(bytes);
        std::filesystem::remove(scratch.File(c.file));
        scratch.Put(c.file, bytes);
        const FileCheck check = CheckGameFile(scratch.File(c.file));
        EXPECT_FALSE(check.ok);
        bool found = false;
        for (const std::string& p : check.problems)
            found |= rules::testing::NamesRecord(p, c.record) && p.find(c.field) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << c.record << " ... " << c.field << "\nfirst: "
                           << (check.problems.empty() ? "(none)" : check.problems[0]);
    }
}

// The names of the rule tables hold any byte as they stand: a unit table whose every name holds
// a TAB, an escape sequence and DEL is taken by the check and by the game's start-up check.
TEST_F(Content, RuleTableNamesWithControlBytesAreTaken) {
    TempFolder scratch;
    for (const char* name : kRuleFiles) std::filesystem::copy_file(Dir() + name, scratch.File(name));
    std::vector<std::uint8_t> bytes = ReadAll(Dir() + "unitinfo.dat");
    const std::string text = rules::testing::kControlByteName;
    using U = rules::UnitInfoRecord;
    for (std::size_t at = rules::kGameFileHeaderSize; at + U::kSize <= bytes.size(); at += U::kSize)
        std::copy(text.begin(), text.end() + 1, bytes.begin() + std::ptrdiff_t(at + U::kName));
    std::filesystem::remove(scratch.File("unitinfo.dat"));
    scratch.Put("unitinfo.dat", bytes);
    const FileCheck check = CheckGameFile(scratch.File("unitinfo.dat"));
    EXPECT_TRUE(check.ok) << (check.problems.empty() ? "" : check.problems[0]);
    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(scratch.Path()), 1);
    rules::UnitInfoCursor unit(tables);
    ASSERT_TRUE(unit.Select(0));
    EXPECT_EQ(std::string(unit.GetName()), text);
    const auto refused = rules::RefuseImpossibleRuleTables(tables, scratch.Path());
    EXPECT_TRUE(refused.ok) << refused.error;
}

// A table dropped in among the default tables is checked with the set it makes: a launch weapon
// whose salvo times a unit's platoon is more than eight machines makes the set unplayable, and
// the table's own check says so as refused, though the finding is on the unit that fires it.
TEST_F(Content, ATableCheckedAloneIsRefusedForTheSetItMakesUnplayable) {
    TempFolder scratch;
    for (const char* name : kRuleFiles)
        std::filesystem::copy_file(Dir() + name, scratch.File(name));
    std::vector<std::uint8_t> weapons = ReadAll(Dir() + "weaponkd.dat");
    using W = rules::WeaponKdRecord;
    int launchers = 0;
    for (std::size_t at = rules::kDatHeaderBytes; at + W::kSize <= weapons.size(); at += W::kSize)
        if (rules::IsLaunchWeaponType(weapons[at + W::kWeaponType])) {
            weapons[at + W::kSalvo] = 255;
            ++launchers;
        }
    ASSERT_GT(launchers, 0);
    std::filesystem::remove(scratch.File("weaponkd.dat"));
    scratch.Put("weaponkd.dat", weapons);

    const FileCheck check = CheckGameFile(scratch.File("weaponkd.dat"));
    EXPECT_TRUE(check.refused);
    bool setRefused = false;
    for (const std::string& p : check.problems)
        setRefused |=
            p.starts_with(
                "refused: weaponkd.dat: its set beside it is refused: unitinfo.dat record ") &&
            p.find("machines (at most 8)") != std::string::npos;
    EXPECT_TRUE(setRefused) << (check.problems.empty() ? "(none)" : check.problems[0]);
    // The game's start-up refuses the same set.
    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(scratch.Path()), 1);
    EXPECT_FALSE(rules::RefuseImpossibleRuleTables(tables, scratch.Path()).ok);
}

// The title page's recorded game: a saved game the demonstration's reader takes, with a country
// a person plays (the computer helping) still in play, and the same bytes on every build.
TEST_F(Content, RecordedGameOfTheTitleIsASoundSaveAndTheSameEveryBuild) {
    OpeningSource source;
    std::string error;
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/data/opening/opn0001.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(ParseOpeningSource("opn0001.txt", text, source, error)) << error;

    const std::string file = Dir() + "Zv6open/opn0001.opn";
    const FileCheck check = CheckGameFile(file, Dir());
    EXPECT_TRUE(check.ok) << (check.problems.empty() ? "" : check.problems[0]);

    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(Dir()), 1);
    ASSERT_TRUE(rules::LoadOpeningData(tables, rules::NoGameEvents(), Dir(), "opn0001.opn").ok);
    rules::CountryCursor countries(tables);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        ASSERT_TRUE(countries.Select(c));
        // Only the shown country is a person's: the demonstration picks the first such one.
        EXPECT_EQ(countries.GetParticipation(), c == source.player ? 3 : 1) << c;
    }
    countries.Select(static_cast<int>(source.player));
    EXPECT_EQ(countries.GetState(), 1);

    source.file = "Zv6open/again.opn";
    ASSERT_TRUE(BuildOpeningGame(source, Dir(), error)) << error;
    EXPECT_TRUE(ReadAll(Dir() + "Zv6open/again.opn") == ReadAll(file));
}

TEST_F(Content, RecordedGameSourcesAreRefusedWithTheReason) {
    const std::string good = "file = Zv6open/x.opn\nmap = MAP00001.ddm\nseed = 1\nminutes = 2\nplayer = 0\n";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"map = MAP00001.ddm\nseed = 1\nminutes = 2\nplayer = 0\n", "x.txt: \"file\" is missing"},
        {good + "player = 4\n", "x.txt:6: unknown setting or bad value: player = 4"},
        {good + "minutes = 0\n", "x.txt:6: unknown setting or bad value: minutes = 0"},
        {good + "speed = 3\n", "x.txt:6: unknown setting or bad value: speed = 3"},
        {good + "just words\n", "x.txt:6: expected \"key = value\""},
    };
    for (const Case& c : cases) {
        OpeningSource source;
        std::string error;
        EXPECT_FALSE(ParseOpeningSource("x.txt", c.text, source, error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
    // Runs that cannot give a demonstration: a country the map leaves out, a map not built.
    OpeningSource source;
    std::string error;
    ASSERT_TRUE(ParseOpeningSource("x.txt", good, source, error)) << error;
    source.player = 3;
    EXPECT_FALSE(BuildOpeningGame(source, Dir(), error));
    EXPECT_NE(error.find("country 3 is no longer in play"), std::string::npos) << error;
    source.player = 0;
    source.map = "MAP09999.ddm";
    EXPECT_FALSE(BuildOpeningGame(source, Dir(), error));
    EXPECT_FALSE(std::filesystem::exists(Dir() + "Zv6open/x.opn"));
}

TEST_F(Content, FilesOtherThanGameFilesAreNamedAsSuch) {
    TempFolder scratch;
    scratch.Put("notes.txt", {'h', 'i'});
    scratch.Put("mystery.dat", {1, 2, 3});
    const std::pair<std::string, std::string> cases[] = {
        {scratch.File("notes.txt"),
         "notes.txt: not a game file (.dat, .ddm, .ddg, .prm, .wav or .mid)"},
        {scratch.File("mystery.dat"), "mystery.dat: not the name of one of the nine rule tables"},
        {scratch.File("absent.ddm"), "absent.ddm: cannot be read (no such file)"},
        {scratch.MakeDir("MAP01.ddm"), "MAP01.ddm: is a folder, not a file"},
    };
    for (const auto& [file, message] : cases) {
        const FileCheck check = CheckGameFile(file);
        EXPECT_FALSE(check.ok);
        ASSERT_EQ(check.problems.size(), 1u);
        EXPECT_EQ(check.problems[0], message);
    }
}

// A picture's findings carry the word of the game's own picture reader: one it reads is drawn as
// it is (a wrong colour shows as that colour), one it cannot read is drawn nowhere.
TEST_F(Content, PictureFindingsSayWhatTheGameDoesWithThem) {
    const std::string data = std::string(ZV_SOURCE_DIR) + "/data";
    const std::vector<std::uint8_t> good = ReadAll(Dir() + "uinfo_a.bmp");
    ASSERT_GT(good.size(), 54u + 1024u);
    const FileCheck sound = CheckPictureFile(Dir() + "uinfo_a.bmp", data);
    EXPECT_TRUE(sound.ok) << (sound.problems.empty() ? "" : sound.problems[0]);
    EXPECT_TRUE(sound.problems.empty());

    TempFolder scratch;
    std::vector<std::uint8_t> recoloured = good;
    recoloured[54 + 4 * 9] ^= 0x55;  // the blue of colour 9
    scratch.Put("uinfo_a.bmp", recoloured);
    const FileCheck drawn = CheckPictureFile(scratch.File("uinfo_a.bmp"), data);
    EXPECT_FALSE(drawn.ok);
    EXPECT_FALSE(drawn.refused);
    ASSERT_FALSE(drawn.problems.empty());
    EXPECT_EQ(drawn.problems[0].rfind("accepted: ", 0), 0u) << drawn.problems[0];
    EXPECT_NE(drawn.problems[0].find("colour 9 is"), std::string::npos) << drawn.problems[0];

    scratch.Put("uinfo_a.bmp", std::vector<std::uint8_t>(good.begin(), good.begin() + 40));
    const FileCheck cut = CheckPictureFile(scratch.File("uinfo_a.bmp"), data);
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(cut.refused);
    for (const std::string& problem : cut.problems)
        EXPECT_EQ(problem.rfind("refused: ", 0), 0u) << problem;
}

TEST_F(Content, MapWithoutRuleTablesAsksForThem) {
    TempFolder scratch;
    scratch.Put("MAP00001.ddm", ReadAll(Dir() + "MAP/MAP00001.ddm"));
    const FileCheck check = CheckGameFile(scratch.File("MAP00001.ddm"));
    ASSERT_FALSE(check.ok);
    EXPECT_NE(check.problems[0].find("no rule tables to check it against"), std::string::npos);
    // Given the rule tables, the same file passes.
    EXPECT_TRUE(CheckGameFile(scratch.File("MAP00001.ddm"), Dir()).ok);
}

}  // namespace
}  // namespace zv::zvdata
