#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zv::rules
