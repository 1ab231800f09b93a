#pragma once
// The per-scene physics world over Box2D: `scene.System<PhysicsWorld>()`.
//
// One fixed step (FixedStep, called by the engine's frame loop):
//   0. kinematic bodies that follow a path (parents before children) put
//      their Transform on the path's pose for the end of the step and take
//      the velocities that bring them there;
//   1. bodies whose Transform changed since the last step (a change of its
//      own or of any ancestor) take the Transform's pose, and their shapes
//      its scale; fixed colliders under a tweened parent move with it. Only
//      the Transforms on the world's list of moved ones are looked at: a
//      watched Transform lists itself when it changes (see MovedTransforms);
//      its chain version tells whether the body has taken the change yet;
//   2. Box2D steps the world;
//   3. dynamic bodies (and moving kinematic ones that follow no path) write
//      their pose back into their Transforms;
//   4. the contacts Box2D reported during the step, buffered by the
//      listener, are dispatched as messages, in the order they were reported.
//
// Resting. A step of a world with no dynamic body in it, whose only moving
// bodies follow paths, meets nothing: Box2D makes no pair of two bodies
// that are not dynamic, so its step would only carry the followers along.
// Such a step rests instead: the followers' Transforms take their paths'
// poses (what is drawn and what scripts read) and their Box2D bodies stay
// where they were. Reading a follower's pose, velocity or sleep state
// through its Rigidbody2D, casting a line or testing a point answer from
// the paths as they stand, without changing Box2D, so looking changes
// nothing that comes after. Whatever changes Box2D first catches the world
// up: each follower's body is put on its path's pose with the velocity the
// path has there, and stepping goes on as before. That is the next step
// with a dynamic body in the world, a change made to a follower's body
// (box2d(), Rigidbody2D's setters), and nothing else. A follower's shapes
// changed meanwhile (a collider added or reshaped, the object rescaled) are
// written at once, on the pose its body will have.
//
// Message order within one contact: the side whose body is dynamic receives
// its messages first, then the other side (for a ball and a peg, the ball's
// OnCollisionEnter2D runs before the peg's). Each side's message goes to
// every component of the collider's object and then, if the collider sits on
// a child of its Rigidbody2D's object, to the body's object too.
//
// No message names a destroyed object: a buffered contact is dropped when
// either collider has been destroyed by the time it is dispatched. A contact
// that ends because a collider was destroyed therefore sends no exit message;
// one that ends because a collider was disabled sends its exit messages after
// the next step. Handlers may destroy objects, add or disable colliders and
// cast lines: destruction waits for the end of the frame, and changes to the
// world are made outside Box2D's step.

#include <box2d/box2d.h>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PoseWatch.h"
#include "engine/physics/RaycastHit2D.h"

namespace eng {

class Collider2D;
class Rigidbody2D;
struct ColliderFrame;
struct Pose2D;

// The world's record of one Box2D body: a Rigidbody2D's, or the fixed body of
// one collider that has no Rigidbody2D.
class PhysicsWorld;

struct BodyLink {
    PhysicsWorld* world = nullptr;
    // The object whose Transform the body mirrors.
    GameObject* owner = nullptr;
    // Null for the fixed body of a lone collider.
    Rigidbody2D* rigidbody = nullptr;
    std::vector<Collider2D*, object_pool::Allocator<Collider2D*>> colliders;
    // Position in PhysicsWorld::links_, and for a Rigidbody2D's body in
    // PhysicsWorld::rigidbodies_.
    size_t index = 0;
    size_t rigidbodyIndex = 0;
    // The owner's Transform's chain version when the body last took or
    // gave its pose.
    uint32_t seen = 0;
    // The world's watch of the owner's Transform.
    PoseWatch watch{};

    // Made and freed with every ball: recycled blocks, like the objects'.
    static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { object_pool::Release(block, size); }

private:
    friend class PhysicsWorld;
    // The Box2D body as it stands: while the world rests, a follower's lags
    // its path. Only the world touches it; others go through
    // PhysicsWorld::StateOf (to read) and PhysicsWorld::Current (to change).
    b2Body* body = nullptr;
    // The layers of the colliders as a mask, and the scene's count of layer
    // changes when it was taken (kLayersUntaken: to be taken again).
    static constexpr uint64_t kLayersUntaken = ~uint64_t{0};
    uint32_t layers = 0;
    uint64_t layersTaken = kLayersUntaken;
};

struct PhysicsSettings {
    Vec2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    // Impacts slower than this (m/s) do not bounce, which keeps resting
    // contacts from jittering.
    float bounceThreshold = 1.0f;
};

class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);
    const PhysicsSettings& settings() const { return settings_; }
    void SetIterations(int velocityIterations, int positionIterations);

    // The collision matrix: whether colliders on layers a and b meet. All
    // pairs meet by default; the matrix is symmetric and also filters
    // triggers. Invalid layers are refused with an error.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // The layers that layer `layer` meets, as a mask.
    uint32_t CollisionMask(int layer) const;

    // The nearest collider on the segment from `from` to `to` whose object's
    // layer is in layerMask. Triggers are ignored.
    RaycastHit2D Linecast(Vec2 from, Vec2 to, uint32_t layerMask = kAllLayers) const;

    // Goes up whenever a collider on one of the layers in layerMask is
    // added, removed, moved, reshaped, or its body enabled or disabled, and
    // whenever an object of the scene changes its layer:
    // while it stands still, line casts against those layers answer as
    // before, so their results may be kept.
    uint64_t LayerChanges(uint32_t layerMask) const;

    void FixedStep(float dt) override;
    void OnComponentDestroyed(Component& component) override;
    // The scene's end: its bodies and shapes stay in Box2D's world, which
    // frees them all at once when it goes, instead of being taken out one by
    // one (each shape out of the broad phase, each contact ended). Nothing
    // steps the world again, and line casts find nothing from here on.
    void OnSceneTearDown() override { tearingDown_ = true; }
    bool tearingDown() const { return tearingDown_; }

    Scene& scene() const { return *scene_; }
    int bodyCount() const { return static_cast<int>(links_.size()); }
    // Whether the last step rested (see above): the followers' Box2D bodies
    // lag their paths until the world catches up.
    bool resting() const { return resting_; }
    // The Box2D steps taken; the steps rested are not among them.
    uint64_t box2dSteps() const { return box2dSteps_; }
    // The Box2D world itself, for diagnostics and benchmarks, caught up first.
    b2World& box2d() {
        CatchUp();
        // Its bodies may change type behind the world's back.
        moversStale_ = true;
        return world_;
    }
    // The same as it stands, without catching up: while resting(), the
    // followers' bodies stand where they stood when the rest began.
    const b2World& box2dAsItStands() const { return world_; }


private:
    friend class Collider2D;
    friend class Rigidbody2D;

    // A body's pose (radians), velocities (radians a second) and sleep state:
    // Box2D's, or for a follower's body that lags while the world rests,
    // those that catching up will give it. What Rigidbody2D's getters read.
    struct BodyState {
        Vec2 position{};
        float angle = 0.0f;
        Vec2 velocity{};
        float angularVelocity = 0.0f;
        bool awake = false;
    };
    BodyState StateOf(const BodyLink& link) const;
    // A body about to be changed: the world is caught up first if it lags.
    // What Rigidbody2D's setters change.
    b2Body* Current(const BodyLink& link) {
        if (Lags(link)) CatchUp();
        return link.body;
    }
    // Whether a world point lies inside a collider that is in the world.
    bool OverlapPoint(const Collider2D& collider, Vec2 point) const;

    enum class EventKind : uint8_t { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
    // One contact message pair, buffered during the step.
    struct PendingEvent {
        EventKind kind = EventKind::CollisionEnter;
        Ref<Collider2D> a;
        Ref<Collider2D> b;
        // Box2D's manifold: the normal points from a to b; the velocity is b's minus a's.
        Vec2 point{};
        Vec2 normal{};
        Vec2 relativeVelocity{};
        int contactCount = 0;
    };

    class Listener : public b2ContactListener {
    public:
        explicit Listener(PhysicsWorld& world) : world_(world) {}
        void BeginContact(b2Contact* contact) override;
        void EndContact(b2Contact* contact) override;

    private:
        PhysicsWorld& world_;
    };
    class Filter : public b2ContactFilter {
    public:
        explicit Filter(PhysicsWorld& world) : world_(world) {}
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    private:
        PhysicsWorld& world_;
    };

    // Colliders and bodies come and go through these.
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    void ReshapeCollider(Collider2D& collider);
    void ApplyMaterial(Collider2D& collider);
    BodyLink& EnsureBody(Rigidbody2D& rigidbody);
    void DestroyBody(Rigidbody2D& rigidbody);
    void ApplyMass(BodyLink& link);
    void AdoptColliders(Rigidbody2D& rigidbody);

    Rigidbody2D* FindRigidbody(const Collider2D& collider) const;
    BodyLink& NewLink(GameObject& owner, Rigidbody2D* rigidbody, b2BodyType type);
    void DeleteLink(BodyLink& link);
    ColliderFrame FrameOf(const Collider2D& collider, const BodyLink& link, Vec2 bodyPosition,
                          float bodyAngle) const;
    void WriteShape(Collider2D& collider, const BodyLink& link, Vec2 bodyPosition, float bodyAngle);
    void WakeAround(const BodyLink& link);
    static bool IsDynamic(const Collider2D& collider);

    // Kinematic bodies that follow a path, parents before children.
    void AddFollower(Rigidbody2D& rigidbody);
    void RemoveFollower(Rigidbody2D& rigidbody);
    void DriveFollowers(float dt);
    // Whether a step may rest, and the rested step: followers' Transforms on
    // their paths, fixed bodies on their Transforms, no Box2D step.
    bool CanRest() const;
    // Brings movers_ up to date after a body came or went, changed its type
    // or took or left a path.
    void TakeMovers();
    void Rest(float dt);
    // Puts every follower's body on its path's pose with its path's
    // velocity, when the world rests; the world steps again from there.
    void CatchUp();
    // Whether a body lags its Transform: a follower's, while the world rests.
    bool Lags(const BodyLink& link) const;
    // The body's transform as StateOf gives it.
    b2Transform TransformOf(const BodyLink& link) const;
    // The body's position and angle as StateOf gives them (the scale is not
    // the body's), without the velocities.
    Pose2D BodyPoseOf(const BodyLink& link) const;
    // Where a Transform stood one rested step before: followers on their
    // paths' poses then, the rest where they stand.
    Pose2D PoseBefore(const Transform& t) const;
    // Bodies and colliders placed on bodies whose Transforms moved take
    // their new poses and places (only those on the moved list).
    void PullTransforms();
    void PullPose(BodyLink& link, const Pose2D& pose);
    // The watches of a Transform: a body mirroring it or a collider it
    // places on its body. The Transform leaves the watch with its last.
    void WatchPose(Transform& t, PoseWatch& watch);
    void UnwatchPose(Transform& t, PoseWatch& watch);
    // A Transform whose watches all follow only its own values (colliders
    // right below their body's object) is watched for those alone.
    void RescopeWatch(Transform& t);
    // Writes the body's shapes for its object standing at `pose` (those on
    // the object itself only when its scale changed); whether any changed.
    bool WriteShapes(BodyLink& link, const Pose2D& pose);
    void PushPoses();
    void Dispatch();
    void Deliver(const PendingEvent& event, Collider2D& self, Collider2D& other, bool selfIsA);
    void Record(b2Contact* contact, bool begin);
    int LayerOf(const Collider2D& collider) const;
    void NoteChange(const Collider2D& collider) { NoteLayer(LayerOf(collider)); }
    void NoteLayer(int layer) {
        ++layerChanges_[layer];
        changedLayers_ |= Layers::Bit(layer);
    }
    // One change for each layer the body's colliders are on.
    void NoteChanges(BodyLink& link);

    Scene* scene_ = nullptr;
    PhysicsSettings settings_{};
    b2World world_;
    Listener listener_;
    Filter filter_;
    uint32_t collisionMasks_[kLayerCount] = {};
    uint64_t layerChanges_[kLayerCount] = {};
    // The layers whose count is not 0: the only ones LayerChanges adds up.
    uint32_t changedLayers_ = 0;
    static constexpr size_t kBodiesReserved = 256;
    static constexpr size_t kFollowersReserved = 32;
    static constexpr size_t kEventsReserved = 64;
    // The Transforms watched (bodies' owners, colliders' places on their
    // bodies) that changed since the last pull, and the pull's own storage.
    MovedTransforms moved_;
    // Watches held now: the most that can move in one step.
    size_t watches_ = 0;
    std::vector<BodyLink*> pulls_;
    std::vector<Collider2D*> replaced_;
    uint64_t nextOffsetOrder_ = 0;
    std::vector<std::unique_ptr<BodyLink>> links_;
    // The bodies of Rigidbody2Ds.
    std::vector<BodyLink*> rigidbodies_;
    // Those of them Box2D moves, the only ones that write poses back and
    // that keep the world from resting: dynamic bodies and kinematic ones
    // on no path. Stale when a body came or went, changed its type, or took
    // or left a path.
    std::vector<BodyLink*> movers_;
    bool moversStale_ = false;
    // Rigidbody2Ds following a path, with their depth in the scene's tree,
    // ordered by depth so a parent's pose is set before its children's.
    struct Follower {
        Rigidbody2D* rigidbody = nullptr;
        int depth = 0;
    };
    std::vector<Follower> followers_;
    // AdoptColliders' storage, kept between calls.
    std::vector<Collider2D*> adoptFound_;
    std::vector<const Transform*> adoptStack_;
    // Filled by the listener; swapped out before dispatch so that contacts
    // ended by handlers are kept for the next dispatch.
    std::vector<PendingEvent> pending_;
    std::vector<PendingEvent> dispatching_;
    // Dynamic bodies asleep after the last step: only then can a moved fixed
    // collider need to wake something up.
    int sleepingBodies_ = 0;
    // Set by a rested step, cleared by catching up; the length of the last
    // rested step, over which the followers' velocities are reckoned.
    bool resting_ = false;
    float restDt_ = 0.0f;
    uint64_t box2dSteps_ = 0;
    bool tearingDown_ = false;
};

// The hash of a Transform chain's identities and versions: it changes when
// any transform from `t` up to the root changes or the chain is re-parented.
uint64_t TransformChainKey(const Transform* t, const Transform* stopAt = nullptr);

}  // namespace eng
