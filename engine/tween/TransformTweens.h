#pragma once
// Tweens of the common properties of a Transform. Each one targets the
// transform (so runner.Kill(&transform) and IsTweening(&transform) reach it)
// and is linked to its GameObject's life, so it dies quietly with the object.
//
//     DoLocalScale(engine.tweens, transform(), Vec3{0, 0, 0}, 0.2f).SetEase(Ease::InBack);

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

namespace detail {
inline TweenHandle BindToTransform(TweenHandle tween, Transform& transform) {
    return tween.SetTarget(&transform).SetLink(transform.gameObject->Life());
}
}  // namespace detail

// World position.
inline TweenHandle DoMove(TweenRunner& runner, Transform& transform, Vec3 end, float duration) {
    Transform* t = &transform;
    return detail::BindToTransform(
        runner.To<Vec3>([t] { return t->position(); }, [t](Vec3 v) { t->SetPosition(v); }, end, duration), transform);
}

inline TweenHandle DoLocalMove(TweenRunner& runner, Transform& transform, Vec3 end, float duration) {
    Transform* t = &transform;
    return detail::BindToTransform(
        runner.To<Vec3>([t] { return t->localPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, end, duration),
        transform);
}

inline TweenHandle DoLocalScale(TweenRunner& runner, Transform& transform, Vec3 end, float duration) {
    Transform* t = &transform;
    return detail::BindToTransform(
        runner.To<Vec3>([t] { return t->localScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, end, duration),
        transform);
}

// World rotation, Euler degrees.
inline TweenHandle DoRotate(TweenRunner& runner, Transform& transform, Vec3 endEuler, float duration,
                            RotateMode mode = RotateMode::Fast) {
    Transform* t = &transform;
    return detail::BindToTransform(runner.Rotate([t] { return t->eulerAngles(); },
                                                 [t](Vec3 v) { t->SetEulerAngles(v); }, endEuler, duration, mode),
                                   transform);
}

inline TweenHandle DoLocalRotate(TweenRunner& runner, Transform& transform, Vec3 endEuler, float duration,
                                 RotateMode mode = RotateMode::Fast) {
    Transform* t = &transform;
    return detail::BindToTransform(runner.Rotate([t] { return t->localEulerAngles(); },
                                                 [t](Vec3 v) { t->SetLocalEulerAngles(v); }, endEuler, duration,
                                                 mode),
                                   transform);
}

}  // namespace eng
