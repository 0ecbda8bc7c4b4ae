#pragma once

// The private messages of WindowMessages.h with what they carry (ui::PrivateMessage): senders
// pack and receivers' handlers unpack through these declarations, so neither casts a parameter.
// A message gets its line here when the module of its receiving windows moves to ui::WindowBase
// and ui::DialogBase; its number stays in WindowMessages.h. This header lies below every window
// module, so a sender anywhere above the shell uses the same declaration as the receiver.

#include <cstdint>

#include "platform/ui/PrivateMessage.h"
#include "shell/WindowMessages.h"

namespace zv::fw {
class Dib;
}

namespace zv::msg {

// The organisation windows.
// To the troop display windows: show the troop and page of their dialog afresh.
using TroopInfoRefresh = ui::PrivateMessage<WM_TROOP_INFO_REFRESH>;
// To a drag source: what it gave away was dropped on the trash box; the drag's payload or null,
// valid during the call.
using OrganizeDiscard = ui::PrivateMessage<WM_ORGANIZE_DISCARD, ui::Unused, const void*>;
// To the deployment dialog, from its map: troops went onto the map or came back.
using PlacementChanged = ui::PrivateMessage<WM_ORGANIZE_PLACEMENT_CHANGED>;
// To the corps list of the set-up pages: no corps chosen.
using CorpsListClear = ui::PrivateMessage<WM_CORPS_LIST_CLEAR>;
// From the corps list to its set-up page: the entry of the clicked row (-1 for none).
using CorpsChosen = ui::PrivateMessage<WM_CORPS_CHOSEN, int>;

// The set-up container and its pages.
// To the container from a page: show page `to` after hiding page `from` (255 as `to`: the set-up
// is done; as `from`: nothing to hide).
using SetupNextPage = ui::PrivateMessage<WM_SETUP_NEXT_PAGE, std::uint8_t, std::uint8_t>;
// The same backwards: to the title (the road's pages go) or, 255, out of the program.
using SetupPrevPage = ui::PrivateMessage<WM_SETUP_PREV_PAGE, std::uint8_t, std::uint8_t>;
// To the container: the title starts (true: a lobby started the program; its participant block,
// may be 0).
using TitleStart = ui::PrivateMessage<WM_TITLE_START, bool, ui::LParam>;
// To a page from its container: show it and start its work, or hide it and stop.
using SetupPageShow = ui::PrivateMessage<WM_SHOW_PAGE, bool>;
// To the title page: start or stop counting the idle seconds.
using TitleIdleStart = ui::PrivateMessage<WM_TITLE_IDLE_START>;
using TitleIdleStop = ui::PrivateMessage<WM_TITLE_IDLE_STOP>;
// To the sessions page: a status of the session browser and its text (may be null).
using SessionBrowserStatus = ui::PrivateMessage<WM_SESSION_BROWSER, int, const char*>;
// To the countries page: the player's turn to choose; everybody has chosen.
using SettingTurn = ui::PrivateMessage<WM_SETTING_TURN>;
using SettingsComplete = ui::PrivateMessage<WM_SETTINGS_COMPLETE>;

// The map windows (mapview/): the game map, the organisation and demonstration maps and the
// editor's map; the overview.
// The hex (x, y) to centre the view on.
using MapCenter = ui::PrivateMessage<WM_MAP_CENTER, ui::Point>;
// Repaint from the current tables; the organisation map takes the country it shows.
using MapRebuild = ui::PrivateMessage<WM_MAP_REBUILD, int>;
using MapTickRedraw = ui::PrivateMessage<WM_MAP_TICK_REDRAW>;
// The organisation map's troop to place and its country.
using MapSetPlacementTroop =
    ui::PrivateMessage<WM_MAP_SET_PLACEMENT_TROOP, std::uint16_t, std::uint8_t>;
// The visible rectangle (x, y, columns, rows): filled in, and set.
using MapQueryView = ui::PrivateMessage<WM_MAP_QUERY_VIEW, ui::Unused, std::int32_t*>;
using SetViewRect = ui::PrivateMessage<WM_SET_VIEW_RECT, ui::Unused, const std::int32_t*>;
// The selection's orders against the troop (the command window's click on it).
using MapCommand = ui::PrivateMessage<WM_MAP_COMMAND, std::uint16_t>;
// A display setting and its stored value.
using MapDisplaySetting = ui::PrivateMessage<WM_MAP_DISPLAY_SETTING, int, int>;
// The troop left the map; 0 when it ended the selection.
using MapTroopRemoved = ui::PrivateMessage<WM_MAP_TROOP_REMOVED, std::uint16_t>;
// A fight's animation: the kind in bits 0-7 and the hex in bits 16-31; the two troops.
using MapFireAnimation = ui::PrivateMessage<WM_MAP_FIRE_ANIMATION, std::uint32_t, std::uint32_t>;
// The overview's size from the settings (how: 0, or kGraspNextSize to step it on first), and its
// picture afresh.
using GraspResize = ui::PrivateMessage<WM_GRASP_RESIZE, ui::Unused, std::int16_t>;
using GraspRebuild = ui::PrivateMessage<WM_GRASP_REBUILD>;

// Skinned controls to their parent.
using SkinPackClicked = ui::PrivateMessage<WM_SKIN_PACK_CLICKED, int>;      // control id
using SkinLandChanged = ui::PrivateMessage<WM_SKIN_LAND_CHANGED, int>;      // control id
using SkinButtonClicked = ui::PrivateMessage<WM_SKIN_BUTTON_CLICKED, int>;  // control id
using SkinBarMoved = ui::PrivateMessage<WM_SKIN_BAR_POS, int, int>;         // position, control id
using SkinListSelected = ui::PrivateMessage<WM_SKIN_LIST_SELECTED, int, int>;    // item, control id
using SkinComboSelected = ui::PrivateMessage<WM_SKIN_COMBO_SELECTED, int, int>;  // item, control id

// To the skinned controls. The parent's background picture, copied behind the control.
using SkinSetBackground = ui::PrivateMessage<WM_SKIN_SET_BACKGROUND, ui::Unused, fw::Dib*>;
// Which button (pack strip, land grid: -1 all; the other controls ignore it), on (1) or off (0).
using SkinEnable = ui::PrivateMessage<WM_SKIN_ENABLE, int, int>;
using SkinRedraw = ui::PrivateMessage<WM_SKIN_REDRAW>;
using SkinGetSelection = ui::PrivateMessage<WM_SKIN_GET_SELECTION>;           // answers the button
using SkinSetSelection = ui::PrivateMessage<WM_SKIN_SET_SELECTION, int>;      // button
using SkinSetValue = ui::PrivateMessage<WM_SKIN_SET_VALUE, int, int>;         // value, selector
using SkinGetValue = ui::PrivateMessage<WM_SKIN_GET_VALUE, ui::Unused, int>;  // selector
using SkinShow = ui::PrivateMessage<WM_SKIN_SHOW, int>;                       // ShowWindow command
using SkinClear = ui::PrivateMessage<WM_SKIN_CLEAR>;
// The list: the item whose row height is set, then the Shift-JIS text; the list's scroll bar:
// the rows the list shows (no text).
using SkinAddItem = ui::PrivateMessage<WM_SKIN_ADD_ITEM, int, const char*>;
using SkinSelectItem = ui::PrivateMessage<WM_SKIN_SELECT_ITEM, int>;  // item (tells the parent)
using SkinSetCurSel = ui::PrivateMessage<WM_SKIN_SET_CURSEL, int>;    // item
using SkinGetCurSel = ui::PrivateMessage<WM_SKIN_GET_CURSEL>;
using SkinSetTop = ui::PrivateMessage<WM_SKIN_SET_TOP, int>;  // the list's first row shown
using SkinGetTop = ui::PrivateMessage<WM_SKIN_GET_TOP>;

}  // namespace zv::msg
