// Front-end costs: loading the whole start menu (menu, five tutorial pages,
// settings and more-games panels), drawing one promoted app's picture, and a
// frame of the menu with the more-games slideshow open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "game/FrameScripts/MoreGames.h"
#include "game/scenes/PromotedApps.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartMenuScene.h"
#include "game/tournament/LocalPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds since the given time; the figures reported in ms divide by a further 1000.
double Micros(Clock::time_point since) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

// A temporary data folder for the stored settings and the platform's records.
struct Folder {
    // mkdtemp overwrites the X's in place with a unique ending and creates the folder, so it needs
    // the string's writable buffer. The path is set only on success and otherwise stays empty.
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pegfall-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. With an
    // empty path there is nothing to remove.
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// An engine ready to load the start menu: settings and platform records share the one folder, and
// drawing goes to a null backend of 1080 by 1920. The scene is only registered here; each
// benchmark loads it. Declare the Folder before the Menu, so that the engine is destroyed before
// its files are removed.
struct Menu {
    explicit Menu(const Folder& folder) {
        eng::StoredSettings::Install(engine, folder.path);
        engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{1080, 1920}));
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        pegfall::LocalPlatform::Install(engine, def);
        pegfall::RegisterStartMenuScene(engine.scenes);
    }
    eng::Engine engine;
};

void BM_LoadStartMenu(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    Folder folder;
    Menu menu(folder);
    double total = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        menu.engine.scenes.LoadSceneNow(game::SceneNames::StartMenu);
        // The first frame is timed with the load, so work put off until then still counts.
        menu.engine.Frame(1.0f / 60.0f);
        total += Micros(start);
    }
    // The sum is in microseconds: 50000 over 10 iterations is 5000 each, reported as 5 ms.
    bench::Report::Figure("start_menu_load", total / static_cast<double>(state.iterations()) / 1000.0, "ms");
}
BENCHMARK(BM_LoadStartMenu)->Unit(benchmark::kMillisecond);

void BM_PromotedPicture(benchmark::State& state) {
    // Copied once before the loop, so building the app list is not timed. front() needs that list
    // to hold at least one app.
    const pegfall::PromotedPicture look = pegfall::BuiltInPromotedApps().front().look;
    double total = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        eng::Image image = pegfall::DrawPromotedPicture(look, 192);
        benchmark::DoNotOptimize(image.rgba.data());
        // Taken while the image is still alive, so freeing its pixels is left out of the figure.
        total += Micros(start);
    }
    bench::Report::Figure("promoted_picture_192px", total / static_cast<double>(state.iterations()) / 1000.0, "ms");
}
BENCHMARK(BM_PromotedPicture)->Unit(benchmark::kMillisecond);

void BM_MenuFrameWithSlideshow(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    Folder folder;
    Menu menu(folder);
    menu.engine.scenes.LoadSceneNow(game::SceneNames::StartMenu);
    menu.engine.Frame(1.0f / 60.0f);
    menu.engine.activeScene()->FindObjectOfType<pegfall::MoreGames>()->ShowInfo();
    // Two seconds of game time (120 frames of 1/60 s) pass before timing, so the cost of opening
    // the panel stays out of the mean.
    menu.engine.RunFrames(120, 1.0f / 60.0f);
    double total = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // The same scene runs on from one iteration to the next, so the mean is taken over
        // successive moments of the slideshow, not one repeated frame.
        menu.engine.Frame(1.0f / 60.0f);
        total += Micros(start);
    }
    bench::Report::Figure("menu_frame_slideshow", total / static_cast<double>(state.iterations()), "us");
}
BENCHMARK(BM_MenuFrameWithSlideshow)->Unit(benchmark::kMicrosecond);

}  // namespace
