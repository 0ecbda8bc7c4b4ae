/*
 * Tests the control-creation helpers on a 640x480 headless screen. Each test gets a fresh window
 * manager and a full-screen host popup. The host's procedure records WM_COMMAND messages and
 * WM_DRAWITEM calls into the fixture's Seen, and paints a blue band over a grey background. The
 * tests check each creator's class, style, ID and parent. They also run an animated button whose
 * frame strip is a bitmap written on the fly, and check its frames and click. A final test drives
 * an owner-drawn list view through the row painter and reads back screen pixels.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/AnimeControl.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/ListViewRows.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/TestOutput.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"

namespace zv::fw {
namespace {

using ui::Hwnd;

// What the host procedure saw: each WM_COMMAND with its wParam, and how many owner-drawn items it
// painted.
struct Seen {
    std::vector<std::pair<uint32_t, ui::WParam>> commands;
    int ownerDrawn = 0;
};
// Points at the running fixture's Seen only between SetUp and TearDown, so HostProc records
// nothing outside a test.
Seen* gSeen = nullptr;

// Class names are compared without regard to case, so "SysListView32" matches however the class
// reports its name.
std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

ui::LResult HostProc(Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (gSeen && msg == ui::WM_COMMAND) gSeen->commands.push_back({msg, w});
    if (gSeen && msg == ui::WM_DRAWITEM) {
        ++gSeen->ownerDrawn;
        // Hands the draw struct in lParam to the row painter and returns 1, so the item counts as
        // drawn by the host.
        DrawOwnerDrawItem(h, int(w), reinterpret_cast<const DrawItemStruct*>(l), 10);
        return 1;
    }
    if (msg == ui::WM_PAINT) {
        ui::PaintStruct ps;
        ui::Canvas* dc = ui::BeginPaint(h, &ps);
        // A picture under everything: a band of blue on grey.
        if (dc) dc->FillSolid({0, 100, 640, 140}, ui::Rgb(0, 0, 255));
        ui::EndPaint(h, &ps);
        return 0;
    }
    return ui::DefWindowProc(h, msg, w, l);
}

class Creators : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<ui::HeadlessBackend>(640, 480);
        // The raw pointer is taken before ownership moves into the window manager; tests use it to
        // advance the clock, click and read pixels.
        screen = backend.get();
        wm = std::make_unique<ui::WindowManager>(std::move(backend));
        gSeen = &seen;
        ui::WindowClass wc;
        wc.name = "CreatorsHost";
        wc.proc = HostProc;
        wc.hasBackground = true;
        // Grey 192 is the 0xC0C0C0 the animated test expects above the band.
        wc.background = ui::Rgb(192, 192, 192);
        ASSERT_TRUE(ui::RegisterClass(wc));
        // The host sits at 0,0 and covers the screen, so its client coordinates equal screen
        // coordinates; the click at (105,101) relies on this.
        host = ui::CreateWindowEx(0, "CreatorsHost", "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 640,
                                  480, {}, 0, nullptr, nullptr);
    }
    void TearDown() override {
        // The host is destroyed while the window manager still exists; gSeen is cleared last.
        ui::DestroyWindow(host);
        wm.reset();
        gSeen = nullptr;
    }
    ui::HeadlessBackend* screen = nullptr;
    std::unique_ptr<ui::WindowManager> wm;
    Seen seen;
    Hwnd host{};
};

TEST_F(Creators, EachMakesItsClassWithItsFixedStyle) {
    struct Case {
        Hwnd (*make)(Hwnd, int);
        const char* cls;
        uint32_t style;
    };
    // Where a creator takes a style argument (WS_BORDER, ES_NUMBER), the expected style is that
    // argument OR-ed into the creator's fixed style.
    const Case cases[] = {
        {[](Hwnd p, int id) { return CreateListViewCtl(p, id, 0, 0, 100, 80, ui::WS_BORDER); },
         "SysListView32", 0x5401800D | ui::WS_BORDER},
        {[](Hwnd p, int id) { return CreateTabCtl(p, id, 0, 0, 100, 80); }, "SysTabControl32",
         0x54010000},
        {[](Hwnd p, int id) { return CreateStaticCtl(p, id, 0, 0, 100, 20); }, "STATIC",
         0x54010000},
        {[](Hwnd p, int id) { return CreateEditCtl(p, id, 0, 0, 100, 20, ui::ES_NUMBER); }, "EDIT",
         0x54010000 | ui::ES_NUMBER},
        {[](Hwnd p, int id) { return CreateButtonCtl(p, id, 0, 0, 100, 20, ui::BS_AUTOCHECKBOX); },
         "BUTTON", 0x54010003},
        {[](Hwnd p, int id) { return CreateButtonCtl2(p, id, 0, 0, 16, 16); }, "BUTTON",
         0x5401000B},
        {[](Hwnd p, int id) { return CreateComboBoxCtl(p, id, 0, 0, 100, 80, 0); }, "COMBOBOX",
         0x54010803},
        {[](Hwnd p, int id) { return CreateOwnerDrawComboBoxCtl(p, id, 0, 0, 100, 80); },
         "COMBOBOX", 0x54010813},
        {[](Hwnd p, int id) { return CreateScrollBarCtl(p, id, 0, 0, 16, 80, 1); }, "SCROLLBAR",
         0x50000001},
        {[](Hwnd p, int id) { return CreateListBoxCtl(p, id, 0, 0, 100, 80, ui::LBS_NOTIFY); },
         "LISTBOX", 0x50001141},
        {[](Hwnd p, int id) { return CreateOwnerDrawListBoxCtl(p, id, 0, 0, 100, 80); }, "LISTBOX",
         0x50001150},
    };
    // The pre-increment gives the controls IDs 501, 502 and so on.
    int id = 500;
    for (const Case& c : cases) {
        const Hwnd h = c.make(host, ++id);
        ASSERT_TRUE(h) << c.cls;
        EXPECT_EQ(Upper(ui::GetClassName(h)), Upper(c.cls)) << c.cls;
        // WS_VSCROLL is masked off, so a control that adds its own vertical scroll bar still
        // matches.
        EXPECT_EQ(uint32_t(ui::GetWindowLong(h, ui::GWL_STYLE)) & ~ui::WS_VSCROLL, c.style)
            << c.cls;
        EXPECT_EQ(ui::GetDlgCtrlID(h), id);
        EXPECT_EQ(ui::GetParent(h), host);
        EXPECT_EQ(ui::GetWindowLong(h, ui::GWL_EXSTYLE), 0) << c.cls;
    }
}

// A 4-frame strip: frame k is 8 x 8 pixels of palette index k + 1, with a transparent
// (index 0) column at its left; colour k + 1 is a pure colour.
std::string WriteStrip(const std::string& dir) {
    // A 32x8 strip holds four 8-pixel-wide frames side by side.
    const int w = 32;
    const int h = 8;
    // 14-byte file header, 40-byte info header, 256 four-byte palette entries, then one byte per
    // pixel; 32-byte rows need no padding to 4 bytes.
    std::vector<uint8_t> file(14 + 40 + 1024 + w * h, 0);
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // Offsets follow the BMP headers: file size at 2, pixel-data offset at 10, info-header size at
    // 14, width at 18, height at 22.
    put32(2, uint32_t(file.size()));
    put32(10, 14 + 40 + 1024);
    put32(14, 40);
    put32(18, w);
    // A positive height means rows run bottom-up; every row is the same, so the order does not
    // matter here.
    put32(22, h);
    // One plane and 8 bits per pixel.
    file[26] = 1;
    file[28] = 8;
    const uint8_t colours[6][3] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},
                                   {0, 0, 255}, {255, 255, 0}, {192, 192, 192}};
    for (int i = 0; i < 256; ++i) {
        // Entries 6 and above reuse black.
        const uint8_t* c = colours[i < 6 ? i : 0];
        // Palette entries are stored blue, green, red.
        file[54 + i * 4 + 0] = c[2];
        file[54 + i * 4 + 1] = c[1];
        file[54 + i * 4 + 2] = c[0];
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            file[54 + 1024 + y * w + x] = (x % 8 == 0) ? 0 : uint8_t(x / 8 + 1);
    }
    std::ofstream(dir + "/anime.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return "anime.bmp";
}

TEST_F(Creators, AnimatedButtonCyclesFramesAndReportsPresses) {
    const std::string dir = ::testing::TempDir() + "zv_anime";
    std::filesystem::create_directories(dir);
    // The strip goes into the directory set as the program directory, and p.fileName names it with
    // no path.
    SetProgramDirectory(dir);
    WriteStrip(dir);
    // Flushing paints the host's band before the control captures what lies under it.
    wm->Flush();

    AnimeControlBlock block;
    AnimeControlOwner owner{&block, {}};
    AnimeControlParams p;
    // At (100,96) and 16x16, the control's rows 0..3 lie over grey and rows 4..15 over the band,
    // which starts at y 100.
    p.x = 100;
    p.y = 96;
    p.width = 16;
    p.height = 16;
    p.controlId = 77;
    p.parent = host;
    // Each 8x8 frame is drawn at (4,4) inside the control, so it covers control pixels 4..11.
    p.frameX = 4;
    p.frameY = 4;
    p.stripWidth = 32;
    p.frameHeight = 8;
    p.frameCount = 4;
    p.interval = 100;
    std::snprintf(p.fileName, sizeof p.fileName, "%s", "anime.bmp");
    const Hwnd h = CreateAnimeControl(&owner, p);
    ASSERT_TRUE(h);
    EXPECT_EQ(owner.window, h);
    // The captured background: blue in the lower rows (y 100 and below), grey above.
    EXPECT_EQ(block.work->GetPixelColor(8, 1) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(block.work->GetPixelColor(8, 10) & 0xFFFFFF, 0xFF0000u);  // 0x00BBGGRR: blue

    // Frames run 0, 1, 2, 3, 0: the frame drawn at a tick is the one before the increment.
    const uint32_t expected[] = {ui::Rgb(255, 0, 0), ui::Rgb(0, 255, 0), ui::Rgb(0, 0, 255),
                                 ui::Rgb(255, 255, 0), ui::Rgb(255, 0, 0)};
    for (uint32_t colour : expected) {
        // Advancing the clock by one interval and pumping delivers exactly one tick.
        screen->AdvanceClock(100);
        wm->PumpPending();
        // Control x 8 is column 4 of the frame, which in frame k holds index k + 1.
        EXPECT_EQ(block.work->GetPixelColor(8, 6) & 0xFFFFFF, colour);
        // The transparent column of the frame shows the background (the blue band).
        EXPECT_EQ(block.work->GetPixelColor(4, 6) & 0xFFFFFF, 0xFF0000u);
    }
    // (105,101) lies inside the control's 100..115 x 96..111, and the host's client coordinates
    // equal the screen's.
    screen->Click(105, 101);
    wm->PumpPending();
    ASSERT_EQ(seen.commands.size(), 1u);
    // The wParam the host receives equals the control ID.
    EXPECT_EQ(seen.commands[0].second, 77u);

    // A second control does not register the class again; interval 0 never animates.
    AnimeControlBlock still;
    AnimeControlOwner owner2{&still, {}};
    p.controlId = 78;
    // The second control is moved right so that it does not overlap the first.
    p.x = 200;
    p.interval = 0;
    const Hwnd h2 = CreateAnimeControl(&owner2, p);
    ASSERT_TRUE(h2);
    screen->AdvanceClock(1000);
    wm->PumpPending();
    EXPECT_EQ(still.currentFrame, 0);
    EXPECT_EQ(still.work->GetPixelColor(8, 6) & 0xFFFFFF, 0xFF0000u);  // the blue band only
    ui::DestroyWindow(h);
    ui::DestroyWindow(h2);
}

TEST_F(Creators, OwnerDrawnListViewRowsThroughTheRowPainter) {
    // LVS_OWNERDRAWFIXED makes the list send WM_DRAWITEM to the host for each row it paints.
    const Hwnd list =
        CreateListViewCtl(host, 1177, 20, 20, 300, 150, ui::WS_BORDER | ui::LVS_OWNERDRAWFIXED);
    ASSERT_TRUE(list);
    const char* headings[] = {"名称", "バージョン"};
    const int widths[] = {158, 120};
    for (int c = 0; c < 2; ++c) {
        // Heading text is converted to Shift-JIS because the "A" messages take multibyte text.
        std::string text = core::Utf8ToSjis(headings[c]);
        ui::LvColumn col;
        col.mask = ui::LVCF_TEXT | ui::LVCF_WIDTH | ui::LVCF_FMT;
        col.pszText = text.data();
        col.cx = widths[c];
        // The message returns the new column's index, which must equal c.
        ASSERT_EQ(
            ui::SendMessage(list, ui::LVM_INSERTCOLUMNA, c, reinterpret_cast<ui::LParam>(&col)), c);
    }
    const char* rows[][2] = {
        {"ZV6.EXE", "1.0.4.0"}, {"兵器種類データ", "000001"}, {"武器データ", "000002"}};
    for (int r = 0; r < 3; ++r) {
        std::string a = core::Utf8ToSjis(rows[r][0]);
        std::string b = core::Utf8ToSjis(rows[r][1]);
        ui::LvItem item;
        item.mask = ui::LVIF_TEXT;
        item.iItem = r;
        item.pszText = a.data();
        ASSERT_EQ(
            ui::SendMessage(list, ui::LVM_INSERTITEMA, 0, reinterpret_cast<ui::LParam>(&item)), r);
        // The same item struct is reused for the second column; LVM_SETITEMTEXTA takes the row in
        // wParam.
        item.iSubItem = 1;
        item.pszText = b.data();
        ui::SendMessage(list, ui::LVM_SETITEMTEXTA, r, reinterpret_cast<ui::LParam>(&item));
    }
    // Select row 1 with a click, which also focuses the list.
    ui::Rect rowRect{ui::LVIR_BOUNDS, 0, 0, 0};
    ui::SendMessage(list, ui::LVM_GETITEMRECT, 1, reinterpret_cast<ui::LParam>(&rowRect));
    // x 40 lies in the first, 158-pixel-wide column, halfway down row 1.
    ui::Point p{40, (rowRect.top + rowRect.bottom) / 2};
    ui::ClientToScreen(list, &p);
    screen->Click(p.x, p.y);
    wm->PumpPending();
    // Flushing finishes painting before pixels are read.
    wm->Flush();
    // At least one draw call per row.
    EXPECT_GE(seen.ownerDrawn, 3);
    // A start of -1 searches from the first row.
    EXPECT_EQ(
        ui::SendMessage(list, ui::LVM_GETNEXTITEM, static_cast<ui::WParam>(-1), ui::LVNI_SELECTED),
        1);
    // The painter filled the selected, focused row in the highlight colour.
    EXPECT_EQ(screen->PixelAt(p.x + 100, p.y - 3), ui::ToPixel32(kHighlightColor));
    ui::Point other{40, rowRect.top - 3};
    ui::ClientToScreen(list, &other);
    // 3 pixels above row 1's top is in row 0, which is unselected and painted white.
    EXPECT_EQ(screen->PixelAt(other.x + 100, other.y), 0xFFFFFFu);
    std::string error;
    // A screenshot for inspection; on failure the backend's error text is printed.
    EXPECT_TRUE(screen->WriteScreenshot(zv::testing::ScreenshotPath("listview_ownerdraw"), &error))
        << error;
}

}  // namespace
}  // namespace zv::fw
