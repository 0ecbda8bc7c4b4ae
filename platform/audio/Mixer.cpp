/*
 * Sums sample voices and added streams into interleaved 16-bit stereo, all under one mutex.
 * AddVoice decodes a WAVE sample into signed 16-bit frames in a slot of voices_, and that slot's
 * index is the handle every other call takes; Find turns a stale or out-of-range handle into null,
 * so such calls do nothing. Volume and pan are folded into Q16 gains when set, so Mix only
 * multiplies. Mix steps each playing voice at a 32.32 fixed-point rate with linear interpolation,
 * lets each stream add its sound, then saturates.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace zv::audio {

// Held at one or more, because Mix divides by rate_.
Mixer::Mixer(int outputRate) : rate_(std::max(1, outputRate)) {}

Mixer::Voice* Mixer::Find(int voice) {
    if (voice < 0 || voice >= int(voices_.size()) || !voices_[voice].used) return nullptr;
    return &voices_[voice];
}

const Mixer::Voice* Mixer::Find(int voice) const {
    if (voice < 0 || voice >= int(voices_.size()) || !voices_[voice].used) return nullptr;
    return &voices_[voice];
}

void Mixer::UpdateGains(Voice& v) {
    // Attenuation in hundredths of a decibel: volume on both sides, pan on the far side.
    auto amp = [](int centibels) { return std::pow(10.0, centibels / 2000.0); };
    // Example: volume -600 gives 10^(-0.3), about 0.501, so a sample of 10000 comes out near 5012;
    // kVolumeMin and below is exact silence rather than a tiny gain.
    double base = v.volume <= kVolumeMin ? 0.0 : amp(v.volume);
    // A positive pan attenuates only the left side and a negative pan only the right; the full
    // extremes cut that side to zero.
    double left = v.pan > 0 ? (v.pan >= kPanRight ? 0.0 : amp(-v.pan)) : 1.0;
    double right = v.pan < 0 ? (v.pan <= kPanLeft ? 0.0 : amp(v.pan)) : 1.0;
    v.gainLeft = int(std::lround(base * left * 65536.0));
    v.gainRight = int(std::lround(base * right * 65536.0));
}

// The sample is decoded before the lock is taken, so the audio thread is not held up by the
// conversion.
int Mixer::AddVoice(const WaveData& wave, std::string* error) {
    if (!IsPlayableFormat(wave.format, error)) return -1;
    Voice v;
    v.used = true;
    v.channels = wave.format.channels;
    v.baseRate = v.rate = wave.format.samplesPerSec;
    std::size_t bytesPerFrame = wave.format.blockAlign;
    // Integer division drops a trailing partial frame.
    v.frames = uint32_t(wave.samples.size() / bytesPerFrame);
    v.pcm.resize(std::size_t(v.frames) * v.channels);
    const uint8_t* s = wave.samples.data();
    for (std::size_t i = 0; i < v.pcm.size(); ++i) {
        // Eight-bit samples are unsigned around 128: 228 becomes (100 << 8) = 25600. Sixteen-bit
        // samples are read little-endian.
        v.pcm[i] = wave.format.bitsPerSample == 8 ? int16_t((int(s[i]) - 128) << 8)
                                                  : int16_t(s[2 * i] | (s[2 * i + 1] << 8));
    }
    UpdateGains(v);
    std::lock_guard lock(mutex_);
    // The first freed slot is reused, so handles stay small and each live handle keeps its index.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].used) {
            voices_[i] = std::move(v);
            return int(i);
        }
    }
    voices_.push_back(std::move(v));
    return int(voices_.size() - 1);
}

void Mixer::RemoveVoice(int voice) {
    std::lock_guard lock(mutex_);
    // Resetting to a default Voice frees the samples and marks the slot unused.
    if (Voice* v = Find(voice)) *v = Voice{};
}

void Mixer::Play(int voice, bool loop, bool fromStart) {
    {
        std::lock_guard lock(mutex_);
        Voice* v = Find(voice);
        if (!v) return;
        if (fromStart || !v->playing) v->pos = 0;
        v->loop = loop;
        // An empty sample never counts as playing and never wakes the output.
        v->playing = v->frames > 0;
        if (!v->playing) return;
    }
    // Called after the lock is released so the wake handler may call back into the mixer.
    Wake();
}

void Mixer::Stop(int voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->playing = false;
}

bool Mixer::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice);
    return v && v->playing;
}

bool Mixer::IsLooping(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice);
    return v && v->loop;
}

uint32_t Mixer::Position(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice);
    // The integer part of the 32.32 position.
    return v ? uint32_t(v->pos >> 32) : 0;
}

uint32_t Mixer::BaseFrequency(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice);
    return v ? v->baseRate : 0;
}

void Mixer::SetFrequency(int voice, uint32_t hz) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->rate = std::clamp(hz, kFrequencyMin, kFrequencyMax);
}

void Mixer::SetVolume(int voice, int centibels) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->volume = std::clamp(centibels, kVolumeMin, 0);
        UpdateGains(*v);
    }
}

void Mixer::SetPan(int voice, int pan) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->pan = std::clamp(pan, kPanLeft, kPanRight);
        UpdateGains(*v);
    }
}

void Mixer::AddStream(MixerStream* stream) {
    if (!stream) return;
    {
        std::lock_guard lock(mutex_);
        if (std::find(streams_.begin(), streams_.end(), stream) == streams_.end()) {
            streams_.push_back(stream);
        }
    }
    Wake();
}

bool Mixer::Busy() const {
    std::lock_guard lock(mutex_);
    if (!streams_.empty()) return true;
    return std::any_of(voices_.begin(), voices_.end(),
                       [](const Voice& v) { return v.used && v.playing; });
}

void Mixer::RemoveStream(MixerStream* stream) {
    std::lock_guard lock(mutex_);
    std::erase(streams_, stream);
}

bool Mixer::Mix(int16_t* out, int frames) {
    if (frames <= 0) return false;
    std::lock_guard lock(mutex_);
    accumulator_.assign(std::size_t(frames) * 2, 0);
    int32_t* acc = accumulator_.data();
    // An added stream counts as heard even when it adds only silence.
    bool heard = !streams_.empty();
    for (Voice& v : voices_) {
        if (!v.used || !v.playing) continue;
        heard = true;
        // Example: a 500 Hz voice at 1000 Hz output steps half a frame, so each frame is heard
        // twice.
        uint64_t step = (uint64_t(v.rate) << 32) / uint64_t(rate_);
        uint64_t end = uint64_t(v.frames) << 32;
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= end) {
                if (!v.loop) {
                    v.playing = false;
                    v.pos = 0;  // the next play starts from the beginning
                    break;
                }
                // A looping voice wraps by the sample length and keeps any overshoot of a fast
                // step.
                v.pos %= end;
            }
            uint32_t f = uint32_t(v.pos >> 32);
            // The top 16 bits of the fraction weight the linear interpolation in Q16.
            int32_t frac = int32_t((v.pos >> 16) & 0xFFFF);
            // The neighbour frame wraps to the start when looping; otherwise the last frame
            // repeats.
            uint32_t g = f + 1 < v.frames ? f + 1 : (v.loop ? 0 : f);
            int32_t l0 = v.pcm[std::size_t(f) * v.channels];
            int32_t l1 = v.pcm[std::size_t(g) * v.channels];
            int32_t r0 = v.channels == 2 ? v.pcm[std::size_t(f) * 2 + 1] : l0;
            int32_t r1 = v.channels == 2 ? v.pcm[std::size_t(g) * 2 + 1] : l1;
            int32_t l = l0 + int32_t((int64_t(l1 - l0) * frac) >> 16);
            int32_t r = r0 + int32_t((int64_t(r1 - r0) * frac) >> 16);
            acc[2 * i] += int32_t((int64_t(l) * v.gainLeft) >> 16);
            acc[2 * i + 1] += int32_t((int64_t(r) * v.gainRight) >> 16);
            v.pos += step;
        }
    }
    // Streams run with the mutex held, which is why they must not call back into the mixer.
    for (MixerStream* s : streams_) s->MixInto(acc, frames, rate_);
    for (std::size_t i = 0; i < accumulator_.size(); ++i) {
        // Example: two voices at 30000 sum to 60000, which saturates to 32767.
        out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
    }
    return heard;
}

}  // namespace zv::audio
