/*
 * Tests the art tools end to end with GoogleTest. The palette, manifest and pixel-art parsers are
 * given broken inputs and must name each fault. A fixture builds a throwaway data tree in the temp
 * directory, in which cells are rendered and BuildArt and CheckArtFile are run. The shipped
 * manifests under ZV_SOURCE_DIR/data are checked against the pictures in ZV_PROGRAM_DIR, and a
 * sample of them is rebuilt and compared byte for byte. Failure cases are tables of a name, an
 * input and a fragment of the expected problem text, so rewording a message means changing its
 * fragment here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/core/Files.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "tools/zvdata/art/ArtBuild.h"
#include "tools/zvdata/art/ArtManifest.h"
#include "tools/zvdata/art/ArtPalette.h"
#include "tools/zvdata/art/ArtRender.h"
#include "tools/zvdata/art/BmpImage.h"
#include "tools/zvdata/art/PixelArt.h"
#include "tools/zvdata/art/SheetPng.h"

namespace zv::zvdata::art {
namespace {

namespace fs = std::filesystem;

// The source tree's real data folder, with ZV_SOURCE_DIR supplied by the build.
const std::string kDataDir = std::string(ZV_SOURCE_DIR) + "/data";

// Puts a newline after each line. The result serves both as a failure message and as text to
// search for an expected fragment.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Creates any missing folders first. Write errors are not reported, so a failed write only shows
// up when a later read fails.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// EXPECT rather than ASSERT, since GoogleTest's ASSERT macros only work in functions returning
// void. On a failed read or parse the test is marked failed but still gets a palette.
ArtPalette GamePalette() {
    std::string text;
    EXPECT_TRUE(ReadTextFile(kDataDir + "/art/palettes/game.pal", text));
    ArtPalette palette;
    std::vector<std::string> problems;
    EXPECT_TRUE(ParseArtPalette("game.pal", text, palette, problems)) << Joined(problems);
    return palette;
}

// A palette of 256 distinct colours built from one ramp, with the six teams.
std::string SmallPalette(const std::string& extra = "") {
    // Entry 0 is the black key, the ramp fills entries 1 to 254 with greys from #010101 to
    // #fefefe, and entry 255 is #ff00fe. Six teams of three colours follow. Extra lines are
    // appended, so a case can add one clashing line to a palette that is otherwise complete.
    return "colour 0 #000000\nramp 1 254 #010101 #fefefe\ncolour 255 #ff00fe\n"
           "team 0 #0000ff #8080ff #000080\nteam 1 #ff0000 #ff8080 #800000\n"
           "team 2 #00ff00 #80ff80 #008000\nteam 3 #ffff00 #ffff80 #808000\n"
           "team 4 #c0c0c0 #e0e0e0 #404040\nteam 5 #a08060 #c0a080 #403020\n" +
           extra;
}

TEST(ArtPaletteTest, TheGamePaletteIsSoundAndKeepsTheKeyBlack) {
    const ArtPalette p = GamePalette();
    EXPECT_EQ(p.colours[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(p.teams.size(), 6u);
}

// Each case must be refused and its problems must contain the fragment. In "entry twice", entry 7
// is already set by the ramp. In "same colour twice", the ramp from 2 starts at #010101, which
// entry 1 already holds. "key not black" gives entry 0 a colour other than black.
TEST(ArtPaletteTest, BrokenPalettesAreRefusedWithTheirFault) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"entry missing", "colour 0 #000000\nteam 0 #000001 #000002 #000003\n",
         "entry 1 is not given"},
        {"entry twice", SmallPalette("colour 7 #123456\n"), "entry 7 is given again"},
        {"same colour twice", "colour 0 #000000\ncolour 1 #010101\nramp 2 255 #010101 #fefefe\n",
         "the same colour"},
        {"key not black", "colour 0 #101010\nramp 1 255 #000000 #fefefe\n", "must be #000000"},
        {"bad colour", "colour 3 #12345\n", "expected: colour INDEX"},
        {"ramp backwards", "ramp 9 3 #000000 #ffffff\n", "FIRST <= LAST"},
        {"unknown line", "colours 1 #ffffff\n", "unknown line 'colours'"},
        {"team missing", "colour 0 #000000\nramp 1 255 #010101 #ffffff\n", "team 0 is not given"},
    };
    // A fresh palette and problem list per case, so one case's leftovers cannot satisfy the next.
    for (const Case& c : cases) {
        ArtPalette p;
        std::vector<std::string> problems;
        EXPECT_FALSE(ParseArtPalette("t.pal", c.text, p, problems)) << c.name;
        EXPECT_NE(Joined(problems).find(c.message), std::string::npos)
            << c.name << ": " << Joined(problems);
    }
}

TEST(ArtManifestTest, BrokenManifestsAreRefusedWithFileLineAndFault) {
    const std::string head = "file hexBig.bmp\nsize 64 32\ngrid 32 32\npalette game\n";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no file line", "size 32 32\ngrid 32 32\npalette game\n", "no file line"},
        {"no grid", "file a.bmp\nsize 32 32\npalette game\n", "no grid line"},
        {"not a bmp", "file a.png\nsize 32 32\ngrid 32 32\npalette game\n", "must be a .bmp name"},
        {"escapes the folder", "file ../a.bmp\nsize 32 32\ngrid 32 32\npalette game\n",
         "must be a .bmp name"},
        {"size not whole cells", "file a.bmp\nsize 40 32\ngrid 32 32\npalette game\n",
         "not a whole number"},
        {"cell past the size", head + "cell 0-2 0 svg/x.svg\n", "t.txt:5: cells reach past"},
        {"backwards range", head + "cell 1-0 0 svg/x.svg\n", "t.txt:5: expected: cell COLS ROWS"},
        {"unknown option", head + "cell 0 0 svg/x.svg shiny\n", "unknown option 'shiny'"},
        {"team out of range", head + "cell 0 0 svg/x.svg team=6\n", "bad value in option 'team=6'"},
        {"box past the cell", head + "cell 0 0 svg/x.svg box=20,0,16,16\n", "box reaches past"},
        {"source outside data/art", head + "cell 0 0 ../x.svg\n", "must be a path below data/art"},
        {"missing include", head + "include nothing.inc\n", "include 'nothing.inc' cannot be read"},
        {"unknown line", head + "colour 3\n", "unknown or malformed line 'colour'"},
        {"text without words", head + "text 2 2 10 #ffffff\n", "t.txt:5: expected: text X Y SIZE"},
        {"text without a colour", head + "text 2 2 10 white 字\n", "t.txt:5: expected: text X Y SIZE"},
        {"text too small", head + "text 2 2 4 #ffffff 字\n", "t.txt:5: expected: text X Y SIZE"},
    };
    for (const Case& c : cases) {
        ArtManifest m;
        std::vector<std::string> problems;
        // /nonexistent as the manifests folder makes any include line unreadable.
        EXPECT_FALSE(ParseArtManifest("t.txt", c.text, "/nonexistent", m, problems)) << c.name;
        EXPECT_NE(Joined(problems).find(c.message), std::string::npos)
            << c.name << ": " << Joined(problems);
    }
}

// cell 0-5 0-1 covers 6 by 2 = 12 cells from one line. team=0*2,3 expands to the list 0, 0, 3.
TEST(ArtManifestTest, ListsRepeatAndCycleOverTheRange) {
    ArtManifest m;
    std::vector<std::string> problems;
    ASSERT_TRUE(ParseArtManifest("t.txt",
                                 "file a.bmp\nsize 96 32\ngrid 16 16\npalette game\n"
                                 "cell 0-5 0-1 svg/x.svg team=0*2,3 rotate=0,60\n",
                                 "", m, problems))
        << Joined(problems);
    ASSERT_EQ(m.cells.size(), 1u);
    EXPECT_EQ(m.cells[0].team, (std::vector<int>{0, 0, 3}));
    // The expected values match cycling through the list: index 4 in a list of three is position
    // 1, which holds 0, and index 7 in rotate's two values is position 1, which holds 60. An empty
    // list gives the default, 9.
    EXPECT_EQ(ListValue(m.cells[0].team, 4, 9), 0);
    EXPECT_EQ(ListValue(m.cells[0].rotate, 7, 9), 60);
    EXPECT_EQ(ListValue({}, 7, 9), 9);
}

TEST(PixelArtTest, BrokenPixelPicturesAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"short row", "size 3 2\nkey . none\npixels\n...\n..\n",
         "t.px:5: pixel row has 2 characters"},
        {"unknown character", "size 2 1\nkey . none\npixels\n.x\n", "character 'x' has no key"},
        {"rows missing", "size 2 3\nkey . none\npixels\n..\n", "2 pixel rows missing"},
        {"bad key", "size 2 1\nkey . blue\npixels\n..\n", "key colour must be"},
        {"no pixels", "size 2 1\nkey . none\n", "no pixels section"},
    };
    for (const Case& c : cases) {
        PixelArt art;
        std::vector<std::string> problems;
        EXPECT_FALSE(ParsePixelArt("t.px", c.text, art, problems)) << c.name;
        EXPECT_NE(Joined(problems).find(c.message), std::string::npos)
            << c.name << ": " << Joined(problems);
    }
}

// Each test gets its own data tree holding a small palette, two drawings and a pixel picture, plus
// an empty program folder for the build to write into.
class ArtFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name joins the run's random seed and the test's name, so tests in one run do
        // not share a tree.
        root_ = fs::temp_directory_path() /
                ("zv-art-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run that had the same seed and test name.
        fs::remove_all(root_);
        WriteText(root_ / "data/art/palettes/game.pal", SmallPalette());
        // Left half team-coloured, a quarter-covered strip on the right, nothing elsewhere.
        WriteText(
            root_ / "data/art/svg/half.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4' viewBox='0 0 4 4'>"
            "<rect x='0' y='0' width='2' height='4' fill='#ff00ff'/>"
            "<rect x='3' y='0' width='1' height='4' fill='#ffffff' fill-opacity='0.25'/></svg>");
        // Two groups named bit0 and bit1, each a single white pixel, at x 0 and x 1. The bits
        // option chooses which groups are drawn.
        WriteText(root_ / "data/art/svg/bits.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='1' viewBox='0 0 2 1'>"
                  "<g id='bit0'><rect x='0' y='0' width='1' height='1' fill='#fefefe'/></g>"
                  "<g id='bit1'><rect x='1' y='0' width='1' height='1' fill='#fefefe'/></g></svg>");
        // A 2x2 picture with the team colour at top left, #fefefe at bottom right and the key
        // elsewhere.
        WriteText(root_ / "data/art/px/dot.px",
                  "size 2 2\nkey . none\nkey t team\nkey w #fefefe\npixels\nt.\n.w\n");
        dataDir_ = (root_ / "data").string();
        programDir_ = (root_ / "game").string();
        fs::create_directories(programDir_);
    }
    // Removes the whole tree, including the program folder the build wrote.
    void TearDown() override { fs::remove_all(root_); }

    void Manifest(const std::string& name, const std::string& text) {
        WriteText(root_ / "data/art/manifests" / name, text);
    }
    // Results are not checked, because the fixture's own palette file is always written in SetUp.
    ArtPalette Palette() {
        std::string text;
        ReadTextFile(dataDir_ + "/art/palettes/game.pal", text);
        ArtPalette p;
        std::vector<std::string> problems;
        ParseArtPalette("game.pal", text, p, problems);
        return p;
    }

    fs::path root_;
    std::string dataDir_, programDir_;
};

// A 12x4 picture of three 4x4 cells: half.svg at x 0 to 3, bits.svg at 4 to 7 and dot.px at 8 to
// 11.
TEST_F(ArtFixture, CellsMapToThePaletteByTheOneRule) {
    ArtManifest m;
    std::vector<std::string> problems;
    ASSERT_TRUE(ParseArtManifest("t.txt",
                                 "file a.bmp\nsize 12 4\ngrid 4 4\npalette game\n"
                                 "cell 0 0 svg/half.svg team=1\n"
                                 "cell 1 0 svg/bits.svg bits=2 box=0,0,2,1\n"
                                 "cell 2 0 px/dot.px team=0 flip\n",
                                 "", m, problems))
        << Joined(problems);
    const ArtPalette palette = Palette();
    ArtRenderer renderer(dataDir_ + "/art");
    IndexedPicture pic;
    ASSERT_TRUE(renderer.Render(m, palette, pic, problems)) << Joined(problems);
    // Pixels are row-major, 12 to a row.
    auto at = [&](int x, int y) { return pic.pixels[std::size_t(y) * 12 + x]; };
    auto colourAt = [&](int x, int y) { return palette.colours[at(x, y)]; };
    // Team 1's base colour replaced the placeholder: the nearest grey of this ramp to red.
    EXPECT_NE(at(0, 0), 0);
    // (1,3) lies inside the placeholder rectangle, which covers x 0 to 1 at full height, so it
    // takes the same team colour as (0,0).
    EXPECT_EQ(at(1, 3), at(0, 0));
    EXPECT_EQ(at(2, 0), 0) << "uncovered stays the key";
    EXPECT_EQ(at(3, 0), 0) << "a quarter-covered pixel stays the key: a hard edge";
    // bits=2: only group bit1 drawn, the full-white entry (never the reserved 255).
    EXPECT_EQ(at(4, 0), 0);
    // bit1's pixel sits at x 1 of the cell that starts at 4; its #fefefe is entry 254 of the ramp.
    EXPECT_EQ(at(5, 0), 254);
    // The pixel picture is doubled to 4x4 and mirrored: team at the top right, white bottom left.
    EXPECT_EQ(colourAt(10, 0), colourAt(11, 1));
    EXPECT_NE(at(10, 0), 0);
    // After doubling and mirroring, the top left of the cell, at (8,0), is the key, and the white
    // corner lands at bottom left, (8,3).
    EXPECT_EQ(at(8, 0), 0);
    EXPECT_EQ(at(8, 3), 254);
}

// Each manifest is broken in one way. wrongsize gives hexBig a size other than 672x160, unknown
// names a file the game does not read, missing points at an absent drawing, broken puts rotate on
// a .px source, brokensvg points at an unfinished SVG, and nolayer asks for bits=4, a group #bit2
// that bits.svg lacks. Only pal2 and unit001 are sound.
TEST_F(ArtFixture, BuildWritesCheckedFilesAndRefusesBrokenOnesWithoutLosingTheRest) {
    Manifest("pal2.txt", "file pal2.bmp\nsize 16 16\ngrid 1 1\npalette game\nswatches\n");
    Manifest("wrongsize.txt", "file hexBig.bmp\nsize 64 32\ngrid 32 32\npalette game\n");
    Manifest("unknown.txt", "file nothing.bmp\nsize 32 32\ngrid 32 32\npalette game\n");
    Manifest("missing.txt",
             "file Zanki.bmp\nsize 132 60\ngrid 12 12\npalette game\ncell 0 0 svg/none.svg\n");
    Manifest(
        "broken.txt",
        "file skill.bmp\nsize 528 16\ngrid 48 16\npalette game\ncell 0 0 px/dot.px rotate=90\n");
    WriteText(root_ / "data/art/svg/broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
    Manifest(
        "brokensvg.txt",
        "file mapcursor.bmp\nsize 128 32\ngrid 32 32\npalette game\ncell 1 0 svg/broken.svg\n");
    Manifest(
        "nolayer.txt",
        "file posdirs.bmp\nsize 56 7\ngrid 7 7\npalette game\ncell 0 0 svg/bits.svg bits=4\n");
    Manifest(
        "unit/unit001.txt",
        "file unit/unit001.bmp\nsize 8 4\ngrid 4 4\npalette game\ncell 0 0 svg/half.svg team=2\n"
        "cell 1 0 svg/half.svg team=2 flip\n");
    // One build run covers every manifest. It reports all the faults and still writes the sound
    // files.
    const ArtReport report = BuildArt(dataDir_, programDir_);
    EXPECT_FALSE(report.ok);
    const std::string problems = Joined(report.problems);
    EXPECT_NE(problems.find("hexBig.bmp must be 672x160 in cells of 32x32"), std::string::npos)
        << problems;
    EXPECT_NE(problems.find("the game reads no file named nothing.bmp"), std::string::npos)
        << problems;
    EXPECT_NE(problems.find("missing.txt:5: source 'svg/none.svg' cannot be read"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("brokensvg.txt:5: source 'svg/broken.svg' is not a valid drawing"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("nolayer.txt:5: source 'svg/bits.svg' has no group #bit2"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("rotate and bits apply to .svg sources only"), std::string::npos)
        << problems;
    // A manifest with a fault leaves no picture behind.
    EXPECT_FALSE(core::FileExists(programDir_ + "/Zanki.bmp"));
    // The sound ones were written and pass the check.
    ASSERT_EQ(report.written.size(), 2u) << Joined(report.written);
    for (const char* name : {"/pal2.bmp", "/unit/unit001.bmp"}) {
        const ArtCheck check = CheckArtFile(programDir_ + name, dataDir_);
        EXPECT_TRUE(check.ok) << name << Joined(check.problems);
    }
    BmpImage pal;
    std::string error;
    ASSERT_TRUE(ReadBmpImage(programDir_ + "/pal2.bmp", pal, error)) << error;
    // With swatches on a 16x16 grid of 1-pixel cells, pixel i holds palette entry i.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(pal.pixels[i], i);
}

// pal3.bmp is built once, then copies with one byte changed are written under bad/ and must each
// be refused.
TEST_F(ArtFixture, CheckRefusesFilesThatBreakTheirLayoutOrPalette) {
    Manifest("pal3.txt", "file pal3.bmp\nsize 16 16\ngrid 1 1\npalette game\nswatches\n");
    ASSERT_TRUE(BuildArt(dataDir_, programDir_).ok);
    const std::string good = programDir_ + "/pal3.bmp";
    auto bytes = *core::ReadWholeFile(good);
    // Offsets follow the BMP layout: a 14-byte file header and a 40-byte info header come before
    // the palette at 54. 54 + 4 * 9 is the first byte of entry 9, 22 is the low byte of the
    // height, 28 the bit count and 30 the compression. Setting byte 0 to B leaves other.bmp
    // identical to the good file, so only its name is at fault.
    struct Case {
        const char* name;
        std::string file;
        std::size_t offset;
        std::uint8_t value;
        const char* message;
    } cases[] = {
        {"palette entry changed", "pal3.bmp", 54 + 4 * 9, 0x77, "colour 9 is"},
        {"wrong height", "pal3.bmp", 22, 15, "16x15, the game reads it as 16x16"},
        {"4 bits", "pal3.bmp", 28, 4, "4 bits per pixel, not 8"},
        {"compressed", "pal3.bmp", 30, 1, "compressed"},
        {"not a game file", "other.bmp", 0, 'B', "the game reads no picture named other.bmp"},
    };
    for (const Case& c : cases) {
        auto changed = bytes;
        // Each case starts from the good bytes, so the cases do not accumulate changes.
        changed[c.offset] = c.value;
        const std::string path = programDir_ + "/bad/" + c.file;
        fs::create_directories(programDir_ + "/bad");
        core::WriteFileAtomically(path, changed.data(), changed.size());
        const ArtCheck check = CheckArtFile(path, dataDir_);
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_NE(Joined(check.problems).find(c.message), std::string::npos)
            << c.name << ": " << Joined(check.problems);
    }
    // Bytes after the last pixel row, which the header's size field may hide.
    auto longer = bytes;
    // 4096 zero bytes are added after the pixels. The header's own size is left as it was, so only
    // the file's length betrays the extra.
    longer.resize(bytes.size() + 4096, 0);
    const std::string appended = programDir_ + "/bad/pal3.bmp";
    core::WriteFileAtomically(appended, longer.data(), longer.size());
    const ArtCheck tail = CheckArtFile(appended, dataDir_);
    EXPECT_FALSE(tail.ok);
    EXPECT_NE(Joined(tail.problems).find("is longer than its header promises"), std::string::npos)
        << Joined(tail.problems);
    std::string error;
    // Default options let WriteSheetPng find pal3.bmp's layout itself. A missing source fails at
    // the read.
    EXPECT_TRUE(WriteSheetPng(good, programDir_ + "/pal3.png", {}, error)) << error;
    EXPECT_FALSE(WriteSheetPng(programDir_ + "/none.bmp", programDir_ + "/x.png", {}, error));
}

// The default art: the content build checks every picture as it writes it and stops on any that
// fails; here every manifest's picture is in the program directory and passes the check, and a
// second build of a picture of each kind (included parts, pixel art, dithering, units, the
// screensavers') gives the same bytes as the content build's.
TEST(ArtDefaultContentTest, BuildsToTheSameCheckedBytesAsTheContentBuild) {
    // Every shipped manifest must parse and its picture in the program directory must pass the
    // check.
    std::set<std::string> outputs;
    for (const std::string& path : ListArtManifests(kDataDir)) {
        std::string text;
        ASSERT_TRUE(ReadTextFile(path, text)) << path;
        ArtManifest m;
        std::vector<std::string> problems;
        ASSERT_TRUE(ParseArtManifest(path, text, kDataDir + "/art/manifests", m, problems))
            << Joined(problems);
        outputs.insert(m.output);
        const ArtCheck check = CheckArtFile(std::string(ZV_PROGRAM_DIR) + "/" + m.output, kDataDir);
        EXPECT_TRUE(check.ok) << m.output << Joined(check.problems);
    }
    // The set drops duplicates, so an equal count means no two manifests write the same file.
    EXPECT_EQ(outputs.size(), ListArtManifests(kDataDir).size());

    // A second throwaway tree for the sample build, named by the run's seed.
    const fs::path root =
        fs::temp_directory_path() /
        ("zv-art-default-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    const fs::path data = root / "data";
    const fs::path program = root / "program";
    fs::create_directories(data / "art/manifests/unit");
    fs::create_directories(data / "art/manifests/saver");
    fs::create_directories(program);
    const fs::path art = fs::path(kDataDir) / "art";
    // The drawings, pixel pictures and palettes are linked rather than copied, so the sample build
    // reads the real sources.
    for (const char* shared : {"svg", "px", "palettes"})
        fs::create_directory_symlink(art / shared, data / "art" / shared);
    // Include files (.inc) are linked as well, since the sample manifests may include them.
    for (const auto& entry : fs::directory_iterator(art / "manifests"))
        if (entry.path().extension() == ".inc")
            fs::create_symlink(entry.path(), data / "art/manifests" / entry.path().filename());
    // One manifest of each kind, as the comment above the test lists.
    const char* const sample[] = {"HEX4DT.txt", "Zanki.txt", "fback01a.txt", "unit/unit001.txt",
                                  "saver/BRKTITLE.txt"};
    for (const char* manifest : sample)
        fs::create_symlink(art / "manifests" / manifest, data / "art/manifests" / manifest);
    const ArtReport report = BuildArt(data.string(), program.string());
    ASSERT_TRUE(report.ok) << Joined(report.problems);
    std::size_t files = 0;
    // Every file the sample build writes must equal the program directory's copy byte for byte.
    for (const auto& entry : fs::recursive_directory_iterator(program)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path rel = fs::relative(entry.path(), program);
        const auto built = core::ReadWholeFile((fs::path(ZV_PROGRAM_DIR) / rel).string());
        ASSERT_TRUE(built) << rel << " is missing from the program directory";
        EXPECT_EQ(*core::ReadWholeFile(entry.path().string()), *built) << rel;
    }
    // The build writes only the sample's five pictures, and reports each one it wrote.
    EXPECT_EQ(files, std::size(sample));
    EXPECT_EQ(report.written.size(), files);
    fs::remove_all(root);
}

}  // namespace
}  // namespace zv::zvdata::art

namespace zv::zvdata::art {
namespace {

// Full-screen pictures are dithered: a gentle gradient between palette colours comes out as a
// mix whose column averages follow the gradient, where the nearest-colour rule gives bands.
TEST_F(ArtFixture, DitheredPicturesFollowGradientsInsteadOfBanding) {
    // A 128x16 left-to-right gradient from #203040 to #405878. Red rises by 0x20, green by 0x28
    // and blue by 0x38 across the width, the figures the error measure below uses.
    WriteText(root_ / "data/art/svg/ramp.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='128' height='16' viewBox='0 0 128 16'>"
              "<defs><linearGradient id='g'><stop offset='0' stop-color='#203040'/>"
              "<stop offset='1' stop-color='#405878'/></linearGradient></defs>"
              "<rect width='128' height='16' fill='url(#g)'/></svg>");
    const ArtPalette palette = GamePalette();
    // Renders the same manifest with and without the dither line, against the real game palette so
    // that the gradient falls between palette colours.
    auto render = [&](bool dither) {
        ArtManifest m;
        std::vector<std::string> problems;
        EXPECT_TRUE(ParseArtManifest("t.txt",
                                     std::string("file a.bmp\nsize 128 16\ngrid 128 16\npalette game\n") +
                                         (dither ? "dither\n" : "") + "cell 0 0 svg/ramp.svg\n",
                                     "", m, problems))
            << Joined(problems);
        ArtRenderer renderer(dataDir_ + "/art");
        IndexedPicture pic;
        EXPECT_TRUE(renderer.Render(m, palette, pic, problems)) << Joined(problems);
        return pic;
    };
    // For each column, the mean colour of its 16 pixels is compared with the gradient's true value
    // at the column's centre. The sum of the red, green and blue gaps is averaged over the 128
    // columns.
    auto error = [&](const IndexedPicture& pic) {
        double sum = 0;
        for (int x = 0; x < 128; ++x) {
            double r = 0, g = 0, b = 0;
            for (int y = 0; y < 16; ++y) {
                const Rgb c = palette.colours[pic.pixels[std::size_t(y) * 128 + x]];
                r += c.r, g += c.g, b += c.b;
            }
            // Column 0's centre is at t = 0.5/128, and column 127's at 127.5/128.
            const double t = (x + 0.5) / 128.0;
            sum += std::abs(r / 16 - (0x20 + t * 0x20)) + std::abs(g / 16 - (0x30 + t * 0x28)) +
                   std::abs(b / 16 - (0x40 + t * 0x38));
        }
        return sum / 128;
    };
    const IndexedPicture plain = render(false), dithered = render(true);
    // Dithering must more than halve the mean error of the nearest-colour picture.
    EXPECT_LT(error(dithered), error(plain) / 2) << error(dithered) << " vs " << error(plain);
    // A second dithered render must give the same pixels, so dithering holds no random state.
    EXPECT_EQ(render(true).pixels, dithered.pixels) << "the same bytes on every run";
}

// trim: a small figure on a wide page fills the box with its own inked part, its shape kept
// and centred, also mirrored; without it the whole page is fitted and the figure stays small.
// grow: its mask a pixel larger.
TEST_F(ArtFixture, TrimFitsTheInkedPartOfTheDrawingIntoTheBox) {
    // A 120x48 page whose only ink is a 30x10 rectangle at (20,30).
    WriteText(root_ / "data/art/svg/speck.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='48' viewBox='0 0 120 48'>"
              "<rect x='20' y='30' width='30' height='10' fill='#ffffff'/></svg>");
    struct Ink {
        int left, top, right, bottom;
    };
    auto inked = [&](const std::string& options) {
        ArtManifest m;
        std::vector<std::string> problems;
        EXPECT_TRUE(ParseArtManifest("t.txt",
                                     "file a.bmp\nsize 64 24\ngrid 64 24\npalette game\n"
                                     "cell 0 0 svg/speck.svg box=2,2,60,20 silhouette=#ffffff " +
                                         options + "\n",
                                     "", m, problems))
            << Joined(problems);
        ArtRenderer renderer(dataDir_ + "/art");
        IndexedPicture pic;
        EXPECT_TRUE(renderer.Render(m, Palette(), pic, problems)) << Joined(problems);
        // The bounds start inverted, so the first inked pixel sets all four. A picture with no ink
        // keeps right and bottom at -1.
        Ink r{64, 24, -1, -1};
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 64; ++x)
                if (pic.pixels[std::size_t(y) * 64 + x]) {
                    r.left = std::min(r.left, x), r.right = std::max(r.right, x + 1);
                    r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    };
    const Ink whole = inked("");
    // Fitted whole, the page takes scale min(60/120, 20/48) = 0.4166…, so the 30-pixel rectangle
    // comes out about 12.5 pixels wide.
    EXPECT_LE(whole.right - whole.left, 13) << "the page, 2.5 times as wide, fitted whole";
    for (const char* options : {"trim", "trim flip"}) {
        const Ink r = inked(options);
        // Trimmed, the 30x10 ink scales by 2 to exactly 60x20, so it fills the box from (2,2) to
        // (62,22), flipped or not.
        EXPECT_EQ(r.left, 2) << options;
        EXPECT_EQ(r.right, 62) << options;
        EXPECT_EQ(r.bottom - r.top, 20) << options;
        EXPECT_EQ(r.top, 2) << options;
    }
    // A mask drawn with the same box and grow=1 is the figure one pixel larger all round.
    const Ink grown = inked("trim grow=1");
    EXPECT_EQ(grown.left, 1);
    EXPECT_EQ(grown.right, 63);
    EXPECT_EQ(grown.top, 1);
    EXPECT_EQ(grown.bottom, 23);
    ArtManifest m;
    std::vector<std::string> problems;
    // grow without silhouette is refused by the parser.
    EXPECT_FALSE(ParseArtManifest("t.txt",
                                  "file a.bmp\nsize 64 24\ngrid 64 24\npalette game\n"
                                  "cell 0 0 svg/speck.svg grow=1\n",
                                  "", m, problems));
    EXPECT_NE(Joined(problems).find("grow is for silhouettes only"), std::string::npos);
}

// A caption is drawn in the game's gothic face as the game draws text into its 8-bit pictures
// (the same whole pixels, in the palette entry nearest its colour), over the cells, blanks
// inside its words kept; a caption past the picture's edge is refused.
TEST_F(ArtFixture, TextLinesAreDrawnAsTheGameDrawsTextOverTheCells) {
    const std::string head = "file a.bmp\nsize 96 16\ngrid 96 16\npalette game\ncell 0 0 svg/half.svg\n";
    ArtManifest m;
    std::vector<std::string> problems;
    // The trailing comment and the blanks before it are dropped, while the single blank between
    // the words is kept.
    ASSERT_TRUE(ParseArtManifest("t.txt", head + "text 3 2 12 #fefefe 兵器 ECM  # a comment\n", "", m,
                                 problems))
        << Joined(problems);
    ASSERT_EQ(m.texts.size(), 1u);
    EXPECT_EQ(m.texts[0].utf8, "兵器 ECM");
    const ArtPalette palette = Palette();
    ArtRenderer renderer(dataDir_ + "/art");
    IndexedPicture pic;
    ASSERT_TRUE(renderer.Render(m, palette, pic, problems)) << Joined(problems);

    // The game's own drawing of the line on a blank picture of the same palette.
    std::vector<std::uint8_t> game(96 * 16, 0);
    // The game's canvas takes blue, green, red quads for entries 0 to 254. Entry 255 is left out,
    // as the manifest's colour maps to 254.
    std::vector<ui::RgbQuad> quads(255);
    for (int i = 0; i < 255; ++i) quads[std::size_t(i)] = {palette.colours[i].b, palette.colours[i].g, palette.colours[i].r, 0};
    ui::IndexedSurface surface{game.data(), 96, 16, 96, false, quads.data(), 255};
    ui::Canvas canvas(surface);
    ui::FontSpec spec;
    spec.height = -12;
    spec.pitchAndFamily = ui::FIXED_PITCH | ui::FF_MODERN;
    spec.faceName = "ＭＳ ゴシック";
    canvas.SelectFont(ui::Font(spec));
    canvas.SetBkMode(ui::TRANSPARENT);
    canvas.SetTextColor(ui::Rgb(254, 254, 254));
    canvas.TextOut(3, 2, "兵器 ECM", ui::TextEncoding::Utf8);
    // Every pixel the game inks must be 254 in the rendered picture, and no pixel it leaves blank
    // may be 254.
    int inked = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 96; ++x) {
            const std::uint8_t drawn = pic.pixels[std::size_t(y) * 96 + x];
            if (game[std::size_t(y) * 96 + x] != 0) {
                ++inked;
                EXPECT_EQ(drawn, 254) << x << "," << y;
            } else {
                EXPECT_NE(drawn, 254) << x << "," << y << ": ink where the game draws none";
            }
        }
    }
    // At least 40 inked pixels, so a caption that came out empty cannot pass the comparison.
    EXPECT_GT(inked, 40);
    // (41,15) is below the caption; a non-key value there shows the cell was not wiped.
    EXPECT_NE(pic.pixels[15 * 96 + 41], 0) << "the cell under the caption is still drawn";

    ArtManifest wide;
    // The same caption placed at x 80, in a 96-wide picture, must be refused when rendered, not
    // when parsed.
    ASSERT_TRUE(ParseArtManifest("t.txt", head + "text 80 2 12 #fefefe 兵器名\n", "", wide, problems));
    EXPECT_FALSE(renderer.Render(wide, palette, pic, problems));
    EXPECT_NE(Joined(problems).find("t.txt:6: text '兵器名' runs past the file's 96x16 pixels"),
              std::string::npos)
        << Joined(problems);
}

// dither on a 64x32 picture is refused as not full-screen. silhouette takes either key or a
// #rrggbb colour, and a colour name such as white is refused.
TEST(ArtManifestTest, DitherIsForWholePicturesAndSilhouettesMayTakeTheKey) {
    ArtManifest m;
    std::vector<std::string> problems;
    EXPECT_FALSE(ParseArtManifest("t.txt",
                                  "file a.bmp\nsize 64 32\ngrid 32 32\npalette game\ndither\n"
                                  "cell 0 0 svg/x.svg\n",
                                  "", m, problems));
    // The dither fault is the only problem reported for that manifest.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("full-screen"), std::string::npos);
    problems.clear();
    ArtManifest s;
    ASSERT_TRUE(ParseArtManifest("t.txt",
                                 "file a.bmp\nsize 32 32\ngrid 32 32\npalette game\n"
                                 "cell 0 0 svg/x.svg silhouette=key\n"
                                 "cell 0 0 svg/x.svg silhouette=#ffffff\n",
                                 "", s, problems))
        << Joined(problems);
    // silhouette=key sets a flag of its own rather than a colour.
    EXPECT_TRUE(s.cells[0].silhouetteKey);
    EXPECT_EQ(s.cells[1].silhouette, (Rgb{255, 255, 255}));
    problems.clear();
    EXPECT_FALSE(ParseArtManifest("t.txt",
                                  "file a.bmp\nsize 32 32\ngrid 32 32\npalette game\n"
                                  "cell 0 0 svg/x.svg silhouette=white\n",
                                  "", s, problems));
}

}  // namespace
}  // namespace zv::zvdata::art
