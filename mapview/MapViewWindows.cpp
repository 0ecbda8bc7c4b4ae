/*
 * Defines three window classes around a MapViewContext: the game map, the organisation dialog's
 * small placement map and the opening demonstration's map. They share a MapWindow base that makes
 * the view over the window's MapWorld, paints it, scrolls, snaps sizing, tracks the pointer and
 * shows fire animation frames. Mouse messages drive the view's selection in a set order:
 * PressOnMap, then BeginRubberBand or PressWithSelection on the press, DragWaypoint or drag
 * scrolling on moves, and HandleMapButtonUp on release, while a right press cancels a selection
 * before anything else. The game map also runs menu commands and display settings, stores the
 * chosen options through the shell and tells the HQ and overview windows when its view moves.
 * Every handler returns early or calls Default while view_ is null, which happens when the world
 * has no tables.
 */
#include "mapview/MapViewWindows.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "framework/ProcessState.h"
#include "mapview/GraspMapView.h"
#include "mapview/MapFireAnimations.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapWorld.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "shell/FrameCommands.h"
#include "shell/MessageTypes.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "simulation/Simulation.h"

namespace zv::mapview {

namespace {

using shell::WindowKind;

// The daytime in the map header; TickRedraw compares it with the view's cached value.
std::uint8_t DaytimeNow(MapViewContext& view) { return view.Context().Header().GetDaytime(); }

// The stored map option ("MapOption": 0 map, 1 white, 2 green, 3 board) and the display kind
// (0 map, 1 white, 2 board, 3 green) name the last two the other way round.
int DisplayKindFromIni(int value) {
    // E.g. stored 2 (green) gives display kind 3; values outside 1 to 3 give 0.
    switch (value) {
        case 1:
            return 1;
        case 2:
            return 3;
        case 3:
            return 2;
        default:
            return 0;
    }
}
// The inverse, indexed by display kind, e.g. kind 2 (board) is stored as 3.
constexpr int kIniValueOfDisplayKind[4] = {0, 1, 3, 2};

// WM_MAP_DISPLAY_SETTING's settings.
enum DisplaySetting : int {
    kSettingDisplayKind = 0,
    kSettingMapSize = 1,
    kSettingHexFrame = 2,
    kSettingSupply = 3,
    kSettingRoutes = 4,
    kSettingRedraw = 5,
    kSettingRedrawWithOverview = 6,
    kSettingCaptionMode = 7,
};

// The caption modes the menu and the stored "Troop" value cycle through: none to arrival.
constexpr int kLastCaptionMode = shell::kCmdCaptionArrival - shell::kCmdCaptionNone;
// The filter that shows every country's troops.
constexpr std::uint8_t kAllCountries = 6;
// The zoom levels of the 16- and 32-pixel hexes.
constexpr int kZoom16 = 1;
constexpr int kZoom32 = 2;

// The route toggle reads only the air route's state, so all four route kinds are always set
// together.
void SetAllRoutes(MapViewContext& view, int on) {
    view.SetAirRoute(on);
    view.SetHeliRoute(on);
    view.SetGroundRoute(on);
    view.SetShipRoute(on);
}

// What the three classes share: the view object (made at WM_CREATE over the world's tables),
// paint, background, sizing and the scroll bars.
template <typename W>
class MapWindow : public ui::WindowBase<W, MapWorld> {
    using Base = ui::WindowBase<W, MapWorld>;

  public:
    using Base::Base;

    MapViewContext* View() const { return view_.get(); }

    // A frame of a fight's firing or hit (wParam: kind | frame << 8 | hex << 16): drawn now over
    // the hexes where the troops stand, the thread that runs the fight waiting meanwhile.
    ui::LResult On(msg::MapFireAnimation, std::uint32_t what, std::uint32_t troops) {
        // Gathers up to three hexes: each troop's hex (the low and high halves of troops), then
        // the hex in bits 16 to 31 of what unless it is kNoHex or has x 255. E.g. what 0x0A050302
        // gives kind 2, frame 3 and hex 0x0A05, i.e. x 5 and y 10.
        if (view_ == nullptr) return 0;
        std::uint16_t hexes[3];
        std::size_t count = 0;
        for (const std::uint16_t troop : {static_cast<std::uint16_t>(troops & 0xFFFF),
                                          static_cast<std::uint16_t>(troops >> 16)}) {
            if (troop == rules::kNoTroop) continue;
            rules::TroopCursor cursor(*Context().tables);
            // Troops are read through a new cursor over the world's tables rather than through the
            // view's context.
            if (cursor.Select(troop)) hexes[count++] = cursor.GetHexValue();
        }
        const auto hex = static_cast<std::uint16_t>(what >> 16);
        if (hex != rules::kNoHex && (hex & 0xFF) != 0xFF) hexes[count++] = hex;
        // With nothing to show, the message still answers 1.
        if (count == 0) return 1;
        shot_.Show(*view_, static_cast<int>(what & 0xFF), static_cast<int>((what >> 8) & 0xFF),
                   std::span<const std::uint16_t>(hexes, count));
        Redraw();
        return 1;
    }

    ui::LResult On(msg::MapCenter, ui::Point hex) {
        if (view_ == nullptr) return 0;
        // The point carries map coordinates, which are packed into a hex value before centring.
        view_->CenterOn(rules::MakeHexPosition(hex.x, hex.y), 0);
        Redraw();
        return 1;
    }

  protected:
    using Base::Answer;
    using Base::Context;
    using Base::Default;
    using Base::Handle;

    // Makes the view at most once. It fails, and with it OnCreate, when the world has no tables,
    // which MapViewContext needs.
    bool MakeView() {
        if (view_) return true;
        if (Context().tables == nullptr) return false;
        // Built over the window's MapWorld, so this view shares the world's selection with any
        // other view over it.
        view_ = std::make_unique<MapViewContext>(Context());
        return true;
    }

    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        if (view_ != nullptr) view_->PaintWindow(canvas, dirty);
    }
    // The small maps' (the game map has its own): background, sizing snapped to whole hexes,
    // the scroll bars.
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (view_ == nullptr) return Default();
        // The small maps snap sizing to whole hexes (true); the game map passes false.
        if (ui::LResult r = 0; CommonMessage(msg, w, l, true, &r)) return r;
        if (Scroll(msg, w)) {
            Redraw();
            return 0;
        }
        return Default();
    }
    // The small maps': the right button's drag, else the pointer (a dragged waypoint follows
    // it even over a rubber band where W::kTrackOverBand).
    void OnMouseMove(ui::Point at, std::uint32_t keys) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        Answer(1);
        // While the right button is held the move scrolls, and the pointer is not tracked.
        if (!DragScrollTo(at, keys)) TrackPointer(at, W::kTrackOverBand);
    }
    // Background and (when `snapSizing`) WM_SIZING; false for any other message.
    bool CommonMessage(uint32_t msg, ui::WParam w, ui::LParam l, bool snapSizing, ui::LResult* result) {
        switch (msg) {
            // Answering 1 reports the background as erased, so the default procedure does not
            // paint over the area the view paints.
            case ui::WM_ERASEBKGND:
                *result = 1;
                return true;
            case ui::WM_SIZING:
                // lParam points to the rectangle being dragged and wParam names the edge;
                // SnapSizingRect changes that rectangle in place.
                if (!snapSizing || view_ == nullptr) return false;
                view_->SnapSizingRect(Handle(), static_cast<int>(w), reinterpret_cast<ui::Rect*>(l));
                *result = 0;
                return true;
            default:
                return false;
        }
    }
    // Callers check view_ first; this dereferences it directly.
    void Resize(ui::Size client) { view_->Resize(Handle(), client.cx, client.cy); }
    // WM_HSCROLL and WM_VSCROLL.
    bool Scroll(uint32_t msg, ui::WParam w) {
        if (msg != ui::WM_HSCROLL && msg != ui::WM_VSCROLL) return false;
        const int code = ui::LoWord(w);
        // The thumb position in the high word is passed only for SB_THUMBPOSITION; every other
        // code passes -1.
        const int thumb = code == static_cast<int>(ui::SB_THUMBPOSITION) ? ui::HiWord(w) : -1;
        if (msg == ui::WM_HSCROLL) view_->OnHScroll(code, thumb);
        else view_->OnVScroll(code, thumb);
        return true;
    }
    // The filter lasts only until the next tick, since TickRedraw sets it back to all countries.
    void RebuildForCountry(int country) {
        view_->SetCountryFilter(static_cast<std::uint8_t>(country));
        view_->Refresh();
        Redraw();
    }
    // The pointer moved without the right button's drag: the cursor hex, and a waypoint being
    // dragged follows it.
    void TrackPointer(ui::Point at, bool evenWithBand) {
        const std::uint32_t point = Pack32(at.x, at.y);
        // The cursor hex is reported on every move. A waypoint follows only in waypoint click
        // mode, and, unless evenWithBand is set, only while no rubber band is drawn.
        Context().Host().SetCursorHex(view_->PixelToMapHex(point));
        if ((evenWithBand || !view_->HasRubberBand()) &&
            Context().selection.clickMode == kClickModeWaypoint) {
            view_->DragWaypoint(point);
            Redraw();
        }
    }
    // The right button's drag scroll; false without the button down.
    bool DragScrollTo(ui::Point at, std::uint32_t keys) {
        // Returns true whenever the right button is held, even if DragScroll did not move, so the
        // caller skips pointer tracking.
        if (!(keys & ui::MK_RBUTTON)) return false;
        if (view_->DragScroll(at.x, at.y)) Redraw();
        return true;
    }
    void TickRedraw(bool checkDaytime) {
        // Only the game map checks the daytime. A change in daytime reapplies the current display
        // kind with second argument 1, and the new value is cached so this happens once per
        // change.
        if (checkDaytime) {
            const std::uint8_t daytime = DaytimeNow(*view_);
            if (daytime != view_->GetCachedDaytime()) {
                view_->SetCachedDaytime(daytime);
                view_->SetDisplayKind(static_cast<int>(view_->GetDisplayKind()), 1);
            }
        }
        // Every tick shows all countries again, undoing any filter RebuildForCountry set.
        view_->SetCountryFilter(kAllCountries);
        view_->RefreshRoutes();
        view_->RebuildCaptions();
        view_->RedrawView(0);
        // A blast under way stays on the redrawn map.
        shot_.Redraw(*view_);
        Redraw();
    }
    void Redraw() {
        // Invalidates without erasing, then paints at once through UpdateWindow rather than
        // waiting for a later WM_PAINT.
        ui::InvalidateRect(Handle(), nullptr, false);
        ui::UpdateWindow(Handle());
    }

    // Null until OnCreate's MakeView succeeds; every handler checks it.
    std::unique_ptr<MapViewContext> view_;
    // The fire animation frame being shown, if any.
    MapShotFrame shot_;
};

// The game map (window kind MapWnd).
class RealViewWindow final : public MapWindow<RealViewWindow> {
  public:
    static constexpr ui::WindowDesc kDesc{.className = kRealViewWindowClass,
                                          .windowExtraBytes = 8,
                                          .style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_HSCROLL |
                                                   ui::WS_VSCROLL | ui::WS_CLIPCHILDREN};
    using Messages = ui::Handles<msg::MapRebuild, msg::MapQueryView, msg::SetViewRect,
                                 msg::MapTickRedraw, msg::MapFireAnimation, msg::MapCenter,
                                 msg::MapCommand, msg::MapDisplaySetting, msg::MapTroopRemoved>;
    static constexpr bool kTrackOverBand = true;
    using MapWindow::MapWindow;
    using MapWindow::On;

    // The game map ignores the country argument and always rebuilds for all countries.
    ui::LResult On(msg::MapRebuild, int) {
        if (view_ == nullptr) return 0;
        RebuildForCountry(kAllCountries);
        return 1;
    }
    ui::LResult On(msg::MapQueryView, std::int32_t* out) {
        if (view_ == nullptr) return 0;
        // A null out pointer is tolerated and still answers 1.
        if (out != nullptr) view_->GetViewRect(out);
        return 1;
    }
    ui::LResult On(msg::SetViewRect, const std::int32_t* in) {
        if (view_ == nullptr) return 0;
        if (in == nullptr) return 1;
        // A null rectangle leaves the view alone and answers 1.
        view_->SetViewRect(in);
        Redraw();
        return 1;
    }
    ui::LResult On(msg::MapTickRedraw) {
        if (view_ == nullptr) return 0;
        TickRedraw(true);
        return 1;
    }
    ui::LResult On(msg::MapCommand, std::uint16_t troop) {
        if (view_ == nullptr) return 0;
        auto& cursor = view_->Context().Troops();
        // With several troops selected the command window names none: the order is the whole
        // selection's, given at the first selected troop's hex.
        const std::uint16_t at =
            troop != rules::kNoTroop ? troop : Context().selection.entries[0].troop;
        // A troop that cannot be selected answers 1 without giving an order.
        if (!cursor.Select(at)) return 1;
        // The troop argument as received, possibly kNoTroop, goes as the target; the cursor
        // supplied only the hex.
        view_->IssueOrdersForSelection(troop, cursor.GetHexValue());
        return 1;
    }
    ui::LResult On(msg::MapDisplaySetting, int setting, int value);
    // 0 when the troop ended the selection.
    ui::LResult On(msg::MapTroopRemoved, std::uint16_t troop) {
        if (view_ == nullptr) return 0;
        // When CancelSelection reports nothing selected, the message answers 1 and nothing is
        // redrawn.
        if (!view_->CancelSelection(troop)) return 1;
        Redraw();
        return 0;
    }

  private:
    // The game map lives in the frame's MDI client in the editor and as a plain child once a
    // game docks it: as an MDI child it passes on what it does not handle to the MDI child
    // procedure, so that activation, maximising and the window menu work.
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        const ui::Hwnd parent = ui::GetParent(Handle());
        // MDICLIENT is the system's MDI client class.
        if (parent && ui::GetClassName(parent) == "MDICLIENT") return ui::DefMDIChildProc(Handle(), msg, w, l);
        return ui::DefWindowProc(Handle(), msg, w, l);
    }

    // Registers the window as MapWnd so other windows can find it. It sets the view up at the
    // 32-pixel zoom with the desktop's client width less 200 (never negative) and its height, and
    // caches the daytime so the first tick reapplies the display kind only on a real change.
    bool OnCreate() override {
        if (!MakeView()) return false;
        shell::SetWindowOfKind(WindowKind::MapWnd, Handle());
        ui::Rect desk{};
        ui::GetClientRect(ui::GetDesktopWindow(), &desk);
        view_->Setup(Handle(), 0, std::max(0, desk.Width() - 200), desk.Height(), kZoom32, 0);
        view_->SetCachedDaytime(DaytimeNow(*view_));
        return true;
    }
    void OnDestroy() override {
        if (view_ == nullptr) return;
        shot_.Clear();
        // Drops the selection, which also clears the first troop's flag and the busy bit.
        view_->CancelSelection(rules::kNoTroop);
        const ui::Hwnd speed = shell::GetWindowOfKind(WindowKind::SpeedWnd);
        // The speed window is asked for its game speed, which is then stored in the settings;
        // without a speed window nothing is stored.
        if (speed) shell::PutGameSpeed(static_cast<int>(msg::GetGameSpeed::Send(speed)));
        shell::ForgetWindowOfKind(WindowKind::MapWnd, Handle());
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (view_ == nullptr) return Default();
        if (ui::LResult r = 0; CommonMessage(msg, w, l, false, &r)) return r;
        // Scrolling the game map also tells the HQ window where the view now lies.
        if (Scroll(msg, w)) {
            TellHqWindow();
            Redraw();
            return 0;
        }
        switch (msg) {
            case ui::WM_CLOSE:
                // The frame is asked to close the map document through a posted command. Returning
                // without the default procedure keeps WM_CLOSE from destroying the window
                // directly.
                if (const ui::Hwnd frame = shell::GetWindowOfKind(WindowKind::FrameWnd))
                    ui::PostMessage(frame, ui::WM_COMMAND, shell::kCmdCloseMapDocument, 0);
                return 1;
            case ui::WM_SHOWWINDOW:
                // wParam 1 means the window is being shown.
                if (w == 1) TellHqWindow();
                return 0;
            // Answered without the default procedure.
            case ui::WM_GETMINMAXINFO:
                return 0;
            default:
                return Default();
        }
    }
    // The default procedure still runs after resizing, as an MDI child's WM_SIZE must reach
    // DefMDIChildProc.
    void OnSize(uint32_t, ui::Size client) override {
        if (view_ != nullptr) {
            Resize(client);
            TellHqWindow();
        }
        Default();
    }
    void OnCommand(int id, int code, ui::Hwnd control) override;
    void OnMouseMove(ui::Point at, std::uint32_t keys) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        Answer(1);
        // Scrolling needs dragActive, which OnRButtonDown sets. Otherwise the move tracks the
        // pointer, and a waypoint follows even over a rubber band.
        if (view_->dragActive && DragScrollTo(at, keys)) return;
        TrackPointer(at, true);
    }
    void OnLButtonDown(ui::Point at, std::uint32_t keys) override;
    void OnLButtonUp(ui::Point at, std::uint32_t) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        // The player's country limits which troops a rubber band selects.
        view_->HandleMapButtonUp(Pack32(at.x, at.y), fw::GetPlayerCountry());
        Redraw();
    }
    void OnRButtonDown(ui::Point at, std::uint32_t keys) override;
    void OnRButtonUp(ui::Point, std::uint32_t) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        // The right release ends drag scrolling: the HQ window learns the final view, mouse
        // capture is released and dragActive is cleared.
        TellHqWindow();
        Redraw();
        ui::ReleaseCapture();
        view_->dragActive = 0;
        Answer(1);
    }

    void TellHqWindow() {
        const ui::Hwnd hq = shell::GetWindowOfKind(WindowKind::HqWnd);
        if (!hq) return;
        // The whole miniature: the origin rides along (x, y) though the window reads none of it.
        const std::uint32_t origin = view_->GetOrigin();
        // The origin goes as two 16-bit halves, Lo16 then Hi16.
        const std::int16_t buffer[2] = {Lo16(origin), Hi16(origin)};
        msg::HqViewRect::Send(hq, 1, buffer);
    }
    // how is 0 to redraw the overview, or kGraspNextSize to step its size.
    void TellOverview(std::int16_t how) {
        const ui::Hwnd overview = shell::GetWindowOfKind(WindowKind::NowGraspWnd);
        if (overview) msg::GraspResize::Send(overview, how);
    }
    // SendMessage runs the command through OnCommand before returning, e.g. so the overview is
    // redrawn right after a style change.
    void SendCommand(int command) { ui::SendMessage(Handle(), ui::WM_COMMAND, static_cast<ui::WParam>(command), 0); }
    // The answer of a menu command, or nothing for one the map does not know.
    std::optional<int> RunCommand(int id);
};

void RealViewWindow::OnCommand(int id, int, ui::Hwnd) {
    if (view_ == nullptr) {
        Default();
        return;
    }
    // Known commands answer with RunCommand's value; unknown ones go to the default procedure.
    if (const std::optional<int> answer = RunCommand(id)) return Answer(*answer);
    Default();
}

std::optional<int> RealViewWindow::RunCommand(int id) {
    // Read before any change, so the toggles below reapply the current display kind.
    const int kind = static_cast<int>(view_->GetDisplayKind());
    switch (id) {
        case shell::kCmdZoom0:
        case shell::kCmdHex16:
        case shell::kCmdHex32:
            // Each group's cases take the offset from the group's first id as the value.
            view_->SetZoomLevel(id - shell::kCmdZoom0);
            Redraw();
            return 1;
        case shell::kCmdStyleMap:
        case shell::kCmdStyleWhite:
        case shell::kCmdStyleBoard:
        case shell::kCmdStyleGreen:
            // A style change also redraws the overview and stores the style's stored-option value,
            // e.g. display kind 2 (board) is stored as 3.
            view_->SetDisplayKind(id - shell::kCmdStyleMap, 1);
            Redraw();
            SendCommand(shell::kCmdGraspMap);
            shell::PutMapOption(kIniValueOfDisplayKind[id - shell::kCmdStyleMap]);
            return 1;
        case shell::kCmdRadarRange: {
            // Each toggle answers with its new state.
            const int v = view_->SetRadarRange(!view_->GetRadarRange());
            view_->SetDisplayKind(kind, 0);
            Redraw();
            return v;
        }
        case shell::kCmdNewsContents: {
            const int v = view_->SetNews(!view_->GetNews());
            view_->SetDisplayKind(kind, 0);
            Redraw();
            return v;
        }
        case shell::kCmdSupplyRoutes: {
            const int v = view_->SetSupplyRoute(!view_->GetSupplyRoute());
            // The supply toggle passes its new state as SetDisplayKind's second argument, where
            // the other toggles pass a fixed 0 or 1.
            view_->SetDisplayKind(kind, v);
            Redraw();
            shell::PutSupply(v);
            return v;
        }
        case shell::kCmdHexFrame: {
            const int v = view_->SetHexFrame(!view_->GetHexFrame());
            view_->SetDisplayKind(kind, 1);
            Redraw();
            SendCommand(shell::kCmdGraspMap);
            shell::PutMapFrame(v);
            return v;
        }
        case shell::kCmdCaptionNone:
        case shell::kCmdCaptionName:
        case shell::kCmdCaptionState:
        case shell::kCmdCaptionContents:
        case shell::kCmdCaptionArrival:
            view_->SetCaptionMode(id - shell::kCmdCaptionNone);
            view_->RedrawView(0);
            Redraw();
            return 1;
        case shell::kCmdGraspMap:
            TellOverview(0);
            return 1;
        case shell::kCmdMapSize: {
            // Flips between the 16- and 32-pixel zooms and stores 1 for 16 and 0 for 32; any other
            // zoom, e.g. one set by kCmdZoom0, switches to 32.
            const int zoom = view_->GetZoomLevel() == kZoom32 ? kZoom16 : kZoom32;
            view_->SetZoomLevel(zoom);
            TellHqWindow();
            Redraw();
            shell::PutMapSize(zoom == kZoom16 ? 1 : 0);
            return 1;
        }
        case shell::kCmdRouteDisplay: {
            // The new state is the negation of the air route's alone.
            const int v = !view_->GetAirRoute();
            SetAllRoutes(*view_, v);
            view_->SetDisplayKind(kind, 0);
            Redraw();
            shell::PutMove(v);
            return 1;
        }
        case shell::kCmdCycleTroopDisplay: {
            // Modes count up to kLastCaptionMode and then wrap back to 0.
            int mode = view_->GetCaptionMode() + 1;
            if (mode > kLastCaptionMode) mode = 0;
            view_->SetCaptionMode(mode);
            view_->RedrawView(0);
            Redraw();
            shell::PutTroop(mode);
            return 1;
        }
        case shell::kCmdGraspSize:
            TellOverview(kGraspNextSize);
            return 1;
        default:
            return std::nullopt;
    }
}

// Applies one stored setting without storing it again. Map size value 1 means 16-pixel hexes,
// matching what kCmdMapSize stores.
ui::LResult RealViewWindow::On(msg::MapDisplaySetting, int setting, int value) {
    if (view_ == nullptr) return 0;
    switch (setting) {
        case kSettingDisplayKind:
            view_->SetDisplayKind(DisplayKindFromIni(value), 1);
            break;
        case kSettingMapSize:
            view_->SetZoomLevel(value == 1 ? kZoom16 : kZoom32);
            TellHqWindow();
            break;
        case kSettingHexFrame:
            view_->SetHexFrame(value == 1);
            break;
        case kSettingSupply:
            view_->SetSupplyRoute(value == 1);
            break;
        case kSettingRoutes:
            SetAllRoutes(*view_, value == 1);
            break;
        case kSettingRedrawWithOverview:
            // Tells the overview first, then goes on with a plain redraw.
            TellOverview(0);
            [[fallthrough]];
        case kSettingRedraw:
            view_->SetDisplayKind(static_cast<int>(view_->GetDisplayKind()), 1);
            Redraw();
            SendCommand(shell::kCmdGraspMap);
            break;
        case kSettingCaptionMode:
            // Values above kLastCaptionMode fall back to 0.
            view_->SetCaptionMode(value > kLastCaptionMode ? 0 : value);
            break;
        default:
            break;
    }
    return 1;
}

void RealViewWindow::OnLButtonDown(ui::Point at, std::uint32_t keys) {
    if (view_ == nullptr) {
        Default();
        return;
    }
    const std::uint32_t point = Pack32(at.x, at.y);
    // 0 from PressOnMap means the press was off the map or became a reinforcement request; then
    // nothing else happens, not even a redraw.
    if (!view_->PressOnMap(Handle(), point)) return;
    // A Ctrl-press with no rubber band and a player with a country marks the troop and shows
    // captions in the stored troop-caption mode.
    if ((keys & ui::MK_CONTROL) && !view_->HasRubberBand() &&
        fw::GetPlayerCountry() < rules::kCountryCount) {
        view_->SetCaptionMode(shell::GetTroop());
        view_->ToggleTroopMark(Handle(), point);
        view_->RebuildCaptions();
        view_->RedrawView(0);
    } else if (!view_->BeginRubberBand(point) && Context().selection.clickMode == kClickModeNone) {
        view_->PressWithSelection(point);
    }
    Redraw();
}

void RealViewWindow::OnRButtonDown(ui::Point at, std::uint32_t keys) {
    if (view_ == nullptr) {
        Default();
        return;
    }
    // Ctrl+Shift with a right press also calls NotifyExecuteThinkEnd when there is a simulation.
    if ((keys & ui::MK_CONTROL) && (keys & ui::MK_SHIFT) && Context().simulation != nullptr)
        Context().simulation->NotifyExecuteThinkEnd();
    // A selection is cancelled first and the press ends there; drag scrolling starts only when
    // nothing is selected.
    if (view_->CancelSelection(rules::kNoTroop)) {
        Redraw();
        return;
    }
    view_->BeginDragScroll(at.x, at.y);
    // dragActive lets OnMouseMove scroll, and capture keeps the moves and the release coming while
    // the pointer is outside the window.
    view_->dragActive = 1;
    ui::SetCapture(Handle());
    Answer(1);
}

// The organisation dialog's small map: places the troop it was given and takes troops back.
class RealChileViewWindow final : public MapWindow<RealChileViewWindow> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kRealChileViewWindowClass,
        .windowExtraBytes = 8,
        .style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_HSCROLL | ui::WS_VSCROLL};
    using Messages = ui::Handles<msg::MapSetPlacementTroop, msg::MapRebuild, msg::MapTickRedraw,
                                 msg::MapFireAnimation>;
    // Here a dragged waypoint stops following the pointer while a rubber band is drawn.
    static constexpr bool kTrackOverBand = false;
    using MapWindow::MapWindow;
    using MapWindow::On;

    // Works without a view; the next left press uses these values.
    ui::LResult On(msg::MapSetPlacementTroop, std::uint16_t troop, std::uint8_t country) {
        placementTroop_ = troop;
        placementCountry_ = country;
        return 1;
    }
    ui::LResult On(msg::MapRebuild, int country) {
        if (view_ == nullptr) return 0;
        // A rebuild also switches the country used for placement and for the rubber band.
        placementCountry_ = static_cast<std::uint8_t>(country);
        RebuildForCountry(country);
        return 1;
    }
    ui::LResult On(msg::MapTickRedraw) {
        if (view_ == nullptr) return 0;
        TickRedraw(false);
        return 1;
    }

  private:
    bool OnCreate() override {
        if (!MakeView()) return false;
        // A fixed 266 by 254 view at the 16-pixel zoom, in the stored map style.
        view_->Setup(Handle(), 0, 266, 254, kZoom16, 0);
        view_->SetDisplayKind(DisplayKindFromIni(shell::GetMapOption()), 1);
        return true;
    }
    void OnDestroy() override {
        if (view_ != nullptr) view_->CancelSelection(rules::kNoTroop);
    }
    void OnSize(uint32_t, ui::Size client) override {
        if (view_ != nullptr) Resize(client);
        Default();
    }
    void OnLButtonDown(ui::Point at, std::uint32_t) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        const std::uint32_t point = Pack32(at.x, at.y);
        // On success the pending troop becomes kNoTroop, so one press places it once, and the
        // dialog is told of the change.
        if (view_->PlaceForceTroop(point, placementCountry_, placementTroop_)) {
            view_->Refresh();
            TellDialogPlacementChanged();
            placementTroop_ = rules::kNoTroop;
            Redraw();
        } else if (!view_->BeginRubberBand(point) &&
                   Context().selection.clickMode == kClickModeNone) {
            view_->PressWithSelection(point);
        }
    }
    void OnLButtonUp(ui::Point at, std::uint32_t) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        view_->HandleMapButtonUp(Pack32(at.x, at.y), placementCountry_);
        Redraw();
    }
    // The order is: cancel a selection, else take back the country's troop under the pointer, else
    // drag scroll. Neither capture nor dragActive is set here, since the base OnMouseMove scrolls
    // whenever the right button is held.
    void OnRButtonDown(ui::Point at, std::uint32_t) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        if (view_->CancelSelection(rules::kNoTroop)) {
            Redraw();
        } else if (view_->RecoverForceTroop(Pack32(at.x, at.y), placementCountry_)) {
            TellDialogPlacementChanged();
            view_->Refresh();
            Redraw();
        } else {
            view_->BeginDragScroll(at.x, at.y);
        }
    }

    // The organisation dialog that holds the map (map, its page, the page's tab control).
    void TellDialogPlacementChanged() {
        // If no dialog is found three parents up, nothing is sent.
        const ui::Hwnd dialog = ui::GetParent(ui::GetParent(ui::GetParent(Handle())));
        if (dialog) msg::PlacementChanged::Send(dialog);
    }

    // The troop to place and its country (WM_MAP_SET_PLACEMENT_TROOP).
    std::uint16_t placementTroop_ = rules::kNoTroop;
    std::uint8_t placementCountry_ = 0;
};

// The opening demonstration's map: shows, scrolls and cancels a selection, gives no orders.
class ChileOpeningViewWindow final : public MapWindow<ChileOpeningViewWindow> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kChileOpeningViewWindowClass,
        .windowExtraBytes = 8,
        .style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_HSCROLL | ui::WS_VSCROLL};
    using Messages = ui::Handles<msg::MapRebuild, msg::MapTickRedraw, msg::MapCenter,
                                 msg::MapFireAnimation>;
    static constexpr bool kTrackOverBand = true;
    using MapWindow::MapWindow;
    using MapWindow::On;

    ui::LResult On(msg::MapRebuild, int country) {
        if (view_ == nullptr) return 0;
        RebuildForCountry(country);
        return 1;
    }
    ui::LResult On(msg::MapTickRedraw) {
        if (view_ == nullptr) return 0;
        TickRedraw(false);
        return 1;
    }

  private:
    bool OnCreate() override {
        if (!MakeView()) return false;
        // A fixed size at the 32-pixel zoom, always in display kind 0 whatever option is stored.
        view_->Setup(Handle(), 0, 266, 254, kZoom32, 0);
        view_->SetDisplayKind(0, 1);
        return true;
    }
    void OnSize(uint32_t, ui::Size client) override {
        if (view_ != nullptr) {
            Resize(client);
            Redraw();
        }
        Default();
    }
    void OnRButtonDown(ui::Point at, std::uint32_t) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        // As on the other maps, a selection is cancelled before drag scrolling can begin; no
        // capture is taken.
        if (view_->CancelSelection(rules::kNoTroop)) {
            Redraw();
            return;
        }
        view_->BeginDragScroll(at.x, at.y);
        Answer(1);
    }
    void OnRButtonUp(ui::Point, std::uint32_t) override {
        if (view_ == nullptr) {
            Default();
            return;
        }
        // The release only repaints; scrolling stops as soon as moves arrive without the right
        // button.
        Redraw();
        Answer(1);
    }
};

}  // namespace

MapViewContext* GetMapViewContext(ui::Hwnd window) {
    // The class name is read once by each class's Of.
    const auto view = [](const auto* map) { return map != nullptr ? map->View() : nullptr; };
    // A window of none of the three classes, or one whose view is not yet made, gives null.
    if (MapViewContext* v = view(RealViewWindow::Of(window))) return v;
    if (MapViewContext* v = view(RealChileViewWindow::Of(window))) return v;
    return view(ChileOpeningViewWindow::Of(window));
}

// The classes must be registered before any of the Create functions below can make a window.
void RegisterMapViewClasses() {
    RealViewWindow::Register();
    RealChileViewWindow::Register();
    ChileOpeningViewWindow::Register();
}

ui::Hwnd CreateRealViewWindow(MapWorld& world, ui::Hwnd parent, int x, int y, int width,
                              int height) {
    // Without a parent, a window of its own.
    const uint32_t style =
        parent ? RealViewWindow::kDesc.style
               : (RealViewWindow::kDesc.style & ~ui::WS_CHILD) | ui::WS_OVERLAPPEDWINDOW;
    return RealViewWindow::Create(world, parent, 0, x, y, width, height, "", style);
}

ui::Hwnd CreateRealViewWindow(ui::Hwnd parent, int x, int y, int width, int height) {
    MapWorld* world = CurrentMapWorld();
    // Gives a null handle when no world is installed.
    return world != nullptr ? CreateRealViewWindow(*world, parent, x, y, width, height)
                            : ui::Hwnd{};
}

ui::Hwnd CreateRealViewDocument(ui::Hwnd mdiClient, const char* titleSjis, std::uint32_t style) {
    MapWorld* world = CurrentMapWorld();
    if (world == nullptr) return ui::Hwnd{};
    // Position and size are left to the MDI client; as its child the window gets its default
    // handling from DefMDIChildProc through DefaultProc.
    constexpr int kDefault = ui::MdiCreateStruct::CW_USEDEFAULT_MDI;
    return RealViewWindow::CreateMdi(*world, mdiClient, titleSjis, kDefault, kDefault, kDefault,
                                     kDefault, style);
}

ui::Hwnd CreateRealChileViewWindow(ui::Hwnd parent, int id) {
    MapWorld* world = CurrentMapWorld();
    // The size matches the 266 by 254 view set up in its OnCreate; a null handle comes back with
    // no installed world.
    return world != nullptr ? RealChileViewWindow::Create(*world, parent, id, 0, 0, 266, 254)
                            : ui::Hwnd{};
}

ui::Hwnd CreateChileOpeningViewWindow(MapWorld& world, ui::Hwnd parent, int id) {
    // Takes the world directly, so it works without an installed world.
    return ChileOpeningViewWindow::Create(world, parent, id, 0, 0, 266, 254);
}

}  // namespace zv::mapview
