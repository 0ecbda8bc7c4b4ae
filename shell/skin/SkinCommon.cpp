/*
 * Holds what the skinned controls share: the flag query the pack strip consults, the map from a
 * control id to a tile of the button bitmaps, registration of every skinned window class, and the
 * detail helpers for surfaces, background copies, repainting and owner-drawn child buttons. The
 * flag query is kept in the current shell world, and with none set the flag reads as 1. A child
 * button's drawing runs DrawChildButton, then DrawSkinButton, which picks its tile through
 * SkinFaceIndex and draws it with DrawBitmapButton.
 */
#include "shell/skin/SkinCommon.h"

#include "framework/ProcessState.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/CanvasConstants.h"
#include "shell/ButtonBitmaps.h"
#include "shell/Palettes.h"
#include "shell/ShellWorld.h"

namespace zv::shell::skin {

// Replaces the query for the current shell world only; storing nullptr brings back the default
// answer of 1.
void SetTroopInfoExtraFlagQuery(TroopInfoExtraFlagQuery query) {
    CurrentShellWorld().extraFlagQuery.store(query);
}

int GetTroopInfoExtraFlag() {
    const TroopInfoExtraFlagQuery q = CurrentShellWorld().extraFlagQuery.load();
    return q ? q() : 1;
}

// Scroll, bar and combo ids map to faces 4 to 8, ids 10607 to 10610 map to 0 to 3, and land button
// k maps to 9 + k (the third, k 2, gives 11); any other id gives -1.
int SkinFaceIndex(int id) {
    switch (id) {
        case kIdBarLeft: return 4;
        case kIdBarRight: return 5;
        case kIdScrollUp: return 6;
        case kIdScrollDown: return 7;
        case kIdComboDrop: return 8;
        default: break;
    }
    if (id >= 10607 && id <= 10610) return id - 10607;
    if (id >= kIdFirstLandButton && id < kIdFirstLandButton + kLandButtonCount) {
        return 9 + (id - kIdFirstLandButton);
    }
    return -1;
}

// A null item or one that is not a button draws nothing and returns 0; otherwise the result is
// DrawBitmapButton's, with face -1 for an unknown id.
int DrawSkinButton(ui::Hwnd control, int controlId, const ui::DrawItemStruct* item,
                   fw::Dib* background) {
    if (item == nullptr || item->ctlType != ui::ODT_BUTTON) return 0;
    return DrawBitmapButton(control, item, background, SkinFaceIndex(controlId));
}

// Every registration runs even after one fails, and the bitwise and leaves 1 only when all eight
// succeed.
int RegisterSkinControls(void* instance) {
    int ok = 1;
    ok &= RegisterPackButtonCtlWindow(instance) != 0;
    ok &= RegisterLandButtonCtlWindow(instance) != 0;
    ok &= RegisterBackButtonWIndow(instance) != 0;
    ok &= RegisterNextButtonWIndow(instance) != 0;
    ok &= RegisterScrollCtlWindow(instance) != 0;
    ok &= RegisterListBoxWindow(instance) != 0;
    ok &= RegisterVScrollBarWindow(instance) != 0;
    ok &= RegisterComboBoxWindow(instance) != 0;
    return ok;
}

namespace detail {

ui::Size ClientSize(ui::Hwnd window) {
    ui::Rect r{};
    ui::GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

std::unique_ptr<fw::Dib> MakeSurface(ui::Hwnd window) {
    const ui::Size s = ClientSize(window);
    return MakeSurface(window, s.cx, s.cy);
}

std::unique_ptr<fw::Dib> MakeSurface(ui::Hwnd window, int width, int height) {
    // A zero or negative client size becomes 1, so a window with an empty client still gets a
    // picture to draw into.
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    return fw::Dib::CreateBlank(window, width, height, GetPaletteTableA());
}

// The window's client origin goes through screen coordinates into the ancestor's client
// coordinates. A control whose client starts at (30, 40) in the ancestor takes the picture's
// rectangle from (30, 40). Nothing is copied when either picture is null.
void CopyBackgroundFrom(ui::Hwnd window, ui::Hwnd ancestor, fw::Dib* picture, fw::Dib* into) {
    if (picture == nullptr || into == nullptr) return;
    ui::Point p{0, 0};
    ui::ClientToScreen(window, &p);
    ui::ScreenToClient(ancestor, &p);
    const ui::Size s = ClientSize(window);
    fw::HvDIBitBltOpaque(into, 0, 0, s.cx, s.cy, picture, p.x, p.y);
}

// The brush is static, so the address handed back stays valid after the call returns.
ui::LResult NullBrushAnswer() {
    static const ui::Brush kNull = ui::StockBrush(ui::NULL_BRUSH);
    return reinterpret_cast<ui::LResult>(&kNull);
}

void InvalidateAndUpdate(ui::Hwnd window) {
    // The rectangle is not erased, because OnPaint covers it from the work picture. UpdateWindow
    // then paints at once instead of waiting for the next paint pass.
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
}

int ControlId(ui::Hwnd window) { return ui::GetWindowLong(window, ui::GWL_ID); }

ui::LResult DrawChildButton(ui::Hwnd control, const ui::DrawItemStruct* item, bool enabled,
                            fw::Dib* work) {
    // Returns 1 on every path, null item included, so WM_DRAWITEM always counts as handled.
    if (item == nullptr) return 1;
    ui::DrawItemStruct copy = *item;
    if (!enabled) {
        copy.itemState &= ~ui::ODS_SELECTED;
        copy.itemState |= ui::ODS_DISABLED;
    }
    DrawSkinButton(control, int(copy.ctlId), &copy, work);
    return 1;
}

std::string ToSjis(const char* utf8) {
    return core::Utf8ToSjis(utf8);
}

}  // namespace detail
}  // namespace zv::shell::skin
