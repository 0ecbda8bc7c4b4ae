// The fight panes' stage logic without a window: the stage table, the phases tick by tick,
// the side, layout and background each pane chooses, and battles recorded on the default map.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "panels/FightLayout.h"
#include "panels/FightModel.h"
#include "panels/tests/PanelsFixture.h"
#include "rules/records/RuleCursors.h"

namespace zv::panels::fight {
namespace {

TEST(FightStages, StartAndEndTicksInBothDisplays) {
    struct Case {
        int stage;
        bool simple;
        int first, last;  // -1: never
    };
    const Case cases[] = {
        {kBannerStage, false, 0, 10},  {kUnitPlateStage, false, 5, 15},
        {kActionStage, false, 10, 20}, {kResultStage, false, 30, 40},
        {kBarStage, false, 35, 45},    {kAnnihilationStage, false, 45, 55},
        {kBannerStage, true, 0, 10},   {kUnitPlateStage, true, 5, 15},
        {kActionStage, true, -1, -1},  {kResultStage, true, -1, -1},
        {kBarStage, true, 20, 30},     {kAnnihilationStage, true, -1, -1},
    };
    for (const Case& c : cases) {
        int first = -1, last = -1;
        // Every 16-bit tick: a stage that never shows must not appear at any of them.
        for (int f = 0; f <= 0xFFFF; ++f) {
            if (FightStageTime(c.stage, f, c.simple) >= 0) {
                if (first < 0) first = f;
                last = f;
            }
        }
        EXPECT_EQ(first, c.first) << c.stage << (c.simple ? " simple" : " full");
        EXPECT_EQ(last, c.last) << c.stage << (c.simple ? " simple" : " full");
    }
    std::vector<int> levels;
    for (int f = 5; f <= 15; ++f) levels.push_back(FightStageLevel(kUnitPlateStage, f, false));
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0}));
}

TEST(FightStages, DurabilityPercentOfAUnitWithoutDurabilityIsZero) {
    EXPECT_EQ(DurabilityPercent(30, 60), 50);
    EXPECT_EQ(DurabilityPercent(60, 60), 100);
    EXPECT_EQ(DurabilityPercent(30, 0), 0);
    EXPECT_EQ(DurabilityPercent(0, 0), 0);
}

// A record with one member per side: unit, machines before and after, durabilities.
struct RecordBuilder {
    std::array<uint8_t, kRecordSize> bytes{};
    RecordBuilder() {
        for (int s = 0; s < 2; ++s)
            for (int m = 0; m < kMembers; ++m) Member(s, m)[0] = Member(s, m)[1] = 0xFF;
    }
    uint8_t* Side(int s) { return bytes.data() + kSideSize * s; }
    uint8_t* Member(int s, int m) { return Side(s) + 32 + kMemberSize * m; }
    RecordBuilder& SideInfo(int s, uint8_t country, uint8_t category, uint8_t land,
                            const char* name) {
        Side(s)[2] = country;
        Side(s)[29] = category;
        Side(s)[30] = land;
        std::strncpy(reinterpret_cast<char*>(Side(s) + 4), name, 24);
        return *this;
    }
    RecordBuilder& Unit(int s, int m, int16_t unit, int before, int after,
                        uint8_t targeted = 0xFF) {
        uint8_t* p = Member(s, m);
        p[0] = uint8_t(unit & 0xFF);
        p[1] = uint8_t(uint16_t(unit) >> 8);
        p[2] = uint8_t(before);
        p[40] = uint8_t(after);
        p[38] = targeted;
        p[32] = 0;
        p[24] = 0;
        for (int i = 0; i < before; ++i) p[4 + i] = 40;
        for (int i = 0; i < after; ++i) p[42 + i] = i == 0 ? 20 : 40;
        return *this;
    }
};

class FightModelTest : public testing::PanelsTest {
  protected:
    // A unit of the default rules whose kind is or is not a missile kind (120-126).
    int16_t UnitOfKind(bool missile, int maxStrength = 0) {
        rules::UnitInfoCursor u(game.Tables());
        for (int i = 1; i < 400; ++i) {
            if (!u.Select(i)) break;
            const int kind = u.GetUnitKind();
            if ((kind >= 120 && kind <= 126) == missile &&
                (maxStrength == 0 || u.GetMaxStrength() == maxStrength))
                return int16_t(i);
        }
        return -1;
    }
};

TEST_F(FightModelTest, PhasesRunSixtyOneTicksOrThirtyTwoInTheSimpleDisplay) {
    const int16_t unit = UnitOfKind(false);
    RecordBuilder r;
    r.SideInfo(0, 0, 3, 0, "A")
        .SideInfo(1, 1, 3, 0, "B")
        .Unit(0, 0, unit, 2, 2)
        .Unit(1, 0, unit, 2, 1);
    for (bool simple : {false, true}) {
        FightPaneModel m(0);
        m.Start(r.bytes.data(), simple, &game.Tables(), 0);
        std::vector<int> phaseStarts;  // frame at which each phase begins
        int last = m.Phase();
        phaseStarts.push_back(0);
        int ticks = 0;
        bool finished = false;
        while (!finished && ticks < 200) {
            finished = m.Step(false).finished;
            ++ticks;
            if (m.Phase() != last) {
                phaseStarts.push_back(m.Frame());
                last = m.Phase();
            }
        }
        EXPECT_EQ(ticks, simple ? 32 : 61);
        EXPECT_EQ(m.Phase(), 4);
        // Full: intro 0-13, targeting 14-27, impact 28-31, results 32-60; simple skips targeting.
        EXPECT_EQ(phaseStarts, simple ? (std::vector<int>{0, 14, 18, 32})
                                      : (std::vector<int>{0, 14, 28, 32, 61}));
        EXPECT_FALSE(m.Step(false).finished) << "an idle pane stays idle";
    }
}

TEST_F(FightModelTest, TargetMaskOfFFMeansNoReticles) {
    const int16_t unit = UnitOfKind(false, 4);
    ASSERT_GE(unit, 0);
    RecordBuilder r;
    r.SideInfo(0, 1, 3, 0, "A").SideInfo(1, 0, 3, 0, "B");
    r.Unit(1, 0, unit, 4, 4, 0xFF).Unit(1, 1, unit, 4, 3, 0x05).Unit(0, 0, unit, 4, 4);
    FightPaneModel m(0);  // own side: side B, country 0
    m.Start(r.bytes.data(), false, &game.Tables(), 0);
    ASSERT_EQ(m.ShownSide(), 0);
    EXPECT_EQ(m.Member(0).targeted, 0);
    EXPECT_EQ(m.Member(1).targeted, 0x05);
    Point start{}, motion{};
    FightReticlePath(0, 1, 4, 2, 0, &start, &motion);
    EXPECT_EQ(m.Member(1).reticle[2], start);
    // Through the targeting phase the reticles move on its ticks 3, 4 and 5 only.
    while (m.Phase() < 1) m.Step(false);
    std::vector<Point> path;
    while (m.Phase() == 1) {
        path.push_back(m.Member(1).reticle[0]);
        m.Step(false);
    }
    ASSERT_EQ(path.size(), 14u);
    EXPECT_EQ(path[3], path[0]);
    EXPECT_EQ(path[4].x, path[0].x + 4);
    EXPECT_EQ(path[6].x, path[0].x + 12);
    EXPECT_EQ(path[13], path[6]);
}

// Where a pane puts each machine, its explosion, its label, its reticles and each member's
// plates, read off the layout tables; the enemy pane (1) takes member 5 - m and, within a
// platoon, machine (size - 1 - p) of the own pane's tables.
TEST(FightLayout, MachinesStandWhereTheTablesPutThem) {
    struct Case {
        int pane, member, platoon, machine, mode;
        Box rect;
        Point explosion, label;
    } const cases[] = {
        {0, 0, 8, 0, 0, {0, 4, 48, 48}, {0, 4}, {4, 36}},
        {0, 1, 8, 4, 0, {232, 32, 48, 48}, {232, 32}, {236, 64}},
        {0, 3, 8, 7, 2, {96, 172, 48, 48}, {96, 172}, {100, 204}},
        {0, 0, 4, 3, 0, {-8, 56, 80, 56}, {8, 56}, {8, 100}},
        {0, 2, 4, 1, 2, {376, 16, 80, 56}, {392, 16}, {392, 60}},
        {0, 5, 4, 2, 1, {384, 152, 80, 56}, {400, 152}, {400, 196}},
        {0, 1, 2, 0, 0, {192, 0, 96, 56}, {216, 0}, {200, 48}},
        {0, 4, 2, 1, 0, {196, 160, 96, 56}, {220, 160}, {204, 208}},
        {0, 2, 2, 0, 3, {328, 8, 96, 56}, {352, 8}, {336, 56}},
        {0, 0, 2, 0, 1, {16, 52, 80, 32}, {32, 44}, {16, 84}},
        {0, 1, 2, 1, 1, {236, 16, 80, 32}, {252, 8}, {236, 48}},
        {0, 3, 2, 1, 1, {96, 120, 96, 40}, {120, 116}, {104, 160}},
        {0, 1, 2, 0, 2, {0, 84, 96, 40}, {24, 80}, {8, 124}},
        {0, 5, 2, 1, 2, {368, 168, 96, 40}, {392, 164}, {376, 208}},
        {0, 1, 1, 0, 0, {160, 32, 144, 48}, {208, 32}, {168, 84}},
        {0, 3, 1, 0, 0, {0, 144, 144, 48}, {48, 144}, {8, 196}},
        {0, 0, 1, 0, 1, {16, 48, 152, 32}, {68, 40}, {28, 88}},
        {0, 2, 1, 0, 1, {296, 48, 152, 32}, {348, 40}, {308, 88}},
        {0, 3, 1, 0, 1, {-48, 112, 240, 48}, {48, 112}, {8, 160}},
        {0, 4, 1, 0, 1, {112, 160, 240, 48}, {208, 160}, {168, 208}},
        {0, 0, 1, 0, 2, {0, 8, 240, 48}, {96, 8}, {56, 56}},
        {0, 1, 1, 0, 2, {-48, 84, 240, 48}, {48, 84}, {8, 132}},
        {0, 3, 1, 0, 2, {272, 8, 240, 48}, {368, 8}, {328, 56}},
        // The enemy pane mirrors members and machines.
        {1, 1, 8, 4, 0, {184, 140, 48, 48}, {184, 140}, {188, 172}},
        {1, 0, 4, 0, 0, {320, 160, 80, 56}, {336, 160}, {336, 204}},
        {1, 0, 2, 1, 1, {272, 120, 96, 40}, {296, 116}, {280, 160}},
        {1, 1, 2, 1, 1, {132, 164, 96, 40}, {156, 160}, {140, 204}},
        {1, 5, 2, 0, 1, {96, 48, 80, 32}, {112, 40}, {96, 80}},
        {1, 0, 1, 0, 1, {264, 112, 240, 48}, {360, 112}, {320, 160}},
        {1, 5, 1, 0, 1, {16, 48, 152, 32}, {68, 40}, {28, 88}},
        {1, 5, 1, 0, 2, {0, 8, 240, 48}, {96, 8}, {56, 56}},
        // Platoons of 3 stand in the places of 4, those of 5-7 in the places of 8 (the enemy
        // pane mirrors the machines within the platoon's own size).
        {0, 1, 3, 2, 0, {216, 40, 80, 56}, {232, 40}, {232, 84}},
        {0, 3, 6, 5, 2, {0, 172, 48, 48}, {0, 172}, {4, 204}},
        {1, 0, 6, 0, 0, {320, 172, 48, 48}, {320, 172}, {324, 204}},
        {0, 2, 7, 6, 0, {368, 64, 48, 48}, {368, 64}, {372, 96}},
        {0, 0, 5, 4, 1, {72, 32, 48, 48}, {72, 32}, {76, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pane " << c.pane << " member " << c.member << " platoon "
                                          << c.platoon << " machine " << c.machine << " mode " << c.mode);
        EXPECT_EQ(FightMachineRect(c.pane, c.member, c.platoon, c.machine, c.mode), c.rect);
        EXPECT_EQ(FightExplosionPoint(c.pane, c.member, c.platoon, c.machine, c.mode), c.explosion);
        EXPECT_EQ(FightLabelPoint(c.pane, c.member, c.platoon, c.machine, c.mode), c.label);
    }
    // Single machines in mode 3, platoons outside 1-8 and machines beyond the platoon have no place.
    EXPECT_EQ(FightMachineRect(0, 2, 1, 0, 3), Box{});
    EXPECT_EQ(FightExplosionPoint(0, 2, 1, 0, 3), Point{});
    for (int platoon : {0, 9, 16}) EXPECT_EQ(FightMachineRect(0, 1, platoon, 0, 0), Box{}) << platoon;
    EXPECT_EQ(FightMachineRect(0, 1, 3, 3, 0), Box{});
    EXPECT_EQ(FightMachineRect(1, 1, 6, 6, 0), Box{});
}

TEST(FightLayout, PlatesAndReticlesStartWhereTheTablesPutThem) {
    struct Plates {
        int pane, member, mode;
        Plate plate;
        Point at;
    } const plates[] = {
        {0, 3, 0, Plate::Unit, {328, 0}},    {0, 1, 3, Plate::Unit, {8, 76}},
        {0, 4, 1, Plate::Unit, {168, 144}},  {0, 5, 2, Plate::Unit, {328, 112}},
        {0, 2, 0, Plate::Weapon, {64, 208}}, {0, 3, 1, Plate::Weapon, {24, 160}},
        {0, 1, 2, Plate::Weapon, {176, 84}}, {0, 5, 0, Plate::Mark, {336, 164}},
        {0, 0, 1, Plate::Mark, {36, 48}},    {0, 4, 2, Plate::Mark, {176, 152}},
        {0, 0, 3, Plate::Mark, {64, 12}},
        // The enemy pane: member 5 - m.
        {1, 0, 1, Plate::Unit, {320, 96}},   {1, 1, 0, Plate::Weapon, {288, 132}},
        {1, 2, 2, Plate::Mark, {16, 152}},   {1, 5, 3, Plate::Unit, {56, 0}},
    };
    for (const Plates& c : plates) {
        SCOPED_TRACE(::testing::Message() << "pane " << c.pane << " member " << c.member << " mode " << c.mode
                                          << " plate " << int(c.plate));
        EXPECT_EQ(FightPlatePoint(c.pane, c.member, c.plate, c.mode), c.at);
    }
    struct Reticle {
        int pane, member, platoon, reticle, mode;
        Point start, motion;
    } const reticles[] = {
        {0, 1, 1, 1, 0, {212, 8}, {0, 4}},     {0, 4, 4, 4, 2, {212, 192}, {0, -4}},
        {0, 0, 8, 2, 1, {96, 16}, {-4, 0}},    {0, 0, 2, 2, 3, {96, 16}, {-4, 0}},
        {0, 3, 1, 3, 1, {-4, 124}, {4, 0}},    {0, 5, 1, 5, 2, {436, 172}, {-4, 0}},
        {0, 1, 1, 1, 2, {52, 60}, {0, 4}},     {1, 0, 1, 0, 1, {316, 108}, {4, 0}},
        {1, 5, 4, 3, 0, {0, 48}, {4, 0}},
    };
    for (const Reticle& c : reticles) {
        SCOPED_TRACE(::testing::Message() << "pane " << c.pane << " member " << c.member << " platoon "
                                          << c.platoon << " reticle " << c.reticle << " mode " << c.mode);
        Point start{}, motion{};
        FightReticlePath(c.pane, c.member, c.platoon, c.reticle, c.mode, &start, &motion);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(motion, c.motion);
    }
    Point start{-1, -1}, motion{};
    FightReticlePath(0, 2, 1, 4, 3, &start, &motion);
    EXPECT_EQ(start, Point{});
}

TEST_F(FightModelTest, EachPaneShowsTheSideThatFitsItsPlace) {
    const int16_t unit = UnitOfKind(false);
    struct Case {
        uint8_t a, b;              // countries of sides A and B
        int ownShows, enemyShows;  // 1 side A, 0 side B
    };
    // The default map: countries 0 and 1 at war, not allied; the player is country 0.
    const Case cases[] = {
        {0, 1, 1, 0},  // the player attacks
        {1, 0, 0, 1},  // the player is attacked
        {0, 0, 1, 1},  // two allied sides: A in both panes
        {1, 4, 1, 0},  // a fight the player watches
    };
    for (const Case& c : cases) {
        RecordBuilder r;
        r.SideInfo(0, c.a, 3, 0, "A")
            .SideInfo(1, c.b, 3, 0, "B")
            .Unit(0, 0, unit, 1, 1)
            .Unit(1, 0, unit, 1, 1);
        FightPaneModel own(0), enemy(1);
        own.Start(r.bytes.data(), false, &game.Tables(), 0);
        enemy.Start(r.bytes.data(), false, &game.Tables(), 0);
        EXPECT_EQ(own.ShownSide(), c.ownShows) << int(c.a) << "-" << int(c.b);
        EXPECT_EQ(enemy.ShownSide(), c.enemyShows) << int(c.a) << "-" << int(c.b);
        EXPECT_EQ(own.Banner(), c.ownShows ? "A" : "B");
    }
}

TEST_F(FightModelTest, LayoutModeAndBackgroundFollowTheSides) {
    const int16_t ground = UnitOfKind(false);
    const int16_t missile = UnitOfKind(true);
    struct Case {
        uint8_t shownCategory, otherCategory, land;
        bool missile;
        int mode;
        const char* background;
    };
    const Case cases[] = {
        {3, 3, 0, false, 0, "fback03l.bmp"},
        {3, 1, 1, false, 0, "fback04l.bmp"},
        {1, 3, 5, false, 0, "fback01a.bmp"},
        {4, 3, 5, false, 1, "fback01s.bmp"},
        {4, 5, 20, false, 2, "fback02s.bmp"},
        {3, 3, 20, false, 0, "fback07l.bmp"},
        {5, 1, 14, false, 1, "fback02s.bmp"},
        {3, 3, 11, false, 0, "fback05l.bmp"},
        {2, 3, 25, false, 0, "fback06a.bmp"},
        {3, 3, 17, false, 0, "fback07l.bmp"},
        {3, 3, 29, false, 0, ""},
        {7, 3, 0, false, 0, ""},
        // A missile member makes the layout 3 and the category air.
        {4, 4, 5, true, 3, "fback01a.bmp"},
    };
    for (const Case& c : cases) {
        RecordBuilder r;
        r.SideInfo(0, 0, c.shownCategory, c.land, "A").SideInfo(1, 1, c.otherCategory, 0, "B");
        r.Unit(0, 0, c.missile ? missile : ground, 1, 1).Unit(1, 0, ground, 1, 1);
        FightPaneModel own(0);
        own.Start(r.bytes.data(), false, &game.Tables(), 0);
        EXPECT_EQ(own.LayoutMode(), c.mode) << int(c.shownCategory) << "/" << int(c.land);
        EXPECT_EQ(own.BackgroundName(), c.background) << int(c.shownCategory) << "/" << int(c.land);
    }
    RecordBuilder unknown;
    unknown.SideInfo(0, 1, 3, 0, "A")
        .SideInfo(1, 4, 3, 0, "B")
        .Unit(0, 0, ground, 1, 1)
        .Unit(1, 0, ground, 1, 1);
    FightPaneModel enemy(1);
    enemy.Start(unknown.bytes.data(), false, &game.Tables(), 0);
    EXPECT_EQ(enemy.BackgroundName(), "fback_uk.bmp");
}

// Every land kind the background table names, for a ground side (layout 0) and a sea side
// (layout 1, against a ground side): 3 and 5 coast, 4 and 14 sea, 0, 2, 6-9 plain, 1 and 10
// forest, 11 and 12 hills, 21-28 town, 13 and 15-19 the seventh picture, 20 that one too except
// in layouts 1 and 2 where it is sea; past 28 none.
TEST_F(FightModelTest, EveryLandKindOfTheTableHasItsBackground) {
    const int16_t ground = UnitOfKind(false);
    // The picture number by land kind 0-30 ("" none).
    const char* const byLand[31] = {"03", "04", "03", "01", "02", "01", "03", "03", "03", "03", "04",
                                    "05", "05", "07", "02", "07", "07", "07", "07", "07", "07", "06",
                                    "06", "06", "06", "06", "06", "06", "06", "",   ""};
    for (uint8_t land = 0; land <= 30; ++land) {
        for (const bool sea : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "land " << int(land) << (sea ? " sea" : " ground"));
            RecordBuilder r;
            r.SideInfo(0, 0, sea ? 4 : 3, land, "A").SideInfo(1, 1, 3, 0, "B");
            r.Unit(0, 0, ground, 1, 1).Unit(1, 0, ground, 1, 1);
            FightPaneModel own(0);
            own.Start(r.bytes.data(), false, &game.Tables(), 0);
            ASSERT_EQ(own.LayoutMode(), sea ? 1 : 0);
            std::string number = byLand[land];
            if (land == 20 && sea) number = "02";
            const std::string expected =
                number.empty() ? "" : "fback" + number + (sea ? "s" : "l") + ".bmp";
            EXPECT_EQ(own.BackgroundName(), expected);
        }
    }
}

// A machine that lost durability explodes in the hit row of "fig_expl.bmp", one left with none in
// the destroyed row, and the rows follow the shown side: ground 0 / 48, air 96 / 144 (and every
// missile fight), sea 192 / 240.
TEST_F(FightModelTest, ExplosionRowsByShownSideAndWhetherTheMachineWasDestroyed) {
    const int16_t ground = UnitOfKind(false);
    const int16_t missile = UnitOfKind(true);
    ASSERT_NE(ground, -1);
    ASSERT_NE(missile, -1);
    struct Case {
        uint8_t category;
        bool missile;
        int hitRow, destroyedRow;
    };
    const Case cases[] = {
        {3, false, 0, 48},    {1, false, 96, 144},  {2, false, 96, 144},
        {4, false, 192, 240}, {5, false, 192, 240}, {4, true, 96, 144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "category " << int(c.category) << (c.missile ? " missile" : ""));
        RecordBuilder r;
        r.SideInfo(0, 0, c.category, 0, "A").SideInfo(1, 1, 3, 0, "B");
        // Two machines: the first drops from 40 to 20, the second from 40 to 0.
        r.Unit(0, 0, c.missile ? missile : ground, 2, 1).Unit(1, 0, ground, 1, 1);
        r.Member(0, 0)[42 + 1] = 0;
        FightPaneModel m(0);
        m.Start(r.bytes.data(), false, &game.Tables(), 0);
        EXPECT_EQ(m.Member(0).shot[0], 1);
        EXPECT_EQ(m.Member(0).shot[1], 2);
        EXPECT_EQ(m.Member(0).shot[2], 0);
        while (!m.ExplosionsShowing() && !m.Step(false).finished) {
        }
        ASSERT_TRUE(m.ExplosionsShowing());
        EXPECT_EQ(m.ExplosionRow(m.Member(0).shot[0]), c.hitRow);
        EXPECT_EQ(m.ExplosionRow(m.Member(0).shot[1]), c.destroyedRow);
    }
}

TEST_F(FightModelTest, HostileCountsStayWithinTheEightMachines) {
    const int16_t unit = UnitOfKind(false);
    RecordBuilder r;
    r.SideInfo(0, 0, 3, 0, "A")
        .SideInfo(1, 1, 3, 0, "B")
        .Unit(0, 0, unit, 1, 1)
        .Unit(1, 0, unit, 1, 1);
    r.Member(0, 0)[2] = 200;  // machines before
    r.Member(0, 0)[40] = 255;
    r.Member(0, 1)[0] = 0x34;  // a unit id past the table
    r.Member(0, 1)[1] = 0x12;
    r.Member(0, 1)[2] = 3;
    FightPaneModel m(0);
    m.Start(r.bytes.data(), false, &game.Tables(), 0);
    EXPECT_EQ(m.Member(0).machinesBefore, kMachines);
    EXPECT_FALSE(m.Member(1).valid);
    while (!m.Step(true).finished) {
    }
}

TEST_F(FightModelTest, RecordedBattlesOfTheDefaultMapPlayTheirStages) {
    const uint16_t a = FindFighter(0);
    const uint16_t b = FindFighter(1);
    ASSERT_NE(a, rules::kNoTroop);
    ASSERT_NE(b, rules::kNoTroop);
    auto battles = RecordBattles(a, b, 3);
    const auto wipeOut = RecordBattles(a, FindFighter(1), 20, true);
    battles.insert(battles.end(), wipeOut.begin(), wipeOut.end());
    ASSERT_FALSE(battles.empty());
    bool sawExchange = false, sawAnnihilation = false, sawTargets = false;
    for (const auto& record : battles) {
        FightPaneModel own(0), enemy(1);
        own.Start(record.data(), false, &game.Tables(), 0);
        enemy.Start(record.data(), false, &game.Tables(), 0);
        EXPECT_EQ(own.ShownSide(), 1);  // the player's attacking troop
        EXPECT_EQ(enemy.ShownSide(), 0);
        EXPECT_EQ(own.ShownCountry(), 0);
        // Each present member of the shown side names a unit of the tables.
        rules::UnitInfoCursor unit(game.Tables());
        for (int k = 0; k < kMembers; ++k) {
            if (own.Member(k).valid) {
                EXPECT_TRUE(unit.Select(own.Member(k).unit));
            }
        }
        // The reticles mark the targeted machines of the attacked side.
        int targeted = 0;
        for (int k = 0; k < kMembers; ++k) targeted += enemy.Member(k).targeted != 0;
        const bool bothKeep = own.ShownSideSurvives() && own.OtherSideSurvives();
        int endFrame = -1, hideFrame = -1;
        for (int tick = 0; tick < 70; ++tick) {
            const int at = enemy.Frame();
            const StepResult e = enemy.Step(false);
            const StepResult o = own.Step(false);
            if ((e.endFight || o.endFight) && endFrame < 0) endFrame = at;
            if (o.hidePane && hideFrame < 0) hideFrame = at;
            if (e.finished) break;
        }
        if (bothKeep) {
            sawExchange = true;
            EXPECT_EQ(endFrame, 45) << "a fight both sides survive ends at frame 45";
        } else if (!own.OtherSideSurvives()) {
            sawAnnihilation = true;
            EXPECT_EQ(endFrame, -1);
            EXPECT_EQ(hideFrame, 45) << "the survivor's pane goes at frame 45";
            for (int k = 0; k < kMembers; ++k) {
                if (enemy.Member(k).valid) {
                    EXPECT_EQ(enemy.ResultRow(k), 2);
                }
            }
        }
        // Targeted machines lie within the members' platoons, and every member that fired
        // names an action plate.
        for (int k = 0; k < kMembers; ++k) {
            const MemberView& v = enemy.Member(k);
            if (v.targeted != 0) {
                EXPECT_LT(v.targeted, 1 << v.platoon) << "member " << k;
            }
            if (own.Member(k).valid && own.Member(k).weaponSlot != 0xFF) {
                EXPECT_GE(own.ActionCode(k), 0);
            }
        }
        sawTargets = sawTargets || targeted > 0;
    }
    EXPECT_TRUE(sawExchange || sawAnnihilation);
    EXPECT_TRUE(sawAnnihilation) << "the attacks never wiped the defender out";
    EXPECT_TRUE(sawTargets);
}

}  // namespace
}  // namespace zv::panels::fight
