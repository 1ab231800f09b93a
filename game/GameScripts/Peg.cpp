#include "game/GameScripts/Peg.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenRunner.h"
#include "game/GameScripts/Ball.h"
#include "game/GameScripts/PegGlow.h"

namespace pegfall {

void Peg::Awake() {
    spriteVisual = gameObject().GetComponent<eng::SpriteRenderer>();
    if (!spriteVisual) {
        // Without a sprite the original scale stays zero and the authored tint stays.
        eng::Log::Error("Peg is missing SpriteVisual component!");
        return;
    }
    originalScale = transform().localScale();
    Tint(RestColor());
}

void Peg::OnDestroy() { KillCurrentTween(); }

void Peg::OnCollisionEnter2D(const eng::Collision2D& collision) {
    // Only the first contact with a ball lights the peg; the ball's own
    // contact step has already run for this contact and counted it.
    if (isHit || !collision.gameObject || !collision.gameObject->CompareTag(kBallTag)) return;
    OnHit();
}

void Peg::OnHit() {
    isHit = true;
    // Its glow looks at the hit in the next update pass, as it always did.
    if (glow) glow->SetUpdating(true);
    Tint(isSpecialPeg ? kSpecialHitColor : hitColor);
    AnimateHitPulse();
    eng::Log::Info("Peg hit! (Points will be calculated when ball is collected)");
}

void Peg::SetSpecialPeg(bool special) {
    isSpecialPeg = special;
    // The rest colour is shown even on a peg that is already hit.
    Tint(RestColor());
}

void Peg::SetColors(eng::Color normal, eng::Color hit) {
    normalColor = normal;
    hitColor = hit;
    if (!isHit) Tint(RestColor());
}

void Peg::ResetPeg() {
    isHit = false;
    KillCurrentTween();
    transform().SetLocalScale(originalScale);
    // A peg taken back from its removal is in the way of balls again.
    if (isBeingDestroyed) SetCollidersEnabled(true);
    isBeingDestroyed = false;
    Tint(RestColor());
}

void Peg::AnimateHitPulse() {
    KillCurrentTween();
    eng::TweenRunner& runner = engine().tweens;
    const float half = pulseDuration * 0.5f;
    eng::Sequence pulse = runner.CreateSequence();
    pulse.Append(eng::DoLocalScale(runner, transform(), originalScale * hitScalePulse, half).SetEase(eng::Ease::OutQuad));
    pulse.Append(eng::DoLocalScale(runner, transform(), originalScale, half).SetEase(eng::Ease::InOutQuad));
    currentTween = pulse.SetTarget(this).SetLink(gameObject());
}

void Peg::AnimateDestruction() {
    if (!BeginRemoval()) return;
    currentTween = ShrinkTween().OnComplete([this] { DestroySelf(); });
}

void Peg::AnimateDestructionWithFade() {
    if (!BeginRemoval()) return;
    eng::TweenRunner& runner = engine().tweens;
    eng::Sequence removal = runner.CreateSequence().Append(ShrinkTween());
    // A peg without a sprite still shrinks away; there is just nothing to fade.
    if (spriteVisual) {
        eng::Ref<eng::SpriteRenderer> sprite = spriteVisual;
        removal.Join(runner.To<float>([sprite] { return sprite ? sprite->color.a : 0.0f; },
                                      [sprite](float a) { if (sprite) sprite->color.a = a; }, 0.0f, scaleDownDuration)
                         .SetEase(eng::Ease::InQuad)
                         .SetTarget(spriteVisual.Get())
                         .SetLink(gameObject()));
    }
    currentTween = removal.SetTarget(this).SetLink(gameObject()).OnComplete([this] { DestroySelf(); });
}

void Peg::AnimateDestructionWithRotation() {
    if (!BeginRemoval()) return;
    eng::TweenRunner& runner = engine().tweens;
    eng::Sequence removal = runner.CreateSequence().Append(ShrinkTween());
    // FastBeyond360 takes the whole way from the start angle to 360: one full spin.
    removal.Join(eng::DoRotate(runner, transform(), eng::Vec3{0.0f, 0.0f, 360.0f}, scaleDownDuration,
                               eng::RotateMode::FastBeyond360)
                     .SetEase(eng::Ease::InQuad));
    currentTween = removal.SetTarget(this).SetLink(gameObject()).OnComplete([this] { DestroySelf(); });
}

void Peg::FadeOut(float duration) {
    if (!spriteVisual) return;
    eng::Ref<eng::SpriteRenderer> sprite = spriteVisual;
    // Runs beside any other animation: it neither marks the removal nor replaces currentTween.
    engine()
        .tweens.To<float>([sprite] { return sprite ? sprite->color.a : 0.0f; },
                          [sprite](float a) { if (sprite) sprite->color.a = a; }, 0.0f, duration)
        .SetEase(eng::Ease::InQuad)
        .SetTarget(spriteVisual.Get())
        .SetLink(gameObject())
        .OnComplete([this] { DestroySelf(); });
}

void Peg::Tint(eng::Color color) {
    if (spriteVisual) spriteVisual->color = color;
}

void Peg::KillCurrentTween() {
    currentTween.Kill(false);
    currentTween = {};
}

bool Peg::BeginRemoval() {
    if (isBeingDestroyed) return false;
    isBeingDestroyed = true;
    KillCurrentTween();
    // A peg on its way out is hit by nothing: it leaves the physics world
    // now rather than having its shape rebuilt on every frame of the shrink.
    SetCollidersEnabled(false);
    return true;
}

void Peg::SetCollidersEnabled(bool enabled) {
    // Walked in place: starting a removal allocates nothing.
    for (const auto& component : gameObject().components())
        if (auto* collider = eng::ComponentCast<eng::Collider2D>(component.get())) collider->SetEnabled(enabled);
}

eng::TweenHandle Peg::ShrinkTween() {
    return eng::DoLocalScale(engine().tweens, transform(), eng::Vec3{0.0f, 0.0f, 0.0f}, scaleDownDuration)
        .SetEase(scaleDownEase);
}

void Peg::DestroySelf() { scene().Destroy(&gameObject()); }

}  // namespace pegfall
