#pragma once
// The aim bot's planning process: pegfall-planner, a program beside the
// game's own executable, linked with the play code and the engine's core
// alone (no SDL, no libcurl, about a tenth of the game's mappings), so the
// copies of itself it forks for the candidate shots cost far less than
// copies of the game's process.
//
// The bot's process starts it with posix_spawn (the file's own path, no
// shell, no PATH search) and talks to it over a socket pair standing in
// for its standard input and output: a request is the bot's definition (the
// session's seeds, screen, clocks and data folder, the frame time, the
// candidates), the board folder and this build's identity; the answers are
// the planned match's frames, bit for bit as the in-process planner makes
// them, in parts: each decision's frames once they are the match's, then
// the rest with the plan's end (PlannedMatch plays each part as it comes,
// while the planner plans on). Every message is a 32-bit
// length and its bytes; every read is checked, and a planner that ends, or
// answers what is not a plan, ends that plan with an error and is put down.
// A planner of another build is not asked again: the shots are planned in
// this process. A stop (SIGINT, SIGTERM) passes the signal on; the planner
// reaps its copies and ends. A planner that answers nothing for far longer
// than any decision takes (kPlannerAnswerWait) is told to stop (it reaps
// its copies), killed should it not end within a grace, and the match is
// planned in this process from there, as is the rest of the pool's run.
//
// A planner serves plans until its input closes, so one process serves
// many matches (its start, the sounds it synthesizes, is paid once): an
// AimPlanners keeps idle ones between the matches of a run and lends them
// to its threads. Each planner ends when its pool is destroyed.
//
//   pegfall::AimPlanners planners;           // pegfall-planner beside this program
//   def.planners = &planners;                // BotDef or SimulationDef
//   ... Simulate(def) for every match ...    // the planners end with `planners`

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "game/replay/AimBots.h"

namespace pegfall {


// The planner program this process looks for: pegfall-planner in the
// folder of its own executable, or nothing when that folder is unknown.
std::optional<std::filesystem::path> PlannerBesideThisProgram();

// The longest the bot waits for the planner's next answer: a decision takes
// milliseconds (a few hundred ms with AddressSanitizer on a loaded machine),
// and even its longest tries (kMaxTrySeconds of play for every candidate)
// take seconds at most.
inline constexpr std::chrono::milliseconds kPlannerAnswerWait{30'000};

enum class PlanStatus {
    // The end of the match, in `frames` (after the parts before it).
    Planned,
    // Frames of the match as they are planned, more to come.
    Part,
    // No try ended the match (the in-process planner's empty answer).
    NoPlan,
    // The planner is of another build; its shots would not be this build's.
    OtherBuild,
    // A stop was requested while it planned.
    Stopped,
    // It ended, or its answer was not a plan: `problem` says which.
    Failed,
    // It answered, but the copies of itself that carried the match lost it
    // (one ended without handing it on): `problem` says how. The planner
    // itself serves on.
    Lost,
    // It answered nothing within the wait: it was put down, and `problem`
    // says how it ended.
    Silent,
};

struct PlanAnswer {
    PlanStatus status = PlanStatus::Failed;
    std::vector<eng::ScriptFrame> frames;
    std::string problem;
};

// One planner process, until it is destroyed (its input closed, the
// process waited for).
class AimPlanner {
public:
    // Starts `program`, whose answers are each waited for `answerWait` at
    // most; nullptr with the reason in `error` when it cannot.
    static std::unique_ptr<AimPlanner> Start(const std::filesystem::path& program, std::string& error,
                                             std::chrono::milliseconds answerWait = kPlannerAnswerWait);
    ~AimPlanner();
    AimPlanner(const AimPlanner&) = delete;
    AimPlanner& operator=(const AimPlanner&) = delete;

    // The whole match: Ask, then every answer.
    PlanAnswer Plan(const BotDef& def);
    // Sends the request; false when the planner took none (it is put down,
    // and Next says why).
    bool Ask(const BotDef& def);
    // The next answer to the request asked: a Part, or the plan's end.
    PlanAnswer Next();
    // Stops the plan under way: the planner is told to stop and serves no
    // more.
    void Abandon() { PutDown(SIGTERM); }
    // False once a plan failed or was stopped: the process is put down and
    // serves no more.
    bool usable() const { return socket_ >= 0; }

private:
    AimPlanner(pid_t pid, int socket, std::chrono::milliseconds answerWait)
        : pid_(pid), socket_(socket), answerWait_(answerWait) {}
    PlanAnswer Fail(std::string problem);
    // It answered nothing in time: told to stop, it gets a grace to reap
    // its copies and end, and is killed should it not.
    PlanAnswer PutDownSilent();
    void PutDown(int signal);
    // Waits for the process to end, `grace` at most before it is killed;
    // its status.
    int Reap(std::chrono::milliseconds grace);

    pid_t pid_ = -1;
    int socket_ = -1;
    std::chrono::milliseconds answerWait_ = kPlannerAnswerWait;
    // Why the last request could not be sent.
    std::string unasked_;
};

// Planner processes kept between the matches of a run, lent to one thread
// at a time.
class AimPlanners {
public:
    // `program`: the planner to start; empty looks beside this program.
    // `answerWait`: the longest its planners' answers are waited for.
    explicit AimPlanners(std::filesystem::path program = {},
                         std::chrono::milliseconds answerWait = kPlannerAnswerWait);
    ~AimPlanners();
    AimPlanners(const AimPlanners&) = delete;
    AimPlanners& operator=(const AimPlanners&) = delete;

    // The bot's whole match (see PlanAimedMatch): planned by a planner of
    // the pool, or in this process where no planner can be started or the
    // planner is of another build (said in one log line, once per pool).
    std::optional<std::vector<eng::ScriptFrame>> Plan(const BotDef& def);

private:
    friend class PlannedMatch;

    std::unique_ptr<AimPlanner> Take(std::string& error);
    void Give(std::unique_ptr<AimPlanner> planner);
    // Plans in this process from now on, with the reason logged once
    // (unless `quietly`: the caller has said it).
    void GiveUp(const std::string& why, bool quietly = false);

    std::filesystem::path program_;
    std::chrono::milliseconds answerWait_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<AimPlanner>> idle_;
    bool inProcess_ = false;
};

// The bot's match as its planner plans it: an input source that feeds the
// planned frames one a frame, each part as soon as the planner has it, so
// the match plays while the rest is planned; when it has fed all it has, it
// waits for the next part. Where the planning happens in this process the
// whole plan is made first. A failed plan is logged as PlanAimedMatch logs
// it, and the source feeds nothing more. When the planner falls silent
// (see AimPlanner) the plan is made here from the start, and must begin
// with the frames the planner had sent.
//
//   auto planned = pegfall::PlannedMatch::Start(def);   // asks at once
//   session.Start(std::move(planned));                  // plays as planned
class PlannedMatch : public eng::InputSource {
public:
    static std::unique_ptr<PlannedMatch> Start(const BotDef& def);
    ~PlannedMatch() override;
    PlannedMatch(const PlannedMatch&) = delete;
    PlannedMatch& operator=(const PlannedMatch&) = delete;

    void Poll(eng::Engine& engine, eng::Input& input) override;
    // Every answer read, the whole plan in hand.
    void ReadAll();
    // The plan ended without the match's end (no try ended it, a stop, a
    // planner that failed). Known once the plan's end was read.
    bool failed() const { return done_ && failed_; }
    bool done() const { return done_; }
    // The frames planned so far (the whole plan once done and not failed).
    std::vector<eng::ScriptFrame>& frames() { return frames_; }

private:
    explicit PlannedMatch(AimPlanners& pool) : pool_(pool) {}
    // Reads the planner's next answer.
    void Pull();
    void InProcess();
    // The planner fell silent: the plan is made here from the start.
    void InProcessAfterSilence(const std::string& problem);
    void End(bool failed);

    std::unique_ptr<AimPlanners> ownPool_;
    AimPlanners& pool_;
    BotDef def_;
    std::unique_ptr<AimPlanner> planner_;
    std::vector<eng::ScriptFrame> frames_;
    size_t next_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

// The planner's side, its whole program: serves the plan requests read
// from `in`, answering on `out`, until `in` closes (0) or a request is
// malformed (2, with the reason on standard error).
int ServePlans(int in, int out);

}  // namespace pegfall
