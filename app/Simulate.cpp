// `pegfall simulate`: whole matches headless, one JSON line per match.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/ReplayCommands.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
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
    bool shotLengths = false;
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

int RunSimulate(const std::vector<std::string>& args) {
    SimulateOptions o;
    if (std::optional<std::string> problem = Parse(args, o)) return Usage(*problem);
    // Standard output carries the JSON lines only.
    eng::Log::SetStderrEnabled(false);
    if (!o.log.empty() && !eng::Log::SetFile(o.log)) {
        std::fprintf(stderr, "pegfall: cannot open the log file %s\n", o.log.c_str());
        return 1;
    }
    int code = 0;
    pegfall::ShotLengths lengths;
    for (int m = 0; m < o.matches; ++m) {
        pegfall::SimulationDef def;
        def.seed = *o.seed + static_cast<uint64_t>(m);
        def.bot = o.bot;
        def.frameTime = o.frameTime;
        def.candidates = o.candidates;
        def.stampLog = !o.log.empty();
        const pegfall::SimulationResult r = pegfall::Simulate(def);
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
    }
    if (o.shotLengths) std::printf("{\"matches\":%d,\"shotLengths\":%s}\n", o.matches, lengths.ToJson().c_str());
    eng::Log::SetFile("");
    return code;
}

}  // namespace app
