#pragma once
// Records a match's replay, from the game scene's first frame to the end of
// the frame of its first score submission.
//
// At the game scene's load it gives the engine's ordinary random source a
// seed of its own (so the cosmetic draws of the match can be played again),
// notes the engine's clocks (or restores recorded ones, for a re-simulation)
// and starts recording the input. At the end of the frame in which the first
// submission was made it takes the match's state hash and the frames.
//
// When the input is already being recorded by someone else (play
// --record-input), that recording is left running and the match's frames are
// copied out of it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/replay/MatchReplay.h"

namespace pegfall {

class ReplayRecorder {
public:
    // The game scene of a match has loaded (step 7 of this frame).
    // `restore`: the clocks to put back, when re-simulating a replay.
    void Begin(eng::Engine& engine, uint64_t matchSeed, uint64_t cosmeticSeed, const std::optional<ReplayClock>& restore);
    // The match's first submission was made in this frame.
    void MarkEnd();
    // Step 8: once the end is marked, finishes the replay and hands it back
    // (once); nothing otherwise.
    std::optional<MatchReplay> EndFrame(eng::Engine& engine, const std::string& board);
    // The match was left before it ended: nothing is kept.
    void Abandon(eng::Engine& engine);

    bool Recording() const { return active; }
    // The end is marked: this frame's EndFrame finishes the replay.
    bool Ending() const { return active && ending; }
    // The frames played since Begin, this frame included once its input is
    // in; with `after`, those after the first `after` of them.
    std::vector<eng::ScriptFrame> FramesSoFar(const eng::Engine& engine, size_t after = 0) const;

private:
    bool active = false;
    bool ending = false;
    // Whether the input recording was started here (and is stopped here).
    bool ownsRecording = false;
    // Where the match's frames begin in the input's recording.
    size_t firstFrame = 0;
    MatchReplay replay;
};

}  // namespace pegfall
