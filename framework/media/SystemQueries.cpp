/*
 * Answers the program's questions about the machine, the user and its own directory. It copies
 * each answer into a fixed-size buffer, either in the process state or the caller's buffer, so the
 * returned pointer outlives the call. The taskbar request does nothing.
 */
#include "framework/media/SystemQueries.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/ProcessState.h"
#include "framework/media/Application.h"
#include "platform/core/Paths.h"

namespace zv::fw {

namespace {
constexpr std::size_t kPathSize = 260;

// Truncates to room - 1 bytes and always terminates, so room must be at least 1.
void CopyCut(char* dst, std::size_t room, const char* src) {
    std::size_t n = std::min(std::strlen(src), room - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}
}  // namespace

const char* GetLocalComputerName() {
    char host[256] = {};
    // One byte less than the buffer is passed, so the zeroed last byte terminates even a truncated
    // name.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0) return nullptr;
    host[std::strcspn(host, ".")] = 0;  // the machine's own name, without its domain
    ProcessState& process = CurrentProcessState();
    CopyCut(process.computerName, sizeof process.computerName, host);
    return process.computerName;
}

const char* GetLogonUserName() {
    const char* name = nullptr;
    // The password entry for the effective user comes first, and USER only when that has no name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && pw->pw_name[0]) {
        name = pw->pw_name;
    } else if (const char* env = std::getenv("USER"); env && env[0]) {
        name = env;
    }
    if (!name) return nullptr;
    ProcessState& process = CurrentProcessState();
    CopyCut(process.logonUserName, sizeof process.logonUserName, name);
    return process.logonUserName;
}

// A non-null destination needs room for kPathSize bytes. With null, the result is a new[] array
// the caller owns. For example, /opt/zv/game gives /opt/zv/, and a path with no slash gives ./.
char* GetModuleDirectory(char* destination) {
    std::string path;
    if (Application* app = GetApplication(); app && !app->GetModulePath().empty()) {
        path = app->GetModulePath();
    } else {
        path = core::ExecutablePath();
    }
    std::size_t cut = path.find_last_of('/');
    std::string dir = cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
    char* out = destination ? destination : new (std::nothrow) char[kPathSize];
    if (!out) return nullptr;
    CopyCut(out, kPathSize, dir.c_str());
    return out;
}

void ShowTaskbar(int /*show*/) {}

}  // namespace zv::fw
