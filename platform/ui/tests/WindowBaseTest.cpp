// The typed window and dialog bases: a class registered from its descriptor, windows made with
// their context, typed handlers with their values unpacked once, private messages packed and
// unpacked by one declaration, and the default handling of what a class does not handle.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/DialogBase.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/PrivateMessage.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace zv::ui::testing {
namespace {

// What a window of the test class works on; the test hands one to each window.
struct Board {
    // The state a Counter window works on: events records the order of lifecycle and handler
    // calls, and total accumulates what the private messages compute.
    std::vector<std::string> events;
    int total = 0;
};

using AddPoints = PrivateMessage<WM_USER + 1, int, int>;         // points, times
using Reset = PrivateMessage<WM_USER + 2>;                       // no values
using Label = PrivateMessage<WM_USER + 3, Unused, const char*>;  // lParam only
using Unlisted = PrivateMessage<WM_USER + 4, int>;

// The paint test reads this back as 0x00EEFFC0, with the bytes reversed, because the canvas holds
// 0x00BBGGRR.
constexpr uint32_t kBoardColour = 0x00C0FFEE;
// A WM_COMMAND id that makes Counter destroy its own window from inside the handler.
constexpr int kCloseCommand = 99;

// Each window is bound at creation to the Board it is given; kDesc supplies both the class
// registration and the default window style, and Messages lists the private messages that are
// dispatched to the On overloads.
class Counter final : public WindowBase<Counter, Board> {
  public:
    static constexpr WindowDesc kDesc{.className = "TypedCounter",
                                      .classStyle = CS_DBLCLKS,
                                      .cursor = IDC_ARROW,
                                      .hasBackground = true,
                                      .background = Rgb(1, 2, 3),
                                      .style = WS_POPUP | WS_VISIBLE};
    using Messages = Handles<AddPoints, Reset, Label>;
    using WindowBase::WindowBase;
    // Logged last: the tests expect "deleted" after "destroy", so the object is deleted only after
    // its WM_DESTROY handling.
    ~Counter() override { Context().events.push_back("deleted"); }

    // The returned total is what Send hands back to the sender: Send(a, 3, 4) adds 12 and answers
    // 12.
    int On(AddPoints, int points, int times) {
        Context().total += points * times;
        return Context().total;
    }
    void On(Reset) { Context().total = 0; }
    void On(Label, const char* text) { Context().events.push_back(std::string("label ") + text); }

  private:
    // Returning false refuses the window, which is then not made, yet "destroy" and "deleted"
    // still follow, as the refusal test expects.
    bool OnCreate() override {
        Context().events.push_back("create");
        return GetWindowText(Handle()) != "refuse";
    }
    void OnDestroy() override { Context().events.push_back("destroy"); }
    void OnPaint(Canvas& canvas, const Rect&) override {
        canvas.FillSolid({0, 0, 10, 10}, kBoardColour);
        Context().events.push_back("paint");
    }
    // at is in client coordinates: a click at screen 25,30 on a window placed at 10,10 logs "down
    // 15,20".
    void OnLButtonDown(Point at, uint32_t keys) override {
        Context().events.push_back("down " + std::to_string(at.x) + "," + std::to_string(at.y) +
                                   ((keys & MK_LBUTTON) ? " left" : ""));
    }
    // A non-null control means the WM_COMMAND carried a window handle in its lParam.
    void OnCommand(int id, int code, Hwnd control) override {
        if (id == kCloseCommand) {
            // The object outlives its window until this handler returns.
            DestroyWindow(Handle());
            Context().events.push_back("still here");
            return;
        }
        Context().events.push_back("command " + std::to_string(id) + " " + std::to_string(code) +
                                   (control ? " from a control" : ""));
    }
    void OnKeyDown(uint32_t key, uint32_t) override {
        Context().events.push_back("key " + std::to_string(key));
        // The default handling still runs where the class asks for it.
        Default();
    }
};

// Windows still alive when the window manager goes get no messages: each test's go first.
void DestroyTopWindows() {
    // Asks for the top window again after each destroy, so the loop never steps from a window
    // already gone; it ends once GetTopWindow returns null.
    for (Hwnd top = GetTopWindow({}); top; top = GetTopWindow({})) DestroyWindow(top);
}

class WindowBaseTest : public UiTest {
  protected:
    // The windows go first, while the manager still exists, so each Counter still receives its
    // destroy and is deleted against a live Board.
    void TearDown() override {
        DestroyTopWindows();
        UiTest::TearDown();
    }
    Hwnd Make(const std::string& title = "", int x = 10) {
        // Every window made here shares the fixture's board and is 60 x 40 at (x, 10) with no
        // owner; a title of "refuse" makes OnCreate turn the window down.
        return Counter::Create(board, {}, 0, x, 10, 60, 40, title);
    }
    Board board;
};

TEST_F(WindowBaseTest, TheClassIsRegisteredFromItsDescriptorOnce) {
    EXPECT_TRUE(Counter::Register());
    // A second Register also succeeds; the class is found already registered.
    EXPECT_TRUE(Counter::Register());
    WindowClass wc;
    ASSERT_TRUE(GetClassInfo("TypedCounter", &wc));
    EXPECT_EQ(wc.style, CS_DBLCLKS);
    EXPECT_EQ(wc.cursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_TRUE(wc.hasBackground);
    EXPECT_EQ(wc.background, Rgb(1, 2, 3));
    // The registered procedure is the base's static Proc, which routes each message to the
    // window's object.
    EXPECT_EQ(wc.proc, &Counter::Proc);
}

TEST_F(WindowBaseTest, EachWindowGetsItsContextAndItsObjectGoesWithIt) {
    Board other;
    const Hwnd a = Make();
    const Hwnd b = Counter::Create(other, {}, 0, 100, 10, 60, 40);
    ASSERT_TRUE(IsWindow(a));
    ASSERT_TRUE(IsWindow(b));
    EXPECT_EQ(board.events, (std::vector<std::string>{"create"}));
    EXPECT_EQ(other.events, (std::vector<std::string>{"create"}));
    ASSERT_NE(Counter::Of(a), nullptr);
    EXPECT_NE(Counter::Of(a), Counter::Of(b));
    // Of answers null for a window of another class, here a Recorder pop-up.
    EXPECT_EQ(Counter::Of(Popup(200, 200, 20, 20)), nullptr);

    EXPECT_EQ(AddPoints::Send(a, 3, 4), 12);
    EXPECT_EQ(AddPoints::Send(b, 5, 1), 5);
    EXPECT_EQ(board.total, 12);
    EXPECT_EQ(other.total, 5);
    Reset::Send(a);
    EXPECT_EQ(board.total, 0);

    ASSERT_TRUE(DestroyWindow(a));
    // Destroying a touches only its own board: b's board keeps its single "create".
    EXPECT_EQ(board.events, (std::vector<std::string>{"create", "destroy", "deleted"}));
    EXPECT_EQ(other.events.size(), 1u);
    ASSERT_TRUE(DestroyWindow(b));
}

TEST_F(WindowBaseTest, AWindowMadeWithoutItsContextOrRefusedByOnCreateIsNotMade) {
    ASSERT_TRUE(Counter::Register());
    // Made by class name, without Counter::Create, there is no Board to bind, so creation fails
    // before OnCreate runs and nothing is logged.
    EXPECT_FALSE(IsWindow(
        CreateWindowEx(0, "TypedCounter", "", WS_POPUP, 0, 0, 10, 10, {}, 0, nullptr, nullptr)));
    EXPECT_TRUE(board.events.empty());

    EXPECT_FALSE(IsWindow(Make("refuse")));
    EXPECT_EQ(board.events, (std::vector<std::string>{"create", "destroy", "deleted"}));
}

TEST_F(WindowBaseTest, HandlersGetTheirValuesUnpacked) {
    const Hwnd a = Make("", 10);
    // Delivers the messages pending from creation, such as painting, before the log is cleared, so
    // only the input below is compared.
    wm->PumpPending();
    board.events.clear();

    screen->Click(25, 30);
    wm->PumpPending();
    SendMessage(a, WM_COMMAND, MakeWParam(7, 3), 0);
    // An lParam holding a window handle is what gives OnCommand a non-null control.
    SendMessage(a, WM_COMMAND, MakeWParam(8, 0), HwndToParam(Popup(300, 300, 10, 10)));
    Label::Send(a, "hello");
    // Post only queues Reset, so total is set to 9 after it and returns to 0 only when the later
    // pump delivers the message from the queue.
    EXPECT_TRUE(Reset::Post(a));
    board.total = 9;
    wm->PumpPending();
    EXPECT_EQ(board.total, 0);
    EXPECT_EQ(board.events,
              (std::vector<std::string>{"down 15,20 left", "command 7 3",
                                        "command 8 0 from a control", "label hello"}));
}

TEST_F(WindowBaseTest, PaintingHandsTheHandlerTheWindowsCanvas) {
    Make("", 10);
    wm->PumpPending();
    EXPECT_NE(std::find(board.events.begin(), board.events.end(), "paint"), board.events.end());
    EXPECT_EQ(screen->PixelAt(12, 12) & 0xFFFFFF, 0x00EEFFC0u);  // 0x00BBGGRR on the canvas
}

TEST_F(WindowBaseTest, WhatAClassDoesNotHandleGetsTheDefaultHandling) {
    const Hwnd a = Make("before");
    // WM_SETTEXT and WM_GETTEXT: no handler, so DefWindowProc keeps the text.
    EXPECT_TRUE(SetWindowText(a, "after"));
    EXPECT_EQ(GetWindowText(a), "after");
    // A private message the class does not list goes the same way (DefWindowProc answers 0).
    EXPECT_EQ(Unlisted::Send(a, 5), 0);
    // A handler that calls Default: the key is seen, and its default handling answers.
    SendMessage(a, WM_KEYDOWN, 'A', 0);
    // 'A' is key code 65.
    EXPECT_EQ(board.events.back(), "key 65");
    // WM_CLOSE: the default destroys the window.
    SendMessage(a, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(a));
    // The default WM_CLOSE destroys the window, so the object's deletion is the last event.
    EXPECT_EQ(board.events.back(), "deleted");
}

TEST_F(WindowBaseTest, AWindowDestroyedByItsOwnHandlerKeepsItsObjectUntilTheHandlerReturns) {
    const Hwnd a = Make();
    board.events.clear();
    SendMessage(a, WM_COMMAND, MakeWParam(kCloseCommand, 0), 0);
    EXPECT_FALSE(IsWindow(a));
    // The order shows that OnDestroy runs inside DestroyWindow while the object is deleted only
    // after OnCommand returns.
    EXPECT_EQ(board.events, (std::vector<std::string>{"destroy", "still here", "deleted"}));
}

// A document window of an MDI client: made with its context through the MDI record, its
// default handling the MDI child's, and a command answered with the handler's own value.
class Sheet final : public WindowBase<Sheet, Board> {
  public:
    // A Sheet is a child window with a caption and system menu, but without WS_VISIBLE or a
    // background in its descriptor.
    static constexpr WindowDesc kDesc{.className = "TypedMdiSheet",
                                      .style = WS_CHILD | WS_CAPTION | WS_SYSMENU};
    using WindowBase::WindowBase;

  private:
    bool OnCreate() override {
        Context().events.push_back("sheet");
        return true;
    }
    void OnCommand(int id, int, Hwnd) override {
        // Ids above 100 take the default handling, which for this class is DefMDIChildProc.
        if (id > 100) {
            Default();
            return;
        }
        // Answer sets the value SendMessage returns: command id 21 answers 42.
        Answer(2 * id);
    }
    // Every message Sheet does not handle, and every Default call, goes through DefMDIChildProc;
    // that is why WM_CLOSE destroys a sheet.
    LResult DefaultProc(uint32_t msg, WParam w, LParam l) override {
        return DefMDIChildProc(Handle(), msg, w, l);
    }
};

TEST_F(WindowBaseTest, AnMdiDocumentGetsItsContextAndAHandlerGivesItsAnswer) {
    WindowClass frameClass;
    frameClass.name = "TypedMdiFrame";
    frameClass.proc = DefWindowProc;
    ASSERT_TRUE(RegisterClass(frameClass));
    const Hwnd frame = CreateWindowEx(0, "TypedMdiFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      0, 0, 400, 300, {}, 0, nullptr, nullptr);
    ClientCreateStruct ccs{{}, 50000};
    const Hwnd client = CreateWindowEx(0, kMdiClientClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 380,
                                       260, frame, 1, nullptr, &ccs);
    ASSERT_TRUE(IsWindow(client));
    const Hwnd sheet = Sheet::CreateMdi(board, client, "sheet");
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_EQ(Sheet::Of(sheet) != nullptr, true);
    EXPECT_EQ(board.events, (std::vector<std::string>{"sheet"}));
    EXPECT_EQ(GetParent(sheet), client);
    // wParam 21 carries id 21 in its low word, and Answer doubles it.
    EXPECT_EQ(SendMessage(sheet, WM_COMMAND, 21, 0), 42);
    // An MDI document of the class made by name, without its context, is refused.
    EXPECT_FALSE(CreateMDIWindow("TypedMdiSheet", "bare", 0, 0, 0, 100, 100, client, nullptr, 0));
    // The default handling is the MDI child's: closing a document destroys it.
    SendMessage(sheet, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(sheet));
    DestroyWindow(frame);
}

// Parameters travel both ways through the declaration: signed values, flags, pointers, handles
// and points keep what they were.
// Logs every input handler with its values, so that each message is seen to reach its own.
std::string Logged(const char* name, Point at, uint32_t keys) {
    // Logged("move", {4, 5}, MK_SHIFT) gives "move 4,5 4"; the keys are printed as a plain number.
    return std::string(name) + " " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
           std::to_string(keys);
}

// The handlers both bases have, logging for either.
template <typename Base>
class InputLogger : public Base {
  public:
    using Base::Base;

  protected:
    // Window and dialog variants share these handlers, so both columns of the case table expect
    // the same lines for the messages both bases handle.
    void Log(std::string line) { this->Context().events.push_back(std::move(line)); }
    void OnCommand(int id, int code, Hwnd) override {
        Log("command " + std::to_string(id) + " " + std::to_string(code));
    }
    void OnTimer(uintptr_t id) override { Log("timer " + std::to_string(id)); }
    void OnMouseMove(Point at, uint32_t keys) override { Log(Logged("move", at, keys)); }
    void OnLButtonDown(Point at, uint32_t keys) override { Log(Logged("ldown", at, keys)); }
    void OnLButtonUp(Point at, uint32_t keys) override { Log(Logged("lup", at, keys)); }
    void OnRButtonDown(Point at, uint32_t keys) override { Log(Logged("rdown", at, keys)); }
    void OnRButtonUp(Point at, uint32_t keys) override { Log(Logged("rup", at, keys)); }
};

// Adds the double-click, key and character handlers and an OnMessage, which the dialog variant
// does not have.
class InputLog final : public InputLogger<WindowBase<InputLog, Board>> {
  public:
    static constexpr WindowDesc kDesc{.className = "TypedInputLog", .style = WS_POPUP};
    using InputLogger::InputLogger;

  private:
    void OnLButtonDblClk(Point at, uint32_t keys) override { Log(Logged("ldbl", at, keys)); }
    void OnKeyDown(uint32_t key, uint32_t flags) override {
        Log("keydown " + std::to_string(key) + " " + std::to_string(flags));
    }
    void OnKeyUp(uint32_t key, uint32_t flags) override {
        Log("keyup " + std::to_string(key) + " " + std::to_string(flags));
    }
    void OnChar(uint32_t code, uint32_t flags) override {
        Log("char " + std::to_string(code) + " " + std::to_string(flags));
    }
    // Only messages from WM_USER up are logged; every message reaching this method, logged or not,
    // still gets its default handling through Default.
    LResult OnMessage(uint32_t msg, WParam w, LParam l) override {
        if (msg >= WM_USER) Log("other " + std::to_string(w) + " " + std::to_string(l));
        return Default();
    }
};

// One input message and the single line each variant must log for it.
struct InputCase {
    uint32_t msg;
    WParam w;
    LParam l;
    const char* window;  // what the window's handlers log
    const char* dialog;  // what the dialog's log ("other ..." where OnMessage gets it)
};

// Each input message with the values its handler must get; a dialog has no key or double-click
// handlers, so those reach its OnMessage as they are.
const InputCase kInputCases[] = {
    {WM_COMMAND, MakeWParam(12, 3), 0, "command 12 3", "command 12 3"},
    {WM_TIMER, 7, 0, "timer 7", "timer 7"},
    {WM_MOUSEMOVE, MK_SHIFT, MakeLParam(4, 5), "move 4,5 4", "move 4,5 4"},
    {WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(6, 7), "ldown 6,7 1", "ldown 6,7 1"},
    {WM_LBUTTONUP, 0, MakeLParam(8, 9), "lup 8,9 0", "lup 8,9 0"},
    {WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(10, 11), "rdown 10,11 2", "rdown 10,11 2"},
    {WM_RBUTTONUP, 0, MakeLParam(12, 13), "rup 12,13 0", "rup 12,13 0"},
    {WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(14, 15), "ldbl 14,15 1", "dialog other"},
    {WM_KEYDOWN, 'A', 30, "keydown 65 30", "dialog other"},
    {WM_KEYUP, 'B', 31, "keyup 66 31", "dialog other"},
    {WM_CHAR, 'c', 32, "char 99 32", "dialog other"},
};

TEST_F(WindowBaseTest, EachInputMessageReachesItsOwnHandlerWithItsValues) {
    const Hwnd a = InputLog::Create(board, {}, 0, 0, 0, 50, 50);
    ASSERT_TRUE(IsWindow(a));
    for (const InputCase& c : kInputCases) {
        board.events.clear();
        SendMessage(a, c.msg, c.w, c.l);
        // Exactly one line per message, so a message that reached two handlers, or the wrong one,
        // fails.
        EXPECT_EQ(board.events, std::vector<std::string>{c.window}) << "message " << c.msg;
    }
    // Not an input message: OnMessage gets it.
    board.events.clear();
    // No private message is listed for InputLog, so WM_USER + 50 reaches OnMessage with its values
    // as sent.
    SendMessage(a, WM_USER + 50, 1, 2);
    EXPECT_EQ(board.events, std::vector<std::string>{"other 1 2"});
}

TEST(PrivateMessageTest, ValuesComeBackAsTheyWereSent) {
    using Signed = PrivateMessage<WM_USER, int, short>;
    // Negative values have to come back unchanged after passing through the WParam and LParam
    // words.
    const detail::Packed p = Signed::Pack(-5, short(-7));
    EXPECT_EQ(detail::FromWParam<int>(p.w), -5);
    EXPECT_EQ(detail::FromLParam<short>(p.l), -7);

    using Flags = PrivateMessage<WM_USER, bool, std::uint16_t>;
    // Apply unpacks w and l into the lambda's parameters; 0xFFFF checks that the 16-bit value
    // arrives whole and without a sign.
    EXPECT_TRUE(Flags::Apply([](bool b, std::uint16_t u) { return b && u == 0xFFFF; },
                             Flags::Pack(true, 0xFFFF).w, Flags::Pack(true, 0xFFFF).l));

    int target = 0;
    using Pointer = PrivateMessage<WM_USER, Unused, int*>;
    const detail::Packed q = Pointer::Pack(&target);
    // An Unused slot leaves its word at zero.
    EXPECT_EQ(q.w, 0u);
    EXPECT_EQ(Pointer::Apply([](int* t) { return t; }, q.w, q.l), &target);

    using Place = PrivateMessage<WM_USER, Hwnd, Point>;
    // A handle, and a point with one negative coordinate, round-trip through the two words.
    const detail::Packed r = Place::Pack(Hwnd{0x10002}, Point{-3, 640});
    EXPECT_EQ(detail::FromWParam<Hwnd>(r.w), Hwnd{0x10002});
    EXPECT_EQ(detail::FromLParam<Point>(r.l), (Point{-3, 640}));
    // The point travels as mouse messages carry it.
    EXPECT_EQ(r.l, MakeLParam(-3, 640));
}

constexpr int kAddButton = 300;
using Clear = PrivateMessage<WM_USER + 10, int>;  // answers the old total plus the value

// Dialog 9201, 120 x 60, with an Add button and a default OK button, both tab stops in that order.
DialogTemplate TallyTemplate() {
    return MakeDialogTemplate(
        9201, "Tally", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 120, 60,
        {{kAddButton, "BUTTON", "Add", 10, 10, 50, 14, WS_TABSTOP},
         {IDOK, "BUTTON", "OK", 64, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}});
}

// Each dialog is bound to the Board it is opened with; Clear is the one private message it
// dispatches to an On overload.
class Tally final : public DialogBase<Tally, Board> {
  public:
    using DialogBase::DialogBase;
    ~Tally() override { Context().events.push_back("deleted"); }
    using Messages = Handles<Clear>;
    // The answer is the old total plus the value: with a total of 2, Clear(40) answers 42 and
    // zeroes the total.
    int On(Clear, int plus) {
        const int old = Context().total;
        Context().total = 0;
        return old + plus;
    }

  private:
    bool OnInit() override {
        Context().events.push_back("init");
        return true;
    }
    void OnCommand(int id, int, Hwnd) override {
        if (id == kAddButton) {
            ++Context().total;
        } else if (id == IDOK || id == IDCANCEL) {
            Context().events.push_back(id == IDOK ? "ok" : "cancel");
            // End finishes the dialog with its result, the total for OK or -2 for Cancel; Run
            // returns that value.
            End(id == IDOK ? Context().total : -2);
        } else {
            // Other ids fall to the dialog's default handling.
            Default();
        }
    }
    // A notification with code 41 answers 42.
    LResult OnNotify(const NmHdr& hdr) override { return static_cast<LResult>(hdr.code) + 1; }
    void OnDestroy() override { Context().events.push_back("destroy"); }
};

class DialogBaseTest : public UiTest {
  protected:
    void TearDown() override {
        DestroyTopWindows();
        UiTest::TearDown();
    }
    // Clicks the centre of the control's window rectangle, in screen coordinates, then pumps so
    // that the click's messages are delivered.
    void ClickItem(Hwnd dialog, int id) {
        Rect r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        wm->PumpPending();
    }
    Board board;
};

TEST_F(DialogBaseTest, AModelessDialogGetsItsContextAndAnswersThroughItsHandlers) {
    const Hwnd d = Tally::Open(board, {}, TallyTemplate());
    ASSERT_TRUE(IsWindow(d));
    ASSERT_NE(Tally::Of(d), nullptr);
    EXPECT_EQ(board.events, (std::vector<std::string>{"init"}));
    ClickItem(d, kAddButton);
    ClickItem(d, kAddButton);
    EXPECT_EQ(board.total, 2);
    // A private message's answer and a notification's answer reach the sender.
    EXPECT_EQ(Clear::Send(d, 40), 42);
    EXPECT_EQ(board.total, 0);
    NmHdr hdr{d, 5, 41};
    // The NmHdr's third field, 41, is the code that OnNotify adds one to.
    EXPECT_EQ(SendMessage(d, WM_NOTIFY, 5, reinterpret_cast<LParam>(&hdr)), 42);
    // Another dialog's window is not a Tally.
    const Hwnd plain = CreateDialogIndirectParam(
        nullptr, TallyTemplate(), {}, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
    ASSERT_TRUE(IsWindow(plain));
    EXPECT_EQ(Tally::Of(plain), nullptr);
    EXPECT_EQ(Tally::Of(Popup(0, 0, 10, 10)), nullptr);

    ASSERT_TRUE(DestroyWindow(d));
    EXPECT_EQ(board.events, (std::vector<std::string>{"init", "destroy", "deleted"}));
}

TEST_F(DialogBaseTest, AModalDialogEndsWithItsResultAndTheCloseBoxGoesTheDefaultWay) {
    // The keys wait on the headless screen until Run's modal loop takes them: three Spaces press
    // Add, for a total of 3; Tab moves to OK and Return ends the dialog with 3.
    for (int i = 0; i < 3; ++i) {
        screen->KeyDown(VK_SPACE);
        screen->KeyUp(VK_SPACE);
    }
    screen->KeyDown(VK_TAB);
    screen->KeyUp(VK_TAB);
    screen->KeyDown(VK_RETURN);
    screen->KeyUp(VK_RETURN);
    EXPECT_EQ(Tally::Run(board, {}, TallyTemplate()), 3);
    EXPECT_EQ(board.events, (std::vector<std::string>{"init", "ok", "destroy", "deleted"}));

    // No OnClose: the dialog manager turns the close box into IDCANCEL.
    board = Board{};
    const Hwnd d = Tally::Open(board, {}, TallyTemplate());
    SendMessage(d, WM_CLOSE, 0, 0);
    // Delivers the IDCANCEL that the close box produced, so OnCommand logs "cancel".
    wm->PumpPending();
    EXPECT_EQ(board.events, (std::vector<std::string>{"init", "cancel"}));
}

TEST_F(DialogBaseTest, ADialogOfTheProcedureWithoutItsContextIsNotMade) {
    // Tally's procedure given no Board refuses the dialog: the modal call answers -1, the modeless
    // one makes no window, and OnInit never logs.
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, TallyTemplate(), {}, &Tally::Proc, 0), -1);
    EXPECT_FALSE(
        IsWindow(CreateDialogIndirectParam(nullptr, TallyTemplate(), {}, &Tally::Proc, 0)));
    EXPECT_TRUE(board.events.empty());
}

class InputDialog final : public InputLogger<DialogBase<InputDialog, Board>> {
  public:
    using InputLogger::InputLogger;

  private:
    // Logs only the four messages that a dialog has no typed handler for; its answer of 0 is the
    // dialog procedure's result, not an LResult.
    intptr_t OnMessage(uint32_t msg, WParam, LParam) override {
        if (msg == WM_LBUTTONDBLCLK || msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR)
            Log("dialog other");
        return 0;
    }
};

TEST_F(DialogBaseTest, EachInputMessageReachesItsOwnHandlerWithItsValues) {
    const Hwnd d = InputDialog::Open(board, {}, TallyTemplate());
    ASSERT_TRUE(IsWindow(d));
    for (const InputCase& c : kInputCases) {
        board.events.clear();
        SendMessage(d, c.msg, c.w, c.l);
        // The same cases as the window test, compared against the dialog's column.
        EXPECT_EQ(board.events, std::vector<std::string>{c.dialog}) << "message " << c.msg;
    }
}

}  // namespace
}  // namespace zv::ui::testing
