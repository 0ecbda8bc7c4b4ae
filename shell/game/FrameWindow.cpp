#include "shell/game/FrameWindow.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/media/MidiPlayer.h"
#include "mapview/MapViewWindows.h"
#include "netplay/Protocol.h"
#include "netplay/SessionManager.h"
#include "panels/AllianceDialogs.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/records/TroopRecord.h"
#include "shell/ChatWindow.h"
#include "shell/MessageTypes.h"
#include "shell/Palettes.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/game/ClientJournal.h"
#include "shell/game/EditorCommands.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/FrameSession.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameEnd.h"
#include "shell/game/GameMessages.h"
#include "shell/game/GamePanels.h"
#include "shell/game/GameProgram.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/TitleWindow.h"
#include "shell/game/WindowClasses.h"
#include "simulation/ClockStep.h"
#include "simulation/Simulation.h"

namespace zv::shell {

namespace {

constexpr WindowKind kDockedKinds[4] = {WindowKind::TableGroopWnd, WindowKind::PanelManeger,
                                        WindowKind::NowGraspWnd, WindowKind::MapWnd};
constexpr std::uint8_t kDockedGraspBit = 1u << 2;
constexpr int kToolStripHeight = 22;
constexpr int kTableGroupWidth = 202;
// The frame's delayed actions wait this long (ms) for the current message to finish.
constexpr std::uint32_t kReturnToTitleDelayMs = 100;
constexpr std::uint32_t kGameOverDelayMs = 500;
constexpr std::uint32_t kDefeatDialogDelayMs = 100;
constexpr int kNoDefeatCountry = -1;
constexpr int kCountryCount = 4;
// The low four bits of a system command are the system's own.
constexpr ui::WParam kSysCommandMask = 0xFFF0;

using zv::core::Sjis;

// The frame window: its MDI client and tip box, the music it plays, the actions it keeps for
// its timers, the docked windows it shows and the menu mode it is in. Its context is the run's
// session.
class GameFrame final : public ui::WindowBase<GameFrame, FrameSession> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kFrameClassName,
        .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW | ui::CS_OWNDC,
        .cursor = ui::IDC_ARROW,
        .hasBackground = true,
        .background = ui::Rgb(128, 128, 128),
        .windowExtraBytes = 4,
        .style = ui::WS_CLIPCHILDREN | ui::WS_MAXIMIZE | ui::WS_SYSMENU | ui::WS_THICKFRAME |
                 ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX | ui::WS_CAPTION};
    using Messages = ui::Handles<msg::StartGame, msg::BeginPlay, msg::MusicControl, msg::GameOver,
                                 msg::AllianceProposal, msg::AllianceAnswer, msg::NetworkEvent,
                                 msg::SetNetworkTarget, msg::ExitGame, msg::DelayedReturnToTitle,
                                 msg::DelayedGameOver, msg::DelayedDefeatDialog>;
    using WindowBase::WindowBase;

    // Nothing delayed is left to come: its timer goes with what it kept.
    void ForgetDelayedActions() {
        for (std::uintptr_t id : {kTimerReturnToTitle, kTimerGameOver, kTimerDefeatDialog})
            ui::KillTimer(Handle(), id);
        keptDefeatCountry_ = kNoDefeatCountry;
        keptTitleConfirmed_ = 0;
        keptOutcome_ = 0;
        keptTimeLimit_ = 0;
    }

    int On(msg::StartGame, bool fromSave);
    int On(msg::BeginPlay);
    int On(msg::MusicControl, std::uintptr_t what, const char* path);
    ui::LResult On(msg::GameOver, std::uint32_t outcome, int timeLimit) {
        return HandleGameOver(Handle(), outcome, timeLimit);
    }
    ui::LResult On(msg::AllianceProposal) { return AskNextAllianceProposal(Handle()); }
    ui::LResult On(msg::AllianceAnswer, int index) { return ShowAllianceAnswer(Handle(), index); }
    void On(msg::NetworkEvent, std::uint32_t code, const void* record);
    void On(msg::SetNetworkTarget) { ConnectSessionToFrame(Handle()); }
    int On(msg::ExitGame) {
        EndProgram();
        return 1;
    }
    int On(msg::DelayedReturnToTitle, ui::LParam confirmed);
    int On(msg::DelayedGameOver, std::uint32_t outcome, int timeLimit);
    int On(msg::DelayedDefeatDialog, int country);

    std::uint8_t dockedBits = 0;
    bool documentMode = false;
    bool playing = false;
    ui::Hwnd status;
    std::unique_ptr<fw::MidiPlayer> midi;

  private:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(std::uint32_t type, ui::Size client) override;
    void OnTimer(std::uintptr_t timer) override;
    void OnCommand(int id, int code, ui::Hwnd control) override;
    ui::LResult OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam l) override;
    ui::LResult DefaultProc(std::uint32_t msg, ui::WParam w, ui::LParam l) override {
        return client_ ? ui::DefFrameProc(Handle(), client_, msg, w, l)
                       : ui::DefWindowProc(Handle(), msg, w, l);
    }
    ui::LResult OnClose();
    ui::LResult OnQueryEndSession();
    ui::LResult OnCtlColorStatic(ui::WParam w, ui::LParam l);
    void EndProgram();
    bool AskQuit();

    ui::Hwnd client_;
    std::unique_ptr<ui::Font> statusFont_;
    ui::LParam keptTitleConfirmed_ = 0;
    std::uint32_t keptOutcome_ = 0;
    int keptTimeLimit_ = 0;
    int keptDefeatCountry_ = kNoDefeatCountry;
};

// The frame object of `frame`; null for a window of another class.
GameFrame* FrameOf(ui::Hwnd frame) {
    return frame ? GameFrame::Of(frame) : nullptr;
}

// The program's frame; null before it is made and after it is gone.
GameFrame* CurrentFrame() {
    return FrameOf(GetWindowOfKind(WindowKind::FrameWnd));
}

ui::LResult GameFrame::OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam l) {
    switch (msg) {
        case ui::WM_MOVE:
            FitTitleWindow(Handle());
            return Default();
        case ui::WM_ENABLE:
            // A dialog of the frame (opened from the bar above the title) holds the title too.
            if (const ui::Hwnd title = CurrentTitleWindow()) ui::EnableWindow(title, w != 0);
            return Default();
        case ui::WM_CLOSE:
            return OnClose();
        case ui::WM_QUERYENDSESSION:
            return OnQueryEndSession();
        case ui::WM_SYSCOMMAND:
            if ((w & kSysCommandMask) == ui::SC_SCREENSAVE) return 1;
            return Default();
        case ui::WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(w, l);
        case ui::MM_MCINOTIFY:
            fw::MidiPlayer::OnNotify(w, l, 1);
            return Default();
        case ui::WM_INITMENU:
        case ui::WM_INITMENUPOPUP:
            UpdateFrameMenuItems(Handle());
            return Default();
        default:
            return Default();
    }
}

int GameFrame::On(msg::StartGame, bool fromSave) {
    StartGame(Handle(), fromSave);
    if (IsClockRunning()) SetGamePlaying(Handle(), true);
    return 1;
}

int GameFrame::On(msg::BeginPlay) {
    BeginPlay(Handle());
    SetGamePlaying(Handle(), true);
    return 1;
}

void GameFrame::On(msg::NetworkEvent, std::uint32_t code, const void* record) {
    net::SessionManager* session = fw::GetSessionManager();
    if (session == nullptr) return;
    if (DeferUntilJournalDone(code, record)) return;
    // A client executes the host's journal here, its fights played in a nested message loop.
    if ((code & 0xFFFF) == net::ZVCMSG_GAME_FROM_SERVER) {
        const std::vector<std::uint8_t> message = TakeOverJournalMessage(record);
        {
            ClientJournalScope journal;
            session->OnNetworkEvent(code, message.empty() ? record : message.data());
        }
        // What came during the journal and waited for it, in order.
        std::uint32_t next = 0;
        std::vector<std::uint8_t> kept;
        while (TakeDeferredEvent(&next, &kept))
            On(msg::NetworkEvent{}, next, kept.empty() ? nullptr : kept.data());
        return;
    }
    session->OnNetworkEvent(code, record);
}

int GameFrame::On(msg::DelayedReturnToTitle, ui::LParam confirmed) {
    keptTitleConfirmed_ = confirmed;
    ui::SetTimer(Handle(), kTimerReturnToTitle, kReturnToTitleDelayMs);
    return 1;
}

int GameFrame::On(msg::DelayedGameOver, std::uint32_t outcome, int timeLimit) {
    keptOutcome_ = outcome;
    keptTimeLimit_ = timeLimit;
    ui::SetTimer(Handle(), kTimerGameOver, kGameOverDelayMs);
    return 1;
}

int GameFrame::On(msg::DelayedDefeatDialog, int country) {
    keptDefeatCountry_ = country;
    ui::SetTimer(Handle(), kTimerDefeatDialog, kDefeatDialogDelayMs);
    return 1;
}

bool GameFrame::OnCreate() {
    const bool music = Context().music;
    const ui::Hwnd h = Handle();
    // A new frame starts with nothing asked of the clock.
    SetPendingNetAction(kNetActionNone);
    LoadPalettes(h);
    ui::ClientCreateStruct ccs;
    ccs.idFirstChild = kFirstMdiChildId;
    client_ = ui::CreateWindowEx(0, "MDICLIENT", "",
                                 ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN | ui::WS_CLIPSIBLINGS |
                                     ui::MDIS_ALLCHILDSTYLES,
                                 0, 0, 640, 480, h, kMdiClientId, nullptr, &ccs);
    SetWindowOfKind(WindowKind::MdiWnd, client_);
    SetWindowOfKind(WindowKind::FrameWnd, h);
    ui::SetMenu(h, ui::LoadMenu(nullptr, kMenuMapEditor));
    CreateGameWindows(h, client_);
    SetWindowOfKind(WindowKind::ChatWindow, CreateChatWindow(h, static_cast<int>(WindowKind::ChatWindow)));
    midi = music ? std::make_unique<fw::MidiPlayer>(h)
                              : std::make_unique<fw::MidiPlayer>(h, std::string());
    midi->SetLoop(1);
    status = ui::CreateWindowEx(ui::WS_EX_TOPMOST, "STATIC", "", ui::WS_CHILD | ui::WS_BORDER | ui::SS_CENTER,
                                0, 0, 20, 14, h, 0, nullptr, nullptr);
    statusFont_ = std::make_unique<ui::Font>(fw::CreateJapaneseFont(12, 1, 1));
    ui::SendMessage(status, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(statusFont_.get()), 0);
    EnableMenusForMode(h, 0);
    return true;
}

void GameFrame::OnDestroy() {
    const ui::Hwnd h = Handle();
    midi.reset();
    for (std::uintptr_t id : {kTimerReturnToTitle, kTimerGameOver, kTimerDefeatDialog}) ui::KillTimer(h, id);
    DestroyGameWindows(client_);
    client_ = {};
    if (status) ui::DestroyWindow(status);
    status = {};
    statusFont_.reset();
    DeleteGamePalette();
    SetWindowOfKind(WindowKind::FrameWnd, ui::Hwnd{});
    ui::PostQuitMessage(0);
}

void GameFrame::OnSize(std::uint32_t type, ui::Size client) {
    const ui::Hwnd h = Handle();
    const bool shown = type == ui::SIZE_RESTORED || type == ui::SIZE_MAXIMIZED;
    if (shown) RememberDockedWindows(h);
    if (shown || type == ui::SIZE_MINIMIZED) {
        msg::ResultShow::Send(GetWindowOfKind(WindowKind::ResultWnd),
                              type == ui::SIZE_MINIMIZED ? 0 : 1);
    }
    if (type != ui::SIZE_MINIMIZED) FitTitleWindow(h);
    if (shown) {
        // The tool bar spans the frame's client area, however wide the screen has become (and
        // no wider: it would cover the frame's border).
        if (const ui::Hwnd bar = GetToolBarWindow()) {
            ui::Rect r{};
            ui::GetWindowRect(bar, &r);
            const int width = client.cx;
            if (width > 0 && width != r.Width()) {
                ui::SetWindowPos(bar, {}, 0, 0, width, r.Height(),
                                 ui::SWP_NOZORDER | ui::SWP_NOMOVE | ui::SWP_NOACTIVATE);
            }
        }
    }
    Default();
}

// "ゲームを終了します" with the dialog busy bit set while it is up. True for Yes.
bool GameFrame::AskQuit() {
    if (sim::Simulation* s = CurrentSimulation()) s->SetBusyBit(sim::kBusyDialog, 1);
    const int answer = ui::MessageBox(Handle(), Sjis("ゲームを終了します"), GetFrameTitle(), ui::MB_YESNO);
    if (sim::Simulation* s = CurrentSimulation()) s->SetBusyBit(sim::kBusyDialog, 0);
    return answer == ui::IDYES;
}

// Parks the clock, empties the world and destroys the frame: the program ends. Under a journal
// the GUI thread executes, once the journal is done.
void GameFrame::EndProgram() {
    const ui::Hwnd h = Handle();
    if (IsClientJournalRunning()) {
        KeepUntilJournalDone(h, WM_EXIT_GAME);
        return;
    }
    SuspendClock();
    ResetGameState();
    CloseMapDocument(h, 0);
    ui::DestroyWindow(h);
}

ui::LResult GameFrame::OnClose() {
    if (!AskQuit()) return 0;
    // A changed map of the editor is saved, dropped or kept open first.
    if (IsEditorMapOpen() && !ConfirmCloseMapDocument(Handle())) return 0;
    sim::Simulation* sim = CurrentSimulation();
    // A host's network game ends at a clock step, so every participant quits at the same step.
    // A single game has nobody to wait for (the step may be ten seconds away at speed 0, or
    // held by a fight on screen), and without a running clock no step would ever come: the
    // frame closes now.
    if (sim && sim->IsSinglePlay() == 0 && sim->IsJournalHost() && IsClockRunning()) {
        PendStepAction(kNetActionQuit);
        return 1;
    }
    EndProgram();
    return 1;
}

ui::LResult GameFrame::OnQueryEndSession() {
    if (!AskQuit()) {
        ReapplyDisplaySettings();
        return 0;
    }
    // The world goes with the program, once a journal under way is done.
    if (IsClientJournalRunning()) {
        KeepUntilJournalDone(Handle(), WM_EXIT_GAME);
        return 1;
    }
    // The clock parks between two steps before the world is emptied under it.
    SuspendClock();
    ResetGameState();
    CloseMapDocument(Handle(), 0);
    return 1;
}

void GameFrame::OnTimer(std::uintptr_t timer) {
    const ui::Hwnd h = Handle();
    // The delayed actions wait while a box, dialog or menu of the game is up; the chat of a
    // network game stays up while playing and holds nothing back (the game's end, a fall, the
    // return to the title come as they would with the map in front). They also wait while the
    // frame is minimised, though the chat then still counts as active: what they show comes
    // once the player brings the frame back.
    const ui::Hwnd active = ui::GetActiveWindow();
    const bool inFront = active == h || (active && active == GetNetworkWaitWindow());
    if (!ui::IsWindowVisible(h) || ui::IsIconic(h) || !inFront) return;
    // Nor do they act under a journal the GUI thread executes (its fights are on screen).
    if (IsClientJournalRunning()) return;
    if (timer == kTimerReturnToTitle) {
        ui::KillTimer(h, kTimerReturnToTitle);
        ui::SendMessage(h, ui::WM_COMMAND, kReturnToTitleCommand, keptTitleConfirmed_);
    } else if (timer == kTimerGameOver && keptDefeatCountry_ == kNoDefeatCountry) {
        ui::KillTimer(h, kTimerGameOver);
        msg::GameOver::Send(h, keptOutcome_, keptTimeLimit_);
    } else if (timer == kTimerDefeatDialog) {
        ui::KillTimer(h, kTimerDefeatDialog);
        if (keptDefeatCountry_ >= 0 && keptDefeatCountry_ < kCountryCount) {
            panels::ShowDefeatDialog(h, keptDefeatCountry_);
        }
        keptDefeatCountry_ = kNoDefeatCountry;
    }
}

ui::LResult GameFrame::OnCtlColorStatic(ui::WParam w, ui::LParam l) {
    if (status && static_cast<std::uint64_t>(l) == static_cast<std::uint64_t>(status.value)) {
        // The tip box: black text straight on its white ground.
        if (auto* dc = reinterpret_cast<ui::Canvas*>(w)) {
            dc->SetTextColor(0x000000);
            dc->SetBkMode(ui::TRANSPARENT);
        }
        static const ui::Brush white = ui::StockBrush(ui::WHITE_BRUSH);
        return reinterpret_cast<ui::LResult>(&white);
    }
    return Default();
}

int GameFrame::On(msg::MusicControl, std::uintptr_t what, const char* path) {
    if (!midi) return 1;
    switch (what) {
        case kMusicOpen:
            midi->Close();
            midi->Open(path);
            midi->SetLoop(1);
            break;
        case kMusicPlay: midi->Play(); break;
        case kMusicPause: midi->Pause(); break;
        case kMusicClose: midi->Close(); break;
        default: break;
    }
    return 1;
}

void GameFrame::OnCommand(int id, int code, ui::Hwnd control) {
    // The commands other parts of the program plug in (the title, saving, the editor's files,
    // the corps editor, alliances) change or read the game as a whole: under a journal the GUI
    // thread executes, they wait for it.
    if (IsClientJournalRunning() && HasFrameCommandHandler(id)) {
        KeepUntilJournalDone(Handle(), ui::WM_COMMAND, ui::MakeWParam(id, code), ui::HwndToParam(control));
        return;
    }
    bool handled = false;
    // The frame's own commands carry a value, not a control, in lParam (40118's confirmation).
    const ui::LResult r =
        HandleFrameCommand(Handle(), ui::MakeWParam(id, code), ui::HwndToParam(control), &handled);
    if (handled) {
        Answer(r);
    } else {
        Default();
    }
}

}  // namespace

bool RegisterFrameClass() {
    return GameFrame::Register();
}

ui::Hwnd CreateFrameWindow(void* instance, bool music) {
    (void)instance;
    FrameSession* session = CurrentFrameSession();
    if (session == nullptr) return {};
    session->music = music;
    return GameFrame::Create(*session, ui::Hwnd{}, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                             ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, GetFrameTitle());
}

int RememberDockedWindows(ui::Hwnd frame) {
    if (GameFrame* f = FrameOf(frame)) {
        for (int k = 0; k < 4; ++k) {
            const ui::Hwnd h = GetWindowOfKind(kDockedKinds[k]);
            if (!h) continue;
            if (ui::IsWindowVisible(h)) {
                f->dockedBits |= static_cast<std::uint8_t>(1u << k);
            } else {
                f->dockedBits &= static_cast<std::uint8_t>(~(1u << k));
            }
        }
    }
    return LayoutDockedWindows(frame);
}

int LayoutDockedWindows(ui::Hwnd frame) {
    const GameFrame* f = FrameOf(frame);
    const std::uint8_t bits = f ? f->dockedBits : 0;
    ui::Rect rc;
    ui::GetClientRect(frame, &rc);
    int x = 0;
    for (int k = 0; k < 4; ++k) {
        if (!(bits & (1u << k))) continue;
        const ui::Hwnd h = GetWindowOfKind(kDockedKinds[k]);
        if (!h) continue;
        switch (kDockedKinds[k]) {
            case WindowKind::TableGroopWnd:
                ui::SetWindowPos(h, ui::Hwnd{}, x, kToolStripHeight, kTableGroupWidth,
                                 rc.Height() - kToolStripHeight, ui::SWP_SHOWWINDOW);
                x += kTableGroupWidth;
                break;
            case WindowKind::PanelManeger: {
                ui::Rect wr;
                ui::GetWindowRect(h, &wr);
                ui::SetWindowPos(h, ui::Hwnd{}, x, kToolStripHeight, wr.Width(), rc.Height(), ui::SWP_SHOWWINDOW);
                x += wr.Width();
                break;
            }
            case WindowKind::MapWnd: {
                // The editor's map is a document of the MDI client: the same place, given in its
                // parent's coordinates, keeps it right of the docked windows too. It stays where
                // it is among the client's windows (the HQ miniature, the area information), which
                // would otherwise go under it.
                ui::Point at{x, kToolStripHeight};
                const ui::Hwnd parent = ui::GetParent(h);
                std::uint32_t flags = ui::SWP_SHOWWINDOW;
                if (parent && parent != frame) {
                    ui::ClientToScreen(frame, &at);
                    ui::ScreenToClient(parent, &at);
                    flags |= ui::SWP_NOZORDER;
                }
                ui::SetWindowPos(h, ui::Hwnd{}, at.x, at.y, rc.Width() - x, rc.Height() - kToolStripHeight, flags);
                break;
            }
            default:
                break;
        }
    }
    const ui::Hwnd grasp = GetWindowOfKind(WindowKind::NowGraspWnd);
    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    if ((bits & kDockedGraspBit) && grasp && map && ui::GetParent(grasp) == map) {
        ui::Rect mc, gr;
        ui::GetClientRect(map, &mc);
        ui::GetWindowRect(grasp, &gr);
        ui::SetWindowPos(grasp, ui::Hwnd{}, mc.Width() - gr.Width(), mc.Height() - gr.Height(), 0, 0,
                         ui::SWP_NOSIZE | ui::SWP_SHOWWINDOW);
    }
    return 1;
}

void DockWindow(ui::Hwnd frame, WindowKind kind) {
    const ui::Hwnd h = GetWindowOfKind(kind);
    if (!h) return;
    uint32_t style = static_cast<uint32_t>(ui::GetWindowLong(h, ui::GWL_STYLE));
    if (style & ui::WS_POPUP) style = (style & ~(ui::WS_POPUP | ui::WS_CHILD)) | ui::WS_CHILD;
    if (style & ui::WS_CAPTION) style &= ~ui::WS_CAPTION;
    ui::SetWindowLong(h, ui::GWL_STYLE, static_cast<int32_t>(style));
    const ui::Hwnd parent = kind == WindowKind::NowGraspWnd ? GetWindowOfKind(WindowKind::MapWnd) : frame;
    ui::SetParent(h, parent);
    ui::BringWindowToTop(h);
}

void ToggleWindowOfKind(ui::Hwnd frame, WindowKind kind) {
    const ui::Hwnd h = GetWindowOfKind(kind);
    if (!h) return;
    if (ui::IsWindowVisible(h)) {
        ui::ShowWindow(h, ui::SW_HIDE);
        if (kind == WindowKind::PanelManeger) PutDispPanel(0);
        if (kind == WindowKind::TableGroopWnd) PutInfo(0);
        return;
    }
    ui::ShowWindow(h, ui::SW_SHOWNORMAL);
    ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
    RevealTableGroupPage(frame, kind);
    if (kind == WindowKind::PanelManeger) {
        ui::ShowWindow(h, ui::SW_HIDE);
        msg::LayoutPanels::Send(h);
        PutDispPanel(1);
    }
    if (kind == WindowKind::TableGroopWnd) PutInfo(1);
}

void EnableMenusForMode(ui::Hwnd frame, int on) {
    if (GameFrame* f = FrameOf(frame)) f->documentMode = on != 0;
    UpdateFrameMenuItems(frame);
}

void SetGamePlaying(ui::Hwnd frame, bool playing) {
    GameFrame* f = FrameOf(frame);
    if (f == nullptr || f->playing == playing) return;
    f->playing = playing;
    const ui::Hmenu old = ui::GetMenu(frame);
    ui::SetMenu(frame, ui::LoadMenu(nullptr, playing ? kMenuGame : kMenuMapEditor));
    if (old) ui::DestroyMenu(old);
    UpdateFrameMenuItems(frame);
}

ui::LResult ForwardToMapWindow(ui::Hwnd frame, uint32_t msg, ui::WParam w, ui::LParam l) {
    (void)frame;
    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    return map ? ui::SendMessage(map, msg, w, l) : 0;
}

ui::Hwnd GetFrameStatusControl() {
    const GameFrame* f = CurrentFrame();
    return f ? f->status : ui::Hwnd{};
}

void ResetFrameTimers() {
    if (GameFrame* f = CurrentFrame()) f->ForgetDelayedActions();
    SetPendingNetAction(kNetActionNone);
    if (GameWorld* w = CurrentGameWorld(); w && w->clock) w->clock->SetGameOverFlag(0);
}

int IsFrameActive(ui::Hwnd window) {
    return ui::IsWindowVisible(window) && ui::GetActiveWindow() == window ? 1 : 0;
}

bool IsDocumentMode() {
    const GameFrame* f = CurrentFrame();
    return f != nullptr && f->documentMode;
}
bool IsGamePlaying() {
    const GameFrame* f = CurrentFrame();
    return f != nullptr && f->playing;
}
fw::MidiPlayer* GetFrameMidiPlayer() {
    GameFrame* f = CurrentFrame();
    return f ? f->midi.get() : nullptr;
}

int MapDocumentHook() { return 1; }

}  // namespace zv::shell
