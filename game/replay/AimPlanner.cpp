// The aim bot's planner process and its messages (see AimPlanner.h).

#include "game/replay/AimPlanner.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/audio/SynthClips.h"
#include "engine/core/Log.h"
#include "engine/platform/Descriptors.h"
#include "engine/platform/Interrupt.h"
#include "engine/storage/ProgramFolder.h"
#include "game/GameScripts/BoardSet.h"
#include "game/replay/AimBots.h"
#include "game/replay/ForkedAim.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/PlanMessages.h"

extern char** environ;

namespace pegfall {

namespace {

constexpr const char* kPlannerProgram = "pegfall-planner";
constexpr uint32_t kRequestMagic = 0x50475131;  // "PGQ1"
constexpr uint32_t kAnswerMagic = 0x50475231;   // "PGR1"
// Far above a real request (two paths and a few numbers).
constexpr uint32_t kMaxRequestBytes = 64 * 1024;
// Far above a real plan (a 400 s match at 60 Hz is 24 000 frames, a few
// events each, about 20 bytes an event).
constexpr uint32_t kMaxAnswerBytes = 64 * 1024 * 1024;
// The most candidates a request may ask for: each is a process.
constexpr int32_t kMaxCandidates = 256;
// How long a planner told to stop may take to reap its copies and end
// before it is killed (it takes milliseconds).
constexpr std::chrono::milliseconds kStopGrace{2'000};

enum class AnswerCode : uint8_t { Planned = 0, NoPlan = 1, OtherBuild = 2, Stopped = 3, Lost = 4, Part = 5 };

// A write to a socket without SIGPIPE: a peer that has gone is an error here.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Not a socket (a planner run by hand): an ordinary write.
        if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

using eng::ReadEnd;
using eng::ReadExactly;

// One message: its length (at most `limit`) and its bytes, all of it by
// `deadline`.
ReadEnd ReadMessage(int fd, uint32_t limit, std::string& message, std::string& problem, bool watchStop,
                    eng::ReadClock::time_point deadline = eng::ReadClock::time_point::max()) {
    uint32_t length = 0;
    ReadEnd end = ReadExactly(fd, reinterpret_cast<char*>(&length), sizeof(length), watchStop, deadline);
    if (end != ReadEnd::Done) return end;
    if (length > limit) {
        problem = "a message of " + std::to_string(length) + " bytes, more than " + std::to_string(limit);
        return ReadEnd::Error;
    }
    message.assign(length, '\0');
    end = ReadExactly(fd, message.data(), length, watchStop, deadline);
    if (end == ReadEnd::Closed) problem = "it ended in the middle of a message";
    return end;
}

std::string RequestOf(const BotDef& def) {
    Writer w;
    w.Put(kRequestMagic);
    w.PutText(BuildIdentity());
    w.Put(def.session.seed);
    w.Put(def.session.cosmeticSeed);
    w.Put(def.session.screen.x);
    w.Put(def.session.screen.y);
    w.Put(static_cast<uint8_t>(def.session.clock.has_value()));
    const ReplayClock clock = def.session.clock.value_or(ReplayClock{});
    w.Put(clock.time);
    w.Put(clock.realTime);
    w.Put(clock.frame);
    w.Put(clock.physicsOwed);
    w.Put(static_cast<uint8_t>(clock.focused));
    w.PutText(def.session.dataFolder.string());
    w.PutText(BoardFolder().string());
    w.Put(def.frameTime);
    w.Put(static_cast<int32_t>(def.candidates));
    return w.Framed();
}

struct Request {
    std::string build;
    BotDef def;
    std::string boardFolder;
};

// A request as the planner reads it, or the reason it is not one.
std::optional<Request> ReadRequest(std::string_view bytes, std::string& problem) {
    Reader r(bytes);
    Request request;
    BotDef& def = request.def;
    def.kind = BotKind::Aim;
    uint32_t magic = 0;
    uint8_t hasClock = 0;
    uint8_t focused = 1;
    ReplayClock clock;
    std::string dataFolder;
    int32_t candidates = 0;
    r.Get(magic);
    r.GetText(request.build);
    r.Get(def.session.seed);
    r.Get(def.session.cosmeticSeed);
    r.Get(def.session.screen.x);
    r.Get(def.session.screen.y);
    r.Get(hasClock);
    r.Get(clock.time);
    r.Get(clock.realTime);
    r.Get(clock.frame);
    r.Get(clock.physicsOwed);
    r.Get(focused);
    r.GetText(dataFolder);
    r.GetText(request.boardFolder);
    r.Get(def.frameTime);
    r.Get(candidates);
    if (!r.Finished() || magic != kRequestMagic) {
        problem = "the request is not one";
        return std::nullopt;
    }
    const bool finite = std::isfinite(def.session.screen.x) && std::isfinite(def.session.screen.y) &&
                        std::isfinite(clock.time) && std::isfinite(clock.realTime) && std::isfinite(clock.physicsOwed);
    if (!finite || !(def.frameTime > 0.0f) || !std::isfinite(def.frameTime) || candidates < 1 ||
        candidates > kMaxCandidates || hasClock > 1 || focused > 1) {
        problem = "the request's values are out of range";
        return std::nullopt;
    }
    clock.focused = focused != 0;
    if (hasClock) def.session.clock = clock;
    def.session.dataFolder = dataFolder;
    def.candidates = candidates;
    return request;
}

// `text`: the other build's identity, or how the planned match was lost.
std::string AnswerOf(AnswerCode code, const std::vector<eng::ScriptFrame>* frames, std::string_view text = {}) {
    Writer w;
    w.Put(kAnswerMagic);
    w.Put(static_cast<uint8_t>(code));
    if (code == AnswerCode::OtherBuild || code == AnswerCode::Lost) w.PutText(text.substr(0, Reader::kMaxText));
    if ((code == AnswerCode::Planned || code == AnswerCode::Part) && frames) w.PutFrames(*frames);
    return w.Framed();
}

// The planner's answer as the bot reads it: a plan only when every field
// is what a plan holds.
PlanAnswer ReadAnswer(std::string_view bytes) {
    Reader r(bytes);
    PlanAnswer answer;
    uint32_t magic = 0;
    uint8_t code = 0;
    if (!r.Get(magic) || !r.Get(code) || magic != kAnswerMagic) {
        answer.problem = "its answer is not one";
        return answer;
    }
    switch (static_cast<AnswerCode>(code)) {
        case AnswerCode::NoPlan:
        case AnswerCode::Stopped:
            if (!r.Finished()) break;
            answer.status = code == static_cast<uint8_t>(AnswerCode::NoPlan) ? PlanStatus::NoPlan : PlanStatus::Stopped;
            return answer;
        case AnswerCode::OtherBuild:
        case AnswerCode::Lost:
            if (!r.GetText(answer.problem) || !r.Finished()) break;
            answer.status = code == static_cast<uint8_t>(AnswerCode::Lost) ? PlanStatus::Lost : PlanStatus::OtherBuild;
            return answer;
        case AnswerCode::Planned:
        case AnswerCode::Part: {
            // A plan's end may hold no frames after its parts; a part holds some.
            const bool part = code == static_cast<uint8_t>(AnswerCode::Part);
            if (!r.GetFrames(answer.frames, !part) || !r.Finished()) break;
            answer.status = part ? PlanStatus::Part : PlanStatus::Planned;
            return answer;
        }
    }
    answer.frames.clear();
    answer.status = PlanStatus::Failed;
    answer.problem = "its answer is not a plan";
    return answer;
}

// "30 s", "0.25 s".
std::string SecondsText(std::chrono::milliseconds span) {
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%g s", static_cast<double>(span.count()) / 1000.0);
    return text;
}

// Whether process `pid`, a child of this one, ends within `wait` (it is
// left to be reaped).
bool EndsWithin(pid_t pid, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
#ifdef SYS_pidfd_open
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    // A system without process handles (the browser build's).
    const int handle = -1;
#endif
    if (handle >= 0) {
        pollfd ended{handle, POLLIN, 0};
        int polled = 0;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            polled = poll(&ended, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (polled >= 0 || errno != EINTR) break;
        }
        close(handle);
        return polled > 0;
    }
    // Without process handles: a look every millisecond.
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
}

std::string DescribeEnd(int status) {
    if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
    return "it ended";
}

// Before the first plan: the planner's matches are never heard, so their
// sounds are the silent set (no sample made, no thread started), and the
// planner forks its copies as the one thread of its process from the start.
void StartQuietly() {
    eng::SynthClips::ShareSilence();
}

}  // namespace

std::optional<std::filesystem::path> PlannerBesideThisProgram() {
    const std::optional<std::filesystem::path> folder = eng::ProgramFolder();
    if (!folder) return std::nullopt;
    return *folder / kPlannerProgram;
}

std::unique_ptr<AimPlanner> AimPlanner::Start(const std::filesystem::path& program, std::string& error,
                                              std::chrono::milliseconds answerWait) {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("no socket pair: ") + std::strerror(errno);
        return nullptr;
    }
    // The planner's end becomes its standard input and output; nothing
    // else of this process reaches it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
#ifdef __GLIBC__
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    // It meets stop signals with its own handler, whatever this process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        error = path + ": " + std::strerror(spawned);
        return nullptr;
    }
    return std::unique_ptr<AimPlanner>(new AimPlanner(pid, ends[0], answerWait));
}

AimPlanner::~AimPlanner() {
    // Its input closes: it ends after the plan it may be making (none but
    // one it was told to stop, which it ends at once), and is killed should
    // it not.
    const bool toldToStop = socket_ < 0;
    if (socket_ >= 0) close(socket_);
    Reap(toldToStop ? kStopGrace : answerWait_);
}

int AimPlanner::Reap(std::chrono::milliseconds grace) {
    int status = 0;
    if (pid_ <= 0) return status;
    if (!EndsWithin(pid_, grace)) kill(pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

void AimPlanner::PutDown(int signal) {
    if (socket_ < 0) return;
    kill(pid_, signal);
    close(socket_);
    socket_ = -1;
}

PlanAnswer AimPlanner::Fail(std::string problem) {
    // It is waited for here, so its end can be told.
    PutDown(SIGKILL);
    const int status = Reap(kStopGrace);
    PlanAnswer answer;
    answer.problem = std::move(problem) + " (" + DescribeEnd(status) + ")";
    return answer;
}

PlanAnswer AimPlanner::PutDownSilent() {
    // A stop: it ends its copies and reaps them before it ends.
    PutDown(SIGTERM);
    const int status = Reap(kStopGrace);
    PlanAnswer answer;
    answer.status = PlanStatus::Silent;
    answer.problem = "it answered nothing for " + SecondsText(answerWait_) + " (" + DescribeEnd(status) + ")";
    return answer;
}

bool AimPlanner::Ask(const BotDef& def) {
    unasked_.clear();
    if (socket_ < 0) unasked_ = "the planner is down";
    else if (!SendAll(socket_, RequestOf(def))) unasked_ = "the planner took no request";
    return unasked_.empty();
}

PlanAnswer AimPlanner::Next() {
    if (!unasked_.empty()) return Fail(std::exchange(unasked_, {}));
    if (socket_ < 0) return Fail("the planner is down");
    std::string message;
    std::string problem;
    switch (ReadMessage(socket_, kMaxAnswerBytes, message, problem, true, eng::ReadClock::now() + answerWait_)) {
        case ReadEnd::Done:
            break;
        case ReadEnd::TimedOut:
            return PutDownSilent();
        case ReadEnd::Stopped: {
            // It reaps its copies and ends; the destructor waits for it.
            PutDown(SIGTERM);
            PlanAnswer stopped;
            stopped.status = PlanStatus::Stopped;
            return stopped;
        }
        case ReadEnd::Closed:
            return Fail(problem.empty() ? "the planner ended without an answer"
                                        : "the planner ended in the middle of its answer");
        case ReadEnd::Error:
            return Fail(problem.empty() ? std::string("its answer could not be read: ") + std::strerror(errno)
                                        : "the planner sent " + problem);
    }
    PlanAnswer answer = ReadAnswer(message);
    if (answer.status == PlanStatus::Failed) return Fail("the planner's answer is not a plan");
    // An answer of a stop it was not asked for: it was stopped from outside.
    if (answer.status == PlanStatus::Stopped && !eng::Interrupt::Requested())
        return Fail("the planner was stopped from outside");
    return answer;
}

PlanAnswer AimPlanner::Plan(const BotDef& def) {
    Ask(def);
    std::vector<eng::ScriptFrame> frames;
    for (;;) {
        PlanAnswer answer = Next();
        if (answer.status != PlanStatus::Part && answer.status != PlanStatus::Planned) return answer;
        frames.insert(frames.end(), std::make_move_iterator(answer.frames.begin()),
                      std::make_move_iterator(answer.frames.end()));
        if (answer.status == PlanStatus::Part) continue;
        if (frames.empty()) return Fail("the planner's answer is not a plan");
        answer.frames = std::move(frames);
        return answer;
    }
}

AimPlanners::AimPlanners(std::filesystem::path program, std::chrono::milliseconds answerWait)
    : program_(std::move(program)), answerWait_(answerWait) {
    if (program_.empty()) program_ = PlannerBesideThisProgram().value_or(std::filesystem::path{});
}

AimPlanners::~AimPlanners() = default;

std::unique_ptr<AimPlanner> AimPlanners::Take(std::string& error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inProcess_) return nullptr;
        if (!idle_.empty()) {
            std::unique_ptr<AimPlanner> planner = std::move(idle_.back());
            idle_.pop_back();
            return planner;
        }
    }
    if (program_.empty()) {
        error = "this program's folder is unknown";
        return nullptr;
    }
    return AimPlanner::Start(program_, error, answerWait_);
}

void AimPlanners::Give(std::unique_ptr<AimPlanner> planner) {
    if (!planner || !planner->usable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(planner));
}

void AimPlanners::GiveUp(const std::string& why, bool quietly) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inProcess_) return;
    inProcess_ = true;
    if (!quietly) eng::Log::Warning("The aim bot plans in this process: {0}", why);
}

std::optional<std::vector<eng::ScriptFrame>> AimPlanners::Plan(const BotDef& def) {
    BotDef here = def;
    here.planners = this;
    const std::unique_ptr<PlannedMatch> planned = PlannedMatch::Start(here);
    planned->ReadAll();
    if (planned->failed()) return std::nullopt;
    return std::move(planned->frames());
}

std::unique_ptr<PlannedMatch> PlannedMatch::Start(const BotDef& def) {
    std::unique_ptr<AimPlanners> own;
    if (!def.planners) own = std::make_unique<AimPlanners>();
    AimPlanners& pool = def.planners ? *def.planners : *own;
    std::unique_ptr<PlannedMatch> planned(new PlannedMatch(pool));
    planned->ownPool_ = std::move(own);
    planned->def_ = def;
    std::string error;
    planned->planner_ = pool.Take(error);
    if (!planned->planner_) {
        if (!error.empty()) pool.GiveUp("the planner cannot be started (" + error + ")");
        planned->InProcess();
    } else {
        planned->planner_->Ask(def);
    }
    return planned;
}

PlannedMatch::~PlannedMatch() {
    // A match that ended before its plan (a stop): the planner is told to stop.
    if (planner_ && !done_) planner_->Abandon();
    planner_.reset();
}

void PlannedMatch::Poll(eng::Engine& /*engine*/, eng::Input& input) {
    while (next_ >= frames_.size() && !done_) Pull();
    if (next_ >= frames_.size()) return;
    for (const eng::InputEvent& event : frames_[next_].events) input.Feed(event);
    ++next_;
}

void PlannedMatch::ReadAll() {
    while (!done_) Pull();
}

void PlannedMatch::InProcess() {
    std::optional<std::vector<eng::ScriptFrame>> plan = PlanAimedMatchInProcess(def_);
    if (plan) frames_ = std::move(*plan);
    End(!plan);
}

void PlannedMatch::InProcessAfterSilence(const std::string& problem) {
    eng::Log::Error("The aim bot's planner failed: {0}; the shots are planned in this process", problem);
    pool_.GiveUp(problem, true);
    std::optional<std::vector<eng::ScriptFrame>> plan = PlanAimedMatchInProcess(def_);
    if (!plan) return End(true);
    // The frames the planner sent may have been played already: the same
    // shots, planned here, begin with them.
    if (plan->size() < frames_.size() || !std::equal(frames_.begin(), frames_.end(), plan->begin())) {
        eng::Log::Error("The aim bot's planning failed: the plan made in this process does not begin with the "
                        "planner's {0} frames",
                        frames_.size());
        return End(true);
    }
    frames_ = std::move(*plan);
    End(false);
}

void PlannedMatch::End(bool failed) {
    done_ = true;
    failed_ = failed;
}

void PlannedMatch::Pull() {
    PlanAnswer answer = planner_->Next();
    const bool more = answer.status == PlanStatus::Part;
    if (more || answer.status == PlanStatus::Planned) {
        frames_.insert(frames_.end(), std::make_move_iterator(answer.frames.begin()),
                       std::make_move_iterator(answer.frames.end()));
        if (more) return;
        if (!frames_.empty()) {
            pool_.Give(std::move(planner_));
            return End(false);
        }
        answer = PlanAnswer{PlanStatus::Failed, {}, "the planner's answer is not a plan"};
    }
    switch (answer.status) {
        case PlanStatus::Planned:
        case PlanStatus::Part:
            break;
        case PlanStatus::NoPlan:
            pool_.Give(std::move(planner_));
            return End(true);
        case PlanStatus::OtherBuild:
            planner_.reset();
            pool_.GiveUp("the planner " + pool_.program_.string() + " is of build " + answer.problem + ", not " +
                         BuildIdentity());
            return InProcess();
        case PlanStatus::Stopped:
            planner_.reset();
            return End(true);
        case PlanStatus::Lost:
            pool_.Give(std::move(planner_));
            eng::Log::Error("The aim bot's planning failed: {0}", answer.problem);
            return End(true);
        case PlanStatus::Silent:
            planner_.reset();
            return InProcessAfterSilence(answer.problem);
        case PlanStatus::Failed:
            break;
    }
    planner_.reset();
    eng::Log::Error("The aim bot's planner failed: {0}", answer.problem);
    End(true);
}

std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatch(const BotDef& def) {
    if (def.planners) return def.planners->Plan(def);
    AimPlanners planners;
    return planners.Plan(def);
}

int ServePlans(int in, int out) {
    // The bot reads nothing more once it has gone: a write then fails.
    signal(SIGPIPE, SIG_IGN);
    eng::Interrupt::Install();
    StartQuietly();
    for (;;) {
        std::string message;
        std::string problem;
        const ReadEnd end = ReadMessage(in, kMaxRequestBytes, message, problem, false);
        if (end == ReadEnd::Closed && message.empty() && problem.empty()) return 0;
        if (end != ReadEnd::Done) {
            std::fprintf(stderr, "pegfall-planner: %s\n", problem.empty() ? "the request could not be read" : problem.c_str());
            return 2;
        }
        std::optional<Request> request = ReadRequest(message, problem);
        if (!request) {
            std::fprintf(stderr, "pegfall-planner: %s\n", problem.c_str());
            return 2;
        }
        std::string answer;
        if (request->build != BuildIdentity()) {
            answer = AnswerOf(AnswerCode::OtherBuild, nullptr, BuildIdentity());
        } else {
            if (!request->boardFolder.empty()) SetBoardFolder(request->boardFolder);
            // The copies it forks leave the bot's socket to this process:
            // the bot sees its end when this process ends.
            const int socket[] = {in, out};
            // Each part goes to the bot as soon as it is planned: the bot
            // plays it while the rest is planned.
            size_t sent = 0;
            bool gone = false;
            const ForkedPlan plan = PlanByForking(request->def, socket, [&](const std::vector<eng::ScriptFrame>& part) {
                if (gone) return;
                gone = !SendAll(out, AnswerOf(AnswerCode::Part, &part));
                sent += part.size();
            });
            if (gone) return 0;
            AnswerCode code = AnswerCode::NoPlan;
            if (plan.frames) code = AnswerCode::Planned;
            else if (eng::Interrupt::Requested()) code = AnswerCode::Stopped;
            else if (!plan.problem.empty()) code = AnswerCode::Lost;
            std::vector<eng::ScriptFrame> rest;
            if (plan.frames && plan.frames->size() > sent)
                rest.assign(plan.frames->begin() + static_cast<std::ptrdiff_t>(sent), plan.frames->end());
            answer = AnswerOf(code, &rest, plan.problem);
        }
        if (!SendAll(out, answer) || eng::Interrupt::Requested()) return 0;
    }
}

}  // namespace pegfall
