/*
 * Builds the game's 8-bit pictures from the art manifests in data/art and checks them against what
 * the game reads. BuildArt first makes the program's picture folders. Then, for each manifest in
 * sorted path order, it checks the output name, size, grid and palette against the game's bitmap
 * layout, renders the picture, writes it as a BMP, reads it back and runs CheckArtFile on it.
 * Palettes are loaded once per name, and each output file may come from one manifest only.
 * Manifest faults are collected while the next manifest is tried; a folder that cannot be made, a
 * palette that cannot be loaded or a failed file write ends the build early.
 */
#include "tools/zvdata/art/ArtBuild.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "framework/BmpWriter.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "tools/zvdata/art/ArtManifest.h"
#include "tools/zvdata/art/ArtPalette.h"
#include "tools/zvdata/art/ArtRender.h"
#include "tools/zvdata/art/BmpImage.h"
#include "tools/zvdata/art/GameBitmapLayouts.h"

namespace zv::zvdata::art {

namespace {

constexpr const char* kGamePalette = "game";

bool LoadPalette(const std::string& dataDir, const std::string& name, ArtPalette& palette,
                 std::vector<std::string>& problems) {
    // Palettes live in data/art/palettes/<name>.pal. A read failure is reported here; a parse
    // failure is reported by ParseArtPalette.
    const std::string path = dataDir + "/art/palettes/" + name + ".pal";
    std::string text;
    if (!ReadTextFile(path, text)) {
        problems.push_back(path + ": cannot be read");
        return false;
    }
    palette.name = name;
    return ParseArtPalette(path, text, palette, problems);
}

// A layout with cells reports the grid, e.g. 640x480 in 32x32 cells gives "20x15 cells of 32x32".
// A layout without cells is two facings side by side, e.g. 96x48 gives "two facings of 48x48".
std::string Describe(const std::string& name, int w, int h, const BitmapLayout& layout) {
    std::string s =
        name + ": " + std::to_string(w) + "x" + std::to_string(h) + " 8-bit, game palette";
    if (layout.cellW)
        s += ", " + std::to_string(w / layout.cellW) + "x" + std::to_string(h / layout.cellH) +
             " cells of " + std::to_string(layout.cellW) + "x" + std::to_string(layout.cellH);
    else
        s += ", two facings of " + std::to_string(w / 2) + "x" + std::to_string(h);
    return s;
}

// The name below the program directory of a file path: unit and opening pictures keep their
// folder.
std::string ProgramName(const std::string& path) {
    // Only the listed folders keep their name: ".../Zv6open/x.bmp" gives "Zv6open/x.bmp", while a
    // file in any other folder gives just "x.bmp".
    const std::filesystem::path p(path);
    const std::string file = p.filename().string();
    const std::string folder = p.parent_path().filename().string();
    if (folder == "unit" || folder == "Zv6open" || folder == "tyo" || folder == "ZvsaverData" ||
        folder == "ZvdemosaverData" || folder == "Zvscenes" || folder == "fight")
        return folder + "/" + file;
    return file;
}

// False with a message naming the path; `writeFailed` tells a failed write from a picture that
// cannot be made.
bool WriteIndexed(const std::string& path, const IndexedPicture& pic, const ArtPalette& palette,
                  std::string& error, bool* writeFailed) {
    // The DIB's colour table and the logical palette are filled from the same 256 palette entries,
    // with the last byte of each logical entry left 0.
    std::vector<ui::RgbQuad> table(256);
    ui::LogicalPalette logical;
    for (int i = 0; i < 256; ++i) {
        const Rgb c = palette.colours[i];
        table[i].red = c.r;
        table[i].green = c.g;
        table[i].blue = c.b;
        logical.entries.push_back(ui::PaletteEntry{c.r, c.g, c.b, 0});
    }
    // The surface points into this local copy, which stays alive until the DIB has been made.
    std::vector<std::uint8_t> pixels = pic.pixels;
    ui::IndexedSurface surface;
    surface.pixels = pixels.data();
    surface.width = pic.width;
    surface.height = pic.height;
    // The surface describes the picture as top-down rows of exactly width bytes.
    surface.stride = pic.width;
    surface.bottomUp = false;
    surface.palette = table.data();
    surface.paletteSize = 256;
    const auto dib = fw::BitmapToPaletteDib(surface, 8, &logical);
    // These two failures concern a picture that cannot be encoded and leave writeFailed alone;
    // only a failed disk write sets it.
    if (!dib) return error = path + ": the picture cannot be made into a DIB", false;
    const auto bytes = fw::MakeBmpFileBytes(*dib);
    if (!bytes) return error = path + ": the DIB cannot be made into a file", false;
    if (!core::WriteFileAtomically(path, bytes->data(), bytes->size())) {
        error = core::CannotWriteText(path, errno);
        *writeFailed = true;
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> ListArtManifests(const std::string& dataDir) {
    std::vector<std::string> out;
    // Manifests come from the main folder and its unit and saver subfolders; any folder that does
    // not exist is skipped.
    for (const char* folder : {"/art/manifests", "/art/manifests/unit", "/art/manifests/saver"}) {
        const std::string dir = dataDir + folder;
        if (!core::DirectoryExists(dir)) continue;
        for (const std::string& name : core::ListDirectory(dir, "*.txt"))
            out.push_back(dir + "/" + name);
    }
    // Sorting fixes the build order, and with it which of two manifests for the same output is
    // accepted first, whatever order the directory listing gives.
    std::sort(out.begin(), out.end());
    return out;
}

ArtReport BuildArt(const std::string& dataDir, const std::string& programDir) {
    ArtReport report;
    std::map<std::string, ArtPalette> palettes;
    std::map<std::string, std::string> outputs;  // output -> manifest
    ArtRenderer renderer(dataDir + "/art");
    const std::string includeDir = dataDir + "/art/manifests";
    // Every subfolder a picture may be written into is made before any manifest is read; failing
    // to make one stops the build before any picture is written.
    for (const char* folder : {"/unit", "/Zv6open", "/tyo", "/ZvsaverData", "/ZvdemosaverData", "/Zvscenes", "/fight"}) {
        std::string why;
        if (!core::MakeFolders(programDir + folder, &why)) {
            report.problems.push_back("cannot create the folder " +
                                      core::ShownPath(programDir + folder) + ": " + why);
            report.ok = false;
            report.stopped = true;
            return report;
        }
    }
    for (const std::string& path : ListArtManifests(dataDir)) {
        std::string text;
        ArtManifest m;
        if (!ReadTextFile(path, text)) {
            report.problems.push_back(path + ": cannot be read");
            continue;
        }
        if (!ParseArtManifest(path, text, includeDir, m, report.problems)) continue;
        // The output name decides the layout; a layout with width 0 only fixes the two-cell shape,
        // not the size.
        const auto layout = FindBitmapLayout(m.output);
        if (!layout) {
            report.problems.push_back(path + ": the game reads no file named " + m.output);
            continue;
        }
        // A fixed layout needs the exact size and cell grid; e.g. a manifest drawing 640x480 where
        // the layout says 320x240 is refused before rendering.
        if (layout->width && (m.width != layout->width || m.height != layout->height ||
                              m.cellW != layout->cellW || m.cellH != layout->cellH)) {
            report.problems.push_back(
                path + ": " + m.output + " must be " + std::to_string(layout->width) + "x" +
                std::to_string(layout->height) + " in cells of " + std::to_string(layout->cellW) +
                "x" + std::to_string(layout->cellH));
            continue;
        }
        // A free-size picture must be two equal cells side by side, e.g. a 96x48 picture needs
        // grid 48x48.
        if (!layout->width && (m.width % 2 != 0 || m.cellW * 2 != m.width || m.cellH != m.height)) {
            report.problems.push_back(path +
                                      ": a unit picture is two cells side by side (grid W/2 H)");
            continue;
        }
        if (m.palette != kGamePalette) {
            report.problems.push_back(path +
                                      ": every picture uses the game palette ('palette game')");
            continue;
        }
        // The first manifest to claim an output keeps it; a later one is reported together with
        // the path of the manifest that claimed it.
        const auto [it, fresh] = outputs.emplace(m.output, path);
        if (!fresh) {
            report.problems.push_back(path + ": " + m.output + " is already made by " + it->second);
            continue;
        }
        // Only the game palette can reach this point, so it is loaded once; a palette that fails
        // to load ends the build.
        auto pal = palettes.find(m.palette);
        if (pal == palettes.end()) {
            ArtPalette p;
            if (!LoadPalette(dataDir, m.palette, p, report.problems)) {
                report.ok = false;
                return report;
            }
            pal = palettes.emplace(m.palette, p).first;
        }
        IndexedPicture pic;
        // Render adds its own problems when it fails, and the manifest is skipped.
        if (!renderer.Render(m, pal->second, pic, report.problems)) continue;
        const std::string outPath = programDir + "/" + m.output;
        std::string error;
        bool writeFailed = false;
        // A picture that cannot be encoded skips only this manifest; a failed disk write stops the
        // whole build.
        if (!WriteIndexed(outPath, pic, pal->second, error, &writeFailed)) {
            report.problems.push_back(error);
            if (writeFailed) {
                report.ok = false;
                report.stopped = true;
                return report;
            }
            continue;
        }
        // What was written must read back to the same indices.
        BmpImage back;
        // Only the pixel indices are compared here; the size and the colour table are left to
        // CheckArtFile.
        if (!ReadBmpImage(outPath, back, error) || back.pixels != pic.pixels) {
            report.problems.push_back(outPath + ": does not read back as drawn " + error);
            continue;
        }
        // The written file goes through the same check as any existing picture, and that check
        // supplies the summary line.
        const ArtCheck check = CheckArtFile(outPath, dataDir);
        if (!check.ok) {
            report.problems.insert(report.problems.end(), check.problems.begin(),
                                   check.problems.end());
            continue;
        }
        report.written.push_back(check.summary);
    }
    // ok is true only when no manifest reported anything, not merely when every write succeeded.
    report.ok = report.problems.empty();
    return report;
}

// The name below the program directory selects the layout, so a file passes only where the game
// reads it under that name.
ArtCheck CheckArtFile(const std::string& path, const std::string& dataDir) {
    ArtCheck check;
    const std::string name = ProgramName(path);
    const auto layout = FindBitmapLayout(name);
    if (!layout) {
        check.problems.push_back(path + ": the game reads no picture named " + name);
        return check;
    }
    BmpImage image;
    std::string error;
    if (!ReadBmpImage(path, image, error)) {
        check.problems.push_back(path + ": " + error);
        return check;
    }
    // Size is compared only for fixed layouts; pictures without a fixed size are checked for an
    // even width below.
    if (layout->width && (image.width != layout->width || image.height != layout->height))
        check.problems.push_back(path + ": " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + ", the game reads it as " +
                                 std::to_string(layout->width) + "x" +
                                 std::to_string(layout->height));
    // Bytes after the last pixel row belong to no picture; the header's size field may hide them.
    if (image.fileBytes > image.pictureBytes)
        check.problems.push_back(path + ": the file is longer than its header promises (" +
                                 std::to_string(image.fileBytes) + " bytes, the picture ends at " +
                                 std::to_string(image.pictureBytes) + ")");
    if (!layout->width && image.width % 2 != 0)
        check.problems.push_back(path + ": a unit picture must have an even width (two facings)");
    ArtPalette palette;
    std::vector<std::string> problems;
    // The game palette is loaded afresh for every check, apart from BuildArt's cache, so this
    // function also works on its own.
    if (!LoadPalette(dataDir, kGamePalette, palette, problems)) {
        check.problems.insert(check.problems.end(), problems.begin(), problems.end());
        return check;
    }
    // Only the first differing colour is reported: a file whose entry 5 differs gets one message
    // for colour 5, even if later entries differ too.
    if (image.colours.size() != 256) {
        check.problems.push_back(path + ": " + std::to_string(image.colours.size()) +
                                 " colours, not 256");
    } else {
        for (int i = 0; i < 256; ++i) {
            if (!(image.colours[i] == palette.colours[i])) {
                check.problems.push_back(path + ": colour " + std::to_string(i) + " is " +
                                         FormatRgb(image.colours[i]) + ", the game palette has " +
                                         FormatRgb(palette.colours[i]));
                break;
            }
        }
    }
    // The summary is filled only for a file that passes.
    check.ok = check.problems.empty();
    if (check.ok) check.summary = Describe(name, image.width, image.height, *layout);
    return check;
}

}  // namespace zv::zvdata::art
