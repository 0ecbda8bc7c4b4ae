/*
 * Tests TableDirectory, the table of fixed-size record tables that holds game state and rule data.
 * The tests cover the empty layout, how live tables pair with their shadows, loading rule tables
 * from .dat files, refusing bad files without touching the directory, tolerating files of another
 * length, and whole-table copy, clear and install. Files are written by RuleTableWriter into a
 * TempFolder, changed byte by byte through Get and Put, then loaded and compared with writer.Body.
 * The DatFile tests fix the header layout: a u16 record size at offset 0, a u16 count at 2, a u32
 * body size at 4, an 8-byte id at 8, and the body at 16. The hash tests set which bytes the
 * lock-step hash covers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "rules/context/GameContext.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/DatFile.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopRecord.h"
#include "rules/testing/RuleTableWriter.h"
#include "rules/testing/TempFolder.h"

namespace zv::rules {
namespace {

// The total is usually recordSize × count; for Troop, 418 × 255 = 106590. Force instead reserves
// five records of 67174 bytes (335870) while counting one, and Table28 has no records.
struct TableCase {
    TableId id;
    std::uint32_t recordSize;
    std::uint16_t count;
    std::uint32_t total;
};

// The directory before loading, as the game lays it out.
constexpr TableCase kTables[] = {
    {TableId::Site, 8, 200, 1600},
    {TableId::Troop, 418, 255, 106590},
    {TableId::Hex, 8, 4096, 32768},
    {TableId::HexInfo, 36, 4096, 147456},
    {TableId::Country, 86, 4, 344},
    {TableId::ScenarioHeader, 300, 1, 300},
    {TableId::Force, 67174, 1, 335870},
    {TableId::GameTable15, 64, 1, 64},
    {TableId::GameTable16, 228, 64, 14592},
    {TableId::GameSettings, 1646, 1, 1646},
    {TableId::ShadowSite, 8, 200, 1600},
    {TableId::ShadowTroop, 418, 255, 106590},
    {TableId::ShadowHex, 8, 4096, 32768},
    {TableId::ShadowHexInfo, 36, 4096, 147456},
    {TableId::ShadowCountry, 86, 4, 344},
    {TableId::ShadowScenarioHeader, 300, 1, 300},
    {TableId::ShadowForce, 67174, 1, 335870},
    {TableId::CountryStats, 44, 4, 176},
    {TableId::News, 1008, 500, 504000},
    {TableId::ProKind, 28, 32, 896},
    {TableId::Table28, 1, 0, 0},
};

TEST(TableDirectory, GameStateTablesHaveTheirFixedSizesAndStartZeroed) {
    TableDirectory tables;
    std::uint32_t gameState = 0;
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(ToIndex(c.id));
        // The record size getter returns only the low 16 bits, so Force's 67174 reads as 1638,
        // while the entry keeps the full 32-bit size.
        EXPECT_EQ(tables.GetTableRecordSize(c.id), c.recordSize & 0xFFFF);
        EXPECT_EQ(tables.GetEntry(c.id).recordSize, c.recordSize);
        EXPECT_EQ(tables.GetTableRecordCount(c.id), c.count);
        EXPECT_EQ(tables.GetTableTotalBytes(c.id), c.total);
        ASSERT_NE(tables.GetTableBase(c.id), nullptr);
        const std::uint8_t* base = tables.GetTableBase(c.id);
        // Every byte of every table is zero before any load.
        EXPECT_TRUE(std::all_of(base, base + c.total, [](std::uint8_t b) { return b == 0; }));
        EXPECT_STREQ(tables.GetEntry(c.id).id, "0000000");
        // The totals of the tables with indices 8 through 26 must add up exactly to
        // kGameStateBytes.
        if (ToIndex(c.id) >= 8 && ToIndex(c.id) <= 26) gameState += c.total;
    }
    EXPECT_EQ(gameState, kGameStateBytes);
    EXPECT_EQ(tables.IsLoaded(), 0);
}

TEST(TableDirectory, ShadowTablesMirrorTheLiveOnes) {
    TableDirectory tables;
    // Live indices 8 to 14 pair with shadow indices 18 to 24, and each pair has the same total
    // size.
    for (int live = 8; live <= 14; ++live) {
        const TableId id = static_cast<TableId>(live);
        EXPECT_EQ(ToIndex(ShadowOf(id)), live + 10);
        EXPECT_EQ(tables.GetTableTotalBytes(id), tables.GetTableTotalBytes(ShadowOf(id)));
        EXPECT_TRUE(IsShadowTable(ShadowOf(id)));
        EXPECT_FALSE(IsShadowTable(id));
    }
}

// Every entry of the directory, so a test can see that a failed load changed nothing.
struct Snapshot {
    std::vector<TableDirectoryEntry> entries;
    std::vector<std::vector<std::uint8_t>> bytes;

    // Copies each entry and its bytes. ExpectSame then checks that the base pointers are unchanged
    // as well as the counts, sizes, 8-byte ids and contents, so a failed load may neither write
    // into the tables nor reallocate them.
    explicit Snapshot(const TableDirectory& tables) {
        for (int i = 0; i < kTableCount; ++i) {
            const TableDirectoryEntry& e = tables.GetEntry(static_cast<TableId>(i));
            entries.push_back(e);
            bytes.emplace_back(e.base, e.base + e.totalBytes);
        }
    }
    void ExpectSame(const TableDirectory& tables) const {
        for (int i = 0; i < kTableCount; ++i) {
            SCOPED_TRACE(i);
            const TableDirectoryEntry& e = tables.GetEntry(static_cast<TableId>(i));
            EXPECT_EQ(e.base, entries[i].base);
            EXPECT_EQ(e.recordCount, entries[i].recordCount);
            EXPECT_EQ(e.totalBytes, entries[i].totalBytes);
            EXPECT_EQ(std::memcmp(e.id, entries[i].id, 8), 0);
            EXPECT_EQ(std::vector<std::uint8_t>(e.base, e.base + e.totalBytes), bytes[i]);
        }
    }
};

TEST(TableDirectoryLoad, ReadsAllNineRuleTablesFromTheirFiles) {
    testing::TempFolder folder;
    testing::RuleTableWriter writer = testing::RuleTableWriter::Basic();
    // The empty directory sizes ProKind for 32 records; the file's 40 records replace that count
    // and the total becomes 40 × 28.
    writer.proKinds.resize(40);  // the file's count wins over the 32 of the empty directory
    ASSERT_TRUE(writer.WriteAll(folder.Path()));

    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(folder.Path()), 1) << tables.LastError();
    EXPECT_EQ(tables.IsLoaded(), 1);
    for (TableId id : testing::kRuleTables) {
        SCOPED_TRACE(ToIndex(id));
        const std::vector<std::uint8_t> body = writer.Body(id);
        EXPECT_EQ(tables.GetTableRecordCount(id), writer.Count(id));
        EXPECT_EQ(tables.GetTableTotalBytes(id), body.size());
        EXPECT_EQ(std::memcmp(tables.GetTableBase(id), body.data(), body.size()), 0);
        EXPECT_STREQ(tables.GetEntry(id).id, "TEST001");
    }
    EXPECT_EQ(tables.GetTableRecordCount(TableId::LandKind), 29);
    EXPECT_EQ(tables.GetTableRecordCount(TableId::ProKind), 40);
    EXPECT_EQ(tables.GetTableTotalBytes(TableId::ProKind), 40u * 28u);
    // Tables without a file keep their stamp and stay zero.
    EXPECT_STREQ(tables.GetEntry(TableId::Troop).id, "0000000");
    EXPECT_EQ(tables.GetTableRecordCount(TableId::Force), 1);
    // Table28 keeps a count of 0, but its base is still a valid pointer.
    EXPECT_EQ(tables.GetTableRecordCount(TableId::Table28), 0);
    EXPECT_NE(tables.GetTableBase(TableId::Table28), nullptr);
}

TEST(TableDirectoryLoad, FindsFilesWhateverTheCaseOfTheirNames) {
    testing::TempFolder folder;
    const testing::RuleTableWriter writer = testing::RuleTableWriter::Basic();
    ASSERT_TRUE(writer.WriteAll(folder.Path()));
    // Only the case of the name on disk changes, and the load still succeeds.
    std::filesystem::rename(folder.File("DefencDk.dat"), folder.File("DEFENCDK.DAT"));
    TableDirectory tables;
    EXPECT_EQ(tables.LoadAllTables(folder.Path()), 1) << tables.LastError();
}

struct BadFileCase {
    const char* name;
    const char* file;  // the file the fault is put into
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    const char* errorText;  // part of the error message
};

TEST(TableDirectoryLoad, RefusesBadFilesAndChangesNothing) {
    const BadFileCase cases[] = {
        {"missing file", "weaponkd.dat", nullptr, "cannot open"},
        {"count larger than the body", "mvcostkd.dat",
         [](std::vector<std::uint8_t>& f) { WriteU16(f.data(), 2, ReadU16(f.data(), 2) + 1); },
         "records of 176 bytes"},
        {"body size one byte short of count x record size", "prokind.dat",
         [](std::vector<std::uint8_t>& f) { WriteU32(f.data(), 4, ReadU32(f.data(), 4) - 1); },
         "records of 28 bytes"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        ASSERT_TRUE(testing::RuleTableWriter::Basic().WriteAll(folder.Path()));

        // A directory that already holds other tables must keep them.
        TableDirectory tables;
        // Gives the directory a loaded ProKind and a marked Troop byte, so the snapshot holds
        // content in both a rule table and a game-state table.
        testing::RuleTableWriter previous;
        previous.AddProKind("old");
        previous.InstallInto(tables);
        tables.GetTableBase(TableId::Troop)[7] = 0x5A;
        const Snapshot before(tables);

        if (c.spoil) {
            std::vector<std::uint8_t> bytes = folder.Get(c.file);
            c.spoil(bytes);
            folder.Put(c.file, bytes);
        } else {
            // A null spoil means the case removes the file instead of altering it.
            std::filesystem::remove(folder.File(c.file));
        }
        EXPECT_EQ(tables.LoadAllTables(folder.Path()), 0);
        EXPECT_EQ(tables.IsLoaded(), 0);
        // The error must name the faulty file and contain the case's text.
        EXPECT_NE(tables.LastError().find(c.file), std::string::npos) << tables.LastError();
        EXPECT_NE(tables.LastError().find(c.errorText), std::string::npos) << tables.LastError();
        before.ExpectSame(tables);
    }
}

// A file that holds more or less than its header says is read as far as its records go: a
// record or header byte the file lacks reads as 0, bytes past the records are not read.
TEST(TableDirectoryLoad, FilesOfAnotherLengthLoadAsFarAsTheirRecordsGo) {
    struct Case {
        const char* name;
        const char* file;
        TableId id;
        std::function<void(std::vector<std::uint8_t>&)> change;
        std::uint16_t count;                             // the table's count after the load
        std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> records;  // of Body()
    };
    const auto same = [](std::vector<std::uint8_t> body) { return body; };
    const Case cases[] = {
        {"body five bytes short", "landkind.dat", TableId::LandKind,
         [](std::vector<std::uint8_t>& f) { f.erase(f.end() - 5, f.end()); }, 29,
         [](std::vector<std::uint8_t> body) {
             // The five bytes the file lacks read as zero in the table.
             std::fill(body.end() - 5, body.end(), 0);
             return body;
         }},
        {"a byte after the body", "sitekind.dat", TableId::SiteKind,
         [](std::vector<std::uint8_t>& f) { f.push_back(0x5A); }, 6, same},
        {"body size one byte over count x record size", "prokind.dat", TableId::ProKind,
         [](std::vector<std::uint8_t>& f) {
             // The body size over count × record size, with a matching extra byte, is accepted;
             // the table keeps its one record and ignores the extra byte. A body size one byte
             // short is refused, as the previous test shows.
             WriteU32(f.data(), 4, ReadU32(f.data(), 4) + 1);
             f.push_back(0x5A);
         },
         1, same},
        {"header says 10 records, the body holds one", "prokind.dat", TableId::ProKind,
         [](std::vector<std::uint8_t>& f) {
             // Count 10 and body size 280 agree, but the file holds only one record, so the nine
             // missing records load as zeros.
             WriteU16(f.data(), 2, 10);
             WriteU32(f.data(), 4, 10 * 28);
         },
         10,
         [](std::vector<std::uint8_t> body) {
             body.resize(10 * 28, 0);
             return body;
         }},
        {"empty file", "ActionKd.dat", TableId::ActionKd,
         [](std::vector<std::uint8_t>& f) { f.clear(); }, 0,
         [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        testing::RuleTableWriter writer = testing::RuleTableWriter::Basic();
        // Each case starts from a ProKind file of exactly one 28-byte record.
        writer.proKinds.resize(1);
        ASSERT_TRUE(writer.WriteAll(folder.Path()));
        std::vector<std::uint8_t> bytes = folder.Get(c.file);
        c.change(bytes);
        folder.Put(c.file, bytes);

        TableDirectory tables;
        ASSERT_EQ(tables.LoadAllTables(folder.Path()), 1) << tables.LastError();
        EXPECT_EQ(tables.GetTableRecordCount(c.id), c.count);
        const std::vector<std::uint8_t> expected = c.records(writer.Body(c.id));
        // The table may be larger than the records compared, so only the leading bytes are
        // checked.
        ASSERT_GE(tables.GetTableTotalBytes(c.id), expected.size());
        const std::uint8_t* base = tables.GetTableBase(c.id);
        EXPECT_EQ(std::vector<std::uint8_t>(base, base + expected.size()), expected);
    }

    // A file cut inside its header: the header bytes it lacks read as 0, and with them the body
    // size, so a count the cut keeps is refused and one it leaves at 0 loads empty.
    testing::TempFolder folder;
    ASSERT_TRUE(testing::RuleTableWriter::Basic().WriteAll(folder.Path()));
    std::vector<std::uint8_t> bytes = folder.Get("ActionKd.dat");
    // Keeps the count bytes but cuts the body size field, so the nonzero count against a 0-byte
    // body is refused.
    bytes.resize(4);
    folder.Put("ActionKd.dat", bytes);
    TableDirectory tables;
    EXPECT_EQ(tables.LoadAllTables(folder.Path()), 0);
    EXPECT_NE(tables.LastError().find("but a body of 0 bytes"), std::string::npos)
        << tables.LastError();
    // The same directory loads after the failed attempt above. Cutting to 2 bytes zeroes the count
    // as well, so the file loads as empty.
    bytes.resize(2);
    folder.Put("ActionKd.dat", bytes);
    ASSERT_EQ(tables.LoadAllTables(folder.Path()), 1) << tables.LastError();
    EXPECT_EQ(tables.GetTableRecordCount(TableId::ActionKd), 0);
}

TEST(TableDirectoryLoad, AnEmptyTableLoadsAndItsBaseStillPointsAtZeroBytes) {
    testing::TempFolder folder;
    testing::RuleTableWriter writer = testing::RuleTableWriter::Basic();
    writer.actionKinds.clear();
    ASSERT_TRUE(writer.WriteAll(folder.Path()));
    TableDirectory tables;
    ASSERT_EQ(tables.LoadAllTables(folder.Path()), 1) << tables.LastError();
    EXPECT_EQ(tables.GetTableRecordCount(TableId::ActionKd), 0);
    ASSERT_NE(tables.GetTableBase(TableId::ActionKd), nullptr);
    // Even with a count of 0, the base points at readable bytes, and they are zero.
    EXPECT_EQ(tables.GetTableBase(TableId::ActionKd)[11], 0);
}

TEST(DatFile, HeaderProbeAndBodyReadKeepTheirContract) {
    testing::TempFolder folder;
    const char id[8] = {'V', '1', '.', '2', '0', 'a', 'b', 'c'};
    std::string error;
    ASSERT_TRUE(
        WriteDatFile(folder.File("x.dat"), 104, 3, std::vector<std::uint8_t>(108, 7), id, error));
    const std::vector<std::uint8_t> file = folder.Get("x.dat");
    ASSERT_EQ(file.size(), 16u + 108u);
    // A failed write names the file as the system writes its path.
    std::filesystem::create_directories(folder.File("sub/held.dat"));
    // The requested path differs in case and separator, yet the error reports the path as it is
    // spelled on disk, followed by the system's message.
    EXPECT_FALSE(WriteDatFile(folder.Path() + "SUB\\held.dat", 104, 3, std::vector<std::uint8_t>(108, 7), id, error));
    EXPECT_EQ(error, "cannot write " + folder.File("sub/held.dat") + ": Is a directory");
    EXPECT_EQ(ReadU16(file.data(), 0), 104);
    EXPECT_EQ(ReadU16(file.data(), 2), 3);
    EXPECT_EQ(ReadU32(file.data(), 4), 108u);
    EXPECT_EQ(std::memcmp(file.data() + 8, id, 8), 0);

    std::uint16_t count = 0;
    std::uint32_t total = 0;
    char gotId[8] = {};
    EXPECT_EQ(ReadDatHeader(folder.File("x.dat"), count, total, gotId), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 108u);
    EXPECT_EQ(std::memcmp(gotId, id, 8), 0);
    std::vector<std::uint8_t> body(108);
    EXPECT_EQ(ReadDatBody(folder.File("x.dat"), body.data(), 108), 1);
    EXPECT_EQ(body, std::vector<std::uint8_t>(108, 7));

    char untouched[8] = {'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u'};
    // A failed header read zeroes count and total but leaves the id buffer as it was.
    EXPECT_EQ(ReadDatHeader(folder.File("none.dat"), count, total, untouched), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(untouched[0], 'u');
    EXPECT_EQ(ReadDatBody(folder.File("none.dat"), body.data(), 108), 0);
}

TEST(TableDirectory, HashFollowsEveryByteOfTheLiveTablesOnly) {
    TableDirectory tables;
    const std::uint64_t empty = tables.HashLiveTables();
    // Shadow and News bytes are outside the hash, so changing them leaves it equal to the empty
    // hash.
    tables.GetTableBase(TableId::ShadowTroop)[100] = 1;
    tables.GetTableBase(TableId::News)[5] = 1;
    EXPECT_EQ(tables.HashLiveTables(), empty);
    for (TableId id :
         {TableId::Site, TableId::Troop, TableId::Hex, TableId::HexInfo, TableId::Country,
          TableId::ScenarioHeader, TableId::Force, TableId::GameSettings, TableId::CountryStats}) {
        SCOPED_TRACE(ToIndex(id));
        // Flipping the top bit of each table's last byte changes the hash, and restoring it gives
        // the original hash back, so the hash reaches the end of every live table.
        std::uint8_t& last = tables.GetTableBase(id)[tables.GetTableTotalBytes(id) - 1];
        last ^= 0x80;
        EXPECT_NE(tables.HashLiveTables(), empty);
        last ^= 0x80;
        EXPECT_EQ(tables.HashLiveTables(), empty);
    }
    // The same bytes in another table give another hash.
    EXPECT_NE(tables.HashTables({TableId::Site}), tables.HashTables({TableId::Site, TableId::Hex}));
}

// Two programs showing one game write different drawing bytes into their live tables (their own
// selection, captions, routes and redraw requests, and what their player sees): the lock-step
// hash must not see them, but must see every byte of game state beside them.
TEST(TableDirectory, HashLeavesOutWhatTheMapWindowsDraw) {
    TableDirectory tables;
    const std::uint64_t empty = tables.HashLiveTables();
    struct Case {
        const char* name;
        TableId table;
        std::size_t offset;  // within record 7
        std::uint8_t bits;
        bool counts;
    };
    const Case cases[] = {
        {"selection lead flag", TableId::Troop, TroopRecord::kFlags, 0x08, false},
        {"caption mark flag", TableId::Troop, TroopRecord::kFlags + 1, 0x40, false},
        {"caption travel time", TableId::Troop, TroopRecord::kOrderValue + 1, 0xFF, false},
        {"carrying flag", TableId::Troop, TroopRecord::kFlags, 0x04, true},
        {"reinforcement flag", TableId::Troop, TroopRecord::kFlags + 1, 0x20, true},
        {"byte after the travel time", TableId::Troop, TroopRecord::kOrderValue + 2, 0x01, true},
        {"shore marks", TableId::Hex, HexRecord::kMarkBits, 0xFF, false},
        {"river", TableId::Hex, HexRecord::kRiver, 0x01, true},
        {"reach and waypoint marks", TableId::HexInfo, HexInfoRecord::kMarks, 0x03, false},
        {"other mark bits", TableId::HexInfo, HexInfoRecord::kMarks, 0x04, true},
        // What the local player sees: a spectator sees everything, a player only through the fog.
        {"seen bits", TableId::HexInfo, HexInfoRecord::kFlags, 0x01, false},
        {"flag bit after the seen bits", TableId::HexInfo, HexInfoRecord::kFlags, 0x10, true},
        {"troop sighted by country 2", TableId::Troop, TroopRecord::kVisibility, 0x04, false},
        {"troop identified by country 3", TableId::Troop, TroopRecord::kVisibility, 0x80, false},
        {"troop detected by country 3", TableId::Troop, TroopRecord::kVisibility + 1, 0x08, false},
        {"visibility bit after the detections", TableId::Troop, TroopRecord::kVisibility + 1, 0x10,
         true},
        {"redraw request", TableId::HexInfo, HexInfoRecord::kValue3 + 1, 0x80, false},
        {"edge mask of layer 5", TableId::HexInfo, HexInfoRecord::kCountryByte1 + 5, 0xFF, false},
        {"supply network byte", TableId::HexInfo, HexInfoRecord::kCountryByte2, 0x01, true},
        {"route word of country 3", TableId::HexInfo, HexInfoRecord::kCountryWord + 7, 0xFF, false},
        {"troop on the hex", TableId::HexInfo, HexInfoRecord::kTroopIndex, 0x01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte offset is 7 × the record size plus the field offset. These tables have record
        // sizes under 65536, so the 16-bit getter gives the full size.
        std::uint8_t& byte = tables.GetTableBase(c.table)[7 * tables.GetTableRecordSize(c.table) + c.offset];
        byte ^= c.bits;
        EXPECT_EQ(tables.HashLiveTables() != empty, c.counts);
        // Restoring each flip keeps the rows independent, so the final check must again match the
        // empty hash.
        byte ^= c.bits;
    }
    EXPECT_EQ(tables.HashLiveTables(), empty);
}

TEST(TableDirectory, CopyAndClearWorkOnWholeTables) {
    TableDirectory tables;
    std::uint8_t* live = tables.GetTableBase(TableId::Force);
    const std::uint32_t total = tables.GetTableTotalBytes(TableId::Force);
    live[0] = 1;
    // 335869 falls in the fifth 67174-byte record, so the copy and clear below are shown to cover
    // the whole reserved size, not just the counted record.
    live[total - 1] = 2;  // inside the fifth slot, beyond the count of 1
    tables.CopyTable(TableId::Force, ShadowOf(TableId::Force));
    const std::uint8_t* shadow = tables.GetTableBase(TableId::ShadowForce);
    EXPECT_EQ(shadow[0], 1);
    EXPECT_EQ(shadow[total - 1], 2);
    // Clearing the live table leaves its shadow untouched.
    tables.ClearTable(TableId::Force);
    EXPECT_EQ(live[0], 0);
    EXPECT_EQ(live[total - 1], 0);
    EXPECT_EQ(shadow[total - 1], 2);
}

TEST(TableDirectory, InstallRuleTableRefusesWrongSizesAndGameStateTables) {
    TableDirectory tables;
    // Three LandKind records of 24 bytes each. Installing them succeeds only when the count
    // matches the byte length.
    const std::vector<std::uint8_t> three(3 * 24);
    EXPECT_TRUE(tables.InstallRuleTable(TableId::LandKind, 3, three));
    EXPECT_EQ(tables.GetTableRecordCount(TableId::LandKind), 3);
    // A failed install, whether from a count that does not match or from a game-state table,
    // leaves both counts as they were.
    EXPECT_FALSE(tables.InstallRuleTable(TableId::LandKind, 4, three));
    EXPECT_FALSE(tables.InstallRuleTable(TableId::Site, 3, std::vector<std::uint8_t>(24)));
    EXPECT_EQ(tables.GetTableRecordCount(TableId::LandKind), 3);
    EXPECT_EQ(tables.GetTableRecordCount(TableId::Site), 200);
}

}  // namespace
}  // namespace zv::rules
