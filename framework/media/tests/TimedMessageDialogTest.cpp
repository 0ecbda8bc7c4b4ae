/*
 * Exercises ShowTimedMessageDialog on the headless screen, driving time with AdvanceClock and Pump
 * so the dialog's timer fires at known moments. A notice with a time closes when that many
 * milliseconds have passed and then runs its function once; with time 0 it stays until its OK
 * button or command kTimedNoticeButtonId closes it, and the function never runs. The tests also
 * check that text is kept to 63 bytes on a character boundary, that it is drawn centred, that long
 * lines widen the notice while it stays centred on its parent, and that without a screen the call
 * still returns 1.
 */
#include "framework/media/TimedMessageDialog.h"
#include "framework/media/tests/MediaTestSupport.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/TestOutput.h"

namespace zv::fw {
namespace {

class TimedMessageDialogTest : public testing::MediaTest {
  protected:
    // Screen coordinates of the client area's top-left corner, used to turn client offsets into
    // click and pixel positions.
    ui::Point ClientOrigin(ui::Hwnd h) {
        ui::Point p{0, 0};
        ui::ClientToScreen(h, &p);
        return p;
    }
    // How many times the dialog's function has run; gtest builds a new fixture for each test, so
    // every test starts from 0.
    int calls = 0;
};

TEST_F(TimedMessageDialogTest, ClosesAfterItsTimeAndThenCallsTheFunction) {
    ui::Hwnd frame = Host(0, 0, 640, 480);
    EXPECT_EQ(ShowTimedMessageDialog(
                  frame, "Player left", "Notice", [this] { ++calls; }, 500),
              1);
    ui::Hwnd notice = LastTimedMessageDialog();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(ui::IsWindowVisible(notice));
    EXPECT_EQ(ui::GetWindowText(notice), "Notice");
    EXPECT_NE(ui::GetWindowLong(notice, ui::GWL_EXSTYLE) & ui::WS_EX_TOPMOST, 0);
    // With the clock 1 ms short of the 500 ms time, the notice must still exist and the function
    // must not have run.
    Pump();
    screen->AdvanceClock(499);
    Pump();
    EXPECT_TRUE(ui::IsWindow(notice));
    EXPECT_EQ(calls, 0);
    // Exactly 500 ms: this pump destroys the notice and runs the function once.
    screen->AdvanceClock(1);
    Pump();
    EXPECT_FALSE(ui::IsWindow(notice));
    EXPECT_EQ(calls, 1);
    // Another 5000 ms shows the timer does not fire again after the notice is gone.
    screen->AdvanceClock(5000);
    Pump();
    EXPECT_EQ(calls, 1) << "called once";
}

TEST_F(TimedMessageDialogTest, WithoutATimeItWaitsForOkAndNeverCallsTheFunction) {
    ui::Hwnd frame = Host(0, 0, 640, 480);
    ShowTimedMessageDialog(
        frame, "Wait", nullptr, [this] { ++calls; }, 0);
    ui::Hwnd notice = LastTimedMessageDialog();
    ASSERT_TRUE(notice);
    // A null caption leaves the title empty.
    EXPECT_EQ(ui::GetWindowText(notice), "");
    // Ten minutes of clock with time 0 does not close the notice.
    screen->AdvanceClock(600000);
    Pump();
    EXPECT_TRUE(ui::IsWindow(notice));
    ui::Point o = ClientOrigin(notice);
    // The OK button sits centred at the bottom of the client area.
    screen->Click(o.x + kTimedNoticeWidth / 2, o.y + kTimedNoticeHeight - 20);
    Pump();
    EXPECT_FALSE(ui::IsWindow(notice));
    EXPECT_EQ(calls, 0);

    // A command 1 closes it too; other commands do nothing.
    ShowTimedMessageDialog(frame, "Wait", nullptr, nullptr, 0);
    notice = LastTimedMessageDialog();
    // An unknown command id (2) is ignored and the window survives.
    ui::SendMessage(notice, ui::WM_COMMAND, 2, 0);
    EXPECT_TRUE(ui::IsWindow(notice));
    ui::SendMessage(notice, ui::WM_COMMAND, kTimedNoticeButtonId, 0);
    EXPECT_FALSE(ui::IsWindow(notice));
}

TEST_F(TimedMessageDialogTest, KeepsSixtyThreeBytesAndCentresTheText) {
    // 31 double-byte characters and one more: the 64th byte would split it.
    std::string sjis = core::Utf8ToSjis(
        std::string("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ"));
    ASSERT_EQ(sjis.size(), 64u);
    ShowTimedMessageDialog({}, ("A" + sjis).c_str(), nullptr, nullptr, 0);
    ui::Hwnd notice = LastTimedMessageDialog();
    EXPECT_EQ(TimedMessageDialogText(notice).size(), 63u);
    // "A" plus the first 62 bytes is 63 bytes ending after the 31st whole two-byte character; a
    // 64th byte would be the lead byte of the 32nd.
    EXPECT_EQ(TimedMessageDialogText(notice), "A" + sjis.substr(0, 62));
    ui::DestroyWindow(notice);

    ShowTimedMessageDialog({}, "ZV6", nullptr, nullptr, 0);
    notice = LastTimedMessageDialog();
    Pump();
    ui::Point o = ClientOrigin(notice);
    // The text's ink, above the button: centred across, 8 pixels above the middle.
    int left = 10000, right = -1, top = 10000, bottom = -1;
    // The bounding box of dark ink (low byte at most 0x60), scanning only the rows above the
    // bottom 36 pixels so the OK button is left out.
    for (int y = 0; y < kTimedNoticeHeight - 36; ++y) {
        for (int x = 0; x < kTimedNoticeWidth; ++x) {
            uint32_t p = screen->PixelAt(o.x + x, o.y + y);
            if ((p & 0xFF) > 0x60) continue;  // not dark
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    ASSERT_GE(right, 0) << "the text was drawn";
    EXPECT_NEAR((left + right) / 2.0, kTimedNoticeWidth / 2.0, 2.5);
    // The vertical centre of the ink is expected at (height - 16) / 2, within 4 pixels.
    EXPECT_NEAR((top + bottom) / 2.0, (kTimedNoticeHeight - 16) / 2.0, 4);
    std::string error;
    screen->WriteScreenshot(zv::testing::ScreenshotPath("zv_timed_notice"), &error);
    ui::DestroyWindow(notice);
}

// A participant's long name makes the line wider than the usual notice: the notice widens and
// no character is cut at either side.
TEST_F(TimedMessageDialogTest, ALineWiderThanTheNoticeWidensItAndKeepsEveryCharacter) {
    ui::Hwnd frame = Host(0, 0, 640, 480);
    const std::string text = core::Utf8ToSjis("ながいなまえのひとさんが終了または切断しました。");
    ShowTimedMessageDialog(frame, text.c_str(), "ZV6", nullptr, 0);
    ui::Hwnd notice = LastTimedMessageDialog();
    ASSERT_TRUE(notice);
    Pump();
    ui::Rect client;
    ui::GetClientRect(notice, &client);
    // The client area is widened beyond kTimedNoticeWidth to fit the long line.
    EXPECT_GT(client.Width(), kTimedNoticeWidth);
    const ui::Point o = ClientOrigin(notice);
    int left = 10000, right = -1;
    for (int y = 0; y < kTimedNoticeHeight - 36; ++y) {
        for (int x = 0; x < client.Width(); ++x) {
            if ((screen->PixelAt(o.x + x, o.y + y) & 0xFF) > 0x60) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    ASSERT_GE(right, 0) << "the text was drawn";
    // An 8-pixel margin on each side shows no glyph was clipped by the client edge.
    EXPECT_GE(left, 8) << "the first character is whole";
    EXPECT_LE(right, client.Width() - 8) << "the last character is whole";
    // (The closing "。" inks only its left half.)
    EXPECT_NEAR((left + right) / 2.0, client.Width() / 2.0, 9);
    // Still centred on its parent.
    ui::Rect r;
    ui::GetWindowRect(notice, &r);
    // The host frame spans x 0 to 640, so the widened notice's centre stays near x 320.
    EXPECT_NEAR((r.left + r.right) / 2.0, 320, 2);
    ui::DestroyWindow(notice);
}

TEST(TimedMessageDialogWithoutScreen, StillAnswersOne) {
    // With no screen the call returns 1 and no dialog window is recorded.
    EXPECT_EQ(ShowTimedMessageDialog({}, "x", nullptr, nullptr, 10), 1);
    EXPECT_FALSE(LastTimedMessageDialog());
}

}  // namespace
}  // namespace zv::fw
