#pragma once

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netplay/SessionManager.h"
#include "rules/context/TableDirectory.h"
#include "simulation/Simulation.h"

namespace zv::net::testing {

// Records what the GUI side is told.
struct RecordingGui : NetworkGui {
    std::vector<int> slotLists;
    std::vector<std::string> chat;
    std::vector<int> kindsReceived;
    std::vector<std::string> notices;
    // While set, a notice's end waits for EndNotices instead of coming at once.
    bool holdNoticeEnds = false;
    std::vector<std::function<void()>> noticeEnds;
    bool begin = false, mapDelivered = false, rejected = false;
    void ShowNotice(const std::string& text, std::function<void()> ended) override {
        notices.push_back(text);
        if (!ended) return;
        if (holdNoticeEnds) {
            noticeEnds.push_back(std::move(ended));
        } else {
            ended();
        }
    }
    // Runs the held ends, as the notices' timers do later on the GUI thread.
    void EndNotices() {
        for (auto& f : std::exchange(noticeEnds, {})) f();
    }
    void ShowSlotList(const std::uint8_t*) override { slotLists.push_back(1); }
    void AddChatLine(const std::string& t, std::uint16_t) override { chat.push_back(t); }
    void TablesReceived(int kind) override { kindsReceived.push_back(kind); }
    void BeginPlay() override { begin = true; }
    void MapDelivered() override { mapDelivered = true; }
    void ShowRejected() override { rejected = true; }
    void ShowGameSpeed(int speed) override { speeds.push_back(speed); }
    void ReturnToTitle(Return how) override { returns.push_back(how); }
    bool PressOrganizeReturnToTitle() override {
        ++organizePresses;
        return organizeOpen;
    }
    void SuspendClock() override { ++clockSuspends; }
    std::vector<int> speeds;
    std::vector<Return> returns;
    // Whether an organisation dialog stands open to be sent back to the title.
    bool organizeOpen = false;
    int organizePresses = 0, clockSuspends = 0;
};

// Log lines of several managers, each writing from its own receive thread.
class SharedLog {
  public:
    void Add(std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    // How many lines contain part.
    int Count(const std::string& part) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& l : lines_) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One participant: a world, a manager and the hand-over to the test thread.
struct Endpoint : NetworkEventTarget {
    Endpoint(std::uint16_t base, SharedLog* log, std::uint32_t versionWaitMs = 5000,
             const transport::NetFaults& faults = {});
    ~Endpoint() override;
    void SendNetworkEvent(std::uint32_t w, const void* l) override {
        ++handing;
        handOff.Call([&] {
            events.push_back(w);
            // None while a manager is being deleted (as the program's frame finds none then).
            if (manager) manager->OnNetworkEvent(w, l);
        });
        --handing;
    }
    void SendLinkQuality(int) override {}
    // The panel's mask, handed over to the test thread as the program's GUI thread takes it.
    void SendWaitMask(std::uint16_t m) override {
        ++handing;
        handOff.Call([&] { waitMasks.push_back(m); });
        --handing;
    }
    void ServePendingSends() override { handOff.Serve(); }
    // Whether the transport logged a line containing part.
    bool TransportLogged(const std::string& part);

    SyncHandOff handOff;
    // Calls under way in the hand-over (waiting for the test thread to serve them).
    std::atomic<int> handing{0};
    rules::TableDirectory tables;
    std::unique_ptr<sim::Simulation> sim;
    RecordingGui gui;
    std::unique_ptr<SessionManager> manager;
    std::vector<std::uint32_t> events;
    std::vector<std::uint16_t> waitMasks;
    std::mutex transportLogMutex;
    std::vector<std::string> transportLog;
};

// Runs `step` (serving, refreshing) and looks again until `done` holds; false when it still
// does not after `ms`.
template <typename Step, typename Done>
bool StepUntil(Step step, Done done, std::uint32_t ms = 10000) {
    const std::uint32_t start = core::GetTickMs();
    while (!done()) {
        if (core::GetTickMs() - start > ms) return false;
        step();
        core::SleepMs(2);
    }
    return true;
}

// A host and clients on loopback, all served by the test thread.
class Session {
  public:
    // clientFaults: how the clients' links misbehave (the host's is sound).
    explicit Session(int clients, const transport::NetFaults& clientFaults = {});
    Endpoint& Host() { return *endpoints_[0]; }
    Endpoint& Client(int i) { return *endpoints_[static_cast<std::size_t>(i) + 1]; }
    // Serves every endpoint until pred holds (false after ms).
    template <typename Pred>
    bool Until(Pred pred, std::uint32_t ms = 5000) {
        const std::uint32_t start = core::GetTickMs();
        while (!pred()) {
            if (core::GetTickMs() - start > ms) return false;
            for (auto& e : endpoints_) e->handOff.Serve();
            core::SleepMs(2);
        }
        return true;
    }
    SharedLog log;
    // Finds the session and joins it.
    void JoinEndpoint(Endpoint& e, const std::string& name);
    std::uint16_t Base() const { return base_; }

  private:
    std::uint16_t base_ = 0;
    std::vector<std::unique_ptr<Endpoint>> endpoints_;
};

// A manager fed messages directly (the host is player 0x100 in slot 0, the clients 0x101 and
// 0x102 in slots 1 and 2; a client manager is slot 2), with a recorder for what reaches the GUI
// thread and its log lines.
struct Fed : NetworkEventTarget {
    explicit Fed(bool host) {
        SessionManagerOptions o;
        o.log = [this](std::string_view l) { log.emplace_back(l); };
        manager = std::make_unique<SessionManager>(o);
        manager->SetNotifyTarget(this);
        manager->SetIdsForTest(host, host ? 0 : 2, 0x100);
        manager->SetSlotForTest(0, 0x100, "host");
        manager->SetSlotForTest(1, 0x101, "one");
        manager->SetSlotForTest(2, 0x102, "two");
    }
    void SendNetworkEvent(std::uint32_t w, const void* l) override {
        events.push_back(w);
        if ((w & 0xFFFF) == ZVCMSG_SETSLOTDATA)
            lastSlots.assign(static_cast<const std::uint8_t*>(l),
                             static_cast<const std::uint8_t*>(l) + 232);
    }
    void SendLinkQuality(int) override {}
    void SendWaitMask(std::uint16_t) override { ++waitMasks; }
    void ServePendingSends() override {}
    bool Logged(const std::string& part) const {
        for (const auto& l : log) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::unique_ptr<SessionManager> manager;
    std::vector<std::uint32_t> events;
    std::vector<std::string> log;
    std::vector<std::uint8_t> lastSlots;
    int waitMasks = 0;
};

std::uint16_t TestDiscoveryBase();

// In the host's setting block, slots 0 to n - 1 play the countries of their numbers (slot s:
// country word s + 1).
void GiveSlotsTheirCountries(Endpoint& host, int n);
// In the host's setting block, slot s has country word words[s].
void GiveSlotsCountryWords(Endpoint& host, const std::vector<int>& words);
// Starts the connection's search and refreshes it, serving meanwhile, until a session is listed;
// false when none is after 10 seconds.
bool SearchUntilListed(SessionConnection& connection, const std::function<void()>& serve);

}  // namespace zv::net::testing
