/*
 * Shows a modal wait dialog while a lobby connection is made. RunLobbyWaitDialog registers the
 * dialog template, hands the caller's poll function to the dialog through Wait, and runs it. On
 * each timer tick the dialog calls the poll and ends when it returns something other than
 * kLobbyStillConnecting, after kLobbyWaitPolls ticks, or on Cancel, leaving the outcome in Wait.
 */
#include "framework/media/LobbyWaitDialog.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"

namespace zv::fw {

namespace {

constexpr uintptr_t kPollTimerId = 0;

struct Wait {
    // Points at the caller's function, which lives for the whole Run call.
    const std::function<std::int32_t()>* poll = nullptr;
    int polls = 0;
    // When the polls run out, this keeps the last poll answer, kLobbyStillConnecting.
    std::int32_t result = kLobbyStillConnecting;
};

// The dialog: polls on its timer until the poll answers, the polls run out or Cancel.
class LobbyWait final : public ui::DialogBase<LobbyWait, Wait> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        Context().polls = 0;
        ui::SetTimer(Handle(), kPollTimerId, kLobbyWaitPollMs);
        return true;
    }
    void OnTimer(uintptr_t id) override {
        if (id != kPollTimerId) return Default();
        Wait& wait = Context();
        wait.result = (*wait.poll)();
        ++wait.polls;
        if (wait.result != kLobbyStillConnecting || wait.polls >= kLobbyWaitPolls) Finish();
    }
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        if (id != ui::IDCANCEL) return Default();
        Context().result = kLobbyWaitCancelled;
        Finish();
    }
    void OnDestroy() override { ui::KillTimer(Handle(), kPollTimerId); }
    void Finish() {
        ui::KillTimer(Handle(), kPollTimerId);
        End(0);
    }
};

}  // namespace

void RegisterLobbyWaitDialog() {
    constexpr uint32_t kStyle = ui::WS_POPUP | ui::WS_CAPTION | ui::DS_MODALFRAME | ui::DS_CENTER;
    ui::DialogRegistry::Global().Add(ui::MakeDialogTemplate(
        kLobbyWaitDialog, "ネットワーク", kStyle, 200, 62,
        {{kIdLobbyWaitText, "STATIC", "ゲームへの接続を待っています...", 10, 12, 180, 20, ui::SS_CENTER},
         {ui::IDCANCEL, "BUTTON", "キャンセル", 72, 40, 56, 14, ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON}}));
}

// Returns -1 for an empty poll or when the dialog cannot run. Otherwise it returns the last poll
// answer or kLobbyWaitCancelled. The template is added again on every call.
std::int32_t RunLobbyWaitDialog(const std::function<std::int32_t()>& poll) {
    if (!poll) return -1;
    RegisterLobbyWaitDialog();
    Wait wait;
    wait.poll = &poll;
    const intptr_t made = LobbyWait::Run(wait, ui::Hwnd{}, kLobbyWaitDialog);
    if (made < 0) return -1;
    return wait.result;
}

}  // namespace zv::fw
