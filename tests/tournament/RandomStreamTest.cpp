// The shared random stream behind TournamentService: pinned values for a
// match seed, the RandomRange definition over a table of ranges, and the
// switch between the match's stream and the ordinary source.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PlatformFixture.h"
#include "engine/core/Random.h"

namespace {

using pegfall::TournamentService;
using tournament_test::PlatformFixture;

constexpr float twoToMinus24 = 1.0f / 16777216.0f;

TEST(RangeFromValue, IsMinPlusTheTruncatedFloatProduct) {
    struct Case {
        float value;
        int min;
        int max;
        int expected;
    };
    const float below1 = 1.0f - twoToMinus24;
    const std::vector<Case> cases = {
        {0.0f, 0, 5, 0},
        {0.5f, 0, 5, 2},
        {0.9999f, 0, 5, 4},
        {below1, 0, 5, 4},
        {0.25f, 3, 7, 4},
        {below1, -3, 4, 3},
        {0.0f, -3, 4, -3},
        // Truncation goes towards zero, so a negative product rounds up to min's side.
        {0.5f, 5, 0, 3},
        {below1, 5, 0, 1},
        {0.0f, 5, 0, 5},
        {0.7f, 9, 9, 9},
        // A width a float cannot hold exactly: the float product decides.
        {below1, INT_MIN, INT_MAX, INT_MAX - 255},
        {0.0f, INT_MIN, INT_MAX, INT_MIN},
        {0.5f, INT_MIN, INT_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TournamentService::RangeFromValue(c.value, c.min, c.max), c.expected)
            << "value " << c.value << " in (" << c.min << ", " << c.max << ")";
}

class RandomStreamTest : public PlatformFixture {};

TEST_F(RandomStreamTest, AMatchSeedGivesThePinnedValuesOfTheReferenceGenerator) {
    // The top 24 bits of the reference generator's first outputs for seed 42.
    const std::vector<uint32_t> top24 = {0xa15c02u, 0x7b47f4u, 0xba1d33u, 0x83d2f2u, 0xbfa478u, 0xcbed60u};
    platform->StartMatch(42);
    for (uint32_t bits : top24) EXPECT_EQ(TournamentService::RandomValue(), static_cast<float>(bits) * twoToMinus24);
}

TEST_F(RandomStreamTest, RandomRangeDrawsFromTheSameStream) {
    platform->StartMatch(42);
    // The golden ranges of seed 42, interleaved with values: one stream.
    EXPECT_EQ(TournamentService::RandomRange(0, 10), 6);
    EXPECT_EQ(TournamentService::RandomRange(0, 10), 4);
    eng::SharedRandom reference(42);
    reference.Value();
    reference.Value();
    EXPECT_EQ(TournamentService::RandomValue(), reference.Value());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(TournamentService::RandomRange(-3, 4), reference.Range(-3, 4));
}

TEST_F(RandomStreamTest, TheSameSeedGivesTheSameBoardDrawsWhateverCosmeticDrawsHappen) {
    platform->StartMatch(0xC0FFEE);
    Frames(2);
    ASSERT_EQ(ActiveScene(), game::SceneNames::Game);
    const std::vector<float> first = Drawer()->drawn;
    ASSERT_EQ(first.size(), 3u);

    // Cosmetic draws in between move the ordinary source, never the stream.
    platform->ReturnToLobby();
    Frames(3);
    for (int i = 0; i < 17; ++i) engine->random.Value();
    platform->StartMatch(0xC0FFEE);
    Frames(2);
    EXPECT_EQ(Drawer()->drawn, first);

    eng::SharedRandom reference(0xC0FFEE);
    for (float value : first) EXPECT_EQ(value, reference.Value());
}

TEST_F(RandomStreamTest, OutsideAMatchValuesComeFromTheOrdinarySource) {
    eng::Random ordinary = engine->random;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TournamentService::RandomValue(), ordinary.Value());

    // In the match: the stream. Left for the lobby: ordinary again, continuing
    // where it stood.
    platform->StartMatch(7);
    eng::SharedRandom stream(7);
    EXPECT_EQ(TournamentService::RandomValue(), stream.Value());
    platform->ReturnToLobby();
    EXPECT_FALSE(platform->InMatch());
    EXPECT_EQ(TournamentService::RandomValue(), ordinary.Value());
}

TEST_F(RandomStreamTest, TheStreamLastsUntilTheScoreIsSubmitted) {
    platform->StartMatch(9);
    Frames(2);
    eng::SharedRandom stream(9);
    for (int i = 0; i < 3; ++i) stream.Value();  // the drawer's draws

    // A failed submission leaves the match running: the retry is still in it.
    platform->SetFaults({1, 0.0f, 1});
    TournamentService::SubmitScore("770", [] {}, [](const std::string&) {});
    Frames(1);
    EXPECT_TRUE(platform->InMatch());
    EXPECT_EQ(TournamentService::RandomValue(), stream.Value());

    eng::Random ordinary = engine->random;
    TournamentService::SubmitScore("770", [] {}, [](const std::string&) {});
    Frames(1);
    EXPECT_FALSE(platform->InMatch());
    EXPECT_EQ(TournamentService::RandomValue(), ordinary.Value());
}

TEST_F(RandomStreamTest, LoadingAnyOtherSceneLeavesTheMatch) {
    platform->StartMatch(5);
    Frames(2);
    EXPECT_TRUE(platform->InMatch());
    engine->scenes.LoadScene(game::SceneNames::StartMenu);
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
    EXPECT_FALSE(platform->InMatch());
}

TEST(TournamentServiceUnbound, LogsAndStillGivesAValueInRange) {
    ASSERT_EQ(TournamentService::Current(), nullptr);
    eng::ScopedLogCapture log;
    const float value = TournamentService::RandomValue();
    EXPECT_GE(value, 0.0f);
    EXPECT_LT(value, 1.0f);
    bool called = false;
    TournamentService::SubmitScore("1", [&] { called = true; }, [&](const std::string&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(log->Contains("TournamentService.RandomValue was called with no platform bound",
                              eng::LogLevel::Error));
    EXPECT_TRUE(log->Contains("TournamentService.SubmitScore was called with no platform bound",
                              eng::LogLevel::Error));
}

}  // namespace
