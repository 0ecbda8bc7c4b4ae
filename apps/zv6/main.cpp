// zv6: the game. It reads no command line; its data lie beside the program file.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/OutOfMemory.h"
#include "platform/ui/SdlBackend.h"
#include "rules/context/Memory.h"
#include "setup/SetupContainer.h"
#include "shell/OpeningLauncher.h"
#include "shell/game/GameProgram.h"

namespace {

// ZV6_TRACE names a file that hears, each on a line after the seconds since the start, every step
// of the start-up and the shut-down and every game minute the clock steps: what the measuring
// scripts read (scripts/pace-measure.sh).
void InstallTrace(zv::shell::GameProgramOptions& options) {
    const char* path = std::getenv("ZV6_TRACE");
    if (path == nullptr || *path == '\0') return;
    struct Trace {
        std::mutex mutex;
        std::FILE* file = nullptr;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        void Line(const std::string& text) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (file == nullptr) return;
            const double at =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(file, "%.4f %s\n", at, text.c_str());
            std::fflush(file);
        }
    };
    static Trace trace;
    trace.file = std::fopen(path, "w");
    if (trace.file == nullptr) {
        std::fprintf(stderr, "zv6: cannot write the trace %s\n", path);
        return;
    }
    options.trace = [](std::string_view step) { trace.Line(std::string(step)); };
    options.clockTrace = [](int day, int hour, int minute, double stepSeconds) {
        char text[64];
        std::snprintf(text, sizeof text, "minute %d %02d:%02d step %.4f", day, hour, minute, stepSeconds);
        trace.Line(text);
    };
}

}  // namespace

int main() {
    // Out of memory ends the game after its message with status 0, like its other failures.
    zv::rules::SetOutOfMemoryReporter(&zv::shell::ReportOutOfMemory);
    zv::core::InstallOutOfMemoryExit("zv6", 0, [] { zv::rules::ExitOutOfMemory(); });
    zv::shell::GameProgramOptions options;
    options.makeBackend = [](std::string* error) -> std::unique_ptr<zv::ui::Backend> {
        const auto set = [](const char* name) {
            const char* v = std::getenv(name);
            return v != nullptr && *v != '\0';
        };
        // Without a display SDL may fall back to a driver that shows nothing, and the game
        // would run where nobody can see it.
        if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
            if (error != nullptr) {
                *error = "no display (DISPLAY and WAYLAND_DISPLAY are not set). Run zv6 on a desktop, "
                         "or under a virtual screen: xvfb-run -s '-screen 0 1024x768x24' build/game/zv6";
            }
            return nullptr;
        }
        std::string why;
        // The frame is always shown maximised: the screen window opens over the display's
        // usable area (1024 x 768 is its size when restored). It shows with the first window,
        // after the opening: nothing of the game stands behind the opening.
        zv::ui::SdlWindowOptions window;
        window.maximized = true;
        window.hidden = true;
        auto backend = zv::ui::SdlBackend::Create("ZV6", 1024, 768, &why, window);
        if (!backend && error != nullptr) {
            *error = "cannot open a window (" + why +
                     "). Run zv6 on a desktop, or without one under a virtual screen: "
                     "xvfb-run -s '-screen 0 1024x768x24' build/game/zv6";
        }
        return backend;
    };
    options.runOpening = zv::shell::RunOpeningPlayer;
    InstallTrace(options);
    zv::setup::InstallSetupModule();
    return zv::shell::RunGameProgram(options);
}
