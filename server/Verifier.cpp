/*
 * Judges a replay by collecting every disagreement as a sentence; an empty list is what makes it
 * verified. The bot's score comes from the same game code, run from a seed instead of a replay.
 */
#include "server/Verifier.h"

#include "engine/core/Format.h"
#include "game/replay/Simulation.h"
#include "game/replay/VerifyReplay.h"
#include "game/tournament/MatchSeed.h"

namespace pegserver {

Verdict VerifySubmission(const std::string& replayText, uint64_t matchSeed, int claimedScore) {
    Verdict verdict;
    pegfall::ReplayReadResult read = pegfall::ParseReplay(replayText);
    // Without a readable replay there is nothing to simulate, so the verdict keeps its defaults:
    // not verified, score 0.
    if (!read.replay) {
        verdict.reason = "the replay cannot be read: " + read.error;
        return verdict;
    }
    std::vector<std::string> differences;
    // A wrong seed does not end the check; the replay is still simulated, so the reason can name
    // further differences.
    if (read.replay->seed != matchSeed)
        differences.push_back(eng::Format("the replay is of seed {0}, the match's seed is {1}",
                                          pegfall::MatchSeed::Format(read.replay->seed),
                                          pegfall::MatchSeed::Format(matchSeed)));
    const pegfall::VerifyResult result = pegfall::VerifyReplay(*read.replay, read.inputsEdited);
    for (const std::string& d : result.differences) differences.push_back(d);
    if (result.ended) verdict.score = result.resimulated.finalScore;
    // A re-simulation that did not end has no final score to hold the claim against.
    if (result.ended && claimedScore != verdict.score)
        differences.push_back(eng::Format("the claimed score is {0}, the re-simulation scored {1}", claimedScore,
                                          verdict.score));
    verdict.verified = differences.empty();
    for (size_t i = 0; i < differences.size(); ++i) verdict.reason += (i ? "; " : "") + differences[i];
    return verdict;
}

int StrongBotScore(uint64_t seed, int candidates) {
    pegfall::SimulationDef def;
    def.seed = seed;
    def.bot = pegfall::BotKind::Aim;
    def.candidates = candidates;
    return pegfall::Simulate(def).outcome.finalScore;
}

}  // namespace pegserver
