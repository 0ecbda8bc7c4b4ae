#include "platform/core/DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/core/Threads.h"

extern char** environ;

namespace zv::core {

namespace {

bool LooksLikeAddress(const std::string& target) {
    const std::size_t colon = target.find("://");
    return colon != std::string::npos && colon > 0 && target.find('/') > colon;
}

}  // namespace

DesktopOpenResult DesktopOpen(const std::string& target, std::uint32_t waitMs) {
    DesktopOpenResult result;
    if (target.empty()) {
        result.error = "nothing to open";
        result.failure = DesktopOpenFailure::NothingToOpen;
        return result;
    }
    if (!LooksLikeAddress(target)) {
        std::error_code ec;
        if (!std::filesystem::exists(target, ec)) {
            result.error = "file not found: " + target;
            result.failure = DesktopOpenFailure::FileNotFound;
            return result;
        }
    }
    const char* override = std::getenv("ZV_DESKTOP_OPENER");
    std::string opener = override != nullptr && *override != '\0' ? override : "xdg-open";
    // A leading "-" would read as an option of the opener.
    std::string argument = target;
    if (!argument.empty() && argument[0] == '-') argument = "./" + argument;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        result.error = "cannot start " + opener + ": " + std::strerror(rc) +
                       " (install xdg-utils, or open the file yourself)";
        result.failure = DesktopOpenFailure::NoOpener;
        return result;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) {
            result.error = "lost the opener " + opener;
            result.failure = DesktopOpenFailure::OpenerLost;
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Still running: it shows the page itself. Whoever waits for it, the caller does not.
            StartThread([pid] {
                int ignored = 0;
                while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            result.ok = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.ok = true;
        return result;
    }
    if (WIFEXITED(status)) {
        result.error = opener + " failed with exit code " + std::to_string(WEXITSTATUS(status));
        result.failure = DesktopOpenFailure::OpenerFailed;
        result.code = WEXITSTATUS(status);
    } else {
        result.error = opener + " was ended by signal " + std::to_string(WTERMSIG(status));
        result.failure = DesktopOpenFailure::OpenerKilled;
        result.code = WTERMSIG(status);
    }
    return result;
}

}  // namespace zv::core
