// Only moved Transforms reach Box2D, and every move does: bodies on a kinematic
// body's object and below it, colliders whose place on their body changes at
// any depth, several fixed colliders on one object, a body moved while it was
// disabled, and worlds that go while their Transforms are listed as moved.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PhysicsTestKit.h"
#include "engine/core/Engine.h"

using namespace eng;
using namespace physics_kit;

namespace {

// Whether a circle of radius 0.25 stands around `at` (and not 0.3 above it).
bool CircleAt(const CircleCollider2D& circle, Vec2 at) {
    return circle.OverlapPoint(at + Vec2{0.2f, 0}) && circle.OverlapPoint(at - Vec2{0.2f, 0}) &&
           !circle.OverlapPoint(at + Vec2{0, 0.3f});
}

}  // namespace

// A kinematic body with a peg right below its object and another below a
// middle object: a move of the body carries both, and a change of either
// peg's place on the body (its own values, the middle's, a new parent at
// another depth) reaches its shape.
TEST(MovedPoses, EveryChangeOfACarriedCollidersPlaceOnItsBodyReachesItsShape) {
    PhysicsTest p;
    GameObject* element = p.scene->CreateGameObject("element");
    element->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    GameObject* middle = p.scene->CreateGameObject("middle", &element->transform);
    middle->transform.SetLocalPosition({0, 2, 0});
    GameObject* near = Peg(*p.scene, "near", {1, 0}, 0.25f, &element->transform);
    GameObject* deep = Peg(*p.scene, "deep", {1, 0}, 0.25f, &middle->transform);
    p.t.Frames(1);
    struct Case {
        const char* change;
        std::function<void()> apply;
        Vec2 nearAt;
        Vec2 deepAt;
    };
    const std::vector<Case> cases = {
        {"the body moves", [&] { element->transform.SetLocalPosition({3, 0, 0}); }, {4, 0}, {4, 2}},
        {"the near peg moves on the body", [&] { near->transform.SetLocalPosition({-1, 0, 0}); }, {2, 0}, {4, 2}},
        {"the middle turns", [&] { middle->transform.SetLocalEulerAngles({0, 0, 90}); }, {2, 0}, {3, 3}},
        {"the near peg goes below the middle",
         [&] { near->transform.SetParent(&middle->transform, false); }, {3, 1}, {3, 3}},
        {"the middle moves it along", [&] { middle->transform.SetLocalPosition({0, 3, 0}); }, {3, 2}, {3, 4}},
        {"the deep peg comes right below the body",
         [&] { deep->transform.SetParent(&element->transform, false); }, {3, 2}, {4, 0}},
        {"the body turns", [&] { element->transform.SetLocalEulerAngles({0, 0, 180}); }, {3, -2}, {2, 0}},
    };
    const auto* nearCircle = near->GetComponent<CircleCollider2D>();
    const auto* deepCircle = deep->GetComponent<CircleCollider2D>();
    for (const Case& c : cases) {
        c.apply();
        p.t.Frames(1);
        EXPECT_TRUE(CircleAt(*nearCircle, c.nearAt)) << c.change;
        EXPECT_TRUE(CircleAt(*deepCircle, c.deepAt)) << c.change;
        // Both stay shapes of the one body.
        EXPECT_EQ(nearCircle->attachedRigidbody(), element->GetComponent<Rigidbody2D>()) << c.change;
        EXPECT_EQ(deepCircle->attachedRigidbody(), element->GetComponent<Rigidbody2D>()) << c.change;
    }
}

TEST(MovedPoses, FixedCollidersSharingAnObjectAllFollowIt) {
    PhysicsTest p;
    GameObject* post = p.scene->CreateGameObject("post");
    auto* first = post->AddComponent<CircleCollider2D>();
    first->SetRadius(0.25f);
    auto* second = post->AddComponent<CircleCollider2D>();
    second->SetRadius(0.25f);
    second->SetOffset({0, 1});
    p.t.Frames(1);
    post->transform.SetLocalPosition({2, 0, 0});
    p.t.Frames(1);
    EXPECT_TRUE(CircleAt(*first, {2, 0}));
    EXPECT_TRUE(CircleAt(*second, {2, 1}));
    // One of them leaves the world; the other still follows.
    first->SetEnabled(false);
    post->transform.SetLocalPosition({-2, 0, 0});
    p.t.Frames(1);
    EXPECT_TRUE(CircleAt(*second, {-2, 1}));
    EXPECT_FALSE(p.world().Linecast({1, 0}, {3, 0}));
}

// A pose given while the body is off, with steps between, is taken when it
// is on again.
TEST(MovedPoses, ABodyMovedWhileDisabledTakesThePoseWhenEnabledAfterSteps) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetEnabled(false);
    p.t.Frames(1);
    ball->transform.SetPosition({3, 5, 0});
    p.t.Frames(10);
    rb->SetEnabled(true);
    p.t.Frames(1);
    EXPECT_NEAR(ball->transform.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(ball->transform.position().y, 5.0f, 0.05f);
    EXPECT_TRUE(p.world().Linecast({2, ball->transform.position().y}, {4, ball->transform.position().y}));
}

// Bodies moved in the frame their scene goes: the world and its list of
// moved Transforms go before or after the objects, and nothing reads
// either once gone (the sanitizer builds check it).
TEST(MovedPoses, ASceneUnloadedWithMovedTransformsLeavesCleanly) {
    testing_support::TestEngine t;
    t.engine.scenes.Register("Other", 1, [](Scene&) {});
    Scene& scene = t.Load([](Scene&) {});
    GameObject* element = scene.CreateGameObject("element");
    element->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    Peg(scene, "peg", {1, 0}, 0.25f, &element->transform);
    GameObject* post = Peg(scene, "post", {0, 3});
    t.Frames(1);
    element->transform.SetLocalPosition({1, 1, 0});
    post->transform.SetLocalPosition({1, 3, 0});
    t.engine.scenes.LoadSceneNow("Other");
    t.Frames(2);
    EXPECT_EQ(t.engine.activeScene()->name(), "Other");
}
