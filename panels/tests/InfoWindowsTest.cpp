#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "panels/InfoWindows.h"
#include "panels/tests/PanelsFixture.h"
#include "platform/core/Sjis.h"
#include "platform/ui/controls/CommonControls.h"
#include "rules/countries/Income.h"
#include "rules/records/MapCursors.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopMembers.h"
#include "shell/ShellDialogs.h"
#include "simulation/SessionPort.h"

namespace zv::panels {
namespace {

using testing::kHeadquartersKind;
using testing::PanelsTest;
using K = shell::WindowKind;

class Session : public sim::SessionPort {
  public:
    uint32_t slots[sim::kParticipantSlots] = {};
    std::string names[sim::kParticipantSlots];
    bool HasConnection() override { return true; }
    bool IsHost() override { return true; }
    uint32_t GetSlotValue(int slot) override { return slots[slot]; }
    std::string GetLobbyPlayerName(int slot) override { return names[slot]; }
    int SendGameFromServer(int32_t, uint32_t, const uint8_t*) override { return 0; }
    int SendGameFromClient(int32_t, uint32_t, const uint8_t*) override { return 0; }
    int SendExecuteThinkEnd() override { return 0; }
    int SendWaitState(int, int) override { return 0; }
    int SendWaitMask(uint16_t) override { return 0; }
};

std::string Utf8(const std::string& sjis) {
    return core::SjisToUtf8(sjis);
}

class InfoWindowsTest : public PanelsTest {
  protected:
    void SetCountry(int c, uint8_t state, uint8_t player, uint8_t allies = 0) {
        rules::CountryCursor country(game.Tables());
        ASSERT_TRUE(country.Select(c));
        country.SetState(state);
        country.SetParticipation(player);
        country.SetAllianceMask(uint8_t(allies | 1u << c));
    }
};

TEST_F(InfoWindowsTest, CampRowsFollowTheCountrysStateAndPlayer) {
    constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080;
    struct Case {
        uint8_t state, player;
        const char* player1;  // single play
        const char* stateText;
        bool incomeDashes;
        uint32_t color;
    };
    const Case cases[] = {
        {0, 0, "---", "不参戦", true, kGrey},
        {1, 0, "ユーザー", "参  戦", false, kWhite},
        {1, 3, "ユーザー", "参  戦", false, kWhite},
        {1, 1, "コンピュータ", "参  戦", false, kWhite},
        {1, 2, "---", "参  戦", false, kWhite},
        {3, 1, "コンピュータ", "滅  亡", false, kGrey},
        {2, 0, "ユーザー", "", true, kGrey},
    };
    for (const Case& c : cases) {
        SetCountry(1, c.state, c.player);
        const std::string label = std::to_string(c.state) + "/" + std::to_string(c.player);
        EXPECT_EQ(Utf8(CampPlayerText(world, 1).text), c.player1) << label;
        EXPECT_EQ(CampPlayerText(world, 1).color, c.color) << label;
        EXPECT_EQ(Utf8(CampStateText(world, 1).text), c.stateText) << label;
        const std::string income = CampIncomeText(world, 1).text;
        if (c.incomeDashes) {
            EXPECT_EQ(income, "---------") << label;
        } else {
            EXPECT_EQ(income.size(), 9u) << label;
            EXPECT_EQ(std::stoi(income), rules::GetCountryIncome(game.Tables(), 1)) << label;
        }
        if (c.state == 0) {
            EXPECT_EQ(CampCorpsText(world, 1).text, "---") << label;
        }
    }
    // A country that does not exist gives no text.
    EXPECT_EQ(CampStateText(world, 7).text, "");
}

TEST_F(InfoWindowsTest, TroopCountsShowOnlyForAlliesAtWar) {
    fw::SetPlayerCountry(0);
    SetCountry(0, 1, 0);
    SetCountry(1, 1, 1);  // not allied with the player
    SetCountry(2, 1, 1, 0x01);
    SetCountry(3, 0, 2, 0x01);
    EXPECT_NE(CampTroopCountText(world, 0).text, "---");
    EXPECT_EQ(CampTroopCountText(world, 1).text, "---");
    int n = 0;
    for (int i = 1; i <= 6; ++i) n += rules::CountCountryTroopsByCategory(game.Tables(), 2, i);
    EXPECT_EQ(std::stoi(CampTroopCountText(world, 2).text), n);
    EXPECT_EQ(CampTroopCountText(world, 3).text, "---");
}

TEST_F(InfoWindowsTest, NetworkPlayNamesTheParticipantOfTheCountrysSlot) {
    // On the heap: the simulation keeps the pointer past this test's frame (cleared below).
    auto owned = std::make_unique<Session>();
    Session& session = *owned;
    session.slots[2] = 2;  // country 1
    session.names[2] = core::Utf8ToSjis("たろう");
    session.slots[4] = 5;  // a spectator
    game.Sim().SetSession(&session);
    struct Case {
        int country;
        uint8_t state, player;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 0, "たろう"},          // the human in slot 2
        {0, 1, 0, ""},                // nobody holds country 0
        {2, 1, 1, "コンピュータ"},
        {3, 1, 2, "---"},             // no player
        {1, 0, 0, "---"},             // outside the war
    };
    for (const Case& c : cases) {
        SetCountry(c.country, c.state, c.player);
        EXPECT_EQ(Utf8(CampParticipantText(world, c.country).text), c.text) << c.country;
    }
    game.Sim().SetSession(nullptr);
}

TEST_F(InfoWindowsTest, TableWindowsRefreshAndLeaveTheirSlotsWhenDestroyed) {
    SetCountry(0, 1, 0, 0x0E);  // three allies: three marks
    SetCountry(1, 1, 1, 0x01);
    SetCountry(2, 3, 1);
    SetCountry(3, 0, 2);
    struct Case {
        ui::Hwnd (*create)(ui::Hwnd, bool);
        K kind;
        uint32_t refresh;
        const char* shot;
    };
    const Case cases[] = {
        {CreateCampInfoWindow, K::CampInfoWnd, zv::WM_REFRESH_CAMP_INFO, "panels_camp_info"},
        {CreateSiteInfoWindow, K::SiteListWnd, zv::WM_REFRESH_SITE_INFO, "panels_site_info"},
        {CreateTroopNumWindow, K::TroopNumListWnd, zv::WM_REFRESH_TROOP_NUM,
         "panels_troop_num"},
    };
    for (const Case& c : cases) {
        const ui::Hwnd h = c.create(mdiClient, true);
        ASSERT_TRUE(h);
        EXPECT_EQ(shell::GetWindowOfKind(c.kind), h);
        ui::SendMessage(h, c.refresh, 0, 0);
        Pump();
        Shot(c.shot);
        // Told to draw again (the camp window at every capture and fight): the same picture,
        // from what the window keeps.
        const uint64_t shown = ClientHash(h);
        {
            fw::DibReadLog reads;
            for (int i = 0; i < 3; ++i) ui::SendMessage(h, c.refresh, 0, 0);
            EXPECT_TRUE(reads.Names().empty()) << c.shot << " read\n" << reads.Text();
        }
        EXPECT_EQ(ClientHash(h), shown) << c.shot;
        ui::SendMessage(mdiClient, ui::WM_MDIDESTROY, ui::WParam(ui::HwndToParam(h)), 0);
        EXPECT_FALSE(shell::GetWindowOfKind(c.kind));
    }
}

// The first unit of the shipped tables whose unit kind passes `wanted`; -1 when none does.
int16_t FirstUnitWhere(rules::TableDirectory& tables,
                       const std::function<bool(int kind, int type)>& wanted) {
    rules::UnitInfoCursor unit(tables);
    rules::UnitKindCursor kinds(tables);
    for (int16_t id = 0; id < 2000; ++id) {
        if (!unit.Select(id) || !kinds.Select(unit.GetUnitKind())) continue;
        if (wanted(unit.GetUnitKind(), kinds.GetKindType())) return id;
    }
    return -1;
}

TEST_F(InfoWindowsTest, TroopCountRowsCountWhatTheirHeadingsSay) {
    // One troop of each kind for country 1, two vehicles for country 3, nothing else; the
    // units come from the shipped tables by their unit kind's type (0 aircraft, 1 helicopter,
    // 2 vehicle, 4 ship, 5 submarine) and the headquarters kind.
    rules::TableDirectory& tables = game.Tables();
    rules::TroopCursor troop(tables);
    for (uint16_t i = 0; i < 160; ++i)
        if (troop.Select(i)) troop.ResetCurrentTroop();
    auto ofType = [&](int type) {
        return FirstUnitWhere(
            tables, [type](int kind, int t) { return t == type && kind != kHeadquartersKind; });
    };
    const int16_t headquarters =
        FirstUnitWhere(tables, [](int kind, int) { return kind == kHeadquartersKind; });
    // In the order of the window's rows: 航空機, ヘリ, 車両, 司令部, 艦船, 潜水艦.
    const int16_t units[6] = {ofType(0), ofType(1), ofType(2), headquarters, ofType(4), ofType(5)};
    auto place = [&](uint16_t index, uint8_t country, int16_t unit) {
        ASSERT_NE(unit, -1);
        const int16_t members[6] = {unit, -1, -1, -1, -1, -1};
        ASSERT_TRUE(troop.Select(index));
        rules::CreateTroopFromUnits(troop, members, country, 0, uint16_t(index % 40 + 256 * 10),
                                    "fixture");
    };
    for (int k = 0; k < 6; ++k) place(uint16_t(40 + k), 1, units[k]);
    place(120, 3, units[2]);
    place(121, 3, units[2]);

    const ui::Hwnd h = CreateTroopNumWindow(mdiClient, true);
    ASSERT_TRUE(h);
    // What the window writes, by its place in the table: column x 82 + 59 c (318 the totals),
    // row y 27 + 18 k (136 the totals).
    std::map<std::pair<int, int>, std::string> cells;
    {
        ui::TextDrawLog log;
        ui::SendMessage(h, zv::WM_REFRESH_TROOP_NUM, 0, 0);
        for (const ui::TextDrawRecord& r : log.Records()) {
            const std::string text = ui::Utf8Of(r.text);
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) continue;
            const int column = r.box.left >= 318 ? 4 : (r.box.left - 82) / 59;
            const int row = r.box.top >= 136 ? 6 : (r.box.top - 27 + 9) / 18;
            cells[{column, row}] = text;
        }
    }
    auto cell = [&](int column, int row) {
        const auto it = cells.find({column, row});
        return it == cells.end() ? std::string("missing") : it->second;
    };
    const char* const headings[6] = {"航空機", "ヘリ", "車両", "司令部", "艦船", "潜水艦"};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(headings[k]);
        EXPECT_EQ(cell(0, k), "0");
        EXPECT_EQ(cell(1, k), "1");
        EXPECT_EQ(cell(2, k), "0");
        EXPECT_EQ(cell(3, k), k == 2 ? "2" : "0");
        EXPECT_EQ(cell(4, k), k == 2 ? "3" : "1");
    }
    EXPECT_EQ(cell(1, 6), "6");
    EXPECT_EQ(cell(3, 6), "2");
    EXPECT_EQ(cell(4, 6), "8");
    ui::SendMessage(mdiClient, ui::WM_MDIDESTROY, ui::WParam(ui::HwndToParam(h)), 0);
}

TEST_F(InfoWindowsTest, AllianceMarksStand15PixelsApartCentredInTheirBox) {
    // Country 0's alliance row: y 44 + 36; the box runs from x 72 to 195; marks are 16 wide.
    struct Case {
        uint8_t allies;
        std::vector<int> xs;  // left edges of the marks
    };
    const Case cases[] = {
        {0x02, {126}},            // one ally: (123 - 16) / 2 + 73
        {0x0A, {119, 134}},       // two: 7 to the left
        {0x0E, {111, 126, 141}},  // three: 15 to the left
    };
    for (const Case& c : cases) {
        SetCountry(0, 1, 0, c.allies);
        for (int k = 1; k < 4; ++k) SetCountry(k, 1, 1);
        const ui::Hwnd h = CreateCampInfoWindow(mdiClient, true);
        Pump();
        wm->Flush();
        const ui::Point o = Origin(h);
        // A column holds a mark when it has a pixel unlike the box's own (a vertical gradient)
        // at the row's left end.
        auto marked = [&](int x) {
            for (int y = 0; y < 16; ++y)
                if (screen->PixelAt(o.x + x, o.y + 80 + y) != screen->PixelAt(o.x + 74, o.y + 80 + y))
                    return true;
            return false;
        };
        std::vector<int> lefts;
        for (int x = 74; x < 194; ++x)
            if (marked(x) && !marked(x - 1)) lefts.push_back(x);
        // Every mark's picture begins the same few pixels inside its cell (the flag's pole).
        ASSERT_EQ(lefts.size(), c.xs.size()) << int(c.allies);
        const int inset = lefts[0] - c.xs[0];
        EXPECT_GE(inset, 0);
        EXPECT_LT(inset, 8);
        for (size_t i = 0; i < lefts.size(); ++i)
            EXPECT_EQ(lefts[i] - c.xs[i], inset) << int(c.allies) << " mark " << i;
        ui::SendMessage(mdiClient, ui::WM_MDIDESTROY, ui::WParam(ui::HwndToParam(h)), 0);
    }
}

TEST_F(InfoWindowsTest, TerrainListPicturesRoadAndRiverByName) {
    const ui::Hwnd h = CreateLandListWindow(mdiClient, true);
    ASSERT_TRUE(h);
    const ui::Hwnd list = ui::GetDlgItem(h, IDC_LAND_LIST);
    rules::LandKindCursor land(game.Tables());
    int row = 0;
    for (int k = 0; k <= 28; ++k) {
        if (!land.Select(k)) continue;
        ui::LvItem item;
        item.mask = ui::LVIF_IMAGE;
        item.iItem = row++;
        ASSERT_TRUE(ui::SendMessage(list, ui::LVM_GETITEMA, 0, reinterpret_cast<ui::LParam>(&item)));
        std::string name = Utf8(land.GetName());
        std::erase(name, ' ');
        const int want = name == "道路" ? 27 : name == "川" ? 28 : land.GetGraphicNumber();
        EXPECT_EQ(item.iImage, want) << k << " " << name;
        if (k == 13) {
            EXPECT_EQ(item.iImage, 27);
        }
        if (k == 14) {
            EXPECT_EQ(item.iImage, 28);
        }
    }
    EXPECT_EQ(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0), row);
    Pump();
    Shot("panels_land_list");

    // Closing asks the frame to toggle the window.
    testing::gFrameCommands.clear();
    ui::SendMessage(h, ui::WM_CLOSE, 0, 0);
    EXPECT_TRUE(ui::IsWindow(h));
    EXPECT_EQ(testing::gFrameCommands, std::vector<int>{IDM_LAND_LIST});
}

TEST_F(InfoWindowsTest, UnitKindListHoldsEveryKindButTheEmptyRows) {
    const ui::Hwnd h = CreateUnitKindWindow(mdiClient, true);
    ASSERT_TRUE(h);
    rules::UnitKindCursor kinds(game.Tables());
    int n = 0;
    for (int k = 0; k < 2000; ++k)
        if (kinds.Select(k) && kinds.GetKindType() != 0xFF) ++n;
    EXPECT_GT(n, 0);
    EXPECT_EQ(ui::SendMessage(ui::GetDlgItem(h, IDC_UNIT_KIND_LIST), ui::LVM_GETITEMCOUNT, 0, 0), n);
    Pump();
    Shot("panels_unit_kind_list");
    ui::SendMessage(mdiClient, ui::WM_MDIDESTROY, ui::WParam(ui::HwndToParam(h)), 0);
    EXPECT_FALSE(shell::GetWindowOfKind(K::UnitKindListWnd));
}

// The site window: for each owner (the four countries and the neutral owner, columns x 57 + 59 o)
// and site kind (rows y 27 + 36 k) the number of sites and their income (the number times the
// kind's income) one row lower, each owner's totals at y 244 and 262, and the column at x 352
// summing each row over the owners, with the grand totals at its foot.
TEST_F(InfoWindowsTest, SiteRowsCountAndSumEachOwnersSitesAndIncome) {
    rules::TableDirectory& tables = game.Tables();
    long sites[6][6] = {}, income[6][6] = {};  // [owner or 5 for all][kind]; kind 6 is unused
    long ownerSites[6] = {}, ownerIncome[6] = {};
    for (int o = 0; o <= 4; ++o) {
        for (int k = 0; k < 6; ++k) {
            const long n = rules::CountSitesOfKind(tables, uint8_t(o), k);
            const long g = n * rules::GetSiteKindIncome(tables, uint8_t(o), k);
            sites[o][k] = n, income[o][k] = g;
            sites[5][k] += n, income[5][k] += g;
            ownerSites[o] += n, ownerIncome[o] += g;
            ownerSites[5] += n, ownerIncome[5] += g;
        }
    }
    ASSERT_GT(ownerSites[5], ownerSites[0]) << "the map's sites belong to one owner";
    const ui::Hwnd h = CreateSiteInfoWindow(mdiClient, true);
    ASSERT_TRUE(h);
    // What the window writes, by column (0-4 the owners, 5 the totals) and line top; the
    // figures are right-aligned, so every line of a column ends at the same x.
    std::map<std::pair<int, int>, std::string> written;
    std::map<int, std::set<int>> rightEdges;
    {
        ui::TextDrawLog log;
        ui::SendMessage(h, zv::WM_REFRESH_SITE_INFO, 0, 0);
        for (const ui::TextDrawRecord& r : log.Records()) {
            if (r.box.left < 57) continue;  // the row labels
            const int column = r.box.left >= 352 ? 5 : (r.box.left - 57) / 59;
            written[{column, r.box.top}] = ui::Utf8Of(r.text);
            rightEdges[column].insert(r.box.right);
        }
    }
    auto at = [&](int column, int y) {
        const auto it = written.find({column, y});
        return it == written.end() ? std::string("missing") : it->second;
    };
    auto figure = [](long v) { return std::to_string(v); };
    for (int o = 0; o <= 5; ++o) {
        const int x = o;
        SCOPED_TRACE(o < 5 ? "owner " + std::to_string(o) : std::string("all owners"));
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(at(x, 27 + 36 * k), figure(sites[o][k])) << "sites of kind " << k;
            EXPECT_EQ(at(x, 45 + 36 * k), figure(income[o][k])) << "income of kind " << k;
        }
        EXPECT_EQ(at(x, 244), figure(ownerSites[o])) << "total sites";
        EXPECT_EQ(at(x, 262), figure(ownerIncome[o])) << "total income";
        EXPECT_EQ(rightEdges[o].size(), 1u) << "the figures are not right-aligned";
    }
    ui::SendMessage(mdiClient, ui::WM_MDIDESTROY, ui::WParam(ui::HwndToParam(h)), 0);
}

}  // namespace
}  // namespace zv::panels
