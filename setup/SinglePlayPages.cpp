// Single-play pages 1 (map or saved game) and 2 (corps), the file lists and information panel
// of the map pages, and the loading of the chosen file.

#include "setup/SinglePlayPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/ListViewRows.h"
#include "framework/gui/WindowUtilities.h"
#include "mapview/MapPreview.h"
#include "mapview/MapWorld.h"
#include "organize/CorpsFiles.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameContext.h"
#include "rules/context/GameEvents.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/MapFiles.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"
#include "shell/MessageTypes.h"
#include "shell/game/GameDocument.h"
#include "simulation/Judgement.h"

namespace zv::setup {

namespace {

namespace fs = std::filesystem;

// White of the map information panel's text, frame and labels.
constexpr ui::ColorRef kWhite = ui::Rgb(255, 255, 255);
// The black that the embedded corps list's procedure paints under the list on each erase.
const ui::Brush kBlackBrush = ui::Brush::SolidColor(ui::Rgb(0, 0, 0));

using zv::core::Sjis;

// The embedded corps list leaves its background alone (it stands on the page's picture): the
// page gives it the page's black, so nothing of an earlier page shows through it.
ui::LResult CorpsDialogBackgroundProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    // For WM_ERASEBKGND the WParam carries the canvas; returning 1 reports the background as
    // erased, whether or not a canvas came, so no other painting of the background follows.
    if (msg == ui::WM_ERASEBKGND) {
        if (auto* dc = reinterpret_cast<ui::Canvas*>(w)) {
            ui::Rect r{};
            ui::GetClientRect(h, &r);
            dc->FillRect(r, kBlackBrush);
        }
        return 1;
    }
    // The page swapped the dialog's window procedure for this one, so every other message goes on
    // to the procedure of the dialog's class.
    return CallClassProcedure(h, msg, w, l);
}

// Wildcard match of a DOS pattern ('?' one character, '*' any run), letters without case.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // An empty pattern matches only an empty rest of the name.
    if (pattern.empty()) return name.empty();
    // A '*' tries every split of the rest, from the empty run up to the whole rest (i reaches
    // name.size()). For "*.map" against "a.map", i = 0 fails and i = 1 leaves ".map", which
    // matches.
    if (pattern[0] == '*') {
        for (std::size_t i = 0; i <= name.size(); ++i) {
            if (MatchesPattern(name.substr(i), pattern.substr(1))) return true;
        }
        return false;
    }
    // Any pattern character but '*' needs one name character.
    if (name.empty()) return false;
    // Only ASCII A-Z are lowered; every other byte, double-byte ones included, is compared as it
    // stands.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (pattern[0] != '?' && lower(pattern[0]) != lower(name[0])) return false;
    return MatchesPattern(name.substr(1), pattern.substr(1));
}

// The names of the regular files in the folder that match the pattern, in byte order; the
// error_code forms do not throw, so a missing or unreadable folder gives an empty list.
std::vector<std::string> ListFolder(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // Subfolders and entries whose kind cannot be read are skipped.
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (MatchesPattern(name, pattern)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The name on a row of the hidden, sorted list box; a row that does not exist (LB_ERR) or an empty
// one gives an empty string.
std::string FileNameText(ui::Hwnd page, int row) {
    const ui::Hwnd box = ui::GetDlgItem(page, kIdFileNames);
    const auto n = ui::SendMessage(box, ui::LB_GETTEXTLEN, static_cast<ui::WParam>(row), 0);
    if (n <= 0) return {};
    // One byte more than the length for the terminator LB_GETTEXT writes; the resize then drops
    // it.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    ui::SendMessage(box, ui::LB_GETTEXT, static_cast<ui::WParam>(row), reinterpret_cast<ui::LParam>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The item's text pointer is not const, so the row's text is inserted from a copy.
void AddListViewRow(ui::Hwnd list, int row, const std::string& text) {
    std::string copy = text;
    ui::LvItem item;
    item.mask = ui::LVIF_TEXT;
    item.iItem = row;
    item.pszText = copy.data();
    ui::SendMessage(list, ui::LVM_INSERTITEMA, 0, reinterpret_cast<ui::LParam>(&item));
}

// The 12-pixel regular gothic of the preview mode labels; it lives as long as the program.
const ui::Font* PreviewLabelFont() {
    // Made on the first call and never freed, so that every control given it keeps a live font.
    static const ui::Font* font = new ui::Font(fw::CreateJapaneseFont(12, 1, 0));
    return font;
}

// A missing control or font leaves the control's font as it is.
void SetControlFont(ui::Hwnd control, const ui::Font* font) {
    if (control && font) ui::SendMessage(control, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
}

// Draws white text into the page's picture, not onto the window; it shows once the page is
// repainted.
void TextOnPanel(ui::Hwnd page, fw::Dib* dib, int x, int y, const std::string& sjis, int size) {
    fw::DrawTextOnDib(page, dib, x, y, sjis.c_str(), size, 1, kWhite);
}

// Page 1: the map or saved game of a single-play game, with its preview.
class FilePage final : public SetupPageWindow<FilePage> {
  public:
    // Kind() takes the class name and the registration from this description.
    static constexpr ui::WindowDesc kDesc = PageDesc(kSingleFilePageClass);
    using Messages = ui::Handles<msg::SetupPageShow>;
    using SetupPageWindow::SetupPageWindow;

    // The container shows or hides the page through this message.
    void On(msg::SetupPageShow, bool show) {
        ui::ShowWindow(Handle(), show ? ui::SW_SHOWNORMAL : ui::SW_HIDE);
    }

  private:
    // The preview is freed with the page so that it does not outlive it.
    void OnDestroy() override {
        mapview::FreeMapPreview();
        summary_.reset();
    }
    bool IsWhiteLabel(int id) const override {
        // The three preview ids must stay consecutive: the range here, the mode arithmetic in
        // OnCommand and the loop in SwitchSetupFileList all rely on it.
        return (id >= kIdPreviewNormal && id <= kIdPreviewPlacement) || id == kIdStatusLine;
    }

    // LoadBasics comes first: the layout needs font_ and the panel draws into background_. The
    // page opens on the maps list with an empty panel.
    bool OnCreate() override {
        LoadBasics();
        CreateFilePageLayout(Handle(), font_.get(), kButtonsNextBack);
        FillList(0);
        DrawMapInfoPanel(Handle(), background_.get(), nullptr, 0);
        return true;
    }
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        // A click, right click or drag start on the list chooses the row under it; iItem is -1
        // when no row is there, which forgets the choice.
        if (hdr.idFrom == kIdFileList && (hdr.code == ui::NM_CLICK || hdr.code == ui::NM_RCLICK ||
                                          hdr.code == ui::LVN_BEGINDRAG)) {
            ChooseRow(ui::NotifyRecord<ui::NmItemActivate>(hdr).iItem);
        }
        return 0;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        const ui::Hwnd h = Handle();
        switch (id) {
        case kIdPreviewNormal:
        case kIdPreviewBuildings:
        case kIdPreviewPlacement:
            // The mode is 0, 1 or 2 in the order of the ids; with no file chosen only the mode is
            // kept, for the next drawing.
            previewMode_ = id - kIdPreviewNormal;
            if (summary_) DrawMapInfoPanel(h, background_.get(), &*summary_, previewMode_);
            break;
        case kIdNewGame: SwitchList(0); break;
        case kIdSavedGames: SwitchList(1); break;
        case kIdDeleteSave: DeleteChosenSaveFile(); break;
        case kIdSetupNext:
            // Next does nothing until a row is chosen.
            if (chosenRow_ < 0) break;
            // A saved game skips the corps page and goes straight to the conditions; a map goes to
            // the corps page first.
            SetSavedGameChosen(listKind_ == 1 ? 1 : 0);
            msg::SetupNextPage::Send(Container(),
                                     listKind_ == 1 ? kPageSingleConditions : kPageSingleCorps,
                                     kPageSingleFile);
            break;
        case kIdSetupBack:
            // Back drops the preview and the chosen row and draws the empty panel before the
            // container returns to the title page.
            mapview::FreeMapPreview();
            summary_.reset();
            chosenRow_ = -1;
            DrawMapInfoPanel(h, background_.get(), nullptr, previewMode_);
            msg::SetupPrevPage::Send(Container(), kPageTitle, kPageSingleFile);
            break;
        default: break;
        }
    }

    // The page forgets the chosen file and its preview.
    void ForgetFileChoice() {
        const ui::Hwnd page = Handle();
        chosenRow_ = -1;
        summary_.reset();
        // With nothing chosen, Next and the delete button are both disabled.
        EnableSetupNextButton(page, false);
        ui::EnableWindow(ui::GetDlgItem(page, kIdDeleteSave), false);
        DrawMapInfoPanel(page, background_.get(), nullptr, previewMode_);
    }
    // The kind and the folder its names are read from are kept together, since ChooseRow and the
    // delete join folder_ with a row's name.
    void FillList(int kind) {
        listKind_ = kind;
        folder_ = FillSetupFileList(Handle(), kind, false);
    }
    void SwitchList(int kind) {
        // Choosing the list already shown keeps the current choice.
        if (listKind_ == kind) return;
        listKind_ = kind;
        folder_ = SwitchSetupFileList(Handle(), kind, previewMode_, false);
        ForgetFileChoice();
    }
    // A row is checked against the rule tables first (with a box when refused), then drawn as a
    // preview; only when both succeed is it recorded as the single-play choice.
    void ChooseRow(int row) {
        const ui::Hwnd page = Handle();
        if (row < 0) {
            ForgetFileChoice();
            return;
        }
        const std::string name = FileNameText(page, row);
        if (!ConfirmLoadableFile(page, folder_, name)) {
            ForgetFileChoice();
            ui::SetWindowText(ui::GetDlgItem(page, kIdStatusLine), Sjis("ファイルを読み込めません。"));
            return;
        }
        // The preview is drawn in mode 0; when it fails, the row is refused without a box.
        if (!mapview::RenderMapFilePreview(page, (folder_ + name).c_str(), 0)) {
            // The file changed since the list was made: it cannot be chosen.
            ForgetFileChoice();
            ui::SetWindowText(ui::GetDlgItem(page, kIdStatusLine), Sjis("ファイルを読み込めません。"));
            return;
        }
        ui::SetWindowText(ui::GetDlgItem(page, kIdStatusLine), "");
        // summary_ takes the preview record that the panel and later mode changes draw from.
        summary_ = *mapview::GetMapPreview();
        chosenRow_ = row;
        SetChosenSetupFile(false, name.c_str(), listKind_);
        EnableSetupNextButton(page, true);
        DrawMapInfoPanel(page, background_.get(), &*summary_, previewMode_);
        const ui::Hwnd remove = ui::GetDlgItem(page, kIdDeleteSave);
        // The delete button is shown only on the saved-games list, so on the maps list it stays
        // disabled.
        if (ui::IsWindowVisible(remove)) ui::EnableWindow(remove, true);
    }
    // Removes the chosen saved game from the disk after a Yes/No box naming it in UTF-8, then
    // drops its row from both lists.
    void DeleteChosenSaveFile() {
        const ui::Hwnd page = Handle();
        if (chosenRow_ < 0) {
            SetupMessageBox(page, "ファイルが指定されていません。", ui::MB_OK);
            return;
        }
        const std::string name = FileNameText(page, chosenRow_);
        const std::string question = core::SjisToUtf8(name) + "を削除しますか？";
        if (SetupMessageBox(page, question.c_str(), ui::MB_YESNO) != ui::IDYES) return;
        std::error_code ec;
        // remove gives false when nothing was removed, which counts as a failure like any error.
        if (!fs::remove(fs::path(folder_) / name, ec) || ec) {
            SetupMessageBox(page, "ファイルの削除に失敗しました。", ui::MB_OK);
            return;
        }
        // The same index is deleted from the list view and the hidden list box, so the two stay
        // row for row.
        ui::SendMessage(ui::GetDlgItem(page, kIdFileList), ui::LVM_DELETEITEM, static_cast<ui::WParam>(chosenRow_), 0);
        ui::SendMessage(ui::GetDlgItem(page, kIdFileNames), ui::LB_DELETESTRING, static_cast<ui::WParam>(chosenRow_), 0);
        // The recorded single-play choice is cleared, as the file it named is gone.
        SetChosenSetupFile(false, nullptr, listKind_);
        mapview::FreeMapPreview();
        ForgetFileChoice();
    }

    // Starts on maps, matching FillList(0) in OnCreate.
    int listKind_ = 0;  // 0 maps, 1 saved games
    int chosenRow_ = -1;
    // 0 normal, 1 buildings, 2 placement: the order of the preview ids.
    int previewMode_ = 0;
    std::optional<mapview::MapPreviewRecord> summary_;
    // The folder of the list shown; row names are appended to it directly.
    std::string folder_;
};

// Page 2: the player's corps, in the corps list the page embeds.
class CorpsPage final : public SetupPageWindow<CorpsPage> {
  public:
    // Kind() takes the class name and the registration from this description.
    static constexpr ui::WindowDesc kDesc = PageDesc(kSingleCorpsPageClass);
    using Messages = ui::Handles<msg::SetupPageShow, msg::CorpsChosen>;
    using SetupPageWindow::SetupPageWindow;

    void On(msg::SetupPageShow, bool show) { OnShowPage(show); }
    // Entry -1 means no corps; the handler answers 1.
    int On(msg::CorpsChosen, int entry) {
        OnCorpsChosen(entry);
        return 1;
    }

  private:
    // The embedded list is destroyed here only if it still exists.
    void OnDestroy() override {
        if (dialog_ && ui::IsWindow(dialog_)) ui::DestroyWindow(dialog_);
        dialog_ = {};
    }
    bool IsWhiteLabel(int id) const override { return id == kIdStatusLine; }
    // Under the list, what is missing or refused: the corps folder that cannot be made, the
    // corps files that cannot be read (the first with its reason), or any corps in the folder
    // (with where corps are made).
    // The line stands over the band of the page's picture: it is shown only with something to
    // say.
    void SayWhyTheListIsEmpty() {
        const ui::Hwnd line = ui::GetDlgItem(Handle(), kIdStatusLine);
        // An empty notice hides the line, so it never covers the picture's band with nothing to
        // say.
        const std::string reason = organize::CorpsListNotice();
        ui::SetWindowText(line, Sjis(reason).c_str());
        ui::ShowWindow(line, reason.empty() ? ui::SW_HIDE : ui::SW_SHOW);
    }

    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        LoadBasics();
        CreateSetupButtons(h, font_.get(), kButtonsNextBack);
        // Next stays disabled and the chosen corps is cleared until the embedded list reports a
        // corps.
        EnableSetupNextButton(h, false);
        SetSelectedCorpsFile(-1);
        // The list's edit mode is set before the list is made.
        organize::SetCorpsListEditMode(0);
        // The list starts hidden until the page is shown and takes the black-background procedure;
        // when it cannot be made, the page works without it.
        dialog_ = organize::CreateCorpsListDialog(h);
        if (dialog_) {
            ui::ShowWindow(dialog_, ui::SW_HIDE);
            ui::SetWindowLongPtr(dialog_, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&CorpsDialogBackgroundProc));
        }
        // Two lines in the bottom band, left of the buttons: the list reaches down to the band.
        const ui::Hwnd status =
            fw::CreateStaticCtl(h, kIdStatusLine, 24, kSetupButtonBandTop + 3, 380, 28);
        // The status line uses the page's bold font.
        SetControlFont(status, font_.get());
        SayWhyTheListIsEmpty();
        return true;
    }
    void OnCorpsChosen(int entry) {
        SetSelectedCorpsFile(entry);
        // Next is enabled only while a corps is chosen.
        EnableSetupNextButton(Handle(), entry != -1);
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == kIdSetupNext) {
            // The conditions page opens only when the chosen corps file has its headquarters;
            // otherwise a box says so and the page stays.
            if (organize::CorpsFileHasHQ(GetSelectedCorpsFile())) {
                msg::SetupNextPage::Send(Container(), kPageSingleConditions, kPageSingleCorps);
            } else {
                SetupMessageBox(Handle(), "その軍団は司令部が作成されていません。", ui::MB_OK);
            }
        } else if (id == kIdSetupBack) {
            msg::SetupPrevPage::Send(Container(), kPageSingleFile, kPageSingleCorps);
        }
    }
    // On each show the list is placed over the page and shown, and the notice is read again so it
    // matches the corps folder at that moment; hiding hides both.
    void OnShowPage(bool show) {
        const ui::Hwnd h = Handle();
        if (show) {
            if (dialog_) {
                PlaceCorpsList(h, dialog_, ui::SWP_NOZORDER);
                ui::ShowWindow(dialog_, ui::SW_SHOW);
            }
            SayWhyTheListIsEmpty();
            ui::ShowWindow(h, ui::SW_SHOWNORMAL);
        } else {
            if (dialog_) ui::ShowWindow(dialog_, ui::SW_HIDE);
            ui::ShowWindow(h, ui::SW_HIDE);
        }
    }

    // The embedded corps list; null when it could not be made or after destruction.
    ui::Hwnd dialog_{};
};

}  // namespace

// Lays out a file page: the hidden sorted list box keeps the file names and the list view shows
// one row per name in the same order, beside the preview panel's controls.
void CreateFilePageLayout(ui::Hwnd page, const ui::Font* font, int buttonStyle) {
    CreateSetupButtons(page, font, buttonStyle);
    EnableSetupNextButton(page, false);
    const ui::Hwnd box = fw::CreateListBoxCtl(page, kIdFileNames, 240, 20, 200, 238,
                                              ui::LBS_SORT | ui::LBS_HASSTRINGS | ui::LBS_NOINTEGRALHEIGHT);
    ui::ShowWindow(box, ui::SW_HIDE);
    CreateFileListView(page, kIdFileList, 20, 20, 200, 238, Sjis("マップ名称").c_str(), font);
    const ui::Hwnd text = fw::CreateEditCtl(page, kIdMapDescription, 230, 190, 168, 66,
                                            ui::WS_BORDER | ui::WS_VSCROLL | ui::ES_MULTILINE | ui::ES_READONLY |
                                                ui::ES_AUTOVSCROLL);
    SetControlFont(text, font);
    // The preview modes keep their boxes: "配置範囲" beside its button fits 68 pixels in the
    // regular weight of the page's font, not in the bold one.
    const ui::Font* regular = font ? PreviewLabelFont() : nullptr;
    CreateTextButton(page, kIdPreviewNormal, 230, 168, 60, 20, ui::BS_AUTORADIOBUTTON | ui::WS_GROUP,
                     Sjis("通常").c_str(), regular);
    CreateTextButton(page, kIdPreviewBuildings, 290, 168, 60, 20, ui::BS_AUTORADIOBUTTON, Sjis("建物").c_str(),
                     regular);
    CreateTextButton(page, kIdPreviewPlacement, 350, 168, 68, 20, ui::BS_AUTORADIOBUTTON, Sjis("配置範囲").c_str(),
                     regular);
    CreateTextButton(page, kIdNewGame, 19, 371, 70, 20, ui::BS_AUTORADIOBUTTON | ui::BS_PUSHLIKE | ui::WS_GROUP,
                     Sjis("新規ｹﾞｰﾑ").c_str(), font);
    CreateTextButton(page, kIdSavedGames, 94, 371, 70, 20, ui::BS_AUTORADIOBUTTON | ui::BS_PUSHLIKE,
                     Sjis("保存ﾃﾞｰﾀ").c_str(), font);
    // In the bold weight "保存ﾃﾞｰﾀ消去" would fill the whole 80 pixels, up to the button's edges.
    const ui::Hwnd remove = CreateTextButton(page, kIdDeleteSave, 174, 371, 80, 20, ui::BS_PUSHBUTTON,
                                             Sjis("保存ﾃﾞｰﾀ消去").c_str(), regular);
    // The delete button appears only with the saved-games list.
    ui::ShowWindow(remove, ui::SW_HIDE);
    const ui::Hwnd status = fw::CreateStaticCtl(page, kIdStatusLine, 20, 260, 200, 20);
    SetControlFont(status, font);
    // The page opens on the normal preview and the new-game list.
    ui::SendMessage(ui::GetDlgItem(page, kIdPreviewNormal), ui::BM_SETCHECK, ui::BST_CHECKED, 0);
    ui::SendMessage(ui::GetDlgItem(page, kIdNewGame), ui::BM_SETCHECK, ui::BST_CHECKED, 0);
}

// Without live tables the answer is false and no box is shown.
bool ConfirmLoadableFile(ui::Hwnd page, const std::string& folder, const std::string& name) {
    rules::TableDirectory* tables = LiveTables();
    if (!tables) return false;
    const rules::FileStatus status = rules::CheckMapOrSaveFile(*tables, folder + name);
    // The status converts to true when the file would load.
    if (status) return true;
    const std::string text = core::SjisToUtf8(name) + "は読み込めません。\n" + rules::ReportRefusal(status) + "。";
    SetupMessageBox(page, text.c_str(), ui::MB_OK);
    // Its row does not stay marked as if it were chosen.
    ui::LvItem clear;
    clear.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    clear.state = 0;
    // Index -1 clears the selected and focused marks from every row of the list view.
    ui::SendMessage(ui::GetDlgItem(page, kIdFileList), ui::LVM_SETITEMSTATE, ui::WParam(-1),
                    reinterpret_cast<ui::LParam>(&clear));
    return false;
}

// Kind 0 lists the maps, any other kind the saved games; the folder of that kind comes back for
// the caller to keep.
std::string FillSetupFileList(ui::Hwnd page, int kind, bool network) {
    const char* pattern = kind == 0 ? kMapPattern : kSavePattern;
    std::string folder = SetupFileFolder(pattern);
    ListSetupFiles(page, pattern, network);
    SetFileListColumnTitle(page, kIdFileList, Sjis(kind == 0 ? "マップ名称" : "保存データファイル名称").c_str());
    return folder;
}

// The steps of a switch to another list: mode buttons, delete button, recorded kind, the refilled
// list, and the preview freed.
std::string SwitchSetupFileList(ui::Hwnd page, int kind, int previewMode, bool network) {
    // The mode buttons keep the chosen mode checked.
    for (int i = 0; i < 3; ++i) {
        ui::SendMessage(ui::GetDlgItem(page, kIdPreviewNormal + i), ui::BM_SETCHECK,
                        i == previewMode ? ui::BST_CHECKED : 0, 0);
    }
    const ui::Hwnd remove = ui::GetDlgItem(page, kIdDeleteSave);
    // Delete is shown only for saved games and always starts disabled until a row is chosen.
    ui::ShowWindow(remove, kind == 1 ? ui::SW_SHOW : ui::SW_HIDE);
    ui::EnableWindow(remove, false);
    // Records whether the file of that play will come from a saved game.
    SetChosenFromSave(network, kind);
    std::string folder = FillSetupFileList(page, kind, network);
    mapview::FreeMapPreview();
    return folder;
}

// The map pattern gives the program's MAP/ folder; any other pattern gives SAVE/.
std::string SetupFileFolder(const char* pattern) {
    const bool maps = std::strcmp(pattern, kMapPattern) == 0;
    return std::string(fw::GetProgramDirectory()) + (maps ? "MAP/" : "SAVE/");
}

// Fills the hidden list box from the folder, then gives each readable file a list-view row, and
// returns how many rows were listed.
int ListSetupFiles(ui::Hwnd page, const char* pattern, bool network) {
    const bool maps = std::strcmp(pattern, kMapPattern) == 0;
    const std::string folder = SetupFileFolder(pattern);
    const ui::Hwnd box = ui::GetDlgItem(page, kIdFileNames);
    const ui::Hwnd list = ui::GetDlgItem(page, kIdFileList);
    ui::SendMessage(box, ui::LB_RESETCONTENT, 0, 0);
    for (const std::string& name : ListFolder(folder, pattern)) {
        ui::SendMessage(box, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(name.c_str()));
    }
    // Redrawing is off while the rows are rebuilt and turned back on, with a repaint, after the
    // loop.
    ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
    ui::SendMessage(list, ui::LVM_DELETEALLITEMS, 0, 0);
    const ui::Hwnd status = ui::GetDlgItem(page, kIdStatusLine);
    ui::SetWindowText(status, Sjis("ファイル検索中..."));
    const int rows = static_cast<int>(ui::SendMessage(box, ui::LB_GETCOUNT, 0, 0));
    std::vector<int> removed;
    // A saved game's play kind must be 2 for a network list and 1 for single play; maps are not
    // filtered by it.
    const std::uint8_t playKind = network ? 2 : 1;
    int listed = 0;
    for (int row = 0; row < rows; ++row) {
        const std::string name = FileNameText(page, row);
        // A file that cannot be read, or a saved game of the other kind of play, gets no row;
        // its list box row goes too, so that both lists stay row for row.
        if (!mapview::RenderMapFilePreview(page, (folder + name).c_str(), 1) ||
            (!maps && mapview::GetMapPreview()->playKind != playKind)) {
            removed.push_back(row);
            continue;
        }
        // The name without its last four characters; shorter names give an empty stem. "abc.xyz"
        // gives "abc".
        const std::string stem = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
        std::string text = maps ? std::string(mapview::GetMapPreview()->title) : stem;
        // A map without a title yet (a new map of the editor) is named by its file: a blank row
        // could be neither found nor told from another.
        if (text.empty()) text = stem;
        // listed counts only the kept rows, so list-view rows come out in the order of the
        // surviving list-box rows.
        AddListViewRow(list, listed++, text);
    }
    // Frees the last file's preview drawn in the loop.
    mapview::FreeMapPreview();
    ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
    ui::InvalidateRect(list, nullptr, true);
    ui::SetWindowText(status, "");
    // Refused rows are deleted from the back so earlier indexes stay valid: with rows 0-3 and 1
    // and 3 refused, 3 goes, then 1, leaving old rows 0 and 2 as 0 and 1, matching list-view rows
    // 0 and 1.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        ui::SendMessage(box, ui::LB_DELETESTRING, static_cast<ui::WParam>(*it), 0);
    }
    return listed;
}

// Redraws the information panel into the page picture; a null summary gives the empty panel with
// zero counts and disabled mode buttons.
void DrawMapInfoPanel(ui::Hwnd page, fw::Dib* background, const mapview::MapPreviewRecord* summary, int mode) {
    if (!background) return;
    // A fresh copy of the page's picture under everything the panel draws.
    const std::unique_ptr<fw::Dib> fresh = LoadPagePicture(kPagePicture);
    fw::HvDIBitBltOpaque(background, 0, 0, background->GetWidth(), background->GetHeight(), fresh.get(), 0, 0);
    // The frame sits one pixel outside the preview blitted at (230, 30).
    fw::FrameRectColorOnDib(page, background, 229, 29, 358, 159, kWhite);
    if (summary && mode >= 0 && mode < 3 && summary->pictures[mode]) {
        fw::Dib* picture = summary->pictures[mode].get();
        fw::HvDIBitBltOpaque(background, 230, 30, picture->GetWidth(), picture->GetHeight(), picture, 0, 0);
    }
    TextOnPanel(page, background, 370, 30, Sjis("参加国："), 14);
    fw::Dib marks(kCountryMarksPicture);
    if (marks.HasBits()) {
        // The marks picture holds four marks side by side, each a quarter of its width.
        const int w = marks.GetWidth() / 4;
        for (int c = 0; c < 4; ++c) {
            // The upper row shows a mark only for countries whose bit is set in countryMask
            // (0b0101: countries 0 and 2); the lower row always shows all four, as the count
            // columns' headings.
            if (summary && ((summary->countryMask >> c) & 1)) {
                fw::HvDIBitBlt(background, 426 + 20 * c, 28, w, marks.GetHeight(), &marks, w * c, 0, 0);
            }
            fw::HvDIBitBlt(background, 426 + 20 * c, 56, w, marks.GetHeight(), &marks, w * c, 0, 0);
        }
    }
    static constexpr const char* kRowTitles[6] = {"首  都", "大都市", "都  市", "  町  ", "空  港", "  港  "};
    for (int r = 0; r < 6; ++r) {
        // Six rows 14 pixels apart from y = 76; each country's count sits 20 pixels further right,
        // right-aligned in three digits.
        const int y = 76 + 14 * r;
        fw::DrawTextShadowedOnDib(page, background, ui::Rect{370, y, 418, y + 14}, Sjis(kRowTitles[r]).c_str(), 14,
                                  1, kWhite, ui::DT_CENTER);
        for (int c = 0; c < 4; ++c) {
            char count[8];
            std::snprintf(count, sizeof count, "%3d", summary ? summary->siteCounts[c][r] : 0);
            TextOnPanel(page, background, 419 + 20 * c, y + 1, count, 12);
        }
    }
    const ui::Hwnd text = ui::GetDlgItem(page, kIdMapDescription);
    // Without a summary the description box gets a single space.
    ui::SetWindowText(text, summary ? std::string(summary->description) : std::string(" "));
    ui::MoveWindow(text, 230, 190, 168, 66, true);
    ui::MoveWindow(ui::GetDlgItem(page, kIdPreviewNormal), 230, 168, 60, 20, true);
    ui::MoveWindow(ui::GetDlgItem(page, kIdPreviewBuildings), 290, 168, 60, 20, true);
    ui::MoveWindow(ui::GetDlgItem(page, kIdPreviewPlacement), 350, 168, 68, 20, true);
    // The modes can be chosen only with a file chosen.
    for (int i = 0; i < 3; ++i) ui::EnableWindow(ui::GetDlgItem(page, kIdPreviewNormal + i), summary != nullptr);
    if (summary) {
        char line[64];
        TextOnPanel(page, background, 430, 170, Sjis(summary->searchOption ? "索敵あり" : "索敵なし"), 12);
        std::snprintf(line, sizeof line, "%d日目の %d時まで", summary->dayLimit, summary->hourLimit);
        TextOnPanel(page, background, 430, 186, Sjis(line), 12);
        std::snprintf(line, sizeof line, "%d部隊まで配置可能", summary->deployLimit);
        TextOnPanel(page, background, 430, 202, Sjis(line), 12);
        // The optional rule lines stack 16 pixels below the deployment line at 202, at 218 and
        // then 234.
        int y = 202;
        using G = rules::GameSettingsRecord;
        if (summary->ruleWord & G::kRuleAllianceChange) {
            TextOnPanel(page, background, 430, y += 16, Sjis("初期設定での同盟変更可能"), 12);
        }
        if (summary->ruleWord & G::kRuleReinforcement) {
            TextOnPanel(page, background, 430, y += 16, Sjis("ゲーム中の増援可能"), 12);
        }
    }
    ui::InvalidateRect(page, nullptr, false);
}

// For single play loads the chosen file into the live tables; for either play draws the miniature
// when a target is given. Returns 0 when there is no name, no tables or the file is refused (with
// a box).
int LoadChosenGameFile(ui::Hwnd page, int network, fw::Dib* miniatureTarget) {
    rules::TableDirectory* tables = LiveTables();
    if (network == 0) {
        std::int32_t fromSave = 0;
        // The name is cut to 259 bytes without splitting a double-byte character.
        const std::string name = CutSjisName(GetChosenSetupFile(false, &fromSave), 259);
        // Whether play starts from a save is recorded even when no file is chosen.
        SetStartFromSave(fromSave);
        if (name.empty() || !tables) return 0;
        rules::GameSettingsCursor settings(*tables);
        shell::GameWorld* world = shell::CurrentGameWorld();
        rules::GameEvents quiet;
        // Without a game world or its events, a local event set receives what the load reports.
        rules::GameEvents& events = (world && world->events) ? *world->events : quiet;
        const std::string programDir = fw::GetProgramDirectory();
        // A file refused leaves the tables and the settings as they were.
        const rules::FileStatus status =
            fromSave ? rules::LoadSaveGame(*tables, events, programDir, name)
                     : rules::LoadMapFromMapFolder(*tables, events, programDir, name);
        if (!status) {
            const std::string text = core::SjisToUtf8(name) + "は読み込めません。\n" + rules::ReportRefusal(status) + "。";
            SetupMessageBox(page, text.c_str(), ui::MB_OK);
            return 0;
        }
        // A map starts with deployment 1, a saved game with 0.
        settings.SetDeployment(fromSave ? 0 : 1);
        if (!fromSave) {
            rules::CountryCursor countries(*tables);
            // On a map, countries with participation 1 are set in play and keep 1; all others are
            // set out with participation 2.
            for (int c = 0; c < rules::kCountryCount; ++c) {
                if (!countries.Select(c)) continue;
                const bool computer = countries.GetParticipation() == 1;
                countries.SetState(computer ? sim::kCountryInPlay : sim::kCountryOut);
                countries.SetParticipation(computer ? 1 : 2);
            }
        }
        rules::GameContext ctx(*tables, mapview::MapContextEnv());
        // Hex occupancy is rebuilt from the newly loaded tables.
        ctx.RebuildHexOccupancy();
    }
    // The miniature is drawn at (12, 30) of the target; a network call without tables still
    // answers 1.
    if (miniatureTarget && tables) mapview::RenderMapMiniature(*tables, *miniatureTarget, 12, 30);
    return 1;
}

SetupPageKind FilePageKind() {
    return FilePage::Kind();
}
SetupPageKind CorpsPageKind() {
    return CorpsPage::Kind();
}

}  // namespace zv::setup
