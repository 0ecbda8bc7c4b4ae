#include "shell/game/GamePanels.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "framework/ProcessState.h"
#include "netplay/SessionManager.h"
#include "organize/LoadingChoosers.h"
#include "organize/TroopInfoDialog.h"
#include "panels/AllianceDialogs.h"
#include "panels/CommandWindow.h"
#include "panels/FightWindows.h"
#include "panels/HelperWindow.h"
#include "panels/HqWindow.h"
#include "panels/InfoWindows.h"
#include "panels/ListWindows.h"
#include "panels/NewsWindows.h"
#include "panels/PanelManager.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWorld.h"
#include "panels/TableGroup.h"
#include "panels/ToolBar.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "rules/combat/Attack.h"
#include "shell/MessageTypes.h"
#include "shell/Settings.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/FrameSession.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameEnd.h"
#include "shell/game/GameMessages.h"
#include "shell/game/WindowClasses.h"
#include "simulation/Simulation.h"

namespace zv::shell {

namespace {

constexpr const char* kPanelsModuleName = "panels";

// The dialogs of the organisation windows that the panels open.
class GamePanelHost : public panels::PanelHost {
  public:
    void ShowTroopInfo(ui::Hwnd owner, std::uint8_t country, std::uint16_t troop, int mode) override {
        organize::ShowTroopInfo(owner, country, troop, mode);
    }
    int ShowWeaponExchange(ui::Hwnd owner, std::uint16_t troop) override {
        return organize::ShowWeaponExchange(owner, troop);
    }
    std::uint16_t ChooseCargoTroop(ui::Hwnd owner, std::uint16_t carrier) override {
        (void)owner;
        return organize::ChooseCargoTroop(carrier);
    }
    std::uint16_t ChooseCargoTroopBit(ui::Hwnd owner, std::uint16_t carrier) override {
        (void)owner;
        return organize::ChooseCargoTroopBit(0, carrier);
    }
    std::uint32_t SelectSeparableWeapon(ui::Hwnd owner, std::uint16_t troop, int mode, int options) override {
        return organize::SelectSeparableWeapon(owner, troop, mode, static_cast<std::uint16_t>(options));
    }
};

struct Proposal {
    std::uint8_t proposer = 0;
    std::uint8_t addressee = 0;
    std::uint16_t kind = 0;
    std::string proposerSjis;
};

// Alliance proposals heard on the clock thread, taken one by one on the GUI thread.
class AllianceProposals {
  public:
    void Queue(Proposal proposal) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(proposal));
    }
    std::optional<Proposal> TakeNext() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return std::nullopt;
        Proposal next = std::move(queue_.front());
        queue_.pop_front();
        return next;
    }

  private:
    std::mutex mutex_;
    std::deque<Proposal> queue_;
};

}  // namespace

// The panels joined to the frame while the program runs: their world and host, the tool bar
// (which takes no registry slot) and the proposals waiting for the player.
struct JoinedGamePanels {
    GamePanelHost host;
    panels::PanelWorld world;
    ui::Hwnd toolBar;
    AllianceProposals proposals;
};

void JoinedGamePanelsDeleter::operator()(JoinedGamePanels* joined) const {
    delete joined;
}

namespace {

using PanelsState = JoinedGamePanels;

// The ones joined between InstallGamePanels and UninstallGamePanels; null outside.
PanelsState* JoinedPanels() {
    FrameSession* session = CurrentFrameSession();
    return session ? session->panels.get() : nullptr;
}

bool RegisterClasses() {
    return panels::RegisterTableGroupClasses(nullptr) == 1;
}

void CreateWindows(ui::Hwnd frame, ui::Hwnd client) {
    // The column: the HQ window first (the manager adopts it with the six panels), then the
    // panels and their manager, all hidden until a game lays them out.
    SetWindowOfKind(WindowKind::HqWnd, panels::CreateHQWindow(nullptr, frame, 0, ui::WS_CHILD));
    panels::CreatePanelWindows(frame, ui::WS_CHILD);
    // Nothing is selected yet: every command button starts disabled.
    panels::UpdateCommandButtons(0, 0);
    // The speed panel holds the stored speed from the start: a map window closing before any
    // game began stores the panel's speed back, which would otherwise be its initial 0 (the
    // slowest) and stay so in the settings.
    msg::SetGameSpeed::Send(GetWindowOfKind(WindowKind::SpeedWnd), GetGameSpeed());
    SetWindowOfKind(WindowKind::RealManager, panels::CreateRealManagerWindow(nullptr, frame, 0));

    panels::CreateNewsWindow(client);
    panels::CreateResultWindow(frame);
    SetWindowOfKind(WindowKind::HelperWindow, panels::CreateHelperWindow(nullptr, client, 0, ui::WS_CHILD));
    SetWindowOfKind(WindowKind::TroopListWnd, panels::CreatePartyListWindow(nullptr, client));
    SetWindowOfKind(WindowKind::UnitListWnd, panels::CreateUnitListWindow(nullptr, client));
    panels::CreateCampInfoWindow(client, false);
    panels::CreateSiteInfoWindow(client, false);
    panels::CreateTroopNumWindow(client, false);
    panels::CreateUnitKindWindow(client, false);
    panels::CreateLandListWindow(client, false);
    // The table group takes over the pages made above.
    SetWindowOfKind(WindowKind::TableGroopWnd, panels::CreateTableGroupWindow(nullptr, frame));

    // The bar lies over the MDI client's top strip, where nothing else is docked: it must be
    // the frame's top child, or the client would take its clicks.
    const ui::Hwnd bar = panels::CreateZvToolWindow(nullptr, frame, 0, 0);
    if (bar) ui::BringWindowToTop(bar);
    if (PanelsState* s = JoinedPanels(); s != nullptr) s->toolBar = bar;
}

void DestroyWindows() {
    PanelsState* s = JoinedPanels();
    if (s == nullptr) return;
    if (s->toolBar && ui::IsWindow(s->toolBar)) ui::DestroyWindow(s->toolBar);
    s->toolBar = {};
    if (const ui::Hwnd unit = GetWindowOfKind(WindowKind::UnitContent); unit) ui::DestroyWindow(unit);
    SetWindowOfKind(WindowKind::UnitContent, ui::Hwnd{});
}

void InstallHooks() {
    panels::ToolBarHooks bar;
    bar.isMainMenuOpen = [] {
        return IsWindowOfKindVisible(WindowKind::SelGameWnd) ||
               IsWindowOfKindVisible(WindowKind::BackWnd);
    };
    // Not while a fight's firing and hit frames play on the map.
    bar.isAnimationIdle = [] { return rules::IsAnimationIdle(); };
    bar.frameStatusControl = [] { return GetFrameStatusControl(); };
    panels::SetToolBarHooks(std::move(bar));

    panels::ResultWindowHooks result;
    result.playMusic = [](const char* file) { PlayMusicFile(file); };
    result.isJournalHost = [] {
        sim::Simulation* s = CurrentSimulation();
        return s != nullptr && s->IsSinglePlay() == 0 && s->IsJournalHost() != 0;
    };
    result.leaveSession = [] {
        if (net::SessionManager* session = fw::GetSessionManager(); session != nullptr) session->Leave();
    };
    panels::SetResultWindowHooks(std::move(result));

    DebugCheckServices debug;
    debug.allianceConclude = [](int country) {
        // Every country at war and played by a person, none allied yet.
        std::uint8_t mask = static_cast<std::uint8_t>(1u << country);
        panels::ShowAllianceConcludeDialog(ui::Hwnd{}, country, 0x0F, 0x0F, 0, &mask);
    };
    debug.approve = [](ui::Hwnd owner, const char* text) {
        return panels::ShowApprovalDialog(owner, text) == 1;
    };
    SetDebugCheckServices(debug);
}

}  // namespace

void AddGamePanelsModule() {
    for (const GameWindowModule& m : GameWindowModules()) {
        if (m.name == kPanelsModuleName) return;
    }
    AddGameWindowModule({kPanelsModuleName, RegisterClasses, CreateWindows, DestroyWindows});
}

void InstallGamePanels(ProgramServices& services) {
    if (services.frameSession == nullptr) return;
    services.frameSession->panels.reset(new JoinedGamePanels);
    PanelsState& s = *services.frameSession->panels;
    s.world.tables = services.tables;
    s.world.simulation = services.simulation;
    s.world.host = &s.host;
    services.panels = &s.world;
    InstallHooks();
    InstallGameEndCommands();
}

void UninstallGamePanels(ProgramServices& services) {
    UninstallGameEndCommands();
    panels::SetToolBarHooks({});
    panels::SetResultWindowHooks({});
    SetDebugCheckServices({});
    if (services.frameSession == nullptr) return;
    auto& joined = services.frameSession->panels;
    if (joined && services.panels == &joined->world) services.panels = nullptr;
    joined.reset();
}

ui::Hwnd GetToolBarWindow() {
    PanelsState* s = JoinedPanels();
    return s != nullptr && s->toolBar && ui::IsWindow(s->toolBar) ? s->toolBar : ui::Hwnd{};
}

void RevealTableGroupPage(ui::Hwnd frame, WindowKind kind) {
    const ui::Hwnd group = GetWindowOfKind(WindowKind::TableGroopWnd);
    const ui::Hwnd page = GetWindowOfKind(kind);
    if (!group || !page) return;
    const ui::Hwnd tabs = ui::GetDlgItem(group, panels::IDC_TABLE_GROUP_TABS);
    if (!tabs || ui::GetParent(page) != tabs) return;
    const panels::TableGroupTab* pages = panels::TableGroupTabs();
    for (int t = 0; t < panels::kTableGroupTabCount; ++t) {
        if (pages[t].kind != static_cast<int>(kind)) continue;
        ui::SendMessage(tabs, ui::TCM_SETCURSEL, ui::WParam(t), 0);
        ui::NmHdr change;
        change.hwndFrom = tabs;
        change.idFrom = panels::IDC_TABLE_GROUP_TABS;
        change.code = ui::TCN_SELCHANGE;
        ui::SendMessage(group, ui::WM_NOTIFY, panels::IDC_TABLE_GROUP_TABS, reinterpret_cast<ui::LParam>(&change));
        if (!ui::IsWindowVisible(group)) {
            ui::ShowWindow(group, ui::SW_SHOWNORMAL);
            PutInfo(1);
            RememberDockedWindows(frame);
        }
        return;
    }
}

int PanelMapHost::GetSelectedCommandCode() { return panels::GetSelectedCommandCode(); }

void PanelMapHost::UpdateCommandButtons(std::uint16_t mask, int redraw) {
    (void)redraw;
    panels::UpdateCommandButtons(mask, 0);
}

std::uint16_t PanelMapHost::GetLaunchTroop() { return panels::GetLaunchTroop(); }
std::uint16_t PanelMapHost::GetSeparationChoice() { return panels::GetSeparationChoice(); }

void PanelMapHost::RequestReinforcements(ui::Hwnd owner, std::uint8_t country, std::uint16_t hex, int mode) {
    panels::RequestReinforcements(owner, country, hex, mode);
}

std::uint16_t PanelMapHost::SelectSeparableWeapon(ui::Hwnd owner, std::uint16_t troop, int mode,
                                                  std::uint16_t options) {
    // The chooser answers the range in its high word; the order takes the weapon classes.
    return ui::LoWord(organize::SelectSeparableWeapon(owner, troop, mode, options));
}

void PanelMapHost::NotifyHqWindow(int what, std::uint16_t hex) {
    const ui::Hwnd hq = GetWindowOfKind(WindowKind::HqWnd);
    if (!hq || !ui::IsWindowVisible(hq)) return;
    const std::int16_t point[2] = {static_cast<std::int16_t>(hex & 0xFF),
                                   static_cast<std::int16_t>(hex >> 8)};
    msg::HqViewRect::Send(hq, what, point);
}

void QueueAllianceProposal(std::uint8_t proposer, std::uint8_t addressee, std::uint16_t kind,
                           const std::string& proposerSjis) {
    PanelsState* s = JoinedPanels();
    if (s == nullptr) return;
    s->proposals.Queue({proposer, addressee, kind, proposerSjis});
    if (const ui::Hwnd frame = GetWindowOfKind(WindowKind::FrameWnd); frame) {
        msg::AllianceProposal::Post(frame);
    }
}

ui::LResult ShowAllianceAnswer(ui::Hwnd frame, int index) {
    panels::ShowStringMessageBox(frame, index);
    return 1;
}

ui::LResult AskNextAllianceProposal(ui::Hwnd frame) {
    PanelsState* s = JoinedPanels();
    sim::Simulation* simulation = CurrentSimulation();
    if (s == nullptr) return 0;
    const std::optional<Proposal> p = s->proposals.TakeNext();
    if (!p) return 0;
    if (simulation == nullptr) return 0;
    panels::AnswerAllianceProposal(frame, *simulation, p->proposer, p->addressee, p->kind, p->proposerSjis);
    return 1;
}

}  // namespace zv::shell
