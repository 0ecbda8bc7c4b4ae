// The troop information and weapon-exchange dialog over a game of the default map: opened as the
// in-game windows open it, driven with the mouse inside its modal loop, its order read from the
// simulation's journal and executed by a clock step.

#include <span>

#include "organize/TroopInfoDialog.h"
#include "organize/tests/OrganizeFixture.h"
#include "rules/context/GameContext.h"
#include "rules/records/CachedTroopCursor.h"
#include "rules/troops/TroopMembers.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/CommandInterpreter.h"
#include "simulation/CommandRecords.h"
#include "simulation/Simulation.h"

namespace zv::organize::testing {
namespace {

// Order sink that appends each record's bytes and reports 1. It lets an order built by
// BuildOrder35 be compared byte for byte with the simulation's local orders.
struct Bytes : sim::OrderSink {
    std::vector<std::uint8_t> bytes;
    int AppendOrder(const std::uint8_t* record, std::uint32_t size) override {
        bytes.insert(bytes.end(), record, record + size);
        return 1;
    }
};

// A member whose unit offers another pack than the one it carries.
struct PackChoice {
    // The defaults mean nothing was found. FindPackChoice returns them as {}, and the tests check
    // troop against kNoTroop.
    std::uint16_t troop = rules::kNoTroop;
    int slot = -1;
    int pack = -1;
};

// Loads the default map, starts headless play as country 0, and points the organize world at that
// game's tables and simulation. Tests open the dialogs through Drive and compare the orders the
// simulation journals with orders built from the tables.
class TroopInfoDialogTest : public OrganizeTest {
  protected:
    void SetUp() override {
        OrganizeTest::SetUp();
        std::string error;
        ASSERT_TRUE(game.Load(ZV_PROGRAM_DIR, "MAP00001.ddm", error)) << error;
        sim::HeadlessStartOptions options;
        options.playerCountry = 0;
        game.BeginPlay(options);
        // The world shares the game's tables, so the dialog edits the very troops the simulation
        // runs. Tests that want no game set world.simulation to null afterwards.
        fw::SetPlayerCountry(0);
        world.tables = &game.Tables();
        world.simulation = &game.Sim();
        world.playerCountry = 0;
    }

    PackChoice FindPackChoice() {
        rules::TroopCursor t(game.Tables());
        // Searches troops 0 to 39 that have members, are on the map and are not aboard a carrier.
        // It returns the first member slot whose unit has another pack with nonzero fuel. For
        // example, a member carrying pack 0 whose unit has fuel for pack 2 gives {troop, slot, 2}.
        for (std::uint16_t i = 0; i < 40; ++i) {
            if (!t.Select(i) || !t.HasMembers() || !t.IsOnMap() || t.GetCarrier() != rules::kNoTroop) continue;
            for (int slot = 0; slot < 6; ++slot) {
                if (!rules::SelectSlotUnit(t, slot)) continue;
                // Only the low two bits of the member's pack byte name the pack it carries.
                const int current = t.GetMemberPack(slot) & 3;
                for (int p = 0; p < 4; ++p) {
                    if (p != current && t.GetPackFuel(p) != 0) return {i, slot, p};
                }
            }
        }
        return {};
    }

    // Copies the span, so the result stays valid after later steps add orders.
    std::vector<std::uint8_t> Orders() {
        const auto span = game.Sim().LocalOrders();
        return {span.begin(), span.end()};
    }

    ui::Hwnd InfoTabs(ui::Hwnd d) { return ui::GetDlgItem(d, kIdInfoTabs); }
    ui::Hwnd Display(ui::Hwnd d) { return ui::GetDlgItem(InfoTabs(d), kIdTroopDisplay); }
    void ClickButton(ui::Hwnd d, int id) {
        const ui::Point p = Centre(ui::GetDlgItem(d, id));
        screen->Click(p.x, p.y);
        Pump();
    }
    void ClickTab(ui::Hwnd d, int tab) {
        ui::Rect r{};
        ui::SendMessage(InfoTabs(d), ui::TCM_GETITEMRECT, ui::WParam(tab), reinterpret_cast<ui::LParam>(&r));
        const ui::Point p = At(InfoTabs(d), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        screen->Click(p.x, p.y);
        Pump();
    }
    // Pack button `pack` of the member panel of formation slot `slot`.
    void ClickPack(ui::Hwnd d, int slot, int pack) {
        // Pack buttons are 36 pixels apart, so button p is hit at x = 36p + 18, y = 8 inside the
        // slot's button strip. Pack 2 is clicked at (90, 8).
        const ui::Point p = At(ui::GetDlgItem(Display(d), kIdPackButtons + slot), 36 * pack + 18, 8);
        screen->Click(p.x, p.y);
        Pump();
    }
    // Reads the troop table directly, where a pending dialog edit does not show until an order
    // applies it.
    std::uint8_t TablePack(const PackChoice& c) {
        rules::TroopCursor t(game.Tables());
        t.Select(c.troop);
        return t.GetMemberPack(c.slot);
    }
    // Reads through the fixture's troop cache, where the dialog's edit shows while the window is
    // open.
    std::uint8_t CachedPack(const PackChoice& c) {
        rules::CachedTroopCursor t(game.Tables(), cache);
        t.Select(c.troop);
        return t.GetMemberPack(c.slot);
    }
    // The settings as the window shows them: a behaviour choice outside a combo's list (an
    // unset 0xFF) shows, and so becomes, its first item.
    std::array<std::uint8_t, 38> ExpectedBlock(std::uint16_t troop, int slot, int pack) {
        rules::TroopCursor t(game.Tables());
        t.Select(troop);
        // Each member takes 5 bytes from offset 5·slot. Byte 0 is the pack, bytes 1–2 keep values
        // 0–2 and bytes 3–4 keep values 0–1; anything higher is reset to 0. For example, 0xFF in
        // byte 3 becomes 0.
        std::array<std::uint8_t, 38> block = BuildMemberSettingsPayload(t);
        for (int s = 0; s < 6; ++s) {
            if (!rules::SelectSlotUnit(t, s)) continue;
            std::uint8_t* e = block.data() + 5 * s;
            for (int k = 1; k <= 4; ++k) {
                if (e[k] >= (k <= 2 ? 3 : 2)) e[k] = 0;
            }
        }
        // A negative slot leaves every pack as the table has it.
        if (slot >= 0) block[std::size_t(5 * slot)] = std::uint8_t(pack);
        return block;
    }
    // Builds the order with the same BuildOrder35 and the block the window would send. The tests
    // pass 1 for a weapon exchange and 0 for troop information.
    std::vector<std::uint8_t> ExpectedOrder(std::uint16_t troop, std::uint16_t supplyAfter, int slot, int pack) {
        const std::array<std::uint8_t, 38> block = ExpectedBlock(troop, slot, pack);
        Bytes sink;
        sim::BuildOrder35(sink, troop, supplyAfter, block.data());
        return sink.bytes;
    }

    sim::HeadlessGame game;
};

TEST_F(TroopInfoDialogTest, ANumberBelowFortyCountsInTheCountrysBlock) {
    // Used records wherever the cases look.
    rules::TroopCursor t(game.Tables());
    const std::int16_t units[6] = {std::int16_t(Unit("鉄牙 主力戦車")), -1, -1, -1, -1, -1};
    // Fills records 5, 45 and 85 with the country i/40 (0, 1 and 2), so each case opens a used
    // troop.
    for (std::uint16_t i : {std::uint16_t(5), std::uint16_t(45), std::uint16_t(85)}) {
        t.Select(i);
        rules::CreateTroopFromUnits(t, units, std::uint8_t(i / 40), 0, 0x0101, "probe");
    }
    struct Case {
        std::uint8_t country;
        std::uint16_t troop;
        int mode;
        int opened;
    } cases[] = {{2, 5, 0, 85}, {2, 45, 0, 45}, {1, 5, 1, 5}, {0, 5, 0, 5}};
    for (const Case& c : cases) {
        int shown = -1;
        std::string title;
        int tabs = 0;
        std::uint32_t busy = 0;
        // Drive runs the opener and calls the lambda inside its modal loop. The lambda records
        // what the window shows, then cancels.
        const auto r = Drive([&] { return intptr_t(ShowTroopInfo(owner, c.country, c.troop, c.mode)); },
                             [&](ui::Hwnd d) {
                                 shown = GetTroopInfoState().troop;
                                 title = core::SjisToUtf8(ui::GetWindowText(d));
                                 tabs = int(ui::SendMessage(InfoTabs(d), ui::TCM_GETITEMCOUNT, 0, 0));
                                 busy = game.Sim().GetBusyMask();
                                 ClickButton(d, kIdCancel);
                             });
        EXPECT_TRUE(opened);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(shown, c.opened) << int(c.country) << "/" << c.troop;
        EXPECT_EQ(title, "部隊情報");
        EXPECT_EQ(tabs, 10);
        // The dialog's busy bit must be set while the window is open and cleared once it closes.
        EXPECT_TRUE(busy & (1u << sim::kBusyDialog)) << "the clock may step while the dialog is open";
        EXPECT_FALSE(game.Sim().GetBusyMask() & (1u << sim::kBusyDialog));
    }
    // Cancelled openings journal no order.
    EXPECT_TRUE(Orders().empty());
    // A troop that is not in use opens nothing.
    const auto r = Drive([&] { return intptr_t(ShowTroopInfo(owner, 3, 39, 0)); }, [&](ui::Hwnd d) {
        ClickButton(d, kIdCancel);
    });
    t.Select(159);
    if (!t.GetRecord()->IsUsed()) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(r, 0);
    }
}

TEST_F(TroopInfoDialogTest, WeaponExchangeIssuesTheMemberSettingsOrderAndTheStepAppliesIt) {
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop) << "no member of the default map offers a second pack";
    const std::uint8_t before = TablePack(c);
    bool controlsLocked = false;
    int tabs = 0;
    const auto r = Drive([&] { return intptr_t(ShowWeaponExchange(owner, c.troop)); }, [&](ui::Hwnd d) {
        tabs = int(ui::SendMessage(InfoTabs(d), ui::TCM_GETITEMCOUNT, 0, 0));
        // A weapon exchange must disable the troop name, altitude and formation name controls and
        // show a single tab.
        controlsLocked = !ui::IsWindowEnabled(ui::GetDlgItem(d, kIdTroopName)) &&
                         !ui::IsWindowEnabled(ui::GetDlgItem(d, kIdAltitudeCombo)) &&
                         !ui::IsWindowEnabled(ui::GetDlgItem(d, kIdFormationName));
        EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(d)), "武装交換");
        ClickPack(d, c.slot, c.pack);
        // The table keeps its pack until the order runs; the window shows the choice.
        EXPECT_EQ(TablePack(c), before);
        EXPECT_EQ(CachedPack(c), c.pack);
        Shot("organize_weapon_exchange");
        ClickButton(d, kIdSaveAndClose);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(tabs, 1);
    EXPECT_TRUE(controlsLocked);
    // 決定 must journal exactly one order with supply 1 and the chosen pack in the member's slot,
    // while the table keeps its old pack.
    EXPECT_EQ(Orders(), ExpectedOrder(c.troop, 1, c.slot, c.pack));
    EXPECT_EQ(TablePack(c), before) << "the dialog wrote the table itself";

    // What the journal does with the order, on a twin of the tables.
    sim::HeadlessGame twin;
    twin.CopyTablesFrom(game.Tables());
    {
        const std::array<std::uint8_t, 38> block = ExpectedBlock(c.troop, c.slot, c.pack);
        rules::GameContext ctx(twin.Tables(), rules::GameContextEnv{});
        ASSERT_EQ(sim::ApplyMemberSettingsAndSupply(ctx, c.troop, 1, block.data()), 1);
    }
    game.Step();
    rules::TroopCursor live(game.Tables());
    rules::TroopCursor expected(twin.Tables());
    live.Select(c.troop);
    expected.Select(c.troop);
    EXPECT_EQ(live.GetMemberPack(c.slot), c.pack);
    for (int w = 0; w < 6; ++w) {
        EXPECT_EQ(live.GetMemberAmmo(c.slot, w), expected.GetMemberAmmo(c.slot, w)) << "weapon " << w;
    }
    EXPECT_EQ(live.GetMemberFuel(c.slot), expected.GetMemberFuel(c.slot));
    // A cached cursor reads the troop as the order left it, not the dialog's old copy.
    EXPECT_EQ(CachedPack(c), c.pack);
}

TEST_F(TroopInfoDialogTest, OutsideAGameTheSameOrderAppliesAtOnce) {
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop);
    sim::HeadlessGame twin;
    twin.CopyTablesFrom(game.Tables());
    // With no simulation the dialog must apply the order to the tables at once and journal
    // nothing.
    world.simulation = nullptr;
    const auto r = Drive([&] { return intptr_t(ShowWeaponExchange(owner, c.troop)); }, [&](ui::Hwnd d) {
        ClickPack(d, c.slot, c.pack);
        ClickButton(d, kIdSaveAndClose);
    });
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(Orders().empty());
    {
        const std::array<std::uint8_t, 38> block = ExpectedBlock(c.troop, c.slot, c.pack);
        rules::GameContext ctx(twin.Tables(), rules::GameContextEnv{});
        ASSERT_EQ(sim::ApplyMemberSettingsAndSupply(ctx, c.troop, 1, block.data()), 1);
    }
    rules::TroopCursor table(game.Tables());
    rules::TroopCursor expected(twin.Tables());
    table.Select(c.troop);
    expected.Select(c.troop);
    EXPECT_EQ(table.GetMemberPack(c.slot), c.pack);
    for (int w = 0; w < 6; ++w) {
        EXPECT_EQ(table.GetMemberAmmo(c.slot, w), expected.GetMemberAmmo(c.slot, w)) << "weapon " << w;
    }
    EXPECT_EQ(table.GetMemberFuel(c.slot), expected.GetMemberFuel(c.slot));
}

// The same clicks in a game (the journal's step applies the order) and outside one (applied at
// once) leave the troop alike: the dialog has one way into the tables.
TEST_F(TroopInfoDialogTest, InAGameAndOutsideOneTheSameClicksLeaveTheSameTroop) {
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop);
    sim::HeadlessGame outside;
    outside.CopyTablesFrom(game.Tables());
    auto exchange = [&] {
        return Drive([&] { return intptr_t(ShowWeaponExchange(owner, c.troop)); }, [&](ui::Hwnd d) {
            ClickPack(d, c.slot, c.pack);
            ClickButton(d, kIdSaveAndClose);
        });
    };
    // First in the game, with a clock step to run the order. Then on copied tables with no
    // simulation, where the order applies at once.
    ASSERT_EQ(exchange(), 1);
    game.Step();

    world.tables = &outside.Tables();
    world.simulation = nullptr;
    ASSERT_EQ(exchange(), 1);

    rules::TroopCursor inGame(game.Tables());
    rules::TroopCursor noGame(outside.Tables());
    ASSERT_TRUE(inGame.Select(c.troop));
    ASSERT_TRUE(noGame.Select(c.troop));
    EXPECT_EQ(noGame.GetMemberPack(c.slot), c.pack);
    // Both troops must end alike in every setting, fuel and ammunition, not only in the chosen
    // pack.
    EXPECT_EQ(BuildMemberSettingsPayload(inGame), BuildMemberSettingsPayload(noGame));
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(inGame.GetMemberFuel(slot), noGame.GetMemberFuel(slot)) << "slot " << slot;
        for (int w = 0; w < 6; ++w) {
            EXPECT_EQ(inGame.GetMemberAmmo(slot, w), noGame.GetMemberAmmo(slot, w)) << "slot " << slot << " weapon " << w;
        }
    }
}

// Each opening starts from its own parameters: a weapon exchange after troop information shows
// only the 武装 tab, and the troop information after it all ten again.
TEST_F(TroopInfoDialogTest, AnOpeningKeepsNothingOfThePreviousOne) {
    // Troop information opened on page 3 must not carry its tab count or page into the next weapon
    // exchange. That exchange opens on page 8 with one tab, and the following troop information
    // opens on page 0 again.
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop);
    int tabs = 0;
    int page = -1;
    auto look = [&](ui::Hwnd d) {
        tabs = int(ui::SendMessage(InfoTabs(d), ui::TCM_GETITEMCOUNT, 0, 0));
        page = GetTroopInfoState().page;
    };
    Drive([&] { return intptr_t(ShowTroopInfo(owner, 0, c.troop, 0)); }, [&](ui::Hwnd d) {
        ClickTab(d, 3);
        look(d);
        ClickButton(d, kIdCancel);
    });
    EXPECT_EQ(tabs, 10);
    EXPECT_EQ(page, 3);
    // Closing must clear the dialog handle from the state.
    EXPECT_FALSE(GetTroopInfoState().dialog) << "a closed dialog is still named";
    Drive([&] { return intptr_t(ShowWeaponExchange(owner, c.troop)); }, [&](ui::Hwnd d) {
        look(d);
        ClickButton(d, kIdCancel);
    });
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(page, 8);
    Drive([&] { return intptr_t(ShowTroopInfo(owner, 0, c.troop, 0)); }, [&](ui::Hwnd d) {
        look(d);
        ClickButton(d, kIdCancel);
    });
    EXPECT_EQ(tabs, 10);
    EXPECT_EQ(page, 0);
}

// A pack clicked and then cancelled, by キャンセル or by the close box, must journal nothing, return 0,
// and leave neither the table nor the cache changed.
TEST_F(TroopInfoDialogTest, CancelIssuesNothingAndLeavesNoEditedCopyBehind) {
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop);
    const std::uint8_t before = TablePack(c);
    const auto r = Drive([&] { return intptr_t(ShowWeaponExchange(owner, c.troop)); }, [&](ui::Hwnd d) {
        ClickPack(d, c.slot, c.pack);
        EXPECT_EQ(CachedPack(c), c.pack);
        ClickButton(d, kIdCancel);
    });
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(TablePack(c), before);
    EXPECT_EQ(CachedPack(c), before) << "the cancelled edit survives in the troop cache";
    // The close box is a cancel too.
    const auto closed = Drive([&] { return intptr_t(ShowWeaponExchange(owner, c.troop)); }, [&](ui::Hwnd d) {
        ClickPack(d, c.slot, c.pack);
        // WM_CLOSE must act as キャンセル.
        ui::SendMessage(d, ui::WM_CLOSE, 0, 0);
        Pump();
    });
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(CachedPack(c), before);
}

// In troop information mode, a troop that is not aboard ignores pack clicks, and 決定 still sends
// its unchanged settings. Once it is aboard a carrier, the click takes effect.
TEST_F(TroopInfoDialogTest, TroopInformationLocksThePacksOfATroopNotAboard) {
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop);
    const std::uint8_t before = TablePack(c);
    const auto r = Drive([&] { return intptr_t(ShowTroopInfo(owner, 0, c.troop, 0)); }, [&](ui::Hwnd d) {
        ClickTab(d, 8);
        EXPECT_EQ(GetTroopInfoState().page, 8);
        ClickPack(d, c.slot, c.pack);
        EXPECT_EQ(CachedPack(c), before);
        Shot("organize_troop_info");
        ClickButton(d, kIdSaveAndClose);
    });
    EXPECT_EQ(r, 1);
    // 決定 always sends the settings, here unchanged and without a supply.
    EXPECT_EQ(Orders(), ExpectedOrder(c.troop, 0, -1, 0));

    // Aboard a carrier the packs may be chosen.
    rules::TroopCursor t(game.Tables());
    t.Select(c.troop);
    // Uses troop 1 as the carrier when the troop is 0, and troop 0 otherwise, so the troop never
    // carries itself.
    t.SetCarrier(std::uint16_t(c.troop == 0 ? 1 : 0));
    const auto aboard = Drive([&] { return intptr_t(ShowTroopInfo(owner, 0, c.troop, 0)); }, [&](ui::Hwnd d) {
        ClickTab(d, 8);
        ClickPack(d, c.slot, c.pack);
        EXPECT_EQ(CachedPack(c), c.pack);
        ClickButton(d, kIdCancel);
    });
    EXPECT_EQ(aboard, 0);
}

// Every page paints the whole troop window, to the foot of its tab: nothing of what lay behind the
// dialog (the game map) shows through; and the altitude list opens without a scroll bar, its six
// rows all in view.
TEST_F(TroopInfoDialogTest, EveryPageIsPaintedWholeAndTheAltitudeListShowsAllItsRows) {
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop);
    Drive([&] { return intptr_t(ShowTroopInfo(owner, 0, c.troop, 0)); }, [&](ui::Hwnd d) {
        // Checks each of the ten pages after a tab click for pixels left unpainted.
        for (int page = 0; page < 10; ++page) {
            SCOPED_TRACE(page);
            ClickTab(d, page);
            ASSERT_EQ(GetTroopInfoState().page, page);
            for (const std::string& p : ui::CheckUnpaintedPixels(d)) ADD_FAILURE() << p;
        }
        // The closed altitude combo's list is read as it would open.
        for (const std::string& p : ui::CheckWindowTexts(d)) ADD_FAILURE() << p;
        ClickButton(d, kIdCancel);
    });
}

// A pack chosen on page 8 must survive a visit to page 0 and be sent by 決定.
TEST_F(TroopInfoDialogTest, PagesChangeWithoutLosingTheEdits) {
    const PackChoice c = FindPackChoice();
    ASSERT_NE(c.troop, rules::kNoTroop);
    // Aboard, so the packs are free in troop information mode.
    rules::TroopCursor t(game.Tables());
    t.Select(c.troop);
    // Aboard a carrier, so the pack click counts in troop information mode.
    t.SetCarrier(std::uint16_t(c.troop == 0 ? 1 : 0));
    const auto r = Drive([&] { return intptr_t(ShowTroopInfo(owner, 0, c.troop, 0)); }, [&](ui::Hwnd d) {
        ClickTab(d, 8);
        ClickPack(d, c.slot, c.pack);
        ClickTab(d, 0);
        EXPECT_EQ(GetTroopInfoState().page, 0);
        ClickTab(d, 8);
        EXPECT_EQ(CachedPack(c), c.pack);
        ClickButton(d, kIdSaveAndClose);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Orders(), ExpectedOrder(c.troop, 0, c.slot, c.pack));
}

}  // namespace
}  // namespace zv::organize::testing
