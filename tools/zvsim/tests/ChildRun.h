#pragma once

// A tool run as a child process, for the tests that read what it writes and how it ends.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace zv::zvsim::testing {

struct ChildRun {
    int status = -1;  // the exit status, -1 when it did not exit
    int signal = 0;   // the signal that ended it
    std::string output;
};

// Runs args[0] with the arguments. Its standard error, and its standard output unless
// `outputToNull`, are read into `output`; `prepare` runs in the child just before the program.
inline ChildRun RunChild(std::vector<std::string> args, bool outputToNull,
                         const std::function<void()>& prepare = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::dup2(outputToNull ? ::open("/dev/null", O_WRONLY) : pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        if (prepare) prepare();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

}  // namespace zv::zvsim::testing
