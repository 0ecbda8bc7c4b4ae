// A computer-only game saved at some minute and loaded plays on exactly as the game it was saved
// from, on every default map: the same tables every minute, the same outcome and hash at the end.
// The save goes through the game's own writer and the load through its reader and its start of a
// loaded game; what play reads afterwards must all be in the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rules/context/GameContext.h"
#include "rules/context/ShadowTables.h"
#include "rules/files/MapFiles.h"
#include "rules/records/TroopRecord.h"
#include "rules/testing/TempFolder.h"
#include "simulation/ClockStepWorld.h"

namespace zv::sim {
namespace {

struct ContinuityCase {
    const char* map;
    std::uint32_t seed;
    int savedAt;    // minutes played before the save
    int playedOn;   // minutes compared after it (fewer when the game ends)
};

// Saved on the first day shortly before noon and played on past midnight: the loaded game meets
// the noon production round, the turn of the day with its income, and fights already under way.
const ContinuityCase kCases[] = {
    {"MAP00001.ddm", 11, 700, 800},
    {"MAP00002.ddm", 9, 650, 850},
    {"MAP00003.ddm", 7, 610, 900},
    {"MAP00004.ddm", 3, 655, 850},
};

TEST(SaveContinuity, ALoadedGamePlaysOnAsTheGameItWasSavedFrom) {
    for (const ContinuityCase& c : kCases) {
        SCOPED_TRACE(c.map);
        HeadlessStartOptions start;
        start.computerAll = true;
        start.seed = c.seed;
        HeadlessGame unsaved;
        std::string error;
        ASSERT_TRUE(unsaved.Load(ZV_PROGRAM_DIR, c.map, error)) << error;
        unsaved.BeginPlay(start);
        for (int minute = 0; minute < c.savedAt && !unsaved.Outcome().over; ++minute) unsaved.Step();
        ASSERT_FALSE(unsaved.Outcome().over) << "the game must still run when it is saved";

        // The game's save of a single game: what its steps go on from into the live tables, the
        // funds of the moment kept for the loaded game, then the writer.
        rules::testing::TempFolder folder;
        const std::string save = folder.File("CONTINUE.ddg");
        rules::CopyStepStateToLive(unsaved.Tables());
        rules::KeepFundsForSave(unsaved.Tables());
        ASSERT_TRUE(rules::WriteSaveGame(unsaved.Tables(), rules::NoGameEvents(), save).ok);

        HeadlessGame loaded;
        ASSERT_TRUE(loaded.Load(ZV_PROGRAM_DIR, save, error)) << error;
        loaded.BeginPlay(start);
        // Chance is no part of a saved game: the calendar the steps seed from and the host's own
        // draws go on from where the unsaved game's stand.
        loaded.TakeChanceFrom(unsaved);
        {
            const auto diff = FindLiveTableDifference(unsaved.Tables(), loaded.Tables());
            ASSERT_FALSE(diff) << "right after the load: " << *diff;
        }
        for (int minute = 1; minute <= c.playedOn && !unsaved.Outcome().over; ++minute) {
            unsaved.Step();
            loaded.Step();
            const auto diff = FindLiveTableDifference(unsaved.Tables(), loaded.Tables());
            ASSERT_FALSE(diff) << minute << " minutes after the save: " << *diff;
            ASSERT_EQ(loaded.Outcome().over, unsaved.Outcome().over) << minute;
        }
        EXPECT_EQ(loaded.Outcome().Text(), unsaved.Outcome().Text());
        EXPECT_EQ(loaded.Tables().HashLiveTables(), unsaved.Tables().HashLiveTables());
        EXPECT_EQ(loaded.GameMinutes(), unsaved.GameMinutes());
    }
}

// The comparison names the first byte that differs, wherever it lies in its table, and passes
// over what differs between participants by design.
TEST(SaveContinuity, TheTableComparisonFindsEachDifferingByte) {
    HeadlessGame a, b;
    std::string error;
    ASSERT_TRUE(a.Load(ZV_PROGRAM_DIR, "MAP00001.ddm", error)) << error;
    ASSERT_TRUE(b.Load(ZV_PROGRAM_DIR, "MAP00001.ddm", error)) << error;
    ASSERT_FALSE(FindLiveTableDifference(a.Tables(), b.Tables()));
    const std::uint32_t troopBytes = b.Tables().GetTableTotalBytes(rules::TableId::Troop);
    const std::uint32_t troopRecord = b.Tables().GetTableRecordSize(rules::TableId::Troop);
    const std::uint32_t hexRecord = b.Tables().GetTableRecordSize(rules::TableId::HexInfo);
    const struct {
        rules::TableId table;
        std::size_t byte;
        const char* found;  // null: a difference passed over
    } cases[] = {
        {rules::TableId::Site, 0, "sites (byte 0,"},
        {rules::TableId::Troop, 255, "troops (byte 255,"},
        {rules::TableId::Troop, 256, "troops (byte 256,"},
        {rules::TableId::Troop, troopBytes - 1, "troops (byte "},
        {rules::TableId::Troop, troopRecord * 3 + rules::TroopRecord::kVisibility, nullptr},
        {rules::TableId::Troop, troopRecord * 3 + rules::TroopRecord::kVisibility + 1, nullptr},
        {rules::TableId::HexInfo, hexRecord * 100 + rules::HexInfoRecord::kFlags, nullptr},
    };
    for (const auto& c : cases) {
        std::uint8_t& byte = b.Tables().GetTableBase(c.table)[c.byte];
        byte ^= 0x5A;
        const auto diff = FindLiveTableDifference(a.Tables(), b.Tables());
        byte ^= 0x5A;
        if (c.found == nullptr) {
            EXPECT_FALSE(diff) << *diff;
        } else {
            ASSERT_TRUE(diff) << c.found;
            EXPECT_EQ(diff->rfind(c.found, 0), 0u) << *diff;
        }
    }
    ASSERT_FALSE(FindLiveTableDifference(a.Tables(), b.Tables()));
}

}  // namespace
}  // namespace zv::sim
