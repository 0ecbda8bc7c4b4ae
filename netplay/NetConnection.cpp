/*
 * Sets up network play for the game: the connection choice, the session list, hosting and joining,
 * and a lobby launch read from an environment variable. NetConnection owns a transport, and above
 * it a NetPlay that forwards calls to the transport and a NetPlayer that records each call's
 * result. Those two hold raw pointers to the layer below, so whenever the transport is replaced or
 * torn down they go first. A lobby join runs its attempts one at a time on a worker thread that
 * PollLobbyJoin checks. CancelLobbyJoin must end that thread before the transport it uses is
 * closed or destroyed.
 */
#include "netplay/NetConnection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/Ascii.h"
#include "platform/core/Sjis.h"

namespace zv::net {

namespace {

// Each distinct text is converted to the game's encoding once per thread and then found again by a
// linear search of the cache.
const std::string& Text(std::string_view utf8) {
    // A few fixed texts, converted once each.
    static thread_local std::vector<std::pair<std::string, std::string>> cache;
    for (auto& [key, value] : cache) {
        if (key == utf8) return value;
    }
    cache.emplace_back(std::string(utf8), core::Utf8ToSjis(utf8));
    return cache.back().second;
}

// Every separator yields a field, so empty fields are kept. For example, "a;;b" gives three parts,
// "a;" gives "a" and "", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        // When nothing is found, at is npos and substr takes the rest of the text.
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool ParsePort(const std::string& text, std::uint16_t& port) {
    // Five digits at most keeps the value well inside unsigned before the range check, so 99999 is
    // read and then rejected.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // A port of 0 is rejected as well as values above 65535, so "0" and "65536" both fail.
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

std::string FormatSessionRow(const std::string& name, int players, int maxPlayers) {
    // Skipping the first two bytes, which are the leading "%s", leaves only the counts to format.
    // Two of four players gives " (2人/4人中)" with its leading space.
    const std::string format = core::Utf8ToSjis("%s (%d人/%d人中)");
    char counts[64];
    std::snprintf(counts, sizeof counts, format.c_str() + 2, players, maxPlayers);
    // The name is cut so that the whole row fits its node.
    const std::size_t room = kSessionNodeTextBytes - 1 - std::string_view(counts).size();
    // SjisCutLength keeps the cut on a character boundary, so a two-byte character is never split.
    return name.substr(0, core::SjisCutLength(name, room)) + counts;
}

// ---- NetPlay / NetPlayer ----------------------------------------------------------------------

std::int32_t NetPlay::CreatePlayer(PlayerId& id, std::uint32_t flags) {
    // Every NetPlay call answers kErrFail when it has no transport, instead of dereferencing it.
    if (!transport_) return transport::kErrFail;
    id = transport_->LocalPlayer();
    if (id == 0) return transport::kErrCantCreatePlayer;
    // Nonzero flags, such as the server-player flag, are accepted only on the hosting side.
    if (flags != 0 && !transport_->IsHost()) return transport::kErrCantCreatePlayer;
    return transport::kOk;
}

std::int32_t NetPlay::DestroyPlayer() {
    if (!transport_) return transport::kErrFail;
    transport_->Close();
    return transport::kOk;
}

std::int32_t NetPlay::Receive(PlayerId& from, PlayerId& to, std::uint8_t* buffer,
                              std::uint32_t& size) {
    if (!transport_) return transport::kErrFail;
    return transport_->Receive(from, to, buffer, size);
}

std::int32_t NetPlay::Send(PlayerId to, const std::uint8_t* data, std::size_t size) {
    if (!transport_) return transport::kErrFail;
    return transport_->Send(to, data, size);
}

std::int32_t NetPlay::GetSessionDesc(transport::SessionDesc& desc) {
    if (!transport_) return transport::kErrFail;
    return transport_->GetSessionDesc(desc);
}

std::int32_t NetPlay::SetSessionDesc(int maxPlayers, bool joinsDisabled) {
    if (!transport_) return transport::kErrFail;
    return transport_->SetSessionDesc(maxPlayers, joinsDisabled);
}

std::int32_t NetPlay::SetPlayerData(PlayerId id, const std::uint8_t* data, std::size_t size) {
    if (!transport_) return transport::kErrFail;
    return transport_->SetPlayerData(id, data, size);
}

std::int32_t NetPlay::AdmitPlayer(PlayerId id) {
    if (!transport_) return transport::kErrFail;
    return transport_->AdmitPlayer(id);
}

// Returns the id of the first listed player carrying the server flag, or 0 when there is no
// transport or no such player.
PlayerId NetPlay::ServerPlayer() {
    if (!transport_) return 0;
    for (const transport::PlayerInfo& p : transport_->Players()) {
        if (p.flags & transport::kServerPlayerFlag) return p.id;
    }
    return 0;
}

bool NetPlayer::Create(std::uint32_t flags) {
    if (!play_) {
        lastResult_ = transport::kErrFail;
        return false;
    }
    // The result is kept in lastResult_ so callers can see why the creation failed.
    lastResult_ = play_->CreatePlayer(id_, flags);
    return lastResult_ == transport::kOk;
}

void NetPlayer::Destroy() {
    if (play_ && id_ != 0) lastResult_ = play_->DestroyPlayer();
    // id_ is cleared even when nothing was destroyed, so a second Destroy does nothing.
    id_ = 0;
}

int NetPlayer::Send(PlayerId to, const std::uint8_t* data, std::size_t size) {
    lastResult_ = play_ ? play_->Send(to, data, size) : transport::kErrFail;
    // The transport code is turned into 1 for success and 0 for anything else; the code itself
    // stays in lastResult_.
    return lastResult_ == transport::kOk ? 1 : 0;
}

// ---- NetLobby ---------------------------------------------------------------------------------

bool NetLobby::ReadSettings(bool& valid) {
    valid = false;
    problem_.clear();
    const char* value = std::getenv("ZV6_LOBBY");
    // Returns false only when no lobby is set. Every other case returns true, with valid saying
    // whether the setting could be used and problem_ explaining why not.
    if (!value || !*value) return false;
    const std::vector<std::string> parts = Split(value, ';');
    const std::string count = std::to_string(parts.size());
    // parts is never empty, because Split always returns at least one field.
    const bool host = parts[0] == "host";
    std::string why;
    // The checks run in order and the first failure names the reason. For example, "host;7000;Ann"
    // passes as a host on port 7000 named Ann, while "host;7000" fails on its field count.
    if (!host && parts[0] != "join") {
        why = "it starts with \"" + parts[0] + "\" where \"host\" or \"join\" belongs";
    } else if (host && parts.size() != 3) {
        why = "\"host;PORT;NAME\" has 3 fields, this one " + count;
    } else if (!host && parts.size() != 4) {
        why = "\"join;ADDRESS;PORT;NAME\" has 4 fields, this one " + count;
    } else if (!host && parts[1].empty()) {
        why = "the host's address is empty";
    } else if (const std::string& port = parts[host ? 1 : 2]; !ParsePort(port, port_)) {
        why = "the port \"" + port + "\" is not a number from 1 to 65535";
    } else if (const std::string& name = parts[host ? 2 : 3];
               core::SjisToUtf8(core::Utf8ToSjis(name)) != name) {
        // The environment is UTF-8, the game's texts are not: a name that does not come back
        // whole from the game's encoding would be shown as something else.
        why = "the name \"" + name + "\" has a character the game cannot show";
    } else {
        host_ = host;
        address_ = host ? std::string() : parts[1];
        playerName_ = core::Utf8ToSjis(parts[host ? 2 : 3]);
        valid = true;
        return true;
    }
    problem_ = "the lobby setting ZV6_LOBBY=\"" + std::string(value) + "\" cannot be read: " + why;
    return true;
}

// ---- NetConnection ----------------------------------------------------------------------------

NetConnection::NetConnection(transport::TransportOptions options)
    : baseOptions_(std::move(options)) {
    // The list starts with its placeholder row, so RowNode(0) is null until a search finds
    // sessions.
    ResetSessionList();
}

NetConnection::~NetConnection() {
    // The join thread uses transport_, so it is ended first. After that, the player, the play and
    // the transport are released in that order, each before the object it points to.
    CancelLobbyJoin();
    if (player_) player_->Destroy();
    player_.reset();
    play_.reset();
    transport_.reset();
}

void NetConnection::OnStatus(int, const std::string&) {}

std::vector<ConnectionRow> NetConnection::EnumConnections() {
    return {{Text("ＴＣＰ／ＩＰ接続"), kConnectionTcpIp}, {Text("ＬＡＮ接続"), kConnectionLan}};
}

void NetConnection::MakeTransport(bool lobbyWait) {
    transport::TransportOptions options = baseOptions_;
    // Address and port override the base options only when set. The LAN row clears both and so
    // uses the base options unchanged.
    if (!address_.empty()) options.searchAddresses = {address_};
    if (port_ != 0) options.port = port_;
    lobbyLines_.reset();
    if (lobbyWait) {
        lobbyLines_ = std::make_shared<RepeatedLines>();
        lobbyLines_->waiting = true;
        // The lambda holds its own share of lobbyLines_, so it keeps working after a later
        // MakeTransport drops the member. While waiting is set, a line already seen is dropped, so
        // repeated join attempts do not print the same lines again.
        options.log = [lines = lobbyLines_, log = baseOptions_.log](std::string_view line) {
            {
                std::lock_guard lock(lines->mutex);
                if (lines->waiting) {
                    auto& said = lines->said;
                    if (std::find(said.begin(), said.end(), line) != said.end()) return;
                    said.emplace_back(line);
                }
            }
            if (log) {
                log(line);
            } else {
                std::fprintf(stderr, "net: %s\n", core::EscapeControls(line).c_str());
            }
        };
    }
    // The player and play point into the old transport, so they are released before it is
    // replaced.
    player_.reset();
    play_.reset();
    transport_ = std::make_unique<transport::Transport>(options);
}

int NetConnection::InitializeChosenConnection(int row, int& kind, AddressPrompt* prompt) {
    const std::vector<ConnectionRow> rows = EnumConnections();
    // Returns 0 for a row outside the list, or when the address prompt is cancelled. In both cases
    // no transport is made.
    if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
    lastConnectionName_ = rows[static_cast<std::size_t>(row)].text;
    kind = rows[static_cast<std::size_t>(row)].kind;
    address_.clear();
    port_ = 0;
    if (kind == kConnectionTcpIp && prompt) {
        std::string address;
        std::uint16_t port = 0;
        if (!prompt->AskAddress(address, port)) return 0;
        address_ = address;
        port_ = port;
    }
    MakeTransport();
    return 1;
}

int NetConnection::PreferredConnectionRow() {
    const std::vector<ConnectionRow> rows = EnumConnections();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].text == lastConnectionName_) return static_cast<int>(i);
    }
    // Falls back to the first row when the remembered name matches no row.
    return 0;
}

void NetConnection::ResetSessionList() {
    nodes_.clear();
    // Exactly one placeholder row and no nodes, so the row texts and nodes stop lining up and a
    // join on this row finds no node.
    rows_.assign(
        1, searching_ ? Text("ゲームを検索中...") : Text("検索を押すとゲーム一覧が表示されます。"));
    selected_ = 0;
    if (searching_) {
        OnStatus(3, Text("検索中..."));
    } else {
        OnStatus(2, Text("検索"));
    }
    OnStatus(4, Text("参加"));
}

void NetConnection::ToggleSearch(bool& searching) {
    searching_ = !searching_;
    searching = searching_;
    if (searching_) {
        // Starting a search creates a transport if none exists yet; stopping one never creates a
        // transport.
        if (!transport_) MakeTransport();
        OnStatus(3, Text("検索中..."));
        transport_->StartSearch(application_);
        RefreshSessions();
    } else {
        if (transport_) transport_->StopSearch();
        OnStatus(2, Text("検索"));
        ResetSessionList();
    }
}

int NetConnection::RefreshSessions() {
    transport::Guid previous;
    bool hadPrevious = false;
    // The selection is remembered by session instance, not by row, so it follows its session when
    // the list is reordered.
    if (const SessionNode* node = RowNode(selected_)) {
        previous = node->instance;
        hadPrevious = true;
    }
    // Returns 0 only when there is no transport. An empty result still returns 1 and shows the
    // placeholder.
    if (!transport_) {
        ResetSessionList();
        return 0;
    }
    // Only sessions that answered: a host given by address and port is asked at that port too
    // (the transport's search), so where nothing listens nothing is listed.
    const std::vector<transport::SessionInfo> found = transport_->Sessions(true);
    if (found.empty()) {
        ResetSessionList();
        return 1;
    }
    nodes_.clear();
    rows_.clear();
    selected_ = 0;
    for (const transport::SessionInfo& s : found) {
        SessionNode node{s.instance, FormatSessionRow(s.name, s.players, s.maxPlayers), s.address,
                         s.port};
        // If the previously selected session is gone, the selection stays on the first row.
        if (hadPrevious && s.instance == previous) selected_ = static_cast<int>(nodes_.size());
        rows_.push_back(node.text);
        nodes_.push_back(std::move(node));
    }
    OnStatus(5, Text("参加"));
    return 1;
}

const SessionNode* NetConnection::RowNode(int row) const {
    if (row < 0 || row >= static_cast<int>(nodes_.size())) return nullptr;
    return &nodes_[static_cast<std::size_t>(row)];
}

void NetConnection::StopBrowsing() {
    if (transport_) transport_->StopSearch();
    searching_ = false;
    nodes_.clear();
}

int NetConnection::MakePlayer(std::uint32_t flags) {
    play_ = std::make_unique<NetPlay>(transport_.get());
    player_ = std::make_unique<NetPlayer>();
    player_->Attach(play_.get());
    return player_->Create(flags) ? 1 : 0;
}

int NetConnection::HostSession(int maxPlayers, const char* name) {
    if (!transport_) MakeTransport();
    sessionName_ = name ? name : "ZV6";
    PlayerId id = 0;
    if (transport_->Host(application_, sessionName_, maxPlayers, playerName_, receiveEvent_, id) !=
        transport::kOk) {
        return 0;
    }
    host_ = true;
    return MakePlayer(transport::kServerPlayerFlag);
}

int NetConnection::JoinSession(bool& joined) {
    joined = false;
    lastJoinResult_ = transport::kOk;
    const SessionNode* node = RowNode(selected_);
    // Returns 0 only when the transport refuses the join; lastJoinResult_ then holds its code.
    // joined tells whether a player could also be made.
    if (!node) return 1;  // the placeholder row joins nothing
    if (!transport_) MakeTransport();
    PlayerId id = 0;
    // The node's values are copied before the join, so the address and port passed to Join do not
    // refer into nodes_.
    const SessionNode target = *node;
    lastJoinResult_ = transport_->Join(target.address, target.port, application_, playerName_,
                                       receiveEvent_, id);
    if (lastJoinResult_ != transport::kOk) return 0;
    host_ = false;
    joined = MakePlayer(0) != 0;
    return 1;
}

int NetConnection::SetSessionJoinable(bool joinable, int maxPlayers) {
    // Only a host that already has a play can change the session; joinsDisabled is the inverse of
    // joinable.
    if (!host_ || !play_) return 0;
    return play_->SetSessionDesc(maxPlayers, !joinable) == transport::kOk ? 1 : 0;
}

void NetConnection::SetPlayerName(const std::string& name) {
    // The name is cut to kMaxPlayerNameBytes on a character boundary.
    playerName_ = name.substr(0, core::SjisCutLength(name, transport::kMaxPlayerNameBytes));
}

std::int32_t NetConnection::CheckLobbyLaunch(const LobbyWait& wait, const std::function<bool()>& cancelled,
                                             std::uint32_t pollMs) {
    lobby_ = std::make_unique<NetLobby>();
    lobbyProblem_.clear();
    bool valid = false;
    // The results are 1 when no lobby is set, 0 when hosted or joined, and kErrFail with
    // lobbyProblem_ set for any failure. A host gets its player only later, in StartLobbySession.
    if (!lobby_->ReadSettings(valid)) {
        lobby_.reset();
        return 1;
    }
    if (!valid) {
        lobbyProblem_ = lobby_->Problem();
        return transport::kErrFail;
    }
    const std::string name = lobby_->PlayerName();
    // As a typed name: at most 17 bytes, never half a character.
    playerName_ = name.substr(0, core::SjisCutLength(name, transport::kMaxPlayerNameBytes));
    address_ = lobby_->IsHost() ? std::string() : lobby_->Address();
    port_ = lobby_->Port();
    // Only a joining side filters repeated log lines, since it retries while the session is not
    // yet open.
    MakeTransport(!lobby_->IsHost());
    PlayerId id = 0;
    if (lobby_->IsHost()) {
        // The lobby host uses its player name as the session name too.
        if (transport_->Host(application_, playerName_, transport::kMaxSessionPlayers, playerName_,
                             receiveEvent_, id) != transport::kOk) {
            lobbyProblem_ = "the lobby's session cannot be hosted on port " + std::to_string(port_);
            return transport::kErrFail;
        }
        host_ = true;
        return 0;
    }
    (void)id;
    // The wait: the session may not be open yet.
    std::int32_t r = transport::kErrConnecting;
    if (wait) {
        r = wait([this] { return PollLobbyJoin(); });
    } else {
        // Without a wait callback there are at most 120 polls, each after a sleep of pollMs. With
        // pollMs at 500, that is a wait of up to 60 seconds, ended early by the cancelled
        // callback.
        for (int poll = 0; poll < 120 && r == transport::kErrConnecting; ++poll) {
            if (cancelled && cancelled()) break;
            core::SleepMs(pollMs);
            r = PollLobbyJoin();
        }
    }
    {
        // The session's own lines, from here on, are each an event of their own.
        std::lock_guard lock(lobbyLines_->mutex);
        // lobbyLines_ exists here, because a joining side always passes lobbyWait to
        // MakeTransport.
        lobbyLines_->waiting = false;
    }
    if (r == transport::kOk) {
        host_ = false;
        return 0;
    }
    // Any running attempt is ended and the transport closed before the reason is reported.
    CancelLobbyJoin();
    const std::string where = lobby_->Address() + ":" + std::to_string(port_);
    lobbyProblem_ = r == transport::kErrJoinRefused
                        ? "the lobby's session at " + where + " refused to let us join"
                    : r == transport::kErrUserCancel
                        ? "the wait for the lobby's session at " + where + " was cancelled"
                        : "no session of the lobby at " + where + " could be joined";
    return transport::kErrFail;
}

std::int32_t NetConnection::PollLobbyJoin() {
    if (!lobby_ || !transport_) return transport::kErrFail;
    // Only one attempt runs at a time; while it is unfinished, each poll answers kErrConnecting.
    if (joinAttempt_) {
        if (!joinAttempt_->done.load()) return transport::kErrConnecting;
        joinAttempt_->thread.join();
        const std::int32_t r = joinAttempt_->result;
        joinAttempt_.reset();
        if (r == transport::kOk) return transport::kOk;
        // A refusal is final, but any other failure falls through and starts a new attempt.
        if (r == transport::kErrJoinRefused) return r;
    }
    // No session yet (or none asked): the next attempt.
    joinAttempt_ = std::make_unique<JoinAttempt>();
    JoinAttempt* attempt = joinAttempt_.get();
    // Address and port are copied into the thread, while transport_, application_, playerName_ and
    // receiveEvent_ are read through this while the thread runs.
    attempt->thread = core::StartThread([this, attempt, address = lobby_->Address(), port = lobby_->Port()] {
        PlayerId id = 0;
        attempt->result = transport_->Join(address, port, application_, playerName_, receiveEvent_, id);
        attempt->done.store(true);
    });
    return transport::kErrConnecting;
}

void NetConnection::CancelLobbyJoin() {
    if (!joinAttempt_) return;
    // Closing the transport ends a join that waits for its answer; it is closed again until the
    // attempt is over, in case the attempt had not begun waiting yet.
    while (!joinAttempt_->done.load()) {
        if (transport_) transport_->Close();
        core::SleepMs(10);
    }
    joinAttempt_->thread.join();
    joinAttempt_.reset();
    // A join that succeeded just before cancelling is closed too.
    if (transport_) transport_->Close();
}

std::int32_t NetConnection::StartLobbySession() {
    // The lobby path ends here. It succeeds only if the transport is still open, and it makes the
    // player with the server flag when hosting.
    if (transport_ && transport_->IsOpen() && MakePlayer(host_ ? transport::kServerPlayerFlag : 0))
        return 0;
    lobbyProblem_ = "the lobby's session closed before we could take part";
    return transport::kErrFail;
}

}  // namespace zv::net
