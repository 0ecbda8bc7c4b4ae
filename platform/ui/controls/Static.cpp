// STATIC: text, filled and framed rectangles, etched lines, bitmaps and owner-drawn statics.

#include "platform/ui/ClassicTheme.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/StandardControls.h"

namespace zv::ui::controls {

namespace {

struct StaticState {
    ControlFont font;
    const IndexedSurface* imageHandle = nullptr;  // what STM_SETIMAGE was given
    IndexedSurface image{};                       // the view drawn; pixels stay the caller's
};

uint32_t StaticTypeOf(Hwnd h) {
    return StyleOf(h) & SS_TYPEMASK;
}

// Builds the DrawText flags from the static's type. SS_CENTER and SS_RIGHT wrap at word breaks,
// SS_SIMPLE and SS_LEFTNOWORDWRAP keep one left-aligned line, and every other type that reaches
// here wraps left-aligned. A disabled control draws its text through the theme's disabled-text
// routine.
void PaintText(Hwnd h, StaticState* s, Canvas& dc, const Rect& client, uint32_t style) {
    uint32_t format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            format |= DT_CENTER | DT_WORDBREAK;
            break;
        case SS_RIGHT:
            format |= DT_RIGHT | DT_WORDBREAK;
            break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP:
            format |= DT_LEFT | DT_SINGLELINE;
            break;
        default:
            format |= DT_LEFT | DT_WORDBREAK;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // SS_CENTERIMAGE overrides the wrapping chosen above. For example, SS_CENTER with
    // SS_CENTERIMAGE gives DT_EXPANDTABS | DT_CENTER | DT_SINGLELINE | DT_VCENTER, with the word
    // break cleared.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    const std::string text = GetWindowText(h);
    dc.SelectFont(s->font.font);
    // Transparent mode keeps the background that Paint filled from the parent's colours under the
    // glyphs.
    dc.SetBkMode(TRANSPARENT);
    Rect r = client;
    if (!IsWindowEnabled(h)) {
        theme::DisabledText(dc, text, r, format);
    } else {
        dc.DrawText(text, r, format);
    }
}

// Paints by type. An owner-drawn static hands the whole client area to the parent and draws
// nothing itself. Every other type is first filled with the parent's brush, then drawn as a fill,
// frame, etched line, bitmap or text. Any SS_SUNKEN edge goes on last, so the content never covers
// it.
void Paint(Hwnd h, StaticState* s) {
    PaintStruct ps;
    Canvas* dc = BeginPaint(h, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(h, &client);
    const uint32_t style = StyleOf(h);
    const uint32_t type = style & SS_TYPEMASK;

    if (type == SS_OWNERDRAW) {
        DrawItemStruct di;
        di.ctlType = ODT_STATIC;
        di.ctlId = static_cast<uint32_t>(ControlId(h));
        di.itemAction = ODA_DRAWENTIRE;
        if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
        di.hwndItem = h;
        di.hdc = dc;
        di.rcItem = client;
        // With no notify target, an owner-drawn static is left unpainted, but EndPaint still
        // closes the paint.
        if (const Hwnd parent = NotifyTarget(h)) {
            SendMessage(parent, WM_DRAWITEM, static_cast<WParam>(ControlId(h)),
                        reinterpret_cast<LParam>(&di));
        }
        EndPaint(h, &ps);
        return;
    }

    // Frames and lines leave their inside to the parent's colours.
    if (type != SS_BITMAP) {
        // ParentColors may return null; the background is then left as it is.
        const Brush* bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
        if (bg) dc->FillRect(client, *bg);
    }
    switch (type) {
        case SS_BLACKRECT:
            dc->FillSolid(client, GetSysColor(COLOR_WINDOWTEXT));
            break;
        case SS_GRAYRECT:
            dc->FillSolid(client, GetSysColor(COLOR_GRAYTEXT));
            break;
        case SS_WHITERECT:
            dc->FillSolid(client, GetSysColor(COLOR_WINDOW));
            break;
        case SS_BLACKFRAME:
            dc->FrameRect(client, Brush::SolidColor(GetSysColor(COLOR_WINDOWTEXT)));
            break;
        case SS_GRAYFRAME:
            dc->FrameRect(client, Brush::SolidColor(GetSysColor(COLOR_GRAYTEXT)));
            break;
        case SS_WHITEFRAME:
            dc->FrameRect(client, Brush::SolidColor(GetSysColor(COLOR_WINDOW)));
            break;
        case SS_ETCHEDHORZ:
            Edge3d(*dc, {client.left, client.top, client.right, client.top + 2}, EDGE_ETCHED);
            break;
        case SS_ETCHEDVERT:
            Edge3d(*dc, {client.left, client.top, client.left + 2, client.bottom}, EDGE_ETCHED);
            break;
        case SS_ETCHEDFRAME:
            Edge3d(*dc, client, EDGE_ETCHED);
            break;
        case SS_BITMAP: {
            const Brush* bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
            if (bg) dc->FillRect(client, *bg);
            // Without SS_CENTERIMAGE the picture sits at the top-left corner. Centring a 60x20
            // image in a 100x40 client gives x = 20 and y = 10. An image larger than the client
            // gets negative offsets, so equal parts are cut from both sides.
            if (s->image.IsValid()) {
                int x = 0;
                int y = 0;
                if (style & SS_CENTERIMAGE) {
                    x = (client.Width() - s->image.width) / 2;
                    y = (client.Height() - s->image.height) / 2;
                }
                Canvas src(s->image);
                dc->BitBlt(x, y, s->image.width, s->image.height, src, 0, 0, SRCCOPY);
            }
            break;
        }
        default: {
            PaintText(h, s, *dc, client, style);
            break;
        }
    }
    // One-pixel edge: grey along the top and left, window colour along the bottom and right, so
    // the control reads as pressed in.
    if (style & SS_SUNKEN) {
        dc->FillSolid({client.left, client.top, client.right, client.top + 1},
                      GetSysColor(COLOR_GRAYTEXT));
        dc->FillSolid({client.left, client.top, client.left + 1, client.bottom},
                      GetSysColor(COLOR_GRAYTEXT));
        dc->FillSolid({client.left, client.bottom - 1, client.right, client.bottom},
                      GetSysColor(COLOR_WINDOW));
        dc->FillSolid({client.right - 1, client.top, client.right, client.bottom},
                      GetSysColor(COLOR_WINDOW));
    }
    EndPaint(h, &ps);
}

LResult OnNcHitTest(Hwnd h, StaticState*, uint32_t msg, WParam wp, LParam lp) {
    // Statics let the mouse through unless they report clicks.
    if (!(StyleOf(h) & SS_NOTIFY)) return HTTRANSPARENT;
    return DefWindowProc(h, msg, wp, lp);
}

LResult OnGetDlgCode(Hwnd, StaticState*, uint32_t, WParam, LParam) {
    return DLGC_STATIC;
}

LResult OnPaint(Hwnd h, StaticState* s, uint32_t, WParam, LParam) {
    Paint(h, s);
    return 0;
}

LResult OnSetText(Hwnd h, StaticState*, uint32_t msg, WParam wp, LParam lp) {
    // The default procedure stores the text first, so the repaint queued next reads the new text.
    const LResult r = DefWindowProc(h, msg, wp, lp);
    InvalidateRect(h, nullptr, false);
    return r;
}

LResult OnEnable(Hwnd h, StaticState*, uint32_t, WParam wp, LParam) {
    InvalidateRect(h, nullptr, false);
    // wp carries the new enabled state: nonzero sends STN_ENABLE, zero sends STN_DISABLE.
    if (StyleOf(h) & SS_NOTIFY) NotifyCommand(h, wp ? STN_ENABLE : STN_DISABLE);
    return 0;
}

LResult OnButtonDown(Hwnd h, StaticState*, uint32_t, WParam, LParam) {
    if (StyleOf(h) & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
    return 0;
}

LResult OnDoubleClick(Hwnd h, StaticState*, uint32_t, WParam, LParam) {
    if (StyleOf(h) & SS_NOTIFY) NotifyCommand(h, STN_DBLCLK);
    return 0;
}

// Only IMAGE_BITMAP is accepted; other image types return 0 and keep the current picture. A null
// lp clears the picture to an empty surface. The pointer returned is the one STM_SETIMAGE was
// given before, so callers can swap pictures. The window is resized only for an SS_BITMAP type
// that is not centred, and it keeps its position and z-order.
LResult OnSetImage(Hwnd h, StaticState* s, uint32_t, WParam wp, LParam lp) {
    if (wp != IMAGE_BITMAP) return 0;
    const IndexedSurface* old = s->imageHandle;
    s->imageHandle = reinterpret_cast<const IndexedSurface*>(lp);
    s->image = s->imageHandle ? *s->imageHandle : IndexedSurface{};
    if (StaticTypeOf(h) == SS_BITMAP && s->image.IsValid() && !(StyleOf(h) & SS_CENTERIMAGE)) {
        // A bitmap static takes the size of its picture.
        SetWindowPos(h, {}, 0, 0, s->image.width, s->image.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(h, nullptr, false);
    return reinterpret_cast<LResult>(old);
}

LResult OnGetImage(Hwnd, StaticState* s, uint32_t, WParam wp, LParam) {
    // Returns the pointer exactly as STM_SETIMAGE stored it, not the drawn copy.
    return wp == IMAGE_BITMAP ? reinterpret_cast<LResult>(s->imageHandle) : 0;
}

LResult StaticProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    // Built once, on the first message, and shared by every static window.
    static const ControlMessages<StaticState> kMessages{
        {WM_NCHITTEST, OnNcHitTest},
        {WM_GETDLGCODE, OnGetDlgCode},
        {WM_PAINT, OnPaint},
        {WM_SETTEXT, OnSetText},
        {WM_ENABLE, OnEnable},
        {WM_LBUTTONDOWN, OnButtonDown},
        {WM_LBUTTONDBLCLK, OnDoubleClick},
        {STM_SETIMAGE, OnSetImage},
        {STM_GETIMAGE, OnGetImage},
    };
    return DispatchControl(kMessages, h, msg, wp, lp);
}

}  // namespace

bool RegisterStaticClass() {
    // CS_DBLCLKS lets the class receive WM_LBUTTONDBLCLK, which OnDoubleClick turns into
    // STN_DBLCLK.
    return RegisterControlClass(kStaticClass, StaticProc, CS_DBLCLKS | CS_PARENTDC, 0);
}

}  // namespace zv::ui::controls
