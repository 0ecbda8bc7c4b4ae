// The drawing half of HexMapView: sheets, the back buffer, the layers of one hex and the
// derived per-hex data.

#include <algorithm>
#include <array>
#include <cstring>

#include "framework/gui/GdiHelpers.h"
#include "mapview/HexMapView.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Window.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/SupplyNetwork.h"
#include "rules/search/Visibility.h"
#include "rules/troops/TroopQueries.h"
#include "shell/Palettes.h"

namespace zv::mapview {

using rules::GameContext;

namespace {

// Rows of kSheetFiles. Each night row is followed by its day row, so LoadSheets picks the day
// sheet by adding 1 to the night row; reordering these rows would break that.
enum SheetRow {
    kHexNight,
    kHexDay,
    kHexFrameNight,
    kHexFrameDay,
    kRoad,
    kRoute,
    kLine,
    kGreenLine,
    kBoard,
    kUnits,
    kUnitsLine,
    kUnitsGreen,
    kShore,
    kShoreFrame,
};

// The file of each sheet by zoom level. The 2 x 2 sheet holds terrain, sites, tints and the
// road and river marks (row 3, columns 8 and 9) but no road, route, line or shore tiles: the
// layers that need them are left out at zoom level 0 (see DrawHex).
constexpr const char* kSheetFiles[][3] = {
    {"hexMini.bmp", "Hexmidn.bmp", "hexBign.bmp"},
    {"hexMini.bmp", "hexMidl.bmp", "hexBig.bmp"},
    {"hexMini.bmp", "hexMidnf.bmp", "hexBignf.bmp"},
    {"hexMini.bmp", "hexMidf.bmp", "hexBigf.bmp"},
    {"hexMini.bmp", "RoadMidl.bmp", "RoadBig.bmp"},
    {"hexMini.bmp", "RootMidl.bmp", "RootBig.bmp"},
    {"hexMini.bmp", "LineMidl.bmp", "LineBig.bmp"},
    {"hexMini.bmp", "LineGrMd.bmp", "LineGrBg.bmp"},
    {"hexMini.bmp", "LineFlMd.bmp", "LineFlBg.bmp"},
    {"unt_mini.bmp", "Unt_midl.bmp", "Unt_big.bmp"},
    {"unt_mini.bmp", "Unt_lnmd.bmp", "Unt_lnbg.bmp"},
    {"unt_mini.bmp", "Unt_grmd.bmp", "Unt_grbg.bmp"},
    {"hexMini.bmp", "BeachMd.bmp", "BeachBg.bmp"},
    {"hexMini.bmp", "BeachMdf.bmp", "BeachBgf.bmp"},
};

// The six terrain layers: a flag and up to ten land kinds.
struct TerrainLayer {
    // Nonzero when the listed kinds count as inside the layer. Zero inverts the test in
    // InTerrainLayer, so the listed kinds are outside and all others inside.
    int flag;
    // Land kinds in the layer; 255 fills unused slots and never matches.
    std::array<std::uint8_t, 10> kinds;
};
// Layers 0 and 1 list the same kinds with opposite flags. For kind 4, InTerrainLayer gives 1 on
// layer 0 and 0 on layer 1; for kind 12 it gives 0 and 1. Layer order also sets which neighbours
// ComputeTerrainEdges considers, through FirstLayerOf.
constexpr TerrainLayer kTerrainLayers[6] = {
    {1, {3, 4, 5, 255, 255, 255, 255, 255, 255, 255}},
    {0, {3, 4, 5, 255, 255, 255, 255, 255, 255, 255}},
    {1, {0, 1, 2, 6, 7, 21, 22, 23, 24, 25}},
    {1, {11, 12, 255, 255, 255, 255, 255, 255, 255, 255}},
    {1, {8, 26, 255, 255, 255, 255, 255, 255, 255, 255}},
    {1, {9, 10, 27, 28, 255, 255, 255, 255, 255, 255}},
};

// Scans all ten slots. Skipping 255 keeps a kind value of 255 from matching the padding.
bool LayerHasKind(int layer, int kind) {
    for (std::uint8_t k : kTerrainLayers[layer].kinds) {
        if (k != 255 && k == kind) return true;
    }
    return false;
}

// Returns the lowest layer listing the kind, or 6 when none does. Kinds 3 to 5 give 0 because
// layer 0 is checked before layer 1; kind 26 gives 4.
int FirstLayerOf(int kind) {
    for (int n = 0; n < 6; ++n) {
        if (LayerHasKind(n, kind)) return n;
    }
    return 6;
}

// Green-display sheet column for each site kind 0 to 5, indexed by kind in DrawSiteLayer.
constexpr int kGreenSiteColumns[6] = {0, 4, 5, 6, 20, 24};

// Each sheet is owned through a unique_ptr, so DeleteZoomSheets can drop it with reset.
std::unique_ptr<fw::Dib> LoadSheet(const char* name) {
    return std::make_unique<fw::Dib>(name);
}

// Uses the same three kinds as terrain layers 0 and 1. ComputeShoreMarks uses it to split land
// hexes from water hexes.
bool IsWater(int kind) { return kind == 3 || kind == 4 || kind == 5; }

}  // namespace

// Returns the first usable 256-entry palette and whether one was found. The shared table counts as
// usable as soon as any entry has a nonzero colour, so an all-black or absent table falls through
// to the file.
MapColours MapPalette() {
    MapColours colours;
    // The frame loads the game's palettes when it is created; every map sheet uses table C.
    const ui::RgbQuad* shared = shell::GetPaletteTableC();
    for (int i = 0; shared != nullptr && i < 256; ++i) {
        if (shared[i].red | shared[i].green | shared[i].blue) {
            std::copy(shared, shared + 256, colours.table.begin());
            colours.found = true;
            return colours;
        }
    }
    // Without a frame (tools, tests) the map reads the palette itself: the program directory
    // may be set after the first view.
    fw::Dib pal("pal3.bmp");
    // found stays false when the file has no bits or yields no entries; Setup then calls
    // NearestPaletteIndex with a count of 0.
    colours.found = pal.HasBits() && pal.GetColorEntries(0, 256, colours.table.data()) > 0;
    return colours;
}

// Sets one bit per enabled route class for BuildRoutes; ships set two bits. Air and ship routes
// give 1 | 8 | 16 = 25. No classes give 0, which RebuildLayers and RebuildRoutes treat as nothing
// to build.
int HexMapView::RouteClassMask() const {
    int mask = 0;
    if (airRoute_) mask |= 1;
    if (heliRoute_) mask |= 2;
    if (groundRoute_) mask |= 4;
    if (shipRoute_) mask |= 8 | 16;
    return mask;
}

// Copies one hexW_ by hexH_ cell. col and row count cells, so with 32-pixel hexes cell (3, 2)
// starts at source pixel (96, 64). Sheets not loaded for the current display kind are null and are
// skipped.
void HexMapView::Blit(fw::Dib* sheet, int col, int row, int x, int y) {
    if (sheet == nullptr || !back_) return;
    fw::HvDIBitBlt(back_.get(), x, y, hexW_, hexH_, sheet, col * hexW_, row * hexH_, 0);
}

// Paints the rectangle with the grey palette index, one byte per pixel, after clipping it to the
// buffer. Callers may therefore pass edges past the buffer or below zero. An empty or inverted
// rectangle writes nothing.
void HexMapView::FillGrey(int left, int top, int right, int bottom) {
    if (!back_ || !back_->HasBits()) return;
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(right, back_->GetWidth());
    bottom = std::min(bottom, back_->GetHeight());
    for (int y = top; y < bottom; ++y) {
        if (right > left) std::memset(back_->GetPixelAddress(left, y), greyIndex_, right - left);
    }
}

// Releases only the sheets that depend on zoom or display kind; the bomb sheets loaded in Setup
// stay.
void HexMapView::DeleteZoomSheets() {
    hexSheet_.reset();
    roadSheet_.reset();
    routeSheet_.reset();
    lineSheet_.reset();
    unitSheet_.reset();
    greenSheet_.reset();
    boardSheet_.reset();
    shoreSheet_.reset();
    symbolSheet_.reset();
}

// Picks each file from the column of the clamped zoom; framed hexes in daytime use row
// kHexFrameDay, giving hexMidf.bmp at zoom 1. Only the line, board, green and unit sheets for the
// current display kind are loaded, so the others stay null after DeleteZoomSheets.
void HexMapView::LoadSheets() {
    const int z = std::clamp<int>(zoom_, 0, 2);
    const int hexRow = (hexFrame_ ? kHexFrameNight : kHexNight) + (daytime_ ? 1 : 0);
    hexSheet_ = LoadSheet(kSheetFiles[hexRow][z]);
    roadSheet_ = LoadSheet(kSheetFiles[kRoad][z]);
    routeSheet_ = LoadSheet(kSheetFiles[kRoute][z]);
    shoreSheet_ = LoadSheet(kSheetFiles[hexFrame_ ? kShoreFrame : kShore][z]);
    symbolSheet_ = LoadSheet("Zanki.bmp");
    switch (displayKind_) {
        case kDisplayWhite:
            lineSheet_ = LoadSheet(kSheetFiles[kLine][z]);
            unitSheet_ = LoadSheet(kSheetFiles[kUnitsLine][z]);
            break;
        case kDisplayBoard:
            lineSheet_ = LoadSheet(kSheetFiles[kLine][z]);
            boardSheet_ = LoadSheet(kSheetFiles[kBoard][z]);
            unitSheet_ = LoadSheet(kSheetFiles[kUnitsLine][z]);
            break;
        case kDisplayGreen:
            greenSheet_ = LoadSheet(kSheetFiles[kGreenLine][z]);
            unitSheet_ = LoadSheet(kSheetFiles[kUnitsGreen][z]);
            break;
        default:
            unitSheet_ = LoadSheet(kSheetFiles[kUnits][z]);
            break;
    }
}

// The origin packs the column in the low 16 bits and the row in the high 16. The order of steps
// matters: hex sizes come from the clamped zoom, the grey index is found before Resize fills the
// buffer with it, and the sheets are loaded before Resize draws the first hexes. The bomb sheets
// are loaded only once across repeated calls.
int HexMapView::Setup(ui::Hwnd window, std::uint32_t origin, int clientW, int clientH, int zoom,
                      int option) {
    originX_ = static_cast<std::uint16_t>(origin & 0xFFFF);
    originY_ = static_cast<std::uint16_t>(origin >> 16);
    zoom_ = static_cast<std::uint16_t>(std::clamp(zoom, 0, 2));
    owner_ = window;
    option_ = static_cast<std::uint8_t>(option);
    hexW_ = kHexZoomTable[zoom_].width;
    hexH_ = kHexZoomTable[zoom_].height;
    overlap_ = kHexZoomTable[zoom_].overlap;
    const MapColours colours = MapPalette();
    greyIndex_ =
        ui::NearestPaletteIndex(colours.Get(), colours.found ? 256 : 0, ui::Rgb(128, 128, 128));
    // The caption cache (4.6 MB) is made blank when a caption is first drawn or shown.
    captions_.reset();
    if (!bombSheet_) bombSheet_ = LoadSheet("bomb.bmp");
    if (!bombGreenSheet_) bombGreenSheet_ = LoadSheet("bombgr.bmp");
    if (!bombLineSheet_) bombLineSheet_ = LoadSheet("bombln.bmp");
    DeleteZoomSheets();
    LoadSheets();
    Resize(window, clientW, clientH);
    return 1;
}

// A new zoom changes the cell size, so the sheets are reloaded and the buffer is rebuilt. The live
// client size is preferred; without a window the size is derived from the buffer.
void HexMapView::SetZoomLevel(int zoom) {
    zoom_ = static_cast<std::uint16_t>(std::clamp(zoom, 0, 2));
    hexW_ = kHexZoomTable[zoom_].width;
    hexH_ = kHexZoomTable[zoom_].height;
    overlap_ = kHexZoomTable[zoom_].overlap;
    DeleteZoomSheets();
    LoadSheets();
    int w = bufferW_ - hexW_, h = bufferH_ - hexH_;
    if (ui::IsWindow(owner_)) {
        ui::Rect r{};
        ui::GetClientRect(owner_, &r);
        w = r.Width();
        h = r.Height();
    }
    Resize(owner_, std::max(0, w), std::max(0, h));
}

// Rebuilds the back buffer one hex wider and taller than the client, so partly shown hexes on the
// right and bottom still fit. A 640 by 480 client with 32-pixel hexes and an overlap of 8 gives 20
// columns, 20 rows and a 672 by 512 buffer.
int HexMapView::Resize(ui::Hwnd window, int clientW, int clientH) {
    (void)window;
    back_.reset();
    clientW = std::max(0, clientW);
    clientH = std::max(0, clientH);
    bufferW_ = clientW + hexW_;
    bufferH_ = clientH + hexH_;
    visibleCols_ = std::min(rules::kMapSize, clientW / hexW_);
    visibleRows_ = std::min(rules::kMapSize, clientH / (hexH_ - overlap_));
    // Pulls the origin back so the last visible column lies inside the map.
    if (originX_ + visibleCols_ - 1 >= rules::kMapSize - 1) originX_ = static_cast<std::uint16_t>(std::max(0, rules::kMapSize - visibleCols_));
    if (originY_ + visibleRows_ - 1 >= rules::kMapSize - 1) {
        int oy = std::max(0, rules::kMapSize - visibleRows_);
        // Keeps the top row even, so the view's first row carries no half-hex shift from
        // OriginPixel.
        if (oy & 1) --oy;
        originY_ = static_cast<std::uint16_t>(oy);
    }
    back_ = fw::Dib::CreateBlank(bufferW_, bufferH_, MapPalette().Get());
    // The whole buffer starts grey, so places without hexes, such as beyond the map edge, show
    // grey.
    FillGrey(0, 0, bufferW_ + 1, bufferH_ + 1);
    UpdateScrollBars();
    // Draws one extra hex on each side so hexes cut by the client edge are complete.
    DrawHexRect(originX_ > 0 ? originX_ - 1 : 0, originY_ > 0 ? originY_ - 1 : 0, visibleCols_ + 2,
                visibleRows_ + 2, 0);
    return 1;
}

// The far edge is inclusive and clipped to the last map row and column, so x = 4 with w = 22 draws
// columns 4 through 26. A negative start is raised to 0.
int HexMapView::DrawHexRect(int x, int y, int w, int h, int onlyMarked) {
    const int lastX = std::min(x + w, rules::kMapSize - 1);
    const int lastY = std::min(y + h, rules::kMapSize - 1);
    for (int row = std::max(0, y); row <= lastY; ++row) {
        for (int col = std::max(0, x); col <= lastX; ++col) DrawHex(Pack32(col, row), onlyMarked);
    }
    return 1;
}

// Widens the visible range by one hex on each side that has map before it, adds one at the far
// side, then draws it.
void HexMapView::DrawVisibleHexes(int onlyMarked) {
    int x = OriginCol(), y = OriginRow(), w = visibleCols_ + 1, h = visibleRows_ + 1;
    if (x > 0) {
        --x;
        w += 2;
    }
    if (y > 0) {
        --y;
        h += 2;
    }
    DrawHexRect(x, y, w, h, onlyMarked);
}

// After a scroll the buffer still holds the old picture. Strips two hexes deep along all four
// edges are therefore greyed before the hexes are drawn over them. The bottom and right strips
// reach past the buffer and are clipped by FillGrey.
void HexMapView::RedrawView(int onlyMarked) {
    const int clientW = bufferW_ - hexW_;
    const int clientH = bufferH_ - hexH_;
    FillGrey(0, 0, bufferW_, 2 * hexH_);
    FillGrey(0, 0, 2 * hexW_, bufferH_);
    FillGrey(0, clientH - 2 * hexH_, bufferW_, bufferH_ + 4);
    FillGrey(clientW - 2 * hexW_, 0, bufferW_ + 4, bufferH_);
    int x = OriginCol(), y = OriginRow(), w = visibleCols_, h = visibleRows_;
    // An origin off the map leaves more than the border strips without hexes.
    if (x < 0 || y < 0 || x + w > rules::kMapSize || y + h > rules::kMapSize)
        FillGrey(0, 0, bufferW_ + 1, bufferH_ + 1);
    if (x > 0) {
        --x;
        w += 2;
    }
    if (y > 0) {
        --y;
        h += 2;
    }
    DrawHexRect(x, y, w, h, onlyMarked);
}

// Selecting makes the troop current for the following getters on ctx_->Troops(). Indexes at or
// above kTroopTableLimit are refused without selecting.
bool HexMapView::SelectTroop(std::uint16_t troop) {
    return troop < rules::kTroopTableLimit && ctx_->Troops().Select(troop) != 0;
}

// Returns the colour block for the troop's symbols: its country, 4, or -1 to hide it. Without fog
// the country is used as is. With fog, allies of the local player show their country; otherwise
// the visibility mask decides. For p = 2, bit 6 shows the country and bit 2 gives block 4.
int HexMapView::TroopColourCountry(std::uint16_t troop, bool useFog) {
    if (!SelectTroop(troop)) return -1;
    auto& t = ctx_->Troops();
    const std::uint8_t country = t.GetCountry();
    if (!useFog) return country;
    const std::uint8_t p = LocalPlayer();
    if (p < rules::kCountryCount && rules::AreCountriesAllied(ctx_->Tables(), country, p)) return country;
    if (p >= rules::kCountryCount) return -1;
    const std::uint16_t seen = t.GetVisibilityMask();
    if (seen & (1u << (4 + p))) return country;
    if (seen & (1u << p)) return 4;
    return -1;
}

// Draws into the hex the caller has selected. Under fog, a hex the local player has no flag for
// shows no troop. It shows only the fog tile, which is left out when fogTile is false or
// countryFilter_ is 6.
void HexMapView::DrawTroopLayer(int bx, int by, std::uint16_t troop, bool fogTile) {
    GameContext& g = *ctx_;
    const bool fog = rules::UsesFogOfWar(g) != 0;
    const std::uint8_t p = LocalPlayer();
    if (fog) {
        const bool seen = p < rules::kCountryCount && (g.GetHexFlags() & (1u << p)) != 0;
        if (!seen) {
            if (fogTile && countryFilter_ != 6) Blit(hexSheet_.get(), 12, 2, bx, by);
            return;
        }
    }
    const int colour = TroopColourCountry(troop, fog);
    // Unit sheet columns come in blocks of six per colour, so only colours 0 to 4 have tiles.
    if (colour < 0 || colour > 4) return;
    auto& t = g.Troops();
    const int symbolRow = rules::GetShownPicture(t);
    // Gives the column within the colour block: colour 1 with command byte 8 gives column 6 + 2 =
    // 8.
    const int symbolCol = t.GetCommandByte() % 6;
    if (symbolRow < rules::kPictureKindCount)
        Blit(unitSheet_.get(), 6 * colour + symbolCol, symbolRow, bx, by);
    // At the largest zoom, two 12-pixel badges from Zanki.bmp are added, both on the row of the
    // troop's colour. The member count goes 16 pixels down at column members - 1; the passenger
    // count goes 12 pixels right at column load + 5. Three members in colour 1 read the cell at
    // (24, 12).
    if (zoom_ == 2 && symbolSheet_) {
        int members = 0;
        for (int slot = 0; slot < rules::kFormationSlotCount; ++slot) {
            if (t.GetMemberUnit(slot) >= 0) ++members;
        }
        if (members >= 1) {
            fw::HvDIBitBlt(back_.get(), bx, by + 16, 12, 12, symbolSheet_.get(), 12 * (members - 1),
                           12 * colour, 0);
        }
        int load = 0;
        if (t.TestCarrying()) {
            // Carried troops: 1-5 as the count of passengers.
            for (int n = 0; n < 5; ++n) {
                // Counting stops at the first empty passenger slot, so load runs from 0 to 5.
                if (t.FindCarriedTroop(t.GetIndex(), static_cast<std::uint16_t>(n)) == rules::kNoTroop) break;
                ++load;
            }
            // Puts the troop cursor back on this troop after the passenger search.
            SelectTroop(troop);
        }
        if (load != 0) {
            fw::HvDIBitBlt(back_.get(), bx + 12, by, 12, 12, symbolSheet_.get(), 12 * (load + 5),
                           12 * colour, 0);
        }
    }
}

// Uses the same formula as HexToPixel without its bounds check; an odd origin row adds half a hex.
void HexMapView::OriginPixel(int* ox, int* oy) const {
    // Signed: a view rectangle set from outside may start left of or above the map.
    const int col = OriginCol(), row = OriginRow();
    *ox = col * hexW_ + ((row & 1) ? hexW_ / 2 : 0);
    *oy = row * (hexH_ - overlap_);
}

// Gives the buffer position of a hex: its map pixel less the origin's. With 32-pixel hexes, an
// overlap of 8 and origin (4, 2), hex (5, 3) is at map pixel (176, 72) and the origin at (128,
// 48), so it lands at (48, 24). Hexes off the map return false.
bool HexMapView::HexPlace(std::uint32_t hex, int* bx, int* by) const {
    std::int16_t p[2] = {Lo16(hex), Hi16(hex)};
    if (HexToPixel(p) == 0x00FF00FF) return false;
    int ox = 0, oy = 0;
    OriginPixel(&ox, &oy);
    *bx = p[0] - ox;
    *by = p[1] - oy;
    return true;
}

// Reads the hex record selected by the caller. The map display takes land kinds 0 to 20 from row 0
// and later kinds from row 3, so kind 23 uses column 2 of row 3. The line and board displays build
// the ground from the per-layer edge masks stored by ComputeTerrainEdges.
void HexMapView::DrawTerrainLayer(int bx, int by) {
    GameContext& g = *ctx_;
    auto& hexes = g.Hexes();
    const int land = hexes.GetLandKind();
    const int road = hexes.GetRoad();
    const int river = hexes.GetRiver();
    fw::Dib* hs = hexSheet_.get();
    switch (displayKind_) {
        case kDisplayMap:
        default:
            if (land < 21) Blit(hs, land, 0, bx, by);
            else Blit(hs, land - 21, 3, bx, by);
            if (zoom_ == 0) {
                // The 2 x 2 sheet has one road and one river mark and no shore tiles.
                if (river != rules::kNoRiver) Blit(hs, 9, 3, bx, by);
                if (road != rules::kNoRoad) Blit(hs, 8, 3, bx, by);
                break;
            }
            for (int j = 0; j < 6; ++j) {
                // Draws one shore tile per set mark bit from ComputeShoreMarks, with the column
                // given by direction and the row by shore style.
                if (hexes.GetMarkBits() & (1u << j)) Blit(shoreSheet_.get(), j, hexes.GetShoreStyle(), bx, by);
            }
            // River and road values use their low six bits as the tile column.
            if (river != rules::kNoRiver) Blit(roadSheet_.get(), river & 63, 1, bx, by);
            if (road != rules::kNoRoad) Blit(roadSheet_.get(), road & 63, 0, bx, by);
            break;
        case kDisplayWhite:
        case kDisplayGreen: {
            fw::Dib* ls = displayKind_ == kDisplayGreen ? greenSheet_.get() : lineSheet_.get();
            // Column 63 is the tile with no edges. Each layer mask m then draws column 63 - m, so
            // a hex whose six neighbours all differ uses column 0; mask 0 adds nothing here.
            Blit(ls, 63, 0, bx, by);
            if (hexFrame_) Blit(hs, displayKind_ == kDisplayGreen ? 16 : 17, 4, bx, by);
            for (int n = 0; n < 6; ++n) {
                const int m = g.GetHexCountryByte1(n);
                if (m != 0) Blit(ls, 63 - (m & 63), 0, bx, by);
            }
            if (river != rules::kNoRiver) Blit(ls, river & 63, 3, bx, by);
            if (road != rules::kNoRoad) Blit(ls, road & 63, 2, bx, by);
            break;
        }
        case kDisplayBoard:
            for (int n = 0; n < 6; ++n) {
                const int m = g.GetHexCountryByte1(n);
                // Mask 255 marks a layer the hex lies outside on the board display. Layers 0 and 1
                // share sheet row 0.
                if (m != 255) Blit(boardSheet_.get(), 63 - (m & 63), std::max(n - 1, 0), bx, by);
            }
            if (river != rules::kNoRiver) Blit(lineSheet_.get(), river & 63, 3, bx, by);
            if (road != rules::kNoRoad) Blit(lineSheet_.get(), road & 63, 2, bx, by);
            if (hexFrame_) Blit(hs, 17, 4, bx, by);
            break;
    }
}

// Draws the selected hex's site by kind (0 to 5) and owner. On the map display, owner 4 uses row 0
// from column 13 and owner 3 uses row 2. Owners 0 to 2 use row 1 in blocks of six, so owner 2 with
// kind 3 uses column 15; other owners are not drawn. The green display ignores the owner.
void HexMapView::DrawSiteLayer(int bx, int by) {
    GameContext& g = *ctx_;
    const std::uint16_t site = g.GetHexSiteIndex();
    if (site == rules::kNoSiteIndex || !g.Sites().Select(site)) return;
    const int k = g.Sites().GetKind();
    const int c = g.Sites().GetOwner();
    if (k >= 6) return;
    fw::Dib* hs = hexSheet_.get();
    if (displayKind_ == kDisplayMap) {
        if (c == 4) Blit(hs, 13 + k, 0, bx, by);
        else if (c == 3) Blit(hs, k, 2, bx, by);
        else if (c < 3) Blit(hs, 6 * c + k, 1, bx, by);
    } else if (displayKind_ == kDisplayGreen) {
        Blit(greenSheet_.get(), kGreenSiteColumns[k], 1, bx, by);
    } else if (c <= 4) {
        // The line sheet's site row holds the four countries and then the neutral sites.
        Blit(lineSheet_.get(), 6 * c + k, 1, bx, by);
    }
}

// Tints the hex with its country when countryFilter_ lets it through: 5 passes every country, 6
// none, and any other value only that country. Only countries 0 to 3 have tint tiles, in row 2
// from column 6.
void HexMapView::DrawCountryLayer(int bx, int by) {
    const int hexCountry = ctx_->Hexes().GetCountry();
    if (hexCountry != 6 && countryFilter_ != 6 && (countryFilter_ == 5 || countryFilter_ == hexCountry) &&
        hexCountry < 4) {
        Blit(hexSheet_.get(), 6 + hexCountry, 2, bx, by);
    }
}

// The local player's two route bytes, written by BuildRoutes into the hex's country word, each
// choose a route tile. The low byte draws from row lp and the high byte from row lp + 4, with the
// low six bits as the column. Mark bit 0 uses a tile chosen by display kind; bit 1 uses one tile
// for all displays.
void HexMapView::DrawRoutesAndMarksLayer(int bx, int by) {
    GameContext& g = *ctx_;
    const std::uint8_t lp = LocalPlayer();
    if (lp < rules::kCountryCount) {
        const std::uint16_t w = g.GetHexCountryWord(lp);
        if (w & 0xFF) Blit(routeSheet_.get(), w & 0x3F, lp, bx, by);
        if (w >> 8) Blit(routeSheet_.get(), (w >> 8) & 0x3F, lp + 4, bx, by);
    }
    const std::uint16_t marks = g.GetHexMarks();
    fw::Dib* hs = hexSheet_.get();
    if (marks & 1) {
        if (displayKind_ == kDisplayMap) Blit(hs, 18, 4, bx, by);
        else if (displayKind_ == kDisplayGreen) Blit(hs, 10, 2, bx, by);
        else Blit(hs, 11, 2, bx, by);
    }
    if (marks & 2) Blit(hs, 17, 2, bx, by);
}

// A local player from 0 to 3 sees only their own supply. Any other value shows the first of
// countries 0 to 3 that has supply in the hex. The tile is in row 2 at column 13 plus the country.
void HexMapView::DrawSupplyLayer(int bx, int by) {
    GameContext& g = *ctx_;
    const std::uint8_t lp = LocalPlayer();
    if (lp <= 3) {
        if (g.GetHexCountryByte2(lp) != 0) Blit(hexSheet_.get(), 13 + lp, 2, bx, by);
        return;
    }
    for (int c = 0; c < 4; ++c) {
        if (g.GetHexCountryByte2(c) != 0) {
            Blit(hexSheet_.get(), 13 + c, 2, bx, by);
            return;
        }
    }
}

// Paints the layers back to front: terrain, site and country tint, then routes, marks and troop at
// zooms above 0, and supply last. Returns 1 after a full draw. With onlyMarked set, only hexes
// with a nonzero request value are drawn. Their request is then cleared so the next marked pass
// skips them, and 0 is returned.
int HexMapView::DrawHex(std::uint32_t hex, int onlyMarked) {
    if (!back_) return 0;
    GameContext& g = *ctx_;
    const int hx = Lo16(hex), hy = Hi16(hex);
    int bx = 0, by = 0;
    if (!HexPlace(hex, &bx, &by)) return 0;
    // Selecting the hex is what makes the layer methods read this hex's record.
    if (!g.SelectHexInfoXY(hx, hy)) return 0;
    const std::uint16_t request = g.GetHexValue3();
    if (onlyMarked && request == 0) return 0;

    DrawTerrainLayer(bx, by);
    DrawSiteLayer(bx, by);
    DrawCountryLayer(bx, by);
    if (zoom_ != 0) {
        DrawRoutesAndMarksLayer(bx, by);
        const std::uint16_t troop = g.GetHexTroopIndex();
        if (troop != rules::kNoTroopIndex) {
            DrawTroopLayer(bx, by, troop, true);
            // Selects the hex again after the troop reads, so the supply layer and the request
            // reset act on this hex.
            g.SelectHexInfoXY(hx, hy);
        }
    }
    if (supplyRoute_) DrawSupplyLayer(bx, by);

    if (onlyMarked && request != 0) {
        g.SetHexValue3(0);
        return 0;
    }
    return 1;
}

// Draws one frame of an explosion over a hex. Only hexes on the map, at zoom 1 or 2, and at least
// three hexes short of the view's far edges are drawn. The hex is first redrawn. A frame of 8 or
// more leaves just the restored hex and returns 0.
int HexMapView::DrawHexFrame(std::uint32_t hex, int frame, int variant) {
    const int x = Lo16(hex), y = Hi16(hex);
    if (!(OriginCol() <= x && x <= OriginCol() + visibleCols_ - 3 && OriginRow() <= y &&
          y <= OriginRow() + visibleRows_ - 3))
        return 0;
    if (x < 0 || x >= rules::kMapSize || y < 0 || y >= rules::kMapSize || zoom_ == 0 || !back_) return 0;
    int bx = 0, by = 0;
    if (!HexPlace(hex, &bx, &by) || !ctx_->SelectHexInfoXY(x, y)) return 0;
    // Under the explosion: the ground, its site, routes and marks and the troop the player may
    // see; no country tint, no fog tile and no supply, so the blast reads clearly.
    DrawTerrainLayer(bx, by);
    DrawSiteLayer(bx, by);
    DrawRoutesAndMarksLayer(bx, by);
    const std::uint16_t troop = ctx_->GetHexTroopIndex();
    if (troop != rules::kNoTroopIndex) DrawTroopLayer(bx, by, troop, false);
    if (frame >= 8) return 0;
    // The bomb sheet follows the display: map, green, and the line sheet for white and board.
    fw::Dib* sheet = displayKind_ == kDisplayMap     ? bombSheet_.get()
                     : displayKind_ == kDisplayGreen ? bombGreenSheet_.get()
                                                     : bombLineSheet_.get();
    if (zoom_ == 2) {
        // At zoom 2, cells are 32 pixels, with the column given by frame and the row by variant
        // clamped to 0 or 1. At zoom 1, 16-pixel cells lie in a strip at y = 64; variant 0 uses
        // columns 0 to 7 and any other variant columns 8 to 15. Frame 3 with variant 1 at zoom 1
        // reads x = 176.
        fw::HvDIBitBlt(back_.get(), bx, by, 32, 32, sheet, 32 * frame, 32 * std::clamp(variant, 0, 1), 0);
    } else {
        fw::HvDIBitBlt(back_.get(), bx, by, 16, 16, sheet, 16 * (variant == 0 ? frame : frame + 8), 64, 0);
    }
    return 1;
}

// Lays the fog tile over a hex without selecting or redrawing it; off-map hexes return 0.
int HexMapView::DrawFogTile(std::uint32_t hex) {
    int bx = 0, by = 0;
    if (!HexPlace(hex, &bx, &by)) return 0;
    Blit(hexSheet_.get(), 12, 2, bx, by);
    return 1;
}

// Lays the waypoint tile, row 1 column 18, over a hex without redrawing what lies beneath it.
int HexMapView::DrawWaypointMarker(std::uint32_t hex) {
    int bx = 0, by = 0;
    if (!HexPlace(hex, &bx, &by)) return 0;
    Blit(hexSheet_.get(), 18, 1, bx, by);
    return 1;
}

// Copies the requested rectangle of the back buffer to the same place on the canvas. When captions
// are on, the caption overlay is drawn into the buffer first. Without a buffer nothing is painted
// and 0 is returned.
int HexMapView::PaintWindow(ui::Canvas& canvas, const ui::Rect& r) {
    if (!back_ || !back_->HasBits()) return 0;
    if (captionMode_ != 0) DrawCaptionOverlay();
    canvas.BitBlt(r.left, r.top, r.Width(), r.Height(), fw::CanvasOnDib(back_.get()), r.left, r.top,
                  ui::SRCCOPY);
    return 1;
}

// Returns 1 when the kind counts as inside the layer: a listed kind gives the layer's flag, an
// unlisted kind its inverse. On the board display, the first layer at or above this one that lists
// the kind decides, so higher layers count as inside lower ones. Kind 9, listed in layer 5, is
// inside layer 2 on the board but outside it elsewhere.
int HexMapView::InTerrainLayer(int landKind, int layer) const {
    if (displayKind_ == kDisplayBoard) {
        for (int n = layer; n < 6; ++n) {
            if (LayerHasKind(n, landKind)) return kTerrainLayers[n].flag != 0 ? 1 : 0;
        }
        return kTerrainLayers[layer].flag == 0 ? 1 : 0;
    }
    if (LayerHasKind(layer, landKind)) return kTerrainLayers[layer].flag != 0 ? 1 : 0;
    return kTerrainLayers[layer].flag == 0 ? 1 : 0;
}

// For each hex and layer n, stores through SetHexCountryByte1 a six-bit mask of the directions
// whose neighbour lies outside the layer; DrawTerrainLayer turns it into an edge tile. Land kinds
// are cached first, so neighbour checks need no record selection. A hex outside the layer gets 0,
// or 255 on the board display.
void HexMapView::ComputeTerrainEdges() {
    GameContext& g = *ctx_;
    const bool board = displayKind_ == kDisplayBoard;
    std::array<std::uint8_t, rules::kHexCount> kinds{};
    for (int i = 0; i < rules::kHexCount; ++i) {
        g.Hexes().Select(i);
        kinds[i] = g.Hexes().GetLandKind();
    }
    for (int i = 0; i < rules::kHexCount; ++i) {
        const int x = i % rules::kMapSize, y = i / rules::kMapSize;
        g.SelectHexInfoXY(x, y);
        for (int n = 0; n < 6; ++n) {
            std::uint8_t mask = (board && n >= 1) ? 255 : 0;
            if (InTerrainLayer(kinds[i], n)) {
                mask = 0;
                for (int j = 0; j < 6; ++j) {
                    std::uint16_t nx = 0, ny = 0;
                    // Neighbours off the map add no edge.
                    if (!g.GetHexNeighbour(x, y, j, nx, ny)) continue;
                    const int nk = kinds[nx + rules::kMapSize * ny];
                    // From layer 2 up, a neighbour whose kind first appears in a higher layer, or
                    // in none, is passed over and draws no edge here.
                    if (n >= 2 && n < FirstLayerOf(nk)) continue;
                    if (!InTerrainLayer(nk, n)) mask = static_cast<std::uint8_t>(mask | (1u << j));
                }
            } else if (board) {
                mask = 255;
            }
            // The hex was selected above, so the mask lands in hex i's byte for layer n.
            g.SetHexCountryByte1(n, mask);
        }
    }
}

// Recomputes the shore mark bits used by DrawTerrainLayer. A land hex gets bit j when neighbour j
// is water with no site. A water hex loses its river and gets bit j for each neighbour with a
// site. Neighbours reported with a coordinate of 255 lie off the map and are skipped.
void HexMapView::ComputeShoreMarks() {
    GameContext& g = *ctx_;
    for (int i = 0; i < rules::kHexCount; ++i) {
        const std::uint16_t hex = rules::MakeHexPosition(i % rules::kMapSize, i / rules::kMapSize);
        rules::HexDescription around[6];
        g.GetNeighbourInfos(hex, around);
        g.Hexes().Select(i);
        g.Hexes().ClearMarkBits();
        const int kind = g.Hexes().GetLandKind();
        std::uint8_t bits = 0;
        if (!IsWater(kind)) {
            for (int j = 0; j < 6; ++j) {
                if (around[j].x == 255 || around[j].y == 255) continue;
                if (IsWater(around[j].landKind) && around[j].siteKind == 255) bits |= 1u << j;
            }
        } else {
            g.Hexes().SetRiver(rules::kNoRiver);
            for (int j = 0; j < 6; ++j) {
                if (around[j].x == 255 || around[j].y == 255) continue;
                if (around[j].siteKind != 255) bits |= 1u << j;
            }
        }
        g.Hexes().Select(i);
        g.Hexes().SetMarkBits(bits);
    }
}

// Rebuilds derived data in a fixed order: edge masks for non-map displays, supply networks when
// supply is shown, shore marks, then routes when any route class is on. Unlike Refresh, it leaves
// old route words in place when the mask is 0 and draws nothing.
void HexMapView::RebuildLayers() {
    if (displayKind_ != kDisplayMap) ComputeTerrainEdges();
    if (supplyRoute_) rules::RecomputeAllSupplyNetworks(*ctx_);
    ComputeShoreMarks();
    const int mask = RouteClassMask();
    if (mask != 0) {
        ctx_->ClearAllHexCountryWords();
        BuildRoutes(6, mask);
    }
}

// Rebuilds the same data as RebuildLayers but always clears and rebuilds the route words, then
// redraws the view with a one-hex margin.
void HexMapView::Refresh() {
    if (displayKind_ != kDisplayMap) ComputeTerrainEdges();
    if (supplyRoute_) rules::RecomputeAllSupplyNetworks(*ctx_);
    ComputeShoreMarks();
    ctx_->ClearAllHexCountryWords();
    BuildRoutes(6, RouteClassMask());
    DrawHexRect(originX_ > 0 ? originX_ - 1 : 0, originY_ > 0 ? originY_ - 1 : 0, visibleCols_ + 2,
                visibleRows_ + 2, 0);
}

// The display kind is clamped to 0..3. reload refreshes the sheets, which are chosen by display
// kind. Refresh then recomputes the edge masks, whose values differ between the board display and
// the others.
void HexMapView::SetDisplayKind(int kind, int reload) {
    displayKind_ = static_cast<std::uint16_t>(std::clamp(kind, 0, 3));
    if (reload) SetZoomLevel(zoom_);
    Refresh();
}

// Clears every hex's route word before building, so routes of classes just turned off disappear.
void HexMapView::RefreshRoutes() {
    ctx_->ClearAllHexCountryWords();
    BuildRoutes(6, RouteClassMask());
}

// Adds routes over the existing words without clearing them, and does nothing when no class is on.
void HexMapView::RebuildRoutes() {
    const int mask = RouteClassMask();
    if (mask != 0) BuildRoutes(6, mask);
}

}  // namespace zv::mapview
