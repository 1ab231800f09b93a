#pragma once
// The figures of one run of `pegfall play --stats`: the time from launch to
// the first presented frame, the work time of each frame (the engine's frame
// with its drawing, without the present, which with vsync is mostly the wait
// for the display, and without the frame limiter's wait), the present's own
// time, the peak resident memory and the processor time the process used
// over the run (as a share of one core). Printed at the end as `name: value unit` lines.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace app {

class RunStats {
public:
    RunStats();
    void FrameBegin();
    // Ends the frame begun last, of which presentSeconds went to the present;
    // the first one also marks the first presented frame.
    void FrameEnd(double presentSeconds = 0.0);
    void Print(std::FILE* out) const;

    // The p-th percentile (0 to 100) of the frame work times in ms, nearest rank.
    double FrameWorkPercentile(double p) const { return Percentile(workMs, p); }
    double PresentPercentile(double p) const { return Percentile(presentMs, p); }
    double FirstFrameMs() const { return firstFrameMs; }

    // Frames that showed the same picture as the one before and so were not
    // drawn again (the renderer's count).
    uint64_t framesNotRedrawn = 0;

private:
    std::chrono::steady_clock::time_point frameStart{};
    static double Percentile(const std::vector<float>& values, double p);

    std::vector<float> workMs;
    std::vector<float> presentMs;
    double firstFrameMs = -1.0;
};

}  // namespace app
