/*
 * Each test fixture gets a fresh window manager over a 640 x 480 headless backend and a "Recorder"
 * window class. The class's procedure appends every message it receives to whichever Recorder
 * gRecorder points at, and lets that Recorder's optional handler answer before DefWindowProc does.
 * SetUp must run first, because it creates the manager, aims gRecorder at the fixture's own
 * Recorder and registers the class that Popup and Child rely on. The Recorder's queries then
 * filter the shared log by window and message.
 */
#pragma once

// A headless window manager per test, and a window class that records what it receives.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/tests/TestOutput.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"

namespace zv::ui::testing {

// One delivered message as RecordingProc saw it, with the id of the thread that ran the procedure,
// so a test can tell which thread a message arrived on.
struct Received {
    Hwnd hwnd;
    uint32_t msg;
    WParam wParam;
    LParam lParam;
    std::thread::id thread;
};

// What the recording class saw, and optional per-message answers.
struct Recorder {
    std::vector<Received> log;
    // Consulted for every recorded message: returning true makes RecordingProc answer with the
    // value written to the LResult and skip DefWindowProc; returning false, or leaving this empty,
    // lets the default handling run.
    std::function<bool(Hwnd, uint32_t, WParam, LParam, LResult*)> handler;

    std::vector<uint32_t> MessagesFor(Hwnd h) const {
        std::vector<uint32_t> out;
        for (const auto& r : log) {
            if (r.hwnd == h) out.push_back(r.msg);
        }
        return out;
    }
    int Count(Hwnd h, uint32_t msg) const {
        int n = 0;
        for (const auto& r : log) n += (r.hwnd == h && r.msg == msg) ? 1 : 0;
        return n;
    }
    // Walks the log from the newest entry, so the latest matching message wins; the returned
    // pointer points into log and stops being valid once log grows.
    const Received* Last(Hwnd h, uint32_t msg) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->hwnd == h && it->msg == msg) return &*it;
        }
        return nullptr;
    }
};

// Clicks the row of list box `list` whose text is `text`; false when no row has it.
inline bool ClickListBoxRowNamed(HeadlessBackend& screen, Hwnd list, const std::string& text) {
    // Rows are matched by exact text; the click lands 30 pixels in from the row's left edge and
    // halfway down, converted from the list's client coordinates to screen coordinates before it
    // reaches the backend's Click.
    const auto n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char row[512] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(row));
        if (text != row) continue;
        Rect r{};
        SendMessage(list, LB_GETITEMRECT, static_cast<WParam>(i), reinterpret_cast<LParam>(&r));
        Point p{r.left + 30, r.top + r.Height() / 2};
        ClientToScreen(list, &p);
        screen.Click(p.x, p.y);
        return true;
    }
    return false;
}

// Where a test's screenshot goes: the tests' output folder (TestOutput.h).
inline std::string ShotPath(const std::string& name) {
    return zv::testing::ScreenshotPath(name);
}

// Set only between a fixture's SetUp and TearDown; while it is null, RecordingProc records nothing
// and passes every message to DefWindowProc.
inline Recorder* gRecorder = nullptr;

inline LResult RecordingProc(Hwnd h, uint32_t msg, WParam w, LParam l) {
    if (gRecorder) {
        gRecorder->log.push_back({h, msg, w, l, std::this_thread::get_id()});
        LResult r = 0;
        if (gRecorder->handler && gRecorder->handler(h, msg, w, l, &r)) return r;
    }
    return DefWindowProc(h, msg, w, l);
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window manager takes ownership of the backend, so screen is a non-owning pointer for
        // driving input and reading pixels, valid only while wm lives.
        auto backend = std::make_unique<HeadlessBackend>(640, 480);
        screen = backend.get();
        wm = std::make_unique<WindowManager>(std::move(backend));
        gRecorder = &rec;
        WindowClass wc;
        wc.name = "Recorder";
        wc.proc = RecordingProc;
        wc.windowExtraBytes = 8;
        wc.hasBackground = true;
        wc.background = Rgb(192, 192, 192);
        ASSERT_TRUE(RegisterClass(wc));
    }
    void TearDown() override {
        // The manager is reset before gRecorder is cleared, so any message delivered while it
        // shuts down still has a log to land in.
        wm.reset();
        gRecorder = nullptr;
    }

    // A plain pop-up without a frame: its client area is its window rectangle.
    Hwnd Popup(int x, int y, int w, int h, uint32_t extra = WS_VISIBLE, Hwnd owner = {}) {
        return CreateWindowEx(0, "Recorder", "popup", WS_POPUP | extra, x, y, w, h, owner, 0,
                              nullptr, nullptr);
    }
    Hwnd Child(Hwnd parent, int id, int x, int y, int w, int h, uint32_t extra = WS_VISIBLE) {
        return CreateWindowEx(0, "Recorder", "child", WS_CHILD | extra, x, y, w, h, parent, id,
                              nullptr, nullptr);
    }

    HeadlessBackend* screen = nullptr;
    std::unique_ptr<WindowManager> wm;
    Recorder rec;
};

}  // namespace zv::ui::testing
