#pragma once
// The verify worker's judgement of one submission: the replay is played again
// with the game's own headless code, and the score that counts is the one the
// re-simulation produces. The submission is verified only when the replay's
// record (frames, end, score, end-state hash) and the player's claimed score
// all agree with it; otherwise it is rejected with what differed.

#include <cstdint>
#include <string>

namespace pegserver {

struct Verdict {
    bool verified = false;
    // The re-simulation's final score (0 when it did not end).
    int score = 0;
    // What differed, one sentence each, joined by "; " (empty when verified).
    std::string reason;
};

Verdict VerifySubmission(const std::string& replayText, uint64_t matchSeed, int claimedScore);

// The score the strong (aiming) bot reaches on the seed, with `candidates`
// angles tried per shot.
int StrongBotScore(uint64_t seed, int candidates);

}  // namespace pegserver
