// Maps, saved games and corps files changed field by field, then played: a valid default file
// held in memory gets values written into the fields of its records, each within the field's
// width (a byte, a 16- or 32-bit number), at the offsets the record layouts give; the result goes
// through the game's own load entry (the map and save readers, the corps loader) and, when it is
// accepted, two minutes of a computer-only game. Random bytes mostly fail the size and kind
// checks; values inside well-formed records reach what the rules do with them.
//
// Input: the first byte chooses the file (0 a map, 1 a saved game of a game under way, 2 a corps
// file, played as the production templates of a country). The rest is a list of changes, each
//   region byte, record index (2 bytes), field byte, value kind byte, [value bytes]
// where the kind is 0 the field's width of bytes from the input, 1 zero, 2 all bits set, 3 the
// largest signed value, 4 the smallest, 5 one more than now, 6 one less, 7 one input byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzScratch.h"
#include "platform/core/Files.h"
#include "rules/context/ShadowTables.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/MapFiles.h"
#include "rules/records/Bytes.h"
#include "rules/records/CountryTable25Record.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopRecord.h"
#include "simulation/ClockStepWorld.h"
#include "tools/zvdata/GameFileCheck.h"

namespace {

using namespace zv;

struct Field {
    std::uint16_t offset;
    std::uint8_t width;  // 1, 2 or 4 bytes
};
using Fields = std::vector<Field>;

void Bytes(Fields& f, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) f.push_back({static_cast<std::uint16_t>(at), 1});
}
void Words(Fields& f, std::initializer_list<std::size_t> offsets) {
    for (std::size_t at : offsets) f.push_back({static_cast<std::uint16_t>(at), 2});
}
void Longs(Fields& f, std::initializer_list<std::size_t> offsets) {
    for (std::size_t at : offsets) f.push_back({static_cast<std::uint16_t>(at), 4});
}

Fields HeaderFields() {
    using H = rules::ScenarioHeaderRecord;
    Fields f;
    Bytes(f, H::kTitle, H::kTitle + 1);
    Bytes(f, H::kDay, H::kMinute + 1);
    Bytes(f, H::kOptionByte1, H::kHourLimit + 1);
    Bytes(f, H::kDeployLimit, H::kDeployLimit + 2);
    Words(f, {H::kSaveKind, H::kSpare286, H::kOptionWord});
    Longs(f, {H::kSpare288});
    return f;
}

Fields CountryFields() {
    using C = rules::CountryRecord;
    Fields f;
    Bytes(f, C::kName, C::kName + 1);
    Bytes(f, C::kParticipation, C::kSpare27 + 1);
    Bytes(f, C::kFlag64, C::kSetting82);
    Bytes(f, C::kProducedCount, C::kProducedCount + 2);
    Words(f, {C::kSpare28, C::kSpare30, C::kSpare32, C::kSpare58, C::kSpare60, C::kSpare62,
              C::kSetting82});
    Longs(f, {C::kFunds, C::kComputerFunds, C::kProductionLimit, C::kCapturedSupplies, C::kSpare50,
              C::kSpare54});
    return f;
}

Fields HexFields() {
    Fields f;
    Bytes(f, 0, rules::HexRecord::kSize);
    return f;
}

Fields SiteFields() {
    Fields f;
    Bytes(f, 0, rules::SiteRecord::kSize);
    Words(f, {rules::SiteRecord::kHex});
    return f;
}

Fields TroopFields() {
    using T = rules::TroopRecord;
    using M = rules::TroopMember;
    using F = rules::TroopFormation;
    Fields f;
    Bytes(f, T::kName, T::kName + 1);
    Bytes(f, T::kSlotByte, T::kCountry + 1);
    Bytes(f, T::kCommandByte, T::kAltitudeClass + 1);
    Words(f, {T::kHex, T::kVisibility, T::kFlags});
    for (std::size_t m = 0; m < static_cast<std::size_t>(rules::kTroopMemberCount); ++m) {
        const std::size_t at = T::kMembers + m * rules::kTroopMemberSize;
        Words(f, {at + M::kUnit, at + M::kFuel, at + M::kSpare6});
        Bytes(f, at + M::kStrength, at + M::kFuel);
        Bytes(f, at + M::kPack, at + rules::kTroopMemberSize);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t at = T::kFormations + k * rules::kTroopFormationSize;
        Bytes(f, at + F::kName, at + F::kName + 1);
        Bytes(f, at + F::kMemberMap, at + rules::kTroopFormationSize);
    }
    Bytes(f, T::kCurrentFormation, T::kCarrier);
    Words(f, {T::kCarrier, T::kCarryCapacity, T::kSpareList, T::kSpareList + 2, T::kSpareList + 4,
              T::kSpareList + 6, T::kWeaponSelection, T::kOrderHex, T::kActionFlags, T::kTarget,
              T::kDestination, T::kWaypoints, T::kWaypoints + 2, T::kWaypoints + 4,
              T::kWaypoints + 6, T::kIcon, T::kOrderValue});
    Longs(f, {T::kOrderTime});
    Bytes(f, T::kSpare346, T::kWeaponSelection);
    Bytes(f, T::kRelatedTroop, T::kRelatedTroop + 1);
    Bytes(f, T::kHomeAction, T::kSpare365 + 1);
    Bytes(f, T::kOrderPhase, T::kOrderParameter + 1);
    Bytes(f, T::kMoveCosts, T::kOrderValue);
    Bytes(f, T::kSpare416, T::kGiveWay + 1);
    return f;
}

Fields ForceHeaderFields() {
    using R = rules::ForceRecord;
    Fields f;
    Bytes(f, R::kName, R::kName + 1);
    Bytes(f, R::kComment, R::kComment + 1);
    Words(f, {R::kSpare280, R::kAssignedFlag, R::kProductionType, R::kSpare290});
    Longs(f, {R::kSpare284});
    return f;
}

Fields StatsFields() {
    using S = rules::CountryTable25Record;
    Fields f;
    Words(f, {S::kEndHours});
    Bytes(f, S::kEndMinute, S::kFundsAtEnd);
    Longs(f, {S::kFundsAtEnd, S::kTotal});
    Bytes(f, S::kTroopsAtStart, rules::kCountryTable25RecordSize);
    return f;
}

// Records of one kind side by side in a file: where the first starts, how many, how far apart.
struct Region {
    std::size_t start;
    std::size_t count;
    std::size_t stride;
    const Fields* fields;
};

struct Kinds {
    Fields header = HeaderFields(), country = CountryFields(), hex = HexFields(),
           site = SiteFields(), troop = TroopFields(), force = ForceHeaderFields(),
           stats = StatsFields();
};

const Kinds& GetKinds() {
    static const Kinds kinds;
    return kinds;
}

// The regions of a map or save from its table images (the layout the readers use).
std::vector<Region> FileRegions(std::span<const rules::TableImage> images) {
    const Kinds& k = GetKinds();
    std::vector<Region> regions;
    std::size_t at = rules::kGameFileHeaderSize;
    for (const rules::TableImage& image : images) {
        switch (image.table) {
            case rules::TableId::ScenarioHeader:
                regions.push_back({at, 1, rules::ScenarioHeaderRecord::kSize, &k.header});
                break;
            case rules::TableId::Country:
                regions.push_back({at, rules::kCountryCount, rules::CountryRecord::kSize, &k.country});
                break;
            case rules::TableId::Hex:
                regions.push_back({at, rules::kHexCount, rules::HexRecord::kSize, &k.hex});
                break;
            case rules::TableId::Site:
                regions.push_back({at, rules::kSiteCount, rules::SiteRecord::kSize, &k.site});
                break;
            case rules::TableId::Troop:
                regions.push_back({at, image.bytes / rules::kTroopRecordSize, rules::kTroopRecordSize, &k.troop});
                break;
            case rules::TableId::Force:
                regions.push_back({at, rules::kForceSlotCount, rules::kForceRecordSize, &k.force});
                for (int slot = 0; slot < rules::kForceSlotCount; ++slot) {
                    regions.push_back({at + slot * rules::kForceRecordSize + rules::ForceRecord::kTroops,
                                       rules::kForceTroopCount, rules::kTroopRecordSize, &k.troop});
                }
                break;
            case rules::TableId::CountryStats:
                regions.push_back({at, rules::kCountryCount, rules::kCountryTable25RecordSize, &k.stats});
                break;
            default:
                break;
        }
        at += image.bytes;
    }
    return regions;
}

std::vector<Region> CorpsRegions() {
    const Kinds& k = GetKinds();
    const std::size_t at = rules::kGameFileHeaderSize;
    return {{at, 1, rules::kForceRecordSize, &k.force},
            {at + rules::ForceRecord::kTroops, rules::kForceTroopCount, rules::kTroopRecordSize, &k.troop}};
}

// Applies the input's changes to `image` (a copy of the base file).
void ApplyChanges(std::vector<std::uint8_t>& image, const std::vector<Region>& regions,
                  const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at + 5 <= size) {
        const Region& region = regions[data[at] % regions.size()];
        const std::size_t record = (data[at + 1] | data[at + 2] << 8) % region.count;
        const Field& field = (*region.fields)[data[at + 3] % region.fields->size()];
        const int kind = data[at + 4] % 8;
        at += 5;
        std::uint8_t* p = image.data() + region.start + record * region.stride + field.offset;
        std::uint32_t now = 0;
        std::memcpy(&now, p, field.width);
        const std::uint32_t top = field.width == 4 ? 0x80000000u : 1u << (8 * field.width - 1);
        std::uint32_t value = 0;
        switch (kind) {
            case 0:
                for (std::size_t i = 0; i < field.width && at < size; ++i)
                    value |= static_cast<std::uint32_t>(data[at++]) << (8 * i);
                break;
            case 1: value = 0; break;
            case 2: value = 0xFFFFFFFFu; break;
            case 3: value = top - 1; break;
            case 4: value = top; break;
            case 5: value = now + 1; break;
            case 6: value = now - 1; break;
            default: value = at < size ? data[at++] : 0; break;
        }
        std::memcpy(p, &value, field.width);  // little-endian, as the files are
    }
}

struct Bases {
    sim::HeadlessGame world;  // the rule tables and the default map every game starts from
    rules::TableDirectory checker;
    std::vector<std::uint8_t> map, save, corps;
    std::vector<Region> mapRegions, saveRegions, corpsRegions;
};

std::vector<std::uint8_t> ReadOrAbort(const std::string& path) {
    auto bytes = core::ReadWholeFile(path);
    if (!bytes) std::abort();
    return *bytes;
}

Bases& GetBases() {
    static Bases* bases = [] {
        auto* b = new Bases;
        std::string error;
        if (!b->world.Load(ZV_PROGRAM_DIR "/", "MAP00001.ddm", error)) std::abort();
        if (!b->checker.LoadAllTables(ZV_PROGRAM_DIR "/")) std::abort();
        b->map = ReadOrAbort(ZV_PROGRAM_DIR "/MAP/MAP00001.ddm");
        b->corps = ReadOrAbort(ZV_PROGRAM_DIR "/USER/useFrc00.prm");
        // A save of a game under way: troops on the move, fights begun, a day's income paid.
        sim::HeadlessGame game;
        game.CopyTablesFrom(b->world.Tables());
        sim::HeadlessStartOptions start;
        start.computerAll = true;
        game.BeginPlay(start);
        for (int minute = 0; minute < 120; ++minute) game.Step();
        rules::CopyStepStateToLive(game.Tables());
        rules::KeepFundsForSave(game.Tables());
        const std::string path = fuzz::ScratchFolder() + "SAVE/base.ddg";
        if (!rules::WriteSaveGame(game.Tables(), rules::NoGameEvents(), path)) std::abort();
        b->save = ReadOrAbort(path);
        b->mapRegions = FileRegions(rules::kMapFileImages);
        b->saveRegions = FileRegions(rules::kSaveFileImages);
        b->corpsRegions = CorpsRegions();
        return b;
    }();
    return *bases;
}

constexpr int kMinutesPlayed = 2;

void Play(sim::HeadlessGame& game) {
    sim::HeadlessStartOptions start;
    start.computerAll = true;
    game.BeginPlay(start);
    for (int minute = 0; minute < kMinutesPlayed && !game.Outcome().over; ++minute) game.Step();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Bases& bases = GetBases();
    const int choice = data[0] % 3;
    const std::vector<std::uint8_t>& base = choice == 0 ? bases.map : choice == 1 ? bases.save : bases.corps;
    const std::vector<Region>& regions =
        choice == 0 ? bases.mapRegions : choice == 1 ? bases.saveRegions : bases.corpsRegions;
    std::vector<std::uint8_t> image = base;
    ApplyChanges(image, regions, data + 1, size - 1);

    auto game = std::make_unique<sim::HeadlessGame>();
    game->CopyTablesFrom(bases.world.Tables());
    std::string error;
    if (choice == 2) {
        // The corps as a country's production templates, on the default map at the noon round.
        const std::string path = fuzz::PutInput("USER/useFrc00.prm", image.data(), image.size());
        const std::uint8_t country = data[size - 1] % rules::kCountryCount;
        rules::ForceCursor force(game->Tables(), country);
        force.SelectSlot(country);
        if (!force.LoadUserForceFile(fuzz::ScratchFolder(), "useFrc00.prm")) return 0;
        // Until every loader runs the checker, what it refuses is not played.
        if (!zvdata::CheckGameFile(path, fuzz::ScratchFolder()).ok) return 0;
        rules::ScenarioHeaderCursor header(game->Tables());
        header.SetHour(11);
        header.SetMinute(59);
        header.SetOptionWord(static_cast<std::uint16_t>(header.GetOptionWord() | rules::kOptionProductionInGame));
        Play(*game);
        return 0;
    }
    const char* name = choice == 0 ? "FUZZ.ddm" : "FUZZ.ddg";
    if (!game->LoadImage(name, image, error)) return 0;
    if (!zvdata::CheckGameFileImage(name, image, bases.checker).ok) return 0;
    Play(*game);
    return 0;
}
