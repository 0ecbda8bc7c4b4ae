/*
 * Edits the map through MapViewContext: a press or drag sets the land kind of each hex under the
 * pointer to 0, redraws that hex and tells the camp information, site list and HQ windows.
 * PaintAtPoint handles one point and PaintAlong fills the gap between two drag points, both
 * through PaintHex. Points in the edge bands scroll the view instead.
 */
#include "mapview/MapEditorContext.h"

#include <algorithm>
#include <cstdlib>

#include "mapview/MapWorld.h"
#include "rules/records/MapRecords.h"

namespace zv::mapview {

MapEditorContext::MapEditorContext(MapWorld& world, int buildBases) : MapViewContext(world) {
    (void)buildBases;  // the bases are members here and always built
}

MapEditorContext::MapEditorContext(rules::TableDirectory& tables, int buildBases)
    : MapViewContext(tables) {
    (void)buildBases;
}

void DestroyMapEditorContext(MapEditorContext* document) { delete document; }

void MapEditorContext::ResetToNewMap() {
    // Header, sea, troops, countries, sites, occupancy, then the working force and the four
    // countries' corps: the order of GameContext::ResetAllGameTables.
    Context().ResetAllGameTables();
}

int MapEditorContext::SetupView(ui::Hwnd window, std::uint32_t origin, int width, int height, int zoom) {
    return Setup(window, origin, width, height, zoom, 0);
}

int MapEditorContext::PaintAtPoint(std::uint32_t point) {
    // A point in an edge band scrolls and counts as handled even though nothing is painted.
    if (GetEdgeZone(point) != kEdgeZoneInside) {
        EdgeScroll(point);
        return 1;
    }
    std::int16_t pt[2] = {Lo16(point), Hi16(point)};
    PixelToMapHex(pt);
    if (pt[0] < 0 || pt[0] >= rules::kMapSize || pt[1] < 0 || pt[1] >= rules::kMapSize) return 0;
    PaintHex(Pack32(pt[0], pt[1]));
    World().Host().NotifyCampInfoWindow();
    World().Host().NotifySiteListWindow();
    return 1;
}

int MapEditorContext::PaintAlong(std::uint32_t from, std::uint32_t to) {
    const int x0 = Lo16(from), y0 = Hi16(from), x1 = Lo16(to), y1 = Hi16(to);
    // One pixel at a time: no hex the line crosses is stepped over.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // No hex seen yet; consecutive points in the same hex paint it only once.
    std::uint32_t last = 0xFFFFFFFFu;
    int painted = 0;
    // i runs from 1 to steps-1, so both ends are left out. From (10,10) to (14,12), steps is 4 and
    // the points are (11,10), (12,11) and (13,11). When steps is 0 or 1, nothing is painted.
    for (int i = 1; i < steps; ++i) {
        const std::uint32_t point = Pack32(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        if (GetEdgeZone(point) != kEdgeZoneInside) continue;
        const std::uint32_t hex = PixelToMapHex(point);
        if (hex == last) continue;
        last = hex;
        const int x = Lo16(hex), y = Hi16(hex);
        if (x < 0 || x >= rules::kMapSize || y < 0 || y >= rules::kMapSize) continue;
        if (PaintHex(hex)) ++painted;
    }
    // The windows are told once per segment, and only if some hex was painted or was already 0.
    if (painted > 0) {
        World().Host().NotifyCampInfoWindow();
        World().Host().NotifySiteListWindow();
    }
    return painted;
}

int MapEditorContext::PaintHex(std::uint32_t hex) {
    rules::GameContext& g = Context();
    const int x = Lo16(hex), y = Hi16(hex);
    if (!g.SelectHexInfoXY(x, y)) return 0;
    // A hex already at land kind 0 counts as painted, with no redraw and no notification.
    if (g.Hexes().GetLandKind() == 0) return 1;
    g.Hexes().SetLandKind(0);
    World().Host().NotifyHqWindow(0, rules::MakeHexPosition(x, y));
    // Selected again after the HQ window is told, so that the value write below goes to (x, y).
    g.SelectHexInfoXY(x, y);
    g.SetHexValue3(0);
    DrawHex(hex, 0);
    return 1;
}

int MapEditorContext::PickAtPoint(std::uint32_t point, int mode) {
    (void)mode;  // the only right-button mode picks nothing
    std::int16_t pt[2] = {Lo16(point), Hi16(point)};
    PixelToMapHex(pt);
    if (pt[0] < 0 || pt[0] >= rules::kMapSize || pt[1] < 0 || pt[1] >= rules::kMapSize) return 0;
    // Picks nothing: an on-map point only refreshes the two windows, and the edge bands do not
    // scroll here.
    World().Host().NotifyCampInfoWindow();
    World().Host().NotifySiteListWindow();
    return 1;
}

}  // namespace zv::mapview
