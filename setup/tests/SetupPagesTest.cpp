// The title page and the map page driven by clicks: the roads and their pages, the idle
// demonstration, the network road's name, a lobby's start, and the saved-game list.

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/Dib.h"
#include "organize/CorpsFiles.h"
#include "platform/ui/TextFitCheck.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/core/Sjis.h"
#include "rules/context/GameEvents.h"
#include "rules/files/GameFileHeader.h"
#include "rules/files/MapFiles.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/RuleRecords.h"
#include "rules/records/TroopRecord.h"
#include "rules/testing/ImpossibleFiles.h"
#include "setup/SetupInternal.h"
#include "setup/SinglePlayPages.h"
#include "setup/tests/PagesFixture.h"
#include "shell/Settings.h"

namespace zv::setup {
namespace {

namespace fs = std::filesystem;
using G = rules::GameSettingsRecord;

// Stand-ins for the network pages: they count what they are told.
int gNetworkPageShows = 0;
ui::LResult FakeNetworkPage(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_SHOW_PAGE && w == 1) ++gNetworkPageShows;
    if (msg == WM_SHOW_PAGE) {
        ui::ShowWindow(h, w ? ui::SW_SHOW : ui::SW_HIDE);
        return 0;
    }
    return ui::DefWindowProc(h, msg, w, l);
}

class TitleAndPages : public testing::SetupPages {
  protected:
    ui::Hwnd Title() { return GetSetupPage(kPageTitle); }
    void Tick(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            screen->AdvanceClock(1000);
            Pump();
        }
    }
    std::int32_t SinglePlayField() { return rules::ReadS32(tables.GetTableBase(rules::TableId::GameSettings), G::kSinglePlay); }
};

TEST_F(TitleAndPages, TheOpeningDemonstrationStartsAfterAMinuteOnTheTitle) {
    int demos = 0;
    SetOpeningDemoRunner([&](ui::Hwnd demoOwner) {
        EXPECT_EQ(demoOwner, Title());
        ++demos;
        return 1;
    });
    Tick(60);
    EXPECT_EQ(demos, 0);
    Tick(1);
    EXPECT_EQ(demos, 1);
    // The count starts again after the demonstration.
    Tick(60);
    EXPECT_EQ(demos, 1);
    Tick(1);
    EXPECT_EQ(demos, 2);
    // A dialog of the frame (opened from the menu bar above the title) disables the frame: the
    // player is busy, the count starts again once it is gone.
    Tick(30);
    ui::EnableWindow(owner, false);
    Tick(70);
    EXPECT_EQ(demos, 2);
    ui::EnableWindow(owner, true);
    Tick(60);
    EXPECT_EQ(demos, 2);
    Tick(1);
    EXPECT_EQ(demos, 3);
    // Leaving the title stops it.
    Click(Title(), kIdSinglePlay);
    EXPECT_EQ(GetTitleIdleCounter(), 0);
    Tick(70);
    EXPECT_EQ(demos, 3);
    SetOpeningDemoRunner(nullptr);
}

// A road taken again starts from fresh pages: nothing chosen on the earlier visit stays, and a
// new set-up forgets the corps chosen in the last one.
TEST_F(TitleAndPages, ARoadTakenAgainStartsFromFreshPages) {
    const auto corpsList = [] {
        for (ui::Hwnd c = ui::GetWindow(GetSetupPage(kPageSingleCorps), ui::GW_CHILD); c;
             c = ui::GetWindow(c, ui::GW_HWNDNEXT)) {
            if (const ui::Hwnd list = ui::GetDlgItem(c, organize::kIdCorpsList)) return list;
        }
        return ui::Hwnd{};
    };
    Click(Title(), kIdSinglePlay);
    ui::Hwnd page = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(page);
    Click(page, kIdPreviewBuildings);
    testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), 0);
    Pump();
    ASSERT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)));
    Click(page, kIdSetupNext);
    ASSERT_EQ(GetCurrentSetupPage(), kPageSingleCorps);
    ASSERT_TRUE(corpsList());
    testing::ClickListRow(screen, corpsList(), 0);
    Pump();
    EXPECT_EQ(GetSelectedCorpsFile(), 0);
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(GetSetupPage(kPageSingleCorps), kIdSetupNext)));

    // Back to the title and the same road again: no file, no corps, the first preview mode.
    Click(GetSetupPage(kPageSingleCorps), kIdSetupBack);
    Click(GetSetupPage(kPageSingleFile), kIdSetupBack);
    ASSERT_EQ(GetCurrentSetupPage(), kPageTitle);
    EXPECT_FALSE(GetSetupPage(kPageSingleFile));
    Click(Title(), kIdSinglePlay);
    page = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(page);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)));
    EXPECT_EQ(ui::SendMessage(ui::GetDlgItem(page, kIdPreviewNormal), ui::BM_GETCHECK, 0, 0), ui::BST_CHECKED);
    Click(page, kIdSetupNext);
    EXPECT_EQ(GetCurrentSetupPage(), kPageSingleFile) << "nothing chosen: the page stays";

    // The corps chosen in one set-up is not the next one's.
    testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), 0);
    Pump();
    Click(page, kIdSetupNext);
    testing::ClickListRow(screen, corpsList(), 0);
    Pump();
    ASSERT_EQ(GetSelectedCorpsFile(), 0);
    ui::DestroyWindow(container);
    EXPECT_FALSE(GetSetupPage(kPageTitle));
    EXPECT_EQ(GetCurrentSetupPage(), kNoPage);
    container = CreateMainMenuWindow(owner);
    ASSERT_TRUE(container);
    EXPECT_EQ(GetSelectedCorpsFile(), -1);
    EXPECT_TRUE(GetSetupPage(kPageTitle));
}

// The corps list stands above the band of the page's buttons, within the page.
TEST_F(TitleAndPages, TheCorpsListLeavesTheButtonBandFree) {
    Click(Title(), kIdSinglePlay);
    const ui::Hwnd filePage = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(filePage);
    testing::ClickListRow(screen, ui::GetDlgItem(filePage, kIdFileList), 0);
    Pump();
    Click(filePage, kIdSetupNext);
    ASSERT_EQ(GetCurrentSetupPage(), kPageSingleCorps);
    const ui::Hwnd page = GetSetupPage(kPageSingleCorps);
    ui::Hwnd list{};
    for (ui::Hwnd c = ui::GetWindow(page, ui::GW_CHILD); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT)) {
        if (ui::GetDlgItem(c, organize::kIdCorpsList)) list = c;
    }
    ASSERT_TRUE(list);
    ASSERT_TRUE(ui::IsWindowVisible(list));
    auto inPage = [&](ui::Hwnd h) {
        ui::Rect r;
        ui::GetWindowRect(h, &r);
        ui::Point corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ui::MapWindowPoints(ui::Hwnd{}, page, corners, 2);
        return ui::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    };
    const ui::Rect box = inPage(list);
    EXPECT_EQ(box.Width(), kCorpsListWidth);
    EXPECT_EQ(box.Height(), kCorpsListHeight);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, kSetupButtonBandTop) << "the list covers the button band";
    EXPECT_EQ(box.left, (kSetupPageWidth - kCorpsListWidth) / 2);
    for (int id : {kIdSetupNext, kIdSetupBack}) {
        EXPECT_TRUE(box.Intersect(inPage(ui::GetDlgItem(page, id))).IsEmpty()) << id;
    }
}

// The corps page without the corps folder makes it, and says in Japanese, on two lines under the
// list that fit there, what is missing: a folder that cannot be made, a corps file that cannot be
// read (named, with its reason), or any corps at all.
TEST_F(TitleAndPages, WithoutTheCorpsFolderThePageMakesItAndSaysWhatIsMissing) {
    const fs::path user = fs::path(dir.Path()) / "USER";
    const auto toCorpsPage = [&] {
        Click(Title(), kIdSinglePlay);
        const ui::Hwnd filePage = GetSetupPage(kPageSingleFile);
        testing::ClickListRow(screen, ui::GetDlgItem(filePage, kIdFileList), 0);
        Pump();
        Click(filePage, kIdSetupNext);
        EXPECT_EQ(GetCurrentSetupPage(), kPageSingleCorps);
        return GetSetupPage(kPageSingleCorps);
    };
    const auto status = [](ui::Hwnd page) {
        return core::SjisToUtf8(ui::GetWindowText(ui::GetDlgItem(page, kIdStatusLine)));
    };
    // Every line of the notice stands whole within the line's box, which lies within the page's
    // bottom band, left of its buttons, and below the list.
    const auto fits = [&](ui::Hwnd page, const ui::TextDrawLog& log) {
        const ui::Hwnd line = ui::GetDlgItem(page, kIdStatusLine);
        ui::Rect box{}, client{}, back{}, list{};
        ui::GetWindowRect(line, &box);
        ui::GetWindowRect(page, &client);
        ui::GetWindowRect(ui::GetDlgItem(page, kIdSetupBack), &back);
        EXPECT_GE(box.top - client.top, kSetupButtonBandTop) << "the line crosses the band's edge";
        EXPECT_LE(box.bottom, client.bottom);
        EXPECT_LE(box.right, back.left) << "the line runs under the buttons";
        for (ui::Hwnd child = ui::GetWindow(page, ui::GW_CHILD); child;
             child = ui::GetWindow(child, ui::GW_HWNDNEXT))
            if (ui::GetDlgCtrlID(child) != kIdStatusLine && ui::GetWindowRect(child, &list) &&
                list.Height() > 200)
                EXPECT_LE(list.bottom, box.top) << "the line lies over the list";
        int lines = 0;
        for (const ui::TextDrawRecord& r : log.Records()) {
            if (r.text.find(U'軍') == std::u32string::npos && r.text.find(U'読') == std::u32string::npos &&
                r.text.find(U'作') == std::u32string::npos)
                continue;
            ++lines;
            EXPECT_EQ(ui::TextFitProblem(r), "") << ui::Utf8Of(r.text);
        }
        EXPECT_GT(lines, 0) << "the notice was drawn";
    };
    const auto leave = [&](ui::Hwnd page) {
        Click(page, kIdSetupBack);
        Click(GetSetupPage(kPageSingleFile), kIdSetupBack);
    };
    fs::remove(user);  // the build's folder stays; this program folder's link to it goes
    ASSERT_FALSE(fs::exists(user));
    ui::Hwnd page;
    {
        ui::TextDrawLog log;
        page = toCorpsPage();
        ASSERT_TRUE(page);
        EXPECT_TRUE(fs::is_directory(user));
        EXPECT_EQ(organize::GetCorpsFileCount(), 0);
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)));
        const ui::Hwnd line = ui::GetDlgItem(page, kIdStatusLine);
        ASSERT_TRUE(line);
        EXPECT_TRUE(ui::IsWindowVisible(line));
        EXPECT_EQ(status(page),
                  "軍団フォルダ USER に軍団がありません。\nタイトルの「軍団編成」で作ってください。");
        Pump();
        fits(page, log);
        Shot("setup_corps_folder_made");
    }

    // Corps files the readers refuse: the first is named with its reason, the others counted;
    // the list has no row for them.
    leave(page);
    std::vector<std::uint8_t> corps(rules::kGameFileHeaderSize + rules::kForceRecordSize, 0);
    rules::WriteU16(corps.data(), 0, 106);
    dir.Put("USER/useFrc03.prm", corps);
    {
        ui::TextDrawLog log;
        page = toCorpsPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(organize::GetCorpsFileCount(), 1);
        EXPECT_EQ(status(page), "useFrc03.prmは読み込めません。\n軍団ファイルではありません。");
        Pump();
        fits(page, log);
    }
    leave(page);
    const std::string shipped = dir.Read(std::string(ZV_PROGRAM_DIR) + "/USER/useFrc00.prm");
    corps.assign(shipped.begin(), shipped.end());
    dir.Put("USER/useFrc01.prm", std::vector<std::uint8_t>(corps.begin(), corps.end() - 1));
    dir.Put("USER/useFrc02.prm", corps);  // read: it has its row
    {
        ui::TextDrawLog log;
        page = toCorpsPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(organize::GetCorpsFileCount(), 3);
        EXPECT_EQ(status(page), "useFrc01.prm ほか1件は読み込めません。\n"
                                "ファイルの大きさが軍団ファイルと違います。");
        Pump();
        fits(page, log);
        Shot("setup_corps_refused");
    }
    for (const char* name : {"useFrc01.prm", "useFrc02.prm", "useFrc03.prm"}) fs::remove(user / name);

    // A file where the folder belongs: the folder cannot be made, and the line says so.
    leave(page);
    fs::remove(user);
    dir.Put("USER", std::vector<std::uint8_t>{1});
    {
        ui::TextDrawLog log;
        page = toCorpsPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(status(page),
                  "軍団フォルダ USER を作れません。\n同じ名前のファイルを移してください。");
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)));
        Pump();
        fits(page, log);
    }

    // With the corps there, the line is empty.
    leave(page);
    fs::remove(user);
    fs::create_directory_symlink(fs::path(ZV_PROGRAM_DIR) / "USER", user);
    page = toCorpsPage();
    ASSERT_TRUE(page);
    EXPECT_GT(organize::GetCorpsFileCount(), 0);
    EXPECT_EQ(status(page), "");
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(page, kIdStatusLine)));
}

// The check boxes of the conditions page stand on the page's picture without a background of
// their own: under each of them the picture is plain black, so that no line of its pattern (the
// corner hexes) runs through their letters.
TEST_F(TitleAndPages, TheConditionsPageCheckBoxesStandOnPlainBlack) {
    SetChosenSetupFile(false, "MAP00001.ddm", 0);
    ASSERT_EQ(CreateSinglePlayPages(container), 1);
    ShowSetupPage(container, kPageSingleConditions, kPageTitle);
    Pump();
    const ui::Hwnd page = GetSetupPage(kPageSingleConditions);
    ASSERT_TRUE(page);
    SetupPage* object = SetupPageOf(page);
    ASSERT_TRUE(object && object->Background());
    fw::Dib& picture = *object->Background();
    int boxes = 0;
    for (ui::Hwnd c = ui::GetWindow(page, ui::GW_CHILD); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT)) {
        const std::uint32_t type = std::uint32_t(ui::GetWindowLong(c, ui::GWL_STYLE)) & ui::BS_TYPEMASK;
        std::string cls = ui::GetClassName(c);
        for (char& ch : cls) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (!ui::IsWindowVisible(c) || cls != "button" ||
            (type != ui::BS_AUTOCHECKBOX && type != ui::BS_CHECKBOX))
            continue;
        ++boxes;
        ui::Rect r{};
        ui::GetWindowRect(c, &r);
        ui::Point corner{r.left, r.top};
        ui::ScreenToClient(page, &corner);
        int marked = 0;
        for (int y = corner.y; y < corner.y + r.Height(); ++y)
            for (int x = corner.x; x < corner.x + r.Width(); ++x) marked += (picture.GetPixelColor(x, y) & 0xFFFFFF) != 0;
        EXPECT_EQ(marked, 0) << core::SjisToUtf8(ui::GetWindowText(c)) << " " << ui::GetDlgCtrlID(c)
                             << ": the picture under it is not plain";
    }
    EXPECT_EQ(boxes, 15) << "three alliance boxes a row and the three rules";
    Shot("setup_conditions_boxes");
}

TEST_F(TitleAndPages, TheNetworkRoadAsksForTheNameAndKeepsItCut) {
    std::string offered;
    bool accept = true;
    SetUserNameDialog([&](ui::Hwnd, std::string& name) {
        offered = name;
        name = core::Utf8ToSjis("あいうえおかきくけこ");  // 20 bytes
        return accept;
    });
    // Without the network pages the road cannot open: the title stays, usable, and says so.
    Click(Title(), kIdMultiPlay);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "設定画面を開けませんでした。");
    EXPECT_TRUE(ui::IsWindowVisible(Title()));
    EXPECT_EQ(GetCurrentSetupPage(), kPageTitle);
    EXPECT_GT(GetTitleIdleCounter(), 0);
    for (int page = 1; page < kSetupPageCount; ++page) EXPECT_FALSE(GetSetupPage(page)) << page;

    for (const char* name : kMultiPlayPageClasses) AddSetupPageClass(name, &FakeNetworkPage);
    ASSERT_EQ(RegisterSetupWindowClasses(), 1);
    accept = false;
    Tick(5);
    // Cancelled: the title keeps counting towards the demonstration.
    Click(Title(), kIdMultiPlay);
    EXPECT_FALSE(offered.empty()) << "the stored name or the log-on name is offered";
    EXPECT_GT(GetTitleIdleCounter(), 0);
    EXPECT_TRUE(ui::IsWindowVisible(Title()));
    EXPECT_FALSE(GetSetupPage(kPageNetConnection));

    accept = true;
    gNetworkPageShows = 0;
    Click(Title(), kIdMultiPlay);
    EXPECT_EQ(GetCurrentSetupPage(), kPageNetConnection);
    EXPECT_EQ(gNetworkPageShows, 1);
    EXPECT_FALSE(ui::IsWindowVisible(Title()));
    EXPECT_EQ(SinglePlayField(), 0);
    char stored[shell::kUserNameBufferSize] = {};
    shell::GetUserNameSetting("environ", "UserName", "NONE", stored);
    EXPECT_EQ(std::string(stored), core::Utf8ToSjis("あいうえおかきく")) << "16 bytes, whole characters";
    for (int page = kPageNetConnection; page < kSetupPageCount; ++page) EXPECT_TRUE(GetSetupPage(page)) << page;

    // Back to the title: exactly the title page is left.
    ui::SendMessage(container, WM_SETUP_PREV_PAGE, kPageTitle, kPageNetConnection);
    EXPECT_TRUE(ui::IsWindowVisible(Title()));
    for (int page = 1; page < kSetupPageCount; ++page) EXPECT_FALSE(GetSetupPage(page)) << page;
    SetUserNameDialog(nullptr);
}

TEST_F(TitleAndPages, ALobbyStartGoesStraightToTheParticipants) {
    for (const char* name : kMultiPlayPageClasses) AddSetupPageClass(name, &FakeNetworkPage);
    ASSERT_EQ(RegisterSetupWindowClasses(), 1);
    ui::DestroyWindow(container);
    EXPECT_FALSE(IsMainMenuOpen());
    ui::LParam filled = 0;
    SetLobbyParticipantsFiller([&](ui::Hwnd page, ui::LParam block) {
        EXPECT_EQ(ui::GetClassName(page), "MultiPlay6");
        filled = block;
    });
    container = CreateMainMenuWindow(owner);
    ASSERT_TRUE(container);
    ui::SendMessage(container, zv::WM_TITLE_START, 1, 1234);
    EXPECT_EQ(filled, 1234);
    EXPECT_EQ(GetCurrentSetupPage(), kPageNetParticipants);
    EXPECT_FALSE(ui::IsWindowVisible(Title()));
    EXPECT_TRUE(ui::IsWindowVisible(GetSetupPage(kPageNetParticipants)));
    EXPECT_EQ(SinglePlayField(), 0);
    EXPECT_EQ(rules::ReadS32(tables.GetTableBase(rules::TableId::GameSettings), G::kDeployment), 1);
    SetLobbyParticipantsFiller(nullptr);
}

class SavedGames : public testing::SetupPages {
  protected:
    // A saved game of the map, written as single play (1) or network play (0).
    void Save(const char* name, int singlePlay) {
        rules::GameEvents events;
        ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, events, programDir, "MAP00002.ddm").ok);
        rules::WriteS32(tables.GetTableBase(rules::TableId::GameSettings), G::kSinglePlay, singlePlay);
        ASSERT_TRUE(rules::WriteSaveGame(tables, events, programDir + "SAVE/" + name).ok);
    }
    int Rows(ui::Hwnd page) {
        return static_cast<int>(ui::SendMessage(ui::GetDlgItem(page, kIdFileList), ui::LVM_GETITEMCOUNT, 0, 0));
    }
    std::string Row(ui::Hwnd page, int row) {
        char text[64] = {};
        ui::LvItem item;
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ui::SendMessage(ui::GetDlgItem(page, kIdFileList), ui::LVM_GETITEMTEXTA, static_cast<ui::WParam>(row),
                        reinterpret_cast<ui::LParam>(&item));
        return text;
    }
};

TEST_F(SavedGames, OnlySinglePlaySavesAreListedAndChosenByTheirRow) {
    Save("alpha.ddg", 1);
    Save("beta.ddg", 0);  // a network game's save
    Save("gamma.ddg", 1);
    Click(GetSetupPage(kPageTitle), kIdSinglePlay);
    const ui::Hwnd page = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(page);
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(page, kIdDeleteSave)));
    Click(page, kIdSavedGames);
    EXPECT_TRUE(ui::IsWindowVisible(ui::GetDlgItem(page, kIdDeleteSave)));
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdDeleteSave)));
    ASSERT_EQ(Rows(page), 2);
    EXPECT_EQ(Row(page, 0), "alpha");
    EXPECT_EQ(Row(page, 1), "gamma");

    // The second row is the file behind it, although a file before it was left out.
    testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), 1);
    Pump();
    std::int32_t fromSave = 0;
    EXPECT_STREQ(GetChosenSetupFile(false, &fromSave), "gamma.ddg");
    EXPECT_EQ(fromSave, 1);
    Shot("setup_saved_games");

    // A saved game skips the corps page; cancelling the conditions comes back here.
    Click(page, kIdSetupNext);
    EXPECT_EQ(GetSavedGameChosen(), 1);
    EXPECT_EQ(GetCurrentSetupPage(), kPageSingleConditions);
    EXPECT_EQ(GetStartFromSave(), 1);
    Click(GetSetupPage(kPageSingleConditions), kIdSetupBack);
    EXPECT_EQ(GetCurrentSetupPage(), kPageSingleFile);

    // Deleting asks first; No keeps the file, Yes removes file and row.
    answers = {ui::IDNO};
    Click(page, kIdDeleteSave);
    EXPECT_EQ(boxes.back(), "gamma.ddgを削除しますか？");
    EXPECT_TRUE(fs::exists(programDir + "SAVE/gamma.ddg"));
    Click(page, kIdDeleteSave);
    EXPECT_FALSE(fs::exists(programDir + "SAVE/gamma.ddg"));
    EXPECT_TRUE(fs::exists(programDir + "SAVE/beta.ddg"));
    ASSERT_EQ(Rows(page), 1);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)));
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdDeleteSave)));

    // Back to the maps: the four default maps by their names.
    Click(page, kIdNewGame);
    ASSERT_EQ(Rows(page), 4);
    EXPECT_EQ(Row(page, 0), core::Utf8ToSjis("大陸平原"));
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(page, kIdDeleteSave)));
}

// Maps and saved games no table or map of the game can hold: chosen on the map page, each is
// refused with a box naming the file and why in the player's words (the record and the field go
// to the standard error stream), "次へ" stays off and the tables keep the game loaded before. A
// file spoiled after it was chosen is refused by the load itself.
class ImpossibleFiles : public SavedGames {
  protected:
    void SetUp() override {
        SavedGames::SetUp();
        // A map folder of the test's own: the default maps and room for a spoiled one.
        fs::remove(programDir + "MAP");
        fs::create_directory(programDir + "MAP");
        for (const auto& entry : fs::directory_iterator(fs::path(ZV_PROGRAM_DIR) / "MAP"))
            fs::create_symlink(entry.path(), fs::path(programDir) / "MAP" / entry.path().filename());
    }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        fs::remove(programDir + relative);
        dir.Put(relative, bytes);
    }
    bool NextEnabled(ui::Hwnd page) { return ui::IsWindowEnabled(ui::GetDlgItem(page, kIdSetupNext)); }
};

TEST_F(ImpossibleFiles, ThePageRefusesEachImpossibleMapAndSaveAndLogsItsField) {
    Save("sound.ddg", 1);
    const std::vector<std::uint8_t> soundSave = dir.Get("SAVE/sound.ddg");
    std::vector<std::uint8_t> soundMap;
    {
        rules::testing::TempFolder none;
        const std::string bytes = none.Read(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00001.ddm");
        soundMap.assign(bytes.begin(), bytes.end());
    }
    Click(GetSetupPage(kPageTitle), kIdSinglePlay);
    const ui::Hwnd page = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(page);
    rules::GameEvents events;
    ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, events, programDir, "MAP00004.ddm").ok);
    const std::uint64_t before = tables.HashLiveTables();

    struct Kind {
        int list;  // the list it shows in: 0 maps, 1 saved games
        const char* file;
        const std::vector<std::uint8_t>& sound;
        std::vector<rules::testing::SpoiledFile> cases;
        int row;
    };
    const Kind kinds[] = {
        {0, "MAP/MAP00099.ddm", soundMap, rules::testing::ImpossibleMapSpoils(tables), 4},
        {1, "SAVE/zzz.ddg", soundSave, rules::testing::ImpossibleSaveSpoils(tables), 1},
    };
    for (const Kind& kind : kinds) {
        for (const rules::testing::SpoiledFile& c : kind.cases) {
            SCOPED_TRACE(std::string(kind.file) + ": " + c.what);
            std::vector<std::uint8_t> file = kind.sound;
            const std::string record = c.spoil(file);
            Write(kind.file, file);
            // The list is made anew, with the spoiled file in its row.
            Click(page, kind.list == 0 ? kIdSavedGames : kIdNewGame);
            Click(page, kind.list == 0 ? kIdNewGame : kIdSavedGames);
            ASSERT_EQ(Rows(page), kind.row + 1);
            boxes.clear();
            ::testing::internal::CaptureStderr();
            testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), kind.row);
            Pump();
            const std::string detail = ::testing::internal::GetCapturedStderr();
            ASSERT_EQ(boxes.size(), 1u);
            const std::string name = fs::path(kind.file).filename().string();
            EXPECT_EQ(boxes[0], name + "は読み込めません。\n扱えないデータがあります。");
            EXPECT_TRUE(rules::testing::NamesRecord(detail, record)) << detail;
            EXPECT_NE(detail.find(c.field), std::string::npos) << detail;
            EXPECT_FALSE(NextEnabled(page));
            EXPECT_EQ(ui::SendMessage(ui::GetDlgItem(page, kIdFileList), ui::LVM_GETNEXTITEM,
                                      ui::WParam(-1), ui::LVNI_SELECTED),
                      -1);
            EXPECT_EQ(tables.HashLiveTables(), before);
        }
    }
    Shot("setup_impossible_map");
}

// A file whose summary cannot be rendered (no map, a file cut inside its tables) gets no row in
// either list, and the rows after it name and choose their own files.
TEST_F(ImpossibleFiles, AFileWithoutASummaryGetsNoRowAndTheRowsAfterItKeepTheirFiles) {
    Save("bbb.ddg", 1);
    const std::vector<std::uint8_t> save = dir.Get("SAVE/bbb.ddg");
    Write("SAVE/aaa.ddg", std::vector<std::uint8_t>(save.begin(), save.begin() + 600));
    Write("MAP/MAP00000.ddm", {'n', 'o', ' ', 'm', 'a', 'p'});
    Click(GetSetupPage(kPageTitle), kIdSinglePlay);
    const ui::Hwnd page = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(page);
    ASSERT_EQ(Rows(page), 4) << "the four maps";
    EXPECT_EQ(core::SjisToUtf8(Row(page, 0)), "大陸平原");
    testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), 0);
    Pump();
    EXPECT_STREQ(GetChosenSetupFile(false, nullptr), "MAP00001.ddm");
    Click(page, kIdSavedGames);
    ASSERT_EQ(Rows(page), 1);
    EXPECT_EQ(Row(page, 0), "bbb");
    testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), 0);
    Pump();
    EXPECT_STREQ(GetChosenSetupFile(false, nullptr), "bbb.ddg");
    EXPECT_TRUE(NextEnabled(page));
}

// A file the lists show but a game cannot start from: its box says why in the words a player
// reads (the corps lists' words), and the detail goes to the standard error stream.
TEST_F(ImpossibleFiles, TheListsSayWhyAFileIsRefusedInThePlayersWords) {
    Save("sound.ddg", 1);
    const std::vector<std::uint8_t> soundSave = dir.Get("SAVE/sound.ddg");
    rules::GameEvents events;
    ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, events, programDir, "MAP00001.ddm").ok);
    ASSERT_TRUE(rules::WriteMapFile(tables, programDir + "sound.ddm").ok);
    const std::vector<std::uint8_t> soundMap = dir.Get("sound.ddm");
    // The first map with its rules fixed and a last hour no page takes.
    rules::ScenarioHeaderCursor header(tables);
    header.SetOptionWord(static_cast<std::uint16_t>(header.GetOptionWord() & ~1u));
    header.SetHourLimit(99);
    ASSERT_TRUE(rules::WriteMapFile(tables, programDir + "late.ddm").ok);
    const std::vector<std::uint8_t> lateMap = dir.Get("late.ddm");
    auto cut = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() - 100);
        return bytes;
    };
    struct Case {
        const char* what;
        int list;
        const char* file;
        std::vector<std::uint8_t> bytes;
        int row;
        const char* words;
        const char* detail;
    };
    const Case cases[] = {
        {"a map cut short", 0, "MAP/MAP00098.ddm", cut(soundMap), 4, "ファイルの大きさがマップファイルと違います",
         "bytes"},
        {"a saved game cut short", 1, "SAVE/zzz.ddg", cut(soundSave), 1,
         "ファイルの大きさが保存データファイルと違います", "bytes"},
        {"a fixed last hour of 99", 0, "MAP/MAP00098.ddm", lateMap, 4, "制限時間（時）が０～２４以外で設定されています",
         ""},
    };
    Click(GetSetupPage(kPageTitle), kIdSinglePlay);
    const ui::Hwnd page = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.file, c.bytes);
        Click(page, c.list == 0 ? kIdSavedGames : kIdNewGame);
        Click(page, c.list == 0 ? kIdNewGame : kIdSavedGames);
        ASSERT_EQ(Rows(page), c.row + 1) << "listed";
        boxes.clear();
        ::testing::internal::CaptureStderr();
        testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), c.row);
        Pump();
        const std::string detail = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string name = fs::path(c.file).filename().string();
        EXPECT_EQ(boxes[0], name + "は読み込めません。\n" + c.words + "。");
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
        EXPECT_FALSE(NextEnabled(page));
        fs::remove(programDir + c.file);
    }
    Shot("setup_refused_in_words");
}

// Every map the file reader takes is listed and can be chosen, whatever the map editor's map
// check finds in it: each map below lacks one thing that check asks for. Each is listed by its
// name (an untitled one by its file) with no mark, and chosen it shows its preview, no box and no
// refusal in the status line; "次へ" leads to the corps page.
TEST_F(ImpossibleFiles, EveryMapTheReaderTakesIsListedAndChosenWhateverTheMapCheckFinds) {
    using C = rules::CountryRecord;
    constexpr std::int16_t kTankUnit = 23;  // 鉄牙 主力戦車 of the default rule tables
    struct Case {
        const char* title;  // the row's name; empty: the map has none
        std::function<void(rules::TableDirectory&)> spoil;
    };
    auto country = [](rules::TableDirectory& t, int c) {
        return t.GetTableBase(rules::TableId::Country) + std::size_t(c) * C::kSize;
    };
    const Case cases[] = {
        {"", [](rules::TableDirectory&) {}},
        {"国名なし", [&](rules::TableDirectory& t) { country(t, 1)[C::kName] = 0; }},
        {"軍団なし", [&](rules::TableDirectory& t) { rules::WriteU16(country(t, 1), C::kSetting82, 0xFFFF); }},
        {"参戦国なし",
         [&](rules::TableDirectory& t) {
             for (int c = 0; c < 4; ++c) country(t, c)[C::kParticipation] = 0;
         }},
        {"敵対国なし",
         [&](rules::TableDirectory& t) {
             for (int c = 0; c < 2; ++c) country(t, c)[C::kAllianceMask] = 0x3;
         }},
        {"首都なし",
         [](rules::TableDirectory& t) {
             std::uint8_t* sites = t.GetTableBase(rules::TableId::Site);
             for (int s = 0; s < rules::kSiteCount; ++s) {
                 std::uint8_t* site = sites + std::size_t(s) * rules::SiteRecord::kSize;
                 if (site[rules::SiteRecord::kKind] == 0 && site[rules::SiteRecord::kOwner] == 1)
                     site[rules::SiteRecord::kKind] = 2;
             }
         }},
        {"司令部なし",
         [](rules::TableDirectory& t) {
             // Blue's headquarters troop holds the unit of the member beside it in its troop list
             // instead: a troop of the same altitude, no headquarters.
             const std::uint8_t* units = t.GetTableBase(rules::TableId::UnitInfo);
             auto isHq = [&](std::int16_t u) {
                 return u >= 0 && units[std::size_t(u) * rules::UnitInfoRecord::kSize +
                                       rules::UnitInfoRecord::kUnitKind] == rules::kHeadquartersUnitKind;
             };
             for (std::size_t i = 0; i < rules::kMapTroopCount; ++i) {
                 rules::TroopRecord* troop = rules::TroopAt(t.GetTableBase(rules::TableId::Troop), i);
                 if (!troop->IsUsed() || troop->Country() != 1) continue;
                 for (int m = 0; m < rules::kTroopMemberCount; ++m)
                     if (isHq(troop->Member(m).Unit())) troop->Member(m).SetUnit(kTankUnit);
             }
         }},
        {"配置範囲なし",
         [](rules::TableDirectory& t) {
             std::uint8_t* hexes = t.GetTableBase(rules::TableId::Hex);
             for (int h = 0; h < rules::kHexCount; ++h) {
                 std::uint8_t* hex = hexes + std::size_t(h) * rules::HexRecord::kSize;
                 if (hex[rules::HexRecord::kCountry] == 1) hex[rules::HexRecord::kCountry] = rules::kNoCountry;
             }
         }},
    };
    rules::GameEvents events;
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, events, programDir, "MAP00001.ddm").ok);
        std::uint8_t* header = tables.GetTableBase(rules::TableId::ScenarioHeader);
        std::memset(header + rules::ScenarioHeaderRecord::kTitle, 0, rules::ScenarioHeaderRecord::kTitleWidth);
        const std::string title = core::Utf8ToSjis(cases[n].title);
        std::memcpy(header + rules::ScenarioHeaderRecord::kTitle, title.data(), title.size());
        cases[n].spoil(tables);
        char name[32];
        std::snprintf(name, sizeof name, "MAP/MAP%05zu.ddm", 50 + n);
        fs::remove(programDir + name);
        ASSERT_TRUE(rules::WriteMapFile(tables, programDir + name).ok) << name;
        // The map check refuses it.
        ASSERT_FALSE(rules::CheckMapFilePlayable(tables, programDir + name).empty()) << name;
    }
    Click(GetSetupPage(kPageTitle), kIdSinglePlay);
    const ui::Hwnd page = GetSetupPage(kPageSingleFile);
    ASSERT_TRUE(page);
    ASSERT_EQ(Rows(page), 4 + int(std::size(cases)));
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const int row = 4 + int(n);
        SCOPED_TRACE(row);
        char stem[16];
        std::snprintf(stem, sizeof stem, "MAP%05zu", 50 + n);
        EXPECT_EQ(core::SjisToUtf8(Row(page, row)), *cases[n].title ? cases[n].title : stem);
        boxes.clear();
        testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), row);
        Pump();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(Text(page, kIdStatusLine), "");
        EXPECT_EQ(std::string(GetChosenSetupFile(false, nullptr)), std::string(stem) + ".ddm");
        ASSERT_TRUE(NextEnabled(page));
        if (n == 0) Shot("setup_untitled_map");
        Click(page, kIdSetupNext);
        EXPECT_EQ(GetCurrentSetupPage(), kPageSingleCorps);
        Click(GetSetupPage(kPageSingleCorps), kIdSetupBack);
        ASSERT_EQ(GetCurrentSetupPage(), kPageSingleFile);
    }
}

TEST_F(ImpossibleFiles, ASaveSpoiledAfterItWasChosenIsRefusedByTheLoadAndChangesNothing) {
    Save("late.ddg", 1);
    const std::vector<std::uint8_t> sound = dir.Get("SAVE/late.ddg");
    Click(GetSetupPage(kPageTitle), kIdSinglePlay);
    const ui::Hwnd page = GetSetupPage(kPageSingleFile);
    Click(page, kIdSavedGames);
    testing::ClickListRow(screen, ui::GetDlgItem(page, kIdFileList), 0);
    Pump();
    ASSERT_TRUE(NextEnabled(page));
    // Spoiled behind the page's back, then "次へ" loads it.
    std::vector<std::uint8_t> file = sound;
    const auto cases = rules::testing::ImpossibleSaveSpoils(tables);
    const std::string record = cases[0].spoil(file);
    Write("SAVE/late.ddg", file);
    rules::GameEvents events;
    ASSERT_TRUE(rules::LoadMapFromMapFolder(tables, events, programDir, "MAP00004.ddm").ok);
    const std::uint64_t before = tables.HashLiveTables();
    boxes.clear();
    ::testing::internal::CaptureStderr();
    Click(page, kIdSetupNext);
    Pump();
    const std::string detail = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "late.ddgは読み込めません。\n扱えないデータがあります。");
    EXPECT_TRUE(rules::testing::NamesRecord(detail, record)) << detail;
    EXPECT_NE(detail.find(cases[0].field), std::string::npos) << detail;
    EXPECT_EQ(tables.HashLiveTables(), before);
    EXPECT_EQ(GetCurrentSetupPage(), kPageSingleFile);
}

}  // namespace
}  // namespace zv::setup
