/*
 * Plays MIDI music through a synthesizer mixed into the shared audio output. The synth is made on
 * the first Open; if that fails, the failure is remembered and never retried. Each successfully
 * opened piece gets a new device id. When a piece ends, the synth's callback posts MM_MCINOTIFY
 * with that id to the notify window, and OnNotify restarts a looping piece only if the id still
 * matches. gCurrentPlayer is the most recently constructed player, and OnNotify acts only on that
 * one.
 */
#include "framework/media/MidiPlayer.h"

#include <cstdio>
#include <cstring>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/MidiSynth.h"
#include "platform/audio/SoundFont.h"
#include "platform/core/Ascii.h"
#include "platform/ui/Window.h"

namespace zv::fw {

namespace {
MidiPlayer* gCurrentPlayer = nullptr;
// Shared by all players, so ids never repeat across players until the 16-bit counter wraps.
uint16_t gLastDeviceId = 0;
}  // namespace

MidiPlayer::MidiPlayer(ui::Hwnd notifyWindow) : MidiPlayer(notifyWindow, audio::FindSoundFont()) {}

MidiPlayer::MidiPlayer(ui::Hwnd notifyWindow, const std::string& soundFontPath)
    : soundFontPath_(soundFontPath), notify_(notifyWindow) {
    output_ = audio::AudioOutput::Shared();
    gCurrentPlayer = this;
}

bool MidiPlayer::EnsureSynth() {
    if (synth_) return true;
    if (synthFailed_) return false;
    std::string error;
    synth_ = audio::MidiSynth::Create(output_->Rate(), soundFontPath_, &error);
    if (!synth_) {
        synthFailed_ = true;
        // Control characters in the error text are escaped before it is printed.
        std::fprintf(stderr, "zv6: no music (%s)\n", core::EscapeControls(error).c_str());
        return false;
    }
    // The synth is mixed in only once, when it is made, and removed in the destructor.
    output_->GetMixer().AddStream(synth_.get());
    return true;
}

MidiPlayer::~MidiPlayer() {
    Close();
    if (synth_) output_->GetMixer().RemoveStream(synth_.get());
    if (gCurrentPlayer == this) gCurrentPlayer = nullptr;
}

void MidiPlayer::SetLoop(int flag) {
    loop_ = flag;
}

void MidiPlayer::SetRenderAhead(int flag) {
    renderAhead_ = flag != 0;
}

int MidiPlayer::Open(const char* fileName) {
    // Without a synth, Open reports success so that callers continue without music.
    if (!EnsureSynth()) return 1;
    if (open_) Close();
    // The name is cut to fit fileName_. A null name becomes an empty one.
    std::snprintf(fileName_, sizeof fileName_, "%s", fileName ? fileName : "");
    std::string error;
    synth_->SetRenderAhead(renderAhead_);
    if (!synth_->Load(fileName_, &error)) {
        std::fprintf(stderr, "zv6: music %s\n", core::EscapeControls(error).c_str());
        open_ = 0;
        return 0;
    }
    open_ = 1;
    deviceId_ = ++gLastDeviceId;
    // Zero is skipped: after 65535 the counter wraps to 0 and the next value, 1, is used.
    if (deviceId_ == 0) deviceId_ = ++gLastDeviceId;
    ui::Hwnd notify = notify_;
    uint16_t id = deviceId_;
    // Runs on the audio thread: only a post, never a call into the window.
    synth_->SetEndCallback([notify, id] {
        ui::PostMessage(notify, ui::MM_MCINOTIFY, kMciNotifySuccessful, ui::LParam(id));
    });
    return 1;
}

int MidiPlayer::Close() {
    if (NoMusic()) return 0;
    if (synth_) synth_->Unload();
    playing_ = 0;
    open_ = 0;
    return 1;
}

int MidiPlayer::Play() {
    if (NoMusic()) return 1;
    if (!open_) return 0;
    playing_ = 1;
    synth_->Play();
    return 1;
}

// Stop leaves open_ set, so a later Play starts the same piece again.
int MidiPlayer::Stop() {
    if (synth_) {
        synth_->Stop();
        playing_ = 0;
    }
    return 1;
}

int MidiPlayer::Pause() {
    if (NoMusic()) return 1;
    if (!open_) return 0;
    // A paused piece stays paused until Play; it sends no notice of its own.
    synth_->Pause();
    return 1;
}

int MidiPlayer::PlayFromStart() {
    if (NoMusic()) return 1;
    // Fails unless a piece is open and has been started with Play.
    if (!open_ || !playing_) return 0;
    synth_->Rewind();
    synth_->Play();
    return 1;
}

// Always returns 1, whether or not anything restarted.
int MidiPlayer::OnNotify(ui::WParam code, ui::LParam deviceId, int enabled) {
    MidiPlayer* p = gCurrentPlayer;
    // A late notice of a piece that has since been closed must not restart the new one.
    if (enabled && p && p->loop_ && code == kMciNotifySuccessful && p->open_ &&
        deviceId == ui::LParam(p->deviceId_)) {
        p->PlayFromStart();
    }
    return 1;
}

MidiPlayer* CreateMidiPlayer(ui::Hwnd notifyWindow, int kind) {
    // Only kind 1 makes a player. The caller frees it with DeleteMidiPlayer.
    if (kind != 1) return nullptr;
    return new MidiPlayer(notifyWindow);
}

void DeleteMidiPlayer(MidiPlayer* player) {
    delete player;
}

}  // namespace zv::fw
