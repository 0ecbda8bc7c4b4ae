/*
 * Implements the 5-6-5 pixel buffer's drawing: rectangle copies, nearest-pixel stretches and fills
 * work directly on the word array, refuse any rectangle not wholly inside its surface, and grow
 * the changed rectangle that TakeChanged hands out and resets. Drawing through a canvas goes
 * through a 32-bit shadow. GetCanvas converts the words into the shadow and builds the canvas over
 * it. ReleaseCanvas converts the whole shadow back and frees it, so words written directly between
 * the two calls are overwritten. The write-back goes through Set, so it marks the whole surface
 * changed.
 */
#include "framework/media/Surface16.h"

#include <algorithm>

namespace zv::fw {

// Negative sizes become zero. The changed rectangle starts as the whole surface, so the first
// TakeChanged reports all of a new picture.
Surface16::Surface16(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(std::size_t(width_) * std::size_t(height_), 0),
      changed_(Bounds()) {}

void Surface16::MarkChanged(const ui::Rect& r) {
    // Marks are clipped first, so one wholly outside changes nothing. For example, {-5, 5, 3, 30}
    // on a 20 by 10 surface becomes {0, 5, 3, 10}.
    const ui::Rect c = r.Intersect(Bounds());
    if (c.IsEmpty()) return;
    // Starting from kNothingChanged, the first union gives c itself, because min and max always
    // pick c's sides.
    changed_ = {std::min(changed_.left, c.left), std::min(changed_.top, c.top),
                std::max(changed_.right, c.right), std::max(changed_.bottom, c.bottom)};
}

ui::Rect Surface16::TakeChanged() {
    const ui::Rect r = Changed();
    changed_ = kNothingChanged;
    return r;
}

namespace {
// Empty rectangles are refused, and nothing is clipped: a rectangle even one pixel outside makes
// the caller return false without drawing.
bool Inside(const ui::Rect& r, const ui::Rect& bounds) {
    return !r.IsEmpty() && r.left >= bounds.left && r.top >= bounds.top &&
           r.right <= bounds.right && r.bottom <= bounds.bottom;
}
}  // namespace

bool Surface16::CopyFrom(const Surface16& src, const ui::Rect& s, int x, int y,
                         const uint16_t* key) {
    // The destination has the source's size, placed with its top left corner at (x, y).
    ui::Rect d{x, y, x + s.Width(), y + s.Height()};
    if (!Inside(s, src.Bounds()) || !Inside(d, Bounds())) return false;
    int w = s.Width(), h = s.Height();
    // Rows in an order that reads each source row before it is overwritten.
    bool upward = &src == this && y > s.top;
    // Each row is read whole into this buffer before any of it is written, so sideways overlap
    // within a row is harmless.
    std::vector<uint16_t> row(static_cast<std::size_t>(w));
    for (int i = 0; i < h; ++i) {
        // When copying downward within one surface, the last row goes first. For rows 0 to 3
        // copied to y = 1, going top down would overwrite row 1 before it was read.
        int r = upward ? h - 1 - i : i;
        const uint16_t* from = &src.pixels_[std::size_t(s.top + r) * src.width_ + s.left];
        std::copy(from, from + w, row.begin());
        uint16_t* to = &pixels_[std::size_t(y + r) * width_ + x];
        if (key) {
            for (int c = 0; c < w; ++c) {
                if (row[c] != *key) to[c] = row[c];
            }
        } else {
            std::copy(row.begin(), row.end(), to);
        }
    }
    // The whole destination is marked, including pixels skipped because they equal the key.
    MarkChanged(d);
    return true;
}

bool Surface16::StretchFrom(const Surface16& src, const ui::Rect& s, const ui::Rect& d,
                            const uint16_t* key) {
    if (!Inside(s, src.Bounds()) || !Inside(d, Bounds())) return false;
    // An equal-size stretch is an exact copy, and CopyFrom also handles overlap within one
    // surface.
    if (s.Width() == d.Width() && s.Height() == d.Height())
        return CopyFrom(src, s, d.left, d.top, key);
    std::vector<uint16_t> copy(src.pixels_);  // the source may be this surface
    for (int y = 0; y < d.Height(); ++y) {
        // Floor mapping picks the nearest source row. A 2-row source on 4 rows gives source rows
        // 0, 0, 1, 1. The 64-bit product avoids overflow on large sizes.
        int sy = s.top + int(int64_t(y) * s.Height() / d.Height());
        for (int x = 0; x < d.Width(); ++x) {
            int sx = s.left + int(int64_t(x) * s.Width() / d.Width());
            uint16_t p = copy[std::size_t(sy) * src.width_ + sx];
            // Set marks each written pixel, so with a key the changed rectangle grows only over
            // pixels actually drawn.
            if (!key || p != *key) Set(d.left + x, d.top + y, p);
        }
    }
    return true;
}

bool Surface16::Fill(const ui::Rect& r, uint16_t value) {
    if (!Inside(r, Bounds())) return false;
    for (int y = r.top; y < r.bottom; ++y) {
        // Rows are separate in memory, so each row is filled separately.
        std::fill_n(&pixels_[std::size_t(y) * width_ + r.left], r.Width(), value);
    }
    MarkChanged(r);
    return true;
}

void Surface16::ToPixels32(ui::Surface32 t) const {
    // Only the overlap of the two sizes is converted, and the rest of the target is left as it
    // was.
    int w = std::min(width_, t.width), h = std::min(height_, t.height);
    if (w <= 0) return;
    for (int y = 0; y < h; ++y) {
        const uint16_t* in = &pixels_[std::size_t(y) * width_];
        uint32_t* out = t.Row(y);
        for (int x = 0; x < w; ++x) out[x] = Pixel565To32(in[x]);
    }
}

void Surface16::ToPixels32(ui::Surface32 t, const ui::Rect& from) const {
    const ui::Rect r = from.Intersect(Bounds());
    const int w = std::min(r.Width(), t.width), h = std::min(r.Height(), t.height);
    for (int y = 0; y < h; ++y) {
        const uint16_t* in = &pixels_[std::size_t(r.top + y) * width_ + r.left];
        uint32_t* out = t.Row(y);
        for (int x = 0; x < w; ++x) out[x] = Pixel565To32(in[x]);
    }
}

void Surface16::FromPixels32(const ui::Surface32& s) {
    int w = std::min(width_, s.width), h = std::min(height_, s.height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) Set(x, y, Pixel32To565(s.Row(y)[x]));
    }
}

ui::Canvas* Surface16::GetCanvas() {
    if (canvas_) return canvas_.get();
    // A surface with no pixels gets no canvas. A second call returns the same canvas without
    // converting again.
    if (width_ == 0 || height_ == 0) return nullptr;
    shadow_.Resize(width_, height_);
    ToPixels32(shadow_.View());
    canvas_ = std::make_unique<ui::Canvas>(shadow_.View());
    return canvas_.get();
}

void Surface16::ReleaseCanvas() {
    if (!canvas_) return;
    // The canvas is destroyed before its shadow is read back.
    canvas_.reset();
    FromPixels32(shadow_.View());
    shadow_.Resize(0, 0);
}

}  // namespace zv::fw
