// BUTTON: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.

#include "platform/ui/ClassicTheme.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/StandardControls.h"

namespace zv::ui::controls {

namespace {

// Side length in pixels of the square check box or radio glyph; Paint centres it vertically in the
// client area.
constexpr int kBoxSize = 13;
// Pixels between the glyph and the label, on whichever side the label sits.
constexpr int kBoxGap = 4;

// Per-window state that every handler below receives from the dispatch table; the mouse and Space
// paths each keep their own flag so that either one can press the button without the other ending
// it.
struct ButtonState {
    uint32_t check = BST_UNCHECKED;
    bool pushed = false;  // drawn pressed
    bool focused = false;
    bool tracking = false;  // the mouse button went down on us and is held
    bool spaceDown = false;
    ControlFont font;
};

// Only the low type bits of the style are compared, so flags such as BS_PUSHLIKE or BS_LEFTTEXT do
// not change which kind of button this is.
uint32_t ButtonTypeOf(Hwnd h) {
    return StyleOf(h) & BS_TYPEMASK;
}
bool IsCheckType(uint32_t t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(uint32_t t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
bool IsPushType(uint32_t t) {
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON;
}

void Redraw(Hwnd h) {
    InvalidateRect(h, nullptr, false);
}

// Ignored for push buttons, group boxes and owner-drawn buttons. On a two-state box a value above
// BST_CHECKED is stored as BST_CHECKED, so passing 2 to a plain check box checks it. The early
// return on an unchanged value avoids a needless redraw.
void SetCheck(Hwnd h, ButtonState* s, uint32_t check) {
    const uint32_t t = ButtonTypeOf(h);
    if (!IsCheckType(t) && !IsRadioType(t)) return;
    if (t != BS_3STATE && t != BS_AUTO3STATE && check > BST_CHECKED) check = BST_CHECKED;
    if (s->check == check) return;
    s->check = check;
    if (IsRadioType(t)) {
        // The checked radio button of a group is the one Tab stops at.
        const uint32_t style = StyleOf(h);
        SetWindowLong(h, GWL_STYLE, int32_t(check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP)));
    }
    Redraw(h);
}

// The radio buttons of h's group: from the WS_GROUP sibling at or before h up to the next one.
void UncheckGroupSiblings(Hwnd h) {
    // A button without a parent has no siblings, so there is no group to clear.
    const Hwnd parent = GetParent(h);
    if (!parent) return;
    std::vector<Hwnd> kids;
    for (Hwnd c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
    // Children are kept top first, which is creation order: the first created lies on top.
    std::size_t at = 0;
    while (at < kids.size() && kids[at] != h) ++at;
    // The loop below needs h's own index. If h is not found among the parent's children, nothing
    // is touched.
    if (at == kids.size()) return;
    // Walks back to the nearest WS_GROUP sibling, or to the first child if none is found. For
    // children A(group), B, C, D(group) with h = C, first becomes 0, and the loop below visits A
    // and B and stops at D.
    std::size_t first = at;
    while (first > 0 && !(StyleOf(kids[first]) & WS_GROUP)) --first;
    for (std::size_t i = first; i < kids.size(); ++i) {
        if (i > first && (StyleOf(kids[i]) & WS_GROUP)) break;
        if (kids[i] == h) continue;
        // Only button-class siblings of the auto-radio type are cleared. They are cleared by
        // message, not by writing state, because each one owns its own ButtonState. Plain radio
        // buttons and other controls in the group keep their state.
        if (!EqualsNoCase(GetClassName(kids[i]), kButtonClass)) continue;
        if (ButtonTypeOf(kids[i]) == BS_AUTORADIOBUTTON)
            SendMessage(kids[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The shared end of a mouse release, a Space release and BM_CLICK. The check state changes first,
// so a parent that handles BN_CLICKED by asking for the check already sees the new value.
void Click(Hwnd h, ButtonState* s) {
    switch (ButtonTypeOf(h)) {
        case BS_AUTOCHECKBOX:
            SetCheck(h, s, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Steps through the three values 0, 1 and 2 and wraps back to 0. Only this type keeps
            // all three, because SetCheck clamps every other type.
            SetCheck(h, s, (s->check + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            UncheckGroupSiblings(h);
            SetCheck(h, s, BST_CHECKED);
            break;
        default:
            break;
    }
    NotifyCommand(h, BN_CLICKED);
}

// Only the drawn pressed look. It never sends a click by itself.
void SetPushed(Hwnd h, ButtonState* s, bool pushed) {
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    Redraw(h);
}

// The parent draws the whole face. The state flags passed to it mirror the button's pressed,
// focus, enabled and checked state, and the canvas pointer is valid only during this paint.
void PaintOwnerDraw(Hwnd h, ButtonState* s, Canvas& dc, const Rect& client) {
    DrawItemStruct di;
    di.ctlType = ODT_BUTTON;
    di.ctlId = static_cast<uint32_t>(ControlId(h));
    di.itemAction = ODA_DRAWENTIRE;
    if (s->pushed) di.itemState |= ODS_SELECTED;
    if (s->focused) di.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
    if (s->check == BST_CHECKED) di.itemState |= ODS_CHECKED;
    di.hwndItem = h;
    di.hdc = &dc;
    di.rcItem = client;
    const Hwnd parent = NotifyTarget(h);
    if (parent) {
        SendMessage(parent, WM_DRAWITEM, static_cast<WParam>(ControlId(h)),
                    reinterpret_cast<LParam>(&di));
    }
}

// Masking with BS_CENTER picks out the horizontal alignment bits. When neither alignment bit is
// set, the caller's default applies: centred for push buttons, left for check boxes. Without
// BS_MULTILINE the label is one line, centred vertically.
uint32_t TextFormat(uint32_t style, uint32_t defaultAlign) {
    uint32_t f = 0;
    switch (style & BS_CENTER) {
        case BS_LEFT:
            f |= DT_LEFT;
            break;
        case BS_RIGHT:
            f |= DT_RIGHT;
            break;
        case BS_CENTER:
            f |= DT_CENTER;
            break;
        default:
            f |= defaultAlign;
    }
    if (style & BS_MULTILINE) {
        f |= DT_WORDBREAK;
    } else {
        f |= DT_SINGLELINE | DT_VCENTER;
    }
    return f;
}

void DrawLabel(Hwnd h, Canvas& dc, const std::string& text, Rect r, uint32_t format, bool focused) {
    // With no text there is also no focus rectangle, so a focused check box without a label shows
    // no focus cue.
    if (text.empty()) return;
    dc.SetBkMode(TRANSPARENT);
    if (!IsWindowEnabled(h)) {
        theme::DisabledText(dc, text, r, format);
    } else {
        dc.DrawText(text, r, format);
    }
    if (focused) {
        Rect calc = r;
        // Measures the text with the alignment flags removed. The position is then worked out by
        // hand below. Example: with r 100 wide, text 40 wide and DT_CENTER, left = r.left + 30.
        dc.DrawText(text, calc, (format & ~(DT_VCENTER | DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
        const int w = calc.Width();
        const int hgt = calc.Height();
        int left = r.left;
        if (format & DT_CENTER) left = r.left + (r.Width() - w) / 2;
        if (format & DT_RIGHT) left = r.right - w;
        int top = r.top;
        if (format & DT_VCENTER) top = r.top + (r.Height() - hgt) / 2;
        // The focus frame reaches one pixel past the text on each side. It is clipped to the label
        // rectangle, widened by that same pixel, so long text cannot push it outside.
        theme::FocusRect(dc, Rect{left - 1, top, left + w + 1, top + hgt}.Intersect(
                                 {r.left - 1, r.top, r.right + 1, r.bottom}));
    }
}

void Paint(Hwnd h, ButtonState* s) {
    PaintStruct ps;
    Canvas* dc = BeginPaint(h, &ps);
    // When BeginPaint yields no canvas there is nothing to end, so the method returns without
    // calling EndPaint.
    if (!dc) return;
    Rect client;
    GetClientRect(h, &client);
    const uint32_t style = StyleOf(h);
    const uint32_t type = style & BS_TYPEMASK;
    dc->SelectFont(s->font.font);
    const std::string text = GetWindowText(h);

    if (type == BS_OWNERDRAW) {
        PaintOwnerDraw(h, s, *dc, client);
        EndPaint(h, &ps);
        return;
    }
    // BS_PUSHLIKE affects only check and radio types. It draws them as push buttons that stay down
    // while checked or indeterminate.
    const bool pushLike = (style & BS_PUSHLIKE) && (IsCheckType(type) || IsRadioType(type));
    if (IsPushType(type) || pushLike) {
        const Brush* bg = ParentColors(h, dc, WM_CTLCOLORBTN);
        if (bg) dc->FillRect(client, *bg);
        const bool down = s->pushed || (pushLike && s->check != BST_UNCHECKED);
        const bool isDefault = type == BS_DEFPUSHBUTTON;
        theme::PushButtonFace(*dc, client, down, isDefault);
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        Rect tr{client.left + 4, client.top + 3, client.right - 4, client.bottom - 3};
        // The label shifts one pixel right and down while the face is drawn pressed.
        if (down) tr = tr.Offset(1, 1);
        DrawLabel(h, *dc, text, tr, TextFormat(style, DT_CENTER), false);
        if (s->focused) {
            // For the default push button the focus rectangle sits one pixel further in.
            const int inset = isDefault ? 4 : 3;
            theme::FocusRect(*dc, {client.left + inset, client.top + inset, client.right - inset,
                                   client.bottom - inset});
        }
        EndPaint(h, &ps);
        return;
    }

    const Brush* bg = ParentColors(h, dc, WM_CTLCOLORSTATIC);
    if (bg) dc->FillRect(client, *bg);
    if (type == BS_GROUPBOX) {
        // Measures "A" when there is no caption, so the frame's top line still sits at half a text
        // height.
        const Size ext = dc->GetTextExtent(text.empty() ? std::string_view("A") : text);
        const int lineY = client.top + ext.cy / 2;
        Edge3d(*dc, {client.left, lineY, client.right, client.bottom}, EDGE_ETCHED);
        if (!text.empty()) {
            // Starts as a zero-width rectangle 8 pixels in. DT_CALCRECT widens it to the caption.
            // The 2 pixels of padding are then filled so the etched line is erased behind the
            // caption.
            Rect tr{client.left + 8, client.top, client.left + 8, client.top + ext.cy};
            dc->DrawText(text, tr, DT_SINGLELINE | DT_CALCRECT);
            tr = {tr.left - 2, tr.top, tr.right + 2, tr.bottom};
            if (bg) {
                dc->FillRect(tr, *bg);
            } else {
                dc->FillSolid(tr, GetSysColor(COLOR_BTNFACE));
            }
            DrawLabel(h, *dc, text, tr, DT_SINGLELINE | DT_CENTER, false);
        }
        EndPaint(h, &ps);
        return;
    }

    // Check boxes and radio buttons: the box on the left (or right with BS_LEFTTEXT).
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    // Example: a client height of 20 gives boxY = top + 3, since (20 - 13) / 2 is 3.
    const int boxY = client.top + (client.Height() - kBoxSize) / 2;
    const int boxX = leftText ? client.right - kBoxSize : client.left;
    const bool disabled = !IsWindowEnabled(h);
    if (IsRadioType(type)) {
        theme::RadioGlyph(*dc, {boxX, boxY, boxX + kBoxSize, boxY + kBoxSize},
                          s->check == BST_CHECKED, s->pushed, disabled);
    } else {
        theme::CheckGlyph(*dc, {boxX, boxY, boxX + kBoxSize, boxY + kBoxSize}, int(s->check),
                          s->pushed, disabled);
    }
    // The label takes all the width not used by the glyph and the gap, on the side opposite the
    // glyph.
    Rect tr = leftText ? Rect{client.left, client.top, boxX - kBoxGap, client.bottom}
                       : Rect{boxX + kBoxSize + kBoxGap, client.top, client.right, client.bottom};
    DrawLabel(h, *dc, text, tr, TextFormat(style, DT_LEFT), s->focused);
    EndPaint(h, &ps);
}

// Tells the dialog manager how to treat the button. The group box reports itself as static.
LResult DialogCode(uint32_t type) {
    switch (type) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_USERBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

LResult OnNcHitTest(Hwnd h, ButtonState*, uint32_t msg, WParam wp, LParam lp) {
    const uint32_t type = ButtonTypeOf(h);
    // Transparent to hit testing, so clicks reach the controls that lie inside the frame.
    if (type == BS_GROUPBOX) return HTTRANSPARENT;
    return DefWindowProc(h, msg, wp, lp);
}

LResult OnGetDlgCode(Hwnd h, ButtonState*, uint32_t, WParam, LParam) {
    const uint32_t type = ButtonTypeOf(h);
    return DialogCode(type);
}

LResult OnPaint(Hwnd h, ButtonState* s, uint32_t, WParam, LParam) {
    Paint(h, s);
    return 0;
}

LResult OnSetText(Hwnd h, ButtonState*, uint32_t msg, WParam wp, LParam lp) {
    const LResult r = DefWindowProc(h, msg, wp, lp);
    Redraw(h);
    return r;
}

LResult OnEnable(Hwnd h, ButtonState*, uint32_t, WParam, LParam) {
    Redraw(h);
    return 0;
}

LResult OnSetFocus(Hwnd h, ButtonState* s, uint32_t, WParam, LParam) {
    s->focused = true;
    Redraw(h);
    if (StyleOf(h) & BS_NOTIFY) NotifyCommand(h, BN_SETFOCUS);
    return 0;
}

LResult OnKillFocus(Hwnd h, ButtonState* s, uint32_t, WParam, LParam) {
    s->focused = false;
    // Losing focus in the middle of a press cancels it without a click. Capture is released only
    // if this button still holds it.
    if (s->spaceDown || s->tracking) {
        s->spaceDown = false;
        s->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
        s->pushed = false;
    }
    Redraw(h);
    if (StyleOf(h) & BS_NOTIFY) NotifyCommand(h, BN_KILLFOCUS);
    return 0;
}

LResult OnButtonDown(Hwnd h, ButtonState* s, uint32_t, WParam, LParam) {
    const uint32_t type = ButtonTypeOf(h);
    // Group boxes never press. Double-clicks are routed here too, so a fast second click presses
    // the button again.
    if (type == BS_GROUPBOX) return 0;
    if (GetFocus() != h) SetFocus(h);
    // Capture keeps mouse moves and the release coming here even when the pointer leaves the
    // button.
    SetCapture(h);
    s->tracking = true;
    SetPushed(h, s, true);
    return 0;
}

LResult OnMouseMove(Hwnd h, ButtonState* s, uint32_t, WParam, LParam lp) {
    if (s->tracking) {
        Rect client;
        GetClientRect(h, &client);
        // The button looks pressed only while the pointer, in client coordinates, is over it.
        // Dragging out and back toggles the look.
        SetPushed(h, s, client.Contains(GetXLParam(lp), GetYLParam(lp)));
    }
    return 0;
}

LResult OnButtonUp(Hwnd h, ButtonState* s, uint32_t, WParam, LParam lp) {
    if (!s->tracking) return 0;
    // Tracking is cleared before ReleaseCapture, so the capture-changed message that follows does
    // nothing. A release outside the button gives no click.
    s->tracking = false;
    Rect client;
    GetClientRect(h, &client);
    const bool inside = client.Contains(GetXLParam(lp), GetYLParam(lp));
    SetPushed(h, s, false);
    if (GetCapture() == h) ReleaseCapture();
    if (inside) Click(h, s);
    return 0;
}

LResult OnCaptureChanged(Hwnd h, ButtonState* s, uint32_t, WParam, LParam lp) {
    // Another window took the capture, so the press is dropped without a click.
    if (s->tracking && HwndFromParam(lp) != h) {
        s->tracking = false;
        SetPushed(h, s, false);
    }
    return 0;
}

LResult OnKeyDown(Hwnd h, ButtonState* s, uint32_t msg, WParam wp, LParam lp) {
    const uint32_t type = ButtonTypeOf(h);
    // The spaceDown guard ignores auto-repeat key downs while Space is held. Every other key goes
    // to default handling.
    if (wp == VK_SPACE && type != BS_GROUPBOX && !s->spaceDown) {
        s->spaceDown = true;
        SetPushed(h, s, true);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

LResult OnKeyUp(Hwnd h, ButtonState* s, uint32_t msg, WParam wp, LParam lp) {
    // A Space release clicks only if the Space press began on this button.
    if (wp == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        SetPushed(h, s, false);
        Click(h, s);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

LResult OnClick(Hwnd h, ButtonState* s, uint32_t, WParam, LParam) {
    const uint32_t type = ButtonTypeOf(h);
    // A programmatic click is ignored for group boxes and disabled buttons.
    if (type == BS_GROUPBOX || !IsWindowEnabled(h)) return 0;
    Click(h, s);
    return 0;
}

LResult OnGetCheck(Hwnd h, ButtonState* s, uint32_t, WParam, LParam) {
    const uint32_t type = ButtonTypeOf(h);
    // Push buttons, group boxes and owner-drawn buttons always report 0.
    return (IsCheckType(type) || IsRadioType(type)) ? LResult(s->check) : 0;
}

LResult OnSetCheck(Hwnd h, ButtonState* s, uint32_t, WParam wp, LParam) {
    SetCheck(h, s, static_cast<uint32_t>(wp));
    return 0;
}

LResult OnGetState(Hwnd, ButtonState* s, uint32_t, WParam, LParam) {
    // The check value sits in the low bits, with the pressed and focus flags combined on top.
    return LResult(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0));
}

LResult OnSetState(Hwnd h, ButtonState* s, uint32_t, WParam wp, LParam) {
    // Any nonzero wParam shows the button pressed, without sending a click.
    SetPushed(h, s, wp != 0);
    return 0;
}

LResult OnSetStyle(Hwnd h, ButtonState*, uint32_t, WParam wp, LParam lp) {
    const uint32_t style = StyleOf(h);
    // Keeps the high 16 window-style bits and replaces the low 16 button-style bits with wParam. A
    // nonzero lParam asks for a repaint.
    SetWindowLong(h, GWL_STYLE,
                  int32_t((style & 0xFFFF0000u) | (static_cast<uint32_t>(wp) & 0xFFFF)));
    if (lp) Redraw(h);
    return 0;
}

LResult ButtonProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    // Built once, on the first message to any button.
    static const ControlMessages<ButtonState> kMessages{
        {WM_NCHITTEST, OnNcHitTest},
        {WM_GETDLGCODE, OnGetDlgCode},
        {WM_PAINT, OnPaint},
        {WM_SETTEXT, OnSetText},
        {WM_ENABLE, OnEnable},
        {WM_SETFOCUS, OnSetFocus},
        {WM_KILLFOCUS, OnKillFocus},
        {WM_LBUTTONDOWN, OnButtonDown},
        {WM_LBUTTONDBLCLK, OnButtonDown},
        {WM_MOUSEMOVE, OnMouseMove},
        {WM_LBUTTONUP, OnButtonUp},
        {WM_CAPTURECHANGED, OnCaptureChanged},
        {WM_KEYDOWN, OnKeyDown},
        {WM_KEYUP, OnKeyUp},
        {BM_CLICK, OnClick},
        {BM_GETCHECK, OnGetCheck},
        {BM_SETCHECK, OnSetCheck},
        {BM_GETSTATE, OnGetState},
        {BM_SETSTATE, OnSetState},
        {BM_SETSTYLE, OnSetStyle},
    };
    return DispatchControl(kMessages, h, msg, wp, lp);
}

}  // namespace

bool RegisterButtonClass() {
    // Repainting on every horizontal or vertical resize is needed because labels, glyphs and focus
    // frames are positioned from the client size.
    return RegisterControlClass(kButtonClass, ButtonProc, CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, 0);
}

}  // namespace zv::ui::controls
