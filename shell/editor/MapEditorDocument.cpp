/*
 * Keeps the map editor's single document: it opens, imports, saves and closes it, and keeps one
 * undo step and one redo step as snapshot files of the whole tables. The helpers work on the live
 * map tables reached through LiveMap and on an EditorWorld passed in; the entry functions at the
 * end fetch the installed world and forward to them, answering 0, false or null without one.
 * Opening runs PrepareMode (old snapshots deleted, snapshot directory fixed), prepares the tables,
 * makes the map window, installs the edit hook and shows the companion windows. Closing destroys
 * the windows, resets the tables and deletes the snapshots. The world's undo and redo flags are
 * kept in step with the frame's menu items and the tool window's buttons.
 */
#include "shell/editor/MapEditorDocument.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mapview/GraspMapView.h"
#include "mapview/MapAreaInfoWindow.h"
#include "mapview/MapCheckDialog.h"
#include "mapview/MapEditorContext.h"
#include "mapview/MapSettingsDialog.h"
#include "mapview/MapViewWindows.h"
#include "mapview/MapWorld.h"
#include "mapview/SelMapEditWindow.h"
#include "platform/core/Files.h"
#include "platform/core/Sjis.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuConstants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/context/GameContext.h"
#include "rules/files/MapFiles.h"
#include "rules/files/MapImport.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "shell/Settings.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/editor/EditorWorld.h"
#include "shell/editor/PreviewFileDialog.h"

namespace zv::shell {

namespace {

// Names a snapshot by stem and process id: dir "/work", stem "zvundo" and pid 42 give
// "/work/zvundo-42.tmp". An empty dir gives a bare name, resolved against whatever directory is
// current when the file is used.
std::string SnapshotPath(const std::string& dir, const char* stem) {
    std::string path = dir.empty() ? std::string() : dir + "/";
    return path + stem + "-" + std::to_string(::getpid()) + ".tmp";
}

std::string UndoFile(const EditorWorld& world) {
    return SnapshotPath(world.snapshotDir, "zvundo");
}
std::string RedoFile(const EditorWorld& world) {
    return SnapshotPath(world.snapshotDir, "zvredo");
}

// Answers the map world only when it has tables; every function below that reads or writes the
// tables returns 0 or does nothing when this is null.
mapview::MapWorld* LiveMap() {
    mapview::MapWorld* world = mapview::CurrentMapWorld();
    return world != nullptr && world->tables != nullptr ? world : nullptr;
}

int Ask(ui::Hwnd owner, const std::string& text, const std::string& caption, uint32_t type) {
    return mapview::EditorMessageBox(owner, text, caption, type);
}

// Enables or greys both forms of one command: the frame's menu item (skipped for a null frame or a
// frame without a menu) and the matching button of the tool window when one is registered.
void SetControl(ui::Hwnd frame, int menuId, int buttonId, bool enabled) {
    if (const ui::Hmenu menu = frame ? ui::GetMenu(frame) : ui::Hmenu{})
        ui::EnableMenuItem(menu, static_cast<uint32_t>(menuId),
                           ui::MF_BYCOMMAND | (enabled ? ui::MF_ENABLED : (ui::MF_GRAYED | ui::MF_DISABLED)));
    if (const ui::Hwnd tools = GetWindowOfKind(WindowKind::SelToolWnd))
        ui::EnableWindow(ui::GetDlgItem(tools, buttonId), enabled);
}

// The world's flag is set even when neither control exists, so IsUndoEnabled and Step still follow
// it.
void EnableUndo(EditorWorld& world, ui::Hwnd frame, bool on) {
    world.undoEnabled = on;
    SetControl(frame, kCmdUndo, kIdUndoButton, on);
}

void EnableRedo(EditorWorld& world, ui::Hwnd frame, bool on) {
    world.redoEnabled = on;
    SetControl(frame, kCmdRedo, kIdRedoButton, on);
}

// The undo step (or the redo step) possible or not.
void EnableStep(EditorWorld& world, ui::Hwnd frame, bool undo, bool on) {
    if (undo)
        EnableUndo(world, frame, on);
    else
        EnableRedo(world, frame, on);
}

// The error_code overload does not throw, so a snapshot that is already gone is no failure.
void RemoveFile(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
}

// Prefers the registered MDI client, then a child of the frame with the MDI client class; without
// either, the frame itself is the parent given to new windows.
ui::Hwnd MdiClientOf(ui::Hwnd frame) {
    if (const ui::Hwnd client = GetWindowOfKind(WindowKind::MdiWnd)) return client;
    for (ui::Hwnd c = ui::GetWindow(frame, ui::GW_CHILD); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT))
        if (ui::GetClassName(c) == ui::kMdiClientClass) return c;
    return frame;
}

void CheckFrameItem(ui::Hwnd frame, int id, bool on) {
    if (const ui::Hmenu menu = frame ? ui::GetMenu(frame) : ui::Hmenu{})
        ui::CheckMenuItem(menu, static_cast<uint32_t>(id), ui::MF_BYCOMMAND | (on ? ui::MF_CHECKED : ui::MF_UNCHECKED));
}

// Each tool window's menu check follows whether that window exists and is shown.
void SyncToolChecks(ui::Hwnd frame) {
    const ui::Hwnd sel = GetWindowOfKind(WindowKind::SelToolWnd);
    const ui::Hwnd ter = GetWindowOfKind(WindowKind::TerToolWnd);
    CheckFrameItem(frame, kCmdSelToolCheck, sel && ui::IsWindowVisible(sel));
    CheckFrameItem(frame, kCmdTerToolCheck, ter && ui::IsWindowVisible(ter));
}

void SendToKind(WindowKind kind, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (const ui::Hwnd h = GetWindowOfKind(kind)) ui::SendMessage(h, msg, w, l);
}

// Deletes both snapshot files in the world's current snapshot directory and disables both steps.
// It must run before snapshotDir changes, or the files of the old directory would be left behind.
void DeleteUndoFiles(EditorWorld& world, ui::Hwnd frame) {
    RemoveFile(UndoFile(world));
    RemoveFile(RedoFile(world));
    EnableUndo(world, frame, false);
    EnableRedo(world, frame, false);
}

// Old snapshots are deleted in their old directory before the current directory becomes the new
// snapshot place. If the current directory cannot be read, the place is empty, which means bare
// names resolved at use.
void PrepareMode(EditorWorld& world, ui::Hwnd frame) {
    DeleteUndoFiles(world, frame);
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    world.snapshotDir = ec ? std::string() : here.string();
    ReapplyDisplaySettings();
    if (world.hooks.enableMenusForMode) world.hooks.enableMenusForMode(frame, true);
}

// A null map shows nothing and leaves the world untouched. Otherwise the map becomes both the
// document's window and the registered MapWnd, which DocumentWindow requires to match. Companion
// windows are made only from hooks that are set.
void ShowDocumentWindows(EditorWorld& world, ui::Hwnd frame, ui::Hwnd map, bool overview) {
    if (!map) return;
    world.mapWindow = map;
    SetWindowOfKind(WindowKind::MapWnd, map);
    SetMapWindowCaption(map);
    ui::ShowWindow(map, ui::SW_SHOWNORMAL);
    const EditorFrameHooks& hooks = world.hooks;
    if (hooks.createUnitContents)
        SetWindowOfKind(WindowKind::UnitContent, hooks.createUnitContents(map));
    if (overview) {
        const ui::Hwnd client = MdiClientOf(frame);
        const ui::Hwnd grasp = hooks.createOverview ? hooks.createOverview(client) : ui::Hwnd{};
        if (grasp) SetWindowOfKind(WindowKind::NowGraspWnd, grasp);
    }
    // The display settings showed the table group and the panel column before the map window
    // was made: laid out only now, they would otherwise lie under the map (or the map beside a
    // place kept for a window no longer there).
    if (hooks.layoutDockedWindows) hooks.layoutDockedWindows(frame);
    SendToKind(WindowKind::TroopListWnd, WM_REFRESH_TROOP_LIST, 0, 0);
    SyncToolChecks(frame);
    NotifyHqWindow(1, 0, 0);
    // A freshly shown document counts as unchanged, whatever the opening did to the tables.
    world.modified = false;
}

// The map window and its companions go; the tables stay as they are.
void DestroyDocumentWindows(EditorWorld& world, ui::Hwnd frame) {
    // The document's window is forgotten first, even when no map window is registered.
    world.mapWindow = ui::Hwnd{};
    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    if (!map) return;
    if (world.hooks.stopGame) world.hooks.stopGame(frame);
    ui::ShowWindow(map, ui::SW_HIDE);
    const ui::Hwnd client = ui::GetParent(map);
    // An MDI child is destroyed by sending WM_MDIDESTROY to its client; a map window with any
    // other parent is destroyed directly.
    if (client && ui::GetClassName(client) == ui::kMdiClientClass)
        ui::SendMessage(client, ui::WM_MDIDESTROY, static_cast<ui::WParam>(ui::HwndToParam(map)), 0);
    else
        ui::DestroyWindow(map);
    // The slots are emptied explicitly rather than left to read as absent.
    SetWindowOfKind(WindowKind::MapWnd, ui::Hwnd{});
    if (world.hooks.hideGameWindows) world.hooks.hideGameWindows();
    const ui::Hwnd contents = GetWindowOfKind(WindowKind::UnitContent);
    if (contents && ui::IsWindow(contents)) ui::DestroyWindow(contents);
    SetWindowOfKind(WindowKind::UnitContent, ui::Hwnd{});
    const ui::Hwnd grasp = GetWindowOfKind(WindowKind::NowGraspWnd);
    if (grasp && ui::IsWindow(grasp)) ui::DestroyWindow(grasp);
    SetWindowOfKind(WindowKind::NowGraspWnd, ui::Hwnd{});
    SendToKind(WindowKind::NewsWnd, WM_NEWS_CLEAR, 0, 0);
    // The panel message carries a pointer to an empty string, not a null pointer.
    static const char empty[1] = {};
    SendToKind(WindowKind::PanelManeger, WM_PANEL_MESSAGE, 0, reinterpret_cast<ui::LParam>(empty));
}

// After a snapshot is read back, derived state is rebuilt from the restored tables: first hex
// occupancy, then all terrain of the route searches, then the map window's own rebuild with the
// caller's w and l. A restore counts as an edit, so the document is marked changed.
void RefreshAfterRestore(EditorWorld& world, ui::WParam w, ui::LParam l) {
    if (mapview::MapWorld* map = LiveMap()) {
        rules::GameContext ctx(*map->tables, mapview::MapContextEnv());
        ctx.RebuildHexOccupancy();
        if (map->routeSearches != nullptr) map->routeSearches->ReloadAllTerrain();
    }
    SendToKind(WindowKind::MapWnd, zv::WM_MAP_REBUILD, w, l);
    NotifyHqWindow(1, 0, 0);
    world.modified = true;
}

// Fills the whole client area of the MDI client from its origin.
ui::Hwnd DefaultMapWindow(ui::Hwnd client) {
    ui::Rect r{};
    ui::GetClientRect(client, &r);
    return mapview::CreateRealViewWindow(client, 0, 0, r.Width(), r.Height());
}

// The map file named by the document's current file.
int Overwrite(EditorWorld& world, ui::Hwnd frame) {
    const std::string path = world.selection.path;
    // With no current file, Save As runs instead; only this branch refreshes the caption, because
    // a new file name was chosen.
    if (path.empty()) {
        if (SaveMapFileDialog(world, frame) == 1) {
            SetMapWindowCaption(GetWindowOfKind(WindowKind::MapWnd));
            world.modified = false;
            return 1;
        }
        return 0;
    }
    // The Shift JIS name is converted to UTF-8 for the message; snprintf cuts text that does not
    // fit the 600-byte buffer.
    char text[600];
    std::snprintf(text, sizeof text, "%sに上書きします。よろしいですか？",
                  core::SjisToUtf8(world.selection.name).c_str());
    // Any answer but Yes returns 0, which ConfirmCloseMapDocument treats as not saved and so
    // cancels the close.
    if (Ask(frame, text, "上書き保存", ui::MB_YESNO) != ui::IDYES) return 0;
    mapview::MapWorld* map = LiveMap();
    // Without live tables the write is refused with its own status, so the failure message below
    // still names a reason.
    const rules::FileStatus status = map != nullptr ? rules::WriteMapFile(*map->tables, path)
                                                    : rules::FileStatus::Refusal("マップがありません", "no map");
    if (!status) {
        Ask(frame, "ファイルの上書きに失敗しました\n" + rules::ReportRefusal(status) + "。", "上書き保存", ui::MB_OK);
        return 0;
    }
    world.modified = false;
    return 1;
}

// Returns 1 only when the dialog saved; the caption then shows the newly selected file name.
int SaveAs(EditorWorld& world, ui::Hwnd frame) {
    if (SaveMapFileDialog(world, frame) != 1) return 0;
    SetMapWindowCaption(GetWindowOfKind(WindowKind::MapWnd));
    world.modified = false;
    return 1;
}

// One step back or forward: the current map goes to `keep`, `restore` comes back.
int Step(EditorWorld& world, ui::Hwnd frame, bool undo, ui::WParam w, ui::LParam l) {
    mapview::MapWorld* map = LiveMap();
    // Undo restores the undo file and keeps the current map as the redo file; redo swaps the two
    // roles.
    const std::string restore = undo ? UndoFile(world) : RedoFile(world);
    const std::string keep = undo ? RedoFile(world) : UndoFile(world);
    // Without its snapshot the step cannot be taken; the controls say so again. A file this
    // document did not write (left by a crashed copy) is never read.
    const bool enabled = undo ? world.undoEnabled : world.redoEnabled;
    if (map == nullptr || !enabled || !FileExists(restore)) {
        EnableStep(world, frame, undo, false);
        return 0;
    }
    // The current map is saved first; if that fails nothing changes and the step stays possible.
    if (!rules::WriteUndoMapFile(*map->tables, keep)) return 0;
    // The opposite step becomes possible as soon as its file holds the current map.
    EnableStep(world, frame, !undo, true);
    const rules::FileStatus status = rules::ReadUndoMapFile(*map->tables, restore);
    // The restored snapshot is deleted and its step disabled whether or not the read succeeded;
    // only a good read refreshes the windows and marks the document changed.
    RemoveFile(restore);
    EnableStep(world, frame, undo, false);
    if (status) RefreshAfterRestore(world, w, l);
    return status ? 1 : 0;
}

// True only when both files open and hold the same bytes; the four-iterator std::equal also
// answers false for files of different lengths.
bool SameFileBytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

int MapSettings(EditorWorld& world, ui::Hwnd frame) {
    mapview::MapWorld* map = LiveMap();
    if (map == nullptr) return 0;
    // The snapshot is of the map before the dialog changes it; it becomes the undo step only
    // when the dialog changed something (OK on an unchanged dialog is no edit). Whatever button
    // closed it: the corps button's recall and choice change the tables at once, and a
    // キャンセル afterwards keeps them.
    const std::string undoFile = UndoFile(world);
    // Two temporaries sit beside the undo file, holding the map before and after the dialog:
    // "/work/zvundo-42.tmp" gives "/work/zvundo-42.tmp.new" and "/work/zvundo-42.tmp.now".
    const std::string pending = undoFile + ".new";
    const std::string after = undoFile + ".now";
    const bool saved = static_cast<bool>(rules::WriteUndoMapFile(*map->tables, pending));
    const intptr_t result = mapview::ShowMapSettingsDialog(frame);
    // Without the snapshot to compare with, an OK is taken for an edit.
    const bool changed = saved ? !(rules::WriteUndoMapFile(*map->tables, after) &&
                                   SameFileBytes(pending, after))
                               : result != 0;
    if (changed) {
        std::error_code ec;
        // The rename replaces the undo snapshot only now. Undo is enabled only when the rename
        // worked, but the document is marked changed either way.
        if (saved) std::filesystem::rename(pending, undoFile, ec);
        if (saved && !ec) EnableUndo(world, frame, true);
        world.modified = true;
    }
    // Both temporaries are removed in every case; after a rename the pending one is already gone
    // and its removal finds nothing.
    RemoveFile(pending);
    RemoveFile(after);
    // Any non-zero dialog result refreshes the caption, since the scenario title it shows may have
    // changed.
    if (result != 0) SetMapWindowCaption(GetWindowOfKind(WindowKind::MapWnd));
    return changed ? 1 : 0;
}

// Writes the document to a snapshot file; the step it stands for becomes possible.
int WriteSnapshot(EditorWorld& world, ui::Hwnd frame, bool undo) {
    mapview::MapWorld* map = LiveMap();
    if (map == nullptr ||
        !rules::WriteUndoMapFile(*map->tables, undo ? UndoFile(world) : RedoFile(world)))
        return 0;
    EnableStep(world, frame, undo, true);
    return 1;
}

// Reads a snapshot file back and deletes it; its step is gone.
int ReadSnapshot(EditorWorld& world, ui::Hwnd frame, bool undo) {
    mapview::MapWorld* map = LiveMap();
    const std::string name = undo ? UndoFile(world) : RedoFile(world);
    // A missing file returns 0 and, unlike in Step, leaves the step's flag as it is.
    if (map == nullptr || !FileExists(name)) return 0;
    const rules::FileStatus status = rules::ReadUndoMapFile(*map->tables, name);
    // As in Step, a failed read still costs the snapshot and its step.
    RemoveFile(name);
    EnableStep(world, frame, undo, false);
    return status ? 1 : 0;
}

// The change hook calls this before every edit, so a written snapshot marks the document changed;
// a failed write leaves the flag alone.
int SaveUndoState(EditorWorld& world, ui::Hwnd frame) {
    const int written = WriteSnapshot(world, frame, true);
    if (written) world.modified = true;
    return written;
}

int DeleteMapTroops(EditorWorld& world, ui::Hwnd frame) {
    mapview::MapWorld* map = LiveMap();
    if (map == nullptr) return 0;
    // Only IDNO stops here; any other result goes on to delete.
    if (Ask(frame, "マップに登録してある部隊を削除します。よろしいですか", kGameTitle, ui::MB_YESNO) == ui::IDNO) return 0;
    // The undo snapshot is taken before the tables change, and a failure to write it does not stop
    // the deletion.
    SaveUndoState(world, frame);
    rules::TroopCursor troops(*map->tables);
    // Troop numbers 0 to 254 are tried; any number that cannot be selected is skipped.
    for (std::uint16_t t = 0; t < 255; ++t)
        if (troops.Select(t)) troops.ResetCurrentTroop();
    rules::GameContext ctx(*map->tables, mapview::MapContextEnv());
    // Every hex of the kMapSize by kMapSize grid that still names a troop gets kNoTroopIndex, so
    // no hex points at a reset troop.
    for (int y = 0; y < rules::kMapSize; ++y)
        for (int x = 0; x < rules::kMapSize; ++x)
            if (ctx.SelectHexInfoXY(x, y) && ctx.GetHexTroopIndex() != rules::kNoTroopIndex)
                ctx.SetHexTroopIndex(rules::kNoTroopIndex);
    SendToKind(WindowKind::MapWnd, zv::WM_MAP_REBUILD, 0, 0);
    NotifyHqWindow(1, 0, 0);
    world.modified = true;
    return 1;
}

// The area window is made on first use and kept in its slot. Each call flips its visibility and
// the menu check with it; the call returns 0 only when the window could not be made.
int ToggleAreaInfo(ui::Hwnd frame) {
    ui::Hwnd area = GetWindowOfKind(WindowKind::AriaInfo);
    if (!area) {
        area = mapview::CreateMapAreaInfoWindow(nullptr, frame);
        SetWindowOfKind(WindowKind::AriaInfo, area);
    }
    if (!area) return 0;
    const bool show = !ui::IsWindowVisible(area);
    ui::ShowWindow(area, show ? ui::SW_SHOW : ui::SW_HIDE);
    CheckFrameItem(frame, kCmdAreaInfo, show);
    return 1;
}

// The windows go before the tables are reset, the current file is forgotten and the menus of the
// mode go off. The call returns 1 even without live tables, when only the windows and snapshots
// are handled.
int CloseMapDocument(EditorWorld& world, ui::Hwnd frame) {
    DestroyDocumentWindows(world, frame);
    world.selection = FileSelection{};
    if (world.hooks.enableMenusForMode) world.hooks.enableMenusForMode(frame, false);
    if (mapview::MapWorld* map = LiveMap()) {
        mapview::MapEditorContext doc(*map->tables, 1);
        doc.ResetToNewMap();
    }
    // Snapshots are deleted last, in the directory the document used.
    DeleteUndoFiles(world, frame);
    world.modified = false;
    return 1;
}

// Null when the registered map window is not the one this document made or is no longer a window,
// for example after a game replaced it.
ui::Hwnd DocumentWindow(const EditorWorld& world) {
    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    return map && map == world.mapWindow && ui::IsWindow(map) ? map : ui::Hwnd{};
}

bool ConfirmCloseMapDocument(EditorWorld& world, ui::Hwnd frame) {
    // Only the document's map holds edits: a game's map, shown in a window of the same class,
    // is never offered for saving.
    if (!DocumentWindow(world) || !world.modified) return true;
    const int answer =
        Ask(frame, "編集中のマップを保存しますか？", "ﾏｯﾌﾟｴﾃﾞｨｯﾄ", ui::MB_YESNOCANCEL);
    // Cancel keeps the document open, Yes goes on only if Overwrite saved, and No drops the edits.
    if (answer == ui::IDCANCEL) return false;
    if (answer == ui::IDYES) return Overwrite(world, frame) == 1;
    return true;
}

// Every edit of the map window writes the undo step first.
void WatchEdits(EditorWorld& world, ui::Hwnd frame) {
    // The hook captures the world by reference, so the world must outlive the hook.
    mapview::SetEditorChangeHook([&world, frame] { SaveUndoState(world, frame); });
}

// PrepareMode runs before the tables are touched. With reset the map is emptied; otherwise the
// loaded tables get their occupancy and terrain rebuilt. The hook's map window is preferred over
// the default one.
int OpenMapDocument(EditorWorld& world, ui::Hwnd frame, int reset) {
    mapview::MapWorld* map = LiveMap();
    if (map == nullptr) return 0;
    PrepareMode(world, frame);
    if (reset) {
        mapview::MapEditorContext doc(*map->tables, 1);
        doc.ResetToNewMap();
    } else {
        rules::GameContext ctx(*map->tables, mapview::MapContextEnv());
        ctx.RebuildHexOccupancy();
        if (map->routeSearches != nullptr) map->routeSearches->Map().LoadTerrain();
    }
    const ui::Hwnd client = MdiClientOf(frame);
    const ui::Hwnd window = world.hooks.createMapWindow ? world.hooks.createMapWindow(client)
                                                        : DefaultMapWindow(client);
    WatchEdits(world, frame);
    ShowDocumentWindows(world, frame, window, true);
    // Returns 1 only when a map window was made; the mode is prepared and the hook installed
    // either way.
    return window ? 1 : 0;
}

int OpenImportedMap(EditorWorld& world, ui::Hwnd frame, const std::string& path) {
    mapview::MapWorld* map = LiveMap();
    if (map == nullptr) return 0;
    // The file is read and checked first: a bad file leaves the open document alone.
    rules::OtherMapImage image;
    const rules::FileStatus status = rules::ReadOtherMapFile(path, image);
    if (!status) {
        Ask(frame, "マップを読み込めませんでした\n" + rules::ReportRefusal(status) + "。", "ｲﾝﾀｰﾈｯﾄ版Zorvathのﾏｯﾌﾟ",
            ui::MB_OK);
        return 0;
    }
    // Only after a good read may the user's Cancel keep the old document.
    if (!ConfirmCloseMapDocument(world, frame)) return 0;
    // The imported map has no file of its own yet: saving it asks for a name, as for a new map
    // (writing it over the other edition's file would leave a file neither reader can take).
    CloseMapDocument(world, frame);
    // A fresh snapshot place and reset tables come before the imported image is applied, so
    // nothing of the closed map remains.
    PrepareMode(world, frame);
    {
        mapview::MapEditorContext doc(*map->tables, 1);
        doc.ResetToNewMap();
    }
    rules::ApplyOtherMap(*map->tables, image);
    rules::GameContext ctx(*map->tables, mapview::MapContextEnv());
    ctx.RebuildHexOccupancy();
    if (map->routeSearches != nullptr) map->routeSearches->ReloadAllTerrain();
    // Imported maps open in the editor's own map window class, and no overview map is made for
    // them.
    const ui::Hwnd window = mapview::CreateSelMapEditWindow(nullptr, MdiClientOf(frame));
    WatchEdits(world, frame);
    ShowDocumentWindows(world, frame, window, false);
    return window ? 1 : 0;
}

// Confirms, closes, then opens an empty map; Cancel returns 0 and leaves the document untouched.
int NewMapDocument(EditorWorld& world, ui::Hwnd frame) {
    if (!ConfirmCloseMapDocument(world, frame)) return 0;
    CloseMapDocument(world, frame);
    return OpenMapDocument(world, frame, 1);
}

int OpenMapDocumentFromFile(EditorWorld& world, ui::Hwnd frame) {
    if (!ConfirmCloseMapDocument(world, frame)) return 0;
    CloseMapDocument(world, frame);
    if (OpenMapFileDialog(world, frame) == 1) return OpenMapDocument(world, frame, 0);
    ReapplyDisplaySettings();
    return 0;
}

int LoadMapDocumentFromFile(EditorWorld& world, ui::Hwnd frame) {
    if (!ConfirmCloseMapDocument(world, frame)) return 0;
    if (OpenMapFileDialog(world, frame) != 1) return 0;
    // The tables hold the chosen map now: only the old windows go.
    DestroyDocumentWindows(world, frame);
    return OpenMapDocument(world, frame, 0);
}

// Every id listed here returns 1 whatever its own result; unknown ids return 0, leaving them to
// the caller.
int HandleMapEditorCommand(EditorWorld& world, ui::Hwnd frame, int id, ui::WParam w, ui::LParam l) {
    switch (id) {
        case kCmdCloseMapDocument:
            if (ConfirmCloseMapDocument(world, frame)) CloseMapDocument(world, frame);
            return 1;
        case kCmdOverwriteMap:
            Overwrite(world, frame);
            return 1;
        case kCmdSaveMapAs:
            SaveAs(world, frame);
            return 1;
        case kCmdUndo:
            Step(world, frame, true, w, l);
            return 1;
        case kCmdRedo:
            Step(world, frame, false, w, l);
            return 1;
        case kCmdMapSettings:
            MapSettings(world, frame);
            return 1;
        case kCmdMapCheck:
            mapview::ShowMapCheckDialog(frame);
            return 1;
        case kCmdAreaInfo:
            ToggleAreaInfo(frame);
            return 1;
        case kCmdImportMap: {
            // The dialog records the chosen file as the current one; the document keeps its own
            // until the import has really replaced it.
            const FileSelection before = world.selection;
            if (ShowFileDialog(world, frame, "ｲﾝﾀｰﾈｯﾄ版Zorvathのﾏｯﾌﾟ", "map*.qz4", nullptr, 0) == 1) {
                const std::string path = world.selection.path;
                world.selection = before;
                OpenImportedMap(world, frame, path);
            }
            return 1;
        }
        case kCmdDeleteMapTroops:
            DeleteMapTroops(world, frame);
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// The entry functions: the installed world, if any.

void SetEditorFrameHooks(EditorFrameHooks hooks) {
    // Without an installed world the hooks are dropped.
    if (EditorWorld* world = CurrentEditorWorld()) world->hooks = std::move(hooks);
}

std::string UndoFileName() {
    const EditorWorld* world = CurrentEditorWorld();
    // Without a world the name has no directory, so it resolves against the current directory.
    return world != nullptr ? UndoFile(*world) : SnapshotPath({}, "zvundo");
}

std::string RedoFileName() {
    const EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? RedoFile(*world) : SnapshotPath({}, "zvredo");
}

// Starts from the count of stale temporaries that core removes, then adds one for each snapshot
// whose process id names a process that is gone and whose file was deleted.
int RemoveDeadEditorsSnapshots(const std::string& dir) {
    int removed = core::RemoveStaleTemporaries(dir);
    for (const char* pattern : {"zvundo-*.tmp", "zvredo-*.tmp"}) {
        for (const std::string& name : core::ListDirectory(dir, pattern)) {
            // "zvundo-" PID ".tmp"
            const std::string digits = name.substr(7, name.size() - 11);
            // Names without 1 to 10 decimal digits in that place are skipped.
            if (digits.empty() || digits.size() > 10 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            if (core::IsProcessGone(std::stol(digits)) &&
                core::DeleteFile(dir + "/" + name))
                ++removed;
        }
    }
    return removed;
}

int FileExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Any file that opens for reading counts, whatever wrote it.
    return in.good() ? 1 : 0;
}

void DeleteUndoFiles(ui::Hwnd frame) {
    if (EditorWorld* world = CurrentEditorWorld()) DeleteUndoFiles(*world, frame);
}

int SaveUndoState(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? SaveUndoState(*world, frame) : 0;
}

int RestoreUndoState(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? ReadSnapshot(*world, frame, true) : 0;
}

int SaveRedoState(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? WriteSnapshot(*world, frame, false) : 0;
}

int RestoreRedoState(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? ReadSnapshot(*world, frame, false) : 0;
}

bool IsUndoEnabled() {
    const EditorWorld* world = CurrentEditorWorld();
    // False without an installed world.
    return world != nullptr && world->undoEnabled;
}

bool IsRedoEnabled() {
    const EditorWorld* world = CurrentEditorWorld();
    return world != nullptr && world->redoEnabled;
}

bool IsMapDocumentModified() {
    const EditorWorld* world = CurrentEditorWorld();
    return world != nullptr && world->modified;
}

ui::Hwnd GetMapDocumentWindow() {
    const EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? DocumentWindow(*world) : ui::Hwnd{};
}

int OpenMapDocument(ui::Hwnd frame, int reset) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? OpenMapDocument(*world, frame, reset) : 0;
}

int OpenImportedMap(ui::Hwnd frame, const std::string& path) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? OpenImportedMap(*world, frame, path) : 0;
}

int CloseMapDocument(ui::Hwnd frame, int reason) {
    (void)reason;
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? CloseMapDocument(*world, frame) : 1;
}

void SetMapWindowCaption(ui::Hwnd window) {
    mapview::MapWorld* map = LiveMap();
    // Does nothing without a window or live tables. The fixed labels are converted with Utf8ToSjis
    // before the scenario title and the selected file name are joined to them.
    if (!window || map == nullptr) return;
    rules::ScenarioHeaderCursor header(*map->tables);
    const std::string caption = core::Utf8ToSjis("ﾏｯﾌﾟ名：") + header.GetTitle() + core::Utf8ToSjis("  ﾌｧｲﾙ名：") +
                                GetSelectedFileName();
    ui::SetWindowText(window, caption);
}

bool ConfirmCloseMapDocument(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    // With no world there is no document to lose, so the command may go on.
    return world == nullptr || ConfirmCloseMapDocument(*world, frame);
}

int NewMapDocument(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? NewMapDocument(*world, frame) : 0;
}

int OpenMapDocumentFromFile(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? OpenMapDocumentFromFile(*world, frame) : 0;
}

int LoadMapDocumentFromFile(ui::Hwnd frame) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? LoadMapDocumentFromFile(*world, frame) : 0;
}

int HandleMapEditorCommand(ui::Hwnd frame, int id, ui::WParam w, ui::LParam l) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? HandleMapEditorCommand(*world, frame, id, w, l) : 0;
}

}  // namespace zv::shell
