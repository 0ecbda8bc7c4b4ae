/*
 * Builds the game's files in the program folder from the sources in the data folder, in a fixed
 * order: program folder, rule tables, USER and MAP folders, corps, maps, openings, then audio,
 * art, movies and saver data. Corps and maps compile into the TableDirectory that holds the rule
 * tables, so the rules must build first. A bad source is noted and the loop moves on, while a
 * failed write stops the build through StopBuild.
 */
#include "tools/zvdata/ContentBuild.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Files.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/DatFile.h"
#include "rules/files/GameFileIo.h"
#include "rules/files/MapFiles.h"
#include "rules/records/ForceCursor.h"
#include "tools/zvdata/BuildOutput.h"
#include "tools/zvdata/CorpsSource.h"
#include "tools/zvdata/GameFileCheck.h"
#include "tools/zvdata/MapSource.h"
#include "tools/zvdata/OpeningSource.h"
#include "tools/zvdata/RuleCsv.h"
#include "tools/zvdata/RuleSetCheck.h"
#include "tools/zvdata/art/ArtBuild.h"
#include "tools/zvdata/audio/AudioBuild.h"
#include "tools/zvdata/movie/MovieSource.h"
#include "tools/zvdata/saver/SaverData.h"

namespace zv::zvdata {

namespace {

// Reads the whole file as bytes and returns false only when it cannot be opened.
bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Source files of a folder whose names match, sorted.
std::vector<std::string> Sources(const std::string& folder, const char* pattern) {
    return core::ListDirectory(folder, pattern);
}

// useFrc01.txt gives useFrc01, which then becomes useFrc01.prm.
std::string Stem(const std::string& name) {
    return std::filesystem::path(name).stem().string();
}

// A failed check adds problems but does not stop the build. Later stages that require an empty
// problem list then skip.
void RecordCheck(const std::string& path, const std::string& ruleDir, BuildReport& report) {
    const FileCheck check = CheckGameFile(path, ruleDir);
    if (check.ok)
        report.written.push_back(check.summary);
    else
        report.problems.insert(report.problems.end(), check.problems.begin(), check.problems.end());
}

// A table that cannot be read, converted or compiled ends the step at once with one problem. Each
// table is installed before the next is read, so CheckRuleTables sees all of them together.
bool BuildRuleTables(const std::string& dataDir, const std::string& programDir,
                     rules::TableDirectory& tables, BuildReport& report) {
    std::vector<RuleTableImage> images;
    std::vector<std::string> sources;
    for (const RuleCsvTable& table : GetRuleCsvTables()) {
        const std::string path = dataDir + "/rules/" + table.csvName;
        std::string utf8, sjis, error;
        if (!ReadText(path, utf8)) {
            report.problems.push_back(path + ": cannot be read");
            return false;
        }
        RuleTableImage image;
        if (!CsvSourceToSjis(table.csvName, utf8, sjis, error) ||
            !CompileRuleCsv(table.id, table.csvName, sjis, image, error)) {
            report.problems.push_back(error);
            return false;
        }
        tables.InstallRuleTable(table.id, image.count, image.body, kRuleTableId);
        images.push_back(std::move(image));
        sources.push_back(std::move(sjis));
    }
    const std::vector<std::string> problems = CheckRuleTables(tables);
    if (!problems.empty()) {
        report.problems.insert(report.problems.end(), problems.begin(), problems.end());
        return false;
    }
    // The source must come back unchanged from the game's own export.
    for (std::size_t i = 0; i < images.size(); ++i) {
        const RuleCsvTable& table = GetRuleCsvTables()[i];
        if (BuildRuleCsv(tables, table.id) != sources[i]) {
            report.problems.push_back(std::string(table.csvName) +
                                      ": the export of the compiled table differs from the source");
            return false;
        }
    }
    for (const RuleTableImage& image : images) {
        std::string error;
        const std::string path =
            rules::JoinGamePath(programDir, rules::GetTableLayout(image.id).fileName);
        if (!rules::WriteDatFile(path, rules::DatFileKindOf(image.id), image.count, image.body,
                                 kRuleTableId, error)) {
            StopBuild(error, report);
            return false;
        }
        RecordCheck(path, programDir, report);
    }
    // The game reads what was written.
    rules::TableDirectory loaded;
    if (!loaded.LoadAllTables(programDir)) {
        report.problems.push_back("the written rule tables do not load: " + loaded.LastError());
        return false;
    }
    // Returns false even when every file was written and loads, if a check of a written file added
    // problems.
    return report.problems.empty();
}

}  // namespace

BuildReport BuildContent(const std::string& dataDir, const std::string& programDir) {
    BuildReport report;
    // The program folder must exist before anything else runs in it, including the removal of
    // stale temporaries.
    if (!MakeBuiltFolder(programDir, report)) return report;
    // A build or a game killed inside a write left its temporary behind (as large as the file).
    core::RemoveStaleTemporariesBelow(programDir);
    rules::TableDirectory tables;
    if (!BuildRuleTables(dataDir, programDir, tables, report)) return report;

    const std::string userDir = rules::JoinGamePath(programDir, "USER");
    const std::string mapDir = rules::JoinGamePath(programDir, "MAP");
    if (!MakeBuiltFolder(userDir, report) || !MakeBuiltFolder(mapDir, report)) return report;

    // A corps source that fails to compile is noted and the next is tried, so one run lists every
    // bad source; a failed save stops the build at once.
    for (const std::string& source : Sources(dataDir + "/corps", "useFrc??.txt")) {
        std::string utf8, error;
        ReadText(dataDir + "/corps/" + source, utf8);
        if (!CompileCorps(tables, source, utf8, error)) {
            report.problems.push_back(error);
            continue;
        }
        const std::string file = Stem(source) + ".prm";
        rules::ForceCursor corps(tables, 5);
        corps.SelectSlot(5);
        const rules::FileStatus saved = corps.SaveUserForceFile(programDir, file.c_str());
        if (!saved) {
            StopBuild(saved.error, report);
            return report;
        }
        RecordCheck(rules::GamePath(programDir, "USER", file), programDir, report);
    }
    // Maps are skipped after any corps problem, including a failed check of a written file.
    if (!report.problems.empty()) return report;

    for (const std::string& source : Sources(dataDir + "/maps", "MAP?????.txt")) {
        std::string utf8, error;
        ReadText(dataDir + "/maps/" + source, utf8);
        if (!CompileMap(tables, programDir, source, utf8, error)) {
            report.problems.push_back(error);
            continue;
        }
        const std::vector<std::string> problems = CheckMapTables(tables);
        if (!problems.empty()) {
            // Each problem is prefixed with its source name, e.g. MAP00001.txt followed by the
            // problem text.
            for (const std::string& p : problems) report.problems.push_back(source + " " + p);
            continue;
        }
        const std::string path = rules::GamePath(programDir, "MAP", Stem(source) + ".ddm");
        const rules::FileStatus written = rules::WriteMapFile(tables, path);
        if (!written) {
            StopBuild(written.error, report);
            return report;
        }
        RecordCheck(path, programDir, report);
    }
    // Openings are built only with no problems at all; the stages below need only a build that has
    // not stopped.
    if (report.problems.empty()) BuildOpeningGames(dataDir, programDir, report);
    // A write that failed (a full disk, a folder that went read-only) stops the build: what
    // follows would fail the same way, and the first message says why.
    if (!report.stopped) audio::BuildAudio(dataDir, programDir, report);
    if (!report.stopped) {
        const art::ArtReport pictures = art::BuildArt(dataDir, programDir);
        report.written.insert(report.written.end(), pictures.written.begin(),
                              pictures.written.end());
        report.problems.insert(report.problems.end(), pictures.problems.begin(),
                               pictures.problems.end());
        // Assigning the flag is enough here, because this block runs only when the build had not
        // stopped.
        report.stopped = pictures.stopped;
    }
    if (!report.stopped) movie::BuildMovies(dataDir, programDir, report);
    if (!report.stopped) saver::BuildSaverData(dataDir, programDir, report);
    // ok depends on problems alone, so a build with problems that never stopped still runs every
    // media stage and ends not ok.
    report.ok = report.problems.empty();
    return report;
}

}  // namespace zv::zvdata
