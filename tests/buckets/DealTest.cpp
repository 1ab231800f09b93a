// The multiplier deal: what each row of buckets receives, how many values it
// draws from the match stream, and that one seed always deals the same.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BucketsFixture.h"
#include "game/tournament/MatchSeed.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace buckets_test {
namespace {

constexpr uint64_t kSeed = 0x00000000075BCD15ull;

// The deal as every device must compute it: the values repeated over the row,
// then Fisher–Yates from the top down, one draw per step.
std::vector<int> ReferenceDeal(uint64_t seed, int count, const std::vector<int>& values) {
    std::vector<int> deal;
    for (int i = 0; i < count; ++i) deal.push_back(values[static_cast<size_t>(i) % values.size()]);
    eng::SharedRandom stream(seed);
    for (int j = count; j > 1;) {
        const int r = pegfall::TournamentService::RangeFromValue(stream.Value(), 0, j);
        --j;
        std::swap(deal[static_cast<size_t>(j)], deal[static_cast<size_t>(r)]);
    }
    return deal;
}

std::vector<int> Sorted(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return values;
}

struct DealCase {
    int buckets;
    std::vector<int> dealt;  // the values dealt, in any order
    int draws;
};

class DealTest : public BucketsFixture, public ::testing::WithParamInterface<DealCase> {};

TEST_P(DealTest, DealsTheListOverTheRowWithOneDrawLessThanTheBuckets) {
    const DealCase& c = GetParam();
    BuildRow(c.buckets);
    eng::ScopedLogCapture log;
    StartMatch(kSeed);

    const std::vector<int> dealt = Multipliers();
    EXPECT_EQ(Sorted(dealt), Sorted(c.dealt));
    EXPECT_EQ(dealt, ReferenceDeal(kSeed, c.buckets, {1, 2, 4, 6, 10}));
    EXPECT_EQ(DrawsSoFar(kSeed), c.draws);
    EXPECT_TRUE(log->Contains("Multipliers randomized!", eng::LogLevel::Info));

    // Each bucket shows its value and the value's colour, on its body and its burst.
    for (const eng::Ref<pegfall::Bucket>& bucket : manager().buckets) {
        const eng::Color tint = manager().GetColorForMultiplier(bucket->multiplier);
        EXPECT_EQ(bucket->multiplierText->text, "x" + std::to_string(bucket->multiplier));
        EXPECT_EQ(bucket->bucketRenderer->color, tint);
        EXPECT_EQ(bucket->collectParticles->startColor, tint);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DealTest,
                         ::testing::Values(DealCase{5, {1, 2, 4, 6, 10}, 4},
                                           DealCase{7, {1, 2, 4, 6, 10, 1, 2}, 6},
                                           DealCase{3, {1, 2, 4}, 2},
                                           DealCase{1, {1}, 0}));

TEST_F(BucketsFixture, TheSameSeedDealsTheSameAndAnotherSeedMayNot) {
    BuildRow(5);
    StartMatch(kSeed);
    const std::vector<int> first = Multipliers();
    // A second match of the same seed, as another player who typed it in
    // would play it.
    const std::optional<uint64_t> typed = pegfall::MatchSeed::Parse(" 0x75bcd15 ");
    ASSERT_TRUE(typed);
    StartMatch(*typed);
    EXPECT_EQ(Multipliers(), first);

    // Over a handful of other seeds, some deal differs: the deal follows the seed.
    bool differs = false;
    for (uint64_t seed = 1; seed <= 8 && !differs; ++seed) {
        StartMatch(seed);
        differs = Multipliers() != first;
    }
    EXPECT_TRUE(differs);
}

TEST_F(BucketsFixture, AnEmptyValueListIsAnErrorAndDealsNothing) {
    BuildRow(5, [](pegfall::BucketManager& m) { m.availableMultipliers.clear(); });
    eng::ScopedLogCapture log;
    StartMatch(kSeed);

    EXPECT_TRUE(log->Contains("No multipliers to deal: availableMultipliers is empty", eng::LogLevel::Error));
    EXPECT_FALSE(log->Contains("Multipliers randomized!"));
    EXPECT_EQ(Multipliers(), std::vector<int>(5, 1));
    EXPECT_EQ(DrawsSoFar(kSeed), 0);

    manager().RandomizeMultipliersWithAnimation();
    t.Seconds(1.0f);
    EXPECT_EQ(log->Count("No multipliers to deal: availableMultipliers is empty"), 2);
    EXPECT_FALSE(log->Contains("Multipliers randomized with animation!"));
    EXPECT_EQ(Multipliers(), std::vector<int>(5, 1));
}

TEST_F(BucketsFixture, WithoutBucketsBothDealsWarnAndDrawNothing) {
    build = [](eng::Scene& scene) { scene.CreateGameObject("Buckets")->AddComponent<pegfall::BucketManager>(); };
    eng::ScopedLogCapture log;
    StartMatch(kSeed);
    manager().RandomizeMultipliersWithAnimation();

    EXPECT_TRUE(log->Contains("Auto-found 0 buckets", eng::LogLevel::Info));
    EXPECT_EQ(log->Count("No buckets to randomize!"), 2);
    EXPECT_EQ(DrawsSoFar(kSeed), 0);
}

// A list left empty in the scene is filled with the scene's buckets in the
// order the scene query returns them, which is their creation order.
TEST_F(BucketsFixture, AnEmptyListIsFilledWithTheScenesBuckets) {
    build = [](eng::Scene& scene) {
        scene.CreateGameObject("Buckets")->AddComponent<pegfall::BucketManager>();
        for (int i = 0; i < 4; ++i) pegfall::InstantiateBucket(scene, {static_cast<float>(i), -4.0f, 0.0f});
    };
    eng::ScopedLogCapture log;
    StartMatch(kSeed);

    EXPECT_TRUE(log->Contains("Auto-found 4 buckets", eng::LogLevel::Info));
    ASSERT_EQ(manager().buckets.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(manager().buckets[i]->transform().position().x, static_cast<float>(i));
    EXPECT_EQ(Multipliers(), ReferenceDeal(kSeed, 4, {1, 2, 4, 6, 10}));
}

TEST_F(BucketsFixture, AMultiplierWithoutAColourIsWhiteAndAddedColoursAreKept) {
    BuildRow(2, [](pegfall::BucketManager& m) { m.availableMultipliers = {3, 3}; });
    StartMatch(kSeed);
    EXPECT_EQ(Multipliers(), (std::vector<int>{3, 3}));
    EXPECT_EQ(manager().buckets[0]->bucketRenderer->color, eng::Color::White());

    const eng::Color violet{0.6f, 0.2f, 1.0f, 1.0f};
    manager().SetMultiplierColor(3, violet);
    manager().SetMultiplierColor(1, violet);
    EXPECT_EQ(manager().GetColorForMultiplier(3), violet);
    EXPECT_EQ(manager().GetColorForMultiplier(1), violet);
    EXPECT_EQ(manager().GetColorForMultiplier(2), (eng::Color{1.0f, 0.6f, 0.2f, 1.0f}));
}

TEST_F(BucketsFixture, ABucketIsAddedToTheListOnce) {
    BuildRow(2);
    StartMatch(kSeed);
    pegfall::Bucket* first = manager().buckets[0].Get();
    manager().AddBucket(first);
    manager().AddBucket(nullptr);
    EXPECT_EQ(manager().GetBuckets().size(), 2u);
}

}  // namespace
}  // namespace buckets_test
