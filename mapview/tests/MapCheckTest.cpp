// The map check dialog: the report of a table of broken maps, read from the dialog's text box.

#include <gtest/gtest.h>

#include <functional>

#include "mapview/MapCheckDialog.h"
#include "mapview/MapEditorContext.h"
#include "mapview/tests/EditorFixture.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"

namespace zv::mapview {
namespace {

// Fixture for the map check dialog: it registers the dialog and gives each of the two countries a
// corps, so the fixture map passes with no findings. The case lambdas below get tables, troops and
// SetCountry through the public sections.
class MapCheck : public testing::EditorFixture {
  public:
    using EditorFixture::tables;
    using EditorFixture::troops;

  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterMapCheckDialog();
        // The fixture map with a corps for both countries can be played.
        rules::CountryCursor countries(tables);
        for (int c = 0; c < 2; ++c) {
            countries.Select(c);
            countries.SetSetting82(static_cast<std::uint16_t>(c));
        }
    }
    // The report as the dialog shows it.
    std::string Report() {
        // Each call opens a new dialog on the current tables and destroys it after reading, so
        // every report reflects the latest edits.
        const ui::Hwnd dlg = OpenMapCheckDialog(world, {});
        EXPECT_TRUE(dlg);
        const std::string text = TextOf(dlg, kIdMapCheckReport);
        ui::DestroyWindow(dlg);
        return text;
    }
    // Each finding ends in CRLF and a closing sentence follows; with no findings only the "no
    // errors" sentence remains. For example, Expected({"A"}) gives "A\r\n上記のエラーを発見しました。".
    static std::string Expected(std::initializer_list<const char*> lines) {
        std::string out;
        for (const char* l : lines) out += std::string(l) + "\r\n";
        return out + (lines.size() ? "上記のエラーを発見しました。" : "エラーは発見されませんでした。");
    }
  public:
    void SetCountry(int c, const std::function<void(rules::CountryCursor&)>& f) {
        rules::CountryCursor countries(tables);
        countries.Select(c);
        f(countries);
    }
};

// A map reset to new has no title, no participant and no enemy, so it gives exactly these three
// findings.
TEST_F(MapCheck, PlayableMapPassesAndANewMapHasThreeFindings) {
    EXPECT_EQ(Report(), Expected({}));
    MapEditorContext doc(world);
    doc.ResetToNewMap();
    EXPECT_EQ(Report(), Expected({"マップ名称が認知できません。", "参戦国がいません。", "敵対国がありません。"}));
}

TEST_F(MapCheck, BrokenMapsAreReportedInOrder) {
    struct Case {
        const char* what;
        std::function<void(MapCheck&)> breakIt;
        std::string expected;
    };
    const Case cases[] = {
        {"no title", [](MapCheck& t) { rules::ScenarioHeaderCursor(t.tables).SetTitle(""); },
         Expected({"マップ名称が認知できません。"})},
        {"nameless country", [](MapCheck& t) { t.SetCountry(1, [](auto& c) { c.SetName(""); }); },
         Expected({"赤国の国名称が認知できません。"})},
        {"no corps", [](MapCheck& t) { t.SetCountry(0, [](auto& c) { c.SetSetting82(0xFFFF); }); },
         Expected({"青国の軍団が登録されていません"})},
        {"nobody takes part",
         [](MapCheck& t) {
             // With participation 0 for both countries, nobody takes part, and so there is also no
             // hostile pair.
             for (int c = 0; c < 2; ++c) t.SetCountry(c, [](auto& k) { k.SetParticipation(0); });
         },
         Expected({"参戦国がいません。", "敵対国がありません。"})},
        {"the two are allied",
         [](MapCheck& t) {
             // Mask 3 sets bits 0 and 1 for each country, making the two allies.
             for (int c = 0; c < 2; ++c) t.SetCountry(c, [](auto& k) { k.SetAllianceMask(3); });
         },
         Expected({"敵対国がありません。"})},
        {"a third country allied with both, the two still enemies",
         [](MapCheck& t) {
             // Mask 0x5 allies country 0 with itself and country 2, and 0x6 does the same for
             // country 1, so countries 0 and 1 stay enemies. Only the newly joined third country,
             // which has a corps but no capital, headquarters or deployment area, is reported.
             t.SetCountry(0, [](auto& k) { k.SetAllianceMask(0x5); });
             t.SetCountry(1, [](auto& k) { k.SetAllianceMask(0x6); });
             t.SetCountry(2, [](auto& k) {
                 k.SetParticipation(2);  // 2 counts as taking part
                 k.SetAllianceMask(0x7);
                 k.SetSetting82(2);
             });
         },
         Expected({"緑国の首都が配置されていません。", "緑国の司令部が配置されていません。",
                   "緑国の司令部配置エリアが設定されていません。"})},
        {"no capital",
         [](MapCheck& t) {
             rules::SiteCursor sites(t.tables);
             // Each capital of country 0 (kind 0, owner 0) becomes kind 1, so blue is left without
             // a capital.
             for (int s = 0; s < rules::kSiteCount; ++s)
                 if (sites.Select(s) && sites.GetKind() == 0 && sites.GetOwner() == 0) sites.SetKind(1);
         },
         Expected({"青国の首都が配置されていません。"})},
        {"no headquarters",
         [](MapCheck& t) {
             rules::TroopCursor cursor(t.tables);
             // Resetting hq1 removes red's headquarters, as the expected line shows.
             cursor.Select(t.troops.hq1);
             cursor.ResetCurrentTroop();
         },
         Expected({"赤国の司令部が配置されていません。"})},
        {"no deployment area, no corps: grouped after the map's findings",
         [](MapCheck& t) {
             // Three breaks at once check the order: the map's finding comes first, then red's
             // corps, then blue's deployment area, not grouped by country.
             rules::ScenarioHeaderCursor(t.tables).SetTitle("");
             rules::HexCursor hexes(t.tables);
             for (int h = 0; h < rules::kHexCount; ++h)
                 if (hexes.Select(h) && hexes.GetCountry() == 0) hexes.ClearCountry();
             t.SetCountry(1, [](auto& c) { c.SetSetting82(0xFFFF); });
         },
         Expected({"マップ名称が認知できません。", "赤国の軍団が登録されていません",
                   "青国の司令部配置エリアが設定されていません。"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading the tables and rebuilding the map before each case keeps breaks from adding
        // up; the corps settings from SetUp are lost with the reload, so they are set again.
        ASSERT_TRUE(tables.LoadAllTables(testing::kProgramDir));
        troops = testing::BuildFixtureMap(tables);
        SetCountry(0, [](auto& k) { k.SetSetting82(0); });
        SetCountry(1, [](auto& k) { k.SetSetting82(1); });
        c.breakIt(*this);
        EXPECT_EQ(Report(), c.expected);
    }
}

// The report opens to be read: nothing of it selected, the focus on 終了, which Enter presses.
TEST_F(MapCheck, TheReportOpensWithNothingSelected) {
    MapEditorContext doc(world);
    doc.ResetToNewMap();
    const ui::Hwnd dlg = OpenMapCheckDialog(world, {});
    ASSERT_TRUE(dlg);
    ui::ShowWindow(dlg, ui::SW_SHOW);
    // Pending messages are processed so that focus and selection settle before they are read.
    Pump();
    const ui::Hwnd report = ui::GetDlgItem(dlg, kIdMapCheckReport);
    // The two start unequal, so the check passes only if EM_GETSEL writes an empty selection into
    // both.
    std::uint32_t from = 1, to = 0;
    ui::SendMessage(report, ui::EM_GETSEL, reinterpret_cast<ui::WParam>(&from), reinterpret_cast<ui::LParam>(&to));
    EXPECT_EQ(from, to) << "the report opens selected from " << from << " to " << to;
    EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(dlg, kIdMapCheckClose));
    Shot("mapview_map_check_opened");
    ui::DestroyWindow(dlg);
}

TEST_F(MapCheck, TheDialogClosesWithItsButton) {
    answer = ui::IDOK;
    const ui::Hwnd dlg = OpenMapCheckDialog(world, {});
    ASSERT_TRUE(dlg);
    ui::ShowWindow(dlg, ui::SW_SHOW);
    Shot("mapview_map_check");
    EXPECT_TRUE(ui::IsWindowVisible(dlg));
    // The dialog's close button must hide it; the check is on visibility only.
    ClickItem(dlg, kIdMapCheckClose);
    EXPECT_FALSE(ui::IsWindowVisible(dlg));
}

}  // namespace
}  // namespace zv::mapview
