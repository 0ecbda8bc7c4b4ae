// Two panels as the map feeds them: the terrain panel names the land kind of the hex it is told
// and shows the troop's defence there (its action value on the land kind plus the best of its
// members' 防御率); the unit panel draws a troop the player has only seen, not identified, from the
// unknown country's picture column.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "panels/PanelMessages.h"
#include "panels/UnitPanel.h"
#include "panels/tests/PanelsFixture.h"
#include "platform/core/Sjis.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "shell/PictureHelpers.h"

namespace zv::panels {
namespace {

using K = shell::WindowKind;

class CellAndPicturePanels : public testing::PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        manager = CreateColumn();
    }
    // The line drawn from (x, y) while `draw` ran; "" when none. A drawn line begins at its
    // first glyph: the leading blanks of a right-aligned figure move it right by less than 20.
    static std::string LineAt(const std::function<void()>& draw, int x, int y) {
        ui::TextDrawLog log;
        draw();
        std::string found;
        for (const ui::TextDrawRecord& r : log.Records())
            if (r.box.left >= x && r.box.left < x + 20 && r.box.top == y) found = ui::Utf8Of(r.text);
        return found;
    }
    ui::Hwnd manager{};
};

// The figure is the troop's action value on the land kind (0: its members' action kinds are in
// the tables) plus the best of its members' 防御率, each against its own 防御タイプ: the same on
// every land kind, whatever the members' defence kinds give each land kind.
TEST_F(CellAndPicturePanels, TheTerrainPanelShowsTheMembersBestDefenceOnEveryLandKind) {
    const uint16_t troop = FindTroop(0, 3);
    ASSERT_NE(troop, rules::kNoTroop);
    // Rates of the members' defence kinds on two land kinds, different per kind and per member
    // defence kind: none of them is the figure.
    const int kinds[2] = {2, 7};
    const int rates[2] = {37, 12};
    rules::TroopCursor t(game.Tables());
    rules::UnitInfoCursor unit(game.Tables());
    ASSERT_TRUE(t.Select(troop));
    uint8_t* defence = game.Tables().GetTableBase(rules::TableId::DefencDk);
    uint8_t* units = game.Tables().GetTableBase(rules::TableId::UnitInfo);
    int written = 0;
    const auto rateOf = [&](int16_t id, int landKind) -> uint8_t& {
        unit.Select(id);
        return defence[sizeof(rules::DefencDkRecord) * (unit.GetDefenceKind() & 0xFF) + std::size_t(landKind)];
    };
    const auto ownRateOf = [&](int16_t id) -> uint8_t& {
        unit.Select(id);
        return units[sizeof(rules::UnitInfoRecord) * std::size_t(id) + rules::UnitInfoRecord::kDefenceRate +
                     unit.GetDefenceType()];
    };
    for (int slot = 0; slot < 6; ++slot) {
        const int16_t id = t.GetMemberUnit(slot);
        if (id == -1 || !unit.Select(id)) continue;
        for (int i = 0; i < 2; ++i) rateOf(id, kinds[i]) = uint8_t(rates[i] + 5 * written);
        ownRateOf(id) = uint8_t(61 - 9 * written);
        ++written;
    }
    ASSERT_GT(written, 0);
    // Members may share a unit: the best is over what stands in the table now.
    int best = -1;
    for (int slot = 0; slot < 6; ++slot) {
        const int16_t id = t.GetMemberUnit(slot);
        if (id == -1 || !unit.Select(id)) continue;
        best = std::max(best, int(ownRateOf(id)));
    }
    ASSERT_GT(best, 0);
    rules::LandKindCursor land(game.Tables());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(::testing::Message() << "land kind " << kinds[i]);
        ASSERT_TRUE(land.Select(kinds[i]));
        const std::string name = core::SjisToUtf8(land.GetName());
        const auto show = [&] {
            ui::SendMessage(manager, WM_PANEL_SHOW_CELL, troop, ui::LParam(uint32_t(kinds[i]) << 16 | 4u));
        };
        EXPECT_EQ(LineAt(show, 65, 18), name);
        EXPECT_EQ(LineAt(show, 143, 18), std::to_string(best) + "％");
    }
    // Without a troop the name stays and the figure goes.
    const auto bare = [&] { ui::SendMessage(manager, WM_PANEL_SHOW_CELL, rules::kNoTroop, ui::LParam(7u << 16)); };
    EXPECT_EQ(LineAt(bare, 143, 18), "");
}

TEST_F(CellAndPicturePanels, AnEnemySeenButNotIdentifiedIsDrawnFromTheUnknownColumn) {
    const uint16_t enemy = FindTroop(1);
    ASSERT_NE(enemy, rules::kNoTroop);
    rules::TroopCursor t(game.Tables());
    ASSERT_TRUE(t.Select(enemy));
    t.SetIcon(3);
    t.SetVisibilityMask(0x0001);  // seen by country 0, not identified
    const ui::Hwnd panel = shell::GetWindowOfKind(K::UnitSinpleInfo);
    ASSERT_TRUE(panel);
    ui::SendMessage(manager, WM_PANEL_SHOW_TROOP, enemy, 0);
    ASSERT_EQ(GetUnitPanelState().access, 2);

    // The panel's background with the 32 x 32 picture of row 3 drawn at (8, 8) from a country's
    // column of the big unit pictures.
    const auto drawnFrom = [&](int column) {
        std::unique_ptr<fw::Dib> picture = LoadPicture("force.bmp");
        EXPECT_TRUE(picture && picture->HasBits());
        if (picture) shell::DrawUnitBigPicture(8, 8, picture.get(), column, 3);
        return picture;
    };
    const std::unique_ptr<fw::Dib> unknown = drawnFrom(4), own = drawnFrom(1);
    ASSERT_TRUE(unknown && own);
    wm->Flush();
    const ui::Point o = Origin(panel);
    int differ = 0, mismatched = 0;
    for (int y = 8; y < 40; ++y) {
        for (int x = 8; x < 40; ++x) {
            differ += ScreenColour(*unknown, x, y) != ScreenColour(*own, x, y);
            mismatched += screen->PixelAt(o.x + x, o.y + y) != ScreenColour(*unknown, x, y);
        }
    }
    ASSERT_GT(differ, 0) << "the two columns look alike: the case shows nothing";
    EXPECT_EQ(mismatched, 0);
}

}  // namespace
}  // namespace zv::panels
