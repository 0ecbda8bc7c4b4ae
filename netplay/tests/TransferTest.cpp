/*
 * Checks how the network layer moves game data between a host and its clients, and how a program
 * starts from the lobby setting in the environment. The covered paths are map images sent from the
 * host's tables, the turn-by-turn troop exchange, refused troops and orders, impossible maps, map
 * names with control bytes, the session list row, and reading ZV6_LOBBY. Most tests build a
 * Session of a host and clients, act through an Endpoint's manager, and step the session with
 * Until until a flag in an endpoint's gui recorder or manager state shows the exchange has ended.
 * The lobby tests set and unset ZV6_LOBBY around each start, because that variable is shared by
 * the whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "netplay/OrderBinding.h"
#include "netplay/tests/NetFixture.h"
#include "platform/core/Sjis.h"
#include "rules/context/GameEvents.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/MapFiles.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopRecord.h"
#include "rules/testing/ImpossibleFiles.h"
#include "rules/testing/TempFolder.h"
#include "simulation/CommandRecords.h"

namespace zv::net::testing {
namespace {

using rules::TableId;

// The five tables that a map image covers; the tests compare each one between host and client
// after a transfer.
constexpr TableId kMapTables[] = {TableId::ScenarioHeader, TableId::Country, TableId::Hex,
                                  TableId::Site, TableId::HexInfo};

// Fills a table with a pattern that packs well (runs) or one that does not (noise), then puts
// back what a map can hold where the receiver checks it: limits of the header, participation,
// state, funds and production limit of the countries, the country and road bytes of the hexes,
// no sites. Names and texts keep their bytes, whatever they are.
void Fill(rules::TableDirectory& t, TableId id, bool noise, std::uint32_t seed) {
    // Seeded, so a given seed (5 below) fills the same noise on every run, and host and clients
    // are compared against a known image.
    std::mt19937 random(seed);
    std::uint8_t* p = t.GetTableBase(id);
    for (std::uint32_t i = 0; i < t.GetTableTotalBytes(id); ++i) {
        // The packed pattern gives runs of 97 equal bytes that count 0 to 15 and wrap: bytes 0-96
        // are 0, bytes 97-193 are 1, and byte 1552 (1552/97 = 16) is 0 again. Noise keeps only the
        // low byte of each draw.
        p[i] = noise ? static_cast<std::uint8_t>(random())
                     : static_cast<std::uint8_t>((i / 97) & 0x0F);
    }
    using C = rules::CountryRecord;
    using X = rules::HexRecord;
    using H = rules::ScenarioHeaderRecord;
    if (id == TableId::ScenarioHeader) {
        // Keeps the day limit in 1..99: a raw 0 becomes 1, and a raw 255 becomes 255 % 99 + 1 =
        // 58.
        p[H::kDayLimit] = static_cast<std::uint8_t>(p[H::kDayLimit] % 99 + 1);
        // Keeps the deploy limit in 1..40: a raw 200 becomes 200 % 40 + 1 = 1.
        p[H::kDeployLimit] = static_cast<std::uint8_t>(p[H::kDeployLimit] % 40 + 1);
    }
    if (id == TableId::Country) {
        // Only the first four country records are brought within range; any records after them
        // keep the filled bytes.
        for (int c = 0; c < 4; ++c) {
            std::uint8_t* country = p + c * C::kSize;
            rules::WriteS32(country, C::kProductionLimit, 0);  // the most a game allows
            // Participation and state are cut to 0..3.
            country[C::kParticipation] &= 3;
            country[C::kState] &= 3;
            // Funds keep only their low 16 bits, so they fall in 0..65535 and are never negative;
            // computer funds get the same cut.
            rules::WriteS32(country, C::kFunds, rules::ReadS32(country, C::kFunds) & 0xFFFF);
            rules::WriteS32(country, C::kComputerFunds,
                            rules::ReadS32(country, C::kComputerFunds) & 0xFFFF);
        }
    }
    if (id == TableId::Hex) {
        // Each hex gets an owner in 0..3, its road byte cut to the low six bits, and no river.
        for (int h = 0; h < rules::kHexCount; ++h) {
            std::uint8_t* hex = p + h * X::kSize;
            hex[X::kCountry] &= 3;
            hex[X::kRoad] &= 0x3F;
            hex[X::kRiver] = rules::kNoRiver;
        }
    }
    // Every byte of the site table becomes kFreeSite, so the image holds no sites.
    if (id == TableId::Site) std::memset(p, rules::kFreeSite, t.GetTableTotalBytes(id));
}

// Compares byte by byte over a's size of the table, so both directories must lay the table out
// alike.
bool Same(rules::TableDirectory& a, rules::TableDirectory& b, TableId id) {
    return std::memcmp(a.GetTableBase(id), b.GetTableBase(id), a.GetTableTotalBytes(id)) == 0;
}

// Counts how often a transfer kind appears in the kinds the endpoint's gui recorded, duplicates
// included.
int Received(Endpoint& e, int kind) {
    int n = 0;
    for (int k : e.gui.kindsReceived) n += k == kind ? 1 : 0;
    return n;
}

// Two rounds of one map send, first with runs and then with noise, so both ways of storing an
// image get checked against every client.
TEST(TransferTest, MapImagesThatPackAndThatDoNotReachEveryClientWhole) {
    Session s(2);
    Endpoint& host = s.Host();
    for (bool noise : {false, true}) {
        SCOPED_TRACE(noise ? "stored" : "packed");
        for (TableId id : kMapTables) Fill(host.tables, id, noise, 5);
        // Reset each round, so the wait that follows is not met by the previous round's delivery.
        host.gui.mapDelivered = false;
        // A return of 1 means the image was sent.
        ASSERT_EQ(host.manager->SendImageFromTables(kTransferMap), 1);
        ASSERT_TRUE(s.Until([&] { return host.gui.mapDelivered; }));
        for (int c = 0; c < 2; ++c) {
            for (TableId id : kMapTables) EXPECT_TRUE(Same(host.tables, s.Client(c).tables, id));
        }
        EXPECT_TRUE(host.manager->MapDeliveredFlag());
    }
    // One map arrives per round, so client 0 records the kind twice.
    EXPECT_EQ(Received(s.Client(0), kTransferMap), 2);
}

TEST(TransferTest, TheTroopExchangeAsksEachPlayerInTurnThenSendsEveryTroopToAll) {
    Session s(3);
    Endpoint& host = s.Host();
    // Slots 1 and 2 play countries 1 and 2; slot 3 watches.
    std::uint8_t* block = host.manager->MutableSettingBlock();
    // Country words for the four slot entries; the manager reads them to decide who plays and who
    // watches.
    const std::int32_t words[4] = {1, 2, 3, 5};
    for (int slot = 0; slot < 4; ++slot) {
        rules::WriteS32(block + GameSettingBlock::Player(slot), PlayerSetting::kSlot, slot);
        rules::WriteS32(block + GameSettingBlock::Player(slot), PlayerSetting::kCountry,
                        words[slot]);
    }
    // The first 16-bit word of the block is set to kTurnDone before the copy is sent.
    rules::WriteU16(block, 0, kTurnDone);
    std::vector<std::uint8_t> copy(block, block + GameSettingBlock::kSize);
    // What is sent is a copy of the block, not the manager's own buffer.
    host.manager->SendGameSettingNext(copy.data());
    // The spectator is the last client, so its reaching kStateSettingsDone is the condition waited
    // on before troops are deployed.
    ASSERT_TRUE(s.Until([&] { return s.Client(2).manager->State() == kStateSettingsDone; }));
    // Each player deploys its own troops and funds.
    for (int c = 0; c < 2; ++c) {
        const int country = c + 1;
        rules::TableDirectory& t = s.Client(c).tables;
        // A country owns troop records 40*country to 40*country+39: country 1 has records 40-79
        // and country 2 has records 80-119.
        for (int i = 0; i < 40; ++i) {
            std::uint8_t* r =
                t.GetTableBase(TableId::Troop) + (40 * country + i) * rules::kTroopRecordSize;
            // An empty record marked in its name, as the receiver holds records to what a
            // game can hold.
            reinterpret_cast<rules::TroopRecord*>(r)->Reset();
            r[rules::TroopRecord::kCountry] = static_cast<std::uint8_t>(country);
            // Byte 1 makes every record distinct: client 1's record 39 holds 10 + 39 = 49.
            r[1] = static_cast<std::uint8_t>(10 * c + i);
        }
        // Its corps, in the country's own force record.
        rules::ForceCursor corps(t);
        corps.SelectSlot(static_cast<std::uint8_t>(country));
        corps.ClearForce();
        // The corps name is filled with 0x30 + country (0x31 for country 1), which is checked on
        // the host below.
        std::memset(corps.GetForceRecord()->data(), 0x30 + country, rules::ForceRecord::kNameSize);
        rules::CountryCursor countries(t);
        ASSERT_TRUE(countries.Select(country));
        // Funds of 1000 and 2000, so each country's value can be told apart after the exchange.
        countries.SetFunds(1000 * country);
        // What the deployment spent and lost, in the country's statistics.
        rules::GetCountryStats(t, static_cast<std::uint8_t>(country))->SetTotal(300 + country);
    }
    // The host's own country, deployed on the host only.
    rules::CountryCursor own(host.tables);
    ASSERT_TRUE(own.Select(0));
    own.SetFunds(777);
    // The host's country gets values no client set (777 funds, 4321 total), so the test can see
    // that they reached the clients.
    rules::GetCountryStats(host.tables, 0)->SetTotal(4321);
    // Starts the exchange by asking the first player; 0 is the expected return. The wait that
    // follows allows a longer limit, since every player is asked in turn.
    EXPECT_EQ(host.manager->SendYourTurnToNextPlayer(), 0);
    ASSERT_TRUE(s.Until([&] { return host.gui.begin; }, 10000));
    // IsDelivered is asked by slot: slots 1 and 2 sent their troops.
    EXPECT_TRUE(host.manager->IsDelivered(1) && host.manager->IsDelivered(2));
    EXPECT_FALSE(host.manager->IsDelivered(3));  // the spectator has no troops to send
    rules::CountryCursor hostCountries(host.tables);
    for (int c = 0; c < 2; ++c) {
        const int country = c + 1;
        // Byte offset of the country's first troop record: 40 * country records in.
        const std::size_t at = 40 * country * rules::kTroopRecordSize;
        EXPECT_EQ(std::memcmp(host.tables.GetTableBase(TableId::Troop) + at,
                              s.Client(c).tables.GetTableBase(TableId::Troop) + at,
                              40 * rules::kTroopRecordSize),
                  0);
        ASSERT_TRUE(hostCountries.Select(country));
        EXPECT_EQ(hostCountries.GetFunds(), 1000 * country);
        // The corps reached the host in that country's force record.
        rules::ForceCursor corps(host.tables);
        corps.SelectSlot(static_cast<std::uint8_t>(country));
        rules::ForceCursor sent(s.Client(c).tables);
        sent.SelectSlot(static_cast<std::uint8_t>(country));
        EXPECT_EQ(corps.GetForceRecord()->data()[0], 0x30 + country);
        EXPECT_EQ(std::memcmp(corps.GetForceRecord()->data(), sent.GetForceRecord()->data(),
                              rules::kForceRecordSize),
                  0)
            << "country " << country;
    }
    // Everybody, the spectator too, ends with the host's troops and starts.
    ASSERT_TRUE(s.Until(
        [&] { return s.Client(2).gui.begin && s.Client(0).gui.begin && s.Client(1).gui.begin; }));
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(Same(host.tables, s.Client(c).tables, TableId::Troop));
        EXPECT_TRUE(Same(host.tables, s.Client(c).tables, TableId::Force));
        // Every country's funds and statistics too: each knew only its own before.
        EXPECT_TRUE(Same(host.tables, s.Client(c).tables, TableId::CountryStats)) << c;
        rules::CountryCursor countries(s.Client(c).tables);
        // Countries 0-2: country 0's funds come from the host, and the others come from their
        // players by way of the host.
        for (int country = 0; country < 3; ++country) {
            ASSERT_TRUE(countries.Select(country));
            EXPECT_EQ(countries.GetFunds(), country == 0 ? 777 : 1000 * country) << c << " " << country;
        }
        EXPECT_EQ(rules::GetCountryStats(s.Client(c).tables, 0)->Total(), 4321);
        // Country 2's total was set to 300 + 2.
        EXPECT_EQ(rules::GetCountryStats(s.Client(c).tables, 2)->Total(), 302);
    }
    // The spectator also moves on to kStateStarted.
    EXPECT_EQ(s.Client(2).manager->State(), kStateStarted);
    // Sending its troops is no journal executed: a player owes the host no think-end for it.
    for (const std::string& line : s.log.Lines())
        EXPECT_EQ(line.find("think-end"), std::string::npos) << line;
}

// The client's player is sent troops under country 0, which is not its own. The host must leave
// its tables unchanged and ask the player again.
TEST(TransferTest, TroopsOfAnotherCountryAreRefusedAndThePlayerIsAskedAgain) {
    Session s(1);
    Endpoint& host = s.Host();
    // Gives the first two slots their countries before the settings are sent.
    GiveSlotsTheirCountries(host, 2);
    const std::uint8_t* block = host.manager->MutableSettingBlock();
    std::vector<std::uint8_t> copy(block, block + GameSettingBlock::kSize);
    host.manager->SendGameSettingNext(copy.data());
    ASSERT_TRUE(s.Until([&] { return s.Client(0).manager->State() == kStateSettingsDone; }));
    // The client's records 40-79 claim country 0.
    std::uint8_t* r =
        s.Client(0).tables.GetTableBase(TableId::Troop) + 40 * rules::kTroopRecordSize;
    // A nonzero first byte, with slot byte and country set to 0, makes the record count as used;
    // the probe below confirms this, so the host has to look at it.
    r[0] = 'x';
    r[rules::TroopRecord::kSlotByte] = 0;
    r[rules::TroopRecord::kCountry] = 0;
    rules::TroopRecord probe;
    std::memcpy(probe.data(), r, rules::kTroopRecordSize);
    ASSERT_TRUE(probe.IsUsed());
    // Snapshot of the host's records 0-79, the part a refused send could have overwritten.
    const std::vector<std::uint8_t> before(
        host.tables.GetTableBase(TableId::Troop),
        host.tables.GetTableBase(TableId::Troop) + 80 * rules::kTroopRecordSize);
    host.manager->SendYourTurnToNextPlayer();
    // Counts the YOUR_TURN events the client got; the kind sits in the low 16 bits of each event
    // word.
    auto asked = [&] {
        int n = 0;
        for (std::uint32_t w : s.Client(0).events) n += (w & 0xFFFF) == ZVCMSG_YOUR_TURN ? 1 : 0;
        return n;
    };
    // A second YOUR_TURN means the refused player was asked again.
    ASSERT_TRUE(s.Until([&] { return asked() >= 2; }));
    EXPECT_FALSE(host.manager->IsDelivered(1));
    EXPECT_EQ(std::memcmp(before.data(), host.tables.GetTableBase(TableId::Troop), before.size()),
              0);
    EXPECT_GT(s.log.Count("not its own"), 0);
}

// A map or saved game that no table of the game can hold: the host does not send its own file,
// and a client given such an image by a host says why in a player's words (the record and the
// field go to its log), leaves, and keeps the game it had.
TEST(TransferTest, ImpossibleMapsAreNeitherSentNorTaken) {
    // A loaded rule set that ImpossibleMapSpoils uses to build its cases.
    rules::TableDirectory rules;
    ASSERT_TRUE(rules.LoadAllTables(ZV_PROGRAM_DIR)) << rules.LastError();
    rules::testing::TempFolder dir;
    // An unspoiled map from the program folder, read once; each case spoils its own copy.
    const std::string map = dir.Read(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00001.ddm");
    const std::vector<std::uint8_t> sound(map.begin(), map.end());
    ASSERT_EQ(sound.size(), rules::kMapFileSize);
    std::filesystem::create_directories(dir.File("MAP"));
    rules::GameEvents events;
    for (const rules::testing::SpoiledFile& c : rules::testing::ImpossibleMapSpoils(rules)) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> file = sound;
        // spoil changes the file copy and returns the name of the record it broke, which the log
        // must later name.
        const std::string record = c.spoil(file);
        dir.Put("MAP/MAP00099.ddm", file);

        // A new session for each case, so no state carries over from the previous case.
        Session s(1);
        Endpoint& host = s.Host();
        Endpoint& client = s.Client(0);
        for (Endpoint* e : {&host, &client}) ASSERT_TRUE(e->tables.LoadAllTables(ZV_PROGRAM_DIR));
        // Host and client load different maps, so a client that took the spoiled image would
        // change its hash.
        ASSERT_TRUE(
            rules::LoadMapFromMapFolder(host.tables, events, ZV_PROGRAM_DIR, "MAP00003.ddm").ok);
        ASSERT_TRUE(
            rules::LoadMapFromMapFolder(client.tables, events, ZV_PROGRAM_DIR, "MAP00002.ddm").ok);
        const std::uint64_t hostBefore = host.tables.HashLiveTables();
        const std::uint64_t clientBefore = client.tables.HashLiveTables();

        // The host's own loader refuses the file: nothing is sent, its tables stay.
        EXPECT_EQ(host.manager->SendMapData(dir.Path(), "MAP00099.ddm"), 0);
        EXPECT_EQ(host.tables.HashLiveTables(), hostBefore);

        // A host that sends it all the same, as its tables hold it.
        core::ByteReader reader(file);
        // Skips the file header and restores the images straight into the host's tables, without
        // the loader's checks, so the host sends what its tables hold.
        reader.Skip(rules::kGameFileHeaderSize);
        ASSERT_TRUE(rules::RestoreTableImages(host.tables, rules::kMapFileImages, reader));
        // Sent as a saved-game image; the client must refuse it as well.
        ASSERT_EQ(host.manager->SendImageFromTables(kTransferSaveGame), 1);
        ASSERT_TRUE(s.Until([&] { return !client.gui.notices.empty(); }));
        const std::string notice = core::SjisToUtf8(client.gui.notices[0]);
        EXPECT_EQ(notice, "ホストから届いたデータを読み込めません。\n扱えないデータがあります。");
        std::string logged;
        for (const std::string& line : s.log.Lines()) logged += line + "\n";
        EXPECT_TRUE(rules::testing::NamesRecord(logged, record)) << logged;
        EXPECT_NE(logged.find(c.field), std::string::npos) << logged;
        EXPECT_EQ(client.tables.HashLiveTables(), clientBefore);
        // No kind was recorded, so the client never took the image as received.
        EXPECT_TRUE(client.gui.kindsReceived.empty());
    }
}

// A map file whose names and texts hold control bytes is sent by the host's loader and taken
// by every client as it stands.
TEST(TransferTest, AMapWithControlBytesInItsNamesIsSentAndTaken) {
    rules::testing::TempFolder dir;
    const std::string map = dir.Read(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00001.ddm");
    std::vector<std::uint8_t> file(map.begin(), map.end());
    // Puts control bytes into every name and text of the copy before it is stored as MAP00098.
    rules::testing::PutControlBytesInEveryName(file);
    std::filesystem::create_directories(dir.File("MAP"));
    dir.Put("MAP/MAP00098.ddm", file);
    Session s(1);
    Endpoint& host = s.Host();
    for (Endpoint* e : {&host, &s.Client(0)}) ASSERT_TRUE(e->tables.LoadAllTables(ZV_PROGRAM_DIR));
    // 1 means the loader accepted the file and sent it.
    ASSERT_EQ(host.manager->SendMapData(dir.Path(), "MAP00098.ddm"), 1);
    ASSERT_TRUE(s.Until([&] { return host.gui.mapDelivered; }));
    // No notice means the client took the image without complaint.
    EXPECT_TRUE(s.Client(0).gui.notices.empty());
    const std::uint8_t* header = s.Client(0).tables.GetTableBase(TableId::ScenarioHeader);
    // Title and description, every byte as the file holds it.
    EXPECT_EQ(std::memcmp(header, file.data() + rules::kGameFileHeaderSize,
                          rules::ScenarioHeaderRecord::kDescription +
                              rules::ScenarioHeaderRecord::kDescriptionWidth),
              0);
    for (TableId id : kMapTables) EXPECT_TRUE(Same(host.tables, s.Client(0).tables, id));
}

TEST(OrderBindingTest, OnlyOrdersForTheSendersOwnCountryAreKept) {
    rules::TableDirectory tables;
    // Troop 5 belongs to country 0, troop 45 to country 1.
    tables.GetTableBase(
        TableId::Troop)[5 * rules::kTroopRecordSize + rules::TroopRecord::kCountry] = 0;
    tables.GetTableBase(
        TableId::Troop)[45 * rules::kTroopRecordSize + rules::TroopRecord::kCountry] = 1;
    // Builds an order record of its opcode's size. Fields are written as 16-bit words, except the
    // country of a withdrawal or placement record, which is a single byte.
    auto record = [](std::uint16_t opcode,
                     std::vector<std::pair<std::size_t, std::uint16_t>> fields) {
        std::vector<std::uint8_t> r(sim::OrderRecordSize(opcode));
        rules::WriteU16(r.data(), 0, opcode);
        for (auto [at, v] : fields) {
            if (at == sim::WithdrawRecord::kCountry && opcode == sim::kOrderWithdraw) {
                r[at] = static_cast<std::uint8_t>(v);
            } else if (opcode == sim::kOpPlace && at == sim::ForceTroopRecord::kCountry) {
                r[at] = static_cast<std::uint8_t>(v);
            } else {
                rules::WriteU16(r.data(), at, v);
            }
        }
        return r;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> order;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"own troop's order", record(sim::kOrderTroopOrder, {{2, 45}}), true},
        {"another country's troop", record(sim::kOrderTroopOrder, {{2, 5}}), false},
        {"target of another's troop", record(sim::kOpTarget, {{2, 5}}), false},
        {"formation of own troop", record(sim::kOrderFormation, {{2, 45}}), true},
        {"troop out of the table", record(sim::kOpClearOrders, {{2, 300}}), false},
        {"alliance answer for another", record(sim::kOrderAllianceAnswer, {{2, 0}, {4, 1}}), false},
        {"own alliance answer", record(sim::kOrderAllianceAnswer, {{2, 1}, {4, 0}}), true},
        {"reinforcement paid by another", record(sim::kOpPlace, {{2, 3}, {4, 0x0101}, {6, 2}}),
         false},
        {"own reinforcement", record(sim::kOpPlace, {{2, 3}, {4, 0x0101}, {6, 1}}), true},
        {"withdrawal for another", record(sim::kOrderWithdraw, {{2, 3}, {4, 3}}), false},
    };
    std::vector<std::string> log;
    auto sink = [&](std::string_view l) { log.emplace_back(l); };
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> expect;
    // Each case is filtered alone, then all of them are joined into one part. Filtering the joined
    // part must keep exactly the kept records, in their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto kept = FilterOrderPart(tables, 1, c.order.data(),
                                          static_cast<std::uint32_t>(c.order.size()), sink);
        EXPECT_EQ(!kept.empty(), c.kept);
        all.insert(all.end(), c.order.begin(), c.order.end());
        if (c.kept) expect.insert(expect.end(), c.order.begin(), c.order.end());
    }
    // The sender is given as 1 throughout; the cases mark as kept only the orders for country 1's
    // troop and country 1's own answers and payments.
    EXPECT_EQ(FilterOrderPart(tables, 1, all.data(), static_cast<std::uint32_t>(all.size()), sink),
              expect);
    // A spectator leads nothing; a cut record and a non-order end the part.
    EXPECT_TRUE(FilterOrderPart(tables, 6, all.data(), static_cast<std::uint32_t>(all.size()), sink)
                    .empty());
    // The first record is cut by one byte. A cut record ends the part, and since nothing comes
    // before it, nothing is kept.
    std::vector<std::uint8_t> cut = cases[0].order;
    cut.pop_back();
    EXPECT_TRUE(FilterOrderPart(tables, 1, cut.data(), static_cast<std::uint32_t>(cut.size()), sink)
                    .empty());
    // A part that begins with no known order keeps nothing.
    const std::uint8_t junk[4] = {0x99, 0x00, 0, 0};
    EXPECT_TRUE(FilterOrderPart(tables, 1, junk, 4, sink).empty());
    // The refusals leave lines through the sink.
    EXPECT_FALSE(log.empty());
}

TEST(OrderBindingTest, TheHostDropsOrdersAClientGivesForAnotherCountry) {
    Session s(1);
    Endpoint& host = s.Host();
    // Slot 1 gets a country word of 2. Troop 45 is set to country 1 and troop 5 to country 0.
    rules::WriteS32(host.manager->MutableSettingBlock() + GameSettingBlock::Player(1),
                    PlayerSetting::kCountry, 2);
    host.tables.GetTableBase(
        TableId::Troop)[45 * rules::kTroopRecordSize + rules::TroopRecord::kCountry] = 1;
    host.tables.GetTableBase(
        TableId::Troop)[5 * rules::kTroopRecordSize + rules::TroopRecord::kCountry] = 0;
    rules::WriteS32(host.tables.GetTableBase(TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 0);
    // Two formation records of 6 bytes each. The second starts at byte 6 and names troop 5, which
    // is country 0's.
    std::vector<std::uint8_t> orders(2 * sim::OrderRecordSize(sim::kOrderFormation));
    rules::WriteU16(orders.data(), 0, sim::kOrderFormation);
    rules::WriteU16(orders.data(), 2, 45);
    rules::WriteU16(orders.data(), 6, sim::kOrderFormation);
    rules::WriteU16(orders.data(), 8, 5);
    ASSERT_EQ(s.Client(0).manager->SendGameFromClient(
                  sim::kOrderPartValue, static_cast<std::uint32_t>(orders.size()), orders.data()),
              0);
    ASSERT_TRUE(s.Until([&] { return host.sim->IsOrderPartReceived(1) != 0; }));
    // The one kept order (6 bytes) and, every part being in, the length word.
    EXPECT_EQ(host.sim->GetIncomingLength(), 6u + 4u);
    // The dropped order is logged with the country it tried to act for.
    EXPECT_GT(s.log.Count("acts for country 0"), 0);
}

TEST(SessionListTest, RowsCutLongNamesAndShowTheCounts) {
    EXPECT_EQ(core::SjisToUtf8(FormatSessionRow("abc", 3, 6)), "abc (3人/6人中)");
    // A 400-byte name: the row must stay below kSessionNodeTextBytes and still end with the
    // count's closing characters, so the cut falls in the name.
    const std::string longName(400, 'n');
    const std::string row = FormatSessionRow(longName, 1, 6);
    EXPECT_LT(row.size(), kSessionNodeTextBytes);
    EXPECT_EQ(row.substr(row.size() - 3), core::Utf8ToSjis("中)"));
}

TEST(LobbyTest, AHostAndAJoinerStartFromTheEnvironment) {
    const std::uint16_t base = TestDiscoveryBase();
    SharedLog log;
    Endpoint host(base, &log);
    Endpoint joiner(base, &log);
    // With no setting, the start returns 1 but the program is not lobby-launched, so having no
    // lobby is not a failure.
    unsetenv("ZV6_LOBBY");
    EXPECT_EQ(host.manager->ConnectFromLobby(), 1);
    EXPECT_EQ(host.manager->IsLobbyLaunched(), 0);
    // A setting that cannot be read fails the start.
    setenv("ZV6_LOBBY", "nonsense", 1);
    EXPECT_EQ(host.manager->ConnectFromLobby(), 0);
    const std::uint16_t port = static_cast<std::uint16_t>(base + 7);
    setenv("ZV6_LOBBY", ("host;" + std::to_string(port) + ";boss").c_str(), 1);
    // Closed first, so the host start begins from an unconnected manager.
    host.manager->Close();
    ASSERT_EQ(host.manager->ConnectFromLobby(), 1);
    EXPECT_EQ(host.manager->IsLobbyLaunched(), 1);
    EXPECT_TRUE(host.manager->IsHost());
    setenv("ZV6_LOBBY", ("join;127.0.0.1;" + std::to_string(port) + ";ゲスト").c_str(), 1);
    ASSERT_EQ(joiner.manager->ConnectFromLobby(nullptr, nullptr, 20), 1);
    // Unset as soon as the join has read it, so later starts do not see it.
    unsetenv("ZV6_LOBBY");
    EXPECT_FALSE(joiner.manager->IsHost());
    // Serves both hand-offs until the joiner is given slot 1.
    EXPECT_TRUE(StepUntil(
        [&] {
            host.handOff.Serve();
            joiner.handOff.Serve();
        },
        [&] { return joiner.manager->OwnSlot() == 1; }));
    // The host holds the joiner's name as Shift-JIS text.
    EXPECT_EQ(host.manager->SlotName(1), core::Utf8ToSjis("ゲスト"));
}

// A joining lobby start that finds no session yet waits through its wait, which polls without
// blocking until the host opens; a wait that gives up leaves the program unconnected.
TEST(LobbyTest, AJoinerWaitsForItsSessionThroughItsWaitOrGivesUp) {
    const std::uint16_t base = TestDiscoveryBase();
    SharedLog log;
    Endpoint host(base, &log);
    Endpoint joiner(base, &log);
    const std::uint16_t port = static_cast<std::uint16_t>(base + 9);
    // A name of the full 17 bytes (Shift-JIS) reaches the host whole.
    const std::string guest = "ゲスト太郎guest12";
    ASSERT_EQ(core::Utf8ToSjis(guest).size(), 17u);
    setenv("ZV6_LOBBY", ("join;127.0.0.1;" + std::to_string(port) + ";" + guest).c_str(), 1);
    int polls = 0;
    int pollsBeforeHost = 0;
    // Polls up to 1000 times, 10 ms apart, and returns the first result that is not
    // kErrConnecting. On the fifth poll the host opens its session, so polls 1-5 find no session.
    const LobbyWait wait = [&](const std::function<std::int32_t()>& poll) {
        for (int i = 0; i < 1000; ++i) {
            const std::int32_t r = poll();
            ++polls;
            if (r != transport::kErrConnecting) return r;
            if (polls == 5) {
                // The host's session opens while the joiner waits.
                pollsBeforeHost = polls;
                setenv("ZV6_LOBBY", ("host;" + std::to_string(port) + ";boss").c_str(), 1);
                EXPECT_EQ(host.manager->ConnectFromLobby(), 1);
            }
            core::SleepMs(10);
        }
        return transport::kErrConnecting;
    };
    ASSERT_EQ(joiner.manager->ConnectFromLobby(wait), 1);
    EXPECT_EQ(pollsBeforeHost, 5) << "the first polls found no session and did not end the wait";
    EXPECT_GT(polls, 5);
    EXPECT_EQ(joiner.manager->IsLobbyLaunched(), 1);
    EXPECT_FALSE(joiner.manager->IsHost());
    EXPECT_TRUE(StepUntil(
        [&] {
            host.handOff.Serve();
            joiner.handOff.Serve();
        },
        [&] { return joiner.manager->OwnSlot() == 1; }));
    EXPECT_EQ(host.manager->SlotName(1), core::Utf8ToSjis(guest));

    // Nobody listens on the next port: the wait gives up (as its Cancel does) after ten polls.
    // Each poll's attempt finds the port closed; the log says so once for the whole wait.
    Endpoint alone(base, &log);
    setenv("ZV6_LOBBY", ("join;127.0.0.1;" + std::to_string(port + 1) + ";guest").c_str(), 1);
    int tries = 0;
    EXPECT_EQ(alone.manager->ConnectFromLobby([&](const std::function<std::int32_t()>& poll) {
        // Ten polls, 30 ms apart; if none connects, the wait returns kErrUserCancel and the start
        // returns 0.
        for (; tries < 10; ++tries) {
            if (poll() != transport::kErrConnecting) return std::int32_t(transport::kOk);
            core::SleepMs(30);
        }
        return transport::kErrUserCancel;
    }), 0);
    unsetenv("ZV6_LOBBY");
    EXPECT_EQ(tries, 10);
    {
        // The transport log is read under its mutex.
        std::lock_guard lock(alone.transportLogMutex);
        const auto unreachable = std::count_if(
            alone.transportLog.begin(), alone.transportLog.end(),
            [](const std::string& line) { return line.find("cannot reach") != std::string::npos; });
        EXPECT_EQ(unreachable, 1) << "one wait for the lobby's session, one line";
    }
    EXPECT_EQ(alone.manager->IsLobbyLaunched(), 0);
    // The problem names the address and port, and says that the wait was cancelled.
    EXPECT_EQ(alone.manager->LobbyProblem(), "the wait for the lobby's session at 127.0.0.1:" +
                                                 std::to_string(port + 1) + " was cancelled");
}

// A setting that cannot be read fails the start, and what is wrong with it is said.
TEST(LobbyTest, AMalformedSettingSaysWhatIsWrongWithIt) {
    // Each setting is paired with the reason the lobby must give for it, and the full problem text
    // is checked.
    struct Case {
        const char* value;
        const char* why;
    } const cases[] = {
        {"join;127.0.0.1;notaport;X", "the port \"notaport\" is not a number from 1 to 65535"},
        {"join;127.0.0.1;0;X", "the port \"0\" is not a number from 1 to 65535"},
        {"host;65536;X", "the port \"65536\" is not a number from 1 to 65535"},
        {"join;;4000;X", "the host's address is empty"},
        {"join;127.0.0.1;4000", "\"join;ADDRESS;PORT;NAME\" has 4 fields, this one 3"},
        {"host;4000;X;Y", "\"host;PORT;NAME\" has 3 fields, this one 4"},
        {"nonsense", "it starts with \"nonsense\" where \"host\" or \"join\" belongs"},
        {"host;4000;\xF0\x9F\x98\x80",
         "the name \"\xF0\x9F\x98\x80\" has a character the game cannot show"},
        {"join;127.0.0.1;4000;ab\xFF", "the name \"ab\xFF\" has a character the game cannot show"},
    };
    SharedLog log;
    for (const Case& c : cases) {
        // A fresh endpoint for each case, so each start begins unconnected.
        Endpoint e(TestDiscoveryBase(), &log);
        setenv("ZV6_LOBBY", c.value, 1);
        EXPECT_EQ(e.manager->ConnectFromLobby(), 0) << c.value;
        EXPECT_EQ(e.manager->LobbyProblem(), std::string("the lobby setting ZV6_LOBBY=\"") +
                                                 c.value + "\" cannot be read: " + c.why);
    }
    // NetLobby is read directly: a good setting reads, is valid, and leaves no problem.
    setenv("ZV6_LOBBY", "host;4000;X", 1);
    NetLobby good;
    bool valid = false;
    EXPECT_TRUE(good.ReadSettings(valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(good.Problem(), "");
    // The environment's UTF-8 name becomes the game's own text.
    setenv("ZV6_LOBBY", "host;47611;ホスト太郎", 1);
    EXPECT_TRUE(good.ReadSettings(valid));
    EXPECT_TRUE(valid);
    // The UTF-8 name from the environment is held as Shift-JIS.
    EXPECT_EQ(good.PlayerName(), core::Utf8ToSjis("ホスト太郎"));
    unsetenv("ZV6_LOBBY");
}

}  // namespace
}  // namespace zv::net::testing
