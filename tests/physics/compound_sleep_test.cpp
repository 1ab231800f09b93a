// Colliders on children of a body, sleeping bodies woken by moving fixed
// colliders, bodies switched off and on or changed in kind, and the catch
// the game makes: a ball that disables its own collider inside a trigger
// message and destroys itself.

#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestKit.h"

using namespace eng;
using namespace physics_kit;

namespace {

bool Named(const std::string& line) { return std::find(Lines().begin(), Lines().end(), line) != Lines().end(); }

// A ball caught by a trigger: switches its collider off and leaves play.
class Catch : public Component {
public:
    static inline int catches = 0;
    void OnTriggerEnter2D(Collider2D&) override {
        ++catches;
        gameObject().GetComponent<CircleCollider2D>()->SetEnabled(false);
        scene().Destroy(&gameObject());
    }
};

}  // namespace

TEST(Compound, AColliderOnAChildIsPartOfTheBodyAndBothObjectsHearItsContacts) {
    PhysicsTest p;
    Box(*p.scene, "floor", {0, 0}, {6, 0.5f});
    GameObject* cart = p.scene->CreateGameObject("cart");
    cart->transform.SetPosition({0, 2, 0});
    cart->AddComponent<Rigidbody2D>()->SetFreezeRotation(true);
    cart->AddComponent<Journal>();
    GameObject* wheel = Peg(*p.scene, "wheel", {1, -0.5f}, 0.25f, &cart->transform);
    ASSERT_EQ(wheel->GetComponent<CircleCollider2D>()->attachedRigidbody(), cart->GetComponent<Rigidbody2D>());
    EXPECT_EQ(p.world().bodyCount(), 2);

    p.t.Seconds(1.5f);

    // The wheel stands on the floor (top at 0.25): the cart sits 0.75 higher.
    EXPECT_NEAR(wheel->transform.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(cart->transform.position().y, 1.0f, 0.02f);
    EXPECT_TRUE(Named("wheel.CollisionEnter(floor)"));
    EXPECT_TRUE(Named("cart.CollisionEnter(floor)"));
    EXPECT_TRUE(Named("floor.CollisionEnter(wheel)"));

    // Moving the wheel on the cart moves the shape on the body.
    wheel->transform.SetLocalPosition({1, -1.0f, 0});
    p.t.Seconds(1.0f);
    EXPECT_NEAR(cart->transform.position().y, 1.5f, 0.02f);
}

TEST(Sleep, ABallAsleepOnAFixedColliderFallsWhenItsSupportMovesAway) {
    PhysicsTest p;
    GameObject* shelf = Box(*p.scene, "shelf", {0, 0}, {2, 0.5f});
    GameObject* ball = Ball(*p.scene, "ball", {0, 0.5f});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    p.t.Seconds(2.0f);
    ASSERT_FALSE(rb->IsAwake()) << "the resting ball should have gone to sleep";

    shelf->transform.SetPosition({5, 0, 0});
    p.t.Seconds(1.0f);
    EXPECT_LT(ball->transform.position().y, -1.0f);
}

TEST(Sleep, AFixedColliderMovedOntoASleepingBallWakesIt) {
    PhysicsTest p;
    Box(*p.scene, "floor", {0, 0}, {10, 0.5f});
    GameObject* ball = Ball(*p.scene, "ball", {0, 0.5f});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    GameObject* pusher = Box(*p.scene, "pusher", {-3, 0.5f}, {1, 0.4f});
    p.t.Seconds(2.0f);
    ASSERT_FALSE(rb->IsAwake());

    // Teleported into the ball: the ball wakes and is pushed out.
    pusher->transform.SetPosition({-0.4f, 0.5f, 0});
    p.t.Seconds(1.0f);
    EXPECT_TRUE(Named("ball.CollisionEnter(pusher)"));
    EXPECT_GT(ball->transform.position().x, 0.05f);
}

TEST(Bodies, ADisabledBodyStandsStillAndResumesWhenEnabled) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetEnabled(false);
    p.t.Seconds(1.0f);
    EXPECT_FLOAT_EQ(ball->transform.position().y, 0.0f);
    EXPECT_FALSE(p.world().Linecast({-1, 0}, {1, 0}));
    // Moved while off: it starts from where it was put.
    ball->transform.SetPosition({3, 5, 0});
    rb->SetEnabled(true);
    p.t.Frames(1);
    EXPECT_NEAR(ball->transform.position().x, 3.0f, 1e-5f);
    EXPECT_LT(ball->transform.position().y, 5.0f);
}

TEST(Bodies, TurningADynamicBodyStaticStopsIt) {
    PhysicsTest p;
    GameObject* ball = Ball(*p.scene, "ball", {0, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    p.t.Seconds(0.5f);
    rb->SetBodyType(RigidbodyType2D::Static);
    const float y = ball->transform.position().y;
    p.t.Seconds(0.5f);
    EXPECT_FLOAT_EQ(ball->transform.position().y, y);
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(p.world().box2d().GetBodyList()->GetMass(), 1.0f);
    p.t.Seconds(0.5f);
    EXPECT_LT(ball->transform.position().y, y - 0.5f);
}

TEST(Catch, ABallThatSwitchesItsColliderOffAndLeavesInsideATriggerMessageIsNeverNamedAgain) {
    PhysicsTest p;
    // Two overlapping buckets: both entries arrive in one dispatch.
    Box(*p.scene, "bucketA", {-0.2f, 0}, {1, 1}, true);
    Box(*p.scene, "bucketB", {0.2f, 0}, {1, 1}, true);
    GameObject* ball = Ball(*p.scene, "ball", {0, 1.5f}, 0.25f, {0, -5});
    ball->AddComponent<Catch>();
    Catch::catches = 0;
    Ref<GameObject> ballRef = ball;
    for (int i = 0; i < 60 && ballRef; ++i) p.t.Frames(1);
    EXPECT_FALSE(ballRef);
    EXPECT_EQ(Catch::catches, 2) << "both buckets' entries reach the ball in the frame it is caught";
    p.t.Frames(10);
    for (const std::string& line : Lines()) EXPECT_EQ(line.find("Exit"), std::string::npos) << line;
    EXPECT_EQ(p.world().bodyCount(), 2);
}
