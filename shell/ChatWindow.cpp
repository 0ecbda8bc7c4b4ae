/*
 * The chat panel is a child window with a list of received lines, six recipient check boxes and an
 * edit line. The edit line's window procedure is replaced so that Enter and Escape become the
 * panel's own IDOK and IDCANCEL commands. ChatSetMode switches the controls on or off and checks
 * every box, while RefreshRecipients later clears the boxes of participants who have left.
 * AddChatLine drops lines not addressed to the local country once the settings are done or play
 * has started. The network wait window borrows the panel by re-parenting it and gives it back on
 * destroy; the session pointer and the wait window's handle both live in the current ShellWorld.
 */
#include "shell/ChatWindow.h"

#include <cstring>
#include <optional>

#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/records/MapRecords.h"
#include "shell/MessageTypes.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellWorld.h"
#include "shell/WindowRegistry.h"

namespace zv::shell {

namespace {

constexpr int kEscapeChar = 0x1B;

using zv::core::Sjis;

// A null session holds no value. RecipientAvailable uses this for the spectator boxes, whose slot
// value is k + 1.
bool SlotHoldsValue(ChatSession* session, uint32_t value) {
    if (!session) return false;
    for (int slot = 0; slot < 6; ++slot) {
        if (session->SlotValue(slot) == value) return true;
    }
    return false;
}

// The chat panel: its controls, the faces they are drawn in and the edit line's own procedure.
class ChatWindow final : public ui::WindowBase<ChatWindow, ShellWorld> {
  public:
    // In the button face's grey (the system colour table's fixed entry).
    static constexpr ui::WindowDesc kDesc{.className = "ChatWindow",
                                          .cursor = ui::IDC_ARROW,
                                          .hasBackground = true,
                                          .background = ui::Rgb(192, 192, 192),
                                          .style = ui::WS_CHILD | ui::WS_CLIPCHILDREN};
    using Messages = ui::Handles<msg::ChatSetMode>;
    using WindowBase::WindowBase;

    void On(msg::ChatSetMode, int enable, int mode);
    // The participants changed: a recipient that is no longer there is cleared and disabled.
    void RefreshRecipients();

    // The edit line's messages: Enter sends the line, Escape clears it.
    ui::LResult EditMessage(ui::Hwnd edit, uint32_t msg, ui::WParam w, ui::LParam l) {
        // Only the keys that send or clear the line are turned into commands to the panel, so
        // OnCommand handles both the same way as a button would; everything else reaches the edit
        // control's saved procedure.
        switch (msg) {
            case ui::WM_KEYDOWN:
                if (w == ui::VK_RETURN) {
                    ui::SendMessage(Handle(), ui::WM_COMMAND, ui::IDOK, 0);
                    return 0;
                }
                if (w == ui::VK_ESCAPE) {
                    ui::SendMessage(Handle(), ui::WM_COMMAND, ui::IDCANCEL, 0);
                    return 0;
                }
                break;
            case ui::WM_CHAR:
                // Enter and Escape were handled as keys; they are no text.
                if (w == '\r' || w == '\n' || w == kEscapeChar) return 0;
                break;
            case ui::WM_COMMAND:
                return 0;
            default:
                break;
        }
        // Falls back to DefWindowProc only when no original procedure was saved.
        return editProc_ ? ui::CallWindowProc(editProc_, edit, msg, w, l)
                         : ui::DefWindowProc(edit, msg, w, l);
    }

  private:
    bool OnCreate() override;
    void OnDestroy() override {
        // The range 2500-2509 covers every control the panel makes; the fonts are detached so that
        // no control is left pointing at the font objects held by font_ and recipientFont_.
        for (int id = kIdChatList; id <= kIdChatMessageLabel; ++id) {
            if (ui::Hwnd c = ui::GetDlgItem(Handle(), id)) ui::SendMessage(c, ui::WM_SETFONT, 0, 0);
        }
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        const ui::Hwnd edit = ui::GetDlgItem(Handle(), kIdChatEdit);
        switch (id) {
            case ui::IDOK: {
                // The text is cut to at most kChatEditLimit bytes on a Shift-JIS character
                // boundary so a double-byte character is never split, then sent to the checked
                // boxes' mask and the line is emptied.
                std::string text = ui::GetWindowText(edit);
                text.resize(core::SjisCutLength(text, kChatEditLimit));
                const uint16_t mask = CheckedRecipients(Handle());
                if (ChatSession* session = Context().chatSession)
                    session->SendChat(mask, text, true);
                ui::SetWindowText(edit, "");
                Answer(1);
                break;
            }
            case ui::IDCANCEL:
                ui::SetWindowText(edit, "");
                Answer(1);
                break;
            default:
                break;
        }
    }

    // The controls receive the addresses of these objects through WM_SETFONT, so the objects must
    // outlive the controls' use of them.
    std::optional<ui::Font> font_;
    std::optional<ui::Font> recipientFont_;
    // The mode the recipients were last set for (WM_CHAT_SET_MODE).
    int enable_ = 0;
    // Starting at 1 means RefreshRecipients does nothing until a ChatSetMode with mode 0 and
    // enable non-zero arrives.
    int mode_ = 1;
    ui::WndProc editProc_ = nullptr;
};

// This is installed as the edit line's procedure and finds the panel through the edit's parent;
// the edit stays the panel's child even while the panel itself is re-parented.
ui::LResult ChatEditProc(ui::Hwnd edit, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (ChatWindow* chat = ChatWindow::Of(ui::GetParent(edit))) {
        return chat->EditMessage(edit, msg, w, l);
    }
    return ui::DefWindowProc(edit, msg, w, l);
}

bool ChatWindow::OnCreate() {
    const ui::Hwnd chat = Handle();
    font_ = fw::CreateJapaneseFont(12, 1, 1);
    // WM_SETFONT's wParam carries the address of the ui::Font held in font_.
    const auto font = reinterpret_cast<ui::WParam>(&*font_);
    auto make = [&](const char* cls, const std::string& text, uint32_t style, int id, int x, int y,
                    int width, int height) {
        const ui::Hwnd c = ui::CreateWindowEx(0, cls, text, ui::WS_CHILD | ui::WS_VISIBLE | style,
                                              x, y, width, height, chat, id, nullptr, nullptr);
        if (c) ui::SendMessage(c, ui::WM_SETFONT, font, 0);
        return c;
    };
    make("LISTBOX", "", ui::WS_VSCROLL | ui::WS_BORDER | ui::LBS_DISABLENOSCROLL, kIdChatList, 0, 0,
         455, 60);
    make("STATIC", Sjis("送信先"), 0, kIdChatRecipientsLabel, 4, 64, 50, 16);
    // The order of the names is the bit order of the recipient mask: box k is bit k, so BLUE is
    // bit 0 and 観戦2 is bit 5.
    const char* names[kChatRecipientCount] = {"BLUE", "RED", "GREEN", "YELLOW", "観戦1", "観戦2"};
    // The recipient boxes stand 60 pixels apart: beside its check mark "YELLOW" in the bold
    // face would reach the next box, so their names are in the regular weight.
    recipientFont_ = fw::CreateJapaneseFont(12, 1, 0);
    for (int k = 0; k < kChatRecipientCount; ++k) {
        const ui::Hwnd box = make("BUTTON", Sjis(names[k]), ui::BS_AUTOCHECKBOX | ui::WS_DISABLED | ui::WS_TABSTOP,
                                  kIdChatFirstRecipient + k, 60 + 60 * k, 62, 60, 16);
        if (box)
            ui::SendMessage(box, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(&*recipientFont_), 0);
    }
    const ui::Hwnd edit = make("EDIT", "", ui::WS_BORDER | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP,
                               kIdChatEdit, 60, 80, 395, 20);
    if (edit) {
        ui::SendMessage(edit, ui::EM_LIMITTEXT, kChatEditLimit, 0);
        // The previous procedure is kept in editProc_ so EditMessage can forward everything it
        // does not take.
        editProc_ = reinterpret_cast<ui::WndProc>(ui::SetWindowLongPtr(
            edit, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&ChatEditProc)));
    }
    make("STATIC", Sjis("伝言"), 0, kIdChatMessageLabel, 4, 82, 50, 16);
    return true;
}

// Whether recipient box k may be chosen: a participant that is there, other than oneself.
bool RecipientAvailable(ChatSession* session, int k) {
    if (k >= 4) return SlotHoldsValue(session, uint32_t(k + 1));  // 観戦1: 5, 観戦2: 6
    // For countries 0-3, the box is available when a person or a spectator plays that country and
    // it is not the local player's own country; a null session counts as nobody.
    const int participation =
        session ? session->CountryParticipation(k) : ChatSession::kPlayedByNoPerson;
    return (participation == ChatSession::kPlayedByPerson ||
            participation == ChatSession::kPlayedBySpectator) &&
           k != fw::GetPlayerCountry();
}

void ChatWindow::On(msg::ChatSetMode, int enable, int mode) {
    ChatSession* session = Context().chatSession;
    const ui::Hwnd chat = Handle();
    enable_ = enable;
    mode_ = mode;
    for (int id : {kIdChatList, kIdChatRecipientsLabel, kIdChatEdit, kIdChatMessageLabel}) {
        ui::EnableWindow(ui::GetDlgItem(chat, id), enable != 0);
    }
    for (int k = 0; k < kChatRecipientCount; ++k) {
        const ui::Hwnd box = ui::GetDlgItem(chat, kIdChatFirstRecipient + k);
        // Every box is checked first, whatever the mode. Mode 2 and above then leaves each box's
        // enabled state as it was, and mode 1 disables all of them. Mode 0 enables only the
        // available boxes: with the local country RED (k = 1), box 1 stays checked but disabled,
        // so the player's own lines also go to themselves.
        ui::SendMessage(box, ui::BM_SETCHECK, ui::BST_CHECKED, 0);
        if (mode >= 2) continue;
        ui::EnableWindow(box, mode == 0 && enable && RecipientAvailable(session, k));
    }
}

void ChatWindow::RefreshRecipients() {
    // Only the mode that lets the player choose follows the participants; the others keep
    // every box checked and disabled (or as they were).
    if (mode_ != 0 || !enable_) return;
    ChatSession* session = Context().chatSession;
    for (int k = 0; k < kChatRecipientCount; ++k) {
        const ui::Hwnd box = ui::GetDlgItem(Handle(), kIdChatFirstRecipient + k);
        // Boxes that were never open stay as set (one's own country's stays checked, so that
        // one's own lines are shown).
        if (!ui::IsWindowEnabled(box) || RecipientAvailable(session, k)) continue;
        ui::SendMessage(box, ui::BM_SETCHECK, ui::BST_UNCHECKED, 0);
        ui::EnableWindow(box, false);
    }
}

}  // namespace

void SetChatSession(ChatSession* session) { CurrentShellWorld().chatSession = session; }
ChatSession* GetChatSession() { return CurrentShellWorld().chatSession; }

uint16_t CheckedRecipients(ui::Hwnd window) {
    // Bit k is set when box 2501 + k is checked; for example, BLUE and GREEN give 0b101 = 5.
    uint16_t mask = 0;
    for (int k = 0; k < kChatRecipientCount; ++k) {
        if (ui::IsDlgButtonChecked(window, kIdChatFirstRecipient + k) == ui::BST_CHECKED) {
            mask |= uint16_t(1u << k);
        }
    }
    return mask;
}

bool RegisterChatWindowClass() { return ChatWindow::Register(); }

ui::Hwnd CreateChatWindow(ui::Hwnd parent, int id) {
    // The size is the same 456 by 102 that the wait window gives the panel when it borrows it.
    const ui::Hwnd chat = ChatWindow::Create(CurrentShellWorld(), parent, id, 0, 0, 456, 102);
    SetWindowOfKind(WindowKind::ChatWindow, chat);
    return chat;
}

ui::Hwnd GetChatWindow() { return GetWindowOfKind(WindowKind::ChatWindow); }

void RefreshChatRecipients() {
    if (ChatWindow* chat = ChatWindow::Of(GetChatWindow())) chat->RefreshRecipients();
}

ui::Hwnd AttachChatWindow(ui::Hwnd newParent) {
    const ui::Hwnd chat = GetChatWindow();
    // This only re-parents the panel; showing and placing it are left to the caller.
    if (chat && newParent) ui::SetParent(chat, newParent);
    return chat;
}

void DetachChatWindow() {
    const ui::Hwnd chat = GetChatWindow();
    if (!chat) return;
    // The panel goes back under the frame when one is registered, and is hidden in either case.
    if (const ui::Hwnd frame = GetWindowOfKind(WindowKind::FrameWnd)) ui::SetParent(chat, frame);
    ui::ShowWindow(chat, ui::SW_HIDE);
}

void ClearChatLog() {
    ui::SendMessage(ui::GetDlgItem(GetChatWindow(), kIdChatList), ui::LB_RESETCONTENT, 0, 0);
}

int AddChatLine(const std::string& text, uint16_t recipients) {
    const ui::Hwnd list = ui::GetDlgItem(GetChatWindow(), kIdChatList);
    if (!list) return 0;
    ChatSession* session = GetChatSession();
    // Without a session the state counts as 0, so lines are listed unfiltered.
    const int state = session ? session->SessionState() : 0;
    if (state == ChatSession::kStateSettingsDone || state == ChatSession::kStateStarted) {
        const int own = fw::GetPlayerCountry();
        // A country above 15 has no bit in the 16-bit mask, so its line is dropped.
        if (own > 15 || !(recipients & (1u << own))) return 0;
    }
    // The text is cut at the first embedded NUL, then to kChatLineTextWidth - 1 = 85 bytes on a
    // character boundary.
    std::string line = text.substr(0, text.find('\0'));
    line.resize(core::SjisCutLength(line, kChatLineTextWidth - 1));
    const auto index = ui::SendMessage(list, ui::LB_ADDSTRING, 0,
                                       reinterpret_cast<ui::LParam>(line.c_str()));
    // A negative LB_ADDSTRING result means the line was not added.
    if (index < 0) return 0;
    ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(index), 0);
    return 1;
}

int AddChatLine(const uint8_t* line) {
    if (line == nullptr) return 0;
    // The mask is little-endian in bytes 4 and 5. strnlen bounds the text to the 86 bytes from
    // offset 8, so a line without a terminator is not read past its end.
    const uint16_t mask = uint16_t(line[kChatLineMask] | line[kChatLineMask + 1] << 8);
    const char* text = reinterpret_cast<const char*>(line + kChatLineText);
    const size_t length = strnlen(text, kChatLineTextWidth);
    return AddChatLine(std::string(text, length), mask);
}

int SendChatFromDialog(ui::Hwnd dialog, const char* text) {
    ChatSession* session = GetChatSession();
    // The result is 1 even when there is no session or no text and nothing is sent.
    if (session && text) session->SendChat(CheckedRecipients(dialog), text, true);
    return 1;
}

// ---- network wait window ----------------------------------------------------------------------

namespace {

// The chat panel, borrowed for as long as the wait window is up.
class NetworkWaitWindow final : public ui::DialogBase<NetworkWaitWindow, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        // The wait window is centred on the screen at 462 by 128, just larger than the panel it
        // holds.
        fw::CenterWindowOnScreen(Handle(), 462, 128, 0);
        const ui::Hwnd chat = AttachChatWindow(Handle());
        if (!chat) return true;
        // Countries from kCountryCount on are spectators. Mode 1 leaves a spectator's boxes all
        // checked and disabled, while mode 0 lets a player choose.
        const bool spectator = fw::GetPlayerCountry() >= rules::kCountryCount;
        msg::ChatSetMode::Send(chat, 1, spectator ? 1 : 0);
        ui::MoveWindow(chat, 0, 0, 456, 102, true);
        ui::ShowWindow(chat, ui::SW_SHOW);
        return true;
    }
    void OnDestroy() override {
        DetachChatWindow();
        // The world's handle is cleared only while it still names this window.
        if (Context().waitWindow == Handle()) Context().waitWindow = {};
    }
};

}  // namespace

ui::Hwnd CreateNetworkWaitWindow(ui::Hwnd owner) {
    // One at a time: the panel lives in whichever is up.
    if (const ui::Hwnd up = GetNetworkWaitWindow()) return up;
    RegisterShellDialogs();
    ShellWorld& world = CurrentShellWorld();
    world.waitWindow = NetworkWaitWindow::Open(world, owner, kNetworkWaitDialog);
    if (world.waitWindow) ui::ShowWindow(world.waitWindow, ui::SW_SHOW);
    return world.waitWindow;
}

ui::Hwnd GetNetworkWaitWindow() {
    const ui::Hwnd window = CurrentShellWorld().waitWindow;
    // A handle whose window no longer exists reads as null.
    return ui::IsWindow(window) ? window : ui::Hwnd{};
}

void CloseNetworkWaitWindow() {
    // Players, whose country is below kCountryCount, keep the window; only spectators lose it
    // here.
    if (fw::GetPlayerCountry() < rules::kCountryCount) return;
    DestroyNetworkWaitWindow();
}

void DestroyNetworkWaitWindow() {
    if (const ui::Hwnd w = GetNetworkWaitWindow()) ui::DestroyWindow(w);
    // The stored handle is cleared even when no live window was found.
    CurrentShellWorld().waitWindow = {};
}

}  // namespace zv::shell
