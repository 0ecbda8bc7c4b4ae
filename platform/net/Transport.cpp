/*
 * Runs a TCP game-session transport on one asio io thread. One side hosts: it listens, answers UDP
 * discovery queries, gives out player ids and relays data between clients. The others join by
 * connecting, sending a hello and waiting for a welcome. Sockets, timers and Peers are touched
 * only on the io thread; public calls either post work there or run it through RunOnIo and wait.
 * The player table, inbox, session description and discovery results sit under one mutex that
 * callers' threads read. Each connection loops ReadHeader → OnFrame → ReadHeader and sends through
 * a one-write-at-a-time queue. Closing lets welcomed connections hand over what is queued and
 * half-close, waiting at most kLeaveLingerMs.
 */
#include "platform/net/Transport.h"

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/core/Ascii.h"

namespace zv::transport {

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using asio::ip::udp;
using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;

// While a search is open, SendQueries sends a round of queries and rearms itself at this interval
// until CloseSearch cancels the timer.
constexpr std::uint32_t kSearchIntervalMs = 250;
// Sessions() hides an answer that has not been refreshed for this long, so a session that stops
// answering drops out after about eight missed rounds (2000 / 250).
constexpr std::uint32_t kSessionForgetMs = 2000;
// Cap on distinct session instances in heard; ReceiveAnswer removes the entry it has just made
// when the map grows past this.
constexpr std::size_t kMaxSessionsHeard = 64;
// How long a closing session waits at most for its last frames to reach the peers.
constexpr std::uint32_t kLeaveLingerMs = 1000;

std::chrono::milliseconds Ms(std::uint32_t ms) {
    return std::chrono::milliseconds(ms);
}

// Builds one shared, immutable frame: the header holds the payload length (everything after the
// header) and the kind in byte 4, then come the 32-bit words and the raw bytes. Example: kind
// Data, words {3, 1} and 10 bytes give a payload of 18 and a frame of kFrameHeaderBytes + 18. The
// vector starts zero-filled, so the reserved header bytes after the kind stay zero, as ReadHeader
// demands. Sharing lets a broadcast enqueue one buffer to many peers.
Buffer MakeFrame(FrameKind kind, std::initializer_list<std::uint32_t> words,
                 const std::uint8_t* data = nullptr, std::size_t size = 0) {
    auto frame =
        std::make_shared<std::vector<std::uint8_t>>(kFrameHeaderBytes + 4 * words.size() + size);
    std::uint8_t* p = frame->data();
    // Only the payload is counted, not the header itself.
    PutU32(p, static_cast<std::uint32_t>(frame->size() - kFrameHeaderBytes));
    p[4] = static_cast<std::uint8_t>(kind);
    std::size_t at = kFrameHeaderBytes;
    for (std::uint32_t w : words) {
        PutU32(p + at, w);
        at += 4;
    }
    // data may be null only when size is zero.
    if (size != 0) std::memcpy(p + at, data, size);
    return frame;
}

}  // namespace

// Parses a comma-separated list of key=value fault settings. faults is written only when every
// item is valid; the first bad or unknown item sets error and returns false with faults untouched.
// Empty text yields a default NetFaults, and a repeated key keeps its last value. Example:
// "delay=50,stall=1000/200" gives delayMs 50, stallEveryMs 1000 and stallMs 200.
bool ParseNetFaults(std::string_view text, NetFaults& faults, std::string& error) {
    NetFaults out;
    auto number = [](std::string_view v, std::uint32_t high, std::uint32_t& n) {
        // At most nine digits, so n * 10 + digit cannot overflow 32 bits before the range check
        // (999999999 fits).
        if (v.empty() || v.size() > 9) return false;
        n = 0;
        for (char c : v) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + static_cast<std::uint32_t>(c - '0');
        }
        return n <= high;
    };
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // A trailing comma leaves empty text and ends the loop; an empty item between two commas
        // has an empty key and fails.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        // An item without '=' gets an empty value, which number() rejects.
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
        std::uint32_t n = 0, m = 0;
        bool ok = false;
        if (key == "delay") {
            ok = number(value, 10000, n);
            out.delayMs = n;
        } else if (key == "jitter") {
            ok = number(value, 10000, n);
            out.jitterMs = n;
        } else if (key == "drop") {
            ok = number(value, 100, n);
            out.discoveryDropPercent = static_cast<int>(n);
        } else if (key == "seed") {
            ok = number(value, 999999999, n);
            out.seed = n;
        } else if (key == "stall") {
            const std::size_t slash = value.find('/');
            // FOR must be strictly less than EVERY, so each period keeps a quiet part; "1000/1000"
            // and "1000/" are refused.
            ok = slash != std::string_view::npos && number(value.substr(0, slash), 600000, n) &&
                 number(value.substr(slash + 1), 600000, m) && m < n;
            // Written even when ok is false; out is then thrown away with the error.
            out.stallEveryMs = n;
            out.stallMs = m;
        }
        if (!ok) {
            error = "bad fault '" + std::string(item) +
                    "' (delay=MS, jitter=MS, drop=PERCENT, stall=EVERY/FOR, seed=N)";
            return false;
        }
    }
    faults = out;
    return true;
}

// Each 32-bit draw from random_device fills four bytes, so a 16-byte Guid takes four draws.
Guid MakeRandomGuid() {
    std::random_device device;
    Guid g;
    for (std::size_t i = 0; i < g.bytes.size(); i += 4) {
        const std::uint32_t v = device();
        PutU32(g.bytes.data() + i, v);
    }
    return g;
}

// One message waiting in the inbox for the local player; to may be kAllPlayers for a broadcast.
struct Message {
    PlayerId from = 0;
    PlayerId to = 0;
    std::vector<std::uint8_t> data;
};

// One TCP connection: on the host one per client, on a client the link to the host. It is held by
// shared_ptr in peers, hostPeer or lingeringPeers and by every pending handler that captured it,
// so it outlives removal from those containers. Every handler returns at once once closed is set.
struct Peer : std::enable_shared_from_this<Peer> {
    explicit Peer(asio::io_context& io) : socket(io), holdTimer(io) {}
    tcp::socket socket;
    // Host side: set from nextId at the hello. Client side: the host's player id, taken from the
    // welcome.
    PlayerId id = 0;
    std::uint32_t flags = 0;
    std::string name;
    // Bytes set by SetPlayerData; they go into the destroy-player message when this client is
    // dropped.
    std::string localData;
    bool welcomed = false;
    // Host side: a welcomed client counts as a player only once admitted.
    bool admitted = false;
    bool closed = false;
    std::string address;
    // Start of the admission window that ArmTick measures against admissionMs.
    Clock::time_point welcomedAt;
    // Frames held back by the fault injector, in order, each with the time it may go.
    std::deque<std::pair<Clock::time_point, Buffer>> held;
    // Due time of the last held frame; DueTime never returns earlier, which keeps the held frames
    // in order.
    Clock::time_point lastDue;
    asio::steady_timer holdTimer;
    // The header is read first; body is then resized to the payload length it announces.
    std::array<std::uint8_t, kFrameHeaderBytes> header{};
    std::vector<std::uint8_t> body;
    std::deque<Buffer> queue;
    // Bytes enqueued but not yet fully written, held frames included; Enqueue compares it with
    // maxQueuedBytes.
    std::size_t queued = 0;
    bool writing = false;
    // Set after a Refuse: WriteNext drops the peer quietly once both the queue and the held frames
    // are empty.
    bool closeAfterWrite = false;
    // Closing our side: what is queued still goes, then the sending side is shut and whatever
    // arrives is read and thrown away until the peer closes, so nothing resets the connection.
    bool leaving = false;
    // Guards the send shutdown so it is issued only once.
    bool sendShut = false;
    // Start of the handshake deadline; Accept and the connect handler reset it to the moment the
    // connection exists.
    Clock::time_point opened = Clock::now();
    // Time of the last whole frame received; ArmTick drops the peer after deadPeerMs without one.
    Clock::time_point lastFrame = Clock::now();
    // Time of the last enqueue; a KeepAlive goes only when nothing else was sent for keepAliveMs.
    Clock::time_point lastSend = Clock::now();
    std::string label;  // for log lines
};

struct Transport::Impl {
    // The io thread is started last in the body, after every member it uses is constructed; the
    // work guard keeps io.run from returning while nothing is pending.
    explicit Impl(TransportOptions o)
        : options(std::move(o)), tick(io), searchTimer(io), faultRandom(options.faults.seed) {
        // Each seed shifts the stall windows, so participants do not all stall at once.
        const std::uint32_t every = std::max<std::uint32_t>(1, options.faults.stallEveryMs);
        // Shifts the phase of the stall windows by a seed-dependent amount in [0, every): seed 1
        // gives no shift, and with no stall configured every is 1 so the shift is always zero.
        faultEpoch =
            Clock::now() -
            Ms(static_cast<std::uint32_t>((options.faults.seed - 1) * 2654435761ull % every));
        // Throws std::bad_alloc when the system cannot start the thread, as the thread tests show
        // for StartThread.
        worker = core::StartThread([this] { io.run(); });
    }

    ~Impl() {
        // Closed first, while the io thread still runs, so the leave of every peer can complete.
        CloseSession();
        asio::post(io, [this] {
            CloseSearch();
            // Resetting the guard lets io.run return once the remaining handlers have run; the
            // join then waits for that, before any member is destroyed.
            guard.reset();
        });
        worker.join();
    }

    void Log(const std::string& line) {
        // A custom log gets the raw line; the stderr default escapes control characters first.
        if (options.log) {
            options.log(line);
        } else {
            std::fprintf(stderr, "net: %s\n", core::EscapeControls(line).c_str());
        }
    }

    // Runs fn on the io thread and waits for it.
    template <typename Fn>
    auto RunOnIo(Fn fn) -> decltype(fn()) {
        // Already on the io thread: posting and then blocking on the future would deadlock, so fn
        // runs directly.
        if (std::this_thread::get_id() == worker.get_id()) return fn();
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto future = task.get_future();
        // Capturing task by reference holds because this frame waits on the future until the task
        // has run.
        asio::post(io, [&task] { task(); });
        return future.get();
    }

    // ---- delivery to the local player -------------------------------------------------------

    void Deliver(PlayerId from, PlayerId to, std::vector<std::uint8_t> data) {
        core::AutoResetEvent* event = nullptr;
        {
            std::lock_guard lock(mutex);
            // No session (localId 0, as after CloseSession or before a welcome): the message is
            // discarded.
            if (localId == 0) return;
            inbox.push_back(Message{from, to, std::move(data)});
            event = receiveEvent;
        }
        // The event is set after the lock is released, so a woken reader can take the mutex at
        // once.
        if (event) event->Set();
    }

    void DeliverSystem(const std::string& message) {
        // System messages come from kSystemPlayer and are addressed to the local player.
        Deliver(kSystemPlayer, localId, std::vector<std::uint8_t>(message.begin(), message.end()));
    }

    // ---- peers ------------------------------------------------------------------------------

    void Enqueue(const std::shared_ptr<Peer>& peer, Buffer frame) {
        if (peer->closed) return;
        // A peer that lets its queue grow past maxQueuedBytes is dropped rather than buffered
        // further. Example: limit 1000, 900 queued, a 200-byte frame drops it.
        if (peer->queued + frame->size() > options.maxQueuedBytes) {
            Drop(peer, "it does not read what it is sent");
            return;
        }
        peer->queued += frame->size();
        peer->lastSend = Clock::now();
        // With faults configured every frame takes the hold path; the bytes are already counted in
        // queued either way.
        if (faulty) {
            Hold(peer, std::move(frame));
            return;
        }
        peer->queue.push_back(std::move(frame));
        if (!peer->writing) WriteNext(peer);
    }

    // ---- the fault injector (tests only) -----------------------------------------------------

    // The time a frame enqueued now may go: after the delay and its jitter, after the stall
    // window it falls in, and never before the frame ahead of it.
    Clock::time_point DueTime(const std::shared_ptr<Peer>& peer) {
        const NetFaults& f = options.faults;
        const auto now = Clock::now();
        std::uint32_t wait = f.delayMs;
        // Jitter adds a uniform 0..jitterMs, both ends included.
        if (f.jitterMs != 0) wait += static_cast<std::uint32_t>(faultRandom() % (f.jitterMs + 1));
        auto due = now + Ms(wait);
        if (f.stallEveryMs != 0 && f.stallMs != 0) {
            const auto every = Ms(f.stallEveryMs);
            // The last stallMs of every period.
            const auto phase = (now - faultEpoch) % every;
            const auto quiet = Ms(f.stallEveryMs - f.stallMs);
            // Example: every 1000, stall 200, so quiet is 800. At phase 850 the frame waits until
            // now + 150, the start of the next period; at phase 500 it keeps its delay-based time.
            if (phase >= quiet) due = std::max(due, now - phase + every);
        }
        // A later frame with less jitter would otherwise overtake the one ahead.
        return std::max(due, peer->lastDue);
    }

    void Hold(const std::shared_ptr<Peer>& peer, Buffer frame) {
        const auto due = DueTime(peer);
        peer->lastDue = due;
        peer->held.emplace_back(due, std::move(frame));
        // The timer is armed only when the held queue goes from empty to one; while it runs, its
        // handler rearms for the next front.
        if (peer->held.size() == 1) ArmHold(peer);
    }

    void ArmHold(const std::shared_ptr<Peer>& peer) {
        peer->holdTimer.expires_at(peer->held.front().first);
        // Cancellation by Drop or StartLeaving arrives as an error and ends the chain.
        peer->holdTimer.async_wait([this, peer](std::error_code ec) {
            if (ec || peer->closed) return;
            const auto now = Clock::now();
            // Moves every frame that is due by now, not just the front one, into the write queue.
            while (!peer->held.empty() && peer->held.front().first <= now) {
                peer->queue.push_back(std::move(peer->held.front().second));
                peer->held.pop_front();
            }
            if (!peer->held.empty()) ArmHold(peer);
            if (!peer->writing) WriteNext(peer);
        });
    }

    bool DropDatagram() {
        const int percent = options.faults.discoveryDropPercent;
        // Zero percent never draws, so faultRandom is not advanced. Only discovery datagrams are
        // ever dropped; TCP frames are only delayed.
        return percent > 0 && static_cast<int>(faultRandom() % 100) < percent;
    }

    // Keeps at most one async_write in flight per peer (writing). The front frame stays queued
    // until written, so queued drops only after completion. When the queue runs dry: a leaving
    // peer shuts its sending side once; a peer marked closeAfterWrite with nothing held is dropped
    // without a log line.
    void WriteNext(const std::shared_ptr<Peer>& peer) {
        if (peer->queue.empty() || peer->closed) {
            peer->writing = false;
            if (peer->closed) return;
            if (peer->leaving) {
                if (!peer->sendShut) {
                    peer->sendShut = true;
                    std::error_code ignored;
                    peer->socket.shutdown(tcp::socket::shutdown_send, ignored);
                }
                return;
            }
            if (peer->closeAfterWrite && peer->held.empty()) Drop(peer, {});
            return;
        }
        peer->writing = true;
        Buffer frame = peer->queue.front();
        // The handler captures frame so the buffer stays alive even if Drop clears the queue while
        // the write is in flight.
        asio::async_write(peer->socket, asio::buffer(*frame),
                          [this, peer, frame](std::error_code ec, std::size_t) {
                              if (peer->closed) return;
                              if (ec) {
                                  Drop(peer, "the connection failed (" + ec.message() + ")");
                                  return;
                              }
                              // The frame that just went is still the front, as nothing else
                              // removes from the queue while writing is set.
                              peer->queued -= frame->size();
                              peer->queue.pop_front();
                              WriteNext(peer);
                          });
    }

    // Two-stage read of one frame: the fixed header, then exactly length payload bytes. Once a
    // peer is leaving, any completion goes to DrainOrFinish instead of being parsed.
    void ReadHeader(const std::shared_ptr<Peer>& peer) {
        asio::async_read(
            peer->socket, asio::buffer(peer->header),
            [this, peer](std::error_code ec, std::size_t) {
                if (peer->closed) return;
                if (peer->leaving) {
                    DrainOrFinish(peer, ec);
                    return;
                }
                if (ec) {
                    Drop(peer, ec == asio::error::eof ? "it closed the connection"
                                                      : "the connection failed");
                    return;
                }
                const std::uint32_t length = GetU32(peer->header.data());
                const std::uint8_t kind = peer->header[4];
                // Checked before anything is allocated.
                if (kind < 1 || kind > 7) {
                    Drop(peer, "it sent a frame of unknown kind " + std::to_string(kind));
                    return;
                }
                if (peer->header[5] != 0 || peer->header[6] != 0 || peer->header[7] != 0) {
                    char reserved[16];
                    std::snprintf(reserved, sizeof reserved, "%02x %02x %02x", peer->header[5],
                                  peer->header[6], peer->header[7]);
                    Drop(peer, "its frame header of kind " + std::to_string(kind) +
                                   " has reserved bytes " + reserved +
                                   " where zeros belong (another protocol or a corrupt stream)");
                    return;
                }
                // The host reads what its clients send, a client what the host sends.
                if (length > MaxFramePayload(kind, !hosting)) {
                    Drop(peer, "it sent a frame of " + std::to_string(length) +
                                   " bytes, more than kind " + std::to_string(kind) + " may hold");
                    return;
                }
                peer->body.resize(length);
                // A frame with no payload is handled at once, with no zero-byte read.
                if (length == 0) {
                    OnFrame(peer);
                    return;
                }
                asio::async_read(peer->socket, asio::buffer(peer->body),
                                 [this, peer](std::error_code ec2, std::size_t) {
                                     if (peer->closed) return;
                                     if (peer->leaving) {
                                         DrainOrFinish(peer, ec2);
                                         return;
                                     }
                                     if (ec2) {
                                         Drop(peer, "the connection failed");
                                         return;
                                     }
                                     OnFrame(peer);
                                 });
            });
    }

    void OnFrame(const std::shared_ptr<Peer>& peer) {
        peer->lastFrame = Clock::now();
        const auto kind = static_cast<FrameKind>(peer->header[4]);
        // The body is moved out so the next read can reuse peer->body while the handler works on
        // its own copy.
        std::vector<std::uint8_t> body = std::move(peer->body);
        peer->body = {};
        const bool ok = hosting ? OnHostFrame(peer, kind, body) : OnClientFrame(peer, kind, body);
        // A handler that returned false or dropped the peer ends the read loop; otherwise the next
        // header is read.
        if (!ok || peer->closed) return;
        ReadHeader(peer);
    }

    // Peers to iterate over while sends may drop some of them.
    std::vector<std::shared_ptr<Peer>> PeerList() {
        // A snapshot, because Enqueue may Drop a peer and so erase it from peers during the loop.
        std::vector<std::shared_ptr<Peer>> out;
        for (auto& [key, p] : peers) out.push_back(p);
        return out;
    }

    void Drop(const std::shared_ptr<Peer>& ref, const std::string& why) {
        // ref may be the very shared_ptr stored in peers, which the erase below destroys; the
        // local copy keeps the Peer alive to the end.
        const std::shared_ptr<Peer> peer = ref;  // the map's copy may go below
        if (peer->closed) return;
        // A leaving peer is only finished: it no longer belongs to the session, so nobody is told
        // of it.
        if (peer->leaving) {
            FinishLeaving(peer);
            return;
        }
        peer->closed = true;
        // Said before the socket closes, so that whoever sees the connection end finds the reason
        // already in the log.
        if (!why.empty()) Log("peer " + peer->label + " dropped: " + why);
        std::error_code ignored;
        peer->socket.shutdown(tcp::socket::shutdown_both, ignored);
        peer->socket.close(ignored);
        peer->queue.clear();
        peer->held.clear();
        peer->holdTimer.cancel();
        peer->queued = 0;
        if (hosting) {
            // A connection that never said hello is only forgotten; nobody has heard of it.
            peers.erase(peer.get());
            if (!peer->welcomed) return;
            {
                std::lock_guard lock(mutex);
                players.erase(peer->id);
                pending.erase(peer->id);
            }
            // The local player hears of every welcomed client that goes, pending ones too, since
            // OnHello told it of each one.
            DeliverSystem(BuildDestroyPlayerMessage(peer->id, peer->flags, peer->localData));
            // Nobody else ever heard of a client that was not admitted.
            if (!peer->admitted) return;
            for (auto& other : PeerList()) {
                if (other->welcomed) {
                    // Every other welcomed peer, pending or admitted, is told, as Announce told
                    // them all.
                    Enqueue(other, MakeFrame(FrameKind::PlayerDestroyed, {peer->id, peer->flags}));
                }
            }
        } else if (peer == hostPeer) {
            // On a client the only peer is the host; losing it ends the session.
            LoseSession();
        }
    }

    // ---- host -------------------------------------------------------------------------------

    void Accept() {
        auto peer = std::make_shared<Peer>(io);
        acceptor->async_accept(peer->socket, [this, peer](std::error_code ec) {
            if (!hosting || !acceptor) return;
            if (!ec) {
                // Its time for the handshake starts now, not when the host began waiting for
                // it: a host that had listened longer than handshakeMs dropped a join at its
                // next tick unless the hello had come in between.
                peer->opened = peer->lastFrame = Clock::now();
                std::error_code ignored;
                const auto remote = peer->socket.remote_endpoint(ignored);
                peer->address = remote.address().to_string();
                peer->label = peer->address + ":" + std::to_string(remote.port());
                peer->socket.set_option(tcp::no_delay(true), ignored);
                // Keyed by raw pointer, so Drop can erase by peer.get().
                peers[peer.get()] = peer;
                ReadHeader(peer);
                // Run after adding, so the newcomer itself counts toward the limit.
                LimitUnadmitted();
            }
            Accept();
        });
    }

    // Too many connections that are not players yet: the oldest of the address that holds the
    // most of them goes. A newcomer from another address is never the one dropped, and even
    // from the same address it has the time the flood needs to open maxUnadmitted more.
    void LimitUnadmitted() {
        for (;;) {
            std::map<std::string, std::vector<std::shared_ptr<Peer>>> byAddress;
            int count = 0;
            for (auto& [key, p] : peers) {
                if (p->admitted || p->closed) continue;
                byAddress[p->address].push_back(p);
                ++count;
            }
            if (count <= std::max(1, options.maxUnadmitted)) return;
            const std::vector<std::shared_ptr<Peer>>* most = nullptr;
            for (auto& [address, list] : byAddress) {
                if (!most || list.size() > most->size()) most = &list;
            }
            std::shared_ptr<Peer> oldest = most->front();
            for (auto& p : *most) {
                if (p->opened < oldest->opened) oldest = p;
            }
            Drop(oldest, "too many joins from " + oldest->address + " wait to be let in");
        }
    }

    int WelcomedCount() const {
        // Pending clients are not counted, so they do not fill the session until Admit checks the
        // limit again.
        int n = 1;  // the host's own player
        for (const auto& [key, p] : peers) n += p->welcomed && p->admitted ? 1 : 0;
        return n;
    }

    bool OnHostFrame(const std::shared_ptr<Peer>& peer, FrameKind kind,
                     const std::vector<std::uint8_t>& body) {
        // The first frame of a client must be its hello; anything else drops it.
        if (!peer->welcomed) {
            if (kind != FrameKind::Hello) {
                Drop(peer, "it spoke before saying hello");
                return false;
            }
            return OnHello(peer, body);
        }
        switch (kind) {
            case FrameKind::KeepAlive:
                return true;
            case FrameKind::Data: {
                if (body.size() < 4) {
                    Drop(peer, "it sent a data frame without destination");
                    return false;
                }
                const PlayerId to = GetU32(body.data());
                // A pending client may talk to the host only; its other messages are logged and
                // skipped, and the connection stays.
                if (!peer->admitted && to != kServerPlayer && to != localId) {
                    Log("message of player " + std::to_string(peer->id) +
                        " dropped: it is not let in yet and may speak to the host only");
                    return true;
                }
                RouteFromClient(peer, to, body.data() + 4, body.size() - 4);
                return true;
            }
            default:
                // Client-sent kinds other than KeepAlive and Data are host-only, so the sender is
                // dropped.
                Drop(peer, "it sent a frame only a host sends");
                return false;
        }
    }

    // Hello layout: 4 magic bytes, 16-bit protocol version at 4, application Guid at 8..23, name
    // length at 24, name from 25. An empty name gives the minimum of 25 bytes; name "Bob" gives
    // exactly 28. Refusal sends a Refuse frame with the reason and marks closeAfterWrite;
    // returning false ends reading, so WriteNext drops the peer once the refusal is written.
    bool OnHello(const std::shared_ptr<Peer>& peer, const std::vector<std::uint8_t>& body) {
        if (body.size() < 25 || std::memcmp(body.data(), kHelloMagic.data(), 4) != 0 ||
            GetU16(body.data() + 4) != kProtocolVersion) {
            Drop(peer, "its hello is malformed");
            return false;
        }
        const std::size_t nameLength = body[24];
        if (nameLength > kMaxPlayerNameBytes || body.size() != 25 + nameLength) {
            Drop(peer, "its hello carries a bad name length");
            return false;
        }
        Guid app;
        std::memcpy(app.bytes.data(), body.data() + 8, 16);
        const SessionDesc now = CurrentDesc();
        std::uint32_t reason = 0;
        if (!(app == now.application)) {
            reason = kRefuseWrongApplication;
        } else if (now.joinsDisabled) {
            reason = kRefuseJoinsDisabled;
        } else if (WelcomedCount() >= now.maxPlayers) {
            reason = kRefuseFull;
        }
        if (reason != 0) {
            Log("peer " + peer->label + " refused (reason " + std::to_string(reason) + ")");
            Enqueue(peer, MakeFrame(FrameKind::Refuse, {reason}));
            peer->closeAfterWrite = true;
            return false;
        }
        // Ids only grow and are never reused while this Impl lives.
        peer->id = nextId++;
        peer->name =
            CutSjis(std::string_view(reinterpret_cast<const char*>(body.data() + 25), nameLength),
                    kMaxPlayerNameBytes);
        peer->welcomed = true;
        peer->welcomedAt = Clock::now();
        // admissionMs 0 admits at once; otherwise the client is pending until Admit or the
        // admission timeout.
        peer->admitted = options.admissionMs == 0;
        peer->label += " (player " + std::to_string(peer->id) + ")";
        {
            std::lock_guard lock(mutex);
            players[peer->id] = PlayerInfo{peer->id, 0, peer->name};
            if (!peer->admitted) pending.insert(peer->id);
        }
        // Welcome payload: the new id, the host's id and maxPlayers as words, then the session
        // name with a one-byte length, as OnClientFrame parses it.
        const std::string sessionName = CutSjis(now.name, kMaxSessionNameBytes);
        std::vector<std::uint8_t> tail;
        tail.push_back(static_cast<std::uint8_t>(sessionName.size()));
        tail.insert(tail.end(), sessionName.begin(), sessionName.end());
        Enqueue(peer, MakeFrame(FrameKind::Welcome,
                                {peer->id, localId, static_cast<std::uint32_t>(now.maxPlayers)},
                                tail.data(), tail.size()));
        // The newcomer learns who is there; the others learn of the newcomer.
        std::vector<PlayerInfo> known = SnapshotPlayers();
        for (const PlayerInfo& p : known) {
            if (p.id == peer->id) continue;
            Enqueue(peer, PlayerFrame(p, false));
        }
        if (peer->admitted) Announce(peer);
        // The local player hears of every welcomed newcomer, pending ones too.
        DeliverSystem(BuildCreatePlayerMessage(peer->id, 0, peer->name));
        return true;
    }

    // Sends a PlayerCreated with announce 1 to every other welcomed peer, pending ones included,
    // so each of them delivers a create message.
    void Announce(const std::shared_ptr<Peer>& peer) {
        const PlayerInfo created{peer->id, 0, peer->name};
        for (auto& other : PeerList()) {
            if (other != peer && other->welcomed) Enqueue(other, PlayerFrame(created, true));
        }
    }

    // Results: kErrFail when not hosting, kErrInvalidPlayer when no welcomed client has the id,
    // kOk at once for one already admitted, kErrJoinRefused when joins are off or the session is
    // full by WelcomedCount.
    std::int32_t Admit(PlayerId id) {
        if (!hosting) return kErrFail;
        std::shared_ptr<Peer> peer = PeerOf(id);
        if (!peer) return kErrInvalidPlayer;
        if (peer->admitted) return kOk;
        const SessionDesc now = CurrentDesc();
        if (now.joinsDisabled || WelcomedCount() >= now.maxPlayers) return kErrJoinRefused;
        peer->admitted = true;
        {
            std::lock_guard lock(mutex);
            pending.erase(id);
        }
        Announce(peer);
        return kOk;
    }

    // Payload: id and flags as words, then the announce byte and the name with a one-byte length,
    // so its size is 10 + name length.
    Buffer PlayerFrame(const PlayerInfo& p, bool announce) {
        std::vector<std::uint8_t> tail;
        tail.push_back(announce ? 1 : 0);
        tail.push_back(static_cast<std::uint8_t>(p.name.size()));
        tail.insert(tail.end(), p.name.begin(), p.name.end());
        return MakeFrame(FrameKind::PlayerCreated, {p.id, p.flags}, tail.data(), tail.size());
    }

    // Linear scan; only welcomed peers have an id to match.
    std::shared_ptr<Peer> PeerOf(PlayerId id) {
        for (auto& [key, p] : peers) {
            if (p->welcomed && p->id == id) return p;
        }
        return nullptr;
    }

    void RouteFromClient(const std::shared_ptr<Peer>& sender, PlayerId to, const std::uint8_t* data,
                         std::size_t size) {
        // A client's message to itself is neither delivered nor forwarded.
        if (to == sender->id) return;  // no loop-back
        if (to == kAllPlayers) {
            // A broadcast reaches the local player and every other welcomed, admitted client, all
            // from one shared frame.
            Deliver(sender->id, kAllPlayers, std::vector<std::uint8_t>(data, data + size));
            Buffer frame = MakeFrame(FrameKind::Data, {sender->id, kAllPlayers}, data, size);
            for (auto& p : PeerList()) {
                if (p != sender && p->welcomed && p->admitted) Enqueue(p, frame);
            }
            return;
        }
        if (to == kServerPlayer || to == localId) {
            Deliver(sender->id, localId, std::vector<std::uint8_t>(data, data + size));
            return;
        }
        // Forwarded to any welcomed client with that id, pending ones included.
        if (auto target = PeerOf(to)) {
            Enqueue(target, MakeFrame(FrameKind::Data, {sender->id, to}, data, size));
            return;
        }
        Log("message of player " + std::to_string(sender->id) + " to unknown player " +
            std::to_string(to) + " dropped");
    }

    // Binds the first free port of the discovery range, then also answers at the session's own TCP
    // port. A bind address that does not parse opens no responder at all.
    void StartDiscoveryResponder() {
        std::error_code ec;
        const auto address = asio::ip::make_address(options.bindAddress, ec);
        if (ec) return;
        for (int i = 0; i < options.discoveryPorts; ++i) {
            const auto port = static_cast<std::uint16_t>(options.discoveryBase + i);
            if (OpenResponder(address, port)) {
                discoveryPort = port;
                break;
            }
        }
        if (discoveryPort == 0) {
            Log("no free discovery port from " + std::to_string(options.discoveryBase) +
                ": the session can be found at its own port only");
        }
        // Queries also come to the session's own port (a searcher given an address and port
        // asks there), so the session is found where only that port reaches it.
        const bool inRange = tcpPort >= options.discoveryBase &&
                             tcpPort < options.discoveryBase + options.discoveryPorts;
        // A session port inside the range is skipped, since searchers already query every port of
        // the range.
        if (!inRange && !OpenResponder(address, tcpPort))
            Log("no discovery at the session's own port " + std::to_string(tcpPort));
    }

    // On failure the half-opened socket goes with r; on success the responder starts receiving at
    // once.
    bool OpenResponder(const asio::ip::address& address, std::uint16_t port) {
        auto r = std::make_unique<Responder>(io);
        const udp::endpoint endpoint(address, port);
        std::error_code ec;
        r->socket.open(endpoint.protocol(), ec);
        if (!ec) r->socket.bind(endpoint, ec);
        if (ec) return false;
        responders.push_back(std::move(r));
        ReceiveQuery(responders.back().get());
        return true;
    }

    // Kept through unique_ptr, so the Responder* a receive captured stays valid while the vector
    // grows.
    struct Responder {
        explicit Responder(asio::io_context& io) : socket(io) {}
        udp::socket socket;
        std::array<std::uint8_t, 512> buffer{};
        udp::endpoint from;
    };

    // Answers each query for the current application with the live player count, limits and name;
    // the datagram string lives in the send handler until the send completes. Errors other than
    // cancellation are ignored and the next receive is posted; the loop ends on cancellation or
    // once hosting stops.
    void ReceiveQuery(Responder* r) {
        r->socket.async_receive_from(
            asio::buffer(r->buffer), r->from, [this, r](std::error_code ec, std::size_t size) {
                if (ec == asio::error::operation_aborted || !hosting) return;
                std::uint32_t nonce = 0;
                const SessionDesc current = CurrentDesc();
                if (!ec && ParseDiscoveryQuery(r->buffer.data(), size, current.application, nonce)) {
                    DiscoveryAnswer answer;
                    answer.instance = current.instance;
                    answer.port = tcpPort;
                    answer.nonce = nonce;
                    answer.players = WelcomedCount();
                    answer.maxPlayers = current.maxPlayers;
                    answer.joinsDisabled = current.joinsDisabled;
                    answer.name = current.name;
                    auto datagram = std::make_shared<std::string>(BuildDiscoveryAnswer(answer));
                    if (!DropDatagram())
                        r->socket.async_send_to(asio::buffer(*datagram), r->from,
                                                [datagram](std::error_code, std::size_t) {});
                }
                ReceiveQuery(r);
            });
    }

    // ---- client -----------------------------------------------------------------------------

    bool OnClientFrame(const std::shared_ptr<Peer>& peer, FrameKind kind,
                       const std::vector<std::uint8_t>& body) {
        if (!peer->welcomed) {
            if (kind == FrameKind::Welcome && body.size() >= 13 && body.size() == 13u + body[12] &&
                body[12] <= kMaxSessionNameBytes) {
                peer->welcomed = true;
                peer->id = GetU32(body.data() + 4);
                {
                    std::lock_guard lock(mutex);
                    localId = GetU32(body.data());
                    serverId = peer->id;
                    desc.maxPlayers = static_cast<int>(GetU32(body.data() + 8));
                    desc.name.assign(reinterpret_cast<const char*>(body.data() + 13), body[12]);
                    players[localId] = PlayerInfo{localId, 0, localName};
                    // Known as the server player at once; its name follows with the others.
                    players[serverId] = PlayerInfo{serverId, kServerPlayerFlag, {}};
                }
                FinishJoin(kOk);
                return true;
            }
            if (kind == FrameKind::Refuse) {
                Log("the host refused to let us join");
                FinishJoin(kErrJoinRefused);
            } else {
                Log("the host answered the hello with nonsense");
                FinishJoin(kErrFail);
            }
            Drop(peer, {});
            return false;
        }
        switch (kind) {
            case FrameKind::KeepAlive:
                return true;
            case FrameKind::Data: {
                // From the host, a data frame carries the sender at 0 and the addressee at 4, then
                // the payload.
                if (body.size() < 8) break;
                const PlayerId from = GetU32(body.data());
                const PlayerId to = GetU32(body.data() + 4);
                Deliver(from, to, std::vector<std::uint8_t>(body.begin() + 8, body.end()));
                return true;
            }
            case FrameKind::PlayerCreated: {
                if (body.size() < 10 || body[9] > kMaxPlayerNameBytes ||
                    body.size() != 10u + body[9]) {
                    break;
                }
                PlayerInfo p{GetU32(body.data()), GetU32(body.data() + 4),
                             std::string(reinterpret_cast<const char*>(body.data() + 10), body[9])};
                {
                    std::lock_guard lock(mutex);
                    players[p.id] = p;
                }
                // Only frames with announce set give a create message; the roster sent with the
                // welcome only fills players.
                if (body[8] != 0) DeliverSystem(BuildCreatePlayerMessage(p.id, p.flags, p.name));
                return true;
            }
            case FrameKind::PlayerDestroyed: {
                if (body.size() != 8) break;
                const PlayerId id = GetU32(body.data());
                bool known = false;
                {
                    std::lock_guard lock(mutex);
                    // Only a player we knew gives a destroy message, so a repeated notice gives
                    // one message.
                    known = players.erase(id) != 0;
                }
                if (known)
                    DeliverSystem(BuildDestroyPlayerMessage(id, GetU32(body.data() + 4), {}));
                return true;
            }
            // Unknown kinds, and host-only kinds in the wrong direction, fall through to the
            // malformed-frame drop.
            default:
                break;
        }
        Drop(peer, "the host sent a malformed frame");
        return false;
    }

    void FinishJoin(std::int32_t result) {
        // Only the first result counts; the promise is released, so later calls do nothing.
        if (joinPromise) {
            joinPromise->set_value(result);
            joinPromise.reset();
        }
    }

    // The host's connection ended: every other player is gone, then the session.
    void LoseSession() {
        // A join still in progress ends with kErrNoConnection.
        FinishJoin(kErrNoConnection);
        std::vector<PlayerInfo> gone;
        {
            std::lock_guard lock(mutex);
            for (auto& [id, p] : players) {
                if (id != localId) gone.push_back(p);
            }
            players.clear();
            // Only the local player stays listed; open false stops the keep-alive tick.
            if (localId != 0) players[localId] = PlayerInfo{localId, 0, localName};
            open = false;
        }
        // A join that was never welcomed has no local player to tell.
        if (localId == 0) return;
        for (const PlayerInfo& p : gone)
            DeliverSystem(BuildDestroyPlayerMessage(p.id, p.flags, {}));
        DeliverSystem(BuildSessionLostMessage());
    }

    // ---- keep-alive -------------------------------------------------------------------------

    void ArmTick() {
        // Runs at half the keep-alive interval, but not more often than every 20 ms. Example:
        // keepAliveMs 1000 ticks every 500.
        const std::uint32_t every = std::max<std::uint32_t>(20, options.keepAliveMs / 2);
        tick.expires_after(Ms(every));
        tick.async_wait([this](std::error_code ec) {
            if (ec || !open) return;
            const auto now = Clock::now();
            std::vector<std::shared_ptr<Peer>> all;
            if (hosting) {
                for (auto& [key, p] : peers) all.push_back(p);
            } else if (hostPeer) {
                all.push_back(hostPeer);
            }
            for (auto& p : all) {
                if (p->closed) continue;
                // The checks are tried in order and at most one applies to a peer per tick:
                // handshake timeout, admission timeout, silence longer than deadPeerMs, then a
                // KeepAlive if nothing was sent for keepAliveMs.
                if (!p->welcomed && now - p->opened > Ms(options.handshakeMs)) {
                    Drop(p, "it did not finish the handshake in time");
                } else if (hosting && p->welcomed && !p->admitted &&
                           now - p->welcomedAt > Ms(options.admissionMs)) {
                    Drop(p, "it did not introduce itself within " +
                                std::to_string(options.admissionMs) + " ms of joining");
                } else if (now - p->lastFrame > Ms(options.deadPeerMs)) {
                    Drop(p,
                         "nothing whole arrived for " + std::to_string(options.deadPeerMs) + " ms");
                } else if (p->welcomed && now - p->lastSend >= Ms(options.keepAliveMs)) {
                    Enqueue(p, MakeFrame(FrameKind::KeepAlive, {}));
                }
            }
            // Stops once the session is no longer open; CloseSession also cancels the timer.
            if (open) ArmTick();
        });
    }

    // ---- search -----------------------------------------------------------------------------

    void OpenSearch(const Guid& application) {
        // A new search replaces any open one.
        CloseSearch();
        searchApp = application;
        searchSocket = std::make_unique<udp::socket>(io);
        std::error_code ec;
        searchSocket->open(udp::v4(), ec);
        if (ec) {
            searchSocket.reset();
            Log("discovery socket: " + ec.message());
            return;
        }
        searchSocket->set_option(asio::socket_base::broadcast(true), ec);
        searchSocket->bind(udp::endpoint(udp::v4(), 0), ec);
        // A fresh nonce per search, so answers to earlier searches are not taken.
        searchNonce = static_cast<std::uint32_t>(std::random_device{}());
        ReceiveAnswer();
        SendQueries();
    }

    // Sends one query to every port for every IPv4 search address, then rearms. Example: three
    // discovery ports, options.port 0 and two addresses give six datagrams a round. Texts that are
    // not IPv4 addresses are skipped.
    void SendQueries() {
        if (!searchSocket) return;
        const auto query = std::make_shared<std::array<std::uint8_t, kDiscoveryDatagramBytes>>(
            BuildDiscoveryQuery(searchApp, searchNonce));
        // The discovery ports, and the port of a session given by address and port.
        std::vector<std::uint16_t> ports;
        for (int i = 0; i < options.discoveryPorts; ++i)
            ports.push_back(static_cast<std::uint16_t>(options.discoveryBase + i));
        if (options.port != 0 && std::find(ports.begin(), ports.end(), options.port) == ports.end())
            ports.push_back(options.port);
        for (const std::string& text : options.searchAddresses) {
            std::error_code ec;
            const auto address = asio::ip::make_address_v4(text, ec);
            if (ec) continue;
            for (const std::uint16_t port : ports) {
                if (DropDatagram()) continue;
                searchSocket->async_send_to(asio::buffer(*query), udp::endpoint(address, port),
                                            [query](std::error_code, std::size_t) {});
            }
        }
        searchTimer.expires_after(Ms(kSearchIntervalMs));
        searchTimer.async_wait([this](std::error_code ec) {
            if (!ec) SendQueries();
        });
    }

    // Takes answers that parse, match the nonce and name a port; entries are keyed by instance, so
    // a repeat answer refreshes one entry. The address comes from the datagram's sender. An
    // existing entry is still refreshed at the cap, since it does not grow the map. The loop ends
    // when the socket is gone or the receive is cancelled; other errors just receive again.
    void ReceiveAnswer() {
        searchSocket->async_receive_from(
            asio::buffer(answerBuffer), answerFrom, [this](std::error_code ec, std::size_t size) {
                if (!searchSocket) return;
                DiscoveryAnswer answer;
                if (!ec && ParseDiscoveryAnswer(answerBuffer.data(), size, answer) &&
                    answer.nonce == searchNonce && answer.port != 0) {
                    std::lock_guard lock(mutex);
                    Heard& h = heard[answer.instance.bytes];
                    if (heard.size() <= kMaxSessionsHeard) {
                        h.info = SessionInfo{
                            answer.instance,     answer.name,    answerFrom.address().to_string(),
                            answer.port,         answer.players, answer.maxPlayers,
                            answer.joinsDisabled};
                        h.when = Clock::now();
                    } else {
                        heard.erase(answer.instance.bytes);
                    }
                }
                if (ec == asio::error::operation_aborted) return;
                ReceiveAnswer();
            });
    }

    void CloseSearch() {
        // Cancelling the timer ends the SendQueries chain; closing the socket cancels the pending
        // receive, whose handler finds searchSocket null.
        searchTimer.cancel();
        if (searchSocket) {
            std::error_code ignored;
            searchSocket->close(ignored);
            searchSocket.reset();
        }
    }

    // ---- closing ----------------------------------------------------------------------------

    // Lets what is queued for an established peer (a goodbye among it) go out before the
    // connection ends; see Peer::leaving. The peer no longer belongs to the session.
    void StartLeaving(const std::shared_ptr<Peer>& peer) {
        peer->leaving = true;
        peer->holdTimer.cancel();
        // Held frames join the write queue at once, without waiting out their delays.
        while (!peer->held.empty()) {
            peer->queue.push_back(std::move(peer->held.front().second));
            peer->held.pop_front();
        }
        {
            std::lock_guard lock(mutex);
            // Counted under the mutex so the wait in CloseSession sees it change.
            ++lingering;
        }
        lingeringPeers.push_back(peer);
        if (!peer->writing) WriteNext(peer);
    }

    // Reads and throws away whatever still arrives, in 4096-byte pieces, until a read fails, which
    // includes end of stream once the peer closes; then the peer is finished.
    void DrainOrFinish(const std::shared_ptr<Peer>& peer, std::error_code ec) {
        if (ec) {
            FinishLeaving(peer);
            return;
        }
        peer->body.resize(4096);
        peer->socket.async_read_some(asio::buffer(peer->body),
                                     [this, peer](std::error_code ec2, std::size_t) {
                                         if (peer->closed) return;
                                         DrainOrFinish(peer, ec2);
                                     });
    }

    // Closed guards it, so Drop, a failed drain and the forced finish in CloseSession can all
    // reach it safely.
    void FinishLeaving(const std::shared_ptr<Peer>& peer) {
        if (peer->closed) return;
        peer->closed = true;
        std::error_code ignored;
        peer->socket.close(ignored);
        peer->queue.clear();
        peer->queued = 0;
        std::erase(lingeringPeers, peer);
        {
            std::lock_guard lock(mutex);
            --lingering;
        }
        // Wakes CloseSession, which waits for lingering to reach zero.
        lingerDone.notify_all();
    }

    // Three steps: on the io thread, tear the session down and start the leave of established
    // connections; on the caller's thread, wait up to kLeaveLingerMs for them; then, on the io
    // thread again, finish whichever still linger. Called on the io thread itself the wait is
    // skipped, since blocking there would stall the drains, so lingering peers end at once.
    void CloseSession() {
        RunOnIo([this] {
            FinishJoin(kErrNoConnection);
            tick.cancel();
            std::error_code ignored;
            if (acceptor) {
                acceptor->close(ignored);
                acceptor.reset();
            }
            for (auto& r : responders) r->socket.close(ignored);
            // Their cancelled receives still name them: they go once those have run.
            asio::post(io, [gone = std::move(responders)] {});
            responders.clear();
            const bool wasHosting = hosting;
            hosting = false;
            // Established connections are closed gracefully; half-open ones at once.
            auto end = [this, &ignored](const std::shared_ptr<Peer>& p) {
                if (p->closed || p->leaving) return;
                if (p->welcomed) {
                    StartLeaving(p);
                    return;
                }
                p->closed = true;
                p->holdTimer.cancel();
                p->socket.close(ignored);
            };
            for (auto& [key, p] : peers) end(p);
            peers.clear();
            if (hostPeer) {
                end(hostPeer);
                hostPeer.reset();
            }
            (void)wasHosting;
            // The lock is held until the end of the task. Unread messages of the closed session
            // are discarded, and with localId 0 later deliveries are ignored.
            std::lock_guard lock(mutex);
            open = false;
            localId = 0;
            serverId = 0;
            players.clear();
            pending.clear();
            inbox.clear();
            receiveEvent = nullptr;
            tcpPort = 0;
            discoveryPort = 0;
            desc = SessionDesc{};
            return 0;
        });
        // Bounded: a peer that is gone or never reads cannot hold a leave up for long.
        if (std::this_thread::get_id() != worker.get_id()) {
            std::unique_lock lock(mutex);
            // lingering changes only under this mutex, so the predicate cannot miss a
            // FinishLeaving.
            lingerDone.wait_for(lock, Ms(kLeaveLingerMs), [this] { return lingering == 0; });
        }
        RunOnIo([this] {
            // A copy, because FinishLeaving erases from lingeringPeers.
            const std::vector<std::shared_ptr<Peer>> left = lingeringPeers;
            for (const auto& p : left) FinishLeaving(p);
            return 0;
        });
    }

    SessionDesc CurrentDesc() {
        // A copy under the lock, since SetSessionDesc changes desc from callers' threads.
        std::lock_guard lock(mutex);
        return desc;
    }

    // Lists every player but pending clients, in id order.
    std::vector<PlayerInfo> SnapshotPlayers() {
        std::lock_guard lock(mutex);
        std::vector<PlayerInfo> out;
        for (auto& [id, p] : players) {
            if (!pending.count(id)) out.push_back(p);
        }
        return out;
    }

    TransportOptions options;
    asio::io_context io;
    // Without it io.run would return as soon as no handler is pending.
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    asio::steady_timer tick;
    asio::steady_timer searchTimer;
    std::thread worker;

    // io thread only.
    std::unique_ptr<tcp::acceptor> acceptor;
    // The discovery port's and the session port's answering sockets.
    std::vector<std::unique_ptr<Responder>> responders;
    // The host's connections, welcomed or not.
    std::map<Peer*, std::shared_ptr<Peer>> peers;
    // Client side only: the connection to the host.
    std::shared_ptr<Peer> hostPeer;
    // Connections of a closed session still handing over their last frames.
    std::vector<std::shared_ptr<Peer>> lingeringPeers;
    // Set by Join and fulfilled once by FinishJoin.
    std::unique_ptr<std::promise<std::int32_t>> joinPromise;
    std::unique_ptr<udp::socket> searchSocket;
    Guid searchApp;
    std::uint32_t searchNonce = 0;
    std::array<std::uint8_t, 512> answerBuffer{};
    udp::endpoint answerFrom;
    // The host's own player takes the first id, then each welcomed client the next.
    PlayerId nextId = kFirstPlayerId;
    bool hosting = false;
    // Initialized from options, which is declared, and so constructed, earlier.
    const bool faulty = options.faults.Any();
    std::mt19937 faultRandom;
    Clock::time_point faultEpoch;

    // Shared with the callers' threads.
    mutable std::mutex mutex;
    // The number of peers in lingeringPeers, kept under the mutex for the caller's wait.
    int lingering = 0;
    std::condition_variable lingerDone;
    // Set by Host and Join; cleared by LoseSession and CloseSession.
    bool open = false;
    PlayerId localId = 0;
    PlayerId serverId = 0;
    std::string localName;
    std::map<PlayerId, PlayerInfo> players;
    // Host: joined clients not admitted yet (in players, but not counted or listed).
    std::set<PlayerId> pending;
    std::deque<Message> inbox;
    // Not owned; set when there is mail for the local player.
    core::AutoResetEvent* receiveEvent = nullptr;
    SessionDesc desc;
    std::uint16_t tcpPort = 0;
    std::uint16_t discoveryPort = 0;
    struct Heard {
        SessionInfo info;
        Clock::time_point when;
    };
    // Keyed by the 16 bytes of the session instance.
    std::map<std::array<std::uint8_t, 16>, Heard> heard;
};

Transport::Transport(TransportOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

Transport::~Transport() = default;

void Transport::StartSearch(const Guid& application) {
    {
        std::lock_guard lock(impl_->mutex);
        // Results of an earlier search are forgotten before the new one starts.
        impl_->heard.clear();
    }
    impl_->RunOnIo([&] {
        impl_->OpenSearch(application);
        return 0;
    });
}

void Transport::StopSearch() {
    impl_->RunOnIo([&] {
        impl_->CloseSearch();
        return 0;
    });
}

std::vector<SessionInfo> Transport::Sessions(bool availableOnly) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<SessionInfo> out;
    const auto now = Clock::now();
    for (auto& [key, h] : impl_->heard) {
        // Answers older than kSessionForgetMs are skipped; availableOnly also skips sessions that
        // are full or refuse joins.
        if (now - h.when > Ms(kSessionForgetMs)) continue;
        if (availableOnly && (h.info.joinsDisabled || h.info.players >= h.info.maxPlayers))
            continue;
        out.push_back(h.info);
    }
    return out;
}

// Polls every 10 ms until any session is heard (empty name) or one with that exact name is, or
// until waitMs passes; waitMs 0 returns an empty list. The last snapshot is returned whole, and
// may list other sessions too.
std::vector<SessionInfo> Transport::FindSessions(const Guid& application, std::uint32_t waitMs,
                                                 std::string_view name) {
    StartSearch(application);
    const auto deadline = Clock::now() + Ms(waitMs);
    std::vector<SessionInfo> found;
    while (Clock::now() < deadline) {
        found = Sessions(false);
        bool hit = false;
        for (const SessionInfo& s : found) hit = hit || name.empty() || s.name == name;
        if (hit) break;
        core::SleepMs(10);
    }
    StopSearch();
    return found;
}

std::int32_t Transport::Host(const Guid& application, std::string_view sessionName, int maxPlayers,
                             std::string_view playerName, core::AutoResetEvent* receiveEvent,
                             PlayerId& id) {
    // Any session of this Transport is closed first, gracefully.
    Close();
    return impl_->RunOnIo([&]() -> std::int32_t {
        Impl& m = *impl_;
        std::error_code ec;
        const auto address = asio::ip::make_address(m.options.bindAddress, ec);
        if (ec) {
            m.Log("host: bad bind address " + m.options.bindAddress);
            return kErrFail;
        }
        auto acceptor = std::make_unique<tcp::acceptor>(m.io);
        // Port 0 lets the system choose; the port actually bound is read back below.
        const tcp::endpoint endpoint(address, m.options.port);
        acceptor->open(endpoint.protocol(), ec);
        if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor->bind(endpoint, ec);
        if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            m.Log("host: cannot listen on " + m.options.bindAddress + ":" +
                  std::to_string(m.options.port) + " (" + ec.message() + ")");
            return kErrFail;
        }
        m.acceptor = std::move(acceptor);
        m.hosting = true;
        {
            std::lock_guard lock(m.mutex);
            m.tcpPort = m.acceptor->local_endpoint().port();
            m.desc = SessionDesc{application,
                                 MakeRandomGuid(),
                                 std::string(sessionName),
                                 std::clamp(maxPlayers, 1, kMaxSessionPlayers),
                                 1,
                                 false};
            m.localId = m.nextId++;
            m.serverId = m.localId;
            m.localName = CutSjis(playerName, kMaxPlayerNameBytes);
            m.players[m.localId] = PlayerInfo{m.localId, kServerPlayerFlag, m.localName};
            m.receiveEvent = receiveEvent;
            m.open = true;
            id = m.localId;
        }
        // Listening comes before discovery, so answers carry the bound port.
        m.StartDiscoveryResponder();
        m.Accept();
        m.ArmTick();
        return kOk;
    });
}

std::int32_t Transport::Join(const std::string& address, std::uint16_t port,
                             const Guid& application, std::string_view playerName,
                             core::AutoResetEvent* receiveEvent, PlayerId& id) {
    // Only a literal IP address is accepted, and port 0 is refused, both as kErrNoSessions.
    Close();
    std::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec || port == 0) return kErrNoSessions;
    auto promise = std::make_unique<std::promise<std::int32_t>>();
    std::future<std::int32_t> result = promise->get_future();
    const std::string name = CutSjis(playerName, kMaxPlayerNameBytes);
    impl_->RunOnIo([&] {
        Impl& m = *impl_;
        m.joinPromise = std::move(promise);
        {
            std::lock_guard lock(m.mutex);
            m.localName = name;
            m.receiveEvent = receiveEvent;
            m.open = true;
        }
        auto peer = std::make_shared<Peer>(m.io);
        peer->label = address + ":" + std::to_string(port) + " (host)";
        m.hostPeer = peer;
        peer->socket.async_connect(
            tcp::endpoint(ip, port), [this, peer, application, name](std::error_code ec2) {
                Impl& mm = *impl_;
                // CloseSession marks the unwelcomed host link closed, so a connect that completes
                // afterwards is ignored.
                if (peer->closed) return;
                if (ec2) {
                    mm.Log("join: cannot reach " + peer->label + " (" + ec2.message() + ")");
                    mm.FinishJoin(kErrNoConnection);
                    peer->closed = true;
                    return;
                }
                std::error_code ignored;
                peer->socket.set_option(tcp::no_delay(true), ignored);
                // Same layout that OnHello checks: magic, version at 4, application at 8, name
                // length at 24, name from 25.
                std::vector<std::uint8_t> hello(25 + name.size());
                std::memcpy(hello.data(), kHelloMagic.data(), 4);
                PutU16(hello.data() + 4, kProtocolVersion);
                std::memcpy(hello.data() + 8, application.bytes.data(), 16);
                hello[24] = static_cast<std::uint8_t>(name.size());
                std::memcpy(hello.data() + 25, name.data(), name.size());
                peer->opened = peer->lastFrame = Clock::now();
                mm.Enqueue(peer, MakeFrame(FrameKind::Hello, {}, hello.data(), hello.size()));
                mm.ReadHeader(peer);
            });
        m.ArmTick();
        return 0;
    });
    std::int32_t r = kErrTimeout;
    // Waits for the welcome or refusal up to handshakeMs plus one second; nothing in that time
    // gives kErrTimeout.
    if (result.wait_for(Ms(impl_->options.handshakeMs + 1000)) == std::future_status::ready) {
        r = result.get();
    }
    if (r != kOk) {
        // Any failure closes the half-made session before returning.
        Close();
        return r;
    }
    std::lock_guard lock(impl_->mutex);
    id = impl_->localId;
    return kOk;
}

void Transport::Close() {
    impl_->CloseSession();
}

// Checks are made on the caller's thread; the payload is copied and sent from the io thread, so
// kOk means queued, not delivered. The host sends the frame to the addressee, or to every admitted
// client for kAllPlayers. A client sends only the addressee and lets the host add the sender;
// before the welcome it is discarded.
std::int32_t Transport::Send(PlayerId to, const std::uint8_t* data, std::size_t size) {
    if (size > kMaxMessageBytes) return kErrSendTooBig;
    if (!data && size != 0) return kErrFail;
    PlayerId self = 0;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->open || impl_->localId == 0) return kErrNoConnection;
        self = impl_->localId;
        // kAllPlayers and kServerPlayer are always valid addressees; anyone else must be in
        // players, which holds pending clients too.
        if (to != kAllPlayers && to != kServerPlayer && !impl_->players.count(to)) {
            return kErrInvalidPlayer;
        }
    }
    if (to == self) return kOk;  // never looped back
    auto copy = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
    asio::post(impl_->io, [this, to, self, copy] {
        Impl& m = *impl_;
        if (m.hosting) {
            if (to == kServerPlayer) return;  // that is us
            Buffer frame = MakeFrame(FrameKind::Data, {self, to}, copy->data(), copy->size());
            for (auto& p : m.PeerList()) {
                if (p->welcomed && ((to == kAllPlayers && p->admitted) || p->id == to))
                    m.Enqueue(p, frame);
            }
        } else if (m.hostPeer && !m.hostPeer->closed && m.hostPeer->welcomed) {
            m.Enqueue(m.hostPeer, MakeFrame(FrameKind::Data, {to}, copy->data(), copy->size()));
        }
    });
    return kOk;
}

// size is the buffer's capacity on entry and the message length on return. A message that does not
// fit stays first in the inbox. Example: a 100-byte message and size 64 return kErrBufferTooSmall
// with size 100.
std::int32_t Transport::Receive(PlayerId& from, PlayerId& to, std::uint8_t* buffer,
                                std::uint32_t& size) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->inbox.empty()) return kErrNoMessages;
    Message& m = impl_->inbox.front();
    if (!buffer || size < m.data.size()) {
        size = static_cast<std::uint32_t>(m.data.size());
        return kErrBufferTooSmall;
    }
    from = m.from;
    to = m.to;
    size = static_cast<std::uint32_t>(m.data.size());
    if (!m.data.empty()) std::memcpy(buffer, m.data.data(), m.data.size());
    impl_->inbox.pop_front();
    return kOk;
}

std::int32_t Transport::GetSessionDesc(SessionDesc& desc) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->open) return kErrNoConnection;
    desc = impl_->desc;
    // Pending clients are in players but are not counted.
    desc.players = static_cast<int>(impl_->players.size() - impl_->pending.size());
    return kOk;
}

std::int32_t Transport::AdmitPlayer(PlayerId id) {
    return impl_->RunOnIo([&] { return impl_->Admit(id); });
}

// Host only. Players already in the session stay when maxPlayers is lowered; the new values apply
// to later hellos, admissions and discovery answers.
std::int32_t Transport::SetSessionDesc(int maxPlayers, bool joinsDisabled) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->open || !impl_->hosting) return kErrFail;
    impl_->desc.maxPlayers = std::clamp(maxPlayers, 1, kMaxSessionPlayers);
    impl_->desc.joinsDisabled = joinsDisabled;
    return kOk;
}

// Host only, up to 256 bytes, stored for a welcomed client.
std::int32_t Transport::SetPlayerData(PlayerId id, const std::uint8_t* data, std::size_t size) {
    if (size > 256 || (!data && size != 0)) return kErrFail;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    return impl_->RunOnIo([&]() -> std::int32_t {
        if (!impl_->hosting) return kErrFail;
        if (auto p = impl_->PeerOf(id)) {
            p->localData = bytes;
            return kOk;
        }
        return kErrInvalidPlayer;
    });
}

bool Transport::IsOpen() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open;
}

// On a host, localId and serverId are the same player; on a joined client they differ.
bool Transport::IsHost() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open && impl_->serverId != 0 && impl_->serverId == impl_->localId;
}

PlayerId Transport::LocalPlayer() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->localId;
}

std::vector<PlayerInfo> Transport::Players() const {
    return impl_->SnapshotPlayers();
}

std::uint16_t Transport::Port() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tcpPort;
}

std::uint16_t Transport::DiscoveryPort() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->discoveryPort;
}

}  // namespace zv::transport
