/*
 * Cursor over the corps table. ForceCursor points force_ at one of five ForceRecords laid end to
 * end in the table, and record_ at one troop. That troop is either inside the corps or, when the
 * shared ForceWorkspace has scratch mode on, a single scratch copy of it. The workspace remembers
 * which slot and troop the copy came from, so operations that rewrite a corps (slot copies,
 * clearing, file loads) forget that slot's copy and the next Select copies afresh. Methods that
 * walk many troops switch scratch mode off around the inherited walk and point back at the copy
 * afterwards. Corps files in the USER folder hold a game-file header followed by the raw record.
 */
#include "rules/records/ForceCursor.h"

#include <cstdio>
#include <cstring>

#include "framework/FileObject.h"
#include "platform/core/Paths.h"
#include "rules/files/GameFileHeader.h"
#include "rules/files/RecordCheck.h"

namespace zv::rules {

ForceWorkspace::ForceWorkspace() = default;

// Slot -1 matches no real slot, so the first Select after this copies its troop from the corps,
// even when it has the same index as the copy of an earlier session.
void BeginForceScratchMode(ForceWorkspace& workspace) {
    workspace.scratchOn_ = true;
    workspace.scratchSlot_ = -1;
    workspace.scratchIndex_ = kNoTroop;
}

// Scratch mode stays as it is and only the link between the copy and its troop is dropped;
// scratch_ keeps its bytes until the next Select overwrites them.
void ForgetForceScratchCopy(ForceWorkspace& workspace) {
    workspace.scratchSlot_ = -1;
    workspace.scratchIndex_ = kNoTroop;
}
// The copy and its remembered slot and index are left as they are; a later BeginForceScratchMode
// drops them.
void EndForceScratchMode(ForceWorkspace& workspace) {
    workspace.scratchOn_ = false;
}

ForceCursor::ForceCursor(TableDirectory& tables, std::uint8_t country, ForceWorkspace* workspace)
    : ForceCursor(tables, country, TableId::Force, workspace) {}

ForceCursor::ForceCursor(TableDirectory& tables, std::uint8_t country, TableId forceTable,
                         ForceWorkspace* workspace)
    : UnitKindCursor(tables),
      MvcostKdCursor(tables),
      DefencDkCursor(tables),
      ActionKdCursor(tables),
      UnitInfoCursor(tables),
      TroopCursor(tables),
      forceTable_(forceTable),
      workspace_(workspace) {
    // With the default country 5 this is slot 0, the working copy. record_ starts on troop 0 of
    // the corps itself, even when the workspace is in scratch mode.
    slot_ = SlotForType(country);
    force_ = reinterpret_cast<ForceRecord*>(SlotBase(slot_));
    index_ = 0;
    record_ = &force_->Troop(0);
}

std::uint8_t ForceCursor::SlotForType(std::uint8_t country) const {
    return country < 4 ? static_cast<std::uint8_t>(country + 1) : 0;
}

// Moves force_ to the country's corps and index_ back to 0 but leaves record_ where it was, so a
// Select is needed before troop access. It never fails.
int ForceCursor::SelectSlot(std::uint8_t country) {
    index_ = 0;
    slot_ = SlotForType(country);
    force_ = reinterpret_cast<ForceRecord*>(SlotBase(slot_));
    return 1;
}

ForceRecord* ForceCursor::GetForceRecord() {
    return force_;
}

// Derives the slot from force_ rather than slot_, because LoadSlotToWork and StoreWorkToSlot
// change slot_ without moving force_. A force_ at base + 2 * 67174 bytes gives slot 2.
int ForceCursor::SelectedSlot() const {
    const std::uint8_t* base = const_cast<ForceCursor*>(this)->SlotBase(0);
    return static_cast<int>((reinterpret_cast<const std::uint8_t*>(force_) - base) /
                            static_cast<std::ptrdiff_t>(kForceRecordSize));
}

// A country outside 0-3 maps to slot 0, and copying slot 0 onto itself is skipped. The scratch
// copy of slot 0 is forgotten because its troop may now hold other bytes.
int ForceCursor::LoadSlotToWork(std::uint8_t country) {
    const std::uint8_t slot = SlotForType(country);
    slot_ = slot;
    if (slot != 0) std::memcpy(SlotBase(0), SlotBase(slot), kForceRecordSize);
    ForgetScratchOf(0);
    return 1;
}

// Here the target slot is the one that changed, so its scratch copy is forgotten. With slot 0
// nothing is copied.
int ForceCursor::StoreWorkToSlot(std::uint8_t country) {
    const std::uint8_t slot = SlotForType(country);
    slot_ = slot;
    if (slot != 0) std::memcpy(SlotBase(slot), SlotBase(0), kForceRecordSize);
    ForgetScratchOf(slot);
    return 1;
}

// SelectSlot resets the troop index first. The result is 1 even when troop is out of range and
// nothing was marked.
int ForceCursor::PlaceTroopAt(std::uint16_t troop, std::uint16_t hex, std::uint8_t country) {
    SelectSlot(country);
    if (!Select(troop)) return 1;
    SetStateFlags(static_cast<std::uint16_t>(GetStateFlags() | kTroopReinforcement));
    SetHex(hex);
    return 1;
}

int ForceCursor::Select(std::uint16_t n) {
    // Beyond the corps' troops lies the next corps (or the end of the table).
    if (n == kNoTroop || n >= kForceTroopCount) return 0;
    // Outside scratch mode the cursor points straight into the corps and index_ follows.
    if (!Scratching()) {
        index_ = n;
        record_ = &force_->Troop(n);
        return 1;
    }
    // The copy is kept when it is of the same slot and troop, so edits to it survive reselecting
    // that troop. Selecting any other troop overwrites scratch_ without writing it back;
    // StoreScratchTroop does that.
    const int slot = SelectedSlot();
    if (workspace_->scratchSlot_ != slot || workspace_->scratchIndex_ != n) {
        workspace_->scratch_ = force_->Troop(n);
        workspace_->scratchSlot_ = slot;
        workspace_->scratchIndex_ = n;
    }
    record_ = &workspace_->scratch_;
    return 1;
}

// Unlike Select, index_ is not changed.
int ForceCursor::SelectForceTroop(std::uint16_t n) {
    if (n == kNoTroop || n >= kForceTroopCount) return 0;
    record_ = &force_->Troop(n);
    return 1;
}

// Does not look at scratch mode; only a missing workspace fails.
int ForceCursor::SelectScratchTroop() {
    if (!workspace_) return 0;
    record_ = &workspace_->scratch_;
    return 1;
}

void ForceCursor::ResetScratchTroop() {
    if (SelectScratchTroop()) ResetCurrentTroop();
}

// Writes the scratch copy into troop n of the selected corps whether or not scratch mode is on.
// The copy's remembered slot and index are not changed.
void ForceCursor::StoreScratchTroop(std::uint16_t n) {
    if (!workspace_ || n >= kForceTroopCount) return;
    force_->Troop(n) = workspace_->scratch_;
}

std::uint16_t ForceCursor::FindCarriedTroopOfCurrent(std::uint16_t n) {
    if (!Scratching()) return TroopCursor::FindCarriedTroopOfCurrent(n);
    // The walk selects many troops: it must see the corps, not the scratch copy.
    workspace_->scratchOn_ = false;
    const std::uint16_t found = TroopCursor::FindCarriedTroopOfCurrent(n);
    // After the walk the cursor is put back on the scratch copy, not on the troop the walk left it
    // at.
    workspace_->scratchOn_ = true;
    SelectScratchTroop();
    return found;
}

int ForceCursor::TryLoadOnto(std::uint16_t carrier, std::uint16_t passenger, int commit) {
    // Same pattern as FindCarriedTroopOfCurrent: the load runs against the corps troops, then
    // scratch mode and the scratch record are restored.
    if (!Scratching()) return TroopCursor::TryLoadOnto(carrier, passenger, commit);
    workspace_->scratchOn_ = false;
    const int result = TroopCursor::TryLoadOnto(carrier, passenger, commit);
    workspace_->scratchOn_ = true;
    SelectScratchTroop();
    return result;
}

// Checks the corps troops directly, never the scratch copy, and returns the lowest free index.
std::uint16_t ForceCursor::FindFreeTroopSlot() {
    for (std::uint16_t t = 0; t < GetCapacity(); ++t) {
        if (IsFreeForceTroop(force_->Troop(t))) return t;
    }
    return kNoTroop;
}

// A name using all 24 bytes still gets its terminator in the 25th byte of the buffer. Each call
// overwrites the buffer.
const char* ForceCursor::GetName() {
    std::memcpy(forceName_, force_->NameBytes(), ForceRecord::kNameSize);
    forceName_[ForceRecord::kNameSize] = '\0';
    return forceName_;
}

// strnlen reads at most 24 bytes of name, so a longer or unterminated input is cut to the field
// width.
void ForceCursor::SetName(const char* name) {
    force_->SetText(ForceRecord::kName, ForceRecord::kNameSize,
                    std::string_view(name, strnlen(name, ForceRecord::kNameSize)));
}

// A name whose first byte is 0 counts as empty.
int ForceCursor::HasName() {
    return GetName()[0] != '\0';
}

const char* ForceCursor::GetComment() {
    std::memcpy(comment_, force_->CommentBytes(), ForceRecord::kCommentSize);
    comment_[ForceRecord::kCommentSize] = '\0';
    return comment_;
}

void ForceCursor::SetComment(const char* comment) {
    force_->SetText(ForceRecord::kComment, ForceRecord::kCommentSize,
                    std::string_view(comment, strnlen(comment, ForceRecord::kCommentSize)));
}

void ForceCursor::ClearForce() {
    std::memset(force_->data() + ForceRecord::kName, 0, ForceRecord::kNameSize);
    std::memset(force_->data() + ForceRecord::kComment, 0, ForceRecord::kCommentSize);
    SetHeaderSpare280(0);
    SetAssignedFlag(0);
    SetHeaderSpare284(kForceSpare284Default);
    SetProductionType(0);
    SetHeaderSpare290(0);
    // The corps' own troops are reset, also in scratch mode, and a scratch copy of one of them
    // is forgotten.
    for (std::uint16_t t = 0; t < GetCapacity(); ++t) {
        SelectForceTroop(t);
        ResetCurrentTroop();
    }
    // The reset troops make any scratch copy of this slot stale.
    ForgetScratchOf(SelectedSlot());
    // SelectForceTroop leaves index_ alone, so the cursor ends on the same troop index of the
    // corps itself, not on the scratch copy.
    SelectForceTroop(index_);
}

// A null name is refused before anything is built. The image is kCorpsFileSize bytes: the header
// made for the corps kind and record size, then the selected corps' bytes.
FileStatus ForceCursor::SaveUserForceFile(const std::string& programDir, const char* fileName) {
    if (!fileName) return FileStatus::Refusal("ファイルが指定されていません", "no corps file name");
    std::vector<std::uint8_t> image(kCorpsFileSize);
    const GameFileHeader header = GameFileHeader::Make(kCorpsFileKind, kForceRecordSize);
    std::memcpy(image.data(), header.data(), kGameFileHeaderSize);
    std::memcpy(image.data() + kGameFileHeaderSize, force_->data(), kForceRecordSize);
    return WriteGameFile(GamePath(programDir, "USER", fileName), image);
}

// The corps is overwritten only after the kind, the size and CheckCorpsRecord have all passed, so
// any refusal leaves it and the workspace as they were.
FileStatus ForceCursor::LoadUserForceFile(const std::string& programDir, const char* fileName) {
    if (!fileName) return FileStatus::Refusal("ファイルが指定されていません", "no corps file name");
    const std::string path = GamePath(programDir, "USER", fileName);
    std::vector<std::uint8_t> image;
    // The force record is all a corps file holds; bytes past it are never read.
    if (FileStatus read = ReadFileHead(path, kCorpsFileSize, image); !read) return read;
    if (PeekFileKind(image) != kCorpsFileKind) {
        return FileStatus::Refusal("軍団ファイルではありません", core::ShownPath(path) + " is not a corps file");
    }
    // Reading stops at kCorpsFileSize bytes, so only a short file can fail here.
    if (image.size() < kCorpsFileSize) {
        return FileStatus::Refusal("ファイルの大きさが軍団ファイルと違います",
                                   core::ShownPath(path) + " is " + std::to_string(image.size()) +
                                       " bytes, a corps file has " + std::to_string(kCorpsFileSize));
    }
    const auto& body = *reinterpret_cast<const ForceRecord*>(image.data() + kGameFileHeaderSize);
    if (FileStatus sound =
            RefuseImpossible(core::ShownPath(path), CheckCorpsRecord(Tables(), body, ""));
        !sound)
        return sound;
    std::memcpy(force_->data(), image.data() + kGameFileHeaderSize, kForceRecordSize);
    // The troops now hold the file's bytes, so a scratch copy of this slot is stale. The file name
    // is remembered only on success.
    ForgetScratchOf(SelectedSlot());
    if (workspace_) workspace_->lastFileName_ = fileName;
    return FileStatus::Success();
}

// UnitKindCursor and the other table cursors are listed again because, as virtual bases, they are
// built by the most derived class. The null workspace keeps Scratching() false.
ShadowForceCursor::ShadowForceCursor(TableDirectory& tables, std::uint8_t country)
    : UnitKindCursor(tables),
      MvcostKdCursor(tables),
      DefencDkCursor(tables),
      ActionKdCursor(tables),
      UnitInfoCursor(tables),
      ForceCursor(tables, country, TableId::ShadowForce, nullptr) {}

namespace {

// n is printed with two digits, so 7 gives useFrc07.prm.
std::string ForceFileName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "useFrc%02d.prm", n);
    return name;
}

}  // namespace

// Any failure to open counts as free, not only a missing file. Each opened file is closed before
// the next try, so one FileObject is reused.
std::uint16_t FindFreeUserForceNumber(const std::string& programDir) {
    fw::FileObject file;
    for (int n = 0; n < 100; ++n) {
        if (!file.Open(GamePath(programDir, "USER", ForceFileName(n)), fw::kFileModeReadExisting)) {
            return static_cast<std::uint16_t>(n);
        }
        file.Close();
    }
    return kNoForceFileNumber;
}

// Only a name is produced; no file is created, so the number stays free until something writes it.
std::optional<std::string> MakeNewUserForceFileName(const std::string& programDir) {
    const std::uint16_t n = FindFreeUserForceNumber(programDir);
    if (n == kNoForceFileNumber) return std::nullopt;
    return ForceFileName(n);
}

}  // namespace zv::rules
