/*
 * Tests ForceCursor, ShadowForceCursor and the corps file functions on force tables laid out as
 * fixed-size slots. Countries 0 to 3 select slots 1 to 4 and any other value selects slot 0, the
 * work slot that LoadSlotToWork fills and StoreWorkToSlot copies out. With a ForceWorkspace in
 * scratch mode, selecting a troop copies it once into the workspace's scratch record, and that
 * copy is kept until the corps under it is replaced or cleared or scratch mode ends. The file
 * tests save one slot under USER as a 67190-byte file and load it back, checking that each refused
 * file leaves the slot as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/files/RecordCheck.h"
#include "rules/records/Bytes.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapRecords.h"
#include "rules/testing/MapBuilder.h"
#include "rules/testing/RuleTableWriter.h"
#include "rules/testing/TempFolder.h"

namespace zv::rules {
namespace {

using testing::MapBuilder;
using testing::RuleTableWriter;
using testing::TempFolder;

// Unit kind indexes passed to MapBuilder::AddForceTroop.
constexpr int kInfantry = 0;
constexpr int kGunship = 1;

class ForceCursorTest : public ::testing::Test {
  protected:
    ForceCursorTest() {
        RuleTableWriter::Basic().InstallInto(tables);
        MapBuilder map(tables);
    }

    // Raw start of a slot: the table base plus slot times kForceRecordSize, so slot 0 is the work
    // slot and slots 1 to 4 belong to countries 0 to 3.
    std::uint8_t* Slot(int slot, TableId table = TableId::Force) {
        return tables.GetTableBase(table) + slot * kForceRecordSize;
    }
    // Views troop t of a slot through ForceRecord, so tests can set or read troop fields directly.
    TroopRecord& ForceTroop(int slot, int t, TableId table = TableId::Force) {
        return reinterpret_cast<ForceRecord*>(Slot(slot, table))->Troop(t);
    }
    // Reads at most 24 bytes, so a name filling its field without a NUL still ends there.
    std::string TroopName(const TroopRecord& r) {
        return std::string(r.NameBytes(), strnlen(r.NameBytes(), 24));
    }

    TableDirectory tables;
    ForceWorkspace workspace;
};

TEST_F(ForceCursorTest, SlotForEachCountry) {
    struct Case {
        std::uint8_t country;
        std::uint8_t slot;
    };
    // Countries 0 to 3 map to slots 1 to 4; 4, 5 and 255 all fall to slot 0.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {5, 0}, {255, 0}};
    ForceCursor cursor(tables);
    for (const Case& c : cases) {
        EXPECT_EQ(cursor.SlotForType(c.country), c.slot) << int(c.country);
        // SelectSlot takes a country, not a slot number, and resets the troop index to 0.
        cursor.SelectSlot(c.country);
        EXPECT_EQ(cursor.GetForceRecord()->data(), Slot(c.slot)) << int(c.country);
        EXPECT_EQ(cursor.GetIndex(), 0);
    }
    // The constructor's country argument selects the same way: country 2 gives slot 3.
    EXPECT_EQ(ForceCursor(tables, 2).GetForceRecord()->data(), Slot(3));
}

TEST_F(ForceCursorTest, ClearForceWritesTheEmptyCorpsBytes) {
    // Fills country 1's slot with 0x5A so any byte ClearForce leaves alone shows up.
    std::memset(Slot(2), 0x5A, kForceRecordSize);
    const std::vector<std::uint8_t> neighbours[] = {{Slot(1), Slot(1) + kForceRecordSize},
                                                    {Slot(3), Slot(3) + kForceRecordSize}};
    ForceCursor cursor(tables, 1);
    cursor.ClearForce();
    const std::uint8_t* b = Slot(2);
    // Layout as checked: bytes 0 to 283 zero, a 4-byte little-endian 10000 at 284, zeros at 288
    // and 291, bytes 292 and 293 untouched, then troops of 418 bytes from offset 294.
    for (std::size_t i = 0; i < 284; ++i) ASSERT_EQ(b[i], 0) << i;
    const std::uint8_t int284[] = {0x10, 0x27, 0x00, 0x00};  // 10000
    EXPECT_EQ(std::memcmp(b + 284, int284, 4), 0);
    EXPECT_EQ(b[288], 0);
    EXPECT_EQ(b[291], 0);
    EXPECT_EQ(b[292], 0x5A);  // not touched
    EXPECT_EQ(b[293], 0x5A);
    // Only the first and last troops, 0 and 159, are sampled; each gets 0xFF at bytes 24 and 25,
    // the free-slot mark, and 'T' at byte 214.
    for (int t : {0, 159}) {
        EXPECT_EQ(b[294 + 418 * t + 24], 0xFF) << t;
        EXPECT_EQ(b[294 + 418 * t + 25], 0xFF) << t;
        EXPECT_EQ(b[294 + 418 * t + 214], 'T') << t;
    }
    // The slots beside it are untouched.
    EXPECT_EQ(std::memcmp(neighbours[0].data(), Slot(1), kForceRecordSize), 0);
    EXPECT_EQ(std::memcmp(neighbours[1].data(), Slot(3), kForceRecordSize), 0);
    // With every troop marked free, the first free one is 0.
    EXPECT_EQ(cursor.FindFreeTroopSlot(), 0);
}

TEST_F(ForceCursorTest, HeaderAccessorsAndFreeTroopSlots) {
    // Country 3 works on slot 4; reading raw bytes pins the header offsets: comment from 24,
    // assigned flag at 282, production type at 288.
    ForceCursor cursor(tables, 3);
    EXPECT_EQ(cursor.HasName(), 0);
    cursor.SetName("\x91\xe6\x88\xea\x8c\x52\x92\x63");  // 第一軍団
    cursor.SetComment("comment");
    cursor.SetAssignedFlag(1);
    cursor.SetProductionType(7);
    EXPECT_EQ(cursor.HasName(), 1);
    EXPECT_STREQ(cursor.GetName(), "\x91\xe6\x88\xea\x8c\x52\x92\x63");
    EXPECT_STREQ(cursor.GetComment(), "comment");
    EXPECT_EQ(Slot(4)[282], 1);
    EXPECT_EQ(Slot(4)[288], 7);
    EXPECT_EQ(Slot(4)[24], 'c');

    MapBuilder map(tables);
    // AddForceTroop returns the troop index it used, filling from 0 upward.
    EXPECT_EQ(map.AddForceTroop(3, {kInfantry}), 0);
    EXPECT_EQ(map.AddForceTroop(3, {kGunship}), 1);
    EXPECT_EQ(cursor.FindFreeTroopSlot(), 2);
    // Only both bytes 0xFF make a slot free.
    ForceTroop(4, 2).SetCountry(5);
    // Troop 2 now has one of its two bytes off 0xFF, so the search moves on to 3.
    EXPECT_EQ(cursor.FindFreeTroopSlot(), 3);
    // With every slot byte zero no troop is free, and the search returns kNoTroop.
    for (int t = 0; t < 160; ++t) ForceTroop(4, t).SetSlotByte(0);
    EXPECT_EQ(cursor.FindFreeTroopSlot(), kNoTroop);
}

TEST_F(ForceCursorTest, SlotCopiesMoveWholeCorpsAndKeepTheSelectedRecord) {
    MapBuilder map(tables);
    map.ForceName(2, "green corps");
    map.AddForceTroop(2, {kGunship}, "heli");
    // Country 0 puts the cursor on slot 1; LoadSlotToWork(2) then copies country 2's slot 3 over
    // work slot 0.
    ForceCursor cursor(tables, 0);
    ForceRecord* selected = cursor.GetForceRecord();
    cursor.LoadSlotToWork(2);
    EXPECT_EQ(std::memcmp(Slot(0), Slot(3), kForceRecordSize), 0);
    // GetSlot reports the slot last loaded, while GetForceRecord still returns the record selected
    // before the copy.
    EXPECT_EQ(cursor.GetSlot(), 3);
    EXPECT_EQ(cursor.GetForceRecord(), selected);

    Slot(0)[0] = 'X';
    // Copies work slot 0 into country 1's slot 2; slot 3, the source of the earlier load, keeps
    // its own first byte 'g'.
    cursor.StoreWorkToSlot(1);
    EXPECT_EQ(std::memcmp(Slot(2), Slot(0), kForceRecordSize), 0);
    EXPECT_EQ(Slot(3)[0], 'g');
}

TEST_F(ForceCursorTest, PlaceTroopAtMarksTheCorpsTroop) {
    ForceCursor cursor(tables);
    // The last argument selects country 2, so troop 5 of slot 3 is marked as a reinforcement at
    // hex (10, 20), the call returns 1, and the cursor is left on slot 3.
    EXPECT_EQ(cursor.PlaceTroopAt(5, MakeHexPosition(10, 20), 2), 1);
    TroopRecord& t = ForceTroop(3, 5);
    EXPECT_EQ(t.Flags() & kTroopReinforcement, kTroopReinforcement);
    EXPECT_EQ(t.Hex(), MakeHexPosition(10, 20));
    EXPECT_EQ(cursor.GetSlot(), 3);
}

TEST_F(ForceCursorTest, ScratchModeCopiesATroopOnceAndStoresItBack) {
    MapBuilder map(tables);
    // Country 5 means work slot 0; troop 7's name is then overwritten in the table, so the first
    // copy shows "seven".
    map.AddForceTroop(5, {kInfantry}, "a");
    for (int i = 0; i < 8; ++i) map.AddForceTroop(5, {kInfantry}, "t");
    ForceTroop(0, 7).SetText(0, 24, "seven");
    ForceCursor cursor(tables, 5, &workspace);
    BeginForceScratchMode(workspace);
    // SelectTroop returns 1 on success, and in scratch mode GetRecord is the workspace's scratch
    // record, not the table's troop.
    ASSERT_EQ(cursor.SelectTroop(7), 1);
    EXPECT_EQ(cursor.GetRecord(), &workspace.ScratchRecord());
    // The TroopCursor:: qualification reaches the troop name accessors, which ForceCursor's own
    // GetName and SetName for the corps name hide.
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "seven");

    // Edits stay in the copy; selecting the same troop again does not copy over them.
    cursor.TroopCursor::SetName("edited");
    ForceTroop(0, 7).SetText(0, 24, "table");
    cursor.SelectTroop(7);
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "edited");
    EXPECT_EQ(TroopName(ForceTroop(0, 7)), "table");

    // Writes the copy back into troop 7 of the corps; the copy stays current, so a later table
    // edit is not picked up on reselecting.
    cursor.StoreScratchTroop(7);
    EXPECT_EQ(TroopName(ForceTroop(0, 7)), "edited");
    ForceTroop(0, 7).SetText(0, 24, "changed");
    cursor.SelectTroop(7);
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "edited");

    // Outside scratch mode the cursor points into the corps.
    EndForceScratchMode(workspace);
    // After EndForceScratchMode, SelectTroop points GetRecord straight at the table's troop and
    // sets the index.
    cursor.SelectTroop(7);
    EXPECT_EQ(cursor.GetRecord(), &ForceTroop(0, 7));
    EXPECT_EQ(cursor.GetIndex(), 7);
}

// The scratch copy belongs to the slot it came from: the same troop index in another slot, or in
// the work slot after a new load, gets a fresh copy.
TEST_F(ForceCursorTest, ScratchCopyIsNeverAnotherCorpsTroop) {
    ForceTroop(1, 7).SetText(0, 24, "blue seven");
    ForceTroop(2, 7).SetText(0, 24, "red seven");
    ForceTroop(3, 7).SetText(0, 24, "green seven");
    ForceCursor cursor(tables, 0, &workspace);
    BeginForceScratchMode(workspace);
    cursor.SelectTroop(7);
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "blue seven");
    // Country 1 means slot 2, whose troop 7 must be copied fresh, not served from slot 1's copy.
    cursor.SelectSlot(1);
    cursor.SelectTroop(7);
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "red seven");

    // The working copy replaced by another country's corps drops its old scratch copy.
    cursor.SelectSlot(5);
    // Country 5 selects work slot 0, which LoadSlotToWork(0) fills from country 0's slot 1.
    cursor.LoadSlotToWork(0);
    cursor.SelectSlot(5);
    cursor.SelectTroop(7);
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "blue seven");
    // Loading country 2's slot 3 replaces the work slot, so the earlier copy of "blue seven" must
    // not come back.
    cursor.LoadSlotToWork(2);
    cursor.SelectSlot(5);
    cursor.SelectTroop(7);
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "green seven");
}

TEST_F(ForceCursorTest, ClearForceInScratchModeResetsTheCorpsItself) {
    MapBuilder map(tables);
    map.AddForceTroop(1, {kInfantry}, "x");
    ForceCursor cursor(tables, 1, &workspace);
    BeginForceScratchMode(workspace);
    cursor.SelectTroop(0);
    // Clears country 1's slot 2 in the table, resetting troop 0's slot byte to 0xFF even while
    // that troop is held as a scratch copy.
    cursor.ClearForce();
    EXPECT_EQ(ForceTroop(2, 0).SlotByte(), 0xFF);
    // The stale copy is not handed out again.
    ForceTroop(2, 0).SetText(0, 24, "new");
    cursor.SelectTroop(0);
    EXPECT_STREQ(cursor.TroopCursor::GetName(), "new");
}

TEST_F(ForceCursorTest, CarrierWalksSeeTheCorpsEvenInScratchMode) {
    MapBuilder map(tables);
    // Both troops go into work slot 0; the second's carrier field is then pointed at the first.
    const std::uint16_t carrier = map.AddForceTroop(5, {kInfantry}, "carrier");
    const std::uint16_t aboard = map.AddForceTroop(5, {kInfantry}, "aboard");
    ForceTroop(0, aboard).SetCarrier(carrier);
    ForceCursor cursor(tables, 5, &workspace);
    cursor.SelectTroop(carrier);
    BeginForceScratchMode(workspace);
    cursor.SelectTroop(carrier);
    // The carried troop is found while the cursor holds the scratch copy, and neither that copy
    // nor scratch mode is changed by the search.
    EXPECT_EQ(cursor.FindCarriedTroopOfCurrent(0), aboard);
    EXPECT_EQ(cursor.GetRecord(), &workspace.ScratchRecord());
    EXPECT_TRUE(workspace.ScratchOn());
}

// ShadowForceCursor uses the same slot layout in TableId::ShadowForce: country 0 is slot 1 there,
// and its placement and loads write only that table.
TEST_F(ForceCursorTest, ShadowForceCursorWorksOnTable24) {
    ShadowForceCursor shadow(tables, 0);
    EXPECT_EQ(shadow.GetForceRecord()->data(), Slot(1, TableId::ShadowForce));
    // Snapshot of the first five live force slots, compared at the end to show the shadow cursor
    // wrote none of them.
    std::vector<std::uint8_t> live(Slot(0), Slot(0) + 5 * kForceRecordSize);
    shadow.SetName("shadow");
    // Country 1 here means shadow slot 2, whose troop 3 is checked next.
    shadow.PlaceTroopAt(3, MakeHexPosition(1, 1), 1);
    EXPECT_EQ(ForceTroop(2, 3, TableId::ShadowForce).Flags() & kTroopReinforcement,
              kTroopReinforcement);
    shadow.LoadSlotToWork(0);
    EXPECT_EQ(
        std::memcmp(Slot(0, TableId::ShadowForce), Slot(1, TableId::ShadowForce), kForceRecordSize),
        0);
    EXPECT_EQ(std::memcmp(live.data(), Slot(0), live.size()), 0);
}

// Adds a temporary folder with a USER subfolder, where the corps file functions read and write;
// Put and Get work relative to USER.
class CorpsFileTest : public ForceCursorTest {
  protected:
    // Saves fail once USER is gone, so it is created for every test.
    CorpsFileTest() { std::filesystem::create_directories(folder.Path() + "USER"); }

    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        folder.Put("USER/" + name, bytes);
    }
    std::vector<std::uint8_t> Get(const std::string& name) { return folder.Get("USER/" + name); }
    // The bytes of a corps file holding an empty corps whose name begins with G (the name's first
    // byte marks the file).
    static std::vector<std::uint8_t> EmptyCorpsFile() {
        // A 16-byte header and one force record of 294 header bytes and 160 troops of 418 bytes:
        // 16 + 294 + 160 × 418 = 67190.
        std::vector<std::uint8_t> file(67190, 0);
        // Byte 0 is the kind the loader checks; 106 in the same place is refused.
        file[0] = 105;
        // Views the bytes after the header as the file's force record so its troops can be reset
        // in place.
        auto& body = *reinterpret_cast<ForceRecord*>(file.data() + 16);
        for (std::size_t t = 0; t < kForceTroopCount; ++t) body.Troop(t).Reset();
        file[16] = 'G';
        return file;
    }

    TempFolder folder;
};

TEST_F(CorpsFileTest, SaveWritesHeaderAndRecordAndLoadRestoresIt) {
    MapBuilder map(tables);
    map.ForceName(2, "corps");
    map.AddForceTroop(2, {kGunship, kInfantry}, "troop");
    ForceCursor cursor(tables, 2, &workspace);
    // Saves country 2's slot 3; FileStatus tests true on success.
    ASSERT_TRUE(cursor.SaveUserForceFile(folder.Path(), "useFrc00.prm"));

    const std::vector<std::uint8_t> file = Get("useFrc00.prm");
    ASSERT_EQ(file.size(), 67190u);
    // The first eight header bytes hold fixed values and the remaining eight are zero; the record
    // follows byte for byte.
    const std::uint8_t header[16] = {105, 0, 1, 0, 0x66, 0x06, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(file.data(), header, 16), 0);
    EXPECT_EQ(std::memcmp(file.data() + 16, Slot(3), kForceRecordSize), 0);

    cursor.SelectSlot(0);
    // Loads into country 0's slot 1 under the upper-case name; the workspace keeps the name
    // exactly as given.
    ASSERT_TRUE(cursor.LoadUserForceFile(folder.Path(), "USEFRC00.PRM"));
    EXPECT_EQ(std::memcmp(Slot(1), Slot(3), kForceRecordSize), 0);
    EXPECT_EQ(GetLastUserForceFileName(workspace), "USEFRC00.PRM");
}

// A corps's names and texts hold any byte: a TAB, an escape sequence and DEL in its name, its
// comment, a troop's name and its formations' names, with bytes after their ends, are saved and
// loaded as they stand.
TEST_F(CorpsFileTest, NamesWithControlBytesAreSavedAndLoadedAsTheyStand) {
    MapBuilder map(tables);
    map.AddForceTroop(2, {kGunship, kInfantry}, "troop");
    auto& force = *reinterpret_cast<ForceRecord*>(Slot(3));
    const std::string text = "A\tB\x1b[31mC\x7f";
    // Writes the text, zeros after it, and 0x07 in the field's last byte, so any trimming,
    // cleaning or re-terminating on save or load would change the bytes.
    auto put = [&](std::uint8_t* field, std::size_t width) {
        std::memset(field, 0, width);
        std::memcpy(field, text.data(), text.size());
        field[width - 1] = 0x07;
    };
    put(force.data() + ForceRecord::kName, ForceRecord::kNameSize);
    put(force.data() + ForceRecord::kComment, ForceRecord::kCommentSize);
    put(force.Troop(0).data() + TroopRecord::kName, TroopRecord::kNameSize);
    for (int f = 0; f < kTroopFormationCount; ++f)
        put(force.Troop(0).Formation(f).data() + TroopFormation::kName, TroopFormation::kNameSize);
    const std::vector<std::uint8_t> wanted(Slot(3), Slot(3) + kForceRecordSize);
    ForceCursor cursor(tables, 2, &workspace);
    ASSERT_TRUE(cursor.SaveUserForceFile(folder.Path(), "useFrc00.prm"));
    // Zeroing the slot means only the load can restore it.
    std::memset(Slot(3), 0, kForceRecordSize);
    const FileStatus loaded = cursor.LoadUserForceFile(folder.Path(), "useFrc00.prm");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(std::memcmp(Slot(3), wanted.data(), kForceRecordSize), 0);
    // GetName returns the corps name up to its first NUL, which the zero after the text supplies.
    EXPECT_EQ(std::string(cursor.GetName()), text);
}

TEST_F(CorpsFileTest, SaveReplacesALongerFileWhole) {
    // An 80000-byte file must come out exactly 67190 bytes long, not keep its tail.
    Put("useFrc01.prm", std::vector<std::uint8_t>(80000, 0xEE));
    ForceCursor cursor(tables, 0);
    ASSERT_TRUE(cursor.SaveUserForceFile(folder.Path(), "useFrc01.prm"));
    EXPECT_EQ(Get("useFrc01.prm").size(), 67190u);
}

TEST_F(CorpsFileTest, SaveFailureIsReported) {
    ForceCursor cursor(tables, 0);
    // With USER removed the save cannot create its file; a null file name also fails.
    std::filesystem::remove_all(folder.Path() + "USER");
    const FileStatus status = cursor.SaveUserForceFile(folder.Path(), "useFrc00.prm");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error.empty());
    EXPECT_FALSE(cursor.SaveUserForceFile(folder.Path(), nullptr));
}

TEST_F(CorpsFileTest, BadFilesLeaveTheCorpsUnchanged) {
    // Each bad file is tried on country 1's slot 2, which must stay byte-identical, and no last
    // file name may be recorded.
    const std::vector<std::uint8_t> good = EmptyCorpsFile();
    std::vector<std::uint8_t> otherKind = good;
    otherKind[0] = 106;
    // 116 bytes: the header and 100 bytes of body; oneShort is 67189 bytes and headerOnly 10.
    std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + 16 + 100);
    const std::vector<std::uint8_t> oneShort(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 10);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"kind 106", &otherKind},
        {"short body", &shortFile},
        {"one byte short", &oneShort},
        {"partial header", &headerOnly},
    };
    MapBuilder map(tables);
    map.ForceName(1, "kept");
    map.AddForceTroop(1, {kInfantry}, "kept troop");
    const std::vector<std::uint8_t> before(Slot(2), Slot(2) + kForceRecordSize);
    ForceCursor cursor(tables, 1, &workspace);
    for (const Case& c : cases) {
        // Files are named bad_0.prm to bad_4.prm by case index; the missing case writes none.
        const std::string name = std::string("bad_") + std::to_string(&c - cases) + ".prm";
        if (c.bytes) Put(name, *c.bytes);
        const FileStatus status = cursor.LoadUserForceFile(folder.Path(), name.c_str());
        EXPECT_FALSE(status) << c.name;
        EXPECT_FALSE(status.error.empty()) << c.name;
        EXPECT_EQ(std::memcmp(before.data(), Slot(2), kForceRecordSize), 0) << c.name;
    }
    EXPECT_TRUE(GetLastUserForceFileName(workspace).empty());
    Put("good.prm", good);
    // The undamaged file loads, so each refusal came from its damage alone; its first name byte
    // 'G' lands in slot 2.
    EXPECT_TRUE(cursor.LoadUserForceFile(folder.Path(), "good.prm"));
    EXPECT_EQ(Slot(2)[0], 'G');
}

// A corps file is its header and one force record: bytes past them are no part of it and are
// not read, so a longer file loads as the corps its first 67190 bytes hold.
TEST_F(CorpsFileTest, ALongerFileLoadsAsItsCorps) {
    MapBuilder map(tables);
    map.ForceName(2, "corps");
    map.AddForceTroop(2, {kGunship, kInfantry}, "troop");
    ForceCursor cursor(tables, 2, &workspace);
    ASSERT_TRUE(cursor.SaveUserForceFile(folder.Path(), "useFrc00.prm"));
    const std::vector<std::uint8_t> exact = Get("useFrc00.prm");
    ASSERT_EQ(exact.size(), 67190u);
    const std::vector<std::uint8_t> saved(Slot(3), Slot(3) + kForceRecordSize);
    // Tails of one byte, one whole file length and three million bytes, all 0xEE, are appended.
    for (const std::size_t tail : {std::size_t(1), std::size_t(67190), std::size_t(3000000)}) {
        SCOPED_TRACE(tail);
        std::vector<std::uint8_t> longer = exact;
        longer.resize(exact.size() + tail, 0xEE);
        Put("useFrc05.prm", longer);
        cursor.SelectSlot(0);
        // Clearing slot 1 first, then asserting it differs, proves the load and not leftover bytes
        // restores the saved record.
        cursor.ClearForce();
        ASSERT_NE(std::memcmp(Slot(1), saved.data(), kForceRecordSize), 0);
        const FileStatus status = cursor.LoadUserForceFile(folder.Path(), "useFrc05.prm");
        EXPECT_TRUE(status) << status.error;
        EXPECT_EQ(std::memcmp(Slot(1), saved.data(), kForceRecordSize), 0);
    }
}

// The search looks at useFrcNN.prm names in USER, NN two digits from 00 to 99, and returns the
// lowest unused number.
TEST_F(CorpsFileTest, FreeNumberIsTheFirstGap) {
    EXPECT_EQ(FindFreeUserForceNumber(folder.Path()), 0);
    for (const char* name : {"useFrc00.prm", "useFrc02.prm"}) Put(name, {1});
    EXPECT_EQ(FindFreeUserForceNumber(folder.Path()), 1);
    Put("useFrc01.prm", {1});
    // With 00, 01 and 02 taken, the new name uses 03.
    EXPECT_EQ(MakeNewUserForceFileName(folder.Path()), "useFrc03.prm");
    for (int n = 0; n < 100; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "useFrc%02d.prm", n);
        Put(name, {1});
    }
    // With all hundred numbers taken there is no free number and no new name.
    EXPECT_EQ(FindFreeUserForceNumber(folder.Path()), kNoForceFileNumber);
    EXPECT_FALSE(MakeNewUserForceFileName(folder.Path()).has_value());
}

// A corps file the readers refuse is named to the player in Japanese, by what is wrong with it.
TEST_F(CorpsFileTest, ARefusedFileIsToldInThePlayersWords) {
    const std::vector<std::uint8_t> good = EmptyCorpsFile();
    std::vector<std::uint8_t> otherKind = good;
    otherKind[0] = 106;
    std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + 16 + 100);
    // A name holds any byte: the file is taken, and a troop of the file is named as it stands.
    std::vector<std::uint8_t> tabInName = good;
    // Byte 17 is the corps name's second byte, right after 'G', so the name reads "G\t".
    tabInName[17] = '\t';
    Put("tab.prm", tabInName);
    ForceCursor cursor(tables, 0);
    EXPECT_TRUE(cursor.LoadUserForceFile(folder.Path(), "tab.prm"));
    EXPECT_EQ(std::string(cursor.GetName()), "G\t");
    std::vector<std::uint8_t> badTroop = tabInName;
    // Troop 0 of the file's record gets a slot byte of 0 in place of the free mark, country 5,
    // icon 200, and a name of TAB, X, ESC and NUL, as copy_n copies the literal's four bytes.
    std::uint8_t* troop = badTroop.data() + 16 + ForceRecord::kTroops;
    troop[TroopRecord::kSlotByte] = 0;
    troop[TroopRecord::kCountry] = 5;
    WriteU16(troop, TroopRecord::kIcon, 200);
    std::copy_n("\tX\x1b", 4, troop + TroopRecord::kName);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
        const char* words;
    };
    const Case cases[] = {
        {"missing.prm", nullptr, "ファイルを開けません"},
        {"kind.prm", &otherKind, "軍団ファイルではありません"},
        {"short.prm", &shortFile, "ファイルの大きさが軍団ファイルと違います"},
        {"troop.prm", &badTroop, "部隊「\tX\x1b」に扱えないデータがあります"},
    };
    for (const Case& c : cases) {
        if (c.bytes) Put(c.name, *c.bytes);
        // CorpsFileRefusalWords takes the full path under USER and returns the message; the troop
        // case shows its name quoted unchanged.
        EXPECT_EQ(CorpsFileRefusalWords(&tables, folder.Path() + "USER/" + c.name), c.words) << c.name;
    }
}

}  // namespace
}  // namespace zv::rules
