#pragma once

// The small tables that sum up the game for the player, each an MDI child: the camp window
// (kind CampInfoWnd: the four countries' players, corps, state, alliances, income and troop
// counts), the site window (SiteListWnd: sites and income by owner and site kind) and the
// troop-count window (TroopNumListWnd: troops by country and category). Each paints a
// template picture with its row labels and writes the figures over a copy of it.

#include <cstdint>
#include <string>

#include "platform/ui/WindowTypes.h"
#include "shell/FrameCommands.h"

namespace zv::panels {

struct PanelWorld;

// The refresh messages are the shell's WM_REFRESH_SITE_INFO, WM_REFRESH_CAMP_INFO and
// WM_REFRESH_TROOP_NUM (no parameters).

enum class InfoWindowClass { Camp, Site, TroopNum, UnitKind, LandList };

// Registers the class (light grey background); true when it exists afterwards.
bool RegisterInfoWindowClass(InfoWindowClass which);

// Create the window in the MDI client (registering its class), record it in its registry
// slot and paint it once. Hidden unless `show`; none without an installed panels' world.
ui::Hwnd CreateCampInfoWindow(ui::Hwnd mdiClient, bool show);
ui::Hwnd CreateSiteInfoWindow(ui::Hwnd mdiClient, bool show);
ui::Hwnd CreateTroopNumWindow(ui::Hwnd mdiClient, bool show);
// The unit-kind and terrain lists; their close request asks the frame with IDM_UNIT_KIND_LIST / IDM_LAND_LIST.
ui::Hwnd CreateUnitKindWindow(ui::Hwnd mdiClient, bool show);
ui::Hwnd CreateLandListWindow(ui::Hwnd mdiClient, bool show);

constexpr int IDC_UNIT_KIND_LIST = 10500;
constexpr int IDC_LAND_LIST = 10501;
constexpr int IDM_UNIT_KIND_LIST = shell::kCmdUnitKindList;
constexpr int IDM_LAND_LIST = shell::kCmdLandList;

// Registration of the two lists (0 unit kinds, 1 terrain).
bool RegisterInfoListClass(int which);

// The camp window's rows of country c in the world as text (Shift-JIS) and colour; empty texts
// for a country that does not select.
struct CampRow {
    std::string text;
    std::uint32_t color = 0x808080;
};
CampRow CampPlayerText(const PanelWorld& world, int country);
CampRow CampParticipantText(const PanelWorld& world, int country);
CampRow CampCorpsText(const PanelWorld& world, int country);
CampRow CampStateText(const PanelWorld& world, int country);
CampRow CampIncomeText(const PanelWorld& world, int country);
CampRow CampTroopCountText(const PanelWorld& world, int country);

}  // namespace zv::panels
