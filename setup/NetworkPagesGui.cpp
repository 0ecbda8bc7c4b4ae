// The GUI side of the session manager during the set-up and the game: what each network event
// does to the pages, the chat panel, the progress windows, the notices and the frame. Also the
// installation of the network pages into the program.

#include <cstring>
#include <memory>

#include "framework/ProcessState.h"
#include "framework/media/TimedMessageDialog.h"
#include "netplay/SessionManager.h"
#include "organize/DeploymentSession.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "rules/records/Bytes.h"
#include "setup/NetworkPagesInternal.h"
#include "setup/SetupContainer.h"
#include "setup/SetupWorld.h"
#include "shell/ChatWindow.h"
#include "shell/FrameCommands.h"
#include "shell/MessageTypes.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowRegistry.h"
#include "shell/game/GameMessages.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/WindowClasses.h"

namespace zv::setup {

using namespace netpages;

namespace {

// Passed as the last argument of the timed notice, so each notice from ShowNotice closes after
// 3000 ms, three seconds, and then runs its ended callback.
constexpr std::uint32_t kNoticeMs = 3000;

// Maps a network page index to its class name by its offset from kPageNetConnection and returns
// the container's first direct child with that class. A null container or an index outside the
// network range gives an empty handle, as does a page that has not been created yet.
ui::Hwnd FindPage(ui::Hwnd container, int index) {
    if (!container || index < kPageNetConnection || index > kPageNetCountries) return {};
    const std::string cls = kMultiPlayPageClasses[index - kPageNetConnection];
    for (ui::Hwnd h = ui::GetWindow(container, ui::GW_CHILD); h; h = ui::GetWindow(h, ui::GW_HWNDNEXT)) {
        if (ui::GetClassName(h) == cls) return h;
    }
    return {};
}

// Looks each page up again on every event through the container callback, so an event whose page
// is absent is dropped without effect.
class SetupNetworkGui : public net::NetworkGui {
  public:
    SetupNetworkGui(ui::Hwnd frame, std::function<ui::Hwnd()> container)
        : frame_(frame), container_(std::move(container)) {}

    void ShowJoinedStatus() override {
        ShowParticipantStatus(Page(kPageNetParticipants), "ようこそ！接続確認できました。");
    }
    void ShowSlotList(const std::uint8_t* slotData) override {
        ShowSlotListOnPage(Page(kPageNetParticipants), slotData);
        shell::RefreshChatRecipients();
    }
    void ShowRejected() override {
        ui::MessageBox(ui::Hwnd{}, S("セッションに参加することができませんでした。"), "", ui::MB_OK | ui::MB_SYSTEMMODAL);
    }
    void ShowHostChoosingMapStatus() override {
        ShowParticipantStatus(Page(kPageNetParticipants), "ホストがマップを選択中です。");
    }
    void StartAutoNextTimer() override { StartAutoNextTimerOnPage(Page(kPageNetParticipants)); }
    // A null page or null block drops the setting, and a type other than the three listed does
    // nothing.
    void OnGameSetting(int type, int turn, const std::uint8_t* block) override {
        const ui::Hwnd page = Page(kPageNetCountries);
        if (!page || !block) return;
        if (type == net::ZVCMSG_GAMESETTING_GAME) OnGameSettingGame(page, turn, block);
        if (type == net::ZVCMSG_GAMESETTING_DONE) OnGameSettingDone(page, turn, block);
        if (type == net::ZVCMSG_GAMESETTING_NEXT) OnGameSettingNext(page, block);
    }
    void BeginPlay() override {
        if (frame_) msg::BeginPlay::Send(frame_);
    }
    void AddChatLine(const std::string& text, std::uint16_t recipients) override {
        shell::AddChatLine(text, recipients);
    }
    // Only the result code is used: 1 moves the role page on to the countries page, 2 reports the
    // refusal, and any other value changes nothing.
    void OnRoleResult(int result, const std::int32_t* roles) override {
        (void)roles;
        const ui::Hwnd page = Page(kPageNetRole);
        if (!page) return;
        if (result == 1) GoToConditionsPage(page);
        if (result == 2) OnRoleRefused(page);
    }
    void CloseNetworkWaitWindow() override { shell::CloseNetworkWaitWindow(); }
    // Receiving and sending use different progress windows. Show resets the bar to the range
    // 0..blocks at step 1, and every later call that is neither Hide nor Show advances it by one.
    // For example, blocks = 5 needs five such calls to fill it.
    void TransferProgress(bool receiving, Progress what, int blocks) override {
        const ui::Hwnd window = shell::GetWindowOfKind(receiving ? shell::WindowKind::ReceverParaWd
                                                                 : shell::WindowKind::TransFaParaWd);
        if (!window) return;
        const ui::Hwnd bar = ui::GetDlgItem(window, shell::kIdProgressBar);
        const bool visible = ui::IsWindowVisible(window);
        if (what == Progress::Hide) {
            if (visible) ui::ShowWindow(window, ui::SW_HIDE);
            return;
        }
        if (what == Progress::Show) {
            // A new transfer starts its bar anew, also over one that stopped half-way.
            ui::SendMessage(bar, ui::PBM_SETRANGE32, 0, blocks);
            ui::SendMessage(bar, ui::PBM_SETPOS, 0, 0);
            ui::SendMessage(bar, ui::PBM_SETSTEP, 1, 0);
            if (!visible) {
                // Raises the window above others without moving or resizing it, before showing it.
                ui::SetWindowPos(window, ui::HWND_TOPMOST, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
                ui::ShowWindow(window, ui::SW_SHOW);
            }
            return;
        }
        ui::SendMessage(bar, ui::PBM_STEPIT, 0, 0);
    }
    void ShowNotice(const std::string& text, std::function<void()> ended) override {
        fw::ShowTimedMessageDialog(frame_, text.c_str(), shell::GetFrameTitle().c_str(), std::move(ended), kNoticeMs);
    }
    // SetupPages asks the container to go back to the title page from the current set-up page,
    // Command sends the frame its return-to-title command, and Delayed sends the frame the
    // delayed-return message.
    void ReturnToTitle(Return how) override {
        switch (how) {
            case Return::SetupPages:
                // With no container callback, or one that yields no window, nothing is sent.
                if (const ui::Hwnd c = container_ ? container_() : ui::Hwnd{}) {
                    msg::SetupPrevPage::Send(c, kPageTitle, GetCurrentSetupPage());
                }
                return;
            case Return::Command:
                if (frame_) ui::SendMessage(frame_, ui::WM_COMMAND, shell::kCmdReturnToTitle, 1);
                return;
            case Return::Delayed:
                if (frame_) msg::DelayedReturnToTitle::Send(frame_, 1);
                return;
        }
    }
    void SuspendClock() override { shell::SuspendClock(); }
    void ShowGameSpeed(int speed) override {
        if (const ui::Hwnd panel = shell::GetWindowOfKind(shell::WindowKind::SpeedWnd))
            msg::ShowHostSpeed::Send(panel, speed);
    }

  private:
    // The callback is called each time, so lookups follow whichever container window is current.
    ui::Hwnd Page(int index) const { return FindPage(container_ ? container_() : ui::Hwnd{}, index); }

    ui::Hwnd frame_;
    std::function<ui::Hwnd()> container_;
};

// The chat panel's view of the session: the state, the slots' countries, who plays a country.
class SessionChat : public shell::ChatSession {
  public:
    // Without a session manager the state reads as 0, and the slot value below as 0 as well.
    int SessionState() override {
        net::SessionManager* m = Session();
        return m ? m->State() : 0;
    }
    std::uint32_t SlotValue(int slot) override {
        net::SessionManager* m = Session();
        return m ? m->GetSlotValue(slot) : 0;
    }
    // Takes a zero-based country from 0 to 3, while the setting block stores countries one-based.
    // Returns 1 when no occupied slot plays that country, the index is out of range or there is no
    // session. Otherwise the first matching slot decides: role 3 gives 3, any other role gives 0.
    int CountryParticipation(int country) override {
        net::SessionManager* m = Session();
        if (!m || country < 0 || country > 3) return 1;
        for (int slot = 0; slot < net::kSlotCount; ++slot) {
            // A participant that left plays nothing any more.
            if (!m->IsSlotOccupied(slot)) continue;
            const std::uint8_t* p = m->SettingBlock() + net::GameSettingBlock::Player(slot);
            if (rules::ReadS32(p, net::PlayerSetting::kCountry) != country + 1) continue;
            // The role is bits 16 to 23 of the codes field; for example, 0x00030000 gives role 3.
            const int role = (rules::ReadS32(p, net::PlayerSetting::kCodes) >> 16) & 0xFF;
            return role == 3 ? 3 : 0;
        }
        return 1;
    }
    int SendChat(std::uint16_t recipients, const std::string& text, bool withName) override {
        net::SessionManager* m = Session();
        // -1 signals that there is no session to send the chat through.
        return m ? m->SendChat(recipients, text, withName) : -1;
    }

  private:
    static net::SessionManager* Session() { return fw::GetSessionManager(); }
};

}  // namespace

// Hands the caller a new object; InstallNetworkPages gives it to world.networkGui.
net::NetworkGui* MakeSetupNetworkGui(ui::Hwnd frame, std::function<ui::Hwnd()> container) {
    return new SetupNetworkGui(frame, std::move(container));
}

// Stops with 0 at the first class that fails to register, and registers the dialogs only when
// every page class succeeded.
int RegisterNetworkPageClasses() {
    for (int slot = kPageNetConnection; slot <= kPageNetCountries; ++slot) {
        if (!SetupPageKindOf(slot).registerClass()) return 0;
    }
    RegisterNetworkPageDialogs();
    return 1;
}

ui::Hwnd CreateNetworkPage(ui::Hwnd container, int slot) {
    // Slots outside the network range create nothing and return an empty handle.
    if (slot < kPageNetConnection || slot > kPageNetCountries) return {};
    const ui::Hwnd page = SetupPageKindOf(slot).create(CurrentSetupWorld(), container);
    // Sizes the new page to the set-up page area at the container's origin without repainting it.
    if (page) ui::MoveWindow(page, 0, 0, kSetupPageWidth, kSetupPageHeight, false);
    return page;
}

void InstallNetworkPages() {
    for (int slot = kPageNetConnection; slot <= kPageNetCountries; ++slot)
        AddSetupPageKind(SetupPageKindOf(slot));
    RegisterNetworkPageDialogs();
    SetUserNameDialog([](ui::Hwnd owner, std::string& name) {
        // Seventeen characters plus a terminator, filled with spaces before the name is copied in.
        char field[18];
        std::memset(field, ' ', sizeof field);
        // The stored or log-on name may be longer than the field: cut on a character boundary.
        const std::size_t n = core::SjisCutLength(name, kDialogUserNameBytes);
        std::memcpy(field, name.data(), n);
        field[n] = '\0';
        const int ok = ShowUserNameDialog(owner, field);
        // Forces termination at the field's end, whatever the dialog left in the buffer.
        field[17] = '\0';
        // Trailing spaces, from the padding or typed by the user, are trimmed next, and the
        // caller's name changes only when the dialog is confirmed.
        std::string confirmed(field);
        while (!confirmed.empty() && confirmed.back() == ' ') confirmed.pop_back();
        if (ok) name = confirmed;
        return ok != 0;
    });
    SetLobbyParticipantsFiller([](ui::Hwnd page, ui::LParam block) {
        // The message parameter carries a pointer to the slot table.
        ShowSlotListOnPage(page, reinterpret_cast<const std::uint8_t*>(block));
    });
    SetupWorld& world = CurrentSetupWorld();
    // An existing chat session object is kept, so repeated installs reuse it.
    if (!world.chat) world.chat = std::make_unique<SessionChat>();
    // The game-window module is added only once, identified by its name.
    for (const shell::GameWindowModule& m : shell::GameWindowModules()) {
        if (m.name == "netpages") return;
    }
    shell::AddGameWindowModule(
        {"netpages",
         [] {
             // The module's registration step registers the page dialogs again and always reports
             // success.
             RegisterNetworkPageDialogs();
             return true;
         },
         [&world](ui::Hwnd frame, ui::Hwnd) {
             // Every frame creation replaces the previous network GUI, and its pages are looked up
             // under the main menu window.
             world.networkGui.reset(MakeSetupNetworkGui(frame, [] { return GetMainMenuWindow(); }));
             // The deployment dialog answers its two calls first; the
             // pages take everything else.
             if (!world.deploymentGui)
                 world.deploymentGui = std::make_unique<organize::DeploymentNetworkGui>();
             // Chains the deployment GUI to the network GUI, and the session manager is given the
             // head of that chain. Its chat session is set here and cleared to null by the
             // module's last callback.
             world.deploymentGui->SetNext(world.networkGui.get());
             if (net::SessionManager* m = fw::GetSessionManager())
                 m->SetGui(world.deploymentGui.get());
             shell::SetChatSession(world.chat.get());
         },
         [] { shell::SetChatSession(nullptr); }});
}

}  // namespace zv::setup
