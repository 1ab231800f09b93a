// Input costs: one frame's input step with five fingers moving, its heap
// allocations in steady frames (counted by a replaced operator new), and
// reading and writing the input script of a two-minute match.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "CountAllocations.h"
#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace {

using Clock = std::chrono::steady_clock;
using eng::InputEvent;
using eng::InputEventType;

constexpr int kFingers = 5;

// Feeds one frame of five moving fingers, with one of them lifted and put
// down again every 30 frames, and the mouse following finger 0.
void FeedFrame(eng::Input& input, int frame) {
    for (int f = 0; f < kFingers; ++f) {
        const eng::Vec2 p{100.0f + f * 50.0f + static_cast<float>(frame % 100), 400.0f};
        if (frame % 30 == f) {
            input.Feed(InputEvent::Touch(InputEventType::TouchUp, f, p));
        } else if (frame % 30 == f + 2) {
            input.Feed(InputEvent::Touch(InputEventType::TouchDown, f, p));
        } else if (frame % 30 != f + 1) {
            input.Feed(InputEvent::Touch(InputEventType::TouchMove, f, p));
        }
    }
    input.Feed(InputEvent::MouseMoveTo({static_cast<float>(frame % 540), 300.0f}));
}

struct InputRig {
    eng::Engine engine;
    eng::Input& input = engine.Service<eng::Input>();
    int frame = 0;
    InputRig() {
        for (int f = 0; f < kFingers; ++f) input.Feed(InputEvent::Touch(InputEventType::TouchDown, f, {0, 0}));
        // A minute of frames first, so every list has reached its size.
        for (; frame < 3600; ++frame) Step();
    }
    void Step() {
        FeedFrame(input, frame);
        input.BeginFrame(engine);
    }
};

void BM_InputFrame(benchmark::State& state) {
    InputRig rig;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rig.Step();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++rig.frame;
        benchmark::DoNotOptimize(rig.input.touches().data());
    }
    bench::Report::Figure("input_frame_5_fingers", seconds * 1e9 / static_cast<double>(state.iterations()), "ns/frame");
}
BENCHMARK(BM_InputFrame);

void BM_InputSteadyAllocations(benchmark::State& state) {
    InputRig rig;
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        for (int i = 0; i < 600; ++i, ++rig.frame) rig.Step();
        allocations += bench::AllocationCount() - before;
        frames += 600;
    }
    bench::Report::Figure("input_steady_frame_allocations", static_cast<double>(allocations) / static_cast<double>(frames),
                          "allocs/frame");
}
BENCHMARK(BM_InputSteadyAllocations);

// Two minutes at 60 frames a second: a drag-and-release shot every two
// seconds, the other frames empty, as a match's replay looks.
eng::InputScript MatchReplay() {
    eng::InputScript script;
    for (int frame = 0; frame < 7200; ++frame) {
        eng::ScriptFrame f{1.0f / 60.0f + static_cast<float>(frame % 3) * 1e-4f, {}};
        const int phase = frame % 120;
        const eng::Vec2 p{270.0f + static_cast<float>(phase) * 1.5f, 700.0f};
        if (phase == 0) f.events.push_back(InputEvent::Touch(InputEventType::TouchDown, 0, p));
        else if (phase < 40) f.events.push_back(InputEvent::Touch(InputEventType::TouchMove, 0, p));
        else if (phase == 40) f.events.push_back(InputEvent::Touch(InputEventType::TouchUp, 0, p));
        script.frames.push_back(std::move(f));
    }
    return script;
}

void BM_ReadMatchReplay(benchmark::State& state) {
    const std::string text = eng::WriteInputScript(MatchReplay());
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto read = eng::ParseInputScript(text);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(read.script.frames.data());
    }
    bench::Report::Figure("input_script_read_2min_match", seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
    bench::Report::Figure("input_script_2min_match_size", static_cast<double>(text.size()) / 1024.0, "KiB");
}
BENCHMARK(BM_ReadMatchReplay)->Unit(benchmark::kMillisecond);

void BM_WriteMatchReplay(benchmark::State& state) {
    const eng::InputScript script = MatchReplay();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string text = eng::WriteInputScript(script);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(text.data());
    }
    bench::Report::Figure("input_script_write_2min_match", seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
}
BENCHMARK(BM_WriteMatchReplay)->Unit(benchmark::kMillisecond);

}  // namespace
