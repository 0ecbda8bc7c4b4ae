#pragma once

// The process's sound output: an SDL2 audio device fed by a Mixer, or, when no device opens,
// a null output whose mixer keeps every voice's state but is never heard, so the program runs
// silent instead of failing.
//
// A device wakes its thread some forty times a second even to play silence. After a few seconds
// with nothing playing and no stream added, the output closes it; the next voice played or
// stream added opens it again (the mixer's wake handler), so a program at rest costs nothing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/Mixer.h"

namespace zv::audio {

class AudioOutput {
  public:
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The one output of the process, opened on first use and closed when the last holder lets
    // go. Never null: a device that cannot open gives the null output and one log line.
    static std::shared_ptr<AudioOutput> Shared();
    // Makes Shared() answer with this output until called again with null (tests drive a null
    // output's mixer by hand to render offline).
    static void OverrideShared(std::shared_ptr<AudioOutput> output);
    // An output that plays nothing (tests, and the fallback above).
    static std::shared_ptr<AudioOutput> OpenNull(int rate = 44100);

    bool IsNull() const { return null_; }
    Mixer& GetMixer() { return mixer_; }
    int Rate() const { return mixer_.OutputRate(); }
    // Why the device did not open (empty for a real device).
    const std::string& OpenError() const { return error_; }

    // Whether the device is open now (a real output closes it while at rest).
    bool DeviceOpen() const;
    // How long the mixer stays silent before the device closes (five seconds unless a test
    // says otherwise).
    void SetIdleClose(std::chrono::milliseconds after);

  private:
    explicit AudioOutput(int rate);
    static void Callback(void* self, uint8_t* stream, int len);
    // Opens the device and starts it; false with error_ set when it does not open.
    bool OpenDevice();
    // The mixer has something to play: the device opens again if it was closed at rest.
    void Wake();
    // The closing thread: closes the device when the callback has heard silence long enough
    // and the mixer is still silent.
    void CloseWhenIdle();

    Mixer mixer_;
    bool null_ = true;
    bool ownsSubsystem_ = false;
    std::string error_;

    mutable std::mutex deviceMutex_;  // device_, and opening and closing it
    uint32_t device_ = 0;
    bool reopenFailed_ = false;  // the last try to open it again failed (and said so)

    // Counted by the audio thread alone while the device runs; reset while it is closed.
    int silentFrames_ = 0;
    std::atomic<int> idleFrames_;

    std::mutex idleMutex_;  // the two flags below, for the closing thread's wait
    std::condition_variable idleChanged_;
    bool closeAsked_ = false;
    bool quitting_ = false;
    std::thread closer_;
};

}  // namespace zv::audio
