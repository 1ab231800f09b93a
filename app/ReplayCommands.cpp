/*
 * Checks recorded matches by simulating them again, exports one from the stored match records to a
 * file, and plays one back in a window. Verification splits into a job that loads and simulates a
 * replay and a report that prints its outcome, joined by pegfall::RunInOrder. Playback builds a
 * complete engine on a scratch folder, starts the match from the recorded seeds and clock, and
 * only then lets the recorded frames drive the input. The commands give 2 for wrong usage and 1
 * for a failure; verification and playback give 128 plus the signal number when stopped.
 */
#include "app/ReplayCommands.h"

#include "app/OutputPath.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/StateHash.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Interrupt.h"
#include "engine/platform/SdlInputSource.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/StoredSettings.h"
#include "engine/audio/AudioEngine.h"
#include "app/Progress.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/OrderedJobs.h"
#include "game/replay/ScratchFolder.h"
#include "game/replay/VerifyReplay.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/MatchStore.h"

namespace app {

const char* const kReplayCommandsUsage =
    "replay commands:\n"
    "  verify [--jobs N] FILE...\n"
    "                       re-simulate replays headless, N at once (default 1);\n"
    "                       exit 0 only when every final score and end-state hash\n"
    "                       match the record\n"
    "  replay FILE [--speed S]\n"
    "                       play a replay back in a window, S times its own speed\n"
    "                       (default 1; 0 plays it as fast as it runs)\n"
    "  export-replay [MATCH] --out FILE\n"
    "                       write the replay of a recorded match (its id; default\n"
    "                       the latest match with a replay) from the data folder\n"
    "  simulate --seed N [--matches M] [--bot random|aim] [--dt SECONDS]\n"
    "           [--candidates K] [--log FILE] [--replay-out FILE] [--check]\n"
    "           [--jobs N] [--shot-lengths]\n"
    "                       play whole matches headless, N at once (default 1);\n"
    "                       one JSON line per match, in the order of the seeds (with\n"
    "                       each shot's seconds in play); --shot-lengths adds a last\n"
    "                       line with the figures of all the matches' shots\n";

namespace {

// Returns the exit code along with printing, so a command can leave with `return Fail(...)`.
int Fail(const std::string& message) {
    std::fprintf(stderr, "pegfall: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "pegfall: %s\n\n%s", problem.c_str(), kReplayCommandsUsage);
    return 2;
}

// Reads the replay file, or says why it cannot be one.
std::optional<pegfall::MatchReplay> Load(const std::string& path, bool* inputsEdited) {
    // The reason for a failure is printed here, so the caller only has to return its exit code.
    // `inputsEdited` may be null, and keeps its value when loading fails.
    pegfall::ReplayReadResult read = pegfall::LoadReplay(path);
    if (!read.replay) {
        Fail("replay " + path + " cannot be used: " + read.error);
        return std::nullopt;
    }
    if (inputsEdited) *inputsEdited = read.inputsEdited;
    return std::move(read.replay);
}

// The single FILE argument of verify and replay.
bool OneFile(const std::vector<std::string>& args, const char* command, std::string& file, int& code) {
    // Refusing a leading "--" makes a mistyped option a usage error instead of a file that cannot
    // be found. `code` is set only when this returns false.
    if (args.size() != 1 || args[0].empty() || args[0].rfind("--", 0) == 0) {
        code = Usage(std::string(command) + " needs one replay FILE");
        return false;
    }
    file = args[0];
    return true;
}

}  // namespace

int RunVerify(const std::vector<std::string>& args) {
    int jobs = 1;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--jobs") {
            // With --jobs as the last argument the value is empty, so a missing count gets the
            // same message as a wrong one.
            const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
            const char* first = value.data();
            const char* last = first + value.size();
            const auto [end, error] = std::from_chars(first, last, jobs);
            // `end` must reach `last`, or "4x" would pass as 4. A failed parse may leave `jobs`
            // changed, which does no harm because the command ends here.
            if (value.empty() || error != std::errc() || end != last || jobs < 1 || jobs > kMaxJobs)
                return Usage("--jobs needs a count of threads from 1 to " + std::to_string(kMaxJobs) + ", not '" +
                             value + "'");
            ++i;
            continue;
        }
        if (args[i].empty() || args[i].rfind("--", 0) == 0) return Usage("verify takes replay FILEs, not '" + args[i] + "'");
        files.push_back(args[i]);
    }
    if (files.empty()) return Usage("verify needs a replay FILE");
    // With several files each line names its file.
    const bool named = files.size() > 1;
    // Carries one file's outcome from `check` to `report`. Without a replay, `readError` says why
    // loading failed, or the file was skipped because of a stop signal; with a replay, `result`
    // holds what the simulation found.
    struct Verified {
        std::string file;
        std::optional<pegfall::MatchReplay> replay;
        std::string readError;
        pegfall::VerifyResult result;
    };
    // A stop signal ends the verification under way at its next frame and
    // skips the rest; none of them is reported as verified.
    eng::Interrupt::Install();
    // Several of these may run at once, so each reads only the shared file list and writes only to
    // its own Verified. Problems are stored rather than printed, which leaves the printing to
    // `report`.
    auto check = [&files](size_t i) {
        Verified v;
        v.file = files[i];
        if (eng::Interrupt::Requested()) return v;
        pegfall::ReplayReadResult read = pegfall::LoadReplay(v.file);
        if (!read.replay) {
            v.readError = read.error;
            return v;
        }
        v.replay = std::move(read.replay);
        eng::Log::SetStderrEnabled(false);
        v.result = pegfall::VerifyReplay(*v.replay, read.inputsEdited);
        eng::Log::SetStderrEnabled(true);
        return v;
    };
    int code = 0;
    Progress progress(files.size(), "replays");
    // `code` and `progress` are changed without a lock, so two reports must not run at the same
    // time. `code` is never set back to 0: one bad replay among ten makes the command fail
    // whatever the other nine give.
    auto report = [&](size_t, Verified& v) {
        progress.Step();
        // Once a stop is requested even a finished result is dropped, since it may come from a
        // simulation that was cut short.
        if (eng::Interrupt::Requested()) return;
        if (!v.replay) {
            code = Fail("replay " + v.file + " cannot be used: " + v.readError);
            return;
        }
        // Notes are printed for replays that verify as well, and do not affect the exit code.
        for (const std::string& note : v.result.notes) std::fprintf(stderr, "pegfall: note: %s\n", note.c_str());
        if (!v.result.ok) {
            std::fprintf(stderr, "pegfall: replay %s does not verify:\n", v.file.c_str());
            for (const std::string& d : v.result.differences) std::fprintf(stderr, "  - %s\n", d.c_str());
            code = 1;
            return;
        }
        const pegfall::MatchReplay& replay = *v.replay;
        std::printf("%s%sverified: %s, final score %d, end-state hash %s, %zu frames\n", named ? v.file.c_str() : "",
                    named ? ": " : "", replay.end.c_str(), replay.finalScore,
                    eng::StateHash::ToHex(replay.hash).c_str(), replay.frames.size());
        // Standard output is usually buffered in blocks when it goes to a pipe or file; flushing
        // lets a reader see each result as it comes.
        std::fflush(stdout);
    };
    pegfall::RunInOrder<Verified>(files.size(), jobs, check, report);
    // A stop takes precedence over `code`, even if a replay had already failed. Signal 2, for
    // example, gives 130, as shells report it.
    if (eng::Interrupt::Requested()) {
        std::fprintf(stderr, "pegfall: stopped by signal %d\n", eng::Interrupt::Signal());
        return 128 + eng::Interrupt::Signal();
    }
    return code;
}

// Finds the stored replay text, parses it, and writes the parsed replay out as an input script.
// Since the stored text is not copied as it stands, a broken record ends in an error before the
// output is written.
int RunExportReplay(const std::vector<std::string>& args, const std::string& dataDir) {
    std::string out;
    std::optional<int64_t> matchId;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("option --out needs a value");
            out = args[++i];
            continue;
        }
        int64_t id = 0;
        const char* first = args[i].data();
        const char* last = first + args[i].size();
        const auto [end, error] = std::from_chars(first, last, id);
        // Catches a second id, because `matchId` is then already set, and also unknown options,
        // which do not parse as numbers. "-5" does parse and is refused by the range.
        if (matchId || args[i].empty() || error != std::errc() || end != last || id <= 0)
            return Usage("export-replay takes one match id (a whole number above 0), not '" + args[i] + "'");
        matchId = id;
    }
    if (out.empty()) return Usage("export-replay needs --out FILE");
    // Checked before the data folder is resolved, so an unusable output path fails without opening
    // the match records.
    if (const std::string problem = OutputProblem("--out", out); !problem.empty()) return Fail(problem);
    const std::optional<std::filesystem::path> folder = eng::DataFolder::Resolve(dataDir);
    if (!folder) return Fail("cannot use the data folder " + (dataDir.empty() ? std::string("(default)") : dataDir));
    pegfall::MatchStore store(*folder / pegfall::MatchStore::defaultFileName);
    if (!store.Open()) return Fail("cannot read the match records: " + store.LastError());
    std::optional<std::string> text;
    if (matchId) {
        // No value means there is no such match; an empty string means the match exists but has no
        // replay. The two get different messages.
        text = store.Replay(*matchId);
        if (!text) return Fail("there is no match " + std::to_string(*matchId) + " in the match records");
        if (text->empty()) return Fail("match " + std::to_string(*matchId) + " has no replay");
    } else {
        // Takes the first listed match that has a replay, looking at 1000 records at most.
        // `matchId` also serves as the sign of success: after a fruitless search `text` may still
        // hold the empty string of the last match tried, so it cannot tell.
        for (const pegfall::MatchRecord& match : store.RecentMatches(1000)) {
            text = store.Replay(match.id);
            if (text && !text->empty()) {
                matchId = match.id;
                break;
            }
        }
        if (!matchId) return Fail("no match in the records has a replay yet");
    }
    const pegfall::ReplayReadResult read = pegfall::ParseReplay(*text);
    if (!read.replay) return Fail("the stored replay of match " + std::to_string(*matchId) + " is broken: " + read.error);
    std::string error;
    if (!eng::SaveInputScript(out, read.replay->ToScript(), &error)) return Fail("cannot write " + out + ": " + error);
    // int64_t is `long` on some platforms, so the cast is needed to match %lld.
    std::printf("exported the replay of match %lld (%s, final score %d) to %s\n", static_cast<long long>(*matchId),
                read.replay->end.c_str(), read.replay->finalScore, out.c_str());
    return 0;
}

namespace {

// In the window, SDL still reports resizes and quit requests; the replay
// plays the input.
class ReplayInWindowSource : public eng::InputSource {
public:
    ReplayInWindowSource(std::unique_ptr<eng::SdlInputSource> window, eng::InputScript script)
        : window(std::move(window)), script(std::move(script)) {
        // `this->` is essential: the parameter of the same name hides the member and is null after
        // the move above.
        this->window->deliverInput = false;
    }
    void Poll(eng::Engine& engine, eng::Input& input) override {
        window->Poll(engine, input);
        script.Poll(engine, input);
    }

    std::unique_ptr<eng::SdlInputSource> window;
    // Public because the playback loop reads the next frame time, the finished state and the frame
    // count from it after the input service has taken over the source.
    eng::ScriptInputSource script;
};

}  // namespace

// Plays one replay in a window of its recorded size and compares the hash of the resulting match
// with the recorded one. The engine, platform and scenes have to be in place before the match
// starts, and the recorded input is attached last.
int RunReplayWindow(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    double speed = 1.0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--speed") {
            files.push_back(args[i]);
            continue;
        }
        const std::string value = i + 1 < args.size() ? args[++i] : std::string();
        const char* first = value.data();
        const auto [end, error] = std::from_chars(first, first + value.size(), speed);
        // from_chars also reads "inf" and "nan" as numbers, hence the isfinite test. 0 is allowed
        // and means no pacing, so it must never reach the division in the loop below.
        if (value.empty() || error != std::errc() || end != first + value.size() || !std::isfinite(speed) ||
            speed < 0.0)
            return Usage("--speed needs a number, 0 or more, not '" + value + "'");
    }
    std::string file;
    int code = 0;
    if (!OneFile(files, "replay", file, code)) return code;
    const std::optional<pegfall::MatchReplay> replay = Load(file, nullptr);
    if (!replay) return 1;

    eng::WindowDef windowDef;
    // The recorded size is asked for and then kept fixed, so that resizing cannot change the match
    // midway. The pixels actually obtained are compared below, and a difference only gives a
    // warning.
    windowDef.width = static_cast<int>(replay->screen.x);
    windowDef.height = static_cast<int>(replay->screen.y);
    windowDef.resizable = false;
    std::string error;
    std::unique_ptr<eng::Window> window = eng::Window::Open(windowDef, &error);
    if (!window)
        return Fail("cannot open the game window: " + error + ".\n  'pegfall verify FILE' re-simulates a replay "
                    "without one.");
    if (window->pixels() != replay->screen)
        eng::Log::Warning("The window has {0} x {1} pixels, the replay was recorded on {2} x {3}; the match may "
                          "play differently",
                          window->pixels().x, window->pixels().y, replay->screen.x, replay->screen.y);

    // Locals are destroyed in reverse order, so the engine goes before this folder and before the
    // window its renderer draws into. Keep both declared ahead of it.
    pegfall::ScratchFolder folder;
    eng::Engine engine;
    // If the scratch folder has no path, playback goes on without installing stored settings.
    if (!folder.path().empty()) eng::StoredSettings::Install(engine, folder.path());
    eng::Input& input = engine.Service<eng::Input>();
    eng::Renderer& renderer = engine.Service<eng::Renderer>();
    // Without pacing, presents do not wait for the display either.
    std::unique_ptr<eng::SdlRenderBackend> backend =
        eng::SdlRenderBackend::ForWindow(window->sdlWindow(), speed > 0.0);
    if (!backend) return Fail("cannot draw into the game window (see the error above)");
    renderer.SetBackend(std::move(backend));
    engine.Service<eng::Application>().UseSystemHandler(true);
    engine.Service<eng::AudioEngine>().OpenDevice();

    pegfall::LocalPlatformDef platformDef;
    platformDef.dataFolder = folder.path();
    // The recorded cosmetic seed is captured by value and returned on every call, in place of a
    // new one. Together with the restored clock and the match seed below, it makes playback start
    // from the recorded values.
    platformDef.newCosmeticSeed = [seed = replay->cosmeticSeed] { return seed; };
    platformDef.restoreClock = replay->clock;
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(engine, std::move(platformDef));
    pegfall::RegisterScenes(engine.scenes);
    platform.StartMatch(replay->seed);
    // Runs with no time passing and before the script is attached, so no recorded frame is used up
    // here. The loop below plays the recording from its first frame.
    engine.Frame(0.0f);

    eng::InputScript script;
    // Copied, because `replay` is const and its hash is still needed after the loop.
    script.frames = replay->frames;
    auto sdl = std::make_unique<eng::SdlInputSource>(window->sdlWindow(), window->points(), window->pixels());
    auto both = std::make_unique<ReplayInWindowSource>(std::move(sdl), std::move(script));
    // Taken before the move, which leaves `both` null. The object itself stays where it is on the
    // heap, so the reference is good for as long as the input service keeps the source.
    eng::ScriptInputSource& source = both->script;
    input.SetSource(std::move(both));

    eng::FramePacer pacer;
    // After the window's libraries have set theirs.
    eng::Interrupt::Install();
    float lastFrame = 0.0f;
    while (!engine.quitRequested() && !source.finished() && !eng::Interrupt::Requested()) {
        // Paced to the recorded frame times, so the match plays at its own speed.
        lastFrame = source.nextFrameTime();
        // Speed changes only the waiting, never the time the engine is given. At speed 2 a
        // recorded frame of 1/60 s is paced to 1/120 s but still simulated as 1/60 s, so the match
        // takes the same steps at any speed.
        if (speed > 0.0) pacer.NextFrame(lastFrame / speed);
        engine.Frame(lastFrame);
    }
    const std::optional<pegfall::MatchReplay>& again = platform.LastReplay();
    // One more frame carries out the replayed match's submission (into the
    // scratch records), so the platform closes with nothing left undone.
    if (again && !eng::Interrupt::Requested()) engine.Frame(lastFrame);
    // The comparison only chooses the wording: a different ending still gives exit code 0. If
    // there is no replay to compare, for example after quitting early, the match counts as not
    // ended as recorded.
    std::printf("replayed %zu frames: %s\n", source.framesPlayed(),
                again && again->hash == replay->hash ? "the match ended as recorded"
                                                     : "the match did not end as recorded");
    engine.Quit();
    return eng::Interrupt::Requested() ? 128 + eng::Interrupt::Signal() : 0;
}

}  // namespace app
