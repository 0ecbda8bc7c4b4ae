/*
 * Lays out and checks the transport's byte formats: the largest payload each frame kind may carry,
 * Shift-JIS-safe truncation of names, the system messages given to players, and the discovery
 * query and answer datagrams. Builders write each field little-endian at a fixed offset through
 * the header's PutU16/PutU32, and parsers read them back with GetU16/GetU32. Names are cut with
 * CutSjis before their one-byte length is written, so each length fits its byte and stays within
 * the limit the parsers enforce.
 */
#include "platform/net/Wire.h"

namespace zv::transport {

namespace {

// Lead bytes of a Shift-JIS double-byte character; CutSjis counts any such byte and the byte after
// it as one two-byte unit.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void AppendU32(std::string& out, std::uint32_t v) {
    std::uint8_t b[4];
    PutU32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

}  // namespace

// Hello from a client is 4 + 2 + 2 + 16 + 1 + 17 = 42 bytes at most; PlayerCreated is two u32s and
// two u8s (10) plus the name.
std::size_t MaxFramePayload(std::uint8_t kind, bool fromHost) {
    switch (static_cast<FrameKind>(kind)) {
        case FrameKind::Hello:
            return fromHost ? 0 : 4 + 2 + 2 + 16 + 1 + kMaxPlayerNameBytes;
        case FrameKind::Welcome:
            return fromHost ? 12 + 1 + kMaxSessionNameBytes : 0;
        case FrameKind::Refuse:
            return fromHost ? 4 : 0;
        case FrameKind::Data:
            // Send refuses a message above kMaxMessageBytes.
            return (fromHost ? kHostDataHeaderBytes : kClientDataHeaderBytes) + kMaxMessageBytes;
        case FrameKind::PlayerCreated:
            return fromHost ? 10 + kMaxPlayerNameBytes : 0;
        case FrameKind::PlayerDestroyed:
            return fromHost ? 8 : 0;
        case FrameKind::KeepAlive:
            return 0;
    }
    // A kind byte outside the enum falls through to here, so such a frame is allowed no payload.
    return 0;
}

// Example: sixteen 'a' then 0x82 0xA0 with maxBytes 17: at n = 16 the width is 2, 18 > 17 stops
// the loop, and 16 bytes are returned.
std::string CutSjis(std::string_view text, std::size_t maxBytes) {
    std::size_t n = 0;
    while (n < text.size()) {
        const std::size_t width = IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
        if (n + width > maxBytes) break;
        n += width;
    }
    // A lead byte that is the last byte of text still counts as width 2, so n can pass the end by
    // one; this clamps it.
    if (n > text.size()) n = text.size();
    return std::string(text.substr(0, n));
}

std::string BuildCreatePlayerMessage(PlayerId id, std::uint32_t flags, std::string_view name) {
    std::string out;
    AppendU32(out, kSysCreatePlayer);
    AppendU32(out, id);
    AppendU32(out, flags);
    const std::string cut = CutSjis(name, kMaxPlayerNameBytes);
    out.push_back(static_cast<char>(cut.size()));
    out += cut;
    return out;
}

std::string BuildDestroyPlayerMessage(PlayerId id, std::uint32_t flags,
                                      std::string_view localData) {
    std::string out;
    AppendU32(out, kSysDestroyPlayer);
    AppendU32(out, id);
    AppendU32(out, flags);
    AppendU32(out, static_cast<std::uint32_t>(localData.size()));
    out += localData;
    return out;
}

std::string BuildSessionLostMessage() {
    std::string out;
    AppendU32(out, kSysSessionLost);
    return out;
}

std::array<std::uint8_t, kDiscoveryDatagramBytes> BuildDiscoveryQuery(const Guid& application,
                                                                      std::uint32_t nonce) {
    // Zero-initialised, so bytes 6-7 and everything from byte 28 to 127 are zero padding up to the
    // fixed datagram size.
    std::array<std::uint8_t, kDiscoveryDatagramBytes> q{};
    std::memcpy(q.data(), kQueryMagic.data(), 4);
    PutU16(q.data() + 4, kProtocolVersion);
    std::memcpy(q.data() + 8, application.bytes.data(), 16);
    PutU32(q.data() + 24, nonce);
    return q;
}

bool ParseDiscoveryQuery(const std::uint8_t* data, std::size_t size, const Guid& application,
                         std::uint32_t& nonce) {
    // Only a query of exactly the padded size is accepted; the padding itself is not checked, and
    // nonce is written only on success.
    if (size != kDiscoveryDatagramBytes) return false;
    if (std::memcmp(data, kQueryMagic.data(), 4) != 0) return false;
    if (GetU16(data + 4) != kProtocolVersion) return false;
    if (std::memcmp(data + 8, application.bytes.data(), 16) != 0) return false;
    nonce = GetU32(data + 24);
    return true;
}

// Layout: magic 4, u16 version, u16 port, instance 16, u32 nonce, u8 players, u8 maximum,
// u8 flags (bit 0 joins disabled), u8 name length, name.
std::string BuildDiscoveryAnswer(const DiscoveryAnswer& a) {
    // A 32-byte fixed part; with the name cut to 96 bytes the answer is at most 128, never more
    // than a query.
    std::string out(32, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    std::memcpy(p, kAnswerMagic.data(), 4);
    PutU16(p + 4, kProtocolVersion);
    PutU16(p + 6, a.port);
    std::memcpy(p + 8, a.instance.bytes.data(), 16);
    PutU32(p + 24, a.nonce);
    p[28] = static_cast<std::uint8_t>(a.players);
    p[29] = static_cast<std::uint8_t>(a.maxPlayers);
    p[30] = a.joinsDisabled ? 1 : 0;
    const std::string name = CutSjis(a.name, kMaxSessionNameBytes);
    p[31] = static_cast<std::uint8_t>(name.size());
    out += name;
    return out;
}

bool ParseDiscoveryAnswer(const std::uint8_t* data, std::size_t size, DiscoveryAnswer& a) {
    // The answer's fields are written only after every check passes, so a rejected datagram leaves
    // it unchanged.
    if (size < 32 || size > kDiscoveryDatagramBytes) return false;
    if (std::memcmp(data, kAnswerMagic.data(), 4) != 0) return false;
    if (GetU16(data + 4) != kProtocolVersion) return false;
    const std::size_t nameLength = data[31];
    // The length byte must account for every byte after the fixed part, no more and no fewer.
    if (nameLength > kMaxSessionNameBytes || 32 + nameLength != size) return false;
    // The maximum must be 1 to kMaxSessionPlayers and the player count no higher than the maximum.
    if (data[29] == 0 || data[29] > kMaxSessionPlayers || data[28] > data[29]) return false;
    a.port = GetU16(data + 6);
    std::memcpy(a.instance.bytes.data(), data + 8, 16);
    a.nonce = GetU32(data + 24);
    a.players = data[28];
    a.maxPlayers = data[29];
    // Only bit 0 of the flags byte is read; the other bits are ignored.
    a.joinsDisabled = (data[30] & 1) != 0;
    a.name.assign(reinterpret_cast<const char*>(data + 32), nameLength);
    return true;
}

}  // namespace zv::transport
