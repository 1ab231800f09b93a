// Whole matches as simulate and verify run them: the set-up and tear-down of
// one headless match, the real-time factor of whole matches on one thread
// per second of processor time, the throughput of eight threads over one
// (with the machine's load, since other work shares it), and the aim bot's
// real-time factor.

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PEGFALL_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define PEGFALL_CALLGRIND_TOGGLE() ((void)0)
#endif

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Report.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptInputSource.h"
#include "game/replay/AimPlanner.h"
#include "game/replay/MatchSession.h"
#include "game/replay/OrderedJobs.h"
#include "game/replay/Simulation.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double Cpu(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor time of this thread only: other threads and processes on the
// machine do not count.
double ThreadCpu() { return Cpu(CLOCK_THREAD_CPUTIME_ID); }

// Processor time of this process and of its children that have ended.
double ProcessAndChildrenCpu() {
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

// Minor page faults of this process and of its ended, reaped descendants.
long ProcessAndChildrenMinorFaults() {
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return self.ru_minflt + children.ru_minflt;
}

double GameSeconds(const pegfall::SimulationResult& r, float frameTime) {
    return static_cast<double>(r.frames) * static_cast<double>(frameTime);
}

// A match built, its game scene loaded and its first frame run, then torn
// down: what every simulated or verified match pays besides its frames.
// Under callgrind, started with --collect-atstart=no,
// PEGFALL_PROFILE_PHASE=setup collects these matches but the process's first
// (which makes what a process makes once: the sound set, the boards).
void BM_MatchSetUpTearDown(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    static const bool profile = [] {
        const char* wanted = std::getenv("PEGFALL_PROFILE_PHASE");
        return wanted && std::string(wanted) == "setup";
    }();
    static bool first = true;
    double cpu = 0.0;
    uint64_t seed = 1;
    for (auto _ : state) {
        const bool profiled = profile && !first;
        first = false;
        if (profiled) PEGFALL_CALLGRIND_TOGGLE();
        const double start = ThreadCpu();
        {
            pegfall::MatchSessionDef def;
            def.seed = seed++;
            pegfall::MatchSession session(def);
            session.Start(std::make_unique<eng::ScriptInputSource>(eng::InputScript{}));
            session.Frame(1.0f / 60.0f);
        }
        cpu += ThreadCpu() - start;
        if (profiled) PEGFALL_CALLGRIND_TOGGLE();
    }
    bench::Report::Figure("matches_set_up_tear_down_cpu", cpu * 1e3 / static_cast<double>(state.iterations()), "ms");
}
BENCHMARK(BM_MatchSetUpTearDown)->Unit(benchmark::kMillisecond);

void BM_WholeMatchOneThread(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    double cpu = 0.0;
    double game = 0.0;
    uint64_t seed = 1;
    for (auto _ : state) {
        const double start = ThreadCpu();
        const pegfall::SimulationResult r = pegfall::Simulate({.seed = seed++});
        cpu += ThreadCpu() - start;
        game += GameSeconds(r, 1.0f / 60.0f);
        benchmark::DoNotOptimize(r.hash);
    }
    bench::Report::Figure("matches_real_time_factor_cpu", game / cpu, "x");
    bench::Report::Figure("matches_match_cpu", cpu * 1e3 / static_cast<double>(state.iterations()), "ms");
}
BENCHMARK(BM_WholeMatchOneThread)->Unit(benchmark::kMillisecond)->Iterations(100);

struct RunTimes {
    double wall = 0.0;
    double cpu = 0.0;
};

// The same 480 matches on one thread and on eight, as `simulate --jobs`
// runs them: the ratio of the two wall times, and of the processor time
// they took (about 1 when nothing is shared or contended between the
// threads), and the cores the eight threads were given on average. Sixty
// matches a thread, about a quarter of a second: with a dozen, each
// thread's first match (its heap and caches growing) and the last match's
// tail weighed as much as the run.
RunTimes RunMatches(int jobs) {
    constexpr size_t kMatches = 480;
    const Clock::time_point start = Clock::now();
    const double cpuStart = Cpu(CLOCK_PROCESS_CPUTIME_ID);
    uint64_t hashes = 0;
    pegfall::RunInOrder<uint64_t>(
        kMatches, jobs,
        [](size_t i) {
            // The log is each thread's own: quiet on every one.
            eng::Log::SetStderrEnabled(false);
            return pegfall::Simulate({.seed = 500 + i}).hash;
        },
        [&](size_t, uint64_t& hash) { hashes ^= hash; });
    benchmark::DoNotOptimize(hashes);
    return {Seconds(start), Cpu(CLOCK_PROCESS_CPUTIME_ID) - cpuStart};
}

// One thread's matches run on a thread of their own, started for them: the
// calling thread has played every earlier benchmark's matches and holds warm
// per-thread caches and heap, which the eight new threads would each have to
// build first, so the calling thread would flatter the one-thread side.
RunTimes RunMatchesOnAFreshThread(int jobs) {
    RunTimes times;
    std::thread runner([&] { times = RunMatches(jobs); });
    runner.join();
    return times;
}

void BM_JobsEightOverOne(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    RunTimes one;
    RunTimes eight;
    for (auto _ : state) {
        one = RunMatchesOnAFreshThread(1);
        eight = RunMatchesOnAFreshThread(8);
    }
    double load = -1.0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1.0;
        std::fclose(f);
    }
    bench::Report::Figure("matches_jobs8_over_jobs1", one.wall / eight.wall, "x");
    bench::Report::Figure("matches_jobs8_processor_time_over_jobs1", eight.cpu / one.cpu, "x");
    bench::Report::Figure("matches_jobs8_cores_used", eight.cpu / eight.wall, "cores");
    bench::Report::Figure("matches_processors", static_cast<double>(std::thread::hardware_concurrency()), "threads");
    bench::Report::Figure("matches_load_average", load, "runnable");
}
BENCHMARK(BM_JobsEightOverOne)->Unit(benchmark::kMillisecond)->Iterations(1);

// The aim bot with its default six candidates a shot: game time of the
// matches it plans and plays over the time spent, wall and processor (its
// planner's and candidates' processes included, and the planner's start).
// The planner program (pegfall-planner) is kept for the six matches as
// simulate keeps it for a run; given a program that cannot be started, the
// bot plans in this process instead.
void AimBotMatches(benchmark::State& state, const std::filesystem::path& program, const std::string& figure) {
    eng::Log::SetStderrEnabled(false);
    double wall = 0.0;
    double game = 0.0;
    int shots = 0;
    uint64_t seed = 1;
    const double cpuStart = ProcessAndChildrenCpu();
    const long faultsStart = ProcessAndChildrenMinorFaults();
    {
        // Its processes end, and their processor time counts, with the pool.
        pegfall::AimPlanners planners(program);
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            const pegfall::SimulationResult r =
                pegfall::Simulate({.seed = seed++, .bot = pegfall::BotKind::Aim, .planners = &planners});
            game += GameSeconds(r, 1.0f / 60.0f);
            shots += r.shots;
            benchmark::DoNotOptimize(r.hash);
        }
        wall = Seconds(start);
    }
    const double cpu = ProcessAndChildrenCpu() - cpuStart;
    bench::Report::Figure(figure, game / wall, "x");
    bench::Report::Figure(figure + "_cpu", game / cpu, "x");
    // Every shot is one decision of the planner: its candidates' copies
    // (each page they write is copied on its first write) and the planner.
    if (shots > 0)
        bench::Report::Figure(figure + "_faults_per_shot",
                              static_cast<double>(ProcessAndChildrenMinorFaults() - faultsStart) / shots, "faults");
}

void BM_AimBot(benchmark::State& state) {
    AimBotMatches(state, {}, "aim_bot_real_time_factor");
    // What one copy costs here: a fork of this process (its libraries and
    // memory as the planner has them) until the copy has ended and been
    // reaped, and the mappings a fork copies.
    constexpr int kForks = 20;
    const Clock::time_point forks = Clock::now();
    for (int i = 0; i < kForks; ++i) {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
    }
    bench::Report::Figure("aim_bot_process_fork_ms", Seconds(forks) * 1e3 / kForks, "ms");
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int mappings = 0;
    while (std::getline(maps, line)) ++mappings;
    bench::Report::Figure("aim_bot_process_mappings", mappings, "mappings");
}
BENCHMARK(BM_AimBot)->Unit(benchmark::kMillisecond)->Iterations(6);

// The same matches planned in this process, as where pegfall-planner is
// missing: the copies are forks of this process.
void BM_AimBotInProcess(benchmark::State& state) {
    AimBotMatches(state, "/nonexistent/pegfall-planner", "aim_bot_in_process_real_time_factor");
}
BENCHMARK(BM_AimBotInProcess)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
