/*
 * Turns the text sources under the data folder's sound and music folders into game files in the
 * program folder. Each sound source is parsed, rendered to 16-bit samples and written as a WAVE
 * file named after the source. Each music source is compiled into a score and written as a MIDI
 * file at the path the score itself names. Every written file is read back through the game-file
 * check, and the results go into the shared BuildReport, whose stopped flag is tested before each
 * source.
 */
#include "tools/zvdata/audio/AudioBuild.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Files.h"
#include "rules/files/DatFile.h"
#include "tools/zvdata/BuildOutput.h"
#include "tools/zvdata/GameFileCheck.h"
#include "tools/zvdata/audio/ScoreSource.h"
#include "tools/zvdata/audio/SoundSource.h"
#include "tools/zvdata/audio/WaveFile.h"

namespace zv::zvdata::audio {

namespace {

bool ReadSource(const std::string& path, std::string& text, BuildReport& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.problems.push_back(path + ": cannot be read");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Only a file that passes the check adds its summary to written; otherwise its check problems join
// the report's. A failed write adds nothing here, since WriteBuiltFile is given the report itself.
void WriteAndCheck(const std::string& path, const Bytes& bytes, BuildReport& report) {
    if (!WriteBuiltFile(path, bytes.data(), bytes.size(), report)) return;
    const FileCheck check = CheckGameFile(path);
    if (check.ok)
        report.written.push_back(check.summary);
    else
        report.problems.insert(report.problems.end(), check.problems.begin(), check.problems.end());
}

}  // namespace

void BuildAudio(const std::string& dataDir, const std::string& programDir, BuildReport& report) {
    const std::string soundDir = dataDir + "/sound";
    for (const std::string& source : core::ListDirectory(soundDir, "*.txt")) {
        if (report.stopped) return;
        std::string text, error;
        if (!ReadSource(soundDir + "/" + source, text, report)) continue;
        SoundSpec spec;
        std::vector<std::int16_t> samples;
        if (!ParseSound(source, text, spec, error) || !RenderSound(spec, samples, error)) {
            // Parse and render errors may already start with the source name, tested as a prefix
            // at position 0; the name is added only when it is absent, so it never shows twice.
            report.problems.push_back(error.rfind(source, 0) == 0 ? error : source + ": " + error);
            continue;
        }
        // bell.txt, for example, becomes bell.wav in the program folder.
        const std::string name = std::filesystem::path(source).stem().string() + ".wav";
        WriteAndCheck(rules::JoinGamePath(programDir, name), WriteWave(samples, spec.sampleRate),
                      report);
    }

    const std::string musicDir = dataDir + "/music";
    std::set<std::string> files;
    for (const std::string& source : core::ListDirectory(musicDir, "*.txt")) {
        if (report.stopped) return;
        std::string text, error;
        if (!ReadSource(musicDir + "/" + source, text, report)) continue;
        Score score;
        if (!CompileScore(source, text, score, error)) {
            report.problems.push_back(error);
            continue;
        }
        // Score file names are compared lowercased, so Theme.mid and theme.mid clash; the first
        // score keeps the name, and the later one is reported and skipped.
        std::string key = score.file;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!files.insert(key).second) {
            report.problems.push_back(source + ": another score already writes " + score.file);
            continue;
        }
        // Only the text before the first slash is made as a folder, so a score's file may sit one
        // folder deep. A folder that can't be made ends the whole audio build, not just this
        // score.
        const std::size_t slash = score.file.find('/');
        if (slash != std::string::npos) {
            const std::string folder = rules::JoinGamePath(programDir, score.file.substr(0, slash));
            if (!MakeBuiltFolder(folder, report)) return;
        }
        WriteAndCheck(rules::JoinGamePath(programDir, score.file), WriteMidi(score.piece), report);
    }
}

}  // namespace zv::zvdata::audio
