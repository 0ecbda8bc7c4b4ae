#include "mapview/MapFireAnimations.h"

#include <algorithm>

#include "mapview/HexMapView.h"

namespace zv::mapview {

namespace {

// The map view takes a hex as x in the low word and y in the high word.
std::uint32_t ViewHex(std::uint16_t hex) {
    return (hex & 0xFFu) | (static_cast<std::uint32_t>(hex >> 8) << 16);
}

}  // namespace

void MapShotFrame::Show(HexMapView& view, int kind, int frame, std::span<const std::uint16_t> hexes) {
    frame = std::clamp(frame, 0, kLastFrame);
    if (frame == kLastFrame) {
        // The hexes as the map draws them, and the corners of the hexes around, which the
        // blast covered.
        for (std::uint16_t hex : hexes) view.DrawHexRect((hex & 0xFF) - 1, (hex >> 8) - 1, 2, 2, 0);
        hexes_.clear();
        return;
    }
    kind_ = kind;
    frame_ = frame;
    hexes_.assign(hexes.begin(), hexes.end());
    Redraw(view);
}

void MapShotFrame::Redraw(HexMapView& view) const {
    for (std::uint16_t hex : hexes_) view.DrawHexFrame(ViewHex(hex), frame_, kind_);
}

}  // namespace zv::mapview
