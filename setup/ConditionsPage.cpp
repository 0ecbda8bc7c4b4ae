// The single-play conditions page: the chosen map or saved game loaded, its conditions and
// countries shown for the player to set, and the game settings written when confirmed.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/MapCursors.h"
#include "setup/Conditions.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"
#include "setup/SinglePlayPages.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"
#include "shell/game/GameMessages.h"

namespace zv::setup {

namespace {

// Picks out the ids that are shown as white labels: the map name, the three switches from
// kIdSearch to kIdReinforcement, and each row's three alliance boxes. For example, row 1's boxes
// are 15039 to 15041.
bool IsConditionsLabel(int id) {
    if (id == kIdMapName || (id >= kIdSearch && id <= kIdReinforcement)) return true;
    for (int c = 0; c < 4; ++c) {
        if (id >= AllianceBoxId(c, 0) && id <= AllianceBoxId(c, 2)) return true;
    }
    return false;
}

// Each time the page is shown it is filled again from the chosen file: the news is cleared, the
// file is loaded, and the map title, conditions and four unlocked rows are shown. After that the
// alliance boxes are updated, restricted and then disabled when there are few countries.
void ShowPage(ui::Hwnd h, fw::Dib* background) {
    msg::NewsClear::Send(shell::GetWindowOfKind(shell::WindowKind::NewsWnd));
    const char* chosen = GetChosenSetupFile(false, nullptr);
    // Only a failed load with a non-empty chosen name sends the player back. With no name chosen,
    // the page goes on showing whatever tables are live.
    if (!LoadChosenGameFile(h, 0, background) && chosen && chosen[0] != 0) {
        // The file went bad since it was chosen: back to the list, with nothing loaded.
        msg::SetupPrevPage::Post(ui::GetParent(h), kPageSingleFile, kPageSingleConditions);
        return;
    }
    // With no live tables, the map-name label keeps its earlier text.
    if (rules::TableDirectory* tables = LiveTables()) {
        rules::ScenarioHeaderCursor header(*tables);
        ui::SetWindowText(ui::GetDlgItem(h, kIdMapName), header.GetTitle());
    }
    ShowConditionsFromGame(h, 0);
    for (int c = 0; c < 4; ++c) ShowCountryRowFromGame(h, c, false);
    UpdateAllianceBoxes(h);
    RestrictAllianceBoxes(h);
    DisableAlliancesWhenFew(h);
    ui::ShowWindow(h, ui::SW_SHOWNORMAL);
    ui::InvalidateRect(h, nullptr, false);
}

// Next moves on only when the settings are accepted. On a refusal, ApplyConditionsToSettings has
// already shown its text and the page stays.
void OnCommand(ui::Hwnd h, int id, int code) {
    if (id == kIdSetupNext) {
        if (ApplyConditionsToSettings(h)) {
            msg::SetupNextPage::Send(ui::GetParent(h), kNoPage, kPageSingleConditions);
        }
        return;
    }
    // Back returns to the file page for a saved game, and to the corps page otherwise.
    if (id == kIdSetupBack) {
        msg::SetupPrevPage::Send(ui::GetParent(h),
                                 GetSavedGameChosen() ? kPageSingleFile : kPageSingleCorps,
                                 kPageSingleConditions);
        return;
    }
    for (int c = 0; c < 4; ++c) {
        if (id == RoleComboId(c) && code == ui::CBN_SELCHANGE) {
            OnRoleChanged(h, c);
            return;
        }
        if (id == AnthemComboId(c) && code == ui::CBN_SELCHANGE) {
            PlayAnthemOfCombo(h, id);
            return;
        }
        // After a toggle, the boxes are restricted again so that the other rows reflect the
        // changed masks.
        if (id >= AllianceBoxId(c, 0) && id <= AllianceBoxId(c, 2) && code == ui::BN_CLICKED) {
            ToggleAlliance(h, c, id);
            RestrictAllianceBoxes(h);
            return;
        }
    }
}

}  // namespace

namespace {

// The single-play conditions page: its controls, its picture and the alliance masks of its
// boxes.
class ConditionsPage final : public SetupPageWindow<ConditionsPage> {
  public:
    static constexpr ui::WindowDesc kDesc = PageDesc(kSingleConditionsPageClass);
    using Messages = ui::Handles<msg::SetupPageShow>;
    using SetupPageWindow::SetupPageWindow;

    std::uint8_t* AllianceMasks() override { return allianceMasks_; }
    bool* AllianceChangeOpen() override { return &allianceChangeOpen_; }

    // Hiding leaves the controls and masks as they are. Showing again reloads everything through
    // ShowPage.
    void On(msg::SetupPageShow, bool show) {
        if (show) {
            ShowPage(Handle(), background_.get());
        } else {
            ui::ShowWindow(Handle(), ui::SW_HIDE);
        }
    }

  private:
    void OnCommand(int id, int code, ui::Hwnd) override {
        zv::setup::OnCommand(Handle(), id, code);
    }
    bool IsWhiteLabel(int id) const override { return IsConditionsLabel(id); }

    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        LoadBasics();
        CreateSetupButtons(h, font_.get(), kButtonsDecideCancel);
        CreateConditionsControls(h, font_.get());
        DrawConditionsLabels(h, background_.get());
        return true;
    }

    // Bit c of a mask means allied with country c. The masks start as {1, 2, 4, 8}, so each
    // country is allied only with itself.
    std::uint8_t allianceMasks_[4] = {1, 2, 4, 8};
    bool allianceChangeOpen_ = false;
};

}  // namespace

// Exposes the page's kind for the set-up container.
SetupPageKind ConditionsPageKind() {
    return ConditionsPage::Kind();
}

}  // namespace zv::setup
