// The board's costs: reading every authored board file (what each game scene
// build pays), parsing the largest board's text alone, and placing a board
// (its pegs, obstacles and elements) in a scene, with the old one replaced.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/BoardFile.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/LevelLayoutManager.h"

namespace {

// Step given to RunFrames in BM_PlaceBoard, where one frame clears away the replaced board outside
// the timed stretch.
constexpr float kFrame = 1.0f / 60.0f;

// Returns seconds from a monotonic clock, so a change of the system time can't skew a figure.
// Callers scale the sum themselves: 1e3 for ms, 1e6 for us.
double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadAllBoards(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The loaded templates are a temporary that dies at the end of this statement, so the
        // figure includes freeing them as well as reading the files.
        benchmark::DoNotOptimize(pegfall::LoadBoardTemplates(pegfall::DefaultBoardFolder()));
        seconds += Since(start);
    }
    bench::Report::Figure("board_read_all_files", seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
}
BENCHMARK(BM_ReadAllBoards)->Unit(benchmark::kMillisecond);

// Picks the largest file by bytes of text, not by what it places; on a tie the first one met
// stays. The files are read before the loop, so disk access is not in the figure.
void BM_ParseLargestBoard(benchmark::State& state) {
    std::string largest;
    for (const auto& entry : std::filesystem::directory_iterator(pegfall::DefaultBoardFolder())) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().size() > largest.size()) largest = text.str();
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pegfall::ParseBoard(largest, "largest.json"));
        seconds += Since(start);
    }
    bench::Report::Figure("board_parse_largest", seconds * 1e6 / static_cast<double>(state.iterations()), "us");
    // Reported beside the parse time so that a slower parse can be told from a board that grew;
    // 2048 bytes of text gives 2.0.
    bench::Report::Figure("board_largest_file", static_cast<double>(largest.size()) / 1024.0, "KiB");
}
BENCHMARK(BM_ParseLargestBoard)->Unit(benchmark::kMicrosecond);

void BM_PlaceBoard(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    eng::Engine engine;
    // Runs as the scene is built, so reading the board files is paid before the loop and stays out
    // of the placing figure.
    engine.scenes.Register("Board", 0, [](eng::Scene& scene) {
        auto* manager = scene.CreateGameObject("LevelLayoutManager")->AddComponent<pegfall::LevelLayoutManager>();
        manager->layoutTemplates = pegfall::LoadBoardTemplates(pegfall::DefaultBoardFolder());
        manager->loadRandomLayoutOnStart = false;
    });
    engine.scenes.LoadSceneNow("Board");
    auto* manager = engine.activeScene()->FindObjectOfType<pegfall::LevelLayoutManager>();
    // Sums only the LoadLayout calls. The library's own time for this benchmark also takes in the
    // RunFrames call, so it is not the same measure as board_place.
    double seconds = 0.0;
    int index = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        manager->LoadLayout(index);
        seconds += Since(start);
        // Goes round the layouts so the mean covers boards of different sizes: with three, the
        // indices run 0, 1, 2, 0. The count is the divisor, so at least one layout must be loaded.
        index = (index + 1) % manager->GetTotalLayoutCount();
        // The replaced board is destroyed at the end of the frame.
        engine.RunFrames(1, kFrame);
    }
    bench::Report::Figure("board_place", seconds * 1e6 / static_cast<double>(state.iterations()), "us");
}
BENCHMARK(BM_PlaceBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
