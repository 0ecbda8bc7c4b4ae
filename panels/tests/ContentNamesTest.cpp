// The units of the default content where the game shows them: their pictures at every machine
// of a fight, their names whole on the fight's unit plates as the panes draw them, and within
// the room each panel and sheet leaves them, measured with the font each one draws them in.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "panels/FightModel.h"
#include "panels/FightWindows.h"
#include "panels/PanelMessages.h"
#include "panels/tests/PanelsFixture.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Font.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextFitCheck.h"
#include "rules/records/Bytes.h"
#include "shell/Settings.h"

namespace zv::panels::testing {
namespace {

using K = shell::WindowKind;
// The unit kind of the table's unused records.
constexpr int kReservedUnitKind = 127;

class ContentNamesTest : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        // A fight plays while a map window shows.
        ui::WindowClass wc;
        wc.name = "NamesMapStandIn";
        wc.proc = [](ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
            return ui::DefWindowProc(h, msg, w, l);
        };
        ui::RegisterClass(wc);
        shell::SetWindowOfKind(K::MapWnd, ui::CreateWindowEx(0, "NamesMapStandIn", "",
                                                             ui::WS_CHILD | ui::WS_VISIBLE, 0, 22,
                                                             820, 746, frame, 0, nullptr, nullptr));
        manager = CreateRealManagerWindow(nullptr, frame, 0);
        ASSERT_TRUE(manager);
        shell::SetWindowOfKind(K::RealManager, manager);
        shell::PutFightSimple(1);
        shell::PutSound(0);
    }
    // The content's units (the table's unused records left out) with their names (Shift-JIS).
    std::vector<std::pair<int16_t, std::string>> Units() {
        std::vector<std::pair<int16_t, std::string>> units;
        rules::UnitInfoCursor unit(game.Tables());
        const int count = game.Tables().GetTableRecordCount(rules::TableId::UnitInfo);
        for (int id = 0; id < count; ++id) {
            if (unit.Select(id) && unit.GetUnitKind() != kReservedUnitKind)
                units.emplace_back(int16_t(id), unit.GetName());
        }
        return units;
    }
    ui::Hwnd manager{};
};

// A fight whose every member on both sides is the unit shows its name on each member's unit
// plate, in the plate's box: never wider, so no letter is cut or half drawn.
TEST_F(ContentNamesTest, EveryUnitNameStandsWholeOnTheFightsUnitPlates) {
    const auto battles = RecordBattles(FindFighter(0), FindFighter(1), 20, true);
    ASSERT_FALSE(battles.empty());
    const auto units = Units();
    ASSERT_GT(units.size(), 70u);
    for (const auto& [id, sjis] : units) {
        const std::string name = core::SjisToUtf8(sjis);
        std::vector<uint8_t> record = battles.back();
        for (int side = 0; side < 2; ++side) {
            for (int m = 0; m < fight::kMembers; ++m) {
                uint8_t* member = record.data() + side * fight::kSideSize + 32 + m * fight::kMemberSize;
                if (member[2] != 0) rules::WriteU16(member, 0, uint16_t(id));
            }
        }
        ui::TextDrawLog log;
        ui::SendMessage(manager, WM_FIGHT_DATA, 0, reinterpret_cast<ui::LParam>(record.data()));
        // Into the unit plates' stage (frames 5-15), up to its whole plates.
        for (int tick = 0; tick < 10; ++tick) {
            screen->AdvanceClock(kFightTickMs);
            Pump();
            // The name the players saw cut, as it stands now.
            if (tick == 9 && name == "岩亀 兵員輸送車") Shot("panels_fight_unit_name_plates");
        }
        ui::SendMessage(manager, ui::WM_RBUTTONDOWN, 0, 0);
        int drawn = 0;
        for (const ui::TextDrawRecord& r : log.Records()) {
            if (ui::Utf8Of(r.text) != name) continue;
            ++drawn;
            EXPECT_EQ(ui::TextFitProblem(r), "") << name;
        }
        EXPECT_GT(drawn, 0) << name << " was not drawn";
    }
}

// A fight whose every member on both sides is the unit at full strength shows the unit's picture
// at each machine in both panes: every machine has its place in the layout of its platoon size,
// and there the pane no longer shows the bare background.
TEST_F(ContentNamesTest, EveryUnitIsDrawnAtEachMachineOfAFight) {
    const auto battles = RecordBattles(FindFighter(0), FindFighter(1), 20, true);
    ASSERT_FALSE(battles.empty());
    const auto units = Units();
    ASSERT_GT(units.size(), 70u);
    rules::UnitInfoCursor unit(game.Tables());
    for (const auto& [id, sjis] : units) {
        const std::string name = core::SjisToUtf8(sjis);
        ASSERT_TRUE(unit.Select(id));
        const int platoon = unit.GetMaxStrength();
        const int perMachine = unit.GetDurabilityPerUnit();
        std::vector<uint8_t> record = battles.back();
        for (int side = 0; side < 2; ++side) {
            uint8_t* s = record.data() + side * fight::kSideSize;
            s[2] = uint8_t(side);  // both countries known to the player
            for (int m = 0; m < fight::kMembers; ++m) {
                uint8_t* member = s + 32 + m * fight::kMemberSize;
                std::fill(member, member + fight::kMemberSize, uint8_t(0));
                rules::WriteU16(member, 0, uint16_t(id));
                member[2] = uint8_t(platoon);
                member[24] = 0xFF;
                member[32] = 0xFF;
                member[38] = 0xFF;
                member[40] = uint8_t(platoon);
                for (int i = 0; i < platoon && i < fight::kMachines; ++i)
                    member[4 + i] = member[42 + i] = uint8_t(perMachine);
            }
        }
        ui::SendMessage(manager, WM_FIGHT_DATA, 0, reinterpret_cast<ui::LParam>(record.data()));
        for (int pane = 0; pane < 2; ++pane) {
            const ui::Hwnd window = GetFightPane(manager, pane);
            const fight::FightPaneModel* model = GetFightPaneModel(window);
            fw::Dib* display = GetFightPaneDisplay(window);
            ASSERT_TRUE(model && display);
            const std::string path = std::string(fw::GetProgramDirectory()) + "fight/" + model->BackgroundName();
            fw::Dib background(path.c_str());
            ASSERT_TRUE(background.HasBits()) << path;
            int placeless = 0, bare = 0;
            for (int k = 0; k < fight::kMembers; ++k) {
                for (int i = 0; i < platoon; ++i) {
                    const fight::Box b = fight::FightMachineRect(pane, k, platoon, i, model->LayoutMode());
                    placeless += b.w * b.h == 0;
                    int drawn = 0;
                    for (int y = std::max(b.y, 0); y < std::min(b.y + b.h, fight::kPaneHeight); ++y)
                        for (int x = std::max(b.x, 0); x < std::min(b.x + b.w, fight::kPaneWidth); ++x)
                            drawn += display->GetPixelColor(x, y) != background.GetPixelColor(x, y);
                    bare += drawn == 0;
                }
            }
            EXPECT_EQ(placeless, 0) << name << " (platoon " << platoon << "): machines without a place in pane "
                                    << pane;
            EXPECT_EQ(bare, 0) << name << " (platoon " << platoon << "): machines without a picture in pane "
                               << pane;
        }
        ui::SendMessage(manager, ui::WM_RBUTTONDOWN, 0, 0);
    }
}

// Every unit name ends before whatever stands to its right, in the font the place draws it with.
TEST_F(ContentNamesTest, EveryUnitNameFitsTheRoomOfEachPanelThatShowsIt) {
    const struct Place {
        const char* what;
        int from, to;  // the name's first column and the first column past its room
        int size;      // font height in pixels (the gothic face)
        int shadow;    // columns the shadow adds at the right
    } places[] = {
        {"fight unit plate (its text box)", 20, 118, 12, 1},
        {"unit summary panel (the machines at 164)", 40, 164, 12, 0},
        {"unit contents window (224 wide)", 68, 224, 12, 0},
        {"weapon detail sheet (the category icon at 248)", 72, 248, 12, 0},
        {"organisation member panel (152 wide)", 4, 152, 12, 0},
    };
    const auto units = Units();
    ASSERT_GT(units.size(), 70u);
    for (const Place& p : places) {
        const ui::Font font = fw::CreateJapaneseFont(p.size, 1, 0);
        ASSERT_TRUE(font.IsValid());
        for (const auto& [id, sjis] : units) {
            const int width = font.MeasureText(sjis).cx + p.shadow;
            EXPECT_LE(p.from + width, p.to) << p.what << ": " << core::SjisToUtf8(sjis) << " is " << width
                                            << " pixels";
        }
    }
}

}  // namespace
}  // namespace zv::panels::testing
