/*
 * Holds the shared helpers for the network set-up pages. They convert between UTF-8 literals and
 * the Shift-JIS text the controls use, map a page window to its session binding, and send page
 * changes to the container. They also build controls, check typed port and address text, and run
 * three modal entry dialogs. Bindings live in a static map keyed by the container's handle value,
 * and NetworkSetupOf walks up the parent chain to find one. The user name, session name and
 * participant names sit in function-local statics that the dialogs or the slot list write and the
 * Get functions read back.
 */
#include <arpa/inet.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "framework/ProcessState.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "netplay/SessionManager.h"
#include "platform/core/Sjis.h"
#include "platform/ui/CanvasConstants.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogObject.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "setup/NetworkPagesInternal.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"
#include "shell/WindowRegistry.h"
#include "shell/game/GameDocument.h"
#include "shell/game/WindowClasses.h"

namespace zv::setup {

namespace netpages {

// Page strings are written as UTF-8 literals but the controls take Shift-JIS, so every shown
// string goes through here.
std::string S(const char* utf8) { return core::Utf8ToSjis(utf8); }

namespace {

// Function-local static, so it is built on first use; an entry stays until UnbindNetworkSetup
// erases it.
std::map<std::uint64_t, NetworkSetupBinding>& Bindings() {
    static std::map<std::uint64_t, NetworkSetupBinding> bindings;
    return bindings;
}

// Six name slots, written by StoreParticipantName from the slot list (empty for a free slot) and
// read by GetLobbyPlayerName.
std::array<std::string, 6>& ParticipantNames() {
    static std::array<std::string, 6> names;
    return names;
}

}  // namespace

// Callers pass Shift-JIS text, as the controls use, while SetupMessageBox takes UTF-8, so the text
// is converted back here.
int Box(ui::Hwnd owner, const std::string& sjisText, std::uint32_t type) {
    return SetupMessageBox(owner, core::SjisToUtf8(sjisText).c_str(), type);
}

// Pages are children of the set-up container, so a page's parent is the window that takes the
// page-change messages.
ui::Hwnd ContainerOf(ui::Hwnd page) { return ui::GetParent(page); }

// Null when the binding found has no session, so every caller checks the pointer.
net::SessionManager* SessionOf(ui::Hwnd page) { return NetworkSetupOf(page).session; }

bool IsHostPage(ui::Hwnd page) {
    net::SessionManager* m = SessionOf(page);
    return m && m->IsHost();
}

// A host answers from the set-up file it chose, read through GetChosenSetupFile's out value. A
// client answers from what its session manager holds. With no session the answer is false.
bool NetworkFromSave(ui::Hwnd page) {
    net::SessionManager* m = SessionOf(page);
    if (m && m->IsHost()) {
        std::int32_t fromSave = 0;
        GetChosenSetupFile(true, &fromSave);
        return fromSave != 0;
    }
    return m && m->GetNetFromSave() != 0;
}

// The binding's own tables come first, and LiveTables is used only when the binding has none.
rules::TableDirectory* TablesOf(ui::Hwnd page) {
    if (rules::TableDirectory* t = NetworkSetupOf(page).tables) return t;
    return LiveTables();
}

// SendMessage runs the container's switch before returning; wParam names the page to show and
// lParam the page being left.
void NextPage(ui::Hwnd page, int newIndex, int oldIndex) {
    ui::SendMessage(ContainerOf(page), WM_SETUP_NEXT_PAGE, ui::WParam(newIndex), ui::LParam(oldIndex));
}

void PrevPage(ui::Hwnd page, int newIndex, int oldIndex) {
    ui::SendMessage(ContainerOf(page), WM_SETUP_PREV_PAGE, ui::WParam(newIndex), ui::LParam(oldIndex));
}

// A null control or font does nothing; the font pointer travels as WM_SETFONT's wParam with a zero
// lParam.
void SetFont(ui::Hwnd control, const ui::Font* font) {
    if (control && font) ui::SendMessage(control, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
}

ui::Hwnd CreateListBox(ui::Hwnd page, int id, int x, int y, int w, int h, const ui::Font* font) {
    // LBS_NOTIFY makes selection changes arrive as LBN_SELCHANGE commands, which the session page
    // uses to keep its chosen row.
    const ui::Hwnd list = fw::CreateListBoxCtl(page, id, x, y, w, h, ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER);
    SetFont(list, font);
    return list;
}

// The status lines name participants: an "&" in a name is shown, not taken for a mnemonic.
ui::Hwnd CreateStatus(ui::Hwnd page, int id, int x, int y, int w, int h, const ui::Font* font) {
    const ui::Hwnd status = ui::CreateWindowEx(
        0, "STATIC", "", ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_LEFT | ui::SS_NOPREFIX, x, y, w, h,
        page, id, nullptr, nullptr);
    SetFont(status, font);
    return status;
}

// AnswerWhiteLabel sets up the device context for white text and writes the reply value; 0 comes
// back if it writes none.
ui::LResult WhiteOnBlack(ui::WParam dc) {
    ui::LResult result = 0;
    AnswerWhiteLabel(dc, true, &result);
    return result;
}

std::string ListBoxText(ui::Hwnd list, int row) {
    // A row out of range gives a negative length, and the text comes back empty. Otherwise the
    // buffer is one longer for the terminator, and the resize cuts at the first zero. For example,
    // length 5 gives a 6-byte buffer and a 5-byte string.
    const auto n = ui::SendMessage(list, ui::LB_GETTEXTLEN, ui::WParam(row), 0);
    if (n < 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    ui::SendMessage(list, ui::LB_GETTEXT, ui::WParam(row), reinterpret_cast<ui::LParam>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

void StoreParticipantName(int slot, const std::string& name) {
    // Slots outside 0..5 are ignored. The name is cut on a character boundary by SjisCutLength to
    // fit kParticipantNameRow - 1 bytes.
    if (slot < 0 || slot >= 6) return;
    ParticipantNames()[static_cast<std::size_t>(slot)] =
        name.substr(0, core::SjisCutLength(name, kParticipantNameRow - 1));
}

}  // namespace netpages

using namespace netpages;

void BindNetworkSetup(ui::Hwnd container, const NetworkSetupBinding& binding) {
    // Binding the same container again replaces its earlier binding.
    Bindings()[container.value] = binding;
}

// Erasing a container that was never bound does nothing.
void UnbindNetworkSetup(ui::Hwnd container) { Bindings().erase(container.value); }

NetworkSetupBinding NetworkSetupOf(ui::Hwnd pageOrContainer) {
    // Starting at the given window and climbing its parents lets a page, a control on it or the
    // container itself find the container's binding.
    for (ui::Hwnd h = pageOrContainer; h; h = ui::GetParent(h)) {
        auto it = Bindings().find(h.value);
        if (it != Bindings().end()) return it->second;
    }
    // With no binding on the chain, one is made from the framework's session manager and the frame
    // window, and its other fields keep their defaults.
    NetworkSetupBinding program;
    program.session = fw::GetSessionManager();
    program.frame = shell::GetWindowOfKind(shell::WindowKind::FrameWnd);
    return program;
}

std::string GetLobbyPlayerName(int slot) {
    if (slot < 0 || slot >= 6) return {};
    return ParticipantNames()[static_cast<std::size_t>(slot)];
}

// The lookup starts at the main menu window, so a bound container above it wins over the
// program-wide session.
void LeaveSession() {
    if (net::SessionManager* m = NetworkSetupOf(GetMainMenuWindow()).session) m->Leave();
}

// ---- the address checks ----------------------------------------------------------------------

std::string CheckPortText(const std::string& text, std::uint16_t& port) {
    // Returns a UTF-8 message on error and an empty string on success; port is written only on
    // success. Five digits at most keeps value within unsigned. For example, "8080" gives 8080,
    // while "0" and "70000" fail the range check and " 80" and "+80" fail the digit check.
    const char* bad = "ポート番号は１～６５５３５の数字で入力してください。";
    if (text.empty() || text.size() > 5) return bad;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return bad;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) return bad;
    port = static_cast<std::uint16_t>(value);
    return {};
}

std::string CheckAddressText(const std::string& text, std::string& address) {
    // Spaces at both ends are dropped first. An empty entry is accepted and clears address.
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) {
        address.clear();
        return {};
    }
    // inet_pton takes only numeric forms, so localhost is mapped by hand. Any other host name
    // fails.
    if (t == "localhost") {
        address = "127.0.0.1";
        return {};
    }
    // Sixteen bytes hold an IPv6 address, the larger form. The parsed bytes are discarded and the
    // trimmed text is kept as typed.
    unsigned char buffer[16];
    if (inet_pton(AF_INET, t.c_str(), buffer) == 1 || inet_pton(AF_INET6, t.c_str(), buffer) == 1) {
        address = t;
        return {};
    }
    return "アドレスが正しくありません。数字のアドレス（例：192.168.0.2）を入力してください。";
}

// ---- dialogs ---------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kDialogStyle = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
constexpr std::uint32_t kEditStyle = ui::WS_BORDER | ui::WS_TABSTOP | ui::ES_AUTOHSCROLL;

// Seventeen spaces and a terminator; it stays all spaces, so GetDialogUserName gives an empty
// name, until a user-name dialog is accepted.
std::array<char, 18>& UserNameField() {
    static std::array<char, 18> field = [] {
        std::array<char, 18> f{};
        f.fill(' ');
        f[17] = '\0';
        return f;
    }();
    return field;
}

// Holds the session name from the last accepted create-session dialog.
std::string& SessionNameField() {
    static std::string name;
    return name;
}

std::string Trimmed(const char* text, std::size_t limit) {
    // Reads up to limit bytes or the first zero and drops trailing spaces only. For example, "ABC"
    // padded with spaces to 17 bytes comes back as "ABC".
    std::string t(text, strnlen(text, limit));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// At most `limit` bytes, never half a double-byte character: a lead byte whose trail byte is
// missing (a name cut elsewhere) goes too.
std::string CutName(const std::string& text, std::size_t limit) {
    std::string cut = text.substr(0, core::SjisCutLength(text, limit));
    std::size_t i = 0;
    // Stepping by whole characters from the start keeps a trail byte from being read as a lead
    // byte. For example, the bytes [A][lead] step 1 at i=0, then at i=1 the lead's trail would be
    // at 2 = size, so the cut keeps one byte.
    while (i < cut.size()) {
        const bool lead = core::IsSjisLeadByte(static_cast<unsigned char>(cut[i]));
        if (lead && i + 1 >= cut.size()) {
            cut.resize(i);
            break;
        }
        i += lead ? 2 : 1;
    }
    return cut;
}

void CentreOnScreen(ui::Hwnd dlg) {
    ui::Rect r{};
    ui::GetWindowRect(dlg, &r);
    // The window's current width and height are passed so the centring keeps its size.
    fw::CenterWindowOnScreen(dlg, r.right - r.left, r.bottom - r.top, 0);
}

// An entry dialog: `fill` puts the entries in place, `accept` checks and takes them (false
// keeps the dialog up after its message). OK ends it with 1, Cancel and closing with 0.
struct EntryDialog {
    // fill runs once on WM_INITDIALOG and accept runs on each OK.
    std::function<void(ui::Hwnd)> fill;
    std::function<bool(ui::Hwnd)> accept;
};

// The dialog window of an EntryDialog, which it gets with WM_INITDIALOG.
class EntryDialogWindow : public ui::DialogObject {
  public:
    using DialogObject::DialogObject;

    // Messages not handled return 0, leaving them to the dialog manager.
    intptr_t Dispatch(uint32_t msg, ui::WParam w, ui::LParam l) {
        switch (msg) {
            case ui::WM_INITDIALOG: return OnInitDialog(l);
            case ui::WM_COMMAND: return OnCommand(ui::LoWord(w));
            case ui::WM_CLOSE:
                End(0);
                return 1;
            default: return 0;
        }
    }

  private:
    intptr_t OnInitDialog(ui::LParam l) {
        // lParam is the EntryDialog passed to DialogBoxParam, a local of the caller that lives
        // while the modal loop runs. Returning 1 lets the dialog manager set the first focus.
        entry_ = reinterpret_cast<EntryDialog*>(l);
        if (entry_) entry_->fill(Handle());
        CentreOnScreen(Handle());
        return 1;
    }
    intptr_t OnCommand(int id) {
        // An accept that returns false has already shown its message, and the dialog stays open
        // for another try.
        if (id == ui::IDOK && entry_) {
            if (entry_->accept(Handle())) End(1);
            return 1;
        }
        if (id == ui::IDCANCEL) {
            End(0);
            return 1;
        }
        return 0;
    }

    EntryDialog* entry_ = nullptr;
};

intptr_t EntryDialogProc(ui::Hwnd dlg, uint32_t msg, ui::WParam w, ui::LParam l) {
    return ui::DialogObjectProc<EntryDialogWindow>(dlg, msg, w, l);
}

// Dialogs 1104 and 1102: one name, cut to `limit` bytes on a character boundary.
int RunNameDialog(ui::Hwnd parent, int number, const std::string& initial, std::size_t limit, std::string& result) {
    // The templates must be in the registry before DialogBoxParam looks up the dialog number.
    RegisterNetworkPageDialogs();
    EntryDialog d;
    // Both lambdas capture the caller's locals by reference; they run only inside the modal
    // DialogBoxParam below, while those locals exist.
    d.fill = [&](ui::Hwnd dlg) {
        ui::SetDlgItemText(dlg, kIdDialogEdit, CutName(initial, limit));
        // EM_LIMITTEXT caps typing at limit bytes, and the cut in accept still trims a final half
        // character.
        ui::SendDlgItemMessage(dlg, kIdDialogEdit, ui::EM_LIMITTEXT, limit, 0);
    };
    d.accept = [&](ui::Hwnd dlg) {
        // Never half a double-byte character: a lead byte at the limit ends the text before it.
        result = CutName(ui::GetDlgItemText(dlg, kIdDialogEdit), limit);
        // A name of only spaces counts as empty and keeps the dialog up.
        if (Trimmed(result.c_str(), result.size()).empty()) {
            Box(dlg, S("名前を入力してください。"));
            return false;
        }
        return true;
    };
    // Any end code but 1 gives 0: Cancel, closing, or a DialogBoxParam failure.
    return ui::DialogBoxParam(nullptr, number, parent, EntryDialogProc, reinterpret_cast<ui::LParam>(&d)) == 1 ? 1 : 0;
}

}  // namespace

// Sizes are in dialog units. Both name dialogs use kIdDialogEdit for their edit, so RunNameDialog
// reads a single id.
void RegisterNetworkPageDialogs() {
    auto& reg = ui::DialogRegistry::Global();
    const std::uint32_t button = ui::WS_TABSTOP;
    reg.Add(ui::MakeDialogTemplate(kUserNameDialog, "ユーザー名称", kDialogStyle, 180, 62,
                                   {{1300, "STATIC", "ユーザー名（全角８文字まで）", 8, 6, 164, 10, 0},
                                    {kIdDialogEdit, "EDIT", "", 8, 18, 164, 13, kEditStyle},
                                    {ui::IDOK, "BUTTON", "OK", 60, 40, 52, 14, button | ui::BS_DEFPUSHBUTTON},
                                    {ui::IDCANCEL, "BUTTON", "キャンセル", 118, 40, 54, 14, button}}));
    reg.Add(ui::MakeDialogTemplate(kCreateSessionDialog, "セッションの作成", kDialogStyle, 220, 62,
                                   {{1300, "STATIC", "セッション名", 8, 6, 204, 10, 0},
                                    {kIdDialogEdit, "EDIT", "", 8, 18, 204, 13, kEditStyle},
                                    {ui::IDOK, "BUTTON", "OK", 100, 40, 52, 14, button | ui::BS_DEFPUSHBUTTON},
                                    {ui::IDCANCEL, "BUTTON", "キャンセル", 158, 40, 54, 14, button}}));
    reg.Add(ui::MakeDialogTemplate(
        kAddressDialog, "接続先の指定", kDialogStyle, 220, 104,
        {{1300, "STATIC", "ホストのアドレス（ゲームを作るときは空欄）", 8, 6, 204, 10, 0},
         {kIdAddressEdit, "EDIT", "", 8, 18, 204, 13, kEditStyle},
         {1301, "STATIC", "ポート番号（１～６５５３５）", 8, 38, 204, 10, 0},
         {kIdPortEdit, "EDIT", "", 8, 50, 60, 13, kEditStyle},
         {ui::IDOK, "BUTTON", "OK", 100, 82, 52, 14, button | ui::BS_DEFPUSHBUTTON},
         {ui::IDCANCEL, "BUTTON", "キャンセル", 158, 82, 54, 14, button}}));
}

int ShowUserNameDialog(ui::Hwnd parent, char* name) {
    // The name may come from the log-on name, which has no such bound.
    const std::string start = name ? Trimmed(name, 18) : std::string();
    std::string result;
    // On OK the field is refilled with spaces, the name is copied in and ended right after it, and
    // byte 17 stays a terminator. On Cancel the field keeps its earlier value. In both cases all
    // 18 bytes are copied back to name, which must hold 18.
    const int ok = RunNameDialog(parent, kUserNameDialog, start, kDialogUserNameBytes, result);
    std::array<char, 18>& field = UserNameField();
    if (ok) {
        field.fill(' ');
        std::memcpy(field.data(), result.data(), result.size());
        field[result.size()] = '\0';
        field[17] = '\0';
    }
    if (name) std::memcpy(name, field.data(), field.size());
    return ok;
}

std::string GetDialogUserName() { return Trimmed(UserNameField().data(), 18); }

int ShowCreateSessionDialog(ui::Hwnd parent, const char* initialText) {
    std::string result;
    // A null initial text is offered as empty, and the stored session name changes only on OK.
    if (!RunNameDialog(parent, kCreateSessionDialog, initialText ? initialText : "", kSessionNameBytes, result)) return 0;
    SessionNameField() = result;
    return 1;
}

std::string GetSessionName() { return SessionNameField(); }

// address and port are both what the dialog shows first and where the result goes; a zero port
// shows an empty box.
int ShowAddressDialog(ui::Hwnd parent, std::string& address, std::uint16_t& port) {
    RegisterNetworkPageDialogs();
    EntryDialog d;
    d.fill = [&](ui::Hwnd dlg) {
        ui::SetDlgItemText(dlg, kIdAddressEdit, address);
        ui::SetDlgItemText(dlg, kIdPortEdit, port ? std::to_string(port) : std::string());
    };
    d.accept = [&](ui::Hwnd dlg) {
        std::string typedAddress;
        std::uint16_t typedPort = 0;
        // The address is checked first, so its message is the one shown when both entries are
        // wrong.
        std::string error = CheckAddressText(ui::GetDlgItemText(dlg, kIdAddressEdit), typedAddress);
        if (error.empty()) error = CheckPortText(ui::GetDlgItemText(dlg, kIdPortEdit), typedPort);
        if (!error.empty()) {
            Box(dlg, S(error.c_str()));
            return false;
        }
        // Both outputs change only when both checks pass.
        address = typedAddress;
        port = typedPort;
        return true;
    };
    return ui::DialogBoxParam(nullptr, kAddressDialog, parent, EntryDialogProc, reinterpret_cast<ui::LParam>(&d)) == 1 ? 1 : 0;
}

}  // namespace zv::setup
