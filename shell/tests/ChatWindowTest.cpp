/*
 * Drives the chat panel through a headless window manager, with a fake session in place of the
 * network. The fake session answers state, slot and participation queries from fixed arrays and
 * records each outgoing line with its recipient mask. Each test creates the panel under a
 * full-screen frame, then types through the backend's keyboard, sends mode messages or feeds
 * received lines. It then checks the list, the recipient boxes and what the session recorded.
 * Masks carry one bit per box, box k being bit k, so all six checked is 0x3F. The wait-window
 * tests check how the panel moves into a wait window and back to the frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/TestOutput.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/TextFitCheck.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "shell/ChatWindow.h"
#include "shell/MessageTypes.h"
#include "shell/ProgramServices.h"
#include "shell/ShellWorld.h"
#include "shell/WindowRegistry.h"

namespace zv::shell {
namespace {

// Session whose answers come from plain fields that a test can change between steps. SendChat only
// appends to sent and reports 0, so the texts stay in the bytes the panel passed, which the tests
// turn back from Shift JIS.
struct FakeSession : ChatSession {
    // The session state read by the panel. In state 2 every received line is shown, while in
    // states 3 and 4 a line needs the bit of the player's country.
    int state = 2;
    uint32_t slots[6] = {1, 4, 5, 0, 0, 0};
    int participation[4] = {0, 1, 3, 0};
    struct Sent {
        uint16_t mask;
        std::string text;
    };
    // Every SendChat call in order, so a test can check the count, mask and text of each.
    std::vector<Sent> sent;
    int SessionState() override { return state; }
    uint32_t SlotValue(int slot) override { return slots[slot]; }
    int CountryParticipation(int country) override { return participation[country]; }
    int SendChat(uint16_t recipients, const std::string& text, bool) override {
        sent.push_back({recipients, text});
        return 0;
    }
};

// Before each test, builds a fresh shell world, an 800 by 600 headless screen with a frame
// registered as FrameWnd, the fake session, player country 3 and one chat panel; list and edit are
// that panel's log and input line.
class Chat : public ::testing::Test {
  protected:
    void SetUp() override {
        services->shell = &world;
        auto backend = std::make_unique<ui::HeadlessBackend>(800, 600);
        // The raw backend pointer is taken before ownership moves into the window manager, which
        // keeps the backend alive until wm is reset; tests use it to type text and press keys.
        screen = backend.get();
        wm = std::make_unique<ui::WindowManager>(std::move(backend));
        frame = ui::CreateWindowEx(0, "STATIC", "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 800, 600,
                                   {}, 0, nullptr, nullptr);
        SetWindowOfKind(WindowKind::FrameWnd, frame);
        SetChatSession(&session);
        fw::SetPlayerCountry(3);
        chat = CreateChatWindow(frame, kChatWindowId);
        ASSERT_TRUE(chat);
        list = ui::GetDlgItem(chat, kIdChatList);
        edit = ui::GetDlgItem(chat, kIdChatEdit);
    }
    void TearDown() override {
        SetChatSession(nullptr);
        // Destroys whichever window is topmost until none is left, which also takes the panel and
        // any wait window; the registry entries are cleared afterwards so the next test starts
        // empty.
        for (ui::Hwnd top = ui::GetTopWindow({}); top; top = ui::GetTopWindow({})) {
            ui::DestroyWindow(top);
        }
        SetWindowOfKind(WindowKind::FrameWnd, {});
        SetWindowOfKind(WindowKind::ChatWindow, {});
        // Country 6 is the no-country value used in the mask table below, so no test leaves a
        // player country behind.
        fw::SetPlayerCountry(6);
        // The window manager goes last, after every window it holds has been destroyed.
        wm.reset();
    }
    // Recipient box k of this fixture's panel, k from 0 to 5; it looks only in chat, never in a
    // second panel.
    ui::Hwnd Box(int k) { return ui::GetDlgItem(chat, kIdChatFirstRecipient + k); }
    // Reads every list line through LB_GETTEXT into a zeroed 256-byte buffer and converts it from
    // Shift JIS, giving the log as UTF-8 in display order.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        const int n = int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            ui::SendMessage(list, ui::LB_GETTEXT, ui::WParam(i), reinterpret_cast<ui::LParam>(buffer));
            out.push_back(core::SjisToUtf8(buffer));
        }
        return out;
    }
    // Builds one received-line record of kChatLineSize zero bytes. The mask goes low byte first at
    // kChatLineMask, and the text is copied to kChatLineText, cut at kChatLineTextWidth bytes; a
    // text that fills the width gets no terminating zero.
    static std::vector<uint8_t> Line(uint16_t mask, const std::string& sjis) {
        std::vector<uint8_t> line(kChatLineSize, 0);
        line[kChatLineMask] = uint8_t(mask);
        line[kChatLineMask + 1] = uint8_t(mask >> 8);
        std::copy(sjis.begin(), sjis.begin() + std::min<size_t>(sjis.size(), kChatLineTextWidth),
                  line.begin() + kChatLineText);
        return line;
    }
    // Shows the panel and processes pending messages before keys are typed into it.
    void Show() {
        ui::ShowWindow(chat, ui::SW_SHOW);
        wm->PumpPending();
    }

    // The fixture's own shell world: the session, the wait window and the registry start empty.
    ShellWorld world;
    // Declared after world, so it is destroyed first while the world it points at still exists.
    ScopedServices services;
    ui::HeadlessBackend* screen = nullptr;
    std::unique_ptr<ui::WindowManager> wm;
    FakeSession session;
    ui::Hwnd frame{}, chat{}, list{}, edit{};
};

// Each case sets enable and mode, then checks every box. Enabling follows the case row while the
// check stays set in every case, and the edit and list follow enable alone.
TEST_F(Chat, SetModeTable) {
    struct Case {
        const char* name;
        int enable, mode;
        bool boxes[6];
    };
    // Country 3 is ours; country 1 is played by the computer; a spectator holds slot value 5.
    const Case cases[] = {
        {"normal", 1, 0, {true, false, true, false, true, false}},
        {"disabled", 0, 0, {false, false, false, false, false, false}},
        {"spectator", 1, 1, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msg::ChatSetMode::Send(chat, c.enable, c.mode);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(ui::IsWindowEnabled(Box(k)), c.boxes[k]) << k;
            EXPECT_EQ(ui::SendMessage(Box(k), ui::BM_GETCHECK, 0, 0), ui::BST_CHECKED) << k;
        }
        EXPECT_EQ(ui::IsWindowEnabled(edit), c.enable != 0);
        EXPECT_EQ(ui::IsWindowEnabled(list), c.enable != 0);
    }
    // Mode 2 and above leave the boxes as they are.
    msg::ChatSetMode::Send(chat, 1, 0);
    // Mode 0 has just enabled box 0 and greyed box 1; mode 2 keeps both as they were.
    msg::ChatSetMode::Send(chat, 1, 2);
    EXPECT_TRUE(ui::IsWindowEnabled(Box(0)));
    EXPECT_FALSE(ui::IsWindowEnabled(Box(1)));
}

TEST_F(Chat, EnterSendsToTheCheckedRecipientsEscapeOnlyEmpties) {
    Show();
    msg::ChatSetMode::Send(chat, 1, 0);
    // Unchecking box 2 clears bit 2 from the full mask: 0x3F minus 0x04 gives the expected 0x3B.
    // Boxes greyed by mode 0 still count, because they stay checked.
    ui::SendMessage(Box(2), ui::BM_SETCHECK, ui::BST_UNCHECKED, 0);
    ui::SetFocus(edit);
    screen->Text("前進せよ");
    wm->PumpPending();
    screen->KeyDown(ui::VK_RETURN);
    screen->KeyUp(ui::VK_RETURN);
    wm->PumpPending();
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].mask, 0x3Bu);
    // The session receives the text in Shift JIS, so it is converted back before comparing.
    EXPECT_EQ(core::SjisToUtf8(session.sent[0].text), "前進せよ");
    EXPECT_EQ(ui::GetWindowText(edit), "");
    screen->Text("取り消し");
    wm->PumpPending();
    // Escape clears the line without calling SendChat, so the count stays at one.
    screen->KeyDown(ui::VK_ESCAPE);
    screen->KeyUp(ui::VK_ESCAPE);
    wm->PumpPending();
    EXPECT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(ui::GetWindowText(edit), "");
    // At most 80 bytes.
    screen->Text(std::string(100, 'a'));
    wm->PumpPending();
    EXPECT_EQ(ui::GetWindowText(edit).size(), 80u);
    // Without a session nothing is sent, and the line is still emptied.
    SetChatSession(nullptr);
    screen->KeyDown(ui::VK_RETURN);
    screen->KeyUp(ui::VK_RETURN);
    wm->PumpPending();
    EXPECT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(ui::GetWindowText(edit), "");
}

TEST_F(Chat, EachPanelsEditLineSendsWithItsOwnBoxes) {
    // A second panel beside the first: the Enter of each edit line goes to its own panel, also
    // after the other panel is gone.
    const ui::Hwnd second = CreateChatWindow(frame, kChatWindowId + 1);
    ASSERT_TRUE(second);
    const ui::Hwnd secondEdit = ui::GetDlgItem(second, kIdChatEdit);
    for (ui::Hwnd panel : {chat, second}) {
        ui::ShowWindow(panel, ui::SW_SHOW);
        msg::ChatSetMode::Send(panel, 1, 0);
    }
    // Panel one loses box 0 and panel two loses box 5, giving 0x3E and 0x1F, so each mask shows
    // which panel's boxes were read.
    ui::SendMessage(Box(0), ui::BM_SETCHECK, ui::BST_UNCHECKED, 0);
    ui::SendMessage(ui::GetDlgItem(second, kIdChatFirstRecipient + 5), ui::BM_SETCHECK,
                    ui::BST_UNCHECKED, 0);
    wm->PumpPending();
    // Focuses a line, types the text and presses Enter, pumping after the text and again after the
    // key.
    auto type = [&](ui::Hwnd line, const std::string& text) {
        ui::SetFocus(line);
        screen->Text(text);
        wm->PumpPending();
        screen->KeyDown(ui::VK_RETURN);
        screen->KeyUp(ui::VK_RETURN);
        wm->PumpPending();
    };
    type(edit, "first");
    type(secondEdit, "second");
    ASSERT_EQ(session.sent.size(), 2u);
    EXPECT_EQ(session.sent[0].mask, 0x3Eu);
    EXPECT_EQ(session.sent[0].text, "first");
    EXPECT_EQ(session.sent[1].mask, 0x1Fu);
    EXPECT_EQ(session.sent[1].text, "second");
    // With the first panel gone, the second must still read its own boxes and empty its own line.
    ui::DestroyWindow(chat);
    type(secondEdit, "alone");
    ASSERT_EQ(session.sent.size(), 3u);
    EXPECT_EQ(session.sent[2].mask, 0x1Fu);
    EXPECT_EQ(session.sent[2].text, "alone");
    EXPECT_EQ(ui::GetWindowText(secondEdit), "");
}

// Each case clears the log first, so the list holds only the line just added. In states 3 and 4 a
// line is shown only when its mask has the player's country bit: own 4 needs 0x10, which is set,
// while own 5 needs 0x20, which 0x10 lacks.
TEST_F(Chat, ReceivedLinesFollowTheRecipientMaskDuringSetupAndPlay) {
    struct Case {
        int state, own;
        uint16_t mask;
        bool shown;
    };
    const Case cases[] = {
        {2, 1, 0x01, true},   // lobby: everybody sees every line
        {3, 1, 0x01, false},  // set-up: blue only, we are red
        {4, 1, 0x02, true},   {4, 0, 0x01, true}, {4, 4, 0x10, true}, {4, 5, 0x10, false},
        {4, 6, 0x3F, false},  // no country at all
    };
    for (const Case& c : cases) {
        ClearChatLog();
        session.state = c.state;
        fw::SetPlayerCountry(c.own);
        const auto line = Line(c.mask, core::Utf8ToSjis("援軍を送る"));
        // AddChatLine reports 1 when it put the line in the list and 0 when it dropped it.
        EXPECT_EQ(AddChatLine(line.data()), c.shown ? 1 : 0) << c.state << " " << c.own;
        EXPECT_EQ(Lines().size(), c.shown ? 1u : 0u);
    }
    // A null record is dropped with 0 as well.
    EXPECT_EQ(AddChatLine(nullptr), 0);
}

TEST_F(Chat, AnUnterminatedLineIsCutWithinItsSizeOnACharacterBoundary) {
    // 85 ASCII bytes then the lead byte of a double-byte character at the last text byte, and
    // no terminator anywhere: the text ends before the half character.
    std::string text(kChatLineTextWidth - 1, 'x');
    text += char(0x93);
    // Line copies all kChatLineTextWidth bytes, so the text area holds no zero at all.
    auto line = Line(0x3F, text);
    ASSERT_EQ(line.size(), size_t(kChatLineSize));
    EXPECT_EQ(AddChatLine(line.data()), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(kChatLineTextWidth - 1, 'x'));
    // The newest line is selected: index 0 now, and index 1 after a second line arrives.
    EXPECT_EQ(ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0), 0);
    AddChatLine(Line(0x3F, "second").data());
    EXPECT_EQ(ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0), 1);
}

TEST_F(Chat, SpectatorWaitWindowBorrowsThePanelAndGivesItBack) {
    // For player country 4 the wait window takes the panel as a child, keeps it visible and greys
    // all six boxes while leaving them checked.
    fw::SetPlayerCountry(4);
    const ui::Hwnd wait = CreateNetworkWaitWindow(frame);
    ASSERT_TRUE(wait);
    EXPECT_EQ(ui::GetParent(chat), wait);
    EXPECT_TRUE(ui::IsWindowVisible(chat));
    ui::Rect r{};
    ui::GetWindowRect(wait, &r);
    EXPECT_EQ(r.right - r.left, 462);
    EXPECT_EQ(r.bottom - r.top, 128);
    for (int k = 0; k < 6; ++k) {
        EXPECT_FALSE(ui::IsWindowEnabled(Box(k)));
        EXPECT_EQ(ui::SendMessage(Box(k), ui::BM_GETCHECK, 0, 0), ui::BST_CHECKED);
    }
    // This AddChatLine form takes the text and the mask separately.
    AddChatLine(core::Utf8ToSjis("青>北の丘を押さえた。援軍を頼む"), 0x3F);
    AddChatLine(core::Utf8ToSjis("赤>了解、機甲中隊を向かわせる"), 0x3F);
    wm->Flush();
    std::string error;
    // The screenshot goes to the test output path; a failure reports the backend's error text.
    EXPECT_TRUE(screen->WriteScreenshot(zv::testing::ScreenshotPath("chat_wait_window"), &error))
        << error;
    // Every label, box and line fits, enabled or greyed.
    for (const std::string& p : ui::CheckWindowTexts(wait)) ADD_FAILURE() << p;
    for (int k = 0; k < 6; ++k) ui::EnableWindow(Box(k), true);
    for (const std::string& p : ui::CheckWindowTexts(wait)) ADD_FAILURE() << "enabled: " << p;
    // Closing destroys the wait window and gives the panel back to the frame, hidden.
    CloseNetworkWaitWindow();
    EXPECT_FALSE(ui::IsWindow(wait));
    EXPECT_EQ(ui::GetParent(chat), frame);
    EXPECT_FALSE(ui::IsWindowVisible(chat));
}

TEST_F(Chat, APlayersWaitWindowStaysWhenSpectatorsCloseTheirsAndGoesWithTheMap) {
    // Country 0 is a player, so CloseNetworkWaitWindow leaves this wait window up.
    fw::SetPlayerCountry(0);
    const ui::Hwnd wait = CreateNetworkWaitWindow(frame);
    ASSERT_TRUE(wait);
    EXPECT_TRUE(ui::IsWindowEnabled(Box(1)) == false);  // country 1 is the computer's
    EXPECT_TRUE(ui::IsWindowEnabled(Box(2)));
    CloseNetworkWaitWindow();
    EXPECT_TRUE(ui::IsWindow(wait));
    // Play begins with the wait window that is up: there is one, and the panel stays in it.
    EXPECT_EQ(CreateNetworkWaitWindow(frame), wait);
    EXPECT_EQ(ui::GetParent(chat), wait);
    // The game's map closes: it goes for a player too, and the panel goes back to the frame.
    DestroyNetworkWaitWindow();
    EXPECT_FALSE(ui::IsWindow(wait));
    EXPECT_FALSE(GetNetworkWaitWindow());
    EXPECT_EQ(ui::GetParent(chat), frame);
    // A further popup shows that AttachChatWindow moves the panel under a given window and returns
    // it, and that DetachChatWindow puts it back under the frame.
    const ui::Hwnd other = ui::CreateWindowEx(0, "STATIC", "", ui::WS_POPUP, 0, 0, 10, 10, {}, 0,
                                              nullptr, nullptr);
    EXPECT_EQ(AttachChatWindow(other), chat);
    EXPECT_EQ(ui::GetParent(chat), other);
    DetachChatWindow();
    EXPECT_EQ(ui::GetParent(chat), frame);
}

TEST_F(Chat, SendFromDialogUsesThatWindowsBoxes) {
    msg::ChatSetMode::Send(chat, 1, 0);
    // Only box 2 stays checked, so the mask is bit 2 alone: 0x04.
    for (int k : {0, 1, 3, 4, 5}) ui::SendMessage(Box(k), ui::BM_SETCHECK, ui::BST_UNCHECKED, 0);
    // SendChatFromDialog reads the boxes of the window it is given and returns 1 after sending.
    EXPECT_EQ(SendChatFromDialog(chat, "hello"), 1);
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].mask, 0x04u);
}

}  // namespace
}  // namespace zv::shell
