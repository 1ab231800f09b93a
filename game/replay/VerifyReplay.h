#pragma once
// Checks a replay by playing it again: a headless match (MatchSession) with
// the recorded seed, screen, clocks and cosmetic seed, fed the recorded
// frames through the real input path, must end in the same frame with the
// same board, end, final score and state hash.

#include <string>
#include <vector>

#include "game/replay/MatchReplay.h"

namespace pegfall {

struct VerifyResult {
    bool ok = false;
    // One sentence per thing that differs.
    std::vector<std::string> differences;
    // Things worth saying that do not fail the check (another build).
    std::vector<std::string> notes;
    // What the re-simulation gave (its frames are those it played).
    MatchReplay resimulated;
    bool ended = false;
};

// `inputsEdited`: the replay's frames disagree with its inputs hash.
VerifyResult VerifyReplay(const MatchReplay& recorded, bool inputsEdited = false);

struct Resimulation {
    // The replay the match recorded; no value when it did not end within
    // the frames.
    std::optional<MatchReplay> replay;
    // The board the seed drew ("none" when none was reported).
    std::string board = "none";
};

// Plays the replay's frames in a fresh headless match.
Resimulation Resimulate(const MatchReplay& recorded);

}  // namespace pegfall
