/*
 * Holds one fight pane's animation state, all derived from a fight record. Start copies the record
 * and picks which of its two sides the pane shows. It then chooses a layout mode and fills six
 * MemberView entries, reticle start points included. Step is called once per tick: it advances a
 * frame counter and a per-phase counter, moves to the next phase when a phase's time is up, and
 * reports sounds, hiding, ending and finishing through StepResult. The stage functions map the
 * frame to a stage time and a fade level, and the queries turn stored bytes into sheet rows, codes
 * and a background name. Start must run before Step or any query.
 */
#include "panels/FightModel.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "rules/context/RuleHelpers.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/RuleCursors.h"

namespace zv::panels::fight {

namespace {

// Member bytes the animation reads.
constexpr int kUnit = 0, kMachinesBefore = 2, kBefore = 4, kAction = 24, kWeaponSlot = 32;
constexpr int kTargeted = 38, kPlatoonOverride = 39, kMachinesAfter = 40, kAfter = 42;
// Side bytes.
constexpr int kCountry = 2, kName = 4, kNameBytes = 24, kCategory = 29, kLandKind = 30;
constexpr int kMembersAt = 32;
// A targeted-machine mask of 0xFF means no machine is targeted.
constexpr uint8_t kNoTargets = 0xFF;

// Start frame and length of each stage. The simple display drops three stages (kNeverStage) and
// starts stage 4 at frame 20 instead of 35.
constexpr StageTiming kFull[kStageCount] = {{0, 10},  {5, 10},  {10, 10},
                                            {30, 10}, {35, 10}, {45, 10}};
constexpr StageTiming kSimple[kStageCount] = {{0, 10},          {5, 10},  {kNeverStage, 0},
                                              {kNeverStage, 0}, {20, 10}, {kNeverStage, 0}};

// Reads a signed little-endian 16-bit value; the bytes FF FF give -1, the empty member id that
// Start checks for.
int16_t S16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// Categories 4 and 5 count as sea. This decides the layout mode and the "s" background variant.
bool IsSea(int category) {
    return category == 4 || category == 5;
}

}  // namespace

StageTiming FightStageTiming(int stage, bool simple) {
    // A stage index outside the table counts as a stage that never plays.
    if (stage < 0 || stage >= kStageCount) return {kNeverStage, 0};
    return simple ? kSimple[stage] : kFull[stage];
}

int FightStageTime(int stage, int frame, bool simple) {
    const StageTiming s = FightStageTiming(stage, simple);
    // Frames from start to start + length inclusive map to 0..length, so a 10-tick stage covers 11
    // frames. A frame outside them, or a dropped stage, gives -1.
    if (s.start == kNeverStage || frame < s.start || frame > s.start + s.length) return -1;
    return frame - s.start;
}

int FightStageLevel(int stage, int frame, bool simple) {
    const int t = FightStageTime(stage, frame, simple);
    if (t < 0) return -1;
    // The level climbs with t to 5 at t = 5 and falls after it: t = 3 gives 3, t = 6 gives 4, t =
    // 10 gives 0. RevealFightPicture treats 5 as fully shown and 0 as blank.
    return t <= 4 ? t : 10 - t;
}

// Integer percent of one machine's full durability, e.g. 30 of 40 gives 75. A non-positive
// perMachine gives 0 rather than a division by zero.
int DurabilityPercent(int durability, int perMachine) {
    if (perMachine <= 0) return 0;
    return durability * 100 / perMachine;
}

void FightPaneModel::Start(const uint8_t* record, bool simple, rules::TableDirectory* tables,
                           uint8_t player) {
    // Reset.
    phase_ = kPhaseIntro;
    frame_ = 0;
    counters_ = {};
    members_ = {};
    category_ = 0xFF;
    mode_ = -1;
    shownSide_ = 0;
    banner_.clear();
    // Copies kRecordSize bytes, so the record must hold at least that many. Everything later reads
    // this copy, not the caller's buffer.
    std::memcpy(record_.data(), record, kRecordSize);
    simple_ = simple;

    // The side this pane shows.
    const uint8_t a = record_[kCountry], b = record_[kSideSize + kCountry];
    auto allied = [&](uint8_t c) {
        return tables != nullptr && rules::AreCountriesAllied(*tables, c, player) != 0;
    };
    if (pane_ == 0) {
        shownSide_ = (!allied(a) && allied(b)) ? 0 : 1;
    } else {
        shownSide_ = allied(b) ? 1 : 0;
    }
    const uint8_t* side = Side(shownSide_);
    const uint8_t* other = Side(1 - shownSide_);
    const char* name = reinterpret_cast<const char*>(side + kName);
    // The banner is the side's name up to its first NUL, never more than 24 bytes.
    banner_.assign(name, strnlen(name, kNameBytes));
    category_ = side[kCategory];

    // Layout.
    std::unique_ptr<rules::UnitInfoCursor> unit;
    if (tables) unit = std::make_unique<rules::UnitInfoCursor>(*tables);
    bool missiles = false;
    // Any present member whose unit kind lies in 120-126 switches the whole pane to mode 3. It
    // also forces category 1, which picks the "a" background variant and explosion rows 96/144.
    for (int m = 0; m < kMembers; ++m) {
        const uint8_t* p = side + kMembersAt + kMemberSize * m;
        const int16_t id = S16(p + kUnit);
        if (id == -1 || p[kMachinesBefore] == 0 || !unit || !unit->Select(id)) continue;
        const int kind = unit->GetUnitKind();
        if (kind >= 120 && kind <= 126) missiles = true;
    }
    if (missiles) {
        mode_ = 3;
        category_ = 1;
    } else if (IsSea(category_) && IsSea(other[kCategory])) {
        mode_ = 2;
    } else if (IsSea(category_)) {
        mode_ = 1;
    } else {
        mode_ = 0;
    }

    // Member tables.
    for (int m = 0; m < kMembers; ++m) {
        const uint8_t* p = side + kMembersAt + kMemberSize * m;
        MemberView& v = members_[size_t(m)];
        v.unit = S16(p + kUnit);
        // Machine counts are clamped to kMachines, so drawing loops stay within the eight-entry
        // arrays.
        v.machinesBefore = std::min<int>(p[kMachinesBefore], kMachines);
        v.machinesAfter = std::min<int>(p[kMachinesAfter], kMachines);
        v.action = p[kAction];
        v.weaponSlot = p[kWeaponSlot];
        const bool selects = v.unit != -1 && unit && unit->Select(v.unit);
        // A member is valid only when its unit is found and it had at least one machine before the
        // fight.
        v.valid = selects && v.machinesBefore > 0;
        if (selects) v.unitKind = unit->GetUnitKind();
        // A nonzero override byte sets the platoon directly. The before and after durabilities are
        // not copied then; they stay as reset, so this member gets no labels and no shots.
        if (p[kPlatoonOverride] != 0) {
            v.platoon = p[kPlatoonOverride];
            if (selects) v.perMachine = unit->GetDurabilityPerUnit();
        } else if (v.valid) {
            // Otherwise the platoon is the unit's maximum strength. A member that is neither
            // overridden nor valid keeps the reset platoon.
            v.platoon = unit->GetMaxStrength();
            v.perMachine = unit->GetDurabilityPerUnit();
            std::memcpy(v.before, p + kBefore, kMachines);
            std::memcpy(v.after, p + kAfter, kMachines);
        }
        // Shot 1 marks a machine that was damaged but kept some durability, shot 2 one that went
        // to zero. Unchanged or empty machines stay at 0.
        for (int i = 0; i < kMachines; ++i) {
            if (v.before[i] != 0 && v.after[i] != 0 && v.before[i] != v.after[i])
                v.shot[i] = 1;
            else if (v.before[i] != 0 && v.after[i] == 0)
                v.shot[i] = 2;
        }
        const uint8_t targets = p[kTargeted];
        // Only the low six bits count, one per reticle; 0xFF means none.
        v.targeted = targets == kNoTargets ? 0 : uint8_t(targets & 0x3F);
        for (int j = 0; j < kReticles; ++j) {
            if (v.targeted & (1 << j)) {
                FightReticlePath(pane_, m, v.platoon, j, mode_, &v.reticle[j], &v.motion[j]);
            }
        }
    }
    // Ticks per phase, indexed by phase. Step ends a phase once its counter reaches duration - 1,
    // so a 15 here plays 14 ticks.
    durations_ = {15, 15, 5, simple ? 15 : 30};
}

StepResult FightPaneModel::Step(bool soundOn) {
    StepResult r;
    // After the last phase every call returns an empty result.
    if (phase_ >= kPhaseFinished) return r;
    // The annihilation stage decides whether the fight goes on.
    if (FightStageTime(kAnnihilationStage, frame_, simple_) >= 0) {
        if (ShownSideSurvives() && OtherSideSurvives())
            r.endFight = true;
        else if (ShownSideSurvives())
            r.hidePane = true;
    }
    // Impact sounds are counted only on the impact phase's first tick, one per damaged or
    // destroyed machine. They are skipped when the shown country reads as 4.
    if (phase_ == kPhaseImpact && counters_[kPhaseImpact] == 0 && soundOn && ShownCountry() != 4) {
        for (const MemberView& v : members_) {
            for (int i = 0; i < kMachines; ++i)
                r.impactSounds += (v.shot[i] == 1 || v.shot[i] == 2);
        }
    }
    // The reticles travel on the targeting phase's ticks 3, 4 and 5, after being drawn.
    if (phase_ == kPhaseTargeting && counters_[kPhaseTargeting] >= 3 && counters_[kPhaseTargeting] <= 5) {
        for (MemberView& v : members_) {
            for (int j = 0; j < kReticles; ++j) {
                if (!(v.targeted & (1 << j))) continue;
                v.reticle[j].x += v.motion[j].x;
                v.reticle[j].y += v.motion[j].y;
            }
        }
    }
    // The phase counter and the frame advance after the tick's work. In the simple display the
    // targeting phase is skipped, right after the intro ends.
    ++counters_[size_t(phase_)];
    ++frame_;
    if (counters_[size_t(phase_)] >= durations_[size_t(phase_)] - 1) {
        ++phase_;
        if (simple_ && phase_ == kPhaseTargeting) ++phase_;
        if (phase_ >= kPhaseFinished) {
            // The phase is clamped so that finished is reported only once.
            phase_ = kPhaseFinished;
            r.finished = true;
        }
    }
    return r;
}

int FightPaneModel::ShownCountry() const {
    // Country codes above 4 read as 4, the last entry of the five-entry country tables.
    return std::min<int>(Side(shownSide_)[kCountry], 4);
}
int FightPaneModel::OtherCountry() const {
    return std::min<int>(Side(1 - shownSide_)[kCountry], 4);
}

bool FightPaneModel::SideSurvives(int side) const {
    const uint8_t* s = Side(side);
    for (int m = 0; m < kMembers; ++m) {
        // Reads the raw machine-after byte, not the clamped copy. A side survives if any member
        // keeps a machine.
        if (s[kMembersAt + kMemberSize * m + kMachinesAfter] != 0) return true;
    }
    return false;
}
bool FightPaneModel::ShownSideSurvives() const {
    return SideSurvives(shownSide_);
}
bool FightPaneModel::OtherSideSurvives() const {
    return SideSurvives(1 - shownSide_);
}

int FightPaneModel::ActionCode(int m) const {
    const MemberView& v = members_[size_t(m)];
    int a = v.action;
    // Without a weapon slot (0xFF), codes 0-4 become 8. Codes 8 and 0xFF mean no action plate
    // (-1), and any other code is returned as it is.
    if (v.weaponSlot == 0xFF && a <= 4) a = 8;
    if (a == 8 || a == 0xFF) return -1;
    return a;
}

int FightPaneModel::ResultRow(int m) const {
    const MemberView& v = members_[size_t(m)];
    // Row 2 (row 3 in mode 3) when every machine is lost, row 1 when any machine was hit,
    // otherwise row 0. It indexes both the result words and the mark sheet's result rows.
    if (v.machinesBefore != 0 && v.machinesAfter == 0) return mode_ == 3 ? 3 : 2;
    for (int i = 0; i < kMachines; ++i) {
        if (v.shot[i] != 0) return 1;
    }
    return 0;
}

// Country 4 gets a fixed picture. Otherwise the land kind picks the base and the category the
// suffix, e.g. land kind 3 with category 4 gives "fback01s.bmp". Land kind 20 depends on the mode.
// An unlisted land kind or category gives an empty name, which LoadFightBackground takes as no
// picture.
std::string FightPaneModel::BackgroundName() const {
    const uint8_t* side = Side(shownSide_);
    if (side[kCountry] == 4) return "fback_uk.bmp";
    const int k = side[kLandKind];
    const char* base = nullptr;
    if (k == 3 || k == 5)
        base = "fback01";
    else if (k == 4 || k == 14)
        base = "fback02";
    else if (k == 20)
        base = (mode_ == 1 || mode_ == 2) ? "fback02" : "fback07";
    else if (k == 0 || k == 2 || (k >= 6 && k <= 9))
        base = "fback03";
    else if (k == 1 || k == 10)
        base = "fback04";
    else if (k == 11 || k == 12)
        base = "fback05";
    else if (k >= 21 && k <= 28)
        base = "fback06";
    else if (k == 13 || (k >= 15 && k <= 19))
        base = "fback07";
    if (base == nullptr) return "";
    const char* variant = nullptr;
    if (category_ == 1 || category_ == 2)
        variant = "a";
    else if (category_ == 3)
        variant = "l";
    else if (category_ == 4 || category_ == 5)
        variant = "s";
    if (variant == nullptr) return "";
    return std::string(base) + variant + ".bmp";
}

bool FightPaneModel::ReticlesShowing() const {
    // Reticles show over the first ten targeting ticks.
    return phase_ == kPhaseTargeting && counters_[kPhaseTargeting] < 10;
}

int FightPaneModel::ReticleRow() const {
    const int c = OtherCountry();
    // Two rows per other-side country. From the eighth targeting tick on, odd ticks take the
    // second row, e.g. country 1 at tick 9 gives row 3.
    if (counters_[1] >= 8 && (counters_[1] & 1)) return 2 * c + 1;
    return 2 * c;
}

int FightPaneModel::ExplosionColumn() const {
    // The column stops at 4, so the last of the five explosion frames holds once the counter
    // passes it.
    return std::min(counters_[2], 4);
}

int FightPaneModel::ExplosionRow(int shot) const {
    const bool destroyed = shot == 2;
    // A destroyed machine's row lies 48 pixels below a damaged one's. Categories other than 1-3
    // (sea included) use rows 192/240.
    if (category_ == 1 || category_ == 2 || mode_ == 3) return destroyed ? 144 : 96;
    if (category_ == 3) return destroyed ? 48 : 0;
    return destroyed ? 240 : 192;
}

}  // namespace zv::panels::fight
