/*
 * Finds the installed editor world through the program's services; null when none is installed.
 */
#include "shell/editor/EditorWorld.h"

#include "shell/ProgramServices.h"

namespace zv::shell {

EditorWorld* CurrentEditorWorld() {
    const ProgramServices* services = CurrentServices();
    return services != nullptr ? services->editor : nullptr;
}

}  // namespace zv::shell
