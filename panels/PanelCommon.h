#pragma once

// What every panel window does alike: its class, its size taken from its picture, the picture
// restored from the copy the window keeps of its file before each repaint, text on the picture,
// and the close that asks the frame instead of closing.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "platform/ui/Surface.h"
#include "platform/ui/WindowTypes.h"

namespace zv::panels {

constexpr ui::ColorRef kWhite = 0xFFFFFF;
constexpr ui::ColorRef kYellow = 0x00FFFF;
constexpr ui::ColorRef kGreen = 0x008000;

// A unit (UnitInfo index) that names none: no transformation, nothing chosen.
constexpr std::uint16_t kNoUnitInfo = 0xFFFF;

// Registers the class once (CS_HREDRAW | CS_VREDRAW, 4 window bytes, arrow cursor, no
// background brush unless `background` is set). False when it could not be registered.
bool RegisterPanelClass(const char* name, ui::WndProc proc, bool grayBackground = false);

// Sizes the window to w x h of client area at (0, 0) without repainting, adding the frame and
// the caption when its style has a caption.
void SizePanelToClient(ui::Hwnd window, int w, int h);

// Copies the picture as read from its file (colour-keyed) over the whole Dib.
void RestorePicture(fw::Dib* dib, fw::Dib* picture);
// A copy of the picture file as a new Dib (empty when the file is missing).
std::unique_ptr<fw::Dib> LoadPicture(const char* file);

// One line of text on the Dib in the gothic face; the text is UTF-8.
void PanelText(ui::Hwnd window, fw::Dib* dib, int x, int y, const std::string& utf8, int size,
               ui::ColorRef color);
// The same for Shift-JIS text out of the tables.
void PanelTextSjis(ui::Hwnd window, fw::Dib* dib, int x, int y, const char* sjis, int size,
                   ui::ColorRef color);

void InvalidateAndUpdate(ui::Hwnd window);

// WM_CLOSE of a panel: WM_COMMAND `command` (lParam 0) to the frame window.
void SendCloseCommandToFrame(int command);

// The stock NULL_BRUSH as a message answer (WM_CTLCOLORBTN, WM_CTLCOLORSTATIC).
ui::LResult NullBrushResult();

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zv::panels
