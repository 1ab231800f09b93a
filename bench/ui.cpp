// UI costs: emitting a summary-sized canvas (60 images, 20 labels, groups,
// a button and a slider) into the draw list, the hit test of one pointer,
// an event-system frame with a finger dragging a slider, and the heap
// allocations of steady frames (counted by a replaced operator new).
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
#include "engine/core/GameObject.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRender.h"

namespace {

using namespace eng;
using Clock = std::chrono::steady_clock;

// Reads the clock when called, so a benchmark calls it straight after its loop, and whatever runs
// before the call counts towards the figure.
double Micros(Clock::time_point since) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

// The constructor builds the canvas and runs its first frames, so each benchmark gets a ready
// scene of its own. `events` and `slider` point at components of the scene inside `engine`, so
// they hold only while that scene stays loaded.
struct UiScene {
    Engine engine;
    EventSystem* events = nullptr;
    Slider* slider = nullptr;

    UiScene() {
        engine.Service<Renderer>().SetBackend(std::make_unique<NullRenderBackend>(Vec2{1080, 1920}));
        // The scene's builder is empty: loading it only provides an active scene, and everything
        // in it is added by hand below.
        engine.scenes.Register("Bench", 0, [](Scene&) {});
        engine.scenes.LoadSceneNow("Bench");
        Scene& scene = *engine.activeScene();
        GameObject* root = scene.CreateGameObject("Canvas");
        root->AddComponent<Canvas>();
        events = scene.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
        auto element = [&](const std::string& name, GameObject* parent, Vec2 size, Vec2 at) {
            GameObject* o = scene.CreateGameObject(name, &parent->transform);
            auto* rt = o->AddComponent<RectTransform>();
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition(at);
            return o;
        };
        // Three panels with groups, each with 20 images and a label on most.
        for (int p = 0; p < 3; ++p) {
            // The panels stand at y = -600, 0 and 600; at 500 high, that leaves 100 between
            // neighbours.
            GameObject* panel = element("Panel", root, {900, 500}, {0, -600.0f + 600.0f * p});
            panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
            panel->AddComponent<UiImage>();
            // Nineteen items and the panel's own image make 20 images a panel. Items are 80 wide
            // but 42 apart, from x = -400 to 356, so neighbours overlap.
            for (int i = 0; i < 19; ++i) {
                GameObject* item = element("Item", panel, {80, 80}, {-400.0f + 42.0f * i, 0});
                item->AddComponent<UiImage>()->color = Color{0.5f, 0.7f, 1.0f, 1.0f};
                // Items 0 to 6 get a label, which makes 21 over the three panels.
                if (i < 7) {
                    GameObject* label = element("Label", item, {80, 40}, {0, -60});
                    label->AddComponent<Text>()->text = "12,345";
                }
            }
        }
        GameObject* buttonObject = element("Submit", root, {400, 140}, {0, -850});
        buttonObject->AddComponent<UiImage>();
        buttonObject->AddComponent<Button>()->onClick.AddListener([] {});
        GameObject* sliderObject = element("Progress", root, {800, 40}, {0, 850});
        sliderObject->AddComponent<UiImage>();
        GameObject* fill = element("Fill", sliderObject, {0, 0}, {0, 0});
        fill->AddComponent<UiImage>();
        slider = sliderObject->AddComponent<Slider>();
        slider->fillRect = fill->GetComponent<RectTransform>();
        // Run here, before a benchmark starts its clock, so what the first frames do only once
        // stays out of the figures.
        engine.RunFrames(2, 1.0f / 60.0f);
    }
};

void BM_UiDrawCanvas(benchmark::State& state) {
    UiScene ui;
    DrawList list;
    const auto start = Clock::now();
    for (auto _ : state) {
        // Emptied each time, so the size read after the loop, which goes into the figure's name,
        // is that of one canvas.
        list.Clear();
        DrawUi(ui.engine, list);
        benchmark::DoNotOptimize(list.size());
    }
    bench::Report::Figure("ui_draw_summary_canvas_" + std::to_string(list.size()) + "_commands",
                          Micros(start) / static_cast<double>(state.iterations()), "us/frame");
}

void BM_UiHitTest(benchmark::State& state) {
    UiScene ui;
    int i = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        // The steps 37 and 53 share no factor with 1080 and 1920, so the points spread over the
        // whole screen and repeat only after 17280 tests; i = 30 gives (30, 1590).
        const Vec2 p{static_cast<float>((i * 37) % 1080), static_cast<float>((i * 53) % 1920)};
        benchmark::DoNotOptimize(ui.events->IsPointerOverUI(p));
        ++i;
    }
    bench::Report::Figure("ui_hit_test_summary_canvas", Micros(start) / static_cast<double>(state.iterations()),
                          "us");
}

// A finger pressing the slider and dragging it back and forth, with the
// canvas drawn each frame.
void BM_UiDragFrame(benchmark::State& state) {
    UiScene ui;
    DrawList list;
    // The height 1810 is 960 + 850: the slider's offset from the middle of the 1920-high screen.
    ui.events->Feed({1, {540, 1810}, true, false, false});
    // The press gets an engine frame to itself before the first move is fed.
    ui.engine.Frame(1.0f / 60.0f);
    int i = 0;
    auto frame = [&] {
        // x climbs by 13 from 200 and wraps below 900: i = 53 gives 889, i = 54 gives 202. That
        // stays within the 800-wide slider, 140 to 940 on screen.
        ui.events->Feed({1, {static_cast<float>(200 + (i * 13) % 700), 1810}, false, false, false});
        // Called directly instead of through a whole engine frame, so only events and drawing are
        // timed.
        ui.events->Process();
        list.Clear();
        DrawUi(ui.engine, list);
        ++i;
    };
    // More than one full sweep of the slider, so buffers that grow on first use have grown before
    // allocations are counted.
    for (int warm = 0; warm < 100; ++warm) frame();
    const long long before = bench::AllocationCount();
    long long frames = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    // Read before the reports below, whose own strings could allocate and be counted.
    const long long allocations = bench::AllocationCount() - before;
    bench::Report::Figure("ui_drag_frame_events_and_draw", Micros(start) / static_cast<double>(frames), "us/frame");
    // Divided as doubles, so a rare allocation still shows: 5 in 1000 frames gives 0.005.
    bench::Report::Figure("ui_steady_frame_allocations", static_cast<double>(allocations) / static_cast<double>(frames),
                          "per frame");
    benchmark::DoNotOptimize(ui.slider->value());
}

}  // namespace

BENCHMARK(BM_UiDrawCanvas)->Unit(benchmark::kMicrosecond);
// The unit applies to the library's own output; the figure reported above stays in microseconds.
BENCHMARK(BM_UiHitTest)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_UiDragFrame)->Unit(benchmark::kMicrosecond);
