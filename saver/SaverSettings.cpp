/*
 * Keeps the screensaver's settings in a text file of NAME=NUMBER lines under the user's
 * configuration folder, with a different file name for each build. LoadSaverSettings reads the
 * lines that parse into a map, then copies only the keys its build knows into the caller's
 * settings. When the file cannot be opened, it fills fixed defaults and writes them back at once.
 * SaveSaverSettings turns the settings into the build's ordered key list and writes it through a
 * temporary file that is then renamed over the real one. Problems go to an optional list as
 * messages, and loading carries on.
 */
#include "saver/SaverSettings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace zv::saver {

namespace {

using Values = std::vector<std::pair<std::string, int>>;

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF endings still parse.
// An all-blank line gives an empty string.
std::string Trim(const std::string& t) {
    const auto a = t.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const auto b = t.find_last_not_of(" \t\r");
    return t.substr(a, b - a + 1);
}

// Returns false only when the file cannot be opened; a file with no usable lines still returns
// true. "Title2 = 1" maps Title2 to 1, while "Title2=1x", "Title2=" or "=1" are reported with
// their line number and skipped.
bool ReadValues(const std::string& file, std::map<std::string, int>& out,
                std::vector<std::string>* problems) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        bool ok = eq != std::string::npos && eq > 0;
        long v = 0;
        if (ok) {
            const std::string value = Trim(t.substr(eq + 1));
            char* end = nullptr;
            // strtol sets errno only on overflow, so a value left over from an earlier call would
            // otherwise reject a good line.
            errno = 0;
            v = std::strtol(value.c_str(), &end, 10);
            // end must reach the terminator, which refuses trailing text. The range check refuses
            // values such as 3000000000 where long is wider than int.
            ok = !value.empty() && end && *end == '\0' && errno == 0 && v >= INT_MIN &&
                 v <= INT_MAX;
        }
        if (!ok) {
            if (problems)
                problems->push_back(file + ":" + std::to_string(n) +
                                    ": not NAME=NUMBER, skipped: " + t);
            continue;
        }
        // emplace keeps the first line with a given name; a later duplicate does not override it.
        out.emplace(Trim(t.substr(0, eq)), int(v));
    }
    return true;
}

// Writes to file + ".new" and renames that over the target. On any failure the temporary file is
// removed and false is returned.
bool WriteValues(const std::string& file, const Values& values,
                 std::vector<std::string>* problems) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(file);
    std::string why;
    if (path.has_parent_path() && !core::MakeFolders(path.parent_path().string(), &why)) {
        if (problems)
            problems->push_back(file + ": cannot be written: cannot make the folder " +
                                core::ShownPath(path.parent_path().string()) + " (" + why + ")");
        return false;
    }
    const fs::path temp = path.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "# Screensaver settings\n";
        for (const auto& [name, v] : values) out << name << '=' << v << '\n';
        // Flushing while the file is still open makes buffered write errors show in the stream
        // state checked next.
        out.flush();
        if (!out) {
            if (problems) problems->push_back(file + ": cannot be written");
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        if (problems) problems->push_back(file + ": cannot be written: " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// The Saver build stores only its slot-1 entries (suffix 2) and the other build only its slot-0
// entries (suffix 1); both share the two loop keys. The vector's order is the line order of the
// written file.
Values BuildValues(SaverBuild build, const SaverSettings& s) {
    if (build == SaverBuild::Saver)
        return {{"Opening2", s.opening[1]},
                {"Title2", s.title[1]},
                {"RealFightLoopNum", s.realFightLoopNum},
                {"RealFightLoopSwitch", s.realFightLoopSwitch}};
    return {{"SSSW1", s.enabled[0]},
            {"Opening1", s.opening[0]},
            {"Title1", s.title[0]},
            {"Sound1", s.sound[0]},
            {"Bgm1", s.bgm[0]},
            {"RealFightLoopNum", s.realFightLoopNum},
            {"RealFightLoopSwitch", s.realFightLoopSwitch}};
}

}  // namespace

// Uses XDG_CONFIG_HOME when set and non-empty, else HOME/.config. With neither, it returns an
// empty path, which loading treats as no file and saving reports as an error.
std::string SaverSettingsFile(SaverBuild build) {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    } else {
        return {};
    }
    return base + (build == SaverBuild::Saver ? "/Halvane/ZVScreenSaverDemo2.conf"
                                              : "/Halvane/ZVScreenSaverDemo.conf");
}

// Defaults for the ten slots differ by build only in enabled, title and opening; every other field
// keeps SaverSettings' own initial value.
SaverSettings DefaultSettingsTable(SaverBuild build) {
    SaverSettings d;
    if (build == SaverBuild::Saver) {
        d.enabled = {1, 1, 0, 1, 1, 0, 0, 0, 1, 0};
        d.title = {1, 1, 0, 1, 1, 0, 0, 0, 1, 0};
        d.opening = {1, 1, 0, 0, 1, 0, 0, 0, 1, 0};
    } else {
        d.enabled = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        d.title = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        d.opening = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    return d;
}

// Changes in s only the fields its build's file covers, plus enabled[1] for the Saver build. A key
// absent from an opened file leaves its field as the caller had it.
void LoadSaverSettings(SaverBuild build, const std::string& file, SaverSettings& s,
                       std::vector<std::string>* problems) {
    const SaverSettings d = DefaultSettingsTable(build);
    std::map<std::string, int> values;
    const bool exists = !file.empty() && ReadValues(file, values, problems);
    auto read = [&](const char* name, int& target) {
        const auto it = values.find(name);
        if (it != values.end()) target = it->second;
    };
    if (build == SaverBuild::Saver) {
        s.enabled[1] = d.enabled[1];  // on every load, whatever the file holds
        if (!exists) {
            s.opening[1] = d.opening[1];
            s.title[1] = d.title[1];
            s.realFightLoopNum = 10;
            s.realFightLoopSwitch = 0;
            // A failed write-back only adds to problems; the defaults already set in s still
            // stand.
            if (!file.empty()) SaveSaverSettings(build, file, s, problems);
            return;
        }
        read("Opening2", s.opening[1]);
        read("Title2", s.title[1]);
    } else {
        if (!exists) {
            s.enabled[0] = 1;
            s.opening[0] = 1;
            s.title[0] = 1;
            s.sound[0] = 0;
            s.bgm[0] = 0;
            s.realFightLoopNum = 10;
            s.realFightLoopSwitch = 0;
            if (!file.empty()) SaveSaverSettings(build, file, s, problems);
            return;
        }
        read("SSSW1", s.enabled[0]);
        read("Opening1", s.opening[0]);
        read("Title1", s.title[0]);
        read("Sound1", s.sound[0]);
        read("Bgm1", s.bgm[0]);
    }
    read("RealFightLoopNum", s.realFightLoopNum);
    read("RealFightLoopSwitch", s.realFightLoopSwitch);
}

bool SaveSaverSettings(SaverBuild build, const std::string& file, const SaverSettings& s,
                       std::vector<std::string>* problems) {
    if (file.empty()) {
        if (problems) problems->push_back("no configuration folder (HOME is not set)");
        return false;
    }
    return WriteValues(file, BuildValues(build, s), problems);
}

}  // namespace zv::saver
