// Automatic deployment over the default maps and corps of the content build: every troop it
// places stands on a hex of its country's deployment area that its members may stand on, the
// country pays exactly the troops placed, at most one headquarters stands, and the same start
// gives the same result.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "organize/AutoDeploy.h"
#include "rules/context/GameContext.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/MapFiles.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapCursors.h"
#include "rules/records/RuleRecords.h"
#include "rules/troops/Placement.h"
#include "rules/troops/TroopMembers.h"

namespace zv::organize {
namespace {

using rules::ForceCursor;
using rules::GameContext;
using rules::TableDirectory;
using rules::TroopCursor;

class CountingEvents : public rules::GameEvents {
  public:
    bool PlacementMessage(const char* text, bool) override {
        messages.emplace_back(text);
        return false;
    }
    std::vector<std::string> messages;
};

const char* const kMaps[] = {"MAP00001.ddm", "MAP00002.ddm", "MAP00003.ddm", "MAP00004.ddm"};
const char* const kCorps[] = {"useFrc00.prm", "useFrc01.prm", "useFrc02.prm", "useFrc03.prm",
                              "useFrc04.prm", "useFrc05.prm", "useFrc06.prm"};

// A default map with its occupancy built, the country's troops taken back into its corps
// (and, when `corps` is given, that corps file in the country's slot).
struct World {
    TableDirectory tables;
    CountingEvents events;
    rules::ForceWorkspace workspace;
    std::unique_ptr<GameContext> ctx;

    void Load(const char* map, std::uint8_t country, const char* corps) {
        ASSERT_TRUE(tables.LoadAllTables(ZV_PROGRAM_DIR "/")) << tables.LastError();
        ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, events, ZV_PROGRAM_DIR, map)) << map;
        ctx = std::make_unique<GameContext>(tables, rules::GameContextEnv{&events, country});
        ctx->RebuildHexOccupancy();
        rules::RecoverAllTroops(*ctx, &workspace, country);
        if (corps) {
            ForceCursor force(tables, country);
            force.SelectSlot(country);
            ASSERT_TRUE(force.LoadUserForceFile(ZV_PROGRAM_DIR, corps)) << corps;
        }
        events.messages.clear();
    }

    std::vector<std::uint8_t> Fingerprint() {
        std::vector<std::uint8_t> bytes;
        TroopCursor troops(tables);
        for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
            troops.Select(t);
            const std::uint8_t* r = troops.GetRecord()->bytes.data();
            bytes.insert(bytes.end(), r, r + rules::kTroopRecordSize);
        }
        ForceCursor force(tables);
        for (std::uint8_t c = 0; c < 4; ++c) {
            force.SelectSlot(c);
            const std::uint8_t* f = force.GetForceRecord()->data();
            bytes.insert(bytes.end(), f, f + rules::kForceRecordSize);
        }
        rules::CountryCursor countries(tables);
        for (std::uint8_t c = 0; c < 4; ++c) {
            countries.Select(c);
            const std::int32_t funds = countries.GetFunds();
            const auto* p = reinterpret_cast<const std::uint8_t*>(&funds);
            bytes.insert(bytes.end(), p, p + sizeof funds);
        }
        return bytes;
    }
};

struct Usable {
    int troops = 0;
    std::int64_t price = 0;
};

Usable CountUsable(TableDirectory& tables, std::uint8_t country) {
    ForceCursor force(tables, country);
    force.SelectSlot(country);
    Usable u;
    for (std::uint16_t n = 0; n < rules::kForceTroopCount; ++n) {
        if (!force.SelectForceTroop(n) || !force.HasMembers()) continue;
        if (force.GetStateFlags() & rules::kTroopTemplate) continue;
        ++u.troops;
    }
    return u;
}

int CountHqOnMap(TableDirectory& tables, std::uint8_t country) {
    TroopCursor troops(tables);
    int hq = 0;
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
        if (troops.Select(t) && troops.GetCountry() == country && troops.HasMembers() &&
            rules::CountHqMembers(troops) > 0)
            ++hq;
    }
    return hq;
}

// Checks every troop of `country` placed since `before` (troop records that were free) and
// returns how many there are.
int CheckPlaced(World& w, std::uint8_t country, const std::vector<bool>& before, std::int32_t fundsBefore,
                const std::string& what) {
    GameContext& ctx = *w.ctx;
    TroopCursor troops(w.tables);
    std::int64_t spent = 0;
    int placed = 0;
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
        if (before[t] || !troops.Select(t) || !troops.HasMembers()) continue;
        ++placed;
        EXPECT_EQ(troops.GetCountry(), country) << what << " troop " << t;
        EXPECT_TRUE(troops.IsOnMap()) << what << " troop " << t;
        const std::uint16_t hex = troops.GetHexValue();
        const int x = hex & 0xFF, y = hex >> 8;
        if (!ctx.SelectHexInfoXY(x, y)) {
            ADD_FAILURE() << what << " troop " << t << " off the map";
            continue;
        }
        EXPECT_EQ(ctx.Hexes().GetCountry(), country) << what << " troop " << t << " at " << x << "," << y;
        EXPECT_EQ(ctx.GetHexTroopIndex(), t) << what << " troop " << t;
        std::uint8_t mask[rules::kMoveCostClasses];
        if (rules::CountMembersOfClass6(troops) > 0) {
            rules::FillDefaultTerrainMask(mask);
        } else {
            std::memcpy(mask, rules::GetMoveCostTable(troops), sizeof mask);
        }
        troops.Select(t);
        ctx.SelectHexInfoXY(x, y);
        const std::uint8_t terrain = ctx.GetHexTerrainClass(troops.GetTroopAltitudeClass() == 3 ? 1 : 0);
        EXPECT_LT(terrain, rules::kMoveCostClasses) << what;
        if (terrain < rules::kMoveCostClasses) {
            EXPECT_NE(mask[terrain], 0) << what << " troop " << t << " on terrain " << int(terrain);
        }
        spent += rules::SumMemberValueA(troops);
    }
    rules::CountryCursor countries(w.tables);
    countries.Select(country);
    EXPECT_EQ(countries.GetFunds(), fundsBefore - spent) << what;
    EXPECT_GE(countries.GetFunds(), 0) << what;
    EXPECT_LE(CountHqOnMap(w.tables, country), 1) << what;
    rules::ScenarioHeaderCursor header(w.tables);
    EXPECT_LE(troops.CountTroopsByAltitude(country, rules::kAnyAltitude), header.GetDeployLimit()) << what;
    return placed;
}

std::vector<bool> UsedTroops(TableDirectory& tables) {
    std::vector<bool> used(rules::kMapTroopCount);
    TroopCursor troops(tables);
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) used[t] = troops.Select(t) && troops.HasMembers();
    return used;
}

std::int32_t Funds(TableDirectory& tables, std::uint8_t country) {
    rules::CountryCursor countries(tables);
    countries.Select(country);
    return countries.GetFunds();
}

void SetPasses(TableDirectory& tables, std::uint8_t country, std::array<std::uint8_t, 6> passes) {
    rules::CountryCursor countries(tables);
    countries.Select(country);
    for (int i = 0; i < 6; ++i) countries.SetSetting66(i, passes[i]);
}

class AutoDeployTest : public ::testing::Test {
  protected:
    void SetUp() override { fw::SetProgramDirectory(ZV_PROGRAM_DIR); }
};

TEST_F(AutoDeployTest, EveryDefaultCorpsOnEveryDefaultMapForEachCountry) {
    for (const char* map : kMaps) {
        int placedOnMap = 0;
        for (std::uint8_t c = 0; c < 4; ++c) {
            for (const char* corps : kCorps) {
                const std::string what = std::string(map) + " country " + std::to_string(c) + " " + corps;
                World w;
                w.Load(map, c, corps);
                if (HasFatalFailure()) return;
                SetPasses(w.tables, c, {1, 0, 0, 0, 0, 0});
                const std::vector<bool> before = UsedTroops(w.tables);
                const std::int32_t funds = Funds(w.tables, c);
                const int usable = CountUsable(w.tables, c).troops;

                AutoDeployCorps(*w.ctx, &w.workspace, c);

                const int placed = CheckPlaced(w, c, before, funds, what);
                EXPECT_EQ(CountUsable(w.tables, c).troops + placed, usable) << what;
                placedOnMap += placed;
                if (c == 0 && corps == kCorps[0]) {
                    // The same start gives the same tables, corps and funds.
                    World again;
                    again.Load(map, c, corps);
                    SetPasses(again.tables, c, {1, 0, 0, 0, 0, 0});
                    AutoDeployCorps(*again.ctx, &again.workspace, c);
                    EXPECT_EQ(again.Fingerprint(), w.Fingerprint()) << what;
                }
            }
        }
        EXPECT_GT(placedOnMap, 0) << map;
    }
}

// Rank of a troop's altitude class in the order air, ground, sea.
int AltitudeGroup(std::uint8_t altitude) {
    return altitude <= 2 ? 0 : altitude == 3 ? 1 : 2;
}

TEST_F(AutoDeployTest, PassSettingsChooseWhichTroopsGoAndInWhatOrder) {
    struct Case {
        std::array<std::uint8_t, 6> passes;
        const char* name;
    };
    const Case cases[] = {
        {{4, 5, 6, 0, 0, 0}, "air, ground, sea"},  {{4, 0, 0, 0, 0, 0}, "air only"},
        {{3, 0, 0, 0, 0, 0}, "headquarters only"}, {{0, 0, 0, 0, 0, 0}, "nothing"},
        {{7, 200, 0, 0, 0, 0}, "unknown values"},  {{1, 1, 0, 0, 0, 0}, "all twice"},
    };
    for (const Case& k : cases) {
        World w;
        w.Load(kMaps[0], 0, nullptr);
        if (HasFatalFailure()) return;
        SetPasses(w.tables, 0, k.passes);
        const std::vector<bool> before = UsedTroops(w.tables);
        const int usable = CountUsable(w.tables, 0).troops;
        const std::int32_t funds = Funds(w.tables, 0);
        ASSERT_EQ(CountHqOnMap(w.tables, 0), 0);

        AutoDeployCorps(*w.ctx, &w.workspace, 0);
        const int placed = CheckPlaced(w, 0, before, funds, k.name);

        TroopCursor troops(w.tables);
        std::vector<std::uint8_t> altitudes;
        for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
            if (!before[t] && troops.Select(t) && troops.HasMembers()) altitudes.push_back(troops.RefreshAltitudeClass());
        }
        const std::string name = k.name;
        if (name == "air, ground, sea") {
            EXPECT_GT(placed, 0);
            for (std::size_t i = 1; i < altitudes.size(); ++i)
                EXPECT_LE(AltitudeGroup(altitudes[i - 1]), AltitudeGroup(altitudes[i])) << "troop " << i;
            EXPECT_EQ(CountHqOnMap(w.tables, 0), 1) << "the ground pass places the headquarters";
        } else if (name == "air only") {
            // Aircraft and helicopters, and nothing else.
            EXPECT_NE(std::count(altitudes.begin(), altitudes.end(), 1), 0);
            EXPECT_NE(std::count(altitudes.begin(), altitudes.end(), 2), 0);
            EXPECT_EQ(std::count_if(altitudes.begin(), altitudes.end(),
                                    [](std::uint8_t a) { return a > 2; }),
                      0);
        } else if (name == "headquarters only") {
            EXPECT_EQ(placed, 1);
            EXPECT_EQ(CountHqOnMap(w.tables, 0), 1);
        } else if (name == "nothing" || name == "unknown values") {
            EXPECT_EQ(placed, 0) << name;
            EXPECT_EQ(CountUsable(w.tables, 0).troops, usable) << name;
        } else {
            // A second all-troops pass finds the headquarters standing and offers no other one.
            EXPECT_GT(placed, 0);
            EXPECT_EQ(CountHqOnMap(w.tables, 0), 1);
            EXPECT_TRUE(w.events.messages.empty()) << w.events.messages.front();
        }
    }
}

// The ground pass handles headquarters as the all-troops pass does: it puts the corps'
// headquarters on the map before any other troop (or finds one standing), and then offers no
// headquarters troop to the rules, which would refuse a second one with a message.
TEST_F(AutoDeployTest, TheGroundPassPlacesOneHeadquartersFirstAndOffersNoOther) {
    const struct {
        std::array<std::uint8_t, 6> passes;
        const char* name;
    } cases[] = {
        {{5, 0, 0, 0, 0, 0}, "ground"},
        {{3, 5, 0, 0, 0, 0}, "headquarters, then ground"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        w.Load(kMaps[0], 0, nullptr);
        if (HasFatalFailure()) return;
        // A second headquarters troop in the corps, behind the first.
        ForceCursor force(w.tables, 0);
        force.SelectSlot(0);
        std::uint16_t hq = rules::kNoTroop;
        for (std::uint16_t n = 0; n < rules::kForceTroopCount && hq == rules::kNoTroop; ++n) {
            if (force.SelectForceTroop(n) && force.HasMembers() &&
                !(force.GetStateFlags() & rules::kTroopTemplate) && rules::CountHqMembers(force) > 0 &&
                force.RefreshAltitudeClass() == 3)
                hq = n;
        }
        ASSERT_NE(hq, rules::kNoTroop) << "the corps has no ground headquarters";
        ASSERT_TRUE(force.SelectForceTroop(hq));
        const rules::TroopRecord copy = *force.GetRecord();
        const std::uint16_t second = force.FindFreeTroopSlot();
        ASSERT_NE(second, rules::kNoTroop);
        ASSERT_TRUE(force.SelectForceTroop(second));
        *force.GetRecord() = copy;
        SetPasses(w.tables, 0, k.passes);
        const std::vector<bool> before = UsedTroops(w.tables);
        const std::int32_t funds = Funds(w.tables, 0);

        AutoDeployCorps(*w.ctx, &w.workspace, 0);

        EXPECT_GT(CheckPlaced(w, 0, before, funds, k.name), 1);
        EXPECT_EQ(CountHqOnMap(w.tables, 0), 1);
        EXPECT_TRUE(w.events.messages.empty()) << w.events.messages.front();
        // Troops take the country's free records in the order they are placed: the first of
        // them is the headquarters, the others are ground troops.
        TroopCursor troops(w.tables);
        bool first = true;
        for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
            if (before[t] || !troops.Select(t) || !troops.HasMembers()) continue;
            if (first) EXPECT_GT(rules::CountHqMembers(troops), 0) << "troop " << t << " came first";
            EXPECT_EQ(troops.RefreshAltitudeClass(), 3) << "troop " << t;
            first = false;
        }
    }
}

// The action step ranks hexes by the troop's action values (its members' action kinds: 0 for
// kinds the table holds), not by how well the members defend there. With no site to offer and no
// concealment anywhere, the air, ground and sea passes find no hex for any troop, and the
// all-troops pass puts its first troop on the first own hex, row by row, that it may stand on.
TEST_F(AutoDeployTest, TheActionStepRanksHexesByTheActionKinds) {
    for (const std::array<std::uint8_t, 6> passes :
         {std::array<std::uint8_t, 6>{4, 5, 6, 0, 0, 0}, std::array<std::uint8_t, 6>{1, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(int(passes[0]));
        World w;
        w.Load(kMaps[0], 0, nullptr);
        if (HasFatalFailure()) return;
        std::uint8_t* moves = w.tables.GetTableBase(rules::TableId::MvcostKd);
        for (int k = 0; k < w.tables.GetTableRecordCount(rules::TableId::MvcostKd); ++k) {
            std::uint8_t* record = moves + sizeof(rules::MvcostKdRecord) * std::size_t(k);
            std::fill(record + rules::MvcostKdRecord::kConcealment, record + rules::MvcostKdRecord::kDummy2, 0);
        }
        std::uint8_t* lands = w.tables.GetTableBase(rules::TableId::LandKind);
        for (int k = 0; k < rules::kSiteKindCount; ++k) {
            rules::WriteU16(lands + sizeof(rules::LandKindRecord) * std::size_t(rules::kFirstSiteClass + k),
                            rules::LandKindRecord::kSupplyFlag, 0);
        }
        SetPasses(w.tables, 0, passes);
        const std::vector<bool> before = UsedTroops(w.tables);
        const std::int32_t funds = Funds(w.tables, 0);

        AutoDeployCorps(*w.ctx, &w.workspace, 0);

        const int placed = CheckPlaced(w, 0, before, funds, "no sites, no concealment");
        if (passes[0] != 1) {
            EXPECT_EQ(placed, 0);
            continue;
        }
        ASSERT_GT(placed, 0);
        TroopCursor troops(w.tables);
        std::uint16_t first = 0;
        while (first < rules::kMapTroopCount && (before[first] || !troops.Select(first) || !troops.HasMembers()))
            ++first;
        ASSERT_LT(first, rules::kMapTroopCount);
        ASSERT_TRUE(troops.Select(first));
        std::uint8_t mask[rules::kMoveCostClasses];
        std::memcpy(mask, rules::GetMoveCostTable(troops), sizeof mask);
        int expected = -1;
        for (int n = 0; n < 64 * 64 && expected < 0; ++n) {
            const int x = n % 64, y = n / 64;
            if (!w.ctx->SelectHexInfoXY(x, y) || w.ctx->Hexes().GetCountry() != 0) continue;
            const std::uint16_t there = w.ctx->GetHexTroopIndex();
            if (there != rules::kNoTroop && there != first) continue;
            const std::uint8_t land = w.ctx->GetHexTerrainClass(1);
            if (land < rules::kMoveCostClasses && mask[land] != 0 && mask[land] != 255) expected = n;
        }
        ASSERT_TRUE(troops.Select(first));
        const std::uint16_t hex = troops.GetHexValue();
        EXPECT_EQ((hex & 0xFF) + 64 * (hex >> 8), expected) << "troop " << first;
    }
}

TEST_F(AutoDeployTest, WithoutAFreeHexOfItsAreaNothingIsPlacedAndNothingSaid) {
    World w;
    w.Load(kMaps[0], 0, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    // Country 0's area goes to country 1.
    rules::HexCursor hexes(w.tables);
    for (int n = 0; n < 64 * 64; ++n) {
        if (hexes.Select(n) && hexes.GetCountry() == 0) hexes.SetCountry(1);
    }
    SetPasses(w.tables, 0, {1, 2, 3, 4, 5, 6});
    const std::vector<std::uint8_t> start = w.Fingerprint();

    AutoDeployCorps(*w.ctx, &w.workspace, 0);

    EXPECT_EQ(w.Fingerprint(), start);
    EXPECT_TRUE(w.events.messages.empty());
}

// Whatever scratch mode was before, the deployment ends it for the placements and begins it
// again at the end.
TEST_F(AutoDeployTest, TheScratchTroopIsCopiedAfreshAndScratchModeBegunAgain) {
    for (bool scratching : {true, false}) {
        SCOPED_TRACE(scratching ? "scratch mode on" : "scratch mode off");
        World w;
        w.Load(kMaps[0], 0, nullptr);
        ASSERT_FALSE(HasFatalFailure());
        SetPasses(w.tables, 0, {1, 0, 0, 0, 0, 0});
        // The organisation screen had troop 0 of the working force in its scratch record.
        ForceCursor work(w.tables, 5, &w.workspace);
        work.LoadSlotToWork(0);
        rules::BeginForceScratchMode(w.workspace);
        ASSERT_TRUE(work.SelectTroop(0));
        ASSERT_TRUE(work.HasMembers());
        if (!scratching) rules::EndForceScratchMode(w.workspace);

        AutoDeployCorps(*w.ctx, &w.workspace, 0);
        EXPECT_TRUE(w.workspace.ScratchOn());

        // Troop 0 went onto the map: the working force's troop 0 is empty now, and a selection
        // in scratch mode hands out that, not the copy made before.
        ASSERT_TRUE(work.SelectTroop(0));
        EXPECT_FALSE(work.HasMembers());
        ASSERT_TRUE(work.SelectForceTroop(0));
        EXPECT_FALSE(work.HasMembers());
    }
}

}  // namespace
}  // namespace zv::organize
