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
