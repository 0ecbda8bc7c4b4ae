// Framework primitives against the standard library's nearest equivalents.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "framework/BmpWriter.h"
#include "framework/RandomStreams.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Surface.h"

namespace {

// Same seed as the minstd reference below. DoNotOptimize keeps each draw from being discarded as
// unused.
void RandomGameStream(benchmark::State& state) {
    zv::fw::RandomStreams streams;
    streams.SeedRandom1(12345);
    for (auto _ : state) {
        benchmark::DoNotOptimize(streams.NextRandom1());
    }
}
BENCHMARK(RandomGameStream);

// Reference: the standard library's minimal-standard LCG.
void RandomReferenceMinstd(benchmark::State& state) {
    std::minstd_rand engine(12345);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine());
    }
}
BENCHMARK(RandomReferenceMinstd);

// 64 copies of a phrase that mixes Japanese characters, digits, ASCII letters and spaces, so each
// conversion passes between multi-byte and single-byte runs.
std::string MixedText() {
    std::string text;
    for (int i = 0; i < 64; ++i) text += "第3歩兵連隊 tank-42 ";
    return text;
}

void SjisRoundTrip(benchmark::State& state) {
    const std::string utf8 = MixedText();
    for (auto _ : state) {
        std::string sjis = zv::core::Utf8ToSjis(utf8);
        benchmark::DoNotOptimize(zv::core::SjisToUtf8(sjis));
    }
    // Bytes are counted as UTF-8 input per round trip, so the throughput compares directly with
    // the plain copy below.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8.size());
}
BENCHMARK(SjisRoundTrip);

// Reference: a plain byte copy of the same text, the floor any conversion sits on.
void SjisReferenceCopy(benchmark::State& state) {
    const std::string utf8 = MixedText();
    for (auto _ : state) {
        // The copy allocates each time, as the conversion's output string does.
        std::string copy = utf8;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8.size());
}
BENCHMARK(SjisReferenceCopy);

// A full-screen picture of the few dozen colours a game picture holds, written as an 8-bit
// palette DIB of the full palette.
struct PalettePicture {
    // Red is x / 40 * 16 (16 bands, 0..240), green is y / 40 * 20 (12 bands, 0..220) and blue is
    // fixed at 90, so the picture holds 192 distinct colours.
    zv::ui::Surface32Buffer buffer{640, 480};
    zv::ui::LogicalPalette palette;
    PalettePicture() {
        palette.entries.resize(256);
        // Entry i is (i*7, i*13, i*29) cut to 8 bits. For example, entry 10 is (70, 130, 34),
        // since 290 mod 256 = 34.
        for (int i = 0; i < 256; ++i)
            palette.entries[std::size_t(i)] = {std::uint8_t(i * 7), std::uint8_t(i * 13),
                                               std::uint8_t(i * 29), 0};
        const zv::ui::Surface32 view = buffer.View();
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                view.Row(y)[x] = zv::ui::ToPixel32(
                    zv::ui::Rgb(std::uint8_t(x / 40 * 16), std::uint8_t(y / 40 * 20), 90));
    }
};

void PaletteDibOfAPicture(benchmark::State& state) {
    const PalettePicture picture;
    // The surface is copied before the loop, so only the conversion is timed.
    zv::ui::Surface32Buffer copy = picture.buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::fw::BitmapToPaletteDib(copy.View(), 8, &picture.palette));
    }
}
BENCHMARK(PaletteDibOfAPicture);

// Reference: every pixel searched in the whole palette.
void PaletteDibReferenceSearchEveryPixel(benchmark::State& state) {
    const PalettePicture picture;
    zv::ui::Surface32Buffer copy = picture.buffer;
    // The entries are turned into RgbQuad order (blue, green, red) once, as IndexMapper does,
    // leaving only the per-pixel search in the loop.
    std::vector<zv::ui::RgbQuad> shown;
    for (const zv::ui::PaletteEntry& e : picture.palette.entries)
        shown.push_back({e.blue, e.green, e.red, 0});
    std::vector<std::uint8_t> indices(std::size_t(640) * 480);
    for (auto _ : state) {
        const zv::ui::Surface32 view = copy.View();
        std::size_t i = 0;
        // Every pixel searches all 256 entries with no cache. The & 0xFFFFFF keeps only the colour
        // bits, as IndexMapper::Map does.
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                indices[i++] = zv::ui::NearestPaletteIndex(
                    shown.data(), 256, zv::ui::FromPixel32(view.Row(y)[x]) & 0xFFFFFF);
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(PaletteDibReferenceSearchEveryPixel);

}  // namespace
