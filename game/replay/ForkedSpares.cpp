// The aim bot's planner for a process whose forks cost more than a shot's
// play (the game's own, with every library it links: 1 to 5 ms a fork
// here, where the planner program forks in a tenth of that). The
// candidates start from the match as it stands, a copy-on-write copy of the
// planning process taken when the cannon is ready, instead of a replay of
// the whole match so far, and the forks are kept off the decision's path.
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
// each shot costs its candidates and one more play. At the same decision
// it forks the next decision's candidates as spares (see ForkedShots), so
// those forks happen while this decision's candidates play. It reaps the
// copies that have ended at the next decision, and all of them before it
// returns. (The planner program's own planning, where forks are cheap, lets
// the chosen candidate carry on instead: ForkedAim.cpp.)
//
// Fork time grows with the private memory of the process (its page tables
// are copied) and with the number of its mappings (every shared library's
// segments): the planner hands freed heap pages back first, and the sounds,
// the largest block a match holds, are kept in shared mappings
// (engine/audio/SharedSamples.h).

#include "game/replay/AimBots.h"
#include "game/replay/ForkedAim.h"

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
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Descriptors.h"
#include "engine/platform/Interrupt.h"
#include "engine/platform/ProcessThreads.h"
#include "game/replay/AimTries.h"

namespace pegfall {

namespace {

// Reads exactly `size` bytes. False at the end of the pipe, on an error, or
// when a stop is requested while waiting.
bool ReadAll(int fd, void* data, size_t size) {
    return eng::ReadExactly(fd, data, size, true) == eng::ReadEnd::Done;
}

using eng::WriteAll;

// A candidate's value as it reports it: one write, well under a pipe's
// atomic size, so the candidates' reports never interleave.
struct TryReport {
    int32_t index = 0;
    // Whether its try ended the match.
    int32_t ended = 0;
    double value = -1.0;
};

// Whether this process meets a stop signal with a handler (then a child
// told to stop ends at its next frame) rather than by ending at once.
bool StopSignalsAreHandled() {
    struct sigaction current {};
    sigaction(SIGTERM, nullptr, &current);
    return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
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

// The bot's choices in the planning match and in its copies.
//
// Besides the candidates of the decision at hand, the planner forks at each
// decision the next decision's candidates as spares: copies that wait for
// this decision's choice, then play the chosen shot as the planner does and
// try their own angle of the next decision from there. Their forks are so
// made while this decision's candidates play, and the next decision's tries
// start as soon as its choice is known.
class ForkedShots {
public:
    explicit ForkedShots(const BotDef& def)
        : def(def), generator(def.session.seed ^ kAimBotStream), limit(static_cast<int>(kMaxTrySeconds / def.frameTime)) {}

    // The planner chooses by trying every candidate; a candidate's next
    // choice marks the end of its try, a spare's its start.
    float Choose() {
        if (role == Role::Candidate) {
            nextDecision = true;
            return angle;
        }
        frames = 0;
        children.ReapEnded();
        const bool tooMany = shots++ >= kMaxAimedShots;
        const int count = std::max(1, def.candidates);
        const float spacing = (kAimMax - kAimMin) / static_cast<float>(count);
        const float offset = tooMany ? 0.0f : generator.NextFloat() * spacing;
        if (role == Role::Spare) {
            // The planner fails here too; it reads no value of this decision.
            if (tooMany) End();
            role = Role::Candidate;
            angle = kAimMin + offset + spacing * static_cast<float>(index);
            return angle;
        }
        if (tooMany) {
            failed = true;
            return 0.0f;
        }
        // This decision's candidates: the spares of the last one, under way
        // now, or forked here at the first decision (or after a choice that
        // ended the planning of spares).
        if (values < 0) {
            int pipeEnds[2] = {-1, -1};
            if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
                failed = true;
                return 0.0f;
            }
            values = pipeEnds[0];
            missing.clear();
            const int held = ForkTree(count, pipeEnds[1], missing);
            if (held >= 0) {
                Close(values);
                reportFd = pipeEnds[1];
                role = Role::Candidate;
                index = held;
                angle = kAimMin + offset + spacing * static_cast<float>(index);
                return angle;
            }
            close(pipeEnds[1]);
        }
        // The next decision's spares.
        int nextValues[2] = {-1, -1};
        int choice[2] = {-1, -1};
        std::vector<int> nextMissing;
        bool spares = false;
        if (pipe2(nextValues, O_CLOEXEC) == 0) {
            if (pipe2(choice, O_CLOEXEC) == 0) {
                spares = true;
            } else {
                Close(nextValues[0]);
                Close(nextValues[1]);
            }
        }
        if (spares) {
            const int held = ForkTree(count, nextValues[1], nextMissing);
            if (held >= 0) return AwaitChoice(held, nextValues, choice);
            Close(nextValues[1]);
        }

        // A tie keeps the first angle tried; a candidate that found neither
        // a next shot nor an end (or could not run) is worth -1, never chosen.
        std::vector<TryReport> tried(static_cast<size_t>(count));
        const int expected = count - static_cast<int>(missing.size());
        int received = 0;
        for (; received < expected; ++received) {
            // A stop, or every candidate gone: the rest are worth -1.
            TryReport report{};
            if (!ReadAll(values, &report, sizeof(report))) break;
            if (report.index >= 0 && report.index < count) tried[static_cast<size_t>(report.index)] = report;
        }
        // Candidates that have not reported yet still find their pipe.
        if (received < expected) unread.push_back(std::exchange(values, -1));
        Close(values);
        double bestValue = -1.0;
        float best = 0.0f;
        bool bestEnded = false;
        for (int i = 0; i < count; ++i) {
            const TryReport& report = tried[static_cast<size_t>(i)];
            if (report.value > bestValue) {
                bestValue = report.value;
                best = kAimMin + offset + spacing * static_cast<float>(i);
                bestEnded = report.ended != 0;
            }
        }
        failed = bestValue < 0.0;
        if (spares) {
            // Every spare reads one choice; none is needed once the match is
            // planned to its end or the planning failed.
            const bool goOn = !failed && !bestEnded;
            const std::vector<float> told(static_cast<size_t>(count), goOn ? best : kNoChoice);
            WriteAll(choice[1], told.data(), told.size() * sizeof(float));
            Close(choice[0]);
            Close(choice[1]);
            if (goOn) {
                values = nextValues[0];
                missing = std::move(nextMissing);
            } else {
                Close(nextValues[0]);
            }
        }
        return best;
    }

    // After each frame. A candidate reports and ends once its try is over;
    // a spare that never reaches its try ends too.
    void AfterFrame(const MatchSession& session) {
        ++frames;
        if (role == Role::Planner) return;
        const bool stop = eng::Interrupt::Requested();
        if (!stop && !session.Ended() && !nextDecision && frames < limit) return;
        const eng::Scene* scene = session.GameScene();
        const bool over = role == Role::Candidate && (session.Ended() || nextDecision) && scene;
        if (!stop) Report(index, over ? ValueOfTry(*scene) : -1.0, session.Ended());
        End();
    }

    // Waits for every copy still under way.
    void WaitForCopies() {
        children.WaitAll();
        // Kept open until now, so a late report finds its pipe.
        Close(values);
        for (int& fd : unread) Close(fd);
        unread.clear();
    }

    bool failed = false;
    int frames = 0;

private:
    enum class Role { Planner, Spare, Candidate };

    // What a spare reads when there is nothing more to try.
    static constexpr float kNoChoice = 1.0e9f;

    // Forks copies of this process holding candidates [0, count), in a
    // tree (see the top of the file). Returns the candidate the copy holds
    // there, or -1 in this process. Candidates that could not be forked
    // are listed in `notForked` here, or reported as worth -1 from a copy.
    int ForkTree(int count, int reportTo, std::vector<int>& notForked) {
        int rounds = 0;
        while ((1 << rounds) < count + 1) ++rounds;
        int lo = 0;
        int hi = 0;
        bool copy = false;
        for (int k = 1; hi < count; ++k) {
            lo = hi;
            hi = std::min(count, lo + (1 << std::max(0, rounds - k)));
            const pid_t child = fork();
            if (child == 0) {
                copy = true;
                break;
            }
            if (child < 0) {
                for (int i = lo; i < hi; ++i) notForked.push_back(i);
            } else {
                children.Add(child);
            }
        }
        if (!copy) return -1;
        // A copy writing to a pipe whose reader has gone gets an error, and
        // ends as it would (a signal would end it before its own copies).
        signal(SIGPIPE, SIG_IGN);
        // The planner's other copies are not this one's to wait for.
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
                for (int i = mid; i < hi; ++i) {
                    const TryReport report{i, 0, -1.0};
                    WriteAll(reportTo, &report, sizeof(report));
                }
            } else {
                children.Add(child);
            }
            hi = mid;
        }
        return lo;
    }

    // A spare: waits for this decision's choice and plays it as the planner
    // does, or ends when there is none.
    float AwaitChoice(int held, const int (&nextValues)[2], const int (&choice)[2]) {
        Close(values);
        close(nextValues[0]);
        close(choice[1]);
        role = Role::Spare;
        index = held;
        reportFd = nextValues[1];
        float chosen = kNoChoice;
        const bool told = ReadAll(choice[0], &chosen, sizeof(chosen));
        close(choice[0]);
        if (!told || chosen == kNoChoice) End();
        return chosen;
    }

    void Report(int candidateIndex, double value, bool ended) const {
        const TryReport report{candidateIndex, ended ? 1 : 0, value};
        WriteAll(reportFd, &report, sizeof(report));
    }

    // A copy's end: its own copies waited for, then _exit.
    [[noreturn]] void End() {
        Close(reportFd);
        children.WaitAll();
        _exit(0);
    }

    const BotDef def;
    eng::Pcg32 generator;
    const int limit;
    int shots = 0;
    Role role = Role::Planner;
    bool nextDecision = false;
    int index = 0;
    float angle = 0.0f;
    // The planner reads the values of the decision at hand here.
    int values = -1;
    // Pipes of decisions whose values were not all read (a stop).
    std::vector<int> unread;
    // Candidates of the decision at hand that have no process.
    std::vector<int> missing;
    // A copy's end of the pipe its value goes to.
    int reportFd = -1;
    Children children;
};

}  // namespace

std::optional<std::vector<eng::ScriptFrame>> PlanWithSpares(const BotDef& def) {
    // A child forked while other threads run inherits whatever lock they
    // held at that moment (inside ICU, for one), and could wait on it for
    // ever. Beside other threads the tries are played again from the
    // match's first frame instead: the same shots, found more slowly.
    if (eng::ThreadsOfThisProcess() != 1) return PlanAimedMatchByReplaying(def);
    // The planning match's lines are not the match's.
    eng::ScopedLogMute mute;
    // Every fork copies the page tables of this process's private memory:
    // the heap pages that earlier work freed go back to the system first
    // (where the C library can: the browser's has no such call, nor forks).
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    auto shots = std::make_shared<ForkedShots>(def);
    MatchSession session(def.session);
    session.Start(std::make_unique<ShotBot>(
        [shots](eng::Engine&, const CannonControllerMobile&) { return shots->Choose(); }));
    // A try gives up after kMaxTrySeconds without a next shot or an end.
    const int limit = static_cast<int>(kMaxTrySeconds / def.frameTime);
    // A stop signal ends the planning: no plan, and the caller says so.
    while (!session.Ended() && !shots->failed && shots->frames < limit && !eng::Interrupt::Requested()) {
        session.Frame(def.frameTime);
        shots->AfterFrame(session);
    }
    shots->WaitForCopies();
    if (!session.Ended() || shots->failed || eng::Interrupt::Requested()) return std::nullopt;
    return session.replay()->frames;
}

}  // namespace pegfall
