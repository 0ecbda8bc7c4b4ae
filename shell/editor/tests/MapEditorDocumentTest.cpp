// The map editor's document in an MDI frame: new, open, edit, save and reopen; undo and redo
// across every editing command; import; the caption and the snapshot files.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "mapview/MapEditorContext.h"
#include "mapview/MapSettingsDialog.h"
#include "mapview/MapViewWindows.h"
#include "mapview/SelMapEditWindow.h"
#include "mapview/tests/EditorFixture.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuConstants.h"
#include "rules/files/MapFiles.h"
#include "rules/records/MapCursors.h"
#include "shell/editor/EditorWorld.h"
#include "shell/editor/MapEditorDocument.h"
#include "shell/editor/PreviewFileDialog.h"
#include "shell/WindowMessages.h"

namespace zv::shell {
namespace {

using mapview::testing::EditorFixture;

ui::Hwnd gClient{};

ui::LResult FrameProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == ui::WM_COMMAND && HandleMapEditorCommand(h, ui::LoWord(w), w, l)) return 0;
    return ui::DefFrameProc(h, gClient, msg, w, l);
}

// The map part of the tables, as a map file holds it.
std::vector<std::uint8_t> MapImage(rules::TableDirectory& t) {
    std::vector<std::uint8_t> out;
    const std::pair<rules::TableId, std::size_t> parts[] = {{rules::TableId::ScenarioHeader, 300},
                                                            {rules::TableId::Country, 344},
                                                            {rules::TableId::Hex, 32768},
                                                            {rules::TableId::Site, 1600},
                                                            {rules::TableId::Troop, 160 * 418}};
    for (auto [id, n] : parts) out.insert(out.end(), t.GetTableBase(id), t.GetTableBase(id) + n);
    return out;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The other edition's terrain codes of plain land and of sea.
constexpr std::uint8_t kOtherPlain = 1;
constexpr std::uint8_t kOtherSea = 7;

// An other-edition map file: two stored blocks, the title "輸入", country 0 taking part, every
// hex of one terrain.
std::vector<std::uint8_t> OtherEditionMap(std::uint8_t terrain = kOtherPlain) {
    std::vector<std::uint8_t> file(512 + 8192, 0);
    std::memcpy(file.data() + 8, core::Utf8ToSjis("輸入").c_str(), 4);
    file[256 + 18] = 1;
    for (int i = 0; i < 4096; ++i) file[512 + i] = terrain;
    return file;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class EditorDocument : public EditorFixture {
  public:
    void SetUp() override {
        EditorFixture::SetUp();
        services->editor = &editor;
        std::filesystem::create_directories(settingsFolder.Path() + "/MAP");
        oldCwd = std::filesystem::current_path();
        ui::WindowClass f;
        f.name = "EditorTestFrame";
        f.proc = FrameProc;
        ui::WindowClass existing;
        if (!ui::GetClassInfo(f.name.c_str(), &existing)) ui::RegisterClass(f);
        const ui::Hmenu bar = ui::CreateMenu();
        const ui::Hmenu edit = ui::CreatePopupMenu();
        ui::AppendMenu(edit, ui::MF_STRING, kCmdUndo, "Undo");
        ui::AppendMenu(edit, ui::MF_STRING, kCmdRedo, "Redo");
        ui::AppendMenu(bar, ui::MF_POPUP, ui::MenuToParam(edit), "Edit");
        frame = ui::CreateWindowEx(0, "EditorTestFrame", "ZV6",
                                   ui::WS_OVERLAPPEDWINDOW | ui::WS_CLIPCHILDREN | ui::WS_VISIBLE,
                                   0, 0, 1024, 768, {}, static_cast<intptr_t>(ui::MenuToParam(bar)),
                                   nullptr, nullptr);
        ui::ClientCreateStruct ccs{};
        ui::Rect fc{};
        ui::GetClientRect(frame, &fc);
        gClient = ui::CreateWindowEx(0, ui::kMdiClientClass, "",
                                     ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, 0, 0,
                                     fc.Width(), fc.Height(), frame, 6000, nullptr, &ccs);
        SetWindowOfKind(WindowKind::FrameWnd, frame);
        SetWindowOfKind(WindowKind::MdiWnd, gClient);
        // A new or opened map in the game's map window, an MDI document as the program makes
        // it; an imported one in the editor's own.
        EditorFrameHooks hooks;
        hooks.createMapWindow = [](ui::Hwnd client) {
            return mapview::CreateRealViewDocument(
                client, "", ui::WS_CHILD | ui::WS_CLIPCHILDREN | ui::WS_HSCROLL | ui::WS_VSCROLL |
                                ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME);
        };
        SetEditorFrameHooks(hooks);
    }
    void TearDown() override {
        DeleteUndoFiles(frame);
        mapview::SetEditorChangeHook({});
        gClient = {};
        services->editor = nullptr;
        EditorFixture::TearDown();
    }
    bool MenuEnabled(int id) {
        return !(ui::GetMenuState(ui::GetMenu(frame), static_cast<uint32_t>(id), ui::MF_BYCOMMAND) &
                 ui::MF_GRAYED);
    }
    ui::Hwnd Map() { return GetWindowOfKind(WindowKind::MapWnd); }
    // Runs a frame command that opens a modal dialog; `act` runs once the dialog is up.
    void Modal(int command, std::function<void(ui::Hwnd)> act) {
        RunModal(
            [&] { ui::SendMessage(frame, ui::WM_COMMAND, static_cast<ui::WParam>(command), 0); },
            std::move(act));
    }
    // Types a path into an open file dialog and presses Enter.
    void ChooseFile(ui::Hwnd dlg, const std::string& path) {
        const ui::Hwnd edit = ui::GetDlgItem(dlg, ui::edt1);
        ASSERT_TRUE(edit);
        ui::SetFocus(edit);
        ui::SetWindowText(edit, "");
        screen->Text(path);
        screen->KeyDown(ui::VK_RETURN);
        screen->KeyUp(ui::VK_RETURN);
    }
    // Paints the hex under a client point of the map window with the mouse.
    void PaintAt(int x, int y) {
        ui::Point p{x, y};
        ui::ClientToScreen(Map(), &p);
        screen->Click(p.x, p.y);
        Pump();
    }

    void PaintHex(int x, int y) {
        std::int16_t p[2] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        mapview::GetEditorDocument(Map())->HexToPixel(p);
        PaintAt(p[0] + 4, p[1] + 4);
    }
    // The fixture map (troops, sites, countries) opened in the editor. Its hexes carry no shore
    // marks, which a map file holds up to date: the map window's first redraw brings them so.
    void OpenFixtureMap() {
        ASSERT_EQ(OpenMapDocument(frame, 0), 1);
        ui::SendMessage(Map(), zv::WM_MAP_REBUILD, 0, 0);
    }
    // An all-sea map of the other edition imported into the editor's painting window.
    void ImportSea() {
        const std::string path = settingsFolder.Path() + "/map0009.qz4";
        WriteBytes(path, OtherEditionMap(kOtherSea));
        answer = ui::IDNO;  // a changed map before it is dropped
        ASSERT_EQ(OpenImportedMap(frame, path), 1);
        answer = ui::IDYES;
        ASSERT_EQ(ui::GetClassName(Map()), mapview::kSelMapEditWindowClass);
    }
    // An edit of any map: the title typed in the settings dialog.
    void Retitle(const std::string& utf8) {
        Modal(kCmdMapSettings, [&](ui::Hwnd dlg) {
            Type(dlg, mapview::kIdMapTitle, utf8);
            ClickItem(dlg, ui::IDOK);
        });
        ASSERT_EQ(core::SjisToUtf8(rules::ScenarioHeaderCursor(tables).GetTitle()), utf8);
    }
    int PaintedHexes() {
        rules::HexCursor hexes(tables);
        int painted = 0;
        for (int h = 0; h < rules::kHexCount; ++h) painted += hexes.Select(h) && hexes.GetLandKind() == 0;
        return painted;
    }

    // The document's own world: every test starts with no file chosen and no undo step.
    EditorWorld editor;
    std::filesystem::path oldCwd;
    ui::Hwnd frame{};
};

TEST_F(EditorDocument, NewEditSaveReopenGivesTheSameFile) {
    // A new map is shown in the game's map window, where the left button paints nothing.
    ASSERT_EQ(NewMapDocument(frame), 1);
    ASSERT_TRUE(Map());
    EXPECT_EQ(ui::GetClassName(Map()), mapview::kRealViewWindowClass);
    EXPECT_EQ(GetMapDocumentWindow(), Map());
    EXPECT_FALSE(MenuEnabled(kCmdUndo));
    rules::HexCursor hexes(tables);
    hexes.Select(0);
    EXPECT_EQ(hexes.GetLandKind(), 5) << "a new map is all sea";
    PaintAt(200, 200);
    EXPECT_EQ(PaintedHexes(), 0);
    EXPECT_FALSE(MenuEnabled(kCmdUndo));
    EXPECT_FALSE(IsMapDocumentModified());

    // The editor paints on an imported map, in its own window.
    ImportSea();
    PaintAt(200, 200);
    EXPECT_EQ(PaintedHexes(), 1);
    EXPECT_TRUE(MenuEnabled(kCmdUndo));
    rules::ScenarioHeaderCursor(tables).SetTitle(core::Utf8ToSjis("新しい島"));

    const std::string path = settingsFolder.Path() + "/MAP/MAP00077.ddm";
    Modal(kCmdSaveMapAs, [&](ui::Hwnd dlg) { ChooseFile(dlg, path); });
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_STREQ(GetSelectedFileName(), "MAP00077");
    EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(Map())), "ﾏｯﾌﾟ名：新しい島  ﾌｧｲﾙ名：MAP00077");
    const std::vector<std::uint8_t> saved = FileBytes(path);
    const std::vector<std::uint8_t> image = MapImage(tables);

    ASSERT_EQ(CloseMapDocument(frame, 0), 1);
    EXPECT_FALSE(Map());
    EXPECT_STREQ(GetSelectedFilePath(), "");
    EXPECT_NE(MapImage(tables), image);

    RunModal([&] { EXPECT_EQ(OpenMapDocumentFromFile(frame), 1); },
             [&](ui::Hwnd dlg) { ChooseFile(dlg, path); });
    ASSERT_TRUE(Map());
    EXPECT_EQ(ui::GetClassName(Map()), mapview::kRealViewWindowClass) << "an opened map";
    EXPECT_EQ(MapImage(tables), image);
    // Overwrite asks, then writes the same bytes again.
    answer = ui::IDYES;
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdOverwriteMap, 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "MAP00077に上書きします。よろしいですか？");
    EXPECT_EQ(FileBytes(path), saved);
    Shot("mapedit_document");
}

TEST_F(EditorDocument, UndoAndRedoAcrossEveryEditingCommand) {
    rules::CountryCursor(tables).Select(0);
    struct Case {
        const char* what;
        std::function<void(EditorDocument&)> edit;
    };
    const auto check = [this](const Case& c) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> before = MapImage(tables);
        c.edit(*this);
        const std::vector<std::uint8_t> after = MapImage(tables);
        ASSERT_NE(after, before) << "the command changed nothing";
        EXPECT_TRUE(MenuEnabled(kCmdUndo));
        EXPECT_TRUE(IsMapDocumentModified());
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
        EXPECT_EQ(MapImage(tables), before);
        EXPECT_FALSE(MenuEnabled(kCmdUndo));
        EXPECT_TRUE(MenuEnabled(kCmdRedo));
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdRedo, 0);
        EXPECT_EQ(MapImage(tables), after);
        EXPECT_TRUE(MenuEnabled(kCmdUndo));
        EXPECT_FALSE(MenuEnabled(kCmdRedo));
        // A second undo goes back once more; nothing further.
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
        EXPECT_EQ(MapImage(tables), before);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
        EXPECT_EQ(MapImage(tables), before);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdRedo, 0);
        EXPECT_EQ(MapImage(tables), after);
    };
    const Case cases[] = {
        {"map settings",
         [](EditorDocument& t) {
             t.Modal(kCmdMapSettings, [&t](ui::Hwnd dlg) {
                 t.Type(dlg, mapview::kIdMapTitle, "別の名前");
                 t.Type(dlg, mapview::kIdFunds + 1, "4321");
                 t.ClickItem(dlg, ui::IDOK);
             });
         }},
        {"delete the map's troops",
         [](EditorDocument& t) {
             ui::SendMessage(t.frame, ui::WM_COMMAND, kCmdDeleteMapTroops, 0);
         }},
    };
    // The fixture map (troops, sites, countries) shown for editing.
    OpenFixtureMap();
    for (const Case& c : cases) check(c);
    // A paint stroke, on an imported map.
    ImportSea();
    check({"paint a sea hex", [](EditorDocument& t) { t.PaintHex(2, 4); }});
    // A cancelled settings dialog makes no undo step.
    DeleteUndoFiles(frame);
    Modal(kCmdMapSettings, [this](ui::Hwnd dlg) { ClickItem(dlg, ui::IDCANCEL); });
    EXPECT_FALSE(MenuEnabled(kCmdUndo));
    EXPECT_FALSE(FileExists(UndoFileName()));
}

// The settings dialog makes an undo step only when it changed the map: closed unchanged (OK,
// ｷｬﾝｾﾙ or the close box), the step already there still takes back the edit before it, and with
// none there, none comes.
TEST_F(EditorDocument, AnUnchangedSettingsDialogLeavesTheUndoStepAsItWas) {
    OpenFixtureMap();
    const std::vector<std::uint8_t> first = MapImage(tables);
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdDeleteMapTroops, 0);
    const std::vector<std::uint8_t> painted = MapImage(tables);
    ASSERT_NE(painted, first);
    ASSERT_TRUE(MenuEnabled(kCmdUndo));
    const std::vector<std::uint8_t> step = FileBytes(UndoFileName());
    const struct {
        const char* how;
        std::function<void(ui::Hwnd)> close;
    } closes[] = {
        {"OK", [this](ui::Hwnd dlg) { ClickItem(dlg, ui::IDOK); }},
        {"ｷｬﾝｾﾙ", [this](ui::Hwnd dlg) { ClickItem(dlg, ui::IDCANCEL); }},
        {"close box",
         [this](ui::Hwnd dlg) {
             ui::SendMessage(dlg, ui::WM_CLOSE, 0, 0);
             Pump();
         }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.how);
        Modal(kCmdMapSettings, c.close);
        EXPECT_EQ(MapImage(tables), painted);
        EXPECT_TRUE(MenuEnabled(kCmdUndo));
        EXPECT_FALSE(MenuEnabled(kCmdRedo));
        EXPECT_EQ(FileBytes(UndoFileName()), step);
    }
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
    EXPECT_EQ(MapImage(tables), first) << "the undo takes back the deletion";

    // No step to take: an unchanged dialog makes none.
    DeleteUndoFiles(frame);
    for (const auto& c : closes) {
        SCOPED_TRACE(c.how);
        Modal(kCmdMapSettings, c.close);
        EXPECT_FALSE(MenuEnabled(kCmdUndo));
        EXPECT_FALSE(FileExists(UndoFileName()));
    }
}

// The corps button's recall and choice change the tables at once: a dialog closed with ｷｬﾝｾﾙ
// afterwards has still changed the map. The change is an undo step and marks the map changed,
// so that it is neither lost without a question nor saved unseen.
TEST_F(EditorDocument, TheCorpsButtonsWorkIsAnEditWhicheverButtonClosesTheDialog) {
    OpenFixtureMap();
    const std::vector<std::uint8_t> before = MapImage(tables);
    int chosen = 0;
    mapview::SetCorpsChooser([&](ui::Hwnd, int, std::uint16_t) -> std::uint16_t {
        ++chosen;
        return 2;
    });
    answer = ui::IDYES;  // blue's troops stand on the map: recalled
    Modal(kCmdMapSettings, [this](ui::Hwnd dlg) {
        ClickItem(dlg, mapview::kIdCorpsButton);
        ClickItem(dlg, ui::IDCANCEL);
    });
    mapview::SetCorpsChooser({});
    ASSERT_EQ(chosen, 1);
    const std::vector<std::uint8_t> after = MapImage(tables);
    ASSERT_NE(after, before) << "the recall changed nothing";
    EXPECT_TRUE(IsMapDocumentModified());
    EXPECT_TRUE(MenuEnabled(kCmdUndo));
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
    EXPECT_EQ(MapImage(tables), before) << "the undo puts the troops back";
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdRedo, 0);
    EXPECT_EQ(MapImage(tables), after);
}

// ﾌｧｲﾙ内部隊データ削除 asks first; confirmed, no troop record is left and no hex names a troop.
TEST_F(EditorDocument, DeletingTheMapsTroopsLeavesNoneOnAnyHex) {
    OpenFixtureMap();
    const auto hexesWithTroops = [&] {
        rules::GameContext ctx(tables);
        int n = 0;
        for (int y = 0; y < rules::kMapSize; ++y)
            for (int x = 0; x < rules::kMapSize; ++x)
                n += ctx.SelectHexInfoXY(x, y) && ctx.GetHexTroopIndex() != rules::kNoTroopIndex;
        return n;
    };
    const auto troopsInUse = [&] {
        rules::TroopCursor t(tables);
        int n = 0;
        for (std::uint16_t i = 0; i < rules::kTroopTableLimit; ++i)
            n += t.Select(i) && t.GetRecord()->IsUsed();
        return n;
    };
    // Troops on the map's corners and last row too, where a short loop would stop.
    {
        rules::GameContext ctx(tables);
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {31, 63}}) {
            ASSERT_TRUE(ctx.SelectHexInfoXY(x, y));
            ctx.SetHexTroopIndex(static_cast<std::uint16_t>(x + y));
        }
    }
    const int before = hexesWithTroops();
    ASSERT_GT(before, 4);
    ASSERT_GT(troopsInUse(), 0);
    answer = ui::IDNO;
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdDeleteMapTroops, 0);
    EXPECT_EQ(messages.back(), "マップに登録してある部隊を削除します。よろしいですか");
    EXPECT_EQ(hexesWithTroops(), before);
    answer = ui::IDYES;
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdDeleteMapTroops, 0);
    EXPECT_EQ(hexesWithTroops(), 0);
    EXPECT_EQ(troopsInUse(), 0);
}

TEST_F(EditorDocument, SnapshotsArePerProcessAndGoWithTheDocument) {
    EXPECT_NE(UndoFileName(), "zvundo.tmp");
    EXPECT_NE(UndoFileName(), RedoFileName());
    OpenFixtureMap();
    ASSERT_EQ(SaveUndoState(frame), 1);
    ASSERT_EQ(SaveRedoState(frame), 1);
    // In the current directory, not the program directory.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::current_path() / UndoFileName()));
    CloseMapDocument(frame, 0);
    EXPECT_FALSE(FileExists(UndoFileName()));
    EXPECT_FALSE(FileExists(RedoFileName()));
    EXPECT_FALSE(MenuEnabled(kCmdUndo));
    EXPECT_FALSE(MenuEnabled(kCmdRedo));
    // Undo without its snapshot changes nothing.
    OpenFixtureMap();
    const auto image = MapImage(tables);
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
    EXPECT_EQ(MapImage(tables), image);

    // A snapshot under this process's name that this document never wrote (a crashed copy
    // that had the same process number) is never restored, and the next opening removes it.
    {
        mapview::MapEditorContext other(tables, 1);
        other.ResetToNewMap();
        ASSERT_TRUE(rules::WriteUndoMapFile(tables, UndoFileName()));
    }
    CloseMapDocument(frame, 0);
    {
        mapview::MapEditorContext other(tables, 1);
        other.ResetToNewMap();
        ASSERT_TRUE(rules::WriteUndoMapFile(tables, UndoFileName()));
    }
    OpenFixtureMap();
    EXPECT_FALSE(FileExists(UndoFileName()));
    ASSERT_TRUE(rules::WriteUndoMapFile(tables, UndoFileName()));
    const auto shown = MapImage(tables);
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
    EXPECT_EQ(MapImage(tables), shown) << "a stray snapshot was restored";

    // A change of the current directory after an edit does not lose the step.
    CloseMapDocument(frame, 0);
    OpenFixtureMap();
    const auto beforeEdit = MapImage(tables);
    Retitle("移った島");
    ASSERT_NE(MapImage(tables), beforeEdit);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(settingsFolder.Path() + "/MAP");
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdUndo, 0);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(MapImage(tables), beforeEdit);
    CloseMapDocument(frame, 0);
    EXPECT_FALSE(FileExists(RedoFileName())) << "closing removes the snapshots where they lie";
}

TEST_F(EditorDocument, FailedOverwriteSaysSoAndKeepsTheFile) {
    OpenFixtureMap();
    const std::string dir = settingsFolder.Path() + "/MAP/locked";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/MAP00001.ddm";
    std::ofstream(path) << "old";
    SetFileSelection(path);
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    answer = ui::IDYES;
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdOverwriteMap, 0);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages.back().rfind("ファイルの上書きに失敗しました", 0), 0u);
        EXPECT_EQ(FileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    }
    EXPECT_TRUE(Map()) << "the document stays open";
    // A failure that no rights get round: the name is taken by a folder with a file in it.
    const std::string taken = dir + "/MAP00002.ddm";
    std::filesystem::create_directories(taken);
    std::ofstream(taken + "/keep") << "kept";
    SetFileSelection(taken);
    messages.clear();
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdOverwriteMap, 0);
    ASSERT_EQ(messages.size(), 2u) << "the question, then the failure";
    EXPECT_EQ(messages.back().rfind("ファイルの上書きに失敗しました", 0), 0u) << messages.back();
    EXPECT_EQ(FileBytes(taken + "/keep"), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_STREQ(GetSelectedFilePath(), taken.c_str()) << "the current file stays";
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        entries += e.path().filename() != "";
    EXPECT_EQ(entries, 2) << "no temporary file is left beside the target";
    EXPECT_TRUE(Map());
    // Overwrite without a current file is save-as; a cancelled dialog keeps the selection empty.
    ClearFileSelection();
    Modal(kCmdOverwriteMap,
          [](ui::Hwnd dlg) { ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDCANCEL, 0); });
    EXPECT_STREQ(GetSelectedFilePath(), "");
}

// いいえ to the overwrite question writes nothing: the file keeps its bytes, the document stays.
TEST_F(EditorDocument, OverwriteAnsweredNoLeavesTheFileAsItWas) {
    OpenFixtureMap();
    const std::string path = settingsFolder.Path() + "/MAP/MAP00078.ddm";
    std::ofstream(path, std::ios::binary) << "old";
    SetFileSelection(path);
    messages.clear();
    captions.clear();
    answer = ui::IDNO;
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdOverwriteMap, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"MAP00078に上書きします。よろしいですか？"});
    EXPECT_EQ(captions, std::vector<std::string>{"上書き保存"});
    EXPECT_EQ(FileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_STREQ(GetSelectedFilePath(), path.c_str());
    EXPECT_TRUE(Map());
    // はい writes the map there.
    answer = ui::IDYES;
    ui::SendMessage(frame, ui::WM_COMMAND, kCmdOverwriteMap, 0);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_GT(FileBytes(path).size(), 3u);
}

TEST_F(EditorDocument, ImportClosesTheChangedDocumentFirst) {
    ASSERT_EQ(NewMapDocument(frame), 1);
    Retitle("新しい島");
    const ui::Hwnd first = Map();
    const std::string path = settingsFolder.Path() + "/map0001.qz4";
    WriteBytes(path, OtherEditionMap());

    answer = ui::IDCANCEL;  // keep the changed map
    EXPECT_EQ(OpenImportedMap(frame, path), 0);
    EXPECT_EQ(Map(), first);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "編集中のマップを保存しますか？");

    answer = ui::IDNO;  // drop it
    ASSERT_EQ(OpenImportedMap(frame, path), 1);
    EXPECT_FALSE(ui::IsWindow(first)) << "the old map window went";
    ASSERT_TRUE(Map());
    EXPECT_EQ(ui::GetClassName(Map()), mapview::kSelMapEditWindowClass) << "the editor's own window";
    EXPECT_EQ(core::SjisToUtf8(rules::ScenarioHeaderCursor(tables).GetTitle()), "輸入");
    EXPECT_FALSE(MenuEnabled(kCmdUndo));
    // A bad file leaves the document as it is.
    const ui::Hwnd imported = Map();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "short";
    EXPECT_EQ(OpenImportedMap(frame, path), 0);
    EXPECT_EQ(Map(), imported);
}

// An import that does not happen leaves the document with its own file: 上書き保存 then writes
// the map file it came from and leaves the chosen .qz4 alone.
TEST_F(EditorDocument, AnImportThatDoesNotHappenKeepsTheCurrentFile) {
    const std::string good = settingsFolder.Path() + "/map0001.qz4";
    const std::string bad = settingsFolder.Path() + "/map0002.qz4";
    WriteBytes(good, OtherEditionMap());
    WriteBytes(bad, {'s', 'h', 'o', 'r', 't'});
    struct Case {
        const char* what;
        std::string choose;  // empty: the dialog is cancelled
        int answer;          // to the question about the changed map
    };
    const Case cases[] = {{"dialog cancelled", "", ui::IDNO},
                          {"save question cancelled", good, ui::IDCANCEL},
                          {"file refused", bad, ui::IDNO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(NewMapDocument(frame), 1);
        const std::string path = settingsFolder.Path() + "/MAP/MAP00079.ddm";
        WriteBytes(path, {'o', 'l', 'd'});
        SetFileSelection(path);
        Retitle("新しい島");
        const ui::Hwnd before = Map();
        const std::vector<std::uint8_t> chosenBytes = FileBytes(c.choose.empty() ? good : c.choose);
        answer = c.answer;
        Modal(kCmdImportMap, [&](ui::Hwnd dlg) {
            if (c.choose.empty())
                ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDCANCEL, 0);
            else
                ChooseFile(dlg, c.choose);
        });
        EXPECT_EQ(Map(), before) << "the document stays";
        EXPECT_STREQ(GetSelectedFilePath(), path.c_str());
        messages.clear();
        answer = ui::IDYES;
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdOverwriteMap, 0);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), "MAP00079に上書きします。よろしいですか？");
        EXPECT_GT(FileBytes(path).size(), 3u) << "the map went to its own file";
        EXPECT_EQ(FileBytes(c.choose.empty() ? good : c.choose), chosenBytes)
            << "the other edition's file is untouched";
        ASSERT_EQ(CloseMapDocument(frame, 0), 1);
    }
}

// After an import the map has no file of its own: 上書き保存 asks for a name as for a new map,
// and the other edition's file keeps its bytes.
TEST_F(EditorDocument, AnImportedMapAsksForANameWhenSaved) {
    const std::string qz4 = settingsFolder.Path() + "/map0001.qz4";
    const std::vector<std::uint8_t> other = OtherEditionMap();
    WriteBytes(qz4, other);
    ASSERT_EQ(NewMapDocument(frame), 1);
    SetFileSelection(settingsFolder.Path() + "/MAP/MAP00080.ddm");
    Modal(kCmdImportMap, [&](ui::Hwnd dlg) { ChooseFile(dlg, qz4); });
    ASSERT_TRUE(Map());
    EXPECT_EQ(core::SjisToUtf8(rules::ScenarioHeaderCursor(tables).GetTitle()), "輸入");
    EXPECT_STREQ(GetSelectedFilePath(), "");
    EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(Map())), "ﾏｯﾌﾟ名：輸入  ﾌｧｲﾙ名：");

    PaintAt(200, 200);
    messages.clear();
    answer = ui::IDYES;
    const std::string named = settingsFolder.Path() + "/MAP/MAP00081.ddm";
    bool asked = false;
    Modal(kCmdOverwriteMap, [&](ui::Hwnd dlg) {
        asked = true;
        ChooseFile(dlg, named);
    });
    EXPECT_TRUE(asked) << "上書き保存 opened the save dialog";
    EXPECT_TRUE(messages.empty()) << "no overwrite question: " << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(FileBytes(qz4), other);
    ASSERT_TRUE(std::filesystem::exists(named));
    EXPECT_STREQ(GetSelectedFileName(), "MAP00081");
    EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(Map())), "ﾏｯﾌﾟ名：輸入  ﾌｧｲﾙ名：MAP00081");
}

// A refused import says why in the words a player reads; the detail (the block, the length)
// goes to the standard error stream.
TEST_F(EditorDocument, ARefusedImportSaysWhyInThePlayersWords) {
    std::vector<std::uint8_t> longBlock = OtherEditionMap();
    longBlock[146] = 30362 & 0xFF;  // the country block's packed length
    longBlock[147] = 30362 >> 8;
    std::vector<std::uint8_t> cutBlock = OtherEditionMap();
    cutBlock.resize(512 + 4096 + 100);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* words;
        const char* detail;
    };
    const Case cases[] = {
        {"shorter than its headers", {'s', 'h', 'o', 'r', 't'}, "ファイルの大きさがｲﾝﾀｰﾈｯﾄ版のﾏｯﾌﾟと違います",
         "shorter than its two 256-byte headers"},
        {"a packed block longer than a block", longBlock, "扱えないデータがあります",
         "country block: packed length 30362 exceeds 4096 bytes"},
        {"a block cut short", cutBlock, "ファイルの大きさがｲﾝﾀｰﾈｯﾄ版のﾏｯﾌﾟと違います",
         "country block: file ends inside the block"},
    };
    const std::string path = settingsFolder.Path() + "/map0003.qz4";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        messages.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(OpenImportedMap(frame, path), 0);
        const std::string detail = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], std::string("マップを読み込めませんでした\n") + c.words + "。");
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
        EXPECT_EQ(detail.find("\n"), detail.size() - 1) << "one line: " << detail;
    }
}

}  // namespace
}  // namespace zv::shell
