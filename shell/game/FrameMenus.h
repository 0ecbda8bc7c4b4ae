#pragma once

// The frame's menus, its accelerators and what each menu command does.
//
// Menus: 313 (the map editor's bar, carried while no game is played), 314 (the game's bar,
// carried while a game is played), 350 (the in-game system menu), 352 and 353 (its fight and
// sound pop-ups on their own) and 101 (the development bar with every command the frame knows).
// Accelerators: 102 (Ctrl+F5 redraw, Ctrl+N).
//
// Greyed items: the document's (40009-40011, 40043, 40047, 40055-40057, 40080) and the bar's
// third popup while no document is open (EnableMenusForMode), Undo and Redo while they have no
// step, and the few commands whose handler says it cannot run now without harm. Every other item
// stays live; a command with nothing to act on (no window of its kind, no map) does nothing.

#include <functional>

#include "platform/ui/WindowTypes.h"
#include "shell/FrameCommands.h"

namespace zv::shell {

void RegisterFrameMenus();

using FrameCommandHandler = std::function<ui::LResult(ui::Hwnd frame, ui::WParam w, ui::LParam l)>;
using FrameCommandAvailable = std::function<bool()>;
struct FrameCommand {
    FrameCommandHandler run;
    FrameCommandAvailable available;  // empty: available while installed
};
// Installs (or, with an empty handler, removes) the handler of a command that the frame leaves
// to another part of the program: 40002, 40007-40011, 40013, 40014, 40015, 40030, 40040,
// 40041, 40062, 40086, 40088, 40097, 40098, 40099, 40118, 40119, 40122, 40132, 40133. A handler
// installed for one of the frame's own commands replaces what the frame does. `available`
// says when the command can run (its item greyed otherwise): only for a command that would do
// harm otherwise. The document items still need an open document either way.
// The handlers live in the program's FrameSession: without one installed nothing is kept.
void SetFrameCommandHandler(int command, FrameCommandHandler handler, FrameCommandAvailable available = {});
void ClearFrameCommandHandlers();
// Whether another part of the program installed a handler for the command.
bool HasFrameCommandHandler(int command);

// The frame's WM_COMMAND. *handled is false for commands the frame does not know.
ui::LResult HandleFrameCommand(ui::Hwnd frame, ui::WParam w, ui::LParam l, bool* handled);
// Whether the command is a row of the frame's command table.
bool IsFrameCommand(int command);
// Whether the command's item is live: the mode allows it and its handler, if any, says so.
bool IsFrameCommandAvailable(int command);
// Enables the items of the frame's menu that can run now and greys the others.
void UpdateFrameMenuItems(ui::Hwnd frame);

// Starts the named music file of the program directory (null: stops the music) when "BGM" is
// on; returns the option's value.
int PlayMusicFile(const char* name);

}  // namespace zv::shell
