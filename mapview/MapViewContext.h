#pragma once

// The map-view object of the map windows and the clicks on it: the one selection of troops,
// rectangle and click selection, waypoint drags, and the orders a release gives (written to the
// local order buffer as order records 15, 26 and 27, the same path in a single and a network
// game).

#include <cstdint>
#include <memory>

#include "mapview/HexMapView.h"
#include "mapview/TroopSelection.h"
#include "platform/ui/WindowTypes.h"
#include "rules/records/TroopRecord.h"

namespace zv::rules {
class ForceWorkspace;
}
namespace zv::sim {
class OrderSink;
}

namespace zv::mapview {

struct MapWorld;

// The installed world's selection (a world must be installed; tests and the command window
// read it).
TroopSelection& GetTroopSelection();

// The troop when exactly one is selected, else rules::kNoTroop.
std::uint16_t GetSingleSelectedTroop();

// The order codes of the command window's buttons (MapViewHost::GetSelectedCommandCode; 0 when
// no button is down); bit `code` of a command mask allows that button.
inline constexpr int kCodeNone = 0;
inline constexpr int kCodeMove = 1;
inline constexpr int kCodeAttack = 2;
inline constexpr int kCodeFire = 3;
inline constexpr int kCodeOccupy = 4;
inline constexpr int kCodeSupply = 5;
inline constexpr int kCodeBoard = 6;
inline constexpr int kCodeLaunch = 7;
inline constexpr int kCodeBomb = 8;
inline constexpr int kCodeTransform = 9;
inline constexpr int kCodeArm = 10;
inline constexpr int kCodeSeparate = 11;
inline constexpr int kCodeDisband = 12;
inline constexpr int kCodeWait = 26;

// A view over the world's tables that works on the world's selection and gives its orders to
// the world's simulation. The world must have tables and outlive the view. A view made over
// bare tables (a document that only resets or reads the map) has a world of its own: the
// installed world's events and route searches, no simulation, no host, its own selection.
class MapViewContext : public HexMapView {
  public:
    explicit MapViewContext(MapWorld& world);
    explicit MapViewContext(rules::TableDirectory& tables);
    ~MapViewContext() override;

    MapWorld& World() const { return world_; }

    int PressOnMap(ui::Hwnd window, std::uint32_t point);
    void ToggleTroopMark(ui::Hwnd window, std::uint32_t point);
    int BeginRubberBand(std::uint32_t point);
    int PressWithSelection(std::uint32_t point);
    void DragWaypoint(std::uint32_t point);
    int HandleMapButtonUp(std::uint32_t point, std::uint8_t country);
    int SelectTroops(const std::uint16_t* troops, const std::uint16_t* hexes, int count);
    void ClearSelection();
    int CancelSelection(std::uint16_t troop);
    int IssueOrdersForSelection(std::uint16_t targetTroop, std::uint16_t targetHex);
    std::uint16_t GetTroopCommandMask(std::uint16_t troop);
    bool HasSeparationTarget(std::uint16_t troop, std::uint16_t classes);
    bool IsHexInMarkedRange(std::uint16_t hex);
    int PlaceForceTroop(std::uint32_t point, std::uint8_t country, std::uint16_t troop);
    int RecoverForceTroop(std::uint32_t point, std::uint8_t country);

    std::int16_t lastDragHex[2] = {-1, -1};

  private:
    // Where orders go: the world's simulation; null without one (a map without a game).
    sim::OrderSink* Orders();
    void SetBusy(int on);
    std::uint16_t MapHexUnder(std::uint32_t point, int& x, int& y);
    void ClearMarksAndRedraw();
    // Order 15 for every selected troop whose waypoint was dragged to the hex.
    void MoveDraggedWaypoints(std::uint16_t hex);

    explicit MapViewContext(std::unique_ptr<MapWorld>&& own);
    MapViewContext(MapWorld& world, std::unique_ptr<MapWorld>&& own);

    MapWorld& world_;
    TroopSelection& selection_;
    std::unique_ptr<MapWorld> ownWorld_;
};

// Asks whether the selection should follow the troop ("この部隊に追従しますか").
int ConfirmFollow(MapWorld& world, std::uint16_t troop);

}  // namespace zv::mapview
