/*
 * A window class that keeps text lines in a vector and answers its own list-box messages: add,
 * insert, delete, reset, count, text, caret, top index and horizontal extent. Every change runs
 * UpdateScrollBars, which clamps the vertical and horizontal offsets, sets both scroll bars and
 * invalidates the client. OnPaint then draws the lines from top_ with the horizontal offset and a
 * focus rectangle on the caret line. Scroll messages compute a raw position with ScrollTo and rely
 * on UpdateScrollBars to clamp it. RegisterDebugListClass registers the class that
 * CreateDebugList's windows use.
 */
#include "framework/media/DebugList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"

namespace zv::fw {

namespace {

// The result is not clamped; callers pass it through UpdateScrollBars. Example: SB_BOTTOM with 50
// lines returns 50, which clamps to 40 when 10 lines are visible.
int ScrollTo(uint32_t code, int pos, int track, int line, int page, int max) {
    switch (code) {
        case ui::SB_LINEUP:
            return pos - line;
        case ui::SB_LINEDOWN:
            return pos + line;
        case ui::SB_PAGEUP:
            return pos - page;
        case ui::SB_PAGEDOWN:
            return pos + page;
        case ui::SB_THUMBPOSITION:
        case ui::SB_THUMBTRACK:
            return track;
        case ui::SB_TOP:
            return 0;
        case ui::SB_BOTTOM:
            return max;
        default:
            return pos;
    }
}

// The list's window: its lines, the caret line and what it scrolled to.
class DebugListBox final : public ui::WindowBase<DebugListBox> {
  public:
    static constexpr ui::WindowDesc kDesc{.className = kDebugListClass};
    using WindowBase::WindowBase;

  private:
    // The list-box messages, which no typed handler takes.
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        // Read before the switch, so AddString returns the old count, which is the new line's
        // index.
        const int count = int(lines_.size());
        switch (msg) {
            case ui::WM_SETFONT:
                // Keeps the pointer, not a copy; a null font falls back to ownFont_.
                font_ = reinterpret_cast<const ui::Font*>(w);
                UpdateScrollBars();
                return 0;
            case ui::WM_GETFONT:
                return reinterpret_cast<ui::LResult>(font_);
            case kLbAddString:
                // A null lParam adds an empty line.
                lines_.emplace_back(TextOf(l));
                UpdateScrollBars();
                return count;
            case kLbInsertString:
                return OnInsertString(int(intptr_t(w)), TextOf(l));
            case kLbDeleteString:
                return OnDeleteString(int(intptr_t(w)));
            case kLbResetContent:
                lines_.clear();
                // -1 means no caret line.
                caret_ = -1;
                top_ = 0;
                UpdateScrollBars();
                return 0;
            case kLbGetCount:
                return count;
            case kLbGetTextLen: {
                const int at = int(intptr_t(w));
                // The length excludes the terminator.
                return at >= 0 && at < count ? ui::LResult(lines_[at].size()) : kLbErr;
            }
            case kLbGetText:
                return OnGetText(int(intptr_t(w)), reinterpret_cast<char*>(l));
            case kLbGetTopIndex:
                return top_;
            case kLbGetCaretIndex:
                return caret_;
            case kLbSetCaretIndex:
                return OnSetCaretIndex(int(intptr_t(w)));
            case kLbGetHorizontalExtent:
                return extent_;
            case kLbSetHorizontalExtent:
                // A negative extent becomes 0.
                extent_ = std::max(0, int(w));
                UpdateScrollBars();
                return 0;
            case ui::WM_VSCROLL:
                // Only the scroll code in the low word is used; the thumb position comes from the
                // scroll info.
                OnVScroll(ui::LoWord(w));
                return 0;
            case ui::WM_HSCROLL:
                OnHScroll(ui::LoWord(w));
                return 0;
            default:
                return Default();
        }
    }
    void OnSize(uint32_t /*type*/, ui::Size /*client*/) override { UpdateScrollBars(); }

    static const char* TextOf(ui::LParam l) { return l ? reinterpret_cast<const char*>(l) : ""; }

    int LineHeight() const {
        const ui::Font& f = font_ ? *font_ : ownFont_;
        // At least 1, because VisibleLines divides by it.
        return std::max(1, f.Metrics().height);
    }
    int VisibleLines() const {
        ui::Rect c;
        ui::GetClientRect(Handle(), &c);
        // At least one line even when the client is shorter than a line.
        return std::max(1, c.Height() / LineHeight());
    }
    void UpdateScrollBars() {
        const ui::Hwnd h = Handle();
        ui::Rect c;
        ui::GetClientRect(h, &c);
        const int visible = VisibleLines();
        // Keeps the last page full. Example: 50 lines with 10 visible allow top_ 0..40.
        top_ = std::clamp(top_, 0, std::max(0, int(lines_.size()) - visible));
        xOffset_ = std::clamp(xOffset_, 0, std::max(0, extent_ - c.Width()));
        // The range is one unit per line (0..count-1) and the page is the number of visible lines.
        ui::ScrollInfo v{ui::SIF_ALL, 0, std::max(0, int(lines_.size()) - 1), uint32_t(visible), top_, 0};
        ui::SetScrollInfo(h, ui::SB_VERT, v, true);
        // Horizontal units are pixels: the range runs to extent-1 and the page is the client
        // width.
        ui::ScrollInfo hz{ui::SIF_ALL, 0, std::max(0, extent_ - 1), uint32_t(std::max(1, c.Width())), xOffset_, 0};
        ui::SetScrollInfo(h, ui::SB_HORZ, hz, true);
        ui::InvalidateRect(h, nullptr, true);
    }
    void ShowCaretLine() {
        const int visible = VisibleLines();
        if (caret_ < top_) top_ = caret_;
        // Example: caret 25, top 0 and 10 visible make top 16, so the caret is the last visible
        // line.
        if (caret_ >= top_ + visible) top_ = caret_ - visible + 1;
    }

    ui::LResult OnInsertString(int at, const char* text) {
        const int count = int(lines_.size());
        // -1 appends.
        if (at == -1) at = count;
        if (at < 0 || at > count) return kLbErr;
        lines_.insert(lines_.begin() + at, text);
        if (caret_ >= at) ++caret_;  // the caret stays on its line
        UpdateScrollBars();
        return at;
    }
    ui::LResult OnDeleteString(int at) {
        if (at < 0 || at >= int(lines_.size())) return kLbErr;
        lines_.erase(lines_.begin() + at);
        if (caret_ > at || caret_ >= int(lines_.size())) --caret_;
        UpdateScrollBars();
        return int(lines_.size());
    }
    ui::LResult OnGetText(int at, char* out) const {
        if (at < 0 || at >= int(lines_.size()) || !out) return kLbErr;
        // The caller's buffer must hold the line and its terminator.
        std::memcpy(out, lines_[at].c_str(), lines_[at].size() + 1);
        return ui::LResult(lines_[at].size());
    }
    ui::LResult OnSetCaretIndex(int at) {
        if (at < 0 || at >= int(lines_.size())) return kLbErr;
        caret_ = at;
        ShowCaretLine();
        UpdateScrollBars();
        return 0;
    }
    void OnVScroll(uint32_t code) {
        ui::ScrollInfo si;
        si.mask = ui::SIF_ALL;
        ui::GetScrollInfo(Handle(), ui::SB_VERT, &si);
        // A line step is 1 and a page is the number of visible lines.
        top_ = ScrollTo(code, top_, si.trackPos, 1, VisibleLines(), int(lines_.size()));
        UpdateScrollBars();
    }
    void OnHScroll(uint32_t code) {
        ui::ScrollInfo si;
        si.mask = ui::SIF_ALL;
        ui::GetScrollInfo(Handle(), ui::SB_HORZ, &si);
        // A line step is 8 pixels and a page is the scroll bar's page.
        xOffset_ = ScrollTo(code, xOffset_, si.trackPos, 8, int(si.page), extent_);
        UpdateScrollBars();
    }
    void OnPaint(ui::Canvas& dc, const ui::Rect& /*dirty*/) override {
        ui::Rect c;
        ui::GetClientRect(Handle(), &c);
        dc.FillSolid(c, ui::Rgb(255, 255, 255));
        const ui::Font& f = font_ ? *font_ : ownFont_;
        ui::Font old = dc.SelectFont(f);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(ui::Rgb(0, 0, 0));
        const int lh = LineHeight();
        const int count = int(lines_.size());
        // Drawing stops at the last line or at the client's bottom.
        for (int i = top_, y = 0; i < count && y < c.Height(); ++i, y += lh) {
            dc.TextOut(2 - xOffset_, y, lines_[i]);
            if (i == caret_) dc.DrawFocusRect({0, y, c.right, y + lh});
        }
        // Puts back the canvas's previous font.
        dc.SelectFont(old);
    }

    std::vector<std::string> lines_;
    int caret_ = -1;
    int top_ = 0;
    int extent_ = 0;
    int xOffset_ = 0;
    const ui::Font* font_ = nullptr;
    ui::Font ownFont_;
};

}  // namespace

void RegisterDebugListClass() {
    // Must run before CreateDebugList creates windows of this class.
    DebugListBox::Register();
}

ui::Hwnd CreateDebugList(ui::Hwnd parent, uint32_t style) {
    // The window is created at zero size; the caller positions and sizes it.
    return DebugListBox::Create(parent, 0, 0, 0, 0, 0, "", style);
}

}  // namespace zv::fw
