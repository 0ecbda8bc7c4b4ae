/*
 * Turns news records into Shift-JIS text for the news views: a whole sentence, a list cell naming
 * one or two troops, a result line with unit counts or income, and labels for time and place. The
 * formats are written in UTF-8 and converted by CachedSjis, keyed on the literal's address; Fill
 * then puts the arguments into the fields. Each of the three formatters writes into its own
 * thread-local buffer (0 for sentences, 1 for list cells, 2 for results), so the pointer it
 * returns holds only until the next call of the same formatter on that thread. A nullptr result
 * means a troop could not be read.
 */
#include "panels/NewsText.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/gui/TextFields.h"
#include "platform/core/Sjis.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"

namespace zv::panels {

namespace {

using rules::NewsRecord;

constexpr std::array<const char*, 13> kOrderNames = {
    "移動", "補給", "攻撃", "輸送", "占領", "搭乗", "射撃", "発進", "爆撃", "変形", "武装", "分散", "解散"};
constexpr std::array<const char*, 6> kSiteKindNames = {"首都", "大都市", "都市", "町", "空港", "港"};
constexpr std::array<const char*, 4> kCountryNames = {"BLUE", "RED", "GREEN", "YELLOW"};
constexpr std::size_t kCellBytes = 255;

// A Shift-JIS copy of a UTF-8 literal, made once.
const char* CachedSjis(const char* utf8) {
    // The cache is searched by pointer, not by content, so equal text at two different addresses
    // gets two entries.
    thread_local std::vector<std::pair<const char*, std::string>> cache;
    for (const auto& [key, value] : cache)
        if (key == utf8) return value.c_str();
    cache.emplace_back(utf8, core::Utf8ToSjis(utf8));
    return cache.back().second.c_str();
}

// The format with its %s and %Nd / %d fields replaced by the arguments in order (numbers come
// as their decimal text and are right-aligned to the field's width).
std::string Fill(const char* sjisFormat, std::initializer_list<std::string> args) {
    std::string out;
    auto arg = args.begin();
    for (const char* p = sjisFormat; *p != 0; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        std::size_t width = 0;
        ++p;
        while (*p >= '0' && *p <= '9') width = width * 10 + std::size_t(*p++ - '0');
        if (*p == 0) break;
        if (*p == '%') {
            out.push_back('%');
            continue;
        }
        const std::string value = arg != args.end() ? *arg++ : std::string();
        if (value.size() < width) out.append(width - value.size(), ' ');
        out += value;
    }
    return out;
}

std::string Num(int v) {
    return std::to_string(v);
}

// which must be 0, 1 or 2; it is not checked.
std::string& Buffer(int which) {
    thread_local std::array<std::string, 3> buffers;
    return buffers[std::size_t(which)];
}

const char* Keep(int which, std::string text) {
    std::string& buffer = Buffer(which);
    // Cut on a Shift-JIS character boundary to at most 255 bytes, so a cell never ends in half a
    // character.
    if (text.size() > kCellBytes) text.resize(core::SjisCutLength(text, kCellBytes));
    buffer = std::move(text);
    return buffer.c_str();
}

// The name and country of a troop, as the troop table has them now.
struct TroopWords {
    bool ok = false;
    std::string name;
    // 0xFF stays as the country when the troop does not select.
    int country = 0xFF;
};

TroopWords ReadTroop(rules::TableDirectory& tables, std::uint16_t index) {
    TroopWords w;
    rules::TroopCursor troops(tables);
    if (!troops.Select(index)) return w;
    w.ok = true;
    w.name = troops.GetName();
    w.country = troops.GetCountry();
    return w;
}

// "<country>国の<name>" pieces of a sentence.
std::string CountryOf(const TroopWords& t) {
    // Returns only the country part of the phrase; country 0xFF, or any value outside 0 to 3,
    // gives the Shift-JIS 中立 text.
    return NewsCountryName(t.country);
}

// The name of the troop named `which`-th in the list cell: the record's cache when it holds
// one, else the troop table's, which then fills the cache. False when neither is there.
bool CachedName(rules::TableDirectory& tables, NewsRecord* record, int which,
                std::uint16_t troop, std::string* name) {
    // which is the troop's place in the cell (0 or 1), not in the record. The name is read back
    // from the record after it has been stored, so the first call and every later one return the
    // same text the record keeps.
    char cached[rules::kNewsNameCacheSize + 1];
    if (record->HasCachedName(which)) {
        record->GetCachedName(which, cached);
        *name = cached;
        return true;
    }
    const TroopWords w = ReadTroop(tables, troop);
    if (!w.ok) return false;
    record->SetCachedName(which, w.name.c_str());
    record->GetCachedName(which, cached);
    *name = cached;
    return true;
}

}  // namespace

const char* NewsCountryName(int country) {
    // The four country names are ASCII and are returned as they are, without conversion.
    if (country >= 0 && country < int(kCountryNames.size())) return kCountryNames[size_t(country)];
    return CachedSjis("中立");
}

const char* NewsOrderName(int order) {
    if (order >= 0 && order < int(kOrderNames.size()))
        return CachedSjis(kOrderNames[size_t(order)]);
    // An order outside the 13 names gives an empty string.
    return "";
}

const char* NewsSiteKindName(int siteIcon) {
    // The icon value is taken modulo 6, so icon 8 names kind 2.
    return CachedSjis(kSiteKindNames[size_t(siteIcon % 6)]);
}

const char* FormatNewsSentence(rules::TableDirectory& tables, NewsRecord record) {
    const int kind = record.Kind();
    // Kinds after kNewsDisbanded give an empty sentence rather than nullptr.
    if (kind > rules::kNewsDisbanded) return Keep(0, "");
    const TroopWords first = ReadTroop(tables, record.FirstTroop());
    if (!first.ok) return nullptr;
    // A second troop is read for an attack on an identified target, for every "was attacked"
    // record and for boarding and launching. If it is needed but cannot be read, the result is
    // nullptr.
    const bool needsSecond = kind == rules::kNewsAttacked ? record.SecondIcon() != rules::kNewsUnidentified
                             : kind == rules::kNewsWasAttacked ? true
                             : kind == rules::kNewsBoarded || kind == rules::kNewsLaunched;
    TroopWords second;
    if (needsSecond) {
        second = ReadTroop(tables, record.SecondTroop());
        if (!second.ok) return nullptr;
    }
    switch (kind) {
        case rules::kNewsCrashed:
        case rules::kNewsBombing:
        case rules::kNewsTransformed:
        case rules::kNewsDisbanded:
            // For these kinds a first troop whose country is 0xFF gives no sentence.
            if (first.country == 0xFF) return nullptr;
            break;
        default:
            break;
    }
    std::string text;
    switch (kind) {
        case rules::kNewsGoalReached:
            text = Fill(CachedSjis("%s国の%sは、%s目標に到着。"),
                        {CountryOf(first), first.name, NewsOrderName(record.SubIndex())});
            break;
        case rules::kNewsOccupied:
            text = Fill(CachedSjis("%s国の%sは、%sを占領した。"),
                        {CountryOf(first), first.name, NewsSiteKindName(record.SubIndex())});
            break;
        case rules::kNewsSiteTaken:
            text = Fill(CachedSjis("%sを、%s国の%sに、占領された。"),
                        {NewsSiteKindName(record.SubIndex()), CountryOf(first), first.name});
            break;
        case rules::kNewsAttacked:
            text = Fill(CachedSjis("%s国の%sは、"), {CountryOf(first), first.name});
            text += record.SecondIcon() == rules::kNewsUnidentified
                        ? std::string(CachedSjis("未確認部隊を攻撃。"))
                        : Fill(CachedSjis("%s国の%sを攻撃。"), {CountryOf(second), second.name});
            break;
        case rules::kNewsWasAttacked:
            // The player's troop (the target) leads the sentence.
            text = Fill(CachedSjis("%s国の%sは、"), {CountryOf(second), second.name});
            text +=
                record.FirstIcon() == rules::kNewsUnidentified
                    ? std::string(CachedSjis("未確認部隊から攻撃された。"))
                    : Fill(CachedSjis("%s国の%sから攻撃された。"), {CountryOf(first), first.name});
            break;
        case rules::kNewsCrashed:
            text = Fill(CachedSjis("%s国の%sは、墜落。"), {CountryOf(first), first.name});
            break;
        case rules::kNewsBoarded:
            text = Fill(CachedSjis("%sを%sに格納した。"), {first.name, second.name});
            break;
        case rules::kNewsLaunched:
            text = Fill(CachedSjis("%sは、%sから発進した。"), {first.name, second.name});
            break;
        case rules::kNewsBombing:
            text = Fill(CachedSjis(record.Value() != 0 ? "%s国の%sは、爆撃に成功。"
                                                       : "%s国の%sは、爆撃に失敗。"),
                        {CountryOf(first), first.name});
            break;
        case rules::kNewsTransformed:
            text = Fill(CachedSjis("%s国の%sは、変形。"), {CountryOf(first), first.name});
            break;
        case rules::kNewsDisbanded:
            text = Fill(CachedSjis("%s国の%sは、解散。"), {CountryOf(first), first.name});
            break;
        default:
            break;
    }
    // The sentence is cut to 255 bytes on a character boundary before StripSpaces, and Keep cuts
    // it again if it is still too long.
    if (text.size() > kCellBytes) text.resize(core::SjisCutLength(text, kCellBytes));
    return Keep(0, fw::StripSpaces(text.c_str()));
}

const char* FormatNewsListText(rules::TableDirectory& tables, NewsRecord* record) {
    // Emptied first, so the buffer is empty after a nullptr return as well.
    Buffer(1).clear();
    if (record == nullptr) return nullptr;
    const int kind = record->Kind();
    // Which troop is named first and second in the cell, and the text that names them.
    std::uint16_t firstTroop = record->FirstTroop();
    std::uint16_t secondTroop = rules::kNoTroop;
    bool two = false;
    const char* format = nullptr;
    std::string kindZero;
    switch (kind) {
        case rules::kNewsGoalReached:
            // The order name is pasted into the format itself; kindZero has to live until Fill has
            // run, which it does because it is a local of this function.
            kindZero = std::string(CachedSjis(" 　 %sは、")) + NewsOrderName(record->SubIndex()) +
                       CachedSjis("目標に到着");
            format = kindZero.c_str();
            break;
        case rules::kNewsOccupied:
            format = CachedSjis(" 　 %sは、 　 を占領しました");
            break;
        case rules::kNewsSiteTaken:
            format = CachedSjis(" 　 を 　 %sに、占領された");
            break;
        case rules::kNewsAttacked:
            two = record->SecondIcon() != rules::kNewsUnidentified;
            secondTroop = record->SecondTroop();
            format = two ? CachedSjis(" 　 %sは、 　 %sを攻撃")
                         : CachedSjis(" 　 %sは、未確認部隊を攻撃");
            break;
        case rules::kNewsWasAttacked:
            // The player's troop (the record's second) is named first in the cell, so cache slot 0
            // holds its name for this kind.
            firstTroop = record->SecondTroop();
            secondTroop = record->FirstTroop();
            two = record->FirstIcon() != rules::kNewsUnidentified;
            format = two ? CachedSjis(" 　 %sは、 　 %sから攻撃された")
                         : CachedSjis(" 　 %sは、未確認部隊から攻撃された");
            break;
        case rules::kNewsCrashed:
            format = CachedSjis(" 　 %sは、墜落");
            break;
        case rules::kNewsBoarded:
            two = true;
            secondTroop = record->SecondTroop();
            format = CachedSjis(" 　 %sを 　 %sに格納した");
            break;
        case rules::kNewsLaunched:
            two = true;
            secondTroop = record->SecondTroop();
            format = CachedSjis(" 　 %sは、 　 %sから発進した");
            break;
        case rules::kNewsBombing:
            format = record->Value() != 0 ? CachedSjis(" 　 %sは、 　 の爆撃に成功")
                                          : CachedSjis(" 　 %sは、 　 の爆撃に失敗");
            break;
        case rules::kNewsTransformed:
            format = CachedSjis(" 　 %sは、 　 に変形");
            break;
        case rules::kNewsDisbanded:
            format = CachedSjis(" 　 %sは、解散");
            break;
        default: return Keep(1, "");
    }
    std::string firstName, secondName;
    // nullptr when a named troop has no cached name and cannot be read from the troop table.
    if (!CachedName(tables, record, 0, firstTroop, &firstName)) return nullptr;
    if (two && !CachedName(tables, record, 1, secondTroop, &secondName)) return nullptr;
    return Keep(1, two ? Fill(format, {firstName, secondName}) : Fill(format, {firstName}));
}

const char* FormatNewsResultText(const NewsRecord* record) {
    if (record == nullptr) return Keep(2, "");
    const char* pair = CachedSjis("結果 　 %d→%d");
    const char* twoPairs = CachedSjis("結果 　 %d→%d、 　 %d→%d");
    // a0 and a1 are the first troop's unit counts before and after, b0 and b1 the second troop's.
    // For an attack on an identified target with 10→8 and 6→2, both pairs are shown in that order.
    const int a0 = record->FirstUnitsBefore(), a1 = record->FirstUnitsAfter();
    const int b0 = record->SecondUnitsBefore(), b1 = record->SecondUnitsAfter();
    switch (record->Kind()) {
        case rules::kNewsAttacked:
            if (record->SecondIcon() != rules::kNewsUnidentified)
                return Keep(2, Fill(twoPairs, {Num(a0), Num(a1), Num(b0), Num(b1)}));
            return Keep(2, Fill(pair, {Num(a0), Num(a1)}));
        case rules::kNewsWasAttacked:
            // The player's troop is the target: its counts come first.
            if (record->FirstIcon() != rules::kNewsUnidentified)
                return Keep(2, Fill(twoPairs, {Num(b0), Num(b1), Num(a0), Num(a1)}));
            return Keep(2, Fill(pair, {Num(b0), Num(b1)}));
        case rules::kNewsOccupied:
            if (record->Value() != 0)
                return Keep(2, Fill(CachedSjis("結果    収益 %5d"), {Num(record->Value())}));
            return Keep(2, "");
        default:
            return Keep(2, "");
    }
}

// The time's hours are split into days and hours: 50 hours and minute 5 give "002/02:05".
std::string NewsTimeText(const NewsRecord& record) {
    char text[32];
    std::snprintf(text, sizeof text, "%03d/%02d:%02d", record.TimeHours() / 24,
                  record.TimeHours() % 24, record.Minute());
    return text;
}

std::string NewsPlaceText(const NewsRecord& record) {
    // A troop that waited off the map has no hex to name.
    if (record.HexX() >= rules::kMapSize || record.HexY() >= rules::kMapSize) return "X--,Y--";
    char text[32];
    std::snprintf(text, sizeof text, "X%2d,Y%2d", record.HexX(), record.HexY());
    return text;
}

}  // namespace zv::panels
