// The window tree: geometry, z-order, creation, destruction, placement and window data.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/core/Sjis.h"
#include "platform/ui/MenuInternal.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowManagerInternal.h"

namespace zv::ui {

using namespace wmdetail;

// ---------------------------------------------------------------------------------------------
// Geometry

uint32_t WindowManager::FrameStyle(const Window* w) const {
    // Two title bars, the desktop's and ours, would say the same and offer the same buttons.
    if (w->self == mainWindow_ && mainFillsScreen_ && !(w->style & WS_MINIMIZE) && backend_->ScreenWindowDecorated())
        return w->style & ~(WS_CAPTION | WS_THICKFRAME);
    return w->style;
}

void WindowManager::SetMainWindow(Hwnd h) {
    // The previous main window is kept so that, once it no longer stands for the screen, it can be
    // refitted and get back the caption and sizing frame FrameStyle took from it.
    const Hwnd before = mainWindow_;
    mainWindow_ = h;
    // Which window stands for the screen decides whose caption the desktop's replaces.
    if (before != h) RefitFrame(before);
    RefitFrame(h);
}

void WindowManager::SetMainWindowFillsScreen(bool on) {
    // The flag is stored before the refit because RefitFrame reads it through FrameStyle when the
    // main window's client area and maximised place are worked out again.
    mainFillsScreen_ = on;
    RefitFrame(mainWindow_);
}

// A window whose frame style changed (FrameStyle) gets its client area worked out again and, when
// maximised, its place: a frame that lies outside the screen has another width without a border.
void WindowManager::RefitFrame(Hwnd h) {
    const Window* w = Get(h);
    if (!w) return;
    // Only a maximised window that is not also iconic is placed again. The other states keep their
    // rectangle and only get their client area recalculated.
    if ((w->style & WS_MAXIMIZE) && !(w->style & WS_MINIMIZE)) {
        const Rect target = MaximizedPlacement(h);
        // QueryMinMaxInfo sends WM_GETMINMAXINFO to the window's procedure, which may destroy the
        // window, so the handle is checked again before SetWindowPos.
        if (!Get(h)) return;
        SetWindowPos(h, {}, target.left, target.top, target.Width(), target.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return;
    }
    // With move, size and z-order all suppressed, SWP_FRAMECHANGED alone makes SetWindowPos run
    // RecalcClient and repaint the window in its new frame.
    SetWindowPos(h, {}, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

Rect WindowManager::NonClientInsets(const Window* w) const {
    // The insets are the frame, caption, menu bar and scroll bar widths on the left, top, right
    // and bottom sides. The desktop has none, so its client area is its whole rectangle.
    if (w->self == desktop_) return {};
    const uint32_t style = FrameStyle(w);
    int b = 0;
    // The frame kinds exclude one another, with the sizing frame taking precedence, and the edge
    // styles add on top. For example, WS_THICKFRAME with WS_EX_CLIENTEDGE gives kSizingFrameWidth
    // + kEdgeWidth on every side.
    if (style & WS_THICKFRAME) {
        b = kSizingFrameWidth;
    } else if ((style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
        b = kDialogFrameWidth;
    } else if (style & WS_BORDER) {
        b = kBorderWidth;
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) b += kEdgeWidth;
    if (w->exStyle & WS_EX_STATICEDGE) b += kStaticEdgeWidth;
    int top = b;
    // A caption needs every bit of WS_CAPTION, so a style holding only part of it gets none. A
    // tool window's caption is 15 pixels high instead of kCaptionHeight.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        top += (w->exStyle & WS_EX_TOOLWINDOW) ? 15 : kCaptionHeight;
    }
    // An iconic window is its caption alone: no menu bar, no scroll bars.
    if (style & WS_MINIMIZE) return {b, top, b, b};
    if (w->hasMenuBar) top += kMenuBarHeight;
    // Scroll bars come from the stored style, since FrameStyle only strips caption and frame. A
    // vertical bar widens the right inset and a horizontal bar widens the bottom inset.
    int right = b + ((w->style & WS_VSCROLL) ? kScrollBarSize : 0);
    int bottom = b + ((w->style & WS_HSCROLL) ? kScrollBarSize : 0);
    return {b, top, right, bottom};
}

Point WindowManager::ClientOriginScreen(const Window* w) const {
    // The client origin is summed level by level as each window's corner plus its client offset.
    // For example, a child at (10,20) with client offset (3,3) inside a top-level window at
    // (100,50) with client offset (4,30) has its client origin at (117,103) on screen.
    Point p{w->rect.left + w->client.left, w->rect.top + w->client.top};
    // The desktop's client origin is the screen origin, whatever its stored rectangle says.
    if (w->self == desktop_) return {0, 0};
    const Window* parent = Get(w->parent);
    while (parent && parent->self != desktop_) {
        p.x += parent->rect.left + parent->client.left;
        p.y += parent->rect.top + parent->client.top;
        parent = Get(parent->parent);
    }
    return p;
}

Rect WindowManager::WindowRectScreen(const Window* w) const {
    const Point o = ClientOriginScreen(w);
    // The outer corner is the client origin minus the client offset, so the window and client
    // rectangles always come from the same ancestor walk and cannot disagree.
    const int x = o.x - w->client.left;
    const int y = o.y - w->client.top;
    return {x, y, x + w->rect.Width(), y + w->rect.Height()};
}

Rect WindowManager::ClientRectScreen(const Window* w) const {
    const Point o = ClientOriginScreen(w);
    return {o.x, o.y, o.x + w->client.Width(), o.y + w->client.Height()};
}

void WindowManager::RecalcClient(Hwnd h) {
    Window* w = Get(h);
    if (!w) return;
    // The new client rectangle is the window's own WM_NCCALCSIZE answer. The procedure gets the
    // window rectangle in parent coordinates, and its result is turned back into coordinates
    // relative to the rect's corner.
    NcCalcSizeParams p{w->rect};
    SendMessage(h, WM_NCCALCSIZE, 0, reinterpret_cast<LParam>(&p));
    // The procedure may destroy the window during the send, so the pointer is fetched again.
    w = Get(h);
    if (!w) return;
    Rect c = p.rect.Offset(-w->rect.left, -w->rect.top);
    // A frame thicker than the window would give a negative size, so the client area is held at
    // zero width and height from its left and top edges.
    c.right = std::max(c.left, c.right);
    c.bottom = std::max(c.top, c.bottom);
    // An iconic window has an empty client area at the inner corner of its caption, which matches
    // NonClientInsets leaving it no menu bar or scroll bars.
    if (w->style & WS_MINIMIZE) c = {c.left, c.top, c.left, c.top};
    w->client = c;
}

bool WindowManager::IsReallyVisible(const Window* w) const {
    // A window is visible only if it and every ancestor up to the desktop carry WS_VISIBLE. A
    // parent chain that reaches a handle with no window ends on null and gives false.
    while (w && w->self != desktop_) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = Get(w->parent);
    }
    return w != nullptr;
}

Region WindowManager::VisibleRegion(const Window* w, bool clientOnly) const {
    Region reg;
    if (!IsReallyVisible(w)) return reg;
    // The visible region starts from the window's rectangle (or only its client area), clipped to
    // the screen, and is then cut down at each level of the walk below.
    reg.Add(clientOnly ? ClientRectScreen(w) : WindowRectScreen(w));
    reg.Intersect(ScreenRect());
    // Clip by every ancestor's client area and take out the siblings above at each level.
    const Window* c = w;
    while (c->self != desktop_) {
        const Window* p = Get(c->parent);
        // A broken parent link leaves the window with nothing on screen.
        if (!p) return {};
        if (p->self != desktop_) reg.Intersect(ClientRectScreen(p));
        // Each parent's child list is top first, so the siblings before this one in the vector are
        // the ones above it. The scan stops on reaching the window itself.
        for (Hwnd s : p->children) {
            if (s == c->self) break;
            const Window* sw = Get(s);
            if (sw && (sw->style & WS_VISIBLE)) {
                reg.Subtract(WindowRectScreen(sw));
            }
        }
        // Later levels only clip further and cannot bring area back, so an empty region ends the
        // walk early.
        if (reg.IsEmpty()) return reg;
        c = p;
    }
    // A window's own paint never covers its children.
    for (Hwnd ch : w->children) {
        const Window* cw = Get(ch);
        if (cw && (cw->style & WS_VISIBLE)) {
            reg.Subtract(WindowRectScreen(cw));
        }
    }
    return reg;
}

Rect WindowManager::MaximizedRect(const Window* w) const {
    Rect area;
    const Window* p = Get(w->parent);
    // The area to fill is the screen for a top-level window. For a child it is the parent's client
    // area in the parent's own client coordinates.
    if (!p || p->self == desktop_) {
        area = ScreenRect();
    } else {
        area = {0, 0, p->client.Width(), p->client.Height()};
    }
    // The frame lies outside the area, so the caption and client fill it.
    Window probe = Window();
    probe.self = Hwnd{0xFFFFFFFDu};
    // The frame width comes from a scratch Window that carries only the style bits NonClientInsets
    // reads. The real window's state, such as WS_MINIMIZE, therefore does not change the answer
    // beyond what FrameStyle keeps.
    probe.style = FrameStyle(w);
    probe.exStyle = w->exStyle;
    probe.hasMenuBar = w->hasMenuBar;
    const Rect in = NonClientInsets(&probe);
    const int b = in.left;
    // The rectangle grows by the side frame width only, so the caption and menu bar stay inside
    // the area at its top. For example, a 4-pixel frame on a screen from (0,0) to (640,480) gives
    // (-4,-4)-(644,484).
    return {area.left - b, area.top - b, area.right + b, area.bottom + b};
}

Rect WindowManager::IconicRect(const Window* w) const {
    const Window* p = Get(w->parent);
    Rect area = ScreenRect();
    if (p && p->self != desktop_) area = {0, 0, p->client.Width(), p->client.Height()};
    Window probe = Window();
    probe.self = Hwnd{0xFFFFFFFDu};
    probe.style = w->style | WS_MINIMIZE;
    probe.exStyle = w->exStyle;
    const Rect in = NonClientInsets(&probe);
    // The slot height is the iconic caption's insets, at least kCaptionHeight. Slots are
    // kIconicWidth wide, fill the bottom edge left to right, and then continue in rows going up.
    const int height = std::max(in.top + in.bottom, kCaptionHeight);
    // For example, an area 640 pixels wide holds 4 slots per row, so slot n=5 lies at
    // area.left+160 in the second row from the bottom. A parent narrower than one slot still gets
    // one slot per row.
    const int perRow = std::max(1, area.Width() / kIconicWidth);
    // The first place along the bottom edge that no other iconic sibling holds.
    for (int n = 0;; ++n) {
        const int x = area.left + (n % perRow) * kIconicWidth;
        const int y = area.bottom - (n / perRow + 1) * height;
        const Rect slot{x, y, x + kIconicWidth, y + height};
        bool taken = false;
        if (p) {
            for (Hwnd s : p->children) {
                const Window* sw = Get(s);
                // A slot is taken when any other visible iconic sibling's rectangle overlaps it.
                // The window itself is left out, so re-minimising does not push it away from its
                // own slot.
                if (sw && sw != w && (sw->style & WS_MINIMIZE) && (sw->style & WS_VISIBLE) &&
                    !sw->rect.Intersect(slot).IsEmpty()) {
                    taken = true;
                    break;
                }
            }
        }
        // The search gives up after 4097 tries and returns that slot even if it is held, so the
        // loop always ends.
        if (!taken || n > 4096) return slot;
    }
}

bool WindowManager::GetWindowRect(Hwnd h, Rect* out) const {
    const Window* w = GetOrDesktop(h);
    // The rectangle queries fail only on an unknown handle or a null output pointer. The client
    // rectangle is always anchored at (0,0) with the client size.
    if (!w || !out) return false;
    *out = WindowRectScreen(w);
    return true;
}

bool WindowManager::GetClientRect(Hwnd h, Rect* out) const {
    const Window* w = GetOrDesktop(h);
    if (!w || !out) return false;
    *out = {0, 0, w->client.Width(), w->client.Height()};
    return true;
}

bool WindowManager::ClientToScreen(Hwnd h, Point* p) const {
    const Window* w = GetOrDesktop(h);
    if (!w || !p) return false;
    // The conversions only add or subtract the client origin and do not check whether the point
    // lies inside the window.
    const Point o = ClientOriginScreen(w);
    p->x += o.x;
    p->y += o.y;
    return true;
}

bool WindowManager::ScreenToClient(Hwnd h, Point* p) const {
    const Window* w = GetOrDesktop(h);
    if (!w || !p) return false;
    const Point o = ClientOriginScreen(w);
    p->x -= o.x;
    p->y -= o.y;
    return true;
}

int WindowManager::MapWindowPoints(Hwnd from, Hwnd to, Point* points, int count) const {
    const Window* f = GetOrDesktop(from);
    const Window* t = GetOrDesktop(to);
    if (!f || !t) return 0;
    const Point a = ClientOriginScreen(f);
    const Point b = ClientOriginScreen(t);
    // Every point is shifted by the difference of the two client origins. For example, from a
    // window whose client origin is 10 pixels right of the target's, dx is 10 and each x grows by
    // 10.
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    // A null points array skips the shift, and only the offset packed by MakeLParam is returned.
    for (int i = 0; i < count && points; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MakeLParam(dx, dy));
}

// ---------------------------------------------------------------------------------------------
// Tree and z-order

void WindowManager::UnlinkFromParent(Hwnd h) {
    Window* w = Get(h);
    if (!w) return;
    Window* p = Get(w->parent);
    if (!p) return;
    auto& v = p->children;
    // Only the parent's list changes and w->parent stays set, so callers relink the window or free
    // its slot right after.
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}

void WindowManager::LinkToParent(Hwnd h, Hwnd parent, Hwnd insertAfter) {
    Window* w = Get(h);
    Window* p = Get(parent);
    if (!w || !p) return;
    w->parent = parent;
    auto& v = p->children;
    // The handle is removed first, so relinking under the same parent just moves it. The indexes
    // below all count without it.
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
    const bool topLevel = parent == desktop_;
    if (topLevel && insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (topLevel && insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    // Only top-level windows carry WS_EX_TOPMOST. For a child, HWND_TOPMOST and HWND_NOTOPMOST
    // mean plain HWND_TOP and leave the flag alone.
    if (!topLevel && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        insertAfter = HWND_TOP;
    }
    // Top-level windows keep the topmost ones in a band above the others.
    auto firstNormal = [&]() {
        // This gives the index of the first window outside the topmost band. A child list always
        // gets 0.
        size_t i = 0;
        while (topLevel && i < v.size()) {
            const Window* s = Get(v[i]);
            if (!s || !(s->exStyle & WS_EX_TOPMOST)) break;
            ++i;
        }
        return i;
    };
    // Children kept under their siblings form a band at the bottom.
    auto firstUnder = [&]() {
        // This gives the index where the bottom band of underSiblings children starts. It equals
        // v.size() for a top-level list or when no child is kept under.
        size_t i = v.size();
        while (!topLevel && i > 0) {
            const Window* s = Get(v[i - 1]);
            if (!s || !s->underSiblings) break;
            --i;
        }
        return i;
    };
    const bool isTopmost = topLevel && (w->exStyle & WS_EX_TOPMOST);
    const bool isUnder = !topLevel && w->underSiblings;
    size_t pos;
    if (insertAfter == HWND_BOTTOM) {
        // With HWND_BOTTOM, a topmost window goes to the bottom of the topmost band, an
        // under-siblings child to the very end, and any other window just above the bottom band.
        pos = isTopmost ? firstNormal() : isUnder ? v.size() : firstUnder();
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
               insertAfter == HWND_NOTOPMOST) {
        // With HWND_TOP, a window goes to the top of its own band, so a normal top-level window
        // still stays under every topmost one.
        pos = isTopmost ? 0 : isUnder ? firstUnder() : firstNormal();
    } else {
        auto it = std::find(v.begin(), v.end(), insertAfter);
        // After a named sibling the window goes one place below it, or to the top of its band when
        // that sibling is not in the list. The index is then held inside the window's band. For
        // example, with two topmost windows at indexes 0 and 1, a normal window placed after index
        // 0 is pushed to 2.
        pos = it == v.end() ? (isTopmost ? 0 : firstNormal()) : size_t(it - v.begin()) + 1;
        if (topLevel) {
            const size_t band = firstNormal();
            pos = isTopmost ? std::min(pos, band) : std::max(pos, band);
        } else {
            const size_t band = firstUnder();
            pos = isUnder ? std::max(pos, band) : std::min(pos, band);
        }
    }
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(pos), h);
}

// Owned pop-ups stay above their owner: after the owner moved up, lift them above it.
void WindowManager::RaiseOwned(Hwnd owner) {
    Window* d = Get(desktop_);
    std::vector<Hwnd> owned;
    // The owned windows are collected from the desktop's list before any of them moves.
    for (Hwnd c : d->children) {
        const Window* cw = Get(c);
        if (cw && cw->owner == owner) owned.push_back(c);
    }
    // Insert in reverse so that their relative order is kept, each directly above the owner.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        auto& v = d->children;
        auto self = std::find(v.begin(), v.end(), *it);
        auto own = std::find(v.begin(), v.end(), owner);
        if (self == v.end() || own == v.end()) continue;
        // In the top-first list a smaller index is higher on screen, so a window already above its
        // owner stays where it is.
        if (self < own) continue;  // already above
        v.erase(self);
        own = std::find(v.begin(), v.end(), owner);
        // The owner is looked up again after the erase, and inserting at its index puts the owned
        // window immediately above it.
        v.insert(own, *it);
    }
    // Windows owned by the lifted windows are lifted in turn, as each of their owners may just
    // have moved.
    for (Hwnd o : owned) RaiseOwned(o);
}

std::vector<Hwnd> WindowManager::GetChildren(Hwnd parent) const {
    const Window* p = GetOrDesktop(parent);
    // The list comes back by value, top first, so changes to the tree afterwards do not alter what
    // the caller holds.
    return p ? p->children : std::vector<Hwnd>{};
}

void WindowManager::KeepUnderSiblings(Hwnd child) {
    Window* w = Get(child);
    if (!w || w->parent == desktop_) return;
    // The flag has to be set before SetWindowPos, because LinkToParent reads it and then puts the
    // child at the very end of the list. Top-level windows never join the band.
    w->underSiblings = true;
    SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

Hwnd WindowManager::GetParent(Hwnd h) const {
    const Window* w = Get(h);
    if (!w || h == desktop_) return {};
    // A child reports its parent and never the desktop. A non-child under another window reports
    // that window. A top-level pop-up reports its owner, and an overlapped top-level window
    // reports nothing.
    if (w->style & WS_CHILD) return w->parent == desktop_ ? Hwnd{} : w->parent;
    if (w->parent != desktop_) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : Hwnd{};
}

Hwnd WindowManager::GetAncestor(Hwnd h, uint32_t kind) const {
    const Window* w = Get(h);
    if (!w || h == desktop_) return {};
    switch (kind) {
        case GA_PARENT:
            // GA_PARENT gives the stored parent, which is the desktop's handle for a top-level
            // window.
            return w->parent;
        case GA_ROOT: {
            // GA_ROOT climbs until the parent is the desktop. If a link breaks, it stops at the
            // last window found.
            while (w->parent != desktop_) {
                const Window* p = Get(w->parent);
                if (!p) break;
                w = p;
            }
            return w->self;
        }
        case GA_ROOTOWNER: {
            // GA_ROOTOWNER starts from the root and follows owner links until a window has none or
            // the owner no longer exists.
            Hwnd root = GetAncestor(h, GA_ROOT);
            const Window* r = Get(root);
            while (r && r->owner) {
                const Window* o = Get(r->owner);
                if (!o) break;
                r = o;
            }
            return r ? r->self : Hwnd{};
        }
        default:
            return {};
    }
}

Hwnd WindowManager::GetWindow(Hwnd h, uint32_t relation) const {
    const Window* w = Get(h);
    if (!w) return {};
    if (relation == GW_CHILD) return w->children.empty() ? Hwnd{} : w->children.front();
    // An owner is reported only for top-level windows, since a child's owner field plays no part.
    if (relation == GW_OWNER) return w->parent == desktop_ ? w->owner : Hwnd{};
    const Window* p = Get(w->parent);
    if (!p) return {};
    const auto& v = p->children;
    auto it = std::find(v.begin(), v.end(), h);
    if (it == v.end()) return {};
    // The sibling relations read the parent's top-first list, so GW_HWNDNEXT is the window below
    // and GW_HWNDPREV the window above.
    switch (relation) {
        case GW_HWNDFIRST:
            return v.front();
        case GW_HWNDLAST:
            return v.back();
        case GW_HWNDNEXT:
            return (it + 1) == v.end() ? Hwnd{} : *(it + 1);
        case GW_HWNDPREV:
            return it == v.begin() ? Hwnd{} : *(it - 1);
        default:
            return {};
    }
}

Hwnd WindowManager::GetTopWindow(Hwnd parent) const {
    const Window* p = GetOrDesktop(parent);
    return (p && !p->children.empty()) ? p->children.front() : Hwnd{};
}

bool WindowManager::IsChild(Hwnd parent, Hwnd h) const {
    const Window* w = Get(h);
    // The walk climbs only through WS_CHILD links and stops below the desktop. A pop-up in the
    // chain ends it, the window itself never counts, and the desktop is never reported as a
    // parent.
    while (w && (w->style & WS_CHILD) && w->parent != desktop_) {
        if (w->parent == parent) return true;
        w = Get(w->parent);
    }
    return false;
}

Hwnd WindowManager::GetDlgItem(Hwnd parent, int id) const {
    const Window* p = Get(parent);
    if (!p) return {};
    // Only direct children are searched, in z-order, and the first one with a matching id is
    // returned when ids repeat.
    for (Hwnd c : p->children) {
        const Window* cw = Get(c);
        if (cw && cw->id == id) return c;
    }
    return {};
}

int WindowManager::GetDlgCtrlID(Hwnd h) const {
    const Window* w = Get(h);
    // A top-level window answers 0, because its id field holds the menu argument given at
    // creation.
    return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

// ---------------------------------------------------------------------------------------------
// Creation

Hwnd WindowManager::CreateWindowEx(uint32_t exStyle, const std::string& className,
                                   const std::string& title, uint32_t style, int x, int y,
                                   int width, int height, Hwnd parent, intptr_t menuOrId,
                                   void* instance, void* param) {
    // Creation fails off the GUI thread, for an unknown class (names are compared lower-cased), or
    // for a missing parent.
    if (!IsGuiThread()) return {};
    auto cit = classes_.find(Lower(className));
    if (cit == classes_.end()) return {};

    Hwnd realParent = desktop_;
    Hwnd owner{};
    // A child needs an existing parent. A top-level window given a parent is owned by that
    // parent's top-level root instead.
    if (style & WS_CHILD) {
        if (!parent || !Get(parent)) return {};
        realParent = parent;
    } else if (parent) {
        if (!Get(parent)) return {};
        owner = GetAncestor(parent, GA_ROOT);
    }
    // Overlapped top-level windows always have a caption and clip their siblings.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;

    const Rect screen = ScreenRect();
    if (!(style & WS_CHILD)) {
        // Default positions cascade in 26-pixel steps over eight places. For example, cascade
        // index 9 lands at (26,26). A default x also sets y, and a default width also sets height
        // to three quarters of the screen.
        if (x == CW_USEDEFAULT) {
            x = 26 * (cascadeIndex_ % 8);
            y = 26 * (cascadeIndex_ % 8);
            ++cascadeIndex_;
        }
        if (width == CW_USEDEFAULT) {
            width = screen.Width() * 3 / 4;
            height = screen.Height() * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    // A y or height left at CW_USEDEFAULT without a default x or width becomes 0.
    if (y == CW_USEDEFAULT) y = 0;
    if (height == CW_USEDEFAULT) height = 0;

    x = HoldCoordinate(x);
    y = HoldCoordinate(y);
    width = HoldExtent(width);
    height = HoldExtent(height);

    const Hwnd h = AllocateSlot();
    if (!h) return {};
    auto win = std::make_unique<Window>();
    win->self = h;
    win->cls = cit->second;
    win->proc = cit->second.proc;
    // WS_VISIBLE, WS_MAXIMIZE and WS_MINIMIZE are kept out of the stored style. They are applied
    // after creation through ApplyMinMax and ShowWindow, which send the messages that go with
    // them.
    win->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    win->exStyle = exStyle;
    // A plain child starts with its caption active. An MDI child waits for WM_NCACTIVATE from the
    // MDI client.
    win->ncActive = (style & WS_CHILD) && !(exStyle & WS_EX_MDICHILD);
    win->owner = owner;
    win->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    win->restoreRect = win->rect;
    win->id = menuOrId;
    win->instance = instance ? instance : cit->second.instance;
    // Extra bytes are rounded up to whole 4-byte slots, so 6 bytes give 2 slots, each holding an
    // intptr_t.
    win->extra.assign(static_cast<size_t>((cit->second.windowExtraBytes + 3) / 4), 0);
    win->text = title;
    slots_[h.value & 0xFFFF] = std::move(win);
    // A top-level window's menu argument is its menu bar (else the class menu).
    Get(h)->hasMenuBar = AttachCreationMenu(h, (style & WS_CHILD) ? 0 : menuOrId,
                                            (style & WS_CHILD) ? 0 : cit->second.menuId);
    // New children go below their siblings, so the first one created is on top (dialog order);
    // new top-level windows go on top.
    LinkToParent(h, realParent, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
    if (realParent == desktop_) RaiseOwned(h);

    CreateStruct cs;
    cs.createParams = param;
    cs.instance = instance;
    cs.menuOrId = menuOrId;
    cs.parent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.exStyle = exStyle;
    // The name points into the window's stored text rather than the title argument.
    cs.name = Get(h)->text.c_str();
    cs.className = className.c_str();

    // A zero answer to WM_NCCREATE aborts creation. The window gets only WM_NCDESTROY, no
    // WM_DESTROY, its state is dropped, its slot is freed, and the caller gets a null handle.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs))) {
        if (Get(h)) {
            Get(h)->destroying = true;
            SendMessage(h, WM_NCDESTROY, 0, 0);
            DropWindowState(h);
            UnlinkFromParent(h);
            FreeSlot(h);
        }
        return {};
    }
    // The client area is worked out only after WM_NCCREATE, so the procedure has seen the creation
    // data before it answers WM_NCCALCSIZE.
    RecalcClient(h);
    if (!Get(h)) return {};
    // A WM_CREATE answer of -1 aborts creation through DestroyWindow, which sends the full
    // destruction sequence.
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        if (Get(h)) DestroyWindow(h);
        return {};
    }
    Window* w = Get(h);
    if (!w) return {};
    // Any send can destroy the window, hence the handle check after each one. WM_SIZE carries the
    // client size and WM_MOVE the client origin in parent coordinates.
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MakeLParam(w->client.Width(), w->client.Height()));
    w = Get(h);
    if (!w) return {};
    SendMessage(h, WM_MOVE, 0,
                MakeLParam(w->rect.left + w->client.left, w->rect.top + w->client.top));
    w = Get(h);
    if (!w) return {};

    // The parent hears of the new child after WM_CREATE, WM_SIZE and WM_MOVE, unless the child
    // asked not to notify.
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
        Hwnd p = w->parent;
        SendMessage(p, WM_PARENTNOTIFY,
                    MakeWParam(static_cast<int>(WM_CREATE), static_cast<int>(menuOrId)),
                    HwndToParam(h));
        if (!Get(h)) return {};
    }
    // The min/max state is applied before showing, so a window created maximised first appears at
    // its maximised place.
    if (style & WS_MAXIMIZE)
        ApplyMinMax(h, SW_MAXIMIZE);
    else if (style & WS_MINIMIZE)
        ApplyMinMax(h, SW_MINIMIZE);
    if (!Get(h)) return {};
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    if (!Get(h)) return {};
    // The first top-level window made while no main window exists becomes the main window. It is
    // set directly, without SetMainWindow's frame refit.
    if (realParent == desktop_ && !Get(mainWindow_)) mainWindow_ = h;
    return h;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void WindowManager::DropWindowState(Hwnd h) {
    // Every reference the manager holds to the handle is cleared here: its timers, its live device
    // contexts, and the capture, focus, active, last-click, main, mouse-tracking and
    // pressed-caption handles.
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const std::unique_ptr<Timer>& t) { return t->hwnd == h; }),
                  timers_.end());
    for (auto it = dcs_.begin(); it != dcs_.end();) {
        it = it->hwnd == h ? dcs_.erase(it) : std::next(it);
    }
    if (capture_ == h) capture_ = {};
    if (focus_ == h) focus_ = {};
    if (active_ == h) active_ = {};
    if (lastClickWindow_ == h) lastClickWindow_ = {};
    if (mainWindow_ == h) mainWindow_ = {};
    if (mouseTrack_ == h) {
        mouseTrack_ = {};
        mouseTrackFlags_ = 0;
    }
    if (captionPressedWindow_ == h) captionPressedWindow_ = {};
}

void WindowManager::DestroyRecursive(Hwnd h, std::vector<Hwnd>& order) {
    // WM_DESTROY goes to the window before its children.
    if (!Get(h)) return;
    // Only the window's own WM_DESTROY is sent here. The children get theirs in the recursion, and
    // the order vector ends up children before parents.
    SendMessage(h, WM_DESTROY, 0, 0);
    Window* w = Get(h);
    if (!w) return;
    // The child list is copied after WM_DESTROY, because the handlers reached in the recursion may
    // change it.
    const std::vector<Hwnd> kids = w->children;
    for (Hwnd c : kids) {
        Window* cw = Get(c);
        // A child already marked as destroying is skipped, so a window being torn down elsewhere
        // is not entered twice.
        if (!cw || cw->destroying) continue;
        cw->destroying = true;
        DestroyRecursive(c, order);
    }
    order.push_back(h);
}

bool WindowManager::DestroyWindow(Hwnd h) {
    if (!IsGuiThread()) return false;
    Window* w = Get(h);
    // The desktop and a window already being destroyed are refused, so a re-entrant call from
    // within the window's own messages returns false.
    if (!w || h == desktop_ || w->destroying) return false;

    // Owned pop-ups go first.
    if (w->parent == desktop_) {
        std::vector<Hwnd> owned;
        for (Hwnd c : Get(desktop_)->children) {
            const Window* cw = Get(c);
            if (cw && cw->owner == h) owned.push_back(c);
        }
        for (Hwnd o : owned) DestroyWindow(o);
        w = Get(h);
        // Destroying the owned windows runs their messages, which may have destroyed this window
        // or started its destruction.
        if (!w || w->destroying) return false;
    }
    w->destroying = true;

    const bool wasActive = active_ == h;
    const Hwnd owner = w->owner;
    // Hide without WM_SHOWWINDOW.
    if (IsReallyVisible(w)) {
        // The area the window covered is exposed so that what lay beneath it repaints.
        const Rect area = WindowRectScreen(w);
        w->style &= ~WS_VISIBLE;
        ExposeScreen(Region(area));
    } else {
        w->style &= ~WS_VISIBLE;
    }
    // Focus and capture inside the window end now.
    if (focus_ && (focus_ == h || IsChild(h, focus_))) {
        const Hwnd f = focus_;
        // Focus is cleared before WM_KILLFOCUS goes out, so a focus query made during that message
        // finds no focused window.
        focus_ = {};
        SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    if (capture_ && (capture_ == h || IsChild(h, capture_))) ReleaseCapture();

    w = Get(h);
    if (!w) return true;
    // The parent is told of the destruction while the child and its id still exist.
    if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && Get(w->parent)) {
        SendMessage(w->parent, WM_PARENTNOTIFY,
                    MakeWParam(static_cast<int>(WM_DESTROY), static_cast<int>(w->id)),
                    HwndToParam(h));
    }

    std::vector<Hwnd> order;
    DestroyRecursive(h, order);
    // WM_NCDESTROY goes to the children first, the window itself last.
    for (Hwnd d : order) {
        if (Get(d)) SendMessage(d, WM_NCDESTROY, 0, 0);
    }
    // Slots are freed only after every WM_NCDESTROY has gone out, so a parent's WM_NCDESTROY
    // handler still finds its children's windows.
    for (Hwnd d : order) {
        if (!Get(d)) continue;
        MenuWindowDestroyed(d);
        DropWindowState(d);
        UnlinkFromParent(d);
        FreeSlot(d);
    }
    // Activation moves on when this window was active, or when no live window is active any more,
    // for example after an active owned pop-up went with it.
    if (wasActive || active_ == h || !Get(active_)) {
        active_ = {};
        ActivateAnother(h, owner);
    }
    return true;
}

void WindowManager::ActivateAnother(Hwnd leaving, Hwnd owner) {
    if (!owner) {
        // Without a given owner, the leaving window's own owner is used while that window still
        // exists.
        if (const Window* lw = Get(leaving)) owner = lw->owner;
    }
    auto eligible = [&](Hwnd c) {
        // A window is eligible if it is live, top-level, visible, enabled, not iconic and not
        // being destroyed, and is not the window that is leaving.
        const Window* cw = Get(c);
        return cw && c != leaving && cw->parent == desktop_ && (cw->style & WS_VISIBLE) &&
               !(cw->style & WS_DISABLED) && !(cw->style & WS_MINIMIZE) && !cw->destroying;
    };
    // A pop-up that goes hands the activation back to its owner; otherwise the topmost
    // window that can take it.
    if (eligible(owner)) {
        SetActiveWindow(owner);
        return;
    }
    const Window* d = Get(desktop_);
    // The desktop's list is top first, so the first eligible window found is the highest one.
    for (Hwnd c : d->children) {
        if (eligible(c)) {
            SetActiveWindow(c);
            return;
        }
    }
    // Nothing can take it: the window leaving (minimised, hidden) is told it is no longer
    // active, so that its caption does not stay lit.
    const Hwnd old = active_;
    // active_ is read after the search. When it still names the leaving window, that window hears
    // WM_NCACTIVATE false and WM_ACTIVATE with WA_INACTIVE, and loses any focus held inside it.
    // DestroyWindow clears active_ beforehand, so a destroyed window hears nothing.
    active_ = {};
    if (old && old == leaving && Get(old) && !Get(old)->destroying) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        if (Get(old)) {
            SendMessage(old, WM_ACTIVATE,
                        MakeWParam(static_cast<int>(WA_INACTIVE), IsIconic(old) ? 1 : 0), 0);
        }
        if (Get(focus_) && Get(old) && (focus_ == old || IsChild(old, focus_))) SetFocus({});
    }
}

// ---------------------------------------------------------------------------------------------
// Showing, moving, enabling

bool WindowManager::ShowInternal(Hwnd h, bool activate) {
    Window* w = Get(h);
    if (!w) return false;
    // HWND_TOP is always passed, but a child or a non-activating show adds SWP_NOZORDER, so only
    // an activating top-level show raises the window.
    uint32_t flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
    // Showing a child keeps its place among its siblings.
    if (!activate || (w->style & WS_CHILD)) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, flags);
}

// Where a window goes when maximised: filling its parent's client area (the screen) with its
// frame outside, unless its procedure's WM_GETMINMAXINFO answer places it elsewhere.
Rect WindowManager::MaximizedPlacement(Hwnd h) {
    const MinMaxInfo mm = QueryMinMaxInfo(h);
    // The position is held to the coordinate limit and the size to 0..kMaxWindowCoordinate, so
    // even a strange WM_GETMINMAXINFO answer keeps the sums within int. For example, maxSize.x =
    // -5 gives width 0.
    const Point pos{HoldCoordinate(mm.maxPosition.x), HoldCoordinate(mm.maxPosition.y)};
    return {pos.x, pos.y, pos.x + std::clamp(mm.maxSize.x, 0, kMaxWindowCoordinate),
            pos.y + std::clamp(mm.maxSize.y, 0, kMaxWindowCoordinate)};
}

void WindowManager::ApplyMinMax(Hwnd h, int cmd) {
    Window* w = Get(h);
    if (!w) return;
    // The state bits are set first and the window is then placed with kSwpStateChanged.
    // SetWindowPos therefore recalculates the client area and reports a size change even when the
    // rectangle stays the same.
    Rect target = w->rect;
    uint32_t style = w->style;
    if (cmd == SW_MAXIMIZE || cmd == SW_SHOWMAXIMIZED) {
        if ((style & WS_MAXIMIZE) && !(style & WS_MINIMIZE)) {
            // A main window made maximised before it became the main window: the screen
            // window is asked now.
            if (h == mainWindow_ && !followingScreen_ && !backend_->IsWindowMaximized()) backend_->MaximizeWindow();
            return;
        }
        // restoreRect is saved only when leaving the normal state, so maximising and then
        // minimising still restores to the first normal rectangle.
        if (!(style & (WS_MAXIMIZE | WS_MINIMIZE))) w->restoreRect = w->rect;
        style = (style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        w->style = style;
        target = MaximizedPlacement(h);
        if (!Get(h)) return;
    } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
        if (style & WS_MINIMIZE) return;
        // The minimised window remembers whether it was maximised, so that restoring returns it to
        // maximised rather than to restoreRect.
        w->maximizedBeforeMinimize = (style & WS_MAXIMIZE) != 0;
        if (!(style & WS_MAXIMIZE)) w->restoreRect = w->rect;
        w->style = (style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        target = IconicRect(w);
    } else {  // restore
        // Restoring a window in neither state does nothing, and no messages go out.
        if (!(style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
        if ((style & WS_MINIMIZE) && w->maximizedBeforeMinimize) {
            w->style = (style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            target = MaximizedPlacement(h);
            if (!Get(h)) return;
            w = Get(h);
        } else {
            w->style = style & ~(WS_MINIMIZE | WS_MAXIMIZE);
            // A main window that stands for the screen window still fills the screen when
            // restored from maximised, while the screen window itself becomes smaller.
            target = h == mainWindow_ && mainFillsScreen_ && (style & WS_MAXIMIZE) ? ScreenRect() : w->restoreRect;
        }
        w->maximizedBeforeMinimize = false;
    }
    SetWindowPos(h, {}, target.left, target.top, target.Width(), target.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | kSwpStateChanged);
    if (Get(h) && (Get(h)->style & WS_MINIMIZE)) {
        // An iconic window is out of the way: pass activation on.
        if (active_ == h) ActivateAnother(h);
    }
    // The main window stands for the program: minimising, maximising and restoring it do the
    // same to the screen window (unless the change came from there).
    if (h == mainWindow_ && Get(h) && !followingScreen_) {
        const uint32_t now = Get(h)->style;
        if (now & WS_MINIMIZE) {
            backend_->MinimizeWindow();
        } else {
            backend_->RestoreWindow();
            if (now & WS_MAXIMIZE) {
                backend_->MaximizeWindow();
            } else if (style & WS_MAXIMIZE) {
                backend_->UnmaximizeWindow();
            }
        }
    }
}

bool WindowManager::ShowWindow(Hwnd h, int cmd) {
    Window* w = Get(h);
    if (!w || h == desktop_) return false;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    switch (cmd) {
        case SW_HIDE:
            if (!wasVisible) return false;
            // SW_HIDE sends WM_SHOWWINDOW false before hiding. The return value says the window
            // was visible, and activation passes on inside SetWindowPos.
            SendMessage(h, WM_SHOWWINDOW, 0, 0);
            if (!Get(h)) return true;
            SetWindowPos(h, {}, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        case SW_SHOWMAXIMIZED:
            ApplyMinMax(h, SW_MAXIMIZE);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            ApplyMinMax(h, SW_MINIMIZE);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            ApplyMinMax(h, SW_RESTORE);
            break;
        default:
            break;
    }
    // The return value is whether the window was visible before. Commands outside the
    // min/max/restore group, such as SW_SHOW, only show and activate.
    if (!Get(h)) return wasVisible;
    const bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_MINIMIZE &&
                          cmd != SW_SHOWMINNOACTIVE;
    if (!wasVisible) {
        SendMessage(h, WM_SHOWWINDOW, 1, 0);
        if (!Get(h)) return wasVisible;
    }
    // A window that was already visible is touched again only to activate it, so SW_SHOWNA on a
    // visible window changes nothing. A window left iconic is shown without activation.
    if (!wasVisible || activate) ShowInternal(h, activate && !(Get(h)->style & WS_MINIMIZE));
    return wasVisible;
}

bool WindowManager::SetWindowPos(Hwnd h, Hwnd insertAfter, int x, int y, int cx, int cy,
                                 uint32_t flags) {
    if (!IsGuiThread()) return false;
    Window* w = Get(h);
    if (!w || h == desktop_) return false;
    // An MDI child placed again while shown must not hear that it was shown: it would become the
    // active child and rise over its siblings.
    if (w->exStyle & WS_EX_MDICHILD) flags &= (w->style & WS_VISIBLE) ? ~SWP_SHOWWINDOW : ~SWP_HIDEWINDOW;
    WindowPos wp{h, insertAfter, x, y, cx, cy, flags};
    // SWP_NOMOVE and SWP_NOSIZE fill wp with the current values, so WM_WINDOWPOSCHANGING shows the
    // procedure real numbers, which it may then edit.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.Width();
        wp.cy = w->rect.Height();
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&wp));
        w = Get(h);
        if (!w) return false;
    }
    const bool wasVisible = IsReallyVisible(w);
    const Rect oldScreen = WindowRectScreen(w);
    // The values are held after WM_WINDOWPOSCHANGING, so numbers the procedure wrote in are kept
    // within the coordinate limit too.
    wp.x = HoldCoordinate(wp.x);
    wp.y = HoldCoordinate(wp.y);
    wp.cx = HoldExtent(wp.cx);
    wp.cy = HoldExtent(wp.cy);
    const Rect newRect{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    const bool moved = newRect.left != w->rect.left || newRect.top != w->rect.top;
    const bool sized = newRect.Width() != w->rect.Width() || newRect.Height() != w->rect.Height();
    w->rect = newRect;
    // The client area is recalculated only on a size, frame or state change. A plain move keeps
    // the client offset.
    if (sized || (flags & (SWP_FRAMECHANGED | kSwpStateChanged))) {
        RecalcClient(h);
        w = Get(h);
        if (!w) return false;
    }
    bool zChanged = false;
    // The z-order flag is read from wp, so a WM_WINDOWPOSCHANGING handler can cancel the move.
    // zChanged compares the child list before and after, which includes owned windows raised along
    // with this one.
    if (!(wp.flags & SWP_NOZORDER)) {
        const Window* p = Get(w->parent);
        const auto before = p ? p->children : std::vector<Hwnd>{};
        const Hwnd after = wp.insertAfter;
        if (after != h) LinkToParent(h, w->parent, after);
        if (w->parent == desktop_) RaiseOwned(h);
        p = Get(w->parent);
        zChanged = p && p->children != before;
    }
    // A hide counts only when the window really had WS_VISIBLE, and the value is taken before the
    // bit changes.
    const bool hiding = (wp.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    const bool nowVisible = IsReallyVisible(w);
    // A screen window made hidden comes with the program's first window. One the player
    // minimised stays so: a window that shows meanwhile waits for the player to bring it back.
    if (w->parent == desktop_ && nowVisible && !wasVisible && !IsIconic(mainWindow_))
        backend_->ShowScreenWindow();

    // On any change, the old screen area is exposed if it was visible, and the whole window is
    // invalidated at its new place unless SWP_NOREDRAW is set.
    if (moved || sized || zChanged || wasVisible != nowVisible || (flags & SWP_FRAMECHANGED) ||
        (flags & kSwpStateChanged)) {
        if (wasVisible) ExposeScreen(Region(oldScreen));
        if (nowVisible && !(flags & SWP_NOREDRAW)) InvalidateWholeWindow(h);
    }

    // WM_WINDOWPOSCHANGED sets SWP_NOMOVE and SWP_NOSIZE by what really happened, not by the
    // caller's flags. A min/max change always counts as a size.
    WindowPos changed = wp;
    if (!moved)
        changed.flags |= SWP_NOMOVE;
    else
        changed.flags &= ~SWP_NOMOVE;
    if (!sized && !(flags & kSwpStateChanged))
        changed.flags |= SWP_NOSIZE;
    else
        changed.flags &= ~SWP_NOSIZE;
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&changed));
    w = Get(h);
    if (!w) return true;

    if (hiding) {
        if (focus_ && (focus_ == h || IsChild(h, focus_))) {
            // The focus leaves a hidden window for its top-level window (or nowhere).
            const Hwnd root = GetAncestor(h, GA_ROOT);
            SetFocus(root != h && IsReallyVisible(Get(root)) ? root : Hwnd{});
        }
        if (active_ == h) ActivateAnother(h);
    }
    // A top-level window that is visible and enabled is activated unless SWP_NOACTIVATE is set.
    // BringWindowToTop, for example, activates.
    if (w->parent == desktop_ && !(wp.flags & SWP_NOACTIVATE) && nowVisible &&
        !(w->style & WS_DISABLED) && active_ != h) {
        SetActiveWindow(h);
    }
    return true;
}

bool WindowManager::MoveWindow(Hwnd h, int x, int y, int width, int height, bool repaint) {
    // MoveWindow never touches the z-order or activation. With repaint false it adds SWP_NOREDRAW,
    // so the old area is still exposed but the window itself is not invalidated.
    return SetWindowPos(h, {}, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool WindowManager::BringWindowToTop(Hwnd h) {
    return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool WindowManager::IsWindowVisible(Hwnd h) const {
    const Window* w = Get(h);
    // The walk matches IsReallyVisible, but by handle. The desktop itself counts as visible and an
    // unknown handle does not.
    while (w && w->self != desktop_) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = Get(w->parent);
    }
    return w != nullptr;
}

bool WindowManager::IsWindowEnabled(Hwnd h) const {
    const Window* w = Get(h);
    return w && !(w->style & WS_DISABLED);
}

bool WindowManager::IsIconic(Hwnd h) const {
    const Window* w = Get(h);
    return w && (w->style & WS_MINIMIZE);
}

bool WindowManager::IsZoomed(Hwnd h) const {
    const Window* w = Get(h);
    return w && (w->style & WS_MAXIMIZE);
}

bool WindowManager::EnableWindow(Hwnd h, bool enable) {
    Window* w = Get(h);
    if (!w) return false;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // The return value is the previous disabled state. Asking for the state the window already has
    // returns at once, without WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // Disabling takes focus and capture away from the window and anything inside it.
        if (focus_ && (focus_ == h || IsChild(h, focus_))) SetFocus({});
        if (capture_ && (capture_ == h || IsChild(h, capture_))) ReleaseCapture();
    }
    // Those messages may destroy the window, so the frame is flagged dirty and WM_ENABLE is sent
    // only if it still exists.
    if (Get(h)) {
        Get(h)->ncDirty = true;
        SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

// ---------------------------------------------------------------------------------------------
// Parent, style and window data

Hwnd WindowManager::SetParent(Hwnd h, Hwnd newParent) {
    Window* w = Get(h);
    if (!w || h == desktop_) return {};
    // A null new parent means the desktop. The old parent is returned on success and a null handle
    // on failure.
    const Hwnd np = newParent ? newParent : desktop_;
    if (!Get(np)) return {};
    // No window may become its own ancestor.
    if (np == h || IsChildOrSame(np, h)) return {};
    const Hwnd old = w->parent;
    const bool wasVisible = IsReallyVisible(w);
    // The old area is exposed before the unlink, while the window's screen rectangle is still
    // worked out under the old parent.
    if (wasVisible) ExposeScreen(Region(WindowRectScreen(w)));
    UnlinkFromParent(h);
    // Only a window that becomes top-level keeps its owner. The style bits, WS_CHILD among them,
    // are left alone.
    if (np != desktop_) w->owner = {};
    LinkToParent(h, np, HWND_TOP);
    if (np == desktop_) RaiseOwned(h);
    // The stored rect keeps its numbers, which are now read in the new parent's coordinates. Only
    // the client area is recalculated.
    RecalcClient(h);
    w = Get(h);
    if (!w) return old;
    if (IsReallyVisible(w)) InvalidateWholeWindow(h);
    if (np != desktop_ && active_ == h) {
        // A docked window is no longer a top-level window that can be active.
        active_ = {};
        // A window docked while active hands the activation to its new top-level root.
        SetActiveWindow(GetAncestor(h, GA_ROOT));
    }
    return old;
}

bool WindowManager::IsChildOrSame(Hwnd h, Hwnd ancestor) const {
    const Window* w = Get(h);
    // The result is true when ancestor is h itself or lies on its parent chain. The walk stops at
    // the desktop, which matches only when it is the ancestor asked for.
    while (w) {
        if (w->self == ancestor) return true;
        if (w->self == desktop_) return false;
        w = Get(w->parent);
    }
    return false;
}

int32_t WindowManager::GetWindowLong(Hwnd h, int index) const {
    return static_cast<int32_t>(GetWindowLongPtr(h, index));
}

int32_t WindowManager::SetWindowLong(Hwnd h, int index, int32_t value) {
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        // Styles are bit sets: keep all 32 bits, not a sign-extended value.
        return static_cast<int32_t>(
            SetWindowLongPtr(h, index, static_cast<intptr_t>(static_cast<uint32_t>(value))));
    }
    // Other indexes pass the value sign-extended, so -1 stays -1 in an id or an extra slot.
    return static_cast<int32_t>(SetWindowLongPtr(h, index, value));
}

intptr_t WindowManager::GetWindowLongPtr(Hwnd h, int index) const {
    const Window* w = Get(h);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<intptr_t>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<intptr_t>(w->instance);
        case GWL_HWNDPARENT:
            // A top-level window reports its owner and a child its parent.
            return HwndToParam(w->parent == desktop_ ? w->owner : w->parent);
        case GWL_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<intptr_t>(w->style);
        case GWL_EXSTYLE:
            return static_cast<intptr_t>(w->exStyle);
        case GWL_USERDATA:
            return w->userData;
        default:
            // Extra slots are addressed by byte offset in steps of 4, so index 8 reads slot 2.
            // Unaligned, negative or out-of-range offsets read 0.
            if (index >= 0 && index % 4 == 0 && static_cast<size_t>(index / 4) < w->extra.size()) {
                return w->extra[static_cast<size_t>(index / 4)];
            }
            return 0;
    }
}

intptr_t WindowManager::SetWindowLongPtr(Hwnd h, int index, intptr_t value) {
    Window* w = Get(h);
    // The desktop's data cannot be set. The old value is read before any change so that it can be
    // returned.
    if (!w || h == desktop_) return 0;
    intptr_t old = GetWindowLongPtr(h, index);
    switch (index) {
        case GWL_WNDPROC:
            // Subclassing: the old procedure is handed back for CallWindowProc.
            if (value == 0) return 0;
            w->proc = reinterpret_cast<WndProc>(value);
            return old;
        case GWL_HINSTANCE:
            w->instance = reinterpret_cast<void*>(value);
            return old;
        case GWL_HWNDPARENT:
            if (w->parent == desktop_) {
                const Hwnd o = HwndFromParam(value);
                // The owner becomes the root of the given window, and a window cannot own itself.
                // A child ignores the value but still gets the old one back.
                w->owner = Get(o) ? GetAncestor(o, GA_ROOT) : Hwnd{};
                if (w->owner == h) w->owner = {};
            }
            return old;
        case GWL_ID:
            w->id = value;
            return old;
        case GWL_USERDATA:
            w->userData = value;
            return old;
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            // The handler may rewrite styleNew during WM_STYLECHANGING, and the stored style takes
            // whatever it leaves there.
            StyleStruct ss{static_cast<uint32_t>(old), static_cast<uint32_t>(value)};
            SendMessage(h, WM_STYLECHANGING, static_cast<WParam>(index),
                        reinterpret_cast<LParam>(&ss));
            w = Get(h);
            if (!w) return old;
            const bool wasVisible = IsReallyVisible(w);
            const Rect oldScreen = WindowRectScreen(w);
            if (index == GWL_STYLE) {
                w->style = ss.styleNew;
            } else {
                // Topmost changes only through SetWindowPos.
                w->exStyle = (ss.styleNew & ~WS_EX_TOPMOST) | (w->exStyle & WS_EX_TOPMOST);
            }
            SendMessage(h, WM_STYLECHANGED, static_cast<WParam>(index),
                        reinterpret_cast<LParam>(&ss));
            // The frame follows the style at once (the game re-parents right after).
            RecalcClient(h);
            w = Get(h);
            if (!w) return old;
            // The old area is exposed and the window invalidated, since frame, client area and
            // even visibility may change with the new bits.
            if (wasVisible) ExposeScreen(Region(oldScreen));
            if (IsReallyVisible(w)) InvalidateWholeWindow(h);
            // Clearing WS_VISIBLE through the style passes activation on, like a hide.
            if (wasVisible && !IsReallyVisible(w) && active_ == h) ActivateAnother(h);
            return old;
        }
        default:
            if (index >= 0 && index % 4 == 0 && static_cast<size_t>(index / 4) < w->extra.size()) {
                w->extra[static_cast<size_t>(index / 4)] = value;
                return old;
            }
            return 0;
    }
}

bool WindowManager::SetWindowText(Hwnd h, const std::string& text) {
    if (!Get(h)) return false;
    // The text is set through WM_SETTEXT, so the window procedure decides what is stored. The call
    // succeeds when the procedure answers nonzero.
    return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str())) != 0;
}

std::string WindowManager::GetWindowText(Hwnd h) const {
    if (!Get(h)) return {};
    // Reading the text sends messages that the procedure handles, so the const method sends them
    // through a non-const pointer.
    auto* self = const_cast<WindowManager*>(this);
    const LResult len = self->SendMessage(h, WM_GETTEXTLENGTH, 0, 0);
    if (len <= 0) return {};
    // One byte is added for the terminator. The result is then cut to the count WM_GETTEXT
    // reports, held within 0..len, so a length of 5 with 3 bytes copied gives a 3-byte string.
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    const LResult got =
        self->SendMessage(h, WM_GETTEXT, buf.size(), reinterpret_cast<LParam>(buf.data()));
    buf.resize(static_cast<size_t>(std::clamp<LResult>(got, 0, len)));
    return buf;
}

}  // namespace zv::ui
