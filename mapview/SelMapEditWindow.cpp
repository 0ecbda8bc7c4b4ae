#include "mapview/SelMapEditWindow.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "mapview/MapEditorContext.h"
#include "mapview/MapWorld.h"
#include "mapview/MinMaxInfo.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuConstants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/records/TroopRecord.h"
#include "shell/MessageTypes.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"

namespace zv::mapview {

namespace {

using shell::WindowKind;

void CheckFrameMenu(int id, bool checked) {
    const ui::Hwnd frame = shell::GetWindowOfKind(WindowKind::FrameWnd);
    const ui::Hmenu menu = frame ? ui::GetMenu(frame) : ui::Hmenu{};
    if (menu) ui::CheckMenuItem(menu, static_cast<uint32_t>(id), ui::MF_BYCOMMAND | (checked ? ui::MF_CHECKED : ui::MF_UNCHECKED));
}

// The seven display switches in menu order, kCmdAirRoute on.
constexpr int kSwitchCount = shell::kCmdSupplyRoutes - shell::kCmdRouteAir + 1;

int GetSwitch(MapEditorContext* d, int i) {
    switch (i) {
        case 0: return d->GetAirRoute();
        case 1: return d->GetHeliRoute();
        case 2: return d->GetGroundRoute();
        case 3: return d->GetShipRoute();
        case 4: return d->GetRadarRange();
        case 5: return d->GetNews();
        default: return d->GetSupplyRoute();
    }
}

int SetSwitch(MapEditorContext* d, int i, int v) {
    switch (i) {
        case 0: return d->SetAirRoute(v);
        case 1: return d->SetHeliRoute(v);
        case 2: return d->SetGroundRoute(v);
        case 3: return d->SetShipRoute(v);
        case 4: return d->SetRadarRange(v);
        case 5: return d->SetNews(v);
        default: return d->SetSupplyRoute(v);
    }
}

// The filter of the editor's view: every country's troops and the neutral ones.
constexpr std::uint8_t kEditorCountryFilter = 5;
// The editor's starting hexes: 32 pixels.
constexpr int kEditorZoom = 2;

// The editor's map window. The document is made at the first message that needs it
// (WM_GETMINMAXINFO may come before WM_CREATE) and goes at WM_DESTROY.
class SelMapEditWindow final : public ui::WindowBase<SelMapEditWindow, MapWorld> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kSelMapEditWindowClass,
        .windowExtraBytes = 8,
        .style = ui::WS_HSCROLL | ui::WS_VSCROLL | ui::WS_CLIPCHILDREN | ui::WS_CAPTION |
                 ui::WS_SYSMENU | ui::WS_THICKFRAME | ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX};
    using Messages =
        ui::Handles<msg::MapRebuild, msg::MapQueryView, msg::SetViewRect, msg::MapTickRedraw>;
    using WindowBase::WindowBase;

    MapEditorContext* Document() const { return doc_.get(); }

    ui::LResult On(msg::MapRebuild, int) {
        if (doc_ == nullptr) return 0;
        doc_->Refresh();
        Redraw();
        return 1;
    }
    ui::LResult On(msg::MapQueryView, std::int32_t* out) {
        if (doc_ == nullptr) return 0;
        if (out != nullptr) doc_->GetViewRect(out);
        return 1;
    }
    ui::LResult On(msg::SetViewRect, const std::int32_t* in) {
        if (doc_ == nullptr) return 0;
        if (in == nullptr) return 1;
        HideUnitContents();
        doc_->SetViewRect(in);
        Redraw();
        return 1;
    }
    ui::LResult On(msg::MapTickRedraw) {
        const std::function<int(int)>& clockStep = Context().editorClockStep;
        if (doc_ == nullptr) return 0;
        if (!clockStep || clockStep(1) == 0) return 1;
        doc_->RefreshRoutes();
        doc_->RedrawView(0);
        Redraw();
        return 1;
    }

  private:
    // A document window of the MDI client: what it does not handle goes to the MDI child's
    // procedure.
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        return ui::DefMDIChildProc(Handle(), msg, w, l);
    }

    MapEditorContext* EnsureDocument() {
        if (doc_ != nullptr) return doc_.get();
        if (Context().tables == nullptr) return nullptr;
        doc_.reset(new MapEditorContext(Context(), 1));
        return doc_.get();
    }

    void OnGetMinMaxInfo(MinMaxInfo* mm) {
        MapEditorContext* doc = EnsureDocument();
        if (doc == nullptr || mm == nullptr) return;
        ui::Rect client{};
        ui::GetClientRect(ui::GetParent(Handle()), &client);
        doc->FitRectToHexes(Handle(), &client);
        mm->maxSize = mm->maxTrackSize = {client.Width(), client.Height()};
        mm->maxPosition = {0, 0};
        ui::Rect least{0, 0, 320, 240};
        doc->FitRectToHexes(Handle(), &least);
        mm->minTrackSize = {least.Width(), least.Height()};
    }
    bool OnCreate() override {
        MapEditorContext* doc = EnsureDocument();
        if (doc == nullptr) return false;
        const ui::Hwnd h = Handle();
        shell::SetWindowOfKind(WindowKind::MapWnd, h);
        doc->SetCountryFilter(kEditorCountryFilter);
        ui::Rect desk{};
        ui::GetClientRect(ui::GetDesktopWindow(), &desk);
        doc->SetupView(h, 0, std::max(0, desk.Width() - 200), desk.Height(), kEditorZoom);
        // Without a stored place the window fills the MDI client.
        int flags = 0, visible = 1;
        ui::Rect client{};
        ui::GetClientRect(ui::GetParent(h), &client);
        shell::PlacementRect place{0, 0, client.Width(), client.Height()};
        ui::MoveWindow(h, place.left, place.top, place.width, place.height, false);
        shell::LoadWindowPlacement(static_cast<int>(WindowKind::MapWnd), &flags, &place, &visible);
        SyncEditorMapMenus(h, doc);
        return true;
    }
    void OnDestroy() override {
        if (doc_ == nullptr) return;
        {
            // Its settings and its place in one pass over the settings file, of any size.
            const shell::SettingsBatch batch;
            SaveEditorMapSettings(Handle(), doc_.get());
            shell::SaveWindowPlacement(static_cast<int>(WindowKind::MapWnd));
        }
        shell::ForgetWindowOfKind(WindowKind::MapWnd, Handle());
        DestroyMapEditorContext(doc_.release());
    }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        if (doc_ != nullptr) doc_->PaintWindow(canvas, dirty);
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (msg == ui::WM_GETMINMAXINFO) {
            OnGetMinMaxInfo(reinterpret_cast<MinMaxInfo*>(l));
            return 0;
        }
        if (doc_ == nullptr) return Default();
        switch (msg) {
            case ui::WM_SIZING:
                doc_->SnapSizingRect(Handle(), static_cast<int>(w), reinterpret_cast<ui::Rect*>(l));
                return 0;
            case ui::WM_ERASEBKGND:
                return 1;
            case ui::WM_CLOSE:
                if (const ui::Hwnd frame = shell::GetWindowOfKind(WindowKind::FrameWnd))
                    ui::PostMessage(frame, ui::WM_COMMAND, kCmdCloseMap, 0);
                return 1;
            case ui::WM_HSCROLL:
            case ui::WM_VSCROLL:
                OnScroll(msg, w);
                return 0;
            case ui::WM_MOUSELEAVE:
                doc_->Cursors().Restore();
                return 0;
            default:
                return Default();
        }
    }
    void OnSize(uint32_t, ui::Size client) override {
        if (doc_ != nullptr) {
            HideUnitContents();
            doc_->Resize(Handle(), client.cx, client.cy);
            TellHqWindow();
        }
        Default();
    }
    void OnScroll(uint32_t msg, ui::WParam w) {
        const int code = ui::LoWord(w);
        const int thumb = code == static_cast<int>(ui::SB_THUMBPOSITION) ? ui::HiWord(w) : -1;
        HideUnitContents();
        if (msg == ui::WM_HSCROLL) doc_->OnHScroll(code, thumb);
        else doc_->OnVScroll(code, thumb);
        TellHqWindow();
        Redraw();
    }

    void OnCommand(int id, int, ui::Hwnd) override {
        if (doc_ == nullptr) {
            Default();
            return;
        }
        if (const std::optional<int> answer = RunCommand(id)) return Answer(*answer);
        Default();
    }
    void OnLButtonDown(ui::Point at, std::uint32_t keys) override {
        if (doc_ == nullptr) {
            Default();
            return;
        }
        Press(keys, Pack32(at.x, at.y), true);
        StrokeAt(keys, at);
    }
    void OnLButtonUp(ui::Point at, std::uint32_t keys) override {
        if (doc_ == nullptr) {
            Default();
            return;
        }
        const std::uint32_t point = Pack32(at.x, at.y);
        stroke_.reset();
        if (keys & ui::MK_CONTROL) {
            doc_->HandleMapButtonUp(point, 0);
        } else {
            // The shore marks around the painted hexes are part of the map: bring them up
            // to date at the end of the stroke.
            doc_->ComputeShoreMarks();
            doc_->RedrawView(0);
        }
        Redraw();
        Answer(1);
    }
    void OnRButtonDown(ui::Point at, std::uint32_t) override {
        if (doc_ == nullptr) {
            Default();
            return;
        }
        if (doc_->CancelSelection(rules::kNoTroop)) {
            Redraw();
            return;
        }
        doc_->PickAtPoint(Pack32(at.x, at.y), 0);
        Answer(1);
    }
    void OnRButtonUp(ui::Point, std::uint32_t) override {
        if (doc_ == nullptr) {
            Default();
            return;
        }
        TellHqWindow();
        Redraw();
        Answer(1);
    }
    void OnMouseMove(ui::Point at, std::uint32_t keys) override;

    // A left press, or a move with the button down: with Ctrl the selection, else a paint
    // stroke (its first press runs the change hook).
    void Press(std::uint32_t keys, std::uint32_t point, bool strokeStart) {
        if (keys & ui::MK_CONTROL) {
            if (!doc_->BeginRubberBand(point) && Context().selection.clickMode == kClickModeNone)
                doc_->PressWithSelection(point);
            Redraw();
            return;
        }
        const std::function<void()>& changeHook = Context().editorChangeHook;
        const bool inside = doc_->GetEdgeZone(point) == kEdgeZoneInside;
        if (strokeStart && changeHook && inside) changeHook();
        if (!inside) HideUnitContents();  // a press in an edge band scrolls
        doc_->PaintAtPoint(point);
        TellHqWindow();
        Redraw();
    }
    // Where the pen's stroke last was, and the view's origin then: the next move paints the
    // hexes in between while the view stays put.
    struct StrokePoint {
        ui::Point at;
        std::uint32_t origin;
    };
    void StrokeAt(std::uint32_t keys, ui::Point at) {
        if (keys & ui::MK_CONTROL) stroke_.reset();
        else stroke_ = StrokePoint{at, doc_->GetOrigin()};
    }
    std::optional<StrokePoint> stroke_;

    // The answer of a display command; nothing for one the window does not know.
    std::optional<int> RunCommand(int id);

    // The unit contents window paints no background of its own: it goes before the map under
    // it changes or it moves, so that the map is painted where it stood and where it will
    // stand. It comes back with the next move of the pointer over a troop.
    void HideUnitContents() {
        const ui::Hwnd contents = shell::GetWindowOfKind(WindowKind::UnitContent);
        if (contents && ui::IsWindowVisible(contents)) ui::ShowWindow(contents, ui::SW_HIDE);
    }

    // The HQ window hears of the visible rectangle.
    void TellHqWindow() {
        const ui::Hwnd hq = shell::GetWindowOfKind(WindowKind::HqWnd);
        if (!hq) return;
        std::int32_t rect[4];
        doc_->GetViewRect(rect);
        msg::SetViewRect::Send(hq, rect);
    }
    void Redraw() {
        ui::InvalidateRect(Handle(), nullptr, false);
        ui::UpdateWindow(Handle());
    }

    // Deleted through DestroyMapEditorContext, as every map document is.
    struct DocumentDeleter {
        void operator()(MapEditorContext* doc) const { DestroyMapEditorContext(doc); }
    };
    std::unique_ptr<MapEditorContext, DocumentDeleter> doc_;
};

void SelMapEditWindow::OnMouseMove(ui::Point at, std::uint32_t keys) {
    if (doc_ == nullptr) {
        Default();
        return;
    }
    const ui::Hwnd h = Handle();
    const std::uint32_t point = Pack32(at.x, at.y);
    if (keys & ui::MK_CONTROL) {
        Answer(1);
        bool changed = false;
        if (doc_->HasRubberBand()) {
            doc_->SetRubberBandEnd(point);
            changed = true;
        } else if (Context().selection.clickMode == kClickModeWaypoint) {
            doc_->DragWaypoint(point);
            changed = true;
        }
        if (changed) Redraw();
        return;
    }
    if (doc_->UpdateEdgeCursor(point)) {
        Answer(1);
        // Told when the pointer leaves the window from the band, so the edge cursor goes too.
        ui::TrackMouseEventInfo track;
        track.flags = ui::TME_LEAVE;
        track.hwndTrack = h;
        ui::TrackMouseEvent(&track);
        return;
    }
    const std::uint32_t hex = doc_->PixelToMapHex(point);
    Context().Host().SetCursorHex(hex);
    if (const ui::Hwnd contents = shell::GetWindowOfKind(WindowKind::UnitContent)) {
        // The hex's corner where the view shows it; off the map the window hides itself.
        ui::Point screen{at.x, at.y};
        int cx = 0, cy = 0;
        if (doc_->HexPlace(hex, &cx, &cy)) screen = {cx, cy};
        ui::ClientToScreen(h, &screen);
        ui::Rect shown{};
        if (ui::IsWindowVisible(contents) && ui::GetWindowRect(contents, &shown) &&
            (shown.left != screen.x || shown.top != screen.y)) {
            HideUnitContents();
            ui::UpdateWindow(h);
        }
        msg::UnitContentsShow::Send(contents, screen);
    }
    if (keys & ui::MK_RBUTTON) {
        doc_->PickAtPoint(point, 0);
        Redraw();
        Answer(1);
        return;
    }
    if (keys & ui::MK_LBUTTON) {
        // Mouse moves come far apart in a fast drag: the hexes between them are passed too.
        if (stroke_ && stroke_->origin == doc_->GetOrigin())
            doc_->PaintAlong(Pack32(stroke_->at.x, stroke_->at.y), point);
        Press(keys, point, false);
        StrokeAt(keys, at);
        Answer(0);
        return;
    }
    Default();
}

std::optional<int> SelMapEditWindow::RunCommand(int id) {
    MapEditorContext* doc = doc_.get();
    int result = 1;
    if (id >= kCmdZoom0 && id <= shell::kCmdHex32) {
        doc->SetZoomLevel(id - kCmdZoom0);
    } else if (id >= kCmdDisplayKind0 && id <= shell::kCmdStyleGreen) {
        doc->SetDisplayKind(id - kCmdDisplayKind0, 1);
    } else if (id >= kCmdAirRoute && id <= shell::kCmdSupplyRoutes) {
        const int i = id - kCmdAirRoute;
        result = SetSwitch(doc, i, !GetSwitch(doc, i));
        doc->SetDisplayKind(static_cast<int>(doc->GetDisplayKind()), 0);
    } else if (id == kCmdHexFrame) {
        result = doc->SetHexFrame(!doc->GetHexFrame());
        doc->SetZoomLevel(static_cast<int>(doc->GetZoomLevel()));
    } else if (id >= kCmdCaptionMode0 && id <= shell::kCmdCaptionArrival) {
        doc->SetCaptionMode(id - kCmdCaptionMode0);
        doc->RedrawView(0);
    } else {
        return std::nullopt;
    }
    Redraw();
    return result;
}

}  // namespace

void SetEditorClockStep(std::function<int(int)> step) {
    if (MapWorld* world = CurrentMapWorld()) world->editorClockStep = std::move(step);
}
void SetEditorChangeHook(std::function<void()> hook) {
    if (MapWorld* world = CurrentMapWorld()) world->editorChangeHook = std::move(hook);
}

MapEditorContext* GetEditorDocument(ui::Hwnd window) {
    const SelMapEditWindow* editor = SelMapEditWindow::Of(window);
    return editor != nullptr ? editor->Document() : nullptr;
}

void SyncEditorMapMenus(ui::Hwnd window, MapEditorContext* doc) {
    const int frame = shell::GetFrameSwidth();
    doc->SetHexFrame(frame != 0);
    CheckFrameMenu(kCmdHexFrame, frame != 0);
    const int kind = std::clamp(shell::GetMapDispKind(), 0, 3);
    for (int id = kCmdDisplayKind0; id <= shell::kCmdStyleGreen; ++id) CheckFrameMenu(id, false);
    CheckFrameMenu(kCmdDisplayKind0 + kind, true);
    ui::SendMessage(window, ui::WM_COMMAND, static_cast<ui::WParam>(kCmdDisplayKind0 + kind), 0);
    const int bits = shell::GetMapOtherDispSwitch();
    for (int i = 0; i < kSwitchCount; ++i) {
        SetSwitch(doc, i, (bits >> i) & 1);
        CheckFrameMenu(kCmdAirRoute + i, (bits >> i) & 1);
    }
    doc->RebuildLayers();
    const int zoom = std::clamp(shell::GetHexSizeKind(), 0, 2);
    CheckFrameMenu(shell::kCmdHex16, false);
    CheckFrameMenu(shell::kCmdHex32, false);
    CheckFrameMenu(kCmdZoom0 + zoom, true);
    ui::SendMessage(window, ui::WM_COMMAND, static_cast<ui::WParam>(kCmdZoom0 + zoom), 0);
}

void SaveEditorMapSettings(ui::Hwnd, MapEditorContext* doc) {
    shell::PutFrameSwidth(doc->GetHexFrame() ? 1 : 0);
    shell::PutMapDispKind(static_cast<int>(doc->GetDisplayKind()));
    int bits = 0;
    for (int i = 0; i < kSwitchCount; ++i)
        if (GetSwitch(doc, i)) bits |= 1 << i;
    shell::PutMapOtherDispSwitch(bits);
    shell::PutHexSizeKind(static_cast<int>(doc->GetZoomLevel()));
}

void RegisterSelMapEditWindow() {
    SelMapEditWindow::Register();
}

ui::Hwnd CreateSelMapEditWindow(void*, ui::Hwnd mdiClient) {
    MapWorld* world = CurrentMapWorld();
    if (world == nullptr) return ui::Hwnd{};
    // A document window of the MDI client: its caption carries the map's and the file's names.
    return SelMapEditWindow::CreateMdi(*world, mdiClient, "");
}

}  // namespace zv::mapview
