#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules/files/RecordCheck.h"
#include "rules/records/MapRecords.h"
#include "rules/testing/MapBuilder.h"
#include "rules/testing/RuleTableWriter.h"

namespace zv::rules {
namespace {

// The impossible findings on one field of a map troop.
int ImpossibleOnField(const TableDirectory& tables, const TroopRecord& troop,
                      const std::string& field) {
    FileFindings findings;
    CheckTroopRecord(tables, troop, "troop", false, 0, findings);
    int n = 0;
    for (const FileFinding& f : findings) {
        if (f.level == kImpossible && f.text.find(", " + field + ": ") != std::string::npos) ++n;
    }
    return n;
}

// A troop faces one of the six hex directions 0-5 and holds the altitude class 1-5 of a unit
// (0 before it has one): the last of each is taken, the next refused.
TEST(TroopRecordBounds, FacingAndAltitudeClassAtTheirLastValueAndOneBeyond) {
    TableDirectory tables;
    testing::RuleTableWriter::Basic().InstallInto(tables);
    testing::MapBuilder map(tables, 0);
    map.Country(0);
    const std::uint16_t t = map.AddTroop(0, 4, 4, {0});
    ASSERT_EQ(t, 0);
    TroopRecord troop = *TroopAt(tables.GetTableBase(TableId::Troop), t);

    struct Case {
        const char* field;
        std::size_t offset;
        std::uint8_t value;
        int impossible;
    };
    const Case cases[] = {
        {"facing", TroopRecord::kCommandByte, 0, 0},
        {"facing", TroopRecord::kCommandByte, 5, 0},
        {"facing", TroopRecord::kCommandByte, 6, 1},
        {"altitude class", TroopRecord::kAltitudeClass, 0, 0},
        {"altitude class", TroopRecord::kAltitudeClass, 1, 0},
        {"altitude class", TroopRecord::kAltitudeClass, 5, 0},
        {"altitude class", TroopRecord::kAltitudeClass, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        TroopRecord r = troop;
        r.bytes[c.offset] = c.value;
        EXPECT_EQ(ImpossibleOnField(tables, r, c.field), c.impossible);
    }
}

// The organisation's attack settings (攻撃, 要撃, 回避) and defence settings (迎撃, 回避), or none
// (255), in either row, of a member present or one removed in a fight: the last of each is taken,
// the next refused, as is 254 beside the none.
TEST(TroopRecordBounds, MemberSettingsAtTheirLastValueAndOneBeyond) {
    TableDirectory tables;
    testing::RuleTableWriter::Basic().InstallInto(tables);
    testing::MapBuilder map(tables, 0);
    map.Country(0);
    const std::uint16_t t = map.AddTroop(0, 4, 4, {0});
    ASSERT_EQ(t, 0);
    const TroopRecord troop = *TroopAt(tables.GetTableBase(TableId::Troop), t);
    ASSERT_TRUE(troop.Member(0).IsPresent());
    ASSERT_FALSE(troop.Member(5).IsPresent());
    FileFindings before;
    CheckTroopRecord(tables, troop, "troop", false, 0, before);

    struct Case {
        std::size_t setting;  // kAttack or kDefence
        std::uint8_t value;
        bool taken;
    };
    const Case cases[] = {
        {TroopMember::kAttack, 0, true},    {TroopMember::kAttack, 2, true},
        {TroopMember::kAttack, 3, false},   {TroopMember::kAttack, 8, false},
        {TroopMember::kAttack, 254, false}, {TroopMember::kAttack, 255, true},
        {TroopMember::kDefence, 1, true},   {TroopMember::kDefence, 2, false},
        {TroopMember::kDefence, 9, false},  {TroopMember::kDefence, 255, true},
    };
    for (const Case& c : cases)
        for (const int m : {0, 5})
            for (const int row : {0, 1}) {
                const char* what = c.setting == TroopMember::kAttack ? "attack" : "defence";
                SCOPED_TRACE(std::string(what) + " " + std::to_string(c.value) + " member " +
                             std::to_string(m) + " row " + std::to_string(row));
                TroopRecord r = troop;
                r.Member(m).bytes[c.setting + static_cast<std::size_t>(row)] = c.value;
                FileFindings findings;
                CheckTroopRecord(tables, r, "troop", false, 0, findings);
                const std::string text = "member " + std::to_string(m) + ": " + what +
                                         " setting " + std::to_string(c.value) + " of row " +
                                         std::to_string(row);
                int found = 0;
                for (const FileFinding& f : findings)
                    if (f.level == kImpossible && f.text.find(text) != std::string::npos) ++found;
                EXPECT_EQ(found, c.taken ? 0 : 1);
                EXPECT_EQ(findings.size(), before.size() + (c.taken ? 0u : 1u)) << "no other";
            }
}

// Names and texts of every file: a control character, DEL among them, is no text; the printable
// ASCII range and Shift-JIS bytes are; line breaks only where a field takes several lines.
TEST(TroopRecordBounds, NamesRefuseControlCharactersAndDel) {
    struct Case {
        std::string text;
        bool lineBreaks;
        bool shown;
    };
    const Case cases[] = {
        {"Type-A", false, true},
        {" ~", false, true},
        {"\x82\xa0", false, true},
        {"A\x1f", false, false},
        {"A\x7f", false, false},
        {"\x7f", true, false},
        {"A\r\nB", true, true},
        {"A\r\nB", false, false},
        {"A\x1b[31m", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint8_t field[16] = {};
        std::memcpy(field, c.text.data(), c.text.size());
        EXPECT_EQ(IsShownText(field, sizeof field, false, c.lineBreaks), c.shown);
    }
    // A formation's name is such a name.
    TableDirectory tables;
    testing::RuleTableWriter::Basic().InstallInto(tables);
    testing::MapBuilder map(tables, 0);
    map.Country(0);
    const std::uint16_t t = map.AddTroop(0, 4, 4, {0});
    TroopRecord r = *TroopAt(tables.GetTableBase(TableId::Troop), t);
    EXPECT_EQ(ImpossibleOnField(tables, r, "formation 1 name"), 0);
    r.Formation(1).bytes[TroopFormation::kName + 3] = 0x7F;
    EXPECT_EQ(ImpossibleOnField(tables, r, "formation 1 name"), 1);
    r.Formation(1).bytes[TroopFormation::kName + 3] = 0x07;
    EXPECT_EQ(ImpossibleOnField(tables, r, "formation 1 name"), 1);
}

}  // namespace
}  // namespace zv::rules
