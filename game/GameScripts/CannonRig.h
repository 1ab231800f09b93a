#pragma once
// The game scene's cannon and play-field walls: the cannon at the top of the
// field with its barrel, muzzle and aim preview, firing the ball template,
// and the walls' manager, which creates the two walls from the wall template
// and stands them just outside the screen edges when the scene starts.

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace pegfall {

class CannonControllerMobile;
class GameSceneManager;

struct CannonParts {
    CannonControllerMobile* cannon = nullptr;
    GameSceneManager* walls = nullptr;
};

// The cannon's pivot in the world: above the board, below the HUD's labels.
inline constexpr eng::Vec3 kCannonPivot{0.0f, 5.2f, 0.0f};

// Adds the cannon and the walls to the scene being built.
CannonParts AddCannonAndWalls(eng::Scene& scene);

}  // namespace pegfall
