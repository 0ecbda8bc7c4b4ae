/*
 * Tests the shell's button faces, palette helpers and sound effects. A host window draws its
 * owner-drawn button with DrawBitmapButton, using the face index held in gFace. The ButtonFaces
 * fixture paints, presses and samples that button on the test screen. Table tests check fixed face
 * rectangles and bitmap-header colour counts. The Effects fixture copies the effect files into a
 * temporary program directory, plays them through a null audio output and checks their slots.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "framework/gui/ControlCreators.h"
#include "framework/media/SoundManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/tests/TempDir.h"
#include "platform/ui/TextFitCheck.h"
#include "shell/ButtonBitmaps.h"
#include "shell/Palettes.h"
#include "shell/Settings.h"
#include "shell/SoundEffects.h"
#include "shell/tests/SkinTestSupport.h"

namespace zv::shell::testing {
namespace {

// The face index FaceHostProc draws with; Paint sets it before each repaint.
int gFace = 0;

// Only WM_DRAWITEM is handled here; all other messages go to SkinHostProc.
ui::LResult FaceHostProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == ui::WM_DRAWITEM) {
        return DrawBitmapButton(h, reinterpret_cast<const ui::DrawItemStruct*>(l), gHostPicture,
                                gFace);
    }
    return SkinHostProc(h, msg, w, l);
}

class ButtonFaces : public SkinTest {
  protected:
    void SetUp() override {
        SkinTest::SetUp();
        ui::WindowClass wc;
        wc.name = "FaceHost";
        wc.proc = FaceHostProc;
        ASSERT_TRUE(ui::RegisterClass(wc));
        faceHost = ui::CreateWindowEx(0, "FaceHost", "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 640,
                                      480, {}, 0, nullptr, nullptr);
        // The button is 36x16 at (100, 60) on the host, so button pixel (1, 1) lies over picture
        // pixel (101, 61).
        button = fw::CreateButtonCtl2(faceHost, 1001, 100, 60, 36, 16);
        ASSERT_TRUE(button);
        Pump();
    }
    // Invalidates without erasing, runs the message loop and flushes, so the screen holds the
    // finished drawing before it is sampled.
    void Paint(int face) {
        gFace = face;
        ui::InvalidateRect(button, nullptr, false);
        Pump();
        wm->Flush();
    }
    // Converts button-relative coordinates to a screen pixel.
    uint32_t Screen(int x, int y) {
        const ui::Point p = At(button, x, y);
        return screen->PixelAt(p.x, p.y);
    }
    ui::Hwnd faceHost{};
    ui::Hwnd button{};
};

// Spot-checks eleven table entries against literal rectangles. The index is streamed so that a
// failure names the entry.
TEST(ButtonFaceTable, HoldsTheFixedRectangles) {
    const auto& t = ButtonFaceTable();
    struct Case {
        int index;
        ButtonFace face;
    };
    const Case cases[] = {{0, {164, 0, 199, 15}},   {3, {272, 0, 307, 15}},
                          {4, {356, 0, 371, 15}},   {8, {308, 0, 323, 15}},
                          {9, {136, 108, 151, 123}}, {29, {456, 108, 471, 123}},
                          {30, {0, 148, 47, 171}},  {32, {20, 108, 39, 127}},
                          {33, {0, 0, 35, 19}},     {46, {468, 0, 503, 19}},
                          {47, {216, 0, 251, 19}}};
    for (const Case& c : cases) {
        EXPECT_EQ(t[c.index].left, c.face.left) << c.index;
        EXPECT_EQ(t[c.index].top, c.face.top) << c.index;
        EXPECT_EQ(t[c.index].right, c.face.right) << c.index;
        EXPECT_EQ(t[c.index].bottom, c.face.bottom) << c.index;
    }
}

TEST_F(ButtonFaces, NormalPressedAndDisabledComeFromTheThreeThirds) {
    // Face 2 of sheet G at (236, 0), 16 high: sample its plate at (2, 8).
    Paint(2);
    EXPECT_EQ(GetCurrentButtonIndex(), 2);
    // Button pixel (2, 8) maps to sheet pixel (238, 8). Pressed reads the same point 16 rows
    // lower, and disabled 32 rows lower.
    EXPECT_EQ(Screen(2, 8), ColourOf(SheetIndex(238, 8)));
    Down(At(button, 10, 8));
    EXPECT_EQ(Screen(2, 8), ColourOf(SheetIndex(238, 16 + 8)));
    Up(At(button, 10, 8));
    ui::EnableWindow(button, false);
    Paint(2);
    EXPECT_EQ(Screen(2, 8), ColourOf(SheetIndex(238, 32 + 8)));
}

// Pressed, the text's box grows by two pixels right of its left edge and two below its bottom,
// which moves the centred text one pixel right and one down, as a pressed key looks.
TEST_F(ButtonFaces, APressedButtonsTextMovesOneRightAndOneDown) {
    ui::SetWindowText(button, "OK");
    // Logs text drawing while act runs and returns the last record whose text is "OK", or nothing
    // if it wasn't drawn.
    const auto textLine = [&](const std::function<void()>& act) {
        ui::TextDrawLog log;
        act();
        std::optional<ui::TextDrawRecord> line;
        for (const ui::TextDrawRecord& r : log.Records())
            if (ui::Utf8Of(r.text) == "OK") line = r;
        return line;
    };
    const auto normal = textLine([&] { Paint(2); });
    const auto pressed = textLine([&] { Down(At(button, 10, 8)); });
    const auto released = textLine([&] { Up(At(button, 10, 8)); });
    ASSERT_TRUE(normal && pressed && released);
    ASSERT_TRUE(normal->limit && pressed->limit);
    EXPECT_EQ(pressed->box.left, normal->box.left + 1);
    EXPECT_EQ(pressed->box.top, normal->box.top + 1);
    EXPECT_EQ(pressed->box.Width(), normal->box.Width());
    EXPECT_EQ(pressed->box.Height(), normal->box.Height());
    // The rectangle the text is centred in.
    EXPECT_EQ(pressed->limit->left, normal->limit->left + 2);
    EXPECT_EQ(pressed->limit->top, normal->limit->top);
    EXPECT_EQ(pressed->limit->right, normal->limit->right);
    EXPECT_EQ(pressed->limit->bottom, normal->limit->bottom + 2);
    // Released, it stands where it stood.
    EXPECT_EQ(released->box.left, normal->box.left);
    EXPECT_EQ(released->box.top, normal->box.top);
}

TEST_F(ButtonFaces, AnUnmappedIndexShowsTheBackgroundAndTheText) {
    ui::SetWindowText(button, "OK");
    // Indices -1, 48 and 1000 must each leave the host's picture showing at button pixel (1, 1)
    // and still draw at least one white text pixel.
    const uint32_t under = ColourOf(*picture->GetPixelAddress(100 + 1, 60 + 1));
    for (int face : {-1, 48, 1000}) {
        Paint(face);
        EXPECT_EQ(Screen(1, 1), under) << face;
        // The white text is there.
        bool white = false;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 36; ++x) white |= Screen(x, y) == 0xFFFFFF;
        }
        EXPECT_TRUE(white) << face;
    }
}

TEST_F(ButtonFaces, ThePaletteTablesKeepEntry255Black) {
    fw::Dib source("palette.bmp");
    ui::RgbQuad entries[256] = {};
    // Compares entries 0 to 254 of each table with palette.bmp, and requires entry 255 to be
    // black.
    ASSERT_EQ(source.GetColorEntries(0, 256, entries), 256);
    for (const ui::RgbQuad* table : {GetPaletteTableA(), GetPaletteTableB(), GetPaletteTableC()}) {
        for (int i = 0; i < 255; ++i) {
            ASSERT_EQ(table[i].red, entries[i].red) << i;
            ASSERT_EQ(table[i].blue, entries[i].blue) << i;
        }
        EXPECT_EQ(table[255].red | table[255].green | table[255].blue, 0);
    }
    // A missing picture leaves the tables as they were.
    const ui::RgbQuad before = GetPaletteTableA()[40];
    fw::SetProgramDirectory("/nonexistent/");
    fw::SetDibMessageSink([](std::string_view, std::string_view) {});
    LoadPalettes({});
    fw::SetDibMessageSink(nullptr);
    EXPECT_EQ(GetPaletteTableA()[40].green, before.green);
}

TEST(PaletteHelpers, HeaderColourCounts) {
    struct Case {
        uint32_t size;
        uint16_t bits;
        uint32_t used;
        int colours, bytes;
    };
    // Each header is built with only the fields read. A 12-byte core header has its bit count at
    // byte 10 and 3-byte table entries. A 40-byte header has bits at byte 14, colours used at byte
    // 32 and 4-byte entries. Zero colours used means 2 to the power of bits, and 24-bit has no
    // table. For example, 8 bits with 17 used gives 17 colours and 68 bytes.
    const Case cases[] = {{40, 8, 0, 256, 1024}, {40, 8, 17, 17, 68}, {40, 4, 0, 16, 64},
                          {40, 1, 0, 2, 8},      {40, 24, 0, 0, 0},   {12, 8, 0, 256, 768},
                          {12, 4, 0, 16, 48}};
    for (const Case& c : cases) {
        uint8_t h[40] = {};
        h[0] = uint8_t(c.size);
        if (c.size == 12) {
            h[10] = uint8_t(c.bits);
        } else {
            h[14] = uint8_t(c.bits);
            h[32] = uint8_t(c.used);
        }
        EXPECT_EQ(GetHeaderColorCount(h), c.colours);
        EXPECT_EQ(GetHeaderColorTableBytes(h), c.bytes);
    }
    // Table entries are ordered blue, green, red, reserved, and palette entries red, green, blue,
    // flags. So the bytes come out reversed and the flags are 0.
    ui::RgbQuad table[2] = {{1, 2, 3, 9}, {4, 5, 6, 9}};
    ui::PaletteEntry out[2];
    ColorTableToPaletteEntries(table, out, 2);
    EXPECT_EQ(out[0], (ui::PaletteEntry{3, 2, 1, 0}));
    EXPECT_EQ(out[1], (ui::PaletteEntry{6, 5, 4, 0}));
}

// ---- sound effects ----------------------------------------------------------------------------

class Effects : public ::testing::Test {
  protected:
    // Copies each effect file into the temporary directory, with its stored name minus its first
    // character. It then points the program directory there and installs a null output before
    // starting the sound manager and loading the effects.
    void SetUp() override {
        services->shell = &world;
        for (int i = 0; i < kSoundEffectCount; ++i) {
            const std::string name = std::string(SoundEffectFileName(i)).substr(1);
            std::filesystem::copy_file(std::string(ZV_PROGRAM_DIR) + "/" + name, dir.Path() + name);
        }
        fw::SetProgramDirectory(dir.Path());
        output = audio::AudioOutput::OpenNull(22050);
        audio::AudioOutput::OverrideShared(output);
        ASSERT_EQ(fw::StartSoundManager(), 1);
        fw::SetSoundAvailable(1);
        LoadSoundEffects();
    }
    // Frees the effects, stops the manager, and restores the shared output, sound availability and
    // program directory for later tests.
    void TearDown() override {
        FreeSoundEffects();
        fw::StopSoundManager();
        audio::AudioOutput::OverrideShared(nullptr);
        fw::SetSoundAvailable(1);
        fw::SetProgramDirectory(ZV_PROGRAM_DIR);
    }
    // An effect counts as playing only if it has a slot and that slot reports playing.
    bool Playing(int effect) {
        const uint16_t slot = SoundEffectSlot(effect);
        return slot != fw::kNoSoundSlot && fw::GetSoundSlotState(slot).playing;
    }
    zv::testing::TempDir dir;
    std::shared_ptr<audio::AudioOutput> output;
    ShellWorld world;
    ScopedServices services;
};

TEST_F(Effects, PlayTable) {
    struct Case {
        const char* name;
        int soundOption;  // -1: key missing (default on)
        int available;
        int effect;
        int result;
    };
    const Case cases[] = {
        {"default on", -1, 1, 0, 1},       {"last effect", 1, 1, 4, 1},
        {"option off", 0, 1, 1, 0},        {"beyond the five", 1, 1, 5, 0},
        {"negative", 1, 1, -1, 0},         {"sound unavailable", 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the INI file makes a missing key mean the default (on); PutSound then writes
        // the option where a case sets one.
        std::filesystem::remove(dir.Path() + "ZV6WIN.INI");
        if (c.soundOption >= 0) PutSound(c.soundOption);
        fw::SetSoundAvailable(c.available);
        EXPECT_EQ(PlaySoundEffect(c.effect), c.result);
        // For in-range effects the slot must be playing exactly when 1 was returned; effects 5 and
        // -1 have no slot to check.
        if (c.effect >= 0 && c.effect < kSoundEffectCount) {
            EXPECT_EQ(Playing(c.effect), c.result == 1);
        }
    }
}

TEST_F(Effects, EveryEffectHasASlotAndFreeingEmptiesThem) {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        EXPECT_TRUE(IsSoundEffectLoaded(i));
        EXPECT_NE(SoundEffectSlot(i), fw::kNoSoundSlot) << SoundEffectFileName(i);
    }
    // After freeing, no effect is loaded and playing effect 0 returns 0.
    FreeSoundEffects();
    for (int i = 0; i < kSoundEffectCount; ++i) EXPECT_FALSE(IsSoundEffectLoaded(i));
    EXPECT_EQ(PlaySoundEffect(0), 0);
}

}  // namespace
}  // namespace zv::shell::testing
