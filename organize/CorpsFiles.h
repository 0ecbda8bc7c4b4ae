#pragma once

// The corps files "useFrc00.prm" ... "useFrc99.prm" in the folder "USER" of the corps folder and
// the three faces over one list of them: the modal corps file manager (dialog 309), the
// modeless corps list of the corps pages (dialog 325) and the corps choice of the map settings
// (dialogs 317 and 318, ChooseCountryCorps).
//
// The list's rows and the entries need not agree (a file that cannot be read keeps its entry
// but gets no row): every command acts on the entry behind the clicked or selected row.
// WM_CORPS_CHOSEN and the result of dialog 317 carry that entry index.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace zv::organize {

struct OrganizeWorld;

constexpr int kCorpsManagerDialog = 309;
constexpr int kCorpsChoiceDialog = 317;
constexpr int kCorpsConfirmDialog = 318;
constexpr int kCorpsListDialog = 325;

// Controls.
constexpr int kIdCorpsList = 1157;
constexpr int kIdCorpsNew = 1158;
constexpr int kIdCorpsDelete = 1159;
constexpr int kIdCorpsType = 1160;
constexpr int kIdCorpsCopy = 1161;
constexpr int kIdCorpsEdit = 1162;
constexpr int kIdCorpsClose = 1164;
constexpr int kIdCorpsName = 1165;
constexpr int kIdCorpsTypeName = 1166;
constexpr int kIdCorpsFiles = 1172;
constexpr int kIdCorpsCounts = 1174;  // 1174-1178 by altitude class, 1179 the totals
constexpr int kIdCorpsTotal = 1179;
constexpr int kIdCorpsLoad = 1180;
constexpr int kIdCorpsEditSelected = 1181;
constexpr int kIdCorpsCancel = 1179;  // dialogs 317 and 318
constexpr int kIdCorpsFrame = 1234;
constexpr int kIdCorpsNotice = 1238;  // dialog 317: the corps files that cannot be read

constexpr int kCorpsFileLimit = 100;

struct CorpsFileEntry {
    char fileName[260] = {};
    char name[25] = {};
    char comment[257] = {};
    std::uint16_t templates[5] = {};
    std::uint16_t troops[5] = {};
    std::uint16_t productionType = 0;
    std::int32_t hasHq = 0;
    // Why the file cannot be read, in the player's words (UTF-8); empty when it was read. Such
    // a file gets no row and cannot be chosen; the corps page names it under the list.
    std::string problem;
};

// The corps files of the folder as the corps dialogs last listed them (OrganizeWorld::corpsFiles):
// the entries, how many files there were, the entry behind each row of the list and whether the
// set-up pages' list offers the edit commands.
struct CorpsCatalogue {
    std::array<CorpsFileEntry, kCorpsFileLimit> entries{};
    int fileCount = 0;
    std::vector<int> rowEntry;  // list row -> entry index
    int editMode = 1;
    // Why the corps folder is missing and could not be made (UTF-8); empty when it is there.
    std::string folderProblem;

    bool Valid(int entry) const {
        return entry >= 0 && entry < fileCount && entry < kCorpsFileLimit &&
               entries[std::size_t(entry)].fileName[0] != 0;
    }
    int EntryOfRow(int row) const {
        return row >= 0 && row < int(rowEntry.size()) ? rowEntry[std::size_t(row)] : -1;
    }
    int RowOfEntry(int entry) const {
        for (int r = 0; r < int(rowEntry.size()); ++r) {
            if (rowEntry[std::size_t(r)] == entry) return r;
        }
        return -1;
    }
};

// The functions below work on the installed world's catalogue (CurrentOrganizeWorld()).
int ShowCorpsFileManager(ui::Hwnd owner);
ui::Hwnd CreateCorpsListDialog(ui::Hwnd parentPage);
// Dialog 309 modeless on `world` (its owner's loop runs it; tests).
ui::Hwnd OpenCorpsFileManager(OrganizeWorld& world, ui::Hwnd owner);
void SetCorpsListEditMode(int mode);
const CorpsFileEntry* GetCorpsFileEntry(int i);
int CorpsFileHasHQ(int i);
int GetCorpsFileCount();
// What the player is told under the list (UTF-8, at most two lines): the corps folder that cannot
// be made; else the corps files the readers refuse, the first named with its reason; else, when
// the list shows no corps, that the folder holds none and where they are made. Empty otherwise.
std::string CorpsListNotice();
// The entry behind a row of the list, -1 for none; and the row of an entry, -1 when it has none.
int CorpsEntryOfRow(int row);
int CorpsRowOfEntry(int entry);
// The map settings' corps button for a country whose corps number is `index`: dialog 318 (load
// a corps file, edit the corps in the country's slot, cancel) when there are corps files and the
// country has a corps, else the one that applies. The chosen entry index after loading it into
// the slot, `index` after an edit, -1 when nothing changed.
std::int16_t ChooseCountryCorps(ui::Hwnd owner, int country, int index);
// The same as the map settings dialog takes it (mapview::CorpsChooser): a 16-bit corps number,
// 0xFFFF when nothing was chosen.
std::uint16_t ChooseCountryCorpsNumber(ui::Hwnd owner, int country, std::uint16_t number);

}  // namespace zv::organize
