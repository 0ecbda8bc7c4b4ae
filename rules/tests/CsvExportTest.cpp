/*
 * Checks the CSV export of rule tables: the field writers, the header and record lines
 * BuildRuleTableCsv produces for each CsvExportTable, and the ExportRuleTableCsv command with its
 * prompt. Each test installs a RuleTableWriter's tables into a TableDirectory, builds or exports
 * one table, then splits the bytes with Lines and Fields and compares single fields.
 * PromptRecorder stands in for the user, so a test can check the order of questions and notices
 * and choose whether the export goes ahead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Sjis.h"
#include "rules/files/CsvExport.h"
#include "rules/testing/RuleTableWriter.h"
#include "rules/testing/TempFolder.h"

namespace zv::rules {
namespace {

using testing::RuleTableWriter;
using testing::TempFolder;

// Records what the export asks and tells; answers the question as told.
class PromptRecorder : public CsvExportPrompt {
  public:
    explicit PromptRecorder(bool answer) : answer_(answer) {}
    // Logs "ask", the caption and the text, space-separated, then returns the answer fixed at
    // construction, so the test decides whether the export proceeds.
    bool Confirm(const std::string& caption, const std::string& text) override {
        log.push_back("ask " + caption + " " + text);
        return answer_;
    }
    // Logs "tell" with caption and text; tests compare the whole log, so both the order and the
    // count of prompts matter.
    void Notify(const std::string& caption, const std::string& text) override {
        log.push_back("tell " + caption + " " + text);
    }
    // One entry per Confirm or Notify call, in call order.
    std::vector<std::string> log;

  private:
    bool answer_;
};

// Splits exported bytes into lines that must each end in CR LF, passing each through
// core::SjisToUtf8 so it compares with the literals here. A final line without CR LF is reported
// as a failure and dropped; empty input gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos) break;
        lines.push_back(core::SjisToUtf8(text.substr(start, end - start)));
        // Skips both bytes of the CR LF.
        start = end + 2;
    }
    return lines;
}

// Splits a line where every field, the last included, is followed by a comma: "a,b," gives
// {"a","b"} with no empty trailing field, while "a,b" records a failure and returns only {"a"}.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            ADD_FAILURE() << "field without its comma in: " << line;
            break;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

// Lets the written file be compared byte for byte with the std::string BuildRuleTableCsv returns.
std::string ToText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Each writer appends its value and a comma. The bit writers print the most significant bit first,
// 'x' for set and 'o' for clear: 0x81 gives xoooooox, and 0x80000003u gives x, twenty-nine o, then
// xx.
TEST(CsvExport, FieldWritersFollowEveryFieldWithAComma) {
    std::string out;
    WriteCsvText(out, "ab");
    WriteCsvByte(out, 255);
    WriteCsvWord(out, 65535);
    WriteCsvInt(out, -1);
    // Spelled -2147483647 - 1 because 2147483648 does not fit in int before the minus is applied.
    WriteCsvLong(out, -2147483647 - 1);
    WriteCsvBits8(out, 0x81);
    WriteCsvBits16(out, 0x8001);
    WriteCsvBits32(out, 0x80000003u);
    EXPECT_EQ(out,
              "ab,255,65535,-1,-2147483648,xoooooox,xoooooooooooooox,"
              "xoooooooooooooooooooooooooooooxx,");
}

TEST(CsvExport, HeaderLinesNameEveryColumnInRecordOrder) {
    TableDirectory tables;
    RuleTableWriter::Basic().InstallInto(tables);

    // Expected column count plus a few spot-checked labels by zero-based column, per table.
    struct Case {
        CsvExportTable table;
        std::size_t columns;
        std::vector<std::pair<std::size_t, std::string>> labels;  // (column, label)
    };
    const Case cases[] = {
        {CsvExportTable::LandKind, 8, {{0, "地形名"}, {3, "補給フラグ"}, {7, "dummy[2]"}}},
        {CsvExportTable::SiteKind, 12, {{5, "耐久度(占領)"}, {8, "夜索敵範囲"}}},
        {CsvExportTable::UnitKind, 14, {{6, "dummy"}, {8, "グラフィック番号"}, {13, "dummy[3]"}}},
        {CsvExportTable::WeaponKd,
         19,
         {{3, "命中率[0]"}, {12, "命中率[9]"}, {18, "追加される命令コマンド"}}},
        {CsvExportTable::MvcostKd,
         176,
         {{0, "コスト[平地]"},
          {28, "コスト[降雪山岳]"},
          {29, "dummy1"},
          {30, "隠蔽率[高空][平地]"},
          {174, "隠蔽率[海中][降雪山岳]"},
          {175, "dummy2"}}},
        {CsvExportTable::UnitInfo,
         91,
         {{3, "防御率[高空]"},
          {12, "防御率[施設]"},
          {16, "１機分の耐久数"},
          {19, "レーダー範囲[高空]"},
          {24, "搭載(何を載せれるか)"},
          {27, "武器種類番号[0]"},
          {33, "パック1弾数1"},
          {41, "パック1ECM／対ミサイル防御地"},
          {76, "パック4燃料"},
          {77, "生産陣営フラグ"},
          {90, "dummy２"}}},
        {CsvExportTable::ActionKd, 8, {{0, "攻撃1"}, {4, "射程"}}},
        {CsvExportTable::DefencKd, 30, {{0, "防御率[平地]"}, {29, "dummy"}}},
    };
    for (const Case& c : cases) {
        // Names the table's file in any failure, since one loop runs over all tables.
        SCOPED_TRACE(GetCsvExportInfo(c.table).fileName);
        const std::vector<std::string> lines = Lines(BuildRuleTableCsv(tables, c.table));
        ASSERT_FALSE(lines.empty());
        // The first line is the header; it must equal GetCsvHeaderLabels exactly, keeping that
        // list and the writer in step.
        const std::vector<std::string> header = Fields(lines[0]);
        ASSERT_EQ(header.size(), c.columns);
        EXPECT_EQ(header, GetCsvHeaderLabels(c.table));
        for (const auto& [column, label] : c.labels) EXPECT_EQ(header[column], label);
    }
}

// The action and defence lists are resized to 3 and 2 here, the other tables keep
// RuleTableWriter::Basic's records, and each record gives one line after the header.
TEST(CsvExport, OneLinePerRecordThatSelects) {
    RuleTableWriter writer = RuleTableWriter::Basic();
    writer.actionKinds.resize(3);
    writer.defenceKinds.resize(2);
    TableDirectory tables;
    writer.InstallInto(tables);

    const std::pair<CsvExportTable, std::size_t> cases[] = {
        {CsvExportTable::LandKind, 29}, {CsvExportTable::SiteKind, 6},
        {CsvExportTable::UnitKind, 2},  {CsvExportTable::WeaponKd, 2},
        {CsvExportTable::MvcostKd, 2},  {CsvExportTable::UnitInfo, 3},
        {CsvExportTable::ActionKd, 3},  {CsvExportTable::DefencKd, 2},
    };
    for (const auto& [table, records] : cases) {
        SCOPED_TRACE(GetCsvExportInfo(table).fileName);
        const std::vector<std::string> lines = Lines(BuildRuleTableCsv(tables, table));
        // The extra line is the header.
        ASSERT_EQ(lines.size(), records + 1);
        // Every line, header included, has as many fields as there are labels.
        for (const std::string& line : lines)
            EXPECT_EQ(Fields(line).size(), GetCsvHeaderLabels(table).size()) << line;
    }
}

// Raw record fields are set, then read back from exported fields: 1-based stored numbers export
// one lower (graphic number 5 gives "4", option unit 3 gives "2", default pack 3 gives "2",
// transform unit 2 gives "1"), and a transform unit of 0 exports as 65535.
TEST(CsvExport, ValuesAppearAsTheCursorsReturnThem) {
    RuleTableWriter writer = RuleTableWriter::Basic();
    writer.landKinds[0].SetU8(LandKindRecord::kLaunchFlag, 0x81);
    // 0x3001 is binary 0011 0000 0000 0001, which exports as ooxxooooooooooox.
    writer.landKinds[0].SetU16(LandKindRecord::kSupplyFlag, 0x3001);
    writer.unitKinds[0].SetU16(UnitKindRecord::kGraphicNumber, 5);  // 1-based: index 4
    writer.weapons[1].SetU16(WeaponKdRecord::kOptionUnit, 3);       // 1-based: unit 2
    UnitInfoRecord& unit = writer.unitInfos[0];
    unit.SetS32(UnitInfoRecord::kPrice, -1);
    // The cast stores the bit pattern 0x80000001 in the signed field; it exports as bits, x at
    // both ends and thirty o between.
    unit.SetS32(UnitInfoRecord::kProductionSides, static_cast<std::int32_t>(0x80000001u));
    unit.SetU16(UnitInfoRecord::kTransformUnit, 0);
    unit.SetU8(UnitInfoRecord::kDefaultPack, 3);  // 1-based: pack 2
    writer.unitInfos[1].SetU16(UnitInfoRecord::kTransformUnit, 2);
    TableDirectory tables;
    writer.InstallInto(tables);

    const std::vector<std::string> land =
        Fields(Lines(BuildRuleTableCsv(tables, CsvExportTable::LandKind))[1]);
    EXPECT_EQ(land[0], "平地");
    EXPECT_EQ(land[1], "xoooooox");
    EXPECT_EQ(land[3], "ooxxooooooooooox");

    EXPECT_EQ(Fields(Lines(BuildRuleTableCsv(tables, CsvExportTable::UnitKind))[1])[8], "4");
    EXPECT_EQ(Fields(Lines(BuildRuleTableCsv(tables, CsvExportTable::WeaponKd))[2])[17], "2");

    const std::vector<std::string> units =
        Lines(BuildRuleTableCsv(tables, CsvExportTable::UnitInfo));
    const std::vector<std::string> first = Fields(units[1]);
    EXPECT_EQ(first[0], "歩兵 小隊");
    EXPECT_EQ(first[25], "2");                               // default pack
    EXPECT_EQ(first[27], "1");                               // weapon id, stored 1-based
    EXPECT_EQ(first[77], "x" + std::string(30, 'o') + "x");  // production sides
    EXPECT_EQ(first[78], "-1");                              // price
    EXPECT_EQ(first[82], "65535");                           // no transformation
    EXPECT_EQ(Fields(units[2])[82], "1");
}

// A name filling all sixteen bytes has no NUL, so the export has to stop at the field width and
// not read on into the record's next bytes.
TEST(CsvExport, NameThatFillsItsFieldExportsOnlyTheField) {
    RuleTableWriter writer = RuleTableWriter::Basic();
    // Sixteen bytes without a NUL, followed by the launch flag byte 'Z' in the record.
    writer.landKinds[0].SetText(LandKindRecord::kName, 16, "ABCDEFGHIJKLMNOP");
    writer.landKinds[0].SetU8(LandKindRecord::kLaunchFlag, 'Z');
    writer.siteKinds[0].SetText(SiteKindRecord::kName, 16, "0123456789abcdef");
    // Gives the site record non-zero bytes outside the name that an overlong read could pick up.
    writer.siteKinds[0].SetU16(SiteKindRecord::kIncome, 0x5959);
    TableDirectory tables;
    writer.InstallInto(tables);

    EXPECT_EQ(Fields(Lines(BuildRuleTableCsv(tables, CsvExportTable::LandKind))[1])[0],
              "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Fields(Lines(BuildRuleTableCsv(tables, CsvExportTable::SiteKind))[1])[0],
              "0123456789abcdef");
}

// For every table the command asks once, writes the file and tells once; the written bytes must
// equal BuildRuleTableCsv's output exactly.
TEST(CsvExport, CommandAsksWritesTheWholeFileAndTells) {
    TableDirectory tables;
    RuleTableWriter::Basic().InstallInto(tables);
    TempFolder folder;

    for (CsvExportTable table : kCsvExportTables) {
        const CsvExportInfo& info = GetCsvExportInfo(table);
        SCOPED_TRACE(info.fileName);
        // An older, longer file of the same name loses its tail.
        folder.Put(info.fileName, std::vector<std::uint8_t>(2'000'000, 'q'));
        // A fresh recorder per table, answering yes, so each log holds only that table's two
        // prompts.
        PromptRecorder prompt(true);
        EXPECT_TRUE(ExportRuleTableCsv(tables, table, folder.Path(), prompt));
        EXPECT_EQ(ToText(folder.Get(info.fileName)), BuildRuleTableCsv(tables, table));
        // Both prompts share one caption; only the text comes from the table's info.
        const std::vector<std::string> expected = {
            std::string("ask CSVファイル作成 ") + info.question,
            std::string("tell CSVファイル作成 ") + info.doneText};
        EXPECT_EQ(prompt.log, expected);
    }
}

// Pins each table's menu id, menu text, file name and done text; the question and failure text are
// checked on one table each.
TEST(CsvExport, CommandTextsAndFilesOfEachMenuItem) {
    struct Case {
        CsvExportTable table;
        int menuId;
        const char* menuText;
        const char* file;
        const char* done;
    };
    const Case cases[] = {
        {CsvExportTable::LandKind, 40048, "地形種類CSV", "LandKind.csv",
         "LandKind.csvを作成しました。"},
        {CsvExportTable::SiteKind, 40049, "建物種類CSV", "SiteKind.csv",
         "SiteKind.csvを作成しました。"},
        {CsvExportTable::UnitKind, 40050, "兵器種類CSV", "UnitKind.csv",
         "UnitKind.csvを作成しました。"},
        {CsvExportTable::WeaponKd, 40051, "武器種類CSV", "WeaponKd.csv",
         "WeaponKd.csvを作成しました。"},
        {CsvExportTable::MvcostKd, 40052, "移動コストCSV", "Mvcostkd.csv",
         "MvcostKd.csvを作成しました。"},
        {CsvExportTable::UnitInfo, 40053, "兵器情報CSV", "UnitInfo.csv",
         "UnitInfo.csvを作成しました。"},
        {CsvExportTable::ActionKd, 40054, "行動アクションCSV", "ActionKd.csv",
         "AcitonKd.csvを作成しました。"},
        {CsvExportTable::DefencKd, 40089, "地形防御種類CSV", "DefencKd.csv",
         "DefencKd.csvを作成しました。"},
    };
    // Keeps the case list as long as kCsvExportTables, so a table added there cannot go unchecked.
    ASSERT_EQ(std::size(cases), std::size(kCsvExportTables));
    for (const Case& c : cases) {
        const CsvExportMenuItem& item = GetCsvExportMenuItem(c.table);
        EXPECT_EQ(item.id, c.menuId);
        EXPECT_STREQ(item.text, c.menuText);
        const CsvExportInfo& info = GetCsvExportInfo(c.table);
        EXPECT_STREQ(info.fileName, c.file);
        EXPECT_STREQ(info.doneText, c.done);
    }
    EXPECT_STREQ(GetCsvExportInfo(CsvExportTable::MvcostKd).question,
                 "MvcostKd.datからMvcostKd.csvを作成します。");
    EXPECT_STREQ(GetCsvExportInfo(CsvExportTable::DefencKd).failureText,
                 "DefencKd.csvの作成に失敗しました。");
}

// Answering no makes the export return false after the one question, with no notice, and an
// existing file keeps its bytes.
TEST(CsvExport, CancelWritesNothingAndSaysNothingMore) {
    TableDirectory tables;
    RuleTableWriter::Basic().InstallInto(tables);
    TempFolder folder;
    folder.Put("UnitInfo.csv", {'o', 'l', 'd'});

    PromptRecorder prompt(false);
    EXPECT_FALSE(ExportUnitInfoCsv(tables, folder.Path(), prompt));
    EXPECT_EQ(prompt.log.size(), 1u);
    EXPECT_EQ(ToText(folder.Get("UnitInfo.csv")), "old");
}

// Exporting into a folder that does not exist returns false, and the second prompt carries the
// table's failure text in place of the done text.
TEST(CsvExport, UnwritableFolderReportsTheFailureText) {
    TableDirectory tables;
    RuleTableWriter::Basic().InstallInto(tables);
    TempFolder folder;

    PromptRecorder prompt(true);
    EXPECT_FALSE(ExportWeaponKdCsv(tables, folder.File("missing/folder"), prompt));
    ASSERT_EQ(prompt.log.size(), 2u);
    EXPECT_EQ(prompt.log[1], "tell CSVファイル作成 WeaponKd.csvの作成に失敗しました。");
}

}  // namespace
}  // namespace zv::rules
