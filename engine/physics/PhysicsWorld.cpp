#include "engine/physics/PhysicsWorld.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

namespace {

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

Collider2D* ColliderOf(const b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The world z angle of a transform in radians (roots skip the matrix walk).
float WorldAngle(const Transform& t) {
    return (t.parent() ? t.eulerAngles().z : t.localEulerAngles().z) * kDegToRad;
}

}  // namespace

// A Transform's world pose in the plane: position, z angle (radians) and the
// product of the scales up the chain, as Transform computes them.
struct Pose2D {
    Vec2 position{};
    float angle = 0.0f;
    Vec2 scale{1.0f, 1.0f};
};

namespace {

// Whether every transform of the chain turns only about z.
bool Planar(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent()) {
        const Vec3 e = p->localEulerAngles();
        if (e.x != 0.0f || e.y != 0.0f) return false;
    }
    return true;
}

// The pose of a z-turned local pose (position, z turn in degrees, scale)
// on its parent's pose (null for a root): the same composition as
// Transform::TransformPoint, in the plane.
Pose2D ComposeLocal(Vec2 lp, float degrees, Vec2 ls, const Pose2D* parent) {
    Pose2D pose;
    pose.position = lp;
    pose.angle = degrees * kDegToRad;
    pose.scale = ls;
    if (!parent) return pose;
    Vec2 q{parent->scale.x * lp.x, parent->scale.y * lp.y};
    if (parent->angle != 0.0f) {
        const float c = eng::math::Cos(parent->angle);
        const float s = eng::math::Sin(parent->angle);
        q = {c * q.x - s * q.y, s * q.x + c * q.y};
    }
    pose.position = parent->position + q;
    pose.angle += parent->angle;
    pose.scale = {parent->scale.x * ls.x, parent->scale.y * ls.y};
    return pose;
}

// The pose of a z-turned transform from its parent's pose (null for a root).
Pose2D Compose(const Transform& t, const Pose2D* parent) {
    const Vec3 lp = t.localPosition();
    const Vec3 ls = t.localScale();
    return ComposeLocal({lp.x, lp.y}, t.localEulerAngles().z, {ls.x, ls.y}, parent);
}

Pose2D PlanarChain(const Transform& t) {
    if (!t.parent()) return Compose(t, nullptr);
    const Pose2D up = PlanarChain(*t.parent());
    return Compose(t, &up);
}

// The world pose of any transform: z-turned chains are composed in the
// plane (one sine and cosine per turned level); chains turned about x or y
// go through Transform's general matrices.
Pose2D WorldPose(const Transform& t) {
    if (Planar(t)) return PlanarChain(t);
    Pose2D pose;
    pose.position = t.position().XY();
    pose.angle = WorldAngle(t);
    const Vec3 s = t.lossyScale();
    pose.scale = {s.x, s.y};
    return pose;
}

Vec2 Abs(Vec2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }

// World poses of transforms one after another, siblings often side by side
// (a board's pegs under their element, elements under their board): each
// parent's pose is worked out once for all of them, to the same bits as
// WorldPose. The parent must stand still while the memo is in use.
struct PoseMemo {
    const Transform* parent = nullptr;
    Pose2D pose;
    bool planar = false;

    Pose2D Of(const Transform& t) {
        const Transform* up = t.parent();
        if (!up) return WorldPose(t);
        if (up != parent) {
            parent = up;
            planar = Planar(*up);
            if (planar) pose = PlanarChain(*up);
        }
        const Vec3 e = t.localEulerAngles();
        return planar && e.x == 0.0f && e.y == 0.0f ? Compose(t, &pose) : WorldPose(t);
    }
};

}  // namespace

namespace {
constexpr uint64_t kChainSeed = 0xcbf29ce484222325ull;

// One link of a chain key: a transform's identity and version folded over
// the key of the chain above it.
uint64_t ChainStep(uint64_t above, const Transform* t) {
    uint64_t h = (above ^ reinterpret_cast<uintptr_t>(t)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ t->version()) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 29);
}
}  // namespace

uint64_t TransformChainKey(const Transform* t, const Transform* stopAt) {
    if (!t || t == stopAt) return kChainSeed;
    return ChainStep(TransformChainKey(t->parent(), stopAt), t);
}

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(&scene), world_(ToB2(settings_.gravity)), listener_(*this), filter_(*this) {
    std::fill(std::begin(collisionMasks_), std::end(collisionMasks_), kAllLayers);
    world_.SetContactListener(&listener_);
    world_.SetContactFilter(&filter_);
    // Room for a board's bodies, the movers and a step's contact events is
    // taken with the world, so the first shot of a match (its ball's body,
    // its first contacts) grows no list.
    links_.reserve(kBodiesReserved);
    rigidbodies_.reserve(kBodiesReserved);
    movers_.reserve(kBodiesReserved);
    pulls_.reserve(kBodiesReserved);
    followers_.reserve(kFollowersReserved);
    pending_.reserve(kEventsReserved);
    dispatching_.reserve(kEventsReserved);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (moved to another scene) forget
    // their Box2D handles instead of keeping dangling ones.
    // Their Transforms leave the watch of the list going with the world.
    for (auto& link : links_) {
        link->owner->transform.Watch(nullptr, WatchScope::WorldPose, nullptr);
        if (link->rigidbody) link->rigidbody->link_ = nullptr;
        for (Collider2D* c : link->colliders) {
            if (&c->gameObject() != link->owner) c->transform().Watch(nullptr, WatchScope::WorldPose, nullptr);
            c->fixture_ = nullptr;
            c->link_ = nullptr;
        }
    }
    world_.SetContactListener(nullptr);
}

Vec2 PhysicsWorld::gravity() const { return settings_.gravity; }

void PhysicsWorld::SetGravity(Vec2 gravity) {
    if (!Finite(gravity)) {
        Log::Error("Physics gravity ({0}, {1}) refused; it must be finite", gravity.x, gravity.y);
        return;
    }
    settings_.gravity = gravity;
    world_.SetGravity(ToB2(gravity));
    // Sleeping bodies would not notice the new pull.
    for (auto& link : links_)
        if (link->body->GetType() == b2_dynamicBody) link->body->SetAwake(true);
}

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
    if (velocityIterations < 1 || positionIterations < 1) {
        Log::Error("Physics iterations ({0}, {1}) refused; both must be at least 1", velocityIterations,
                   positionIterations);
        return;
    }
    settings_.velocityIterations = velocityIterations;
    settings_.positionIterations = positionIterations;
}

// ---------------------------------------------------------------- layers

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!Layers::Valid(a) || !Layers::Valid(b)) {
        Log::Error("Layer collision ({0}, {1}) refused: layers are numbered 0 to 31", a, b);
        return;
    }
    const uint32_t bitA = Layers::Bit(a);
    const uint32_t bitB = Layers::Bit(b);
    if (collide) {
        collisionMasks_[a] |= bitB;
        collisionMasks_[b] |= bitA;
    } else {
        collisionMasks_[a] &= ~bitB;
        collisionMasks_[b] &= ~bitA;
    }
    // Existing contacts and pairs are filtered again at the next step.
    for (auto& link : links_)
        for (Collider2D* c : link->colliders) c->fixture_->Refilter();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (!Layers::Valid(a) || !Layers::Valid(b)) return false;
    return (collisionMasks_[a] & Layers::Bit(b)) != 0;
}

uint32_t PhysicsWorld::CollisionMask(int layer) const {
    return Layers::Valid(layer) ? collisionMasks_[layer] : 0u;
}

int PhysicsWorld::LayerOf(const Collider2D& collider) const {
    const int layer = collider.gameObject().layer;
    return Layers::Valid(layer) ? layer : 0;
}

void PhysicsWorld::NoteChanges(BodyLink& link) {
    // A moved body counts once per layer, however many shapes it carries
    // (a moving element's pegs); the mask is taken again when a collider
    // comes or goes or an object of the scene changes its layer.
    const uint64_t sceneLayers = scene_->layerChanges();
    if (link.layersTaken != sceneLayers) {
        link.layers = 0;
        for (const Collider2D* c : link.colliders) link.layers |= Layers::Bit(LayerOf(*c));
        link.layersTaken = sceneLayers;
    }
    for (uint32_t m = link.layers; m != 0; m &= m - 1) ++layerChanges_[std::countr_zero(m)];
    changedLayers_ |= link.layers;
}

uint64_t PhysicsWorld::LayerChanges(uint32_t layerMask) const {
    // An object that moved to another layer may have taken a collider into
    // or out of the mask; any such change counts for every mask. Only the
    // layers that ever changed are added up (the rest count 0).
    uint64_t sum = scene_->layerChanges();
    for (uint32_t m = layerMask & changedLayers_; m != 0; m &= m - 1) sum += layerChanges_[std::countr_zero(m)];
    return sum;
}

bool PhysicsWorld::Filter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const Collider2D* ca = ColliderOf(a);
    const Collider2D* cb = ColliderOf(b);
    if (!ca || !cb) return true;
    return world_.LayersCollide(world_.LayerOf(*ca), world_.LayerOf(*cb));
}

// ---------------------------------------------------------------- bodies

BodyLink& PhysicsWorld::NewLink(GameObject& owner, Rigidbody2D* rigidbody, b2BodyType type) {
    auto link = std::make_unique<BodyLink>();
    link->world = this;
    link->owner = &owner;
    link->rigidbody = rigidbody;
    const Transform& t = owner.transform;
    const Pose2D pose = WorldPose(t);
    b2BodyDef def;
    def.type = type;
    def.position = ToB2(pose.position);
    def.angle = pose.angle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(link.get());
    link->body = world_.CreateBody(&def);
    link->index = links_.size();
    link->seen = t.chainVersion();
    link->watch.link = link.get();
    WatchPose(owner.transform, link->watch);
    if (rigidbody) {
        link->rigidbodyIndex = rigidbodies_.size();
        rigidbodies_.push_back(link.get());
        moversStale_ = true;
    }
    links_.push_back(std::move(link));
    return *links_.back();
}

void PhysicsWorld::DeleteLink(BodyLink& link) {
    assert(link.world == this && "PhysicsWorld::DeleteLink: the body belongs to another world");
    // Destroying the body ends its contacts; the listener keeps those exits,
    // and they are dropped at dispatch if their objects are gone by then.
    // A world being torn down keeps the body for Box2D to free with the rest.
    if (!tearingDown_) world_.DestroyBody(link.body);
    UnwatchPose(link.owner->transform, link.watch);
    if (link.rigidbody) {
        const size_t r = link.rigidbodyIndex;
        rigidbodies_[r] = rigidbodies_.back();
        rigidbodies_[r]->rigidbodyIndex = r;
        rigidbodies_.pop_back();
        moversStale_ = true;
    }
    const size_t index = link.index;
    links_[index] = std::move(links_.back());
    links_[index]->index = index;
    links_.pop_back();
}

BodyLink& PhysicsWorld::EnsureBody(Rigidbody2D& rb) {
    if (rb.link_) return *rb.link_;
    BodyLink& link = NewLink(rb.gameObject(), &rb, ToB2(rb.bodyType_));
    b2Body* body = link.body;
    body->SetGravityScale(rb.gravityScale_);
    body->SetLinearDamping(rb.drag_);
    body->SetAngularDamping(rb.angularDrag_);
    body->SetFixedRotation(rb.freezeRotation_);
    body->SetBullet(rb.isBullet_);
    rb.link_ = &link;
    ApplyMass(link);
    // What was given before the body existed.
    body->SetLinearVelocity(ToB2(rb.pendingVelocity_));
    body->SetAngularVelocity(rb.pendingAngularVelocity_ * kDegToRad);
    if (rb.pendingForce_ != Vec2{}) body->ApplyForceToCenter(ToB2(rb.pendingForce_), true);
    if (rb.pendingTorque_ != 0.0f) body->ApplyTorque(rb.pendingTorque_, true);
    rb.pendingVelocity_ = {};
    rb.pendingAngularVelocity_ = 0.0f;
    rb.pendingForce_ = {};
    rb.pendingTorque_ = 0.0f;
    body->SetEnabled(rb.enabled());
    return link;
}

void PhysicsWorld::DestroyBody(Rigidbody2D& rb) {
    if (!rb.link_) return;
    if (rb.link_->world != this) {
        rb.link_->world->DestroyBody(rb);
        return;
    }
    RemoveFollower(rb);
    BodyLink& link = *rb.link_;
    // Colliders that stay (only the body was removed) move to the next body
    // up their chain, or become fixed colliders.
    std::vector<Collider2D*> orphans(link.colliders.begin(), link.colliders.end());
    for (Collider2D* c : orphans) RemoveCollider(*c);
    rb.link_ = nullptr;
    DeleteLink(link);
    for (Collider2D* c : orphans)
        if (!c->IsMarkedForDestroy() && c->IsActiveAndEnabled()) AddCollider(*c);
}

void PhysicsWorld::ApplyMass(BodyLink& link) {
    b2Body* body = link.body;
    if (!link.rigidbody || body->GetType() != b2_dynamicBody) return;
    // The shapes' areas give the centre of mass and the shape of the inertia;
    // the Rigidbody2D's mass sets the scale.
    body->ResetMassData();
    b2MassData data;
    body->GetMassData(&data);
    const float mass = link.rigidbody->mass_;
    if (data.mass > 0.0f) {
        data.I *= mass / data.mass;
    } else {
        data.center.SetZero();
        data.I = 0.0f;
    }
    data.mass = mass;
    body->SetMassData(&data);
}

Rigidbody2D* PhysicsWorld::FindRigidbody(const Collider2D& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent())
        if (auto* rb = t->gameObject->GetComponent<Rigidbody2D>(); rb && !rb->IsMarkedForDestroy()) return rb;
    return nullptr;
}

void PhysicsWorld::AdoptColliders(Rigidbody2D& rb) {
    // Colliders enabled before this body existed sit on fixed bodies (or on a
    // body further up); those whose nearest body is now this one move here.
    // The storage is taken while this runs: AddCollider may come back here.
    std::vector<Collider2D*> found;
    found.swap(adoptFound_);
    found.clear();
    std::vector<const Transform*> stack;
    stack.swap(adoptStack_);
    stack.clear();
    stack.push_back(&rb.transform());
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        for (const auto& component : t->gameObject->components())
            if (Collider2D* c = ComponentCast<Collider2D>(component.get());
                c && c->fixture_ && c->link_ != rb.link_ && FindRigidbody(*c) == &rb)
                found.push_back(c);
        for (const Transform* child : t->children())
            if (!child->gameObject->GetComponent<Rigidbody2D>()) stack.push_back(child);
    }
    for (Collider2D* c : found) {
        RemoveCollider(*c);
        AddCollider(*c);
    }
    found.clear();
    adoptFound_.swap(found);
    stack.clear();
    adoptStack_.swap(stack);
}

// ---------------------------------------------------------------- colliders

ColliderFrame PhysicsWorld::FrameOf(const Collider2D& collider, const BodyLink& link, Vec2 bodyPosition,
                                    float bodyAngle) const {
    const Transform& t = collider.transform();
    const Vec3 s = t.lossyScale();
    ColliderFrame frame;
    frame.scale = {std::fabs(s.x), std::fabs(s.y)};
    if (&collider.gameObject() == link.owner) {
        // On the body's own object the body frame is the object's turned
        // frame: only the scale reaches the shape.
        frame.center = {collider.offset_.x * s.x, collider.offset_.y * s.y};
        return frame;
    }
    const Vec3 world = t.TransformPoint(Vec3(collider.offset_, 0.0f));
    const b2Vec2 local = b2MulT(b2Rot(bodyAngle), b2Vec2(world.x - bodyPosition.x, world.y - bodyPosition.y));
    frame.center = FromB2(local);
    frame.angle = WorldPose(t).angle - bodyAngle;
    return frame;
}

void PhysicsWorld::WriteShape(Collider2D& collider, const BodyLink& link, Vec2 bodyPosition, float bodyAngle) {
    const ColliderFrame frame = FrameOf(collider, link, bodyPosition, bodyAngle);
    collider.WriteShape(frame, *collider.fixture_->GetShape());
    collider.writtenScale_ = frame.scale;
    if (&collider.gameObject() != link.owner) {
        collider.offsetKey_ = TransformChainKey(&collider.transform(), &link.owner->transform);
        collider.offsetVersion_ = collider.transform().version();
        // A re-parenting may have moved it right below its body's object or away.
        RescopeWatch(collider.transform());
    }
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c.fixture_) return;
    const int layer = c.gameObject().layer;
    if (!Layers::Valid(layer))
        Log::Error("Collider on '{0}' has layer {1}; layers are numbered 0 to 31, so it acts on layer 0",
                   c.gameObject().name, layer);
    Rigidbody2D* rb = FindRigidbody(c);
    BodyLink& link = rb ? EnsureBody(*rb) : NewLink(c.gameObject(), nullptr, b2_staticBody);
    // On a lagging follower's body the shape is placed on the body's pose to
    // come; its bounds follow when the world catches up.
    const b2Transform xf = TransformOf(link);
    const ColliderFrame frame = FrameOf(c, link, FromB2(xf.p), xf.q.GetAngle());

    b2CircleShape circle;
    b2PolygonShape polygon;
    b2Shape& shape = c.shapeType() == b2Shape::e_circle ? static_cast<b2Shape&>(circle) : polygon;
    c.WriteShape(frame, shape);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1.0f;
    def.friction = c.material_.friction;
    def.restitution = c.material_.bounciness;
    def.restitutionThreshold = settings_.bounceThreshold;
    def.isSensor = c.isTrigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = link.body->CreateFixture(&def);
    c.link_ = &link;
    c.writtenScale_ = frame.scale;
    link.colliders.push_back(&c);
    link.layersTaken = BodyLink::kLayersUntaken;
    if (&c.gameObject() != link.owner) {
        c.offsetKey_ = TransformChainKey(&c.transform(), &link.owner->transform);
        c.offsetVersion_ = c.transform().version();
        c.offsetOrder_ = nextOffsetOrder_++;
        c.offsetWatch_.collider = &c;
        WatchPose(c.transform(), c.offsetWatch_);
    }
    ApplyMass(link);
    NoteChange(c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    if (c.fixture_) NoteChange(c);
    if (!c.fixture_) return;
    if (c.link_->world != this) {
        c.link_->world->RemoveCollider(c);
        return;
    }
    BodyLink& link = *c.link_;
    if (&c.gameObject() != link.owner) UnwatchPose(c.transform(), c.offsetWatch_);
    // Ends the fixture's contacts; see DeleteLink for what becomes of them.
    if (!tearingDown_) link.body->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
    c.link_ = nullptr;
    auto& list = link.colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    link.layersTaken = BodyLink::kLayersUntaken;
    if (!link.rigidbody) DeleteLink(link);
    else if (!tearingDown_) ApplyMass(link);
}

void PhysicsWorld::ReshapeCollider(Collider2D& c) {
    if (!c.fixture_) return;
    NoteChange(c);
    BodyLink& link = *c.link_;
    b2Body* body = link.body;
    const Pose2D pose = BodyPoseOf(link);
    WriteShape(c, link, pose.position, pose.angle);
    // A lagging follower's bounds are refreshed when the world catches up
    // (and a kinematic body has no mass to apply).
    if (Lags(link)) return;
    // Moving the body onto its own pose refreshes the shapes' bounds in the
    // broad phase; the shape changed in place, so its contacts go on.
    body->SetTransform(body->GetPosition(), body->GetAngle());
    ApplyMass(link);
    if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
    else WakeAround(link);
}

void PhysicsWorld::ApplyMaterial(Collider2D& c) {
    if (!c.fixture_) return;
    b2Fixture* f = c.fixture_;
    f->SetFriction(c.material_.friction);
    f->SetRestitution(c.material_.bounciness);
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
        b2Contact* contact = e->contact;
        if (contact->GetFixtureA() != f && contact->GetFixtureB() != f) continue;
        contact->ResetFriction();
        contact->ResetRestitution();
    }
}

void PhysicsWorld::OnComponentDestroyed(Component& component) {
    if (auto* rb = ComponentCast<Rigidbody2D>(&component)) DestroyBody(*rb);
    else if (auto* c = ComponentCast<Collider2D>(&component)) RemoveCollider(*c);
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::FixedStep(float dt) {
    TakeMovers();
    if (CanRest()) {
        Rest(dt);
    } else {
        CatchUp();
        DriveFollowers(dt);
        PullTransforms();
        world_.Step(dt, settings_.velocityIterations, settings_.positionIterations);
        ++box2dSteps_;
        PushPoses();
    }
    // Handlers of the last step, or a body destroyed since, may have ended
    // contacts: their messages go out on a rested step too.
    Dispatch();
}

void PhysicsWorld::TakeMovers() {
    if (!moversStale_) return;
    // In the order of rigidbodies_, as the passes over every body went.
    movers_.clear();
    for (BodyLink* link : rigidbodies_) {
        const b2BodyType type = link->body->GetType();
        if (type == b2_dynamicBody || (type == b2_kinematicBody && !link->rigidbody->followsPath()))
            movers_.push_back(link);
    }
    moversStale_ = false;
}

bool PhysicsWorld::CanRest() const {
    // Box2D makes pairs only where a dynamic body takes part (a sleeping one
    // can be woken by a follower running into it); a kinematic body that is
    // neither on a path nor standing still moves by Box2D's integration.
    for (const BodyLink* link : movers_) {
        const b2Body* body = link->body;
        if (!body->IsEnabled()) continue;
        if (body->GetType() == b2_dynamicBody) return false;
        if (body->GetLinearVelocity() != b2Vec2_zero || body->GetAngularVelocity() != 0.0f) return false;
    }
    return true;
}

bool PhysicsWorld::Lags(const BodyLink& link) const {
    return resting_ && link.rigidbody && link.rigidbody->followsPath() && link.body->GetType() == b2_kinematicBody &&
           link.body->IsEnabled();
}

void PhysicsWorld::AddFollower(Rigidbody2D& rb) {
    int depth = 0;
    for (const Transform* p = rb.transform().parent(); p; p = p->parent()) ++depth;
    auto at = std::upper_bound(followers_.begin(), followers_.end(), depth,
                               [](int d, const Follower& f) { return d < f.depth; });
    followers_.insert(at, Follower{&rb, depth});
    moversStale_ = true;
}

void PhysicsWorld::RemoveFollower(Rigidbody2D& rb) {
    followers_.erase(std::remove_if(followers_.begin(), followers_.end(),
                                    [&rb](const Follower& f) { return f.rigidbody == &rb; }),
                     followers_.end());
    moversStale_ = true;
}

namespace {

// The angle brought into [-pi, pi]. An angle already there is its own
// remainder, to the bit (the nearest whole number of turns is 0, a tie at
// exactly pi rounding to the even 0 too): most steps of most followers, a
// slide's unchanging angle among them, skip the library call.
float WrapRadians(float a) {
    if (a >= -kPi && a <= kPi) return a;
    return std::remainder(a, 2.0f * kPi);
}

// Puts a Transform on a path's pose, writing only what differs. The world
// writes it, so it does not list the Transform as moved.
void PlaceOnPath(Transform& t, const PathPose& pose, bool worldPosition) {
    if (worldPosition) {
        const Vec3 wp = t.position();
        if (wp.x != pose.position.x || wp.y != pose.position.y) t.SetPosition({pose.position.x, pose.position.y, wp.z});
    } else {
        const Vec3 lp = t.localPosition();
        if (lp.x != pose.position.x || lp.y != pose.position.y)
            t.SetLocalPosition({pose.position.x, pose.position.y, lp.z});
    }
    const Vec3 le = t.localEulerAngles();
    if (le.z != pose.degrees) t.SetLocalEulerAngles({le.x, le.y, pose.degrees});
}

void Place(Transform& t, const PathPose& pose, bool worldPosition) {
    t.WriteAsWatcher([&](Transform& written) { PlaceOnPath(written, pose, worldPosition); });
}

// Turns beyond which a following body's angle is brought back near 0, so
// an endless turn keeps the precision of its first turns.
constexpr float kAngleBound = 4.0f * kPi;

}  // namespace

void PhysicsWorld::Rest(float dt) {
    resting_ = true;
    restDt_ = dt;
    // A follower whose Transform was changed by anyone else since the last
    // step (its scale, a move of an object above it) takes its shapes' new
    // frames now, on the pose its body will have; the body itself follows
    // when the world catches up. All are checked before any is placed, as
    // the drive does.
    for (const Follower& f : followers_) {
        BodyLink* link = f.rigidbody->link_;
        if (!link || !Lags(*link)) continue;
        const Transform& t = link->owner->transform;
        const uint32_t version = t.chainVersion();
        if (version == link->seen) continue;
        if (WriteShapes(*link, WorldPose(t))) ApplyMass(*link);
        NoteChanges(*link);
        link->seen = version;
    }
    // The drive's clock and poses without the bodies.
    if (dt > 0.0f) {
        for (const Follower& f : followers_) {
            Rigidbody2D& rb = *f.rigidbody;
            BodyLink* link = rb.link_;
            if (!link || !Lags(*link) || rb.pathPaused_) continue;
            rb.pathTime_ += static_cast<double>(dt);
            const KinematicPath& path = *rb.path_;
            Transform& t = link->owner->transform;
            Place(t, path.PoseAt(rb.pathTime_), path.WorldPosition());
            link->seen = t.chainVersion();
            NoteChanges(*link);
        }
    }
    // Fixed colliders moved by their Transforms still move at once: line
    // casts and point tests read them from Box2D.
    PullTransforms();
    sleepingBodies_ = 0;
}

void PhysicsWorld::CatchUp() {
    if (!resting_) return;
    for (const Follower& f : followers_) {
        BodyLink* link = f.rigidbody->link_;
        if (!link || !Lags(*link)) continue;
        const BodyState state = StateOf(*link);
        b2Body* body = link->body;
        body->SetTransform(ToB2(state.position), state.angle);
        body->SetLinearVelocity(ToB2(state.velocity));
        body->SetAngularVelocity(state.angularVelocity);
    }
    // A Transform changed since the last rested step is still unseen: the
    // drive or the pull takes it in as it would after any step.
    resting_ = false;
}

b2Transform PhysicsWorld::TransformOf(const BodyLink& link) const {
    if (!Lags(link)) return link.body->GetTransform();
    const Pose2D pose = BodyPoseOf(link);
    return b2Transform(ToB2(pose.position), b2Rot(pose.angle));
}

Pose2D PhysicsWorld::BodyPoseOf(const BodyLink& link) const {
    // StateOf's pose, without the velocities it works out for a lagging
    // follower from its path's pose one rested step before.
    if (Lags(link)) return WorldPose(link.owner->transform);
    Pose2D pose;
    pose.position = FromB2(link.body->GetPosition());
    pose.angle = link.body->GetAngle();
    return pose;
}

Pose2D PhysicsWorld::PoseBefore(const Transform& t) const {
    Pose2D up;
    const Transform* parent = t.parent();
    if (parent) up = PoseBefore(*parent);
    const Pose2D* on = parent ? &up : nullptr;
    const auto* rb = t.gameObject->GetComponent<Rigidbody2D>();
    if (!rb || !rb->link_ || !Lags(*rb->link_) || rb->pathPaused_) return Compose(t, on);
    const KinematicPath& path = *rb->path_;
    const PathPose before = path.PoseAt(std::max(0.0, rb->pathTime_ - static_cast<double>(restDt_)));
    const Vec3 ls = t.localScale();
    if (!path.WorldPosition()) return ComposeLocal(before.position, before.degrees, {ls.x, ls.y}, on);
    Pose2D pose = ComposeLocal(before.position, before.degrees, {ls.x, ls.y}, nullptr);
    if (on) {
        pose.angle += on->angle;
        pose.scale = {on->scale.x * ls.x, on->scale.y * ls.y};
    }
    return pose;
}

PhysicsWorld::BodyState PhysicsWorld::StateOf(const BodyLink& link) const {
    const b2Body* body = link.body;
    BodyState state;
    if (!Lags(link)) {
        state.position = FromB2(body->GetPosition());
        state.angle = body->GetAngle();
        state.velocity = FromB2(body->GetLinearVelocity());
        state.angularVelocity = body->GetAngularVelocity();
        state.awake = body->IsAwake();
        return state;
    }
    // The pose the Transform shows; the velocities that brought it there
    // over the last step, as a stepped follower would have them (none for a
    // held path, a jump, or a path not yet begun).
    const Transform& t = link.owner->transform;
    const Rigidbody2D& rb = *link.rigidbody;
    const Pose2D now = WorldPose(t);
    state.position = now.position;
    state.angle = now.angle;
    const double time = rb.pathTime_;
    const double from = std::max(0.0, time - static_cast<double>(restDt_));
    const bool moved = !rb.pathPaused_ && time > 0.0 && restDt_ > 0.0f && Planar(t) &&
                       !rb.path_->JumpsBetween(from, time);
    if (moved) {
        const Pose2D before = PoseBefore(t);
        const float inverse = 1.0f / restDt_;
        state.velocity = {(now.position.x - before.position.x) * inverse,
                          (now.position.y - before.position.y) * inverse};
        state.angularVelocity = WrapRadians(now.angle - before.angle) * inverse;
    }
    state.awake = body->IsAwake() || state.velocity != Vec2{} || state.angularVelocity != 0.0f;
    return state;
}

bool PhysicsWorld::OverlapPoint(const Collider2D& collider, Vec2 point) const {
    const b2Fixture* fixture = collider.fixture_;
    if (!fixture) return false;
    return fixture->GetShape()->TestPoint(TransformOf(*collider.link_), ToB2(point));
}

void PhysicsWorld::DriveFollowers(float dt) {
    if (followers_.empty() || !(dt > 0.0f)) return;
    // A follower whose Transform was moved by anyone else since the last
    // step is placed there first; the path carries it on from that pose.
    // All are checked before any is driven: driving a parent touches its
    // children's chains.
    for (const Follower& f : followers_) {
        BodyLink* link = f.rigidbody->link_;
        if (!link || !link->body->IsEnabled()) continue;
        const Transform& t = link->owner->transform;
        const uint32_t version = t.chainVersion();
        if (version == link->seen) continue;
        PullPose(*link, WorldPose(t));
        link->seen = version;
    }
    const float inverse = 1.0f / dt;
    // Followers go parents first: by the time a follower is driven, every
    // follower above it has been, so the memo's parents stand still.
    PoseMemo memo;
    for (const Follower& f : followers_) {
        Rigidbody2D& rb = *f.rigidbody;
        BodyLink* link = rb.link_;
        if (!link) continue;
        b2Body* body = link->body;
        if (!body->IsEnabled() || body->GetType() != b2_kinematicBody) continue;
        if (rb.pathPaused_) {
            if (body->GetLinearVelocity() != b2Vec2_zero) body->SetLinearVelocity(b2Vec2_zero);
            if (body->GetAngularVelocity() != 0.0f) body->SetAngularVelocity(0.0f);
            continue;
        }
        const double from = rb.pathTime_;
        const double to = from + static_cast<double>(dt);
        rb.pathTime_ = to;
        const KinematicPath& path = *rb.path_;
        Transform& t = link->owner->transform;
        const PathStep step = path.StepTo(from, to);
        Place(t, step.pose, path.WorldPosition());
        const Pose2D target = memo.Of(t);
        link->seen = t.chainVersion();
        NoteChanges(*link);
        float angle = body->GetAngle();
        const bool jump = step.jumps;
        if (jump || std::fabs(angle) > kAngleBound) {
            // A jump is a placement; so is the rare bringing back of a long
            // turn's angle, which leaves the pose as it is.
            const b2Vec2 at = jump ? ToB2(target.position) : body->GetPosition();
            angle = jump ? target.angle : WrapRadians(angle);
            body->SetTransform(at, angle);
            if (jump) {
                body->SetLinearVelocity(b2Vec2_zero);
                body->SetAngularVelocity(0.0f);
                WakeAround(*link);
                continue;
            }
        }
        // The velocities that take the body from where it is onto the target
        // over this step: any rounding of the last step is made good here.
        const b2Vec2 p = body->GetPosition();
        const b2Vec2 velocity{(target.position.x - p.x) * inverse, (target.position.y - p.y) * inverse};
        const float spin = WrapRadians(target.angle - angle) * inverse;
        if (velocity != body->GetLinearVelocity()) body->SetLinearVelocity(velocity);
        if (spin != body->GetAngularVelocity()) body->SetAngularVelocity(spin);
    }
}

void PhysicsWorld::PullTransforms() {
    if (moved_.empty()) return;
    const std::vector<Transform*>& movedTaken = moved_.Take();
    // The moved Transforms' bodies, then the colliders they place on their
    // bodies, each in the order the world holds them (bodies by their place
    // in links_, colliders by the order they came), whatever order the
    // Transforms moved in: Box2D's broad phase takes moves in the order
    // they are made.
    pulls_.clear();
    replaced_.clear();
    for (Transform* t : movedTaken) {
        for (PoseWatch* w = static_cast<PoseWatch*>(t->watchTag()); w; w = w->next) {
            if (w->link) {
                if (w->link->seen != t->chainVersion()) pulls_.push_back(w->link);
            } else {
                replaced_.push_back(w->collider);
            }
        }
    }
    if (pulls_.size() > 1)
        std::sort(pulls_.begin(), pulls_.end(), [](const BodyLink* a, const BodyLink* b) { return a->index < b->index; });
    if (replaced_.size() > 1)
        std::sort(replaced_.begin(), replaced_.end(),
                  [](const Collider2D* a, const Collider2D* b) { return a->offsetOrder_ < b->offsetOrder_; });
    // Pulling poses moves no Transform: the memo's parents stand still.
    PoseMemo memo;
    for (BodyLink* link : pulls_) {
        // A disabled body keeps its old version and is listed again when it
        // is enabled; a follower's that lags is looked at by every drive and
        // rest until the world catches up.
        if (!link->body->IsEnabled() || Lags(*link)) continue;
        const Transform& t = link->owner->transform;
        PullPose(*link, memo.Of(t));
        link->seen = t.chainVersion();
    }
    // A collider below its body's object may move on the body.
    for (Collider2D* c : replaced_) {
        BodyLink& link = *c->link_;
        const Transform& t = c->transform();
        // Right below the body's object only the collider's own transform
        // can move it on the body (a re-parenting changes its version too).
        if (t.parent() == &link.owner->transform) {
            if (t.version() != c->offsetVersion_) ReshapeCollider(*c);
            continue;
        }
        if (TransformChainKey(&t, &link.owner->transform) != c->offsetKey_) ReshapeCollider(*c);
    }
}

void PhysicsWorld::WatchPose(Transform& t, PoseWatch& watch) {
    assert(!watch.next && "PhysicsWorld::WatchPose: the watch is already on a chain");
    assert((t.watchedBy() == nullptr || t.watchedBy() == &moved_) &&
           "PhysicsWorld::WatchPose: the Transform is watched by another world");
    watch.next = static_cast<PoseWatch*>(t.watchTag());
    t.Watch(&moved_, WatchScope::WorldPose, &watch);
    RescopeWatch(t);
    // Room for every watch moving in one step, taken while bodies and
    // colliders are made rather than in the frame that first moves them all
    // (twice what is needed and more when it grows, and kept when watches end: a
    // ball made in play takes room the set-up left).
    ++watches_;
    moved_.Reserve(watches_);
    if (pulls_.capacity() < watches_) pulls_.reserve(2 * watches_ + 16);
    if (replaced_.capacity() < watches_) replaced_.reserve(2 * watches_ + 16);
}

void PhysicsWorld::UnwatchPose(Transform& t, PoseWatch& watch) {
    PoseWatch* head = static_cast<PoseWatch*>(t.watchTag());
    if (head == &watch) {
        head = watch.next;
    } else {
        PoseWatch* w = head;
        while (w && w->next != &watch) w = w->next;
        assert(w && "PhysicsWorld::UnwatchPose: the watch is not on the Transform's chain");
        if (w) w->next = watch.next;
    }
    watch.next = nullptr;
    if (watches_ > 0) --watches_;
    if (!head) {
        t.Watch(nullptr, WatchScope::WorldPose, nullptr);
        return;
    }
    t.Watch(&moved_, WatchScope::WorldPose, head);
    RescopeWatch(t);
}

void PhysicsWorld::RescopeWatch(Transform& t) {
    if (t.watchedBy() != &moved_) return;
    auto* head = static_cast<PoseWatch*>(t.watchTag());
    // A body follows its object's world pose; a collider right below its
    // body's object moves on the body only by its own values.
    WatchScope scope = WatchScope::OwnValues;
    for (const PoseWatch* w = head; w; w = w->next) {
        const bool ownValues =
            w->collider && w->collider->link_ && t.parent() == &w->collider->link_->owner->transform;
        if (!ownValues) scope = WatchScope::WorldPose;
    }
    t.Watch(&moved_, scope, head);
}

bool PhysicsWorld::WriteShapes(BodyLink& link, const Pose2D& pose) {
    const Vec2 scale = Abs(pose.scale);
    bool reshaped = false;
    for (Collider2D* c : link.colliders) {
        // Only a change of scale reaches a shape on the body's own object.
        if (&c->gameObject() == link.owner && scale == c->writtenScale_) continue;
        WriteShape(*c, link, pose.position, pose.angle);
        reshaped = true;
    }
    return reshaped;
}

void PhysicsWorld::PullPose(BodyLink& link, const Pose2D& pose) {
    assert(!Lags(link) && "PhysicsWorld::PullPose: a follower's body is placed when the resting world catches up");
    const bool reshaped = WriteShapes(link, pose);
    link.body->SetTransform(ToB2(pose.position), pose.angle);
    NoteChanges(link);
    if (reshaped) ApplyMass(link);
    if (link.body->GetType() == b2_dynamicBody) link.body->SetAwake(true);
    else WakeAround(link);
}

void PhysicsWorld::WakeAround(const BodyLink& link) {
    // Bodies touching a moved collider wake through their contacts; a body
    // asleep where the collider arrives has no contact yet, so look for it.
    for (b2ContactEdge* e = link.body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    if (sleepingBodies_ == 0) return;
    struct Waker : b2QueryCallback {
        bool ReportFixture(b2Fixture* fixture) override {
            b2Body* body = fixture->GetBody();
            if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
            return true;
        }
    } waker;
    for (const b2Fixture* f = link.body->GetFixtureList(); f; f = f->GetNext())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world_.QueryAABB(&waker, f->GetAABB(i));
}

namespace {

// Puts a Transform on its body's pose (degrees), writing only what differs.
void WriteBodyPose(Transform& t, b2Vec2 p, float degrees) {
    if (!t.parent()) {
        const Vec3 lp = t.localPosition();
        if (lp.x != p.x || lp.y != p.y) t.SetLocalPosition({p.x, p.y, lp.z});
        const Vec3 le = t.localEulerAngles();
        if (le.z != degrees) t.SetLocalEulerAngles({le.x, le.y, degrees});
        return;
    }
    const Vec3 wp = t.position();
    if (wp.x != p.x || wp.y != p.y) t.SetPosition({p.x, p.y, wp.z});
    const Vec3 we = t.eulerAngles();
    if (!Approximately(WrapAngle(we.z - degrees), 0.0f, 1e-4f)) t.SetEulerAngles({we.x, we.y, degrees});
}

}  // namespace

void PhysicsWorld::PushPoses() {
    int sleeping = 0;
    // Only bodies Box2D moves: dynamic ones and kinematic ones on no path (a
    // follower's Transform already holds its path's pose).
    for (BodyLink* link : movers_) {
        b2Body* body = link->body;
        if (!body->IsEnabled()) continue;
        if (!body->IsAwake()) {
            if (body->GetType() == b2_dynamicBody) ++sleeping;
            continue;
        }
        Transform& t = link->owner->transform;
        const b2Vec2 p = body->GetPosition();
        const float degrees = WrapAngle(body->GetAngle() * kRadToDeg);
        t.WriteAsWatcher([&](Transform& written) { WriteBodyPose(written, p, degrees); });
        NoteChanges(*link);
        // The Transform now holds the body's pose: not a change to pull back.
        link->seen = t.chainVersion();
    }
    sleepingBodies_ = sleeping;
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::Listener::BeginContact(b2Contact* contact) { world_.Record(contact, true); }
void PhysicsWorld::Listener::EndContact(b2Contact* contact) { world_.Record(contact, false); }

void PhysicsWorld::Record(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    PendingEvent& e = pending_.emplace_back();
    e.kind = trigger ? (begin ? EventKind::TriggerEnter : EventKind::TriggerExit)
                     : (begin ? EventKind::CollisionEnter : EventKind::CollisionExit);
    e.a = a;
    e.b = b;
    if (!begin || trigger) return;
    const int count = contact->GetManifold()->pointCount;
    if (count <= 0) return;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    b2Vec2 point = manifold.points[0];
    if (count > 1) point = 0.5f * (manifold.points[0] + manifold.points[1]);
    const b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(point);
    const b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(point);
    e.point = FromB2(point);
    e.normal = FromB2(manifold.normal);
    e.relativeVelocity = FromB2(vb - va);
    e.contactCount = count;
}

bool PhysicsWorld::IsDynamic(const Collider2D& collider) {
    if (collider.link_) return collider.link_->body->GetType() == b2_dynamicBody;
    // A collider that left the world since the contact was reported.
    const Rigidbody2D* rb = collider.attachedRigidbody();
    return rb && rb->bodyType() == RigidbodyType2D::Dynamic;
}

void PhysicsWorld::Dispatch() {
    if (pending_.empty()) return;
    // Handlers may end contacts (disabling or removing colliders); those go
    // to pending_ and wait for the next dispatch.
    dispatching_.swap(pending_);
    for (const PendingEvent& e : dispatching_) {
        Collider2D* a = e.a.Get();
        Collider2D* b = e.b.Get();
        if (!a || !b) continue;
        // The dynamic side first: Box2D's fixture order says nothing about
        // which side is the ball, so the order is decided here, per contact.
        const bool aFirst = IsDynamic(*a) || !IsDynamic(*b);
        if (aFirst) {
            Deliver(e, *a, *b, true);
            Deliver(e, *b, *a, false);
        } else {
            Deliver(e, *b, *a, false);
            Deliver(e, *a, *b, true);
        }
    }
    dispatching_.clear();
}

namespace {
template <typename Send>
void SendTo(GameObject& object, const Send& send) {
    // Components added by a handler do not receive this message.
    const auto& components = object.components();
    const size_t count = components.size();
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        if (!object.activeInHierarchy()) return;
        send(*components[i]);
    }
}
}  // namespace

void PhysicsWorld::Deliver(const PendingEvent& e, Collider2D& self, Collider2D& other, bool selfIsA) {
    GameObject& object = self.gameObject();
    Rigidbody2D* body = self.attachedRigidbody();
    GameObject* bodyObject = body && &body->gameObject() != &object ? &body->gameObject() : nullptr;
    auto sendBoth = [&](const auto& send) {
        SendTo(object, send);
        if (bodyObject) SendTo(*bodyObject, send);
    };
    switch (e.kind) {
        case EventKind::TriggerEnter: sendBoth([&](Component& c) { c.OnTriggerEnter2D(other); }); return;
        case EventKind::TriggerExit: sendBoth([&](Component& c) { c.OnTriggerExit2D(other); }); return;
        case EventKind::CollisionEnter:
        case EventKind::CollisionExit: break;
    }
    Collision2D collision;
    collision.collider = &other;
    collision.gameObject = &other.gameObject();
    collision.rigidbody = other.attachedRigidbody();
    collision.otherCollider = &self;
    collision.point = e.point;
    // Box2D's normal points from a to b, its velocity is b's minus a's.
    collision.normal = selfIsA ? -e.normal : e.normal;
    collision.relativeVelocity = selfIsA ? -e.relativeVelocity : e.relativeVelocity;
    collision.contactCount = e.contactCount;
    if (e.kind == EventKind::CollisionEnter) sendBoth([&](Component& c) { c.OnCollisionEnter2D(collision); });
    else sendBoth([&](Component& c) { c.OnCollisionExit2D(collision); });
}

// ---------------------------------------------------------------- queries

RaycastHit2D PhysicsWorld::Linecast(Vec2 from, Vec2 to, uint32_t layerMask) const {
    // The shapes of a scene being torn down may belong to components gone.
    if (tearingDown_) return {};
    if (!Finite(from) || !Finite(to)) {
        Log::Error("Line cast from ({0}, {1}) to ({2}, {3}) refused; its points must be finite", from.x, from.y, to.x,
                   to.y);
        return {};
    }
    const Vec2 delta = to - from;
    const float length = delta.Length();

    struct Accepts {
        const PhysicsWorld& world;
        uint32_t mask;
        // A shape the cast may hit, wherever its body stands.
        Collider2D* OnMask(const b2Fixture* f) const {
            if (f->IsSensor()) return nullptr;
            Collider2D* c = ColliderOf(f);
            return c && (mask & Layers::Bit(world.LayerOf(*c))) ? c : nullptr;
        }
        // One the broad phase holds where it stands: a lagging follower's
        // shapes are cast apart, where their paths put them.
        Collider2D* operator()(const b2Fixture* f) const {
            Collider2D* c = OnMask(f);
            return c && !world.Lags(*c->link_) ? c : nullptr;
        }
    };
    const Accepts accepts{*this, layerMask};

    // The shapes of the followers' bodies that lag while the world rests:
    // `visit(collider, fixture, transform)` for each on the mask, until it
    // answers true.
    auto eachLagging = [&](const auto& visit) {
        if (!resting_) return;
        for (const Follower& f : followers_) {
            const BodyLink* link = f.rigidbody->link_;
            if (!link || !Lags(*link)) continue;
            const b2Transform xf = TransformOf(*link);
            for (const b2Fixture* fixture = link->body->GetFixtureList(); fixture; fixture = fixture->GetNext())
                if (Collider2D* c = accepts.OnMask(fixture); c && visit(c, fixture, xf)) return;
        }
    };
    auto laggingInside = [&](b2Vec2 point) {
        Collider2D* found = nullptr;
        eachLagging([&](Collider2D* c, const b2Fixture* fixture, const b2Transform& xf) {
            if (!fixture->GetShape()->TestPoint(xf, point)) return false;
            found = c;
            return true;
        });
        return found;
    };

    auto insideHit = [&](Collider2D* c) {
        RaycastHit2D hit;
        hit.collider = c;
        hit.point = from;
        hit.normal = length > 0.0f ? -(delta / length) : Vec2{};
        return hit;
    };

    // A segment that starts inside a collider hits it at its start: Box2D's
    // ray casts skip shapes that contain the origin. A segment of no length
    // can only be inside something.
    if (length <= 0.0f) {
        struct Inside : b2QueryCallback {
            const Accepts* accepts = nullptr;
            b2Vec2 point{};
            Collider2D* found = nullptr;
            bool ReportFixture(b2Fixture* f) override {
                Collider2D* c = (*accepts)(f);
                if (!c || !f->TestPoint(point)) return true;
                found = c;
                return false;
            }
        } inside;
        inside.accepts = &accepts;
        inside.point = ToB2(from);
        b2AABB box;
        box.lowerBound = inside.point - b2Vec2(b2_epsilon, b2_epsilon);
        box.upperBound = inside.point + b2Vec2(b2_epsilon, b2_epsilon);
        world_.QueryAABB(&inside, box);
        if (!inside.found) inside.found = laggingInside(inside.point);
        return inside.found ? insideHit(inside.found) : RaycastHit2D{};
    }

    // One walk of the broad-phase tree along the segment does both: every
    // shape that contains the start has a box the segment starts in, so the
    // walk meets it whatever the ray has hit before (the walk's order is the
    // tree's, as a point query's is). Shapes are cast exactly as Box2D's
    // world ray cast does, the nearest accepted hit clipping the ray.
    struct Walk {
        const Accepts* accepts = nullptr;
        const b2BroadPhase* broadPhase = nullptr;
        b2Vec2 start{};
        Collider2D* inside = nullptr;
        RaycastHit2D best;
        float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
            const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            b2Fixture* f = proxy->fixture;
            Collider2D* c = (*accepts)(f);
            if (!c) return input.maxFraction;
            if (f->TestPoint(start)) {
                inside = c;
                return 0.0f;
            }
            b2RayCastOutput output;
            if (!f->RayCast(&output, input, proxy->childIndex)) return input.maxFraction;
            const float fraction = output.fraction;
            best.collider = c;
            best.point = FromB2((1.0f - fraction) * input.p1 + fraction * input.p2);
            best.normal = FromB2(output.normal);
            best.fraction = fraction;
            return fraction;
        }
    } walk;
    walk.accepts = &accepts;
    walk.broadPhase = &world_.GetContactManager().m_broadPhase;
    walk.start = ToB2(from);
    b2RayCastInput input;
    input.p1 = ToB2(from);
    input.p2 = ToB2(to);
    input.maxFraction = 1.0f;
    walk.broadPhase->RayCast(&walk, input);
    if (walk.inside) return insideHit(walk.inside);
    if (Collider2D* c = laggingInside(walk.start)) return insideHit(c);
    eachLagging([&](Collider2D* c, const b2Fixture* fixture, const b2Transform& xf) {
        const b2Shape& shape = *fixture->GetShape();
        for (int child = 0; child < shape.GetChildCount(); ++child) {
            input.maxFraction = walk.best ? walk.best.fraction : 1.0f;
            b2RayCastOutput output;
            if (!shape.RayCast(&output, input, xf, child) || (walk.best && output.fraction >= walk.best.fraction))
                continue;
            const float fraction = output.fraction;
            walk.best.collider = c;
            walk.best.point = FromB2((1.0f - fraction) * input.p1 + fraction * input.p2);
            walk.best.normal = FromB2(output.normal);
            walk.best.fraction = fraction;
        }
        return false;
    });
    if (walk.best) walk.best.distance = walk.best.fraction * length;
    return walk.best;
}

}  // namespace eng
