#pragma once

// What the game program is made of, registered before it runs (the program's main installs the
// set-up module first) and kept for every run of it in the process: the window modules that
// join the frame and the title window's factory and leave hooks. A run's own state lives in its
// FrameSession.

#include <vector>

#include "shell/game/TitleWindow.h"
#include "shell/game/WindowClasses.h"

namespace zv::shell {

struct ProgramParts {
    std::vector<GameWindowModule> modules;
    TitleWindowFactory titleFactory;
    TitleLeaveHooks titleLeave;
};

// The process's one.
ProgramParts& RegisteredProgramParts();

}  // namespace zv::shell
