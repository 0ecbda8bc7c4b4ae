#pragma once

// Opens a file or a web address with the desktop's default program (a help page in the
// browser, for instance), as a double click in the file manager would.

#include <cstdint>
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

// How long a call waits for the opener's answer. A desktop's opener hands the file on and ends at
// once, as does one that finds nothing to open it with; without a desktop, xdg-open runs the
// browser itself and ends only when the browser does, so an opener still running by then is
// showing the page.
constexpr std::uint32_t kDesktopOpenerWaitMs = 2000;

// The opener is "xdg-open", or the program named by the environment variable ZV_DESKTOP_OPENER
// (tests point it at a script). It is started without a shell, with the target as its one
// argument, so no character of the target is ever interpreted; the call waits for the opener
// (at most `waitMs`; one still running is left to end on its own). Fails for an empty target,
// a missing local file, an opener that cannot be started, and an opener that ends with a
// failure code.
DesktopOpenResult DesktopOpen(const std::string& target,
                              std::uint32_t waitMs = kDesktopOpenerWaitMs);

}  // namespace zv::core
