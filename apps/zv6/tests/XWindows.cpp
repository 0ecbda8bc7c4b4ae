#include "apps/zv6/tests/XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace zv::testing {
namespace {

// A window can go between listing it and asking about it; Xlib's own handler would end the
// test process for that.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// The values of a property of 32-bit items (windows, atoms, cardinals); empty when it is absent.
std::vector<unsigned long> Property(::Display* x, ::Window w, const char* name, Atom type) {
    std::vector<unsigned long> values;
    const Atom atom = XInternAtom(x, name, True);
    if (atom == None) return values;
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, w, atom, 0, 1024, False, type, &actual, &format, &items, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + items);
    }
    if (data) XFree(data);
    return values;
}

// Whether `inner` is `outer` or lies inside it.
bool Within(::Display* x, ::Window inner, ::Window outer) {
    while (inner != None && inner != PointerRoot) {
        if (inner == outer) return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, inner, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        inner = parent;
    }
    return false;
}

}  // namespace

bool WindowOfProcess(const std::string& display, long pid, XWindowInfo* info) {
    XSetErrorHandler(&IgnoreXError);
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const ::Window rootWindow = DefaultRootWindow(x);
    // A window manager lists its clients (each inside a frame of its own); without one the
    // programs' windows are the root's children.
    std::vector<unsigned long> candidates = Property(x, rootWindow, "_NET_CLIENT_LIST", XA_WINDOW);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, rootWindow, &root, &parent, &children, &count)) {
        candidates.insert(candidates.end(), children, children + count);
    }
    if (children) XFree(children);
    const Atom above = XInternAtom(x, "_NET_WM_STATE_ABOVE", True);
    bool found = false;
    for (unsigned long candidate : candidates) {
        const ::Window w = candidate;
        const std::vector<unsigned long> owner = Property(x, w, "_NET_WM_PID", XA_CARDINAL);
        if (owner.size() != 1 || long(owner[0]) != pid) continue;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) continue;
        ::Window ignored = 0;
        int left = 0, top = 0;
        XTranslateCoordinates(x, w, rootWindow, 0, 0, &left, &top, &ignored);
        *info = XWindowInfo{};
        info->left = left;
        info->top = top;
        info->width = a.width;
        info->height = a.height;
        for (unsigned long side : Property(x, w, "_NET_FRAME_EXTENTS", XA_CARDINAL))
            info->decorated |= side != 0;
        for (unsigned long state : Property(x, w, "_NET_WM_STATE", XA_ATOM))
            info->above |= above != None && state == above;
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(x, &focus, &revert);
        info->focused = Within(x, focus, w);
        found = true;
        break;
    }
    XCloseDisplay(x);
    return found;
}

bool HasWindowManager(const std::string& display) {
    XSetErrorHandler(&IgnoreXError);
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const bool has =
        !Property(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
    XCloseDisplay(x);
    return has;
}

}  // namespace zv::testing
