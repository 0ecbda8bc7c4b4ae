// Network play with real games: each participant of a loopback session plays the same map on
// its own tables, the host steps the clock and the clients execute its journals.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "netplay/tests/NetFixture.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/CommandInterpreter.h"
#include "simulation/CommandRecords.h"
#include "simulation/Judgement.h"

namespace zv::net::testing {
namespace {

constexpr const char* kThreeCountries = "MAP00003.ddm";

// The session's participants, each with a game of its own: slot s leads country s, which a
// participant plays (were the computer to play them all, the fall of a leaver's country would
// end the game: no participant would stand).
class PlayingSession {
  public:
    explicit PlayingSession(int clients) : session(clients) {
        GiveSlotsTheirCountries(session.Host(), clients + 1);
        games.push_back(std::make_unique<sim::HeadlessGame>());
        std::string error;
        if (!games[0]->Load(ZV_PROGRAM_DIR, kThreeCountries, error)) {
            ADD_FAILURE() << "the default data must be built into " << ZV_PROGRAM_DIR << ": "
                          << error;
            return;
        }
        sim::HeadlessStartOptions start;
        start.computerAll = true;
        start.seed = 5;
        start.playerCountry = 0;
        games[0]->BeginPlay(start);
        for (const rules::TableId id : {rules::TableId::Country, rules::TableId::ShadowCountry}) {
            rules::CountryCursor countries(games[0]->Tables(), id);
            for (int c = 0; c <= clients; ++c) {
                if (countries.Select(c)) countries.SetParticipation(sim::kPlayedByParticipant);
            }
        }
        rules::WriteS32(games[0]->Tables().GetTableBase(rules::TableId::GameSettings),
                        rules::GameSettingsRecord::kSinglePlay, 0);
        games[0]->SetJournalTap(
            [this](std::span<const std::uint8_t> j) { journals.emplace_back(j.begin(), j.end()); });
        for (int c = 1; c <= clients; ++c) {
            games.push_back(std::make_unique<sim::HeadlessGame>());
            games[c]->CopyTablesFrom(games[0]->Tables());
            games[c]->BeginAsReplica(static_cast<std::uint8_t>(c));
        }
        for (int p = 0; p <= clients; ++p) {
            Endpoint& e = p == 0 ? session.Host() : session.Client(p - 1);
            e.manager->AttachGame(&games[p]->Sim(), &games[p]->Tables());
            games[p]->Sim().SetSession(e.manager.get());
        }
        session.Host().manager->SendGameStart();
        EXPECT_TRUE(session.Until([&] {
            for (int c = 0; c < clients; ++c) {
                if (session.Client(c).manager->State() != kStateStarted) return false;
            }
            return true;
        }));
    }

    sim::Simulation& HostSim() { return games[0]->Sim(); }
    // Whether the host may make its next step: every order part of this one is in.
    bool StepDone() { return HostSim().GetBusyMask() == 0 && HostSim().GetCombinedWaitWord() == 0; }
    // Serves the given participants (and no others) until pred holds.
    template <typename Pred>
    bool ServeUntil(std::initializer_list<Endpoint*> served, Pred pred, std::uint32_t ms = 8000) {
        const std::uint32_t start = core::GetTickMs();
        while (!pred()) {
            if (core::GetTickMs() - start > ms) return false;
            for (Endpoint* e : served) e->handOff.Serve();
            core::SleepMs(1);
        }
        return true;
    }
    static int CountEvents(const Endpoint& e, std::uint32_t w) {
        int n = 0;
        for (std::uint32_t x : e.events) n += x == w ? 1 : 0;
        return n;
    }

    // The games outlive the session, whose close may still hand events over to them.
    std::vector<std::unique_ptr<sim::HeadlessGame>> games;
    std::vector<std::vector<std::uint8_t>> journals;
    Session session;
};

// A troop of the country on the map.
std::uint16_t TroopOnMap(rules::TableDirectory& tables, std::uint8_t country) {
    rules::TroopCursor troops(tables);
    for (std::uint16_t t = 40 * country; t < 40 * country + 40; ++t) {
        if (troops.Select(t) && troops.GetRecord()->IsUsed() && troops.HasMembers() &&
            troops.IsOnMap())
            return t;
    }
    return rules::kNoTroop;
}

bool JournalHasFormation(std::span<const std::uint8_t> journal, std::uint16_t troop,
                         std::uint8_t formation) {
    std::size_t at = 0;
    while (at + 2 <= journal.size()) {
        const std::uint16_t opcode = rules::ReadU16(journal.data(), at);
        const std::uint32_t size = sim::CommandRecordSize(opcode);
        if (size == 0) {
            at += 2;
            continue;
        }
        if (at + size > journal.size()) break;
        if (opcode == sim::kCmdFormation) {
            const sim::FormationCommand c =
                sim::ReadRecord<sim::FormationCommand>(journal.data() + at);
            if (c.troop == troop && static_cast<std::uint8_t>(c.formation) == formation)
                return true;
        }
        at += size;
    }
    return false;
}

// A participant leaves just after the host asked for the step's orders: one player has sent its
// part and then gives an order, the leaver's part never comes. The order goes with the next
// step's part and is carried out on every machine that stays.
TEST(PlayTest, AnOrderGivenAsAnotherParticipantLeavesIsCarriedOutOnEveryMachine) {
    PlayingSession play(2);
    if (::testing::Test::HasFailure()) return;
    Endpoint& host = play.session.Host();
    Endpoint& player = play.session.Client(0);
    Endpoint& leaver = play.session.Client(1);
    for (int step = 0; step < 3; ++step) {
        play.games[0]->Step();
        ASSERT_TRUE(play.ServeUntil({&host, &player, &leaver}, [&] { return play.StepDone(); }));
    }

    // The next journal: everybody executes it, so the host asks for the orders; the player's part
    // (nothing in it yet) arrives, the leaver never answers the request.
    const std::uint32_t playerPart = ZVCMSG_GAME_FROM_CLIENT | (1u << 16);
    const int partsBefore = PlayingSession::CountEvents(host, playerPart);
    const int journalsBefore = PlayingSession::CountEvents(leaver, ZVCMSG_GAME_FROM_SERVER);
    play.games[0]->Step();
    bool leaverExecuted = false;
    ASSERT_TRUE(play.ServeUntil({&host, &player}, [&] {
        if (!leaverExecuted) {
            leaver.handOff.Serve();
            leaverExecuted =
                PlayingSession::CountEvents(leaver, ZVCMSG_GAME_FROM_SERVER) > journalsBefore;
        }
        return PlayingSession::CountEvents(host, playerPart) > partsBefore;
    }));

    // The player's order, given now; then the leaver vanishes without a word.
    const std::uint16_t troop = TroopOnMap(play.games[1]->Tables(), 1);
    ASSERT_NE(troop, rules::kNoTroop);
    rules::TroopCursor before(play.games[1]->Tables());
    ASSERT_TRUE(before.Select(troop));
    const auto formation =
        static_cast<std::uint8_t>((before.GetCurrentFormation() + 1) % (sim::kLastFormation + 1));
    ASSERT_EQ(sim::BuildOrder<sim::FormationOrder>(play.games[1]->Sim(),
                                                   {.troop = troop, .formation = formation}),
              1);
    leaver.handOff.Close();
    leaver.manager->Close();
    ASSERT_TRUE(play.ServeUntil({&host, &player}, [&] { return !host.gui.notices.empty(); }));
    // Whatever the host sent the player after the leave, and whatever the player answered, is
    // in before the host's clock makes its next step: a word there and back.
    ASSERT_EQ(host.manager->SendChat(0xFFFF, "ping", false), 0);
    ASSERT_TRUE(play.ServeUntil({&host, &player}, [&] {
        return !player.gui.chat.empty() && player.gui.chat.back() == "ping";
    }));
    ASSERT_EQ(player.manager->SendChat(0xFFFF, "pong", false), 0);
    ASSERT_TRUE(play.ServeUntil({&host, &player}, [&] {
        return !host.gui.chat.empty() && host.gui.chat.back() == "pong";
    }));

    // A few more steps between the two that stay.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(play.ServeUntil({&host, &player}, [&] { return play.StepDone(); }))
            << "step " << step;
        play.games[0]->Step();
    }
    ASSERT_TRUE(play.ServeUntil({&host, &player}, [&] { return play.StepDone(); }));

    bool inJournal = false;
    for (const auto& j : play.journals) inJournal |= JournalHasFormation(j, troop, formation);
    EXPECT_TRUE(inJournal) << "the player's order was lost";
    for (int p : {0, 1}) {
        rules::TroopCursor troops(play.games[p]->Tables());
        ASSERT_TRUE(troops.Select(troop));
        EXPECT_EQ(troops.GetCurrentFormation(), formation) << "participant " << p;
    }
    EXPECT_EQ(play.games[0]->Tables().HashLiveTables(), play.games[1]->Tables().HashLiveTables());
}

}  // namespace
}  // namespace zv::net::testing
