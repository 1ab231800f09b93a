#pragma once
// Turns its object, and with it whatever hangs below it (a ring of pegs).
// An endless turn about z is a path in closed form (the angle as a function
// of time since the rotation began), followed by the object's kinematic
// Rigidbody2D: the physics world turns the object at every fixed step and
// gives the body the spin of the turn, so the ball meets a turning surface.
// One-shot turns, offsets and turns about other axes are tweens. The
// component has no per-frame work.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/GameScripts/ElementPaths.h"

namespace eng {
class Rigidbody2D;
}

namespace pegfall {

// Board files store the rotate mode by number, so the engine's order must stay.
static_assert(static_cast<int>(eng::RotateMode::Fast) == 0 && static_cast<int>(eng::RotateMode::FastBeyond360) == 1 &&
                  static_cast<int>(eng::RotateMode::WorldAxisAdd) == 2 &&
                  static_cast<int>(eng::RotateMode::LocalAxisAdd) == 3,
              "RotateMode must keep the numbers Fast 0, FastBeyond360 1, WorldAxisAdd 2, LocalAxisAdd 3");

class RotatingElement : public eng::Component {
public:
    // Which endless rotation runs.
    enum class RotationStyle { Continuous = 0, PingPong = 1, Interval = 2 };

    // Rotation settings.
    bool rotateOnStart = true;
    // Per-axis weights of the continuous turn: each cycle turns by this × 360°.
    eng::Vec3 rotationAxis{0.0f, 0.0f, 1.0f};
    // Degrees per second: one continuous cycle lasts 360 / rotationSpeed seconds.
    float rotationSpeed = 30.0f;
    // Rotate mode of the continuous turn (Fast 0, FastBeyond360 1,
    // WorldAxisAdd 2, LocalAxisAdd 3).
    eng::RotateMode rotateMode = eng::RotateMode::FastBeyond360;
    // Rotation style.
    RotationStyle rotationStyle = RotationStyle::Continuous;
    // Swing settings (PingPong): the far end is the world angle swingAngle × 0.5
    // about z; each leg takes swingDuration × 0.5.
    float swingAngle = 90.0f;
    float swingDuration = 2.0f;
    eng::Ease swingEase = eng::Ease::InOutSine;
    // Interval settings: a turn about world z, then a hold.
    float intervalRotationAmount = 90.0f;
    float intervalDuration = 1.0f;
    float intervalDelay = 2.0f;
    eng::Ease intervalEase = eng::Ease::InOutQuad;

    // Run-time: the tween of a one-shot turn (RotateToAngle) or of a turn
    // about other axes than z; empty otherwise. Offset tweens
    // (AddRotationOffset) are never kept here.
    eng::TweenHandle rotationTween{};

    // Whether a rotation runs or is paused, and whether it is paused.
    bool RotationActive() const;
    bool RotationPaused() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Stops the current rotation and starts the one of rotationStyle.
    void StartRotation();
    // Kills an active rotation tween where it stands (without completing it).
    void StopRotation();
    void PauseRotation();
    void ResumeRotation();
    // Stores the speed; restarts only a Continuous rotation that is active.
    void SetRotationSpeed(float newSpeed);
    // Stores the style and always starts it.
    void SetRotationStyle(RotationStyle newStyle);
    // A single turn, the shortest way, to the world angles (0, 0, targetAngle).
    void RotateToAngle(float targetAngle, float duration, eng::Ease ease);
    // A separate, unkept tween adding `degrees` about world z (OutElastic).
    void AddRotationOffset(float degrees, float duration);

private:
    void StartContinuousRotation();
    void StartPingPongRotation();
    void StartIntervalRotation();

    // The object's kinematic body, added when the object has none.
    eng::Rigidbody2D& Body();
    // The body when it follows a path, else null.
    eng::Rigidbody2D* Following() const;
    void Follow(TurnPath::Def def);
    // The object and all above it turn only about z: a path can turn it.
    bool Planar() const;
    // A turn that starts from the object's pose now, relative to its parent.
    TurnPath::Def TurnFromHere() const;
    // The angle brought into (-180, 180], as a shortest turn reads it.
    static float WrapDegrees(float d);

    // Degrees of offset turns, shared with the path followed.
    std::shared_ptr<float> offset_ = std::make_shared<float>(0.0f);

    // The value is finite; logs an error naming `what` when not.
    bool AngleFinite(float value, const char* what) const;
    // A rotation tween exists and is still active (paused counts).
    bool HasActiveTween() const;
    // An unstarted tween of the world rotation.
    eng::TweenHandle RotateWorld(eng::Vec3 endEuler, float duration, eng::RotateMode mode) const;
};

}  // namespace pegfall
