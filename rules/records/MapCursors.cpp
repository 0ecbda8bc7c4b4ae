/*
 * Cursors over the scenario's map tables: the scenario header, countries, sites and hexes. Each
 * cursor holds a pointer to its current record inside a table owned by TableDirectory. Select(n)
 * checks n against the table's record count, does nothing more when n is already current, and
 * otherwise computes the record address from the table base and record size. Field accessors read
 * and write fixed offsets of that record, many of them generated by macros. Shift-JIS text is
 * stored cut to its field width and read back into a terminated buffer the cursor owns. The reset
 * and fill methods loop Select over every record, so they leave the cursor on the last one.
 */
#include "rules/records/MapCursors.h"

#include <cstring>

#include "platform/core/Sjis.h"

namespace zv::rules {

namespace {

// Record n starts n record sizes past the table base: record 3 of a table with 20-byte records
// starts 60 bytes in. n is not checked here; the Select methods check it first.
std::uint8_t* RecordAt(TableDirectory& tables, TableId id, int n) {
    return tables.GetTableBase(id) + static_cast<std::size_t>(n) * tables.GetEntry(id).recordSize;
}

// Stores Shift-JIS text in a fixed field without splitting a double-byte character.
void StoreText(std::uint8_t* record, std::size_t offset, std::size_t width, std::string_view sjis) {
    // SjisCutLength gives the longest prefix that fits width without splitting a double-byte
    // character, and only that prefix is written.
    WriteText(record, offset, width, sjis.substr(0, core::SjisCutLength(sjis, width)));
}

// The buffer must hold the text read from the field plus one terminator. Callers pass the cursor's
// own buffer, which the next call overwrites.
const char* CopyText(char* buffer, const std::uint8_t* record, std::size_t offset,
                     std::size_t width) {
    const std::string_view text = ReadText(record, offset, width);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

}  // namespace

// ---- ScenarioHeaderCursor

ScenarioHeaderCursor::ScenarioHeaderCursor(TableDirectory& tables, TableId id)
    : record_(tables.GetTableBase(id)) {}

// The header is a single record at the table base, so this cursor has no Select.
std::uint8_t* ScenarioHeaderCursor::GetRecord() {
    return record_;
}

const char* ScenarioHeaderCursor::GetTitle() {
    return CopyText(text_, GetRecord(), ScenarioHeaderRecord::kTitle,
                    ScenarioHeaderRecord::kTitleWidth);
}
void ScenarioHeaderCursor::SetTitle(std::string_view sjis) {
    StoreText(GetRecord(), ScenarioHeaderRecord::kTitle, ScenarioHeaderRecord::kTitleWidth, sjis);
}
const char* ScenarioHeaderCursor::GetDescription() {
    return CopyText(text_, GetRecord(), ScenarioHeaderRecord::kDescription,
                    ScenarioHeaderRecord::kDescriptionWidth);
}
void ScenarioHeaderCursor::SetDescription(std::string_view sjis) {
    StoreText(GetRecord(), ScenarioHeaderRecord::kDescription,
              ScenarioHeaderRecord::kDescriptionWidth, sjis);
}

// Each macro defines a Get/Set pair for one field at a fixed record offset, read and written with
// the width its name gives.
#define ZV_HEADER_U8(Name, Offset)                         \
    std::uint8_t ScenarioHeaderCursor::Get##Name() {       \
        return ReadU8(GetRecord(), Offset);                \
    }                                                      \
    void ScenarioHeaderCursor::Set##Name(std::uint8_t v) { \
        WriteU8(GetRecord(), Offset, v);                   \
    }
#define ZV_HEADER_U16(Name, Offset)                         \
    std::uint16_t ScenarioHeaderCursor::Get##Name() {       \
        return ReadU16(GetRecord(), Offset);                \
    }                                                       \
    void ScenarioHeaderCursor::Set##Name(std::uint16_t v) { \
        WriteU16(GetRecord(), Offset, v);                   \
    }

ZV_HEADER_U16(SaveKind, ScenarioHeaderRecord::kSaveKind)
ZV_HEADER_U8(Day, ScenarioHeaderRecord::kDay)
ZV_HEADER_U8(Daytime, ScenarioHeaderRecord::kDaytime)
ZV_HEADER_U8(Hour, ScenarioHeaderRecord::kHour)
ZV_HEADER_U8(Minute, ScenarioHeaderRecord::kMinute)
ZV_HEADER_U16(Spare286, ScenarioHeaderRecord::kSpare286)
ZV_HEADER_U8(OptionByte1, ScenarioHeaderRecord::kOptionByte1)
ZV_HEADER_U8(Spare293, ScenarioHeaderRecord::kSpare293)
ZV_HEADER_U8(DayLimit, ScenarioHeaderRecord::kDayLimit)
ZV_HEADER_U8(HourLimit, ScenarioHeaderRecord::kHourLimit)
ZV_HEADER_U16(OptionWord, ScenarioHeaderRecord::kOptionWord)
ZV_HEADER_U8(DeployLimit, ScenarioHeaderRecord::kDeployLimit)

#undef ZV_HEADER_U8
#undef ZV_HEADER_U16

std::int32_t ScenarioHeaderCursor::GetSpare288() {
    return ReadS32(GetRecord(), ScenarioHeaderRecord::kSpare288);
}
void ScenarioHeaderCursor::SetSpare288(std::int32_t v) {
    WriteS32(GetRecord(), ScenarioHeaderRecord::kSpare288, v);
}

// Title and description are zeroed over their full widths directly, not through SetTitle, so no
// Shift-JIS cut applies.
void ScenarioHeaderCursor::Reset() {
    std::uint8_t* r = GetRecord();
    std::memset(r + ScenarioHeaderRecord::kTitle, 0, ScenarioHeaderRecord::kTitleWidth);
    std::memset(r + ScenarioHeaderRecord::kDescription, 0, ScenarioHeaderRecord::kDescriptionWidth);
    SetSaveKind(0);
    SetDay(0);
    SetDaytime(0);
    SetHour(0);
    SetMinute(0);
    SetSpare286(0);
    // Only the low half of the value at 288 is cleared: bytes 290 and 291 keep what they hold.
    WriteU16(r, ScenarioHeaderRecord::kSpare288, 0);
    SetOptionByte1(1);
    SetSpare293(0);
    SetDayLimit(99);
    SetHourLimit(24);
    SetOptionWord(kOptionChangeableAtStart | kOptionProductionInGame | kOptionAlliancesMayChange);
    SetDeployLimit(40);
}

// Advances one minute and returns 1 only when the day changes. From 23:59, minute 60 rolls to 0,
// hour 24 rolls to 0, the day goes up by 1 and Daytime becomes 0. Daytime is recomputed only on
// the hour: 1 for hours 6 through 17.
int ScenarioHeaderCursor::AdvanceClock() {
    std::uint8_t minute = static_cast<std::uint8_t>(GetMinute() + 1);
    if (minute < 60) {
        SetMinute(minute);
        return 0;
    }
    std::uint8_t hour = static_cast<std::uint8_t>(GetHour() + 1);
    SetMinute(0);
    int newDay = 0;
    if (hour >= 24) {
        SetDay(static_cast<std::uint8_t>(GetDay() + 1));
        hour = 0;
        newDay = 1;
    }
    SetHour(hour);
    SetDaytime(hour >= 6 && hour <= 17 ? 1 : 0);
    return newDay;
}

// The limit day itself is still within the limit: limit 99 with day 99 gives 0, and day 100 gives
// 1.
int ScenarioHeaderCursor::IsDayLimitPassed() {
    return GetDayLimit() < GetDay() ? 1 : 0;
}

// ---- CountryCursor

CountryCursor::CountryCursor(TableDirectory& tables, TableId id)
    : tables_(&tables), table_(id), record_(tables.GetTableBase(id)) {}

// The shortcut for the current index relies on record_ and index_ always being set together here.
int CountryCursor::Select(int n) {
    if (n < 0 || n >= tables_->GetTableRecordCount(table_)) return 0;
    if (n == index_) return 1;
    index_ = static_cast<std::uint16_t>(n);
    record_ = RecordAt(*tables_, table_, n);
    return 1;
}

std::uint8_t* CountryCursor::GetRecord() {
    return record_;
}

const char* CountryCursor::GetName() {
    return CopyText(name_, GetRecord(), CountryRecord::kName, CountryRecord::kNameWidth);
}
void CountryCursor::SetName(std::string_view sjis) {
    StoreText(GetRecord(), CountryRecord::kName, CountryRecord::kNameWidth, sjis);
}

#define ZV_COUNTRY_FIELD(Name, Type, Read, Write, Offset) \
    Type CountryCursor::Get##Name() {                     \
        return Read(GetRecord(), Offset);                 \
    }                                                     \
    void CountryCursor::Set##Name(Type v) {               \
        Write(GetRecord(), Offset, v);                    \
    }

ZV_COUNTRY_FIELD(Participation, std::uint8_t, ReadU8, WriteU8, CountryRecord::kParticipation)
ZV_COUNTRY_FIELD(State, std::uint8_t, ReadU8, WriteU8, CountryRecord::kState)
ZV_COUNTRY_FIELD(AllianceMask, std::uint8_t, ReadU8, WriteU8, CountryRecord::kAllianceMask)
ZV_COUNTRY_FIELD(Spare27, std::uint8_t, ReadU8, WriteU8, CountryRecord::kSpare27)
ZV_COUNTRY_FIELD(Spare28, std::uint16_t, ReadU16, WriteU16, CountryRecord::kSpare28)
ZV_COUNTRY_FIELD(Spare30, std::uint16_t, ReadU16, WriteU16, CountryRecord::kSpare30)
ZV_COUNTRY_FIELD(Spare32, std::uint16_t, ReadU16, WriteU16, CountryRecord::kSpare32)
ZV_COUNTRY_FIELD(ComputerFunds, std::int32_t, ReadS32, WriteS32, CountryRecord::kComputerFunds)
ZV_COUNTRY_FIELD(ProductionLimit, std::int32_t, ReadS32, WriteS32, CountryRecord::kProductionLimit)
ZV_COUNTRY_FIELD(CapturedSupplies, std::int32_t, ReadS32, WriteS32,
                 CountryRecord::kCapturedSupplies)
ZV_COUNTRY_FIELD(Spare50, std::int32_t, ReadS32, WriteS32, CountryRecord::kSpare50)
ZV_COUNTRY_FIELD(Spare54, std::int32_t, ReadS32, WriteS32, CountryRecord::kSpare54)
ZV_COUNTRY_FIELD(Spare58, std::uint16_t, ReadU16, WriteU16, CountryRecord::kSpare58)
ZV_COUNTRY_FIELD(Spare60, std::uint16_t, ReadU16, WriteU16, CountryRecord::kSpare60)
ZV_COUNTRY_FIELD(Spare62, std::uint16_t, ReadU16, WriteU16, CountryRecord::kSpare62)
ZV_COUNTRY_FIELD(Flag64, std::uint8_t, ReadU8, WriteU8, CountryRecord::kFlag64)
ZV_COUNTRY_FIELD(Setting82, std::uint16_t, ReadU16, WriteU16, CountryRecord::kSetting82)
ZV_COUNTRY_FIELD(ProducedCount, std::uint8_t, ReadU8, WriteU8, CountryRecord::kProducedCount)

#undef ZV_COUNTRY_FIELD

std::int32_t CountryCursor::GetFunds() {
    return ReadS32(GetRecord(), CountryRecord::kFunds);
}
void CountryCursor::SetFunds(std::int32_t v) {
    // Only the upper side is clamped. A value above kMaxFunds is stored as kMaxFunds, and a
    // negative value is stored as is.
    WriteS32(GetRecord(), CountryRecord::kFunds, v > kMaxFunds ? kMaxFunds : v);
}
// i is a byte offset from kSetting66 and is not range-checked here; ResetCountries writes i 0-5.
std::uint8_t CountryCursor::GetSetting66(int i) {
    return ReadU8(GetRecord(), CountryRecord::kSetting66 + i);
}
void CountryCursor::SetSetting66(int i, std::uint8_t v) {
    WriteU8(GetRecord(), CountryRecord::kSetting66 + i, v);
}
// Same for the bytes from kOrder72; ResetCountries writes i 0-9.
std::uint8_t CountryCursor::GetOrder72(int i) {
    return ReadU8(GetRecord(), CountryRecord::kOrder72 + i);
}
void CountryCursor::SetOrder72(int i, std::uint8_t v) {
    WriteU8(GetRecord(), CountryRecord::kOrder72 + i, v);
}
// Saturates: at 255 the count stays 255 instead of wrapping to 0.
void CountryCursor::IncrementProducedCount() {
    const std::uint8_t count = GetProducedCount();
    if (count != 255) SetProducedCount(static_cast<std::uint8_t>(count + 1));
}

// Writes the same defaults into the first kCountryCount records, skipping any index the table does
// not have. Names are converted from UTF-8 to Shift-JIS before storing, and SetFunds still applies
// its clamp. ProducedCount is not touched, and the cursor ends on the last country selected.
void CountryCursor::ResetCountries() {
    static constexpr const char* kNames[kCountryCount] = {"ＢＬＵＥ", "ＲＥＤ", "ＧＲＥＥＮ",
                                                          "ＹＥＬＬＯＷ"};
    static constexpr std::uint8_t kSetting66[6] = {1, 0, 0, 0, 0, 0};
    static constexpr std::uint8_t kOrder72[10] = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0};
    for (int i = 0; i < kCountryCount; ++i) {
        if (!Select(i)) continue;
        SetName(core::Utf8ToSjis(kNames[i]));
        SetParticipation(0);
        SetState(0);
        // Only bit i is set: country 2 gets mask 4.
        SetAllianceMask(static_cast<std::uint8_t>(1u << i));
        SetSpare27(0);
        SetSpare28(0);
        SetSpare30(0);
        SetSpare32(0);
        SetFunds(1000);
        SetComputerFunds(1000);
        SetProductionLimit(80);
        SetCapturedSupplies(0);
        SetSpare50(1000);
        SetSpare54(0);
        SetSpare58(0);
        SetSpare60(0);
        SetSpare62(0);
        SetFlag64(0);
        for (int k = 0; k < 6; ++k) SetSetting66(k, kSetting66[k]);
        for (int k = 0; k < 10; ++k) SetOrder72(k, kOrder72[k]);
        SetSetting82(0xFFFF);
    }
}

// ---- SiteCursor

SiteCursor::SiteCursor(TableDirectory& tables, TableId id)
    : SiteKindCursor(tables), tables_(&tables), table_(id), record_(tables.GetTableBase(id)) {}

std::uint8_t* SiteCursor::GetRecord() {
    return record_;
}

// Same pattern as CountryCursor::Select.
int SiteCursor::Select(int n) {
    if (n < 0 || n >= tables_->GetTableRecordCount(table_)) return 0;
    if (n == index_) return 1;
    index_ = static_cast<std::uint16_t>(n);
    record_ = RecordAt(*tables_, table_, n);
    return 1;
}

std::uint16_t SiteCursor::GetIndex() {
    return index_;
}

#define ZV_SITE_U8(Name, Offset)                 \
    std::uint8_t SiteCursor::Get##Name() {       \
        return ReadU8(GetRecord(), Offset);      \
    }                                            \
    void SiteCursor::Set##Name(std::uint8_t v) { \
        WriteU8(GetRecord(), Offset, v);         \
    }

ZV_SITE_U8(Kind, SiteRecord::kKind)
ZV_SITE_U8(Owner, SiteRecord::kOwner)
ZV_SITE_U8(CaptureDurability, SiteRecord::kCaptureDurability)
ZV_SITE_U8(DestroyDurability, SiteRecord::kDestroyDurability)
ZV_SITE_U8(Supplied, SiteRecord::kSupplied)
ZV_SITE_U8(SearchPenalty, SiteRecord::kSearchPenalty)

#undef ZV_SITE_U8

void SiteCursor::GetHex(std::uint16_t& position) {
    position = ReadU16(GetRecord(), SiteRecord::kHex);
}
void SiteCursor::SetHex(std::uint16_t position) {
    WriteU16(GetRecord(), SiteRecord::kHex, position);
}

void SiteCursor::ClearAllSites() {
    const int count = tables_->GetTableRecordCount(table_);
    for (int n = 0; n < count; ++n) ClearSite(n);
}

// A free site is marked by kFreeSite as kind, with owner 0xFF and hex 0xFFFF. SearchPenalty is
// left as it was, and an out-of-range n does nothing.
void SiteCursor::ClearSite(int n) {
    if (!Select(n)) return;
    SetKind(kFreeSite);
    SetOwner(0xFF);
    SetHex(0xFFFF);
    SetCaptureDurability(0);
    SetDestroyDurability(0);
    SetSupplied(0);
}

// The durabilities come from the kind SiteKindCursor has selected, so callers select the kind
// there first, as AddSite and ChangeSite do. Supplied is 1 only for kind 1. The neutral argument
// is 1 only when owner is kNeutralCountry.
void SiteCursor::SetKindAndOwner(int kind, int owner) {
    SetKind(static_cast<std::uint8_t>(kind));
    SetSupplied(kind == 1 ? 1 : 0);
    SetOwner(static_cast<std::uint8_t>(owner));
    const int neutral = owner == kNeutralCountry ? 1 : 0;
    SetDestroyDurability(SiteKindCursor::GetDestroyDurability(neutral));
    SetCaptureDurability(SiteKindCursor::GetCaptureDurability(neutral));
}

// Takes the first record whose kind is kFreeSite. 0xFFFF means either no free record or an unknown
// kind; in the second case the cursor has already moved to the free record but nothing was
// written.
std::uint16_t SiteCursor::AddSite(int kind, int owner, std::uint16_t position) {
    const int count = tables_->GetTableRecordCount(table_);
    int free = -1;
    for (int n = 0; n < count; ++n) {
        if (Select(n) && GetKind() == kFreeSite) {
            free = n;
            break;
        }
    }
    if (free < 0) return 0xFFFF;
    if (!SiteKindCursor::Select(kind)) return 0xFFFF;
    SetKindAndOwner(kind, owner);
    SetHex(position);
    return static_cast<std::uint16_t>(free);
}

// A free site cannot be changed here, only filled by AddSite. The hex position stays as it was.
int SiteCursor::ChangeSite(int site, int kind, int owner) {
    if (!Select(site) || GetKind() == kFreeSite) return 0;
    if (!SiteKindCursor::Select(kind)) return 0;
    SetKindAndOwner(kind, owner);
    return 1;
}

// ---- HexCursor

HexCursor::HexCursor(TableDirectory& tables, TableId id)
    : LandKindCursor(tables), tables_(&tables), table_(id), record_(tables.GetTableBase(id)) {}

std::uint8_t* HexCursor::GetRecord() {
    return record_;
}

int HexCursor::Select(int n) {
    if (n < 0 || n >= tables_->GetTableRecordCount(table_)) return 0;
    if (n == index_) return 1;
    index_ = static_cast<std::uint16_t>(n);
    record_ = RecordAt(*tables_, table_, n);
    return 1;
}

// The low byte is x and the high byte y: position 0x0305 gives x 5, y 3 and record 5 + 3 *
// kMapSize. x_ and y_ are set even if Select then finds the record beyond the table.
int HexCursor::SelectXY(std::uint16_t position) {
    const std::uint8_t x = static_cast<std::uint8_t>(position & 0xFF);
    const std::uint8_t y = static_cast<std::uint8_t>(position >> 8);
    if (x >= kMapSize || y >= kMapSize) return 0;
    x_ = x;
    y_ = y;
    return Select(x + kMapSize * y);
}

#define ZV_HEX_U8(Name, Offset)                 \
    std::uint8_t HexCursor::Get##Name() {       \
        return ReadU8(GetRecord(), Offset);     \
    }                                           \
    void HexCursor::Set##Name(std::uint8_t v) { \
        WriteU8(GetRecord(), Offset, v);        \
    }

ZV_HEX_U8(LandKind, HexRecord::kLandKind)
ZV_HEX_U8(Road, HexRecord::kRoad)
ZV_HEX_U8(River, HexRecord::kRiver)
ZV_HEX_U8(Country, HexRecord::kCountry)
ZV_HEX_U8(ShoreStyle, HexRecord::kShoreStyle)

#undef ZV_HEX_U8

void HexCursor::ClearRoad() {
    SetRoad(kNoRoad);
}
void HexCursor::ClearRiver() {
    SetRiver(kNoRiver);
}
void HexCursor::ClearCountry() {
    SetCountry(kNoCountry);
}
std::uint8_t HexCursor::GetMarkBits() {
    return ReadU8(GetRecord(), HexRecord::kMarkBits);
}
// Adds bits to those already set. RemoveMarkBits takes only the given bits away, and ClearMarkBits
// zeroes them all.
void HexCursor::SetMarkBits(std::uint8_t bits) {
    WriteU8(GetRecord(), HexRecord::kMarkBits, static_cast<std::uint8_t>(GetMarkBits() | bits));
}
void HexCursor::RemoveMarkBits(std::uint8_t bits) {
    WriteU8(GetRecord(), HexRecord::kMarkBits, static_cast<std::uint8_t>(GetMarkBits() & ~bits));
}
void HexCursor::ClearMarkBits() {
    WriteU8(GetRecord(), HexRecord::kMarkBits, 0);
}

namespace {
// kPlainKinds[i] pairs with land kind kFirstSnowKind + i, for i 0-7; FromAltLandKind and
// ToAltLandKind map across these pairs.
constexpr std::uint8_t kPlainKinds[8] = {0, 1, 2, 6, 7, 8, 9, 10};
constexpr std::uint8_t kFirstSnowKind = 21;
}  // namespace

// Maps a kind found in kPlainKinds to its partner from kFirstSnowKind on: kind 6 is entry 3 and
// becomes 24. The comparison uses the kind read before the loop, so at most one entry matches.
// Other kinds are unchanged.
void HexCursor::FromAltLandKind() {
    const std::uint8_t kind = GetLandKind();
    for (int i = 0; i < 8; ++i)
        if (kPlainKinds[i] == kind) SetLandKind(static_cast<std::uint8_t>(kFirstSnowKind + i));
}

// The reverse mapping: kinds 21-28 go back to their kPlainKinds entry, for example 24 to 6. Other
// kinds are unchanged.
void HexCursor::ToAltLandKind() {
    const std::uint8_t kind = GetLandKind();
    if (kind >= kFirstSnowKind && kind < kFirstSnowKind + 8)
        SetLandKind(kPlainKinds[kind - kFirstSnowKind]);
}

// Every hex gets the given land kind, with road, river and country set to their empty values and
// shore style and mark bits set to zero. The cursor ends on the last hex.
void HexCursor::FillAllHexes(std::uint8_t landKind) {
    const int count = tables_->GetTableRecordCount(table_);
    for (int n = 0; n < count; ++n) {
        if (!Select(n)) continue;
        SetLandKind(landKind);
        ClearRoad();
        ClearRiver();
        ClearCountry();
        SetShoreStyle(0);
        ClearMarkBits();
    }
}

}  // namespace zv::rules
