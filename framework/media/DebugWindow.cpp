/*
 * Runs the debug window: a top-level window of its own class whose client area is a single list of
 * text lines, fed by Print and SetLine through AddLine. Open registers the class and creates the
 * window with this object as the create parameter; Proc stores that pointer at WM_CREATE and
 * passes every later message to Dispatch, which sends each kind to its handler. Unless kept_ is
 * set, the object deletes itself when its window is destroyed, so Close and the destructor both
 * take care not to delete it twice. AskDebugInput shows a small modal input box and keeps the last
 * accepted line in input_.
 */
#include "framework/media/DebugWindow.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "framework/media/Application.h"
#include "framework/media/DebugList.h"
#include "platform/core/Sjis.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"

namespace zv::fw {

namespace {

constexpr uintptr_t kCloseTimer = 1;
constexpr uint32_t kListStyle = 0x51300DC0;
constexpr const char* kInputClass = "ZvDebugInput";
constexpr int kInputEditId = 1014;

// Builds a name from the UTC day, hour, minute and second with no separators; for day 5 at
// 03:07:09 it gives "DEBUGWIN5379". It is used both as the class name and as the default title.
std::string Stamped() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "DEBUGWIN%d%d%d%d", t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

// The input box: one line typed into it, OK (Enter) or Cancel (Escape).
struct InputBox {
    // The line typed so far, in bytes; double-byte characters take two.
    std::string text;
    int result = -1;  // -1 while open
};

// The input box's window; the box it fills outlives the window.
class InputBoxWindow final : public ui::WindowBase<InputBoxWindow, InputBox> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kInputClass,
        .hasBackground = true,
        .background = ui::Rgb(192, 192, 192),
        .style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_DLGFRAME | ui::WS_VISIBLE};
    using WindowBase::WindowBase;

  private:
    // Typed characters below 0x20 are dropped. A character is appended only while the text is
    // shorter than kDebugInputSize - 1, so a copy into a kDebugInputSize buffer still fits with
    // its terminator.
    void OnChar(uint32_t code, uint32_t /*flags*/) override {
        std::string& text = Context().text;
        if (code == ui::VK_BACK) {
            // Back over a whole character, never half of a double-byte one.
            std::size_t keep = 0;
            // Walks forward one character at a time and stops at the start of the last one. For a
            // one-byte "a" followed by a two-byte character (size 3), keep moves to 1, then 1 + 2
            // >= 3 stops it, and resize(1) removes both bytes. Empty text stays empty.
            while (keep < text.size()) {
                const std::size_t step = core::IsSjisLeadByte(uint8_t(text[keep])) ? 2 : 1;
                if (keep + step >= text.size()) break;
                keep += step;
            }
            text.resize(keep);
        } else if (code >= 0x20 && text.size() < std::size_t(kDebugInputSize - 1)) {
            text.push_back(char(code));
        }
        ui::InvalidateRect(Handle(), nullptr, true);
    }
    void OnKeyDown(uint32_t key, uint32_t /*flags*/) override {
        if (key == ui::VK_RETURN) ui::SendMessage(Handle(), ui::WM_COMMAND, ui::IDOK, 0);
        if (key == ui::VK_ESCAPE) ui::SendMessage(Handle(), ui::WM_COMMAND, ui::IDCANCEL, 0);
    }
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        // Sets result to 1 for OK and 0 for Cancel. Either value ends the modal loop in
        // AskDebugInput, which waits while result is negative.
        if (id == ui::IDOK || id == ui::IDCANCEL) Context().result = id == ui::IDOK;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam /*w*/, ui::LParam /*l*/) override {
        // The close box cancels; the window stays until the loop that waits on it takes it down.
        if (msg != ui::WM_CLOSE) return Default();
        Context().result = 0;
        return 0;
    }
    // Paints a white field inset 8 pixels from the left, top and right edges and 20 pixels high,
    // then draws the text inside it with no background.
    void OnPaint(ui::Canvas& canvas, const ui::Rect& /*dirty*/) override {
        ui::Rect c;
        ui::GetClientRect(Handle(), &c);
        const ui::Rect edit{8, 8, c.right - 8, 8 + 20};
        canvas.FillSolid(edit, ui::Rgb(255, 255, 255));
        canvas.SetBkMode(ui::TRANSPARENT);
        canvas.TextOut(edit.left + 2, edit.top + 3, Context().text);
    }
};

}  // namespace

// Zero-fills the buffer, so input_ holds an empty string until an input is accepted.
DebugWindow::DebugWindow() : input_(new char[kDebugInputSize]()) {}

DebugWindow::~DebugWindow() {
    // If the window still exists, the object is being deleted directly rather than through
    // OnDestroy.
    if (ui::IsWindow(window_)) {
        // Detach first: the window's destruction must not delete this object again.
        ui::SetWindowLongPtr(window_, ui::GWLP_USERDATA, 0);
        ui::DestroyWindow(window_);
    }
    window_ = {};
    // Each object registers its own class in Open, so it unregisters that class here once its
    // window is gone.
    if (!className_.empty()) ui::UnregisterClass(className_);
}

int DebugWindow::Open(const char* title, ui::Hwnd parent, int showCommand, int topmost,
                      uint32_t closeAfterMs, int x, int y, int width, int height) {
    // With no instance, the other Open falls back to the running application's instance.
    return Open(nullptr, title, parent, showCommand, topmost, closeAfterMs, x, y, width, height);
}

int DebugWindow::Open(const AppInstance* instance, const char* title, ui::Hwnd parent,
                      int showCommand, int topmost, uint32_t closeAfterMs, int x, int y, int width,
                      int height) {
    if (instance) {
        instance_ = *instance;
    } else if (Application* app = GetApplication()) {
        instance_ = app->GetInstance();
    }
    // The class is registered only once per object. A later Open reuses the same name and
    // procedure.
    if (className_.empty()) {
        className_ = Stamped();
        ui::WindowClass wc;
        wc.name = className_;
        wc.proc = &DebugWindow::Proc;
        wc.hasBackground = true;
        wc.background = ui::Rgb(128, 128, 128);  // the stock grey brush
        ui::RegisterClass(wc);
    }
    title_ = title ? title : Stamped();
    // Passing this as the create parameter is what lets Proc find the object at WM_CREATE, before
    // anything is stored in the window.
    ui::Hwnd w =
        ui::CreateWindowEx(topmost ? ui::WS_EX_TOPMOST : 0, className_, title_,
                           ui::WS_OVERLAPPEDWINDOW, x, y, width, height, parent, 0, nullptr, this);
    // Returns 0 and leaves window_ unchanged when creation fails. On success it returns 1.
    if (!w) return 0;
    window_ = w;
    ui::ShowWindow(w, showCommand);
    ui::UpdateWindow(w);
    // A nonzero delay arms a one-shot close: Dispatch kills the timer and destroys the window when
    // it fires.
    if (closeAfterMs != 0) {
        ui::SetTimer(w, kCloseTimer, closeAfterMs);
        timer_ = 1;
    }
    return 1;
}

ui::LResult DebugWindow::Proc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    auto* self = reinterpret_cast<DebugWindow*>(ui::GetWindowLongPtr(h, ui::GWLP_USERDATA));
    if (msg == ui::WM_CREATE) {
        // The object that opens the window comes with it; it is kept once, here.
        self = static_cast<DebugWindow*>(reinterpret_cast<const ui::CreateStruct*>(l)->createParams);
        ui::SetWindowLongPtr(h, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(self));
    }
    // Messages that arrive before WM_CREATE, or after the pointer has been cleared, go to default
    // handling.
    if (!self) return ui::DefWindowProc(h, msg, w, l);
    return self->Dispatch(h, msg, w, l);
}

ui::LResult DebugWindow::Dispatch(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    switch (msg) {
        case ui::WM_CREATE:
            OnCreate(h);
            return 0;
        case ui::WM_SIZE:
            // A minimized window reports a zero size, so the list is left at its last size.
            if (w != ui::SIZE_MINIMIZED) OnSize(ui::LoWord(static_cast<uintptr_t>(l)), ui::HiWord(static_cast<uintptr_t>(l)));
            break;
        case ui::WM_SYSCOMMAND:
            if (OnSysCommand(ui::LoWord(w))) return 0;
            break;
        case ui::WM_TIMER:
            if (w == kCloseTimer) {
                // Killed before the window goes, so the timer cannot fire again.
                ui::KillTimer(h, kCloseTimer);
                ui::DestroyWindow(h);
                return 0;
            }
            break;
        case ui::WM_DESTROY:
            OnDestroy(h);
            return 0;
        default:
            break;
    }
    return ui::DefWindowProc(h, msg, w, l);
}

void DebugWindow::OnCreate(ui::Hwnd h) {
    ui::WindowClass info;
    // Uses the layer's "LISTBOX" when one is registered and the own list class otherwise. Both get
    // the same style and a zero size until the first WM_SIZE.
    list_ = ui::GetClassInfo("LISTBOX", &info) ? ui::CreateWindowEx(0, "LISTBOX", "", kListStyle, 0,
                                                                    0, 0, 0, h, 0, nullptr, nullptr)
                                               : CreateDebugList(h, kListStyle);
    if (!list_) {
        // Posted rather than sent, so the close runs after creation has finished.
        ui::PostMessage(h, ui::WM_CLOSE, 0, 0);
        return;
    }
    ui::FontSpec spec;  // the default face and size, fixed pitch
    spec.pitchAndFamily = 1;
    // The font object belongs to this window and must live as long as the list, which only
    // receives a pointer to it.
    listFont_ = std::make_unique<ui::Font>(spec);
    ui::SendMessage(list_, kLbResetContent, 0, 0);
    ui::SendMessage(list_, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(listFont_.get()), 0);
}

void DebugWindow::OnSize(int width, int height) {
    if (!list_) return;
    // The list always fills the whole client area.
    ui::MoveWindow(list_, 0, 0, width, height, true);
    ui::ShowWindow(list_, ui::SW_SHOW);
    ui::UpdateWindow(list_);
}

// Returns true for the four debug commands so that Dispatch answers them itself. Any other system
// command goes on to default handling.
bool DebugWindow::OnSysCommand(int command) {
    switch (command) {
        case kDebugInputCommand:
            AskDebugInput();
            return true;
        case kDebugCommand1:
            OnCommand1();
            return true;
        case kDebugCommand2:
            OnCommand2();
            return true;
        case kDebugCommand3:
            OnCommand3();
            return true;
        default:
            return false;
    }
}

void DebugWindow::OnDestroy(ui::Hwnd h) {
    // The list is a child and is destroyed along with this window.
    list_ = {};
    if (kept_) return;
    // An object not kept goes with its window.
    window_ = {};
    ui::SetWindowLongPtr(h, ui::GWLP_USERDATA, 0);
    // Nothing may touch this object after this line. Close relies on that.
    delete this;
}

void DebugWindow::AddLine(int replaceIndex, const char* format, va_list args) {
    // Does nothing once the list is gone or when there is no format. Longer text is cut to
    // kDebugLineSize - 1 characters.
    if (!ui::IsWindow(list_) || !format) return;
    char line[kDebugLineSize];
    std::vsnprintf(line, sizeof line, format, args);
    intptr_t before = ui::SendMessage(list_, kLbGetCount, 0, 0);
    // A replacement deletes the line and inserts the new one at the same index, so the line count
    // stays the same.
    if (replaceIndex >= 0) {
        ui::SendMessage(list_, kLbDeleteString, ui::WParam(replaceIndex), 0);
        ui::SendMessage(list_, kLbInsertString, ui::WParam(replaceIndex), ui::LParam(line));
    } else {
        ui::SendMessage(list_, kLbAddString, 0, ui::LParam(line));
    }
    // The horizontal extent only ever grows: a line measuring 200 pixels raises an extent below
    // 232 to 232.
    int width = listFont_ ? listFont_->MeasureText(line).cx + 32 : 0;
    if (ui::SendMessage(list_, kLbGetHorizontalExtent, 0, 0) < width) {
        ui::SendMessage(list_, kLbSetHorizontalExtent, ui::WParam(width), 0);
    }
    // When appending, the caret goes to the new last line: with 3 lines before, the count becomes
    // 4 and the caret 3.
    intptr_t caret = replaceIndex >= 0 ? before : ui::SendMessage(list_, kLbGetCount, 0, 0) - 1;
    ui::SendMessage(list_, kLbSetCaretIndex, ui::WParam(caret), 0);
}

void DebugWindow::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AddLine(-1, format, args);
    va_end(args);
}

void DebugWindow::SetLine(int index, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A negative index is treated as 0, the first line.
    AddLine(index < 0 ? 0 : index, format, args);
    va_end(args);
}

void DebugWindow::SetTitle(const char* format, ...) {
    if (!ui::IsWindow(window_) || !format) return;
    char text[kDebugLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ui::SetWindowText(window_, text);
}

void DebugWindow::Show(int command) {
    if (!ui::IsWindow(window_)) return;
    ui::ShowWindow(window_, command);
    ui::UpdateWindow(window_);
}

int DebugWindow::Close() {
    if (!ui::IsWindow(window_)) return 0;
    ui::Hwnd w = window_;
    // Read before DestroyWindow: an object that is not kept is deleted during it, so afterwards
    // only kept objects may touch their members.
    bool deletes = !kept_;
    ui::DestroyWindow(w);
    if (!deletes) window_ = {};
    return 1;
}

// Returns input_ on OK and null on Cancel, the close box, or when the box could not be made.
// inputResult_ records 1 or 0, except when the box fails to open, where it is left as it was. The
// returned text stays valid until the next accepted input.
const char* DebugWindow::AskDebugInput() {
    InputBox box;
    ui::Rect owner{};
    ui::GetWindowRect(window_, &owner);
    // Placed 20 pixels right of and below the owner's top-left corner, 280 by 80 pixels.
    ui::Hwnd dlg = InputBoxWindow::Create(box, window_, kInputEditId, owner.left + 20,
                                          owner.top + 20, 280, 80, "Input");
    if (!dlg) return nullptr;
    bool ownerEnabled = ui::IsWindow(window_) && ui::IsWindowEnabled(window_);
    // The owner is disabled for the duration and re-enabled only if it was enabled before, so an
    // owner that was already disabled stays that way.
    if (ownerEnabled) ui::EnableWindow(window_, false);
    ui::SetFocus(dlg);
    // Ends when a button or key has set a result, or when the box has been destroyed some other
    // way.
    ui::RunModalLoop([&] { return box.result < 0 && ui::IsWindow(dlg); });
    if (ownerEnabled && ui::IsWindow(window_)) ui::EnableWindow(window_, true);
    if (ui::IsWindow(dlg)) ui::DestroyWindow(dlg);
    inputResult_ = box.result == 1 ? 1 : 0;
    if (!inputResult_) return nullptr;
    std::snprintf(input_.get(), kDebugInputSize, "%s", box.text.c_str());
    return input_.get();
}

}  // namespace zv::fw
