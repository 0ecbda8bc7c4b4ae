#include "platform/ui/TextFitCheck.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Sjis.h"
#include "platform/ui/ClassicTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowManagerInternal.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"

namespace zv::ui {

namespace {

std::string Utf8Impl(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

constexpr const char* kShortened = "shortened with an ellipsis";
constexpr const char* kCutVertically = "cut at the top or bottom";

std::string Describe(Hwnd h) {
    if (!h) return "the screen";
    return GetClassName(h) + " " + std::to_string(GetDlgCtrlID(h)) + " \"" +
           core::SjisToUtf8(GetWindowText(h)) + "\"";
}

bool IsCombo(Hwnd h) {
    return wmdetail::Lower(GetClassName(h)) == "combobox";
}

// The open drop-down list of a combo box; null when it is closed.
Hwnd DroppedList(Hwnd combo) {
    if (!IsCombo(combo) || SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) == 0) return {};
    ComboBoxInfo info;
    if (SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LParam>(&info)) == 0) return {};
    return IsWindowVisible(info.hwndList) ? info.hwndList : Hwnd{};
}

// The window's visible descendants, and the open drop-down list of each combo box among them
// (a pop-up of its own, but read as part of the window it opened from).
void Collect(Hwnd h, std::vector<Hwnd>* out) {
    for (Hwnd c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        out->push_back(c);
        if (const Hwnd list = DroppedList(c)) out->push_back(list);
        Collect(c, out);
    }
}

// A drop-down list box whose list opens wider than its face: an entry too long for the face is
// shown there with an ellipsis and whole in the open list, which is checked when open.
bool FaceShortensForAWiderList(Hwnd h) {
    if (!IsCombo(h)) return false;
    Rect face;
    GetWindowRect(h, &face);
    return SendMessage(h, CB_GETDROPPEDWIDTH, 0, 0) > face.Width();
}

bool IsStatic(Hwnd h) {
    return wmdetail::Lower(GetClassName(h)) == "static";
}
bool IsDropList(Hwnd h) {
    return wmdetail::Lower(GetClassName(h)) == wmdetail::Lower(kComboListClass);
}

// Controls that must not share pixels with a sibling. Group boxes and pictures lie over or
// under others by design.
bool IsSolidControl(Hwnd h) {
    const std::string cls = wmdetail::Lower(GetClassName(h));
    const uint32_t style = uint32_t(GetWindowLong(h, GWL_STYLE));
    if (cls == "button") return (style & BS_TYPEMASK) != BS_GROUPBOX;
    if (cls == "static") {
        const uint32_t type = style & SS_TYPEMASK;
        return (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) &&
               !GetWindowText(h).empty();
    }
    return cls == "edit" || cls == "combobox" || cls == "listbox" || cls == "syslistview32" ||
           cls == "msctls_trackbar32" || cls == "msctls_updown32";
}

// ---- Lists: their columns and their header ----

// A list view's cell ending in "..." is cut: its column is narrower than its text. Only the
// rows of list boxes may end so, and the cells of a report list whose header the player drags
// to widen a column (CellCutAtItsColumnsEdge).
bool ListViewCellsMustFit(const std::string& lowerClass) {
    return lowerClass == "syslistview32";
}

// The header of a report list, shown, with a divider the player can drag; null for a list
// without one (another view, LVS_NOCOLUMNHEADER).
Hwnd SizableHeader(Hwnd list) {
    const uint32_t style = uint32_t(GetWindowLong(list, GWL_STYLE));
    if ((style & LVS_TYPEMASK) != LVS_REPORT || (style & LVS_NOCOLUMNHEADER)) return {};
    const Hwnd header = HwndFromParam(SendMessage(list, LVM_GETHEADER, 0, 0));
    return header && IsWindowVisible(header) ? header : Hwnd{};
}

// The indent a list's cell keeps from its column's right edge.
constexpr int kCellIndent = 6;

// A cell of a report list shortened where its column ends (its text box runs to the column's
// right edge less the cell indent): the player widens that column by its header's divider and
// reads the rest. A text shortened in a smaller box within its column, or in a list whose
// columns cannot be widened, stays a fault.
bool CellCutAtItsColumnsEdge(Hwnd list, const TextDrawRecord& r) {
    if (!r.shortened || !r.limit) return false;
    const Hwnd header = SizableHeader(list);
    if (!header) return false;
    Point corner{0, 0};
    ClientToScreen(header, &corner);
    const int count = int(SendMessage(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        Rect cell;
        if (!SendMessage(header, HDM_GETITEMRECT, WParam(i), reinterpret_cast<LParam>(&cell))) continue;
        cell = cell.Offset(corner.x, corner.y);
        if (r.limit->left >= cell.left && r.limit->right <= cell.right &&
            r.limit->right >= cell.right - kCellIndent) {
            return true;
        }
    }
    return false;
}


bool IsGroupBox(Hwnd h) {
    return wmdetail::Lower(GetClassName(h)) == "button" &&
           (uint32_t(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A list view's header: it scrolls sideways with its list.
bool IsListHeader(Hwnd h) {
    return wmdetail::Lower(GetClassName(h)) == "sysheader32" &&
           wmdetail::Lower(GetClassName(GetParent(h))) == "syslistview32";
}

Rect ClientOnScreen(Hwnd h) {
    Rect r;
    GetClientRect(h, &r);
    Point corner{0, 0};
    ClientToScreen(h, &corner);
    return r.Offset(corner.x, corner.y);
}

bool Within(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// ---- Headers: every title that has room shows ----

// A header cell with a title, of which at least this many pixels are in sight, draws its title:
// a blank cell there reads as a column without a name.
constexpr int kTitleRoom = 16;

void CheckHeaderTitles(Hwnd header, const std::vector<TextDrawRecord>& drawn,
                       std::vector<std::string>* problems) {
    // What of the header is in sight: its list's client area clips it.
    Rect sight = ClientOnScreen(header);
    if (const Hwnd list = GetParent(header)) sight = sight.Intersect(ClientOnScreen(list));
    const int count = int(SendMessage(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        HdItem item;
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        if (!SendMessage(header, HDM_GETITEMA, WParam(i), reinterpret_cast<LParam>(&item)) || !text[0])
            continue;
        Rect cell;
        if (!SendMessage(header, HDM_GETITEMRECT, WParam(i), reinterpret_cast<LParam>(&cell))) continue;
        Point corner{0, 0};
        ClientToScreen(header, &corner);
        const Rect seen = cell.Offset(corner.x, corner.y).Intersect(sight);
        if (seen.IsEmpty() || seen.Width() < kTitleRoom) continue;
        // Drawn, even where the side then cuts it (a title aligned into the part out of
        // sight), is not blank: the scroll bar brings it in.
        const std::string title = core::SjisToUtf8(text);
        bool shown = false;
        for (const TextDrawRecord& r : drawn) shown = shown || Utf8Of(r.text) == title;
        if (!shown) {
            problems->push_back(Describe(header) + ": column " + std::to_string(i) + " \"" + title +
                                "\" shows no title");
        }
    }
}

// ---- Where controls stand: inside their dialog, on the screen, clear of group box frames ----

// The controls whose place the player reads: buttons (group boxes too), labels, boxes and lists.
bool IsPlacedControl(Hwnd h) {
    return IsSolidControl(h) || wmdetail::Lower(GetClassName(h)) == "button";
}

// A control stands within its parent's client area and within each window around that, up to
// the checked window (or an MDI client), and on the screen: a page placed lower in its parent
// than its parent's height allows loses its foot with everything there.
void CheckPlaces(Hwnd root, Hwnd parent, std::vector<std::string>* problems) {
    const Rect screen = WindowManager::Current()->ScreenRect();
    for (Hwnd c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c) || !IsPlacedControl(c)) continue;
        Rect r;
        GetWindowRect(c, &r);
        // Document windows may stand partly outside their MDI client, which scrolls to them.
        Hwnd cutter{};
        for (Hwnd p = parent; p && !cutter; p = p == root ? Hwnd{} : GetParent(p)) {
            if (wmdetail::Lower(GetClassName(p)) == "mdiclient") break;
            if (!Within(r, ClientOnScreen(p))) cutter = p;
        }
        if (cutter) {
            problems->push_back(Describe(c) + " runs past the edge of " + Describe(cutter));
        } else if (!Within(r, screen) && !r.Intersect(screen).IsEmpty()) {
            // (A window placed wholly off the screen shows nothing cut.)
            problems->push_back(Describe(c) + " runs past the screen's edge");
        }
    }
    for (std::string& p : CheckGroupFrames(parent)) problems->push_back(std::move(p));
}

}  // namespace

std::string Utf8Of(std::u32string_view text) { return Utf8Impl(text); }

std::vector<std::string> CheckGroupFrames(Hwnd parent) {
    std::vector<std::string> problems;
    std::vector<Hwnd> kids;
    for (Hwnd c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsWindowVisible(c)) kids.push_back(c);
    }
    // A group box's frame (its etched line, two pixels, half a title line below its top) runs
    // round its contents: a control it frames lies wholly within it.
    for (Hwnd g : kids) {
        if (!IsGroupBox(g)) continue;
        Rect box;
        GetWindowRect(g, &box);
        const auto* font = reinterpret_cast<const Font*>(SendMessage(g, WM_GETFONT, 0, 0));
        const int titleHeight = font ? font->Metrics().height : theme::DialogFont().Metrics().height;
        const Rect within{box.left + 2, box.top + titleHeight / 2 + 2, box.right - 2, box.bottom - 2};
        for (Hwnd c : kids) {
            if (c == g || IsGroupBox(c) || !IsSolidControl(c)) continue;
            Rect r;
            GetWindowRect(c, &r);
            if (!r.Intersect(box).IsEmpty() && !Within(r, within)) {
                problems.push_back(Describe(c) + " crosses the frame of group box " + Describe(g));
            }
        }
    }
    return problems;
}

TextDrawLog::TextDrawLog() {
    SetTextDrawObserver([this](const TextDrawRecord& r) { records_.push_back(r); });
}

TextDrawLog::~TextDrawLog() { SetTextDrawObserver({}); }

std::string TextFitProblem(const TextDrawRecord& r) {
    if (r.shortened) return kShortened;
    // A line's height holds its leading and descent: up to a third of it may pass the box
    // above or below, which the letters do not reach. Across, every pixel counts.
    const int slack = r.box.Height() / 3;
    if (r.limit) {
        const Rect& l = *r.limit;
        if (r.box.left < l.left || r.box.right > l.right) return "wider than its box";
        const int inside = std::min(r.box.bottom, l.bottom) - std::max(r.box.top, l.top);
        if (r.box.Height() - inside > slack) return "taller than its box";
    }
    const int area = r.box.Width() * r.box.Height();
    // A line that does not show at all was drawn out of sight (a scrolled-away row); one that
    // shows in part is cut by its window's edge or covered by another window.
    if (r.hiddenPixels == 0 || r.hiddenPixels == area) return {};
    if (r.hiddenColumns > 0) return "cut at the side";
    if (r.hiddenPixels == r.hiddenRows * r.box.Width()) {
        return r.hiddenRows > slack ? kCutVertically : std::string();
    }
    return "partly covered";
}

std::vector<std::string> CheckWindowTexts(Hwnd root, bool siblings) {
    std::vector<std::string> problems;
    WindowManager* wm = WindowManager::Current();
    if (!wm || !root) return {"no window to check"};
    wm->Flush();
    const void* screen = wm->GetBackend().Screen().pixels;
    std::vector<Hwnd> windows;
    Collect(root, &windows);
    // Other top-level windows over this one (a progress window, a box, a menu) hide what lies
    // beneath them by design: a line that passes under one is not cut.
    auto windowsAbove = [](Hwnd top) {
        std::vector<Rect> rects;
        for (Hwnd o = GetWindow(top, GW_HWNDPREV); o; o = GetWindow(o, GW_HWNDPREV)) {
            if (!IsWindowVisible(o)) continue;
            Rect r;
            GetWindowRect(o, &r);
            rects.push_back(r);
        }
        return rects;
    };
    const std::vector<Rect> aboveRoot =
        windowsAbove(GetAncestor(root, GA_ROOT) ? GetAncestor(root, GA_ROOT) : root);
    auto underAnotherWindow = [](const std::vector<Rect>& above, const Rect& box) {
        for (const Rect& r : above)
            if (!box.Intersect(r).IsEmpty()) return true;
        return false;
    };
    // One window at a time, so that each line is told by the window that drew it.
    std::vector<Hwnd> painted{root};
    painted.insert(painted.end(), windows.begin(), windows.end());
    for (Hwnd h : painted) {
        // A list's rows scroll through it, and its cells end in "..." where a column is
        // narrower than their text until the user widens the column; its header's titles,
        // which the user reads to do so, must fit.
        const std::string cls = wmdetail::Lower(GetClassName(h));
        const bool scrolls = cls == "syslistview32" || cls == "listbox";
        // An open drop-down list is sized to its rows: each row it shows stands whole.
        const bool dropList = IsDropList(h);
        const Hwnd parent = h == root || dropList ? Hwnd{} : GetParent(h);
        const std::vector<Rect> above = dropList ? windowsAbove(h) : aboveRoot;
        if (dropList) {
            // Room for a part of a row means a row cut at its foot, or a scroll bar where every
            // row would fit.
            const int row = int(SendMessage(h, LB_GETITEMHEIGHT, 0, 0));
            Rect client;
            GetClientRect(h, &client);
            if (row > 0 && client.Height() % row != 0) {
                problems.push_back(Describe(h) + ": shows a part of a row (" +
                                   std::to_string(client.Height()) + " pixels for rows of " +
                                   std::to_string(row) + ")");
            }
            const int rows = int(SendMessage(h, LB_GETCOUNT, 0, 0));
            if (row > 0 && (GetWindowLong(h, GWL_STYLE) & WS_VSCROLL) &&
                rows * row <= client.Height()) {
                problems.push_back(Describe(h) + ": has a scroll bar though all its " +
                                   std::to_string(rows) + " rows are in view");
            }
        }
        if (IsCombo(h) && !DroppedList(h)) {
            // A closed combo box whose list would open with a scroll bar that stays when
            // nothing scrolls, though all its rows show.
            ComboBoxInfo info;
            if (SendMessage(h, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LParam>(&info)) != 0 && info.hwndList &&
                (uint32_t(GetWindowLong(info.hwndList, GWL_STYLE)) & LBS_DISABLENOSCROLL)) {
                const int row = int(SendMessage(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
                const int rows = int(SendMessage(info.hwndList, LB_GETCOUNT, 0, 0));
                Rect face, dropped;
                GetWindowRect(h, &face);
                SendMessage(h, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LParam>(&dropped));
                if (row > 0 && rows > 0 && rows <= (dropped.Height() - face.Height() + row / 2) / row) {
                    problems.push_back(Describe(h) + ": its list opens with a scroll bar though all its " +
                                       std::to_string(rows) + " rows show");
                }
            }
        }
        TextDrawLog log;
        RedrawWindow(h, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        wm->Flush();
        if (IsListHeader(h)) CheckHeaderTitles(h, log.Records(), &problems);
        for (const TextDrawRecord& r : log.Records()) {
            std::string why = TextFitProblem(r);
            const int area = r.box.Width() * r.box.Height();
            if (why.empty() && dropList && r.hiddenRows > 0 && r.hiddenPixels != area)
                why = kCutVertically;
            if (why.empty()) {
                // A text on the screen keeps a pixel clear of the controls beside its own.
                const bool unseen = r.hiddenPixels == area;
                if (!siblings || r.surface != screen || parent == Hwnd{} || unseen) continue;
                const Rect near{r.box.left - 1, r.box.top, r.box.right + 1, r.box.bottom};
                bool below = false;  // siblings come top first
                for (Hwnd s = GetWindow(parent, GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT)) {
                    if (s == h) below = true;
                    if (s == h || !IsWindowVisible(s) || !IsSolidControl(s)) continue;
                    if (below && IsStatic(s)) continue;  // drawn over a label's free part
                    Rect sr;
                    GetWindowRect(s, &sr);
                    if (!near.Intersect(sr).IsEmpty()) {
                        problems.push_back("\"" + Utf8Of(r.text) + "\" in " + Describe(h) + ": runs into " +
                                           Describe(s));
                    }
                }
                continue;
            }
            if (scrolls && why == kCutVertically) continue;
            // A list view scrolls sideways too: its cells and titles may stand cut at its side,
            // which the scroll bar brings in.
            if ((cls == "syslistview32" || IsListHeader(h)) && why == "cut at the side") continue;
            // A list box's rows may end in "..."; a list view's cells must fit their columns
            // but where the player can widen the column.
            if (scrolls && why == kShortened && !ListViewCellsMustFit(cls)) continue;
            if (cls == "syslistview32" && CellCutAtItsColumnsEdge(h, r)) continue;
            if (why == kShortened && FaceShortensForAWiderList(h)) continue;
            const bool hidden = why == "partly covered" || why == "cut at the side" ||
                                why == kCutVertically;
            if (hidden && r.surface == screen && underAnotherWindow(above, r.box)) continue;
            problems.push_back("\"" + Utf8Of(r.text) + "\" in " + Describe(h) + ": " + why);
        }
    }
    if (!siblings) return problems;
    // Sibling controls that overlap.
    std::vector<Hwnd> parents{root};
    for (Hwnd h : windows) parents.push_back(h);
    for (Hwnd parent : parents) {
        CheckPlaces(root, parent, &problems);
        std::vector<Hwnd> kids;
        for (Hwnd c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (IsWindowVisible(c) && IsSolidControl(c)) kids.push_back(c);
        }
        for (std::size_t i = 0; i < kids.size(); ++i) {
            Rect a;
            GetWindowRect(kids[i], &a);
            for (std::size_t j = i + 1; j < kids.size(); ++j) {
                // A label under a control may reach beneath it: its text, if it went there,
                // would be found covered above.
                if (IsStatic(kids[j])) continue;
                Rect b;
                GetWindowRect(kids[j], &b);
                if (!a.Intersect(b).IsEmpty()) {
                    problems.push_back(Describe(kids[i]) + " overlaps " + Describe(kids[j]));
                }
            }
        }
    }
    return problems;
}

std::vector<std::string> CheckUnpaintedPixels(Hwnd root) {
    WindowManager* wm = WindowManager::Current();
    if (!wm || !root) return {"no window to check"};
    wm->Flush();
    Rect area;
    GetWindowRect(root, &area);
    const Surface32 screen = wm->GetBackend().Screen();
    area = area.Intersect(screen.Bounds());
    if (area.IsEmpty()) return {};
    std::vector<Rect> above;
    const Hwnd top = GetAncestor(root, GA_ROOT) ? GetAncestor(root, GA_ROOT) : root;
    for (Hwnd o = GetWindow(top, GW_HWNDPREV); o; o = GetWindow(o, GW_HWNDPREV)) {
        if (!IsWindowVisible(o)) continue;
        Rect r;
        GetWindowRect(o, &r);
        above.push_back(r);
    }
    const auto covered = [&](int x, int y) {
        for (const Rect& r : above)
            if (r.Contains(x, y)) return true;
        return false;
    };
    // Two colours that no picture of the game uses both of at one pixel.
    constexpr uint32_t kMarks[2] = {0x00FF00FFu, 0x0001FE03u};
    std::vector<uint8_t> kept(std::size_t(area.Width()) * std::size_t(area.Height()), 1);
    for (const uint32_t mark : kMarks) {
        for (int y = area.top; y < area.bottom; ++y) {
            uint32_t* row = screen.Row(y);
            for (int x = area.left; x < area.right; ++x)
                if (!covered(x, y)) row[x] = mark;
        }
        RedrawWindow(root, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        wm->Flush();
        const Surface32 now = wm->GetBackend().Screen();
        for (int y = area.top; y < area.bottom; ++y) {
            const uint32_t* row = now.Row(y);
            for (int x = area.left; x < area.right; ++x) {
                uint8_t& k = kept[std::size_t(y - area.top) * std::size_t(area.Width()) + std::size_t(x - area.left)];
                if ((row[x] & 0x00FFFFFFu) != mark || covered(x, y)) k = 0;
            }
        }
    }
    // Each unpainted pixel is told by the window it belongs to.
    struct Hole {
        Hwnd window;
        Rect bounds;
        int pixels = 0;
    };
    std::vector<Hole> holes;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!kept[std::size_t(y - area.top) * std::size_t(area.Width()) + std::size_t(x - area.left)]) continue;
            const Hwnd w = WindowFromPoint({x, y});
            auto it = std::find_if(holes.begin(), holes.end(), [&](const Hole& h) { return h.window == w; });
            if (it == holes.end()) {
                holes.push_back({w, {x, y, x + 1, y + 1}, 0});
                it = holes.end() - 1;
            }
            it->bounds = {std::min(it->bounds.left, x), std::min(it->bounds.top, y), std::max(it->bounds.right, x + 1),
                          std::max(it->bounds.bottom, y + 1)};
            ++it->pixels;
        }
    }
    std::vector<std::string> problems;
    for (const Hole& h : holes) {
        Point corner{0, 0};
        if (h.window) ClientToScreen(h.window, &corner);
        const Rect b = h.bounds.Offset(-corner.x, -corner.y);
        problems.push_back(Describe(h.window) + ": " + std::to_string(h.pixels) + " pixels not painted, within (" +
                           std::to_string(b.left) + ", " + std::to_string(b.top) + ")-(" + std::to_string(b.right) +
                           ", " + std::to_string(b.bottom) + ") of its client area");
    }
    return problems;
}

std::vector<std::string> CheckScreenTexts() {
    std::vector<Hwnd> tops;
    for (Hwnd h = GetTopWindow({}); h; h = GetWindow(h, GW_HWNDNEXT)) {
        // An open drop-down list is checked with the window of its combo box.
        if (IsWindowVisible(h) && !IsDropList(h)) tops.push_back(h);
    }
    std::vector<std::string> problems;
    for (Hwnd h : tops) {
        for (std::string& p : CheckWindowTexts(h, true)) problems.push_back(std::move(p));
    }
    return problems;
}

}  // namespace zv::ui
