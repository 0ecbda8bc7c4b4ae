/*
 * Exercises the zvsim run command end to end: ParseRunArguments is checked against command lines
 * it must accept or reject and against the values it writes into RunOptions, and zvsim::Run then
 * plays maps from ZV_PROGRAM_DIR through the Options helper. Two runs with the same options must
 * give the same hash, repeated plays must report a single game, and the last output line must
 * match the layout that IsFinalLine checks. Missing maps must give exit code 3 with one error and
 * no lines. A map copied elsewhere and a game saved after five steps of a sim::HeadlessGame must
 * both run from their own paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "rules/files/MapFiles.h"
#include "rules/testing/TempFolder.h"
#include "simulation/ClockStepWorld.h"
#include "tools/zvsim/SimRun.h"

namespace zv::zvsim {
namespace {

// One command line, and whether parsing it is expected to succeed.
struct ArgumentCase {
    std::vector<std::string> args;
    bool ok;
};

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

// Both the result and the error text are checked, so a failure that leaves error empty, or a
// success that fills it, also fails the case.
TEST_P(ArgumentTest, CommandLine) {
    RunOptions options;
    std::string error;
    EXPECT_EQ(ParseRunArguments(GetParam().args, options, error), GetParam().ok) << error;
    EXPECT_EQ(error.empty(), GetParam().ok);
}

// The edges are visible in the cases: seed 4294967295 is accepted and 4294967296 rejected; repeat
// 20 is accepted while 0, 21 and a missing value are rejected; minutes "-5" and "12x" are
// rejected, as are an empty line, a command other than run, a missing map and an unknown flag.
INSTANTIATE_TEST_SUITE_P(
    Lines, ArgumentTest,
    ::testing::Values(ArgumentCase{{"run", "--map", "MAP00001.ddm"}, true},
                      ArgumentCase{
                          {"run", "--map", "A.ddg", "--minutes", "90", "--seed", "4294967295",
                           "--computer-all", "--replay-check", "--program-dir", "/x"},
                          true},
                      ArgumentCase{{}, false}, ArgumentCase{{"walk", "--map", "M"}, false},
                      ArgumentCase{{"run"}, false}, ArgumentCase{{"run", "--map"}, false},
                      ArgumentCase{{"run", "--map", "M", "--minutes", "-5"}, false},
                      ArgumentCase{{"run", "--map", "M", "--minutes", "12x"}, false},
                      ArgumentCase{{"run", "--map", "M", "--seed", "4294967296"}, false},
                      ArgumentCase{{"run", "--map", "M", "--fast"}, false},
                      ArgumentCase{{"run", "--map", "M", "--repeat", "20"}, true},
                      ArgumentCase{{"run", "--map", "M", "--repeat", "0"}, false},
                      ArgumentCase{{"run", "--map", "M", "--repeat", "21"}, false},
                      ArgumentCase{{"run", "--map", "M", "--repeat"}, false}));

TEST(ArgumentValueTest, ValuesReachTheOptions) {
    RunOptions options;
    std::string error;
    ASSERT_TRUE(ParseRunArguments({"run", "--map", "MAP00002.ddm", "--minutes", "90", "--seed",
                                   "17", "--computer-all", "--replay-check", "--repeat", "3"},
                                  options, error));
    EXPECT_EQ(options.repeat, 3);
    EXPECT_EQ(options.map, "MAP00002.ddm");
    EXPECT_EQ(options.minutes, 90);
    EXPECT_EQ(options.seed, 17u);
    EXPECT_TRUE(options.computerAll);
    EXPECT_TRUE(options.replayCheck);

    // Without --minutes the game is played to its end.
    RunOptions plain;
    ASSERT_TRUE(ParseRunArguments({"run", "--map", "MAP00002.ddm"}, plain, error));
    EXPECT_EQ(plain.minutes, kToTheEnd);
    EXPECT_EQ(plain.repeat, 1);
}

// Every call uses seed 9 and the program directory, so two calls with the same map and minutes
// should play the same game.
RunOptions Options(const std::string& map, int minutes) {
    RunOptions options;
    options.programDir = ZV_PROGRAM_DIR;
    options.map = map;
    options.minutes = minutes;
    options.seed = 9;
    return options;
}

// "<prefix> hash=<16 hex digits> step_mean_us=N step_p95_us=N step_worst_us=N wall_mean_us=N
// wall_p95_us=N wall_worst_us=N step_worst_minute=N"
bool IsFinalLine(const std::string& line, const std::string& prefix) {
    // rfind at position 0 only matches a prefix; requiring a space after it rejects a line whose
    // prefix runs straight into the first key.
    if (line.rfind(prefix + " ", 0) != 0) return false;
    std::istringstream rest(line.substr(prefix.size() + 1));
    const char* keys[] = {"hash=",         "step_mean_us=", "step_p95_us=", "step_worst_us=",
                          "wall_mean_us=", "wall_p95_us=",  "wall_worst_us=",
                          "step_worst_minute="};
    // Each key must come as its own whitespace-separated token, in this order; a missing, renamed
    // or reordered field ends the check with false.
    for (const char* key : keys) {
        std::string field;
        if (!(rest >> field) || field.rfind(key, 0) != 0) return false;
        const std::string value = field.substr(std::string(key).size());
        const bool hex = std::string(key) == "hash=";
        // The hash must be exactly 16 characters drawn from 0-9 and a-f; every other value must be
        // non-empty and contain only decimal digits, so "-1" and "1.5" both fail.
        if (value.empty() || (hex && value.size() != 16)) return false;
        for (char c : value) {
            const bool digit = c >= '0' && c <= '9';
            if (!digit && !(hex && c >= 'a' && c <= 'f')) return false;
        }
    }
    std::string extra;
    // Any token after step_worst_minute makes the line invalid.
    return !(rest >> extra);
}

TEST(SimRunTest, SameSeedSameGameAndTheFinalLine) {
    const RunResult a = zvsim::Run(Options("MAP00001.ddm", 60));
    const RunResult b = zvsim::Run(Options("MAP00001.ddm", 60));
    ASSERT_EQ(a.exitCode, 0) << (a.errors.empty() ? "" : a.errors[0]);
    EXPECT_EQ(a.minutes, 60);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.outcome, "running");
    ASSERT_GE(a.lines.size(), 2u);
    EXPECT_EQ(a.lines[0].rfind("day=1 c0=state:1,troops:", 0), 0u) << a.lines[0];
    EXPECT_TRUE(IsFinalLine(a.lines.back(), "minutes=60 outcome=running")) << a.lines.back();
    // A hash of only two digits fails the 16-digit rule, even though every key is present.
    EXPECT_FALSE(
        IsFinalLine("minutes=60 outcome=running hash=12 step_mean_us=1 step_p95_us=1 "
                    "step_worst_us=1 wall_mean_us=1 wall_p95_us=1 wall_worst_us=1 "
                    "step_worst_minute=1",
                    "minutes=60 outcome=running"));
    // A line that stops after wall_worst_us fails, because step_worst_minute is never found.
    EXPECT_FALSE(
        IsFinalLine("minutes=60 outcome=running hash=0123456789abcdef step_mean_us=1 "
                    "step_p95_us=1 step_worst_us=1 wall_mean_us=1 wall_p95_us=1 "
                    "wall_worst_us=1",
                    "minutes=60 outcome=running"));
}

// Played again, the same game ends alike; the lines are the first play's, and the worst
// minute is one of the game's.
TEST(SimRunTest, RepeatedPlaysAgreeAndReportOneGame) {
    const RunResult once = zvsim::Run(Options("MAP00002.ddm", 30));
    RunOptions options = Options("MAP00002.ddm", 30);
    options.repeat = 3;
    const RunResult thrice = zvsim::Run(options);
    ASSERT_EQ(thrice.exitCode, 0) << (thrice.errors.empty() ? "" : thrice.errors[0]);
    EXPECT_EQ(thrice.hash, once.hash);
    EXPECT_EQ(thrice.minutes, 30);
    // Repeating the game adds no lines: three plays report as many lines as one.
    ASSERT_EQ(thrice.lines.size(), once.lines.size());
    EXPECT_TRUE(IsFinalLine(thrice.lines.back(), "minutes=30 outcome=running"))
        << thrice.lines.back();
    const std::string& last = thrice.lines.back();
    // step_worst_minute is the last key, so the text after the last '=' is its value; for a
    // 30-minute game it must fall between 1 and 30.
    const int minute = std::stoi(last.substr(last.rfind('=') + 1));
    EXPECT_GE(minute, 1);
    EXPECT_LE(minute, 30);
}

TEST(SimRunTest, ReplayCheckPassesForTheGame) {
    RunOptions options = Options("MAP00003.ddm", 40);
    options.replayCheck = true;
    const RunResult result = zvsim::Run(options);
    EXPECT_EQ(result.exitCode, 0) << (result.errors.empty() ? "" : result.errors[0]);
    EXPECT_TRUE(result.errors.empty());
}

TEST(SimRunTest, MissingMapIsReportedAndNothingRuns) {
    const RunResult result = zvsim::Run(Options("MAP09999.ddm", 10));
    // An unopenable map ends with exit code 3, exactly one error and no output lines.
    EXPECT_EQ(result.exitCode, 3);
    ASSERT_EQ(result.errors.size(), 1u);
    // The message names the file really looked for, not the game's backslashed path.
    const std::string tried = std::string(ZV_PROGRAM_DIR) + "/MAP/MAP09999.ddm";
    EXPECT_NE(result.errors[0].find(tried), std::string::npos) << result.errors[0];
    // The message must contain no backslash at all.
    EXPECT_EQ(result.errors[0].find('\\'), std::string::npos) << result.errors[0];
    EXPECT_TRUE(result.lines.empty());
}

// A map or saved game named with its folder is read from there, not from the program directory's
// MAP or SAVE; one that is missing is named exactly as given.
TEST(SimRunTest, AFileNamedWithItsFolderIsUsedAsItStands) {
    const RunResult reference = zvsim::Run(Options("MAP00002.ddm", 20));
    ASSERT_EQ(reference.exitCode, 0);
    rules::testing::TempFolder elsewhere;
    const std::string copy = elsewhere.Path() + "Elsewhere.ddm";
    // The copy has a different name and is outside MAP, yet the hash must equal the reference
    // run's, showing that the file actually read is the given one.
    std::filesystem::copy_file(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00002.ddm", copy);
    const RunResult moved = zvsim::Run(Options(copy, 20));
    ASSERT_EQ(moved.exitCode, 0) << (moved.errors.empty() ? "" : moved.errors[0]);
    EXPECT_EQ(moved.hash, reference.hash);

    // A saved game by its own path: the game on the table plays from where it was saved.
    sim::HeadlessGame game;
    std::string error;
    ASSERT_TRUE(game.Load(ZV_PROGRAM_DIR, "MAP00002.ddm", error)) << error;
    // The game is played for five minutes before it is saved, so the run below begins from a game
    // already under way.
    game.BeginPlay({});
    for (int minute = 0; minute < 5; ++minute) game.Step();
    const std::string save = elsewhere.Path() + "Saved.ddg";
    ASSERT_TRUE(rules::WriteSaveGame(game.Tables(), rules::NoGameEvents(), save).ok);
    const RunResult fromSave = zvsim::Run(Options(save, 5));
    ASSERT_EQ(fromSave.exitCode, 0) << (fromSave.errors.empty() ? "" : fromSave.errors[0]);
    EXPECT_EQ(fromSave.minutes, 5);

    // Both a missing map (.ddm) and a missing save (.ddg) must name the path exactly as given,
    // with no /MAP/ folder inserted.
    for (const std::string& missing : {elsewhere.Path() + "None.ddm", elsewhere.Path() + "None.ddg"}) {
        const RunResult result = zvsim::Run(Options(missing, 10));
        EXPECT_EQ(result.exitCode, 3) << missing;
        ASSERT_EQ(result.errors.size(), 1u) << missing;
        EXPECT_NE(result.errors[0].find("cannot open " + missing), std::string::npos) << result.errors[0];
        EXPECT_EQ(result.errors[0].find("/MAP/"), std::string::npos) << result.errors[0];
    }
}

}  // namespace
}  // namespace zv::zvsim
