/*
 * Starts the desktop opener as a child process and reads how it ended later, without blocking the
 * caller. Start checks the target, takes the opener from ZV_DESKTOP_OPENER or else "xdg-open", and
 * spawns it with a PATH search. Verdict polls with WNOHANG and turns the exit status into a
 * result. It clears pid_ when it does, so the result is given once. A child whose result nobody
 * will read (on destruction, move assignment or a new Start) is handed to a detached thread that
 * waits for it. A pid_ of -1 means no child is owned.
 */
#include "platform/core/DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/core/Threads.h"

extern char** environ;

namespace zv::core {

namespace {

bool LooksLikeAddress(const std::string& target) {
    const std::size_t colon = target.find("://");
    return colon != std::string::npos && colon > 0 && target.find('/') > colon;
}

DesktopOpenResult Failure(DesktopOpenFailure failure, std::string error, int code = 0) {
    DesktopOpenResult r;
    r.failure = failure;
    r.error = std::move(error);
    r.code = code;
    return r;
}

}  // namespace

// The moved-from object is left with pid -1, so its destructor leaves the child alone.
DesktopOpening::DesktopOpening(DesktopOpening&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), opener_(std::move(other.opener_)) {}

DesktopOpening& DesktopOpening::operator=(DesktopOpening&& other) noexcept {
    if (this != &other) {
        // A child this object still owns is handed off for reaping before the other's is taken
        // over.
        LetGo();
        pid_ = std::exchange(other.pid_, -1);
        opener_ = std::move(other.opener_);
    }
    return *this;
}

DesktopOpening::~DesktopOpening() { LetGo(); }

void DesktopOpening::LetGo() {
    if (pid_ <= 0) return;
    // Nobody asks for its verdict any more; it is reaped when it ends, so it leaves no zombie.
    StartThread([pid = pid_] {
        int ignored = 0;
        // Retried only when a signal interrupts the wait; the exit status is thrown away.
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    pid_ = -1;
}

std::optional<DesktopOpenResult> DesktopOpening::Start(const std::string& target) {
    LetGo();
    if (target.empty()) return Failure(DesktopOpenFailure::NothingToOpen, "nothing to open");
    if (!LooksLikeAddress(target)) {
        std::error_code ec;
        if (!std::filesystem::exists(target, ec))
            return Failure(DesktopOpenFailure::FileNotFound, "file not found: " + target);
    }
    const char* override = std::getenv("ZV_DESKTOP_OPENER");
    opener_ = override != nullptr && *override != '\0' ? override : "xdg-open";
    // A leading "-" would read as an option of the opener.
    std::string argument = target;
    // The target is known non-empty here, so argument[0] exists; "-x" is passed as "./-x".
    if (argument[0] == '-') argument = "./" + argument;
    char* argv[] = {opener_.data(), argument.data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, which is why strerror takes
    // rc.
    const int rc = ::posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        return Failure(DesktopOpenFailure::NoOpener, "cannot start " + opener_ + ": " + std::strerror(rc) +
                                                         " (install xdg-utils, or open the file yourself)");
    }
    pid_ = pid;
    return std::nullopt;
}

std::optional<DesktopOpenResult> DesktopOpening::Verdict() {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    pid_t ended = -1;
    do {
        ended = ::waitpid(pid_, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    // Zero means the child still runs; pid_ is kept so a later call looks again.
    if (ended == 0) return std::nullopt;
    // Cleared before the status is read, so each outcome below is returned only once.
    pid_ = -1;
    if (ended < 0) return Failure(DesktopOpenFailure::OpenerLost, "lost the opener " + opener_);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        DesktopOpenResult r;
        r.ok = true;
        return r;
    }
    if (WIFEXITED(status)) {
        return Failure(DesktopOpenFailure::OpenerFailed,
                       opener_ + " failed with exit code " + std::to_string(WEXITSTATUS(status)),
                       WEXITSTATUS(status));
    }
    return Failure(DesktopOpenFailure::OpenerKilled,
                   opener_ + " was ended by signal " + std::to_string(WTERMSIG(status)), WTERMSIG(status));
}

}  // namespace zv::core
