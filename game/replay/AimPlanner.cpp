// The aim bot's planner process and its messages (see AimPlanner.h).

#include "game/replay/AimPlanner.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/audio/SynthClips.h"
#include "engine/core/Log.h"
#include "engine/platform/Descriptors.h"
#include "engine/platform/Interrupt.h"
#include "engine/platform/ProcessThreads.h"
#include "engine/storage/ProgramFolder.h"
#include "game/GameScripts/BoardSet.h"
#include "game/replay/AimBots.h"
#include "game/replay/MatchReplay.h"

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
constexpr size_t kMaxText = 4096;
// The most candidates a request may ask for: each is a process.
constexpr int32_t kMaxCandidates = 256;

enum class AnswerCode : uint8_t { Planned = 0, NoPlan = 1, OtherBuild = 2, Stopped = 3 };

// Bytes of a message, written field by field in this machine's order (both
// ends are the same build on the same machine).
class Writer {
public:
    template <typename T>
    void Put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    void PutText(std::string_view text) {
        Put(static_cast<uint32_t>(text.size()));
        bytes.append(text);
    }
    // The message: its length, then its bytes.
    std::string Framed() const {
        Writer framed;
        framed.Put(static_cast<uint32_t>(bytes.size()));
        return framed.bytes + bytes;
    }
    std::string bytes;
};

// Reads fields from a message; every read fails once one has run past the
// end, and the reader remembers it.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest(bytes) {}
    template <typename T>
    bool Get(T& value) {
        if (!ok || rest.size() < sizeof(T)) return ok = false;
        std::memcpy(&value, rest.data(), sizeof(T));
        rest.remove_prefix(sizeof(T));
        return true;
    }
    bool GetText(std::string& text) {
        uint32_t size = 0;
        if (!Get(size) || size > kMaxText || rest.size() < size) return ok = false;
        text.assign(rest.substr(0, size));
        rest.remove_prefix(size);
        return true;
    }
    bool Finished() const { return ok && rest.empty(); }
    size_t Left() const { return rest.size(); }
    bool ok = true;

private:
    std::string_view rest;
};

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

// One message: its length (at most `limit`) and its bytes.
ReadEnd ReadMessage(int fd, uint32_t limit, std::string& message, std::string& problem, bool watchStop) {
    uint32_t length = 0;
    ReadEnd end = ReadExactly(fd, reinterpret_cast<char*>(&length), sizeof(length), watchStop);
    if (end != ReadEnd::Done) return end;
    if (length > limit) {
        problem = "a message of " + std::to_string(length) + " bytes, more than " + std::to_string(limit);
        return ReadEnd::Error;
    }
    message.assign(length, '\0');
    end = ReadExactly(fd, message.data(), length, watchStop);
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

std::string AnswerOf(AnswerCode code, const std::vector<eng::ScriptFrame>* frames, std::string_view build = {}) {
    Writer w;
    w.Put(kAnswerMagic);
    w.Put(static_cast<uint8_t>(code));
    if (code == AnswerCode::OtherBuild) w.PutText(build);
    if (code != AnswerCode::Planned || !frames) return w.Framed();
    w.Put(static_cast<uint32_t>(frames->size()));
    for (const eng::ScriptFrame& frame : *frames) {
        w.Put(frame.frameTime);
        w.Put(static_cast<uint32_t>(frame.events.size()));
        for (const eng::InputEvent& event : frame.events) {
            w.Put(static_cast<uint8_t>(event.type));
            w.Put(static_cast<int32_t>(event.id));
            w.Put(event.position.x);
            w.Put(event.position.y);
        }
    }
    return w.Framed();
}

constexpr size_t kFrameBytes = sizeof(float) + sizeof(uint32_t);
constexpr size_t kEventBytes = sizeof(uint8_t) + sizeof(int32_t) + 2 * sizeof(float);

bool ReadEvent(Reader& r, eng::InputEvent& event) {
    uint8_t type = 0;
    int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    if (!r.Get(type) || !r.Get(id) || !r.Get(x) || !r.Get(y)) return false;
    if (type > static_cast<uint8_t>(eng::InputEventType::FocusLost)) return false;
    if (id < 0 || id > eng::kMaxFingerId || !std::isfinite(x) || !std::isfinite(y)) return false;
    event.type = static_cast<eng::InputEventType>(type);
    event.id = id;
    event.position = {x, y};
    return true;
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
            if (!r.GetText(answer.problem) || !r.Finished()) break;
            answer.status = PlanStatus::OtherBuild;
            return answer;
        case AnswerCode::Planned: {
            uint32_t count = 0;
            if (!r.Get(count) || count == 0 || count > r.Left() / kFrameBytes) break;
            answer.frames.resize(count);
            bool good = true;
            for (eng::ScriptFrame& frame : answer.frames) {
                uint32_t events = 0;
                if (!r.Get(frame.frameTime) || !r.Get(events) || !(frame.frameTime > 0.0f) ||
                    !std::isfinite(frame.frameTime) || events > r.Left() / kEventBytes) {
                    good = false;
                    break;
                }
                frame.events.resize(events);
                for (eng::InputEvent& event : frame.events) good = good && ReadEvent(r, event);
                if (!good) break;
            }
            if (!good || !r.Finished()) break;
            answer.status = PlanStatus::Planned;
            return answer;
        }
    }
    answer.frames.clear();
    answer.status = PlanStatus::Failed;
    answer.problem = "its answer is not a plan";
    return answer;
}

std::string DescribeEnd(int status) {
    if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
    return "it ended";
}

// The sounds every match takes are synthesized once, before the first
// plan, and their threads are let end: the planner forks its copies only
// while it is the one thread of its process.
void WarmUp() {
#ifdef __GLIBC__
    // The threads that make the sounds take their memory from the one heap:
    // an arena of their own would stay behind as mappings every fork copies.
    mallopt(M_ARENA_MAX, 1);
#endif
    for (const eng::AudioClipPtr& clip : eng::SynthClips::Shared().All())
        if (clip) (void)clip->data();
    for (int i = 0; i < 1000 && eng::ThreadsOfThisProcess() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

std::optional<std::filesystem::path> PlannerBesideThisProgram() {
    const std::optional<std::filesystem::path> folder = eng::ProgramFolder();
    if (!folder) return std::nullopt;
    return *folder / kPlannerProgram;
}

std::unique_ptr<AimPlanner> AimPlanner::Start(const std::filesystem::path& program, std::string& error) {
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
    return std::unique_ptr<AimPlanner>(new AimPlanner(pid, ends[0]));
}

AimPlanner::~AimPlanner() {
    // Its input closes: it ends after the plan it may be making.
    if (socket_ >= 0) close(socket_);
    int status = 0;
    while (pid_ > 0 && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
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
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    PlanAnswer answer;
    answer.problem = std::move(problem) + " (" + DescribeEnd(status) + ")";
    return answer;
}

PlanAnswer AimPlanner::Plan(const BotDef& def) {
    if (socket_ < 0) return Fail("the planner is down");
    if (!SendAll(socket_, RequestOf(def))) return Fail("the planner took no request");
    std::string message;
    std::string problem;
    switch (ReadMessage(socket_, kMaxAnswerBytes, message, problem, true)) {
        case ReadEnd::Done:
            break;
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

AimPlanners::AimPlanners(std::filesystem::path program) : program_(std::move(program)) {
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
    return AimPlanner::Start(program_, error);
}

void AimPlanners::Give(std::unique_ptr<AimPlanner> planner) {
    if (!planner || !planner->usable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(planner));
}

void AimPlanners::GiveUp(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inProcess_) return;
    inProcess_ = true;
    eng::Log::Warning("The aim bot plans in this process: {0}", why);
}

std::optional<std::vector<eng::ScriptFrame>> AimPlanners::Plan(const BotDef& def) {
    std::string error;
    std::unique_ptr<AimPlanner> planner = Take(error);
    if (!planner) {
        if (!error.empty()) GiveUp("the planner cannot be started (" + error + ")");
        return PlanAimedMatchInProcess(def);
    }
    PlanAnswer answer = planner->Plan(def);
    switch (answer.status) {
        case PlanStatus::Planned:
            Give(std::move(planner));
            return std::move(answer.frames);
        case PlanStatus::NoPlan:
            Give(std::move(planner));
            return std::nullopt;
        case PlanStatus::OtherBuild:
            GiveUp("the planner " + program_.string() + " is of build " + answer.problem + ", not " + BuildIdentity());
            return PlanAimedMatchInProcess(def);
        case PlanStatus::Stopped:
            return std::nullopt;
        case PlanStatus::Failed:
            break;
    }
    eng::Log::Error("The aim bot's planner failed: {0}", answer.problem);
    return std::nullopt;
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
    WarmUp();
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
            const std::optional<std::vector<eng::ScriptFrame>> plan = PlanAimedMatchInProcess(request->def);
            const AnswerCode code =
                plan ? AnswerCode::Planned : (eng::Interrupt::Requested() ? AnswerCode::Stopped : AnswerCode::NoPlan);
            answer = AnswerOf(code, plan ? &*plan : nullptr);
        }
        if (!SendAll(out, answer) || eng::Interrupt::Requested()) return 0;
    }
}

}  // namespace pegfall
