/*
 * Serves every scene of the screensaver through one SaverState: finding and loading pictures and
 * data blocks in the resource, shared and current folders, painting the title picture and text
 * into the 16-bit screen picture, placing a scene, and waiting. Scenes draw into s.screen.
 * PresentScreen sends only its changed area to the window, and PaintScreen converts an area for
 * the window's paint. Each wait presents the screen first, so drawing done inside one timer tick
 * shows step by step. A global pointer holds the running state between SetCurrentSaver calls.
 */
#include "saver/SaverCore.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/media/BitmapFile.h"
#include "framework/media/DrawSurface.h"
#include "platform/core/Ascii.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Window.h"
#include "saver/Sprites.h"

namespace zv::saver {

namespace {

// The running saver's state, set and cleared through SetCurrentSaver; nothing in this file creates
// or deletes it.
SaverState* g_saver = nullptr;

// Ten names per build, indexed by slot; slot 9 has no picture, and the two tables differ only at
// slot 8.
constexpr const char* kSaverPictures[10] = {"Q1TITLE",   "Q2TITLE",   "Q3TITLE",
                                            "Q3XTITLE",  "Q4TITLE",   "Q5TITLE",
                                            "Q5DXTITLE", "RTQTITLE",  "BR_TITLE", ""};
constexpr const char* kDemoPictures[10] = {"Q1TITLE",   "Q2TITLE",   "Q3TITLE",
                                           "Q3XTITLE",  "Q4TITLE",   "Q5TITLE",
                                           "Q5DXTITLE", "RTQTITLE",  "BRKTITLE", ""};

// A path that is not a regular file returns null before the loader is called; the width and height
// the loader reports are discarded.
std::unique_ptr<fw::Surface16> LoadPicture(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    int w = 0, h = 0;
    return fw::LoadBitmapToSurface(nullptr, path.c_str(), &w, &h);
}

// On any failure, including an empty file, *out is left as it was; it is replaced only by a
// non-empty read.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) return false;
    *out = std::move(data);
    return true;
}

}  // namespace

SaverState* CurrentSaver() {
    return g_saver;
}
void SetCurrentSaver(SaverState* s) {
    g_saver = s;
}

const char* TitlePictureName(SaverBuild build, int slot) {
    if (slot < 0 || slot > 9) return "";
    return build == SaverBuild::Saver ? kSaverPictures[slot] : kDemoPictures[slot];
}

const char* SaverDescription(SaverBuild build) {
    return build == SaverBuild::Saver ? "Zorvathスクリーンセーバ" : "Zorvathスクリーンセーバー";
}

int NextEnabledScene(const SaverSettings& settings, int n) {
    // One turn round the slots at most: with nothing enabled there is no scene.
    for (int tries = 0; tries <= kSlotCount; ++tries, ++n) {
        // With only slot 2 enabled and n = 7, the loop tries 7 and 8, wraps to 0, then tries 1 and
        // returns 2.
        if (n > 8 || n < 0) n = 0;
        if (settings.enabled[n] == 1) return n;
    }
    return -1;
}

int LoadBitmapResourceOrFile(SaverState& s, PictureSlot& slot, const std::string& name) {
    // The slot is emptied first, so a failed load leaves it null rather than holding the previous
    // picture.
    slot.reset();
    if (name.empty()) return 0;
    // NAME.bmp is tried in the resource folder and then the shared folder, but only when a
    // resource folder is set; last comes the name as given in the current directory. For "abc"
    // that is resourceDir/ABC.bmp, sharedDir/ABC.bmp, then ./abc.
    if (!s.env.resourceDir.empty()) {
        // Resource names compare without regard to case: the file is NAME.bmp in capitals.
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        slot = LoadPicture(s.env.resourceDir + "/" + upper + ".bmp");
        if (!slot && !s.env.sharedDir.empty())
            slot = LoadPicture(s.env.sharedDir + "/" + upper + ".bmp");
    }
    if (!slot) slot = LoadPicture((s.env.currentDir.empty() ? "." : s.env.currentDir) + "/" + name);
    return slot ? 1 : 0;
}

int PaintTitleBitmap(SaverState& s, int slot) {
    if (slot < 0 || slot > 9 || s.settings.title[slot] != 1) return 0;
    // A missing picture is reported once per name, and nothing is drawn.
    if (!LoadBitmapResourceOrFile(s, s.titlePicture, TitlePictureName(s.build, slot))) {
        ReportMissing(s, TitlePictureName(s.build, slot));
        return 0;
    }
    const fw::Surface16& p = *s.titlePicture;
    // The picture is centred on the client area: an 800 by 600 client and a 640 by 480 picture
    // give (80, 60). A larger picture gets a negative offset, and the screen's bounds are passed
    // as the clip.
    BltRop(*s.screen, (s.clientWidth - p.Width()) / 2, (s.clientHeight - p.Height()) / 2,
           p.Width(), p.Height(), p, 0, 0, Rop::Copy, s.screen->Bounds());
    // The picture is freed after each paint, so the title slot holds nothing between calls.
    s.titlePicture.reset();
    return 1;
}

void FillClientBlack(SaverState& s) {
    if (s.screen) s.screen->Fill(s.screen->Bounds(), 0);
}

void PlaceSceneRandomly(SaverState& s, int kind) {
    const int w = s.clientWidth, h = s.clientHeight;
    // A screen no larger than the scene leaves no room to move it: the range is empty, and
    // the scene sits at the edge (taking a value modulo 0 or less is refused).
    auto randomX = [&] { return w > kSceneWidth ? s.random.Mod(w - kSceneWidth) : 0; };
    auto centred = [&] {
        s.sceneX = w / 2 - kSceneWidth / 2;
        s.sceneY = h / 2 - kSceneHeight / 2;
    };
    const bool demo = s.build == SaverBuild::DemoSaver;
    // A 1024-wide client gives randomX a value from 0 to 383. Kinds 0 and 1 take their vertical
    // range from h - 120. The demo build centres kinds 2, 3, 4, 7 and 8, and kind 9 is centred in
    // both builds.
    switch (kind) {
        case 0:
        case 1:
            s.sceneX = randomX();
            s.sceneY = h > 120 ? s.random.Mod(h - 120) : 0;
            break;
        case 2: case 3: case 4: case 7: case 8:
            if (demo) {
                centred();
            } else {
                s.sceneX = randomX();
                s.sceneY = h > kSceneHeight ? s.random.Mod(h - kSceneHeight) : 0;
            }
            break;
        case 9:
            centred();
            break;
        default:
            s.sceneX = s.sceneY = kind;
            break;
    }
}

void ResetScenePlacement(SaverState& s) {
    s.sceneX = s.sceneY = 0;
}

void CreateSaverFont(SaverState& s) {
    ui::FontSpec spec;
    spec.height = 17;
    spec.faceName = "ＭＳ ゴシック";
    s.font = std::make_unique<ui::Font>(spec);
}

void DeleteSaverFont(SaverState& s) {
    s.font.reset();
}

void DrawSaverText(SaverState& s, const std::string& text, int x, int y, ui::ColorRef colour,
                   ui::ColorRef /*background: transparent mode draws none*/, int delayMs) {
    if (!s.screen) return;
    if (!s.font) CreateSaverFont(s);
    const uint16_t value = fw::ColorTo565(colour);
    // Each character is drawn without smoothing into a small two-colour picture, whose set
    // pixels take the text colour on the screen: the same pixels on every run.
    static const ui::RgbQuad kTwo[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    constexpr int kW = 48, kH = 40, kPad = 8;
    std::vector<uint8_t> cell(std::size_t(kW) * kH);
    // The cell is cleared each time and the character is drawn at (kPad, kPad), so glyph parts
    // left of or above the origin still land in it. Subtracting kPad puts the text origin at (cx,
    // y), and pixels off the screen are dropped.
    auto drawChar = [&](std::string_view ch, int cx) {
        std::fill(cell.begin(), cell.end(), 0);
        ui::IndexedSurface target;
        target.pixels = cell.data();
        target.width = kW;
        target.height = kH;
        target.stride = kW;
        target.bottomUp = false;
        target.palette = kTwo;
        target.paletteSize = 2;
        ui::Canvas dc(target);
        dc.SelectFont(*s.font);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(ui::Rgb(255, 255, 255));
        dc.TextOut(kPad, kPad, ch);
        for (int j = 0; j < kH; ++j)
            for (int i = 0; i < kW; ++i) {
                if (!cell[std::size_t(j) * kW + i]) continue;
                const int px = cx + i - kPad, py = y + j - kPad;
                if (px >= 0 && py >= 0 && px < s.screen->Width() && py < s.screen->Height())
                    s.screen->Set(px, py, value);
            }
        // The wait goes through WaitMilliseconds, which presents the screen, so the text appears
        // one character at a time.
        if (delayMs > 0) WaitMilliseconds(s, delayMs);
    };
    // In the Saver build, a byte with its top bit set starts a two-byte character that advances 16
    // pixels, and other bytes advance 8. A top-bit byte at the very end is drawn alone. The demo
    // build draws every byte separately, in 8-pixel steps.
    if (s.build == SaverBuild::Saver) {
        for (std::size_t i = 0; i < text.size();) {
            if ((uint8_t(text[i]) & 0x80) && i + 1 < text.size()) {
                drawChar(std::string_view(text).substr(i, 2), x);
                x += 16;
                i += 2;
            } else {
                drawChar(std::string_view(text).substr(i, 1), x);
                x += 8;
                i += 1;
            }
        }
    } else {
        for (std::size_t i = 0; i < text.size(); ++i)
            drawChar(std::string_view(text).substr(i, 1), x + 8 * int(i));
    }
}

void PresentScreen(SaverState& s) {
    if (!s.screen || !ui::IsWindow(s.window)) return;
    // Only what was drawn since the last time goes to the window, and it is shown at once: a
    // scene that waits inside a tick shows each step of its animation.
    const ui::Rect changed = s.screen->TakeChanged();
    if (changed.IsEmpty()) return;
    ui::InvalidateRect(s.window, &changed, false);
    ui::RedrawWindow(s.window, nullptr, ui::RDW_UPDATENOW);
}

void PaintScreen(SaverState& s, ui::Canvas& dc, const ui::Rect& area) {
    if (!s.screen) return;
    const ui::Rect r = area.Intersect(s.screen->Bounds());
    if (r.IsEmpty()) return;
    // The frame buffer only grows: a 100 by 50 frame asked for an 80 by 70 area becomes 100 by 70.
    if (s.frame.Width() < r.Width() || s.frame.Height() < r.Height())
        s.frame.Resize(std::max(r.Width(), s.frame.Width()),
                       std::max(r.Height(), s.frame.Height()));
    s.screen->ToPixels32(s.frame.View(), r);
    ui::Canvas src(s.frame.View());
    dc.BitBlt(r.left, r.top, r.Width(), r.Height(), src, 0, 0, ui::SRCCOPY);
}

void WaitMilliseconds(SaverState& s, int ms) {
    if (ms <= 0) return;
    // The total is counted even when the environment's wait replaces the sleep, and the screen is
    // presented before either wait.
    s.waitedMs += uint64_t(ms);
    PresentScreen(s);
    if (s.env.wait) {
        s.env.wait(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool LoadRcDataBlock(SaverState& s, int id, std::vector<uint8_t>* out) {
    // A block is stored as RCDATAn.bin, or with the extension of what it holds (.mid).
    for (const char* ext : {".bin", ".mid"}) {
        const std::string file = "/RCDATA" + std::to_string(id) + ext;
        if (!s.env.resourceDir.empty() && ReadWhole(s.env.resourceDir + file, out)) return true;
        if (!s.env.sharedDir.empty() && ReadWhole(s.env.sharedDir + file, out)) return true;
    }
    return false;
}

std::string FindSceneFile(SaverState& s, const std::string& name) {
    std::error_code ec;
    // The shared folder is tried before the current directory, which is "." when none is set; an
    // empty shared folder is skipped.
    for (const std::string& dir :
         {s.env.sharedDir, s.env.currentDir.empty() ? std::string(".") : s.env.currentDir}) {
        if (dir.empty()) continue;
        const std::string path = dir + "/" + name;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

bool LoadDataFile(SaverState& s, const std::string& name, std::vector<uint8_t>* out) {
    // Only the current directory is read; the resource and shared folders are not tried.
    return ReadWhole((s.env.currentDir.empty() ? "." : s.env.currentDir) + "/" + name, out);
}

void ReportMissing(SaverState& s, const std::string& name) {
    // Empty names are ignored, and the set makes each name reported at most once per state.
    if (name.empty() || !s.reportedMissing.insert(name).second) return;
    std::fprintf(stderr, "%s: '%s' was not found in %s, %s or %s; the scene goes on without it\n",
                 s.build == SaverBuild::Saver ? "zvsaver" : "zvdemosaver",
                 core::EscapeControls(name).c_str(),
                 s.env.resourceDir.empty() ? "(no folder)" : s.env.resourceDir.c_str(),
                 s.env.sharedDir.empty() ? "(no folder)" : s.env.sharedDir.c_str(),
                 s.env.currentDir.empty() ? "." : s.env.currentDir.c_str());
}

void DeleteSharedBitmaps(SaverState& s) {
    s.titlePicture.reset();
}

uint64_t ScreenChecksum(const fw::Surface16& screen) {
    uint64_t h = 1469598103934665603ull;
    const uint16_t* p = screen.Pixels();
    const std::size_t n = std::size_t(screen.Width()) * screen.Height();
    // Each 16-bit word feeds its low byte and then its high byte into the hash, across width times
    // height words in the order Pixels() holds them.
    for (std::size_t i = 0; i < n; ++i) {
        h = (h ^ (p[i] & 0xFF)) * 1099511628211ull;
        h = (h ^ (p[i] >> 8)) * 1099511628211ull;
    }
    return h;
}

}  // namespace zv::saver
