#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/MidiSynth.h"
#include "platform/audio/SoundFont.h"
#include "platform/audio/testing/MidiFileBuilder.h"
#include "platform/core/OutOfMemory.h"
#include "platform/core/Sanitizers.h"
#include "platform/core/tests/MemoryShortage.h"

namespace zv::audio {
namespace {

constexpr int kRate = 22050;

class MidiSynthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zv_midi_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // Two short notes: about 0.4 s of music.
        WriteFile("tune.mid", testing::BuildMidiFile({{60, 0, 180}, {67, 200, 180}}));
        std::string error;
        synth = MidiSynth::Create(kRate, FindSoundFont(), &error);
        ASSERT_TRUE(synth) << error;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string Path(const std::string& name) { return (dir / name).string(); }

    // Renders until the end callback has fired `ends` times or `seconds` have passed; returns
    // the peak absolute sample.
    int RenderFor(double seconds, std::atomic<int>* ends = nullptr, int untilEnds = 0) {
        std::vector<int16_t> buf(512 * 2);
        int peak = 0;
        for (int done = 0; done < int(seconds * kRate); done += 512) {
            synth->Render(buf.data(), 512);
            for (int16_t s : buf) peak = std::max(peak, std::abs(int(s)));
            if (ends && untilEnds && ends->load() >= untilEnds) break;
        }
        return peak;
    }

    std::filesystem::path dir;
    std::unique_ptr<MidiSynth> synth;
};

TEST_F(MidiSynthTest, RendersNonSilentMusicAndReportsTheEndOnce) {
    std::string error;
    ASSERT_TRUE(synth->Load(Path("tune.mid"), &error)) << error;
    std::atomic<int> ends{0};
    synth->SetEndCallback([&] { ++ends; });
    EXPECT_EQ(RenderFor(0.2), 0) << "silent until played";
    synth->Play();
    EXPECT_TRUE(synth->IsPlaying());
    EXPECT_GT(RenderFor(3.0, &ends, 1), 1000);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_FALSE(synth->IsPlaying());
    RenderFor(0.5);
    EXPECT_EQ(ends.load(), 1);
    synth->Play();  // a finished piece needs a rewind
    EXPECT_FALSE(synth->IsPlaying());
}

TEST_F(MidiSynthTest, RewindStartsThePieceAgain) {
    ASSERT_TRUE(synth->Load(Path("tune.mid"), nullptr));
    std::atomic<int> ends{0};
    synth->SetEndCallback([&] { ++ends; });
    synth->Play();
    RenderFor(3.0, &ends, 1);
    ASSERT_EQ(ends.load(), 1);
    RenderFor(1.0);  // let the last note fade
    synth->Rewind();
    EXPECT_FALSE(synth->IsPlaying()) << "a rewind keeps a stopped piece stopped";
    synth->Play();
    EXPECT_GT(RenderFor(3.0, &ends, 2), 1000);
    EXPECT_EQ(ends.load(), 2);

    // Rewinding while playing restarts at once; stopping cuts the sound.
    synth->Rewind();
    synth->Play();
    RenderFor(0.1);
    synth->Stop();
    EXPECT_LT(RenderFor(0.3), 300) << "only the reverberation's tail is left";
    EXPECT_EQ(ends.load(), 2) << "a stop is no end";
}

TEST_F(MidiSynthTest, RefusesFilesThatAreNotMidi) {
    std::string error;
    EXPECT_FALSE(synth->Load(Path("missing.mid"), &error));
    EXPECT_FALSE(error.empty());
    WriteFile("noise.mid", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_FALSE(synth->Load(Path("noise.mid"), &error));
    EXPECT_FALSE(synth->HasPiece());
    synth->Play();
    EXPECT_FALSE(synth->IsPlaying());
    EXPECT_EQ(RenderFor(0.2), 0);
}

TEST_F(MidiSynthTest, RefusesMalformedStructureBeforeThePlayerSeesIt) {
    const std::vector<uint8_t> good = testing::BuildMidiFile({{60, 0, 180}});
    auto changed = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    const std::vector<uint8_t> eot = {0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        // The player's reader spun forever on this one: seven tracks named, then chunks of
        // another kind.
        {"another chunk where a track belongs",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 7, 5, 0xFF, 7, 0, 0, 0, 0, 0, 0, 0x35}},
        {"more tracks named than held", changed([](auto& b) { b[9] = 1, b[11] = 2; })},
        {"bytes after the last track", changed([](auto& b) { b.push_back(0); })},
        {"no End of Track", changed([](auto& b) { b.resize(b.size() - 4), b[21] -= 4; })},
        {"track chunk longer than the file", changed([](auto& b) { b[21] += 1; })},
        {"SMPTE time division", changed([](auto& b) { b[12] = 0xE7; })},
        {"events after End of Track",
         changed([&](auto& b) { b.insert(b.end(), eot.begin(), eot.end()), b[21] += 4; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(synth->LoadBytes(c.bytes, "bad.mid", &error));
        EXPECT_NE(error.find("bad.mid is not a well-formed standard MIDI file"), std::string::npos)
            << error;
        EXPECT_FALSE(synth->HasPiece());
        synth->Play();
        EXPECT_EQ(RenderFor(0.1), 0);
    }
    std::string error;
    EXPECT_TRUE(synth->LoadBytes(good, "good.mid", &error)) << error;
}

// Renders one pass of the loaded piece, from Play to its end callback, in blocks of 512 frames.
std::vector<int16_t> RenderPass(MidiSynth& synth, std::atomic<int>& ends) {
    std::vector<int16_t> out, buf(512 * 2);
    const int before = ends.load();
    for (int guard = 0; guard < 20 * kRate / 512 && ends.load() == before; ++guard) {
        synth.Render(buf.data(), 512);
        out.insert(out.end(), buf.begin(), buf.end());
    }
    return out;
}

// A piece rendered ahead sounds as the same piece rendered as it plays, and loops without the
// synthesiser: every pass after the first is played from memory.
TEST_F(MidiSynthTest, APieceRenderedAheadSoundsTheSameAndIsSynthesisedOnce) {
    std::atomic<int> liveEnds{0}, aheadEnds{0};
    ASSERT_TRUE(synth->Load(Path("tune.mid"), nullptr));
    synth->SetEndCallback([&] { ++liveEnds; });
    EXPECT_FALSE(synth->RendersAhead());
    synth->Play();
    const std::vector<int16_t> live = RenderPass(*synth, liveEnds);
    ASSERT_EQ(liveEnds.load(), 1);

    std::string error;
    auto ahead = MidiSynth::Create(kRate, FindSoundFont(), &error);
    ASSERT_TRUE(ahead) << error;
    ahead->SetRenderAhead(true);
    ASSERT_TRUE(ahead->Load(Path("tune.mid"), nullptr));
    ahead->SetEndCallback([&] { ++aheadEnds; });
    EXPECT_TRUE(ahead->RendersAhead());
    ahead->Play();
    const std::vector<int16_t> first = RenderPass(*ahead, aheadEnds);
    ASSERT_EQ(aheadEnds.load(), 1);
    // The end is found a chunk of rendering later at most; the samples up to it are the same.
    EXPECT_LE(std::abs(int(first.size()) - int(live.size())), 2 * 1024);
    const std::size_t common = std::min(first.size(), live.size());
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + std::ptrdiff_t(common), live.begin()));
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 1000);

    while (!ahead->RenderedAhead()) std::this_thread::yield();
    const int64_t synthesised = ahead->SynthesisedFrames();
    for (int pass = 2; pass <= 4; ++pass) {
        ahead->Rewind();
        ahead->Play();
        const std::vector<int16_t> again = RenderPass(*ahead, aheadEnds);
        ASSERT_EQ(aheadEnds.load(), pass);
        EXPECT_EQ(again.size(), first.size()) << "every pass is as long as the first";
        if (pass == 2) {
            EXPECT_NE(again, first) << "the end of the first rings into the second";
        }
        EXPECT_GT(*std::max_element(again.begin(), again.end()), 1000);
    }
    EXPECT_EQ(ahead->SynthesisedFrames(), synthesised) << "passes after the first come from memory";

    // A stop cuts everything, what still rings from the pass before too.
    ahead->Rewind();
    ahead->Play();
    std::vector<int16_t> buf(512 * 2);
    ahead->Render(buf.data(), 512);
    ahead->Stop();
    ahead->Render(buf.data(), 512);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(aheadEnds.load(), 4) << "a stop is no end";
}

// Pieces longer than the limit play as they are rendered; the limit goes by the piece's
// length in time, tempo changes included.
TEST_F(MidiSynthTest, OnlyPiecesUpToTheLimitAreRenderedAhead) {
    const double limit = MidiSynth::kMaxAheadSeconds;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ahead;
    };
    // 960 ticks a second at the file's own tempo.
    auto lasting = [](double seconds) {
        return testing::BuildMidiFile({{60, 0, uint32_t(seconds * 960)}});
    };
    // The same ticks at half the tempo (a tempo event of 1,000,000 us a quarter note) last
    // twice as long.
    auto slowed = [&](double seconds) {
        std::vector<uint8_t> b = lasting(seconds);
        const std::vector<uint8_t> tempo = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
        b.insert(b.begin() + 22, tempo.begin(), tempo.end());
        const uint32_t size = uint32_t(b.size() - 22);
        for (int i = 0; i < 4; ++i) b[18 + i] = uint8_t(size >> (8 * (3 - i)));
        return b;
    };
    const Case cases[] = {
        {"just under the limit", lasting(limit - 2), true},
        {"just over the limit", lasting(limit + 2), false},
        {"under the limit in ticks, over it in time", slowed(limit / 2 + 2), false},
        {"under the limit in time at half the tempo", slowed(limit / 2 - 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        synth->SetRenderAhead(true);
        std::string error;
        ASSERT_TRUE(synth->LoadBytes(c.bytes, "long.mid", &error)) << error;
        EXPECT_EQ(synth->RendersAhead(), c.ahead);
        synth->Unload();
    }
}

TEST(SoundFont, MissingSoundFontMeansNoSynthesiser) {
    std::string error;
    EXPECT_FALSE(MidiSynth::Create(kRate, "", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(MidiSynth::Create(kRate, "/nonexistent/none.sf2", &error));
    EXPECT_FALSE(FindSoundFont().empty()) << "the build installs timgm6mb-soundfont";
}

// The synthesiser's libraries end the process on an allocation of their own that fails (GLib
// aborts, a null pointer crashes): a synthesiser made without the room it needs is running out
// of memory, as a failed `new` is, not a crash.
TEST(OutOfMemoryExit, ASynthesiserWithoutRoomEndsAsRunningOutOfMemory) {
    if (ZV_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string font = FindSoundFont();
    ASSERT_FALSE(font.empty());
    EXPECT_EXIT(
        {
            core::InstallOutOfMemoryExit("zvtest");
            zv::testing::ExhaustMemory(256 * 1024);
            [&]() noexcept {
                std::string error;
                const bool made = bool(MidiSynth::Create(kRate, font, &error));
                std::fprintf(stderr, "made=%d %s\n", int(made), error.c_str());
            }();
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(core::kExitOutOfMemory), "^zvtest: out of memory; the program ends");
}

}  // namespace
}  // namespace zv::audio
