/*
 * Moves game state between the live tables and their shadow copies, and fingerprints the shadow
 * set. The snapshot copies whole tables. The step copy writes the shadow sites and most of each
 * shadow troop record back to the live tables.
 */
#include "rules/context/ShadowTables.h"

#include <cstring>

#include "rules/records/TroopRecord.h"

namespace zv::rules {

// Works by index from Site to Force, so the live tables must stay contiguous and ShadowOf must map
// each one to its copy.
void SnapshotGameBlocks(TableDirectory& tables) {
    for (int id = ToIndex(TableId::Site); id <= ToIndex(TableId::Force); ++id) {
        const auto live = static_cast<TableId>(id);
        tables.CopyTable(live, ShadowOf(live));
    }
}

// The site table is copied whole. Each troop record is copied in two pieces, skipping the bytes
// from kVisibility up to kCommandByte, so the live troop keeps its own values for that range.
void CopyStepStateToLive(TableDirectory& tables) {
    tables.CopyTable(TableId::ShadowSite, TableId::Site);
    std::uint8_t* live = tables.GetTableBase(TableId::Troop);
    const std::uint8_t* steps = tables.GetTableBase(TableId::ShadowTroop);
    for (std::size_t t = 0; t < kTroopTableLimit; ++t) {
        std::uint8_t* to = live + t * kTroopRecordSize;
        const std::uint8_t* from = steps + t * kTroopRecordSize;
        std::memcpy(to, from, TroopRecord::kVisibility);
        std::memcpy(to + TroopRecord::kCommandByte, from + TroopRecord::kCommandByte,
                    kTroopRecordSize - TroopRecord::kCommandByte);
    }
}

// The order of the tables is part of the hash: the same bytes in another order give a different
// value.
std::uint64_t HashShadowTables(const TableDirectory& tables) {
    return tables.HashTables({TableId::ShadowSite, TableId::ShadowTroop, TableId::ShadowHex,
                              TableId::ShadowHexInfo, TableId::ShadowCountry,
                              TableId::ShadowScenarioHeader, TableId::ShadowForce});
}

}  // namespace zv::rules
