// zvsim: plays a map or saved game without windows, the computer playing every country.
//
//   zvsim run --map FILE [--minutes N] [--seed S] [--computer-all] [--replay-check]
//             [--reference-searches] [--repeat N] [--program-dir DIR]
//   zvsim net-game|net-host|net-join ...   (one network game of several processes, NetRun.h)
//   zvsim --help                           (every command and its arguments)
//
// FILE is a name in the program directory's MAP folder (SAVE for a name ending in ".ddg"); a
// FILE with a folder in it ("maps/X.ddm", "/abs/X.ddg") is that file as it stands.
// Without --minutes the game runs until it is decided or its day limit passes.
//
// One line per game day, then "minutes=N outcome=TEXT hash=HEX step_mean_us=N step_p95_us=N
// step_worst_us=N wall_mean_us=N wall_p95_us=N wall_worst_us=N step_worst_minute=N": the step_
// figures are the stepping thread's processor time, the wall_ figures include whatever else the
// machine ran; step_worst_minute is the minute the worst step played (the same game run again
// plays the same minutes, so a worst step at another minute each time is the machine's doing).
// --repeat N plays the same game N times; each minute's figures are then its least over the plays.
// Exit status: 0 done, 1 the replay check failed, 2 wrong or no command line,
// 3 unreadable data, 12 out of memory.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Ascii.h"
#include "platform/core/OutOfMemory.h"
#include "platform/core/Paths.h"
#include "tools/zvsim/NetRun.h"
#include "tools/zvsim/SimRun.h"

namespace {

// Every command with its arguments, for --help and for any command line that is wrong.
constexpr const char* kUsage =
    "usage: zvsim run --map FILE [--minutes N] [--seed S] [--computer-all]\n"
    "                 [--replay-check] [--reference-searches]\n"
    "                 [--repeat N] [--program-dir DIR]\n"
    "       zvsim net-game|net-host|net-join [--map FILE] [--minutes N]\n"
    "             [--clients N] [--session NAME] [--discovery-base PORT]\n"
    "             [--faults delay=MS,jitter=MS,drop=PCT,stall=EVERY/FOR]\n"
    "             [--kill host|client --kill-minute M]\n"
    "       zvsim --help\n"
    "commands:\n"
    "  run       plays a map or saved game alone, without windows\n"
    "  net-game  plays one network game of a net-host and its net-join clients,\n"
    "            each a process, and checks that all of them agree\n"
    "  net-host  opens a network game session and runs its clock\n"
    "  net-join  joins the session of a net-host and follows its game\n"
    "FILE names a map in DIR/MAP (a .ddg name: a saved game in DIR/SAVE);\n"
    "a FILE with a folder in it is that file as it stands;\n"
    "without --minutes run plays the game to its end or its day limit.\n"
    "--repeat N plays the game N times (1-20) and takes each minute's least\n"
    "step time.\n";

int Usage(const std::string& error) {
    std::fprintf(stderr, "zvsim: %s\n%s", zv::core::EscapeControls(error).c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    zv::core::InstallOutOfMemoryExit("zvsim");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0].rfind("net-", 0) == 0) {
        zv::zvsim::NetOptions net;
        net.programDir = zv::core::ExecutableDirectory();
        net.self = "/proc/self/exe";
        std::string error;
        if (!zv::zvsim::ParseNetArguments(args, net, error)) return Usage(error);
        return zv::zvsim::RunNet(net);
    }
    if (args[0] != "run") return Usage("unknown command: " + args[0]);
    zv::zvsim::RunOptions options;
    options.programDir = zv::core::ExecutableDirectory();
    std::string error;
    if (!zv::zvsim::ParseRunArguments(args, options, error)) return Usage(error);
    const zv::zvsim::RunResult result = zv::zvsim::Run(options);
    // Names and titles come from the files played: their control bytes are shown, not sent.
    for (const std::string& line : result.lines)
        std::printf("%s\n", zv::core::EscapeControls(line).c_str());
    for (const std::string& line : result.errors)
        std::fprintf(stderr, "%s\n", zv::core::EscapeControls(line).c_str());
    return result.exitCode;
}
