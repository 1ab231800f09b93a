#pragma once
// Slides its object back and forth along one axis of the board, carrying
// whatever hangs below it (pegs, obstacles). An endless movement is a path in
// closed form (the pose as a function of time since the movement began),
// followed by the object's kinematic Rigidbody2D: the physics world puts the
// object on the path at every fixed step and gives the body the velocity of
// the move, so the ball meets a moving surface. A one-shot move is a tween.
// The component has no per-frame work.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/GameScripts/ElementPaths.h"

namespace eng {
class Rigidbody2D;
}

namespace pegfall {

class MovingElement : public eng::Component {
public:
    // The coordinate that moves: x for Horizontal, y for Vertical.
    enum class MovementAxis { Horizontal = 0, Vertical = 1 };
    // Which endless movement runs.
    enum class MovementStyle { PingPong = 0, Loop = 1, Interval = 2 };
    // Where the element is placed when it starts.
    enum class StartPosition { Min = 0, Max = 1, Center = 2, Current = 3 };

    // Movement settings.
    bool moveOnStart = true;
    MovementAxis movementAxis = MovementAxis::Horizontal;
    // Movement bounds: absolute values of the moving coordinate, in local or
    // world space according to useLocalPosition (not offsets from the
    // authored place).
    float minPosition = -5.0f;
    float maxPosition = 5.0f;
    bool useLocalPosition = true;
    // Movement style.
    MovementStyle movementStyle = MovementStyle::PingPong;
    // Ping-pong and loop settings: one leg.
    float movementDuration = 2.0f;
    eng::Ease movementEase = eng::Ease::InOutSine;
    // Interval settings: the move, then the hold.
    float intervalDuration = 1.0f;
    float intervalDelay = 1.0f;
    eng::Ease intervalEase = eng::Ease::InOutQuad;
    // Start position.
    StartPosition startFrom = StartPosition::Min;

    // Run-time: the one-shot move's tween (MoveToPosition); empty otherwise.
    eng::TweenHandle movementTween{};

    // Whether a movement runs or is paused (an endless one, or a one-shot
    // move not yet complete), and whether it is paused.
    bool MovementActive() const;
    bool MovementPaused() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Places the moving coordinate according to startFrom.
    void SetInitialPosition();
    // Stops the current movement and starts the one of movementStyle.
    void StartMovement();
    // Kills an active movement tween where it stands (without completing it).
    void StopMovement();
    void PauseMovement();
    void ResumeMovement();
    // Store the value; a movement that is active (paused counts) restarts.
    void SetMovementDuration(float newDuration);
    void SetBounds(float newMin, float newMax);
    // A single move of the moving coordinate to targetValue, no loops.
    void MoveToPosition(float targetValue, float duration, eng::Ease ease);
    void MoveToMin(float duration);
    void MoveToMax(float duration);
    void MoveToCenter(float duration);

private:
    void StartPingPongMovement();
    void StartLoopMovement();
    void StartIntervalMovement();
    // The object's kinematic body, added when the object has none.
    eng::Rigidbody2D& Body();
    void Follow(const SlidePath::Def& def);

    // A movement exists and is still active (paused counts).
    bool HasActiveTween() const;
    // Both bounds are finite; logs an error when not (the element then stays put).
    bool BoundsFinite() const;
    // Whether a value of the moving coordinate stands on the min bound.
    bool OnMinBound(float value) const;
    eng::Vec3 ReadPosition() const;
    void WritePosition(eng::Vec3 position);
    float MovingCoordinate(eng::Vec3 position) const;
    // The position now, with the moving coordinate replaced by value.
    eng::Vec3 TargetPosition(float value) const;
    // An unstarted tween of the position (local or world) to `target`.
    eng::TweenHandle TweenTo(eng::Vec3 target, float duration) const;
};

}  // namespace pegfall
