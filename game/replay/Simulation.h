#pragma once
// One whole match played headless by a bot (MatchSession + ShotBot), with
// what the simulate command prints for it and the checks the soak makes:
// the summary opens exactly once, the final score is the base score plus
// 100 per ball left plus 10 per whole second left, the ball count never goes
// below 0, exactly one submission is made and it succeeds, and no error line
// is logged.

#include <filesystem>
#include <cstdint>
#include <filesystem>
#include <string>
#include <filesystem>
#include <vector>

#include "game/replay/AimBots.h"
#include "game/replay/MatchOutcome.h"
#include "game/replay/MatchReplay.h"

namespace pegfall {

struct SimulationDef {
    uint64_t seed = 1;
    BotKind bot = BotKind::Random;
    float frameTime = 1.0f / 60.0f;
    int candidates = 6;
    // Prefix every log line with the match's game time ("t=12.3500 ").
    bool stampLog = false;
    // Keep the match's settings and records here (empty: a scratch folder,
    // removed when the match is done).
    std::filesystem::path dataFolder{};
    // The aim bot's planner processes, kept between matches (not owned);
    // nullptr starts one for each match (see AimPlanner.h).
    AimPlanners* planners = nullptr;
};

struct SimulationResult {
    uint64_t seed = 0;
    std::string board;
    MatchOutcome outcome;
    int shots = 0;
    // How long each ball stayed in play, in game seconds: from its shot to
    // its leaving play (caught, dropped out or rescued), for the balls that
    // left before the match ended.
    std::vector<float> shotSeconds;
    int submissions = 0;
    int submissionsSucceeded = 0;
    uint64_t hash = 0;
    // Frames played from the game scene's first to the first submission's.
    size_t frames = 0;
    // Whether the match ended (its first submission was made) in time.
    bool ended = false;
    MatchReplay replay;
    // The soak's checks that failed, one sentence each.
    std::vector<std::string> violations;

    // The JSON object the simulate command prints.
    std::string ToJson() const;
};

// The most game time a match may take before it counts as stuck.
constexpr float kMaxMatchSeconds = 400.0f;

SimulationResult Simulate(const SimulationDef& def);

}  // namespace pegfall
