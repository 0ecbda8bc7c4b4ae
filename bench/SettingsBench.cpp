// The settings on a large ZV6WIN.INI: a file of one line without a line break against the
// reference, a file of the same size in short lines. Each read is a first read of the file (a
// section not asked for before), its time and the peak memory it added; each store is what the
// map editor's window writes as it closes (four options and its place, in one batch).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/IniFile.h"

namespace {

constexpr std::size_t kSettingsFileBytes = 256u << 20;

// A settings file of about kSettingsFileBytes: one endless line, or lines of 64 bytes.
std::string MakeSettingsFile(bool oneLine) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zvbench-settings-" + std::to_string(::getpid()) +
                                                  (oneLine ? "-one-line.ini" : "-short-lines.ini"));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[Environ]\r\nGameSpeed=7\r\n";
    std::string chunk;
    if (oneLine) {
        chunk.assign(1 << 20, 'x');
    } else {
        for (int i = 0; chunk.size() < (1u << 20); ++i)
            chunk += "Key" + std::to_string(i % 100000) + "=" + std::string(50, 'v') + "\r\n";
    }
    for (std::size_t written = 0; written < kSettingsFileBytes; written += chunk.size())
        out << chunk;
    return path.string();
}

// Resident memory now and at its peak since the peak was last reset, in kilobytes.
long SettingsStatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

void ResetSettingsPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Argument: 1 for the file of one line, 0 for the reference of short lines.
void BM_SettingsFirstRead(benchmark::State& state) {
    const bool oneLine = state.range(0) != 0;
    const std::string path = MakeSettingsFile(oneLine);
    zv::core::IniSetLog([](std::string_view) {});
    double peakMb = 0;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetSettingsPeak();
        const long before = SettingsStatusKb("VmRSS:");
        const std::string section = "Pass" + std::to_string(pass++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(zv::core::IniGetInt(path, section, "GameSpeed", 0));
        state.PauseTiming();
        peakMb =
            std::max(peakMb, static_cast<double>(SettingsStatusKb("VmHWM:") - before) / 1024.0);
        state.ResumeTiming();
    }
    zv::core::IniSetLog(nullptr);
    std::filesystem::remove(path);
    state.counters["peak_added_mb"] = peakMb;
    state.counters["file_mb"] = static_cast<double>(kSettingsFileBytes >> 20);
    state.SetLabel(oneLine ? "one line" : "reference: short lines");
}
BENCHMARK(BM_SettingsFirstRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: 1 for the file of one line, 0 for the reference of short lines.
void BM_SettingsStoredAtTheEnd(benchmark::State& state) {
    const bool oneLine = state.range(0) != 0;
    const std::string path = MakeSettingsFile(oneLine);
    zv::core::IniSetLog([](std::string_view) {});
    double peakMb = 0;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetSettingsPeak();
        const long before = SettingsStatusKb("VmRSS:");
        const std::string n = std::to_string(pass++);
        state.ResumeTiming();
        {
            const zv::core::IniWriteBatch batch;
            for (const char* key : {"FrameSwidth", "MapDispKind", "MapOtherDispSwitch", "HexSizeKind"})
                zv::core::IniWriteString(path, "Environ", key, n);
            zv::core::IniWriteString(path, "Windows", "MapWnd", "0,0,0,640,480," + n);
        }
        state.PauseTiming();
        peakMb =
            std::max(peakMb, static_cast<double>(SettingsStatusKb("VmHWM:") - before) / 1024.0);
        if (zv::core::IniGetInt(path, "Environ", "HexSizeKind", -1) != pass - 1)
            state.SkipWithError("the settings were not stored");
        state.ResumeTiming();
    }
    zv::core::IniSetLog(nullptr);
    std::filesystem::remove(path);
    state.counters["peak_added_mb"] = peakMb;
    state.counters["file_mb"] = static_cast<double>(kSettingsFileBytes >> 20);
    state.SetLabel(oneLine ? "one line" : "reference: short lines");
}
BENCHMARK(BM_SettingsStoredAtTheEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
