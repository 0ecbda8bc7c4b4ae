/*
 * Copies cells of the game's sheet bitmaps into Dibs, describes the hex under the map cursor and
 * runs a three-page picture dialog. Each drawer gets its sheet through Picture, which uses the
 * caller's DibFiles when one is given and otherwise loads a one-shot Dib into a local optional
 * that is freed at return; CopyCell then blits the cell with key 0. The cursor helpers build a
 * fresh GameContext from the shell tables on every call and select the hex from the packed cursor
 * position. They then read its land, river, road, site and troop. Text results are kept in strings
 * of the shell world, so a returned pointer lasts until the next call. The dialog composes pages
 * into a work Dib, moving one step per left click, and paints that Dib on WM_PAINT.
 */
#include "shell/PictureHelpers.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "platform/core/Files.h"
#include "platform/core/Sjis.h"
#include "platform/ui/CanvasConstants.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/Window.h"
#include "rules/context/GameContext.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/MapRecords.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "shell/Palettes.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellWorld.h"
#include "shell/WindowRegistry.h"

namespace zv::shell {

namespace {

// A picture file: from the window's kept pictures when it gives them, else read into `once`.
fw::Dib* Picture(const char* file, fw::DibFiles* pictures, std::optional<fw::Dib>& once) {
    // With a cache the Dib belongs to the cache; otherwise it lives in the caller's optional and
    // must not be used after that optional is gone.
    if (pictures != nullptr) return pictures->Get(file);
    return &once.emplace(file);
}

// Copies one keyed cell of a picture file.
int CopyCell(fw::Dib* dst, const char* file, int x, int y, int w, int h, int sx, int sy,
             fw::DibFiles* pictures = nullptr) {
    // The result is 1 whether or not anything was drawn, so a null destination or a missing file
    // cannot be told apart from success.
    if (dst == nullptr) return 1;
    std::optional<fw::Dib> once;
    // The last argument 0 is the colour key, so pixels of index 0 are left out.
    fw::HvDIBitBlt(dst, x, y, w, h, Picture(file, pictures, once), sx, sy, 0);
    return 1;
}

// The live context, selected on the cursor hex; null when there is no hex.
std::unique_ptr<rules::GameContext> ContextOnCursor() {
    // Without installed tables there is no hex, so every cursor helper reports "nothing" through
    // this null.
    if (GetShellTables() == nullptr) return nullptr;
    // The cursor packs x into the low word and y into the high word; with no map window it is
    // kNoCursorHex, (255, 255).
    const uint32_t pos = GetCursorHex();
    const int x = ui::LoWord(pos);
    const int y = ui::HiWord(pos);
    auto ctx = std::make_unique<rules::GameContext>(*GetShellTables());
    // The context is owned by the returned pointer and dies with the caller's local, so no
    // selection outlives one call.
    if (!ctx->SelectHexInfoXY(x, y)) return nullptr;
    return ctx;
}

}  // namespace

// The window is kept in the current shell world and is not checked in any way.
void SetInfoPictureGlobal(ui::Hwnd window) { CurrentShellWorld().infoWindow = window; }
ui::Hwnd GetInfoPictureGlobal() { return CurrentShellWorld().infoWindow; }

int LoadUnitPicture(fw::Dib* dst, int picture, int /*unused*/, int x, int y, int sizeFlag,
                    int halfFlag, int slotWidth, fw::DibFiles* pictures) {
    char name[32];
    // Picture 7 gives "unit007.bmp" when sizeFlag is 1 and "unit007s.bmp" for any other value;
    // %03d only pads, so 1234 gives "unit1234.bmp".
    std::snprintf(name, sizeof name, sizeFlag == 1 ? "unit%03d.bmp" : "unit%03ds.bmp", picture);
    const std::string folder = std::string(fw::GetProgramDirectory()) + "\\unit\\";
    std::string path = folder + name;
    // The fallback is always the large "unit001.bmp", even when the small file was asked for.
    if (!core::FileExists(path)) path = folder + "unit001.bmp";
    std::optional<fw::Dib> once;
    fw::Dib& pic = *Picture(path.c_str(), pictures, once);
    // The sheet is read even for a null destination, and the call still returns 1.
    if (dst == nullptr || !pic.HasBits()) return 1;
    // Worked example: a 96-wide sheet gives half 48, and halfFlag 1 takes columns 0-47, otherwise
    // 48-95. With slotWidth 32 the source moves in by 8 and width becomes 32; with slotWidth 64, x
    // moves right by 8 and width stays 48.
    const int half = pic.GetWidth() / 2;
    int sx = halfFlag == 1 ? 0 : half;
    int width = half;
    if (slotWidth != 0) {
        if (half > slotWidth) {
            sx += (half - slotWidth) / 2;
            width = slotWidth;
        } else {
            x += (slotWidth - half) / 2;
        }
    }
    fw::HvDIBitBlt(dst, x, y, width, pic.GetHeight(), &pic, sx, 0, 0);
    return 1;
}

namespace {
// The category cell of a unit kind: (graphic index x 16, (country + 1) x 16 for 0-3, else 0).
bool CategoryCell(int unitKind, int country, int* sx, int* sy) {
    // A negative kind, a kind the cursor cannot select or missing tables all give false, which the
    // callers return as 0.
    if (GetShellTables() == nullptr || unitKind < 0) return false;
    rules::UnitKindCursor kinds(*GetShellTables());
    if (!kinds.Select(unitKind)) return false;
    *sx = kinds.GetGraphicIndex() * 16;
    *sy = country >= 0 && country <= 3 ? (country + 1) * 16 : 0;
    return true;
}
}  // namespace

int DrawCategoryIconOnDib(fw::Dib* dst, int unitKind, int x, int y, int country) {
    int sx = 0, sy = 0;
    // From here on the result is 1, even when nothing could be drawn. Example: graphic index 3 and
    // country 2 give the cell at (48, 48).
    if (!CategoryCell(unitKind, country, &sx, &sy)) return 0;
    return CopyCell(dst, "mapcatey.bmp", x, y, 16, 16, sx, sy);
}

int DrawCategoryIconDC(ui::Canvas* dc, int unitKind, int x, int y, int country,
                       fw::DibFiles* pictures) {
    int sx = 0, sy = 0;
    if (!CategoryCell(unitKind, country, &sx, &sy)) return 0;
    std::optional<fw::Dib> once;
    // This reads "category.bmp", not "mapcatey.bmp", and copies with SRCCOPY, so index 0 is not
    // transparent here.
    fw::Dib* picture = Picture("category.bmp", pictures, once);
    // A null canvas or a sheet without bits draws nothing but still returns 1.
    if (dc == nullptr || !picture->HasBits()) return 1;
    const ui::Canvas src = fw::CanvasOnDib(picture);
    dc->BitBlt(x, y, 16, 16, src, sx, sy, ui::SRCCOPY);
    return 1;
}

int DrawGunIcon(int x, int y, fw::Dib* dst, int column, int row) {
    // Column 2 and row 1 take the source cell at (64, 32).
    return CopyCell(dst, "Unit_gun.bmp", x, y, 32, 32, column * 32, row * 32);
}

int DrawUnitBigPicture(int x, int y, fw::Dib* dst, int country, int row, fw::DibFiles* pictures) {
    // Each country owns 192 pixels, six 32-wide columns, and this always takes the first of them.
    // Country 2 and row 3 give (384, 96).
    return CopyCell(dst, "Unt_big.bmp", x, y, 32, 32, country * 192, row * 32, pictures);
}

int LoadGunStripBitmap(int x, int y, fw::Dib* dst, int index) {
    // Only the row moves: index 5 reads (0, 80).
    return CopyCell(dst, "unt_guns.bmp", x, y, 16, 16, 0, index * 16);
}

int DrawSkillIcons(int x, int y, fw::Dib* dst, uint32_t mask, fw::DibFiles* pictures) {
    // The range 1-1024 makes the lowest set bit 0-10, and the scan ends because the mask is
    // non-zero. Mask 12 gives bit 2 and source x 96. Mask 1025 is refused even though bit 0 is
    // set.
    if (mask == 0 || mask > 1024) return 0;
    int bit = 0;
    while (!(mask & (1u << bit))) ++bit;
    return CopyCell(dst, "skill.bmp", x, y, 48, 16, bit * 48, 0, pictures);
}

int DrawUnitOrgIcon(int x, int y, fw::Dib* dst, int country, int row) {
    // Each country owns 96 pixels, six 16-wide cells; country 1 and row 2 give (96, 32).
    return CopyCell(dst, "UntmdOrg.bmp", x, y, 16, 16, country * 96, row * 16);
}

int DrawUnitMiddleIcon(int x, int y, fw::Dib* dst, int country, int row) {
    return CopyCell(dst, "Unt_midl.bmp", x, y, 16, 16, country * 96, row * 16);
}

int DrawInfoBackPart(fw::Dib* dst, int kind, int x, int y) {
    int bandY = 0, width = 0;
    // Bands are 60 pixels tall at y 0, 60, 120 and 180, and kinds 8 and 15 share the band at 120.
    switch (kind) {
        case 1: bandY = 180, width = 256; break;
        case 2: bandY = 60, width = 110; break;
        case 4: bandY = 0, width = 94; break;
        case 8:
        case 15: bandY = 120, width = 64; break;
        default: return 0;
    }
    // The path is built from the program directory, unlike the bare names of the other sheets.
    const std::string path = std::string(fw::GetProgramDirectory()) + "\\infoback.bmp";
    return CopyCell(dst, path.c_str(), x, y, width, 60, 0, bandY);
}

int LoadHexBitmaps(ui::Hwnd window, fw::Dib* dst, int x, int y, int landKind, int variant,
                   fw::DibFiles* pictures) {
    if (GetShellTables() == nullptr || landKind < 0) return 0;
    rules::LandKindCursor kinds(*GetShellTables());
    if (!kinds.Select(landKind)) return 0;
    // Both strips are built again on every call, even when the sheets come from the cache.
    std::optional<fw::Dib> hexOnce, lineOnce;
    fw::Dib& hexBig = *Picture("hexBig.bmp", pictures, hexOnce);
    fw::Dib& lineBig = *Picture("lineBig.bmp", pictures, lineOnce);
    // Strip A has 29 cells: 0-18 come from hexBig row 0 and 19-26 from row 96. Cells 27 and 28 are
    // hexBig's first cell with lineBig's cells at (608, 64) and (608, 96) keyed over it. Strip B
    // has 30 cells: 0-17 from row 32, 18-23 from row 64 and 24-29 from row 0 at columns 13-18.
    auto stripA = fw::Dib::CreateBlank(window, 928, 32, GetPaletteTableC());
    auto stripB = fw::Dib::CreateBlank(window, 960, 32, GetPaletteTableC());
    fw::HvDIBitBltOpaque(stripA.get(), 0, 0, 608, 32, &hexBig, 0, 0);
    fw::HvDIBitBltOpaque(stripA.get(), 608, 0, 256, 32, &hexBig, 0, 96);
    fw::HvDIBitBltOpaque(stripA.get(), 864, 0, 32, 32, &hexBig, 0, 0);
    fw::HvDIBitBlt(stripA.get(), 864, 0, 32, 32, &lineBig, 608, 64, 0);
    fw::HvDIBitBltOpaque(stripA.get(), 896, 0, 32, 32, &hexBig, 0, 0);
    fw::HvDIBitBlt(stripA.get(), 896, 0, 32, 32, &lineBig, 608, 96, 0);
    fw::HvDIBitBltOpaque(stripB.get(), 0, 0, 576, 32, &hexBig, 0, 32);
    fw::HvDIBitBltOpaque(stripB.get(), 576, 0, 192, 32, &hexBig, 0, 64);
    fw::HvDIBitBltOpaque(stripB.get(), 768, 0, 192, 32, &hexBig, 416, 0);
    // Sites take column (landKind − 15) + 6 × variant of strip B: land kind 17 with variant 2
    // gives column 14, at source x 448. Variant 4 with kind 20 reaches 29, the last cell.
    if (landKind >= 15 && landKind <= 20) {
        fw::HvDIBitBlt(dst, x, y, 32, 32, stripB.get(), (landKind - 15 + 6 * variant) * 32, 0, 0);
        return 1;
    }
    int g = kinds.GetGraphicNumber();
    // Road and river use the two composited cells 27 and 28 of strip A instead of their table
    // numbers.
    if (landKind == 13) g = 27;
    if (landKind == 14) g = 28;
    // The snow tiles lie at 19-26 of the strip, two places before their graphic numbers 21-28
    // (27 and 28 are the road and the river).
    if (landKind != 13 && landKind != 14 && g >= 21 && g <= 28) g -= 2;
    fw::HvDIBitBlt(dst, x, y, 32, 32, stripA.get(), g * 32, 0, 0);
    return 1;
}

// ---- cursor hex -------------------------------------------------------------------------------

void SetCursorHex(int x, int y) {
    // Both values are cut to 16 bits, so x = -1 is stored as 0xFFFF.
    CurrentShellWorld().cursorHex = uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

uint32_t GetCursorHex() {
    // The stored value is kept while no map window exists but is not reported then.
    if (!GetWindowOfKind(WindowKind::MapWnd)) return kNoCursorHex;
    return CurrentShellWorld().cursorHex;
}

int DrawCursorHexPicture(int x, int y, fw::Dib* dst) {
    auto ctx = ContextOnCursor();
    if (!ctx) return 0;
    rules::HexCursor& hex = ctx->Hexes();
    // Land kinds are columns of row 0; rivers sit in row 48 and roads in row 32 of "lineMidl.bmp",
    // drawn keyed over the land.
    CopyCell(dst, "hexMidl.bmp", x, y, 16, 16, hex.GetLandKind() * 16, 0);
    if (hex.GetRiver() != rules::kNoRiver)
        CopyCell(dst, "lineMidl.bmp", x, y, 16, 16, hex.GetRiver() * 16, 48);
    if (hex.GetRoad() != rules::kNoRoad)
        CopyCell(dst, "lineMidl.bmp", x, y, 16, 16, hex.GetRoad() * 16, 32);
    const uint16_t site = ctx->GetHexSiteIndex();
    if (site != rules::kNoSiteIndex && ctx->Sites().Select(site)) {
        const int o = ctx->Sites().GetOwner();
        const int k = ctx->Sites().GetKind();
        // The hex sheet keeps the sites where the map drawing engine reads them: countries 0-2
        // in row 1 at 6 x owner + kind, country 3 in row 2, neutral sites in row 0 from 13.
        int sx = 0, sy = 0;
        // Owner 1 with kind 2 gives (128, 16); a neutral site of kind 2 gives (240, 0).
        if (o >= 0 && o <= 2) {
            sx = o * 96 + k * 16, sy = 16;
        } else if (o == 3) {
            sx = k * 16, sy = 32;
        } else {
            sx = (13 + k) * 16, sy = 0;
        }
        CopyCell(dst, "hexMidl.bmp", x, y, 16, 16, sx, sy);
    }
    return 1;
}

namespace {
const std::string& Nashi() {
    // The text is converted once, on first use, and shared by both text functions.
    static const std::string kText = core::Utf8ToSjis("なし");
    return kText;
}
}  // namespace

const char* GetCursorHexTerrainText() {
    // The result lives in the shell world, so the pointer stays valid until this function runs
    // again on the same world.
    std::string& out = CurrentShellWorld().terrainText;
    auto ctx = ContextOnCursor();
    if (!ctx) {
        out = Nashi();
        return out.c_str();
    }
    rules::HexCursor& hex = ctx->Hexes();
    const uint16_t site = ctx->GetHexSiteIndex();
    rules::LandKindCursor kinds(*GetShellTables());
    // Precedence is site, then road, then river, then the hex's own land kind.
    if (site != rules::kNoSiteIndex && ctx->Sites().Select(site)) {
        // The site classes are land kinds 15-20, in the order of the site kinds.
        kinds.Select(15 + ctx->Sites().GetKind());
        out = kinds.GetName();
    } else if (hex.GetRoad() != rules::kNoRoad) {
        out = core::Utf8ToSjis("道路");
    } else if (hex.GetRiver() != rules::kNoRiver) {
        out = core::Utf8ToSjis("河");
    } else {
        kinds.Select(hex.GetLandKind());
        out = kinds.GetName();
    }
    return out.c_str();
}

int DrawCursorTroopPicture(int x, int y, fw::Dib* dst) {
    auto ctx = ContextOnCursor();
    if (!ctx) return 0;
    const uint16_t troop = ctx->GetHexTroopIndex();
    if (troop != rules::kNoTroopIndex && ctx->Troops().Select(troop)) {
        rules::TroopCursor& t = ctx->Troops();
        // Country 1 with command byte 2 gives column 8, at source x 256.
        const int column = t.GetCommandByte() + t.GetCountry() * 6;
        const int row = t.GetIcon();
        CopyCell(dst, "Unt_big.bmp", x, y, 32, 32, column * 32, row * 32);
    }
    return 1;
}

const char* GetTroopNameText() {
    std::string& out = CurrentShellWorld().troopNameText;
    // The default is set first, so a hex without a troop or with an unselectable one gives it too.
    out = Nashi();
    auto ctx = ContextOnCursor();
    if (!ctx) return out.c_str();
    const uint16_t troop = ctx->GetHexTroopIndex();
    if (troop != rules::kNoTroopIndex && ctx->Troops().Select(troop)) {
        out = ctx->Troops().GetName();
        // Names over 24 bytes are cut to the length SjisCutLength gives for 24 bytes.
        if (out.size() > 24) out.resize(core::SjisCutLength(out, 24));
    }
    return out.c_str();
}

// ---- picture dialog ---------------------------------------------------------------------------

void ComposePicturePage(fw::Dib* work, fw::Dib* clear, fw::Dib* const pages[3], int step) {
    if (work == nullptr) return;
    const int w = work->GetWidth();
    const int h = work->GetHeight();
    // Steps above 3 leave work unchanged, so later clicks keep showing the last page.
    switch (step) {
        case 0: fw::HvDIBitBltOpaque(work, 0, 0, w, h, clear, 0, 0); break;
        case 1: fw::HvDIBitBltOpaque(work, 0, 0, w, h, pages[0], 0, 0); break;
        case 2:
        case 3:
            fw::HvDIBitBltOpaque(work, 0, 0, w, h, clear, 0, 0);
            // The clear surface is laid down first, and then page 2 or 3 is copied over the full
            // work size.
            fw::HvDIBitBltOpaque(work, 0, 0, w, h, pages[step - 1], 0, 0);
            break;
        default: break;
    }
}

namespace {

// Three pages of pictures, a page further at each left click.
class PictureDialog final : public ui::DialogBase<PictureDialog, ShellWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        pages_[0] = std::make_unique<fw::Dib>("tyo\\pro01.bmp");
        pages_[1] = std::make_unique<fw::Dib>("tyo\\pro02.bmp");
        pages_[2] = std::make_unique<fw::Dib>("tyo\\pro03.bmp");
        // The work size comes from the first page, or 320 × 240 when it has no bits. Both surfaces
        // take table c of the dialog's own world.
        const int w = pages_[0]->HasBits() ? pages_[0]->GetWidth() : 320;
        const int h = pages_[0]->HasBits() ? pages_[0]->GetHeight() : 240;
        const ui::RgbQuad* table = Context().palettes.c.data();
        work_ = fw::Dib::CreateBlank(Handle(), w, h, table);
        clear_ = fw::Dib::CreateBlank(Handle(), w, h, table);
        fw::CenterWindowOnScreen(Handle(), w, h, 0);
        step_ = 0;
        return true;
    }
    void OnLButtonDown(ui::Point, uint32_t) override {
        fw::Dib* const pages[3] = {pages_[0].get(), pages_[1].get(), pages_[2].get()};
        // The page is composed for the current step before the step grows. Click 1 shows the clear
        // surface, clicks 2-4 show the pages and later clicks change nothing.
        ComposePicturePage(work_.get(), clear_.get(), pages, step_);
        ++step_;
        ui::InvalidateRect(Handle(), nullptr, false);
    }
    void OnRButtonDown(ui::Point, uint32_t) override { End(1); }
    void OnClose() override { End(1); }
    intptr_t OnMessage(uint32_t msg, ui::WParam, ui::LParam) override {
        switch (msg) {
            case ui::WM_PAINT:
                fw::PaintWindowFromBitmap(Handle(), work_.get());
                return 1;
            case ui::WM_ERASEBKGND:
                // Claiming the erase leaves the background alone, because the paint covers the
                // client area from work_.
                return 1;
            default:
                return 0;
        }
    }

    std::unique_ptr<fw::Dib> pages_[3];
    std::unique_ptr<fw::Dib> work_;
    std::unique_ptr<fw::Dib> clear_;
    // This counts left clicks since OnInit and selects the next page to compose.
    int step_ = 0;
};

}  // namespace

int ShowPictureDialog(ui::Hwnd parent) {
    // The dialog classes are registered before the dialog runs on the current shell world.
    RegisterShellDialogs();
    PictureDialog::Run(CurrentShellWorld(), parent, kPictureDialog);
    return 1;
}

}  // namespace zv::shell
