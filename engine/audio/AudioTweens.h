#pragma once
// Tweens of an AudioSource's volume. Each targets the source (so
// runner.Kill(&source) reaches it) and is linked to the source's life, so it
// dies quietly with the source.
//
//     DoFade(engine.tweens, *bgmusic, bgmusic->volume() / 15.0f, 0.4f).SetEase(Ease::InQuad);

#include "engine/audio/AudioSource.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

inline TweenHandle DoFade(TweenRunner& runner, AudioSource& source, float end, float duration) {
    AudioSource* s = &source;
    return runner.To<float>([s] { return s->volume(); }, [s](float v) { s->SetVolume(v); }, end, duration)
        .SetTarget(s)
        .SetLink(s->Life());
}

}  // namespace eng
