#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Ascii.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/ForceRecord.h"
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

// Names and texts of every file are taken as they stand: control characters (a TAB, an escape
// sequence, DEL), line breaks in a name, a name that fills its field with no end, and bytes
// after a name's end are no finding; the windows draw what the font has for each byte.
TEST(TroopRecordBounds, NamesAndTextsTakeEveryByte) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "Type-A",         "\x82\xa0",  "A\x1f", "A\x7f",         "A\r\nB",
        "A\tB\x1b[31mC", "A\0\x1b\x07"s, "\x7f", std::string(300, '\x1b'),
    };
    TableDirectory tables;
    testing::RuleTableWriter::Basic().InstallInto(tables);
    testing::MapBuilder map(tables, 0);
    map.Country(0);
    const std::uint16_t t = map.AddTroop(0, 4, 4, {0});
    ASSERT_EQ(map.AddForceTroop(0, {0}), 0);  // slot 1, the corps of country 0
    auto impossible = [&] {
        std::vector<std::string> found;
        for (const FileFinding& f : CheckGameState(tables, ViewOfTables(tables, false)))
            if (f.level == kImpossible) found.push_back(f.text);
        return found;
    };
    ASSERT_EQ(impossible(), std::vector<std::string>{});
    std::uint8_t* header = tables.GetTableBase(TableId::ScenarioHeader);
    std::uint8_t* troop = tables.GetTableBase(TableId::Troop) + t * kTroopRecordSize;
    std::uint8_t* corps = tables.GetTableBase(TableId::Force) + kForceRecordSize;
    const std::pair<std::uint8_t*, std::size_t> fields[] = {
        {header + ScenarioHeaderRecord::kTitle, ScenarioHeaderRecord::kTitleWidth},
        {header + ScenarioHeaderRecord::kDescription, ScenarioHeaderRecord::kDescriptionWidth},
        {tables.GetTableBase(TableId::Country) + 2 * CountryRecord::kSize + CountryRecord::kName,
         CountryRecord::kNameWidth},
        {troop + TroopRecord::kName, TroopRecord::kNameSize},
        {troop + TroopRecord::kFormations + 28 * 3 + TroopFormation::kName,
         TroopFormation::kNameSize},
        {corps + ForceRecord::kName, ForceRecord::kNameSize},
        {corps + ForceRecord::kComment, ForceRecord::kCommentSize},
        {corps + ForceRecord::kTroops + TroopRecord::kName, TroopRecord::kNameSize},
        {corps + ForceRecord::kTroops + TroopRecord::kFormations + TroopFormation::kName,
         TroopFormation::kNameSize},
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(core::EscapeControls(text));
        for (const auto& [field, width] : fields) {
            std::memset(field, 0, width);
            std::memcpy(field, text.data(), std::min(width, text.size()));
        }
        EXPECT_EQ(impossible(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace zv::rules
