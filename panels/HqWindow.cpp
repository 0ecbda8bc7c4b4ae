/*
 * Shows a miniature of the whole map in a child panel and keeps its frame (the part of the map the
 * map window shows) in step with that window in both directions. Three registered messages drive
 * it: a rebuild redraws everything, a view-rect message redraws the whole miniature or one hex,
 * and a set-view-rect message moves the frame. Before each redraw the frame is pulled from the map
 * window. A click or a left-button drag recentres the frame and pushes the new rectangle back to
 * the map window. The view exists only between WM_CREATE and WM_DESTROY, and each handler that
 * uses it checks for it first.
 */
#include "panels/HqWindow.h"

#include <memory>

#include "framework/Dib.h"
#include "mapview/GraspMapView.h"
#include "mapview/MapWorld.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelWorld.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/records/MapRecords.h"
#include "shell/MessageTypes.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

using mapview::HqMapView;

constexpr const char* kHqClass = "HQWindow";
constexpr int kMiniatureSize = 2 * rules::kMapSize;  // two pixels a hex

// Prefers the current map world's tables and falls back to the panel's tables when there is no map
// world or it holds none; the result can still be null.
rules::TableDirectory* MapTables() {
    mapview::MapWorld* world = mapview::CurrentMapWorld();
    if (world != nullptr && world->tables != nullptr) return world->tables;
    return PanelTables();
}

ui::Hwnd MapWindow() {
    return shell::GetWindowOfKind(shell::WindowKind::MapWnd);
}

// Marks the client area dirty without erasing, then paints at once, so the miniature changes
// before the call returns.
void RepaintNow(ui::Hwnd h) {
    ui::InvalidateRect(h, nullptr, false);
    ui::UpdateWindow(h);
}

// The window round the miniature of the tables it is handed: the view, made at WM_CREATE and
// dropped at WM_DESTROY, and the background it paints on.
class HqWindow final : public ui::WindowBase<HqWindow, rules::TableDirectory> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kHqClass, ui::WS_CHILD);
    using Messages = ui::Handles<msg::HqRebuild, msg::HqViewRect, msg::HqSetViewRect>;
    using WindowBase::WindowBase;

    HqMapView* View() const { return view_.get(); }

    // Returns 0 while no view exists, so a sender can tell the message was ignored.
    int On(msg::HqRebuild) {
        if (view_ == nullptr) return 0;
        PullViewRect();
        view_->Refresh();
        RepaintNow(Handle());
        return 1;
    }
    // `whole` non-zero: redraw the whole miniature; else `hex` points at the hex that changed.
    int On(msg::HqViewRect, int whole, const std::int16_t* hex) {
        if (view_ == nullptr) return 0;
        PullViewRect();
        if (whole != 0) {
            view_->Refresh();
        } else if (hex != nullptr) {
            // The hex's two coordinates are packed into the low and high words of one value and
            // cut to 32 bits, the form DrawHex takes.
            view_->DrawHex(ui::MakeLParam(hex[0], hex[1]) & 0xFFFFFFFFu, 0);
        }
        RepaintNow(Handle());
        return 1;
    }
    // Unlike the other two handlers, this one returns 1 even without a view; a null rect only
    // repaints.
    int On(msg::HqSetViewRect, const std::int32_t* rect) {
        if (view_ != nullptr) {
            if (rect != nullptr) view_->SetViewRect(rect[0], rect[1], rect[2], rect[3]);
            RepaintNow(Handle());
        }
        return 1;
    }

  private:
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        // The view answers messages only once it is set up.
        auto view = std::make_unique<HqMapView>(Context());
        background_ = LoadPicture("Hq_back.bmp");
        view->Setup(h, 0, kMiniatureSize, kMiniatureSize, 0, 1);
        // The frame holds a defined rectangle until a map window reports its own.
        view->SetViewRect(0, 0, 0, 0);
        SizePanelToClient(h, kHqWindowWidth, kHqWindowHeight);
        // Draws every hex once, so the first paint already shows a full miniature before any
        // rebuild arrives.
        view->DrawHexRect(0, 0, rules::kMapSize, rules::kMapSize, 0);
        view_ = std::move(view);
        return true;
    }
    void OnDestroy() override {
        view_.reset();
        background_.reset();
        // Clears the registry entry only while it still names this window, so a newer HQ window
        // registered meanwhile stays known.
        if (shell::GetWindowOfKind(shell::WindowKind::HqWnd) == Handle())
            shell::SetWindowOfKind(shell::WindowKind::HqWnd, {});
    }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        if (view_ != nullptr) view_->Paint(canvas, dirty, background_.get());
    }
    void OnLButtonDown(ui::Point at, uint32_t) override {
        if (view_ != nullptr) FollowPointer(at.x, at.y);
    }
    void OnMouseMove(ui::Point at, uint32_t keys) override {
        if (view_ != nullptr && (keys & ui::MK_LBUTTON)) FollowPointer(at.x, at.y);
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam) override {
        switch (msg) {
            case ui::WM_CLOSE:
                // Closing goes through the frame's menu command and the message is not passed on,
                // so the window is not destroyed here.
                SendCloseCommandToFrame(IDM_HQ_WINDOW);
                return 1;
            case ui::WM_ERASEBKGND:
                // Reports the background as erased; OnPaint covers the area with the background
                // picture and the miniature.
                return 1;
            case ui::WM_SHOWWINDOW:
                if (w != 0) {
                    // Becoming visible sends a rebuild so the miniature and frame are current
                    // after being hidden; hiding falls through to default handling.
                    msg::HqRebuild::Send(Handle());
                    return 1;
                }
                return Default();
            default:
                return Default();
        }
    }

    // Asks the map window for its visible area and keeps it as the frame. Without a map window
    // the frame stays as it was: the buffer starts as the current frame.
    void PullViewRect() {
        std::int32_t rect[4] = {0, 0, 0, 0};
        view_->GetViewRect(rect[0], rect[1], rect[2], rect[3]);
        if (ui::Hwnd map = MapWindow()) {
            ui::SendMessage(map, WM_MAP_QUERY_VIEW, 0, reinterpret_cast<ui::LParam>(rect));
        }
        view_->SetViewRect(rect[0], rect[1], rect[2], rect[3]);
    }

    // The point is in client pixels; subtracting the miniature's top-left offset gives a position
    // on the miniature, around which the view centres its frame.
    void FollowPointer(int x, int y) {
        int before[4];
        view_->GetViewRect(before[0], before[1], before[2], before[3]);
        view_->CenterViewRectOn(
            ui::MakeLParam(x - mapview::kHqMiniatureLeft, y - mapview::kHqMiniatureTop) &
            0xFFFFFFFFu);
        std::int32_t after[4];
        view_->GetViewRect(after[0], after[1], after[2], after[3]);
        // When centring leaves the frame's top-left corner where it was, the map window is not
        // told and nothing is repainted.
        if (after[0] == before[0] && after[1] == before[1]) return;
        if (ui::Hwnd map = MapWindow()) {
            ui::SendMessage(map, WM_SET_VIEW_RECT, 0, reinterpret_cast<ui::LParam>(after));
        }
        RepaintNow(Handle());
    }

    std::unique_ptr<HqMapView> view_;
    std::unique_ptr<fw::Dib> background_;
};

}  // namespace

bool RegisterHqWindowClass() {
    return HqWindow::Register();
}

// The instance is unused; with no tables from either world, no window is made and a null handle is
// returned.
ui::Hwnd CreateHQWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    rules::TableDirectory* tables = MapTables();
    if (tables == nullptr) return {};
    return CreatePanel<HqWindow>(*tables, "ＨＱ画面", parent, menu, style);
}

// Null when the handle is not an HQ window or its view is gone.
mapview::HqMapView* GetHqMapView(ui::Hwnd h) {
    const HqWindow* window = HqWindow::Of(h);
    return window ? window->View() : nullptr;
}

}  // namespace zv::panels
