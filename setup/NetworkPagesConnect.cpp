// Pages 4-6 of the network set-up: the connection kind, the sessions and the participants.

#include <cstdio>
#include <cstring>

#include "framework/gui/WindowUtilities.h"
#include "framework/media/SystemQueries.h"
#include "netplay/Protocol.h"
#include "netplay/SessionManager.h"
#include "platform/core/Sjis.h"
#include "platform/net/Wire.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/records/Bytes.h"
#include "setup/NetworkPagesInternal.h"
#include "setup/SetupContainer.h"
#include "shell/ChatWindow.h"
#include "shell/WindowMessages.h"

namespace zv::setup {

using namespace netpages;

namespace {

// ---- page 4: the connection kind ---------------------------------------------------------------

// The TCP/IP connection asks for the host's address and the port in dialog 1105.
class DialogAddressPrompt : public net::AddressPrompt {
  public:
    // Records whether the player cancelled, so OnConnectionNext can tell a cancel from a
    // connection that failed.
    explicit DialogAddressPrompt(ui::Hwnd owner) : owner_(owner) {}
    bool AskAddress(std::string& address, std::uint16_t& port) override {
        cancelled_ = ShowAddressDialog(owner_, address, port) == 0;
        return !cancelled_;
    }
    bool Cancelled() const { return cancelled_; }

  private:
    ui::Hwnd owner_;
    bool cancelled_ = false;
};

// Rebuilds the list from EnumConnections, selects the connection's preferred row and focuses the
// list. With no session or connection the list is left empty.
void FillConnectionList(ui::Hwnd page) {
    const ui::Hwnd list = ui::GetDlgItem(page, kIdConnectionList);
    ui::SendMessage(list, ui::LB_RESETCONTENT, 0, 0);
    net::SessionManager* m = SessionOf(page);
    net::SessionConnection* c = m ? m->Connection() : nullptr;
    if (!c) return;
    for (const net::ConnectionRow& row : c->EnumConnections()) {
        ui::SendMessage(list, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(row.text.c_str()));
    }
    ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(c->PreferredConnectionRow()), 0);
    ui::SetFocus(list);
}

void OnConnectionNext(ui::Hwnd page) {
    // Ignored while the page is hidden. With no connection the page moves on to page 5 without
    // trying anything.
    if (!ui::IsWindowVisible(page)) return;
    const ui::Hwnd list = ui::GetDlgItem(page, kIdConnectionList);
    net::SessionManager* m = SessionOf(page);
    net::SessionConnection* c = m ? m->Connection() : nullptr;
    if (!c) {
        NextPage(page, kPageNetSession, kPageNetConnection);
        ui::SendMessage(list, ui::LB_RESETCONTENT, 0, 0);
        return;
    }
    // LB_ERR (-1) when nothing is selected is passed on as it is; InitializeChosenConnection
    // decides what that row means.
    const int row = static_cast<int>(ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0));
    int kind = 0;
    DialogAddressPrompt prompt(ContainerOf(page));
    if (c->InitializeChosenConnection(row, kind, &prompt)) {
        NextPage(page, kPageNetSession, kPageNetConnection);
        ui::SendMessage(list, ui::LB_RESETCONTENT, 0, 0);
    } else if (prompt.Cancelled()) {
        // Nothing was tried: the kinds stay on offer.
        FillConnectionList(page);
    } else {
        // A failure that was not a cancel leaves the list empty.
        ui::SendMessage(list, ui::LB_RESETCONTENT, 0, 0);
    }
}

}  // namespace

namespace {

// Page 4: the kinds of connection on offer.
class ConnectionPage final : public NetworkPage<ConnectionPage> {
  public:
    static constexpr ui::WindowDesc kDesc = PageDesc(kMultiPlayPageClasses[0]);
    using Messages = ui::Handles<msg::SetupPageShow>;
    using NetworkPage::NetworkPage;

    // Returning 1 marks the show message as handled.
    int On(msg::SetupPageShow, bool show) {
        OnShowPage(show);
        return 1;
    }

  private:
    bool OnCreate() override {
        LoadBasics();
        CreateSetupButtons(Handle(), font_.get(), kButtonsNextBack);
        CreateListBox(Handle(), kIdConnectionList, 20, 20, 400, 260, font_.get());
        return true;
    }

    void OnShowPage(bool show) {
        const ui::Hwnd h = Handle();
        if (show) {
            net::SessionManager* m = SessionOf(h);
            if (m && m->Connection()) {
                FillConnectionList(h);
                // The name accepted in the user-name dialog, if any, goes to the connection before
                // a kind is chosen; an empty one leaves the connection's name alone.
                const std::string name = GetDialogUserName();
                if (!name.empty()) m->Connection()->SetPlayerName(name);
            }
            Show(true);
        } else {
            ui::SendDlgItemMessage(h, kIdConnectionList, ui::LB_RESETCONTENT, 0, 0);
            Show(false);
        }
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        const ui::Hwnd h = Handle();
        switch (id) {
            case kIdSetupNext:
                OnConnectionNext(h);
                break;
            case kIdSetupBack:
                // The session is closed before the title page shows.
                if (net::SessionManager* m = SessionOf(h)) m->Close();
                PrevPage(h, kPageTitle, kPageNetConnection);
                // Checked because the page may be gone once the container has handled the page
                // change.
                if (ui::IsWindow(h)) ui::SendDlgItemMessage(h, kIdConnectionList, ui::LB_RESETCONTENT, 0, 0);
                break;
            default:
                break;
        }
    }
};

}  // namespace

SetupPageKind ConnectionPageKind() {
    return ConnectionPage::Kind();
}

// ---- page 5: new game, join, search -------------------------------------------------------------

namespace {

// The session browser's two status controls: the search and the join buttons.
class BrowserControls : public net::SessionBrowserControls {
  public:
    // Holds only the page handle and finds each button by its id on every call.
    explicit BrowserControls(ui::Hwnd page) : page_(page) {}
    void SetSearchText(const std::string& text) override {
        ui::SetWindowText(ui::GetDlgItem(page_, kIdSearchButton), text);
    }
    void SetJoinText(const std::string& text, bool enabled) override {
        const ui::Hwnd join = ui::GetDlgItem(page_, kIdJoinButton);
        ui::SetWindowText(join, text);
        ui::EnableWindow(join, enabled);
    }

  private:
    ui::Hwnd page_;
};

net::SessionConnection* ConnectionOf(ui::Hwnd page) {
    net::SessionManager* m = SessionOf(page);
    return m ? m->Connection() : nullptr;
}

void FillSessionList(ui::Hwnd page) {
    const ui::Hwnd list = ui::GetDlgItem(page, kIdSessionList);
    net::SessionConnection* c = ConnectionOf(page);
    // Redraw is turned off while the list is rebuilt and back on after, with the whole list
    // repainted.
    ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
    ui::SendMessage(list, ui::LB_RESETCONTENT, 0, 0);
    if (c) {
        for (const std::string& row : c->Rows()) {
            ui::SendMessage(list, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(row.c_str()));
        }
        // The selection comes from the connection's SelectedRow, so a rebuild keeps the player's
        // choice when the row was stored first.
        ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(c->SelectedRow()), 0);
    }
    ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
    ui::InvalidateRect(list, nullptr, true);
}

// Page 5: a new game, the sessions found and the join.
class SessionsPage final : public NetworkPage<SessionsPage> {
  public:
    static constexpr ui::WindowDesc kDesc = PageDesc(kMultiPlayPageClasses[1]);
    using Messages = ui::Handles<msg::SetupPageShow, msg::SessionBrowserStatus>;
    // browser_ gets the page handle here, so the connection can later be given its address.
    SessionsPage(ui::Hwnd page, SetupWorld& world) : NetworkPage(page, world), browser_(page) {}

    int On(msg::SetupPageShow, bool show) {
        OnShowPage(show);
        return 1;
    }
    int On(msg::SessionBrowserStatus, int status, const char* text) {
        OnSessionBrowser(status, text);
        return 1;
    }

    // The search ends: its timer stops and the connection stops searching.
    void StopSearch() {
        const ui::Hwnd page = Handle();
        // The timer is killed even when no search was running.
        ui::KillTimer(page, kTimerSearch);
        net::SessionConnection* c = ConnectionOf(page);
        if (searching_ && c) {
            // A local flag goes to ToggleSearch, so searching_ is cleared here whatever the
            // connection writes back. The connection is toggled only when both the page and the
            // connection show a search.
            bool searching = true;
            if (c->IsSearching()) c->ToggleSearch(searching);
        }
        searching_ = false;
    }

  private:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnShowPage(bool show);
    void OnSessionBrowser(int status, const char* text);
    void OnTimer(std::uintptr_t id) override;
    void OnCommand(int id, int code, ui::Hwnd control) override;
    void ToggleSearch();

    BrowserControls browser_;
    bool searching_ = false;
};

void StopSearch(ui::Hwnd page) {
    // Does nothing when SetupPageOf finds no SessionsPage for the window.
    if (SessionsPage* p = SetupPageOf<SessionsPage>(page)) p->StopSearch();
}

void OnNewGame(ui::Hwnd page) {
    // The computer name is offered as the session name, or a fixed name when there is none. A
    // cancel leaves any search running.
    net::SessionManager* m = SessionOf(page);
    if (!m) return;
    const char* computer = fw::GetLocalComputerName();
    if (!ShowCreateSessionDialog(ContainerOf(page), computer ? computer : "ZV6")) return;
    // The search stops before hosting starts.
    StopSearch(page);
    const std::string name = GetSessionName();
    if (m->Host(6, name.c_str())) {
        NextPage(page, kPageNetParticipants, kPageNetSession);
    } else {
        // When hosting fails the page stays as it is and the message points at the port.
        Box(page, S("ゲームを作成できませんでした。指定したポート番号がほかのプログラムに使われていないか確かめてください。"));
    }
}

// Why a join failed, in words the player can act on.
std::string JoinFailureText(net::SessionConnection* c, bool chosen) {
    // A missing choice is reported first. With no connection the result counts as kErrFail.
    // Timeout and no-connection results get the address and port advice, and every other result
    // gets the in-progress message.
    if (!chosen) return S("参加するゲームを一覧から選んでください。");
    const std::int32_t r = c ? c->LastJoinResult() : transport::kErrFail;
    if (r == transport::kErrTimeout || r == transport::kErrNoConnection) {
        return S("ホストが応答しません。アドレスとポート番号を確かめてください。");
    }
    return S("ゲームが進行中です。参加できません。");
}

void OnJoin(ui::Hwnd page) {
    net::SessionManager* m = SessionOf(page);
    net::SessionConnection* c = ConnectionOf(page);
    if (!m || !c) return;
    // The list's current row is stored in the connection before the join. A row with no node,
    // including -1 when nothing is selected, counts as not chosen.
    const int row = static_cast<int>(ui::SendDlgItemMessage(page, kIdSessionList, ui::LB_GETCURSEL, 0, 0));
    c->SelectRow(row);
    const bool chosen = c->RowNode(row) != nullptr;
    // The search stops only after the join: stopping it forgets the sessions found.
    bool joined = false;
    // Join must both return true and set joined before the page moves on.
    if (chosen && m->Join(joined) && joined) {
        StopSearch(page);
        NextPage(page, kPageNetParticipants, kPageNetSession);
        return;
    }
    // A failure keeps the player on this page with the search still running.
    Box(page, JoinFailureText(c, chosen), ui::MB_OK | ui::MB_ICONERROR | ui::MB_SYSTEMMODAL);
}

bool SessionsPage::OnCreate() {
    const ui::Hwnd h = Handle();
    LoadBasics();
    CreateSetupButtons(h, font_.get(), kButtonsNextBack);
    CreateListBox(h, kIdSessionList, 20, 20, 400, 260, font_.get());
    CreateTextButton(h, kIdNewGameButton, 481, 34, 110, 20, 0, S("新規ゲーム").c_str(), font_.get());
    CreateTextButton(h, kIdJoinButton, 481, 61, 110, 20, 0, S("接続").c_str(), font_.get());
    CreateTextButton(h, kIdSearchButton, 481, 88, 110, 20, 0, S("検索").c_str(), font_.get());
    return true;
}

void SessionsPage::OnDestroy() {
    // browser_ is detached because the connection keeps its address after SetControls, and the
    // page that owns it is going away.
    ui::KillTimer(Handle(), kTimerSearch);
    if (net::SessionConnection* c = ConnectionOf(Handle())) c->SetControls(nullptr);
}

void SessionsPage::OnShowPage(bool show) {
    const ui::Hwnd h = Handle();
    net::SessionConnection* c = ConnectionOf(h);
    if (show) {
        searching_ = false;
        // Next stays off on this page; the way forward is the new-game or join button.
        EnableSetupNextButton(h, false);
        if (c) {
            // The connection gets this page's buttons before its list is reset and shown.
            c->SetControls(&browser_);
            c->ResetSessionList();
            FillSessionList(h);
        }
        Show(true);
    } else {
        ui::KillTimer(h, kTimerSearch);
        if (c) {
            // On hide, browsing stops and the controls are detached, so the connection keeps no
            // pointer to a hidden page.
            c->StopBrowsing();
            c->SetControls(nullptr);
        }
        searching_ = false;
        Show(false);
    }
}

void SessionsPage::OnSessionBrowser(int status, const char* text) {
    if (net::SessionConnection* c = ConnectionOf(Handle())) {
        // Status messages are passed to the connection, and a null text arrives as an empty
        // string.
        c->OnStatus(status, text ? std::string(text) : std::string());
    }
}

void SessionsPage::OnTimer(std::uintptr_t id) {
    const ui::Hwnd h = Handle();
    if (id != kTimerSearch) return;
    if (net::SessionConnection* c = ConnectionOf(h)) {
        // Each 250 ms tick stores the current selection before RefreshSessions, so FillSessionList
        // restores it on the rebuilt list.
        const int row = static_cast<int>(ui::SendDlgItemMessage(h, kIdSessionList, ui::LB_GETCURSEL, 0, 0));
        c->SelectRow(row);
        c->RefreshSessions();
        FillSessionList(h);
    }
}

void SessionsPage::ToggleSearch() {
    const ui::Hwnd h = Handle();
    net::SessionConnection* c = ConnectionOf(h);
    if (!c) return;
    // ToggleSearch is given searching_, and the timer then follows its new value.
    c->ToggleSearch(searching_);
    if (searching_) {
        ui::SetTimer(h, kTimerSearch, 250);
    } else {
        ui::KillTimer(h, kTimerSearch);
    }
    FillSessionList(h);
}

void SessionsPage::OnCommand(int id, int code, ui::Hwnd) {
    const ui::Hwnd h = Handle();
    switch (id) {
        case kIdNewGameButton:
            OnNewGame(h);
            break;
        case kIdJoinButton:
            OnJoin(h);
            break;
        case kIdSearchButton:
            ToggleSearch();
            break;
        case kIdSessionList:
            // Only selection changes are stored; other list notifications are ignored.
            if (code == ui::LBN_SELCHANGE) {
                if (net::SessionConnection* c = ConnectionOf(h)) {
                    c->SelectRow(static_cast<int>(ui::SendDlgItemMessage(h, kIdSessionList, ui::LB_GETCURSEL, 0, 0)));
                }
            }
            break;
        case kIdSetupBack:
            // Back stops the search, leaves the session and returns to page 4.
            StopSearch();
            if (net::SessionManager* m = SessionOf(h)) m->Leave();
            PrevPage(h, kPageNetConnection, kPageNetSession);
            break;
        default:
            break;
    }
}

}  // namespace

SetupPageKind SessionsPageKind() {
    return SessionsPage::Kind();
}

// ---- page 6: the participants -----------------------------------------------------------------

namespace {

// Page 6: the participants, the chat and a client's wait for the host's next step.
class ParticipantsPage final : public NetworkPage<ParticipantsPage> {
  public:
    static constexpr ui::WindowDesc kDesc = PageDesc(kMultiPlayPageClasses[2]);
    using Messages = ui::Handles<msg::SetupPageShow>;
    using NetworkPage::NetworkPage;

    int On(msg::SetupPageShow, bool show) {
        OnShowPage(show);
        return 1;
    }

    // A client follows the host after a short wait on its own timer.
    void StartAutoNext() {
        // Ticks come every 250 ms. OnAutoNextTick counts up to kAutoNextTicks and presses Next on
        // the tick after that. If kAutoNextTicks were 4, Next would come on the fifth tick, about
        // 1.25 s after the start.
        autoNextTicks_ = 0;
        ui::SetTimer(Handle(), kTimerAutoNext, 250);
    }

  private:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnTimer(std::uintptr_t id) override {
        // Only the auto-next timer is handled here.
        if (id == kTimerAutoNext) OnAutoNextTick();
    }
    void OnShowPage(bool show);
    void OnAutoNextTick();
    void OnCommand(int id, int code, ui::Hwnd control) override;

    int autoNextTicks_ = 0;
};

}  // namespace

namespace netpages {

// The table is read like a SlotDataMsg: each slot has a 32-bit state whose low four bits equal 1
// when occupied, plus fixed-width name and label fields. A null table or a closed page does
// nothing.
void ShowSlotListOnPage(ui::Hwnd page, const std::uint8_t* table) {
    if (!table || !ui::IsWindow(page)) return;
    const ui::Hwnd list = ui::GetDlgItem(page, kIdParticipantList);
    ui::SendMessage(list, ui::LB_RESETCONTENT, 0, 0);
    int others = 0;
    for (int slot = 0; slot < net::kSlotCount; ++slot) {
        const bool occupied = (rules::ReadS32(table, net::SlotDataMsg::kStates + 4 * slot) & 0xF) == 1;
        // Names and labels come from the network: read within their fields, cut on a character
        // boundary.
        const std::string name = net::ReadFieldText(table, net::SlotDataMsg::kNames + net::SlotDataMsg::kNameWidth * slot,
                                                    net::SlotDataMsg::kNameWidth);
        const std::string label = net::ReadFieldText(
            table, net::SlotDataMsg::kLabels + net::SlotDataMsg::kLabelWidth * slot, net::SlotDataMsg::kLabelWidth);
        // snprintf cuts a long row to 128 bytes including the terminator.
        char row[128];
        if (!occupied) {
            std::snprintf(row, sizeof row, S("｜－ＮＯ．%d：空き").c_str(), slot);
        } else {
            // Slot 0 is the host's and gets its own row form.
            std::snprintf(row, sizeof row, S(slot == 0 ? "ホ－ＮＯ．%d：%s(%s)" : "｜－ＮＯ．%d：%s(%s)").c_str(), slot,
                          name.c_str(), label.c_str());
            others += slot != 0 ? 1 : 0;
        }
        // The stored name follows the table, so a slot that empties loses its name.
        StoreParticipantName(slot, occupied ? name : std::string());
        ui::SendMessage(list, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(row));
    }
    net::SessionManager* m = SessionOf(page);
    // A host can go on only with at least one occupied slot besides slot 0. For example, with
    // slots 0 and 3 occupied, others is 1 and Next is enabled.
    if (m && m->IsHost()) EnableSetupNextButton(page, others > 0);
}

void ShowParticipantStatus(ui::Hwnd page, const char* utf8) {
    if (!ui::IsWindow(page)) return;
    // Takes UTF-8 and shows Shift-JIS, and does nothing once the page is gone.
    ui::SetDlgItemText(page, kIdParticipantStatus, S(utf8));
}

void StartAutoNextTimerOnPage(ui::Hwnd page) {
    // Does nothing when SetupPageOf finds no ParticipantsPage for the window.
    if (ParticipantsPage* p = SetupPageOf<ParticipantsPage>(page)) p->StartAutoNext();
}

}  // namespace netpages

namespace {

void OnParticipantsNext(ui::Hwnd page) {
    net::SessionManager* m = SessionOf(page);
    if (m && m->IsHost()) {
        std::string text;
        // A nonzero result means not everyone is ready; its text is shown and the host stays on
        // this page.
        if (m->CheckAllConnected(text) != 0) {
            Box(page, text);
            return;
        }
        // The container switches to the file page before the clients are told to go to map
        // selection.
        NextPage(page, kPageNetFile, kPageNetParticipants);
        m->SendNextMapSelect();
    } else {
        // A client moves to the role page.
        NextPage(page, kPageNetRole, kPageNetParticipants);
    }
    // Checked because the page may be gone after the container's page change.
    if (ui::IsWindow(page)) ui::SendDlgItemMessage(page, kIdParticipantList, ui::LB_RESETCONTENT, 0, 0);
}

}  // namespace

bool ParticipantsPage::OnCreate() {
    LoadBasics();
    // kButtonsNextCut gives this page its own button set. The list ends at y 245, leaving 255..357
    // for the chat window and 364 for the status line.
    CreateSetupButtons(Handle(), font_.get(), kButtonsNextCut);
    CreateListBox(Handle(), kIdParticipantList, 20, 20, 456, 225, font_.get());
    CreateStatus(Handle(), kIdParticipantStatus, 20, 364, 456, 26, font_.get());
    return true;
}

void ParticipantsPage::OnDestroy() {
    ui::KillTimer(Handle(), kTimerAutoNext);
    // The chat window is shared, so it is detached only while this page is still its parent.
    if (shell::GetChatWindow() && ui::GetParent(shell::GetChatWindow()) == Handle())
        shell::DetachChatWindow();
}

void ParticipantsPage::OnShowPage(bool show) {
    const ui::Hwnd h = Handle();
    if (!show) {
        Show(false);
        return;
    }
    // The log is cleared each time the page shows; the chat window is moved into the gap under the
    // list and put in mode 1, 1.
    shell::ClearChatLog();
    if (const ui::Hwnd chat = shell::AttachChatWindow(h)) {
        ui::MoveWindow(chat, 20, 255, 456, 102, true);
        ui::ShowWindow(chat, ui::SW_SHOW);
        msg::ChatSetMode::Send(chat, 1, 1);
    }
    // Next stays off until a slot list shows another participant.
    EnableSetupNextButton(h, false);
    // The slots known so far (a host alone has had no slot table yet).
    if (net::SessionManager* m = SessionOf(h); m && m->IsHost()) {
        // The host builds the table from its own slots in the layout of the network message, so
        // the same ShowSlotListOnPage draws both the host's list and a client's.
        net::MessageBuilder table(net::ZVCMSG_SETSLOTDATA, net::SlotDataMsg::kSize);
        for (int slot = 0; slot < net::kSlotCount; ++slot) {
            if (!m->IsSlotOccupied(slot)) continue;
            table.S32(net::SlotDataMsg::kStates + 4 * slot, 1);
            table.Text(net::SlotDataMsg::kNames + net::SlotDataMsg::kNameWidth * slot, net::SlotDataMsg::kNameWidth,
                       m->SlotName(slot));
            table.Text(net::SlotDataMsg::kLabels + net::SlotDataMsg::kLabelWidth * slot, net::SlotDataMsg::kLabelWidth,
                       m->SlotLabel(slot));
        }
        ShowSlotListOnPage(h, table.Get().data());
    }
    Show(true);
}

void ParticipantsPage::OnAutoNextTick() {
    // Ticks are counted until kAutoNextTicks is reached; the next tick stops the timer and resets
    // the count.
    if (autoNextTicks_ < kAutoNextTicks) {
        ++autoNextTicks_;
        return;
    }
    ui::KillTimer(Handle(), kTimerAutoNext);
    autoNextTicks_ = 0;
    // Sending WM_COMMAND makes the wait take the same path as pressing Next.
    ui::SendMessage(Handle(), ui::WM_COMMAND, kIdSetupNext, 0);
}

void ParticipantsPage::OnCommand(int id, int, ui::Hwnd) {
    const ui::Hwnd h = Handle();
    switch (id) {
        case kIdSetupNext:
            OnParticipantsNext(h);
            break;
        case kIdSetupBack:
            // Back stops any wait, leaves the session and returns to the title page, not to page
            // 5.
            ui::KillTimer(h, kTimerAutoNext);
            if (net::SessionManager* m = SessionOf(h)) m->Leave();
            PrevPage(h, kPageTitle, kPageNetParticipants);
            if (ui::IsWindow(h)) ui::SendDlgItemMessage(h, kIdParticipantList, ui::LB_RESETCONTENT, 0, 0);
            break;
        default:
            break;
    }
}

SetupPageKind ParticipantsPageKind() {
    return ParticipantsPage::Kind();
}

}  // namespace zv::setup
