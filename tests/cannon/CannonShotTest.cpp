// The shot and the trajectory preview: the ball made at the muzzle and
// launched by its velocity, the failures of a shot, re-arming, and the
// preview's free flight and single bounce off the walls.

#include <cmath>

#include "CannonFixture.h"
#include "engine/physics/BoxCollider2D.h"

using namespace cannon_test;

namespace {

constexpr float kDt = 0.1f;
constexpr eng::Vec2 kGravity{0.0f, -9.81f};

eng::Vec2 Arc(eng::Vec2 from, eng::Vec2 velocity, float t) { return from + velocity * t + kGravity * (0.5f * t * t); }

void ExpectPoint(eng::Vec3 actual, eng::Vec2 xy, float z, float tolerance = 2e-4f) {
    EXPECT_NEAR(actual.x, xy.x, tolerance);
    EXPECT_NEAR(actual.y, xy.y, tolerance);
    EXPECT_EQ(actual.z, z);
}

class CannonShotTest : public CannonFixture {
protected:
    // Drags `dx` pixels and holds still until the barrel has settled.
    void AimAndHold(float dx) {
        TouchDrag(kMiddle, dx);
        t.Frames(180);
    }
    eng::Vec3 MuzzlePosition() const { return cannon->shootingPoint->transform.position(); }
};

TEST_F(CannonShotTest, AReleaseCreatesTheBallAtTheMuzzleMovingAlongTheBarrel) {
    Load();
    AimAndHold(40.0f);
    const eng::Vec2 dir = cannon->GetShootingDirection();
    const eng::Vec3 muzzle = MuzzlePosition();
    TouchUp({kMiddle.x + 40.0f, kMiddle.y});
    ASSERT_EQ(BallCount(), 1);
    // The release frame has already run one physics step of 1/60 s.
    const eng::Rigidbody2D* body = FirstBall()->GetComponent<eng::Rigidbody2D>();
    const eng::Vec2 v = body->velocity();
    const eng::Vec2 expected = dir * 15.0f + kGravity * t.engine.time.fixedDeltaTime;
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    const eng::Vec3 p = FirstBall()->transform.position();
    EXPECT_NEAR(p.x, muzzle.x + expected.x * t.engine.time.fixedDeltaTime, 1e-3f);
    EXPECT_FALSE(cannon->CanShoot());
}

TEST_F(CannonShotTest, TheLaunchSetsTheVelocityWhateverTheBallWeighs) {
    Load();
    AimAndHold(-50.0f);
    cannon->ballTemplate = [](eng::GameObject& ball) {
        pegfall::BallTemplate()(ball);
        ball.GetComponent<eng::Rigidbody2D>()->SetMass(7.5f);
    };
    cannon->Shoot();
    ASSERT_EQ(BallCount(), 1);
    eng::GameObject* ball = FirstBall();
    const eng::Vec2 v = ball->GetComponent<eng::Rigidbody2D>()->velocity();
    const eng::Vec2 expected = cannon->GetShootingDirection() * 15.0f;
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_LT(v.x, 0.0f);
    // At the muzzle, unturned, whatever the barrel's angle.
    const eng::Vec3 muzzle = MuzzlePosition();
    EXPECT_NEAR(ball->transform.position().x, muzzle.x, 1e-5f);
    EXPECT_NEAR(ball->transform.position().y, muzzle.y, 1e-5f);
    EXPECT_EQ(ball->transform.eulerAngles(), eng::Vec3());
}

TEST_F(CannonShotTest, WithoutAMuzzleTheBallLeavesFromTheCannon) {
    Load({.muzzle = false});
    EXPECT_EQ(cannon->shootingPoint.Get(), &cannon->gameObject());
    cannon->Shoot();
    ASSERT_EQ(BallCount(), 1);
    EXPECT_EQ(FirstBall()->transform.position(), kCannonPosition);
}

TEST_F(CannonShotTest, AFailedShotLeavesTheCannonArmedAndTheCountAlone) {
    Load();
    // No template.
    cannon->ballTemplate = nullptr;
    cannon->Shoot();
    EXPECT_TRUE(log->Contains("Ball forma not assigned!", eng::LogLevel::Warning));
    EXPECT_TRUE(cannon->canShoot);

    // A template without a physics body: the object stays in the scene untouched.
    cannon->ballTemplate = [](eng::GameObject& o) { o.tag = "Ball"; };
    cannon->Shoot();
    EXPECT_TRUE(log->Contains("Ball forma is missing PhysicsBody2D component!", eng::LogLevel::Error));
    EXPECT_TRUE(cannon->canShoot);
    t.Frames(2);
    EXPECT_EQ(BallCount(), 1);

    // Disarmed: nothing is made.
    cannon->ballTemplate = pegfall::BallTemplate();
    cannon->canShoot = false;
    cannon->Shoot();
    EXPECT_TRUE(log->Contains("Cannot shoot - ball already active!", eng::LogLevel::Info));
    EXPECT_EQ(BallCount(), 1);
    EXPECT_EQ(match->ballsRemaining, 10);
}

TEST_F(CannonShotTest, ReArmingReadiesTheNextShot) {
    Load();
    TouchDrag(kMiddle, 10.0f);
    TouchUp({kMiddle.x + 10.0f, kMiddle.y});
    t.Frames(1);
    ASSERT_FALSE(cannon->canShoot);
    cannon->OnBallDestroyed();
    EXPECT_TRUE(cannon->canShoot);
    EXPECT_TRUE(log->Contains("Ready to shoot next ball", eng::LogLevel::Info));
    TouchDrag(kMiddle, 10.0f);
    TouchUp({kMiddle.x + 10.0f, kMiddle.y});
    t.Frames(1);
    EXPECT_EQ(BallCount(), 2);
    EXPECT_FALSE(log->Contains("Level Completed - All pegs destroyed!"));

    // Re-arming asks the match whether it is over: with every peg hit it is,
    // the clock stops, and the cannon takes no more input.
    ASSERT_EQ(match->totalPegsAtStart, 2);
    match->pegsHit = 2;
    cannon->OnBallDestroyed();
    EXPECT_TRUE(log->Contains("Level Completed - All pegs destroyed!"));
    EXPECT_FALSE(cannon->CanControlCannon());
    TouchDrag(kMiddle, 10.0f);
    TouchUp({kMiddle.x + 10.0f, kMiddle.y});
    t.Frames(1);
    EXPECT_EQ(BallCount(), 2);
}

// Aimed 33° right, the muzzle 0.5 below the pivot: the arc crosses the right
// wall's inner face (x = 3) between t = 0.3 and t = 0.4, so the fifth point
// (k = 4) is the contact point.
TEST_F(CannonShotTest, ThePreviewBouncesOnceOffTheWallAtTheFifthPoint) {
    Load();
    // A collider on another layer in the arc's way plays no part.
    eng::GameObject* peg = t.scene().CreateGameObject("Peg");
    peg->transform.SetPosition({1.9f, 0.85f, 0.0f});
    peg->AddComponent<eng::BoxCollider2D>()->SetSize({0.5f, 0.5f});
    AimAndHold(66.0f);
    ASSERT_NEAR(cannon->currentRotation, 33.0f, 1e-3f);
    const eng::LineRenderer& line = *cannon->trajectoryLine;
    ASSERT_TRUE(line.enabled());
    // Headless, nothing has drawn the preview yet: its casts wait for a read.
    EXPECT_TRUE(line.pending());
    ASSERT_EQ(line.positionCount(), 50);

    const eng::Vec3 muzzle = MuzzlePosition();
    const eng::Vec2 p0 = muzzle.XY();
    const eng::Vec2 v = cannon->GetShootingDirection() * 15.0f;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ExpectPoint(line.GetPosition(k), Arc(p0, v, k * kDt), muzzle.z);
        EXPECT_LT(line.GetPosition(k).x, 3.0f);
    }
    // The contact point on the segment from point 3 to where point 4 would be.
    const eng::Vec2 a = Arc(p0, v, 0.3f);
    const eng::Vec2 b = Arc(p0, v, 0.4f);
    ASSERT_LT(a.x, 3.0f);
    ASSERT_GT(b.x, 3.0f);
    const eng::Vec2 contact = a + (b - a) * ((3.0f - a.x) / (b.x - a.x));
    ExpectPoint(line.GetPosition(4), contact, 0.0f);
    // The launch velocity mirrored about the wall's normal (−1, 0), at half speed.
    const eng::Vec2 bounced{-v.x * 0.5f, v.y * 0.5f};
    for (int j = 1; 4 + j < 50; ++j) {
        SCOPED_TRACE(4 + j);
        ExpectPoint(line.GetPosition(4 + j), Arc(contact, bounced, j * kDt), 0.0f, 2e-3f);
    }
    // No cut-off after the bounce: the tail falls far below the floor.
    EXPECT_LT(line.GetPosition(49).y, -10.0f);
}

// The preview is cast again only when something it depends on changes: with
// the aim held still, a wall added in the arc's way, then moved off, then
// gone, or an object moved into or out of the wall layer, shows in the next
// frame's preview; a peg moved in its way does not.
TEST_F(CannonShotTest, WithTheAimHeldThePreviewFollowsTheWallsAlone) {
    Load();
    AimAndHold(66.0f);
    const eng::LineRenderer& line = *cannon->trajectoryLine;
    ASSERT_EQ(line.positionCount(), 50);
    // The furthest right the preview reaches: the right wall's face (x = 3)
    // without the extra wall.
    auto reach = [&] {
        float most = -1e9f;
        for (int k = 0; k < line.positionCount(); ++k) most = std::max(most, line.GetPosition(k).x);
        return most;
    };
    EXPECT_NEAR(reach(), 3.0f, 1e-3f);

    eng::GameObject* peg = t.scene().CreateGameObject("Peg");
    peg->transform.SetPosition({1.0f, 0.6f, 0.0f});
    peg->AddComponent<eng::BoxCollider2D>()->SetSize({0.2f, 6.0f});
    t.Frames(1);
    EXPECT_NEAR(reach(), 3.0f, 1e-3f) << "a peg is not a wall";

    eng::GameObject* extra = t.scene().CreateGameObject("Extra wall");
    extra->layer = pegfall::kWallLayer;
    extra->transform.SetPosition({2.0f, 0.0f, 0.0f});
    extra->AddComponent<eng::BoxCollider2D>()->SetSize({0.2f, 8.0f});
    t.Frames(1);
    EXPECT_NEAR(reach(), 1.9f, 1e-3f) << "the new wall's face";

    extra->transform.SetPosition({2.5f, 0.0f, 0.0f});
    t.Frames(2);
    EXPECT_NEAR(reach(), 2.4f, 1e-3f) << "the moved wall's face";

    // Only the layer changes, standing still: out of the walls and back.
    extra->layer = 0;
    t.Frames(1);
    EXPECT_NEAR(reach(), 3.0f, 1e-3f) << "the extra wall left the wall layer";
    peg->layer = pegfall::kWallLayer;
    t.Frames(1);
    EXPECT_NEAR(reach(), 0.9f, 1e-3f) << "the peg became a wall";
    peg->layer = 0;
    extra->layer = pegfall::kWallLayer;
    t.Frames(1);
    EXPECT_NEAR(reach(), 2.4f, 1e-3f) << "the extra wall is a wall again";

    t.scene().Destroy(extra);
    t.Frames(2);
    EXPECT_NEAR(reach(), 3.0f, 1e-3f) << "the wall is gone";
}

TEST_F(CannonShotTest, WithNoWallLayerThePreviewIsTheArcCutBelowTheFloor) {
    Load();
    cannon->wallLayer = 0;
    AimAndHold(66.0f);
    const eng::LineRenderer& line = *cannon->trajectoryLine;
    const eng::Vec3 muzzle = MuzzlePosition();
    const eng::Vec2 v = cannon->GetShootingDirection() * 15.0f;
    const int count = line.positionCount();
    ASSERT_GT(count, 5);
    ASSERT_LT(count, 50);
    for (int k = 0; k < count; ++k) ExpectPoint(line.GetPosition(k), Arc(muzzle.XY(), v, k * kDt), muzzle.z);
    // The last point is the first below world height −10.
    EXPECT_LT(line.GetPosition(count - 1).y, -10.0f);
    EXPECT_GE(line.GetPosition(count - 2).y, -10.0f);
    // It passed straight through the wall's place.
    EXPECT_GT(line.GetPosition(count - 1).x, 3.25f);
}

TEST_F(CannonShotTest, ThePreviewFollowsTheEasedBarrelOfTheSameFrame) {
    Load();
    TouchDown(kMiddle);
    TouchMove({kMiddle.x + 200.0f, kMiddle.y});
    ASSERT_NEAR(cannon->currentRotation, 10.0f, 1e-4f);
    const float rad = 10.0f * eng::kDegToRad;
    const eng::Vec2 v{15.0f * std::sin(rad), -15.0f * std::cos(rad)};
    const eng::Vec3 muzzle = MuzzlePosition();
    ExpectPoint(cannon->trajectoryLine->GetPosition(0), muzzle.XY(), muzzle.z);
    ExpectPoint(cannon->trajectoryLine->GetPosition(2), Arc(muzzle.XY(), v, 0.2f), muzzle.z);
}

// Read in one frame, then left unread while the barrel turns: the next read
// shows the aim as it then stands, not the one last read.
TEST_F(CannonShotTest, APreviewLeftUnreadShowsTheAimOfItsNextRead) {
    Load();
    // The free arc only: no wall bends it.
    cannon->wallLayer = 0;
    TouchDown(kMiddle);
    TouchMove({kMiddle.x + 200.0f, kMiddle.y});
    const eng::LineRenderer& line = *cannon->trajectoryLine;
    const eng::Vec3 first = line.GetPosition(2);
    TouchMove({kMiddle.x - 100.0f, kMiddle.y});
    t.Frames(180);
    ASSERT_LT(cannon->currentRotation, 0.0f);
    const eng::Vec3 muzzle = MuzzlePosition();
    const eng::Vec2 v = cannon->GetShootingDirection() * 15.0f;
    ExpectPoint(line.GetPosition(0), muzzle.XY(), muzzle.z);
    ExpectPoint(line.GetPosition(2), Arc(muzzle.XY(), v, 0.2f), muzzle.z);
    EXPECT_NE(line.GetPosition(2).x, first.x);
    // Read again with nothing changed: the same points.
    t.Frames(1);
    const eng::Vec3 again = line.GetPosition(2);
    t.Frames(1);
    EXPECT_EQ(line.GetPosition(2), again);
}

TEST_F(CannonShotTest, ShortOrEmptyPreviewLines) {
    Load();
    cannon->trajectoryPoints = 3;
    TouchDrag(kMiddle, 20.0f);
    EXPECT_EQ(cannon->trajectoryLine->positionCount(), 3);

    cannon->trajectoryPoints = 0;
    t.Frames(1);
    EXPECT_EQ(cannon->trajectoryLine->positionCount(), 0);
    // A negative count draws nothing too, without asking the line for it.
    cannon->trajectoryPoints = -5;
    t.Frames(2);
    EXPECT_EQ(cannon->trajectoryLine->positionCount(), 0);
    EXPECT_FALSE(log->Contains("refused"));
    for (const eng::LogLine& line : log->lines) EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

TEST_F(CannonShotTest, WithoutAPreviewLineAimingAndShootingStillWork) {
    Load({.previewLine = false});
    TouchDrag(kMiddle, 30.0f);
    TouchUp({kMiddle.x + 30.0f, kMiddle.y});
    t.Frames(1);
    EXPECT_NEAR(cannon->targetRotation, 15.0f, 1e-4f);
    EXPECT_EQ(BallCount(), 1);
}

}  // namespace
