/*
 * Holds the playback settings of one source and turns its play and stop calls into voices of the
 * audio service. Only the clip's voice is remembered, by its id; one-shots are reached again only
 * through the source as a whole. Starting a sound requires the service, while stopping and
 * querying merely look for it and treat its absence as nothing playing.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

AudioEngine& AudioSource::Audio() const { return engine().Service<AudioEngine>(); }

void AudioSource::SetVolume(float value) {
    // Without this check fmax would turn NaN into 0 and silently mute the source.
    if (std::isnan(value)) {
        Log::Error("The audio source on {0} was given a volume of NaN; it stays at {1}", gameObject().name, volume_);
        return;
    }
    volume_ = std::fmin(std::fmax(value, 0.0f), 1.0f);
}

void AudioSource::SetPitch(float value) {
    // NaN would fail both range comparisons below and be stored as it is.
    if (std::isnan(value)) {
        Log::Error("The audio source on {0} was given a pitch of NaN; it stays at {1}", gameObject().name, pitch_);
        return;
    }
    if (value < kMinPitch || value > kMaxPitch) {
        const float clamped = std::fmin(std::fmax(value, kMinPitch), kMaxPitch);
        Log::Warning("The audio source on {0} was given a pitch of {1}; pitches run from {2} to {3}, so it plays at {4}",
                     gameObject().name, value, kMinPitch, kMaxPitch, clamped);
        value = clamped;
    }
    pitch_ = value;
}

void AudioSource::Play() {
    if (!clip) {
        Log::Warning("The audio source on {0} was asked to play but has no clip", gameObject().name);
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("The audio source on {0} is disabled and cannot play {1}", gameObject().name, clip->name());
        return;
    }
    AudioEngine& audio = Audio();
    audio.StopVoice(clipVoice_);
    clipVoice_ = audio.StartVoice(*this, clip, 1.0f, false);
    // Continuing needs the new voice's id, so it comes after StartVoice. On success the fade-in is
    // skipped, as it would pull the music back to silence.
    if (continueReleased && audio.ContinueReleased(clipVoice_, clip)) return;
    if (fadeInSeconds > 0.0f) audio.FadeInVoice(clipVoice_, fadeInSeconds);
}

void AudioSource::Stop() {
    // Stop may run while the engine is being torn down; no service is made then.
    if (AudioEngine* audio = engine().FindService<AudioEngine>()) audio->StopSource(*this);
    clipVoice_ = 0;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("The audio source on {0} was asked to play a one-shot without a clip", gameObject().name);
        return;
    }
    // The negated range also catches NaN, which becomes 0: the one-shot still starts, but silent.
    // A scale of 20 becomes 16.
    if (!(volumeScale >= 0.0f && volumeScale <= 16.0f)) {
        const float clamped = std::isnan(volumeScale) ? 0.0f : std::fmin(std::fmax(volumeScale, 0.0f), 16.0f);
        Log::Warning("The one-shot {0} on {1} was given a volume scale of {2}; it plays at {3}", oneShot->name(),
                     gameObject().name, volumeScale, clamped);
        volumeScale = clamped;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("The audio source on {0} is disabled and cannot play the one-shot {1}", gameObject().name,
                     oneShot->name());
        return;
    }
    // The id is dropped, so time() never reflects a one-shot, though isPlaying() does.
    Audio().StartVoice(*this, oneShot, volumeScale, true);
}

bool AudioSource::isPlaying() const {
    const AudioEngine* audio = engine().FindService<AudioEngine>();
    return audio && audio->SourcePlaying(*this);
}

float AudioSource::time() const {
    const AudioEngine* audio = engine().FindService<AudioEngine>();
    return audio ? audio->VoiceTime(clipVoice_) : 0.0f;
}

float AudioSource::EffectiveGain() const {
    if (mute) return 0.0f;
    const float group = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
    // The result can exceed 1, as a group may amplify: volume 0.5 through a group at +20 dB gives
    // 5.
    return volume_ * group;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // The release must precede Stop(), which would cut the clip at once. Stop() then still ends
    // the one-shots, which get no fade.
    if (releaseSeconds > 0.0f && clipVoice_ != 0)
        if (AudioEngine* audio = engine().FindService<AudioEngine>()) {
            audio->ReleaseVoice(clipVoice_, releaseSeconds);
            // Forgetting the id keeps a later Play() from stopping the voice that is fading out.
            clipVoice_ = 0;
        }
    Stop();
}

}  // namespace eng
