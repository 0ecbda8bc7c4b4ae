// The open and save dialogs driven by keys and clicks over a folder tree of their own (with
// Shift-JIS and UTF-8 names): navigation, selection, typed names and patterns, the overwrite
// and must-exist checks, the Explorer-style hook with a child template, a buffer too small,
// and cross-thread sends served while the dialog is up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/core/Sjis.h"
#include "platform/core/tests/TestOutput.h"
#include "platform/ui/DialogLayoutCheck.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"

namespace zv::ui {
namespace {

// Test text is written in UTF-8 while the dialog shows and returns Shift-JIS, so S turns a UTF-8
// literal into the bytes the dialog works with and U turns the dialog's bytes back for comparison.
std::string S(const std::string& utf8) {
    return zv::core::Utf8ToSjis(utf8);
}
std::string U(const std::string& sjis) {
    return zv::core::SjisToUtf8(sjis);
}

// The steps of a test run one per tick of a timer, inside the dialog's own loop: input that a
// step injects is handled before the next tick comes.
struct Script {
    // Run by DriverProc in order, one per timer tick; next is the index of the step to run on the
    // coming tick.
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    // Counts from 1 on the first idle tick, so Run can tell whether the dialog had to be closed by
    // DriverProc's forced escapes.
    int overrun = 0;  // ticks after the last step: the dialog did not close
};
// DriverProc is a plain function pointer, so it reaches the current script and backend through
// these globals; Run sets gScript and Start sets gScreen, and both are cleared again before the
// objects they point at go away.
Script* gScript = nullptr;
HeadlessBackend* gScreen = nullptr;

// Only the driver window gets a timer, so only its ticks reach here; the owner shares the class
// but is never given one. Once every step has run, each further tick presses Escape while overrun
// stays below 20, which gives 19 tries in all. After that, ticks do nothing, so a dialog that
// ignores Escape is left open.
LResult DriverProc(Hwnd h, uint32_t msg, WParam w, LParam l) {
    if (msg == WM_TIMER && gScript) {
        if (gScript->next < gScript->steps.size()) {
            gScript->steps[gScript->next++]();
        } else if (++gScript->overrun < 20) {
            gScreen->KeyDown(VK_ESCAPE);  // close whatever is left open
            gScreen->KeyUp(VK_ESCAPE);
        }
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

// Pairs of description and pattern, each ended by a NUL, with an extra NUL after the last pair.
// The string's own implicit NUL makes the double terminator that ends the list.
const char kFilter[] = "マップファイル (*.ddm)\0*.ddm\0すべてのファイル (*.*)\0*.*\0";

// What the hook saw: each notification with the dialog's answers at that moment.
struct Seen {
    uint32_t code = 0;
    // CDM_GETSPEC, CDM_GETFILEPATH and CDM_GETFOLDERPATH answers, kept as the raw Shift-JIS bytes
    // the dialog returned.
    std::string spec, path, folder;
};
struct HookLog {
    std::vector<Seen> notes;
    // The lParam of the child's WM_INITDIALOG; the hook test expects it to be the address of the
    // OpenFileName passed in.
    LParam initParam = 0;
    // The dialog's client rect taken before the hook grows the child, which the layout test
    // compares against the final client height.
    Rect parentAtInit{};
    int refuseFileOk = 0;  // how many CDN_FILEOKs to refuse
    // The file field of each CDN_FILEOK notice, with "" stored when it is null.
    std::vector<std::string> fileOkPaths;
    // How many WM_COMMANDs reached the hook, such as the child's radio buttons being clicked.
    int commands = 0;
};
HookLog* gHook = nullptr;

// Sends a CDM query with size as the claimed capacity of a zeroed 260-byte local buffer, and
// returns the buffer up to its first NUL. If need is given, it receives the length the dialog
// reports. size must not exceed 260. When size is too small, the tests expect nothing to be
// copied, so the zeroed buffer comes back as "".
std::string Ask(Hwnd dlg, uint32_t msg, LResult* need = nullptr, WParam size = 260) {
    char buf[260] = {};
    const LResult n = SendMessage(dlg, msg, size, reinterpret_cast<LParam>(buf));
    if (need) *need = n;
    return buf;
}

// The hook runs on the child window, not on the dialog itself. With no log installed it answers 0
// to everything. Otherwise it sizes the child at init, counts commands, records each notification
// together with the dialog's CDM answers at that moment, and refuses as many CDN_FILEOKs as
// refuseFileOk says.
intptr_t RecordingHook(Hwnd hdlg, uint32_t msg, WParam, LParam lp) {
    if (!gHook) return 0;
    switch (msg) {
        case WM_INITDIALOG: {
            gHook->initParam = lp;
            // The parent of the hook's child is the file dialog itself, which is what the CDM
            // queries and the layout checks are aimed at.
            const Hwnd parent = GetParent(hdlg);
            // Read before SetWindowPos below, so the rect holds the dialog's standard size before
            // the child makes it grow by 176.
            GetClientRect(parent, &gHook->parentAtInit);
            // As the game's preview pane does: as wide as the dialog, 176 pixels tall.
            SetWindowPos(hdlg, {}, 0, 0, gHook->parentAtInit.Width(), 176,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 1;
        }
        case WM_COMMAND:
            ++gHook->commands;
            return 0;
        case WM_NOTIFY: {
            // The notification's lParam points at an OfNotify, whose hdr.code names the event.
            const auto* n = reinterpret_cast<const OfNotify*>(lp);
            const Hwnd parent = GetParent(hdlg);
            Seen s;
            s.code = n->hdr.code;
            // Queried from the dialog itself rather than from the hook's own child window.
            s.spec = Ask(parent, CDM_GETSPEC);
            s.path = Ask(parent, CDM_GETFILEPATH);
            s.folder = Ask(parent, CDM_GETFOLDERPATH);
            gHook->notes.push_back(s);
            if (n->hdr.code == CDN_FILEOK) {
                // The file pointer may be null, so an empty string is stored in its place.
                gHook->fileOkPaths.push_back(n->file ? n->file : "");
                if (gHook->refuseFileOk > 0) {
                    --gHook->refuseFileOk;
                    // Setting the dialog result to 1 and returning 1 is how a refusal is given;
                    // the hook test then expects the dialog to stay open.
                    SetWindowLongPtr(hdlg, DWLP_MSGRESULT, 1);
                    return 1;
                }
            }
            return 0;
        }
        default:
            return 0;
    }
}

// The template number is looked up in DialogRegistry::Global(), so each test that sets templateId
// adds PaneTemplate first.
constexpr int kPaneTemplate = 9316;
// kNormal also marks the pane: the layout test finds the child as the dialog control that has an
// item with this id.
constexpr int kNormal = 1194, kBuildings = 1195, kArea = 1196, kNote = 1198;

// WS_GROUP on the first radio only makes the three radios one group, so arrow keys move among them
// and check the button they land on. The note edit is read-only, and Tab can land on the first
// radio because it has WS_TABSTOP.
DialogTemplate PaneTemplate() {
    DialogTemplate t;
    t.number = kPaneTemplate;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 200;
    t.cy = 90;
    t.items = {
        {kNormal, "BUTTON", "通常", 110, 20, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {kBuildings, "BUTTON", "建物", 110, 33, 40, 10, BS_AUTORADIOBUTTON},
        {kArea, "BUTTON", "配置範囲", 110, 46, 60, 10, BS_AUTORADIOBUTTON},
        {kNote, "EDIT", "", 110, 60, 110, 24, ES_MULTILINE | ES_READONLY | WS_BORDER},
    };
    return t;
}

class FileDialogTest : public ::testing::Test {
  public:
    // Every test starts on a 1024 by 768 screen; the layout test calls Start again for each size.
    void SetUp() override { Start(1024, 768); }
    void TearDown() override {
        // The window manager goes first, so no window outlives the globals that its procedures
        // read.
        wm.reset();
        gScreen = nullptr;
        gScript = nullptr;
        gHook = nullptr;
        const std::string cmd = "rm -rf '" + root + "'";
        // The temporary tree is removed by a shell command each time; the working directory is put
        // back afterwards because one test lets the dialog change it.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_EQ(::chdir(startDir.c_str()), 0);
    }

    void Start(int w, int h) {
        // Start may run more than once in a test, so the old manager and its windows are dropped
        // before a new backend is made.
        wm.reset();
        auto backend = std::make_unique<HeadlessBackend>(w, h);
        // The raw pointer is taken before the backend's ownership moves into the WindowManager.
        screen = backend.get();
        gScreen = screen;
        screen->SetAutoAdvance(true);
        wm = std::make_unique<WindowManager>(std::move(backend));
        WindowClass wc;
        wc.name = "FileDialogDriver";
        wc.proc = DriverProc;
        RegisterClass(wc);
        // The driver is a hidden 1 by 1 window that only hosts the step timer. The owner below is
        // visible and covers the screen, and the tests check that it is disabled while the dialog
        // is up.
        driver = CreateWindowEx(0, "FileDialogDriver", "", WS_POPUP, 0, 0, 1, 1, {}, 0, nullptr,
                                nullptr);
        owner = CreateWindowEx(0, "FileDialogDriver", "owner", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                               {}, 0, nullptr, nullptr);
        // root survives a second Start, so the tree is made only once per test.
        if (root.empty()) MakeTree();
    }

    void MakeTree() {
        // Saved so TearDown can chdir back after a dialog run without OFN_NOCHANGEDIR.
        startDir = std::filesystem::current_path().string();
        // mkdtemp replaces the six X's in place, giving each test its own folder under /tmp.
        char tmpl[] = "/tmp/zvfiledlgXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        for (const std::string d : {"MAP", "MAP/sub", "SAVE", "日本語フォルダ"})
            std::filesystem::create_directory(root + "/" + d);
        // readme.txt is there for the *.txt pattern, and map00002.DDM for matching that ignores
        // case. Every name is stored as UTF-8 bytes except the Shift-JIS one written below. Each
        // file holds one byte.
        for (const std::string f : {"MAP/MAP00001.ddm", "MAP/map00002.DDM", "MAP/readme.txt",
                                    "MAP/日本.ddm", "MAP/sub/inner.ddm", "SAVE/game1.ddg",
                                    "top.ddm"})
            std::ofstream(root + "/" + f) << "x";
        std::ofstream(root + "/MAP/" + S("地図.ddm")) << "x";  // as the game names its files
    }

    // Runs the dialog with the steps given.
    int Run(OpenFileName& ofn, bool save, std::vector<std::function<void()>> steps) {
        // GetOpenFileName or GetSaveFileName blocks in the dialog's own loop. The 10 ms timer on
        // the driver is what feeds the steps in from inside that loop.
        Script script;
        script.steps = std::move(steps);
        // gScript points at this local, so it is cleared before Run returns; otherwise a later
        // tick would reach a dead Script.
        gScript = &script;
        SetTimer(driver, 1, 10);
        const int r = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
        KillTimer(driver, 1);
        // If a step was still pending when the dialog closed, it is reported here.
        EXPECT_EQ(script.next, script.steps.size()) << "steps left undone";
        overran = script.overrun > 0;
        gScript = nullptr;
        return r;
    }

    OpenFileName Ofn(const std::string& initialDir, uint32_t flags) {
        // Ofn resets the member buffer file to zeros and gives it as the result buffer with
        // maxFile 260. The filter and initialDir point into members, so they stay valid through
        // the call. OFN_NOCHANGEDIR is always set, and the test that needs it off clears it.
        OpenFileName ofn;
        ofn.owner = owner;
        ofn.filter = filter.c_str();
        ofn.filterIndex = 1;
        std::memset(file, 0, sizeof(file));
        ofn.file = file;
        ofn.maxFile = sizeof(file);
        initial = initialDir;
        ofn.initialDir = initial.c_str();
        ofn.defExt = "*.ddm";
        ofn.flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | flags;
        return ofn;
    }

    static Hwnd Dlg() {
        // The active window counts as the file dialog only when it has the edt1 edit. While a
        // message box is on top, Dlg and Item therefore give null handles.
        const Hwnd a = GetActiveWindow();
        return GetDlgItem(a, edt1) ? a : Hwnd{};
    }
    static Hwnd Item(int id) { return GetDlgItem(Dlg(), id); }
    void Key(uint32_t vk) {
        screen->KeyDown(vk);
        screen->KeyUp(vk);
    }
    void TypeEnter(const std::string& utf8) {
        // The edit is focused and emptied before typing, so the typed text replaces whatever the
        // dialog had put there. Enter then submits it as if OK were pressed.
        SetFocus(Item(edt1));
        SetWindowText(Item(edt1), "");
        screen->Text(utf8);
        Key(VK_RETURN);
    }
    void ClickWindow(Hwnd h, bool twice = false) {
        Rect r;
        GetWindowRect(h, &r);
        // The click goes at the window's centre in screen coordinates; with twice set, Tap clicks
        // the same point two times, which the tests use as a double-click.
        Tap({r.left + r.Width() / 2, r.top + r.Height() / 2}, twice);
    }
    void Tap(Point p, bool twice) {
        screen->Click(p.x, p.y);
        if (twice) screen->Click(p.x, p.y);
    }
    void ClickRow(int i, bool twice = false) {
        const Hwnd list = Item(lst1);
        Rect r;
        // A row index past the list's end gives LB_ERR, and the ASSERT ends this helper without a
        // click.
        ASSERT_NE(SendMessage(list, LB_GETITEMRECT, static_cast<WParam>(i),
                              reinterpret_cast<LParam>(&r)),
                  LB_ERR);
        // The point sits 30 pixels in from the row's left edge at half its height, in list client
        // coordinates, and is then moved to screen coordinates for the backend.
        Point p{r.left + 30, r.top + r.Height() / 2};
        ClientToScreen(list, &p);
        Tap(p, twice);
    }
    static std::vector<std::string> Shown() {
        std::vector<std::string> out;
        const Hwnd list = Item(lst1);
        const auto n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[512] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(buf));
            // Rows hold Shift-JIS bytes for names stored that way, so each is converted back to
            // UTF-8 for comparison with the test literals.
            out.push_back(U(buf));
        }
        return out;
    }
    static std::string SelectedText() {
        const Hwnd list = Item(lst1);
        const auto i = SendMessage(list, LB_GETCURSEL, 0, 0);
        // With no selection LB_GETCURSEL is negative and the text is "".
        if (i < 0) return "";
        char buf[512] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(buf));
        return U(buf);
    }
    static std::string Folder() { return Ask(Dlg(), CDM_GETFOLDERPATH); }
    static std::string EditUtf8() { return U(GetWindowText(Item(edt1))); }
    // The message box on top: its caption and buttons ("" when none is up). Its text is
    // looked at in the screenshots.
    static std::string BoxText() {
        const Hwnd a = GetActiveWindow();
        // "" when nothing is active or the active window is the dialog itself. Otherwise the
        // result is the caption, then ":", then each child's text followed by "|", for example
        // "開く:OK|".
        if (!a || GetDlgItem(a, edt1)) return "";
        std::string all = U(GetWindowText(a)) + ":";
        for (Hwnd c : WindowManager::Current()->GetChildren(a)) all += U(GetWindowText(c)) + "|";
        return all;
    }
    void Shot(const std::string& name) {
        // The loop body runs once, for the active window only, so it is repainted before the frame
        // is flushed and written.
        for (Hwnd h = GetActiveWindow(); h; h = {}) UpdateWindow(h);
        wm->Flush();
        std::string error;
        EXPECT_TRUE(screen->WriteScreenshot(zv::testing::ScreenshotPath(name), &error)) << error;
    }

    HeadlessBackend* screen = nullptr;
    std::unique_ptr<WindowManager> wm;
    Hwnd driver{}, owner{};
    std::string root, startDir, initial;
    // Built with the whole sizeof so the embedded NULs and the closing double NUL survive, then
    // converted to Shift-JIS for the dialog.
    std::string filter = S(std::string(kFilter, sizeof(kFilter)));
    char file[260] = {};
    // Set by Run when DriverProc had to press Escape after the last step.
    bool overran = false;
};

TEST_F(FileDialogTest, OpenNavigatesBySelectionKeysAndClicks) {
    // The tree's root holds three folders and top.ddm, and only *.ddm files are listed under the
    // first filter.
    OpenFileName ofn = Ofn(root, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const std::string map = root + "/MAP";
    const int r = Run(
        ofn, false,
        {
            [&] {
                // No title is given, so the open dialog's default caption and button text are
                // expected.
                EXPECT_EQ(U(GetWindowText(Dlg())), "開く");
                EXPECT_EQ(U(GetWindowText(Item(IDOK))), "開く(&O)");
                EXPECT_FALSE(IsWindowEnabled(owner));  // held while the dialog is up
                EXPECT_EQ(GetFocus(), Item(edt1));
                EXPECT_EQ(Shown(), (std::vector<std::string>{"MAP", "SAVE", "日本語フォルダ",
                                                             "top.ddm"}));
                TypeEnter("MAP");  // a folder name navigates
            },
            [&] {
                EXPECT_EQ(Folder(), map);
                EXPECT_EQ(EditUtf8(), "");
                // Folders come before files, readme.txt is left out by *.ddm, map00002.DDM matches
                // the pattern despite its case, and the Shift-JIS name shows as Japanese.
                EXPECT_EQ(Shown(), (std::vector<std::string>{"sub", "MAP00001.ddm",
                                                             "map00002.DDM", "地図.ddm",
                                                             "日本.ddm"}));
                // Row 0 is sub, so Down moves the selection to MAP00001.ddm.
                ClickRow(0);
                Key(VK_DOWN);
            },
            [&] {
                EXPECT_EQ(SelectedText(), "MAP00001.ddm");
                EXPECT_EQ(EditUtf8(), "MAP00001.ddm");  // a file's name goes into the edit
                Shot("filedialog_open_selected");
                // Up returns to sub, and Enter then opens it.
                Key(VK_UP);
                Key(VK_RETURN);  // Enter on a folder in the list opens it
            },
            [&] {
                EXPECT_EQ(Folder(), map + "/sub");
                EXPECT_EQ(Shown(), (std::vector<std::string>{"inner.ddm"}));
                Key(VK_BACK);  // up one level, the folder we came from selected
            },
            [&] {
                EXPECT_EQ(Folder(), map);
                EXPECT_EQ(SelectedText(), "sub");
                // A file, then a folder picked: the Open button goes into the folder even
                // though the file's name is still in the edit.
                ClickRow(1);
                ClickRow(0);
                ClickWindow(Item(IDOK));
            },
            [&] {
                EXPECT_EQ(Folder(), map + "/sub");
                EXPECT_EQ(EditUtf8(), "MAP00001.ddm");
                // Backspace goes up one level with the focus in the list as well as in the edit.
                SetFocus(Item(lst1));
                Key(VK_BACK);
            },
            [&] {
                EXPECT_EQ(Folder(), map);
                ClickWindow(Item(kFileDialogUpButton));
            },
            [&] {
                EXPECT_EQ(Folder(), root);
                EXPECT_EQ(SelectedText(), "MAP");
                // Row 0 of the root listing is MAP.
                ClickRow(0, true);  // a double-click opens a folder
            },
            [&] {
                EXPECT_EQ(Folder(), map);
                // Row 4 is 日本.ddm, so the double-click ends the dialog with that file.
                ClickRow(4, true);  // and chooses a file
            },
        });
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(overran);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const std::string want = map + "/日本.ddm";  // UTF-8 on the disk: returned as it lies there
    EXPECT_EQ(std::string(file), want);
    // fileOffset is the length of the folder path plus one for the slash. For a root of 20
    // characters, map is 24 long and the name starts at 25.
    EXPECT_EQ(ofn.fileOffset, map.size() + 1);
    // fileExtension indexes the first character after the dot.
    EXPECT_EQ(std::string(file + ofn.fileExtension), "ddm");
    EXPECT_EQ(ofn.filterIndex, 1u);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(std::filesystem::current_path().string(), startDir);  // OFN_NOCHANGEDIR
}

TEST_F(FileDialogTest, TypedNamesPatternsAndTheLookInCombo) {
    OpenFileName ofn = Ofn(root + "/MAP", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    // The folder that holds root, reached later from the look-in combo.
    const std::string above = root.substr(0, root.rfind('/'));
    const int r = Run(
        ofn, false,
        {
            [&] { TypeEnter("*.txt"); },  // a pattern filters the list
            [&] {
                // sub stays listed under the typed pattern, so filtering applies to files only.
                EXPECT_EQ(Shown(), (std::vector<std::string>{"sub", "readme.txt"}));
                EXPECT_EQ(EditUtf8(), "*.txt");
                // A relative folder plus a pattern both moves the dialog and filters it.
                TypeEnter("../SAVE/*.ddg");  // a folder and a pattern
            },
            [&] {
                EXPECT_EQ(Folder(), root + "/SAVE");
                EXPECT_EQ(Shown(), (std::vector<std::string>{"game1.ddg"}));
                // The type combo brings the type's own pattern back.
                SetFocus(Item(cmb1));
                // Down in the type combo picks the second filter, *.*.
                Key(VK_DOWN);
            },
            [&] {
                EXPECT_EQ(Shown(), (std::vector<std::string>{"game1.ddg"}));  // all files
                Key(VK_UP);
            },
            [&] {
                // Back under *.ddm, SAVE shows nothing, since it holds only game1.ddg and no
                // folders.
                EXPECT_TRUE(Shown().empty());
                // The look-in combo: drop it and pick the folder above.
                ClickWindow(Item(cmb2));
            },
            [&] {
                Rect face;  // the list opens below the face
                GetWindowRect(Item(cmb2), &face);
                const auto rows = static_cast<int>(SendMessage(Item(cmb2), CB_GETCOUNT, 0, 0));
                const auto h = static_cast<int>(SendMessage(Item(cmb2), CB_GETITEMHEIGHT, 0, 0));
                // The current entry is SAVE, at the end of the folder chain, so the row above it
                // is the folder that holds it.
                const int chainEnd = static_cast<int>(SendMessage(Item(cmb2), CB_GETCURSEL, 0, 0));
                ASSERT_GE(rows, chainEnd + 1);
                Shot("filedialog_lookin");
                // The dropped list starts one pixel below the face, and rows are h tall. With
                // chainEnd 3 and h 16, for example, the click lands at bottom + 1 + 32 + 8, the
                // middle of row 2, which is root.
                screen->Click(face.left + 40, face.bottom + 1 + (chainEnd - 1) * h + h / 2);
            },
            [&] {
                EXPECT_EQ(Folder(), root);
                // By keys: F4 opens the list, Enter picks (and does not choose a file).
                SetFocus(Item(cmb2));
                Key(VK_F4);
                // Up moves from root to the entry above it, and Enter picks that folder without
                // closing the dialog.
                Key(VK_UP);
                Key(VK_RETURN);
            },
            [&] {
                EXPECT_EQ(Folder(), above);
                // A name typed in another case, without its extension, from another folder.
                TypeEnter(root + "/map/map00001");
            },
        });
    EXPECT_EQ(r, 1);
    // The typed folder and name differ in case from the disk and have no extension, yet resolve to
    // the file as it is stored.
    EXPECT_EQ(std::string(file), root + "/MAP/MAP00001.ddm");
}

TEST_F(FileDialogTest, ShiftJisNamesShowInJapaneseAndComeBackAsOnTheDisk) {
    OpenFileName ofn = Ofn(root + "/MAP", OFN_FILEMUSTEXIST);
    const int r = Run(ofn, false,
                      {
                          [&] { TypeEnter("地図"); },  // typed in Japanese, no extension
                      });
    EXPECT_EQ(r, 1);
    // The returned path holds the Shift-JIS bytes exactly as stored on the disk.
    EXPECT_EQ(std::string(file), root + "/MAP/" + S("地図.ddm"));
    std::ifstream in(file);
    EXPECT_TRUE(in.good());  // the path opens the file
}

TEST_F(FileDialogTest, CancelReturnsZeroAndLeavesTheBuffer) {
    struct Case {
        const char* name;
        std::function<void(FileDialogTest*)> act;
    };
    const Case cases[] = {
        {"escape", [](FileDialogTest* t) { t->Key(VK_ESCAPE); }},
        {"cancel button", [](FileDialogTest* t) { t->ClickWindow(Item(IDCANCEL)); }},
        {"escape after navigating",
         [](FileDialogTest* t) {
             t->TypeEnter("sub");
             t->Key(VK_ESCAPE);
         }},
    };
    // Each case runs its own dialog on the same buffer, which is refilled with the initial name
    // below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFileName ofn = Ofn(root + "/MAP", OFN_FILEMUSTEXIST);
        std::strcpy(file, "MAP00001.ddm");  // an initial name: shown, selected, kept on cancel
        const int r = Run(ofn, false,
                          {
                              [&] {
                                  EXPECT_EQ(EditUtf8(), "MAP00001.ddm");
                                  EXPECT_EQ(SelectedText(), "MAP00001.ddm");
                                  // c.act is run inside the step, so the cancel happens while the
                                  // dialog is up.
                                  c.act(this);
                              },
                          });
        EXPECT_EQ(r, 0);
        EXPECT_FALSE(overran);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        // After a cancel the buffer still holds exactly the initial name.
        EXPECT_STREQ(file, "MAP00001.ddm");
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(FileDialogTest, SaveAsksBeforeOverwritingAndAddsTheExtension) {
    OpenFileName ofn = Ofn(root + "/MAP",
                           OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                               OFN_NOTESTFILECREATE);
    // With a null title, the save dialog's own caption is expected.
    ofn.title = nullptr;
    int boxes = 0;
    int r = Run(ofn, true,
                {
                    [&] {
                        EXPECT_EQ(U(GetWindowText(Dlg())), "名前を付けて保存");
                        EXPECT_EQ(U(GetWindowText(Item(IDOK))), "保存(&S)");
                        Shot("filedialog_save");
                        // MAP00001.ddm already exists, so typing it without its extension triggers
                        // the overwrite question.
                        TypeEnter("MAP00001");
                    },
                    [&] {
                        const std::string box = BoxText();
                        // The question uses the dialog's caption and offers Yes and No with their
                        // mnemonics.
                        EXPECT_EQ(box, "名前を付けて保存:はい(&Y)|いいえ(&N)|");
                        boxes += !box.empty();
                        Shot("filedialog_overwrite");
                        Key(VK_RETURN);  // No is the default
                    },
                    [&] {
                        EXPECT_EQ(BoxText(), "");  // back in the dialog, still open
                        EXPECT_TRUE(IsWindow(Dlg()));
                        Key(VK_RETURN);  // the name is still there: ask again
                    },
                    [&] {
                        boxes += !BoxText().empty();
                        // Typing the mnemonic letter answers Yes, and the dialog then closes with
                        // the name.
                        screen->Text("y");  // Yes, by its mnemonic
                    },
                });
    EXPECT_EQ(r, 1);
    // The question came up both times the existing name was submitted.
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(std::string(file), root + "/MAP/MAP00001.ddm");

    // A new name: no question, the type's extension added, the name in the game's encoding.
    ofn = Ofn(root + "/MAP", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // This run lacks OFN_NOTESTFILECREATE, and OFN_FILEMUSTEXIST does not stop a new name from
    // being saved.
    r = Run(ofn, true, {[&] { TypeEnter("新しい地図"); }});
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(overran);
    // The type's extension is added, and the typed UTF-8 name comes back in Shift-JIS bytes.
    EXPECT_EQ(std::string(file), root + "/MAP/" + S("新しい地図.ddm"));
    EXPECT_FALSE(std::filesystem::exists(file));  // the test file is made and removed again
}

TEST_F(FileDialogTest, MustExistChecksKeepTheDialogOpen) {
    OpenFileName ofn = Ofn(root + "/MAP", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    std::vector<std::string> boxes;
    const int r = Run(ofn, false,
                      {
                          [&] { TypeEnter("nothere"); },
                          [&] {
                              boxes.push_back(BoxText());
                              Shot("filedialog_mustexist");
                              Key(VK_RETURN);
                          },
                          [&] {
                              EXPECT_TRUE(IsWindow(Dlg()));
                              // A folder that does not exist brings up the same kind of box.
                              TypeEnter("nofolder/x.ddm");
                          },
                          [&] {
                              boxes.push_back(BoxText());
                              Key(VK_RETURN);
                          },
                          [&] {
                              EXPECT_TRUE(IsWindow(Dlg()));
                              // Escape ends the dialog, so the run returns 0.
                              Key(VK_ESCAPE);
                          },
                      });
    EXPECT_EQ(r, 0);
    ASSERT_EQ(boxes.size(), 2u);
    // Both checks show a box captioned like the dialog with a single OK button.
    EXPECT_EQ(boxes[0], "開く:OK|");
    EXPECT_EQ(boxes[1], "開く:OK|");
}

TEST_F(FileDialogTest, TheHookSeesEverySelectionAndFolderChangeAndGetsAnswers) {
    // Registers the child template so templateId can be found.
    DialogRegistry::Global().Add(PaneTemplate());
    HookLog log;
    // The first CDN_FILEOK is refused, so the name has to be submitted twice.
    log.refuseFileOk = 1;
    gHook = &log;
    OpenFileName ofn = Ofn(root + "/MAP", OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    ofn.hook = RecordingHook;
    ofn.templateId = kPaneTemplate;
    ofn.custData = 77;
    const std::string map = root + "/MAP";
    std::size_t before = 0;
    // since returns the notification codes logged after its last call and moves the mark to the
    // end, so each step checks only what its own input caused.
    auto since = [&] {
        std::vector<uint32_t> codes;
        for (std::size_t i = before; i < log.notes.size(); ++i) codes.push_back(log.notes[i].code);
        before = log.notes.size();
        return codes;
    };
    const int r = Run(
        ofn, false,
        {
            [&] {
                // The first folder change comes before CDN_INITDONE and already reports the
                // starting folder.
                EXPECT_EQ(since(), (std::vector<uint32_t>{CDN_FOLDERCHANGE, CDN_INITDONE}));
                EXPECT_EQ(log.notes[0].folder, map);
                // The child covers the client area; its controls lie below the standard ones.
                Shot("filedialog_hook");
                // Row 1 is MAP00001.ddm; the two Downs move through map00002.DDM to 地図.ddm, making
                // three selection changes in all.
                ClickRow(1);  // MAP00001.ddm
                Key(VK_DOWN);
                Key(VK_DOWN);
            },
            [&] {
                EXPECT_EQ(since(), (std::vector<uint32_t>{CDN_SELCHANGE, CDN_SELCHANGE,
                                                          CDN_SELCHANGE}));
                const Seen& last = log.notes.back();
                EXPECT_EQ(U(last.spec), "地図.ddm");
                // The file path carries the Shift-JIS bytes of the name as it is stored.
                EXPECT_EQ(last.path, map + "/" + S("地図.ddm"));
                EXPECT_EQ(last.folder, map);
                ClickRow(0, true);  // into "sub": a selection, then a folder change
            },
            [&] {
                EXPECT_EQ(since(), (std::vector<uint32_t>{CDN_SELCHANGE, CDN_FOLDERCHANGE}));
                EXPECT_EQ(log.notes.back().folder, map + "/sub");
                Key(VK_BACK);
            },
            [&] {
                // Going back up selects sub again, and that selection is reported after the folder
                // change.
                EXPECT_EQ(since(), (std::vector<uint32_t>{CDN_FOLDERCHANGE, CDN_SELCHANGE}));
                EXPECT_EQ(log.notes.back().folder, map);
                SetFocus(Item(cmb1));
                Key(VK_DOWN);  // another type
            },
            [&] {
                EXPECT_EQ(since(), (std::vector<uint32_t>{CDN_TYPECHANGE}));
                // filterIndex is updated on the caller's struct while the dialog is still open.
                EXPECT_EQ(ofn.filterIndex, 2u);
                TypeEnter("MAP00001.ddm");
            },
            [&] {
                // The hook refused the first OK: the dialog is still there.
                EXPECT_EQ(since(), (std::vector<uint32_t>{CDN_FILEOK}));
                EXPECT_TRUE(IsWindow(Dlg()));
                Key(VK_RETURN);
            },
        });
    EXPECT_EQ(r, 1);
    // The second submit is accepted with a single further CDN_FILEOK.
    EXPECT_EQ(since(), (std::vector<uint32_t>{CDN_FILEOK}));
    EXPECT_EQ(log.initParam, reinterpret_cast<LParam>(&ofn));
    // Both FILEOK notices carried the full path of the typed name.
    EXPECT_EQ(log.fileOkPaths, (std::vector<std::string>{map + "/MAP00001.ddm",
                                                         map + "/MAP00001.ddm"}));
    EXPECT_EQ(std::string(file), map + "/MAP00001.ddm");
    EXPECT_EQ(ofn.filterIndex, 2u);
}

// Tab runs on from the standard controls into the child's, and arrows move round the child's
// radio group, which the hook hears as commands.
TEST_F(FileDialogTest, KeysReachTheChildTemplatesControls) {
    DialogRegistry::Global().Add(PaneTemplate());
    HookLog log;
    gHook = &log;
    OpenFileName ofn = Ofn(root + "/MAP", OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    ofn.hook = RecordingHook;
    ofn.templateId = kPaneTemplate;
    auto focusId = [] { return GetDlgCtrlID(GetFocus()); };
    const int r = Run(ofn, false,
                      {
                          [&] {
                              EXPECT_EQ(focusId(), edt1);
                              // Tab from Cancel, the last standard control, goes on into the
                              // child.
                              SetFocus(Item(IDCANCEL));
                              Key(VK_TAB);
                          },
                          [&] {
                              // The first child control, the Normal radio, takes the focus.
                              EXPECT_EQ(focusId(), kNormal);  // into the child
                              // Down moves within the radio group and checks the button it lands
                              // on; the hook sees this as commands.
                              Key(VK_DOWN);
                          },
                          [&] {
                              EXPECT_EQ(focusId(), kBuildings);
                              EXPECT_EQ(SendMessage(GetFocus(), BM_GETCHECK, 0, 0), BST_CHECKED);
                              EXPECT_GT(log.commands, 0);
                              // The Buildings radio has no tab stop of its own, and Tab from it
                              // wraps round to the first standard control.
                              Key(VK_TAB);
                          },
                          [&] {
                              EXPECT_EQ(focusId(), cmb2);  // round to the first
                              // Shift+Tab from the first control goes back to the child's group,
                              // landing on its checked button rather than on the group's first
                              // one.
                              screen->KeyDown(VK_SHIFT);
                              Key(VK_TAB);
                              screen->KeyUp(VK_SHIFT);
                          },
                          [&] {
                              EXPECT_EQ(focusId(), kBuildings);  // the group's checked button
                              Key(VK_ESCAPE);
                          },
                      });
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(overran);
}

TEST_F(FileDialogTest, CdmAnswersGiveTheLengthNeededAndCopyOnlyWhatFits) {
    // The template is registered here, but it is not used because OFN_ENABLETEMPLATE is not set.
    DialogRegistry::Global().Add(PaneTemplate());
    HookLog log;
    gHook = &log;
    OpenFileName ofn = Ofn(root + "/MAP", OFN_ENABLEHOOK);  // a hook without a template
    ofn.hook = RecordingHook;
    const std::string map = root + "/MAP";
    const int r = Run(ofn, false,
                      {
                          [&] {
                              LResult need = 0;
                              EXPECT_EQ(Ask(Dlg(), CDM_GETFOLDERPATH, &need), map);
                              // The reported length counts the terminating NUL.
                              EXPECT_EQ(need, static_cast<LResult>(map.size() + 1));
                              // A capacity of 4 is too small, so nothing is copied, yet the full
                              // length needed is still reported.
                              EXPECT_EQ(Ask(Dlg(), CDM_GETFOLDERPATH, &need, 4), "");  // too small
                              EXPECT_EQ(need, static_cast<LResult>(map.size() + 1));
                              EXPECT_EQ(Ask(Dlg(), CDM_GETSPEC, &need), "");
                              // With no file selected, the spec is empty and needs only its NUL.
                              EXPECT_EQ(need, 1);
                              // Selecting MAP00001.ddm gives the spec and the file path something
                              // to report.
                              ClickRow(1);
                          },
                          [&] {
                              EXPECT_EQ(Ask(Dlg(), CDM_GETSPEC), "MAP00001.ddm");
                              EXPECT_EQ(Ask(Dlg(), CDM_GETFILEPATH), map + "/MAP00001.ddm");
                              Key(VK_ESCAPE);
                          },
                      });
    EXPECT_EQ(r, 0);
    // Without a template the hook's child is empty and hidden, and hears only what is sent.
    ASSERT_FALSE(log.notes.empty());
    // The first notice the hook saw was the folder change at start-up.
    EXPECT_EQ(log.notes.front().code, CDN_FOLDERCHANGE);
}

TEST_F(FileDialogTest, ABufferTooSmallFailsWithTheSizeNeeded) {
    OpenFileName ofn = Ofn(root + "/MAP", OFN_FILEMUSTEXIST);
    // At 12 bytes the buffer cannot hold the full path, which is the root plus 17 more characters
    // and a NUL.
    char small[12] = "keep";
    ofn.file = small;
    ofn.maxFile = sizeof(small);
    std::string box;
    const int r = Run(ofn, false,
                      {
                          [&] { TypeEnter("MAP00001.ddm"); },
                          [&] {
                              box = BoxText();
                              // Enter dismisses the box, after which the dialog ends returning 0.
                              Key(VK_RETURN);
                          },
                      });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(box, "開く:OK|");
    // need counts the root, the rest of the path and the NUL: a root of 20 characters gives 38.
    const std::size_t need = root.size() + std::strlen("/MAP/MAP00001.ddm") + 1;
    // The first two bytes of the buffer hold the size needed, low byte first. For 38, that is 38
    // and then 0.
    EXPECT_EQ(static_cast<unsigned char>(small[0]) | static_cast<unsigned char>(small[1]) << 8,
              static_cast<int>(need));
}

TEST_F(FileDialogTest, BadCallsFailWithTheirError) {
    struct Case {
        const char* name;
        std::function<void(OpenFileName&)> spoil;
        uint32_t error;
    };
    const Case cases[] = {
        {"struct size", [](OpenFileName& o) { o.structSize = 12; }, CDERR_STRUCTSIZE},
        {"no buffer", [](OpenFileName& o) { o.file = nullptr; }, FNERR_BUFFERTOOSMALL},
        {"hook flag without a hook", [](OpenFileName& o) { o.flags |= OFN_ENABLEHOOK; },
         CDERR_NOHOOK},
        {"unknown template",
         [](OpenFileName& o) {
             o.flags |= OFN_ENABLETEMPLATE;
             o.templateId = 424242;
         },
         CDERR_FINDRESFAILURE},
    };
    // These calls fail before any dialog appears, so GetOpenFileName is called directly, without
    // Run's timer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFileName ofn = Ofn(root, 0);
        c.spoil(ofn);
        EXPECT_EQ(GetOpenFileName(&ofn), 0);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        // A failed call leaves the owner enabled.
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    // An unterminated initial name is refused rather than read past the buffer.
    OpenFileName ofn = Ofn(root, 0);
    // The four bytes have no NUL within maxFile.
    char full[4] = {'a', 'b', 'c', 'd'};
    ofn.file = full;
    ofn.maxFile = sizeof(full);
    EXPECT_EQ(GetSaveFileName(&ofn), 0);
    EXPECT_EQ(CommDlgExtendedError(), FNERR_INVALIDFILENAME);
}

TEST_F(FileDialogTest, WithoutNoChangeDirTheChosenFolderBecomesCurrent) {
    OpenFileName ofn = Ofn(root + "/SAVE", 0);
    // Without OFN_NOCHANGEDIR, the working directory follows the choice; TearDown changes it back.
    ofn.flags &= ~OFN_NOCHANGEDIR;
    const int r = Run(ofn, false, {[&] { TypeEnter("game1.ddg"); }});
    EXPECT_EQ(r, 1);
    // The current directory becomes the folder of the chosen file.
    EXPECT_EQ(std::filesystem::current_path().string(), root + "/SAVE");
}

TEST_F(FileDialogTest, CrossThreadSendsAreServedWhileTheDialogIsUp) {
    std::atomic<bool> up{false};
    std::atomic<LResult> answer{0};
    WindowClass wc;
    wc.name = "FileDialogTarget";
    // The target answers 55 only to WM_USER + 5, so a nonzero answer shows the send was served.
    wc.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
        return m == WM_USER + 5 ? 55 : DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
    // The target is created on the test thread, so the worker's SendMessage must be served there
    // while the dialog runs.
    const Hwnd target = CreateWindowEx(0, "FileDialogTarget", "", WS_POPUP, 0, 0, 1, 1, {}, 0,
                                       nullptr, nullptr);
    std::thread worker([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The worker waits, up to 10 seconds, until the first step shows the dialog is up.
        while (!up && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        answer = SendMessage(target, WM_USER + 5, 0, 0);
    });
    OpenFileName ofn = Ofn(root, 0);
    const int r = Run(ofn, false,
                      {
                          [&] { up = true; },
                          [&] {
                              // Wait (serving) until the worker's send has been answered.
                              const auto deadline =
                                  std::chrono::steady_clock::now() + std::chrono::seconds(10);
                              // answer stays 0 until the send is served. ServeSends is called in a
                              // loop, with a 10 second limit so a send that is never answered
                              // cannot hang the test.
                              while (answer == 0 && std::chrono::steady_clock::now() < deadline) {
                                  WindowManager::Current()->ServeSends();
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              }
                              Key(VK_ESCAPE);
                          },
                      });
    // The worker is joined only after the dialog has closed.
    worker.join();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(answer.load(), 55);
}

// At both screen sizes, with and without a child template: every control inside the dialog,
// none overlapping, the dialog on the screen.
TEST_F(FileDialogTest, LaysOutWithAndWithoutAChildTemplateAtBothScreenSizes) {
    DialogRegistry::Global().Add(PaneTemplate());
    // Four runs: each of two screen sizes, plain and with the child. Start rebuilds the backend
    // and manager at the given size each time.
    for (const Size size : {Size{800, 600}, Size{1024, 768}}) {
        for (const bool child : {false, true}) {
            SCOPED_TRACE(std::to_string(size.cx) + (child ? " with child" : " plain"));
            Start(size.cx, size.cy);
            HookLog log;
            // log is local to each iteration, and the hook only uses it in the runs that install a
            // hook.
            gHook = &log;
            OpenFileName ofn = Ofn(root + "/MAP", 0);
            if (child) {
                ofn.flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
                ofn.hook = RecordingHook;
                ofn.templateId = kPaneTemplate;
            }
            Run(ofn, false, {[&] {
                    const Hwnd dlg = Dlg();
                    Rect client, outer;
                    GetClientRect(dlg, &client);
                    GetWindowRect(dlg, &outer);
                    // The dialog's outer rect must lie wholly on the screen.
                    EXPECT_GE(outer.left, 0);
                    EXPECT_GE(outer.top, 0);
                    EXPECT_LE(outer.right, size.cx);
                    EXPECT_LE(outer.bottom, size.cy);
                    std::vector<std::pair<Hwnd, Rect>> rects;
                    // collect records each visible control of parent in dialog client coordinates.
                    // It skips the pane window itself, which is found by its kNormal item, so only
                    // the pane's own controls are checked.
                    auto collect = [&](Hwnd parent) {
                        for (Hwnd c : GetDialogControls(parent)) {
                            if (!IsWindowVisible(c) || GetDlgItem(c, kNormal)) continue;
                            Rect r;
                            GetWindowRect(c, &r);
                            Point p{r.left, r.top};
                            ScreenToClient(dlg, &p);
                            rects.push_back({c, {p.x, p.y, p.x + r.Width(), p.y + r.Height()}});
                        }
                    };
                    collect(dlg);
                    Hwnd pane{};
                    for (Hwnd c : GetDialogControls(dlg)) {
                        if (GetDlgItem(c, kNormal)) pane = c;
                    }
                    // A pane must exist exactly when the child template is used.
                    EXPECT_EQ(static_cast<bool>(pane), child);
                    if (pane) {
                        Rect pr;
                        GetWindowRect(pane, &pr);
                        Point p{pr.left, pr.top};
                        ScreenToClient(dlg, &p);
                        // The pane sits at the client area's origin and has the client area's full
                        // size.
                        EXPECT_EQ(p.x, 0);
                        EXPECT_EQ(p.y, 0);
                        EXPECT_EQ(pr.Width(), client.Width());
                        EXPECT_EQ(pr.Height(), client.Height());
                        // The pane read the dialog's standard size when it started, and grew
                        // the dialog by its own height.
                        EXPECT_EQ(client.Height(), log.parentAtInit.Height() + 176);
                        collect(pane);
                    }
                    // Every pair of collected controls is compared once, standard and child
                    // controls alike, and each control must also lie inside the client area.
                    for (std::size_t i = 0; i < rects.size(); ++i) {
                        const Rect& a = rects[i].second;
                        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.right &&
                                    a.bottom <= client.bottom)
                            << "control " << GetDlgCtrlID(rects[i].first) << " outside";
                        for (std::size_t j = i + 1; j < rects.size(); ++j) {
                            EXPECT_TRUE(a.Intersect(rects[j].second).IsEmpty())
                                << GetDlgCtrlID(rects[i].first) << " overlaps "
                                << GetDlgCtrlID(rects[j].first);
                        }
                    }
                    // Screenshots are written only at 800 by 600, one plain and one with the
                    // child.
                    if (size.cx == 800) Shot(child ? "filedialog_child_800" : "filedialog_open_800");
                    Key(VK_ESCAPE);
                }});
        }
    }
}

}  // namespace
}  // namespace zv::ui
