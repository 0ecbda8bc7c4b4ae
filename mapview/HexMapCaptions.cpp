// Troop captions (a pre-rendered strip per troop, copied beside the troop at every paint) and
// route lines (route words in the hex information, drawn by the hex layers).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/gui/GdiHelpers.h"
#include "mapview/HexMapView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasConstants.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/RouteSearch.h"
#include "rules/troops/TroopMembers.h"
#include "simulation/Judgement.h"
#include "rules/records/MapRecords.h"

namespace zv::mapview {

using rules::GameContext;

namespace {

constexpr ui::ColorRef kCaptionColours[5] = {
    ui::Rgb(0, 160, 255), ui::Rgb(255, 80, 80), ui::Rgb(0, 240, 0), ui::Rgb(240, 160, 0),
    ui::Rgb(255, 255, 255)};
// The remaining colour is filled across the whole bar first, then the spent colour overdraws it
// from CaptionBarEnd to the bar's right end at x 90.
constexpr ui::ColorRef kBarRemaining = ui::Rgb(64, 128, 255);
constexpr ui::ColorRef kBarSpent = ui::Rgb(255, 80, 80);

// The colour is set on every call because callers change colour only by passing a new one. The
// background mode is left to the caller; DrawCaption sets it transparent.
void CaptionText(ui::Canvas& dc, int x, int y, const std::string& text, ui::ColorRef colour,
                 ui::TextEncoding encoding = ui::TextEncoding::Utf8) {
    dc.SetTextColor(colour);
    dc.TextOut(x, y, text, encoding);
}

// Fills (left, top)-(right, bottom) with the colour; right and bottom inclusive.
void FillBox(fw::Dib* dib, int left, int top, int right, int bottom, ui::ColorRef colour) {
    // Draws straight into the DIB with no window handle.
    fw::FillRectColor(ui::Hwnd{}, dib, left, top, right, bottom, colour);
}

// The 16 x 16 category icon of a unit kind from the sheet "mapcatey.bmp" (row 0 for the
// unknown colour, 1-4 for countries 0-3).
void DrawCategoryIcon(rules::TroopCursor& t, fw::Dib* dib, fw::Dib& sheet, int kind, int x, int y,
                      int colour) {
    // Does nothing when the sheet has no bits or the kind cannot be selected. The column comes
    // from the kind's graphic index, so graphic 3 in colour 1 is read from (48, 32).
    if (!sheet.HasBits() || !t.UnitKindCursor::Select(kind)) return;
    const int graphic = t.GetGraphicIndex();
    // Country 0 maps to row 1, and so on; colour 4, the unknown colour, maps to row 0.
    const int row = colour < 4 ? colour + 1 : 0;
    fw::HvDIBitBlt(dib, x, y, 16, 16, &sheet, 16 * graphic, 16 * row, 0);
}

bool TroopIsShown(rules::TroopCursor& t) {
    // A troop is captioned only if its record is in use, it still has members and it is on the
    // map. All three checks read the currently selected troop, so the caller must select it first.
    return t.GetRecord()->IsUsed() && t.HasMembers() && t.IsOnMap();
}

}  // namespace

// Maps a ratio onto the 50-pixel bar that starts at x 40. For example, current 30 of full 120
// gives 30 * 50 / 120 = 12, so the bar ends at 52. A full value of zero or less returns 40, and a
// current value that is negative or above full is clamped into 40..90.
int HexMapView::CaptionBarEnd(std::int64_t current, std::int64_t full) {
    if (full <= 0) return 40;
    const std::int64_t length = std::clamp<std::int64_t>(current * 50 / full, 0, 50);
    return 40 + static_cast<int>(length);
}

void HexMapView::SetCaptionMode(int mode) {
    // Clamps the mode to 0..4, where 0 shows no captions. Every strip is then redrawn at once so
    // the cache matches the new mode.
    captionMode_ = static_cast<std::uint8_t>(std::clamp(mode, 0, 4));
    RebuildCaptions();
}

// Creates the shared strip cache lazily with the map palette; later calls return the same DIB.
// Callers still check HasBits, because the cache may exist without bits.
fw::Dib* HexMapView::EnsureCaptions() {
    if (!captions_) {
        captions_ =
            fw::Dib::CreateBlank(kCaptionCacheWidth, kCaptionCacheHeight, MapPalette().Get());
    }
    return captions_.get();
}

void HexMapView::RebuildCaptions() {
    // Mode 0 leaves the cache untouched. Otherwise the cache is cleared to palette index 0 and
    // each troop slot below kTroopTableLimit is redrawn; DrawCaption itself skips troops that are
    // not shown.
    if (captionMode_ == 0 || !EnsureCaptions() || !captions_->HasBits()) return;
    std::memset(captions_->GetBits(), 0, static_cast<std::size_t>(captions_->GetRowBytes()) * captions_->GetHeight());
    for (std::uint16_t t = 0; t < rules::kTroopTableLimit; ++t) DrawCaption(t);
}

void HexMapView::DrawCaption(std::uint16_t troop) {
    // Each troop owns a 180 x 100 strip in the cache at CaptionStripX/CaptionStripY, and this
    // method redraws only that strip.
    if (!SelectTroop(troop)) return;
    GameContext& g = *ctx_;
    auto& t = g.Troops();
    // Only troops with flag 4000 set are captioned. Further down, the flag is cleared when the
    // local player may not see the troop.
    if (!TroopIsShown(t) || !t.TestFlag4000()) return;
    const std::uint8_t p = LocalPlayer();
    const std::uint8_t country = t.GetCountry();
    // Allies of the local player get their country colour. For other troops, bit 4+p of the
    // visibility mask reveals the country, while bit p alone shows the troop as unknown (colour
    // 4). For example, player 1 with mask 0x0002 gets colour 4, and with mask 0x0020 gets the
    // country colour.
    int colour = -1;
    if (p < rules::kCountryCount && rules::AreCountriesAllied(g.Tables(), country, p)) {
        colour = country;
    } else if (p < rules::kCountryCount) {
        const std::uint16_t seen = t.GetVisibilityMask();
        if (seen & (1u << (4 + p))) colour = country;
        else if (seen & (1u << p)) colour = 4;
    }
    // A player index at or above kCountryCount never receives a colour, so a spectator also ends
    // here and the troop's flag is cleared.
    if (colour < 0 || colour > 4) {
        // Nobody may follow a troop they cannot see (a spectator never sees captions).
        t.ClearFlag4000();
        return;
    }
    if (!EnsureCaptions() || !captions_->HasBits()) return;
    const int left = CaptionStripX(troop);
    const int top = CaptionStripY(troop);
    // The strip is cleared to palette index 0 before drawing. Text is drawn transparently, so old
    // pixels would otherwise show through.
    FillBox(captions_.get(), left, top, left + 179, top + 99, ui::PaletteIndex(0));
    // The canvas is offset to the strip, so the text coordinates below are relative to the strip's
    // top-left corner and clipped to its 180 x 100 box.
    ui::Canvas dc(captions_->GetBitmapHandle(), ui::Point{left, top}, ui::Rect{left, top, left + 180, top + 100});
    if (!dc.IsValid()) return;
    const ui::Font font = fw::CreateJapaneseFont(12, 1, 1);
    const ui::Font oldFont = dc.SelectFont(font);
    dc.SetBkMode(ui::TRANSPARENT);
    const ui::ColorRef c = kCaptionColours[colour];
    const int mode = captionMode_;
    // A troop of unknown country gets placeholder text in its mode's layout, and none of its
    // records are read.
    if (colour == 4) {
        if (mode == 1 || mode == 3) {
            CaptionText(dc, 0, 0, "UNKNOWN", c);
        } else if (mode == 2) {
            CaptionText(dc, 0, 0, "UNKNOWN", c);
            CaptionText(dc, 0, 12, "燃料    UNKNOWN", c);
            CaptionText(dc, 0, 24, "被害率  UNKNOWN", c);
        } else if (mode == 4) {
            CaptionText(dc, 0, 0, "最終目的座標  不明", c);
            CaptionText(dc, 0, 16, "到着予定時刻  不明", c);
        }
        dc.SelectFont(oldFont);
        return;
    }
    switch (mode) {
        case 1:
            // Troop names are drawn as Shift JIS, while the fixed labels are UTF-8 literals.
            CaptionText(dc, 0, 0, t.GetName(), c, ui::TextEncoding::ShiftJis);
            break;
        case 2: {
            CaptionText(dc, 0, 0, t.GetName(), c, ui::TextEncoding::ShiftJis);
            CaptionText(dc, 0, 12, "燃料", c);
            // The full bar value is the minimum pack fuel over the troop's members, and the
            // current value is the minimum member fuel. When the full value is zero, text replaces
            // the bar.
            const std::int64_t fullFuel = rules::GetMinMemberPackFuel(t);
            const std::int64_t fuel = rules::GetMinMemberFuel(t);
            // The old font is selected around the bar fill, which writes into the DIB rather than
            // through the canvas. The caption font is then selected again before the next text.
            dc.SelectFont(oldFont);
            if (fullFuel == 0) {
                dc.SelectFont(font);
                CaptionText(dc, 40, 12, "なし", c);
            } else {
                FillBox(captions_.get(), left + 40, top + 16, left + 90, top + 19, kBarRemaining);
                if (fuel != fullFuel) {
                    FillBox(captions_.get(), left + CaptionBarEnd(fuel, fullFuel), top + 16, left + 90, top + 19, kBarSpent);
                }
                dc.SelectFont(font);
            }
            CaptionText(dc, 0, 24, "被害率", c);
            // The troop is reselected before each helper call, so each total is read from this
            // troop.
            SelectTroop(troop);
            const std::int64_t fullDurability = rules::GetTotalDurability(t);
            SelectTroop(troop);
            const std::int64_t durability = rules::GetTotalMemberDurability(t);
            FillBox(captions_.get(), left + 40, top + 28, left + 90, top + 31, kBarRemaining);
            // The spent part is drawn only when both totals are nonzero and differ. If either is
            // zero or they are equal, the whole bar stays in the remaining colour.
            if (fullDurability != durability && fullDurability != 0 && durability != 0) {
                FillBox(captions_.get(), left + CaptionBarEnd(durability, fullDurability), top + 28,
                        left + 90, top + 31, kBarSpent);
            }
            break;
        }
        case 3: {
            // Mode 3 draws one 16-pixel line per formation slot. Formation numbers above 3 draw
            // nothing.
            const int formation = t.GetCurrentFormation();
            if (formation > 3) break;
            for (int slot = 0; slot < rules::kFormationSlotCount; ++slot) {
                SelectTroop(troop);
                const std::uint8_t member = t.GetFormationMember(formation, slot);
                // A slot whose member index is out of range, or whose unit is negative, is skipped
                // and leaves an empty line at its y.
                if (member >= rules::kTroopMemberCount) continue;
                const std::int16_t unit = t.GetRecord()->Member(member).Unit();
                if (unit < 0) continue;
                const int strength = t.GetRecord()->Member(member).Strength();
                const int durability = t.GetRecord()->Member(member).Durability();
                const int y = 16 * slot;
                if (!g.Units().Select(unit)) continue;
                const int kind = g.Units().GetUnitKind();
                const std::string first = g.Units().GetNameFirstWord();
                dc.SelectFont(oldFont);
                // Read until it is found: the program directory may be set after the view.
                if (!categorySheet_ || !categorySheet_->HasBits())
                    categorySheet_ = std::make_unique<fw::Dib>("mapcatey.bmp");
                // Each line holds the icon at x 0, the unit's first name word at x 20, and
                // strength and durability at x 68.
                DrawCategoryIcon(t, captions_.get(), *categorySheet_, kind, left, top + y, colour);
                dc.SelectFont(font);
                CaptionText(dc, 20, y, first, c, ui::TextEncoding::ShiftJis);
                char line[64];
                std::snprintf(line, sizeof line, "%2d機 耐%3d", strength, durability);
                CaptionText(dc, 68, y, line, c);
            }
            break;
        }
        case 4: {
            // The order value holds the travel minutes stored by TraceTroopRoute; zero means no
            // route.
            const std::int32_t travel = t.GetOrderValue();
            if (travel == 0) {
                CaptionText(dc, 0, 0, "最終目的座標  なし", c);
                CaptionText(dc, 0, 16, "到着予定時刻  不明", c);
                break;
            }
            // Arrival is the order time plus the travel minutes, split into days of 1440 minutes.
            // For example, 3000 gives 2 days, then (3000 - 2880) / 60 = 2 hours and 0 minutes.
            const std::int64_t arrival = static_cast<std::int64_t>(travel) + t.GetOrderTime();
            const std::int64_t days = arrival / 1440;
            const std::int64_t hours = (arrival - 1440 * days) / 60;
            const std::int64_t minutes = (arrival - 1440 * days - 60 * hours) % 60;
            // The destination packs x in the low byte and y in the high byte.
            const std::uint16_t dest = t.GetDestination();
            char line[96];
            std::snprintf(line, sizeof line, "最終目的座標(%2d,%2d)", dest & 0xFF, dest >> 8);
            CaptionText(dc, 0, 0, line, c);
            std::snprintf(line, sizeof line, "到着時刻 %3lld日%2lld時%2lld分", static_cast<long long>(days),
                          static_cast<long long>(hours), static_cast<long long>(minutes));
            CaptionText(dc, 0, 16, line, c);
            break;
        }
        default:
            break;
    }
    dc.SelectFont(oldFont);
}

// Converts the box's far corner, plus one hex, to a hex position. Past the last visible column,
// the bend moves half a hex left and bit 1 is set; otherwise it moves half a hex right. Past the
// last visible row, it moves up by the height but at most 20 pixels and bit 2 is set; otherwise it
// moves down by the full height.
int HexMapView::PlaceCaptionBox(int& x, int& y, int width, int height) const {
    std::int16_t probe[2] = {static_cast<std::int16_t>(x + hexW_ + width),
                             static_cast<std::int16_t>(y + hexH_ + height)};
    PixelToHex(probe);
    int code = 0;
    if (probe[0] > visibleCols_ - 1) {
        x -= hexW_ / 2;
        code |= 1;
    } else {
        x += hexW_ / 2;
    }
    if (probe[1] > visibleRows_ - 1) {
        y -= height > 20 ? 20 : height;
        code |= 2;
    } else {
        y += height;
    }
    return code;
}

void HexMapView::DrawCaptionOverlay() {
    GameContext& g = *ctx_;
    const std::uint8_t p = LocalPlayer();
    // A spectator has no country: nothing to index by.
    if (p > 3 || !g.Countries().Select(p) || g.Countries().GetState() == sim::kCountryFallen) return;
    if (!back_ || !EnsureCaptions() || !captions_->HasBits()) return;
    int ox = 0, oy = 0;
    // The view's origin pixel is subtracted so that hex pixels become back-buffer coordinates.
    OriginPixel(&ox, &oy);
    auto& t = g.Troops();
    for (std::uint16_t troop = 0; troop < rules::kTroopTableLimit; ++troop) {
        if (!SelectTroop(troop) || !TroopIsShown(t) || !t.TestFlag4000()) continue;
        const std::uint16_t hex = t.GetHexValue();
        const int hx = hex & 0xFF, hy = hex >> 8;
        // Only troops inside the visible columns and rows from the current origin are drawn.
        if (hx < OriginCol() || hx > OriginCol() + visibleCols_ - 1 || hy < OriginRow() ||
            hy > OriginRow() + visibleRows_ - 1)
            continue;
        if (!g.SelectHexInfoXY(hx, hy)) continue;
        std::int16_t px[2] = {static_cast<std::int16_t>(hx), static_cast<std::int16_t>(hy)};
        if (HexToPixel(px) == 0x00FF00FF) continue;
        const std::uint8_t country = t.GetCountry();
        int colour = -1;
        // The colour rules match DrawCaption, but a non-allied troop also needs the player's bit
        // in the hex flags. Unlike DrawCaption, a troop that fails here is skipped without
        // clearing its flag.
        if (rules::AreCountriesAllied(g.Tables(), country, p)) {
            colour = country;
        } else {
            if (!(g.GetHexFlags() & (1u << p))) continue;
            const std::uint16_t seen = t.GetVisibilityMask();
            if (seen & (1u << (4 + p))) colour = country;
            else if (seen & (1u << p)) colour = 4;
            else continue;
        }
        if (colour < 0 || colour > 4) continue;
        // (cx, cy) is the centre of the troop's hex in back-buffer pixels, where the leader line
        // starts.
        const int cx = hexW_ / 2 + px[0] - ox;
        const int cy = hexH_ / 2 + px[1] - oy;
        int w = 0, h = 0;
        const int nameLength = static_cast<int>(std::strlen(t.GetName()));
        // The box width is 8 pixels per name byte. Mode 2 adds 30 pixels for the bars; mode 3 is a
        // fixed 128 x 100, and the other modes are 144 x 36.
        switch (captionMode_) {
            case 1:
                w = 8 * nameLength;
                h = 12;
                break;
            case 2:
                w = 8 * nameLength + 30;
                h = 36;
                break;
            case 3:
                w = 128;
                h = 100;
                break;
            default:
                w = 144;
                h = 36;
                break;
        }
        int bx = cx, by = cy;
        const int code = PlaceCaptionBox(bx, by, w, h);
        const ui::ColorRef c = kCaptionColours[colour];
        // The first line runs from the hex centre to the bend. The second is a horizontal
        // underline as wide as the box, running left when bit 1 is set.
        fw::DrawLineOnDib(ui::Hwnd{}, back_.get(), cx, cy, bx, by, ui::PS_SOLID, 0, c);
        fw::DrawLineOnDib(ui::Hwnd{}, back_.get(), bx, by, (code & 1) ? bx - w : bx + w, by, ui::PS_SOLID, 0, c);
        int sx = 0, sy = 0;
        // The strip is placed so that its bottom sits on the underline. In mode 3 the strip's left
        // edge is aligned to the full 128-pixel box.
        if (captionMode_ == 3) {
            sx = (code & 1) ? bx - 128 : bx;
            sy = by - 100;
        } else {
            sx = (code & 1) ? bx - w + 8 : bx + 8;
            sy = by - h;
        }
        fw::HvDIBitBlt(back_.get(), sx, sy, 180, 100, captions_.get(), CaptionStripX(troop), CaptionStripY(troop), 0);
    }
}

// A countryFilter of 6 takes troops of every country. Only troops with the selection or map mark
// are routed, and each gets a mode 2 trace and a caption. The mode 1 lines are added only when the
// troop's altitude bit is in classMask.
void HexMapView::BuildRoutes(std::uint8_t countryFilter, int classMask) {
    auto& t = ctx_->Troops();
    for (std::uint16_t troop = 0; troop < rules::kTroopTableLimit; ++troop) {
        if (!SelectTroop(troop) || !t.GetRecord()->IsUsed()) continue;
        if (countryFilter != 6 && t.GetCountry() != countryFilter) continue;
        const std::uint16_t flags = t.GetStateFlags();
        if (!(flags & (rules::kTroopSelectionMark | rules::kTroopMapMark))) continue;
        const int altitude = t.GetTroopAltitudeClass();
        // Altitude classes 1-5 map to mask bits 0-4, so class 3 needs the value 4. Any other class
        // maps to 0, so no mode 1 lines are drawn for it.
        const int bit = (altitude >= 1 && altitude <= 5) ? 1 << (altitude - 1) : 0;
        BuildTroopRoute(troop, 2);
        DrawCaption(troop);
        if (classMask & bit) {
            BuildTroopRoute(troop, 1);
            SelectTroop(troop);
            if (t.TestFlag4000()) DrawCaption(troop);
        }
    }
}

// Collects up to four waypoints, skipping those with x 255, and ends the list with the
// destination. For example, if only waypoints 0 and 2 are set, the points are w0, w2 and dest, and
// count is 2 legs.
int HexMapView::BuildTroopRoute(std::uint16_t troop, int mode) {
    if (!SelectTroop(troop)) return 0;
    auto& t = ctx_->Troops();
    const std::uint16_t dest = t.GetDestination();
    const std::uint16_t hex = t.GetHexValue();
    // No route is traced without both a destination and a current hex.
    if (dest == rules::kNoHex || hex == rules::kNoHex) return 0;
    std::uint8_t points[5][2];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint16_t w = t.GetWaypoint(i);
        if ((w & 0xFF) == 255) continue;
        points[count][0] = static_cast<std::uint8_t>(w & 0xFF);
        points[count][1] = static_cast<std::uint8_t>(w >> 8);
        ++count;
    }
    points[count][0] = static_cast<std::uint8_t>(dest & 0xFF);
    points[count][1] = static_cast<std::uint8_t>(dest >> 8);
    return TraceTroopRoute(troop, points, count, mode, 0);
}

int HexMapView::TraceTroopRoute(std::uint16_t troop, const std::uint8_t (*points)[2], int count,
                                int mode, int firstLeg) {
    GameContext& g = *ctx_;
    if (!SelectTroop(troop)) return 0;
    auto& t = g.Troops();
    std::vector<rules::RouteStep> steps(8192 / sizeof(rules::RouteStep));
    // The order value is zeroed first, so it ends up holding only this trace's total.
    t.SetOrderValue(0);
    const std::uint16_t current = t.GetHexValue();
    const int leg = t.GetOrderPhase();
    const std::uint8_t country = t.GetCountry();
    const int altitude = t.GetTroopAltitudeClass();
    std::uint8_t costs[rules::kMoveCostClasses];
    for (int c = 0; c < rules::kMoveCostClasses; ++c) costs[c] = t.GetRecord()->MoveCost(c);
    // Altitude class 3 reads terrain class mode 1 for move costs; every other class uses mode 0.
    const int terrainMode = altitude == 3 ? 1 : 0;
    std::int32_t total = 0;
    // Route bits go into the high byte of the country word (shift 8) until a leg start or route
    // hex equals the troop's current hex. From then on they go into the low byte, so the part of
    // the path before the troop is stored apart from the rest.
    int shift = 8;
    // Adds the move cost of the hex's terrain class. It counts only when tracing starts at leg 0,
    // and classes outside the cost table add nothing.
    auto addTime = [&](int x, int y) {
        if (firstLeg != 0 || !g.SelectHexInfoXY(x, y)) return;
        const std::uint8_t cls = g.GetHexTerrainClass(terrainMode);
        if (cls < rules::kMoveCostClasses) total += costs[cls];
    };
    rules::ContextRouteSearch search(g, rules::RouteInstance::Map);
    for (int k = firstLeg; k < count; ++k) {
        const int ax = points[k][0], ay = points[k][1];
        const int bx = points[k + 1][0], by = points[k + 1][1];
        // A leg with any coordinate off the map is skipped entirely.
        if (ax >= rules::kMapSize || ay >= rules::kMapSize || bx >= rules::kMapSize || by >= rules::kMapSize) continue;
        search->ComputeArea(g, troop, ax, ay, nullptr, 0);
        if (rules::MakeHexPosition(ax, ay) == current) shift = 0;
        if (!g.SelectHexInfoXY(ax, ay)) continue;
        // In mode 0, the start of every leg after the first, from the troop's order phase on, gets
        // mark bit 2.
        if (k > 0 && mode == 0) {
            if (k >= leg) g.SetHexMarkBits(2);
        }
        // Only mode 2 gets here in practice. Each leg start gets a waypoint marker and hex value 3
        // set to 1, and the hex is reselected after drawing.
        if (k == 0 || mode != 0) {
            if (mode == 2) {
                DrawWaypointMarker(Pack32(ax, ay));
                g.SelectHexInfoXY(ax, ay);
                g.SetHexValue3(1);
            }
        }
        const int n = search->TraceRoute(steps, bx, by);
        if (n <= 0) continue;
        // Mode 2 only sums travel time along the steps and writes no route lines.
        if (mode == 2) {
            int x = ax, y = ay;
            for (int s = 0; s < n; ++s) {
                x += steps[s].dx;
                y += steps[s].dy;
                addTime(x, y);
            }
            continue;
        }
        // The hexes of the leg: its start and the hexes entered by all steps but the last (the
        // leg's last hex is the next leg's first). Each of them costs its minutes.
        std::vector<std::pair<int, int>> hexes;
        hexes.emplace_back(ax, ay);
        int x = ax, y = ay;
        for (int s = 0; s < n; ++s) {
            x += steps[s].dx;
            y += steps[s].dy;
            hexes.emplace_back(x, y);
        }
        // Each hex gets bits for the 1-based directions to its previous and next hexes. For
        // example, directions 2 and 5 give 0x12, which becomes 0x1200 before the current hex. The
        // bits are ORed into the country's word, so the lines of several troops combine.
        for (std::size_t i = 0; i + 1 < hexes.size(); ++i) {
            const auto [hx, hy] = hexes[i];
            addTime(hx, hy);
            if (rules::MakeHexPosition(hx, hy) == current) shift = 0;
            const std::uint32_t here = Pack32(hx, hy);
            int dirPrev = 0;
            if (i > 0) dirPrev = GetNeighbourDirection(here, Pack32(hexes[i - 1].first, hexes[i - 1].second));
            const int dirNext = GetNeighbourDirection(here, Pack32(hexes[i + 1].first, hexes[i + 1].second));
            std::uint16_t bits = 0;
            if (dirPrev) bits |= 1u << (dirPrev - 1);
            if (dirNext) bits |= 1u << (dirNext - 1);
            if (bits != 0 && country < rules::kCountryCount && g.SelectHexInfoXY(hx, hy)) {
                g.OrHexCountryWord(country, static_cast<std::uint16_t>(bits << shift));
            }
        }
    }
    // The troop is reselected before storing the total minutes, clamped to 0..0xFFFF.
    SelectTroop(troop);
    t.SetOrderValue(static_cast<std::uint16_t>(std::clamp<std::int32_t>(total, 0, 0xFFFF)));
    // The last point is the destination: mode 0 gives it mark bit 2, and mode 2 gives it a
    // waypoint marker and hex value 3.
    const int lx = points[count][0], ly = points[count][1];
    if (lx < rules::kMapSize && ly < rules::kMapSize && g.SelectHexInfoXY(lx, ly)) {
        if (mode == 0) {
            g.SetHexMarkBits(2);
        } else if (mode == 2) {
            DrawWaypointMarker(Pack32(lx, ly));
            g.SelectHexInfoXY(lx, ly);
            g.SetHexValue3(1);
        }
    }
    return 1;
}

}  // namespace zv::mapview
