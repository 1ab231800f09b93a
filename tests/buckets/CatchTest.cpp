// A catch in the game scene: the score it adds, the collect punch, and the
// animated reshuffle that may follow it.

#include <ostream>
#include <string>
#include <vector>

#include "BucketsFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "game/GameScripts/Ball.h"
#include "game/GameScripts/BallTemplate.h"
#include "game/GameScripts/GameManager.h"

namespace buckets_test {
namespace {

constexpr uint64_t kSeed = 0x2A;

struct CatchCase {
    int pegsHit;
    int pointsPerPeg;
    int multiplier;
    int added;
};

class CatchScoreTest : public GameSceneFixture, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(CatchScoreTest, AddsPegsTimesPointsTimesTheMultiplierAndAlwaysPunches) {
    const CatchCase& c = GetParam();
    StartMatch(kSeed);
    pegfall::GameManager& match = *pegfall::GameManager::Instance(t.engine);
    pegfall::Bucket& bucket = BucketAt(2);
    bucket.SetMultiplier(c.multiplier);
    const int before = match.GetScore();

    bucket.OnBallCollected(c.pegsHit, c.pointsPerPeg);
    EXPECT_EQ(match.GetScore() - before, c.added);
    EXPECT_TRUE(bucket.collectParticles->isPlaying());
    // Halfway through the punch the bucket is at its peak size.
    t.Seconds(0.15f);
    EXPECT_NEAR(bucket.transform().localScale().x, bucket.originalScale.x * bucket.collectPunchScale, 0.02f);
    t.Seconds(0.2f);
    EXPECT_NEAR(bucket.transform().localScale().x, bucket.originalScale.x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Shots, CatchScoreTest,
                         ::testing::Values(CatchCase{3, 10, 6, 180}, CatchCase{3, 10, 1, 30},
                                           CatchCase{0, 10, 10, 0}, CatchCase{12, 10, 10, 1200}));

TEST_F(GameSceneFixture, TheGameSceneDealsItsRowFromTheMatchSeed) {
    StartMatch(kSeed);
    ASSERT_EQ(manager().buckets.size(), 5u);
    const std::vector<int> first = Multipliers();
    // The row lies across the view, left to right in deal order.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_LT(BucketAt(i - 1).transform().position().x, BucketAt(i).transform().position().x);
    StartMatch(kSeed);
    EXPECT_EQ(Multipliers(), first);
}

// After a catch with reshuffling on, each bucket takes its new value at once,
// shows it 0.25 s later and is back to full size 0.5 s after it started,
// bucket i starting i × 0.05 s after the catch.
TEST_F(GameSceneFixture, AReshuffleAfterACatchIsStaggeredAndScoresWithTheNewValueAtOnce) {
    StartMatch(kSeed);
    pegfall::GameManager& match = *pegfall::GameManager::Instance(t.engine);
    manager().randomizeAfterEachBall = true;
    // Every bucket shows 1 and is dealt 6, so the new value is known.
    manager().availableMultipliers = {6};
    for (const eng::Ref<pegfall::Bucket>& b : manager().buckets) b->SetMultiplier(1);

    eng::ScopedLogCapture log;
    BucketAt(0).OnBallCollected(3, 10);
    EXPECT_TRUE(log->Contains("Multipliers randomized with animation!", eng::LogLevel::Info));
    EXPECT_EQ(match.GetScore(), 30);
    // The last bucket has not been reached yet.
    t.Frames(2);
    EXPECT_EQ(BucketAt(4).GetMultiplier(), 1);

    // 0.15 s in: the first buckets hold 6 but still read "x1".
    t.Seconds(0.12f);
    EXPECT_EQ(BucketAt(0).GetMultiplier(), 6);
    EXPECT_EQ(BucketAt(0).multiplierText->text, "x1");
    EXPECT_LT(BucketAt(0).transform().localScale().x, BucketAt(0).originalScale.x);
    const int before = match.GetScore();
    BucketAt(1).OnBallCollected(3, 10);
    EXPECT_EQ(match.GetScore() - before, 180);

    t.Seconds(0.5f);
    for (const eng::Ref<pegfall::Bucket>& b : manager().buckets) {
        EXPECT_EQ(b->GetMultiplier(), 6);
        EXPECT_EQ(b->multiplierText->text, "x6");
    }
    t.Seconds(0.5f);
    for (const eng::Ref<pegfall::Bucket>& b : manager().buckets)
        EXPECT_NEAR(b->transform().localScale().x, b->originalScale.x, 1e-5f);
}

// A single bucket: its change is the sequence's only step, at time 0.
TEST_F(BucketsFixture, ALoneBucketStillTakesItsAnimatedChange) {
    BuildRow(1);
    StartMatch(kSeed);
    manager().availableMultipliers = {10};
    manager().RandomizeMultipliersWithAnimation();
    t.Seconds(0.6f);
    pegfall::Bucket& bucket = *manager().buckets[0];
    EXPECT_EQ(bucket.GetMultiplier(), 10);
    EXPECT_EQ(bucket.multiplierText->text, "x10");
    EXPECT_EQ(bucket.bucketRenderer->color, manager().multiplier10Color);
    EXPECT_NEAR(bucket.transform().localScale().x, bucket.originalScale.x, 1e-5f);
}

// Buckets destroyed before a deal, or while its staggered changes are still
// to come, are passed over; the others still change.
TEST_F(GameSceneFixture, DestroyedBucketsArePassedOverByBothDeals) {
    StartMatch(kSeed);
    manager().availableMultipliers = {4};
    scene().Destroy(&BucketAt(1).gameObject());
    t.Frames(1);
    eng::ScopedLogCapture log;
    manager().RandomizeMultipliers();
    EXPECT_TRUE(log->Contains("Multipliers randomized!"));
    EXPECT_FALSE(manager().buckets[1]);

    manager().availableMultipliers = {10};
    manager().RandomizeMultipliersWithAnimation();
    t.Frames(2);
    scene().Destroy(&BucketAt(4).gameObject());
    t.Seconds(1.0f);
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(manager().buckets[i]->multiplierText->text, "x10");
    EXPECT_FALSE(manager().buckets[4]);
}

// A real ball dropped from just above a bucket, as if it had already hit
// `pegs` pegs on its way down the board.
pegfall::Ball& DropBallInto(eng::Scene& scene, eng::Vec3 above, int pegs) {
    eng::GameObject& object = *scene.Instantiate(pegfall::BallTemplate(), above + eng::Vec3{0.0f, 0.7f, 0.0f});
    pegfall::Ball& ball = *object.GetComponent<pegfall::Ball>();
    ball.pegsHitCount = pegs;
    return ball;
}

TEST_F(GameSceneFixture, ARealBallCaughtByASixBucketWithThreePegsAddsOneHundredAndEighty) {
    StartMatch(kSeed);
    pegfall::GameManager& match = *pegfall::GameManager::Instance(t.engine);
    pegfall::Bucket& bucket = BucketAt(3);
    bucket.SetMultiplier(6);
    const int balls = match.GetBallsRemaining();
    eng::Ref<pegfall::Ball> ball = &DropBallInto(scene(), bucket.transform().position(), 3);

    ASSERT_TRUE(t.engine.RunUntil([&] { return !ball; }, 120, kFrame));
    EXPECT_EQ(match.GetScore(), 180);
    EXPECT_EQ(match.GetBallsRemaining(), balls - 1);
    EXPECT_TRUE(bucket.collectParticles->isPlaying());
}

// A ball that lands across the gap between two buckets enters both trigger
// areas in one step: only the first entry is a catch.
TEST_F(GameSceneFixture, ASecondTriggerEntryAfterACatchIsIgnored) {
    StartMatch(kSeed);
    pegfall::GameManager& match = *pegfall::GameManager::Instance(t.engine);
    pegfall::Bucket& left = BucketAt(1);
    pegfall::Bucket& right = BucketAt(2);
    left.SetMultiplier(6);
    right.SetMultiplier(10);
    const eng::Vec3 gap = (left.transform().position() + right.transform().position()) * 0.5f;
    eng::ScopedLogCapture log;
    eng::Ref<pegfall::Ball> ball = &DropBallInto(scene(), gap, 3);

    ASSERT_TRUE(t.engine.RunUntil([&] { return !ball; }, 120, kFrame));
    const int score = match.GetScore();
    EXPECT_TRUE(score == 180 || score == 300) << score;
    // Exactly one of the two punched and burst.
    EXPECT_NE(left.collectParticles->isPlaying(), right.collectParticles->isPlaying());
    EXPECT_FALSE(log->Contains("Ball missed bucket."));
}

// A bucket authored as nothing but its box, in a scene without a match
// object: the box becomes a trigger area, the missing label, sprite and
// particles are passed over, and a catch still punches and (only with a
// manager that asks for it) reshuffles.
struct BareCase {
    const char* name;
    bool withManager;
    bool reshuffle;
    int multiplierAfter;
};
void PrintTo(const BareCase& c, std::ostream* os) { *os << c.name; }

class BareBucketTest : public BucketsFixture, public ::testing::WithParamInterface<BareCase> {};

TEST_P(BareBucketTest, ScoresNothingWithoutAMatchAndStillAnimates) {
    const BareCase& c = GetParam();
    build = [c](eng::Scene& scene) {
        if (c.withManager) {
            auto& manager = *scene.CreateGameObject("Buckets")->AddComponent<pegfall::BucketManager>();
            manager.randomizeOnStart = false;
            manager.randomizeAfterEachBall = c.reshuffle;
            manager.availableMultipliers = {6};
        }
        eng::GameObject& box = *scene.CreateGameObject("Bucket");
        box.transform.SetPosition({0.0f, -4.0f, 0.0f});
        box.AddComponent<eng::BoxCollider2D>();
        box.AddComponent<pegfall::Bucket>();
    };
    StartMatch(kSeed);
    ASSERT_EQ(pegfall::GameManager::Instance(t.engine), nullptr);
    pegfall::Bucket& bucket = *scene().FindObjectOfType<pegfall::Bucket>();
    ASSERT_TRUE(bucket.bucketCollider);
    EXPECT_TRUE(bucket.bucketCollider->isTrigger());
    EXPECT_FALSE(bucket.bucketRenderer || bucket.multiplierText || bucket.collectParticles);

    eng::ScopedLogCapture log;
    bucket.OnBallCollected(3, 10);
    t.Frames(1);
    // Punching up, or already shrinking for its change.
    EXPECT_NE(bucket.transform().localScale().x, bucket.originalScale.x);
    t.Seconds(1.0f);
    EXPECT_EQ(bucket.GetMultiplier(), c.multiplierAfter);
    EXPECT_EQ(log->Contains("Multipliers randomized with animation!"), c.reshuffle && c.withManager);
    EXPECT_NEAR(bucket.transform().localScale().x, bucket.originalScale.x, 1e-5f);
    EXPECT_FALSE(log->Contains("", eng::LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(Scenes, BareBucketTest,
                         ::testing::Values(BareCase{"NoManager", false, false, 1},
                                           BareCase{"ManagerThatKeepsItsDeal", true, false, 1},
                                           BareCase{"ManagerThatReshuffles", true, true, 6}),
                         [](const ::testing::TestParamInfo<BareCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace buckets_test
