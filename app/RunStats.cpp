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

RunStats::RunStats() { workMs.reserve(kReservedFrames); }

void RunStats::FrameBegin() { frameStart = Clock::now(); }

void RunStats::FrameEnd() {
    const Clock::time_point end = Clock::now();
    if (firstFrameMs < 0.0) firstFrameMs = MsBetween(kLaunch, end);
    workMs.push_back(static_cast<float>(MsBetween(frameStart, end)));
}

double RunStats::FrameWorkPercentile(double p) const {
    if (workMs.empty()) return 0.0;
    std::vector<float> sorted = workMs;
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
    std::fprintf(out, "first frame: %.1f ms\n", firstFrameMs);
    std::fprintf(out, "frames measured: %zu frames\n", workMs.size());
    std::fprintf(out, "frame work p50: %.3f ms\n", FrameWorkPercentile(50.0));
    std::fprintf(out, "frame work p99: %.3f ms\n", FrameWorkPercentile(99.0));
    std::fprintf(out, "frame work max: %.3f ms\n", FrameWorkPercentile(100.0));
    std::fprintf(out, "peak memory: %.1f MB\n", peakMb);
}

}  // namespace app
