/*
 * Tests the simulation's busy and wait state in single, host and client roles against a World test
 * double that records session sends, window events and log lines. SetBusyBit changes the busy
 * mask. Host and client report some of its bits onward: the host as a per-country WaitMask, the
 * client as a WaitState change. SetPlayerWait keeps one bit per participant slot in a combined
 * word, and the host reports the waiting slots' countries. Role queries depend on the session and
 * its connection.
 */
#include <gtest/gtest.h>

#include "simulation/Simulation.h"
#include "simulation/tests/SimTestSupport.h"

namespace zv::sim {
namespace {

using testing::Role;
using testing::World;

using Strings = std::vector<std::string>;

// One SetBusyBit call and the mask, sends and events it must leave.
struct Step {
    int bit;
    int on;
    std::uint32_t mask;  // BusyMask afterwards
    Strings sent;        // session sends of this call
    Strings events;      // window events of this call
};

// Sends and events are cleared before each call, so each step checks only what that call produced.
void RunSteps(World& w, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i << ": bit " << s.bit << " on " << s.on);
        w.session.sent.clear();
        w.events.events.clear();
        w.sim->SetBusyBit(s.bit, s.on);
        EXPECT_EQ(w.sim->GetBusyMask(), s.mask);
        EXPECT_EQ(w.session.sent, s.sent);
        EXPECT_EQ(w.events.events, s.events);
    }
}

// The first step clears bit 3, which ResetBusyState leaves set: the later no-country test reads
// 0x9 after setting bit 0. After that the mask simply mirrors each bit.
TEST(BusyStateTest, SinglePlayKeepsEveryBitAndReportsNothing) {
    World w(Role::Single, 2);
    w.sim->ResetBusyState();
    RunSteps(w, {
                    {3, 0, 0x000, {}, {}},
                    {5, 1, 0x020, {}, {}},
                    {8, 1, 0x120, {}, {}},
                    {5, 0, 0x100, {}, {}},
                    {0, 1, 0x101, {}, {}},
                    {8, 0, 0x001, {}, {}},
                    {0, 0, 0x000, {}, {}},
                });
    EXPECT_EQ(w.sim->GetPlayerWaitWord(2), 0);
}

// The host sends WaitMask and PanelWaitMask on every call, even an unchanged one. Country 2 is
// reported as 4 (bit 2) while bit 0 or 7 is set. Bit 5 alone reports 0, and only bit 7 ends up in
// the wait word (0x80).
TEST(BusyStateTest, HostReportsItsPlayerBusyBitsAsItsCountrysWaitWord) {
    World w(Role::Host, 2);
    w.sim->ResetBusyState();
    RunSteps(w, {
                    {3, 0, 0x000, {"WaitMask(0)"}, {"PanelWaitMask(0)"}},
                    {0, 1, 0x001, {"WaitMask(4)"}, {"PanelWaitMask(4)"}},
                    {5, 1, 0x021, {"WaitMask(4)"}, {"PanelWaitMask(4)"}},
                    {0, 0, 0x020, {"WaitMask(0)"}, {"PanelWaitMask(0)"}},
                    {7, 1, 0x0A0, {"WaitMask(4)"}, {"PanelWaitMask(4)"}},
                });
    EXPECT_EQ(w.sim->GetPlayerWaitWord(2), 0x80);
    EXPECT_EQ(w.sim->IsBusy(), 1);
}

// The client mask keeps bits 0 and 6 but not 3, 5 or 8. It sends WaitState(0,1) only when it goes
// from idle to busy and WaitState(0,0) only when it becomes idle, and never touches a wait word.
TEST(BusyStateTest, ClientKeepsOnlyPlayerBusyBitsAndSendsOnlyChangesOfIdleness) {
    World w(Role::Client, 1);
    w.sim->ResetBusyState();
    RunSteps(w, {
                    {5, 1, 0x000, {}, {}},  // bit 3 goes, bit 5 is not a client's
                    {0, 1, 0x001, {"WaitState(0,1)"}, {}},
                    {6, 1, 0x041, {}, {}},
                    {0, 0, 0x040, {}, {}},
                    {8, 1, 0x040, {}, {}},
                    {6, 0, 0x000, {"WaitState(0,0)"}, {}},
                    {7, 0, 0x000, {}, {}},
                });
    for (int n = 0; n < kParticipantSlots; ++n) EXPECT_EQ(w.sim->GetPlayerWaitWord(n), 0);
}

// With no country or with country 200 the busy bits still change, but no wait word does; the host
// still sends WaitMask(0). A bit outside 0 to 31 leaves the mask alone and writes one log line.
TEST(BusyStateTest, APlayerWithoutCountryOrABitOutsideTheMaskTouchesNoWaitWord) {
    World w(Role::Host, rules::kNoCountry);
    w.sim->SetBusyBit(0, 1);
    EXPECT_EQ(w.sim->GetBusyMask(), 0x9u);
    for (int n = 0; n < kParticipantSlots; ++n) EXPECT_EQ(w.sim->GetPlayerWaitWord(n), 0);
    EXPECT_EQ(w.session.sent.back(), "WaitMask(0)");

    World far(Role::Host, 200);
    far.sim->SetBusyBit(6, 1);
    EXPECT_EQ(far.sim->GetBusyMask(), 0x48u);

    for (int bit : {-1, 32, 1000}) {
        const std::size_t logged = w.log.size();
        w.sim->SetBusyBit(bit, 1);
        EXPECT_EQ(w.sim->GetBusyMask(), 0x9u);
        EXPECT_EQ(w.log.size(), logged + 1);
    }
}

TEST(BusyStateTest, ParticipantWaitsHoldTheHostAndAreReportedBySlotCountry) {
    World w(Role::Host, 0);
    w.sim->ResetBusyState();
    // A slot's value is its country plus 1, so 3 names country 2 and 6 names country 5.
    w.session.slotValues[1] = 3;  // slot 1 plays country 2
    w.session.slotValues[4] = 6;  // slot 4: the second spectator

    struct Case {
        int slot;
        int on;
        std::uint32_t combined;
        std::uint16_t reported;
    };
    // Slot n sets bit 31 - n of the combined word: slot 1 gives 0x40000000 and slot 4 gives
    // 0x08000000. Countries 2 and 5 are reported as 0x04 and 0x20, together 0x24.
    const Case cases[] = {
        {1, 1, 0x40000000, 0x04},
        {4, 1, 0x48000000, 0x24},
        {1, 0, 0x08000000, 0x20},
        {4, 0, 0x00000000, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " on " << c.on);
        w.session.sent.clear();
        w.events.events.clear();
        w.sim->SetPlayerWait(c.slot, 0, c.on);
        EXPECT_EQ(w.sim->GetCombinedWaitWord(), c.combined);
        EXPECT_EQ(w.sim->IsPlayerWaiting(c.slot), c.on);
        EXPECT_EQ(w.session.sent, Strings{"WaitMask(" + std::to_string(c.reported) + ")"});
        EXPECT_EQ(w.events.events, Strings{"PanelWaitMask(" + std::to_string(c.reported) + ")"});
    }
    EXPECT_EQ(w.sim->IsBusy(), 1);  // bit 3 still holds
    // Slots with a valid country log nothing.
    EXPECT_TRUE(w.log.empty());
}

// The mask that goes to every participant holds everybody who waits at once: the host's own
// country beside the waiting participants, whichever of them changed last.
TEST(BusyStateTest, TheMaskSentToAllHoldsTheHostAndTheParticipantsTogether) {
    World w(Role::Host, 0);
    w.sim->ResetBusyState();
    w.session.slotValues[1] = 3;  // slot 1 plays country 2
    w.session.slotValues[2] = 4;  // slot 2 plays country 3
    w.sim->SetBusyBit(3, 0);
    const auto sentLast = [&] { return w.session.sent.back(); };
    // WaitMask(1) is the host's country 0, bit 0.
    w.sim->SetBusyBit(0, 1);  // the host's player opens a dialog
    EXPECT_EQ(sentLast(), "WaitMask(1)");
    w.sim->SetPlayerWait(1, 0, 1);
    // 5 = country 0 (1) + country 2 (4); 13 adds country 3 (8).
    EXPECT_EQ(sentLast(), "WaitMask(5)");
    w.sim->SetPlayerWait(2, 0, 1);
    EXPECT_EQ(sentLast(), "WaitMask(13)");
    w.sim->SetBusyBit(7, 1);  // a further bit of the host changes nothing of the others
    EXPECT_EQ(sentLast(), "WaitMask(13)");
    w.sim->SetBusyBit(0, 0);
    w.sim->SetBusyBit(7, 0);
    // Only after both of the host's bits are cleared does its bit leave the mask: 13 - 1 = 12.
    EXPECT_EQ(sentLast(), "WaitMask(12)");
    w.sim->SetPlayerWait(1, 0, 0);
    EXPECT_EQ(sentLast(), "WaitMask(8)");
    EXPECT_EQ(w.events.events.back(), "PanelWaitMask(8)");
}

TEST(BusyStateTest, WaitsOfSlotsOutsideTheTableOrWithoutACountryTouchNoWaitWord) {
    World w(Role::Host, 0);
    w.session.slotValues[2] = 0;  // empty slot: value 0 would name word -1
    w.session.slotValues[3] = 9;  // no such participant
    w.sim->SetPlayerWait(2, 0, 1);
    // The wait is still kept in the combined word: slot 2 sets bit 29 (0x20000000) and slot 3 bit
    // 28. Only the per-country report skips them.
    EXPECT_EQ(w.sim->GetCombinedWaitWord(), 0x20000000u);
    w.sim->SetPlayerWait(3, 0, 1);
    EXPECT_EQ(w.sim->GetCombinedWaitWord(), 0x30000000u);
    for (int n = 0; n < kParticipantSlots; ++n) EXPECT_EQ(w.sim->GetPlayerWaitWord(n), 0);
    EXPECT_EQ(w.log.size(), 2u);
    // The end of such a wait is the same event: one line for both.
    w.sim->SetPlayerWait(2, 0, 0);
    w.sim->SetPlayerWait(3, 0, 0);
    EXPECT_EQ(w.sim->GetCombinedWaitWord(), 0u);
    EXPECT_EQ(w.log.size(), 2u);
    w.sim->SetPlayerWait(3, 0, 1);
    EXPECT_EQ(w.log.size(), 3u) << "the next wait is the next event";
    w.sim->SetPlayerWait(3, 0, 0);

    // Slots outside 0 to 5 change neither the combined word nor any wait word.
    for (int slot : {-1, 6, 31, 255}) {
        w.sim->SetPlayerWait(slot, 0, 1);
        EXPECT_EQ(w.sim->IsPlayerWaiting(slot), 0);
    }
    EXPECT_EQ(w.sim->GetCombinedWaitWord(), 0u);
    EXPECT_EQ(w.sim->GetPlayerWaitWord(6), 0);
    EXPECT_EQ(w.sim->GetPlayerWaitWord(-1), 0);

    // Reset clears every wait and restores the initial busy mask.
    w.sim->ResetBusyState();
    EXPECT_EQ(w.sim->GetCombinedWaitWord(), 0u);
    EXPECT_EQ(w.sim->GetBusyMask(), kInitialBusyMask);
}

// Only single play and a host with both a session and a connection count as journal host. Slot
// countries follow the slot values on a client: value 4 gives 3, while value 0, a slot outside the
// table, or single play gives 0xFF.
TEST(BusyStateTest, SessionQueriesFollowThePlayKindAndTheConnection) {
    struct Case {
        const char* name;
        Role role;
        bool session;
        bool connection;
        int host;
    };
    const Case cases[] = {
        {"single", Role::Single, false, false, 1},
        {"host", Role::Host, true, true, 1},
        {"client", Role::Client, true, true, 0},
        {"network, no session", Role::Host, false, false, 0},
        {"network, no connection", Role::Host, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(c.role, 0);
        if (!c.session) w.sim->SetSession(nullptr);
        w.session.connection = c.connection;
        EXPECT_EQ(w.sim->IsJournalHost(), c.host);
        EXPECT_EQ(w.sim->IsSinglePlay() != 0, c.role == Role::Single);
    }

    World net(Role::Client, 1);
    net.session.slotValues[2] = 4;
    net.session.slotValues[3] = 0;
    EXPECT_EQ(net.sim->GetPlayerSlotCountry(0), 0);
    EXPECT_EQ(net.sim->GetPlayerSlotCountry(2), 3);
    EXPECT_EQ(net.sim->GetPlayerSlotCountry(3), 0xFF);
    EXPECT_EQ(net.sim->GetPlayerSlotCountry(6), 0xFF);
    EXPECT_EQ(net.sim->GetPlayerSlotCountry(-1), 0xFF);
    World single(Role::Single, 1);
    EXPECT_EQ(single.sim->GetPlayerSlotCountry(0), 0xFF);
}

// Single play returns 1 and reports nothing. A client returns 1 when the send result is 0 and 0
// when it is 3, and the string is recorded either way. A host's ReportWaitState sends its current
// mask.
TEST(BusyStateTest, BusyChangesAndWaitReportsAreSentOnlyInNetworkPlay) {
    World single(Role::Single, 0);
    EXPECT_EQ(single.sim->SendBusyChange(0, 1), 1);
    single.sim->ReportWaitState();
    EXPECT_TRUE(single.events.events.empty());

    World client(Role::Client, 1);
    client.session.sendResult = 0;
    EXPECT_EQ(client.sim->SendBusyChange(6, 1), 1);
    client.session.sendResult = 3;
    EXPECT_EQ(client.sim->SendBusyChange(6, 0), 0);
    EXPECT_EQ(client.session.sent, (Strings{"WaitState(6,1)", "WaitState(6,0)"}));

    World host(Role::Host, 1);
    host.sim->SetPlayerWait(0, 0, 1);  // slot 0 plays country 0
    host.session.sent.clear();
    host.sim->ReportWaitState();
    EXPECT_EQ(host.session.sent, Strings{"WaitMask(1)"});
}

}  // namespace
}  // namespace zv::sim
