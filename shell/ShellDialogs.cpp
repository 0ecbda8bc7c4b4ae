/*
 * Builds and runs the shell's small dialogs (version list, staff credits, in-game system menu,
 * transfer progress, editor about, name list), relays refresh messages to tool windows that are
 * shown, and provides debug tools: a communication log window, a test window, a frame-title
 * formatter and a host-address lookup. Each public entry point registers every dialog template
 * first, then runs the dialog modally or opens it modelessly with the current ShellWorld as
 * context. The only state shared between calls is the ShellWorld, which holds the debug services
 * and the log window's handle.
 */
#include "shell/ShellDialogs.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "framework/media/Application.h"
#include "framework/media/TimedMessageDialog.h"
#include "framework/media/VersionInfo.h"
#include "platform/core/Sjis.h"
#include "platform/ui/CanvasConstants.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/TableDirectory.h"
#include "shell/FrameCommands.h"
#include "shell/MessageTypes.h"
#include "shell/ShellTables.h"
#include "shell/ShellWorld.h"
#include "shell/WindowRegistry.h"

namespace zv::shell {

namespace {

using ui::DialogItem;
using ui::DialogTemplate;

// Shared by the captioned dialogs: a modal frame with a system menu and no sizing border, so
// CenterAtOwnSize can rely on the template's size.
constexpr uint32_t kDialogStyle = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
// The buttons carry only a tab stop; the OK buttons add BS_DEFPUSHBUTTON themselves so that Enter
// picks them.
constexpr uint32_t kButton = ui::WS_TABSTOP;

using zv::core::Sjis;

// A short alias so that each registration below fits on a few lines.
constexpr auto* Template = &ui::MakeDialogTemplate;

// Centres the dialog on the screen at its own size.
void CenterAtOwnSize(ui::Hwnd dlg) {
    // The window rectangle includes the frame, so the dialog is centred at its full outer size,
    // not at its client size.
    ui::Rect r{};
    ui::GetWindowRect(dlg, &r);
    fw::CenterWindowOnScreen(dlg, r.right - r.left, r.bottom - r.top, 0);
}

const char* const kStaffText =
    "企画・ルール  ZV6 開発チーム\n"
    "プログラム  ZV6 開発チーム\n"
    "グラフィック・音楽  ZV6 開発チーム\n"
    "テスト  ZV6 テストプレイヤーの皆さん";

const char* const kNameListText =
    "この部隊名は、ZV6 を作った仲間たちの合言葉です。\n"
    "地図を描いた人、兵器を調べた人、\n"
    "何度も負けて遊び方を考えた人、\n"
    "そして今これを見ているあなたに感謝します。";

}  // namespace

// Called at the start of every entry point below, so no dialog relies on an earlier registration;
// the last two templates have no controls.
void RegisterShellDialogs() {
    auto& reg = ui::DialogRegistry::Global();
    // The notice line is nearly as wide as the list: the dialog leaves it room to its sides.
    reg.Add(Template(kVersionDialog, "バージョン情報", kDialogStyle, 270, 190,
                     {{kIdVersionTitle, "STATIC", kGameTitle, 8, 4, 254, 16, ui::SS_CENTER},
                      {kIdVersionNotice, "STATIC", kVersionNotice, 8, 22, 254, 10, ui::SS_CENTER},
                      {kIdVersionList, "SysListView32", "", 8, 36, 254, 130,
                       ui::LVS_REPORT | ui::LVS_NOSORTHEADER | ui::LVS_SINGLESEL | ui::WS_BORDER},
                      {kIdStaffButton, "BUTTON", "スタッフ", 8, 172, 56, 14, kButton},
                      {ui::IDOK, "BUTTON", "OK", 206, 172, 56, 14,
                       kButton | ui::BS_DEFPUSHBUTTON}}));
    // Item 1400 is the only static here and is never addressed by code, so a plain number serves
    // as its id.
    reg.Add(Template(kStaffDialog, "スタッフ", kDialogStyle, 200, 80,
                     {{1400, "STATIC", kStaffText, 10, 8, 180, 44, 0},
                      {ui::IDOK, "BUTTON", "OK", 72, 58, 56, 14, kButton | ui::BS_DEFPUSHBUTTON}}));
    reg.Add(Template(kSystemMenuDialog, "システム", kDialogStyle, 120, 104,
                     {{kIdSystemReturnToTitle, "BUTTON", "タイトルに戻る", 10, 8, 100, 14, kButton},
                      {kIdSystemSave, "BUTTON", "セーブ", 10, 26, 100, 14, kButton},
                      {kIdSystemVersion, "BUTTON", "バージョン情報", 10, 44, 100, 14, kButton},
                      {kIdSystemQuit, "BUTTON", "ゲーム終了", 10, 62, 100, 14, kButton},
                      {ui::IDCANCEL, "BUTTON", "キャンセル", 10, 82, 100, 14, kButton}}));
    // The two progress templates differ only in their label, and both use kIdProgressBar, so one
    // routine can drive the bar in either box.
    reg.Add(Template(kReceiveProgressDialog, "", ui::WS_POPUP | ui::WS_BORDER, 160, 40,
                     {{1401, "STATIC", "データ受信中", 8, 6, 144, 10, ui::SS_CENTER},
                      {kIdProgressBar, "msctls_progress32", "", 8, 20, 144, 12, ui::WS_BORDER}}));
    reg.Add(Template(kSendProgressDialog, "", ui::WS_POPUP | ui::WS_BORDER, 160, 40,
                     {{1401, "STATIC", "データ送信中", 8, 6, 144, 10, ui::SS_CENTER},
                      {kIdProgressBar, "msctls_progress32", "", 8, 20, 144, 12, ui::WS_BORDER}}));
    reg.Add(Template(kEditorAboutDialog, "この製品について", kDialogStyle, 180, 70,
                     {{kIdAboutText, "STATIC", "", 10, 8, 160, 34, ui::SS_CENTER},
                      {ui::IDCANCEL, "BUTTON", "閉じる", 62, 48, 56, 14, kButton}}));
    reg.Add(Template(kSmallInfoDialog, "ZV6 の仲間たち", kDialogStyle, 220, 80,
                     {{kIdNameList, "STATIC", kNameListText, 10, 8, 200, 44, 0},
                      {ui::IDOK, "BUTTON", "OK", 82, 58, 56, 14, kButton | ui::BS_DEFPUSHBUTTON}}));
    reg.Add(Template(kPictureDialog, "", ui::WS_POPUP, 160, 120, {}));
    reg.Add(Template(kNetworkWaitDialog, "チャット", ui::WS_POPUP | ui::WS_CAPTION, 300, 70, {}));
}

// ---- version and staff ------------------------------------------------------------------------

void FillVersionList(ui::Hwnd dialog) {
    // The dialog may lack the list control, for instance with a different template; in that case
    // nothing is filled.
    const ui::Hwnd list = ui::GetDlgItem(dialog, kIdVersionList);
    if (!list) return;
    ui::Rect client{};
    ui::GetClientRect(list, &client);
    // Each header is converted to Shift-JIS and kept alive in `text` until the ANSI insert message
    // has returned.
    auto column = [&](int index, const char* utf8, int width) {
        std::string text = Sjis(utf8);
        ui::LvColumn c;
        c.mask = ui::LVCF_TEXT | ui::LVCF_WIDTH | ui::LVCF_SUBITEM;
        c.cx = width;
        c.pszText = text.data();
        c.iSubItem = index;
        ui::SendMessage(list, ui::LVM_INSERTCOLUMNA, ui::WParam(index),
                        reinterpret_cast<ui::LParam>(&c));
    };
    column(0, "名称", 158);
    // The version column takes whatever width the name column leaves: with a client width of 254
    // it gets 96, and it is never negative.
    column(1, "バージョン", std::max(0, client.right - client.left - 158));

    int row = 0;
    // The texts are copied because the list-view structures take non-const pointers; the subitem
    // text is set on the index that the insert returns, not on `row`.
    auto add = [&](const std::string& name, const std::string& version) {
        std::string n = name;
        std::string v = version;
        ui::LvItem item;
        item.mask = ui::LVIF_TEXT;
        item.iItem = row;
        item.pszText = n.data();
        const auto at = ui::SendMessage(list, ui::LVM_INSERTITEMA, 0,
                                        reinterpret_cast<ui::LParam>(&item));
        ui::LvItem sub;
        sub.iSubItem = 1;
        sub.pszText = v.data();
        ui::SendMessage(list, ui::LVM_SETITEMTEXTA, ui::WParam(at), reinterpret_cast<ui::LParam>(&sub));
        ++row;
    };
    auto fileVersion = [](const char* path) -> std::string {
        fw::VersionInfo info(path);
        const char* v = info.GetString(fw::kVersionFileVersion);
        return v ? v : "";
    };
    // A null path asks VersionInfo for the running program's own file; a missing string shows as
    // an empty cell.
    add("ZV6.EXE", fileVersion(nullptr));
    const fw::ResourceLibraryHandle library = fw::GetLibRHandle();
    // Without a resource library handle, the library row keeps an empty version.
    add("HVLIBR.DLL", library ? fileVersion(library->fileName.c_str()) : "");
    struct Row {
        const char* name;
        rules::TableId table;
    };
    const Row rows[] = {
        {"兵器種類データ", rules::TableId::UnitKind}, {"武器データ", rules::TableId::WeaponKd},
        {"移動データ", rules::TableId::MvcostKd},     {"防御データ", rules::TableId::DefencDk},
        {"兵器データ", rules::TableId::UnitInfo},     {"兵器行動データ", rules::TableId::ActionKd},
        {"地形種類データ", rules::TableId::LandKind}, {"建物種類データ", rules::TableId::SiteKind},
    };
    for (const Row& r : rows) {
        // Seven '0' characters plus a terminator are shown when no tables are loaded, so every row
        // still gets a version.
        char id[8] = {'0', '0', '0', '0', '0', '0', '0', '\0'};
        if (rules::TableDirectory* tables = GetShellTables()) {
            // All eight bytes of the table entry's id are copied, and the last one is forced to a
            // terminator; the version column shows the id from its third character on, so seven
            // characters show as five.
            std::memcpy(id, tables->GetEntry(r.table).id, sizeof id);
            id[7] = '\0';
        }
        add(Sjis(r.name), std::string(id + 2));
    }
}

namespace {

// A dialog that only closes: OK or Cancel (and the close box) end it with 1.
class StaffDialog final : public ui::DialogBase<StaffDialog, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        CenterAtOwnSize(Handle());
        return true;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == ui::IDOK || id == ui::IDCANCEL) End(1);
    }
    void OnClose() override { End(1); }
};

class VersionDialog final : public ui::DialogBase<VersionDialog, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    // The font lives in an optional member so that the title control can keep using it until the
    // dialog object itself is gone.
    bool OnInit() override {
        // The title in the game's heavy type; the dialog outlives its controls, so the title
        // keeps its face to the end.
        titleFont_ = fw::CreateJapaneseFont(20, 0, 1);
        ui::SendMessage(Item(kIdVersionTitle), ui::WM_SETFONT,
                        reinterpret_cast<ui::WParam>(&*titleFont_), 0);
        FillVersionList(Handle());
        CenterAtOwnSize(Handle());
        return true;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        switch (id) {
            case ui::IDOK:
            case ui::IDCANCEL:
                End(1);
                break;
            case kIdStaffButton:
                // The staff box runs modally with this dialog as its owner; when it ends, the
                // version dialog stays open.
                StaffDialog::Run(Context(), Handle(), kStaffDialog);
                break;
            default:
                // Other ids, such as notifications from the list control, go to the base class's
                // default handling.
                Default();
                break;
        }
    }
    void OnClose() override { End(1); }

    std::optional<ui::Font> titleFont_;
};

// The hidden progress box of a data transfer: it only centres itself.
class ProgressDialog final : public ui::DialogBase<ProgressDialog, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        CenterAtOwnSize(Handle());
        return true;
    }
};

// The in-game system menu: the dialog holds the mouse, and a release over a button chooses it.
class SystemMenuDialog final : public ui::DialogBase<SystemMenuDialog, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    // Capturing the mouse sends every button release to the dialog, even one over a child button
    // or outside the dialog, and OnLButtonUp turns it into a choice.
    bool OnInit() override {
        CenterAtOwnSize(Handle());
        ui::SetCapture(Handle());
        return true;
    }
    void OnDestroy() override {
        // Capture is released only while this dialog still holds it, so capture taken by another
        // window is left alone.
        if (ui::GetCapture() == Handle()) ui::ReleaseCapture();
    }
    void OnLButtonUp(ui::Point at, uint32_t) override {
        // A release over empty dialog area returns the dialog itself, and a release outside
        // returns no window; neither chooses anything.
        const ui::Hwnd child = ui::ChildWindowFromPoint(Handle(), at);
        if (child && child != Handle()) {
            // The release is sent as a command carrying the child's id, so mouse releases and
            // ordinary button clicks end up in the same OnCommand.
            ui::SendMessage(Handle(), ui::WM_COMMAND, ui::WParam(ui::GetDlgCtrlID(child)), 0);
        }
    }
    // The dialog's result is a frame command number (return to title, save, about, quit) or
    // IDCANCEL, which the caller receives from Run.
    void OnCommand(int id, int, ui::Hwnd) override {
        intptr_t result = 0;
        switch (id) {
            case kIdSystemReturnToTitle:
                result = kCmdReturnToTitle;
                break;
            case kIdSystemSave:
                result = kCmdSaveGame;
                break;
            case kIdSystemVersion:
                result = kCmdAbout;
                break;
            case kIdSystemQuit:
                result = kCmdQuit;
                break;
            case ui::IDCANCEL:
                result = ui::IDCANCEL;
                break;
            default:
                Default();
                return;
        }
        End(result);
    }
};

class EditorAboutDialog final : public ui::DialogBase<EditorAboutDialog, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        ui::SetDlgItemText(Handle(), kIdAboutText,
                           Sjis("ZV6 マップエディタ\r\nVer 0.00\r\n(C) ZV6 開発チーム"));
        CenterAtOwnSize(Handle());
        return true;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id != ui::IDCANCEL) {
            Default();
            return;
        }
        End(1);
    }
    void OnClose() override { End(1); }
    // A right-click anywhere on the dialog closes it as well, just like the close button.
    void OnRButtonDown(ui::Point, uint32_t) override { End(1); }
};

class SmallInfoDialog final : public ui::DialogBase<SmallInfoDialog, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    // The dialog manager puts the focus where it likes.
    bool OnInit() override { return false; }
    // Only OK ends this box; it has no OnClose override, so the close box goes to the base class.
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == ui::IDOK) End(1);
    }
};

}  // namespace

// The staff, version and editor-about entry points return 1 whatever the dialog's result; the
// system menu and name list pass that result on.
int ShowStaffDialog(ui::Hwnd owner) {
    RegisterShellDialogs();
    StaffDialog::Run(CurrentShellWorld(), owner, kStaffDialog);
    return 1;
}

int ShowVersionDialog(ui::Hwnd owner) {
    RegisterShellDialogs();
    VersionDialog::Run(CurrentShellWorld(), owner, kVersionDialog);
    return 1;
}

ui::Hwnd OpenVersionDialog(ui::Hwnd owner) {
    RegisterShellDialogs();
    return VersionDialog::Open(CurrentShellWorld(), owner, kVersionDialog);
}

// ---- progress, system menu, about, names ------------------------------------------------------

namespace {
// The box is opened modelessly and hidden at once, and the caller decides when to show it; a
// failed open returns a null handle.
ui::Hwnd CreateProgressDialog(ui::Hwnd owner, int number) {
    RegisterShellDialogs();
    const ui::Hwnd dlg = ProgressDialog::Open(CurrentShellWorld(), owner, number);
    if (dlg) ui::ShowWindow(dlg, ui::SW_HIDE);
    return dlg;
}
}  // namespace

ui::Hwnd CreateReceiveProgressDialog(ui::Hwnd owner) {
    return CreateProgressDialog(owner, kReceiveProgressDialog);
}
ui::Hwnd CreateSendProgressDialog(ui::Hwnd owner) {
    return CreateProgressDialog(owner, kSendProgressDialog);
}

intptr_t ShowSystemMenuDialog(ui::Hwnd owner) {
    RegisterShellDialogs();
    return SystemMenuDialog::Run(CurrentShellWorld(), owner, kSystemMenuDialog);
}

int ShowEditorAboutDialog(ui::Hwnd owner) {
    RegisterShellDialogs();
    EditorAboutDialog::Run(CurrentShellWorld(), owner, kEditorAboutDialog);
    return 1;
}

ui::Hwnd OpenEditorAboutDialog(ui::Hwnd owner) {
    RegisterShellDialogs();
    return EditorAboutDialog::Open(CurrentShellWorld(), owner, kEditorAboutDialog);
}

intptr_t ShowSmallInfoDialog(ui::Hwnd owner) {
    RegisterShellDialogs();
    return SmallInfoDialog::Run(CurrentShellWorld(), owner, kSmallInfoDialog);
}

// ---- notifications ----------------------------------------------------------------------------

namespace {
// Returns 0 without sending anything when the kind has no window or its window is hidden;
// otherwise it returns the message's own result.
template <typename Message, typename... Values>
intptr_t NotifyIfShown(WindowKind kind, Values... values) {
    const ui::Hwnd window = GetWindowOfKind(kind);
    if (!window || !ui::IsWindowVisible(window)) return 0;
    return Message::Send(window, values...);
}
}  // namespace

intptr_t NotifySiteListWindow() {
    return NotifyIfShown<msg::SiteInfoRefresh>(WindowKind::SiteListWnd);
}
intptr_t NotifyCampInfoWindow() {
    return NotifyIfShown<msg::CampInfoRefresh>(WindowKind::CampInfoWnd);
}
intptr_t NotifyTroopNumListWindow() {
    return NotifyIfShown<msg::TroopNumRefresh>(WindowKind::TroopNumListWnd);
}
intptr_t NotifyHqWindow(uintptr_t wParam, int16_t a, int16_t b) {
    // The two values are passed as a pointer to a local array, so they are only valid for the
    // duration of the Send call.
    const int16_t values[2] = {a, b};
    return NotifyIfShown<msg::HqViewRect>(WindowKind::HqWnd, int(wParam), &values[0]);
}

// Kinds 1, 2, 4 and 8 select a band, and 15 uses the same band as 8; any other kind, column or row
// returns 0 and leaves the outputs untouched.
int LookupPanelLayout(int kind, int column, int row, ui::Point* position, ui::Size* size) {
    int k = 0;
    switch (kind) {
        case 1: k = 0; break;
        case 2: k = 1; break;
        case 4: k = 2; break;
        case 8:
        case 15: k = 3; break;
        default: return 0;
    }
    if (column < 1 || column > 3 || row < 1 || row > 2) return 0;
    // The bands of the information back picture (256, 110, 94 and 64 wide, 60 high), laid in
    // three columns and two rows.
    struct Entry {
        ui::Point position;
        ui::Size size;
    };
    static const int kWidths[4] = {256, 110, 94, 64};
    const int w = kWidths[k];
    // Columns are spaced by the band width plus 4, and rows by 64. For example, kind 2, column 3,
    // row 2 gives width 110, position (228, 64) and size 110 × 60.
    const Entry e{{(column - 1) * (w + 4), (row - 1) * 64}, {w, 60}};
    // Either output pointer may be null when the caller needs only the position or only the size.
    if (position) *position = e.position;
    if (size) *size = e.size;
    return 1;
}

// ---- debug facilities -------------------------------------------------------------------------

namespace {

constexpr int kCommDebugList = 100;

// The communication debug window: a list of lines in its own face.
class CommDebugWindow final : public ui::WindowBase<CommDebugWindow, ShellWorld> {
  public:
    static constexpr ui::WindowDesc kDesc{.className = "COMMDEBUG",
                                          .cursor = ui::IDC_ARROW,
                                          .hasBackground = true,
                                          .background = ui::Rgb(128, 128, 128),
                                          .style = ui::WS_OVERLAPPEDWINDOW};
    using WindowBase::WindowBase;

    const ui::Font* Font() const { return font_ ? &*font_ : nullptr; }

  private:
    // Creation still succeeds when the list cannot be made: the posted WM_CLOSE closes the window
    // afterwards, and CommDebugPrintf finds no list in the meantime.
    bool OnCreate() override {
        const uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_VSCROLL | ui::WS_HSCROLL |
                               ui::LBS_HASSTRINGS | ui::LBS_USETABSTOPS | ui::LBS_EXTENDEDSEL |
                               ui::LBS_NOINTEGRALHEIGHT;
        const ui::Hwnd list = ui::CreateWindowEx(0, "LISTBOX", "", style, 0, 0, 10, 10, Handle(),
                                                 kCommDebugList, nullptr, nullptr);
        if (!list) {
            ui::PostMessage(Handle(), ui::WM_CLOSE, 0, 0);
            return true;
        }
        ui::SendMessage(list, ui::LB_RESETCONTENT, 0, 0);
        // The font is kept in a member because the list box keeps using it after this call
        // returns; OnDestroy detaches it from the list.
        font_ = fw::CreateJapaneseFont(12, 1, 0);
        ui::SendMessage(list, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(&*font_), 0);
        return true;
    }
    void OnSize(uint32_t type, ui::Size client) override {
        // A minimised window reports a zero client size, and resizing the list to that size would
        // collapse it.
        if (type == ui::SIZE_MINIMIZED) return;
        if (ui::Hwnd list = ui::GetDlgItem(Handle(), kCommDebugList)) {
            ui::MoveWindow(list, 0, 0, client.cx, client.cy, true);
            ui::ShowWindow(list, ui::SW_SHOW);
        }
    }
    void OnLButtonDown(ui::Point, uint32_t) override {
        ui::MessageBox(Handle(), "TEST", Sjis(kGameTitle), ui::MB_OK);
    }
    void OnDestroy() override {
        if (ui::Hwnd list = ui::GetDlgItem(Handle(), kCommDebugList)) {
            ui::SendMessage(list, ui::WM_SETFONT, 0, 0);
        }
        // The world's handle is cleared only if it still names this window, so a newer log window
        // registered in the meantime is kept.
        if (Context().commDebug == Handle()) Context().commDebug = {};
    }

    std::optional<ui::Font> font_;
};

// Shows the program's company name and product version.
class TestWindow final : public ui::WindowBase<TestWindow> {
  public:
    static constexpr ui::WindowDesc kDesc{.className = "TEST",
                                          .cursor = ui::IDC_ARROW,
                                          .hasBackground = true,
                                          .background = ui::Rgb(255, 255, 255),
                                          .style = ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE};
    using WindowBase::WindowBase;

  private:
    void OnPaint(ui::Canvas& canvas, const ui::Rect&) override {
        fw::VersionInfo info(nullptr);
        const char* company = info.GetString(fw::kVersionCompanyName);
        canvas.TextOut(0, 0, company ? company : "");
        const char* product = info.GetString(fw::kVersionProductVersion);
        canvas.TextOut(0, 32, product ? product : "");
    }
};

}  // namespace

void SetDebugCheckServices(const DebugCheckServices& services) {
    CurrentShellWorld().debugServices = services;
}

void RunDebugCheck() {
    // The services are copied first, so the callbacks run even if they replace the world's
    // services during the call.
    const DebugCheckServices services = CurrentShellWorld().debugServices;
    if (services.allianceConclude) services.allianceConclude(1);
    const ui::Hwnd main = GetWindowOfKind(WindowKind::FrameWnd);
    // With no approve callback the check counts as declined, and no message is shown.
    const bool approved = services.approve ? services.approve(main, "TEST") : false;
    if (approved) {
        char text[256] = {};
        // Library text 5 is shown for 3000 with the frame window as owner, and only after
        // approval.
        fw::LoadLibraryText(5, text, sizeof text);
        fw::ShowTimedMessageDialog(main, text, nullptr, nullptr, 3000);
    }
}

int CreateCommDebugWindow(void* /*instance*/) {
    ShellWorld& world = CurrentShellWorld();
    const ui::Hwnd window =
        CommDebugWindow::Create(world, {}, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, Sjis("通信デバッグ"));
    // The handle is stored even when creation fails, so a stale or null handle is possible;
    // GetCommDebugWindow checks it with IsWindow.
    world.commDebug = window;
    if (!window) return 0;
    ui::ShowWindow(window, ui::SW_SHOW);
    return ui::IsWindow(window) ? 1 : 0;
}

ui::Hwnd GetCommDebugWindow() {
    const ui::Hwnd window = CurrentShellWorld().commDebug;
    // A handle whose window has been destroyed reads as null, so callers never send to a dead
    // window.
    return ui::IsWindow(window) ? window : ui::Hwnd{};
}

void CommDebugPrintf(const char* format, ...) {
    const ui::Hwnd window = GetCommDebugWindow();
    const ui::Hwnd list = ui::GetDlgItem(window, kCommDebugList);
    // With no log window or no list, the call does nothing, not even formatting the text.
    if (!list || format == nullptr) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Lines longer than 1023 bytes are cut off by vsnprintf.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const auto index = ui::SendMessage(list, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(text));
    if (ui::Canvas* dc = ui::GetDC(list)) {
        const CommDebugWindow* debug = CommDebugWindow::Of(window);
        // Measuring with the list's own font keeps the computed width in line with how the text is
        // drawn.
        if (debug && debug->Font()) dc->SelectFont(*debug->Font());
        const int width = dc->GetTextExtent(text).cx + 32;
        ui::ReleaseDC(list, dc);
        // The horizontal extent only grows: it is set to the widest line so far plus 32 pixels, so
        // the scroll bar reaches the end of the longest line.
        if (width > ui::SendMessage(list, ui::LB_GETHORIZONTALEXTENT, 0, 0)) {
            ui::SendMessage(list, ui::LB_SETHORIZONTALEXTENT, ui::WParam(width), 0);
        }
    }
    // Moving the caret to the new line keeps the latest entry in view as lines are added.
    ui::SendMessage(list, ui::LB_SETCARETINDEX, ui::WParam(index), 0);
}

int CreateTestWindow(void* /*instance*/, ui::Hwnd owner) {
    // The window is 640 × 480 at (0, 0); 1 is returned if it was created, and the instance
    // argument is not used.
    return TestWindow::Create(owner, 0, 0, 0, 640, 480, "TEST") ? 1 : 0;
}

void SetFrameTitleFormatted(const char* format, ...) {
    if (format == nullptr) return;
    char text[513];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The formatted text can be up to 512 bytes, and SjisCutLength chooses where within that limit
    // the title ends.
    text[core::SjisCutLength(text, 512)] = '\0';
    // Without a frame window, the formatted title is simply dropped.
    if (const ui::Hwnd frame = GetWindowOfKind(WindowKind::FrameWnd)) ui::SetWindowText(frame, text);
}

int ShowHostAddresses(const char* hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Only IPv4 addresses are asked for; a null host name is passed on as an empty string.
    const int error = ::getaddrinfo(hostName ? hostName : "", nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "gethostbyname failed: %d", error);
        ui::MessageBox({}, text, "IP Address", ui::MB_OK);
        return 0;
    }
    // Each address found gets its own message box, one after another.
    for (addrinfo* a = found; a; a = a->ai_next) {
        char address[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        ::inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
        char text[128];
        std::snprintf(text, sizeof text, "IP address is: '%s'", address);
        ui::MessageBox({}, text, "IP Address", ui::MB_OK);
    }
    ::freeaddrinfo(found);
    // 0 is returned both when lookup fails and when addresses are shown; the result only comes
    // through the message boxes.
    return 0;
}

}  // namespace zv::shell
