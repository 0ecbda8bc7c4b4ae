/*
 * Shows a notice window with a text and a hand-drawn OK button, and returns at once. Clicking the
 * button or pressing Enter posts a WM_COMMAND that closes it. An optional timer instead calls the
 * caller's function and then closes it. ShowTimedMessageDialog cuts and measures the text, sizes
 * and centres the window, and passes text and function through NoticeContent into the Notice. It
 * then starts the timer and records the window in gLast, which LastTimedMessageDialog reports only
 * while that window still exists.
 */
#include "framework/media/TimedMessageDialog.h"

#include <algorithm>
#include <string>

#include "framework/media/TextFont.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"

namespace zv::fw {

namespace {

constexpr const char* kClassName = "ZvTimedNotice";
constexpr uintptr_t kCloseTimerId = 1;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kFontHeight = 18;
constexpr int kTextMargin = 16;  // left and right of the text

// What a notice is made with; its window takes it over at WM_NCCREATE.
struct NoticeContent {
    std::string text;
    TimedNoticeFunction function;
};

// Cleared at the start of every show, so a notice that fails to appear leaves no handle behind.
ui::Hwnd gLast{};

// Centred across the client area, with its bottom 8 pixels above the client bottom. A
// 300-pixel-wide client puts it at left 110.
ui::Rect ButtonRect(ui::Hwnd h) {
    ui::Rect c;
    ui::GetClientRect(h, &c);
    int left = (c.Width() - kButtonWidth) / 2;
    int top = c.Height() - kButtonHeight - 8;
    return {left, top, left + kButtonWidth, top + kButtonHeight};
}

void PaintButton(ui::Canvas& dc, const ui::Rect& r, bool pressed) {
    dc.FillSolid(r, ui::Rgb(192, 192, 192));
    // Swapping the light and dark edges makes a pressed button look sunken.
    ui::ColorRef light = pressed ? ui::Rgb(0, 0, 0) : ui::Rgb(255, 255, 255);
    ui::ColorRef dark = pressed ? ui::Rgb(255, 255, 255) : ui::Rgb(0, 0, 0);
    dc.FillSolid({r.left, r.top, r.right, r.top + 1}, light);
    dc.FillSolid({r.left, r.top, r.left + 1, r.bottom}, light);
    dc.FillSolid({r.left, r.bottom - 1, r.right, r.bottom}, dark);
    dc.FillSolid({r.right - 1, r.top, r.right, r.bottom}, dark);
    ui::Rect t = r;
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.DrawText("OK", t, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE,
                ui::TextEncoding::Utf8);
}

// A notice window. Each keeps its own text and function, so a second notice cannot change the
// first.
class Notice final : public ui::WindowBase<Notice, NoticeContent> {
  public:
    static constexpr ui::WindowDesc kDesc{.className = kClassName,
                                          .hasBackground = true,
                                          .background = ui::Rgb(192, 192, 192),
                                          .style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_DLGFRAME};
    // Takes over what the notice is made with.
    Notice(ui::Hwnd window, NoticeContent& content)
        : WindowBase(window, content),
          text_(std::move(content.text)),
          function_(std::move(content.function)) {}

    const std::string& Text() const { return text_; }
    void StartTimer(uint32_t milliseconds) {
        ui::SetTimer(Handle(), kCloseTimerId, milliseconds);
        timer_ = true;
    }

  private:
    void OnPaint(ui::Canvas& dc, const ui::Rect& /*dirty*/) override {
        const ui::Hwnd h = Handle();
        ui::Rect c;
        ui::GetClientRect(h, &c);
        TextFont font(kFaceMincho, kFontHeight, 0, 1, 0, 0);
        font.Select(&dc);
        font.SetColors(ui::Rgb(0, 0, 0), ui::Rgb(255, 255, 255), 1);
        ui::Size size;
        font.GetTextSize(text_.c_str(), &size);
        // Centred, eight pixels above the middle, leaving room for the button.
        font.DrawAt((c.Width() - size.cx) / 2, (c.Height() - size.cy - 16) / 2, text_.c_str());
        font.Release();
        PaintButton(dc, ButtonRect(h), pressed_);
    }
    // Presses outside the button are ignored. Capturing the mouse makes the release arrive here
    // even when it happens outside the window.
    void OnLButtonDown(ui::Point at, uint32_t /*keys*/) override {
        const ui::Rect b = ButtonRect(Handle());
        if (!b.Contains(at.x, at.y)) return;
        pressed_ = true;
        ui::SetCapture(Handle());
        ui::InvalidateRect(Handle(), &b, false);
    }
    // Releasing elsewhere only redraws the button raised, and just a release over the button acts.
    void OnLButtonUp(ui::Point at, uint32_t /*keys*/) override {
        if (!pressed_) return;
        pressed_ = false;
        ui::ReleaseCapture();
        const ui::Rect b = ButtonRect(Handle());
        ui::InvalidateRect(Handle(), &b, false);
        if (b.Contains(at.x, at.y))
            ui::PostMessage(Handle(), ui::WM_COMMAND, kTimedNoticeButtonId, 0);
    }
    void OnKeyDown(uint32_t key, uint32_t /*flags*/) override {
        if (key == ui::VK_RETURN)
            ui::PostMessage(Handle(), ui::WM_COMMAND, kTimedNoticeButtonId, 0);
    }
    // Every command is answered with 1, but the window is destroyed only for the button's id.
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        if (id == kTimedNoticeButtonId) ui::DestroyWindow(Handle());
        Answer(1);
    }
    void OnTimer(uintptr_t id) override {
        if (id != kCloseTimerId) return;
        // The timer is killed first, so the function runs once even if another tick is queued.
        ui::KillTimer(Handle(), kCloseTimerId);
        timer_ = false;
        // The function is called through a local copy, so the call does not rely on this window
        // staying alive while it runs.
        const TimedNoticeFunction f = function_;
        if (f) f();
        ui::DestroyWindow(Handle());
    }
    // Covers a notice closed by its button before the timer fired.
    void OnDestroy() override {
        if (timer_) ui::KillTimer(Handle(), kCloseTimerId);
        timer_ = false;
    }

    std::string text_;
    TimedNoticeFunction function_;
    bool timer_ = false;
    bool pressed_ = false;
};

}  // namespace

int ShowTimedMessageDialog(ui::Hwnd parent, const char* text, const char* caption,
                           TimedNoticeFunction function, uint32_t milliseconds) {
    gLast = {};
    // Without a window manager nothing is shown. Every path of the function returns 1.
    if (!ui::WindowManager::Current()) return 1;
    NoticeContent content;
    std::string_view t = text ? text : "";
    // Null text becomes empty, and longer text is cut to the length core::SjisCutLength gives for
    // kTimedNoticeTextLimit.
    content.text.assign(t.substr(0, core::SjisCutLength(t, kTimedNoticeTextLimit)));
    content.function = std::move(function);
    // The window is sized for its client area, centred on the parent or the screen; a text
    // wider than the usual width widens it (a participant's long name), never past the screen.
    int frame = ui::kDialogFrameWidth;
    int clientWidth = kTimedNoticeWidth;
    {
        TextFont font(kFaceMincho, kFontHeight, 0, 1, 0, 0);
        if (const ui::FontSpec* spec = font.Spec()) {
            // Measured with the paint font plus both margins. A 400-pixel text gives a 432-pixel
            // client when that exceeds kTimedNoticeWidth, capped at the screen width less both
            // frames.
            const int textWidth = ui::Font(*spec).MeasureText(content.text).cx + 2 * kTextMargin;
            clientWidth = std::min(std::max(clientWidth, textWidth),
                                   ui::GetSystemMetrics(ui::SM_CXSCREEN) - 2 * frame);
        }
    }
    int w = clientWidth + 2 * frame;
    // The height is fixed: the client height plus both frames and the caption bar.
    int h = kTimedNoticeHeight + 2 * frame + ui::GetSystemMetrics(ui::SM_CYCAPTION);
    ui::Rect area{0, 0, ui::GetSystemMetrics(ui::SM_CXSCREEN),
                  ui::GetSystemMetrics(ui::SM_CYSCREEN)};
    // With a parent, the notice is centred over the parent's window rectangle instead of the
    // screen.
    if (parent) ui::GetWindowRect(parent, &area);
    int x = area.left + (area.Width() - w) / 2;
    int y = area.top + (area.Height() - h) / 2;
    const ui::Hwnd win = Notice::Create(content, parent, 0, x, y, w, h);
    Notice* notice = Notice::Of(win);
    // A window that could not be created leaves gLast empty.
    if (!notice) return 1;
    if (milliseconds != 0) notice->StartTimer(milliseconds);
    if (caption) ui::SetWindowText(win, caption);
    ui::SetWindowPos(win, ui::HWND_TOPMOST, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
    ui::ShowWindow(win, ui::SW_SHOW);
    ui::UpdateWindow(win);
    gLast = win;
    return 1;
}

std::string TimedMessageDialogText(ui::Hwnd notice) {
    const Notice* n = Notice::Of(notice);
    // A handle that is not a notice gives an empty string.
    return n ? n->Text() : std::string();
}

ui::Hwnd LastTimedMessageDialog() {
    return ui::IsWindow(gLast) ? gLast : ui::Hwnd{};
}

}  // namespace zv::fw
