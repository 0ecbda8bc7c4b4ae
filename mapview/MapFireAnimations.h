#pragma once

// The firing and hit frames of a fight on the game map: the thread that runs the fight hands
// the map one frame every 100 ms; frames 0-7 show the blast over the hexes of the troops that
// fought (or the bombed hex), frame 8 draws those hexes again without it.

#include <cstdint>
#include <span>
#include <vector>

namespace zv::mapview {

class HexMapView;

class MapShotFrame {
  public:
    static constexpr int kFrameCount = 9;
    static constexpr int kLastFrame = kFrameCount - 1;

    // Draws frame `frame` of `kind` (0 firing, 1 hit) over `hexes` (x | y << 8) into the view's
    // back buffer and keeps it, so that a redraw of the whole map before the next frame shows it
    // again. The last frame draws the hexes as the map shows them, with the neighbours the
    // blast covered, and keeps nothing.
    void Show(HexMapView& view, int kind, int frame, std::span<const std::uint16_t> hexes);
    // The frame kept, drawn again over a freshly drawn map.
    void Redraw(HexMapView& view) const;
    bool Empty() const { return hexes_.empty(); }
    void Clear() { hexes_.clear(); }

  private:
    int kind_ = 0;
    int frame_ = 0;
    std::vector<std::uint16_t> hexes_;
};

}  // namespace zv::mapview
