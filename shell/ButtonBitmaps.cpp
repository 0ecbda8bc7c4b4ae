/*
 * Loads the two button sheets into the shell world's shared button state, keeps a table of face
 * rectangles in those sheets, and paints owner-drawn buttons from them. DrawBitmapButton stores
 * the face index in the shared currentIndex and then calls DrawButtonFace, which reads that index
 * back. Any direct call to DrawButtonFace therefore draws whatever face was stored last. A face is
 * painted by copying the background under the button into a work bitmap, overlaying the face's row
 * for the button state, blitting the result and centring the caption on it.
 */
#include "shell/ButtonBitmaps.h"

#include <memory>
#include <new>

#include "framework/gui/GdiHelpers.h"
#include "platform/ui/CanvasConstants.h"
#include "platform/ui/Window.h"
#include "shell/Palettes.h"
#include "shell/ShellWorld.h"

namespace zv::shell {

namespace {

ButtonSheets& Sheets() { return CurrentShellWorld().buttons; }

// Faces 9 to 29 are 16-pixel cells in one row at y 108, so face 10 is {152,108,167,123}. Faces 33
// to 46 are 36-pixel cells at y 0, so face 34 is {36,0,71,19}.
std::array<ButtonFace, kButtonFaceCount> MakeFaceTable() {
    std::array<ButtonFace, kButtonFaceCount> t{};
    const ButtonFace first[] = {{164, 0, 199, 15}, {200, 0, 235, 15}, {236, 0, 271, 15},
                                {272, 0, 307, 15}, {356, 0, 371, 15}, {372, 0, 387, 15},
                                {324, 0, 339, 15}, {340, 0, 355, 15}, {308, 0, 323, 15}};
    for (int i = 0; i < 9; ++i) t[i] = first[i];
    for (int i = 9; i <= 29; ++i) {
        const int left = 136 + 16 * (i - 9);
        t[i] = {left, 108, left + 15, 123};
    }
    t[30] = {0, 148, 47, 171};
    t[31] = {0, 108, 19, 127};
    t[32] = {20, 108, 39, 127};
    for (int i = 33; i <= 46; ++i) {
        const int left = 36 * (i - 33);
        t[i] = {left, 0, left + 35, 19};
    }
    t[47] = {216, 0, 251, 19};
    return t;
}

// Indices below kFirstPanelFace read sheet g and the rest read sheet p. Either test fails while
// its sheet is unloaded, so that face gets palette C and no overlay.
bool UsesSheetG(const ButtonSheets& sheets, int index) {
    return sheets.g && index >= 0 && index < kFirstPanelFace;
}
bool UsesSheetP(const ButtonSheets& sheets, int index) {
    return sheets.p && index >= kFirstPanelFace && index < kButtonFaceCount;
}

}  // namespace

const std::array<ButtonFace, kButtonFaceCount>& ButtonFaceTable() {
    static const std::array<ButtonFace, kButtonFaceCount> kTable = MakeFaceTable();
    return kTable;
}

int InitButtonBitmaps() { return LoadButtonBitmaps() ? 1 : 0; }

// Only the allocation of each object is checked. If p fails, g stays loaded and 0 is returned.
int LoadButtonBitmaps() {
    ButtonSheets& sheets = Sheets();
    sheets.g.reset(new (std::nothrow) fw::Dib("Btn_gun.bmp"));
    if (!sheets.g) return 0;
    sheets.p.reset(new (std::nothrow) fw::Dib("Btn_pnl.bmp"));
    if (!sheets.p) return 0;
    return 1;
}

void FreeButtonBitmaps() {
    ButtonSheets& sheets = Sheets();
    sheets.g.reset();
    sheets.p.reset();
}

fw::Dib* GetButtonSheetG() { return Sheets().g.get(); }
fw::Dib* GetButtonSheetP() { return Sheets().p.get(); }
int GetCurrentButtonIndex() { return Sheets().currentIndex; }

void DoNothing() {}

int DrawBitmapButton(ui::Hwnd parent, const ui::DrawItemStruct* item, fw::Dib* background,
                     int index) {
    if (item == nullptr || item->ctlType != ui::ODT_BUTTON) return 0;
    ui::Point at{item->rcItem.left, item->rcItem.top};
    ui::MapWindowPoints(item->hwndItem, parent, &at, 1);
    Sheets().currentIndex = index;
    int state = 0;
    // A disabled state (2) wins over a pressed one (1).
    if (item->itemState & ui::ODS_DISABLED) {
        state = 2;
    } else if (item->itemState & ui::ODS_SELECTED) {
        state = 1;
    }
    return DrawButtonFace(item->hwndItem, item->hdc, at.x, at.y, item->rcItem, background, state);
}

int DrawButtonFace(ui::Hwnd button, ui::Canvas* dc, int x, int y, const ui::Rect& item,
                   fw::Dib* background, int state) {
    const ButtonSheets& sheets = Sheets();
    const int index = sheets.currentIndex;
    const bool sheetG = UsesSheetG(sheets, index);
    const bool sheetP = UsesSheetP(sheets, index);
    const ui::RgbQuad* table = sheetG   ? GetPaletteTableA()
                               : sheetP ? GetPaletteTableB()
                                        : GetPaletteTableC();
    // The work bitmap is sized from right and bottom alone, so it spans from the item's origin.
    const int width = item.right;
    const int height = item.bottom;
    if (width <= 0 || height <= 0) return 0;
    auto work = fw::Dib::CreateBlank(button, width, height, table);
    fw::HvDIBitBlt(work.get(), 0, 0, width, height, background, x, y, 0xFF);
    fw::Dib* sheet = sheetG ? sheets.g.get() : sheetP ? sheets.p.get() : nullptr;
    if (sheet) {
        const int h = item.bottom - item.top;
        const int w = item.right - item.left;
        const ButtonFace& face = ButtonFaceTable()[index];
        // The states' rows are stacked under each face: a 16-high button pressed on face 9 reads
        // from y 124.
        fw::HvDIBitBlt(work.get(), 0, 0, w, h, sheet, face.left, face.top + state * h, 0);
    }
    std::string text = ui::GetWindowText(button);
    if (text.size() > 80) text.resize(80);
    // A null canvas still builds the work bitmap and reports success.
    if (dc == nullptr) return 1;
    dc->SetBkMode(ui::TRANSPARENT);
    dc->SetTextColor(ui::Rgb(255, 255, 255));
    const ui::Canvas memory = fw::CanvasOnDib(work.get());
    dc->BitBlt(item.left, item.top, width, height, memory, 0, 0, ui::SRCCOPY);
    ui::Rect r = item;
    // A pressed caption moves 2 right and, through the vertical centring, 1 down.
    if (state == 1) {
        r.left += 2;
        r.bottom += 2;
    }
    if (!text.empty()) {
        const auto* font = reinterpret_cast<const ui::Font*>(ui::SendMessage(button, ui::WM_GETFONT, 0, 0));
        ui::Font previous;
        if (font) previous = dc->SelectFont(*font);
        dc->DrawText(text, r, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
        if (font) dc->SelectFont(previous);
    }
    return 1;
}

}  // namespace zv::shell
