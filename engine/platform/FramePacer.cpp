#include "engine/platform/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace eng {

double FrameInterval(int targetFrameRate, bool vsync, int refreshRate) {
    const double display = 1.0 / (refreshRate > 0 ? refreshRate : 60);
    const bool displayPaces = vsync && refreshRate > 0;
    if (targetFrameRate > 0) {
        const double wanted = 1.0 / targetFrameRate;
        if (displayPaces && wanted <= display * 1.05) return display * 0.9;
        return wanted;
    }
    return displayPaces ? display * 0.9 : display;
}

FramePacer::FramePacer()
    : frequency_(std::max<uint64_t>(SDL_GetPerformanceFrequency(), 1)), start_(SDL_GetPerformanceCounter()) {}

double FramePacer::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(frequency_);
}

float FramePacer::NextFrame(double interval) {
    double now = Now();
    if (interval > 0.0) {
        deadline_ += interval;
        // Too far behind: begin a new schedule from now.
        if (now > deadline_ + interval) deadline_ = now;
        // One sleep to shortly before the slot begins, no spinning: the
        // margin covers the sleep's usual overshoot, and a frame that begins
        // that much early still keeps the schedule.
        const double wait = deadline_ - now - kWakeMargin;
        if (wait > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            now = Now();
        }
    } else {
        deadline_ = now;
    }
    const double delta = std::min(now - last_, maximumFrameTime);
    last_ = now;
    return static_cast<float>(delta);
}

}  // namespace eng
