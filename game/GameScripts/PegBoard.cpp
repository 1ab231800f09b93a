/*
 * Builds two objects in a scene: one carries the peg registry with its burst template, the other
 * the sound manager with its audio sources and a haptic source. AddPegsAndSounds is the entry
 * point and hands back plain pointers to both components, which live in the scene. The sounds come
 * from one shared clip set.
 */
#include "game/GameScripts/PegBoard.h"

#include <utility>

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

// The catch and peg-pop sources' own volumes; the shot plays at full volume.
constexpr float kCatchVolume = 0.8f;
constexpr float kPopVolume = 0.6f;

// Turning playOnAwake off keeps the source silent until something plays it. The scene's engine
// must already offer the AudioEngine service, since the mixer group is looked up here.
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
    // The manager has to exist first, because this source takes its volume from the manager's
    // sfxVolume. It alone starts without a clip.
    audio->sfxSource = AddSource(object, nullptr, audio->sfxVolume);
    audio->shootSound = AddSource(object, clips.shot, 1.0f);
    // The peg hits are handed over as clips and get no source of their own.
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

}  // namespace pegfall
