/*
 * Tests the Dib drawing helpers on 8-bit Dibs that share one colour table. Rows() turns palette
 * indices into characters, so each expectation reads as a picture. The tests cover inclusive
 * rectangle corners, shadows drawn before their shape, shadowed text, the literal ampersand,
 * canvas state restored after drawing text, and null or empty inputs. They also check corners at
 * INT_MAX that must not wrap, and the face, family and weight of the Japanese font.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "framework/gui/GdiHelpers.h"

namespace zv::fw {
namespace {

// Index 0 white, 1 black, 2 shadow grey, 3 red, 4 green.
std::vector<ui::RgbQuad> Table() {
    // Entries are blue, green, red, reserved, so {0, 0, 255} is red.
    std::vector<ui::RgbQuad> t(256);
    t[0] = {255, 255, 255, 0};
    t[1] = {0, 0, 0, 0};
    t[2] = {32, 32, 32, 0};
    t[3] = {0, 0, 255, 0};
    t[4] = {0, 255, 0, 0};
    // Every index from 5 up maps to '?' in Rows, so a stray colour shows up in the expected
    // picture.
    for (int i = 5; i < 256; ++i) t[i] = {200, 100, 50, 0};
    return t;
}

std::vector<std::string> Rows(Dib& dib) {
    std::vector<std::string> rows;
    for (int y = 0; y < dib.GetHeight(); ++y) {
        std::string r;
        for (int x = 0; x < dib.GetWidth(); ++x)
            r.push_back(".#sRG?"[std::min<int>(*dib.GetPixelAddress(x, y), 5)]);
        rows.push_back(r);
    }
    return rows;
}

class DibHelpers : public ::testing::Test {
  protected:
    std::vector<ui::RgbQuad> table = Table();
    // Rebuilt for each test; every pixel starts at index 0 ('.').
    Dib dib{8, 6, table.data()};
};

TEST_F(DibHelpers, FillsAndFramesIncludeTheirCorners) {
    ui::Canvas dc = CanvasOnDib(&dib);
    // Corners are inclusive: (0,0) to (0,0) is one pixel.
    FillRectColorDC(&dc, 0, 0, 0, 0, ui::Rgb(255, 0, 0));  // exactly one pixel
    // The outline covers columns 2..5 and rows 1..3 and leaves the inside untouched.
    FrameRectColorOnDib({}, &dib, 2, 1, 5, 3, ui::Rgb(0, 0, 0));
    FillRectColor({}, &dib, 7, 4, 7, 5, ui::Rgb(0, 255, 0));
    // A right edge less than the left draws nothing; the rectangle is not swapped.
    FillRectColor({}, &dib, 3, 3, 2, 2, ui::Rgb(0, 255, 0));  // right of left: nothing
    EXPECT_EQ(Rows(dib), (std::vector<std::string>{
                             "R.......",
                             "..####..",
                             "..#..#..",
                             "..####..",
                             ".......G",
                             ".......G",
                         }));
}

TEST_F(DibHelpers, RaisedFrameAndShadowedLineDrawTheShadowFirst) {
    // The shadow frame, one pixel right and down, goes first and the red frame over it; this is
    // why shadow shows inside at x 2..3 on row 2.
    DrawRaisedFrameOnDib({}, &dib, 1, 1, 4, 3, ui::Rgb(255, 0, 0));
    EXPECT_EQ(Rows(dib), (std::vector<std::string>{
                             "........",
                             ".RRRRs..",
                             ".RssRs..",
                             ".RRRRs..",
                             ".sssss..",
                             "........",
                         }));
    Dib lines(8, 4, table.data());
    // Green covers x 1..4 of row 1; shadow takes x 5 of that row and x 1..5 of the row below.
    DrawPolylineOnDib({}, &lines, 1, 1, 5, 1, ui::PS_SOLID, 1, ui::Rgb(0, 255, 0));
    // The plain line covers x 0..2 for an end point of 3 and has no shadow.
    DrawLineOnDib({}, &lines, 0, 3, 3, 3, ui::PS_SOLID, 1, ui::Rgb(255, 0, 0));
    EXPECT_EQ(Rows(lines), (std::vector<std::string>{
                               "........",
                               ".GGGGs..",
                               ".sssss..",
                               "RRR.....",
                           }));
}

TEST_F(DibHelpers, ShadowedTextHasADarkOutlineBelowAndRight) {
    Dib big(60, 24, table.data());
    DrawTextShadowedOnDib({}, &big, {2, 2, 58, 22}, "Ab\x8a\xbf", 16, 1, ui::Rgb(0, 0, 0), 0);
    int black = 0, shadow = 0;
    auto at = [&](int x, int y) -> int {
        const uint8_t* p = big.GetPixelAddress(x, y);
        return p ? *p : 0;
    };
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) {
            const int v = at(x, y);
            // Index 1 is text (black) and index 2 is shadow; nothing else may appear.
            ASSERT_TRUE(v == 0 || v == 1 || v == 2) << "only white, text and shadow";
            if (v == 1) {
                ++black;
                // Right of, below and diagonally below right of the text: text or shadow.
                EXPECT_NE(at(x + 1, y), 0);
                EXPECT_NE(at(x, y + 1), 0);
                EXPECT_NE(at(x + 1, y + 1), 0);
            } else if (v == 2) {
                ++shadow;
                // Every shadow pixel sits right of, below or below right of a text pixel.
                EXPECT_TRUE(at(x - 1, y) == 1 || at(x, y - 1) == 1 || at(x - 1, y - 1) == 1)
                    << x << "," << y;
            }
        }
    }
    // The lower bounds ensure both text and shadow were actually drawn.
    EXPECT_GT(black, 20);
    EXPECT_GT(shadow, 10);
}

// A name someone typed keeps its "&": the text helpers draw it rather than taking it for the
// mark of a mnemonic (which would drop it and underline the next character).
TEST_F(DibHelpers, AnAmpersandInAGameTextIsDrawn) {
    // Returns the rightmost inked column, or -1 when nothing was drawn.
    auto inkRight = [&](const char* text, bool shadowed) {
        Dib d(80, 20, table.data());
        if (shadowed) {
            DrawTextShadowedOnDib({}, &d, {0, 0, 80, 20}, text, 12, 1, ui::Rgb(0, 0, 0), 0);
        } else {
            DrawTextPlainOnDib({}, &d, {0, 0, 80, 20}, text, 12, 1, ui::Rgb(0, 0, 0), 0);
        }
        int right = -1;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (*d.GetPixelAddress(x, y) != 0) right = std::max(right, x);
            }
        }
        return right;
    };
    for (bool shadowed : {false, true}) {
        // With "&" the ink must reach more than 3 pixels further, so the character is drawn rather
        // than consumed.
        EXPECT_GT(inkRight("Bob<&>", shadowed), inkRight("Bob<>", shadowed) + 3) << shadowed;
    }
}

TEST_F(DibHelpers, TextHelpersRestoreTheCanvasAndIgnoreNullTexts) {
    ui::Canvas dc = CanvasOnDib(&dib);
    // Size 20, face 0, bold.
    const ui::Font font = CreateJapaneseFont(20, 0, 1);
    dc.SelectFont(font);
    dc.SetBkMode(ui::OPAQUE);
    dc.SetTextColor(ui::Rgb(0, 255, 0));
    // The call draws in its own font and colour; the canvas's mode, colour and font must read as
    // before.
    DrawTextWithFont(&dc, 0, 0, "x", 12, 1, ui::Rgb(255, 0, 0));
    EXPECT_EQ(dc.BkMode(), ui::OPAQUE);
    EXPECT_EQ(dc.TextColor(), ui::Rgb(0, 255, 0));
    EXPECT_EQ(dc.CurrentFont().Spec().height, -20);
    EXPECT_EQ(dc.CurrentFont().Spec().weight, ui::FW_BOLD);

    Dib clean(8, 6, table.data());
    const auto before = Rows(clean);
    ui::Canvas c2 = CanvasOnDib(&clean);
    // Each of the following calls has a null text, a null canvas, an empty Dib or a null Dib, and
    // must leave `clean` unchanged.
    DrawTextPlain(&c2, {0, 0, 8, 6}, nullptr, 12, 1, ui::Rgb(0, 0, 0), 0);
    DrawTextShadowed(nullptr, {0, 0, 8, 6}, "x", 12, 1, ui::Rgb(0, 0, 0), 0);
    DrawTextWithFont(&c2, 0, 0, nullptr, 12, 1, 0);
    Dib empty;
    DrawTextOnDib({}, &empty, 0, 0, "x", 12, 1, 0);
    FillRectColor({}, nullptr, 0, 0, 3, 3, 0);
    EXPECT_EQ(Rows(clean), before);
}

TEST_F(DibHelpers, CornersAtTheLargestCoordinateReachTheEdge) {
    // Inclusive corners become exclusive ones and shadows move by a pixel; neither may wrap.
    FillRectColor({}, &dib, 6, 4, INT_MAX, INT_MAX, ui::Rgb(0, 255, 0));
    // Left and top edges are red; the right and bottom edges lie beyond the Dib, and the shadow
    // shows in column 1 and row 1.
    DrawRaisedFrameOnDib({}, &dib, 0, 0, INT_MAX, INT_MAX, ui::Rgb(255, 0, 0));
    DrawPolylineOnDib({}, &dib, 2, 2, INT_MAX, 2, ui::PS_SOLID, 1, ui::Rgb(0, 0, 0));
    EXPECT_EQ(Rows(dib), (std::vector<std::string>{
                             "RRRRRRRR",
                             "Rsssssss",
                             "Rs######",
                             "Rsssssss",
                             "Rs....GG",
                             "Rs....GG",
                         }));
    // No expectation follows: the call only has to return.
    DrawTextShadowedOnDib({}, &dib, {INT_MAX - 1, 0, INT_MAX, INT_MAX}, "x", 12, 1, 0, 0);
}

TEST(JapaneseFont, FaceAndWeightAsAsked) {
    struct Case {
        int size, face, bold;
        const char* faceName;
        uint8_t family;
        int weight;
    };
    // Face 0 gives the roman family; faces 1 and 7 both give the modern one. Bold 1 gives weight
    // 700 and bold 0 gives 400.
    const Case cases[] = {
        {12, 1, 0, "ＭＳ ゴシック", ui::FIXED_PITCH | ui::FF_MODERN, 400},
        {16, 0, 1, "ＭＳ 明朝", ui::FIXED_PITCH | ui::FF_ROMAN, 700},
        {10, 7, 0, "ＭＳ ゴシック", ui::FIXED_PITCH | ui::FF_MODERN, 400},
    };
    for (const Case& c : cases) {
        const ui::Font f = CreateJapaneseFont(c.size, c.face, c.bold);
        // The spec's height is the negated size, and the realised font's height equals the size.
        EXPECT_EQ(f.Spec().height, -c.size);
        EXPECT_EQ(f.Spec().faceName, c.faceName);
        EXPECT_EQ(f.Spec().pitchAndFamily, c.family);
        EXPECT_EQ(f.Spec().weight, c.weight);
        EXPECT_EQ(f.Metrics().height, c.size);
    }
}

}  // namespace
}  // namespace zv::fw
