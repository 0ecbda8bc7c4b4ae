#pragma once

// "Open this file with the desktop's default program", in the shape the game's code calls it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/WindowTypes.h"

namespace zv::shell {

constexpr std::intptr_t SE_ERR_FNF = 2;            // the file does not exist
constexpr std::intptr_t SE_ERR_NOASSOC = 31;       // nothing could open it
constexpr std::intptr_t SE_ERR_UNSUPPORTED = 26;   // an operation other than "open"

struct ShellOpenResult {
    std::intptr_t code = 0;  // above 32 on success, else one of the codes above
    std::string error;       // the reason in the game's words when it failed (UTF-8)
};

// Told, on the GUI thread, that an opener which was started failed after all.
using ShellOpenFailed = std::function<void(const ShellOpenResult&)>;

// Only the operation "open" (or null) is known; parameters, directory and show command are not
// used by the desktop's opener. What fails before the opener runs is returned at once; a started
// opener returns success, and its own verdict, which may take seconds, is read from a timer
// while the program goes on: a failure then goes to `onLateFailure` (while `owner` still exists,
// and not in the middle of a menu).
ShellOpenResult ShellExecute(ui::Hwnd owner, const char* operation, const std::string& file,
                             const char* parameters, const char* directory, int show,
                             ShellOpenFailed onLateFailure = {});

}  // namespace zv::shell
