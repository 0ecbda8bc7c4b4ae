/*
 * Checks one game file the way the game's loaders read it and sums up what the file holds; a file
 * may be a rule table, map, saved game, corps file, sound or music. CheckGameFile picks a checker
 * by extension, and CheckGameFileImage does the same for bytes already in memory, checked against
 * tables the caller supplies. Each finding goes through AddFinding, which marks it refused or
 * accepted and sets the refused flag when the game would not take the file. A check is ok only
 * when it has no problems at all, accepted ones included. Maps, saves and corps are checked
 * against rule tables found near the file or in a given folder.
 */
#include "tools/zvdata/GameFileCheck.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>

#include "framework/Dib.h"
#include "platform/core/Ascii.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"
#include "rules/context/RuleHelpers.h"
#include "rules/files/DatFile.h"
#include "rules/files/GameFileIo.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/MapCheck.h"
#include "rules/files/MapFiles.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/MapRecords.h"
#include "rules/records/RuleCursors.h"
#include "rules/search/HexQueries.h"
#include "tools/zvdata/RuleCsv.h"
#include "tools/zvdata/RuleSetCheck.h"
#include "tools/zvdata/art/ArtBuild.h"
#include "tools/zvdata/audio/MidiFile.h"
#include "tools/zvdata/audio/WaveFile.h"

namespace zv::zvdata {

using rules::TableDirectory;
using rules::TableId;

namespace {

// Only ASCII A to Z are changed, which is enough for comparing extensions and table file names in
// any case.
std::string Lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// The name after the last separator; the game writes backslashes.
std::string FileName(const std::string& path) {
    // Both separators are accepted. A path with neither comes back whole.
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Reads a fixed-width Shift-JIS field, converts it to UTF-8 and escapes control characters, so the
// text stays on the summary's one line.
std::string Utf8Field(const std::uint8_t* record, std::size_t offset, std::size_t width) {
    return core::EscapeControls(core::SjisToUtf8(rules::ReadText(record, offset, width)));
}

// The rule tables a map, save or corps is checked against.
bool LoadRuleTablesFor(const std::string& path, const std::string& ruleDir, TableDirectory& tables,
                       std::string& error) {
    // A given ruleDir is the only place tried. Otherwise the folder above the file's folder is
    // tried first and the file's own folder second, so MAP/x.ddm tries MAP/.. and then MAP. A bare
    // name tries ./.. and then the current folder. The error carries the last failed load's
    // message.
    std::vector<std::string> candidates;
    if (!ruleDir.empty()) {
        candidates.push_back(ruleDir);
    } else {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        candidates.push_back((folder.empty() ? std::filesystem::path(".") : folder).string() +
                             "/..");
        candidates.push_back(folder.empty() ? "." : folder.string());
    }
    for (const std::string& dir : candidates)
        if (tables.LoadAllTables(dir)) return true;
    error = "no rule tables to check it against (give --rules DIR): " + tables.LastError();
    return false;
}

// ---- rule tables

FileCheck CheckDatFile(const std::string& path, const std::string& name) {
    // The name is matched against the nine tables' file names in any case.
    FileCheck check;
    const std::string lower = Lower(name);
    const RuleCsvTable* table = nullptr;
    for (const RuleCsvTable& t : GetRuleCsvTables())
        if (Lower(rules::GetTableLayout(t.id).fileName) == lower) table = &t;
    if (!table) {
        check.problems.push_back(name + ": not the name of one of the nine rule tables");
        return check;
    }
    const std::uint32_t recordSize = rules::GetTableLayout(table->id).recordSize;
    rules::DatFileImage image;
    std::string error;
    if (!rules::ReadDatFile(path, recordSize, image, error)) {
        // The game's loader reads the tables the same way and does not start.
        AddFinding(check, true, error);
        return check;
    }
    // The set is checked as a whole when its other tables lie beside this one; the game starts
    // only with a set that holds nothing impossible.
    std::vector<rules::FileFinding> ofThis, ofTheSet;
    // If the neighbouring set does not load, no set findings are gathered and only this file's own
    // reading is judged.
    TableDirectory tables;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (tables.LoadAllTables(folder.empty() ? "." : folder.string())) {
        for (rules::FileFinding& f : rules::CheckRuleTableSet(tables)) {
            const std::string& p = f.text;
            // A finding belongs to this table when its text starts with this file's name followed
            // by a space or a colon. Of the other tables' findings, only impossible ones are kept.
            if (Lower(p.substr(0, p.find(' '))) == lower ||
                Lower(p.substr(0, p.find(':'))) == lower)
                ofThis.push_back(std::move(f));
            else if (f.level == rules::FindingLevel::Impossible)
                ofTheSet.push_back(std::move(f));
        }
    }
    // The game's loader takes any kind number and any count; what a count breaks, the set's
    // check finds.
    if (image.header.kind != rules::DatFileKindOf(table->id))
        AddFinding(check, false,
                   name + ": file kind " + std::to_string(image.header.kind) + ", a " +
                       rules::GetTableLayout(table->id).fileName + " has kind " +
                       std::to_string(rules::DatFileKindOf(table->id)));
    // The game reads a body of another length than its header's as far as the records go.
    std::error_code sizeError;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
    if (!sizeError) {
        // held is the byte count after the header, or 0 for a shorter file. For example, with 100
        // bytes held, a header body of 120 and records of 110 bytes, the shortfall is reported
        // together with the note about missing record bytes.
        const std::uint64_t held = fileSize > rules::kDatHeaderBytes
                                       ? fileSize - rules::kDatHeaderBytes
                                       : 0;
        const std::uint64_t records = std::uint64_t{image.recordCount} * recordSize;
        if (fileSize < rules::kDatHeaderBytes)
            AddFinding(check, false,
                       name + ": " + std::to_string(fileSize) +
                           " bytes, cut inside the 16-byte header (the game reads the rest as 0)");
        else if (held < image.header.bodySize)
            AddFinding(check, false,
                       name + ": the body holds " + std::to_string(held) +
                           " bytes but the header says " + std::to_string(image.header.bodySize) +
                           (held < records ? " (the game reads the missing record bytes as 0)"
                                           : ""));
        else if (held > image.header.bodySize)
            AddFinding(check, false,
                       name + ": " + std::to_string(held - image.header.bodySize) +
                           " bytes after the body the header says (not read)");
        // This is tested apart from the length tests, so a file can get both findings.
        if (image.header.bodySize > records)
            AddFinding(check, false,
                       name + ": the header's body of " + std::to_string(image.header.bodySize) +
                           " bytes is longer than its " + std::to_string(image.recordCount) +
                           " records (the rest is not read)");
    }
    // A row count out of range is refused only when this table or its set already has an
    // impossible finding; otherwise it is only noted.
    if (image.recordCount < table->minRows || image.recordCount > table->maxRows)
        AddFinding(check, rules::HasImpossible(ofThis) || !ofTheSet.empty(),
                   name + ": " + std::to_string(image.recordCount) + " records, the table takes " +
                       std::to_string(table->minRows) + " to " + std::to_string(table->maxRows));
    for (const rules::FileFinding& f : ofThis)
        AddFinding(check, f.level == rules::FindingLevel::Impossible, f.text);
    // A finding another table of the set carries may come of this one's values (a salvo of this
    // table times a platoon of the units); whatever its cause, the game starts with no table of
    // this set.
    for (const rules::FileFinding& f : ofTheSet)
        AddFinding(check, true, name + ": its set beside it is refused: " + f.text);
    // The id field may fill all 8 bytes with no terminator, so strnlen bounds it.
    check.summary = name + ": rule table " + std::to_string(rules::ToIndex(table->id)) + ", " +
                    std::to_string(image.recordCount) + " records of " +
                    std::to_string(recordSize) + " bytes, id " +
                    std::string(image.id, strnlen(image.id, 8));
    // Accepted findings also count as problems here, so ok is false for any finding.
    check.ok = check.problems.empty();
    return check;
}

// Keeps only the texts and drops the finding levels.
std::vector<std::string> Texts(rules::FileFindings findings) {
    std::vector<std::string> texts;
    for (rules::FileFinding& f : findings) texts.push_back(std::move(f.text));
    return texts;
}

// The editor's map check, with the part of the map each finding is about. The game plays a map
// whatever it finds.
rules::FileFindings PlayableFindings(const TableDirectory& tables) {
    rules::FileFindings out;
    // A finding with a country is tagged with that country. The one title message is tagged as a
    // header finding, and every other finding as a countries finding. All of them are Unsound, so
    // none of them refuses a file.
    for (const rules::MapCheckFinding& f : rules::CheckMapPlayable(tables)) {
        std::string text;
        if (f.country >= 0)
            text = "country " + std::to_string(f.country) + ": " + f.message;
        else if (f.message == "マップ名称が認知できません。")
            text = "header: " + f.message + " (no title)";
        else
            text = "countries: " + f.message;
        out.push_back({rules::FindingLevel::Unsound, std::move(text)});
    }
    return out;
}

// The playable findings come first, followed by the game-state check of the map view.
rules::FileFindings MapFindings(const TableDirectory& tables) {
    rules::FileFindings out = PlayableFindings(tables);
    for (rules::FileFinding& f : rules::CheckGameState(tables, rules::ViewOfTables(tables, false)))
        out.push_back(std::move(f));
    return out;
}

}  // namespace

// The refused flag only ever goes from false to true: one refused finding marks the whole file.
void AddFinding(FileCheck& check, bool refused, const std::string& text) {
    check.problems.push_back((refused ? kRefused : kAccepted) + text);
    check.refused = check.refused || refused;
}

// Every art problem gets the same level: all of them are refused when the picture's bits cannot be
// loaded, and none otherwise. ok comes from the art check, not from the findings.
FileCheck CheckPictureFile(const std::string& path, const std::string& dataDir) {
    const art::ArtCheck art = art::CheckArtFile(path, dataDir);
    FileCheck check;
    check.ok = art.ok;
    check.summary = art.summary;
    const bool refused = !fw::Dib(path.c_str()).HasBits();
    for (const std::string& problem : art.problems) AddFinding(check, refused, problem);
    return check;
}

// The levels are dropped, and each text's location gets " troop" added.
void CheckTroopRecord(TableDirectory& tables, const rules::TroopRecord& troop,
                      const std::string& where, bool inCorps, int index,
                      std::vector<std::string>& problems) {
    rules::FileFindings findings;
    rules::CheckTroopRecord(tables, troop, where + " troop", inCorps, index, findings);
    for (std::string& p : Texts(std::move(findings))) problems.push_back(std::move(p));
}

std::vector<std::string> CheckMapTables(TableDirectory& tables) {
    return Texts(MapFindings(tables));
}

std::vector<std::string> CheckSaveTables(TableDirectory& tables, bool news) {
    return Texts(rules::CheckGameState(tables, rules::ViewOfTables(tables, true, news)));
}

namespace {

// Puts the rule tables a map, save or corps is checked against into the directory; false with
// the reason when there are none.
using RuleTableSource = std::function<bool(TableDirectory& tables, std::string& error)>;

FileCheck CheckMapOrSaveImage(std::span<const std::uint8_t> file, const std::string& name,
                              bool save, TableDirectory& tables, const RuleTableSource& loadRules);

// At most maxSize bytes are read, and a save's limit is the size with the news log. A shorter file
// is kept short and judged below.
FileCheck CheckMapOrSave(const std::string& path, const std::string& name, bool save,
                         const std::string& ruleDir) {
    std::vector<std::uint8_t> file;
    const std::size_t maxSize = save ? rules::kSaveFileWithNewsSize : rules::kMapFileSize;
    const rules::FileStatus read = rules::ReadFileHead(path, maxSize, file);
    if (!read) {
        // The game reads its files with the same reader.
        FileCheck check;
        AddFinding(check, true, name + ": " + read.error);
        return check;
    }
    TableDirectory tables;
    // Rules are loaded only after the kind and length tests pass. The lambda captures by
    // reference, which holds because it runs within this call.
    return CheckMapOrSaveImage(file, name, save, tables,
                               [&](TableDirectory& into, std::string& error) {
                                   return LoadRuleTablesFor(path, ruleDir, into, error);
                               });
}

FileCheck CheckMapOrSaveImage(std::span<const std::uint8_t> file, const std::string& name,
                              bool save, TableDirectory& tables, const RuleTableSource& loadRules) {
    FileCheck check;
    // A file under 2 bytes reports kind 0.
    const std::uint16_t kind = file.size() >= 2 ? rules::ReadU16(file.data(), 0) : 0;
    const std::uint16_t expectedKind = save ? rules::kSaveFileKind : rules::kMapFileKind;
    if (file.size() < rules::kGameFileHeaderSize || kind != expectedKind) {
        AddFinding(check, true,
                   name + ": file kind " + std::to_string(kind) + ", " +
                       (save ? "a saved game" : "a map") + " has kind " +
                       std::to_string(expectedKind));
        return check;
    }
    const std::span<const rules::TableImage> images =
        save ? std::span<const rules::TableImage>(rules::kSaveFileImages)
             : std::span<const rules::TableImage>(rules::kMapFileImages);
    const std::size_t size = rules::GameFileBytes(images);
    // Read as the game reads it: the images from the start, whatever follows them unread. A save
    // goes on with the news log when the file holds it; a single-play save that ends inside the
    // log is cut.
    const bool withNews = save && file.size() >= size + rules::kNewsLogBytes;
    // Worked case for a save whose images take S bytes: a file of exactly S is whole without news.
    // A file of S plus the news log bytes or more carries news. A file between those two is whole
    // only if its header's save-kind field reads 2; otherwise it is refused as cut. A map needs at
    // least S, and any bytes past S are ignored.
    bool whole = file.size() >= size;
    if (save && whole && !withNews && file.size() != size)
        whole = rules::ReadU16(file.data() + rules::kGameFileHeaderSize,
                               rules::ScenarioHeaderRecord::kSaveKind) == 2;
    if (!whole) {
        AddFinding(check, true,
                   name + ": " + std::to_string(file.size()) + " bytes, " +
                       (save ? "a saved game has " + std::to_string(size) + " or " +
                                   std::to_string(size + rules::kNewsLogBytes)
                             : "a map has " + std::to_string(size)));
        return check;
    }
    std::string error;
    // A failure to load the rules is added as a plain problem, not through AddFinding, so the
    // check fails without being marked refused.
    if (!loadRules(tables, error)) {
        check.problems.push_back(name + ": " + error);
        return check;
    }
    // The images are restored in order after the header. The news table is filled only when the
    // file holds the log.
    core::ByteReader reader(file);
    reader.Skip(rules::kGameFileHeaderSize);
    rules::RestoreTableImages(tables, images, reader);
    if (withNews) reader.ReadBytes(tables.GetTableBase(TableId::News), rules::kNewsLogBytes);
    // The records are held to the checker every loader of the game runs: it refuses the file
    // for an impossible finding and plays on over the rest.
    const rules::FileFindings findings =
        save ? rules::CheckGameState(tables, rules::ViewOfTables(tables, true, withNews))
             : MapFindings(tables);
    // A file no game can start from is refused too: the game lists it and refuses its start.
    for (const rules::FileFinding& f : findings)
        AddFinding(check, f.level != rules::FindingLevel::Unsound, name + " " + f.text);
    const std::uint8_t* header = tables.GetTableBase(TableId::ScenarioHeader);
    int participants = 0, sites = 0, troops = 0;
    // A map says 1 for a country that takes part; a saved game says 0 for a person, 1 for the
    // computer and 2 for a country that does not.
    for (int c = 0; c < 4; ++c) {
        const std::uint8_t p =
            tables.GetTableBase(TableId::Country)[c * rules::CountryRecord::kSize +
                                                  rules::CountryRecord::kParticipation];
        // The counts follow the encodings above: a save counts every value but 2, and a map counts
        // every value but 0.
        participants += save ? p != 2 : p != 0;
    }
    for (int s = 0; s < rules::kSiteCount; ++s)
        sites +=
            tables.GetTableBase(TableId::Site)[s * rules::SiteRecord::kSize] != rules::kFreeSite;
    // A save scans the whole troop table, while a map scans only its own troop count. A slot byte
    // of 0xFF marks an unused record.
    for (int t = 0; t < (save ? rules::kTroopTableLimit : rules::kMapTroopCount); ++t)
        troops +=
            tables.GetTableBase(
                TableId::Troop)[t * rules::kTroopRecordSize + rules::TroopRecord::kSlotByte] !=
            0xFF;
    const std::string title = Utf8Field(header, rules::ScenarioHeaderRecord::kTitle,
                                        rules::ScenarioHeaderRecord::kTitleWidth);
    check.summary = name + ": " + (save ? "saved game " : "map ") + title + ", " +
                    std::to_string(participants) + " countries, " + std::to_string(sites) +
                    " sites, " + std::to_string(troops) + " troops";
    check.ok = check.problems.empty();
    return check;
}

FileCheck CheckCorpsFile(const std::string& path, const std::string& name,
                         const std::string& ruleDir) {
    FileCheck check;
    std::vector<std::uint8_t> file;
    const rules::FileStatus read = rules::ReadFileHead(path, rules::kCorpsFileSize, file);
    if (!read) {
        AddFinding(check, true, name + ": " + read.error);
        return check;
    }
    const std::uint16_t kind = file.size() >= 2 ? rules::ReadU16(file.data(), 0) : 0;
    if (file.size() < rules::kDatHeaderBytes || kind != rules::kCorpsFileKind) {
        AddFinding(check, true,
                   name + ": file kind " + std::to_string(kind) + ", a corps file has kind 105");
        return check;
    }
    // This is tested after the kind, so a short file of the wrong kind reports its kind rather
    // than its length.
    if (file.size() < rules::kCorpsFileSize) {
        AddFinding(check, true,
                   name + ": " + std::to_string(file.size()) + " bytes, a corps file has " +
                       std::to_string(rules::kCorpsFileSize));
        return check;
    }
    TableDirectory tables;
    std::string error;
    if (!LoadRuleTablesFor(path, ruleDir, tables, error)) {
        check.problems.push_back(name + ": " + error);
        return check;
    }
    // The length test above ensures a whole record lies after the header.
    const auto& force =
        *reinterpret_cast<const rules::ForceRecord*>(file.data() + rules::kDatHeaderBytes);
    const std::string corpsName =
        Utf8Field(force.data(), rules::ForceRecord::kName, rules::ForceRecord::kNameSize);
    const int type = force.ProductionType();
    for (const rules::FileFinding& f : rules::CheckCorpsRecord(tables, force, name))
        AddFinding(check, f.level == rules::FindingLevel::Impossible, f.text);
    int troops = 0, templates = 0;
    for (int t = 0; t < rules::kForceTroopCount; ++t) {
        const rules::TroopRecord& troop = force.Troop(static_cast<std::size_t>(t));
        if (troop.IsUsed()) (troop.Flags() & rules::kTroopTemplate ? templates : troops) += 1;
    }
    // A type at or above the type count shows as '?' in the summary.
    check.summary = name + ": corps " + corpsName + " (" +
                    (type < rules::kProductionTypeCount
                         ? core::SjisToUtf8(rules::GetProductionTypeName(tables, type))
                         : std::string("?")) +
                    "), " + std::to_string(troops) + " troops, " + std::to_string(templates) +
                    " templates";
    check.ok = check.problems.empty();
    return check;
}

}  // namespace

FileCheck CheckGameFile(const std::string& gamePath, const std::string& ruleDir) {
    // Backslashes and any case, as the game names its files.
    const std::string path = core::ResolvePath(gamePath);
    const std::string name = FileName(path);
    const std::string extension = Lower(std::filesystem::path(name).extension().string());
    if (!core::FileExists(path)) {
        FileCheck check;
        check.problems.push_back(name + (core::DirectoryExists(path)
                                             ? ": is a folder, not a file"
                                             : ": cannot be read (no such file)"));
        return check;
    }
    // The extension was lowercased, so .DAT and .dat go the same way. An unknown extension gives a
    // plain problem that is not marked refused.
    if (extension == ".dat") return CheckDatFile(path, name);
    if (extension == ".ddm") return CheckMapOrSave(path, name, false, ruleDir);
    // The title page's recorded game is a saved game under another name.
    if (extension == ".ddg" || extension == ".opn")
        return CheckMapOrSave(path, name, true, ruleDir);
    if (extension == ".prm") return CheckCorpsFile(path, name, ruleDir);
    if (extension == ".wav" || extension == ".mid") {
        const auto bytes = core::ReadWholeFile(path);
        if (!bytes) return FileCheck{false, {}, {name + ": cannot be read"}};
        return extension == ".wav" ? audio::CheckWave(name, *bytes)
                                   : audio::CheckMidi(name, *bytes);
    }
    FileCheck check;
    check.problems.push_back(name + ": not a game file (.dat, .ddm, .ddg, .prm, .wav or .mid)");
    return check;
}

// No rules are loaded here: the caller's tables must already hold them, and the file's images are
// restored into those tables, which afterwards hold the file's state. Rule tables and corps files
// are not handled.
FileCheck CheckGameFileImage(const std::string& name, std::span<const std::uint8_t> bytes,
                             TableDirectory& tables) {
    const std::string extension = Lower(std::filesystem::path(name).extension().string());
    const bool save = extension == ".ddg" || extension == ".opn";
    if (extension == ".ddm" || save) {
        const std::size_t maxSize = save ? rules::kSaveFileWithNewsSize : rules::kMapFileSize;
        // There is no head read to bound the bytes here, so an over-long image is refused
        // outright.
        if (bytes.size() > maxSize) {
            FileCheck check;
            AddFinding(
                check, true,
                name + ": " + name + " is longer than " + std::to_string(maxSize) + " bytes");
            return check;
        }
        return CheckMapOrSaveImage(bytes, name, save, tables,
                                   [](TableDirectory&, std::string&) { return true; });
    }
    if (extension == ".wav")
        return audio::CheckWave(name, audio::Bytes(bytes.begin(), bytes.end()));
    if (extension == ".mid")
        return audio::CheckMidi(name, audio::Bytes(bytes.begin(), bytes.end()));
    FileCheck check;
    check.problems.push_back(name + ": not a map, saved game, sound or music file");
    return check;
}

}  // namespace zv::zvdata
