/*
 * Builds a game without windows. Load or LoadImage fills the tables, BeginPlay prepares a
 * single-play start, and Step runs one clock step whose journal can go to a tap. A replica copies
 * tables, calls BeginAsReplica and TakeChanceFrom, and then replays those journals through
 * ExecuteJournal. FindLiveTableDifference compares two worlds table by table. The simulation works
 * on the table directory and the Events object, and the clock works on the simulation and the
 * host. The member order destroys the clock before the host and the simulation it uses.
 */
#include "simulation/ClockStepWorld.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Paths.h"
#include "rules/context/GameContext.h"
#include "rules/context/ShadowTables.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/files/GameFileIo.h"
#include "rules/files/MapFiles.h"
#include "rules/files/RuleTableCheck.h"
#include "rules/records/CountryTable25Record.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/SupplyNetwork.h"
#include "rules/search/Visibility.h"
#include "rules/troops/TroopRemoval.h"
#include "simulation/Judgement.h"

namespace zv::sim {

namespace {

// One digit per set bit, lowest country first; bits at or above kCountryCount are ignored. For
// example, mask 0b101 gives "02".
std::string CountryDigits(std::uint16_t mask) {
    std::string digits;
    for (int c = 0; c < rules::kCountryCount; ++c) {
        if (mask & (1u << c)) digits += static_cast<char>('0' + c);
    }
    return digits;
}

// A name shorter than the suffix is false; otherwise the tail is compared without regard to case,
// so "A.DDG" ends with ".ddg".
bool EndsWithIgnoringCase(const std::string& name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           core::EqualsIgnoringCase(std::string_view(name).substr(name.size() - suffix.size()),
                                    suffix);
}

}  // namespace

// For example, winners 0b10, losers 0b101 and a time limit give "W1-L02-T".
std::string GameOutcome::Text() const {
    if (!over) return "running";
    std::string text = "W" + CountryDigits(winners) + "-L" + CountryDigits(losers);
    if (timeLimit) text += "-T";
    return text;
}

// Only records the outcome for Outcome() to read; any nonzero timeLimit counts as true.
void HeadlessGame::Events::DelayedGameOver(std::uint16_t winners, std::uint16_t losers,
                                           std::uint16_t timeLimit) {
    outcome.over = true;
    outcome.winners = winners;
    outcome.losers = losers;
    outcome.timeLimit = timeLimit != 0;
}

// A host seeded with 1 and a clock are built at once, so the world can step before BeginPlay,
// which replaces both. Log lines are discarded.
HeadlessGame::HeadlessGame()
    : tables_(std::make_unique<rules::TableDirectory>()), events_(std::make_unique<Events>()) {
    SimulationEnv env;
    env.events = events_.get();
    env.recomputeAllSupplyNetworks = &rules::RecomputeAllSupplyNetworks;
    env.log = [](std::string_view) {};
    sim_ = std::make_unique<Simulation>(*tables_, std::move(env));
    host_ = std::make_unique<FixedCalendarHost>(1);
    clock_ = std::make_unique<ClockStep>(*sim_, host_.get());
}

HeadlessGame::~HeadlessGame() = default;

bool HeadlessGame::Load(const std::string& programDir, const std::string& name,
                        std::string& error) {
    // The steps run in order: rule tables, the check that refuses impossible rule tables, the
    // check of the map or save, and then the load. The first failure returns false with its
    // message, and the tables may then be partly filled.
    if (!tables_->LoadAllTables(programDir)) {
        error = tables_->LastError();
        return false;
    }
    if (const rules::FileStatus sound = rules::RefuseImpossibleRuleTables(*tables_, programDir);
        !sound) {
        error = sound.error;
        return false;
    }
    loadedSave_ = EndsWithIgnoringCase(name, ".ddg");
    // A name that names a folder is the file as it stands; a bare name lies in MAP or SAVE.
    const bool standsAlone = name.find_first_of("/\\") != std::string::npos;
    // A game starts from it: fixed limits the conditions page would refuse never start.
    const std::string path =
        standsAlone ? name : rules::GamePath(programDir, loadedSave_ ? "SAVE" : "MAP", name);
    // The file is checked on its full path before any loader reads it.
    if (const rules::FileStatus start = rules::CheckMapOrSaveFile(*tables_, path); !start) {
        error = start.error;
        return false;
    }
    rules::FileStatus status;
    if (loadedSave_) {
        // A name with a separator is passed on as the file itself; a bare name goes with
        // programDir to the folder loaders.
        status = standsAlone ? rules::LoadSaveGameFile(*tables_, *events_, name)
                             : rules::LoadSaveGame(*tables_, *events_, programDir, name);
    } else {
        status = standsAlone ? rules::LoadMapFile(*tables_, *events_, name)
                             : rules::LoadMapFromMapFolder(*tables_, *events_, programDir, name);
    }
    if (!status.ok) {
        error = status.error;
        return false;
    }
    return true;
}

bool HeadlessGame::LoadImage(const std::string& name, std::span<const std::uint8_t> file,
                             std::string& error) {
    // Reads no rule tables: the world must already hold them, as CopyTablesFrom provides.
    loadedSave_ = EndsWithIgnoringCase(name, ".ddg");
    const rules::FileStatus status =
        loadedSave_ ? rules::LoadSaveGameImage(*tables_, *events_, name, file)
                    : rules::LoadMapImage(*tables_, *events_, name, file);
    if (!status.ok) error = status.error;
    return status.ok;
}

// Rule tables are installed from the other directory's entry. Any other table is copied byte for
// byte only when its total size matches here; a table of another size is left as it was.
void HeadlessGame::CopyTablesFrom(const rules::TableDirectory& other) {
    for (int i = 0; i < rules::kTableCount; ++i) {
        const auto id = static_cast<rules::TableId>(i);
        const rules::TableDirectoryEntry& from = other.GetEntry(id);
        if (rules::IsRuleTable(id)) {
            tables_->InstallRuleTable(id, from.recordCount,
                                      {from.base, static_cast<std::size_t>(from.totalBytes)},
                                      from.id);
        } else if (tables_->GetTableTotalBytes(id) == from.totalBytes) {
            std::memcpy(tables_->GetTableBase(id), from.base, from.totalBytes);
        }
    }
}

// Single play is set before anything else, and a new host and clock are built from the seed. The
// tap is attached again because the new clock does not have it.
void HeadlessGame::BeginPlay(const HeadlessStartOptions& options) {
    rules::WriteS32(tables_->GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 1);
    sim_->SetPlayerCountry(options.playerCountry);
    host_ = std::make_unique<FixedCalendarHost>(options.seed);
    clock_ = std::make_unique<ClockStep>(*sim_, host_.get());
    clock_->SetJournalTap(tap_);

    rules::GameContext live(*tables_, sim_->ContextEnv());
    live.RebuildHexOccupancy();
    rules::CountryCursor& countries = live.Countries();
    for (int c = 0; c < rules::kCountryCount; ++c) {
        if (!countries.Select(c)) continue;
        std::uint8_t participation = countries.GetParticipation();
        // On a map, only countries marked as played by the computer stay in. Each of them gets its
        // computer funds, and every country's produced count is zeroed.
        if (!loadedSave_) {
            // A map names the countries that take part; the computer plays them.
            const bool takesPart = participation == kPlayedByComputer;
            countries.SetParticipation(takesPart ? kPlayedByComputer : kNotTakingPart);
            countries.SetState(takesPart ? kCountryInPlay : kCountryOut);
            if (takesPart) countries.SetFunds(countries.GetComputerFunds());
            countries.SetProducedCount(0);
            participation = countries.GetParticipation();
        } else if (options.computerAll && (participation == kPlayedByParticipant ||
                                           participation == kPlayedByParticipantToo)) {
            countries.SetParticipation(kPlayedByComputer);
        }
        // Either way, a country not taking part loses its sites and troops.
        if (participation == kNotTakingPart) {
            rules::ReleaseCountrySites(live, static_cast<std::uint8_t>(c));
            rules::RemoveCountryTroops(live, static_cast<std::uint8_t>(c));
        }
    }
    // Occupancy is rebuilt again after the removals above and before visibility is recomputed from
    // it; statistics start fresh only for a map.
    rules::ResetVisibility(live);
    if (!loadedSave_) rules::InitCountryStatistics(*tables_);
    live.RebuildHexOccupancy();
    rules::RecomputeVisibility(live);

    // Both random streams start from the same seed as the host, so equal options give equal games.
    sim_->Random().SeedRandom1(options.seed);
    sim_->Random().SeedRandom2(options.seed);
    rules::SnapshotGameBlocks(*tables_);
    clock_->ReloadTerrain();
    sim_->ResetCommandJournal();
    // Clearing the not-started busy bit comes last, once the journal is reset, the snapshot is
    // taken and the terrain is reloaded.
    sim_->SetBusyBit(kBusyNotStarted, 0);
}

// Clears single play, reseeds nothing and keeps the constructor's host, so chance must come from
// TakeChanceFrom.
void HeadlessGame::BeginAsReplica(std::uint8_t playerCountry) {
    rules::WriteS32(tables_->GetTableBase(rules::TableId::GameSettings),
                    rules::GameSettingsRecord::kSinglePlay, 0);
    sim_->SetPlayerCountry(playerCountry);
    sim_->ResetCommandJournal();
}

void HeadlessGame::TakeChanceFrom(const HeadlessGame& other) {
    *host_ = *other.host_;
    sim_->Random() = other.sim_->Random();
}

std::int16_t HeadlessGame::Step() {
    return clock_->RealTimeTick(0);
}

// Kept in tap_ so that the clock BeginPlay builds gets it too.
void HeadlessGame::SetJournalTap(std::function<void(std::span<const std::uint8_t>)> tap) {
    tap_ = std::move(tap);
    clock_->SetJournalTap(tap_);
}

void HeadlessGame::ExecuteJournal(std::span<const std::uint8_t> journal) {
    sim_->ExecuteReceivedCommands(journal.data(), static_cast<std::uint32_t>(journal.size()));
}

// For example, day 2, 03:05 gives 2*1440 + 3*60 + 5 = 3065.
std::int32_t HeadlessGame::GameMinutes() {
    rules::ScenarioHeaderCursor header(*tables_);
    return header.GetDay() * 1440 + header.GetHour() * 60 + header.GetMinute();
}

// The tables are checked in the listed order, and the first difference wins. A size mismatch
// reports only the table's name.
std::optional<std::string> FindLiveTableDifference(const rules::TableDirectory& a,
                                                   const rules::TableDirectory& b) {
    struct Named {
        rules::TableId id;
        const char* name;
    };
    static constexpr Named kTables[] = {
        {rules::TableId::Site, "sites"},
        {rules::TableId::Troop, "troops"},
        {rules::TableId::Hex, "hexes"},
        {rules::TableId::HexInfo, "hex information"},
        {rules::TableId::Country, "countries"},
        {rules::TableId::ScenarioHeader, "scenario header"},
        {rules::TableId::Force, "corps"},
        {rules::TableId::CountryStats, "country statistics"},
    };
    for (const Named& t : kTables) {
        const std::uint32_t size = a.GetTableTotalBytes(t.id);
        if (size != b.GetTableTotalBytes(t.id)) return std::string(t.name);
        const std::uint8_t* pa = a.GetTableBase(t.id);
        const std::uint8_t* pb = b.GetTableBase(t.id);
        const std::uint32_t record = a.GetTableRecordSize(t.id);
        // Compared a block at a time, byte by byte only where a block differs: the tests
        // compare every table after every minute of long games.
        constexpr std::uint32_t kBlock = 256;
        // At each multiple of 256 a whole block is compared. If it is equal, i jumps to the
        // block's last byte, and the loop's ++i lands on the next block. For a size of 600, the
        // blocks start at 0, 256 and 512, the last one 88 bytes long. Bytes are walked one by one
        // only inside a differing block.
        for (std::uint32_t i = 0; i < size; ++i) {
            if (i % kBlock == 0) {
                const std::uint32_t n = std::min(kBlock, size - i);
                if (std::memcmp(pa + i, pb + i, n) == 0) {
                    i += n - 1;
                    continue;
                }
            }
            if (pa[i] == pb[i]) continue;
            // The offset within the record; a table with record size 0 uses the byte's position in
            // the whole table.
            const std::uint32_t at = record ? i % record : i;
            // What the local player has seen differs between participants by design.
            if (t.id == rules::TableId::HexInfo &&
                (at == rules::HexInfoRecord::kFlags || at == rules::HexInfoRecord::kFlags + 1)) {
                continue;
            }
            if (t.id == rules::TableId::Troop && (at == rules::TroopRecord::kVisibility ||
                                                  at == rules::TroopRecord::kVisibility + 1)) {
                continue;
            }
            if (t.id == rules::TableId::CountryStats &&
                at == rules::CountryTable25Record::kOutcome) {
                continue;
            }
            // For example, with 40-byte records, byte 125 is record 3, offset 5.
            return std::string(t.name) + " (byte " + std::to_string(i) + ", record " +
                   std::to_string(record ? i / record : 0) + ", offset " + std::to_string(at) + ")";
        }
    }
    return std::nullopt;
}

}  // namespace zv::sim
