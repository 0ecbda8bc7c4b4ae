#include "mapview/OpeningDemo.h"

#include <algorithm>
#include <memory>

#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "mapview/MapEditorContext.h"
#include "mapview/MapViewWindows.h"
#include "mapview/MapWorld.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/context/ShadowTables.h"
#include "rules/files/MapFiles.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/Visibility.h"
#include "rules/troops/TroopMembers.h"
#include "shell/MessageTypes.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "simulation/ClockStep.h"
#include "simulation/Judgement.h"
#include "simulation/Simulation.h"

namespace zv::mapview {

namespace {

// What RunOpeningDemo hands the dialog: the world, its clock and the country it shows.
struct DemoRun {
    MapWorld& world;
    sim::ClockStep* clock = nullptr;
    std::uint8_t country = rules::kNoCountry;
};

// Runs dialog 352 over the run, modally.
void RunDemoDialog(DemoRun& run, ui::Hwnd owner);

// The first country a person plays (alone or with the computer's help) that is still in play.
std::uint8_t FindDemoCountry(rules::TableDirectory& tables) {
    rules::CountryCursor countries(tables);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        if (!countries.Select(c)) continue;
        const std::uint8_t participation = countries.GetParticipation();
        if ((participation == sim::kPlayedByParticipant || participation == sim::kPlayedByParticipantToo) && countries.GetState() == sim::kCountryInPlay) {
            return static_cast<std::uint8_t>(c);
        }
    }
    return rules::kNoCountry;
}

// The hex (x, y) of the country's first headquarters troop on the map; (0, 0) when it has none.
ui::Point HeadquartersHex(rules::TableDirectory& tables, std::uint8_t country) {
    rules::TroopCursor troops(tables);
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
        if (!troops.Select(t) || !troops.HasMembers() || !troops.IsOnMap() ||
            troops.GetCountry() != country || rules::CountHqMembers(troops) == 0)
            continue;
        troops.Select(t);
        const std::uint16_t hex = troops.GetHexValue();
        return {hex & 0xFF, hex >> 8};
    }
    return {0, 0};
}

ui::Rect DesktopRect() {
    ui::Rect r{};
    ui::GetClientRect(ui::GetDesktopWindow(), &r);
    return r;
}

// Empties the map and enters the (no) sites and troops again.
void LeaveEmptyMap(MapEditorContext& document) {
    document.ResetToNewMap();
    document.Context().RebuildHexOccupancy();
}

}  // namespace

OpeningDemoPlacement GetOpeningDemoPlacement() {
    const MapWorld* world = CurrentMapWorld();
    return world != nullptr ? world->lastDemoPlacement : OpeningDemoPlacement{};
}

void RegisterOpeningDemoTemplate() {
    // Caption-less; WM_INITDIALOG sizes it to the desktop.
    ui::DialogRegistry::Global().Add(ui::MakeDialogTemplate(kOpeningDemoDialog, "", ui::WS_POPUP, 100, 100, {}));
}

int RunOpeningDemo(ui::Hwnd owner) {
    MapWorld* world = CurrentMapWorld();
    if (world == nullptr || world->tables == nullptr || world->simulation == nullptr) return 0;
    rules::TableDirectory& tables = *world->tables;

    auto document = std::make_unique<MapEditorContext>(*world, 1);
    document->ResetToNewMap();
    // Loading reports to the world's events; a world without them reports nowhere.
    rules::GameEvents noEvents;
    const rules::FileStatus loaded =
        rules::LoadOpeningData(tables, world->events != nullptr ? *world->events : noEvents,
                               fw::GetProgramDirectory(), kOpeningDataFile);
    const std::uint8_t country = loaded ? FindDemoCountry(tables) : rules::kNoCountry;
    if (country == rules::kNoCountry) {
        LeaveEmptyMap(*document);
        return 0;
    }

    fw::SetPlayerCountry(country);
    world->simulation->SetPlayerCountry(country);
    {
        // Built after the player country changed: the visibility is that country's.
        rules::GameContext live(tables, MapContextEnv());
        live.RebuildHexOccupancy();
        if (world->routeSearches != nullptr) world->routeSearches->ReloadAllTerrain();
        // The demonstration shows everything: no fog of war.
        live.Header().SetOptionByte1(0);
        rules::RecomputeVisibility(live);
    }
    rules::SnapshotGameBlocks(tables);
    world->simulation->ResetCommandJournal();

    // Steps of its own on the GUI thread: the program's clock thread stays parked on the title.
    sim::ClockStep clock(*world->simulation);
    DemoRun run{*world, &clock, country};
    RegisterOpeningDemoTemplate();
    RunDemoDialog(run, owner);

    world->simulation->ResetCommandJournal();
    LeaveEmptyMap(*document);
    rules::SnapshotGameBlocks(tables);
    return 1;
}

namespace {

// The demonstration's dialog: the black desktop with the title, the map child, and one step of
// the recorded game per timer tick until the tick limit or the player ends it.
class OpeningDemoDialog final : public ui::DialogBase<OpeningDemoDialog, DemoRun> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        const ui::Hwnd dialog = Handle();
        MapWorld& world = Context().world;
        map_ = CreateChileOpeningViewWindow(world, dialog, kOpeningDemoMapId);
        const ui::Rect desk = DesktopRect();
        const int width = desk.right - desk.left, height = desk.bottom - desk.top;
        ui::SetWindowPos(dialog, ui::Hwnd{}, 0, 0, width, height, ui::SWP_NOZORDER);
        placement_.x = std::max(0, (width - kOpeningMapWidth) / 2);
        placement_.y = std::max(0, (height - kOpeningMapHeight) / 2);
        world.lastDemoPlacement = placement_;
        if (map_) {
            ui::SetWindowPos(map_, ui::Hwnd{}, placement_.x, placement_.y, kOpeningMapWidth, kOpeningMapHeight,
                             ui::SWP_NOZORDER);
            shell::SetWindowOfKind(shell::WindowKind::MapWnd, map_);
            msg::MapCenter::Send(map_, HeadquartersHex(*world.tables, Context().country));
            ui::ShowWindow(map_, ui::SW_SHOWNORMAL);
        }
        ui::SetTimer(dialog, kOpeningDemoTimer, 100);
        ticks_ = 0;
        return true;
    }
    intptr_t OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam) override {
        if (msg != ui::WM_ERASEBKGND) return 0;
        OnEraseBackground(reinterpret_cast<ui::Canvas*>(w));
        return 1;
    }
    void OnEraseBackground(ui::Canvas* dc) {
        if (dc == nullptr) return;
        const ui::Rect desk = DesktopRect();
        fw::FillRectColorDC(dc, 0, 0, desk.right - desk.left, desk.bottom - desk.top, 0x000000);
        if (Context().world.tables != nullptr) {
            rules::ScenarioHeaderCursor header(*Context().world.tables);
            fw::DrawTextWithFont(dc, placement_.x + 20, placement_.y - 20, header.GetTitle(), 18, 1, 0xFFFFFF);
        }
    }
    void OnTimer(uintptr_t id) override {
        if (id == kOpeningDemoTimer) OnTick();
        // The tick leaves the rest to the dialog manager, as any other timer.
        Default();
    }
    void OnTick() {
        sim::ClockStep* clock = Context().clock;
        // A step's fights wait for their frames and fight windows serving the thread's messages,
        // this timer's among them: the step under way is not run again inside itself.
        if (!stepping_ && !ending_) {
            stepping_ = true;
            if (clock != nullptr && clock->RealTimeTick(0) != 0 && map_ && ui::IsWindow(map_))
                msg::MapTickRedraw::Send(map_);
            stepping_ = false;
        }
        if (ticks_ < kOpeningDemoTickLimit) ++ticks_;
        else EndDemo();
    }
    // The dialog ends once a step under way returns: the map is no longer named the game map,
    // so that step's remaining fights are not shown nor waited for.
    void EndDemo() {
        ending_ = true;
        shell::SetWindowOfKind(shell::WindowKind::MapWnd, ui::Hwnd{});
        End(1);
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id != ui::IDCANCEL) return Default();
        EndDemo();
    }
    void OnClose() override { EndDemo(); }
    void OnRButtonDown(ui::Point, std::uint32_t) override { EndDemo(); }
    void OnDestroy() override {
        ui::KillTimer(Handle(), kOpeningDemoTimer);
        if (map_ && ui::IsWindow(map_)) ui::DestroyWindow(map_);
        map_ = ui::Hwnd{};
        shell::SetWindowOfKind(shell::WindowKind::MapWnd, ui::Hwnd{});
    }

    ui::Hwnd map_{};
    int ticks_ = 0;
    bool stepping_ = false;
    bool ending_ = false;
    OpeningDemoPlacement placement_;
};

void RunDemoDialog(DemoRun& run, ui::Hwnd owner) {
    OpeningDemoDialog::Run(run, owner, kOpeningDemoDialog);
}

}  // namespace

}  // namespace zv::mapview
