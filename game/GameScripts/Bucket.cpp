/*
 * Turns a caught ball into score and feedback, and drives one bucket's label, tint and scale.
 * Awake collects the parts the other methods work on, and Start writes the first label from the
 * multiplier. The collect punch and the multiplier change share currentTween: each kills the
 * running animation before storing its own, so one bucket never has two tweens pulling at its
 * scale.
 */
#include "game/GameScripts/Bucket.h"

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/GameScripts/BucketManager.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/MatchFeedback.h"

namespace pegfall {

void Bucket::Awake() {
    bucketCollider = gameObject().GetComponent<eng::BoxCollider2D>();
    // The ball finds the bucket by entering this area, so it must not collide.
    if (bucketCollider) bucketCollider->SetTrigger(true);
    if (!bucketRenderer) bucketRenderer = gameObject().GetComponent<eng::SpriteRenderer>();
    if (!multiplierText) multiplierText = gameObject().GetComponentInChildren<eng::WorldText>();
    if (!collectParticles) collectParticles = gameObject().GetComponentInChildren<eng::ParticleSystem>();
    if (collectParticles) collectParticles->Stop();
    // Read before either animation has touched the scale. Both compute their targets from this
    // value, not from the current scale, so an interrupted animation can't leave the bucket
    // permanently larger or smaller.
    originalScale = transform().localScale();
    bucketManager = scene().FindObjectOfType<BucketManager>();
}

void Bucket::Start() { UpdateVisuals(); }

void Bucket::OnDestroy() { currentTween.Kill(); }

void Bucket::OnBallCollected(int pegsHit, int pointsPerPeg) {
    // The value at the moment of the catch, before any reshuffle below.
    const int m = multiplier;
    PlayCollectAnimation();
    if (collectParticles) collectParticles->Play();
    if (MatchFeedback* feedback = MatchFeedback::Find(scene())) {
        const eng::Vec3 at = transform().position();
        const float top = bucketRenderer ? bucketRenderer->worldSize().y * 0.5f : 0.3f;
        // Read before the reshuffle at the end, so the feedback gets the colour that belongs to m.
        const eng::Color tint = bucketRenderer ? bucketRenderer->color : eng::Color::White();
        feedback->BallCaught({at.x, at.y + top, 0.0f}, pegsHit, pointsPerPeg, m, tint);
    }
    // For example, 7 pegs at 10 points in an x4 bucket add 280; a ball that hit no pegs adds 0.
    if (GameManager* match = GameManager::Instance(engine())) match->AddScore(pegsHit * pointsPerPeg * m);
    // BucketManager::OnBallCollected makes the same test, so calling it as well for one catch
    // would deal twice and use up twice the draws.
    if (bucketManager && bucketManager->randomizeAfterEachBall) bucketManager->RandomizeMultipliersWithAnimation();
}

// The tint is left alone; the manager follows this with SetColor.
void Bucket::SetMultiplier(int value) {
    multiplier = value;
    UpdateVisuals();
}

int Bucket::GetMultiplier() const { return multiplier; }

void Bucket::SetColor(eng::Color color) {
    if (bucketRenderer) bucketRenderer->color = color;
    SetParticleColor(color);
}

void Bucket::SetParticleColor(eng::Color color) {
    if (collectParticles) collectParticles->startColor = color;
}

void Bucket::UpdateVisuals() {
    if (multiplierText) multiplierText->text = eng::Format("x{0}", multiplier);
}

void Bucket::AnimateMultiplierChange(int newMultiplier, eng::Color newColor, float duration, eng::Ease ease) {
    // A catch from here on scores with the new value, though the label still
    // shows the old one until the halfway switch.
    multiplier = newMultiplier;
    currentTween.Kill();
    eng::TweenRunner& tweens = engine().tweens;
    eng::Sequence sequence = tweens.CreateSequence();
    // With a duration of 0.5 the bucket shrinks to 80% in 0.25 s, switches label and tint, then
    // grows back in 0.25 s.
    sequence.Append(eng::DoLocalScale(tweens, transform(), originalScale * 0.8f, duration * 0.5f).SetEase(eng::Ease::InQuad));
    sequence.AppendCallback([this, newColor] {
        UpdateVisuals();
        SetColor(newColor);
    });
    sequence.Append(eng::DoLocalScale(tweens, transform(), originalScale, duration * 0.5f).SetEase(ease));
    // The callback above holds `this`, so the sequence must not outlive the bucket; OnDestroy also
    // kills it through currentTween.
    sequence.SetLink(*this);
    currentTween = sequence;
}

void Bucket::PlayCollectAnimation() {
    currentTween.Kill();
    eng::TweenRunner& tweens = engine().tweens;
    // The defaults give 0.15 s up to 1.2 times the original scale and 0.15 s back.
    const float half = collectPunchDuration * 0.5f;
    eng::Sequence sequence = tweens.CreateSequence();
    sequence.Append(eng::DoLocalScale(tweens, transform(), originalScale * collectPunchScale, half).SetEase(eng::Ease::OutQuad));
    sequence.Append(eng::DoLocalScale(tweens, transform(), originalScale, half).SetEase(eng::Ease::InOutQuad));
    sequence.SetLink(*this);
    currentTween = sequence;
}

}  // namespace pegfall
