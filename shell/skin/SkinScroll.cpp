// The value bar and the list's vertical scroll bar.

#include <algorithm>

#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "shell/skin/SkinCommon.h"

namespace zv::shell::skin {

using namespace detail;

// Rounds v to the nearest multiple of step, with halves rounding up for positive v, then clamps it
// into [minimum, maximum]. A step of 0 skips the rounding. With step 10, v 14 gives (5+14)/10*10 =
// 10 and v 15 gives 20; a maximum of 15 then turns 20 into 15.
int SnapScrollValue(const ScrollCtlState& s, int v) {
    int snapped = v;
    if (s.step != 0) snapped = ((s.step / 2 + v) / s.step) * s.step;
    if (snapped < s.minimum) snapped = s.minimum;
    if (snapped > s.maximum) snapped = s.maximum;
    return snapped;
}

namespace {

// Bar geometry in pixels. Filled columns start at kBarLeft, and the thumb's left edge is drawn
// kThumbOffsetX right of the position. So position p fills x 20 to 19+p and puts the thumb at
// 16+p.
constexpr int kBarLeft = 20;
constexpr int kBarTop = 2;
constexpr int kBarColumnHeight = 12;
constexpr int kBarSourceY = 40;
constexpr int kThumbOffsetX = 16;
constexpr int kThumbTop = 13;

// A wide hit band around the bar: y from -4 to 24 and x from 1 to 139. The pointer may stray past
// the control's edges while dragging.
bool InBarBand(int x, int y) { return -5 < y && y < 25 && -20 < x - kBarLeft && x - kBarLeft < 120; }

class ScrollCtl final : public SkinControl<ScrollCtl, ScrollCtlState> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kScrollCtlClass);
    using Messages = ui::Handles<msg::SkinSetValue, msg::SkinGetValue, msg::SkinSetBackground,
                                 msg::SkinEnable, msg::SkinRedraw>;
    using SkinControl::SkinControl;

    // Setting the position also sets the committed value that a drag falls back to. An unknown
    // selector changes nothing and skips the paint. No setter clamps or snaps its value.
    void On(msg::SkinSetValue, int value, int which) {
        switch (which) {
            case kBarMinimum:
                s_.minimum = value;
                break;
            case kBarMaximum:
                s_.maximum = value;
                break;
            case kBarPosition:
                s_.position = s_.committed = value;
                break;
            case kBarStep:
                s_.step = value;
                break;
            default:
                return;
        }
        Paint();
    }
    // The position read is the live one, which may be mid-drag and not yet committed. An unknown
    // selector answers 0.
    int On(msg::SkinGetValue, int which) const {
        switch (which) {
            case kBarMinimum:
                return s_.minimum;
            case kBarMaximum:
                return s_.maximum;
            case kBarPosition:
                return s_.position;
            case kBarStep:
                return s_.step;
            default:
                return 0;
        }
    }
    void On(msg::SkinSetBackground, fw::Dib* picture) {
        CopyParentPicture(picture, s_.background.get());
        Repaint();
    }
    void On(msg::SkinEnable, int /*which*/, int on) {
        // Paint redraws only the work surface, without the SkinRedraw that Repaint adds.
        s_.enabled = on;
        Paint();
    }
    void On(msg::SkinRedraw) {
        InvalidateAndUpdate(Handle());
        for (int id : {kIdBarLeft, kIdBarRight}) {
            if (ui::Hwnd b = ui::GetDlgItem(Handle(), id)) InvalidateAndUpdate(b);
        }
    }

    // Public so that RestoreScrollCtlBackground can reset the work surface to the clean background
    // from outside.
    void RestoreBackground() {
        fw::HvDIBitBltOpaque(s_.work.get(), 0, 0, s_.work->GetWidth(), s_.work->GetHeight(),
                             s_.background.get(), 0, 0);
    }

  private:
    bool OnCreate() override {
        MakeSurfaces(true);
        s_.enabled = 1;
        const ui::Size size = ClientSize(Handle());
        // The two 16x16 arrow buttons sit at the left and right ends.
        fw::CreateButtonCtl2(Handle(), kIdBarLeft, 0, 0, 16, 16);
        fw::CreateButtonCtl2(Handle(), kIdBarRight, size.cx - 16, 0, 16, 16);
        return true;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_DRAWITEM:
                return DrawChildButton(Handle(), reinterpret_cast<const ui::DrawItemStruct*>(l),
                                       s_.enabled != 0, s_.work.get());
            case ui::WM_KILLFOCUS:
                // Losing focus during a drag commits the current position and ends the drag.
                if (s_.dragging) EndDrag();
                return 0;
            default:
                return SkinControl::OnMessage(msg, w, l);
        }
    }
    // Redraws the bar's picture and tells the parent the position (posted, every time).
    void Paint() {
        RestoreBackground();
        fw::Dib* work = s_.work.get();
        fw::Dib* bar = Picture(kBarPicture);
        fw::Dib* sheet = Picture();
        // One 1-pixel column is drawn per unit of position, so position 30 fills x 20 to 49. The
        // loop stops at the surface's right edge.
        for (int i = 0; i < s_.position; ++i) {
            if (kBarLeft + i >= work->GetWidth()) break;
            fw::HvDIBitBlt(work, kBarLeft + i, kBarTop, 1, kBarColumnHeight, bar, 0, kBarSourceY,
                           0);
        }
        // A disabled bar shows the filled run but no thumb.
        if (s_.enabled) {
            fw::HvDIBitBlt(work, s_.position + kThumbOffsetX, kThumbTop, kThumbSize, kThumbSize,
                           sheet, kThumbX, kThumbY, 0);
        }
        msg::SkinBarMoved::Post(Parent(), s_.position, Id());
    }
    // Paint, followed by SkinRedraw to itself, so the screen and both arrows show the new state at
    // once.
    void Repaint() {
        Paint();
        msg::SkinRedraw::Send(Handle());
    }
    // The arrows step by s_.step and clamp to the range without snapping, and each step is
    // committed at once. For example, position 95, step 10 and maximum 100: right gives 100, not
    // 105. A disabled bar ignores the arrows.
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        if (!s_.enabled) return;
        if (id == kIdBarLeft) {
            s_.position -= s_.step;
            if (s_.position < s_.minimum) s_.position = s_.minimum;
        } else if (id == kIdBarRight) {
            s_.position += s_.step;
            if (s_.position > s_.maximum) s_.position = s_.maximum;
        } else {
            return;
        }
        s_.committed = s_.position;
        Repaint();
    }
    void OnLButtonDown(ui::Point at, uint32_t /*keys*/) override {
        // Focus is taken even when disabled, so WM_KILLFOCUS can end a drag later.
        if (ui::GetFocus() != Handle()) ui::SetFocus(Handle());
        if (!s_.enabled) return;
        const int x = at.x, y = at.y;
        // A press strictly inside the thumb's square starts a drag and captures the mouse.
        if (s_.position + kThumbOffsetX < x && x < s_.position + kThumbOffsetX + kThumbSize &&
            kThumbTop < y && y < kThumbTop + kThumbSize) {
            s_.dragging = 1;
            ui::SetCapture(Handle());
        }
        // A press in the band also jumps the position to the snapped x. Only the position moves;
        // the committed value changes when a drag ends or an arrow is used.
        if (InBarBand(x, y)) {
            s_.position = SnapScrollValue(s_, x - kBarLeft);
            Repaint();
        }
    }
    void OnMouseMove(ui::Point at, uint32_t keys) override {
        // Tracking happens only while dragging with keys equal to MK_LBUTTON alone, so holding
        // Shift or Ctrl as well stops it. Inside the band the position follows the snapped x;
        // outside it, the position returns to the committed value.
        if (keys != ui::MK_LBUTTON || !s_.dragging) return;
        s_.position = InBarBand(at.x, at.y) ? SnapScrollValue(s_, at.x - kBarLeft) : s_.committed;
        Repaint();
    }
    void OnLButtonUp(ui::Point /*at*/, uint32_t /*keys*/) override {
        // Releasing the button commits the dragged position and lets go of the mouse.
        if (!s_.dragging) return;
        EndDrag();
        if (ui::GetCapture() == Handle()) ui::ReleaseCapture();
    }
    void EndDrag() {
        s_.committed = s_.position;
        s_.dragging = 0;
    }
};

// ---- vertical scroll bar --------------------------------------------------------------------

class VScrollBar final : public SkinControl<VScrollBar, VScrollBarState> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kVScrollBarClass);
    using Messages = ui::Handles<msg::SkinClear, msg::SkinAddItem, msg::SkinSetBackground,
                                 msg::SkinEnable, msg::SkinRedraw>;
    using SkinControl::SkinControl;

    // Only the count is reset; rows keeps its last value.
    void On(msg::SkinClear) { s_.count = 0; }
    // Each item raises the count. The visible row count arrives as the item argument, and the last
    // call's value wins.
    void On(msg::SkinAddItem, int rows, const char* /*text*/) {
        ++s_.count;
        s_.rows = rows;
    }
    void On(msg::SkinSetBackground, fw::Dib* picture) {
        const ui::Hwnd grand = ui::GetParent(Parent());
        // The background is copied from the picture of the bar's grandparent, the window its
        // parent sits in.
        CopyBackgroundFrom(Handle(), grand, picture, s_.background.get());
        Paint();
    }
    void On(msg::SkinEnable, int /*which*/, int on) {
        // After painting the track, both arrow buttons are redrawn so they show the new enabled
        // state.
        s_.enabled = on;
        Paint();
        for (int id : {kIdScrollUp, kIdScrollDown}) {
            if (ui::Hwnd b = ui::GetDlgItem(Handle(), id)) InvalidateAndUpdate(b);
        }
    }
    void On(msg::SkinRedraw) { Paint(); }

  private:
    bool OnCreate() override {
        MakeSurfaces(true);
        const ui::Size size = ClientSize(Handle());
        // The track is the height between the two 16-pixel arrows, never negative: a 100-high bar
        // has a 68-pixel track.
        s_.track = std::max(0, size.cy - 32);
        s_.enabled = 1;
        fw::CreateButtonCtl2(Handle(), kIdScrollUp, 0, 0, 16, 16);
        fw::CreateButtonCtl2(Handle(), kIdScrollDown, 0, size.cy - 16, 16, 16);
        return true;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (msg == ui::WM_DRAWITEM)
            return DrawChildButton(Handle(), reinterpret_cast<const ui::DrawItemStruct*>(l),
                                   s_.enabled != 0, s_.work.get());
        return SkinControl::OnMessage(msg, w, l);
    }
    // Scales the list's top index and its visible rows into track pixels, below the up arrow. For
    // example, track 68, count 34, top 10 and rows 6 give from = 16+20 = 36 and to = 36+12 = 48.
    // An empty list gives an empty rectangle, and fewer items than rows give a thumb spanning the
    // whole track.
    ui::Rect ThumbRect() const {
        if (s_.count <= 0) return {};
        const int from = 16 + s_.track * s_.top / s_.count;
        const int to = from + s_.track * std::min(s_.rows, s_.count) / s_.count;
        return {0, from, 16, to};
    }
    void Paint() {
        fw::Dib* work = s_.work.get();
        const int w = work->GetWidth();
        fw::HvDIBitBltOpaque(work, 0, 0, w, work->GetHeight(), s_.background.get(), 0, 0);
        // The top index is fetched from the parent on every paint, so the thumb follows scrolling
        // done elsewhere.
        s_.top = int(msg::SkinGetTop::Send(Parent()));
        if (s_.count > 0 && s_.enabled) {
            const ui::Rect thumb = ThumbRect();
            fw::FillRectColor(Handle(), work, 2, thumb.top + 1, 13, thumb.bottom - 1,
                              ui::Rgb(0, 128, 0));
        }
        // Only the track between the arrows; the arrows paint themselves.
        if (ui::Canvas* dc = ui::GetDC(Handle())) {
            const ui::Canvas src = fw::CanvasOnDib(work);
            dc->BitBlt(0, 16, w, s_.track, src, 0, 16, ui::SRCCOPY);
            ui::ReleaseDC(Handle(), dc);
        }
    }
    // The arrows scroll the list: their commands go on to it.
    void OnCommand(int id, int code, ui::Hwnd control) override {
        if (id != kIdScrollUp && id != kIdScrollDown) return;
        const ui::Hwnd window = Handle();
        ui::SendMessage(Parent(), ui::WM_COMMAND, ui::MakeWParam(id, code),
                        ui::HwndToParam(control));
        if (StillControl(window)) Paint();
    }
    void OnLButtonDown(ui::Point p, uint32_t /*keys*/) override {
        if (!s_.enabled || s_.count <= 0) return;
        // The top is read fresh before the hit test. A press within the thumb's vertical span, at
        // any x, starts a drag and remembers the start point and the start top.
        s_.top = int(msg::SkinGetTop::Send(Parent()));
        const ui::Rect thumb = ThumbRect();
        if (p.y >= thumb.top && p.y < thumb.bottom) {
            s_.dragging = 1;
            s_.start = s_.last = p;
            s_.startTop = s_.top;
            ui::SetCapture(Handle());
        }
    }
    // The vertical offset is divided by rows, not by pixels per row: with rows 6, dragging 30
    // pixels down moves the top 5 rows. The result is clamped to [0, count - rows]. Outside the
    // band (x from -29 to 45, y from 3 to track + 61) the list goes back to the top where the drag
    // began. The new top is sent on every move.
    void OnMouseMove(ui::Point p, uint32_t keys) override {
        if (!s_.dragging || keys != ui::MK_LBUTTON) return;
        s_.last = p;
        int top = s_.startTop;
        const bool inBand = p.x > -30 && p.x < 16 + 30 && p.y > 16 - 14 && p.y < 16 + s_.track + 46;
        if (inBand) {
            const int rows = std::max(1, s_.rows);
            top = s_.startTop + (p.y - s_.start.y) / rows;
            top = std::clamp(top, 0, std::max(0, s_.count - s_.rows));
        }
        msg::SkinSetTop::Send(Parent(), top);
        Paint();
    }
    void OnLButtonUp(ui::Point /*at*/, uint32_t /*keys*/) override {
        if (!s_.dragging) return;
        s_.dragging = 0;
        if (ui::GetCapture() == Handle()) ui::ReleaseCapture();
    }
};

}  // namespace

// Does nothing for a window that is not a ScrollCtl.
void RestoreScrollCtlBackground(ui::Hwnd bar) {
    if (ScrollCtl* s = ScrollCtl::Of(bar)) s->RestoreBackground();
}

ui::LResult ScrollCtlProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return ScrollCtl::Proc(window, msg, wp, lp);
}

ui::LResult VScrollBarProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return VScrollBar::Proc(window, msg, wp, lp);
}

int RegisterScrollCtlWindow(void* /*instance*/) {
    return ScrollCtl::Register() ? 1 : 0;
}
int RegisterVScrollBarWindow(void* /*instance*/) {
    return VScrollBar::Register() ? 1 : 0;
}

ui::Hwnd CreateScrollCtl(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<ScrollCtl>("スクロールコントロール", parent, id, x, y, width, height);
}
ui::Hwnd CreateVScrollBarCtl(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<VScrollBar>("垂直スクロールバー", parent, id, x, y, width, height);
}

}  // namespace zv::shell::skin
