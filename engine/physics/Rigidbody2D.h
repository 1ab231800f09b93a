#pragma once
// A 2D physics body. Colliders on its object and below it (down to the next
// Rigidbody2D) are its shapes. Dynamic bodies move under forces and contacts
// and write their pose into the Transform after every step; kinematic bodies
// move by the velocity they are given; static bodies stay put. Kinematic and
// static bodies (and dynamic ones moved by hand) take their pose from the
// Transform before a step whenever it has changed.
//
// Every setting may be set before the body exists (in an object template)
// or at any time after; values read back from the live body once it exists.
// Angles are in degrees, angular velocities in degrees per second.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/KinematicPath.h"

class b2Body;

namespace eng {

class PhysicsWorld;
struct BodyLink;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);

    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // Mass in kilograms, whatever the colliders' sizes (must be > 0).
    float mass() const { return mass_; }
    void SetMass(float mass);
    // Multiplies the world's gravity for this body.
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Linear and angular damping (0 or more).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // Keeps the body from turning (its angular velocity stays 0).
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    // Continuous collision against other moving bodies too (fast balls);
    // against fixed colliders it is always on.
    bool isBullet() const { return isBullet_; }
    void SetBullet(bool bullet);

    // The body's world pose (the Transform's until the body exists).
    Vec2 position() const;
    float rotation() const;

    // A continuous force (newtons) applied at the centre of mass over the next step.
    void AddForce(Vec2 force);
    // An instantaneous change of momentum (newton seconds) at the centre of mass.
    void AddImpulse(Vec2 impulse);
    void AddTorque(float torque);

    bool IsAwake() const;
    void WakeUp();

    // A kinematic body that follows a path moves along it from its next fixed
    // step on, the path's clock starting at 0 and running with the steps of
    // the physics world (so a paused game, whose physics stands still, pauses
    // it too). The Transform shows the path's pose at the end of each step;
    // the body gets the velocities that take it there. A Transform moved by
    // anyone else places the body where it was moved before the path carries
    // it on. Other body types ignore the path.
    void FollowPath(std::shared_ptr<const KinematicPath> path);
    // Ends the path where it stands: the body keeps its pose and stops.
    void StopPath();
    // Holds the path's clock (the body stands still) and lets it run on.
    void PausePath();
    void ResumePath();
    bool followsPath() const { return path_ != nullptr; }
    bool pathPaused() const { return path_ != nullptr && pathPaused_; }
    // Seconds of the path run so far.
    double pathTime() const { return pathTime_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld& world() const;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool isBullet_ = false;

    // Values given before the body exists, handed to it when it is made.
    Vec2 pendingVelocity_{};
    float pendingAngularVelocity_ = 0.0f;
    Vec2 pendingForce_{};
    Vec2 pendingImpulse_{};
    float pendingTorque_ = 0.0f;

    // The path followed, its clock, and whether the clock is held.
    std::shared_ptr<const KinematicPath> path_;
    double pathTime_ = 0.0;
    bool pathPaused_ = false;

    // Run-time: owned by the physics world.
    BodyLink* link_ = nullptr;
    // The body about to be changed, brought up to date first when a resting
    // world has it lagging (getters read PhysicsWorld::StateOf instead, which
    // changes nothing).
    b2Body* body() const;
};

}  // namespace eng
