/*
 * Runs the game's open and save file dialogs and keeps the last chosen file in the current editor
 * world's selection, split into directory, name and extension. ShowFileDialog builds the filter
 * and moves the one-shot hook and template (set by SetFileDialogHook or by the map and save-game
 * wrappers) into activeDialog for that one dialog. On success it splits the chosen path into the
 * selection; the map and save-game wrappers then read or write the tables and put the earlier
 * selection back when that fails. While a dialog runs, FileDialogHookProc forwards messages to the
 * active hook, and FilePreviewHook routes them to a FilePreviewPane. The pane renders the file the
 * player points at and paints its name, picture, countries, site counts and description.
 */
#include "shell/editor/PreviewFileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "mapview/MapPreview.h"
#include "mapview/MapSettingsDialog.h"
#include "mapview/MapWorld.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameEvents.h"
#include "rules/context/ShadowTables.h"
#include "rules/files/MapFiles.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "shell/editor/EditorWorld.h"
#include "simulation/Simulation.h"

namespace zv::shell {

namespace {

// Row labels of the six site kinds, in the order of the second index of siteCounts; PaintPreview
// converts them to Shift-JIS before drawing.
constexpr const char* kSiteRowLabels[6] = {"首  都", "大都市", "都  市", "  町  ", "空  港", "  港  "};

// snprintf cuts a longer value to size-1 bytes and always ends the field with a zero, so each
// selection field stays a terminated string (a path keeps at most 259 bytes).
void CopyField(char* out, std::size_t size, const std::string& value) {
    std::snprintf(out, size, "%s", value.c_str());
}

// The world's events, or `quiet` for a world without them.
rules::GameEvents& EventsOf(mapview::MapWorld& world, rules::GameEvents& quiet) {
    return world.events != nullptr ? *world.events : quiet;
}

// Example: "C:/MAP/MAP00077.ddm" gives directory "C:/MAP/" (with its separator), name "MAP00077"
// and extension ".ddm". With no separator the directory is empty; with no dot in the file part the
// extension is empty and the name is the whole file part. A dot in a folder name is never taken,
// since the search runs on the file part only.
void Split(FileSelection& s, const std::string& path) {
    // The reset leaves drive, and any part not written below, zero-filled rather than holding the
    // previous file's values.
    s = FileSelection{};
    CopyField(s.path, sizeof s.path, path);
    const std::size_t cut = path.find_last_of("/\\");
    const std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    const std::size_t dot = file.find_last_of('.');
    CopyField(s.directory, sizeof s.directory, dir);
    CopyField(s.name, sizeof s.name, dot == std::string::npos ? file : file.substr(0, dot));
    CopyField(s.extension, sizeof s.extension,
              dot == std::string::npos ? std::string() : file.substr(dot));
}

// Only `text` is lowered, so `end` must be given in lower case: "GAME1.DDG" matches ".ddg", but
// ".DDG" as `end` would match nothing with letters.
bool EndsWithNoCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char a = text[text.size() - end.size() + i];
        if (std::tolower(static_cast<unsigned char>(a)) != end[i]) return false;
    }
    return true;
}

// One box: the summary line, then the reason on the next line.
void Fail(ui::Hwnd owner, const char* what, const std::string& error) {
    mapview::EditorMessageBox(owner, std::string(what) + "\n" + error, "ﾏｯﾌﾟｴﾃﾞｨｯﾄ", ui::MB_OK);
}

// The pane's parent is the system file dialog; the query writes into a 260-byte buffer, and a
// result of 0 or less gives an empty string.
std::string AskParent(ui::Hwnd pane, uint32_t message) {
    char buffer[260] = {};
    const ui::LResult n = ui::SendMessage(ui::GetParent(pane), message, sizeof buffer, reinterpret_cast<ui::LParam>(buffer));
    return n > 0 ? std::string(buffer) : std::string();
}

// Takes UTF-8, draws it as Shift-JIS in black with a transparent background, and puts the previous
// font back.
void Text(ui::Canvas& dc, int x, int y, const std::string& utf8, bool bold) {
    const ui::Font old = dc.SelectFont(fw::CreateJapaneseFont(12, 1, bold ? 1 : 0));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.TextOut(x, y, core::Utf8ToSjis(utf8));
    dc.SelectFont(old);
}

// Unlike Text, the text must already be Shift-JIS; it is centred in `r` on one line.
void TextIn(ui::Canvas& dc, ui::Rect r, const std::string& sjis) {
    const ui::Font old = dc.SelectFont(fw::CreateJapaneseFont(12, 1, 0));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.DrawText(sjis, r, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_VCENTER);
    dc.SelectFont(old);
}

// The marks picture is a strip cut into four equal columns, one per country. Example: a
// 64-pixel-wide strip gives w = 16, and country 2 is taken from x = 32. The top-left pixel's
// colour, without its top byte, is drawn as transparent.
void DrawMark(ui::Canvas& dc, fw::Dib& marks, int country, int x, int y) {
    const int w = marks.GetWidth() / 4, h = marks.GetHeight();
    const ui::ColorRef key = marks.GetPixelColor(0, 0) & 0xFFFFFF;
    dc.TransparentBlt(x, y, w, h, fw::CanvasOnDib(&marks), w * country, 0, w, h, key);
}

}  // namespace

// With no editor world installed, callers get a static zero-filled selection instead of a null
// reference.
const FileSelection& GetFileSelection() {
    static const FileSelection kNone;
    const EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? world->selection : kNone;
}
const char* GetSelectedFilePath() {
    return GetFileSelection().path;
}
const char* GetSelectedFileName() {
    return GetFileSelection().name;
}

void ClearFileSelection() {
    if (EditorWorld* world = CurrentEditorWorld()) world->selection = FileSelection{};
}

void SetFileSelection(const std::string& path) {
    if (EditorWorld* world = CurrentEditorWorld()) Split(world->selection, path);
}

// The extras sit in nextDialog until the next ShowFileDialog on that world takes and clears them,
// whether that dialog succeeds or not.
void SetFileDialogHook(FileDialogHook hook, int templateId) {
    if (EditorWorld* world = CurrentEditorWorld()) world->nextDialog = {hook, templateId};
}

// Example: pattern "*.ddg" gives "<label>(*.ddg)", a zero, "*.ddg", a zero; the string's own
// terminator then makes the double zero that ends the filter list.
std::string BuildFileFilter(const char* labelUtf8, const char* pattern) {
    std::string filter = core::Utf8ToSjis(labelUtf8 != nullptr ? labelUtf8 : "すべてのファイル");
    filter += pattern != nullptr ? "(" + std::string(pattern) + ")" : std::string("(*.*)");
    filter.push_back('\0');
    filter += pattern != nullptr ? pattern : "*.*";
    filter.push_back('\0');
    return filter;
}

int ShowFileDialog(ui::Hwnd owner, const char* labelUtf8, const char* pattern, const char* initialDir, int save) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? ShowFileDialog(*world, owner, labelUtf8, pattern, initialDir, save)
                            : 0;
}

// The initial folder is copied into a local 260-byte buffer, so a longer one is cut.
int ShowFileDialog(EditorWorld& world, ui::Hwnd owner, const char* labelUtf8, const char* pattern,
                   const char* initialDir, int save) {
    const std::string filter = BuildFileFilter(labelUtf8, pattern);
    char file[260] = {};
    char initial[260] = {};
    ui::OpenFileName ofn;
    ofn.owner = owner;
    ofn.filter = filter.c_str();
    ofn.filterIndex = 1;
    ofn.file = file;
    ofn.maxFile = sizeof file;
    if (initialDir != nullptr) {
        std::snprintf(initial, sizeof initial, "%s", initialDir);
        ofn.initialDir = initial;
    }
    ofn.defExt = pattern;
    // The process's current directory stays where it is: the undo snapshots and every other
    // relative name of the program keep meaning the same file.
    ofn.flags = ui::OFN_EXPLORER | ui::OFN_NOTESTFILECREATE | ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST |
                ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT | ui::OFN_NOCHANGEDIR;
    // Moving the extras and clearing nextDialog makes them apply to exactly this dialog;
    // FileDialogHookProc reads activeDialog while the dialog runs.
    world.activeDialog = world.nextDialog;
    world.nextDialog = {};
    if (world.activeDialog.hook != nullptr) {
        ofn.flags |= ui::OFN_ENABLEHOOK;
        ofn.hook = FileDialogHookProc;
    }
    // The pane's template is registered before each use that asks for a template.
    if (world.activeDialog.templateId != 0) {
        RegisterPreviewPaneTemplate();
        ofn.flags |= ui::OFN_ENABLETEMPLATE;
        ofn.templateId = world.activeDialog.templateId;
    }
    const int result = save ? ui::GetSaveFileName(&ofn) : ui::GetOpenFileName(&ofn);
    // Only a result of 1 touches the selection; a cancelled or failed dialog leaves the previous
    // file as current.
    if (result == 1) Split(world.selection, file);
    // Cleared after the dialog returns, so messages arriving later find no hook.
    world.activeDialog = {};
    return result;
}

namespace {

int RunMapFileDialog(EditorWorld& world, ui::Hwnd owner, const char* labelUtf8, const char* pattern,
                     const char* initialDir, int save) {
    // Kept so a failed write or read can put the previous current file back.
    const FileSelection before = world.selection;
    if (ShowFileDialog(world, owner, labelUtf8, pattern, initialDir, save) != 1) return 0;
    mapview::MapWorld* map = mapview::CurrentMapWorld();
    // Without a map world or its tables, nothing is read or written and the result is 0.
    if (map == nullptr || map->tables == nullptr) return 0;
    const std::string path = world.selection.path;
    if (save) {
        const rules::FileStatus status = rules::WriteMapFile(*map->tables, path);
        if (!status) {
            // The file on the disk is the one from before: so is the document's current file.
            world.selection = before;
            Fail(owner, "ファイルの保存に失敗しました", rules::ReportRefusal(status) + "。");
            return 0;
        }
        return 1;
    }
    rules::GameEvents quiet;
    // EventsOf hands the loader a local, empty GameEvents when the map world has none.
    const rules::FileStatus status = rules::LoadMapFile(*map->tables, EventsOf(*map, quiet), path);
    if (!status) {
        world.selection = before;
        Fail(owner, "ファイルを読めませんでした", rules::ReportRefusal(status) + "。");
        return 0;
    }
    return 1;
}

// Arms the preview pane as this dialog's one-shot extras and starts in the program folder's MAP
// folder with the map file pattern.
int RunMapFileDialog(EditorWorld& world, ui::Hwnd owner, int save) {
    world.nextDialog = {FilePreviewHook, kPreviewPaneTemplate};
    const std::string dir = std::string(fw::GetProgramDirectory()) + "/MAP/";
    return RunMapFileDialog(world, owner, "マップファイル", "MAP?????.ddm", dir.c_str(), save);
}

}  // namespace

int RunMapFileDialog(ui::Hwnd owner, const char* labelUtf8, const char* pattern,
                     const char* initialDir, int save) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? RunMapFileDialog(*world, owner, labelUtf8, pattern, initialDir, save)
                            : 0;
}

int OpenMapFileDialog(EditorWorld& world, ui::Hwnd owner) {
    return RunMapFileDialog(world, owner, 0);
}
int SaveMapFileDialog(EditorWorld& world, ui::Hwnd owner) {
    return RunMapFileDialog(world, owner, 1);
}

int OpenMapFileDialog(ui::Hwnd owner) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? OpenMapFileDialog(*world, owner) : 0;
}

int SaveMapFileDialog(ui::Hwnd owner) {
    EditorWorld* world = CurrentEditorWorld();
    return world != nullptr ? SaveMapFileDialog(*world, owner) : 0;
}

std::string SaveGameFolder() { return std::string(fw::GetProgramDirectory()) + "SAVE/"; }

// The extension is checked without regard to case, then fs::equivalent compares the parent folder
// with SAVE on the disk, so different spellings of the same folder match. A file in a subfolder of
// SAVE is refused, and any error from the comparison gives false.
bool IsSaveGamePath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    if (!EndsWithNoCase(file.filename().string(), ".ddg")) return false;
    return fs::equivalent(file.parent_path(), fs::path(SaveGameFolder()), ec) && !ec;
}

namespace {

// What a save stamps into the tables it writes: the kind of save and the funds kept for the
// computer. In a network game only the host saves; the stamps are taken back once the file is
// written, or the host's lock-step tables would differ from everybody else's.
class SaveStampsKept {
  public:
    // With `keep` false, tables_ is null and neither constructor nor destructor touches the
    // tables. Otherwise the save kind and each selectable country's computer funds are recorded
    // here and written back by the destructor, on every return from the function that owns the
    // object, cancels and failures included.
    SaveStampsKept(rules::TableDirectory& tables, bool keep) : tables_(keep ? &tables : nullptr) {
        if (!tables_) return;
        saveKind_ = rules::ScenarioHeaderCursor(*tables_).GetSaveKind();
        rules::CountryCursor countries(*tables_);
        for (int c = 0; c < rules::kCountryCount; ++c) {
            if (countries.Select(c)) funds_[c] = countries.GetComputerFunds();
        }
    }
    ~SaveStampsKept() {
        if (!tables_) return;
        rules::ScenarioHeaderCursor(*tables_).SetSaveKind(saveKind_);
        rules::CountryCursor countries(*tables_);
        for (int c = 0; c < rules::kCountryCount; ++c) {
            if (countries.Select(c)) countries.SetComputerFunds(funds_[c]);
        }
    }
    SaveStampsKept(const SaveStampsKept&) = delete;
    SaveStampsKept& operator=(const SaveStampsKept&) = delete;

  private:
    rules::TableDirectory* tables_;
    std::uint16_t saveKind_ = 0;
    // Countries whose Select fails keep 0 here and are skipped again on restore, so these zeros
    // are never written.
    std::int32_t funds_[rules::kCountryCount] = {};
};

}  // namespace

int OpenSaveGameDialog(ui::Hwnd owner, std::string& error) {
    error.clear();
    EditorWorld* editor = CurrentEditorWorld();
    mapview::MapWorld* world = mapview::CurrentMapWorld();
    if (editor == nullptr || world == nullptr || world->tables == nullptr) return 0;
    // Constructed before KeepFundsForSave, so it records the values from before the stamps; only a
    // game that is not single play keeps them.
    const SaveStampsKept kept(
        *world->tables, world->simulation != nullptr && world->simulation->IsSinglePlay() == 0);
    rules::KeepFundsForSave(*world->tables);
    // The list of saved games reads this folder only: a folder removed since the start is made
    // again, and a save is never written anywhere else.
    const std::string dir = SaveGameFolder();
    std::string why;
    if (!core::MakeFolders(dir, &why)) {
        error = "セーブデータのフォルダを作れませんでした\n" + core::ShownPath(dir) + "\n" + why;
        return 0;
    }
    // Repeats until a .ddg file in the SAVE folder is chosen or the dialog is cancelled. Each turn
    // re-arms the preview, because ShowFileDialog consumes the extras, and a refused choice puts
    // the earlier selection back.
    for (;;) {
        editor->nextDialog = {FilePreviewHook, kPreviewPaneTemplate};
        const FileSelection before = editor->selection;
        if (ShowFileDialog(*editor, owner, "ゲームファイル", "*.ddg", dir.c_str(), 1) != 1)
            return 0;
        if (IsSaveGamePath(editor->selection.path)) break;
        editor->selection = before;
        mapview::EditorMessageBox(owner,
                                  "保存データの一覧に出るのは、次のフォルダにある拡張子 .ddg のゲームファイルだけです。\n"
                                  "このフォルダに保存してください。\n" + dir,
                                  "セーブ", ui::MB_OK);
    }
    // A single game saves what its steps go on from, which the live tables do not follow.
    if (world->simulation != nullptr && world->simulation->IsSinglePlay() != 0) {
        rules::CopyStepStateToLive(*world->tables);
    }
    rules::GameEvents quiet;
    const rules::FileStatus status =
        rules::WriteSaveGame(*world->tables, EventsOf(*world, quiet), editor->selection.path);
    if (!status) {
        error = rules::ReportRefusal(status) + "。";
        return 0;
    }
    return 1;
}

// Without a template, only WM_NOTIFY reaches the hook; with one, every message does. A 0 return
// leaves the message to the dialog's default handling.
intptr_t FileDialogHookProc(ui::Hwnd dlg, uint32_t msg, ui::WParam w, ui::LParam l) {
    const EditorWorld* world = CurrentEditorWorld();
    if (world == nullptr) return 0;
    const FileDialogExtras& active = world->activeDialog;
    if (active.templateId == 0 && msg != ui::WM_NOTIFY) return 0;
    return active.hook != nullptr ? active.hook(dlg, msg, w, l) : 0;
}

// The pane's area is the bottom kPreviewPaneHeight pixels of the client area: a client bottom of
// 300 gives y = 124, and anything under 176 gives 0.
ui::Point GetFilePreviewOrigin(ui::Hwnd pane) {
    ui::Rect client{};
    ui::GetClientRect(pane, &client);
    return {client.left, std::max(0, client.bottom - kPreviewPaneHeight)};
}

namespace {

// Paints the pane: the map's name, its picture in the mode shown, the countries taking part with
// their sites by kind (their marks from `pictures`); the description goes to its control.
void PaintPreview(ui::Hwnd pane, const mapview::MapPreviewRecord* data, fw::Dib* shown,
                  fw::DibFiles& pictures) {
    const ui::Point o = GetFilePreviewOrigin(pane);
    const int X = o.x, Y = o.y;
    // The controls keep their places beside the picture.
    const ui::Hwnd description = ui::GetDlgItem(pane, kIdPreviewDescription);
    // The controls are moved on every paint, without a repaint of their own, so they follow the
    // origin when the dialog is resized.
    ui::MoveWindow(description, X + 166, Y + 94, 168, 66, false);
    for (int i = 0; i < 3; ++i) {
        const ui::Hwnd radio = ui::GetDlgItem(pane, kIdPreviewNormal + i);
        ui::Rect r{};
        ui::GetWindowRect(radio, &r);
        ui::MoveWindow(radio, X + 166, Y + 30 + 20 * i, r.Width(), r.Height(), false);
    }
    ui::PaintStruct ps;
    ui::Canvas* dc = ui::BeginPaint(pane, &ps);
    if (dc != nullptr) {
        Text(*dc, X + 20, Y + 10, "マップ名：", true);
        if (data != nullptr) Text(*dc, X + 80, Y + 10, core::SjisToUtf8(data->title), false);
        dc->FrameRect({X + 20, Y + 30, X + 148, Y + 159}, ui::Brush::SolidColor(ui::Rgb(0, 0, 0)));
        // The picture is copied from its second column on, one pixel less wide, to sit inside the
        // black frame.
        if (shown)
            dc->BitBlt(X + 21, Y + 31, shown->GetWidth() - 1, shown->GetHeight(),
                       fw::CanvasOnDib(shown), 1, 0, ui::SRCCOPY);
        Text(*dc, X + 270, Y + 10, "参加国：", true);
        fw::Dib& marks = *pictures.Get("campMark.bmp");
        if (marks.HasBits()) {
            int at = 0;
            for (int c = 0; c < rules::kCountryCount && data != nullptr; ++c)
                if ((data->countryMask >> c) & 1) DrawMark(*dc, marks, c, X + 318 + 20 * at++, Y + 8);
            for (int c = 0; c < rules::kCountryCount; ++c)
                DrawMark(*dc, marks, c, X + 395 + 20 * c, Y + 56);
        }
        for (int k = 0; k < 6; ++k) {
            TextIn(*dc, {X + 350, Y + 76 + 14 * k, X + 386, Y + 90 + 14 * k}, core::Utf8ToSjis(kSiteRowLabels[k]));
            for (int c = 0; c < rules::kCountryCount && data != nullptr; ++c) {
                char count[8];
                // "%3d" right-aligns each count in its 20-pixel cell.
                std::snprintf(count, sizeof count, "%3d", data->siteCounts[c][k]);
                const int x = X + 392 + 20 * c;
                TextIn(*dc, {x, Y + 76 + 14 * k, x + 20, Y + 90 + 14 * k}, count);
            }
        }
    }
    ui::EndPaint(pane, &ps);
    // The description is set after painting; with no record the control keeps its text.
    if (data != nullptr) ui::SetWindowText(description, data->description);
}

}  // namespace

// The pane below the file dialog's controls: the preview of the file chosen, in one of three
// modes. The system's dialog makes it with its own procedure (FileDialogHookProc), which hands
// the messages on through FilePreviewHook.
class FilePreviewPane final : public ui::DialogBase<FilePreviewPane, EditorWorld> {
  public:
    using DialogBase::DialogBase;

    int Mode() const { return mode_; }
    void Paint() { PaintPreview(Handle(), data_.get(), shown_.get(), pictures_); }
    // A failed render returns at once and keeps the previous record and picture. On success the
    // current preview record is assigned into the pane's own, and the whole pane is invalidated
    // and erased.
    void Render(const std::string& path) {
        if (mapview::RenderMapFilePreview(Handle(), path.c_str(), 0) != 1) return;
        if (!data_) data_ = std::make_unique<mapview::MapPreviewRecord>();
        *data_ = *mapview::GetMapPreview();
        ShowMode();
        ui::InvalidateRect(Handle(), nullptr, true);
    }

  private:
    // Registers the pane as the world's openPane so the free functions below find it. The first
    // radio button is checked, any earlier preview is freed, and the pane starts from an empty
    // record.
    bool OnInit() override {
        Context().openPane = this;
        ui::CheckRadioButton(Handle(), kIdPreviewNormal, kIdPreviewPlacement, kIdPreviewNormal);
        mapview::FreeMapPreview();
        data_ = std::make_unique<mapview::MapPreviewRecord>();
        return true;
    }
    // The dialog manager still sees the commands and notifications (the answer stays 0).
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        Default();
        // Only the three radio buttons change the mode: id 1195 gives mode 1 (buildings).
        if (id < kIdPreviewNormal || id > kIdPreviewPlacement) return;
        mode_ = id - kIdPreviewNormal;
        if (!data_) return;
        ShowMode();
        const ui::Point o = GetFilePreviewOrigin(Handle());
        // Only the picture's rectangle is invalidated, without erasing, so the text does not
        // flicker.
        const ui::Rect picture{o.x + 20, o.y + 30, o.x + 148, o.y + 158};
        ui::InvalidateRect(Handle(), &picture, false);
    }
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        Default();
        if (hdr.code == ui::CDN_FOLDERCHANGE) {
            AskParent(Handle(), ui::CDM_GETFOLDERPATH);
        } else if (hdr.code == ui::CDN_SELCHANGE) {
            const std::string spec = AskParent(Handle(), ui::CDM_GETSPEC);
            const std::string path = AskParent(Handle(), ui::CDM_GETFILEPATH);
            // An empty spec means no file is named, and the previous preview stays.
            if (!spec.empty()) Render(path);
        }
        return 0;
    }
    intptr_t OnMessage(uint32_t msg, ui::WParam /*w*/, ui::LParam /*l*/) override {
        // Only WM_PAINT is handled here (answer 1); every other message gets 0 and the dialog's
        // default handling.
        if (msg != ui::WM_PAINT) return 0;
        Paint();
        return 1;
    }
    void OnDestroy() override {
        data_.reset();
        shown_.reset();
        mode_ = 0;
        mapview::FreeMapPreview();
        // The pointer is cleared only while it is still this pane, so a newer pane's registration
        // stays.
        if (Context().openPane == this) Context().openPane = nullptr;
    }
    // Picks the picture of the current mode (0 to 2), or none when there is no record.
    void ShowMode() { shown_ = data_ ? data_->pictures[mode_] : nullptr; }

    std::unique_ptr<mapview::MapPreviewRecord> data_;
    int mode_ = 0;
    std::shared_ptr<fw::Dib> shown_;
    // The countries' marks, read once: the pane paints again for every file the player points at.
    fw::DibFiles pictures_;
};

namespace {

// A handle counts only when it is the world's open pane and the window still exists; any other
// handle gives null.
FilePreviewPane* OpenPane(ui::Hwnd pane) {
    const EditorWorld* world = CurrentEditorWorld();
    FilePreviewPane* open = world != nullptr ? world->openPane : nullptr;
    return pane && open != nullptr && open->Handle() == pane && ui::IsWindow(pane) ? open : nullptr;
}

}  // namespace

int GetFilePreviewMode() {
    const EditorWorld* world = CurrentEditorWorld();
    return world != nullptr && world->openPane != nullptr ? world->openPane->Mode() : 0;
}

void DrawFilePreview(ui::Hwnd pane) {
    if (FilePreviewPane* open = OpenPane(pane)) {
        open->Paint();
    } else {
        // With no open pane, the empty layout is painted with a one-off DibFiles, read for this
        // paint only.
        fw::DibFiles once;
        PaintPreview(pane, nullptr, nullptr, once);
    }
}

void RefreshFilePreview(ui::Hwnd pane, const char* path) {
    if (FilePreviewPane* open = OpenPane(pane); open && path != nullptr) open->Render(path);
}

intptr_t FilePreviewHook(ui::Hwnd pane, uint32_t msg, ui::WParam w, ui::LParam l) {
    // The file dialog's WM_INITDIALOG carries its own record: the pane works on the installed
    // world (none: the pane stays empty).
    if (msg != ui::WM_INITDIALOG) return FilePreviewPane::Proc(pane, msg, w, l);
    EditorWorld* world = CurrentEditorWorld();
    // InitWith binds the installed world as the pane's context; without one the pane is not
    // created and 0 is returned.
    return world != nullptr ? FilePreviewPane::InitWith(*world, pane, w) : 0;
}

// A child control template in dialog units, 320 by 104. WS_GROUP on the first radio button makes
// the three buttons one group, and their ids match the range OnCommand accepts.
void RegisterPreviewPaneTemplate() {
    ui::DialogTemplate t;
    t.number = kPreviewPaneTemplate;
    t.style = ui::WS_CHILD | ui::DS_CONTROL;
    t.cx = 320;
    t.cy = 104;
    t.items = {
        {kIdPreviewNormal, "BUTTON", "通常", 96, 16, 48, 10,
         ui::BS_AUTORADIOBUTTON | ui::WS_GROUP | ui::WS_TABSTOP},
        {kIdPreviewBuildings, "BUTTON", "建物", 96, 28, 48, 10, ui::BS_AUTORADIOBUTTON},
        {kIdPreviewPlacement, "BUTTON", "配置範囲", 96, 40, 56, 10, ui::BS_AUTORADIOBUTTON},
        {kIdPreviewDescription, "STATIC", "", 96, 54, 96, 40, ui::WS_BORDER | ui::SS_NOPREFIX},
    };
    ui::DialogRegistry::Global().Add(std::move(t));
}

}  // namespace zv::shell
