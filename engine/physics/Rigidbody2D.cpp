/*
 * Each setting, velocity and force goes to the Box2D body when one is linked, and otherwise waits
 * in a member. The link decides which: without one, body() gives null and the getters fall back to
 * the pending values or the Transform. Changes go through body(), which asks the world for the
 * current body, while the getters read StateOf. Numbers are checked before anything is stored, so
 * a refused value leaves the old one in force.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
// False when either component is NaN or infinite.
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
}  // namespace

// Works before the body exists too: with no link to name the world, it is looked up through the
// scene.
PhysicsWorld& Rigidbody2D::world() const { return link_ ? *link_->world : scene().System<PhysicsWorld>(); }

b2Body* Rigidbody2D::body() const { return link_ ? link_->world->Current(*link_) : nullptr; }

// The body is made before the colliders are adopted, because they become shapes on it.
void Rigidbody2D::Awake() {
    PhysicsWorld& w = world();
    w.EnsureBody(*this);
    w.AdoptColliders(*this);
}

void Rigidbody2D::OnEnable() {
    if (b2Body* b = body()) {
        b->SetEnabled(true);
        // link_ needs no test here, since body() gives null without a link.
        link_->world->NoteChanges(*link_);
        // A pose given while the body was disabled is taken at the next step.
        transform().MarkMoved();
    }
}

void Rigidbody2D::OnDisable() {
    // The world is going: its bodies are freed with it, not switched off.
    if (link_ && link_->world->tearingDown()) return;
    if (b2Body* b = body()) {
        b->SetEnabled(false);
        link_->world->NoteChanges(*link_);
    }
}

// A null path acts as StopPath. A new path given while another is followed replaces it, restarts
// the clock at 0 and lifts a pause.
void Rigidbody2D::FollowPath(std::shared_ptr<const KinematicPath> path) {
    if (!path) {
        StopPath();
        return;
    }
    // Read before path_ is overwritten: an object that already followed a path has been through
    // AddFollower and skips it below.
    const bool was = path_ != nullptr;
    path_ = std::move(path);
    pathTime_ = 0.0;
    pathPaused_ = false;
    if (was) return;
    PhysicsWorld& w = world();
    w.EnsureBody(*this);
    w.AddFollower(*this);
}

void Rigidbody2D::StopPath() {
    if (!path_) return;
    // A body that lags its path is put on it before it leaves it.
    b2Body* b = body();
    path_ = nullptr;
    pathTime_ = 0.0;
    pathPaused_ = false;
    // Without a body the world has already let it go.
    if (!link_) return;
    link_->world->RemoveFollower(*this);
    // A kinematic body keeps its last velocity until told otherwise, so it would drift on past the
    // point where the path ended. Other body types ignore the path, so their velocity is their own
    // and is left alone.
    if (b && b->GetType() == b2_kinematicBody) {
        b->SetLinearVelocity(b2Vec2_zero);
        b->SetAngularVelocity(0.0f);
    }
}

void Rigidbody2D::PausePath() {
    if (path_) pathPaused_ = true;
}

// The clock is not touched, so the path goes on from the time at which it was held.
void Rigidbody2D::ResumePath() {
    if (path_) pathPaused_ = false;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (bodyType_ == type) return;
    bodyType_ = type;
    // Without a link, storing the type is enough for now.
    if (!link_) return;
    b2Body* b = body();
    switch (type) {
        case RigidbodyType2D::Dynamic: b->SetType(b2_dynamicBody); break;
        case RigidbodyType2D::Kinematic: b->SetType(b2_kinematicBody); break;
        case RigidbodyType2D::Static: b->SetType(b2_staticBody); break;
    }
    // Box2D recomputes the mass from the shapes when the type changes, so the mass set on this
    // component has to be applied again.
    world().ApplyMass(*link_);
    world().moversStale_ = true;
}

Vec2 Rigidbody2D::velocity() const {
    if (link_) return link_->world->StateOf(*link_).velocity;
    return pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    if (!Finite(velocity)) {
        Log::Error("Rigidbody on '{0}': velocity ({1}, {2}) refused; it must be finite", gameObject().name, velocity.x,
                   velocity.y);
        return;
    }
    if (b2Body* b = body()) {
        b->SetLinearVelocity(ToB2(velocity));
        // Box2D's velocity setter wakes a body only for a velocity other than zero; this call
        // wakes it for zero as well.
        b->SetAwake(true);
    } else {
        pendingVelocity_ = velocity;
    }
}

float Rigidbody2D::angularVelocity() const {
    // Box2D counts in radians per second, so a live value of pi reads as 180. The pending value is
    // already in degrees and is returned as it is.
    if (link_) return link_->world->StateOf(*link_).angularVelocity * kRadToDeg;
    return pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        Log::Error("Rigidbody on '{0}': angular velocity {1} refused; it must be finite", gameObject().name,
                   degreesPerSecond);
        return;
    }
    // Box2D would still turn a body with fixed rotation that is given a spin.
    if (freezeRotation_) degreesPerSecond = 0.0f;
    // The spin was set to zero above this branch, so a frozen body gets 0 whether the value goes
    // to Box2D or is kept as pending.
    if (b2Body* b = body()) {
        b->SetAngularVelocity(degreesPerSecond * kDegToRad);
        b->SetAwake(true);
    } else {
        pendingAngularVelocity_ = degreesPerSecond;
    }
}

void Rigidbody2D::SetMass(float mass) {
    // Every comparison with NaN is false, so the negated test refuses NaN along with zero and
    // negative masses. AddImpulse divides by mass_ and relies on it being above 0.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("Rigidbody on '{0}': mass {1} refused; a mass must be finite and above 0", gameObject().name, mass);
        return;
    }
    mass_ = mass;
    if (link_) world().ApplyMass(*link_);
}

// Zero and negative scales are accepted; only NaN and infinity are refused.
void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::Error("Rigidbody on '{0}': gravity scale {1} refused; it must be finite", gameObject().name, scale);
        return;
    }
    gravityScale_ = scale;
    if (b2Body* b = body()) {
        b->SetGravityScale(scale);
        // Box2D does not apply gravity to a sleeping body, so without this a resting one would not
        // react to the new scale.
        b->SetAwake(true);
    }
}

void Rigidbody2D::SetDrag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Error("Rigidbody on '{0}': drag {1} refused; it must be finite and not negative", gameObject().name, drag);
        return;
    }
    drag_ = drag;
    if (b2Body* b = body()) b->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    // Zero passes and means no damping; NaN fails the first test.
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Error("Rigidbody on '{0}': angular drag {1} refused; it must be finite and not negative",
                   gameObject().name, drag);
        return;
    }
    angularDrag_ = drag;
    if (b2Body* b = body()) b->SetAngularDamping(drag);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!link_) return;
    // Box2D recomputes the mass when rotation is frozen or freed.
    body()->SetFixedRotation(freeze);
    world().ApplyMass(*link_);
}

void Rigidbody2D::SetBullet(bool bullet) {
    isBullet_ = bullet;
    if (b2Body* b = body()) b->SetBullet(bullet);
}

Vec2 Rigidbody2D::position() const {
    if (link_) return link_->world->StateOf(*link_).position;
    return transform().position().XY();
}

float Rigidbody2D::rotation() const {
    if (link_) return link_->world->StateOf(*link_).angle * kRadToDeg;
    return transform().eulerAngles().z;
}

void Rigidbody2D::AddForce(Vec2 force) {
    if (!Finite(force)) {
        Log::Error("Rigidbody on '{0}': force ({1}, {2}) refused; it must be finite", gameObject().name, force.x,
                   force.y);
        return;
    }
    if (b2Body* b = body()) b->ApplyForceToCenter(ToB2(force), true);
    else pendingForce_ += force;
}

// With a live body Box2D does the division by mass. Before that it is done here: an impulse of (6,
// 0) on a mass of 2 adds (3, 0) to the pending velocity. Static and kinematic bodies ignore
// impulses in Box2D, so for them nothing is stored.
void Rigidbody2D::AddImpulse(Vec2 impulse) {
    if (!Finite(impulse)) {
        Log::Error("Rigidbody on '{0}': impulse ({1}, {2}) refused; it must be finite", gameObject().name, impulse.x,
                   impulse.y);
        return;
    }
    if (b2Body* b = body()) b->ApplyLinearImpulseToCenter(ToB2(impulse), true);
    // Before the body exists the mass is already known: the impulse is a
    // change of velocity.
    else if (bodyType_ == RigidbodyType2D::Dynamic) pendingVelocity_ += impulse / mass_;
}

void Rigidbody2D::AddTorque(float torque) {
    if (!std::isfinite(torque)) {
        Log::Error("Rigidbody on '{0}': torque {1} refused; it must be finite", gameObject().name, torque);
        return;
    }
    // The second argument wakes a sleeping body. Torques given before the body exists add up.
    if (b2Body* b = body()) b->ApplyTorque(torque, true);
    else pendingTorque_ += torque;
}

// False as long as there is no body.
bool Rigidbody2D::IsAwake() const { return link_ && link_->world->StateOf(*link_).awake; }

void Rigidbody2D::WakeUp() {
    if (b2Body* b = body()) b->SetAwake(true);
}

}  // namespace eng
