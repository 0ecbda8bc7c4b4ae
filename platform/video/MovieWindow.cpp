/*
 * Plays a movie inside a child window and tells another window once when it ends, fails or is
 * stopped. CreateMovieWindow opens the movie and builds a MovieState that owns the playback. It
 * passes the state as the creation parameter. The window procedure stores it in the window's user
 * data at WM_CREATE and deletes it at WM_DESTROY. Showing the window starts playback and a 10 ms
 * timer. Each tick asks the playback for due frames, copies them into an off-screen picture and
 * repaints. The single MM_MCINOTIFY message ends all further advancing.
 */
#include "platform/video/MovieWindow.h"

#include "platform/core/Paths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Window.h"
#include "platform/video/MoviePlayback.h"

namespace zv::video {

namespace {

constexpr const char* kClassName = "ZvMovieWindow";
constexpr uintptr_t kTimerId = 1;
constexpr uint32_t kTickMs = 10;

// Per-window state, reached only through the window's user data; `notified` latches once the
// completion message has gone out.
struct MovieState {
    std::unique_ptr<MoviePlayback> playback;
    ui::Hwnd notify;
    ui::Surface32Buffer picture;
    bool notified = false;
};

MovieState* StateOf(ui::Hwnd h) {
    return reinterpret_cast<MovieState*>(ui::GetWindowLongPtr(h, ui::GWLP_USERDATA));
}

// The first call sets the latch, stops the timer and posts the code with the movie window's handle
// in LParam, so the receiver can tell which movie finished. Every later call, whatever its code,
// does nothing.
void Notify(ui::Hwnd h, MovieState* s, uint32_t code) {
    if (s->notified) return;
    s->notified = true;
    ui::KillTimer(h, kTimerId);
    ui::PostMessage(s->notify, ui::MM_MCINOTIFY, code, ui::LParam(h.value));
}

// Hands the current tick count to the playback, which calls the lambda for a frame that is due.
// The picture is reallocated only when the frame size differs from the last one.
void Advance(ui::Hwnd h, MovieState* s) {
    if (!s->playback || s->notified) return;
    bool drew = false;
    PlaybackState st = s->playback->Update(ui::GetTickCount(), [&](const MovieFrame& f) {
        if (s->picture.Width() != f.width || s->picture.Height() != f.height) {
            s->picture.Resize(f.width, f.height);
        }
        std::copy(f.pixels.begin(), f.pixels.end(), s->picture.View().pixels);
        drew = true;
    });
    // Invalidating without erasing and then calling UpdateWindow paints the new frame at once
    // instead of waiting for the message queue.
    if (drew) {
        ui::InvalidateRect(h, nullptr, false);
        ui::UpdateWindow(h);
    }
    if (st == PlaybackState::Ended) Notify(h, s, kMciNotifySuccessful);
    if (st == PlaybackState::Failed) Notify(h, s, kMciNotifyFailure);
}

ui::LResult MovieProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    MovieState* s = StateOf(h);
    switch (msg) {
        case ui::WM_CREATE: {
            auto* cs = reinterpret_cast<ui::CreateStruct*>(l);
            // Later messages find the state through StateOf because of this store; before it,
            // StateOf may give no state, which the other cases check.
            ui::SetWindowLongPtr(h, ui::GWLP_USERDATA, intptr_t(cs->createParams));
            return 0;
        }
        // Only a show (nonzero w) of a window whose movie has not yet notified starts the clock.
        // The immediate Advance puts up the first frame without waiting a tick.
        case ui::WM_SHOWWINDOW:
            if (w && s && s->playback && !s->notified) {
                s->playback->Start(ui::GetTickCount());
                ui::SetTimer(h, kTimerId, kTickMs);
                Advance(h, s);
            }
            break;
        case ui::WM_TIMER:
            if (w == kTimerId && s) Advance(h, s);
            return 0;
        // Returning 1 reports the background as erased; WM_PAINT covers the whole client area
        // itself, so no separate erase happens between frames.
        case ui::WM_ERASEBKGND:
            return 1;
        case ui::WM_PAINT: {
            ui::PaintStruct ps;
            ui::Canvas* dc = ui::BeginPaint(h, &ps);
            if (dc && s) {
                ui::Rect client;
                ui::GetClientRect(h, &client);
                // Until the first frame arrives the picture has zero width, and the client area is
                // painted black.
                if (s->picture.Width() > 0) {
                    ui::Canvas src(s->picture.View());
                    dc->BitBlt(0, 0, client.Width(), client.Height(), src, 0, 0, ui::SRCCOPY);
                } else {
                    dc->FillSolid(client, ui::Rgb(0, 0, 0));
                }
            }
            ui::EndPaint(h, &ps);
            return 0;
        }
        case ui::WM_DESTROY:
            if (s) {
                ui::KillTimer(h, kTimerId);
                // The user data is cleared before the delete, so a message arriving afterwards
                // sees no state.
                ui::SetWindowLongPtr(h, ui::GWLP_USERDATA, 0);
                delete s;
            }
            return 0;
        default:
            break;
    }
    return ui::DefWindowProc(h, msg, w, l);
}

void EnsureClass() {
    ui::WindowClass existing;
    if (ui::GetClassInfo(kClassName, &existing)) return;
    ui::WindowClass wc;
    wc.name = kClassName;
    wc.proc = MovieProc;
    ui::RegisterClass(wc);
}

}  // namespace

ui::Hwnd CreateMovieWindow(ui::Hwnd parent, int x, int y, bool visible, const std::string& path,
                           ui::Hwnd notify, bool sound, std::string* error) {
    // Without sound no output is taken and the movie is opened for 44100 Hz; with sound it uses
    // the shared output's rate.
    auto output = sound ? audio::AudioOutput::Shared() : nullptr;
    auto movie = Movie::Open(path, output ? output->Rate() : 44100, error);
    if (!movie) return {};
    EnsureClass();
    auto* state = new MovieState();
    int w = movie->Width(), h = movie->Height();
    state->playback = std::make_unique<MoviePlayback>(std::move(movie), std::move(output));
    state->notify = notify;
    // The window takes the movie's frame size, and the state travels as the creation parameter to
    // WM_CREATE.
    ui::Hwnd win =
        ui::CreateWindowEx(0, kClassName, "", ui::WS_CHILD | (visible ? ui::WS_VISIBLE : 0), x, y,
                           w, h, parent, 0, nullptr, state);
    // On failure the state is freed here, an empty handle is returned, and the message is written
    // only when `error` is given.
    if (!win) {
        delete state;
        if (error) *error = core::ShownPath(path) + ": the movie window could not be created";
    }
    return win;
}

// False for a handle that is no longer a window or has no playback. Otherwise true, even when the
// movie had already notified; in that case Notify posts nothing more.
bool StopMovieWindow(ui::Hwnd window) {
    MovieState* s = ui::IsWindow(window) ? StateOf(window) : nullptr;
    if (!s || !s->playback) return false;
    s->playback->Stop();
    Notify(window, s, kMciNotifyAborted);
    return true;
}

// A movie that has posted its notification counts as not playing, even if its playback still
// reports Playing.
bool IsMoviePlaying(ui::Hwnd window) {
    MovieState* s = ui::IsWindow(window) ? StateOf(window) : nullptr;
    return s && s->playback && s->playback->State() == PlaybackState::Playing && !s->notified;
}

}  // namespace zv::video
