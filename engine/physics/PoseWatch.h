#pragma once
// One reason the physics world watches a Transform: a body that mirrors the
// Transform's world pose, or a collider that the Transform places on its
// body (a collider below its body's object). The watches of one Transform
// form a chain; the Transform's watch tag is the first of them.

namespace eng {

class Collider2D;
struct BodyLink;

struct PoseWatch {
    PoseWatch* next = nullptr;
    // Exactly one of the two is set.
    BodyLink* link = nullptr;
    Collider2D* collider = nullptr;
};

}  // namespace eng
