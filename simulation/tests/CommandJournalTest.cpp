/*
 * Exercises the simulation's command journal end to end: local orders are appended, filed or sent
 * as order parts, gathered per participant slot, translated into commands by
 * ProcessIncomingOrders, then executed and, on a host, sent out by FlushCommandJournal. The
 * awaiting-orders busy bit ties these calls together: a step may only be translated once it is
 * clear, and translation sets it again. Clients execute a received journal and answer with
 * ExecuteThinkEnd. Several tests drive the calls from a second thread to check which buffer a
 * write lands in and that receivers never wait on a running step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "simulation/ClockStep.h"
#include "simulation/CommandRecords.h"
#include "simulation/Simulation.h"
#include "simulation/tests/SimTestSupport.h"

namespace zv::sim {
namespace {

using rules::CountryRecord;
using testing::Bytes;
using testing::Record;
using testing::RecordSink;
using testing::Role;
using testing::World;

// Mask of the awaiting-orders busy bit, tested to see whether the current step still waits for
// order parts.
constexpr std::uint32_t kBit8 = 1u << kBusyAwaitingOrders;

// Orders that need no troops: an alliance proposal (translated into command 43).
Bytes Proposal(std::uint8_t proposer) {
    // Builds one alliance proposal order from the given proposer to player 1; the first test shows
    // that such an order takes 8 bytes.
    return Record([&](RecordSink& s) {
        BuildOrder<AllianceProposalOrder>(s, {proposer, 1, kAllianceConclude});
    });
}

// Walks a command journal record by record and counts the records with the given opcode, e.g. a
// 24-byte journal of three 8-byte proposal commands yields 3.
int CountOpcodes(std::span<const std::uint8_t> records, std::uint16_t opcode) {
    int n = 0;
    std::uint32_t pos = 0;
    while (pos + 2 <= records.size()) {
        const std::uint16_t op = rules::ReadU16(records.data(), pos);
        const std::uint32_t size = CommandRecordSize(op);
        if (op == opcode) ++n;
        // A size of 0 still moves on by the 2 opcode bytes, so the loop ends even on an opcode
        // whose record size is unknown.
        pos += size ? size : 2;
    }
    return n;
}

// Counts exact matches only, so "MapRedraw" does not match a longer event name.
int Count(const std::vector<std::string>& events, const std::string& name) {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
}

TEST(CommandJournalTest, SinglePlayTranslatesTheLocalOrdersOfTheStepAndExecutesThem) {
    World w(Role::Single, 1);
    Simulation& sim = *w.sim;
    sim.ResetBusyState();
    // Clearing the not-started bit lets ProcessIncomingOrders run a step.
    sim.SetBusyBit(kBusyNotStarted, 0);

    BuildOrder<AllianceProposalOrder>(sim, {0, 1, kAllianceConclude});
    sim.SendGatheredOrders();  // single play keeps the orders for the step
    // In single play the orders stay in the local buffer, and this step translates them.
    ASSERT_EQ(sim.LocalOrders().size(), 8u);

    sim.ProcessIncomingOrders();
    EXPECT_TRUE(sim.LocalOrders().empty());
    EXPECT_EQ(sim.GetIncomingLength(), 0u);
    // After translation the only busy bit left is the awaiting-orders bit, which holds the next
    // step until this one is flushed.
    EXPECT_EQ(sim.GetBusyMask(), kBit8);
    const Bytes expected = Record([](RecordSink& s) {
        WriteCommand(s, AllianceProposalCommand{0, 1, 0});
    });
    ASSERT_EQ(sim.OutgoingCommands().size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sim.OutgoingCommands().begin()));

    WriteCommand(sim, RefreshCommand{});
    sim.FlushCommandJournal();
    // Flushing clears the awaiting bit in single play, since there are no other parts to wait for.
    EXPECT_EQ(sim.GetBusyMask(), 0u);
    EXPECT_TRUE(sim.OutgoingCommands().empty());
    // The execution buffer's leading 32-bit length is 0 once the journal has run.
    EXPECT_EQ(rules::ReadU32(sim.ExecutionBuffer().data(), 0), 0u);
    // Player 1 is asked, then the refresh redraws.
    EXPECT_EQ(w.events.events,
              (std::vector<std::string>{"AllianceProposal(0,1,0)", "MapRedraw", "GraspRebuild"}));
    // Single play sends nothing through the session.
    EXPECT_TRUE(w.session.sent.empty());
}

TEST(CommandJournalTest, AppendsThatWouldOverflowABufferAreRefusedWhole) {
    World w;
    Simulation& sim = *w.sim;
    // Leaves exactly 6 bytes free in the order buffer.
    const Bytes big(kJournalBytes - 6, 0);
    ASSERT_EQ(sim.AppendOrder(big.data(), static_cast<std::uint32_t>(big.size())), 1);
    EXPECT_EQ(BuildOrder<ClearOrdersOrder>(sim, {1}), 1);  // 4 bytes: 2 left
    EXPECT_EQ(BuildOrder<ClearOrdersOrder>(sim, {2}), 0);
    // The refused order added nothing, not even part of itself.
    EXPECT_EQ(sim.LocalOrders().size(), kJournalBytes - 2);
    EXPECT_EQ(sim.LocalOrders()[kJournalBytes - 3], 0);  // the last accepted order's troop

    ASSERT_EQ(sim.AppendCommand(big.data(), static_cast<std::uint32_t>(big.size())), 1);
    EXPECT_EQ(WriteCommand(sim, AttackCommand{1, 2}), 1);  // 6 bytes: exactly full
    EXPECT_EQ(WriteCommand(sim, Nothing28Command{}), 0);
    EXPECT_EQ(sim.OutgoingCommands().size(), kJournalBytes);
    // Expects one log line for each of the two refused appends.
    EXPECT_EQ(w.log.size(), 2u);
}

TEST(CommandJournalTest, HostGathersOnePartPerOccupiedSlotBeforeTheNextStep) {
    World w(Role::Host, 0);
    Simulation& sim = *w.sim;
    // Second argument is the bit's new value; here the step starts out waiting for parts.
    sim.SetBusyBit(kBusyAwaitingOrders, 1);
    const Bytes a = Proposal(0);
    Bytes b = Proposal(1);
    const Bytes c = Proposal(2);
    b.insert(b.end(), c.begin(), c.end());

    sim.ReceiveOrderPart(1, b.data(), static_cast<std::uint32_t>(b.size()));
    // With only slot 1's part in, the step still waits, and the length has no 4-byte header yet.
    EXPECT_NE(sim.GetBusyMask() & kBit8, 0u);
    EXPECT_EQ(sim.GetIncomingLength(), b.size());
    EXPECT_TRUE(sim.IsOrderPartReceived(1));

    sim.ReceiveOrderPart(0, a.data(), static_cast<std::uint32_t>(a.size()));
    EXPECT_EQ(sim.GetBusyMask() & kBit8, 0u);
    // Completing the step adds 4 to the length: with parts of 8 and 16 bytes it becomes 28.
    EXPECT_EQ(sim.GetIncomingLength(), a.size() + b.size() + 4);
    const auto buffer = sim.IncomingOrderBuffer();
    // The parts start at offset 4 and sit in arrival order, slot 1 before slot 0.
    EXPECT_TRUE(std::equal(b.begin(), b.end(), buffer.begin() + 4));
    EXPECT_TRUE(std::equal(a.begin(), a.end(), buffer.begin() + 4 + b.size()));

    // The step translates both parts in arrival order.
    sim.ProcessIncomingOrders();
    const auto out = sim.OutgoingCommands();
    // Three proposal commands of 8 bytes each; the proposer's 16-bit value is at offset 2 of each
    // record.
    ASSERT_EQ(out.size(), 24u);
    EXPECT_EQ(rules::ReadU16(out.data(), 2), 1);  // slot 1's part first
    EXPECT_EQ(rules::ReadU16(out.data(), 10), 2);
    EXPECT_EQ(rules::ReadU16(out.data(), 18), 0);  // then the host's
    EXPECT_EQ(sim.GetIncomingLength(), 0u);
    EXPECT_FALSE(sim.IsOrderPartReceived(0));
    // Translation clears the gathered parts and the received flags, and it sets the awaiting bit
    // for the next step.
    EXPECT_NE(sim.GetBusyMask() & kBit8, 0u);
}

// A participant that leaves before sending its part: the step's parts are complete with the
// others', so the host's clock does not wait for ever; with nothing received yet, nothing is.
TEST(CommandJournalTest, AParticipantLeavingCompletesTheStepsOrderParts) {
    World w(Role::Host, 0);
    Simulation& sim = *w.sim;
    const Bytes part = Proposal(0);
    const auto n = static_cast<std::uint32_t>(part.size());
    sim.SetBusyBit(kBusyAwaitingOrders, 1);
    w.session.slotValues[1] = 0;  // slot 1 has left
    // With no part received yet, a departed slot does not complete the step.
    sim.RecheckOrderParts();
    EXPECT_EQ(sim.GetIncomingLength(), 0u);
    EXPECT_NE(sim.GetBusyMask() & kBit8, 0u);

    w.session.slotValues[1] = 2;
    sim.ReceiveOrderPart(0, part.data(), n);
    sim.RecheckOrderParts();  // slot 1 is still there
    EXPECT_EQ(sim.GetIncomingLength(), n);
    EXPECT_NE(sim.GetBusyMask() & kBit8, 0u);
    w.session.slotValues[1] = 0;
    sim.RecheckOrderParts();
    // Once slot 1 has gone, slot 0's part alone completes the step and the 4-byte header is added.
    EXPECT_EQ(sim.GetIncomingLength(), n + 4);
    EXPECT_EQ(sim.GetBusyMask() & kBit8, 0u);
    // A late part changes nothing more.
    sim.ReceiveOrderPart(1, part.data(), n);
    // The step is already complete, so the late part is not appended.
    EXPECT_EQ(sim.GetIncomingLength(), n + 4);
}

// The host tells the participants the speed its clock runs at: once a game, then each change,
// held to 0-5; nobody else tells it, and a send that failed is tried again.
TEST(CommandJournalTest, OnlyTheHostSharesItsGameSpeedAndOnlyWhenItChanges) {
    // Clock host whose reported game speed the test sets before each tick.
    class SpeedHost : public ClockHost {
      public:
        std::optional<int> GetGameSpeed() override { return speed; }
        int speed = 0;
    };
    struct Case {
        Role role;
        std::vector<std::string> sent;
    };
    // Only the host sends GameSpeed messages; single and client roles are expected to send none.
    const Case cases[] = {
        {Role::Single, {}},
        {Role::Client, {}},
        {Role::Host,
         {"GameSpeed(3)", "GameSpeed(1)", "GameSpeed(5)", "GameSpeed(5)", "GameSpeed(2)",
          "GameSpeed(2)"}},
    };
    for (const Case& c : cases) {
        World w(c.role, 0);
        SpeedHost host;
        ClockStep clock(*w.sim, &host);
        // The repeated 3 must not be resent, and 9 is expected to be reported as 5.
        for (int speed : {3, 3, 1, 9, 5}) {
            host.speed = speed;
            clock.RealTimeTick(1);
        }
        // A new game tells it again.
        w.sim->ResetCommandJournal();
        clock.RealTimeTick(1);
        // A negative send result makes the session report failure, so the speed of 2 is expected
        // to be sent again on a later tick.
        w.session.sendResult = -1;
        host.speed = 2;
        clock.RealTimeTick(1);
        w.session.sendResult = 0;
        clock.RealTimeTick(1);
        clock.RealTimeTick(1);
        std::vector<std::string> speeds;
        for (const std::string& m : w.session.sent) {
            if (m.rfind("GameSpeed", 0) == 0) speeds.push_back(m);
        }
        EXPECT_EQ(speeds, c.sent) << static_cast<int>(c.role);
    }
}

// The host's orders of a step whose parts are already complete (a participant left) stay in its
// order buffer and go with the next step's part.
TEST(CommandJournalTest, TheHostsOrdersForACompleteStepWaitForTheNext) {
    World w(Role::Host, 0);
    Simulation& sim = *w.sim;
    const Bytes first = Proposal(0);
    const Bytes late = Proposal(1);
    sim.SetBusyBit(kBusyAwaitingOrders, 1);
    // Slot 1 has left, so slot 0's part alone completes the step.
    w.session.slotValues[1] = 0;
    ASSERT_TRUE(sim.ReceiveOrderPart(0, first.data(), static_cast<std::uint32_t>(first.size())));
    ASSERT_EQ(sim.GetBusyMask() & kBit8, 0u) << "the step's parts are complete";

    sim.AppendOrder(late.data(), static_cast<std::uint32_t>(late.size()));
    // The step is complete, so the host's new orders cannot join it and remain in its local
    // buffer.
    sim.SendGatheredOrders();
    EXPECT_EQ(sim.GetIncomingLength(), first.size() + 4) << "the complete step takes nothing more";
    const auto kept = sim.LocalOrders();
    ASSERT_EQ(kept.size(), late.size());
    EXPECT_TRUE(std::equal(late.begin(), late.end(), kept.begin()));

    // The next step's part carries them.
    sim.ProcessIncomingOrders();
    sim.SendGatheredOrders();
    // After the next translation the kept orders become slot 0's part; slot 1 is still gone, so
    // the part completes the step at once (+4).
    EXPECT_EQ(sim.GetIncomingLength(), late.size() + 4);
    EXPECT_TRUE(sim.LocalOrders().empty());
}

TEST(CommandJournalTest, BadOrderPartsAreDroppedAndChangeNothing) {
    World w(Role::Host, 0);
    Simulation& sim = *w.sim;
    const Bytes part = Proposal(0);
    const auto n = static_cast<std::uint32_t>(part.size());
    sim.SetBusyBit(kBusyAwaitingOrders, 1);

    struct Case {
        const char* name;
        std::uint32_t slot;
        const std::uint8_t* data;
        std::uint32_t size;
    };
    const Bytes huge(kJournalBytes + 1, 0);
    // Slots outside the participant range, a part larger than the buffer, and a non-zero size with
    // no data.
    const Case bad[] = {
        {"slot 6", 6, part.data(), n},
        {"slot 0xFFFE", 0xFFFE, part.data(), n},
        {"slot 0x10000", 0x10000, part.data(), n},
        {"larger than the buffer", 0, huge.data(), static_cast<std::uint32_t>(huge.size())},
        {"no data", 0, nullptr, 8},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        const std::size_t logged = w.log.size();
        sim.ReceiveOrderPart(c.slot, c.data, c.size);
        EXPECT_EQ(sim.GetIncomingLength(), 0u);
        for (int s = 0; s < kParticipantSlots; ++s) EXPECT_FALSE(sim.IsOrderPartReceived(s));
        EXPECT_NE(sim.GetBusyMask() & kBit8, 0u);
        // Each rejected part leaves exactly one log line and leaves the buffer, flags and awaiting
        // bit as they were.
        EXPECT_EQ(w.log.size(), logged + 1);
    }

    // A second part of one slot in the same step, and a part after the last one.
    sim.ReceiveOrderPart(0, part.data(), n);
    // A second part from the same slot in one step is dropped, so the length stays at n.
    sim.ReceiveOrderPart(0, part.data(), n);
    EXPECT_EQ(sim.GetIncomingLength(), n);
    sim.ReceiveOrderPart(1, part.data(), n);
    EXPECT_EQ(sim.GetIncomingLength(), 2 * n + 4);
    // Slot 2's part arrives after slots 0 and 1 already completed the step, so it is dropped.
    sim.ReceiveOrderPart(2, part.data(), n);
    EXPECT_EQ(sim.GetIncomingLength(), 2 * n + 4);
    // Besides one line per bad case, the duplicate part and the late part each logged one line.
    EXPECT_EQ(w.log.size(), std::size(bad) + 2);

    // A part that fills the buffer to the byte is kept.
    sim.ReceiveOrderPart(kResetOrderPart, nullptr, 0);
    EXPECT_EQ(sim.GetIncomingLength(), 0u);
    const Bytes full(kJournalBytes - n, 0);
    sim.ReceiveOrderPart(0, part.data(), n);
    sim.ReceiveOrderPart(1, full.data(), static_cast<std::uint32_t>(full.size()));
    // n plus kJournalBytes-n fills the buffer exactly; the 4-byte header is not counted against
    // the capacity.
    EXPECT_EQ(sim.GetIncomingLength(), kJournalBytes + 4);
}

TEST(CommandJournalTest, AResetPartDiscardsTheGatheredPartsAndReleasesTheStep) {
    World w(Role::Host, 0);
    Simulation& sim = *w.sim;
    sim.SetBusyBit(kBusyAwaitingOrders, 1);
    const Bytes part = Proposal(0);
    sim.ReceiveOrderPart(0, part.data(), static_cast<std::uint32_t>(part.size()));
    // The reset slot value carries no data and is accepted with a null pointer and size 0.
    sim.ReceiveOrderPart(kResetOrderPart, nullptr, 0);
    EXPECT_EQ(sim.GetIncomingLength(), 0u);
    EXPECT_FALSE(sim.IsOrderPartReceived(0));
    EXPECT_EQ(sim.GetBusyMask() & kBit8, 0u);
    // The byte where the first part would begin is zeroed as well.
    EXPECT_EQ(sim.IncomingOrderBuffer()[4], 0);
}

TEST(CommandJournalTest, SendGatheredOrdersFilesTheHostsOwnPartAndSendsAClientsToTheHost) {
    {
        World w(Role::Host, 0);
        BuildOrder<ClearOrdersOrder>(*w.sim, {3});
        w.sim->SendGatheredOrders();
        EXPECT_TRUE(w.sim->LocalOrders().empty());
        EXPECT_TRUE(w.sim->IsOrderPartReceived(0));
        // The host files its own 4-byte part as slot 0 without a header, because other occupied
        // slots are still missing.
        EXPECT_EQ(w.sim->GetIncomingLength(), 4u);
        EXPECT_TRUE(w.session.sent.empty());
    }
    {
        World w(Role::Client, 1);
        BuildOrder<ClearOrdersOrder>(*w.sim, {3});
        w.sim->SendGatheredOrders();
        EXPECT_TRUE(w.sim->LocalOrders().empty());
        EXPECT_EQ(w.session.sent, (std::vector<std::string>{"GameFromClient(1,4)"}));
        // The payload is the order's bytes: opcode 26 then troop 3, each as a little-endian 16-bit
        // value.
        EXPECT_EQ(w.session.payloads.at(0), (Bytes{26, 0, 3, 0}));
    }
    {
        World w(Role::Client, 1);
        w.sim->SetSession(nullptr);  // network play without a session manager
        BuildOrder<ClearOrdersOrder>(*w.sim, {3});
        w.sim->SendGatheredOrders();
        // Without a session the client still empties its local orders.
        EXPECT_TRUE(w.sim->LocalOrders().empty());
    }
}

TEST(CommandJournalTest, HostFlushSendsTheJournalExecutesItAndReportsTheEnd) {
    World w(Role::Host, 0);
    Simulation& sim = *w.sim;
    sim.SetBusyBit(kBusyNotStarted, 0);
    sim.ProcessIncomingOrders();
    WriteCommand(sim, RefreshCommand{});
    WriteCommand(sim, Nothing28Command{});
    w.session.sent.clear();
    w.events.events.clear();

    sim.FlushCommandJournal();
    ASSERT_GE(w.session.sent.size(), 2u);
    // The journal's 8 bytes are sent first: the refresh record (opcode 17) then opcode 28, each 4
    // bytes.
    EXPECT_EQ(w.session.sent.front(), "GameFromServer(100,8)");
    EXPECT_EQ(w.session.payloads.front(), (Bytes{17, 0, 0, 0, 28, 0, 0, 0}));
    EXPECT_EQ(w.session.sent.back(), "ExecuteThinkEnd");
    EXPECT_EQ(Count(w.events.events, "MapRedraw"), 1);
    // The host keeps waiting for the participants' orders.
    EXPECT_NE(sim.GetBusyMask() & kBit8, 0u);
    // Unlike single play, the host keeps the awaiting bit set after the flush, yet its journal is
    // emptied all the same.
    EXPECT_TRUE(sim.OutgoingCommands().empty());
}

TEST(CommandJournalTest, ClientExecutesAReceivedJournalAndAnswers) {
    World w(Role::Client, 1);
    Simulation& sim = *w.sim;
    const Bytes journal = Record([](RecordSink& s) { WriteCommand(s, RefreshCommand{}); });
    w.session.sendResult = 0;
    // The return value is the session's send result for the ExecuteThinkEnd answer, as the 5 below
    // shows.
    EXPECT_EQ(sim.ExecuteReceivedCommands(journal.data(), 4), 0);
    EXPECT_EQ(Count(w.events.events, "MapRedraw"), 1);
    EXPECT_EQ(w.session.sent.back(), "ExecuteThinkEnd");
    EXPECT_EQ(rules::ReadU32(sim.ExecutionBuffer().data(), 0), 0u);

    w.session.sendResult = 5;
    EXPECT_EQ(sim.ExecuteReceivedCommands(journal.data(), 4), 5);

    // A journal larger than the execution buffer is dropped unexecuted and unanswered.
    const Bytes huge(kJournalBytes + 2, 0);
    w.session.sent.clear();
    w.events.events.clear();
    // -1 marks a refused journal; it leaves exactly one log line.
    EXPECT_EQ(sim.ExecuteReceivedCommands(huge.data(), static_cast<std::uint32_t>(huge.size())),
              -1);
    EXPECT_TRUE(w.session.sent.empty());
    EXPECT_TRUE(w.events.events.empty());
    EXPECT_EQ(w.log.size(), 1u);
}

TEST(CommandJournalTest, NotifyExecuteThinkEndReportsWhetherItWasSent) {
    World w(Role::Client, 1);
    w.session.sendResult = 0;
    // Returns 1 only when the send returns 0; a failed send or a missing session gives 0.
    EXPECT_EQ(w.sim->NotifyExecuteThinkEnd(), 1);
    w.session.sendResult = -1;
    EXPECT_EQ(w.sim->NotifyExecuteThinkEnd(), 0);
    w.sim->SetSession(nullptr);
    EXPECT_EQ(w.sim->NotifyExecuteThinkEnd(), 0);
}

TEST(CommandJournalTest, ResetCommandJournalEmptiesEveryBuffer) {
    World w(Role::Host, 0);
    Simulation& sim = *w.sim;
    BuildOrder<ClearOrdersOrder>(sim, {1});
    WriteCommand(sim, Nothing28Command{});
    const Bytes part = Proposal(0);
    sim.ReceiveOrderPart(0, part.data(), static_cast<std::uint32_t>(part.size()));
    sim.ResetCommandJournal();
    EXPECT_TRUE(sim.LocalOrders().empty());
    EXPECT_TRUE(sim.OutgoingCommands().empty());
    EXPECT_EQ(sim.GetIncomingLength(), 0u);
    EXPECT_FALSE(sim.IsOrderPartReceived(0));
    EXPECT_EQ(sim.IncomingOrderBuffer()[4], 0);
    // Resetting the incoming orders again right after a full reset returns 0.
    EXPECT_EQ(sim.ResetIncomingOrders(), 0);
}

TEST(CommandJournalTest, ACommandFromAnotherThreadDuringAStepGoesOutWithTheNextStep) {
    World w(Role::Single, 0);
    Simulation& sim = *w.sim;
    sim.SetBusyBit(kBusyNotStarted, 0);

    sim.ProcessIncomingOrders();
    WriteCommand(sim, Nothing28Command{});
    // Written between ProcessIncomingOrders and the flush, while the step is running.
    std::thread gui([&] { WriteCommand(sim, RefreshCommand{}); });
    gui.join();
    // The other thread's 4-byte command is held in the gated buffer, away from the step's journal.
    EXPECT_EQ(sim.GetGatedCommandBytes(), 4u);
    EXPECT_EQ(sim.OutgoingCommands().size(), 4u);  // the step's own command only

    sim.FlushCommandJournal();
    // The gated refresh was not executed with this step.
    EXPECT_EQ(Count(w.events.events, "MapRedraw"), 0);
    const Bytes refresh{17, 0, 0, 0};
    ASSERT_EQ(sim.OutgoingCommands().size(), 4u);
    // The flush moves the gated refresh into the emptied journal for the next step.
    EXPECT_TRUE(std::equal(refresh.begin(), refresh.end(), sim.OutgoingCommands().begin()));
    EXPECT_EQ(sim.GetGatedCommandBytes(), 0u);

    // Outside a step, another thread appends straight into the journal.
    std::thread other([&] { WriteCommand(sim, Nothing29Command{}); });
    other.join();
    EXPECT_EQ(sim.OutgoingCommands().size(), 8u);

    sim.ProcessIncomingOrders();
    sim.FlushCommandJournal();
    EXPECT_EQ(Count(w.events.events, "MapRedraw"), 1);
}

TEST(CommandJournalTest, OrdersAppendedWhileStepsRunAreAllTranslatedOnce) {
    World w(Role::Single, 3);
    Simulation& sim = *w.sim;
    sim.SetBusyBit(kBusyNotStarted, 0);
    constexpr int kOrders = 3000;
    std::atomic<bool> done{false};
    // Appends orders concurrently while the main thread keeps running steps, so appends race with
    // translation.
    std::thread gui([&] {
        for (int i = 0; i < kOrders; ++i)
            BuildOrder<AllianceProposalOrder>(sim, {0, 1, kAllianceConclude});
        done = true;
    });
    int translated = 0;
    auto step = [&] {
        sim.ProcessIncomingOrders();
        translated += CountOpcodes(sim.OutgoingCommands(), kCmdAllianceProposal);
        sim.FlushCommandJournal();
    };
    while (!done) step();
    gui.join();
    // Every order must be counted exactly once: none lost between steps and none translated twice.
    step();
    EXPECT_EQ(translated, kOrders);
}

TEST(CommandJournalTest, APartArrivingWhileTheStepTranslatesIsDroppedWithoutWaiting) {
    World w(Role::Host, 0);
    // A log sink that, like one writing to a window, waits for the GUI thread, which just then
    // receives a late order part.
    std::mutex linesMutex;
    std::vector<std::string> lines;
    std::promise<void> partDone;
    std::future<void> partReturned = partDone.get_future();
    std::thread gui;
    bool answeredInTime = false;
    const Bytes late = Proposal(1);
    SimulationEnv env;
    env.events = &w.events;
    env.session = &w.session;
    // Log sink: on the first line it starts a thread that delivers a late part for slot 1, and it
    // waits up to 10 seconds for that call to return while the step is still translating.
    env.log = [&](std::string_view line) {
        bool first = false;
        {
            std::lock_guard lock(linesMutex);
            first = lines.empty();
            lines.emplace_back(line);
        }
        if (!first) return;
        // Captures by reference; the thread is joined only after partReturned has been fulfilled.
        gui = std::thread([&] {
            w.sim->ReceiveOrderPart(1, late.data(), static_cast<std::uint32_t>(late.size()));
            partDone.set_value();
        });
        // If ReceiveOrderPart waited for the running step, this wait would time out and the test
        // would fail.
        answeredInTime =
            partReturned.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    w.sim = std::make_unique<Simulation>(w.tables, std::move(env));
    w.sim->SetPlayerCountry(0);

    // Slot 0's part holds an order that the translation drops with a log line.
    const Bytes bad = Record([](RecordSink& s) { BuildOrder<WithdrawOrder>(s, {0, 9}); });
    w.sim->ReceiveOrderPart(0, bad.data(), static_cast<std::uint32_t>(bad.size()));
    // A null pointer with size 0 is accepted as an empty part and completes the step.
    w.sim->ReceiveOrderPart(1, nullptr, 0);
    ASSERT_EQ(w.sim->GetIncomingLength(), bad.size() + 4);

    w.sim->ProcessIncomingOrders();
    // The late part must have returned before checking that it was dropped.
    partReturned.wait();
    gui.join();
    EXPECT_TRUE(answeredInTime);
    ASSERT_EQ(lines.size(), 2u);
    // The second log line is the receiver's refusal, which mentions that the step is being
    // translated.
    EXPECT_NE(lines[1].find("being translated"), std::string::npos) << lines[1];
    // The late part did not slip into the next step's buffer.
    EXPECT_EQ(w.sim->GetIncomingLength(), 0u);
    EXPECT_FALSE(w.sim->IsOrderPartReceived(1));
    EXPECT_TRUE(w.sim->OutgoingCommands().empty());
}

// The whole way of an alliance: the host's player proposes, the client's player is asked on
// its own program and answers with an order, and both programs end with the same alliance.
TEST(CommandJournalTest, AnAllianceAnswerTravelsBackAsAnOrderAndReachesEveryProgram) {
    World host(Role::Host, 0);
    World client(Role::Client, 1);
    // Runs one host step: the host's part is filed as slot 0 and the client's as slot 1, then the
    // host translates and flushes, and the first payload sent, the journal, is executed by the
    // client.
    auto hostStep = [&](const Bytes& clientPart) {
        host.sim->SendGatheredOrders();  // the host's own part as slot 0
        host.sim->ReceiveOrderPart(1, clientPart.data(),
                                   static_cast<std::uint32_t>(clientPart.size()));
        EXPECT_EQ(host.sim->GetBusyMask() & kBit8, 0u);
        host.sim->ProcessIncomingOrders();
        host.session.payloads.clear();
        host.sim->FlushCommandJournal();
        // The payloads were cleared before the flush, so the first one is the journal.
        const Bytes journal = host.session.payloads.at(0);
        client.sim->ExecuteReceivedCommands(journal.data(),
                                            static_cast<std::uint32_t>(journal.size()));
    };
    for (World* w : {&host, &client}) w->sim->SetBusyBit(kBusyNotStarted, 0);

    BuildOrder<AllianceProposalOrder>(*host.sim, {0, 1, kAllianceConclude});
    hostStep({});
    // The proposal is addressed to player 1, so only the client's program asks its player.
    EXPECT_EQ(Count(host.events.events, "AllianceProposal(0,1,0)"), 0);
    ASSERT_EQ(Count(client.events.events, "AllianceProposal(0,1,0)"), 1);
    // No alliance until the answer comes back.
    EXPECT_EQ(client.Country(0)[CountryRecord::kAllianceMask] & 0x02, 0);

    // The client's player approves; the answer goes out with the client's next part.
    BuildAllianceAnswerOrder(*client.sim, 1, 0, kAllianceConclude, 1);
    client.session.payloads.clear();
    client.sim->SendGatheredOrders();
    ASSERT_EQ(client.session.payloads.size(), 1u);
    host.events.events.clear();
    client.events.events.clear();
    // The client's answer reaches the host as slot 1's part and returns to both programs in the
    // host's journal.
    hostStep(client.session.payloads.at(0));

    for (World* w : {&host, &client}) {
        EXPECT_EQ(w->Country(0)[CountryRecord::kAllianceMask] & 0x02, 0x02);
        EXPECT_EQ(w->Country(1)[CountryRecord::kAllianceMask] & 0x01, 0x01);
    }
    // The host's shadow country table records the alliance too.
    EXPECT_EQ(host.Country(0, rules::TableId::ShadowCountry)[CountryRecord::kAllianceMask] & 0x02,
              0x02);
    // The notice is shown only in the proposer's program, while the client refreshes its camp
    // info.
    EXPECT_EQ(Count(host.events.events, "AllianceAnswerNotice(1)"), 1);  // the proposer's
    EXPECT_EQ(Count(client.events.events, "AllianceAnswerNotice(1)"), 0);
    EXPECT_EQ(Count(client.events.events, "RefreshCampInfo"), 1);
}

// A session whose slot query, like one that takes its own lock and waits for the thread that
// delivers messages, needs the simulation's buffers free while it answers.
class QueryingSession : public testing::FakeSession {
  public:
    std::uint32_t GetSlotValue(int slot) override {
        if (sim) {
            // Kept past the call: a query stuck behind the lock finishes once it is released.
            pending.push_back(std::async(std::launch::async, [this] { sim->GetIncomingLength(); }));
            // If the query does not finish within 2 seconds, the simulation held its buffers
            // during the slot query and the call is counted as blocked.
            if (pending.back().wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
                ++blocked;
            }
        }
        return FakeSession::GetSlotValue(slot);
    }
    Simulation* sim = nullptr;
    int blocked = 0;
    // Kept because a future from std::async waits for its task when destroyed, which would stall
    // GetSlotValue itself.
    std::vector<std::future<void>> pending;
};

TEST(CommandJournalTest, TheSessionIsAskedForItsSlotsWithoutTheBuffersHeld) {
    World w(Role::Host, 0);
    QueryingSession session;
    session.slotValues[0] = 1;
    session.slotValues[1] = 2;
    SimulationEnv env;
    env.events = &w.events;
    env.session = &session;
    env.log = [&](std::string_view line) { w.log.emplace_back(line); };
    w.sim = std::make_unique<Simulation>(w.tables, std::move(env));
    // Queries made during ReceiveOrderPart call back into this simulation from another thread.
    session.sim = w.sim.get();

    const Bytes part = Proposal(0);
    w.sim->ReceiveOrderPart(0, part.data(), static_cast<std::uint32_t>(part.size()));
    w.sim->ReceiveOrderPart(1, part.data(), static_cast<std::uint32_t>(part.size()));
    // Every slot query answered while ReceiveOrderPart was running, so the buffers were not held
    // across it.
    EXPECT_EQ(session.blocked, 0);
    // Both occupied slots delivered a part, so the step completed and gained its 4-byte header.
    EXPECT_EQ(w.sim->GetIncomingLength(), 2 * part.size() + 4);
}

}  // namespace
}  // namespace zv::sim
