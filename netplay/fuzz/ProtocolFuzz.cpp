/*
 * Drives the session manager's receive side with fuzz input. One static World holds a simulation
 * and two managers, index 0 used as host and 1 as client, each with an event target that passes
 * notifications straight back to its own manager. Each input resets the chosen manager, gives it
 * occupied slots 0–2 (ids 0x100–0x102) with server id 0x100, then feeds it one message or a
 * length-prefixed sequence through HandleMessage. The seeds encode one well-formed message per
 * row, with a first byte that routes it to a receiver that accepts it.
 */
#include "netplay/fuzz/ProtocolFuzz.h"

#include <algorithm>
#include <memory>

#include "netplay/MessageRows.h"
#include "netplay/SessionManager.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/Bytes.h"
#include "simulation/Simulation.h"

namespace zv::net {

namespace {

// Hands every event straight to the manager, as the frame would; or, while `taken` is false,
// to nobody, as when no window answers (a transfer's end is then never taken).
class DirectTarget : public NetworkEventTarget {
  public:
    explicit DirectTarget(SessionManager& m) : m_(m) {}
    void SendNetworkEvent(std::uint32_t w, const void* l) override {
        // With `taken` false the event is dropped, so the manager never sees its own
        // notifications.
        if (taken) m_.OnNetworkEvent(w, l);
    }
    bool taken = true;
    void SendLinkQuality(int) override {}
    void SendWaitMask(std::uint16_t) override {}
    void ServePendingSends() override {}

  private:
    SessionManager& m_;
};

struct World {
    World() {
        sim::SimulationEnv env;
        env.log = [](std::string_view) {};
        sim = std::make_unique<sim::Simulation>(tables, env);
        for (int i = 0; i < 2; ++i) {
            SessionManagerOptions o;
            o.log = [](std::string_view) {};
            // No pause between transfer blocks, so a fuzzed transfer never sleeps.
            o.blockPauseMs = 0;
            managers[i] = std::make_unique<SessionManager>(o);
            targets[i] = std::make_unique<DirectTarget>(*managers[i]);
            managers[i]->SetNotifyTarget(targets[i].get());
            managers[i]->AttachGame(sim.get(), &tables);
        }
    }
    rules::TableDirectory tables;
    std::unique_ptr<sim::Simulation> sim;
    std::unique_ptr<SessionManager> managers[2];
    std::unique_ptr<DirectTarget> targets[2];
};

}  // namespace

int FuzzProtocolMessage(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Built once and reused by every input; the Reset below clears the previous input's session
    // state.
    static World world;
    const bool host = (data[0] & 1) != 0;
    SessionManager& m = *world.managers[host ? 0 : 1];
    world.targets[host ? 0 : 1]->taken = (data[0] & 0x20) == 0;
    m.Reset();
    // A client sits in slot 2, and the server id matches the player of slot 0.
    m.SetIdsForTest(host, host ? 0 : 2, 0x100);
    m.SetSlotForTest(0, 0x100, "host");
    m.SetSlotForTest(1, 0x101, "one");
    m.SetSlotForTest(2, 0x102, "two");
    // Bits 1-2 give 0x100–0x103; 0x103 has no slot, so it reaches the sender checks as a stranger.
    const transport::PlayerId from = 0x100 + ((data[0] >> 1) & 3);
    const transport::PlayerId sender = (data[0] & 0x80) ? transport::kSystemPlayer : from;
    if (!(data[0] & 0x40)) {
        m.HandleMessage(sender, data + 1, size - 1);
        return 0;
    }
    // A sequence: each message preceded by its u16 length.
    std::size_t at = 1;
    // At most 32 messages; `at` never passes `size` because each length is clipped below, so the
    // subtraction cannot wrap.
    for (int n = 0; n < 32 && size - at >= 2; ++n) {
        // A length longer than the rest is cut to what remains, e.g. 5 bytes left with length 100
        // gives 3.
        const std::size_t length = std::min<std::size_t>(rules::ReadU16(data, at), size - at - 2);
        m.HandleMessage(sender, data + at + 2, length);
        at += 2 + length;
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> ProtocolFuzzSeeds() {
    static const std::uint8_t payload[8] = {8, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::vector<std::uint8_t>> seeds;
    ForEachMessageRow([&](auto row) {
        using Row = decltype(row);
        // Slot and sender fields name slot 1, matching sender 0x101 that the 0x03 byte selects.
        if constexpr (requires { row.slot; }) row.slot = 1;
        if constexpr (requires { row.sender; }) row.sender = 1;
        if constexpr (HasPayload<Row>) row.payload = payload;
        // 0x00: client receiver, sender 0x100 (the host); 0x03: host receiver, sender 0x101 (slot
        // 1).
        std::vector<std::uint8_t> seed = {Row::kFrom == From::Host ? std::uint8_t{0x00}
                                                                   : std::uint8_t{0x03}};
        const std::vector<std::uint8_t> message = Encode(row);
        seed.insert(seed.end(), message.begin(), message.end());
        seeds.push_back(std::move(seed));
    });
    return seeds;
}

}  // namespace zv::net
