#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RingLog.h"

using namespace eng;

namespace {

std::vector<int> Contents(const RingLog<int>& log) {
    std::vector<int> out;
    for (int value : log) out.push_back(value);
    return out;
}

// A full log drops its oldest record and still reads oldest first, by index
// and by iteration, across several wraps and after a clear.
TEST(RingLogTest, AFullLogDropsTheOldestAndReadsOldestFirst) {
    RingLog<int> log(3);
    EXPECT_TRUE(log.empty());
    log.push_back(1);
    log.push_back(2);
    EXPECT_EQ(Contents(log), (std::vector<int>{1, 2}));
    for (int value = 3; value <= 8; ++value) log.push_back(value);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(Contents(log), (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(log.front(), 6);
    EXPECT_EQ(log[1], 7);
    EXPECT_EQ(log.back(), 8);

    log.clear();
    EXPECT_TRUE(log.empty());
    log.push_back(9);
    EXPECT_EQ(Contents(log), (std::vector<int>{9}));
    EXPECT_EQ(log.back(), 9);
}

// A log asked for no room keeps the last record all the same.
TEST(RingLogTest, ALogOfNoCapacityKeepsTheLastRecord) {
    RingLog<int> log(0);
    log.push_back(1);
    log.push_back(2);
    EXPECT_EQ(Contents(log), (std::vector<int>{2}));
}

// Names up to the buffer's size are kept whole, longer ones are cut there.
TEST(RingLogTest, LogNamesKeepShortNamesWholeAndCutLongOnes) {
    const std::string longest(LogName::kCapacity, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"PegTap", "PegTap"},
        {longest, longest},
        {longest + "tail", longest},
    };
    for (const auto& [given, kept] : cases) {
        const LogName name(given);
        EXPECT_EQ(name.str(), kept) << given;
        EXPECT_EQ(name, kept) << given;
        EXPECT_EQ(name.size(), kept.size()) << given;
        EXPECT_EQ(name.cut(), given.size() > kept.size()) << given;
    }
    LogName name("Shot");
    name = "BucketCatch";
    EXPECT_EQ(name, "BucketCatch");
    EXPECT_FALSE(name == "Shot");
}

}  // namespace
