// The match's own frame costs: the building of the whole game scene (what a
// match start costs before its first frame), the clock's Update while it
// counts (the label is formatted again only when its whole seconds change),
// and the match object's work for one counted peg (the progress text and the
// slider's tween).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct GameSceneEngine {
    eng::Engine engine;

    GameSceneEngine() {
        eng::Log::SetStderrEnabled(false);
        engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{540, 960}));
        pegfall::RegisterGameScene(engine.scenes);
    }
    void Load() { engine.scenes.LoadSceneNow(game::SceneNames::Game); }
};

void BM_GameSceneBuild(benchmark::State& state) {
    GameSceneEngine scene;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Load();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    bench::Report::Figure("game_scene_build", seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
}
BENCHMARK(BM_GameSceneBuild)->Unit(benchmark::kMillisecond);

void BM_ClockUpdate(benchmark::State& state) {
    GameSceneEngine scene;
    scene.Load();
    scene.engine.RunFrames(2, kFrame);
    pegfall::timereffect& clock = *pegfall::timereffect::instance(scene.engine);
    clock.timerIsRunning = false;
    clock.timeRemaining = 100.0f;
    double seconds = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        // A running clock from 100 s down to 40 s: the warning at a minute
        // and one label change a second are inside every pass.
        clock.timeRemaining = 100.0f;
        clock.shown60 = false;
        clock.colorchanged1 = false;
        clock.timerIsRunning = true;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3600; ++i) clock.Update();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += 3600;
        clock.timerIsRunning = false;
        // The banners' tweens started by the warnings run out here.
        scene.engine.RunFrames(180, kFrame);
    }
    bench::Report::Figure("clock_update", seconds * 1e9 / static_cast<double>(frames), "ns");
}
BENCHMARK(BM_ClockUpdate)->Unit(benchmark::kMillisecond);

void BM_PegCounted(benchmark::State& state) {
    GameSceneEngine scene;
    scene.Load();
    scene.engine.RunFrames(2, kFrame);
    pegfall::GameManager& match = *pegfall::GameManager::Instance(scene.engine);
    double seconds = 0.0;
    long long pegs = 0;
    for (auto _ : state) {
        match.pegsHit = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) match.OnPegHit();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pegs += 50;
        scene.engine.RunFrames(1, kFrame);
    }
    bench::Report::Figure("peg_counted", seconds * 1e9 / static_cast<double>(pegs), "ns");
}
BENCHMARK(BM_PegCounted)->Unit(benchmark::kMicrosecond);

}  // namespace
