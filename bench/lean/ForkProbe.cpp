// What a copy of a planning process costs: a headless match is played to
// its first decision (the cannon ready), then the process forks copies of
// itself; each plays one candidate shot to the next decision and ends. It
// prints, one `name value` line each: a bare fork (the copy ends at once)
// until reaped, a fork whose copy plays the shot until reaped, the copies'
// minor page faults, this process's memory mappings, private memory and page
// tables; with FORK_PROBE_MAPS set, the mappings themselves and what the
// first copy that plays wrote in each (its private dirty memory), in lines
// "# ...".
//
// bench/CMakeLists.txt builds it twice, with the whole game
// (fork-probe-full: SDL, libcurl and the rest, as pegfall links them) and
// with the play code alone (fork-probe-lean, as pegfall-planner links it);
// bench_planner_fork runs both and reports their ratios.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "game/replay/MatchSession.h"
#include "game/replay/ShotBot.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCopies = 40;
constexpr float kFrameTime = 1.0f / 60.0f;

int Mappings() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) ++count;
    return count;
}

// A field of /proc/self/status in kB (RssAnon, VmPTE).
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Private dirty memory of each mapping of this process, in kB: in a fresh
// copy, what it wrote since the fork.
void PrintWrittenPages() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::string mapping;
    while (std::getline(smaps, line)) {
        if (line.find('-') != std::string::npos && line.find(':') > line.find('-') && line.find(' ') < 40 &&
            std::isxdigit(static_cast<unsigned char>(line[0])) && line.find("kB") == std::string::npos) {
            mapping = line;
            continue;
        }
        if (line.rfind("Private_Dirty:", 0) == 0 && std::stol(line.substr(14)) > 0)
            std::printf("# written %s kB in %s\n", line.substr(14, line.size() - 17).c_str(), mapping.c_str());
    }
    std::fflush(stdout);
}

long ChildFaults() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

}  // namespace

int main() {
    eng::Log::SetStderrEnabled(false);
    // The match stands at a decision when the bot asks for its first angle;
    // a copy's next question ends its try.
    bool decided = false;
    bool again = false;
    pegfall::MatchSessionDef def;
    def.seed = 1;
    def.cosmeticSeed = 1;
    pegfall::MatchSession session(def);
    session.Start(std::make_unique<pegfall::ShotBot>([&](eng::Engine&, const pegfall::CannonControllerMobile&) {
        if (decided) again = true;
        decided = true;
        return 10.0f;
    }));
    while (!decided && !session.Ended()) session.Frame(kFrameTime);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    auto measure = [&](bool play) {
        const long faults = ChildFaults();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                for (int frame = 0; play && !again && !session.Ended() && frame < 6000; ++frame)
                    session.Frame(kFrameTime);
                // The pages this copy wrote (copied from the parent's), by mapping.
                if (play && i == 0 && std::getenv("FORK_PROBE_MAPS")) PrintWrittenPages();
                _exit(0);
            }
            int status = 0;
            if (child > 0) waitpid(child, &status, 0);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kCopies;
        return std::make_pair(ms, static_cast<double>(ChildFaults() - faults) / kCopies);
    };
    const auto bare = measure(false);
    const auto played = measure(true);
    std::printf("fork_ms %.4f\n", bare.first);
    std::printf("fork_faults %.1f\n", bare.second);
    std::printf("fork_and_try_ms %.4f\n", played.first);
    std::printf("fork_and_try_faults %.1f\n", played.second);
    std::printf("mappings %d\n", Mappings());
    std::printf("private_kb %ld\n", StatusKb("RssAnon"));
    std::printf("page_tables_kb %ld\n", StatusKb("VmPTE"));
    if (std::getenv("FORK_PROBE_MAPS")) {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) std::printf("# %s\n", line.c_str());
    }
    return 0;
}
