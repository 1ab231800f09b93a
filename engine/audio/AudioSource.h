#pragma once
// A sound source on a scene object. Play() starts its clip from the start
// (restarting it when it is already playing); PlayOneShot() adds a voice
// that overlaps everything else the source plays; Stop() silences both.
//
// The main clip follows the source live: volume, pitch, mute, loop and the
// output group changed while it plays take effect at once (a volume tween
// fades it). A one-shot takes the pitch the source had when it started and
// keeps it, so several overlapping one-shots can each have their own pitch;
// its volume is the source's live volume × its volume scale.
//
// Every voice is mixed by the AudioEngine service on real time, so a sound
// plays the same with or without an audio device. Disabling or destroying
// the source stops its voices; enabling it with playOnAwake set and a clip
// starts the clip.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace eng {

class AudioEngine;

constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 4.0f;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    // Start the clip when the source becomes active and enabled.
    bool playOnAwake = true;
    // A muted source keeps playing (its voices advance) but is not heard.
    bool mute = false;
    // The mixer group the source plays through; none means straight to the
    // output at the source's own volume.
    AudioMixerGroupPtr outputAudioMixerGroup;
    // Music between scenes: Play() rises from silence over fadeInSeconds, and
    // when the source goes (disabled, destroyed with its scene) its clip fades
    // out over releaseSeconds instead of stopping. With continueReleased, a
    // Play() of a clip still fading from a source that went takes up where it
    // is. Stop() always stops at once.
    float fadeInSeconds = 0.0f;
    float releaseSeconds = 0.0f;
    bool continueReleased = false;

    float volume() const { return volume_; }
    // Clamped to [0, 1]; NaN is refused with an error.
    void SetVolume(float value);
    float pitch() const { return pitch_; }
    // Playback speed: 2 plays an octave higher in half the time. Clamped to
    // [kMinPitch, kMaxPitch] with a warning; NaN is refused with an error.
    void SetPitch(float value);

    // Starts `clip` from its start; a warning and nothing when there is none.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Plays `oneShot` once at volume × volumeScale, overlapping whatever the
    // source already plays. volumeScale is clamped to [0, 16].
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);

    // Whether the clip or any one-shot of this source is playing.
    bool isPlaying() const;
    // Seconds into the clip's playback (0 when it is not playing).
    float time() const;

    // The gain this source's voices are heard at: volume × mute × the output
    // group's gain (a one-shot multiplies its volume scale on top).
    float EffectiveGain() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioEngine& Audio() const;

    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    // The voice playing `clip`, 0 for none.
    uint64_t clipVoice_ = 0;
};

}  // namespace eng
