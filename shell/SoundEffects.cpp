/*
 * Loads, looks up and plays the shell's fixed set of sound effects, which live in the current
 * shell world's effects array, so each installed world has its own. LoadSoundEffects makes one
 * effect per file name, replacing any already loaded, and FreeSoundEffects empties every slot. The
 * queries and PlaySoundEffect check the index and the slot first, so they may be called before
 * loading or after freeing.
 */
#include "shell/SoundEffects.h"

#include <array>
#include <memory>
#include <string>

#include "framework/ProcessState.h"
#include "framework/media/SoundManager.h"
#include "shell/Settings.h"
#include "shell/ShellWorld.h"

namespace zv::shell {

namespace {

// Indexed by effect number; each name starts with a backslash because it is appended straight to
// the program directory.
constexpr const char* kSoundFileNames[kSoundEffectCount] = {
    "\\chakudan.wav", "\\alart.wav", "\\zenmetsu.wav", "\\message.wav", "\\message1.wav"};
auto& Effects() { return CurrentShellWorld().effects; }

}  // namespace

const char* SoundEffectFileName(int effect) {
    return effect >= 0 && effect < kSoundEffectCount ? kSoundFileNames[effect] : nullptr;
}

int LoadSoundEffects() {
    auto& effects = Effects();
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const std::string path = std::string(fw::GetProgramDirectory()) + kSoundFileNames[i];
        effects[i] = std::make_unique<fw::SoundEffect>(path.c_str());
    }
    return 1;
}

int FreeSoundEffects() {
    for (auto& e : Effects()) e.reset();
    return 1;
}

bool IsSoundEffectLoaded(int effect) {
    return effect >= 0 && effect < kSoundEffectCount && Effects()[effect] != nullptr;
}

uint16_t SoundEffectSlot(int effect) {
    return IsSoundEffectLoaded(effect) ? Effects()[effect]->Slot() : fw::kNoSoundSlot;
}

int PlaySoundEffect(int effect) {
    // A sound setting of 0 silences everything before the effect number is even checked.
    if (GetSound() == 0) return 0;
    if (effect < 0 || effect >= kSoundEffectCount) return 0;
    // Without sound the effects were never loaded: there is nothing to play.
    const auto& effects = Effects();
    if (!fw::IsSoundAvailable() || !effects[effect]) return 0;
    effects[effect]->Play(0);
    return 1;
}

}  // namespace zv::shell
