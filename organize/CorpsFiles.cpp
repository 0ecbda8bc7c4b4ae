/*
 * Keeps the user's corps files in the USER folder and runs the dialogs that list, choose and edit
 * them. ListCorpsFiles puts the existing useFrc file names into a hidden list box. FillCorpsList
 * reads each file through the working force into world.corpsFiles.entries and adds a list-view row
 * for each readable one; rowEntry maps rows to entries. The commands for new, duplicate, delete,
 * rename and production type each load a file into the working force, change it and save it.
 * Refresh then rebuilds both lists and selects the remembered file again. CorpsDialog shares this
 * code between the manager or choice dialog and the child list dialog. ChooseCountryCorps decides
 * whether to load a file into a country slot or edit the slot itself.
 */
#include "organize/CorpsFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/ListViewRows.h"
#include "framework/gui/TextFields.h"
#include "framework/gui/WindowUtilities.h"
#include "organize/OrganizeDialog.h"
#include "organize/OrganizeWorld.h"
#include "platform/core/Ascii.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/files/GameFileHeader.h"
#include "rules/files/GameFileIo.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/Bytes.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/RuleCursors.h"
#include "rules/troops/TroopMembers.h"
#include "shell/MessageTypes.h"

namespace zv::organize {

namespace {

// Dialog 317 (the choice among the corps files) has a 読込 button; 309 and 325 have none.
bool IsChoiceDialog(ui::Hwnd dialog) { return ui::GetDlgItem(dialog, kIdCorpsLoad) != ui::Hwnd{}; }

using zv::core::Sjis;

ui::Hwnd CorpsList(ui::Hwnd dialog) {
    return ui::GetDlgItem(dialog, kIdCorpsList);
}

// The entry must be a valid index; the file is read into the cursor's slot.
rules::FileStatus LoadEntry(OrganizeWorld& world, rules::ForceCursor& fc, int entry) {
    return fc.LoadUserForceFile(world.corpsDirectory,
                                world.corpsFiles.entries[std::size_t(entry)].fileName);
}

// Every load and save made by the file commands goes through this cursor, so each one overwrites
// whatever the working force held.
rules::ForceCursor WorkingForce(OrganizeWorld& world) {
    rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
    fc.SelectSlot(kWorkingForce);
    return fc;
}

int SelectedCorpsRow(ui::Hwnd dialog) {
    // Searching from -1 finds the first selected row; with no row selected, the result is -1.
    return int(
        ui::SendMessage(CorpsList(dialog), ui::LVM_GETNEXTITEM, ui::WParam(-1), ui::LVNI_SELECTED));
}

int SelectedEntry(OrganizeWorld& world, ui::Hwnd dialog) {
    return world.corpsFiles.EntryOfRow(SelectedCorpsRow(dialog));
}

// Row index -1 clears selection and focus on every row; a negative row then leaves nothing
// selected.
void SelectOnlyRow(ui::Hwnd list, int row) {
    ui::LvItem clear;
    clear.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    clear.state = 0;
    ui::SendMessage(list, ui::LVM_SETITEMSTATE, ui::WParam(-1), reinterpret_cast<ui::LParam>(&clear));
    if (row < 0) return;
    ui::LvItem set;
    set.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    set.state = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    ui::SendMessage(list, ui::LVM_SETITEMSTATE, ui::WParam(row), reinterpret_cast<ui::LParam>(&set));
    ui::SendMessage(list, ui::LVM_ENSUREVISIBLE, ui::WParam(row), 0);
}

bool Ask(ui::Hwnd dialog, const std::string& text) {
    // True only for Yes.
    return OrganizeMessageBox(dialog, text, kOrganizeCaption, ui::MB_YESNO) == ui::IDYES;
}

// Writes the working force to a corps file; a failure is told and leaves the old file.
bool SaveWorking(OrganizeWorld& world, ui::Hwnd dialog, rules::ForceCursor& fc,
                 const std::string& fileName) {
    const rules::FileStatus st = fc.SaveUserForceFile(world.corpsDirectory, fileName.c_str());
    if (!st.ok) Tell(dialog, "軍団ファイル " + fileName + " を保存できませんでした。");
    return st.ok;
}

// One row of the list for entry i: the corps name and its production type.
void AddRow(OrganizeWorld& world, ui::Hwnd list, int i, const char* name, std::string type) {
    std::string text = name;
    ui::LvItem item;
    item.mask = ui::LVIF_TEXT | ui::LVIF_PARAM;
    // Inserting at the count of rows so far keeps rows in load order. Row r shows entry
    // rowEntry[r]: with entries 0 and 2 readable and 1 refused, rowEntry is {0,2}.
    item.iItem = int(world.corpsFiles.rowEntry.size());
    item.pszText = text.data();
    item.lParam = i;
    // The subitem text is set on the row the list reports, not on the requested index.
    const int row = int(ui::SendMessage(list, ui::LVM_INSERTITEMA, 0, reinterpret_cast<ui::LParam>(&item)));
    ui::LvItem sub;
    sub.iSubItem = 1;
    sub.pszText = type.data();
    ui::SendMessage(list, ui::LVM_SETITEMTEXTA, ui::WParam(row), reinterpret_cast<ui::LParam>(&sub));
    world.corpsFiles.rowEntry.push_back(i);
}

bool Unreadable(OrganizeWorld& world, int entry) {
    // An index out of range counts as readable here; callers check Valid separately.
    return world.corpsFiles.Valid(entry) &&
           !world.corpsFiles.entries[std::size_t(entry)].problem.empty();
}

// The corps folder, made when it is missing (a program folder copied by hand, or one whose
// USER was removed while the game ran), so that what is made next has a place; why it cannot
// be made is kept for the empty list to say.
void EnsureCorpsFolder(OrganizeWorld& world) {
    const std::string folder = rules::GamePath(world.corpsDirectory, "USER", "");
    world.corpsFiles.folderProblem.clear();
    std::string why;
    // On success, folderProblem stays cleared.
    if (core::MakeFolders(folder, &why)) return;
    // A file named USER (or one on the way to it) is what a player can mend; what else the
    // system says goes to the log.
    const bool inTheWay = why.find("in the way") != std::string::npos;
    world.corpsFiles.folderProblem =
        inTheWay ? "軍団フォルダ USER を作れません。\n同じ名前のファイルを移してください。"
                 : "軍団フォルダ USER を作れません。";
    // Control characters in the path and the reason are escaped before the log line is written.
    std::fprintf(stderr, "zv6: corps folder %s: %s\n",
                 core::EscapeControls(core::ShownPath(folder)).c_str(),
                 core::EscapeControls(why).c_str());
}

void ListCorpsFiles(OrganizeWorld& world, ui::Hwnd dialog) {
    EnsureCorpsFolder(world);
    ui::Hwnd files = ui::GetDlgItem(dialog, kIdCorpsFiles);
    ui::SendMessage(files, ui::LB_RESETCONTENT, 0, 0);
    // Only names that exist are added, in number order. fileCount therefore counts unreadable
    // files too.
    for (int n = 0; n < kCorpsFileLimit; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "useFrc%02d.prm", n);
        if (!core::FileExists(rules::GamePath(world.corpsDirectory, "USER", name))) continue;
        ui::SendMessage(files, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(name));
    }
    world.corpsFiles.fileCount = int(ui::SendMessage(files, ui::LB_GETCOUNT, 0, 0));
}

void FillCorpsList(OrganizeWorld& world, ui::Hwnd dialog) {
    ui::Hwnd list = CorpsList(dialog);
    ui::Hwnd files = ui::GetDlgItem(dialog, kIdCorpsFiles);
    ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
    ui::SendMessage(list, ui::LVM_DELETEALLITEMS, 0, 0);
    // Entries are wiped on every fill, and entry i always stands for list-box item i.
    world.corpsFiles.entries.fill(CorpsFileEntry{});
    world.corpsFiles.rowEntry.clear();
    rules::ForceCursor fc = WorkingForce(world);
    for (int i = 0; i < world.corpsFiles.fileCount && i < kCorpsFileLimit; ++i) {
        CorpsFileEntry& e = world.corpsFiles.entries[std::size_t(i)];
        char name[260] = {};
        ui::SendMessage(files, ui::LB_GETTEXT, ui::WParam(i), reinterpret_cast<ui::LParam>(name));
        // The file name is truncated to the field's size.
        std::snprintf(e.fileName, sizeof e.fileName, "%s", name);
        // A file that cannot be read (a production type of 32 or more included) gets no row but
        // keeps its entry: each row carries the entry it shows.
        if (const rules::FileStatus read = fc.LoadUserForceFile(world.corpsDirectory, e.fileName);
            !read) {
            e.problem = rules::CorpsFileRefusalWords(world.tables, rules::GamePath(world.corpsDirectory, "USER", e.fileName));
            continue;
        }
        std::snprintf(e.name, sizeof e.name, "%s", fc.GetName());
        std::snprintf(e.comment, sizeof e.comment, "%s", fc.GetComment());
        e.productionType = fc.GetProductionType();
        std::uint16_t templates[6] = {};
        std::uint16_t troops[6] = {};
        rules::CountTroopsByAltitudeFlag8000(fc, templates);
        rules::CountTroopsByAltitudeNoFlag8000(fc, troops);
        // Six counters are filled, but only the first five are kept.
        std::copy_n(templates, 5, e.templates);
        std::copy_n(troops, 5, e.troops);
        e.hasHq = rules::CountTroopsWithKind101(fc);
        AddRow(world, list, i, e.name,
               std::string(rules::GetProductionTypeName(*world.tables, e.productionType)));
    }
    ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
    // The type column reaches the list's side (beside the scroll bar when there is one): no
    // empty header cell after it.
    ui::Rect client{};
    ui::GetClientRect(list, &client);
    const int nameWidth = int(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, 0, 0));
    // Example: a client width of 240 and a name width of 158 leave 82, so the type column becomes
    // 82 wide. Below 64, the column keeps its own width.
    if (client.Width() - nameWidth >= 64)
        ui::SendMessage(list, ui::LVM_SETCOLUMNWIDTH, 1, ui::LParam(client.Width() - nameWidth));
    ui::InvalidateRect(list, nullptr, true);
}

void ShowCorpsEntry(OrganizeWorld& world, ui::Hwnd dialog, int entry) {
    // These controls are greyed before any check, so an absent, unlisted or unreadable entry
    // leaves them greyed with their old text.
    for (int id : {kIdCorpsName, kIdCorpsType, kIdCorpsTypeName}) {
        if (ui::Hwnd h = ui::GetDlgItem(dialog, id)) ui::EnableWindow(h, false);
    }
    const bool isChoice = IsChoiceDialog(dialog);
    if (entry < 0 || entry >= kCorpsFileLimit || world.corpsFiles.RowOfEntry(entry) < 0 ||
        Unreadable(world, entry)) {
        // No corps: the greyed type list stands alone, not under the name of a former one.
        if (!isChoice) {
            ui::ShowWindow(ui::GetDlgItem(dialog, kIdCorpsTypeName), ui::SW_HIDE);
            ui::ShowWindow(ui::GetDlgItem(dialog, kIdCorpsType), ui::SW_SHOW);
        }
        return;
    }
    const CorpsFileEntry& e = world.corpsFiles.entries[std::size_t(entry)];
    int templates = 0, troops = 0;
    for (int c = 0; c < 5; ++c) {
        templates += e.templates[c];
        troops += e.troops[c];
    }
    ui::Hwnd combo = ui::GetDlgItem(dialog, kIdCorpsType);
    ui::Hwnd typeName = ui::GetDlgItem(dialog, kIdCorpsTypeName);
    const std::string type(rules::GetProductionTypeName(*world.tables, e.productionType));
    if (isChoice) {
        // The choice dialog's type control only shows the name as text.
        ui::SetDlgItemText(dialog, kIdCorpsType, type);
    } else if (templates + troops > 0) {
        // A corps with troops keeps its production type: shown as text, not offered.
        ui::ShowWindow(combo, ui::SW_HIDE);
        ui::EnableWindow(combo, false);
        ui::SetWindowText(typeName, type);
        ui::ShowWindow(typeName, ui::SW_SHOW);
    } else {
        ui::EnableWindow(combo, true);
        ui::ShowWindow(combo, ui::SW_SHOW);
        ui::ShowWindow(typeName, ui::SW_HIDE);
    }
    ui::EnableWindow(ui::GetDlgItem(dialog, kIdCorpsName), true);
    ui::SetDlgItemText(dialog, kIdCorpsName, e.name);
    // InitCommon adds only the present production types, in order, so the count below this type
    // serves as its combo index.
    ui::SendMessage(combo, ui::CB_SETCURSEL,
                    ui::WParam(rules::CountProductionTypesBelow(*world.tables, e.productionType)),
                    0);
    char text[32];
    for (int c = 0; c < 5; ++c) {
        // Example: 3 templates and 12 troops give "  3／ 12".
        std::snprintf(text, sizeof text, "%3d%s%3d", e.templates[c], Sjis("／").c_str(), e.troops[c]);
        ui::SetDlgItemText(dialog, kIdCorpsCounts + c, text);
    }
    // Dialog 317's 1179 is its キャンセル button: its caption stays.
    if (!isChoice) {
        std::snprintf(text, sizeof text, "%3d%s%3d", templates, Sjis("／").c_str(), troops);
        ui::SetDlgItemText(dialog, kIdCorpsTotal, text);
    }
    SelectOnlyRow(CorpsList(dialog), world.corpsFiles.RowOfEntry(entry));
}

void Refresh(OrganizeWorld& world, ui::Hwnd dialog) {
    // Entry indices shift when files are added or deleted, so the selected file's name is
    // remembered before the lists are rebuilt.
    const int entry = SelectedEntry(world, dialog);
    const std::string remembered =
        world.corpsFiles.Valid(entry) ? world.corpsFiles.entries[std::size_t(entry)].fileName : "";
    ListCorpsFiles(world, dialog);
    FillCorpsList(world, dialog);
    // With no match, the first row is shown; with no rows, nothing is shown.
    int show = world.corpsFiles.rowEntry.empty() ? -1 : world.corpsFiles.rowEntry.front();
    for (int r = 0; r < int(world.corpsFiles.rowEntry.size()); ++r) {
        if (remembered ==
            world.corpsFiles.entries[std::size_t(world.corpsFiles.rowEntry[std::size_t(r)])]
                .fileName)
            show = world.corpsFiles.rowEntry[std::size_t(r)];
    }
    ShowCorpsEntry(world, dialog, show);
}

int RenameCorps(OrganizeWorld& world, ui::Hwnd dialog, int entry) {
    if (!world.corpsFiles.Valid(entry) || Unreadable(world, entry)) return 0;
    std::string typed = ui::GetDlgItemText(dialog, kIdCorpsName);
    // The typed text is cut to at most 23 bytes by SjisCutLength, then spaces are stripped.
    typed.resize(std::min<std::size_t>(typed.size(), core::SjisCutLength(typed, 23)));
    const std::string name = fw::StripSpaces(typed.c_str());
    CorpsFileEntry& e = world.corpsFiles.entries[std::size_t(entry)];
    if (name.empty()) {
        Tell(dialog, "名称が設定されていません。");
        ui::SetDlgItemText(dialog, kIdCorpsName, e.name);
        return 0;
    }
    // Both names are zero-padded to 24 bytes before the compare, so an unchanged name writes
    // nothing and returns 0.
    char stored[24] = {};
    char typedName[24] = {};
    std::memcpy(stored, e.name, strnlen(e.name, 24));
    std::memcpy(typedName, name.data(), std::min<std::size_t>(name.size(), 24));
    if (std::memcmp(stored, typedName, 24) == 0) return 0;
    rules::ForceCursor fc = WorkingForce(world);
    if (!LoadEntry(world, fc, entry).ok) return 0;
    fc.SetName(name.c_str());
    // Returns 1 only when the file was saved.
    return SaveWorking(world, dialog, fc, e.fileName) ? 1 : 0;
}

int NewCorps(OrganizeWorld& world, ui::Hwnd dialog) {
    if (!Ask(dialog, "新規データを作成します。よろしいですか？")) return 0;
    const auto name = rules::MakeNewUserForceFileName(world.corpsDirectory);
    // Without a free file name, nothing is written.
    if (!name) return 0;
    rules::ForceCursor fc = WorkingForce(world);
    // The new corps starts cleared, with production type 0 and a fixed name.
    fc.ClearForce();
    fc.SetName(Sjis("新規編成").c_str());
    fc.SetProductionType(0);
    return SaveWorking(world, dialog, fc, *name) ? 1 : 0;
}

int DuplicateCorps(OrganizeWorld& world, ui::Hwnd dialog, int entry) {
    if (!world.corpsFiles.Valid(entry) || Unreadable(world, entry)) return 0;
    if (!Ask(dialog, ToUtf8(world.corpsFiles.entries[std::size_t(entry)].name) +
                         "を複製します。よろしいですか？"))
        return 0;
    rules::ForceCursor fc = WorkingForce(world);
    // The entry is read again from its file, so the copy holds what is on disk rather than what
    // the list shows.
    if (!LoadEntry(world, fc, entry).ok) return 0;
    const auto name = rules::MakeNewUserForceFileName(world.corpsDirectory);
    if (!name) return 0;
    return SaveWorking(world, dialog, fc, *name) ? 1 : 0;
}

int DeleteCorps(OrganizeWorld& world, ui::Hwnd dialog, int entry) {
    // Unreadable files can be deleted, unlike the other commands.
    if (!world.corpsFiles.Valid(entry)) return 0;
    const CorpsFileEntry& e = world.corpsFiles.entries[std::size_t(entry)];
    // An unreadable file is named by its file name.
    const std::string name = e.problem.empty() ? ToUtf8(e.name) : std::string(e.fileName);
    if (!Ask(dialog, name + "を削除します。よろしいですか？")) return 0;
    return core::DeleteFile(rules::GamePath(world.corpsDirectory, "USER",
                                            world.corpsFiles.entries[std::size_t(entry)].fileName))
               ? 1
               : 0;
}

int SetCorpsProductionType(OrganizeWorld& world, ui::Hwnd dialog, int entry, int type) {
    if (!world.corpsFiles.Valid(entry) || Unreadable(world, entry)) return 0;
    rules::ForceCursor fc = WorkingForce(world);
    if (!LoadEntry(world, fc, entry).ok) return 0;
    fc.SetProductionType(std::uint16_t(type));
    return SaveWorking(world, dialog, fc, world.corpsFiles.entries[std::size_t(entry)].fileName)
               ? 1
               : 0;
}

void SelectNewestCorps(OrganizeWorld& world, ui::Hwnd dialog) {
    // Strict comparison keeps the earlier row on a tie. Row 0 is used when no file reports a time,
    // which suits calling this right after NewCorps.
    std::chrono::system_clock::time_point newest{};
    int row = 0;
    for (int r = 0; r < int(world.corpsFiles.rowEntry.size()); ++r) {
        const auto t = core::GetLastWriteTime(rules::GamePath(
            world.corpsDirectory, "USER",
            world.corpsFiles.entries[std::size_t(world.corpsFiles.rowEntry[std::size_t(r)])]
                .fileName));
        if (t && *t > newest) {
            newest = *t;
            row = r;
        }
    }
    SelectOnlyRow(CorpsList(dialog), row);
    ui::SetFocus(CorpsList(dialog));
    ShowCorpsEntry(world, dialog, world.corpsFiles.EntryOfRow(row));
}

void EditCorps(OrganizeWorld& world, ui::Hwnd dialog, int entry) {
    if (!world.corpsFiles.Valid(entry) || Unreadable(world, entry)) return;
    // The lists are rebuilt only when the editor returns 1.
    if (RunCorpsEditor(world, dialog, world.corpsFiles.entries[std::size_t(entry)].fileName) == 1)
        Refresh(world, dialog);
}

// What the corps dialogs (309 and 317 through CorpsManagerDialog, 325 through CorpsListDialog)
// share: the list's columns and owner-drawn rows, the name edit's keys, the typed name not yet
// written, and the commands on the files. Each dialog has its own.
template <typename D>
class CorpsDialog : public ui::DialogBase<D, OrganizeWorld> {
  public:
    using ui::DialogBase<D, OrganizeWorld>::DialogBase;

    // The name edit's original window procedure, or null until InitCommon replaces it.
    ui::WndProc EditProc() const { return editProc_; }

  protected:
    void InitCommon();
    bool OnCommonCommand(int id, int code);
    ui::LResult OnNotify(const ui::NmHdr& hdr) override;
    intptr_t OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam l) override {
        // Owner-drawn items are drawn here; the return of 1 marks the message handled.
        if (msg == ui::WM_DRAWITEM) {
            fw::DrawOwnerDrawItem(this->Handle(), int(w),
                                  reinterpret_cast<const ui::DrawItemStruct*>(l), 10);
            return 1;
        }
        return 0;
    }
    void OnDestroy() override {
        // The edit keeps working after this object goes.
        ui::Hwnd edit = ui::GetDlgItem(this->Handle(), kIdCorpsName);
        // NameEditProc finds the original procedure through this object, so the original must be
        // back on the edit first.
        if (edit && editProc_) ui::SetWindowLongPtr(edit, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(editProc_));
        editProc_ = nullptr;
    }

    int pending_ = -1;  // entry of a typed, not yet written name
    ui::Font font_;

  private:
    ui::WndProc editProc_ = nullptr;
};

// Declared early because NameEditProc needs it and the dialog classes come after it.
ui::WndProc EditProcOf(ui::Hwnd dialog);

// Enter and Esc in the name edit become the dialog's IDOK and IDCANCEL.
ui::LResult NameEditProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    // Asking for all keys keeps the dialog manager from acting on Enter and Esc itself, so they
    // reach the WM_KEYDOWN branch below.
    if (msg == ui::WM_GETDLGCODE && l) {
        const auto* m = reinterpret_cast<const ui::Msg*>(l);
        if (m->message == ui::WM_KEYDOWN && (m->wParam == ui::VK_RETURN || m->wParam == ui::VK_ESCAPE)) {
            return ui::DLGC_WANTALLKEYS;
        }
    }
    if (msg == ui::WM_KEYDOWN && (w == ui::VK_RETURN || w == ui::VK_ESCAPE)) {
        // The parent's OnCommonCommand then writes the pending name on IDOK or restores it on
        // IDCANCEL.
        ui::SendMessage(ui::GetParent(h), ui::WM_COMMAND, w == ui::VK_RETURN ? ui::IDOK : ui::IDCANCEL, 0);
        return 0;
    }
    // The characters of those keys are swallowed so they never reach the edit.
    if (msg == ui::WM_CHAR && (w == '\r' || w == 0x1B)) return 0;
    if (msg == ui::WM_COMMAND) return 0;
    // Only a corps dialog puts this procedure on its edit, and takes it off before it goes.
    const ui::WndProc proc = EditProcOf(ui::GetParent(h));
    // Falls back to the default procedure when the parent is no longer a corps dialog.
    if (!proc) return ui::DefWindowProc(h, msg, w, l);
    return ui::CallWindowProc(proc, h, msg, w, l);
}

template <typename D>
void CorpsDialog<D>::InitCommon() {
    OrganizeWorld& world = this->Context();
    const ui::Hwnd dialog = this->Handle();
    pending_ = -1;
    ui::Hwnd lv = CorpsList(dialog);
    std::string name = Sjis("軍団名称");
    std::string type = Sjis("生産ﾀｲﾌﾟ");
    ui::LvColumn c0;
    c0.mask = ui::LVCF_FMT | ui::LVCF_WIDTH | ui::LVCF_TEXT;
    c0.fmt = ui::LVCFMT_LEFT;
    c0.cx = 158;
    c0.pszText = name.data();
    ui::SendMessage(lv, ui::LVM_INSERTCOLUMNA, 0, reinterpret_cast<ui::LParam>(&c0));
    ui::LvColumn c1 = c0;
    c1.fmt = ui::LVCFMT_CENTER;
    c1.cx = 64;
    c1.pszText = type.data();
    c1.mask |= ui::LVCF_SUBITEM;
    c1.iSubItem = 1;
    ui::SendMessage(lv, ui::LVM_INSERTCOLUMNA, 1, reinterpret_cast<ui::LParam>(&c1));
    ui::Hwnd combo = ui::GetDlgItem(dialog, kIdCorpsType);
    // Only a real combo box is filled; the choice dialog's type control only receives text.
    if (combo && ui::GetClassName(combo) == "COMBOBOX") {
        for (int k = 0; k < rules::GetProductionTypeCount(); ++k) {
            if (!rules::IsProductionTypePresent(*world.tables, k)) continue;
            const std::string n(rules::GetProductionTypeName(*world.tables, k));
            ui::SendMessage(combo, ui::CB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(n.c_str()));
        }
    }
    // The name is limited to 24 characters, as the list's label edit is.
    ui::SendDlgItemMessage(dialog, kIdCorpsName, ui::EM_LIMITTEXT, 24, 0);
    ListCorpsFiles(world, dialog);
    FillCorpsList(world, dialog);
    ShowCorpsEntry(world, dialog, -1);
    ui::Hwnd edit = ui::GetDlgItem(dialog, kIdCorpsName);
    if (edit && ui::GetClassName(edit) == "EDIT") {
        // The previous procedure is kept so NameEditProc can pass on every other message.
        editProc_ = reinterpret_cast<ui::WndProc>(
            ui::SetWindowLongPtr(edit, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&NameEditProc)));
    }
    // The regular weight: the pixel boxes of the list page are made for it ("%3d／%3d" in 53
    // pixels, "生産ﾀｲﾌﾟ：" in 62).
    font_ = fw::CreateJapaneseFont(12, 1, 0);
    // The file names only back the rows; the list never shows.
    ui::ShowWindow(ui::GetDlgItem(dialog, kIdCorpsFiles), ui::SW_HIDE);
}

// The commands both dialogs share; true when handled.
template <typename D>
bool CorpsDialog<D>::OnCommonCommand(int id, int code) {
    OrganizeWorld& world = this->Context();
    const ui::Hwnd dialog = this->Handle();
    switch (id) {
        case kIdCorpsName:
            // Setting the text from code also sends EN_CHANGE. The focus test lets only the user's
            // typing mark the entry as pending.
            if (code == ui::EN_CHANGE && ui::GetFocus() == ui::GetDlgItem(dialog, kIdCorpsName)) {
                pending_ = SelectedEntry(world, dialog);
            }
            return true;
        case ui::IDOK:
            // Renaming with no pending entry does nothing.
            if (pending_ >= 0 && RenameCorps(world, dialog, pending_)) Refresh(world, dialog);
            pending_ = -1;
            return true;
        case ui::IDCANCEL:
            // Cancel shows the pending entry again, which puts its stored name back into the edit.
            if (pending_ >= 0) {
                ShowCorpsEntry(world, dialog, pending_);
                Refresh(world, dialog);
                pending_ = -1;
            }
            return true;
        case kIdCorpsNew:
            // fileCount includes unreadable files, so they count toward the limit.
            if (world.corpsFiles.fileCount >= kCorpsFileLimit) {
                Tell(dialog, "軍団編成データは１００件までしか作成できません");
                return true;
            }
            if (NewCorps(world, dialog)) {
                Refresh(world, dialog);
                SelectNewestCorps(world, dialog);
                pending_ = -1;
            }
            return true;
        case kIdCorpsCopy:
            if (world.corpsFiles.fileCount >= kCorpsFileLimit) {
                Tell(dialog, "軍団編成データは１００件までしか作成できません");
                return true;
            }
            if (DuplicateCorps(world, dialog, SelectedEntry(world, dialog))) {
                Refresh(world, dialog);
                pending_ = -1;
            }
            return true;
        case kIdCorpsDelete:
            if (DeleteCorps(world, dialog, SelectedEntry(world, dialog))) {
                Refresh(world, dialog);
                // After a delete, nothing is shown selected.
                ShowCorpsEntry(world, dialog, -1);
                pending_ = -1;
            }
            return true;
        case kIdCorpsType:
            if (code == ui::CBN_SELCHANGE) {
                const int n = int(ui::SendDlgItemMessage(dialog, kIdCorpsType, ui::CB_GETCURSEL, 0, 0));
                // n is the combo index; GetNthProductionType maps it back to a type number.
                if (n >= 0 &&
                    SetCorpsProductionType(world, dialog, SelectedEntry(world, dialog),
                                           rules::GetNthProductionType(*world.tables, n))) {
                    Refresh(world, dialog);
                    pending_ = -1;
                }
            }
            return true;
        case kIdCorpsEdit:
            EditCorps(world, dialog, SelectedEntry(world, dialog));
            return true;
        default:
            return false;
    }
}

template <typename D>
ui::LResult CorpsDialog<D>::OnNotify(const ui::NmHdr& hdr) {
    OrganizeWorld& world = this->Context();
    const ui::Hwnd dialog = this->Handle();
    if (int(hdr.idFrom) != kIdCorpsList) return 0;
    if (hdr.code == ui::LVN_BEGINLABELEDITA) {
        // A label edit gets the same 24-character limit as the name field.
        if (ui::Hwnd edit = ui::Hwnd{
                std::uint32_t(ui::SendMessage(CorpsList(dialog), ui::LVM_GETEDITCONTROL, 0, 0))}) {
            ui::SendMessage(edit, ui::EM_LIMITTEXT, 24, 0);
        }
        return 0;
    }
    if (hdr.code == ui::LVN_ENDLABELEDITA) {
        const auto& info = ui::NotifyRecord<ui::NmLvDispInfo>(hdr);
        // A null text means the label edit was cancelled, which leaves the name alone.
        if (info.item.pszText) {
            // RenameCorps reads the name from the name field, so the new label is copied there
            // first.
            ui::SetDlgItemText(dialog, kIdCorpsName, info.item.pszText);
            if (RenameCorps(world, dialog, world.corpsFiles.EntryOfRow(info.item.iItem)))
                Refresh(world, dialog);
        }
        return 0;
    }
    if (hdr.code != ui::NM_CLICK && hdr.code != ui::NM_RCLICK && hdr.code != ui::LVN_BEGINDRAG)
        return 0;
    const int row = ui::NotifyRecord<ui::NmListView>(hdr).iItem;
    // The manager writes a name typed for the old row before it switches rows; the list dialog
    // does not.
    if (D::kCommitsPendingName && pending_ >= 0) {
        if (RenameCorps(world, dialog, pending_)) Refresh(world, dialog);
        pending_ = -1;
    }
    const int entry = world.corpsFiles.EntryOfRow(row);
    ShowCorpsEntry(world, dialog, entry);
    // Only a child window, the list dialog made by CreateCorpsListDialog, tells its page which
    // entry was chosen.
    if (ui::Hwnd parent = ui::GetParent(dialog); parent && (ui::GetWindowLong(dialog, ui::GWL_STYLE) & ui::WS_CHILD)) {
        msg::CorpsChosen::Send(parent, entry);
    }
    return 0;
}

const ui::Brush kBlackBrush = ui::Brush::SolidColor(ui::Rgb(0, 0, 0));

// Dialog 309, the corps file manager, and dialog 317, the choice of a corps file (its 読込 ends
// it with the chosen entry).
class CorpsManagerDialog final : public CorpsDialog<CorpsManagerDialog> {
  public:
    using CorpsDialog::CorpsDialog;
    // A click on a row first writes a name typed for another one.
    static constexpr bool kCommitsPendingName = true;

  private:
    bool OnInit() override {
        const ui::Hwnd dialog = Handle();
        // Decided before InitCommon, from whether the 読込 button exists.
        isChoice_ = IsChoiceDialog(dialog);
        InitCommon();
        // PlaceListControls reads editMode to decide whether the edit buttons show.
        Context().corpsFiles.editMode = 1;
        // The choice names the files it could not list; ChooseCountryCorps runs it on the
        // installed world, the one the notice reads.
        if (isChoice_) ui::SetDlgItemText(dialog, kIdCorpsNotice, Sjis(CorpsListNotice()).c_str());
        ui::Rect r{};
        ui::GetWindowRect(dialog, &r);
        fw::CenterWindowOnScreen(dialog, r.right - r.left, r.bottom - r.top, 0);
        return true;
    }
    void OnCommand(int id, int code, ui::Hwnd) override {
        OrganizeWorld& world = Context();
        const ui::Hwnd dialog = Handle();
        if (isChoice_ && (id == kIdCorpsLoad || id == kIdCorpsCancel)) {
            // 読込 with no row selected ends the dialog with -1, the same as a cancel.
            End(id == kIdCorpsLoad ? SelectedEntry(world, dialog) : -1);
            return;
        }
        if (id == kIdCorpsClose) {
            // Closing writes a name typed for the selected entry; an unchanged name writes
            // nothing.
            if (const int entry = SelectedEntry(world, dialog); entry >= 0)
                RenameCorps(world, dialog, entry);
            End(0);
            return;
        }
        if (!OnCommonCommand(id, code)) Default();
    }
    // Closing the window is a cancel: in the choice it must not read as "entry 0 chosen".
    void OnClose() override { End(isChoice_ ? -1 : 0); }

    bool isChoice_ = false;
};

// Dialog 325, the corps list of the set-up pages (a child of its page).
class CorpsListDialog final : public CorpsDialog<CorpsListDialog> {
  public:
    using CorpsDialog::CorpsDialog;
    static constexpr bool kCommitsPendingName = false;
    using Messages = ui::Handles<msg::CorpsListClear>;

    // Clears the selection, any pending name and the detail fields.
    void On(msg::CorpsListClear) {
        SelectOnlyRow(CorpsList(Handle()), -1);
        pending_ = -1;
        ShowCorpsEntry(Context(), Handle(), -1);
    }

  private:
    bool OnInit() override {
        InitCommon();
        PlaceListControls();
        return true;
    }
    void OnCommand(int id, int code, ui::Hwnd) override {
        if (!OnCommonCommand(id, code)) Default();
    }
    // Static text is drawn white over the black brush, and the background is never erased.
    intptr_t OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_CTLCOLORSTATIC:
                if (auto* dc = reinterpret_cast<ui::Canvas*>(w)) {
                    dc->SetTextColor(ui::Rgb(255, 255, 255));
                    dc->SetBkMode(ui::TRANSPARENT);
                }
                return reinterpret_cast<intptr_t>(&kBlackBrush);
            case ui::WM_ERASEBKGND:
                return 1;
            default:
                return CorpsDialog::OnMessage(msg, w, l);
        }
    }
    void PlaceListControls() {
        struct Place {
            int id, x, y, w, h;
        };
        static constexpr Place kPlaces[] = {
            {kIdCorpsList, 6, 6, 227, 290},  {kIdCorpsFrame, 242, 14, 225, 282}, {1226, 252, 32, 38, 12},
            {kIdCorpsName, 296, 32, 150, 20}, {1227, 252, 63, 62, 12},          {kIdCorpsType, 326, 59, 120, 20},
            {kIdCorpsTypeName, 326, 59, 120, 20},
            {1228, 266, 114, 26, 12},         {1229, 266, 132, 26, 12},         {1230, 266, 150, 26, 12},
            {1231, 266, 168, 26, 12},         {1174, 396, 114, 53, 12},         {1175, 396, 132, 53, 12},
            {1176, 396, 150, 53, 12},         {1177, 396, 168, 53, 12},         {1232, 266, 186, 26, 12},
            {1178, 396, 186, 53, 12},         {1233, 266, 222, 26, 12},         {1179, 396, 222, 53, 12},
            {kIdCorpsNew, 479, 32, 107, 20},  {kIdCorpsEdit, 479, 59, 107, 20}, {kIdCorpsCopy, 479, 86, 107, 20},
            {kIdCorpsDelete, 479, 113, 107, 20}};
        const ui::Hwnd dialog = Handle();
        for (const Place& p : kPlaces) {
            ui::Hwnd h = ui::GetDlgItem(dialog, p.id);
            // Controls that this dialog lacks are skipped.
            if (!h) continue;
            ui::MoveWindow(h, p.x, p.y, p.w, p.h, false);
            ui::SendMessage(h, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(&font_), 0);
        }
        // The new, edit, copy and delete buttons show only when editMode is 1.
        const bool editable = Context().corpsFiles.editMode == 1;
        for (int id : {kIdCorpsNew, kIdCorpsEdit, kIdCorpsCopy, kIdCorpsDelete}) {
            ui::ShowWindow(ui::GetDlgItem(dialog, id), editable ? ui::SW_SHOW : ui::SW_HIDE);
        }
    }
};

ui::WndProc EditProcOf(ui::Hwnd dialog) {
    // Tries both corps dialog types; any other window yields null.
    if (const auto* manager = CorpsManagerDialog::Of(dialog)) return manager->EditProc();
    if (const auto* list = CorpsListDialog::Of(dialog)) return list->EditProc();
    return nullptr;
}

// Dialog 318: load a corps file, edit the corps the slot holds, or cancel.
class CorpsConfirmDialog final : public ui::DialogBase<CorpsConfirmDialog, OrganizeWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        ui::Rect r{};
        ui::GetWindowRect(Handle(), &r);
        fw::CenterWindowOnScreen(Handle(), r.right - r.left, r.bottom - r.top, 0);
        return true;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        // Returns the id of the button that ended the dialog; Esc and closing the window both
        // return kIdCorpsCancel.
        if (id >= kIdCorpsCancel && id <= kIdCorpsEditSelected) End(id);
        if (id == ui::IDCANCEL) End(kIdCorpsCancel);
    }
    void OnClose() override { End(kIdCorpsCancel); }
};

}  // namespace

void SetCorpsListEditMode(int mode) {
    // Every public accessor below uses CurrentOrganizeWorld and returns a neutral value when there
    // is none.
    if (OrganizeWorld* world = CurrentOrganizeWorld()) world->corpsFiles.editMode = mode;
}

const CorpsFileEntry* GetCorpsFileEntry(int i) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    return world && i >= 0 && i < kCorpsFileLimit ? &world->corpsFiles.entries[std::size_t(i)]
                                                  : nullptr;
}

int CorpsFileHasHQ(int i) {
    const CorpsFileEntry* e = GetCorpsFileEntry(i);
    return e ? e->hasHq : 0;
}

int GetCorpsFileCount() {
    const OrganizeWorld* world = CurrentOrganizeWorld();
    return world ? world->corpsFiles.fileCount : 0;
}

std::string CorpsListNotice() {
    const OrganizeWorld* world = CurrentOrganizeWorld();
    if (!world) return {};
    const CorpsCatalogue& files = world->corpsFiles;
    // A folder problem is reported before any file problem.
    if (!files.folderProblem.empty()) return files.folderProblem;
    const CorpsFileEntry* first = nullptr;
    int refused = 0;
    for (int i = 0; i < files.fileCount && i < kCorpsFileLimit; ++i) {
        const CorpsFileEntry& e = files.entries[std::size_t(i)];
        if (e.problem.empty()) continue;
        if (!first) first = &e;
        ++refused;
    }
    if (first) {
        const std::string name = core::EscapeControls(first->fileName);
        // Example: with three refused files, the first file's name is followed by "ほか2件" and by
        // the first file's reason.
        return (refused > 1 ? name + " ほか" + std::to_string(refused - 1) + "件"
                            : name) +
               "は読み込めません。\n" + first->problem + "。";
    }
    // An empty notice means at least one corps is listed.
    if (!files.rowEntry.empty()) return {};
    return "軍団フォルダ USER に軍団がありません。\nタイトルの「軍団編成」で作ってください。";
}

int CorpsEntryOfRow(int row) {
    const OrganizeWorld* world = CurrentOrganizeWorld();
    return world ? world->corpsFiles.EntryOfRow(row) : -1;
}

int CorpsRowOfEntry(int entry) {
    const OrganizeWorld* world = CurrentOrganizeWorld();
    return world ? world->corpsFiles.RowOfEntry(entry) : -1;
}

int ShowCorpsFileManager(ui::Hwnd owner) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    if (!world) return 0;
    RegisterOrganizeWindows();
    // Runs the manager modally; the return of 1 does not depend on how it ended.
    CorpsManagerDialog::Run(*world, owner, kCorpsManagerDialog);
    return 1;
}

ui::Hwnd OpenCorpsFileManager(OrganizeWorld& world, ui::Hwnd owner) {
    RegisterOrganizeWindows();
    return CorpsManagerDialog::Open(world, owner, kCorpsManagerDialog);
}

ui::Hwnd CreateCorpsListDialog(ui::Hwnd parentPage) {
    OrganizeWorld* world = CurrentOrganizeWorld();
    if (!world) return {};
    RegisterOrganizeWindows();
    ui::DialogTemplate t;
    if (!ui::DialogRegistry::Global().Find(kCorpsListDialog, &t)) return {};
    // Turning the popup into a child window puts it inside the page, and it also makes OnNotify
    // send CorpsChosen to that page.
    t.style = (t.style & ~ui::WS_POPUP) | ui::WS_CHILD;
    return CorpsListDialog::Open(*world, parentPage, t);
}

std::int16_t ChooseCountryCorps(ui::Hwnd owner, int country, int index) {
    OrganizeWorld* current = CurrentOrganizeWorld();
    if (!current) return -1;
    OrganizeWorld& world = *current;
    RegisterOrganizeWindows();
    int files = 0;
    {
        // Counts the readable files with a cursor that has no workspace. Each read still goes into
        // the working slot.
        rules::ForceCursor scan(*world.tables, kWorkingForce, nullptr);
        scan.SelectSlot(kWorkingForce);
        for (int n = 0; n < kCorpsFileLimit; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "useFrc%02d.prm", n);
            if (core::FileExists(rules::GamePath(world.corpsDirectory, "USER", name)) &&
                scan.LoadUserForceFile(world.corpsDirectory, name).ok) {
                ++files;
            }
        }
    }
    rules::ForceCursor slot(*world.tables, std::uint8_t(country), nullptr);
    slot.SelectSlot(std::uint8_t(country));
    const bool hasCorps = slot.GetAssignedFlag() != 0;
    int choice = kIdCorpsCancel;
    // Both a file and a corps ask the player; only files go to the choice; only a corps goes to
    // editing; neither returns -1.
    if (files > 0 && hasCorps) {
        choice = int(CorpsConfirmDialog::Run(world, owner, kCorpsConfirmDialog));
    } else if (files > 0) {
        choice = kIdCorpsLoad;
    } else if (hasCorps) {
        choice = kIdCorpsEditSelected;
    }
    if (choice == kIdCorpsCancel) return -1;
    if (choice == kIdCorpsLoad) {
        const intptr_t e = CorpsManagerDialog::Run(world, owner, kCorpsChoiceDialog);
        // Cancel, or an entry index that is not valid, returns -1.
        if (e < 0 || !world.corpsFiles.Valid(int(e))) return -1;
        rules::ForceCursor target(*world.tables, std::uint8_t(country), nullptr);
        target.SelectSlot(std::uint8_t(country));
        const char* fileName = world.corpsFiles.entries[std::size_t(e)].fileName;
        // The file may have changed since it was listed; a refused file leaves the slot as it was.
        if (!target.LoadUserForceFile(world.corpsDirectory, fileName).ok) {
            Tell(owner, core::EscapeControls(fileName) + "は読み込めません。\n" +
                            rules::CorpsFileRefusalWords(
                                world.tables, rules::GamePath(world.corpsDirectory, "USER", fileName)) +
                            "。");
            return -1;
        }
        // Returns the chosen entry index.
        return std::int16_t(e);
    }
    if (choice == kIdCorpsEditSelected) {
        rules::ForceCursor fc(*world.tables, kWorkingForce, world.workspace);
        fc.LoadSlotToWork(std::uint8_t(country));
        // The slot's corps is loaded into the working force, and the title shows its name and
        // production type.
        fc.SelectSlot(kWorkingForce);
        const std::string title =
            std::string(fc.GetName()) + " " +
            std::string(rules::GetProductionTypeName(*world.tables, fc.GetProductionType()));
        SetOrganizeTitle(world, title.c_str());
        SetOrganizeParams(world, 0, 1, 0, kAllCountriesScope, 0);
        // The corps lives in the country's slot, not in a file of its own: no corps file is
        // written (the last file read while counting belongs to another corps).
        world.saveFile.clear();
        // A result of 0 from the organisation dialog leaves the slot unchanged.
        if (RunOrganizeDialog(world, owner) == 0) return -1;
        fc.StoreWorkToSlot(std::uint8_t(country));
        // The caller's index comes back unchanged.
        return std::int16_t(index);
    }
    // Any other id from the confirm dialog returns 0.
    return 0;
}

std::uint16_t ChooseCountryCorpsNumber(ui::Hwnd owner, int country, std::uint16_t number) {
    // A result of -1 becomes 0xFFFF here.
    return std::uint16_t(ChooseCountryCorps(owner, country, number));
}

}  // namespace zv::organize
