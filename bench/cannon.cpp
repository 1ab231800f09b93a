// The cannon while the player aims: one Update of the cannon with the preview
// shown (its 50 points, a line cast per free-flight point, the bounce off a
// wall), the same aimed straight down where the arc meets no wall, and whole
// frames of the real game scene while aiming. Also the allocations of an
// aiming Update (counted by a replaced operator new), which should be none.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "CountAllocations.h"
#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game scene with a finger down in the middle of the screen, dragged
// `dx` pixels and held until the barrel has settled.
struct AimingScene {
    eng::Engine engine;
    pegfall::CannonControllerMobile* cannon = nullptr;

    explicit AimingScene(float dx) {
        eng::Log::SetStderrEnabled(false);
        engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{540, 960}));
        pegfall::RegisterGameScene(engine.scenes);
        engine.scenes.LoadSceneNow(game::SceneNames::Game);
        engine.RunFrames(2, kFrame);
        cannon = engine.activeScene()->FindObjectOfType<pegfall::CannonControllerMobile>();
        auto& input = engine.Service<eng::Input>();
        input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchDown, 0, {270, 480}));
        engine.RunFrames(1, kFrame);
        input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchMove, 0, {270 + dx, 480}));
        engine.RunFrames(120, kFrame);
    }
};

using Clock = std::chrono::steady_clock;

// Runs `count` cannon updates and returns the microseconds one took.
double TimeUpdates(pegfall::CannonControllerMobile& cannon, int count) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) cannon.Update();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

void CannonUpdate(benchmark::State& state, float dx, const char* name) {
    AimingScene scene(dx);
    for (auto _ : state) scene.cannon->Update();
    state.counters["points"] = scene.cannon->trajectoryLine->positionCount();
    bench::Report::Figure(std::string(name) + "_update", TimeUpdates(*scene.cannon, 2000), "us");
    const long long before = bench::AllocationCount();
    for (int i = 0; i < 1000; ++i) scene.cannon->Update();
    const double allocations = static_cast<double>(bench::AllocationCount() - before) / 1000.0;
    bench::Report::Figure(std::string(name) + "_update_allocations", allocations, "allocations/update");
}

// 100 px right: 50 degrees, and the arc meets the right wall.
void BM_CannonUpdateBouncing(benchmark::State& state) { CannonUpdate(state, 100.0f, "cannon_aim_bouncing"); }

// 2 px right: 1 degree, the arc falls through the board to the floor cut.
void BM_CannonUpdateNearlyStraightDown(benchmark::State& state) {
    CannonUpdate(state, 2.0f, "cannon_aim_straight");
}

void BM_GameSceneFrameWhileAiming(benchmark::State& state) {
    AimingScene scene(100.0f);
    for (auto _ : state) scene.engine.Frame(kFrame);
    const Clock::time_point start = Clock::now();
    scene.engine.RunFrames(600, kFrame);
    bench::Report::Figure("game_scene_frame_while_aiming",
                          std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 600, "us");
}

}  // namespace

BENCHMARK(BM_CannonUpdateBouncing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CannonUpdateNearlyStraightDown)->Unit(benchmark::kMicrosecond);
// A bounded number of frames, so the match clock (two minutes) never runs out.
BENCHMARK(BM_GameSceneFrameWhileAiming)->Unit(benchmark::kMicrosecond)->Iterations(3000);
