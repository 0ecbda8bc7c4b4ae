/*
 * Keeps an edit control's byte text with an anchor and caret held on character boundaries, and
 * applies replacements, deletions and one level of undo to it. Replace filters the inserted text
 * by the given rules, cuts it to the length limit, then puts it in place of the selection. Edits
 * may save the prior state first; typing edits that follow one another share one snapshot until a
 * selection, caret move, deletion or non-typing edit ends the run. SetText clears the saved state.
 */
#include "platform/ui/controls/EditText.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Sjis.h"
#include "platform/ui/controls/ControlSupport.h"

namespace zv::ui::controls {

// Clamps to the text length, then backs up to the start of the character holding pos, so a
// position never lands inside a double-byte character.
std::size_t EditText::Snap(std::size_t pos) const {
    pos = std::min(pos, text_.size());
    if (IsCharBoundary(text_, pos)) return pos;
    return PrevCharStart(text_, pos);
}

void EditText::SetText(std::string_view text) {
    text_.assign(text);
    anchor_ = caret_ = 0;
    ClearUndo();
}

void EditText::Select(std::size_t anchor, std::size_t caret) {
    anchor_ = Snap(anchor);
    caret_ = Snap(caret);
    typingRun_ = false;
}

void EditText::MoveCaret(std::size_t caret, bool extend) {
    caret_ = Snap(caret);
    if (!extend) anchor_ = caret_;
    typingRun_ = false;
}

void EditText::Snapshot(bool typing) {
    // Within a typing run only the first keystroke records a state, so one Undo removes the whole
    // run.
    if (typing && typingRun_ && hasUndo_) return;
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    hasUndo_ = true;
    typingRun_ = typing;
}

EditText::Result EditText::Replace(std::string_view insert, const EditRules& rules, bool keepUndo,
                                   bool typing) {
    std::string in(insert);
    if (!rules.multiLine) {
        const std::size_t br = in.find_first_of("\r\n");
        if (br != std::string::npos) in.resize(br);
    }
    // No control byte reaches the text but a multi-line edit's line breaks: a name a player
    // types or pastes stays plain text (WM_SETTEXT shows a file's name as it stands). No
    // Shift-JIS trail byte lies below 0x40 or is 0x7F, so a byte-wise sweep never breaks a
    // character.
    std::erase_if(in, [&](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        if (rules.multiLine && (c == '\r' || c == '\n')) return false;
        return c < 0x20 || c == 0x7F;
    });
    if (rules.numbersOnly) {
        // NextCharEnd steps a whole character at a time, so a double-byte character is tested by
        // its lead byte, which is not a digit, and the edit is refused.
        for (std::size_t i = 0; i < in.size(); i = NextCharEnd(in, i)) {
            if (!std::isdigit(static_cast<unsigned char>(in[i]))) return Result::Refused;
        }
    }
    if (rules.upperCase || rules.lowerCase) {
        for (std::size_t i = 0; i < in.size(); i = NextCharEnd(in, i)) {
            // Skipping lead bytes leaves double-byte characters unchanged, and the loop never
            // stops on their trail bytes.
            if (IsLead(in[i])) continue;
            const auto c = static_cast<unsigned char>(in[i]);
            in[i] = static_cast<char>(rules.upperCase ? std::toupper(c) : std::tolower(c));
        }
    }
    const std::size_t wanted = in.size();
    const std::size_t start = SelStart();
    const std::size_t end = SelEnd();
    const std::size_t remaining = text_.size() - (end - start);
    // Example: limit 10 and text of 8 bytes with 3 selected gives remaining 5 and room 5; if
    // remaining is already at or over the limit, room is 0.
    const std::size_t room = remaining >= limit_ ? 0 : limit_ - remaining;
    Result result = Result::Done;
    if (in.size() > room) {
        in.resize(core::SjisCutLength(in, room));
        result = Result::Truncated;
    }
    // Leaves the text and undo state untouched. It reports Truncated only when the limit cut away
    // all the filtered input.
    if (in.empty() && start == end) return wanted == 0 ? Result::Done : Result::Truncated;
    if (keepUndo) Snapshot(typing);
    text_.replace(start, end - start, in);
    anchor_ = caret_ = start + in.size();
    // A non-typing replace ends any typing run, so the next typed character takes a new snapshot.
    if (!typing) typingRun_ = false;
    return result;
}

bool EditText::DeleteBack(bool keepUndo) {
    if (!HasSelection()) {
        if (caret_ == 0) return false;
        anchor_ = PrevCharStart(text_, caret_);
        // A line break deletes as one.
        if (anchor_ > 0 && text_[anchor_] == '\n' && text_[anchor_ - 1] == '\r') --anchor_;
    }
    if (keepUndo) Snapshot(false);
    const std::size_t start = SelStart();
    text_.erase(start, SelEnd() - start);
    anchor_ = caret_ = start;
    typingRun_ = false;
    return true;
}

bool EditText::DeleteForward(bool keepUndo) {
    if (!HasSelection()) {
        if (caret_ >= text_.size()) return false;
        anchor_ = NextCharEnd(text_, caret_);
        // A CR followed by an LF is deleted as one, as in DeleteBack.
        if (text_[caret_] == '\r' && anchor_ < text_.size() && text_[anchor_] == '\n') ++anchor_;
    }
    if (keepUndo) Snapshot(false);
    const std::size_t start = SelStart();
    text_.erase(start, SelEnd() - start);
    anchor_ = caret_ = start;
    typingRun_ = false;
    return true;
}

bool EditText::Undo() {
    if (!hasUndo_) return false;
    // Swapping rather than copying keeps the replaced state, so a second Undo restores it.
    std::swap(text_, undoText_);
    std::swap(anchor_, undoAnchor_);
    std::swap(caret_, undoCaret_);
    typingRun_ = false;
    return true;
}

}  // namespace zv::ui::controls
