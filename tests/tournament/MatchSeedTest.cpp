// Match seeds as players read and type them.

#include <gtest/gtest.h>

#include <set>

#include "game/tournament/MatchSeed.h"

namespace {

using pegfall::MatchSeed;

// Format and Parse are checked as inverses over the whole 64-bit range, then Parse alone against
// typed texts, then Fresh for repeats. Parse answers with an optional, so seed 0 is a valid result
// and distinct from a refusal.
TEST(MatchSeed, FormatsSixteenUpperCaseDigitsAndReadsThemBack) {
    for (uint64_t seed : {0ull, 42ull, 0xDEADBEEFull, 0xFFFFFFFFFFFFFFFFull, 0x0123456789ABCDEFull}) {
        const std::string text = MatchSeed::Format(seed);
        EXPECT_EQ(text.size(), 16u);
        EXPECT_EQ(MatchSeed::Parse(text), seed) << text;
    }
    EXPECT_EQ(MatchSeed::Format(42), "000000000000002A");
}

TEST(MatchSeed, ParsesWhatPlayersTypeAndExplainsWhatItRefuses) {
    struct Case {
        const char* text;
        std::optional<uint64_t> seed;
        const char* problem;
    };
    // The limits sit side by side: sixteen F digits are the largest seed, while a 1 with sixteen
    // zeros needs a 65th bit. A bare 0x counts as nothing typed.
    const std::vector<Case> cases = {
        {"2a", 0x2A, ""},
        {"  0x2A  ", 0x2A, ""},
        {"0XffFF", 0xFFFF, ""},
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull, ""},
        {"", std::nullopt, "Type a seed of 1 to 16 hexadecimal digits (0-9, A-F)."},
        {"0x", std::nullopt, "Type a seed of 1 to 16 hexadecimal digits (0-9, A-F)."},
        {"10000000000000000", std::nullopt, "A seed has at most 16 hexadecimal digits."},
        {"12G4", std::nullopt, "A seed holds only the hexadecimal digits 0-9 and A-F."},
        {"-1", std::nullopt, "A seed holds only the hexadecimal digits 0-9 and A-F."},
        {"1 2", std::nullopt, "A seed holds only the hexadecimal digits 0-9 and A-F."},
    };
    for (const Case& c : cases) {
        // Starting from "unset" shows that Parse also writes the problem on success, emptying it.
        std::string problem = "unset";
        EXPECT_EQ(MatchSeed::Parse(c.text, &problem), c.seed) << "'" << c.text << "'";
        EXPECT_EQ(problem, c.problem) << "'" << c.text << "'";
    }
}

TEST(MatchSeed, FreshSeedsDiffer) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 64; ++i) seen.insert(MatchSeed::Fresh());
    // A set drops duplicates, so one repeated seed would leave fewer than 64.
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
