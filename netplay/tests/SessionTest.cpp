#include <gtest/gtest.h>

#include "netplay/tests/NetFixture.h"
#include "platform/core/Sjis.h"
#include "rules/records/MapRecords.h"
#include "simulation/CommandRecords.h"

namespace zv::net::testing {
namespace {

TEST(SessionTest, ClientsJoinGetSlotsNamesAndVersionLabels) {
    Session s(2);
    Endpoint& host = s.Host();
    EXPECT_EQ(host.manager->SlotName(1), "c0");
    EXPECT_EQ(host.manager->SlotLabel(2), "ZV6-V1.0.0.0");
    ASSERT_TRUE(s.Until([&] { return s.Client(1).manager->SlotLabel(1) == "ZV6-V1.0.0.0"; }));
    EXPECT_EQ(s.Client(1).manager->SlotName(0), "host");
    EXPECT_TRUE(s.Until([&] { return !s.Client(0).gui.slotLists.empty(); }));
}

TEST(SessionTest, ALeavingClientFreesItsSlotAndAReusedSlotForgetsTheGoodbye) {
    Session s(1);
    Endpoint& host = s.Host();
    host.manager->SendNextMapSelect();  // joins are no longer accepted: the goodbye frees
    ASSERT_TRUE(s.Until([&] { return s.Client(0).manager->State() == kStateChoosingMap; }));
    EXPECT_EQ(s.Client(0).manager->Leave(), 0);
    ASSERT_TRUE(s.Until([&] { return host.manager->CountOccupiedSlots() == 1; }));
    EXPECT_EQ(host.manager->SlotLeft(1), 1);
}

// A client's goodbye while the participants meet goes to the host alone: the other clients
// stay where they are. Once the host chose the map it goes to everybody.
TEST(SessionTest, AGoodbyeWhileConnectedReachesOnlyTheHost) {
    const auto goodbyes = [](const Endpoint& e) {
        int n = 0;
        for (std::uint32_t w : e.events) n += (w & 0xFFFF) == ZVCMSG_DISCCONECT ? 1 : 0;
        return n;
    };
    struct Case {
        const char* when;
        bool mapChosen;
        int otherClientHears;
    };
    for (const Case& c : {Case{"connected", false, 0}, Case{"choosing the map", true, 1}}) {
        SCOPED_TRACE(c.when);
        Session s(2);
        Endpoint& host = s.Host();
        if (c.mapChosen) {
            host.manager->SendNextMapSelect();
            ASSERT_TRUE(s.Until([&] {
                return s.Client(0).manager->State() == kStateChoosingMap &&
                       s.Client(1).manager->State() == kStateChoosingMap;
            }));
        }
        ASSERT_EQ(s.Client(0).manager->Leave(), 0);
        ASSERT_TRUE(s.Until([&] { return !host.manager->IsSlotOccupied(1); }));
        // Long enough for a relayed goodbye to arrive.
        s.Until([] { return false; }, 300);
        EXPECT_EQ(host.manager->SlotLeft(1), 1);
        EXPECT_EQ(goodbyes(s.Client(1)), c.otherClientHears);
        if (!c.mapChosen) {
            // Still in the session, as if nothing had happened to it.
            EXPECT_EQ(s.Client(1).manager->State(), kStateConnected);
            EXPECT_TRUE(s.Client(1).manager->HasConnection());
        }
    }
}

// A client on a slow link leaves while the host still has chat on its way to it: its goodbye,
// held back by the link, still reaches the host, which sees a player that left, not one lost.
TEST(SessionTest, AGoodbyeStillQueuedWhenTheClientLeavesReachesTheHost) {
    transport::NetFaults slow;
    slow.delayMs = 300;
    Session s(1, slow);
    Endpoint& host = s.Host();
    for (int i = 0; i < 200; ++i)
        host.manager->SendChat(0xFFFF, core::Utf8ToSjis("未読の行 ") + std::to_string(i), true);
    ASSERT_EQ(s.Client(0).manager->Leave(), 0);
    ASSERT_TRUE(s.Until([&] { return !host.manager->IsSlotOccupied(1); }));
    EXPECT_EQ(host.manager->SlotLeft(1), 1);
    EXPECT_FALSE(host.TransportLogged("the connection failed"));
}

// A participant whose program ends (its quit, the close box, a signal: each deletes the
// manager) says no goodbye: the others learn of it as of a lost connection. While the
// participants meet and while the map is chosen, the host names the leaver, closes the session
// and goes back to the title; the other client, its host gone, does the same.
TEST(SessionTest, AParticipantWhoseProgramEndsIsLostToTheOthers) {
    struct Case {
        const char* when;
        bool mapChosen;
    };
    for (const Case& c : {Case{"connected", false}, Case{"choosing the map", true}}) {
        SCOPED_TRACE(c.when);
        Session s(2);
        Endpoint& host = s.Host();
        Endpoint& other = s.Client(1);
        host.gui.holdNoticeEnds = true;
        other.gui.holdNoticeEnds = true;
        if (c.mapChosen) {
            host.manager->SendNextMapSelect();
            ASSERT_TRUE(s.Until([&] {
                return s.Client(0).manager->State() == kStateChoosingMap &&
                       other.manager->State() == kStateChoosingMap;
            }));
        }
        s.Client(0).manager.reset();
        ASSERT_TRUE(s.Until([&] { return !host.gui.notices.empty(); }));
        EXPECT_EQ(host.manager->SlotLeft(1), 0) << "no goodbye came";
        EXPECT_EQ(host.gui.notices, std::vector<std::string>{core::Utf8ToSjis("c0さんが終了または切断しました。")});
        EXPECT_EQ(host.gui.returns, std::vector<NetworkGui::Return>{NetworkGui::Return::SetupPages});
        EXPECT_TRUE(other.gui.notices.empty()) << "the host is still there";
        host.gui.EndNotices();
        EXPECT_FALSE(host.manager->HasConnection());
        ASSERT_TRUE(s.Until([&] { return !other.gui.notices.empty(); }));
        EXPECT_EQ(other.gui.notices,
                  std::vector<std::string>{core::Utf8ToSjis("ネットワークから切断されました。終了します。")});
        EXPECT_EQ(other.gui.returns, std::vector<NetworkGui::Return>{NetworkGui::Return::SetupPages});
        other.gui.EndNotices();
        EXPECT_FALSE(other.manager->HasConnection());
    }
}

// The host's end reaches a client's transport before its receive thread has handed the notice to
// the GUI thread, which may be held in a journal's fight meanwhile: the session tells it is lost.
// A manager that never had a session has none to lose.
TEST(SessionTest, AClientSeesItsSessionLostBeforeTheNoticeIsHandedOver) {
    EXPECT_FALSE(SessionManager().IsSessionLost());
    Session s(1);
    Endpoint& client = s.Client(0);
    EXPECT_FALSE(client.manager->IsSessionLost());
    EXPECT_FALSE(s.Host().manager->IsSessionLost());
    const std::size_t handedOver = client.events.size();
    s.Host().manager->Close();
    // Only the host is served: the client's hand-overs wait, as behind a journal.
    EXPECT_TRUE(StepUntil([&] { s.Host().handOff.Serve(); },
                          [&] { return client.manager->IsSessionLost(); }));
    EXPECT_EQ(client.events.size(), handedOver) << "the notice was handed over already";
}

// A joiner whose connection ends without a goodbye while the participants meet (a killed
// program, a pulled cable): the host frees the slot, names the leaver in the notice with close
// and sends its set-up pages back to the title; the other client then loses its host and goes
// back too. Its goodbye flag stays clear: only a goodbye sets it.
TEST(SessionTest, AJoinerLostWhileTheParticipantsMeetSendsEverybodyBackToTheTitle) {
    Session s(2);
    Endpoint& host = s.Host();
    Endpoint& other = s.Client(1);
    host.gui.holdNoticeEnds = true;
    other.gui.holdNoticeEnds = true;
    ASSERT_EQ(host.manager->AcceptingJoins(), 1);
    // Closed without a word, as the transport of a killed program ends.
    s.Client(0).manager->Close();
    ASSERT_TRUE(s.Until([&] { return !host.gui.notices.empty(); }));
    EXPECT_FALSE(host.manager->IsSlotOccupied(1));
    EXPECT_EQ(host.manager->SlotLeft(1), 0);
    EXPECT_EQ(host.gui.notices, std::vector<std::string>{core::Utf8ToSjis("c0さんが終了または切断しました。")});
    EXPECT_EQ(host.gui.returns, std::vector<NetworkGui::Return>{NetworkGui::Return::SetupPages});
    EXPECT_TRUE(host.manager->HasConnection()) << "closed before the notice ended";
    // The notice's end closes the session.
    host.gui.EndNotices();
    EXPECT_EQ(host.manager->State(), kStateIdle);
    EXPECT_FALSE(host.manager->HasConnection());
    ASSERT_TRUE(s.Until([&] { return !other.gui.notices.empty(); }));
    EXPECT_EQ(other.gui.notices,
              std::vector<std::string>{core::Utf8ToSjis("ネットワークから切断されました。終了します。")});
    EXPECT_EQ(other.gui.returns, std::vector<NetworkGui::Return>{NetworkGui::Return::SetupPages});
    other.gui.EndNotices();
    EXPECT_EQ(other.manager->State(), kStateIdle);
    EXPECT_FALSE(other.manager->HasConnection());
}

// A session lost while the players deploy (the settings are done): an open organisation dialog
// is sent back to the title, the clock is suspended and the notice closes the session; only
// when no such dialog was open does the frame get the return to the title itself.
TEST(SessionTest, ASessionLostWhileDeployingGoesBackToTheTitle) {
    struct Case {
        const char* what;
        bool hostLost;  // else the client is lost and the host stays
        bool dialogOpen;
        const char* notice;
    } const cases[] = {
        {"client lost, dialog open", false, true, "c0さんが終了または切断しました。"},
        {"client lost, no dialog", false, false, "c0さんが終了または切断しました。"},
        {"host lost, dialog open", true, true, "ネットワークから切断されました。終了します。"},
        {"host lost, no dialog", true, false, "ネットワークから切断されました。終了します。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(1);
        Endpoint& host = s.Host();
        GiveSlotsTheirCountries(host, 2);
        const std::vector<std::uint8_t> block(host.manager->SettingBlock(),
                                              host.manager->SettingBlock() + GameSettingBlock::kSize);
        host.manager->SendNextMapSelect();
        host.manager->SendGameSettingNext(block.data());
        ASSERT_TRUE(s.Until([&] { return s.Client(0).manager->State() == kStateSettingsDone; }));
        Endpoint& lost = c.hostLost ? host : s.Client(0);
        Endpoint& stays = c.hostLost ? s.Client(0) : host;
        stays.gui.organizeOpen = c.dialogOpen;
        lost.manager->Close();  // no goodbye: a killed program
        ASSERT_TRUE(s.Until([&] { return !stays.gui.notices.empty(); }));
        EXPECT_EQ(stays.gui.notices, std::vector<std::string>{core::Utf8ToSjis(c.notice)});
        EXPECT_EQ(stays.gui.organizePresses, 1);
        EXPECT_EQ(stays.gui.clockSuspends, 1);
        if (c.dialogOpen) {
            EXPECT_TRUE(stays.gui.returns.empty()) << "the dialog goes back to the title itself";
        } else {
            EXPECT_EQ(stays.gui.returns, std::vector<NetworkGui::Return>{NetworkGui::Return::Command});
        }
        EXPECT_EQ(stays.manager->State(), kStateIdle) << "the notice closes the session";
    }
}

// A player leaves while everybody deploys; the spectator, sent back to the title by it, says
// goodbye as its map closes, while the host is on its way back to the title too. The host names
// the player who left; the spectator's goodbye, still being handed over when the host leaves
// its session, is news to nobody.
TEST(SessionTest, TheHostNamesTheLeaverAndNotWhoLeftAfterItWhileItLeaves) {
    Session s(2);
    Endpoint& host = s.Host();
    Endpoint& player = s.Client(0);
    Endpoint& spectator = s.Client(1);
    GiveSlotsCountryWords(host, {1, 2, 5});
    const std::vector<std::uint8_t> block(host.manager->SettingBlock(),
                                          host.manager->SettingBlock() + GameSettingBlock::kSize);
    host.manager->SendNextMapSelect();
    host.manager->SendGameSettingNext(block.data());
    ASSERT_TRUE(s.Until([&] {
        return player.manager->State() == kStateSettingsDone &&
               spectator.manager->State() == kStateSettingsDone;
    }));
    host.gui.organizeOpen = true;
    host.gui.holdNoticeEnds = true;
    spectator.gui.holdNoticeEnds = true;
    ASSERT_EQ(player.manager->Leave(), 0);
    ASSERT_TRUE(s.Until([&] { return !host.gui.notices.empty() && !spectator.gui.returns.empty(); }));
    EXPECT_EQ(host.gui.notices, std::vector<std::string>{core::Utf8ToSjis("c0さんが終了または切断しました。")});
    EXPECT_EQ(spectator.gui.returns, std::vector<NetworkGui::Return>{NetworkGui::Return::Command});
    // The spectator's frame goes back to the title: its map closes and it leaves.
    ASSERT_EQ(spectator.manager->Leave(), 0);
    // Its goodbye waits in the host's hand-over: the host is busy going back to the title.
    ASSERT_TRUE(StepUntil([&] { player.handOff.Serve(); }, [&] { return host.handing.load() > 0; }));
    // Its deployment dialog ended, the host's game start leaves the session.
    ASSERT_EQ(host.manager->Leave(), 0);
    EXPECT_EQ(host.gui.notices, std::vector<std::string>{core::Utf8ToSjis("c0さんが終了または切断しました。")});
    EXPECT_EQ(host.gui.organizePresses, 1);
    EXPECT_TRUE(host.gui.returns.empty());
    EXPECT_FALSE(host.manager->HasConnection());
}

// A participant that leaves during play while it holds the game (a dialog open): its wait word
// goes with it, so the clock runs on and nobody's panel shows it waiting. The word is found
// through the slot's country, so it is cleared before the slot is freed.
TEST(SessionTest, AParticipantLeavingDuringPlayTakesItsWaitWithIt) {
    for (const bool goodbye : {false, true}) {
        SCOPED_TRACE(goodbye ? "goodbye" : "vanished");
        Session s(2);
        Endpoint& host = s.Host();
        rules::WriteS32(host.tables.GetTableBase(rules::TableId::GameSettings),
                        rules::GameSettingsRecord::kSinglePlay, 0);
        GiveSlotsCountryWords(host, {1, 4, 2});  // slot 1 plays country 3
        host.manager->SendNextMapSelect();  // joins closed, as in any game
        host.manager->SendGameStart();
        ASSERT_TRUE(s.Until([&] { return s.Client(0).manager->State() == kStateStarted; }));
        s.Client(0).manager->AttachGame(nullptr, nullptr);
        s.Client(1).manager->AttachGame(nullptr, nullptr);
        ASSERT_EQ(s.Client(0).manager->SendWaitState(0, 1), 0);
        ASSERT_TRUE(s.Until([&] { return host.sim->GetPlayerWaitWord(3) == 1; }));
        ASSERT_TRUE(s.Until([&] { return !s.Client(1).waitMasks.empty(); }));
        if (goodbye) {
            ASSERT_EQ(s.Client(0).manager->Leave(), 0);
        } else {
            s.Client(0).manager->Close();
        }
        ASSERT_TRUE(s.Until([&] { return host.gui.notices.size() == 1; }));
        EXPECT_FALSE(host.manager->IsSlotOccupied(1));
        EXPECT_EQ(host.sim->GetPlayerWaitWord(3), 0);
        EXPECT_EQ(host.sim->IsPlayerWaiting(1), 0);
        ASSERT_TRUE(s.Until([&] { return s.Client(1).waitMasks.back() == 0; }, 2000))
            << "the other client's panel still shows country 3 waiting";
    }
}

// Joins of a listed session, one after another as players click 参加: each goes through at the
// first try. Every joiner is a fresh program (its own transport) that searches, joins while its
// search still runs, as the sessions page does, and leaves again.
TEST(SessionTest, ManyJoinsInARowEachGoThroughAtTheFirstTry) {
    Session s(0);
    Endpoint& host = s.Host();
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        Endpoint guest(s.Base(), &s.log);
        const auto serve = [&] {
            host.handOff.Serve();
            guest.handOff.Serve();
        };
        guest.manager->OpenTransport();
        SessionConnection* connection = guest.manager->Connection();
        connection->SetPlayerName("g" + std::to_string(round));
        ASSERT_TRUE(SearchUntilListed(*connection, serve));
        bool joined = false;
        ASSERT_EQ(guest.manager->Join(joined), 1)
            << "the join's answer: " << connection->LastJoinResult();
        ASSERT_TRUE(joined);
        connection->StopBrowsing();
        ASSERT_TRUE(StepUntil(serve, [&] { return guest.manager->OwnSlot() == 1; }));
        ASSERT_EQ(guest.manager->Leave(), 0);
        ASSERT_TRUE(StepUntil(serve, [&] { return !host.manager->IsSlotOccupied(1); }));
    }
    EXPECT_FALSE(host.TransportLogged("handshake"));
}

// The map-delivered flag answers one transfer: a session hosted again starts without it.
TEST(SessionTest, TheMapDeliveredFlagDoesNotOutliveItsSession) {
    Session s(1);
    Endpoint& host = s.Host();
    ASSERT_EQ(host.manager->SendImageFromTables(kTransferMap), 1);
    ASSERT_TRUE(s.Until([&] { return host.manager->MapDeliveredFlag(); }));
    host.manager->Close();
    EXPECT_FALSE(host.manager->MapDeliveredFlag());
    host.manager->OpenTransport();
    ASSERT_EQ(host.manager->Host(6, "again"), 1);
    EXPECT_FALSE(host.manager->MapDeliveredFlag());
}

TEST(SessionTest, AssignSlotClearsTheSlotLeftFlagOfAReusedSlot) {
    Session s(1);
    Endpoint& host = s.Host();
    // The client says goodbye while joins are open: only the flag is set.
    ASSERT_EQ(s.Client(0).manager->Leave(), 0);
    ASSERT_TRUE(s.Until([&] { return host.manager->CountOccupiedSlots() == 1; }));
    // A newcomer takes slot 1 again; a later loss of it must be reported.
    Endpoint again(s.Base(), &s.log);
    s.JoinEndpoint(again, "again");
    ASSERT_TRUE(s.Until([&] { return host.manager->IsSlotOccupied(1); }));
    EXPECT_EQ(host.manager->SlotLeft(1), 0);
}

TEST(SessionTest, ChatIsCutOnACharacterBoundaryAndTerminated) {
    Session s(1);
    // 85 ASCII bytes and a double-byte character: the character would end past byte 85.
    const std::string text = std::string(83, 'a') + "\x82\xA0\x82\xA0";
    EXPECT_EQ(s.Client(0).manager->SendChat(0xFFFF, text, false), 0);
    ASSERT_TRUE(s.Until([&] { return !s.Host().gui.chat.empty(); }));
    EXPECT_EQ(s.Host().gui.chat[0], std::string(83, 'a') + "\x82\xA0");
}

TEST(SessionTest, ADuplicateThinkEndDoesNotReleaseTheBarrier) {
    Session s(2);
    Endpoint& host = s.Host();
    // The clients answer by hand here, not by executing the journal.
    s.Client(0).manager->AttachGame(nullptr, nullptr);
    s.Client(1).manager->AttachGame(nullptr, nullptr);
    std::vector<std::uint8_t> journal;
    host.manager->SendGameFromServer(100, 0, journal.data());
    host.manager->SendExecuteThinkEnd();
    // Client 0 answers twice; client 1 has not answered.
    ASSERT_EQ(s.Client(0).manager->SendExecuteThinkEnd(), 0);
    ASSERT_EQ(s.Client(0).manager->SendExecuteThinkEnd(), 0);
    auto requested = [&](Endpoint& e) {
        for (std::uint32_t w : e.events) {
            if ((w & 0xFFFF) == ZVCMSG_REQUEST_SEND_ORDER) return true;
        }
        return false;
    };
    EXPECT_FALSE(s.Until([&] { return requested(s.Client(1)); }, 500));
    ASSERT_EQ(s.Client(1).manager->SendExecuteThinkEnd(), 0);
    EXPECT_TRUE(s.Until([&] { return requested(s.Client(1)) && requested(s.Client(0)); }));
}

TEST(SessionTest, StoppingTheReceiveThreadWhileItWaitsForTheGuiThreadDoesNotDeadlock) {
    Session s(1);
    Endpoint& client = s.Client(0);
    // The host sends while nobody serves the client: its receive thread blocks in a hand-over.
    ASSERT_EQ(s.Host().manager->SendChat(0xFFFF, "x", false), 0);
    const std::uint32_t sent = core::GetTickMs();
    while (client.handing.load() == 0 && core::GetTickMs() - sent < 10000) core::SleepMs(1);
    ASSERT_GT(client.handing.load(), 0) << "the chat never reached the client's receive thread";
    const std::uint32_t start = core::GetTickMs();
    client.manager->Close();
    EXPECT_LT(core::GetTickMs() - start, 3000u);
    EXPECT_EQ(client.manager->State(), kStateIdle);
}

TEST(SessionTest, RoleRequestsAreJudgedWhenEveryoneHasChosen) {
    Session s(2);
    Endpoint& host = s.Host();
    host.manager->SetCountriesAvailable(3);
    s.Client(0).manager->SendRoleRequest(0);
    s.Client(1).manager->SendRoleRequest(1);
    host.manager->SendRoleRequest(0);
    ASSERT_TRUE(s.Until([&] { return s.Client(1).manager->RoleResult()[0] == 3; }));
    EXPECT_EQ(s.Client(1).manager->RoleResult()[2], 1);
}

TEST(SessionTest, AJournalOnlyFromTheHostAndNeverExecutedByIt) {
    Session s(2);
    std::vector<std::uint8_t> journal(2, 0);
    // A client sending a journal to all: the host and the other client drop it.
    std::vector<std::uint8_t> m =
        MessageBuilder(ZVCMSG_GAME_FROM_SERVER, 14).S32(4, 2).S32(8, 100).Get();
    ASSERT_EQ(s.Client(0).manager->Connection()->Player()->Send(0, m.data(), m.size()), 1);
    s.Until([] { return false; }, 300);
    EXPECT_EQ(s.log.Count("message 18"), 2);
}

TEST(SessionTest, AClientVanishingDuringPlayRetiresItsCountryAndTheExchangeGoesOn) {
    Session s(2);
    Endpoint& host = s.Host();
    GiveSlotsTheirCountries(host, 3);
    rules::WriteS32(host.tables.GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 0);
    host.manager->SendGameStart();
    ASSERT_TRUE(s.Until([&] { return s.Client(1).manager->State() == kStateStarted; }));
    s.Client(0).manager->AttachGame(nullptr, nullptr);
    s.Client(1).manager->AttachGame(nullptr, nullptr);
    // A journal goes out; the host and client 0 finish it, client 1 vanishes without a word.
    host.manager->SendGameFromServer(100, 0, nullptr);
    host.manager->SendExecuteThinkEnd();
    ASSERT_EQ(s.Client(0).manager->SendExecuteThinkEnd(), 0);
    s.Until([] { return false; }, 200);
    s.Client(1).manager->Close();
    auto requested = [&] {
        for (std::uint32_t w : s.Client(0).events) {
            if ((w & 0xFFFF) == ZVCMSG_REQUEST_SEND_ORDER) return true;
        }
        return false;
    };
    ASSERT_TRUE(s.Until(requested, 8000));
    EXPECT_FALSE(host.manager->IsSlotOccupied(2));
    EXPECT_EQ(host.manager->GetSlotValue(2), 0u);
    // The host says who left, though the slot is free by then.
    ASSERT_EQ(host.gui.notices.size(), 1u);
    EXPECT_EQ(host.gui.notices[0], core::Utf8ToSjis("c1さんが終了または切断しました。"));
    // The fall of country 2 goes out with the next journal.
    const auto commands = host.sim->OutgoingCommands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(rules::ReadU16(commands.data(), 0), sim::kCmdCountryFall);
}

// The host's clock speed reaches every client's speed panel, each new value once; it is no
// journal: nobody executes anything for it or answers it.
TEST(SessionTest, TheHostsGameSpeedReachesEveryClient) {
    Session s(2);
    Endpoint& host = s.Host();
    rules::WriteS32(host.tables.GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 0);
    host.sim->ShareGameSpeed(2);
    host.sim->ShareGameSpeed(2);
    host.sim->ShareGameSpeed(4);
    ASSERT_TRUE(s.Until(
        [&] { return s.Client(0).gui.speeds.size() == 2 && s.Client(1).gui.speeds.size() == 2; }));
    for (int c = 0; c < 2; ++c) EXPECT_EQ(s.Client(c).gui.speeds, (std::vector<int>{2, 4}));
    EXPECT_TRUE(host.gui.speeds.empty());
    s.Until([] { return false; }, 200);
    for (std::uint32_t w : host.events)
        EXPECT_NE(w & 0xFFFF, std::uint32_t{ZVCMSG_EXECUTE_THINK_END});
    // A client has no speed to tell.
    EXPECT_NE(s.Client(0).manager->SendGameSpeed(1), 0);
}

// A client's wait goes to the host, which tells every client's panel who waits: the mask
// has the bit of the waiting participant's country.
TEST(SessionTest, AClientsWaitReachesEveryClientInTheHostsWaitMask) {
    Session s(2);
    Endpoint& host = s.Host();
    // Slot 1 plays country 3, so that a mask by slot number would show.
    GiveSlotsCountryWords(host, {1, 4, 2});
    ASSERT_EQ(s.Client(0).manager->SendWaitState(0, 1), 0);
    ASSERT_TRUE(s.Until([&] { return !s.Client(1).waitMasks.empty(); }));
    EXPECT_EQ(s.Client(1).waitMasks.back(), 0x08) << "slot 1 plays country 3";
    ASSERT_EQ(s.Client(0).manager->SendWaitState(0, 0), 0);
    ASSERT_TRUE(s.Until([&] { return s.Client(1).waitMasks.size() == 2; }));
    EXPECT_EQ(s.Client(1).waitMasks.back(), 0);
    ASSERT_TRUE(s.Until([&] { return s.Client(0).waitMasks.size() == 2; }));
    EXPECT_EQ(s.Client(0).waitMasks, s.Client(1).waitMasks);
}

// The host's relay of the wait mask: the whole mask goes to every participant, the host's own
// country's bit among the others', whoever's wait changed last.
TEST(SessionTest, TheHostRelaysTheWholeWaitMaskItsOwnBitIncludedToEveryone) {
    Session s(2);
    Endpoint& host = s.Host();
    rules::WriteS32(host.tables.GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 0);
    // The host plays country 0, slot 1 country 3, slot 2 country 1.
    GiveSlotsCountryWords(host, {1, 4, 2});
    host.sim->SetPlayerCountry(0);
    host.sim->SetBusyBit(sim::kBusyNotStarted, 0);  // play has begun
    const auto masksAre = [&](const std::vector<std::uint16_t>& want) {
        return s.Until([&] {
            return s.Client(0).waitMasks.size() >= want.size() &&
                   s.Client(1).waitMasks.size() >= want.size();
        }) && s.Client(0).waitMasks == want && s.Client(1).waitMasks == want;
    };
    std::vector<std::uint16_t> want{0x00};
    ASSERT_TRUE(masksAre(want));
    host.sim->SetBusyBit(sim::kBusyDialog, 1);  // the host's player opens a dialog
    want.push_back(0x01);
    EXPECT_TRUE(masksAre(want)) << "the host's own wait";
    ASSERT_EQ(s.Client(0).manager->SendWaitState(sim::kBusyDialog, 1), 0);
    want.push_back(0x09);
    EXPECT_TRUE(masksAre(want)) << "the host's bit stays beside the client's";
    host.sim->SetBusyBit(sim::kBusyDialog, 0);
    want.push_back(0x08);
    EXPECT_TRUE(masksAre(want));
    ASSERT_EQ(s.Client(0).manager->SendWaitState(sim::kBusyDialog, 0), 0);
    want.push_back(0x00);
    EXPECT_TRUE(masksAre(want));
}

TEST(SessionTest, LinkQualityFollowsTheMessageRate) {
    const std::pair<float, int> cases[] = {{0, 3}, {3, 3}, {3.5f, 2}, {8, 2}, {8.5f, 1}, {500, 1}};
    for (auto [rate, quality] : cases)
        EXPECT_EQ(SessionManager::LinkQualityOf(rate), quality) << rate;
}

struct FixedAddress : AddressPrompt {
    std::string address;
    std::uint16_t port = 0;
    bool AskAddress(std::string& a, std::uint16_t& p) override {
        a = address;
        p = port;
        return true;
    }
};

// A host given by address and port is asked at that port, so it is found and joined though its
// discovery ports are out of the joiner's reach; where nothing listens, nothing is listed.
TEST(SessionTest, AHostGivenByAddressAndPortIsListedOnlyWhenItAnswers) {
    SharedLog log;
    const std::uint16_t hostBase = TestDiscoveryBase();
    Endpoint host(hostBase, &log);
    // Its discovery ports are not the host's: only the session's own port reaches it.
    Endpoint guest(TestDiscoveryBase(), &log);
    host.manager->OpenTransport();
    FixedAddress hostPrompt;
    hostPrompt.port = static_cast<std::uint16_t>(TestDiscoveryBase() + 3);
    int kind = 0;
    auto rows = host.manager->Connection()->EnumConnections();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(host.manager->Connection()->InitializeChosenConnection(0, kind, &hostPrompt), 1);
    EXPECT_EQ(kind, kConnectionTcpIp);
    EXPECT_EQ(host.manager->Connection()->PreferredConnectionRow(), 0);
    ASSERT_EQ(host.manager->Host(6, "by address"), 1);
    const auto serve = [&] {
        host.handOff.Serve();
        guest.handOff.Serve();
    };
    const auto search = [&](Endpoint& e, std::uint16_t port) {
        e.manager->OpenTransport();
        FixedAddress prompt;
        prompt.address = "127.0.0.1";
        prompt.port = port;
        int k = 0;
        EXPECT_EQ(e.manager->Connection()->InitializeChosenConnection(0, k, &prompt), 1);
        return SearchUntilListed(*e.manager->Connection(), serve);
    };
    ASSERT_TRUE(search(guest, hostPrompt.port));
    EXPECT_EQ(guest.manager->Connection()->Rows(),
              std::vector<std::string>{FormatSessionRow("by address", 1, 6)});
    bool joined = false;
    ASSERT_EQ(guest.manager->Join(joined), 1);
    EXPECT_TRUE(StepUntil(serve, [&] { return guest.manager->OwnSlot() == 1; }));

    // Nothing listens at the next port. This searcher also reaches the host's discovery ports:
    // once the host is listed, its row is the only one.
    Endpoint stray(hostBase, &log);
    ASSERT_TRUE(search(stray, static_cast<std::uint16_t>(hostPrompt.port + 1)));
    EXPECT_EQ(stray.manager->Connection()->Rows(),
              std::vector<std::string>{FormatSessionRow("by address", 2, 6)});
}

}  // namespace
}  // namespace zv::net::testing
