#pragma once

// The private messages of WindowMessages.h with what they carry (ui::PrivateMessage): senders
// pack and receivers' handlers unpack through these declarations, so neither casts a parameter.
// A message gets its line here when the module of its receiving windows moves to ui::WindowBase
// and ui::DialogBase; its number stays in WindowMessages.h. This header lies below every window
// module, so a sender anywhere above the shell uses the same declaration as the receiver.

#include <cstddef>
#include <cstdint>

#include "platform/ui/PrivateMessage.h"
#include "shell/WindowMessages.h"

namespace zv::fw {
class Dib;
}
namespace zv::rules {
struct NewsRecord;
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

// The game's panels, news, fight, list and information windows.
// To the news and result windows: forget every record; list a copy of one.
using NewsClear = ui::PrivateMessage<WM_NEWS_CLEAR>;
using NewsAdd = ui::PrivateMessage<WM_NEWS_ADD, ui::Unused, const rules::NewsRecord*>;
// To the news window: its records into table 26 from the first slot on; which list it shows
// (true: the empty one of a spectator or a fallen country).
using NewsStore = ui::PrivateMessage<WM_NEWS_STORE, std::size_t, std::uint8_t*>;
using NewsShow = ui::PrivateMessage<WM_NEWS_SHOW, bool>;
// To the result window: the player's 44-byte figures; shown (1) or hidden (0) as its show flag
// allows; the show flag itself (1: shown unless the frame is minimised, 2: hidden until then).
using ResultSetData = ui::PrivateMessage<WM_RESULT_SET_DATA, ui::Unused, const std::uint8_t*>;
using ResultShow = ui::PrivateMessage<WM_RESULT_SHOW, ui::Unused, int>;
using ResultActivate = ui::PrivateMessage<WM_RESULT_ACTIVATE, ui::Unused, int>;
// To the camp, site and troop-count windows: their figures afresh.
using CampInfoRefresh = ui::PrivateMessage<WM_REFRESH_CAMP_INFO>;
using SiteInfoRefresh = ui::PrivateMessage<WM_REFRESH_SITE_INFO>;
using TroopNumRefresh = ui::PrivateMessage<WM_REFRESH_TROOP_NUM>;
// The fight windows. To the manager and its panes: the battle record to play (valid during the
// call). To the manager: 1 while the fight plays; its panes above the game (below an open
// dialog) or back among the others; a pane's state (pane index, 0 finished).
using FightData = ui::PrivateMessage<WM_FIGHT_DATA, ui::Unused, const std::uint8_t*>;
using FightBegin = ui::PrivateMessage<WM_FIGHT_BEGIN>;
using FightRaise = ui::PrivateMessage<WM_FIGHT_RAISE>;
using FightLower = ui::PrivateMessage<WM_FIGHT_LOWER>;
using FightPaneState = ui::PrivateMessage<WM_PANEL_RELAY, int, int>;
// To a fight pane: its manager.
using FightPaneManager = ui::PrivateMessage<WM_PANEL_RELAY, ui::Unused, ui::Hwnd>;
// To the unit contents popup: show it at the screen point (or hide it).
using UnitContentsShow = ui::PrivateMessage<WM_SHOW_UNIT_CONTENTS, ui::Unused, ui::Point>;
// The panel column (the panel manager) and its panels. To the manager: lay the panels out; to a
// panel: draw again.
using LayoutPanels = ui::PrivateMessage<WM_LAYOUT_PANELS>;
// To the manager, which passes each on to its panel: the troop the unit panel shows (1: the
// troop is gone, forget it if shown); the terrain panel's cell (the troop; the land kind in the
// high word, the site owner in the low); the pause panel's waited-for players; the message
// panel's line (Shift-JIS, valid during the call); the clock ticked; the link quality (0-3).
using PanelShowTroop = ui::PrivateMessage<WM_PANEL_SHOW_TROOP, std::uint16_t, int>;
using PanelShowCell = ui::PrivateMessage<WM_PANEL_SHOW_CELL, std::uint16_t, std::uint32_t>;
using PanelWaitMask = ui::PrivateMessage<WM_PANEL_WAIT_MASK, std::uint16_t>;
using PanelMessage = ui::PrivateMessage<WM_PANEL_MESSAGE, ui::Unused, const char*>;
using PanelClock = ui::PrivateMessage<WM_PANEL_CLOCK>;
using PanelLinkQuality = ui::PrivateMessage<WM_PANEL_LINK_QUALITY, int>;
// The same news as each panel takes it from the manager.
using UnitPanelTroop = ui::PrivateMessage<WM_PANEL_RELAY, std::uint16_t, int>;
using TerrainPanelCell = ui::PrivateMessage<WM_PANEL_RELAY, std::uint16_t, std::uint32_t>;
using PausePanelWaitMask = ui::PrivateMessage<WM_PANEL_RELAY, std::uint16_t>;
using MessagePanelText = ui::PrivateMessage<WM_PANEL_RELAY, ui::Unused, const char*>;
using SpeedPanelLinkQuality = ui::PrivateMessage<WM_SET_LINK_QUALITY, int>;
// To the speed panel: its game speed (answered); the speed to hold (a new game); the speed the
// host runs the game at (shown, not kept).
using GetGameSpeed = ui::PrivateMessage<WM_GET_GAME_SPEED>;
using SetGameSpeed = ui::PrivateMessage<WM_SET_GAME_SPEED, int>;
using ShowHostSpeed = ui::PrivateMessage<WM_SHOW_HOST_SPEED, int>;
// To the HQ window: the map window's view afresh (answers 1); the same after a move (non-zero:
// the whole miniature; else the hex, x and y, that changed); the view rectangle (x, y, width,
// height) to show. Answers 0 before the miniature is set up.
using HqRebuild = ui::PrivateMessage<WM_MAP_REBUILD>;
using HqViewRect = ui::PrivateMessage<WM_HQ_VIEW_RECT, int, const std::int16_t*>;
using HqSetViewRect = ui::PrivateMessage<WM_SET_VIEW_RECT, ui::Unused, const std::int32_t*>;
// To the troop list and the helper window: the troops afresh (answers 1).
using TroopListRefresh = ui::PrivateMessage<WM_REFRESH_TROOP_LIST>;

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

// The frame (shell/game). The chosen game starts (true: from a saved game); the play of a
// network game begins; the game ends (the winners in bits 0-7, the losers in bits 16-23; non-zero:
// the time ran out), now or once nothing of the game is in front (the same values).
using StartGame = ui::PrivateMessage<WM_START_GAME, bool>;
using BeginPlay = ui::PrivateMessage<WM_BEGIN_PLAY>;
using GameOver = ui::PrivateMessage<WM_GAME_OVER, std::uint32_t, int>;
using DelayedGameOver = ui::PrivateMessage<WM_DELAYED_GAME_OVER, std::uint32_t, int>;
// The country whose defeat the player is told of; back to the title (the frame's 40118 with
// this lParam: non-zero, already confirmed).
using DelayedDefeatDialog = ui::PrivateMessage<WM_DELAYED_DEFEAT_DIALOG, int>;
using DelayedReturnToTitle = ui::PrivateMessage<WM_DELAYED_RETURN_TO_TITLE, ui::Unused, ui::LParam>;
// The program ends (the frame's own quit, without asking).
using ExitGame = ui::PrivateMessage<WM_EXIT_GAME>;
// The music: kMusicOpen (with the file's path, valid during the call), kMusicPlay, kMusicPause,
// kMusicClose.
using MusicControl = ui::PrivateMessage<WM_MUSIC_CONTROL, std::uintptr_t, const char*>;
// A session manager's event (its code and record, valid during the call); the session's events
// go to the frame again.
using NetworkEvent = ui::PrivateMessage<WM_NETWORK_EVENT, std::uint32_t, const void*>;
using SetNetworkTarget = ui::PrivateMessage<WM_SET_NETWORK_TARGET>;
// An alliance proposal waits to be asked; the answer notice to show (its text's index).
using AllianceProposal = ui::PrivateMessage<WM_ALLIANCE_PROPOSAL>;
using AllianceAnswer = ui::PrivateMessage<WM_ALLIANCE_ANSWER, int>;

// To the chat panel: its controls on (non-zero) or off, and its recipient boxes, all checked:
// 0 those of the people who can read the line, 1 none (a spectator's), 2 and above left as they
// are.
using ChatSetMode = ui::PrivateMessage<WM_CHAT_SET_MODE, int, int>;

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
