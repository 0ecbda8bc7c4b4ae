/*
 * Shared helpers for the panel windows. It registers a panel class, skipping a class that is
 * already known, and sizes a window so that its client area matches its picture. It also copies a
 * kept picture back over a Dib before repainting, draws UTF-8 or Shift-JIS text onto a Dib, and
 * sends a panel's close to the frame window as a menu command. The only state these functions hold
 * is the static stock null brush in NullBrushResult.
 */
#include "panels/PanelCommon.h"

#include <cstdarg>
#include <cstdio>

#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

bool RegisterPanelClass(const char* name, ui::WndProc proc, bool grayBackground) {
    ui::WindowClass existing;
    // A class that is already registered counts as success, so each panel can call this before
    // every creation without failing on the second call.
    if (ui::GetClassInfo(name, &existing)) return true;
    ui::WindowClass wc;
    wc.name = name;
    wc.proc = proc;
    wc.style = ui::CS_HREDRAW | ui::CS_VREDRAW;
    wc.windowExtraBytes = 4;
    wc.cursor = ui::LoadCursor(nullptr, ui::IDC_ARROW);
    if (grayBackground) {
        wc.hasBackground = true;
        wc.background = ui::Rgb(128, 128, 128);
    }
    return ui::RegisterClass(wc);
}

void SizePanelToClient(ui::Hwnd window, int w, int h) {
    const uint32_t style = uint32_t(ui::GetWindowLong(window, ui::GWL_STYLE));
    // Frame and caption sizes are added only for a captioned window. For example, a 200 x 100
    // client with a dialog frame of 3 and a caption of 19 is set to 206 x 125.
    if (style & ui::WS_CAPTION) {
        w += 2 * ui::GetSystemMetrics(ui::SM_CXDLGFRAME);
        h += 2 * ui::GetSystemMetrics(ui::SM_CYDLGFRAME) + ui::GetSystemMetrics(ui::SM_CYCAPTION);
    }
    ui::SetWindowPos(window, ui::Hwnd{}, 0, 0, w, h, ui::SWP_NOZORDER | ui::SWP_NOREDRAW);
}

void RestorePicture(fw::Dib* dib, fw::Dib* picture) {
    // Nothing is drawn when either Dib is missing or the picture has no bits, so the Dib keeps its
    // current contents.
    if (dib == nullptr || picture == nullptr || !picture->HasBits()) return;
    fw::HvDIBitBlt(dib, 0, 0, dib->GetWidth(), dib->GetHeight(), picture, 0, 0, 0);
}

std::unique_ptr<fw::Dib> LoadPicture(const char* file) {
    return std::make_unique<fw::Dib>(file);
}

void PanelText(ui::Hwnd window, fw::Dib* dib, int x, int y, const std::string& utf8, int size,
               ui::ColorRef color) {
    fw::DrawTextOnDib(window, dib, x, y, utf8.c_str(), size, 1, color, ui::TextEncoding::Utf8);
}

void PanelTextSjis(ui::Hwnd window, fw::Dib* dib, int x, int y, const char* sjis, int size,
                   ui::ColorRef color) {
    fw::DrawTextOnDib(window, dib, x, y, sjis, size, 1, color, ui::TextEncoding::ShiftJis);
}

void InvalidateAndUpdate(ui::Hwnd window) {
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
}

void SendCloseCommandToFrame(int command) {
    const ui::Hwnd frame = shell::GetWindowOfKind(shell::WindowKind::FrameWnd);
    if (frame) ui::SendMessage(frame, ui::WM_COMMAND, ui::WParam(command), 0);
}

ui::LResult NullBrushResult() {
    // The brush is static, so the address handed back as the message answer stays valid after the
    // call returns.
    static const ui::Brush kNull = ui::StockBrush(ui::NULL_BRUSH);
    return reinterpret_cast<ui::LResult>(&kNull);
}

std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Output longer than 255 characters is cut to fit the 256-byte buffer, and vsnprintf still
    // ends it with a zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace zv::panels
