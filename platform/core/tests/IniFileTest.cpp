#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/SharedFile.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/TempDir.h"

namespace zv::core {
namespace {

using zv::testing::TempDir;

const char kSample[] =
    "; written by hand\r\n"
    "[Environ]\r\n"
    "GameSpeed=7\r\n"
    " fightmine = 0 \r\n"
    "Neg=-20\r\n"
    "Hex=0x1F\r\n"
    "Junk=abc\r\n"
    "Lead=  12abc\r\n"
    "Empty=\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Huge=4294967297\r\n"
    "\r\n"
    "[Windows]\r\n"
    "FrameWnd=0,-20,-5,300,200,1\r\n"
    "\r\n"
    "[environ]\r\n"
    "GameSpeed=9\r\n"
    "Extra=1\r\n";

TEST(IniFile, ReadsIntegersWithDefaults) {
    TempDir dir;
    dir.Put("ZV6WIN.INI", kSample);
    const std::string file = dir.Path() + "\\zv6win.ini";
    struct Case {
        const char* section;
        const char* key;
        int def;
        int expected;
    };
    const Case cases[] = {
        {"Environ", "GameSpeed", 5, 7},  // the first of two "environ" sections wins
        {"ENVIRON", "FIGHTMINE", 1, 0},  // names without case, blanks around ignored
        {"Environ", "Neg", 0, -20},     {"Environ", "Hex", 0, 31},
        {"Environ", "Junk", 5, 0},  // present but not a number
        {"Environ", "Lead", 0, 12},     {"Environ", "Empty", 5, 5},
        {"Environ", "Huge", 0, 1},   // wraps like a 32-bit value
        {"Environ", "Extra", 0, 1},  // found in the later section of the same name
        {"Environ", "Missing", 62, 62}, {"Nowhere", "GameSpeed", 5, 5},
        {"Windows", "FrameWnd", 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniGetInt(file, c.section, c.key, c.def), c.expected)
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(IniGetInt(dir.Path() + "none.ini", "Environ", "GameSpeed", 5), 5);
}

TEST(IniFile, ReadsStrings) {
    TempDir dir;
    dir.Put("ZV6WIN.INI", kSample);
    const std::string file = dir.Path() + "ZV6WIN.INI";
    EXPECT_EQ(IniGetString(file, "windows", "framewnd", ""), "0,-20,-5,300,200,1");
    EXPECT_EQ(IniGetString(file, "Environ", "Quoted", ""), "  spaced  ");
    EXPECT_EQ(IniGetString(file, "environ", "UserName", "NONE"), "NONE");
    EXPECT_EQ(IniGetString(file, "Environ", "Empty", "x"), "");
    EXPECT_EQ(IniGetString(dir.Path() + "missing.ini", "FILE", "Last", "def"), "def");
}

TEST(IniFile, FirstWriteCreatesTheFile) {
    TempDir dir;
    const std::string file = dir.Path() + "\\ZV6WIN.INI";
    ASSERT_TRUE(IniWriteString(file, "environ", "UserName", "Taro"));
    EXPECT_EQ(TempDir::Read(dir.Path() + "ZV6WIN.INI"), "[environ]\r\nUserName=Taro\r\n");
    EXPECT_EQ(IniGetString(file, "Environ", "USERNAME", "NONE"), "Taro");
    ASSERT_TRUE(IniWriteString(dir.Path() + "zv6win.ini", "Environ", "GameSpeed", "3"));
    EXPECT_EQ(IniGetInt(file, "ENVIRON", "gamespeed", 5), 3);
    EXPECT_EQ(TempDir::Read(dir.Path() + "ZV6WIN.INI"),
              "[environ]\r\nUserName=Taro\r\nGameSpeed=3\r\n");
}

TEST(IniFile, WritesChangeOnlyTheirLine) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        std::string before;
        std::string after;
    };
    const std::string base = "; keep\r\n[A]\r\nk1=1\r\n\r\n[B]\r\nx=y\r\n";
    const Case cases[] = {
        {"a", "K1", "22", base, "; keep\r\n[A]\r\nk1=22\r\n\r\n[B]\r\nx=y\r\n"},
        {"A", "k2", "2", base, "; keep\r\n[A]\r\nk1=1\r\nk2=2\r\n\r\n[B]\r\nx=y\r\n"},
        {"C", "z", "3", base, base + "\r\n[C]\r\nz=3\r\n"},
        {"B", "x", "", base, "; keep\r\n[A]\r\nk1=1\r\n\r\n[B]\r\nx=\r\n"},
        {"A", "k2", "2", "[A]\r\nk1=1", "[A]\r\nk1=1\r\nk2=2\r\n"},  // no final line break
        {"A", "k2", "2", "[A]\nk1=1\n", "[A]\nk1=1\nk2=2\n"},        // keeps plain line feeds
        {"A", "k1", "5", " [ a ] \n  K1 = 1 \n", " [ a ] \nK1=5\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Put("t.ini", c.before);
        ASSERT_TRUE(IniWriteString(path, c.section, c.key, c.value)) << c.key;
        EXPECT_EQ(TempDir::Read(path), c.after) << c.section << "/" << c.key;
        EXPECT_EQ(IniGetString(path, c.section, c.key, "?"), c.value);
    }
}

// Storing what the file already holds writes nothing: the file stays as it was, its odd spacing
// included.
TEST(IniFile, AValueAlreadyStoredIsNotWrittenAgain) {
    TempDir dir;
    const std::string path = dir.Put("t.ini", "[A]\r\n  k =  1 \r\nq=\"x\"\r\n");
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(IniWriteString(path, "a", "K", "1"));
    ASSERT_TRUE(IniWriteString(path, "A", "q", "x"));
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(TempDir::Read(path), "[A]\r\n  k =  1 \r\nq=\"x\"\r\n");
    // A different value, or one that a read would give back otherwise, is written.
    ASSERT_TRUE(IniWriteString(path, "A", "q", "\"x\""));
    EXPECT_EQ(TempDir::Read(path), "[A]\r\n  k =  1 \r\nq=\"x\"\r\n");
    ASSERT_TRUE(IniWriteString(path, "A", "k", "2"));
    EXPECT_EQ(TempDir::Read(path), "[A]\r\nk=2\r\nq=\"x\"\r\n");
}

TEST(IniFile, RefusedWritesChangeNothing) {
    TempDir dir;
    const std::string path = dir.Put("t.ini", "[A]\r\nk=1\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"", "k", "1"},         {"A", "", "1"},    {"A", "  ", "1"},
        {"A", "k", "1\r\nj=2"}, {"A", "k\n", "1"}, {"A\n[B", "k", "1"},
        {"A", "k=j", "1"},      {"A", "[B]", "1"}, {"A]x", "k", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(IniWriteString(path, c.section, c.key, c.value)) << c.section << "/" << c.key;
    }
    EXPECT_EQ(TempDir::Read(path), "[A]\r\nk=1\r\n");
    EXPECT_FALSE(IniWriteString(dir.Path() + "NoDir\\t.ini", "A", "k", "1"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "NoDir"));
    dir.MakeDir("folder.ini");
    EXPECT_FALSE(IniWriteString(dir.Path() + "folder.ini", "A", "k", "1"));
}

TEST(IniFile, ShiftJisNamesAndValuesAreBytes) {
    TempDir dir;
    const std::string path = dir.Path() + "t.ini";
    // 0x83 0x41 and 0x83 0x61 are different katakana: the trail byte must not be folded.
    ASSERT_TRUE(IniWriteString(path, "S", "\x83\x41", "one"));
    ASSERT_TRUE(IniWriteString(path, "S", "\x83\x61", "two"));
    EXPECT_EQ(IniGetString(path, "s", "\x83\x41", ""), "one");
    EXPECT_EQ(IniGetString(path, "s", "\x83\x61", ""), "two");
    // A value whose trail byte is a backslash, and one with high bytes throughout.
    ASSERT_TRUE(IniWriteString(path, "S", "name", "\x95\x5C\x8E\xA6"));
    EXPECT_EQ(IniGetString(path, "S", "NAME", ""), "\x95\x5C\x8E\xA6");
}

TEST(IniFile, ConcurrentWritersLoseNothing) {
    TempDir dir;
    const std::string path = dir.Path() + "t.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&path, t] {
            for (int i = 0; i < 25; ++i) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                IniWriteString(path, t % 2 ? "Odd" : "Even", key, std::to_string(i));
                IniGetInt(path, "Even", "k0_0", 0);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_EQ(IniGetInt(path, t % 2 ? "odd" : "even", key, -1), i) << key;
        }
    }
}

// The settings text as a list of lines, searched and changed line by line: the plain reading of
// the format, against which the engine's single-pass code is held.
namespace reference {

struct Line {
    std::string text, ending;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

std::vector<Line> Split(const std::string& content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t nl = content.find('\n', pos);
        if (nl == std::string::npos) {
            lines.push_back({content.substr(pos), ""});
            break;
        }
        std::size_t end = nl;
        if (end > pos && content[end - 1] == '\r') --end;
        lines.push_back({content.substr(pos, end - pos), content.substr(end, nl + 1 - end)});
        pos = nl + 1;
    }
    return lines;
}

std::optional<std::string_view> SectionOf(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    t.remove_prefix(1);
    const std::size_t close = t.find(']');
    if (close != std::string_view::npos) t = t.substr(0, close);
    return Trim(t);
}

bool KeyValueOf(std::string_view line, std::string_view* key, std::string_view* value) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return true;
}

// The first header of the section, and the key's first line in any section of that name.
std::pair<long, long> Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    long sectionLine = -1;
    bool in = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionOf(lines[i].text)) {
            in = NamesEqual(*name, section);
            if (in && sectionLine < 0) sectionLine = long(i);
            continue;
        }
        std::string_view k, v;
        if (in && KeyValueOf(lines[i].text, &k, &v) && NamesEqual(k, key)) return {sectionLine, long(i)};
    }
    return {sectionLine, -1};
}

std::optional<std::string> FindValue(const std::string& content, std::string_view section, std::string_view key) {
    const std::vector<Line> lines = Split(content);
    const long at = Find(lines, Trim(section), Trim(key)).second;
    if (at < 0) return std::nullopt;
    std::string_view k, v;
    KeyValueOf(lines[std::size_t(at)].text, &k, &v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::string Store(const std::string& content, std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    std::vector<Line> lines = Split(content);
    std::string eol = "\r\n";
    for (const Line& line : lines) {
        if (!line.ending.empty()) {
            eol = line.ending;
            break;
        }
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    const auto [sectionLine, keyLine] = Find(lines, section, key);
    if (keyLine >= 0) {
        Line& line = lines[std::size_t(keyLine)];
        std::string_view k, v;
        KeyValueOf(line.text, &k, &v);
        line.text = std::string(k) + "=" + std::string(value);
    } else if (sectionLine >= 0) {
        std::size_t last = std::size_t(sectionLine);
        for (std::size_t i = last + 1; i < lines.size() && !SectionOf(lines[i].text); ++i)
            if (!Trim(lines[i].text).empty()) last = i;
        if (lines[last].ending.empty()) lines[last].ending = eol;
        lines.insert(lines.begin() + long(last) + 1, Line{entry, eol});
    } else {
        if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
        if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Line{"", eol});
        lines.push_back(Line{"[" + std::string(section) + "]", eol});
        lines.push_back(Line{entry, eol});
    }
    std::string out;
    for (const Line& line : lines) out += line.text + line.ending;
    return out;
}

}  // namespace reference

// Settings texts made of lines that stress the format (headers with blanks, unclosed and
// repeated sections, keys in any case, Shift-JIS names, lines without '=', blank and CR-only
// lines, either line ending, none at the end): the engine reads and stores exactly as the
// line-by-line reading does.
TEST(IniFile, ReadsAndStoresAsTheLineByLineReadingDoes) {
    const std::vector<std::string> pieces = {
        "[A]", " [ a ] ", "[B", "[b]x", "[\x83\x41]", "[\x83\x61]", "k=1", " K = 2 ", "k=\"q\"",
        "k2=", "=x", "x", "", "\r", "; c=3", "\x83\x41=sj", "\x83\x61=sJ", "[]", "k = a=b ", "\t"};
    const std::vector<std::string> endings = {"\n", "\r\n"};
    const std::vector<std::pair<std::string, std::string>> asks = {
        {"A", "k"}, {"a", "K2"}, {"B", "k"}, {"\x83\x41", "k"}, {"\x83\x61", "\x83\x41"},
        {"C", "k"}, {" a ", " k "}, {"A", "\x83\x61"}};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string content;
        const int count = int(random() % 9);
        const std::string& eol = endings[random() % 2];
        for (int i = 0; i < count; ++i) {
            content += pieces[random() % pieces.size()];
            if (i + 1 < count || random() % 3 != 0) content += random() % 5 == 0 ? endings[random() % 2] : eol;
        }
        for (const auto& [section, key] : asks) {
            SCOPED_TRACE(::testing::PrintToString(content) + " " + section + "/" + key);
            ASSERT_EQ(IniFindValue(content, section, key), reference::FindValue(content, section, key));
            const std::optional<std::string> stored = IniStoreValue(content, section, key, "v");
            ASSERT_TRUE(stored);
            ASSERT_EQ(*stored, reference::Store(content, section, key, "v"));
        }
    }
}

// Several settings stored in one pass come out as storing them one after the other does (a key
// given twice keeps its last value, in the place its first took), in memory and in a file.
TEST(IniFile, SettingsStoredTogetherAsOneAfterTheOther) {
    const std::vector<std::string> pieces = {
        "[A]", " [ a ] ", "[B", "[b]x", "[\x83\x41]", "k=1", " K = 2 ", "k=\"q\"", "k2=",
        "=x", "x", "", "\r", "; c=3", "\x83\x41=sj", "[C]", "j=0", "\t"};
    const std::vector<std::string> endings = {"\n", "\r\n"};
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"A", "k"}, {"a", "K2"}, {"B", "k"}, {"\x83\x41", "k"}, {"C", "j"}, {"D", "n"},
        {" a ", " new "}, {"E", "k"}, {"d", "N"}};
    std::mt19937 random(11);
    TempDir dir;
    for (int round = 0; round < 1500; ++round) {
        std::string content;
        const int count = int(random() % 9);
        const std::string& eol = endings[random() % 2];
        for (int i = 0; i < count; ++i) {
            content += pieces[random() % pieces.size()];
            if (i + 1 < count || random() % 3 != 0) content += eol;
        }
        std::vector<IniEntry> entries;
        const int stored = 1 + int(random() % 5);
        for (int i = 0; i < stored; ++i) {
            const auto& [section, key] = keys[random() % keys.size()];
            entries.push_back({section, key, "v" + std::to_string(i)});
        }
        std::string expected = content;
        for (const IniEntry& e : entries) expected = reference::Store(expected, e.section, e.key, e.value);
        SCOPED_TRACE(::testing::PrintToString(content));
        ASSERT_EQ(IniStoreValues(content, entries), expected);
        if (round % 10 != 0) continue;  // the file's way, for a tenth of them (each one synced)
        const std::string path = dir.Put("t.ini", content);
        ASSERT_TRUE(IniWriteStrings(path, entries));
        ASSERT_EQ(TempDir::Read(path), expected);
    }
}

// A line longer than the reader takes is no setting for the writer either: never a header nor a
// key, its bytes kept as they were, in a file of one endless line as well.
TEST(IniFile, AnOverlongLineIsNoSettingForTheWriter) {
    const std::string endless(3u << 20, 'z');
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"one line without a newline", "[A]k=" + endless,
         "[A]k=" + endless + "\r\n\r\n[a]\r\nK=1\r\n"},
        {"a long header", "[A]" + endless + "\nk=5\n", "[A]" + endless + "\nk=5\n\n[a]\nK=1\n"},
        {"a long value of the key", "[A]\r\nk=" + endless + "\r\n",
         "[A]\r\nk=" + endless + "\r\nK=1\r\n"},
    };
    TempDir dir;
    IniSetLog([](std::string_view) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(IniStoreValue(c.before, "a", "K", "1") == c.after);
        const std::string path = dir.Put("ZV6WIN.INI", c.before);
        ASSERT_TRUE(IniWriteString(path, "a", "K", "1"));
        ASSERT_TRUE(TempDir::Read(path) == c.after);
        EXPECT_EQ(IniGetInt(path, "A", "k", 0), 1);
    }
    IniSetLog(nullptr);
}

// While a batch is open the writes wait: the file stays as it was and the reads give what was
// written; the last batch to end writes them all at once, and a batch that changed nothing writes
// nothing.
TEST(IniFile, ABatchWritesItsSettingsAtItsEnd) {
    TempDir dir;
    const std::string path = dir.Put("t.ini", "[A]\r\nk=1\r\n");
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        const IniWriteBatch outer;
        {
            const IniWriteBatch inner;
            ASSERT_TRUE(IniWriteString(path, "A", "k", "2"));
            ASSERT_TRUE(IniWriteString(path, "B", "j", "x"));
            EXPECT_EQ(IniGetInt(path, "a", "K", 0), 2);
            EXPECT_EQ(IniGetString(path, "b", "J", "?"), "x");
            ASSERT_TRUE(IniWriteString(path, "a", "K", "3"));
            EXPECT_EQ(IniGetInt(path, "A", "k", 0), 3);
            EXPECT_FALSE(IniWriteString(path, "A", "k=", "1")) << "refused as ever";
        }
        EXPECT_EQ(TempDir::Read(path), "[A]\r\nk=1\r\n") << "written before the last batch ended";
        EXPECT_EQ(IniGetInt(path, "A", "k", 0), 3);
    }
    EXPECT_EQ(TempDir::Read(path), "[A]\r\nk=3\r\n\r\n[B]\r\nj=x\r\n");
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    {
        const IniWriteBatch batch;
        ASSERT_TRUE(IniWriteString(path, "A", "k", "9"));
        ASSERT_TRUE(IniWriteString(path, "A", "k", "3"));  // back to what the file holds
        ASSERT_TRUE(IniWriteString(path, "B", "j", "x"));
    }
    struct stat last;
    ASSERT_EQ(::stat(path.c_str(), &last), 0);
    EXPECT_EQ(last.st_ino, after.st_ino) << "the file was replaced with what it held";
    EXPECT_EQ(IniGetInt(path, "A", "k", 0), 3);
}

// A file is read in blocks: a line across two blocks, and a line ending whose CR and LF fall
// in two blocks, read as in memory; so do the lines at and above the longest line read.
TEST(IniFile, LinesAcrossTheFilesBlocksReadAsInMemory) {
    TempDir dir;
    const std::size_t block = 1 << 20;
    const auto fill = [](std::string& content, std::size_t upTo) {
        while (content.size() + 120 < upTo) content += "f=" + std::string(100, 'x') + "\n";
        content += "f=" + std::string(upTo - content.size() - 3, 'y') + "\n";
    };
    std::string content = "[Junk]\n";
    fill(content, block - 4);
    content += "[A]\r";  // the CR ends the first block, its LF starts the second
    ASSERT_EQ(content.size(), block);
    content += "\n";
    fill(content, 2 * block - 20000);
    content += "k=" + std::string(40000, 'v') + "\r\n";          // across the second block's end
    content += "j=" + std::string(64 * 1024 - 2, 'w') + "\r\n";  // as long as a line may be
    content += "long=" + std::string(64 * 1024, 'l') + "\r\n";   // longer
    content += "last=1";
    const std::string path = dir.Put("big.ini", content);
    std::vector<std::string> log;
    IniSetLog([&log](std::string_view line) { log.emplace_back(line); });
    for (const char* key : {"k", "j", "long", "last", "none"}) {
        EXPECT_EQ(IniGetString(path, "a", key, "?"), IniFindValue(content, "A", key).value_or("?")) << key;
    }
    IniSetLog(nullptr);
    EXPECT_EQ(IniGetString(path, "A", "k", "?"), std::string(40000, 'v'));
    EXPECT_EQ(IniGetString(path, "A", "j", "?").size(), 64u * 1024 - 2);
    EXPECT_EQ(IniGetString(path, "A", "long", "?"), "?");
    EXPECT_EQ(IniGetInt(path, "A", "last", 0), 1);
    ASSERT_EQ(log.size(), 1u);
    const std::size_t longLine =
        static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
    EXPECT_NE(log[0].find("line " + std::to_string(longLine) + " of "), std::string::npos)
        << log[0];
    // Stored into in one pass with the same blocks, the file is what the text becomes.
    const std::vector<IniEntry> entries = {{"A", "k", "1"}, {"a", "new", "2"}, {"Junk", "f", "3"}};
    IniSetLog([](std::string_view) {});
    ASSERT_TRUE(IniWriteStrings(path, entries));
    IniSetLog(nullptr);
    const std::string expected = *IniStoreValues(content, entries);
    EXPECT_TRUE(TempDir::Read(path) == expected);
    EXPECT_EQ(expected.substr(expected.size() - 13), "last=1\nnew=2\n");
}

// A settings file of one endless line costs no more than its longest line kept: the line is
// skipped and said (once for each version of the file), and the lines around it still read.
TEST(IniFile, AnOverlongLineIsSkippedAndSaid) {
    TempDir dir;
    std::vector<std::string> log;
    IniSetLog([&log](std::string_view line) { log.emplace_back(line); });
    struct Case {
        const char* what;
        std::string content;
        std::size_t line;  // the line skipped
    };
    const std::string endless(3u << 20, 'z');
    const Case cases[] = {
        {"one line without a newline", "[A]k=" + endless, 1},
        {"between settings", "[A]\r\nk=1\r\n" + endless + "\r\nm=2\r\n", 3},
        {"a setting's value", "[A]\nk=1\nm=" + endless + "\nn=3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        const std::string path = dir.Put("ZV6WIN.INI", c.content);
        EXPECT_EQ(IniGetInt(path, "A", "k", -1), c.line == 1 ? -1 : 1);
        EXPECT_EQ(IniGetInt(path, "A", "m", -1),
                  c.line == 3 && c.content.find("m=2") != std::string::npos ? 2 : -1);
        EXPECT_EQ(IniGetInt(path, "B", "k", -1), -1);  // another section, another pass
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("line " + std::to_string(c.line) + " of "), std::string::npos)
            << log[0];
        EXPECT_NE(log[0].find("ZV6WIN.INI"), std::string::npos) << log[0];
    }
    IniSetLog(nullptr);
}

// What was read of a file serves later reads until it changes; any change, even in place and
// of the same size right after a read, is seen by the next read.
TEST(IniFile, ReadsFollowEveryChangeOfTheFile) {
    TempDir dir;
    const std::string path = dir.Put("t.ini", "[A]\r\nk=1\r\n");
    EXPECT_EQ(IniGetInt(path, "A", "k", 0), 1);
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << "[A]\r\nk=2\r\n";
    EXPECT_EQ(IniGetInt(path, "A", "k", 0), 2);
    ASSERT_TRUE(IniWriteString(path, "A", "k", "3"));
    EXPECT_EQ(IniGetInt(path, "A", "k", 0), 3);
    std::filesystem::remove(path);
    EXPECT_EQ(IniGetInt(path, "A", "k", 9), 9);

    // Once a file has stood unchanged for a tick of the file system's clock, it is read once per
    // section: later reads need no file access (here the file is held so that nobody may read
    // it), while the first read of another section does.
    const std::string old = dir.Put("old.ini", "[A]\r\nk=4\r\n[B]\r\nj=5\r\n");
    const auto settled = [&old] {
        struct stat st;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
        if (::stat(old.c_str(), &st) != 0) return false;
        // Times in whole seconds come from a file system that keeps no finer ones.
        const bool coarse = st.st_ctim.tv_nsec == 0 && st.st_mtim.tv_nsec == 0;
        return std::max(ns(st.st_ctim), ns(st.st_mtim)) + (coarse ? 2100000000 : 60000000) < ns(now);
    };
    while (!settled()) std::this_thread::yield();
    EXPECT_EQ(IniGetInt(old, "A", "k", 0), 4);
    const FileHandle held = OpenSharedFile(old, FileAccess::Read, FileShare::None, FileCreation::OpenExisting);
    ASSERT_NE(held, kInvalidFileHandle);
    EXPECT_EQ(IniGetInt(old, "a", "K", 0), 4);
    EXPECT_EQ(IniGetInt(old, "A", "missing", 6), 6);
    EXPECT_EQ(IniGetInt(old, "B", "j", 0), 0) << "a section not read yet needs the file";
    CloseSharedFile(held);
    EXPECT_EQ(IniGetInt(old, "B", "j", 0), 5);
    // Rewritten in place with the same size and its times set back: its change time moved.
    struct stat before;
    ASSERT_EQ(::stat(old.c_str(), &before), 0);
    std::ofstream(old, std::ios::binary | std::ios::in | std::ios::out) << "[A]\r\nk=7\r\n";
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    EXPECT_EQ(IniGetInt(old, "A", "k", 0), 7);
}

}  // namespace
}  // namespace zv::core
