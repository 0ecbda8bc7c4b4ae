#include "shell/ShellWorld.h"

#include "framework/media/SoundManager.h"
#include "shell/ProgramServices.h"

namespace zv::shell {

ShellWorld::ShellWorld() = default;
ShellWorld::~ShellWorld() = default;

ShellWorld& CurrentShellWorld() {
    if (ProgramServices* services = CurrentServices(); services && services->shell)
        return *services->shell;
    // For tools and tests that install no services; the program's services name their own.
    static ShellWorld programWide;
    return programWide;
}

}  // namespace zv::shell
