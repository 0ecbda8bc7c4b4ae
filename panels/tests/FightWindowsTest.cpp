// The fight windows playing battles recorded on the default map: the manager's clock hold,
// the panes' places and pictures frame by frame, and every way a fight ends.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/gui/GdiHelpers.h"
#include "panels/FightWindows.h"
#include "panels/PanelMessages.h"
#include "panels/tests/ModalSteps.h"
#include "panels/tests/PanelsFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextFitCheck.h"
#include "rules/records/BattleRecord.h"

namespace zv::panels {
namespace {

using K = shell::WindowKind;

class FightWindowsTest : public testing::PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        ui::WindowClass wc;
        wc.name = "MapStandIn";
        wc.proc = [](ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
            return ui::DefWindowProc(h, msg, w, l);
        };
        wc.hasBackground = true;
        wc.background = ui::Rgb(52, 96, 60);
        ui::RegisterClass(wc);
        mapStandIn = ui::CreateWindowEx(0, "MapStandIn", "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 22,
                                        820, 746, frame, 0, nullptr, nullptr);
        shell::SetWindowOfKind(K::MapWnd, mapStandIn);
        manager = CreateRealManagerWindow(nullptr, frame, 0);
        ASSERT_TRUE(manager);
        shell::SetWindowOfKind(K::RealManager, manager);
        own = GetFightPane(manager, 0);
        enemy = GetFightPane(manager, 1);
        ASSERT_TRUE(own);
        ASSERT_TRUE(enemy);
        shell::PutFightSimple(0);
        shell::PutSound(0);
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            screen->AdvanceClock(kFightTickMs);
            Pump();
        }
    }
    bool Busy() { return (game.Sim().GetBusyMask() & (1u << 6)) != 0; }
    bool Playing() { return ui::SendMessage(manager, WM_FIGHT_BEGIN, 0, 0) == 1; }
    void Play(const std::vector<uint8_t>& record) {
        ui::SendMessage(manager, WM_FIGHT_DATA, 0, reinterpret_cast<ui::LParam>(record.data()));
    }
    // The last battle of a troop of country 1 attacked until it was wiped out.
    std::vector<uint8_t> Annihilation() {
        const auto battles = RecordBattles(FindFighter(0), FindFighter(1), 20, true);
        EXPECT_FALSE(battles.empty());
        return battles.empty() ? std::vector<uint8_t>(664, 0) : battles.back();
    }
    ui::Hwnd mapStandIn{}, manager{}, own{}, enemy{};
};

TEST_F(FightWindowsTest, ARecordedBattlePlaysToTheAnnihilationAndReleasesTheClock) {
    const std::vector<uint8_t> record = Annihilation();
    const fight::FightPaneModel* ownModel = GetFightPaneModel(own);
    const fight::FightPaneModel* enemyModel = GetFightPaneModel(enemy);
    ASSERT_TRUE(ownModel && enemyModel);

    ui::TextDrawLog log;  // every label and word the panes draw
    Play(record);
    EXPECT_TRUE(Busy());
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(ui::IsWindowVisible(own));
    EXPECT_TRUE(ui::IsWindowVisible(enemy));
    ui::Rect ro{}, re{};
    ui::GetWindowRect(own, &ro);
    ui::GetWindowRect(enemy, &re);
    EXPECT_EQ(ro.top, 768 / 2 + 8);
    EXPECT_EQ(re.bottom, 768 / 2 - 8);
    EXPECT_EQ(ro.right - ro.left, fight::kPaneWidth);
    ASSERT_FALSE(enemyModel->ShownSideSurvives()) << "the recorded battle is not an annihilation";

    const std::vector<int> shots = {3, 17, 29, 38, 49};
    for (int tick = 0; tick < 61 && Playing(); ++tick) {
        Tick();
        const int shown = enemyModel->Frame() - 1;
        for (int s : shots) {
            if (s == shown) Shot("panels_fight_frame_" + std::to_string(s));
        }
        if (shown == 17) {
            // Targeting, tick 3: each targeted machine's reticle stands at its start point
            // (it moves after being drawn) in the attacker's steady row.
            fw::Dib target("target.bmp");
            fw::Dib* display = GetFightPaneDisplay(enemy);
            int reticles = 0;
            for (int k = 0; k < fight::kMembers; ++k) {
                const fight::MemberView& v = enemyModel->Member(k);
                for (int j = 0; j < fight::kReticles; ++j) {
                    if (!(v.targeted & (1 << j))) continue;
                    ++reticles;
                    const int x = v.reticle[j].x - v.motion[j].x + 20,
                              y = v.reticle[j].y - v.motion[j].y + 20;
                    const uint8_t expected = *target.GetPixelAddress(
                        j * 40 + 20, 2 * enemyModel->OtherCountry() * 40 + 20);
                    if (x >= 0 && y >= 0 && x < fight::kPaneWidth && y < fight::kPaneHeight) {
                        EXPECT_EQ(*display->GetPixelAddress(x, y), expected)
                            << "member " << k << " machine " << j;
                    }
                }
            }
            EXPECT_GT(reticles, 0) << "the recorded attack targeted no machine";
        }
        if (shown == 49) {
            // The survivor's pane is gone; the wiped-out side shows its annihilation band.
            EXPECT_FALSE(ui::IsWindowVisible(own));
            EXPECT_TRUE(ui::IsWindowVisible(enemy));
            fw::Dib band("fig_anni.bmp");
            fw::Dib* display = GetFightPaneDisplay(enemy);
            const int c = enemyModel->ShownCountry();
            const int bandHeight = band.GetHeight() / 4;
            int same = 0, compared = 0;
            for (int y = 0; y < bandHeight; y += 3) {
                for (int x = 0; x < band.GetWidth(); x += 3) {
                    const uint8_t p = *band.GetPixelAddress(x, c * bandHeight + y);
                    if (p == 0) continue;
                    ++compared;
                    same += *display->GetPixelAddress(56 + x, 56 + y) == p;
                }
            }
            EXPECT_GT(compared, 100);
            // The band shows whole (level 4); the words over it cover part of it.
            EXPECT_GT(same, compared * 7 / 10);
        }
    }
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(ui::IsWindowVisible(own));
    EXPECT_FALSE(ui::IsWindowVisible(enemy));
    EXPECT_EQ(ownModel->Phase(), 4);
    ASSERT_FALSE(log.Records().empty());
    for (const ui::TextDrawRecord& r : log.Records()) {
        EXPECT_EQ(ui::TextFitProblem(r), "") << ui::Utf8Of(r.text) << " at " << r.box.left << ","
                                             << r.box.top;
    }
}

// A fight draws every machine at its start and the members' icons at every step of its animation:
// played again (a replay from the news), every frame comes from what the panes keep, the same
// pixels and no file read.
TEST_F(FightWindowsTest, PlayingAgainReadsNoPictureFile) {
    const std::vector<uint8_t> record = Annihilation();
    auto displayHash = [](ui::Hwnd pane) {
        fw::Dib* d = GetFightPaneDisplay(pane);
        uint64_t hash = 1469598103934665603ull;
        const int width = d->GetWidth(), height = d->GetHeight();
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = d->GetPixelAddress(0, y);
            for (int x = 0; x < width; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
        }
        return hash;
    };
    auto play = [&] {
        std::vector<uint64_t> frames;
        Play(record);
        for (int tick = 0; tick < 61 && Playing(); ++tick) {
            Tick();
            frames.push_back(displayHash(own));
            frames.push_back(displayHash(enemy));
        }
        return frames;
    };
    const std::vector<uint64_t> first = play();
    ASSERT_GT(first.size(), 60u);
    fw::DibReadLog reads;
    EXPECT_EQ(play(), first);
    EXPECT_TRUE(reads.Names().empty()) << reads.Text();
}

TEST_F(FightWindowsTest, AnotherManagerGoingLeavesThisOneItsSheets) {
    // A second manager made and closed before the fight: the sheets are this manager's own.
    const ui::Hwnd other = CreateRealManagerWindow(nullptr, frame, 0);
    ASSERT_TRUE(other);
    ASSERT_NE(other, manager);
    ui::DestroyWindow(other);
    EXPECT_TRUE(shell::GetWindowOfKind(K::RealManager) == manager);

    const std::vector<uint8_t> record = Annihilation();
    const fight::FightPaneModel* enemyModel = GetFightPaneModel(enemy);
    ASSERT_TRUE(enemyModel);
    Play(record);
    ASSERT_TRUE(Playing());
    int reticles = 0;
    for (int tick = 0; tick < 61 && Playing(); ++tick) {
        Tick();
        if (enemyModel->Frame() - 1 != 17) continue;
        // The reticles come from the manager's target sheet.
        fw::Dib target("target.bmp");
        fw::Dib* display = GetFightPaneDisplay(enemy);
        for (int k = 0; k < fight::kMembers; ++k) {
            const fight::MemberView& v = enemyModel->Member(k);
            for (int j = 0; j < fight::kReticles; ++j) {
                if (!(v.targeted & (1 << j))) continue;
                const int x = v.reticle[j].x - v.motion[j].x + 20,
                          y = v.reticle[j].y - v.motion[j].y + 20;
                if (x < 0 || y < 0 || x >= fight::kPaneWidth || y >= fight::kPaneHeight) continue;
                ++reticles;
                EXPECT_EQ(*display->GetPixelAddress(x, y),
                          *target.GetPixelAddress(j * 40 + 20,
                                                  2 * enemyModel->OtherCountry() * 40 + 20));
            }
        }
    }
    EXPECT_GT(reticles, 0);
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(Busy());
}

TEST_F(FightWindowsTest, TheSimpleDisplayEndsAfterThirtyTwoTicksWithoutTargeting) {
    shell::PutFightSimple(1);
    const std::vector<uint8_t> record = Annihilation();
    Play(record);
    const fight::FightPaneModel* m = GetFightPaneModel(own);
    int ticks = 0;
    bool targeting = false;
    while (Playing() && ticks < 100) {
        Tick();
        ++ticks;
        targeting = targeting || m->Phase() == 1;
    }
    EXPECT_EQ(ticks, 32);
    EXPECT_FALSE(targeting);
    EXPECT_FALSE(Busy());
}

// The unit names read whole for as long as their plates show: the plates fade in and out
// dotted, the names on them do not. Every letter pixel of a name, as drawn on a plate of its
// own, stands on the pane where the plate is (sinking over the stage's last ticks).
TEST_F(FightWindowsTest, UnitNamesStandWholeWhileTheirPlatesShow) {
    shell::PutFightSimple(1);  // no action plates over the names
    Play(Annihilation());
    for (const ui::Hwnd pane : {own, enemy}) {
        ASSERT_TRUE(GetFightPaneModel(pane));
    }
    rules::UnitInfoCursor unit(game.Tables());
    int checked = 0;
    for (int tick = 0; tick < 40 && Playing(); ++tick) {
        Tick();
        for (const ui::Hwnd pane : {own, enemy}) {
            const fight::FightPaneModel* m = GetFightPaneModel(pane);
            const int shown = m->Frame() - 1;
            const int t = fight::FightStageTime(fight::kUnitPlateStage, shown, true);
            const int level = fight::FightStageLevel(fight::kUnitPlateStage, shown, true);
            if (t < 0 || level <= 0) continue;
            fw::Dib* display = GetFightPaneDisplay(pane);
            for (int k = 0; k < fight::kMembers; ++k) {
                const fight::MemberView& v = m->Member(k);
                if (!v.valid || !unit.Select(v.unit)) continue;
                auto name = fw::Dib::CreateBlank(fight::kUnitPlateWidth, fight::kUnitPlateHeight,
                                                 shell::GetPaletteTableA());
                fw::DrawTextShadowedOnDib({}, name.get(), {20, 4, 118, 15}, unit.GetName(), 12, 1,
                                          0xFFFFFF, 0);
                fight::Point p =
                    fight::FightPlatePoint(m->Pane(), k, fight::Plate::Unit, m->LayoutMode());
                if (t >= 7) p.y += 8 * (t - 6);
                int letters = 0, missing = 0;
                for (int y = 0; y < fight::kUnitPlateHeight; ++y) {
                    for (int x = 0; x < fight::kUnitPlateWidth; ++x) {
                        const uint8_t px = *name->GetPixelAddress(x, y);
                        const int dx = p.x + x, dy = p.y + y;
                        if (px == 0 || dx < 0 || dy < 0 || dx >= fight::kPaneWidth ||
                            dy >= fight::kPaneHeight)
                            continue;
                        ++letters;
                        missing += *display->GetPixelAddress(dx, dy) != px;
                    }
                }
                EXPECT_GT(letters, 20);
                EXPECT_EQ(missing, 0)
                    << "member " << k << " at frame " << shown << ", level " << level;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 20);
}

TEST_F(FightWindowsTest, ShiftHoldsTheFightStill) {
    Play(Annihilation());
    const fight::FightPaneModel* m = GetFightPaneModel(own);
    Tick(5);
    EXPECT_EQ(m->Frame(), 5);
    screen->KeyDown(ui::VK_SHIFT);
    Tick(10);
    EXPECT_EQ(m->Frame(), 5);
    EXPECT_TRUE(Busy());
    screen->KeyUp(ui::VK_SHIFT);
    Tick(2);
    EXPECT_EQ(m->Frame(), 7);
}

TEST_F(FightWindowsTest, EveryWayOutEndsTheFightAndReleasesTheClock) {
    const std::vector<uint8_t> record = Annihilation();
    // A right click on either pane.
    for (ui::Hwnd pane : {own, enemy}) {
        Play(record);
        Tick(3);
        ClickAt(pane, 100, 100, ui::MouseButton::Right);
        EXPECT_FALSE(Playing());
        EXPECT_FALSE(Busy());
        EXPECT_FALSE(ui::IsWindowVisible(own));
        EXPECT_FALSE(ui::IsWindowVisible(enemy));
    }
    // The map window closed while the result window is not shown: the next tick ends it.
    Play(record);
    Tick(2);
    ui::ShowWindow(mapStandIn, ui::SW_HIDE);
    Tick(1);
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(Busy());
    // A new fight while one plays starts both panes again.
    ui::ShowWindow(mapStandIn, ui::SW_SHOW);
    Play(record);
    Tick(10);
    Play(record);
    EXPECT_EQ(GetFightPaneModel(own)->Frame(), 0);
    EXPECT_TRUE(Playing());
}

// A saved game's news may keep a fight record of any numbers (a member's setting goes into its
// action as it stands): the panes play it to its end, each plate clipped to its sheet and each
// word drawn only for an action that has one. The side names are text, as the check holds them.
TEST_F(FightWindowsTest, AFightRecordOfAnyNumbersPlaysToItsEnd) {
    const std::vector<uint8_t> recorded = Annihilation();
    ASSERT_EQ(recorded.size(), 2 * rules::kBattleSideSize);
    std::mt19937 random(11);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> record = recorded;
        for (int s = 0; s < 2; ++s) {
            uint8_t* side = record.data() + s * rules::kBattleSideSize;
            for (std::size_t i = 0; i < rules::kBattleSideSize; ++i)
                if (i < rules::BattleSide::kName ||
                    i >= rules::BattleSide::kName + rules::BattleSide::kNameSize)
                    side[i] = round == 0 ? uint8_t(9 + 50 * s) : uint8_t(random());
            // The units stay the recorded ones, so that every member is drawn with its plates.
            for (int m = 0; m < rules::kBattleMemberCount; ++m) {
                const std::size_t at = rules::BattleSide::kMembers + m * rules::kBattleMemberSize;
                std::copy_n(recorded.data() + s * rules::kBattleSideSize + at, 2, side + at);
            }
        }
        Play(record);
        EXPECT_TRUE(Playing());
        for (int tick = 0; tick < 70 && Playing(); ++tick) Tick();
        EXPECT_FALSE(Playing());
        EXPECT_FALSE(Busy());
    }
}

// The panel settings dialog, opened from the speed panel while a fight plays, stays above both
// panes, also when the step goes on to its next fight while the dialog is open.
TEST_F(FightWindowsTest, ADialogOpenedDuringAFightStaysAboveThePanes) {
    const std::vector<uint8_t> record = Annihilation();
    const ui::Hwnd column = CreateColumn();
    const ui::Hwnd speed = shell::GetWindowOfKind(K::SpeedWnd);
    ASSERT_TRUE(column && speed);
    Play(record);
    Tick(3);
    ASSERT_TRUE(Playing());

    // The place of each top-level window in the stack, 0 on top.
    const auto depth = [](ui::Hwnd h) {
        int n = 0;
        for (ui::Hwnd w = ui::GetTopWindow(ui::GetDesktopWindow()); w;
             w = ui::GetWindow(w, ui::GW_HWNDNEXT), ++n) {
            if (w == h) return n;
        }
        return -1;
    };
    int checks = 0;
    const auto dialogOnTop = [&](const char* when) {
        const ui::Hwnd dialog = ui::GetActiveWindow();
        ASSERT_EQ(ui::GetClassName(dialog), ui::kDialogClass) << when;
        ASSERT_TRUE(ui::IsWindowVisible(own) && ui::IsWindowVisible(enemy)) << when;
        EXPECT_LT(depth(dialog), depth(own)) << when;
        EXPECT_LT(depth(dialog), depth(enemy)) << when;
        // On the screen, where the dialog overlaps each pane: the dialog's ground, as in the gap
        // between the two panes.
        ui::UpdateWindow(dialog);
        wm->Flush();
        ui::Rect d{}, o{}, e{};
        ui::GetWindowRect(dialog, &d);
        ui::GetWindowRect(own, &o);
        ui::GetWindowRect(enemy, &e);
        const int x = d.right - 8, gap = (e.bottom + o.top) / 2;
        for (const int y : {o.top + 4, e.bottom - 4}) {
            ASSERT_TRUE(d.top + 4 <= y && y < d.bottom - 4)
                << when << ": the dialog does not overlap the panes";
            EXPECT_EQ(screen->PixelAt(x, y), screen->PixelAt(x, gap)) << when << ", at y " << y;
        }
        ++checks;
    };
    std::deque<std::function<void()>> steps;
    steps.push_back([&] { dialogOnTop("opened during the fight"); });
    steps.push_back([&] {
        Play(record);  // the step's next fight
        dialogOnTop("a fight began under it");
    });
    steps.push_back(
        [] { ui::SendMessage(ui::GetActiveWindow(), ui::WM_COMMAND, ui::IDCANCEL, 0); });
    testing::RunWithSteps(
        screen, std::move(steps),
        [](ui::Hwnd h) { return ui::GetClassName(h) == ui::kDialogClass; },
        [&] {
            ClickAt(speed, 92 + 24, 4 + 12);  // the panel settings button
            return 0;
        });
    EXPECT_EQ(checks, 2);
}

// Over a minimised frame a fight is handed over as any other (it holds the clock) but its panes
// are not shown.
TEST_F(FightWindowsTest, AFightOverAMinimisedFrameShowsNoPanes) {
    const std::vector<uint8_t> record = Annihilation();
    ui::ShowWindow(frame, ui::SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(ui::IsIconic(frame));
    Play(record);
    EXPECT_TRUE(Busy());
    EXPECT_FALSE(ui::IsWindowVisible(own));
    EXPECT_FALSE(ui::IsWindowVisible(enemy));
    Tick(3);
    EXPECT_FALSE(ui::IsWindowVisible(own));
    EXPECT_FALSE(ui::IsWindowVisible(enemy));
    ui::SendMessage(manager, ui::WM_RBUTTONDOWN, 0, 0);
    ui::ShowWindow(frame, ui::SW_RESTORE);
    Pump();
}

TEST_F(FightWindowsTest, NoRecordOrNoPaneDoesNothing) {
    ui::SendMessage(manager, WM_FIGHT_DATA, 0, 0);
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(ui::IsWindowVisible(own));
}

TEST(FightReveal, LevelsGiveBlankDottedAndWholePictures) {
    auto picture = fw::Dib::CreateBlank(16, 8, nullptr);
    auto count = [&](int level) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) *picture->GetPixelAddress(x, y) = 7;
        RevealFightPicture(picture.get(), level);
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) n += *picture->GetPixelAddress(x, y) == 7;
        return n;
    };
    EXPECT_EQ(count(0), 0);
    const int one = count(1), two = count(2), three = count(3);
    EXPECT_GT(one, 0);
    EXPECT_LT(one, two);
    EXPECT_LE(two, three);
    EXPECT_LT(one, 128);
    EXPECT_EQ(count(4), 128);
    EXPECT_EQ(count(5), 128);
}

}  // namespace
}  // namespace zv::panels

namespace zv::panels {
namespace {

TEST_F(FightWindowsTest, TheSimulationThreadWaitsUntilTheFightHasPlayed) {
    shell::PutFightSimple(1);
    const std::vector<uint8_t> record = Annihilation();
    std::atomic<bool> done{false};
    std::thread clock([&] {
        PlayFightAndWait(record.data());
        done = true;
    });
    // The fight plays on the screen's clock, a tick at a time, until the thread's wait is over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        screen->AdvanceClock(kFightTickMs);
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    clock.join();
    EXPECT_TRUE(done);
    EXPECT_GE(GetFightPaneModel(own)->Frame(), 31) << "the wait ended before the fight had played";
    EXPECT_FALSE(Busy());
}

TEST_F(FightWindowsTest, DisplaySwitchesChooseWhichFightsShow) {
    for (int mine : {0, 1}) {
        for (int other : {0, 1}) {
            shell::PutFightMine(mine);
            shell::PutFightOther(other);
            EXPECT_EQ(FightDisplayEnabled(true), mine == 1);
            EXPECT_EQ(FightDisplayEnabled(false), other == 1);
        }
    }
}

// The wiped-out ground troop's machines explode in the destroyed row of "fig_expl.bmp" (48): while
// the explosions show, the pane shows that row's cell at each destroyed machine's point, not the
// hit row's (0).
TEST_F(FightWindowsTest, ADestroyedGroundMachineExplodesInTheDestroyedRow) {
    const std::vector<uint8_t> record = Annihilation();
    const fight::FightPaneModel* m = GetFightPaneModel(enemy);
    ASSERT_TRUE(m);
    fw::Dib explosions("fig_expl.bmp");
    ASSERT_TRUE(explosions.HasBits());
    // How many of the cell's opaque pixels the pane shows at the point.
    auto shown = [&](fw::Dib* display, fight::Point p, int column, int row) {
        int same = 0, opaque = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                if (*explosions.GetPixelAddress(column * 48 + x, row + y) == 0) continue;
                ++opaque;
                same += display->GetPixelColor(p.x + x, p.y + y) ==
                        explosions.GetPixelColor(column * 48 + x, row + y);
            }
        }
        return opaque == 0 ? 0.0 : double(same) / opaque;
    };
    Play(record);
    int checked = 0;
    for (int tick = 0; tick < 61 && Playing() && checked == 0; ++tick) {
        Tick();
        if (!m->ExplosionsShowing() || m->ExplosionColumn() < 1) continue;
        fw::Dib* display = GetFightPaneDisplay(enemy);
        ASSERT_TRUE(display);
        for (int k = 0; k < 6; ++k) {
            const fight::MemberView& v = m->Member(k);
            for (int i = 0; i < std::min(v.platoon, 8); ++i) {
                if (v.shot[i] != 2) continue;
                const fight::Point p =
                    fight::FightExplosionPoint(1, k, v.platoon, i, m->LayoutMode());
                // The phase's counter steps after the picture is drawn.
                const int column = std::min(m->ExplosionColumn() - 1, 4);
                EXPECT_GT(shown(display, p, column, 48), shown(display, p, column, 0))
                    << "member " << k << " machine " << i;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "no destroyed machine exploded";
}

}  // namespace
}  // namespace zv::panels
