#pragma once

// The private messages of WindowMessages.h with what they carry (ui::PrivateMessage): senders
// pack and receivers' handlers unpack through these declarations, so neither casts a parameter.
// A message gets its line here when the module of its receiving windows moves to ui::WindowBase
// and ui::DialogBase; its number stays in WindowMessages.h. This header lies below every window
// module, so a sender anywhere above the shell uses the same declaration as the receiver.

#include <cstdint>

#include "platform/ui/PrivateMessage.h"
#include "shell/WindowMessages.h"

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

// Skinned controls to their parent.
using SkinPackClicked = ui::PrivateMessage<WM_SKIN_PACK_CLICKED, int>;      // control id
using SkinLandChanged = ui::PrivateMessage<WM_SKIN_LAND_CHANGED, int>;      // control id
using SkinButtonClicked = ui::PrivateMessage<WM_SKIN_BUTTON_CLICKED, int>;  // control id
using SkinBarMoved = ui::PrivateMessage<WM_SKIN_BAR_POS, int, int>;         // position, control id
using SkinListSelected = ui::PrivateMessage<WM_SKIN_LIST_SELECTED, int, int>;    // item, control id
using SkinComboSelected = ui::PrivateMessage<WM_SKIN_COMBO_SELECTED, int, int>;  // item, control id

}  // namespace zv::msg
