#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/context/TableDirectory.h"

// Files of the game made impossible one way each: what no table or map of the game can hold.
// Tests of every loader (the set-up pages, the headless runner, the network transfer, the
// corps list, the start-up) take their cases from here, so that each refuses the same files.
namespace zv::rules::testing {

struct SpoiledFile {
    std::string what;  // what was done to the file
    // The refusal names the field (a part of its text) ...
    std::string field;
    // ... and the record the spoiling returns ("troop 12", "site 3", "hex 5,7", "header").
    std::function<std::string(std::vector<std::uint8_t>& file)> spoil;
};

// Whether a refusal's text names the record: "troop 1" in "troop 1, hex: ..." or "troop 1 (name),
// ...", not in "troop 12, ...".
bool NamesRecord(const std::string& text, const std::string& record);

// Cases for a map file image (437778 bytes) holding at least two used troops and one site.
std::vector<SpoiledFile> ImpossibleMapSpoils(const TableDirectory& rules);
// Cases for a saved game image (with or without its news): the map's kinds laid out for a
// save, and what only a game holds (country states, launched parts).
std::vector<SpoiledFile> ImpossibleSaveSpoils(const TableDirectory& rules);
// Cases for a corps file image (16 + 67174 bytes) holding at least one used troop.
std::vector<SpoiledFile> ImpossibleCorpsSpoils(const TableDirectory& rules);

// A name as a file may hold it: a TAB, an escape sequence and DEL among its text.
inline constexpr char kControlByteName[] = "A\tB\x1b[31mC\x7f";
// The same as a terminal is shown it: every control byte escaped.
inline constexpr char kControlByteNameShown[] = "A\\x09B\\x1b[31mC\\x7f";

// Puts kControlByteName in every name and text of a map, a saved game or a corps file image
// (its kind read from its header), with a control byte after each name's end. A saved game
// gains the news log of single play when it has none, and an attack's news whose cached names
// and fight side names hold the name too. Every loader takes such a file as it stands.
void PutControlBytesInEveryName(std::vector<std::uint8_t>& file);

// A rule table set made impossible: `file` is the table spoiled (its *.dat bytes).
struct SpoiledRuleTable {
    std::string what;
    std::string file;
    std::string record;
    std::string field;
    std::function<void(std::vector<std::uint8_t>& dat)> spoil;
};
// Cases for the nine tables `rules` holds (the game's own set): references beyond their
// tables, a weapon id and a launched unit that name nothing, values no record can hold.
std::vector<SpoiledRuleTable> ImpossibleRuleTableSpoils(const TableDirectory& rules);

}  // namespace zv::rules::testing
