/*
 * Keeps one window handle per window kind number, plus a name for each kind. The slots are atomic,
 * so a window may be stored on one thread and looked up on another. GetWindowOfKind hands out a
 * stored handle only while its window still exists, whereas StoredHandle returns the raw slot. The
 * free functions use the installed services' registry when there is one, and otherwise the current
 * shell world's.
 */
#include "shell/WindowRegistry.h"

#include "platform/ui/Window.h"
#include "shell/ProgramServices.h"
#include "shell/ShellWorld.h"

namespace zv::shell {

namespace {

// One name per kind number, in kind order; the array's size is kWindowKindCount.
constexpr std::string_view kWindowKindNames[kWindowKindCount] = {
    "FrameWnd",        "MdiWnd",        "BackWnd",         "SelGameWnd",   "SelPaletteWnd",
    "UnitListWnd",     "SiteListWnd",   "CampInfoWnd",     "HqWnd",        "TroopNumListWnd",
    "UnitKindListWnd", "LandListWnd",   "LandBaseInfoWnd", "TroopListWnd", "SelToolWnd",
    "TerToolWnd",      "MapWnd",        "TreeViewWnd",     "TreeViewWnd2", "TroopListView",
    "TableGroopWnd",   "UnitContent",   "AriaInfo",        "NewsWnd",      "ResultWnd",
    "UnitSinpleInfo",  "TerrainInfo",   "PauseWnd",        "MessageWnd",   "SpeedWnd",
    "PanelManeger",    "RealManager",   "CommandWnd",      "NowGraspWnd",  "HelperWindow",
    "ChatWindow",      "ReceverParaWd", "TransFaParaWd",
};

// Every lookup and store goes through this check: an out-of-range kind reads as a null handle or
// empty name, and storing to one is ignored.
bool IsKind(int kind) {
    return kind >= 0 && kind < kWindowKindCount;
}

}  // namespace

std::string_view WindowKindName(int kind) {
    return IsKind(kind) ? kWindowKindNames[kind] : std::string_view();
}

std::optional<WindowKind> WindowKindFromNumber(int kind) {
    if (!IsKind(kind)) return std::nullopt;
    return WindowKind(kind);
}

WindowRegistry::WindowRegistry() {
    // Every slot starts at 0, the null handle.
    Clear();
}

ui::Hwnd WindowRegistry::GetWindowOfKind(WindowKind kind) const {
    return GetWindowOfKind(int(kind));
}

ui::Hwnd WindowRegistry::GetWindowOfKind(int kind) const {
    // A destroyed window's handle stays in its slot until overwritten, so the IsWindow test keeps
    // a stale handle from being returned.
    const ui::Hwnd h = StoredHandle(kind);
    return (h && ui::IsWindow(h)) ? h : ui::Hwnd{};
}

void WindowRegistry::SetWindowOfKind(WindowKind kind, ui::Hwnd window) {
    SetWindowOfKind(int(kind), window);
}

void WindowRegistry::SetWindowOfKind(int kind, ui::Hwnd window) {
    if (IsKind(kind)) slots_[kind].store(window.value);
}

ui::Hwnd WindowRegistry::StoredHandle(int kind) const {
    return IsKind(kind) ? ui::Hwnd{slots_[kind].load()} : ui::Hwnd{};
}

void WindowRegistry::Clear() {
    for (auto& slot : slots_) slot.store(0);
}

WindowRegistry& CurrentWindowRegistry() {
    const ProgramServices* services = CurrentServices();
    // Services with no registry of their own fall back to the shell world, just as when no
    // services are installed.
    return services != nullptr && services->registry != nullptr ? *services->registry
                                                            : CurrentShellWorld().registry;
}

ui::Hwnd GetWindowOfKind(WindowKind kind) {
    return CurrentWindowRegistry().GetWindowOfKind(kind);
}
bool IsWindowOfKindVisible(WindowKind kind) {
    const ui::Hwnd h = GetWindowOfKind(kind);
    // False both when no live window of the kind exists and when it is hidden.
    return h && ui::IsWindowVisible(h);
}
ui::Hwnd GetWindowOfKind(int kind) {
    return CurrentWindowRegistry().GetWindowOfKind(kind);
}
void SetWindowOfKind(WindowKind kind, ui::Hwnd window) {
    CurrentWindowRegistry().SetWindowOfKind(kind, window);
}
void ForgetWindowOfKind(WindowKind kind, ui::Hwnd window) {
    // Clears the slot only if it still holds this window, so a newer window of the same kind that
    // replaced it stays registered.
    if (GetWindowOfKind(kind) == window) SetWindowOfKind(kind, ui::Hwnd{});
}
void SetWindowOfKind(int kind, ui::Hwnd window) {
    CurrentWindowRegistry().SetWindowOfKind(kind, window);
}

}  // namespace zv::shell
