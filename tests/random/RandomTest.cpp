// The portable generators: pinned outputs, the float-product definition of
// Range, and range bounds across a table of cases.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace {

// 16777216 is 2^24, so this constant and its product with a whole number below 2^24 are exact in
// float. That is why the tests can compare floats with EXPECT_EQ instead of a tolerance.
constexpr float twoToMinus24 = 1.0f / 16777216.0f;

// Advances a stream by a number of draws.
template <typename Source>
void Skip(Source& source, uint64_t draws) {
    // Skipping goes through Value, one output a step, so a count here is the zero-based index of
    // the draw that follows.
    for (uint64_t i = 0; i < draws; ++i) source.Value();
}

TEST(Pcg32, MatchesTheReferenceGeneratorForSeed42) {
    // The published first outputs of the reference generator seeded with
    // state 42 on stream 54.
    const std::vector<uint32_t> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                            0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    // Only the state is passed in; matching the outputs of stream 54 therefore also pins the
    // stream the constructor selects.
    eng::Pcg32 generator(42);
    for (uint32_t value : expected) EXPECT_EQ(generator.NextUInt32(), value);
}

TEST(SharedRandom, ValueIsTheTop24BitsOfEachOutput) {
    // These are the outputs of the test above shifted right by 8: 0xa15c02b7 becomes 0xa15c02.
    // Twenty-four bits fit a float's significand, so no rounding hides a wrong low bit.
    const std::vector<uint32_t> top24 = {0xa15c02u, 0x7b47f4u, 0xba1d33u, 0x83d2f2u, 0xbfa478u, 0xcbed60u};
    eng::SharedRandom shared(42);
    for (uint32_t bits : top24) EXPECT_EQ(shared.Value(), static_cast<float>(bits) * twoToMinus24);
}

TEST(SharedRandom, GoldenValuesForAnotherSeed) {
    // Whole 24-bit numerators, so a mismatch shows directly which top bits were expected.
    const std::vector<float> numerators = {15532763.0f, 14951529.0f, 12629915.0f,
                                           2165341.0f,  10737826.0f, 3226153.0f};
    eng::SharedRandom shared(20260101);
    for (float numerator : numerators) EXPECT_EQ(shared.Value(), numerator * twoToMinus24);
}

TEST(SharedRandom, GoldenRangesForSeed42) {
    struct Case {
        int min;
        int max;
        std::vector<int> expected;
    };
    // The first draw is 0xa15c02 / 2^24, about 0.6303. For {0, 10} that gives 6.30, cut to 6; for
    // {-3, 4} the width is 7, the product 4.41 is cut to 4, and -3 + 4 is 1.
    const std::vector<Case> cases = {
        {0, 10, {6, 4, 7, 5, 7, 7, 7, 5, 8, 9}},
        {-3, 4, {1, 0, 2, 0, 2, 2, 2, 0, 3, 3}},
    };
    for (const Case& c : cases) {
        // A fresh stream for each case makes both rows start from the same first draw.
        eng::SharedRandom shared(42);
        std::vector<int> drawn;
        for (size_t i = 0; i < c.expected.size(); ++i) drawn.push_back(shared.Range(c.min, c.max));
        EXPECT_EQ(drawn, c.expected) << "Range(" << c.min << ", " << c.max << ")";
    }
}

TEST(SharedRandom, RangeTakesTheProductInFloat) {
    // Draw 715762 of seed 13 has the top bits 13981013: the exact product
    // 13981013 × 6 / 2^24 is 4.99999994, but the float product rounds to 5.0.
    eng::SharedRandom probe(13);
    // After 715762 discarded draws the next one is the draw under test. The probe uses it up to
    // confirm its bits, so Range needs a second stream brought to the same place.
    Skip(probe, 715762);
    EXPECT_EQ(probe.Value(), 13981013.0f * twoToMinus24);

    eng::SharedRandom shared(13);
    Skip(shared, 715762);
    // Near 5 floats are 2^-21 apart, and the exact product is closer to 5 than to the float below
    // it. A product taken in double would be cut to 4, so changing the arithmetic type changes the
    // results of existing seeds.
    EXPECT_EQ(shared.Range(0, 6), 5);
}

TEST(SharedRandom, LargestValueStaysBelowMax) {
    // Draw 218472 of seed 7 has all 24 top bits set: the largest value there is.
    eng::SharedRandom probe(7);
    Skip(probe, 218472);
    EXPECT_EQ(probe.Value(), 1.0f - twoToMinus24);

    struct Case {
        int min;
        int max;
        int expected;
    };
    // With the value just under 1, {10, 17} gives a product just under 7, cut to 6, hence 16. {5,
    // 2} gives a product just above -3, cut to -2, hence 3: the product is truncated before min is
    // added, since truncating the sum would give 2.
    const std::vector<Case> cases = {
        {0, 3, 2}, {0, 1, 0}, {10, 17, 16}, {-5, 0, -1}, {0, 16777216, 16777215}, {5, 2, 3},
    };
    for (const Case& c : cases) {
        eng::SharedRandom shared(7);
        Skip(shared, 218472);
        EXPECT_EQ(shared.Range(c.min, c.max), c.expected) << "Range(" << c.min << ", " << c.max << ")";
    }
    // The width here is 4294967295, which does not fit an int, so this covers the width arithmetic
    // and the largest value together. Only the strict upper bound is pinned, not the number.
    eng::SharedRandom widest(7);
    Skip(widest, 218472);
    EXPECT_LT(widest.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(SharedRandom, SameSeedSameStreamAndReseedRestarts) {
    eng::SharedRandom a(987654321);
    eng::SharedRandom b(987654321);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(a.Value());
        EXPECT_EQ(first.back(), b.Value());
    }
    // The stream is 100 draws in at this point, so repeating the stored values proves that Seed
    // resets the position as well as the reported seed.
    a.Seed(987654321);
    EXPECT_EQ(a.MatchSeed(), 987654321u);
    for (float value : first) EXPECT_EQ(a.Value(), value);
}

TEST(SharedRandom, NeighbouringSeedsGiveDifferentStreams) {
    // A set drops duplicates, so a size of 64 means that no two of the seeds 0 to 63 share a first
    // value.
    std::set<float> firstValues;
    for (uint64_t seed = 0; seed < 64; ++seed) firstValues.insert(eng::SharedRandom(seed).Value());
    EXPECT_EQ(firstValues.size(), 64u);
}

TEST(SharedRandom, RangeStaysInsideForATableOfBounds) {
    struct Case {
        int min;
        int max;
    };
    // Equal bounds return that bound. In the reversed pair {5, 2} the products run from 0 down to
    // just above -3 and are cut to 0, -1 or -2, giving 5, 4 or 3.
    const std::vector<Case> cases = {
        {0, 1}, {0, 2}, {0, 3}, {3, 3}, {-7, -7}, {-10, -2}, {0, 6}, {1, 101},
        {-1000, 1000}, {0, 16777216}, {0, INT_MAX}, {INT_MIN, 0}, {INT_MIN, INT_MAX}, {5, 2},
    };
    for (const Case& c : cases) {
        // Converting to uint64_t before multiplying keeps INT_MAX * 31 from overflowing an int;
        // negative bounds wrap modulo 2^64, which is well defined for unsigned types.
        eng::SharedRandom shared(static_cast<uint64_t>(c.max) * 31 + static_cast<uint64_t>(c.min));
        const int low = std::min(c.min, c.max);
        const int high = std::max(c.min, c.max);
        for (int i = 0; i < 20000; ++i) {
            const int value = shared.Range(c.min, c.max);
            if (c.min == c.max) {
                // ASSERT rather than EXPECT leaves the test at the first bad value instead of
                // reporting up to 20000 of them.
                ASSERT_EQ(value, c.min);
            } else if (c.min < c.max) {
                ASSERT_GE(value, low) << "Range(" << c.min << ", " << c.max << ")";
                ASSERT_LT(value, high) << "Range(" << c.min << ", " << c.max << ")";
            } else {
                // A reversed range truncates towards zero: (max, min].
                ASSERT_GT(value, low) << "Range(" << c.min << ", " << c.max << ")";
                ASSERT_LE(value, high) << "Range(" << c.min << ", " << c.max << ")";
            }
        }
    }
}

TEST(SharedRandom, SmallRangesReachEveryValueEvenly) {
    // A biased or stuck generator shows as a missing or crowded bucket.
    for (int width : {2, 3, 5, 7, 10}) {
        eng::SharedRandom shared(static_cast<uint64_t>(width));
        std::vector<int> counts(static_cast<size_t>(width), 0);
        // This makes the expected count 10000 in each bucket for any width. The standard deviation
        // stays below 100, so the margin of 500 is wide, and the fixed seed makes the outcome
        // repeatable.
        const int draws = 10000 * width;
        for (int i = 0; i < draws; ++i) ++counts[static_cast<size_t>(shared.Range(0, width))];
        for (int count : counts) {
            EXPECT_GT(count, 9500) << "width " << width;
            EXPECT_LT(count, 10500) << "width " << width;
        }
    }
}

TEST(Random, RunsTheSameAlgorithmAsTheSharedStream) {
    eng::Random cosmetic(42);
    eng::SharedRandom shared(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(cosmetic.Value(), shared.Value());
    // Both sources have made 50 draws by now, so equal results also show that the two integer
    // Range methods agree.
    EXPECT_EQ(cosmetic.Range(0, 10), shared.Range(0, 10));
    cosmetic.Seed(42);
    EXPECT_EQ(cosmetic.SeedValue(), 42u);
    EXPECT_EQ(cosmetic.Value(), static_cast<float>(0xa15c02u) * twoToMinus24);
}

TEST(Random, SeparateSourcesDoNotShareState) {
    eng::Random cosmetic(42);
    eng::SharedRandom shared(42);
    // Cosmetic draws in between leave the shared stream where it was.
    for (int i = 0; i < 10; ++i) cosmetic.Value();
    EXPECT_EQ(shared.Value(), static_cast<float>(0xa15c02u) * twoToMinus24);
}

TEST(Random, FloatRangeIsScaledValueAndStaysInside) {
    eng::Random pinned(42);
    // About -1 + 0.6303 × 2, or 0.26. Doubling is exact in float, so only the addition can round.
    EXPECT_EQ(pinned.Range(-1.0f, 1.0f), -1.0f + static_cast<float>(0xa15c02u) * twoToMinus24 * 2.0f);

    struct Case {
        float min;
        float max;
    };
    const std::vector<Case> cases = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {0.9f, 1.1f}, {2.5f, 2.5f}, {-300.0f, -100.0f}};
    for (const Case& c : cases) {
        eng::Random cosmetic(7);
        for (int i = 0; i < 20000; ++i) {
            const float value = cosmetic.Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            // The upper bound is inclusive, unlike that of the integer Range: {2.5, 2.5} returns
            // its own max.
            ASSERT_LE(value, c.max);
        }
    }
}

TEST(Random, ValueCoversTheUnitIntervalEvenly) {
    eng::Random cosmetic(123);
    std::vector<int> buckets(16, 0);
    for (int i = 0; i < 160000; ++i) {
        const float value = cosmetic.Value();
        // These checks must come before the bucket is indexed: a value of 1.0 would give index 16,
        // one past the last bucket.
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        ++buckets[static_cast<size_t>(value * 16.0f)];
    }
    for (int count : buckets) {
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
}

}  // namespace
