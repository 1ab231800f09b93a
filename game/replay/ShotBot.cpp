#include "game/replay/ShotBot.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace pegfall {

namespace {
constexpr int kFinger = 0;
// The drag also moves this far down the screen, so even a shot that keeps
// the aim where it is moves the finger past the cannon's least drag.
constexpr float kDragDown = 4.0f;
}  // namespace

CannonControllerMobile* ShotBot::FindCannon(eng::Engine& engine) {
    if (!cannon) {
        eng::Scene* scene = engine.activeScene();
        if (scene) cannon = scene->FindObjectOfType<CannonControllerMobile>();
    }
    return cannon.Get();
}

bool ShotBot::Reaim(float newAngle) {
    const CannonControllerMobile* c = cannon.Get();
    if (step != Step::Pressed || !c) return false;
    angle = eng::Clamp(newAngle, c->minRotation, c->maxRotation);
    return true;
}

void ShotBot::Poll(eng::Engine& engine, eng::Input& input) {
    CannonControllerMobile* c = FindCannon(engine);
    if (!c) return;
    if (released) {
        // The release of the last frame fired when it disarmed the cannon.
        if (!c->canShoot) ++fired;
        released = false;
    }
    switch (step) {
    case Step::Wait:
        if (!c->canShoot || !c->CanControlCannon() || c->isDragging) return;
        angle = eng::Clamp(chooser(engine, *c), c->minRotation, c->maxRotation);
        input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchDown, kFinger, kPress));
        step = Step::Pressed;
        return;
    case Step::Pressed: {
        const float pixels = c->dragSensitivity != 0.0f ? (angle - c->targetRotation) / c->dragSensitivity : 0.0f;
        at = kPress + eng::Vec2{pixels, -(kDragDown + c->minDragDistance)};
        input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchMove, kFinger, at));
        step = Step::Aiming;
        aimFrames = 0;
        return;
    }
    case Step::Aiming:
        ++aimFrames;
        if (std::fabs(c->currentRotation - c->targetRotation) > kSettled && aimFrames < kMaxAimFrames) return;
        input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchUp, kFinger, at));
        step = Step::Wait;
        released = true;
        return;
    }
}

}  // namespace pegfall
