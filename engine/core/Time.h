#pragma once
// The frame clocks. Game time is scaled by timeScale (which the game never
// changes, so it stays 1); real time is not. Both advance only by the frame
// delta the engine is given (measured in the window, fixed or recorded
// headless): game code never reads the wall clock. While paused, game time
// stands still (deltaTime is 0) and real time goes on.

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
    // Whether this frame is paused: a frame is paused or running as a whole.
    bool paused = false;

    // Real time: runs every frame.
    void AdvanceReal(float realDelta) {
        unscaledDeltaTime = realDelta;
        unscaledTime += realDelta;
        ++frameCount;
    }
    // Game time: stands still in a paused frame.
    void AdvanceGame(float realDelta) {
        deltaTime = paused ? 0.0f : realDelta * timeScale;
        time += deltaTime;
    }
    void Advance(float realDelta) {
        AdvanceReal(realDelta);
        AdvanceGame(realDelta);
    }
};

}  // namespace eng
