// The number pages of the area information window, read from the lines it draws: each count
// stands on the line of its site kind or altitude class, in the column of its owner (20 + 10 per
// owner from the cell's left, the neutral owner fifth), and only where it is not 0.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <memory>
#include <set>
#include <utility>

#include "mapview/MapAreaAnalysis.h"
#include "mapview/MapAreaInfoWindow.h"
#include "mapview/tests/EditorFixture.h"
#include "framework/gui/GdiHelpers.h"
#include "platform/ui/TextFitCheck.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"
#include "shell/Palettes.h"

namespace zv::mapview {
namespace {

using AreaLines = std::map<std::pair<int, int>, std::string>;

// Land in areas (0, 0) and (1, 0), sea elsewhere.
//   area (0, 0): two blue towns (one supplies), a red city that supplies, a neutral airport that
//                supplies, a blue tank, a red infantry blue has found, and a red fighter that
//                blue and green have found;
//   area (1, 0): a red tank nobody else has found;
//   area (7, 7): a yellow capital that does not supply.
class AreaInfoPages : public testing::EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        rules::testing::MapBuilder map(tables, 5);
        map.Title("区域").TerrainRect(0, 0, 15, 7, 0).Country(0).Country(1).Country(2).Country(3);
        const std::uint16_t towns[2] = {map.AddSite(3, 0, 1, 1), map.AddSite(3, 0, 5, 6)};
        const std::uint16_t city = map.AddSite(2, 1, 3, 5);
        const std::uint16_t airport = map.AddSite(4, 4, 6, 2);
        const std::uint16_t capital = map.AddSite(0, 3, 63, 63);
        map.AddTroop(0, 2, 2, {testing::kTank});
        const std::uint16_t infantry = map.AddTroop(1, 4, 4, {testing::kInfantry});
        const std::uint16_t fighter = map.AddTroop(1, 2, 5, {testing::kFighter});
        map.AddTroop(1, 10, 3, {testing::kTank});
        rules::TroopCursor cursor(tables);
        cursor.Select(infantry);
        cursor.SetVisibilityMask(1 << 0);
        cursor.Select(fighter);
        cursor.SetVisibilityMask((1 << 0) | (1 << 2));
        rules::GameContext ctx(tables, MapContextEnv());
        ctx.RebuildHexOccupancy();
        searches->ReloadAllTerrain();
        // Set after the rebuild, which works the supply out again.
        rules::SiteCursor sites(tables);
        for (const auto& [site, supplied] : {std::pair{towns[0], 1}, std::pair{towns[1], 0}, std::pair{city, 1},
                                             std::pair{airport, 1}, std::pair{capital, 0}}) {
            sites.Select(site);
            sites.SetSupplied(std::uint8_t(supplied));
        }
        const ui::Hwnd frame = ui::CreateWindowEx(0, "STATIC", "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 1024, 768,
                                                  {}, 0, nullptr, nullptr);
        shell::SetWindowOfKind(shell::WindowKind::FrameWnd, frame);
        shell::LoadPalettes(frame);
        window = CreateMapAreaInfoWindow(nullptr, frame);
        ASSERT_TRUE(window);
        ui::SendMessage(window, ui::WM_COMMAND, kCmdAreaCompute, 0);
    }
    // The lines a page draws, by their top-left corner in the picture.
    AreaLines Page(int command) {
        ui::TextDrawLog log;
        ui::SendMessage(window, ui::WM_COMMAND, static_cast<ui::WParam>(command), 0);
        AreaLines lines;
        for (const ui::TextDrawRecord& r : log.Records()) lines[{r.box.left, r.box.top}] = ui::Utf8Of(r.text);
        return lines;
    }
    // The palette entries the ink of the line drawn at `at` on the last page uses (the cell's
    // white left out).
    std::set<int> InkAt(std::pair<int, int> at, int command) {
        ui::TextDrawLog log;
        ui::SendMessage(window, ui::WM_COMMAND, static_cast<ui::WParam>(command), 0);
        fw::Dib* picture = GetAreaInfoPicture(window);
        std::set<int> ink;
        const int white = PaletteEntryOf(ui::Rgb(255, 255, 255));
        for (const ui::TextDrawRecord& r : log.Records()) {
            if (std::pair{r.box.left, r.box.top} != at || picture == nullptr) continue;
            for (int y = r.box.top; y < r.box.bottom; ++y)
                for (int x = r.box.left; x < r.box.right; ++x)
                    if (*picture->GetPixelAddress(x, y) != white) ink.insert(*picture->GetPixelAddress(x, y));
        }
        return ink;
    }
    // The entry a colour takes in the window's picture (the program's third palette).
    static int PaletteEntryOf(ui::ColorRef colour) {
        const std::unique_ptr<fw::Dib> scratch = fw::Dib::CreateBlank(4, 4, shell::GetPaletteTableC());
        ui::Canvas dc = fw::CanvasOnDib(scratch.get());
        dc.FillSolid({0, 0, 4, 4}, colour);
        return *scratch->GetPixelAddress(1, 1);
    }
    // The numbers of a page (every line but the headings and the row names).
    static AreaLines Numbers(const AreaLines& lines) {
        AreaLines numbers;
        for (const auto& [at, text] : lines)
            if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) numbers[at] = text;
        return numbers;
    }
    // The count `value` of `owner` on line `line` of the cell (ax, ay), written "%2d" from
    // 20 + 10 per owner right of the cell's left: a drawn line begins at its first glyph, so
    // a one-digit count stands a blank's width further right.
    AreaLines::value_type Count(int ax, int ay, int owner, int line, int lineHeight, int value) const {
        const int x = 80 * ax + 2 + 20 + 10 * owner, y = 80 * ay + 12 + lineHeight * line;
        return {{value < 10 ? x + blank : x, y}, std::to_string(value)};
    }
    // The width of a blank in the window's 10-pixel bold text.
    static int BlankWidth() {
        const std::unique_ptr<fw::Dib> scratch = fw::Dib::CreateBlank(16, 16, shell::GetPaletteTableC());
        ui::Canvas dc = fw::CanvasOnDib(scratch.get());
        const ui::Font font = fw::CreateJapaneseFont(10, 1, 1);
        const ui::Font old = dc.SelectFont(font);
        const int width = dc.GetTextExtent(" ").cx;
        dc.SelectFont(old);
        return width;
    }
    ui::Hwnd window{};
    int blank = BlankWidth();
};

TEST_F(AreaInfoPages, BuildingPagesCountEachOwnersSitesTheNeutralOnlyOnTheFirst) {
    // Kinds: 0 首都, 1 大都, 2 都市, 3 町, 4 空港, 5 港; owners 0-3 and 4 neutral.
    const AreaLines sites = Page(kCmdAreaBuildings);
    EXPECT_EQ(sites.at({2, 12}), "首都");
    EXPECT_EQ(sites.at({2, 12 + 50}), "港");
    EXPECT_EQ(Numbers(sites), (AreaLines{Count(0, 0, 1, 2, 10, 1),
                                         Count(0, 0, 0, 3, 10, 2),
                                         Count(0, 0, 4, 4, 10, 1),
                                         Count(7, 7, 3, 0, 10, 1)}));
    // Each owner's count in its dark colour, the neutral one in grey.
    const struct {
        int ax, ay, owner, line, value;
        ui::ColorRef colour;
    } inks[] = {{0, 0, 0, 3, 2, ui::Rgb(0, 0, 160)},
                {0, 0, 1, 2, 1, ui::Rgb(160, 0, 0)},
                {0, 0, 4, 4, 1, ui::Rgb(96, 96, 96)},
                {7, 7, 3, 0, 1, ui::Rgb(160, 160, 0)}};
    for (const auto& k : inks) {
        SCOPED_TRACE(::testing::Message() << "owner " << k.owner);
        EXPECT_EQ(InkAt(Count(k.ax, k.ay, k.owner, k.line, 10, k.value).first, kCmdAreaBuildings),
                  std::set<int>{PaletteEntryOf(k.colour)});
    }
    const AreaLines supplying = Page(kCmdAreaSupplyBuildings);
    EXPECT_EQ(Numbers(supplying), (AreaLines{Count(0, 0, 1, 2, 10, 1), Count(0, 0, 0, 3, 10, 1)}));
}

TEST_F(AreaInfoPages, TroopPagesCountWhatEachObserverFoundByOwnerAndClass) {
    // Classes: 0 高空, 1 低空, 2 地上, 3 海上, 4 海中.
    const AreaLines blue = Page(kCmdAreaFoundBy + 0);
    EXPECT_EQ(blue.at({2, 12}), "高空");
    EXPECT_EQ(blue.at({2, 12 + 48}), "海中");
    EXPECT_EQ(Numbers(blue), (AreaLines{Count(0, 0, 1, 0, 12, 1),
                                        Count(0, 0, 0, 2, 12, 1),
                                        Count(0, 0, 1, 2, 12, 1)}));
    EXPECT_EQ(Numbers(Page(kCmdAreaFoundBy + 1)), (AreaLines{Count(0, 0, 1, 0, 12, 1),
                                                             Count(0, 0, 1, 2, 12, 1),
                                                             Count(1, 0, 1, 2, 12, 1)}));
    EXPECT_EQ(Numbers(Page(kCmdAreaFoundBy + 2)), (AreaLines{Count(0, 0, 1, 0, 12, 1)}));
    EXPECT_EQ(Numbers(Page(kCmdAreaFoundBy + 3)), AreaLines{});

    // The computation expects nothing anywhere; what the records hold shows by country and class.
    EXPECT_EQ(Numbers(Page(kCmdAreaExpected)), AreaLines{});
    {
        MapAreaContext area(tables, searches.get());
        ASSERT_EQ(area.SelectArea(2, 1), 1);
        area.SetExpectedCount(3, 1, 12);
        area.SetExpectedCount(1, 4, 7);
    }
    EXPECT_EQ(Numbers(Page(kCmdAreaExpected)),
              (AreaLines{Count(2, 1, 3, 1, 12, 12), Count(2, 1, 1, 4, 12, 7)}));
}

// The situation pages fill an area's cell by the situation's value: one country's page 1 in its
// dark colour, 2 in its bright colour, 4 grey 96, 8 grey 192, 0 nothing; the page of all countries
// draws only 1 (the country's dark colour) and 4 (grey 96), the later country over the earlier.
TEST_F(AreaInfoPages, SituationPagesFillTheCellsInTheValuesColours) {
    struct Area {
        int ax, ay;
        std::uint16_t situation[4];
    } const areas[] = {
        {2, 1, {1, 1, 1, 1}},
        {3, 1, {2, 2, 2, 2}},
        {4, 1, {4, 4, 4, 4}},
        {5, 1, {8, 8, 8, 8}},
        {6, 1, {0, 0, 0, 0}},
        {2, 2, {1, 4, 2, 8}},
        {3, 2, {4, 1, 0xFFFF, 2}},
        {4, 2, {1, 0xFFFF, 8, 0xFFFF}},
    };
    {
        MapAreaContext area(tables, searches.get());
        for (const Area& a : areas) {
            ASSERT_EQ(area.SelectArea(a.ax, a.ay), 1);
            for (int c = 0; c < 4; ++c) area.SetSituation(c, a.situation[c]);
        }
    }
    const ui::ColorRef dark[4] = {ui::Rgb(0, 0, 160), ui::Rgb(160, 0, 0), ui::Rgb(0, 160, 0), ui::Rgb(160, 160, 0)};
    const ui::ColorRef bright[4] = {ui::Rgb(0, 0, 255), ui::Rgb(255, 0, 0), ui::Rgb(0, 255, 0), ui::Rgb(255, 255, 0)};
    const ui::ColorRef white = ui::Rgb(255, 255, 255), grey96 = ui::Rgb(96, 96, 96), grey192 = ui::Rgb(192, 192, 192);
    // The colour inside a cell, away from its heading: the same at two places.
    const auto fill = [&](int command, int ax, int ay) {
        Page(command);
        fw::Dib* picture = GetAreaInfoPicture(window);
        EXPECT_NE(picture, nullptr);
        if (picture == nullptr) return -1;
        const int a = *picture->GetPixelAddress(80 * ax + 40, 80 * ay + 70);
        const int b = *picture->GetPixelAddress(80 * ax + 2, 80 * ay + 77);
        return a == b ? a : -2;
    };
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(::testing::Message() << "country " << c);
        const int page = kCmdAreaCountry + c;
        EXPECT_EQ(fill(page, 2, 1), PaletteEntryOf(dark[c]));
        EXPECT_EQ(fill(page, 3, 1), PaletteEntryOf(bright[c]));
        EXPECT_EQ(fill(page, 4, 1), PaletteEntryOf(grey96));
        EXPECT_EQ(fill(page, 5, 1), PaletteEntryOf(grey192));
        EXPECT_EQ(fill(page, 6, 1), PaletteEntryOf(white));
    }
    const struct {
        int ax, ay;
        ui::ColorRef colour;
    } all[] = {
        {2, 1, dark[3]},  // the last country paints over the others
        {3, 1, white},
        {4, 1, grey96},
        {5, 1, white},
        {6, 1, white},
        {2, 2, grey96},   // country 1's 4 over country 0's 1; 2 and 8 paint nothing
        {3, 2, dark[1]},  // country 1's 1 over country 0's 4
        {4, 2, dark[0]},
    };
    for (const auto& a : all) {
        SCOPED_TRACE(::testing::Message() << "all countries, area " << a.ax << "," << a.ay);
        EXPECT_EQ(fill(kCmdAreaCountriesAll, a.ax, a.ay), PaletteEntryOf(a.colour));
    }
}

}  // namespace
}  // namespace zv::mapview
