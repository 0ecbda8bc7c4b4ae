/*
 * Turns each opening source text into a saved game. ParseOpeningSource reads the five required
 * settings. BuildOpeningGame loads the named map, starts play with computerAll set and the given
 * seed, steps through the given number of game minutes, marks one country as also played by a
 * participant and writes the save. BuildOpeningGames runs both over the matching files of
 * data/opening and checks each written file. A failed parse or play is recorded as a problem and
 * the next file is tried; only a failed write stops the whole pass through StopBuild.
 */
#include "tools/zvdata/OpeningSource.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Files.h"
#include "rules/files/GameFileIo.h"
#include "rules/files/MapFiles.h"
#include "rules/records/MapCursors.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/Judgement.h"
#include "tools/zvdata/BuildOutput.h"
#include "tools/zvdata/GameFileCheck.h"
#include "tools/zvdata/SourceText.h"

namespace zv::zvdata {

bool ParseOpeningSource(const std::string& name, const std::string& utf8, OpeningSource& out,
                        std::string& error) {
    // The settings are gathered in a local copy, so `out` is left untouched when any line or a
    // missing setting makes the parse fail.
    OpeningSource s;
    // One flag per required key, in the order of kKeys below; a repeated key is accepted and its
    // last value wins.
    bool seen[5] = {};
    for (const SourceLine& line : ReadSourceLines(utf8)) {
        // Prefix of every message for this line, e.g. "opn0001.txt:3: " for the third line of the
        // file, counting blank and comment lines.
        const std::string at = name + ":" + std::to_string(line.number) + ": ";
        std::string key, value;
        if (!SplitSetting(line.text, key, value)) {
            error = at + "expected \"key = value\"";
            return false;
        }
        // ParseInt only writes `n` when the value parses and lies in range, so a failed branch
        // falls through to the error below.
        long n = 0;
        // Each branch needs both the right key and an acceptable value; a known key with an empty
        // or out-of-range value gets the same message as an unknown key.
        if (key == "file" && !value.empty()) {
            s.file = value;
            seen[0] = true;
        } else if (key == "map" && !value.empty()) {
            s.map = value;
            seen[1] = true;
        } else if (key == "seed" && ParseInt(value, 0, 0x7FFFFFFF, n)) {
            s.seed = n;
            seen[2] = true;
        } else if (key == "minutes" && ParseInt(value, 1, 100000, n)) {
            s.minutes = n;
            seen[3] = true;
        } else if (key == "player" && ParseInt(value, 0, rules::kCountryCount - 1, n)) {
            s.player = n;
            seen[4] = true;
        } else {
            error = at + "unknown setting or bad value: " + line.text;
            return false;
        }
    }
    static const char* const kKeys[] = {"file", "map", "seed", "minutes", "player"};
    // Missing keys are checked in kKeys order, so only the first missing one is named.
    for (int k = 0; k < 5; ++k) {
        if (!seen[k]) {
            error = name + ": \"" + kKeys[k] + "\" is missing";
            return false;
        }
    }
    out = s;
    return true;
}

bool BuildOpeningGame(const OpeningSource& source, const std::string& programDir,
                      std::string& error, bool* writeFailed) {
    sim::HeadlessGame game;
    // Load puts its own message in `error` when the map cannot be loaded.
    if (!game.Load(programDir, source.map, error)) return false;
    sim::HeadlessStartOptions options;
    options.computerAll = true;
    options.seed = static_cast<std::uint32_t>(source.seed);
    game.BeginPlay(options);
    // One Step per game minute, and the game must still be running after every step, including the
    // last. A map whose game ends at minute 1230 of a 1230-minute recording is therefore refused
    // too.
    for (long m = 0; m < source.minutes; ++m) {
        game.Step();
        if (game.Outcome().over) {
            error = source.map + ": the game ended after " + std::to_string(m + 1) +
                    " minutes, before the recording's " + std::to_string(source.minutes);
            return false;
        }
    }
    rules::TableDirectory& tables = game.Tables();
    rules::CountryCursor countries(tables);
    // Select fails for an index outside the table; in either case the chosen country must still be
    // in play after the last minute.
    if (!countries.Select(static_cast<int>(source.player)) ||
        countries.GetState() != sim::kCountryInPlay) {
        error = source.map + ": country " + std::to_string(source.player) +
                " is no longer in play at the end of the recording";
        return false;
    }
    // A person's country that the computer leads as well: the demonstration shows it without
    // anyone giving orders.
    countries.SetParticipation(sim::kPlayedByParticipantToo);

    // The file setting is relative to the program directory, e.g. Zv6open/opn0001.opn becomes
    // <programDir>/Zv6open/opn0001.opn. The folder's error code is ignored here, so a folder that
    // cannot be made shows up as a failed write below.
    const std::filesystem::path target = std::filesystem::path(programDir) / source.file;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    // An empty event list is handed to the writer.
    rules::GameEvents events;
    const rules::FileStatus written = rules::WriteSaveGame(tables, events, target.string());
    if (!written) {
        error = written.error;  // names the path and the reason
        // Only this failure sets writeFailed, which lets the caller tell a failed write from a bad
        // source or map.
        if (writeFailed) *writeFailed = true;
        return false;
    }
    return true;
}

void BuildOpeningGames(const std::string& dataDir, const std::string& programDir, BuildReport& report) {
    const std::string folder = dataDir + "/opening";
    for (const std::string& name : core::ListDirectory(folder, "opn????.txt")) {
        // The file is read as raw bytes. A file that cannot be opened yields empty text, which
        // then fails with "file" reported missing.
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        OpeningSource source;
        std::string error;
        bool writeFailed = false;
        // Parse and build share one error string; writeFailed can only become true inside
        // BuildOpeningGame.
        if (!ParseOpeningSource(name, text.str(), source, error) ||
            !BuildOpeningGame(source, programDir, error, &writeFailed)) {
            // A write failure ends the whole pass and leaves later sources unbuilt; any other
            // fault is collected and the loop goes on.
            if (writeFailed) {
                StopBuild(error, report);
                return;
            }
            report.problems.push_back(error);
            continue;
        }
        // Each written save is read back through the game-file check; its summary is listed on
        // success, otherwise its problems.
        const FileCheck check = CheckGameFile((std::filesystem::path(programDir) / source.file).string(), programDir);
        if (check.ok) {
            report.written.push_back(check.summary);
        } else {
            report.problems.insert(report.problems.end(), check.problems.begin(), check.problems.end());
        }
    }
}

}  // namespace zv::zvdata
