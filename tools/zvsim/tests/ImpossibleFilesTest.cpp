// Files no table or map of the game can hold, played through the headless runner and read by
// the game's own loaders: each is refused naming its file, record and field, and the tables
// keep the game loaded before. What the game itself writes still loads.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Sjis.h"
#include "rules/context/GameEvents.h"
#include "rules/context/TableDirectory.h"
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

// Control bytes in every name and text of a map and a corps file, and in a file's own name:
// the game's loaders refuse each file and say why without the bytes, and what zvdata and zvsim
// write to the terminal holds none of them (they are shown escaped).
TEST(ImpossibleFiles, ControlBytesOfAFileNeverReachTheTerminalOrTheScreen) {
    const Bytes soundMap = ReadFile(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00001.ddm");
    const Bytes soundCorps = ReadFile(std::string(ZV_PROGRAM_DIR) + "/USER/useFrc00.prm");
    ProgramFolder folder;
    fs::create_directories(fs::path(folder.Path()) / "CORPS");
    const std::size_t header = rules::kGameFileHeaderSize;
    const std::size_t countries = header + 300;
    std::size_t forces = header, troops = header;
    for (const rules::TableImage& image : rules::kMapFileImages) {
        if (image.table == TableId::Force) break;
        if (image.table == TableId::Troop) troops = forces;
        forces += image.bytes;
    }
    std::size_t firstUsed = troops;
    while (soundMap[firstUsed + rules::TroopRecord::kSlotByte] == rules::kUnusedSlotByte)
        firstUsed += rules::kTroopRecordSize;
    const std::string title = "\x1b[31mX" + core::Utf8ToSjis("原");
    struct Case {
        const char* what;
        std::string name;  // in MAP, or a corps file (.prm) at the top of the folder
        std::size_t at;    // where the text goes
        std::string text;
        bool echoed;  // the text or the name appears (escaped) in what is said
    };
    const Case cases[] = {
        {"a map's title", "MAP00091.ddm", header + rules::ScenarioHeaderRecord::kTitle, title,
         false},
        {"a map's description", "MAP00092.ddm", header + rules::ScenarioHeaderRecord::kDescription,
         "\x1b]0;X\x07", false},
        {"a country's name", "MAP00093.ddm", countries + 2 * rules::CountryRecord::kSize,
         "\x07"
         "AB",
         false},
        {"a map's corps name", "MAP00094.ddm", forces + rules::ForceRecord::kName,
         "\x1b]0;XAB" + core::Utf8ToSjis("兵団") + "\x07", false},
        {"a troop's name", "MAP00095.ddm", firstUsed + rules::TroopRecord::kName, "\x1b[2JX", true},
        {"a map file's own name", "M\x1b[2J.ddm", header + rules::ScenarioHeaderRecord::kTitle,
         title, true},
        {"a corps file's name", "CORPS/bad.prm",
         rules::kGameFileHeaderSize + rules::ForceRecord::kName,
         "\x1b]0;XAB" + core::Utf8ToSjis("兵団") + "\x07", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool corps = c.name.ends_with(".prm");
        Bytes file = corps ? soundCorps : soundMap;
        std::copy(c.text.begin(), c.text.end(), file.begin() + static_cast<std::ptrdiff_t>(c.at));
        file[c.at + c.text.size()] = 0;
        const std::string relative = corps ? c.name : "MAP/" + c.name;
        folder.Put(relative, file);
        const std::string path = folder.Path() + relative;

        // zvdata: refused, and nothing of the bytes reaches the terminal.
        const TerminalOutput checked =
            RunForTerminal({ZVDATA_PATH, "check", "--rules", ZV_PROGRAM_DIR, path});
        EXPECT_EQ(checked.status, 1) << checked.bytes;
        EXPECT_NE(checked.bytes.find("refused: "), std::string::npos) << checked.bytes;
        EXPECT_EQ(StrayControlAt(checked.bytes), -1) << checked.bytes;
        if (c.echoed) EXPECT_NE(checked.bytes.find("\\x1b[2J"), std::string::npos) << checked.bytes;
        if (corps) continue;

        // zvsim: refused with status 3, and nothing of the bytes reaches the terminal.
        const TerminalOutput run = RunForTerminal(
            {ZVSIM_PATH, "run", "--program-dir", folder.Path(), "--map", c.name, "--minutes", "1"});
        EXPECT_EQ(run.status, 3) << run.bytes;
        EXPECT_EQ(StrayControlAt(run.bytes), -1) << run.bytes;
        if (c.echoed) EXPECT_NE(run.bytes.find("\\x1b[2J"), std::string::npos) << run.bytes;

        // The game: the loader refuses the map, and the reason it shows holds no control byte.
        rules::TableDirectory tables;
        ASSERT_TRUE(tables.LoadAllTables(ZV_PROGRAM_DIR));
        rules::GameEvents events;
        const rules::FileStatus loaded =
            rules::LoadMapFromMapFolder(tables, events, folder.Path(), c.name);
        EXPECT_FALSE(loaded.ok);
        EXPECT_NE(loaded.error.find("holds bytes that are no text"), std::string::npos)
            << loaded.error;
        EXPECT_EQ(StrayControlAt(loaded.error), -1) << loaded.error;
    }
}

}  // namespace zv::zvsim
