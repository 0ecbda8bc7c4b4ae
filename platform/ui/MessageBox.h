#pragma once

// Message boxes: a modal dialog sized to its text, with one of the MB_ button sets, an icon, a
// default button and a modality (DialogConstants.h). Texts are Shift-JIS. Returns the id of
// the button chosen (IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE), or 0 when no box
// could be made.

#include <cstdint>
#include <string>

#include "platform/ui/DialogConstants.h"
#include "platform/ui/WindowTypes.h"

namespace zv::ui {

int MessageBox(Hwnd owner, const std::string& text, const std::string& caption, uint32_t type);

// The text an open message box shows (Shift-JIS), as a static control's text would be read;
// empty for a window that is no open message box.
std::string GetMessageBoxText(Hwnd box);

}  // namespace zv::ui
