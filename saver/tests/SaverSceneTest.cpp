/*
 * Tests the saver's scenes and helpers by stepping each scene tick by tick against a state from
 * MakeState and checking what Step reports: 0 while running, 1 when a turn ends, and -1 from
 * Step(true). Results are also checked through lit-pixel counts and screen checksums. A movie
 * fixture drives a headless window manager whose clock and message queue the test advances by
 * hand. A title-2 fixture loads the demo data block and pictures into a Title2Battle so its
 * projectiles, fights, effects and tables can be probed directly. The golden checksums and tick
 * counts hold only for the seed and screen size each test passes to MakeState.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <fstream>

#include "platform/core/tests/TestOutput.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "platform/video/MovieWindow.h"
#include "platform/video/testing/TestClip.h"
#include "saver/SaverFrame.h"
#include "saver/Scenes.h"
#include "saver/Title2Battle.h"
#include "saver/tests/SaverTestSupport.h"

namespace zv::saver {
namespace {

using testing::CountNonBlack;
using testing::MakeState;
using testing::Shot;

// Steps a scene until it reports something other than 0 (or the bound); the ticks taken.
int RunToEnd(Scene& scene, int bound, int* result, const std::function<void(int)>& each = {}) {
    // The callback runs after every Step, including the one that reports, so a checksum taken on
    // the last tick sees what that tick left on the screen.
    for (int tick = 1; tick <= bound; ++tick) {
        const int r = scene.Step(false);
        if (each) each(tick);
        if (r != 0) {
            *result = r;
            // The count includes the reporting tick; when the bound runs out, *result is 0, which
            // is how a caller tells a finished scene from an unfinished one.
            return tick;
        }
    }
    *result = 0;
    return bound;
}

std::string Hex(uint64_t v) {
    char b[24];
    // Zero-padded to 16 lowercase digits, so checksums compare as fixed strings: 0x1f becomes
    // "000000000000001f". The 24-byte buffer holds the 16 digits and the terminator.
    std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}

// Ten ticks of the picture, one black, and the report on the twelfth.
TEST(SaverTitleOnlyScene, TwelveTicksPictureBlackReport) {
    // The screen is 800 by 600, but the lit-pixel threshold below is measured against a 640 by 400
    // picture.
    auto s = MakeState(SaverBuild::Saver, 800, 600, 1);
    s->settings.title[2] = 1;
    auto scene = MakeTitleOnlyScene(*s, 2);
    // Expected timing: ticks 1 to 10 show the picture, tick 11 is black and tick 12 returns 1.
    for (int tick = 1; tick <= 12; ++tick) {
        const int r = scene->Step(false);
        EXPECT_EQ(r, tick == 12 ? 1 : 0) << tick;
        if (tick == 1) Shot(*s->screen, "title3");
        const int lit = CountNonBlack(*s->screen);
        if (tick <= 10) {
            // More than 128000 lit pixels, half of 640 by 400, so the picture has to cover most of
            // its area.
            EXPECT_GT(lit, 640 * 400 / 2) << tick;
        }
        if (tick == 1) {
            // Golden checksum of the first frame, valid only for seed 1 on an 800 by 600 screen.
            EXPECT_EQ(Hex(ScreenChecksum(*s->screen)), "72fcea0c25ff544a");
        }
        if (tick == 11) {
            EXPECT_EQ(lit, 0);
        }
    }
    // Again from the start; with the flag off the screen stays black, timing unchanged.
    s->settings.title[2] = 0;
    // The same scene object is stepped again after it reported 1, with no reset in between, so it
    // must begin a new turn of the same twelve ticks.
    for (int tick = 1; tick <= 12; ++tick) {
        EXPECT_EQ(scene->Step(false), tick == 12 ? 1 : 0);
        EXPECT_EQ(CountNonBlack(*s->screen), 0);
    }
    // Stopping the scene is what returns -1, not the end of a turn.
    EXPECT_EQ(scene->Step(true), -1);
}

// The movie scenes run in a saver window (preview mode, so the test steps the scene itself).
class SaverMovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The final 0 keeps any SDL_AUDIODRIVER already set; otherwise the dummy driver keeps
        // sound off the real device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = testing::TempDir("movie");
        // The window manager takes ownership of the backend; the raw pointer stays valid only
        // until wm.reset() in TearDown.
        auto owned = std::make_unique<ui::HeadlessBackend>(800, 600);
        backend = owned.get();
        wm = std::make_unique<ui::WindowManager>(std::move(owned));
        SaverOptions o;
        o.preview = true;
        o.seedFromClock = false;
        o.env.sharedDir = dir;
        // A subfolder this fixture never creates, so the movies come from the shared folder set
        // above.
        o.env.currentDir = dir + "/none";
        o.env.settingsFile = dir + "/settings.conf";
        // Waits return at once, so a scene step never sleeps in the test.
        o.env.wait = [](int) {};
        window = CreateSaverWindow(o, 0, 0, 800, 600);
        ui::ShowWindow(window, ui::SW_SHOW);
        s = CurrentSaver();
    }
    void TearDown() override {
        // The window is destroyed while its manager still exists; the manager is reset only after
        // that.
        if (ui::IsWindow(window)) ui::DestroyWindow(window);
        wm.reset();
        std::filesystem::remove_all(dir);
    }
    void Tick() {
        // Advancing the fake clock by one timer period and then draining the queue delivers the
        // timer and movie messages before the test reads any state.
        backend->AdvanceClock(kTimerMs);
        ui::Msg m;
        while (ui::PeekMessage(&m, {}, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(m);
            ui::DispatchMessage(m);
        }
    }
    std::string dir;
    ui::HeadlessBackend* backend = nullptr;
    std::unique_ptr<ui::WindowManager> wm;
    ui::Hwnd window{};
    SaverState* s = nullptr;
};

TEST_F(SaverMovieTest, TheMovieWindowClosesOnTheTenthTickAfterTheEnd) {
    video::testing::TestClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    std::string error;
    ASSERT_TRUE(video::testing::WriteTestClip(dir + "/zv5.avi", spec, &error)) << error;
    ASSERT_TRUE(s);
    auto scene = MakeMovieScene(*s, 5, "zv5.avi");
    // The first ten Steps only wait; the movie window appears on the eleventh.
    for (int tick = 1; tick <= 10; ++tick) EXPECT_EQ(scene->Step(false), 0);
    EXPECT_FALSE(s->movieWindow);
    EXPECT_EQ(scene->Step(false), 0);  // the movie starts
    ASSERT_TRUE(s->movieWindow);
    ui::Rect r{};
    ui::GetWindowRect(s->movieWindow, &r);
    // The clip is centred in the 800 by 600 window: 400 - 160/2 = 320 and 300 - 120/2 = 240.
    EXPECT_EQ(r.left, 400 - 80);
    EXPECT_EQ(r.top, 300 - 60);
    int endSeen = -1, closed = -1;
    // Each round advances playback first and then steps the scene; the loop stops on the tick the
    // movie window disappears.
    for (int tick = 1; tick <= 60 && closed < 0; ++tick) {
        Tick();
        const bool playing = s->movieWindow && video::IsMoviePlaying(s->movieWindow);
        if (!playing && endSeen < 0) endSeen = tick;
        EXPECT_EQ(scene->Step(false), 0);
        if (!s->movieWindow) closed = tick;
    }
    ASSERT_GT(endSeen, 0);
    // A difference of 9 means the window is gone on the tenth tick, counting the tick where the
    // end was first seen as the first.
    EXPECT_EQ(closed - endSeen, 9) << "closed on the tenth tick counted from the end";
    // Once the movie window is closed, the next Step ends the state with 1.
    EXPECT_EQ(scene->Step(false), 1);
}

TEST_F(SaverMovieTest, AMissingMovieEndsTheStateAtOnceAndTheFrameStopsAPlayingOne) {
    auto scene = MakeMovieScene(*s, 6, "zv5dx.avi");
    for (int tick = 1; tick <= 10; ++tick) EXPECT_EQ(scene->Step(false), 0);
    // On the eleventh Step the file is not in the folder yet, so no window opens and the following
    // Step reports 1 straight away.
    EXPECT_EQ(scene->Step(false), 0);
    EXPECT_FALSE(s->movieWindow);
    EXPECT_EQ(scene->Step(false), 1);

    video::testing::TestClipSpec spec;
    std::string error;
    ASSERT_TRUE(video::testing::WriteTestClip(dir + "/zv5dx.avi", spec, &error)) << error;
    // Called with a name and a final 0, it starts the movie and returns 0. Called with an empty
    // name and a final 1, it returns 1 and destroys the playing window.
    EXPECT_EQ(PlayAviInWindow(*s, "zv5dx.avi", 0, 0), 0);
    ASSERT_TRUE(s->movieWindow);
    const ui::Hwnd movie = s->movieWindow;
    EXPECT_EQ(PlayAviInWindow(*s, "", 0, 1), 1);
    EXPECT_FALSE(s->movieWindow);
    EXPECT_FALSE(ui::IsWindow(movie));
}

TEST_F(SaverMovieTest, TheBuiltMoviePlaysInTheMiddle) {
    // Points the shared folder at the built movies rather than the fixture's empty temporary
    // folder.
    s->env.sharedDir = testing::ProgramDir() + "/Zvscenes";
    EXPECT_EQ(PlayAviInWindow(*s, "zv5.avi", 0, 0), 0);
    ASSERT_TRUE(s->movieWindow);
    // Ten ticks let frames reach the window before the screenshot and the check on the centre
    // pixel.
    for (int i = 0; i < 10; ++i) Tick();
    std::string error;
    EXPECT_TRUE(backend->WriteScreenshot(zv::testing::ScreenshotPath("saver_movie_zv5"), &error))
        << error;
    EXPECT_NE(backend->PixelAt(400, 300), 0u);
    // Stops the movie before TearDown destroys the saver window.
    PlayAviInWindow(*s, "", 0, 1);
}

// ---- the title-2 battle engine ----

class Title2EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        s = MakeState(SaverBuild::Saver, 800, 600, 5);
        // The block must have exactly kDemoBlockSize bytes; a missing or short file makes the size
        // assertion fail.
        std::ifstream in(testing::ProgramDir() + "/ZvsaverData/RCDATA201.bin", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(data.size(), std::size_t(kDemoBlockSize));
        PictureSlot unit;
        ASSERT_TRUE(LoadBitmapResourceOrFile(*s, unit, "Q2UNIT"));
        ASSERT_TRUE(LoadBitmapResourceOrFile(*s, bomb, "Q2BOMB"));
        // The battle draws with the bomb picture and a one-bit mask made from the unit sheet, not
        // with the unit sheet itself.
        mask = MakeMonoFromWhite(*unit);
        battle = std::make_unique<Title2Battle>(*s);
        battle->SetPictures({bomb.get(), &mask});
        // The unit rows start kDemoUnitOffset bytes into the block, with kDemoUnitRows rows.
        battle->SetUnits(data.data() + kDemoUnitOffset, kDemoUnitRows);
    }
    std::unique_ptr<SaverState> s;
    std::vector<uint8_t> data;
    PictureSlot bomb;
    MonoBitmap mask;
    std::unique_ptr<Title2Battle> battle;
};

// The lobbed round flies a fixed arc and lands on its target, also straight above or below
// it (where the old rule divided by zero) and from a few pixels away.
TEST_F(Title2EngineTest, LobbedRoundsLandOnTheTargetWithinTheirSteps) {
    const struct {
        int x, y, tx, ty;
    } cases[] = {{100, 60, 400, 80}, {400, 80, 100, 60}, {200, 50, 200, 90},
                 {200, 90, 203, 40}, {10, 300, 630, 10}, {300, 100, 300, 100}};
    for (const auto& c : cases) {
        Title2Projectile p;
        p.x = p.x0 = c.x;
        p.y = p.y0 = c.y;
        p.tx = c.tx;
        p.ty = c.ty;
        // The bound allows one step for each 8 pixels of horizontal distance, rounded up, and at
        // least one. From 100 to 400 that is (300 + 7) / 8 = 38 steps; for a start equal to the
        // target it is 1.
        const int bound = std::max(1, (std::abs(c.tx - c.x) + 7) / 8);
        int steps = 0;
        while (battle->MoveTitle2Lob(p)) ASSERT_LE(++steps, bound) << c.x << "->" << c.tx;
        EXPECT_EQ(p.x, c.tx);
        EXPECT_EQ(p.y, c.ty);
    }
}

// Shells close in on x and y together; one a few pixels short in x with far to go in y
// still arrives (the old rule left y where it was once fewer than 8 pixels were left).
TEST_F(Title2EngineTest, ShellsArriveWithinFivePixels) {
    const struct {
        int x, y, tx, ty;
    } cases[] = {{100, 60, 400, 80}, {396, 20, 400, 200}, {400, 200, 395, 10}, {0, 0, 640, 400}};
    for (const auto& c : cases) {
        Title2Projectile p;
        p.x = c.x, p.y = c.y, p.tx = c.tx, p.ty = c.ty;
        int steps = 0;
        while (battle->MoveTitle2Shell(p)) ASSERT_LE(++steps, 100);
        EXPECT_LE(std::abs(p.x - c.tx), 5);
        EXPECT_LE(std::abs(p.y - c.ty), 5);
    }
}

// Every pairing, for many seeds: the fight ends within a bounded number of steps, one-sided
// pairings never fire from side A, and what both sides drew is gone again except wrecks.
TEST_F(Title2EngineTest, EveryFightEndsAndOneSidedPairingsNeverFireBack) {
    int oneSided = 0, returned = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // Every seed reseeds the shared generator and starts from fresh sides, so nothing carries
        // over from the previous fight.
        s->random.Seed(seed);
        battle->a = Title2Side{};
        battle->b = Title2Side{};
        // SetUpTitle2Fight returns 0 for a one-sided pairing, 1 for a two-sided one and -1 when no
        // pairing can be made.
        const int r = battle->SetUpTitle2Fight();
        ASSERT_GE(r, 0) << "the data holds every pairing";
        battle->DrawTitle2Sides();
        battle->NewFight();
        int steps = 0;
        bool aShot = false;
        // The first argument tells the animation whether side A fires back; the call returns true
        // while the fight goes on.
        while (battle->AnimateTitle2Fight(r == 1, false)) {
            ASSERT_LT(++steps, 400) << "seed " << seed;
            // A nonzero kindBit in one of side A's shots counts as A having fired.
            for (const Title2Projectile& p : battle->a.shots) aShot |= p.kindBit != 0;
        }
        if (r == 0) {
            ++oneSided;
            EXPECT_FALSE(aShot) << "seed " << seed;
            EXPECT_EQ(battle->a.fighter.fires, 0);
        } else {
            ++returned;
            EXPECT_TRUE(aShot) << "seed " << seed;
        }
    }
    EXPECT_GT(oneSided, 0);
    EXPECT_GT(returned, 0);
}

// Data in which no unit has the keys a pairing needs: the set-up gives up after a bounded
// number of draws instead of retrying for ever, and the scene's round just ends.
TEST_F(Title2EngineTest, DataWithoutAMatchEndsTheRoundInsteadOfLooping) {
    // A block of zeros, so no unit row matches any pairing and each seed must return -1.
    std::vector<uint8_t> empty(kDemoBlockSize, 0);
    battle->SetUnits(empty.data() + kDemoUnitOffset, kDemoUnitRows);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        s->random.Seed(seed);
        EXPECT_EQ(battle->SetUpTitle2Fight(), -1);
    }
    // Units with the keys but without the weapons: bounded retries too.
    std::vector<uint8_t> noWeapons(data);
    for (int r = 0; r < kDemoUnitRows; ++r)
        std::fill_n(noWeapons.begin() + kDemoUnitOffset + r * kDemoUnitSize + 17, 4, uint8_t(99));
    battle->SetUnits(noWeapons.data() + kDemoUnitOffset, kDemoUnitRows);
    s->random.Seed(3);
    EXPECT_EQ(battle->SetUpTitle2Fight(), -1);
}

TEST_F(Title2EngineTest, ExplosionsBeyondTheLastSlotAreNotDrawn) {
    s->sceneX = s->sceneY = 0;
    // 128 effects fill every slot, and each start reports 1.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(battle->StartTitle2Effect(10 + i, 50, 14, 5), 1);
    const uint64_t before = ScreenChecksum(*s->screen);
    // Starting one more effect reports 0 and leaves the screen checksum unchanged, so nothing was
    // drawn.
    EXPECT_EQ(battle->StartTitle2Effect(300, 300, 25, 0), 0);
    EXPECT_EQ(ScreenChecksum(*s->screen), before);
    // The effects run out and take their pictures with them (frame 14 has no successor).
    int guard = 0;
    while (battle->StepTitle2Effects() > 0) ASSERT_LT(++guard, 20);
    EXPECT_EQ(CountNonBlack(*s->screen), 0);
}

TEST_F(Title2EngineTest, FormationsAndSpriteTable) {
    std::array<int, 10> x{}, y{};
    // Formation 'F' with true puts figure 0 at (265, 20), figure 2 two rows of 24 lower at y 68,
    // and figure 9 at 192 pixels left of figure 0.
    Title2Battle::LayOutTitle2Formation(x, y, 'F', true);
    EXPECT_EQ(x[0], 265);
    EXPECT_EQ(y[0], 20);
    EXPECT_EQ(x[9], 265 - 192);
    EXPECT_EQ(y[2], 68);
    Title2Battle::LayOutTitle2Formation(x, y, 'p', false);
    // Formation 'p' with false puts figure 4 three columns of 32 to the right of x 375 and one row
    // of 24 below y 240.
    EXPECT_EQ(x[4], 375 + 32 * 3);
    EXPECT_EQ(y[4], 240 + 24);
    EXPECT_EQ(Title2SpriteRect(0).x, 288);
    EXPECT_EQ(Title2SpriteRect(4).y, 7);
    EXPECT_EQ(Title2SpriteRect(5).x, 256);
    EXPECT_EQ(Title2SpriteRect(24).x, 176);
    EXPECT_EQ(Title2SpriteRect(33).x, 256);
    // Index 34 is beyond the sprite table and gives a zero width.
    EXPECT_EQ(Title2SpriteRect(34).w, 0);
    EXPECT_EQ(UnitClassGroup('D'), 3);
    EXPECT_EQ(UnitClassGroup('T'), 2);
    EXPECT_EQ(UnitClassGroup('U'), 1);
    EXPECT_EQ(UnitClassGroup('F'), 0);
    EXPECT_EQ(WeaponKind(3), 0x4001);
    EXPECT_EQ(WeaponKind(14), 7);
}

// ---- whole scenes, tick by tick ----

TEST(SaverTitle2Scene, PlaysTitleOpeningPicturesAndRoundsThenStartsAgain) {
    // These checksums and the tick count of 218 hold only for seed 2026 on a 1024 by 768 screen.
    auto s = MakeState(SaverBuild::Saver, 1024, 768, 2026);
    s->settings.enabled[1] = s->settings.title[1] = s->settings.opening[1] = 1;
    s->settings.realFightLoopNum = 2;
    auto scene = MakeTitle2Scene(*s);
    std::vector<std::string> sums;
    const std::vector<int> shots = {1, 30, 60, 120, 217};
    int result = 0;
    const int ticks = RunToEnd(*scene, 3000, &result, [&](int tick) {
        if (std::find(shots.begin(), shots.end(), tick) != shots.end()) {
            sums.push_back(Hex(ScreenChecksum(*s->screen)));
            Shot(*s->screen, "title2-tick" + std::to_string(tick));
        }
    });
    ASSERT_EQ(result, 1) << "the scene ends after its rounds";
    // The whole turn is the title, the opening pages, the end picture and two rounds.
    EXPECT_EQ(ticks, 218);
    // Golden frames (FNV-1a of the 16-bit words) of the title, two opening pages, the end
    // picture and the last round; pictures in the tests' output folder to look at.
    EXPECT_EQ(sums, (std::vector<std::string>{"82211d848a98e911", "a88de191acf2a6ad",
                                              "13c6184a4d4e6c6b", "9a416055a711a52d",
                                              "7c76fea5911300b3"}));
    // The next turn starts from the title again, with its pictures loaded anew.
    EXPECT_EQ(scene->Step(false), 0);
    EXPECT_GT(CountNonBlack(*s->screen), 640 * 400 / 2);
    EXPECT_EQ(scene->Step(true), -1);
}

TEST(SaverTitle2Scene, FlagsSkipTheTitleAndTheOpeningAndTheLoopSwitchNeverEnds) {
    auto s = MakeState(SaverBuild::Saver, 800, 600, 7);
    // The title and opening flags are left unset, so the first Step already plays a round.
    s->settings.realFightLoopNum = 1;
    int waits = 0;
    SaverState* raw = s.get();
    // Counts every wait made inside the rounds and takes shots at the 12th, 30th and 70th.
    s->env.wait = [&](int) {  // pictures in mid-flight, to look at
        ++waits;
        if (waits == 12 || waits == 30 || waits == 70)
            Shot(*raw->screen, "title2-round-step" + std::to_string(waits));
    };
    auto scene = MakeTitle2Scene(*s);
    EXPECT_EQ(scene->Step(false), 0);
    // Straight into a round: figures in a 640 x 120 band at the scene offset.
    EXPECT_GT(CountNonBlack(*s->screen), 500);
    Shot(*s->screen, "title2-round");
    int result = 0;
    RunToEnd(*scene, 200, &result);
    EXPECT_EQ(result, 1);

    s->settings.realFightLoopSwitch = 1;
    // With the loop switch on, the scene must report 0 on each of 300 ticks.
    for (int tick = 0; tick < 300; ++tick) ASSERT_EQ(scene->Step(false), 0);
}

TEST(SaverTitle2Scene, MissingPicturesSkipTheScene) {
    auto s = MakeState(SaverBuild::Saver, 800, 600, 7);
    // No resource folder and no shared folder, so every Step reports 1 at once.
    s->env.resourceDir = "/nonexistent";
    s->env.sharedDir.clear();
    auto scene = MakeTitle2Scene(*s);
    EXPECT_EQ(scene->Step(false), 1);
    EXPECT_EQ(scene->Step(false), 1);
}

// ---- title 1 ----

TEST(SaverTitle1Scene, PlaysTitleShowcaseAndRounds) {
    auto s = MakeState(SaverBuild::DemoSaver, 1024, 768, 31);
    s->settings.enabled[0] = s->settings.title[0] = s->settings.opening[0] = 1;
    s->settings.realFightLoopNum = 2;
    auto scene = MakeTitle1Scene(*s);
    std::vector<std::string> sums;
    const std::vector<int> shots = {1, 27, 29, 56, 70};
    int result = 0;
    const int ticks = RunToEnd(*scene, 3000, &result, [&](int tick) {
        if (std::find(shots.begin(), shots.end(), tick) != shots.end()) {
            sums.push_back(Hex(ScreenChecksum(*s->screen)));
            Shot(*s->screen, "title1-tick" + std::to_string(tick));
        }
    });
    ASSERT_EQ(result, 1);
    // One turn at seed 31 on a 1024 by 768 screen: title, showcase and two rounds in 184 ticks.
    EXPECT_EQ(ticks, 184);
    EXPECT_EQ(sums, (std::vector<std::string>{"b3111726a070765b", "d5a52ef8ebc2dbaf",
                                              "79d3fd3bd42ee409", "8902549c131be427",
                                              "3e4229d8d88478bc"}));
}

// One round for each seed: in a one-sided pairing (rows 2, 12 and 13) side B never shoots
// back, so side A loses no figure; in the other rows B answers and A loses figures.
TEST(SaverTitle1Scene, OnlyTwoSidedPairingsShootBack) {
    int oneSidedRounds = 0, twoSidedRounds = 0, twoSidedLosses = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        auto s = MakeState(SaverBuild::DemoSaver, 800, 600, seed);
        s->settings.realFightLoopNum = 1;  // no title, no opening: straight to the round
        auto scene = MakeTitle1Scene(*s);
        int result = 0;
        RunToEnd(*scene, 2000, &result);
        ASSERT_EQ(result, 1) << "seed " << seed;
        Title1BattleView view;
        // The view gives the pairing row and, for each side, which figures are still present after
        // the round.
        ASSERT_TRUE(ViewTitle1Battle(*scene, view));
        // Each false entry in side A's present list is a figure A lost.
        const int lostByA = int(std::count(view.present[0].begin(), view.present[0].end(), false));
        if (view.row == 2 || view.row == 12 || view.row == 13) {
            ++oneSidedRounds;
            EXPECT_EQ(lostByA, 0) << "seed " << seed << " row " << view.row;
        } else {
            ++twoSidedRounds;
            twoSidedLosses += lostByA;
        }
    }
    EXPECT_GT(oneSidedRounds, 0);
    EXPECT_GT(twoSidedRounds, 0);
    EXPECT_GT(twoSidedLosses, 0);
}

TEST(SaverTitle1Scene, FirstSetFlagPrefersTheSameIndex) {
    std::array<bool, 10> f{};
    // With no flag set the result is -1. A set flag at the asked index is returned as is;
    // otherwise the result is 5, the lowest set index, both for 3 and for 12, which lies beyond
    // the array.
    EXPECT_EQ(FirstSetFlag(3, f), -1);
    f[5] = f[7] = true;
    EXPECT_EQ(FirstSetFlag(7, f), 7);
    EXPECT_EQ(FirstSetFlag(3, f), 5);
    EXPECT_EQ(FirstSetFlag(12, f), 5);
}

// ---- title 9 ----

TEST(SaverTitle9Scene, PlaysTitleOpeningWithItsMusicAndAirBattles) {
    const std::string tmp = testing::TempDir("title9");
    auto s = MakeState(SaverBuild::Saver, 1024, 768, 909);
    // The music file has to be written into this folder and removed from it again.
    s->env.tempDir = tmp;
    // Index 8 holds the title-9 flags, including its music flag.
    s->settings.title[8] = s->settings.opening[8] = s->settings.bgm[8] = 1;
    s->settings.realFightLoopNum = 2;
    auto scene = MakeTitle9Scene(*s);
    std::vector<std::string> sums;
    const std::vector<int> shots = {1, 40, 200, 300, 330};
    bool musicDuringOpening = false;
    int result = 0;
    const int ticks = RunToEnd(*scene, 3000, &result, [&](int tick) {
        // At tick 40 the opening is playing, and a music file name must be set.
        if (tick == 40) musicDuringOpening = !CurrentMidiFile().empty();
        if (std::find(shots.begin(), shots.end(), tick) != shots.end()) {
            sums.push_back(Hex(ScreenChecksum(*s->screen)));
            Shot(*s->screen, "title9-tick" + std::to_string(tick));
        }
    });
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(musicDuringOpening) << "the opening plays its music from a file of our own";
    EXPECT_EQ(CurrentMidiFile(), "") << "and deletes it when the opening ends";
    // The temporary folder must be empty after the turn, so the music file was deleted.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    EXPECT_EQ(ticks, 494);
    EXPECT_EQ(sums, (std::vector<std::string>{"3f2f030b96b14c22", "966796128dca29fe",
                                              "03ec78062f7e49a9", "6b39fcb4b4b8cf52",
                                              "c42cd66a71e32afc"}));
    std::filesystem::remove_all(tmp);
}

TEST(SaverTitle9Scene, MissingBattleDataSaysSoAndEndsTheScene) {
    auto s = MakeState(SaverBuild::Saver, 800, 600, 9);
    // Without the shared folder the battle data can't be read; the first Step draws an error text
    // and the second ends the scene.
    s->env.sharedDir = "/nonexistent";
    s->settings.realFightLoopNum = 3;
    auto scene = MakeTitle9Scene(*s);
    EXPECT_EQ(scene->Step(false), 0);
    EXPECT_GT(CountNonBlack(*s->screen), 0) << "Data Read Error";
    int lit = 0;
    // Counts lit pixels along row 8, where the error text has to appear.
    for (int x = 0; x < 800; ++x) lit += s->screen->At(x, 8) != 0;
    EXPECT_GT(lit, 0);
    EXPECT_EQ(scene->Step(false), 1);
}

// ---- the title-9 music file ----

TEST(SaverMusicFile, WrittenToATemporaryFileOfOurOwnAndDeleted) {
    const std::string dir = testing::TempDir("music");
    auto s = MakeState(SaverBuild::Saver, 320, 200, 1);
    s->env.resourceDir = dir + "/res";
    s->env.sharedDir.clear();
    s->env.tempDir = dir + "/tmp";
    std::filesystem::create_directories(s->env.resourceDir);
    std::filesystem::create_directories(s->env.tempDir);
    // A file of the old fixed name that belongs to the user, in both folders.
    for (const std::string& d : {s->env.resourceDir, s->env.tempDir})
        std::ofstream(d + "/Brelk_op.mid") << "mine";
    // With no music block in the resource folder the call returns 0 and no file is set.
    EXPECT_EQ(WriteMidiResourceToFile(*s), 0) << "no music block: silent";
    EXPECT_EQ(CurrentMidiFile(), "");
    // Copies a music file into the resource folder under the name of the block being read.
    std::filesystem::copy_file(testing::ProgramDir() + "/Zv6open/title.mid",
                               s->env.resourceDir + "/RCDATA154.bin");
    ASSERT_EQ(WriteMidiResourceToFile(*s), 1);
    const std::string file = CurrentMidiFile();
    // The file goes to the temporary folder under a different name and has the same size as the
    // block.
    EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(s->env.tempDir));
    EXPECT_NE(std::filesystem::path(file).filename(), "Brelk_op.mid");
    EXPECT_EQ(std::filesystem::file_size(file),
              std::filesystem::file_size(s->env.resourceDir + "/RCDATA154.bin"));
    // A second call keeps the same file instead of writing a new one.
    EXPECT_EQ(WriteMidiResourceToFile(*s), 1);
    EXPECT_EQ(CurrentMidiFile(), file) << "written once per opening";
    // Stopping deletes only the file that was written; the planted files remain.
    StopAndDeleteMidi(*s);
    EXPECT_FALSE(std::filesystem::exists(file));
    for (const std::string& d : {s->env.resourceDir, s->env.tempDir}) {
        std::ifstream in(d + "/Brelk_op.mid");
        std::string text;
        in >> text;
        EXPECT_EQ(text, "mine");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zv::saver
