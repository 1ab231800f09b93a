// The aim bot's planner with a forked process per candidate shot: the
// candidates start from the match as it stands, a copy-on-write copy of the
// planning process taken when the cannon is ready, instead of a replay of
// the whole match so far.
//
// At each decision the planning match forks one candidate per angle. A
// candidate returns its angle from the bot's choice it was forked in, plays
// on to the next decision (that frame included) or to the match's end,
// reports the value then through a pipe, and ends with _exit, so no
// destructor, buffer or exit handler of the caller runs twice. The planner
// takes the best angle and plays that shot itself, which is the match its
// best candidate played: each shot costs its candidates and one more play.

#include "game/replay/AimBots.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Interrupt.h"
#include "game/replay/AimTries.h"

namespace pegfall {

namespace {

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

bool ReadAll(int fd, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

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
        if (shots++ >= kMaxAimedShots) {
            failed = true;
            return 0.0f;
        }
        const int count = std::max(1, def.candidates);
        const float spacing = (kAimMax - kAimMin) / static_cast<float>(count);
        const float offset = generator.NextFloat() * spacing;
        std::vector<pid_t> children;
        std::vector<int> reports;
        for (int i = 0; i < count; ++i) {
            const float tried = kAimMin + offset + spacing * static_cast<float>(i);
            int report[2] = {-1, -1};
            const pid_t child = pipe(report) == 0 ? fork() : -1;
            if (child == 0) {
                // The candidate: the earlier candidates' pipes are not its own.
                for (int fd : reports) close(fd);
                close(report[0]);
                candidate = true;
                reportFd = report[1];
                angle = tried;
                return angle;
            }
            if (child < 0) {
                if (report[0] >= 0) close(report[0]);
                if (report[1] >= 0) close(report[1]);
                reports.push_back(-1);
                continue;
            }
            close(report[1]);
            children.push_back(child);
            reports.push_back(report[0]);
        }
        // A tie keeps the first angle tried; a candidate that found neither
        // a next shot nor an end (or could not run) is worth -1, never chosen.
        double bestValue = -1.0;
        float best = 0.0f;
        for (int i = 0; i < count; ++i) {
            double value = -1.0;
            const int fd = reports[static_cast<size_t>(i)];
            if (fd >= 0) {
                if (!ReadAll(fd, &value, sizeof(value))) value = -1.0;
                close(fd);
            }
            if (value > bestValue) {
                bestValue = value;
                best = kAimMin + offset + spacing * static_cast<float>(i);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        failed = bestValue < 0.0;
        return best;
    }

    // After each frame. A candidate reports and ends once its try is over.
    void AfterFrame(const MatchSession& session, int limit) {
        ++frames;
        if (!candidate) return;
        const eng::Scene* scene = session.GameScene();
        if (!session.Ended() && !nextDecision && frames < limit) return;
        const double value = (session.Ended() || nextDecision) && scene ? ValueOfTry(*scene) : -1.0;
        WriteAll(reportFd, &value, sizeof(value));
        _exit(0);
    }

    bool failed = false;
    int frames = 0;

private:
    const BotDef def;
    eng::Pcg32 generator;
    int shots = 0;
    bool candidate = false;
    bool nextDecision = false;
    float angle = 0.0f;
    int reportFd = -1;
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
    while (!session.Ended() && !shots->failed && shots->frames < limit) {
        // A stop signal ends the planning: no plan, and the caller says so.
        // (Candidates under way end at their next shot all the same.)
        if (eng::Interrupt::Requested()) return std::nullopt;
        session.Frame(def.frameTime);
        shots->AfterFrame(session, limit);
    }
    if (!session.Ended() || shots->failed) return std::nullopt;
    return session.replay()->frames;
}

}  // namespace pegfall
