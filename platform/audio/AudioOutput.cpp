/*
 * Keeps one SDL audio device fed by the mixer. The device's callback pulls stereo 16-bit frames
 * from the mixer; after idleFrames_ of silence it asks the closer thread to close the device, and
 * the mixer's wake handler reopens it through Wake. Shared() hands out one process-wide output
 * through a weak pointer; an override set by OverrideShared answers first, and a null output is
 * the fallback when SDL or the device fails. deviceMutex_ guards device_ and every open or close,
 * while idleMutex_ guards the flags the closer thread waits on.
 */
#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/Threads.h"

namespace zv::audio {

namespace {
constexpr int kPreferredRate = 44100;
constexpr int kDefaultIdleSeconds = 5;
std::mutex gSharedMutex;
std::weak_ptr<AudioOutput> gShared;
std::shared_ptr<AudioOutput> gOverride;
}  // namespace

AudioOutput::AudioOutput(int rate) : mixer_(rate), idleFrames_(rate * kDefaultIdleSeconds) {}

AudioOutput::~AudioOutput() {
    if (closer_.joinable()) {
        {
            std::lock_guard lock(idleMutex_);
            quitting_ = true;
        }
        idleChanged_.notify_all();
        closer_.join();
    }
    // Cleared before the device closes, so a voice started during teardown cannot open it again.
    mixer_.SetWakeHandler(nullptr);
    {
        std::lock_guard lock(deviceMutex_);
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::Callback(void* self, uint8_t* stream, int len) {
    auto* out = static_cast<AudioOutput*>(self);
    // Two channels of two-byte samples make four bytes a frame, so 4096 bytes give 1024 frames.
    const int frames = len / 4;
    if (out->mixer_.Mix(reinterpret_cast<int16_t*>(stream), frames)) {
        out->silentFrames_ = 0;
        return;
    }
    const int idle = out->idleFrames_.load(std::memory_order_relaxed);
    // Once the count reaches idle it stops growing, so a silent stretch asks for a close only
    // once; the next audible mix resets it.
    if (out->silentFrames_ >= idle) return;  // asked already
    out->silentFrames_ += frames;
    // With the default 5 seconds at 44100 Hz, idle is 220500 frames, reached on the 216th silent
    // callback of 1024 frames.
    if (out->silentFrames_ < idle) return;
    {
        std::lock_guard lock(out->idleMutex_);
        out->closeAsked_ = true;
    }
    out->idleChanged_.notify_one();
}

bool AudioOutput::OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    // No changes allowed: SDL converts, so the mixer's rate is the device's.
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error_ = SDL_GetError();
        return false;
    }
    silentFrames_ = 0;  // the device's thread has not started yet
    device_ = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioOutput::Wake() {
    std::lock_guard lock(deviceMutex_);
    if (device_ != 0) return;
    // Each sound tries again; a device that stays away is reported once, not for every sound.
    const bool opened = OpenDevice();
    if (!opened && !reopenFailed_) {
        std::fprintf(stderr, "zv6: the sound device did not open again (%s)\n", error_.c_str());
    }
    reopenFailed_ = !opened;
}

void AudioOutput::CloseWhenIdle() {
    for (;;) {
        {
            std::unique_lock lock(idleMutex_);
            // The predicate covers wakeups that come before the wait starts or with no flag set.
            idleChanged_.wait(lock, [this] { return closeAsked_ || quitting_; });
            if (quitting_) return;
            closeAsked_ = false;
        }
        // Something may have started since the callback asked; then the device stays.
        std::lock_guard lock(deviceMutex_);
        if (device_ != 0 && !mixer_.Busy()) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
    }
}

bool AudioOutput::DeviceOpen() const {
    std::lock_guard lock(deviceMutex_);
    return device_ != 0;
}

void AudioOutput::SetIdleClose(std::chrono::milliseconds after) {
    // For example, 250 ms at 44100 Hz gives 11025 frames. The clamp keeps at least 1, so zero
    // closes after one silent callback, and the upper bound keeps the count within int.
    const auto frames = after.count() * Rate() / 1000;
    idleFrames_.store(static_cast<int>(std::clamp<long long>(frames, 1, 1 << 30)),
                      std::memory_order_relaxed);
}

std::shared_ptr<AudioOutput> AudioOutput::OpenNull(int rate) {
    return std::shared_ptr<AudioOutput>(new AudioOutput(rate));
}

void AudioOutput::OverrideShared(std::shared_ptr<AudioOutput> output) {
    std::lock_guard lock(gSharedMutex);
    gOverride = std::move(output);
}

std::shared_ptr<AudioOutput> AudioOutput::Shared() {
    std::lock_guard lock(gSharedMutex);
    if (gOverride) return gOverride;
    // Only a weak pointer is kept, so after the last holder lets go the next call builds a new
    // output.
    if (auto existing = gShared.lock()) return existing;

    std::string error;
    std::shared_ptr<AudioOutput> out;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
    } else {
        auto candidate = std::shared_ptr<AudioOutput>(new AudioOutput(kPreferredRate));
        bool opened = false;
        {
            // OpenDevice expects deviceMutex_ held, as it is in Wake.
            std::lock_guard deviceLock(candidate->deviceMutex_);
            opened = candidate->OpenDevice();
        }
        if (!opened) {
            error = candidate->error_;
            // The output never owns the subsystem in this case, so its initialisation is undone
            // here.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            candidate->null_ = false;
            candidate->ownsSubsystem_ = true;
            AudioOutput* self = candidate.get();
            candidate->mixer_.SetWakeHandler([self] { self->Wake(); });
            candidate->closer_ = core::StartThread([self] { self->CloseWhenIdle(); });
            out = std::move(candidate);
        }
    }
    if (!out) {
        std::fprintf(stderr, "zv6: no sound device (%s); running silent\n", error.c_str());
        // The null output has no device, wake handler or closer thread, and null_ stays true.
        out = OpenNull(kPreferredRate);
        out->error_ = error;
    }
    gShared = out;
    return out;
}

}  // namespace zv::audio
