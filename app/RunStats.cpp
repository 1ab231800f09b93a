#include "app/RunStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program's statics are set up, before main runs: as near to
// the launch as the program itself can see.
const Clock::time_point kLaunch = Clock::now();

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Room for ten minutes at 60 frames a second before the list grows.
constexpr size_t kReservedFrames = 36000;

}  // namespace

RunStats::RunStats() {
    workMs.reserve(kReservedFrames);
    presentMs.reserve(kReservedFrames);
}

void RunStats::FrameBegin() { frameStart = Clock::now(); }

void RunStats::FrameEnd(double presentSeconds) {
    const Clock::time_point end = Clock::now();
    if (firstFrameMs < 0.0) firstFrameMs = MsBetween(kLaunch, end);
    const double present = presentSeconds * 1e3;
    workMs.push_back(static_cast<float>(std::max(MsBetween(frameStart, end) - present, 0.0)));
    presentMs.push_back(static_cast<float>(present));
}

double RunStats::Percentile(const std::vector<float>& values, double p) {
    if (values.empty()) return 0.0;
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    const size_t at = static_cast<size_t>(std::max(rank, 1.0)) - 1;
    return sorted[std::min(at, sorted.size() - 1)];
}

void RunStats::Print(std::FILE* out) const {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports the peak resident set in kilobytes.
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The whole process's processor time (every thread) over the run's
    // real time so far: how much of one core the run kept busy.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    const double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    const double wall = MsBetween(kLaunch, Clock::now()) / 1e3;
    std::fprintf(out, "first frame: %.1f ms\n", firstFrameMs);
    std::fprintf(out, "frames measured: %zu frames\n", workMs.size());
    std::fprintf(out, "frames not redrawn: %llu frames\n", static_cast<unsigned long long>(framesNotRedrawn));
    std::fprintf(out, "frame work p50: %.3f ms\n", FrameWorkPercentile(50.0));
    std::fprintf(out, "frame work p99: %.3f ms\n", FrameWorkPercentile(99.0));
    std::fprintf(out, "frame work max: %.3f ms\n", FrameWorkPercentile(100.0));
    std::fprintf(out, "present p50: %.3f ms\n", PresentPercentile(50.0));
    std::fprintf(out, "present p99: %.3f ms\n", PresentPercentile(99.0));
    std::fprintf(out, "peak memory: %.1f MB\n", peakMb);
    std::fprintf(out, "processor time: %.1f %% of one core\n", wall > 0.0 ? 100.0 * cpu / wall : 0.0);
}

}  // namespace app
