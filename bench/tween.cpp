// Tween runner costs: a frame of 10,000 concurrent tweens, heap allocations in
// steady frames (counted by a replaced operator new), and the cost of making
// and killing a tween.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "CountAllocations.h"
#include "Report.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// 10,000 tweens of every value kind, eases and loop modes, with loop
// callbacks, as a busy scene would hold; endless so the set stays steady.
struct Crowd {
    explicit Crowd(eng::TweenRunner& runner) : floats(kTweens), vectors(kTweens) {
        for (int i = 0; i < kTweens; ++i) {
            const auto ease = static_cast<eng::Ease>(i % (static_cast<int>(eng::Ease::InOutBounce) + 1));
            const float duration = 0.25f + 0.001f * static_cast<float>(i % 500);
            const auto loop = i % 2 ? eng::LoopType::Yoyo : eng::LoopType::Restart;
            if (i % 3 == 0) {
                eng::Vec3* v = &vectors[i];
                runner.To<eng::Vec3>([v] { return *v; }, [v](eng::Vec3 x) { *v = x; }, eng::Vec3{1, 2, 3}, duration)
                    .SetEase(ease)
                    .SetLoops(-1, loop);
            } else {
                float* f = &floats[i];
                runner.To<float>([f] { return *f; }, [f](float x) { *f = x; }, 1.0f, duration)
                    .SetEase(ease)
                    .SetLoops(-1, loop)
                    .OnStepComplete([this] { ++loopsDone; });
            }
        }
        // The first frames start every tween (reading the start values).
        for (int i = 0; i < 10; ++i) runner.Update(kFrame, kFrame);
    }
    std::vector<float> floats;
    std::vector<eng::Vec3> vectors;
    long long loopsDone = 0;
};

void BM_Update10kTweens(benchmark::State& state) {
    eng::TweenRunner runner;
    Crowd crowd(runner);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        runner.Update(kFrame, kFrame);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(crowd.floats.data());
    }
    bench::Report::Figure("tween_update_10k", seconds * 1e3 / static_cast<double>(state.iterations()), "ms/frame");
}
BENCHMARK(BM_Update10kTweens)->Unit(benchmark::kMillisecond);

void BM_SteadyFrameAllocations(benchmark::State& state) {
    eng::TweenRunner runner;
    Crowd crowd(runner);
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        runner.Update(kFrame, kFrame);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    bench::Report::Figure("tween_steady_frame_allocations", static_cast<double>(allocations) / frames, "allocs/frame");
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMillisecond);

// Making a tween with options and killing it, with 10,000 others alive.
void BM_CreateAndKill(benchmark::State& state) {
    eng::TweenRunner runner;
    Crowd crowd(runner);
    float value = 0.0f;
    float* f = &value;
    // One warm round so the free list and the release list have their room.
    runner.To<float>([f] { return *f; }, [f](float x) { *f = x; }, 1.0f, 1.0f).Kill();
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        eng::TweenHandle tween = runner.To<float>([f] { return *f; }, [f](float x) { *f = x; }, 1.0f, 0.5f)
                                     .SetEase(eng::Ease::OutBack)
                                     .SetDelay(0.1f)
                                     .SetTarget(f);
        tween.Kill();
    }
    const long long allocations = bench::AllocationCount() - before;
    bench::Report::Figure("tween_create_kill_allocations", static_cast<double>(allocations) / state.iterations(),
                          "allocs/op");
}
BENCHMARK(BM_CreateAndKill);

// The same pair timed on its own clock for the report.
void BM_CreateAndKillTimed(benchmark::State& state) {
    eng::TweenRunner runner;
    Crowd crowd(runner);
    float value = 0.0f;
    float* f = &value;
    const auto start = Clock::now();
    for (auto _ : state) {
        runner.To<float>([f] { return *f; }, [f](float x) { *f = x; }, 1.0f, 0.5f).SetTarget(f).Kill();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bench::Report::Figure("tween_create_kill", seconds * 1e6 / static_cast<double>(state.iterations()), "us");
}
BENCHMARK(BM_CreateAndKillTimed);

// A sequence (two tweens, a callback) built, played to its end and released.
void BM_SequenceLifetime(benchmark::State& state) {
    eng::TweenRunner runner;
    float a = 0.0f;
    float b = 0.0f;
    int calls = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        eng::Sequence seq = runner.CreateSequence();
        seq.Append(runner.To<float>([&a] { return a; }, [&a](float x) { a = x; }, 1.0f, 0.1f))
            .Join(runner.To<float>([&b] { return b; }, [&b](float x) { b = x; }, 1.0f, 0.1f))
            .AppendCallback([&calls] { ++calls; });
        for (int i = 0; i < 8; ++i) runner.Update(kFrame, kFrame);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bench::Report::Figure("tween_sequence_build_play_8_frames", seconds * 1e6 / static_cast<double>(state.iterations()),
                          "us");
}
BENCHMARK(BM_SequenceLifetime);

// A frame of one endless tween whose loop is near zero long (1e-30 s, as a
// board once asked for) against one of a second: the runner walks a bounded
// number of loops a frame, so the short one costs a bounded multiple.
void BM_NearZeroLoopAgainstASecond(benchmark::State& state) {
    eng::TweenRunner runner;
    float shortValue = 0.0f;
    float longValue = 0.0f;
    long long loops = 0;
    runner.To<float>([&] { return shortValue; }, [&](float v) { shortValue = v; }, 1.0f, 1e-30f)
        .SetLoops(-1, eng::LoopType::Yoyo)
        .OnStepComplete([&] { ++loops; });
    eng::TweenRunner reference;
    reference.To<float>([&] { return longValue; }, [&](float v) { longValue = v; }, 1.0f, 1.0f)
        .SetLoops(-1, eng::LoopType::Yoyo)
        .OnStepComplete([&] { ++loops; });
    Clock::duration shortTime{};
    Clock::duration longTime{};
    for (auto _ : state) {
        auto begun = Clock::now();
        runner.Update(kFrame, kFrame);
        shortTime += Clock::now() - begun;
        begun = Clock::now();
        reference.Update(kFrame, kFrame);
        longTime += Clock::now() - begun;
    }
    benchmark::DoNotOptimize(loops);
    const double iterations = static_cast<double>(state.iterations());
    bench::Report::Figure("tween_near_zero_loop_frame",
                          std::chrono::duration<double, std::micro>(shortTime).count() / iterations, "us/frame");
    bench::Report::Figure("tween_near_zero_loop_over_one_second_loop",
                          std::chrono::duration<double>(shortTime).count() / std::chrono::duration<double>(longTime).count(),
                          "x");
}
BENCHMARK(BM_NearZeroLoopAgainstASecond);

}  // namespace
