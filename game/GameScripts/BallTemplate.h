#pragma once
// The ball template: an object tagged "Ball" with a dynamic bullet body, a
// circle collider, its sprite and the Ball component. The cannon instantiates
// it at its muzzle and sets its velocity.

#include "engine/core/Scene.h"

namespace pegfall {

// Radius of the ball's collider and half its sprite's size, world units.
inline constexpr float kBallRadius = 0.22f;

// The builder the cannon's ballTemplate holds.
eng::Template BallTemplate();

}  // namespace pegfall
