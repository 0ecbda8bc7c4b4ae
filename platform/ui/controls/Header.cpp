// SysHeader32: the column headings of a list view. Dragging a divider sizes a column; with
// HDS_BUTTONS a heading is a button that reports clicks.

#include <algorithm>
#include <vector>

#include "platform/ui/ClassicTheme.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/StandardControls.h"

namespace zv::ui::controls {

namespace {

// HitTest counts a point within kDividerGrip / 2 + 1 = 3 pixels either side of an item's right
// edge as on that divider, so the grab zone is 7 pixels wide.
constexpr int kDividerGrip = 4;

// One heading as the HDM_ item messages describe it; width never goes below 0, because ApplyItem
// and a divider drag both clamp it.
struct HeaderItem {
    std::string text;
    int width = 0;
    int fmt = HDF_LEFT;
    intptr_t lParam = 0;
};

// pressed and tracking hold -1 when no press or drag is under way. trackStart and widthAtStart
// record the mouse x and the item's width at the press, so each move recomputes the width from the
// press instead of adding up small steps.
struct HeaderState {
    std::vector<HeaderItem> items;
    ControlFont font;
    int pressed = -1;   // a heading held down (HDS_BUTTONS)
    int tracking = -1;  // a divider being dragged: the item left of it
    int trackStart = 0;
    int widthAtStart = 0;
};

// Room after the last item narrower than this is taken by the last item's face.
constexpr int kNarrowestFiller = 32;

// Items lie side by side from x = 0 with no scroll offset, so an item's left edge is the sum of
// the widths before it. With widths 100 and 80, item 2 starts at 180. i may equal the item count,
// which gives the right edge of the last item.
int ItemLeft(const HeaderState* s, int i) {
    int x = 0;
    for (int k = 0; k < i; ++k) x += s->items[std::size_t(k)].width;
    return x;
}

// The rect takes the client's full height but is not clipped to its width, so an item past the
// right side gets a rect that reaches beyond it.
Rect ItemRect(Hwnd h, const HeaderState* s, int i) {
    Rect c;
    GetClientRect(h, &c);
    const int left = ItemLeft(s, i);
    return {left, c.top, left + s->items[std::size_t(i)].width, c.bottom};
}

// Which heading or divider lies under x.
int HitTest(Hwnd h, const HeaderState* s, Point p, uint32_t* flags) {
    Rect c;
    GetClientRect(h, &c);
    *flags = HHT_NOWHERE;
    if (!c.Contains(p.x, p.y)) return -1;
    // The divider test runs before the heading test for each item, so a divider claims 3 pixels on
    // both sides of it. With widths 100 and 80, x = 98 and x = 103 both give item 0 on its
    // divider, and x = 104 gives item 1 on its heading.
    int x = 0;
    for (int i = 0; i < int(s->items.size()); ++i) {
        const int right = x + s->items[std::size_t(i)].width;
        if (std::abs(p.x - right) <= kDividerGrip / 2 + 1) {
            *flags = HHT_ONDIVIDER;
            return i;
        }
        if (p.x >= x && p.x < right) {
            *flags = HHT_ONHEADER;
            return i;
        }
        x = right;
    }
    // A point inside the client but right of the last divider's grab zone yields -1 with flags
    // left at HHT_NOWHERE.
    return -1;
}

// Sends the notification to the parent and returns the parent's answer, which only HDN_BEGINTRACKA
// acts on. pitem is attached only for a valid index and carries only the width. hd lives on this
// stack frame, so the parent may read it only during the call.
LResult Notify(Hwnd h, HeaderState* s, uint32_t code, int item) {
    NmHeader nm;
    nm.iItem = item;
    HdItem hd;
    if (item >= 0 && item < int(s->items.size())) {
        hd.mask = HDI_WIDTH;
        hd.cxy = s->items[std::size_t(item)].width;
        nm.pitem = &hd;
    }
    return NotifyParent(h, &nm.hdr, code);
}

// Fills only the fields the caller's mask asks for. The format always gains HDF_STRING, and text
// is copied only when the caller supplied a buffer with a positive size.
void FillItem(const HeaderItem& it, HdItem* out) {
    if (out->mask & HDI_WIDTH) out->cxy = it.width;
    if (out->mask & HDI_FORMAT) out->fmt = it.fmt | HDF_STRING;
    if (out->mask & HDI_LPARAM) out->lParam = it.lParam;
    if ((out->mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0) {
        CopyOut(it.text, out->pszText, std::size_t(out->cchTextMax));
    }
}

// Changes only the fields in the mask. A negative width is stored as 0, and a null text pointer
// stores an empty title.
void ApplyItem(HeaderItem& it, const HdItem& in) {
    if (in.mask & HDI_WIDTH) it.width = std::max(0, in.cxy);
    if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
    if (in.mask & HDI_LPARAM) it.lParam = in.lParam;
    if (in.mask & HDI_TEXT) it.text = in.pszText ? in.pszText : "";
}

void Paint(Hwnd h, HeaderState* s) {
    PaintStruct ps;
    Canvas* dc = BeginPaint(h, &ps);
    if (!dc) return;
    Rect c;
    GetClientRect(h, &c);
    dc->FillSolid(c, GetSysColor(COLOR_BTNFACE));
    dc->SelectFont(s->font.font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    // A narrow room after the last item would read as an empty cell, a column cut off: the last
    // item's face takes it (its title stays in the item's own width).
    int total = 0;
    for (const HeaderItem& it : s->items) total += it.width;
    // For example, a client 300 wide with items totalling 280 leaves 20 pixels, under 32, so the
    // last face widens by 20. A total of 250 leaves 50 pixels, and a separate blank raised cell is
    // drawn there after the loop instead.
    const bool stretchLast = total < c.right && c.right - total < kNarrowestFiller;
    int x = 0;
    for (int i = 0; i < int(s->items.size()); ++i) {
        const HeaderItem& it = s->items[std::size_t(i)];
        const bool last = i + 1 == int(s->items.size());
        const Rect r{x, c.top, x + it.width + (last && stretchLast ? c.right - total : 0), c.bottom};
        const bool down = i == s->pressed;
        if (down) {
            dc->FrameRect(r, Brush::SolidColor(GetSysColor(COLOR_GRAYTEXT)));
        } else {
            Edge3d(*dc, r, EDGE_RAISED);
        }
        uint32_t align = DT_LEFT;
        // The low two bits of fmt pick the justification; any value other than HDF_RIGHT or
        // HDF_CENTER draws the title left aligned.
        if ((it.fmt & 3) == HDF_RIGHT) align = DT_RIGHT;
        if ((it.fmt & 3) == HDF_CENTER) align = DT_CENTER;
        // The title is inset 6 pixels on each side within the item's own width, so a widened last
        // item keeps its title in place.
        Rect tr{r.left + 6, r.top, r.left + it.width - 6, r.bottom};
        // While a heading is held down, its title shifts one pixel right and down, so the heading
        // looks pushed in.
        if (down) tr = tr.Offset(1, 1);
        // A title the header's side cuts (its list scrolled sideways) is cut there with its
        // column: the scroll bar brings both in.
        dc->DrawText(it.text, tr, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        x += it.width;
    }
    // The filler's right edge is placed 2 pixels past the client, so only its left and top edges
    // show.
    if (x < c.right && !stretchLast) Edge3d(*dc, {x, c.top, c.right + 2, c.bottom}, EDGE_RAISED);
    EndPaint(h, &ps);
}

LResult OnPaint(Hwnd h, HeaderState* s, uint32_t, WParam, LParam) {
    Paint(h, s);
    return 0;
}

// A press on a divider starts a resize unless the parent answers HDN_BEGINTRACKA with nonzero. A
// press on a heading does something only with HDS_BUTTONS. Both paths take capture, so the release
// arrives even when the mouse has left the header.
LResult OnButtonDown(Hwnd h, HeaderState* s, uint32_t, WParam, LParam lp) {
    uint32_t flags = 0;
    const int i = HitTest(h, s, {GetXLParam(lp), GetYLParam(lp)}, &flags);
    if (i < 0) return 0;
    if (flags == HHT_ONDIVIDER) {
        if (Notify(h, s, HDN_BEGINTRACKA, i)) return 0;
        s->tracking = i;
        s->trackStart = GetXLParam(lp);
        s->widthAtStart = s->items[std::size_t(i)].width;
        SetCapture(h);
    } else if (StyleOf(h) & HDS_BUTTONS) {
        s->pressed = i;
        SetCapture(h);
        InvalidateRect(h, nullptr, false);
    }
    return 0;
}

LResult OnMouseMove(Hwnd h, HeaderState* s, uint32_t, WParam, LParam lp) {
    if (s->tracking >= 0) {
        // The new width is the starting width plus the mouse's total travel since the press, never
        // below 0. Pressed at x = 200 on a 100-wide item, a move to 150 gives 50, and a move to 80
        // gives max(0, -20) = 0.
        const int w = std::max(0, s->widthAtStart + GetXLParam(lp) - s->trackStart);
        // Moves that leave the width unchanged send no notification and cause no repaint.
        if (w != s->items[std::size_t(s->tracking)].width) {
            s->items[std::size_t(s->tracking)].width = w;
            Notify(h, s, HDN_TRACKA, s->tracking);
            Notify(h, s, HDN_ITEMCHANGEDA, s->tracking);
            InvalidateRect(h, nullptr, false);
        }
    }
    return 0;
}

LResult OnButtonUp(Hwnd h, HeaderState* s, uint32_t, WParam, LParam lp) {
    if (s->tracking >= 0) {
        // The index is copied before the state is reset, because ReleaseCapture can bring
        // WM_CAPTURECHANGED, whose handler clears tracking as well.
        const int i = s->tracking;
        s->tracking = -1;
        ReleaseCapture();
        Notify(h, s, HDN_ENDTRACKA, i);
    } else if (s->pressed >= 0) {
        const int i = s->pressed;
        s->pressed = -1;
        ReleaseCapture();
        InvalidateRect(h, nullptr, false);
        Rect r = ItemRect(h, s, i);
        // The click counts only if the button is released over the same heading, so sliding off
        // before releasing cancels it.
        if (r.Contains(GetXLParam(lp), GetYLParam(lp))) Notify(h, s, HDN_ITEMCLICKA, i);
    }
    return 0;
}

// When capture goes elsewhere, a press or drag ends without notifying. A drag keeps the width it
// had reached.
LResult OnCaptureChanged(Hwnd h, HeaderState* s, uint32_t, WParam, LParam) {
    if (s->pressed >= 0) InvalidateRect(h, nullptr, false);
    s->pressed = -1;
    s->tracking = -1;
    return 0;
}

LResult OnGetItemCount(Hwnd, HeaderState* s, uint32_t, WParam, LParam) {
    const int count = int(s->items.size());
    return count;
}

LResult OnInsertItem(Hwnd h, HeaderState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->items.size());
    const auto* in = reinterpret_cast<const HdItem*>(lp);
    if (!in) return -1;
    // wp is clamped to 0..count, so any larger index appends and a negative one inserts first. The
    // reply is the index actually used, or -1 when no item was passed.
    const int at = std::clamp(static_cast<int>(wp), 0, count);
    HeaderItem it;
    ApplyItem(it, *in);
    s->items.insert(s->items.begin() + at, it);
    InvalidateRect(h, nullptr, false);
    return at;
}

// The reply is 1 when the item was deleted and 0 for an index out of range.
LResult OnDeleteItem(Hwnd h, HeaderState* s, uint32_t, WParam wp, LParam) {
    const int count = int(s->items.size());
    const int i = static_cast<int>(wp);
    if (i < 0 || i >= count) return 0;
    s->items.erase(s->items.begin() + i);
    InvalidateRect(h, nullptr, false);
    return 1;
}

LResult OnGetItem(Hwnd, HeaderState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->items.size());
    const int i = static_cast<int>(wp);
    auto* out = reinterpret_cast<HdItem*>(lp);
    if (!out || i < 0 || i >= count) return 0;
    FillItem(s->items[std::size_t(i)], out);
    return 1;
}

LResult OnSetItem(Hwnd h, HeaderState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->items.size());
    const int i = static_cast<int>(wp);
    const auto* in = reinterpret_cast<const HdItem*>(lp);
    if (!in || i < 0 || i >= count) return 0;
    ApplyItem(s->items[std::size_t(i)], *in);
    InvalidateRect(h, nullptr, false);
    return 1;
}

LResult OnGetItemRect(Hwnd h, HeaderState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->items.size());
    const int i = static_cast<int>(wp);
    auto* r = reinterpret_cast<Rect*>(lp);
    if (!r || i < 0 || i >= count) return 0;
    *r = ItemRect(h, s, i);
    return 1;
}

// The reply is the index under info->pt, or -1 when no item is there; the flags are written into
// info as well.
LResult OnHitTest(Hwnd h, HeaderState* s, uint32_t, WParam, LParam lp) {
    auto* info = reinterpret_cast<HdHitTestInfo*>(lp);
    if (!info) return -1;
    info->iItem = HitTest(h, s, info->pt, &info->flags);
    return info->iItem;
}

LResult HeaderProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    static const ControlMessages<HeaderState> kMessages{
        {WM_PAINT, OnPaint},
        {WM_LBUTTONDOWN, OnButtonDown},
        {WM_MOUSEMOVE, OnMouseMove},
        {WM_LBUTTONUP, OnButtonUp},
        {WM_CAPTURECHANGED, OnCaptureChanged},
        {HDM_GETITEMCOUNT, OnGetItemCount},
        {HDM_INSERTITEMA, OnInsertItem},
        {HDM_DELETEITEM, OnDeleteItem},
        {HDM_GETITEMA, OnGetItem},
        {HDM_SETITEMA, OnSetItem},
        {HDM_GETITEMRECT, OnGetItemRect},
        {HDM_HITTEST, OnHitTest},
    };
    return DispatchControl(kMessages, h, msg, wp, lp);
}

}  // namespace

// Returns whether the class was registered; the header draws with its parent's device context.
bool RegisterHeaderClass() {
    return RegisterControlClass(kHeaderClass, HeaderProc, CS_PARENTDC, 0);
}

}  // namespace zv::ui::controls
