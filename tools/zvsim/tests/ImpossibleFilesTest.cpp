// Files no table or map of the game can hold, played through the headless runner and read by
// the game's own loaders: each is refused naming its file, record and field, and the tables
// keep the game loaded before. What the game itself writes still loads, and so do names and
// texts of any bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Sjis.h"
#include "rules/context/GameEvents.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/MapFiles.h"
#include "rules/files/RecordCheck.h"
#include "rules/files/RuleTableCheck.h"
#include "rules/records/Bytes.h"
#include "rules/records/CountryTable25Record.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopRecord.h"
#include "rules/testing/ImpossibleFiles.h"
#include "rules/testing/TempFolder.h"
#include "simulation/ClockStepWorld.h"
#include "tools/zvsim/SimRun.h"
#include "tools/zvsim/tests/ChildRun.h"

namespace zv::zvsim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using rules::TableId;

// A program folder of its own: the content build's files linked in, MAP and SAVE folders of its
// own, and any rule table replaced by a spoiled copy.
class ProgramFolder {
  public:
    ProgramFolder() {
        for (const auto& entry : fs::directory_iterator(ZV_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "MAP" || name == "SAVE") continue;
            fs::create_symlink(entry.path(), fs::path(dir_.Path()) / name);
        }
        fs::create_directories(fs::path(dir_.Path()) / "SAVE");
        fs::create_directories(fs::path(dir_.Path()) / "MAP");
        for (const auto& entry : fs::directory_iterator(fs::path(ZV_PROGRAM_DIR) / "MAP"))
            fs::create_symlink(entry.path(),
                               fs::path(dir_.Path()) / "MAP" / entry.path().filename());
    }
    std::string Path() const { return dir_.Path(); }
    void Put(const std::string& relative, const Bytes& bytes) const {
        fs::remove(fs::path(dir_.Path()) / relative);
        dir_.Put(relative, bytes);
    }

  private:
    rules::testing::TempFolder dir_;
};

Bytes ReadFile(const std::string& path) {
    rules::testing::TempFolder none;
    const std::string bytes = none.Read(path);
    return Bytes(bytes.begin(), bytes.end());
}

RunOptions Options(const std::string& programDir, const std::string& map) {
    RunOptions options;
    options.programDir = programDir;
    options.map = map;
    options.minutes = 5;
    options.computerAll = true;
    return options;
}

// Saved games the game writes: the default map played by the computer in one game, saved when
// it has played each of `minutes` (in rising order), or at its end if that comes first.
std::vector<Bytes> PlayedSaves(const std::string& map, std::initializer_list<int> minutes) {
    sim::HeadlessGame game;
    std::string error;
    EXPECT_TRUE(game.Load(ZV_PROGRAM_DIR, map, error)) << error;
    sim::HeadlessStartOptions start;
    start.computerAll = true;
    start.seed = 3;
    game.BeginPlay(start);
    std::vector<Bytes> saves;
    rules::testing::TempFolder dir;
    int played = 0;
    for (int mark : minutes) {
        for (; played < mark && !game.Outcome().over; ++played) game.Step();
        rules::GameEvents events;
        EXPECT_TRUE(rules::WriteSaveGame(game.Tables(), events, dir.File("played.ddg")).ok);
        saves.push_back(dir.Get("played.ddg"));
    }
    return saves;
}

Bytes PlayedSave(const std::string& map, int minutes) {
    return PlayedSaves(map, {minutes}).front();
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ImpossibleFiles, EveryImpossibleMapAndSaveIsRefusedByTheRunnerAndTheLoaders) {
    rules::TableDirectory rules;
    ASSERT_TRUE(rules.LoadAllTables(ZV_PROGRAM_DIR)) << rules.LastError();
    const Bytes soundMap = ReadFile(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00001.ddm");
    const Bytes soundSave = PlayedSave("MAP00001.ddm", 90);
    ProgramFolder folder;

    // The game loaded before: another map, whose tables must come out of every refusal whole.
    rules::TableDirectory earlier;
    ASSERT_TRUE(earlier.LoadAllTables(ZV_PROGRAM_DIR));
    rules::GameEvents events;
    ASSERT_TRUE(rules::LoadMapFromMapFolder(earlier, events, ZV_PROGRAM_DIR, "MAP00002.ddm").ok);
    const std::uint64_t before = earlier.HashLiveTables();

    struct Kind {
        const char* sub;
        const char* name;
        const Bytes& sound;
        std::vector<rules::testing::SpoiledFile> cases;
    };
    const Kind kinds[] = {
        {"MAP", "MAP00099.ddm", soundMap, rules::testing::ImpossibleMapSpoils(rules)},
        {"SAVE", "BAD.ddg", soundSave, rules::testing::ImpossibleSaveSpoils(rules)},
    };
    int refused = 0;
    for (const Kind& kind : kinds) {
        ASSERT_GE(kind.cases.size(), 19u);
        for (const rules::testing::SpoiledFile& c : kind.cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            Bytes file = kind.sound;
            const std::string record = c.spoil(file);
            folder.Put(std::string(kind.sub) + "/" + kind.name, file);

            const RunResult run = zvsim::Run(Options(folder.Path(), kind.name));
            EXPECT_EQ(run.exitCode, 3);
            EXPECT_TRUE(run.lines.empty());
            ASSERT_EQ(run.errors.size(), 1u);
            const std::string& error = run.errors[0];
            EXPECT_TRUE(Has(error, kind.name) && rules::testing::NamesRecord(error, record) &&
                        Has(error, c.field))
                << error << "\nwanted: " << record << " ... " << c.field;

            const rules::FileStatus loaded =
                std::string(kind.sub) == "MAP"
                    ? rules::LoadMapFromMapFolder(earlier, events, folder.Path(), kind.name)
                    : rules::LoadSaveGame(earlier, events, folder.Path(), kind.name);
            EXPECT_FALSE(loaded.ok);
            EXPECT_TRUE(Has(loaded.error, c.field)) << loaded.error;
            EXPECT_EQ(earlier.HashLiveTables(), before);
            refused += !loaded.ok;
        }
    }
    EXPECT_GE(refused, 40);
}

TEST(ImpossibleFiles, EveryImpossibleRuleTableSetIsRefusedNamingItsField) {
    rules::TableDirectory rules;
    ASSERT_TRUE(rules.LoadAllTables(ZV_PROGRAM_DIR)) << rules.LastError();
    EXPECT_TRUE(rules::RefuseImpossibleRuleTables(rules, ZV_PROGRAM_DIR).ok);
    const auto cases = rules::testing::ImpossibleRuleTableSpoils(rules);
    ASSERT_GE(cases.size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        Bytes dat = ReadFile(std::string(ZV_PROGRAM_DIR) + "/" + c.file);
        c.spoil(dat);
        folder.Put(c.file, dat);
        const RunResult run = zvsim::Run(Options(folder.Path(), "MAP00001.ddm"));
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.lines.empty());
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_TRUE(Has(run.errors[0], folder.Path() + c.file + " ") &&
                    rules::testing::NamesRecord(run.errors[0], c.record) &&
                    Has(run.errors[0], c.field))
            << run.errors[0] << "\nwanted: " << c.record << " ... " << c.field;
    }
}

// What the default content and the game write holds nothing impossible: every default map,
// saves of every default map played by the computer, and the default corps.
TEST(ImpossibleFiles, WhatTheGameShipsAndWritesStillLoads) {
    rules::TableDirectory rules;
    ASSERT_TRUE(rules.LoadAllTables(ZV_PROGRAM_DIR));
    rules::testing::TempFolder dir;
    for (const char* map : {"MAP00001.ddm", "MAP00002.ddm", "MAP00003.ddm", "MAP00004.ddm"}) {
        SCOPED_TRACE(map);
        EXPECT_TRUE(
            rules::CheckMapOrSaveFile(rules, std::string(ZV_PROGRAM_DIR) + "/MAP/" + map).ok);
        const int minutes[] = {60, 600, 1800};
        const std::vector<Bytes> saves = PlayedSaves(map, {minutes[0], minutes[1], minutes[2]});
        for (std::size_t i = 0; i < saves.size(); ++i) {
            SCOPED_TRACE(minutes[i]);
            dir.Put("played.ddg", saves[i]);
            const rules::FileStatus status =
                rules::CheckMapOrSaveFile(rules, dir.File("played.ddg"));
            EXPECT_TRUE(status.ok) << status.error;
        }
    }
    int corps = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZV_PROGRAM_DIR) / "USER")) {
        rules::ForceCursor force(rules, 5);
        force.SelectSlot(5);
        const rules::FileStatus status =
            force.LoadUserForceFile(ZV_PROGRAM_DIR, entry.path().filename().string().c_str());
        EXPECT_TRUE(status.ok) << status.error;
        ++corps;
    }
    EXPECT_GE(corps, 7);
}

// A clock at its maximum steps on into day 0 (the day wraps, as the clock's bytes do), and a
// statistics record is counters that wrap and totals: neither is refused, and the game plays on.
TEST(ImpossibleFiles, AClockAtItsMaximumAndStatisticsOfAllOnesLoadAndPlayOn) {
    Bytes save = PlayedSave("MAP00003.ddm", 30);
    const std::size_t header = rules::kGameFileHeaderSize;
    using H = rules::ScenarioHeaderRecord;
    save[header + H::kDay] = 255;
    save[header + H::kHour] = 23;
    save[header + H::kMinute] = 59;
    save[header + H::kDaytime] = 0;
    const std::size_t stats = rules::kSaveFileSize - 4 * rules::kCountryTable25RecordSize;
    std::memset(save.data() + stats, 0xFF, 4 * rules::kCountryTable25RecordSize);
    ProgramFolder folder;
    folder.Put("SAVE/EDGE.ddg", save);
    rules::TableDirectory rules;
    ASSERT_TRUE(rules.LoadAllTables(ZV_PROGRAM_DIR));
    const rules::FileStatus status =
        rules::CheckMapOrSaveFile(rules, folder.Path() + "SAVE/EDGE.ddg");
    EXPECT_TRUE(status.ok) << status.error;
    RunOptions options = Options(folder.Path(), "EDGE.ddg");
    options.minutes = 3;
    const RunResult run = zvsim::Run(options);
    EXPECT_EQ(run.exitCode, 0) << (run.errors.empty() ? "" : run.errors[0]);
}

}  // namespace
// What a program writes to its standard output and error together, and its exit status.
struct TerminalOutput {
    std::string bytes;
    int status = -1;
};
TerminalOutput RunForTerminal(std::vector<std::string> args) {
    const testing::ChildRun run = testing::RunChild(std::move(args), false);
    return {run.output, run.status};
}

// The first control byte of a text besides its line breaks, or -1.
int StrayControlAt(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return static_cast<int>(i);
    }
    return -1;
}

// Control bytes in every name and text of a map, a saved game (its news and an attack's fight
// record among them) and a corps file: the game's loaders take each file as it stands, the runner
// plays it, a game played from the map saves and loads again with its names, and what zvdata and
// zvsim write to the terminal shows each such byte escaped. A file's own name is shown escaped
// too.
TEST(ImpossibleFiles, ControlBytesOfAFileLoadAndReachTheTerminalEscaped) {
    Bytes map = ReadFile(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00001.ddm");
    Bytes save = PlayedSave("MAP00001.ddm", 90);
    Bytes corps = ReadFile(std::string(ZV_PROGRAM_DIR) + "/USER/useFrc00.prm");
    for (Bytes* file : {&map, &save, &corps}) rules::testing::PutControlBytesInEveryName(*file);
    ProgramFolder folder;
    fs::create_directories(fs::path(folder.Path()) / "CORPS");
    folder.Put("MAP/MAP00091.ddm", map);
    folder.Put("SAVE/NAMES.ddg", save);
    folder.Put("CORPS/names.prm", corps);
    const std::string shown = rules::testing::kControlByteNameShown;
    const std::size_t title = rules::kGameFileHeaderSize + rules::ScenarioHeaderRecord::kTitle;
    auto titleOf = [](rules::TableDirectory& tables) {
        const std::uint8_t* header = tables.GetTableBase(TableId::ScenarioHeader);
        return Bytes(header + rules::ScenarioHeaderRecord::kTitle,
                     header + rules::ScenarioHeaderRecord::kTitle +
                         rules::ScenarioHeaderRecord::kTitleWidth);
    };
    const Bytes wantedTitle(map.begin() + title,
                            map.begin() + title + rules::ScenarioHeaderRecord::kTitleWidth);

    // zvdata takes each file and names it by its title or corps name, escaped.
    for (const char* relative : {"MAP/MAP00091.ddm", "SAVE/NAMES.ddg", "CORPS/names.prm"}) {
        SCOPED_TRACE(relative);
        const TerminalOutput checked = RunForTerminal(
            {ZVDATA_PATH, "check", "--rules", ZV_PROGRAM_DIR, folder.Path() + relative});
        EXPECT_EQ(checked.status, 0) << checked.bytes;
        EXPECT_EQ(StrayControlAt(checked.bytes), -1) << checked.bytes;
        EXPECT_TRUE(Has(checked.bytes, shown)) << checked.bytes;
    }
    // zvsim plays the map and the saved game.
    for (const char* name : {"MAP00091.ddm", "NAMES.ddg"}) {
        SCOPED_TRACE(name);
        const TerminalOutput run = RunForTerminal({ZVSIM_PATH, "run", "--program-dir",
                                                   folder.Path(), "--map", name, "--minutes", "30"});
        EXPECT_EQ(run.status, 0) << run.bytes;
        EXPECT_EQ(StrayControlAt(run.bytes), -1) << run.bytes;
    }
    // The game's loaders take them with every name as it stands.
    rules::TableDirectory tables;
    ASSERT_TRUE(tables.LoadAllTables(ZV_PROGRAM_DIR));
    rules::GameEvents events;
    const rules::FileStatus loadedMap =
        rules::LoadMapFromMapFolder(tables, events, folder.Path(), "MAP00091.ddm");
    ASSERT_TRUE(loadedMap.ok) << loadedMap.error;
    EXPECT_EQ(titleOf(tables), wantedTitle);
    const std::size_t forces = map.size() - rules::kForceSlotCount * rules::kForceRecordSize;
    EXPECT_EQ(std::memcmp(tables.GetTableBase(TableId::Force), map.data() + forces,
                          rules::kForceSlotCount * rules::kForceRecordSize),
              0);
    const rules::FileStatus loadedSave =
        rules::LoadSaveGame(tables, events, folder.Path(), "NAMES.ddg");
    ASSERT_TRUE(loadedSave.ok) << loadedSave.error;
    EXPECT_EQ(titleOf(tables), wantedTitle);
    const std::size_t newsLog = rules::GameFileBytes(rules::kSaveFileImages);
    EXPECT_EQ(std::memcmp(tables.GetTableBase(TableId::News), save.data() + newsLog,
                          rules::kNewsLogBytes),
              0);

    // Played, saved and loaded again: the names stand.
    sim::HeadlessGame game;
    std::string error;
    ASSERT_TRUE(game.Load(folder.Path(), "MAP00091.ddm", error)) << error;
    sim::HeadlessStartOptions start;
    start.computerAll = true;
    start.seed = 5;
    game.BeginPlay(start);
    for (int minute = 0; minute < 240 && !game.Outcome().over; ++minute) game.Step();
    ASSERT_TRUE(rules::WriteSaveGame(game.Tables(), events, folder.Path() + "SAVE/AGAIN.ddg").ok);
    sim::HeadlessGame again;
    ASSERT_TRUE(again.Load(folder.Path(), "AGAIN.ddg", error)) << error;
    EXPECT_EQ(titleOf(again.Tables()), wantedTitle);
    const TerminalOutput checked = RunForTerminal(
        {ZVDATA_PATH, "check", "--rules", ZV_PROGRAM_DIR, folder.Path() + "SAVE/AGAIN.ddg"});
    EXPECT_EQ(checked.status, 0) << checked.bytes;
    EXPECT_EQ(StrayControlAt(checked.bytes), -1) << checked.bytes;
    EXPECT_TRUE(Has(checked.bytes, shown)) << checked.bytes;

    // A file's own name comes from the folder: shown escaped where it is named (here refused for
    // a troop off the map).
    Bytes offMap = map;
    const std::string record = rules::testing::ImpossibleMapSpoils(tables).front().spoil(offMap);
    folder.Put("MAP/M\x1b[2J.ddm", offMap);
    const TerminalOutput named = RunForTerminal(
        {ZVDATA_PATH, "check", "--rules", ZV_PROGRAM_DIR, folder.Path() + "MAP/M\x1b[2J.ddm"});
    EXPECT_EQ(named.status, 1) << named.bytes;
    EXPECT_EQ(StrayControlAt(named.bytes), -1) << named.bytes;
    EXPECT_TRUE(Has(named.bytes, "M\\x1b[2J.ddm")) << named.bytes;
    const TerminalOutput run = RunForTerminal({ZVSIM_PATH, "run", "--program-dir", folder.Path(),
                                               "--map", "M\x1b[2J.ddm", "--minutes", "1"});
    EXPECT_EQ(run.status, 3) << run.bytes;
    EXPECT_EQ(StrayControlAt(run.bytes), -1) << run.bytes;
    EXPECT_TRUE(Has(run.bytes, "M\\x1b[2J.ddm") && Has(run.bytes, record)) << run.bytes;
}

}  // namespace zv::zvsim
