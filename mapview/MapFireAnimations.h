#pragma once

// The firing and hit animations of fights on the game map: nine frames, 100 ms each, over the
// hexes of the troops that fought (or the bombed hex). The map window plays them on its own
// timer, so the clock step that fought goes on at once instead of waiting for the frames.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zv::mapview {

class HexMapView;

class MapFireAnimations {
  public:
    // Frames 0-7 show the blast; at 8 the hexes are drawn again.
    static constexpr int kFrameCount = 9;
    static constexpr std::uint32_t kFrameMs = 100;
    // Runs kept at once; a larger battle finishes its oldest runs early (a step seldom adds more
    // than a dozen).
    static constexpr std::size_t kMaxRuns = 64;

    // A run of `kind` (0 firing, 1 hit) over `hexes` (x | y << 8), from `nowMs` on (a tick
    // count). A hit run shows what the shot did: it starts no sooner than the last firing run
    // ends.
    void Add(int kind, std::span<const std::uint16_t> hexes, std::uint32_t nowMs);
    // Draws every run's frame at `nowMs` into the view's back buffer: a run past its last frame
    // (or beyond kMaxRuns, oldest first) draws its hexes and their neighbours again, without
    // the blast, and is dropped. True while runs remain.
    bool Draw(HexMapView& view, std::uint32_t nowMs);
    bool Empty() const { return runs_.empty(); }
    void Clear() { runs_.clear(); }

    // The frame a run started at `startMs` shows at `nowMs`: -1 before its start, kFrameCount - 1
    // and more once it is over.
    static int FrameAt(std::uint32_t startMs, std::uint32_t nowMs);

  private:
    struct Run {
        int kind = 0;
        std::uint32_t startMs = 0;
        std::vector<std::uint16_t> hexes;
    };
    std::vector<Run> runs_;
    bool firedBefore_ = false;
    std::uint32_t lastFireEndMs_ = 0;
};

}  // namespace zv::mapview
