#pragma once

// Checks a live window with the texts and fonts its program gave it: repaints the window and
// everything in it and reports every line of text that is cut by the box it was drawn for (a
// static's or button's client area, a DrawText rectangle, a list column, a clip), that had to
// be shortened with an ellipsis, or that lies under another window; and every two sibling
// controls that overlap. Owner-drawn texts are covered as they are drawn.

#include <string>
#include <vector>

#include "platform/ui/TextDrawObserver.h"
#include "platform/ui/WindowTypes.h"

namespace zv::ui {

// Collects the lines drawn while it lives.
class TextDrawLog {
  public:
    TextDrawLog();
    ~TextDrawLog();
    TextDrawLog(const TextDrawLog&) = delete;
    TextDrawLog& operator=(const TextDrawLog&) = delete;
    const std::vector<TextDrawRecord>& Records() const { return records_; }

  private:
    std::vector<TextDrawRecord> records_;
};

// A drawn line's text in UTF-8, for messages.
std::string Utf8Of(std::u32string_view text);

// What is wrong with one drawn line; empty when it fits.
std::string TextFitProblem(const TextDrawRecord& r);

// Repaints `root` and its descendants and reports the texts that do not fit and (with
// `siblings`) the texts that touch a control beside their own and the sibling controls that
// overlap, the controls that run past their parent's client area or the screen's edge, the
// controls a group box's frame crosses and the header cells of list views that show no title
// where they have room for one, each with the window it was found in. Rows of
// list views and list boxes scroll: they may stand half out of sight (a list view's cells and
// titles also cut at its side), and the rows of list boxes may end in "..."; the cells of list
// views must fit their columns, except a cell ending in "..." at its column's edge in a report
// list whose header lets the player widen the column; everything else, their headers too, must
// fit whole. The open drop-down list of a
// combo box in the window is checked with it, and each row it shows must stand whole.
std::vector<std::string> CheckWindowTexts(Hwnd root, bool siblings = true);

// Controls that cross the frame of a group box beside them (its line runs through them), among
// the shown children of `parent`.
std::vector<std::string> CheckGroupFrames(Hwnd parent);

// The same over every shown top-level window: the whole screen as the user sees it.
std::vector<std::string> CheckScreenTexts();

// Repaints `root` and everything in it over a screen filled with a colour, twice with two
// colours, and reports each window that left pixels of its own with both (the part of `root`
// that other top-level windows cover is not looked at): whatever lay there before shows through
// them, the map behind a dialog for instance.
std::vector<std::string> CheckUnpaintedPixels(Hwnd root);

}  // namespace zv::ui
