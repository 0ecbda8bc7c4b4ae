/*
 * Tests the wire helpers: truncating Shift-JIS text, the byte layout of system messages, round
 * trips of discovery answers and queries, and the largest payload each frame kind may carry. Most
 * checks build bytes with a Build function and read them back with GetU32 or the matching Parse
 * function, so the encoders and decoders must agree on every offset. Parsers must refuse input
 * that is one byte short or holds a value out of range.
 */
#include <gtest/gtest.h>

#include "platform/net/Wire.h"

namespace zv::transport {
namespace {

TEST(WireTest, CutSjisNeverSplitsADoubleByteCharacter) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expect;
    };
    const Case cases[] = {
        {"abc", 17, "abc"},
        {"abcdef", 3, "abc"},
        {"\x82\xA0\x82\xA2", 3, "\x82\xA0"},
        {"a\x82\xA0", 2, "a"},
        {"\x82", 1, ""},  // a lead byte alone at the end is no whole
                          // character
        {"", 5, ""},
    };
    // Streaming the input into the failure message shows which case failed.
    for (const Case& c : cases) EXPECT_EQ(CutSjis(c.text, c.max), c.expect) << c.text;
}

TEST(WireTest, SystemMessageLayouts) {
    const std::string created = BuildCreatePlayerMessage(0x101, 0x100, "ab");
    // 15 bytes: three 32-bit words (12), a length byte holding 2, then the two name bytes.
    ASSERT_EQ(created.size(), 15u);
    const auto* p = reinterpret_cast<const std::uint8_t*>(created.data());
    EXPECT_EQ(GetU32(p), kSysCreatePlayer);
    EXPECT_EQ(GetU32(p + 4), 0x101u);
    EXPECT_EQ(GetU32(p + 8), 0x100u);
    EXPECT_EQ(p[12], 2);
    const std::string destroyed = BuildDestroyPlayerMessage(7, 0, std::string("\x03\0\0\0", 4));
    // 20 bytes: four words, the last holding the data length 4, then the four data bytes starting
    // at offset 16.
    ASSERT_EQ(destroyed.size(), 20u);
    p = reinterpret_cast<const std::uint8_t*>(destroyed.data());
    EXPECT_EQ(GetU32(p), kSysDestroyPlayer);
    EXPECT_EQ(GetU32(p + 12), 4u);
    EXPECT_EQ(p[16], 3);
    EXPECT_EQ(BuildSessionLostMessage(), std::string("\x31\0\0\0", 4));
}

TEST(WireTest, DiscoveryAnswersRoundTripAndRefuseNonsense) {
    DiscoveryAnswer a;
    a.instance.bytes[5] = 9;
    a.port = 4321;
    a.nonce = 77;
    a.players = 3;
    a.maxPlayers = 6;
    a.joinsDisabled = true;
    // The 200-byte name is longer than kMaxSessionNameBytes, so the answer must still fit one
    // discovery datagram and parse back with the name cut to that maximum.
    a.name = std::string(200, 'x');
    const std::string wire = BuildDiscoveryAnswer(a);
    EXPECT_LE(wire.size(), kDiscoveryDatagramBytes);
    DiscoveryAnswer b;
    const auto* p = reinterpret_cast<const std::uint8_t*>(wire.data());
    ASSERT_TRUE(ParseDiscoveryAnswer(p, wire.size(), b));
    EXPECT_EQ(b.port, 4321);
    EXPECT_EQ(b.nonce, 77u);
    EXPECT_EQ(b.players, 3);
    EXPECT_TRUE(b.joinsDisabled);
    EXPECT_EQ(b.name, std::string(kMaxSessionNameBytes, 'x'));
    // One byte short must be refused, not read past.
    EXPECT_FALSE(ParseDiscoveryAnswer(p, wire.size() - 1, b));
    std::string bad = wire;
    bad[29] = 9;  // more than six players
    EXPECT_FALSE(
        ParseDiscoveryAnswer(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), b));
    Guid app;
    app.bytes[0] = 1;
    const auto q = BuildDiscoveryQuery(app, 5);
    std::uint32_t nonce = 0;
    EXPECT_TRUE(ParseDiscoveryQuery(q.data(), q.size(), app, nonce));
    EXPECT_EQ(nonce, 5u);
    EXPECT_FALSE(ParseDiscoveryQuery(q.data(), q.size() - 1, app, nonce));
}

TEST(WireTest, FrameLimitsHoldWhatEachSideSendsAndNoMore) {
    struct Case {
        FrameKind kind;
        std::size_t fromClient, fromHost;
    };
    // A client's data frame names the recipient (4 bytes), the host's the sender and the
    // recipient (8), each in front of a message of at most kMaxMessageBytes. Hello: magic,
    // version, a spare word, application, name length, name; welcome: three words, name length,
    // name.
    const Case cases[] = {
        {FrameKind::Data, 4 + kMaxMessageBytes, 8 + kMaxMessageBytes},
        {FrameKind::Hello, 4 + 2 + 2 + 16 + 1 + kMaxPlayerNameBytes, 0},
        {FrameKind::Welcome, 0, 12 + 1 + kMaxSessionNameBytes},
        {FrameKind::Refuse, 0, 4},
        {FrameKind::PlayerCreated, 0, 10 + kMaxPlayerNameBytes},
        {FrameKind::PlayerDestroyed, 0, 8},
        {FrameKind::KeepAlive, 0, 0},
    };
    // A 0 in a case means that side never sends that kind, so no payload is allowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(MaxFramePayload(static_cast<std::uint8_t>(c.kind), false), c.fromClient);
        EXPECT_EQ(MaxFramePayload(static_cast<std::uint8_t>(c.kind), true), c.fromHost);
    }
    // Kind values 0 and 200 must allow no payload from either side.
    for (const bool fromHost : {false, true}) {
        EXPECT_EQ(MaxFramePayload(0, fromHost), 0u);
        EXPECT_EQ(MaxFramePayload(200, fromHost), 0u);
    }
}

}  // namespace
}  // namespace zv::transport
