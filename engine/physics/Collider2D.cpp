/*
 * Keeps a collider's settings and its presence in the physics world in step. Enabling adds it to
 * the world and disabling removes it. Setters store a changed value first, then pass the change on
 * only while a fixture exists; otherwise the value just stays in its field.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

// A linked collider stays with the world that holds it; the scene is asked only when there is no
// link.
PhysicsWorld& Collider2D::world() const { return link_ ? *link_->world : scene().System<PhysicsWorld>(); }

void Collider2D::OnEnable() { world().AddCollider(*this); }

void Collider2D::OnDisable() {
    // Without a link there is nothing to remove, and world() would go to the scene for a physics
    // system instead.
    if (link_) link_->world->RemoveCollider(*this);
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        Log::Error("Collider on '{0}': offset ({1}, {2}) refused; it must be finite", gameObject().name, offset.x,
                   offset.y);
        return;
    }
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::SetTrigger(bool trigger) {
    // Setting the same value again must not end the contacts the collider is in.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    if (!fixture_) return;
    // A contact is a collision or a trigger for its whole life: the collider
    // leaves the world (its contacts end) and comes back as the other kind.
    PhysicsWorld& w = world();
    w.RemoveCollider(*this);
    w.AddCollider(*this);
}

void Collider2D::SetMaterial(const PhysicsMaterial2D& material) {
    if (!(material.bounciness >= 0.0f) || !(material.friction >= 0.0f) || !std::isfinite(material.bounciness) ||
        !std::isfinite(material.friction)) {
        Log::Error("Collider on '{0}': material (bounciness {1}, friction {2}) refused; both must be finite and not "
                   "negative",
                   gameObject().name, material.bounciness, material.friction);
        return;
    }
    material_ = material;
    if (fixture_) world().ApplyMaterial(*this);
}

void Collider2D::ShapeChanged() {
    if (fixture_) world().ReshapeCollider(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (link_) return link_->rigidbody;
    // With no link, the search climbs from the collider's own object: the nearest body wins, and
    // one marked for destroy is passed over for the next one above.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject->GetComponent<Rigidbody2D>(); rb && !rb->IsMarkedForDestroy()) return rb;
    return nullptr;
}

const std::string& Collider2D::tag() const { return gameObject().tag; }

bool Collider2D::CompareTag(std::string_view tag) const { return gameObject().tag == tag; }

bool Collider2D::OverlapPoint(Vec2 point) const { return link_ && link_->world->OverlapPoint(*this, point); }

}  // namespace eng
