#pragma once
// The state hash of a scene: every object in creation order, with its name,
// active flag, layer, local pose and scale, and for a body its pose, velocity
// and sleep state as the physics world holds them. It knows nothing of what
// the objects mean; a game adds its own numbers to the same StateHash.
//
// Two runs of the same scene from the same inputs hash alike only when they
// did exactly the same thing, so it is the end-state check of a replay.

#include "engine/core/Scene.h"
#include "engine/core/StateHash.h"

namespace eng {

void HashScene(const Scene& scene, StateHash& hash);

}  // namespace eng
