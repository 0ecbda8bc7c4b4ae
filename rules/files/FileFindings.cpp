/*
 * Turns a file check's list of findings into a file status: a refusal for the first impossible or
 * unstartable finding, otherwise success.
 */
#include "rules/files/FileFindings.h"

#include "platform/core/Ascii.h"

namespace zv::rules {

bool HasImpossible(const FileFindings& findings) {
    for (const FileFinding& f : findings)
        if (f.level == FindingLevel::Impossible) return true;
    return false;
}

FileStatus RefuseImpossible(const std::string& name, const FileFindings& findings) {
    const FileFinding* first = nullptr;
    int more = 0;
    for (const FileFinding& f : findings) {
        if (f.level != FindingLevel::Impossible) continue;
        if (first) {
            ++more;
        } else {
            first = &f;
        }
    }
    // For example, three impossible findings give the first one's text followed by " (and 2 more
    // faults)"; two give "(and 1 more fault)".
    if (!first) return FileStatus::Success();
    // A file's name may hold any byte; the text goes to message boxes and logs.
    std::string text = core::EscapeControls(name) + " " + first->text;
    if (more > 0)
        text += " (and " + std::to_string(more) + " more fault" + (more > 1 ? "s" : "") + ")";
    return FileStatus::Refusal("扱えないデータがあります", text);
}

FileStatus RefuseUnstartable(const FileFindings& findings) {
    for (const FileFinding& f : findings)
        if (f.level == FindingLevel::Unstartable)
            return FileStatus::Refusal(f.shown, f.shown.empty() ? f.text : f.shown);
    return FileStatus::Success();
}

}  // namespace zv::rules
