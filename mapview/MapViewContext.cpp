/*
 * Handles clicks and drags on the map over one troop selection held in the MapWorld, so every view
 * over the same world shares it. A press reads the hex under the pointer and reports its troop and
 * terrain to the panel window; on an empty click it may ask the host for reinforcements near the
 * player's home site. Otherwise the press starts a rubber band or a selection press, and
 * DragWaypoint previews a moved waypoint's route while the button is held. The release either
 * fills the selection with the player's troops inside the band, through SelectTroops, or hands the
 * hex to IssueOrdersForSelection. SelectTroops narrows the allowed commands through
 * GetTroopCommandMask, and ClearSelection or CancelSelection empty the selection again; force
 * placement and recovery edit a country's force slot through a workspace.
 */
#include "mapview/MapViewContext.h"

#include <algorithm>

#include "mapview/MapWorld.h"
#include "platform/ui/Window.h"
#include "rules/combat/Attack.h"
#include "rules/combat/TargetChoice.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/RouteSearch.h"
#include "rules/search/Visibility.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/Placement.h"
#include "rules/troops/Supply.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"
#include "simulation/CommandRecords.h"
#include "simulation/Simulation.h"

namespace zv::mapview {

using rules::GameContext;

namespace {

// Packs map coordinates into a 16-bit hex value; elsewhere such values are read back with x in the
// low byte and y in the high byte.
std::uint16_t HexOf(int x, int y) { return rules::MakeHexPosition(x, y); }

// The message M with its values to the panel column, when there is one.
template <typename M, typename... Values>
void SendPanel(Values... values) {
    // With no panel window registered nothing is sent, so callers need not check for one.
    const ui::Hwnd panel = shell::GetWindowOfKind(shell::WindowKind::PanelManeger);
    if (panel) M::Send(panel, values...);
}

}  // namespace

// Dereferences the installed world without a check, so it may only be called while a world is
// installed.
TroopSelection& GetTroopSelection() {
    return CurrentMapWorld()->selection;
}

std::uint16_t GetSingleSelectedTroop() {
    const MapWorld* world = CurrentMapWorld();
    // Unlike GetTroopSelection this tolerates having no installed world and then reports no troop.
    if (world == nullptr) return rules::kNoTroop;
    // An empty selection and a selection of two or more both give kNoTroop, even though entries[0]
    // may hold a troop.
    return world->selection.count == 1 ? world->selection.entries[0].troop : rules::kNoTroop;
}

namespace {

// Builds a world that the view will own, over the given tables, with a default selection of its
// own.
std::unique_ptr<MapWorld> WorldOverTables(rules::TableDirectory& tables) {
    auto world = std::make_unique<MapWorld>();
    world->tables = &tables;
    // Only the installed world's events and route searches are taken over; without an installed
    // world those members keep MapWorld's defaults.
    if (const MapWorld* installed = CurrentMapWorld()) {
        world->events = installed->events;
        world->routeSearches = installed->routeSearches;
    }
    return world;
}

}  // namespace

// Borrows the world: the view neither owns nor frees it, so the world must outlive the view.
MapViewContext::MapViewContext(MapWorld& world) : MapViewContext(world, nullptr) {}

// The world made by WorldOverTables is owned by the view and destroyed with it.
MapViewContext::MapViewContext(rules::TableDirectory& tables)
    : MapViewContext(WorldOverTables(tables)) {}

// `*own` binds the world reference before ownWorld_ is move-initialised from own; ownWorld_ is
// declared after world_ and selection_, so the object is still owned by own when the reference
// binds.
MapViewContext::MapViewContext(std::unique_ptr<MapWorld>&& own)
    : MapViewContext(*own, std::move(own)) {}

// The base is built first from world.tables, so the world must have tables; selection_ aliases the
// world's selection, which is why every view over one world sees the same selection.
MapViewContext::MapViewContext(MapWorld& world, std::unique_ptr<MapWorld>&& own)
    : HexMapView(*world.tables, MapContextEnv(world)),
      world_(world),
      selection_(world.selection),
      ownWorld_(std::move(own)) {}

// Defined here rather than in the header because MapWorld is only forward-declared there, and
// destroying the unique_ptr needs the complete type.
MapViewContext::~MapViewContext() = default;

sim::OrderSink* MapViewContext::Orders() {
    return world_.simulation;
}

// Without a simulation the busy state is not recorded at all; with one, busy bit 7 follows on.
void MapViewContext::SetBusy(int on) {
    if (world_.simulation != nullptr) world_.simulation->SetBusyBit(7, on);
}

// Converts a packed client point (Lo16 and Hi16 halves) to map coordinates and always writes x and
// y, even off the map, so callers can still compare them. It returns kNoHex when either lies
// outside 0 to kMapSize - 1, e.g. a click left of the map gives x = -1 and kNoHex.
std::uint16_t MapViewContext::MapHexUnder(std::uint32_t point, int& x, int& y) {
    std::int16_t pt[2] = {Lo16(point), Hi16(point)};
    PixelToMapHex(pt);
    x = pt[0];
    y = pt[1];
    if (x < 0 || y < 0 || x >= rules::kMapSize || y >= rules::kMapSize) return rules::kNoHex;
    return HexOf(x, y);
}

// Returns 0 when the press lands off the map or becomes a reinforcement request, and 1 when the
// caller should go on to marking, a rubber band or a selection press;
// RealViewWindow::OnLButtonDown stops on 0.
int MapViewContext::PressOnMap(ui::Hwnd window, std::uint32_t point) {
    GameContext& g = Context();
    int x = 0, y = 0;
    const std::uint16_t h = MapHexUnder(point, x, y);
    if (h == rules::kNoHex || !g.SelectHexInfoXY(x, y)) return 0;
    std::uint16_t t = g.GetHexTroopIndex();
    // The terrain lookup mode is 1 when the hex holds a selectable troop whose altitude class is
    // not 3, and 2 otherwise.
    int mode = 2;
    if (t != rules::kNoTroopIndex && g.Troops().Select(t) && g.Troops().GetTroopAltitudeClass() != 3) mode = 1;
    std::uint8_t terrain = 0;
    {
        rules::ContextRouteSearch search(g, rules::RouteInstance::Map);
        terrain = search->GetCellTerrain(x, y, mode);
    }
    const std::uint8_t p = LocalPlayer();
    std::uint8_t siteOwner = 255;
    // Under fog of war an unallied troop is hidden unless its visibility mask has bit p or bit 4 +
    // p, e.g. for player 1 bit 0x2 or 0x20. Any troop is also hidden when the hex's flag bit p is
    // clear.
    if (rules::UsesFogOfWar(g)) {
        if (t != rules::kNoTroopIndex && g.Troops().Select(t)) {
            const std::uint8_t c = g.Troops().GetCountry();
            const std::uint16_t seen = g.Troops().GetVisibilityMask();
            if (!rules::AreCountriesAllied(g.Tables(), c, p) && !(seen & (1u << p)) &&
                !(seen & (1u << (4 + p))))
                t = rules::kNoTroopIndex;
        }
        rules::HexDescription d;
        g.GetHexDescription(h, d);
        // siteOwner stays 255 when the hex has no site, i.e. siteKind is 255.
        siteOwner = d.siteKind != 255 ? d.siteOwner : 255;
        // The hex is selected again so that GetHexFlags reads this hex, whatever GetHexDescription
        // left selected.
        g.SelectHexInfoXY(x, y);
        if (!(g.GetHexFlags() & (1u << p))) t = rules::kNoTroopIndex;
    } else {
        rules::HexDescription d;
        g.GetHexDescription(h, d);
        siteOwner = d.siteKind != 255 ? d.siteOwner : 255;
    }
    // With a selection active, a click on an empty hex leaves the panel's troop display as it was.
    const bool selected = selection_.state != kSelectionNone && selection_.count != 0;
    if (!(t == rules::kNoTroopIndex && selected)) SendPanel<msg::PanelShowTroop>(t, 0);
    // Terrain goes in bits 16 to 23 and the site owner in the low byte, e.g. terrain 4 and owner 2
    // send 0x00040002.
    SendPanel<msg::PanelShowCell>(t, static_cast<std::uint32_t>((terrain << 16) | siteOwner));
    // Reinforcements are considered only for a click on an empty hex with nothing selected, by a
    // player whose index is below kCountryCount.
    if (selected || t != rules::kNoTroopIndex) return 1;
    if (p >= rules::kCountryCount) return 1;

    // The reinforcement request near the home site.
    auto& sites = g.Sites();
    int home = -1;
    // Home is the first kind-0 site the player owns, in site order; without one no request is
    // made.
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (sites.Select(s) && sites.GetKind() == 0 && sites.GetOwner() == p) {
            home = s;
            break;
        }
    }
    if (home < 0) return 1;
    std::uint16_t homeHex = 0;
    sites.Select(home);
    sites.GetHex(homeHex);
    rules::HexDescription here;
    g.GetHexDescription(h, here);
    rules::HexDescription around[6];
    g.GetNeighbourInfos(homeHex, around);
    // A hex next to home that has no site, or whose site is the player's, requests reinforcements
    // with last argument 0.
    for (const auto& n : around) {
        if (!n.IsOnMap() || n.Hex() != h) continue;
        if (here.siteKind == 255 || here.siteOwner == p) {
            world_.Host().RequestReinforcements(window, p, h, 0);
            return 0;
        }
    }
    if (here.siteKind == 255) return 1;
    // Elsewhere, the player's own kind-0 site requests with last argument 1.
    if (here.siteKind == 0 && here.siteOwner == p) {
        world_.Host().RequestReinforcements(window, p, h, 1);
        return 0;
    }
    // A supplied site of kind 1, 2, 4 or 5 owned by the player qualifies only when some supplied
    // kind-0 site of the player lies within HexDistance 5 of the click.
    if (here.siteOwner == p && sites.Select(here.siteIndex) && sites.GetSupplied() != 0 &&
        (here.siteKind == 1 || here.siteKind == 2 || here.siteKind == 4 || here.siteKind == 5)) {
        for (int s = 0; s < rules::kSiteCount; ++s) {
            if (!sites.Select(s) || sites.GetKind() != 0 || sites.GetOwner() != p || sites.GetSupplied() == 0)
                continue;
            std::uint16_t at = 0;
            sites.GetHex(at);
            if (rules::HexDistance(at & 0xFF, at >> 8, x, y) <= 5) {
                world_.Host().RequestReinforcements(window, p, h, 1);
                return 0;
            }
        }
    }
    return 1;
}

// XORs the mark bit, so a second toggle on the same troop clears it; off-map or empty hexes are
// left alone.
void MapViewContext::ToggleTroopMark(ui::Hwnd, std::uint32_t point) {
    GameContext& g = Context();
    int x = 0, y = 0;
    if (MapHexUnder(point, x, y) == rules::kNoHex || !g.SelectHexInfoXY(x, y)) return;
    const std::uint16_t t = g.GetHexTroopIndex();
    if (t == rules::kNoTroopIndex || !g.Troops().Select(t)) return;
    const std::uint16_t flags = g.Troops().GetStateFlags();
    g.Troops().SetStateFlags(flags ^ rules::kTroopSelectionMark);
}

int MapViewContext::BeginRubberBand(std::uint32_t point) {
    // A rubber band starts only with no selection; a 0 tells the caller to try a selection press
    // instead.
    if (selection_.state != kSelectionNone) return 0;
    SetRubberBandAnchor(point);
    return 1;
}

int MapViewContext::PressWithSelection(std::uint32_t point) {
    GameContext& g = Context();
    int x = 0, y = 0;
    const std::uint16_t h = MapHexUnder(point, x, y);
    if (h == rules::kNoHex || !g.SelectHexInfoXY(x, y)) return 0;
    // With a command button down, or on a hex without mark bit 2, the release will give orders.
    // Otherwise each selected troop grabs its waypoint at this hex (index 0 to 3), or failing that
    // its destination (index 4), for DragWaypoint to move.
    if (world_.Host().GetSelectedCommandCode() != 0 || !(g.GetHexMarks() & 2)) {
        selection_.clickMode = kClickModeOrder;
    } else {
        for (int i = 0; i < selection_.count && i < kSelectionCapacity; ++i) {
            auto& e = selection_.entries[i];
            if (e.troop == rules::kNoTroop || !g.Troops().Select(e.troop)) continue;
            bool found = false;
            for (int w = 0; w < 4; ++w) {
                if (g.Troops().GetWaypoint(w) == h) {
                    e.waypointIndex = static_cast<std::uint16_t>(w);
                    found = true;
                    break;
                }
            }
            // A troop with neither here keeps its previous waypointIndex, which SelectTroops set
            // to kNoWaypoint.
            if (!found && g.Troops().GetDestination() == h) e.waypointIndex = 4;
        }
        selection_.clickMode = kClickModeWaypoint;
    }
    // The release handler reads this state to give orders rather than close a rubber band.
    selection_.state = kSelectionPressed;
    return 1;
}

void MapViewContext::DragWaypoint(std::uint32_t point) {
    GameContext& g = Context();
    int x = 0, y = 0;
    const std::uint16_t h = MapHexUnder(point, x, y);
    // Moves within the same hex are ignored; SelectTroops and ClearSelection reset lastDragHex to
    // -1, so the first move always proceeds.
    if (x == lastDragHex[0] && y == lastDragHex[1]) return;
    // Redraws the visible hexes before the off-map check, so the view is repainted even when the
    // pointer has left the map.
    DrawVisibleHexes(1);
    if (h == rules::kNoHex) return;
    for (int i = 0; i < selection_.count && i < kSelectionCapacity; ++i) {
        // A failed CanAddWaypoint check, made for the first selected troop, ends the whole step
        // without recording lastDragHex.
        if (!rules::CanAddWaypoint(g, selection_.entries[0].troop, h, kNoWaypoint)) return;
        auto& e = selection_.entries[i];
        if (e.troop == rules::kNoTroop || !g.Troops().Select(e.troop) || e.waypointIndex == kNoWaypoint) continue;
        auto& t = g.Troops();
        std::uint8_t points[6][2] = {};
        int n = 0;
        // Collects the set waypoints in order, skipping those whose low byte is 255; n counts them
        // and the destination goes at index n. Six slots hold four waypoints, the destination and
        // one more.
        for (int w = 0; w < 4; ++w) {
            const std::uint16_t wp = t.GetWaypoint(w);
            if ((wp & 0xFF) == 255) continue;
            points[n][0] = wp & 0xFF;
            points[n][1] = wp >> 8;
            ++n;
        }
        const int leg = t.GetOrderPhase();
        // While the troop is on leg k (order phase k >= 1), points[k - 1] becomes the troop's
        // current hex, so the preview starts where it stands.
        if (leg != 0 && leg - 1 < n) {
            const std::uint16_t cur = t.GetHexValue();
            points[leg - 1][0] = cur & 0xFF;
            points[leg - 1][1] = cur >> 8;
        }
        const std::uint16_t dest = t.GetDestination();
        points[n][0] = dest & 0xFF;
        points[n][1] = dest >> 8;
        const int w = std::min<int>(e.waypointIndex, 4);
        if (w == 4) {
            // The destination stands after the troop's own waypoints, however many it has: the
            // preview leg runs from the last waypoint, or from the troop itself when it has none.
            if (n == 0) {
                const std::uint16_t cur = t.GetHexValue();
                points[0][0] = cur & 0xFF;
                points[0][1] = cur >> 8;
                n = 1;
            }
            // The pointer hex overwrites slot n, e.g. with two waypoints slots 0 and 1 are
            // waypoints and slot 2 takes the pointer hex; with none the troop's hex fills slot 0
            // and slot 1 takes it.
            points[n][0] = static_cast<std::uint8_t>(x);
            points[n][1] = static_cast<std::uint8_t>(y);
            TraceTroopRoute(e.troop, points, n, 2, n - 1);
        } else if (w >= 1 && w < n) {
            points[w][0] = static_cast<std::uint8_t>(x);
            points[w][1] = static_cast<std::uint8_t>(y);
            TraceTroopRoute(e.troop, points, w + 1, 2, w - 1);
        }
    }
    // Recorded only after a full pass, so an early return above retries the same hex on the next
    // move.
    lastDragHex[0] = static_cast<std::int16_t>(x);
    lastDragHex[1] = static_cast<std::int16_t>(y);
}

// With no selection the release closes a rubber band and returns the number of troops selected;
// with a selection it gives orders at the hex and returns IssueOrdersForSelection's result.
int MapViewContext::HandleMapButtonUp(std::uint32_t point, std::uint8_t country) {
    GameContext& g = Context();
    if (selection_.state == kSelectionNone) {
        if (!HasRubberBand()) return 0;
        const std::uint32_t anchor = GetRubberBandAnchor();
        std::int16_t a[2] = {Lo16(anchor), Hi16(anchor)};
        std::int16_t b[2] = {Lo16(point), Hi16(point)};
        PixelToMapHex(a);
        PixelToMapHex(b);
        // min and max make the rectangle independent of the drag's direction, e.g. anchor hex
        // (12,5) and release (8,9) give x 8 to 12 and y 5 to 9.
        const int x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
        const int y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
        // The selection holds forty troops: a larger rectangle keeps the first forty in troop
        // order.
        std::uint16_t troops[kSelectionCapacity];
        std::uint16_t hexes[kSelectionCapacity];
        int n = 0;
        auto& t = g.Troops();
        for (std::uint16_t i = 0; i < rules::kTroopTableLimit && n < kSelectionCapacity; ++i) {
            // Skips unused, memberless and off-map troops, other countries' troops, and troops
            // with the launched-part flag.
            if (!t.Select(i) || !t.GetRecord()->IsUsed() || !t.HasMembers() || !t.IsOnMap()) continue;
            if (t.GetCountry() != country || (t.GetStateFlags() & rules::kTroopLaunchedPart)) continue;
            const std::uint16_t hex = t.GetHexValue();
            const int hx = hex & 0xFF, hy = hex >> 8;
            if (hx < x0 || hx > x1 || hy < y0 || hy > y1) continue;
            troops[n] = i;
            hexes[n] = hex;
            ++n;
        }
        ResetRubberBand();
        // An empty band leaves the selection state as none.
        if (n > 0) {
            SelectTroops(troops, hexes, n);
            DrawVisibleHexes(0);
        }
        ResetRubberBand();
        return n;
    }
    int x = 0, y = 0;
    const std::uint16_t h = MapHexUnder(point, x, y);
    if (h == rules::kNoHex || !g.SelectHexInfoXY(x, y)) return 0;
    // The hex's troop index, possibly kNoTroopIndex, is passed as the order's target.
    const int result = IssueOrdersForSelection(g.GetHexTroopIndex(), h);
    DrawVisibleHexes(0);
    ResetRubberBand();
    return result;
}

// Replaces the selection with at most kSelectionCapacity troops; a negative count becomes 0.
// commandMask starts at kAllCommands and is ANDed with each troop's mask, so it keeps only
// commands every selected troop allows.
int MapViewContext::SelectTroops(const std::uint16_t* troops, const std::uint16_t* hexes, int count) {
    GameContext& g = Context();
    count = std::clamp(count, 0, kSelectionCapacity);
    selection_.count = static_cast<std::uint16_t>(count);
    selection_.commandMask = kAllCommands;
    for (int i = 0; i < count; ++i) {
        auto& e = selection_.entries[i];
        e.troop = troops[i];
        e.hex = hexes[i];
        e.reserved[0] = e.reserved[1] = kSpareSelectionWord;
        e.waypointIndex = kNoWaypoint;
        if (e.troop != rules::kNoTroop && g.Troops().Select(e.troop)) {
            // A route is built only for troops whose order has neither bit 0x800 nor bit 8 set.
            if (!(g.Troops().GetOrder() & (0x800 | 8))) BuildTroopRoute(e.troop, 0);
            selection_.commandMask &= GetTroopCommandMask(e.troop);
        }
    }
    // The buttons are updated even for an empty selection, which then gets kAllCommands.
    world_.Host().UpdateCommandButtons(selection_.commandMask, 1);
    // Only the first selected troop gets flag 8, the busy bit and an area computed from its stored
    // hex; ClearSelection clears the flag on that same entry.
    if (count > 0 && g.Troops().Select(selection_.entries[0].troop)) {
        g.Troops().SetFlag8();
        SetBusy(1);
        const std::uint16_t hex = selection_.entries[0].hex;
        rules::ContextRouteSearch search(g, rules::RouteInstance::Map);
        search->ComputeAreaFromHex(g, selection_.entries[0].troop, hex & 0xFF, hex >> 8, nullptr);
    }
    // The state becomes kSelectionMade even when count is 0.
    selection_.state = kSelectionMade;
    ResetRubberBand();
    lastDragHex[0] = lastDragHex[1] = -1;
    return 1;
}

void MapViewContext::ClearSelection() {
    GameContext& g = Context();
    // Flag 8 is cleared before the entries are reset, because entries[0] names the troop that
    // SelectTroops flagged.
    if (selection_.entries[0].troop != rules::kNoTroop &&
        g.Troops().Select(selection_.entries[0].troop)) {
        g.Troops().ClearFlag8();
    }
    // Every entry is reset, not only the first count of them.
    for (auto& e : selection_.entries) e = TroopSelectionEntry{};
    selection_.state = kSelectionNone;
    selection_.clickMode = kClickModeNone;
    selection_.commandMask = 0;
    selection_.count = 0;
    lastDragHex[0] = lastDragHex[1] = -1;
    ResetRubberBand();
    SetBusy(0);
}

void MapViewContext::ClearMarksAndRedraw() {
    Context().ClearAllHexMarksAndWords();
    RebuildRoutes();
    DrawVisibleHexes(0);
}

int MapViewContext::CancelSelection(std::uint16_t troop) {
    // Returns 0 when nothing is selected, so right-press handlers fall through to drag scrolling.
    // Otherwise it returns 1, but clears only for kNoTroop or the first selected troop, so any
    // other troop leaves the selection intact.
    if (selection_.state == kSelectionNone || selection_.count == 0) return 0;
    if (troop == rules::kNoTroop || troop == selection_.entries[0].troop) {
        ClearSelection();
        ClearMarksAndRedraw();
        selection_.commandMask = 0;
        // Mask 0 turns every command button off.
        world_.Host().UpdateCommandButtons(0, 1);
    }
    return 1;
}

bool MapViewContext::IsHexInMarkedRange(std::uint16_t hex) {
    GameContext& g = Context();
    // A hex that cannot be selected counts as out of range; otherwise mark bit 1 decides.
    return g.SelectHexInfoXY(hex & 0xFF, hex >> 8) && (g.GetHexMarks() & 1) != 0;
}

// Bit n of the mask allows command code n, e.g. 0x1001 sets bits 0 and 12, which any selectable
// troop gets. An unselectable troop, or an on-map hex that cannot be selected, gives 0.
std::uint16_t MapViewContext::GetTroopCommandMask(std::uint16_t troop) {
    GameContext& g = Context();
    auto& t = g.Troops();
    if (!t.Select(troop)) return 0;
    std::uint16_t mask = 0x1001;
    const std::uint16_t hex = t.GetHexValue();
    const bool onMap = (hex & 0xFF) < rules::kMapSize && (hex >> 8) < rules::kMapSize;
    if (onMap) {
        if (!g.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
        const std::uint8_t cls = g.GetHexTerrainClass(t.GetTroopAltitudeClass() == 3 ? 1 : 0);
        if (cls < rules::kMoveCostClasses) {
            const std::uint8_t m = t.GetRecord()->MoveCost(cls);
            // Move needs a move cost for the hex's terrain class other than 0 or 255 and a lowest
            // member fuel above it, e.g. cost 3 needs fuel of at least 4.
            if (m != 0 && m != 255 && rules::GetMinMemberFuel(t) > m) mask |= 0x0002;
        }
    }
    // The troop is reselected before each query so that each reads this troop, whatever the
    // previous helper left selected.
    t.Select(troop);
    if (rules::CanAttackClass(t, 0, 1)) mask |= 0x0004;
    t.Select(troop);
    const std::uint16_t flags = t.GetStateFlags();
    const std::uint16_t weapons = rules::GetWeaponClassMask(t);
    t.Select(troop);
    // Not while a fire order is pending, nor while its missile is out.
    if (!(flags & 0x400) && (weapons & 0xFF) && !(t.GetOrder() & rules::kActionFire) &&
        rules::EvaluateMemberWeapons(g, troop, 0xFF, 0, 0))
        mask |= 0x0008;
    t.Select(troop);
    if (rules::GetCapabilityFlags(t) & 0x40) mask |= 0x0010;
    t.Select(troop);
    if (!rules::IsFullySupplied(g, troop)) {
        t.Select(troop);
        if (rules::GetSupplyCapabilityBits(t) & 6) mask |= 0x0020;
    }
    t.Select(troop);
    // Boarding is offered only when move is allowed and every member passes AllMembersPass.
    if ((mask & 0x0002) && rules::AllMembersPass(t)) mask |= 0x0040;
    // Launch is offered as soon as FindCarriedTroop finds a troop for any n from 0 to 7.
    for (std::uint16_t n = 0; n < 8; ++n) {
        t.Select(troop);
        if (t.FindCarriedTroop(troop, n) != rules::kNoTroop) {
            mask |= 0x0080;
            break;
        }
    }
    t.Select(troop);
    // Class-1 attacks set bit 8 and also bit 2.
    if (rules::CanAttackClass(t, 1, 1)) mask |= 0x0104;
    t.Select(troop);
    if (rules::AnyMemberCanTransform(t)) mask |= 0x0200;
    if (onMap && g.SelectHexInfoXY(hex & 0xFF, hex >> 8)) {
        const std::uint16_t site = g.GetHexSiteIndex();
        t.Select(troop);
        // Arming needs a site on the troop's hex, kTroopCarrying clear and CanRearmMembersAtSite.
        if (site != rules::kNoSiteIndex && !(flags & rules::kTroopCarrying) &&
            rules::CanRearmMembersAtSite(t, g.Sites(), site))
            mask |= 0x0400;
    }
    // With state bits 0x300 clear, bit 11 needs a weapon in classes 0x7F00 that passes and a free
    // neighbour; a passing class-0x4000 weapon sets bits 11 and 13 without the neighbour check.
    if (!(flags & 0x300)) {
        if ((weapons & 0x7F00) && rules::EvaluateMemberWeapons(g, troop, 0x7F00, 0, 0) &&
            HasSeparationTarget(troop, weapons & 0x7F00))
            mask |= 0x0800;
        if ((weapons & 0x4000) && rules::EvaluateMemberWeapons(g, troop, 0x4000, 0, 0)) mask |= 0x2800;
    }
    return mask;
}

// True when some neighbouring on-map hex without a troop has a terrain class with a non-zero table
// entry. For classes of exactly 0x4000, every class except 3, 4, 5, 9, 10 and 12 is allowed;
// otherwise BuildClassMoveCostTable fills the table.
bool MapViewContext::HasSeparationTarget(std::uint16_t troop, std::uint16_t classes) {
    GameContext& g = Context();
    auto& t = g.Troops();
    if (!t.Select(troop)) return false;
    std::uint8_t table[rules::kMoveCostClasses] = {};
    if (classes == 0x4000) {
        std::fill(std::begin(table), std::end(table), 1);
        for (int k : {3, 4, 5, 9, 10, 12}) table[k] = 0;
    } else {
        // Where the separated unit of such a weapon can stand: its move costs by terrain class.
        rules::BuildClassMoveCostTable(t, table, 0, classes);
        t.Select(troop);
    }
    const std::uint16_t hex = t.GetHexValue();
    const int x = hex & 0xFF, y = hex >> 8;
    if (x >= rules::kMapSize || y >= rules::kMapSize) return false;
    // Here the mode is 2 for altitude class 3 and 1 otherwise.
    const int mode = t.GetTroopAltitudeClass() == 3 ? 2 : 1;
    rules::ContextRouteSearch search(g, rules::RouteInstance::Map);
    // When classes has no bit of 0x300, the troop's own hex must also be passable, with an entry
    // neither 0 nor 255.
    if (!(classes & 0x300)) {
        const std::uint8_t own = search->GetCellTerrain(x, y, mode);
        if (own >= rules::kMoveCostClasses || table[own] == 0 || table[own] == 255) return false;
    }
    rules::HexDescription around[6];
    g.GetNeighbourInfos(static_cast<std::uint16_t>(hex), around);
    for (const auto& n : around) {
        if (!n.IsOnMap() || n.troopIndex != rules::kNoTroop) continue;
        const std::uint8_t cls = search->GetCellTerrain(n.x, n.y, mode);
        if (cls < rules::kMoveCostClasses && table[cls] != 0) return true;
    }
    return false;
}

int MapViewContext::PlaceForceTroop(std::uint32_t point, std::uint8_t country, std::uint16_t troop) {
    if (troop == rules::kNoTroop) return 0;
    GameContext& g = Context();
    int x = 0, y = 0;
    if (MapHexUnder(point, x, y) == rules::kNoHex || !g.SelectHexInfoXY(x, y)) return 0;
    // Only hexes owned by country accept a placement.
    if (g.Hexes().GetCountry() != country) return 0;
    rules::ForceWorkspace workspace;
    rules::ForceCursor force(g.Tables(), 5, &workspace);
    // The slot is loaded, scratch mode ended, the edit made, the slot stored and scratch mode
    // begun again; RecoverForceTroop keeps the same order.
    force.LoadSlotToWork(country);
    rules::EndForceScratchMode(workspace);
    // The hex goes as a Pack32 x, y pair, not as the 16-bit hex value.
    rules::PlaceUnitOnMap(g, &workspace, country, troop, Pack32(x, y));
    force.StoreWorkToSlot(country);
    rules::BeginForceScratchMode(workspace);
    return 1;
}

int MapViewContext::RecoverForceTroop(std::uint32_t point, std::uint8_t country) {
    GameContext& g = Context();
    int x = 0, y = 0;
    const std::uint16_t h = MapHexUnder(point, x, y);
    if (h == rules::kNoHex || !g.SelectHexInfoXY(x, y)) return 0;
    const std::uint16_t t = g.GetHexTroopIndex();
    // Only a troop of the given country on the clicked hex can be taken back; the result is
    // RecoverTroopAtHex's.
    if (t == rules::kNoTroopIndex || !g.Troops().Select(t) || g.Troops().GetCountry() != country) return 0;
    rules::ForceWorkspace workspace;
    rules::ForceCursor force(g.Tables(), 5, &workspace);
    force.LoadSlotToWork(country);
    rules::EndForceScratchMode(workspace);
    const int result = rules::RecoverTroopAtHex(g, &workspace, h);
    force.StoreWorkToSlot(country);
    rules::BeginForceScratchMode(workspace);
    return result;
}

// Builds a context of its own over the world's tables. It refuses unused, memberless or off-map
// troops, a player without a country, and unallied troops the player cannot see, using the same
// mask test as PressOnMap. It then returns 1 only when the host's yes/no question on the active
// window is answered yes.
int ConfirmFollow(MapWorld& world, std::uint16_t troop) {
    rules::TableDirectory& tables = *world.tables;
    GameContext g(tables, MapContextEnv(world));
    auto& t = g.Troops();
    if (!t.Select(troop) || !t.GetRecord()->IsUsed() || !t.HasMembers() || !t.IsOnMap()) return 0;
    const std::uint8_t p = g.GetPlayerCountry();
    if (p >= rules::kCountryCount) return 0;
    const std::uint16_t seen = t.GetVisibilityMask();
    if (!rules::AreCountriesAllied(tables, t.GetCountry(), p) && !(seen & (1u << p)) &&
        !(seen & (1u << (4 + p))))
        return 0;
    return world.Host().Ask(ui::GetActiveWindow(), "この部隊に追従しますか", true) ? 1 : 0;
}

}  // namespace zv::mapview
