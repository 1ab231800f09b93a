// Rigidbody2D settings and materials against a real world.

#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "engine/core/Log.h"

using namespace eng;
using namespace physics_kit;

namespace {

// The highest point a ball reaches after being dropped from 2 m onto a floor.
float ReboundHeight(float ballBounciness, float floorBounciness) {
    PhysicsTest p;
    // The floor's centre is at -0.5 and it is 1 high, so its top lies at 0. The ball's centre at
    // 2.25 less its radius of 0.25 puts its underside at 2.
    GameObject* floor = Box(*p.scene, "floor", {0, -0.5f}, {4, 1});
    floor->GetComponent<BoxCollider2D>()->SetMaterial({floorBounciness, 0.4f});
    GameObject* ball = Ball(*p.scene, "ball", {0, 2.25f});
    ball->GetComponent<CircleCollider2D>()->SetMaterial({ballBounciness, 0.1f});
    float lowest = 10.0f;
    float rebound = 0.0f;
    for (int i = 0; i < 150; ++i) {
        p.t.Frames(1);
        const float y = ball->transform.position().y - 0.25f;
        // While the ball falls, each frame is a new low. The first frame that is not lower comes
        // at the bounce, so the drop height itself never counts as rebound. Starting `lowest` at
        // 10 makes the first frame a low as well.
        if (y < lowest) lowest = y;
        else rebound = std::max(rebound, y);
    }
    return rebound;
}

}  // namespace

TEST(Materials, CombineByTheLargerBouncinessAndTheGeometricMeanOfFriction) {
    const PhysicsMaterial2D m = CombineMaterials({0.5f, 0.1f}, {0.0f, 0.4f});
    EXPECT_FLOAT_EQ(m.bounciness, 0.5f);
    // The square root of 0.1 * 0.4 is 0.2; a plain average would give 0.25.
    EXPECT_FLOAT_EQ(m.friction, 0.2f);
    // One frictionless side is enough to make the whole contact frictionless.
    EXPECT_FLOAT_EQ(CombineMaterials({0, 0}, {1, 1}).friction, 0.0f);
}

TEST(Materials, ABouncyBallReboundsOffAPlainFloorAndTheRuleIsSymmetric) {
    const float dead = ReboundHeight(0.0f, 0.0f);
    const float lively = ReboundHeight(0.5f, 0.0f);
    const float livelyFloor = ReboundHeight(0.0f, 0.5f);
    EXPECT_LT(dead, 0.02f);
    // e = 0.5 returns a quarter of the drop height.
    EXPECT_NEAR(lively, 0.5f, 0.08f);
    EXPECT_NEAR(livelyFloor, lively, 1e-3f);
}

TEST(Bodies, MassIsTheRigidbodysWhateverTheShapeAndImpulsesChangeMomentum) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {0, 0}, 0.1f);
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetMass(2.0f);
    EXPECT_FLOAT_EQ(p.world().box2d().GetBodyList()->GetMass(), 2.0f);
    // Ten times the radius is a hundred times the area, so a mass worked out from density would
    // jump here.
    ball->GetComponent<CircleCollider2D>()->SetRadius(1.0f);
    EXPECT_FLOAT_EQ(p.world().box2d().GetBodyList()->GetMass(), 2.0f);
    rb->AddImpulse({0, -2});
    // An impulse of -2 on a mass of 2 changes the velocity by -1 at once, with no frame run in
    // between.
    EXPECT_NEAR(rb->velocity().y, -1.0f, 1e-6f);
    // A force of 120 N on 2 kg for one step of 1/60 s adds 1 m/s.
    rb->AddForce({120, 0});
    p.t.Frames(1);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

TEST(Bodies, SettingsGivenBeforeTheBodyExistsReachIt) {
    PhysicsTest p;
    GameObject* ball = p.scene->Instantiate(
        [](GameObject& o) {
            auto* rb = o.AddComponent<Rigidbody2D>();
            rb->SetMass(0.5f);
            rb->SetGravityScale(0);
            rb->SetVelocity({0, 3});
            // The order matters: the impulse of 1 is divided by the mass of 0.5 set above, giving
            // 2 m/s, and it adds to the velocity, which a later SetVelocity would replace.
            rb->AddImpulse({1, 0});
            EXPECT_EQ(rb->velocity().x, 2.0f);
            o.AddComponent<CircleCollider2D>();
        },
        {4, 5, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    EXPECT_FLOAT_EQ(rb->position().x, 4.0f);
    EXPECT_FLOAT_EQ(rb->velocity().x, 2.0f);
    EXPECT_FLOAT_EQ(rb->velocity().y, 3.0f);
    p.t.Seconds(1.0f);
    // Without gravity the path is straight: one second at (2, 3) leads from (4, 5) to (6, 8).
    EXPECT_NEAR(ball->transform.position().x, 6.0f, 1e-3f);
    EXPECT_NEAR(ball->transform.position().y, 8.0f, 1e-3f);
}

TEST(Bodies, AColliderAddedBeforeItsRigidbodyMovesOntoIt) {
    PhysicsTest p;
    GameObject* o = p.scene->CreateGameObject("late");
    o->AddComponent<CircleCollider2D>();
    EXPECT_EQ(o->GetComponent<CircleCollider2D>()->attachedRigidbody(), nullptr);
    auto* rb = o->AddComponent<Rigidbody2D>();
    EXPECT_EQ(o->GetComponent<CircleCollider2D>()->attachedRigidbody(), rb);
    // The collider must join the new body rather than leave a second one behind in the world.
    EXPECT_EQ(p.world().bodyCount(), 1);
    p.t.Seconds(0.5f);
    // Half a second of free fall at normal gravity covers about 1.2 m, so passing -1 shows that
    // the body really falls.
    EXPECT_LT(o->transform.position().y, -1.0f);
}

TEST(Bodies, KinematicBodiesMoveByTheirVelocityAndPushDynamicOnes) {
    PhysicsTest p;
    GameObject* paddle = Box(*p.scene, "paddle", {-2, 0}, {0.5f, 2});
    auto* rb = paddle->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetVelocity({2, 0});
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    ball->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    p.t.Seconds(1.0f);
    EXPECT_NEAR(paddle->transform.position().x, 0.0f, 1e-3f);
    // The paddle ends with its centre at 0 and its right face at 0.25. A ball of radius 0.25
    // pushed ahead of it must then be near 0.5 or beyond.
    EXPECT_GT(ball->transform.position().x, 0.4f);
    EXPECT_EQ(Lines().front(), "ball.CollisionEnter(paddle)");
}

TEST(Bodies, FrozenRotationAndTheWorldsGravity) {
    PhysicsTest p;
    p.world().SetGravity({0, 0});
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetAngularVelocity(90);
    p.t.Seconds(1.0f);
    // The expected 85.5 degrees, give or take 5, leaves room for some angular damping over the
    // second.
    EXPECT_NEAR(ball->transform.eulerAngles().z, 90.0f * 0.95f, 5.0f);
    EXPECT_FLOAT_EQ(ball->transform.position().y, 0.0f);
    rb->SetFreezeRotation(true);
    rb->SetAngularVelocity(90);
    const float z = ball->transform.eulerAngles().z;
    p.t.Seconds(1.0f);
    EXPECT_FLOAT_EQ(ball->transform.eulerAngles().z, z);
    // Box2D recomputes a body's mass from its fixtures when fixed rotation is switched, so the
    // Rigidbody's own mass has to survive that.
    EXPECT_FLOAT_EQ(p.world().box2d().GetBodyList()->GetMass(), 1.0f) << "freezing keeps the mass";

    // The ball has been still for a second, long enough for Box2D to put a body to sleep, so the
    // new gravity must move a resting ball too. From rest, 2 m/s² for one second gives about 1 m.
    p.world().SetGravity({2, 0});
    p.t.Seconds(1.0f);
    EXPECT_GT(ball->transform.position().x, 0.9f);
}

TEST(Bodies, BadValuesAreRefusedWithAnErrorAndChangeNothing) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    auto* circle = ball->GetComponent<CircleCollider2D>();
    // The capture starts after the ball is built, so it counts only what the calls below log.
    ScopedLogCapture log;
    rb->SetMass(0);
    rb->SetMass(-1);
    rb->SetVelocity({NAN, 0});
    rb->SetDrag(-1);
    circle->SetRadius(-0.5f);
    circle->SetMaterial({-1, 0});
    p.world().SetGravity({INFINITY, 0});
    p.world().SetLayerCollision(-1, 40, false);
    // Eight calls, eight lines: each refusal logs exactly once, even the layer call with two bad
    // numbers.
    EXPECT_EQ(log->lines.size(), 8u);
    for (const auto& line : log->lines) EXPECT_EQ(line.level, LogLevel::Error) << line.text;
    // Ball() sets no mass, so 1 is the default, and 0.25 is its default radius; both must outlast
    // the refused values.
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
    EXPECT_FLOAT_EQ(circle->radius(), 0.25f);
    EXPECT_TRUE(log->Contains("Rigidbody on 'ball': mass 0 refused; a mass must be finite and above 0"));
}

TEST(Bodies, AnObjectOnABadLayerIsReportedAndActsOnLayerZero) {
    PhysicsTest p;
    ScopedLogCapture log;
    GameObject* o = p.scene->CreateGameObject("odd");
    // The layer is set before the collider is added, so the collider already meets the bad number
    // when it is created.
    o->layer = 40;
    o->AddComponent<CircleCollider2D>();
    EXPECT_TRUE(log->Contains("Collider on 'odd' has layer 40; layers are numbered 0 to 31, so it acts on layer 0",
                              LogLevel::Error));
    // The line crosses the circle at the origin and asks for layer 0 alone, so a hit proves where
    // the collider ended up.
    EXPECT_TRUE(p.world().Linecast({-1, 0}, {1, 0}, Layers::Bit(0)));
}
