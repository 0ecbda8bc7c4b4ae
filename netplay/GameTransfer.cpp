// The game-data transfer: images of whole tables, packed, sent in blocks and unpacked by the
// receiver straight into its tables.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "netplay/SessionManager.h"
#include "platform/core/Sjis.h"
#include "rules/context/GameContext.h"
#include "rules/context/TableDirectory.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/files/MapFiles.h"
#include "rules/files/RecordCheck.h"
#include "rules/files/Rle.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopRecord.h"
#include "simulation/Simulation.h"

namespace zv::net {

namespace {

using rules::TableId;

// The five map slices in ImageParts add up to this exactly: 300 + 344 + 32768 + 1600 + 147456 =
// 182468. A map image is those table slices placed back to back, with nothing after them.
constexpr std::uint32_t kMapImage = 182468;
// The save's tables, then its four countries' statistics: a client's own-troops image carries
// its country's record back to the host, which must not take a previous game's for the save's.
constexpr std::uint32_t kSaveImage =
    585218 + 4 * static_cast<std::uint32_t>(rules::kCountryTable25RecordSize);
// A client's own troops and corps, then its country's funds (s32) and statistics record; all
// troops and corps, then the four countries' funds and statistics records. Each participant's
// deployment spends its own country's funds and counts them in its statistics, and only the
// host hears of all of them: the all-troops image gives everybody the same.
constexpr std::uint32_t kStatsRecord = static_cast<std::uint32_t>(rules::kCountryTable25RecordSize);
// After the troop and force slices, each of the four countries has a 4-byte funds word followed by
// its statistics record. The sender and the receiver both find country c at the parts' end plus c
// * (4 + kStatsRecord).
constexpr std::uint32_t kAllTroopsImage = 442460 + 4 * (4 + kStatsRecord);
// The image is the two slices, then the funds word at the parts' end, then one statistics record 4
// bytes further on. This size has to cover all three, because both ends write that far into it.
constexpr std::uint32_t kOwnTroopsImage = 83898 + kStatsRecord;
// The block length for broadcast images. SendFile also turns a requested length of 128 into this
// value.
constexpr std::uint32_t kBlockLength = 10240;
// The largest block length a received header may name. With the total capped by the image size,
// this bounds the receive buffer the header allocates.
constexpr std::uint32_t kMaxBlockLength = 1 << 20;
// Each country owns a contiguous run of 40 troop records. Country c starts at record 40 * c, so
// country 2 covers records 80 to 119.
constexpr std::uint32_t kTroopsPerCountry = 40;
// The header's argument: how the image travels.
constexpr std::uint16_t kPacked = 0;
// The block data is the raw image. A receiver accepts it only when its total equals the image
// size, and decodes it with RleDecode mode 2 instead of 0.
constexpr std::uint16_t kStored = 2;

// One slice of one table. Sender, checker and receiver all walk the list from ImageParts with a
// running offset, so the list's order is the image's byte layout.
struct Part {
    TableId table;
    std::uint32_t offset;  // within the table
    std::uint32_t size;
};

// Returns the slices for a kind. A save game is the map slices plus 160 troops, five force slots
// and four statistics records. All-troops is 255 troops and five force slots. Own-troops is the
// country's 40 troops and force slot country + 1. An unknown kind gives an empty list, which
// SendImageFromTables treats as nothing to send.
std::vector<Part> ImageParts(int kind, int country) {
    const std::uint32_t troop = rules::kTroopRecordSize;
    // The byte size of one force slot as it is sliced here. The force table is addressed in whole
    // slots of this length.
    const std::uint32_t force = 67174;
    std::vector<Part> map = {{TableId::ScenarioHeader, 0, 300},
                             {TableId::Country, 0, 344},
                             {TableId::Hex, 0, 32768},
                             {TableId::Site, 0, 1600},
                             {TableId::HexInfo, 0, 147456}};
    switch (kind) {
        case kTransferMap:
            return map;
        case kTransferSaveGame:
            map.push_back({TableId::Troop, 0, 160 * troop});
            map.push_back({TableId::Force, 0, 5 * force});
            map.push_back({TableId::CountryStats, 0,
                           4 * static_cast<std::uint32_t>(rules::kCountryTable25RecordSize)});
            return map;
        case kTransferAllTroops:
            return {{TableId::Troop, 0, 255 * troop}, {TableId::Force, 0, 5 * force}};
        case kTransferOwnTroops:
            return {
                {TableId::Troop, kTroopsPerCountry * troop * static_cast<std::uint32_t>(country),
                 kTroopsPerCountry * troop},
                {TableId::Force, force * static_cast<std::uint32_t>(country + 1), force}};
        default:
            return {};
    }
}

// The records an image brings, checked as they would stand in the tables, before any table
// changes: a peer's image is held to what a file of the game is held to.
rules::FileStatus CheckReceivedImage(const rules::TableDirectory& tables, int kind, int country,
                                     const std::vector<std::uint8_t>& image,
                                     const std::string& name) {
    // The check works on private copies, so the live tables stay untouched until it passes. A
    // table the image does not touch is still copied whole when the view needs it.
    std::map<TableId, std::vector<std::uint8_t>> scratch;
    // Copies a whole table on first use and returns the same copy on every later call. This lets
    // the image's slices and the funds land in one shared scratch table.
    auto copyOf = [&](TableId id) -> std::uint8_t* {
        auto it = scratch.find(id);
        if (it == scratch.end()) {
            const std::uint8_t* base = tables.GetTableBase(id);
            it = scratch
                     .emplace(id,
                              std::vector<std::uint8_t>(base, base + tables.GetTableTotalBytes(id)))
                     .first;
        }
        return it->second.data();
    };
    std::uint32_t at = 0;
    // Lays the image over the copies in the same order the sender read it out, so the copies look
    // as the tables would after the receive.
    for (const Part& p : ImageParts(kind, country)) {
        std::memcpy(copyOf(p.table) + p.offset, image.data() + at, p.size);
        at += p.size;
    }
    // The funds behind the tables, as the country record's setter stores them.
    auto funds = [&](int c, std::uint32_t offset) {
        // Funds above kMaxFunds are checked as kMaxFunds. This mirrors the clamped value the
        // country record's setter would store.
        const std::int32_t value = std::min(rules::ReadS32(image.data(), offset), rules::kMaxFunds);
        rules::WriteS32(
            copyOf(TableId::Country) + static_cast<std::size_t>(c) * rules::CountryRecord::kSize,
            rules::CountryRecord::kFunds, value);
    };
    // The funds word sits right after the last slice, at the running offset left by the loop
    // above.
    if (kind == kTransferOwnTroops) funds(country, at);
    if (kind == kTransferAllTroops)
        for (int c = 0; c < 4; ++c)
            funds(c, at + static_cast<std::uint32_t>(c) * (4 + kStatsRecord));

    rules::GameStateView view;
    view.game = true;
    // The view names the tables and record ranges CheckGameState looks at. Only a save game is
    // checked as a saved state.
    view.saved = kind == kTransferSaveGame;
    // The header, hexes and sites are checked only for the kinds that carry them. For the other
    // kinds those pointers stay unset.
    if (kind == kTransferMap || kind == kTransferSaveGame) {
        view.header = copyOf(TableId::ScenarioHeader);
        view.hexes = copyOf(TableId::Hex);
        view.sites = copyOf(TableId::Site);
    }
    // Countries are always checked, because the funds were written into the copied country table
    // above.
    view.countries = copyOf(TableId::Country);
    if (kind != kTransferMap) {
        view.troops = copyOf(TableId::Troop);
        view.troopCount = rules::kTroopTableLimit;
        view.forces = copyOf(TableId::Force);
        view.endForce = rules::kForceSlotCount;
    }
    if (kind == kTransferSaveGame) view.endTroop = rules::kMapTroopCount;
    if (kind == kTransferAllTroops) view.endTroop = rules::kTroopTableLimit;
    // Own troops are held only over the sender's 40 records and its one force slot. For country 1
    // that is troops 40 up to 80 and forces 2 up to 3, with each end exclusive.
    if (kind == kTransferOwnTroops) {
        view.firstTroop = static_cast<std::uint16_t>(kTroopsPerCountry * country);
        view.endTroop = static_cast<std::uint16_t>(view.firstTroop + kTroopsPerCountry);
        view.firstForce = country + 1;
        view.endForce = country + 2;
    }
    // The name goes into the refusal text. ReceiveImage logs that text, and for a host's image it
    // also shows it when the client leaves.
    return rules::RefuseImpossible(name, rules::CheckGameState(tables, view));
}

// Names a host image for the check's messages. Own-troops images are checked under a slot-specific
// name instead, so the default here serves the all-troops kind.
std::string ReceivedImageName(int kind) {
    switch (kind) {
        case kTransferMap:
            return "the map from the host";
        case kTransferSaveGame:
            return "the saved game from the host";
        default:
            return "the troops from the host";
    }
}

// The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap. Any slice reaching
// past its table's byte count makes the sender send nothing.
bool FitsTables(rules::TableDirectory& tables, const std::vector<Part>& parts) {
    for (const Part& p : parts) {
        if (std::uint64_t{p.offset} + p.size > tables.GetTableTotalBytes(p.table)) return false;
    }
    return true;
}

}  // namespace

// The unpacked image size for each kind, or 0 for an unknown kind. The sender allocates by it, the
// header check bounds totals by it, and UnpackImage requires a decode of exactly this length.
std::uint32_t TransferImageSize(int kind) {
    switch (kind) {
        case kTransferMap:
            return kMapImage;
        case kTransferSaveGame:
            return kSaveImage;
        case kTransferAllTroops:
            return kAllTroopsImage;
        case kTransferOwnTroops:
            return kOwnTroopsImage;
        default:
            return 0;
    }
}

// Sends one header row, then every block in index order. It returns 0 when all rows went out, or
// the first failing row's code. The progress display is hidden on both paths.
int SessionManager::SendFile(PlayerId to, const std::uint8_t* data, std::uint32_t size,
                             std::uint16_t kind, std::uint32_t blockLength, bool stored) {
    if (!connection_ || !connection_->Player()) return transport::kErrFail;
    // A host clears its acknowledgement counters, so each client's completion counts afresh for
    // this transfer in the ReceiveOk handler.
    if (hostFlag_) ackCounters_.fill(0);
    if (blockLength == 128) blockLength = kBlockLength;
    if (blockLength == 0 || size == 0) return transport::kErrFail;
    // The count is the size divided by the block length, rounded up. For example, 25000 bytes in
    // 10240-byte blocks makes 3 blocks, and the last carries 4520 bytes followed by 5720 zeros.
    const std::uint32_t blocks = size / blockLength + (size % blockLength ? 1 : 0);
    const int r =
        SendRow(to, TransferHeaderMessage{.sender = ownSlot_,
                                          .argument = stored ? kStored : kPacked,
                                          .kind = kind,
                                          .totalSize = static_cast<std::int32_t>(size),
                                          .blockLength = static_cast<std::int32_t>(blockLength),
                                          .blockCount = static_cast<std::int32_t>(blocks)});
    if (r != 0) return r;
    sending_ = 1;
    gui_->TransferProgress(false, NetworkGui::Progress::Show, static_cast<int>(blocks));
    // Every block has the full length; the last one is padded with zeros.
    std::vector<std::uint8_t> block(blockLength);
    int result = 0;
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint32_t at = i * blockLength;
        // Only the last block is short of data. The fill on the next line pads the rest of its
        // buffer.
        const std::uint32_t n = std::min(blockLength, size - at);
        std::fill(std::copy(data + at, data + at + n, block.begin()), block.end(), 0);
        const TransferDataMessage m{.index = static_cast<std::int32_t>(i), .payload = block};
        if ((result = SendRow(to, m)) != 0) break;
        gui_->TransferProgress(false, NetworkGui::Progress::Step, 0);
        // An optional pause between blocks, set by the session options.
        if (options_.blockPauseMs) core::SleepMs(options_.blockPauseMs);
    }
    sending_ = 0;
    gui_->TransferProgress(false, NetworkGui::Progress::Hide, 0);
    return result;
}

// Builds, packs and sends an image of the current tables.
int SessionManager::SendImageFromTables(std::uint16_t kind) {
    // Returns 1 when the image went out and 0 for every refusal or failure. Without tables there
    // is nothing to send.
    if (!tables_) return 0;
    int country = 0;
    if (kind == kTransferOwnTroops) {
        // The slot value 1 to 4 picks country 0 to 3. Any other value sends nothing.
        const std::uint32_t word = GetSlotValue(ownSlot_);
        if (word < 1 || word > 4) return 0;
        country = static_cast<int>(word) - 1;
    }
    const std::vector<Part> parts = ImageParts(kind, country);
    if (parts.empty() || !FitsTables(*tables_, parts)) return 0;
    const std::uint32_t size = TransferImageSize(kind);
    std::vector<std::uint8_t> image(size);
    std::uint32_t at = 0;
    for (const Part& p : parts) {
        std::memcpy(image.data() + at, tables_->GetTableBase(p.table) + p.offset, p.size);
        at += p.size;
    }
    // The sender's funds go after the slices. An unselectable country sends 0 funds, and a missing
    // statistics record leaves the zeros the image was created with.
    if (kind == kTransferOwnTroops) {
        rules::CountryCursor countries(*tables_);
        const std::int32_t funds = countries.Select(country) ? countries.GetFunds() : 0;
        rules::WriteS32(image.data(), at, funds);
        if (const rules::CountryTable25Record* stats = rules::GetCountryStats(*tables_, static_cast<std::uint8_t>(country))) {
            std::memcpy(image.data() + at + 4, stats->data(), kStatsRecord);
        }
    }
    if (kind == kTransferAllTroops) {
        rules::CountryCursor countries(*tables_);
        for (std::uint8_t c = 0; c < 4; ++c) {
            const std::uint32_t entry = at + c * (4 + kStatsRecord);
            rules::WriteS32(image.data(), entry, countries.Select(c) ? countries.GetFunds() : 0);
            if (const rules::CountryTable25Record* stats = rules::GetCountryStats(*tables_, c)) {
                std::memcpy(image.data() + entry + 4, stats->data(), kStatsRecord);
            }
        }
    }
    std::vector<std::uint8_t> packed(size);
    // The packed buffer is only as large as the image. A result of 0 means the packing did not
    // come out smaller, and a negative result stops the send.
    const int n = rules::RleEncode(packed, image, 0);
    if (n < 0) return 0;
    // An image that does not pack smaller travels stored, as its header says.
    const bool stored = n == 0;
    const std::uint32_t length = stored ? size : static_cast<std::uint32_t>(n);
    // Own troops go only to the server, and every other kind goes to all players.
    const PlayerId to =
        kind == kTransferOwnTroops ? transport::kServerPlayer : transport::kAllPlayers;
    // An own-troops image travels as a single block of its whole length, which the receiver's 1
    // MiB limit admits. Other kinds travel in 10240-byte blocks.
    const std::uint32_t blockLength = kind == kTransferOwnTroops ? length : kBlockLength;
    return SendFile(to, stored ? image.data() : packed.data(), length, kind, blockLength, stored) ==
                   0
               ? 1
               : 0;
}

namespace {

// Gives every country with participation 1 state 1. Every other selectable country gets
// participation 2 and state 0.
void FixMapControl(rules::TableDirectory& tables) {
    rules::CountryCursor countries(tables);
    for (int c = 0; c < rules::kCountryCount; ++c) {
        if (!countries.Select(c)) continue;
        if (countries.GetParticipation() == 1) {
            countries.SetState(1);
        } else {
            countries.SetParticipation(2);
            countries.SetState(0);
        }
    }
}

}  // namespace

// Host only. The map is loaded into the live tables, its countries are set by FixMapControl, hex
// occupancy is rebuilt, and then the tables are broadcast. A name that is empty or starts with a
// space sends nothing, and the result is SendImageFromTables's 1 or 0.
int SessionManager::SendMapData(const std::string& programDir, const std::string& name) {
    if (!tables_ || !sim_ || !hostFlag_ || name.empty() || name[0] == ' ') return 0;
    // The flag answers this transfer only: a session hosted before may have set it.
    mapDelivered_ = false;
    if (!rules::LoadMapFromMapFolder(*tables_, sim_->Events(), programDir, name).ok) return 0;
    FixMapControl(*tables_);
    // Occupancy is rebuilt before the image is taken, so the sent hex-info slice reflects the
    // tables after the rebuild.
    rules::GameContext live(*tables_, sim_->ContextEnv());
    live.RebuildHexOccupancy();
    return SendImageFromTables(kTransferMap);
}

// The same sequence as SendMapData for a saved game, except the countries are sent as the save
// stored them, without FixMapControl.
int SessionManager::SendSaveGameData(const std::string& programDir, const std::string& name) {
    if (!tables_ || !sim_ || !hostFlag_ || name.empty() || name[0] == ' ') return 0;
    mapDelivered_ = false;
    if (!rules::LoadSaveGame(*tables_, sim_->Events(), programDir, name).ok) return 0;
    rules::GameContext live(*tables_, sim_->ContextEnv());
    live.RebuildHexOccupancy();
    return SendImageFromTables(kTransferSaveGame);
}

// Only the host sends the all-troops image, which it broadcasts.
int SessionManager::SendAllTroopData() {
    if (!hostFlag_) return 0;
    return SendImageFromTables(kTransferAllTroops);
}

// Only a client sends its own troops, and they go to the host alone.
int SessionManager::SendOwnTroopData() {
    if (hostFlag_) return 0;
    // No think-end with it: the host counts one per journal it sent, and none has been sent
    // before play begins, so it only ever logged one it did not owe.
    return SendImageFromTables(kTransferOwnTroops) ? 1 : 0;
}

// ---- receive thread -------------------------------------------------------------------------

void SessionManager::OnMessage(PlayerId from, const TransferHeaderMessage& m) {
    const std::int32_t sender = m.sender;
    const std::uint16_t argument = m.argument;
    const std::uint16_t kind = m.kind;
    const std::int32_t total = m.totalSize;
    const std::int32_t blockLength = m.blockLength;
    const std::int32_t blocks = m.blockCount;
    const std::int32_t ackEach = m.acknowledgeEach;
    const std::string drop = "transfer header of kind " + std::to_string(kind) + " dropped: ";
    // Who may send which kind, and when.
    if (kind == kTransferOwnTroops) {
        // An own-troops header must come from the slot it names. That slot must also be the one
        // the host last asked through SendYourTurnToNextPlayer.
        if (!FromSlot(from, sender, ZVCMSG_FILETRANSFER_HEADER)) return;
        if (sender != expectedOwnTroopsSlot_) {
            Log(drop + "slot " + std::to_string(sender) + " was not asked for its troops");
            return;
        }
    } else if (kind == kTransferMap || kind == kTransferSaveGame || kind == kTransferAllTroops) {
        // Host images are accepted only from the server and only in their session state.
        // All-troops comes after the settings are done, and a map or save game while the map is
        // being chosen or just after connecting.
        if (!FromServer(from, ZVCMSG_FILETRANSFER_HEADER)) return;
        const int st = state_.load();
        const bool expected = kind == kTransferAllTroops
                                  ? st == kStateSettingsDone
                                  : (st == kStateChoosingMap || st == kStateConnected);
        if (!expected) {
            Log(drop + "not expected in session state " + std::to_string(st));
            return;
        }
    } else {
        Log(drop + "no such kind");
        return;
    }
    const std::uint32_t image = TransferImageSize(kind);
    // A packed total may be anything from 1 up to the image size. A stored total must equal it
    // exactly, so a stored map must state 182468.
    const bool sizesOk = total > 0 && static_cast<std::uint32_t>(total) <= image &&
                         (argument == kPacked ||
                          (argument == kStored && static_cast<std::uint32_t>(total) == image));
    if (!sizesOk || blockLength <= 0 || static_cast<std::uint32_t>(blockLength) > kMaxBlockLength ||
        (ackEach != 0 && ackEach != 1)) {
        Log(drop + "its sizes or packing are out of range");
        return;
    }
    // The rounded-up block count is worked in 64 bits. For example, total 182468 with 10240-byte
    // blocks needs 18 blocks, the last holding 8388 bytes. Any other count drops the header.
    const std::int64_t expectBlocks = (std::int64_t{total} + blockLength - 1) / blockLength;
    if (blocks != expectBlocks) {
        Log(drop + "its block count " + std::to_string(blocks) + " does not fit its sizes");
        return;
    }
    auto record = std::make_unique<TransferRecord>();
    const std::vector<std::uint8_t> header = Encode(m);
    // The raw header is kept with the record, so UnpackImage can read its packing argument back
    // later.
    std::copy(header.begin(), header.end(), record->header.begin());
    record->senderSlot = sender;
    record->kind = kind;
    record->totalSize = static_cast<std::uint32_t>(total);
    record->blockLength = static_cast<std::uint32_t>(blockLength);
    record->blockCount = static_cast<std::uint32_t>(blocks);
    record->buffer.assign(static_cast<std::size_t>(blocks) * static_cast<std::size_t>(blockLength),
                          0);
    acknowledgeEach_ = ackEach;
    // A new header replaces any transfer still open, and its blocks are then counted from index 0.
    transfer_ = std::move(record);
    Notify(W15(1), transfer_.get());
}

// Puts the transfer phase in the high 16 bits and the message id in the low 16. Phase 2, for
// example, gives 0x20000 OR'd with the id.
std::uint32_t SessionManager::W15(int phase) {
    return (static_cast<std::uint32_t>(phase) << 16) | ZVCMSG_APP_FILETRANSFER;
}

void SessionManager::OnMessage(PlayerId from, const TransferDataMessage& m) {
    TransferRecord* t = transfer_.get();
    if (!t) {
        Log("transfer block dropped: no transfer is open");
        return;
    }
    // For an own-troops image the host takes blocks only from the sending slot. For the other
    // kinds a client takes them only from the server.
    const bool fromSender = t->kind == kTransferOwnTroops
                                ? SlotOfPlayer(from) == t->senderSlot && hostFlag_
                                : !hostFlag_ && from == serverId_;
    // A transfer whose completion nobody took (no window got the event) stays open with every
    // block in: one block more would be written past its buffer.
    if (t->nextBlock >= t->blockCount) {
        Log("transfer block " + std::to_string(m.index) +
            " dropped: the open transfer has all its blocks");
        return;
    }
    // Blocks must arrive strictly in order and at the header's full block length. Anything else is
    // dropped without moving the transfer on.
    if (!fromSender || m.index < 0 || static_cast<std::uint32_t>(m.index) != t->nextBlock ||
        m.payload.size() != t->blockLength) {
        Log("transfer block " + std::to_string(m.index) +
            " dropped: not the next block of the open transfer");
        return;
    }
    std::memcpy(t->buffer.data() + std::size_t{t->nextBlock} * t->blockLength, m.payload.data(),
                t->blockLength);
    ++t->nextBlock;
    Notify(W15(2), t);
    // When the header asked for it, a client reports after each block how many blocks remain.
    if (acknowledgeEach_ && !hostFlag_) {
        SendRow(
            transport::kServerPlayer,
            ReceiveOkMessage{.slot = ownSlot_,
                             .missing = static_cast<std::int32_t>(t->blockCount - t->nextBlock)});
    }
    // The last block raises phase 3, and a client then tells the server it is complete, naming the
    // kind. The record stays open until the GUI thread's phase 3 handler resets it.
    if (t->nextBlock == t->blockCount) {
        const std::uint16_t kind = t->kind;
        Notify(W15(3), t);
        if (!hostFlag_) {
            SendRow(transport::kServerPlayer,
                    ReceiveOkMessage{.slot = ownSlot_, .missing = kTransferComplete, .kind = kind});
        }
    }
}

void SessionManager::OnMessage(PlayerId, const ReceiveOkMessage& m) {
    const std::int32_t slot = m.slot;
    const std::int32_t missing = m.missing;
    const std::int32_t kind = m.kind;
    // A completion must name a kind from kTransferMap up to kTransferSaveGame.
    if (missing == kTransferComplete && (kind < kTransferMap || kind > kTransferSaveGame)) {
        Log("acknowledgement of slot " + std::to_string(slot) + " dropped: no transfer kind " +
            std::to_string(kind));
        return;
    }
    // Every report except -1 is stored for its slot, and the whole array goes with the
    // notification.
    if (missing != -1) {
        lastAcks_[slot] = missing;
        Notify(NotificationWord(ZVCMSG_RECEIVE_OK, slot), lastAcks_.data());
    }
    if (missing != kTransferComplete) return;
    // Each client counts once per transfer.
    if (ackCounters_[slot] != 0) {
        Log("acknowledgement of slot " + std::to_string(slot) +
            " ignored: it acknowledged already");
        return;
    }
    ackCounters_[slot] = 1;
    // Slot 0 is skipped. Only when every slot with state 1 has completed is the all-clear sent,
    // with 0xFFFF as the slot and the kind passed in the pointer value.
    for (int s = 1; s < kSlotCount; ++s) {
        if (slotStates_[s] == 1 && ackCounters_[s] == 0) return;
    }
    Notify(NotificationWord(ZVCMSG_RECEIVE_OK, 0xFFFF),
           reinterpret_cast<const void*>(static_cast<std::intptr_t>(kind)));
}

// ---- GUI thread -----------------------------------------------------------------------------

void SessionManager::OnTransferEvent(int phase, const TransferRecord* record) {
    if (!record) return;
    if (phase == 1) {
        if (record->kind == kTransferAllTroops) gui_->CloseNetworkWaitWindow();
        if (record->kind == kTransferOwnTroops) {
            // Remembers the sender and its country for ReceiveImage. A slot value outside 1 to 4
            // leaves 6, the same value ReceiveImage restores after each own-troops image.
            sendingSlot_ = record->senderSlot;
            const std::uint32_t word = GetSlotValue(record->senderSlot);
            receivingCountry_ = word >= 1 && word <= 4 ? static_cast<int>(word) - 1 : 6;
        }
        gui_->TransferProgress(true, NetworkGui::Progress::Show,
                               static_cast<int>(record->blockCount));
    } else if (phase == 2) {
        gui_->TransferProgress(true, NetworkGui::Progress::Step, 0);
    } else if (phase == 3) {
        ReceiveImage(*record);
        gui_->TransferProgress(true, NetworkGui::Progress::Hide, 0);
        // The record is freed only if it is still the open transfer. A newer header may have
        // replaced it while this event was queued.
        if (transfer_.get() == record) transfer_.reset();
    }
}

bool SessionManager::UnpackImage(const TransferRecord& record, std::vector<std::uint8_t>& image) {
    const std::uint32_t size = TransferImageSize(record.kind);
    // Fails for an unknown kind or a total larger than the buffer. Otherwise the decode must fill
    // exactly the kind's image size.
    if (size == 0 || record.totalSize > record.buffer.size()) return false;
    image.assign(size, 0);
    const std::uint16_t argument =
        ReadAccepted<TransferHeaderMessage>(record.header.data()).argument;
    // Only the header's total is decoded, so the zero padding of the last block is ignored.
    const std::span<const std::uint8_t> src(record.buffer.data(), record.totalSize);
    const int n = rules::RleDecode(image, src, argument == kStored ? 2 : 0);
    return n == static_cast<int>(size);
}

void SessionManager::ReceiveImage(const TransferRecord& record) {
    std::vector<std::uint8_t> image;
    const bool whole = tables_ && UnpackImage(record, image);
    int country = 0;
    if (record.kind == kTransferOwnTroops) {
        country = receivingCountry_;
        // Every used record among the 40 must belong to the sender's country before the full
        // game-state check runs.
        bool own = whole && country >= 0 && country < rules::kCountryCount;
        // Only the sender's own country's troops.
        for (std::uint32_t i = 0; own && i < kTroopsPerCountry; ++i) {
            const std::uint8_t* troop = image.data() + i * rules::kTroopRecordSize;
            rules::TroopRecord r;
            std::memcpy(r.data(), troop, rules::kTroopRecordSize);
            if (r.IsUsed() && r.Country() != country) own = false;
        }
        if (!own) {
            Log("troops of slot " + std::to_string(sendingSlot_) +
                " refused: the image is damaged or not its own");
        } else if (const rules::FileStatus sound =
                       CheckReceivedImage(*tables_, record.kind, country, image,
                                          "the troops of slot " + std::to_string(sendingSlot_));
                   !sound) {
            own = false;
            Log(sound.error);
        }
        // A refused slot is marked undelivered, so it stays among the slots
        // SendYourTurnToNextPlayer may ask.
        if (sendingSlot_ >= 0 && sendingSlot_ < kSlotCount) delivered_[sendingSlot_] = own ? 1 : 0;
        // Writes the slices, then the funds and statistics from after them, at the same offsets
        // the sender used.
        if (own) {
            std::uint32_t at = 0;
            for (const Part& p : ImageParts(kTransferOwnTroops, country)) {
                std::memcpy(tables_->GetTableBase(p.table) + p.offset, image.data() + at, p.size);
                at += p.size;
            }
            rules::CountryCursor countries(*tables_);
            if (countries.Select(country)) countries.SetFunds(rules::ReadS32(image.data(), at));
            if (rules::CountryTable25Record* stats = rules::GetCountryStats(*tables_, static_cast<std::uint8_t>(country))) {
                std::memcpy(stats->data(), image.data() + at + 4, kStatsRecord);
            }
            gui_->TablesReceived(record.kind);
        }
        // Whatever the outcome, the turn passes on: to the next undelivered playing slot, or to
        // the all-troops broadcast when none remains.
        receivingCountry_ = 6;
        expectedOwnTroopsSlot_ = kNoSlot;
        SendYourTurnToNextPlayer();
        return;
    }
    // An image that did not unpack is not refused here. It only changes nothing and is logged
    // below.
    rules::FileStatus sound = rules::FileStatus::Success();
    if (whole)
        sound = CheckReceivedImage(*tables_, record.kind, 0, image, ReceivedImageName(record.kind));
    if (!sound) {
        Log(sound.error);
        // A failed check on a host image makes the client leave the session.
        LeaveOverRefusedImage(rules::RefusalWords(sound) + "。");
    } else if (whole) {
        std::uint32_t at = 0;
        for (const Part& p : ImageParts(record.kind, 0)) {
            std::memcpy(tables_->GetTableBase(p.table) + p.offset, image.data() + at, p.size);
            at += p.size;
        }
        if (record.kind == kTransferAllTroops) {
            rules::CountryCursor countries(*tables_);
            for (std::uint8_t c = 0; c < 4; ++c) {
                const std::uint32_t entry = at + c * (4 + kStatsRecord);
                if (countries.Select(c)) countries.SetFunds(rules::ReadS32(image.data(), entry));
                if (rules::CountryTable25Record* stats = rules::GetCountryStats(*tables_, c)) {
                    std::memcpy(stats->data(), image.data() + entry + 4, kStatsRecord);
                }
            }
        }
        gui_->TablesReceived(record.kind);
    } else {
        Log("image of kind " + std::to_string(record.kind) +
            " changed nothing: it does not unpack to its size");
    }
    // The net-from-save flag follows the kind even when the image changed nothing.
    if (record.kind == kTransferMap) SetNetFromSave(0);
    if (record.kind == kTransferSaveGame) SetNetFromSave(1);
}

// A client cannot play on from an image it refused: it says why and leaves the session, as when
// the host leaves.
void SessionManager::LeaveOverRefusedImage(const std::string& reason) {
    const std::string text =
        core::Utf8ToSjis("ホストから届いたデータを読み込めません。\n" + reason);
    auto closeAfter = [this] { Close(); };
    // Once the settings are done, the notice is shown with the clock suspended. The return to
    // title goes through the command unless the organize dialog answered the press. Before that
    // point the setup pages are left.
    if (state_.load() == kStateSettingsDone) {
        const bool dialog = gui_->PressOrganizeReturnToTitle();
        gui_->SuspendClock();
        gui_->ShowNotice(text, closeAfter);
        if (!dialog) gui_->ReturnToTitle(NetworkGui::Return::Command);
        return;
    }
    gui_->ShowNotice(text, closeAfter);
    gui_->ReturnToTitle(NetworkGui::Return::SetupPages);
}

// Asks the lowest-numbered other slot that is playing, has a country 1 to 4 and has not delivered,
// then returns 0. When no such slot is left it broadcasts all troops and returns 1.
int SessionManager::SendYourTurnToNextPlayer() {
    for (int s = 0; s < kSlotCount; ++s) {
        if (s == ownSlot_ || slotStates_[s] != 1 || delivered_[s]) continue;
        const std::uint32_t word = GetSlotValue(s);
        if (word < 1 || word > 4) continue;
        expectedOwnTroopsSlot_ = s;
        SendYourTurn(s, 0, 0);
        return 0;
    }
    SendAllTroopData();
    return 1;
}

// Marks the slot arranged. Once every other playing slot with a country 1 to 4 is arranged, it
// clears the delivery flags and enables the game start.
void SessionManager::MarkPlayerDelivered(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    arranged_[slot] = 1;
    for (int s = 0; s < kSlotCount; ++s) {
        if (s == ownSlot_ || slotStates_[s] != 1) continue;
        const std::uint32_t word = GetSlotValue(s);
        if (word >= 1 && word <= 4 && !arranged_[s]) return;
    }
    delivered_.fill(0);
    gui_->EnableOrganizeGameStart(true);
}

// Clears only the arranged flags, and the delivery flags are left as they are.
void SessionManager::ClearReadyFlags() {
    arranged_.fill(0);
}

void SessionManager::SetNetFromSave(int fromSave) {
    netFromSave_ = fromSave;
}

}  // namespace zv::net
