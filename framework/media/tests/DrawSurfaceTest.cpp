/*
 * Checks DrawSurface and Surface16 pixel by pixel. The cases cover plain and keyed blits,
 * stretched blits, scrolling, bitmap loading and restoring, palettes, colour matching, drawing
 * through a device context, and presenting into a host window. Bmp builds bitmap files in memory,
 * and the MediaTest fixture writes them out. FillPattern gives every pixel its own value, so a
 * pixel taken from the wrong place shows up. Expected colours are compared through the 5-6-5
 * conversions, since surfaces hold only 5-6-5 words.
 */
#include "framework/media/DrawSurface.h"
#include "framework/media/tests/MediaTestSupport.h"
#include "platform/ui/PngWriter.h"

namespace zv::fw {
namespace {

// A .bmp file of 24 bits (pixels 0x00RRGGBB, top row first), or of 8 bits with a table.
std::vector<uint8_t> Bmp(int w, int h, const std::vector<uint32_t>& px, int bits = 24,
                         const std::vector<ui::RgbQuad>& table = {}) {
    // Rows are padded to whole 4-byte words. A 3-pixel, 24-bit row is 72 bits, which rounds up to
    // 12 bytes.
    int stride = ((w * bits + 31) / 32) * 4;
    int tableBytes = int(table.size()) * 4;
    // The 54 bytes are the 14-byte file header and the 40-byte info header, followed by the table
    // and the pixels.
    std::vector<uint8_t> b(54 + tableBytes + stride * h, 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    // The file size, and next the offset where the pixel data starts, just past the table.
    put32(2, uint32_t(b.size()));
    put32(10, uint32_t(54 + tableBytes));
    // The info header's own size.
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height means rows are stored bottom up, hence the reversed row index below.
    put32(22, uint32_t(h));
    // One plane, and next the bit count.
    b[26] = 1;
    b[28] = uint8_t(bits);
    // The number of table entries in use.
    put32(46, uint32_t(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Table entries are stored blue, green, red, with the fourth byte left zero.
        b[54 + 4 * i] = table[i].blue;
        b[55 + 4 * i] = table[i].green;
        b[56 + 4 * i] = table[i].red;
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &b[54 + tableBytes + stride * (h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[std::size_t(y) * w + x];
            if (bits == 8) {
                // At 8 bits the pixel value is an index into the table.
                row[x] = uint8_t(p);
            } else {
                // The byte order is blue, green, red, taken from the low, middle and high bytes of
                // 0x00RRGGBB.
                row[3 * x] = uint8_t(p);
                row[3 * x + 1] = uint8_t(p >> 8);
                row[3 * x + 2] = uint8_t(p >> 16);
            }
        }
    }
    return b;
}

class DrawSurfaceTest : public testing::MediaTest {
  protected:
    // Each pixel a distinct 5-6-5 value.
    static void FillPattern(DrawSurface& s) {
        Surface16* p = s.Pixels();
        for (int y = 0; y < p->Height(); ++y) {
            // Values stay distinct for widths under 64. The added 1 keeps every value off 0, which
            // the checks use as untouched.
            for (int x = 0; x < p->Width(); ++x) p->Set(x, y, uint16_t(1 + y * 64 + x));
        }
    }
};

TEST_F(DrawSurfaceTest, FastBlitsAreExactAndKeyedBlitsLeaveTheKeyOut) {
    DrawDisplay display;
    ASSERT_EQ(display.Init({}, 16, 12), 1);
    DrawSurface sprite(&display, 4, 3, 0);
    FillPattern(sprite);
    // Pixel (1, 1) is made the key colour, so a keyed blit to (5, 5) leaves (6, 6) alone.
    sprite.Pixels()->Set(1, 1, ColorTo565(ui::Rgb(255, 0, 255)));
    sprite.SetColorKey(ui::Rgb(255, 0, 255));
    EXPECT_EQ(sprite.ColorKey(), int32_t(ui::Rgb(255, 0, 255)));
    Surface16* back = display.GetBackBuffer()->Pixels();
    // The 0x1234 backdrop shows which pixels a blit did not write.
    back->Fill(back->Bounds(), 0x1234);

    EXPECT_EQ(sprite.BltFastToBack(2, 3), kDdOk);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(back->At(2 + x, 3 + y), sprite.Pixels()->At(x, y));
    }
    back->Fill(back->Bounds(), 0x1234);
    EXPECT_EQ(sprite.BltFastKeyedToBack(5, 5), kDdOk);
    EXPECT_EQ(back->At(6, 6), 0x1234) << "the key pixel is left out";
    EXPECT_EQ(back->At(5, 5), sprite.Pixels()->At(0, 0));
    EXPECT_EQ(back->At(8, 7), sprite.Pixels()->At(3, 2));
    // Column 9 is just right of the 4-wide sprite drawn from column 5.
    EXPECT_EQ(back->At(9, 5), 0x1234);

    // A part of the source, onto another surface; refused outside either surface.
    DrawSurface target(&display, 8, 8, 0);
    // This is the rectangle {2, 1, 4, 3}, a 2 by 2 block from column 2, row 1, hence target (0, 0)
    // = sprite (2, 1).
    sprite.SetSrcRect(1, 2, 3, 4);  // top, left, bottom, right
    EXPECT_EQ(sprite.BltFastTo(&target, 0, 0), kDdOk);
    EXPECT_EQ(target.Pixels()->At(0, 0), sprite.Pixels()->At(2, 1));
    EXPECT_EQ(target.Pixels()->At(1, 1), sprite.Pixels()->At(3, 2));
    // Column 2 lies past the 2-wide copy.
    EXPECT_EQ(target.Pixels()->At(2, 0), 0);
    // At x = 7 the 2-wide copy would end at 9, past the 8-wide target. It is refused whole, not
    // clipped, as is a negative x.
    EXPECT_EQ(sprite.BltFastTo(&target, 7, 0), kDdErrInvalidRect);
    EXPECT_EQ(sprite.BltFastTo(&target, -1, 0), kDdErrInvalidRect);
    EXPECT_EQ(target.Pixels()->At(7, 0), 0) << "a refused copy draws nothing";
    EXPECT_EQ(sprite.BltFastTo(nullptr, 0, 0), kDdErrInvalidParams);

    // Without a key, a keyed copy copies every pixel (the backdrop has none).
    DrawSurface plain(&display, 2, 2, 0);
    plain.Pixels()->Fill(plain.Pixels()->Bounds(), 0);
    // No SetColorKey was called on plain, so its zero pixels are copied too.
    EXPECT_EQ(plain.BltFastKeyedTo(&target, 4, 4), kDdOk);
    EXPECT_EQ(target.Pixels()->At(5, 5), 0);
}

// A picture kept on the screen sends only what was drawn since it was last sent: every way of
// drawing on it reports its rectangle, a refused one nothing.
TEST(Surface16Changes, EveryDrawingReportsTheRectangleItTouched) {
    Surface16 s(20, 10);
    EXPECT_EQ(s.TakeChanged(), (ui::Rect{0, 0, 20, 10})) << "a new picture was never shown";
    EXPECT_EQ(s.TakeChanged(), ui::Rect{});
    Surface16 src(4, 4);
    const uint16_t key = 7;
    s.Set(3, 4, 1);
    // A single Set marks a 1 by 1 rectangle.
    EXPECT_EQ(s.TakeChanged(), (ui::Rect{3, 4, 4, 5})) << "one pixel";
    ASSERT_TRUE(s.Fill({2, 1, 5, 9}, 1));
    EXPECT_EQ(s.TakeChanged(), (ui::Rect{2, 1, 5, 9})) << "a fill";
    ASSERT_TRUE(s.CopyFrom(src, {1, 1, 3, 4}, 10, 2, nullptr));
    // The 2 by 3 source rectangle lands at (10, 2), giving {10, 2, 12, 5}.
    EXPECT_EQ(s.TakeChanged(), (ui::Rect{10, 2, 12, 5})) << "a copy";
    ASSERT_TRUE(s.CopyFrom(src, {0, 0, 4, 4}, 0, 0, &key));
    EXPECT_EQ(s.TakeChanged(), (ui::Rect{0, 0, 4, 4})) << "a keyed copy";
    ASSERT_TRUE(s.StretchFrom(src, {0, 0, 2, 2}, {4, 4, 10, 8}, nullptr));
    EXPECT_EQ(s.TakeChanged(), (ui::Rect{4, 4, 10, 8})) << "a stretch";
    // The fill reaches column 25 on a 20-wide surface, and the copy at x = 18 would end at 22.
    // Both are refused.
    EXPECT_FALSE(s.Fill({15, 5, 25, 8}, 1));
    EXPECT_FALSE(s.CopyFrom(src, {0, 0, 4, 4}, 18, 0, nullptr));
    EXPECT_EQ(s.TakeChanged(), ui::Rect{}) << "refused drawings change nothing";
    // Several drawings: their bounding rectangle; marks from outside are held to the picture.
    s.Set(1, 1, 2);
    s.Set(18, 8, 2);
    // Clipped to {0, 5, 3, 10}. Its union with the pixels at (1, 1) and (18, 8) is {0, 1, 19, 10}.
    s.MarkChanged({-5, 5, 3, 30});
    EXPECT_EQ(s.Changed(), (ui::Rect{0, 1, 19, 10}));
    EXPECT_EQ(s.TakeChanged(), (ui::Rect{0, 1, 19, 10}));
    // A mark wholly outside is clipped to nothing.
    s.MarkChanged({30, 30, 40, 40});
    EXPECT_EQ(s.TakeChanged(), ui::Rect{});
}

TEST_F(DrawSurfaceTest, StretchBlitUsesSourceAndDestinationRectangles) {
    DrawDisplay display;
    display.Init({}, 8, 8);
    DrawSurface s(&display, 2, 2, 0);
    FillPattern(s);
    // The 2 by 2 source onto 4 by 4 makes each source pixel cover a 2 by 2 block, so (2, 2) and
    // (3, 3) both come from (0, 0).
    s.SetDestRect(2, 2, 6, 6);
    EXPECT_EQ(s.BltToBack(), kDdOk);
    Surface16* back = display.GetBackBuffer()->Pixels();
    EXPECT_EQ(back->At(2, 2), s.Pixels()->At(0, 0));
    EXPECT_EQ(back->At(3, 3), s.Pixels()->At(0, 0));
    EXPECT_EQ(back->At(4, 2), s.Pixels()->At(1, 0));
    EXPECT_EQ(back->At(5, 5), s.Pixels()->At(1, 1));
    // (6, 6) is just past the exclusive right and bottom of the destination.
    EXPECT_EQ(back->At(6, 6), 0);
    s.SetDestRect(6, 6, 10, 10);
    EXPECT_EQ(s.BltToBack(), kDdErrInvalidRect);
    // A surface made without a display has no back buffer to blit to.
    DrawSurface orphan(nullptr, 2, 2, 0);
    EXPECT_EQ(orphan.BltToBack(), kDdErrInvalidParams);
}

TEST_F(DrawSurfaceTest, ScrollMovesEveryRemainingRowOrColumn) {
    struct Case {
        int dx, dy;
        int fromX, fromY;  // where the pixel now at (x, y) came from: (x + fromX, y + fromY)
        ui::Rect moved;    // the part that was written
    };
    // For dy = 2 on 5 rows, rows 2 to 4 receive old rows 0 to 2, and rows 0 and 1 keep their old
    // pixels, hence the rectangle {0, 2, 6, 5} and fromY -2.
    const Case cases[] = {
        {0, 2, 0, -2, {0, 2, 6, 5}}, {0, -2, 0, 2, {0, 0, 6, 3}}, {3, 0, -3, 0, {3, 0, 6, 5}},
        {-3, 0, 3, 0, {0, 0, 3, 5}}, {0, -1, 0, 1, {0, 0, 6, 4}},
    };
    for (const Case& c : cases) {
        DrawSurface s(nullptr, 6, 5, 0);
        FillPattern(s);
        // An untouched copy of the same pattern to compare against.
        DrawSurface before(nullptr, 6, 5, 0);
        FillPattern(before);
        EXPECT_EQ(s.Scroll(c.dx, c.dy), kDdOk);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                uint16_t want = c.moved.Contains(x, y)
                                    ? before.Pixels()->At(x + c.fromX, y + c.fromY)
                                    : before.Pixels()->At(x, y);
                ASSERT_EQ(s.Pixels()->At(x, y), want)
                    << c.dx << "," << c.dy << " at " << x << "," << y;
            }
        }
    }
    DrawSurface s(nullptr, 6, 5, 0);
    FillPattern(s);
    // Offsets at least the surface's size, 9 rows or 40 columns, succeed without moving anything.
    EXPECT_EQ(s.Scroll(0, -9), kDdOk);
    EXPECT_EQ(s.Scroll(40, 0), kDdOk);
    // FillPattern's value at (5, 4).
    EXPECT_EQ(s.Pixels()->At(5, 4), 1 + 4 * 64 + 5) << "scrolling by the whole size moves nothing";
}

TEST_F(DrawSurfaceTest, BitmapsLoadRestoreAndPalettes) {
    std::vector<uint32_t> px = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
    std::string path = Write("pic.bmp", Bmp(3, 2, px));
    DrawDisplay display;
    display.Init({}, 8, 8);
    DrawSurface pic(&display, path.c_str());
    ASSERT_EQ(pic.Width(), 3);
    EXPECT_EQ(pic.Height(), 2);
    EXPECT_STREQ(pic.BitmapName(), path.c_str());
    // The source rectangle of a loaded picture starts as the whole picture.
    EXPECT_EQ(pic.SrcRect(), (ui::Rect{0, 0, 3, 2}));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pic.Pixels()->At(i % 3, i / 3), Pixel32To565(px[std::size_t(i)])) << i;
    }
    // Red reduced to 5 bits comes back as exactly 255, because widening repeats the high bits.
    EXPECT_EQ(pic.GetPixelColour(0, 0), ui::Rgb(255, 0, 0));

    // Restore reloads the picture, also when the surface was only marked lost.
    pic.Pixels()->Fill(pic.Pixels()->Bounds(), 7);
    EXPECT_EQ(pic.Restore(), kDdOk);
    EXPECT_EQ(pic.Pixels()->At(2, 0), Pixel32To565(0x0000FF));
    pic.Pixels()->Fill(pic.Pixels()->Bounds(), 7);
    // A blit from a surface marked lost reloads it first, so the back buffer gets the file's green
    // and the mark is cleared.
    pic.MarkLost();
    EXPECT_EQ(pic.BltFastToBack(0, 0), kDdOk);
    EXPECT_FALSE(pic.IsLost());
    EXPECT_EQ(display.GetBackBuffer()->Pixels()->At(1, 0), Pixel32To565(0x00FF00));
    DrawSurface blank(&display, 2, 2, 0);
    EXPECT_EQ(blank.Restore(), kEFail) << "a blank surface has no picture to reload";

    DrawSurface missing;
    // Both a missing file and a 5-byte file that is not a bitmap fail with 0, leaving no pixels.
    EXPECT_EQ(missing.CreateFromBitmap(&display, Path("none.bmp").c_str()), 0);
    Write("junk.bmp", {'B', 'M', 1, 2, 3});
    EXPECT_EQ(missing.CreateFromBitmap(&display, Path("junk.bmp").c_str()), 0);
    EXPECT_EQ(missing.Pixels(), nullptr);

    // The 3 by 2 picture scaled to 6 by 4 maps (5, 3) to source (2, 1), which is 0x808080.
    auto scaled = LoadBitmapToSurfaceSized(&display, path.c_str(), 6, 4);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->At(5, 3), Pixel32To565(0x808080));

    // With no file, the palette is fixed. Index 0b10110110 splits as red 101, green 101, blue 10,
    // which the checks scale to 5*255/7, 5*255/7 and 2*85.
    auto fixed = LoadPalette(&display, nullptr);
    EXPECT_EQ(fixed->entries[255].red, 255);
    EXPECT_EQ(fixed->entries[255].green, 255);
    EXPECT_EQ(fixed->entries[255].blue, 255);
    EXPECT_EQ(fixed->entries[0].red + fixed->entries[0].green + fixed->entries[0].blue, 0);
    EXPECT_EQ(fixed->entries[0b10110110].red, 5 * 255 / 7);
    EXPECT_EQ(fixed->entries[0b10110110].green, 5 * 255 / 7);
    EXPECT_EQ(fixed->entries[0b10110110].blue, 2 * 85);
    std::vector<ui::RgbQuad> table(4);
    // An RgbQuad lists blue first, so this entry is red 30, green 20, blue 10.
    table[2] = {10, 20, 30, 0};
    std::string indexed = Write("pal.bmp", Bmp(2, 1, {2, 2}, 8, table));
    auto fromFile = LoadPalette(&display, indexed.c_str());
    EXPECT_EQ(fromFile->entries[2].red, 30);
    EXPECT_EQ(fromFile->entries[2].blue, 10);
    // The file's table has 4 entries, and later entries keep their fixed values.
    EXPECT_EQ(fromFile->entries[255].red, 255) << "entries past the table stay fixed";
    DrawSurface fromIndexed(&display, indexed.c_str());
    // Pixels of an 8-bit picture take their table entry's colour.
    EXPECT_EQ(fromIndexed.Pixels()->At(1, 0), ColorTo565(ui::Rgb(30, 20, 10)));
}

TEST_F(DrawSurfaceTest, MatchColourAndDrawingThroughTheDeviceContext) {
    DrawSurface s(nullptr, 20, 20, 0);
    FillPattern(s);
    uint16_t corner = s.Pixels()->At(0, 0);
    // White matches 0xFFFF, any colour already exact in 5-6-5 matches its own word, and a null
    // surface gives 0xFFFFFFFF.
    EXPECT_EQ(MatchColour(s.Pixels(), ui::Rgb(255, 255, 255)), 0xFFFFu);
    EXPECT_EQ(MatchColour(s.Pixels(), ui::Rgb(8, 4, 8)), ColorTo565(ui::Rgb(8, 4, 8)));
    EXPECT_EQ(s.Pixels()->At(0, 0), corner) << "pixel (0, 0) is put back";
    EXPECT_EQ(MatchColour(nullptr, 0), 0xFFFFFFFFu);

    // A DC round trip leaves every pixel it did not draw as it was.
    DrawSurface copy(nullptr, 20, 20, 0);
    FillPattern(copy);
    // A device context taken and released without drawing must leave every word as it was, which
    // relies on the exact 16-to-32-to-16 round trip.
    ASSERT_NE(s.GetDC(), nullptr);
    s.ReleaseDC();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) ASSERT_EQ(s.Pixels()->At(x, y), copy.Pixels()->At(x, y));
    }

    s.ColourFill(0, 0, 20, 20, 0);
    // A right edge of 21 is past the 20-wide surface.
    EXPECT_EQ(s.ColourFill(0, 0, 21, 20, 0), kDdErrInvalidRect);
    // The edge at (2, 2) takes the second colour, and the inside at (4, 4) the first.
    s.DrawRectangle(2, 2, 8, 6, ui::Rgb(255, 0, 0), ui::Rgb(0, 0, 255), 1);
    EXPECT_EQ(s.Pixels()->At(2, 2), ColorTo565(ui::Rgb(0, 0, 255)));
    EXPECT_EQ(s.Pixels()->At(4, 4), ColorTo565(ui::Rgb(255, 0, 0)));
    EXPECT_EQ(s.Pixels()->At(8, 6), 0) << "right and bottom are exclusive";
    s.DrawLine(0, 10, 10, 10, ui::Rgb(0, 255, 0), 1);
    EXPECT_EQ(s.Pixels()->At(5, 10), ColorTo565(ui::Rgb(0, 255, 0)));
    // The line's end point is not drawn.
    EXPECT_EQ(s.Pixels()->At(10, 10), 0);
    s.PutPixel(15, 15, ui::Rgb(255, 255, 0));
    EXPECT_EQ(s.GetPixelColour(15, 15), ui::Rgb(255, 255, 0));
    // A Bezier whose control points lie on a line draws that line.
    ui::Point bez[4] = {{0, 18}, {5, 18}, {10, 18}, {15, 18}};
    s.DrawBezier(bez, 4, ui::Rgb(255, 255, 255), 1);
    EXPECT_EQ(s.Pixels()->At(7, 18), 0xFFFF);
    // The line is one pixel thick, so the row above stays 0.
    EXPECT_EQ(s.Pixels()->At(7, 17), 0);
    // A hollow polygon leaves its inside alone; a hatched one with a background fills gaps.
    ui::Point tri[3] = {{12, 0}, {19, 0}, {19, 7}};
    // With the last argument 0 the inside stays untouched, and only the edges such as (15, 0) are
    // drawn.
    s.DrawPolygon(tri, 3, ui::Rgb(0, 0, 255), ui::Rgb(255, 0, 0), 1, 0);
    EXPECT_EQ(s.Pixels()->At(17, 2), 0);
    EXPECT_EQ(s.Pixels()->At(15, 0), ColorTo565(ui::Rgb(0, 0, 255)));
    s.DrawPolygon(tri, 3, ui::Rgb(0, 0, 255), ui::Rgb(255, 0, 0), 1, 1);
    // Counts pixels strictly inside the triangle on rows 1 to 5. A hatched fill must colour some
    // of them but not all.
    int inside = 0, red = 0;
    for (int y = 1; y < 6; ++y) {
        for (int x = 14 + y; x < 19; ++x) {
            ++inside;
            red += s.Pixels()->At(x, y) == ColorTo565(ui::Rgb(255, 0, 0));
        }
    }
    EXPECT_GT(red, 0);
    EXPECT_LT(red, inside);

    DrawSurface inv(nullptr, 4, 4, 0);
    FillPattern(inv);
    inv.InvertAll();
    // Inverting flips every bit of each word, and copy still holds the original pattern.
    EXPECT_EQ(inv.Pixels()->At(1, 2), uint16_t(~copy.Pixels()->At(1, 2)));
    inv.InvertRectangle(0, 0, 2, 2);
    // The second inversion over the top left 2 by 2 block brings (1, 1) back.
    EXPECT_EQ(inv.Pixels()->At(1, 1), copy.Pixels()->At(1, 1));
    EXPECT_EQ(inv.Lock(), kDdOk);
    // 4 pixels of 2 bytes give a pitch of 8.
    EXPECT_EQ(inv.Description().pitchBytes, 8);
    EXPECT_EQ(inv.Description().redMask, 0xF800u);
    EXPECT_EQ(inv.Description().pixels[0], inv.Pixels()->At(0, 0));
    EXPECT_EQ(inv.Unlock(), kDdOk);
}

TEST_F(DrawSurfaceTest, PresentShowsTheBackSurfaceInTheWindow) {
    // The host window's client area starts at screen (100, 50), so surface (15, 15) appears at
    // (115, 65).
    ui::Hwnd win = Host(100, 50, 64, 48);
    DrawDisplay display;
    ASSERT_EQ(display.Init(win, 64, 48), 1);
    DrawSurface* back = display.GetBackBuffer();
    back->ColourFill(0, 0, 64, 48, ColorTo565(ui::Rgb(0, 0, 255)));
    back->DrawRectangle(10, 10, 30, 20, ui::Rgb(255, 255, 0), ui::Rgb(255, 255, 0), 1);
    Pump();
    EXPECT_EQ(display.Present(), 1);
    Pump();
    EXPECT_EQ(screen->PixelAt(100, 50), 0x0000FFu);
    EXPECT_EQ(screen->PixelAt(115, 65), 0xFFFF00u);
    EXPECT_NE(screen->PixelAt(99, 50), 0x0000FFu) << "nothing outside the window";
    // Present also leaves the back buffer's picture in the primary surface.
    EXPECT_EQ(display.GetPrimary()->Pixels()->At(15, 15), ColorTo565(ui::Rgb(255, 255, 0)));
    std::string error;
    EXPECT_TRUE(screen->WriteScreenshot(Path("present.png"), &error)) << error;
}

}  // namespace
}  // namespace zv::fw
