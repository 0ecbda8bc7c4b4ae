#pragma once

// Runs the whole game program on the memory screen, in a program directory of its own whose
// data are links to the built program directory (so the settings file and the saved games the
// run writes stay apart), and pumps it from the test.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/tests/TestOutput.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "rules/testing/TempFolder.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/GameProgram.h"

namespace zv::shell::testing {

// Screenshots go to the tests' output folder.
using zv::testing::ScreenshotPath;

// The window's rectangle in the coordinates of `parent`'s client area.
inline ui::Rect RectInClient(ui::Hwnd h, ui::Hwnd parent) {
    ui::Rect r{};
    ui::GetWindowRect(h, &r);
    ui::Point a{r.left, r.top}, b{r.right, r.bottom};
    ui::ScreenToClient(parent, &a);
    ui::ScreenToClient(parent, &b);
    return {a.x, a.y, b.x, b.y};
}

// True when the window of that kind exists and is visible.
inline bool Shown(WindowKind kind) {
    const ui::Hwnd h = GetWindowOfKind(kind);
    return h && ui::IsWindowVisible(h);
}

class ProgramRun {
  public:
    ProgramRun() {
        for (const auto& entry : std::filesystem::directory_iterator(ZV_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            // The run's settings and saved games are its own: the program makes SAVE itself.
            if (name == "ZV6WIN.INI" || name == "SAVE") continue;
            std::filesystem::create_symlink(entry.path(), std::filesystem::path(dir.Path()) / name);
        }
        options.programDirectory = dir.Path();
        options.instanceName = "zv6-test-" + std::to_string(::getpid());
        options.music = false;
        options.makeBackend = [this](std::string*) -> std::unique_ptr<ui::Backend> {
            auto b = std::make_unique<ui::HeadlessBackend>(screenWidth, screenHeight);
            screen = b.get();
            return b;
        };
        options.trace = [this](std::string_view step) { steps.emplace_back(step); };
    }

    // A run that hangs (a box waiting for a key that never comes) fails instead of blocking
    // the suite. A drive that failed (an assertion returned from it mid-game, before the keys
    // that would end the program) has the program end as its own quit does, without asking:
    // the test fails at once instead of at the watchdog, and the binary's next tests run.
    int Run(std::function<void(ui::Hwnd)> drive, int limitSeconds = 120) {
        options.onFrameShown = [drive = std::move(drive)](ui::Hwnd frame) {
            drive(frame);
            if (::testing::Test::HasFailure() && ui::IsWindow(frame)) {
                ui::PostMessage(frame, zv::WM_EXIT_GAME, 0, 0);
            }
        };
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::seconds(limitSeconds), [&] { return finished; }))
                return;
            std::fprintf(stderr, "the program did not end within %d s; steps:", limitSeconds);
            for (const std::string& s : steps) std::fprintf(stderr, " %s", s.c_str());
            std::fprintf(stderr, "\n");
            std::abort();
        });
        const int code = RunGameProgram(options);
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        ended.notify_all();
        watchdog.join();
        return code;
    }

    // Pumps until `done` holds or the time is up (real time: the clock thread runs on it).
    bool PumpUntil(const std::function<bool()>& done, int seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            ui::WindowManager::Current()->PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void Pump() {
        for (int i = 0; i < 3; ++i) ui::WindowManager::Current()->PumpPending();
    }
    // The map window (a game's or the editor's), null without one.
    ui::Hwnd Map() { return GetWindowOfKind(WindowKind::MapWnd); }
    // A left-button click in the middle of the map window, whatever window shows the map.
    void ClickMapMiddle() {
        ui::Rect r{};
        ui::GetClientRect(Map(), &r);
        ui::Point at{r.Width() / 2, r.Height() / 2};
        ui::ClientToScreen(Map(), &at);
        screen->Click(at.x, at.y);
        Pump();
    }
    void Key(uint32_t vk) {
        screen->KeyDown(vk);
        screen->KeyUp(vk);
    }
    // Alt+letter opens a bar popup; the letter then chooses the item.
    void MenuKeys(char popup, char item) {
        screen->KeyDown(ui::VK_MENU);
        screen->KeyDown(static_cast<uint32_t>(popup));
        screen->KeyUp(static_cast<uint32_t>(popup));
        screen->KeyUp(ui::VK_MENU);
        Key(static_cast<uint32_t>(item));
    }

    rules::testing::TempFolder dir;
    // The memory screen's size, read when the program starts.
    int screenWidth = 1024, screenHeight = 768;
    GameProgramOptions options;
    ui::HeadlessBackend* screen = nullptr;
    std::vector<std::string> steps;
};

}  // namespace zv::shell::testing
