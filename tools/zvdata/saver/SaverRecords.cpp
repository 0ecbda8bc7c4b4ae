// Two generic source kinds of the screensavers' data blocks: fixed-size records described
// field by field (`kind records`), and hex maps packed by runs (`kind hexmap`).

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>

#include "tools/zvdata/saver/SaverData.h"

namespace zv::zvdata::saver {

namespace {

// Base 0 accepts hexadecimal and octal as well as decimal: "0x10" gives 16 and "010" gives 8; the
// whole string must be used and the value must lie within lo..hi.
std::optional<long long> Number(const std::string& s, long long lo, long long hi) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(s, &used, 0);
        if (used != s.size() || v < lo || v > hi) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// For numbers, each element takes size bytes and must lie in lo..hi; text fields do not use lo and
// hi.
struct FieldType {
    int size = 1;        // bytes per element
    long long lo = 0, hi = 255;
    bool text = false;   // a byte string of `size` bytes, padded with zeros
};

// "text12" is a 12-byte text; "text" alone, "text0" and lengths above 4096 are refused.
std::optional<FieldType> ParseType(const std::string& t) {
    if (t == "u8") return FieldType{1, 0, 255, false};
    if (t == "i8") return FieldType{1, -128, 127, false};
    if (t == "u16") return FieldType{2, 0, 65535, false};
    if (t == "i16") return FieldType{2, -32768, 32767, false};
    if (t == "u32") return FieldType{4, 0, 4294967295ll, false};
    if (t == "i32") return FieldType{4, -2147483648ll, 2147483647ll, false};
    if (t.rfind("text", 0) == 0 && t.size() > 4) {
        const auto n = Number(t.substr(4), 1, 4096);
        if (n) return FieldType{int(*n), 0, 0, true};
    }
    return std::nullopt;
}

// A field of count elements laid end to end from offset within its record.
struct Field {
    int offset = 0;
    FieldType type;
    int count = 1;
};

// Low byte first; the unsigned cast makes negatives two's complement, so -2 as an i16 gives FE FF.
void PutLittle(std::vector<uint8_t>& out, std::size_t at, long long v, int size) {
    for (int i = 0; i < size; ++i) out[at + i] = uint8_t((unsigned long long)v >> (8 * i));
}

}  // namespace

// Reads size, record and first, then field definitions, then rec lines that fill records in a
// zeroed block of size bytes; the block is allocated by the first rec line, which fixes its layout
// from then on.
bool CompileRecordBlock(const std::string& name, const std::string& text, std::string* output,
                        std::vector<uint8_t>* bytes, std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // -1 marks size and record as unset; first defaults to 0.
    long long size = -1, recordSize = -1, first = 0;
    // The index of the previous rec line, so the first "rec +" fills record 0.
    int last = -1;
    std::map<std::string, Field> fields;
    std::map<int, int> recLines;
    auto fail = [&](const std::string& what) {
        problems.push_back(name + ":" + std::to_string(n) + ": " + what);
    };
    // The base of the last rec line that lay inside the block; -1 after one that did not, so its
    // continuation lines are refused as unknown.
    long long lastBase = -1;
    // Each word is NAME=VALUE. Numbers are a comma list of up to count elements: with field pos 4
    // u16*2, "pos=1,258" writes 01 00 02 01 at base + 4, and elements not given keep their bytes.
    auto setFields = [&](const std::vector<std::string>& w, std::size_t from, long long base) {
        for (std::size_t i = from; i < w.size(); ++i) {
            const std::size_t eq = w[i].find('=');
            const auto it = fields.find(w[i].substr(0, eq));
            if (eq == std::string::npos || it == fields.end()) {
                fail("unknown field in '" + w[i] + "'");
                continue;
            }
            const Field& f = it->second;
            const std::string value = w[i].substr(eq + 1);
            const std::size_t at = std::size_t(base + f.offset);
            // Text is copied without a terminator; the bytes after it keep what they held, zero in
            // a fresh block.
            if (f.type.text) {
                std::string t = value;
                std::replace(t.begin(), t.end(), '_', ' ');
                if (int(t.size()) > f.type.size) {
                    fail("text '" + value + "' is longer than " + std::to_string(f.type.size) + " bytes");
                    continue;
                }
                std::copy(t.begin(), t.end(), bytes->begin() + long(at));
                continue;
            }
            std::istringstream list(value);
            std::string item;
            int k = 0;
            bool ok = true;
            while (ok && std::getline(list, item, ',')) {
                const auto v = Number(item, f.type.lo, f.type.hi);
                ok = v && k < f.count;
                if (ok) PutLittle(*bytes, at + std::size_t(k++) * f.type.size, *v, f.type.size);
            }
            // k == 0 catches an empty value such as "pos=".
            if (!ok || k == 0)
                fail("field " + it->first + " takes at most " + std::to_string(f.count) +
                     " numbers from " + std::to_string(f.type.lo) + " to " +
                     std::to_string(f.type.hi) + ": '" + value + "'");
        }
    };
    while (std::getline(in, line)) {
        ++n;
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "file" && w.size() == 2) {
            if (w[1].find("..") != std::string::npos || w[1][0] == '/')
                fail("file must lie below the program directory");
            *output = w[1];
        } else if (w[0] == "kind" || w[0] == "also") {
            continue;
        } else if ((w[0] == "size" || w[0] == "record" || w[0] == "first") && w.size() == 2) {
            // Once the block exists its size and layout can no longer change.
            if (!bytes->empty()) {
                fail("'" + w[0] + "' must come before the first rec line");
                continue;
            }
            // first may be 0, size and record must be at least 1, and all three stop at 1 << 24 =
            // 16,777,216.
            const auto v = Number(w[1], w[0] == "first" ? 0 : 1, 1 << 24);
            if (!v) fail("expected: " + w[0] + " BYTES");
            else (w[0] == "size" ? size : w[0] == "record" ? recordSize : first) = *v;
        } else if (w[0] == "field" && w.size() == 4) {
            Field f;
            const auto off = Number(w[2], 0, 1 << 16);
            std::string type = w[3];
            const std::size_t star = type.find('*');
            if (star != std::string::npos) {
                const auto c = Number(type.substr(star + 1), 1, 4096);
                f.count = c ? int(*c) : 0;
                type = type.substr(0, star);
            }
            const auto t = ParseType(type);
            if (!off || !t || f.count == 0) {
                fail("expected: field NAME OFFSET u8|i8|u16|i16|u32|i32|textN[*COUNT]");
                continue;
            }
            f.offset = int(*off);
            f.type = *t;
            // Fields are checked against the record only when the record line came before them.
            if (recordSize > 0 && f.offset + f.type.size * f.count > recordSize)
                fail("field " + w[1] + " runs past the end of the record");
            if (!fields.emplace(w[1], f).second) fail("field " + w[1] + " given twice");
        } else if (w[0] == "rec" && w.size() >= 2) {
            if (size <= 0 || recordSize <= 0) {
                fail("size and record must come before the first rec line");
                continue;
            }
            if (bytes->empty()) bytes->assign(std::size_t(size), 0);
            int index = 0;
            if (w[1] == "+") {
                // "+" follows the previous rec line even when that one lay past the end, since
                // last is set before the bounds check.
                index = last + 1;
            } else {
                const auto v = Number(w[1], 0, 1 << 20);
                if (!v) {
                    fail("expected: rec INDEX|+ FIELD=VALUE ...");
                    continue;
                }
                index = int(*v);
            }
            last = index;
            // With first 16 and record 32, record 3 starts at 16 + 3 * 32 = 112 and needs a block
            // of at least 144 bytes.
            const long long base = first + (long long)index * recordSize;
            if (base + recordSize > size) {
                fail("record " + std::to_string(index) + " lies past the end of the block");
                lastBase = -1;
                continue;
            }
            lastBase = base;
            // A repeated index is reported, but its fields are still written over the earlier
            // values.
            if (!recLines.emplace(index, n).second)
                fail("record " + std::to_string(index) + " given twice (first on line " +
                     std::to_string(recLines[index]) + ")");
            setFields(w, 2, base);
        } else if (w[0].find('=') != std::string::npos && lastBase >= 0) {
            setFields(w, 0, lastBase);  // a continued rec line
        } else {
            fail("unknown or malformed line '" + w[0] + "'");
        }
    }
    if (output->empty()) problems.push_back(name + ": no file line");
    if (size <= 0 || recordSize <= 0) problems.push_back(name + ": no size or record line");
    else if (bytes->empty()) problems.push_back(name + ": no rec line");
    return problems.size() == before;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> AlsoOutputs(
    const std::string& name, const std::string& text, const std::vector<uint8_t>& bytes,
    std::vector<std::string>& problems) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    // Record and first are read from the whole source before the also lines; a missing or bad
    // value counts as 0.
    long long recordSize = 0, first = 0;
    {
        std::istringstream scan(text);
        for (std::string l; std::getline(scan, l);) {
            const std::vector<std::string> w = Words(l);
            if (w.size() == 2 && w[0] == "record") recordSize = Number(w[1], 1, 1 << 24).value_or(0);
            if (w.size() == 2 && w[0] == "first") first = Number(w[1], 0, 1 << 24).value_or(0);
        }
    }
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0] != "also") continue;
        // "also FILE record BYTES" asks for a copy with longer records; "also FILE" for an
        // identical copy.
        const bool relaid = w.size() == 4 && w[2] == "record";
        if ((w.size() != 2 && !relaid) || w[1].find("..") != std::string::npos || w[1][0] == '/') {
            problems.push_back(name + ":" + std::to_string(n) +
                               ": expected: also FILE [record BYTES] (below the program directory)");
            continue;
        }
        if (!relaid) {
            out.emplace_back(w[1], bytes);
            continue;
        }
        const auto size = Number(w[3], 1, 1 << 24);
        // A copy needs the block's record size, and its records cannot be shorter.
        if (!size || recordSize <= 0 || *size < recordSize) {
            problems.push_back(name + ":" + std::to_string(n) +
                               ": a copy's records must be at least as long as the block's");
            continue;
        }
        // The same records, each at the start of a longer one.
        const long long count = ((long long)bytes.size() - first) / recordSize;
        std::vector<uint8_t> copy(std::size_t(count * *size), 0);
        for (long long i = 0; i < count; ++i)
            std::copy(bytes.begin() + long(first + i * recordSize),
                      bytes.begin() + long(first + (i + 1) * recordSize),
                      copy.begin() + long(i * *size));
        out.emplace_back(w[1], std::move(copy));
    }
    return out;
}

// A run of one byte is written as itself; a run of 2-255 equal bytes as the byte twice and the
// length, so 5 5 5 7 packs to 5 5 3 7 and 300 fives to 5 5 255 5 5 45.
std::vector<uint8_t> PackRuns(const std::vector<uint8_t>& plane) {
    std::vector<uint8_t> out;
    std::size_t i = 0;
    while (i < plane.size()) {
        std::size_t j = i;
        while (j < plane.size() && plane[j] == plane[i] && j - i < 255) ++j;
        const std::size_t run = j - i;
        if (run == 1) {
            out.push_back(plane[i]);
        } else {
            out.insert(out.end(), {plane[i], plane[i], uint8_t(run)});
        }
        i = j;
    }
    // The end mark is a pair with the count 0, of a byte that cannot be read as the pair of a
    // single byte just before it.
    const uint8_t end = out.empty() || out.back() != 0 ? 0 : 1;
    out.insert(out.end(), {end, end, 0});
    return out;
}

bool CompileHexMap(const std::string& name, const std::string& text, std::string* output,
                   std::vector<uint8_t>* bytes, std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    std::map<char, int> letters;
    // The terrain and units planes, 64 x 64 bytes each, start as zeros.
    std::vector<uint8_t> planes[2] = {std::vector<uint8_t>(4096, 0), std::vector<uint8_t>(4096, 0)};
    int rows[2] = {0, 0};
    int section = -1;  // 0 terrain rows, 1 unit rows
    bool hasUnits = false;
    std::string title;
    auto fail = [&](const std::string& what) {
        problems.push_back(name + ":" + std::to_string(n) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++n;
        // While a section still needs rows, each line is a map row, taken whole: no '#' comment is
        // stripped and blank lines count too. Only trailing spaces and '\r' are trimmed.
        if (section >= 0 && rows[section] < 64) {
            std::string row = line.substr(0, line.find_last_not_of(" \r") + 1);
            if (row.size() != 64) {
                fail("a map row holds 64 letters, this one " + std::to_string(row.size()));
            } else {
                for (int x = 0; x < 64; ++x) {
                    const auto it = letters.find(row[x]);
                    // In the units plane '.' stands for 0 without a letter line; elsewhere every
                    // letter needs a letter line read before this row. A bad letter stops the row,
                    // leaving the cells before it set.
                    if (it == letters.end() && !(section == 1 && row[x] == '.')) {
                        fail(std::string("letter '") + row[x] + "' has no letter line");
                        break;
                    }
                    planes[section][std::size_t(rows[section]) * 64 + x] =
                        uint8_t(it == letters.end() ? 0 : it->second);
                }
            }
            // The row counts even when faulty, so the lines after it are not read as map rows.
            ++rows[section];
            continue;
        }
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "file" && w.size() == 2) {
            if (w[1].find("..") != std::string::npos || w[1][0] == '/')
                fail("file must lie below the program directory");
            *output = w[1];
        } else if (w[0] == "kind" || w[0] == "also") {
            continue;
        } else if (w[0] == "title" && w.size() >= 2) {
            // The title keeps its text as written, spaces inside it included, minus any '#'
            // comment and trailing spaces.
            title = line.substr(line.find(w[1]));
            title = title.substr(0, title.find('#'));
            title = title.substr(0, title.find_last_not_of(' ') + 1);
        } else if (w[0] == "letter" && w.size() == 3 && w[1].size() == 1) {
            const auto v = Number(w[2], 0, 255);
            if (!v) fail("expected: letter CHAR VALUE(0-255)");
            else letters[w[1][0]] = int(*v);
        } else if (w[0] == "terrain" && w.size() == 1) {
            section = 0;
        } else if (w[0] == "units" && w.size() == 1) {
            section = 1;
            hasUnits = true;
        } else {
            fail("unknown or malformed line '" + w[0] + "'");
        }
    }
    if (output->empty()) problems.push_back(name + ": no file line");
    if (rows[0] != 64) problems.push_back(name + ": the terrain needs 64 rows");
    if (hasUnits && rows[1] != 64) problems.push_back(name + ": the units need 64 rows");
    // Nothing is laid out once this source has a problem.
    if (problems.size() != before) return false;
    // A 512-byte head: the letter table in bytes 0-255, then the three packed lengths as
    // little-endian 16-bit values at 256, 258 and 260; the rest stays 0.
    bytes->assign(512, 0);
    const std::vector<uint8_t> p1 = PackRuns(planes[0]);
    // Without a units section the units plane has length 0 and takes no bytes.
    const std::vector<uint8_t> p2 = hasUnits ? PackRuns(planes[1]) : std::vector<uint8_t>();
    const std::vector<uint8_t> third(title.begin(), title.end());
    // The table of the first 256 bytes: the letters' values, so a reader can tell land from
    // water without the source.
    for (const auto& [c, v] : letters) (*bytes)[uint8_t(c)] = uint8_t(v);
    PutLittle(*bytes, 256, (long long)p1.size(), 2);
    PutLittle(*bytes, 258, (long long)p2.size(), 2);
    PutLittle(*bytes, 260, (long long)third.size(), 2);
    // The packed terrain follows from byte 512, then the units and the title; with terrain packed
    // to 500 bytes and units to 700, the units start at 1012 and the title at 1712.
    bytes->insert(bytes->end(), p1.begin(), p1.end());
    bytes->insert(bytes->end(), p2.begin(), p2.end());
    bytes->insert(bytes->end(), third.begin(), third.end());
    return true;
}

}  // namespace zv::zvdata::saver
