#pragma once
// One target of the board. A peg lights up the first time a ball touches it,
// pulses, and is later removed by a shrinking animation when the peg registry
// clears the pegs the last shot lit. It does not score: the ball counts the
// hit and the bucket (or the miss rule) works out the points.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace pegfall {

class PegGlow;

class Peg : public eng::Component {
public:
    // The fixed tint of a special peg once hit: a saturated yellow.
    static constexpr eng::Color kSpecialHitColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    // Authored settings.
    eng::Color normalColor{0.0f, 0.0f, 1.0f, 1.0f};
    // The tint of an ordinary peg once hit, and of a special peg before it is hit.
    eng::Color hitColor{0.0f, 1.0f, 0.0f, 1.0f};
    bool isSpecialPeg = false;
    // Stored and readable; the scoring uses the ball's points per peg instead.
    int32_t pointValue = 10;
    float hitScalePulse = 1.2f;
    float pulseDuration = 0.2f;
    float scaleDownDuration = 0.5f;
    eng::Ease scaleDownEase = eng::Ease::InBack;

    // Run-time state.
    eng::Ref<eng::SpriteRenderer> spriteVisual;
    bool isHit = false;
    // The glow that waits for this peg's hit (set by the glow itself).
    eng::Ref<PegGlow> glow;
    eng::Vec3 originalScale{0.0f, 0.0f, 0.0f};
    bool isBeingDestroyed = false;
    // The running animation, killed (never completed) before a new one starts.
    eng::TweenHandle currentTween;

    bool IsHit() const { return isHit; }
    bool IsSpecialPeg() const { return isSpecialPeg; }
    int32_t GetPointValue() const { return pointValue; }
    void SetPointValue(int32_t points) { pointValue = points; }
    void SetSpecialPeg(bool special);
    void SetColors(eng::Color normal, eng::Color hit);
    void ResetPeg();

    void AnimateHitPulse();
    // Shrinks the peg to nothing and destroys it; the clearing sequence's removal.
    // Each removal takes the peg's colliders out of the world when it starts.
    void AnimateDestruction();
    void AnimateDestructionWithFade();
    // Shrinks while spinning one full turn.
    void AnimateDestructionWithRotation();
    // Fades the sprite out over `duration` seconds and destroys the peg.
    void FadeOut(float duration);

    void Awake() override;
    void OnDestroy() override;
    void OnCollisionEnter2D(const eng::Collision2D& collision) override;

private:
    void OnHit();
    // The tint of the unhit state: special pegs show hitColor, others normalColor.
    eng::Color RestColor() const { return isSpecialPeg ? hitColor : normalColor; }
    void Tint(eng::Color color);
    void KillCurrentTween();
    // Marks the peg as being removed and takes it out of the physics world;
    // false when a removal is already running.
    bool BeginRemoval();
    void SetCollidersEnabled(bool enabled);
    eng::TweenHandle ShrinkTween();
    void DestroySelf();
};

}  // namespace pegfall
