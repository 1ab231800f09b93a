// The aim bot's planners that fork a process per candidate shot choose
// exactly the shots of the planner that replays the whole match for every
// try, whether in the planner program (pegfall-planner, beside this test
// program: the chosen copy carries on as the match) or in this process
// (spares play the chosen shot again), and leave no process behind, whether
// they end or are stopped. A planner that ends or answers what is not a plan
// ends the plan with an error, a missing one is replaced by the in-process
// planner with one log line, and one that falls silent is put down and
// replaced the same way.
//
// While a test runs, this process adopts any planning process whose parent
// ends before it (a subreaper), so a process left running would show up
// here as a child of this one.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Interrupt.h"
#include "game/replay/AimBots.h"
#include "game/replay/AimPlanner.h"
#include "game/replay/ForkedAim.h"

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
        const auto planned = pegfall::PlanAimedMatch(def);
        ExpectNoProcessLeft();
        const auto forked = pegfall::PlanAimedMatchInProcess(def);
        ExpectNoProcessLeft();
        // The planner program's own planning, run here.
        const pegfall::ForkedPlan carried = pegfall::PlanByForking(def);
        ExpectNoProcessLeft();
        const auto replayed = pegfall::PlanAimedMatchByReplaying(def);
        ASSERT_TRUE(planned.has_value());
        ASSERT_TRUE(forked.has_value());
        ASSERT_TRUE(replayed.has_value());
        EXPECT_EQ(planned->size(), replayed->size());
        EXPECT_TRUE(*planned == *replayed);
        EXPECT_TRUE(*forked == *replayed);
        ASSERT_TRUE(carried.frames.has_value()) << carried.problem;
        EXPECT_TRUE(*carried.frames == *replayed);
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

    // SIGTERM to this process once the planning is under way. The planning
    // keeps getting faster, so it is asked again with the signal sooner
    // until the signal lands before it ends (200 us is before the planner
    // has even started).
    bool stopped = false;
    for (const long delay : {5'000'000L, 1'000'000L, 200'000L}) {
        SCOPED_TRACE(delay);
        eng::Interrupt::Reset();
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGTERM;
        timer_t timer{};
        ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
        itimerspec when{};
        when.it_value.tv_nsec = delay;
        ASSERT_EQ(timer_settime(timer, 0, &when, nullptr), 0);

        const auto plan = pegfall::PlanAimedMatch(AimDef(1, 6));
        stopped = eng::Interrupt::Requested();
        timer_delete(timer);
        ExpectNoProcessLeft();
        if (!stopped) continue;
        EXPECT_FALSE(plan.has_value());
        break;
    }
    eng::Interrupt::Reset();
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    EXPECT_TRUE(stopped) << "no stop landed while the planning ran";
}

// One planner serves the matches of a run one after the other, and ends
// with its pool; a planner program that cannot be started leaves the plans
// to this process, said once for the pool.
TEST(AimBot, APoolServesSeveralPlansAndAMissingPlannerFallsBackWithOneLine) {
    const AdoptOrphans adopt;
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        eng::ScopedLogCapture log;
        {
            pegfall::AimPlanners planners(missing ? std::filesystem::path("/nonexistent/pegfall-planner")
                                                  : std::filesystem::path{});
            for (uint64_t seed : {3u, 4u}) {
                pegfall::BotDef def = AimDef(seed, 2);
                def.planners = &planners;
                const auto planned = pegfall::PlanAimedMatch(def);
                ASSERT_TRUE(planned.has_value());
                EXPECT_TRUE(*planned == *pegfall::PlanAimedMatchInProcess(AimDef(seed, 2)));
            }
        }
        ExpectNoProcessLeft();
        if (!missing) {
            EXPECT_TRUE(log->lines.empty());
            continue;
        }
        ASSERT_EQ(log->lines.size(), 1u);
        EXPECT_EQ(log->lines[0].level, eng::LogLevel::Warning);
        EXPECT_NE(log->lines[0].text.find("The aim bot plans in this process: the planner cannot be started "
                                          "(/nonexistent/pegfall-planner: No such file or directory)"),
                  std::string::npos)
            << log->lines[0].text;
    }
}

// A stand-in for a planner that breaks its word: this test program, started
// as the planner with PEGFALL_FAKE_PLANNER in its environment, reads the
// request and answers as the variable says, before any test runs.
constexpr const char* kFakePlanner = "PEGFALL_FAKE_PLANNER";

void Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n <= 0) _exit(1);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

template <typename T>
std::string Bytes(T value) {
    std::string raw(sizeof(T), '\0');
    std::memcpy(raw.data(), &value, sizeof(T));
    return raw;
}

// An answer's bytes: its length, the answer's mark, its code ("planned" 0,
// "part" 5) and one frame of the given time with one event of the given
// type, or no frame.
std::string OneFrameAnswer(uint8_t code, float frameTime, uint8_t eventType, bool frame = true) {
    std::string body = Bytes<uint32_t>(0x50475231) + Bytes<uint8_t>(code) + Bytes<uint32_t>(frame ? 1 : 0);
    if (frame)
        body += Bytes(frameTime) + Bytes<uint32_t>(1) + Bytes(eventType) + Bytes<int32_t>(0) + Bytes(270.0f) +
                Bytes(480.0f);
    return Bytes(static_cast<uint32_t>(body.size())) + body;
}

std::string OneFramePlan(float frameTime, uint8_t eventType) { return OneFrameAnswer(0, frameTime, eventType); }

[[maybe_unused]] const bool kIsFakePlanner = [] {
    const char* mode = std::getenv(kFakePlanner);
    if (mode == nullptr) return false;
    const std::string how(mode);
    if (how == "exits") _exit(3);
    uint32_t length = 0;
    if (read(STDIN_FILENO, &length, sizeof(length)) != sizeof(length)) _exit(1);
    std::string request(length, '\0');
    for (size_t got = 0; got < length;) {
        const ssize_t n = read(STDIN_FILENO, request.data() + got, length - got);
        if (n <= 0) _exit(1);
        got += static_cast<size_t>(n);
    }
    if (how == "echoes") Send(Bytes(length) + request);
    if (how == "oversized") Send(Bytes<uint32_t>(0xfffffff0u));
    if (how == "cut-short") Send(Bytes<uint32_t>(100) + "0123456789");
    if (how == "bad-event") Send(OneFramePlan(1.0f / 60.0f, 200));
    if (how == "bad-time") Send(OneFramePlan(-1.0f, 0));
    if (how == "in-parts")
        Send(OneFrameAnswer(5, 1.0f / 60.0f, 0) + OneFrameAnswer(5, 1.0f / 30.0f, 1) + OneFrameAnswer(0, 0.0f, 0, false));
    if (how == "part-then-ends") Send(OneFrameAnswer(5, 1.0f / 60.0f, 0));
    if (how == "empty-plan") Send(OneFrameAnswer(0, 0.0f, 0, false));
    if (how == "loses") {
        // "Lost", with how.
        const std::string how = "the copy carrying the match ended without handing it on";
        const std::string body =
            Bytes<uint32_t>(0x50475231) + Bytes<uint8_t>(4) + Bytes(static_cast<uint32_t>(how.size())) + how;
        Send(Bytes(static_cast<uint32_t>(body.size())) + body);
    }
    if (how == "falls-silent" || how == "falls-silent-deaf") {
        // Reads the request and never answers (ending by itself in the
        // end); the deaf one, which meets no stop, sends a part first, so
        // the bot waits only once it is deaf.
        if (how == "falls-silent-deaf") {
            signal(SIGTERM, SIG_IGN);
            // Not the match's first frame, which is of 1/60 s.
            Send(OneFrameAnswer(5, 1.0f / 30.0f, 1));
        }
        std::this_thread::sleep_for(std::chrono::seconds(30));
    }
    if (how == "hangs-up") {
        // Its end of the socket closed, the process lingers: the bot must
        // not wait for it.
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        std::this_thread::sleep_for(std::chrono::seconds(30));
    }
    _exit(0);
}();

// One plan of two candidates from this program standing in for the planner,
// answering as `mode` says, each answer waited for `wait` at most.
std::optional<std::vector<eng::ScriptFrame>> PlanWithFakePlanner(
    const char* mode, std::chrono::milliseconds wait = pegfall::kPlannerAnswerWait) {
    EXPECT_EQ(setenv(kFakePlanner, mode, 1), 0);
    std::optional<std::vector<eng::ScriptFrame>> plan;
    {
        pegfall::AimPlanners planners("/proc/self/exe", wait);
        pegfall::BotDef def = AimDef(1, 2);
        def.planners = &planners;
        plan = pegfall::PlanAimedMatch(def);
    }
    unsetenv(kFakePlanner);
    return plan;
}

// A planner that ends or lies is put down; one that says its copies lost
// the match serves on. Either way the plan ends with one error line.
TEST(AimBot, APlannerThatEndsOrLiesEndsThePlanWithAnErrorAndLeavesNoProcess) {
    const AdoptOrphans adopt;
    struct Case {
        const char* mode;
        const char* error;
    };
    const std::string failed = "The aim bot's planner failed: ";
    for (const Case c : {Case{"exits", "the planner ended without an answer (it ended with status 3)"},
                         Case{"hangs-up", "the planner ended without an answer (it was ended by signal 9)"},
                         Case{"echoes", "the planner's answer is not a plan"},
                         Case{"oversized", "the planner sent a message of 4294967280 bytes"},
                         Case{"cut-short", "the planner ended in the middle of its answer"},
                         Case{"bad-event", "the planner's answer is not a plan"},
                         Case{"bad-time", "the planner's answer is not a plan"},
                         Case{"part-then-ends", "the planner ended without an answer (it ended with status 0)"},
                         Case{"empty-plan", "the planner's answer is not a plan"},
                         Case{"loses", nullptr}}) {
        SCOPED_TRACE(c.mode);
        const std::string expected =
            c.error ? failed + c.error
                    : "The aim bot's planning failed: the copy carrying the match ended without handing it on";
        eng::ScopedLogCapture log;
        const std::optional<std::vector<eng::ScriptFrame>> plan = PlanWithFakePlanner(c.mode);
        EXPECT_FALSE(plan.has_value());
        ExpectNoProcessLeft();
        ASSERT_EQ(log->lines.size(), 1u);
        EXPECT_EQ(log->lines[0].level, eng::LogLevel::Error);
        EXPECT_NE(log->lines[0].text.find(expected), std::string::npos) << log->lines[0].text;
    }
}

// The plan may come in parts, each played as soon as it comes: the match is
// every part in order, and the planner serves on.
TEST(AimBot, APlanInPartsIsThePartsInOrder) {
    const AdoptOrphans adopt;
    eng::ScopedLogCapture log;
    const std::optional<std::vector<eng::ScriptFrame>> plan = PlanWithFakePlanner("in-parts");
    ExpectNoProcessLeft();
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->size(), 2u);
    EXPECT_EQ((*plan)[0].frameTime, 1.0f / 60.0f);
    EXPECT_EQ((*plan)[1].frameTime, 1.0f / 30.0f);
    ASSERT_EQ((*plan)[1].events.size(), 1u);
    EXPECT_EQ((*plan)[1].events[0].type, static_cast<eng::InputEventType>(1));
    EXPECT_TRUE(log->lines.empty());
}

// A planner that never answers is not waited for beyond the wait: it is
// told to stop, killed when it will not, and the shots are planned in this
// process, the same shots; frames it sent before it fell silent must be the
// start of that plan, or the plan fails.
TEST(AimBot, APlannerThatFallsSilentIsPutDownAndTheShotsArePlannedHere) {
    const AdoptOrphans adopt;
    const std::string silent = "The aim bot's planner failed: it answered nothing for 0.2 s ";
    const std::string here = "; the shots are planned in this process";
    struct Case {
        const char* mode;
        const char* end;
        bool planned;
    };
    for (const Case c : {Case{"falls-silent", "(it was ended by signal 15)", true},
                         Case{"falls-silent-deaf", "(it was ended by signal 9)", false}}) {
        SCOPED_TRACE(c.mode);
        eng::ScopedLogCapture log;
        const std::optional<std::vector<eng::ScriptFrame>> plan =
            PlanWithFakePlanner(c.mode, std::chrono::milliseconds(200));
        ExpectNoProcessLeft();
        ASSERT_GE(log->lines.size(), 1u);
        EXPECT_EQ(log->lines[0].level, eng::LogLevel::Error);
        EXPECT_NE(log->lines[0].text.find(silent + c.end + here), std::string::npos) << log->lines[0].text;
        if (c.planned) {
            ASSERT_TRUE(plan.has_value());
            EXPECT_TRUE(*plan == *pegfall::PlanAimedMatchInProcess(AimDef(1, 2)));
            EXPECT_EQ(log->lines.size(), 1u);
            continue;
        }
        // Its one frame is not how the match begins.
        EXPECT_FALSE(plan.has_value());
        ASSERT_EQ(log->lines.size(), 2u);
        EXPECT_NE(log->lines[1].text.find("The aim bot's planning failed: the plan made in this process does not "
                                          "begin with the planner's 1 frames"),
                  std::string::npos)
            << log->lines[1].text;
    }
}

}  // namespace
