#include "game/GameScripts/RotatingElement.h"

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/TransformTweens.h"

namespace pegfall {

void RotatingElement::Start() {
    // The element begins from its authored orientation; it is not re-placed.
    if (rotateOnStart) StartRotation();
}

void RotatingElement::OnEnable() {
    // The first enable comes before Start: nothing has been built to resume.
    if (rotateOnStart && HasActiveTween()) ResumeRotation();
}

void RotatingElement::OnDisable() { PauseRotation(); }

void RotatingElement::OnDestroy() { StopRotation(); }

void RotatingElement::StartRotation() {
    StopRotation();
    switch (rotationStyle) {
        case RotationStyle::Continuous: StartContinuousRotation(); break;
        case RotationStyle::PingPong: StartPingPongRotation(); break;
        case RotationStyle::Interval: StartIntervalRotation(); break;
    }
}

void RotatingElement::StopRotation() {
    if (eng::Rigidbody2D* body = Following()) body->StopPath();
    // A tween that has already ended is left as it is.
    if (!rotationTween.IsActive()) return;
    rotationTween.Kill();
    rotationTween = {};
}

void RotatingElement::PauseRotation() {
    if (eng::Rigidbody2D* body = Following()) body->PausePath();
    if (rotationTween.IsActive()) rotationTween.Pause();
}

void RotatingElement::ResumeRotation() {
    if (eng::Rigidbody2D* body = Following()) body->ResumePath();
    if (rotationTween.IsActive()) rotationTween.Play();
}

bool RotatingElement::RotationActive() const { return HasActiveTween(); }

bool RotatingElement::RotationPaused() const {
    if (eng::Rigidbody2D* body = Following()) return body->pathPaused();
    return rotationTween.IsActive() && !rotationTween.IsPlaying();
}

eng::Rigidbody2D& RotatingElement::Body() { return PathBodyOf(gameObject()); }

eng::Rigidbody2D* RotatingElement::Following() const {
    eng::Rigidbody2D* body = gameObject().GetComponent<eng::Rigidbody2D>();
    return body && body->followsPath() ? body : nullptr;
}

void RotatingElement::Follow(TurnPath::Def def) {
    eng::Rigidbody2D& body = Body();
    if (body.bodyType() != eng::RigidbodyType2D::Kinematic) {
        eng::Log::Error("Rotating element '{0}': its Rigidbody2D is not kinematic; it does not turn",
                        gameObject().name);
        return;
    }
    // Offsets made so far are part of the angle the turn starts from.
    *offset_ = 0.0f;
    def.offset = offset_;
    body.FollowPath(MakePath<TurnPath>(def));
}

void RotatingElement::SetRotationSpeed(float newSpeed) {
    rotationSpeed = newSpeed;
    // Other styles ignore the speed: it waits for the next continuous rotation.
    if (rotationStyle == RotationStyle::Continuous && HasActiveTween()) StartRotation();
}

void RotatingElement::SetRotationStyle(RotationStyle newStyle) {
    rotationStyle = newStyle;
    StartRotation();
}

void RotatingElement::RotateToAngle(float targetAngle, float duration, eng::Ease ease) {
    if (!AngleFinite(targetAngle, "target angle")) return;
    StopRotation();
    rotationTween = RotateWorld({0.0f, 0.0f, targetAngle}, duration, eng::RotateMode::Fast).SetEase(ease);
}

void RotatingElement::AddRotationOffset(float degrees, float duration) {
    if (!AngleFinite(degrees, "offset")) return;
    // Deliberately not kept: stop, pause and resume never reach it. Each
    // write adds the turn made since the last one: onto the path's offset
    // while a path turns the object (the path writes its angle), onto the
    // object's world turn otherwise.
    eng::Transform* t = &transform();
    std::shared_ptr<float> offset = offset_;
    auto made = std::make_shared<float>(0.0f);
    const RotatingElement* self = this;
    auto write = [t, offset, made, self](float value) {
        const float step = value - *made;
        *made = value;
        if (self->Following()) {
            *offset += step;
            return;
        }
        eng::Vec3 e = t->eulerAngles();
        e.z += step;
        t->SetEulerAngles(e);
    };
    engine()
        .tweens.To<float>([made] { return *made; }, write, degrees, duration)
        .SetEase(eng::Ease::OutElastic)
        .SetTarget(t)
        .SetLink(gameObject());
}

void RotatingElement::StartContinuousRotation() {
    // A cycle lasts 360 / speed seconds: zero or a negative speed would make it
    // endless or negative, so the element stays still instead.
    if (!(rotationSpeed > 0.0f) || !std::isfinite(rotationSpeed)) {
        eng::Log::Warning("Continuous rotation not started: the speed {0}°/s is not a positive number", rotationSpeed);
        return;
    }
    if (!AngleFinite(rotationAxis.x, "axis x") || !AngleFinite(rotationAxis.y, "axis y") ||
        !AngleFinite(rotationAxis.z, "axis z"))
        return;
    const float cycle = 360.0f / rotationSpeed;
    if (rotationAxis.x == 0.0f && rotationAxis.y == 0.0f && Planar()) {
        TurnPath::Def def = TurnFromHere();
        def.turn = rotationAxis.z * 360.0f;
        def.duration = cycle;
        def.ease = eng::Ease::Linear;
        def.loop = TurnPath::Loop::Restart;
        Follow(def);
    } else {
        rotationTween = RotateWorld(rotationAxis * 360.0f, cycle, rotateMode)
                            .SetRelative()
                            .SetEase(eng::Ease::Linear)
                            .SetLoops(-1, eng::LoopType::Restart);
    }
    eng::Log::Info("Started continuous rotation at {0}°/s", rotationSpeed);
}

void RotatingElement::StartPingPongRotation() {
    // The far end is absolute; the near end is wherever the element stands now.
    if (!AngleFinite(swingAngle, "swing angle")) return;
    const float farAngle = swingAngle * 0.5f;
    if (Planar()) {
        // The shortest way from the world angle now to the far end.
        TurnPath::Def def = TurnFromHere();
        def.turn = WrapDegrees(farAngle - transform().eulerAngles().z);
        def.duration = swingDuration * 0.5f;
        def.ease = swingEase;
        def.loop = TurnPath::Loop::Yoyo;
        Follow(def);
    } else {
        rotationTween = RotateWorld({0.0f, 0.0f, farAngle}, swingDuration * 0.5f, eng::RotateMode::Fast)
                            .SetEase(swingEase)
                            .SetLoops(-1, eng::LoopType::Yoyo);
    }
    eng::Log::Info("Started ping-pong rotation: ±{0}° over {1}s", farAngle, swingDuration);
}

void RotatingElement::StartIntervalRotation() {
    if (!AngleFinite(intervalRotationAmount, "interval rotation amount")) return;
    // Restart loops put the turn back to where the sequence began, so the
    // turned angle never builds up from cycle to cycle.
    if (Planar()) {
        TurnPath::Def def = TurnFromHere();
        def.turn = intervalRotationAmount;
        def.duration = intervalDuration;
        def.hold = intervalDelay;
        def.ease = intervalEase;
        def.loop = TurnPath::Loop::Restart;
        Follow(def);
    } else {
        rotationTween = engine()
                            .tweens.CreateSequence()
                            .Append(RotateWorld({0.0f, 0.0f, intervalRotationAmount}, intervalDuration,
                                                eng::RotateMode::WorldAxisAdd)
                                        .SetEase(intervalEase))
                            .AppendInterval(intervalDelay)
                            .SetLoops(-1, eng::LoopType::Restart)
                            .SetLink(gameObject());
    }
    eng::Log::Info("Started interval rotation: {0}° every {1}s", intervalRotationAmount,
                   intervalDuration + intervalDelay);
}

bool RotatingElement::AngleFinite(float value, const char* what) const {
    // An angle that is not a number would reach the pegs' colliders.
    if (std::isfinite(value)) return true;
    eng::Log::Error("Rotating element '{0}': the {1} {2} is not a finite number; it does not turn", gameObject().name,
                    what, value);
    return false;
}

bool RotatingElement::HasActiveTween() const { return Following() != nullptr || rotationTween.IsActive(); }

namespace {

// Nothing but a turn about z, so Euler angles add as plain numbers.
bool PlanarEuler(eng::Vec3 euler) { return euler.x == 0.0f && euler.y == 0.0f; }

}  // namespace

bool RotatingElement::Planar() const {
    for (const eng::Transform* t = &transform(); t; t = t->parent())
        if (!PlanarEuler(t->localEulerAngles())) return false;
    return true;
}

TurnPath::Def RotatingElement::TurnFromHere() const {
    TurnPath::Def def;
    const eng::Vec3 p = transform().localPosition();
    def.start.position = {p.x, p.y};
    def.start.degrees = transform().localEulerAngles().z;
    return def;
}

float RotatingElement::WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    else if (d <= -180.0f) d += 360.0f;
    return d;
}

eng::TweenHandle RotatingElement::RotateWorld(eng::Vec3 endEuler, float duration, eng::RotateMode mode) const {
    eng::Transform* t = &transform();
    eng::TweenRunner& runner = engine().tweens;
    // The Add modes already add only their own turn at each step.
    if (mode == eng::RotateMode::WorldAxisAdd || mode == eng::RotateMode::LocalAxisAdd)
        return eng::DoRotate(runner, *t, endEuler, duration, mode);
    // The others write only the turn made since their last write, so an offset
    // tween running at the same time adds on top instead of being overwritten.
    // Turns about other axes are written whole: Euler angles do not add there.
    auto last = std::make_shared<eng::Vec3>();
    auto read = [t, last] {
        *last = t->eulerAngles();
        return *last;
    };
    auto write = [t, last](eng::Vec3 value) {
        const eng::Vec3 now = t->eulerAngles();
        const bool planar = PlanarEuler(now) && PlanarEuler(value) && PlanarEuler(*last);
        t->SetEulerAngles(planar ? now + (value - *last) : value);
        *last = value;
    };
    return runner.Rotate(read, write, endEuler, duration, mode).SetTarget(t).SetLink(gameObject());
}

}  // namespace pegfall
