/*
 * Drives the skinned pack strip, land grid and Back/Next arrow buttons through window messages on
 * the SkinTest host, then checks selection, notifications, capture and the pixels each control
 * copies from the skin sheet. Each fixture creates its controls on the fixture's host in SetUp,
 * hands them the fixture's picture with WM_SKIN_SET_BACKGROUND, and pumps messages so the first
 * paint is done before any test reads the screen. Table tests keep one control across their cases,
 * so each case either resets the state it depends on or relies on the case before it, and case
 * order matters. Notifications are read from the fixture's notes, which are cleared before each
 * case.
 */
#include <gtest/gtest.h>

#include "shell/skin/SkinControls.h"
#include "shell/tests/SkinTestSupport.h"

namespace zv::shell::testing {
namespace {

using namespace skin;

// kPackId, kLandId and kBackId come back as the w field of the click and change notifications
// checked below.
constexpr int kPackId = 14100;
constexpr int kLandId = 14101;
constexpr int kBackId = 14148;
constexpr int kNextId = 14149;

// Value the strip's extra-flag query returns: 1 leaves the strip usable and 0 locks it, as the
// locked cases below show.
int gExtraFlag = 1;
int ExtraFlag() { return gExtraFlag; }

class PackStrip : public SkinTest {
  protected:
    // SetUp resets the flag before installing the query, so a test that stopped inside a loop with
    // the flag at 0 does not hand a locked strip to the next test.
    void SetUp() override {
        SkinTest::SetUp();
        gExtraFlag = 1;
        SetTroopInfoExtraFlagQuery(&ExtraFlag);
        // 144 by 16 pixels, with buttons 36 pixels apart (see Button), so the four buttons 0 to 3
        // used below fit.
        strip = CreatePackButtonCtl(host, kPackId, 100, 100, 144, 16);
        ASSERT_TRUE(strip);
        ui::SendMessage(strip, WM_SKIN_SET_BACKGROUND, 0, reinterpret_cast<ui::LParam>(picture.get()));
        // Selection 0 needs the explicit redraw that follows, since setting the selection alone
        // does not repaint (see SetSelectionNeitherRepaintsNorNotifies).
        ui::SendMessage(strip, WM_SKIN_SET_SELECTION, 0, 0);
        ui::SendMessage(strip, WM_SKIN_REDRAW, 0, 0);
        Pump();
    }
    void TearDown() override {
        // Uninstall the query so nothing calls ExtraFlag once this fixture is gone.
        SetTroopInfoExtraFlagQuery(nullptr);
        SkinTest::TearDown();
    }
    // Client point inside button i: buttons start every 36 pixels and (10, 8) lies inside the
    // first, so button 2 is hit at x 82.
    ui::Point Button(int i) { return At(strip, 36 * i + 10, 8); }
    // The face row button i shows: 0 normal, 16 pressed, 32 disabled.
    ::testing::AssertionResult ShowsRow(int i, int row) {
        // Compares the strip's pixel 4 pixels into button i with the sheet pixel at x 164 + 36i +
        // 4, y row + 8; button 1 in the pressed row compares strip (40, 8) with sheet (204, 24).
        return ShowsSheetPixel(strip, 36 * i + 4, 8, 164 + 36 * i + 4, row + 8);
    }
    ui::Hwnd strip{};
};

// Samples button 0's faces in the sheet at x 168 (164 + 4), once in each row 0, 16 and 32, 8
// pixels down.
TEST_F(PackStrip, TheSheetRowsDiffer) {
    // Otherwise the row checks below would prove nothing.
    EXPECT_NE(SheetIndex(168, 8), SheetIndex(168, 24));
    EXPECT_NE(SheetIndex(168, 8), SheetIndex(168, 40));
    EXPECT_NE(SheetIndex(168, 24), SheetIndex(168, 40));
}

TEST_F(PackStrip, MouseTable) {
    // Each case gives the expected selection and count of WM_SKIN_PACK_CLICKED after one press and
    // release; every row here expects exactly one notification, even when the selection does not
    // change.
    struct Case {
        const char* name;
        int flag;            // GetTroopInfoExtraFlag
        int disabled;        // button disabled first, or -1
        int press, release;  // buttons; release -2: far below the strip
        int selection;       // afterwards
        int notifications;
    };
    const Case cases[] = {
        {"click another", 1, -1, 2, 2, 2, 1},
        {"click the selected one", 1, -1, 0, 0, 0, 1},
        {"press, move off, release elsewhere", 1, -1, 1, 3, 0, 1},
        {"release outside the strip", 1, -1, 1, -2, 0, 1},
        {"disabled button", 1, 3, 3, 3, 0, 1},
        {"locked strip", 0, -1, 2, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // w -1 addresses every button and l 1 enables, undoing the previous case's disabled
        // button; selection returns to 0 so each expected selection starts from a known state.
        ui::SendMessage(strip, WM_SKIN_ENABLE, ui::WParam(-1), 1);
        ui::SendMessage(strip, WM_SKIN_SET_SELECTION, 0, 0);
        if (c.disabled >= 0) ui::SendMessage(strip, WM_SKIN_ENABLE, ui::WParam(c.disabled), 0);
        // Set before the press so the whole gesture runs under the case's lock state.
        gExtraFlag = c.flag;
        notes.clear();
        Down(Button(c.press));
        // For release -2 the pointer first moves back over button 0, then lifts at client y 40,
        // below the 16-pixel strip.
        Move(Button(c.release == -2 ? 0 : c.release));
        Up(c.release == -2 ? At(strip, 10, 40) : Button(c.release));
        EXPECT_EQ(ui::SendMessage(strip, WM_SKIN_GET_SELECTION, 0, 0), c.selection);
        const auto clicked = NotesOf(WM_SKIN_PACK_CLICKED);
        ASSERT_EQ(int(clicked.size()), c.notifications);
        // Read only after the ASSERT above, which ends the test if no notification came; the
        // notification carries the control id in w and 0 in l.
        EXPECT_EQ(clicked[0], (Note{WM_SKIN_PACK_CLICKED, kPackId, 0}));
        // Capture ends with the release wherever it happens, including below the strip.
        EXPECT_EQ(ui::GetCapture(), ui::Hwnd{});
        // Back to unlocked so the next case's re-enable and reselect run under an unlocked strip.
        gExtraFlag = 1;
    }
}

TEST_F(PackStrip, DrawsSelectedPressedDisabledAndLockedRows) {
    // Disable button 3 (w is the index, l 0 disables), then select 2 by clicking it.
    ui::SendMessage(strip, WM_SKIN_ENABLE, 3, 0);
    Click(Button(2));
    EXPECT_TRUE(ShowsRow(2, 16));  // the selection stays pressed
    EXPECT_TRUE(ShowsRow(0, 0));
    EXPECT_TRUE(ShowsRow(3, 32));
    // Pressing shows the pressed look while held, the old selection stays pressed until release.
    Down(Button(1));
    EXPECT_TRUE(ShowsRow(1, 16));
    // Dragged off the strip while held, button 1 drops back to its normal row; releasing there
    // leaves the selection at 2.
    Move(At(strip, 10, 60));
    EXPECT_TRUE(ShowsRow(1, 0));
    Up(At(strip, 10, 60));
    // Locked: every button but the pressed (selected) one is drawn disabled.
    gExtraFlag = 0;
    ui::SendMessage(strip, WM_SKIN_REDRAW, 0, 0);
    EXPECT_TRUE(ShowsRow(0, 32));
    EXPECT_TRUE(ShowsRow(1, 32));
    EXPECT_TRUE(ShowsRow(2, 16));
}

TEST_F(PackStrip, SetSelectionNeitherRepaintsNorNotifies) {
    // WM_SKIN_GET_SELECTION returns 3 at once, but the screen keeps the old rows until
    // WM_SKIN_REDRAW.
    ui::SendMessage(strip, WM_SKIN_SET_SELECTION, 3, 0);
    Pump();
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(ui::SendMessage(strip, WM_SKIN_GET_SELECTION, 0, 0), 3);
    EXPECT_TRUE(ShowsRow(3, 0));
    ui::SendMessage(strip, WM_SKIN_REDRAW, 0, 0);
    EXPECT_TRUE(ShowsRow(3, 16));
    EXPECT_TRUE(ShowsRow(0, 0));
}

class LandGrid : public SkinTest {
  protected:
    void SetUp() override {
        SkinTest::SetUp();
        // 64 by 96 pixels holds 4 columns and 6 rows of 16-pixel cells, numbered 0 to 23.
        grid = CreateLandButtonCtl(host, kLandId, 300, 120, 64, 96);
        ASSERT_TRUE(grid);
        ui::SendMessage(grid, WM_SKIN_SET_BACKGROUND, 0, reinterpret_cast<ui::LParam>(picture.get()));
        ui::SendMessage(grid, WM_SKIN_REDRAW, 0, 0);
        Pump();
    }
    // Centre of cell k: column k % 4, row k / 4; cell 5 is at client (24, 24) and cell 20 at (8,
    // 88).
    ui::Point Cell(int k) { return At(grid, (k % 4) * 16 + 8, (k / 4) * 16 + 8); }
    // Land face 9 + k at 136 + 16k, 108; looks 16 apart. Sample the plate's edge.
    ::testing::AssertionResult ShowsLook(int k, int look) {
        // Looks are 0 normal, 1 selected and 2 disabled in the tests below; cell 5 in look 1
        // compares client (17, 24) with sheet (217, 132).
        return ShowsSheetPixel(grid, (k % 4) * 16 + 1, (k / 4) * 16 + 8, 136 + 16 * k + 1,
                               108 + 16 * look + 8);
    }
    ui::Hwnd grid{};
};

TEST_F(LandGrid, ClicksTable) {
    struct Case {
        int disable;  // -1 none
        int click;
        int selection;
        bool notified;
    };
    // Cases run in order on one grid: the second repeats the first and expects no notification for
    // an unchanged selection, and cell 7, disabled in the third case, stays disabled afterwards
    // because nothing re-enables it.
    const Case cases[] = {{-1, 5, 5, true}, {-1, 5, 5, false}, {7, 7, 5, false},
                          {-1, 20, 20, true}, {-1, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        if (c.disable >= 0) ui::SendMessage(grid, WM_SKIN_ENABLE, ui::WParam(c.disable), 0);
        notes.clear();
        Click(Cell(c.click));
        EXPECT_EQ(ui::SendMessage(grid, WM_SKIN_GET_SELECTION, 0, 0), c.selection);
        const auto changed = NotesOf(WM_SKIN_LAND_CHANGED);
        if (c.notified) {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(changed[0], (Note{WM_SKIN_LAND_CHANGED, kLandId, 0}));
        } else {
            EXPECT_TRUE(changed.empty());
        }
    }
}

TEST_F(LandGrid, LooksFollowSelectionAndEnableAfterRedraw) {
    EXPECT_TRUE(ShowsLook(0, 1));  // selection 0 at creation
    EXPECT_TRUE(ShowsLook(4, 0));
    // Moving the selection to cell 4 changes nothing on screen until the redraw below.
    ui::SendMessage(grid, WM_SKIN_SET_SELECTION, 4, 0);
    Pump();
    EXPECT_TRUE(ShowsLook(4, 0)) << "no repaint before WM_SKIN_REDRAW";
    ui::SendMessage(grid, WM_SKIN_REDRAW, 0, 0);
    EXPECT_TRUE(ShowsLook(4, 1));
    EXPECT_TRUE(ShowsLook(0, 0));
    // The selected button, disabled, is drawn disabled.
    ui::SendMessage(grid, WM_SKIN_ENABLE, 4, 0);
    ui::SendMessage(grid, WM_SKIN_REDRAW, 0, 0);
    EXPECT_TRUE(ShowsLook(4, 2));
    // w -1 disables every cell at once; cell 12 then shows the disabled look.
    ui::SendMessage(grid, WM_SKIN_ENABLE, ui::WParam(-1), 0);
    ui::SendMessage(grid, WM_SKIN_REDRAW, 0, 0);
    EXPECT_TRUE(ShowsLook(12, 2));
}

class PageButtons : public SkinTest {
  protected:
    void SetUp() override {
        SkinTest::SetUp();
        // Both buttons are 20 by 20 pixels, side by side on the host with 10 pixels between them.
        back = CreateBackButtonCtl(host, kBackId, 40, 300, 20, 20);
        next = CreateNextButtonCtl(host, kNextId, 70, 300, 20, 20);
        ASSERT_TRUE(back && next);
        for (ui::Hwnd b : {back, next}) {
            ui::SendMessage(b, WM_SKIN_SET_BACKGROUND, 0, reinterpret_cast<ui::LParam>(picture.get()));
        }
        Pump();
    }
    // Looks: 48 normal, 68 pressed. Sample the plate's left edge.
    ::testing::AssertionResult ShowsLook(ui::Hwnd b, int faceX, int y) {
        // Client (1, 10) against sheet (faceX + 1, y + 10); Next's face is at sheet x 346, so its
        // normal look is checked at sheet (347, 58).
        return ShowsSheetPixel(b, 1, 10, faceX + 1, y + 10);
    }
    // Every pixel of the button is the host's picture under it: no face at all.
    ::testing::AssertionResult ShowsOnlyThePicture(ui::Hwnd b) {
        // Flush before reading the screen so pending drawing is on it.
        wm->Flush();
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const ui::Point p = At(b, x, y);
                // The picture is laid out from the host's client origin, so the pixel's offset
                // from that origin indexes it; ColourOf turns the picture's palette index into the
                // screen's value.
                const ui::Point in = {p.x - At(host, 0, 0).x, p.y - At(host, 0, 0).y};
                const uint32_t want = ColourOf(*picture->GetPixelAddress(in.x, in.y));
                const uint32_t got = screen->PixelAt(p.x, p.y);
                if (got != want) {
                    return ::testing::AssertionFailure() << std::hex << "screen " << got << " picture "
                                                         << want << std::dec << " at " << x << "," << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    ui::Hwnd back{}, next{};
};

TEST_F(PageButtons, MouseTable) {
    struct Case {
        const char* name;
        int enabled;
        ui::Point release;  // client point of the release
        bool clicked;
    };
    // Every case presses at the centre (10, 10); only the release point and the enable state vary,
    // and per the table a release at (20, 20) still clicks while (25, 10) and (-3, 10) do not.
    const Case cases[] = {
        {"press and release on it", 1, {10, 10}, true},
        {"release on its last pixel", 1, {20, 20}, true},
        {"release outside", 1, {25, 10}, false},
        {"release left of it", 1, {-3, 10}, false},
        {"disabled", 0, {10, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arrow buttons take the enable flag in l, with w 0.
        ui::SendMessage(back, WM_SKIN_ENABLE, 0, c.enabled);
        notes.clear();
        Down(At(back, 10, 10));
        Up(At(back, c.release.x, c.release.y));
        const auto clicked = NotesOf(WM_SKIN_BUTTON_CLICKED);
        if (c.clicked) {
            ASSERT_EQ(clicked.size(), 1u);
            EXPECT_EQ(clicked[0], (Note{WM_SKIN_BUTTON_CLICKED, kBackId, 0}));
        } else {
            EXPECT_TRUE(clicked.empty());
        }
        // Capture ends with every release, clicked or not.
        EXPECT_EQ(ui::GetCapture(), ui::Hwnd{});
    }
}

TEST_F(PageButtons, ADisabledButtonShowsOnlyTheParentsPicture) {
    // New buttons are disabled: their windows stay, showing the page's picture and no face once
    // the page's update (which enables or disables them) has drawn them over it.
    ui::SendMessage(back, WM_SKIN_ENABLE, 0, 0);
    EXPECT_TRUE(ui::IsWindowVisible(back));
    EXPECT_TRUE(ShowsOnlyThePicture(back));
    // Enabled, Next draws its face in the normal row 48 over the picture.
    ui::SendMessage(next, WM_SKIN_ENABLE, 0, 1);
    EXPECT_TRUE(ui::IsWindowVisible(next));
    EXPECT_TRUE(ShowsLook(next, 346, 48));
    EXPECT_FALSE(ShowsOnlyThePicture(next));
    ui::SendMessage(next, WM_SKIN_ENABLE, 0, 0);
    EXPECT_TRUE(ui::IsWindowVisible(next));
    EXPECT_TRUE(ShowsOnlyThePicture(next));
}

TEST_F(PageButtons, PressedLookFollowsThePointerAndDisablingEndsThePress) {
    ui::SendMessage(next, WM_SKIN_ENABLE, 0, 1);
    Down(At(next, 10, 10));
    // Held on the button it shows the pressed row 68; moving to client x 40, off the 20-pixel
    // button, restores row 48, and moving back restores 68.
    EXPECT_TRUE(ShowsLook(next, 346, 68));
    Move(At(next, 40, 10));
    EXPECT_TRUE(ShowsLook(next, 346, 48));
    Move(At(next, 5, 5));
    EXPECT_TRUE(ShowsLook(next, 346, 68));
    // Disabling in the middle of a press ends it: the release sends no click and only the picture
    // remains.
    ui::SendMessage(next, WM_SKIN_ENABLE, 0, 0);
    Up(At(next, 5, 5));
    EXPECT_TRUE(NotesOf(WM_SKIN_BUTTON_CLICKED).empty());
    EXPECT_TRUE(ShowsOnlyThePicture(next));
}

TEST_F(PageButtons, AButtonClosedOnItsClickLeavesTheOtherWorking) {
    // Per the expectations below, this host destroys the button whose click it receives; the test
    // then checks that the other button's state is untouched.
    const ui::Hwnd closing = MakeClosingHost();
    const ui::Hwnd first = CreateBackButtonCtl(closing, kBackId, 40, 300, 20, 20);
    const ui::Hwnd second = CreateNextButtonCtl(closing, kNextId, 70, 300, 20, 20);
    ASSERT_TRUE(first && second);
    for (ui::Hwnd b : {first, second}) {
        ui::SendMessage(b, WM_SKIN_SET_BACKGROUND, 0, reinterpret_cast<ui::LParam>(picture.get()));
        ui::SendMessage(b, WM_SKIN_ENABLE, 0, 1);
    }
    Pump();
    Down(At(first, 10, 10));
    Up(At(first, 10, 10));
    EXPECT_FALSE(ui::IsWindow(first));
    // ArrowButtonStateOf finds no state for a destroyed window.
    EXPECT_EQ(ArrowButtonStateOf(first), nullptr);
    ASSERT_EQ(NotesOf(WM_SKIN_BUTTON_CLICKED),
              (std::vector<Note>{{WM_SKIN_BUTTON_CLICKED, kBackId, 0}}));
    // The other button kept its own state: enabled, not pressed, and it still clicks.
    const ArrowButtonState* other = ArrowButtonStateOf(second);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->enabled, 1);
    EXPECT_EQ(other->pressed, 0);
    // The second button still shows the normal look, so the first button's press did not carry
    // over to it.
    EXPECT_TRUE(ShowsLook(second, 346, 48));
    Down(At(second, 10, 10));
    EXPECT_TRUE(ShowsLook(second, 346, 68));
    Up(At(second, 10, 10));
    EXPECT_FALSE(ui::IsWindow(second));
    // Two clicks in all, one per button.
    EXPECT_EQ(NotesOf(WM_SKIN_BUTTON_CLICKED).size(), 2u);
    EXPECT_EQ(ui::GetCapture(), ui::Hwnd{});
}

}  // namespace
}  // namespace zv::shell::testing
