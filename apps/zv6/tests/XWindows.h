#pragma once

// What an X server shows of a program's windows (Xlib stays in XWindows.cpp: its macros clash
// with the test framework's names).

#include <string>

namespace zv::testing {

struct XWindowInfo {
    // The window's own area in screen coordinates (without a frame the window manager draws).
    int left = 0, top = 0, width = 0, height = 0;
    bool decorated = false;  // the window manager draws a frame and caption around it
    bool above = false;      // it asks to be kept above other windows (_NET_WM_STATE_ABOVE)
    bool focused = false;    // it, or a window inside it, has the keyboard focus
};

// The viewable top-level window of process `pid` (its _NET_WM_PID) on the X server `display`:
// a client of the window manager when one runs, else a child of the root window. False when
// there is none (or the server cannot be reached).
bool WindowOfProcess(const std::string& display, long pid, XWindowInfo* info);

// Whether a window manager that follows the desktop conventions runs on `display`.
bool HasWindowManager(const std::string& display);

}  // namespace zv::testing
