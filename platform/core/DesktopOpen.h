#pragma once

// Opens a file or a web address with the desktop's default program (a help page in the
// browser, for instance), as a double click in the file manager would.

#include <sys/types.h>

#include <optional>
#include <string>

namespace zv::core {

// What went wrong, for a caller that tells the user in its own words.
enum class DesktopOpenFailure {
    None,
    NothingToOpen,   // an empty target
    FileNotFound,    // a local file that is not there
    NoOpener,        // the opener program could not be started (not installed)
    OpenerFailed,    // the opener ended with a failure code (`code`; xdg-open's 3: no program
                     // to open it with, 4: the program failed, 2: the file is not there)
    OpenerKilled,    // the opener was ended by a signal (`code`)
    OpenerLost,      // the opener could not be waited for
};

struct DesktopOpenResult {
    bool ok = false;
    // Why it failed, in plain English words for a log (empty on success).
    std::string error;
    DesktopOpenFailure failure = DesktopOpenFailure::None;
    int code = 0;  // the opener's exit code or signal, where `failure` has one
};

// One opening: the opener is started, and its verdict is read when it has ended, without
// waiting for it. The verdict can take seconds (xdg-open without a desktop tries browser after
// browser before it says none is there, and one it runs itself ends only when the browser
// does), so a window that asks goes on meanwhile and looks again later.
//
// The opener is "xdg-open", or the program named by the environment variable ZV_DESKTOP_OPENER
// (tests point it at a script). It is started without a shell, with the target as its one
// argument, so no character of the target is ever interpreted.
class DesktopOpening {
  public:
    DesktopOpening() = default;
    DesktopOpening(DesktopOpening&& other) noexcept;
    DesktopOpening& operator=(DesktopOpening&& other) noexcept;
    DesktopOpening(const DesktopOpening&) = delete;
    DesktopOpening& operator=(const DesktopOpening&) = delete;
    // An opener still running is left to end on its own (and is reaped then).
    ~DesktopOpening();

    // Starts the opener for `target`. A failure found before any opener runs (an empty target,
    // a missing local file, an opener that cannot be started) is returned at once; nothing is
    // returned when the opener runs.
    std::optional<DesktopOpenResult> Start(const std::string& target);
    // How the opener ended: success for exit code 0, else why it failed. Nothing while it still
    // runs, or when none was started; the verdict is given once.
    std::optional<DesktopOpenResult> Verdict();
    bool Running() const { return pid_ > 0; }

  private:
    void LetGo();

    pid_t pid_ = -1;
    std::string opener_;
};

}  // namespace zv::core
