/*
 * Exercises the window manager through the fixture's Recorder class: each test creates windows
 * with raw calls or the helpers Popup and Child, drives them, and checks what the recording window
 * procedure logged along with the resulting geometry, z-order, focus and activation. Lifecycle
 * reduces the recorder's log to creation, sizing, activation and destruction messages, so a whole
 * sequence can be compared as (window, message) pairs. Tests that compare such a sequence clear
 * rec.log first when setup would otherwise add to it. The fixture also supplies wm and screen,
 * which reach past the public calls to z-order lists, pending work and simulated input.
 */
#include <algorithm>

#include "platform/ui/tests/UiTestSupport.h"

namespace zv::ui::testing {
namespace {

// The messages that show the life cycle, in the order they came.
std::vector<std::pair<Hwnd, uint32_t>> Lifecycle(const Recorder& rec) {
    // Any other logged message is dropped, so adding one here changes what every lifecycle
    // expectation below must list.
    static const uint32_t kShown[] = {WM_NCCREATE,     WM_CREATE,     WM_SIZE,     WM_MOVE,
                                      WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS,
                                      WM_KILLFOCUS,    WM_DESTROY,    WM_NCDESTROY};
    std::vector<std::pair<Hwnd, uint32_t>> out;
    for (const auto& r : rec.log) {
        if (std::find(std::begin(kShown), std::end(kShown), r.msg) != std::end(kShown)) {
            out.emplace_back(r.hwnd, r.msg);
        }
    }
    return out;
}

// The child is created from inside the top window's WM_CREATE, so its whole creation nests between
// the parent's WM_CREATE and the parent's own WM_SIZE.
TEST_F(UiTest, CreationSendsItsMessagesInOrderAndChildrenNotifyTheParent) {
    Hwnd child{};
    rec.handler = [&](Hwnd h, uint32_t msg, WParam, LParam, LResult*) {
        // The guards keep this from firing for the child itself, which has a parent, or a second
        // time once child is set.
        if (msg == WM_CREATE && !child && GetClassName(h) == "Recorder" && !GetParent(h)) {
            child = Child(h, 7, 1, 2, 30, 20);
        }
        // Returning false leaves the message unhandled by the test, unlike the handler in
        // CreationFailuresGiveNoWindow.
        return false;
    };
    const Hwnd top = Popup(10, 10, 200, 100);
    ASSERT_TRUE(IsWindow(top));
    ASSERT_TRUE(IsWindow(child));
    // The child is shown right after its parent hears WM_PARENTNOTIFY; only then is the top window
    // sized, moved, shown, activated and focused. No WM_KILLFOCUS appears because nothing had
    // focus before.
    const std::vector<std::pair<Hwnd, uint32_t>> expected = {
        {top, WM_NCCREATE}, {top, WM_CREATE}, {child, WM_NCCREATE},   {child, WM_CREATE},
        {child, WM_SIZE},   {child, WM_MOVE}, {top, WM_PARENTNOTIFY}, {child, WM_SHOWWINDOW},
        {top, WM_SIZE},     {top, WM_MOVE},   {top, WM_SHOWWINDOW},   {top, WM_ACTIVATE},
        {top, WM_SETFOCUS}};
    EXPECT_EQ(Lifecycle(rec), expected);
    const Received* pn = rec.Last(top, WM_PARENTNOTIFY);
    ASSERT_NE(pn, nullptr);
    // The low word names the event and the high word holds the id given to Child (7); lParam
    // carries the child's handle.
    EXPECT_EQ(LoWord(pn->wParam), WM_CREATE);
    EXPECT_EQ(HiWord(pn->wParam), 7);
    EXPECT_EQ(HwndFromParam(pn->lParam), child);
    const Received* size = rec.Last(child, WM_SIZE);
    // The child's WM_SIZE packs the 30 by 20 size given to Child.
    EXPECT_EQ(size->lParam, MakeLParam(30, 20));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
}

// WM_NCDESTROY reaches the children before their parent, the reverse of WM_DESTROY.
TEST_F(UiTest, DestructionGoesOwnedFirstThenParentBeforeChildrenAndNcDestroyChildrenFirst) {
    const Hwnd top = Popup(0, 0, 200, 200);
    const Hwnd a = Child(top, 1, 0, 0, 50, 50);
    const Hwnd b = Child(top, 2, 60, 0, 50, 50);
    const Hwnd owned = Popup(20, 20, 50, 50, WS_VISIBLE, a);  // owned by top (root of a)
    ASSERT_EQ(GetWindow(owned, GW_OWNER), top);
    // With focus on b, destroying the tree must first send b WM_KILLFOCUS.
    SetFocus(b);
    // Drops the creation messages so the expectation below holds destruction only.
    rec.log.clear();

    ASSERT_TRUE(DestroyWindow(top));
    // The owned pop-up goes first and completely; then b loses focus; WM_DESTROY runs top, a, b;
    // WM_NCDESTROY runs a, b and finally top.
    const std::vector<std::pair<Hwnd, uint32_t>> expected = {
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {b, WM_KILLFOCUS},
        {top, WM_DESTROY},   {a, WM_DESTROY},       {b, WM_DESTROY},
        {a, WM_NCDESTROY},   {b, WM_NCDESTROY},     {top, WM_NCDESTROY}};
    EXPECT_EQ(Lifecycle(rec), expected);
    for (Hwnd h : {top, a, b, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetFocus(), Hwnd{});
    EXPECT_EQ(GetActiveWindow(), Hwnd{});
    // A destroyed handle never answers again, even once its slot holds a new window.
    const Hwnd again = Popup(0, 0, 10, 10);
    EXPECT_TRUE(IsWindow(again));
    for (Hwnd h : {top, a, b, owned}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    }
}

TEST_F(UiTest, CreationFailuresGiveNoWindow) {
    // Answering WM_CREATE with -1 and reporting it handled refuses the window, so Popup returns a
    // null handle.
    rec.handler = [](Hwnd, uint32_t msg, WParam, LParam, LResult* r) {
        if (msg == WM_CREATE) {
            *r = -1;
            return true;
        }
        return false;
    };
    EXPECT_FALSE(Popup(0, 0, 10, 10));
    // The refused window still got its WM_DESTROY and WM_NCDESTROY.
    ASSERT_GE(rec.log.size(), 2u);
    EXPECT_EQ(rec.log[rec.log.size() - 2].msg, WM_DESTROY);
    EXPECT_EQ(rec.log.back().msg, WM_NCDESTROY);
    rec.handler = nullptr;
    EXPECT_FALSE(
        CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, {}, 0, nullptr, nullptr));
    // A child style with a null parent is refused.
    EXPECT_FALSE(CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 1, 1, {}, 0, nullptr, nullptr));
    // A handle that names no live window is refused as a parent too.
    EXPECT_FALSE(CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 1, 1, Hwnd{0x00050005}, 0,
                                nullptr, nullptr));
    // Class names compare without case and register once.
    WindowClass wc;
    wc.name = "RECORDER";
    wc.proc = RecordingProc;
    // The upper-case name collides with the existing Recorder class, so registration fails and the
    // lower-case lookup below still finds that class, not wc.
    EXPECT_FALSE(RegisterClass(wc));
    EXPECT_TRUE(CreateWindowEx(0, "recorder", "", WS_POPUP, 0, 0, 1, 1, {}, 0, nullptr, nullptr));
}

TEST_F(UiTest, FrameGeometryFollowsTheStyleBits) {
    struct Case {
        uint32_t style;
        uint32_t exStyle;
        // How far the client area sits inside each edge; the window rect stays 200 by 100 whatever
        // the style.
        Rect insets;  // left, top, right, bottom
    };
    // For WS_POPUP | WS_BORDER the client origin is (11, 21) and the client is 198 by 98. Scroll
    // bars take 16 pixels on the right and bottom without moving the origin, and WS_EX_CLIENTEDGE
    // adds two pixels to the one-pixel border.
    const Case cases[] = {
        {WS_POPUP, 0, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {WS_POPUP | WS_CAPTION, 0, {3, 3 + kCaptionHeight, 3, 3}},
        {WS_POPUP | WS_THICKFRAME | WS_CAPTION, 0, {4, 4 + kCaptionHeight, 4, 4}},
        {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 16, 16}},
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
        {WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 3, 3}},
        // An overlapped window always gets a caption.
        {WS_OVERLAPPED, 0, {3, 3 + kCaptionHeight, 3, 3}},
    };
    for (const Case& c : cases) {
        const Hwnd h = CreateWindowEx(c.exStyle, "Recorder", "", c.style, 10, 20, 200, 100, {}, 0,
                                      nullptr, nullptr);
        ASSERT_TRUE(h);
        Rect wr, cr;
        GetWindowRect(h, &wr);
        GetClientRect(h, &cr);
        Point origin{0, 0};
        ClientToScreen(h, &origin);
        // Prints the style with any failure so the failing case can be told apart.
        SCOPED_TRACE(c.style);
        EXPECT_EQ(wr, (Rect{10, 20, 210, 120}));
        EXPECT_EQ(origin, (Point{10 + c.insets.left, 20 + c.insets.top}));
        EXPECT_EQ(cr.Width(), 200 - c.insets.left - c.insets.right);
        EXPECT_EQ(cr.Height(), 100 - c.insets.top - c.insets.bottom);
        // Each case is destroyed so the next one starts without it.
        DestroyWindow(h);
    }
}

TEST_F(UiTest, FarAwayAndHugeWindowsAreHeldWithinAMillionPixels) {
    // Positions and sizes far beyond any screen are held, so that placing, painting and hit
    // testing such windows never leaves the range of int.
    constexpr int kFar = 1 << 20;
    const Hwnd top =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_CAPTION | WS_VISIBLE, INT32_MAX,
                       INT32_MIN + 1, INT32_MAX, INT32_MAX, {}, 0, nullptr, nullptr);
    ASSERT_TRUE(top);
    Rect r;
    GetWindowRect(top, &r);
    // Position and size are held to kFar, which is 1 << 20 = 1048576: x becomes kFar, y becomes
    // -kFar and both sizes kFar, so right is 2 * kFar and bottom is -kFar + kFar = 0.
    EXPECT_EQ(r, (Rect{kFar, -kFar, 2 * kFar, 0}));
    const Hwnd child = Child(top, 1, INT32_MAX - 5, 10, INT32_MAX, 20);
    ASSERT_TRUE(child);
    // An x of -5 is in range and stays; the width again holds to kFar, so right is kFar - 5.
    ASSERT_TRUE(SetWindowPos(top, HWND_TOP, -5, INT32_MIN + 1, INT32_MAX, INT32_MAX, 0));
    GetWindowRect(top, &r);
    EXPECT_EQ(r, (Rect{-5, -kFar, kFar - 5, 0}));
    ASSERT_TRUE(MoveWindow(top, 0, 0, INT32_MAX, INT32_MAX, true));
    // With top at x = 0 its client starts 3 pixels in, the caption frame's inset, and the child's
    // x of INT32_MAX - 5 was held to kFar, giving a screen left of 3 + kFar.
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 3 + kFar);  // the child's place, behind the frame
    EXPECT_EQ(r.Width(), kFar);
    EXPECT_EQ(r.Height(), 20);
    UpdateWindow(top);
    // (5, 40) lies inside top's window rect, which now spans 0 to kFar on both axes.
    screen->Click(5, 40);
    // Pumps every queued message so the click reaches top's procedure.
    Msg m;
    while (PeekMessage(&m, {}, 0, 0, PM_REMOVE)) DispatchMessage(m);
    EXPECT_GT(rec.Count(top, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(WindowFromPoint({5, 40}), top);
}

TEST_F(UiTest, WindowDataStylesAndSubclassing) {
    const Hwnd h = Popup(0, 0, 50, 50);
    int state = 0;
    // The set returns the previous value, 0 on a fresh window.
    EXPECT_EQ(SetWindowLongPtr(h, GWL_USERDATA, reinterpret_cast<intptr_t>(&state)), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_USERDATA), reinterpret_cast<intptr_t>(&state));
    // The class's 8 window bytes hold two pointer-sized slots; anything past them is refused.
    EXPECT_EQ(SetWindowLongPtr(h, 4, reinterpret_cast<intptr_t>(&state)), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 4), reinterpret_cast<intptr_t>(&state));
    // Offset 8 starts past the 8 window bytes, so the set returns 0 and nothing is stored.
    EXPECT_EQ(SetWindowLongPtr(h, 8, 99), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 8), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 2), 0);  // misaligned
    // Styles keep all 32 bits through the 32-bit accessor.
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE)) & WS_POPUP, WS_POPUP);

    // Statics, because sub must be a lambda without captures to become a plain WndProc through
    // unary +; they are reset because they outlive a single run.
    static WndProc original = nullptr;
    static int seen = 0;
    seen = 0;
    original = reinterpret_cast<WndProc>(GetWindowLongPtr(h, GWL_WNDPROC));
    auto sub = [](Hwnd w, uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_USER + 5) return 1234;
        ++seen;
        return CallWindowProc(original, w, m, wp, lp);
    };
    // Setting GWL_WNDPROC returns the procedure it replaced, which must be the one read above.
    const intptr_t old = SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<intptr_t>(+sub));
    EXPECT_EQ(old, reinterpret_cast<intptr_t>(original));
    rec.log.clear();
    // sub answers WM_USER + 5 itself, so the recording procedure never logs it.
    EXPECT_EQ(SendMessage(h, WM_USER + 5, 0, 0), 1234);
    EXPECT_EQ(rec.Count(h, WM_USER + 5), 0);
    // Other messages are counted by sub and forwarded through CallWindowProc, so both seen and the
    // log record WM_USER + 6 once.
    SendMessage(h, WM_USER + 6, 0, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(rec.Count(h, WM_USER + 6), 1);
}

TEST_F(UiTest, TextIsShiftJisAndIsNeverCutInsideACharacter) {
    const std::string sjis = "\x92\x6e\x90\x7d";  // 地図
    const Hwnd h =
        CreateWindowEx(0, "Recorder", sjis, WS_POPUP, 0, 0, 10, 10, {}, 0, nullptr, nullptr);
    EXPECT_EQ(GetWindowText(h), sjis);
    // Four bytes leave three for text beside the terminator; the first character is two bytes, as
    // substr(0, 2) shows, and the second would need bytes three and four.
    char buf[4];
    // Room for three bytes: only the first character fits whole.
    EXPECT_EQ(SendMessage(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LParam>(buf)), 2);
    EXPECT_EQ(std::string(buf), sjis.substr(0, 2));
    EXPECT_TRUE(SetWindowText(h, "abc"));
    EXPECT_EQ(GetWindowText(h), "abc");
}

TEST_F(UiTest, OwnedPopupsStayAboveTheirOwnerAndTopmostStaysOnTop) {
    const Hwnd owner = Popup(0, 0, 100, 100);
    const Hwnd owned = Popup(10, 10, 30, 30, WS_VISIBLE, owner);
    const Hwnd topmost = CreateWindowEx(WS_EX_TOPMOST, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                        20, 20, {}, 0, nullptr, nullptr);
    const Hwnd other = Popup(50, 50, 100, 100);
    auto order = [&] { return wm->GetChildren({}); };
    // The list runs front to back: the topmost window, then the newest other pop-up, then owned
    // just above its owner.
    EXPECT_EQ(order(), (std::vector<Hwnd>{topmost, other, owned, owner}));
    // Activating owner brings it forward, and owned moves with it to stay just above.
    SetActiveWindow(owner);
    EXPECT_EQ(order(), (std::vector<Hwnd>{topmost, owned, owner, other}));
    EXPECT_EQ(GetParent(owned), owner);  // a pop-up's "parent" is its owner
    EXPECT_EQ(GetAncestor(owned, GA_PARENT), GetDesktopWindow());
    // Making owner topmost pulls owned into the topmost band as well, still above its owner and
    // ahead of the window that was topmost first.
    SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().front(), owned);
    EXPECT_EQ(order()[1], owner);
    EXPECT_TRUE(GetWindowLong(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// A child kept under its siblings (a group box) stays under every sibling: one made later,
// one sent to the bottom, and itself sent to the top; what it frames shows through.
TEST_F(UiTest, AChildKeptUnderItsSiblingsNeverCoversOne) {
    const Hwnd top = Popup(0, 0, 200, 200);
    const Hwnd frame = Child(top, 1, 10, 10, 150, 100);
    const Hwnd first = Child(top, 2, 20, 20, 40, 20);
    // Pinning moves frame behind first at once.
    wm->KeepUnderSiblings(frame);
    auto order = [&] { return wm->GetChildren(top); };
    EXPECT_EQ(order(), (std::vector<Hwnd>{first, frame}));
    // A new child goes behind the existing ones but stays above the pinned frame.
    const Hwnd later = Child(top, 3, 70, 20, 40, 20);
    EXPECT_EQ(order(), (std::vector<Hwnd>{first, later, frame}));
    EXPECT_EQ(GetWindow(later, GW_HWNDPREV), first) << "the one made before sits right above";
    // HWND_BOTTOM stops just above frame.
    SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<Hwnd>{later, first, frame}));
    // Placing first after frame still leaves frame last.
    SetWindowPos(first, frame, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order().back(), frame);
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order().back(), frame);
    // Nothing hides the later child: it may paint all of itself.
    Canvas* dc = GetDC(later);
    ASSERT_NE(dc, nullptr);
    // later overlaps frame, yet its clip box is its whole 40 by 20 client, because frame lies
    // below it and hides nothing.
    EXPECT_EQ(dc->ClipBox(), (Rect{0, 0, 40, 20}));
    ReleaseDC(later, dc);
}

TEST_F(UiTest, DockingAPopupTurnsItIntoAChildOfTheFrame) {
    const Hwnd frame =
        CreateWindowEx(0, "Recorder", "frame", WS_THICKFRAME | WS_MAXIMIZE | WS_VISIBLE,
                       CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, {}, 0, nullptr, nullptr);
    ASSERT_TRUE(IsZoomed(frame));
    const Hwnd client = Child(frame, 6000, 0, 0, 640, 400, WS_VISIBLE | WS_CLIPCHILDREN);
    // Naming client as a pop-up's parent makes client's top-level window, frame, the owner; 30 is
    // passed in the menu-or-id slot.
    const Hwnd panel =
        CreateWindowEx(WS_EX_TOPMOST, "Recorder", "panel", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300,
                       200, 120, 80, client, 30, nullptr, nullptr);
    ASSERT_EQ(GetWindow(panel, GW_OWNER), frame);

    // Replace WS_POPUP by WS_CHILD, drop the caption, then re-parent.
    uint32_t style = static_cast<uint32_t>(GetWindowLong(panel, GWL_STYLE));
    // Popup, child and caption bits are all cleared before WS_CHILD is set, so only the child kind
    // remains.
    style = (style & ~(WS_POPUP | WS_CHILD | WS_CAPTION)) | WS_CHILD;
    SetWindowLong(panel, GWL_STYLE, static_cast<int32_t>(style));
    // SetParent reports the desktop as the previous parent, though GetParent on an owned pop-up
    // gives its owner.
    EXPECT_EQ(SetParent(panel, client), GetDesktopWindow());
    EXPECT_EQ(GetParent(panel), client);
    EXPECT_TRUE(IsChild(frame, panel));
    // As a child it loses its owner and leaves the top-level list.
    EXPECT_EQ(GetWindow(panel, GW_OWNER), Hwnd{});
    const auto tops = wm->GetChildren({});
    EXPECT_EQ(std::count(tops.begin(), tops.end(), panel), 0);
    Rect after;
    GetClientRect(panel, &after);
    EXPECT_EQ(after, (Rect{0, 0, 120, 80}));  // no caption, no frame

    // Laid out in the client's coordinates, it is hit there and activates its frame only.
    SetWindowPos(panel, {}, 0, 22, 202, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    Point corner{0, 0};
    ClientToScreen(panel, &corner);
    Point clientOrigin{0, 0};
    ClientToScreen(client, &clientOrigin);
    EXPECT_EQ(corner, (Point{clientOrigin.x, clientOrigin.y + 22}));
    EXPECT_EQ(WindowFromPoint({corner.x + 5, corner.y + 5}), panel);
    // A child cannot become active: SetActiveWindow(panel) is refused and frame stays active.
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_NE(SetActiveWindow(panel), panel);
    EXPECT_EQ(GetActiveWindow(), frame);

    // A window cannot be docked into itself or its own descendant.
    EXPECT_FALSE(SetParent(client, panel));
    EXPECT_EQ(GetParent(client), frame);

    // Destroying client takes panel, now its child, with it.
    DestroyWindow(client);
    EXPECT_FALSE(IsWindow(panel));
}

// The metrics are constants for a 640 by 480 screen, and an unknown index gives 0.
TEST_F(UiTest, SystemMetricsAreFixedAndFollowTheScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 480 - kCaptionHeight);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    const Hwnd frame = CreateWindowEx(0, "Recorder", "", WS_THICKFRAME | WS_MAXIMIZE | WS_VISIBLE,
                                      0, 0, 100, 100, {}, 0, nullptr, nullptr);
    // The resize only queues work; PumpPending delivers it, and the maximized frame then fills the
    // new screen below the caption and receives WM_SIZE with SIZE_MAXIMIZED.
    screen->Resize(800, 600);
    wm->PumpPending();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    Rect cr;
    GetClientRect(frame, &cr);
    EXPECT_EQ(cr, (Rect{0, 0, 800, 600 - kCaptionHeight}));
    const Received* size = rec.Last(frame, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(size->lParam, MakeLParam(800, 600 - kCaptionHeight));
}

}  // namespace
}  // namespace zv::ui::testing
