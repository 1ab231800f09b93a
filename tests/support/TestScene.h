#pragma once
// A real engine with one registered scene built by the test, loaded at once.

#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace testing_support {

constexpr float kFrame = 1.0f / 60.0f;

struct TestEngine {
    eng::Engine engine;

    // Registers `builder` as scene "Test" (build index 0) and loads it now.
    eng::Scene& Load(std::function<void(eng::Scene&)> builder, std::string name = "Test", int index = 0) {
        engine.scenes.Register(name, index, std::move(builder));
        engine.scenes.LoadSceneNow(name);
        return *engine.activeScene();
    }
    eng::Scene& scene() { return *engine.activeScene(); }
    void Frames(int count, float dt = kFrame) { engine.RunFrames(count, dt); }
    // Runs frames for `seconds` of game time.
    void Seconds(float seconds, float dt = kFrame) {
        const int count = static_cast<int>(seconds / dt + 0.5f);
        engine.RunFrames(count, dt);
    }
};

}  // namespace testing_support
