// SysTabControl32: a row of tabs over a display area; the pages themselves are the owner's
// windows, placed with TCM_ADJUSTRECT.

#include <algorithm>
#include <vector>

#include "platform/ui/ClassicTheme.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/StandardControls.h"

namespace zv::ui::controls {

namespace {

// Space on each side of a label. It also sets the minimum tab width, 2 * 6 = 12.
constexpr int kTabPadding = 6;
// How far the selected tab grows to the left, to the right and away from the body. The row starts
// this far in, and unselected tabs start this far from the edge, to leave that room.
constexpr int kSelectedLift = 2;

struct Tab {
    std::string text;
    // -1 means no image; every use checks image >= 0.
    int image = -1;
    intptr_t lParam = 0;
};

// current is -1 when there are no tabs or after the selected tab is deleted. focus is what
// TCM_GETCURFOCUS reports. focused records keyboard focus, for the focus rectangle. A zero
// component of fixedSize means that dimension is measured.
struct TabState {
    std::vector<Tab> tabs;
    ControlFont font;
    ImageList* images = nullptr;
    int current = -1;
    int focus = 0;
    bool focused = false;
    Size fixedSize{0, 0};
    // The first tab shown when the row is wider than the control; the tabs before it are
    // scrolled out to the left.
    int first = 0;
};

bool AtBottom(Hwnd h) {
    return (StyleOf(h) & TCS_BOTTOM) != 0;
}

int TabHeight(const TabState* s) {
    if (s->fixedSize.cy > 0) return s->fixedSize.cy;
    // For example, a font height of 13 gives 21. With 16-pixel images it gives max(21, 22) = 22.
    int hgt = s->font.font.Metrics().height + 8;
    if (s->images) hgt = std::max(hgt, s->images->ImageSize().cy + 6);
    return hgt;
}

int TabWidth(Hwnd h, const TabState* s, int i) {
    // TCS_FIXEDWIDTH applies only once a nonzero cx has been set. Otherwise a 40-pixel label gives
    // 52, or 71 with a 16-pixel image beside it. An empty label still gets 12.
    if ((StyleOf(h) & TCS_FIXEDWIDTH) && s->fixedSize.cx > 0) return s->fixedSize.cx;
    const Tab& t = s->tabs[std::size_t(i)];
    int w = s->font.font.MeasureText(t.text).cx + 2 * kTabPadding;
    if (s->images && t.image >= 0) w += s->images->ImageSize().cx + 3;
    return std::max(w, 2 * kTabPadding);
}

int RowWidth(Hwnd h, const TabState* s) {
    // Starts at the same kSelectedLift margin that TabRect starts its first tab from.
    int w = kSelectedLift;
    for (int k = 0; k < int(s->tabs.size()); ++k) w += TabWidth(h, s, k);
    return w;
}

// A row wider than the control gets two arrow buttons at its right end that scroll the tabs.
bool Overflows(Hwnd h, const TabState* s) {
    Rect c;
    GetClientRect(h, &c);
    return RowWidth(h, s) > c.Width();
}

// The arrows are square, as high as an unselected tab.
int ArrowSize(const TabState* s) {
    return TabHeight(s) - kSelectedLift;
}

// The left (0) or right (1) scroll arrow.
Rect ArrowRect(Hwnd h, const TabState* s, int which) {
    Rect c;
    GetClientRect(h, &c);
    const int size = ArrowSize(s);
    // which = 0 gives right - 2 * size and which = 1 gives right - size. With the client's right
    // edge at 300 and a tab height of 21, size is 19 and the arrows span 262..281 and 281..300.
    const int left = c.right - (2 - which) * size;
    // In both placements the arrow matches the rectangle of an unselected tab exactly.
    const int top = AtBottom(h) ? c.bottom - TabHeight(s) : c.top + kSelectedLift;
    return {left, top, left + size, top + size};
}

// Where the shown tabs end: the left edge of the arrows, or the control's right edge.
int RowLimit(Hwnd h, const TabState* s) {
    if (Overflows(h, s)) return ArrowRect(h, s, 0).left;
    Rect c;
    GetClientRect(h, &c);
    return c.right;
}

Rect TabRect(Hwnd h, const TabState* s, int i) {
    Rect c;
    GetClientRect(h, &c);
    // x starts at the margin, moves left by the widths of the scrolled-out tabs, then right by the
    // tabs before i. A tab before first therefore lands partly or wholly left of the client.
    int x = c.left + kSelectedLift;
    const int first = Overflows(h, s) ? s->first : 0;
    for (int k = 0; k < first; ++k) x -= TabWidth(h, s, k);
    for (int k = 0; k < i; ++k) x += TabWidth(h, s, k);
    const int height = TabHeight(s);
    // These are the unselected bounds, height - kSelectedLift tall. Paint enlarges only the
    // selected tab, so its lifted margin takes no clicks.
    if (AtBottom(h)) return {x, c.bottom - height, x + TabWidth(h, s, i), c.bottom - kSelectedLift};
    return {x, c.top + kSelectedLift, x + TabWidth(h, s, i), c.top + height};
}

// The largest first tab that still fills the row: scrolling further would only show blank.
int LastFirst(Hwnd h, const TabState* s) {
    const int room = RowLimit(h, s) - kSelectedLift;
    int width = 0;
    // Counts back from the last tab while the widths still fit. With room 200 and widths 80, 90,
    // 70, 60: 60 fits, then 130, but adding 90 makes 220, so k = 2. The min keeps the result a
    // valid index, or 0 with no tabs, even when no tab fits.
    int k = int(s->tabs.size());
    while (k > 0 && width + TabWidth(h, s, k - 1) <= room) width += TabWidth(h, s, --k);
    return std::min(k, std::max(0, int(s->tabs.size()) - 1));
}

// Scrolls the row so that tab i is shown whole (as far as the room allows).
void EnsureVisible(Hwnd h, TabState* s, int i) {
    if (!Overflows(h, s) || i < 0) {
        s->first = 0;
        return;
    }
    // A tab scrolled out to the left becomes the first one shown. Otherwise the row advances one
    // tab at a time; TabRect recomputes with each new first, until tab i ends at or before the
    // arrows.
    if (i < s->first) s->first = i;
    while (s->first < i && TabRect(h, s, i).right > RowLimit(h, s)) ++s->first;
    // The final clamp stops the row from scrolling past the point where it would show blank on the
    // right.
    s->first = std::clamp(s->first, 0, LastFirst(h, s));
}

// The window rectangle to the display rectangle, or back when `larger`.
void AdjustRect(Hwnd h, const TabState* s, bool larger, Rect* r) {
    // Each side loses the 4-pixel border, and the tab side loses tabs + border - 2 instead. With
    // top tabs 21 high, the window 0,0,200,150 becomes 4,23,196,146. The larger direction undoes
    // this exactly.
    const int tabs = TabHeight(s);
    const int border = 4;
    if (!larger) {
        r->left += border;
        r->right -= border;
        if (AtBottom(h)) {
            r->top += border;
            r->bottom -= tabs + border - 2;
        } else {
            r->top += tabs + border - 2;
            r->bottom -= border;
        }
    } else {
        r->left -= border;
        r->right += border;
        if (AtBottom(h)) {
            r->top -= border;
            r->bottom += tabs + border - 2;
        } else {
            r->top -= tabs + border - 2;
            r->bottom += border;
        }
    }
}

// Whether tab i is drawn: in a row that overflows, only the tabs from the first shown one that
// end before the arrows; a tab the arrows would cut is left out until the arrows scroll it in.
bool TabShown(Hwnd h, const TabState* s, int i) {
    if (!Overflows(h, s)) return true;
    return i >= s->first && TabRect(h, s, i).right <= RowLimit(h, s);
}

int HitTest(Hwnd h, const TabState* s, Point p) {
    // Tabs scrolled out to the left, tabs left out before the arrows and the arrows take no
    // clicks.
    if (p.x >= RowLimit(h, s)) return -1;
    // Coordinates are client ones. The first shown tab whose unselected rectangle holds the point
    // wins.
    for (int i = 0; i < int(s->tabs.size()); ++i) {
        if (TabShown(h, s, i) && TabRect(h, s, i).Contains(p.x, p.y)) return i;
    }
    return -1;
}

// -1 on the left arrow, 1 on the right one, 0 elsewhere.
int ArrowAt(Hwnd h, const TabState* s, Point p) {
    if (!Overflows(h, s)) return 0;
    if (ArrowRect(h, s, 0).Contains(p.x, p.y)) return -1;
    if (ArrowRect(h, s, 1).Contains(p.x, p.y)) return 1;
    return 0;
}

// Selection by the user: TCN_SELCHANGING may refuse; TCN_SELCHANGE follows a change.
void UserSelect(Hwnd h, TabState* s, int i) {
    // Out-of-range indexes are ignored.
    if (i < 0 || i >= int(s->tabs.size())) return;
    if (i == s->current) {
        // Choosing the current tab again still brings it into view.
        const int first = s->first;
        EnsureVisible(h, s, i);
        if (first != s->first) InvalidateRect(h, nullptr, true);
        return;
    }
    NmHdr nm;
    // A nonzero answer to TCN_SELCHANGING keeps the current tab. The parent's handler may destroy
    // the control, so nothing more is touched once h is no longer a window.
    if (NotifyParent(h, &nm, TCN_SELCHANGING)) return;
    if (!IsWindow(h)) return;
    // Focus follows the selection. The state is updated before TCN_SELCHANGE, so the parent reads
    // the new selection in its handler.
    s->current = i;
    s->focus = i;
    EnsureVisible(h, s, i);
    InvalidateRect(h, nullptr, true);
    NmHdr done;
    NotifyParent(h, &done, TCN_SELCHANGE);
}

// Draws back to front: the parent's background, then the raised body panel, then the shown tabs
// from first onward. The arrows come last and paint over whatever lies past the row limit.
void Paint(Hwnd h, TabState* s) {
    PaintStruct ps;
    Canvas* dc = BeginPaint(h, &ps);
    if (!dc) return;
    Rect c;
    GetClientRect(h, &c);
    const Brush* bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
    if (bg) dc->FillRect(c, *bg);
    Rect body = c;
    if (AtBottom(h)) {
        // The body starts one pixel inside the tab band, so tabs and body share an edge.
        body.bottom -= TabHeight(s) - 1;
    } else {
        body.top += TabHeight(s) - 1;
    }
    dc->FillSolid(body, GetSysColor(COLOR_BTNFACE));
    Edge3d(*dc, body, EDGE_RAISED);
    dc->SelectFont(s->font.font);
    dc->SetBkMode(TRANSPARENT);
    const bool overflow = Overflows(h, s);
    const int rowLimit = RowLimit(h, s);
    for (int i = overflow ? s->first : 0; i < int(s->tabs.size()); ++i) {
        if (!TabShown(h, s, i)) continue;
        Rect r = TabRect(h, s, i);
        const bool selected = i == s->current;
        if (selected) {
            // For top tabs, {10,2,62,21} grows to {8,0,64,22}: kSelectedLift outward on three
            // sides and one pixel into the body, covering the body's edge under it.
            r = {r.left - kSelectedLift, AtBottom(h) ? r.top - 1 : r.top - kSelectedLift,
                 r.right + kSelectedLift, AtBottom(h) ? r.bottom + kSelectedLift : r.bottom + 1};
        }
        dc->FillSolid(r, GetSysColor(COLOR_BTNFACE));
        // Fixed colours rather than system colours.
        const ColorRef light = Rgb(255, 255, 255);
        const ColorRef dark = Rgb(0, 0, 0);
        const ColorRef shadow = Rgb(128, 128, 128);
        // Top tabs get a light left and top edge with a one-pixel cut corner, and shadow and dark
        // lines on the right. Bottom tabs get a light left edge and dark bottom and right edges.
        // The side facing the body stays open.
        if (!AtBottom(h)) {
            dc->FillSolid({r.left, r.top + 2, r.left + 1, r.bottom}, light);
            dc->FillSolid({r.left + 2, r.top, r.right - 2, r.top + 1}, light);
            dc->FillSolid({r.left + 1, r.top + 1, r.left + 2, r.top + 2}, light);
            dc->FillSolid({r.right - 2, r.top + 2, r.right - 1, r.bottom}, shadow);
            dc->FillSolid({r.right - 1, r.top + 2, r.right, r.bottom}, dark);
            dc->FillSolid({r.right - 2, r.top + 1, r.right - 1, r.top + 2}, dark);
        } else {
            dc->FillSolid({r.left, r.top, r.left + 1, r.bottom - 2}, light);
            dc->FillSolid({r.left + 2, r.bottom - 1, r.right - 2, r.bottom}, dark);
            dc->FillSolid({r.right - 2, r.top, r.right - 1, r.bottom - 2}, shadow);
            dc->FillSolid({r.right - 1, r.top, r.right, r.bottom - 2}, dark);
        }
        // The label is held to its tab and to the row before the arrows, so that a label the
        // arrows would cover reads as cut.
        Rect tr{r.left + kTabPadding, r.top, std::min(r.right - kTabPadding, rowLimit), r.bottom};
        const Tab& t = s->tabs[std::size_t(i)];
        if (s->images && t.image >= 0) {
            const Size is = s->images->ImageSize();
            // The image is centred vertically on the tab, and the label moves right by the image
            // width plus 3, the same amount TabWidth adds.
            s->images->Draw(t.image, *dc, tr.left, r.top + (r.Height() - is.cy) / 2, ILD_NORMAL);
            tr.left += is.cx + 3;
        }
        dc->SetTextColor(IsWindowEnabled(h) ? GetSysColor(COLOR_WINDOWTEXT)
                                            : GetSysColor(COLOR_GRAYTEXT));
        dc->DrawText(t.text, tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        // Drawn only on the selected tab, and only while the control holds keyboard focus.
        if (selected && s->focused) {
            theme::FocusRect(*dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
        }
    }
    if (overflow) {
        // The arrows sit over the row's end on the parent's background.
        const Rect left = ArrowRect(h, s, 0);
        const Rect right = ArrowRect(h, s, 1);
        // The strip runs from the left arrow to the control's right edge, across the tab band
        // only.
        Rect strip{left.left, AtBottom(h) ? body.bottom : c.top, c.right,
                   AtBottom(h) ? c.bottom : body.top};
        if (bg) dc->FillRect(strip, *bg);
        theme::ArrowButton(*dc, left, theme::ArrowDir::Left, false, s->first <= 0);
        // Each arrow is drawn disabled at its end: the left one at first 0, the right one once
        // first reaches LastFirst.
        theme::ArrowButton(*dc, right, theme::ArrowDir::Right, false, s->first >= LastFirst(h, s));
    }
    EndPaint(h, &ps);
}

void FillItem(const Tab& t, TcItem* out) {
    // Fills only the fields named in the mask. Text needs a buffer and a positive size.
    if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        CopyOut(t.text, out->pszText, std::size_t(out->cchTextMax));
    }
    if (out->mask & TCIF_IMAGE) out->iImage = t.image;
    if (out->mask & TCIF_PARAM) out->lParam = t.lParam;
}

void ApplyItem(Tab& t, const TcItem& in) {
    // A null text pointer under TCIF_TEXT stores an empty label.
    if (in.mask & TCIF_TEXT) t.text = in.pszText ? in.pszText : "";
    if (in.mask & TCIF_IMAGE) t.image = in.iImage;
    if (in.mask & TCIF_PARAM) t.lParam = in.lParam;
}

LResult OnSize(Hwnd h, TabState* s, uint32_t msg, WParam wp, LParam lp) {
    // A new width can start or end the overflow, so the row is scrolled again to keep the current
    // tab shown.
    EnsureVisible(h, s, s->current);
    return DefWindowProc(h, msg, wp, lp);
}

LResult OnPaint(Hwnd h, TabState* s, uint32_t, WParam, LParam) {
    Paint(h, s);
    return 0;
}

LResult OnFocus(Hwnd h, TabState* s, uint32_t msg, WParam, LParam) {
    // Shared by WM_SETFOCUS and WM_KILLFOCUS. Only the focus rectangle changes, so the repaint
    // does not erase.
    s->focused = msg == WM_SETFOCUS;
    InvalidateRect(h, nullptr, false);
    return 0;
}

LResult OnNcHitTest(Hwnd h, TabState* s, uint32_t, WParam, LParam lp) {
    // Only the tabs take the mouse; the display area belongs to the pages under it.
    Point p{GetXLParam(lp), GetYLParam(lp)};
    ScreenToClient(h, &p);
    if (HitTest(h, s, p) < 0) {
        Rect c;
        GetClientRect(h, &c);
        Rect body = c;
        AdjustRect(h, s, false, &body);
        if (body.Contains(p.x, p.y)) return HTTRANSPARENT;
    }
    return HTCLIENT;
}

LResult OnButtonDown(Hwnd h, TabState* s, uint32_t, WParam, LParam lp) {
    const Point p{GetXLParam(lp), GetYLParam(lp)};
    // An arrow click scrolls by one tab, clamped to the valid range, and leaves the selection
    // alone.
    if (const int arrow = ArrowAt(h, s, p); arrow != 0) {
        const int first = std::clamp(s->first + arrow, 0, LastFirst(h, s));
        if (first != s->first) {
            s->first = first;
            InvalidateRect(h, nullptr, true);
        }
        return 0;
    }
    const int i = HitTest(h, s, p);
    if (i < 0) return 0;
    // The control takes focus before selecting, unless it is TCS_FOCUSNEVER.
    if (!(StyleOf(h) & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
    UserSelect(h, s, i);
    return 0;
}

LResult OnRButtonUp(Hwnd h, TabState*, uint32_t, WParam, LParam) {
    NmHdr nm;
    NotifyParent(h, &nm, NM_RCLICK);
    return 0;
}

LResult OnKeyDown(Hwnd h, TabState* s, uint32_t, WParam wp, LParam) {
    const int count = int(s->tabs.size());
    if (count == 0) return 0;
    // With no current tab (-1), the keys count from tab 0. Left on tab 0 and Right on the last tab
    // reselect the same tab, which only brings it into view. Every key goes through UserSelect, so
    // the parent can refuse the change.
    const int from = std::max(0, s->current);
    if (wp == VK_LEFT) UserSelect(h, s, std::max(0, from - 1));
    if (wp == VK_RIGHT) UserSelect(h, s, std::min(count - 1, from + 1));
    if (wp == VK_HOME) UserSelect(h, s, 0);
    if (wp == VK_END) UserSelect(h, s, count - 1);
    return 0;
}

LResult OnGetImageList(Hwnd, TabState* s, uint32_t, WParam, LParam) {
    return reinterpret_cast<LResult>(s->images);
}

LResult OnSetImageList(Hwnd h, TabState* s, uint32_t, WParam, LParam lp) {
    ImageList* old = s->images;
    // The control only holds the pointer. The previous list is returned to the caller.
    s->images = reinterpret_cast<ImageList*>(lp);
    InvalidateRect(h, nullptr, true);
    return reinterpret_cast<LResult>(old);
}

LResult OnGetItemCount(Hwnd, TabState* s, uint32_t, WParam, LParam) {
    const int count = int(s->tabs.size());
    return count;
}

LResult OnInsertItem(Hwnd h, TabState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->tabs.size());
    const auto* in = reinterpret_cast<const TcItem*>(lp);
    if (!in) return -1;
    // A negative index inserts at the front, and one past the end appends. The index actually used
    // is returned.
    const int at = std::clamp(int(wp), 0, count);
    Tab t;
    ApplyItem(t, *in);
    s->tabs.insert(s->tabs.begin() + at, t);
    // The first tab becomes the current one; later ones keep the current in place.
    if (s->current < 0) {
        s->current = 0;
    } else if (at <= s->current) {
        ++s->current;
    }
    InvalidateRect(h, nullptr, true);
    return at;
}

LResult OnSetItem(Hwnd h, TabState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->tabs.size());
    const auto* in = reinterpret_cast<const TcItem*>(lp);
    const int i = int(wp);
    if (!in || i < 0 || i >= count) return 0;
    ApplyItem(s->tabs[std::size_t(i)], *in);
    InvalidateRect(h, nullptr, true);
    return 1;
}

LResult OnGetItem(Hwnd, TabState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->tabs.size());
    auto* out = reinterpret_cast<TcItem*>(lp);
    const int i = int(wp);
    if (!out || i < 0 || i >= count) return 0;
    FillItem(s->tabs[std::size_t(i)], out);
    return 1;
}

LResult OnDeleteItem(Hwnd h, TabState* s, uint32_t, WParam wp, LParam) {
    const int count = int(s->tabs.size());
    const int i = int(wp);
    if (i < 0 || i >= count) return 0;
    s->tabs.erase(s->tabs.begin() + i);
    // The scroll is clamped against the row that remains.
    s->first = std::clamp(s->first, 0, LastFirst(h, s));
    // Deleting the selected tab leaves no selection and sends no notification. Later indexes shift
    // down by one.
    if (s->current == i) {
        s->current = -1;
    } else if (s->current > i) {
        --s->current;
    }
    InvalidateRect(h, nullptr, true);
    return 1;
}

LResult OnDeleteAllItems(Hwnd h, TabState* s, uint32_t, WParam, LParam) {
    s->tabs.clear();
    s->current = -1;
    s->first = 0;
    InvalidateRect(h, nullptr, true);
    return 1;
}

LResult OnGetItemRect(Hwnd h, TabState* s, uint32_t, WParam wp, LParam lp) {
    const int count = int(s->tabs.size());
    auto* r = reinterpret_cast<Rect*>(lp);
    const int i = int(wp);
    if (!r || i < 0 || i >= count) return 0;
    *r = TabRect(h, s, i);
    return 1;
}

LResult OnGetCurSel(Hwnd, TabState* s, uint32_t, WParam, LParam) {
    return s->current;
}

LResult OnSetCurSel(Hwnd h, TabState* s, uint32_t, WParam wp, LParam) {
    const int count = int(s->tabs.size());
    // Read as 32 bits so that -1 arrives as -1. Unlike UserSelect, this sends no notifications. It
    // returns the previous selection, or -1 without any change for an out-of-range index.
    const int i = int(int32_t(wp));
    if (i < 0 || i >= count) return -1;
    const int old = s->current;
    s->current = i;
    s->focus = i;
    EnsureVisible(h, s, i);
    InvalidateRect(h, nullptr, true);
    return old;
}

LResult OnGetCurFocus(Hwnd, TabState* s, uint32_t, WParam, LParam) {
    return s->focus;
}

LResult OnSetCurFocus(Hwnd h, TabState* s, uint32_t, WParam wp, LParam) {
    // Goes through UserSelect, so it selects the tab and notifies the parent as a user choice
    // would.
    UserSelect(h, s, int(wp));
    return 0;
}

LResult OnHitTest(Hwnd h, TabState* s, uint32_t, WParam, LParam lp) {
    auto* info = reinterpret_cast<TcHitTestInfo*>(lp);
    if (!info) return -1;
    // info->pt is in client coordinates. Flags are only ever TCHT_NOWHERE or TCHT_ONITEM.
    const int i = HitTest(h, s, info->pt);
    info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
    return i;
}

LResult OnAdjustRect(Hwnd h, TabState* s, uint32_t, WParam wp, LParam lp) {
    auto* r = reinterpret_cast<Rect*>(lp);
    // A nonzero wp turns a display rectangle into a window rectangle.
    if (r) AdjustRect(h, s, wp != 0, r);
    return 0;
}

LResult OnSetItemSize(Hwnd h, TabState* s, uint32_t, WParam, LParam lp) {
    const Size old{s->fixedSize.cx, s->fixedSize.cy};
    // The low word of lp is cx and the high word is cy. The previous size comes back packed the
    // same way.
    s->fixedSize = {LoWord(uintptr_t(lp)), HiWord(uintptr_t(lp))};
    InvalidateRect(h, nullptr, true);
    return MakeLParam(old.cx, old.cy);
}

LResult OnGetRowCount(Hwnd, TabState*, uint32_t, WParam, LParam) {
    // The tabs always lie on one row that scrolls, so the count is 1.
    return 1;
}

LResult TabProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    // Built once and shared by every tab control. Set and kill focus share one handler.
    static const ControlMessages<TabState> kMessages{
        {WM_GETDLGCODE, WantArrowsAndChars<TabState>},
        {WM_SIZE, OnSize},
        {WM_PAINT, OnPaint},
        {WM_SETFOCUS, OnFocus},
        {WM_KILLFOCUS, OnFocus},
        {WM_NCHITTEST, OnNcHitTest},
        {WM_LBUTTONDOWN, OnButtonDown},
        {WM_RBUTTONUP, OnRButtonUp},
        {WM_KEYDOWN, OnKeyDown},
        {TCM_GETIMAGELIST, OnGetImageList},
        {TCM_SETIMAGELIST, OnSetImageList},
        {TCM_GETITEMCOUNT, OnGetItemCount},
        {TCM_INSERTITEMA, OnInsertItem},
        {TCM_SETITEMA, OnSetItem},
        {TCM_GETITEMA, OnGetItem},
        {TCM_DELETEITEM, OnDeleteItem},
        {TCM_DELETEALLITEMS, OnDeleteAllItems},
        {TCM_GETITEMRECT, OnGetItemRect},
        {TCM_GETCURSEL, OnGetCurSel},
        {TCM_SETCURSEL, OnSetCurSel},
        {TCM_GETCURFOCUS, OnGetCurFocus},
        {TCM_SETCURFOCUS, OnSetCurFocus},
        {TCM_HITTEST, OnHitTest},
        {TCM_ADJUSTRECT, OnAdjustRect},
        {TCM_SETITEMSIZE, OnSetItemSize},
        {TCM_GETROWCOUNT, OnGetRowCount},
    };
    return DispatchControl(kMessages, h, msg, wp, lp);
}

}  // namespace

bool RegisterTabControlClass() {
    return RegisterControlClass(kTabControlClass, TabProc, CS_DBLCLKS | CS_PARENTDC, 0);
}

}  // namespace zv::ui::controls
