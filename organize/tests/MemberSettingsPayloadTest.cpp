// The 38 bytes the weapon exchange sends with its order: five bytes per formation slot (pack,
// the two attack and the two defence settings), then the current formation's five settings in
// their order, the formation, the troop's slot byte and a zero. Every value here differs, so a
// byte read from the wrong field or written to the wrong place shows.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "organize/TroopInfoDialog.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/testing/MapBuilder.h"

namespace zv::organize {
namespace {

TEST(MemberSettingsPayload, EachByteSitsAtItsOffset) {
    rules::TableDirectory tables;
    ASSERT_TRUE(tables.LoadAllTables(ZV_PROGRAM_DIR "/")) << tables.LastError();
    rules::UnitInfoCursor units(tables);
    int unit = -1;
    for (int u = 0; u < 400 && unit < 0; ++u)
        if (units.Select(u)) unit = u;
    ASSERT_GE(unit, 0);
    rules::testing::MapBuilder map(tables, 0);
    map.Country(0);
    const std::uint16_t troop = map.AddTroop(0, 4, 4, {unit, unit, unit, unit, unit, unit});
    ASSERT_NE(troop, rules::kNoTroop);

    rules::TroopCursor t(tables);
    ASSERT_TRUE(t.Select(troop));
    // Formation 2 is the current one, over the same members; the others hold other settings.
    rules::TroopRecord& r = *t.GetRecord();
    const int from = r.CurrentFormation();
    for (int f = 0; f < rules::kTroopFormationCount; ++f) {
        for (int s = 0; s < 6; ++s) r.Formation(f).SetMemberMap(s, r.Formation(from).MemberMap(s));
        for (int k = 0; k < 5; ++k) r.Formation(f).SetSetting(k, std::uint8_t(0xE0 + 8 * f + k));
    }
    t.SetCurrentFormation(2);
    t.SetSlotByte(0x5A);
    for (int s = 0; s < 6; ++s) {
        t.SetMemberPack(s, std::uint8_t(0x10 + s));
        t.SetMemberByte22(s, 0, std::uint8_t(0x20 + s));
        t.SetMemberByte22(s, 1, std::uint8_t(0x30 + s));
        t.SetMemberByte24(s, 0, std::uint8_t(0x40 + s));
        t.SetMemberByte24(s, 1, std::uint8_t(0x50 + s));
    }

    const std::array<std::uint8_t, 38> block = BuildMemberSettingsPayload(t);
    std::array<std::uint8_t, 38> expected{};
    for (int s = 0; s < 6; ++s) {
        expected[std::size_t(5 * s + 0)] = std::uint8_t(0x10 + s);
        expected[std::size_t(5 * s + 1)] = std::uint8_t(0x20 + s);
        expected[std::size_t(5 * s + 2)] = std::uint8_t(0x30 + s);
        expected[std::size_t(5 * s + 3)] = std::uint8_t(0x40 + s);
        expected[std::size_t(5 * s + 4)] = std::uint8_t(0x50 + s);
    }
    // Formation 2's settings 236-240, in that order.
    for (int k = 0; k < 5; ++k) expected[std::size_t(30 + k)] = std::uint8_t(0xE0 + 16 + k);
    expected[35] = 2;
    expected[36] = 0x5A;
    expected[37] = 0;
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(int(block[i]), int(expected[i])) << "byte " << i;
}

}  // namespace
}  // namespace zv::organize
