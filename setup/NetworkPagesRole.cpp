// Page 8 of the network set-up, "MultiPlay1": player or spectator, and the corps of a new game.

#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "mapview/MapPreview.h"
#include "netplay/SessionManager.h"
#include "organize/CorpsFiles.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasConstants.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "setup/NetworkPagesInternal.h"
#include "setup/SetupContainer.h"
#include "setup/SinglePlayPages.h"

namespace zv::setup {

using namespace netpages;

namespace {

// The embedded corps list leaves its background alone: it shows the page's own picture under
// it, so nothing of an earlier page shows through and the page's status line stays readable.
ui::LResult CorpsListBackgroundProc(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == ui::WM_ERASEBKGND) {
        auto* dc = reinterpret_cast<ui::Canvas*>(w);
        SetupPage* page = SetupPageOf(ui::GetParent(h));
        if (dc && page && page->Background()) {
            ui::Rect r{};
            ui::GetClientRect(h, &r);
            ui::Point at{0, 0};
            ui::MapWindowPoints(h, ui::GetParent(h), &at, 1);
            dc->BitBlt(0, 0, r.Width(), r.Height(), fw::CanvasOnDib(page->Background()), at.x, at.y, ui::SRCCOPY);
        }
        return 1;
    }
    return CallClassProcedure(h, msg, w, l);
}

// Page 8: player or spectator, and the corps of a new game in the corps list it embeds.
class RolePage final : public NetworkPage<RolePage> {
  public:
    static constexpr ui::WindowDesc kDesc = PageDesc(kMultiPlayPageClasses[4]);
    using Messages = ui::Handles<msg::SetupPageShow, msg::CorpsChosen>;
    RolePage(ui::Hwnd page, SetupWorld& world) : NetworkPage(page, world) { whiteButtons_ = true; }

    int On(msg::SetupPageShow, bool show) {
        OnShowPage(show);
        return 1;
    }
    int On(msg::CorpsChosen, int entry) {
        OnCorpsChosen(entry);
        return 1;
    }

    ui::Hwnd CorpsDialog() const { return corpsDialog_; }
    bool FromSave() const { return fromSave_; }
    int ChosenCorps() const { return chosenCorps_; }
    void SetFromSave(bool fromSave) { fromSave_ = fromSave; }
    // Under the list, in the bottom band between 観戦 and the buttons, the corps files the
    // readers refuse (the first with its reason) or the corps folder that cannot be made; a
    // saved game's page has no list and says nothing.
    void SayWhatTheListLacks() {
        const ui::Hwnd line = ui::GetDlgItem(Handle(), kIdStatusLine);
        const std::string notice = fromSave_ ? std::string() : organize::CorpsListNotice();
        ui::SetWindowText(line, S(notice.c_str()).c_str());
        ui::ShowWindow(line, notice.empty() ? ui::SW_HIDE : ui::SW_SHOW);
    }

  private:
    bool OnCreate() override;
    void OnDestroy() override {
        if (ui::IsWindow(corpsDialog_)) ui::DestroyWindow(corpsDialog_);
    }
    void OnShowPage(bool show);
    void OnCorpsChosen(int entry);
    void OnCommand(int id, int code, ui::Hwnd control) override;

    ui::Hwnd corpsDialog_;
    int chosenCorps_ = -1;
    bool fromSave_ = false;
};

RolePage* RoleOf(ui::Hwnd page) { return SetupPageOf<RolePage>(page); }

void ShowRoleStatusLine(ui::Hwnd page, const char* utf8) {
    RolePage* r = RoleOf(page);
    if (!r || !r->Background()) return;
    fw::FillRectColor(page, r->Background(), 0, 340, 599, 359, ui::Rgb(0, 0, 0));
    fw::DrawTextOnDib(page, r->Background(), 70, 340, S(utf8).c_str(), 16, 1, ui::Rgb(255, 255, 255));
    ui::InvalidateRect(page, nullptr, false);
    ui::RedrawWindow(r->CorpsDialog(), nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE);
}

// The embedded corps list, and the list of corps in it so that it looks as it answers.
void EnableCorpsList(ui::Hwnd page, bool enable) {
    const RolePage* r = RoleOf(page);
    if (!r || !r->CorpsDialog()) return;
    ui::EnableWindow(r->CorpsDialog(), enable);
    const ui::Hwnd list = ui::GetDlgItem(r->CorpsDialog(), organize::kIdCorpsList);
    ui::EnableWindow(list, enable);
    ui::InvalidateRect(list, nullptr, true);
}

void EnableRoleControls(ui::Hwnd page, bool enable) {
    const bool host = IsHostPage(page);
    EnableCorpsList(page, enable);
    ui::EnableWindow(ui::GetDlgItem(page, kIdWatchCheck), enable && !host);
    ui::EnableWindow(ui::GetDlgItem(page, kIdPlayerRadio), enable);
    ui::EnableWindow(ui::GetDlgItem(page, kIdSpectatorRadio), enable && !host);
}

void OnRoleShow(ui::Hwnd page) {
    RolePage* r = RoleOf(page);
    if (!r) return;
    const bool host = IsHostPage(page);
    r->SetFromSave(NetworkFromSave(page));
    const ui::Hwnd corpsDialog = r->CorpsDialog();
    const ui::Hwnd watch = ui::GetDlgItem(page, kIdWatchCheck);
    const ui::Hwnd player = ui::GetDlgItem(page, kIdPlayerRadio);
    const ui::Hwnd spectator = ui::GetDlgItem(page, kIdSpectatorRadio);
    if (r->FromSave()) {
        EnableSetupNextButton(page, true);
        ui::ShowWindow(corpsDialog, ui::SW_HIDE);
        ui::ShowWindow(watch, ui::SW_HIDE);
        ui::SetWindowPos(player, ui::Hwnd{}, 250, 150, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
        ui::SetWindowPos(spectator, ui::Hwnd{}, 250, 210, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
        ui::ShowWindow(player, ui::SW_SHOW);
        ui::ShowWindow(spectator, ui::SW_SHOW);
        ui::EnableWindow(spectator, !host);
    } else {
        fw::CenterWindowInParent(page, corpsDialog, 480, 338, 0);
        ui::ShowWindow(corpsDialog, ui::SW_SHOW);
        ui::ShowWindow(watch, ui::SW_SHOW);
        ui::EnableWindow(watch, !host);
        ui::ShowWindow(player, ui::SW_HIDE);
        ui::ShowWindow(spectator, ui::SW_HIDE);
    }
    r->SayWhatTheListLacks();
    ui::ShowWindow(page, ui::SW_SHOWNORMAL);
    net::SessionManager* m = SessionOf(page);
    if (rules::TableDirectory* t = TablesOf(page); m && t) {
        m->SetCountriesAvailable(r->FromSave() ? mapview::CountCountriesAtWar(*t)
                                             : mapview::CountParticipatingCountries(*t));
    }
}

void OnRoleNext(ui::Hwnd page) {
    const RolePage* r = RoleOf(page);
    if (!r) return;
    // One request per choice: the button comes back only when the host refuses the roles.
    EnableSetupNextButton(page, false);
    EnableRoleControls(page, false);
    ShowRoleStatusLine(page, "他のプレイヤーが選択中です。");
    bool spectator = false;
    if (r->FromSave()) {
        spectator = ui::IsDlgButtonChecked(page, kIdPlayerRadio) != ui::BST_CHECKED;
    } else {
        spectator = ui::IsDlgButtonChecked(page, kIdWatchCheck) == ui::BST_CHECKED || r->ChosenCorps() < 0;
    }
    if (net::SessionManager* m = SessionOf(page)) m->SendRoleRequest(spectator ? 1 : 0);
}

}  // namespace

namespace netpages {

void OnRoleRefused(ui::Hwnd page) {
    ShowRoleStatusLine(page, "ゲームが続行できません。もう一度選んでください。");
    ui::CheckDlgButton(page, kIdWatchCheck, ui::BST_UNCHECKED);
    EnableRoleControls(page, true);
    // A new game's 次へ comes back with the next choice of a corps or of 観戦. A saved game's
    // page has no such choice that would bring it back: there it is enabled at once, or nobody
    // could ask again.
    const RolePage* r = RoleOf(page);
    if (r && r->FromSave()) EnableSetupNextButton(page, true);
}

void GoToConditionsPage(ui::Hwnd page) { NextPage(page, kPageNetCountries, kPageNetRole); }

}  // namespace netpages

bool RolePage::OnCreate() {
    const ui::Hwnd h = Handle();
    LoadBasics();
    CreateSetupButtons(h, font_.get(), kButtonsNextCut);
    EnableSetupNextButton(h, false);
    organize::SetCorpsListEditMode(0);
    corpsDialog_ = organize::CreateCorpsListDialog(h);
    if (corpsDialog_) {
        ui::SetWindowLongPtr(corpsDialog_, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&CorpsListBackgroundProc));
    }
    CreateTextButton(h, kIdWatchCheck, 70, 371, 50, 20, ui::BS_AUTOCHECKBOX, S("観戦").c_str(), font_.get());
    CreateTextButton(h, kIdPlayerRadio, 200, 371, 109, 40, ui::BS_AUTORADIOBUTTON | ui::WS_GROUP,
                     S("プレイヤー").c_str(), font_.get());
    CreateTextButton(h, kIdSpectatorRadio, 329, 371, 109, 40, ui::BS_AUTORADIOBUTTON, S("観戦者").c_str(),
                     font_.get());
    ui::CheckDlgButton(h, kIdPlayerRadio, ui::BST_CHECKED);
    CreateStatus(h, kIdStatusLine, 128, kSetupButtonBandTop + 3, 278, 28, font_.get());
    SayWhatTheListLacks();
    chosenCorps_ = -1;
    return true;
}

void RolePage::OnShowPage(bool show) {
    if (show) {
        OnRoleShow(Handle());
        return;
    }
    ui::ShowWindow(corpsDialog_, ui::SW_HIDE);
    ui::ShowWindow(Handle(), ui::SW_HIDE);
}

void RolePage::OnCorpsChosen(int entry) {
    chosenCorps_ = entry;
    SetSelectedCorpsFile(chosenCorps_);
    if (chosenCorps_ < 0) {
        chosenCorps_ = -1;
        EnableSetupNextButton(Handle(), false);
    } else {
        ui::CheckDlgButton(Handle(), kIdWatchCheck, ui::BST_UNCHECKED);
        EnableSetupNextButton(Handle(), true);
    }
}

void RolePage::OnCommand(int id, int, ui::Hwnd) {
    const ui::Hwnd h = Handle();
    switch (id) {
        case kIdWatchCheck:
            if (ui::IsDlgButtonChecked(h, kIdWatchCheck) == ui::BST_CHECKED) {
                EnableSetupNextButton(h, true);
                msg::CorpsListClear::Send(corpsDialog_);
                chosenCorps_ = -1;
            } else {
                EnableSetupNextButton(h, false);
            }
            break;
        case kIdSetupNext:
            OnRoleNext(h);
            break;
        case kIdSetupBack:
            if (net::SessionManager* m = SessionOf(h)) m->Leave();
            PrevPage(h, kPageTitle, kPageNetRole);
            break;
        default:
            break;
    }
}

SetupPageKind RolePageKind() {
    return RolePage::Kind();
}

}  // namespace zv::setup
