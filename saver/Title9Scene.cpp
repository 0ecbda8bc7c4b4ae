// The title-9 scene: the title picture, an opening in which a tall picture scrolls on the
// left while four pictures pan on the right (with the opening music when the BGM flag is on),
// and air battles between two formations over a tiled day or night sky.

#include <algorithm>
#include <array>
#include <cstdlib>

#include "saver/Scenes.h"
#include "saver/Sprites.h"

namespace zv::saver {

namespace {

// Each sky layout is 160 tile bytes, read as 16 columns by 10 rows of 40-pixel tiles, and each
// aircraft record is 176 bytes. LoadTitle9Bitmaps checks that both blocks are at least this large
// before any of them are read.
constexpr int kSkyLayouts = 36, kSkyTiles = 160;
constexpr int kAircraftRecords = 240, kAircraftSize = 176;
constexpr int kMaxAircraft = 48;
constexpr int kAreaUnits = 80;        // the area is 80 units of 8 pixels across
constexpr int kBattleCallLimit = 400; // a battle always ends within this many calls
// SetUpFormation gives up after this many random record draws that fail its filters.
constexpr int kPickTries = 1000;

// The sprite table of the aircraft sheets: x and width in 8-pixel units, y and height in
// pixels. Sheet rows 0-3 hold four aircraft types in five poses (level, climbing, diving,
// damaged, burning), row 4 the effects; masks lie 200 rows lower, the aircraft facing left
// 400 rows lower.
struct Title9Sprite {
    int x = 0, w = 0, y = 0, h = 0;
};
// Only the first 25 entries are filled. Entry n is cell n % 5, n / 5 of a 5 by 5 grid of 64 by 40
// pixel cells, so entry 12 sits at 16 units (128 px) across and 80 px down. Every other entry
// stays zero, and RenderTitle9Fight draws nothing for those.
std::array<Title9Sprite, 265> MakeSpriteTable() {
    std::array<Title9Sprite, 265> t{};
    for (int n = 0; n < 25; ++n) t[n] = {(n % 5) * 8, 8, (n / 5) * 40, 40};
    return t;
}
const std::array<Title9Sprite, 265> kSprites = MakeSpriteTable();
// These are entries on effect row 4. StepFight reaches the blast frames as kBlast plus 0 to 2
// (entries 21 to 23).
constexpr int kFlash = 20, kBlast = 21, kSmoke = 24;

// One member of a formation. Nothing sets count above its default, so three hits destroy it; state
// selects the sprite that StepFight draws for it.
struct Aircraft {
    int state = 0;  // 0 flying, 1 equal hits, 2 hit, 5 lightly hit, 7 heavily hit, 8 destroyed
    int pose = 0;   // 0 level, 1 climbing, 2 diving
    int x = 0;      // 8-pixel units
    int y = 0;      // pixels
    int count = 3;  // what is left of it
    int hits = 0;
    int target = 0;
    int weapons = 0;
    int vanish = 0;  // frames until a destroyed aircraft is gone
    bool firing = false;
    bool present = false;
};

// One side of a battle, filled from one aircraft record. Only the first count entries of craft are
// used, and sheet and type are capped so they fit the five sheets and four type rows.
struct Formation {
    bool present = false;
    int record = -1;
    int count = 0;
    int nation = 0;
    int sheet = 0, type = 0, speed = 1;
    int trail = 0;
    std::array<Aircraft, kMaxAircraft> craft{};
};

// An explosion left where an aircraft was destroyed. frames counts down once per call and picks
// the picture; the effect is removed when frames reaches zero.
struct Effect {
    int sprite = 0, frames = 0, x = 0, y = 0;
};

// Step runs the states in order: 0 title picture, 1 opening, 2 battles, then a closing state that
// frees everything and returns 1. Enter sets first_ again, so each state sets itself up on its own
// first call.
class Title9Scene : public Scene {
  public:
    explicit Title9Scene(SaverState& s) : s_(s) {}
    int Step(bool closing) override;

  private:
    // This is called on closing, at scene start and at the end of a run. The next load therefore
    // always begins from empty slots and empty data blocks.
    void FreeBitmaps() {
        for (auto& p : pics_) p.reset();
        work_.reset();
        sky_.reset();
        skyData_.clear();
        aircraftData_.clear();
    }
    bool LoadTitle9Data();
    bool LoadTitle9Bitmaps();
    int RunOpening();
    int StepFight();
    bool SetUpBattle();
    bool SetUpFormation(Formation& f, int otherNation, bool first);
    void DrawSky(int layout, bool night);
    int RenderTitle9Fight(const fw::Surface16* sheet, int x, int y, int sprite, int flags);
    // The caller keeps i below kAircraftRecords. The size check in LoadTitle9Bitmaps guarantees
    // the block holds that many records.
    const uint8_t* Record(int i) const { return aircraftData_.data() + std::size_t(i) * kAircraftSize; }
    void Enter(int state) {
        state_ = state;
        first_ = true;
    }

    SaverState& s_;
    // 0 BR_DEF, 1 BR_ROLL, 2-5 BR_1..BR_4, 6-10 the aircraft sheets, 11 BR_DAY, 12 BR_NIGHT
    std::array<PictureSlot, 13> pics_;
    // work_ is where each battle frame is put together before it is copied to the screen. sky_
    // holds the tiled background; it is drawn once per battle and copied into work_ on every call.
    std::unique_ptr<fw::Surface16> work_, sky_;
    std::vector<uint8_t> skyData_, aircraftData_;
    int state_ = 0;
    bool first_ = true;
    // This is set again in the final state, so the next Step after a finished run reloads the
    // opening data.
    bool sceneStart_ = true;
    // Calls left before the title picture gives way: 25 if it was painted, 1 if not.
    int counter_ = 0;
    // Battles left to run. It is only counted down when the loop switch is off.
    int rounds_ = 0;
    bool dataError_ = false;
    // Opening.
    bool openingFirst_ = true;
    // rollY_ and rightY_ are source rows in pixels, and right_ picks BR_1 to BR_4. hold_ delays
    // the start of scrolling, and endHold_ stays -1 until the tall picture's end has been reached.
    int rollY_ = 0, right_ = 0, rightY_ = 0, rightPhase_ = 0, hold_ = 0, endHold_ = -1;
    int rightHold_ = 0;
    // Battle.
    bool battleFirst_ = true;
    // direction_ is 1 when the first formation flies rightwards, and 3 otherwise. calls_ counts
    // the moving calls toward kBattleCallLimit.
    int battleHold_ = 0, calls_ = 0, direction_ = 1;
    std::array<Formation, 2> forms_{};
    std::vector<Effect> effects_;
};

// The results are joined with &=, so every load is still attempted after a failure.
bool Title9Scene::LoadTitle9Data() {
    static constexpr const char* kNames[] = {"BR_DEF", "BR_ROLL", "BR_1", "BR_2", "BR_3", "BR_4"};
    bool ok = true;
    for (int i = 0; i < 6; ++i) ok &= LoadBitmapResourceOrFile(s_, pics_[i], kNames[i]) == 1;
    ok &= LoadBitmapResourceOrFile(s_, pics_[11], "BR_DAY") == 1;
    ok &= LoadBitmapResourceOrFile(s_, pics_[12], "BR_NIGHT") == 1;
    ok &= LoadRcDataBlock(s_, 153, &skyData_);
    return ok;
}

// Loads and checks everything a battle needs. The sheets must be at least 800 by 320 pixels, and
// both data blocks must be large enough for every record and layout.
bool Title9Scene::LoadTitle9Bitmaps() {
    static constexpr const char* kSheets[5] = {"PLANE_J", "PLANE_D", "PLANE_A", "PLANE_ES",
                                               "PLANE_M"};
    bool ok = LoadBitmapResourceOrFile(s_, pics_[0], "BR_DEF") == 1;
    for (int i = 0; i < 5; ++i) ok &= LoadBitmapResourceOrFile(s_, pics_[6 + i], kSheets[i]) == 1;
    ok &= LoadBitmapResourceOrFile(s_, pics_[11], "BR_DAY") == 1;
    ok &= LoadBitmapResourceOrFile(s_, pics_[12], "BR_NIGHT") == 1;
    // New surfaces are made on each call, and they replace any left from before.
    work_ = std::make_unique<fw::Surface16>(kSceneWidth, kSceneHeight);
    sky_ = std::make_unique<fw::Surface16>(kSceneWidth, kSceneHeight);
    // The aircraft records come from block 157 when Mod(3) gives 0, and from block 156 otherwise.
    const int block = s_.random.Mod(3) == 0 ? 157 : 156;
    ok &= LoadRcDataBlock(s_, block, &aircraftData_) &&
          aircraftData_.size() >= std::size_t(kAircraftRecords) * kAircraftSize;
    ok &= LoadRcDataBlock(s_, 153, &skyData_) &&
          skyData_.size() >= std::size_t(kSkyLayouts) * kSkyTiles;
    for (int i = 0; i < 5; ++i)  // every sheet must hold the picture, the mask and both facings
        ok &= pics_[6 + i] && pics_[6 + i]->Height() >= 800 && pics_[6 + i]->Width() >= 320;
    return ok;
}

// Returns 1 when the opening is over, 0 to be called again. Each call composes a full frame
// (BR_DEF behind, BR_ROLL on the left at rollY_, the current BR_n filling the rest at rightY_) and
// copies it to the screen. Offsets change only after drawing, so the first frame shows row 0.
int Title9Scene::RunOpening() {
    const fw::Surface16* roll = pics_[1].get();
    if (openingFirst_) {
        openingFirst_ = false;
        rollY_ = 0, right_ = 0, rightY_ = 0, rightPhase_ = 0, hold_ = 2, endHold_ = -1;
        PlaceSceneRandomly(s_, 9);
    }
    // Without a picture at least as tall as the scene, the opening ends at once.
    if (!roll || roll->Height() < kSceneHeight) return 1;  // nothing to scroll
    fw::Surface16 frame(kSceneWidth, kSceneHeight);
    const ui::Rect all = frame.Bounds();
    if (pics_[0]) BltRop(frame, 0, 0, kSceneWidth, kSceneHeight, *pics_[0], 0, 0, Rop::Copy, all);
    BltRop(frame, 0, 0, roll->Width(), kSceneHeight, *roll, 0, rollY_, Rop::Copy, all);
    const fw::Surface16* pic = pics_[2 + right_].get();
    if (pic)
        BltRop(frame, roll->Width(), 0, kSceneWidth - roll->Width(), kSceneHeight, *pic, 0,
               rightY_, Rop::Copy, all);
    BltRop(*s_.screen, s_.sceneX, s_.sceneY, kSceneWidth, kSceneHeight, frame, 0, 0, Rop::Copy,
           s_.screen->Bounds());
    // endHold_ is set to 3 on the call that reaches the end. The calls that see 3, 2 and 1 return
    // 0, and the call that sees 0 returns 1, so the last frame is drawn four more times.
    if (endHold_ >= 0) {
        if (endHold_-- == 0) return 1;
        return 0;
    }
    // hold_ starts at 2, so the first two frames are shown before anything moves.
    if (hold_ > 0) {
        --hold_;
        return 0;
    }
    // Left: down the tall picture; its end ends the opening (after a short hold).
    rollY_ += 3;
    if (rollY_ > roll->Height() - kSceneHeight) {
        rollY_ = roll->Height() - kSceneHeight;
        endHold_ = 3;
    }
    // Right: down to the bottom, hold, back up, hold, next picture; the last one stays.
    const int bottom = pic ? std::max(0, pic->Height() - kSceneHeight) : 0;
    int& rightHold = rightHold_;
    // The right picture moves 4 px per call and holds for 12 calls at the bottom and again at the
    // top. After the fourth picture it reaches phase 4 and stays still at the top.
    switch (rightPhase_) {
        case 0:
            rightY_ = std::min(bottom, rightY_ + 4);
            if (rightY_ >= bottom) rightPhase_ = 1, rightHold = 12;
            break;
        case 1:
            if (--rightHold <= 0) rightPhase_ = 2;
            break;
        case 2:
            rightY_ = std::max(0, rightY_ - 4);
            if (rightY_ == 0) rightPhase_ = 3, rightHold = 12;
            break;
        case 3:
            if (--rightHold <= 0) {
                if (right_ < 3) ++right_, rightPhase_ = 0;
                else rightPhase_ = 4;
            }
            break;
        default:
            break;
    }
    return 0;
}

// The sky is cleared to 0 before tiling, so tile 0 and a missing sheet both leave it black. A tile
// value t comes from sheet column (t - 1) / 10 and row (t - 1) % 10; for example, t = 23 is copied
// from (80, 80).
void Title9Scene::DrawSky(int layout, bool night) {
    const fw::Surface16* sheet = pics_[night ? 12 : 11].get();
    sky_->Fill(sky_->Bounds(), 0);
    if (!sheet) return;
    // layout must be below kSkyLayouts, which SetUpBattle ensures by drawing it with
    // Mod(kSkyLayouts).
    const uint8_t* tiles = skyData_.data() + std::size_t(layout) * kSkyTiles;
    for (int i = 0; i < kSkyTiles; ++i) {
        const int t = tiles[i];
        if (t == 0) continue;
        BltRop(*sky_, (i % 16) * 40, (i / 16) * 40, 40, 40, *sheet, ((t - 1) / 10) * 40,
               ((t - 1) % 10) * 40, Rop::Copy, sky_->Bounds());
    }
}

// Draws a table sprite into work_ centred on (x, y). Flag 1 takes the left-facing copy 400 rows
// down, and flag 8 only tests visibility. Returns 1 when at least 2 by 2 pixels fall inside work_,
// 0 otherwise.
int Title9Scene::RenderTitle9Fight(const fw::Surface16* sheet, int x, int y, int sprite,
                                   int flags) {
    if (sprite < 0 || sprite >= int(kSprites.size())) return 0;
    const Title9Sprite& t = kSprites[sprite];
    if (t.w == 0 || t.h == 0) return 0;
    const int w = t.w * 8, sx = t.x * 8;
    const int sy = t.y + ((flags & 1) ? 400 : 0);
    int h = t.h, left = x - w / 2, top = y - t.h / 2;
    // With a 40-pixel sprite, h becomes 26 and the bottom edge lies on y. StepFight therefore adds
    // 13 to y, which keeps the squashed sprite centred.
    if (flags & 2) {  // squashed to two thirds, ending at the point
        h = t.h * 2 / 3;
        top = y - h;
    }
    const ui::Rect area = work_->Bounds();
    // Example: a 64-px sprite centred at x = -30 spans -62 to 2, so visW is 2 and it still counts
    // as visible.
    const int visW = std::min(left + w, area.right) - std::max(left, 0);
    const int visH = std::min(top + h, area.bottom) - std::max(top, 0);
    if (visW < 2 || visH < 2) return 0;
    if (flags & 8) return 1;  // only measured
    if (!sheet) return 0;
    // The source height stays t.h while the target height is h, which is what stretches the sprite
    // when it is squashed. The mask, 200 rows lower, is ANDed in before the picture is painted.
    StretchRop(*work_, left, top, w, h, *sheet, sx, sy + 200, w, t.h, Rop::And, area);
    StretchRop(*work_, left, top, w, h, *sheet, sx, sy, w, t.h, Rop::Paint, area);
    return 1;
}

// Draws random records until one has a nonzero byte 28 (used as the nation). The first formation
// also needs a nonzero low three bits in byte 4; the second needs a nation other than otherNation.
// After kPickTries misses it returns false, leaving f empty with count 0.
bool Title9Scene::SetUpFormation(Formation& f, int otherNation, bool first) {
    f = Formation{};
    for (int tries = 0; tries < kPickTries; ++tries) {
        const int i = s_.random.Mod(kAircraftRecords);
        const uint8_t* r = Record(i);
        if (r[28] == 0) continue;
        if (first && (r[4] & 7) == 0) continue;
        if (!first && r[28] == otherNation) continue;
        f.present = true;
        f.record = i;
        f.nation = r[28];
        f.sheet = std::min<int>(r[2], 4);
        f.type = std::min<int>(r[3], 3);
        f.speed = std::max<int>(1, r[17]);
        f.trail = r[56];
        // Example: r[0] = 20 gives a count of Mod(10) + 11.
        const int size = std::min<int>(r[0], kMaxAircraft - 1);
        f.count = std::min(kMaxAircraft, s_.random.Mod(size / 2) + size / 2 + 1);
        for (int k = 0; k < f.count; ++k) {
            Aircraft& a = f.craft[k];
            a.present = true;
            a.weapons = s_.random.Mod(r[20]) + 1;
        }
        return true;
    }
    return false;
}

// Returns false only when both formations failed. With one formation empty, the other still flies,
// with every target set to -1.
bool Title9Scene::SetUpBattle() {
    FillClientBlack(s_);
    PlaceSceneRandomly(s_, 8);
    // Two draws, one after the other: as arguments of one call their order would be the
    // compiler's choice, and the same seed would show another sky.
    const bool night = s_.random.Mod(2) == 1;
    const int layout = s_.random.Mod(kSkyLayouts);
    DrawSky(layout, night);
    const bool a = SetUpFormation(forms_[0], 0, true);
    const bool b = SetUpFormation(forms_[1], forms_[0].nation, false);
    if (!a && !b) return false;
    // The first formation flies rightwards when Mod(3) gives 0 or 1, and leftwards when it gives
    // 2.
    direction_ = s_.random.Mod(3) < 2 ? 1 : 3;
    // Lay out the engagement: the first formation enters from the side it flies from, the
    // second from the other side, in rows of four, each aiming at an enemy of its row.
    for (int side = 0; side < 2; ++side) {
        Formation& f = forms_[side];
        const bool fromLeft = (direction_ == 1) == (side == 0);
        for (int k = 0; k < f.count; ++k) {
            Aircraft& c = f.craft[k];
            const int col = k / 4, row = k % 4;
            // Each column of four sits 5 units further out, and odd rows sit 2 units further
            // still. From the left, aircraft 5 (column 1, row 1) starts at -2 - 5 - 2 = -9 units.
            c.x = fromLeft ? -2 - col * 5 - (row % 2) * 2 : kAreaUnits + 2 + col * 5 + (row % 2) * 2;
            // Rows are 80 px apart starting at 60, with random jitter added; the second side is
            // lifted 20 px.
            c.y = 60 + row * 80 + s_.random.Mod(30) - (side == 0 ? 0 : 20);
            const int enemies = forms_[1 - side].count;
            // Aircraft are paired by index, wrapping around a smaller enemy formation; there is no
            // target when the enemy is empty.
            c.target = enemies > 0 ? k % enemies : -1;
        }
    }
    effects_.clear();
    // The first four calls after setup only wait, and return without drawing.
    battleHold_ = 4;
    calls_ = 0;
    return true;
}

// Returns 1 while a battle runs, and 0 when it ends or cannot be set up. Side 0 moves and fires
// before side 1, so side 1 steers toward positions already updated in the same call.
int Title9Scene::StepFight() {
    if (battleFirst_) {
        battleFirst_ = false;
        // battleFirst_ is set again so the next call tries a new setup. Returning 0 here still
        // costs Step a round.
        if (!SetUpBattle()) {
            battleFirst_ = true;
            return 0;
        }
    }
    if (battleHold_ > 0) {
        --battleHold_;
        return 1;
    }
    ++calls_;
    bool anyInside = false;
    // Move, steer, fire and resolve hits.
    for (int side = 0; side < 2; ++side) {
        Formation& f = forms_[side];
        Formation& enemy = forms_[1 - side];
        // Each side flies away from the side it entered on.
        const int dir = ((direction_ == 1) == (side == 0)) ? 1 : -1;
        for (int k = 0; k < f.count; ++k) {
            Aircraft& c = f.craft[k];
            if (!c.present) continue;
            c.firing = false;
            // A destroyed aircraft stops moving, and it is removed after its vanish count runs
            // out.
            if (c.state == 8) {
                if (--c.vanish <= 0) c.present = false;
                continue;
            }
            c.x += dir * f.speed;
            // The drift depends on k % 5, which truncates to 1, 1, 0, 0, 0. So aircraft 0, 1, 5, 6
            // and so on sink 1 px per call, and the rest only follow their targets.
            if (side == 1) c.y += ((10 - k % 5) - 7) / 2;  // the defenders drift
            Aircraft* t = (c.target >= 0 && enemy.present && c.target < enemy.count)
                              ? &enemy.craft[c.target]
                              : nullptr;
            if (t && (!t->present || t->state == 8)) t = nullptr;
            if (t) {
                // Steering closes half the height gap, capped at 16 px per call. A gap of 3 px or
                // more sets the climb or dive pose; for example, a target 40 px below gives dy 16
                // and the diving pose.
                const int dy = std::clamp((t->y - c.y) / 2, -16, 16);
                c.y += dy;
                c.pose = dy < -2 ? 1 : dy > 2 ? 2 : 0;
                const int dx = std::abs(t->x - c.x);
                // Firing needs the target within 14 units (112 px) and uses up one weapon. A hit
                // only lands within 3 units.
                if (dx < 14 && c.weapons > 0) {
                    c.firing = true;
                    --c.weapons;
                    if (dx < 3) {
                        --t->count;
                        ++t->hits;
                        // Starting from count 3: the first hit leaves rest 2 and hits 1, giving
                        // state 5. The second leaves rest 1 and hits 2, giving state 2. The third
                        // gives rest 0, which destroys the aircraft and adds a blast.
                        const int rest = std::max(0, t->count);
                        if (rest == 0) {
                            t->state = 8;
                            t->vanish = 3;
                            effects_.push_back({kBlast, 3, t->x * 8, t->y});
                        } else if (t->hits == rest) {
                            t->state = 1;
                        } else if (t->hits >= 3 * rest) {
                            t->state = 7;
                        } else if (3 * t->hits < 2 * rest) {
                            t->state = 5;
                        } else {
                            t->state = 2;
                        }
                    }
                }
            } else {
                c.pose = 0;
            }
            // Height is kept at least 24 px inside the scene at top and bottom.
            c.y = std::clamp(c.y, 24, kSceneHeight - 24);
            // Destroyed aircraft never reach this line, so the battle ends once every flying
            // aircraft is more than 12 units outside the area.
            if (c.x > -12 && c.x < kAreaUnits + 12) anyInside = true;
        }
    }
    // Draw: the sky, trails, aircraft, tracers, flashes and explosions.
    BltRop(*work_, 0, 0, kSceneWidth, kSceneHeight, *sky_, 0, 0, Rop::Copy, work_->Bounds());
    bool drawn = false;
    const ui::Rect area = work_->Bounds();
    for (int side = 0; side < 2; ++side) {
        Formation& f = forms_[side];
        const fw::Surface16* sheet = pics_[6 + f.sheet].get();
        const bool right = ((direction_ == 1) == (side == 0));
        // The trail colour is chosen by record byte 56.
        const uint16_t trail = fw::Pixel32To565(f.trail ? 0xF0F0F0 : 0xC8D0E0);
        for (int k = 0; k < f.count; ++k) {
            const Aircraft& c = f.craft[k];
            if (!c.present) continue;
            const int px = c.x * 8, py = c.y;
            if (c.state != 8) {
                for (int line = -1; line <= 1; line += 2)
                    DrawLine(*work_, right ? px - 72 - 20 : px + 20, py + line * 2,
                             right ? px - 20 : px + 72 + 20, py + line * 2, trail, Rop::Paint,
                             true, area);
            }
            // A destroyed aircraft shows blast frames 21, 22 and 23 as vanish runs 3, 2, 1.
            // Otherwise the sprite is taken from row f.type: column 4 for state 7, column 3 for
            // states 2 and 5, and the pose column for states 0 and 1.
            const int sprite = c.state == 8 ? kBlast + std::clamp(3 - c.vanish, 0, 2)
                                            : f.type * 5 + (c.state == 7 ? 4
                                                            : c.state >= 2 ? 3
                                                                           : c.pose);
            // A climb or dive shows the aircraft squashed, as seen at an angle.
            const int flags = (right ? 0 : 1) | (c.state != 8 && c.pose != 0 ? 2 : 0);
            if (RenderTitle9Fight(sheet, px, py + ((flags & 2) ? 13 : 0), sprite, flags))
                drawn = true;
            // firing is only set when a live target exists, so c.target is a valid index here.
            if (c.firing) {
                const Aircraft& t = forms_[1 - side].craft[c.target];
                DrawLine(*work_, px + (right ? 24 : -24), py, t.x * 8, t.y,
                         fw::Pixel32To565(0xFFE060), Rop::Paint, true, area);
                RenderTitle9Fight(sheet, px + (right ? 28 : -28), py, kFlash, right ? 0 : 1);
            }
        }
    }
    // Effects are always drawn from the first sheet. Frames 3 and 2 draw blast frames 21 and 22,
    // and the last frame draws smoke.
    for (Effect& e : effects_) {
        const fw::Surface16* sheet = pics_[6].get();
        if (e.frames <= 0 || !sheet) continue;
        RenderTitle9Fight(sheet, e.x, e.y, e.frames > 1 ? kBlast + 3 - e.frames : kSmoke, 0);
        --e.frames;
    }
    std::erase_if(effects_, [](const Effect& e) { return e.frames <= 0; });
    // The screen is updated only when some sprite was visible, or on the first moving call.
    if (drawn || calls_ == 1)
        BltRop(*s_.screen, s_.sceneX, s_.sceneY, kSceneWidth, kSceneHeight, *work_, 0, 0, Rop::Copy,
               s_.screen->Bounds());
    // A battle ends when all aircraft have left the area, or at the call limit, whichever comes
    // first.
    if (!anyInside || calls_ >= kBattleCallLimit) {
        battleFirst_ = true;
        return 0;
    }
    return 1;
}

// Returns -1 after closing, 1 once the whole sequence has finished, and 0 otherwise. Each settings
// array is read at index 8.
int Title9Scene::Step(bool closing) {
    if (closing) {
        FreeBitmaps();
        return -1;
    }
    if (sceneStart_) {
        FreeBitmaps();
        LoadTitle9Data();  // what is missing just does not show
        sceneStart_ = false;
    }
    const SaverSettings& st = s_.settings;
    if (state_ == 0) {
        // A disabled title falls straight through into state 1 within the same call.
        if (st.title[8] != 1) {
            Enter(1);
        } else {
            if (first_) {
                FillClientBlack(s_);
                PlaceSceneRandomly(s_, 9);
                // The title picture stays for 25 calls when it was painted, and for 1 call when it
                // was not.
                counter_ = PaintTitleBitmap(s_, 8) ? 25 : 1;
                first_ = false;
            }
            if (--counter_ < 1) Enter(1);
            return 0;
        }
    }
    if (state_ == 1) {
        if (st.opening[8] != 1) {
            Enter(2);
        } else {
            if (first_) {
                // Music plays only when the BGM flag is on and the MIDI file was written.
                if (st.bgm[8] == 1 && WriteMidiResourceToFile(s_)) PlayMidiFile(s_);
                FillClientBlack(s_);
                openingFirst_ = true;
                first_ = false;
            }
            if (RunOpening() == 1) {
                StopAndDeleteMidi(s_);
                Enter(2);
            }
            return 0;
        }
    }
    if (state_ == 2) {
        if (first_) {
            first_ = false;
            // With the loop switch on, rounds_ is 1 and never counted down, so battles repeat
            // until the scene is closed.
            rounds_ = st.realFightLoopSwitch ? 1 : st.realFightLoopNum;
            battleFirst_ = true;
            // On a load error the message is drawn once and the run moves to the closing state.
            dataError_ = !LoadTitle9Bitmaps();
            if (dataError_) {
                const std::string text = "Data Read Error";
                DrawSaverText(s_, text, (s_.clientWidth - 8 * int(text.size())) / 2, 0,
                              ui::Rgb(255, 255, 255), 0, 0);
                Enter(3);
                return 0;
            }
        }
        // Every battle that ends, or fails to set up, costs one round.
        if (StepFight() == 0 && !st.realFightLoopSwitch) --rounds_;
        if (rounds_ <= 0) Enter(3);
        return 0;
    }
    // Returns to state 0 and frees everything, so the next call starts the whole sequence again.
    Enter(0);
    FreeBitmaps();
    StopAndDeleteMidi(s_);
    sceneStart_ = true;
    return 1;
}

}  // namespace

std::unique_ptr<Scene> MakeTitle9Scene(SaverState& s) {
    return std::make_unique<Title9Scene>(s);
}

}  // namespace zv::saver
