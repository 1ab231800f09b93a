#pragma once
// The window loop's clock: measures the real time between frames (the delta
// the engine is given, so game code never reads the wall clock itself) and,
// when a frame rate is asked for, sleeps out the rest of each frame's slot.
//
// Slots follow a fixed schedule rather than "now + interval", so small
// oversleeps do not add up: 60 frames a second means 60 frames in each
// second. A loop that falls more than a slot behind starts a new schedule
// instead of rushing frames to catch up.

#include <cstdint>

namespace eng {

// The slot length in seconds for a target frame rate (Time::targetFrameRate;
// -1 means as fast as the display allows). Without vsync, or when the display
// rate is unknown, the slots set the pace: the target's, or the display's
// (60 Hz when the system does not say). With vsync and a known display rate
// not above the target, presenting already holds the loop to the display;
// the slots are then a little shorter than the display's frame, so they
// never hold a frame back and only stop a busy loop where vsync does not
// block.
double FrameInterval(int targetFrameRate, bool vsync, int refreshRate);

class FramePacer {
public:
    FramePacer();

    // Waits until the next slot begins (when interval > 0), then returns the
    // seconds of real time since the previous call (since construction for
    // the first), at most maximumFrameTime.
    float NextFrame(double interval);

    // A stall (the window being dragged, a debugger break) counts as at most
    // this long, so the game does not leap ahead by seconds in one frame.
    double maximumFrameTime = 1.0 / 3.0;

    // How long before its slot a frame may begin: the sleep before it wakes
    // this early rather than late, and the loop never spins on the clock.
    static constexpr double kWakeMargin = 0.0003;

private:
    double Now() const;

    uint64_t frequency_ = 1;
    uint64_t start_ = 0;
    double last_ = 0.0;
    double deadline_ = 0.0;
};

}  // namespace eng
