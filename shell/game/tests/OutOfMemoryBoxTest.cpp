// The game's own out-of-memory box: its words, its caption and its OK button, its owner (the
// window with the keyboard focus; none before any window exists), and the end after OK.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/OutOfMemory.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/ThreadShortage.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "rules/context/Memory.h"
#include "shell/game/GameProgram.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell {
namespace {

// The window that had the keyboard focus when the memory ran out.
ui::Hwnd gFocus{};

// A memory screen that, asked for input while a message box is up, says on standard error what
// the box shows and answers it with Enter.
class BoxAnsweringScreen : public ui::HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    bool PollEvent(ui::BackendEvent& event) override {
        const ui::Hwnd box = ui::GetActiveWindow();
        if (!answered_ && box && !ui::GetMessageBoxText(box).empty()) {
            answered_ = true;
            const ui::Hwnd owner = ui::GetWindow(box, ui::GW_OWNER);
            // A window that is not top-level owns through its top-level window.
            const char* whose = !owner                                           ? "none"
                                : owner == ui::GetAncestor(gFocus, ui::GA_ROOT) ? "focus"
                                                                                  : "another";
            std::fprintf(stderr, "box caption=%s text=%s owner=%s OK=%d Cancel=%d\n",
                         core::SjisToUtf8(ui::GetWindowText(box)).c_str(),
                         core::SjisToUtf8(ui::GetMessageBoxText(box)).c_str(), whose,
                         int(bool(ui::GetDlgItem(box, ui::IDOK))), int(bool(ui::GetDlgItem(box, ui::IDCANCEL))));
            std::fflush(stderr);
            KeyDown(ui::VK_RETURN);
            KeyUp(ui::VK_RETURN);
        }
        return HeadlessBackend::PollEvent(event);
    }

  private:
    bool answered_ = false;
};

void InstallGameOutOfMemoryExit() {
    // As zv6 does.
    core::InstallOutOfMemoryExit("zv6", 0, [] { rules::ExitOutOfMemory(); });
}

void UseBoxAnsweringScreen(testing::ProgramRun& run) {
    run.options.makeBackend = [&run](std::string*) -> std::unique_ptr<ui::Backend> {
        auto screen = std::make_unique<BoxAnsweringScreen>(run.screenWidth, run.screenHeight);
        run.screen = screen.get();
        return screen;
    };
}

// What nothing catches, as a failed allocation in the game.
void RunOut() noexcept {
    core::ThrowOutOfMemory();
}

constexpr const char* kBox =
    "box caption=ZV6 text=メモリ又はハードディスクの領域が足りません。終了します。 owner=";

class OutOfMemoryBox : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// In the game the box stands over the window that has the focus; after OK the program ends with
// exit code 0, after the line on standard error.
TEST_F(OutOfMemoryBox, InTheGameItIsOwnedByTheFocusWindowAndOKEndsTheProgram) {
    EXPECT_EXIT(
        {
            InstallGameOutOfMemoryExit();
            testing::ProgramRun run;
            UseBoxAnsweringScreen(run);
            run.Run([&](ui::Hwnd) {
                gFocus = ui::GetFocus();
                if (!gFocus) std::_Exit(3);  // the test would prove nothing
                RunOut();
            });
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0),
        std::string("zv6: out of memory; the program ends[^\n]*\n(.*\n)?") + kBox + "focus OK=1 Cancel=0\n$");
}

// A thread that cannot start at launch, before any window exists: the box comes up without an
// owner on a screen the program makes for it, and OK ends the program with exit code 0.
TEST_F(OutOfMemoryBox, AThreadThatCannotStartAtLaunchShowsItOnAScreenOfItsOwn) {
    EXPECT_EXIT(
        {
            InstallGameOutOfMemoryExit();
            testing::ProgramRun run;
            UseBoxAnsweringScreen(run);
            const zv::testing::ThreadShortage shortage;
            [&]() noexcept { RunGameProgram(run.options); }();
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), std::string(kBox) + "none OK=1 Cancel=0\n$");
}

}  // namespace
}  // namespace zv::shell
