/*
 * Keeps the title window's factory and leave hooks in the process's ProgramParts, and the title
 * opened last in the installed FrameSession. Opening goes through the factory and records the new
 * handle. CurrentTitleWindow drops a handle whose window no longer exists, so the leave and fit
 * calls act only on a living title. Leaving asks the hooks (or destroys the window) and then
 * forgets the handle.
 */
#include "shell/game/TitleWindow.h"

#include <utility>

#include "platform/ui/Window.h"
#include "shell/MessageTypes.h"
#include "shell/game/FrameSession.h"
#include "shell/game/ProgramParts.h"

namespace zv::shell {

namespace {

const TitleWindowFactory& Factory() {
    return RegisteredProgramParts().titleFactory;
}
const TitleLeaveHooks& LeaveHooks() {
    return RegisteredProgramParts().titleLeave;
}

// Where the title opened last is kept: the run's session; null without one.
ui::Hwnd* LastTitle() {
    FrameSession* session = CurrentFrameSession();
    return session ? &session->lastTitle : nullptr;
}

}  // namespace

void SetTitleWindowFactory(TitleWindowFactory factory) {
    RegisteredProgramParts().titleFactory = std::move(factory);
}

bool HasTitleWindowFactory() {
    return static_cast<bool>(Factory());
}

void SetTitleLeaveHooks(TitleLeaveHooks hooks) {
    RegisteredProgramParts().titleLeave = std::move(hooks);
}

ui::Hwnd OpenFurtherTitleWindow(ui::Hwnd frame, bool shown) {
    // An empty std::function would throw if called, so a missing factory yields an empty handle
    // instead.
    if (!Factory()) return {};
    const ui::Hwnd title = Factory()(frame, shown);
    // Only a window that was made replaces the record; a failed make keeps the earlier title.
    if (ui::Hwnd* last = LastTitle(); title && last) *last = title;
    return title;
}

ui::Hwnd OpenTitleWindow(ui::Hwnd frame, bool lobbyLaunched, ui::LParam block) {
    const ui::Hwnd title = OpenFurtherTitleWindow(frame);
    if (title) msg::TitleStart::Send(title, lobbyLaunched, block);
    return title;
}

ui::Hwnd CurrentTitleWindow() {
    ui::Hwnd* last = LastTitle();
    if (last == nullptr) return {};
    // A destroyed title is forgotten here, so every caller sees empty rather than a dead handle.
    if (*last && !ui::IsWindow(*last)) *last = {};
    return *last;
}

bool MayLeaveTitle() {
    const ui::Hwnd title = CurrentTitleWindow();
    if (!title) return true;
    const auto& mayLeave = LeaveHooks().mayLeave;
    return !mayLeave || mayLeave(title);
}

void LeaveTitle() {
    const ui::Hwnd title = CurrentTitleWindow();
    if (!title) return;
    if (const auto& leave = LeaveHooks().leave) {
        leave(title);
    } else {
        ui::DestroyWindow(title);
    }
    // Cleared even when the hook kept the window alive, so later calls treat the title as gone.
    if (ui::Hwnd* last = LastTitle()) *last = {};
}

ui::Rect TitleWindowRect(ui::Hwnd frame) {
    ui::Rect r{};
    ui::GetClientRect(frame, &r);
    ui::Point topLeft{r.left, r.top};
    ui::Point bottomRight{r.right, r.bottom};
    ui::ClientToScreen(frame, &topLeft);
    ui::ClientToScreen(frame, &bottomRight);
    // For example, a client area of 0,0-640,480 whose origin is at screen 100,50 gives
    // 100,50-740,530.
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void FitTitleWindow(ui::Hwnd frame) {
    const ui::Hwnd title = CurrentTitleWindow();
    if (!title || !frame) return;
    const ui::Rect r = TitleWindowRect(frame);
    ui::SetWindowPos(title, ui::Hwnd{}, r.left, r.top, r.Width(), r.Height(),
                     ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

}  // namespace zv::shell
