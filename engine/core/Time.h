#pragma once
// The frame clocks. Game time is scaled by timeScale (which the game never
// changes, so it stays 1); real time is not. Both advance only by the frame
// delta the engine is given (measured in the window, fixed or recorded
// headless): game code never reads the wall clock.

#include <cstdint>

namespace eng {

struct Time {
    // Seconds of game time since the previous frame.
    float deltaTime = 0.0f;
    // Seconds of real time since the previous frame.
    float unscaledDeltaTime = 0.0f;
    // Game time since start-up.
    double time = 0.0;
    // Real time since start-up.
    double unscaledTime = 0.0;
    float timeScale = 1.0f;
    // The fixed physics step and the most physics time one frame may run.
    float fixedDeltaTime = 1.0f / 60.0f;
    float maximumPhysicsPerFrame = 0.2f;
    // Physics time owed, carried from frame to frame.
    double physicsAccumulator = 0.0;
    uint64_t frameCount = 0;
    // Whether the application has the input focus.
    bool focused = true;
    // Frames per second the window loop aims for; -1 means as fast as the display allows.
    int targetFrameRate = -1;

    void Advance(float realDelta) {
        unscaledDeltaTime = realDelta;
        deltaTime = realDelta * timeScale;
        unscaledTime += realDelta;
        time += deltaTime;
        ++frameCount;
    }
};

}  // namespace eng
