/*
 * Builds balls, pegs and boxes in a scene, each with a component that turns the physics callbacks
 * it receives into text lines. The lines go into one list shared by the whole test program, in
 * order of arrival. A test creates PhysicsTest first, which empties that list and loads an empty
 * scene, then adds objects, runs frames through the engine and reads the lines.
 */
#pragma once
// Small builders and a message journal for the physics tests: real scenes,
// real Box2D worlds, driven through engine frames.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/TestScene.h"

namespace physics_kit {

using namespace eng;

// Every physics message any Journal receives, as "<object>.<Message>(<other>)".
inline std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

class Journal : public Component {
public:
    void OnCollisionEnter2D(const Collision2D& c) override {
        Write("CollisionEnter", c.gameObject->name);
        // A later enter overwrites this, so a test that wants an earlier contact must read it
        // before the next one.
        lastEnter = c;
    }
    void OnCollisionExit2D(const Collision2D& c) override { Write("CollisionExit", c.gameObject->name); }
    void OnTriggerEnter2D(Collider2D& other) override { Write("TriggerEnter", other.gameObject().name); }
    void OnTriggerExit2D(Collider2D& other) override { Write("TriggerExit", other.gameObject().name); }

    Collision2D lastEnter{};

private:
    void Write(const char* what, const std::string& other) {
        // The receiver comes first: a ball touching a paddle writes "ball.CollisionEnter(paddle)".
        // Tests compare these strings exactly.
        Lines().push_back(gameObject().name + "." + what + "(" + other + ")");
    }
};

inline GameObject* Ball(Scene& scene, std::string name, Vec2 at, float radius = 0.25f, Vec2 velocity = {}) {
    GameObject* o = scene.CreateGameObject(std::move(name));
    o->tag = "Ball";
    o->transform.SetPosition(Vec3(at, 0.0f));
    auto* rb = o->AddComponent<Rigidbody2D>();
    // Bullet mode makes Box2D sweep the ball against other moving bodies too, so a fast ball
    // cannot skip through one between two steps.
    rb->SetBullet(true);
    rb->SetVelocity(velocity);
    o->AddComponent<CircleCollider2D>()->SetRadius(radius);
    o->AddComponent<Journal>();
    return o;
}

inline GameObject* Peg(Scene& scene, std::string name, Vec2 at, float radius = 0.25f, Transform* parent = nullptr) {
    GameObject* o = scene.CreateGameObject(std::move(name), parent);
    // With a parent, `at` is an offset from it, not a world position.
    o->transform.SetLocalPosition(Vec3(at, 0.0f));
    o->AddComponent<CircleCollider2D>()->SetRadius(radius);
    o->AddComponent<Journal>();
    return o;
}

inline GameObject* Box(Scene& scene, std::string name, Vec2 at, Vec2 size, bool trigger = false,
                       Transform* parent = nullptr) {
    GameObject* o = scene.CreateGameObject(std::move(name), parent);
    o->transform.SetLocalPosition(Vec3(at, 0.0f));
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    o->AddComponent<Journal>();
    return o;
}

inline PhysicsWorld& World(Scene& scene) { return scene.System<PhysicsWorld>(); }

// A test engine with an empty scene loaded and the journal cleared.
struct PhysicsTest {
    testing_support::TestEngine t;
    Scene* scene = nullptr;
    PhysicsTest() {
        // The list outlives each PhysicsTest, so lines of an earlier test would otherwise still be
        // there. Creating a second instance also wipes what the first has gathered.
        Lines().clear();
        scene = &t.Load([](Scene&) {});
    }
    PhysicsWorld& world() { return scene->System<PhysicsWorld>(); }
};

}  // namespace physics_kit
