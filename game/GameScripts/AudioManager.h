#pragma once
// The game scene's sound-effect player for shots, peg hits, catches and peg
// removals. It owns one effects source for the varied peg-hit one-shots and
// refers to three further sources, each authored with its own clip and
// volume, which the cannon and the ball start directly. A counted peg hit
// also plays a haptic pulse.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/haptics/HapticSource.h"

namespace eng {
class Engine;
}  // namespace eng

namespace pegfall {

class AudioManager : public eng::Component {
public:
    // The live sound manager, or nullptr when there is none.
    static AudioManager* Instance(const eng::Engine& engine);

    // Authored settings and references.
    // Plays the peg-hit one-shots; made at creation when left empty.
    eng::Ref<eng::AudioSource> sfxSource;
    eng::Ref<eng::AudioSource> shootSound;
    // The peg-hit variations; one is picked at random per hit.
    std::vector<eng::AudioClipPtr> pegHitSounds;
    eng::Ref<eng::AudioSource> bucketCollectSound;
    eng::Ref<eng::AudioSource> pegDestroySound;
    // Volume of sfxSource and base volume of each one-shot, in [0, 1].
    float sfxVolume = 1.0f;
    bool randomizePitch = true;
    // Half-width of the pitch variation around 1.
    float pitchVariation = 0.1f;
    eng::Ref<eng::HapticSource> PegHaptic;

    void PlayPegHitSound();
    void PlaySFX(const eng::AudioClipPtr& clip, float volumeScale);
    void PlayShootSound();
    void PlayBucketCollectSound();
    void PlayPegDestroySound();
    void SetSFXVolume(float volume);

    void Awake() override;

};

}  // namespace pegfall
