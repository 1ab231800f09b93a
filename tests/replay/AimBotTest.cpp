// The aim bot's planner that forks a process per candidate shot chooses
// exactly the shots of the planner that replays the whole match for every
// try, and leaves no process behind, whether it ends or is stopped.
//
// While a test runs, this process adopts any planning process whose parent
// ends before it (a subreaper), so a process left running would show up
// here as a child of this one.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <csignal>

#include "engine/core/Log.h"
#include "engine/platform/Interrupt.h"
#include "game/replay/AimBots.h"

namespace {

class AdoptOrphans {
public:
    AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// No child of this process is left, running or ended, nor an orphan of one.
void ExpectNoProcessLeft() {
    int status = 0;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

pegfall::BotDef AimDef(uint64_t seed, int candidates) {
    pegfall::BotDef def;
    def.kind = pegfall::BotKind::Aim;
    def.session.seed = seed;
    def.session.cosmeticSeed = seed;
    def.candidates = candidates;
    return def;
}

TEST(AimBot, ForkedCandidatesChooseTheShotsOfReplayedTriesAndLeaveNoProcessBehind) {
    const AdoptOrphans adopt;
    struct Case {
        uint64_t seed;
        int candidates;
    };
    // Different boards and searches, the default six among them; seven
    // candidates make a fork tree with a branch of one.
    for (const Case c : {Case{1, 6}, Case{2, 3}, Case{11, 2}, Case{23, 1}, Case{5, 7}}) {
        SCOPED_TRACE(c.seed);
        const pegfall::BotDef def = AimDef(c.seed, c.candidates);
        eng::ScopedLogCapture log;
        const auto forked = pegfall::PlanAimedMatch(def);
        ExpectNoProcessLeft();
        const auto replayed = pegfall::PlanAimedMatchByReplaying(def);
        ASSERT_TRUE(forked.has_value());
        ASSERT_TRUE(replayed.has_value());
        EXPECT_EQ(forked->size(), replayed->size());
        EXPECT_TRUE(*forked == *replayed);
        // No candidate wrote into this log.
        EXPECT_TRUE(log->lines.empty()) << log->lines.front().text;
    }
}

// A stop signal to the planning process while candidates play: the
// planning returns no plan, and every copy it made has ended and been
// reaped by then.
TEST(AimBot, AStopEndsThePlanningWithNoPlanAndNoProcessLeft) {
    const AdoptOrphans adopt;
    struct sigaction oldTerm {};
    struct sigaction oldInt {};
    sigaction(SIGTERM, nullptr, &oldTerm);
    sigaction(SIGINT, nullptr, &oldInt);
    eng::Interrupt::Install();
    eng::Interrupt::Reset();

    // SIGTERM to this process once the planning is under way (a whole
    // match's planning takes far longer).
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGTERM;
    timer_t timer{};
    ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
    itimerspec when{};
    when.it_value.tv_nsec = 30'000'000;
    ASSERT_EQ(timer_settime(timer, 0, &when, nullptr), 0);

    const auto plan = pegfall::PlanAimedMatch(AimDef(1, 6));
    const bool stopped = eng::Interrupt::Requested();
    timer_delete(timer);
    eng::Interrupt::Reset();
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);

    ASSERT_TRUE(stopped);
    EXPECT_FALSE(plan.has_value());
    ExpectNoProcessLeft();
}

}  // namespace
