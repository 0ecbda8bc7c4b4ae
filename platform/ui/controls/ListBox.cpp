// LISTBOX: single, multiple and extended selection, sorted, owner-drawn fixed rows, keyboard
// and wheel scrolling. The same procedure serves the drop-down list of a combo box
// ("ComboLBox"), which reports picks to its combo instead of its parent.

#include <algorithm>

#include "platform/ui/ClassicTheme.h"
#include "platform/ui/controls/ComboListLink.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/ListBoxModel.h"
#include "platform/ui/controls/StandardControls.h"

namespace zv::ui::controls {

namespace {

// top is the index of the first visible row and stays within 0..MaxTop. left is a pixel offset
// within 0..MaxLeft. itemHeight comes from MeasureItems or LB_SETITEMHEIGHT and is at least 1.
struct ListBoxState {
    ListBoxModel model;
    ControlFont font;
    int itemHeight = 0;
    int top = 0;
    int horizontalExtent = 0;
    int left = 0;  // pixels scrolled to the right (LB_SETHORIZONTALEXTENT)
    bool focused = false;
    bool tracking = false;         // left button held after a press in the list
    bool trackToggle = false;      // extended mode: Ctrl+drag toggles
    bool wantsScrollBar = false;   // made with WS_VSCROLL: the bar comes and goes as needed
    bool wantsHScrollBar = false;  // made with WS_HSCROLL: scrolls over the horizontal extent
    Hwnd combo{};                  // set when this list is a combo box's drop-down
    bool comboArmed = false;       // the drop-down saw a press inside it
};

bool IsOwnerDraw(Hwnd h) {
    return (StyleOf(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
// When this is false, the lParam of the add and insert messages is kept as item data instead of
// being read as text.
bool HasStrings(Hwnd h) {
    return !IsOwnerDraw(h) || (StyleOf(h) & LBS_HASSTRINGS);
}
// A combo's drop-down always counts as notifying, but Notify below still sends nothing to its
// parent.
bool Notifies(Hwnd h, const ListBoxState* s) {
    return (StyleOf(h) & LBS_NOTIFY) || s->combo;
}

int ClientHeight(Hwnd h) {
    Rect c;
    GetClientRect(h, &c);
    return c.Height();
}
// Counts whole rows that fit, never fewer than 1. For example, a client 100 high with 18-pixel
// rows gives 5. The inner max guards against a zero item height.
int PageRows(Hwnd h, const ListBoxState* s) {
    return std::max(1, ClientHeight(h) / std::max(1, s->itemHeight));
}
// The last page is kept full: 20 items in 5 rows give 15, and fewer items than rows give 0.
int MaxTop(Hwnd h, const ListBoxState* s) {
    return std::max(0, s->model.Count() - PageRows(h, s));
}

void UpdateScrollBar(Hwnd h, ListBoxState* s) {
    if (!s->wantsScrollBar) return;
    // The bar's range runs to the last item index, and its page is the number of visible rows.
    SetControlScrollBar(h, SB_VERT, s->model.Count() - 1, PageRows(h, s), s->top,
                        (StyleOf(h) & LBS_DISABLENOSCROLL) != 0);
}

int ClientWidth(Hwnd h) {
    Rect c;
    GetClientRect(h, &c);
    return c.Width();
}
int MaxLeft(Hwnd h, const ListBoxState* s) {
    return std::max(0, s->horizontalExtent - ClientWidth(h));
}

void UpdateHScrollBar(Hwnd h, ListBoxState* s) {
    if (!s->wantsHScrollBar) return;
    SetControlScrollBar(h, SB_HORZ, s->horizontalExtent - 1, ClientWidth(h), s->left,
                        (StyleOf(h) & LBS_DISABLENOSCROLL) != 0);
}

void SetLeft(Hwnd h, ListBoxState* s, int left) {
    left = std::clamp(left, 0, MaxLeft(h, s));
    if (left == s->left) return;
    s->left = left;
    UpdateHScrollBar(h, s);
    InvalidateRect(h, nullptr, true);
}

void ScrollHorizontally(Hwnd h, ListBoxState* s, uint32_t code, int thumb) {
    // Built like the vertical steps in Scroll, but counted in pixels instead of rows.
    const ScrollSteps steps{std::max(1, s->font.font.Metrics().height / 2), ClientWidth(h),
                            MaxLeft(h, s)};
    // When ScrollTarget yields no target for the code, nothing moves.
    if (const auto left = ScrollTarget(code, s->left, thumb, steps)) SetLeft(h, s, *left);
}

void SetTop(Hwnd h, ListBoxState* s, int top) {
    top = std::clamp(top, 0, MaxTop(h, s));
    if (top == s->top) return;
    s->top = top;
    UpdateScrollBar(h, s);
    InvalidateRect(h, nullptr, true);
}

// An item above the view becomes the top row. An item below the last whole row becomes the last
// whole row: with top 0 and 5 rows, i = 7 sets top to 3.
void EnsureVisible(Hwnd h, ListBoxState* s, int i) {
    if (!s->model.Valid(i)) return;
    if (i < s->top) {
        SetTop(h, s, i);
    } else if (i >= s->top + PageRows(h, s)) {
        SetTop(h, s, i - PageRows(h, s) + 1);
    }
}

// Rows above top get a negative y; the rect is not clipped to the client.
Rect ItemRect(Hwnd h, const ListBoxState* s, int i) {
    Rect c;
    GetClientRect(h, &c);
    const int y = (i - s->top) * s->itemHeight;
    return {c.left, y, c.right, y + s->itemHeight};
}

// The row is found by dividing y by the item height and adding top, and any negative y counts as
// the row above top. With top 10 and 16-pixel rows, y = -5 gives 9 and y = 40 gives 12. The index
// returned is clamped to a valid item, 0 when the list is empty, while outside reports a point off
// the client or past the last item.
int ItemAt(Hwnd h, const ListBoxState* s, Point p, bool* outside) {
    Rect c;
    GetClientRect(h, &c);
    const bool in = c.Contains(p.x, p.y);
    int i = s->top + (p.y < 0 ? -1 : p.y / std::max(1, s->itemHeight));
    if (outside) *outside = !in || i >= s->model.Count() || i < 0;
    return std::clamp(i, 0, std::max(0, s->model.Count() - 1));
}

// The window that draws owner-drawn rows and hears about them.
Hwnd DrawTarget(Hwnd h, const ListBoxState* s) {
    // A drop-down's owner-drawn rows go to its combo's parent, like the combo's own items.
    return s->combo ? GetParent(s->combo) : NotifyTarget(h);
}

// Only a list that has LBS_NOTIFY and is not a drop-down sends WM_COMMAND; a drop-down reports
// through its combo instead.
void Notify(Hwnd h, ListBoxState* s, int code) {
    if (!Notifies(h, s) || s->combo) return;
    NotifyCommand(h, code);
}

void MeasureItems(Hwnd h, ListBoxState* s) {
    // The default row is the font's height plus 2. An owner-drawn list lets its draw target change
    // that through WM_MEASUREITEM, using the combo's id for a drop-down; an answer of 0 keeps the
    // default.
    s->itemHeight = std::max(1, s->font.font.Metrics().height + 2);
    if (!IsOwnerDraw(h)) return;
    MeasureItemStruct mi;
    mi.ctlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mi.ctlId = static_cast<uint32_t>(s->combo ? ControlId(s->combo) : ControlId(h));
    mi.itemHeight = static_cast<uint32_t>(s->itemHeight);
    if (const Hwnd target = DrawTarget(h, s)) {
        SendMessage(target, WM_MEASUREITEM, mi.ctlId, reinterpret_cast<LParam>(&mi));
    }
    if (mi.itemHeight > 0) s->itemHeight = static_cast<int>(mi.itemHeight);
}

void Paint(Hwnd h, ListBoxState* s) {
    PaintStruct ps;
    Canvas* dc = BeginPaint(h, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(h, &client);
    // A drop-down asks with its combo's handle, so the combo's parent chooses the list's colours.
    const Brush* bg = ParentColors(s->combo ? s->combo : h, dc, WM_CTLCOLORLISTBOX);
    const ColorRef textColor = IsWindowEnabled(h) ? dc->TextColor() : GetSysColor(COLOR_GRAYTEXT);
    const ColorRef backColor = dc->BkColor();
    if (bg) dc->FillRect(client, *bg);
    dc->SelectFont(s->font.font);
    // One extra row is drawn to cover the partly visible row at the bottom.
    const int rows = PageRows(h, s) + 1;
    const bool ownerDraw = IsOwnerDraw(h);
    const Hwnd target = DrawTarget(h, s);
    for (int i = s->top; i < std::min(s->model.Count(), s->top + rows); ++i) {
        const Rect r = ItemRect(h, s, i);
        const bool selected = s->model.IsSelected(i);
        const bool focusItem =
            s->focused && i == s->model.caret && s->model.mode != SelectionMode::Single;
        if (ownerDraw) {
            DrawItemStruct di;
            di.ctlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
            di.ctlId = static_cast<uint32_t>(s->combo ? ControlId(s->combo) : ControlId(h));
            di.itemId = static_cast<uint32_t>(i);
            di.itemAction = ODA_DRAWENTIRE;
            if (selected) di.itemState |= ODS_SELECTED;
            if (s->focused && i == s->model.caret) di.itemState |= ODS_FOCUS;
            if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
            di.hwndItem = h;
            di.hdc = dc;
            di.rcItem = r;
            di.itemData = s->model.At(i).data;
            if (target) {
                SendMessage(target, WM_DRAWITEM, di.ctlId, reinterpret_cast<LParam>(&di));
            }
            // The owner draws the whole row, so the default drawing below is skipped.
            continue;
        }
        if (selected) dc->FillSolid(r, GetSysColor(COLOR_HIGHLIGHT));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
        // The horizontal scroll shifts only the text's left edge; the right edge keeps its 2-pixel
        // inset.
        Rect tr{r.left + 2 - s->left, r.top, r.right - 2, r.bottom};
        dc->DrawText(s->model.At(i).text, tr,
                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                         ((StyleOf(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
        if (focusItem || (s->focused && selected && s->model.mode == SelectionMode::Single)) {
            theme::FocusRect(*dc, r);
        }
    }
    (void)backColor;
    EndPaint(h, &ps);
}

// A click or key chose item i: select it as the mode says.
void Choose(Hwnd h, ListBoxState* s, int i, bool shift, bool ctrl, bool toggle) {
    ListBoxModel& m = s->model;
    if (!m.Valid(i)) return;
    // The selection is recorded first, so a notification goes out only when the set of selected
    // items actually changes.
    const std::vector<int> before = m.SelectedItems();
    switch (m.mode) {
        case SelectionMode::None:
            m.caret = i;
            break;
        case SelectionMode::Single:
            m.SetCurrent(i);
            break;
        case SelectionMode::Multiple:
            m.caret = i;
            // Only a call with toggle set flips the item; a call without it just moves the caret.
            if (toggle) m.SetSelected(i, !m.IsSelected(i));
            break;
        case SelectionMode::Extended:
            // Shift extends from the anchor to i and clears every other item first unless Ctrl is
            // also down. Ctrl alone flips i and makes it the anchor. A plain choice selects only
            // i.
            if (shift) {
                if (!ctrl) m.SetSelected(-1, false);
                m.SelectRange(m.anchor, i, true);
            } else if (ctrl) {
                m.SetSelected(i, !m.IsSelected(i));
                m.anchor = i;
            } else {
                m.SetSelected(-1, false);
                m.SetSelected(i, true);
                m.anchor = i;
            }
            m.caret = i;
            break;
    }
    EnsureVisible(h, s, i);
    RedrawErased(h);
    if (m.SelectedItems() != before) {
        if (s->combo) {
            // A drop-down tells its combo which item the selection moved to instead of notifying a
            // parent.
            SendMessage(s->combo, kCbListHover, static_cast<WParam>(i), 0);
        } else {
            Notify(h, s, LBN_SELCHANGE);
        }
    }
}

void KeyDown(Hwnd h, ListBoxState* s, uint32_t vk) {
    ListBoxModel& m = s->model;
    if (m.Count() == 0) return;
    // In single selection, keys move from the selected item, or from the caret when nothing is
    // selected; the other modes always use the caret.
    const int from = m.mode == SelectionMode::Single && m.Current() >= 0 ? m.Current() : m.caret;
    if (vk == VK_SPACE) {
        // Space flips the caret item in multiple selection, and in extended selection acts as a
        // Ctrl+click on it.
        if (m.mode == SelectionMode::Multiple) Choose(h, s, m.caret, false, false, true);
        if (m.mode == SelectionMode::Extended) Choose(h, s, m.caret, false, true, false);
        return;
    }
    const std::optional<int> target = ListKeyTarget(vk, from, PageRows(h, s), m.Count());
    if (!target) return;
    int to = *target;
    // In single selection with nothing selected, Up or Down starts at the first item.
    if (m.mode == SelectionMode::Single && m.Current() < 0 && (vk == VK_UP || vk == VK_DOWN)) {
        to = 0;
    }
    to = std::clamp(to, 0, m.Count() - 1);
    // In multiple selection, arrow and page keys move only the caret and leave the selection
    // alone.
    if (m.mode == SelectionMode::Multiple) {
        m.caret = to;
        EnsureVisible(h, s, to);
        RedrawErased(h);
        return;
    }
    // Holding Shift extends the selection from the anchor, in extended mode only.
    Choose(h, s, to, ShiftDown(), false, false);
}

// Typing a character jumps to the next item that starts with it.
void CharSearch(Hwnd h, ListBoxState* s, unsigned char c) {
    // Control characters are ignored, and so is typing in a list that has no strings. The search
    // starts from the selected item in single selection and from the caret otherwise.
    if (c < 0x20 || !HasStrings(h)) return;
    const char text[2] = {static_cast<char>(c), 0};
    const int from = s->model.mode == SelectionMode::Single ? s->model.Current() : s->model.caret;
    const int i = s->model.Find(from, text, false);
    if (i >= 0) Choose(h, s, i, false, false, false);
}

void Scroll(Hwnd h, ListBoxState* s, uint32_t code, int thumb) {
    // One row per line step, a page of rows per page step, and never past MaxTop.
    const ScrollSteps steps{1, PageRows(h, s), MaxTop(h, s)};
    if (const auto top = ScrollTarget(code, s->top, thumb, steps)) SetTop(h, s, *top);
}

void AfterItemsChanged(Hwnd h, ListBoxState* s) {
    // Removing items or shrinking the window can leave top past MaxTop, so it is clamped again.
    // With LBS_NOREDRAW the state updates but nothing repaints.
    s->top = std::clamp(s->top, 0, MaxTop(h, s));
    UpdateScrollBar(h, s);
    if (!(StyleOf(h) & LBS_NOREDRAW)) RedrawErased(h);
}

LResult AddOrInsert(Hwnd h, ListBoxState* s, uint32_t msg, WParam wp, LParam lp) {
    std::string text;
    uintptr_t data = 0;
    if (HasStrings(h)) {
        const char* p = reinterpret_cast<const char*>(lp);
        text = p ? p : "";
    } else {
        data = static_cast<uintptr_t>(lp);
    }
    int at;
    if (msg == LB_ADDSTRING) {
        // Lists without strings have no text to compare, so they go through Insert with -1 instead
        // of Add.
        at = HasStrings(h) ? s->model.Add(std::move(text), data)
                           : s->model.Insert(-1, std::move(text), data);
    } else {
        // wp passes through int32_t, so -1 sent as a WParam stays -1 on a 64-bit build.
        at = s->model.Insert(static_cast<int>(static_cast<int32_t>(wp)), std::move(text), data);
    }
    // When the model refuses the item, the reply is LB_ERR and the scroll bar and painting stay as
    // they were.
    if (at < 0) return LB_ERR;
    AfterItemsChanged(h, s);
    return at;
}

// In a drop-down, hovering selects the item under the mouse, and a press inside it arms it and
// selects. Releasing over an item picks that item for the combo, while a press outside the client
// tells the combo to cancel.
void ComboMouse(Hwnd h, ListBoxState* s, uint32_t msg, LParam lp) {
    const Point p{GetXLParam(lp), GetYLParam(lp)};
    Rect c;
    GetClientRect(h, &c);
    const bool inside = c.Contains(p.x, p.y);
    bool outside = false;
    const int i = ItemAt(h, s, p, &outside);
    switch (msg) {
        case WM_MOUSEMOVE:
            // Only a move onto a different item selects it, so hovering within one row does not
            // notify the combo again and again.
            if (inside && !outside && i != s->model.Current()) Choose(h, s, i, false, false, false);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!inside) {
                // A press anywhere outside the open list closes it.
                SendMessage(s->combo, kCbListCancel, 0, MakeLParam(p.x, p.y));
                return;
            }
            // Cleared again by OnBeginTracking each time the list opens.
            s->comboArmed = true;
            if (!outside) Choose(h, s, i, false, false, false);
            break;
        case WM_LBUTTONUP:
            if (inside && !outside) {
                s->model.SetCurrent(i);
                SendMessage(s->combo, kCbListPicked, static_cast<WParam>(i), 0);
            }
            break;
        default:
            break;
    }
}

LResult OnNcCreate(Hwnd, ListBoxState* s, uint32_t, WParam, LParam lp) {
    const uint32_t style = reinterpret_cast<const CreateStruct*>(lp)->style;
    // LBS_NOSEL wins over LBS_EXTENDEDSEL, which wins over LBS_MULTIPLESEL; with none of them the
    // model keeps its own mode.
    if (style & LBS_NOSEL) {
        s->model.mode = SelectionMode::None;
    } else if (style & LBS_EXTENDEDSEL) {
        s->model.mode = SelectionMode::Extended;
    } else if (style & LBS_MULTIPLESEL) {
        s->model.mode = SelectionMode::Multiple;
    }
    s->model.sorted = (style & LBS_SORT) != 0;
    s->wantsScrollBar = (style & WS_VSCROLL) != 0;
    s->wantsHScrollBar = (style & WS_HSCROLL) != 0;
    return 0;
}

LResult OnSetFont(Hwnd h, ListBoxState* s, uint32_t msg, WParam wp, LParam lp) {
    const LResult r = HandleFont(h, s, msg, wp, lp);
    // An owner-drawn list keeps its measured row height; any other list measures again from the
    // new font and updates the scroll state.
    if (!IsOwnerDraw(h)) {
        MeasureItems(h, s);
        AfterItemsChanged(h, s);
    }
    return r;
}

LResult OnCreate(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam) {
    MeasureItems(h, s);
    UpdateScrollBar(h, s);
    return 0;
}

LResult OnSize(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam) {
    AfterItemsChanged(h, s);
    // The horizontal offset is clamped again, because a wider client lowers MaxLeft.
    s->left = std::clamp(s->left, 0, MaxLeft(h, s));
    UpdateHScrollBar(h, s);
    return 0;
}

LResult OnPaint(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam) {
    Paint(h, s);
    return 0;
}

LResult OnEnable(Hwnd h, ListBoxState*, uint32_t, WParam, LParam) {
    RedrawErased(h);
    return 0;
}

LResult OnSetFocus(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam) {
    s->focused = true;
    RedrawErased(h);
    Notify(h, s, LBN_SETFOCUS);
    return 0;
}

LResult OnKillFocus(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam) {
    s->focused = false;
    RedrawErased(h);
    Notify(h, s, LBN_KILLFOCUS);
    return 0;
}

// A combo's drop-down list tracks the mouse in its own way.
LResult OnButtonDown(Hwnd h, ListBoxState* s, uint32_t msg, WParam wp, LParam lp) {
    if (s->combo) {
        ComboMouse(h, s, msg, lp);
        return 0;
    }
    bool outside = false;
    const int i = ItemAt(h, s, {GetXLParam(lp), GetYLParam(lp)}, &outside);
    // A click also takes keyboard focus from any other window.
    if (GetFocus() != h) SetFocus(h);
    // A double click on an item only sends LBN_DBLCLK; the selection from the first click stays. A
    // double click past the last item does nothing.
    if (msg == WM_LBUTTONDBLCLK && !outside) {
        Notify(h, s, LBN_DBLCLK);
        return 0;
    }
    if (outside) return 0;
    SetCapture(h);
    s->tracking = true;
    // toggle is true here, so in multiple selection each click flips the clicked item.
    Choose(h, s, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
    return 0;
}

LResult OnMouseMove(Hwnd h, ListBoxState* s, uint32_t msg, WParam, LParam lp) {
    if (s->combo) {
        ComboMouse(h, s, msg, lp);
        return 0;
    }
    const ListBoxModel& m = s->model;
    // Dragging in multiple selection changes nothing. In extended selection it extends from the
    // anchor, and in single selection it moves the selection.
    if (!s->tracking || m.mode == SelectionMode::Multiple) return 0;
    // Dragging past the edges scrolls.
    const int i = ItemAt(h, s, {GetXLParam(lp), GetYLParam(lp)}, nullptr);
    Choose(h, s, std::clamp(i, 0, m.Count() - 1), m.mode == SelectionMode::Extended, false, false);
    return 0;
}

LResult OnButtonUp(Hwnd h, ListBoxState* s, uint32_t msg, WParam, LParam lp) {
    if (s->combo) {
        ComboMouse(h, s, msg, lp);
        return 0;
    }
    if (s->tracking) {
        s->tracking = false;
        // Capture is released only while this list still holds it.
        if (GetCapture() == h) ReleaseCapture();
    }
    return 0;
}

LResult OnCaptureChanged(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    s->tracking = false;
    return 0;
}

LResult OnKeyDown(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    // With LBS_WANTKEYBOARDINPUT, the parent sees the key and the caret first. An answer of -2
    // means the parent has dealt with the key; any other answer falls through to the default
    // handling.
    if (StyleOf(h) & LBS_WANTKEYBOARDINPUT) {
        const LResult r = SendMessage(NotifyTarget(h), WM_VKEYTOITEM, MakeWParam(int(wp), m.caret),
                                      HwndToParam(h));
        if (r == -2) return 0;
    }
    KeyDown(h, s, static_cast<uint32_t>(wp));
    return 0;
}

LResult OnChar(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    CharSearch(h, s, static_cast<unsigned char>(wp));
    return 0;
}

LResult OnMouseWheel(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    // A wheel turn toward the user gives a negative count of rows here, so top moves down the
    // list.
    SetTop(h, s, s->top - WheelRows(wp, 3));
    return 0;
}

LResult OnVScroll(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    // The thumb position in the high word is signed 16-bit.
    Scroll(h, s, LoWord(wp), static_cast<int16_t>(HiWord(wp)));
    return 0;
}

LResult OnHScroll(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ScrollHorizontally(h, s, LoWord(wp), static_cast<int16_t>(HiWord(wp)));
    return 0;
}

LResult OnSetText(Hwnd, ListBoxState*, uint32_t, WParam, LParam) {
    // Setting the window text of a list always fails.
    return LB_ERR;
}

LResult OnAttachCombo(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam lp) {
    // The list becomes this combo's drop-down. Rows are measured again so an owner-drawn list asks
    // the combo's parent, with the combo's id.
    s->combo = HwndFromParam(lp);
    MeasureItems(h, s);
    return 0;
}

// Runs when the drop-down opens. Taking capture lets ComboMouse see a press outside the list and
// cancel; the selected item is scrolled into view.
LResult OnBeginTracking(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam) {
    ListBoxModel& m = s->model;
    s->comboArmed = false;
    SetCapture(h);
    EnsureVisible(h, s, m.Current());
    return 0;
}

LResult OnAddString(Hwnd h, ListBoxState* s, uint32_t msg, WParam wp, LParam lp) {
    return AddOrInsert(h, s, msg, wp, lp);
}

LResult OnDeleteString(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    if (!m.Remove(static_cast<int>(wp))) return LB_ERR;
    AfterItemsChanged(h, s);
    // The reply is the number of items left.
    return m.Count();
}

LResult OnResetContent(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam) {
    ListBoxModel& m = s->model;
    m.Clear();
    // top goes back to 0, since no rows remain.
    s->top = 0;
    AfterItemsChanged(h, s);
    return 0;
}

LResult OnGetCount(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    ListBoxModel& m = s->model;
    return m.Count();
}

LResult OnGetText(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    const int i = static_cast<int>(wp);
    if (!m.Valid(i)) return LB_ERR;
    if (!HasStrings(h)) {
        if (auto* out = reinterpret_cast<uintptr_t*>(lp)) *out = m.At(i).data;
        // For a list without strings, the item's data is written to the buffer and the reply is
        // its size, matching LB_GETTEXTLEN.
        return sizeof(uintptr_t);
    }
    auto* buf = reinterpret_cast<char*>(lp);
    if (!buf) return LB_ERR;
    // The caller's buffer holds LB_GETTEXTLEN + 1 bytes.
    const std::string& t = m.At(i).text;
    std::copy(t.begin(), t.end(), buf);
    buf[t.size()] = '\0';
    // The length does not count the terminating zero.
    return LResult(t.size());
}

LResult OnGetTextLen(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    const int i = static_cast<int>(wp);
    if (!m.Valid(i)) return LB_ERR;
    return HasStrings(h) ? LResult(m.At(i).text.size()) : LResult(sizeof(uintptr_t));
}

LResult OnGetItemData(Hwnd, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    const int i = static_cast<int>(wp);
    if (!m.Valid(i)) return LB_ERR;
    return static_cast<LResult>(m.At(i).data);
}

LResult OnSetItemData(Hwnd, ListBoxState* s, uint32_t, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    const int i = static_cast<int>(wp);
    if (!m.Valid(i)) return LB_ERR;
    m.At(i).data = static_cast<uintptr_t>(lp);
    return 0;
}

LResult OnSetCurSel(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    // Only single selection and no selection take LB_SETCURSEL. An invalid index still goes to
    // SetCurrent, and the reply is then LB_ERR.
    if (m.mode != SelectionMode::Single && m.mode != SelectionMode::None) return LB_ERR;
    const int i = static_cast<int>(static_cast<int32_t>(wp));
    m.SetCurrent(i);
    if (m.Valid(i)) EnsureVisible(h, s, i);
    RedrawErased(h);
    return m.Valid(i) ? i : LB_ERR;
}

LResult OnGetCurSel(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    ListBoxModel& m = s->model;
    if (m.mode == SelectionMode::Single || m.mode == SelectionMode::None) {
        return m.Current();
    }
    // In multiple and extended selection, the caret stands in for the current selection; an empty
    // list gives LB_ERR.
    return m.Count() ? m.caret : LB_ERR;
}

LResult OnGetSel(Hwnd, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    const int i = static_cast<int>(wp);
    if (!m.Valid(i)) return LB_ERR;
    return m.IsSelected(i) ? 1 : 0;
}

LResult OnSetSel(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    if (m.mode == SelectionMode::Single || m.mode == SelectionMode::None) return LB_ERR;
    const int i = static_cast<int>(static_cast<int32_t>(lp));
    // -1 is allowed and applies the change to every item, as Choose uses it to clear all items;
    // the caret stays where it is in that case.
    if (i != -1 && !m.Valid(i)) return LB_ERR;
    m.SetSelected(i, wp != 0);
    if (i >= 0) m.caret = i;
    RedrawErased(h);
    return 0;
}

LResult OnSelItemRange(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    if (m.mode == SelectionMode::Single || m.mode == SelectionMode::None) return LB_ERR;
    // The range runs from lp's low word to its high word, both read as unsigned 16-bit values.
    m.SelectRange(LoWord(static_cast<uintptr_t>(lp)), HiWord(static_cast<uintptr_t>(lp)), wp != 0);
    RedrawErased(h);
    return 0;
}

LResult OnGetSelCount(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    ListBoxModel& m = s->model;
    if (m.mode == SelectionMode::Single || m.mode == SelectionMode::None) return LB_ERR;
    return m.SelectedCount();
}

LResult OnGetSelItems(Hwnd, ListBoxState* s, uint32_t, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    if (m.mode == SelectionMode::Single || m.mode == SelectionMode::None) return LB_ERR;
    auto* out = reinterpret_cast<int*>(lp);
    const std::vector<int> sel = m.SelectedItems();
    // At most wp indices are copied, and the reply is that number even when the buffer is null.
    const std::size_t n = std::min<std::size_t>(sel.size(), wp);
    if (out) std::copy_n(sel.begin(), n, out);
    return LResult(n);
}

LResult OnFindString(Hwnd, ListBoxState* s, uint32_t msg, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    const char* text = reinterpret_cast<const char*>(lp);
    if (!text) return LB_ERR;
    // The start index is sign-extended, so a wp of -1 stays -1.
    return m.Find(static_cast<int>(static_cast<int32_t>(wp)), text, msg == LB_FINDSTRINGEXACT);
}

LResult OnSelectString(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    const char* text = reinterpret_cast<const char*>(lp);
    // Selecting by string works only in single selection.
    if (!text || m.mode != SelectionMode::Single) return LB_ERR;
    const int i = m.Find(static_cast<int>(static_cast<int32_t>(wp)), text, false);
    if (i < 0) return LB_ERR;
    m.SetCurrent(i);
    EnsureVisible(h, s, i);
    RedrawErased(h);
    return i;
}

LResult OnGetTopIndex(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    return s->top;
}

LResult OnSetTopIndex(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    const int i = static_cast<int>(wp);
    // The index must be a valid item, though 0 is accepted for an empty list. SetTop then clamps
    // to MaxTop, so an index near the end can give a smaller top than asked.
    if (i < 0 || (i >= m.Count() && m.Count() > 0)) return LB_ERR;
    SetTop(h, s, i);
    return 0;
}

LResult OnSetItemHeight(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam lp) {
    // Only heights from 1 to 255 in lp's low word are accepted.
    if (LoWord(static_cast<uintptr_t>(lp)) == 0 || LoWord(static_cast<uintptr_t>(lp)) > 255) {
        return LB_ERR;
    }
    s->itemHeight = LoWord(static_cast<uintptr_t>(lp));
    AfterItemsChanged(h, s);
    return 0;
}

LResult OnGetItemHeight(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    return s->itemHeight;
}

LResult OnGetItemRect(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam lp) {
    ListBoxModel& m = s->model;
    const int i = static_cast<int>(wp);
    auto* r = reinterpret_cast<Rect*>(lp);
    // Index 0 on an empty list is accepted and gives the first row's rect.
    if (!r || (!m.Valid(i) && !(i == 0 && m.Count() == 0))) return LB_ERR;
    *r = ItemRect(h, s, i);
    return 1;
}

LResult OnItemFromPoint(Hwnd h, ListBoxState* s, uint32_t, WParam, LParam lp) {
    bool outside = false;
    const int i = ItemAt(h, s, {GetXLParam(lp), GetYLParam(lp)}, &outside);
    // The low word holds the nearest valid index, and the high word is 1 when the point is off the
    // client or past the last item.
    return MakeLParam(i, outside ? 1 : 0);
}

LResult OnSetCaretIndex(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    if (!m.Valid(static_cast<int>(wp))) return LB_ERR;
    m.caret = static_cast<int>(wp);
    EnsureVisible(h, s, m.caret);
    RedrawErased(h);
    return 0;
}

LResult OnGetCaretIndex(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    ListBoxModel& m = s->model;
    return m.caret;
}

LResult OnSetAnchorIndex(Hwnd, ListBoxState* s, uint32_t, WParam wp, LParam) {
    ListBoxModel& m = s->model;
    if (!m.Valid(static_cast<int>(wp))) return LB_ERR;
    m.anchor = static_cast<int>(wp);
    return 0;
}

LResult OnGetAnchorIndex(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    ListBoxModel& m = s->model;
    return m.anchor;
}

LResult OnSetHorizontalExtent(Hwnd h, ListBoxState* s, uint32_t, WParam wp, LParam) {
    s->horizontalExtent = std::max(0, static_cast<int>(wp));
    s->left = std::clamp(s->left, 0, MaxLeft(h, s));
    UpdateHScrollBar(h, s);
    RedrawErased(h);
    return 0;
}

LResult OnGetHorizontalExtent(Hwnd, ListBoxState* s, uint32_t, WParam, LParam) {
    return s->horizontalExtent;
}

LResult ListBoxProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    // Double clicks share the button-down handler, and LB_INSERTSTRING shares OnAddString; both
    // handlers tell their messages apart by msg.
    static const ControlMessages<ListBoxState> kMessages{
        {WM_NCCREATE, OnNcCreate},
        {WM_SETFONT, OnSetFont},
        {WM_CREATE, OnCreate},
        {WM_SIZE, OnSize},
        {WM_GETDLGCODE, WantArrowsAndChars<ListBoxState>},
        {WM_PAINT, OnPaint},
        {WM_ENABLE, OnEnable},
        {WM_SETFOCUS, OnSetFocus},
        {WM_KILLFOCUS, OnKillFocus},
        {WM_LBUTTONDOWN, OnButtonDown},
        {WM_LBUTTONDBLCLK, OnButtonDown},
        {WM_MOUSEMOVE, OnMouseMove},
        {WM_LBUTTONUP, OnButtonUp},
        {WM_CAPTURECHANGED, OnCaptureChanged},
        {WM_KEYDOWN, OnKeyDown},
        {WM_CHAR, OnChar},
        {WM_MOUSEWHEEL, OnMouseWheel},
        {WM_VSCROLL, OnVScroll},
        {WM_HSCROLL, OnHScroll},
        {WM_SETTEXT, OnSetText},
        {kLbAttachCombo, OnAttachCombo},
        {kLbBeginTracking, OnBeginTracking},
        {LB_ADDSTRING, OnAddString},
        {LB_INSERTSTRING, OnAddString},
        {LB_DELETESTRING, OnDeleteString},
        {LB_RESETCONTENT, OnResetContent},
        {LB_GETCOUNT, OnGetCount},
        {LB_GETTEXT, OnGetText},
        {LB_GETTEXTLEN, OnGetTextLen},
        {LB_GETITEMDATA, OnGetItemData},
        {LB_SETITEMDATA, OnSetItemData},
        {LB_SETCURSEL, OnSetCurSel},
        {LB_GETCURSEL, OnGetCurSel},
        {LB_GETSEL, OnGetSel},
        {LB_SETSEL, OnSetSel},
        {LB_SELITEMRANGE, OnSelItemRange},
        {LB_GETSELCOUNT, OnGetSelCount},
        {LB_GETSELITEMS, OnGetSelItems},
        {LB_FINDSTRING, OnFindString},
        {LB_FINDSTRINGEXACT, OnFindString},
        {LB_SELECTSTRING, OnSelectString},
        {LB_GETTOPINDEX, OnGetTopIndex},
        {LB_SETTOPINDEX, OnSetTopIndex},
        {LB_SETITEMHEIGHT, OnSetItemHeight},
        {LB_GETITEMHEIGHT, OnGetItemHeight},
        {LB_GETITEMRECT, OnGetItemRect},
        {LB_ITEMFROMPOINT, OnItemFromPoint},
        {LB_SETCARETINDEX, OnSetCaretIndex},
        {LB_GETCARETINDEX, OnGetCaretIndex},
        {LB_SETANCHORINDEX, OnSetAnchorIndex},
        {LB_GETANCHORINDEX, OnGetAnchorIndex},
        {LB_SETHORIZONTALEXTENT, OnSetHorizontalExtent},
        {LB_GETHORIZONTALEXTENT, OnGetHorizontalExtent},
    };
    return DispatchControl(kMessages, h, msg, wp, lp);
}

}  // namespace

// Plain lists and combo drop-downs share one procedure, and both classes take double clicks.
// Because of the &&, the drop-down class is registered only when the list class succeeds.
bool RegisterListBoxClass() {
    return RegisterControlClass(kListBoxClass, ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0) &&
           RegisterControlClass(kComboListClass, ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, 0);
}

}  // namespace zv::ui::controls
