#pragma once
// One bucket at the bottom of the play field: its score multiplier, shown as
// "x{0}" on its label and by its tint, the collect punch and particles when a
// ball lands in it, and the staggered change animation of a reshuffle.
//
// The ball calls OnBallCollected once when it enters the bucket's trigger
// area; the bucket adds the shot's score and leaves the ball to remove itself.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace pegfall {

class BucketManager;

class Bucket : public eng::Component {
public:
    // Authored settings.
    int multiplier = 1;
    // Left empty, these are taken from the bucket's own object (and children) at creation.
    eng::Ref<eng::SpriteRenderer> bucketRenderer;
    eng::Ref<eng::WorldText> multiplierText;
    eng::Ref<eng::ParticleSystem> collectParticles;
    float collectPunchScale = 1.2f;
    float collectPunchDuration = 0.3f;

    // Run-time state.
    eng::Ref<eng::BoxCollider2D> bucketCollider;
    // Every scale animation returns to this.
    eng::Vec3 originalScale{1.0f, 1.0f, 1.0f};
    // The running scale animation (collect punch or multiplier change).
    eng::TweenHandle currentTween;
    eng::Ref<BucketManager> bucketManager;

    // Scores pegsHit × pointsPerPeg × multiplier, punches, bursts and, when the
    // manager asks for it, reshuffles the multipliers.
    void OnBallCollected(int pegsHit, int pointsPerPeg);
    void SetMultiplier(int value);
    int GetMultiplier() const;
    void SetColor(eng::Color color);
    void SetParticleColor(eng::Color color);
    // Takes the new value at once; the label and tint switch halfway through
    // a shrink-and-grow of `duration` seconds.
    void AnimateMultiplierChange(int newMultiplier, eng::Color newColor, float duration, eng::Ease ease);
    void UpdateVisuals();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlayCollectAnimation();
};

}  // namespace pegfall
