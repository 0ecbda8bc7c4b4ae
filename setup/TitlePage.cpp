// The title page: the three roads (single play, network play, the corps editor), the quit
// rectangle drawn into the picture, and the idle count that starts the opening demonstration
// after a minute without a choice.

#include <cstring>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "framework/media/SystemQueries.h"
#include "organize/CorpsFiles.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Font.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/MapRecords.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"
#include "shell/MessageTypes.h"
#include "shell/Settings.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/FrameWindow.h"

namespace zv::setup {

namespace {

// The frame's menu or a dialog of the frame (opened from the bar above the title) is in use:
// the player is not idle.
bool FrameBusy(ui::Hwnd page) {
    const ui::Hwnd frame = ui::GetWindow(ui::GetParent(page), ui::GW_OWNER);
    return ui::IsMenuActive() || (frame && !ui::IsWindowEnabled(frame));
}

// The title gives way to the first page of a road; the road's pages are made anew.
//
// A road whose pages cannot all be made would leave the player before an empty screen with no
// way back: the title stays instead and says so.
bool EnterRoad(ui::Hwnd h, int (*createPages)(ui::Hwnd), std::uint8_t firstPage, std::int32_t singlePlay) {
    const ui::Hwnd container = ui::GetParent(h);
    ui::ShowWindow(h, ui::SW_HIDE);
    if (!createPages(container)) {
        msg::SetupPrevPage::Send(container, kPageTitle, kNoPage);
        SetupMessageBox(h, "設定画面を開けませんでした。", ui::MB_OK);
        return false;
    }
    msg::SetupNextPage::Send(container, firstPage, kPageTitle);
    WriteSettingsSinglePlay(singlePlay);
    return true;
}

// The words of the picture, drawn in the program's own font: the subtitle in its band, the
// quit plate's caption and the credit line.
void DrawTitleWords(ui::Hwnd h, fw::Dib* picture) {
    const ui::ColorRef white = ui::Rgb(255, 255, 255);
    fw::DrawTextShadowedOnDib(h, picture, ui::Rect{100, 150, 500, 176},
                              core::Utf8ToSjis("四か国リアルタイム戦略シミュレーション").c_str(), 16, 1, white,
                              ui::DT_CENTER);
    fw::DrawTextShadowedOnDib(h, picture, ui::Rect{kQuitLeft, kQuitTop, kQuitRight + 1, kQuitBottom + 1},
                              core::Utf8ToSjis("終了").c_str(), 12, 1, white, ui::DT_CENTER);
    fw::DrawTextShadowedOnDib(h, picture, ui::Rect{300, 376, 590, 394},
                              core::Utf8ToSjis("(C) ZV6 開発チーム").c_str(), 12, 1, ui::Rgb(200, 200, 210),
                              ui::DT_RIGHT);
}

void ChooseSinglePlay(ui::Hwnd h) {
    EnterRoad(h, &CreateSinglePlayPages, kPageSingleFile, 1);
}

void ChooseNetworkPlay(ui::Hwnd h) {
    msg::TitleIdleStop::Send(h);
    char buffer[shell::kUserNameBufferSize];
    std::memset(buffer, ' ', sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    shell::GetUserNameSetting("environ", "UserName", "NONE", buffer);
    std::string name = buffer;
    if (name == "NONE") name = fw::GetLogonUserName();
    name = CutSjisName(name, kUserNameBytes);
    if (const UserNameDialog& dialog = CurrentUserNameDialog()) {
        if (!dialog(h, name)) {
            msg::TitleIdleStart::Send(h);
            return;
        }
        name = CutSjisName(name, kUserNameBytes);
    }
    shell::PutUserNameSetting("environ", "UserName", name.c_str());
    EnterRoad(h, &CreateMultiPlayPages, kPageNetConnection, 0);
}

void OpenCorpsEditor(ui::Hwnd h) {
    msg::TitleIdleStop::Send(h);
    shell::PlayMusicFile("Hensei.mid");
    organize::ShowCorpsFileManager(ui::GetParent(h));
    if (!ui::IsWindow(h)) return;
    shell::PlayMusicFile("Op.mid");
    msg::TitleIdleStart::Send(h);
}

}  // namespace

bool IsInQuitRectangle(int x, int y) {
    return x >= kQuitLeft && x <= kQuitRight && y >= kQuitTop && y <= kQuitBottom;
}

namespace {

// The title page: its font and picture, and the seconds the player has been idle on it.
class TitlePage final : public SetupPageWindow<TitlePage> {
  public:
    static constexpr ui::WindowDesc kDesc = PageDesc(kTitlePageClass, ui::WS_CHILD);
    using Messages = ui::Handles<msg::SetupPageShow, msg::TitleIdleStart, msg::TitleIdleStop>;
    using SetupPageWindow::SetupPageWindow;

    int IdleCounter() const { return idleCounter_; }

    void On(msg::SetupPageShow, bool show) {
        const ui::Hwnd h = Handle();
        if (show) {
            ui::ShowWindow(h, ui::SW_SHOWNORMAL);
            msg::TitleIdleStart::Send(h);
            shell::PlayMusicFile("Op.mid");
        } else {
            ui::ShowWindow(h, ui::SW_HIDE);
            msg::TitleIdleStop::Send(h);
        }
    }
    void On(msg::TitleIdleStart) {
        if (idleCounter_ != 0) return;
        ui::SetTimer(Handle(), kTimerTitleIdle, 1000);
        idleCounter_ = 1;
    }
    void On(msg::TitleIdleStop) {
        if (idleCounter_ == 0) return;
        ui::KillTimer(Handle(), kTimerTitleIdle);
        idleCounter_ = 0;
    }

  private:
    void OnTimer(std::uintptr_t id) override {
        if (id == kTimerTitleIdle) OnIdleTick();
    }
    void OnDestroy() override {
        ui::KillTimer(Handle(), kTimerTitleIdle);
        idleCounter_ = 0;
    }

    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        LoadBasics(kTitlePicture);
        DrawTitleWords(h, background_.get());
        CreateTextButton(h, kIdSinglePlay, 120, 210, 110, 20, 0, core::Utf8ToSjis("シングルプレイ").c_str(),
                         font_.get());
        CreateTextButton(h, kIdMultiPlay, 240, 210, 110, 20, 0, core::Utf8ToSjis("マルチプレイ").c_str(),
                         font_.get());
        CreateTextButton(h, kIdCorpsEditor, 360, 210, 110, 20, 0, core::Utf8ToSjis("軍団編成").c_str(),
                         font_.get());
        idleCounter_ = 0;
        return true;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        switch (id) {
        case kIdSinglePlay: ChooseSinglePlay(Handle()); break;
        case kIdMultiPlay: ChooseNetworkPlay(Handle()); break;
        case kIdCorpsEditor: OpenCorpsEditor(Handle()); break;
        default: break;
        }
    }
    void OnLButtonDown(ui::Point at, std::uint32_t) override {
        if (IsInQuitRectangle(at.x, at.y))
            msg::SetupPrevPage::Send(Container(), kNoPage, kPageTitle);
    }

    void OnIdleTick() {
        const ui::Hwnd h = Handle();
        if (FrameBusy(h)) {
            idleCounter_ = 1;
            return;
        }
        if (idleCounter_ <= kTitleIdleLimit) {
            ++idleCounter_;
            return;
        }
        ui::KillTimer(h, kTimerTitleIdle);
        if (const OpeningDemoRunner& demo = CurrentOpeningDemoRunner()) {
            demo(h);
            // What the recorded battle asked of the frame for later (a country's fall, the end of
            // its game) belongs to that battle: the title it leaves shows none of it.
            shell::ResetFrameTimers();
        }
        // The program may have closed meanwhile: the page is gone (its object lives on until
        // this handler returns).
        if (!ui::IsWindow(h) || SetupPageOf<TitlePage>(h) != this) return;
        ui::SetTimer(h, kTimerTitleIdle, 1000);
        idleCounter_ = 1;
    }

    int idleCounter_ = 0;
};

}  // namespace

SetupPageKind TitlePageKind() {
    return TitlePage::Kind();
}

int GetTitleIdleCounter() {
    const TitlePage* title = SetupPageOf<TitlePage>(GetSetupPage(kPageTitle));
    return title ? title->IdleCounter() : 0;
}

}  // namespace zv::setup
