/*
 * Carries out the ways a game on the frame ends: the game over, the return to the title, leaving
 * for the map editor, saving a running game, the alliance command and the network requests to
 * return or save. The closing paths reset the command journal and close the map, then clear what
 * the game left through ForgetGame, and BackToTitle brings the title up over the emptied frame. A
 * journal host in a network game does not act at once: NetworkRequest pends the action so that the
 * next clock step carries it out for every participant. BusyDialog brackets each question so that
 * the clock holds while the player answers.
 */
#include "shell/game/GameEnd.h"

#include <cstring>

#include "framework/ProcessState.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "netplay/SessionManager.h"
#include "panels/AllianceDialogs.h"
#include "panels/NewsWindows.h"
#include "platform/core/Sjis.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/context/TableDirectory.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/files/MapFiles.h"
#include "rules/records/CountryTable25Record.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/NewsRecord.h"
#include "shell/ChatWindow.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"
#include "shell/editor/PreviewFileDialog.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/TitleWindow.h"
#include "shell/game/WindowClasses.h"
#include "simulation/Simulation.h"

namespace zv::shell {

namespace {

// Local names for the frame command ids that InstallGameEndCommands binds and
// UninstallGameEndCommands clears.
constexpr int kReturnToTitle = kCmdReturnToTitle;
constexpr int kSaveGame = kCmdSaveGame;
constexpr int kAlliance = kCmdAlliance;
constexpr int kNetReturnToTitle = kCmdNetReturnToTitle;
constexpr int kNetSaveGame = kCmdNetSaveGame;

// Null when no world is installed, and every caller checks for that before using the tables.
rules::TableDirectory* Tables() {
    GameWorld* w = CurrentGameWorld();
    return w ? w->tables : nullptr;
}

using zv::core::Sjis;

// Busy bit 0 keeps the clock from stepping while the player answers.
class BusyDialog {
  public:
    // The bit is set on construction and cleared in the destructor, so it drops even on an early
    // return. Copying is deleted so that one guard never clears the bit twice.
    BusyDialog() {
        if (sim::Simulation* s = CurrentSimulation()) s->SetBusyBit(sim::kBusyDialog, 1);
    }
    ~BusyDialog() {
        if (sim::Simulation* s = CurrentSimulation()) s->SetBusyBit(sim::kBusyDialog, 0);
    }
    BusyDialog(const BusyDialog&) = delete;
    BusyDialog& operator=(const BusyDialog&) = delete;
};

// True only for Yes, and the busy bit holds for the whole time the box is open.
bool AskYesNo(ui::Hwnd frame, const char* utf8) {
    BusyDialog busy;
    return ui::MessageBox(frame, Sjis(utf8), GetFrameTitle(), ui::MB_YESNO) == ui::IDYES;
}

bool IsSinglePlay(rules::TableDirectory& t) {
    return rules::GameSettingsCursor(t).GetSinglePlay() != 0;
}

// What a game leaves behind goes: the frame's mode, the set-up settings, the chat.
void ForgetGame(ui::Hwnd frame, bool clearChat) {
    // The settings are cleared before ResetGameState, and single play is set back to 1 after it,
    // so the next set-up starts as a single game.
    SetGamePlaying(frame, false);
    if (rules::TableDirectory* t = Tables()) {
        rules::GameSettingsCursor(*t).Clear();
    }
    if (clearChat) ClearChatLog();
    ResetGameState();
    if (rules::TableDirectory* t = Tables()) {
        rules::GameSettingsCursor(*t).SetSinglePlay(1);
    }
    SetPendingNetAction(kNetActionNone);
}

void HideResultWindow() {
    // Hides the result window only when it exists and is visible.
    if (const ui::Hwnd result = GetWindowOfKind(WindowKind::ResultWnd); result && ui::IsWindowVisible(result)) {
        ui::ShowWindow(result, ui::SW_HIDE);
    }
}

// The frame comes back empty, maximised, with the set-up settings cleared and the title over it.
void BackToTitle(ui::Hwnd frame, bool clearChat) {
    ui::ShowWindow(frame, ui::SW_HIDE);
    ui::ShowWindow(frame, ui::SW_SHOWMAXIMIZED);
    ForgetGame(frame, clearChat);
    OpenTitleWindow(frame);
    SetPendingNetAction(kNetActionNone);
}

// Without a simulation, or when this process is not the journal host, the request runs at once
// with the same wParam and lParam. A host that already has an action pending answers 1 without
// asking, so a second request never replaces the first.
ui::LResult NetworkRequest(ui::Hwnd frame, ui::WParam w, ui::LParam l, bool save) {
    sim::Simulation* s = CurrentSimulation();
    if (s == nullptr || s->IsJournalHost() == 0) {
        return save ? SaveRunningGame(frame, w, l) : ReturnToTitle(frame, w, l);
    }
    if (GetPendingNetAction() != kNetActionNone) return 1;
    // The next clock step writes the action into the journal, so every participant carries it
    // out at the same step.
    if (AskYesNo(frame, save ? "ゲーム保存処理に移行しますか？" : "タイトルに戻る処理に移行しますか？")) {
        PendStepAction(save ? kNetActionSave : kNetActionReturnToTitle);
    }
    return 1;
}


}  // namespace

void PendStepAction(std::uint8_t action) {
    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    // The map is redrawn only when CancelSelection reports a dropped selection. Without a map
    // window or its context, the action is still pended.
    if (mapview::MapViewContext* view = mapview::GetMapViewContext(map)) {
        if (view->CancelSelection(rules::kNoTroop)) ui::InvalidateRect(map, nullptr, false);
    }
    SetPendingNetAction(action);
}

// Bit c of `winners` picks name c, for bits 0-3 in order, and higher bits are ignored. For
// example, 0x05 gives the first and third names, each with its leading space, followed by the
// victory suffix. A value of 0 gives the unknown-winner text.
std::string WinnersText(std::uint8_t winners) {
    static const char* const kNames[4] = {" 青国", " 赤国", " 緑国", " 黄国"};
    std::string text;
    for (int c = 0; c < 4; ++c) {
        if (winners & (1u << c)) text += kNames[c];
    }
    return text.empty() ? "勝利国不明です" : text + "が勝利しました";
}

// Only the journal host parks the clock, and in a network game it also tells the session the game
// ended. Every process then resets its command journal. The time-limit box and its end-state
// record are skipped while the frame is minimised.
ui::LResult HandleGameOver(ui::Hwnd frame, std::uint32_t outcome, int timeLimit) {
    sim::Simulation* s = CurrentSimulation();
    rules::TableDirectory* tables = Tables();
    if (s && s->IsJournalHost()) {
        SuspendClock();
        if (net::SessionManager* session = fw::GetSessionManager(); session && s->IsSinglePlay() == 0) {
            session->SendGameEnd();
        }
    }
    if (s) s->ResetCommandJournal();
    const std::uint8_t player = fw::GetPlayerCountry();
    const bool minimised = ui::IsIconic(frame);
    if (!minimised && timeLimit != 0) {
        ui::MessageBox(frame, Sjis("終了時間です。ゲームを終了します。"), GetFrameTitle(), ui::MB_OK);
        if (tables) rules::RecordCountryEndState(*tables, player);
    }
    // For example, an outcome of 0x00020001 gives winners 0x01 (country 0) and losers 0x02
    // (country 1).
    const std::uint8_t winners = static_cast<std::uint8_t>(outcome & 0xFF);
    const std::uint8_t losers = static_cast<std::uint8_t>((outcome >> 16) & 0xFF);
    // Without tables, the game counts as single.
    const bool single = tables == nullptr || IsSinglePlay(*tables);

    // Player values 0-3 are playing countries, and anything from 4 up takes the spectator branch
    // below.
    if (player < 4 && tables != nullptr) {
        rules::CountryTable25Record* result = rules::GetCountryStats(*tables, player);
        // A player found in both masks takes only the win. A player in neither keeps the outcome
        // the record already held.
        if (winners & (1u << player)) {
            if (!minimised) panels::ShowVictoryDialog(frame);
            result->SetOutcome(0);
            rules::RecordCountryEndState(*tables, player);
        } else if (losers & (1u << player)) {
            result->SetOutcome(1);
        }
        // The news the window held go through table 26 into the result window; closing the
        // map then empties the news window and hides the game's windows, so the result window
        // is brought up again after it.
        const rules::CountryTable25Record kept = *result;
        std::uint8_t* news = tables->GetTableBase(rules::TableId::News);
        panels::ShowGameResult(news, kept);
        CloseMapDocument(frame, single ? 1 : 3);
        if (const ui::Hwnd window = GetWindowOfKind(WindowKind::ResultWnd); window) {
            msg::ResultActivate::Send(window, 1);
        }
        SetGamePlaying(frame, false);
    } else {
        // A spectator has no result window to see later: the winners are told now, even over a
        // minimised frame.
        ui::MessageBox(frame, Sjis(WinnersText(winners).c_str()), GetFrameTitle(), ui::MB_OK);
        CloseMapDocument(frame, 3);
        BackToTitle(frame, false);
    }
    // This runs on both branches after the map closes, so on the spectator branch it follows the
    // reset already done inside ForgetGame.
    ResetGameState();
    return 1;
}

ui::LResult ReturnToTitle(ui::Hwnd frame, ui::WParam w, ui::LParam l) {
    (void)w;
    SetPendingNetAction(kNetActionNone);
    // A non-zero lParam is a forced return with no question asked. With zero, the game goes on if
    // the player says No or CloseMapDocument refuses. The chat is cleared on both paths, and the
    // answer is always 1.
    if (l != 0) {
        SuspendClock();
        if (sim::Simulation* s = CurrentSimulation()) s->ResetCommandJournal();
        CloseMapDocument(frame, 1);
    } else {
        if (!AskYesNo(frame, "タイトル画面に戻ります")) return 1;
        BusyDialog busy;
        if (!CloseMapDocument(frame, 0)) return 1;
    }
    HideResultWindow();
    BackToTitle(frame, true);
    return 1;
}

// Unlike the forced return, the clock is parked only after Yes. The title is not opened, and the
// chat is cleared.
bool LeaveGameForEditor(ui::Hwnd frame) {
    SetPendingNetAction(kNetActionNone);
    if (!AskYesNo(frame, kLeaveGameForEditorText)) return false;
    SuspendClock();
    if (sim::Simulation* s = CurrentSimulation()) s->ResetCommandJournal();
    {
        BusyDialog busy;
        CloseMapDocument(frame, 0);
    }
    HideResultWindow();
    ForgetGame(frame, true);
    return true;
}

ui::LResult SaveRunningGame(ui::Hwnd frame, ui::WParam w, ui::LParam l) {
    (void)w;
    (void)l;
    SetPendingNetAction(kNetActionNone);
    // The tables are written while the clock stands between two steps, never under a step.
    const bool running = IsClockRunning() != 0;
    SuspendClock();
    int saved = 0;
    std::string why;
    {
        BusyDialog busy;
        // `why` receives the dialog's reason when the save fails.
        saved = OpenSaveGameDialog(frame, why);
    }
    // One box either way; a failure says why below.
    const std::string text = saved ? "セーブを終了しました" : why.empty() ? "セーブに失敗しました" : "セーブに失敗しました\n" + why;
    ui::MessageBox(frame, Sjis(text.c_str()), Sjis("セーブ"), ui::MB_OK);
    if (running) ResumeClock();
    return 1;
}

ui::LResult ChangeAlliances(ui::Hwnd frame) {
    rules::TableDirectory* tables = Tables();
    sim::Simulation* s = CurrentSimulation();
    if (tables == nullptr || s == nullptr) return 1;
    const std::uint8_t player = fw::GetPlayerCountry();
    rules::CountryCursor country(*tables);
    if (player >= 4 || !country.Select(player)) return 1;  // a spectator has no alliances
    // The alliance mask is kept to countries 0-3 without the player's own bit. For example, player
    // 1 with mask 0x03 gives others 0x01, so mode 2 (breaking). Mask 0x02 gives 0, so mode 1
    // (concluding).
    const std::uint8_t others = static_cast<std::uint8_t>(country.GetAllianceMask() & ~(1u << player) & 0x0F);
    // Allied with somebody: the dialog offers breaking; otherwise concluding.
    panels::ProposeAlliance(frame, *tables, *s, player, others != 0 ? 2 : 1);
    return 1;
}

void InstallGameEndCommands() {
    SetFrameCommandHandler(kReturnToTitle, ReturnToTitle);
    SetFrameCommandHandler(kSaveGame, SaveRunningGame);
    // The alliance command ignores wParam and lParam. The two network commands share
    // NetworkRequest and differ only in the save flag.
    SetFrameCommandHandler(kAlliance, [](ui::Hwnd frame, ui::WParam, ui::LParam) { return ChangeAlliances(frame); });
    SetFrameCommandHandler(kNetReturnToTitle, [](ui::Hwnd frame, ui::WParam w, ui::LParam l) {
        return NetworkRequest(frame, w, l, false);
    });
    SetFrameCommandHandler(kNetSaveGame, [](ui::Hwnd frame, ui::WParam w, ui::LParam l) {
        return NetworkRequest(frame, w, l, true);
    });
}

void UninstallGameEndCommands() {
    // A null handler removes each of the five bindings made by InstallGameEndCommands.
    for (int id : {kReturnToTitle, kSaveGame, kAlliance, kNetReturnToTitle, kNetSaveGame}) {
        SetFrameCommandHandler(id, nullptr);
    }
}

}  // namespace zv::shell
