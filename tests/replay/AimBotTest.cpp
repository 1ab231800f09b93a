// The aim bot's planner that forks a process per candidate shot chooses
// exactly the shots of the planner that replays the whole match for every
// try, and leaves no process behind.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>

#include "engine/core/Log.h"
#include "game/replay/AimBots.h"

namespace {

TEST(AimBot, ForkedCandidatesChooseTheShotsOfReplayedTriesAndLeaveNoProcessBehind) {
    struct Case {
        uint64_t seed;
        int candidates;
    };
    // Different boards and searches, the default six among them.
    for (const Case c : {Case{1, 6}, Case{2, 3}, Case{11, 2}, Case{23, 1}}) {
        SCOPED_TRACE(c.seed);
        pegfall::BotDef def;
        def.kind = pegfall::BotKind::Aim;
        def.session.seed = c.seed;
        def.session.cosmeticSeed = c.seed;
        def.candidates = c.candidates;
        eng::ScopedLogCapture log;
        const auto forked = pegfall::PlanAimedMatch(def);
        const auto replayed = pegfall::PlanAimedMatchByReplaying(def);
        ASSERT_TRUE(forked.has_value());
        ASSERT_TRUE(replayed.has_value());
        EXPECT_EQ(forked->size(), replayed->size());
        EXPECT_TRUE(*forked == *replayed);
        // Every candidate was waited for, and none wrote into this log.
        int status = 0;
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        EXPECT_TRUE(log->lines.empty()) << log->lines.front().text;
    }
}

}  // namespace
