#pragma once
// A match's replay: what it takes to play the match again exactly as it was
// played, and what it ended with, so that a re-simulation can be checked.
//
// It is kept in the project's one timed event format (an input script) with
// these meta lines before the frames:
//
//   build          the build that recorded it: version + source commit
//   seed           the match seed, 16 hexadecimal digits
//   board          the board the seed drew ("none" when no board was reported),
//                  with %XX for spaces and other bytes (see BoardWord)
//   cosmetic-seed  the seed the engine's ordinary random source was given when
//                  the game scene loaded
//   screen         the screen in pixels, "540x960" (the walls stand at its edges)
//   start-time, start-real-time, start-frame, start-physics, start-focus
//                  the engine's clocks, physics time owed and input focus at
//                  the game scene's load, restored before a re-simulation
//   end            "board-cleared", "balls-gone" or "time-out"
//   final-score    the score the summary submitted
//   hash           the state hash (MatchHash) at the end of the frame of the
//                  first submission, 16 hexadecimal digits
//   frames         the number of frames
//   inputs         a hash of the frames (times and events), so an edited
//                  frame is named as such
//
// The frames run from the game scene's first frame to the frame of the first
// submission, inclusive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputScript.h"

namespace pegfall {

// The engine's clocks when the game scene loaded.
struct ReplayClock {
    double time = 0.0;
    double realTime = 0.0;
    uint64_t frame = 0;
    double physicsOwed = 0.0;
    bool focused = true;

    bool operator==(const ReplayClock&) const = default;
};

struct MatchReplay {
    std::string build;
    uint64_t seed = 0;
    std::string board = "none";
    uint64_t cosmeticSeed = 0;
    eng::Vec2 screen{540.0f, 960.0f};
    ReplayClock clock;
    std::string end;
    int finalScore = 0;
    uint64_t hash = 0;
    std::vector<eng::ScriptFrame> frames;

    // The script with its meta lines; the inputs hash is worked out here.
    eng::InputScript ToScript() const;
    // The script's text, written from this replay's frames without copying them.
    std::string ToText() const;

private:
    // The meta lines alone.
    std::vector<eng::ScriptMeta> Meta() const;
};

// The board's name as its meta line holds it: %XX for every byte outside
// '!'..'~' and for '%', or "board-<hash>" for a name that would not fit.
// Boards are compared by this form.
std::string BoardWord(const std::string& board);

// This build's identity: "0.1.0+<commit>".
std::string BuildIdentity();

// A hash of frame times and events, as the `inputs` meta line holds it.
uint64_t HashFrames(const std::vector<eng::ScriptFrame>& frames);

struct ReplayReadResult {
    std::optional<MatchReplay> replay;
    // Why the text is not a replay, when it is not.
    std::string error;
    // The `inputs` line disagrees with the frames: they were edited after
    // the recording (reported as a difference, not as a broken file).
    bool inputsEdited = false;
};

// Reads a replay from a parsed script: every meta line must be there and
// well formed.
ReplayReadResult ReadReplay(const eng::InputScript& script);
// Reads a replay from text or from a file; the error names the line or the
// meta key at fault.
ReplayReadResult ParseReplay(std::string_view text);
ReplayReadResult LoadReplay(const std::string& path);

}  // namespace pegfall
