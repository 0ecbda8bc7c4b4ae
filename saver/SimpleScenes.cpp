// The title-only scenes and the movie scenes, and the movie window they play in.

#include <filesystem>

#include "platform/ui/Window.h"
#include "platform/video/MovieWindow.h"
#include "saver/Scenes.h"

namespace zv::saver {

namespace {

// A three-state tick machine. State 0 paints the title for ten ticks and state 1 shows one black
// tick. The next call returns 1 (finished) and rewinds to state 0 so the scene can play again.
// Step returns 0 while running and -1 when closing.
class TitleOnlyScene : public Scene {
  public:
    TitleOnlyScene(SaverState& s, int slot) : s_(s), slot_(slot) {}
    int Step(bool closing) override {
        if (closing) return -1;
        switch (state_) {
            case 0:
                if (first_) {
                    FillClientBlack(s_);
                    PaintTitleBitmap(s_, slot_);
                    counter_ = 10;
                    first_ = false;
                }
                // The painting tick also counts down, so 10 gives exactly ten ticks in state 0 (9,
                // 8, … 0, leaving on the tenth call).
                if (--counter_ < 1) Enter(1);
                return 0;
            case 1:
                if (first_) {
                    FillClientBlack(s_);
                    counter_ = 1;
                    first_ = false;
                }
                if (--counter_ < 1) Enter(2);
                return 0;
            default:
                Enter(0);
                return 1;
        }
    }

  private:
    // Setting first_ makes the next Step in the new state run that state's one-time setup.
    void Enter(int state) {
        state_ = state;
        first_ = true;
    }
    SaverState& s_;
    int slot_;
    int state_ = 0;
    bool first_ = true;
    int counter_ = 0;
};

// Has the same title phase as TitleOnlyScene, then polls the movie once per tick until it reports
// the end. Sound follows the slot's bgm setting.
class MovieScene : public Scene {
  public:
    MovieScene(SaverState& s, int slot, std::string file)
        : s_(s), slot_(slot), file_(std::move(file)) {}
    int Step(bool closing) override {
        if (closing) return -1;
        switch (state_) {
            case 0:
                if (first_) {
                    FillClientBlack(s_);
                    PaintTitleBitmap(s_, slot_);
                    counter_ = 10;
                    first_ = false;
                }
                if (--counter_ < 1) Enter(1);
                return 0;
            case 1:
                if (first_) {
                    FillClientBlack(s_);
                    first_ = false;
                }
                // A file that is not found, or a window that cannot be made, returns 1 on the
                // first call, so the scene goes straight to finishing.
                if (PlayAviInWindow(s_, file_, s_.settings.bgm[slot_], 0) == 1) Enter(2);
                return 0;
            default:
                Enter(0);
                return 1;
        }
    }

  private:
    void Enter(int state) {
        state_ = state;
        first_ = true;
    }
    SaverState& s_;
    int slot_;
    std::string file_;
    int state_ = 0;
    bool first_ = true;
    int counter_ = 0;
};

// Stops, hides and destroys the movie window if one exists, then resets the window handle and the
// playback record to their initial values.
int CloseAvi(SaverState& s) {
    if (s.movieWindow) {
        video::StopMovieWindow(s.movieWindow);
        ui::ShowWindow(s.movieWindow, ui::SW_HIDE);
        ui::DestroyWindow(s.movieWindow);
    }
    s.movieWindow = {};
    s.movie = MoviePlayback{};
    return 1;
}

}  // namespace

std::unique_ptr<Scene> MakeTitleOnlyScene(SaverState& s, int slot) {
    return std::make_unique<TitleOnlyScene>(s, slot);
}

std::unique_ptr<Scene> MakeMovieScene(SaverState& s, int slot, const std::string& file) {
    return std::make_unique<MovieScene>(s, slot, file);
}

// Keeps its progress in s.movie. The first call opens the window and later calls poll it. Once
// playback stops, the window stays for a countdown of ten and is then closed, returning 1. A stop
// request sets the countdown to 1, so the window closes on that same call.
int PlayAviInWindow(SaverState& s, const std::string& file, int sound, int stop) {
    if (stop) {
        if (!s.movieWindow) {
            s.movie = MoviePlayback{};
            return 1;
        }
        video::StopMovieWindow(s.movieWindow);
        s.movie.countdown = 1;
        s.movie.ending = true;
    } else if (s.movie.firstCall) {
        const std::string path = FindSceneFile(s, file);
        if (path.empty()) return 1;
        std::string error;
        // Made hidden, centred on its own size, then shown: showing it starts the playback.
        const ui::Hwnd w = video::CreateMovieWindow(s.window, 0, 0, false, path, s.window,
                                                    sound == 1, &error);
        if (!w) return 1;
        ui::Rect r{};
        ui::GetWindowRect(w, &r);
        const int mw = r.right - r.left, mh = r.bottom - r.top;
        // Centres the window on the saver's client area: a 320×240 movie in a 640×480 client goes
        // to (160, 120).
        ui::MoveWindow(w, s.clientWidth / 2 - mw / 2, s.clientHeight / 2 - mh / 2, mw, mh, false);
        ui::ShowWindow(w, ui::SW_SHOW);
        s.movieWindow = w;
        s.movie.firstCall = false;
    }
    if (!s.movie.ending && (!s.movieWindow || !video::IsMoviePlaying(s.movieWindow))) {
        s.movie.countdown = 10;
        s.movie.ending = true;
    }
    if (!s.movie.ending) return 0;
    // From 10, this returns 0 nine times and closes on the tenth call, counting the call that
    // noticed the end.
    if (--s.movie.countdown >= 1) return 0;
    return CloseAvi(s);
}

}  // namespace zv::saver
