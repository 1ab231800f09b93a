#pragma once
// A player made of code: an input source that fires the cannon through the
// real input path, one touch per shot. When the cannon is armed and may be
// controlled, it asks its chooser for an angle, presses the middle of the
// screen, drags sideways by the pixels that turn the aim to that angle
// (the cannon turns dragSensitivity degrees per pixel), waits for the barrel
// to settle on it and lifts the finger.
//
// What it does in a frame depends only on the game's state, so a match it
// plays is as deterministic as the game, and its replay verifies.

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "game/GameScripts/CannonControllerMobile.h"

namespace pegfall {

class ShotBot : public eng::InputSource {
public:
    // The angle (degrees, 0 straight down) of the next shot.
    using Chooser = std::function<float(eng::Engine& engine, const CannonControllerMobile& cannon)>;

    // Where the finger goes down: the middle of the play field, off the UI.
    static constexpr eng::Vec2 kPress{270.0f, 480.0f};
    // The barrel counts as settled this close to its target, in degrees.
    static constexpr float kSettled = 0.01f;
    // The most frames a shot waits for the barrel before it lets go anyway.
    static constexpr int kMaxAimFrames = 120;

    explicit ShotBot(Chooser chooser) : chooser(std::move(chooser)) {}

    void Poll(eng::Engine& engine, eng::Input& input) override;
    // Changes the angle of the shot whose press went down in the last frame,
    // before its drag starts (the press is the same whatever the angle):
    // a copy of a match taken right after that frame aims its own way.
    // False when no shot is at that step.
    bool Reaim(float newAngle);
    // Shots that left the cannon.
    int shots() const { return fired; }

private:
    enum class Step { Wait, Pressed, Aiming };

    CannonControllerMobile* FindCannon(eng::Engine& engine);

    Chooser chooser;
    eng::Ref<CannonControllerMobile> cannon;
    Step step = Step::Wait;
    float angle = 0.0f;
    eng::Vec2 at{};
    int aimFrames = 0;
    bool released = false;
    int fired = 0;
};

}  // namespace pegfall
