#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rules/files/GameFileIo.h"

// What the checks of the game's files find. One checker serves the game, its tools and the
// network transfer: every loader refuses a file with an impossible finding, and the content
// tool's check reports the unsound ones as well.
namespace zv::rules {

enum class FindingLevel : unsigned char {
    // No table or map of the game can hold it (an index beyond its table, a hex off the map, an
    // owner that is no country): reading it would go past a table or draw and play garbage.
    Impossible,
    // The game can hold and play it, but its own tools would not make it; only the content
    // tool's check reports it.
    Unsound,
    // The game reads it (the map editor opens it for repair), but no game can start from it:
    // limits the conditions page shows greyed and would refuse. The lists of maps and saved
    // games refuse it where a game would start, with the page's words; the content tool's check
    // refuses it as well.
    Unstartable,
};
// The short names the checks' long lists of findings use.
inline constexpr FindingLevel kImpossible = FindingLevel::Impossible;
inline constexpr FindingLevel kUnsound = FindingLevel::Unsound;
inline constexpr FindingLevel kUnstartable = FindingLevel::Unstartable;

struct FileFinding {
    FileFinding() = default;
    FileFinding(FindingLevel findingLevel, std::string findingText, std::string playerWords = {})
        : level(findingLevel), text(std::move(findingText)), shown(std::move(playerWords)) {}

    FindingLevel level = FindingLevel::Impossible;
    // "record, field: what is wrong" (UTF-8), naming the record and the field.
    std::string text;
    // For a player, where the finding has words of the game's own (UTF-8): an unstartable
    // file's refusal by the conditions page.
    std::string shown;
};
using FileFindings = std::vector<FileFinding>;

bool HasImpossible(const FileFindings& findings);

// Success when nothing impossible was found; otherwise a failure naming the file (`name`, as
// the caller wants it seen) and the first impossible finding, with the number of further ones.
FileStatus RefuseImpossible(const std::string& name, const FileFindings& findings);

// Success when no game start is refused; otherwise a failure with the words of the first
// unstartable finding, as the conditions page would say them.
FileStatus RefuseUnstartable(const FileFindings& findings);

}  // namespace zv::rules
