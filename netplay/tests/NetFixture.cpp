#include "netplay/tests/NetFixture.h"

#include <gtest/gtest.h>


#include "rules/context/GameContext.h"
#include "platform/net/testing/TestPorts.h"
#include "rules/records/Bytes.h"

namespace zv::net::testing {

// A Session takes one base, and all of its endpoints share it.
std::uint16_t TestDiscoveryBase() { return transport::testing::NextTestPorts(); }

Endpoint::Endpoint(std::uint16_t base, SharedLog* log, std::uint32_t versionWaitMs,
                   const transport::NetFaults& faults) {
    sim::SimulationEnv env;
    env.log = [](std::string_view) {};
    sim = std::make_unique<sim::Simulation>(tables, env);
    // An empty game, not zero bytes (which read as used troops all on one hex).
    rules::GameContext(tables, sim->ContextEnv()).ResetAllGameTables();
    SessionManagerOptions o;
    o.transport.bindAddress = "127.0.0.1";
    o.transport.discoveryBase = base;
    o.transport.discoveryPorts = 4;
    o.transport.searchAddresses = {"127.0.0.1"};
    // Lines are stored under the mutex and later searched by TransportLogged.
    o.transport.log = [this](std::string_view line) {
        std::lock_guard lock(transportLogMutex);
        transportLog.emplace_back(line);
    };
    o.transport.faults = faults;
    o.versionWaitMs = versionWaitMs;
    // Every endpoint uses the same application id.
    o.application.bytes[0] = 0x5A;
    o.blockPauseMs = 0;
    // Zero pauses keep tests from sleeping between blocks and before ZVCMSG_NEXTGAMESETTING.
    o.nextGameSettingWaitMs = 0;
    o.log = [log](std::string_view line) { log->Add(line); };
    manager = std::make_unique<SessionManager>(o);
    manager->SetNotifyTarget(this);
    manager->SetGui(&gui);
    manager->AttachGame(sim.get(), &tables);
    // The simulation reaches the session through this manager as its SessionPort.
    sim->SetSession(manager.get());
}

// For n = 3 the country words are 1, 2, 3 for slots 0, 1, 2.
void GiveSlotsTheirCountries(Endpoint& host, int n) {
    std::vector<int> words;
    for (int slot = 0; slot < n; ++slot) words.push_back(slot + 1);
    GiveSlotsCountryWords(host, words);
}

void GiveSlotsCountryWords(Endpoint& host, const std::vector<int>& words) {
    std::uint8_t* block = host.manager->MutableSettingBlock();
    for (int slot = 0; slot < static_cast<int>(words.size()); ++slot) {
        // Slot s gets its own index as its slot field and words[s] as its country.
        rules::WriteS32(block + GameSettingBlock::Player(slot), PlayerSetting::kSlot, slot);
        rules::WriteS32(block + GameSettingBlock::Player(slot), PlayerSetting::kCountry,
                        words[static_cast<std::size_t>(slot)]);
    }
}

bool SearchUntilListed(SessionConnection& connection, const std::function<void()>& serve) {
    bool searching = false;
    connection.ToggleSearch(searching);
    // Repeats serving and refreshing until the browser lists row 0, and returns whether that
    // happened.
    return StepUntil(
        [&] {
            serve();
            connection.RefreshSessions();
        },
        [&] { return connection.RowNode(0) != nullptr; });
}

bool Endpoint::TransportLogged(const std::string& part) {
    std::lock_guard lock(transportLogMutex);
    for (const std::string& line : transportLog) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

Endpoint::~Endpoint() {
    // The manager is closed before the members it uses are destroyed.
    if (manager) manager->Close();
}

Session::Session(int clients, const transport::NetFaults& clientFaults) {
    base_ = TestDiscoveryBase();
    const std::uint16_t base = base_;
    for (int i = 0; i <= clients; ++i)
        endpoints_.push_back(std::make_unique<Endpoint>(base, &log, 5000, i == 0 ? transport::NetFaults{} : clientFaults));
    Endpoint& host = Host();
    host.manager->OpenTransport();
    host.manager->Connection()->SetPlayerName("host");
    EXPECT_EQ(host.manager->Host(6, "test"), 1);
    for (int c = 0; c < clients; ++c) {
        JoinEndpoint(Client(c), "c" + std::to_string(c));
        // Clients join in order, so client c should end up in slot c + 1.
        EXPECT_TRUE(Until([&] { return Client(c).manager->OwnSlot() == c + 1; }));
    }
    EXPECT_TRUE(Until([&] {
        std::string text;
        return host.manager->CountOccupiedSlots() == clients + 1 &&
               host.manager->CheckAllConnected(text) == 0;
    }));
}

void Session::JoinEndpoint(Endpoint& e, const std::string& name) {
    e.manager->OpenTransport();
    SessionConnection* connection = e.manager->Connection();
    connection->SetPlayerName(name);
    bool searching = false;
    connection->ToggleSearch(searching);
    EXPECT_TRUE(Until([&] {
        connection->RefreshSessions();
        return connection->RowNode(0) != nullptr;
    }));
    // Browsing stops and the list is refreshed once more before Join takes the listed session.
    connection->StopBrowsing();
    connection->RefreshSessions();
    bool joined = false;
    EXPECT_EQ(e.manager->Join(joined), 1);
    EXPECT_TRUE(joined);
}

}  // namespace zv::net::testing
