#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "opening/OpeningPlayer.h"
#include "opening/tests/OpeningTestFiles.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "platform/video/testing/TestClip.h"

namespace zv::opening {
namespace {

constexpr uint32_t kLogoColour = 0xF0F0F0;  // (30, 60, 30) in 5-6-5
uint32_t BackdropColour(int i) {
    return 0x204060u + uint32_t(i) * 0x080808u;
}

// A program directory: six plain backdrops, a logo sheet whose row r fills x < 100 + r, and
// (optionally) a five-picture movie.
class OpeningPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = std::filesystem::temp_directory_path() /
              ("zv_opening_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::string data = (dir / "Zv6open").string();
        for (int i = 0; i < 6; ++i)
            testing::WriteBmp24(data + "/open0" + std::to_string(i + 1) + ".bmp", 800, 600,
                                [&](int, int) { return BackdropColour(i); });
        testing::WriteBmp24(data + "/ZV6_LOGO.bmp", 448, 560, [](int x, int y) {
            return x < 100 + y / kLogoRowHeight ? kLogoColour : 0u;
        });
        auto owned = std::make_unique<ui::HeadlessBackend>(1024, 768);
        backend = owned.get();
        wm = std::make_unique<ui::WindowManager>(std::move(owned));
    }
    void TearDown() override {
        FreeOpening();
        wm.reset();
        std::filesystem::remove_all(dir);
    }
    void WriteMovie() {
        video::testing::TestClipSpec spec;
        spec.width = 320;
        spec.height = 240;
        std::string error;
        ASSERT_TRUE(
            video::testing::WriteTestClip((dir / "Zv6open/sslogo.avi").string(), spec, &error))
            << error;
    }
    // The movie's five pictures, a tenth of a second each, and its end notice: the fade
    // comes next.
    void PlayMovieThrough() {
        OpeningState* s = CurrentOpening();
        ASSERT_TRUE(s && s->movieWindow) << "no movie playing";
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(Pump());
            backend->AdvanceClock(100);
        }
        backend->AdvanceClock(20);
        ASSERT_TRUE(Pump());
        ASSERT_EQ(s->moviePhase, 0) << "the movie did not end";
    }
    // Handles every waiting message; false once the loop would end.
    bool Pump() {
        ui::Msg m;
        while (ui::PeekMessage(&m, {}, 0, 0, ui::PM_REMOVE)) {
            if (m.message == ui::WM_QUIT) return false;
            ui::TranslateMessage(m);
            ui::DispatchMessage(m);
        }
        return true;
    }
    OpeningOptions Options(unsigned seed) {
        OpeningOptions o;
        o.programDir = dir.string();
        o.seed = seed;
        return o;
    }
    const ui::Rect kArea{112, 84, 912, 684};  // the window, centred on 1024 x 768
    // A child's rectangle in its parent's client coordinates.
    static ui::Rect RectInParent(ui::Hwnd child) {
        ui::Rect r{};
        ui::GetWindowRect(child, &r);
        ui::Point a{r.left, r.top}, b{r.right, r.bottom};
        ui::ScreenToClient(ui::GetParent(child), &a);
        ui::ScreenToClient(ui::GetParent(child), &b);
        return {a.x, a.y, b.x, b.y};
    }

    std::filesystem::path dir;
    ui::HeadlessBackend* backend = nullptr;
    std::unique_ptr<ui::WindowManager> wm;
};

TEST(OpeningRandom, FollowsTheRuntimesGenerator) {
    OpeningRandom r(1);
    EXPECT_EQ(r.Next(), 41);
    EXPECT_EQ(r.Next(), 18467);
    EXPECT_EQ(r.Next(), 6334);
}

// Movie, then the fade: the mouse is kept in the window throughout and let go at the end; the
// logo fades in over 20 frames onto the backdrop the seed chose.
TEST_F(OpeningPlayerTest, PlaysTheMovieThenFadesTheLogoIn) {
    WriteMovie();
    ASSERT_EQ(InitOpening(Options(1)), 1);  // rand() = 41 -> backdrop 5, logo row 4
    OpeningState* s = CurrentOpening();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->backdropIndex, 41 % 6);
    EXPECT_EQ(backend->CursorConfinement(), std::optional<ui::Rect>(kArea));
    backend->MouseMove(0, 0);
    backend->MouseMove(2000, 2000);
    ASSERT_TRUE(Pump());
    ui::Point p;
    ui::GetCursorPos(&p);
    EXPECT_EQ(p.x, kArea.right - 1);
    EXPECT_EQ(p.y, kArea.bottom - 1);

    ASSERT_TRUE(s->movieWindow);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Pump());
        EXPECT_EQ(s->moviePhase, 1);
        EXPECT_EQ(backend->PixelAt(kArea.left + kMovieX + 10, kArea.top + kMovieY + 10),
                  video::testing::TestClipColour(i))
            << "movie picture " << i;
        DrawOpeningFrame();  // nothing during the movie
        EXPECT_EQ(s->framesDrawn, 0);
        backend->AdvanceClock(100);
    }
    backend->AdvanceClock(20);
    ASSERT_TRUE(Pump());
    ASSERT_EQ(s->moviePhase, 0) << "the movie's end starts the title";
    EXPECT_FALSE(s->movieWindow);
    ASSERT_TRUE(s->midi);
    EXPECT_EQ(s->midi->IsLooping(), 1);

    const uint16_t backdrop = fw::Pixel32To565(BackdropColour(5));
    const uint16_t logo = fw::Pixel32To565(kLogoColour);
    const int lx = kArea.left + kLogoX + 50, ly = kArea.top + kLogoY + 50;
    auto shown = [&](int x, int y) { return fw::Pixel32To565(backend->PixelAt(x, y)); };
    for (int frame = 1; frame <= 22; ++frame) {
        DrawOpeningFrame();
        ASSERT_TRUE(Pump());
        const float a = frame > 20 ? 1.0f : 0.05f * float(frame - 1);
        uint32_t expected = 0;
        for (int shift : {11, 5, 0}) {
            const uint32_t mask = shift == 5 ? 63 : 31;
            float acc =
                float((backdrop >> shift) & mask) * (1.0f - a) + float((logo >> shift) & mask) * a;
            expected |= uint32_t(acc) << shift;
        }
        // The float steps of the fade are summed frame by frame; allow their last bit.
        const uint16_t got = shown(lx, ly);
        EXPECT_NEAR((got >> 11) & 31, (expected >> 11) & 31, 1) << "frame " << frame;
        EXPECT_NEAR((got >> 5) & 63, (expected >> 5) & 63, 1) << "frame " << frame;
        if (frame == 1) {
            EXPECT_EQ(got, backdrop) << "the first frame shows no logo";
        }
        if (frame >= 21) {
            EXPECT_EQ(got, logo) << "full strength from frame 21";
        }
        // Row 4 fills x < 104: x 103 is logo, x 104 the backdrop's.
        EXPECT_EQ(shown(kArea.left + kLogoX + 104, ly), backdrop);
        EXPECT_EQ(shown(kArea.left + 5, kArea.top + 5), backdrop);
    }
    std::string error;
    ASSERT_TRUE(backend->WriteScreenshot((dir / "fade.png").string(), &error)) << error;

    backend->KeyDown(0x20);
    EXPECT_FALSE(Pump()) << "a key ends the program";
    EXPECT_FALSE(backend->CursorConfinement()) << "the mouse is let go";
    FreeOpening();
    EXPECT_FALSE(CurrentOpening());
}

// The movie lies in the middle of the 800 x 600 client area: ((800 - 320) / 2, (600 - 240) / 2),
// that is (240, 180). The clip's top-left pixel is white, the rest of its picture one colour.
TEST_F(OpeningPlayerTest, TheMovieLiesInTheMiddleOfTheWindow) {
    WriteMovie();
    ASSERT_EQ(InitOpening(Options(1)), 1);
    OpeningState* s = CurrentOpening();
    ASSERT_TRUE(s && s->movieWindow);
    ASSERT_TRUE(Pump());
    ui::Rect client{};
    ui::GetClientRect(s->window, &client);
    ASSERT_EQ(client, (ui::Rect{0, 0, 800, 600}));
    EXPECT_EQ(RectInParent(s->movieWindow), (ui::Rect{240, 180, 560, 420}));
    const auto at = [&](int x, int y) { return backend->PixelAt(kArea.left + x, kArea.top + y); };
    EXPECT_EQ(at(240, 180), 0xFFFFFFu) << "the picture's first pixel";
    EXPECT_EQ(at(241, 181), video::testing::TestClipColour(0));
    EXPECT_EQ(at(559, 419), video::testing::TestClipColour(0));
    for (const ui::Point p : {ui::Point{239, 180}, ui::Point{240, 179}, ui::Point{560, 419}, ui::Point{559, 420}})
        EXPECT_EQ(at(p.x, p.y), 0u) << p.x << "," << p.y << " lies outside the movie";
}

// Each backdrop takes its own row of the logo sheet; the third and fourth share one. Row r of
// the test sheet fills x < 100 + r, so the logo at full strength ends where its row says.
TEST_F(OpeningPlayerTest, EachBackdropFadesInItsOwnLogoRow) {
    WriteMovie();
    const int rowOfBackdrop[6] = {0, 1, 2, 2, 3, 4};
    const uint16_t logo = fw::Pixel32To565(kLogoColour);
    for (int backdrop = 0; backdrop < 6; ++backdrop) {
        SCOPED_TRACE(backdrop);
        unsigned seed = 1;
        while (OpeningRandom(seed).Next() % 6 != backdrop) ++seed;
        ASSERT_EQ(InitOpening(Options(seed)), 1);
        PlayMovieThrough();
        OpeningState* s = CurrentOpening();
        ASSERT_EQ(s->backdropIndex, backdrop);
        for (int frame = 0; frame < 21; ++frame) DrawOpeningFrame();
        ASSERT_TRUE(Pump());
        const int last = kArea.left + kLogoX + 100 + rowOfBackdrop[backdrop] - 1;
        const int y = kArea.top + kLogoY + 50;
        EXPECT_EQ(fw::Pixel32To565(backend->PixelAt(last, y)), logo);
        EXPECT_EQ(fw::Pixel32To565(backend->PixelAt(last + 1, y)),
                  fw::Pixel32To565(BackdropColour(backdrop)));
        FreeOpening();
        EXPECT_FALSE(Pump()) << "the window's end posts its quit";
    }
}

// What the box showed, read from a timer inside its loop.
struct BoxSeen {
    bool seen = false;
    std::string title, text;  // UTF-8
    bool ok = false, cancel = false;
    int warningYellow = 0;  // pixels of the warning triangle's yellow inside the box
};
BoxSeen gBox;
ui::HeadlessBackend* gScreen = nullptr;

// Reads the box that is up and presses its OK button with the mouse.
void ReadBoxAndClickOk(ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
    const ui::Hwnd box = ui::GetActiveWindow();
    if (!box || ui::GetClassName(box) != ui::kDialogClass) return;
    ui::KillTimer({}, id);
    ui::UpdateWindow(box);
    ui::WindowManager::Current()->Flush();
    gBox.seen = true;
    gBox.title = core::SjisToUtf8(ui::GetWindowText(box));
    gBox.text = core::SjisToUtf8(ui::GetMessageBoxText(box));
    const ui::Hwnd ok = ui::GetDlgItem(box, ui::IDOK);
    gBox.ok = bool(ok);
    gBox.cancel = bool(ui::GetDlgItem(box, ui::IDCANCEL));
    ui::Rect r{};
    ui::GetWindowRect(box, &r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) gBox.warningYellow += gScreen->PixelAt(x, y) == 0xFFFF00u;
    if (!ok) return;
    ui::GetWindowRect(ok, &r);
    gScreen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A movie that cannot be opened is told in a box with the path, no caption of its own and the
// warning icon; no notice follows, so the window stays black, with no music, until a key or a
// mouse button ends the program.
TEST_F(OpeningPlayerTest, AMovieThatCannotBeOpenedIsToldThenTheWindowWaitsBlack) {
    gBox = {};
    gScreen = backend;
    backend->SetAutoAdvance(true);
    ui::SetTimer({}, 77, 30, ReadBoxAndClickOk);
    ASSERT_EQ(InitOpening(Options(7)), 1);
    backend->SetAutoAdvance(false);
    ASSERT_TRUE(gBox.seen) << "no box";
    EXPECT_EQ(gBox.text, "Unable to open Movie = " + (dir / "Zv6open/sslogo.avi").string());
    EXPECT_EQ(gBox.title, "エラー") << "a box without a caption shows the system's own title";
    EXPECT_TRUE(gBox.ok);
    EXPECT_FALSE(gBox.cancel);
    EXPECT_GT(gBox.warningYellow, 100) << "the warning icon";

    OpeningState* s = CurrentOpening();
    ASSERT_TRUE(s);
    EXPECT_TRUE(ui::IsWindow(s->window)) << "OK leaves the opening up";
    EXPECT_FALSE(s->movieWindow);
    EXPECT_FALSE(s->movieError.empty());
    EXPECT_EQ(backend->CursorConfinement(), std::optional<ui::Rect>(kArea));
    // A minute goes by: still the movie's phase, black, silent.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(Pump());
        DrawOpeningFrame();
        backend->AdvanceClock(1000);
    }
    ASSERT_TRUE(Pump());
    EXPECT_EQ(s->moviePhase, 1);
    EXPECT_EQ(s->framesDrawn, 0);
    EXPECT_FALSE(s->midi) << "no music";
    for (const ui::Point p : {ui::Point{5, 5}, ui::Point{400, 300}, ui::Point{kLogoX + 50, kLogoY + 50}})
        EXPECT_EQ(backend->PixelAt(kArea.left + p.x, kArea.top + p.y), 0u) << p.x << "," << p.y;
    // A mouse button ends it.
    backend->Click(kArea.left + 10, kArea.top + 10);
    EXPECT_FALSE(Pump());
    EXPECT_FALSE(backend->CursorConfinement());
}

// A key during the movie ends the program there: no fade, movie closed, mouse let go.
TEST_F(OpeningPlayerTest, AKeyDuringTheMovieEndsWithoutTheFade) {
    WriteMovie();
    ASSERT_EQ(InitOpening(Options(3)), 1);
    OpeningState* s = CurrentOpening();
    ASSERT_TRUE(Pump());
    backend->AdvanceClock(100);
    backend->KeyDown(0x1B);
    EXPECT_FALSE(Pump());
    EXPECT_FALSE(s->movieWindow);
    EXPECT_EQ(s->framesDrawn, 0);
    EXPECT_FALSE(s->midi) << "no music after an early end";
    EXPECT_FALSE(backend->CursorConfinement());
    FreeOpening();
    EXPECT_FALSE(backend->CursorConfinement());
}

// Missing pictures leave their surfaces empty; the frame shows what there is.
TEST_F(OpeningPlayerTest, MissingPicturesAreSkipped) {
    std::filesystem::remove_all(dir / "Zv6open");
    std::filesystem::create_directories(dir / "Zv6open");
    WriteMovie();
    ASSERT_EQ(InitOpening(Options(2)), 1);
    PlayMovieThrough();
    OpeningState* s = CurrentOpening();
    EXPECT_TRUE(s->backdrop->IsEmpty());
    EXPECT_TRUE(s->logo->IsEmpty());
    for (int i = 0; i < 3; ++i) DrawOpeningFrame();
    ASSERT_TRUE(Pump());
    EXPECT_EQ(backend->PixelAt(kArea.left + 100, kArea.top + 100), 0u);
    FreeOpening();
    EXPECT_FALSE(backend->CursorConfinement());
}

// The program's own loop: the fade is drawn a frame at a time, and once the logo stands at full
// strength frames go on, the logo drawn at full strength each time, until a key ends it.
TEST_F(OpeningPlayerTest, FramesGoOnAtFullStrengthWhileItWaits) {
    WriteMovie();
    ASSERT_EQ(InitOpening(Options(7)), 1);
    PlayMovieThrough();
    const uint16_t logo = fw::Pixel32To565(kLogoColour);
    const int logoX = kArea.left + kLogoX + 50, logoY = kArea.top + kLogoY + 50;
    int fadeFrames = 0, presentsAtRest = -1;
    std::vector<int> framesPerSecond;
    std::vector<uint16_t> logoAtRest;
    uint32_t besideAtRest = 0;
    std::vector<uint32_t> beside;
    const int presentsBefore = backend->PresentCount();
    std::thread user([&] {
        // The clock moves only here, each step waiting until the loop has looked at it. The
        // first frame comes at once, then one a frame's time: 21 frames bring the logo to full
        // strength.
        EXPECT_TRUE(backend->WaitForGuiIdle(10000));
        int before = backend->PresentCount();
        fadeFrames = before - presentsBefore;
        for (int i = 0; i < 20; ++i) {
            backend->AdvanceClock(kFrameMs);
            EXPECT_TRUE(backend->WaitForGuiIdle(10000));
            const int now = backend->PresentCount();
            fadeFrames += now - before;
            before = now;
        }
        presentsAtRest = before;
        besideAtRest = backend->PixelAt(kArea.left + 600, kArea.top + 400);
        // A minute of waiting with the pointer moving over it: every second has its frames.
        backend->MouseMove(kArea.left + 300, kArea.top + 200);
        for (int i = 0; i < 60; ++i) {
            backend->AdvanceClock(1000);
            EXPECT_TRUE(backend->WaitForGuiIdle(10000));
            const int now = backend->PresentCount();
            framesPerSecond.push_back(now - before);
            before = now;
            logoAtRest.push_back(fw::Pixel32To565(backend->PixelAt(logoX, logoY)));
            beside.push_back(backend->PixelAt(kArea.left + 600, kArea.top + 400));
        }
        backend->KeyDown(0x20);
    });
    const int code = RunOpening();
    user.join();
    EXPECT_EQ(code, 0);
    OpeningState* s = CurrentOpening();
    ASSERT_TRUE(s);
    EXPECT_EQ(fadeFrames, 21) << "20 fade frames and one at full strength";
    EXPECT_GE(presentsAtRest, 21);
    ASSERT_EQ(framesPerSecond.size(), 60u);
    for (size_t i = 0; i < framesPerSecond.size(); ++i) {
        EXPECT_GE(framesPerSecond[i], 1) << "no frame drawn in second " << i << " after the fade";
        EXPECT_EQ(logoAtRest[i], logo) << "second " << i;
        EXPECT_EQ(beside[i], besideAtRest) << "second " << i;
    }
    EXPECT_GE(s->framesDrawn, 21 + 60);
    EXPECT_EQ(s->fade, 1.0f) << "the logo stays at full strength";
    EXPECT_EQ(fw::Pixel32To565(backend->PixelAt(logoX, logoY)), logo);
}

// A window that is painted again after the fade shows the picture, not its black background.
TEST_F(OpeningPlayerTest, APaintAfterTheFadeShowsThePictureAgain) {
    WriteMovie();
    ASSERT_EQ(InitOpening(Options(7)), 1);
    PlayMovieThrough();
    OpeningState* s = CurrentOpening();
    for (int i = 0; i < 21; ++i) DrawOpeningFrame();
    ASSERT_EQ(s->fade, 1.0f);
    ASSERT_TRUE(Pump());
    const uint32_t picture = backend->PixelAt(kArea.left + 400, kArea.top + 300);
    EXPECT_NE(picture, 0u);
    ui::InvalidateRect(s->window, nullptr, true);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(backend->PixelAt(kArea.left + 400, kArea.top + 300), picture);
    EXPECT_EQ(s->framesDrawn, 21);
}

}  // namespace
}  // namespace zv::opening
