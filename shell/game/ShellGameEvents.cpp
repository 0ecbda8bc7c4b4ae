#include "shell/game/ShellGameEvents.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "framework/gui/WindowUtilities.h"
#include "panels/NewsText.h"
#include "platform/core/Sjis.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "rules/search/RouteSearch.h"
#include "shell/MessageTypes.h"
#include "shell/Settings.h"
#include "shell/ShellDialogs.h"
#include "shell/SoundEffects.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/ClientJournal.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/GamePanels.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/WindowClasses.h"

namespace zv::shell {

namespace {

// Each firing or hit frame of a fight stands this long on the map.
std::atomic<std::uint32_t> gFightFrameMs{100};

void SleepFightFrame(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
std::atomic<FightFrameSleep> gFightFrameSleep{&SleepFightFrame};

bool OnGuiThread() {
    const ui::WindowManager* wm = ui::WindowManager::Current();
    return wm != nullptr && wm->IsGuiThread();
}

// The message M with its values to the window of the kind, when there is one.
template <typename M, typename... Values>
ui::LResult Send(WindowKind kind, Values&&... values) {
    const ui::Hwnd h = GetWindowOfKind(kind);
    return h ? M::Send(h, std::forward<Values>(values)...) : 0;
}
template <typename M, typename... Values>
void Post(WindowKind kind, Values&&... values) {
    if (const ui::Hwnd h = GetWindowOfKind(kind); h) M::Post(h, std::forward<Values>(values)...);
}
// A menu command to the frame.
void PostCommand(int command) {
    if (const ui::Hwnd h = GetWindowOfKind(WindowKind::FrameWnd); h) {
        ui::PostMessage(h, ui::WM_COMMAND, ui::MakeWParam(command, 0), 0);
    }
}

}  // namespace

void ShellGameEvents::NewsReload(std::uint32_t first, std::uint8_t* records) {
    Send<msg::NewsStore>(WindowKind::NewsWnd, first, records);
}
void ShellGameEvents::NewsClear() {
    Send<msg::NewsClear>(WindowKind::NewsWnd);
}
void ShellGameEvents::NewsAdd(const std::uint8_t* record) {
    Send<msg::NewsAdd>(WindowKind::NewsWnd, reinterpret_cast<const rules::NewsRecord*>(record));
}
void ShellGameEvents::TerrainReloaded() {
    if (GameWorld* w = CurrentGameWorld(); w && w->guiSearches) w->guiSearches->ReloadAllTerrain();
}
void ShellGameEvents::MapRedraw() {
    Send<msg::MapTickRedraw>(WindowKind::MapWnd);
}
void ShellGameEvents::RefreshCampInfo() {
    if (IsWindowOfKindVisible(WindowKind::CampInfoWnd))
        Send<msg::CampInfoRefresh>(WindowKind::CampInfoWnd);
}
void ShellGameEvents::PanelWaitMask(std::uint16_t mask) {
    Send<msg::PanelWaitMask>(WindowKind::PanelManeger, mask);
}
void ShellGameEvents::PanelClock() {
    Send<msg::PanelClock>(WindowKind::PanelManeger);
}
void ShellGameEvents::GraspRebuild() {
    Send<msg::GraspRebuild>(WindowKind::NowGraspWnd);
}
void ShellGameEvents::PanelShowTroop(std::uint16_t troop) {
    Send<msg::PanelShowTroop>(WindowKind::PanelManeger, troop, 0);
}
void ShellGameEvents::RefreshTroopList() {
    Send<msg::TroopListRefresh>(WindowKind::HelperWindow);
}
// The local player's country fell: no more news of it, the second list stands in their place.
void ShellGameEvents::NewsShow() {
    Send<msg::NewsShow>(WindowKind::NewsWnd, true);
}
void ShellGameEvents::DelayedGameOver(std::uint16_t winners, std::uint16_t losers, std::uint16_t timeLimit) {
    Send<msg::DelayedGameOver>(
        WindowKind::FrameWnd, winners | (static_cast<std::uint32_t>(losers) << 16), int{timeLimit});
}
void ShellGameEvents::DelayedDefeatDialog(std::uint8_t country) {
    Send<msg::DelayedDefeatDialog>(WindowKind::FrameWnd, int{country});
}
void ShellGameEvents::SaveGameCommand() {
    PostCommand(kCmdSaveGame);
}
// The player already confirmed the return when he asked for it: a non-zero lParam makes the
// frame's 40118 go to the title without asking again.
void ShellGameEvents::DelayedReturnToTitle() {
    Send<msg::DelayedReturnToTitle>(WindowKind::FrameWnd, 1);
}
void ShellGameEvents::ExitGame() {
    Post<msg::ExitGame>(WindowKind::FrameWnd);
}
void ShellGameEvents::AllianceProposal(std::uint8_t proposer, std::uint8_t addressee, std::uint16_t kind,
                                       const std::string& proposerName) {
    // Asked on the GUI thread: the clock thread goes on meanwhile.
    QueueAllianceProposal(proposer, addressee, kind, proposerName);
}
void ShellGameEvents::AllianceAnswerNotice(int index) {
    Post<msg::AllianceAnswer>(WindowKind::FrameWnd, index);
}
void ShellGameEvents::NewsPosted(const std::uint8_t* record) {
    NewsAdd(record);
    GameWorld* w = CurrentGameWorld();
    if (record == nullptr || w == nullptr || w->tables == nullptr) return;
    rules::NewsRecord news;
    std::memcpy(news.data(), record, rules::kNewsRecordSize);
    // Some records give no sentence (a troop already gone): the panel keeps its line then.
    if (const char* text = panels::FormatNewsSentence(*w->tables, news); text != nullptr) {
        Send<msg::PanelMessage>(WindowKind::PanelManeger, text);
    }
}
void ShellGameEvents::MapTroopRemoved(std::uint16_t troop) {
    Send<msg::MapTroopRemoved>(WindowKind::MapWnd, troop);
}
void ShellGameEvents::PanelTroopRemoved(std::uint16_t troop) {
    Send<msg::PanelShowTroop>(WindowKind::PanelManeger, troop, 1);
}
void ShellGameEvents::RefreshTroopListWindow() {
    if (IsWindowOfKindVisible(WindowKind::TroopListWnd))
        Send<msg::TroopListRefresh>(WindowKind::TroopListWnd);
}
void ShellGameEvents::PlaySoundEffect(int effect) { shell::PlaySoundEffect(effect); }

void ShellGameEvents::FightAnimationFrame(int kind, int frame, std::uint16_t troop1, std::uint16_t troop2,
                                          std::uint16_t hex) {
    const bool gui = OnGuiThread();
    // A client's journal whose fights were cut, and a clock being parked, show no more of them.
    if (gui ? AreClientJournalFightsCut() : IsClockBeingParked()) return;
    // Without a map (the demonstration was ended) there is nothing to wait for.
    if (!GetWindowOfKind(WindowKind::MapWnd)) return;
    const std::uint32_t what = static_cast<std::uint32_t>(kind & 0xFF) |
                               (static_cast<std::uint32_t>(frame & 0xFF) << 8) |
                               (static_cast<std::uint32_t>(hex) << 16);
    Send<msg::MapFireAnimation>(WindowKind::MapWnd, what,
                                troop1 | (static_cast<std::uint32_t>(troop2) << 16));
    if (gui) {
        WaitServingMessages(gFightFrameMs.load());
    } else {
        gFightFrameSleep.load()(gFightFrameMs.load());
    }
}

void SetFightFrameMilliseconds(std::uint32_t ms) { gFightFrameMs.store(ms); }
void SetFightFrameSleep(FightFrameSleep sleep) {
    gFightFrameSleep.store(sleep ? sleep : &SleepFightFrame);
}

bool ShellGameEvents::FightDisplayEnabled(bool ownFight) {
    return (ownFight ? GetFightMine() : GetFightOther()) != 0;
}

void ShellGameEvents::PlayFight(const std::uint8_t* battleRecord) {
    const ui::Hwnd manager = GetWindowOfKind(WindowKind::RealManager);
    if (!manager) return;
    if (OnGuiThread()) {
        // A network client's journal, or the title's recorded battle, waits for the fight as the
        // host's clock thread does, the GUI thread serving its windows meanwhile. Without a map
        // (the demonstration was ended) the fight window would end it at its first tick.
        if (GetWindowOfKind(WindowKind::MapWnd)) PlayFightServingMessages(manager, battleRecord);
        return;
    }
    // None is shown to a GUI thread that parks the clock (the game or the program ends): the
    // fight window would load, draw and show it only for the parking to cut it short, and a
    // step of a large battle holds many, one after the other.
    if (IsClockBeingParked()) return;
    Send<msg::FightData>(WindowKind::RealManager, battleRecord);
    // The animation runs on the GUI thread's timers; a GUI thread that parks the clock (the
    // program or the game ends) serves only this thread's messages, so the wait ends then.
    for (int i = 0;
         i < 60000 && !IsClockBeingParked() && Send<msg::FightBegin>(WindowKind::RealManager) != 0;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ShellGameEvents::PlacementMessage(const char* utf8Text, bool yesNo) {
    // The window the placing code named, else the one the player works in (the deployment
    // dialog while it places): the box holds that window until it is answered.
    ui::Hwnd owner = fw::GetPlacementMessageOwner();
    if (!owner) owner = ui::GetActiveWindow();
    const int r = ui::MessageBox(owner, core::Utf8ToSjis(utf8Text), GetFrameTitle(), yesNo ? ui::MB_YESNO : ui::MB_OK);
    return r == ui::IDYES || r == ui::IDOK;
}

void ShellGameEvents::FrameRedraw() {
    PostCommand(kCmdRedraw);
}

}  // namespace zv::shell
