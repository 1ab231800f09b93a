#include "app/Play.h"

#include "app/PlatformCheck.h"
#include "app/RunStats.h"
#include "app/Cli.h"
#include "app/OutputPath.h"
#include "app/StartupProblem.h"


#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/Background.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Interrupt.h"
#include "engine/platform/SdlInputSource.h"
#include "engine/platform/Window.h"
#include "engine/render/OffscreenRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/StoredSettings.h"
#include "engine/text/Culture.h"
#include "game/GameScripts/BoardSet.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"
#ifdef PEGFALL_ONLINE
#include "game/tournament/NetworkPlatform.h"
#endif
#include "app/OnlineBotCommand.h"

namespace app {

const char* const kPlayOptionsUsage =
    "play options:\n"
    "  --headless           run without a window, 1/60 s frames as fast as they run;\n"
    "                       draws nothing unless --screenshot asks for a picture\n"
    "  --quit-after SECONDS quit after this much real time\n"
    "  --screenshot FILE    write the last frame as a PNG before quitting\n"
    "  --input-script FILE  play this input script instead of the player's input\n"
    "                       (see docs/input-script.md); quit when it ends\n"
    "  --screenshot-dir DIR write the input script's screenshots into DIR\n"
    "                       (default: the current folder)\n"
    "  --record-input FILE  record the player's input as an input script\n"
    "  --scene NAME         start in this scene instead of the start menu\n"
    "  --window WxH         open the window at W x H points (default: as tall as\n"
    "                       the display allows, 9:16)\n"
    "  --fullscreen         cover the whole display\n"
    "  --stats              print the time to the first frame, the frame work times\n"
    "                       (p50, p99, max) and the peak memory at the end\n"
    "  --layout N           show board N in the game scene outside a tournament match\n"
    "                       (developer option, e.g. --scene Game --layout 3)\n"
    "  --server URL         play the tournament online against this server\n"
    "                       (default: the stored setting TournamentServer, else offline)\n";

namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
// Real time is a sum of float frame times; allow for their rounding when
// testing whether --quit-after has been reached.
constexpr double kQuitAfterTolerance = 1e-6;

bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0.0;
}

// In a window with an input script: SDL still reports resizes and quit
// requests, the script plays the input.
class ScriptInWindowSource : public eng::InputSource {
public:
    ScriptInWindowSource(std::unique_ptr<eng::SdlInputSource> window, eng::InputScript script)
        : window_(std::move(window)), script_(std::move(script)) {
        window_->deliverInput = false;
    }
    void Poll(eng::Engine& engine, eng::Input& input) override {
        window_->Poll(engine, input);
        script_.Poll(engine, input);
    }
    eng::ScriptInputSource& script() { return script_; }

private:
    std::unique_ptr<eng::SdlInputSource> window_;
    eng::ScriptInputSource script_;
};

// "WxH" with both numbers in a sensible range.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0;
    int h = 0;
    const char* begin = text.data();
    const char* middle = begin + x;
    const char* end = begin + text.size();
    auto [p1, e1] = std::from_chars(begin, middle, w);
    auto [p2, e2] = std::from_chars(middle + 1, end, h);
    if (e1 != std::errc() || p1 != middle || e2 != std::errc() || p2 != end) return false;
    if (w < 100 || h < 100 || w > 10000 || h > 10000) return false;
    width = w;
    height = h;
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "pegfall: %s\n", message.c_str());
    return 1;
}

// Seconds as people write them: two decimals.
std::string SecondsText(double seconds) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// Takes the pictures the script asks for at the end of the frame just played.
// The names are plain file names (the reader refuses folders), so they land
// in `folder` and nowhere else.
bool SaveScriptScreenshots(eng::ScriptInputSource& script, eng::Renderer& renderer, const std::string& folder) {
    for (const std::string& name : script.TakeDueScreenshots()) {
        const std::string path = (std::filesystem::path(folder.empty() ? "." : folder) / name).string();
        if (!renderer.SaveFramePng(path)) {
            Fail("cannot save the screenshot to " + path + " (see the error above)");
            return false;
        }
        eng::Log::Info("Saved a screenshot to {0}", path);
    }
    return true;
}

}  // namespace

bool ParsePlayOption(const std::vector<std::string>& args, size_t& i, PlayOptions& options, std::string& problem) {
    const std::string& a = args[i];
    if (a == "--headless") {
        options.headless = true;
        return true;
    }
    if (a == "--stats") {
        options.stats = true;
        return true;
    }
    if (a == "--fullscreen") {
        options.fullscreen = true;
        return true;
    }
    if (a == "--window") {
        const bool given = i + 1 < args.size();
        const std::string value = given ? args[++i] : "";
        if (!ParseWindowSize(value, options.windowWidth, options.windowHeight))
            problem = "--window needs a size such as 540x960 (width x height in points, each 100 to 10000), not '" +
                      value + "'";
        return true;
    }
    if (a == "--layout") {
        const bool given = i + 1 < args.size();
        const std::string value = given ? args[++i] : "";
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, options.layout);
        if (!given || ec != std::errc() || ptr != end || options.layout < 0)
            problem = "--layout needs a board index (0 or more), not '" + value + "'";
        return true;
    }
    if (a == "--server") {
        const bool given = i + 1 < args.size();
        options.server = given ? args[++i] : "";
        if (!IsServerUrl(options.server))
            problem = "--server needs an http:// or https:// address, not '" + options.server + "'";
        return true;
    }
    if (a != "--quit-after" && a != "--screenshot" && a != "--input-script" && a != "--record-input" &&
        a != "--scene" && a != "--screenshot-dir")
        return false;
    if (i + 1 >= args.size() || args[i + 1].empty()) {
        problem = "option " + a + " needs a value";
        return true;
    }
    const std::string& value = args[++i];
    if (a == "--quit-after") {
        if (!ParseSeconds(value, options.quitAfter))
            problem = "--quit-after needs a number of seconds (0 or more), not '" + value + "'";
    } else if (a == "--screenshot") {
        options.screenshot = value;
    } else if (a == "--input-script") {
        options.inputScript = value;
    } else if (a == "--record-input") {
        options.recordInput = value;
    } else if (a == "--screenshot-dir") {
        options.screenshotDir = value;
    } else {
        options.scene = value;
    }
    return true;
}

std::string CheckPlayOptions(const PlayOptions& options) {
    if (!options.culture.empty() && !eng::Culture::Find(options.culture))
        return "unknown culture '" + options.culture + "' (give a language tag such as en-US or de-DE)";
    if (options.headless && options.quitAfter < 0.0 && options.inputScript.empty())
        return "--headless runs as fast as it can, so it needs --quit-after or --input-script to end";
    if (!options.inputScript.empty() && !options.recordInput.empty())
        return "--input-script and --record-input cannot be used together";
    return {};
}

// Everything one run holds between its frames. The members go in the order
// they are made: the sounds first, then the window, which outlives the engine
// (the engine's services draw into it and read its events until they are
// destroyed).
struct PlayRun::State {
    PlayOptions options;
    std::future<void> sounds;
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::Engine> engine;
    eng::Renderer* renderer = nullptr;
    eng::ScriptInputSource* scriptSource = nullptr;
    bool vsync = false;
    // The boards could be read (else the run shows why the game cannot start).
    bool boardsUsable = true;
    eng::FramePacer pacer;
    RunStats stats;
    // Set when a frame's work failed (a screenshot not saved): the run ends
    // at once with this exit code.
    int failure = 0;
    // The time asked for has run.
    bool timeUp = false;
};

PlayRun::PlayRun() : state_(std::make_unique<State>()) {}

namespace {

// A run that cannot start, and why (printed).
std::unique_ptr<PlayRun> Refuse(const std::string& message) {
    Fail(message);
    return nullptr;
}

}  // namespace

PlayRun::~PlayRun() = default;

std::unique_ptr<PlayRun> PlayRun::Start(const PlayOptions& options, int& code) {
    code = 1;
    for (const auto& [option, path] : {std::pair{"--record-input", &options.recordInput},
                                       std::pair{"--screenshot", &options.screenshot}})
        if (const std::string problem = OutputProblem(option, *path); !problem.empty()) return Refuse(problem);
    if (!options.screenshotDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.screenshotDir, error);
        if (!std::filesystem::is_directory(options.screenshotDir))
            return Refuse("--screenshot-dir " + options.screenshotDir + ": the folder cannot be made (" +
                          (error ? error.message() : std::string("a file has that name")) + ")");
    }

    // Every board is read before anything plays.
    const pegfall::BoardSet& boards = pegfall::GameBoards();
    const int boardCount = static_cast<int>(boards.templates.size());
    if (boards.Usable() && options.layout >= boardCount) {
        std::fprintf(stderr, "pegfall: --layout %d: there are %d boards (0 to %d)\n", options.layout, boardCount,
                     boardCount - 1);
        code = 2;
        return nullptr;
    }
    if (!boards.Usable() && options.headless) return Refuse("the game's boards cannot be used: " + boards.Problem());

    eng::InputScript script;
    const bool scripted = !options.inputScript.empty();
    if (scripted) {
        eng::InputScriptReadResult read = eng::LoadInputScript(options.inputScript);
        if (!read.ok) return Refuse("input script " + options.inputScript + ": " + read.error.ToString());
        script = std::move(read.script);
    }

    std::unique_ptr<PlayRun> run(new PlayRun());
    State& s = *run->state_;
    s.options = options;
    s.boardsUsable = boards.Usable();

    // The game's sounds are synthesized on a thread of their own while the
    // window and its renderer are set up, so the first frame waits for the
    // slower of the two rather than for both. The first scene's build takes
    // the finished set (or waits for the rest of it); the set's music loops
    // go on being made on threads of their own and play silent until ready.
    s.sounds = eng::StartInBackground([] { eng::SynthClips::Shared(); });

    if (!options.headless) {
        std::string error;
        eng::WindowDef def;
        def.width = options.windowWidth;
        def.height = options.windowHeight;
        def.fullscreen = options.fullscreen;
        s.window = eng::Window::Open(def, &error);
        if (!s.window)
            return Refuse("cannot open the game window: " + error + ".\n  '" + CommandLineAsRun() +
                          "' needs a display. Without one:\n"
                          "    " + ProgramName() + " play --headless --quit-after 5 --screenshot menu.png\n"
                          "        the start menu, as a picture\n"
                          "    " + ProgramName() + " play --headless --input-script tests/app/first-launch.input "
                          "--screenshot-dir shots\n"
                          "        the whole first launch, a match included, as pictures in shots/\n"
                          "    xvfb-run -a " + CommandLineAsRun() + "\n"
                          "        the same in a virtual display\n"
                          "  (scripts/play passes the same options on; scripts/test runs every test.)");
    }

    if (!options.culture.empty()) eng::Culture::SetCurrent(*eng::Culture::Find(options.culture));
    // A folder given by name must be usable; the default one may be missing,
    // and the settings then live in memory for this run (with an error logged).
    const std::optional<std::filesystem::path> dataFolder = eng::DataFolder::Resolve(options.dataDir);
    if (!dataFolder && !options.dataDir.empty()) return Refuse("cannot use the data folder " + options.dataDir);

    s.engine = std::make_unique<eng::Engine>();
    eng::Engine& engine = *s.engine;
    if (dataFolder) eng::StoredSettings::Install(engine, *dataFolder);
    // Input is the first service, so each frame's events are in before
    // anything else looks at them.
    eng::Input& input = engine.Service<eng::Input>();

    // The renderer comes next: it draws at the end of each frame, after
    // every other service has had its say.
    eng::Renderer& renderer = engine.Service<eng::Renderer>();
    s.renderer = &renderer;
    if (s.window) {
        std::unique_ptr<eng::SdlRenderBackend> backend = eng::SdlRenderBackend::ForWindow(s.window->sdlWindow(), true);
        if (!backend) return Refuse("cannot draw into the game window (see the error above)");
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(backend->renderer(), &info);
        s.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        renderer.SetBackend(std::move(backend));
        engine.Service<eng::Application>().UseSystemHandler(true);
        // Sound and rumble where the machine has them; without, the null
        // devices keep the same voices and pulses running unheard.
        engine.Service<eng::AudioEngine>().OpenDeviceInBackground();
        engine.Service<eng::HapticEngine>().OpenDevice();
        eng::Log::Info("Window {0} x {1} pixels, video driver {2}, renderer {3}, vsync {4}", s.window->pixels().x,
                       s.window->pixels().y, s.window->driver(), info.name ? info.name : "?", s.vsync ? "on" : "off");
    } else {
        // Headless: the null renderer draws nothing, unless a picture is
        // wanted, which software drawing makes without a display.
        const bool pictures = !options.screenshot.empty() || !script.screenshots.empty();
        // The pictures are of the asked window size, else of the 540 x 960 reference.
        const int width = options.windowWidth > 0 ? options.windowWidth : 540;
        const int height = options.windowHeight > 0 ? options.windowHeight : 960;
        if (pictures) {
            renderer.SetBackend(std::make_unique<eng::OffscreenRenderBackend>(width, height));
            // Only the frames that become pictures are drawn.
            renderer.SetDrawOnlyForPictures(true);
        }
    }
    // After the window's libraries have set theirs: a stop signal ends the
    // run between two frames, and what is due is saved on the way out.
    eng::Interrupt::Install();

    if (s.window) {
        auto sdl = std::make_unique<eng::SdlInputSource>(s.window->sdlWindow(), s.window->points(), s.window->pixels());
        if (scripted) {
            auto both = std::make_unique<ScriptInWindowSource>(std::move(sdl), std::move(script));
            s.scriptSource = &both->script();
            input.SetSource(std::move(both));
        } else {
            input.SetSource(std::move(sdl));
        }
    } else if (scripted) {
        auto owned = std::make_unique<eng::ScriptInputSource>(std::move(script));
        s.scriptSource = owned.get();
        input.SetSource(std::move(owned));
    }

    // The embedded local platform keeps its match records next to the
    // settings, and fails submissions on purpose when asked to.
    pegfall::LocalPlatformDef platform;
    if (dataFolder) platform.dataFolder = *dataFolder;
    platform.faults = options.faults;
    // Online when a server is named here or in the stored settings.
    std::string server = options.server;
    if (server.empty())
        if (eng::StoredSettings* settings = engine.FindService<eng::StoredSettings>())
            server = settings->GetString("TournamentServer", "");
    if (!server.empty() && !IsServerUrl(server)) {
        eng::Log::Warning("The stored tournament server '{0}' is not an http:// address; playing offline", server);
        server.clear();
    }
#ifdef PEGFALL_ONLINE
    if (!server.empty()) {
        pegfall::NetworkPlatformDef online;
        online.local = std::move(platform);
        online.server = server;
        pegfall::NetworkPlatform::Install(engine, std::move(online));
        eng::Log::Info("Playing the tournament online at {0}", server);
    } else {
        pegfall::LocalPlatform::Install(engine, std::move(platform));
    }
#else
    if (!server.empty()) eng::Log::Warning("This build has no networked platform; playing offline");
    pegfall::LocalPlatform::Install(engine, std::move(platform));
#endif

    pegfall::RegisterScenes(engine.scenes);
    if (options.layout >= 0) pegfall::ShowLayoutOutsideMatches(engine, options.layout);
    RegisterPlatformCheck(engine.scenes);
    RegisterStartupProblem(engine.scenes, "The game cannot start",
                           "Its boards cannot be read:\n" + boards.Problem() + "\n\nBoards are read from " +
                               boards.folder.string() + " (--board-dir or PEGFALL_BOARD_DIR choose another folder).");
    const std::string scene = !boards.Usable()         ? std::string(kStartupProblemScene)
                              : options.scene.empty() ? std::string(game::SceneNames::StartMenu)
                                                      : options.scene;
    if (!boards.Usable()) std::fprintf(stderr, "pegfall: the game's boards cannot be used: %s\n", boards.Problem().c_str());
    if (engine.scenes.HasScene(scene)) {
        engine.scenes.LoadSceneNow(scene);
    } else if (!options.scene.empty()) {
        return Refuse("there is no scene named '" + options.scene + "'");
    } else {
        eng::Log::Info("No scene named '{0}' is registered: showing an empty frame", scene);
    }

    if (!options.recordInput.empty()) input.StartRecording();
    code = 0;
    return run;
}

bool PlayRun::Step() {
    State& s = *state_;
    eng::Engine& engine = *s.engine;
    if (s.failure != 0 || s.timeUp || engine.quitRequested() || eng::Interrupt::Requested()) return false;
    if (s.scriptSource && s.scriptSource->finished()) return false;
    eng::Renderer& renderer = *s.renderer;
    float frameTime = kHeadlessFrameTime;
    if (s.window) {
        // A frame that was not presented did not wait for the display:
        // the next one is paced as without vsync.
        const bool displayWaited = s.vsync && !renderer.lastFrameSkipped();
        const double interval = eng::FrameInterval(engine.time.targetFrameRate, displayWaited, s.window->refreshRate());
        frameTime = s.pacer.NextFrame(interval);
    }
    if (s.scriptSource) frameTime = s.scriptSource->nextFrameTime();
    s.stats.FrameBegin();
    engine.Frame(frameTime);
    s.stats.FrameEnd(renderer.lastPresentSeconds());
    if (s.scriptSource && !SaveScriptScreenshots(*s.scriptSource, renderer, s.options.screenshotDir)) {
        s.failure = 1;
        return false;
    }
    s.timeUp = s.options.quitAfter >= 0.0 && engine.time.unscaledTime + kQuitAfterTolerance >= s.options.quitAfter;
    return !s.timeUp;
}

uint64_t PlayRun::frames() const { return state_->engine->time.frameCount; }

double PlayRun::seconds() const { return state_->engine->time.unscaledTime; }

int PlayRun::Finish() {
    State& s = *state_;
    if (s.failure != 0) return s.failure;
    eng::Engine& engine = *s.engine;
    eng::Renderer& renderer = *s.renderer;
    eng::Log::Info("Played {0} frames in {1} s", engine.time.frameCount, SecondsText(engine.time.unscaledTime));
    // A window that could only show why the game cannot start ends in failure.
    int code = s.boardsUsable ? 0 : 1;
    if (eng::Interrupt::Requested()) {
        eng::Log::Info("Stopped by signal {0}", eng::Interrupt::Signal());
        code = 128 + eng::Interrupt::Signal();
    }
    const PlayOptions& options = s.options;
    if (!options.screenshot.empty()) {
        if (renderer.SaveFramePng(options.screenshot))
            eng::Log::Info("Saved the last frame to {0}", options.screenshot);
        else
            code = Fail("cannot save the screenshot to " + options.screenshot + " (see the error above)");
    }
    engine.Quit();
    if (options.stats) {
        s.stats.framesNotRedrawn = renderer.framesSkipped();
        s.stats.Print(stdout);
    }
    if (!options.recordInput.empty()) {
        std::string error;
        if (!eng::SaveInputScript(options.recordInput, engine.Service<eng::Input>().StopRecording(), &error))
            code = Fail("cannot save the input recording: " + error);
    }
    return code;
}

int RunPlay(const PlayOptions& options) {
    int code = 0;
    std::unique_ptr<PlayRun> run = PlayRun::Start(options, code);
    if (!run) return code;
    while (run->Step()) {
    }
    return run->Finish();
}

}  // namespace app
