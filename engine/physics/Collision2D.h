#pragma once
// What a collision message tells its receiver. The pointers are valid for the
// duration of the call: messages are dispatched after the physics step, and
// never for an object that has been destroyed.

#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct Collision2D {
    // The other side of the contact.
    Collider2D* collider = nullptr;
    GameObject* gameObject = nullptr;
    // The other side's body; null when its collider has no Rigidbody2D.
    Rigidbody2D* rigidbody = nullptr;
    // The receiver's own collider of this contact.
    Collider2D* otherCollider = nullptr;
    // World contact point (the mean of the manifold points) and the contact
    // normal, a unit vector pointing from the other collider towards the
    // receiver. Both are zero on exit messages.
    Vec2 point{};
    Vec2 normal{};
    // The receiver's velocity minus the other side's, at the contact point,
    // as it was when the contact began (zero on exit messages). For a ball
    // striking a fixed peg this is the ball's incoming velocity.
    Vec2 relativeVelocity{};
    // Manifold points (0 to 2; 0 on exit messages).
    int contactCount = 0;
};

}  // namespace eng
