#pragma once

// The organisation session: what the organisation windows work on (the tables, the corps
// workspace, the folder that holds "USER/", the troop cache of the troop information window and
// the few process-wide answers they ask for: player country, single play) and what the module
// keeps between its windows (the parameters of the next opening, the open dialogs, the corps
// catalogue, the drag, the troop the information window shows). The program puts its world into
// its services; tests into their own. The module's entry points (RunCorpsEditor, ShowTroopInfo,
// CreateCorpsListDialog ...) read the installed one and hand it to every window they make, which
// works on that one only.
//
// Message boxes go through OrganizeMessageBox, which tests may answer through a hook.

#include <cstdint>
#include <functional>
#include <string>

#include "organize/CorpsFiles.h"
#include "organize/DragDrop.h"
#include "organize/OrganizeState.h"
#include "organize/TroopDisplay.h"
#include "organize/TroopInfoDialog.h"
#include "platform/ui/WindowTypes.h"
#include "rules/context/TableDirectory.h"

namespace zv::rules {
class ForceWorkspace;
struct TroopCache;
}  // namespace zv::rules
namespace zv::sim {
class Simulation;
}

namespace zv::organize {

// The force cursor's country (and slot) of the working force, the corps the windows compose.
inline constexpr std::uint8_t kWorkingForce = 5;

// Texts are UTF-8 here; the box shows them in the game's encoding. Returns IDOK, IDYES, IDNO ...
using OrganizeMessageBoxHook = std::function<int(ui::Hwnd owner, const std::string& text,
                                                 const std::string& caption, std::uint32_t type)>;

// The unit information dialog of the in-game windows, which a double click on a unit of the
// unit list opens; the frame installs it (null: the double click does nothing).
using UnitKindInfoDialog = void (*)(ui::Hwnd owner, int unit);

struct OrganizeWorld {
    rules::TableDirectory* tables = nullptr;
    rules::ForceWorkspace* workspace = nullptr;
    // The program folder the corps files live under ("<corpsDirectory>/USER/useFrcNN.prm").
    std::string corpsDirectory;
    rules::TroopCache* troopCache = nullptr;
    std::uint8_t playerCountry = 0;
    int singlePlay = 1;
    // The game's simulation: the troop information dialog's order goes into its journal and
    // holds its dialog busy bit; the deployment screen's rules run on its context. Null outside
    // a game (the corps editor).
    sim::Simulation* simulation = nullptr;
    // Network play: leaves the session (タイトルに戻る, the close box), and whether this
    // participant hosts it (its ゲーム開始 waits for everybody's arrangement). Unset: no session.
    std::function<void()> leaveSession;
    std::function<bool()> isSessionHost;

    // What the module keeps between its windows.
    // The parameters of the next opening of the organisation dialog (SetOrganizeTitle,
    // SetOrganizeParams, the edit flags); an open dialog works on its own copy.
    OrganizeState nextOrganize;
    // The open organisation dialog (at most one at a time), for the calls that name none.
    ui::Hwnd organizeDialog{};
    // The corps file 保存して終了 writes, and what went wrong with the last save (UTF-8).
    std::string saveFile;
    std::string saveError;
    UnitKindInfoDialog unitInfoDialog = nullptr;
    // The parameters of the next troop information dialog and the open one.
    TroopInfoState nextTroopInfo;
    ui::Hwnd troopInfoDialog{};
    // The troop the troop information window shows, set before its refresh.
    TroopInfoTarget troopInfoTarget;
    // The live troop display window of each class ([0] troop information, [1] organisation).
    ui::Hwnd displayWindows[2]{};
    // One drag at a time, as there is one mouse.
    DragState drag;
    // The corps files of the folder, which the corps dialogs and the set-up pages read by row.
    CorpsCatalogue corpsFiles;
    // What the page painters draw, for tests (null: nothing recorded).
    PageRecording* pageRecording = nullptr;
    OrganizeMessageBoxHook messageBoxHook;
};

// The installed services' corps editor slot (shell/ProgramServices.h); null: none.
OrganizeWorld* CurrentOrganizeWorld();

// The game's title, the caption of the windows' refusals and questions.
inline constexpr const char* kOrganizeCaption = "ZV6";

// The installed world's hook (tests answer the boxes through it).
void SetOrganizeMessageBoxHook(OrganizeMessageBoxHook hook);
int OrganizeMessageBox(ui::Hwnd owner, const std::string& text, const std::string& caption,
                       std::uint32_t type);
// A refusal or a notice with the one OK button.
void Tell(ui::Hwnd dialog, const std::string& text);

// Shift-JIS <-> UTF-8 at the windows' edges.
std::string ToSjis(const std::string& utf8);
std::string ToUtf8(const std::string& sjis);

}  // namespace zv::organize
