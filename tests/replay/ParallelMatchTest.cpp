// Several engines at once on several threads: each match keeps its own
// class-level instances, log, culture, haptics switch and platform, so
// matches played side by side end exactly as they do one at a time.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/text/Culture.h"
#include "game/replay/Simulation.h"

namespace {

using pegfall::BotKind;
using pegfall::SimulationDef;
using pegfall::SimulationResult;

std::vector<SimulationDef> Matches() {
    std::vector<SimulationDef> defs;
    // Both bots, several boards: the seeds pick different boards and deals.
    for (uint64_t seed : {3u, 4u, 5u, 6u}) defs.push_back({.seed = seed, .bot = BotKind::Random});
    for (uint64_t seed : {7u, 8u}) defs.push_back({.seed = seed, .bot = BotKind::Aim, .candidates = 2});
    return defs;
}

TEST(ParallelMatches, MatchesOnSeveralThreadsAtOnceEndAsTheyDoOneAtATime) {
    const std::vector<SimulationDef> defs = Matches();
    std::vector<std::string> alone;
    for (const SimulationDef& def : defs) {
        const SimulationResult r = pegfall::Simulate(def);
        ASSERT_TRUE(r.ended) << def.seed;
        EXPECT_TRUE(r.violations.empty()) << def.seed << ": " << r.violations.front();
        alone.push_back(r.ToJson());
    }

    // Every match on its own thread, all started together; twice over, so
    // that each thread also plays a second match after its first.
    std::vector<std::string> together(defs.size() * 2);
    std::vector<std::vector<std::string>> violations(defs.size() * 2);
    {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < defs.size(); ++i)
            threads.emplace_back([&, i] {
                for (size_t round = 0; round < 2; ++round) {
                    const SimulationResult r = pegfall::Simulate(defs[i]);
                    together[round * defs.size() + i] = r.ToJson();
                    violations[round * defs.size() + i] = r.violations;
                }
            });
        for (std::thread& t : threads) t.join();
    }
    for (size_t i = 0; i < together.size(); ++i) {
        SCOPED_TRACE(defs[i % defs.size()].seed);
        EXPECT_EQ(together[i], alone[i % defs.size()]);
        // Each match counts only its own error lines.
        EXPECT_TRUE(violations[i].empty()) << violations[i].front();
    }
}

TEST(ParallelMatches, EachThreadKeepsItsOwnLogCultureAndEachEngineItsOwnHapticsSwitch) {
    eng::ScopedLogCapture mine;
    eng::ScopedCulture german("de-DE");
    eng::Engine engine;
    eng::Haptics::SetEnabled(engine, false);

    std::string otherCulture;
    bool otherSwitch = false;
    int otherSaw = -1;
    std::thread other([&] {
        eng::ScopedLogCapture theirs;
        eng::Log::Info("from the other thread");
        otherSaw = theirs->Count("from the other thread");
        otherCulture = eng::Culture::Current().FormatNumber(1234.5, 1);
        eng::Engine second;
        otherSwitch = eng::Haptics::IsEnabled(second);
    });
    other.join();

    EXPECT_EQ(otherSaw, 1);
    EXPECT_EQ(mine->Count("from the other thread"), 0);
    EXPECT_EQ(otherCulture, eng::Culture::FromUserPreference().FormatNumber(1234.5, 1));
    EXPECT_EQ(eng::Culture::Current().FormatNumber(1234.5, 1), "1.234,5");
    EXPECT_TRUE(otherSwitch);
    EXPECT_FALSE(eng::Haptics::IsEnabled(engine));
}

}  // namespace
