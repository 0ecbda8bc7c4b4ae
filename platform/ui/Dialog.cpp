/*
 * Builds dialog windows from templates, runs their modal loops and drives keyboard navigation
 * between their controls. BuildDialog allocates a DialogState and passes it as the creation
 * parameter. DefDlgProc stores it in the window at WM_NCCREATE and deletes it at WM_NCDESTROY, and
 * every helper reads it back through StateOf. A modal run shares an Outcome with the state:
 * EndDialog fills it in and posts WM_NULL, which wakes RunModal's GetMessage so the loop sees the
 * flag. IsDialogMessage turns Tab, arrow keys, Enter, Escape and mnemonics into focus moves or
 * commands, using each control's WM_GETDLGCODE answer. UpdateDefaultLook keeps the default
 * push-button style following the focus.
 */
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <vector>

#include "platform/core/Sjis.h"
#include "platform/ui/ClassicTheme.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/StandardControls.h"

namespace zv::ui {

namespace {

constexpr int kStateSlot = 12;  // window data after DWLP_USER: the dialog's own record
// Size of the per-window data that EnsureDialogClass registers for the dialog class.
constexpr int kExtraBytes = 16;

// RunModal keeps its own reference, so it can still read the result after the window, and the
// DialogState with it, have been destroyed.
struct Outcome {
    bool ended = false;
    intptr_t result = 0;
};

// One record per dialog, allocated in BuildDialog and owned by the window until WM_NCDESTROY.
struct DialogState {
    DlgProc proc = nullptr;
    Font font;
    // A defId of 0 means no default button, and DM_GETDEFID then answers 0.
    int defId = IDOK;
    // Remembered on deactivation and on every SetDialogFocus, so WM_SETFOCUS can return the focus
    // to it.
    Hwnd lastFocus{};
    std::shared_ptr<Outcome> outcome;  // set for modal dialogs
    std::vector<Hwnd> order;           // the template's controls, in template order
};

DialogState* StateOf(Hwnd dlg) {
    // The class check keeps the slot from being read on foreign windows; the result is null once
    // WM_NCDESTROY has cleared the slot.
    if (!IsWindow(dlg) || GetClassName(dlg) != kDialogClass) return nullptr;
    return reinterpret_cast<DialogState*>(GetWindowLongPtr(dlg, kStateSlot));
}

// The controls in keyboard order: the template's order (group boxes sit at the bottom of the
// z-order, but keep their place among the groups), then controls made later, in z-order.
std::vector<Hwnd> Children(Hwnd dlg) {
    WindowManager* wm = WindowManager::Current();
    if (!wm) return {};
    const std::vector<Hwnd> z = wm->GetChildren(dlg);
    const DialogState* st = StateOf(dlg);
    // Without a record or template order (for example a window made of the class directly), plain
    // z-order is used.
    if (!st || st->order.empty()) return z;
    std::vector<Hwnd> out;
    // Template controls destroyed since creation drop out, because only handles still present in z
    // are kept.
    for (Hwnd h : st->order) {
        if (std::find(z.begin(), z.end(), h) != z.end()) out.push_back(h);
    }
    // Example: order [G,A,B] and z [A,B,D,G] give [G,A,B,D]; D, made later by the procedure, comes
    // last.
    for (Hwnd h : z) {
        if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
    }
    return out;
}

// For these messages the procedure's return value is the answer itself rather than DWLP_MSGRESULT;
// for WM_INITDIALOG it decides the first focus in BuildDialog.
bool ReturnsDirectly(uint32_t msg) {
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG;
}

LResult DialogCode(Hwnd ctl, const Msg* m = nullptr) {
    if (!IsWindow(ctl)) return 0;
    // Passing the message lets a control ask for some keys only; a destroyed control answers 0,
    // which wants nothing.
    return SendMessage(ctl, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LParam>(m));
}

bool IsPushButton(LResult code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Shown (by its own style: the dialog itself may still be hidden) and enabled.
bool Usable(Hwnd c) {
    const auto style = static_cast<uint32_t>(GetWindowLong(c, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The look of the default button follows the focus: a focused push button shows as the
// default; elsewhere the DM_GETDEFID button does.
void UpdateDefaultLook(Hwnd dlg, Hwnd focus) {
    const LResult def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    const Hwnd defButton = HiWord(static_cast<uintptr_t>(def)) == DC_HASDEFID
                               ? GetDlgItem(dlg, LoWord(static_cast<uintptr_t>(def)))
                               : Hwnd{};
    // Example: with defId IDOK and the focus on Cancel, Cancel looks like the default; with the
    // focus in an edit, OK does.
    const Hwnd shown = IsPushButton(DialogCode(focus)) ? focus : defButton;
    for (Hwnd c : Children(dlg)) {
        const LResult code = DialogCode(c);
        if (!IsPushButton(code)) continue;
        const bool want = c == shown;
        const bool has = (code & DLGC_DEFPUSHBUTTON) != 0;
        // Only buttons whose look differs are restyled; the 1 asks the button to redraw.
        if (want != has) SendMessage(c, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
    }
}

// Every focus move inside the dialog goes through here: it selects all text in edit-like controls,
// records lastFocus and restyles the default button.
void SetDialogFocus(Hwnd dlg, Hwnd ctl) {
    if (!IsWindow(ctl)) return;
    if (DialogCode(ctl) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
    SetFocus(ctl);
    if (DialogState* st = StateOf(dlg)) st->lastFocus = ctl;
    UpdateDefaultLook(dlg, ctl);
}

// The control that owns focus-related keys for dlg: the focus when it lies in the dialog.
Hwnd FocusIn(Hwnd dlg) {
    const Hwnd f = GetFocus();
    // Null when the focus is elsewhere, so tab navigation then starts from the ends of the list.
    return IsChild(dlg, f) ? f : Hwnd{};
}

// The direct child of dlg that holds h.
Hwnd ChildOf(Hwnd dlg, Hwnd h) {
    while (IsWindow(h) && GetParent(h) != dlg) h = GetParent(h);
    // Climbs until the parent is dlg, so a control nested in a child pane maps to that pane, the
    // unit that tab and group navigation index.
    return h;
}

void Click(Hwnd dlg, int id, Hwnd button) {
    // Sent synchronously; button may be null when no control has the id, and the command still
    // reaches the procedure.
    SendMessage(dlg, WM_COMMAND, MakeWParam(id, BN_CLICKED), HwndToParam(button));
}

char LowerAscii(unsigned char c) {
    return static_cast<char>(std::tolower(c));
}

// The mnemonic of a text: the character after a single '&' ("&&" is a plain ampersand).
int DialogMnemonicOf(const std::string& sjis) {
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto c = static_cast<unsigned char>(sjis[i]);
        // Both bytes of a double-byte character are skipped, so its second byte is never taken as
        // a mnemonic.
        if (zv::core::IsSjisLeadByte(c)) {
            ++i;
            continue;
        }
        if (c != '&' || i + 1 >= sjis.size()) continue;
        if (sjis[i + 1] == '&') {
            ++i;
            continue;
        }
        // Example: "Save &As" gives 'a', while "A&&B" and a trailing "&" give -1.
        return LowerAscii(static_cast<unsigned char>(sjis[i + 1]));
    }
    return -1;
}

bool HandleMnemonic(Hwnd dlg, WParam ch) {
    // Only printable ASCII can match a mnemonic; other characters are left to normal dispatch.
    if (ch >= 0x80 || ch < 0x20) return false;
    const int want = LowerAscii(static_cast<unsigned char>(ch));
    for (Hwnd c : Children(dlg)) {
        if (!Usable(c)) continue;
        const LResult code = DialogCode(c);
        // A label with SS_NOPREFIX shows '&' literally, so it has no mnemonic.
        if ((code & DLGC_STATIC) && (GetWindowLong(c, GWL_STYLE) & SS_NOPREFIX)) continue;
        if (DialogMnemonicOf(GetWindowText(c)) != want) continue;
        if (code & DLGC_STATIC) {
            // A label hands the focus on to the control after it.
            const std::vector<Hwnd> kids = Children(dlg);
            bool after = false;
            for (Hwnd k : kids) {
                if (after && Usable(k) && (GetWindowLong(k, GWL_STYLE) & WS_TABSTOP)) {
                    SetDialogFocus(dlg, k);
                    return true;
                }
                if (k == c) after = true;
            }
            // The key counts as used even when no usable tab stop follows the label.
            return true;
        }
        SetDialogFocus(dlg, c);
        // The control is focused first, then clicked; whether BM_CLICK does anything is up to the
        // control.
        SendMessage(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

void EnsureDialogClass() {
    WindowClass existing;
    if (GetClassInfo(kDialogClass, &existing)) return;
    WindowClass wc;
    wc.name = kDialogClass;
    // DefDlgProc is the class procedure, so every dialog window's messages pass through it first.
    wc.proc = DefDlgProc;
    wc.windowExtraBytes = kExtraBytes;
    wc.cursor = WindowManager::Current()->LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(wc);
}

Hwnd BuildDialog(void* instance, const DialogTemplate& t, Hwnd owner, DlgProc proc, LParam param,
                 std::shared_ptr<Outcome> outcome) {
    if (!WindowManager::Current()) return {};
    EnsureDialogClass();
    RegisterStandardControls();
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->font = DialogFontFor(t);
    state->outcome = std::move(outcome);
    const Rect client = DialogUnitsToPixels(state->font, t.x, t.y, t.cx, t.cy);
    // The dialog is made hidden so the procedure initialises it unseen; it is shown at the end
    // only if the template asked for it.
    const uint32_t style = t.style & ~WS_VISIBLE;
    uint32_t ex = t.exStyle;
    if (t.style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
    if (t.style & DS_SYSMODAL) ex |= WS_EX_TOPMOST;
    if (t.style & DS_CONTROL) ex |= WS_EX_CONTROLPARENT;
    DialogState* st = state.get();
    // st travels as the creation parameter; DefDlgProc stores it at WM_NCCREATE, before the
    // procedure sees any message.
    const Hwnd dlg = CreateWindowEx(ex, kDialogClass, zv::core::Utf8ToSjis(t.title), style, 0, 0,
                                    client.Width(), client.Height(), owner, 0, instance, st);
    if (!dlg) return {};
    state.release();  // the window owns it now (freed at WM_NCDESTROY)

    // The template gives the client area; the frame goes around it.
    Rect wr, cr;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &cr);
    // Frame size is the window size minus the client size. Example: a 200x100 window with a 192x73
    // client gives w=208 and h=127.
    const int w = client.Width() + wr.Width() - cr.Width();
    const int h = client.Height() + wr.Height() - cr.Height();
    int x = client.left, y = client.top;
    // A child dialog keeps the template position in its parent's client coordinates.
    if (!(style & WS_CHILD)) {
        if ((t.style & DS_CENTER) || !owner) {
            const Rect screen = WindowManager::Current()->ScreenRect();
            // Example: screen 1024x768 with w=208 and h=127 gives x=408 and y=320.
            x = screen.left + (screen.Width() - w) / 2;
            y = screen.top + (screen.Height() - h) / 2;
        } else {
            Point origin{0, 0};
            // Otherwise the template position is taken relative to the owner's client origin.
            ClientToScreen(owner, &origin);
            x += origin.x;
            y += origin.y;
        }
    }
    SetWindowPos(dlg, {}, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

    for (const DialogItem& item : t.items) {
        const Rect r = DialogUnitsToPixels(st->font, item.x, item.y, item.cx, item.cy);
        const Hwnd c = CreateWindowEx(item.exStyle, item.className, zv::core::Utf8ToSjis(item.text),
                                      item.style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.Width(),
                                      r.Height(), dlg, item.id, instance, nullptr);
        // One failed control destroys the whole dialog; the state is then freed at WM_NCDESTROY.
        if (!c) {
            DestroyWindow(dlg);
            return {};
        }
        // Controls get a pointer to the state's own font, which lives as long as the dialog.
        SendMessage(c, WM_SETFONT, reinterpret_cast<WParam>(&st->font), 0);
        st->order.push_back(c);
    }
    // A group box (or a frame) surrounds the controls listed after it: it goes below them all,
    // those the procedure makes later too, so that it never covers them.
    for (std::size_t i = 0; i < t.items.size() && i < st->order.size(); ++i) {
        const Hwnd c = st->order[i];
        // The style test alone could match another class whose style bits equal BS_GROUPBOX, so
        // the control must also report DLGC_STATIC.
        if ((t.items[i].style & BS_TYPEMASK) == BS_GROUPBOX && (DialogCode(c) & DLGC_STATIC))
            WindowManager::Current()->KeepUnderSiblings(c);
    }
    // The first push button made default by its style is the default; else IDOK.
    for (Hwnd c : Children(dlg)) {
        if (DialogCode(c) & DLGC_DEFPUSHBUTTON) {
            st->defId = GetDlgCtrlID(c);
            break;
        }
    }
    // Lets the procedure see the font; DefDlgProc skips the copy because the pointer is its own
    // font.
    SendMessage(dlg, WM_SETFONT, reinterpret_cast<WParam>(&st->font), 0);
    const Hwnd first = GetNextDlgTabItem(dlg, {}, false);
    const LResult focusFirst =
        SendMessage(dlg, WM_INITDIALOG, static_cast<WParam>(HwndToParam(first)), param);
    // The procedure may have destroyed the dialog during WM_INITDIALOG; the caller then gets null.
    if (!IsWindow(dlg)) return {};
    // A non-zero answer focuses the first tab stop; otherwise any focus the procedure set inside
    // the dialog is remembered.
    if (focusFirst && first) {
        SetDialogFocus(dlg, first);
    } else if (DialogState* s = StateOf(dlg); s && IsChild(dlg, GetFocus())) {
        s->lastFocus = GetFocus();
    }
    if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
    return dlg;
}

intptr_t RunModal(void* instance, const DialogTemplate& t, Hwnd owner, DlgProc proc, LParam param) {
    auto outcome = std::make_shared<Outcome>();
    DialogTemplate shown = t;
    shown.style &= ~WS_VISIBLE;
    const Hwnd dlg = BuildDialog(instance, shown, owner, proc, param, outcome);
    // If EndDialog ran during initialisation and the window was then destroyed, its result is
    // returned; otherwise -1.
    if (!dlg) return outcome->ended ? outcome->result : -1;
    const Hwnd ownerRoot = IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : Hwnd{};
    // The owner is re-enabled later only if it was enabled now, so a nested run leaves an outer
    // run's disabled owner alone.
    const bool reenable = ownerRoot && IsWindowEnabled(ownerRoot);
    if (reenable) EnableWindow(ownerRoot, false);
    // When EndDialog ran during WM_INITDIALOG, the dialog is never shown.
    if (!outcome->ended) {
        ShowWindow(dlg, SW_SHOW);
        // The focus chosen while the window was hidden is applied again now that it is shown.
        if (DialogState* st = StateOf(dlg); st && IsWindow(st->lastFocus)) SetFocus(st->lastFocus);
    }
    // The loop ends on EndDialog, or when something else destroys the window; the result then
    // stays 0 unless it was set.
    while (!outcome->ended && IsWindow(dlg)) {
        Msg m;
        if (!GetMessage(&m, {}, 0, 0)) {
            // GetMessage consumed WM_QUIT, so it is posted again with its exit code.
            PostQuitMessage(static_cast<int>(m.wParam));  // the outer loop ends too
            break;
        }
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(m);
            DispatchMessage(m);
        }
    }
    // The owner is enabled before the dialog is destroyed so that activation can go back to it.
    if (reenable && IsWindow(ownerRoot)) EnableWindow(ownerRoot, true);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (IsWindow(ownerRoot)) SetActiveWindow(ownerRoot);
    return outcome->result;
}

}  // namespace

LResult DefDlgProc(Hwnd dlg, uint32_t msg, WParam wp, LParam lp) {
    // Stores the record and the procedure before anything else; without creation parameters the
    // window gets only default handling.
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CreateStruct*>(lp);
        if (cs && cs->createParams) {
            auto* st = static_cast<DialogState*>(cs->createParams);
            SetWindowLongPtr(dlg, kStateSlot, reinterpret_cast<intptr_t>(st));
            SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<intptr_t>(st->proc));
        }
    }
    DialogState* st = StateOf(dlg);
    const auto proc =
        reinterpret_cast<DlgProc>(IsWindow(dlg) ? GetWindowLongPtr(dlg, DWLP_DLGPROC) : 0);
    if (proc) {
        // Cleared so that a handler that answers non-zero without setting a result answers 0.
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
        const intptr_t handled = proc(dlg, msg, wp, lp);
        if (handled) {
            if (ReturnsDirectly(msg)) return handled;
            return IsWindow(dlg) ? GetWindowLongPtr(dlg, DWLP_MSGRESULT) : 0;
        }
        // The procedure may have destroyed the dialog and its record, so both are checked again
        // before default handling.
        st = StateOf(dlg);
        if (!IsWindow(dlg)) return 0;
    }
    switch (msg) {
        case WM_ERASEBKGND: {
            auto* dc = reinterpret_cast<Canvas*>(wp);
            if (!dc) return 0;
            const auto* brush = reinterpret_cast<const Brush*>(
                SendMessage(dlg, WM_CTLCOLORDLG, wp, HwndToParam(dlg)));
            Rect r;
            GetClientRect(dlg, &r);
            dc->FillRect(r, brush ? *brush : GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_CLOSE: {
            const Hwnd cancel = GetDlgItem(dlg, IDCANCEL);
            // A disabled Cancel button blocks closing; with no IDCANCEL control the command is
            // still posted, with a null handle.
            if (cancel && !IsWindowEnabled(cancel)) return 0;
            PostMessage(dlg, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), HwndToParam(cancel));
            return 0;
        }
        case WM_SETFOCUS: {
            // The focus goes back to the remembered control while it is still a usable child;
            // otherwise it goes to the first tab stop.
            Hwnd to = st && IsChild(dlg, st->lastFocus) && Usable(st->lastFocus)
                          ? st->lastFocus
                          : GetNextDlgTabItem(dlg, {}, false);
            if (to) SetDialogFocus(dlg, to);
            return 0;
        }
        case WM_ACTIVATE:
            if (LoWord(wp) == WA_INACTIVE && st) {
                if (const Hwnd f = FocusIn(dlg)) st->lastFocus = f;
            }
            return DefWindowProc(dlg, msg, wp, lp);
        case DM_GETDEFID:
            if (!st || !st->defId) return 0;
            // Example: IDOK goes in the low word and DC_HASDEFID in the high word, which
            // UpdateDefaultLook and the Enter key decode.
            return MakeLParam(st->defId, static_cast<int>(DC_HASDEFID));
        case DM_SETDEFID:
            if (!st) return 0;
            // wp is the new id, and 0 removes the default.
            st->defId = static_cast<int>(wp);
            UpdateDefaultLook(dlg, GetFocus());
            return 1;
        case WM_NEXTDLGCTL: {
            // A non-zero low word of lp means wp is the control itself; otherwise a non-zero wp
            // steps backwards from the current focus.
            const Hwnd to = LoWord(static_cast<uintptr_t>(lp))
                                ? HwndFromParam(static_cast<LParam>(wp))
                                : GetNextDlgTabItem(dlg, FocusIn(dlg), wp != 0);
            if (to) SetDialogFocus(dlg, to);
            return 0;
        }
        case WM_GETFONT:
            // The pointer stays valid only as long as the dialog lives.
            return st ? reinterpret_cast<LResult>(&st->font) : 0;
        case WM_SETFONT:
            if (st && wp && reinterpret_cast<const Font*>(wp) != &st->font)
                st->font = *reinterpret_cast<const Font*>(wp);
            return 0;
        case WM_NCDESTROY:
            if (st) {
                // The slot is cleared before the delete, so StateOf answers null for any later
                // message.
                SetWindowLongPtr(dlg, kStateSlot, 0);
                delete st;
            }
            return DefWindowProc(dlg, msg, wp, lp);
        default:
            break;
    }
    return DefWindowProc(dlg, msg, wp, lp);
}

intptr_t DialogBoxIndirectParam(void* instance, const DialogTemplate& t, Hwnd owner, DlgProc proc,
                                LParam param) {
    return RunModal(instance, t, owner, proc, param);
}

intptr_t DialogBoxParam(void* instance, int templateNumber, Hwnd owner, DlgProc proc,
                        LParam param) {
    DialogTemplate t;
    // An unknown template number gives -1, as a failed creation does.
    if (!DialogRegistry::Global().Find(templateNumber, &t)) return -1;
    return RunModal(instance, t, owner, proc, param);
}

Hwnd CreateDialogIndirectParam(void* instance, const DialogTemplate& t, Hwnd owner, DlgProc proc,
                               LParam param) {
    return BuildDialog(instance, t, owner, proc, param, nullptr);
}

Hwnd CreateDialogParam(void* instance, int templateNumber, Hwnd owner, DlgProc proc, LParam param) {
    DialogTemplate t;
    if (!DialogRegistry::Global().Find(templateNumber, &t)) return {};
    return BuildDialog(instance, t, owner, proc, param, nullptr);
}

// A modal dialog only records the result, and RunModal destroys the window afterwards; a modeless
// one is only hidden, and result is not kept.
bool EndDialog(Hwnd dlg, intptr_t result) {
    DialogState* st = StateOf(dlg);
    if (!st) return false;
    if (st->outcome) {
        st->outcome->ended = true;
        st->outcome->result = result;
        PostMessage(dlg, WM_NULL, 0, 0);  // wakes the modal loop
    } else {
        ShowWindow(dlg, SW_HIDE);
    }
    return true;
}

// Every message for dlg or one of its descendants is consumed, including those it dispatches
// itself, so the caller must not dispatch it again.
bool IsDialogMessage(Hwnd dlg, Msg* m) {
    if (!m || !StateOf(dlg)) return false;
    if (m->hwnd != dlg && !IsChild(dlg, m->hwnd)) return false;
    const bool key = m->message == WM_KEYDOWN || m->message == WM_CHAR || m->message == WM_SYSCHAR;
    const LResult code = key ? DialogCode(m->hwnd, m) : 0;
    if (m->message == WM_KEYDOWN) {
        switch (m->wParam) {
            case VK_TAB:
                // A control that wants Tab gets it through normal dispatch; Shift held steps
                // backwards.
                if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
                if (const Hwnd next =
                        GetNextDlgTabItem(dlg, FocusIn(dlg), GetKeyState(VK_SHIFT) < 0))
                    SetDialogFocus(dlg, next);
                // Tab is consumed even when no tab stop exists.
                return true;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
                const Hwnd from = FocusIn(dlg);
                if (!from) return true;
                const bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
                const Hwnd next = GetNextDlgGroupItem(dlg, from, back);
                // next equal to the starting child means the group has no other usable member.
                if (next && next != ChildOf(dlg, from)) {
                    SetDialogFocus(dlg, next);
                    // Radio buttons are clicked so that the selection follows the focus.
                    if (DialogCode(next) & DLGC_RADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
                }
                return true;
            }
            case VK_RETURN: {
                if (code & DLGC_WANTALLKEYS) break;
                const Hwnd f = FocusIn(dlg);
                // A focused push button is clicked itself; otherwise the default id, or IDOK
                // without one, is clicked.
                if (f && IsPushButton(code) && Usable(f)) {
                    Click(dlg, GetDlgCtrlID(f), f);
                    return true;
                }
                const LResult def = SendMessage(dlg, DM_GETDEFID, 0, 0);
                const int id = HiWord(static_cast<uintptr_t>(def)) == DC_HASDEFID
                                   ? LoWord(static_cast<uintptr_t>(def))
                                   : IDOK;
                const Hwnd b = GetDlgItem(dlg, id);
                // A disabled default ignores Enter; a missing control still sends the command,
                // with a null handle.
                if (!b || IsWindowEnabled(b)) Click(dlg, id, b);
                return true;
            }
            case VK_ESCAPE: {
                if (code & DLGC_WANTALLKEYS) break;
                const Hwnd c = GetDlgItem(dlg, IDCANCEL);
                if (!c || IsWindowEnabled(c)) Click(dlg, IDCANCEL, c);
                return true;
            }
            default:
                break;
        }
    } else if (m->message == WM_CHAR) {
        const bool control = m->wParam == '\t' || m->wParam == '\r' || m->wParam == 0x1B;
        // Tab, Enter and Escape characters follow keydowns handled above and are dropped unless
        // the control takes them.
        if (control && !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB))) return true;
        // Plain characters act as mnemonics only when the control does not take characters: 'o' on
        // a button presses "&OK" but types into an edit.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && HandleMnemonic(dlg, m->wParam))
            return true;
    } else if (m->message == WM_SYSCHAR) {
        if (HandleMnemonic(dlg, m->wParam)) return true;
    }
    // Recorded before dispatch, so a click that moved the focus can be detected.
    const Hwnd before = GetFocus();
    TranslateMessage(*m);
    DispatchMessage(*m);
    // A click that moved the focus moves the default-button look with it.
    if (const Hwnd after = FocusIn(dlg); after && after != before) {
        if (DialogState* st = StateOf(dlg)) st->lastFocus = after;
        UpdateDefaultLook(dlg, after);
    }
    return true;
}

std::vector<Hwnd> GetDialogControls(Hwnd dlg) {
    return Children(dlg);
}

LResult SendDlgItemMessage(Hwnd dlg, int id, uint32_t msg, WParam w, LParam l) {
    const Hwnd c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, w, l) : 0;
}

bool SetDlgItemText(Hwnd dlg, int id, const std::string& sjis) {
    const Hwnd c = GetDlgItem(dlg, id);
    return c && SetWindowText(c, sjis);
}

std::string GetDlgItemText(Hwnd dlg, int id) {
    const Hwnd c = GetDlgItem(dlg, id);
    return c ? GetWindowText(c) : std::string();
}

bool SetDlgItemInt(Hwnd dlg, int id, unsigned value, bool isSigned) {
    // With isSigned the bits are read as int: 4294967295 becomes "-1".
    const std::string text =
        isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dlg, id, text);
}

// Accepts spaces, a sign (signed only), digits and trailing spaces; anything else returns 0 with
// ok false. Example: signed " -42 " returns the bits of -42 with ok true.
unsigned GetDlgItemInt(Hwnd dlg, int id, bool* ok, bool isSigned) {
    if (ok) *ok = false;
    const Hwnd c = GetDlgItem(dlg, id);
    if (!c) return 0;
    const std::string s = GetWindowText(c);
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (isSigned && i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    const std::size_t digitsFrom = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        if (v > 0xFFFFFFFFLL) return 0;  // far too long
    }
    if (i == digitsFrom) return 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i != s.size()) return 0;
    if (negative) v = -v;
    // Example: signed "3000000000" exceeds INT_MAX and fails, while the unsigned form accepts it.
    if (isSigned ? (v < INT_MIN || v > INT_MAX) : v > static_cast<long long>(UINT_MAX)) return 0;
    if (ok) *ok = true;
    return static_cast<unsigned>(v);
}

bool CheckDlgButton(Hwnd dlg, int id, unsigned check) {
    const Hwnd c = GetDlgItem(dlg, id);
    if (!c) return false;
    SendMessage(c, BM_SETCHECK, check, 0);
    return true;
}

unsigned IsDlgButtonChecked(Hwnd dlg, int id) {
    return static_cast<unsigned>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

bool CheckRadioButton(Hwnd dlg, int firstId, int lastId, int checkId) {
    bool any = false;
    // Every existing id in the range is set; a checkId outside the range unchecks them all, and
    // the result reports whether any control existed.
    for (int id = firstId; id <= lastId; ++id) {
        if (const Hwnd c = GetDlgItem(dlg, id)) {
            SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
            any = true;
        }
    }
    return any;
}

Hwnd GetNextDlgTabItem(Hwnd dlg, Hwnd from, bool previous) {
    const std::vector<Hwnd> kids = Children(dlg);
    if (kids.empty()) return {};
    const Hwnd start = from ? ChildOf(dlg, from) : Hwnd{};
    const int n = static_cast<int>(kids.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (kids[static_cast<std::size_t>(i)] == start) at = i;
    }
    // Example: with n=4 and at=3 going forward, step 1 lands on index 0; going backward from at=0
    // lands on 3.
    if (at < 0) at = previous ? 0 : n - 1;  // no start: the first (or last) one
    for (int step = 1; step <= n; ++step) {
        // The double modulo keeps backward steps non-negative; step n returns the start itself
        // when it is the only tab stop.
        const int i = ((at + (previous ? -step : step)) % n + n) % n;
        const Hwnd c = kids[static_cast<std::size_t>(i)];
        if (Usable(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP)) return c;
    }
    return {};
}

Hwnd GetNextDlgGroupItem(Hwnd dlg, Hwnd from, bool previous) {
    const std::vector<Hwnd> kids = Children(dlg);
    const Hwnd start = ChildOf(dlg, from);
    int at = -1;
    const int n = static_cast<int>(kids.size());
    for (int i = 0; i < n; ++i) {
        if (kids[static_cast<std::size_t>(i)] == start) at = i;
    }
    if (at < 0) return {};
    // A group runs from a control with WS_GROUP up to the next one; the first control starts one
    // too.
    auto groupStart = [&](int i) {
        return (GetWindowLong(kids[static_cast<std::size_t>(i)], GWL_STYLE) & WS_GROUP) != 0;
    };
    int first = at;
    while (first > 0 && !groupStart(first)) --first;
    // Starting at at+1 keeps a WS_GROUP on the start control from closing the group at once.
    int last = at + 1;
    while (last < n && !groupStart(last)) ++last;  // one past the group
    const int size = last - first;
    for (int step = 1; step < size; ++step) {
        // Example: group styles [G,-,-,G] with at=2 give size 3, and forward step 1 wraps to index
        // 0.
        const int i = first + ((at - first + (previous ? -step : step)) % size + size) % size;
        const Hwnd c = kids[static_cast<std::size_t>(i)];
        if (Usable(c)) return c;
    }
    // When no other member is usable, the start itself is returned.
    return start;
}

Size DialogBaseUnitsOf(const Font& font) {
    const Size s = font.MeasureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average letter width is the 52-letter width halved with rounding: 312 gives (12+1)/2=6;
    // the minimum of 1 keeps unit sizes from being zero.
    return {std::max(1, (s.cx / 26 + 1) / 2), std::max(1, font.Metrics().height)};
}

Size DialogBaseUnits(Hwnd dlg) {
    if (const DialogState* st = StateOf(dlg)) return DialogBaseUnitsOf(st->font);
    return DialogBaseUnitsOf(theme::DialogFont());
}

Rect DialogUnitsToPixels(const Font& font, int x, int y, int cx, int cy) {
    const Size b = DialogBaseUnitsOf(font);
    auto mul = [](int v, int base, int div) {
        const long long p = static_cast<long long>(v) * base;
        return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
    };
    // A horizontal unit is a quarter of the base width and a vertical unit an eighth of the
    // height, rounded half away from zero.
    const int left = mul(x, b.cx, 4), top = mul(y, b.cy, 8);
    // The right and bottom edges are computed from x+cx, so rounding does not add up. Example:
    // base 6 with x=10 and cx=50 gives left 15 and right 90.
    return {left, top, mul(x + cx, b.cx, 4), mul(y + cy, b.cy, 8)};
}

bool MapDialogRect(Hwnd dlg, Rect* r) {
    const DialogState* st = StateOf(dlg);
    if (!st || !r) return false;
    *r = DialogUnitsToPixels(st->font, r->left, r->top, r->right - r->left, r->bottom - r->top);
    return true;
}

Font DialogFontFor(const DialogTemplate& t) {
    // The theme's font is used unchanged for a 9-point template without a face.
    if (t.faceName.empty() && t.pointSize == 9) return theme::DialogFont();
    FontSpec spec = theme::DialogFont().Spec();
    // Points are turned into pixels at 96 dpi, with negative meaning character height: 10 points
    // gives -(996/72) = -13.
    if (t.pointSize > 0) spec.height = -((t.pointSize * 96 + 36) / 72);
    if (!t.faceName.empty()) spec.faceName = zv::core::Utf8ToSjis(t.faceName);
    return Font(spec);
}

}  // namespace zv::ui
