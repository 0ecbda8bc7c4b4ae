/*
 * Holds the helpers every control class shares: class registration, style and id lookups,
 * WM_COMMAND and WM_NOTIFY to the parent, the WM_SETFONT/WM_GETFONT pair, colours from the
 * parent's WM_CTLCOLOR* answer, and a window scroll bar that comes and goes with its range. The
 * scroll and key helpers only compute a target; clamping and applying it stay with the caller. The
 * Shift-JIS helpers always walk a string from its start, because a trail byte can hold a lead
 * byte's value, so a position can only be classed by scanning forward.
 */
#include "platform/ui/controls/ControlSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/Sjis.h"
#include "platform/ui/ClassicTheme.h"

namespace zv::ui::controls {

bool RegisterControlClass(const char* name, WndProc proc, uint32_t classStyle, uint32_t cursor) {
    WindowClass existing;
    // A class that already exists is kept as it is and counts as success. A second call with
    // another proc does not replace the first.
    if (GetClassInfo(name, &existing)) return true;
    WindowClass wc;
    wc.name = name;
    wc.proc = proc;
    wc.style = classStyle;
    wc.windowExtraBytes = kControlExtraBytes;
    wc.cursor = cursor;
    return RegisterClass(wc);
}

uint32_t StyleOf(Hwnd h) {
    return static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
}

void RedrawErased(Hwnd h) {
    InvalidateRect(h, nullptr, true);
}

int ControlId(Hwnd h) {
    return GetDlgCtrlID(h);
}

Hwnd NotifyTarget(Hwnd h) {
    return GetParent(h);
}

LResult NotifyCommand(Hwnd h, int code) {
    const Hwnd parent = NotifyTarget(h);
    // A control without a parent sends nothing and answers 0.
    if (!parent) return 0;
    return SendMessage(parent, WM_COMMAND, MakeCommandWParam(ControlId(h), code), HwndToParam(h));
}

LResult NotifyParent(Hwnd h, NmHdr* hdr, uint32_t code) {
    const Hwnd parent = NotifyTarget(h);
    if (!parent || !hdr) return 0;
    // The header is filled just before a synchronous send, so a caller's local NmHdr lives long
    // enough.
    hdr->hwndFrom = h;
    hdr->idFrom = static_cast<uintptr_t>(ControlId(h));
    hdr->code = code;
    return SendMessage(parent, WM_NOTIFY, static_cast<WParam>(ControlId(h)),
                       reinterpret_cast<LParam>(hdr));
}

bool ControlFont::Handle(Hwnd h, uint32_t msg, WParam wp, LParam lp, LResult* result) {
    if (msg == WM_SETFONT) {
        // wParam carries a pointer to a Font. The value is copied into the state, so the sender's
        // object need not outlive the message.
        const auto* f = reinterpret_cast<const Font*>(wp);
        if (f) {
            font = *f;
            custom = true;
        } else {
            font = theme::DialogFont();
            custom = false;
        }
        // A nonzero low word of lParam asks for a repaint; otherwise the new font only shows at
        // the next paint.
        if (LoWord(static_cast<uintptr_t>(lp))) InvalidateRect(h, nullptr, true);
        *result = 0;
        return true;
    }
    if (msg == WM_GETFONT) {
        *result = custom ? reinterpret_cast<LResult>(&font) : 0;
        return true;
    }
    return false;
}

std::optional<int> ScrollTarget(uint32_t code, int pos, int thumb, const ScrollSteps& steps) {
    switch (code) {
        // No clamping happens here. With pos 0, SB_LINEUP answers -1; with pos 10 and a page of 4,
        // SB_PAGEUP answers 6.
        case SB_LINEUP:
            return pos - steps.line;
        case SB_LINEDOWN:
            return pos + steps.line;
        case SB_PAGEUP:
            return pos - steps.page;
        case SB_PAGEDOWN:
            return pos + steps.page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            return thumb;
        case SB_TOP:
            // SB_TOP is answered only when an end is known. SB_BOTTOM returns the optional end
            // itself, so both are empty when there is no end.
            if (steps.end) return 0;
            return std::nullopt;
        case SB_BOTTOM:
            return steps.end;
        default:
            return std::nullopt;
    }
}

std::optional<int> ListKeyTarget(uint32_t vk, int from, int pageRows, int count) {
    switch (vk) {
        case VK_UP:
            return from - 1;
        case VK_DOWN:
            return from + 1;
        case VK_PRIOR:
            // A page keeps one row of overlap. From row 3 with 10 rows per page, VK_NEXT answers
            // 12; with pageRows 1, a page moves nothing.
            return from - (pageRows - 1);
        case VK_NEXT:
            return from + (pageRows - 1);
        case VK_HOME:
            return 0;
        case VK_END:
            // With count 0 this answers -1, which the caller's clamp has to handle.
            return count - 1;
        default:
            return std::nullopt;
    }
}

int WheelRows(WParam wp, int rowsPerNotch) {
    // The delta is divided before multiplying, so a delta smaller than one notch gives 0 rows. Two
    // notches down at 3 rows each give -6.
    return GetWheelDeltaWParam(wp) / WHEEL_DELTA * rowsPerNotch;
}

void FocusChanged(Hwnd h, bool* focused, bool gained, bool erase) {
    *focused = gained;
    InvalidateRect(h, nullptr, erase);
    // Sent synchronously, so the local header outlives the call.
    NmHdr nm;
    NotifyParent(h, &nm, gained ? NM_SETFOCUS : NM_KILLFOCUS);
}

const Brush* ParentColors(Hwnd h, Canvas* dc, uint32_t ctlColorMsg) {
    const Hwnd parent = NotifyTarget(h);
    LResult r = 0;
    if (parent) {
        r = SendMessage(parent, ctlColorMsg, reinterpret_cast<WParam>(dc), HwndToParam(h));
    } else {
        // Without a parent, the layer's default answer is asked for directly.
        r = DefWindowProc(h, ctlColorMsg, reinterpret_cast<WParam>(dc), HwndToParam(h));
    }
    const auto* brush = reinterpret_cast<const Brush*>(r);
    if (!brush) {
        // A parent that does not answer gets the layer's defaults.
        brush = reinterpret_cast<const Brush*>(
            DefWindowProc(h, ctlColorMsg, reinterpret_cast<WParam>(dc), HwndToParam(h)));
    }
    // A hollow brush comes back as null, so callers skip the background fill.
    if (brush && brush->kind == BrushKind::Null) return nullptr;
    return brush;
}

void SetControlScrollBar(Hwnd h, int bar, int max, int page, int pos, bool keepDisabled) {
    const uint32_t bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // The range runs 0..max, so max >= page means more units than one page: max 10 with page 10
    // needs a bar, max 9 with page 10 does not.
    const bool needed = max >= page && max > 0;
    const uint32_t style = StyleOf(h);
    const bool shown = (style & bit) != 0;
    // With keepDisabled, the style is never toggled; the bar stays and SIF_DISABLENOSCROLL greys
    // it instead.
    if (needed != shown && !keepDisabled) {
        SetWindowLong(h, GWL_STYLE, int32_t(needed ? (style | bit) : (style & ~bit)));
        // SWP_FRAMECHANGED makes the non-client area be measured again after the style bit
        // changed, so the client rectangle grows or shrinks by the bar.
        SetWindowPos(h, {}, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        RedrawWindow(h, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // The style is read again, so a bar that was just removed, or that the window never had, gets
    // no scroll info.
    if (!(StyleOf(h) & bit)) return;
    ScrollInfo si;
    si.mask = SIF_RANGE | SIF_PAGE | SIF_POS | (keepDisabled ? SIF_DISABLENOSCROLL : 0);
    si.min = 0;
    si.max = std::max(0, max);
    si.page = static_cast<uint32_t>(std::max(0, page));
    si.pos = pos;
    SetScrollInfo(h, bar, si, true);
}

void Edge3d(Canvas& dc, Rect r, uint32_t edge) {
    // r is a copy, so DrawEdge may adjust it without touching the caller's rectangle.
    theme::DrawEdge(dc, &r, edge, BF_RECT);
}

bool ShiftDown() {
    // A negative state has the high bit set, which means the key is down now.
    return GetKeyState(VK_SHIFT) < 0;
}

bool ControlDown() {
    return GetKeyState(VK_CONTROL) < 0;
}

bool IsLead(char c) {
    return core::IsSjisLeadByte(static_cast<unsigned char>(c));
}

std::size_t PrevCharStart(std::string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    std::size_t i = 0;
    std::size_t last = 0;
    while (i < pos) {
        last = i;
        // A lead byte that is the last byte counts as one byte. For "A", a double-byte pair, then
        // "B", pos 3 walks 0→1→3 and answers 1.
        i += (IsLead(text[i]) && i + 1 < text.size()) ? 2 : 1;
    }
    return last;
}

std::size_t NextCharEnd(std::string_view text, std::size_t pos) {
    // Any position at or past the end answers the size.
    if (pos >= text.size()) return text.size();
    return pos + ((IsLead(text[pos]) && pos + 1 < text.size()) ? 2 : 1);
}

bool IsCharBoundary(std::string_view text, std::size_t pos) {
    if (pos > text.size()) return false;
    std::size_t i = 0;
    while (i < pos) i += (IsLead(text[i]) && i + 1 < text.size()) ? 2 : 1;
    // A position in the middle of a pair is jumped over, so i ends past it and the answer is
    // false.
    return i == pos;
}

namespace {
char Lower(char c) {
    // The cast avoids passing a negative char to tolower, which would be undefined behaviour.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(Lower(a[i]));
        const auto cb = static_cast<unsigned char>(Lower(b[i]));
        // Bytes are compared as unsigned, and after both are lowered.
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // A proper prefix sorts first: "ab" against "ABC" answers -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::size_t CopyOut(std::string_view text, char* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    // One byte is kept for the zero. With capacity 1, only the terminator is written and 0 is
    // returned.
    const std::size_t n = core::SjisCutLength(text, capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace zv::ui::controls
