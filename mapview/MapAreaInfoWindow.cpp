/*
 * Draws the per-area map information window: a square picture split into kAreaColumns by
 * kAreaColumns cells, one per map area, showing the page chosen from the window's menu. A menu
 * command either recomputes or clears the area data or picks a page. Either way DrawAreaPicture
 * redraws the whole picture over the world installed at that moment, and OnPaint copies the
 * picture onto the client area at the scroll bars' offset. LayoutScrollBars shows the scroll bars
 * and size box only when the client area is smaller than the picture. The free functions outside
 * the anonymous namespace let other code read the picture and page, or redraw a window by handle.
 */
#include "mapview/MapAreaInfoWindow.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/gui/GdiHelpers.h"
#include "mapview/MapAreaAnalysis.h"
#include "mapview/MapWorld.h"
#include "mapview/MinMaxInfo.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuConstants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBarModel.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "shell/Palettes.h"
#include "shell/WindowRegistry.h"

namespace zv::mapview {

namespace {

constexpr const char* kWindowTitle = "エリア別マップ情報";

// Ties a menu command to the page name shown in the window title.
struct PageEntry {
    int id;
    const char* name;
};
// The index of an entry is the page number that DrawCell branches on: 0-1 buildings, 2-5 troops
// found by each country, 6 expected troops, 7 all movement directions, 8-12 one movement class
// each, 13 all countries, 14-17 one country each; reordering entries changes what each page draws.
constexpr PageEntry kPages[18] = {
    {kCmdAreaBuildings, "建物数"},
    {kCmdAreaSupplyBuildings, "建物数[補給可]"},
    {kCmdAreaFoundBy + 0, "発見部隊数[青国]"},
    {kCmdAreaFoundBy + 1, "発見部隊数[赤国]"},
    {kCmdAreaFoundBy + 2, "発見部隊数[緑国]"},
    {kCmdAreaFoundBy + 3, "発見部隊数[黄国]"},
    {kCmdAreaExpected, "予想部隊数"},
    {kCmdAreaDirectionsAll, "移動可能方向[全て]"},
    {kCmdAreaDirectionsAll + 1, "移動可能方向[高空]"},
    {kCmdAreaDirectionsAll + 2, "移動可能方向[低空]"},
    {kCmdAreaDirectionsAll + 3, "移動可能方向[地上]"},
    {kCmdAreaDirectionsAll + 4, "移動可能方向[海上]"},
    {kCmdAreaDirectionsAll + 5, "移動可能方向[海中]"},
    {kCmdAreaCountriesAll, "国勢力"},
    {kCmdAreaCountry + 0, "国勢力[青国]"},
    {kCmdAreaCountry + 1, "国勢力[赤国]"},
    {kCmdAreaCountry + 2, "国勢力[緑国]"},
    {kCmdAreaCountry + 3, "国勢力[黄国]"},
};
constexpr const char* kSiteKindNames[6] = {"首都", "大都", "都市", "町", "空港", "港"};
constexpr const char* kClassNames[5] = {"高空", "低空", "地上", "海上", "海中"};

constexpr ui::ColorRef kWhite = ui::Rgb(255, 255, 255);
constexpr ui::ColorRef kGrey = ui::Rgb(128, 128, 128);
constexpr ui::ColorRef kHeading = ui::Rgb(255, 0, 0);
constexpr ui::ColorRef kNeutral = ui::Rgb(96, 96, 96);
constexpr ui::ColorRef kOthers = ui::Rgb(192, 192, 192);
// Indexed by country 0-3; kDark colours counts and own-only areas, kBright the reachable areas of
// pages 14-17.
constexpr ui::ColorRef kDark[4] = {ui::Rgb(0, 0, 160), ui::Rgb(160, 0, 0), ui::Rgb(0, 160, 0), ui::Rgb(160, 160, 0)};
constexpr ui::ColorRef kBright[4] = {ui::Rgb(0, 0, 255), ui::Rgb(255, 0, 0), ui::Rgb(0, 255, 0), ui::Rgb(255, 255, 0)};


// The menu template is numbered kMapAreaInfoMenu, the menu the window description names, so it
// must be added to the registry before the window is registered or created.
void RegisterMenu() {
    using ui::MenuCommand;
    using ui::MenuPopup;
    ui::MenuTemplate t;
    t.number = kMapAreaInfoMenu;
    t.items = {
        MenuPopup("エリア情報", {MenuCommand(kCmdAreaClear, "情報クリア"), MenuCommand(kCmdAreaCompute, "情報セット")}),
        MenuPopup("建物関連", {MenuCommand(kCmdAreaBuildings, "建物数"), MenuCommand(kCmdAreaSupplyBuildings, "補給可能建物数")}),
        MenuPopup("部隊関連", {MenuPopup("発見部隊数", {MenuCommand(kCmdAreaFoundBy + 0, "青国から"),
                                                     MenuCommand(kCmdAreaFoundBy + 1, "赤国から"),
                                                     MenuCommand(kCmdAreaFoundBy + 2, "緑国から"),
                                                     MenuCommand(kCmdAreaFoundBy + 3, "黄国から")}),
                               MenuCommand(kCmdAreaExpected, "予想部隊数")}),
        MenuPopup("地形関連", {MenuPopup("移動可能方向", {MenuCommand(kCmdAreaDirectionsAll + 0, "全て"),
                                                         MenuCommand(kCmdAreaDirectionsAll + 1, "高空のみ"),
                                                         MenuCommand(kCmdAreaDirectionsAll + 2, "低空のみ"),
                                                         MenuCommand(kCmdAreaDirectionsAll + 3, "地上のみ"),
                                                         MenuCommand(kCmdAreaDirectionsAll + 4, "海上のみ"),
                                                         MenuCommand(kCmdAreaDirectionsAll + 5, "海中のみ")})}),
        MenuPopup("その他", {MenuPopup("国勢力", {MenuCommand(kCmdAreaCountriesAll, "全て"),
                                                 MenuCommand(kCmdAreaCountry + 0, "青国状況"),
                                                 MenuCommand(kCmdAreaCountry + 1, "赤国状況"),
                                                 MenuCommand(kCmdAreaCountry + 2, "緑国状況"),
                                                 MenuCommand(kCmdAreaCountry + 3, "黄国状況")})}),
    };
    ui::MenuRegistry::Global().Add(std::move(t));
}

// A font is made and selected for each call, and the old font is put back afterwards. The
// transparent background keeps area fills visible behind the text, and the UTF-8 text is converted
// to Shift-JIS before drawing.
void Text(ui::Canvas& dc, int x, int y, const std::string& utf8, int size, ui::ColorRef color) {
    const ui::Font font = fw::CreateJapaneseFont(size, 1, 1);
    const ui::Font old = dc.SelectFont(font);
    dc.SetTextColor(color);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.TextOut(x, y, core::Utf8ToSjis(utf8));
    dc.SelectFont(old);
}

// Pads to two columns, so 7 becomes " 7" and 12 stays "12"; the counts therefore line up in the
// 10-pixel owner columns.
std::string Count(int v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2d", v);
    return buffer;
}

// The direction marks (8 cells side by side); each cell is an eighth of the picture's width.
void DrawDirections(fw::Dib* picture, fw::Dib* sheet, std::uint8_t bits, int x, int y,
                    bool stacked) {
    // A sheet without bits draws nothing rather than copying from an empty picture.
    if (!sheet->HasBits()) return;
    const int cell = sheet->GetWidth() / 8;
    for (int i = 0; i < 8; ++i) {
        // Bit i selects direction mark i. For a 64-pixel-wide sheet the cell is 8, so bit 2 copies
        // source x 16 to x + 16, or to x itself when the marks are stacked over one another.
        if (!((bits >> i) & 1)) continue;
        const int dx = stacked ? x : x + i * cell;
        fw::HvDIBitBlt(picture, dx, y, cell, sheet->GetHeight(), sheet, i * cell, 0, 0);
    }
}

void DrawCell(ui::Canvas& dc, fw::Dib* picture, fw::DibFiles& sheets, MapAreaContext& area,
              int page, int ax, int ay) {
    // The cell's left edge is moved 2 pixels in from the grid line so the text does not touch it.
    const int x = kAreaCell * ax + 2, y = kAreaCell * ay;
    char heading[32];
    std::snprintf(heading, sizeof heading, "AREA:%d-%d", ax, ay);
    Text(dc, x, y, heading, 10, kHeading);
    // Areas that cannot be selected show only their heading; with page -1 every cell ends after
    // this point, since no branch below matches, which leaves the grid and headings alone.
    if (!area.SelectArea(ax, ay)) return;
    const int top = y + 12;
    if (page == 0 || page == 1) {
        for (int k = 0; k < 6; ++k) {
            const int ly = top + 10 * k;
            Text(dc, x, ly, kSiteKindNames[k], 10, kGrey);
            // Page 0 also shows owner 4 in the neutral colour; supply counts cover the four
            // countries only. Zero counts are left blank.
            for (int o = 0; o < (page == 0 ? 5 : 4); ++o) {
                const int v = page == 0 ? area.GetSiteCount(o, k) : area.GetSupplyCount(o, k);
                if (v != 0) Text(dc, x + 20 + 10 * o, ly, Count(v), 10, o < 4 ? kDark[o] : kNeutral);
            }
        }
    } else if (page >= 2 && page <= 6) {
        for (int k = 0; k < 5; ++k) {
            const int ly = top + 12 * k;
            Text(dc, x, ly, kClassNames[k], 10, kGrey);
            for (int o = 0; o < 4; ++o) {
                // Pages 2-5 map to the finding country page - 2, so page 3 shows what country 1
                // found; page 6 shows expected counts instead.
                const int v = page == 6 ? area.GetExpectedCount(o, k) : area.GetFoundCount(page - 2, o, k);
                if (v != 0) Text(dc, x + 20 + 10 * o, ly, Count(v), 10, kDark[o]);
            }
        }
    } else if (page == 7) {
        for (int k = 0; k < 5; ++k) {
            const int ly = top + 12 * k;
            Text(dc, x, ly, kClassNames[k], 10, kGrey);
            DrawDirections(picture, sheets.Get("posdirs.bmp"), area.GetDirections(k), x + 20,
                           ly + 2, false);
        }
    } else if (page >= 8 && page <= 12) {
        // Pages 8-12 map to movement class page - 8 and draw the larger marks stacked at one spot.
        const int k = page - 8;
        Text(dc, x, y + 12, kClassNames[k], 10, kGrey);
        DrawDirections(picture, sheets.Get("posdirb.bmp"), area.GetDirections(k), x + 25, y + 27,
                       true);
    } else if (page >= 13) {
        // Inset by one pixel so the fill leaves the grid lines visible.
        const ui::Rect inside{kAreaCell * ax + 1, kAreaCell * ay + 1, kAreaCell * ax + 79, kAreaCell * ay + 79};
        // Page 13 visits countries 0-3; pages 14-17 visit only country page - 14. A later
        // country's fill paints over an earlier one's, so on page 13 the last country with
        // own-only or contested status decides the colour.
        for (int c = (page == 13 ? 0 : page - 14); c <= (page == 13 ? 3 : page - 14); ++c) {
            const std::uint16_t v = area.GetSituation(c);
            if (v == kAreaNotComputed) continue;
            if (v == kAreaOwnOnly) dc.FillSolid(inside, kDark[c]);
            else if (v == kAreaContested) dc.FillSolid(inside, kNeutral);
            else if (page != 13 && v == kAreaReachable) dc.FillSolid(inside, kBright[c]);
            else if (page != 13 && v == kAreaOthersOnly) dc.FillSolid(inside, kOthers);
        }
        // The fills cover the heading drawn at the start, so it is drawn again on top.
        Text(dc, x, y, heading, 10, kHeading);
    }
}

// Draws the whole picture for `page` (-1: the grid alone) with the direction sheets kept in
// `sheets` and repaints the window.
void DrawAreaPicture(ui::Hwnd window, fw::Dib* picture, fw::DibFiles& sheets, int page) {
    MapWorld* world = CurrentMapWorld();
    // Without a picture or a world with tables, the picture is left as it was and the window is
    // not repainted.
    if (picture == nullptr || world == nullptr || world->tables == nullptr) return;
    // A fresh area context over the current world is built for each redraw, so the picture always
    // reflects the world installed now.
    MapAreaContext area(*world->tables, world->routeSearches);
    ui::Canvas dc = fw::CanvasOnDib(picture);
    if (!dc.IsValid()) return;
    dc.FillSolid({0, 0, kAreaPicture, kAreaPicture}, kWhite);
    dc.FrameRect({0, 0, kAreaPicture, kAreaPicture}, ui::Brush::SolidColor(kGrey));
    const ui::Pen pen{ui::PS_SOLID, 1, kGrey};
    const ui::Pen old = dc.SelectPen(pen);
    // Draws the inner lines at multiples of kAreaCell; the frame rectangle above supplies the
    // outer right and bottom edges.
    for (int i = 0; i < kAreaColumns; ++i) {
        dc.MoveTo(0, kAreaCell * i);
        dc.LineTo(kAreaPicture, kAreaCell * i);
        dc.MoveTo(kAreaCell * i, 0);
        dc.LineTo(kAreaCell * i, kAreaPicture);
    }
    dc.SelectPen(old);
    for (int ay = 0; ay < kAreaColumns; ++ay)
        for (int ax = 0; ax < kAreaColumns; ++ax) DrawCell(dc, picture, sheets, area, page, ax, ay);
    // The picture lives apart from the window, so the window is invalidated and repainted right
    // away to show it.
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
}

// The window: its picture, the page it shows and the system sizes it measures with. Its
// commands work over the world installed when they are chosen, so it takes no world of its own.
class MapAreaInfoWindow final : public ui::WindowBase<MapAreaInfoWindow> {
  public:
    static constexpr ui::WindowDesc kDesc{.className = kMapAreaInfoWindowClass,
                                          .classStyle = ui::CS_VREDRAW | ui::CS_HREDRAW,
                                          .hasBackground = true,
                                          .background = kWhite,
                                          .windowExtraBytes = 8,
                                          .menuId = kMapAreaInfoMenu,
                                          .style = 0x82CC0001u & ~ui::WS_VISIBLE};
    using WindowBase::WindowBase;

    fw::Dib* Picture() const { return picture_.get(); }
    int Page() const { return page_; }
    fw::DibFiles& Sheets() { return sheets_; }

  private:
    // The three scroll-bar children are created with zero size and no WS_VISIBLE; LayoutScrollBars
    // sizes them and shows them when needed.
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        ui::CreateWindowEx(0, "SCROLLBAR", "", ui::WS_CHILD | ui::SBS_HORZ, 0, 0, 0, 0, h, kIdAreaHScroll, nullptr, nullptr);
        ui::CreateWindowEx(0, "SCROLLBAR", "", ui::WS_CHILD | ui::SBS_VERT, 0, 0, 0, 0, h, kIdAreaVScroll, nullptr, nullptr);
        ui::CreateWindowEx(0, "SCROLLBAR", "", ui::WS_CHILD | ui::SBS_SIZEBOX, 0, 0, 0, 0, h, kIdAreaSizeBox, nullptr, nullptr);
        picture_ = fw::Dib::CreateBlank(kAreaPicture, kAreaPicture, shell::GetPaletteTableC());
        // Frame sizes are doubled for the two sides. Together with caption and menu heights they
        // give the outer size that exactly fits the picture.
        fx_ = 2 * ui::GetSystemMetrics(ui::SM_CXFRAME);
        fy_ = 2 * ui::GetSystemMetrics(ui::SM_CYFRAME);
        caption_ = ui::GetSystemMetrics(ui::SM_CYCAPTION);
        menu_ = ui::GetSystemMetrics(ui::SM_CYMENU);
        vs_ = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
        hs_ = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
        // Set before MoveWindow, because the size message the move sends is handled only once
        // created_ is true, and that handling lays out the scroll bars.
        created_ = true;
        ui::MoveWindow(h, 0, 40, fx_ + kAreaPicture, menu_ + caption_ + fy_ + kAreaPicture, false);
        DrawAreaPicture(h, picture_.get(), sheets_, page_);
        return true;
    }
    void OnDestroy() override {
        created_ = false;
        picture_.reset();
    }
    void OnPaint(ui::Canvas& dc, const ui::Rect&) override {
        const ui::Hwnd h = Handle();
        if (!created_ || !picture_) return;
        ui::Rect client{};
        ui::GetClientRect(h, &client);
        // The scroll positions are the picture's pixel offsets, since LayoutScrollBars sets each
        // range to the overflow in pixels.
        const int sx = ui::GetScrollPos(ui::GetDlgItem(h, kIdAreaHScroll), ui::SB_CTL);
        const int sy = ui::GetScrollPos(ui::GetDlgItem(h, kIdAreaVScroll), ui::SB_CTL);
        dc.BitBlt(0, 0, client.Width(), client.Height(), fw::CanvasOnDib(picture_.get()), sx, sy,
                  ui::SRCCOPY);
    }
    void OnSize(uint32_t type, ui::Size client) override {
        if (!created_) {
            Default();
            return;
        }
        (void)type;
        LayoutScrollBars(client.cx, client.cy);
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        if (!created_) {
            Default();
            return;
        }
        Answer(RunCommand(id));
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (!created_) return Default();
        switch (msg) {
            case ui::WM_CLOSE:
                // Closing does not destroy the window; it asks the frame to toggle the area window
                // through its command. With no frame the message is swallowed and the window stays
                // open.
                if (const ui::Hwnd frame = shell::GetWindowOfKind(shell::WindowKind::FrameWnd))
                    ui::SendMessage(frame, ui::WM_COMMAND, kCmdToggleAreaInfo, 0);
                return 0;
            case ui::WM_GETMINMAXINFO:
                OnGetMinMaxInfo(reinterpret_cast<MinMaxInfo*>(l));
                return 0;
            case ui::WM_HSCROLL:
            case ui::WM_VSCROLL:
                OnScroll(msg == ui::WM_HSCROLL ? kIdAreaHScroll : kIdAreaVScroll, w);
                return 0;
            default:
                return Default();
        }
    }
    void OnGetMinMaxInfo(MinMaxInfo* mm) {
        if (mm == nullptr) return;
        mm->maxTrackSize = {fx_ + kAreaPicture, menu_ + kAreaPicture + caption_ + fy_};
        mm->minTrackSize = {vs_ + 320 + fx_, hs_ + 320 + menu_ + caption_ + fy_};
    }
    // 1 for a command of the window, 0 for any other.
    int RunCommand(int id) {
        // Both commands redraw the current page even when there is no world to work on.
        if (id == kCmdAreaClear || id == kCmdAreaCompute) {
            // Over the world installed now: a world installed after the window opened is the one
            // the player sees.
            if (MapWorld* world = CurrentMapWorld(); world != nullptr && world->tables != nullptr) {
                MapAreaContext area(*world->tables, world->routeSearches);
                if (id == kCmdAreaClear) area.ClearAreaInfo();
                else area.ComputeAreaInfo();
            }
            DrawAreaPicture(Handle(), picture_.get(), sheets_, page_);
            return 1;
        }
        // Any command that is not a page is left for the caller.
        const int page = AreaPageOfCommand(id);
        if (page < 0) return 0;
        page_ = page;
        const ui::Hmenu menu = ui::GetMenu(Handle());
        // Checks only the chosen page and unchecks all the others, so exactly one page item is
        // checked.
        for (const PageEntry& e : kPages)
            ui::CheckMenuItem(menu, e.id, ui::MF_BYCOMMAND | (e.id == id ? ui::MF_CHECKED : ui::MF_UNCHECKED));
        ui::SetWindowText(Handle(), core::Utf8ToSjis(std::string(kWindowTitle) + " - " + kPages[page].name));
        DrawAreaPicture(Handle(), picture_.get(), sheets_, page_);
        return 1;
    }

    void LayoutScrollBars(int width, int height) {
        // Each range is how far the picture overflows the client area.
        int hr = std::max(0, kAreaPicture - width), vr = std::max(0, kAreaPicture - height);
        // A single bar takes space from the other direction. For example, a client 10 pixels too
        // narrow but 5 pixels taller than the picture gives hr = 10, then vr = hs_ - 5 whenever
        // the horizontal bar is taller than 5 pixels.
        if (hr > 0 && vr == 0) vr = std::max(0, kAreaPicture + hs_ - height);
        else if (hr == 0 && vr > 0) hr = std::max(0, kAreaPicture + vs_ - width);
        const bool box = hr > 0 && vr > 0;
        if (box) {
            // When both bars show, each range counts the other bar's thickness, and the size box
            // fills the corner between them.
            hr = kAreaPicture + vs_ - width;
            vr = kAreaPicture + hs_ - height;
        }
        const ui::Hwnd h = Handle();
        const ui::Hwnd hbar = ui::GetDlgItem(h, kIdAreaHScroll), vbar = ui::GetDlgItem(h, kIdAreaVScroll);
        const ui::Hwnd sizeBox = ui::GetDlgItem(h, kIdAreaSizeBox);
        ui::ShowWindow(sizeBox, box ? ui::SW_SHOW : ui::SW_HIDE);
        ui::SetScrollRange(hbar, ui::SB_CTL, 0, hr, true);
        ui::SetScrollRange(vbar, ui::SB_CTL, 0, vr, true);
        ui::ShowWindow(hbar, hr > 0 ? ui::SW_SHOW : ui::SW_HIDE);
        // Each bar stops short of the corner only when the other bar is shown.
        ui::MoveWindow(hbar, 0, height - hs_, vr > 0 ? width - vs_ : width, hs_, true);
        ui::ShowWindow(vbar, vr > 0 ? ui::SW_SHOW : ui::SW_HIDE);
        ui::MoveWindow(vbar, width - vs_, 0, vs_, hr > 0 ? height - hs_ : height, true);
        ui::MoveWindow(sizeBox, width - vs_, height - hs_, vs_, hs_, true);
    }
    void OnScroll(int id, ui::WParam w) {
        const ui::Hwnd bar = ui::GetDlgItem(Handle(), id);
        int pos = ui::GetScrollPos(bar, ui::SB_CTL);
        // Lines and pages both step one area cell; thumb messages take the position carried in the
        // high word.
        switch (ui::LoWord(w)) {
            case ui::SB_LINEUP:
            case ui::SB_PAGEUP:
                pos -= kAreaCell;
                break;
            case ui::SB_LINEDOWN:
            case ui::SB_PAGEDOWN:
                pos += kAreaCell;
                break;
            case ui::SB_THUMBPOSITION:
            case ui::SB_THUMBTRACK:
                pos = ui::HiWord(w);
                break;
            default:
                break;
        }
        ui::SetScrollPos(bar, ui::SB_CTL, pos, true);
        ui::InvalidateRect(Handle(), nullptr, false);
        ui::UpdateWindow(Handle());
    }

    std::unique_ptr<fw::Dib> picture_;
    // The direction sheets, read once for all the pages and cells drawn.
    fw::DibFiles sheets_;
    // -1 until a page command arrives, so the first picture is the grid with headings only.
    int page_ = -1;
    bool created_ = false;
    // System sizes measured once in OnCreate and used for the window's size limits and scroll-bar
    // layout.
    int fx_ = 0, fy_ = 0, caption_ = 0, menu_ = 0, vs_ = 0, hs_ = 0;
};

MapAreaInfoWindow* AreaWindowOf(ui::Hwnd window) {
    return MapAreaInfoWindow::Of(window);
}

}  // namespace

int AreaPageOfCommand(int id) {
    // Returns the index into kPages, which is the page number, or -1 for an id that names no page.
    for (int p = 0; p < 18; ++p)
        if (kPages[p].id == id) return p;
    return -1;
}

fw::Dib* GetAreaInfoPicture(ui::Hwnd window) {
    const MapAreaInfoWindow* area = AreaWindowOf(window);
    // Null when the handle is not an area window or its picture was released in OnDestroy.
    return area != nullptr ? area->Picture() : nullptr;
}

int GetAreaInfoPage(ui::Hwnd window) {
    const MapAreaInfoWindow* area = AreaWindowOf(window);
    return area != nullptr ? area->Page() : -1;
}

void DrawAreaInfo(ui::Hwnd window, fw::Dib* picture) {
    // Used only when the handle is not an area window; its sheets are then read for this one draw
    // and dropped on return.
    fw::DibFiles once;
    MapAreaInfoWindow* area = AreaWindowOf(window);
    // A handle that is not an area window gives page -1, so only the grid and headings are drawn.
    DrawAreaPicture(window, picture, area != nullptr ? area->Sheets() : once,
                    GetAreaInfoPage(window));
}

uint16_t RegisterMapAreaInfoWindow(void*) {
    RegisterMenu();
    // Returns 1 only when the class registration succeeded.
    return MapAreaInfoWindow::Register() ? 1 : 0;
}

ui::Hwnd CreateMapAreaInfoWindow(void*, ui::Hwnd owner) {
    RegisterMenu();
    // The title is converted to Shift-JIS like all window text here; OnCreate moves the window
    // afterwards, so the default position and size do not last.
    return MapAreaInfoWindow::Create(owner, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                     ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                     core::Utf8ToSjis(kWindowTitle));
}

}  // namespace zv::mapview
