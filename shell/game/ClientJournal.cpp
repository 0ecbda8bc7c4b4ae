#include "shell/game/ClientJournal.h"

#include <utility>

#include "framework/ProcessState.h"
#include "netplay/SessionManager.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "shell/MessageTypes.h"
#include "shell/game/FrameSession.h"

namespace zv::shell {

namespace {

constexpr int kFightWaitAsks = 60000;

ClientJournalState* State() {
    FrameSession* session = CurrentFrameSession();
    return session ? &session->journal : nullptr;
}

// The host's connection ended under the journal: its notice waits behind the journal, whose
// hand-over the receive thread is held in, so the fights would go on for nobody.
bool SessionLost() {
    const net::SessionManager* session = fw::GetSessionManager();
    return session != nullptr && session->IsSessionLost();
}

}  // namespace

ClientJournalScope::ClientJournalScope() {
    ClientJournalState* s = State();
    if (s == nullptr) return;
    if (s->depth++ == 0) s->fightsCut = false;
}

ClientJournalScope::~ClientJournalScope() {
    ClientJournalState* s = State();
    if (s == nullptr || s->depth == 0 || --s->depth != 0) return;
    std::vector<ui::Msg> kept = std::exchange(s->kept, {});
    for (const ui::Msg& m : kept) ui::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

bool IsClientJournalRunning() {
    const ClientJournalState* s = State();
    return s != nullptr && s->depth > 0;
}

void CutClientJournalFights() {
    if (ClientJournalState* s = State(); s != nullptr && s->depth > 0) s->fightsCut = true;
}

bool AreClientJournalFightsCut() {
    const ClientJournalState* s = State();
    return s != nullptr && s->fightsCut;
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
    CutClientJournalFights();
}

void PlayClientJournalFight(ui::Hwnd manager, const std::uint8_t* record) {
    ui::WindowManager* wm = ui::WindowManager::Current();
    if (wm == nullptr || !wm->IsGuiThread() || !manager || record == nullptr) return;
    if (!IsClientJournalRunning() || AreClientJournalFightsCut()) return;
    if (SessionLost()) {
        CutClientJournalFights();
        return;
    }
    msg::FightData::Send(manager, record);
    int asks = 0;
    const bool served = wm->RunModalLoop([&] {
        if (AreClientJournalFightsCut()) return false;
        if (SessionLost()) {
            CutClientJournalFights();
            return false;
        }
        return asks++ < kFightWaitAsks && msg::FightBegin::Send(manager) != 0;
    });
    // WM_QUIT (posted again for the outer loop): the program ends.
    if (!served) CutClientJournalFights();
}

}  // namespace zv::shell
