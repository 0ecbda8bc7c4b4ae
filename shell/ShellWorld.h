#pragma once

// What the shell's own windows and helpers keep between calls: the window registry, the colour
// tables, the button sheets and the sound effects the program loads at start, the map cursor's
// hex and the texts made from it, the chat panel's session and the wait window that borrows it,
// the debug windows, and the hooks other modules install once (the display options' check
// marks, the pack strip's lock). The program's services hold one (the `shell` slot); tests
// install their own, so nothing carries over from one test to the next. The shell's entry
// functions read the installed world once (CurrentShellWorld) and hand it to every window they
// make. Without one installed the program-wide world answers, for tools and tests that install
// no services.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/Dib.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Surface.h"
#include "platform/ui/WindowTypes.h"
#include "shell/Palettes.h"
#include "shell/PictureHelpers.h"
#include "shell/Settings.h"
#include "shell/ShellDialogs.h"
#include "shell/SoundEffects.h"
#include "shell/WindowRegistry.h"
#include "shell/skin/SkinControls.h"

namespace zv::fw {
class SoundEffect;
}

namespace zv::shell {

class ChatSession;

// The 256-entry colour tables blank Dibs are made with (Palettes.h).
struct PaletteTables {
    using Table = std::array<ui::RgbQuad, kPaletteEntries>;
    Table a{};
    Table b{};
    Table c{};
    Table d{};
    Table system{};  // behind the game palette
    std::optional<ui::LogicalPalette> gamePalette;
};

// The owner-drawn buttons' two sheets (ButtonBitmaps.h) and the face the last button drawn used.
struct ButtonSheets {
    std::unique_ptr<fw::Dib> g;
    std::unique_ptr<fw::Dib> p;
    int currentIndex = -1;
};

struct ShellWorld {
    ShellWorld();
    ~ShellWorld();
    ShellWorld(const ShellWorld&) = delete;
    ShellWorld& operator=(const ShellWorld&) = delete;

    // Answers for the program's long-lived windows unless the services name another registry.
    WindowRegistry registry;
    PaletteTables palettes;
    ButtonSheets buttons;
    std::array<std::unique_ptr<fw::SoundEffect>, kSoundEffectCount> effects;

    // The map window's cursor hex (x low, y high), the window the information pictures are drawn
    // for, and the texts GetCursorHexTerrainText and GetTroopNameText hand out.
    uint32_t cursorHex = kNoCursorHex;
    ui::Hwnd infoWindow{};
    std::string terrainText;
    std::string troopNameText;

    // The chat panel's session (null: nothing is sent) and the wait window that is up.
    ChatSession* chatSession = nullptr;
    ui::Hwnd waitWindow{};

    // The communication debug window the lines go to (the latest made) and what the debug check
    // runs.
    ui::Hwnd commDebug{};
    DebugCheckServices debugServices;

    // Installed once at start, read from whichever thread draws or applies the options.
    std::atomic<MenuCheckHook> menuCheckHook{nullptr};
    std::atomic<skin::TroopInfoExtraFlagQuery> extraFlagQuery{nullptr};

    // The one open drop-down list of the skinned combo boxes.
    ui::Hwnd openDropList{};
};

// The installed services' world, else the program-wide one.
ShellWorld& CurrentShellWorld();

}  // namespace zv::shell
