// A network game from a saved game: the host reads the save and sends it (kind 4) to everybody;
// after the troop exchange every participant holds the whole saved game, also the parts the
// saved-game image leaves to the all-troops image (the launched parts, the statistics).

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "netplay/tests/NetFixture.h"
#include "rules/context/GameEvents.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/files/MapFiles.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopRecord.h"

namespace zv::net::testing {
namespace {

namespace fs = std::filesystem;
using rules::TableId;

struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() /
               ("zv-savetransfer-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
        fs::create_directories(path / "SAVE");
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Dir() const { return path.string() + "/"; }
    fs::path path;
    static inline int next = 0;
};

void Pattern(rules::TableDirectory& t, TableId id, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uint8_t* p = t.GetTableBase(id);
    for (std::uint32_t i = 0; i < t.GetTableTotalBytes(id); ++i) {
        p[i] = static_cast<std::uint8_t>(i % 61 < 40 ? (i / 61) & 0x07 : random() & 0xFF);
    }
}

void PlaceTroop(rules::TableDirectory& t, std::uint16_t index, std::uint8_t country, int x, int y) {
    rules::TroopRecord* r = rules::TroopAt(t.GetTableBase(TableId::Troop), index);
    r->SetSlotByte(0);
    r->SetCountry(country);
    r->SetHex(static_cast<std::uint16_t>(x | (y << 8)));
    r->SetFlags(1);
    r->Formation(0).SetMemberMap(0, 0);
    r->Member(0).SetUnit(1);
    r->Member(0).SetStrength(3);
}

// A network game in the middle of its first day on a default map: its clock, the first troops
// of three countries and two launched parts, and statistics.
void MakeNetworkGame(rules::TableDirectory& t) {
    ASSERT_TRUE(t.LoadAllTables(ZV_PROGRAM_DIR));
    rules::GameEvents quiet;
    ASSERT_TRUE(rules::LoadMapFromMapFolder(t, quiet, ZV_PROGRAM_DIR, "MAP00002.ddm").ok);
    std::uint8_t* header = t.GetTableBase(TableId::ScenarioHeader);
    header[rules::ScenarioHeaderRecord::kDay] = 0;
    header[rules::ScenarioHeaderRecord::kHour] = 7;
    header[rules::ScenarioHeaderRecord::kMinute] = 41;
    std::uint8_t* troops = t.GetTableBase(TableId::Troop);
    for (std::uint16_t i = 0; i < rules::kTroopTableLimit; ++i) rules::TroopAt(troops, i)->Reset();
    PlaceTroop(t, 2, 0, 5, 5);
    PlaceTroop(t, 43, 1, 30, 20);
    PlaceTroop(t, 85, 2, 50, 40);
    PlaceTroop(t, 170, 1, 31, 20);
    PlaceTroop(t, 201, 2, 51, 41);
    for (std::uint8_t c = 0; c < 4; ++c) rules::GetCountryStats(t, c)->SetTotal(900 + c);
    rules::WriteS32(t.GetTableBase(TableId::GameSettings), rules::GameSettingsRecord::kSinglePlay,
                    0);
}

bool SameBytes(rules::TableDirectory& a, rules::TableDirectory& b, TableId id, std::size_t from = 0,
               std::size_t n = 0) {
    if (n == 0) n = a.GetTableTotalBytes(id) - from;
    return std::memcmp(a.GetTableBase(id) + from, b.GetTableBase(id) + from, n) == 0;
}

int KindsReceived(Endpoint& e, int kind) {
    int n = 0;
    for (int k : e.gui.kindsReceived) n += k == kind ? 1 : 0;
    return n;
}

TEST(SaveTransferTest, TheSavedGameReachesEveryClientAndTheExchangeCompletesIt) {
    TempDir dir;
    Session s(2);
    Endpoint& host = s.Host();
    MakeNetworkGame(host.tables);
    if (HasFatalFailure()) return;
    rules::GameEvents quiet;
    ASSERT_TRUE(
        rules::WriteSaveGame(host.tables, quiet, (dir.path / "SAVE" / "netgame.ddg").string()));
    // What the host held before goes: the save is read from its file.
    for (TableId id :
         {TableId::ScenarioHeader, TableId::Troop, TableId::Force, TableId::CountryStats}) {
        std::memset(host.tables.GetTableBase(id), 0, host.tables.GetTableTotalBytes(id));
    }
    for (int c = 0; c < 2; ++c) {
        for (TableId id : {TableId::ScenarioHeader, TableId::Country, TableId::Hex, TableId::Site,
                           TableId::Troop, TableId::Force, TableId::CountryStats}) {
            Pattern(s.Client(c).tables, id, 77 + c);
        }
    }

    ASSERT_EQ(host.manager->SendSaveGameData(dir.Dir(), "netgame.ddg"), 1);
    ASSERT_TRUE(s.Until([&] { return host.gui.mapDelivered; }, 10000));
    EXPECT_TRUE(host.manager->MapDeliveredFlag());
    EXPECT_EQ(host.tables.GetTableBase(TableId::ScenarioHeader)[rules::ScenarioHeaderRecord::kHour],
              7);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        Endpoint& client = s.Client(c);
        EXPECT_EQ(KindsReceived(client, kTransferSaveGame), 1);
        EXPECT_EQ(client.manager->GetNetFromSave(), 1);
        for (TableId id : {TableId::ScenarioHeader, TableId::Country, TableId::Hex, TableId::Site,
                           TableId::HexInfo, TableId::Force}) {
            EXPECT_TRUE(SameBytes(host.tables, client.tables, id)) << static_cast<int>(id);
        }
        // The map's troops and the statistics come with the save; the launched parts wait for
        // the all-troops image.
        EXPECT_TRUE(SameBytes(host.tables, client.tables, TableId::Troop, 0,
                              160 * rules::kTroopRecordSize));
        EXPECT_FALSE(SameBytes(host.tables, client.tables, TableId::Troop));
        EXPECT_TRUE(SameBytes(host.tables, client.tables, TableId::CountryStats));
        const std::uint8_t* info = client.tables.GetTableBase(TableId::HexInfo);
        EXPECT_EQ(rules::ReadU16(info, (30 + 64 * 20) * 36 + 2), 43)
            << "the occupancy of the save's troops";
    }

    // The countries of the save: the host plays 0, the clients 1 and 2. Nobody deploys: the host
    // asks for the clients' troops at once, sends all of them, and play begins everywhere.
    GiveSlotsTheirCountries(host, 3);
    const std::uint8_t* block = host.manager->MutableSettingBlock();
    std::vector<std::uint8_t> copy(block, block + GameSettingBlock::kSize);
    rules::WriteU16(copy.data(), GameSettingBlock::kTurn, kTurnDone);
    host.manager->SendGameSettingNext(copy.data());
    ASSERT_TRUE(s.Until([&] {
        return s.Client(0).manager->State() == kStateSettingsDone &&
               s.Client(1).manager->State() == kStateSettingsDone;
    }));
    EXPECT_EQ(host.manager->SendYourTurnToNextPlayer(), 0);
    ASSERT_TRUE(s.Until(
        [&] { return host.gui.begin && s.Client(0).gui.begin && s.Client(1).gui.begin; }, 10000));
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        for (TableId id : {TableId::ScenarioHeader, TableId::Country, TableId::Hex, TableId::Site,
                           TableId::Troop, TableId::Force, TableId::CountryStats}) {
            EXPECT_TRUE(SameBytes(host.tables, s.Client(c).tables, id)) << static_cast<int>(id);
        }
        EXPECT_EQ(rules::GetCountryStats(s.Client(c).tables, 2)->Total(), 902);
        EXPECT_TRUE(rules::TroopAt(s.Client(c).tables.GetTableBase(TableId::Troop), 201)->IsUsed());
    }
    // The exchange's bookkeeping goes with its session: a session hosted again asks again.
    EXPECT_TRUE(host.manager->IsDelivered(1) && host.manager->IsDelivered(2));
    host.manager->Close();
    EXPECT_FALSE(host.manager->IsDelivered(1) || host.manager->IsDelivered(2));
}

TEST(SaveTransferTest, ASaveThatCannotBeReadSendsNothing) {
    TempDir dir;
    Session s(1);
    Endpoint& host = s.Host();
    MakeNetworkGame(host.tables);
    if (HasFatalFailure()) return;
    rules::GameEvents quiet;
    // A map file where a saved game belongs, a cut save, a name without a file, no name.
    ASSERT_TRUE(rules::WriteMapFile(host.tables, (dir.path / "SAVE" / "map.ddg").string()));
    ASSERT_TRUE(rules::WriteSaveGame(host.tables, quiet, (dir.path / "SAVE" / "cut.ddg").string()));
    fs::resize_file(dir.path / "SAVE" / "cut.ddg", 1000);
    for (const char* name : {"map.ddg", "cut.ddg", "none.ddg", "", " "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(host.manager->SendSaveGameData(dir.Dir(), name), 0);
    }
    // A client cannot send one.
    EXPECT_TRUE(
        rules::WriteSaveGame(host.tables, quiet, (dir.path / "SAVE" / "good.ddg").string()));
    EXPECT_EQ(s.Client(0).manager->SendSaveGameData(dir.Dir(), "good.ddg"), 0);
    s.Until([] { return false; }, 300);
    EXPECT_TRUE(s.Client(0).gui.kindsReceived.empty());
    EXPECT_FALSE(host.gui.mapDelivered);
}

}  // namespace
}  // namespace zv::net::testing
