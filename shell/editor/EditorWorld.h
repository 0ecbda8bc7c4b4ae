#pragma once

// The map editor's session: what its document and its file dialogs keep between calls (the
// frame's hooks, the undo and redo steps, whether the document changed, where its snapshots lie,
// the last chosen file, the extras of the next file dialog and the preview pane that is up). The
// program puts its world into its services; tests into their own. The module's entry functions
// (NewMapDocument, ShowFileDialog, GetSelectedFilePath ...) read the installed one; without one
// they do nothing and answer 0 or empty.

#include <string>

#include "shell/editor/MapEditorDocument.h"
#include "shell/editor/PreviewFileDialog.h"

namespace zv::shell {

class FilePreviewPane;

struct EditorWorld {
    EditorFrameHooks hooks;
    // Whether the undo and redo steps may be taken (the menu items and tool buttons follow).
    bool undoEnabled = false;
    bool redoEnabled = false;
    // The document changed since it was opened or saved.
    bool modified = false;
    // The open document's map window; a game's map window, made in its place, is none of the
    // document's.
    ui::Hwnd mapWindow;
    // Where the open document's snapshots lie: the current directory when it was opened (a later
    // change of the current directory must not lose them or leave them behind).
    std::string snapshotDir;

    // The last chosen file, the document's current file.
    FileSelection selection;
    // The one-shot extras of the next file dialog, and those of the dialog that is up.
    FileDialogExtras nextDialog;
    FileDialogExtras activeDialog;
    // The preview pane that is up (file dialogs are modal: at most one).
    FilePreviewPane* openPane = nullptr;
};

// The installed world, null when none.
EditorWorld* CurrentEditorWorld();

}  // namespace zv::shell
