// The ball in a real scene with the real match object, registry, cannon,
// buckets and sound manager: what a shot scores and costs, the contact
// order with the pegs, and the stuck rescue.

#include <algorithm>
#include <string>

#include "engine/physics/BoxCollider2D.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/BucketTemplate.h"
#include "PegsFixture.h"

namespace pegs_test {
namespace {

class BallTest : public PegsFixture {
protected:
    // The match object is added before the extra setup runs. Two frames then pass, so a test
    // begins with the scene already started.
    void BuildMatch(const std::function<void(eng::Scene&)>& extra = {}) {
        Build([this, extra](eng::Scene& scene) {
            AddMatch(scene);
            if (extra) extra(scene);
        });
        t.Frames(2);
    }

    // Takes the ball below the play field; its next Update takes it out of play.
    void DropOut(Ball* ball) {
        // One unit below the ball's own limit, so the helper still works if a test changes that
        // limit.
        ball->transform().SetPosition({0.0f, ball->destroyBelowY - 1.0f, 0.0f});
        t.Frames(1);
    }

    int Played(const std::string& clip) {
        const auto& played = audioEngine().playLog();
        return static_cast<int>(std::count_if(played.begin(), played.end(),
                                               [&](const eng::AudioPlayRecord& r) { return r.clipName() == clip; }));
    }

    // Only the start of the line is matched, because the rest carries the score and differs from
    // shot to shot.
    bool MissLogged() {
        return std::any_of(log->lines.begin(), log->lines.end(),
                           [](const eng::LogLine& l) { return l.text.rfind("Ball missed bucket.", 0) == 0; });
    }
};

TEST_F(BallTest, ThreeNewPegsAndAMissScoreThirtyAtMultiplierOne) {
    Peg* pegs[3] = {};
    BuildMatch([&](eng::Scene&) {
        for (int i = 0; i < 3; ++i) pegs[i] = AddPeg({-2.0f + 2.0f * static_cast<float>(i), 0.0f});
    });
    Ball* ball = AddBall({0.0f, 4.0f});
    // The raw pointer would dangle once the ball is destroyed; the Ref turns false instead, so it
    // is the one to test afterwards.
    eng::Ref<Ball> live = ball;
    t.Frames(1);
    for (Peg* peg : pegs) DropOnto(ball, peg);
    // The ball's contact step ran before each peg's, while the peg was unhit.
    EXPECT_EQ(ball->GetPegsHitCount(), 3);
    EXPECT_EQ(match->pegsHit, 3);
    EXPECT_TRUE(std::all_of(std::begin(pegs), std::end(pegs), [](Peg* p) { return p->IsHit(); }));

    DropOut(ball);
    EXPECT_EQ(match->currentScore, 30);
    EXPECT_TRUE(log->Contains("Ball missed bucket. Score: 3 pegs × 10 × 1 = 30", eng::LogLevel::Info));
    EXPECT_EQ(match->ballsRemaining, 9);
    EXPECT_TRUE(registry->isAnimatingDestruction);
    // The exit pops once for the three pegs together, not once for each.
    EXPECT_EQ(Played("PegPop"), 1);
    // The ball has already scored and left play, but its object goes only with the next frame.
    t.Frames(1);
    EXPECT_FALSE(live);
}

TEST_F(BallTest, ThePegsOfAnEarlierBallAreNotCountedAgain) {
    Peg* peg = nullptr;
    BuildMatch([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    Ball* first = AddBall({0.0f, 4.0f});
    t.Frames(1);
    DropOnto(first, peg);
    // The clearing sequence waits 0.2 s before it removes anything, so the lit peg is still on the
    // board for the second ball.
    first->ForceDestroy();
    t.Frames(1);
    Ball* second = AddBall({0.0f, 4.0f});
    t.Frames(1);
    DropOnto(second, peg);
    // Whether a peg was hit is remembered by the peg, not by the ball, so a new ball with an empty
    // count gains nothing from it.
    EXPECT_EQ(second->GetPegsHitCount(), 0);
    EXPECT_EQ(match->pegsHit, 1);
}

TEST_F(BallTest, ABucketCatchScoresPegsTimesPointsTimesItsMultiplierOnce) {
    Peg* pegs[3] = {};
    Bucket* buckets[2] = {};
    BuildMatch([&](eng::Scene& scene) {
        for (int i = 0; i < 3; ++i) pegs[i] = AddPeg({-2.0f + 2.0f * static_cast<float>(i), 0.0f});
        // Two buckets over the same spot: the ball enters both at once.
        for (Bucket*& bucket : buckets) {
            bucket = &InstantiateBucket(scene, {0.0f, -5.0f, 0.0f});
            // 3 pegs × 10 points × 6 = 180. If both buckets scored the ball, the total would be
            // 360 and the count would fall to 8.
            bucket->multiplier = 6;
        }
    });
    Ball* ball = AddBall({0.0f, 4.0f});
    t.Frames(1);
    for (Peg* peg : pegs) DropOnto(ball, peg);
    ball->transform().SetPosition({0.0f, -4.0f, 0.0f});
    ball->rb->SetVelocity({0.0f, -2.0f});
    eng::Ref<Ball> live = ball;
    // The ball falls into the buckets by itself; the limit of 60 frames keeps a ball that is never
    // caught from hanging the test.
    t.engine.RunUntil([&] { return !live; }, 60, kFrame);
    EXPECT_FALSE(live);
    EXPECT_EQ(match->currentScore, 180);
    EXPECT_FALSE(MissLogged());
    EXPECT_EQ(match->ballsRemaining, 9);
    EXPECT_EQ(Played("BucketCatch"), 1);
    EXPECT_EQ(Played("PegPop"), 1);
}

TEST_F(BallTest, ACatchAtMultiplierOneIsScoredByTheBucketAlone) {
    Peg* peg = nullptr;
    BuildMatch([&](eng::Scene& scene) {
        peg = AddPeg({0.0f, 0.0f});
        InstantiateBucket(scene, {0.0f, -5.0f, 0.0f});
    });
    Ball* ball = AddBall({0.0f, 4.0f});
    t.Frames(1);
    DropOnto(ball, peg);
    ball->transform().SetPosition({0.0f, -4.0f, 0.0f});
    ball->rb->SetVelocity({0.0f, -2.0f});
    eng::Ref<Ball> live = ball;
    t.engine.RunUntil([&] { return !live; }, 60, kFrame);
    // A catch at multiplier one is worth as much as a miss, 1 × 10 × 1 = 10, so a ball scored by
    // both the bucket and the miss would show 20.
    EXPECT_EQ(match->currentScore, 10);
    EXPECT_FALSE(MissLogged());
}

TEST_F(BallTest, ABallThatHitsNothingAddsNothingAndStillCostsABall) {
    BuildMatch();
    Ball* ball = AddBall({0.0f, 4.0f});
    t.Frames(1);
    log->Clear();
    DropOut(ball);
    EXPECT_EQ(match->currentScore, 0);
    EXPECT_EQ(match->ballsRemaining, 9);
    EXPECT_FALSE(MissLogged());
    EXPECT_EQ(Played("PegPop"), 0);
    // The clearing starts even with nothing lit, because it is also what re-arms the cannon.
    EXPECT_TRUE(registry->isAnimatingDestruction);
}

TEST_F(BallTest, ABallLeavesPlayOnceHoweverManyExitsAskForIt) {
    Peg* peg = nullptr;
    BuildMatch([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    Ball* ball = AddBall({0.0f, 4.0f});
    t.Frames(1);
    DropOnto(ball, peg);
    // The first exit decides: 1 peg × 10 × 1 = 10, and the later call with 6 adds nothing. All
    // three run within one frame, so the ball object still exists for the last two.
    ball->ForceDestroy();
    ball->DestroyBall(6);
    ball->ForceDestroy();
    EXPECT_EQ(match->currentScore, 10);
    EXPECT_EQ(match->ballsRemaining, 9);
}

TEST_F(BallTest, FiringTakesNoBallOffTheCountOnlyLeavingPlayDoes) {
    BuildMatch();
    cannon->Shoot();
    EXPECT_FALSE(cannon->canShoot);
    t.Frames(30);
    EXPECT_EQ(match->ballsRemaining, 10);
    // The cannon makes the ball itself, so the test has to look it up in the scene.
    Ball* ball = t.scene().FindObjectOfType<Ball>();
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->gameObject().CompareTag("Ball"));
    EXPECT_GT(ball->rb->velocity().Length(), 1.0f);
    DropOut(ball);
    EXPECT_EQ(match->ballsRemaining, 9);
}

// Counts the contacts its object begins, to show a ball really bounced.
class ContactCounter : public eng::Component {
public:
    // Counts repeated contacts too, unlike the ball's own count, which takes a peg once.
    int enters = 0;
    void OnCollisionEnter2D(const eng::Collision2D&) override { ++enters; }
};

// Two pegs side by side, close enough for the ball to come to rest on both.
class StuckBallTest : public BallTest {
protected:
    void SetUp() override {
        BuildMatch([this](eng::Scene&) {
            left = AddPeg({-0.3f, 0.0f});
            right = AddPeg({0.3f, 0.0f});
            leftContacts = left->gameObject().AddComponent<ContactCounter>();
            // Out of the ball's reach, so the registry's count tells the outcomes apart: 1 peg
            // left after a rescue, 3 when none was removed.
            AddPeg({3.0f, 0.0f});
        });
        ball = AddBall({0.0f, 1.4f});
        live = ball;
    }

    // Runs until the ball rests in the gap on both pegs, before any stuck test.
    void SettleInTheGap() {
        t.engine.RunUntil([&] { return ball->touchingPegs.size() == 2 && ball->rb->velocity().Length() < 0.01f; },
                          110, kFrame);
        // The tests that change the pegs after settling depend on this: the stuck check must not
        // have begun while they do so.
        ASSERT_LT(ball->timeSinceLaunched, ball->stuckCheckDelay);
    }

    Peg* left = nullptr;
    Peg* right = nullptr;
    ContactCounter* leftContacts = nullptr;
    Ball* ball = nullptr;
    eng::Ref<Ball> live;
};

TEST_F(StuckBallTest, BouncingBetweenTwoPegsCountsEachOnce) {
    SettleInTheGap();
    // Three or more contacts on the left peg alone, against a count of one for each peg below,
    // show that repeats are left out.
    EXPECT_GE(leftContacts->enters, 3);
    EXPECT_EQ(ball->touchingPegs.size(), 2u);
    EXPECT_EQ(ball->GetPegsHitCount(), 2);
    EXPECT_EQ(ball->hitPegsThisTurn.size(), 2u);
    EXPECT_EQ(match->pegsHit, 2);
    EXPECT_EQ(Logged("Peg hit! (Points will be calculated when ball is collected)"), 2);
}

TEST_F(StuckBallTest, RestingOnLitPegsRemovesThemAndPushesTheBallOnInPlay) {
    eng::Ref<Peg> leftLive = left;
    eng::Ref<Peg> rightLive = right;
    // No test before 2 s in play, then 0.5 s at rest.
    t.Seconds(2.4f);
    EXPECT_FALSE(log->Contains("Destroying 2 stuck pegs to free the ball"));
    t.engine.RunUntil([&] { return log->Contains("Destroying 2 stuck pegs to free the ball"); }, 30, kFrame);
    // The resting speed may print as 0 or as some tiny number, so the fallback matches the text on
    // either side of it.
    EXPECT_TRUE(log->Contains("Ball detected as stuck! Velocity: 0, Touching 2 pegs") ||
                std::any_of(log->lines.begin(), log->lines.end(), [](const eng::LogLine& l) {
                    return l.text.rfind("Ball detected as stuck! Velocity: ", 0) == 0 &&
                           l.text.find(", Touching 2 pegs") != std::string::npos;
                }));
    EXPECT_TRUE(ball->touchingPegs.empty());
    // The rest timer goes back to exactly zero, so the freed ball gets a full new half second
    // before it can count as stuck again.
    EXPECT_EQ(ball->timeStationary, 0.0f);
    t.Frames(1);
    EXPECT_FALSE(leftLive);
    EXPECT_FALSE(rightLive);
    // The impulse sends it straight down, and it is still in play.
    ASSERT_TRUE(live);
    EXPECT_LT(ball->rb->velocity().y, -1.0f);
    EXPECT_EQ(match->ballsRemaining, 10);
    EXPECT_FALSE(registry->isAnimatingDestruction);
    // The registry drops the destroyed pegs from its count.
    EXPECT_EQ(registry->GetRemainingPegCount(), 1);
}

TEST_F(StuckBallTest, RestingOnUnhitPegsTakesTheBallOutAndScoresTheMiss) {
    SettleInTheGap();
    // Unlighting the pegs changes the choice the rescue makes but not the ball's own count, which
    // is why the miss below still scores 2 × 10 × 1 = 20.
    left->ResetPeg();
    right->ResetPeg();
    t.engine.RunUntil([&] { return !live; }, 120, kFrame);
    EXPECT_FALSE(live);
    EXPECT_TRUE(log->Contains("Ball stuck on unhit pegs - destroying ball"));
    EXPECT_TRUE(log->Contains("Ball missed bucket. Score: 2 pegs × 10 × 1 = 20"));
    EXPECT_EQ(match->currentScore, 20);
    EXPECT_EQ(match->ballsRemaining, 9);
    // The unhit pegs stay on the board through the clearing sequence.
    t.Seconds(1.5f);
    EXPECT_EQ(registry->GetRemainingPegCount(), 3);
}

TEST_F(BallTest, RestingOnAFloorWithoutPegsTakesTheBallOut) {
    BuildMatch([](eng::Scene& scene) {
        eng::GameObject* floor = scene.CreateGameObject("Floor");
        floor->transform.SetPosition({0.0f, -1.0f, 0.0f});
        floor->AddComponent<eng::BoxCollider2D>()->SetSize({6.0f, 0.5f});
    });
    Ball* ball = AddBall({0.0f, 0.0f});
    eng::Ref<Ball> live = ball;
    t.engine.RunUntil([&] { return !live; }, 240, kFrame);
    EXPECT_FALSE(live);
    EXPECT_TRUE(log->Contains("Ball stuck without touching pegs - destroying ball"));
    EXPECT_EQ(match->ballsRemaining, 9);
    // The same 2 s delay plus 0.5 s at rest as in the peg cases: the ball must not be taken out
    // sooner.
    EXPECT_GE(t.engine.time.time, 2.5);
}

TEST_F(BallTest, AMissingTagIsRepairedAndABallWithoutABodyStillLeavesPlay) {
    BuildMatch();
    Ball* untagged = AddBall({0.0f, 4.0f});
    // Overwritten before the ball's first frame, since the tag is checked and repaired during that
    // frame.
    untagged->gameObject().tag = "Untagged";
    eng::GameObject* bare = t.scene().CreateGameObject("BareBall");
    Ball* bodiless = bare->AddComponent<Ball>();
    eng::Ref<Ball> bodilessLive = bodiless;
    t.Frames(1);
    EXPECT_TRUE(untagged->gameObject().CompareTag("Ball"));
    // Both lacked the tag: the template was overridden and the bare ball never had it.
    EXPECT_EQ(log->Count("Ball tag was not set. Setting it now."), 2);
    EXPECT_EQ(untagged->gameObject().GetComponent<eng::CircleCollider2D>()->material().bounciness, 0.5f);
    // No body: no stuck test however long it rests, but the drop still counts.
    t.Seconds(3.0f);
    // 3 s is past the 2.5 s at which a resting ball with a body would have been taken out.
    EXPECT_TRUE(bodilessLive);
    DropOut(bodiless);
    t.Frames(1);
    EXPECT_FALSE(bodilessLive);
}

TEST_F(BallTest, WithoutAMatchObjectTheBallStillLeavesPlayAndStartsTheClearing) {
    Peg* peg = nullptr;
    Build([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    t.Frames(1);
    Ball* ball = AddBall({0.0f, 4.0f});
    eng::Ref<Ball> live = ball;
    t.Frames(1);
    DropOnto(ball, peg);
    // No shot was fired, so the cannon has to be disarmed by hand; otherwise there would be no
    // re-arming to time.
    cannon->canShoot = false;
    DropOut(ball);
    t.Frames(1);
    EXPECT_FALSE(live);
    EXPECT_FALSE(MissLogged());
    // One lit peg has no stagger: 0.2 + 0.5 + 0.3 = 1.0 s. The four frames of slack allow for each
    // wait resuming only on a frame.
    EXPECT_NEAR(SecondsUntilArmed(), 1.0, 4 * kFrame);
}

}  // namespace
}  // namespace pegs_test
