/*
 * Draws text, lines and boxes for the game's windows, either on a given canvas or on a Dib through
 * a canvas made over its pixels. Each text helper builds a fixed-pitch Japanese font and selects
 * it, with a transparent background and the text colour, for one call only; afterwards the old
 * state is restored. Pens are handled the same way. The shadowed forms draw the element in the
 * shadow colour at each shadow offset first and the element itself last, on top. Inclusive corners
 * are turned into the exclusive ones the canvas calls take.
 */
#include "framework/gui/GdiHelpers.h"

#include <climits>
#include <string_view>

namespace zv::fw {

namespace {

// Selects a state for the length of one helper and puts the old one back.
class TextState {
  public:
    // Swaps in the font, the transparent background mode and the colour, keeping the old values;
    // the destructor puts them back in the opposite order.
    TextState(ui::Canvas& dc, const ui::Font& font, ui::ColorRef color)
        : dc_(dc),
          oldFont_(dc.SelectFont(font)),
          oldMode_(dc.SetBkMode(ui::TRANSPARENT)),
          oldColor_(dc.SetTextColor(color)) {}
    ~TextState() {
        dc_.SetTextColor(oldColor_);
        dc_.SetBkMode(oldMode_);
        dc_.SelectFont(oldFont_);
    }
    TextState(const TextState&) = delete;
    TextState& operator=(const TextState&) = delete;

  private:
    ui::Canvas& dc_;
    ui::Font oldFont_;
    int oldMode_;
    ui::ColorRef oldColor_;
};

class PenState {
  public:
    // The same pattern for a pen: the previous pen goes back when the helper returns.
    PenState(ui::Canvas& dc, const ui::Pen& pen) : dc_(dc), old_(dc.SelectPen(pen)) {}
    ~PenState() { dc_.SelectPen(old_); }
    PenState(const PenState&) = delete;
    PenState& operator=(const PenState&) = delete;

  private:
    ui::Canvas& dc_;
    ui::Pen old_;
};

// The exclusive corner behind an inclusive one; the largest coordinate stays where it is
// instead of overflowing.
int PastCorner(int v) {
    // A right edge of 10 becomes 11, so pixel 10 is painted. INT_MAX stays INT_MAX, since adding 1
    // would overflow.
    return v == INT_MAX ? v : v + 1;
}

// A coordinate moved by a shadow offset, held at the largest coordinate.
int PlusOffset(int v, int d) {
    // The comparison comes before the addition, so nothing overflows. With d of 1, INT_MAX stays
    // INT_MAX while 5 becomes 6. The shadow offsets passed here are 0 or 1.
    return v > INT_MAX - d ? INT_MAX : v + d;
}

template <typename Draw>
void OnDib(Dib* dib, Draw draw) {
    // With a null Dib, or one with no valid surface, there is nothing to draw on and the drawing
    // is skipped. The canvas lives only for this one call.
    if (dib == nullptr) return;
    ui::Canvas canvas = CanvasOnDib(dib);
    if (!canvas.IsValid()) return;
    draw(&canvas);
}

}  // namespace

ui::Font CreateJapaneseFont(int size, int faceFlag, int bold) {
    ui::FontSpec spec;
    spec.height = -size;
    spec.weight = bold ? ui::FW_BOLD : ui::FW_NORMAL;
    if (faceFlag != 0) {
        spec.pitchAndFamily = ui::FIXED_PITCH | ui::FF_MODERN;
        spec.faceName = "ＭＳ ゴシック";
    } else {
        spec.pitchAndFamily = ui::FIXED_PITCH | ui::FF_ROMAN;
        spec.faceName = "ＭＳ 明朝";
    }
    return ui::Font(spec);
}

ui::Canvas CanvasOnDib(Dib* dib) {
    if (dib == nullptr) return ui::Canvas();
    const ui::IndexedSurface s = dib->GetBitmapHandle();
    // A Dib without a valid surface yields a default, invalid canvas, which OnDib checks for.
    return s.IsValid() ? ui::Canvas(s) : ui::Canvas();
}

void DrawTextWithFont(ui::Canvas* dc, int x, int y, const char* text, int size, int faceFlag,
                      ui::ColorRef color, ui::TextEncoding encoding) {
    if (dc == nullptr || text == nullptr) return;
    // The state lasts to the end of the function. The text is drawn with the new font and colour,
    // and the caller's canvas is left as it was.
    TextState state(*dc, CreateJapaneseFont(size, faceFlag, 0), color);
    dc->TextOut(x, y, std::string_view(text), encoding);
}

void DrawTextOnDib(ui::Hwnd, Dib* dib, int x, int y, const char* text, int size, int faceFlag,
                   ui::ColorRef color, ui::TextEncoding encoding) {
    OnDib(dib, [&](ui::Canvas* dc) {
        DrawTextWithFont(dc, x, y, text, size, faceFlag, color, encoding);
    });
}

void DrawTextPlain(ui::Canvas* dc, ui::Rect rect, const char* text, int size, int faceFlag,
                   ui::ColorRef color, uint32_t format, ui::TextEncoding encoding) {
    if (dc == nullptr || text == nullptr) return;
    TextState state(*dc, CreateJapaneseFont(size, faceFlag, 0), color);
    // The texts are the game's (names people typed among them), never a control's label: an "&"
    // is drawn as it is.
    dc->DrawText(std::string_view(text), rect,
                 format | ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX, encoding);
}

void DrawTextShadowed(ui::Canvas* dc, ui::Rect rect, const char* text, int size, int faceFlag,
                      ui::ColorRef color, uint32_t format, ui::TextEncoding encoding) {
    if (dc == nullptr || text == nullptr) return;
    // Shadows are drawn first, in offset order, and then the text on top. With the offsets (1,0),
    // (0,1) and (1,1), the shadow fills the pixels to the right of, below and diagonally below
    // each stroke.
    for (const ui::Point& d : kShadowOffsets) {
        DrawTextPlain(dc,
                      {PlusOffset(rect.left, d.x), PlusOffset(rect.top, d.y),
                       PlusOffset(rect.right, d.x), PlusOffset(rect.bottom, d.y)},
                      text, size, faceFlag, kShadowColor, format, encoding);
    }
    DrawTextPlain(dc, rect, text, size, faceFlag, color, format, encoding);
}

void DrawTextPlainOnDib(ui::Hwnd, Dib* dib, ui::Rect rect, const char* text, int size, int faceFlag,
                        ui::ColorRef color, uint32_t format, ui::TextEncoding encoding) {
    OnDib(dib, [&](ui::Canvas* dc) {
        DrawTextPlain(dc, rect, text, size, faceFlag, color, format, encoding);
    });
}

void DrawTextShadowedOnDib(ui::Hwnd, Dib* dib, ui::Rect rect, const char* text, int size,
                           int faceFlag, ui::ColorRef color, uint32_t format,
                           ui::TextEncoding encoding) {
    OnDib(dib, [&](ui::Canvas* dc) {
        DrawTextShadowed(dc, rect, text, size, faceFlag, color, format, encoding);
    });
}

void DrawPolyline(ui::Canvas* dc, int x1, int y1, int x2, int y2, int penStyle, int penWidth,
                  ui::ColorRef color) {
    if (dc == nullptr) return;
    PenState pen(*dc, ui::Pen{penStyle, penWidth, color});
    const ui::Point pts[2] = {{x1, y1}, {x2, y2}};
    dc->Polyline(pts);
}

void DrawPolyline2(ui::Canvas* dc, int x1, int y1, int x2, int y2, int penStyle, int penWidth,
                   ui::ColorRef color) {
    // Each pass selects and restores its own pen. A null dc is caught inside each DrawPolyline
    // call.
    for (const ui::Point& d : kShadowOffsets) {
        DrawPolyline(dc, PlusOffset(x1, d.x), PlusOffset(y1, d.y), PlusOffset(x2, d.x),
                     PlusOffset(y2, d.y), penStyle, penWidth, kShadowColor);
    }
    DrawPolyline(dc, x1, y1, x2, y2, penStyle, penWidth, color);
}

void DrawLineOnDib(ui::Hwnd, Dib* dib, int x1, int y1, int x2, int y2, int penStyle, int penWidth,
                   ui::ColorRef color) {
    OnDib(dib,
          [&](ui::Canvas* dc) { DrawPolyline(dc, x1, y1, x2, y2, penStyle, penWidth, color); });
}

void DrawPolylineOnDib(ui::Hwnd, Dib* dib, int x1, int y1, int x2, int y2, int penStyle,
                       int penWidth, ui::ColorRef color) {
    OnDib(dib,
          [&](ui::Canvas* dc) { DrawPolyline2(dc, x1, y1, x2, y2, penStyle, penWidth, color); });
}

void FrameRectColor(ui::Canvas* dc, int left, int top, int right, int bottom, ui::ColorRef color) {
    if (dc == nullptr) return;
    // The canvas frame takes exclusive corners. Here left 0 and right 9 frame columns 0 to 9,
    // inclusive.
    dc->FrameRect({left, top, PastCorner(right), PastCorner(bottom)}, ui::Brush::SolidColor(color));
}

void FrameRectColorOnDib(ui::Hwnd, Dib* dib, int left, int top, int right, int bottom,
                         ui::ColorRef color) {
    OnDib(dib, [&](ui::Canvas* dc) { FrameRectColor(dc, left, top, right, bottom, color); });
}

void DrawRaisedFrameOnDib(ui::Hwnd, Dib* dib, int left, int top, int right, int bottom,
                          ui::ColorRef color) {
    OnDib(dib, [&](ui::Canvas* dc) {
        // The shadow frames are drawn first, then the coloured frame over them.
        for (const ui::Point& d : kShadowOffsets) {
            FrameRectColor(dc, PlusOffset(left, d.x), PlusOffset(top, d.y), PlusOffset(right, d.x),
                           PlusOffset(bottom, d.y), kShadowColor);
        }
        FrameRectColor(dc, left, top, right, bottom, color);
    });
}

void FillRectColorDC(ui::Canvas* dc, int left, int top, int right, int bottom, ui::ColorRef color) {
    if (dc == nullptr) return;
    // This uses the same conversion as FrameRectColor, so the fill also covers the right and
    // bottom pixels.
    dc->FillRect({left, top, PastCorner(right), PastCorner(bottom)}, ui::Brush::SolidColor(color));
}

void FillRectColor(ui::Hwnd, Dib* dib, int left, int top, int right, int bottom,
                   ui::ColorRef color) {
    OnDib(dib, [&](ui::Canvas* dc) { FillRectColorDC(dc, left, top, right, bottom, color); });
}

}  // namespace zv::fw
