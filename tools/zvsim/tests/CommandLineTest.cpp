// What the runner says of its own command line: --help and every wrong command line list all
// of its commands (run and the three network ones), each wrong one after its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/zvsim/tests/ChildRun.h"

namespace {

using zv::zvsim::testing::ChildRun;
using zv::zvsim::testing::RunChild;

// The run's standard error alone, and both outputs as one (the help is output, a complaint goes
// to standard error and nothing else is written).
struct Said {
    int status = -1;
    std::string both, errors;
};

Said RunZvsim(std::vector<std::string> args) {
    args.insert(args.begin(), ZVSIM_PATH);
    const ChildRun errorsOnly = RunChild(args, true);
    return Said{errorsOnly.status, RunChild(args, false).output, errorsOnly.output};
}

bool ListsEveryCommand(const std::string& text) {
    for (const char* command : {"zvsim run --map FILE", "net-game", "net-host", "net-join", "--help"}) {
        if (text.find(command) == std::string::npos) return false;
    }
    return true;
}

TEST(ZvsimCommandLine, HelpAndEveryWrongCommandLineListEveryCommand) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* reason;  // on standard error before the list; null for the help
    } cases[] = {
        {{"--help"}, 0, nullptr},
        {{"-h"}, 0, nullptr},
        {{}, 2, "zvsim: no command given"},
        {{"walk"}, 2, "zvsim: unknown command: walk"},
        {{"run"}, 2, "zvsim: --map FILE is required"},
        {{"run", "--seed", "x"}, 2, "zvsim: --seed takes a number 0-4294967295"},
        {{"net-game", "--clients", "9"}, 2, "zvsim: unknown or bad argument: --clients 9"},
        {{"net-walk"}, 2, "zvsim: not a network command"},
    };
    for (const auto& c : cases) {
        const std::string line = ::testing::PrintToString(c.args);
        const Said said = RunZvsim(c.args);
        EXPECT_EQ(said.status, c.status) << line;
        EXPECT_TRUE(ListsEveryCommand(said.both)) << line << ":\n" << said.both;
        EXPECT_EQ(said.both.find("the only command"), std::string::npos) << line << ":\n" << said.both;
        if (c.reason) {
            EXPECT_EQ(said.errors.rfind(std::string(c.reason) + "\n", 0), 0u) << line << ":\n" << said.errors;
            EXPECT_EQ(said.both, said.errors) << line << ": nothing on standard output";
        } else {
            EXPECT_EQ(said.errors, "") << line;
        }
    }
}

// A command line's bytes reach the terminal only escaped.
TEST(ZvsimCommandLine, AnUnknownCommandIsNamedWithoutItsControlBytes) {
    const Said said = RunZvsim({"w\x1b[2Jalk"});
    EXPECT_EQ(said.status, 2);
    EXPECT_EQ(said.errors.find('\x1b'), std::string::npos) << said.errors;
    EXPECT_NE(said.errors.find("unknown command: w"), std::string::npos) << said.errors;
}

}  // namespace
