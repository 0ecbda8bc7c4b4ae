#pragma once

// Standard MIDI files rendered by FluidSynth with a General MIDI soundfont. The synthesiser is
// a mixer stream, so music plays through the same output as the effects; it can also be
// rendered offline. The player is paced by rendered samples, never by the wall clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

namespace zv::audio {

class MidiSynth : public MixerStream {
  public:
    // Null when the soundfont is missing or FluidSynth refuses it; the reason goes to `error`.
    static std::unique_ptr<MidiSynth> Create(int rate, const std::string& soundFontPath,
                                             std::string* error);
    ~MidiSynth() override;

    // Reads a standard MIDI file (checked for its "MThd" header) and makes it the current
    // piece, stopped at its start. False leaves no piece loaded.
    bool Load(const std::string& path, std::string* error);
    // The same for a file already in memory; `name` names it in messages.
    bool LoadBytes(std::vector<uint8_t> bytes, const std::string& name, std::string* error);
    void Unload();
    bool HasPiece() const;

    void Play();    // from the current position
    void Pause();   // keeps the position; sounding notes stop
    void Stop();    // the same as Pause for the position; every sound is cut
    void Rewind();  // back to the start, playing or not as before
    bool IsPlaying() const;

    // Called once each time a piece plays to its end, on the thread that renders (the audio
    // thread, or the caller of Render). It must not call back into this object.
    void SetEndCallback(std::function<void()> onEnd);

    // Offline rendering: interleaved stereo frames at the synthesiser's rate.
    void Render(int16_t* out, int frames);
    void MixInto(int32_t* out, int frames, int rate) override;

    // With this on, the next piece loaded is rendered once, ahead of playing, on a thread of its
    // own, and plays from memory from then on: a piece that loops costs the synthesiser one
    // pass. What sounds on after the piece's end (releases, reverb) is kept too and rings into
    // the next pass. Pieces longer than kMaxAheadSeconds are rendered as they play.
    void SetRenderAhead(bool on);
    static constexpr double kMaxAheadSeconds = 300;
    // Frames the synthesiser has rendered since the piece was loaded.
    int64_t SynthesisedFrames() const;
    // Whether the current piece is rendered ahead, and whether all of it (with what sounds on
    // after it) is in memory.
    bool RendersAhead() const;
    bool RenderedAhead() const;

  private:
    enum class Ahead { Off, Piece, Ring, Done };

    MidiSynth() = default;
    void MakePlayerLocked();
    void DropPlayerLocked();
    void SynthesiseLocked(int16_t* out, int frames);
    bool PieceDoneLocked();
    bool RenderLocked(int16_t* out, int frames);  // true when the piece has just ended
    // Rendering ahead: started after a load, stopped (the thread joined, the lock let go
    // meanwhile) before anything else touches the synthesiser.
    void StartAheadLocked(double seconds);
    void StopAhead(std::unique_lock<std::mutex>& lock);
    void AheadLoop();
    void AheadStepLocked();  // one chunk more of the piece, or of what sounds on after it
    bool PlayAheadLocked(int16_t* out, int frames);  // true when the piece has just ended
    bool ProduceLocked(int16_t* out, int frames);

    mutable std::mutex mutex_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    std::vector<uint8_t> piece_;
    bool playing_ = false;
    std::function<void()> onEnd_;
    bool finished_ = false;  // played to its end; only a rewind plays it again
    std::vector<int16_t> scratch_;
    std::vector<float> floatScratch_;
    int64_t synthesised_ = 0;
    int rate_ = 44100;

    bool renderAhead_ = false;
    Ahead ahead_ = Ahead::Off;
    std::vector<int16_t> cache_;  // the piece from its start, interleaved stereo
    std::vector<int16_t> ring_;   // what sounds on after its end
    std::size_t cachePos_ = 0;    // frames of cache_ played in this pass
    std::size_t ringPos_ = 0;     // frames of ring_ played since a pass ended
    bool ringing_ = false;
    int quietChunks_ = 0;
    bool aheadStop_ = false;
    std::thread aheadThread_;
};

}  // namespace zv::audio
