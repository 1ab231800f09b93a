#pragma once
// A real engine with one registered scene built by the test, loaded at once.
// Its stored settings live in a temporary folder of its own, so no test reads
// or writes the user's real settings.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/storage/StoredSettings.h"
#include "support/TempFolder.h"

namespace testing_support {

constexpr float kFrame = 1.0f / 60.0f;

struct TestEngine {
    // Declared before the engine, so the engine's last save lands before the
    // folder is removed.
    TempFolder dataFolder;
    eng::Engine engine;

    TestEngine() { eng::StoredSettings::Install(engine, dataFolder.path); }
    eng::StoredSettings& settings() { return eng::StoredSettings::Of(engine); }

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
