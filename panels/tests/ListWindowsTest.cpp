#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "panels/HelperWindow.h"
#include "panels/ListRows.h"
#include "panels/ListWindows.h"
#include "panels/PanelCommon.h"
#include "panels/tests/ModalSteps.h"
#include "panels/tests/PanelsFixture.h"
#include "platform/core/Sjis.h"
#include "platform/ui/DialogLayoutCheck.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFitCheck.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapCursors.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/RuleRecords.h"
#include "rules/troops/TroopQueries.h"

namespace zv::panels::testing {
namespace {

class ListWindowsTest : public PanelsTest {
  protected:
    void TearDown() override {
        fw::SetPlayerCountry(0);
        PanelsTest::TearDown();
    }
    ui::Point RowCentre(ui::Hwnd list, int row, int column) {
        ui::Rect r{};
        r.left = ui::LVIR_BOUNDS;
        ui::SendMessage(list, ui::LVM_GETITEMRECT, ui::WParam(row), reinterpret_cast<ui::LParam>(&r));
        int x = r.left;
        for (int c = 0; c < column; ++c) x += int(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, c, 0));
        ui::Point p{x + int(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, column, 0)) / 2,
                    (r.top + r.bottom) / 2};
        ui::ClientToScreen(list, &p);
        return p;
    }
    void DoubleClick(ui::Point p) {
        screen->Click(p.x, p.y);
        screen->Click(p.x, p.y);
        Pump();
    }
    // The troops of country a that player p may see, by the tables.
    std::vector<uint16_t> Visible(uint8_t a, uint8_t p) {
        std::vector<uint16_t> out;
        rules::TroopCursor t(game.Tables());
        const bool allied = rules::AreCountriesAllied(game.Tables(), a, p) != 0;
        for (uint16_t i = 0; i < 160; ++i) {
            if (!t.Select(i) || !t.HasMembers() || t.GetCountry() != a) continue;
            if (!allied && !(t.GetVisibilityMask() & (1u << (4 + p)))) continue;
            if (!t.TestCountryMask(p)) continue;
            out.push_back(i);
        }
        return out;
    }
    ui::Hwnd ShowTroopList() {
        const ui::Hwnd h = CreatePartyListWindow(nullptr, mdiClient);
        shell::SetWindowOfKind(shell::WindowKind::TroopListWnd, h);
        ui::ShowWindow(h, ui::SW_SHOW);
        Pump();
        return h;
    }
};

// Every row carries its troop's mark: 12 x country + the troop's picture, from the 48 marks of
// the troop-mark sheet; a damaged picture or country gets no mark rather than another one.
TEST_F(ListWindowsTest, TroopRowsCarryTheirTroopsMarks) {
    // A transformation that turned no member leaves a picture that is no picture kind: the row
    // carries its first member's mark instead.
    std::uint16_t unturned = rules::kNoTroop;
    {
        rules::TroopCursor t(game.Tables());
        for (std::uint16_t i = 0; i < 160 && unturned == rules::kNoTroop; ++i)
            if (t.Select(i) && t.HasMembers() && t.GetCountry() == 0) unturned = i;
        ASSERT_NE(unturned, rules::kNoTroop);
        t.Select(unturned);
        t.SetIcon(rules::kUnturnedPicture);
    }
    const ui::Hwnd h = ShowTroopList();
    ui::SendMessage(h, WM_REFRESH_TROOP_LIST, 0, 0);
    const ui::Hwnd list = ui::GetDlgItem(h, IDC_TROOP_LIST);
    const auto* images = reinterpret_cast<const ui::ImageList*>(
        ui::SendMessage(list, ui::LVM_GETIMAGELIST, ui::LVSIL_SMALL, 0));
    ASSERT_NE(images, nullptr) << "trpMark.bmp was not read";
    EXPECT_EQ(ui::ImageList_GetImageCount(images), 48);
    rules::TroopCursor t(game.Tables());
    const std::vector<uint16_t> rows = TroopListRows();
    ASSERT_FALSE(rows.empty());
    for (size_t r = 0; r < rows.size(); ++r) {
        ui::LvItem item;
        item.mask = ui::LVIF_IMAGE;
        item.iItem = int(r);
        ui::SendMessage(list, ui::LVM_GETITEMA, 0, reinterpret_cast<ui::LParam>(&item));
        t.Select(rows[r]);
        const int picture = rows[r] == unturned ? rules::GetIconOfFirstMember(t) : int(t.GetIcon());
        EXPECT_LT(picture, 12) << "troop " << rows[r];
        EXPECT_EQ(item.iImage, 12 * t.GetCountry() + picture) << "troop " << rows[r];
    }
    EXPECT_NE(std::find(rows.begin(), rows.end(), unturned), rows.end());
    const struct {
        int country, picture, image;
    } cases[] = {{0, 0, 0}, {3, 11, 47}, {1, 8, 20}, {4, 0, -1}, {0xFF, 3, -1}, {2, 12, -1}, {0, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(TroopMarkImage(c.country, c.picture), c.image) << c.country << "/" << c.picture;
    }
}

TEST_F(ListWindowsTest, TroopListShowsWhatThePlayerMaySee) {
    const ui::Hwnd h = ShowTroopList();
    ui::SendMessage(h, WM_REFRESH_TROOP_LIST, 0, 0);
    EXPECT_EQ(TroopListCountry(), 0);
    const std::vector<uint16_t> own = TroopListRows();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own, Visible(0, 0));
    const ui::Hwnd list = ui::GetDlgItem(h, IDC_TROOP_LIST);
    rules::TroopCursor t(game.Tables());
    t.Select(own[0]);
    const uint16_t hex = t.GetHexValue();
    EXPECT_EQ(ListCellText(list, 0, 0), Format("%03d", own[0] + 1));
    EXPECT_EQ(ListCellText(list, 0, 1), core::SjisToUtf8(t.GetName()));
    EXPECT_EQ(ListCellText(list, 0, 2), Format("(%2d,%2d)", hex & 0xFF, hex >> 8));
    EXPECT_EQ(ListCellText(list, 0, 3), t.GetStatusText(0, 0));
    EXPECT_EQ(ListCellText(list, 0, 4), (t.GetStateFlags() & kTroopDisplayFlag) ? "ON" : "OFF");
    Shot("panels_troop_list");

    // Country 1 looks at country 0's troops (shown until its first refresh): one identified
    // troop is listed, the rest only once the two are allied.
    ui::DestroyWindow(h);
    fw::SetPlayerCountry(1);
    rules::CountryCursor country(game.Tables());
    ASSERT_FALSE(rules::AreCountriesAllied(game.Tables(), 0, 1));
    for (uint16_t i : own) {
        t.Select(i);
        t.SetVisibilityMask(uint16_t(t.GetVisibilityMask() & ~0x20));
    }
    t.Select(own[1]);
    t.SetVisibilityMask(uint16_t(t.GetVisibilityMask() | 0x20));
    const ui::Hwnd foreign = ShowTroopList();
    EXPECT_EQ(TroopListCountry(), 0);
    EXPECT_EQ(TroopListRows(), std::vector<uint16_t>{own[1]});
    ui::DestroyWindow(foreign);
    // An alliance is made on both sides.
    uint8_t masks[2];
    for (uint8_t c : {0, 1}) {
        country.Select(c);
        masks[c] = country.GetAllianceMask();
        country.SetAllianceMask(uint8_t(masks[c] | (1u << (1 - c))));
    }
    const ui::Hwnd allied = ShowTroopList();
    EXPECT_EQ(TroopListRows(), own);
    for (uint8_t c : {0, 1}) {
        country.Select(c);
        country.SetAllianceMask(masks[c]);
    }
    ui::DestroyWindow(allied);
}

// The "NO." of a troop counts within its country's forty troops: troop i of country a reads
// i - 40a + 1.
TEST_F(ListWindowsTest, TroopNumbersCountWithinTheCountry) {
    fw::SetPlayerCountry(1);
    const ui::Hwnd h = ShowTroopList();
    ui::SendMessage(h, WM_REFRESH_TROOP_LIST, 0, 0);
    ASSERT_EQ(TroopListCountry(), 1);
    const std::vector<uint16_t> rows = TroopListRows();
    ASSERT_FALSE(rows.empty());
    const ui::Hwnd list = ui::GetDlgItem(h, IDC_TROOP_LIST);
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(::testing::Message() << "troop " << rows[r]);
        ASSERT_GE(rows[r], 40);
        ASSERT_LT(rows[r], 80);
        EXPECT_EQ(ListCellText(list, int(r), 0), Format("%03d", rows[r] - 40 + 1));
    }
    ui::DestroyWindow(h);
}

TEST_F(ListWindowsTest, DoubleClickTogglesTheDisplaySwitchOrOpensTheTroop) {
    const ui::Hwnd h = ShowTroopList();
    ui::SendMessage(h, WM_REFRESH_TROOP_LIST, 0, 0);
    const ui::Hwnd list = ui::GetDlgItem(h, IDC_TROOP_LIST);
    const uint16_t troop = TroopListRows().at(0);
    rules::TroopCursor t(game.Tables());
    t.Select(troop);
    t.SetStateFlags(uint16_t(t.GetStateFlags() & ~kTroopDisplayFlag));
    ui::SendMessage(h, WM_REFRESH_TROOP_LIST, 0, 0);
    for (const char* want : {"ON", "OFF"}) {
        DoubleClick(RowCentre(list, 0, 4));
        EXPECT_EQ(ListCellText(list, 0, 4), want);
        t.Select(troop);
        EXPECT_EQ((t.GetStateFlags() & kTroopDisplayFlag) != 0, std::string(want) == "ON");
    }
    EXPECT_TRUE(host.calls.empty());
    DoubleClick(RowCentre(list, 0, 1));
    EXPECT_EQ(host.calls, std::vector<std::string>{"ShowTroopInfo(0," + std::to_string(troop) + ",0)"});
}

TEST_F(ListWindowsTest, WeaponListHoldsEveryWeaponOfTheTables) {
    const ui::Hwnd h = CreateUnitListWindow(nullptr, mdiClient);
    ASSERT_TRUE(h);
    shell::SetWindowOfKind(shell::WindowKind::UnitListWnd, h);
    const ui::Hwnd list = ui::GetDlgItem(h, IDC_WEAPON_LIST);
    rules::UnitInfoCursor unit(game.Tables());
    rules::UnitKindCursor kind(game.Tables());
    std::vector<uint16_t> want;
    for (int i = 0; i < 2000; ++i)
        if (unit.Select(i) && unit.GetUnitKind() != 127) want.push_back(uint16_t(i));
    ASSERT_EQ(WeaponListRows(), want);
    ASSERT_EQ(ListRowCount(list), int(want.size()));
    for (size_t r = 0; r < want.size(); ++r) {
        unit.Select(want[r]);
        kind.Select(unit.GetUnitKind());
        EXPECT_EQ(ListCellText(list, int(r), 0), core::SjisToUtf8(unit.GetName())) << r;
        EXPECT_EQ(ListCellText(list, int(r), 1), core::SjisToUtf8(kind.GetName())) << r;
        ui::LvItem item;
        item.mask = ui::LVIF_IMAGE;
        item.iItem = int(r);
        ui::SendMessage(list, ui::LVM_GETITEMA, 0, reinterpret_cast<ui::LParam>(&item));
        EXPECT_EQ(item.iImage, kind.GetGraphicIndex()) << r;
    }
    ui::ShowWindow(h, ui::SW_SHOW);
    Pump();
    Shot("panels_weapon_list");
    gFrameCommands.clear();
    ui::SendMessage(h, ui::WM_CLOSE, 0, 0);
    EXPECT_EQ(gFrameCommands, std::vector<int>{IDM_WEAPON_LIST});
}

class WeaponDetailTest : public ListWindowsTest {
  protected:
    static bool IsSheet(ui::Hwnd h) {
        return core::SjisToUtf8(ui::GetWindowText(h)) == "兵器詳細";
    }
    // Client point of the sheet on the screen.
    static ui::Point At(ui::Hwnd dlg, int x, int y) {
        ui::Point p{x, y};
        ui::ClientToScreen(dlg, &p);
        return p;
    }
    int Show(uint16_t unit, std::deque<std::function<void()>> steps) {
        return RunWithSteps(screen, std::move(steps), IsSheet,
                            [&] { return ShowUnitKindInfoDialog(frame, unit); });
    }
    // A unit with at least two fuelled packs and one without fuel, and whether it transforms.
    uint16_t FindUnit(bool transforms) {
        rules::UnitInfoCursor unit(game.Tables());
        for (int i = 0; i < 2000; ++i) {
            if (!unit.Select(i) || unit.GetUnitKind() == 127) continue;
            int fuelled = 0;
            for (int k = 0; k < 4; ++k) fuelled += unit.GetPackFuel(k) != 0;
            if ((unit.GetTransformUnit() != kNoUnitInfo) == transforms && fuelled >= 2 && fuelled < 4)
                return uint16_t(i);
        }
        return kNoUnitInfo;
    }
};

TEST_F(WeaponDetailTest, PackButtonsChooseOnlyFuelledPacksOnRelease) {
    const uint16_t u = FindUnit(false);
    ASSERT_NE(u, kNoUnitInfo);
    rules::UnitInfoCursor unit(game.Tables());
    unit.Select(u);
    int fuelled = -1, empty = -1;
    for (int k = 3; k >= 0; --k) {
        if (unit.GetPackFuel(k) == 0) empty = k;
        else if (k != 0) fuelled = k;
    }
    ASSERT_GE(fuelled, 1);
    ASSERT_GE(empty, 0);
    auto button = [](int k) { return ui::Point{428 + 40 * k + 20, 251}; };
    std::vector<int> packs;
    bool busy = false;
    Show(u, {
        [&] {
            const ui::Hwnd dlg = ui::GetActiveWindow();
            busy = (game.Sim().GetBusyMask() & 1) != 0;
            packs.push_back(GetWeaponDetailPack(ui::GetActiveWindow()));
            // Pressed and released elsewhere: nothing changes.
            const ui::Point b = At(dlg, button(fuelled).x, button(fuelled).y);
            screen->MouseDown(b.x, b.y);
            const ui::Point away = At(dlg, 100, 20);
            screen->MouseMove(away.x, away.y);
            screen->MouseUp(away.x, away.y);
        },
        [&] {
            const ui::Hwnd dlg = ui::GetActiveWindow();
            packs.push_back(GetWeaponDetailPack(ui::GetActiveWindow()));
            // A pack without fuel cannot be chosen.
            const ui::Point e = At(dlg, button(empty).x, button(empty).y);
            screen->Click(e.x, e.y);
        },
        [&] {
            const ui::Hwnd dlg = ui::GetActiveWindow();
            packs.push_back(GetWeaponDetailPack(ui::GetActiveWindow()));
            const ui::Point b = At(dlg, button(fuelled).x, button(fuelled).y);
            screen->Click(b.x, b.y);
        },
        [&] {
            packs.push_back(GetWeaponDetailPack(ui::GetActiveWindow()));
            // No transformation: a click elsewhere keeps the unit.
            const ui::Hwnd dlg = ui::GetActiveWindow();
            const ui::Point away = At(dlg, 100, 20);
            screen->Click(away.x, away.y);
        },
        [&] {
            EXPECT_EQ(GetWeaponDetailUnit(ui::GetActiveWindow()), u);
            Shot("panels_weapon_detail");
            ui::SendMessage(ui::GetActiveWindow(), ui::WM_CLOSE, 0, 0);
        },
    });
    EXPECT_TRUE(busy);
    EXPECT_EQ(game.Sim().GetBusyMask() & 1, 0u);
    EXPECT_EQ(packs, (std::vector<int>{0, 0, 0, fuelled}));
}

// The sheet is drawn again for every pack chosen and every move of a held button: after the first
// time from the pictures it keeps, the same pixels without reading a file.
TEST_F(WeaponDetailTest, DrawingTheSheetAgainReadsNoPictureFile) {
    const uint16_t u = FindUnit(false);
    ASSERT_NE(u, kNoUnitInfo);
    rules::UnitInfoCursor unit(game.Tables());
    unit.Select(u);
    std::vector<int> fuelled;
    for (int k = 0; k < 4; ++k)
        if (unit.GetPackFuel(k) != 0) fuelled.push_back(k);
    ASSERT_GE(fuelled.size(), 2u);
    auto click = [&](int k) {
        const ui::Point b = At(ui::GetActiveWindow(), 428 + 40 * k + 20, 251);
        screen->Click(b.x, b.y);
    };
    // Every pack the unit can fly: chosen, and chosen again with the mouse wandering off the
    // button while held.
    auto everyPack = [&] {
        for (int k : fuelled) click(k);
    };
    std::optional<fw::DibReadLog> reads;
    std::string read;
    uint64_t first = 0, again = 1;
    Show(u, {
                everyPack,
                [&] {
                    first = ClientHash(ui::GetActiveWindow());
                    reads.emplace();
                    const ui::Hwnd dlg = ui::GetActiveWindow();
                    const ui::Point b = At(dlg, 428 + 40 * fuelled[0] + 20, 251);
                    const ui::Point away = At(dlg, 100, 20);
                    screen->MouseDown(b.x, b.y);
                    for (int i = 0; i < 3; ++i) {
                        screen->MouseMove(away.x, away.y);
                        screen->MouseMove(b.x, b.y);
                    }
                    screen->MouseUp(b.x, b.y);
                },
                everyPack,
                [&] {
                    again = ClientHash(ui::GetActiveWindow());
                    read = reads->Text();
                    reads.reset();
                    ui::SendMessage(ui::GetActiveWindow(), ui::WM_CLOSE, 0, 0);
                },
            });
    EXPECT_EQ(again, first);
    EXPECT_EQ(read, "");
}

// A click anywhere but on an enabled, not pressed pack button walks the transformation chain:
// on the pressed button of the shown pack, on a disabled button and beside the buttons; a click
// on an enabled one chooses its pack and keeps the unit.
TEST_F(WeaponDetailTest, ClicksAnywhereButOnAnEnabledPackButtonWalkTheTransformationChain) {
    rules::TableDirectory& tables = game.Tables();
    rules::UnitInfoCursor unit(tables);
    // Four units in a chain made here: the second has a pack without fuel and two with.
    const uint16_t withEmptyPack = FindUnit(false);
    ASSERT_NE(withEmptyPack, kNoUnitInfo);
    std::vector<uint16_t> chain;
    for (int i = 0; i < 2000 && chain.size() < 3; ++i) {
        if (i != withEmptyPack && unit.Select(i) && unit.GetUnitKind() != 127 &&
            unit.GetPackFuel(unit.GetDefaultPack()) != 0)
            chain.push_back(uint16_t(i));
    }
    ASSERT_EQ(chain.size(), 3u);
    chain.insert(chain.begin() + 1, withEmptyPack);
    for (std::size_t n = 0; n < chain.size(); ++n) {
        std::uint8_t* record = tables.GetTableBase(rules::TableId::UnitInfo) +
                               std::size_t(chain[n]) * tables.GetEntry(rules::TableId::UnitInfo).recordSize;
        rules::WriteU16(record, rules::UnitInfoRecord::kTransformUnit,
                        n + 1 < chain.size() ? uint16_t(chain[n + 1] + 1) : uint16_t(0));
    }
    unit.Select(chain[0]);
    const int pressed = unit.GetDefaultPack();
    unit.Select(chain[1]);
    int disabled = -1, enabled = -1;
    for (int k = 0; k < 4; ++k) {
        if (unit.GetPackFuel(k) == 0) disabled = k;
        else if (k != unit.GetDefaultPack()) enabled = k;
    }
    ASSERT_GE(disabled, 0);
    ASSERT_GE(enabled, 0);
    auto click = [&](int x, int y) {
        const ui::Point p = At(ui::GetActiveWindow(), x, y);
        screen->Click(p.x, p.y);
    };
    auto button = [&](int k) { click(428 + 40 * k + 20, 251); };
    std::vector<uint16_t> shown;
    auto note = [&] { shown.push_back(GetWeaponDetailUnit(ui::GetActiveWindow())); };
    int chosenPack = -1;
    Show(chain[0], {
        [&] { note(); button(pressed); },
        [&] { note(); button(enabled); },
        [&] {
            note();
            chosenPack = GetWeaponDetailPack(ui::GetActiveWindow());
            button(disabled);
        },
        [&] { note(); click(100, 20); },
        [&] {
            note();
            Shot("panels_weapon_detail_transformed");
            ui::SendMessage(ui::GetActiveWindow(), ui::WM_COMMAND, ui::IDOK, 0);
        },
    });
    EXPECT_EQ(shown, (std::vector<uint16_t>{chain[0], chain[1], chain[1], chain[2], chain[3]}));
    EXPECT_EQ(chosenPack, enabled);
}

// The defence type is a target class (high air first, sites last, the order of the rates beside
// it); the sheet names the class the unit is hit as.
TEST_F(WeaponDetailTest, DefenceTypeNamesTheClassTheUnitBelongsTo) {
    const struct {
        const char* unit;
        const char* shown;
    } cases[] = {
        {"鉄牙 主力戦車", "車　両"}, {"蒼鷹 制空戦闘機", "高高度"}, {"疾蜂 攻撃ヘリ", "低高度"},
        {"歩兵小隊", "歩　兵"},      {"統帥 機動司令部", "司令部"}, {"碧洋 航空母艦", "艦　船"},
        {"深淵 攻撃潜水艦", "潜水艦"}, {"鉄壁 防空陣地", "施　設"},
    };
    rules::UnitInfoCursor unit(game.Tables());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        int found = -1;
        for (int i = 0; i < 2000 && found < 0; ++i)
            if (unit.Select(i) && core::SjisToUtf8(unit.GetName()) == c.unit) found = i;
        ASSERT_GE(found, 0);
        const char* name = DefenceTypeName(unit.GetDefenceType());
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.shown);
    }
    EXPECT_EQ(DefenceTypeName(10), nullptr);
    EXPECT_EQ(DefenceTypeName(-1), nullptr);
}

}  // namespace
}  // namespace zv::panels::testing

namespace zv::panels::testing {
namespace {

TEST(PanelDialogTemplates, ReinforcementAndWeaponSheetsLayOutAndBuild) {
    RegisterHelperDialogs();
    RegisterListWindowDialogs();
    for (const ui::Size screenSize : {ui::Size{800, 600}, ui::Size{1024, 768}}) {
        ui::WindowManager wm(std::make_unique<ui::HeadlessBackend>(screenSize.cx, screenSize.cy));
        for (int n : {kReinforcementDialog, kWeaponDetailDialog}) {
            ui::DialogTemplate t;
            ASSERT_TRUE(ui::DialogRegistry::Global().Find(n, &t)) << n;
            for (const std::string& p : ui::CheckDialogLayout(t)) ADD_FAILURE() << n << ": " << p;
            const ui::Hwnd dlg = ui::CreateDialogParam(
                nullptr, n, {}, [](ui::Hwnd, uint32_t, ui::WParam, ui::LParam) -> intptr_t { return 0; },
                0);
            EXPECT_TRUE(dlg) << n;
            ui::DestroyWindow(dlg);
        }
    }
}

// The sheet's figures of a unit made for the test: the price and the price with 30 % added, a
// present weapon's ten hit rates, an absent weapon's red "Nothing" and "--", the movement costs
// with red "--" for 0 and 255, and the pack block's ammunition, ECM, fuel tanks and fuel.
TEST_F(WeaponDetailTest, SheetShowsTheUnitsFiguresAndRedDashesForWhatIsMissing) {
    const uint16_t u = FindUnit(false);
    ASSERT_NE(u, kNoUnitInfo);
    rules::TableDirectory& tables = game.Tables();
    rules::UnitInfoCursor cursor(tables);
    ASSERT_TRUE(cursor.Select(u));
    uint8_t* unit = tables.GetTableBase(rules::TableId::UnitInfo) +
                    size_t(u) * tables.GetEntry(rules::TableId::UnitInfo).recordSize;
    using R = rules::UnitInfoRecord;
    rules::WriteS32(unit, R::kPrice, 1001);
    const uint16_t weaponId = 1;
    rules::WriteU16(unit, R::kWeaponId, weaponId);
    for (int slot = 1; slot < 6; ++slot) rules::WriteU16(unit, R::kWeaponId + 2 * size_t(slot), 0);
    for (int k = 0; k < 4; ++k) {
        const size_t pack = R::PackOffset(k);
        unit[pack + R::kPackAmmo] = uint8_t(4 + 10 * k);
        unit[pack + R::kPackSpeedChange] = 0;
        unit[pack + R::kPackFuelTanks] = uint8_t(5 + k);
        unit[pack + R::kPackEcm] = uint8_t(1 + k);
        rules::WriteU16(unit, pack + R::kPackFuel, uint16_t(1000 + k));
    }
    uint8_t* weapon = tables.GetTableBase(rules::TableId::WeaponKd) +
                      size_t(weaponId - 1) * tables.GetEntry(rules::TableId::WeaponKd).recordSize;
    for (int k = 0; k < 10; ++k)
        weapon[rules::WeaponKdRecord::kHitRate + size_t(k)] = uint8_t(3 + 7 * k);
    uint8_t* costs =
        tables.GetTableBase(rules::TableId::MvcostKd) +
        size_t(cursor.GetMoveCostKind()) * tables.GetEntry(rules::TableId::MvcostKd).recordSize;
    costs[0] = 0, costs[1] = 255, costs[2] = 7, costs[9] = 12;

    constexpr ui::ColorRef kRed = 255;
    struct Line {
        int x, y;
        const char* text;
        ui::ColorRef color;
    };
    const Line lines[] = {
        {456, 46, "  1001", kWhite},
        {540, 46, "  1301", kWhite},
        // Movement costs: terrain t at (268 + 20 (t mod 7), 184 + 32 (t div 7)).
        {268, 184, "--", kRed},
        {288, 184, "--", kRed},
        {308, 184, "7", kWhite},
        {308, 216, "12", kWhite},
        // Weapon rows at y 290 + 14 w: hit rates at x 252 + 20 k.
        {252, 290, " 3", kWhite},
        {272, 290, "10", kWhite},
        {432, 290, "66", kWhite},
        {144, 304, "Nothing", kRed},
        {252, 304, "--", kRed},
        {432, 304, "--", kRed},
        {460, 304, "--", kRed},
        {540, 304, "--", kRed},
        // Pack k's column at x 468 + 44 k: ammunition of weapon w at y 106 + 15 w.
        {468, 106, " 4", kWhite},
        {600, 106, "34", kWhite},
        {468, 121, "--", kRed},
        {600, 121, "--", kRed},
        {512, 196, " 2", kWhite},
        {556, 211, " 7", kWhite},
        {600, 226, " 1003", kWhite},
    };
    Show(u,
         {
             [&] {
                 const ui::Hwnd dlg = ui::GetActiveWindow();
                 for (const Line& l : lines) {
                     EXPECT_TRUE(ShowsPanelText(dlg, "uinfo_a.bmp", l.x, l.y, l.text, 12, l.color))
                         << l.text << " at " << l.x << "," << l.y;
                 }
                 ui::SendMessage(dlg, ui::WM_CLOSE, 0, 0);
             },
         });
}

// The five sight and radar rows hold altitude layers 0-4 from the top down (高空, 低空, 地上, 海上,
// 海中), and the caption "uinfo_a.bmp" draws left of each row names that row's layer: a unit with
// a different radar range on each layer shows each figure beside its own layer's word.
TEST_F(WeaponDetailTest, SightRowsStandBesideTheirLayersCaptions) {
    const uint16_t u = FindUnit(false);
    ASSERT_NE(u, kNoUnitInfo);
    rules::TableDirectory& tables = game.Tables();
    uint8_t* unit = tables.GetTableBase(rules::TableId::UnitInfo) +
                    size_t(u) * tables.GetEntry(rules::TableId::UnitInfo).recordSize;
    for (int k = 0; k < 5; ++k) unit[rules::UnitInfoRecord::kRadarRange + size_t(k)] = uint8_t(11 + k);
    const char* const layers[5] = {"高空", "低空", "地上", "海上", "海中"};

    const std::unique_ptr<fw::Dib> sheet = LoadPicture("uinfo_a.bmp");
    ASSERT_TRUE(sheet && sheet->HasBits());
    // The caption ink: the first pixel of "兵器名" on the name row's well.
    const uint32_t fill = sheet->GetPixelColor(630, 380);
    uint32_t ink = fill;
    for (int y = 15; y < 26 && ink == fill; ++y)
        for (int x = 16; x < 46 && ink == fill; ++x)
            if (sheet->GetPixelColor(x, y) != fill) ink = sheet->GetPixelColor(x, y);
    ASSERT_NE(ink, fill);
    // Whether the sheet shows `word` in the captions' face with its top left somewhere in the
    // box: every pixel the word inks is caption ink, and no other pixel of its cell is.
    ui::FontSpec spec;
    spec.height = -10;
    spec.pitchAndFamily = ui::FIXED_PITCH | ui::FF_MODERN;
    spec.faceName = "ＭＳ ゴシック";
    const ui::Font face(spec);
    ASSERT_TRUE(face.IsValid());
    auto showsWord = [&](const char* word, int left, int top, int right, int bottom) {
        const int height = face.Metrics().height;
        int width = 0;
        for (const char32_t cp : ui::DecodeUtf8(word)) width += face.Glyph(cp, true).advance;
        std::vector<bool> inked(size_t(width * height), false);
        int pen = 0;
        for (const char32_t cp : ui::DecodeUtf8(word)) {
            const ui::GlyphImage& g = face.Glyph(cp, true);
            for (int row = 0; row < g.rows; ++row)
                for (int col = 0; col < g.width; ++col) {
                    const int x = pen + g.left + col, y = face.Metrics().ascent - g.top + row;
                    if (g.coverage[size_t(row) * size_t(g.width) + size_t(col)] && x >= 0 && x < width &&
                        y >= 0 && y < height)
                        inked[size_t(y * width + x)] = true;
                }
            pen += g.advance;
        }
        for (int oy = top; oy <= bottom; ++oy) {
            for (int ox = left; ox <= right; ++ox) {
                int matched = 0, stray = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const bool want = inked[size_t(y * width + x)];
                        const bool got = sheet->GetPixelColor(ox + x, oy + y) == ink;
                        matched += want && got;
                        stray += want != got;
                    }
                if (matched > 0 && stray == 0) return true;
            }
        }
        return false;
    };

    std::vector<ui::TextDrawRecord> figures;
    {
        ui::TextDrawLog log;
        Show(u, {[&] { ui::SendMessage(ui::GetActiveWindow(), ui::WM_CLOSE, 0, 0); }});
        figures = log.Records();
    }
    for (int k = 0; k < 5; ++k) {
        const std::u32string value = ui::DecodeUtf8(std::to_string(11 + k));
        const auto row = std::find_if(figures.begin(), figures.end(), [&](const ui::TextDrawRecord& r) {
            return r.box.left == 56 && r.text == value;
        });
        ASSERT_NE(row, figures.end()) << "layer " << k << "'s radar range was not drawn at x 56";
        // The caption stands left of the figure, its line within the figure's row.
        EXPECT_TRUE(showsWord(layers[k], 0, row->box.top - 3, 40, row->box.top + 2))
            << layers[k] << " is not the caption of the row at y " << row->box.top;
    }
}

// Every figure of the sheet can be read: it stands on a plain well of "uinfo_a.bmp" (clear of
// the captions, the frames and the grid lines, the last weapon row too), and a caption of the
// picture stands to its left or above it, with only the well and its grid lines between.
TEST_F(WeaponDetailTest, EveryFigureStandsClearOnItsWellUnderACaption) {
    // A unit that neither carries nor is carried: the load plate covers no part of the sheet.
    rules::UnitInfoCursor cursor(game.Tables());
    uint16_t u = kNoUnitInfo;
    for (int i = 0; i < 2000 && u == kNoUnitInfo; ++i) {
        if (cursor.Select(i) && cursor.GetUnitKind() != 127 && (cursor.GetCapabilityFlags(0) & 0x1F) == 0 &&
            cursor.GetWeaponId(5) == 0)
            u = uint16_t(i);
    }
    ASSERT_NE(u, kNoUnitInfo);
    const std::unique_ptr<fw::Dib> sheet = LoadPicture("uinfo_a.bmp");
    ASSERT_TRUE(sheet && sheet->HasBits());
    const uint32_t fill = sheet->GetPixelColor(630, 380);    // the weapon rows' well
    const uint32_t grid = sheet->GetPixelColor(300, 303);    // a line between two weapon rows
    // The caption colour: the ink of "兵器名" at the start of the name row.
    uint32_t ink = fill;
    for (int y = 15; y < 26 && ink == fill; ++y)
        for (int x = 16; x < 46 && ink == fill; ++x)
            if (sheet->GetPixelColor(x, y) != fill) ink = sheet->GetPixelColor(x, y);
    ASSERT_NE(ink, fill) << "the name row has no caption";
    auto passable = [&](int x, int y) {
        const uint32_t c = sheet->GetPixelColor(x, y);
        return c == fill || c == grid;
    };
    // Along a row or column from a figure's side: a caption before anything else.
    auto captionFrom = [&](int x, int y, int dx, int dy) {
        for (; x >= 0 && y >= 0; x += dx, y += dy) {
            if (sheet->GetPixelColor(x, y) == ink) return true;
            if (!passable(x, y)) return false;
        }
        return false;
    };
    std::vector<ui::TextDrawRecord> figures;
    {
        ui::TextDrawLog log;
        Show(u, {[&] { ui::SendMessage(ui::GetActiveWindow(), ui::WM_CLOSE, 0, 0); }});
        const void* onScreen = wm->GetBackend().Screen().pixels;
        for (const ui::TextDrawRecord& r : log.Records()) {
            const bool packButton = r.box.top >= 244 && r.box.bottom <= 260 && r.box.left >= 428;
            if (r.surface != onScreen && !packButton && !r.text.empty()) figures.push_back(r);
        }
    }
    ASSERT_GT(figures.size(), 100u);
    for (const ui::TextDrawRecord& r : figures) {
        const std::string where = ui::Utf8Of(r.text) + " at " + std::to_string(r.box.left) + "," +
                                  std::to_string(r.box.top);
        bool plain = true;
        for (int y = r.box.top; y < r.box.bottom; ++y)
            for (int x = r.box.left; x < r.box.right; ++x) plain = plain && sheet->GetPixelColor(x, y) == fill;
        EXPECT_TRUE(plain) << where << " runs into a frame, a line or a caption";
        bool named = false;
        for (int y = r.box.top; y < r.box.bottom && !named; ++y) named = captionFrom(r.box.left - 1, y, -1, 0);
        for (int x = r.box.left; x < r.box.right && !named; ++x) named = captionFrom(x, r.box.top - 1, 0, -1);
        EXPECT_TRUE(named) << where << " has no caption";
    }
}

}  // namespace
}  // namespace zv::panels::testing
