#pragma once
// The surface of a collider: how much it bounces and how much it grips.
//
// Two touching colliders combine their materials with one rule, the one the
// solver applies to every contact:
//   bounciness = max(a.bounciness, b.bounciness)
//   friction   = sqrt(a.friction * b.friction)
// So a lively ball keeps its bounce against plain pegs, and a frictionless
// surface stays frictionless whatever touches it.

#include <algorithm>
#include <cmath>

namespace eng {

struct PhysicsMaterial2D {
    // 0 = no bounce, 1 = a perfectly elastic bounce.
    float bounciness = 0.0f;
    // Coulomb friction coefficient, 0 or more.
    float friction = 0.4f;
};

// The material two touching colliders act with (see the rule above).
inline PhysicsMaterial2D CombineMaterials(const PhysicsMaterial2D& a, const PhysicsMaterial2D& b) {
    return {std::max(a.bounciness, b.bounciness), std::sqrt(a.friction * b.friction)};
}

}  // namespace eng
