// A copy of the aim bot's planning process, in the whole game's process
// and in one linked with the play code alone (the planner's): the probes of
// bench/lean/ForkProbe.cpp, each holding a match at a decision, fork copies
// that end at once or play one candidate shot. Figures in milliseconds per
// copy until reaped, minor page faults per copy, mappings, and the ratios
// whole over lean.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "Report.h"

namespace {

std::map<std::string, double> RunProbe(const std::filesystem::path& program) {
    std::map<std::string, double> figures;
    const std::string command = program.string();
    // The probe is this build's own program beside this one, run without arguments.
    if (std::FILE* out = popen(command.c_str(), "r")) {
        char name[64] = {};
        double value = 0.0;
        while (std::fscanf(out, "%63s %lf", name, &value) == 2) figures[name] = value;
        pclose(out);
    }
    return figures;
}

void BM_PlannerFork(benchmark::State& state) {
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    std::map<std::string, double> full;
    std::map<std::string, double> lean;
    for (auto _ : state) {
        full = RunProbe(here / "fork-probe-full");
        lean = RunProbe(here / "fork-probe-lean");
    }
    for (const char* name : {"fork_ms", "fork_and_try_ms"}) {
        bench::Report::Figure(std::string("planner_whole_") + name, full[name], "ms");
        bench::Report::Figure(std::string("planner_lean_") + name, lean[name], "ms");
        if (lean[name] > 0.0)
            bench::Report::Figure(std::string("planner_whole_over_lean_") + name, full[name] / lean[name], "x");
    }
    for (const char* name : {"fork_faults", "fork_and_try_faults"}) {
        bench::Report::Figure(std::string("planner_whole_") + name, full[name], "faults");
        bench::Report::Figure(std::string("planner_lean_") + name, lean[name], "faults");
    }
    bench::Report::Figure("planner_whole_mappings", full["mappings"], "mappings");
    bench::Report::Figure("planner_lean_mappings", lean["mappings"], "mappings");
}
BENCHMARK(BM_PlannerFork)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
