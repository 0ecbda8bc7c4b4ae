/*
 * Software drawing on 16-bit surfaces: raster-op copies, colour-keyed, mirrored, masked and
 * stretched copies, rectangle fills, lines and circles. Every routine keeps its writes inside the
 * caller's clip rectangle intersected with the destination bounds. The straight rectangle copies
 * clip once through ClipCopy, walk rows of the raw pixel arrays and mark the touched area changed.
 * The other routines test each pixel. The copies return the number of pixels written, 0 when
 * nothing survives clipping.
 */
#include "saver/Sprites.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zv::saver {

namespace {

// Clips the destination rectangle to clip and dst, moving the source corner with it.
bool ClipCopy(const fw::Surface16& dst, int& x, int& y, int& w, int& h, int& sx, int& sy, int srcW,
              int srcH, const ui::Rect& clip) {
    // Example: x = -5, w = 20, sx = 0 with limit left 0 gives cut 5, so x = 0, w = 15, sx = 5. The
    // source corner moves as far as the destination, keeping the picture aligned.
    const ui::Rect limit{std::max(0, clip.left), std::max(0, clip.top),
                         std::min(dst.Width(), clip.right), std::min(dst.Height(), clip.bottom)};
    // Keep the source inside its picture first.
    if (sx < 0) x -= sx, w += sx, sx = 0;
    if (sx + w > srcW) w = srcW - sx;
    if (sy < 0) y -= sy, h += sy, sy = 0;
    if (sy + h > srcH) h = srcH - sy;
    if (x < limit.left) {
        const int cut = limit.left - x;
        x += cut, w -= cut, sx += cut;
    }
    if (x + w > limit.right) {
        const int cut = x + w - limit.right;
        w -= cut;
    }
    if (y < limit.top) {
        const int cut = limit.top - y;
        y += cut, h -= cut, sy += cut;
    }
    if (y + h > limit.bottom) h = limit.bottom - y;
    // Widths and heights may go to zero or below during the cuts; only this final test rejects
    // them.
    return w > 0 && h > 0;
}

// Plots one pixel for lines and circles, combined with the existing pixel by rop. Points outside
// the clip or the surface are dropped.
void Plot(fw::Surface16& dst, int x, int y, uint16_t value, Rop rop, const ui::Rect& clip) {
    if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
    if (x < 0 || y < 0 || x >= dst.Width() || y >= dst.Height()) return;
    dst.Set(x, y, Combine(rop, dst.At(x, y), value));
}

// d[i] = rop(d[i], word(i)) for the n words of a row, in order (a copy within one surface keeps
// the result of a word by word copy).
template <typename Word>
void CombineRow(uint16_t* d, int n, Rop rop, Word word) {
    // The switch sits outside the loops, giving each rop its own tight loop; a rop outside the
    // four cases leaves the row untouched.
    switch (rop) {
        case Rop::Copy:
            for (int i = 0; i < n; ++i) d[i] = word(i);
            return;
        case Rop::And:
            for (int i = 0; i < n; ++i) d[i] = uint16_t(d[i] & word(i));
            return;
        case Rop::Paint:
            for (int i = 0; i < n; ++i) d[i] = uint16_t(d[i] | word(i));
            return;
        case Rop::Invert:
            for (int i = 0; i < n; ++i) d[i] = uint16_t(d[i] ^ word(i));
            return;
    }
}

}  // namespace

// Builds a row-major mask that is 1 exactly where the source pixel equals kWhite565 and 0
// elsewhere.
MonoBitmap MakeMonoFromWhite(const fw::Surface16& src) {
    MonoBitmap m;
    m.width = src.Width();
    m.height = src.Height();
    m.bits.resize(std::size_t(m.width) * m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            m.bits[std::size_t(y) * m.width + x] = src.At(x, y) == kWhite565 ? 1 : 0;
    return m;
}

// Invert applied twice with the same src restores dst, which the circle code relies on by plotting
// each point once.
uint16_t Combine(Rop rop, uint16_t dst, uint16_t src) {
    switch (rop) {
        case Rop::Copy: return src;
        case Rop::And: return uint16_t(dst & src);
        case Rop::Paint: return uint16_t(dst | src);
        case Rop::Invert: return uint16_t(dst ^ src);
    }
    return dst;
}

int BltRop(fw::Surface16& dst, int x, int y, int w, int h, const fw::Surface16& src, int sx,
           int sy, Rop rop, const ui::Rect& clip) {
    if (!ClipCopy(dst, x, y, w, h, sx, sy, src.Width(), src.Height(), clip)) return 0;
    // Row by row through the pixel arrays: the scenes copy whole screens each tick. A plain copy
    // from another picture is a block copy; within one picture it stays word by word.
    const bool block = rop == Rop::Copy && &dst != &src;
    // memcpy is used only between different surfaces, since its behaviour on overlapping ranges is
    // undefined.
    for (int j = 0; j < h; ++j) {
        uint16_t* d = dst.Pixels() + std::size_t(y + j) * dst.Width() + x;
        const uint16_t* p = src.Pixels() + std::size_t(sy + j) * src.Width() + sx;
        if (block)
            std::memcpy(d, p, std::size_t(w) * sizeof(uint16_t));
        else
            CombineRow(d, w, rop, [p](int i) { return p[i]; });
    }
    dst.MarkChanged({x, y, x + w, y + h});
    // Counts every clipped pixel, including those the rop leaves unchanged.
    return w * h;
}

// Copies only non-zero source words, so 0 is the transparent colour. The count and the changed
// area cover copied words only: a row 0, 5, 0 placed at x = 10 writes one pixel and marks {10, y,
// 11, y + 1}.
int BltKeyed(fw::Surface16& dst, int x, int y, int w, int h, const fw::Surface16& src, int sx,
             int sy, const ui::Rect& clip) {
    if (!ClipCopy(dst, x, y, w, h, sx, sy, src.Width(), src.Height(), clip)) return 0;
    int n = 0;
    // Starts inverted (left past right), so the first copied word sets all four edges. If nothing
    // is copied, nothing is marked.
    ui::Rect drawn{x + w, y + h, x, y};  // grows to the words actually copied
    for (int j = 0; j < h; ++j) {
        uint16_t* d = dst.Pixels() + std::size_t(y + j) * dst.Width() + x;
        const uint16_t* p = src.Pixels() + std::size_t(sy + j) * src.Width() + sx;
        for (int i = 0; i < w; ++i) {
            if (p[i] == 0) continue;
            d[i] = p[i];
            ++n;
            drawn = {std::min(drawn.left, x + i), std::min(drawn.top, y + j),
                     std::max(drawn.right, x + i + 1), std::max(drawn.bottom, y + j + 1)};
        }
    }
    if (n > 0) dst.MarkChanged(drawn);
    return n;
}

// Skips ClipCopy, because mirroring reverses which source columns a destination cut removes. Each
// pixel is tested against both pictures instead.
int BltRopMirrored(fw::Surface16& dst, int x, int y, int w, int h, const fw::Surface16& src,
                   int sx, int sy, Rop rop, const ui::Rect& clip) {
    // Destination column i shows source column sx + w - 1 - i.
    const int l = std::max(0, clip.left), t = std::max(0, clip.top);
    const int r = std::min(dst.Width(), clip.right), b = std::min(dst.Height(), clip.bottom);
    int n = 0;
    for (int j = 0; j < h; ++j) {
        const int ty = y + j, syy = sy + j;
        if (ty < t || ty >= b || syy < 0 || syy >= src.Height()) continue;
        for (int i = 0; i < w; ++i) {
            // Example: sx = 0, w = 4 maps destination columns 0..3 to source columns 3, 2, 1, 0.
            const int tx = x + i, sxx = sx + w - 1 - i;
            if (tx < l || tx >= r || sxx < 0 || sxx >= src.Width()) continue;
            dst.Set(tx, ty, Combine(rop, dst.At(tx, ty), src.At(sxx, syy)));
            ++n;
        }
    }
    return n;
}

// Expands the mask to colours: set bits give `one` and clear bits give `zero`, and both are then
// combined by rop.
int BltMono(fw::Surface16& dst, int x, int y, int w, int h, const MonoBitmap& src, int sx, int sy,
            uint16_t one, uint16_t zero, Rop rop, const ui::Rect& clip) {
    if (!ClipCopy(dst, x, y, w, h, sx, sy, src.width, src.height, clip)) return 0;
    for (int j = 0; j < h; ++j) {
        uint16_t* d = dst.Pixels() + std::size_t(y + j) * dst.Width() + x;
        const uint8_t* bits = src.bits.data() + std::size_t(sy + j) * src.width + sx;
        CombineRow(d, w, rop, [bits, one, zero](int i) { return bits[i] != 0 ? one : zero; });
    }
    dst.MarkChanged({x, y, x + w, y + h});
    return w * h;
}

// Nearest-neighbour scaling. Destination column i reads source column sx + i*sw/w, rounded down,
// so w = 4 with sw = 2 reads sx, sx, sx+1, sx+1. Rows scale the same way.
int StretchRop(fw::Surface16& dst, int x, int y, int w, int h, const fw::Surface16& src, int sx,
               int sy, int sw, int sh, Rop rop, const ui::Rect& clip) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
    int n = 0;
    for (int j = 0; j < h; ++j) {
        const int ty = y + j;
        if (ty < std::max(0, clip.top) || ty >= std::min(dst.Height(), clip.bottom)) continue;
        const int syy = sy + j * sh / h;
        if (syy < 0 || syy >= src.Height()) continue;
        for (int i = 0; i < w; ++i) {
            const int tx = x + i;
            if (tx < std::max(0, clip.left) || tx >= std::min(dst.Width(), clip.right)) continue;
            const int sxx = sx + i * sw / w;
            if (sxx < 0 || sxx >= src.Width()) continue;
            dst.Set(tx, ty, Combine(rop, dst.At(tx, ty), src.At(sxx, syy)));
            ++n;
        }
    }
    return n;
}

// Writes value directly, with no rop, over r cut by clip and the surface. An empty or inverted
// result writes nothing.
void FillRect(fw::Surface16& dst, const ui::Rect& r, uint16_t value, const ui::Rect& clip) {
    const int l = std::max({r.left, clip.left, 0}), t = std::max({r.top, clip.top, 0});
    const int rr = std::min({r.right, clip.right, dst.Width()});
    const int b = std::min({r.bottom, clip.bottom, dst.Height()});
    for (int y = t; y < b; ++y)
        for (int x = l; x < rr; ++x) dst.Set(x, y, value);
}

// Integer Bresenham stepping from (x0, y0) toward (x1, y1). The end point is never plotted, and
// equal ends draw nothing. A dotted line plots every other step, starting with the first.
void DrawLine(fw::Surface16& dst, int x0, int y0, int x1, int y1, uint16_t value, Rop rop,
              bool dotted, const ui::Rect& clip) {
    // dy is kept negative so one error term serves all slopes: an x step adds dy and a y step adds
    // dx.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int err = dx + dy, n = 0;
    while (!(x0 == x1 && y0 == y1)) {
        if (!dotted || (n & 1) == 0) Plot(dst, x0, y0, value, rop, clip);
        ++n;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += stepX;
        if (e2 <= dx) err += dx, y0 += stepY;
    }
}

void DrawCircle(fw::Surface16& dst, int cx, int cy, int r, uint16_t value, Rop rop,
                const ui::Rect& clip) {
    if (r <= 0) {
        Plot(dst, cx, cy, value, rop, clip);
        return;
    }
    // Midpoint circle; each pixel once (XOR-safe), so the eight octants skip shared points.
    int x = r, y = 0, err = 1 - r;
    std::vector<std::pair<int, int>> pts;
    while (x >= y) {
        const std::pair<int, int> p[8] = {{x, y}, {y, x}, {-y, x}, {-x, y},
                                          {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& q : p) pts.push_back(q);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    // Sorting and unique drop points shared between octants, such as (r, 0), which both (x, y) and
    // (x, -y) give when y is 0. With Invert, plotting such a point twice would erase it.
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    for (const auto& [px, py] : pts) Plot(dst, cx + px, cy + py, value, rop, clip);
}

}  // namespace zv::saver
