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

// A member's attack and defence settings, in either row, of a member present or one removed in a
// fight: every byte is taken (the corps file's fields beyond its kind are not checked).
TEST(TroopRecordBounds, MemberSettingsTakeEveryByte) {
    TableDirectory tables;
    testing::RuleTableWriter::Basic().InstallInto(tables);
    testing::MapBuilder map(tables, 0);
    map.Country(0);
    const std::uint16_t t = map.AddTroop(0, 4, 4, {0});
    ASSERT_EQ(t, 0);
    const TroopRecord troop = *TroopAt(tables.GetTableBase(TableId::Troop), t);
    ASSERT_TRUE(troop.Member(0).IsPresent());
    ASSERT_FALSE(troop.Member(5).IsPresent());
    // What the record brings before its settings change, in the troop table and in a corps.
    auto findingsOf = [&](const TroopRecord& r) {
        FileFindings findings;
        CheckTroopRecord(tables, r, "troop", false, 0, findings);
        CheckTroopRecord(tables, r, "corps troop", true, 0, findings);
        return findings.size();
    };
    const std::size_t before = findingsOf(troop);
    for (const std::size_t setting : {TroopMember::kAttack, TroopMember::kDefence})
        for (int value = 0; value < 256; ++value)
            for (const int m : {0, 5})
                for (const int row : {0, 1}) {
                    TroopRecord r = troop;
                    r.Member(m).bytes[setting + static_cast<std::size_t>(row)] =
                        static_cast<std::uint8_t>(value);
                    ASSERT_EQ(findingsOf(r), before)
                        << (setting == TroopMember::kAttack ? "attack " : "defence ") << value
                        << " member " << m << " row " << row;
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
