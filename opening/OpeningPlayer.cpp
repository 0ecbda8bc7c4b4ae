/*
 * Runs the game's opening in one popup window, driven by a single process-wide OpeningState.
 * InitOpening builds the state, the window, the surfaces and a child movie window. RunOpening
 * pumps messages; once the movie's end notice closes the movie and starts the title music,
 * moviePhase drops to 0 and RunOpening draws a fade frame every kFrameMs. Any key or mouse button
 * destroys the window, and OnDestroy posts the quit that ends the loop. FreeOpening then tears
 * everything down, so the calls must go Init, Run, Free, as OpeningMain does.
 */
#include "opening/OpeningPlayer.h"

#include <cstdio>

#include "framework/media/Application.h"
#include "framework/media/DisplayMode.h"
#include "platform/core/Ascii.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/WindowManager.h"
#include "platform/video/MovieWindow.h"

namespace zv::opening {

const char* const kOpeningTitle = "ZV6";

namespace {

constexpr const char* kClassName = "ZV6OPEN";
constexpr const char* kBackdropNames[6] = {"open01.bmp", "open02.bmp", "open03.bmp",
                                           "open04.bmp", "open05.bmp", "open06.bmp"};

// Set only once the window exists and owned from then on; null means no opening, and every entry
// point checks it first.
OpeningState* g_state = nullptr;

void ConfineCursor(const ui::Rect* area) {
    if (ui::WindowManager* wm = ui::WindowManager::Current()) wm->GetBackend().ConfineCursor(area);
}

void ReleaseMouse(OpeningState& s) {
    // The flag makes a second call do nothing, so OnDestroy and FreeOpening can both call this and
    // the mouse is let go once.
    if (!s.confined) return;
    ConfineCursor(nullptr);
    ui::ReleaseCapture();
    ui::SetCursor(ui::LoadCursor(nullptr, ui::IDC_ARROW));
    s.confined = false;
}

// The title music, looping; starts playing with the first fade frame.
void StartTitleMusic(OpeningState& s) {
    // Cleared before the player is made, so the fade still starts when no MIDI player can be
    // created.
    s.moviePhase = 0;
    // A player already made is kept, so a repeated notice never opens a second one.
    if (s.midi) return;
    s.midi = fw::CreateMidiPlayer(s.window, 1);
    if (!s.midi) return;
    s.midi->SetLoop(1);
    // The music loops for as long as the picture stands: synthesised once, then played from
    // memory.
    s.midi->SetRenderAhead(1);
    const std::string path = s.dataPath + "title.mid";
    s.midi->Open(path.c_str());
}

void CloseMovie(OpeningState& s) {
    if (!s.movieWindow) return;
    // The handle is cleared before DestroyWindow, so a notice sent while the movie is torn down no
    // longer matches it in OnMciNotify. The repaint then refills the area the movie covered.
    const ui::Hwnd movie = s.movieWindow;
    s.movieWindow = {};
    ui::DestroyWindow(movie);
    ui::InvalidateRect(s.window, nullptr, true);
    ui::UpdateWindow(s.window);
}

// The opening's window. The opening's state is made before the window and outlives it
// (FreeOpening destroys the window first).
class OpeningWindow final : public ui::WindowBase<OpeningWindow, OpeningState> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kClassName,
        .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW | ui::CS_DBLCLKS,
        .hasBackground = true,
        .background = ui::Rgb(0, 0, 0),
        .style = ui::WS_POPUP};
    using WindowBase::WindowBase;

  private:
    // False during the movie and before the first fade frame, so until then erasing and painting
    // are left to the default handling.
    bool Fading() const { return !Context().moviePhase && Context().framesDrawn > 0; }

    // A key or a mouse button ends the opening.
    void OnKeyDown(uint32_t /*key*/, uint32_t /*flags*/) override { ui::DestroyWindow(Handle()); }
    void OnLButtonDown(ui::Point /*at*/, uint32_t /*keys*/) override {
        ui::DestroyWindow(Handle());
    }
    void OnRButtonDown(ui::Point /*at*/, uint32_t /*keys*/) override {
        ui::DestroyWindow(Handle());
    }
    void OnDestroy() override {
        OpeningState& s = Context();
        if (s.moviePhase) CloseMovie(s);
        ReleaseMouse(s);
        // Clearing the handle keeps FreeOpening from destroying the window again; the quit's 0
        // becomes RunOpening's result.
        s.window = {};
        ui::PostQuitMessage(0);
    }
    void OnPaint(ui::Canvas& /*canvas*/, const ui::Rect& /*dirty*/) override {
        // Repaints from the back surface, which already holds the last frame drawn.
        if (Fading() && Context().screen) Context().screen->Present();
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam wp, ui::LParam lp) override {
        // Once the fade has begun the back surface holds the whole picture.
        if (msg == ui::WM_ERASEBKGND && Fading()) return 1;
        if (msg == ui::MM_MCINOTIFY) OnMciNotify(wp, lp);
        return Default();
    }
    void OnMciNotify(ui::WParam wp, ui::LParam lp) {
        OpeningState& s = Context();
        if (s.moviePhase) {
            // Any notice of the movie ends its phase: played out, stopped or broken off.
            if (s.movieWindow && lp == ui::HwndToParam(s.movieWindow)) {
                CloseMovie(s);
                StartTitleMusic(s);
            }
        } else if (s.midi) {
            // After the movie, MCI notices belong to the music.
            fw::MidiPlayer::OnNotify(wp, lp, 1);
        }
    }
};

}  // namespace

OpeningState* CurrentOpening() {
    return g_state;
}

int InitOpening(const OpeningOptions& options) {
    // A second call while an opening exists fails and leaves the first one untouched.
    if (g_state) return 0;
    if (!fw::CreateApplication(fw::CurrentAppInstance(), ui::Hwnd{})) return 0;
    auto state = std::make_unique<OpeningState>();
    OpeningState& s = *state;
    s.displayMode = std::make_unique<fw::DisplayMode>();
    s.options = options;

    // Centres the window; on a 1024 x 768 screen this gives x = (1024 - 800) / 2 = 112 and y = 84.
    const int x = (ui::GetSystemMetrics(ui::SM_CXSCREEN) - kOpeningWidth) / 2;
    const int y = (ui::GetSystemMetrics(ui::SM_CYSCREEN) - kOpeningHeight) / 2;
    s.window =
        OpeningWindow::Create(s, ui::Hwnd{}, 0, x, y, kOpeningWidth, kOpeningHeight, kOpeningTitle);
    // The state's unique_ptr frees it on return; g_state stays null and the mouse was never
    // confined.
    if (!s.window) {
        s.displayMode.reset();
        fw::DeleteApplication();
        return 0;
    }
    // Ownership moves to g_state here; FreeOpening deletes it.
    g_state = state.release();
    // Confined from here on: every way out goes through FreeOpening, which lets go.
    const ui::Rect area{x, y, x + kOpeningWidth, y + kOpeningHeight};
    ConfineCursor(&area);
    s.confined = true;

    s.dataPath = options.programDir + "/Zv6open/";
    s.screen = std::make_unique<OpeningScreen>();
    s.screen->Configure(s.window, kOpeningWidth, kOpeningHeight, 32, false);
    s.screen->InitDirectDraw();

    OpeningRandom random(options.seed);
    // For example, seed 1 gives Next() = 41, and 41 % 6 = 5 selects "open06.bmp".
    s.backdropIndex = random.Next() % 6;
    s.backdrop = std::make_unique<ClippedDrawSurface>(
        s.screen.get(), (s.dataPath + kBackdropNames[s.backdropIndex]).c_str());
    s.logo =
        std::make_unique<ClippedDrawSurface>(s.screen.get(), (s.dataPath + "ZV6_LOGO.bmp").c_str());
    // Black is the logo's key colour; an empty logo is left without one.
    if (!s.logo->IsEmpty()) s.logo->SetColorKey(ui::Rgb(0, 0, 0));

    ui::SetCapture(s.window);
    ui::ShowWindow(s.window, ui::SW_SHOW);
    ui::UpdateWindow(s.window);
    // A key ends the opening: without a window manager nobody else gives it the keyboard.
    if (ui::WindowManager* wm = ui::WindowManager::Current()) wm->GetBackend().TakeKeyboardFocus();

    const std::string movie = s.dataPath + "sslogo.avi";
    // s.window is also the notify target, so the movie's end notice reaches OnMciNotify with the
    // movie's handle in lp.
    s.movieWindow = video::CreateMovieWindow(s.window, kMovieX, kMovieY, false, movie, s.window,
                                             true, &s.movieError);
    if (s.movieWindow) {
        ui::ShowWindow(s.movieWindow, ui::SW_SHOW);  // starts playing
    } else {
        // No notice will ever come: after the box the window stays black and silent until a
        // key or a button ends the opening. Why the movie failed goes to the error output.
        const std::string shown = core::ShownPath(movie);
        std::fprintf(stderr, "zv6open: Unable to open Movie = %s (%s)\n",
                     core::EscapeControls(shown).c_str(), core::EscapeControls(s.movieError).c_str());
        ui::MessageBox(s.window, core::Utf8ToSjis("Unable to open Movie = " + shown), "",
                       ui::MB_ICONWARNING);
    }
    return 1;
}

void DrawOpeningFrame() {
    OpeningState* s = g_state;
    // Nothing is drawn with no opening or while the movie phase lasts.
    if (!s || s->moviePhase) return;
    if (s->firstFrame) {
        // The first call after the movie starts the looping music.
        if (s->midi) s->midi->Play();
        s->screen->ClearBack();
        if (!s->backdrop->IsEmpty()) s->backdrop->BltFastToBack(0, 0);
        s->firstFrame = 0;
    }
    s->screen->ClearBack();
    if (!s->backdrop->IsEmpty()) s->backdrop->BltFastToBack(0, 0);
    // Picks this backdrop's row of the logo sheet; backdrop 5 maps to row 4, which spans y 448 to
    // 559.
    const int row = kLogoRowOfBackdrop[s->backdropIndex] * kLogoRowHeight;
    AlphaBlendSurface16(s->logo.get(), kLogoX, kLogoY, s->fade, 0, row, kLogoWidth,
                        row + kLogoHeight);
    // Call n draws with fade 0.05 * (n - 1); after call 20 the counter reaches 100 and fade snaps
    // to exactly 1.0, dropping any float drift. From call 21 on, each call overshoots and is
    // snapped back to 1.0.
    s->fade += 0.05f;
    s->fadeCounter += 5;
    if (s->fadeCounter >= 100) s->fade = 1.0f;
    ++s->framesDrawn;
    s->screen->Present();
}

void FreeOpening() {
    OpeningState* s = g_state;
    // Does nothing without an opening, so it may be called again after a full teardown.
    if (!s) return;
    ReleaseMouse(*s);
    if (s->movieWindow) CloseMovie(*s);
    // OnDestroy may already have destroyed the window and cleared the handle.
    if (s->window && ui::IsWindow(s->window)) ui::DestroyWindow(s->window);
    // The surfaces are freed before the screen they were made from; the application goes last.
    s->backdrop.reset();
    s->logo.reset();
    if (s->screen) s->screen->Release();
    s->screen.reset();
    s->displayMode.reset();
    fw::DeleteMidiPlayer(s->midi);
    s->midi = nullptr;
    fw::DeleteApplication();
    delete s;
    g_state = nullptr;
}

ui::LResult ZV6OPENProc(ui::Hwnd h, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return OpeningWindow::Proc(h, msg, wp, lp);
}

int RunOpening() {
    // Hides the pointer for the whole opening.
    ui::SetCursor(0);
    int code = 0;
    for (;;) {
        ui::Msg m;
        const OpeningState* shown = g_state;
        // No movie will ever end its phase: sleep until input or a message comes.
        if (shown && shown->moviePhase && !shown->movieWindow) {
            if (!ui::GetMessage(&m, ui::Hwnd{}, 0, 0)) {
                // WM_QUIT's wParam, which OnDestroy sets to 0.
                code = int(m.wParam);
                break;
            }
            ui::TranslateMessage(m);
            ui::DispatchMessage(m);
            continue;
        }
        // Peeking first lets the loop draw frames when no message waits.
        if (ui::PeekMessage(&m, ui::Hwnd{}, 0, 0, ui::PM_NOREMOVE)) {
            if (!ui::GetMessage(&m, ui::Hwnd{}, 0, 0)) {
                code = int(m.wParam);
                break;
            }
            ui::TranslateMessage(m);
            ui::DispatchMessage(m);
            continue;
        }
        OpeningState* s = g_state;
        if (s && !s->moviePhase) {
            const uint32_t now = ui::GetTickCount();
            // The first fade frame comes at once, then one per kFrameMs; the unsigned subtraction
            // still works across a tick-count wraparound.
            if (s->framesDrawn == 0 || now - s->lastFrameMs >= kFrameMs) {
                s->lastFrameMs = now;
                DrawOpeningFrame();
            }
        }
        // Waits up to a quarter frame (10 ms) for input so the loop does not spin.
        if (ui::WindowManager* wm = ui::WindowManager::Current())
            wm->GetBackend().WaitForEvent(int(kFrameMs / 4));
    }
    return code;
}

int OpeningMain(const OpeningOptions& options) {
    // A failed init has already undone itself, so nothing needs freeing.
    if (!InitOpening(options)) return 0;
    const int code = RunOpening();
    FreeOpening();
    return code;
}

}  // namespace zv::opening
