#include "mapview/MapFireAnimations.h"

#include <algorithm>
#include <utility>

#include "mapview/HexMapView.h"

namespace zv::mapview {

namespace {

constexpr int kFireKind = 0;
constexpr std::uint32_t kRunMs = MapFireAnimations::kFrameCount * MapFireAnimations::kFrameMs;

// The map view takes a hex as x in the low word and y in the high word.
std::uint32_t ViewHex(std::uint16_t hex) {
    return (hex & 0xFFu) | (static_cast<std::uint32_t>(hex >> 8) << 16);
}

// Tick counts wrap: the signed difference says which comes first.
std::int32_t Since(std::uint32_t from, std::uint32_t to) {
    return static_cast<std::int32_t>(to - from);
}

}  // namespace

int MapFireAnimations::FrameAt(std::uint32_t startMs, std::uint32_t nowMs) {
    const std::int32_t elapsed = Since(startMs, nowMs);
    if (elapsed < 0) return -1;
    return static_cast<int>(
        std::min<std::int32_t>(elapsed / static_cast<std::int32_t>(kFrameMs), kFrameCount - 1));
}

void MapFireAnimations::Add(int kind, std::span<const std::uint16_t> hexes, std::uint32_t nowMs) {
    if (hexes.empty()) return;
    Run run;
    run.kind = kind;
    run.startMs = nowMs;
    if (kind == kFireKind) {
        lastFireEndMs_ = nowMs + kRunMs;
        firedBefore_ = true;
    } else if (firedBefore_ && Since(nowMs, lastFireEndMs_) > 0) {
        run.startMs = lastFireEndMs_;
    }
    run.hexes.assign(hexes.begin(), hexes.end());
    runs_.push_back(std::move(run));
}

bool MapFireAnimations::Draw(HexMapView& view, std::uint32_t nowMs) {
    // The runs that are over first: their hexes drawn again must not cover a blast still
    // playing there.
    const std::size_t excess = runs_.size() > kMaxRuns ? runs_.size() - kMaxRuns : 0;
    std::vector<Run> playing;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        if (i >= excess && FrameAt(run.startMs, nowMs) < kFrameCount - 1) {
            playing.push_back(std::move(run));
            continue;
        }
        // The blast covers the corners of the hexes around; they are drawn again with it.
        for (std::uint16_t hex : run.hexes)
            view.DrawHexRect((hex & 0xFF) - 1, (hex >> 8) - 1, 2, 2, 0);
    }
    runs_ = std::move(playing);
    for (const Run& run : runs_) {
        const int frame = FrameAt(run.startMs, nowMs);
        if (frame < 0) continue;
        for (std::uint16_t hex : run.hexes) view.DrawHexFrame(ViewHex(hex), frame, run.kind);
    }
    return !runs_.empty();
}

}  // namespace zv::mapview
