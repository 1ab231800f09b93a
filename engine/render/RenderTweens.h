#pragma once
// Tweens of a world drawable's colour and alpha (a peg lighting up or fading
// away, the hoop flashing). Each targets the component, so
// runner.Kill(&sprite) and IsTweening(&sprite) reach it, and is linked to the
// component's life, so it dies quietly with its object.
//
//     DoFade(engine.tweens, *sprite, 0.0f, 0.3f).SetEase(Ease::InQuad);

#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

namespace detail {
template <typename D>
TweenHandle DoDrawableColor(TweenRunner& runner, D& drawable, Color end, float duration) {
    D* d = &drawable;
    return runner.To<Color>([d] { return d->color; }, [d](Color c) { d->color = c; }, end, duration)
        .SetTarget(d)
        .SetLink(*d);
}

// Only the alpha moves: a colour set meanwhile by other code is kept.
template <typename D>
TweenHandle DoDrawableFade(TweenRunner& runner, D& drawable, float endAlpha, float duration) {
    D* d = &drawable;
    return runner.To<float>([d] { return d->color.a; }, [d](float a) { d->color.a = a; }, endAlpha, duration)
        .SetTarget(d)
        .SetLink(*d);
}
}  // namespace detail

inline TweenHandle DoColor(TweenRunner& runner, SpriteRenderer& sprite, Color end, float duration) {
    return detail::DoDrawableColor(runner, sprite, end, duration);
}
inline TweenHandle DoFade(TweenRunner& runner, SpriteRenderer& sprite, float endAlpha, float duration) {
    return detail::DoDrawableFade(runner, sprite, endAlpha, duration);
}
inline TweenHandle DoColor(TweenRunner& runner, WorldText& text, Color end, float duration) {
    return detail::DoDrawableColor(runner, text, end, duration);
}
inline TweenHandle DoFade(TweenRunner& runner, WorldText& text, float endAlpha, float duration) {
    return detail::DoDrawableFade(runner, text, endAlpha, duration);
}

}  // namespace eng
