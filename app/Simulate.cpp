// `pegfall simulate`: whole matches headless, one JSON line per match.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/OutputPath.h"
#include "app/Progress.h"
#include "app/ReplayCommands.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Interrupt.h"
#include "engine/storage/DataFolder.h"
#include "game/replay/AimPlanner.h"
#include "game/replay/OrderedJobs.h"
#include "game/replay/ShotLengths.h"
#include "game/replay/Simulation.h"

namespace app {

namespace {

struct SimulateOptions {
    std::optional<uint64_t> seed;
    int matches = 1;
    pegfall::BotKind bot = pegfall::BotKind::Random;
    float frameTime = 1.0f / 60.0f;
    int candidates = 6;
    std::string log;
    std::string replayOut;
    bool check = false;
    int jobs = 1;
    bool shotLengths = false;
};

// One match's outcome and the log lines it wrote.
struct SimulatedMatch {
    pegfall::SimulationDef def;
    pegfall::SimulationResult result;
    std::string log;
    // Not played: a stop signal came first.
    bool skipped = false;
};

int Usage(const std::string& problem) {
    std::fprintf(stderr, "pegfall: %s\n\n%s", problem.c_str(), kReplayCommandsUsage);
    return 2;
}

template <typename T>
bool ReadWhole(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, out);
    return !text.empty() && error == std::errc() && end == last;
}

// Where the replay of the match with `seed` goes: the file itself for one
// match, else the file's name with the seed before its extension.
std::string ReplayPath(const std::string& file, uint64_t seed, int matches) {
    if (matches == 1) return file;
    std::filesystem::path path(file);
    const std::string stem = path.stem().string() + "-" + std::to_string(seed);
    return (path.parent_path() / (stem + path.extension().string())).string();
}

std::optional<std::string> Parse(const std::vector<std::string>& args, SimulateOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--check") {
            o.check = true;
            continue;
        }
        if (a == "--shot-lengths") {
            o.shotLengths = true;
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) return "option " + a + " needs a value";
        const std::string& v = args[++i];
        uint64_t seed = 0;
        if (a == "--seed") {
            if (!ReadWhole(v, seed)) return "--seed needs a whole number, not '" + v + "'";
            o.seed = seed;
        } else if (a == "--matches") {
            if (!ReadWhole(v, o.matches) || o.matches < 1) return "--matches needs a count of 1 or more, not '" + v + "'";
        } else if (a == "--bot") {
            const std::optional<pegfall::BotKind> kind = pegfall::ParseBotKind(v);
            if (!kind) return "--bot is random or aim, not '" + v + "'";
            o.bot = *kind;
        } else if (a == "--dt") {
            if (!ReadWhole(v, o.frameTime) || !std::isfinite(o.frameTime) || o.frameTime < 0.001f ||
                o.frameTime > 0.2f)
                return "--dt needs a frame time in seconds from 0.001 to 0.2, not '" + v + "'";
        } else if (a == "--candidates") {
            if (!ReadWhole(v, o.candidates) || o.candidates < 1 || o.candidates > 64)
                return "--candidates needs a count from 1 to 64, not '" + v + "'";
        } else if (a == "--jobs") {
            if (!ReadWhole(v, o.jobs) || o.jobs < 1 || o.jobs > kMaxJobs)
                return "--jobs needs a count of threads from 1 to " + std::to_string(kMaxJobs) + ", not '" + v + "'";
        } else if (a == "--log") {
            o.log = v;
        } else if (a == "--replay-out") {
            o.replayOut = v;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!o.seed) return "simulate needs --seed N";
    return std::nullopt;
}

}  // namespace

int RunSimulate(const std::vector<std::string>& args, const std::string& dataDir) {
    SimulateOptions o;
    if (std::optional<std::string> problem = Parse(args, o)) return Usage(*problem);
    // The replays' folder is checked before the matches are played.
    if (const std::string problem = OutputProblem("--replay-out", o.replayOut); !problem.empty()) {
        std::fprintf(stderr, "pegfall: %s\n", problem.c_str());
        return 1;
    }
    std::optional<std::filesystem::path> dataFolder;
    if (!dataDir.empty()) {
        dataFolder = eng::DataFolder::Resolve(dataDir);
        if (!dataFolder) {
            std::fprintf(stderr, "pegfall: cannot use the data folder %s\n", dataDir.c_str());
            return 1;
        }
        // Matches kept in one folder share its settings file: they are
        // played one after the other.
        o.jobs = 1;
    }
    // A stop signal lets the matches under way end at their next frame and
    // skips the rest.
    eng::Interrupt::Install();
    std::ofstream logFile;
    if (!o.log.empty()) {
        logFile.open(o.log, std::ios::app);
        if (!logFile) {
            std::fprintf(stderr, "pegfall: cannot open the log file %s\n", o.log.c_str());
            return 1;
        }
    }
    // Every match runs with its own engine, on one of the job threads; what
    // it prints is written here, in the order of the matches, so the output
    // is the same whatever the number of threads.
    // The aim bot's planner processes serve every match of the run.
    pegfall::AimPlanners planners;
    auto play = [&o, &dataFolder, &planners](size_t m) {
        SimulatedMatch match;
        if (eng::Interrupt::Requested()) {
            match.skipped = true;
            return match;
        }
        if (dataFolder) match.def.dataFolder = *dataFolder;
        match.def.seed = *o.seed + static_cast<uint64_t>(m);
        match.def.bot = o.bot;
        match.def.frameTime = o.frameTime;
        match.def.candidates = o.candidates;
        match.def.planners = &planners;
        match.def.stampLog = !o.log.empty();
        // Standard output carries the JSON lines only; the log lines are
        // kept for the log file.
        eng::Log::SetStderrEnabled(false);
        std::ostringstream lines;
        if (!o.log.empty()) eng::Log::SetStream(&lines);
        match.result = pegfall::Simulate(match.def);
        eng::Log::SetStream(nullptr);
        eng::Log::SetStderrEnabled(true);
        match.log = lines.str();
        return match;
    };
    int code = 0;
    pegfall::ShotLengths lengths;
    Progress progress(static_cast<size_t>(o.matches), "matches");
    auto report = [&](size_t, SimulatedMatch& match) {
        if (match.skipped || eng::Interrupt::Requested()) return;
        const pegfall::SimulationDef& def = match.def;
        const pegfall::SimulationResult& r = match.result;
        if (logFile.is_open()) logFile << match.log << std::flush;
        std::printf("%s\n", r.ToJson().c_str());
        std::fflush(stdout);
        lengths.Add(r.shotSeconds);
        if (!o.replayOut.empty() && r.ended) {
            const std::string path = ReplayPath(o.replayOut, def.seed, o.matches);
            std::string error;
            if (!eng::SaveInputScript(path, r.replay.ToScript(), &error)) {
                std::fprintf(stderr, "pegfall: cannot write the replay %s: %s\n", path.c_str(), error.c_str());
                code = 1;
            }
        }
        if (!r.ended) {
            std::fprintf(stderr, "pegfall: the match of seed %llu did not end\n", static_cast<unsigned long long>(def.seed));
            code = 1;
        }
        if (o.check)
            for (const std::string& v : r.violations) {
                std::fprintf(stderr, "pegfall: seed %llu (%s bot): %s\n", static_cast<unsigned long long>(def.seed),
                             pegfall::BotKindName(o.bot), v.c_str());
                code = 1;
            }
        progress.Step();
    };
    pegfall::RunInOrder<SimulatedMatch>(static_cast<size_t>(o.matches), o.jobs, play, report);
    if (eng::Interrupt::Requested()) {
        std::fprintf(stderr, "pegfall: stopped by signal %d\n", eng::Interrupt::Signal());
        return 128 + eng::Interrupt::Signal();
    }
    if (o.shotLengths) std::printf("{\"matches\":%d,\"shotLengths\":%s}\n", o.matches, lengths.ToJson().c_str());
    return code;
}

}  // namespace app
