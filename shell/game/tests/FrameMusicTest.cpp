// The frame's music loops: the player's notice that a piece has ended comes to the frame, which
// hands it back to the player, and the piece starts again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/media/MidiPlayer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/testing/MidiFileBuilder.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "shell/MessageTypes.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameMessages.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell {
namespace {

// The end notices the frame receives.
int gNotices = 0;
ui::WndProc gMusicFrameProc = nullptr;
ui::LResult NoticeSpy(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == ui::MM_MCINOTIFY) ++gNotices;
    return ui::CallWindowProc(gMusicFrameProc, h, msg, w, l);
}

TEST(FrameMusic, TheEndOfAPieceReachesThePlayerAndThePieceStartsAgain) {
    // Music time passes only as the test mixes it.
    const std::shared_ptr<audio::AudioOutput> output = audio::AudioOutput::OpenNull(22050);
    audio::AudioOutput::OverrideShared(output);
    testing::ProgramRun run;
    run.options.music = true;
    // About 0.4 s of music.
    const std::string tune = (std::filesystem::path(run.dir.Path()) / "loop.mid").string();
    const std::vector<std::uint8_t> bytes =
        audio::testing::BuildMidiFile({{60, 0, 180}, {67, 200, 180}});
    std::ofstream(tune, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    run.Run([&](ui::Hwnd frame) {
        const auto mix = [&](double seconds) {
            std::vector<std::int16_t> buf(2 * 441);
            int peak = 0;
            for (int done = 0; done < int(seconds * 22050); done += 441) {
                output->GetMixer().Mix(buf.data(), 441);
                for (std::int16_t s : buf) peak = std::max(peak, std::abs(int(s)));
            }
            return peak;
        };
        // Mixes and lets the frame handle what was posted until `n` notices came.
        const auto untilNotices = [&](int n) {
            for (double t = 0; t < 3.0 && gNotices < n; t += 0.02) {
                mix(0.02);
                run.Pump();
            }
            return gNotices >= n;
        };
        fw::MidiPlayer* midi = GetFrameMidiPlayer();
        ASSERT_NE(midi, nullptr);
        ASSERT_TRUE(midi->HasDevice()) << "no soundfont";
        gNotices = 0;
        gMusicFrameProc = reinterpret_cast<ui::WndProc>(
            ui::SetWindowLongPtr(frame, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&NoticeSpy)));
        msg::MusicControl::Send(frame, kMusicOpen, tune.c_str());
        msg::MusicControl::Send(frame, kMusicPlay, nullptr);
        ASSERT_TRUE(midi->IsOpen());
        ASSERT_TRUE(untilNotices(1)) << "the piece never ended";
        EXPECT_GT(mix(0.1), 500) << "silent after the end: no loop";
        EXPECT_TRUE(untilNotices(2)) << "the piece did not play to its end again";
        ui::SetWindowLongPtr(frame, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(gMusicFrameProc));
        msg::MusicControl::Send(frame, kMusicClose, nullptr);
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
    audio::AudioOutput::OverrideShared(nullptr);
}

}  // namespace
}  // namespace zv::shell
