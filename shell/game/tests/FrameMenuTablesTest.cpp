// What each menu holds, item by item (ids, texts, separators and order), and the MDI
// arrangement commands as the client carries them out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Sjis.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/GameMessages.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell {
namespace {

// What GetMenuItemID answers for a pop-up or a position without an item.
constexpr uint32_t kNoTableItem = 0xFFFFFFFFu;

// A popup as one line: "title{id text|-|sub{...}|...}", texts in UTF-8.
std::string Describe(ui::Hmenu menu) {
    std::string out;
    for (int i = 0; i < ui::GetMenuItemCount(menu); ++i) {
        if (i > 0) out += "|";
        const uint32_t pos = static_cast<uint32_t>(i);
        const std::string text = core::SjisToUtf8(ui::GetMenuString(menu, pos, ui::MF_BYPOSITION));
        if (const ui::Hmenu sub = ui::GetSubMenu(menu, i)) {
            out += text + "{" + Describe(sub) + "}";
            continue;
        }
        const uint32_t id = ui::GetMenuItemID(menu, i);
        if (ui::GetMenuState(menu, pos, ui::MF_BYPOSITION) & ui::MF_SEPARATOR) {
            out += "-";
        } else {
            out += (id == kNoTableItem ? std::string("?") : std::to_string(id)) + " " + text;
        }
    }
    return out;
}

// The bar's popups, one line each.
std::vector<std::string> Popups(int number) {
    RegisterFrameMenus();
    const ui::Hmenu menu = ui::LoadMenu(nullptr, number);
    std::vector<std::string> out;
    if (!menu) return out;
    for (int i = 0; i < ui::GetMenuItemCount(menu); ++i) {
        const ui::Hmenu sub = ui::GetSubMenu(menu, i);
        const std::string title =
            core::SjisToUtf8(ui::GetMenuString(menu, static_cast<uint32_t>(i), ui::MF_BYPOSITION));
        out.push_back(title + "{" + (sub ? Describe(sub) : std::string("not a popup")) + "}");
    }
    ui::DestroyMenu(menu);
    return out;
}

const char* const kEditorFile =
    "ﾌｧｲﾙ(&F){40007 新規作成(&N)|40008 開く(&O)...|40097 ｲﾝﾀｰﾈｯﾄ版のﾏｯﾌﾟを開く|40009 閉じる(&C)|-|"
    "40010 上書き保存(&S)|40011 名前を付けて保存(&A)...|-|40002 部隊編成作成(&T)...|-|"
    "40012 マップエディタ終了(&Q)";
const char* const kEditorEdit =
    "編集(&E){40013 やり直し(&U)|40062 元に戻す(&R)|-|40014 マップ設定(&S)...|40015 "
    "マップチェック(&M)|-|"
    "40099 ﾌｧｲﾙ内部隊データ削除}";
const char* const kEditorMap =
    "地図(&M){40005 16×16|40006 32×32|-|40072 ヘックス枠|-|40058 地図|40059 白地図|40060 "
    "ボード版風|"
    "40061 ｸﾞﾘｰﾝﾃﾞｨｽﾌﾟﾚｲ風|-|40064 航空機移動経路|40065 ヘリ移動経路|40066 地上移動経路|"
    "40067 艦船移動経路|-|40073 部隊情報表示なし|40074 部隊名表示|40075 状態表示|40076 "
    "部隊内容表示|"
    "40077 到着時刻|-|40068 レーダー範囲表示|40069 ニュース内容表示|40070 補給路表示|-|"
    "40039 再描画\tCtrl+F5}";
const char* const kEditorHelp = "ヘルプ{40026 この製品について|40083 説明}";
const char* const kFight = "戦闘表示{40130 自国|40131 他国|40124 簡易表示}";
const char* const kSound = "サウンド{40126 BGM|40127 効果音}";

TEST(FrameMenuTables, TheEditorsAndTheGamesBarsHoldTheirItemsInOrder) {
    const struct {
        int number;
        std::vector<std::string> popups;
    } menus[] = {
        {kMenuMapEditor,
         {std::string(kEditorFile) + "}", kEditorEdit,
          "表示(&L){40055 ツールパレット|40057 地形パレット|40043 ＨＱ画面|40047 "
          "地形基本情報|40056 マップ情報|"
          "40080 マップエリア別情報|40019 兵器種類表|40020 地形一覧|40018 兵器一覧}",
          kEditorMap, kEditorHelp}},
        {kMenuGame,
         {"ﾌｧｲﾙ(&F){40118 タイトルに戻る|40007 新規作成(&N)|40008 開く(&O)...|40009 閉じる(&C)|-|"
          "40010 上書き保存(&S)|40011 名前を付けて保存(&A)...|-|40119 セーブ|40002 "
          "部隊編成作成(&T)...|-|"
          "40012 ゲーム終了(&Q)}",
          "表示(&L){40095 パネル管理|40056 マップ情報|40019 兵器種類表|40020 地形一覧|40018 "
          "兵器一覧|"
          "40084 ニュース}",
          "地図(&M){40113 地図サイズ切り替え|-|40072 ヘックス枠|-|40058 地図|40059 白地図|40060 "
          "ボード版風|"
          "40061 ｸﾞﾘｰﾝﾃﾞｨｽﾌﾟﾚｲ風|-|40115 移動経路表示|-|40116 部隊情報表示切り替え|-|40070 "
          "補給路表示|-|"
          "40100 把握ﾏｯﾌﾟ|40117 把握地図サイズ切り替え|-|40039 再描画\tCtrl+F5}",
          "ヘルプ{40026 この製品について}"}},
        // The in-game system menu is one popup; the tool window's pop-ups hold its two submenus.
        {kMenuSystem,
         {std::string("システム{40122 同盟|") + kFight + "|" + kSound +
          "|40119 ゲーム保存|40118 タイトルに戻る|40026 バージョン情報|-|40012 ゲーム終了}"}},
        {kMenuFightDisplay, {kFight}},
        {kMenuSound, {kSound}},
    };
    for (const auto& m : menus) EXPECT_EQ(Popups(m.number), m.popups) << "menu " << m.number;
}

// The development bar is the editor's with the extra file items and lists, the overview and
// its styles at the end of 表示; its own popup of development commands comes after the map popup.
TEST(FrameMenuTables, TheDevelopmentBarExtendsTheEditorsPopups) {
    const std::vector<std::string> popups = Popups(kMenuDevelopment);
    ASSERT_EQ(popups.size(), 6u);
    EXPECT_EQ(popups[0], std::string(kEditorFile) + "|40082 テスト|40099 ﾌｧｲﾙ内部隊データ削除}");
    EXPECT_EQ(popups[1], kEditorEdit);
    EXPECT_EQ(popups[2],
              "表示(&L){40055 ツールパレット|40057 地形パレット|40043 ＨＱ画面|40047 "
              "地形基本情報|40016 陣営情報|"
              "40042 建物数一覧|40044 部隊数一覧|40017 部隊一覧|40019 兵器種類表|40020 "
              "地形一覧|40018 兵器一覧|"
              "40100 把握ﾏｯﾌﾟ(表示)|40101 把握ﾏｯﾌﾟｽﾀｲﾙ1|40102 把握ﾏｯﾌﾟｽﾀｲﾙ2|40103 把握ﾏｯﾌﾟｽﾀｲﾙ3|"
              "40104 把握ﾏｯﾌﾟｽﾀｲﾙ4|40105 把握ﾏｯﾌﾟｽﾀｲﾙ5|40106 把握ﾏｯﾌﾟｽﾀｲﾙ6|40107 把握ﾏｯﾌﾟｽﾀｲﾙ7|"
              "40108 把握ﾏｯﾌﾟｽﾀｲﾙ8|40109 把握ﾏｯﾌﾟｽﾀｲﾙ9|40110 把握ﾏｯﾌﾟｽﾀｲﾙ10|40111 把握ﾏｯﾌﾟｽﾀｲﾙ11}");
    EXPECT_EQ(popups[3], kEditorMap);
    EXPECT_EQ(popups[5], kEditorHelp);
}

// A frame of the test's own with an MDI client of three children, the middle one disabled.
ui::LResult TestFrameProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    return ui::DefWindowProc(h, msg, w, l);
}
ui::LResult TestChildProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    return ui::DefMDIChildProc(h, msg, w, l);
}

TEST(FrameMenuTables, ArrangementCommandsCascadeTheEnabledChildrenAndTileThemAll) {
    testing::ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        ui::WindowClass fc;
        fc.name = "MenuTablesFrame";
        fc.proc = TestFrameProc;
        ui::RegisterClass(fc);
        ui::WindowClass cc;
        cc.name = "MenuTablesChild";
        cc.proc = TestChildProc;
        ui::RegisterClass(cc);
        const ui::Hwnd top =
            ui::CreateWindowEx(0, "MenuTablesFrame", "", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE,
                               0, 0, 640, 480, {}, {}, nullptr, nullptr);
        ui::ClientCreateStruct ccs;
        const ui::Hwnd client =
            ui::CreateWindowEx(0, ui::kMdiClientClass, "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 600,
                               400, top, {}, nullptr, &ccs);
        ASSERT_TRUE(client);
        std::vector<ui::Hwnd> kids;
        for (int i = 0; i < 3; ++i) {
            kids.push_back(ui::CreateMDIWindow("MenuTablesChild", "", ui::WS_VISIBLE, 10 + 20 * i,
                                               10 + 20 * i, 200, 150, client, nullptr, 0));
            ASSERT_TRUE(kids.back());
        }
        ui::EnableWindow(kids[1], false);
        const auto place = [&](ui::Hwnd h) {
            ui::Rect r;
            ui::GetWindowRect(h, &r);
            ui::Point p{r.left, r.top};
            ui::ScreenToClient(client, &p);
            return ui::Rect{p.x, p.y, p.x + r.Width(), p.y + r.Height()};
        };
        const ui::Rect disabled = place(kids[1]);

        const ui::Hwnd realClient = GetWindowOfKind(WindowKind::MdiWnd);
        SetWindowOfKind(WindowKind::MdiWnd, client);
        ui::Rect area;
        ui::GetClientRect(client, &area);

        // Cascading skips the disabled child: it stays where it was; the others step down and
        // right from each other.
        ui::SendMessage(frame, ui::WM_COMMAND, 40027, 0);
        EXPECT_EQ(place(kids[1]), disabled);
        const ui::Rect a = place(kids[0]), c = place(kids[2]);
        EXPECT_NE(a.left, c.left);
        EXPECT_EQ(c.left - a.left, c.top - a.top);
        EXPECT_EQ(a.Width(), c.Width());

        // Tiling takes every child, disabled or not: vertical tiling sets them side by side at
        // full height, horizontal tiling stacks them at full width.
        ui::SendMessage(frame, ui::WM_COMMAND, 40028, 0);
        for (ui::Hwnd k : kids) {
            EXPECT_EQ(place(k).top, area.top);
            EXPECT_EQ(place(k).Height(), area.Height());
            EXPECT_NEAR(place(k).Width(), area.Width() / 3, 1);
        }
        ui::SendMessage(frame, ui::WM_COMMAND, 40029, 0);
        for (ui::Hwnd k : kids) {
            EXPECT_EQ(place(k).left, area.left);
            EXPECT_EQ(place(k).Width(), area.Width());
            EXPECT_NEAR(place(k).Height(), area.Height() / 3, 1);
        }

        SetWindowOfKind(WindowKind::MdiWnd, realClient);
        ui::DestroyWindow(top);
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

}  // namespace
}  // namespace zv::shell
