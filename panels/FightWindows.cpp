/*
 * Implements the two fight pane windows and the manager window that drives them. At WM_CREATE the
 * manager creates both panes, tells each one its handle and loads the shared sheets. A FightData
 * record sent to the manager goes on to both panes; each one starts its FightPaneModel, draws its
 * background, units and first overlays into its own layer bitmaps, and the manager then runs a
 * timer. On each tick StepFightPane redraws the overlays, reticles and explosions, composes the
 * layers into the display bitmap and steps the model. A pane reports its finish with
 * FightPaneState, and once neither pane is still playing the manager hides both and stops the
 * timer. PlayFightAndWait sends a record and polls FightBegin until the fight is no longer
 * running.
 */
#include "panels/FightWindows.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelClasses.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWorld.h"
#include "panels/UnitPanel.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/records/RuleCursors.h"
#include "shell/MessageTypes.h"
#include "shell/Palettes.h"
#include "shell/PictureHelpers.h"
#include "shell/Settings.h"
#include "shell/SoundEffects.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

using namespace fight;

constexpr const char* kFightManagerClass = "RealManagerWindow";
constexpr const char* kOwnPaneClass = "RealFightWindow";
constexpr const char* kEnemyPaneClass = "RealFight2Window";
constexpr int kLayers = 6;
// How many one-millisecond waits PlayFightAndWait makes at most while polling FightBegin.
constexpr int kFightWaitAsks = 60000;
// WM_SHOWWINDOW's lParam when the owner is being restored.
constexpr ui::LParam kParentOpening = 3;
// kDisplay holds the composed picture. The layers from kUnits to kOverlays are laid over
// kBackground in index order, so overlays come out on top.
enum Layer { kDisplay = 0, kBackground, kUnits, kReticleLayer, kExplosions, kOverlays };

// Light and dark colour of each country (4: unidentified).
constexpr ui::ColorRef kCountryLight[5] = {
    ui::PaletteRgb(127, 207, 255), ui::PaletteRgb(255, 128, 128), ui::PaletteRgb(0, 255, 0),
    ui::PaletteRgb(255, 255, 0), ui::PaletteRgb(192, 192, 192)};

// The words on the action plates (by action code) and the result plates (by row); the plates of
// "fig_mark.bmp" carry the frame and a symbol, the words are set in the game's font.
constexpr const char* kActionWords[8] = {"近接射撃", "反撃", "遠距離射撃", "爆撃",
                                         "面制圧",   "迎撃", "回避",       "射撃中止"};
constexpr const char* kResultWords[4] = {"損害なし", "損害あり", "全滅", "撃墜"};

// The sheets both panes draw from; the manager holds them for its panes.
struct SharedPictures {
    // Loaded at the manager's WM_CREATE and dropped at its WM_DESTROY; the panes reach them only
    // through ManagerPictures.
    std::unique_ptr<fw::Dib> target, hp, annihilation, mark, explosion;
};

// Owned by a pane window from WM_CREATE to WM_DESTROY; the model and layers it holds belong to
// that pane alone.
struct PaneState {
    PaneState(int index, rules::TableDirectory* tablesShown) : model(index), tables(tablesShown) {}
    fight::FightPaneModel model;
    std::array<std::unique_ptr<fw::Dib>, kLayers> layers;
    // Set by the FightPaneManager message. While it is empty, ManagerPictures and ManagerSimple
    // find no manager, so the drawing functions that need the sheets return early.
    ui::Hwnd manager{};
    rules::TableDirectory* tables = nullptr;  // the world's, where the units are looked up
    // The backgrounds, unit pictures and icons the pane has drawn, each read once: a fight draws
    // every machine and, at each step of its animation, the members' icons.
    fw::DibFiles pictures;
};

// The state of a fight pane (either class); null for any other window.
PaneState* StateOf(ui::Hwnd pane);
// Whether the fight manager plays the simple display.
bool ManagerSimple(ui::Hwnd manager);
// The sheets of the fight manager; null for any other window.
const SharedPictures* ManagerPictures(ui::Hwnd manager);

// Zeroes every pixel byte (row stride times height). Does nothing for a missing bitmap or one
// without bits.
void Clear(fw::Dib* dib) {
    if (dib && dib->HasBits())
        std::fill_n(dib->GetBits(), size_t(dib->GetRowBytes()) * size_t(dib->GetHeight()), 0);
}

// Every layer and plate is made with palette table A, so that bitmaps copied between them share
// one palette.
std::unique_ptr<fw::Dib> Blank(int w, int h) {
    return fw::Dib::CreateBlank(w, h, shell::GetPaletteTableA());
}

// A plate shown at the stage level and sinking over the stage's last ticks. The plate fades in
// and out dotted; its words, written after the fade, stand whole whenever it shows, so that
// they can be read for the whole stage.
void PutPlate(fw::Dib* layer, fw::Dib* plate, int x, int y, int level, int t, bool sinks,
              const std::function<void(fw::Dib*)>& words = {}) {
    // The plate is dotted in place, so each call must be given a freshly drawn plate.
    RevealFightPicture(plate, level);
    if (words && level > 0) words(plate);
    // From stage tick 7 the plate drops 8 pixels per tick: 8 at t = 7 and 32 at t = 10.
    if (sinks && t >= 7) y += 8 * (t - 6);
    fw::HvDIBitBlt(layer, x, y, plate->GetWidth(), plate->GetHeight(), plate, 0, 0, 0);
}

void ShadowText(ui::Hwnd h, fw::Dib* dib, ui::Rect box, const std::string& sjis, int size,
                ui::ColorRef color, uint32_t format) {
    fw::DrawTextShadowedOnDib(h, dib, box, sjis.c_str(), size, 1, color, format);
}

// An id that cannot be selected gives an empty name, so the plate is drawn without words.
const char* UnitName(rules::UnitInfoCursor& unit, int16_t id) {
    return unit.Select(id) ? unit.GetName() : "";
}

// Builds one pane-sized scratch plate holding a frame and a bar for each machine that had
// durability, plus a number label. Up to t = 2 the labels show the durability before the fight and
// afterwards the durability after it. From t = 3 the bar drops 20 points per tick but never below
// the after value: 100 before and 30 after gives 80 at t = 3, 60 at t = 4 and 30 from t = 6 on.
void DrawBars(ui::Hwnd h, PaneState& s, const SharedPictures& pictures, fw::Dib* layer, int t,
              int level) {
    const FightPaneModel& m = s.model;
    auto scratch = Blank(kPaneWidth, kPaneHeight);
    const int c = m.ShownCountry();
    struct Label {
        Point at;
        std::string text;
    };
    std::vector<Label> labels;
    for (int k = 0; k < kMembers; ++k) {
        const MemberView& v = m.Member(k);
        const int platoon = std::min(v.platoon, kMachines);
        for (int i = 0; i < platoon; ++i) {
            if (v.before[i] == 0) continue;
            const Point p = FightLabelPoint(m.Pane(), k, v.platoon, i, m.LayoutMode());
            const int shown = t <= 2 ? v.before[i] : v.after[i];
            labels.push_back({p, Format("%2d", shown)});
            // The frame's place on the hp sheet, its width and the percent per column depend on
            // the platoon as given, so platoons of 3 and 5-7 use the narrow eight-machine frame.
            int frameX = 0, frameW = 27, divisor = 4;
            if (v.platoon == 2) frameX = 29, frameW = 52, divisor = 2;
            if (v.platoon == 1) frameX = 84, frameW = 102, divisor = 1;
            fw::HvDIBitBlt(scratch.get(), p.x + 15, p.y + 2, frameW, 6, pictures.hp.get(), frameX,
                           0, 0);
            int pct = DurabilityPercent(v.before[i], v.perMachine);
            if (t >= 3) {
                pct = std::max(pct - 20 * (t - 2), DurabilityPercent(v.after[i], v.perMachine));
            }
            // The columns fill the frame's inside: 100% gives 25 columns in the 27-wide frame
            // (divisor 4), 50 in the 52-wide one and 100 in the 102-wide one.
            const int columns = std::clamp(pct / divisor, 0, frameW - 2);
            for (int col = 0; col < columns; ++col) {
                // The one-pixel bar column comes from the hp sheet row 8 + 4 × country, so each
                // country's bar has its own colour.
                fw::HvDIBitBlt(scratch.get(), p.x + 16 + col, p.y + 3, 1, 4, pictures.hp.get(), 0,
                               8 + 4 * c, 0);
            }
        }
    }
    // The whole scratch plate fades in and out as one piece, and the labels are written after the
    // dotting, so the numbers are never dotted.
    PutPlate(layer, scratch.get(), 0, 0, level, t, false, [&](fw::Dib* plate) {
        for (const Label& l : labels) {
            ShadowText(h, plate, {l.at.x, l.at.y, l.at.x + 12, l.at.y + 12}, l.text, 12, kWhite, 0);
        }
    });
}

// Redraws the overlay layer from nothing on each call. Each stage's plates are drawn only while
// FightStageTime gives that stage a time, and later stages are drawn over earlier ones. Without
// tables there is no unit cursor, and the unit and action plates are skipped.
void DrawFightOverlays(ui::Hwnd h, PaneState& s) {
    const SharedPictures* pictures = ManagerPictures(s.manager);
    if (pictures == nullptr) return;
    fw::Dib* layer = s.layers[kOverlays].get();
    Clear(layer);
    const FightPaneModel& m = s.model;
    const int frame = m.Frame();
    const bool simple = m.Simple();
    rules::TableDirectory* tables = s.tables;
    std::unique_ptr<rules::UnitInfoCursor> unit;
    if (tables) unit = std::make_unique<rules::UnitInfoCursor>(*tables);
    const int c = m.ShownCountry();

    if (int t = FightStageTime(kBarStage, frame, simple); t >= 0) {
        DrawBars(h, s, *pictures, layer, t, FightStageLevel(kBarStage, frame, simple));
    }
    if (int t = FightStageTime(kBannerStage, frame, simple); t >= 0) {
        auto plate = Blank(kBannerWidth, kBannerHeight);
        // The banner is written in the shown country's light colour and sinks like the other
        // plates.
        PutPlate(layer, plate.get(), 88, 104, FightStageLevel(kBannerStage, frame, simple), t, true,
                 [&](fw::Dib* d) {
                     ShadowText(h, d, {0, 0, 289, 25}, m.Banner(), 24, kCountryLight[c], 1);
                 });
    }
    if (int t = FightStageTime(kUnitPlateStage, frame, simple); t >= 0 && unit) {
        const int level = FightStageLevel(kUnitPlateStage, frame, simple);
        for (int k = 0; k < kMembers; ++k) {
            const MemberView& v = m.Member(k);
            if (!v.valid) continue;
            auto plate = Blank(kUnitPlateWidth, kUnitPlateHeight);
            // A unit plate carries the unit's category icon, a white underline and the unit's name
            // in 12-pixel text.
            DrawFightCategoryIcon(plate.get(), v.unitKind, 0, 0, c, &s.pictures);
            fw::DrawLineOnDib(h, plate.get(), 0, 17, 136, 17, 0, 1, kWhite);
            const Point p = FightPlatePoint(m.Pane(), k, Plate::Unit, m.LayoutMode());
            const std::string name = UnitName(*unit, v.unit);
            PutPlate(layer, plate.get(), p.x, p.y, level, t, true, [&](fw::Dib* d) {
                ShadowText(h, d, {20, 4, 118, 15}, name, 12, kWhite, 0);
            });
        }
    }
    if (int t = FightStageTime(kActionStage, frame, simple); t >= 0 && unit) {
        const int level = FightStageLevel(kActionStage, frame, simple);
        // Safe to dereference here only because unit, which the condition requires, exists only
        // when tables does.
        rules::WeaponKdCursor weapon(*tables);
        for (int k = 0; k < kMembers; ++k) {
            const MemberView& v = m.Member(k);
            if (!v.valid) continue;
            const Point mark = FightPlatePoint(m.Pane(), k, Plate::Mark, m.LayoutMode());
            if (const int a = m.ActionCode(k); a >= 0) {
                auto plate = Blank(kMarkPlateWidth, kMarkPlateHeight);
                // Mark sheet cell: column a % 5 of 112 pixels; row the country plus four rows for
                // each five codes. E.g. code 6 for country 2 gives (112, 216).
                fw::HvDIBitBltOpaque(plate.get(), 0, 0, kMarkPlateWidth, kMarkPlateHeight,
                                     pictures->mark.get(), (a % 5) * 112, (c + (a / 5) * 4) * 36);
                PutPlate(layer, plate.get(), mark.x, mark.y, level, t, true, [&](fw::Dib* d) {
                    // Only codes 0-7 have words; any higher code draws the plate without text.
                    if (a < 8) {
                        fw::DrawTextShadowedOnDib(h, d, {32, 10, 100, 27}, kActionWords[a], 12, 1,
                                                  kWhite, 1, ui::TextEncoding::Utf8);
                    }
                });
            }
            // No weapon plate in mode 3, for a unit that cannot be selected, for a slot above 5,
            // or for a weapon id that is 0 or not found.
            if (m.LayoutMode() == 3 || !unit->Select(v.unit) || v.weaponSlot > 5) continue;
            if (!weapon.Select(unit->GetWeaponId(v.weaponSlot)) ||
                unit->GetWeaponId(v.weaponSlot) == 0)
                continue;
            auto plate = Blank(kWeaponPlateWidth, kWeaponPlateHeight);
            fw::DrawLineOnDib(h, plate.get(), 0, 13, 112, 13, 0, 1, kWhite);
            const Point p = FightPlatePoint(m.Pane(), k, Plate::Weapon, m.LayoutMode());
            const std::string name = weapon.GetName();
            PutPlate(layer, plate.get(), p.x, p.y, level, t, true, [&](fw::Dib* d) {
                ShadowText(h, d, {0, 0, 115, 14}, name, 12, kWhite, 0);
            });
        }
    }
    if (int t = FightStageTime(kResultStage, frame, simple); t >= 0) {
        const int level = FightStageLevel(kResultStage, frame, simple);
        for (int k = 0; k < kMembers; ++k) {
            if (!m.Member(k).valid) continue;
            auto plate = Blank(kMarkPlateWidth, kMarkPlateHeight);
            const int row = m.ResultRow(k);
            // Result plates come from the column at x 336, one 36-pixel row per result row
            // starting at y 144.
            fw::HvDIBitBltOpaque(plate.get(), 0, 0, kMarkPlateWidth, kMarkPlateHeight,
                                 pictures->mark.get(), 336, 144 + 36 * row);
            const Point p = FightPlatePoint(m.Pane(), k, Plate::Mark, m.LayoutMode());
            PutPlate(layer, plate.get(), p.x, p.y, level, t, true, [&](fw::Dib* d) {
                fw::DrawTextShadowedOnDib(h, d, {30, 7, 106, 29}, kResultWords[row], 14, 1, kWhite,
                                          1, ui::TextEncoding::Utf8);
            });
        }
    }
    if (int t = FightStageTime(kAnnihilationStage, frame, simple); t >= 0) {
        // Drawn only when the shown side lost everything while the other side kept machines, and
        // the country is known (below 4). The sheet holds four bands, one per country.
        if (!m.ShownSideSurvives() && m.OtherSideSurvives() && c < 4) {
            fw::Dib* sheet = pictures->annihilation.get();
            const int band = sheet->GetHeight() / 4;
            auto plate = Blank(sheet->GetWidth(), band);
            fw::HvDIBitBltOpaque(plate.get(), 0, 0, sheet->GetWidth(), band, sheet, 0, c * band);
            PutPlate(layer, plate.get(), 56, 56, FightStageLevel(kAnnihilationStage, frame, simple),
                     t, true, [&](fw::Dib* d) {
                         fw::DrawTextShadowedOnDib(h, d, {0, 0, d->GetWidth(), band}, "全  滅", 48,
                                                   1, kCountryLight[c], 1, ui::TextEncoding::Utf8);
                     });
        }
    }
}

// Each marked reticle j is drawn from a 40 × 40 cell of the target sheet: column j, row from
// ReticleRow. The layer is left empty whenever the reticles are not showing.
void DrawFightReticles(PaneState& s) {
    const SharedPictures* pictures = ManagerPictures(s.manager);
    if (pictures == nullptr) return;
    fw::Dib* layer = s.layers[kReticleLayer].get();
    Clear(layer);
    const FightPaneModel& m = s.model;
    if (!m.ReticlesShowing()) return;
    const int row = m.ReticleRow();
    for (int k = 0; k < kMembers; ++k) {
        const MemberView& v = m.Member(k);
        for (int j = 0; j < kReticles; ++j) {
            if (!(v.targeted & (1 << j))) continue;
            fw::HvDIBitBlt(layer, v.reticle[j].x, v.reticle[j].y, 40, 40, pictures->target.get(),
                           j * 40, row * 40, 0);
        }
    }
}

void DrawFightExplosions(PaneState& s) {
    const SharedPictures* pictures = ManagerPictures(s.manager);
    if (pictures == nullptr) return;
    const FightPaneModel& m = s.model;
    // During the results phase the layer is not cleared, so the explosion frame drawn last stays
    // on screen.
    if (m.Phase() == fight::kPhaseResults) return;  // the last picture stays
    fw::Dib* layer = s.layers[kExplosions].get();
    Clear(layer);
    if (!m.ExplosionsShowing()) return;
    for (int k = 0; k < kMembers; ++k) {
        const MemberView& v = m.Member(k);
        for (int i = 0; i < std::min(v.platoon, kMachines); ++i) {
            if (v.shot[i] == 0) continue;
            const Point p = FightExplosionPoint(m.Pane(), k, v.platoon, i, m.LayoutMode());
            fw::HvDIBitBlt(layer, p.x, p.y, 48, 48, pictures->explosion.get(),
                           m.ExplosionColumn() * 48, m.ExplosionRow(v.shot[i]), 0);
        }
    }
}

// The background is copied opaque first, and the other layers follow in index order. For a shown
// country of 4 only the background is shown.
void ComposeFightPane(PaneState& s) {
    fw::Dib* display = s.layers[kDisplay].get();
    fw::HvDIBitBltOpaque(display, 0, 0, kPaneWidth, kPaneHeight, s.layers[kBackground].get(), 0, 0);
    if (s.model.ShownCountry() == 4) return;
    for (int l = kUnits; l <= kOverlays; ++l) {
        fw::HvDIBitBlt(display, 0, 0, kPaneWidth, kPaneHeight, s.layers[size_t(l)].get(), 0, 0, 0);
    }
}

// Pictures come through the pane's DibFiles cache from "fight/" under the program directory. A
// name that is empty, or a file without bits, leaves the background cleared.
void LoadFightBackground(PaneState& s) {
    Clear(s.layers[kBackground].get());
    const std::string name = s.model.BackgroundName();
    if (name.empty()) return;
    const std::string path = std::string(fw::GetProgramDirectory()) + "fight/" + name;
    fw::Dib* picture = s.pictures.Get(path.c_str());
    if (picture->HasBits()) {
        fw::HvDIBitBlt(s.layers[kBackground].get(), 0, 0, kPaneWidth, kPaneHeight, picture, 0, 0,
                       0);
    }
}

// Draws every machine a member had before the fight. This happens at FightData, not on each tick.
void DrawFightUnits(PaneState& s) {
    fw::Dib* layer = s.layers[kUnits].get();
    Clear(layer);
    rules::TableDirectory* tables = s.tables;
    if (!tables) return;
    rules::UnitInfoCursor unit(*tables);
    const FightPaneModel& m = s.model;
    const int mode = m.LayoutMode();
    const bool own = m.Pane() == 0;
    for (int n = 0; n < kMembers; ++n) {
        // On the enemy pane both members and machines run in reverse. Since both indices are
        // mirrored, the table places are visited in the same order on both panes, so overlapping
        // machines stack alike.
        const int k = own ? n : kMembers - 1 - n;
        const MemberView& v = m.Member(k);
        if (!v.valid || !unit.Select(v.unit)) continue;
        // Mode 1's small rows (own members 0-2, enemy members 3-5) get drawing scale 2. The facing
        // value is swapped between the panes.
        const bool small = mode == 1 && (own ? k <= 2 : k >= 3);
        const int facing =
            own ? ((mode == 0 || mode == 3) ? 2 : 1) : ((mode == 0 || mode == 3) ? 1 : 2);
        for (int q = 0; q < v.machinesBefore; ++q) {
            const int i = own ? q : v.machinesBefore - 1 - q;
            const Box b = FightMachineRect(m.Pane(), k, v.platoon, i, mode);
            // An empty box, as for single machines in mode 3, draws nothing.
            if (b.w == 0) continue;
            shell::LoadUnitPicture(layer, unit.GetSilhouette(), v.platoon, b.x, b.y, small ? 2 : 1,
                                   facing, b.w, &s.pictures);
        }
    }
}

// Where a pane goes in the stack of top-level windows: on top, but below any dialog the player
// has open over the game (the panes come up by themselves, a dialog was asked for): directly
// under the lowest visible dialog above the frame. A dialog that holds the map the fight is
// played on (the title's recorded battle) is the game's own view, not one asked for.
ui::Hwnd PaneInsertAfter() {
    const ui::Hwnd frame = shell::GetWindowOfKind(shell::WindowKind::FrameWnd);
    const ui::Hwnd map = shell::GetWindowOfKind(shell::WindowKind::MapWnd);
    ui::Hwnd lowestDialog{};
    // Walks the top-level windows from the top down as far as the frame, so the last visible
    // dialog found is the lowest one above it. With no such dialog the pane goes to the top.
    for (ui::Hwnd w = ui::GetTopWindow(ui::GetDesktopWindow()); w && w != frame;
         w = ui::GetWindow(w, ui::GW_HWNDNEXT)) {
        if (ui::IsWindowVisible(w) && ui::GetClassName(w) == ui::kDialogClass &&
            !(map && ui::IsChild(w, map)))
            lowestDialog = w;
    }
    return lowestDialog ? lowestDialog : ui::HWND_TOP;
}

// Centres the pane horizontally, with the own pane just below the screen's middle and the enemy
// pane just above it, 16 pixels apart. In mode 2 they move a third of their width apart: e.g.
// screen 1024 and width 470 give x = 277, then 433 for the own pane and 121 for the enemy pane.
void PlaceFightPane(ui::Hwnd h, PaneState& s) {
    ui::Rect wr{};
    ui::GetWindowRect(h, &wr);
    const int w = wr.right - wr.left, hgt = wr.bottom - wr.top;
    const int sw = ui::GetSystemMetrics(ui::SM_CXSCREEN),
              sh = ui::GetSystemMetrics(ui::SM_CYSCREEN);
    int x = (sw - w) / 2;
    const bool own = s.model.Pane() == 0;
    if (s.model.LayoutMode() == 2) x += own ? w / 3 : -w / 3;
    const int y = own ? sh / 2 + 8 : sh / 2 - 8 - hgt;
    ui::SetWindowPos(h, PaneInsertAfter(), x, y, w, hgt, ui::SWP_NOACTIVATE | ui::SWP_NOSIZE);
}

void StepFightPane(ui::Hwnd pane) {
    PaneState* s = StateOf(pane);
    // A pane that has finished is neither redrawn nor stepped.
    if (!s || s->model.Phase() >= fight::kPhaseFinished) return;
    // The layers are drawn from the model's current state before Step advances it, so each tick
    // shows the frame the model was on.
    DrawFightOverlays(pane, *s);
    DrawFightReticles(*s);
    DrawFightExplosions(*s);
    ComposeFightPane(*s);
    const StepResult r = s->model.Step(shell::GetSound() != 0);
    for (int i = 0; i < r.impactSounds; ++i) shell::PlaySoundEffect(0);
    if (r.endFight) {
        // The right click goes to this pane, which forwards it to the manager, and the manager
        // ends the fight for both panes. The return skips the hide and finish reports, since the
        // fight is already over.
        ui::SendMessage(pane, ui::WM_RBUTTONDOWN, 0, 0);
        return;
    }
    if (r.hidePane) ui::ShowWindow(pane, ui::SW_HIDE);
    // Reports state 0 for this pane; the manager stops the fight once neither pane is in state 1.
    if (r.finished) msg::FightPaneState::Send(s->manager, s->model.Pane(), 0);
}

// A fight pane's window (Index 0 the own side, 1 the enemy's): the model and the layers of the
// side it shows, made at WM_CREATE and dropped at WM_DESTROY.
template <int Index>
class FightPane final : public ui::WindowBase<FightPane<Index>, PanelWorld> {
    using Base = ui::WindowBase<FightPane<Index>, PanelWorld>;

  public:
    // A popup window with the panel grey background, registered under a separate class for each
    // pane index.
    static constexpr ui::WindowDesc kDesc = WithBackground(
        PanelDesc(Index == 0 ? kOwnPaneClass : kEnemyPaneClass, ui::WS_POPUP | ui::WS_CLIPCHILDREN),
        kPanelGray);
    using Messages = ui::Handles<msg::FightPaneManager, msg::FightData>;
    using Base::Base;

    PaneState* State() const { return state_.get(); }

    void On(msg::FightPaneManager, ui::Hwnd manager) {
        if (state_) state_->manager = manager;
    }
    // The model must start before anything else, since placing, the background name and the unit
    // layout all read its side and mode. The layers are cleared so that nothing from an earlier
    // fight remains.
    void On(msg::FightData, const uint8_t* record) {
        PaneState* s = state_.get();
        if (!s || record == nullptr) return;
        const ui::Hwnd h = this->Handle();
        s->model.Start(record, ManagerSimple(s->manager), s->tables, fw::GetPlayerCountry());
        for (auto& layer : s->layers) Clear(layer.get());
        PlaceFightPane(h, *s);
        LoadFightBackground(*s);
        DrawFightUnits(*s);
        DrawFightOverlays(h, *s);
        ComposeFightPane(*s);
    }

  private:
    // All six layers are made at pane size before the background is loaded, so the drawing
    // functions never meet a missing layer while the pane exists.
    bool OnCreate() override {
        state_ = std::make_unique<PaneState>(Index, this->Context().tables);
        for (auto& layer : state_->layers) layer = Blank(kPaneWidth, kPaneHeight);
        SizePanelToClient(this->Handle(), kPaneWidth, kPaneHeight);
        LoadFightBackground(*state_);
        ComposeFightPane(*state_);
        return true;
    }
    void OnDestroy() override { state_.reset(); }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        // Paints the composed display bitmap; once the state is gone, a null bitmap is passed
        // instead.
        fw::PaintFromBitmap(canvas, dirty, state_ ? state_->layers[kDisplay].get() : nullptr);
    }
    void OnRButtonDown(ui::Point at, uint32_t keys) override {
        if (state_ && state_->manager)
            ui::SendMessage(state_->manager, ui::WM_RBUTTONDOWN, keys, ui::MakeLParam(at.x, at.y));
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        // Reports the background as erased, so nothing is drawn under the display bitmap before it
        // is painted.
        if (msg == ui::WM_ERASEBKGND) return 1;
        // Shown again with its restored owner: without taking the focus from the game.
        if (msg == ui::WM_SHOWWINDOW && w != 0 && l == kParentOpening) {
            ui::ShowWindow(this->Handle(), ui::SW_SHOWNOACTIVATE);
            return 0;
        }
        return this->Default();
    }

    std::unique_ptr<PaneState> state_;
};

using OwnPane = FightPane<0>;
using EnemyPane = FightPane<1>;

// Tries both pane classes in turn. Any other window gives null.
PaneState* StateOf(ui::Hwnd pane) {
    if (const OwnPane* p = OwnPane::Of(pane)) return p->State();
    if (const EnemyPane* p = EnemyPane::Of(pane)) return p->State();
    return nullptr;
}

bool WindowShown(shell::WindowKind kind) {
    const ui::Hwnd h = shell::GetWindowOfKind(kind);
    return h && ui::IsWindowVisible(h);
}

// The fight manager's window: its two panes and how far each has played.
class FightManager final : public ui::WindowBase<FightManager, PanelWorld> {
  public:
    // A disabled child window: it receives no input of its own, and right clicks reach it through
    // the panes.
    static constexpr ui::WindowDesc kDesc =
        PanelDesc(kFightManagerClass, ui::WS_CHILD | ui::WS_DISABLED | ui::WS_CLIPCHILDREN);
    using Messages = ui::Handles<msg::FightData, msg::FightBegin, msg::FightPaneState,
                                 msg::FightRaise, msg::FightLower>;
    using WindowBase::WindowBase;

    ui::Hwnd Pane(int index) const { return manager_.pane[index]; }
    bool Simple() const { return manager_.simple; }
    const SharedPictures& Pictures() const { return pictures_; }

    void On(msg::FightData, const uint8_t* record) {
        // Needs both panes. The simple setting is read anew for each fight and then read by the
        // panes through ManagerSimple.
        if (!manager_.pane[0] || !manager_.pane[1] || record == nullptr) return;
        manager_.simple = ui::LoWord(uintptr_t(shell::GetFightSimple())) != 0;
        for (ui::Hwnd p : manager_.pane) msg::FightData::Send(p, record);
        // State 1 marks a pane as playing; FightBegin and the timer both check for it.
        manager_.state[0] = manager_.state[1] = 1;
        const ui::Hwnd frame = shell::GetWindowOfKind(shell::WindowKind::FrameWnd);
        // The panes are shown without taking the focus, unless the frame is minimized; the timer
        // starts either way.
        if (!(frame && ui::IsIconic(frame))) {
            for (ui::Hwnd p : manager_.pane) {
                ui::ShowWindow(p, ui::SW_SHOWNOACTIVATE);
                InvalidateAndUpdate(p);
            }
        }
        ui::SetTimer(Handle(), kFightTimer, kFightTickMs);
        Context().SetBusyBit(6, 1);
    }
    // Answers 1 while both panes are still playing. PlayFightAndWait stops polling as soon as it
    // gets 0.
    int On(msg::FightBegin) { return (manager_.state[0] == 1 && manager_.state[1] == 1) ? 1 : 0; }
    void On(msg::FightPaneState, int index, int state) {
        if (index == 0 || index == 1) manager_.state[index] = state;
        // Once neither pane is playing, both are hidden and the timer stops. Busy bit 6 is cleared
        // on every report.
        if (manager_.state[0] != 1 && manager_.state[1] != 1) {
            for (ui::Hwnd p : manager_.pane) {
                if (p) ui::ShowWindow(p, ui::SW_HIDE);
            }
            ui::KillTimer(Handle(), kFightTimer);
        }
        Context().SetBusyBit(6, 0);
    }
    // Raising puts the panes below the lowest open dialog; lowering takes them out of the topmost
    // order.
    void On(msg::FightRaise) { Restack(PaneInsertAfter()); }
    void On(msg::FightLower) { Restack(ui::HWND_NOTOPMOST); }

  private:
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        // Both panes are created with the manager as parent, and each one is then sent the
        // manager's handle so that it can reach the shared sheets.
        manager_.pane[0] = OwnPane::Create(Context(), h, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                           ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                           core::Utf8ToSjis("リアルファイト(自国側)ウィンドウ"));
        manager_.pane[1] = EnemyPane::Create(Context(), h, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                             ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                             core::Utf8ToSjis("リアルファイト(敵国側)ウィンドウ"));
        for (ui::Hwnd p : manager_.pane) {
            if (p) msg::FightPaneManager::Send(p, h);
        }
        pictures_.target = LoadPicture("target.bmp");
        pictures_.hp = LoadPicture("fig_hp.bmp");
        pictures_.annihilation = LoadPicture("fig_anni.bmp");
        pictures_.mark = LoadPicture("fig_mark.bmp");
        pictures_.explosion = LoadPicture("fig_expl.bmp");
        return true;
    }
    void OnDestroy() override {
        ui::KillTimer(Handle(), kFightTimer);
        for (ui::Hwnd& p : manager_.pane) {
            if (p) ui::DestroyWindow(p);
            p = {};
        }
        pictures_ = SharedPictures{};
    }
    void OnTimer(uintptr_t id) override {
        if (id != kFightTimer || !manager_.pane[0] || !manager_.pane[1]) return;
        // While Shift is held the tick is skipped, and the animation waits.
        if (ui::GetAsyncKeyState(ui::VK_SHIFT) != 0) return;  // Shift holds the picture
        // When neither the map window nor the result window is shown, the fight is ended instead
        // of stepped.
        if (!WindowShown(shell::WindowKind::MapWnd) && !WindowShown(shell::WindowKind::ResultWnd)) {
            EndFight();
            return;
        }
        for (ui::Hwnd p : manager_.pane) {
            // If stepping the first pane ended the fight (its right click reaches EndFight, which
            // zeroes both states), the second pane is not stepped.
            if (manager_.state[0] == 0 && manager_.state[1] == 0) break;
            StepFightPane(p);
        }
        // Both panes are repainted on each tick, whether or not they were stepped.
        for (ui::Hwnd p : manager_.pane) InvalidateAndUpdate(p);
    }
    void OnRButtonDown(ui::Point, uint32_t) override { EndFight(); }

    void Restack(ui::Hwnd after) {
        for (ui::Hwnd p : manager_.pane) {
            if (!p) continue;
            ui::SetWindowPos(p, after, 0, 0, 0, 0,
                             ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE);
        }
    }
    void EndFight() {
        // Stops the timer, marks both panes as not playing, hides them and clears busy bit 6. Both
        // the timer and a right click lead here.
        ui::KillTimer(Handle(), kFightTimer);
        manager_.state[0] = manager_.state[1] = 0;
        for (ui::Hwnd p : manager_.pane) {
            if (p) ui::ShowWindow(p, ui::SW_HIDE);
        }
        Context().SetBusyBit(6, 0);
    }

    struct {
        ui::Hwnd pane[2]{};
        // Per pane: 1 while playing, otherwise the last state reported, 0 after a finish or an
        // ending.
        int state[2] = {0, 0};
        bool simple = false;
    } manager_;
    SharedPictures pictures_;
};

// False when the handle is not a fight manager.
bool ManagerSimple(ui::Hwnd manager) {
    const FightManager* m = FightManager::Of(manager);
    return m != nullptr && m->Simple();
}

const SharedPictures* ManagerPictures(ui::Hwnd manager) {
    const FightManager* m = FightManager::Of(manager);
    return m ? &m->Pictures() : nullptr;
}

}  // namespace

bool RegisterRealFightClass() {
    return OwnPane::Register();
}
bool RegisterRealFight2Class() {
    return EnemyPane::Register();
}
bool RegisterRealManagerClass() {
    return FightManager::Register();
}

// The instance argument is unused. Both pane classes are registered before the manager, whose
// WM_CREATE creates the panes. Without a current panel world no window is created.
ui::Hwnd CreateRealManagerWindow(void* instance, ui::Hwnd parent, intptr_t menu) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr || !OwnPane::Register() || !EnemyPane::Register()) return {};
    return FightManager::Create(*world, parent, int(menu), ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                                core::Utf8ToSjis("リアルファイト管理用ウィンドウ"));
}

bool FightDisplayEnabled(bool ownFight) {
    return (ownFight ? shell::GetFightMine() : shell::GetFightOther()) != 0;
}

// Sends the record, then asks FightBegin up to kFightWaitAsks times, sleeping at least one
// millisecond after each ask, and returns as soon as the answer is 0.
void PlayFightAndWait(const uint8_t* record) {
    const ui::Hwnd manager = shell::GetWindowOfKind(shell::WindowKind::RealManager);
    if (!manager || record == nullptr) return;
    msg::FightData::Send(manager, record);
    for (int ask = 0; ask < kFightWaitAsks; ++ask) {
        if (msg::FightBegin::Send(manager) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ui::Hwnd GetFightPane(ui::Hwnd manager, int index) {
    const FightManager* m = FightManager::Of(manager);
    // Only indices 0 and 1 give a pane; anything else, or a handle that is not a manager, gives
    // the empty handle.
    return (m != nullptr && (index == 0 || index == 1)) ? m->Pane(index) : ui::Hwnd{};
}

const fight::FightPaneModel* GetFightPaneModel(ui::Hwnd pane) {
    PaneState* s = StateOf(pane);
    return s ? &s->model : nullptr;
}

fw::Dib* GetFightPaneDisplay(ui::Hwnd pane) {
    PaneState* s = StateOf(pane);
    return s ? s->layers[kDisplay].get() : nullptr;
}

// Dots the picture in place at a level from 0 to 5: each 4-pixel column and each 2-row band gets
// an L × L square from the picture, with odd bands shifted by 4 - L. At level 2 the squares form a
// checkerboard that covers half the picture. Level 0 or less blanks the picture, since the empty
// copy is written back.
void RevealFightPicture(fw::Dib* picture, int level) {
    if (!picture || !picture->HasBits()) return;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    const int L = std::clamp(level, 0, 5);
    auto copy = fw::Dib::CreateBlank(w, h, shell::GetPaletteTableA());
    if (L > 0) {
        for (int r = 0; r <= h / 2; ++r) {
            for (int x = 0; x <= w; x += 4) {
                const int sx = (r % 2 == 0) ? x : x + 4 - L;
                const int sy = (r % 2 == 0) ? 2 * r : 2 * r + 2 - L;
                fw::HvDIBitBltOpaque(copy.get(), sx, sy, L, L, picture, sx, sy);
            }
        }
    }
    fw::HvDIBitBltOpaque(picture, 0, 0, w, h, copy.get(), 0, 0);
}

}  // namespace zv::panels
