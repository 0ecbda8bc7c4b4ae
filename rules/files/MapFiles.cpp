#include "rules/files/MapFiles.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Paths.h"
#include "rules/files/GameFileHeader.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/TroopRecord.h"

namespace zv::rules {

namespace {

using Image = TableImage;
constexpr std::size_t kNewsBytes = kNewsLogBytes;
constexpr std::span<const Image> kMapImages(kMapFileImages);
constexpr std::span<const Image> kSnapshotImages(kSnapshotFileImages);
constexpr std::span<const Image> kSaveImages(kSaveFileImages);

// What the opening demonstration takes of a saved game.
constexpr std::span<const Image> kOpeningImages = kSaveImages.first(6);

constexpr std::size_t ImageBytes(std::span<const Image> images) {
    return GameFileBytes(images);
}
static_assert(ImageBytes(kMapImages) == kMapFileSize);
static_assert(ImageBytes(kSnapshotImages) == kSnapshotFileSize);
static_assert(ImageBytes(kSaveImages) == kSaveFileSize);
static_assert(kSaveFileSize + kNewsBytes == kSaveFileWithNewsSize);

// Appends the images to a file image that already holds the header.
void AppendImages(const TableDirectory& tables, std::span<const Image> images,
                  std::vector<std::uint8_t>& out) {
    for (const Image& image : images) {
        const std::uint8_t* base = tables.GetTableBase(image.table);
        out.insert(out.end(), base, base + image.bytes);
    }
}

std::vector<std::uint8_t> StartImage(std::uint16_t kind, std::size_t capacity) {
    std::vector<std::uint8_t> out;
    out.reserve(capacity);
    const GameFileHeader header = GameFileHeader::Make(kind, 1);
    out.insert(out.end(), header.data(), header.data() + kGameFileHeaderSize);
    return out;
}

// Copies the images of a checked file into the tables; the reader is left after them.
core::ByteReader RestoreImages(TableDirectory& tables, std::span<const Image> images,
                               std::span<const std::uint8_t> file) {
    core::ByteReader reader(file);
    const bool restored =
        reader.Skip(kGameFileHeaderSize) && RestoreTableImages(tables, images, reader);
    if (!restored) std::abort();  // the checks have seen the images whole
    return reader;
}

FileStatus WriteImages(const TableDirectory& tables, const std::string& path,
                       std::span<const Image> images) {
    if (path.empty()) return FileStatus::Refusal("ファイルが指定されていません", "no file name");
    std::vector<std::uint8_t> out = StartImage(kMapFileKind, ImageBytes(images));
    AppendImages(tables, images, out);
    return WriteGameFile(path, out);
}

// The kind of a file as the lists and boxes name it.
std::string KindWords(std::uint16_t kind) {
    return kind == kSaveFileKind ? "保存データファイル" : "マップファイル";
}

std::string SizeText(std::size_t size) {
    return std::to_string(size) + " bytes";
}

// Checks a file image of the given kind that holds at least `size` bytes; what follows them is
// no part of the file and stays unread. A shorter file is cut and is refused: its tables would
// load partly, with stale contents behind.
FileStatus CheckImage(const std::string& path, std::uint16_t kind, std::size_t size,
                      const char* what, std::span<const std::uint8_t> file) {
    if (path.empty()) return FileStatus::Refusal("ファイルが指定されていません", "no file name");
    const std::string shown = core::ShownPath(path);
    const std::string kindWords = KindWords(kind);
    if (PeekFileKind(file) != kind) {
        return FileStatus::Refusal(kindWords + "ではありません",
                                   shown + " is not a " + what + " (kind " +
                                       std::to_string(PeekFileKind(file)) + ")");
    }
    if (file.size() < size) {
        return FileStatus::Refusal("ファイルの大きさが" + kindWords + "と違います",
                                   shown + " is " + SizeText(file.size()) + ", a " + what +
                                       " has " + SizeText(size));
    }
    return FileStatus::Success();
}

// Whether a saved game goes on with the news log: it does when the file holds it.
bool SaveHasNews(std::span<const std::uint8_t> file) {
    return file.size() >= kSaveFileWithNewsSize;
}

static_assert(kSaveImages[0].table == TableId::ScenarioHeader);

// Checks a saved game. Single play always writes the news log, so a single-play save that ends
// inside the log is cut; a network save is read with whatever follows its images left unread.
FileStatus CheckSaveImage(const std::string& path, std::span<const std::uint8_t> file) {
    FileStatus status = CheckImage(path, kSaveFileKind, kSaveFileSize, "saved game", file);
    if (!status || SaveHasNews(file) || file.size() == kSaveFileSize) return status;
    if (ReadU16(file.data() + kGameFileHeaderSize, ScenarioHeaderRecord::kSaveKind) == 2)
        return status;
    return FileStatus::Refusal("ファイルの大きさが" + KindWords(kSaveFileKind) + "と違います",
                               core::ShownPath(path) + " is " + SizeText(file.size()) +
                               ", a saved game has " + SizeText(kSaveFileSize) + " or " +
                               SizeText(kSaveFileWithNewsSize));
}

// Reads the start of a file, as much as the largest image of its kind needs.
FileStatus ReadHead(const std::string& path, std::size_t size, std::vector<std::uint8_t>& file) {
    if (path.empty()) return FileStatus::Refusal("ファイルが指定されていません", "no file name");
    return ReadFileHead(path, size, file);
}

// The records of a file of the right kind and size, checked before any table changes.
FileStatus CheckRecords(const TableDirectory& tables, const std::string& path,
                        std::span<const std::uint8_t> file, std::span<const Image> images,
                        std::uint16_t troops, bool game) {
    return RefuseImpossible(core::ShownPath(path),
                            CheckGameState(tables, ViewOfFileImage(file, images, troops, game)));
}

// A map holds no launched parts: troops 160-254 become empty records, so no part of an earlier
// game (or the zero bytes of a fresh table, which read as used troops) outlives the load.
void ResetLaunchedParts(TableDirectory& tables) {
    std::uint8_t* base = tables.GetTableBase(TableId::Troop);
    for (std::uint16_t t = kMapTroopCount; t < kTroopTableLimit; ++t) TroopAt(base, t)->Reset();
}

void ClearNewsTable(TableDirectory& tables) {
    std::memset(tables.GetTableBase(TableId::News), kNewsEmptySlot, kNewsBytes);
}

bool IsSinglePlay(const TableDirectory& tables) {
    return ReadS32(tables.GetTableBase(TableId::GameSettings), GameSettingsRecord::kSinglePlay) !=
           0;
}

}  // namespace

FileStatus WriteMapFile(const TableDirectory& tables, const std::string& path) {
    return WriteImages(tables, path, kMapImages);
}

FileStatus WriteUndoMapFile(const TableDirectory& tables, const std::string& path) {
    return WriteImages(tables, path, kSnapshotImages);
}

FileStatus WriteSaveGame(TableDirectory& tables, GameEvents& events, const std::string& path) {
    if (path.empty()) return FileStatus::Refusal("ファイルが指定されていません", "no file name");
    const bool singlePlay = IsSinglePlay(tables);
    WriteU16(tables.GetTableBase(TableId::ScenarioHeader), ScenarioHeaderRecord::kSaveKind,
             singlePlay ? 1 : 2);
    // The news window owns the log; it writes what it holds into the emptied table.
    ClearNewsTable(tables);
    events.NewsReload(0, tables.GetTableBase(TableId::News));

    std::vector<std::uint8_t> out =
        StartImage(kSaveFileKind, singlePlay ? kSaveFileWithNewsSize : kSaveFileSize);
    AppendImages(tables, kSaveImages, out);
    if (singlePlay) {
        const std::uint8_t* news = tables.GetTableBase(TableId::News);
        out.insert(out.end(), news, news + kNewsBytes);
    }
    return WriteGameFile(path, out);
}

void KeepFundsForSave(TableDirectory& tables) {
    CountryCursor countries(tables);
    for (int c = 0; c < kCountryCount; ++c) {
        if (countries.Select(c)) countries.SetComputerFunds(countries.GetFunds());
    }
}

FileStatus ReadUndoMapFile(TableDirectory& tables, const std::string& path) {
    std::vector<std::uint8_t> file;
    if (FileStatus read = ReadHead(path, kSnapshotFileSize, file); !read) return read;
    return ReadUndoMapImage(tables, path, file);
}

FileStatus ReadUndoMapImage(TableDirectory& tables, const std::string& path,
                            std::span<const std::uint8_t> file) {
    FileStatus status = CheckImage(path, kMapFileKind, kSnapshotFileSize, "map snapshot", file);
    if (status) status = CheckRecords(tables, path, file, kSnapshotImages, kMapTroopCount, false);
    if (!status) return status;
    RestoreImages(tables, kSnapshotImages, file);
    ResetLaunchedParts(tables);
    return status;
}

FileStatus CheckMapOrSaveFile(const TableDirectory& tables, const std::string& path) {
    std::vector<std::uint8_t> file;
    if (FileStatus read = ReadHead(path, kSaveFileWithNewsSize, file); !read) return read;
    const bool save = PeekFileKind(file) == kSaveFileKind;
    FileStatus status = save ? CheckSaveImage(path, file)
                             : CheckImage(path, kMapFileKind, kMapFileSize, "map", file);
    if (!status) return status;
    const FileFindings findings =
        CheckGameState(tables, save ? ViewOfFileImage(file, kSaveImages, kTroopTableLimit, true)
                                    : ViewOfFileImage(file, kMapImages, kMapTroopCount, false));
    if (status = RefuseImpossible(core::ShownPath(path), findings); !status) return status;
    // A game would start from it: limits the conditions page would refuse greyed never start.
    return RefuseUnstartable(findings);
}

std::vector<MapCheckFinding> CheckMapFilePlayable(const TableDirectory& tables,
                                                  const std::string& path, FileStatus* status) {
    std::vector<std::uint8_t> file;
    FileStatus read = ReadHead(path, kMapFileSize, file);
    if (read) read = CheckImage(path, kMapFileKind, kMapFileSize, "map", file);
    if (status != nullptr) *status = read;
    if (!read) return {};
    // A scratch world of its own: about 1.7 MB, made and gone within the call.
    auto scratch = std::make_unique<TableDirectory>();
    const std::uint8_t* units = tables.GetTableBase(TableId::UnitInfo);
    const std::uint16_t count = tables.GetTableRecordCount(TableId::UnitInfo);
    if (units != nullptr && count > 0) {
        scratch->InstallRuleTable(
            TableId::UnitInfo, count,
            std::span<const std::uint8_t>(units, std::size_t(count) * tables.GetTableRecordSize(TableId::UnitInfo)));
    }
    RestoreImages(*scratch, kMapImages, file);
    ResetLaunchedParts(*scratch);
    return CheckMapPlayable(*scratch);
}

FileStatus LoadMapFromMapFolder(TableDirectory& tables, GameEvents& events,
                                const std::string& programDir, const std::string& name) {
    if (name.empty()) return FileStatus::Refusal("ファイルが指定されていません", "no map name");
    return LoadMapFile(tables, events, GamePath(programDir, "MAP", name));
}

FileStatus LoadMapFile(TableDirectory& tables, GameEvents& events, const std::string& path) {
    std::vector<std::uint8_t> file;
    if (FileStatus read = ReadHead(path, kMapFileSize, file); !read) return read;
    return LoadMapImage(tables, events, path, file);
}

FileStatus LoadMapImage(TableDirectory& tables, GameEvents& events, const std::string& path,
                        std::span<const std::uint8_t> file) {
    FileStatus status = CheckImage(path, kMapFileKind, kMapFileSize, "map", file);
    if (status) status = CheckRecords(tables, path, file, kMapImages, kMapTroopCount, false);
    if (!status) return status;
    RestoreImages(tables, kMapImages, file);
    ResetLaunchedParts(tables);
    events.TerrainReloaded();
    return status;
}

FileStatus LoadSaveGame(TableDirectory& tables, GameEvents& events, const std::string& programDir,
                        const std::string& name) {
    if (name.empty()) return FileStatus::Refusal("ファイルが指定されていません", "no saved game name");
    return LoadSaveGameFile(tables, events, GamePath(programDir, "SAVE", name));
}

FileStatus LoadSaveGameFile(TableDirectory& tables, GameEvents& events, const std::string& path) {
    std::vector<std::uint8_t> file;
    if (FileStatus read = ReadHead(path, kSaveFileWithNewsSize, file); !read) return read;
    return LoadSaveGameImage(tables, events, path, file);
}

FileStatus LoadSaveGameImage(TableDirectory& tables, GameEvents& events, const std::string& path,
                             std::span<const std::uint8_t> file) {
    FileStatus status = CheckSaveImage(path, file);
    if (status) status = CheckRecords(tables, path, file, kSaveImages, kTroopTableLimit, true);
    if (!status) return status;
    core::ByteReader rest = RestoreImages(tables, kSaveImages, file);
    if (SaveHasNews(file)) {
        rest.ReadBytes(tables.GetTableBase(TableId::News), kNewsBytes);
    } else {
        // A save from a network game has no log: the previous game's news must not show.
        ClearNewsTable(tables);
    }
    events.NewsClear();
    std::uint8_t* news = tables.GetTableBase(TableId::News);
    for (std::size_t i = 0; i < kNewsTableCount; ++i) {
        const NewsRecord* record = NewsAt(news, i);
        if (!record->IsEmptySlot()) events.NewsAdd(record->data());
    }
    events.TerrainReloaded();
    return status;
}

FileStatus LoadOpeningData(TableDirectory& tables, GameEvents& events,
                           const std::string& programDir, const std::string& name) {
    if (name.empty()) return FileStatus::Refusal("ファイルが指定されていません", "no saved game name");
    const std::string path = GamePath(programDir, "Zv6open", name);
    std::vector<std::uint8_t> file;
    if (FileStatus read = ReadHead(path, kSaveFileWithNewsSize, file); !read) return read;
    return LoadOpeningImage(tables, events, path, file);
}

FileStatus LoadOpeningImage(TableDirectory& tables, GameEvents& events, const std::string& path,
                            std::span<const std::uint8_t> file) {
    FileStatus status = CheckSaveImage(path, file);
    if (status) status = CheckRecords(tables, path, file, kSaveImages, kTroopTableLimit, true);
    if (!status) return status;
    RestoreImages(tables, kOpeningImages, file);
    events.TerrainReloaded();
    return status;
}

}  // namespace zv::rules
