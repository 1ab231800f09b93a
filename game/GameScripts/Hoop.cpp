/*
 * Sweeps the hoop between two ends derived from the camera's width and pays out extra balls when a
 * ball enters its trigger. Start, ResumeMoving and SetMoveDuration share one entry,
 * StartPingPongMovement, which puts the hoop at the left end and hands its body a new path. A pass
 * sets isCollecting, plays the effects, credits the match and schedules the call that clears the
 * flag.
 */
#include "game/GameScripts/Hoop.h"

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/GameScripts/Ball.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/MatchFeedback.h"

namespace pegfall {

void Hoop::Awake() {
    mainCamera = eng::Camera::Main(engine());
    spriteVisual = gameObject().GetComponent<eng::SpriteRenderer>();
    // Taken before any punch has run: both halves of the punch are measured from this scale, so
    // repeated passes cannot make the hoop drift in size.
    originalScale = transform().localScale();
    if (spriteVisual) spriteVisual->color = normalColor;
}

void Hoop::Start() { StartPingPongMovement(); }

void Hoop::OnDestroy() { engine().tweens.Kill(this); }

eng::Rigidbody2D* Hoop::Body() {
    eng::Rigidbody2D* body = &PathBodyOf(gameObject());
    if (body->bodyType() != eng::RigidbodyType2D::Kinematic) {
        eng::Log::Error("Hoop: its Rigidbody2D is not kinematic; it does not move");
        return nullptr;
    }
    return body;
}

// Only x is swept; the height and the present rotation about z are carried into the path's start
// pose. The duration covers one direction, so at 5 s the hoop is back at the left end after 10 s.
SlidePath::Def Hoop::Sweep(float left, float right, float y) const {
    SlidePath::Def def;
    def.start.position = {left, y};
    def.start.degrees = transform().localEulerAngles().z;
    def.worldPosition = true;
    def.axis = 0;
    def.from = left;
    def.to = right;
    def.duration = moveDuration;
    def.ease = moveEase;
    def.loop = SlidePath::Loop::Yoyo;
    return def;
}

void Hoop::StartPingPongMovement() {
    // The camera may have come after the hoop; take the scene's main one again.
    if (!mainCamera) mainCamera = eng::Camera::Main(engine());
    if (!mainCamera) {
        eng::Log::Error("Main Camera not found!");
        return;
    }
    const float h = mainCamera->ScreenHalfWidth();
    const float y = transform().position().y;
    // With h = 5 the hoop runs from -4 to 4. The left end stays left of the right one only while h
    // is greater than 1.
    const float left = 1.0f - h;
    const float right = h - 1.0f;
    // Checked before the hoop is placed, so one without a kinematic body stays where it was
    // authored.
    eng::Rigidbody2D* body = Body();
    if (!body) return;
    // Placed at the left end now; the path carries it on from the next step.
    transform().SetPosition({left, y, 0.0f});
    body->FollowPath(MakePath<SlidePath>(Sweep(left, right, y)));
    eng::Log::Info("Hoop started ping-pong movement between X: {0} and X: {1} at Y: {2}", left, right, y);
}

void Hoop::StopMoving() {
    if (auto* body = gameObject().GetComponent<eng::Rigidbody2D>(); body && body->followsPath()) body->StopPath();
}

bool Hoop::IsMoving() const {
    const auto* body = gameObject().GetComponent<eng::Rigidbody2D>();
    return body && body->followsPath();
}

void Hoop::ResumeMoving() { StartPingPongMovement(); }

void Hoop::SetMoveDuration(float duration) {
    // A sweep of no length (or a negative or non-finite one) would throw the
    // hoop from end to end every frame.
    if (!std::isfinite(duration) || duration <= 0.0f) {
        eng::Log::Error("Hoop: a move duration of {0} s is not a positive number of seconds; keeping {1} s", duration,
                        moveDuration);
        return;
    }
    moveDuration = duration;
    // The new duration takes effect through a new path, so the hoop jumps back to the left end,
    // and a halted hoop starts moving again.
    StartPingPongMovement();
}

void Hoop::OnTriggerEnter2D(eng::Collider2D& other) {
    // The flag goes up before anything is awarded, so a second ball, or the same one entering
    // again, earns nothing until the delayed call lowers it.
    if (!other.CompareTag(kBallTag) || isCollecting) return;
    isCollecting = true;
    OnBallCollected();
}

void Hoop::OnBallCollected() {
    eng::Log::Info("Ball passed through hoop! Extra ball awarded!");
    PlayCollectAnimation();
    if (MatchFeedback* feedback = MatchFeedback::Find(scene())) feedback->ExtraBall(transform().position(), extraBalls);
    if (GameManager* match = GameManager::Instance(engine())) match->AddExtraBalls(extraBalls);
    // The dead time runs on real time, whatever the game's time scale; the
    // call dies with the hoop.
    engine()
        .tweens
        .DelayedCall(
            collectPunchDuration,
            [this] {
                isCollecting = false;
                if (spriteVisual) spriteVisual->color = normalColor;
            },
            /*realTime=*/true)
        .SetLink(*this);
}

void Hoop::PlayCollectAnimation() {
    eng::TweenRunner& tweens = engine().tweens;
    // At 0.3 s the hoop grows to 1.3 times its size in 0.15 s and shrinks back in the next 0.15 s.
    const float half = collectPunchDuration * 0.5f;
    eng::Sequence punch = tweens.CreateSequence();
    punch.Append(eng::DoLocalScale(tweens, transform(), originalScale * collectScalePunch, half).SetEase(eng::Ease::OutQuad));
    punch.Append(eng::DoLocalScale(tweens, transform(), originalScale, half).SetEase(eng::Ease::InOutQuad));
    punch.SetLink(gameObject());
    // The tween only leads to the collect colour; the way back is the delayed call in
    // OnBallCollected, which sets normalColor in one step.
    if (spriteVisual) eng::DoColor(tweens, *spriteVisual, collectColor, half).SetEase(eng::Ease::OutQuad);
}

}  // namespace pegfall
