/*
 * Feeds random byte streams to the simulation's command, order and order-part entry points and
 * checks that none of them fails or strays outside the bytes it was handed. Garbage draws
 * everything from one seeded Mersenne Twister, so each test replays the same streams on every run.
 * Records writes records as two-byte little-endian words, and Walked puts a four-byte length in
 * front that may be wrong. The first two tests run each stream on two identical worlds and compare
 * table hashes every round. The third checks the host's incoming buffer, and the last checks
 * escaped log output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "rules/context/TableDirectory.h"
#include "simulation/CommandInterpreter.h"
#include "simulation/OrderTranslation.h"
#include "simulation/tests/PlayTableHashes.h"
#include "simulation/tests/SimTestSupport.h"

namespace zv::sim {
namespace {

using testing::Bytes;
using testing::Role;
using testing::LiveHash;
using testing::ShadowHash;
using testing::World;

// Random records: mostly known opcodes with random fields (troops near the table's ends,
// countries, hexes and formations both valid and not), some unknown opcodes and loose bytes.
class Garbage {
  public:
    // The seed fixes the whole sequence; each test passes its own constant so a failing round
    // reproduces.
    explicit Garbage(std::uint32_t seed) : rng_(seed) {}

    // Each record is its opcode followed by two-byte fields up to the size the matching size
    // lookup reports; a size of 0 is treated as 2, so only the opcode is written.
    Bytes Records(bool orders, std::size_t count) {
        static const std::uint16_t kOrders[] = {15, 26, 27, 35, 37, 39, 42, 44, 46};
        static const std::uint16_t kCommands[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13,
                                                  14, 15, 16, 17, 20, 22, 25, 26, 28, 29, 30, 31,
                                                  32, 33, 34, 36, 38, 40, 41, 43, 45, 46};
        Bytes out;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint16_t op;
            // Eight draws in ten take a listed opcode and the other two a raw 16-bit value, which
            // may or may not be known.
            const int pick = Below(10);
            if (pick < 8) {
                op = orders ? kOrders[Below(std::size(kOrders))]
                            : kCommands[Below(std::size(kCommands))];
            } else {
                op = static_cast<std::uint16_t>(rng_());
            }
            // orders picks the size table that matches the opcode list it drew from.
            const std::uint32_t size = orders ? OrderRecordSize(op) : CommandRecordSize(op);
            out.push_back(static_cast<std::uint8_t>(op));
            out.push_back(static_cast<std::uint8_t>(op >> 8));
            // Fields fill from offset 2 in steps of two, so a size of 6 gives words at offsets 2
            // and 4.
            for (std::uint32_t b = 2; b < (size ? size : 2); b += 2) {
                const std::uint16_t v = Field();
                out.push_back(static_cast<std::uint8_t>(v));
                out.push_back(static_cast<std::uint8_t>(v >> 8));
            }
            // About one record in twenty is followed by a stray byte, which shifts every later
            // record off its expected boundary.
            if (Below(20) == 0) out.push_back(static_cast<std::uint8_t>(rng_()));
        }
        return out;
    }

    // A walked buffer whose length may lie, cut records or overrun the bytes.
    Bytes Walked(bool orders) {
        // Below(40) may return 0, which gives a buffer holding only the length header.
        Bytes body = Records(orders, Below(40));
        Bytes out(4 + body.size(), 0);
        std::copy(body.begin(), body.end(), out.begin() + 4);
        // The honest length counts the header too, so it is 4 plus the body size.
        std::uint32_t length = static_cast<std::uint32_t>(out.size());
        // Cases 0 to 2 (half the draws) make the length lie; cases 3 to 5 keep it honest.
        switch (Below(6)) {
            case 0:
                length = static_cast<std::uint32_t>(rng_());
                break;
            case 1:
                // Cuts one to three bytes so the last record ends early, e.g. 20 becomes 17, 18 or
                // 19.
                length = length > 3 ? length - 1 - Below(3) : length;
                break;
            case 2:
                // Claims one to eight bytes more than the buffer holds.
                length += 1 + Below(8);
                break;
            default:
                break;
        }
        rules::WriteU32(out.data(), 0, length);
        return out;
    }

    // n must not be zero, because % 0 is undefined.
    std::uint32_t Below(std::size_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  private:
    // A third of the fields come from the edge list, a third have both bytes below 64, and a third
    // are fully random.
    std::uint16_t Field() {
        static const std::uint16_t kEdges[] = {0,    1,      2,      3,      4,      5,     6,
                                               7,    159,    160,    254,    255,    256,   0xFF,
                                               0xFE, 0x3F3F, 0x4040, 0xFFFF, 0x8000, 0x00FF};
        switch (Below(3)) {
            case 0:
                return kEdges[Below(std::size(kEdges))];
            case 1:
                return static_cast<std::uint16_t>(Below(64) | (Below(64) << 8));
            default:
                return static_cast<std::uint16_t>(rng_());
        }
    }

    std::mt19937 rng_;
};

constexpr int kRounds = 150;

// Garbage is executed on two identical worlds: beyond not crashing under the sanitizers, every
// byte it reads must be one of its own, so both worlds must end each round identical.
TEST(HostileInputTest, RandomJournalsNeverReachPastTheirBytes) {
    // Both roles run, each with its own seed, so the two paths see different streams.
    for (Role role : {Role::Single, Role::Client}) {
        World a(role, 1);
        World b(role, 1);
        Garbage g(role == Role::Single ? 11u : 12u);
        for (int i = 0; i < kRounds; ++i) {
            const Bytes journal = g.Walked(false);
            ExecuteCommandList(*a.sim, journal);
            ExecuteCommandList(*b.sim, journal);
            // The same records through the network entry of a client.
            const auto size = static_cast<std::uint32_t>(journal.size() - 4);
            // Any result other than -1 passes.
            EXPECT_NE(a.sim->ExecuteReceivedCommands(journal.data() + 4, size), -1);
            EXPECT_NE(b.sim->ExecuteReceivedCommands(journal.data() + 4, size), -1);
            // ASSERT stops at the first round where the worlds differ and names that round.
            ASSERT_EQ(LiveHash(a.tables), LiveHash(b.tables)) << "round " << i;
        }
    }
}

TEST(HostileInputTest, RandomOrdersNeverReachPastTheirBytes) {
    World a(Role::Single, 0);
    World b(Role::Single, 0);
    Garbage g(21);
    for (int i = 0; i < kRounds; ++i) {
        const Bytes orders = g.Walked(true);
        // Every stream must translate with a result of 1, lying lengths included.
        EXPECT_EQ(TranslateOrders(*a.sim, orders), 1);
        EXPECT_EQ(TranslateOrders(*b.sim, orders), 1);
        ASSERT_EQ(ShadowHash(a.tables), ShadowHash(b.tables)) << "round " << i;
        // Both journals are reset together on rounds 9, 19, 29 and so on, which keeps the two
        // worlds in step.
        if (i % 10 == 9) {
            a.sim->ResetCommandJournal();
            b.sim->ResetCommandJournal();
        }
    }
}

TEST(HostileInputTest, RandomOrderPartsAtTheHostAreEitherKeptWholeOrDropped) {
    World w(Role::Host, 0);
    w.session.slotValues[2] = 3;
    Garbage g(31);
    for (int i = 0; i < kRounds; ++i) {
        const Bytes part = g.Records(true, g.Below(12));
        // Usually a slot from 0 to 7. One draw in ten takes kResetOrderPart, and one in ten a
        // random slot below 2^20; when both fire, the later one wins.
        std::uint32_t slot = g.Below(8);
        if (g.Below(10) == 0) slot = kResetOrderPart;
        if (g.Below(10) == 0) slot = static_cast<std::uint32_t>(g.Below(1u << 20));
        const std::uint32_t before = w.sim->GetIncomingLength();
        w.sim->ReceiveOrderPart(slot, part.data(), static_cast<std::uint32_t>(part.size()));
        const std::uint32_t after = w.sim->GetIncomingLength();
        // Four outcomes are accepted: the buffer emptied, the part refused, the part appended as
        // it is, or the part appended with four extra bytes. Anything else would mean a part was
        // kept in pieces.
        EXPECT_TRUE(after == 0 || after == before || after == before + part.size() ||
                    after == before + part.size() + 4);
        EXPECT_LE(after, kJournalBytes + 4);
        // Roughly one round in four processes and flushes, so later parts arrive at both empty and
        // partly filled buffers.
        if (g.Below(4) == 0) {
            w.sim->ProcessIncomingOrders();
            w.sim->FlushCommandJournal();
        }
    }
}

// Without a log of its own the simulation writes its lines to the error output, a control byte
// of a name they quote shown escaped.
TEST(SimulationLog, ALineToTheErrorOutputShowsItsControlBytesEscaped) {
    rules::TableDirectory tables;
    Simulation sim(tables, SimulationEnv{});
    ::testing::internal::CaptureStderr();
    // The tab, ESC and DEL bytes must each come out as \x and two hex digits, while the printable
    // bytes between them pass through unchanged.
    sim.Log("troop A\tB\x1b[2J\x7f");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "simulation: troop A\\x09B\\x1b[2J\\x7f\n");
}

}  // namespace
}  // namespace zv::sim
