// The aim bot's planner with a forked process per candidate shot: the
// candidates start from the match as it stands, a copy-on-write copy of the
// planning process taken when the cannon is ready, instead of a replay of
// the whole match so far.
//
// At each decision the planning match copies itself into one candidate per
// angle, in a tree, so the copies are made side by side: the planner forks
// a candidate holding the first four angles and one holding the other two;
// a candidate holding [lo, hi) forks one holding the upper half of it and
// keeps the rest, until it holds only its own angle. Six candidates so take
// three forks' time instead of six. A candidate plays its angle on to the
// next decision (that frame included) or to the match's end, reports the
// value then through a pipe shared by all of them, waits for the
// candidates it forked and ends with _exit, so no destructor, buffer or
// exit handler of the caller runs twice. The planner takes the best angle
// and plays that shot itself, which is the match its best candidate played:
// each shot costs its candidates and one more play. It reaps the
// candidates that have ended at the next decision, and all of them before
// it returns.
//
// Fork time grows with the private memory of the process (its page tables
// are copied) and with the number of its mappings (every shared library's
// segments): the planner hands freed heap pages back first, and the sounds,
// the largest block a match holds, are kept in shared mappings
// (engine/audio/SharedSamples.h).

#include "game/replay/AimBots.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Interrupt.h"
#include "game/replay/AimTries.h"

namespace pegfall {

namespace {

// How long a wait for the candidates' values sleeps between looks at the
// stop note (the wait ends at once when a value comes).
constexpr int kWaitSliceMs = 20;

bool WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes. False at the end of the pipe, on an error, or
// when a stop is requested while waiting.
bool ReadAll(int fd, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    pollfd ready{fd, POLLIN, 0};
    while (size > 0) {
        if (eng::Interrupt::Requested()) return false;
        const int polled = poll(&ready, 1, kWaitSliceMs);
        if (polled < 0 && errno != EINTR) return false;
        if (polled <= 0) continue;
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A candidate's value as it reports it: one write, well under a pipe's
// atomic size, so the candidates' reports never interleave.
struct TryReport {
    int32_t index = 0;
    int32_t unused = 0;
    double value = -1.0;
};

// Whether this process meets a stop signal with a handler (then a child
// told to stop ends at its next frame) rather than by ending at once.
bool StopSignalsAreHandled() {
    struct sigaction current {};
    sigaction(SIGTERM, nullptr, &current);
    return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

// The processes one planning process forked, until they are reaped.
class Children {
public:
    void Add(pid_t child) { pids.push_back(child); }

    // Reaps those that have ended.
    void ReapEnded() {
        std::erase_if(pids, [](pid_t child) {
            int status = 0;
            const pid_t ended = waitpid(child, &status, WNOHANG);
            return ended == child || (ended < 0 && errno == ECHILD);
        });
    }

    // Waits for every one. On a stop the children are told too, where they
    // meet it with a handler; otherwise they end at their next decision.
    void WaitAll() {
        if (eng::Interrupt::Requested() && StopSignalsAreHandled())
            for (pid_t child : pids) kill(child, SIGTERM);
        for (pid_t child : pids) {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pids.clear();
    }

private:
    std::vector<pid_t> pids;
};

// The bot's choices in the planning match and in its candidates.
class ForkedShots {
public:
    explicit ForkedShots(const BotDef& def) : def(def), generator(def.session.seed ^ kAimBotStream) {}

    // The planner chooses by trying every candidate; a candidate's next
    // choice marks the end of its try.
    float Choose() {
        if (candidate) {
            nextDecision = true;
            return angle;
        }
        frames = 0;
        children.ReapEnded();
        if (shots++ >= kMaxAimedShots) {
            failed = true;
            return 0.0f;
        }
        const int count = std::max(1, def.candidates);
        const float spacing = (kAimMax - kAimMin) / static_cast<float>(count);
        const float offset = generator.NextFloat() * spacing;
        int values[2] = {-1, -1};
        if (pipe2(values, O_CLOEXEC) != 0) {
            failed = true;
            return 0.0f;
        }

        // The planner's candidates, each with the angles it holds: the
        // first as many as it can copy itself into while the planner makes
        // the next, so all are under way after `rounds` forks.
        int rounds = 0;
        while ((1 << rounds) < count + 1) ++rounds;
        std::vector<int> missing;
        int lo = 0;
        int hi = 0;
        for (int k = 1; hi < count; ++k) {
            lo = hi;
            hi = std::min(count, lo + (1 << std::max(0, rounds - k)));
            const pid_t child = fork();
            if (child == 0) {
                candidate = true;
                break;
            }
            if (child < 0) {
                // Candidates without a process are worth -1, never chosen.
                for (int i = lo; i < hi; ++i) missing.push_back(i);
                continue;
            }
            children.Add(child);
        }
        if (candidate) {
            close(values[0]);
            reportFd = values[1];
            // Younger siblings are not this candidate's to wait for.
            children = Children();
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo + 1) / 2;
                const pid_t child = fork();
                if (child == 0) {
                    children = Children();
                    lo = mid;
                    continue;
                }
                if (child < 0) {
                    for (int i = mid; i < hi; ++i) Report(i, -1.0);
                } else {
                    children.Add(child);
                }
                hi = mid;
            }
            index = lo;
            angle = kAimMin + offset + spacing * static_cast<float>(index);
            return angle;
        }
        close(values[1]);

        // A tie keeps the first angle tried; a candidate that found neither
        // a next shot nor an end (or could not run) is worth -1, never chosen.
        std::vector<double> tried(static_cast<size_t>(count), -1.0);
        const int expected = count - static_cast<int>(missing.size());
        for (int received = 0; received < expected; ++received) {
            // A stop, or every candidate gone: the rest are worth -1.
            TryReport report{};
            if (!ReadAll(values[0], &report, sizeof(report))) break;
            if (report.index >= 0 && report.index < count) tried[static_cast<size_t>(report.index)] = report.value;
        }
        close(values[0]);
        double bestValue = -1.0;
        float best = 0.0f;
        for (int i = 0; i < count; ++i) {
            if (tried[static_cast<size_t>(i)] > bestValue) {
                bestValue = tried[static_cast<size_t>(i)];
                best = kAimMin + offset + spacing * static_cast<float>(i);
            }
        }
        failed = bestValue < 0.0;
        return best;
    }

    // After each frame. A candidate reports and ends once its try is over.
    void AfterFrame(const MatchSession& session, int limit) {
        ++frames;
        if (!candidate) return;
        const bool stop = eng::Interrupt::Requested();
        if (!stop && !session.Ended() && !nextDecision && frames < limit) return;
        const eng::Scene* scene = session.GameScene();
        if (!stop) Report(index, (session.Ended() || nextDecision) && scene ? ValueOfTry(*scene) : -1.0);
        close(reportFd);
        children.WaitAll();
        _exit(0);
    }

    // Waits for every candidate still under way.
    void WaitForCandidates() { children.WaitAll(); }

    bool failed = false;
    int frames = 0;

private:
    void Report(int candidateIndex, double value) const {
        const TryReport report{candidateIndex, 0, value};
        WriteAll(reportFd, &report, sizeof(report));
    }

    const BotDef def;
    eng::Pcg32 generator;
    int shots = 0;
    bool candidate = false;
    bool nextDecision = false;
    int index = 0;
    float angle = 0.0f;
    int reportFd = -1;
    Children children;
};

// The threads of this process, from the kernel's own count.
int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

}  // namespace

std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatch(const BotDef& def) {
    // A child forked while other threads run inherits whatever lock they
    // held at that moment (inside ICU, for one), and could wait on it for
    // ever. Beside other threads the tries are played again from the
    // match's first frame instead: the same shots, found more slowly.
    if (ThreadsOfThisProcess() != 1) return PlanAimedMatchByReplaying(def);
    // The planning match's lines are not the match's.
    eng::ScopedLogMute mute;
    // Every fork copies the page tables of this process's private memory:
    // the heap pages that earlier work freed go back to the system first.
    malloc_trim(0);
    auto shots = std::make_shared<ForkedShots>(def);
    MatchSession session(def.session);
    session.Start(std::make_unique<ShotBot>(
        [shots](eng::Engine&, const CannonControllerMobile&) { return shots->Choose(); }));
    // A try gives up after kMaxTrySeconds without a next shot or an end.
    const int limit = static_cast<int>(kMaxTrySeconds / def.frameTime);
    // A stop signal ends the planning: no plan, and the caller says so.
    while (!session.Ended() && !shots->failed && shots->frames < limit && !eng::Interrupt::Requested()) {
        session.Frame(def.frameTime);
        shots->AfterFrame(session, limit);
    }
    shots->WaitForCandidates();
    if (!session.Ended() || shots->failed || eng::Interrupt::Requested()) return std::nullopt;
    return session.replay()->frames;
}

}  // namespace pegfall
