/*
 * Holds the frame's command table, builds the frame's menu bars from it and carries its commands
 * out. Each CommandRow gives an id its item text, a route (run by the frame, handed to an
 * installed handler, toggling a window kind, or forwarded to the map window) and the kind of check
 * mark its item carries. Handlers installed into the current FrameSession through
 * SetFrameCommandHandler come before the table: HandleFrameCommand and IsFrameCommandAvailable ask
 * the session first and fall back to the row. UpdateFrameMenuItems walks the bar to grey items and
 * set window marks, then takes the game map's marks from the map view itself.
 */
#include "shell/game/FrameMenus.h"

#include <algorithm>
#include <cstdio>

#include "framework/ProcessState.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/files/CsvExport.h"
#include "rules/records/MapCursors.h"
#include "shell/MessageTypes.h"
#include "shell/Settings.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameSession.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/ShellOpen.h"
#include "shell/game/WindowClasses.h"
#include "simulation/Simulation.h"

namespace zv::shell {

namespace {

// What GetMenuItemID answers for a pop-up or a position without an item.
constexpr uint32_t kNoMenuItemId = 0xFFFFFFFFu;

using ui::MenuCommand;
using ui::MenuPopup;
using ui::MenuSeparator;

// The installed session's command of `id`; null when none is installed.
const FrameCommand* InstalledCommand(int id) {
    // With no session there are no installed commands, so every id falls back to its table row.
    const FrameSession* session = CurrentFrameSession();
    if (session == nullptr) return nullptr;
    const auto it = session->commands.find(id);
    return it != session->commands.end() ? &it->second : nullptr;
}

// MapInfo and PanelManager toggles do nothing unless this holds, since both windows only make
// sense beside a shown map.
bool MapVisible() {
    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    return map && ui::IsWindowVisible(map);
}

// Busy bit 0 keeps the clock from stepping while the player answers a box or a dialog.
template <typename Fn>
auto Busy(Fn&& fn) {
    // The simulation is looked up again in the destructor rather than kept, so the bit is cleared
    // on whichever simulation exists when fn returns or throws, and on none if the dialog removed
    // it.
    if (sim::Simulation* s = CurrentSimulation()) s->SetBusyBit(sim::kBusyDialog, 1);
    struct Clear {
        ~Clear() {
            if (sim::Simulation* s = CurrentSimulation()) s->SetBusyBit(sim::kBusyDialog, 0);
        }
    } clear;
    return fn();
}

// Works by command id on the frame's current bar, so the same id is marked wherever it sits in
// that bar.
void CheckItem(ui::Hwnd frame, int command, bool on) {
    ui::CheckMenuItem(ui::GetMenu(frame), static_cast<uint32_t>(command),
                      ui::MF_BYCOMMAND | (on ? ui::MF_CHECKED : ui::MF_UNCHECKED));
}

// Radio-style marking over a contiguous id range: with first=kCmdStyleMap, last=kCmdStyleGreen and
// chosen=kCmdStyleBoard, only the board item ends up checked and the other three are unchecked.
void CheckOneOf(ui::Hwnd frame, int first, int last, int chosen) {
    for (int id = first; id <= last; ++id) CheckItem(frame, id, id == chosen);
}

// Only a stored 1 turns off; any other value (0, or anything unexpected) turns on. Returns the new
// value so an Option row can set its mark from it.
int Flip(int (*get)(), int (*put)(int)) {
    const int v = get() == 1 ? 0 : 1;
    put(v);
    return v;
}

// Adapts the CSV export's questions to message boxes owned by `owner`, converting the UTF-8 texts
// to Shift-JIS for the box. Confirm is true only for OK; Cancel or closing the box answers false.
class BoxPrompt : public rules::CsvExportPrompt {
  public:
    explicit BoxPrompt(ui::Hwnd owner) : owner_(owner) {}
    bool Confirm(const std::string& caption, const std::string& text) override {
        return ui::MessageBox(owner_, core::Utf8ToSjis(text), core::Utf8ToSjis(caption), ui::MB_OKCANCEL) == ui::IDOK;
    }
    void Notify(const std::string& caption, const std::string& text) override {
        ui::MessageBox(owner_, core::Utf8ToSjis(text), core::Utf8ToSjis(caption), ui::MB_OK);
    }

  private:
    ui::Hwnd owner_;
};

// Does nothing without tables. The export runs under the busy bit, so the clock does not step
// while its boxes wait for the player.
void ExportCsv(ui::Hwnd frame, rules::CsvExportTable table) {
    GameWorld* w = CurrentGameWorld();
    if (!w || !w->tables) return;
    BoxPrompt prompt(frame);
    Busy([&] { return rules::ExportRuleTableCsv(*w->tables, table, fw::GetProgramDirectory(), prompt); });
}

// Tells the player that the help did not open, and which file to open by hand.
void ShowHelpNotOpened(ui::Hwnd frame, const std::string& page, const ShellOpenResult& opened) {
    // The opener's own error text follows the first line, so the player sees why the page did not
    // open.
    std::string text = "説明を開けませんでした。\n" + opened.error;
    // Nothing here opens the page: the player can still open it by hand.
    if (opened.code == SE_ERR_NOASSOC)
        text += "\n\nブラウザで次のファイルを開いてください:\n" + core::ShownPath(page);
    // Over whatever window of the program the player is in when the verdict comes.
    const ui::Hwnd active = ui::GetActiveWindow();
    // The active window owns the box only when it is a top-level window (its root ancestor is
    // itself); otherwise the frame does.
    const ui::Hwnd owner = active && ui::GetAncestor(active, ui::GA_ROOT) == active ? active : frame;
    ui::MessageBox(owner, core::Utf8ToSjis(text), core::Utf8ToSjis(kGameTitleUtf8), ui::MB_OK | ui::MB_ICONWARNING);
}

void OpenHelp(ui::Hwnd frame) {
    // The help page lies under the program directory, as help\index.htm.
    const std::string page = std::string(fw::GetProgramDirectory()) + "\\help\\index.htm";
    // The opener's verdict can take seconds: the program goes on, and a late failure is told.
    const ShellOpenResult opened =
        ShellExecute(frame, "open", page, nullptr, nullptr, ui::SW_SHOWNORMAL,
                     [frame, page](const ShellOpenResult& late) { ShowHelpNotOpened(frame, page, late); });
    // ShellExecute codes of 32 and below mean failure; this reports a failure known at once, while
    // the callback reports one that comes later.
    if (opened.code <= 32) ShowHelpNotOpened(frame, page, opened);
}

// Turning BGM off closes the music at once. Turning it on stores the setting before playing, since
// PlayMusicFile does nothing while BGM is 0; the tune is chosen by the player's country's Flag64
// value, e.g. 7 gives "BGM07.MID". With no tables, no selectable country, or a value outside
// 1..10, BGM stays on but nothing plays.
void ToggleMusic(ui::Hwnd frame) {
    if (GetBgm() == 1) {
        PutBgm(0);
        msg::MusicControl::Send(frame, kMusicClose, nullptr);
        return;
    }
    PutBgm(1);
    GameWorld* w = CurrentGameWorld();
    if (!w || !w->tables) return;
    rules::CountryCursor country(*w->tables);
    if (!country.Select(fw::GetPlayerCountry())) return;
    const int number = country.GetFlag64();
    if (number < 1 || number > 10) return;
    char name[16];
    // The value is at most 10, so the name always has two digits and fits the buffer with room to
    // spare.
    std::snprintf(name, sizeof(name), "BGM%02d.MID", number);
    PlayMusicFile(name);
}

// How a command runs, and the check mark its item carries.
enum class Route : std::uint8_t {
    Own,         // the frame carries it out (the row's run)
    HandedOver,  // another part of the program installs its handler; greyed until then
    Toggle,      // shows or hides the row's window kind
    Forward,     // the map window carries it out
};
// OneOf and MapAnswer marks are set by RunForward, Option marks by HandleFrameCommand after the
// row runs, Window marks by ToggleKind and again by UpdateItems.
enum class Check : std::uint8_t {
    None,
    Window,     // on while its window is visible
    Option,     // on while the option the command flips is on
    OneOf,      // the one chosen of the items first..last
    MapAnswer,  // what the map window answers
};

// FindCommand returns the first row with an id, so each id appears in the table once; the menus
// pick rows by id, not by position.
struct CommandRow {
    FrameCommandId id;
    const char* text;  // the item's text; a menu may name it otherwise
    Route route;
    Check check;
    // Rows that are not toggles carry FrameWnd here as filler; only Toggle rows read it.
    WindowKind kind;     // Toggle: the window
    bool needsDocument;  // one of the document's items, greyed while no document is open
    // Rows outside a OneOf group carry their own id in both fields (Forward rows carry empty ids),
    // and only OneOf marking reads them.
    FrameCommandId first, last;  // OneOf: the group
    // Own: carries the command out; for an Option row, returns whether the option is now on.
    int (*run)(ui::Hwnd frame);
};

// These builders fill every field, unused ones with filler, so each table row is a complete
// constant expression.
constexpr CommandRow Own(FrameCommandId id, const char* text, int (*run)(ui::Hwnd)) {
    return {id, text, Route::Own, Check::None, WindowKind::FrameWnd, false, id, id, run};
}
constexpr CommandRow OwnOption(FrameCommandId id, const char* text, int (*run)(ui::Hwnd)) {
    return {id, text, Route::Own, Check::Option, WindowKind::FrameWnd, false, id, id, run};
}
// The null run is never called: HandleFrameCommand returns before reaching it when no handler is
// installed.
constexpr CommandRow HandedOver(FrameCommandId id, const char* text, bool needsDocument = false) {
    return {id, text, Route::HandedOver, Check::None, WindowKind::FrameWnd, needsDocument, id, id, nullptr};
}
constexpr CommandRow Toggle(FrameCommandId id, const char* text, WindowKind kind, bool needsDocument = false) {
    return {id, text, Route::Toggle, Check::Window, kind, needsDocument, id, id, nullptr};
}
// A toggle whose item carries no mark.
constexpr CommandRow ToggleUnmarked(FrameCommandId id, const char* text, WindowKind kind) {
    return {id, text, Route::Toggle, Check::None, kind, false, id, id, nullptr};
}
// first and last matter only with Check::OneOf; every other forwarded row leaves them empty.
constexpr CommandRow Forward(FrameCommandId id, const char* text, Check check = Check::None, FrameCommandId first = {},
                             FrameCommandId last = {}) {
    return {id, text, Route::Forward, check, WindowKind::FrameWnd, false, first, last, nullptr};
}

// Answers 0, which the export rows ignore because they carry no option mark.
template <rules::CsvExportTable table>
int Export(ui::Hwnd frame) {
    ExportCsv(frame, table);
    return 0;
}
// An export command: its id and its text are those of the export's menu.
template <rules::CsvExportTable table>
constexpr CommandRow CsvRow() {
    // The row takes its id and text from the export's own menu item, so the command and its text
    // match the export that runs.
    const rules::CsvExportMenuItem& item = rules::GetCsvExportMenuItem(table);
    return Own(static_cast<FrameCommandId>(item.id), item.text, Export<table>);
}
// Fits Flip to a row's run signature; the frame is not used.
template <int (*get)(), int (*put)(int)>
int FlipOption(ui::Hwnd) {
    return Flip(get, put);
}

// Returns 0 because MDI arrangement rows carry no mark.
int MdiCommand(uint32_t msg, ui::WParam how) {
    ui::SendMessage(GetWindowOfKind(WindowKind::MdiWnd), msg, how, 0);
    return 0;
}

// Lets an item be accepted and marked handled while doing nothing.
int Nothing(ui::Hwnd) { return 0; }

// Short names for the map rows: kRoutes items take their mark from the map window's answer, kStyle
// items form exclusive groups.
constexpr Check kRoutes = Check::MapAnswer;
constexpr Check kStyle = Check::OneOf;

// One row per command the frame knows; ids absent from it (the overview styles, Ctrl+N) reach
// HandleFrameCommand as unhandled unless a handler is installed for them.
const CommandRow kFrameCommands[] = {
    // File.
    HandedOver(kCmdCorpsEditor, "部隊編成作成(&T)..."),
    HandedOver(kCmdNewMap, "新規作成(&N)"),
    HandedOver(kCmdOpenMap, "開く(&O)..."),
    HandedOver(kCmdImportMap, "ｲﾝﾀｰﾈｯﾄ版のﾏｯﾌﾟを開く"),
    HandedOver(kCmdCloseMapDocument, "閉じる(&C)", true),
    HandedOver(kCmdOverwriteMap, "上書き保存(&S)", true),
    HandedOver(kCmdSaveMapAs, "名前を付けて保存(&A)...", true),
    HandedOver(kCmdReturnToTitle, "タイトルに戻る"),
    HandedOver(kCmdSaveGame, "セーブ"),
    Own(kCmdQuit, "ゲーム終了(&Q)",
        [](ui::Hwnd frame) {
            // The close goes through the frame's own WM_CLOSE handling, which decides whether the
            // program really ends.
            return static_cast<int>(ui::SendMessage(frame, ui::WM_CLOSE, 0, 0));
        }),
    // Edit.
    HandedOver(kCmdUndo, "やり直し(&U)"),
    HandedOver(kCmdRedo, "元に戻す(&R)"),
    HandedOver(kCmdMapSettings, "マップ設定(&S)..."),
    HandedOver(kCmdMapCheck, "マップチェック(&M)"),
    HandedOver(kCmdDeleteMapTroops, "ﾌｧｲﾙ内部隊データ削除"),
    // The windows.
    Toggle(kCmdSelToolCheck, "ツールパレット", WindowKind::SelToolWnd, true),
    Toggle(kCmdTerToolCheck, "地形パレット", WindowKind::TerToolWnd, true),
    Toggle(kCmdHqWindow, "ＨＱ画面", WindowKind::HqWnd, true),
    Toggle(kCmdLandBaseInfo, "地形基本情報", WindowKind::LandBaseInfoWnd, true),
    Toggle(kCmdMapInfo, "マップ情報", WindowKind::TableGroopWnd, true),
    Toggle(kCmdAreaInfo, "マップエリア別情報", WindowKind::AriaInfo, true),
    Toggle(kCmdCampInfo, "陣営情報", WindowKind::CampInfoWnd),
    Toggle(kCmdSiteList, "建物数一覧", WindowKind::SiteListWnd),
    Toggle(kCmdTroopNumList, "部隊数一覧", WindowKind::TroopNumListWnd),
    Toggle(kCmdTroopList, "部隊一覧", WindowKind::TroopListWnd),
    Toggle(kCmdUnitKindList, "兵器種類表", WindowKind::UnitKindListWnd),
    Toggle(kCmdLandList, "地形一覧", WindowKind::LandListWnd),
    Toggle(kCmdUnitList, "兵器一覧", WindowKind::UnitListWnd),
    ToggleUnmarked(kCmdPanelManager, "パネル管理", WindowKind::PanelManeger),
    Toggle(kCmdNews, "ニュース", WindowKind::NewsWnd),
    Toggle(kCmdResult, "結果", WindowKind::ResultWnd),
    Toggle(kCmdTreeView, "ツリー表示", WindowKind::TreeViewWnd),
    Toggle(kCmdTreeView2, "ツリー表示2", WindowKind::TreeViewWnd2),
    Toggle(kCmdTroopListView, "部隊リスト表示", WindowKind::TroopListView),
    Toggle(kCmdGraspMap, "把握ﾏｯﾌﾟ", WindowKind::NowGraspWnd),
    // The map.
    Forward(kCmdHex16, "16×16", Check::OneOf, kCmdHex16, kCmdHex32),
    Forward(kCmdHex32, "32×32", Check::OneOf, kCmdHex16, kCmdHex32),
    Forward(kCmdMapSize, "地図サイズ切り替え"),
    Forward(kCmdHexFrame, "ヘックス枠", kRoutes),
    Forward(kCmdStyleMap, "地図", kStyle, kCmdStyleMap, kCmdStyleGreen),
    Forward(kCmdStyleWhite, "白地図", kStyle, kCmdStyleMap, kCmdStyleGreen),
    Forward(kCmdStyleBoard, "ボード版風", kStyle, kCmdStyleMap, kCmdStyleGreen),
    Forward(kCmdStyleGreen, "ｸﾞﾘｰﾝﾃﾞｨｽﾌﾟﾚｲ風", kStyle, kCmdStyleMap, kCmdStyleGreen),
    Forward(kCmdRouteAir, "航空機移動経路", kRoutes),
    Forward(kCmdRouteHeli, "ヘリ移動経路", kRoutes),
    Forward(kCmdRouteGround, "地上移動経路", kRoutes),
    Forward(kCmdRouteShip, "艦船移動経路", kRoutes),
    Forward(kCmdRouteDisplay, "移動経路表示"),
    Forward(kCmdCaptionNone, "部隊情報表示なし", kStyle, kCmdCaptionNone, kCmdCaptionArrival),
    Forward(kCmdCaptionName, "部隊名表示", kStyle, kCmdCaptionNone, kCmdCaptionArrival),
    Forward(kCmdCaptionState, "状態表示", kStyle, kCmdCaptionNone, kCmdCaptionArrival),
    Forward(kCmdCaptionContents, "部隊内容表示", kStyle, kCmdCaptionNone, kCmdCaptionArrival),
    Forward(kCmdCaptionArrival, "到着時刻", kStyle, kCmdCaptionNone, kCmdCaptionArrival),
    Forward(kCmdCycleTroopDisplay, "部隊情報表示切り替え"),
    Forward(kCmdRadarRange, "レーダー範囲表示", kRoutes),
    Forward(kCmdNewsContents, "ニュース内容表示", kRoutes),
    Forward(kCmdSupplyRoutes, "補給路表示", kRoutes),
    Forward(kCmdMapOption71, "", kRoutes),
    Forward(kCmdGraspSize, "把握地図サイズ切り替え"),
    Forward(kCmdRedraw, "再描画\tCtrl+F5"),
    // Development.
    Own(kCmdCascade, "重ねて表示",
        [](ui::Hwnd) { return MdiCommand(ui::WM_MDICASCADE, ui::MDITILE_SKIPDISABLED); }),
    Own(kCmdTileVertical, "並べて表示(縦)", [](ui::Hwnd) { return MdiCommand(ui::WM_MDITILE, ui::MDITILE_VERTICAL); }),
    Own(kCmdTileHorizontal, "並べて表示(横)",
        [](ui::Hwnd) { return MdiCommand(ui::WM_MDITILE, ui::MDITILE_HORIZONTAL); }),
    HandedOver(kCmdMapChooser, "マップ選択ウインドウ"),
    HandedOver(kCmdLoadMap, "マップを読み込む..."),
    HandedOver(kCmdWriteMap, "マップを書き出す..."),
    CsvRow<rules::CsvExportTable::LandKind>(),
    CsvRow<rules::CsvExportTable::SiteKind>(),
    CsvRow<rules::CsvExportTable::UnitKind>(),
    CsvRow<rules::CsvExportTable::WeaponKd>(),
    CsvRow<rules::CsvExportTable::MvcostKd>(),
    CsvRow<rules::CsvExportTable::UnitInfo>(),
    CsvRow<rules::CsvExportTable::ActionKd>(),
    CsvRow<rules::CsvExportTable::DefencKd>(),
    HandedOver(kCmdTitleScreen, "タイトル画面"),
    HandedOver(kCmdPlacement, "部隊配置"),
    HandedOver(kCmdDebugCheck, "デバッグチェック"),
    HandedOver(kCmdAlliance, "同盟"),
    HandedOver(kCmdNetReturnToTitle, "タイトルに戻る(ネットワーク)"),
    HandedOver(kCmdNetSaveGame, "セーブ(ネットワーク)"),
    Own(kCmdThinkEnd, "思考終了通知",
        [](ui::Hwnd) {
            // Without a simulation the notice is dropped.
            if (sim::Simulation* s = CurrentSimulation()) s->NotifyExecuteThinkEnd();
            return 0;
        }),
    // Items that do nothing.
    Own(kCmdNothing, "(なし)", Nothing),
    Own(kCmdNothing2, "(なし)", Nothing),
    Own(kCmdTest, "テスト", Nothing),
    // Fight display and sound.
    OwnOption(kCmdFightMine, "自国", FlipOption<GetFightMine, PutFightMine>),
    OwnOption(kCmdFightOther, "他国", FlipOption<GetFightOther, PutFightOther>),
    OwnOption(kCmdFightSimple, "簡易表示", FlipOption<GetFightSimple, PutFightSimple>),
    OwnOption(kCmdBgm, "BGM",
              [](ui::Hwnd frame) {
                  // The mark follows the stored BGM setting, so it stays on even when no tune
                  // could be started.
                  ToggleMusic(frame);
                  return GetBgm() == 1 ? 1 : 0;
              }),
    OwnOption(kCmdSound, "効果音", FlipOption<GetSound, PutSound>),
    // Help.
    Own(kCmdAbout, "この製品について",
        [](ui::Hwnd frame) {
            // The version dialog runs with the clock held; its answer is returned but ignored, as
            // the row has no option mark.
            return static_cast<int>(Busy([&] { return ShowVersionDialog(frame); }));
        }),
    Own(kCmdHelp, "説明",
        [](ui::Hwnd frame) {
            OpenHelp(frame);
            return 0;
        }),
};

// Linear search over the table; nullptr for ids with no row.
const CommandRow* FindCommand(int id) {
    for (const CommandRow& row : kFrameCommands) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// A menu item of the table: its text, or the one this menu gives it.
ui::MenuItemTemplate Item(FrameCommandId id, const char* text = nullptr) {
    // The text comes from the caller if given, else from the row, else is empty for an id with no
    // row.
    const CommandRow* row = FindCommand(id);
    return MenuCommand(id, text ? text : row ? row->text : "");
}

// The mark is read after the toggle from the window's actual visibility, so it stays true even if
// the window could not be shown.
void ToggleKind(ui::Hwnd frame, const CommandRow& row) {
    ToggleWindowOfKind(frame, row.kind);
    CheckMenuByWindowVisible(GetWindowOfKind(row.kind), row.id);
}

// Camp, site and troop-number windows are sent a refresh and then toggled by the common path
// below. The HQ window is sent its view message first, but only while it is visible at that
// moment. MapInfo, PanelManager and GraspMap return early after recording the docked layout;
// PanelManager sets no mark, and GraspMap also passes the command to the map window.
ui::LResult RunToggle(ui::Hwnd frame, const CommandRow& row, ui::WParam w, ui::LParam l) {
    switch (row.id) {
        case kCmdCampInfo:
            msg::CampInfoRefresh::Send(GetWindowOfKind(WindowKind::CampInfoWnd));
            break;
        case kCmdSiteList:
            msg::SiteInfoRefresh::Send(GetWindowOfKind(WindowKind::SiteListWnd));
            break;
        case kCmdTroopNumList:
            msg::TroopNumRefresh::Send(GetWindowOfKind(WindowKind::TroopNumListWnd));
            break;
        case kCmdHqWindow: {
            const ui::Hwnd hq = GetWindowOfKind(WindowKind::HqWnd);
            if (hq && ui::IsWindowVisible(hq)) {
                const std::int16_t hex[2] = {0, 0};
                msg::HqViewRect::Send(hq, 1, hex);
            }
            break;
        }
        case kCmdMapInfo:
            if (!MapVisible()) return 1;
            ToggleKind(frame, row);
            RememberDockedWindows(frame);
            return 1;
        case kCmdPanelManager:
            if (!MapVisible()) return 1;
            ToggleWindowOfKind(frame, row.kind);
            RememberDockedWindows(frame);
            return 1;
        case kCmdGraspMap:
            ToggleKind(frame, row);
            ForwardToMapWindow(frame, ui::WM_COMMAND, w, l);
            RememberDockedWindows(frame);
            return 1;
        default:
            break;
    }
    ToggleKind(frame, row);
    return 1;
}

// Redraw sends the map a rebuild instead of the command and rebuilds the overview too. Otherwise a
// OneOf group is marked before forwarding, whatever the map answers, while a MapAnswer item is
// checked exactly when the map's reply is non-zero. The frame always answers 1 and does not pass
// the map's reply on.
ui::LResult RunForward(ui::Hwnd frame, const CommandRow& row, ui::WParam w, ui::LParam l) {
    if (row.id == kCmdRedraw) {
        ForwardToMapWindow(frame, WM_MAP_REBUILD, w, l);
        if (const ui::Hwnd g = GetWindowOfKind(WindowKind::NowGraspWnd); g) {
            msg::GraspRebuild::Send(g);
        }
        return 1;
    }
    if (row.check == Check::OneOf) CheckOneOf(frame, row.first, row.last, row.id);
    const ui::LResult r = ForwardToMapWindow(frame, ui::WM_COMMAND, w, l);
    if (row.check == Check::MapAnswer) CheckItem(frame, row.id, r != 0);
    if (row.id == kCmdGraspSize) RememberDockedWindows(frame);
    return 1;
}

// The popups shared by several bars are built by lambdas, so each bar gets its own copy of the
// item list.
void RegisterMenuTables() {
    const auto fileEditor = [] {
        return MenuPopup("ﾌｧｲﾙ(&F)", {Item(kCmdNewMap), Item(kCmdOpenMap), Item(kCmdImportMap),
                                       Item(kCmdCloseMapDocument), MenuSeparator(), Item(kCmdOverwriteMap), Item(kCmdSaveMapAs),
                                       MenuSeparator(), Item(kCmdCorpsEditor), MenuSeparator(),
                                       Item(kCmdQuit, "マップエディタ終了(&Q)")});
    };
    const auto edit = [] {
        return MenuPopup("編集(&E)", {Item(kCmdUndo), Item(kCmdRedo), MenuSeparator(), Item(kCmdMapSettings),
                                      Item(kCmdMapCheck), MenuSeparator(), Item(kCmdDeleteMapTroops)});
    };
    const auto mapEditor = [] {
        return MenuPopup("地図(&M)", {Item(kCmdHex16), Item(kCmdHex32), MenuSeparator(), Item(kCmdHexFrame),
                                      MenuSeparator(), Item(kCmdStyleMap), Item(kCmdStyleWhite), Item(kCmdStyleBoard),
                                      Item(kCmdStyleGreen), MenuSeparator(), Item(kCmdRouteAir), Item(kCmdRouteHeli),
                                      Item(kCmdRouteGround), Item(kCmdRouteShip), MenuSeparator(),
                                      Item(kCmdCaptionNone), Item(kCmdCaptionName), Item(kCmdCaptionState),
                                      Item(kCmdCaptionContents), Item(kCmdCaptionArrival), MenuSeparator(),
                                      Item(kCmdRadarRange), Item(kCmdNewsContents), Item(kCmdSupplyRoutes),
                                      MenuSeparator(), Item(kCmdRedraw)});
    };
    // In this bar and the game bar the third item is the map popup, which UpdateFrameMenuItems
    // greys outside document mode.
    ui::MenuRegistry::Global().Add(ui::MenuTemplate{
        kMenuMapEditor,
        {fileEditor(), edit(),
         MenuPopup("表示(&L)", {Item(kCmdSelToolCheck), Item(kCmdTerToolCheck), Item(kCmdHqWindow),
                                Item(kCmdLandBaseInfo), Item(kCmdMapInfo), Item(kCmdAreaInfo),
                                Item(kCmdUnitKindList), Item(kCmdLandList), Item(kCmdUnitList)}),
         mapEditor(), MenuPopup("ヘルプ", {Item(kCmdAbout), Item(kCmdHelp)})}});

    // The game bar shares rows with the editor bar but gives them its own selection; the overview
    // toggle and its size sit under the map popup.
    ui::MenuRegistry::Global().Add(ui::MenuTemplate{
        kMenuGame,
        {MenuPopup("ﾌｧｲﾙ(&F)", {Item(kCmdReturnToTitle), Item(kCmdNewMap), Item(kCmdOpenMap), Item(kCmdCloseMapDocument),
                                MenuSeparator(), Item(kCmdOverwriteMap), Item(kCmdSaveMapAs), MenuSeparator(),
                                Item(kCmdSaveGame), Item(kCmdCorpsEditor), MenuSeparator(), Item(kCmdQuit)}),
         MenuPopup("表示(&L)", {Item(kCmdPanelManager), Item(kCmdMapInfo), Item(kCmdUnitKindList),
                                Item(kCmdLandList), Item(kCmdUnitList), Item(kCmdNews)}),
         MenuPopup("地図(&M)", {Item(kCmdMapSize), MenuSeparator(), Item(kCmdHexFrame), MenuSeparator(),
                                Item(kCmdStyleMap), Item(kCmdStyleWhite), Item(kCmdStyleBoard), Item(kCmdStyleGreen),
                                MenuSeparator(), Item(kCmdRouteDisplay), MenuSeparator(),
                                Item(kCmdCycleTroopDisplay), MenuSeparator(), Item(kCmdSupplyRoutes),
                                MenuSeparator(), Item(kCmdGraspMap), Item(kCmdGraspSize), MenuSeparator(),
                                Item(kCmdRedraw)}),
         MenuPopup("ヘルプ", {Item(kCmdAbout)})}});

    // The fight-display and sound lists appear in the system bar, their own two small bars and the
    // development bar.
    const auto fight = [] {
        return std::vector<ui::MenuItemTemplate>{Item(kCmdFightMine), Item(kCmdFightOther), Item(kCmdFightSimple)};
    };
    const auto sound = [] { return std::vector<ui::MenuItemTemplate>{Item(kCmdBgm), Item(kCmdSound)}; };
    ui::MenuRegistry::Global().Add(ui::MenuTemplate{
        kMenuSystem,
        {MenuPopup("システム", {Item(kCmdAlliance), MenuPopup("戦闘表示", fight()), MenuPopup("サウンド", sound()),
                                Item(kCmdSaveGame, "ゲーム保存"), Item(kCmdReturnToTitle),
                                Item(kCmdAbout, "バージョン情報"), MenuSeparator(), Item(kCmdQuit, "ゲーム終了")})}});
    ui::MenuRegistry::Global().Add(ui::MenuTemplate{kMenuFightDisplay, {MenuPopup("戦闘表示", fight())}});
    ui::MenuRegistry::Global().Add(ui::MenuTemplate{kMenuSound, {MenuPopup("サウンド", sound())}});

    // The development bar: the editor's menus with every further command the frame knows.
    ui::MenuItemTemplate file = fileEditor();
    // The development bar's file popup is the editor's plus two further items, appended to this
    // copy only.
    file.popup.push_back(Item(kCmdTest));
    file.popup.push_back(Item(kCmdDeleteMapTroops));
    ui::MenuItemTemplate lists =
        MenuPopup("表示(&L)", {Item(kCmdSelToolCheck), Item(kCmdTerToolCheck), Item(kCmdHqWindow),
                               Item(kCmdLandBaseInfo), Item(kCmdCampInfo), Item(kCmdSiteList),
                               Item(kCmdTroopNumList), Item(kCmdTroopList), Item(kCmdUnitKindList),
                               Item(kCmdLandList), Item(kCmdUnitList), Item(kCmdGraspMap, "把握ﾏｯﾌﾟ(表示)")});
    // The overview's styles: no row of the table, so the frame passes them on to DefFrameProc.
    for (int id = kCmdGraspStyleFirst; id <= kCmdGraspStyleLast; ++id)
        lists.popup.push_back(MenuCommand(id, "把握ﾏｯﾌﾟｽﾀｲﾙ" + std::to_string(id - kCmdGraspStyleFirst + 1)));
    // In this bar the third item is the lists popup, so document mode greys that popup as a whole.
    ui::MenuRegistry::Global().Add(ui::MenuTemplate{
        kMenuDevelopment,
        {file, edit(), lists,
         mapEditor(),
         MenuPopup("開発(&D)", {Item(kCmdCascade), Item(kCmdTileVertical), Item(kCmdTileHorizontal),
                                Item(kCmdMapChooser), MenuSeparator(), Item(kCmdLoadMap), Item(kCmdWriteMap),
                                MenuSeparator(), Item(kCmdCsvLandKind), Item(kCmdCsvSiteKind), Item(kCmdCsvUnitKind),
                                Item(kCmdCsvWeaponKd), Item(kCmdCsvMvcostKd), Item(kCmdCsvUnitInfo),
                                Item(kCmdCsvActionKd), Item(kCmdCsvDefencKd), MenuSeparator(), Item(kCmdTreeView),
                                Item(kCmdTreeView2), Item(kCmdTroopListView), Item(kCmdAreaInfo), Item(kCmdNews),
                                Item(kCmdResult), Item(kCmdPanelManager), Item(kCmdMapInfo), MenuSeparator(),
                                Item(kCmdTitleScreen), Item(kCmdPlacement), Item(kCmdDebugCheck), Item(kCmdAlliance),
                                Item(kCmdReturnToTitle), Item(kCmdSaveGame), Item(kCmdNetReturnToTitle),
                                Item(kCmdNetSaveGame), Item(kCmdThinkEnd), MenuSeparator(), Item(kCmdMapSize),
                                Item(kCmdRouteDisplay), Item(kCmdCycleTroopDisplay), Item(kCmdGraspSize),
                                MenuSeparator(), MenuPopup("戦闘表示", fight()), MenuPopup("サウンド", sound()),
                                Item(kCmdNothing), Item(kCmdNothing2)}),
         MenuPopup("ヘルプ", {Item(kCmdAbout), Item(kCmdHelp)})}});

    // Ctrl+F5 runs the Redraw row; Ctrl+N's command has no row, so only an installed handler acts
    // on it.
    ui::AcceleratorRegistry::Global().Add(ui::AcceleratorTemplate{
        kFrameAccelerators,
        {{ui::FVIRTKEY | ui::FCONTROL, ui::VK_F5, kCmdRedraw}, {ui::FVIRTKEY | ui::FCONTROL, 'N', kCmdCtrlN}}});
}

// The game map's marks, taken from what the map shows: the display kind, the hex frames, the
// supply routes and the overview. A new bar (a game begins, a save is loaded) starts without
// marks, and the settings reach the map without going through the menu.
void CheckGameMapItems(ui::Hwnd frame) {
    // Without a map window that has a view context, the marks are left as they are.
    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    const mapview::MapViewContext* view = map ? mapview::GetMapViewContext(map) : nullptr;
    if (view == nullptr) return;
    const int kind = static_cast<int>(view->GetDisplayKind());
    // The display kind indexes the style group, which relies on the four style ids being
    // consecutive in the table's order: kind 0 checks the plain map, kind 3 the green display, and
    // a kind outside 0..3 leaves all four unchecked.
    CheckOneOf(frame, kCmdStyleMap, kCmdStyleGreen, kCmdStyleMap + kind);
    CheckItem(frame, kCmdHexFrame, view->GetHexFrame() != 0);
    CheckItem(frame, kCmdSupplyRoutes, view->GetSupplyRoute() != 0);
    CheckMenuByWindowVisible(GetWindowOfKind(WindowKind::NowGraspWnd), kCmdGraspMap);
}

// Recurses into each pop-up, so pop-up entries themselves are never greyed here; only their
// command items are.
void UpdateItems(ui::Hmenu menu) {
    const int n = ui::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        const ui::Hmenu sub = ui::GetSubMenu(menu, i);
        if (sub) {
            UpdateItems(sub);
            continue;
        }
        // Separators answer 0 and positions without an item answer kNoMenuItemId; neither has a
        // command to check.
        const uint32_t id = ui::GetMenuItemID(menu, i);
        if (id == 0 || id == kNoMenuItemId) continue;
        // Greying is by position, so an id that appears twice in one bar is judged the same in
        // both places.
        const bool on = IsFrameCommandAvailable(static_cast<int>(id));
        ui::EnableMenuItem(menu, static_cast<uint32_t>(i),
                           ui::MF_BYPOSITION | (on ? ui::MF_ENABLED : ui::MF_GRAYED | ui::MF_DISABLED));
        // A window's mark follows whether the player can see it: a window shown in a hidden
        // parent (a page of the hidden table group) is not.
        const CommandRow* row = FindCommand(static_cast<int>(id));
        // Only Window marks are refreshed here; Option, OneOf and MapAnswer marks keep what was
        // last set for them.
        if (row != nullptr && row->check == Check::Window) {
            const ui::Hwnd window = GetWindowOfKind(row->kind);
            const bool seen = window && ui::IsWindowVisible(window);
            ui::CheckMenuItem(menu, static_cast<uint32_t>(i),
                              ui::MF_BYPOSITION | (seen ? ui::MF_CHECKED : ui::MF_UNCHECKED));
        }
    }
}

}  // namespace

void RegisterFrameMenus() {
    // The function-local static makes the tables register on the first call only; later calls
    // return at once.
    static const bool once = [] {
        RegisterMenuTables();
        return true;
    }();
    (void)once;
}

// Does nothing without a session. A non-empty handler inserts or replaces both run and
// availability for the id; an empty one erases the entry, so the id returns to its table row.
void SetFrameCommandHandler(int command, FrameCommandHandler handler, FrameCommandAvailable available) {
    FrameSession* session = CurrentFrameSession();
    if (session == nullptr) return;
    if (handler) {
        session->commands[command] = {std::move(handler), std::move(available)};
    } else {
        session->commands.erase(command);
    }
}

// Every id falls back to its table route, as with a null handler for each.
void ClearFrameCommandHandlers() {
    if (FrameSession* session = CurrentFrameSession()) session->commands.clear();
}

bool HasFrameCommandHandler(int command) {
    return InstalledCommand(command) != nullptr;
}

bool IsFrameCommand(int id) {
    return FindCommand(id) != nullptr;
}

// The document rule is checked before any installed availability, so kCmdCloseMapDocument,
// installed with no availability check, is still greyed outside document mode. An id with neither
// a row nor a handler answers true.
bool IsFrameCommandAvailable(int id) {
    // The document's items go with the mode; every other item stays live, and a command with
    // nothing to act on does nothing. An installed command greys its item only where running it
    // would do harm (each says why where it is installed).
    const CommandRow* row = FindCommand(id);
    if (row && row->needsDocument && !IsDocumentMode()) return false;
    if (const FrameCommand* installed = InstalledCommand(id)) {
        return installed->available ? installed->available() : true;
    }
    return true;
}

// Order matters: items first, then the map's marks, then the third bar item, and last the repaint,
// because changes to a top-level menu bar show only once it is drawn again.
void UpdateFrameMenuItems(ui::Hwnd frame) {
    const ui::Hmenu menu = ui::GetMenu(frame);
    if (!menu) return;
    UpdateItems(menu);
    CheckGameMapItems(frame);
    // The third bar item follows the document mode as a whole.
    ui::EnableMenuItem(menu, 2, ui::MF_BYPOSITION | (IsDocumentMode() ? ui::MF_ENABLED : ui::MF_GRAYED | ui::MF_DISABLED));
    ui::DrawMenuBar(frame);
}

ui::LResult HandleFrameCommand(ui::Hwnd frame, ui::WParam w, ui::LParam l, bool* handled) {
    // A command id sits in the low word of wParam; the high word carries the notification code.
    const int id = static_cast<int>(ui::LoWord(static_cast<uintptr_t>(w)));
    *handled = true;
    // An installed handler takes the id even when the table routes it another way.
    if (const FrameCommand* installed = InstalledCommand(id)) return installed->run(frame, w, l);
    const CommandRow* row = FindCommand(id);
    // Reported unhandled, so the caller can pass the command on.
    if (!row) {
        *handled = false;
        return 0;
    }
    switch (row->route) {
        case Route::HandedOver:
            return 1;  // its item is greyed; a stray command does nothing
        case Route::Toggle:
            return RunToggle(frame, *row, w, l);
        case Route::Forward:
            return RunForward(frame, *row, w, l);
        case Route::Own:
            // For an Option row the mark follows run's answer: with FightMine stored as 1, Flip
            // stores 0 and answers 0, so the item ends unchecked.
            if (const int on = row->run(frame); row->check == Check::Option) CheckItem(frame, row->id, on != 0);
            return 1;
    }
    return 1;
}

// Answers the BGM setting; at 0 nothing is sent to the frame at all.
int PlayMusicFile(const char* name) {
    const int bgm = GetBgm();
    if (bgm == 0) return bgm;
    const ui::Hwnd frame = GetWindowOfKind(WindowKind::FrameWnd);
    // A null name closes whatever music is open, while BGM stays on.
    if (name == nullptr) {
        msg::MusicControl::Send(frame, kMusicClose, nullptr);
        return bgm;
    }
    // The file is looked up beside the program, e.g. "BGM07.MID" under the program directory; it
    // is opened and then played, in that order.
    const std::string path = std::string(fw::GetProgramDirectory()) + "\\" + name;
    msg::MusicControl::Send(frame, kMusicOpen, path.c_str());
    msg::MusicControl::Send(frame, kMusicPlay, nullptr);
    return bgm;
}

}  // namespace zv::shell
