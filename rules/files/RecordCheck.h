#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "rules/context/TableDirectory.h"
#include "rules/files/FileFindings.h"
#include "rules/files/GameFileLayout.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/TroopRecord.h"

// The soundness of the game-state records a map, a saved game, a corps file or a network image
// brings, checked on their bytes against the loaded rule tables before any table changes. Every
// loader of the game refuses what is impossible; the content tool reports the rest as well.
// Names and texts are taken as they stand, any byte among them: the windows draw what the font
// has for it, and what writes one to a terminal or a log shows its control bytes escaped.
namespace zv::rules {

// The records to check, as bytes. A null part is not checked (a network image may bring only
// some tables); the troop and force ranges say which records are checked, while a carrier may
// name any of the `troopCount` troops at `troops`.
struct GameStateView {
    const std::uint8_t* header = nullptr;     // the scenario header
    const std::uint8_t* countries = nullptr;  // the four countries
    const std::uint8_t* hexes = nullptr;      // the 4096 hexes
    const std::uint8_t* sites = nullptr;      // the 200 sites
    const std::uint8_t* troops = nullptr;     // troop 0 of the troop table
    std::uint16_t troopCount = 0;
    std::uint16_t firstTroop = 0, endTroop = 0;
    const std::uint8_t* forces = nullptr;  // force slot 0
    int firstForce = 0, endForce = 0;
    // The news log of a saved game of single play (500 records), null when there is none.
    const std::uint8_t* news = nullptr;
    // In a game (a saved game, a network image) the countries hold the game's participation
    // codes (2 is the one that does not take part) and a troop may wait off the map.
    bool game = false;
    // The header is a saved game's: the conditions page shows its limits greyed, whatever its
    // rule word says.
    bool saved = false;
};

// Every finding on the records of the view. What is held to a rule table (land kinds, units)
// is checked when that table has records: a world without rule tables is checked for the rest.
FileFindings CheckGameState(const TableDirectory& rules, const GameStateView& view);

// The soundness of one troop record. `where` names it ("troop", "corps slot 2 troop", the
// corps file's name ...); `inCorps` says whether it lies in a corps (country 5, no hex) or in
// the troop table at `index`.
void CheckTroopRecord(const TableDirectory& rules, const TroopRecord& troop,
                      const std::string& where, bool inCorps, int index, FileFindings& out);

// The header fields of a corps, in a corps file or in a slot of a map or a game. `lead` starts
// each finding ("corps slot 2 ", a corps file's name and a space, or nothing).
void CheckCorpsHeader(const TableDirectory& rules, const ForceRecord& force,
                      const std::string& lead, FileFindings& out);

// A corps file's force: its header fields and its 160 troops. `where` names it.
FileFindings CheckCorpsRecord(const TableDirectory& rules, const ForceRecord& force,
                              const std::string& where);

// Why the corps file at `path` cannot be read, in the player's words (UTF-8, no full stop), for
// the lists and choosers that name a refused file. Without tables only the file's head is judged.
std::string CorpsFileRefusalWords(const TableDirectory* tables, const std::string& path);

// A view of a file image laid out as `images` after its header (its size checked), holding
// `troops` troop records; of a map (troops 0-159, five corps); of a saved game (255 troops);
// and of the tables of a directory as a map or a saved game holds them (with the news log of
// table 26 when `news` says so). A file image one news log longer than its images holds it.
GameStateView ViewOfFileImage(std::span<const std::uint8_t> file,
                              std::span<const TableImage> images, std::uint16_t troops, bool game);
GameStateView ViewOfMapImage(std::span<const std::uint8_t> file);
GameStateView ViewOfSaveImage(std::span<const std::uint8_t> file);
GameStateView ViewOfTables(const TableDirectory& tables, bool save, bool news = false);

// The funds a country record can hold: the setter caps them at 999999999, and no rule takes
// more than the funds cover.
inline constexpr std::int32_t kLowestFunds = -999999999;

// A game-start limit the conditions pages take, and the page's words when it refuses one. A map
// whose rules may be changed at game start shows its limits on the page to be typed anew, and
// the page holds the player to these ranges. Fixed limits (every saved game's, shown greyed)
// the page would refuse could never be started: such a file reads (the map editor opens it), and
// is refused where a game would start from it (`CheckMapOrSaveFile`), with the page's words.
struct GameLimitRule {
    long long low, high;
    const char* refusal;  // UTF-8
    constexpr bool Takes(long long v) const { return v >= low && v <= high; }
};
inline constexpr GameLimitRule kLastDayRule{1, 99, "作戦日数が１～９９以外で設定されています"};
// The hour of the last day: no page shows it to be typed anew (the network page reads the
// file's and refuses it out of range), so it holds whatever the rule word says.
inline constexpr GameLimitRule kLastHourRule{0, 24, "制限時間（時）が０～２４以外で設定されています"};
inline constexpr GameLimitRule kDeployLimitRule{1, 40,
                                                "展開部隊数が１～４０以外で設定されています"};
// The range checked is 0-80 (0 sets no limit); the words are the page's own.
inline constexpr GameLimitRule kTotalTroopsRule{0, 80, "総部隊数が１～８０以外で設定されています"};
inline constexpr const char* kTotalBelowDeployRefusal =
    "総部隊数は展開部隊数以上の数を設定してください";
// The total of troops a production limit shows as on the conditions pages: 0 sets none, so the
// most a game allows.
constexpr long long ShownTotalTroops(long long productionLimit) {
    return productionLimit == 0 ? kTotalTroopsRule.high : productionLimit;
}

// The last time a news record can carry: the game clock's day is a byte (day * 24 + hour).
inline constexpr int kLastNewsHour = 255 * 24 + 23;

}  // namespace zv::rules
