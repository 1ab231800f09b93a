/*
 * Gathers how a match ended and its numbers from the scene's objects, then folds them into a
 * 64-bit hash by which two runs can be compared. MatchHash hashes the scene first and then adds
 * what ReadMatchOutcome found. The scene is only read, and an object that isn't found leaves its
 * fields at their defaults.
 */
#include "game/replay/MatchOutcome.h"

#include "engine/core/Scene.h"
#include "engine/core/StateHash.h"
#include "engine/physics/SceneHash.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"

namespace pegfall {

namespace {

// How the match ended: a cleared board wins over a clock that ran out in the
// same shot, and either over the last ball.
std::string EndOf(const GameManager* match, const timereffect* clock, bool ended) {
    if (match && match->boardCleared) return "board-cleared";
    if (clock && clock->isfinished) return "time-out";
    return ended ? "balls-gone" : "";
}

}  // namespace

MatchOutcome ReadMatchOutcome(const eng::Scene& scene) {
    MatchOutcome outcome;
    const GameManager* match = scene.FindObjectOfType<GameManager>();
    const timereffect* clock = scene.FindObjectOfType<timereffect>();
    const ScoreScreen* summary = scene.FindObjectOfType<ScoreScreen>();
    if (match) {
        outcome.ballsRemaining = match->ballsRemaining;
        outcome.pegsHit = match->pegsHit;
        outcome.pegsAtStart = match->totalPegsAtStart;
    }
    if (clock) outcome.timeRemaining = clock->timeRemaining;
    if (summary) {
        outcome.summaryShown = summary->scoreShown;
        outcome.finalScore = summary->FinalScore;
        outcome.baseScore = summary->BaseScore;
        outcome.roundsScore = summary->RoundsScore;
        outcome.timesScore = summary->TimesScore;
    }
    // An open summary stands for a finished match here: without a cleared board or a finished
    // clock, `end` stays empty until the score is shown.
    outcome.end = EndOf(match, clock, outcome.summaryShown);
    return outcome;
}

uint64_t MatchHash(const eng::Scene& scene) {
    eng::StateHash hash;
    eng::HashScene(scene, hash);
    const MatchOutcome o = ReadMatchOutcome(scene);
    // The order and choice of fields shape the value, so a change here makes hashes recorded
    // earlier disagree.
    hash.Add(o.end).Add(o.finalScore).Add(o.baseScore).Add(o.roundsScore).Add(o.timesScore);
    hash.Add(o.ballsRemaining).Add(o.timeRemaining).Add(o.pegsHit).Add(o.pegsAtStart).Add(o.summaryShown);
    // Without a match object nothing is added, not even a zero.
    if (const GameManager* match = scene.FindObjectOfType<GameManager>()) hash.Add(match->currentScore);
    return hash.value();
}

}  // namespace pegfall
