// The hoop: its sweep between one unit in from each screen edge, its
// controls, and the dead time on real time after a ball passes.

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "BucketsFixture.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/Hoop.h"
#include "game/GameScripts/HoopTemplate.h"

namespace buckets_test {
namespace {

constexpr uint64_t kSeed = 0x51;
constexpr float kHoopY = 1.5f;
constexpr const char* kPassLine = "Ball passed through hoop! Extra ball awarded!";

class HoopTest : public BucketsFixture {
protected:
    void SetUp() override {
        build = [](eng::Scene& scene) { pegfall::InstantiateHoop(scene, {0.0f, kHoopY, 0.0f}); };
        BucketsFixture::SetUp();
    }
    pegfall::Hoop& hoop() { return *scene().FindObjectOfType<pegfall::Hoop>(); }
    float X() { return hoop().transform().position().x; }
};

// A ball as the physics sees one: a dynamic body tagged "Ball", floating.
eng::GameObject& MakeBall(eng::Scene& scene, eng::Vec3 at) {
    eng::GameObject& ball = *scene.CreateGameObject("Ball");
    ball.tag = "Ball";
    ball.transform.SetPosition(at);
    ball.AddComponent<eng::Rigidbody2D>()->SetGravityScale(0.0f);
    ball.AddComponent<eng::CircleCollider2D>()->SetRadius(0.2f);
    return ball;
}

TEST_F(HoopTest, SweepsBetweenOneUnitInFromEachEdgeOfATenUnitView) {
    eng::ScopedLogCapture log;
    StartMatch(kSeed);
    EXPECT_TRUE(log->Contains("Hoop started ping-pong movement between X: -4 and X: 4 at Y: 1.5", eng::LogLevel::Info));
    EXPECT_NEAR(X(), -4.0f, 0.01f);
    // Mid-sweep the hoop moves fastest (2.5 units a second); the sweep began
    // a frame or two after the scene's start.
    t.Seconds(2.5f);
    EXPECT_NEAR(X(), 0.0f, 0.15f);
    t.Seconds(2.5f);
    EXPECT_NEAR(X(), 4.0f, 0.01f);
    t.Seconds(5.0f);
    EXPECT_NEAR(X(), -4.0f, 0.01f);
    EXPECT_FLOAT_EQ(hoop().transform().position().y, kHoopY);
    EXPECT_EQ(hoop().spriteVisual->color, hoop().normalColor);
}

// The hoop's body follows the curve its old looped tween walked: x from the
// left end to the right one and back, eased, endlessly. At sample frames of
// several sweeps the path's pose is the tween's, and the hoop stands where its
// path puts it after the steps it has run.
TEST_F(HoopTest, ItsPathWalksTheCurveOfTheLoopedTweenItReplaces) {
    StartMatch(kSeed);
    pegfall::Hoop& ring = hoop();
    ring.SetMoveDuration(1.3f);
    const eng::Rigidbody2D& body = *ring.gameObject().GetComponent<eng::Rigidbody2D>();
    ASSERT_TRUE(body.followsPath());
    EXPECT_EQ(body.bodyType(), eng::RigidbodyType2D::Kinematic);
    const pegfall::SlidePath path(ring.Sweep(-4.0f, 4.0f, kHoopY));

    // The tween the hoop used to build on itself, on an object of its own.
    eng::GameObject& tweened = *scene().CreateGameObject("Tweened");
    tweened.transform.SetPosition({-4.0f, kHoopY, 0.0f});
    eng::Transform* moved = &tweened.transform;
    t.engine.tweens
        .To<float>([moved] { return moved->position().x; },
                   [moved](float x) {
                       const eng::Vec3 p = moved->position();
                       moved->SetPosition({x, p.y, p.z});
                   },
                   4.0f, ring.moveDuration)
        .SetEase(ring.moveEase)
        .SetLoops(-1, eng::LoopType::Yoyo);

    for (int frame = 1; frame <= 400; ++frame) {
        t.Frames(1);
        if (frame % 7 != 0) continue;
        const double seconds = static_cast<double>(frame) * static_cast<double>(kFrame);
        ASSERT_NEAR(path.PoseAt(seconds).position.x, tweened.transform.position().x, 1e-4f) << "frame " << frame;
        const eng::PathPose at = path.PoseAt(body.pathTime());
        ASSERT_NEAR(X(), at.position.x, 1e-4f) << "frame " << frame;
        ASSERT_FLOAT_EQ(ring.transform().position().y, kHoopY) << "frame " << frame;
    }
}

TEST_F(HoopTest, StopResumeAndANewDurationRestartTheSweepFromTheLeft) {
    StartMatch(kSeed);
    t.Seconds(2.5f);
    hoop().StopMoving();
    const float halted = X();
    t.Seconds(1.0f);
    EXPECT_FLOAT_EQ(X(), halted);

    hoop().ResumeMoving();
    EXPECT_FLOAT_EQ(X(), -4.0f);
    t.Seconds(5.0f);
    EXPECT_NEAR(X(), 4.0f, 0.01f);

    hoop().SetMoveDuration(2.0f);
    EXPECT_FLOAT_EQ(X(), -4.0f);
    t.Seconds(2.0f);
    EXPECT_NEAR(X(), 4.0f, 0.01f);

    // A duration that is no length of time is refused; the sweep goes on.
    eng::ScopedLogCapture log;
    for (float bad : {0.0f, -1.0f, std::nanf("")}) hoop().SetMoveDuration(bad);
    EXPECT_EQ(log->lines.size(), 3u);
    EXPECT_TRUE(log->Contains("Hoop: a move duration of -1 s is not a positive number of seconds; keeping 2 s",
                              eng::LogLevel::Error));
    EXPECT_FLOAT_EQ(hoop().moveDuration, 2.0f);
    t.Seconds(2.0f);
    EXPECT_NEAR(X(), -4.0f, 0.01f);
}

// Two units or less: the ends meet (0 and 0) or cross, and the hoop sweeps
// the zero or reversed span without complaint.
TEST_F(HoopTest, ANarrowViewGivesMeetingOrCrossedEnds) {
    SetScreen(100.0f, 500.0f);
    eng::ScopedLogCapture log;
    StartMatch(kSeed);
    EXPECT_TRUE(log->Contains("Hoop started ping-pong movement between X: 0 and X: 0 at Y: 1.5"));
    t.Seconds(1.0f);
    EXPECT_FLOAT_EQ(X(), 0.0f);

    SetScreen(50.0f, 500.0f);
    t.Frames(1);
    hoop().ResumeMoving();
    EXPECT_TRUE(log->Contains("Hoop started ping-pong movement between X: 0.5 and X: -0.5 at Y: 1.5"));
    t.Seconds(5.0f);
    EXPECT_NEAR(X(), -0.5f, 0.01f);
    for (const eng::LogLine& line : log->lines) EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

TEST_F(HoopTest, WithoutACameraTheHoopStandsStillAndStillAwards) {
    withCamera = false;
    eng::ScopedLogCapture log;
    StartMatch(kSeed);
    EXPECT_TRUE(log->Contains("Main Camera not found!", eng::LogLevel::Error));
    const eng::Vec3 at = hoop().transform().position();
    t.Seconds(1.0f);
    EXPECT_EQ(hoop().transform().position(), at);
    MakeBall(scene(), at);
    t.Frames(3);
    EXPECT_EQ(log->Count(kPassLine), 1);
}

// Entries of balls into the hoop, by real time after the first: which count.
struct PassCase {
    const char* name;
    // Seconds of real time between the first entry and the second.
    float gap;
    // The second entry is the same ball moved out and back in (else a new ball).
    bool sameBall;
    // The game's time scale during the run (the dead time ignores it).
    float timeScale;
    int awards;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class HoopPassTest : public HoopTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(HoopPassTest, OnlyBallsAfterTheRealTimeDeadTimeAward) {
    const PassCase& c = GetParam();
    StartMatch(kSeed);
    hoop().StopMoving();
    t.engine.time.timeScale = c.timeScale;
    const eng::Vec3 at = hoop().transform().position();
    eng::ScopedLogCapture log;

    eng::GameObject& first = MakeBall(scene(), at);
    ASSERT_TRUE(t.engine.RunUntil([&] { return log->Count(kPassLine) == 1; }, 10, kFrame));
    const double entered = t.engine.time.unscaledTime;
    EXPECT_TRUE(hoop().isCollecting);
    first.transform.SetPosition({at.x, at.y + 3.0f, 0.0f});
    t.Frames(2);
    // Turning towards green during the punch.
    EXPECT_NE(hoop().spriteVisual->color, hoop().normalColor);

    // The second entry is seen at the next physics step, within two frames.
    t.engine.RunUntil([&] { return t.engine.time.unscaledTime - entered >= c.gap - 2 * kFrame; }, 600, kFrame);
    if (c.sameBall) first.transform.SetPosition(at);
    else MakeBall(scene(), at);
    t.Frames(3);

    EXPECT_EQ(log->Count(kPassLine), c.awards) << c.name;
    t.engine.time.timeScale = 1.0f;
    t.Seconds(0.5f);
    EXPECT_FALSE(hoop().isCollecting);
    EXPECT_EQ(hoop().spriteVisual->color, hoop().normalColor);
}

INSTANTIATE_TEST_SUITE_P(Entries, HoopPassTest,
                         ::testing::Values(PassCase{"a second ball within the dead time", 0.2f, false, 1.0f, 1},
                                           PassCase{"a second ball after it", 0.4f, false, 1.0f, 2},
                                           PassCase{"the same ball back after it", 0.4f, true, 1.0f, 2},
                                           PassCase{"the same ball back within it", 0.2f, true, 1.0f, 1},
                                           PassCase{"half game speed: real time counts", 0.35f, false, 0.5f, 2}),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return std::to_string(info.index); });

// A hoop destroyed mid-sweep and mid-punch takes its tweens and its pending
// end of dead time with it.
TEST_F(HoopTest, ADestroyedHoopLeavesNothingRunning) {
    StartMatch(kSeed);
    MakeBall(scene(), hoop().transform().position());
    t.Frames(2);
    ASSERT_TRUE(hoop().isCollecting);
    const int running = t.engine.tweens.ActiveCount();
    EXPECT_GE(running, 3);
    scene().Destroy(&hoop().gameObject());
    t.Seconds(0.5f);
    EXPECT_EQ(scene().FindObjectOfType<pegfall::Hoop>(), nullptr);
    EXPECT_EQ(t.engine.tweens.ActiveCount(), 0);
}

// A hoop authored as a bare trigger circle, without a sprite, in a scene
// without a match object: only a body tagged "Ball" counts, and the pass is
// logged, punched and ends its dead time without any tint to change.
TEST_F(BucketsFixture, ABareHoopTakesOnlyBallsAndWorksWithoutASpriteOrAMatch) {
    build = [](eng::Scene& scene) {
        eng::GameObject& ring = *scene.CreateGameObject("Hoop");
        ring.transform.SetPosition({0.0f, kHoopY, 0.0f});
        eng::CircleCollider2D& area = *ring.AddComponent<eng::CircleCollider2D>();
        area.SetRadius(0.4f);
        area.SetTrigger(true);
        ring.AddComponent<pegfall::Hoop>();
    };
    StartMatch(kSeed);
    ASSERT_EQ(pegfall::GameManager::Instance(t.engine), nullptr);
    pegfall::Hoop& hoop = *scene().FindObjectOfType<pegfall::Hoop>();
    EXPECT_FALSE(hoop.spriteVisual);
    hoop.StopMoving();
    const eng::Vec3 at = hoop.transform().position();
    eng::ScopedLogCapture log;

    eng::GameObject& stone = MakeBall(scene(), at);
    stone.tag = "Untagged";
    t.Frames(3);
    EXPECT_EQ(log->Count(kPassLine), 0);
    EXPECT_FALSE(hoop.isCollecting);

    MakeBall(scene(), {at.x + 0.1f, at.y, 0.0f});
    t.Frames(3);
    EXPECT_EQ(log->Count(kPassLine), 1);
    EXPECT_TRUE(hoop.isCollecting);
    t.Seconds(0.5f);
    EXPECT_FALSE(hoop.isCollecting);
    EXPECT_NEAR(hoop.transform().localScale().x, hoop.originalScale.x, 1e-5f);
    EXPECT_FALSE(log->Contains("", eng::LogLevel::Error));
}

TEST_F(GameSceneFixture, APassThroughTheGameScenesHoopAddsABallToTheMatch) {
    StartMatch(kSeed);
    pegfall::GameManager& match = *pegfall::GameManager::Instance(t.engine);
    pegfall::Hoop& hoop = *scene().FindObjectOfType<pegfall::Hoop>();
    const int before = match.GetBallsRemaining();
    eng::ScopedLogCapture log;
    MakeBall(scene(), hoop.transform().position());
    t.Frames(2);
    EXPECT_EQ(match.GetBallsRemaining(), before + hoop.extraBalls);
    EXPECT_TRUE(log->Contains(kPassLine));
}

}  // namespace
}  // namespace buckets_test
