#pragma once
// The answer of a line cast: the nearest collider the segment meets, or no
// collider at all (then the hit reads false).

#include "engine/core/Math.h"

namespace eng {

class Collider2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    // Where the segment meets the collider's surface.
    Vec2 point{};
    // The surface normal there, a unit vector pointing out of the collider
    // (against the cast). A segment that starts inside a collider hits it at
    // its start with the normal opposite to the cast direction (zero for a
    // segment of zero length).
    Vec2 normal{};
    // How far along the segment, from 0 (its start) to 1 (its end).
    float fraction = 0.0f;
    // The world distance from the segment's start to the point.
    float distance = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace eng
