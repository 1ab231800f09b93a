#include "game/GameScripts/PegBoard.h"

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/haptics/HapticClip.h"
#include "engine/haptics/HapticSource.h"
#include "game/GameScripts/AudioManager.h"
#include "game/GameScripts/PegManager.h"
#include "game/GameScripts/PegTemplate.h"

namespace pegfall {

namespace {

// The provisional board's rows: the top row's height, the step down between
// rows and across between pegs; odd rows are shifted by half a step.
constexpr float kTopRowY = 3.6f;
constexpr float kRowStep = 1.2f;
constexpr float kPegStep = 1.1f;
constexpr int kPegsPerRow = 7;
// The board sits a little right of centre, so a ball fired straight down
// glances off the top peg instead of balancing on it.
constexpr float kBoardShiftX = 0.15f;

// The catch and peg-pop sources' own volumes; the shot plays at full volume.
constexpr float kCatchVolume = 0.8f;
constexpr float kPopVolume = 0.6f;

eng::AudioSource* AddSource(eng::GameObject& object, eng::AudioClipPtr clip, float volume) {
    auto* source = object.AddComponent<eng::AudioSource>();
    source->playOnAwake = false;
    source->clip = std::move(clip);
    source->SetVolume(volume);
    // Routed through the effects group, so the settings' effects volume reaches it.
    source->outputAudioMixerGroup = object.scene().engine().Service<eng::AudioEngine>().mixer()->FindGroup("SFX");
    return source;
}

AudioManager& AddSounds(eng::Scene& scene) {
    const eng::SynthClipSet& clips = eng::SynthClips::Shared();
    eng::GameObject& object = *scene.CreateGameObject("AudioManager");
    auto* audio = object.AddComponent<AudioManager>();
    audio->sfxSource = AddSource(object, nullptr, audio->sfxVolume);
    audio->shootSound = AddSource(object, clips.shot, 1.0f);
    audio->pegHitSounds = clips.pegHits;
    audio->bucketCollectSound = AddSource(object, clips.bucketCatch, kCatchVolume);
    audio->pegDestroySound = AddSource(object, clips.pegPop, kPopVolume);
    auto* pulse = object.AddComponent<eng::HapticSource>();
    pulse->clip = eng::HapticClipSet::Standard().pegTap;
    audio->PegHaptic = pulse;
    return *audio;
}

}  // namespace

PegParts AddPegsAndSounds(eng::Scene& scene) {
    PegParts parts;
    parts.registry = scene.CreateGameObject("PegManager")->AddComponent<PegManager>();
    parts.registry->destructionParticleTemplate = PegBurstTemplate();
    parts.audio = &AddSounds(scene);
    return parts;
}

eng::GameObject& AddProvisionalBoard(eng::Scene& scene, int rows, int specialEvery) {
    eng::GameObject& board = *scene.CreateGameObject("ProvisionalBoard");
    int made = 0;
    for (int row = 0; row < rows; ++row) {
        const bool shifted = row % 2 == 1;
        const int count = shifted ? kPegsPerRow - 1 : kPegsPerRow;
        const float left = kBoardShiftX - 0.5f * kPegStep * static_cast<float>(count - 1);
        for (int i = 0; i < count; ++i, ++made) {
            const bool special = specialEvery > 0 && made % specialEvery == specialEvery - 1;
            const eng::Vec3 at{left + kPegStep * static_cast<float>(i), kTopRowY - kRowStep * static_cast<float>(row), 0.0f};
            scene.Instantiate(PegTemplate(special), at, {}, &board.transform);
        }
    }
    return board;
}

}  // namespace pegfall
