// Audio costs: mixing one second of output with the voices a busy match holds
// (the music loop and a burst of pitched peg hits), advancing the same voices
// on the null device without mixing, and synthesizing the clip set.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Report.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

// The music on one source and `hits` peg-hit sources at varied pitches; every
// voice loops so the set stays the same size however long it is mixed.
struct Match {
    eng::Engine engine;
    eng::AudioEngine* audio = nullptr;

    explicit Match(int hits) {
        engine.scenes.Register("Bench", 0, [hits](eng::Scene& scene) {
            const eng::SynthClipSet& clips = eng::SynthClips::Shared();
            auto* music = scene.CreateGameObject("Music")->AddComponent<eng::AudioSource>();
            music->outputAudioMixerGroup = scene.engine().Service<eng::AudioEngine>().mixer()->FindGroup("Music");
            music->clip = clips.music;
            music->loop = true;
            music->Play();
            for (int i = 0; i < hits; ++i) {
                auto* sfx = scene.CreateGameObject("Effects")->AddComponent<eng::AudioSource>();
                sfx->outputAudioMixerGroup = scene.engine().Service<eng::AudioEngine>().mixer()->FindGroup("SFX");
                sfx->clip = clips.pegHits[static_cast<size_t>(i) % clips.pegHits.size()];
                sfx->loop = true;
                sfx->SetVolume(0.7f);
                sfx->SetPitch(0.9f + 0.2f * static_cast<float>(i) / static_cast<float>(hits));
                sfx->Play();
            }
        });
        engine.scenes.LoadSceneNow("Bench");
        audio = &engine.Service<eng::AudioEngine>();
    }
};

void BM_MixOneSecond(benchmark::State& state) {
    Match match(static_cast<int>(state.range(0)));
    std::vector<float> out(static_cast<size_t>(match.audio->sampleRate()) * 2);
    for (auto _ : state) {
        // One frame's worth at a time, as the device path mixes.
        for (size_t offset = 0; offset < out.size(); offset += 1600)
            match.audio->Render(std::span<float>(out).subspan(offset, std::min<size_t>(1600, out.size() - offset)));
        benchmark::DoNotOptimize(out.data());
    }
    const auto voices = match.audio->activeVoiceCount();
    const auto start = Clock::now();
    constexpr int kSeconds = 5;
    for (int s = 0; s < kSeconds; ++s) match.audio->Render(out);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kSeconds;
    bench::Report::Figure("audio mix, " + std::to_string(voices) + " voices, CPU per second of output", ms, "ms");
}
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(7)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_NullAdvanceFrame(benchmark::State& state) {
    Match match(8);
    for (auto _ : state) match.engine.Frame(1.0f / 60.0f);
    const auto start = Clock::now();
    constexpr int kFrames = 60000;
    for (int i = 0; i < kFrames; ++i) match.audio->EndFrame(match.engine);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kFrames;
    bench::Report::Figure("audio null device, 9 voices, advance per frame", us, "us");
}
BENCHMARK(BM_NullAdvanceFrame);

void BM_SynthesizeClipSet(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(eng::SynthClips::Build());
    const auto start = Clock::now();
    benchmark::DoNotOptimize(eng::SynthClips::Build());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bench::Report::Figure("synthesizing every clip at 44.1 kHz", ms, "ms");
}
BENCHMARK(BM_SynthesizeClipSet)->Unit(benchmark::kMillisecond);

// What the first scene waits for: the set with its music loops still being
// made on their own threads (the time until they are ready is printed apart).
void BM_SynthesizeClipSetDeferred(benchmark::State& state) {
    for (auto _ : state) {
        const eng::SynthClipSet set = eng::SynthClips::BuildDeferred();
        benchmark::DoNotOptimize(set.music->data().data());
    }
    const auto start = Clock::now();
    const eng::SynthClipSet set = eng::SynthClips::BuildDeferred();
    const double usable = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (const eng::AudioClipPtr& clip : set.All()) benchmark::DoNotOptimize(clip->data().data());
    const double ready = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bench::Report::Figure("sound set usable, music deferred", usable, "ms");
    bench::Report::Figure("sound set with its music ready", ready, "ms");
}
BENCHMARK(BM_SynthesizeClipSetDeferred)->Unit(benchmark::kMillisecond);

}  // namespace
