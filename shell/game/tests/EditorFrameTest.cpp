// The map editor inside the whole program, driven by the mouse and the keys: a new map edited
// hex by hex, undone and redone, saved through the file dialog with preview, closed, opened
// again and saved byte for byte the same; the map check with its findings, the map settings
// round trip, the area information window, the question before a changed map goes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/Dib.h"
#include "mapview/HexMapView.h"
#include "mapview/MapAreaInfoWindow.h"
#include "mapview/MapCheckDialog.h"
#include "mapview/MapEditorContext.h"
#include "mapview/MapSettingsDialog.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "mapview/SelMapEditWindow.h"
#include "organize/CorpsFiles.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "rules/records/MapCursors.h"
#include "shell/editor/MapEditorDocument.h"
#include "shell/editor/PreviewFileDialog.h"
#include "shell/WindowRegistry.h"
#include "shell/game/EditorCommands.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/GamePanels.h"
#include "shell/game/tests/MenuProbe.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell {
namespace {

using testing::ProgramRun;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The whole program with the helpers a player's hands need.
class EditorRun : public ProgramRun {
  public:
    // A MAP folder of the run's own (links to the default maps), so that saving writes
    // nothing into the built program directory.
    EditorRun() {
        const std::filesystem::path folder = std::filesystem::path(dir.Path()) / "MAP";
        const std::filesystem::path built = std::filesystem::read_symlink(folder);
        std::filesystem::remove(folder);
        std::filesystem::create_directory(folder);
        for (const auto& entry : std::filesystem::directory_iterator(built))
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    }
    rules::TableDirectory& Tables() { return *CurrentGameWorld()->tables; }

    // Whether the frame's menu shows the item enabled (after the refresh a menu opening does).
    bool ItemEnabled(ui::Hwnd frame, int id) {
        ui::SendMessage(frame, ui::WM_INITMENU, 0, 0);
        return !(ui::GetMenuState(ui::GetMenu(frame), static_cast<uint32_t>(id), ui::MF_BYCOMMAND) & ui::MF_GRAYED);
    }

    void Click(ui::Hwnd h) {
        ui::Rect r{};
        ui::GetWindowRect(h, &r);
        screen->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
    }
    void ClickItem(ui::Hwnd dlg, int id) {
        const ui::Hwnd item = ui::GetDlgItem(dlg, id);
        ASSERT_TRUE(item) << "no control " << id;
        Click(item);
    }
    void Type(ui::Hwnd dlg, int id, const std::string& utf8) {
        const ui::Hwnd edit = ui::GetDlgItem(dlg, id);
        Click(edit);
        ui::SetFocus(edit);
        ui::SendMessage(edit, ui::EM_SETSEL, 0, -1);
        Key(ui::VK_DELETE);
        screen->Text(utf8);
        Pump();
    }
    // Paints one hex with a click of the left button in the editor's map window.
    void PaintHex(int x, int y) {
        std::int16_t p[2] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        mapview::GetEditorDocument(Map())->HexToPixel(p);
        // The corner of the hex's 32 x 32 cell: its middle lies in the hex itself.
        ui::Point at{p[0] + 16, p[1] + 16};
        ui::ClientToScreen(Map(), &at);
        screen->Click(at.x, at.y);
        Pump();
    }
    int LandKindAt(int x, int y) {
        rules::HexCursor hexes(Tables());
        return hexes.Select(x + 64 * y) ? hexes.GetLandKind() : -1;
    }
    int HexesOfLand(int land) {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) n += LandKindAt(x, y) == land;
        return n;
    }
    std::string MapTitle() { return core::SjisToUtf8(rules::ScenarioHeaderCursor(Tables()).GetTitle()); }
    // ｲﾝﾀｰﾈｯﾄ版のﾏｯﾌﾟを開く with a map of the other edition, every hex of one terrain code (1
    // plain land, 7 sea), titled "輸入", country 0 taking part.
    void Import(ui::Hwnd frame, std::uint8_t terrain) {
        std::vector<std::uint8_t> other(512 + 8192, 0);
        std::memcpy(other.data() + 8, core::Utf8ToSjis("輸入").c_str(), 4);
        other[256 + 18] = 1;
        for (int i = 0; i < 4096; ++i) other[512 + i] = terrain;
        const std::string qz4 = dir.Path() + "map0001.qz4";
        std::ofstream(qz4, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
        ModalCommand(frame, kCmdImportMap, [&](ui::Hwnd dlg) { ChooseFile(dlg, qz4); });
    }
    // An edit of any map: the title typed in 編集 / マップ設定.
    void Retitle(const std::string& utf8) {
        Modal('E', 'S', [&](ui::Hwnd dlg) {
            Type(dlg, mapview::kIdMapTitle, utf8);
            ClickItem(dlg, ui::IDOK);
        });
    }

    // Presses the menu keys; `act` runs on the dialog or box they bring up (from a timer inside
    // its loop) and must close it. Returns when the command is over.
    void Modal(char popup, char item, std::function<void(ui::Hwnd)> act) {
        ModalAfter([&] { MenuKeys(popup, item); }, std::move(act));
    }
    // The same for an item without a key of its own: its command as the menu sends it.
    void ModalCommand(ui::Hwnd frame, int id, std::function<void(ui::Hwnd)> act) {
        ModalAfter([&] { ui::PostMessage(frame, ui::WM_COMMAND, static_cast<ui::WParam>(id), 0); }, std::move(act));
    }
    void ModalAfter(const std::function<void()>& start, std::function<void(ui::Hwnd)> act) {
        gAct = std::move(act);
        screen->SetAutoAdvance(true);
        ui::SetTimer({}, 91, 40, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            ui::KillTimer({}, id);
            if (auto pending = std::exchange(gAct, nullptr)) pending(ui::GetActiveWindow());
        });
        start();
        ASSERT_TRUE(PumpUntil([] { return gAct == nullptr; }, 20)) << "no dialog came up";
        Pump();
        screen->SetAutoAdvance(false);
    }
    // The next modal window (a box a dialog opens) gets `act`.
    static void Then(std::function<void(ui::Hwnd)> act) {
        gAct = std::move(act);
        ui::SetTimer({}, 92, 40, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            ui::KillTimer({}, id);
            if (auto pending = std::exchange(gAct, nullptr)) pending(ui::GetActiveWindow());
        });
    }
    void ChooseFile(ui::Hwnd dlg, const std::string& name) {
        const ui::Hwnd edit = ui::GetDlgItem(dlg, ui::edt1);
        ASSERT_TRUE(edit);
        ui::SetFocus(edit);
        ui::SetWindowText(edit, "");
        screen->Text(name);
        Key(ui::VK_RETURN);
    }
    void ClickRow(ui::Hwnd dlg, const std::string& name) {
        if (!ui::testing::ClickListBoxRowNamed(*screen, ui::GetDlgItem(dlg, ui::lst1), name)) {
            ADD_FAILURE() << name << " not listed";
            return;
        }
        Pump();
    }
    void Shot(const std::string& name) {
        Pump();
        ui::WindowManager::Current()->Flush();
        std::string error;
        EXPECT_TRUE(screen->WriteScreenshot(testing::ScreenshotPath(name), &error)) << error;
    }
    std::string Text(ui::Hwnd dlg, int id) { return core::SjisToUtf8(ui::GetDlgItemText(dlg, id)); }

    static inline std::function<void(ui::Hwnd)> gAct;
};

TEST(EditorFrame, NewEditUndoSaveCloseReopenThroughTheMenus) {
    EditorRun run;
    run.Run([&](ui::Hwnd frame) {
        const std::string mapDir = run.dir.Path() + "MAP";
        EXPECT_FALSE(run.ItemEnabled(frame, 40009));
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));

        // ﾌｧｲﾙ / 新規作成: an empty map in the game's map window, with the overview map; the
        // left button paints nothing there.
        run.MenuKeys('F', 'N');
        ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
        EXPECT_TRUE(IsEditorMapOpen());
        EXPECT_EQ(ui::GetClassName(run.Map()), mapview::kRealViewWindowClass);
        EXPECT_TRUE(GetWindowOfKind(WindowKind::NowGraspWnd));
        EXPECT_TRUE(run.ItemEnabled(frame, 40009));
        EXPECT_TRUE(run.ItemEnabled(frame, kCmdMapSettings));
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdRedo));
        ASSERT_EQ(run.HexesOfLand(5), 64 * 64) << "a new map is all sea";
        run.Shot("zv6_editor_new");
        run.ClickMapMiddle();
        EXPECT_EQ(run.HexesOfLand(5), 64 * 64);
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));
        EXPECT_FALSE(IsMapDocumentModified());

        // ｲﾝﾀｰﾈｯﾄ版のﾏｯﾌﾟを開く: an all-sea map in the editor's own window, where three hexes
        // of land are painted with the mouse: each stroke is an undo step.
        run.Import(frame, 7);
        ASSERT_TRUE(IsEditorMapOpen());
        EXPECT_EQ(ui::GetClassName(run.Map()), mapview::kSelMapEditWindowClass);
        ASSERT_EQ(run.LandKindAt(12, 10), 5) << "the imported map is all sea";
        run.PaintHex(12, 10);
        run.PaintHex(13, 10);
        EXPECT_EQ(run.LandKindAt(12, 10), 0);
        EXPECT_EQ(run.LandKindAt(13, 10), 0);
        EXPECT_TRUE(run.ItemEnabled(frame, kCmdUndo));
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdRedo));
        run.PaintHex(14, 11);
        ASSERT_EQ(run.LandKindAt(14, 11), 0) << "painted with the mouse";
        run.Shot("zv6_editor_frame");

        // 編集 / やり直し takes the last stroke back, 元に戻す brings it again.
        run.MenuKeys('E', 'U');
        run.Pump();
        EXPECT_EQ(run.LandKindAt(14, 11), 5);
        EXPECT_EQ(run.LandKindAt(13, 10), 0) << "one step only";
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));
        EXPECT_TRUE(run.ItemEnabled(frame, kCmdRedo));
        run.MenuKeys('E', 'R');
        run.Pump();
        EXPECT_EQ(run.LandKindAt(14, 11), 0);
        EXPECT_TRUE(run.ItemEnabled(frame, kCmdUndo));
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdRedo));

        // 編集 / マップ設定: the title typed and kept; undo gives back the title from before.
        const std::string oldTitle = run.MapTitle();
        run.Modal('E', 'S', [&](ui::Hwnd dlg) {
            EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(dlg)), "マップ設定");
            run.Type(dlg, mapview::kIdMapTitle, "試験の島");
            run.ClickItem(dlg, ui::IDOK);
        });
        EXPECT_EQ(run.MapTitle(), "試験の島");
        EXPECT_NE(core::SjisToUtf8(ui::GetWindowText(run.Map())).find("試験の島"), std::string::npos);
        run.MenuKeys('E', 'U');
        run.Pump();
        EXPECT_EQ(run.MapTitle(), oldTitle) << "the snapshot is of the map before the dialog";
        EXPECT_EQ(run.LandKindAt(14, 11), 0) << "the settings' undo keeps the strokes";
        run.MenuKeys('E', 'R');
        run.Pump();
        ASSERT_EQ(run.MapTitle(), "試験の島");

        // 編集 / マップチェック: an island without headquarters cannot be played.
        std::string report;
        run.Modal('E', 'M', [&](ui::Hwnd dlg) {
            report = run.Text(dlg, mapview::kIdMapCheckReport);
            run.Shot("zv6_editor_map_check");
            run.ClickItem(dlg, mapview::kIdMapCheckClose);
        });
        EXPECT_FALSE(report.empty());
        EXPECT_NE(report.find("上記のエラーを発見しました。"), std::string::npos) << report;

        // ﾌｧｲﾙ / 名前を付けて保存 through the dialog with its preview pane.
        run.Modal('F', 'A', [&](ui::Hwnd dlg) {
            for (ui::Hwnd c = ui::GetWindow(dlg, ui::GW_CHILD); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT))
                if (ui::GetDlgItem(c, kIdPreviewNormal)) return run.ChooseFile(dlg, "MAP00077.ddm");
            ADD_FAILURE() << "the save dialog has no preview pane";
            ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        const std::string saved = mapDir + "/MAP00077.ddm";
        ASSERT_TRUE(std::filesystem::exists(saved));
        const std::vector<std::uint8_t> first = FileBytes(saved);
        EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(run.Map())), "ﾏｯﾌﾟ名：試験の島  ﾌｧｲﾙ名：MAP00077");

        // ﾌｧｲﾙ / 閉じる: saved, so nothing is asked; the snapshots go with the document.
        run.MenuKeys('F', 'C');
        run.Pump();
        EXPECT_FALSE(run.Map());
        EXPECT_FALSE(FileExists(UndoFileName()));
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));

        // ﾌｧｲﾙ / 開く: the map chosen in the list shows its preview, then opens.
        run.Modal('F', 'O', [&](ui::Hwnd dlg) {
            run.ClickRow(dlg, "MAP00077.ddm");
            run.Shot("zv6_editor_preview_dialog");
            run.ClickItem(dlg, ui::IDOK);
        });
        ASSERT_TRUE(run.Map());
        EXPECT_EQ(ui::GetClassName(run.Map()), mapview::kRealViewWindowClass) << "an opened map";
        EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(run.Map())), "ﾏｯﾌﾟ名：試験の島  ﾌｧｲﾙ名：MAP00077");
        EXPECT_EQ(run.MapTitle(), "試験の島");
        EXPECT_EQ(run.LandKindAt(13, 10), 0);
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));

        // The settings dialog round trip: OK on the dialog as it comes changes nothing and
        // makes no undo step.
        const std::vector<std::uint8_t> opened = FileBytes(saved);
        run.Modal('E', 'S', [&](ui::Hwnd dlg) {
            EXPECT_EQ(run.Text(dlg, mapview::kIdMapTitle), "試験の島");
            run.ClickItem(dlg, ui::IDOK);
        });
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo)) << "nothing changed";
        EXPECT_FALSE(IsMapDocumentModified());

        // Funds typed as negative are refused with a message; the dialog stays open with the
        // old value kept, and Cancel leaves the map as it was.
        std::string refusal, fundsBefore, fundsAfter;
        run.Modal('E', 'S', [&](ui::Hwnd dlg) {
            const std::string funds = run.Text(dlg, mapview::kIdFunds);
            fundsBefore = funds;
            run.Type(dlg, mapview::kIdFunds, "-5");
            EditorRun::Then([&, dlg, funds](ui::Hwnd box) {
                refusal = core::SjisToUtf8(ui::GetWindowText(box));
                EditorRun::Then([&, dlg, funds](ui::Hwnd again) {
                    EXPECT_EQ(again, dlg) << "the dialog stays open";
                    rules::CountryCursor country(run.Tables());
                    country.Select(0);
                    fundsAfter = std::to_string(country.GetFunds());
                    run.ClickItem(dlg, ui::IDCANCEL);
                });
                run.ClickItem(box, ui::IDOK);
            });
            run.ClickItem(dlg, ui::IDOK);
        });
        EXPECT_EQ(refusal, "ﾏｯﾌﾟｴﾃﾞｨｯﾄ") << "the editor's box said why";
        EXPECT_EQ(fundsAfter, fundsBefore) << "the refused value was not stored";
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));

        // ﾌｧｲﾙ / 上書き保存 (answered Yes) writes the same bytes.
        std::filesystem::remove(saved);
        run.Modal('F', 'S', [&](ui::Hwnd box) { run.ClickItem(box, ui::IDYES); });
        EXPECT_EQ(FileBytes(saved), first) << "saved, opened and saved again: the same file";
        EXPECT_EQ(opened, first);

        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

// On a large screen the map settings dialog opens over the middle of the editor, not in its
// corner over the tool bar, and the computer-player dialog of its 詳細 over the middle of it.
TEST(EditorFrame, TheSettingsDialogsOpenOverTheMiddleOfTheirOwnerOnALargeScreen) {
    EditorRun run;
    run.screenWidth = 1920;
    run.screenHeight = 1080;
    run.Run([&](ui::Hwnd frame) {
        run.MenuKeys('F', 'N');
        ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
        auto middle = [](ui::Hwnd h) {
            ui::Rect r{};
            ui::GetWindowRect(h, &r);
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        auto expectCentredOn = [&](ui::Hwnd dlg, ui::Hwnd owner) {
            const ui::Point d = middle(dlg), o = middle(owner);
            EXPECT_LE(std::abs(d.x - o.x), 1) << d.x << " " << o.x;
            EXPECT_LE(std::abs(d.y - o.y), 1) << d.y << " " << o.y;
        };
        const ui::Hwnd client = GetWindowOfKind(WindowKind::MdiWnd);
        ASSERT_TRUE(client);
        ui::Rect clientRect{};
        ui::GetWindowRect(client, &clientRect);
        bool detailsShown = false;
        run.Modal('E', 'S', [&](ui::Hwnd dlg) {
            EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(dlg)), "マップ設定");
            expectCentredOn(dlg, frame);
            ui::Rect r{};
            ui::GetWindowRect(dlg, &r);
            EXPECT_GT(r.top, clientRect.top) << "over the tool bar";
            run.Shot("zv6_editor_settings_1920");
            // Blue takes part; its 詳細 opens the computer player's dialog.
            if (!ui::IsDlgButtonChecked(dlg, mapview::kIdParticipation)) run.ClickItem(dlg, mapview::kIdParticipation);
            EditorRun::Then([&, dlg](ui::Hwnd details) {
                detailsShown = details != dlg;
                expectCentredOn(details, dlg);
                run.Shot("zv6_editor_computer_player_1920");
                EditorRun::Then([&, dlg](ui::Hwnd) { run.ClickItem(dlg, ui::IDCANCEL); });
                run.ClickItem(details, ui::IDCANCEL);
            });
            run.ClickItem(dlg, mapview::kIdDetails);
        });
        EXPECT_TRUE(detailsShown);
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

// マップ設定's 軍団選択 for a country without a corps opens the corps editor's choice, dialog
// 317: its list, 軍団読み込み, and the line under them that names a corps file it cannot read.
// The row chosen is loaded into the country's corps slot and the button shows the corps' name.
TEST(EditorFrame, TheCorpsButtonChoosesThroughTheCorpsEditorsChoice) {
    EditorRun run;
    // A USER folder of the run's own: the built corps and one file that is not a corps.
    const std::filesystem::path folder = std::filesystem::path(run.dir.Path()) / "USER";
    const std::filesystem::path built = std::filesystem::read_symlink(folder);
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    for (const auto& entry : std::filesystem::directory_iterator(built))
        std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "useFrc09.prm") << "not a corps";
    run.Run([&](ui::Hwnd frame) {
        run.MenuKeys('F', 'N');
        ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
        std::string caption, load, notice, button;
        run.Modal('E', 'S', [&](ui::Hwnd dlg) {
            if (!ui::IsDlgButtonChecked(dlg, mapview::kIdParticipation)) run.ClickItem(dlg, mapview::kIdParticipation);
            EditorRun::Then([&, dlg](ui::Hwnd choice) {
                caption = core::SjisToUtf8(ui::GetWindowText(choice));
                load = core::SjisToUtf8(ui::GetDlgItemText(choice, organize::kIdCorpsLoad));
                notice = core::SjisToUtf8(ui::GetDlgItemText(choice, organize::kIdCorpsNotice));
                run.Shot("zv6_editor_corps_choice");
                const ui::Hwnd list = ui::GetDlgItem(choice, organize::kIdCorpsList);
                if (list) {
                    ui::Rect r{};
                    r.left = ui::LVIR_BOUNDS;
                    ui::SendMessage(list, ui::LVM_GETITEMRECT, 0, reinterpret_cast<ui::LParam>(&r));
                    ui::Point p{r.left + 20, (r.top + r.bottom) / 2};
                    ui::ClientToScreen(list, &p);
                    run.screen->Click(p.x, p.y);
                    run.Pump();
                }
                EditorRun::Then([&, dlg](ui::Hwnd) {
                    button = core::SjisToUtf8(ui::GetDlgItemText(dlg, mapview::kIdCorpsButton));
                    run.ClickItem(dlg, ui::IDCANCEL);
                });
                // A list of another kind is closed as it can be, so the test ends either way.
                const bool theChoice = list && ui::GetDlgItem(choice, organize::kIdCorpsLoad);
                run.ClickItem(choice, theChoice ? organize::kIdCorpsLoad : ui::IDCANCEL);
            });
            run.ClickItem(dlg, mapview::kIdCorpsButton);
        });
        EXPECT_EQ(caption, "軍団選択");
        EXPECT_EQ(load, "軍団読み込み");
        EXPECT_EQ(notice.rfind("useFrc09.prmは読み込めません。\n", 0), 0u) << notice;
        EXPECT_EQ(button, "蒼国統合兵団") << "the corps of useFrc00.prm";
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

// The editor's map views draw the sheets of the daytime they are built with: a new map (clock
// 0:00) and an opened map whose game starts before dawn (海峡の攻防, at 5:00), in the game's map
// window, and an imported map in the editor's own window, which keeps its daytime (0, night)
// whatever the map's clock says, also when redrawn after its clock was set to day: each draws a
// bare hex as the night sheet's tile of its land kind.
TEST(EditorFrame, TheMapViewKeepsItsOwnDaytime) {
    EditorRun run;
    run.Run([&](ui::Hwnd frame) {
        // The sheets of 32-pixel hexes, with and without outlines.
        fw::Dib day("hexBig.bmp"), night("hexBign.bmp"), dayFramed("hexBigf.bmp"), nightFramed("hexBignf.bmp");
        for (fw::Dib* sheet : {&day, &night, &dayFramed, &nightFramed}) ASSERT_TRUE(sheet->HasBits());
        // The 32 x 32 pixels from (x, y) of a picture.
        auto cell = [](fw::Dib& from, int x, int y) {
            std::vector<std::uint8_t> pixels;
            for (int row = 0; row < 32; ++row) {
                const std::uint8_t* p = from.GetPixelAddress(x, y + row);
                pixels.insert(pixels.end(), p, p + 32);
            }
            return pixels;
        };
        // A hex in view with nothing over its terrain: no road, river, shore, site, troop or tint.
        auto checkBareHex = [&](const char* what) {
            SCOPED_TRACE(what);
            mapview::MapViewContext* doc = mapview::GetEditorDocument(run.Map());
            if (doc == nullptr) doc = mapview::GetMapViewContext(run.Map());
            ASSERT_NE(doc, nullptr);
            ASSERT_EQ(doc->GetDisplayKind(), mapview::kDisplayMap);
            fw::Dib& daySheet = doc->GetHexFrame() ? dayFramed : day;
            fw::Dib& nightSheet = doc->GetHexFrame() ? nightFramed : night;
            int cols = 0, rows = 0;
            doc->GetVisibleSize(cols, rows);
            rules::GameContext& g = doc->Context();
            for (int y = 2; y < rows - 2; ++y) {
                for (int x = 2; x < cols - 2; ++x) {
                    if (!g.SelectHexInfoXY(x, y)) continue;
                    auto& hex = g.Hexes();
                    const int land = hex.GetLandKind();
                    if (land >= 21 || hex.GetRoad() != rules::kNoRoad || hex.GetRiver() != rules::kNoRiver ||
                        hex.GetMarkBits() != 0 || hex.GetCountry() != 6 || g.GetHexSiteIndex() != rules::kNoSiteIndex ||
                        g.GetHexTroopIndex() != rules::kNoTroopIndex || g.GetHexMarks() != 0)
                        continue;
                    const auto nightTile = cell(nightSheet, 32 * land, 0);
                    ASSERT_NE(nightTile, cell(daySheet, 32 * land, 0)) << "the sheets tell day from night";
                    int bx = 0, by = 0;
                    ASSERT_TRUE(doc->HexPlace(mapview::Pack32(x, y), &bx, &by));
                    // The tile's own pixels above the band the next row's hexes cover (colour 0 is
                    // left out: the neighbours show there).
                    const auto drawn = cell(*doc->BackBuffer(), bx, by);
                    int differing = 0;
                    for (std::size_t i = 0; i < 24 * 32; ++i) differing += nightTile[i] != 0 && drawn[i] != nightTile[i];
                    EXPECT_EQ(differing, 0) << "hex " << x << "," << y << " of land kind " << land;
                    return;
                }
            }
            ADD_FAILURE() << "no bare hex in view";
        };
        run.MenuKeys('F', 'N');
        ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
        ASSERT_EQ(rules::ScenarioHeaderCursor(run.Tables()).GetDaytime(), 0) << "a new map's clock is at midnight";
        checkBareHex("a new map");
        run.Modal('F', 'O', [&](ui::Hwnd dlg) {
            run.ClickRow(dlg, "MAP00002.ddm");
            run.ClickItem(dlg, ui::IDOK);
        });
        ASSERT_TRUE(run.Map());
        ASSERT_EQ(rules::ScenarioHeaderCursor(run.Tables()).GetDaytime(), 0) << "the map's game starts at night";
        checkBareHex("an opened map");
        run.Shot("zv6_editor_opened_map");
        run.Import(frame, 7);
        ASSERT_EQ(ui::GetClassName(run.Map()), mapview::kSelMapEditWindowClass);
        checkBareHex("an imported map");
        rules::ScenarioHeaderCursor(run.Tables()).SetDaytime(1);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdRedraw, 0);
        run.Pump();
        checkBareHex("the imported map redrawn with its clock at day");
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

TEST(EditorFrame, AChangedMapAsksBeforeItGoes) {
    EditorRun run;
    run.Run([&](ui::Hwnd frame) {
        run.MenuKeys('F', 'N');
        ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
        run.Retitle("変えた島");
        ASSERT_TRUE(IsMapDocumentModified());

        // Cancel keeps it open; No drops it.
        std::string question;
        run.Modal('F', 'C', [&](ui::Hwnd box) {
            question = core::SjisToUtf8(ui::GetWindowText(box));
            EXPECT_TRUE(ui::GetDlgItem(box, ui::IDNO)) << "Yes, No and Cancel";
            run.ClickItem(box, ui::IDCANCEL);
        });
        EXPECT_EQ(question, "ﾏｯﾌﾟｴﾃﾞｨｯﾄ") << "the editor's question";
        EXPECT_TRUE(run.Map());
        EXPECT_EQ(run.MapTitle(), "変えた島");
        run.Modal('F', 'N', [&](ui::Hwnd box) { run.ClickItem(box, ui::IDNO); });
        ASSERT_TRUE(run.Map()) << "a new map in its place";
        EXPECT_EQ(run.MapTitle(), "");
        EXPECT_FALSE(IsMapDocumentModified());

        // A default map opened in place of the unchanged one: nothing is asked.
        run.Modal('F', 'O', [&](ui::Hwnd dlg) {
            run.ClickRow(dlg, "MAP00001.ddm");
            run.ClickItem(dlg, ui::IDOK);
        });
        ASSERT_TRUE(run.Map());
        EXPECT_NE(core::SjisToUtf8(ui::GetWindowText(run.Map())).find("MAP00001"), std::string::npos);

        // The area information window comes and goes with its command; its menu computes
        // the areas of the map shown.
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdAreaInfo, 0);
        const ui::Hwnd area = GetWindowOfKind(WindowKind::AriaInfo);
        ASSERT_TRUE(area);
        EXPECT_TRUE(ui::IsWindowVisible(area));
        EXPECT_EQ(ui::GetClassName(area), mapview::kMapAreaInfoWindowClass);
        ui::SendMessage(area, ui::WM_COMMAND, mapview::kCmdAreaCompute, 0);
        ui::SendMessage(area, ui::WM_COMMAND, mapview::kCmdAreaBuildings, 0);
        run.Shot("zv6_editor_area_info");
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdAreaInfo, 0);
        EXPECT_FALSE(ui::IsWindowVisible(area));

        // The HQ miniature follows the editor's map: the command brings it up over the map,
        // where a click on its middle reaches it.
        ui::SendMessage(frame, ui::WM_COMMAND, 40043, 0);
        const ui::Hwnd hq = GetWindowOfKind(WindowKind::HqWnd);
        ASSERT_TRUE(hq);
        EXPECT_TRUE(ui::IsWindowVisible(hq));
        EXPECT_EQ(ui::GetParent(hq), GetWindowOfKind(WindowKind::MdiWnd));
        ui::Rect hqRect{};
        ui::GetWindowRect(hq, &hqRect);
        const int hqMiddle = (hqRect.left + hqRect.right) / 2;
        EXPECT_EQ(ui::WindowFromPoint({hqMiddle, (hqRect.top + hqRect.bottom) / 2}), hq)
            << "the HQ window lies under another";
        EXPECT_EQ(ui::WindowFromPoint({hqMiddle, hqRect.top + 6}), hq)
            << "the HQ window's caption lies under another";
        run.Shot("zv6_editor_hq");

        // ｲﾝﾀｰﾈｯﾄ版のﾏｯﾌﾟを開く: a map of the other edition becomes the editor's document.
        run.Import(frame, 1);
        ASSERT_TRUE(IsEditorMapOpen());
        EXPECT_EQ(run.MapTitle(), "輸入");
        int notPlain = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) notPlain += run.LandKindAt(x, y) != 0;
        EXPECT_EQ(notPlain, 0) << "the imported map is all plain land, nothing of the map before";
        EXPECT_FALSE(run.ItemEnabled(frame, kCmdUndo));

        // Leaving the program with a changed map asks too (and Cancel stays).
        run.PaintHex(13, 13);
        run.Modal('F', 'Q', [&](ui::Hwnd quit) {
            EditorRun::Then([&](ui::Hwnd box) { run.ClickItem(box, ui::IDCANCEL); });
            run.ClickItem(quit, ui::IDYES);
        });
        EXPECT_TRUE(ui::IsWindow(frame));
        EXPECT_TRUE(run.Map());
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

// 表示 → マップ情報 in the editor docks the table group at the frame's left below the top strip;
// the editor's map lies right of the docked windows (the group, and the panel column where it
// shows), down to the client area's right and bottom edges, and moves back when the group goes.
// Nothing docked lies over the map, at either size of the screen.
TEST(EditorFrame, TheMapLiesRightOfTheDockedWindows) {
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "1920 x 1080" : "1024 x 768");
        EditorRun run;
        if (large) {
            run.screenWidth = 1920;
            run.screenHeight = 1080;
        }
        run.Run([&](ui::Hwnd frame) {
            run.MenuKeys('F', 'N');
            ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
            testing::MenuProbe probe(run);
            const ui::Hwnd group = GetWindowOfKind(WindowKind::TableGroopWnd);
            const ui::Hwnd column = GetWindowOfKind(WindowKind::PanelManeger);
            ASSERT_TRUE(group && column);
            for (const bool on : {true, false, true, false}) {
                SCOPED_TRACE(on ? "マップ情報 on" : "マップ情報 off");
                ASSERT_TRUE(probe.Choose(frame, 2, kCmdMapInfo));
                ASSERT_EQ(ui::IsWindowVisible(group), on);
                ui::Rect client{};
                ui::GetClientRect(frame, &client);
                int x = 0;
                if (on) {
                    EXPECT_EQ(testing::RectInClient(group, frame), (ui::Rect{0, 22, 202, client.bottom}));
                    x = 202;
                }
                if (ui::IsWindowVisible(column)) {
                    const ui::Rect c = testing::RectInClient(column, frame);
                    EXPECT_EQ(c.left, x);
                    x = c.right;
                }
                EXPECT_EQ(testing::RectInClient(run.Map(), frame), (ui::Rect{x, 22, client.right, client.bottom}));
                if (on) run.Shot(large ? "zv6_editor_map_info_1920" : "zv6_editor_map_info");
            }
            ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
        });
    }
}

// Once the settings say マップ情報 was on (Info=1, which the program writes), a map opened in the
// editor comes with the table group docked and in sight at the frame's left, the panel column
// beside it and the map right of both: new or opened, with or without a stored place of the
// group's own, at either size of the screen.
TEST(EditorFrame, AStoredMapInfoShowsTheDockedTableGroupWithTheMap) {
    struct Case {
        const char* what;
        bool large;
        const char* windows;  // the settings' [Windows] section, "" for none
    };
    const Case cases[] = {{"1024 x 768", false, ""},
                          {"1920 x 1080", true, ""},
                          {"a stored place", false, "[Windows]\r\nTableGroopWnd=0,300,200,202,400,1\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run;
        if (c.large) {
            run.screenWidth = 1920;
            run.screenHeight = 1080;
        }
        std::ofstream(run.dir.Path() + "ZV6WIN.INI", std::ios::binary)
            << "[Environ]\r\nInfo=1\r\n" << c.windows;
        run.Run([&](ui::Hwnd frame) {
            const auto expectDocked = [&] {
                const ui::Hwnd group = GetWindowOfKind(WindowKind::TableGroopWnd);
                const ui::Hwnd column = GetWindowOfKind(WindowKind::PanelManeger);
                ASSERT_TRUE(group && column && run.Map());
                ui::Rect client{};
                ui::GetClientRect(frame, &client);
                ASSERT_TRUE(ui::IsWindowVisible(group));
                EXPECT_EQ(testing::RectInClient(group, frame), (ui::Rect{0, 22, 202, client.bottom}));
                // Nothing lies over it: a point inside it reaches the group or one of its windows.
                ui::Rect g{};
                ui::GetWindowRect(group, &g);
                const ui::Hwnd hit = ui::WindowFromPoint({(g.left + g.right) / 2, (g.top + g.bottom) / 2});
                EXPECT_TRUE(hit == group || ui::IsChild(group, hit)) << "the table group lies under another window";
                int x = 202;
                if (ui::IsWindowVisible(column)) {
                    const ui::Rect col = testing::RectInClient(column, frame);
                    EXPECT_EQ(col.left, 202);
                    x = col.right;
                }
                EXPECT_EQ(testing::RectInClient(run.Map(), frame), (ui::Rect{x, 22, client.right, client.bottom}));
            };
            run.MenuKeys('F', 'N');
            ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
            run.Pump();
            {
                SCOPED_TRACE("新規作成");
                expectDocked();
            }
            run.Modal('F', 'O', [&](ui::Hwnd dlg) {
                run.ClickRow(dlg, "MAP00001.ddm");
                run.ClickItem(dlg, ui::IDOK);
            });
            ASSERT_TRUE(run.Map());
            run.Pump();
            {
                SCOPED_TRACE("開く");
                expectDocked();
            }
            ui::SendMessage(frame, ui::WM_INITMENU, 0, 0);
            EXPECT_TRUE(ui::GetMenuState(ui::GetMenu(frame), static_cast<uint32_t>(kCmdMapInfo), ui::MF_BYCOMMAND) &
                        ui::MF_CHECKED);
            ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
        });
    }
}

// With the HQ panel ticked in パネル管理 the HQ window is the column's first panel; lent to the
// editor's map, it leaves the column, which closes up as it does with the panel unticked: the
// unit panel at its top, nothing empty above it.
TEST(EditorFrame, TheColumnClosesUpOverTheHqWindowLentToTheMap) {
    for (const int paneConf : {63, 62}) {
        SCOPED_TRACE("PaneConf=" + std::to_string(paneConf));
        EditorRun run;
        std::ofstream(run.dir.Path() + "ZV6WIN.INI", std::ios::binary)
            << "[Environ]\r\nPaneConf=" << paneConf << "\r\nDispPanel=1\r\n";
        run.Run([&](ui::Hwnd frame) {
            run.MenuKeys('F', 'N');
            ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
            run.Pump();
            const ui::Hwnd column = GetWindowOfKind(WindowKind::PanelManeger);
            const ui::Hwnd hq = GetWindowOfKind(WindowKind::HqWnd);
            const ui::Hwnd unit = GetWindowOfKind(WindowKind::UnitSinpleInfo);
            ASSERT_TRUE(column && hq && unit);
            ASSERT_TRUE(ui::IsWindowVisible(column));
            EXPECT_EQ(ui::GetParent(hq), GetWindowOfKind(WindowKind::MdiWnd)) << "lent to the map";
            ASSERT_EQ(ui::GetParent(unit), column);
            EXPECT_TRUE(ui::IsWindowVisible(unit));
            EXPECT_EQ(testing::RectInClient(unit, column).top, 0) << "room left above the unit panel";
            if (paneConf == 63) run.Shot("zv6_editor_column_hq_ticked");
            ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
        });
    }
}

// Laying the docked windows out again (マップ情報 on and off, the frame sized again) moves the
// editor's map beside them but leaves it where it was among the MDI client's other windows: the
// HQ miniature shown over it stays over it.
TEST(EditorFrame, LayingTheDockedWindowsOutAgainKeepsTheMapsPlaceInTheStack) {
    EditorRun run;
    run.Run([&](ui::Hwnd frame) {
        run.MenuKeys('F', 'N');
        ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdHqWindow, 0);
        run.Pump();
        const ui::Hwnd hq = GetWindowOfKind(WindowKind::HqWnd);
        const ui::Hwnd client = GetWindowOfKind(WindowKind::MdiWnd);
        const ui::Hwnd group = GetWindowOfKind(WindowKind::TableGroopWnd);
        ASSERT_TRUE(hq && client && group);
        ASSERT_TRUE(ui::IsWindowVisible(hq));
        ASSERT_EQ(ui::GetParent(hq), client);
        ASSERT_EQ(ui::GetParent(run.Map()), client);
        // The client's windows top first, without the docked ones, which the layout raises.
        const ui::Hwnd column = GetWindowOfKind(WindowKind::PanelManeger);
        const auto stack = [&] {
            std::vector<ui::Hwnd> order = ui::WindowManager::Current()->GetChildren(client);
            std::erase_if(order, [&](ui::Hwnd h) { return h == group || h == column; });
            return order;
        };
        const auto place = [](const std::vector<ui::Hwnd>& order, ui::Hwnd h) {
            return std::find(order.begin(), order.end(), h) - order.begin();
        };
        const std::vector<ui::Hwnd> before = stack();
        ASSERT_LT(place(before, hq), place(before, run.Map())) << "the miniature lies over the map";
        const ui::Rect mapBefore = testing::RectInClient(run.Map(), frame);
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "マップ情報 on" : "マップ情報 off");
            ui::SendMessage(frame, ui::WM_COMMAND, kCmdMapInfo, 0);
            run.Pump();
            ASSERT_EQ(ui::IsWindowVisible(group), on);
            if (on) EXPECT_NE(testing::RectInClient(run.Map(), frame), mapBefore) << "the map was laid out";
            EXPECT_EQ(stack(), before) << "hq " << place(stack(), hq) << " map " << place(stack(), run.Map())
                                       << " bar " << place(stack(), GetToolBarWindow());
        }
        ui::Rect fc{};
        ui::GetClientRect(frame, &fc);
        ui::SendMessage(frame, ui::WM_SIZE, ui::SIZE_RESTORED,
                        static_cast<ui::LParam>((fc.Height() << 16) | fc.Width()));
        run.Pump();
        EXPECT_EQ(stack(), before) << "after the frame's own layout";
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

// The "Windows" value of MapWnd in the run's settings file, or "" without one.
std::string StoredMapPlace(const ProgramRun& run) {
    std::ifstream in(std::filesystem::path(run.dir.Path()) / "ZV6WIN.INI", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("MapWnd=", 0) == 0) return line.substr(7);
    }
    return "";
}

// A stored place of the editor's map that is off the screen, negative or of no size (a file
// edited by hand, or written on a larger screen) brings the map up on the screen all the same,
// and the place it has when it closes goes back into the file: "0,left,top,width,height,0" in
// the MDI client's coordinates (the document hides the map before it goes). A run that never
// opens the editor's map leaves the stored place as it was.
TEST(EditorFrame, AStoredPlaceOffTheScreenIsFittedAndTheMapsPlaceGoesBackWhenItCloses) {
    const struct {
        const char* stored;
        bool large;
    } cases[] = {
        {"0,-30000,-30000,-50,-50,1", false},
        {"0,10,10,0,0,1", false},
        {"0,5000,5000,640,480,1", false},
        {"0,-30000,-30000,-50,-50,1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.large ? " at 1920 x 1080" : " at 1024 x 768"));
        for (const bool open : {true, false}) {
            EditorRun run;
            if (c.large) {
                run.screenWidth = 1920;
                run.screenHeight = 1080;
            }
            std::ofstream(std::filesystem::path(run.dir.Path()) / "ZV6WIN.INI", std::ios::binary)
                << "[Windows]\r\nMapWnd=" << c.stored << "\r\n";
            ui::Rect placed{};
            run.Run([&](ui::Hwnd frame) {
                if (open) {
                    // The editor's own map window (an imported map's) keeps a place.
                    run.Import(frame, 7);
                    ASSERT_TRUE(run.PumpUntil([&] { return bool(run.Map()); }, 10));
                    ASSERT_EQ(ui::GetClassName(run.Map()), "SelMapEditWindow");
                    const ui::Hwnd client = ui::GetParent(run.Map());
                    ui::Rect area{};
                    ui::GetClientRect(client, &area);
                    placed = testing::RectInClient(run.Map(), client);
                    EXPECT_TRUE(ui::IsWindowVisible(run.Map()));
                    EXPECT_GT(placed.Width(), 0);
                    EXPECT_GT(placed.Height(), 0);
                    EXPECT_GE(placed.left, 0);
                    EXPECT_GE(placed.top, 0);
                    EXPECT_LE(placed.right, area.right);
                    EXPECT_LE(placed.bottom, area.bottom);
                }
                ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
            });
            if (!open) {
                EXPECT_EQ(StoredMapPlace(run), c.stored) << "a run without the editor's map";
                continue;
            }
            char expected[64];
            std::snprintf(expected, sizeof expected, "0,%d,%d,%d,%d,0", placed.left, placed.top,
                          placed.Width(), placed.Height());
            EXPECT_EQ(StoredMapPlace(run), expected);
        }
    }
}

}  // namespace
}  // namespace zv::shell
