/*
 * Tests of the session manager's wire protocol. A bare transport peer (RawPeer) joins or hosts on
 * loopback and captures what a real host or client manager sends, and each message's size and
 * fields are checked at their byte offsets. Other tests feed crafted messages straight into a
 * manager set up by Fed. They check that malformed or out-of-place messages deliver no event and
 * leave a log line, and that short slot tables, extra transfer blocks and goodbyes naming no slot
 * are taken as described. A loopback test shows that peers joining the transport without stating
 * their version take no slot, and a last test only drives the fuzz entry over generated inputs and
 * seed files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "netplay/fuzz/ProtocolFuzz.h"
#include "netplay/tests/NetFixture.h"
#include "platform/core/Sjis.h"

namespace zv::net::testing {
namespace {

using transport::GetU32;

// A received message: the sender's player id and its raw bytes. Type reads the leading s32 and
// gives -1 for messages shorter than four bytes rather than reading past their end.
struct Captured {
    transport::PlayerId from = 0;
    std::vector<std::uint8_t> data;
    std::int32_t Type() const { return data.size() >= 4 ? rules::ReadS32(data.data(), 0) : -1; }
};

// A bare transport endpoint that records every application message it receives.
struct RawPeer {
    explicit RawPeer(std::uint16_t base) {
        transport::TransportOptions o;
        o.bindAddress = "127.0.0.1";
        o.discoveryBase = base;
        o.discoveryPorts = 4;
        o.searchAddresses = {"127.0.0.1"};
        o.log = [](std::string_view) {};
        t = std::make_unique<transport::Transport>(o);
    }
    // Waits (bounded) for the next message of this type.
    std::optional<Captured> Next(std::int32_t type, const std::function<void()>& serve,
                                 std::uint32_t ms = 3000) {
        // Messages received while waiting for an earlier type are kept in got, so this scan finds
        // them first. Tests can therefore ask for types in any order, whatever order they arrived
        // in.
        const std::uint32_t start = core::GetTickMs();
        for (;;) {
            for (auto it = got.begin(); it != got.end(); ++it) {
                if (it->Type() == type) {
                    Captured c = *it;
                    got.erase(it);
                    return c;
                }
            }
            Captured c;
            std::uint32_t size = 0;
            // A receive with a null buffer and size 0 works as a probe: kErrBufferTooSmall means a
            // message is pending and sets size to its length, so the second call reads it whole.
            // Any other result counts as nothing pending.
            if (t->Receive(c.from, to, nullptr, size) == transport::kErrBufferTooSmall) {
                c.data.resize(size);
                t->Receive(c.from, to, c.data.data(), size);
                // Messages from kSystemPlayer are transport notices, not application messages, and
                // are dropped. The loop then rescans got before waiting again.
                if (c.from != transport::kSystemPlayer) got.push_back(std::move(c));
                continue;
            }
            // The deadline is checked only when nothing was pending, so a steady stream of other
            // types is read through before the wait can time out.
            if (core::GetTickMs() - start > ms) return std::nullopt;
            // The managers under test run their hand-offs on this thread, so serve must be called
            // between polls or their replies would never be sent.
            if (serve) serve();
            event.Wait(5);
        }
    }
    std::unique_ptr<transport::Transport> t;
    core::AutoResetEvent event;
    // id is filled by Join or Host; to is handed to Receive and stays 0 here.
    transport::PlayerId id = 0, to = 0;
    std::vector<Captured> got;
};

// One expected value in a captured message: the byte offset, read as u16 when width is 2 and as
// s32 otherwise.
struct Field {
    std::size_t offset;
    std::int64_t value;  // s32 unless width 2
    int width = 4;
};

void ExpectFields(const Captured& c, std::size_t size, const std::vector<Field>& fields) {
    // The size is asserted first, so the reads below never run on a message of the wrong length.
    // The ASSERT returns from this helper only, not from the calling test.
    ASSERT_EQ(c.data.size(), size) << "type " << c.Type();
    for (const Field& f : fields) {
        const std::int64_t v = f.width == 2 ? rules::ReadU16(c.data.data(), f.offset)
                                            : rules::ReadS32(c.data.data(), f.offset);
        EXPECT_EQ(v, f.value) << "type " << c.Type() << " offset " << f.offset;
    }
}

TEST(ProtocolTest, HostMessagesHaveTheirByteLayouts) {
    Session s(0);
    Endpoint& host = s.Host();
    RawPeer raw(s.Base());
    // A predicate that never holds turns Until into a pump: it serves every endpoint for about 5
    // ms and returns false, which is ignored.
    auto serveAll = [&] { s.Until([] { return false; }, 5); };
    transport::Guid app;
    app.bytes[0] = 0x5A;
    ASSERT_EQ(raw.t->Join("127.0.0.1", host.manager->Connection()->Transport()->Port(), app, "raw",
                          &raw.event, raw.id),
              transport::kOk);
    // A slot only for a participant that says which version it runs.
    std::vector<std::uint8_t> hello =
        MessageBuilder(ZVCMSG_VERSION, VersionMsg::kSize)
            .S32(VersionMsg::kSender, kNoSlot)
            .Text(VersionMsg::kText, VersionMsg::kTextWidth, "1.0.0.0")
            .Get();
    ASSERT_EQ(raw.t->Send(transport::kServerPlayer, hello.data(), hello.size()), transport::kOk);
    // The raw peer gets slot 1, the first after the host's slot 0, and only after its version
    // arrived.
    auto id = raw.Next(ZVCMSG_SETSLOTID, serveAll);
    ASSERT_TRUE(id);
    ExpectFields(*id, 8, {{4, 1}});
    auto slots = raw.Next(ZVCMSG_SETSLOTDATA, serveAll);
    ASSERT_TRUE(slots);
    ExpectFields(*slots, 232, {{4, 1}, {8, 1}, {12, 0}});
    // Names are 18-byte fields (slot 0 at 28, slot 1 at 46); version labels are 16-byte fields
    // from 136, 16 bytes per slot, built from the version text with the prefix "ZV6-V".
    EXPECT_EQ(ReadFieldText(slots->data.data(), 28, 18), "host");
    EXPECT_EQ(ReadFieldText(slots->data.data(), 46, 18), "raw");
    EXPECT_EQ(ReadFieldText(slots->data.data(), 136, 16), "ZV6-V1.0.0.0");
    EXPECT_EQ(ReadFieldText(slots->data.data(), 152, 16), "ZV6-V1.0.0.0");

    // The setting block appears in the message from offset 8: the turn word sits at message offset
    // 8, conditions at 8 + 124, and slot 1's country at 8 + 28.
    std::uint8_t block[GameSettingBlock::kSize] = {};
    rules::WriteU16(block, 0, kTurnDone);
    rules::WriteS32(block + GameSettingBlock::Player(1), PlayerSetting::kCountry, 3);
    rules::WriteS32(block, GameSettingBlock::kConditions, 7);
    const std::uint8_t journal[3] = {9, 8, 7};
    host.manager->SendNextMapSelect();
    host.manager->SendGameSettingNext(block);
    host.manager->SendGameStart();
    host.manager->SendYourTurn(1, 0, 0);
    host.manager->SendWaitMask(0x22);
    // A journal of three bytes for step 100 gives a 15-byte message: a 12-byte head plus 3. The
    // u16 at 12 reads bytes 9 and 8 little-endian as 0x0809.
    host.manager->SendGameFromServer(100, 3, journal);
    // The chat message is 94 bytes: the mask 3 as a u16 at 4, zero at 6, and the text in an
    // 86-byte field from 8, prefixed with the sender's name as "host>hi".
    host.manager->SendChat(0x3, "hi", true);
    host.manager->SendGameEnd();
    struct Case {
        std::int32_t type;
        std::size_t size;
        std::vector<Field> fields;
    };
    const std::vector<Case> cases = {
        {ZVCMSG_NEXTMAPSELECT, 4, {}},
        {ZVCMSG_GAMESETTING_NEXT, 184, {{8, kTurnDone, 2}, {8 + 4 + 20 + 4, 3}, {8 + 124, 7}}},
        {ZVCMSG_GAME_START, 4, {}},
        {ZVCMSG_YOUR_TURN, 16, {{4, 1}, {8, 0}, {12, 0}}},
        {ZVCMSG_WAIT_MASK, 8, {{4, 0x22}}},
        {ZVCMSG_GAME_FROM_SERVER, 15, {{4, 3}, {8, 100}, {12, 0x0809, 2}}},
        {ZVCMSG_CHATDATA, 94, {{4, 3, 2}, {6, 0, 2}}},
        {ZVCMSG_GAME_END, 4, {}},
    };
    // Next finds each message by type, so the check does not depend on the order in which the
    // sends above arrive.
    for (const Case& c : cases) {
        auto m = raw.Next(c.type, serveAll);
        ASSERT_TRUE(m) << "type " << c.type;
        ExpectFields(*m, c.size, c.fields);
        if (c.type == ZVCMSG_CHATDATA) {
            EXPECT_EQ(ReadFieldText(m->data.data(), 8, 86), "host>hi");
        }
    }
    // Sending the game end moves the host's own state to ended.
    EXPECT_EQ(host.manager->State(), kStateEnded);
}

// The roles are reversed here: the raw peer hosts and a real client manager finds it and joins.
TEST(ProtocolTest, ClientMessagesHaveTheirByteLayouts) {
    const std::uint16_t base = TestDiscoveryBase();
    SharedLog log;
    RawPeer raw(base);
    transport::Guid app;
    app.bytes[0] = 0x5A;
    ASSERT_EQ(raw.t->Host(app, "raw host", 6, "rawhost", &raw.event, raw.id), transport::kOk);
    Endpoint client(base, &log);
    auto serve = [&] { client.handOff.Serve(); };
    client.manager->OpenTransport();
    SessionConnection* connection = client.manager->Connection();
    bool searching = false;
    connection->ToggleSearch(searching);
    ASSERT_TRUE(
        StepUntil([&] { connection->RefreshSessions(); }, [&] { return connection->RowNode(0); }));
    // The row shows the name, a count of 1 and the 6 passed to Host.
    EXPECT_EQ(connection->Rows()[0], FormatSessionRow("raw host", 1, 6));
    bool joined = false;
    ASSERT_EQ(client.manager->Join(joined), 1);
    const transport::PlayerId clientId = client.manager->Connection()->Player()->Id();
    // The version goes at once, before there is a slot; the slot does not bring a second one.
    auto version = raw.Next(ZVCMSG_VERSION, serve);
    ASSERT_TRUE(version);
    // With no slot yet, the version carries kNoSlot as its sender; the text sits in a 16-byte
    // field at 8.
    ExpectFields(*version, 24, {{4, kNoSlot}});
    EXPECT_EQ(ReadFieldText(version->data.data(), 8, 16), "1.0.0.0");
    std::vector<std::uint8_t> slot = MessageBuilder(ZVCMSG_SETSLOTID, 8).S32(4, 3).Get();
    ASSERT_EQ(raw.t->Send(clientId, slot.data(), slot.size()), transport::kOk);
    ASSERT_TRUE(StepUntil(serve, [&] { return client.manager->OwnSlot() == 3; }));
    // After slot 3 is taken, 200 ms pass without a second version message.
    EXPECT_FALSE(raw.Next(ZVCMSG_VERSION, serve, 200));

    std::uint8_t setting[PlayerSetting::kSize] = {};
    rules::WriteS32(setting, PlayerSetting::kCountry, 2);
    rules::WriteS32(setting, PlayerSetting::kFunds, 5000);
    const std::uint8_t orders[2] = {1, 2};
    client.manager->SendGameSettingDone(setting);
    client.manager->SendArrangeEnd();
    // The two order bytes 1, 2 make an 18-byte message: a 16-byte head plus 2. The length 2 sits
    // at 8, the first argument at 12, and the u16 at 16 reads 0x0201.
    client.manager->SendGameFromClient(1, 2, orders);
    client.manager->SendExecuteThinkEnd();
    client.manager->SendRoleRequest(1);
    client.manager->SendWaitState(6, 1);
    client.manager->SendEchoRequest(11, 12);
    struct Case {
        std::int32_t type;
        std::size_t size;
        std::vector<Field> fields;
    };
    const std::vector<Case> cases = {
        {ZVCMSG_GAMESETTING_DONE, 24, {{4, 3}, {8, 2}, {12, 5000}}},
        {ZVCMSG_ARRANGE_END, 8, {{4, 3}}},
        {ZVCMSG_GAME_FROM_CLIENT, 18, {{4, 3}, {8, 2}, {12, 1}, {16, 0x0201, 2}}},
        {ZVCMSG_EXECUTE_THINK_END, 8, {{4, 3}}},
        {ZVCMSG_ROLE_REQUEST, 12, {{4, 3}, {8, 1}}},
        {ZVCMSG_WAIT_STATE, 16, {{4, 3}, {8, 6}, {12, 1}}},
        {ZVCMSG_ECHO_REQUEST, 16, {{4, 3}, {8, 11}, {12, 12}}},
    };
    for (const Case& c : cases) {
        auto m = raw.Next(c.type, serve);
        ASSERT_TRUE(m) << "type " << c.type;
        // Every client message comes from the client's own player id and names slot 3 at offset 4.
        EXPECT_EQ(m->from, clientId);
        ExpectFields(*m, c.size, c.fields);
    }
    // A client in state 1 says goodbye to the host only.
    EXPECT_EQ(client.manager->Leave(), 0);
    auto bye = raw.Next(ZVCMSG_DISCCONECT, serve);
    ASSERT_TRUE(bye);
    ExpectFields(*bye, 8, {{4, 3}});
    EXPECT_EQ(bye->from, clientId);
}

TEST(ProtocolTest, HalfOpenJoinsTakeNoSlotAndAnHonestJoinGetsInAtOnce) {
    SharedLog log;
    const std::uint16_t base = TestDiscoveryBase();
    // The squatters' deadline: room for the honest join before it on a slow machine.
    Endpoint host(base, &log, 4000);
    Endpoint guest(base, &log);
    auto serve = [&] {
        host.handOff.Serve();
        guest.handOff.Serve();
    };
    host.manager->OpenTransport();
    host.manager->Connection()->SetPlayerName("host");
    ASSERT_EQ(host.manager->Host(6, "test"), 1);
    const std::uint16_t port = host.manager->Connection()->Transport()->Port();
    // Five squatters join the transport, never say their version and keep their connections
    // alive.
    std::vector<std::unique_ptr<RawPeer>> squatters;
    transport::Guid app;
    app.bytes[0] = 0x5A;
    // Each squatter is a separate raw peer joined to the host's port that never sends a version
    // message.
    for (int i = 0; i < 5; ++i) {
        squatters.push_back(std::make_unique<RawPeer>(base));
        RawPeer& raw = *squatters.back();
        ASSERT_EQ(
            raw.t->Join("127.0.0.1", port, app, "squat" + std::to_string(i), &raw.event, raw.id),
            transport::kOk);
    }
    serve();
    // One serving pass after the five joins, only the host's own slot is taken.
    EXPECT_EQ(host.manager->CountOccupiedSlots(), 1);
    // The honest participant gets in while the squatters are still there: it does not wait for
    // their deadline. The host hears it after them, so the two slots then taken show that the
    // squatters took none.
    guest.manager->OpenTransport();
    SessionConnection* connection = guest.manager->Connection();
    connection->SetPlayerName("guest");
    ASSERT_TRUE(SearchUntilListed(*connection, serve));
    EXPECT_EQ(connection->Rows()[0], FormatSessionRow("test", 1, 6));
    connection->StopBrowsing();
    connection->RefreshSessions();
    bool joined = false;
    ASSERT_EQ(guest.manager->Join(joined), 1);
    ASSERT_TRUE(StepUntil(serve, [&] { return guest.manager->OwnSlot() == 1; }));
    // The line that a squatter was dropped must not be logged yet, so the guest got its slot
    // before the squatters' deadline.
    EXPECT_FALSE(host.TransportLogged("did not introduce itself")) << "a squatter went first";
    EXPECT_EQ(host.manager->SlotName(1), "guest");
    EXPECT_EQ(host.manager->CountOccupiedSlots(), 2);
    std::string text;
    EXPECT_EQ(host.manager->CheckAllConnected(text), 0);
    // The squatters are dropped at their deadline, with a line each.
    for (auto& raw : squatters) EXPECT_TRUE(StepUntil(serve, [&] { return !raw->t->IsOpen(); }));
    EXPECT_TRUE(host.TransportLogged("did not introduce itself within 4000 ms"));
    // Dropping the squatters leaves the guest's slot and the host's taken.
    EXPECT_EQ(host.manager->CountOccupiedSlots(), 2);
}

// Builds a message of the given type and size with s32 values at the given offsets; every other
// byte is left as MessageBuilder sets it.
std::vector<std::uint8_t> Msg(std::int32_t type, std::size_t size,
                              std::vector<std::pair<std::size_t, std::int32_t>> f = {}) {
    MessageBuilder b(type, size);
    for (auto [at, v] : f) b.S32(at, v);
    return b.Get();
}

TEST(ProtocolTest, HostileMessagesAreDroppedWithALogLineAndNothingDelivered) {
    struct Case {
        const char* what;
        bool host;
        transport::PlayerId from;
        std::vector<std::uint8_t> bytes;
        const char* logged;
    };
    // Per Fed, 0x100 is the host's player and 0x101 and 0x102 are the clients in slots 1 and 2.
    // The transfer kind is the upper half of the word at 8. For example, 182469 bytes in
    // 10240-byte blocks need exactly 18 blocks, so that case fails only on size. 20481 bytes need
    // 3 blocks, not the 2 given.
    const std::vector<Case> cases = {
        {"unknown type", false, 0x100, Msg(99, 8), "unknown type"},
        {"short chat", true, 0x101, Msg(ZVCMSG_CHATDATA, 20), "needs 94"},
        {"slot id out of range", false, 0x100, Msg(ZVCMSG_SETSLOTID, 8, {{4, 9}}),
         "no such client slot"},
        {"slot id from a client", false, 0x101, Msg(ZVCMSG_SETSLOTID, 8, {{4, 2}}),
         "only the host"},
        {"turn out of range", false, 0x100, Msg(ZVCMSG_GAMESETTING_GAME, 180, {{4, 9}}),
         "out of range"},
        {"country out of range", false, 0x100, Msg(ZVCMSG_GAMESETTING_NEXT, 184, {{8 + 4 + 4, 7}}),
         "out of range"},
        {"setting for another slot", true, 0x101, Msg(ZVCMSG_GAMESETTING_DONE, 24, {{4, 2}}),
         "not its own"},
        {"setting out of turn", true, 0x101, Msg(ZVCMSG_GAMESETTING_DONE, 24, {{4, 1}}),
         "not its turn"},
        {"goodbye of a slot out of range", true, 0x101, Msg(ZVCMSG_DISCCONECT, 8, {{4, 7}}),
         "claims slot"},
        {"orders claiming another slot", true, 0x101, Msg(ZVCMSG_GAME_FROM_CLIENT, 16, {{4, 2}}),
         "not its own"},
        {"orders longer than the message", true, 0x101,
         Msg(ZVCMSG_GAME_FROM_CLIENT, 20, {{4, 1}, {8, 100000}, {12, 1}}), "exceeds the message"},
        {"negative order length", true, 0x101, Msg(ZVCMSG_GAME_FROM_CLIENT, 20, {{4, 1}, {8, -4}}),
         "exceeds the message"},
        {"journal at the host", true, 0x101, Msg(ZVCMSG_GAME_FROM_SERVER, 12),
         "only the host sends"},
        {"journal from a client", false, 0x101, Msg(ZVCMSG_GAME_FROM_SERVER, 12),
         "only the host sends"},
        {"game speed out of range", false, 0x100,
         Msg(ZVCMSG_GAME_FROM_SERVER, 16, {{4, 4}, {8, kContentGameSpeed}, {12, 6}}),
         "not a speed"},
        {"game speed of two bytes", false, 0x100,
         Msg(ZVCMSG_GAME_FROM_SERVER, 14, {{4, 2}, {8, kContentGameSpeed}}), "not a speed"},
        {"role result out of range", false, 0x100, Msg(ZVCMSG_ROLE_RESULT, 32, {{4, 1}, {8, 9}}),
         "out of range"},
        {"wait bit out of range", true, 0x102, Msg(ZVCMSG_WAIT_STATE, 16, {{4, 2}, {8, 40}}),
         "no bit"},
        {"think-end of slot 0 from a client", true, 0x101,
         Msg(ZVCMSG_EXECUTE_THINK_END, 8, {{4, 0}}), "not its own"},
        {"transfer kind 5", false, 0x100, Msg(ZVCMSG_FILETRANSFER_HEADER, 62, {{8, 5 << 16}}),
         "no such kind"},
        {"block length 0", false, 0x100,
         Msg(ZVCMSG_FILETRANSFER_HEADER, 62, {{8, 1 << 16}, {12, 100}, {16, 0}, {20, 1}}),
         "out of range"},
        {"size beyond the image", false, 0x100,
         Msg(ZVCMSG_FILETRANSFER_HEADER, 62, {{8, 1 << 16}, {12, 182469}, {16, 10240}, {20, 18}}),
         "out of range"},
        {"block count that does not fit", false, 0x100,
         Msg(ZVCMSG_FILETRANSFER_HEADER, 62, {{8, 1 << 16}, {12, 20481}, {16, 10240}, {20, 2}}),
         "block count"},
        {"own troops unasked", true, 0x101,
         Msg(ZVCMSG_FILETRANSFER_HEADER, 62, {{4, 1}, {8, 3 << 16}, {12, 100}, {16, 100}, {20, 1}}),
         "not asked"},
        {"all troops before the settings", false, 0x100,
         Msg(ZVCMSG_FILETRANSFER_HEADER, 62, {{8, 2 << 16}, {12, 100}, {16, 100}, {20, 1}}),
         "not expected"},
        {"a block with no transfer", false, 0x100, Msg(ZVCMSG_FILETRANSFER_DATA, 16 + 8, {{12, 8}}),
         "no transfer"},
        {"acknowledgement of kind 9", true, 0x101,
         Msg(ZVCMSG_RECEIVE_OK, 16, {{4, 1}, {8, 65535}, {12, 9}}), "no transfer kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case, so state left by one case cannot affect the next.
        Fed fed(c.host);
        fed.manager->HandleMessage(c.from, c.bytes.data(), c.bytes.size());
        // No event reaches the GUI side and some log line holds the expected text. A failure
        // prints the first log line.
        EXPECT_TRUE(fed.events.empty());
        EXPECT_TRUE(fed.Logged(c.logged)) << (fed.log.empty() ? "(no log)" : fed.log[0]);
    }
}

// A client that leaves before its slot number has reached it says goodbye naming no slot: the
// host takes it as the goodbye of the slot the sender holds, not as a lost connection. A sender
// holding no slot is still refused.
TEST(ProtocolTest, AGoodbyeNamingNoSlotIsTheSendersOwn) {
    Fed host(true);
    // kNoSlot as the slot of the goodbye, as sent by a client that leaves before its slot number
    // reached it.
    const std::vector<std::uint8_t> bye = Msg(ZVCMSG_DISCCONECT, 8, {{4, kNoSlot}});
    host.manager->HandleMessage(0x101, bye.data(), bye.size());
    // Sender 0x101 holds slot 1 in Fed, so slot 1 is marked left and slot 2 stays.
    EXPECT_EQ(host.manager->SlotLeft(1), 1);
    EXPECT_FALSE(host.Logged("claims slot"));
    EXPECT_EQ(host.manager->SlotLeft(2), 0);

    Fed other(true);
    // 0x1FF holds no slot, so its goodbye is refused: no event and none of the six slots left.
    other.manager->HandleMessage(0x1FF, bye.data(), bye.size());
    EXPECT_TRUE(other.Logged("claims slot -1"));
    EXPECT_TRUE(other.events.empty());
    for (int s = 0; s < 6; ++s) EXPECT_EQ(other.manager->SlotLeft(s), 0) << s;
}

// A transfer whose end no window took stays open with all its blocks in: one well-formed block
// more is dropped, not written past the buffer.
TEST(ProtocolTest, ABlockAfterTheLastOneIsDroppedThoughNobodyTookTheTransfersEnd) {
    Fed client(false);
    // Kind 1, 30 bytes in 16-byte blocks, so exactly 2 blocks; the loop sends indices 0, 1 and 2.
    const std::vector<std::uint8_t> header =
        Msg(ZVCMSG_FILETRANSFER_HEADER, 62, {{8, 1 << 16}, {12, 30}, {16, 16}, {20, 2}});
    client.manager->HandleMessage(0x100, header.data(), header.size());
    for (int index = 0; index < 3; ++index) {
        std::vector<std::uint8_t> block =
            Msg(ZVCMSG_FILETRANSFER_DATA, 16 + 16, {{8, index}, {12, 16}});
        std::fill(block.begin() + 16, block.end(), std::uint8_t(0xA5));
        client.manager->HandleMessage(0x100, block.data(), block.size());
    }
    // Opened, two blocks, complete; nothing for the third.
    const std::vector<std::uint32_t> expected = {
        1u << 16 | ZVCMSG_APP_FILETRANSFER, 2u << 16 | ZVCMSG_APP_FILETRANSFER,
        2u << 16 | ZVCMSG_APP_FILETRANSFER, 3u << 16 | ZVCMSG_APP_FILETRANSFER};
    EXPECT_EQ(client.events, expected);
    EXPECT_TRUE(client.Logged("transfer block 2 dropped: the open transfer has all its blocks"));
}

TEST(ProtocolTest, AShortSlotTableIsTakenAsFarAsItGoesWithUnknownLabels) {
    Fed fed(false);
    // The 18-byte name field of slot 1 at 46 is filled without a terminator.
    std::vector<std::uint8_t> m = Msg(ZVCMSG_SETSLOTDATA, 232, {{4, 1}, {8, 1}});
    // A name without terminator filling its field, then a label cut by the end.
    std::fill(m.begin() + 46, m.begin() + 64, 'n');
    // Cut at 200 bytes, the table stops at the start of slot 4's label (136 + 16 * 4). The
    // delivered copy still spans all 232 bytes.
    m.resize(200);
    fed.manager->HandleMessage(0x100, m.data(), m.size());
    ASSERT_EQ(fed.events.size(), 1u);
    ASSERT_EQ(fed.lastSlots.size(), 232u);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(ReadFieldText(fed.lastSlots.data(), 136 + 16 * s, 16), "----");
    EXPECT_EQ(fed.lastSlots[46 + 17], 0);  // terminated
    // The last byte of the full name field gives way to the terminator, leaving 17 characters.
    EXPECT_EQ(fed.manager->SlotName(1), std::string(17, 'n'));
}

TEST(ProtocolTest, YourTurnReachesOnlyTheAddressedSlotAndVersionLabelsAreCut) {
    Fed client(false);
    std::vector<std::uint8_t> other = Msg(ZVCMSG_YOUR_TURN, 16, {{4, 1}});
    client.manager->HandleMessage(0x100, other.data(), other.size());
    // Fed makes this client slot 2, so a turn addressed to slot 1 delivers nothing.
    EXPECT_TRUE(client.events.empty());
    std::vector<std::uint8_t> mine = Msg(ZVCMSG_YOUR_TURN, 16, {{4, 2}});
    client.manager->HandleMessage(0x100, mine.data(), mine.size());
    EXPECT_EQ(client.events.size(), 1u);

    Fed host(true);
    std::vector<std::uint8_t> version = Msg(ZVCMSG_VERSION, 24, {{4, 1}});
    std::fill(version.begin() + 8, version.end(), '9');  // no terminator
    // The label keeps the nine digits before the lead byte and stops there rather than splitting
    // the character.
    version[8 + 9] = static_cast<char>(0x82);            // a lead byte where the label ends
    host.manager->HandleMessage(0x101, version.data(), version.size());
    EXPECT_EQ(host.manager->SlotLabel(1), "ZV6-V999999999");
}

// The fuzz entry over a corpus of hostile inputs: every type, every short length, random bytes.
TEST(ProtocolFuzzCorpus, HostileInputsNeverCrash) {
    // A fixed seed, so every run feeds the same bytes. Each input is one head byte passed as it
    // stands, followed by size message bytes.
    std::mt19937 random(7);
    for (int type = 0; type <= 40; ++type) {
        for (std::size_t size :
             {0u, 3u, 4u, 7u, 8u, 15u, 16u, 23u, 61u, 62u, 93u, 179u, 183u, 231u, 232u, 300u}) {
            for (std::uint8_t head : {0x00, 0x01, 0x03, 0x05, 0x81}) {
                std::vector<std::uint8_t> input(1 + size);
                input[0] = head;
                for (std::size_t i = 1; i < input.size(); ++i)
                    input[i] = static_cast<std::uint8_t>(random());
                // From four message bytes up, the type is written right after the head byte, so
                // every type meets every listed length, short ones included.
                if (size >= 4) rules::WriteS32(input.data(), 1 + 0, type);
                FuzzProtocolMessage(input.data(), input.size());
            }
        }
    }
    // The fuzzer's seeds, and every cut of them, the sequences also with their blocks in any
    // of the sender bits.
    for (const std::string name : {"destroy", "orders", "settings", "slotdata", "think-end",
                                   "transfer", "transfer-after-end"}) {
        std::ifstream in(std::string(ZV_SOURCE_DIR) + "/netplay/fuzz/seeds/" + name,
                         std::ios::binary);
        const std::vector<std::uint8_t> seed((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        // A seed file that cannot be read yields an empty vector and fails here instead of testing
        // nothing.
        ASSERT_FALSE(seed.empty()) << name;
        // Every prefix of each seed from its first byte up, with the first byte XORed by each
        // listed pattern; 0x00 keeps it unchanged.
        for (std::size_t cut = 1; cut <= seed.size(); ++cut) {
            for (std::uint8_t bits : {0x00, 0x01, 0x02, 0x06, 0x80}) {
                std::vector<std::uint8_t> input(seed.begin(),
                                                seed.begin() + static_cast<std::ptrdiff_t>(cut));
                input[0] ^= bits;
                FuzzProtocolMessage(input.data(), input.size());
            }
        }
    }
}

}  // namespace
}  // namespace zv::net::testing
