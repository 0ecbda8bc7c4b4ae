/*
 * Draws a small whole-map overview picture and shows it in a window. Build makes grey-filled day
 * and night terrain images for the current scale from size-named bitmap sheets. Compose copies the
 * image for the time of day into the picture, then stamps sites, the troops the local player may
 * see, and fog on top. Paint only copies from the picture, so the order is SetScale, Build,
 * Compose, Paint. HqMapView keeps a view rectangle in hexes, centres it on a point, and paints a
 * miniature with that rectangle framed. The window owns one GraspMapView and rebuilds it whenever
 * the stored size changes.
 */
#include "mapview/GraspMapView.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "framework/gui/GdiHelpers.h"
#include "mapview/MapWorld.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/Visibility.h"
#include "shell/MessageTypes.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"

namespace zv::mapview {

namespace {

// The pixel size of one hex cell for scales 0, 1 and 2. Each table below is indexed by the same
// scale.
constexpr int kCellSizes[3] = {8, 6, 4};
constexpr int kOverlaps[3] = {2, 2, 1};
// The width and height in pixels of the overview pictures at each scale.
constexpr int kSizes[3][2] = {{520, 390}, {390, 260}, {260, 195}};
// The pixel row of unt_mini.bmp that troop marks are taken from; it is not multiplied by the cell
// size.
constexpr int kMiniRows[3] = {0, 12, 20};

}  // namespace

GraspMapView::GraspMapView(const MapWorld& world)
    : HexMapView(*world.tables, MapContextEnv(world)) {}

void GraspMapView::SetScale(int scale) {
    // Clamping keeps scale_ a valid index into the tables above. A later Build is still needed
    // before the images match the new size.
    scale_ = static_cast<std::uint8_t>(std::clamp(scale, 0, 2));
    style_ = 0;
    daytime_ = 0;
    rowOverlap_ = static_cast<std::uint16_t>(kOverlaps[scale_]);
    width_ = kSizes[scale_][0];
    height_ = kSizes[scale_][1];
}

void GraspMapView::CellOf(int x, int y, int& px, int& py) const {
    const int c = kCellSizes[scale_];
    // Odd rows shift right by half a cell, and rows step by the cell size less the overlap. At
    // scale 0 (cell 8, overlap 2), hex (3, 5) lands at px = 24 + 4 = 28 and py = 5 * 6 = 30.
    px = x * c + ((y & 1) ? c / 2 : 0);
    py = y * (c - rowOverlap_);
}

void GraspMapView::DrawTerrain(fw::Dib* target, fw::Dib* hexes, const char* roadName) {
    fw::Dib roads(roadName);
    rules::GameContext& g = Context();
    const int c = kCellSizes[scale_];
    for (int y = 0; y < rules::kMapSize; ++y) {
        for (int x = 0; x < rules::kMapSize; ++x) {
            // Hexes the context cannot select are not drawn and keep the grey fill.
            if (!g.SelectHexInfoXY(x, y)) continue;
            int px = 0, py = 0;
            CellOf(x, y, px, py);
            const int land = g.Hexes().GetLandKind();
            // Land kinds below 21 come from row 0 of the hex sheet, and higher kinds from row 3.
            // At scale 0, kind 23 is read from x = 16, y = 24.
            if (land < 21)
                fw::HvDIBitBlt(target, px, py, c, c, hexes, c * land, 0, 0);
            else
                fw::HvDIBitBlt(target, px, py, c, c, hexes, c * (land - 21), 3 * c, 0);
            const int river = g.Hexes().GetRiver();
            // Rivers come from the road sheet's second row and roads from its first, with the low
            // six bits choosing the column. Roads are drawn after rivers, so they cover them.
            if (river != rules::kNoRiver) fw::HvDIBitBlt(target, px, py, c, c, &roads, c * (river & 63), c, 0);
            const int road = g.Hexes().GetRoad();
            if (road != rules::kNoRoad) fw::HvDIBitBlt(target, px, py, c, c, &roads, c * (road & 63), 0, 0);
        }
    }
}

void GraspMapView::Build(ui::Hwnd window) {
    (void)window;
    // Old images are dropped first so that each one is remade at the sizes of the current scale.
    picture_.reset();
    day_.reset();
    night_.reset();
    unitSheet_.reset();
    siteSheet_.reset();
    nightSheet_.reset();
    picture_ = fw::Dib::CreateBlank(width_, height_, MapPalette().Get());
    day_ = fw::Dib::CreateBlank(width_, height_, MapPalette().Get());
    night_ = fw::Dib::CreateBlank(width_, height_, MapPalette().Get());
    unitSheet_ = std::make_unique<fw::Dib>("unt_mini.bmp");
    const int c = kCellSizes[scale_];
    char name[32];
    // The sheet names carry the cell size, for example "HEX8DT.BMP" at scale 0. siteSheet_ serves
    // both as the day terrain sheet and as the source of site marks.
    std::snprintf(name, sizeof name, "HEX%dDT.BMP", c);
    siteSheet_ = std::make_unique<fw::Dib>(name);
    // The grey fill reaches one pixel past the picture on each side, and shows wherever no hex is
    // drawn.
    fw::FillRectColor(ui::Hwnd{}, day_.get(), 0, 0, width_ + 1, height_ + 1, ui::Rgb(128, 128, 128));
    fw::FillRectColor(ui::Hwnd{}, night_.get(), 0, 0, width_ + 1, height_ + 1, ui::Rgb(128, 128, 128));
    char road[32];
    std::snprintf(road, sizeof road, "ROAD%dDT.BMP", c);
    DrawTerrain(day_.get(), siteSheet_.get(), road);
    char nightHex[32], nightRoad[32];
    std::snprintf(nightHex, sizeof nightHex, "HEX%dDTN.BMP", c);
    std::snprintf(nightRoad, sizeof nightRoad, "ROAD%dDTN.BMP", c);
    nightSheet_ = std::make_unique<fw::Dib>(nightHex);
    DrawTerrain(night_.get(), nightSheet_.get(), nightRoad);
}

void GraspMapView::Compose(ui::Hwnd window) {
    (void)window;
    // Before Build has run there is nothing to compose onto.
    if (!picture_ || !day_ || !night_) return;
    rules::GameContext& g = Context();
    daytime_ = g.Header().GetDaytime();
    // A daytime of 1 picks the day image; any other value picks the night image.
    fw::Dib* source = daytime_ == 1 ? day_.get() : night_.get();
    // The opaque copy replaces the whole picture, so marks from the previous Compose vanish.
    fw::HvDIBitBltOpaque(picture_.get(), 0, 0, width_, height_, source, 0, 0);
    const int c = kCellSizes[scale_];

    // Sites, from the day sheet whatever the time.
    auto& sites = g.Sites();
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (!sites.Select(s) || sites.GetKind() == rules::kFreeSite) continue;
        std::uint16_t hex = 0;
        sites.GetHex(hex);
        // A hex value packs x in its low byte and y in its high byte.
        if (!g.SelectHexInfoXY(hex & 0xFF, hex >> 8)) continue;
        const int k = sites.GetKind(), o = sites.GetOwner();
        if (k > 5) continue;
        int col = 0, row = 0;
        // Owner 4 uses row 0 at column 13 + kind. Owner 3 uses row 2 at column kind. Owners 0 to 2
        // use row 1 at column 6 * owner + kind, so owner 2 with kind 3 takes column 15. Any other
        // owner is skipped.
        if (o == 4) {
            col = 13 + k;
        } else if (o == 3) {
            col = k;
            row = 2;
        } else if (o < 3) {
            col = 6 * o + k;
            row = 1;
        } else {
            continue;
        }
        int px = 0, py = 0;
        CellOf(hex & 0xFF, hex >> 8, px, py);
        fw::HvDIBitBlt(picture_.get(), px, py, c, c, siteSheet_.get(), c * col, c * row, 0);
    }

    // Troops the local player sees.
    const std::uint8_t p = LocalPlayer();
    auto& t = g.Troops();
    for (std::uint16_t troop = 0; troop < rules::kTroopTableLimit; ++troop) {
        // Unused troops, troops with no members and troops off the map are not drawn.
        if (!t.Select(troop) || !t.GetRecord()->IsUsed() || !t.HasMembers() || !t.IsOnMap()) continue;
        const std::uint16_t hex = t.GetHexValue();
        if (!g.SelectHexInfoXY(hex & 0xFF, hex >> 8)) continue;
        const std::uint8_t country = t.GetCountry();
        // The same test for a spectator (4 and above): bits of the mask that lie beyond its 16
        // bits count as clear.
        const std::uint32_t seen = t.GetVisibilityMask();
        const auto bit = [seen](unsigned n) { return n < 16 && ((seen >> n) & 1u) != 0; };
        int colour = -1;
        // An allied troop, or one whose bit 4 + p is set, is drawn in its country's colour.
        // Otherwise bit p draws it in colour 4. For p = 1 the bits tested are 5 and 1.
        if (rules::AreCountriesAllied(g.Tables(), country, p) || bit(4u + p)) colour = country;
        else if (bit(p)) colour = 4;
        // Only colours 0 to 4 exist on the sheet, so a country above 4 with no visibility bit is
        // skipped.
        if (colour < 0 || colour > 4) continue;
        int px = 0, py = 0;
        CellOf(hex & 0xFF, hex >> 8, px, py);
        fw::HvDIBitBlt(picture_.get(), px, py, c, c, unitSheet_.get(), c * colour, kMiniRows[scale_], 0);
    }

    // Fog, from the sheet of the time of day.
    if (rules::UsesFogOfWar(g)) {
        // Fog uses the night sheet only when daytime is 0, and the day sheet for any other value.
        fw::Dib* sheet = daytime_ == 0 ? nightSheet_.get() : siteSheet_.get();
        for (int y = 0; y < rules::kMapSize; ++y) {
            for (int x = 0; x < rules::kMapSize; ++x) {
                if (!g.SelectHexInfoXY(x, y)) continue;
                // A hex flagged with the local player's bit stays clear. A player number of
                // kCountryCount or more never passes this test, so every hex gets fog.
                if (p < rules::kCountryCount && (g.GetHexFlags() & (1u << p))) continue;
                int px = 0, py = 0;
                CellOf(x, y, px, py);
                // The fog tile sits at column 10, row 3 of the sheet.
                fw::HvDIBitBlt(picture_.get(), px, py, c, c, sheet, c * 10, c * 3, 0);
            }
        }
    }
    fw::DrawRaisedFrameOnDib(ui::Hwnd{}, picture_.get(), 0, 0, width_ - 2, height_ - 2, ui::Rgb(255, 255, 255));
}

void GraspMapView::Paint(ui::Canvas& canvas, const ui::Rect& r) {
    // The dirty rectangle is copied from the same coordinates in the picture.
    if (!picture_ || !picture_->HasBits()) return;
    canvas.BitBlt(r.left, r.top, r.Width(), r.Height(), fw::CanvasOnDib(picture_.get()), r.left,
                  r.top, ui::SRCCOPY);
}

HqMapView::HqMapView(rules::TableDirectory& tables) : HexMapView(tables, MapContextEnv()) {}

// The point packs two 16-bit pixel coordinates, which PixelToHex turns into a column and row in
// place. rect_ holds x, y, width and height in hexes. The origin is chosen so the rectangle is
// centred where it fits and pushed back inside the map at either edge. For example, with a width
// of 10 and a column of 3, 3 - 5 < 0 gives x = 0.
int HqMapView::CenterViewRectOn(std::uint32_t point) {
    std::int16_t pt[2] = {Lo16(point), Hi16(point)};
    PixelToHex(pt);
    const int c = pt[0], r = pt[1];
    const int w = rect_[2], h = rect_[3];
    int x = 0, y = 0;
    if (c - w / 2 < 0) x = 0;
    else if (c + w / 2 < rules::kMapSize) x = c - w / 2;
    else x = rules::kMapSize - w;
    if (r - h / 2 < 0) y = 0;
    else if (r + h / 2 < rules::kMapSize) y = r - h / 2;
    else y = rules::kMapSize - h;
    // An even top row keeps the first row drawn without the half-cell shift.
    if (y & 1) --y;
    rect_[0] = std::max(0, x);
    rect_[1] = std::max(0, y);
    return 1;
}

void HqMapView::Paint(ui::Hwnd window, fw::Dib* background) {
    if (BackBuffer() == nullptr || !BackBuffer()->HasBits()) return;
    ui::PaintStruct ps;
    // EndPaint is called even when BeginPaint returns no canvas.
    if (ui::Canvas* dc = ui::BeginPaint(window, &ps)) Paint(*dc, ps.rcPaint, background);
    ui::EndPaint(window, &ps);
}

void HqMapView::Paint(ui::Canvas& dc, const ui::Rect& dirty, fw::Dib* background) {
    // The far corner is clamped to the last hex before both corners are turned into pixels for the
    // frame.
    std::int16_t p0[2] = {static_cast<std::int16_t>(rect_[0]), static_cast<std::int16_t>(rect_[1])};
    std::int16_t p1[2] = {static_cast<std::int16_t>(std::min(rect_[0] + rect_[2], rules::kMapSize - 1)),
                          static_cast<std::int16_t>(std::min(rect_[1] + rect_[3], rules::kMapSize - 1))};
    HexToPixel(p0);
    HexToPixel(p1);
    if (BackBuffer() == nullptr || !BackBuffer()->HasBits()) return;
    const ui::Rect& r = dirty;
    if (background != nullptr && background->HasBits()) {
        dc.BitBlt(r.left, r.top, r.Width(), r.Height(), fw::CanvasOnDib(background), r.left, r.top,
                  ui::SRCCOPY);
    }
    // A 127 by 128 block is copied from x = 1 of the back buffer, one pixel to the right of the
    // miniature's origin.
    dc.BitBlt(kHqMiniatureLeft + 1, kHqMiniatureTop, 127, 128, fw::CanvasOnDib(BackBuffer()), 1, 0,
              ui::SRCCOPY);
    fw::FrameRectColor(&dc, p0[0] + kHqMiniatureLeft, p0[1] + kHqMiniatureTop,
                       p1[0] + kHqMiniatureLeft + 1, p1[1] + kHqMiniatureTop + 1,
                       ui::Rgb(255, 255, 255));
}

namespace {

// The overview's window: the picture, rebuilt at each size and composed again on request.
class NowGraspWindow final : public ui::WindowBase<NowGraspWindow, MapWorld> {
  public:
    static constexpr ui::WindowDesc kDesc{.className = kNowGraspWindowClass, .windowExtraBytes = 8};
    using Messages = ui::Handles<msg::GraspResize, msg::GraspRebuild>;
    using WindowBase::WindowBase;

    GraspMapView* View() const { return view_.get(); }

    ui::LResult On(msg::GraspResize, std::int16_t how) {
        OnResize(how);
        return 1;
    }
    ui::LResult On(msg::GraspRebuild) {
        if (view_ != nullptr) {
            view_->Compose(Handle());
            Redraw();
        }
        return 1;
    }

  private:
    // With no tables the window is not created. It starts at scale 0 and registers itself so that
    // GetGraspMapView can find it.
    bool OnCreate() override {
        if (Context().tables == nullptr) return false;
        view_ = std::make_unique<GraspMapView>(Context());
        view_->SetScale(0);
        view_->Build(Handle());
        view_->Compose(Handle());
        shell::SetWindowOfKind(shell::WindowKind::NowGraspWnd, Handle());
        SizeToPicture();
        return true;
    }
    void OnDestroy() override {
        shell::ForgetWindowOfKind(shell::WindowKind::NowGraspWnd, Handle());
        view_.reset();
    }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        if (view_ != nullptr) view_->Paint(canvas, dirty);
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam) override {
        // Background erasing and show notifications with a nonzero w are answered with 1 and skip
        // the default handling.
        if (msg == ui::WM_ERASEBKGND || (msg == ui::WM_SHOWWINDOW && w)) return 1;
        return Default();
    }
    // The stored size ("Lader": 0 hidden, 1 smallest, 2 middle, 3 largest); kGraspNextSize
    // steps it on first.
    void OnResize(std::int16_t how) {
        if (view_ == nullptr) return;
        if (how == kGraspNextSize) {
            static constexpr int kNext[4] = {3, 0, 1, 2};  // 0 -> 3 -> 2 -> 1 -> 0
            shell::PutLader(kNext[std::clamp(shell::GetLader(), 0, 3)]);
        }
        const int lader = std::clamp(shell::GetLader(), 0, 3);
        // Size 1, the smallest, uses scale 2, size 2 uses scale 1, and size 3 uses scale 0. Hidden
        // size 0 also uses scale 0.
        static constexpr int kScale[4] = {0, 2, 1, 0};
        view_->SetScale(kScale[lader]);
        ui::ShowWindow(Handle(), lader == 0 ? ui::SW_HIDE : ui::SW_SHOW);
        view_->Build(Handle());
        view_->Compose(Handle());
        SizeToPicture();
        // Records the docked windows again after the size change.
        Context().Host().RememberDockedWindows();
        Redraw();
    }
    void SizeToPicture() {
        int width = 0, height = 0;
        view_->GetSize(width, height);
        // Only the size changes; the position and z-order stay as they are.
        ui::SetWindowPos(Handle(), ui::Hwnd{}, 0, 0, width, height, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    }
    void Redraw() {
        ui::InvalidateRect(Handle(), nullptr, false);
        ui::UpdateWindow(Handle());
    }

    std::unique_ptr<GraspMapView> view_;
};

}  // namespace

GraspMapView* GetGraspMapView() {
    const NowGraspWindow* window =
        NowGraspWindow::Of(shell::GetWindowOfKind(shell::WindowKind::NowGraspWnd));
    // Gives null when no overview window is registered.
    return window != nullptr ? window->View() : nullptr;
}

void RegisterGraspWindowClass() {
    NowGraspWindow::Register();
}

ui::Hwnd CreateNowGraspWindow(ui::Hwnd parent, int x, int y) {
    MapWorld* world = CurrentMapWorld();
    if (world == nullptr) return ui::Hwnd{};
    const uint32_t style = (parent ? ui::WS_CHILD : ui::WS_POPUP) | ui::WS_VISIBLE;
    // The window starts at 520 by 390, the scale 0 picture size. It is a child when a parent is
    // given and a popup otherwise.
    return NowGraspWindow::Create(*world, parent, 0, x, y, 520, 390, "", style);
}

}  // namespace zv::mapview
