/*
 * Exercises the drag state of an OrganizeWorld over a headless window manager: finding drop
 * targets by screen point, the cap of kDropTargetCount targets and the drag owner, starting and
 * ending a drag with its mouse capture, and the trash box handing troop and member drags back to
 * their source. Each test gets a new window manager, a "DragSource" class whose proc logs discards
 * in gDiscards, and a popup owner set as the drag owner. TearDown resets the drag, then destroys
 * every top-level window before dropping the manager.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/ProcessState.h"
#include "organize/DragDrop.h"
#include "organize/OrganizeWorld.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "shell/WindowMessages.h"

namespace zv::organize {
namespace {

// A source window that records what it is handed back.
std::vector<std::vector<std::uint8_t>> gDiscards;

// Each discard adds one entry: the two bytes at the lParam address (the size of the troop payload
// used below) or an empty vector for a null lParam, so a delivery without payload still counts.
ui::LResult SourceProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_ORGANIZE_DISCARD) {
        std::vector<std::uint8_t> payload;
        if (l) payload.assign(reinterpret_cast<const std::uint8_t*>(l), reinterpret_cast<const std::uint8_t*>(l) + 2);
        gDiscards.push_back(payload);
        return 0;
    }
    return ui::DefWindowProc(h, msg, w, l);
}

class Drag : public ::testing::Test {
  protected:
    void SetUp() override {
        fw::SetProgramDirectory(ZV_PROGRAM_DIR);
        wm = std::make_unique<ui::WindowManager>(std::make_unique<ui::HeadlessBackend>(800, 600));
        gDiscards.clear();
        ui::WindowClass wc;
        wc.name = "DragSource";
        wc.proc = SourceProc;
        ui::RegisterClass(wc);
        owner = ui::CreateWindowEx(0, "DragSource", "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 400, 300, {}, 0,
                                   nullptr, nullptr);
        drag.SetDragOwner(owner);
    }
    void TearDown() override {
        drag.Reset();
        // GetTopWindow is asked afresh after each destroy, and the loop stops when no top-level
        // window is left, so the windows go before the manager is dropped.
        for (ui::Hwnd top = ui::GetTopWindow({}); top; top = ui::GetTopWindow({})) ui::DestroyWindow(top);
        wm.reset();
    }
    ui::Hwnd Child(int x, int y, int w, int h) {
        return ui::CreateWindowEx(0, "DragSource", "", ui::WS_CHILD | ui::WS_VISIBLE, x, y, w, h, owner, 0,
                                  nullptr, nullptr);
    }
    std::unique_ptr<ui::WindowManager> wm;
    ui::Hwnd owner{};
    OrganizeWorld world;
    DragState& drag = world.drag;
};

// a covers screen 10..110 by 10..60 and b covers 50..150 by 20..70. Points on an edge are outside,
// and where both targets hold, the one registered first wins: (109,30) is a, while (110,30), a's
// right edge, is b.
TEST_F(Drag, DropTargetsAreFoundStrictlyInsideInSlotOrder) {
    const ui::Hwnd a = Child(10, 10, 100, 50);  // screen 10..110 x 10..60
    const ui::Hwnd b = Child(50, 20, 100, 50);
    ASSERT_EQ(drag.RegisterDropTarget(a), 1);
    ASSERT_EQ(drag.RegisterDropTarget(b), 1);
    struct Case {
        int x, y;
        ui::Hwnd expected;
    } cases[] = {
        {11, 11, a},       // just inside
        {10, 30, {}},      // on the left border: no drop
        {109, 30, a},      // a comes first where both lie
        {110, 30, b},      // a's right edge, inside b
        {60, 60, b},       // a's bottom edge, inside b
        {150, 40, {}},     // b's right edge
        {300, 200, {}},    // outside every target
    };
    for (const Case& c : cases)
        EXPECT_EQ(drag.FindDropTarget(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Once every slot is full, a registration returns 0. ClearDropTargets frees the slots and also
// sets the owner back to the one from SetUp.
TEST_F(Drag, ThirtyTargetsAtMostAndClearingHandsTheCaptureOwnerBack) {
    std::vector<ui::Hwnd> windows;
    for (int i = 0; i < kDropTargetCount; ++i) {
        windows.push_back(Child(i, 0, 5, 5));
        EXPECT_EQ(drag.RegisterDropTarget(windows.back()), 1);
    }
    EXPECT_EQ(drag.RegisterDropTarget(Child(200, 200, 5, 5)), 0);
    const ui::Hwnd second = Child(300, 0, 10, 10);
    drag.SetDragOwner(second);
    EXPECT_EQ(drag.GetDragOwner(), second);
    drag.ClearDropTargets();
    EXPECT_EQ(drag.GetDragOwner(), owner);
    EXPECT_EQ(drag.RegisterDropTarget(second), 1);
}

// A real drag takes the capture for the window given. EndDrag returns the type, writes the value,
// ends the drag and frees the capture, and it does this only once.
TEST_F(Drag, BeginAndEndHandTheValueOnceAndMoveTheCapture) {
    drag.BeginDrag(owner, 7, 1);  // not a drag type
    EXPECT_EQ(drag.IsDragging(), 0);
    drag.BeginDrag(owner, kDragUnit, 42);
    EXPECT_EQ(drag.IsDragging(), 1);
    EXPECT_EQ(ui::GetCapture(), owner);
    int value = 0;
    EXPECT_EQ(drag.EndDrag(&value), kDragUnit);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(drag.IsDragging(), 0);
    EXPECT_FALSE(ui::GetCapture());
    value = -5;
    EXPECT_EQ(drag.EndDrag(&value), 0);  // a second end finds no drag
    EXPECT_EQ(value, -5);
    drag.BeginDrag(owner, kDragMember, 3);
    EXPECT_EQ(drag.EndDrag(nullptr), 0);  // without an out value the type is not told
    EXPECT_EQ(drag.IsDragging(), 0);
}

TEST_F(Drag, TrashBoxHandsTroopsAndMembersBackButNotUnits) {
    const ui::Hwnd source = Child(0, 0, 50, 50);
    // A box of 68 by 80 at 100,100 puts (130,130) strictly inside it. A unit dropped on it ends
    // the drag without a discard.
    const ui::Hwnd trash = CreateTrashBoxWindow(world, owner, 1151, 100, 100, 68, 80);
    ASSERT_TRUE(trash);
    EXPECT_EQ(drag.FindDropTarget(130, 130), trash);  // it registers itself

    drag.BeginDrag(source, kDragUnit, 12);
    ui::SendMessage(trash, ui::WM_LBUTTONUP, 0, ui::MakeLParam(10, 10));
    EXPECT_TRUE(gDiscards.empty());
    EXPECT_EQ(drag.IsDragging(), 0);

    const std::uint16_t troop = 0x0123;
    // The bytes go in memory order, so 0x0123 arrives as 0x23 then 0x01 on a little-endian host.
    drag.SetDragPayload(&troop, sizeof troop);
    drag.BeginDrag(source, kDragTroop, 4);
    ui::SendMessage(trash, ui::WM_LBUTTONUP, 0, ui::MakeLParam(10, 10));
    ASSERT_EQ(gDiscards.size(), 1u);
    EXPECT_EQ(gDiscards[0], (std::vector<std::uint8_t>{0x23, 0x01}));

    drag.BeginDrag(source, kDragMember, 2);
    ui::SendMessage(trash, ui::WM_LBUTTONUP, 0, ui::MakeLParam(10, 10));
    ASSERT_EQ(gDiscards.size(), 2u);
    EXPECT_TRUE(gDiscards[1].empty());  // the payload went with the first delivery

    // A release over the trash box with no drag running changes nothing.
    ui::SendMessage(trash, ui::WM_LBUTTONUP, 0, ui::MakeLParam(10, 10));
    EXPECT_EQ(gDiscards.size(), 2u);
}

}  // namespace
}  // namespace zv::organize
