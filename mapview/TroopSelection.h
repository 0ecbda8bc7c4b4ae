#pragma once

// The one selection of troops the map windows of a world share (MapWorld::selection): up to 40
// troops with their hexes, what a press with troops selected started, and the command mask.

#include <array>
#include <cstdint>

#include "rules/records/TroopRecord.h"

namespace zv::mapview {

inline constexpr int kSelectionCapacity = 40;

// An entry's waypoint index while its troop's press was on none of its waypoints; as the
// limit of rules::CanAddWaypoint: no limit.
inline constexpr std::uint16_t kNoWaypoint = 0xFFFF;
// The spare words of an entry, kept all ones.
inline constexpr std::uint16_t kSpareSelectionWord = 0xFFFF;
// The command mask before any troop narrowed it: every command.
inline constexpr std::uint16_t kAllCommands = 0xFFFF;

struct TroopSelectionEntry {
    std::uint16_t troop = rules::kNoTroop;
    std::uint16_t hex = rules::kNoHex;
    std::uint16_t reserved[2] = {kSpareSelectionWord, kSpareSelectionWord};
    std::uint16_t waypointIndex = kNoWaypoint;
};

// What a press on the map with troops selected started (TroopSelection::clickMode).
inline constexpr std::int16_t kClickModeNone = 0;
inline constexpr std::int16_t kClickModeOrder = 1;      // an order, its code taken on release
inline constexpr std::int16_t kClickModeWaypoint = 15;  // a waypoint dragged (order 15)

// TroopSelection::state.
inline constexpr std::int16_t kSelectionNone = 0;
inline constexpr std::int16_t kSelectionMade = 1;
inline constexpr std::int16_t kSelectionPressed =
    2;  // the button went down on the map with troops selected

// The one selection of the program, shared by every map window.
struct TroopSelection {
    std::array<TroopSelectionEntry, kSelectionCapacity> entries{};
    std::int16_t state = kSelectionNone;
    std::uint16_t count = 0;
    std::int16_t clickMode = 0;  // kClickMode*, or the code of the order the release gives
    std::uint16_t commandMask = 0;
};

}  // namespace zv::mapview
