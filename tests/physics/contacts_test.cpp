// Contact and trigger messages: order within one contact, what they carry,
// triggers entering and leaving, the collision matrix.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "PhysicsTestKit.h"

using namespace eng;
using namespace physics_kit;

namespace {

// A peg that lights on its first contact with a ball, and a ball that counts
// only pegs still unlit when it touches them: the count is right only if the
// ball hears of the contact before the peg does.
class LightPeg : public Component {
public:
    // Stays true once set, so a later contact with the same peg can't count as a first one.
    bool isHit = false;
    void OnCollisionEnter2D(const Collision2D& c) override {
        if (c.gameObject->CompareTag("Ball")) isHit = true;
    }
};

class CountingBall : public Component {
public:
    int counted = 0;
    // Keeps a peg from being counted twice if the ball meets it again.
    std::set<LightPeg*> seen;
    void OnCollisionEnter2D(const Collision2D& c) override {
        auto* peg = c.gameObject->GetComponent<LightPeg>();
        // The null test comes first because the other two need a peg. If the peg's handler had
        // already run, isHit would be true here and the count would stay at 0, which is how a
        // wrong order shows.
        if (!peg || peg->isHit || seen.count(peg)) return;
        seen.insert(peg);
        ++counted;
    }
};

// Gives the position of the first matching journal line, or -1 when there is none, so callers can
// compare order as well as check for absence.
int IndexOf(const std::string& line) {
    auto& lines = Lines();
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

}  // namespace

// Box2D orders the two fixtures of a contact by proxy creation and shape kind
// (a box always comes before a circle), so try both creation orders and both
// shapes: the ball must hear first every time.
struct OrderCase {
    // Becomes the last part of the generated test name, so each must be unique and hold only
    // characters gtest accepts there.
    const char* name;
    bool pegFirst;
    bool boxPeg;
};

class BallBeforePeg : public ::testing::TestWithParam<OrderCase> {};

TEST_P(BallBeforePeg, TheBallsHandlersRunBeforeThePegsAndTheBallCountsTheUnlitPeg) {
    PhysicsTest p;
    const OrderCase& c = GetParam();
    // Called exactly once, before or after the ball is made, so that creation order is the only
    // thing pegFirst changes.
    auto makePeg = [&] {
        GameObject* peg = c.boxPeg ? Box(*p.scene, "peg", {0, 0}, {0.5f, 0.5f}) : Peg(*p.scene, "peg", {0, 0});
        return peg->AddComponent<LightPeg>();
    };
    LightPeg* peg = nullptr;
    if (c.pegFirst) peg = makePeg();
    // Starting 2 above the peg's centre at 6 per second downwards, the ball arrives in about a
    // third of a second, well within the one-second run.
    GameObject* ball = Ball(*p.scene, "ball", {0.02f, 2.0f}, 0.25f, {0, -6});
    auto* counter = ball->AddComponent<CountingBall>();
    if (!c.pegFirst) peg = makePeg();

    p.t.Seconds(1.0f);

    const int ballLine = IndexOf("ball.CollisionEnter(peg)");
    const int pegLine = IndexOf("peg.CollisionEnter(ball)");
    // Both lines must exist before their order means anything: a missing ball line would give -1
    // and pass the comparison below.
    ASSERT_GE(ballLine, 0);
    ASSERT_GE(pegLine, 0);
    EXPECT_LT(ballLine, pegLine);
    EXPECT_TRUE(peg->isHit);
    EXPECT_EQ(counter->counted, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, BallBeforePeg,
                         ::testing::Values(OrderCase{"CirclePegMadeFirst", true, false},
                                           OrderCase{"CirclePegMadeLast", false, false},
                                           OrderCase{"BoxPegMadeFirst", true, true},
                                           OrderCase{"BoxPegMadeLast", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts, TheMessageNamesTheOtherSideAndCarriesPointNormalAndImpactVelocity) {
    PhysicsTest p;
    GameObject* floor = Box(*p.scene, "floor", {0, 0}, {4, 1});
    GameObject* ball = Ball(*p.scene, "ball", {0, 1.0f}, 0.25f, {0, -5});
    // Without gravity the ball still moves at 5 when it lands, so the impact velocity can be
    // checked closely. Its underside starts at 0.75 and the floor's top is at 0.5, a gap it
    // crosses in 0.05 s.
    ball->GetComponent<Rigidbody2D>()->SetGravityScale(0.0f);

    p.t.Seconds(0.5f);

    const Collision2D& atBall = ball->GetComponent<Journal>()->lastEnter;
    EXPECT_EQ(atBall.gameObject, floor);
    EXPECT_EQ(atBall.collider, floor->GetComponent<BoxCollider2D>());
    // Seen from the receiver: collider belongs to the other side, otherCollider is the receiver's
    // own.
    EXPECT_EQ(atBall.otherCollider, ball->GetComponent<CircleCollider2D>());
    // The floor has a collider but no Rigidbody2D, so the ball is told of no body; the floor's own
    // message below does carry the ball's.
    EXPECT_EQ(atBall.rigidbody, nullptr);
    // The floor's top face is at y = 0.5; the normal points from it to the ball.
    EXPECT_NEAR(atBall.point.y, 0.5f, 0.05f);
    EXPECT_NEAR(atBall.normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(atBall.normal.y, 1.0f, 1e-4f);
    // The receiver's velocity minus the other's: -5 - 0 for the ball, 0 - (-5) = 5 for the floor.
    EXPECT_NEAR(atBall.relativeVelocity.y, -5.0f, 0.05f);

    const Collision2D& atFloor = floor->GetComponent<Journal>()->lastEnter;
    EXPECT_EQ(atFloor.gameObject, ball);
    EXPECT_EQ(atFloor.rigidbody, ball->GetComponent<Rigidbody2D>());
    // Each side gets the normal pointing towards itself, so the sign flips between the two
    // messages while the contact point stays the same.
    EXPECT_NEAR(atFloor.normal.y, -1.0f, 1e-4f);
    EXPECT_NEAR(atFloor.relativeVelocity.y, 5.0f, 0.05f);
    EXPECT_NEAR(atFloor.point.y, atBall.point.y, 1e-6f);
}

TEST(Contacts, ABallBouncingOffAPegGetsOneEnterAndOneExitOnEachSide) {
    PhysicsTest p;
    GameObject* peg = Peg(*p.scene, "peg", {0, 0});
    peg->GetComponent<CircleCollider2D>()->SetMaterial({1.0f, 0.0f});
    // The sideways offset of 0.1 makes the ball glance off to one side. Coming straight back down
    // on the peg would add a second enter to the journal.
    Ball(*p.scene, "ball", {0.1f, 2.0f}, 0.25f, {0, -6});

    p.t.Seconds(2.0f);

    const std::vector<std::string> expected{"ball.CollisionEnter(peg)", "peg.CollisionEnter(ball)",
                                            "ball.CollisionExit(peg)", "peg.CollisionExit(ball)"};
    // Comparing the whole journal catches repeated, missing and reordered messages alike; the ball
    // hears first on exit too.
    EXPECT_EQ(Lines(), expected);
}

TEST(Triggers, ABallFallingThroughATriggerEntersOnceAndLeavesOnceWithoutBeingStopped) {
    PhysicsTest p;
    GameObject* zone = Box(*p.scene, "zone", {0, 0}, {2, 1}, true);
    GameObject* ball = Ball(*p.scene, "ball", {0, 2.0f}, 0.25f, {0, -4});

    p.t.Seconds(1.5f);

    const std::vector<std::string> expected{"ball.TriggerEnter(zone)", "zone.TriggerEnter(ball)",
                                            "ball.TriggerExit(zone)", "zone.TriggerExit(ball)"};
    EXPECT_EQ(Lines(), expected);
    // The zone ends at -0.5, so a ball of radius 0.25 is clear of it once its centre is below
    // -0.75.
    EXPECT_LT(ball->transform.position().y, -1.0f) << "a trigger must not stop the ball";
    EXPECT_TRUE(zone->GetComponent<BoxCollider2D>()->isTrigger());
}

TEST(Triggers, AColliderTurnedIntoATriggerLetsTheBallThrough) {
    PhysicsTest p;
    GameObject* floor = Box(*p.scene, "floor", {0, 0}, {4, 0.5f});
    // Switched after the collider was made solid, so the change has to reach a shape that already
    // exists.
    floor->GetComponent<BoxCollider2D>()->SetTrigger(true);
    GameObject* ball = Ball(*p.scene, "ball", {0, 1.0f});

    p.t.Seconds(1.5f);

    EXPECT_LT(ball->transform.position().y, -1.0f);
    EXPECT_GE(IndexOf("floor.TriggerEnter(ball)"), 0);
    EXPECT_EQ(IndexOf("floor.CollisionEnter(ball)"), -1);
}

TEST(Layers, TheCollisionMatrixSeparatesLayersForCollisionsAndTriggersAlike) {
    PhysicsTest p;
    GameObject* floor = Box(*p.scene, "floor", {0, 0}, {4, 0.5f});
    GameObject* zone = Box(*p.scene, "zone", {0, 2}, {4, 0.5f}, true);
    // Layers are assigned after the colliders exist, so filtering must use the layer as it stands
    // later, not the one at creation.
    floor->layer = 4;
    zone->layer = 4;
    GameObject* ball = Ball(*p.scene, "ball", {0, 3.0f});
    ball->layer = 3;
    p.world().SetLayerCollision(3, 4, false);
    // Set as (3, 4) and asked as (4, 3): the matrix is symmetric, and turning off one pair leaves
    // a layer's contact with itself alone.
    EXPECT_FALSE(p.world().LayersCollide(4, 3));
    EXPECT_TRUE(p.world().LayersCollide(3, 3));
    EXPECT_EQ(p.world().CollisionMask(3) & Layers::Bit(4), 0u);

    p.t.Seconds(1.5f);
    EXPECT_LT(ball->transform.position().y, -1.0f);
    // The ball has passed both the trigger and the floor by now, so an empty journal shows that
    // the matrix silences trigger messages as well as collisions.
    EXPECT_TRUE(Lines().empty());

    // Meeting again: a second ball on the same layer lands on the floor.
    p.world().SetLayerCollision(3, 4, true);
    GameObject* second = Ball(*p.scene, "second", {0, 1.0f});
    second->layer = 3;
    p.t.Seconds(1.0f);
    // The floor's top is at 0.25, so a resting ball of radius 0.25 has its centre near 0.5; one
    // that fell through would be far below 0.2.
    EXPECT_GT(second->transform.position().y, 0.2f);
    EXPECT_GE(IndexOf("second.CollisionEnter(floor)"), 0);
}

TEST(Layers, NamedLayersGiveMasksAndBadNamesAreReported) {
    ScopedLogCapture log;
    Layers::SetName(8, "Wall");
    Layers::SetName(9, "Peg");
    EXPECT_EQ(Layers::NameToLayer("Wall"), 8);
    EXPECT_EQ(Layers::LayerToName(9), "Peg");
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::Mask({"Wall", "Peg"}), (1u << 8) | (1u << 9));
    // An unknown name adds no bit and the known ones still count, leaving 256 here instead of 768
    // for both names above.
    EXPECT_EQ(Layers::Mask({"Wall", "Nowhere"}), 1u << 8);
    EXPECT_TRUE(log->Contains("Layer 'Nowhere' is not defined; it is left out of the mask", LogLevel::Warning));
    // The first holder keeps a name: layer 10 is refused and the lookup still gives 8.
    Layers::SetName(10, "Wall");
    EXPECT_TRUE(log->Contains("Layer name 'Wall' is already used by layer 8", LogLevel::Error));
    EXPECT_EQ(Layers::NameToLayer("Wall"), 8);
    Layers::SetName(40, "Far");
    EXPECT_TRUE(log->Contains("Layer 40 cannot be named: layers are numbered 0 to 31", LogLevel::Error));
    Layers::SetName(8, "");
    Layers::SetName(9, "");
}
