#pragma once
// Slides its object back and forth along one axis of the board, carrying
// whatever hangs below it (pegs, obstacles). All motion is one tween or one
// sequence built when a movement starts and looped by the tween runner; the
// component has no per-frame work.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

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

    // Run-time: the current tween or sequence; empty until a movement is built.
    eng::TweenHandle movementTween{};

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

    // A movement tween exists and is still active (paused counts).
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
