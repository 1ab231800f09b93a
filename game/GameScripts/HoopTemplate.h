#pragma once
// The hoop template: a ring sprite over a circular trigger area.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace pegfall {

class Hoop;

struct HoopLook {
    // The ring's outer diameter in world units.
    float diameter = 1.0f;
    // The trigger's radius as a share of the ring's: with the ball's own
    // radius added, a ball has to pass through the hole, not brush the rim.
    float triggerShare = 0.4f;
    int sortingOrder = 6;
};

// A hoop at height `position.y`; its sweep places x when the scene starts.
Hoop& InstantiateHoop(eng::Scene& scene, eng::Vec3 position, const HoopLook& look = {},
                      eng::Transform* parent = nullptr);

}  // namespace pegfall
