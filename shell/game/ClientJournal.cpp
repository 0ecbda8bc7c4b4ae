/*
 * Holds the client's state while a journal runs and defers what arrives meanwhile. Scopes nest by
 * a depth count, and only the outermost one resets and releases that state. Window messages passed
 * to KeepUntilJournalDone are posted again in the order kept when the last scope ends. Server
 * messages and send-order requests are copied and replied to at once, then handed out in arrival
 * order by TakeDeferredEvent once depth is back to zero. Fight playback and timed waits run modal
 * loops on the GUI thread that stop early once fights are cut. All state lives in the current
 * frame session, so with none every call does nothing or returns false.
 */
#include "shell/game/ClientJournal.h"

#include <chrono>
#include <utility>

#include "framework/ProcessState.h"
#include "netplay/Protocol.h"
#include "netplay/SessionManager.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "rules/records/Bytes.h"
#include "shell/MessageTypes.h"
#include "shell/game/FrameSession.h"

namespace zv::shell {

namespace {

// Upper bound on how often the fight loop asks FightBegin before it gives up, so a manager that
// keeps answering nonzero cannot hold the loop forever.
constexpr int kFightWaitAsks = 60000;

ClientJournalState* State() {
    FrameSession* session = CurrentFrameSession();
    // Null when no frame session is current; every caller treats that as "no journal".
    return session ? &session->journal : nullptr;
}

// The host's connection ended under the journal: its notice waits behind the journal, whose
// hand-over the receive thread is held in, so the fights would go on for nobody.
bool SessionLost() {
    // Without a session manager the session counts as not lost.
    const net::SessionManager* session = fw::GetSessionManager();
    return session != nullptr && session->IsSessionLost();
}

}  // namespace

ClientJournalScope::ClientJournalScope() {
    ClientJournalState* s = State();
    if (s == nullptr) return;
    // Only the step from depth 0 to 1 clears fightsCut. A cut made inside a nested scope (depth 2)
    // therefore lasts until the whole journal ends.
    if (s->depth++ == 0) s->fightsCut = false;
}

ClientJournalScope::~ClientJournalScope() {
    ClientJournalState* s = State();
    // Checking for zero before decrementing keeps an unmatched destructor from wrapping depth
    // below zero. Kept messages are released only when depth reaches zero.
    if (s == nullptr || s->depth == 0 || --s->depth != 0) return;
    // Swapped out first, so s->kept is already empty before any message is posted and the loop
    // walks its own vector.
    std::vector<ui::Msg> kept = std::exchange(s->kept, {});
    for (const ui::Msg& m : kept) ui::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

bool IsClientJournalRunning() {
    const ClientJournalState* s = State();
    return s != nullptr && s->depth > 0;
}

void CutClientJournalFights() {
    // Outside a journal (depth 0) this does nothing, so no stale cut survives into the next
    // journal.
    if (ClientJournalState* s = State(); s != nullptr && s->depth > 0) s->fightsCut = true;
}

bool AreClientJournalFightsCut() {
    const ClientJournalState* s = State();
    return s != nullptr && s->depth > 0 && s->fightsCut;
}

void KeepUntilJournalDone(ui::Hwnd window, std::uint32_t message, ui::WParam w, ui::LParam l) {
    ClientJournalState* s = State();
    if (s == nullptr) return;
    ui::Msg m;
    m.hwnd = window;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    s->kept.push_back(m);
    // A message held back means the journal is being interrupted, so the remaining fights are
    // skipped as well.
    CutClientJournalFights();
}

std::vector<std::uint8_t> TakeOverJournalMessage(const void* record) {
    std::vector<std::uint8_t> copy;
    if (record == nullptr) return copy;
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    // The receive thread accepted the message: its length is the payload's it holds.
    const std::uint32_t length = rules::ReadU32(bytes, net::FromServerMsg::kLength);
    copy.assign(bytes, bytes + net::FromServerMsg::kHeader + length);
    // Replying only after the copy lets the sending thread continue, because the record is no
    // longer read.
    ui::ReplyMessage(0);
    return copy;
}

bool DeferUntilJournalDone(std::uint32_t code, const void* record) {
    ClientJournalState* s = State();
    if (s == nullptr || s->depth == 0) return false;
    // The low 16 bits pick the message type; the full code is kept in the event.
    const std::uint32_t type = code & 0xFFFF;
    ClientJournalState::DeferredEvent event{.code = code, .message = {}};
    if (type == net::ZVCMSG_GAME_FROM_SERVER) {
        event.message = TakeOverJournalMessage(record);
    } else if (type == net::ZVCMSG_REQUEST_SEND_ORDER) {
        ui::ReplyMessage(0);
    } else {
        // Other types are not deferred, and false tells the caller to handle them now.
        return false;
    }
    s->deferred.push_back(std::move(event));
    return true;
}

bool TakeDeferredEvent(std::uint32_t* code, std::vector<std::uint8_t>* message) {
    ClientJournalState* s = State();
    // Events come out only after the journal has ended, one per call, oldest first.
    if (s == nullptr || s->depth > 0 || s->deferred.empty()) return false;
    *code = s->deferred.front().code;
    *message = std::move(s->deferred.front().message);
    s->deferred.erase(s->deferred.begin());
    return true;
}

void PlayFightServingMessages(ui::Hwnd manager, const std::uint8_t* record) {
    ui::WindowManager* wm = ui::WindowManager::Current();
    // Playback needs the GUI thread, a manager window and a record; otherwise it returns at once.
    if (wm == nullptr || !wm->IsGuiThread() || !manager || record == nullptr) return;
    if (AreClientJournalFightsCut()) return;
    const bool journal = IsClientJournalRunning();
    // If the host is already gone, the cut is made without sending anything.
    if (journal && SessionLost()) {
        CutClientJournalFights();
        return;
    }
    msg::FightData::Send(manager, record);
    int asks = 0;
    const bool served = wm->RunModalLoop([&] {
        if (AreClientJournalFightsCut()) return false;
        if (journal && SessionLost()) {
            CutClientJournalFights();
            return false;
        }
        // The loop goes on while FightBegin answers nonzero, at most kFightWaitAsks times.
        return asks++ < kFightWaitAsks && msg::FightBegin::Send(manager) != 0;
    });
    // WM_QUIT (posted again for the outer loop): the program ends.
    if (!served) CutClientJournalFights();
}

void WaitServingMessages(std::uint32_t ms) {
    ui::WindowManager* wm = ui::WindowManager::Current();
    if (wm == nullptr || !wm->IsGuiThread()) return;
    const std::uint32_t start = wm->GetTickCount();
    // The screen's clock, and the steady one for a screen whose clock is driven by hand.
    const auto realStart = std::chrono::steady_clock::now();
    const auto realEnd = realStart + std::chrono::milliseconds(ms);
    // A timer of the thread's own wakes the loop when the time is up.
    const std::uintptr_t timer = wm->SetTimer({}, 0, ms);
    const bool served = wm->RunModalLoop([&] {
        // Stops at whichever comes first: a cut, ms elapsed on the screen's clock, or ms elapsed
        // on the steady clock. The unsigned subtraction stays correct across a tick-count wrap.
        return !AreClientJournalFightsCut() && wm->GetTickCount() - start < ms &&
               std::chrono::steady_clock::now() < realEnd;
    });
    if (timer != 0) wm->KillTimer({}, timer);
    // A loop ended by WM_QUIT cuts the fights, as in PlayFightServingMessages.
    if (!served) CutClientJournalFights();
}

}  // namespace zv::shell
