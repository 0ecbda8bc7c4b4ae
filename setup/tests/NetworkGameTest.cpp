// A network game played end to end by three processes of the program on loopback: a host and two
// clients (zv_net_participant), each the whole program on a memory screen of its own size driven
// by mouse and keys. They set the game up through the pages, chat, deploy, play with an order each
// at the fastest speed and write their tables' hash at every new game day. One client is then
// killed; the host and the other client play on to the day limit, see the end, return to the title
// and quit. Their hashes agree day by day, and the killed client's agree as far as it got. Before
// the game each watched the title's recorded battle, whose news must not carry over into it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/tests/TestOutput.h"
#include "rules/files/GameFileHeader.h"
#include "rules/records/MapRecords.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A TCP port that is free now (the kernel's choice), so parallel runs do not collide.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(s);
    return port;
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of a kind ("day=", "final ", "chat ", ...).
std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

// A participant's news as its message panel worded them must name each troop's own country: a
// country's troops stand in its own block of forty records. The panel shows the sentence of a
// journal's last record. Returns what is wrong, one line each, and counts the fights worded.
std::string WrongNews(const std::vector<std::string>& lines, int& fights) {
    static const char* const kNames[] = {"BLUE", "RED", "GREEN", "YELLOW"};
    auto country = [](int troop) {
        return std::string(troop >= 0 && troop < 160 ? kNames[troop / 40] : "?") + "国の";
    };
    std::string wrong;
    int kind = -1, first = 0, second = 0;
    for (const std::string& l : lines) {
        int n = 0;
        if (std::sscanf(l.c_str(), "news %d kind=%d first=%d second=%d", &n, &kind, &first,
                        &second) == 4)
            continue;
        if (l.rfind("panel ", 0) != 0 || (kind != 3 && kind != 4)) continue;
        ++fights;
        // An attack names the attacker (first) and the target (second); the player's own troop
        // leads the sentence. An unidentified side has no country.
        const std::string said = l.substr(6);
        const std::string lead = country(kind == 3 ? first : second);
        const std::string other = country(kind == 3 ? second : first);
        const bool seen = said.find("未確認部隊") == std::string::npos;
        if (said.rfind(lead, 0) != 0 ||
            (seen && said.find(other, lead.size()) == std::string::npos))
            wrong += l + ": expected " + lead + " ... " + (seen ? other : "未確認部隊") + "\n";
    }
    return wrong;
}

struct Process {
    std::string role;
    fs::path out, err;
    pid_t pid = -1;
    int status = -1;  // waitpid's, once ended
    bool ended = false;

    bool Poll() {
        if (!ended && pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
        return ended;
    }
    std::vector<std::string> Lines() const { return ReadLines(out); }
    // The lines of its error output that contain `part`.
    std::vector<std::string> Logged(const std::string& part) const {
        std::vector<std::string> found;
        for (const std::string& l : ReadLines(err)) {
            if (l.find(part) != std::string::npos) found.push_back(l);
        }
        return found;
    }
    bool Says(const std::string& line) const { return Has(Lines(), line); }
    bool ExitedCleanly() const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

class NetworkGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zv-netgame-" + std::to_string(::getpid()));
        std::error_code stale;  // a killed run's folder under a process id come round again
        fs::remove_all(dir, stale);
        fs::create_directories(dir);
        port = FreePort();
        ASSERT_GT(port, 0);
        session = "netgame-" + std::to_string(::getpid());
    }
    void TearDown() override {
        // Nothing outlives the test.
        for (Process& p : people) {
            if (!p.Poll() && p.pid > 0) {
                ::kill(p.pid, SIGKILL);
                ::waitpid(p.pid, &p.status, 0);
                p.ended = true;
            }
        }
        if (!HasFailure()) fs::remove_all(dir);
    }

    Process& Start(const std::string& role, const std::string& name, const std::string& shots,
                   bool waitKill, int players = 3, const std::string& screen = "1024x768",
                   const std::vector<std::string>& extra = {}) {
        Process p;
        p.role = role;
        p.out = dir / (shots + ".out");
        std::vector<std::string> args = {ZV_NET_PARTICIPANT,
                                         "--role",
                                         role,
                                         "--name",
                                         name,
                                         "--session",
                                         session,
                                         "--port",
                                         std::to_string(port),
                                         "--out",
                                         p.out.string(),
                                         "--shots",
                                         zv::testing::TestOutputPath(shots),
                                         "--wait-kill",
                                         waitKill ? "1" : "0",
                                         "--players",
                                         std::to_string(players),
                                         "--screen",
                                         screen};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // What the program logs (the session's lines among them) goes to a file of its own.
        p.err = dir / (shots + ".err");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        EXPECT_EQ(::posix_spawn(&p.pid, ZV_NET_PARTICIPANT, &files, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&files);
        people.push_back(p);
        return people.back();
    }

    // Waits until `done` holds; false when the time is up or a process failed meanwhile. The times
    // guard against a hang only: three sanitizer-built programs in lock-step on a busy machine take
    // several times what they take alone, so each is about twice the longest run seen.
    bool Until(const std::function<bool()>& done, int seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    std::string Report() const {
        std::string text;
        for (const Process& p : people) {
            text += "--- " + p.out.filename().string() + "\n";
            for (const std::string& l : p.Lines()) text += l + "\n";
        }
        return text;
    }

    fs::path dir;
    int port = 0;
    std::string session;
    std::vector<Process> people;
};

TEST_F(NetworkGame, ThreeProcessesPlayAGameOneClientIsKilledAndTheOthersPlayToTheEnd) {
    people.reserve(3);
    // Each on a screen of its own size: what one sees of the map is nobody else's business.
    // Each watched the title's recorded battle first, which brought its player news.
    const std::vector<std::string> demo = {"--demo-first", "1"};
    Process& host = Start("host", "ホスト", "netgame_host", false, 3, "1024x768", demo);
    Process& stays = Start("client", "あかね", "netgame_client1", false, 3, "800x600", demo);
    Process& killed = Start("client", "ぼく", "netgame_client2", true, 3, "1280x1024", demo);

    // Everybody plays; the one to be killed has given its order and played on.
    ASSERT_TRUE(Until(
        [&] {
            for (Process& p : people) {
                if (p.Poll()) return true;
            }
            return killed.Says("stage waiting") && stays.Says("stage hours_later") && host.Says("stage hours_later");
        },
        600))
        << Report();
    ASSERT_FALSE(host.ended || stays.ended || killed.ended) << Report();
    ::kill(killed.pid, SIGKILL);
    ::waitpid(killed.pid, &killed.status, 0);
    killed.ended = true;

    // The other two play to the day limit, see the end, return to the title and quit.
    EXPECT_TRUE(Until([&] { return host.Poll() && stays.Poll(); }, 800)) << Report();
    EXPECT_TRUE(host.ExitedCleanly()) << Report();
    EXPECT_TRUE(stays.ExitedCleanly()) << Report();

    // Every think-end that reached the host was one it was owed.
    EXPECT_EQ(host.Logged("think-end"), std::vector<std::string>{}) << Report();
    // The recorded battle's news stayed behind in the message panel and the news window, and the
    // game's first line of news was its last sentence ("RED国の防空中隊は、YELLOW国の…" in a game
    // of other countries). Every game begins with neither; and every participant's news names the
    // countries the troops belong to.
    int fights = 0;
    for (const Process* p : {&host, &stays, &killed}) {
        const std::vector<std::string> lines = p->Lines();
        ASSERT_EQ(LinesStarting(lines, "demo news=").size(), 1u) << Report();
        EXPECT_EQ(LinesStarting(lines, "news at start "),
                  std::vector<std::string>{"news at start rows=0 panel="})
            << p->out.filename();
        EXPECT_EQ(WrongNews(lines, fights), "") << p->out.filename();
    }
    std::printf("fights in the news: %d\n", fights);

    const std::vector<std::string> h = host.Lines(), c1 = stays.Lines(), c2 = killed.Lines();
    for (const auto* lines : {&h, &c1, &c2}) {
        EXPECT_TRUE(LinesStarting(*lines, "fail ").empty()) << Report();
        // Each saw the three chat lines, its own and the others'.
        for (const char* line : {"chat ホスト>こんにちは、ホストです", "chat あかね>こんにちは、あかねです",
                                 "chat ぼく>こんにちは、ぼくです"}) {
            EXPECT_TRUE(Has(*lines, line)) << line << "\n" << Report();
        }
        // Each gave an order by mouse and its troop moved.
        EXPECT_FALSE(LinesStarting(*lines, "order ").empty());
        EXPECT_TRUE(Has(*lines, "stage moved"));
    }
    // Each played on its own screen and saw a map window of its own size.
    std::vector<std::string> maps;
    for (const auto& [lines, screen] : {std::pair{&h, "1024x768"}, std::pair{&c1, "800x600"}, std::pair{&c2, "1280x1024"}}) {
        const auto l = LinesStarting(*lines, std::string("screen ") + screen + " map ");
        ASSERT_EQ(l.size(), 1u) << screen << "\n" << Report();
        maps.push_back(l[0].substr(l[0].find(" map ")));
    }
    EXPECT_NE(maps[0], maps[1]);
    EXPECT_NE(maps[0], maps[2]);
    EXPECT_NE(maps[1], maps[2]);
    // Three different countries.
    const auto country = [](const std::vector<std::string>& lines) {
        const auto p = LinesStarting(lines, "stage playing ");
        return p.empty() ? std::string() : p[0];
    };
    EXPECT_NE(country(h), country(c1));
    EXPECT_NE(country(h), country(c2));
    EXPECT_NE(country(c1), country(c2));

    // The same tables at every new day and at the end; the killed one as far as it got.
    const std::vector<std::string> hostDays = LinesStarting(h, "day=");
    EXPECT_GE(hostDays.size(), 2u) << Report();
    EXPECT_EQ(LinesStarting(c1, "day="), hostDays);
    const std::vector<std::string> killedDays = LinesStarting(c2, "day=");
    EXPECT_FALSE(killedDays.empty());
    ASSERT_LE(killedDays.size(), hostDays.size());
    for (std::size_t i = 0; i < killedDays.size(); ++i) EXPECT_EQ(killedDays[i], hostDays[i]) << i;
    ASSERT_EQ(LinesStarting(h, "final ").size(), 1u) << Report();
    EXPECT_EQ(LinesStarting(c1, "final "), LinesStarting(h, "final "));
    for (const auto* lines : {&h, &c1}) {
        EXPECT_TRUE(Has(*lines, "stage title_again")) << Report();
        EXPECT_TRUE(Has(*lines, "stage exit code=0")) << Report();
    }
    for (const std::string& l : hostDays) std::printf("host %s\n", l.c_str());
    std::printf("host %s\n", LinesStarting(h, "final ")[0].c_str());
}

// The lines of the first or the second game of a --from-save run ("stage phase2" parts them).
std::vector<std::string> GameOf(const std::vector<std::string>& lines, bool second) {
    std::vector<std::string> out;
    bool inSecond = false;
    for (const std::string& l : lines) {
        if (l == "stage phase2") inSecond = true;
        if (inSecond == second) out.push_back(l);
    }
    return out;
}

// What a game's tables went through: its first journal, every game hour, every new day, its end.
std::vector<std::string> HashLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.rfind("begin ", 0) == 0 || l.rfind("minute=", 0) == 0 || l.rfind("day=", 0) == 0 ||
            l.rfind("final ", 0) == 0) {
            out.push_back(l);
        }
    }
    return out;
}

int MinutesOf(const std::string& line) {
    const std::size_t at = line.find("minutes=");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
}

// A game saved by its host (ﾌｧｲﾙ → セーブ) is played on in a new session from 保存ﾃﾞｰﾀ by a host,
// a client and a spectator, each through the real pages: play begins on all three at the save's
// time, everybody chats during play, the spectator's news window shows its second list, the three
// agree hour by hour, and so does the single-player continuation of the save over the host's
// journals.
TEST_F(NetworkGame,
       AGameSavedByItsHostIsPlayedOnFromTheSaveByThreeAndAgreesWithASingleContinuation) {
    people.reserve(4);
    // The map starts in the afternoon of its last day: the first game's three hours before the
    // save and the second game's five after it fit, and no more is played.
    const std::vector<std::string> both = {"--from-save", "1", "--watchers", "1", "--start-hour", "14"};
    std::vector<std::string> watching = both;
    watching.insert(watching.end(), {"--watch", "1"});
    Process& host = Start("host", "ホスト", "netsave_host", false, 3, "1024x768", both);
    Process& client = Start("client", "あかね", "netsave_client", false, 3, "1024x768", both);
    Process& watcher =
        Start("client", "みるひと", "netsave_watcher", false, 3, "1024x768", watching);
    EXPECT_TRUE(Until([&] { return host.Poll() && client.Poll() && watcher.Poll(); }, 1200))
        << Report();
    for (Process* p : {&host, &client, &watcher})
        EXPECT_TRUE(p->ExitedCleanly()) << p->role << "\n" << Report();
    if (HasFailure()) return;

    const std::vector<std::string> h = host.Lines(), c = client.Lines(), w = watcher.Lines();
    const auto saved = LinesStarting(h, "saved minutes=");
    ASSERT_EQ(saved.size(), 1u) << Report();
    const int savedMinutes = MinutesOf(saved[0]);
    ASSERT_GT(savedMinutes, 0);
    {
        // The game time in the save itself.
        std::ifstream in(host.out.string() + ".ddg", std::ios::binary);
        const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
        const std::size_t at = zv::rules::kGameFileHeaderSize;
        ASSERT_GT(file.size(), at + zv::rules::ScenarioHeaderRecord::kMinute);
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(file[at + k]); };
        EXPECT_EQ(byte(zv::rules::ScenarioHeaderRecord::kDay) * 1440 +
                      byte(zv::rules::ScenarioHeaderRecord::kHour) * 60 +
                      byte(zv::rules::ScenarioHeaderRecord::kMinute),
                  savedMinutes);
    }
    // The first game, whose host saved it while the others played on, went through the same
    // tables everywhere, hour by hour, to the same final step: the save left nothing behind in the
    // host's tables.
    const std::vector<std::string> firstHashes = HashLines(GameOf(h, false));
    EXPECT_EQ(LinesStarting(firstHashes, "final ").size(), 1u) << Report();
    EXPECT_GE(LinesStarting(firstHashes, "minute=").size(), 3u) << Report();
    EXPECT_EQ(HashLines(GameOf(c, false)), firstHashes) << Report();
    EXPECT_EQ(HashLines(GameOf(w, false)), firstHashes) << Report();
    const std::vector<std::string> h2 = GameOf(h, true), c2 = GameOf(c, true), w2 = GameOf(w, true);
    for (const auto* lines : {&h2, &c2, &w2}) {
        EXPECT_TRUE(LinesStarting(*lines, "fail ").empty()) << Report();
        // Play began at the save's game time: its first journal is the minute after it.
        const auto begin = LinesStarting(*lines, "begin ");
        ASSERT_EQ(begin.size(), 1u) << Report();
        EXPECT_EQ(MinutesOf(begin[0]), savedMinutes + 1) << Report();
        // The chat during play: everybody's line reached everybody.
        EXPECT_TRUE(Has(*lines, "stage chat_window")) << Report();
        for (const char* line :
             {"chat ホスト>プレイ中のホストです", "chat あかね>プレイ中のあかねです",
              "chat みるひと>プレイ中のみるひとです"}) {
            EXPECT_TRUE(Has(*lines, line)) << line << "\n" << Report();
        }
        EXPECT_TRUE(Has(*lines, "stage title_again_saved")) << Report();
    }
    // The spectator came to page 9 and was set without a choice; its news window shows the
    // second list, the players' their news.
    EXPECT_TRUE(Has(w2, "stage countries_watch_saved")) << Report();
    EXPECT_TRUE(Has(w2, "news list=second")) << Report();
    EXPECT_TRUE(Has(h2, "news list=first")) << Report();
    EXPECT_TRUE(Has(c2, "news list=first")) << Report();
    EXPECT_TRUE(Has(w, "news list=second")) << "a spectator of a new game too\n" << Report();
    // The same tables on every machine, hour by hour.
    const std::vector<std::string> hostHashes = HashLines(h2);
    EXPECT_GE(LinesStarting(hostHashes, "minute=").size(), 5u) << Report();
    EXPECT_EQ(HashLines(c2), hostHashes) << Report();
    EXPECT_EQ(HashLines(w2), hostHashes) << Report();

    // The single-player continuation: the save, the settings the second game started with and
    // the host's journals, on a program of its own.
    const std::string out = host.out.string();
    Process& replay = Start(
        "replay", "ひとり", "netsave_replay", false, 1, "1024x768",
        {"--save", out + ".ddg", "--journal", out + ".journal", "--settings", out + ".settings"});
    EXPECT_TRUE(Until([&] { return replay.Poll(); }, 480)) << Report();
    EXPECT_TRUE(replay.ExitedCleanly()) << Report();
    const std::vector<std::string> r = replay.Lines();
    EXPECT_TRUE(LinesStarting(r, "fail ").empty()) << Report();
    EXPECT_EQ(HashLines(r), hostHashes) << Report();
    for (const std::string& l : hostHashes) std::printf("host %s\n", l.c_str());
}

// The host goes away in the middle of the game: the client is told, returns to the title and
// quits; it never hangs.
TEST_F(NetworkGame, AHostThatDisappearsEndsTheGameForTheClientWithAMessage) {
    people.reserve(2);
    Process& host = Start("host", "ホスト", "netgame_lost_host", true, 2);
    Process& client = Start("client", "あかね", "netgame_lost_client", false, 2);
    ASSERT_TRUE(Until(
        [&] {
            for (Process& p : people) {
                if (p.Poll()) return true;
            }
            return host.Says("stage waiting") && client.Says("stage hours_later");
        },
        600))
        << Report();
    ASSERT_FALSE(host.ended || client.ended) << Report();
    ::kill(host.pid, SIGKILL);
    ::waitpid(host.pid, &host.status, 0);
    host.ended = true;
    EXPECT_TRUE(Until([&] { return client.Poll(); }, 240)) << Report();
    EXPECT_TRUE(client.ExitedCleanly()) << Report();
    const std::vector<std::string> c = client.Lines();
    EXPECT_TRUE(LinesStarting(c, "fail ").empty()) << Report();
    // A message came up before the title.
    EXPECT_FALSE(LinesStarting(c, "box ").empty()) << Report();
    EXPECT_TRUE(Has(c, "stage title_again")) << Report();
    EXPECT_TRUE(Has(c, "stage exit code=0")) << Report();
    EXPECT_EQ(LinesStarting(c, "day="), LinesStarting(host.Lines(), "day=")) << Report();
}

}  // namespace
