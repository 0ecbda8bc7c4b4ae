/*
 * Places and centres windows with SetWindowPos, and paints a window from a Dib. The button and
 * centring helpers read rectangles or system metrics, compute a top-left corner and move the
 * window; the centring helpers use CentreIn to force out-of-range coordinates to 0.
 * PaintWindowFromBitmap wraps PaintFromBitmap in a BeginPaint/EndPaint pair. PaintFromBitmap
 * copies the Dib's pixels under the dirty rectangle and fills any uncovered part with the
 * button-face colour. One process-wide atomic holds the raw handle value for the placement message
 * owner; Get returns a handle of 0 until Set is called.
 */
#include "framework/gui/WindowUtilities.h"

#include <algorithm>
#include <atomic>

#include "framework/gui/GdiHelpers.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/Window.h"

namespace zv::fw {

namespace {

// Serves both as the gap to the area's right and bottom edges and as the gap between the two
// buttons.
constexpr int kButtonMargin = 16;

// Holds only the handle's raw value, so a set and a get on different threads see whole values.
std::atomic<uint32_t> gPlacementOwner{0};

// Centring on an area: truncating division, out-of-range coordinates become 0.
int CentreIn(int area, int size) {
    // Example: area 1024 and size 300 give 362, while size 1100 gives -38, which becomes 0; a
    // negative size can push v to area or beyond, and that also becomes 0.
    const int v = (area - size) / 2;
    return (v < 0 || v >= area) ? 0 : v;
}

}  // namespace

void PlaceDialogButtons(ui::Hwnd dialog, int width, int height) {
    const ui::Hwnd next = ui::GetDlgItem(dialog, kNextButtonId);
    const ui::Hwnd back = ui::GetDlgItem(dialog, kBackButtonId);
    ui::Rect nextRect, backRect;
    // Without the Next button's rectangle neither button moves, because Back is placed relative to
    // Next's left edge.
    if (!ui::GetWindowRect(next, &nextRect)) return;
    // Example: width 400 and a 75-pixel-wide Next button give nextX 309.
    const int nextX = width - kButtonMargin - nextRect.Width();
    ui::SetWindowPos(next, ui::HWND_TOP, nextX, height - kButtonMargin - nextRect.Height(), 0, 0,
                     ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    if (!ui::GetWindowRect(back, &backRect)) return;
    // Puts Back's right edge 16 pixels left of Next's left edge (309 - 16 - 75 = 218 for a
    // 75-pixel-wide Back).
    ui::SetWindowPos(back, ui::HWND_TOP, nextX - kButtonMargin - backRect.Width(),
                     height - kButtonMargin - backRect.Height(), 0, 0,
                     ui::SWP_NOSIZE | ui::SWP_NOZORDER);
}

void CenterWindowOnScreen(ui::Hwnd window, int width, int height, uint32_t flags) {
    // Uses the full-screen client-area metrics, not the whole-screen ones that CenterWindowOnOwner
    // uses.
    const int x = CentreIn(ui::GetSystemMetrics(ui::SM_CXFULLSCREEN), width);
    const int y = CentreIn(ui::GetSystemMetrics(ui::SM_CYFULLSCREEN), height);
    ui::SetWindowPos(window, ui::HWND_TOP, x, y, width, height, flags);
}

void CenterWindowInParent(ui::Hwnd parent, ui::Hwnd child, int width, int height, uint32_t flags) {
    ui::Rect client;
    // When the parent's client rectangle cannot be read, the child is not moved.
    if (!ui::GetClientRect(parent, &client)) return;
    ui::SetWindowPos(child, ui::HWND_TOP, CentreIn(client.Width(), width),
                     CentreIn(client.Height(), height), width, height, flags);
}

void CenterWindowOnOwner(ui::Hwnd window) {
    ui::Rect self{};
    if (!ui::GetWindowRect(window, &self)) return;
    const int screenW = ui::GetSystemMetrics(ui::SM_CXSCREEN);
    const int screenH = ui::GetSystemMetrics(ui::SM_CYSCREEN);
    // The default area is the whole screen; it is replaced only by a visible, non-minimised
    // owner's window rectangle.
    ui::Rect area{0, 0, screenW, screenH};
    const ui::Hwnd owner = ui::GetParent(window);
    if (owner && ui::IsWindowVisible(owner) && !ui::IsIconic(owner)) ui::GetWindowRect(owner, &area);
    // The upper bound is at least 0, because std::clamp needs lo <= hi; a window wider than the
    // screen therefore lands at 0. Example: screen 1024, owner at left 900 and 400 wide, self 300
    // wide gives 950, which is clamped to 724.
    const int x = std::clamp(area.left + (area.Width() - self.Width()) / 2, 0, std::max(0, screenW - self.Width()));
    const int y = std::clamp(area.top + (area.Height() - self.Height()) / 2, 0, std::max(0, screenH - self.Height()));
    // Only the position changes: the size and z-order are kept and the window is not activated.
    ui::SetWindowPos(window, ui::Hwnd{}, x, y, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

void PaintWindowFromBitmap(ui::Hwnd window, Dib* bitmap) {
    ui::PaintStruct ps;
    ui::Canvas* dc = ui::BeginPaint(window, &ps);
    // EndPaint follows even when no canvas came back, so the BeginPaint/EndPaint pair stays
    // matched.
    if (dc != nullptr) PaintFromBitmap(*dc, ps.rcPaint, bitmap);
    ui::EndPaint(window, &ps);
}

void PaintFromBitmap(ui::Canvas& canvas, const ui::Rect& dirty, Dib* bitmap) {
    if (bitmap == nullptr) return;
    const ui::Rect picture{0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
    // Only the part of the dirty rectangle that lies on the picture is copied, at the same
    // coordinates in both.
    const ui::Rect shown = dirty.Intersect(picture);
    if (!shown.IsEmpty()) {
        canvas.BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), CanvasOnDib(bitmap), shown.left,
                      shown.top, ui::SRCCOPY);
    }
    // A window larger than its picture (one that fills a tab's page, say) shows the face colour
    // beyond it, not whatever lay there before.
    const ui::ColorRef face = ui::GetSysColor(ui::COLOR_BTNFACE);
    // The right strip spans the dirty rectangle's full height. The lower strip stops at the
    // picture's right edge, so the lower-right corner is filled only once. Example: a 200x100
    // picture and dirty 0,0,300,150 give right 200..300 x 0..150 and below 0..200 x 100..150.
    const ui::Rect right{std::max(dirty.left, picture.right), dirty.top, dirty.right, dirty.bottom};
    const ui::Rect below{dirty.left, std::max(dirty.top, picture.bottom), std::min(dirty.right, picture.right),
                         dirty.bottom};
    if (!right.IsEmpty()) canvas.FillSolid(right, face);
    if (!below.IsEmpty()) canvas.FillSolid(below, face);
}

void SetPlacementMessageOwner(ui::Hwnd window) {
    gPlacementOwner.store(window.value);
}

ui::Hwnd GetPlacementMessageOwner() {
    return ui::Hwnd{gPlacementOwner.load()};
}

}  // namespace zv::fw
