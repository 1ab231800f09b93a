#pragma once
// The figures of one run of `pegfall play --stats`: the time from launch to
// the first presented frame, the work time of each frame (the engine's frame
// with its drawing and present, without the frame limiter's wait), and the
// peak resident memory. Printed at the end as `name: value unit` lines.

#include <chrono>
#include <cstdio>
#include <vector>

namespace app {

class RunStats {
public:
    RunStats();
    void FrameBegin();
    // Ends the frame begun last; the first one also marks the first presented frame.
    void FrameEnd();
    void Print(std::FILE* out) const;

    // The p-th percentile (0 to 100) of the frame work times in ms, nearest rank.
    double FrameWorkPercentile(double p) const;
    double FirstFrameMs() const { return firstFrameMs; }

private:
    std::chrono::steady_clock::time_point frameStart{};
    std::vector<float> workMs;
    double firstFrameMs = -1.0;
};

}  // namespace app
