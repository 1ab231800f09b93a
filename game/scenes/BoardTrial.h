#pragma once
// Plays a board for a few frames in the game scene, headless, as a match
// would show it: the fuzz target runs every board it accepts through this,
// so a board that reads well but freezes, crashes or leaves its pegs out in
// play is caught as well.

#include "game/GameScripts/BoardFile.h"

namespace pegfall {

struct BoardTrialResult {
    // Pegs of the board standing in the scene after the frames.
    int pegs = 0;
    int frames = 0;
};

// Builds the game scene with `board` as its only layout and runs `frames`
// frames of 1/60 s.
BoardTrialResult TryBoard(const BoardDefinition& board, int frames);

}  // namespace pegfall
