#pragma once

// The three window classes that show a map through a MapViewContext: the game map (an MDI child,
// window kind MapWnd), the small map of the organisation dialog and the opening demonstration's
// map.

#include <cstdint>

#include "platform/ui/WindowTypes.h"

namespace zv::mapview {

class MapViewContext;
struct MapWorld;

inline constexpr const char* kRealViewWindowClass = "RealViewWindow";
inline constexpr const char* kRealChileViewWindowClass = "RealChileViewWindow";
inline constexpr const char* kChileOpeningViewWindowClass = "ChileOpeningViewWindow";

// Registers the three classes (again: nothing).
void RegisterMapViewClasses();

// The windows over `world` (or the installed world; none: null, no window). Without a parent
// the game map is a window of its own.
ui::Hwnd CreateRealViewWindow(MapWorld& world, ui::Hwnd parent, int x, int y, int width,
                              int height);
ui::Hwnd CreateRealViewWindow(ui::Hwnd parent, int x, int y, int width, int height);
// The game map as a document window of an MDI client (title in Shift-JIS, the MDI child styles).
ui::Hwnd CreateRealViewDocument(ui::Hwnd mdiClient, const char* titleSjis, std::uint32_t style);
ui::Hwnd CreateRealChileViewWindow(ui::Hwnd parent, int id);
ui::Hwnd CreateChileOpeningViewWindow(MapWorld& world, ui::Hwnd parent, int id);

// The map-view object of a map window; null for any other window.
MapViewContext* GetMapViewContext(ui::Hwnd window);

}  // namespace zv::mapview
