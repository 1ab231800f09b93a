#pragma once
// The base of the 2D colliders. A collider belongs to the nearest Rigidbody2D
// on its own object or an ancestor; without one it is a fixed collider that
// follows its Transform (a tweened parent carries it along). The world scale
// of the object applies to the shape.
//
// A collider is in the physics world while it is enabled on an active object.
// Setters apply at once to a collider that is in the world.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PoseWatch.h"

class b2Fixture;
class b2Shape;

namespace eng {

class PhysicsWorld;
class Rigidbody2D;
struct BodyLink;

// Where a collider sits in its body's frame: the centre of its shape, its
// angle relative to the body in radians, and the absolute world scale.
struct ColliderFrame {
    Vec2 center{};
    float angle = 0.0f;
    Vec2 scale{1.0f, 1.0f};
};

class Collider2D : public Component {
public:
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    const PhysicsMaterial2D& material() const { return material_; }
    void SetMaterial(const PhysicsMaterial2D& material);

    // The body this collider belongs to, or null for a fixed collider.
    Rigidbody2D* attachedRigidbody() const;
    // Whether the collider is in the physics world now.
    bool inWorld() const { return fixture_ != nullptr; }
    // The object's tag, which physics messages are usually sorted by.
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;
    // Whether a world point lies inside this collider (false when it is not in the world).
    bool OverlapPoint(Vec2 point) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The Box2D shape kind this collider makes (b2Shape::Type).
    virtual int shapeType() const = 0;
    // Writes the shape at `frame` into `shape` (of shapeType()).
    virtual void WriteShape(const ColliderFrame& frame, b2Shape& shape) const = 0;
    // Rebuilds the shape after a change of its size.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    PhysicsWorld& world() const;

    Vec2 offset_{};
    bool isTrigger_ = false;
    PhysicsMaterial2D material_{};

    // Run-time: owned by the physics world while the collider is in it.
    b2Fixture* fixture_ = nullptr;
    BodyLink* link_ = nullptr;
    // The scale the shape was last written with.
    Vec2 writtenScale_{1.0f, 1.0f};
    // For a collider below its body's object: the hash of the transforms
    // between it and the body, to notice a change of its place on the body.
    uint64_t offsetKey_ = 0;
    // For a collider right below its body's object (a carried peg), the
    // version of its own transform instead: nothing else lies between.
    uint32_t offsetVersion_ = 0;
    // For a collider below its body's object: the world's watch of its
    // transform, and the order it joined the world's colliders placed so
    // (the order in which their moves are taken in).
    PoseWatch offsetWatch_{};
    uint64_t offsetOrder_ = 0;
};

}  // namespace eng
