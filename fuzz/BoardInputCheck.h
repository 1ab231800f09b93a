#pragma once
// What must hold for every input to the board reader, whatever its bytes:
// it returns (never throws or crashes), and it either reads a whole board or
// refuses with one problem naming the file, never both and never neither.
// A board it accepts holds pegs, and every number in it is finite and within
// the documented limits, and it plays: a few frames of the game scene on it
// end, with every peg in place. Shared by the fuzz target (clang, libFuzzer) and the
// ordinary test that replays the corpus and every crash found (g++).

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string_view>

#include "game/GameScripts/BoardFile.h"
#include "game/scenes/BoardTrial.h"

namespace board_fuzz {

inline void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "board reader property broken: %s\n", what);
    std::abort();
}

inline bool Within(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

inline void CheckContent(const pegfall::BoardContent& content, int depth) {
    using Limits = pegfall::BoardLimits;
    Require(depth <= Limits::maxGroupDepth + 1, "groups nested deeper than the limit");
    for (const pegfall::BoardPeg& peg : content.pegs) {
        Require(Within(peg.position.x, Limits::maxCoordinate) && Within(peg.position.y, Limits::maxCoordinate),
                "peg position out of range");
        if (peg.pointValue) Require(*peg.pointValue >= 0 && *peg.pointValue <= Limits::maxPointValue, "point value");
    }
    for (const pegfall::BoardObstacle& o : content.obstacles) {
        Require(Within(o.position.x, Limits::maxCoordinate) && Within(o.position.y, Limits::maxCoordinate),
                "obstacle position out of range");
        Require(Within(o.angle, Limits::maxAngle), "obstacle angle out of range");
        Require(o.size.x > 0 && o.size.y > 0 && Within(o.size.x, Limits::maxSize) && Within(o.size.y, Limits::maxSize),
                "obstacle size out of range");
        Require(o.radius > 0 && Within(o.radius, Limits::maxSize), "obstacle radius out of range");
    }
    for (const pegfall::BoardGroup& g : content.groups) {
        Require(Within(g.position.x, Limits::maxCoordinate) && Within(g.position.y, Limits::maxCoordinate),
                "group position out of range");
        using L = pegfall::BoardLimits;
        for (const std::optional<float>& d : {g.moving.movementDuration, g.moving.intervalDuration,
                                              g.rotating.swingDuration, g.rotating.intervalDuration})
            if (d) Require(*d >= L::minDuration && *d <= L::maxDuration, "a duration outside its floor and limit");
        if (g.rotating.rotationSpeed) Require(std::isfinite(*g.rotating.rotationSpeed), "rotation speed not finite");
        CheckContent(g.content, depth + 1);
    }
}

inline void CheckInput(std::string_view text) {
    const pegfall::BoardLoadResult result = pegfall::ParseBoard(text, "fuzz.json");
    Require(result.board.has_value() != result.error.has_value(), "exactly one of board and error");
    if (result.error) {
        Require(result.error->file == "fuzz.json", "the error names the file");
        Require(!result.error->problem.empty(), "the error says what is wrong");
        Require(result.warnings.empty(), "a refused board carries no warnings");
        return;
    }
    Require(!result.board->name.empty(), "an accepted board has a name");
    Require(pegfall::CountPegs(result.board->content) > 0, "an accepted board has pegs");
    CheckContent(result.board->content, 1);
    // Reading is half of it: the board must play, too.
    constexpr int kTrialFrames = 5;
    const pegfall::BoardTrialResult trial = pegfall::TryBoard(*result.board, kTrialFrames);
    Require(trial.pegs == pegfall::CountPegs(result.board->content), "every peg of the board stands in play");
}

}  // namespace board_fuzz
