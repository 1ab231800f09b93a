// Cost of one drawn frame of a busy board: building the draw list from 150
// sprites, 20 world texts, one 50-point polyline and two particle effects, and
// submitting it, with the null backend and the offscreen software backend
// side by side. SDL's software renderer draws as each command is submitted,
// so the offscreen figure includes rasterising 540 x 960 pixels on the CPU,
// the work a GPU does for a hardware window.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/OffscreenRenderBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlTextCache.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace {

using namespace eng;

constexpr float kFrame = 1.0f / 60.0f;

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The board: pegs, buckets, a ball, labels, the aim preview and two bursts.
struct Board {
    explicit Board(bool offscreen) {
        engine.scenes.Register("Board", 0, [](Scene&) {});
        engine.scenes.LoadSceneNow("Board");
        Scene& scene = *engine.activeScene();
        Renderer& renderer = engine.Service<Renderer>();
        if (offscreen) renderer.SetBackend(std::make_unique<OffscreenRenderBackend>(540, 960));
        ArtLibrary& art = renderer.art();

        GameObject* camera = scene.CreateGameObject("Main Camera");
        camera->tag = Camera::kMainCameraTag;
        camera->transform.SetPosition({0, 0, -10});
        camera->AddComponent<Camera>();

        const std::string_view pictures[] = {art::kCircle, art::kRing, art::kBall, art::kRoundedRect, art::kGlow};
        for (int i = 0; i < 150; ++i) {
            GameObject* peg = scene.CreateGameObject("Peg");
            peg->transform.SetPosition({-2.5f + 0.36f * static_cast<float>(i % 15), 3.5f - 0.7f * static_cast<float>(i / 15), 0});
            auto* sprite = peg->AddComponent<SpriteRenderer>();
            sprite->SetSprite(art, pictures[i % 5], {0.3f, 0.3f});
            sprite->color = i % 3 ? Color(0, 0, 1, 1) : Color(0, 1, 0, 1);
            sprite->sortingOrder = i % 4;
        }
        for (int i = 0; i < 20; ++i) {
            GameObject* label = scene.CreateGameObject("Label");
            label->transform.SetPosition({-2.5f + 0.55f * static_cast<float>(i % 10), -4.0f + 0.5f * static_cast<float>(i / 10), 0});
            auto* text = label->AddComponent<WorldText>();
            text->text = std::to_string(i + 1);
            text->text.insert(0, 1, 'x');
            text->fontSize = 0.3f;
            text->sortingOrder = 5;
        }
        auto* line = scene.CreateGameObject("Trajectory")->AddComponent<LineRenderer>();
        line->SetPositionCount(50);
        for (int i = 0; i < 50; ++i) {
            const float t = 0.05f * static_cast<float>(i);
            line->SetPosition(i, {1.5f * t, 4.0f - 3.0f * t - 2.5f * t * t, 0});
        }
        for (int i = 0; i < 2; ++i) {
            GameObject* burst = scene.CreateGameObject("Burst");
            burst->transform.SetPosition({-1.0f + 2.0f * static_cast<float>(i), 0, 0});
            auto* effect = burst->AddComponent<ParticleSystem>();
            effect->loop = true;
            effect->duration = 0.5f;
            effect->bursts = {{0.0f, 20}};
            effect->startLifetime = {0.8f, 0.8f};
            effects.push_back(effect);
        }
        // Fill the particle effects and the text cache before measuring.
        for (int i = 0; i < 60; ++i) Step();
    }

    // Moves the particles on (not part of a frame's drawing cost).
    void Step() {
        for (ParticleSystem* effect : effects) effect->Simulate(kFrame);
        Renderer& renderer = engine.Service<Renderer>();
        renderer.BuildDrawList();
        renderer.Submit();
        Flush();
    }
    void Flush() {
        if (auto* offscreen = dynamic_cast<OffscreenRenderBackend*>(&engine.Service<Renderer>().backend())) offscreen->surface();
    }

    Engine engine;
    std::vector<ParticleSystem*> effects;
};

// Times `body` in thread CPU seconds over the benchmark's iterations.
template <typename Body>
void Measure(benchmark::State& state, Board& board, const std::string& figure, Body body) {
    double cpu = 0.0;
    for (auto _ : state) {
        for (ParticleSystem* effect : board.effects) effect->Simulate(kFrame);
        const double start = ThreadSeconds();
        body();
        cpu += ThreadSeconds() - start;
        board.Flush();
    }
    const double perFrame = cpu / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perFrame * 1e3;
    bench::Report::Figure(figure, perFrame * 1e3, "ms");
}

void BM_BuildNull(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    Board board(false);
    Renderer& renderer = board.engine.Service<Renderer>();
    Measure(state, board, "render.build_and_submit_null", [&] {
        renderer.BuildDrawList();
        renderer.Submit();
    });
    bench::Report::Figure("render.draw_items", static_cast<double>(renderer.drawList().size()), "items");
}

void BM_BuildSubmitOffscreen(benchmark::State& state) {
    Board board(true);
    Renderer& renderer = board.engine.Service<Renderer>();
    // Building and handing the commands to SDL; SDL rasterises them later.
    Measure(state, board, "render.build_and_submit_offscreen", [&] {
        renderer.BuildDrawList();
        renderer.Submit();
    });
}

void BM_BuildOnly(benchmark::State& state) {
    Board board(true);
    Renderer& renderer = board.engine.Service<Renderer>();
    Measure(state, board, "render.build_only", [&] { renderer.BuildDrawList(); });
}

// A label whose text changes (the clock, the score): laying out and drawing
// a new string into its texture, the cost a text cache miss adds to a frame.
void BM_NewLabelText(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    double cpu = 0.0;
    {
        SdlTextCache cache(sdl, FontFiles{});
        TextCommand command;
        command.fontSize = 48.0f;
        int value = 0;
        for (auto _ : state) {
            const std::string text = std::to_string(100000 + value++);
            const double start = ThreadSeconds();
            benchmark::DoNotOptimize(cache.Get(text, command).texture);
            cpu += ThreadSeconds() - start;
            cache.NextFrame();
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    bench::Report::Figure("render.new_label_text_48px", cpu / static_cast<double>(state.iterations()) * 1e3, "ms");
}

BENCHMARK(BM_BuildOnly);
BENCHMARK(BM_BuildNull);
BENCHMARK(BM_BuildSubmitOffscreen);
BENCHMARK(BM_NewLabelText);

}  // namespace
