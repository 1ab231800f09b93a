#include "game/GameScripts/MovingElement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/TransformTweens.h"

namespace pegfall {

void MovingElement::Start() {
    SetInitialPosition();
    if (moveOnStart) StartMovement();
}

void MovingElement::OnEnable() {
    // The first enable comes before Start: nothing has been built to resume.
    if (moveOnStart && HasActiveTween()) ResumeMovement();
}

void MovingElement::OnDisable() { PauseMovement(); }

void MovingElement::OnDestroy() { StopMovement(); }

void MovingElement::SetInitialPosition() {
    if (!BoundsFinite()) return;
    eng::Vec3 position = ReadPosition();
    float& coordinate = movementAxis == MovementAxis::Horizontal ? position.x : position.y;
    switch (startFrom) {
        case StartPosition::Min: coordinate = minPosition; break;
        case StartPosition::Max: coordinate = maxPosition; break;
        case StartPosition::Center: coordinate = (minPosition + maxPosition) * 0.5f; break;
        case StartPosition::Current: break;
    }
    WritePosition(position);
}

void MovingElement::StartMovement() {
    StopMovement();
    if (!BoundsFinite()) return;
    switch (movementStyle) {
        case MovementStyle::PingPong: StartPingPongMovement(); break;
        case MovementStyle::Loop: StartLoopMovement(); break;
        case MovementStyle::Interval: StartIntervalMovement(); break;
    }
}

void MovingElement::StopMovement() {
    if (auto* body = gameObject().GetComponent<eng::Rigidbody2D>(); body && body->followsPath()) body->StopPath();
    // A tween that has already ended is left as it is.
    if (!movementTween.IsActive()) return;
    movementTween.Kill();
    movementTween = {};
}

void MovingElement::PauseMovement() {
    if (auto* body = gameObject().GetComponent<eng::Rigidbody2D>(); body && body->followsPath()) body->PausePath();
    if (movementTween.IsActive()) movementTween.Pause();
}

void MovingElement::ResumeMovement() {
    if (auto* body = gameObject().GetComponent<eng::Rigidbody2D>(); body && body->followsPath()) body->ResumePath();
    if (movementTween.IsActive()) movementTween.Play();
}

bool MovingElement::MovementActive() const { return HasActiveTween(); }

bool MovingElement::MovementPaused() const {
    if (auto* body = gameObject().GetComponent<eng::Rigidbody2D>(); body && body->followsPath())
        return body->pathPaused();
    return movementTween.IsActive() && !movementTween.IsPlaying();
}

void MovingElement::SetMovementDuration(float newDuration) {
    movementDuration = newDuration;
    if (HasActiveTween()) StartMovement();
}

void MovingElement::SetBounds(float newMin, float newMax) {
    minPosition = newMin;
    maxPosition = newMax;
    if (HasActiveTween()) StartMovement();
}

void MovingElement::MoveToPosition(float targetValue, float duration, eng::Ease ease) {
    // A position that is not a number would reach the pegs' colliders.
    if (!std::isfinite(targetValue)) {
        eng::Log::Error("Moving element '{0}': the target {1} is not a finite number; it does not move",
                        gameObject().name, targetValue);
        return;
    }
    StopMovement();
    movementTween = TweenTo(TargetPosition(targetValue), duration).SetEase(ease);
}

void MovingElement::MoveToMin(float duration) { MoveToPosition(minPosition, duration, eng::Ease::InOutQuad); }

void MovingElement::MoveToMax(float duration) { MoveToPosition(maxPosition, duration, eng::Ease::InOutQuad); }

void MovingElement::MoveToCenter(float duration) {
    MoveToPosition((minPosition + maxPosition) * 0.5f, duration, eng::Ease::InOutQuad);
}

eng::Rigidbody2D& MovingElement::Body() { return PathBodyOf(gameObject()); }

void MovingElement::Follow(const SlidePath::Def& def) {
    eng::Rigidbody2D& body = Body();
    if (body.bodyType() != eng::RigidbodyType2D::Kinematic) {
        eng::Log::Error("Moving element '{0}': its Rigidbody2D is not kinematic; it does not move", gameObject().name);
        return;
    }
    body.FollowPath(MakePath<SlidePath>(def));
}

namespace {

// The pose a slide starts from: the position now (local or world) and the
// local turn, which the slide keeps.
SlidePath::Def SlideFrom(eng::Vec3 position, const eng::Transform& t, bool world, int axis) {
    SlidePath::Def def;
    def.start.position = position.XY();
    def.start.degrees = t.localEulerAngles().z;
    def.worldPosition = world;
    def.axis = axis;
    return def;
}

}  // namespace

void MovingElement::StartPingPongMovement() {
    // The near end of the swing is wherever the element stands now.
    const eng::Vec3 now = ReadPosition();
    SlidePath::Def def = SlideFrom(now, transform(), !useLocalPosition, static_cast<int>(movementAxis));
    def.from = MovingCoordinate(now);
    def.to = maxPosition;
    def.duration = movementDuration;
    def.ease = movementEase;
    def.loop = SlidePath::Loop::Yoyo;
    Follow(def);
    eng::Log::Info("Started PingPong movement: {0} <-> {1}", minPosition, maxPosition);
}

void MovingElement::StartLoopMovement() {
    // Every cycle, the first included, opens with a jump to the min bound.
    SlidePath::Def def = SlideFrom(ReadPosition(), transform(), !useLocalPosition, static_cast<int>(movementAxis));
    def.from = minPosition;
    def.to = maxPosition;
    def.duration = movementDuration;
    def.ease = movementEase;
    def.loop = SlidePath::Loop::Restart;
    Follow(def);
    eng::Log::Info("Started Loop movement: {0} -> {1} (restart)", minPosition, maxPosition);
}

void MovingElement::StartIntervalMovement() {
    // Only an element standing on the min bound heads for the max bound; from
    // anywhere else each cycle heads for min. Each cycle starts again from
    // where the movement began.
    const eng::Vec3 now = ReadPosition();
    const float target = OnMinBound(MovingCoordinate(now)) ? maxPosition : minPosition;
    SlidePath::Def def = SlideFrom(now, transform(), !useLocalPosition, static_cast<int>(movementAxis));
    def.from = MovingCoordinate(now);
    def.to = target;
    def.duration = intervalDuration;
    def.hold = intervalDelay;
    def.ease = intervalEase;
    def.loop = SlidePath::Loop::Restart;
    Follow(def);
    eng::Log::Info("Started Interval movement: {0}s move + {1}s delay", intervalDuration, intervalDelay);
}

bool MovingElement::HasActiveTween() const {
    if (auto* body = gameObject().GetComponent<eng::Rigidbody2D>(); body && body->followsPath()) return true;
    return movementTween.IsActive();
}

eng::Vec3 MovingElement::ReadPosition() const {
    return useLocalPosition ? transform().localPosition() : transform().position();
}

void MovingElement::WritePosition(eng::Vec3 position) {
    if (useLocalPosition) transform().SetLocalPosition(position);
    else transform().SetPosition(position);
}

bool MovingElement::BoundsFinite() const {
    if (std::isfinite(minPosition) && std::isfinite(maxPosition)) return true;
    eng::Log::Error("Moving element '{0}': the bounds {1} and {2} must be finite numbers; it does not move",
                    gameObject().name, minPosition, maxPosition);
    return false;
}

bool MovingElement::OnMinBound(float value) const {
    // A world position written through a parent reads back a few float steps
    // off (min -2.3 under a parent at x 2.9 reads -2.2999997): an element
    // placed on the min bound must still count as on it, or it would head for
    // min and stand still for good. The allowance is far below any authored
    // difference.
    const float allowance = 1e-5f * std::max(1.0f, std::fabs(minPosition));
    return std::fabs(value - minPosition) <= allowance;
}

float MovingElement::MovingCoordinate(eng::Vec3 position) const {
    return movementAxis == MovementAxis::Horizontal ? position.x : position.y;
}

eng::Vec3 MovingElement::TargetPosition(float value) const {
    eng::Vec3 position = ReadPosition();
    if (movementAxis == MovementAxis::Horizontal) position.x = value;
    else position.y = value;
    return position;
}

eng::TweenHandle MovingElement::TweenTo(eng::Vec3 target, float duration) const {
    eng::TweenRunner& runner = engine().tweens;
    return useLocalPosition ? eng::DoLocalMove(runner, transform(), target, duration)
                            : eng::DoMove(runner, transform(), target, duration);
}

}  // namespace pegfall
