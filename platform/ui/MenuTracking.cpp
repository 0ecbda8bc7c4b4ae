// Menu tracking: the modal loop that runs while a menu bar or a popup menu is in use, the
// popup windows (class "#32768"), the keys that enter the bar (Alt, F10, Alt+letter,
// Alt+Space) and TrackPopupMenu.
//
// The loop holds the mouse, reads every key itself and dispatches everything else (paints,
// timers, posted messages); fetching serves cross-thread sends first, as every modal loop of
// the layer does, so a worker that sends to a window while a menu is open is answered.
#include <algorithm>

#include "platform/ui/ClassicTheme.h"
#include "platform/ui/MenuInternal.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"

namespace zv::ui {

using namespace menudetail;

namespace {

// Runs menu tracking. A Tracker lists the bar's entries (frame system menu, maximised MDI child's
// system menu, bar items) or holds a single popup. RunLoop captures the mouse on the top-level
// window and feeds keys to HandleKey and pointer messages to HandleMouse until the tracker is
// ended. Each open popup is a Level with its own kPopupClass window; levels stack outward from the
// bar, and CloseLevelsFrom destroys them from the deepest back. gTracker, gView and gAltAlone are
// shared across calls. A chosen item is only recorded; Run delivers it after the loop as
// WM_COMMAND or WM_SYSCOMMAND, or returns it for TPM_RETURNCMD.
constexpr char kPopupClass[] = "#32768";
// Pixels between the popup's edge and its items.
constexpr int kPopupBorder = 3;
// Left column of each item that holds the check glyph.
constexpr int kCheckColumn = 18;
constexpr int kArrowColumn = 16;
// Space between the widest label and the accelerator column.
constexpr int kAccelGap = 20;
constexpr int kSeparatorHeight = 9;
constexpr int kMinPopupWidth = 60;

// The menu font's height plus 6, but never under 18.
int ItemHeight() {
    return std::max(18, MenuFont().Metrics().height + 6);
}

// ----- popup layout -----

struct PopupLayout {
    // Built by LayoutPopup; `items` runs parallel to the menu's items, separators included.
    Size size;
    std::vector<Rect> items;  // client coordinates
    int labelX = 0;
    int accelX = 0;
};

// Drops mnemonic ampersands for measuring: a single '&' disappears and "&&" becomes "&". Example:
// "Save &As && Close" becomes "Save As & Close".
std::string ShownText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Labels start after the border and check column; accelerators start kAccelGap past the widest
// label. Without any accelerator, half the gap is taken back. Example: widest label 100 and no
// accelerator give labelX 23, accelX 143 and width 143 + 16 + 3 - 10 = 152.
PopupLayout LayoutPopup(const MenuObject& m) {
    PopupLayout l;
    int labelW = 0;
    int accelW = 0;
    for (const Item& it : m.items) {
        if (it.flags & MF_SEPARATOR) continue;
        labelW = std::max(labelW, MenuFont().MeasureText(ShownText(LabelOf(it.text))).cx);
        accelW = std::max(accelW, MenuFont().MeasureText(AccelTextOf(it.text)).cx);
    }
    l.labelX = kPopupBorder + kCheckColumn + 2;
    l.accelX = l.labelX + labelW + kAccelGap;
    const int width = std::max(
        kMinPopupWidth, l.accelX + (accelW ? accelW : 0) + kArrowColumn + kPopupBorder -
                            (accelW ? 0 : kAccelGap / 2));
    int y = kPopupBorder;
    for (const Item& it : m.items) {
        const int hgt = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : ItemHeight();
        l.items.push_back({kPopupBorder, y, width - kPopupBorder, y + hgt});
        y += hgt;
    }
    l.size = {width, y + kPopupBorder};
    return l;
}

// Greyed items are selectable (they can be highlighted); only separators are not.
bool Selectable(const Item& it) {
    return !(it.flags & MF_SEPARATOR);
}
bool Enabled(const Item& it) {
    return !(it.flags & (MF_GRAYED | MF_DISABLED));
}

// ----- tracker state -----

enum class EntryKind { FrameSys, ChildSys, Item };
// One stop of the bar's left/right navigation: the frame system menu, the maximised MDI child's
// system menu, or bar item `index`. StartTracker builds them in that order.
struct BarEntry {
    EntryKind kind = EntryKind::Item;
    int index = -1;  // bar item position for Item entries
};

// One open popup. levels[0] dropped from the bar or from TrackPopupMenu, and each later level is
// the submenu of the previous level's selection. sel is -1 when nothing is selected.
struct Level {
    Hmenu menu{};
    Hwnd wnd{};
    int sel = -1;
    Rect rc{};                // screen
    std::vector<Rect> items;  // screen
    PopupLayout layout;
    // system and target make a chosen item a WM_SYSCOMMAND to target instead of a WM_COMMAND to
    // the owner.
    bool system = false;
    Hwnd target{};  // the window whose system menu this is
};

struct Tracker {
    Hwnd owner{};  // hears WM_INITMENU*, WM_MENUSELECT and gets the command
    Hwnd root{};   // holds the mouse while tracking
    // Tracking a menu bar rather than TrackPopupMenu. It enables bar entries, left/right movement
    // between titles and hit testing on the bar.
    bool barMode = false;
    bool popupCall = false;  // TrackPopupMenu
    // False under TPM_NONOTIFY; suppresses WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT,
    // WM_MENUCHAR and the enter/exit messages.
    bool notify = true;
    // Lets the right button press and choose as the left does; in bar mode the right button always
    // counts.
    bool rightButton = false;
    std::vector<BarEntry> entries;
    // Index into entries of the selected bar entry, or -1.
    int entry = -1;
    std::vector<Level> levels;
    // The bar's menus drop down as their titles are selected, by the arrows or the pointer. A
    // greyed title's menu cannot, so this is kept apart from an open popup: the next title
    // still opens.
    bool dropped = false;
    bool ended = false;
    // Set only by Choose, together with cmd, sysCommand and cmdTarget.
    bool chose = false;
    uint32_t cmd = 0;
    bool sysCommand = false;
    Hwnd cmdTarget{};
    // Last pointer position; it goes with a posted system command as its lParam.
    Point lastPt{};
    // While the button is held, moving over another bar title opens it even when nothing has
    // dropped.
    bool buttonDown = false;
    int openedAtEntry = -1;  // the bar entry the press that opened the menu was on
    // A press outside the bar while no menu dropped down from it (the bar was only selected,
    // after Escape or F10): it ends the bar's mode and still reaches the window it was on.
    bool passPressOn = false;
};

// The running tracker; StartTracker refuses to start another while it is set.
Tracker* gTracker = nullptr;
// The bar's tracking look: owner, highlighted entry and whether a menu has dropped. Run resets it
// when a tracker ends.
TrackView gView;
// Set by a fresh Alt press and cleared by any other key or click, so that only a bare Alt release
// enters the bar.
bool gAltAlone = false;

// Maps a popup window back to its level, so that PaintPopup knows what to draw.
Level* LevelOfWindow(Hwnd w) {
    if (!gTracker) return nullptr;
    for (Level& l : gTracker->levels) {
        if (l.wnd == w) return &l;
    }
    return nullptr;
}

void InvalidateItem(const Level& l, int i) {
    // An index of -1 (no selection) or one past the layout is ignored.
    if (i < 0 || static_cast<size_t>(i) >= l.layout.items.size()) return;
    const Rect r = l.layout.items[static_cast<size_t>(i)];
    InvalidateRect(l.wnd, &r, false);
}

void SendMenuSelect(Tracker& t, Hmenu menu, int pos, bool mouse) {
    if (!t.notify) return;
    const MenuObject* m = Lookup(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return;
    const Item& it = m->items[static_cast<size_t>(pos)];
    // The low word of wParam is the item id, or the position for a submenu item. The high word is
    // the item's low eight flag bits plus MF_HILITE and, as they apply, MF_MOUSESELECT and
    // MF_SYSMENU.
    uint32_t flags = (it.flags & 0xFF) | MF_HILITE;
    if (mouse) flags |= MF_MOUSESELECT;
    if (m->isSystem) flags |= MF_SYSMENU;
    const int idOrPos = (it.flags & MF_POPUP) ? pos : static_cast<int>(it.id);
    SendMessage(t.owner, WM_MENUSELECT, MakeWParam(idOrPos, static_cast<int>(flags & 0xFFFF)),
                static_cast<LParam>(MenuToParam(menu)));
}

void CloseLevelsFrom(Tracker& t, size_t depth) {
    while (t.levels.size() > depth) {
        const Hwnd w = t.levels.back().wnd;
        t.levels.pop_back();
        if (IsWindow(w)) DestroyWindow(w);
    }
    // barOpen stays set only while a bar menu still has a popup.
    gView.barOpen = t.barMode && !t.levels.empty();
}

// Enables system commands by window state. Restore needs minimised or maximised; Move needs not
// maximised; Size needs a thick frame and a normal window; Minimize and Maximize need their box
// and not already being so; Close needs the class not to have CS_NOCLOSE. It runs before
// WM_INITMENUPOPUP, so the owner can still adjust.
void UpdateSystemMenu(Hmenu sys, Hwnd w) {
    const auto style = static_cast<uint32_t>(GetWindowLong(w, GWL_STYLE));
    const bool min = IsIconic(w);
    const bool max = IsZoomed(w);
    WindowClass wc;
    const bool noClose = GetClassInfo(GetClassName(w), &wc) && (wc.style & CS_NOCLOSE);
    auto set = [&](uint32_t id, bool on) {
        EnableMenuItem(sys, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, min || max);
    set(SC_MOVE, !max);
    set(SC_SIZE, (style & WS_THICKFRAME) && !min && !max);
    set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !min);
    set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !max);
    set(SC_CLOSE, !noClose);
}

// Opens a popup beside `anchor` (screen): below it for a bar item, to its right for a submenu.
bool OpenPopup(Tracker& t, Hmenu menu, const Rect& anchor, bool below, int indexInParent,
               Hwnd systemOf, bool selectFirst) {
    const bool system = static_cast<bool>(systemOf);
    if (system) UpdateSystemMenu(menu, systemOf);
    // Sent before the menu is looked up, so the owner can fill or change it. The lParam holds the
    // position in the parent and 1 for a system menu.
    if (t.notify) {
        SendMessage(t.owner, WM_INITMENUPOPUP, MenuToParam(menu),
                    MakeLParam(indexInParent, system ? 1 : 0));
    }
    const MenuObject* m = Lookup(menu);
    // The owner's handler may have ended tracking or destroyed the owner.
    if (!m || m->items.empty() || t.ended || !IsWindow(t.owner)) return false;
    Level l;
    l.menu = menu;
    l.system = system;
    l.target = systemOf;
    l.layout = LayoutPopup(*m);
    const Rect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int w = l.layout.size.cx;
    const int h = l.layout.size.cy;
    // A bar menu goes below the anchor. A submenu goes to its right, overlapping by the border so
    // the rows line up. Each flips left or above when it would leave the screen, then is clamped
    // to the top-left. Example: a 200-wide submenu whose item ends at 1900 on a 1920 screen goes
    // to anchor.left - 197.
    int x = below ? anchor.left : anchor.right - kPopupBorder;
    int y = below ? anchor.bottom : anchor.top - kPopupBorder;
    if (x + w > screen.right) x = below ? screen.right - w : anchor.left - w + kPopupBorder;
    if (y + h > screen.bottom) y = below ? anchor.top - h : screen.bottom - h;
    x = std::max(x, screen.left);
    y = std::max(y, screen.top);
    // Owned by the root window and shown with SW_SHOWNA, so the owner keeps activation.
    l.wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, x, y, w, h,
                           t.root, 0, nullptr, nullptr);
    if (!l.wnd) return false;
    l.rc = {x, y, x + w, y + h};
    for (const Rect& r : l.layout.items) l.items.push_back(r.Offset(x, y));
    t.levels.push_back(l);
    gView.barOpen = t.barMode;
    ShowWindow(l.wnd, SW_SHOWNA);
    // Opening from the keyboard selects the first non-separator item.
    if (selectFirst) {
        for (size_t i = 0; i < m->items.size(); ++i) {
            if (Selectable(m->items[i])) {
                t.levels.back().sel = static_cast<int>(i);
                SendMenuSelect(t, menu, static_cast<int>(i), false);
                break;
            }
        }
    }
    return true;
}

void SelectInLevel(Tracker& t, size_t depth, int pos, bool mouse) {
    if (depth >= t.levels.size()) return;
    Level& l = t.levels[depth];
    // Re-selecting the same item does nothing, which keeps its open submenu while the pointer
    // moves over it.
    if (l.sel == pos) return;
    // Deeper levels close first, so a submenu never outlives the item it hangs from.
    CloseLevelsFrom(t, depth + 1);
    Level& cur = t.levels[depth];
    InvalidateItem(cur, cur.sel);
    cur.sel = pos;
    InvalidateItem(cur, pos);
    SendMenuSelect(t, cur.menu, pos, mouse);
}

// Opens the submenu of the selected item of the deepest level.
bool OpenSelectedSubmenu(Tracker& t, bool selectFirst) {
    if (t.levels.empty()) return false;
    const size_t depth = t.levels.size() - 1;
    const Level& l = t.levels[depth];
    const MenuObject* m = Lookup(l.menu);
    if (!m || l.sel < 0 || static_cast<size_t>(l.sel) >= m->items.size()) return false;
    const Item& it = m->items[static_cast<size_t>(l.sel)];
    // A greyed submenu item does not open.
    if (!(it.flags & MF_POPUP) || !Enabled(it)) return false;
    const Rect anchor = l.items[static_cast<size_t>(l.sel)];
    return OpenPopup(t, it.popup, anchor, false, l.sel, {}, selectFirst);
}

Hwnd FrameSysTarget(const Tracker& t) {
    return t.owner;
}

// Where an entry's popup hangs: the bar item's rect, or the MDI child icon in the bar, else the
// caption icon, else a zero-width strip one caption high at the window's top-left.
Rect EntryAnchor(const Tracker& t, const BarEntry& e) {
    BarLayout bl;
    const bool hasBar = LayoutBar(t.owner, &bl);
    if (e.kind == EntryKind::Item && hasBar && static_cast<size_t>(e.index) < bl.items.size())
        return bl.items[static_cast<size_t>(e.index)];
    if (e.kind == EntryKind::ChildSys && hasBar) return bl.childIcon;
    Rect icon;
    if (WindowManager::Current() && WindowManager::Current()->GetCaptionIconRect(t.owner, &icon))
        return icon;
    Rect wr;
    GetWindowRect(t.owner, &wr);
    return {wr.left, wr.top, wr.left, wr.top + kCaptionHeight};
}

// Publishes the tracker's selection to gView and redraws the bar. The frame system menu entry has
// no bar highlight.
void UpdateView(const Tracker& t) {
    gView.barOwner = t.barMode ? t.owner : Hwnd{};
    gView.barEntry = -1;
    gView.barPart = BarPart::None;
    if (t.entry >= 0 && static_cast<size_t>(t.entry) < t.entries.size()) {
        const BarEntry& e = t.entries[static_cast<size_t>(t.entry)];
        if (e.kind == EntryKind::Item) gView.barEntry = e.index;
        if (e.kind == EntryKind::ChildSys) gView.barPart = BarPart::ChildIcon;
    }
    gView.barOpen = t.barMode && !t.levels.empty();
    if (IsWindow(t.owner)) DrawMenuBar(t.owner);
}

// Drops the selected entry's menu: a bar item's popup (if it has one and is not greyed), or the
// system menu of the maximised MDI child or of the owner. dropped is set only when a popup really
// opened.
void OpenEntry(Tracker& t, bool selectFirst) {
    if (t.entry < 0 || static_cast<size_t>(t.entry) >= t.entries.size()) return;
    const BarEntry e = t.entries[static_cast<size_t>(t.entry)];
    const Rect anchor = EntryAnchor(t, e);
    if (e.kind == EntryKind::Item) {
        const Hmenu bar = GetMenu(t.owner);
        const MenuObject* m = Lookup(bar);
        if (!m || static_cast<size_t>(e.index) >= m->items.size()) return;
        const Item& it = m->items[static_cast<size_t>(e.index)];
        if (!(it.flags & MF_POPUP) || !Enabled(it)) return;
        if (OpenPopup(t, it.popup, anchor, true, e.index, {}, selectFirst)) t.dropped = true;
    } else {
        BarLayout bl;
        const Hwnd target = e.kind == EntryKind::ChildSys && LayoutBar(t.owner, &bl)
                                ? bl.mdiChild
                                : FrameSysTarget(t);
        if (!target) return;
        if (OpenPopup(t, GetSystemMenu(target, false), anchor, true, 0, target, selectFirst))
            t.dropped = true;
    }
    UpdateView(t);
}

void SelectEntry(Tracker& t, int entry, bool open, bool selectFirst, bool mouse) {
    // Nothing changes when the same entry is asked for with no opening wanted, or with a menu
    // already open.
    if (entry == t.entry && (!open || !t.levels.empty())) return;
    CloseLevelsFrom(t, 0);
    t.entry = entry;
    // Taken from `open` even if the popup then fails to open (a greyed title), so the arrow keys
    // keep dropping the next titles.
    t.dropped = open;
    UpdateView(t);
    if (entry >= 0 && static_cast<size_t>(entry) < t.entries.size() && t.notify) {
        const BarEntry& e = t.entries[static_cast<size_t>(entry)];
        if (e.kind == EntryKind::Item) SendMenuSelect(t, GetMenu(t.owner), e.index, mouse);
    }
    if (open) OpenEntry(t, selectFirst);
}

// Only records the choice and ends the loop. Run delivers it once the popups are closed and the
// mouse is released.
void Choose(Tracker& t, const Item& it, bool system, Hwnd target) {
    t.chose = true;
    t.cmd = it.id;
    t.sysCommand = system;
    t.cmdTarget = target;
    t.ended = true;
}

// Enter, a mnemonic or a click on an item of a level.
void Execute(Tracker& t, size_t depth, int pos) {
    if (depth >= t.levels.size()) return;
    const Level& l = t.levels[depth];
    const MenuObject* m = Lookup(l.menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return;
    // Copied so that the item stays intact across the messages sent below.
    const Item it = m->items[static_cast<size_t>(pos)];
    if (!Selectable(it) || !Enabled(it)) return;
    if (it.flags & MF_POPUP) {
        SelectInLevel(t, depth, pos, false);
        OpenSelectedSubmenu(t, true);
        return;
    }
    Choose(t, it, l.system, l.target);
}

// Enter on a bar entry. A system-menu entry, or a bar item with a popup, opens with its first item
// selected; a plain bar item becomes a command for the owner.
void ExecuteBarEntry(Tracker& t) {
    if (t.entry < 0 || static_cast<size_t>(t.entry) >= t.entries.size()) return;
    const BarEntry& e = t.entries[static_cast<size_t>(t.entry)];
    if (e.kind != EntryKind::Item) {
        OpenEntry(t, true);
        return;
    }
    const MenuObject* m = Lookup(GetMenu(t.owner));
    if (!m || static_cast<size_t>(e.index) >= m->items.size()) return;
    const Item it = m->items[static_cast<size_t>(e.index)];
    if (!Enabled(it) || !Selectable(it)) return;
    if (it.flags & MF_POPUP)
        OpenEntry(t, true);
    else
        Choose(t, it, false, t.owner);
}

// The next bar entry in `dir`. While the menus drop down, a greyed title is passed over: its
// menu cannot open, and stopping there would leave the keys with nothing open.
int StepEntry(const Tracker& t, int dir) {
    const int n = static_cast<int>(t.entries.size());
    if (n == 0) return -1;
    int e = t.entry;
    for (int i = 0; i < n; ++i) {
        // Wraps in both directions. Example: n = 4, entry 0, dir -1 gives ((-1 % 4) + 4) % 4 = 3,
        // and entry -1 with dir 1 gives 0.
        e = ((e + dir) % n + n) % n;
        const BarEntry& be = t.entries[static_cast<size_t>(e)];
        if (be.kind != EntryKind::Item) return e;
        const MenuObject* m = Lookup(GetMenu(t.owner));
        if (!m || static_cast<size_t>(be.index) >= m->items.size()) continue;
        const Item& it = m->items[static_cast<size_t>(be.index)];
        if (Selectable(it) && (!t.dropped || Enabled(it))) return e;
    }
    // With no other stop, the selection stays where it is.
    return t.entry;
}

// Moves through the deepest level, skipping separators and wrapping at both ends.
void StepInLevel(Tracker& t, int dir) {
    if (t.levels.empty()) return;
    const size_t depth = t.levels.size() - 1;
    const MenuObject* m = Lookup(t.levels[depth].menu);
    if (!m || m->items.empty()) return;
    const int n = static_cast<int>(m->items.size());
    int p = t.levels[depth].sel;
    // With no selection, down starts at the first item and up at the last.
    if (p < 0) p = dir > 0 ? -1 : n;
    for (int i = 0; i < n; ++i) {
        p = ((p + dir) % n + n) % n;
        if (Selectable(m->items[static_cast<size_t>(p)])) {
            SelectInLevel(t, depth, p, false);
            return;
        }
    }
}

// Resolves a typed character. With nothing open on the bar, space picks the frame system menu, '-'
// the MDI child's, and a letter the bar item with that mnemonic, which is then executed. In a
// popup, a single match is executed, several matches cycle the selection, and none asks the owner
// with WM_MENUCHAR.
void HandleMnemonic(Tracker& t, char ch) {
    if (t.levels.empty()) {
        if (!t.barMode) return;
        if (ch == ' ' || ch == '-') {
            for (size_t i = 0; i < t.entries.size(); ++i) {
                const EntryKind want = ch == ' ' ? EntryKind::FrameSys : EntryKind::ChildSys;
                if (t.entries[i].kind == want) {
                    SelectEntry(t, static_cast<int>(i), true, true, false);
                    return;
                }
            }
            return;
        }
        const MenuObject* m = Lookup(GetMenu(t.owner));
        if (!m) return;
        for (size_t i = 0; i < t.entries.size(); ++i) {
            const BarEntry& e = t.entries[i];
            if (e.kind != EntryKind::Item || static_cast<size_t>(e.index) >= m->items.size())
                continue;
            if (MnemonicOf(m->items[static_cast<size_t>(e.index)].text) == ch) {
                SelectEntry(t, static_cast<int>(i), false, false, false);
                ExecuteBarEntry(t);
                return;
            }
        }
        return;
    }
    const size_t depth = t.levels.size() - 1;
    const Level& l = t.levels[depth];
    const MenuObject* m = Lookup(l.menu);
    if (!m) return;
    std::vector<int> matches;
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (Selectable(m->items[i]) && MnemonicOf(m->items[i].text) == ch)
            matches.push_back(static_cast<int>(i));
    }
    if (matches.size() == 1) {
        SelectInLevel(t, depth, matches[0], false);
        Execute(t, depth, matches[0]);
        return;
    }
    if (matches.size() > 1) {
        // Several items share the letter: each press selects the next of them.
        int next = matches[0];
        for (int p : matches) {
            if (p > l.sel) {
                next = p;
                break;
            }
        }
        SelectInLevel(t, depth, next, false);
        return;
    }
    if (!t.notify) return;
    const LResult r = SendMessage(t.owner, WM_MENUCHAR,
                                  MakeWParam(static_cast<unsigned char>(ch), l.system ? MF_SYSMENU : 0),
                                  static_cast<LParam>(MenuToParam(l.menu)));
    // The reply's high word is the action and its low word an item position; a position outside
    // the menu is ignored.
    const uint32_t action = HiWord(static_cast<uintptr_t>(r));
    const int pos = LoWord(static_cast<uintptr_t>(r));
    if (action == MNC_CLOSE) {
        t.ended = true;
    } else if (action == MNC_SELECT && static_cast<size_t>(pos) < m->items.size()) {
        SelectInLevel(t, depth, pos, false);
    } else if (action == MNC_EXECUTE && static_cast<size_t>(pos) < m->items.size()) {
        SelectInLevel(t, depth, pos, false);
        Execute(t, depth, pos);
    }
}

void HandleKey(Tracker& t, uint32_t vk, LParam lp) {
    // Bit 30 of lParam is set for auto-repeats of a held key.
    const bool repeat = (static_cast<uintptr_t>(lp) & (1u << 30)) != 0;
    switch (vk) {
        case VK_MENU:
            // A fresh Alt press ends tracking; the repeats of a held Alt are ignored.
            if (!repeat) t.ended = true;
            return;
        case VK_F10:
            t.ended = true;
            return;
        case VK_ESCAPE:
            if (t.levels.empty()) {
                t.ended = true;
            } else {
                // Escape closes the deepest popup. When none is left, the bar stays selected
                // without dropping, and tracking ends only when there is no bar to stay on.
                CloseLevelsFrom(t, t.levels.size() - 1);
                if (t.levels.empty()) t.dropped = false;
                if (t.levels.empty() && (!t.barMode || !GetMenu(t.owner))) t.ended = true;
                UpdateView(t);
            }
            return;
        case VK_UP:
        case VK_DOWN:
            if (t.levels.empty()) {
                // Up or down on a selected bar title drops its menu.
                if (t.barMode) OpenEntry(t, true);
            } else {
                StepInLevel(t, vk == VK_DOWN ? 1 : -1);
            }
            return;
        case VK_RIGHT:
            // Right opens the selected item's submenu when it has one; otherwise it moves to the
            // next title and keeps the menus dropped if they were.
            if (!t.levels.empty() && OpenSelectedSubmenu(t, true)) return;
            if (t.barMode) SelectEntry(t, StepEntry(t, 1), t.dropped, true, false);
            return;
        case VK_LEFT:
            // Left closes a submenu; from the first level it moves to the previous title.
            if (t.levels.size() > 1) {
                CloseLevelsFrom(t, t.levels.size() - 1);
                return;
            }
            if (t.barMode) SelectEntry(t, StepEntry(t, -1), t.dropped, true, false);
            return;
        case VK_RETURN:
            if (t.levels.empty()) {
                ExecuteBarEntry(t);
            } else {
                Execute(t, t.levels.size() - 1, t.levels.back().sel);
            }
            return;
        case VK_SPACE:
            HandleMnemonic(t, ' ');
            return;
        case VK_OEM_MINUS:
        case VK_SUBTRACT:
            HandleMnemonic(t, '-');
            return;
        default:
            // Letters are folded to lowercase before being matched as mnemonics.
            if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
                HandleMnemonic(t, static_cast<char>(vk >= 'A' ? vk - 'A' + 'a' : vk));
            }
            return;
    }
}

// Where a screen point lies: a popup level and item, or a bar entry.
struct Hit {
    // -1 means not over a popup, item or bar entry; item stays -1 over a popup's border.
    int depth = -1;
    int item = -1;
    int entry = -1;
};

// The deepest popup is tested first, because submenus lie over their parents. Then come the bar's
// entries, then the caption icon for the frame system menu.
Hit HitTest(const Tracker& t, Point p) {
    Hit h;
    for (int d = static_cast<int>(t.levels.size()) - 1; d >= 0; --d) {
        const Level& l = t.levels[static_cast<size_t>(d)];
        if (!l.rc.Contains(p.x, p.y)) continue;
        h.depth = d;
        for (size_t i = 0; i < l.items.size(); ++i) {
            if (l.items[i].Contains(p.x, p.y)) h.item = static_cast<int>(i);
        }
        return h;
    }
    if (!t.barMode) return h;
    BarLayout bl;
    if (LayoutBar(t.owner, &bl)) {
        int item = -1;
        const BarPart part = BarHit(bl, p, &item);
        for (size_t i = 0; i < t.entries.size(); ++i) {
            const BarEntry& e = t.entries[i];
            if ((part == BarPart::Item && e.kind == EntryKind::Item && e.index == item) ||
                (part == BarPart::ChildIcon && e.kind == EntryKind::ChildSys)) {
                h.entry = static_cast<int>(i);
            }
        }
    }
    Rect icon;
    if (h.entry < 0 && WindowManager::Current() &&
        WindowManager::Current()->GetCaptionIconRect(t.owner, &icon) && icon.Contains(p.x, p.y)) {
        for (size_t i = 0; i < t.entries.size(); ++i) {
            if (t.entries[i].kind == EntryKind::FrameSys) h.entry = static_cast<int>(i);
        }
    }
    return h;
}

void HandleMouse(Tracker& t, uint32_t msg, Point p) {
    t.lastPt = p;
    const Hit h = HitTest(t, p);
    // The right button counts only for TPM_RIGHTBUTTON or bar tracking.
    const bool down = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
                      ((msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) &&
                       (t.rightButton || t.barMode));
    const bool up = msg == WM_LBUTTONUP || (msg == WM_RBUTTONUP && (t.rightButton || t.barMode));
    if (msg == WM_MOUSEMOVE) {
        if (h.depth >= 0 && h.item >= 0) {
            const MenuObject* m = Lookup(t.levels[static_cast<size_t>(h.depth)].menu);
            SelectInLevel(t, static_cast<size_t>(h.depth), h.item, true);
            // SelectInLevel closes deeper levels when the selection changes. So the size check
            // holds then, and fails when the pointer stays on an item whose submenu is already
            // open.
            if (m && static_cast<size_t>(h.item) < m->items.size() &&
                (m->items[static_cast<size_t>(h.item)].flags & MF_POPUP) &&
                t.levels.size() == static_cast<size_t>(h.depth) + 1) {
                OpenSelectedSubmenu(t, false);
            }
        } else if (h.entry >= 0 && (t.dropped || t.buttonDown) && h.entry != t.entry) {
            SelectEntry(t, h.entry, true, false, true);
        }
        return;
    }
    if (down) {
        t.buttonDown = true;
        if (h.depth >= 0) {
            if (h.item >= 0) SelectInLevel(t, static_cast<size_t>(h.depth), h.item, true);
            if (h.item >= 0 && t.levels.size() == static_cast<size_t>(h.depth) + 1)
                OpenSelectedSubmenu(t, false);
            return;
        }
        if (h.entry >= 0) {
            if (h.entry == t.entry && t.dropped) {
                t.ended = true;  // a press on the open item (or a greyed one) closes the menu
            } else {
                SelectEntry(t, h.entry, true, false, true);
                if (t.levels.empty()) ExecuteBarEntry(t);  // a bar item without a popup
            }
            return;
        }
        t.ended = true;  // a press outside every menu dismisses it
        // Only when no popup is open is the left press passed on; with one open, the press only
        // dismisses.
        if (t.levels.empty() && msg == WM_LBUTTONDOWN) t.passPressOn = true;
        return;
    }
    const bool anyDown = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ||
                         msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK;
    if (anyDown && h.depth < 0 && h.entry < 0) {
        t.ended = true;  // so does any other button
        return;
    }
    // Releasing over a plain item chooses it, so press-drag-release works. A release anywhere else
    // leaves the menu open.
    if (up) {
        t.buttonDown = false;
        if (h.depth >= 0 && h.item >= 0) {
            const MenuObject* m = Lookup(t.levels[static_cast<size_t>(h.depth)].menu);
            if (m && static_cast<size_t>(h.item) < m->items.size() &&
                !(m->items[static_cast<size_t>(h.item)].flags & MF_POPUP)) {
                Execute(t, static_cast<size_t>(h.depth), h.item);
            }
        }
    }
}

// The loop. Returns false when WM_QUIT arrived (it is posted again for the outer loop).
void RunLoop(Tracker& t) {
    WindowManager* wm = WindowManager::Current();
    if (!wm) return;
    // Capture on the root window makes every pointer message, even one outside the popups, come to
    // this loop.
    SetCapture(t.root);
    while (!t.ended) {
        // Tracking stops if the owner is destroyed or another window takes the capture.
        if (!IsWindow(t.owner) || GetCapture() != t.root) break;
        Msg m;
        if (!GetMessage(&m, {}, 0, 0)) {
            // The WM_QUIT is posted again so that the outer loop still sees it.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        const uint32_t msg = m.message;
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
            HandleKey(t, static_cast<uint32_t>(m.wParam), m.lParam);
            // The key is the menu's: its character must not reach the window that has the
            // focus once the menu is gone (a dialog the command opens).
            wm->SpendCharacterOfKey(static_cast<uint32_t>(m.wParam));
        } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP || msg == WM_CHAR || msg == WM_SYSCHAR ||
                   msg == WM_DEADCHAR) {
            // Keys are read from their key-down messages; characters and releases are spent.
        } else if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
                   (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK)) {
            // Non-client messages are mapped to their client counterparts by the same offset; only
            // the screen point m.pt is used, not lParam.
            uint32_t c = msg;
            if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK)
                c = msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
            if (c != WM_MOUSEWHEEL) HandleMouse(t, c, m.pt);
            // The capture is released and the left press is re-posted, in client coordinates, to
            // the window under the pointer; ended is already set, so the loop stops.
            if (t.passPressOn) {
                if (GetCapture() == t.root) ReleaseCapture();
                const Hwnd under = WindowFromPoint(m.pt);
                Point p = m.pt;
                if (under && ScreenToClient(under, &p))
                    PostMessage(under, WM_LBUTTONDOWN, m.wParam, MakeLParam(p.x, p.y));
            }
        } else {
            // Paints, timers and posted messages still run while the menu is open.
            DispatchMessage(m);
        }
    }
    if (GetCapture() == t.root) ReleaseCapture();
}

// Runs a tracker from set-up to the delivery of its command.
int Run(Tracker& t, uint32_t tpmFlags) {
    // The outer tracker is saved and restored around the loop.
    Tracker* outer = gTracker;
    gTracker = &t;
    RunLoop(t);
    CloseLevelsFrom(t, 0);
    gTracker = outer;
    gView = TrackView{};
    if (IsWindow(t.owner)) {
        DrawMenuBar(t.owner);
        if (t.notify) {
            // A WM_MENUSELECT with flags 0xFFFF and no menu tells the owner that the menu has
            // closed.
            SendMessage(t.owner, WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
            SendMessage(t.owner, WM_EXITMENULOOP, t.popupCall ? 1 : 0, 0);
        }
    }
    if (!t.chose) return 0;
    // With TPM_RETURNCMD the id is returned and nothing is posted.
    if (tpmFlags & TPM_RETURNCMD) return static_cast<int>(t.cmd);
    if (t.sysCommand) {
        // A system command goes to the window whose system menu it came from, with the last
        // pointer position.
        PostMessage(t.cmdTarget, WM_SYSCOMMAND, t.cmd, MakeLParam(t.lastPt.x, t.lastPt.y));
    } else {
        // Commands are posted, so they run after the loop has unwound and the capture is gone.
        PostMessage(t.owner, WM_COMMAND, MakeWParam(static_cast<int>(t.cmd), 0), 0);
    }
    return 1;
}

bool StartTracker(Tracker& t, Hwnd h, bool popupCall) {
    // Refused while another tracker runs. Bar entries are added in order: frame system menu (if
    // WS_SYSMENU), maximised child's system menu, then every non-empty bar item.
    if (gTracker || !IsWindow(h)) return false;  // one menu at a time
    t.owner = h;
    t.root = GetAncestor(h, GA_ROOT);
    t.popupCall = popupCall;
    if (!popupCall) {
        t.barMode = true;
        const auto style = static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
        if (style & WS_SYSMENU) t.entries.push_back({EntryKind::FrameSys, -1});
        BarLayout bl;
        if (LayoutBar(h, &bl)) {
            if (bl.mdiChild) t.entries.push_back({EntryKind::ChildSys, -1});
            for (size_t i = 0; i < bl.items.size(); ++i) {
                if (!bl.items[i].IsEmpty())
                    t.entries.push_back({EntryKind::Item, static_cast<int>(i)});
            }
        }
    }
    // The owner is told before anything shows.
    if (t.notify) {
        SendMessage(h, WM_ENTERMENULOOP, popupCall ? 1 : 0, 0);
        const Hmenu first = popupCall ? Hmenu{} : GetMenu(h);
        if (first) SendMessage(h, WM_INITMENU, MenuToParam(first), 0);
    }
    // The owner's handlers may have destroyed it.
    return IsWindow(h);
}

int FirstEntryOf(const Tracker& t, EntryKind kind) {
    for (size_t i = 0; i < t.entries.size(); ++i) {
        if (t.entries[i].kind == kind) return static_cast<int>(i);
    }
    return -1;
}

// A press on one of the maximised MDI child's buttons in the bar: held until released.
void TrackBarButton(Hwnd frame, BarPart part, Hwnd child) {
    bool inside = true;
    // The button shows pressed while the pointer is over it. Escape cancels, and releasing the
    // button anywhere ends the loop; only a release over the button sends SC_MINIMIZE, SC_RESTORE
    // or SC_CLOSE to the child.
    SetPressedBarButton(frame, part);
    SetCapture(frame);
    for (;;) {
        if (!IsWindow(frame) || GetCapture() != frame) break;
        Msg m;
        if (!GetMessage(&m, {}, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        const bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST);
        // Unlike the menu loop, other messages are translated and dispatched here.
        if (!mouse) {
            if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
                inside = false;
                break;
            }
            TranslateMessage(m);
            DispatchMessage(m);
            continue;
        }
        BarLayout bl;
        const bool on = LayoutBar(frame, &bl) && BarHit(bl, m.pt, nullptr) == part;
        if (on != inside) {
            inside = on;
            SetPressedBarButton(frame, on ? part : BarPart::None);
        }
        if (m.message == WM_LBUTTONUP) break;
    }
    if (GetCapture() == frame) ReleaseCapture();
    SetPressedBarButton(frame, BarPart::None);
    if (!inside || !IsWindow(child)) return;
    const uint32_t cmd = part == BarPart::ChildMinimize  ? SC_MINIMIZE
                         : part == BarPart::ChildRestore ? SC_RESTORE
                                                         : SC_CLOSE;
    SendMessage(child, WM_SYSCOMMAND, cmd, 0);
}

// ----- the popup window -----

void DrawCheck(Canvas& dc, int x, int y, ColorRef c) {
    // Paints seven one-pixel columns, each three pixels tall and lowered from y by its kRise
    // entry.
    static constexpr int kRise[] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) theme::Fill(dc, {x + i, y + kRise[i], x + i + 1, y + kRise[i] + 3}, c);
}

// Draws from the level's stored layout. A window that is not a current level gets only its
// background and raised edge.
void PaintPopup(Hwnd h, Canvas& dc) {
    Rect rc;
    GetClientRect(h, &rc);
    theme::Fill(dc, rc, GetSysColor(COLOR_MENU));
    Rect edge = rc;
    theme::DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    const Level* l = LevelOfWindow(h);
    if (!l) return;
    const MenuObject* m = Lookup(l->menu);
    if (!m) return;
    dc.SelectFont(MenuFont());
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m->items.size() && i < l->layout.items.size(); ++i) {
        const Item& it = m->items[i];
        const Rect r = l->layout.items[i];
        if (it.flags & MF_SEPARATOR) {
            const int mid = (r.top + r.bottom) / 2 - 1;
            theme::Fill(dc, {r.left + 1, mid, r.right - 1, mid + 1}, GetSysColor(COLOR_BTNSHADOW));
            theme::Fill(dc, {r.left + 1, mid + 1, r.right - 1, mid + 2},
                        GetSysColor(COLOR_BTNHIGHLIGHT));
            continue;
        }
        const bool selected = l->sel == static_cast<int>(i);
        const bool grey = (it.flags & MF_GRAYED) != 0;
        if (selected) theme::Fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
        const ColorRef text = selected ? GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT)
                              : grey   ? GetSysColor(COLOR_GRAYTEXT)
                                       : GetSysColor(COLOR_MENUTEXT);
        // A greyed item that is not selected is embossed: a highlight copy one pixel down and
        // right, under a shadow copy. A greyed selected item is drawn flat in grey text.
        const bool embossed = grey && !selected;
        if (it.flags & MF_CHECKED) {
            const int cx = r.left + (kCheckColumn - 7) / 2;
            const int cy = (r.top + r.bottom) / 2 - 3;
            if (embossed) DrawCheck(dc, cx + 1, cy + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawCheck(dc, cx, cy, embossed ? GetSysColor(COLOR_BTNSHADOW) : text);
        }
        // The label stops 4 pixels before the accelerator column.
        Rect label{l->layout.labelX, r.top, l->layout.accelX - 4, r.bottom};
        Rect accel{l->layout.accelX, r.top, r.right - kArrowColumn, r.bottom};
        const uint32_t fmt = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
        const std::string accelText = AccelTextOf(it.text);
        if (embossed) {
            theme::DisabledText(dc, LabelOf(it.text), label, fmt);
            if (!accelText.empty()) theme::DisabledText(dc, accelText, accel, fmt | DT_NOPREFIX);
        } else {
            dc.SetTextColor(text);
            dc.DrawText(LabelOf(it.text), label, fmt);
            if (!accelText.empty()) dc.DrawText(accelText, accel, fmt | DT_NOPREFIX);
        }
        if (it.flags & MF_POPUP) {
            const Rect arrow{r.right - kArrowColumn, r.top, r.right - 4, r.bottom};
            if (selected && !grey) {
                // A light arrow on the highlight.
                const int ax = arrow.left + 4;
                const int ay = (arrow.top + arrow.bottom) / 2;
                for (int k = 0; k < 4; ++k)
                    theme::Fill(dc, {ax + k, ay - 3 + k, ax + k + 1, ay + 4 - k}, text);
            } else {
                theme::ArrowGlyph(dc, arrow, theme::ArrowDir::Right, grey);
            }
        }
    }
}

LResult PopupProc(Hwnd h, uint32_t msg, WParam wp, LParam lp) {
    switch (msg) {
        case WM_PAINT: {
            PaintStruct ps;
            Canvas* dc = BeginPaint(h, &ps);
            if (dc) PaintPopup(h, *dc);
            EndPaint(h, &ps);
            return 0;
        }
        // PaintPopup fills the whole client, so erasing is skipped.
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEACTIVATE:
            // Clicking a popup must not take activation from the owner.
            return MA_NOACTIVATE;
        case WM_NCHITTEST:
            return HTCLIENT;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

namespace menudetail {

// The state last published by UpdateView, OpenPopup and CloseLevelsFrom; empty outside tracking.
const TrackView& CurrentTrackView() {
    return gView;
}

// key 0 (F10 or a bare Alt) selects the first bar item without dropping it; ' ' opens the frame
// system menu; '-' opens the maximised MDI child's; a letter picks a bar item by mnemonic. Each
// case that would find nothing is refused up front, so no tracker starts and no WM_ENTERMENULOOP
// is sent.
void TrackBarByKey(Hwnd h, char key) {
    const bool hasBar = static_cast<bool>(GetMenu(h));
    const auto style = static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
    if (key == 0 && !hasBar) return;
    if (key == ' ' && !(style & WS_SYSMENU)) return;
    if (key != 0 && key != ' ' && key != '-') {
        // Only a letter that some bar item answers to enters the menu.
        const MenuObject* m = Lookup(GetMenu(h));
        bool found = false;
        for (size_t i = 0; m && i < m->items.size(); ++i)
            found = found || MnemonicOf(m->items[i].text) == key;
        if (!found) return;
    }
    if (key == '-' && !MdiMaximizedChildOfFrame(h)) return;
    Tracker t;
    if (!StartTracker(t, h, false)) return;
    if (key == 0) {
        SelectEntry(t, FirstEntryOf(t, EntryKind::Item), false, false, false);
    } else {
        HandleMnemonic(t, key);
    }
    // With nothing selected, tracking ends at once; Run still sends the closing notifications.
    if (t.entry < 0 && t.levels.empty()) t.ended = true;
    Run(t, 0);
}

// The maximised child's minimise, restore and close buttons in the bar are tracked as buttons, not
// as menus.
void TrackBarByMouse(Hwnd h, Point start) {
    BarLayout bl;
    int item = -1;
    const BarPart part = LayoutBar(h, &bl) ? BarHit(bl, start, &item) : BarPart::None;
    if (part == BarPart::ChildMinimize || part == BarPart::ChildRestore ||
        part == BarPart::ChildClose) {
        TrackBarButton(h, part, bl.mdiChild);
        return;
    }
    Rect icon;
    const bool onIcon = WindowManager::Current() &&
                        WindowManager::Current()->GetCaptionIconRect(h, &icon) &&
                        icon.Contains(start.x, start.y);
    if (part == BarPart::None && !onIcon) return;
    Tracker t;
    if (!StartTracker(t, h, false)) return;
    // Started by a press, so moving onto other titles opens them until the release.
    t.buttonDown = true;
    int entry = -1;
    if (onIcon) entry = FirstEntryOf(t, EntryKind::FrameSys);
    if (part == BarPart::ChildIcon) entry = FirstEntryOf(t, EntryKind::ChildSys);
    for (size_t i = 0; part == BarPart::Item && i < t.entries.size(); ++i) {
        if (t.entries[i].kind == EntryKind::Item && t.entries[i].index == item)
            entry = static_cast<int>(i);
    }
    if (entry < 0) t.ended = true;
    t.lastPt = start;
    SelectEntry(t, entry, true, false, true);
    // A bar item without a popup is chosen at once.
    if (t.levels.empty()) ExecuteBarEntry(t);
    Run(t, 0);
}

}  // namespace menudetail

// ---------------------------------------------------------------------------------------------
// Public entry points

int TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, int reserved, Hwnd h,
                   const Rect* excluded) {
    (void)reserved;
    (void)excluded;
    // An empty or unknown menu returns 0 without tracking.
    const MenuObject* m = Lookup(menu);
    if (!m || m->items.empty()) return 0;
    Tracker t;
    t.notify = !(flags & TPM_NONOTIFY);
    t.rightButton = (flags & TPM_RIGHTBUTTON) != 0;
    if (!StartTracker(t, h, true)) return 0;
    if (t.notify) SendMessage(h, WM_INITMENU, MenuToParam(menu), 0);
    // Place by the alignment flags: the layout tells the size.
    const PopupLayout l = LayoutPopup(*m);
    // The alignment flags shift the point by the popup's size. Example: TPM_RIGHTALIGN at x 500
    // with a 152-wide popup puts its left edge at 348.
    if (flags & TPM_CENTERALIGN) x -= l.size.cx / 2;
    if (flags & TPM_RIGHTALIGN) x -= l.size.cx;
    if (flags & TPM_VCENTERALIGN) y -= l.size.cy / 2;
    if (flags & TPM_BOTTOMALIGN) y -= l.size.cy;
    // A zero-size anchor lets OpenPopup's below placement put the top-left at (x, y), flipping
    // above y when there is no room below.
    const Rect anchor{x, y, x, y};
    t.lastPt = {x, y};
    // A popup of a window's system menu sends system commands.
    Hwnd systemOf{};
    // A system menu's commands become WM_SYSCOMMAND to h.
    if (Lookup(menu)->isSystem) systemOf = h;
    if (!OpenPopup(t, menu, anchor, true, 0, systemOf, false)) {
        t.ended = true;
        // Run still goes through, ended, so the enter and exit notifications come in pairs.
        Run(t, flags);
        return 0;
    }
    const int r = Run(t, flags);
    // Without TPM_RETURNCMD the result is 1 once the menu has run.
    return (flags & TPM_RETURNCMD) ? r : 1;
}

// Open popup levels come first, with screen rects; then the items of h's own bar. A pos past the
// end returns false.
bool GetMenuItemRect(Hwnd h, Hmenu menu, uint32_t pos, Rect* out) {
    if (!out) return false;
    if (gTracker) {
        for (const Level& l : gTracker->levels) {
            if (l.menu == menu && pos < l.items.size()) {
                *out = l.items[pos];
                return true;
            }
        }
    }
    BarLayout bl;
    if (menu && GetMenu(h) == menu && LayoutBar(h, &bl) && pos < bl.items.size() &&
        !bl.items[pos].IsEmpty()) {
        *out = bl.items[pos];
        return true;
    }
    return false;
}

bool IsMenuActive() {
    return gTracker != nullptr;
}

namespace {

// The window whose menu bar the menu keys pressed in h open: h's top-level window, or, when
// that is a bare pop-up (no caption, no system menu, no bar) lying over an enabled owner that
// has a bar, as a full-screen page over its frame does, that owner.
Hwnd KeyMenuWindow(Hwnd h) {
    const Hwnd root = GetAncestor(h, GA_ROOT);
    if (!root || GetMenu(root)) return root;
    const auto style = static_cast<uint32_t>(GetWindowLong(root, GWL_STYLE));
    if (!(style & WS_POPUP) || (style & (WS_CAPTION | WS_SYSMENU))) return root;
    const Hwnd owner = GetWindow(root, GW_OWNER);
    if (owner && GetMenu(owner) && IsWindowEnabled(owner) && IsWindowVisible(owner)) return owner;
    return root;
}

}  // namespace

// Called from the default window procedure; returns true, with *result set, when a menu message
// was handled here.
bool MenuDefWindowProc(Hwnd h, uint32_t msg, WParam wp, LParam lp, LResult* result) {
    *result = 0;
    switch (msg) {
        case WM_KEYDOWN:
            // Any ordinary key press means a later Alt release is no longer a bare one.
            gAltAlone = false;
            return false;
        case WM_SYSKEYDOWN:
            if (wp == VK_MENU) {
                if (!(static_cast<uintptr_t>(lp) & (1u << 30))) gAltAlone = true;
                return false;
            }
            gAltAlone = false;
            // F10 enters only on its first press, without Shift, when the target window has a bar.
            if (wp == VK_F10 && !(static_cast<uintptr_t>(lp) & (1u << 30)) &&
                GetKeyState(VK_SHIFT) >= 0 && GetMenu(KeyMenuWindow(h))) {
                // F10 enters on its press, so that its release is spent inside the menu.
                SendMessage(KeyMenuWindow(h), WM_SYSCOMMAND, SC_KEYMENU, 0);
                return true;
            }
            return false;
        case WM_SYSKEYUP: {
            // Only a release that follows Alt's own press enters (a key handled elsewhere,
            // such as an accelerator, in between does not).
            WindowManager* wm = WindowManager::Current();
            // LastKeyPressed confirms that no other key went down between Alt's press and its
            // release.
            const bool enter = wp == VK_MENU && gAltAlone && wm && wm->LastKeyPressed() == VK_MENU;
            if (wp == VK_MENU) gAltAlone = false;
            if (!enter) return false;
            const Hwnd root = KeyMenuWindow(h);
            if (!GetMenu(root)) return false;
            SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return true;
        }
        case WM_SYSCHAR: {
            gAltAlone = false;
            const Hwnd root = KeyMenuWindow(h);
            // Alt+character passes the character in lParam. TrackBarByKey ignores letters no bar
            // item answers to, but the message is taken either way.
            SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LParam>(wp & 0xFF));
            return true;
        }
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_KEYMENU) {
                const auto ch = static_cast<unsigned char>(lp & 0xFF);
                // Upper-case letters are folded to lower case; an lParam of 0 (Alt or F10) becomes
                // key 0.
                TrackBarByKey(h, static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch));
                return true;
            }
            if ((wp & 0xFFF0) == SC_MOUSEMENU) {
                TrackBarByMouse(h, {GetXLParam(lp), GetYLParam(lp)});
                return true;
            }
            return false;
        case WM_NCLBUTTONDOWN:
            if (static_cast<intptr_t>(wp) == HTMENU || static_cast<intptr_t>(wp) == HTSYSMENU) {
                gAltAlone = false;
                // The hit code is OR'd into the command; the 0xFFF0 test above masks it off again.
                SendMessage(h, WM_SYSCOMMAND, SC_MOUSEMENU | static_cast<uint32_t>(wp), lp);
                return true;
            }
            return false;
        case WM_NCLBUTTONDBLCLK:
            if (static_cast<intptr_t>(wp) == HTSYSMENU) {
                // A double-click on the system menu icon closes the window.
                SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lp);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void RegisterMenuClasses() {
    WindowClass wc;
    wc.name = kPopupClass;
    wc.proc = PopupProc;
    // RegisterMenuClasses also registers the MDI client class, so one call sets up both.
    wc.style = CS_SAVEBITS;
    RegisterClass(wc);
    RegisterMdiClientClass();
}

}  // namespace zv::ui
