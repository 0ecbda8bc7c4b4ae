/*
 * Runs one end of a six-slot network game session, as host or as participant, over a
 * NetConnection: it opens or joins the session, keeps the slot table with names and version
 * labels, relays the setting-up stages and the in-game traffic, and frees a slot when its player
 * goes. A receive thread, woken by the connection's receive event, drains the transport, decodes
 * each application message by type, checks the sender against the host or the slot it claims,
 * updates shared state and posts a notification word to the event target. OnNetworkEvent handles
 * that word on the GUI thread, calling into NetworkGui and the simulation, and the Send methods
 * write messages back out. The receive thread is stopped before the connection is released; a
 * Close made from inside a hand-over only asks it to stop.
 */
#include "netplay/SessionManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "netplay/OrderBinding.h"
#include "platform/core/Ascii.h"
#include "platform/core/Sjis.h"
#include "rules/context/ShadowGameContext.h"
#include "rules/context/TableDirectory.h"
#include "simulation/CommandRecords.h"
#include "simulation/Judgement.h"
#include "simulation/Simulation.h"

namespace zv::net {

namespace {

// Carries a small integer in a notification's pointer-sized parameter; OnNetworkEvent turns it
// back into an int through std::intptr_t.
std::intptr_t AsParam(std::int64_t v) {
    return static_cast<std::intptr_t>(v);
}
const void* AsLParam(std::int64_t v) {
    return reinterpret_cast<const void*>(AsParam(v));
}
// A received PlayerSetting is kept only when its country word is 0-6 and its slot is 0-5.
bool ValidPlayerSetting(const std::uint8_t* p) {
    const std::int32_t country = rules::ReadS32(p, PlayerSetting::kCountry);
    const std::int32_t slot = rules::ReadS32(p, PlayerSetting::kSlot);
    return country >= 0 && country <= kLastCountryWord && slot >= 0 && slot < kSlotCount;
}

// The turn must name a slot (0-5) or be kTurnDone, and every slot's country word must be 0-6. For
// example, a block whose turn is 6 is refused. The slot fields inside the block are not checked
// here.
bool ValidSettingBlock(const std::uint8_t* block) {
    const std::uint16_t turn = rules::ReadU16(block, GameSettingBlock::kTurn);
    if (turn != kTurnDone && turn >= kSlotCount) return false;
    for (int s = 0; s < kSlotCount; ++s) {
        const std::uint8_t* p = block + GameSettingBlock::Player(s);
        const std::int32_t country = rules::ReadS32(p, PlayerSetting::kCountry);
        if (country < 0 || country > kLastCountryWord) return false;
    }
    return true;
}

}  // namespace

// Codes 1-3 go to the search text; 4 and 5 both set the join text and differ only in its flag.
// Other codes, and every code when no controls are attached, are ignored.
void SessionConnection::OnStatus(int code, const std::string& text) {
    if (!controls_) return;
    if (code >= 1 && code <= 3) controls_->SetSearchText(text);
    if (code == 4) controls_->SetJoinText(text, false);
    if (code == 5) controls_->SetJoinText(text, true);
}

SessionManager::SessionManager(SessionManagerOptions options) : options_(std::move(options)) {
    // The transport holds a joined client for admission as long as the host waits for its version,
    // and never less than 1 ms, because a zero wait would give no time at all.
    options_.transport.admissionMs = std::max<std::uint32_t>(1, options_.versionWaitMs);
    rate_ = MessageRateMeter(core::GetTickMs());
    Reset();
}

SessionManager::~SessionManager() {
    // No goodbye: the others learn of the program's end as of a lost connection.
    StopReceiveThread();
    connection_.reset();
    receiveEvent_.reset();
    // No goodbye is sent here: the thread is stopped and the connection released before the fields
    // are cleared.
    state_ = kStateIdle;
    Reset();
}

void SessionManager::AttachGame(sim::Simulation* sim, rules::TableDirectory* tables) {
    sim_ = sim;
    tables_ = tables;
}

// The mutex keeps lines from the receive thread and the GUI thread from interleaving. Without a
// log callback, lines go to stderr with control characters escaped.
void SessionManager::Log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    if (options_.log) {
        options_.log(line);
    } else {
        std::fprintf(stderr, "netplay: %s\n", core::EscapeControls(line).c_str());
    }
}

// Returns every per-session field to its state before any session: no own slot, no server id,
// idle, no slot occupied. countriesAvailable_ starts at 4, which bounds the players that
// OnRoleRequest accepts.
void SessionManager::Reset() {
    acknowledgeEach_ = 0;
    countriesAvailable_ = 4;
    participantLeft_ = 0;
    sessionOpen_ = 0;
    hostFlag_ = 0;
    slotLeft_.fill(0);
    launchedByLobby_ = 0;
    versionSent_ = 0;
    acceptingJoins_ = 0;
    sending_ = 0;
    transfer_.reset();
    role_ = 0;
    slotStates_.fill(0);
    for (auto& n : names_) n.clear();
    playerIds_.fill(0);
    ackCounters_.fill(0);
    lastAcks_.fill(0);
    thinkEnd_.fill(0);
    roleChoices_.fill(0);
    for (auto& l : labels_) l.clear();
    roleResult_.fill(0);
    waitingNames_.clear();
    for (auto& n : departedNames_) n.clear();
    echo_.fill(0);
    settings_.fill(0);
    maxPlayers_ = 0;
    ownSlot_ = kNoSlot;
    serverId_ = 0;
    state_ = kStateIdle;
    expectedOwnTroopsSlot_ = kNoSlot;
    ready_ = false;
    mapDelivered_ = false;
    // A session hosted again starts its troop exchange afresh: a slot that delivered in the last
    // game is asked again.
    delivered_.fill(0);
    // Cleared with delivered_ so that a session hosted again also starts this table afresh.
    arranged_.fill(0);
    receivingCountry_ = 6;
    sendingSlot_ = kNoSlot;
}

// ---- lifecycle ------------------------------------------------------------------------------

int SessionManager::OpenTransport() {
    // The connection and the receive event are created once and reused by later calls. The thread
    // is started only when it is not already running.
    if (!connection_) connection_ = std::make_unique<SessionConnection>(options_.transport);
    connection_->SetApplication(options_.application);
    if (!receiveEvent_) receiveEvent_ = std::make_unique<core::AutoResetEvent>();
    connection_->SetReceiveEvent(receiveEvent_.get());
    StartReceiveThread();
    return 1;
}

// The result comes from CheckLobbyLaunch: 1 means the program was not started by a lobby, and is
// passed on so the caller carries on normally; any other nonzero code is a failure, returned as 0;
// 0 means a lobby connection was made, so the session is opened here.
int SessionManager::ConnectFromLobby(const LobbyWait& wait, const std::function<bool()>& cancelled,
                                     std::uint32_t pollMs) {
    if (!connection_) connection_ = std::make_unique<SessionConnection>(options_.transport);
    connection_->SetApplication(options_.application);
    if (!receiveEvent_) receiveEvent_ = std::make_unique<core::AutoResetEvent>();
    connection_->SetReceiveEvent(receiveEvent_.get());
    const std::int32_t r = connection_->CheckLobbyLaunch(wait, cancelled, pollMs);
    if (r == 1) return 1;
    if (r != 0) return 0;
    launchedByLobby_ = 1;
    // The thread is started before the lobby session is started; DrainMessages still reads nothing
    // until AfterOpen sets ready_.
    StartReceiveThread();
    if (connection_->StartLobbySession() != 0) return 0;
    AfterOpen();
    // Only a lobby host accepts newcomers; a lobby participant joins and takes none.
    acceptingJoins_ = hostFlag_;
    state_ = kStateConnected;
    return 1;
}

int SessionManager::Host(int maxPlayers, const char* sessionName) {
    if (!connection_) OpenTransport();
    // A zero from HostSession means the session could not be hosted, and nothing is set up.
    if (!connection_->HostSession(maxPlayers, sessionName)) return 0;
    AfterOpen();
    acceptingJoins_ = 1;
    state_ = kStateConnected;
    return 1;
}

int SessionManager::Join(bool& joined) {
    joined = false;
    if (!connection_) OpenTransport();
    // Both checks are needed: the call can succeed while the session is not yet joined, and only a
    // joined session is set up.
    if (!connection_->JoinSession(joined)) return 0;
    if (!joined) return 0;
    AfterOpen();
    acceptingJoins_ = 0;
    state_ = kStateConnected;
    return 1;
}

// Sets up the slot table for the role this end has. The host takes slot 0 and the host role, marks
// slots 1-5 free with id -1, and shows its own label as connecting until SendVersion replaces it.
// A participant has no slot until the host sends one.
void SessionManager::AfterOpen() {
    sessionOpen_ = 1;
    hostFlag_ = connection_->IsHost() ? 1 : 0;
    NetPlay* play = connection_->Play();
    // Only the player with this id is accepted as the sender of host-only messages (see
    // FromServer); 0 means not known yet.
    serverId_ = play ? play->ServerPlayer() : 0;
    if (hostFlag_) {
        ownSlot_ = 0;
        role_ = 1;
        maxPlayers_ = kSlotCount;
        for (int s = 0; s < kSlotCount; ++s) {
            slotStates_[s] = 0;
            playerIds_[s] = -1;
        }
        slotStates_[0] = 1;
        playerIds_[0] = connection_->Player() ? connection_->Player()->Id() : 0;
        names_[0] = connection_->PlayerName();
        labels_[0] = kLabelConnecting;
        SendVersion();
    } else {
        role_ = 2;
        ownSlot_ = kNoSlot;
        // The host gives a slot only to a participant that said which version it runs.
        SendVersion();
    }
    // Messages that arrived meanwhile wait in the transport until the session is set up here.
    ready_ = true;
    // Wakes the receive thread so that messages which queued before ready_ was set are drained now
    // rather than at the next arrival.
    if (receiveEvent_) receiveEvent_->Set();
}

// Tears down the session and resets every field. When called inside OnNetworkEvent (eventDepth_ >
// 0) the receive thread may be waiting on that very hand-over, so joining it here would never
// return; it is only told to stop and the state goes idle.
void SessionManager::Close() {
    // A transfer that was under way ends with the session: its progress windows go.
    gui_->TransferProgress(true, NetworkGui::Progress::Hide, 0);
    gui_->TransferProgress(false, NetworkGui::Progress::Hide, 0);
    if (eventDepth_ > 0) {
        // Called from a hand-over the receive thread waits on: it cannot be joined here. It is
        // told to stop and ends once the hand-over returns; the rest is done by the next Close.
        stop_ = true;
        if (quitEvent_) quitEvent_->Set();
        state_ = kStateIdle;
        return;
    }
    StopReceiveThread();
    connection_.reset();
    receiveEvent_.reset();
    state_ = kStateIdle;
    Reset();
}

// A connected participant says goodbye to the host only; the host, or a participant not yet
// connected, tells every player. The message names ownSlot_, which is kNoSlot while a participant
// has no slot yet.
std::int32_t SessionManager::SayGoodbye() {
    if (!connection_ || !connection_->Player()) return 0;
    const std::vector<std::uint8_t> m = Encode(DisconnectMessage{{.slot = ownSlot_}});
    const PlayerId to = (!hostFlag_ && state_ == kStateConnected) ? transport::kServerPlayer
                                                                  : transport::kAllPlayers;
    if (!connection_->Player()->Send(to, m.data(), m.size()))
        return connection_->Player()->LastResult();
    return 0;
}

// False when there is no transport to ask, so a session never opened is not reported as lost.
bool SessionManager::IsSessionLost() const {
    SessionConnection* c = connection_.get();
    if (c == nullptr || c->Play() == nullptr || c->Transport() == nullptr) return false;
    return !c->Transport()->IsOpen();
}

// When the goodbye cannot be sent, the session stays open and the transport's code is returned, so
// the caller can decide what to do.
std::int32_t SessionManager::Leave() {
    if (!connection_) return 0;
    if (const std::int32_t r = SayGoodbye(); r != 0) return r;
    Close();
    return 0;
}

// A new quit event is made for each thread, and stop_ is cleared before the start so the new
// thread does not end at once.
void SessionManager::StartReceiveThread() {
    if (thread_ && thread_->IsRunning()) return;
    quitEvent_ = std::make_unique<core::AutoResetEvent>();
    stop_ = false;
    thread_ = std::make_unique<core::Thread>();
    thread_->Start([this] { ReceiveThreadProc(); });
}

// Asks the thread to end and joins it in 10 ms steps, serving pending hand-overs from the GUI
// thread in between so a thread blocked in one can return. After options_.stopWaitMs it logs and
// waits with no limit.
void SessionManager::StopReceiveThread() {
    if (!thread_) return;
    if (quitEvent_) quitEvent_->Set();
    stop_ = true;
    // The thread may be waiting in a hand-over to this (GUI) thread: serve while waiting, only
    // to let it end. What it hands over now belongs to the session being closed: a participant
    // that left after this one is no news to it.
    const std::uint32_t start = core::GetTickMs();
    bool ended = false;
    // While this is set, OnNetworkEvent drops every hand-over, so nothing from the closing session
    // reaches the GUI.
    stopping_ = true;
    while (!(ended = thread_->Join(10))) {
        if (NetworkEventTarget* target = target_.load()) target->ServePendingSends();
        if (core::GetTickMs() - start > options_.stopWaitMs) break;
    }
    stopping_ = false;
    if (!ended) {
        Log("the receive thread did not end in time; waiting for it");
        thread_->Join();
    }
    thread_.reset();
    quitEvent_.reset();
}

// WaitAny answers 0 for the receive event; the quit event, or any other answer, ends the thread.
// stop_ is checked again after waking because Close can set it without the quit event being the
// one that woke the thread.
void SessionManager::ReceiveThreadProc() {
    while (!stop_) {
        const int which = core::WaitAny({receiveEvent_.get(), quitEvent_.get()});
        if (which != 0 || stop_) return;
        DrainMessages();
    }
}

// The rate is the count of the last two-second window divided by two, that is calls per second.
// For example, 10 calls in a window give 5.0, which LinkQualityOf maps to 2. The signed difference
// keeps the deadline test right when the millisecond tick counter wraps, and the count stops at
// 999.
float MessageRateMeter::Count(std::uint32_t now) {
    if (static_cast<std::int32_t>(now - deadline_) >= 0) {
        rate_ = static_cast<float>(counter_) * 0.5f;
        deadline_ = now + 2000;
        counter_ = 1;
    } else if (counter_ < 999) {
        ++counter_;
    }
    return rate_;
}

// Three levels from the measured rate: more than 8 per second gives 1, more than 3 gives 2,
// anything else 3.
int SessionManager::LinkQualityOf(float rate) {
    if (rate > 8) return 1;
    if (rate > 3) return 2;
    return 3;
}

// Reads until the transport has nothing left, stop_ is set, or 100000 reads were made, so one
// wake-up cannot run forever.
void SessionManager::DrainMessages() {
    if (!ready_ || !connection_ || !connection_->Play()) return;
    NetPlay* play = connection_->Play();
    std::vector<std::uint8_t> buffer(1024);
    for (int guard = 0; guard < 100000 && !stop_; ++guard) {
        PlayerId from = 0, to = 0;
        auto size = static_cast<std::uint32_t>(buffer.size());
        std::int32_t r = play->Receive(from, to, buffer.data(), size);
        // The transport reports the size it needs in `size`; the buffer grows to it once, unless
        // it is over kMaxMessageBytes, when draining stops and the message is left in the queue.
        if (r == transport::kErrBufferTooSmall) {
            if (size > transport::kMaxMessageBytes) break;
            buffer.assign(size, 0);
            r = play->Receive(from, to, buffer.data(), size);
        }
        // The meter counts each receive call, the last one that finds the queue empty included,
        // and the link level is sent to the target on every call.
        const float rate = rate_.Count(core::GetTickMs());
        if (NetworkEventTarget* target = target_.load()) target->SendLinkQuality(LinkQualityOf(rate));
        if (r != transport::kOk) break;
        // A message too short to hold its int32 type is skipped.
        if (size < 4) continue;
        HandleMessage(from, buffer.data(), size);
    }
}

void SessionManager::HandleMessage(PlayerId from, const std::uint8_t* data, std::size_t size) {
    if (size < 4 || !data) return;
    if (from == transport::kSystemPlayer) {
        OnSystemMessage(data, size);
    } else {
        OnAppMessage(from, data, size);
    }
}

// Handles the transport's own notices. A create-player notice holds the id at byte 4, the name
// length at byte 12 and the name from byte 13, and its size must be exactly 13 plus that length;
// the host keeps the name until the newcomer's version arrives.
void SessionManager::OnSystemMessage(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t type = rules::ReadU32(data, 0);
    if (type == transport::kSysCreatePlayer) {
        if (size < 13 || size != 13u + data[12] || data[12] > transport::kMaxPlayerNameBytes)
            return;
        if (hostFlag_) {
            waitingNames_[rules::ReadU32(data, 4)] =
                std::string(reinterpret_cast<const char*>(data + 13), data[12]);
        }
    } else if (type == transport::kSysDestroyPlayer) {
        // A destroy-player notice holds the id at byte 4, the flags at 8 and the size of the
        // player's data at 12, followed by the data. On the host that data is the slot number
        // AssignSlot stored with SetPlayerData, which tells which slot the player held.
        if (size < 16) return;
        const PlayerId id = rules::ReadU32(data, 4);
        const std::uint32_t flags = rules::ReadU32(data, 8);
        const std::uint32_t dataSize = rules::ReadU32(data, 12);
        if (hostFlag_) waitingNames_.erase(id);
        if (hostFlag_) {
            if (dataSize == 4 && size >= 20) {
                const std::int32_t slot = rules::ReadS32(data, 16);
                // A player gone without a goodbye is a lost participant, whatever the stage.
                if (slot >= 1 && slot < kSlotCount && playerIds_[slot] == id)
                    ReleaseSlot(slot, !slotLeft_[slot]);
            }
        } else if ((flags & transport::kServerPlayerFlag) && !slotLeft_[0]) {
            // A participant that loses the host's player without a goodbye from slot 0 reports a
            // disconnect for slot 0 with serverLeft 1, which OnSessionDisconnected treats as the
            // host having gone.
            Notify(NotificationWord(ZVCMSG_DISCCONECT, 0), AsLParam(1));
        }
    } else if (type == transport::kSysSessionLost) {
        Notify(ZVCMSG_SESSION_LOST, nullptr);
    }
}

void SessionManager::Notify(std::uint32_t w, const void* l) {
    if (NetworkEventTarget* target = target_.load()) target->SendNetworkEvent(w, l);
}

// Returns 0 when sent, kErrFail without a connection or local player, or the player's last
// transport result when the send failed.
int SessionManager::Send(PlayerId to, const std::vector<std::uint8_t>& message) {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    if (!connection_->Player()->Send(to, message.data(), message.size())) {
        return connection_->Player()->LastResult();
    }
    return 0;
}

// Only occupied slots are searched, so a freed slot's stale id never matches; kNoSlot when the
// player holds none.
int SessionManager::SlotOfPlayer(PlayerId id) const {
    for (int s = 0; s < kSlotCount; ++s) {
        if (slotStates_[s] == 1 && playerIds_[s] == static_cast<std::int64_t>(id)) return s;
    }
    return kNoSlot;
}

// Accepts a message only on a participant and only from the host's player. The server id is looked
// up again when still unknown, because it may not have been known when the session opened.
bool SessionManager::FromServer(PlayerId from, std::int32_t type) {
    if (hostFlag_) {
        Log("message " + std::to_string(type) + " dropped: only the host sends it");
        return false;
    }
    if (serverId_ == 0 && connection_ && connection_->Play())
        serverId_ = connection_->Play()->ServerPlayer();
    if (from != serverId_ || serverId_ == 0) {
        Log("message " + std::to_string(type) + " of player " + std::to_string(from) +
            " dropped: only the host sends it");
        return false;
    }
    return true;
}

// Accepts a message only on the host and only when the sender holds the client slot it names; slot
// 0 is the host's own and is never accepted as a claim.
bool SessionManager::FromSlot(PlayerId from, std::int32_t slot, std::int32_t type) {
    if (!hostFlag_) {
        Log("message " + std::to_string(type) + " dropped: it is for the host");
        return false;
    }
    if (slot < 1 || slot >= kSlotCount || SlotOfPlayer(from) != slot) {
        Log("message " + std::to_string(type) + " of player " + std::to_string(from) +
            " dropped: it claims slot " + std::to_string(slot) + ", not its own");
        return false;
    }
    return true;
}

// ---- the receive side of the protocol -------------------------------------------------------

void SessionManager::OnAppMessage(PlayerId from, const std::uint8_t* data, std::size_t size) {
    const std::int32_t type = rules::ReadS32(data, 0);
    // MessageRowSize answers 0 for a type with no row, so those are dropped before any decoding.
    if (MessageRowSize(type) == 0) {
        Log("message of unknown type " + std::to_string(type) + " dropped");
        return;
    }
    ReceiveAs(MessageRows{}, type, from, data, size);
}

// The fold tries each row in turn; the first whose kType equals `type` is decoded and handled, and
// the short-circuiting || stops there. A type matching no row does nothing.
template <typename... Rows>
void SessionManager::ReceiveAs(MessageRowList<Rows...>, std::int32_t type, PlayerId from,
                               const std::uint8_t* data, std::size_t size) {
    (void)((type == Rows::kType && (Receive<Rows>(from, data, size), true)) || ...);
}

// A message is handled only when it decodes and its sender passes the check its row requires: Host
// rows only from the host, Client rows only from the holder of the claimed slot, Peer rows by the
// host's slot check on the host and by the server check on a participant. Rows of any other sender
// kind are not checked.
template <typename Row>
void SessionManager::Receive(PlayerId from, const std::uint8_t* data, std::size_t size) {
    Row m;
    std::string error;
    if (!Decode(data, size, m, error)) {
        Log("message " + std::to_string(Row::kType) + " of " + std::to_string(size) +
            " bytes dropped: " + error);
        return;
    }
    if constexpr (Row::kFrom == From::Host) {
        if (!FromServer(from, Row::kType)) return;
    } else if constexpr (Row::kFrom == From::Client) {
        if (!FromSlot(from, m.slot, Row::kType)) return;
    } else if constexpr (Row::kFrom == From::Peer) {
        if (hostFlag_ ? !FromSlot(from, m.slot, Row::kType) : !FromServer(from, Row::kType)) return;
    }
    OnMessage(from, m);
}

void SessionManager::OnMessage(PlayerId, const SetSlotIdMessage& m) {
    // A slot id can only name a client slot, 1-5.
    if (m.slot < 1 || m.slot >= kSlotCount) {
        Log("slot id " + std::to_string(m.slot) + " dropped: no such client slot");
        return;
    }
    ownSlot_ = m.slot;
    const std::string name = connection_ ? connection_->PlayerName() : std::string();
    Notify(ZVCMSG_SETSLOTID, name.c_str());
    SendVersion();
}

void SessionManager::OnMessage(PlayerId, const SlotDataMessage& received) {
    SlotDataMessage m = received;
    // A table of another length is taken as far as it goes; its labels are unknown.
    if (!m.complete) m.labels.fill(kLabelUnknown);
    for (int s = 0; s < kSlotCount; ++s) {
        // Only the low four bits of each state are kept.
        slotStates_[s] = m.states[s] & 0xF;
        names_[s] = m.names[s];
        labels_[s] = m.labels[s];
    }
    // The GUI is handed the table re-encoded from the decoded row, so it sees the standard
    // 232-byte layout even when the received one had another length.
    Notify(ZVCMSG_SETSLOTDATA, Encode(m).data());
}

void SessionManager::OnMessage(PlayerId, const RejectPlayerMessage&) {
    Notify(ZVCMSG_REJECTPLAYER, nullptr);
}

void SessionManager::OnMessage(PlayerId, const NextMapSelectMessage&) {
    state_ = kStateChoosingMap;
    Notify(ZVCMSG_NEXTMAPSELECT, nullptr);
}

void SessionManager::OnMessage(PlayerId, const NextGameSettingMessage&) {
    Notify(ZVCMSG_NEXTGAMESETTING, nullptr);
}

void SessionManager::OnMessage(PlayerId, const GameStartMessage&) {
    state_ = kStateStarted;
    Notify(ZVCMSG_GAME_START, nullptr);
}

void SessionManager::OnMessage(PlayerId, const GameEndMessage&) {
    state_ = kStateEnded;
    Notify(ZVCMSG_GAME_END, nullptr);
}

void SessionManager::OnMessage(PlayerId, const RequestSendOrderMessage&) {
    Notify(ZVCMSG_REQUEST_SEND_ORDER, nullptr);
}

void SessionManager::OnMessage(PlayerId, const GameSettingGameMessage& m) {
    OnSettings(ZVCMSG_GAMESETTING_GAME, m.block);
}

void SessionManager::OnMessage(PlayerId, const GameSettingNextMessage& m) {
    OnSettings(ZVCMSG_GAMESETTING_NEXT, m.block);
}

// Both the game and the next messages carry a whole block. The game message, sent at each turn
// change, copies players and conditions but keeps the local turn field, and its notification
// carries the received turn; the next message replaces the whole block, turn included, and marks
// the settings as done.
void SessionManager::OnSettings(std::int32_t type, const std::uint8_t* block) {
    if (!ValidSettingBlock(block)) {
        Log("game settings of message " + std::to_string(type) +
            " dropped: a turn or country out of range");
        return;
    }
    const std::uint16_t turn = rules::ReadU16(block, GameSettingBlock::kTurn);
    if (type == ZVCMSG_GAMESETTING_GAME) {
        // The players and the conditions; the turn field stays.
        std::memcpy(settings_.data() + GameSettingBlock::kPlayers,
                    block + GameSettingBlock::kPlayers,
                    GameSettingBlock::kSize - GameSettingBlock::kPlayers);
    } else {
        state_ = kStateSettingsDone;
        std::memcpy(settings_.data(), block, GameSettingBlock::kSize);
    }
    Notify(NotificationWord(type, type == ZVCMSG_GAMESETTING_GAME ? turn : 0), settings_.data());
}

// The host takes a participant's PlayerSetting only when it is in range and the block's turn is
// that participant's slot. It then moves the turn to the next occupied slot and sends the whole
// block to everybody.
void SessionManager::OnMessage(PlayerId, const GameSettingDoneMessage& m) {
    if (!ValidPlayerSetting(m.setting)) {
        Log("player setting of slot " + std::to_string(m.slot) + " dropped: out of range");
        return;
    }
    if (rules::ReadU16(settings_.data(), GameSettingBlock::kTurn) != m.slot) {
        Log("player setting of slot " + std::to_string(m.slot) + " dropped: not its turn");
        return;
    }
    std::memcpy(settings_.data() + GameSettingBlock::Player(m.slot), m.setting,
                PlayerSetting::kSize);
    // For example, with slots 0, 1 and 3 occupied, a setting from slot 1 moves the turn to 3; one
    // from slot 3 gives kTurnDone (65535).
    const int turn = NextTurn(m.slot);
    rules::WriteU16(settings_.data(), GameSettingBlock::kTurn, static_cast<std::uint16_t>(turn));
    SendRow(transport::kAllPlayers, GameSettingGameMessage{.block = settings_.data()});
    Notify(NotificationWord(ZVCMSG_GAMESETTING_DONE, turn), settings_.data());
}

void SessionManager::OnMessage(PlayerId, const ArrangeEndMessage& m) {
    Notify(NotificationWord(ZVCMSG_ARRANGE_END, m.slot), nullptr);
}

void SessionManager::OnMessage(PlayerId, const ExecuteThinkEndMessage& m) {
    Notify(NotificationWord(ZVCMSG_EXECUTE_THINK_END, m.slot), nullptr);
}

void SessionManager::OnMessage(PlayerId from, const ChatMessage& m) {
    // The slot must exist; the host also requires that the sender holds the slot named as sender,
    // so a participant cannot speak for another.
    if (m.sender >= kSlotCount || (hostFlag_ && SlotOfPlayer(from) != m.sender)) {
        Log("chat line dropped: it claims slot " + std::to_string(m.sender));
        return;
    }
    Notify(ZVCMSG_CHATDATA, Encode(m).data());
}

void SessionManager::OnMessage(PlayerId from, const DisconnectMessage& m) {
    std::int32_t slot = m.slot;
    // A client that leaves before its slot number has reached it names no slot; the host knows
    // which one the sender holds. Without this its goodbye would be dropped and its going
    // would look like a lost connection.
    if (hostFlag_ && slot == kNoSlot && SlotOfPlayer(from) > 0) slot = SlotOfPlayer(from);
    // Refused: a slot out of range; on the host, slot 0 or a slot the sender does not hold; on a
    // participant, a slot-0 goodbye that does not come from the host.
    if (slot < 0 || slot >= kSlotCount ||
        (hostFlag_ && (slot == 0 || SlotOfPlayer(from) != slot)) ||
        (!hostFlag_ && slot == 0 && !FromServer(from, ZVCMSG_DISCCONECT))) {
        Log("goodbye dropped: it claims slot " + std::to_string(slot));
        return;
    }
    slotLeft_[slot] = 1;
    // While newcomers are accepted the goodbye is only recorded: the destroy-player notice that
    // follows frees the slot in OnSystemMessage, without a notice because slotLeft_ is now set.
    if (hostFlag_ && acceptingJoins_) return;
    participantLeft_ = 1;
    if (hostFlag_) {
        ReleaseSlot(slot, true);
    } else {
        Notify(NotificationWord(ZVCMSG_DISCCONECT, slot), nullptr);
    }
}

// Outside play the slot is freed before the notice; during play it is freed after it. The second
// FreeSlot returns at once when the slot is already free.
void SessionManager::ReleaseSlot(int slot, bool notify) {
    // During play the GUI first clears the leaver's wait word, which it finds through the slot:
    // the slot is freed after that, by the GUI or here when nobody took the notice.
    if (state_ != kStateStarted) FreeSlot(slot);
    if (notify) Notify(NotificationWord(ZVCMSG_DISCCONECT, slot), nullptr);
    FreeSlot(slot);
}

void SessionManager::OnMessage(PlayerId, const GameFromServerMessage& m) {
    // Only a game-speed payload is checked here: exactly 4 bytes holding 0-5.
    if (m.code == kContentGameSpeed) {
        const bool fits = m.payload.size() == 4 && rules::ReadS32(m.payload.data(), 0) >= 0 &&
                          rules::ReadS32(m.payload.data(), 0) <= kMaxSharedGameSpeed;
        if (!fits) {
            Log("game speed of " + std::to_string(m.payload.size()) +
                " bytes dropped: not a speed from 0 to 5");
            return;
        }
    }
    // A journal comes only from the host, and a host executes none.
    Notify(ZVCMSG_GAME_FROM_SERVER, Encode(m).data());
}

void SessionManager::OnMessage(PlayerId, const GameFromClientMessage& m) {
    Notify(NotificationWord(ZVCMSG_GAME_FROM_CLIENT, m.slot), Encode(m).data());
}

void SessionManager::OnMessage(PlayerId, const YourTurnMessage& m) {
    // YourTurn goes to everybody; only the participant whose slot it names acts on it.
    if (m.slot != ownSlot_ || ownSlot_ == kNoSlot) return;
    Notify(ZVCMSG_YOUR_TURN, Encode(m).data());
}

void SessionManager::OnMessage(PlayerId, const ItsMineMessage& m) {
    Notify(NotificationWord(ZVCMSG_ITS_MINE, m.slot), Encode(m).data());
}

void SessionManager::OnMessage(PlayerId, const RoleRequestMessage& m) {
    Notify(NotificationWord(ZVCMSG_ROLE_REQUEST, m.slot), AsLParam(m.choice != 0 ? 1 : 0));
}

// Every role must be 0-3 and the result 1 (accepted) or 2 (refused), or the whole result is
// dropped.
void SessionManager::OnMessage(PlayerId, const RoleResultMessage& m) {
    for (std::int32_t r : m.roles) {
        if ((m.result != 1 && m.result != 2) || r < 0 || r > 3) {
            Log("role result dropped: a value out of range");
            return;
        }
    }
    Notify(NotificationWord(ZVCMSG_ROLE_RESULT, m.result), m.roles.data());
}

void SessionManager::OnMessage(PlayerId, const WaitStateMessage& m) {
    // The bit must be 0-31 to address a bit of a 32-bit word.
    if (m.a < 0 || m.a > 31) {
        Log("wait state dropped: no bit " + std::to_string(m.a));
        return;
    }
    Notify(NotificationWord(ZVCMSG_WAIT_STATE, m.slot), Encode(m).data());
}

void SessionManager::OnMessage(PlayerId, const WaitMaskMessage& m) {
    if (NetworkEventTarget* target = target_.load()) {
        target->SendWaitMask(static_cast<std::uint16_t>(m.mask & 0xFFFF));
    }
}

void SessionManager::OnMessage(PlayerId, const EchoRequestMessage& m) {
    SendEchoReply(m.a, m.b);
}

void SessionManager::OnMessage(PlayerId, const EchoReplyMessage& m) {
    // Keeps the echoed value b per slot; replies that name a slot out of range are ignored.
    if (m.slot >= 0 && m.slot < kSlotCount) echo_[m.slot] = m.b;
}

// On the host a version has two uses. From a newcomer still waiting in waitingNames_ it is the
// first word, which decides admission; from a slot holder it replaces that slot's label and the
// table is sent again.
void SessionManager::OnMessage(PlayerId from, const VersionMessage& m) {
    if (!hostFlag_) {
        Log("message 32 dropped: it is for the host");
        return;
    }
    // The label is the prefix plus the version text, cut on a Shift-JIS character boundary to 15
    // bytes so it fits the 16-byte label field with its terminator.
    std::string label = std::string(kLabelPrefix) + m.text;
    label = label.substr(0, core::SjisCutLength(label, SlotDataMsg::kLabelWidth - 1));
    const auto waiting = waitingNames_.find(from);
    if (waiting != waitingNames_.end()) {
        // A newcomer's first word: now it may take a slot.
        const std::string name = waiting->second;
        waitingNames_.erase(waiting);
        bool freeSlot = false;
        for (int s = 0; s < kSlotCount; ++s) freeSlot = freeSlot || slotStates_[s] != 1;
        NetPlay* play = connection_ ? connection_->Play() : nullptr;
        // A newcomer is refused when there is no session, joins are closed, every slot is
        // occupied, or the transport does not admit it; a refused newcomer gets a reject message.
        if (!play || !acceptingJoins_ || !freeSlot || play->AdmitPlayer(from) != transport::kOk) {
            Log("player " + std::to_string(from) + " refused: no slot for it");
            SendRow(from, RejectPlayerMessage{});
            return;
        }
        AssignSlot(from, name, label);
        return;
    }
    if (!FromSlot(from, m.slot, ZVCMSG_VERSION)) return;
    labels_[m.slot] = label;
    SendSlotData();
}

// Gives the next occupied slot after `current`, or kTurnDone when there is none. Slots at or below
// `current` are never given, so the turn only moves forward.
int SessionManager::NextTurn(int current) const {
    for (int s = current + 1; s < kSlotCount; ++s) {
        if (slotStates_[s] == 1) return s;
    }
    return kTurnDone;
}

// ---- slots ----------------------------------------------------------------------------------

void SessionManager::AssignSlot(PlayerId id, const std::string& name, const std::string& label) {
    // Takes the first unoccupied slot, which is never 0 because the host holds it. Without a free
    // slot the newcomer is rejected.
    if (!connection_ || !connection_->Play() || !hostFlag_) return;
    if (!acceptingJoins_) return;
    for (int s = 0; s < kSlotCount; ++s) {
        if (slotStates_[s] == 1) continue;
        slotStates_[s] = 1;
        // The name is cut on a Shift-JIS boundary to the transport's limit for player names.
        names_[s] = name.substr(0, core::SjisCutLength(name, transport::kMaxPlayerNameBytes));
        labels_[s] = label;
        playerIds_[s] = id;
        // A reused slot starts without the goodbye of its last holder.
        slotLeft_[s] = 0;
        // Think-end, acknowledgement and role state are reset so the newcomer does not inherit
        // them from the slot's last holder.
        thinkEnd_[s] = 0;
        ackCounters_[s] = 0;
        roleChoices_[s] = 0;
        SendRow(id, SetSlotIdMessage{{.slot = s}});
        // The slot number is stored as the player's data; it comes back in the destroy-player
        // notice, which tells the host the slot to release.
        std::uint8_t data[4];
        rules::WriteS32(data, 0, s);
        connection_->Play()->SetPlayerData(id, data, 4);
        SendSlotData();
        return;
    }
    SendRow(id, RejectPlayerMessage{});
}

// Only an occupied slot is freed, so a second call for the same slot does nothing. The name moves
// to departedNames_ for the leaving notice.
void SessionManager::FreeSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount || slotStates_[slot] != 1) return;
    slotStates_[slot] = 0;
    playerIds_[slot] = -1;
    departedNames_[slot] = names_[slot];
    names_[slot].clear();
    SendSlotData();
}

// Free slots go out with blank labels. The same encoded table is also handed to the local GUI, and
// the send result is returned.
int SessionManager::SendSlotData() {
    SlotDataMessage table;
    for (int s = 0; s < kSlotCount; ++s) {
        table.states[s] = slotStates_[s];
        table.names[s] = names_[s];
        table.labels[s] = slotStates_[s] == 1 ? labels_[s] : std::string();
    }
    const std::vector<std::uint8_t> m = Encode(table);
    const int r = Send(transport::kAllPlayers, m);
    Notify(ZVCMSG_SETSLOTDATA, m.data());
    return r;
}

// Sends at most once per session: versionSent_ is cleared only by Reset. The host sends nothing;
// it only writes its own label, which CheckAllConnected compares with every other slot's.
int SessionManager::SendVersion() {
    if (versionSent_) return 0;
    versionSent_ = 1;
    if (hostFlag_) {
        labels_[0] = std::string(kLabelPrefix) + options_.version;
        return 0;
    }
    return SendRow(transport::kServerPlayer,
                   VersionMessage{.slot = ownSlot_, .text = options_.version});
}

// Sets the slot's country word in the settings block to 0 (nothing).
void SessionManager::ClearSlotCountry(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    rules::WriteS32(settings_.data() + GameSettingBlock::Player(slot), PlayerSetting::kCountry, 0);
}

int SessionManager::CountOccupiedSlots() const {
    int n = 0;
    for (int s = 0; s < kSlotCount; ++s) n += slotStates_[s] == 1 ? 1 : 0;
    return n;
}

bool SessionManager::IsHost() {
    return connection_ && connection_->IsHost();
}

bool SessionManager::IsSlotOccupied(int slot) const {
    return slot >= 0 && slot < kSlotCount && slotStates_[slot] == 1;
}

std::string SessionManager::SlotName(int slot) const {
    return slot >= 0 && slot < kSlotCount ? names_[slot] : std::string();
}

std::string SessionManager::SlotLabel(int slot) const {
    return slot >= 0 && slot < kSlotCount ? labels_[slot] : std::string();
}

// Fails with a Shift-JIS message when any occupied slot still shows the connecting label, or shows
// a label other than the host's.
std::int32_t SessionManager::CheckAllConnected(std::string& text) const {
    for (int s = 0; s < kSlotCount; ++s) {
        // A participant still connecting, or one whose program is of another version than the
        // host's (its label differs from the host's own), cannot play this game.
        const bool otherVersion = s != 0 && slotStates_[0] == 1 && labels_[s] != labels_[0];
        if (slotStates_[s] == 1 && (labels_[s] == kLabelConnecting || otherVersion)) {
            text = core::Utf8ToSjis(
                "接続途中もしくは未接続、異なるバージョンで接続中のプレーヤーがいます。");
            return transport::kErrFail;
        }
    }
    return 0;
}

// Gives the slot's country word from the settings block (0-6), or 0 for an unoccupied slot or a
// word out of range.
std::uint32_t SessionManager::GetSlotValue(int slot) {
    if (slot < 0 || slot >= kSlotCount || slotStates_[slot] != 1) return 0;
    const std::int32_t word =
        rules::ReadS32(settings_.data() + GameSettingBlock::Player(slot), PlayerSetting::kCountry);
    return word >= 0 && word <= kLastCountryWord ? static_cast<std::uint32_t>(word) : 0;
}

// ---- senders --------------------------------------------------------------------------------

int SessionManager::SendNextMapSelect() {
    // Ends admission: newcomers are turned away here and the session is marked not joinable in the
    // transport.
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    acceptingJoins_ = 0;
    connection_->SetSessionJoinable(false, kSlotCount);
    state_ = kStateChoosingMap;
    return SendRow(transport::kAllPlayers, NextMapSelectMessage{});
}

int SessionManager::SendNextGameSetting() {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    // Waits options_.nextGameSettingWaitMs on the calling thread before sending.
    core::SleepMs(options_.nextGameSettingWaitMs);
    return SendNextGameSettingNow();
}

int SessionManager::SendNextGameSettingNow() {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    const int r = SendRow(transport::kAllPlayers, NextGameSettingMessage{});
    acceptingJoins_ = 0;
    // The settings block is cleared for the new round, which also sets its turn to 0.
    settings_.fill(0);
    return r;
}

int SessionManager::SendGameSettingGame(const std::uint8_t* conditions,
                                        const std::uint8_t* ownSetting) {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    if (ownSetting)
        std::memcpy(settings_.data() + GameSettingBlock::Player(0), ownSetting,
                    PlayerSetting::kSize);
    if (conditions) {
        std::memcpy(settings_.data() + GameSettingBlock::kConditions, conditions,
                    GameSettingBlock::kConditionsSize);
    }
    // A turn out of slot range (kTurnDone, or another) starts over from the host. For example,
    // with slots 0 and 2 occupied, turn 0 becomes 2.
    const int current = rules::ReadU16(settings_.data(), GameSettingBlock::kTurn);
    rules::WriteU16(settings_.data(), GameSettingBlock::kTurn,
                    static_cast<std::uint16_t>(NextTurn(current >= kSlotCount ? 0 : current)));
    return SendRow(transport::kAllPlayers, GameSettingGameMessage{.block = settings_.data()});
}

int SessionManager::SendGameSettingDone(const std::uint8_t* setting) {
    if (!connection_ || !connection_->Player() || hostFlag_) return transport::kErrFail;
    return SendRow(transport::kServerPlayer,
                   GameSettingDoneMessage{.setting = setting, .slot = ownSlot_});
}

int SessionManager::SendGameSettingNext(const std::uint8_t* block) {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    if (block) std::memcpy(settings_.data(), block, GameSettingBlock::kSize);
    state_ = kStateSettingsDone;
    return SendRow(transport::kAllPlayers, GameSettingNextMessage{.block = settings_.data()});
}

int SessionManager::SendGameStart() {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    state_ = kStateStarted;
    return SendRow(transport::kAllPlayers, GameStartMessage{});
}

int SessionManager::SendGameEnd() {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    state_ = kStateEnded;
    return SendRow(transport::kAllPlayers, GameEndMessage{});
}

int SessionManager::SendArrangeEnd() {
    if (!connection_ || !connection_->Player() || hostFlag_) return transport::kErrFail;
    return SendRow(transport::kServerPlayer, ArrangeEndMessage{{.slot = ownSlot_}});
}

int SessionManager::SendChat(std::uint16_t recipients, const std::string& text, bool withName) {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    // With `withName` the line is "name>text". A participant without a slot yet sends as slot 0.
    const std::string line = withName ? connection_->PlayerName() + ">" + text : text;
    const std::vector<std::uint8_t> m =
        Encode(ChatMessage{.recipients = recipients,
                           .sender = static_cast<std::uint16_t>(ownSlot_ < 0 ? 0 : ownSlot_),
                           .text = line});
    const int r = Send(transport::kAllPlayers, m);
    // The encoded line also goes to the local GUI, so the sender sees its own line.
    Notify(ZVCMSG_CHATDATA, m.data());
    return r;
}

int SessionManager::SendYourTurn(int slot, std::int32_t a, std::int32_t b) {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    return SendRow(transport::kAllPlayers, YourTurnMessage{{.slot = slot, .a = a, .b = b}});
}

int SessionManager::SendGameFromServer(std::int32_t code, std::uint32_t n,
                                       const std::uint8_t* data) {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    // The payload must fit with the 12-byte header in the transport's largest message.
    if (n > transport::kMaxMessageBytes - FromServerMsg::kHeader) return transport::kErrSendTooBig;
    // Each participant owes one think-end for this journal.
    for (int s = 0; s < kSlotCount; ++s) thinkEnd_[s] = slotStates_[s] == 1 ? -1 : 0;
    return SendRow(transport::kAllPlayers,
                   GameFromServerMessage{.code = code, .payload = {data, n}});
}

int SessionManager::SendGameFromClient(std::int32_t code, std::uint32_t n,
                                       const std::uint8_t* data) {
    if (!connection_ || !connection_->Player() || hostFlag_) return transport::kErrFail;
    if (n > transport::kMaxMessageBytes - FromClientMsg::kHeader) return transport::kErrSendTooBig;
    return SendRow(transport::kServerPlayer,
                   GameFromClientMessage{.slot = ownSlot_, .code = code, .payload = {data, n}});
}

int SessionManager::SendExecuteThinkEnd() {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    if (hostFlag_) {
        // The host's own think-end does not go through the transport: it is notified locally and
        // counted by SendRequestSendOrder for slot 0.
        Notify(NotificationWord(ZVCMSG_EXECUTE_THINK_END, ownSlot_), nullptr);
        return 0;
    }
    return SendRow(transport::kServerPlayer, ExecuteThinkEndMessage{{.slot = ownSlot_}});
}

int SessionManager::SendRoleRequest(int choice) {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    if (hostFlag_) {
        // The host's choice is fed to OnRoleRequest through its own notification instead of the
        // transport.
        Notify(NotificationWord(ZVCMSG_ROLE_REQUEST, ownSlot_), AsLParam(choice != 0 ? 1 : 0));
        return 0;
    }
    return SendRow(transport::kServerPlayer,
                   RoleRequestMessage{.slot = ownSlot_, .choice = choice});
}

int SessionManager::SendWaitState(int bit, int on) {
    if (!connection_ || !connection_->Player() || hostFlag_) return transport::kErrFail;
    return SendRow(transport::kServerPlayer,
                   WaitStateMessage{{.slot = ownSlot_, .a = bit, .b = on}});
}

int SessionManager::SendWaitMask(std::uint16_t mask) {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    return SendRow(transport::kAllPlayers, WaitMaskMessage{.mask = mask});
}

int SessionManager::SendGameSpeed(int speed) {
    if (!connection_ || !connection_->Player() || !hostFlag_) return transport::kErrFail;
    std::uint8_t value[4];
    rules::WriteS32(value, 0, speed);
    // Not a journal: nobody owes a think-end for it.
    return SendRow(transport::kAllPlayers,
                   GameFromServerMessage{.code = kContentGameSpeed, .payload = value});
}

int SessionManager::SendEchoRequest(std::int32_t a, std::int32_t b) {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    // The host sends to everybody; a participant only to the host.
    return SendRow(hostFlag_ ? transport::kAllPlayers : transport::kServerPlayer,
                   EchoRequestMessage{{.slot = ownSlot_, .a = a, .b = b}});
}

int SessionManager::SendEchoReply(std::int32_t a, std::int32_t b) {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    return SendRow(hostFlag_ ? transport::kAllPlayers : transport::kServerPlayer,
                   EchoReplyMessage{{.slot = ownSlot_, .a = a, .b = b}});
}

// ---- GUI thread -----------------------------------------------------------------------------

std::intptr_t SessionManager::OnNetworkEvent(std::uint32_t wParam, const void* lParam) {
    // Everything handed over while the receive thread is being stopped is dropped. The depth
    // counter lets Close know it runs inside a hand-over; the guard lowers it again on every
    // return.
    if (stopping_) return 0;
    ++eventDepth_;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{eventDepth_};
    // The notification word holds the message type in its low 16 bits and the parameter, usually a
    // slot, above them.
    const int type = static_cast<int>(wParam & 0xFFFF);
    const int parameter = static_cast<int>(wParam >> 16);
    const auto* bytes = static_cast<const std::uint8_t*>(lParam);
    switch (type) {
        case ZVCMSG_SETSLOTID:
            gui_->ShowJoinedStatus();
            break;
        case ZVCMSG_SETSLOTDATA:
            gui_->ShowSlotList(bytes);
            break;
        case ZVCMSG_REJECTPLAYER:
            // The session is closed first; the GUI then shows the rejection.
            Close();
            gui_->ShowRejected();
            break;
        case ZVCMSG_NEXTMAPSELECT:
            gui_->ShowHostChoosingMapStatus();
            break;
        case ZVCMSG_NEXTGAMESETTING:
            gui_->StartAutoNextTimer();
            break;
        case ZVCMSG_GAMESETTING_GAME:
        case ZVCMSG_GAMESETTING_DONE:
        case ZVCMSG_GAMESETTING_NEXT:
            gui_->OnGameSetting(type, parameter, bytes);
            break;
        case ZVCMSG_ARRANGE_END:
            MarkPlayerDelivered(parameter);
            break;
        case ZVCMSG_GAME_START:
            gui_->BeginPlay();
            break;
        case ZVCMSG_CHATDATA:
            if (bytes) {
                const auto chat = ReadAccepted<ChatMessage>(bytes);
                gui_->AddChatLine(chat.text, chat.recipients);
            }
            break;
        case ZVCMSG_APP_FILETRANSFER:
            OnTransferEvent(parameter, static_cast<const TransferRecord*>(lParam));
            break;
        case ZVCMSG_RECEIVE_OK:
            // A parameter of 0xFFFF marks an acknowledgement from everybody, with the transfer
            // kind carried as an integer in lParam. A map or saved game is marked delivered; the
            // all-troops image starts the game.
            if (parameter == 0xFFFF) {
                const auto kind = static_cast<int>(reinterpret_cast<std::intptr_t>(lParam));
                if (kind == kTransferMap || kind == kTransferSaveGame) {
                    mapDelivered_ = true;
                    gui_->MapDelivered();
                } else if (kind == kTransferAllTroops) {
                    SendGameStart();
                    startFlag_ = 0;
                    gui_->AllTroopsDelivered();
                    gui_->BeginPlay();
                }
            }
            break;
        case ZVCMSG_DISCCONECT:
            OnSessionDisconnected(parameter,
                                  static_cast<int>(reinterpret_cast<std::intptr_t>(lParam)));
            break;
        case ZVCMSG_GAME_FROM_SERVER:
            // Only a participant executes a received journal; a game-speed message only updates
            // the speed panel, and other codes are ignored.
            if (bytes && sim_ && !hostFlag_) {
                const auto journal = ReadAccepted<GameFromServerMessage>(bytes);
                if (journal.code == kContentJournal) {
                    sim_->ExecuteReceivedCommands(
                        journal.payload.data(), static_cast<std::uint32_t>(journal.payload.size()));
                } else if (journal.code == kContentGameSpeed) {
                    gui_->ShowGameSpeed(rules::ReadS32(journal.payload.data(), 0));
                }
            }
            break;
        case ZVCMSG_GAME_FROM_CLIENT:
            if (bytes) {
                const auto part = ReadAccepted<GameFromClientMessage>(bytes);
                if (part.code == kContentOrders) {
                    OnOrderPart(parameter, part.payload.data(),
                                static_cast<std::uint32_t>(part.payload.size()));
                }
            }
            break;
        case ZVCMSG_YOUR_TURN:
            SendOwnTroopData();
            break;
        case ZVCMSG_REQUEST_SEND_ORDER:
            if (sim_) sim_->SendGatheredOrders();
            break;
        case ZVCMSG_EXECUTE_THINK_END:
            SendRequestSendOrder(parameter);
            break;
        case ZVCMSG_ROLE_REQUEST:
            OnRoleRequest(parameter, static_cast<int>(reinterpret_cast<std::intptr_t>(lParam)));
            break;
        case ZVCMSG_ROLE_RESULT:
            // An accepted role result (1) is kept; a refused one leaves the last kept roles as
            // they are.
            if (parameter == 1 && bytes)
                std::memcpy(roleResult_.data(), bytes, sizeof(std::int32_t) * kSlotCount);
            gui_->OnRoleResult(parameter, static_cast<const std::int32_t*>(lParam));
            break;
        case ZVCMSG_WAIT_STATE:
            if (bytes && sim_) {
                const auto wait = ReadAccepted<WaitStateMessage>(bytes);
                sim_->SetPlayerWait(parameter, wait.a, wait.b);
            }
            break;
        default:
            break;
    }
    return 0;
}

// Runs on the host only, for client slots 1-5. A country word of 1-4 becomes country 0-3; any
// other word is passed as 0xFF. The part is filtered for that country before the simulation takes
// it, and each line the filter reports is logged with the slot.
void SessionManager::OnOrderPart(int slot, const std::uint8_t* data, std::uint32_t n) {
    if (!sim_ || !tables_ || !hostFlag_ || slot < 1 || slot >= kSlotCount) return;
    // Every order is bound to the slot that sent it: nobody acts for a country it does not lead.
    const std::uint32_t word = GetSlotValue(slot);
    const std::uint8_t country =
        word >= 1 && word <= 4 ? static_cast<std::uint8_t>(word - 1) : 0xFF;
    const std::vector<std::uint8_t> kept =
        FilterOrderPart(*tables_, country, data, n, [this, slot](std::string_view line) {
            Log("slot " + std::to_string(slot) + ": " + std::string(line));
        });
    sim_->ReceiveOrderPart(static_cast<std::uint32_t>(slot), kept.data(),
                           static_cast<std::uint32_t>(kept.size()));
}

// Three callers: a slot's think-end (0-5), 0xFFFF to ask at once without counting, and 0xFFFE
// after a participant was removed. Any other value is ignored. The request goes out once every
// occupied slot has ended, and the counts start over.
void SessionManager::SendRequestSendOrder(int slot) {
    if (!hostFlag_) return;
    if (slot >= 0 && slot < kSlotCount) {
        // One think-end per participant and journal: a repeated or unowed one counts for nothing.
        if (slotStates_[slot] != 1 || thinkEnd_[slot] != -1) {
            Log("think-end of slot " + std::to_string(slot) + " ignored: none is owed");
            return;
        }
        // For example, with slots 0, 1 and 2 occupied after a journal, the think-ends are -1, -1,
        // -1; after slots 1 and 0 they are 1, 1, -1, and slot 2's end sends the request.
        thinkEnd_[slot] = 1;
        for (int s = 0; s < kSlotCount; ++s) {
            if (slotStates_[s] == 1 && thinkEnd_[s] != 1) return;
        }
    } else if (slot != 0xFFFF && slot != 0xFFFE) {
        return;
    } else if (slot == 0xFFFE) {
        // A participant was removed: the others may already all be done. Only while a journal's
        // think-ends are being counted: once the orders were asked for (or before any journal)
        // a second request would make each participant send a part the step no longer takes,
        // and the orders in it would be lost.
        bool counting = false;
        for (int s = 0; s < kSlotCount; ++s) {
            if (slotStates_[s] != 1) continue;
            if (thinkEnd_[s] == -1) return;
            counting |= thinkEnd_[s] == 1;
        }
        if (!counting) return;
    }
    SendRow(transport::kAllPlayers, RequestSendOrderMessage{});
    thinkEnd_.fill(0);
    Notify(ZVCMSG_REQUEST_SEND_ORDER, nullptr);
}

// Needs a choice from every occupied slot; until then it returns. A nonzero choice asks to watch
// (1), zero to play (3).
void SessionManager::OnRoleRequest(int slot, int choice) {
    if (slot < 0 || slot >= kSlotCount) return;
    roleChoices_[slot] = choice != 0 ? 1 : 3;
    int spectators = 0, players = 0;
    for (int s = 0; s < kSlotCount; ++s) {
        if (slotStates_[s] != 1) continue;
        if (roleChoices_[s] == 0) return;
        spectators += roleChoices_[s] == 1 ? 1 : 0;
        players += roleChoices_[s] == 3 ? 1 : 0;
    }
    std::int32_t result = 1;
    // Refused when more than two watch, fewer than two play, or more play than countries are
    // available; every choice is then cleared so all choose again.
    if (spectators > 2 || players < 2 || players > countriesAvailable_) {
        roleChoices_.fill(0);
        result = 2;
    } else {
        // The first watcher keeps role 1 and later ones get role 2. For example, choices 3, 1, 3,
        // 1 in slots 0-3 give roles 3, 1, 3, 2, 0, 0.
        bool first = true;
        for (int s = 0; s < kSlotCount; ++s) {
            if (roleChoices_[s] != 1) continue;
            if (!first) roleChoices_[s] = 2;
            first = false;
        }
    }
    RoleResultMessage m{.result = result};
    for (int s = 0; s < kSlotCount; ++s) m.roles[s] = result == 1 ? roleChoices_[s] : 0;
    // The host handles the result itself through OnNetworkEvent before sending it to everybody.
    OnNetworkEvent(NotificationWord(ZVCMSG_ROLE_RESULT, result), m.roles.data());
    SendRow(transport::kAllPlayers, m);
}

// `serverLeft` of 1 means the host went; a slot of 0xFFFF means the leaver is not known. Either
// way the plain "disconnected" text is shown, otherwise a text naming the leaver.
void SessionManager::OnSessionDisconnected(int slot, int serverLeft) {
    const bool unknown = slot == 0xFFFF;
    const std::string gone = core::Utf8ToSjis("ネットワークから切断されました。終了します。");
    std::string text = gone;
    if (serverLeft != 1 && !unknown) {
        // The slot is usually freed by now: the name it had tells who left.
        std::string name = SlotName(slot);
        if (name.empty() && slot >= 0 && slot < kSlotCount) name = departedNames_[slot];
        char buffer[128];
        // The name is formatted into 128 bytes; a longer text is cut by snprintf.
        std::snprintf(buffer, sizeof buffer,
                      core::Utf8ToSjis("%sさんが終了または切断しました。").c_str(), name.c_str());
        text = buffer;
    }
    auto closeAfter = [this] { Close(); };
    // The reaction depends on the stage. Before settings are done the notice closes the session
    // and the set-up pages go back to the title; when settings are done an open organisation
    // dialog returns to the title when one was open, else the frame's command does.
    switch (state_.load()) {
        case kStateIdle:
            return;
        case kStateConnected:
        case kStateChoosingMap:
            gui_->ShowNotice(text, closeAfter);
            gui_->ReturnToTitle(NetworkGui::Return::SetupPages);
            return;
        case kStateSettingsDone: {
            const bool dialog = gui_->PressOrganizeReturnToTitle();
            gui_->SuspendClock();
            gui_->ShowNotice(text, closeAfter);
            if (!dialog) gui_->ReturnToTitle(NetworkGui::Return::Command);
            return;
        }
        case kStateStarted:
            // During play the host or an unknown leaver ends the game. When a participant leaves,
            // the host frees the slot and retires its country, other participants only see a
            // notice, and a host's leaving seen from slot 0 ends the game.
            if (serverLeft == 1 || unknown) {
                gui_->ShowNotice(gone, closeAfter);
                gui_->ReturnToTitle(NetworkGui::Return::Delayed);
            } else if (slot != 0 && hostFlag_) {
                // The wait word goes while the slot still names the leaver's country.
                if (sim_ && slot > 0 && slot < kSlotCount) sim_->SetPlayerWait(slot, 0, 0);
                FreeSlot(slot);
                gui_->ShowNotice(text, nullptr);
                if (sim_ && tables_ && slot > 0 && slot < kSlotCount) {
                    // Read from the settings block: the slot itself is already free.
                    const std::int32_t word = rules::ReadS32(
                        settings_.data() + GameSettingBlock::Player(slot), PlayerSetting::kCountry);
                    const auto country =
                        static_cast<std::uint8_t>(word >= 1 && word <= 4 ? word - 1 : 0xFF);
                    if (country < 4) {
                        // The country falls in a shadow of the tables, and the fall is written as
                        // a command so that it is also carried by the journal.
                        rules::ShadowGameContext shadow(*tables_, sim_->ContextEnv());
                        sim::RetireCountry(shadow, country, 1);
                        sim::WriteCommand(
                            *sim_, sim::CountryFallCommand{.country = country, .keepState = 1});
                    }
                }
                ClearSlotCountry(slot);
                if (sim_) sim_->RecheckOrderParts();
                // The removed participant may have been the last one owing a think-end, so the
                // others may be counted as done now.
                SendRequestSendOrder(0xFFFE);
                participantLeft_ = 0;
            } else if (slot != 0) {
                gui_->ShowNotice(text, nullptr);
            } else {
                gui_->SuspendClock();
                gui_->ShowNotice(text, closeAfter);
                gui_->ReturnToTitle(NetworkGui::Return::Delayed);
            }
            return;
        case kStateEnded:
            gui_->SuspendClock();
            return;
        default:
            return;
    }
}

// Sets the role, own slot and server id directly, without a transport, and marks the session open
// and connected.
void SessionManager::SetIdsForTest(bool host, int ownSlot, PlayerId serverId) {
    hostFlag_ = host ? 1 : 0;
    role_ = host ? 1 : 2;
    ownSlot_ = ownSlot;
    serverId_ = serverId;
    sessionOpen_ = 1;
    state_ = kStateConnected;
}

// Marks a slot occupied with the given id and name, sending no table.
void SessionManager::SetSlotForTest(int slot, PlayerId id, const std::string& name) {
    if (slot < 0 || slot >= kSlotCount) return;
    slotStates_[slot] = 1;
    playerIds_[slot] = id;
    names_[slot] = name;
}

}  // namespace zv::net
