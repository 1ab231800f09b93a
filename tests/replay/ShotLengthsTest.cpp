// The figures of shot lengths: nearest-rank percentiles, the longest shot and
// the share over a length, on small sets where the right answer is plain.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/replay/ShotLengths.h"

namespace {

TEST(ShotLengths, PercentilesAreNearestRanks) {
    pegfall::ShotLengths lengths;
    // 1 to 100 seconds, added out of order.
    for (int i = 100; i >= 1; --i) lengths.Add(static_cast<float>(i));
    struct Case {
        double p;
        float expected;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{50, 50}, Case{99, 99}, Case{99.5, 100}, Case{100, 100}})
        EXPECT_FLOAT_EQ(lengths.Percentile(c.p), c.expected) << "p = " << c.p;
    EXPECT_FLOAT_EQ(lengths.Longest(), 100.0f);
    EXPECT_DOUBLE_EQ(lengths.ShareOver(95.0f), 0.05);
    // A length equal to the limit is not over it.
    EXPECT_DOUBLE_EQ(lengths.ShareOver(100.0f), 0.0);
}

TEST(ShotLengths, FewAndNoShots) {
    pegfall::ShotLengths none;
    EXPECT_EQ(none.Percentile(99), 0.0f);
    EXPECT_EQ(none.Longest(), 0.0f);
    EXPECT_EQ(none.ShareOver(5.0f), 0.0);

    // With fewer than 100 shots the 99th percentile is the longest one.
    pegfall::ShotLengths few;
    few.Add({2.0f, 7.5f, 1.0f});
    EXPECT_FLOAT_EQ(few.Percentile(99), 7.5f);
    EXPECT_FLOAT_EQ(few.Percentile(50), 2.0f);
    const nlohmann::json j = nlohmann::json::parse(few.ToJson());
    EXPECT_EQ(j["shots"], 3);
    EXPECT_DOUBLE_EQ(j["p99Seconds"].get<double>(), 7.5);
    EXPECT_DOUBLE_EQ(j["longestSeconds"].get<double>(), 7.5);
    EXPECT_NEAR(j["shareOver5s"].get<double>(), 1.0 / 3.0, 1e-5);
}

}  // namespace
