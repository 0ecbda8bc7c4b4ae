/*
 * Registers a fixed menu resource under id 9001 and gives tests a fixture that builds a framed
 * window with a menu, injects keys, pumps messages, reads back recorded commands and saves
 * screenshots. Script queues steps and runs them one per timer tick on its window, so each step
 * executes inside whatever loop is pumping messages at the time, such as a menu's modal loop. The
 * static OnTimer reaches the live Script through Current(), and only the most recently constructed
 * Script is current. If that Script is destroyed first, pending ticks find it null and do nothing.
 */
#pragma once

// Menus under test: a registered menu resource, a framed window with it, key helpers, and
// scripted steps that run inside a menu's modal loop (from a timer) so that a test can look
// at an open popup and move on from there.

#include <deque>
#include <filesystem>
#include <functional>

#include "platform/core/Sjis.h"
#include "platform/core/tests/TestOutput.h"
#include "platform/ui/Menu.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace zv::ui::testing {

constexpr int kTestMenu = 9001;
enum : int {
    kNew = 1,
    kOpen = 2,
    kExit = 3,
    kUndo = 10,
    kCut = 11,
    kCopy = 12,
    kAlpha = 20,
    kBeta = 21,
    kAbout = 30,
};

inline void RegisterTestMenu() {
    MenuRegistry::Global().Add(
        {kTestMenu,
         {MenuPopup("&File", {MenuCommand(kNew, "&New\tCtrl+N"), MenuCommand(kOpen, "&Open..."),
                              MenuSeparator(), MenuCommand(kExit, "E&xit")}),
          MenuPopup("&Edit",
                    {MenuCommand(kUndo, "&Undo\tCtrl+Z", MF_GRAYED), MenuCommand(kCut, "Cu&t"),
                     MenuCommand(kCopy, "&Copy", MF_CHECKED), MenuSeparator(),
                     MenuPopup("&More", {MenuCommand(kAlpha, "&Alpha"),
                                         MenuCommand(kBeta, "&Beta")})}),
          MenuPopup("ヘルプ(&H)", {MenuCommand(kAbout, "バージョン情報(&A)")})}});
}

// Steps run one by one from a timer while a modal loop (a menu's) waits for input.
class Script {
  public:
    static Script*& Current() {
        static Script* s = nullptr;
        return s;
    }
    explicit Script(Hwnd timerWindow) : window_(timerWindow) { Current() = this; }
    ~Script() { Current() = nullptr; }

    void Then(std::function<void()> step) {
        steps_.push_back(std::move(step));
        // Only the first queued step arms the timer. OnTimer re-arms after each step, so steps run
        // in order, one tick apart.
        if (steps_.size() == 1) Arm();
    }
    bool Done() const { return steps_.empty(); }

  private:
    static void OnTimer(Hwnd h, uint32_t, uintptr_t id, uint32_t) {
        // The timer is one-shot: killing it first means no second tick of this id arrives while
        // the step runs, even if the step pumps messages itself.
        KillTimer(h, id);
        Script* s = Current();
        if (!s || s->steps_.empty()) return;
        // The step is popped before it runs, so a step that queues more with Then leaves them
        // behind the rest.
        auto step = std::move(s->steps_.front());
        s->steps_.pop_front();
        step();
        if (!s->steps_.empty()) s->Arm();
    }
    // The fixed id 77 means re-arming replaces the pending timer instead of adding a second one.
    void Arm() { SetTimer(window_, 77, 10, &Script::OnTimer); }

    Hwnd window_;
    std::deque<std::function<void()>> steps_;
};

class MenuTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterTestMenu();
        // With auto-advance, a modal loop waiting on a script's 10 ms timer moves the clock
        // forward instead of blocking.
        screen->SetAutoAdvance(true);
    }

    Hwnd MakeFrame(Hmenu menu, uint32_t extraStyle = 0) {
        const Hwnd h = CreateWindowEx(0, "Recorder", "Frame",
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE | extraStyle, 20, 20, 500,
                                      360, {}, static_cast<intptr_t>(MenuToParam(menu)), nullptr,
                                      nullptr);
        wm->PumpPending();
        return h;
    }

    void Key(uint32_t vk) {
        screen->KeyDown(vk);
        screen->KeyUp(vk);
    }
    // Alt is held down around the key, as menu access keys require.
    void AltKey(uint32_t vk) {
        screen->KeyDown(VK_MENU);
        Key(vk);
        screen->KeyUp(VK_MENU);
    }
    void Pump() {
        Msg m;
        while (PeekMessage(&m, {}, 0, 0, PM_REMOVE)) {
            TranslateMessage(m);
            DispatchMessage(m);
        }
        wm->Flush();
    }
    // The command ids that reached h, in order.
    std::vector<int> Commands(Hwnd h, uint32_t msg = WM_COMMAND) const {
        std::vector<int> out;
        for (const auto& r : rec.log) {
            // LoWord keeps the command id and drops the notification code in the high half.
            if (r.hwnd == h && r.msg == msg) out.push_back(LoWord(r.wParam));
        }
        return out;
    }
    // This is an integer midpoint: {20,20,520,380} gives {270,200}.
    static Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void Shot(const std::string& name) {
        wm->Flush();
        std::string error;
        EXPECT_TRUE(screen->WriteScreenshot(zv::testing::ScreenshotPath(name), &error)) << error;
    }
};

}  // namespace zv::ui::testing
