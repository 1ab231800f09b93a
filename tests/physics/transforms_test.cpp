// Bodies and their Transforms: fixed colliders carried by a tweened parent,
// scale reaching the shapes, dynamic bodies writing their pose back.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PhysicsTestKit.h"
#include "engine/core/Engine.h"
#include "engine/tween/TransformTweens.h"

using namespace eng;
using namespace physics_kit;

namespace {

// The x where a horizontal cast from the far left first meets something.
float FirstHitX(PhysicsWorld& world, float y) {
    const RaycastHit2D hit = world.Linecast({-10, y}, {10, y});
    // NAN compares false with everything, so a cast that meets nothing fails an EXPECT_NEAR
    // instead of passing for some x. The cast spans x from -10 to 10.
    return hit ? hit.point.x : NAN;
}

}  // namespace

TEST(CarriedColliders, ATweenedParentCarriesItsChildrensCollidersAndBallsBounceWhereTheyAreDrawn) {
    PhysicsTest p;
    GameObject* element = p.scene->CreateGameObject("element");
    Peg(*p.scene, "peg", {0.5f, 0}, 0.25f, &element->transform);
    // The linear ease makes the place at any time a plain product: 3 units in 1 s puts the element
    // at 1.5 after 0.5 s.
    DoMove(p.t.engine.tweens, element->transform, {3, 0, 0}, 1.0f).SetEase(Ease::Linear);

    p.t.Seconds(0.5f);
    // Halfway: the element is at x = 1.5, its peg at 2.0.
    EXPECT_NEAR(element->transform.position().x, 1.5f, 0.02f);
    // The cast comes from the left, so it meets the peg's left edge: centre 2.0 less radius 0.25.
    EXPECT_NEAR(FirstHitX(p.world(), 0), 1.75f, 0.03f);

    // This makes 1.1 s in all, past the tween's end, so the element stands at exactly 3 and the
    // peg at 3.5. Its left edge is then 3.25, and the tolerance can be tighter than halfway
    // through the motion.
    p.t.Seconds(0.6f);
    EXPECT_NEAR(FirstHitX(p.world(), 0), 3.25f, 1e-3f);
    EXPECT_FALSE(p.world().Linecast({0.5f, 1}, {0.5f, -1})) << "nothing is left where the peg started";

    // A ball dropped onto the peg where it now is bounces off it.
    Ball(*p.scene, "ball", {3.5f, 2.0f});
    // The fall from 2.0 to the peg takes a little over half a second, so one second leaves room
    // for the bounce.
    p.t.Seconds(1.0f);
    EXPECT_EQ(Lines().front(), "ball.CollisionEnter(peg)");
}

TEST(CarriedColliders, ARotatingParentSwingsItsChildrenAroundIt) {
    PhysicsTest p;
    GameObject* spinner = p.scene->CreateGameObject("spinner");
    // The arm's centre is 2 units to the right of the spinner, so a quarter turn must both carry
    // it to (0, 2) and turn it upright.
    GameObject* arm = Box(*p.scene, "arm", {2, 0}, {1, 0.2f}, false, &spinner->transform);
    DoRotate(p.t.engine.tweens, spinner->transform, {0, 0, 90}, 0.5f).SetEase(Ease::Linear);
    p.t.Seconds(0.6f);

    // The arm now stands above the centre, turned upright: 0.2 wide in x.
    EXPECT_FALSE(p.world().Linecast({1.5f, -1}, {2.5f, -1}));
    // At y = 2 the cast passes through the arm's new centre. Turned upright, the arm spans x from
    // -0.1 to 0.1, so its left face is met at -0.1; an arm carried there without turning would be
    // met at -0.5.
    const RaycastHit2D hit = p.world().Linecast({-1, 2}, {1, 2});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name, "arm");
    EXPECT_NEAR(hit.point.x, -0.1f, 1e-3f);
    // This point is inside only if the box turned as well: upright, the arm reaches from y = 1.5
    // to 2.5, while lying flat at (0, 2) it would end at 2.1.
    EXPECT_TRUE(arm->GetComponent<BoxCollider2D>()->OverlapPoint({0, 2.4f}));
}

// Any change up the chain reaches the body: a grandparent moved, the middle
// object turned, the peg moved under another parent; and nothing else.
TEST(CarriedColliders, AChangeAnywhereUpTheChainMovesTheColliderAndOnlyThen) {
    PhysicsTest p;
    GameObject* board = p.scene->CreateGameObject("board");
    GameObject* element = p.scene->CreateGameObject("element", &board->transform);
    GameObject* other = p.scene->CreateGameObject("other");
    other->transform.SetLocalPosition({0, -4, 0});
    GameObject* peg = Peg(*p.scene, "peg", {1, 0}, 0.25f, &element->transform);
    // A frame runs before the first case, so that each case changes a collider that has already
    // lived through a frame rather than one just created.
    p.t.Frames(1);
    struct Case {
        const char* change;
        std::function<void()> apply;
        Vec2 pegAt;
    };
    // The cases build on one another, so their order matters. The board at x = 2 puts the peg at 2
    // + 1 = 3; turning the element by 90 degrees swings the peg's offset (1, 0) to (0, 1), giving
    // (2, 1). Moving it under the other parent keeps its local offset, so (5, -4) becomes (6, -4).
    // The cases that touch an object outside the peg's current chain repeat the previous place.
    const std::vector<Case> cases = {
        {"the grandparent moves", [&] { board->transform.SetLocalPosition({2, 0, 0}); }, {3, 0}},
        {"the parent turns", [&] { element->transform.SetLocalEulerAngles({0, 0, 90}); }, {2, 1}},
        {"an unrelated object moves", [&] { other->transform.SetLocalPosition({5, -4, 0}); }, {2, 1}},
        {"the peg moves to another parent", [&] { peg->transform.SetParent(&other->transform, false); }, {6, -4}},
        {"its new parent moves", [&] { other->transform.SetLocalPosition({5, -3, 0}); }, {6, -3}},
        {"its old parent moves", [&] { element->transform.SetLocalPosition({0, 3, 0}); }, {6, -3}},
    };
    for (const Case& c : cases) {
        c.apply();
        p.t.Frames(1);
        // The peg's circle (radius 0.25) stands around pegAt and nowhere else.
        const auto* circle = peg->GetComponent<CircleCollider2D>();
        // Two points 0.4 apart are both inside a circle 0.5 wide only when it is centred close to
        // pegAt; the third point, 0.3 above, lies beyond the radius.
        EXPECT_TRUE(circle->OverlapPoint(c.pegAt + Vec2{0.2f, 0})) << c.change;
        EXPECT_TRUE(circle->OverlapPoint(c.pegAt - Vec2{0.2f, 0})) << c.change;
        EXPECT_FALSE(circle->OverlapPoint(c.pegAt + Vec2{0, 0.3f})) << c.change;
    }
}

TEST(CarriedColliders, ScaleReachesTheShapes) {
    PhysicsTest p;
    GameObject* board = p.scene->CreateGameObject("board");
    Peg(*p.scene, "peg", {0, 0}, 0.5f, &board->transform);
    GameObject* wall = Box(*p.scene, "wall", {0, 3}, {1, 1});
    // No frame has run yet, so this also shows that a newly made collider answers casts at once.
    EXPECT_NEAR(FirstHitX(p.world(), 0), -0.5f, 1e-4f);

    board->transform.SetLocalScale({2, 2, 1});
    // The wall's scale differs by axis: 1 x 1 becomes 4 wide and 0.5 tall. Its left edge moves to
    // -2 and its top from 3.5 down to 3.25, which is why a cast at y = 3.3 now passes over it. The
    // peg gets its scale from its parent, and its radius grows from 0.5 to 1.
    wall->transform.SetLocalScale({4, 0.5f, 1});
    p.t.Frames(1);
    EXPECT_NEAR(FirstHitX(p.world(), 0), -1.0f, 1e-4f);
    EXPECT_NEAR(FirstHitX(p.world(), 3), -2.0f, 1e-4f);
    EXPECT_FALSE(p.world().Linecast({-5, 3.3f}, {5, 3.3f})) << "the wall is 0.5 tall now";

    // A peg pulsing to nothing keeps a valid shape.
    board->transform.SetLocalScale({0, 0, 0});
    p.t.Frames(1);
    // The cast runs 0.1 above the centre, so whatever tiny shape remains is not met, while the
    // peg's former radius of 1 would be.
    EXPECT_FALSE(p.world().Linecast({-10, 0.1f}, {10, 0.1f}));
}

TEST(CarriedColliders, ShapeChangesOnALiveColliderKeepItsContact) {
    PhysicsTest p;
    GameObject* floor = Box(*p.scene, "floor", {0, 0}, {4, 0.5f});
    GameObject* ball = Ball(*p.scene, "ball", {0, 0.6f});
    p.t.Seconds(0.5f);
    // The count is taken after the ball has landed, so the lines of the landing itself are not
    // held against the resizing.
    const size_t before = Lines().size();
    // The floor's top rises from 0.25 to 0.5 under a ball already resting on it. The ball, of
    // radius 0.25, has to be pushed up from 0.5 to 0.75 without its contact ending and beginning
    // anew.
    floor->GetComponent<BoxCollider2D>()->SetSize({4, 1.0f});
    // The second way to change a shape, through the Transform's scale, is tried on the same live
    // contact.
    floor->transform.SetLocalScale({1.1f, 1, 1});
    p.t.Seconds(0.5f);
    EXPECT_EQ(Lines().size(), before) << "resizing is not a new contact";
    EXPECT_NEAR(ball->transform.position().y, 0.75f, 0.02f);
}

TEST(DynamicBodies, FallUnderGravityAndWriteTheirPoseBack) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {1, 0});
    GameObject* floating = Ball(*p.scene, "floating", {3, 0});
    // The second ball is a control: without gravity it must keep its height exactly, so the first
    // ball's fall comes from gravity alone.
    floating->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    p.t.Seconds(1.0f);
    // 60 steps of semi-implicit Euler: y = -g dt^2 (1 + ... + 60).
    const float dt = 1.0f / 60.0f;
    // Each step updates the velocity first and then moves by the new velocity, so step n adds n *
    // g * dt^2. The sum 1 + ... + 60 is 1830, which gives about -4.987, not the -4.905 of the
    // exact parabola; the tolerance tells the two apart.
    EXPECT_NEAR(ball->transform.position().y, -9.81f * dt * dt * 60 * 61 / 2, 1e-3f);
    EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->velocity().y, -9.81f, 1e-3f);
    EXPECT_FLOAT_EQ(floating->transform.position().y, 0.0f);
    EXPECT_FLOAT_EQ(ball->transform.position().x, 1.0f);
}

TEST(DynamicBodies, MovingTheTransformByHandTeleportsTheBody) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({1, 0});
    p.t.Seconds(1.0f);
    EXPECT_NEAR(ball->transform.position().x, 1.0f, 1e-3f);
    // The Transform is moved between frames, with no call to the body, and the next frame has to
    // take the new place as the body's own.
    ball->transform.SetPosition({-5, 2, 0.5f});
    p.t.Frames(1);
    // One step after the move the body is 1/60 beyond -5, so the teleport kept its velocity of 1
    // unit a second.
    EXPECT_NEAR(rb->position().x, -5 + 1.0f / 60, 1e-4f);
    EXPECT_NEAR(ball->transform.position().y, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(ball->transform.position().z, 0.5f) << "depth is the Transform's own";
}

TEST(DynamicBodies, ABodyUnderAParentWritesItsWorldPose) {
    PhysicsTest p;
    GameObject* holder = p.scene->CreateGameObject("holder");
    holder->transform.SetPosition({10, 0, 0});
    GameObject* ball = p.scene->CreateGameObject("ball", &holder->transform);
    ball->transform.SetLocalPosition({1, 0, 0});
    auto* rb = ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({0, 2});
    p.t.Seconds(0.5f);
    // The body's world pose has to be converted into the parent's space on the way back. If the
    // world x of 11 were written as the local one, the ball would be drawn at 21.
    EXPECT_NEAR(ball->transform.position().x, 11.0f, 1e-4f);
    EXPECT_NEAR(ball->transform.position().y, 1.0f, 1e-3f);
    // The holder stands at y = 0, so the local height equals the world height: 2 units a second
    // for 0.5 s.
    EXPECT_NEAR(ball->transform.localPosition().y, 1.0f, 1e-3f);
}
