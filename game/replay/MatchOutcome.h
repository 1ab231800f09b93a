#pragma once
// The numbers of a match as its game scene holds them: how it ended, the
// summary's breakdown, the balls and the time left, the pegs; and the match's
// state hash, the scene's own (eng::HashScene) followed by these numbers.

#include <cstdint>
#include <string>

namespace eng {
class Scene;
}

namespace pegfall {

struct MatchOutcome {
    // "board-cleared", "balls-gone" or "time-out"; empty while the match runs.
    std::string end;
    int finalScore = 0;
    int baseScore = 0;
    int roundsScore = 0;
    int timesScore = 0;
    int ballsRemaining = 0;
    float timeRemaining = 0.0f;
    int pegsHit = 0;
    int pegsAtStart = 0;
    // The summary has opened (ShowScore ran).
    bool summaryShown = false;
};

// Reads the match object, the clock and the summary of the scene.
MatchOutcome ReadMatchOutcome(const eng::Scene& scene);

// The scene's state hash with the match's numbers added.
uint64_t MatchHash(const eng::Scene& scene);

}  // namespace pegfall
