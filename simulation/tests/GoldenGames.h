#pragma once

#include <cstdint>

// Computer-only games that must play the same way whatever is done to make the step faster: the
// default map, the seed, the clock steps played and the table hash after them
// (HeadlessGame's Tables().HashLiveTables()). The simulation tests check the hashes; the step
// benchmark plays the same games. When a rule change alters play on purpose, take the new hashes
// with `zvsim run --map MAP --seed SEED --minutes STEPS --computer-all`.
namespace zv::sim::golden {

struct GoldenGame {
    const char* map;
    std::uint32_t seed;
    int steps;
    std::uint64_t hash;
};

inline constexpr GoldenGame kGoldenGames[] = {
    {"MAP00001.ddm", 21, 900, 0xb350edff37bba62a},
    {"MAP00002.ddm", 22, 900, 0x5537e77ea13521ce},
    {"MAP00003.ddm", 23, 900, 0xa10735ce648e89b2},
    {"MAP00004.ddm", 24, 900, 0x67cfd4776872f28f},
};

}  // namespace zv::sim::golden
