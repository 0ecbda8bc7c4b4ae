/*
 * Tests the settings functions that read and write integer, text and window-placement keys in
 * ZV6WIN.INI under the program directory, and that apply display settings to the windows held in
 * the registry. The SettingsFile fixture points the program directory at a temporary directory and
 * installs its own registry and shell world through ScopedServices. It also registers a window
 * class whose procedure records messages into `seen`, and hooks menu check marks into `checks`.
 * TearDown undoes these steps in reverse order. Each test then writes the file directly or through
 * setters, calls the functions under test, and compares the file text, the getter results, the
 * window rectangles and the recorded messages.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/TempDir.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "shell/FrameCommands.h"
#include "shell/ProgramServices.h"
#include "shell/Settings.h"
#include "shell/ShellWorld.h"

namespace zv::shell {
namespace {

using zv::testing::TempDir;

// One recorded message: the target window, the message number and both parameters.
struct Seen {
    ui::Hwnd hwnd;
    uint32_t msg;
    ui::WParam w;
    ui::LParam l;
};
// Points at the running fixture's `seen` only between SetUp and TearDown; the window procedure is
// a plain function, so this global is how it reaches the fixture.
std::vector<Seen>* gSeen = nullptr;

ui::LResult RecordingProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    // Only messages at or above WM_USER, plus WM_COMMAND, are recorded, so sizing and painting
    // traffic never shows up in MessagesTo.
    if (gSeen && msg >= ui::WM_USER) gSeen->push_back({h, msg, w, l});
    if (gSeen && msg == ui::WM_COMMAND) gSeen->push_back({h, msg, w, l});
    // Every message still goes to the default procedure, so the windows move, size and show
    // normally.
    return ui::DefWindowProc(h, msg, w, l);
}

// Receives (command, checked) pairs from the menu check hook, in call order.
std::vector<std::pair<int, int>>* gChecks = nullptr;
void RecordCheck(int command, int checked) {
    gChecks->push_back({command, checked});
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = fw::GetProgramDirectory();
        // From here on every INI read and write goes to the temporary directory; TearDown restores
        // the saved directory.
        fw::SetProgramDirectory(dir.Path());
        // `services` is declared after `registry` and `world`, so it is built after them and
        // destroyed before them, and it never points at a dead object.
        services->registry = &registry;
        services->shell = &world;
        // The window manager is reset in TearDown before the registry is taken out, so the windows
        // are destroyed while their registry is still installed.
        wm = std::make_unique<ui::WindowManager>(std::make_unique<ui::HeadlessBackend>(800, 600));
        ui::WindowClass wc;
        wc.name = "SettingsTestWindow";
        wc.proc = RecordingProc;
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(ui::RegisterClass(wc));
        gSeen = &seen;
        gChecks = &checks;
        SetMenuCheckHook(RecordCheck);
    }
    void TearDown() override {
        // The hook is cleared before the globals it writes through are nulled, so no late check
        // lands in a dead vector.
        SetMenuCheckHook(nullptr);
        gSeen = nullptr;
        gChecks = nullptr;
        wm.reset();
        services->registry = nullptr;
        fw::SetProgramDirectory(saved);
    }
    std::string IniText() const { return TempDir::Read(dir.Path() + "ZV6WIN.INI"); }
    void WriteIni(const std::string& text) const { dir.Put("ZV6WIN.INI", text); }
    ui::Hwnd Window(uint32_t style, int x, int y, int w, int h, ui::Hwnd parent = {}) {
        return ui::CreateWindowEx(0, "SettingsTestWindow", "", style, x, y, w, h, parent, 0,
                                  nullptr, nullptr);
    }
    // A child's window rectangle in its parent's client coordinates.
    static ui::Rect ChildRect(ui::Hwnd child, ui::Hwnd parent) {
        // Each corner is converted separately because ScreenToClient works on one point at a time.
        ui::Rect r;
        ui::GetWindowRect(child, &r);
        ui::Point a{r.left, r.top}, b{r.right, r.bottom};
        ui::ScreenToClient(parent, &a);
        ui::ScreenToClient(parent, &b);
        return {a.x, a.y, b.x, b.y};
    }
    // Keeps the arrival order of the messages recorded for `h`.
    std::vector<Seen> MessagesTo(ui::Hwnd h) const {
        std::vector<Seen> out;
        for (const Seen& s : seen) {
            if (s.hwnd == h) out.push_back(s);
        }
        return out;
    }

    TempDir dir;
    std::string saved;
    WindowRegistry registry;
    ShellWorld world;
    ScopedServices services;
    std::unique_ptr<ui::WindowManager> wm;
    std::vector<Seen> seen;
    std::vector<std::pair<int, int>> checks;
};

TEST_F(SettingsFile, DefaultsWithoutAFile) {
    struct Case {
        const char* key;
        int (*get)();
        int def;
    };
    const Case cases[] = {
        {"GameSpeed", GetGameSpeed, 5},
        {"FightMine", GetFightMine, 1},
        {"FightOther", GetFightOther, 1},
        {"FightSimple", GetFightSimple, 1},
        {"PaneConf", GetPaneConf, 62},
        {"BGM", GetBgm, 1},
        {"SOUND", GetSound, 1},
        {"Map", GetMapOption, 0},
        {"MapSize", GetMapSize, 0},
        {"MapFrame", GetMapFrame, 0},
        {"Lader", GetLader, 0},
        {"Supply", GetSupply, 0},
        {"Move", GetMove, 0},
        {"Troop", GetTroop, 0},
        {"Info", GetInfo, 0},
        {"DispPanel", GetDispPanel, 1},
        {"MaxAttackRenge", GetMaxAttackRenge, 15},
        {"AttackRengeMagnifying", GetAttackRengeMagnifying, 20},
        {"HexSizeKind", GetHexSizeKind, 2},
        {"FrameSwidth", GetFrameSwidth, 1},
        {"MapDispKind", GetMapDispKind, 0},
        {"MapOtherDispSwitch", GetMapOtherDispSwitch, 0},
        {"TroopManeDispSwitch", GetTroopManeDispSwitch, 0},
        {"DrawType", GetDrawType, 0},
        {"RbuttonType", GetRbuttonType, 2},
        {"PenType", GetPenType, 0},
        {"AriaType", GetAriaType, 1064},
        {"DeleteType", GetDeleteType, 0},
        {"SprayAriaType", GetSprayAriaType, 0},
        {"SprayNumType", GetSprayNumType, 0},
        {"DispTerType", GetDispTerType, 7},
    };
    // With no file, each getter returns its built-in default, while GetEnvironInt returns the
    // caller's -99; this shows the default lives in the getter, not in the file.
    for (const Case& c : cases) {
        EXPECT_EQ(c.get(), c.def) << c.key;
        EXPECT_EQ(GetEnvironInt(c.key, -99), -99) << c.key;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "ZV6WIN.INI"));  // reads create nothing
    // Each getter reads its own key.
    WriteIni("[Environ]\n");
    for (const Case& c : cases) {
        // PutEnvironInt returns 1 on success; writing 77 under the table's key and reading it back
        // through the getter ties each getter to the key spelled in its row.
        ASSERT_EQ(PutEnvironInt(c.key, 77), 1);
        EXPECT_EQ(c.get(), 77) << c.key;
    }
}

TEST_F(SettingsFile, SettersCutValuesToTheirWidth) {
    struct Case {
        int (*put)(int);
        int (*get)();
        const char* line;
        int value;
        int stored;
    };
    // Each setter wraps the value to its stored width: 300 becomes 44 (300 - 256, unsigned 8-bit);
    // -1 becomes 255; 70000 becomes 4464 (70000 - 65536); 40000 becomes -25536 and 65535 becomes
    // -1 (signed 16-bit); HexSizeKind's -1 becomes 65535 (unsigned 16-bit); AriaType keeps 123456
    // at full width.
    const Case cases[] = {
        {PutGameSpeed, GetGameSpeed, "GameSpeed=44", 300, 44},
        {PutSound, GetSound, "SOUND=255", -1, 255},
        {PutFightMine, GetFightMine, "FightMine=4464", 70000, 4464},
        {PutHexSizeKind, GetHexSizeKind, "HexSizeKind=65535", -1, 65535},
        {PutDrawType, GetDrawType, "DrawType=-25536", 40000, -25536},
        {PutDispTerType, GetDispTerType, "DispTerType=-1", 65535, -1},
        {PutFrameSwidth, GetFrameSwidth, "FrameSwidth=-7", -7, -7},
        {PutAriaType, GetAriaType, "AriaType=123456", 123456, 123456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.put(c.value), 1);
        EXPECT_EQ(c.get(), c.stored) << c.line;
        // The key line must end in CR LF, the file's line ending.
        EXPECT_NE(IniText().find(std::string(c.line) + "\r\n"), std::string::npos) << c.line;
    }
}

TEST_F(SettingsFile, SectionAndKeyNamesIgnoreCase) {
    PutGameSpeed(3);
    EXPECT_EQ(PutUserNameSetting("environ", "UserName", "Taro"), 1);
    const std::string text = IniText();
    EXPECT_EQ(text.find("[environ]"), std::string::npos);  // the existing section took the key
    // No '[' after the first character, so the file holds a single section header.
    EXPECT_EQ(text.find('[', 1), std::string::npos);
    // GetUserNameSetting writes into the caller's buffer and returns it, which is why the results
    // can be compared as strings.
    char name[kUserNameBufferSize];
    EXPECT_STREQ(GetUserNameSetting("ENVIRON", "username", "NONE", name), "Taro");
    EXPECT_EQ(GetEnvironInt("gamespeed", 0), 3);
    // A key that is missing from an existing section yields the caller's default text.
    EXPECT_STREQ(GetUserNameSetting("environ", "Other", "NONE", name), "NONE");

    // Without a file the name reads as "NONE".
    std::filesystem::remove(dir.Path() + "ZV6WIN.INI");
    EXPECT_STREQ(GetUserNameSetting("environ", "UserName", "NONE", name), "NONE");
}

TEST_F(SettingsFile, TextsKeepAtMostSeventyNineBytes) {
    std::string longName;
    for (int i = 0; i < 50; ++i) longName += "\x82\xa0";  // 100 bytes of "あ"
    ASSERT_EQ(PutUserNameSetting("environ", "UserName", longName.c_str()), 1);
    char name[kUserNameBufferSize];
    GetUserNameSetting("environ", "UserName", "NONE", name);
    // 100 bytes of two-byte characters would be cut at 79, which falls inside the 40th character,
    // so the text is cut back to 78 bytes: 39 whole characters.
    EXPECT_EQ(std::string(name), longName.substr(0, 78));  // never half a character
    EXPECT_EQ(PutFileSetting("LastMap", "MAP00001.ddm"), 1);
    EXPECT_STREQ(GetFileSetting("lastmap", "", name), "MAP00001.ddm");
    // A missing file key returns the caller's default.
    EXPECT_STREQ(GetFileSetting("Missing", "dflt", name), "dflt");
    // A line break would forge other keys: refused, nothing changes.
    EXPECT_EQ(PutFileSetting("LastMap", "x\nGameSpeed=9"), 0);
    EXPECT_STREQ(GetFileSetting("LastMap", "", name), "MAP00001.ddm");
    char path[260];
    // GetIniFilePath fills the caller's 260-byte buffer and returns it.
    EXPECT_EQ(std::string(GetIniFilePath(path)), dir.Path() + "\\ZV6WIN.INI");
}

TEST_F(SettingsFile, IntegerLists) {
    struct Case {
        const char* text;
        char sep;
        std::vector<int> expected;
    };
    // The results show the parsing rules: an empty field or a field past the end of the text reads
    // 0; a sixth value is dropped when five are asked for; a leading space and a '+' are accepted,
    // and digits stop at the first other character ("3x" gives 3); out-of-range numbers clamp to
    // the int32 limits.
    const Case cases[] = {
        {"1,-2,,4", ',', {1, -2, 0, 4, 0}},
        {"7;8;9;10;11;12", ';', {7, 8, 9, 10, 11}},
        {" 3x,+4", ',', {3, 4, 0, 0, 0}},
        {"", ',', {0, 0, 0, 0, 0}},
        {"99999999999,-99999999999", ',', {INT32_MAX, INT32_MIN, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The vector starts at -1, so every expected 0 proves the slot was written, even where the
        // text had nothing for it.
        std::vector<int> out(5, -1);
        // Returns 1 even for empty text.
        EXPECT_EQ(SplitIntList(5, c.sep, out.data(), c.text), 1);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST_F(SettingsFile, LoadingWindowPlacements) {
    // A placement value reads as flags, left, top, width, height and visible; HqWnd carries only
    // the first two.
    WriteIni(
        "[Windows]\nHelperWindow=0,-20,-5,300,200,1\nChatWindow=0,-20,-5,300,200,1\n"
        "HqWnd=4,5\n");
    // A pop-up without a sizing border keeps its size.
    const ui::Hwnd helper = Window(ui::WS_POPUP, 50, 60, 120, 90);
    const ui::Hwnd chat = Window(ui::WS_POPUP | ui::WS_THICKFRAME, 50, 60, 120, 90);
    SetWindowOfKind(WindowKind::HelperWindow, helper);
    SetWindowOfKind(WindowKind::ChatWindow, chat);
    // The outputs start with other values, so each assertion proves the output was overwritten.
    int flags = 9, visible = 0;
    PlacementRect rect{1, 2, 3, 4};
    // Kind 34 reads the HelperWindow key; its -20,-5 lies partly off the desktop and is fitted to
    // 0,0, but the helper keeps its own 120 x 90 because it has no sizing border.
    EXPECT_EQ(LoadWindowPlacement(34, &flags, &rect, &visible), 1);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(rect, (PlacementRect{0, 0, 300, 200}));
    EXPECT_EQ(visible, 1);
    ui::Rect r;
    ui::GetWindowRect(helper, &r);
    EXPECT_EQ(r, (ui::Rect{0, 0, 120, 90}));
    EXPECT_TRUE(ui::IsWindowVisible(helper));

    // Kind 35 reads the ChatWindow key; the chat window has WS_THICKFRAME, so it takes the stored
    // 300 x 200.
    EXPECT_EQ(LoadWindowPlacement(35, &flags, &rect, &visible), 1);
    ui::GetWindowRect(chat, &r);
    EXPECT_EQ(r, (ui::Rect{0, 0, 300, 200}));

    // A missing key leaves the values as they came; a short value keeps the fields it lacks.
    const ui::Hwnd news = Window(ui::WS_POPUP | ui::WS_THICKFRAME, 0, 0, 10, 10);
    SetWindowOfKind(WindowKind::NewsWnd, news);
    // With no NewsWnd key, the window is placed from the incoming rect 10,20 with size 30 x 40,
    // giving 10,20,40,60, and it stays hidden.
    flags = 3, visible = 0, rect = {10, 20, 30, 40};
    EXPECT_EQ(LoadWindowPlacement(23, &flags, &rect, &visible), 1);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(rect, (PlacementRect{10, 20, 30, 40}));
    EXPECT_FALSE(ui::IsWindowVisible(news));
    ui::GetWindowRect(news, &r);
    EXPECT_EQ(r, (ui::Rect{10, 20, 40, 60}));
    SetWindowOfKind(WindowKind::HqWnd, news);
    // "HqWnd=4,5" sets flags to 4 and left to 5; top, width and height keep their incoming 20, 30
    // and 40.
    EXPECT_EQ(LoadWindowPlacement(8, &flags, &rect, &visible), 1);
    EXPECT_EQ(flags, 4);
    EXPECT_EQ(rect, (PlacementRect{5, 20, 30, 40}));

    // Refused: numbers that are no kind, and kinds without a window.
    EXPECT_EQ(LoadWindowPlacement(38, &flags, &rect, &visible), 0);
    EXPECT_EQ(LoadWindowPlacement(-1, &flags, &rect, &visible), 0);
    EXPECT_EQ(LoadWindowPlacement(int(WindowKind::MapWnd), &flags, &rect, &visible), 0);
    ui::DestroyWindow(helper);
    // The registry still holds the handle, but the window is gone, so the load is refused.
    EXPECT_EQ(LoadWindowPlacement(34, &flags, &rect, &visible), 0);
}

// A stored place the window cannot take on this screen (moved off it, or no size at all, as a
// file edited by hand or written on a larger screen has) is fitted whole into the parent's
// client area (the desktop for a pop-up); a size that is no size is the one the caller came
// with. What is written back at the end is the fitted place, so the next start is right too.
TEST_F(SettingsFile, StoredPlacesAreFittedIntoTheScreen) {
    // The 800 x 600 frame holds the MDI client, 700 x 500, which parents the map; the speed window
    // is a pop-up on the 800 x 600 desktop.
    const ui::Hwnd frame = Window(ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 800, 600);
    const ui::Hwnd client = Window(ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 700, 500, frame);
    const ui::Hwnd map = Window(ui::WS_CHILD | ui::WS_THICKFRAME, 0, 0, 700, 500, client);
    const ui::Hwnd speed = Window(ui::WS_POPUP, 0, 0, 120, 90);
    SetWindowOfKind(WindowKind::MdiWnd, client);
    SetWindowOfKind(WindowKind::MapWnd, map);
    SetWindowOfKind(WindowKind::SpeedWnd, speed);
    struct Case {
        const char* stored;
        PlacementRect placed;
    };
    // Worked fits: 640 x 480 at 5000,5000 is moved so its far edges meet the client's 700 x 500,
    // giving 60,20; 200 x 150 at 650,400 overruns to 850,550 and is pulled back to 500,350; a
    // width of 0 takes the caller's 700, which only fits at left 0, while height 300 keeps top 20.
    const Case cases[] = {
        {"0,-30000,-30000,-50,-50,1", {0, 0, 700, 500}},
        {"0,5000,5000,640,480,1", {60, 20, 640, 480}},
        {"0,10,10,-50,-50,1", {0, 0, 700, 500}},
        {"0,10,20,0,300,1", {0, 20, 700, 300}},
        {"0,100,50,2000,3000,1", {0, 0, 700, 500}},
        {"0,650,400,200,150,1", {500, 350, 200, 150}},
        {"0,30,40,320,240,1", {30, 40, 320, 240}},  // a place that fits stays
    };
    for (const Case& c : cases) {
        // WriteIni replaces the whole file each round, so the saved text below can be compared
        // exactly.
        WriteIni(std::string("[Windows]\r\nMapWnd=") + c.stored + "\r\n");
        int flags = 0, visible = 0;
        // This incoming rect supplies the size used when the stored size is no size.
        PlacementRect rect{0, 0, 700, 500};  // the map's own default: the whole client
        ASSERT_EQ(LoadWindowPlacement(int(WindowKind::MapWnd), &flags, &rect, &visible), 1);
        EXPECT_EQ(rect, c.placed) << c.stored;
        const ui::Rect r = ChildRect(map, client);
        EXPECT_EQ(r, (ui::Rect{c.placed.left, c.placed.top, c.placed.left + c.placed.width,
                               c.placed.top + c.placed.height}))
            << c.stored;
        // Saving writes the window's current place, so the file now holds the fitted numbers.
        SaveWindowPlacement(int(WindowKind::MapWnd));
        char expected[96];
        std::snprintf(expected, sizeof expected, "[Windows]\r\nMapWnd=0,%d,%d,%d,%d,1\r\n",
                      c.placed.left, c.placed.top, c.placed.width, c.placed.height);
        EXPECT_EQ(IniText(), expected) << c.stored;
    }
    // A pop-up on the desktop (800 x 600 here), placed by the size it keeps.
    WriteIni("[Windows]\r\nSpeedWnd=0,5000,-7,300,-1,1\r\n");
    int flags = 0, visible = 0;
    PlacementRect rect{0, 0, 120, 90};
    // Height -1 is no size, so the incoming 90 is used; the pop-up keeps its width of 120; left
    // 5000 is pulled back to 800 - 120 = 680 and top -7 becomes 0.
    ASSERT_EQ(LoadWindowPlacement(int(WindowKind::SpeedWnd), &flags, &rect, &visible), 1);
    ui::Rect r;
    ui::GetWindowRect(speed, &r);
    EXPECT_EQ(r, (ui::Rect{680, 0, 800, 90}));
}

TEST_F(SettingsFile, SavingWindowPlacements) {
    const ui::Hwnd frame = Window(ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 700, 500);
    const ui::Hwnd client = Window(ui::WS_CHILD | ui::WS_VISIBLE, 100, 50, 500, 400, frame);
    const ui::Hwnd child = Window(ui::WS_CHILD | ui::WS_VISIBLE, 10, 20, 120, 80, client);
    const ui::Hwnd popup = Window(ui::WS_POPUP, 30, 40, 60, 70);
    SetWindowOfKind(WindowKind::MdiWnd, client);
    SetWindowOfKind(WindowKind::UnitListWnd, child);
    SetWindowOfKind(WindowKind::SpeedWnd, popup);
    // Kinds 5 and 29 are written as UnitListWnd and SpeedWnd, in call order; 40 is not a kind and
    // writes nothing.
    SaveWindowPlacement(5);
    SaveWindowPlacement(29);
    SaveWindowPlacement(int(WindowKind::MapWnd));  // no window: nothing written
    SaveWindowPlacement(40);
    EXPECT_EQ(IniText(),
              "[Windows]\r\nUnitListWnd=0,10,20,120,80,1\r\nSpeedWnd=0,30,40,60,70,0\r\n");
}

TEST_F(SettingsFile, ApplyingDisplaySettingsWithFightsOff) {
    PutFightMine(0);
    PutFightOther(0);
    PutFightSimple(1);
    PutInfo(1);
    PutDispPanel(0);
    PutMapSize(2);
    PutMapFrame(1);
    PutSupply(3);
    PutMove(4);
    PutLader(5);
    PutMapOption(6);
    PutTroop(3);
    const ui::Hwnd map = Window(ui::WS_POPUP, 0, 0, 10, 10);
    const ui::Hwnd panels = Window(ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 10, 10);
    const ui::Hwnd table = Window(ui::WS_POPUP, 0, 0, 10, 10);
    SetWindowOfKind(WindowKind::MapWnd, map);
    SetWindowOfKind(WindowKind::PanelManeger, panels);
    SetWindowOfKind(WindowKind::TableGroopWnd, table);

    // With FightMine and FightOther both 0, FightSimple is stored back as 0 even though it was put
    // as 1.
    EXPECT_EQ(ApplyDisplaySettings(), 1);
    EXPECT_EQ(GetFightSimple(), 0);
    // Check marks come in a fixed order: BGM, SOUND, then the three fight commands.
    EXPECT_EQ(checks, (std::vector<std::pair<int, int>>{{kCmdBgm, 1},
                                                        {kCmdSound, 1},
                                                        {kCmdFightMine, 0},
                                                        {kCmdFightOther, 0},
                                                        {kCmdFightSimple, 0}}));
    EXPECT_TRUE(ui::IsWindowVisible(table));
    EXPECT_FALSE(ui::IsWindowVisible(panels));
    // DispPanel 0 hides the panel window and sends it no layout message.
    EXPECT_TRUE(MessagesTo(panels).empty());
    const std::vector<Seen> toMap = MessagesTo(map);
    ASSERT_EQ(toMap.size(), 7u);
    // Each pair is (wParam, lParam): option numbers 1, 2, 3, 4, 6 and 0 carry the stored MapSize
    // 2, MapFrame 1, Supply 3, Move 4, Lader 5 and Map 6.
    const int expected[6][2] = {{1, 2}, {2, 1}, {3, 3}, {4, 4}, {6, 5}, {0, 6}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(toMap[i].msg, WM_MAP_SET_OPTION);
        EXPECT_EQ(int(toMap[i].w), expected[i][0]);
        EXPECT_EQ(int(toMap[i].l), expected[i][1]);
    }
    // The captions are set to the stored mode, not stepped on from the one shown, so applying
    // the settings again leaves them where they are.
    EXPECT_EQ(toMap[6].msg, WM_MAP_SET_OPTION);
    EXPECT_EQ(int(toMap[6].w), kMapOptionTroopCaptions);
    EXPECT_EQ(int(toMap[6].l), 3);
    // The settings reach the map only through option messages, never by replaying menu commands.
    for (const Seen& m : toMap) EXPECT_NE(m.msg, ui::WM_COMMAND);
}

// The stored troop caption mode is one of the map's five (0-4) and reaches the map as it is;
// a value outside them shows no captions.
TEST_F(SettingsFile, TheStoredTroopCaptionModeReachesTheMapUpToTheLastOne) {
    const ui::Hwnd map = Window(ui::WS_POPUP, 0, 0, 10, 10);
    SetWindowOfKind(WindowKind::MapWnd, map);
    const struct {
        const char* stored;
        int mode;
    } cases[] = {{"0", 0}, {"1", 1}, {"3", 3}, {"4", 4}, {"5", 0}, {"-1", 0}};
    for (const auto& c : cases) {
        // WriteIni replaces the file, so each round reads only its own Troop value.
        WriteIni(std::string("[Environ]\nTroop=") + c.stored + "\n");
        ApplyDisplaySettings();
        const std::vector<Seen> toMap = MessagesTo(map);
        ASSERT_FALSE(toMap.empty());
        // `seen` keeps the messages from earlier rounds, so only the last message belongs to this
        // round.
        EXPECT_EQ(toMap.back().msg, WM_MAP_SET_OPTION) << c.stored;
        EXPECT_EQ(int(toMap.back().w), kMapOptionTroopCaptions) << c.stored;
        EXPECT_EQ(int(toMap.back().l), c.mode) << "Troop=" << c.stored;
    }
}

// The simple display goes off only when neither fight display is on.
TEST_F(SettingsFile, TheSimpleFightDisplayFollowsBothFightDisplays) {
    const struct {
        int mine, other, simple;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
    for (const auto& c : cases) {
        PutFightMine(c.mine);
        PutFightOther(c.other);
        PutFightSimple(1);
        // Cleared so that `back()` is this round's FightSimple check.
        checks.clear();
        ApplyDisplaySettings();
        EXPECT_EQ(GetFightSimple(), c.simple) << c.mine << " " << c.other;
        EXPECT_EQ(checks.back(), (std::pair<int, int>{kCmdFightSimple, c.simple}))
            << c.mine << " " << c.other;
    }
}

TEST_F(SettingsFile, ApplyingTheDefaults) {
    const ui::Hwnd panels = Window(ui::WS_POPUP, 0, 0, 10, 10);
    const ui::Hwnd table = Window(ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 10, 10);
    SetWindowOfKind(WindowKind::PanelManeger, panels);
    SetWindowOfKind(WindowKind::TableGroopWnd, table);
    // With no file, every setting takes its default: DispPanel 1 shows the panels and sends them
    // one WM_LAYOUT_PANELS, and both fight displays default to 1, so FightSimple stays checked.
    EXPECT_EQ(ReapplyDisplaySettings(), 1);  // no map window: its messages are not sent
    EXPECT_FALSE(ui::IsWindowVisible(table));
    EXPECT_TRUE(ui::IsWindowVisible(panels));
    const std::vector<Seen> toPanels = MessagesTo(panels);
    ASSERT_EQ(toPanels.size(), 1u);
    EXPECT_EQ(toPanels[0].msg, WM_LAYOUT_PANELS);
    EXPECT_EQ(checks.back(), (std::pair<int, int>{kCmdFightSimple, 1}));
    // Applying the defaults reads only; it creates no file.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "ZV6WIN.INI"));

    // A hand-edited troop display value outside the five modes shows no captions.
    WriteIni("[Environ]\nTroop=100000\n");
    const ui::Hwnd map = Window(ui::WS_POPUP, 0, 0, 10, 10);
    SetWindowOfKind(WindowKind::MapWnd, map);
    ApplyDisplaySettings();
    // Seven messages: the six options plus the caption mode, which is 0 because 100000 lies
    // outside 0 to 4.
    ASSERT_EQ(MessagesTo(map).size(), 7u);
    EXPECT_EQ(int(MessagesTo(map).back().l), 0);
}

}  // namespace
}  // namespace zv::shell
