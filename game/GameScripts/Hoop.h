#pragma once
// The extra-ball hoop: it glides endlessly from one unit inside the left
// screen edge to one unit inside the right one and back. A ball passing
// through it awards extra balls, punches its size and flashes its tint; for
// collectPunchDuration seconds of real time afterwards it ignores balls.
//
// Its own collider must be a trigger area (the hoop template makes it one).
// The sweep is a closed-form path followed by the hoop's kinematic body,
// carried by the physics steps: no tween poses it frame by frame.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/GameScripts/ElementPaths.h"

namespace pegfall {

class Hoop : public eng::Component {
public:
    // Authored settings.
    // Seconds of one sweep from one side to the other.
    float moveDuration = 5.0f;
    eng::Ease moveEase = eng::Ease::InOutSine;
    float collectScalePunch = 1.3f;
    // Length of the collect animation, and the dead time after a pass.
    float collectPunchDuration = 0.3f;
    eng::Color normalColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    eng::Color collectColor{0.0f, 1.0f, 0.0f, 1.0f};
    int extraBalls = 1;

    // Run-time state.
    eng::Ref<eng::Camera> mainCamera;
    eng::Ref<eng::SpriteRenderer> spriteVisual;
    eng::Vec3 originalScale{1.0f, 1.0f, 1.0f};
    // Set from a pass until the dead time ends.
    bool isCollecting = false;

    // Puts the hoop at the left end and starts the endless sweep.
    void StartPingPongMovement();
    // Halts the hoop where it is.
    void StopMoving();
    // Starts the sweep afresh from the left end.
    void ResumeMoving();
    void SetMoveDuration(float duration);
    // Whether the hoop is sweeping (not halted, not without a camera).
    bool IsMoving() const;
    // The sweep from `left` to `right` and back at height `y` (world), the
    // curve the hoop's body follows.
    SlidePath::Def Sweep(float left, float right, float y) const;
    void OnBallCollected();

    void Awake() override;
    void Start() override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;
    void OnDestroy() override;

private:
    void PlayCollectAnimation();
    // The hoop's kinematic body, made if the hoop was authored without one.
    eng::Rigidbody2D* Body();
};

}  // namespace pegfall
