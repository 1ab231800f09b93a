#pragma once
// The per-scene physics world over Box2D: `scene.System<PhysicsWorld>()`.
//
// One fixed step (FixedStep, called by the engine's frame loop):
//   0. kinematic bodies that follow a path (parents before children) put
//      their Transform on the path's pose for the end of the step and take
//      the velocities that bring them there;
//   1. bodies whose Transform changed since the last step (its chain
//      version: a change of its own or of any ancestor) take the Transform's
//      pose, and their shapes its scale; fixed colliders under a tweened
//      parent move with it;
//   2. Box2D steps the world;
//   3. dynamic bodies (and moving kinematic ones that follow no path) write
//      their pose back into their Transforms;
//   4. the contacts Box2D reported during the step, buffered by the
//      listener, are dispatched as messages, in the order they were reported.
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
    b2Body* body = nullptr;
    // The object whose Transform the body mirrors.
    GameObject* owner = nullptr;
    // Null for the fixed body of a lone collider.
    Rigidbody2D* rigidbody = nullptr;
    std::vector<Collider2D*, object_pool::Allocator<Collider2D*>> colliders;
    // Position in PhysicsWorld::links_ (and tracked_), and for a
    // Rigidbody2D's body in PhysicsWorld::rigidbodies_.
    size_t index = 0;
    size_t rigidbodyIndex = 0;

    // Made and freed with every ball: recycled blocks, like the objects'.
    static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { object_pool::Release(block, size); }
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

    Scene& scene() const { return *scene_; }
    int bodyCount() const { return static_cast<int>(links_.size()); }
    // The Box2D world itself, for diagnostics and benchmarks.
    b2World& box2d() { return world_; }

private:
    friend class Collider2D;
    friend class Rigidbody2D;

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
    void PullTransforms();
    void PullPose(BodyLink& link, const Pose2D& pose);
    void PushPoses();
    void Dispatch();
    void Deliver(const PendingEvent& event, Collider2D& self, Collider2D& other, bool selfIsA);
    void Record(b2Contact* contact, bool begin);
    int LayerOf(const Collider2D& collider) const;
    void NoteChange(const Collider2D& collider) { ++layerChanges_[LayerOf(collider)]; }
    void NoteChanges(const BodyLink& link);

    Scene* scene_ = nullptr;
    PhysicsSettings settings_{};
    b2World world_;
    Listener listener_;
    Filter filter_;
    uint32_t collisionMasks_[kLayerCount] = {};
    uint64_t layerChanges_[kLayerCount] = {};
    static constexpr size_t kBodiesReserved = 256;
    static constexpr size_t kFollowersReserved = 32;
    static constexpr size_t kEventsReserved = 64;
    std::vector<std::unique_ptr<BodyLink>> links_;
    // What the pose check before each step reads, kept side by side with
    // links_ so the pass over every body touches little memory: the owner's
    // Transform and its chain version when the pose was last mirrored.
    struct Tracked {
        const Transform* transform = nullptr;
        uint32_t seen = 0;
    };
    std::vector<Tracked> tracked_;
    // The bodies of Rigidbody2Ds, the only ones that write poses back.
    std::vector<BodyLink*> rigidbodies_;
    // Rigidbody2Ds following a path, with their depth in the scene's tree,
    // ordered by depth so a parent's pose is set before its children's.
    struct Follower {
        Rigidbody2D* rigidbody = nullptr;
        int depth = 0;
    };
    std::vector<Follower> followers_;
    // Colliders that sit on a child of their body's object.
    std::vector<Collider2D*> offsetColliders_;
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
};

// The hash of a Transform chain's identities and versions: it changes when
// any transform from `t` up to the root changes or the chain is re-parented.
uint64_t TransformChainKey(const Transform* t, const Transform* stopAt = nullptr);

}  // namespace eng
