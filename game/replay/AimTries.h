#pragma once
// What the aim bot's two planners share: its generator's stream, the range
// and limits of its tries, and the value of a try.

#include <cstdint>

namespace eng {
class Scene;
}  // namespace eng

namespace pegfall {

// The bots' own generators: the match seed with a constant of their own
// mixed in, so they draw apart from the match's streams.
constexpr uint64_t kAimBotStream = 0x5eed0b07u;
// A try gives up after this long without reaching the next shot or the
// match's end: longer than a whole match, since a ball that rides a moving
// element is never found stuck and stays in play until the clock ends the
// match.
constexpr float kMaxTrySeconds = 400.0f;
constexpr double kClearedBonus = 1.0e6;
// The most shots one planned match may take (a guard, far above the balls).
constexpr int kMaxAimedShots = 200;
// The cannon's authored range; the ShotBot clamps to the live one.
constexpr float kAimMin = -60.0f;
constexpr float kAimMax = 60.0f;

// The score now plus 100 for each ball left, or the final score when the
// summary shows (plus kClearedBonus for a cleared board).
double ValueOfTry(const eng::Scene& scene);

}  // namespace pegfall
