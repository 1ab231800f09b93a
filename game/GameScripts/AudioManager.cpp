#include "game/GameScripts/AudioManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace pegfall {

AudioManager* AudioManager::Instance(const eng::Engine& engine) { return engine.instances.Get<AudioManager>(); }

void AudioManager::Awake() {
    // A second sound manager leaves the first in place and stays itself.
    if (!Instance(engine())) engine().instances.Set(this);
    if (!sfxSource) {
        eng::AudioSource* source = gameObject().AddComponent<eng::AudioSource>();
        source->playOnAwake = false;
        sfxSource = source;
    }
    sfxSource->SetVolume(sfxVolume);
}

void AudioManager::PlayPegHitSound() {
    if (PegHaptic) PegHaptic->Play();
    // With no clip to choose from the hit is felt but not heard.
    if (pegHitSounds.empty()) return;
    const int index = engine().random.Range(0, static_cast<int>(pegHitSounds.size()));
    PlaySFX(pegHitSounds[static_cast<size_t>(index)], 0.7f);
}

void AudioManager::PlaySFX(const eng::AudioClipPtr& clip, float volumeScale) {
    if (!clip || !sfxSource) return;
    const float pitch = randomizePitch ? 1.0f + engine().random.Range(-pitchVariation, pitchVariation) : 1.0f;
    sfxSource->SetPitch(pitch);
    // The source plays at sfxVolume (set at creation and by SetSFXVolume), so
    // the one-shot is heard at sfxVolume × volumeScale.
    sfxSource->PlayOneShot(clip, volumeScale);
}

void AudioManager::PlayShootSound() {
    if (shootSound) shootSound->Play();
}

void AudioManager::PlayBucketCollectSound() {
    if (bucketCollectSound) bucketCollectSound->Play();
}

void AudioManager::PlayPegDestroySound() {
    if (pegDestroySound) pegDestroySound->Play();
}

void AudioManager::SetSFXVolume(float volume) {
    sfxVolume = std::clamp(volume, 0.0f, 1.0f);
    if (sfxSource) sfxSource->SetVolume(sfxVolume);
}

}  // namespace pegfall
