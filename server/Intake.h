#pragma once
// What the server reads from a submitted replay before it queues it: the
// replay must parse, stay inside the bounds of a real match, and name the
// match's seed. Nothing here trusts the replay's own score: that is the
// verify worker's to work out.

#include <cstdint>
#include <optional>
#include <string>

#include "game/replay/MatchReplay.h"

namespace pegserver {

// The largest replay text taken, in bytes.
constexpr size_t kMaxReplayBytes = 2 * 1024 * 1024;
// A match is never longer than this much game time, and no frame longer
// than the engine's largest step.
constexpr double kMaxGameSeconds = 400.0;
constexpr float kMaxFrameTime = 0.25f;
constexpr size_t kMaxFrames = 200'000;
// The highest score a claim may name.
constexpr long long kMaxScore = 100'000'000;

// The player's input timing, kept as evidence.
struct InputTiming {
    int touches = 0;
    // Game seconds between successive presses; none with fewer than two.
    std::optional<double> minGap;
    std::optional<double> meanGap;
};

struct ReplayFacts {
    pegfall::MatchReplay replay;
    bool inputsEdited = false;
    double gameSeconds = 0.0;
    InputTiming timing;
    // The frames' own hash, which names a copied replay.
    std::string inputsHash;
};

// The facts, or the reason the replay is refused (in `problem`).
std::optional<ReplayFacts> ReadSubmittedReplay(const std::string& text, std::string& problem);

// A score as a request may give it: a JSON integer or a text of digits, in
// [0, kMaxScore]. Nothing otherwise.
std::optional<int> ParseClaimedScore(const std::string& text);

}  // namespace pegserver
