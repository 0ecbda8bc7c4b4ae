/*
 * These tests check how journalled order records become outgoing commands. TranslateOrders reads a
 * journal of order records and applies each accepted order to the shadow tables. For each one it
 * writes a command holding the order's bytes under the command's opcode. FlushCommandJournal then
 * runs those commands on the live tables, and the live hash must match the shadow hash. Refused or
 * malformed orders are dropped with one log line and leave the shadow untouched, while
 * ImmediateOrders applies an order straight to the live tables where no game runs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "rules/context/ShadowGameContext.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/Visibility.h"
#include "rules/troops/Supply.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "simulation/OrderTranslation.h"
#include "simulation/tests/PlayTableHashes.h"
#include "simulation/tests/SimTestSupport.h"

namespace zv::sim {
namespace {

using rules::CountryRecord;
using rules::TableId;
using testing::Bytes;
using testing::Journal;
using testing::Record;
using testing::RecordSink;
using testing::Role;
using testing::World;

// Copies the simulation's pending command bytes into a Bytes vector so EXPECT_EQ can compare them
// with a whole expected record.
Bytes Outgoing(Simulation& sim) {
    const auto out = sim.OutgoingCommands();
    return Bytes(out.begin(), out.end());
}

using testing::LiveHash;
using testing::ShadowHash;

// Rebuilds troop occupancy and visibility in a shadow context over the simulation's tables. Tests
// call this before taking the "before" hash, so a later hash difference comes from the order and
// not from these rebuilds.
void PrepareShadow(Simulation& sim) {
    rules::ShadowGameContext shadow(sim.Tables(), sim.ContextEnv());
    shadow.RebuildTroopOccupancy();
    rules::RecomputeVisibility(shadow);
}

// The troop has a running order in both copies.
void GiveOrder(World& w) {
    rules::GameContext live(w.tables);
    rules::SetTroopOrder(live, w.troopA, rules::MakeHexPosition(8, 3), 0xFFFF, 1, 0x0010, 0, 3,
                         rules::MakeHexPosition(3, 4), 4, 9);
    // Runs after the live order is set, so the shadow starts with the same running order as the
    // live tables.
    rules::SnapshotGameBlocks(w.tables);
}

// Packs 1 for both members, row settings (bytes beyond the organisation's choices as well),
// formation 1 with its settings, TroopMode 2.
std::vector<std::uint8_t> SettingsBlock() {
    // Starts from a zeroed block of kSize bytes and fills the six slot entries, each
    // kSlotEntrySize apart. Byte 0 is pack 1 and bytes 1-4 differ per slot (slot 2 gets 12, 22,
    // 32, 42), so a slot or offset mix-up would show in the hashes.
    std::vector<std::uint8_t> block(MemberSettingsBlock::kSize, 0);
    for (int slot = 0; slot < 6; ++slot) {
        std::uint8_t* e = block.data() + MemberSettingsBlock::kSlotEntrySize * slot;
        e[0] = 1;
        e[1] = static_cast<std::uint8_t>(10 + slot);
        e[2] = static_cast<std::uint8_t>(20 + slot);
        e[3] = static_cast<std::uint8_t>(30 + slot);
        e[4] = static_cast<std::uint8_t>(40 + slot);
    }
    // Formation settings get 60 to 64 so they differ from every slot byte.
    for (int i = 0; i < 5; ++i) block[MemberSettingsBlock::kFormationSettings + i] = 60 + i;
    block[MemberSettingsBlock::kFormation] = 1;
    block[MemberSettingsBlock::kTroopMode] = 2;
    return block;
}

// One row of a table-driven test: build prepares the world and records exactly one order into the
// sink, and command is the opcode expected in byte 0 of the output.
struct OrderCase {
    const char* name;
    std::function<void(World&, RecordSink&)> build;
    std::uint16_t command;  // opcode of the command it becomes
};

// For every order: one command with the order's bytes under the command's opcode, a changed
// shadow, and the same change in the live tables once the command has been executed.
TEST(OrderTranslationTest, EachOrderChangesTheShadowAndWritesACommandWithItsValues) {
    const OrderCase cases[] = {
        {"15 target",
         [](World& w, RecordSink& s) {
             BuildOrder<TargetOrder>(s, {w.troopA, rules::MakeHexPosition(6, 3), 5});
         },
         kOpTarget},
        {"26 clear",
         [](World& w, RecordSink& s) {
             GiveOrder(w);
             BuildOrder<ClearOrdersOrder>(s, {w.troopA});
         },
         kOpClearOrders},
        {"27 order with a home hex",
         [](World& w, RecordSink& s) {
             BuildOrder<TroopOrderOrder>(
                 s, {{w.troopA, rules::MakeHexPosition(7, 3), 0xFFFF, 1, 0x0010, 0, 0x12,
                      rules::MakeHexPosition(3, 4), 2, 7}});
         },
         kCmdTroopOrder},
        {"27 order without a home hex after a clear",
         [](World& w, RecordSink& s) {
             GiveOrder(w);
             rules::GameContext live(w.tables);
             // The clear goes into the live tables and is then snapshotted, so both copies have no
             // order when the order without a home hex (0xFFFF) arrives.
             rules::ClearTroopOrders(live, w.troopA);
             rules::SnapshotGameBlocks(w.tables);
             BuildOrder<TroopOrderOrder>(s, {{w.troopA, rules::MakeHexPosition(3, 6), 0xFFFF, 1, 0,
                                              0, 0xFF, 0xFFFF, 0, 0xFF}});
         },
         kCmdTroopOrder},
        {"27 cancel",
         [](World& w, RecordSink& s) {
             GiveOrder(w);
             BuildOrder<TroopOrderOrder>(s,
                                         {{w.troopA, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0, 0xFF}});
         },
         kCmdTroopOrder},
        {"35 settings and supply",
         [](World& w, RecordSink& s) {
             w.Troop(w.troopA).Member(0).SetFuel(1);
             rules::SnapshotGameBlocks(w.tables);
             BuildOrder<MemberSettingsOrder>(s, {w.troopA, 1, SettingsBlock().data()});
         },
         kCmdMemberSettings},
        {"37 formation",
         [](World& w, RecordSink& s) {
             BuildOrder<FormationOrder>(s, {w.troopA, 2});
         },
         kCmdFormation},
        {"39 withdraw",
         [](World& w, RecordSink& s) {
             // The troop is requested first, so that the withdrawal changes something.
             auto* force = reinterpret_cast<rules::ForceRecord*>(
                 w.tables.GetTableBase(TableId::Force) + 2 * rules::kForceRecordSize);
             // Marks the force troop of the record at index 2 with kTroopReinforcement and sets
             // its hex before the snapshot, so both copies hold the request the withdrawal then
             // undoes.
             force->Troop(w.forceTroop).SetFlags(rules::kTroopReinforcement);
             force->Troop(w.forceTroop).SetHex(0x0403);
             rules::SnapshotGameBlocks(w.tables);
             BuildOrder<WithdrawOrder>(s, {w.forceTroop, 1});
         },
         kCmdWithdraw},
        {"42 proposal",
         [](World&, RecordSink& s) {
             BuildOrder<AllianceProposalOrder>(s, {1, 0, 0});
         },
         kCmdAllianceProposal},
        {"44 accepted", [](World&, RecordSink& s) { BuildAllianceAnswerOrder(s, 0, 1, 0, 1); },
         kCmdAllianceChange},
        {"46 place",
         [](World& w, RecordSink& s) {
             BuildOrder<PlaceOrder>(s, {w.forceTroop, 0x0504, 1});
         },
         kOpPlace},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh World per case keeps one case's changes out of the next one's hashes.
        World w(Role::Single, 3);
        RecordSink sink;
        c.build(w, sink);
        // at(0) throws if the case's build recorded no order, so a broken case fails loudly
        // instead of translating nothing.
        const Bytes order = sink.records.at(0);
        // As the clock step does before it translates; the live tables get the same before the
        // journal runs.
        PrepareShadow(*w.sim);
        const std::uint64_t before = ShadowHash(w.tables);

        // One order in, and the return value is 1.
        EXPECT_EQ(TranslateOrders(*w.sim, Journal({order})), 1);
        Bytes expected = order;
        // The command must equal the order byte for byte except byte 0, which holds the low byte
        // of the opcode, so translation may copy but not alter any field.
        expected[0] = static_cast<std::uint8_t>(c.command);
        EXPECT_EQ(Outgoing(*w.sim), expected);
        // The proposal case is exempt because the test does not expect a proposal to change the
        // shadow.
        if (c.command != kCmdAllianceProposal) {
            EXPECT_NE(ShadowHash(w.tables), before);
        }

        // Executing the written command must make the live tables match the shadow; an empty log
        // shows no order was refused.
        w.sim->FlushCommandJournal();
        EXPECT_EQ(LiveHash(w.tables), ShadowHash(w.tables));
        EXPECT_TRUE(w.log.empty());
    }
}

// Troop indices 255, 0xFFFF and 39 all leave the shadow hash unchanged, yet each still yields a
// command.
TEST(OrderTranslationTest, AnOrderTheShadowCannotTakeStillBecomesItsCommand) {
    World w;
    for (std::uint16_t troop : {std::uint16_t{255}, std::uint16_t{0xFFFF}, std::uint16_t{39}}) {
        SCOPED_TRACE(troop);
        // The World is shared across iterations, so the journal is reset each time to leave only
        // this troop's command in Outgoing.
        w.sim->ResetCommandJournal();
        const std::uint64_t before = ShadowHash(w.tables);
        const Bytes order = Record([&](RecordSink& s) {
            BuildOrder<TroopOrderOrder>(
                s, {{troop, rules::MakeHexPosition(5, 5), 0xFFFF, 1, 0, 0, 0, 0xFFFF, 0, 0xFF}});
        });
        TranslateOrders(*w.sim, Journal({order}));
        EXPECT_EQ(ShadowHash(w.tables), before);
        Bytes expected = order;
        expected[0] = kCmdTroopOrder;
        EXPECT_EQ(Outgoing(*w.sim), expected);
    }
}

TEST(OrderTranslationTest, SettingsWithSupplyUseTheSiteUnderTheTroopOrNone) {
    // The same settings through the order and by hand, with the site the troop stands on.
    struct Case {
        const char* name;
        bool onSite;
    };
    for (const Case& c : {Case{"on its capital", true}, Case{"in the open", false}}) {
        SCOPED_TRACE(c.name);
        World translated;
        World byHand;
        // Stays kNoSiteIndex in the open case. On a site, it keeps the index AddSite returned for
        // the last world in the loop, byHand, which is the world ExecSupply runs on.
        std::uint16_t site = rules::kNoSiteIndex;
        for (World* w : {&translated, &byHand}) {
            if (c.onSite) {
                site = rules::SiteCursor(w->tables).AddSite(0, 0, rules::MakeHexPosition(3, 3));
            }
            // Capitals sell units to every class, so the site buys back the lost machines.
            std::uint8_t* capitalClass =
                w->tables.GetTableBase(TableId::LandKind) + rules::LandKindRecord::kSize * (15 + 0);
            rules::WriteU16(capitalClass, rules::LandKindRecord::kSupplyFlag, 0x3FFF);
            w->Troop(w->troopA).Member(0).SetFuel(1);
            w->Troop(w->troopA).Member(1).SetStrength(2);
            w->Troop(w->troopA).Member(1).SetDurability(2);
            // Occupancy is rebuilt and snapshotted in both worlds, so both start from identical
            // tables before either path runs.
            rules::GameContext(w->tables).RebuildHexOccupancy();
            rules::SnapshotGameBlocks(w->tables);
            PrepareShadow(*w->sim);
        }
        auto block = SettingsBlock();
        block[MemberSettingsBlock::kFormation] = 0;  // the formation the members stand in
        TranslateOrders(*translated.sim, Journal({Record([&](RecordSink& s) {
            BuildOrder<MemberSettingsOrder>(s, {translated.troopA, 1, block.data()});
        })}));
        rules::ShadowGameContext shadow(byHand.tables, byHand.sim->ContextEnv());
        rules::ApplyMemberSettings(shadow, byHand.troopA, block.data());
        // The troop cursor must select the troop before ClampSuppliesToPack works on it, so a
        // failed select stops the case.
        ASSERT_TRUE(shadow.Troops().Select(byHand.troopA));
        rules::ClampSuppliesToPack(shadow.Troops(), 0);
        rules::ExecSupply(shadow, byHand.troopA, 0xFFFF, site);
        // Equal hashes mean translation applied the settings, clamp and supply in the same steps
        // as the hand-written sequence.
        EXPECT_EQ(ShadowHash(translated.tables), ShadowHash(byHand.tables));
        const auto& member = translated.Troop(translated.troopA, TableId::ShadowTroop).Member(1);
        EXPECT_EQ(member.Strength() > 2, c.onSite);
    }
}

// A troop has four formations, 0-3: orders 35 and 37 naming the last one are applied in the
// shadow and, through their commands, in the live tables; a formation above it is dropped.
TEST(OrderTranslationTest, TheLastFormationIsTakenAndOnlyOneAboveItIsDropped) {
    struct Case {
        const char* name;
        std::uint8_t formation;
        bool settings;  // order 35, else order 37
    };
    // Formation 3 is the last valid one and 4 lies just above it, each tried through order 35 and
    // order 37.
    const Case cases[] = {
        {"35 formation 3", 3, true},
        {"37 formation 3", 3, false},
        {"35 formation 4", 4, true},
        {"37 formation 4", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PrepareShadow(*w.sim);
        const std::uint64_t before = ShadowHash(w.tables);
        auto block = SettingsBlock();
        block[MemberSettingsBlock::kFormation] = c.formation;
        const Bytes order = Record([&](RecordSink& s) {
            if (c.settings) {
                BuildOrder<MemberSettingsOrder>(s, {w.troopA, 0, block.data()});
            } else {
                BuildOrder<FormationOrder>(s, {w.troopA, c.formation});
            }
        });
        TranslateOrders(*w.sim, Journal({order}));
        // A dropped order writes no command, so the expected output stays empty.
        const bool taken = c.formation <= 3;
        Bytes expected;
        if (taken) {
            expected = order;
            expected[0] = static_cast<std::uint8_t>(c.settings ? kCmdMemberSettings : kCmdFormation);
        }
        EXPECT_EQ(Outgoing(*w.sim), expected);
        // A taken order switches the shadow troop to formation 3; a dropped one leaves the initial
        // formation 0.
        EXPECT_EQ(w.Troop(w.troopA, TableId::ShadowTroop).CurrentFormation(), taken ? 3 : 0);
        // Each dropped order adds exactly one log line, and the shadow hash stays as before.
        EXPECT_EQ(w.log.size(), taken ? 0u : 1u);
        if (!taken) EXPECT_EQ(ShadowHash(w.tables), before);

        w.sim->FlushCommandJournal();
        // After the flush, the live troop must show the same formation as the shadow.
        EXPECT_EQ(w.Troop(w.troopA).CurrentFormation(), taken ? 3 : 0);
        EXPECT_EQ(LiveHash(w.tables), ShadowHash(w.tables));
    }
}

TEST(OrderTranslationTest, AnEmptyStepWritesNothing) {
    World w;
    // An empty journal, four zero bytes and an empty buffer are each accepted with 1 and write no
    // command.
    EXPECT_EQ(TranslateOrders(*w.sim, Journal({})), 1);
    EXPECT_EQ(TranslateOrders(*w.sim, Bytes{0, 0, 0, 0}), 1);
    EXPECT_EQ(TranslateOrders(*w.sim, Bytes{}), 1);
    EXPECT_TRUE(w.sim->OutgoingCommands().empty());
}

TEST(OrderTranslationTest, ADeclinedAnswerIsWrittenButChangesNoAlliance) {
    World w;
    const std::uint64_t before = ShadowHash(w.tables);
    // The answer's last argument is 0 (declined); the command is still written with only its
    // opcode replaced.
    const Bytes order = Record([](RecordSink& s) { BuildAllianceAnswerOrder(s, 2, 0, 0, 0); });
    TranslateOrders(*w.sim, Journal({order}));
    EXPECT_EQ(ShadowHash(w.tables), before);
    Bytes expected = order;
    expected[0] = kCmdAllianceChange;
    EXPECT_EQ(Outgoing(*w.sim), expected);

    // Accepted: both masks of the shadow change, the live ones wait for the command.
    TranslateOrders(
        *w.sim, Journal({Record([](RecordSink& s) { BuildAllianceAnswerOrder(s, 2, 0, 0, 1); })}));
    // The accepted answer changes both countries' masks in the shadow at once, while live country
    // 0 keeps its mask until the command is flushed.
    EXPECT_EQ(w.Country(0, TableId::ShadowCountry)[CountryRecord::kAllianceMask], 0x05);
    EXPECT_EQ(w.Country(2, TableId::ShadowCountry)[CountryRecord::kAllianceMask], 0x05);
    EXPECT_EQ(w.Country(0)[CountryRecord::kAllianceMask], 0x01);
}

TEST(OrderTranslationTest, PartsAreTranslatedInBufferOrderSkippingStrayWords) {
    World w;
    const Bytes first = Record([](RecordSink& s) {
        BuildOrder<AllianceProposalOrder>(s, {0, 1, 0});
    });
    const Bytes second = Record([](RecordSink& s) {
        BuildOrder<AllianceProposalOrder>(s, {2, 3, 1});
    });
    // A stray word between the parts whose next bytes would be another order if misread.
    TranslateOrders(*w.sim, Journal({first, Bytes{22, 0}, second, Bytes{0xFF, 0xFF}}));
    Bytes expected = Record([](RecordSink& s) {
        WriteCommand(s, AllianceProposalCommand{0, 1, 0});
    });
    const Bytes then = Record([](RecordSink& s) {
        WriteCommand(s, AllianceProposalCommand{2, 3, 1});
    });
    // Expected output is the two commands back to back, in the order the orders appeared.
    expected.insert(expected.end(), then.begin(), then.end());
    EXPECT_EQ(Outgoing(*w.sim), expected);
}

TEST(OrderTranslationTest, OrdersNamingNothingOrCutShortAreDroppedWithALogLine) {
    World w;
    const std::uint64_t before = ShadowHash(w.tables);
    // Each record names something out of range: formation 4 or 0x00FF, withdraw with 4, place with
    // 0xFE, proposals naming 7 or 9, and answers naming 0xFF or 200.
    const Bytes bad[] = {
        Record([&](RecordSink& s) {
            BuildOrder<FormationOrder>(s, {w.troopA, 4});
        }),
        Record([&](RecordSink& s) {
            BuildOrder<FormationOrder>(s, {w.troopA, 0x00FF});
        }),
        Record([&](RecordSink& s) {
            BuildOrder<WithdrawOrder>(s, {w.forceTroop, 4});
        }),
        Record([&](RecordSink& s) {
            BuildOrder<PlaceOrder>(s, {w.forceTroop, 0x0101, 0xFE});
        }),
        Record([](RecordSink& s) {
            BuildOrder<AllianceProposalOrder>(s, {7, 1, 0});
        }),
        Record([](RecordSink& s) {
            BuildOrder<AllianceProposalOrder>(s, {1, 9, 0});
        }),
        Record([](RecordSink& s) { BuildAllianceAnswerOrder(s, 0, 0xFF, 0, 1); }),
        Record([](RecordSink& s) { BuildAllianceAnswerOrder(s, 200, 1, 0, 1); }),
    };
    for (const Bytes& order : bad) TranslateOrders(*w.sim, Journal({order}));
    // Exactly one log line per bad order, so none is silently skipped and none logs twice.
    EXPECT_EQ(w.log.size(), std::size(bad));

    // An order whose fields run past the length, and a length beyond the buffer.
    Bytes cut = Journal({Record([](RecordSink& s) { BuildAllianceAnswerOrder(s, 0, 1, 0, 1); })});
    // The same buffer is reused; only its 32-bit length word at offset 0 changes, first to 10 and
    // then to 15.
    rules::WriteU32(cut.data(), 0, 10);
    TranslateOrders(*w.sim, cut);
    rules::WriteU32(cut.data(), 0, 15);
    TranslateOrders(*w.sim, cut);
    EXPECT_EQ(w.log.size(), std::size(bad) + 2);

    // No bad order may have written a command or touched the shadow.
    EXPECT_TRUE(w.sim->OutgoingCommands().empty());
    EXPECT_EQ(ShadowHash(w.tables), before);
}


// Where no game runs an order applies at once, and the live tables end as a game's step and its
// journal leave them; a refused order or a record of the wrong size changes nothing.
TEST(OrderTranslationTest, AnOrderAppliedAtOnceChangesTheLiveTablesAsAGameDoes) {
    const OrderCase cases[] = {
        {"26 clear",
         [](World& w, RecordSink& s) {
             GiveOrder(w);
             BuildOrder<ClearOrdersOrder>(s, {w.troopA});
         },
         kOpClearOrders},
        {"35 settings and supply",
         [](World& w, RecordSink& s) {
             w.Troop(w.troopA).Member(0).SetFuel(1);
             rules::SnapshotGameBlocks(w.tables);
             BuildOrder<MemberSettingsOrder>(s, {w.troopA, 1, SettingsBlock().data()});
         },
         kCmdMemberSettings},
        {"37 formation", [](World& w, RecordSink& s) { BuildOrder<FormationOrder>(s, {w.troopA, 2}); },
         kCmdFormation},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The in-game run is the reference: translate into the shadow, then flush the commands
        // into the live tables.
        World inGame;
        RecordSink gameSink;
        c.build(inGame, gameSink);
        PrepareShadow(*inGame.sim);
        TranslateOrders(*inGame.sim, Journal({gameSink.records.at(0)}));
        inGame.sim->FlushCommandJournal();

        World noGame;
        RecordSink sink;
        c.build(noGame, sink);
        // The no-game world gets the same occupancy and visibility rebuild on its live tables that
        // the journal run applies, so both start alike.
        rules::GameContext ctx(noGame.tables, noGame.sim->ContextEnv());
        // As a game's journal run does to the live tables before it executes the commands.
        ctx.RebuildTroopOccupancy();
        rules::RecomputeVisibility(ctx);
        const std::uint64_t before = LiveHash(noGame.tables);
        ImmediateOrders orders(ctx);
        const Bytes& order = sink.records.at(0);
        // A length one byte short is refused with 0 and leaves the live hash unchanged; the full
        // length is accepted with 1.
        EXPECT_EQ(orders.AppendOrder(order.data(), std::uint32_t(order.size() - 1)), 0);
        EXPECT_EQ(LiveHash(noGame.tables), before);
        EXPECT_EQ(orders.AppendOrder(order.data(), std::uint32_t(order.size())), 1);
        EXPECT_NE(LiveHash(noGame.tables), before);
        // The live tables must end exactly as the in-game step and its flushed journal left them.
        EXPECT_EQ(LiveHash(noGame.tables), LiveHash(inGame.tables));
    }

    World w;
    rules::GameContext ctx(w.tables, w.sim->ContextEnv());
    ImmediateOrders orders(ctx);
    const std::uint64_t before = LiveHash(w.tables);
    auto refused = SettingsBlock();
    refused[MemberSettingsBlock::kFormation] = 4;
    // Formation 4 in the settings block is refused, and BuildOrder returns 0.
    EXPECT_EQ(BuildOrder<MemberSettingsOrder>(orders, {w.troopA, 0, refused.data()}), 0);
    // The member settings are taken as any byte: the fight carries them as they stand.
    for (std::size_t at = 1; at <= 4; ++at)
        for (int value = 0; value < 256; ++value) {
            auto block = SettingsBlock();
            block[MemberSettingsBlock::kSlotEntrySize * 4 + at] = std::uint8_t(value);
            const MemberSettingsCommand command{w.troopA, 0, block.data()};
            EXPECT_EQ(MemberSettingsOrder::Refusal(command), nullptr)
                << "entry byte " << at << " = " << value;
        }
    // A formation order naming 4 is refused too, and neither refusal changes the live tables.
    EXPECT_EQ(BuildOrder<FormationOrder>(orders, {w.troopA, 4}), 0);
    EXPECT_EQ(LiveHash(w.tables), before);
}

}  // namespace
}  // namespace zv::sim
