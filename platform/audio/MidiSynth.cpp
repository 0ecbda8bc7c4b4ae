#include "platform/audio/MidiSynth.h"

#include <fluidsynth.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/OutOfMemory.h"
#include "platform/core/Paths.h"
#include "platform/core/Threads.h"

// OpenMP's, where the synthesiser's library brought it in.
extern "C" __attribute__((weak)) void omp_set_num_threads(int threads);

namespace zv::audio {

namespace {

// What making the synthesiser and loading a soundfont take besides the soundfont's own bytes
// (measured: up to 17 MB under an address-space limit), with room to spare for what the
// program's other threads allocate meanwhile.
constexpr std::size_t kSynthRoom = std::size_t(24) << 20;

// FluidSynth's chatter would bury our own log; errors still get through.
void QuietFluidLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

// When a piece's events fall: ticks per quarter note, the tempo changes (tick, microseconds
// per quarter note) and the tick of the last End of Track.
struct PieceTiming {
    int division = 0;
    std::vector<std::pair<uint32_t, uint32_t>> tempos;
    uint32_t endTick = 0;

    double Seconds() const {
        std::vector<std::pair<uint32_t, uint32_t>> t = tempos;
        std::stable_sort(t.begin(), t.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        double seconds = 0;
        uint32_t tick = 0, tempo = 500000;
        for (const auto& [at, value] : t) {
            if (at >= endTick) break;
            seconds += double(at - tick) * tempo / 1e6 / division;
            tick = at;
            tempo = value;
        }
        return seconds + double(endTick - tick) * tempo / 1e6 / division;
    }
};

// The structure of a standard MIDI file, checked before the player sees it: FluidSynth's reader
// spins forever on some malformed files (a chunk other than a track where it expects one, for
// instance). A header chunk, then as many track chunks as it names and nothing else, each a
// run of whole events closed by End of Track. Empty when sound, else what is wrong. The
// piece's timing goes to `timing` when given.
std::string MidiStructureFault(const std::vector<uint8_t>& b, PieceTiming* timing = nullptr) {
    auto be32 = [&](std::size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               b[at + 3];
    };
    const uint32_t headerSize = be32(4);
    if (headerSize < 6 || headerSize > b.size() - 8) return "header chunk size";
    const int format = b[8] << 8 | b[9];
    const int tracks = b[10] << 8 | b[11];
    const int division = b[12] << 8 | b[13];
    if (format > 2 || tracks == 0 || (format == 0 && tracks != 1)) return "format and tracks";
    if (division == 0 || (division & 0x8000) != 0) return "time division";
    PieceTiming found;
    found.division = division;
    std::size_t at = 8 + headerSize;
    for (int t = 0; t < tracks; ++t) {
        if (b.size() - at < 8 || std::memcmp(&b[at], "MTrk", 4) != 0) return "missing track";
        const uint32_t size = be32(at + 4);
        if (size > b.size() - at - 8) return "track chunk size";
        const uint8_t* p = &b[at + 8];
        std::size_t i = 0;
        auto length = [&](uint32_t& value) {
            value = 0;
            for (int n = 0; n < 4 && i < size; ++n) {
                const uint8_t c = p[i++];
                value = value << 7 | (c & 0x7F);
                if ((c & 0x80) == 0) return true;
            }
            return false;
        };
        int status = 0;
        bool ended = false;
        uint32_t tick = 0;
        while (i < size && !ended) {
            uint32_t delta = 0;
            if (!length(delta) || i >= size) return "event cut off";
            tick += delta;
            if (p[i] >= 0x80) status = p[i++];
            if (status == 0) return "running status without a status";
            uint32_t n = 0;
            if (status == 0xFF) {
                if (i >= size) return "event cut off";
                const uint8_t type = p[i++];
                if (!length(n) || n > size - i) return "meta event size";
                if (type == 0x51 && (n != 3 || (p[i] | p[i + 1] | p[i + 2]) == 0)) return "tempo";
                if (type == 0x51)
                    found.tempos.emplace_back(
                        tick, uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2]);
                ended = type == 0x2F;
                if (ended) found.endTick = std::max(found.endTick, tick);
                status = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                if (!length(n) || n > size - i) return "system exclusive size";
                status = 0;
            } else if (status > 0xF0) {
                return "status byte";
            } else {
                n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                if (n > size - i) return "event cut off";
                for (uint32_t k = 0; k < n; ++k)
                    if (p[i + k] >= 0x80) return "data byte";
            }
            i += n;
        }
        if (!ended || i != size) return "End of Track";
        at += 8 + size;
    }
    if (at != b.size()) return "bytes after the last track";
    if (timing) *timing = std::move(found);
    return {};
}

// Rendering ahead works in chunks of this many frames; a chunk whose samples all lie within
// kQuiet of silence ends what sounds on after a piece, which is kept for at most kMaxRingSeconds.
constexpr int kAheadChunk = 1024;
constexpr int kQuiet = 1;
constexpr int kMaxRingSeconds = 8;

}  // namespace

std::unique_ptr<MidiSynth> MidiSynth::Create(int rate, const std::string& soundFontPath,
                                             std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<MidiSynth>();
    };
    if (soundFontPath.empty()) return fail("no General MIDI soundfont found");
    // The synthesiser's libraries do not all survive an allocation they cannot get: GLib (the
    // soundfont readers' object system) aborts, the synthesiser dereferences the null pointer,
    // OpenMP's loader threads end the process. The shortage is found here instead, where it
    // can take the path of a failed `new`: room for the synthesiser, the soundfont's samples
    // and what the libraries build around them.
    std::error_code sizeError;
    const std::uintmax_t fontBytes = std::filesystem::file_size(soundFontPath, sizeError);
    core::EnsureRoomFor(kSynthRoom + (sizeError ? 0 : std::size_t(fontBytes)));
    // The samples load on this thread alone: OpenMP would start a thread with a stack of its own
    // per core for them (some 70 MB of address space on eight cores, for a few megabytes of
    // samples), and a thread it cannot start ends the process.
    if (omp_set_num_threads != nullptr) omp_set_num_threads(1);
    QuietFluidLogs();
    std::unique_ptr<MidiSynth> s(new MidiSynth());
    s->settings_ = new_fluid_settings();
    if (!s->settings_) return fail("FluidSynth settings could not be made");
    fluid_settings_setnum(s->settings_, "synth.sample-rate", double(rate));
    s->rate_ = rate;
    fluid_settings_setnum(s->settings_, "synth.gain", 0.8);
    fluid_settings_setint(s->settings_, "synth.lock-memory", 0);
    fluid_settings_setint(s->settings_, "synth.cpu-cores", 1);
    fluid_settings_setstr(s->settings_, "player.timing-source", "sample");
    s->synth_ = new_fluid_synth(s->settings_);
    if (!s->synth_) return fail("FluidSynth could not start");
    if (fluid_synth_sfload(s->synth_, soundFontPath.c_str(), 1) == FLUID_FAILED) {
        return fail("soundfont " + soundFontPath + " could not be loaded");
    }
    return s;
}

MidiSynth::~MidiSynth() {
    {
        std::unique_lock lock(mutex_);
        StopAhead(lock);
    }
    DropPlayerLocked();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

void MidiSynth::MakePlayerLocked() {
    DropPlayerLocked();
    finished_ = false;
    if (piece_.empty()) return;
    player_ = new_fluid_player(synth_);
    if (player_ && fluid_player_add_mem(player_, piece_.data(), piece_.size()) != FLUID_OK) {
        delete_fluid_player(player_);
        player_ = nullptr;
    }
}

void MidiSynth::DropPlayerLocked() {
    if (!player_) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
}

bool MidiSynth::Load(const std::string& path, std::string* error) {
    auto bytes = core::ReadWholeFile(path);
    // Messages name the file as the system does, not as the game spelt it.
    const std::string shown = core::ShownPath(path);
    if (!bytes) {
        Unload();
        if (error) *error = "cannot read " + shown;
        return false;
    }
    return LoadBytes(std::move(*bytes), shown, error);
}

bool MidiSynth::LoadBytes(std::vector<uint8_t> bytes, const std::string& name, std::string* error) {
    std::unique_lock lock(mutex_);
    StopAhead(lock);
    DropPlayerLocked();
    piece_.clear();
    playing_ = false;
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) {
        if (error) *error = name + " is not a standard MIDI file";
        return false;
    }
    PieceTiming timing;
    if (const std::string fault = MidiStructureFault(bytes, &timing); !fault.empty()) {
        if (error) *error = name + " is not a well-formed standard MIDI file (" + fault + ")";
        return false;
    }
    piece_ = std::move(bytes);
    MakePlayerLocked();
    if (!player_) {
        piece_.clear();
        if (error) *error = name + " could not be read by the MIDI player";
        return false;
    }
    synthesised_ = 0;
    const double seconds = timing.Seconds();
    if (renderAhead_ && seconds <= kMaxAheadSeconds) StartAheadLocked(seconds);
    return true;
}

void MidiSynth::Unload() {
    std::unique_lock lock(mutex_);
    StopAhead(lock);
    DropPlayerLocked();
    piece_.clear();
    playing_ = false;
}

bool MidiSynth::HasPiece() const {
    std::lock_guard lock(mutex_);
    return player_ != nullptr;
}

void MidiSynth::Play() {
    std::lock_guard lock(mutex_);
    if (!player_) return;
    // A piece that has played out starts again only through Rewind.
    if (finished_) return;
    if (ahead_ == Ahead::Off) fluid_player_play(player_);
    playing_ = true;
}

void MidiSynth::Pause() {
    std::lock_guard lock(mutex_);
    if (!player_) return;
    if (ahead_ != Ahead::Off) {
        playing_ = ringing_ = false;
        return;
    }
    fluid_player_stop(player_);
    fluid_synth_all_notes_off(synth_, -1);
    playing_ = false;
}

void MidiSynth::Stop() {
    std::lock_guard lock(mutex_);
    if (!player_) return;
    if (ahead_ != Ahead::Off) {
        playing_ = ringing_ = false;
        return;
    }
    fluid_player_stop(player_);
    fluid_synth_all_sounds_off(synth_, -1);
    playing_ = false;
}

void MidiSynth::Rewind() {
    std::lock_guard lock(mutex_);
    if (ahead_ != Ahead::Off) {
        // What still sounds from the pass before rings on into this one.
        cachePos_ = 0;
        finished_ = false;
        return;
    }
    bool wasPlaying = playing_;
    MakePlayerLocked();
    if (player_ && wasPlaying) fluid_player_play(player_);
    playing_ = wasPlaying && player_;
}

bool MidiSynth::IsPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

void MidiSynth::SetEndCallback(std::function<void()> onEnd) {
    std::lock_guard lock(mutex_);
    onEnd_ = std::move(onEnd);
}

void MidiSynth::SynthesiseLocked(int16_t* out, int frames) {
    // Floats, converted here: the 16-bit writer dithers, which would make silence hiss.
    floatScratch_.resize(std::size_t(frames) * 2);
    float* f = floatScratch_.data();
    fluid_synth_write_float(synth_, frames, f, 0, 2, f, 1, 2);
    for (std::size_t i = 0; i < floatScratch_.size(); ++i) {
        out[i] = int16_t(std::clamp(std::lround(f[i] * 32767.0f), -32768L, 32767L));
    }
    synthesised_ += frames;
}

bool MidiSynth::PieceDoneLocked() {
    // The sample-paced player does not always report itself done; past the last event it is.
    int total = fluid_player_get_total_ticks(player_);
    return fluid_player_get_status(player_) == FLUID_PLAYER_DONE ||
           (total > 0 && fluid_player_get_current_tick(player_) >= total);
}

bool MidiSynth::RenderLocked(int16_t* out, int frames) {
    SynthesiseLocked(out, frames);
    if (!playing_ || !player_) return false;
    if (!PieceDoneLocked()) return false;
    fluid_player_stop(player_);
    playing_ = false;
    finished_ = true;
    return true;
}

bool MidiSynth::ProduceLocked(int16_t* out, int frames) {
    return ahead_ == Ahead::Off ? RenderLocked(out, frames) : PlayAheadLocked(out, frames);
}

void MidiSynth::Render(int16_t* out, int frames) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        if (ProduceLocked(out, frames)) notify = onEnd_;
    }
    if (notify) notify();
}

void MidiSynth::MixInto(int32_t* out, int frames, int /*rate*/) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        scratch_.resize(std::size_t(frames) * 2);
        if (ProduceLocked(scratch_.data(), frames)) notify = onEnd_;
        for (std::size_t i = 0; i < scratch_.size(); ++i) out[i] += scratch_[i];
    }
    if (notify) notify();
}

void MidiSynth::SetRenderAhead(bool on) {
    std::lock_guard lock(mutex_);
    renderAhead_ = on;
}

int64_t MidiSynth::SynthesisedFrames() const {
    std::lock_guard lock(mutex_);
    return synthesised_;
}

bool MidiSynth::RendersAhead() const {
    std::lock_guard lock(mutex_);
    return ahead_ != Ahead::Off;
}

bool MidiSynth::RenderedAhead() const {
    std::lock_guard lock(mutex_);
    return ahead_ == Ahead::Done;
}

void MidiSynth::StartAheadLocked(double seconds) {
    // The player runs from the start at once; what is heard is read from the rendered copy.
    fluid_player_play(player_);
    ahead_ = Ahead::Piece;
    cache_.clear();
    cache_.reserve(std::size_t((seconds + 1) * rate_) * 2);
    ring_.clear();
    cachePos_ = ringPos_ = 0;
    ringing_ = false;
    quietChunks_ = 0;
    aheadStop_ = false;
    aheadThread_ = core::StartThread([this] { AheadLoop(); });
}

void MidiSynth::StopAhead(std::unique_lock<std::mutex>& lock) {
    aheadStop_ = true;
    if (aheadThread_.joinable()) {
        std::thread t = std::move(aheadThread_);
        lock.unlock();
        t.join();
        lock.lock();
    }
    aheadStop_ = false;
    ahead_ = Ahead::Off;
    cache_ = {};
    ring_ = {};
    ringing_ = false;
}

void MidiSynth::AheadLoop() {
    // Named, and below the program's own threads: the audio thread renders what it needs itself
    // when this one falls behind.
    pthread_setname_np(pthread_self(), "music-ahead");
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    std::unique_lock lock(mutex_);
    while (!aheadStop_ && (ahead_ == Ahead::Piece || ahead_ == Ahead::Ring)) {
        AheadStepLocked();
        // Let the audio thread in between chunks.
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
}

void MidiSynth::AheadStepLocked() {
    if (ahead_ == Ahead::Piece) {
        const std::size_t at = cache_.size();
        cache_.resize(at + std::size_t(kAheadChunk) * 2);
        SynthesiseLocked(cache_.data() + at, kAheadChunk);
        if (PieceDoneLocked()) {
            fluid_player_stop(player_);
            ahead_ = Ahead::Ring;
        }
        return;
    }
    if (ahead_ != Ahead::Ring) return;
    const std::size_t at = ring_.size();
    ring_.resize(at + std::size_t(kAheadChunk) * 2);
    SynthesiseLocked(ring_.data() + at, kAheadChunk);
    const bool quiet = std::all_of(ring_.begin() + std::ptrdiff_t(at), ring_.end(),
                                   [](int16_t v) { return std::abs(int(v)) <= kQuiet; });
    quietChunks_ = quiet ? quietChunks_ + 1 : 0;
    if (quietChunks_ >= 2 ||
        ring_.size() / 2 >= std::size_t(kMaxRingSeconds) * std::size_t(rate_)) {
        ring_.resize(ring_.size() - std::size_t(quietChunks_) * kAheadChunk * 2);
        ahead_ = Ahead::Done;
    }
}

bool MidiSynth::PlayAheadLocked(int16_t* out, int frames) {
    std::fill(out, out + std::size_t(frames) * 2, int16_t(0));
    int played = 0;
    bool ended = false;
    if (playing_) {
        // The thread rendering ahead may have fallen behind: then this thread renders.
        while (ahead_ == Ahead::Piece && cache_.size() / 2 < cachePos_ + std::size_t(frames))
            AheadStepLocked();
        const std::size_t have = cache_.size() / 2 - std::min(cache_.size() / 2, cachePos_);
        played = int(std::min<std::size_t>(std::size_t(frames), have));
        std::copy_n(cache_.begin() + std::ptrdiff_t(cachePos_ * 2), std::size_t(played) * 2, out);
        cachePos_ += std::size_t(played);
        if (ahead_ != Ahead::Piece && cachePos_ * 2 >= cache_.size()) {
            playing_ = false;
            finished_ = true;
            ended = true;
            ringing_ = true;
            ringPos_ = 0;
        }
    }
    if (ringing_) {
        const int from = ended ? played : 0;
        while (ahead_ == Ahead::Ring && ring_.size() / 2 < ringPos_ + std::size_t(frames - from))
            AheadStepLocked();
        for (int i = from; i < frames && ringPos_ * 2 < ring_.size(); ++i, ++ringPos_) {
            for (int c = 0; c < 2; ++c) {
                int16_t& o = out[std::size_t(i) * 2 + c];
                o = int16_t(std::clamp(int(o) + ring_[ringPos_ * 2 + c], -32768, 32767));
            }
        }
        if (ringPos_ * 2 >= ring_.size() && ahead_ == Ahead::Done) ringing_ = false;
    }
    return ended;
}

}  // namespace zv::audio
