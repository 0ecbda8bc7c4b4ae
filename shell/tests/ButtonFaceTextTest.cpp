// A picture button's text is centred in the button; pressed, its box grows by two pixels to the
// right of its left edge and two below its bottom, which moves the centred text one pixel right
// and one down, as a pressed key looks.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "framework/gui/ControlCreators.h"
#include "platform/ui/TextFitCheck.h"
#include "shell/ButtonBitmaps.h"
#include "shell/tests/SkinTestSupport.h"

namespace zv::shell::testing {
namespace {

ui::LResult FaceTextHostProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == ui::WM_DRAWITEM) {
        return DrawBitmapButton(h, reinterpret_cast<const ui::DrawItemStruct*>(l), gHostPicture, 2);
    }
    return SkinHostProc(h, msg, w, l);
}

class ButtonFaceText : public SkinTest {
  protected:
    void SetUp() override {
        SkinTest::SetUp();
        ui::WindowClass wc;
        wc.name = "FaceTextHost";
        wc.proc = FaceTextHostProc;
        ASSERT_TRUE(ui::RegisterClass(wc));
        faceHost = ui::CreateWindowEx(0, "FaceTextHost", "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 640, 480, {}, 0,
                                      nullptr, nullptr);
        button = fw::CreateButtonCtl2(faceHost, 1001, 100, 60, 36, 16);
        ASSERT_TRUE(button);
        ui::SetWindowText(button, "OK");
        Pump();
    }
    // The button's text line as drawn while `act` ran.
    std::optional<ui::TextDrawRecord> TextLine(const std::function<void()>& act) {
        ui::TextDrawLog log;
        act();
        wm->Flush();
        std::optional<ui::TextDrawRecord> line;
        for (const ui::TextDrawRecord& r : log.Records())
            if (ui::Utf8Of(r.text) == "OK") line = r;
        return line;
    }
    ui::Hwnd faceHost{};
    ui::Hwnd button{};
};

TEST_F(ButtonFaceText, APressedButtonsTextMovesOneRightAndOneDown) {
    const auto normal = TextLine([&] {
        ui::InvalidateRect(button, nullptr, false);
        Pump();
    });
    const auto pressed = TextLine([&] { Down(At(button, 10, 8)); });
    const auto released = TextLine([&] { Up(At(button, 10, 8)); });
    ASSERT_TRUE(normal && pressed && released);
    ASSERT_TRUE(normal->limit && pressed->limit);
    EXPECT_EQ(pressed->box.left, normal->box.left + 1);
    EXPECT_EQ(pressed->box.top, normal->box.top + 1);
    EXPECT_EQ(pressed->box.Width(), normal->box.Width());
    EXPECT_EQ(pressed->box.Height(), normal->box.Height());
    // The rectangle the text is centred in.
    EXPECT_EQ(pressed->limit->left, normal->limit->left + 2);
    EXPECT_EQ(pressed->limit->top, normal->limit->top);
    EXPECT_EQ(pressed->limit->right, normal->limit->right);
    EXPECT_EQ(pressed->limit->bottom, normal->limit->bottom + 2);
    // Released, it stands where it stood.
    EXPECT_EQ(released->box.left, normal->box.left);
    EXPECT_EQ(released->box.top, normal->box.top);
}

}  // namespace
}  // namespace zv::shell::testing
