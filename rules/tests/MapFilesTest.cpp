/*
 * Tests the readers and writers of whole game files: map files, undo snapshots, saved games and
 * opening data. Each file is a 16-byte header followed by fixed-size table images. The fixture
 * fills a TableDirectory through MapBuilder and sets bytes that only snapshots or saves carry.
 * Most tests write a file, fill the tables with one byte through Scribble, then load the file and
 * compare raw bytes or hashes with what was there before. Load failures must leave every table and
 * the event log untouched. Loading from an in-memory image must give the same results as loading
 * from the file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rules/files/GameFileLayout.h"
#include "rules/files/MapFiles.h"
#include "rules/records/BattleRecord.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/MapRecords.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/TroopCursor.h"
#include "rules/testing/GameEventsRecorder.h"
#include "rules/testing/MapBuilder.h"
#include "rules/testing/RuleTableWriter.h"
#include "rules/testing/TempFolder.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"

namespace zv::rules {
namespace {

using testing::GameEventsRecorder;
using testing::MapBuilder;
using testing::RuleTableWriter;
using testing::TempFolder;

using Bytes = std::vector<std::uint8_t>;

// Offsets of the images inside the files.
constexpr std::size_t kHeaderImage = 16;
// The country image follows the 300-byte header image that starts at 16, so it starts at 316; the
// hex image then starts at 660.
constexpr std::size_t kCountryImage = kHeaderImage + 300;
constexpr std::size_t kHexImage = kCountryImage + 344;
// The site image starts at 660 + 32768 = 33428, and the troop image at 33428 + 1600 = 35028.
constexpr std::size_t kSiteImage = kHexImage + 32768;
constexpr std::size_t kTroopImage = kSiteImage + 1600;
// A map's troop image is 66880 bytes, which is 160 records of 418, so its forces start at 101908
// and a map file ends at 101908 + 335870 = 437778.
constexpr std::size_t kMapForceImage = kTroopImage + 66880;
// A snapshot puts the hex information where a map puts its forces, at 101908, so its forces start
// at 249364 and the file ends at 585234.
constexpr std::size_t kSnapshotHexInfoImage = kTroopImage + 66880;
constexpr std::size_t kSnapshotForceImage = kSnapshotHexInfoImage + 147456;
// A save's troop image is 106590 bytes, which is 255 records of 418, so it includes troops
// 160-254; the forces start at 141618.
constexpr std::size_t kSaveForceImage = kTroopImage + 106590;
constexpr std::size_t kSaveStatsImage = kSaveForceImage + 335870;
// The news log starts at 477664, which is also the full size of a network save; 500 records of
// 1008 bytes bring a single-play save to 981664.
constexpr std::size_t kSaveNewsImage = kSaveStatsImage + 176;

// A news window that holds a few records and writes them into the table on reload.
class NewsWindowStub : public GameEventsRecorder {
  public:
    // Records the reload and then copies the held records into the table the caller passed, so a
    // writer that reloads from slot 0 gets them in slots 0, 1 and so on.
    void NewsReload(std::uint32_t first, std::uint8_t* records) override {
        GameEventsRecorder::NewsReload(first, records);
        for (std::size_t i = 0; i < held.size(); ++i) *NewsAt(records, first + i) = held[i];
    }
    // The records this window copies out on each reload, in order.
    std::vector<NewsRecord> held;
};

// Each test starts with a temporary folder, the basic rule tables and the map that BuildMap puts
// into them.
class MapFilesTest : public ::testing::Test {
  protected:
    // Creates the MAP, SAVE and Zv6open folders that the folder-based loaders and the tests' paths
    // rely on.
    MapFilesTest() {
        RuleTableWriter::Basic().InstallInto(tables);
        for (const char* folder : {"MAP", "SAVE", "Zv6open"}) {
            std::filesystem::create_directories(dir.Path() + folder);
        }
        BuildMap(tables);
    }

    // A small map touching every table that the files carry.
    static void BuildMap(TableDirectory& t) {
        MapBuilder map(t, 0);
        map.Title("テスト地図").Description("説明").Clock(3, 14, 25);
        map.TerrainRect(0, 0, 10, 10, 7).Road(2, 2, 0x09).River(3, 3, 0x12);
        map.DeploymentArea(0, 0, 4, 4, 0).DeploymentArea(60, 60, 63, 63, 1);
        map.Country(0, 5000).Country(1, 7000).Alliance(0, 0x03);
        map.AddSite(0, 0, 1, 1);
        map.AddSite(3, 4, 30, 30);
        map.AddTroop(0, 2, 2, {0, 1}, "先鋒");
        map.AddTroop(1, 61, 61, {2});
        map.ForceName(0, "blue corps");
        map.AddForceTroop(0, {0}, "reserve");
        map.AddForceTroop(5, {1}, "work");
        // Parts of the game state that only snapshots or saves carry.
        std::memset(t.GetTableBase(TableId::HexInfo), 0x3C, 147456);
        // Launched parts: copies of the first troop, each marked in its name.
        for (int part = 160; part < 255; ++part) {
            // Launched part records start at part × 418 in the troop table, which lies past the
            // 160 records a map carries.
            std::uint8_t* r = t.GetTableBase(TableId::Troop) + part * 418;
            std::memcpy(r, t.GetTableBase(TableId::Troop), 418);
            // The first two bytes are changed so that each copy differs from troop 0 and from
            // every other copy.
            r[0] = 0x4D;
            r[1] = static_cast<std::uint8_t>(part);
        }
        // These 176 bytes match the size of a save's statistics image, so a save round trip can be
        // checked on them.
        std::memset(t.GetTableBase(TableId::CountryStats), 0x5E, 176);
    }

    // Paths are joined by plain concatenation, so dir.Path() must end with a separator.
    std::string Path(const std::string& relative) { return dir.Path() + relative; }
    Bytes Read(const std::string& relative) { return dir.Get(relative); }
    void Put(const std::string& relative, const Bytes& bytes) { dir.Put(relative, bytes); }
    // Copies the first bytes of a table so it can be compared with a file slice or with a later
    // state.
    Bytes Table(TableId id, std::size_t bytes) {
        const std::uint8_t* base = tables.GetTableBase(id);
        return Bytes(base, base + bytes);
    }
    // Does no bounds check, so callers assert the file size before they slice.
    static Bytes Slice(const Bytes& file, std::size_t offset, std::size_t size) {
        return Bytes(file.begin() + offset, file.begin() + offset + size);
    }
    // The single-play flag decides at write time whether a save gets the news log and whether it
    // is marked with save kind 1 or 2.
    void SetSinglePlay(bool on) {
        WriteS32(tables.GetTableBase(TableId::GameSettings), GameSettingsRecord::kSinglePlay,
                 on ? 1 : 0);
    }
    // Fills every table the files touch with one byte, so a test sees what a load restored.
    void Scribble(std::uint8_t value) {
        // Fills each table across its whole size as reported by GetTableTotalBytes, not only the
        // part a file image covers.
        for (TableId id : {TableId::ScenarioHeader, TableId::Country, TableId::Hex, TableId::Site,
                           TableId::Troop, TableId::HexInfo, TableId::Force, TableId::CountryStats,
                           TableId::News}) {
            std::memset(tables.GetTableBase(id), value, tables.GetTableTotalBytes(id));
        }
    }
    // Leaves out the hex information, because a saved game does not carry it.
    std::uint64_t HashSaveTables() {
        return tables.HashTables({TableId::ScenarioHeader, TableId::Country, TableId::Hex,
                                  TableId::Site, TableId::Troop, TableId::Force,
                                  TableId::CountryStats, TableId::News});
    }
    // Includes all nine tables; the failure tests use it to show that a refused file changed
    // nothing.
    std::uint64_t HashAll() {
        return tables.HashTables({TableId::ScenarioHeader, TableId::Country, TableId::Hex,
                                  TableId::Site, TableId::Troop, TableId::HexInfo, TableId::Force,
                                  TableId::CountryStats, TableId::News});
    }

    // Troops 160-254 hold the empty record of a reset, whatever they held before.
    void ExpectNoLaunchedParts() {
        // Only troops 160-254 are checked, because these are the records a save carries and a map
        // or snapshot does not.
        for (std::uint16_t t = 160; t < 255; ++t) {
            SCOPED_TRACE(t);
            const TroopRecord& r = *TroopAt(tables.GetTableBase(TableId::Troop), t);
            ASSERT_EQ(r.SlotByte(), 0xFF);
            ASSERT_EQ(r.Country(), 0xFF);
            ASSERT_EQ(r.Hex(), 0xFFFF);
            ASSERT_EQ(r.Flags(), 0);
            ASSERT_EQ(r.Carrier(), 0xFFFF);
            for (int m = 0; m < 6; ++m) ASSERT_EQ(r.Member(m).Unit(), -1);
            // Only the first member-map byte of formation 0 is checked.
            ASSERT_EQ(r.Formation(0).MemberMap(0), 0xFF);
        }
    }

    // This folder is the root that every Path, Read and Put call resolves against.
    TempFolder dir;
    TableDirectory tables;
};

// Checks that each writer's file has the expected length and header, and that each table image
// sits at its expected offset as a byte-for-byte copy.
TEST_F(MapFilesTest, EachFormatHasItsSizeHeaderAndImagesInOrder) {
    struct Image {
        TableId table;
        std::size_t offset;
        std::size_t bytes;
    };
    const std::vector<Image> common = {{TableId::ScenarioHeader, kHeaderImage, 300},
                                       {TableId::Country, kCountryImage, 344},
                                       {TableId::Hex, kHexImage, 32768},
                                       {TableId::Site, kSiteImage, 1600}};
    // Appends the format-specific images to the four images that every format shares.
    auto with = [&](std::vector<Image> more) {
        std::vector<Image> all = common;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    GameEventsRecorder events;
    struct Case {
        const char* file;
        std::function<FileStatus(const std::string&)> write;
        std::size_t size;
        std::uint8_t kind;
        std::vector<Image> images;
    };
    // The expected sizes are the image offsets worked out above: 437778, 585234, 477664, and
    // 477664 plus the 504000-byte news log.
    const Case cases[] = {
        {"MAP/a.map", [&](const std::string& p) { return WriteMapFile(tables, p); }, 437778, 106,
         with({{TableId::Troop, kTroopImage, 66880}, {TableId::Force, kMapForceImage, 335870}})},
        {"undo.dat", [&](const std::string& p) { return WriteUndoMapFile(tables, p); }, 585234, 106,
         with({{TableId::Troop, kTroopImage, 66880},
               {TableId::HexInfo, kSnapshotHexInfoImage, 147456},
               {TableId::Force, kSnapshotForceImage, 335870}})},
        {"SAVE/net.sav",
         [&](const std::string& p) {
             // Switching the flag inside the lambda ties each save case to its mode at the moment
             // it is written.
             SetSinglePlay(false);
             return WriteSaveGame(tables, events, p);
         },
         477664, 107,
         with({{TableId::Troop, kTroopImage, 106590},
               {TableId::Force, kSaveForceImage, 335870},
               {TableId::CountryStats, kSaveStatsImage, 176}})},
        {"SAVE/single.sav",
         [&](const std::string& p) {
             SetSinglePlay(true);
             return WriteSaveGame(tables, events, p);
         },
         981664, 107,
         with({{TableId::Troop, kTroopImage, 106590},
               {TableId::Force, kSaveForceImage, 335870},
               {TableId::CountryStats, kSaveStatsImage, 176},
               {TableId::News, kSaveNewsImage, 504000}})},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.write(Path(c.file))) << c.file;
        const Bytes file = Read(c.file);
        ASSERT_EQ(file.size(), c.size) << c.file;
        // Only the first byte differs between formats: 106 for maps and snapshots, 107 for saves.
        const Bytes header = {c.kind, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(Slice(file, 0, 16), header) << c.file;
        for (const Image& image : c.images) {
            EXPECT_EQ(Slice(file, image.offset, image.bytes), Table(image.table, image.bytes))
                << c.file << " table " << ToIndex(image.table);
        }
    }
    // Known bytes at documented offsets: the clock, troop 40's country and the corps name.
    const Bytes map = Read("MAP/a.map");
    // Header bytes 282 and 284 hold 3 and 14, the first two values given to Clock.
    EXPECT_EQ(map[kHeaderImage + 282], 3);
    EXPECT_EQ(map[kHeaderImage + 284], 14);
    // Byte 25 of a troop record holds its country: 35028 + 40 × 418 + 25.
    EXPECT_EQ(map[kTroopImage + 40 * 418 + 25], 1);
    // Force image byte 67174 holds the first letter of the name set by ForceName(0, "blue corps").
    EXPECT_EQ(map[kMapForceImage + 67174 + 0], 'b');
}

// A map load restores its six images. It leaves the hex information as it was, resets the launch
// slots, and reports only a terrain reload.
TEST_F(MapFilesTest, MapRoundTripRestoresItsTablesAndLeavesTheRest) {
    ASSERT_TRUE(WriteMapFile(tables, Path("MAP/round.map")));
    const Bytes header = Table(TableId::ScenarioHeader, 300);
    const Bytes countries = Table(TableId::Country, 344);
    const Bytes hexes = Table(TableId::Hex, 32768);
    const Bytes sites = Table(TableId::Site, 1600);
    const Bytes mapTroops = Table(TableId::Troop, 66880);
    const Bytes forces = Table(TableId::Force, 335870);

    Scribble(0xC7);
    GameEventsRecorder events;
    // The file was written as round.map but is loaded under an upper-case name, so the loader must
    // find it regardless of case.
    ASSERT_TRUE(LoadMapFromMapFolder(tables, events, dir.Path(), "ROUND.MAP"));
    EXPECT_EQ(Table(TableId::ScenarioHeader, 300), header);
    EXPECT_EQ(Table(TableId::Country, 344), countries);
    EXPECT_EQ(Table(TableId::Hex, 32768), hexes);
    EXPECT_EQ(Table(TableId::Site, 1600), sites);
    EXPECT_EQ(Table(TableId::Troop, 66880), mapTroops);
    EXPECT_EQ(Table(TableId::Force, 335870), forces);
    // The hex information keeps what it held; a map has no launched parts.
    EXPECT_EQ(tables.GetTableBase(TableId::HexInfo)[0], 0xC7);
    ExpectNoLaunchedParts();
    EXPECT_EQ(events.events, std::vector<std::string>{"TerrainReloaded"});
}

TEST_F(MapFilesTest, AMapLoadedIntoAFreshDirectoryLeavesTheLaunchSlotsFree) {
    ASSERT_TRUE(WriteMapFile(tables, Path("MAP/fresh.map")));
    // Zero bytes read as used troops of country 0 with unit 0 as their member.
    TableDirectory fresh;
    RuleTableWriter::Basic().InstallInto(fresh);
    // A freshly built directory is zero-filled beyond the rule tables, so any launch slot left
    // unreset would look used.
    ASSERT_TRUE(LoadMapFromMapFolder(fresh, NoGameEvents(), dir.Path(), "fresh.map"));
    TroopCursor troop(fresh);
    // The first launched part slot is 160, so that is the first free slot once the load has reset
    // them all.
    EXPECT_EQ(FindFreeLaunchSlot(troop), 160);
    for (std::uint16_t t = 160; t < 255; ++t) {
        ASSERT_TRUE(troop.Select(t));
        EXPECT_EQ(troop.HasMembers(), 0) << t;
    }
    // Only the two troops added through AddTroop are in use; troops 160-254 add none.
    EXPECT_EQ(CountUsedTroops(troop), 2);
}

// Unlike a map, a snapshot brings the hex information back along with the forces.
TEST_F(MapFilesTest, SnapshotRestoresTheHexInformationToo) {
    ASSERT_TRUE(WriteUndoMapFile(tables, Path("undo1.dat")));
    const Bytes hexInfo = Table(TableId::HexInfo, 147456);
    const Bytes forces = Table(TableId::Force, 335870);
    Scribble(0x11);
    ASSERT_TRUE(ReadUndoMapFile(tables, Path("undo1.dat")));
    EXPECT_EQ(Table(TableId::HexInfo, 147456), hexInfo);
    EXPECT_EQ(Table(TableId::Force, 335870), forces);
    ExpectNoLaunchedParts();
}

TEST_F(MapFilesTest, SinglePlaySaveCarriesTheNewsLogBackIntoTheNewsWindow) {
    NewsWindowStub window;
    // Each record also takes its kind as its first troop number, so the second record carries
    // kNewsAttacked in two fields.
    for (std::uint8_t kind : {kNewsOccupied, kNewsAttacked}) {
        NewsRecord r = NewsRecord::Zeroed();
        r.SetKind(kind);
        r.SetCountry(0);
        r.SetFirstTroop(kind);
        window.held.push_back(r);
    }
    SetSinglePlay(true);
    // Clearing the save kind first shows that WriteSaveGame itself sets it to 1 for single play.
    WriteU16(tables.GetTableBase(TableId::ScenarioHeader), ScenarioHeaderRecord::kSaveKind, 0);
    ASSERT_TRUE(WriteSaveGame(tables, window, Path("SAVE/s1.sav")));
    // The writer asks the window for exactly one reload, starting from slot 0, before it writes
    // the file.
    EXPECT_EQ(window.events, std::vector<std::string>{"NewsReload(0)"});
    // The reload target is the News table itself, so NewsWindowStub writes its records straight
    // into what gets saved.
    EXPECT_EQ(window.lastNewsRecords, tables.GetTableBase(TableId::News));
    EXPECT_EQ(ReadU16(tables.GetTableBase(TableId::ScenarioHeader), 280), 1);
    const Bytes file = Read("SAVE/s1.sav");
    ASSERT_EQ(file.size(), kSaveFileWithNewsSize);
    EXPECT_EQ(file[kHeaderImage + 280], 1);
    EXPECT_EQ(file[kSaveNewsImage], kNewsOccupied);
    // The second record starts 1008 bytes after the first, since each news record is 1008 bytes
    // long.
    EXPECT_EQ(file[kSaveNewsImage + 1008], kNewsAttacked);
    EXPECT_EQ(file[kSaveNewsImage + 2 * 1008], 0xFF);  // the rest are empty slots

    const std::uint64_t saved = HashSaveTables();
    // Zero is used so that the HexInfo check below can show that the save load left it alone.
    Scribble(0x00);
    GameEventsRecorder events;
    ASSERT_TRUE(LoadSaveGame(tables, events, dir.Path(), "s1.sav"));
    EXPECT_EQ(HashSaveTables(), saved);
    EXPECT_EQ(tables.GetTableBase(TableId::HexInfo)[5], 0x00);
    // Loading clears the news window and then adds each stored record before reloading the
    // terrain; empty slots add nothing.
    const std::vector<std::string> expected = {"NewsClear", "NewsAdd(1)", "NewsAdd(3)",
                                               "TerrainReloaded"};
    EXPECT_EQ(events.events, expected);
    ASSERT_EQ(events.newsAdded.size(), 2u);
    // Byte 16 of the second record given to the window holds a value the set-up gave only that
    // record.
    EXPECT_EQ(events.newsAdded[1][16], kNewsAttacked);
}

TEST_F(MapFilesTest, NetworkSaveHasNoNewsAndLoadingItEmptiesTheNewsTable) {
    SetSinglePlay(false);
    GameEventsRecorder events;
    ASSERT_TRUE(WriteSaveGame(tables, events, Path("SAVE/n1.sav")));
    // A network save is marked with save kind 2 in header byte 280.
    EXPECT_EQ(ReadU16(tables.GetTableBase(TableId::ScenarioHeader), 280), 2);
    ASSERT_EQ(Read("SAVE/n1.sav").size(), kSaveFileSize);

    // News of an earlier game must not come back with this save.
    NewsRecord old = NewsRecord::Zeroed();
    // This record is planted after the write, so it can only disappear if loading clears the
    // table.
    old.SetKind(kNewsBombing);
    *NewsAt(tables.GetTableBase(TableId::News), 0) = old;
    GameEventsRecorder loadEvents;
    ASSERT_TRUE(LoadSaveGame(tables, loadEvents, dir.Path(), "n1.sav"));
    const std::uint8_t* news = tables.GetTableBase(TableId::News);
    // Every record's first byte is 0xFF, which marks the slot as empty.
    for (std::size_t i = 0; i < kNewsTableCount; ++i) ASSERT_EQ(news[i * 1008], 0xFF) << i;
    EXPECT_EQ(loadEvents.events, (std::vector<std::string>{"NewsClear", "TerrainReloaded"}));
    EXPECT_EQ(ReadU16(tables.GetTableBase(TableId::ScenarioHeader), 280), 2);
}

// Writing a network save over a longer single-play save must leave the file at 477664 bytes, so
// the writer truncates the old file.
TEST_F(MapFilesTest, SaveOverALongerFileLeavesNoOldLogBehind) {
    SetSinglePlay(true);
    GameEventsRecorder events;
    ASSERT_TRUE(WriteSaveGame(tables, events, Path("SAVE/slot.sav")));
    SetSinglePlay(false);
    ASSERT_TRUE(WriteSaveGame(tables, events, Path("SAVE/slot.sav")));
    EXPECT_EQ(Read("SAVE/slot.sav").size(), kSaveFileSize);
}

TEST_F(MapFilesTest, OpeningDataTakesTheTablesOfASavedGame) {
    SetSinglePlay(true);
    GameEventsRecorder events;
    // A saved game placed in the opening folder serves as opening data.
    ASSERT_TRUE(WriteSaveGame(tables, events, Path("Zv6open/opn0001.opn")));
    const Bytes troops = Table(TableId::Troop, 106590);
    const Bytes forces = Table(TableId::Force, 335870);
    Scribble(0x22);
    GameEventsRecorder loadEvents;
    ASSERT_TRUE(LoadOpeningData(tables, loadEvents, dir.Path(), "opn0001.opn"));
    EXPECT_EQ(Table(TableId::Troop, 106590), troops);
    EXPECT_EQ(Table(TableId::Force, 335870), forces);
    // No statistics, no news.
    EXPECT_EQ(tables.GetTableBase(TableId::CountryStats)[0], 0x22);
    EXPECT_EQ(tables.GetTableBase(TableId::News)[0], 0x22);
    EXPECT_EQ(loadEvents.events, std::vector<std::string>{"TerrainReloaded"});
}

// Every malformed, missing or mismatched file fails with a message naming its path. The tables
// must keep their hash and no event may fire.
TEST_F(MapFilesTest, BadFilesChangeNoTableAndSayWhy) {
    ASSERT_TRUE(WriteMapFile(tables, Path("MAP/good.map")));
    ASSERT_TRUE(WriteUndoMapFile(tables, Path("undo.dat")));
    GameEventsRecorder events;
    SetSinglePlay(false);
    ASSERT_TRUE(WriteSaveGame(tables, events, Path("SAVE/good.sav")));
    SetSinglePlay(true);
    ASSERT_TRUE(WriteSaveGame(tables, events, Path("SAVE/single.sav")));
    const Bytes map = Read("MAP/good.map");
    const Bytes snapshot = Read("undo.dat");
    const Bytes save = Read("SAVE/good.sav");
    const Bytes single = Read("SAVE/single.sav");
    // Takes the bytes by value, so each call truncates its own copy.
    auto cut = [](Bytes b, std::size_t size) {
        b.resize(size);
        return b;
    };
    // One byte short of the 437778 bytes a map needs.
    Put("MAP/short.map", cut(map, map.size() - 1));
    // Only half of the 16-byte header remains.
    Put("MAP/header.map", cut(map, 8));
    // A save file in the map folder has header kind 107, not 106.
    Put("MAP/save.map", save);
    // A snapshot holds hex information at 101908, the offset where a map's forces start.
    Put("MAP/snapshot.map", snapshot);
    Put("SAVE/map.sav", map);
    // Single play writes the news log: a single-play save that ends inside it is cut.
    Put("SAVE/short.sav", cut(single, kSaveFileSize + 1000));
    // A single-play save one byte short, so its news log is cut.
    Put("SAVE/shorter.sav", cut(single, single.size() - 1));
    // A network save one byte short of 477664, so the statistics image is cut.
    Put("SAVE/cut.sav", cut(save, save.size() - 1));
    Put("SAVE/empty.sav", {});
    // Cut to the length of a map, which is 147456 bytes short of a snapshot.
    Put("snap_short.dat", cut(snapshot, kMapFileSize));

    Scribble(0x9A);
    // Taken after Scribble so that any byte a failed load writes changes the hash.
    const std::uint64_t before = HashAll();
    enum Reader { kMap, kSave, kSnapshot, kOpening };
    struct Case {
        Reader reader;
        const char* name;
    };
    const Case cases[] = {
        {kMap, "missing.map"},
        {kMap, "short.map"},
        {kMap, "header.map"},
        {kMap, "save.map"},
        {kMap, "snapshot.map"},
        {kMap, ""},
        {kSave, "map.sav"},
        {kSave, "short.sav"},
        {kSave, "shorter.sav"},
        {kSave, "cut.sav"},
        {kSave, "empty.sav"},
        {kSave, "missing.sav"},
        {kOpening, "map.sav"},
        {kSnapshot, "snap_short.dat"},
        {kSnapshot, "MAP/good.map"},
        {kSnapshot, ""},
    };
    for (const Case& c : cases) {
        GameEventsRecorder loadEvents;
        FileStatus status;
        switch (c.reader) {
            case kMap:
                status = LoadMapFromMapFolder(tables, loadEvents, dir.Path(), c.name);
                break;
            case kSave:
                status = LoadSaveGame(tables, loadEvents, dir.Path(), c.name);
                break;
            case kOpening:
                status = LoadOpeningData(tables, loadEvents, dir.Path(), c.name);
                break;
            case kSnapshot:
                // An empty name is passed to the snapshot reader as an empty path.
                status = ReadUndoMapFile(tables, *c.name ? Path(c.name) : std::string());
                break;
        }
        // FileStatus converts to false on failure, and error must then say why.
        EXPECT_FALSE(status) << c.name;
        EXPECT_FALSE(status.error.empty()) << c.name;
        // The message names the file as the system writes its path, not as the game spells it.
        EXPECT_EQ(status.error.find('\\'), std::string::npos) << status.error;
        // The folder readers turn a name into a path under their folder; the message must contain
        // the path as Path joins it.
        if (*c.name && c.reader != kSnapshot) {
            const char* folder = c.reader == kMap ? "MAP/" : c.reader == kSave ? "SAVE/" : "Zv6open/";
            EXPECT_NE(status.error.find(Path(std::string(folder) + c.name)), std::string::npos) << status.error;
        }
        // Checked for every case, including those that fail only after the header is read.
        EXPECT_EQ(HashAll(), before) << c.name;
        EXPECT_TRUE(loadEvents.events.empty()) << c.name;
    }
}

// What the game writes itself loads, odd as it is: the picture a transformation that turned no
// member leaves, a member that kept the strength of the form it turned from (above its unit's
// platoon), a launched part carrying a whole salvo, the news of a troop off the map. One step
// further is what no game writes, and the save is refused with the field named.
TEST_F(MapFilesTest, OddValuesTheGameWritesLoadAndOneStepFurtherIsRefused) {
    // Single play is needed so the save carries the news record built below.
    SetSinglePlay(true);
    NewsWindowStub window;
    NewsRecord news = NewsRecord::Zeroed();
    news.SetKind(kNewsDisbanded);
    // Hex 255,255 is accepted; the spoiled case changes only X to 0, and 0,255 is refused as off
    // the map.
    news.SetHexXY(0xFF, 0xFF);
    news.SetFirstTroop(1);
    news.SetFirstIcon(kUnturnedPicture + 12);
    // 255 days and 23 hours is 6143 hours; the spoiled case writes 6144, which is day 256.
    news.SetTimeHours(255 * 24 + 23);
    news.SetMinute(59);
    // This byte string is kept exactly as given and is not checked.
    news.SetCachedName(0, "\x90\xe6\x95\x9a");
    window.held.push_back(news);
    std::uint8_t* troops = tables.GetTableBase(TableId::Troop);
    TroopRecord& first = *TroopAt(troops, 0);
    // The picture left by a transformation that turned no member must load.
    WriteU16(first.data(), TroopRecord::kIcon, kUnturnedPicture);
    // Member 1 is a unit of no platoon size in these tables: any strength of a platoon is above.
    first.Member(1).SetStrength(8);
    TroopRecord& part = *TroopAt(troops, 200);
    part.SetFlags(part.Flags() | kTroopLaunchedPart);
    // A launched part carrying strength 200 must load; the spoiled case replaces its flags with 1.
    part.Member(0).SetStrength(200);
    ASSERT_TRUE(WriteSaveGame(tables, window, Path("SAVE/odd.sav")));
    const Bytes odd = Read("SAVE/odd.sav");
    ASSERT_EQ(odd.size(), kSaveFileWithNewsSize);
    GameEventsRecorder events;
    // The unchanged file must load before any spoiled copy is tried, otherwise the refusals would
    // prove nothing.
    const FileStatus loaded = LoadSaveGame(tables, events, dir.Path(), "odd.sav");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(events.newsAdded.size(), 1u);

    // Member 1's bytes start 30 bytes past the start of the members in troop 0's record.
    const std::size_t troop0 = kTroopImage, member1 = troop0 + TroopRecord::kMembers + 30;
    const std::size_t news0 = kSaveNewsImage;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* field;
    };
    const Case cases[] = {
        {"picture 101", [&](Bytes& b) { WriteU16(b.data(), troop0 + TroopRecord::kIcon, 101); },
         "troop 0 (先鋒), picture: 101 is no picture kind (0-11)"},
        {"strength 9", [&](Bytes& b) { b[member1 + TroopMember::kStrength] = 9; },
         "troop 0 (先鋒), member 1: strength 9 is more than a platoon's 8 machines"},
        {"strength 255", [&](Bytes& b) { b[member1 + TroopMember::kStrength] = 255; },
         "strength 255 is more than a platoon's 8 machines"},
        {"a launched part no more",
         [&](Bytes& b) { WriteU16(b.data(), kTroopImage + 200 * 418 + TroopRecord::kFlags, 1); },
         "troop 200"},
        {"news at X0,Y255", [&](Bytes& b) { b[news0 + NewsRecord::kHexX] = 0; },
         "news 0, hex: 0,255 is off the map"},
        {"news of day 256",
         [&](Bytes& b) { WriteU16(b.data(), news0 + NewsRecord::kTimeHours, 256 * 24); },
         "news 0, time: day 256 0:59"},
        {"news picture 148",
         [&](Bytes& b) { WriteU16(b.data(), news0 + NewsRecord::kFirstIcon, 148); },
         "news 0, first picture: 148 is no troop picture"},
    };
    // Each case spoils a fresh copy of the accepted file, so only one field differs at a time.
    for (const Case& c : cases) {
        Bytes bad = odd;
        c.spoil(bad);
        Put("SAVE/bad.sav", bad);
        const FileStatus status = LoadSaveGame(tables, events, dir.Path(), "bad.sav");
        EXPECT_FALSE(status) << c.what;
        // The message must contain the field text given in the case, which names the troop or news
        // slot and the bad value.
        EXPECT_NE(status.error.find(c.field), std::string::npos) << c.what << ": " << status.error;
        // The set-up pages ask before they load: the same answer.
        EXPECT_NE(CheckMapOrSaveFile(tables, Path("SAVE/bad.sav")).error.find(c.field),
                  std::string::npos)
            << c.what;
    }
}

// Names and texts hold any byte as they stand: a TAB, an escape sequence, DEL, bytes after a
// name's end, a name that fills its field. A map and a saved game holding such names in every
// name and text (the news's names and its fight's side names among them) are written, pass the
// check the set-up pages make, and load with every name as it was.
TEST_F(MapFilesTest, NamesWithControlBytesLoadAsTheyStand) {
    // The text holds a TAB, an escape sequence and DEL, so control bytes travel through every name
    // field.
    const std::string text = "A\tB\x1b[31mC\x7f";
    // Zero-fills the field, copies the text and ends with an escape byte past the terminator; this
    // needs a field wider than the text.
    auto put = [&](std::uint8_t* field, std::size_t width) {
        std::memset(field, 0, width);
        std::memcpy(field, text.data(), text.size());
        field[width - 1] = 0x1B;  // after the name's end
    };
    std::uint8_t* header = tables.GetTableBase(TableId::ScenarioHeader);
    put(header + ScenarioHeaderRecord::kTitle, ScenarioHeaderRecord::kTitleWidth);
    put(header + ScenarioHeaderRecord::kDescription, ScenarioHeaderRecord::kDescriptionWidth);
    // Every country's name field is filled, used or not.
    for (int c = 0; c < kCountryCount; ++c)
        put(tables.GetTableBase(TableId::Country) + c * CountryRecord::kSize + CountryRecord::kName,
            CountryRecord::kNameWidth);
    auto putTroop = [&](TroopRecord& troop) {
        put(troop.data() + TroopRecord::kName, TroopRecord::kNameSize);
        for (int f = 0; f < kTroopFormationCount; ++f)
            put(troop.Formation(f).data() + TroopFormation::kName, TroopFormation::kNameSize);
    };
    // Only troops in use get the names, among the map's troop records.
    for (int t = 0; t < kMapTroopCount; ++t)
        if (TroopRecord& troop = *TroopAt(tables.GetTableBase(TableId::Troop), t); troop.IsUsed())
            putTroop(troop);
    // Force slots are reached by raw offset slot × kForceRecordSize.
    for (int slot = 0; slot < kForceSlotCount; ++slot) {
        auto& force = *reinterpret_cast<ForceRecord*>(tables.GetTableBase(TableId::Force) +
                                                      slot * kForceRecordSize);
        put(force.data() + ForceRecord::kName, ForceRecord::kNameSize);
        put(force.data() + ForceRecord::kComment, ForceRecord::kCommentSize);
        // Only used troops inside each force get the names.
        for (std::size_t t = 0; t < kForceTroopCount; ++t)
            if (force.Troop(t).IsUsed()) putTroop(force.Troop(t));
    }
    // An attack's news: its cached names, and its fight's side names (the attacker's fills its
    // field with no end).
    NewsWindowStub window;
    NewsRecord news = NewsRecord::Zeroed();
    news.SetKind(kNewsAttacked);
    news.SetHexXY(2, 2);
    news.SetFirstTroop(0);
    news.SetFirstIcon(3);
    news.SetSecondTroop(40);
    news.SetSecondIcon(14);
    put(news.data() + NewsRecord::kFirstNameCache, kNewsNameCacheSize);
    put(news.data() + NewsRecord::kSecondNameCache, kNewsNameCacheSize);
    auto& fight = *reinterpret_cast<BattleRecord*>(news.FightRecord());
    // The attacker's side name fills its whole field with TABs and has no terminator.
    std::memset(fight.Side(0).data() + BattleSide::kName, '\t', BattleSide::kNameSize);
    put(fight.Side(1).data() + BattleSide::kName, BattleSide::kNameSize);
    window.held.push_back(news);
    SetSinglePlay(true);
    // The map is written first, so the single-play save that follows sees the same named tables.
    ASSERT_TRUE(WriteMapFile(tables, Path("MAP/names.map")));
    ASSERT_TRUE(WriteSaveGame(tables, window, Path("SAVE/names.sav")));
    // The header's title and description (the save kind behind them differs between the two).
    const std::size_t texts = ScenarioHeaderRecord::kSaveKind;
    const Bytes wanted[] = {Table(TableId::ScenarioHeader, texts), Table(TableId::Country, 344),
                            Table(TableId::Troop, 66880), Table(TableId::Force, 335870)};
    // Compares the four images with the state before any load, and labels each failing image by
    // its index.
    auto same = [&](const char* what) {
        const Bytes now[] = {Table(TableId::ScenarioHeader, texts), Table(TableId::Country, 344),
                             Table(TableId::Troop, 66880), Table(TableId::Force, 335870)};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(now[i] == wanted[i]) << what << " image " << i;
    };

    // Both files must pass the check the set-up pages make before anything is loaded.
    for (const char* file : {"MAP/names.map", "SAVE/names.sav"}) {
        const FileStatus checked = CheckMapOrSaveFile(tables, Path(file));
        EXPECT_TRUE(checked) << file << ": " << checked.error;
    }
    // Each load starts from scribbled tables, so a name that comes back equal was restored by that
    // load.
    Scribble(0x11);
    GameEventsRecorder events;
    const FileStatus map = LoadMapFromMapFolder(tables, events, dir.Path(), "names.map");
    ASSERT_TRUE(map) << map.error;
    same("map");
    Scribble(0x11);
    const FileStatus save = LoadSaveGame(tables, events, dir.Path(), "names.sav");
    ASSERT_TRUE(save) << save.error;
    same("saved game");
    ASSERT_EQ(events.newsAdded.size(), 1u);
    // The window receives the news record byte for byte, fight names included.
    EXPECT_TRUE(events.newsAdded[0] == Bytes(news.data(), news.data() + kNewsRecordSize));
}

// A file for one of the readers of whole game files, in its folder.
enum Reader { kMap, kSave, kSnapshot, kOpening };
// Pairs a reader with a folder and a file name; the folder is used for reading bytes and building
// the game path.
struct ReaderCase {
    Reader reader;
    const char* folder;
    const char* name;
};

// For every case, a load from the file and a load from the same bytes in memory must agree on
// status, error text, table hash and events.
TEST_F(MapFilesTest, ImagesInMemoryReadAsTheirFilesDo) {
    ASSERT_TRUE(WriteMapFile(tables, Path("MAP/good.map")));
    ASSERT_TRUE(WriteUndoMapFile(tables, Path("MAP/undo.dat")));
    NewsWindowStub news;
    NewsRecord record = NewsRecord::Zeroed();
    record.SetKind(kNewsAttacked);
    news.held = {record};
    SetSinglePlay(true);
    ASSERT_TRUE(WriteSaveGame(tables, news, Path("SAVE/single.sav")));
    SetSinglePlay(false);
    ASSERT_TRUE(WriteSaveGame(tables, news, Path("SAVE/network.sav")));
    Bytes longer = Read("MAP/good.map");
    // A map with one trailing byte.
    longer.push_back(0);
    Put("MAP/long.map", longer);
    const Bytes network = Read("SAVE/network.sav");
    // A network save five bytes short, so it is refused both from the file and from memory.
    Put("SAVE/short.sav", Bytes(network.begin(), network.end() - 5));
    // Past the images, whatever the file holds is read neither from the file nor from memory.
    Bytes longSingle = Read("SAVE/single.sav");
    // 1000 bytes of 0xEE past a complete single-play save.
    longSingle.resize(longSingle.size() + 1000, 0xEE);
    Put("SAVE/long_single.sav", longSingle);
    // A news record of a kind no rule posts: refused, however long the file.
    std::fill_n(longSingle.begin() + kSaveFileSize, kNewsRecordSize, 0);
    // Kind 200 goes into the first record slot past the 477664 bytes; the case expects this file
    // to be refused.
    longSingle[kSaveFileSize + NewsRecord::kKind] = 200;
    Put("SAVE/long_bad_news.sav", longSingle);
    Bytes longNetwork = network;
    longNetwork.resize(network.size() + 1000, 0xEE);
    Put("SAVE/long_network.sav", longNetwork);
    Bytes longSnapshot = Read("MAP/undo.dat");
    longSnapshot.push_back(0xEE);
    Put("MAP/long_undo.dat", longSnapshot);
    Put("SAVE/map.sav", Read("MAP/good.map"));
    Put("SAVE/empty.sav", {});
    // A single-play save and a map placed in the opening folder test what LoadOpeningData accepts.
    Put("Zv6open/rec.opn", Read("SAVE/single.sav"));
    Put("Zv6open/map.opn", Read("MAP/good.map"));

    const ReaderCase cases[] = {
        {kMap, "MAP", "good.map"},       {kMap, "MAP", "long.map"},
        {kMap, "MAP", "undo.dat"},       {kSnapshot, "MAP", "undo.dat"},
        {kSnapshot, "MAP", "good.map"},  {kSave, "SAVE", "single.sav"},
        {kSave, "SAVE", "network.sav"},  {kSave, "SAVE", "short.sav"},
        {kSave, "SAVE", "map.sav"},      {kSave, "SAVE", "empty.sav"},
        {kOpening, "Zv6open", "rec.opn"}, {kOpening, "Zv6open", "map.opn"},
        {kSave, "SAVE", "long_single.sav"}, {kSave, "SAVE", "long_network.sav"},
        {kSave, "SAVE", "long_bad_news.sav"},
        {kSnapshot, "MAP", "long_undo.dat"},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // GamePath gives the path the game would use; it is passed to the image loaders so their
        // messages can match the file loaders.
        const std::string path = GamePath(dir.Path(), c.folder, c.name);
        const Bytes image = Read(std::string(c.folder) + "/" + c.name);
        // Each load starts from scribbled tables so the two results can be compared by hash.
        auto load = [&](bool fromFile, GameEventsRecorder& events) {
            Scribble(0x9A);
            switch (c.reader) {
                case kMap:
                    return fromFile ? LoadMapFile(tables, events, path)
                                    : LoadMapImage(tables, events, path, image);
                case kSave:
                    return fromFile ? LoadSaveGame(tables, events, dir.Path(), c.name)
                                    : LoadSaveGameImage(tables, events, path, image);
                case kOpening:
                    return fromFile ? LoadOpeningData(tables, events, dir.Path(), c.name)
                                    : LoadOpeningImage(tables, events, path, image);
                case kSnapshot:
                    // The snapshot case leaves the switch and is handled by the return that
                    // follows it.
                    break;
            }
            return fromFile ? ReadUndoMapFile(tables, path) : ReadUndoMapImage(tables, path, image);
        };
        GameEventsRecorder fileEvents, imageEvents;
        const FileStatus fromFile = load(true, fileEvents);
        const std::uint64_t fileTables = HashAll();
        const FileStatus fromImage = load(false, imageEvents);
        // Only the outcomes are compared, so the cases do not need to state whether each file is
        // accepted.
        EXPECT_EQ(fromImage.ok, fromFile.ok);
        EXPECT_EQ(fromImage.error, fromFile.error);
        EXPECT_EQ(HashAll(), fileTables);
        EXPECT_EQ(imageEvents.events, fileEvents.events);
    }
}

// A file goes on past its images only with bytes that are no part of it: a longer file loads as
// its kind, the images read from the start and the rest left unread. A saved game reads the news
// log when the file holds it, and a network save (save kind 2) is whole without it.
TEST_F(MapFilesTest, ALongerFileLoadsAsTheExactOne) {
    // The single news record makes the single-play save carry a news log.
    NewsWindowStub news;
    NewsRecord record = NewsRecord::Zeroed();
    record.SetKind(kNewsAttacked);
    news.held = {record};
    ASSERT_TRUE(WriteMapFile(tables, Path("MAP/m.map")));
    ASSERT_TRUE(WriteUndoMapFile(tables, Path("MAP/undo.dat")));
    SetSinglePlay(true);
    ASSERT_TRUE(WriteSaveGame(tables, news, Path("SAVE/single.sav")));
    SetSinglePlay(false);
    ASSERT_TRUE(WriteSaveGame(tables, news, Path("SAVE/network.sav")));
    Put("Zv6open/single.opn", Read("SAVE/single.sav"));
    // 981664 is 477664 plus 500 news records of 1008 bytes.
    ASSERT_EQ(Read("SAVE/single.sav").size(), 981664u);
    ASSERT_EQ(Read("SAVE/network.sav").size(), 477664u);

    const ReaderCase cases[] = {
        {kMap, "MAP", "m.map"},           {kSnapshot, "MAP", "undo.dat"},
        {kSave, "SAVE", "single.sav"},    {kSave, "SAVE", "network.sav"},
        {kOpening, "Zv6open", "single.opn"},
    };
    auto load = [&](const ReaderCase& c, const std::string& name, GameEventsRecorder& events) {
        Scribble(0x9A);
        switch (c.reader) {
            case kMap: return LoadMapFromMapFolder(tables, events, dir.Path(), name);
            case kSave: return LoadSaveGame(tables, events, dir.Path(), name);
            case kOpening: return LoadOpeningData(tables, events, dir.Path(), name);
            case kSnapshot: break;
        }
        return ReadUndoMapFile(tables, Path(std::string(c.folder) + "/" + name));
    };
    for (const ReaderCase& c : cases) {
        // One byte more; the most a network save holds short of a news log; and far more than
        // any image, which is never read into memory.
        const bool network = c.name == std::string("network.sav");
        // kNewsLogBytes - 1 is the longest tail that still falls short of a full news log.
        const std::vector<std::size_t> tails =
            network ? std::vector<std::size_t>{1, kNewsLogBytes - 1}
                    : std::vector<std::size_t>{1, kNewsLogBytes - 1, 3000000};
        const Bytes exact = Read(std::string(c.folder) + "/" + c.name);
        GameEventsRecorder exactEvents;
        // The exact file sets the table hash and the events that every longer copy must reproduce.
        ASSERT_TRUE(load(c, c.name, exactEvents)) << c.name;
        const std::uint64_t exactTables = HashAll();
        for (const std::size_t tail : tails) {
            SCOPED_TRACE(std::string(c.name) + " + " + std::to_string(tail));
            Bytes longer = exact;
            // The tail is filled with 0xEE, so any tail byte read into a table would change the
            // hash.
            longer.resize(exact.size() + tail, 0xEE);
            Put(std::string(c.folder) + "/long_" + c.name, longer);
            GameEventsRecorder events;
            const FileStatus status = load(c, std::string("long_") + c.name, events);
            EXPECT_TRUE(status) << status.error;
            // The tables after loading the longer file must match those from the exact file.
            EXPECT_EQ(HashAll(), exactTables);
            EXPECT_EQ(events.events, exactEvents.events);
        }
    }
    // A network save followed by a whole news log reads it, as a single-play save does.
    GameEventsRecorder singleEvents, events;
    ASSERT_TRUE(LoadSaveGame(tables, singleEvents, dir.Path(), "single.sav"));
    const Bytes single = Read("SAVE/single.sav");
    Bytes withLog = Read("SAVE/network.sav");
    // Appends the single-play save's news log, everything from byte 477664 on, to the network
    // save.
    withLog.insert(withLog.end(), single.begin() + kSaveFileSize, single.end());
    Put("SAVE/with_log.sav", withLog);
    ASSERT_TRUE(LoadSaveGame(tables, events, dir.Path(), "with_log.sav"));
    EXPECT_EQ(events.events, singleEvents.events);
    // One NewsAdd, because the single-play save holds one news record.
    EXPECT_EQ(events.events.size(), 3u);  // NewsClear, the one NewsAdd, TerrainReloaded
}

TEST_F(MapFilesTest, WriteFailuresAreReportedAndKeepTheOldFile) {
    // This three-byte file must survive the failed writes that follow.
    Put("MAP/keep.map", {1, 2, 3});
    // A folder where the file should go makes every writer fail.
    std::filesystem::create_directories(Path("MAP/dir.map"));
    GameEventsRecorder events;
    EXPECT_FALSE(WriteMapFile(tables, Path("MAP/dir.map")));
    EXPECT_FALSE(WriteUndoMapFile(tables, Path("MAP/dir.map")));
    EXPECT_FALSE(WriteSaveGame(tables, events, Path("MAP/dir.map")));
    const FileStatus noFolder = WriteMapFile(tables, Path("NOFOLDER/x.map"));
    EXPECT_FALSE(noFolder);
    // The message must include the system's reason for the failure.
    EXPECT_NE(noFolder.error.find("No such file or directory"), std::string::npos)
        << "the system's reason: " << noFolder.error;
    EXPECT_NE(WriteMapFile(tables, Path("MAP/dir.map")).error.find("Is a directory"),
              std::string::npos);
    // Named as the system writes the path, whatever separators the game used.
    const FileStatus gamePath = WriteMapFile(tables, GamePath(dir.Path(), "MAP", "dir.map"));
    // The message names the path as Path joins it, even when the game path uses other separators,
    // and carries the system reason.
    EXPECT_NE(gamePath.error.find("cannot write " + Path("MAP/dir.map") + ": Is a directory"),
              std::string::npos)
        << gamePath.error;
    // An empty path also fails.
    EXPECT_FALSE(WriteMapFile(tables, ""));
    // Failed writes elsewhere left this file untouched.
    EXPECT_EQ(Read("MAP/keep.map"), (Bytes{1, 2, 3}));
    ASSERT_TRUE(WriteMapFile(tables, Path("MAP/keep.map")));
    // A successful write replaces the three bytes with a full 437778-byte map.
    EXPECT_EQ(Read("MAP/keep.map").size(), kMapFileSize);
}

}  // namespace
}  // namespace zv::rules
