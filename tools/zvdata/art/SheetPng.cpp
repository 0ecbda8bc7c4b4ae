/*
 * Turns one of the game's 8-bit palette BMP sheets into an enlarged PNG for viewing. The BMP is
 * read, and each palette index is painted as a block of scale by scale pixels on a cairo RGB24
 * surface. When a cell size is known, a translucent grid marks the cells. The encoded PNG is then
 * written in a single call. Any failure returns false with a reason in error.
 */
#include "tools/zvdata/art/SheetPng.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/core/Files.h"
#include "tools/zvdata/art/BmpImage.h"
#include "tools/zvdata/art/GameBitmapLayouts.h"

namespace zv::zvdata::art {

bool WriteSheetPng(const std::string& bmpPath, const std::string& pngPath,
                   const SheetOptions& options, std::string& error) {
    BmpImage image;
    if (!ReadBmpImage(bmpPath, image, error)) {
        error = bmpPath + ": " + error;
        return false;
    }
    // A zero cell width in the options asks for the game's own layout of the file; non-zero
    // options are used as they stand.
    int cellW = options.cellW, cellH = options.cellH;
    if (cellW == 0) {
        const std::filesystem::path p(bmpPath);
        std::string name = p.filename().string();
        // FindBitmapLayout keys unit sheets as unit/unitNNN.bmp, so a file whose folder is named
        // unit is looked up with that prefix.
        if (p.parent_path().filename() == "unit") name = "unit/" + name;
        if (const auto layout = FindBitmapLayout(name)) {
            // Zero cells come from the unit pattern and mean two facings side by side: a 64x32
            // unit sheet gets cells of 32x32.
            cellW = layout->cellW ? layout->cellW : image.width / 2;
            cellH = layout->cellH ? layout->cellH : image.height;
        }
    }
    // Grids finer than 8 pixels are not worth drawing.
    if (cellW < 8 || cellH < 8) cellW = cellH = 0;
    int scale = options.scale;
    // With no scale given, the picture is enlarged toward 1024 pixels wide. A width of 128 gives
    // 8, 672 gives 1, 16 gives 64 clamped to 8, and 2048 gives 0 raised to 1. std::max keeps a
    // zero width from dividing by zero.
    if (scale <= 0) scale = std::clamp(1024 / std::max(image.width, 1), 1, 8);
    const int w = image.width * scale, h = image.height * scale;
    // cairo reports a failed allocation as an error surface rather than null, and that surface
    // still has to be destroyed.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = "the picture is too large to show";
        return false;
    }
    // cairo needs a flush before its pixel data is written directly, and mark_dirty afterwards,
    // before it draws on the surface again.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // The stride can be wider than w * 4, so each row starts at its own offset.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t index =
                image.pixels[std::size_t(y / scale) * image.width + x / scale];
            std::uint32_t v;
            if (index == 0) {
                // Index 0, the key, is shown as a checkerboard of 4-pixel squares of the enlarged
                // picture, so it cannot be mistaken for a black colour.
                v = ((x / 4 + y / 4) % 2) ? 0x5a5a66u : 0x46464fu;
            } else if (index < image.colours.size()) {
                const Rgb c = image.colours[index];
                v = (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
            } else {
                // An index past the file's palette shows as magenta.
                v = 0xff00ffu;
            }
            row[x] = v;
        }
    }
    cairo_surface_mark_dirty(surface);
    // The grid is left out at scale 1 and whenever the cell size was dropped as finer than 8
    // pixels.
    if (cellW > 0 && scale >= 2) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 1.0, 0.85, 0.2, 0.55);
        cairo_set_line_width(cr, 1.0);
        for (int x = cellW; x < image.width; x += cellW) {
            // The half-pixel offset centres the 1-wide stroke on one column of pixels instead of
            // spreading it over two.
            cairo_move_to(cr, x * scale + 0.5, 0);
            cairo_line_to(cr, x * scale + 0.5, h);
        }
        for (int y = cellH; y < image.height; y += cellH) {
            cairo_move_to(cr, 0, y * scale + 0.5);
            cairo_line_to(cr, w, y * scale + 0.5);
        }
        cairo_stroke(cr);
        cairo_destroy(cr);
    }
    // Encoded in memory, then written whole through the project's atomic writer.
    std::vector<unsigned char> png;
    // A capture-free lambda converts to cairo's plain function pointer; cairo calls it once for
    // each chunk of PNG bytes it produces.
    const auto append = [](void* closure, const unsigned char* bytes, unsigned int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), bytes, bytes + length);
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &png);
    // The surface is destroyed before the status is tested, so both outcomes free it.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = pngPath + ": the picture cannot be made into a PNG";
        return false;
    }
    if (!core::WriteFileAtomically(pngPath, png.data(), png.size())) {
        // errno still holds the cause left by the failed write.
        error = core::CannotWriteText(pngPath, errno);
        return false;
    }
    return true;
}

}  // namespace zv::zvdata::art
