// Destroyed objects take their bodies with them, and no message ever names
// an object that is gone.

#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestKit.h"

using namespace eng;
using namespace physics_kit;

namespace {

// Destroys whatever it touches, the moment it hears of it.
class Destroyer : public Component {
public:
    void OnCollisionEnter2D(const Collision2D& c) override { scene().Destroy(c.gameObject); }
    void OnTriggerEnter2D(Collider2D& other) override { scene().Destroy(&other.gameObject()); }
};

// Destroys its own object on contact.
class SelfDestroyer : public Component {
public:
    void OnCollisionEnter2D(const Collision2D&) override { scene().Destroy(&gameObject()); }
};

// Remembers every object a message named, to check they are all alive.
class Witness : public Component {
public:
    static inline int total = 0;
    int messages = 0;
    void OnCollisionEnter2D(const Collision2D& c) override { Note(c.gameObject); }
    void OnCollisionExit2D(const Collision2D& c) override { Note(c.gameObject); }
    void OnTriggerEnter2D(Collider2D& other) override { Note(&other.gameObject()); }
    void OnTriggerExit2D(Collider2D& other) override { Note(&other.gameObject()); }

private:
    void Note(GameObject* o) {
        ++messages;
        ++total;
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->Life().expired());
        EXPECT_TRUE(std::find(o->scene().objects().begin(), o->scene().objects().end(), o) !=
                    o->scene().objects().end())
            << "a message named an object that is no longer in its scene";
    }
};

// Casts across the floor when destroyed and keeps whether it hit.
class CastsWhenDestroyed : public Component {
public:
    static inline int casts = 0;
    static inline int hits = 0;
    void OnDestroy() override {
        ++casts;
        if (scene().System<PhysicsWorld>().Linecast({-2, 0}, {2, 0})) ++hits;
    }
};

bool Named(const std::string& line) {
    return std::find(Lines().begin(), Lines().end(), line) != Lines().end();
}

}  // namespace

TEST(Destruction, AnObjectDestroyedAtTheEndOfTheFrameTakesItsBodyAndSendsNoExit) {
    PhysicsTest p;
    Witness::total = 0;
    GameObject* floor = Box(*p.scene, "floor", {0, 0}, {4, 0.5f});
    auto* witness = floor->AddComponent<Witness>();
    GameObject* ball = Ball(*p.scene, "ball", {0, 0.6f});
    p.t.Seconds(0.5f);
    ASSERT_TRUE(Named("floor.CollisionEnter(ball)"));
    EXPECT_EQ(p.world().bodyCount(), 2);

    Ref<GameObject> gone = ball;
    p.scene->Destroy(ball);
    p.t.Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(p.world().bodyCount(), 1);
    EXPECT_EQ(p.world().box2d().GetBodyCount(), 1);
    p.t.Frames(5);
    EXPECT_FALSE(Named("floor.CollisionExit(ball)"));
    EXPECT_EQ(witness->messages, 1);
}

TEST(Destruction, HandlersThatDestroyObjectsMidDispatchAreSafeAndTheDeadAreNeverNamed) {
    PhysicsTest p;
    Witness::total = 0;
    // The ball destroys every peg it meets and rests on each until it is
    // gone; the second peg also destroys itself; the trigger at the bottom
    // and the ball destroy each other.
    GameObject* ball = Ball(*p.scene, "ball", {0, 3.0f}, 0.25f, {0, -4});
    ball->AddComponent<Destroyer>();
    ball->AddComponent<Witness>();
    Peg(*p.scene, "first", {0, 2.0f})->AddComponent<Witness>();
    GameObject* second = Peg(*p.scene, "second", {0, 0.5f});
    second->AddComponent<SelfDestroyer>();
    second->AddComponent<Witness>();
    GameObject* zone = Box(*p.scene, "zone", {0, -3}, {10, 1}, true);
    zone->AddComponent<Destroyer>();
    zone->AddComponent<Witness>();

    p.t.Seconds(3.0f);

    // Destruction waits for the end of the frame, so each doomed object still
    // hears of the contact that doomed it, in the same dispatch; the contacts
    // that end with them send nothing.
    const std::vector<std::string> expected{"ball.CollisionEnter(first)", "first.CollisionEnter(ball)",
                                            "ball.CollisionEnter(second)", "second.CollisionEnter(ball)",
                                            "ball.TriggerEnter(zone)", "zone.TriggerEnter(ball)"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Witness::total, 6);
    EXPECT_EQ(p.scene->Find("first"), nullptr);
    EXPECT_EQ(p.scene->Find("second"), nullptr);
    EXPECT_EQ(p.scene->Find("ball"), nullptr);
    EXPECT_EQ(p.scene->Find("zone"), nullptr);
    EXPECT_EQ(p.world().bodyCount(), 0);
    EXPECT_EQ(p.world().box2d().GetBodyCount(), 0);
}

TEST(Destruction, DisablingAColliderEndsItsContactsAndTheSurvivorHearsTheExit) {
    PhysicsTest p;
    GameObject* floor = Box(*p.scene, "floor", {0, 0}, {4, 0.5f});
    GameObject* ball = Ball(*p.scene, "ball", {0, 0.6f});
    p.t.Seconds(0.5f);
    ASSERT_TRUE(Named("floor.CollisionEnter(ball)"));

    floor->GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_FALSE(floor->GetComponent<BoxCollider2D>()->inWorld());
    p.t.Frames(1);
    EXPECT_TRUE(Named("ball.CollisionExit(floor)"));
    EXPECT_TRUE(Named("floor.CollisionExit(ball)"));
    p.t.Seconds(1.0f);
    EXPECT_LT(ball->transform.position().y, -1.0f) << "the ball falls through the disabled floor";
}

TEST(Destruction, DeactivatingAnObjectTakesItsCollidersOutAndReactivatingBringsThemBack) {
    PhysicsTest p;
    GameObject* holder = p.scene->CreateGameObject("holder");
    Peg(*p.scene, "peg", {0, 0}, 0.5f, &holder->transform);
    EXPECT_TRUE(p.world().Linecast({-2, 0}, {2, 0}));
    holder->SetActive(false);
    EXPECT_FALSE(p.world().Linecast({-2, 0}, {2, 0}));
    EXPECT_EQ(p.world().bodyCount(), 0);
    holder->SetActive(true);
    EXPECT_TRUE(p.world().Linecast({-2, 0}, {2, 0}));
}

TEST(Destruction, RemovingOnlyTheRigidbodyLeavesItsColliderAsAFixedOne) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    p.scene->Destroy(ball->GetComponent<Rigidbody2D>());
    p.t.Frames(1);
    EXPECT_EQ(ball->GetComponent<Rigidbody2D>(), nullptr);
    auto* collider = ball->GetComponent<CircleCollider2D>();
    ASSERT_TRUE(collider->inWorld());
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    const float y = ball->transform.position().y;
    p.t.Seconds(1.0f);
    EXPECT_FLOAT_EQ(ball->transform.position().y, y) << "a fixed collider does not fall";
    EXPECT_TRUE(p.world().Linecast({-2, 0}, {2, 0}));
}

TEST(Destruction, UnloadingTheSceneWithLiveContactsIsClean) {
    PhysicsTest p;
    Box(*p.scene, "floor", {0, 0}, {4, 0.5f});
    Ball(*p.scene, "ball", {0, 0.6f});
    p.t.Seconds(0.5f);
    p.t.Load([](Scene& s) { Ball(s, "fresh", {0, 0}); }, "Other", 1);
    p.t.Frames(3);
    EXPECT_EQ(p.t.scene().System<PhysicsWorld>().bodyCount(), 1);
}

TEST(Destruction, ASceneTornDownTellsNoOneOfEndedContactsAndItsCastsFindNothing) {
    PhysicsTest p;
    Witness::total = 0;
    CastsWhenDestroyed::casts = CastsWhenDestroyed::hits = 0;
    // Made first, so its shapes belong to components already gone when the
    // caster, made last, is destroyed.
    Box(*p.scene, "floor", {0, 0}, {4, 0.5f});
    GameObject* ball = Ball(*p.scene, "ball", {0, 0.6f});
    ball->AddComponent<Witness>();
    p.scene->CreateGameObject("caster")->AddComponent<CastsWhenDestroyed>();
    p.t.Seconds(0.5f);
    ASSERT_TRUE(p.world().Linecast({-2, 0}, {2, 0}));
    const int heard = Witness::total;
    ASSERT_GE(heard, 1) << "the ball landed on the floor";

    p.t.Load([](Scene& s) { Ball(s, "fresh", {0, 0}); }, "Other", 1);
    p.t.Frames(3);
    EXPECT_EQ(Witness::total, heard) << "no exit reached the scene that went";
    EXPECT_EQ(CastsWhenDestroyed::casts, 1);
    EXPECT_EQ(CastsWhenDestroyed::hits, 0);
    // The new scene's world works as any other.
    EXPECT_EQ(p.t.scene().System<PhysicsWorld>().bodyCount(), 1);
    EXPECT_TRUE(p.t.scene().System<PhysicsWorld>().Linecast({-2, 0}, {2, 0}));
}
