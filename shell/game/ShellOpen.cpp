#include "shell/game/ShellOpen.h"

#include <cstring>

#include "platform/core/DesktopOpen.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace zv::shell {

ShellOpenResult ShellExecute(ui::Hwnd owner, const char* operation, const std::string& file,
                             const char* parameters, const char* directory, int show) {
    (void)owner;
    (void)parameters;
    (void)directory;
    (void)show;
    if (operation != nullptr && std::strcmp(operation, "open") != 0) {
        return {SE_ERR_UNSUPPORTED, std::string("unsupported operation: ") + operation};
    }
    // The game's paths use either separator and any case; the opener needs the real one.
    const std::string path = file.find("://") == std::string::npos ? core::ResolvePath(file) : file;
    if (file.find("://") == std::string::npos && !core::FileExists(path)) {
        return {SE_ERR_FNF, "file not found: " + path};
    }
    const core::DesktopOpenResult r = core::DesktopOpen(path);
    if (!r.ok) return {SE_ERR_NOASSOC, r.error};
    return {42, {}};
}

}  // namespace zv::shell
