// The browser's entry point. The page (web/page/pegfall.js) mounts the persistent data
// folder and then calls main:
//   main("play-web", "--data-dir", "/data" [, "--culture", TAG])
//       the game in the page's canvas, one frame per animation frame of the browser;
//   main(any other command)
//       the command-line tools (verify, simulate, export-replay, play --headless) on the
//       browser's file system, exactly as natively: the page's test hooks use them.
//       A `play` run only starts in main; the page then plays it a slice of frames at a
//       time (pegfall_web_run_slice), giving the browser its turn between slices, so a
//       long scripted run shows its progress and leaves the page responsive.
//
// The page reports what only it sees through the exported functions below: the
// viewport's size in CSS pixels and the page being hidden or shown.

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Play.h"
#include "app/PlatformCheck.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlInputSource.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/storage/StoredSettings.h"
#include "engine/text/Culture.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"

extern "C" void pegfall_web_link_sdl_support();

namespace {

// Everything one running game needs between animation frames. The window outlives
// the engine (the engine's services draw into it).
struct WebGame {
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::Engine> engine;
    eng::FramePacer pacer;
    // Milliseconds of work of each frame (the engine's frame, drawing included),
    // for the page's figures.
    std::vector<float> frameWork;
    // The local platform, opened right after the first frame: the start menu
    // asks nothing of it before a touch, and its records take tens of
    // milliseconds to open.
    std::optional<pegfall::LocalPlatformDef> platform;
};

WebGame* gGame = nullptr;

// A named moment of the start in the page's performance timeline (the figures'
// breakdown of the time to the first frame reads them).
void Mark(const char* name) {
    EM_ASM({ performance.mark(UTF8ToString($0)); }, name);
}

// What the first frame did without, one piece a frame once it is on screen: the
// platform first, before the frame's input can reach it; then the slow pictures
// (their stand-ins showed meanwhile); then the queued sounds (nothing plays them
// before the first touch opens the sound device).
void FinishStart(eng::Engine& engine) {
    if (gGame->platform) {
        pegfall::LocalPlatform::Install(engine, std::move(*gGame->platform));
        gGame->platform.reset();
        Mark("pegfall:platform");
        return;
    }
    eng::ArtLibrary& art = engine.Service<eng::Renderer>().art();
    if (art.DrawDeferred()) return;
    // A later scene's pictures are drawn whole on first use again.
    art.DeferSlowPictures(false);
    eng::AudioClip::MakeQueued();
}

// The tool's `play` run being stepped by the page, and the exit code of the last one.
std::unique_ptr<app::PlayRun> gRun;
int gRunCode = 0;

// `play` on the page: set up now, its frames played by pegfall_web_run_slice.
int StartRun(const app::PlayOptions& options) {
    if (gRun) {
        std::fprintf(stderr, "pegfall: a play run is still going on; one runs at a time\n");
        return 1;
    }
    int code = 0;
    gRun = app::PlayRun::Start(options, code);
    return code;
}

void Frame() {
    eng::Engine& engine = *gGame->engine;
    // The browser paces the frames (one per display refresh); the pacer only measures.
    const float frameTime = gGame->pacer.NextFrame(0.0);
    const double begin = emscripten_get_now();
    if (engine.time.frameCount > 0) FinishStart(engine);
    engine.Frame(frameTime);
    if (engine.time.frameCount == 1) Mark("pegfall:first-frame");
    std::vector<float>& work = gGame->frameWork;
    // The latest few minutes of frames are kept, not a whole session's.
    if (work.size() >= 20000) work.erase(work.begin(), work.begin() + 10000);
    work.push_back(static_cast<float>(emscripten_get_now() - begin));
}

int StartGame(const std::vector<std::string>& args) {
    pegfall_web_link_sdl_support();
    std::string dataDir = "/data";
    std::string culture;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--data-dir") dataDir = args[i + 1];
        if (args[i] == "--culture") culture = args[i + 1];
    }
    if (!culture.empty()) {
        if (std::optional<eng::Culture> found = eng::Culture::Find(culture)) eng::Culture::SetCurrent(*found);
    }

    // A touch reaches the game as a touch only: SDL's extra mouse press for it would
    // be a second press. (A desktop browser's mouse still comes as the mouse.)
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    auto game = std::make_unique<WebGame>();
    eng::WindowDef def;
    def.width = EM_ASM_INT({ return Math.max(1, Math.floor(window.innerWidth)); });
    def.height = EM_ASM_INT({ return Math.max(1, Math.floor(window.innerHeight)); });
    // The canvas draws with WebGL: made for it, it is not made twice.
    def.openGl = true;
    std::string error;
    Mark("pegfall:main");
    game->window = eng::Window::Open(def, &error);
    if (!game->window) {
        std::fprintf(stderr, "pegfall: cannot open the game's canvas: %s\n", error.c_str());
        return 1;
    }
    game->engine = std::make_unique<eng::Engine>();
    eng::Engine& engine = *game->engine;
    std::error_code ignored;
    std::filesystem::create_directories(dataDir, ignored);
    eng::StoredSettings::Install(engine, dataDir);
    eng::Input& input = engine.Service<eng::Input>();
    eng::Renderer& renderer = engine.Service<eng::Renderer>();
    std::unique_ptr<eng::SdlRenderBackend> backend = eng::SdlRenderBackend::ForWindow(game->window->sdlWindow(), true);
    if (!backend) {
        std::fprintf(stderr, "pegfall: cannot draw into the canvas\n");
        return 1;
    }
    renderer.SetBackend(std::move(backend));
    renderer.art().DeferSlowPictures(true);
    Mark("pegfall:canvas");
    engine.Service<eng::Application>().UseSystemHandler(true);
    // Sound: the device opens on the page's first touch (pegfall_web_start_audio), the
    // moment browsers let a page start sound; until then voices play on unheard.
    engine.Service<eng::AudioEngine>();
    engine.Service<eng::HapticEngine>().OpenDevice();
    input.SetSource(std::make_unique<eng::SdlInputSource>(game->window->sdlWindow(), game->window->points(),
                                                          game->window->pixels()));
    Mark("pegfall:services");
    game->platform.emplace();
    game->platform->dataFolder = dataDir;
    pegfall::RegisterScenes(engine.scenes);
    app::RegisterPlatformCheck(engine.scenes);
    engine.scenes.LoadSceneNow(game::SceneNames::StartMenu);
    Mark("pegfall:menu");
    eng::Log::Info("Canvas {0} x {1} points, {2} x {3} pixels", game->window->points().x, game->window->points().y,
                   game->window->pixels().x, game->window->pixels().y);

    gGame = game.release();
    EM_ASM({ if (Module.onGameStarted) Module.onGameStarted(); });
    // Returns to the browser; Frame runs on every animation frame from now on.
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

void PushWindowEvent(SDL_WindowEventID id, int data1, int data2) {
    if (!gGame) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    event.window.windowID = SDL_GetWindowID(gGame->window->sdlWindow());
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

}  // namespace

extern "C" {

// The viewport changed size (CSS pixels): the canvas follows, at the device's pixel ratio.
EMSCRIPTEN_KEEPALIVE void pegfall_web_resize(int width, int height) {
    if (!gGame || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(gGame->window->sdlWindow(), width, height);
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(gGame->window->sdlWindow(), &w, &h);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, w, h);
}

// The page was hidden (another tab, the phone's home screen) or shown again: the game
// sees it as the window losing or gaining focus, so a match pauses.
EMSCRIPTEN_KEEPALIVE void pegfall_web_visible(int visible) {
    PushWindowEvent(visible ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST, 0, 0);
}

// The first touch, click or key of the page: sound may start now.
EMSCRIPTEN_KEEPALIVE void pegfall_web_start_audio() {
    if (gGame) gGame->engine->Service<eng::AudioEngine>().OpenDevice();
}

// Whether a tool's play run was started and is waiting for its frames.
EMSCRIPTEN_KEEPALIVE int pegfall_web_run_pending() { return gRun ? 1 : 0; }

// Plays the run's frames for about budgetMs of work (one frame at least). Returns 1 while
// the run goes on; 0 once it has ended, its exit code then in pegfall_web_run_code.
EMSCRIPTEN_KEEPALIVE int pegfall_web_run_slice(double budgetMs) {
    if (!gRun) return 0;
    const double begin = emscripten_get_now();
    // Natively an exception out of a frame ends the program; here it ends the run, said
    // so, and the page can go on with its next command.
    try {
        bool going = true;
        do {
            going = gRun->Step();
        } while (going && emscripten_get_now() - begin < budgetMs);
        if (going) return 1;
        gRunCode = gRun->Finish();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pegfall: the run stopped on an error: %s\n", e.what());
        gRunCode = 1;
    }
    gRun.reset();
    return 0;
}

EMSCRIPTEN_KEEPALIVE int pegfall_web_run_code() { return gRunCode; }

// Frames the run being stepped has played.
EMSCRIPTEN_KEEPALIVE double pegfall_web_run_frames() { return gRun ? static_cast<double>(gRun->frames()) : 0.0; }

// Frames played so far (the page's tests wait on it).
EMSCRIPTEN_KEEPALIVE double pegfall_web_frames() { return gGame ? static_cast<double>(gGame->engine->time.frameCount) : 0.0; }

// The game's unscaled clock in seconds (the tests pace their touches by it).
EMSCRIPTEN_KEEPALIVE double pegfall_web_time() { return gGame ? gGame->engine->time.unscaledTime : 0.0; }

// How many frames were timed, and the 99th percentile of their work in milliseconds.
EMSCRIPTEN_KEEPALIVE double pegfall_web_frame_work_count() { return gGame ? static_cast<double>(gGame->frameWork.size()) : 0.0; }
EMSCRIPTEN_KEEPALIVE double pegfall_web_frame_work_p99() {
    if (!gGame || gGame->frameWork.empty()) return 0.0;
    std::vector<float> sorted = gGame->frameWork;
    std::sort(sorted.begin(), sorted.end());
    return sorted[(sorted.size() - 1) * 99 / 100];
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "play-web") return StartGame(args);
    // A tool runs as natively, with every sound made before it starts.
    while (eng::AudioClip::MakeQueued()) {
    }
    return app::Run(args, StartRun);
}
