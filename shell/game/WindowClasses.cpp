/*
 * Registers the game's window classes and manages the lifetime of its long-lived windows, which
 * the window registry keeps by WindowKind. RegisterWindowClasses comes first: it registers the
 * frame class, then the fixed game classes, then the skinned controls, then each
 * GameWindowModule's classes, and it stops at the first failure. CreateGameWindows runs while the
 * frame is created: it parks the two transfer dialogs hidden, clears some kinds, lets each module
 * create its windows and then docks two kinds into the MDI client. DestroyGameWindows undoes this,
 * running the modules in reverse order, then destroying registry windows and finally the MDI
 * client. The module list lives in one function-local static shared by the whole process.
 */
#include "shell/game/WindowClasses.h"

#include "mapview/GraspMapView.h"
#include "mapview/MapViewWindows.h"
#include "mapview/SelMapEditWindow.h"
#include "organize/DragDrop.h"
#include "organize/TroopDisplay.h"
#include "panels/CommandWindow.h"
#include "panels/HelperWindow.h"
#include "panels/HqWindow.h"
#include "panels/ToolBar.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "shell/ChatWindow.h"
#include "shell/ProgramServices.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameSession.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameMessages.h"
#include "shell/game/ProgramParts.h"
#include "shell/skin/SkinControls.h"

namespace zv::shell {

// A function-local static, built on first use and shared by every caller until the process ends,
// so modules added once join every run.
ProgramParts& RegisteredProgramParts() {
    static ProgramParts parts;
    return parts;
}

// Returns null when no ProgramServices is current or when it holds no frame session.
FrameSession* CurrentFrameSession() {
    ProgramServices* services = CurrentServices();
    return services ? services->frameSession : nullptr;
}

namespace {

std::vector<GameWindowModule>& Modules() {
    return RegisteredProgramParts().modules;
}

// The registry entry is cleared even when no window was stored, so a later lookup of the kind
// always returns an empty handle.
void DestroyKind(WindowKind kind) {
    const ui::Hwnd h = GetWindowOfKind(kind);
    if (h) ui::DestroyWindow(h);
    SetWindowOfKind(kind, ui::Hwnd{});
}

// The classes that no window of the game is made of yet: a background and a cursor, and the
// default handling of every message (an MDI document's for the palette).
constexpr ui::ColorRef kLightGray = 0xC0C0C0;
constexpr ui::ColorRef kBlack = 0x000000;

// Each class redraws whole on horizontal or vertical resizing and has 4 extra window bytes. Only
// classes asked for an arrow get IDC_ARROW as their cursor; the others get 0.
constexpr ui::WindowDesc PlainDesc(const char* name, ui::ColorRef background, bool arrow) {
    return {.className = name,
            .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
            .cursor = arrow ? ui::IDC_ARROW : 0,
            .hasBackground = true,
            .background = background,
            .windowExtraBytes = 4};
}
constexpr ui::WindowDesc kOrganizeWindowDesc = PlainDesc(kOrganizeWindowClass, kLightGray, true);
constexpr ui::WindowDesc kBackWindowDesc = PlainDesc(kBackWindowClass, kBlack, false);
constexpr ui::WindowDesc kSelGameWindowDesc = PlainDesc(kSelGameWindowClass, kLightGray, false);
constexpr ui::WindowDesc kSelPaletteWindowDesc =
    PlainDesc(kSelPaletteWindowClass, kLightGray, true);

// Templated on a reference to a constexpr desc, so each instantiation is a distinct class type
// with its own Register. MdiChild selects which default procedure unhandled messages reach.
template <const ui::WindowDesc& Desc, bool MdiChild = false>
class PlainWindow final : public ui::WindowBase<PlainWindow<Desc, MdiChild>> {
    using Base = ui::WindowBase<PlainWindow<Desc, MdiChild>>;

  public:
    static constexpr ui::WindowDesc kDesc = Desc;
    using Base::Base;

  private:
    // An MDI child must pass unhandled messages to DefMDIChildProc rather than the ordinary
    // default, or MDI activation, sizing and system commands don't work for it.
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if constexpr (MdiChild) {
            return ui::DefMDIChildProc(this->Handle(), msg, w, l);
        } else {
            return Base::DefaultProc(msg, w, l);
        }
    }
};

// The child is destroyed through the client's WM_MDIDESTROY rather than DestroyWindow, so the MDI
// client updates its own bookkeeping of children. As in DestroyKind, the entry is cleared either
// way.
void MdiDestroyKind(ui::Hwnd client, WindowKind kind) {
    const ui::Hwnd h = GetWindowOfKind(kind);
    if (h) ui::SendMessage(client, ui::WM_MDIDESTROY, ui::WParam(h.value), 0);
    SetWindowOfKind(kind, ui::Hwnd{});
}

}  // namespace

const char* GetFrameClassName() {
    return kFrameClassName;
}

std::string GetFrameTitle() {
    return core::Utf8ToSjis(kGameTitleUtf8);
}

void AddGameWindowModule(GameWindowModule module) {
    Modules().push_back(std::move(module));
}

void ClearGameWindowModules() {
    Modules().clear();
}

const std::vector<GameWindowModule>& GameWindowModules() {
    return Modules();
}

int RegisterWindowClasses(void* instance) {
    if (!RegisterFrameClass()) return 0;

    // Every class of the game's windows, in one place and order; a class whose window is made
    // later is there from the start all the same.
    const auto registered = [](const char* name) {
        ui::WindowClass wc;
        return ui::GetClassInfo(name, &wc);
    };
    mapview::RegisterMapViewClasses();
    mapview::RegisterSelMapEditWindow();
    mapview::RegisterGraspWindowClass();
    // && short-circuits, so no class after the first failing one is registered. The trash box and
    // troop display registrations return ints and count as failed only on 0.
    const bool ok =
        PlainWindow<kOrganizeWindowDesc>::Register() && registered(mapview::kRealViewWindowClass) &&
        registered(kSelMapEditWindowClass) && PlainWindow<kBackWindowDesc>::Register() &&
        PlainWindow<kSelGameWindowDesc>::Register() &&
        PlainWindow<kSelPaletteWindowDesc, true>::Register() && panels::RegisterHqWindowClass() &&
        organize::RegisterTrashBoxWindow() != 0 && organize::RegisterTroopDisplayClasses() != 0 &&
        panels::RegisterCommandWindowClass() && registered(mapview::kRealChileViewWindowClass) &&
        RegisterChatWindowClass() && registered(mapview::kNowGraspWindowClass) &&
        panels::RegisterToolBarClass() && panels::RegisterHelperWindowClass() &&
        registered(mapview::kChileOpeningViewWindowClass);
    if (!ok) return 0;
    if (!skin::RegisterSkinControls(instance)) return 0;
    // Modules run in the order they were added. A module without registerClasses is skipped, and
    // any false result stops start-up with 0.
    for (const GameWindowModule& m : Modules()) {
        if (m.registerClasses && !m.registerClasses()) return 0;
    }
    return 1;
}

ui::Hwnd CreateRealViewWindow(void*, ui::Hwnd mdiClient) {
    constexpr uint32_t style = ui::WS_CHILD | ui::WS_CLIPCHILDREN | ui::WS_HSCROLL |
                               ui::WS_VSCROLL | ui::WS_CAPTION | ui::WS_SYSMENU |
                               ui::WS_THICKFRAME | ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX;
    // The instance argument is unused. The caption is converted to Shift-JIS, as the frame's title
    // is.
    return mapview::CreateRealViewDocument(mdiClient, core::Utf8ToSjis("地図").c_str(), style);
}

int CreateGameWindows(ui::Hwnd frame, ui::Hwnd mdiClient) {
    // The two transfer progress windows wait hidden over the frame.
    const ui::Hwnd receive = CreateReceiveProgressDialog(frame);
    if (receive) ui::ShowWindow(receive, ui::SW_HIDE);
    SetWindowOfKind(WindowKind::ReceverParaWd, receive);
    const ui::Hwnd send = CreateSendProgressDialog(frame);
    if (send) ui::ShowWindow(send, ui::SW_HIDE);
    SetWindowOfKind(WindowKind::TransFaParaWd, send);

    // Cleared before the modules run, so any of these kinds that no module creates reads as empty
    // rather than holding an earlier handle.
    for (WindowKind k : {WindowKind::TreeViewWnd, WindowKind::TreeViewWnd2, WindowKind::TroopListView,
                         WindowKind::LandBaseInfoWnd, WindowKind::TerToolWnd, WindowKind::SelToolWnd}) {
        SetWindowOfKind(k, ui::Hwnd{});
    }
    for (const GameWindowModule& m : Modules()) {
        if (m.createWindows) m.createWindows(frame, mdiClient);
    }
    // Docked windows lose their caption and live in the MDI client.
    for (WindowKind k : {WindowKind::TableGroopWnd, WindowKind::PanelManeger}) {
        const ui::Hwnd h = GetWindowOfKind(k);
        if (!h) continue;
        uint32_t style = static_cast<uint32_t>(ui::GetWindowLong(h, ui::GWL_STYLE));
        // A popup becomes a child; for example, WS_POPUP|WS_CAPTION ends up as WS_CHILD with both
        // caption bits cleared. Child windows already lacking WS_POPUP keep their other bits.
        if (style & ui::WS_POPUP) style = (style & ~ui::WS_POPUP) | ui::WS_CHILD;
        style &= ~ui::WS_CAPTION;
        ui::SetWindowLong(h, ui::GWL_STYLE, static_cast<int32_t>(style));
        ui::SetParent(h, mdiClient);
    }
    // Called only after reparenting, so it sees the docked windows already as MDI client children.
    RememberDockedWindows(frame);
    return 1;
}

void HideGameWindows() {
    // A fixed order; kinds with no window are skipped, and hidden windows stay registered for
    // later reuse.
    static constexpr WindowKind kOrder[] = {
        WindowKind::HqWnd,          WindowKind::UnitListWnd,     WindowKind::SiteListWnd,
        WindowKind::CampInfoWnd,    WindowKind::TroopNumListWnd, WindowKind::UnitKindListWnd,
        WindowKind::LandListWnd,    WindowKind::LandBaseInfoWnd, WindowKind::TroopListWnd,
        WindowKind::SelToolWnd,     WindowKind::TerToolWnd,      WindowKind::TreeViewWnd,
        WindowKind::TreeViewWnd2,   WindowKind::TroopListView,   WindowKind::TableGroopWnd,
        WindowKind::AriaInfo,       WindowKind::NewsWnd,         WindowKind::HelperWindow,
        WindowKind::ResultWnd,      WindowKind::CommandWnd,      WindowKind::UnitSinpleInfo,
        WindowKind::TerrainInfo,    WindowKind::PauseWnd,        WindowKind::MessageWnd,
        WindowKind::SpeedWnd,       WindowKind::PanelManeger,    WindowKind::RealManager,
    };
    for (WindowKind k : kOrder) {
        const ui::Hwnd h = GetWindowOfKind(k);
        if (h) ui::ShowWindow(h, ui::SW_HIDE);
    }
}

int DestroyGameWindows(ui::Hwnd mdiClient) {
    // Modules are torn down in reverse order of addition, so a module added later goes before
    // those added before it, and before the registry windows below.
    for (auto it = Modules().rbegin(); it != Modules().rend(); ++it) {
        if (it->destroyWindows) it->destroyWindows();
    }
    DestroyKind(WindowKind::TransFaParaWd);
    DestroyKind(WindowKind::ReceverParaWd);
    DestroyKind(WindowKind::HqWnd);
    DestroyKind(WindowKind::LandBaseInfoWnd);
    // Without a client these MDI children are neither destroyed nor cleared from the registry.
    if (mdiClient) {
        for (WindowKind k : {WindowKind::TreeViewWnd, WindowKind::TreeViewWnd2, WindowKind::TroopListView}) {
            MdiDestroyKind(mdiClient, k);
        }
    }
    DestroyKind(WindowKind::ChatWindow);
    if (mdiClient) {
        for (WindowKind k : {WindowKind::CampInfoWnd, WindowKind::SiteListWnd, WindowKind::TroopNumListWnd,
                             WindowKind::TroopListWnd, WindowKind::UnitKindListWnd, WindowKind::LandListWnd,
                             WindowKind::UnitListWnd, WindowKind::NewsWnd}) {
            MdiDestroyKind(mdiClient, k);
        }
    }
    for (WindowKind k : {WindowKind::TableGroopWnd, WindowKind::AriaInfo, WindowKind::HelperWindow,
                         WindowKind::ResultWnd, WindowKind::CommandWnd, WindowKind::UnitSinpleInfo,
                         WindowKind::TerrainInfo, WindowKind::PauseWnd, WindowKind::MessageWnd,
                         WindowKind::SpeedWnd, WindowKind::PanelManeger, WindowKind::RealManager,
                         WindowKind::SelToolWnd, WindowKind::TerToolWnd, WindowKind::NowGraspWnd}) {
        DestroyKind(k);
    }
    // The client goes last, after its children were removed through it. The MdiWnd entry is
    // cleared even when no client was passed.
    if (mdiClient) ui::DestroyWindow(mdiClient);
    SetWindowOfKind(WindowKind::MdiWnd, ui::Hwnd{});
    return 1;
}

// command is the menu item's identifier. With no frame menu nothing changes; a null or hidden
// window unchecks the item.
void CheckMenuByWindowVisible(ui::Hwnd window, int command) {
    const ui::Hwnd frame = GetWindowOfKind(WindowKind::FrameWnd);
    const ui::Hmenu menu = ui::GetMenu(frame);
    if (!menu) return;
    const bool visible = window && ui::IsWindowVisible(window);
    ui::CheckMenuItem(menu, static_cast<uint32_t>(command),
                      ui::MF_BYCOMMAND | (visible ? ui::MF_CHECKED : ui::MF_UNCHECKED));
}

}  // namespace zv::shell
