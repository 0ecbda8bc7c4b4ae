// COMBOBOX: a drop-down list (CBS_DROPDOWNLIST) or an edit with a drop-down list
// (CBS_DROPDOWN). The list is a top-level pop-up ("ComboLBox") that holds the mouse while it
// is open, so a press anywhere outside it closes it.

#include <algorithm>

#include "platform/ui/ClassicTheme.h"
#include "platform/ui/controls/ComboListLink.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/StandardControls.h"

namespace zv::ui::controls {

namespace {

// Implements a combo box whose window is only the face (sunken frame, text or edit, and arrow
// button), while the items live in a separate top-level pop-up list window created with it.
// ComboState keeps the face's selection and the open/closed state, and the list's own selection is
// set to follow it. Opening goes through DropDown, which sizes, places and shows the list and
// starts its tracking. The list reports back with kCbListPicked or kCbListCancel, and CloseUp
// hides it and sends the closing notifications. Most CB_ item messages are passed on to the list
// as their LB_ twins, and a drop-down combo's edit is subclassed so that list keys reach the
// combo.
constexpr int kButtonWidth = 16;
constexpr int kComboEditId = 1001;

// Per-window state for one combo, reached through StateOf and the handler table. It owns the
// pop-up list handle, which OnDestroy destroys.
struct ComboState {
    ControlFont font;
    // The pop-up list window. It is top-level, owned by the root window, so it is not destroyed
    // with the combo.
    Hwnd list{};
    // The child edit, present only when HasEdit holds. It stays null for CBS_DROPDOWNLIST.
    Hwnd edit{};
    int dropHeight = 0;  // the height the creator asked for: face and list together
    int minVisible = 0;  // rows the open list shows at least (CB_SETMINVISIBLE)
    int droppedWidth = 0;  // the open list's least width (CB_SETDROPPEDWIDTH); the face's when less
    int selection = -1;  // what the face shows; the list's own selection follows it
    // The selection when the list last opened. Escape restores it, and a pick sends CBN_SELCHANGE
    // only when the new selection differs from it.
    int openedWith = -1;
    // Set only while the combo itself (not its edit) has the focus; it drives the highlighted
    // face.
    bool focused = false;
    bool dropped = false;
    bool buttonDown = false;
};

// The low two style bits choose the kind: CBS_DROPDOWN and CBS_SIMPLE get an edit, anything else
// shows the selected item's text on the face.
bool HasEdit(Hwnd h) {
    return (StyleOf(h) & 3) == CBS_DROPDOWN || (StyleOf(h) & 3) == CBS_SIMPLE;
}
bool IsOwnerDrawCombo(Hwnd h) {
    return (StyleOf(h) & CBS_OWNERDRAWFIXED) != 0;
}

// Row height of the list, which the face also uses, so the list must exist before any call.
int ItemHeight(const ComboState* s) {
    return static_cast<int>(SendMessage(s->list, LB_GETITEMHEIGHT, 0, 0));
}
// The face is one row plus 3 pixels of frame above and below; OnGetItemHeight(-1) subtracts the
// same 6.
int FaceHeight(const ComboState* s) {
    return ItemHeight(s) + 6;
}

// Arrow button, 16 pixels wide and inset 2 pixels from the client's right, top and bottom. For a
// 100x22 client it is {82, 2, 98, 20}.
Rect ButtonRect(Hwnd h) {
    Rect c;
    GetClientRect(h, &c);
    return {c.right - kButtonWidth - 2, c.top + 2, c.right - 2, c.bottom - 2};
}

// A negative length (a bad index) yields an empty string. The buffer has one extra byte for the
// terminator LB_GETTEXT writes, and it is trimmed back to the reported length.
std::string ItemText(const ComboState* s, int i) {
    const LResult len = SendMessage(s->list, LB_GETTEXTLEN, static_cast<WParam>(i), 0);
    if (len < 0) return {};
    std::string buf(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(s->list, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(buf.data()));
    buf.resize(static_cast<std::size_t>(len));
    return buf;
}

// Mirrors the face's selection into the edit (empty when nothing is selected) and selects all of
// its text. It does nothing for a combo without an edit.
void ShowInEdit(ComboState* s) {
    if (!s->edit) return;
    SetWindowText(s->edit, s->selection >= 0 ? ItemText(s, s->selection) : std::string());
    SendMessage(s->edit, EM_SETSEL, 0, -1);
}

// Any index outside 0..count-1 becomes -1 (no selection). The list, the edit and the face are all
// brought in line, but no notification is sent; UserSelect adds CBN_SELCHANGE.
void SetSelection(Hwnd h, ComboState* s, int i) {
    const int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
    s->selection = (i >= 0 && i < count) ? i : -1;
    SendMessage(s->list, LB_SETCURSEL, static_cast<WParam>(s->selection), 0);
    ShowInEdit(s);
    InvalidateRect(h, nullptr, false);
}

// The dropped guard makes repeated calls harmless, so no close notification is sent twice. Capture
// is released only if the list still holds it. CBN_CLOSEUP always comes last, after
// CBN_SELENDCANCEL on a cancel.
void CloseUp(Hwnd h, ComboState* s, bool picked) {
    if (!s->dropped) return;
    s->dropped = false;
    if (GetCapture() == s->list) ReleaseCapture();
    ShowWindow(s->list, SW_HIDE);
    InvalidateRect(h, nullptr, false);
    if (!picked) {
        // A cancelled list keeps the selection the face showed.
        SendMessage(s->list, LB_SETCURSEL, static_cast<WParam>(s->selection), 0);
        NotifyCommand(h, CBN_SELENDCANCEL);
    }
    NotifyCommand(h, CBN_CLOSEUP);
}

// CBN_DROPDOWN goes out before anything is measured, so a parent that fills the list in response
// is counted. A parent that destroys the combo ends the call through the IsWindow check.
void DropDown(Hwnd h, ComboState* s) {
    if (s->dropped) return;
    NotifyCommand(h, CBN_DROPDOWN);
    if (!IsWindow(h)) return;
    Rect wr;
    GetWindowRect(h, &wr);
    const int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
    const int itemH = ItemHeight(s);
    // The list shows whole rows: as many as the height the creator asked for (less the face)
    // holds, to the nearest row, so that no row stands cut at its foot; at least one, and
    // never more than it has.
    int rows = (s->dropHeight - wr.Height() + itemH / 2) / std::max(1, itemH);
    rows = std::max(rows, 1);
    rows = std::max(rows, std::min(count, s->minVisible));
    rows = std::min(rows, std::max(1, count));
    // The 2 pixels are the WS_BORDER line at the top and bottom of the list.
    const int height = rows * itemH + 2;  // and its border
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    int y = wr.bottom;
    // The list opens below the face and flips above it only when it would run past the screen's
    // foot and fits above; otherwise it stays below.
    if (y + height > screenH && wr.top - height >= 0) y = wr.top - height;
    // A list wider than its face keeps to the screen: it moves left rather than run off it.
    const int width = std::max(wr.Width(), s->droppedWidth);
    // Example: left 1800, width 200 on a 1920-wide screen gives min(1800, 1720) = 1720. The outer
    // max keeps x from going negative when the list is wider than the screen.
    const int x = std::max(0, std::min(wr.left, GetSystemMetrics(SM_CXSCREEN) - width));
    SetWindowPos(s->list, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
    s->openedWith = s->selection;
    // The list scrolled while it was closed (and one row high): it opens from its first row,
    // scrolled only as far as the selection needs.
    SendMessage(s->list, LB_SETTOPINDEX, 0, 0);
    SendMessage(s->list, LB_SETCURSEL, static_cast<WParam>(s->selection), 0);
    ShowWindow(s->list, SW_SHOWNA);
    s->dropped = true;
    // Sent after the list is shown and marked dropped, so that the list's hold on the mouse starts
    // with the combo already open.
    SendMessage(s->list, kLbBeginTracking, 0, 0);
    InvalidateRect(h, nullptr, false);
}

// The user picked item i (in the list or by keys): CBN_SELCHANGE when it differs.
void UserSelect(Hwnd h, ComboState* s, int i) {
    const int before = s->selection;
    SetSelection(h, s, i);
    if (s->selection != before) NotifyCommand(h, CBN_SELCHANGE);
}

// Painting starts from the button face colour and a sunken edge. The inside is then filled with
// the brush the parent returns for the edit or static colour message, or with the window colour
// when the parent returns none.
void PaintFace(Hwnd h, ComboState* s) {
    PaintStruct ps;
    Canvas* dc = BeginPaint(h, &ps);
    if (!dc) return;
    Rect c;
    GetClientRect(h, &c);
    const bool enabled = IsWindowEnabled(h);
    const Brush* bg = ParentColors(h, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    // An enabled face uses the text colour left in the DC after ParentColors, so the parent's
    // colour choice applies.
    const ColorRef textColor = enabled ? dc->TextColor() : GetSysColor(COLOR_GRAYTEXT);
    dc->FillSolid(c, GetSysColor(COLOR_BTNFACE));
    Edge3d(*dc, c, EDGE_SUNKEN);
    const Rect inner{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
    if (bg) {
        dc->FillRect(inner, *bg);
    } else {
        dc->FillSolid(inner, GetSysColor(COLOR_WINDOW));
    }
    const Rect b = ButtonRect(h);
    theme::ArrowButton(*dc, b, theme::ArrowDir::Down, s->buttonDown, !enabled);
    // Only a combo without an edit draws its item; otherwise the child edit paints the text over
    // the inner area.
    if (!HasEdit(h)) {
        const Rect item{inner.left + 1, inner.top + 1, b.left - 1, inner.bottom - 1};
        // The face is highlighted only while focused and closed, so the open list alone shows the
        // highlight.
        const bool highlight = s->focused && !s->dropped;
        if (IsOwnerDrawCombo(h)) {
            DrawItemStruct di;
            di.ctlType = ODT_COMBOBOX;
            di.ctlId = static_cast<uint32_t>(ControlId(h));
            // With no selection, -1 becomes the all-ones itemId and itemData is 0, so the owner
            // can tell an empty face.
            di.itemId = static_cast<uint32_t>(s->selection);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) |
                           (enabled ? 0 : ODS_DISABLED);
            di.hwndItem = h;
            di.hdc = dc;
            di.rcItem = item;
            di.itemData = s->selection >= 0
                              ? static_cast<uintptr_t>(SendMessage(
                                    s->list, LB_GETITEMDATA, static_cast<WParam>(s->selection), 0))
                              : 0;
            // WM_DRAWITEM goes to the notify target with the control id, and the owner paints the
            // selected item inside the face's item rectangle.
            SendMessage(NotifyTarget(h), WM_DRAWITEM, di.ctlId, reinterpret_cast<LParam>(&di));
        } else {
            if (highlight) dc->FillSolid(item, GetSysColor(COLOR_HIGHLIGHT));
            dc->SelectFont(s->font.font);
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
            // The text keeps two pixels clear of the arrow and of the focus rectangle: a text
            // that needs them reads as cut (the text-fit check holds it to this box).
            Rect tr{item.left + 1, item.top, item.right - 2, item.bottom};
            if (s->selection >= 0) {
                // An entry longer than the face ends in "..." rather than being cut off unseen;
                // a list made wider than the face (CB_SETDROPPEDWIDTH) shows it whole.
                dc->DrawText(ItemText(s, s->selection), tr,
                             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            }
            // The focus rectangle is drawn over the whole item area, after the text.
            if (highlight) theme::FocusRect(*dc, item);
        }
    }
    EndPaint(h, &ps);
}

// Fits the edit inside the 3-pixel frame, ending 1 pixel left of the arrow button. With a 100x22
// client the button starts at 82, so the edit is at (3, 3), 78 wide and 16 high.
void Layout(Hwnd h, ComboState* s) {
    if (!s->edit) return;
    Rect c;
    GetClientRect(h, &c);
    const Rect b = ButtonRect(h);
    MoveWindow(s->edit, c.left + 3, c.top + 3, b.left - c.left - 4, c.Height() - 6, true);
}

// F4 and Alt+Up/Down toggle the list. While it is open, Enter and Escape close it and every other
// key goes to the list. While it is closed, the keys step the face's selection directly.
void KeyDown(Hwnd h, ComboState* s, uint32_t vk) {
    const int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
    if (vk == VK_F4 || ((vk == VK_DOWN || vk == VK_UP) && GetKeyState(VK_MENU) < 0)) {
        if (s->dropped) {
            CloseUp(h, s, false);
        } else {
            DropDown(h, s);
        }
        return;
    }
    if (s->dropped) {
        if (vk == VK_RETURN) {
            // Enter picks the highlighted row as a click would, with the same notifications.
            const int i = static_cast<int>(SendMessage(s->list, LB_GETCURSEL, 0, 0));
            SetSelection(h, s, i);
            NotifyCommand(h, CBN_SELENDOK);
            CloseUp(h, s, true);
            if (s->selection != s->openedWith) NotifyCommand(h, CBN_SELCHANGE);
            return;
        }
        if (vk == VK_ESCAPE) {
            // Escape restores the selection the list opened with, quietly, before closing as a
            // cancel, so CBN_SELENDCANCEL follows and no CBN_SELCHANGE is sent.
            SetSelection(h, s, s->openedWith);
            CloseUp(h, s, false);
            return;
        }
        // Keys move the open list's highlight; the list reports it as a hover.
        SendMessage(s->list, WM_KEYDOWN, vk, 0);
        return;
    }
    // A closed, empty combo ignores navigation keys.
    if (count == 0) return;
    int to = s->selection;
    switch (vk) {
        case VK_UP:
        case VK_LEFT:
            // With no selection (-1), Up and Down both land on item 0.
            to = std::max(0, to - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            to = to < 0 ? 0 : std::min(count - 1, to + 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = count - 1;
            break;
        case VK_PRIOR:
            // Page keys step by a fixed 8 rows. Example: selection 3 of 10 with Page Down gives
            // min(9, 11) = 9.
            to = std::max(0, to - 8);
            break;
        case VK_NEXT:
            to = std::min(count - 1, std::max(0, to) + 8);
            break;
        default:
            // Keys that do not navigate leave the selection alone and send nothing.
            return;
    }
    UserSelect(h, s, to);
}

// The edit class's original window procedure, stored when an edit is subclassed. It is one value
// shared by all combos, and ComboEditProc passes every message it does not consume to it.
WndProc gComboEditProc = nullptr;

// The edit of a drop-down combo hands the list keys to its combo: arrows step the selection,
// F4 and Alt+arrows open the list, and Enter and Esc close an open one.
LResult ComboEditProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    const Hwnd combo = GetParent(h);
    if (msg == WM_KEYDOWN) {
        ComboState* s = StateOf<ComboState>(combo);
        // Left, Right, Home and End stay with the edit for caret movement. Enter and Escape are
        // taken only while the list is open.
        const bool listKey = wp == VK_UP || wp == VK_DOWN || wp == VK_F4 || wp == VK_PRIOR ||
                             wp == VK_NEXT ||
                             (s && s->dropped && (wp == VK_RETURN || wp == VK_ESCAPE));
        if (s && listKey) {
            KeyDown(combo, s, static_cast<uint32_t>(wp));
            return 0;
        }
    }
    if (msg == WM_KILLFOCUS) {
        // Focus leaving the edit leaves the combo unless it goes to the combo itself.
        const LResult r = CallWindowProc(gComboEditProc, h, msg, wp, lp);
        const Hwnd to = HwndFromParam(static_cast<LParam>(wp));
        if (to != combo && IsWindow(combo)) SendMessage(combo, WM_KILLFOCUS, wp, 0);
        return r;
    }
    return CallWindowProc(gComboEditProc, h, msg, wp, lp);
}

// Maps the CB_ item messages that the list answers unchanged to their LB_ twins. It returns 0 for
// any other message, and ForwardToList is registered only for the mapped ones.
uint32_t ListMessageOf(uint32_t comboMsg) {
    switch (comboMsg) {
        case CB_ADDSTRING:
            return LB_ADDSTRING;
        case CB_INSERTSTRING:
            return LB_INSERTSTRING;
        case CB_GETLBTEXT:
            return LB_GETTEXT;
        case CB_GETLBTEXTLEN:
            return LB_GETTEXTLEN;
        case CB_GETITEMDATA:
            return LB_GETITEMDATA;
        case CB_SETITEMDATA:
            return LB_SETITEMDATA;
        case CB_FINDSTRING:
            return LB_FINDSTRING;
        case CB_FINDSTRINGEXACT:
            return LB_FINDSTRINGEXACT;
        default:
            return 0;
    }
}

LResult Forward(ComboState* s, uint32_t msg, WParam wp, LParam lp) {
    return SendMessage(s->list, msg, wp, lp);
}

// Scroll bar styles belong to the drop-down list, not to the face.
LResult OnNcCreate(Hwnd h, ComboState*, uint32_t, WParam, LParam) {
    // OnCreate reads the creator's styles from its CreateStruct, not from the window, so stripping
    // them here still leaves WS_VSCROLL to decide LBS_DISABLENOSCROLL.
    SetWindowLong(h, GWL_STYLE, int32_t(StyleOf(h) & ~(WS_VSCROLL | WS_HSCROLL)));
    return 0;
}

// The list and the edit draw with the face's font.
LResult OnFont(Hwnd h, ComboState* s, uint32_t msg, WParam wp, LParam lp) {
    // The face's HandleFont result is returned. The same message is also passed on to the list and
    // the edit, for WM_GETFONT as well as WM_SETFONT.
    const LResult r = HandleFont(h, s, msg, wp, lp);
    if (s->list) SendMessage(s->list, msg, wp, lp);
    if (s->edit) SendMessage(s->edit, msg, wp, lp);
    return r;
}

LResult OnCreate(Hwnd h, ComboState* s, uint32_t, WParam, LParam lp) {
    const auto* cs = reinterpret_cast<const CreateStruct*>(lp);
    // The creator's full height is kept as the face-plus-list height that DropDown and
    // CB_GETDROPPEDCONTROLRECT use, before the window shrinks to the face.
    s->dropHeight = cs->cy;
    const uint32_t style = cs->style;
    uint32_t listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL;
    if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
    if (style & CBS_SORT) listStyle |= LBS_SORT;
    // A scroll bar that stays when nothing scrolls is for a combo made with one (WS_VSCROLL):
    // without it the list's bar comes only when its rows do not all show, and takes no width
    // from them otherwise.
    if ((style & CBS_DISABLENOSCROLL) && (style & WS_VSCROLL)) listStyle |= LBS_DISABLENOSCROLL;
    const Hwnd root = GetAncestor(h, GA_ROOT);
    // The list is a tool-window pop-up owned by the root window, so it can extend past the
    // dialog's client area. Returning -1 when it cannot be made fails the combo's creation.
    s->list = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kComboListClass, "", listStyle, 0, 0,
                             10, 10, root, 0, nullptr, nullptr);
    if (!s->list) return -1;
    // Gives the list its combo's handle, which it needs to send kCbListPicked, kCbListCancel and
    // kCbListHover back.
    SendMessage(s->list, kLbAttachCombo, 0, HwndToParam(h));
    if (HasEdit(h)) {
        s->edit = CreateWindowEx(0, kEditClass, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                 10, 10, h, kComboEditId, nullptr, nullptr);
        if (s->edit) {
            // The original procedure is saved before the subclass is installed, so ComboEditProc
            // always has something to call on.
            gComboEditProc = reinterpret_cast<WndProc>(GetWindowLongPtr(s->edit, GWL_WNDPROC));
            SetWindowLongPtr(s->edit, GWL_WNDPROC, reinterpret_cast<intptr_t>(&ComboEditProc));
        }
    }
    // The window is the face; the list keeps the rest of the height for itself.
    SetWindowPos(h, {}, 0, 0, cs->cx, FaceHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(h, s);
    return 0;
}

// Only the list needs explicit destruction, since the edit is a child of the combo. The handle is
// cleared so that later messages that check it, such as OnFont, skip it.
LResult OnDestroy(Hwnd, ComboState* s, uint32_t, WParam, LParam) {
    if (s->list) DestroyWindow(s->list);
    s->list = {};
    return 0;
}

LResult OnSize(Hwnd h, ComboState* s, uint32_t, WParam, LParam) {
    Layout(h, s);
    InvalidateRect(h, nullptr, false);
    return 0;
}

LResult OnPaint(Hwnd h, ComboState* s, uint32_t, WParam, LParam) {
    PaintFace(h, s);
    return 0;
}

// Disabling closes an open list as a cancel and disables the edit with it.
LResult OnEnable(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    if (s->edit) EnableWindow(s->edit, wp != 0);
    if (!wp) CloseUp(h, s, false);
    InvalidateRect(h, nullptr, false);
    return 0;
}

// A combo with an edit passes the focus straight on to it, without setting focused or sending
// CBN_SETFOCUS here.
LResult OnSetFocus(Hwnd h, ComboState* s, uint32_t, WParam, LParam) {
    if (s->edit) {
        SetFocus(s->edit);
        return 0;
    }
    s->focused = true;
    InvalidateRect(h, nullptr, false);
    NotifyCommand(h, CBN_SETFOCUS);
    return 0;
}

LResult OnKillFocus(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    const Hwnd to = HwndFromParam(static_cast<LParam>(wp));
    // Focus moving into the combo's own edit or list is not a loss: the list stays open and no
    // CBN_KILLFOCUS is sent.
    if (to && (to == s->edit || to == s->list)) return 0;
    s->focused = false;
    CloseUp(h, s, false);
    InvalidateRect(h, nullptr, false);
    NotifyCommand(h, CBN_KILLFOCUS);
    return 0;
}

LResult OnButtonDown(Hwnd h, ComboState* s, uint32_t, WParam, LParam lp) {
    // Nothing focused and no edit: both handles are null, yet the combo must take the focus.
    if (GetFocus() != h && (!s->edit || GetFocus() != s->edit)) SetFocus(h);
    const Point p{GetXLParam(lp), GetYLParam(lp)};
    // With an edit, only a press on the arrow button toggles the list. Without one, a press
    // anywhere on the face toggles it, including double-clicks, which are routed here too.
    if (s->edit && !ButtonRect(h).Contains(p.x, p.y)) return 0;
    if (s->dropped) {
        CloseUp(h, s, false);
    } else {
        DropDown(h, s);
    }
    return 0;
}

LResult OnKeyDown(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    KeyDown(h, s, static_cast<uint32_t>(wp));
    return 0;
}

LResult OnChar(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    // Without an edit, a printable character jumps to a matching item, searching from the current
    // selection, so pressing the same letter again moves to the next match. Control characters
    // below 0x20 are ignored.
    if (!s->edit && wp >= 0x20) {
        const char text[2] = {static_cast<char>(wp), 0};
        const int i =
            static_cast<int>(SendMessage(s->list, LB_FINDSTRING, static_cast<WParam>(s->selection),
                                         reinterpret_cast<LParam>(text)));
        if (i >= 0) UserSelect(h, s, i);
    }
    return 0;
}

LResult OnMouseWheel(Hwnd h, ComboState* s, uint32_t msg, WParam wp, LParam lp) {
    if (!s->dropped) {
        const int steps = WheelRows(wp, 1);
        const int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
        if (count > 0 && steps != 0) {
            // With the list closed, the wheel steps the selection: positive steps move toward item
            // 0, and -1 counts as 0. Example: selection 4 and steps 1 give 3, and the result is
            // clamped to 0..count-1.
            UserSelect(h, s, std::clamp(std::max(0, s->selection) - steps, 0, count - 1));
        }
    } else {
        SendMessage(s->list, msg, wp, lp);
    }
    return 0;
}

LResult OnEditCommand(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam lp) {
    // Turns the edit's EN_CHANGE and EN_UPDATE into CBN_EDITCHANGE and CBN_EDITUPDATE for the
    // parent. Any other WM_COMMAND is swallowed.
    if (s->edit && HwndFromParam(lp) == s->edit) {
        const int code = HiWord(wp);
        if (code == EN_CHANGE) NotifyCommand(h, CBN_EDITCHANGE);
        if (code == EN_UPDATE) NotifyCommand(h, CBN_EDITUPDATE);
        return 0;
    }
    return 0;
}

LResult OnEditColors(Hwnd h, ComboState*, uint32_t msg, WParam wp, LParam lp) {
    // The edit takes its colours from the combo's parent.
    return SendMessage(NotifyTarget(h), msg, wp, lp);
}

LResult OnSetText(Hwnd h, ComboState* s, uint32_t msg, WParam wp, LParam lp) {
    // With an edit, the text is the edit's. Otherwise it must exactly match an item across the
    // whole list (start -1); a miss returns CB_ERR and keeps the selection. No notification is
    // sent either way.
    if (s->edit) return SendMessage(s->edit, msg, wp, lp);
    {
        const char* text = reinterpret_cast<const char*>(lp);
        const int i = static_cast<int>(SendMessage(
            s->list, LB_FINDSTRINGEXACT, static_cast<WParam>(-1), reinterpret_cast<LParam>(text)));
        if (i < 0) return CB_ERR;
        SetSelection(h, s, i);
        return 1;
    }
}

LResult OnGetTextLength(Hwnd, ComboState* s, uint32_t msg, WParam wp, LParam lp) {
    if (s->edit) return SendMessage(s->edit, msg, wp, lp);
    // Without an edit, the face's text is the selected item's text, or empty when nothing is
    // selected.
    return LResult(s->selection >= 0 ? ItemText(s, s->selection).size() : 0);
}

LResult OnGetText(Hwnd, ComboState* s, uint32_t msg, WParam wp, LParam lp) {
    if (s->edit) return SendMessage(s->edit, msg, wp, lp);
    // wp is the caller's buffer size, which CopyOut is given along with the text.
    return LResult(CopyOut(s->selection >= 0 ? ItemText(s, s->selection) : std::string(),
                           reinterpret_cast<char*>(lp), wp));
}

// Hover inside the open list leaves the face alone; the face changes only on a pick.
LResult OnListHover(Hwnd, ComboState*, uint32_t, WParam, LParam) {
    return 0;
}

// Same order as Enter in KeyDown: selection, CBN_SELENDOK, close with CBN_CLOSEUP, then
// CBN_SELCHANGE only if the item differs from the one the list opened with.
LResult OnListPicked(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    SetSelection(h, s, static_cast<int>(wp));
    NotifyCommand(h, CBN_SELENDOK);
    CloseUp(h, s, true);
    if (s->selection != s->openedWith) NotifyCommand(h, CBN_SELCHANGE);
    return 0;
}

LResult OnListCancel(Hwnd h, ComboState* s, uint32_t, WParam, LParam) {
    // The press that closes the list on the face itself must not open it again.
    CloseUp(h, s, false);
    return 0;
}

// Keeps the selection on the same item: deleting it clears the selection, and deleting one above
// it shifts it. Example: selection 5 and deleting 2 gives 4. A failed delete changes nothing.
LResult OnDeleteString(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam lp) {
    const LResult r = Forward(s, LB_DELETESTRING, wp, lp);
    if (r != LB_ERR) {
        const int i = static_cast<int>(wp);
        if (i == s->selection) {
            s->selection = -1;
        } else if (i < s->selection) {
            --s->selection;
        }
        InvalidateRect(h, nullptr, false);
    }
    return r;
}

// The list answers these as its LB_ twins.
LResult ForwardToList(Hwnd, ComboState* s, uint32_t msg, WParam wp, LParam lp) {
    return Forward(s, ListMessageOf(msg), wp, lp);
}

// Emptying the list also clears the selection and the edit's text.
LResult OnResetContent(Hwnd h, ComboState* s, uint32_t, WParam, LParam) {
    Forward(s, LB_RESETCONTENT, 0, 0);
    s->selection = -1;
    ShowInEdit(s);
    InvalidateRect(h, nullptr, false);
    return CB_OKAY;
}

LResult OnGetCount(Hwnd, ComboState* s, uint32_t, WParam, LParam) {
    return Forward(s, LB_GETCOUNT, 0, 0);
}

// Answered from the stored selection, not by asking the list.
LResult OnGetCurSel(Hwnd, ComboState* s, uint32_t, WParam, LParam) {
    return s->selection;
}

LResult OnSetCurSel(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    // wp is narrowed through int32_t so a -1 index clears the selection. Any out-of-range index
    // also ends as -1 and returns CB_ERR.
    const int i = static_cast<int>(static_cast<int32_t>(wp));
    SetSelection(h, s, i);
    return s->selection == i ? i : CB_ERR;
}

LResult OnSelectString(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam lp) {
    // wp is the index the search starts from and lp the prefix. A miss returns CB_ERR and keeps
    // the selection.
    const int i = static_cast<int>(Forward(s, LB_FINDSTRING, wp, lp));
    if (i < 0) return CB_ERR;
    SetSelection(h, s, i);
    return i;
}

LResult OnShowDropDown(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    // A nonzero wp opens the list and zero closes it as a cancel. Either call is ignored when the
    // list is already in that state.
    if (wp) {
        DropDown(h, s);
    } else {
        CloseUp(h, s, false);
    }
    return 1;
}

LResult OnGetDroppedState(Hwnd, ComboState* s, uint32_t, WParam, LParam) {
    return s->dropped ? 1 : 0;
}

LResult OnSetMinVisible(Hwnd, ComboState* s, uint32_t, WParam wp, LParam) {
    // Zero or negative counts are refused with 0, and the stored value is kept.
    if (static_cast<int32_t>(wp) <= 0) return 0;
    s->minVisible = static_cast<int>(wp);
    return 1;
}

LResult OnGetMinVisible(Hwnd, ComboState* s, uint32_t, WParam, LParam) {
    return s->minVisible;
}

LResult OnGetComboBoxInfo(Hwnd h, ComboState* s, uint32_t, WParam, LParam lp) {
    auto* info = reinterpret_cast<ComboBoxInfo*>(lp);
    if (!info) return 0;
    Rect c;
    GetClientRect(h, &c);
    info->rcButton = ButtonRect(h);
    // The item area lies inside the 3-pixel frame and ends 1 pixel before the arrow button.
    // hwndItem is the edit, or the combo itself when there is none.
    info->rcItem = {c.left + 3, c.top + 3, info->rcButton.left - 1, c.bottom - 3};
    info->hwndCombo = h;
    info->hwndItem = s->edit ? s->edit : h;
    info->hwndList = s->list;
    return 1;
}

LResult OnGetDroppedControlRect(Hwnd h, ComboState* s, uint32_t, WParam, LParam lp) {
    auto* r = reinterpret_cast<Rect*>(lp);
    if (!r) return CB_ERR;
    GetWindowRect(h, r);
    // Reports the screen rectangle the creator asked for (face plus list, at least the face, at
    // least the dropped width), not the size DropDown last gave the open list.
    r->bottom = r->top + std::max(s->dropHeight, r->Height());
    r->right = r->left + std::max(s->droppedWidth, r->Width());
    return 1;
}

LResult OnSetDroppedWidth(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    if (static_cast<int32_t>(wp) < 0) return CB_ERR;
    s->droppedWidth = static_cast<int>(wp);
    Rect wr;
    GetWindowRect(h, &wr);
    // Returns the width that will take effect: the stored width, or the face's width when that is
    // larger. Example: 80 on a 120-wide face returns 120.
    return std::max(s->droppedWidth, wr.Width());
}

LResult OnGetDroppedWidth(Hwnd h, ComboState* s, uint32_t, WParam, LParam) {
    Rect wr;
    GetWindowRect(h, &wr);
    return std::max(s->droppedWidth, wr.Width());
}

LResult OnSetItemHeight(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam lp) {
    const auto height = static_cast<int>(static_cast<int32_t>(lp));
    // Heights outside 1..255 are refused. An index of -1 means the face, which is resized to
    // height + 6 at its current width. Any other index sets the list's row height through index 0.
    if (height <= 0 || height > 255) return CB_ERR;
    if (static_cast<int32_t>(wp) == -1) {
        SetWindowPos(
            h, {}, 0, 0,
            [&] {
                Rect r;
                GetWindowRect(h, &r);
                return r.Width();
            }(),
            height + 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        Forward(s, LB_SETITEMHEIGHT, 0, lp);
    }
    return 0;
}

LResult OnGetItemHeight(Hwnd h, ComboState* s, uint32_t, WParam wp, LParam) {
    if (static_cast<int32_t>(wp) == -1) {
        Rect c;
        GetClientRect(h, &c);
        // The inverse of the face's +6 frame: client height minus 6.
        return c.Height() - 6;
    }
    return ItemHeight(s);
}

LResult OnLimitText(Hwnd, ComboState* s, uint32_t, WParam wp, LParam) {
    // The edit-only messages return CB_ERR for a combo without an edit.
    if (!s->edit) return CB_ERR;
    SendMessage(s->edit, EM_LIMITTEXT, wp, 0);
    return 1;
}

LResult OnGetEditSel(Hwnd, ComboState* s, uint32_t, WParam wp, LParam lp) {
    if (!s->edit) return CB_ERR;
    return SendMessage(s->edit, EM_GETSEL, wp, lp);
}

LResult OnSetEditSel(Hwnd, ComboState* s, uint32_t, WParam, LParam lp) {
    if (!s->edit) return CB_ERR;
    // lp packs the start in its low word and the end in its high word. Each is sign-extended so
    // that 0xFFFF reaches the edit as -1.
    SendMessage(s->edit, EM_SETSEL, static_cast<WParam>(static_cast<int16_t>(LoWord(lp))),
                static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lp))));
    return 1;
}

LResult ComboProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    // Built once on first call and shared by all combos. Several CB_ messages share ForwardToList,
    // and the mouse press and double-click share one handler.
    static const ControlMessages<ComboState> kMessages{
        {WM_NCCREATE, OnNcCreate},
        {WM_SETFONT, OnFont},
        {WM_GETFONT, OnFont},
        {WM_CREATE, OnCreate},
        {WM_DESTROY, OnDestroy},
        {WM_SIZE, OnSize},
        {WM_GETDLGCODE, WantArrowsAndChars<ComboState>},
        {WM_PAINT, OnPaint},
        {WM_ENABLE, OnEnable},
        {WM_SETFOCUS, OnSetFocus},
        {WM_KILLFOCUS, OnKillFocus},
        {WM_LBUTTONDOWN, OnButtonDown},
        {WM_LBUTTONDBLCLK, OnButtonDown},
        {WM_KEYDOWN, OnKeyDown},
        {WM_CHAR, OnChar},
        {WM_MOUSEWHEEL, OnMouseWheel},
        {WM_COMMAND, OnEditCommand},
        {WM_CTLCOLOREDIT, OnEditColors},
        {WM_CTLCOLORSTATIC, OnEditColors},
        {WM_SETTEXT, OnSetText},
        {WM_GETTEXTLENGTH, OnGetTextLength},
        {WM_GETTEXT, OnGetText},
        {kCbListHover, OnListHover},
        {kCbListPicked, OnListPicked},
        {kCbListCancel, OnListCancel},
        {CB_ADDSTRING, ForwardToList},
        {CB_INSERTSTRING, ForwardToList},
        {CB_DELETESTRING, OnDeleteString},
        {CB_RESETCONTENT, OnResetContent},
        {CB_GETCOUNT, OnGetCount},
        {CB_GETCURSEL, OnGetCurSel},
        {CB_SETCURSEL, OnSetCurSel},
        {CB_GETLBTEXT, ForwardToList},
        {CB_GETLBTEXTLEN, ForwardToList},
        {CB_GETITEMDATA, ForwardToList},
        {CB_SETITEMDATA, ForwardToList},
        {CB_FINDSTRING, ForwardToList},
        {CB_FINDSTRINGEXACT, ForwardToList},
        {CB_SELECTSTRING, OnSelectString},
        {CB_SHOWDROPDOWN, OnShowDropDown},
        {CB_GETDROPPEDSTATE, OnGetDroppedState},
        {CB_SETMINVISIBLE, OnSetMinVisible},
        {CB_GETMINVISIBLE, OnGetMinVisible},
        {CB_GETDROPPEDCONTROLRECT, OnGetDroppedControlRect},
        {CB_SETDROPPEDWIDTH, OnSetDroppedWidth},
        {CB_GETDROPPEDWIDTH, OnGetDroppedWidth},
        {CB_GETCOMBOBOXINFO, OnGetComboBoxInfo},
        {CB_SETITEMHEIGHT, OnSetItemHeight},
        {CB_GETITEMHEIGHT, OnGetItemHeight},
        {CB_LIMITTEXT, OnLimitText},
        {CB_GETEDITSEL, OnGetEditSel},
        {CB_SETEDITSEL, OnSetEditSel},
    };
    return DispatchControl(kMessages, h, msg, wp, lp);
}

}  // namespace

bool RegisterComboBoxClass() {
    // CS_DBLCLKS makes a fast second press arrive as WM_LBUTTONDBLCLK, which is handled like a
    // press, so it toggles the list again.
    return RegisterControlClass(kComboBoxClass, ComboProc, CS_DBLCLKS | CS_PARENTDC, 0);
}

}  // namespace zv::ui::controls
