#pragma once

// Small questions on a game context that the rules and the simulation ask in many places.

#include <cstdint>

#include "rules/context/GameContext.h"
#include "rules/context/RuleHelpers.h"

namespace zv::rules {

// Selects the hex record of a hex as the records hold it (x in the low byte, y in the high
// byte); false when it names no cell.
inline bool SelectHex(GameContext& ctx, std::uint16_t hex) {
    return ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8) != 0;
}

// Country a allied with b in the context's country table (a's mask decides).
inline bool Allied(GameContext& ctx, std::uint8_t a, std::uint8_t b) {
    return AreCountriesAllied(ctx.Tables(), a, b, ctx.GetTableSet().country) != 0;
}

// A move cost a troop can pay: 0 and 255 mark terrain it cannot enter.
inline bool IsCostPassable(std::uint8_t cost) {
    return cost != 0 && cost != 255;
}

}  // namespace zv::rules
