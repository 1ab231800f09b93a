#pragma once
// The score summary's objects for the game scene: the backdrop, the panel
// with the three score lines, the final score, the best-score blocks with
// their badges, the submit button, the summary's sound source and its two
// haptic sources, all wired into a ScoreScreen on the scene's overlays.

namespace eng {
class Scene;
}  // namespace eng

namespace pegfall {

class ScoreScreen;
struct GameSceneRefs;

// Builds the summary over the match's overlays and makes it the summary that
// the match object and the clock open. The match's music is the one the
// summary fades and stops; the submit button leaves for the platform's lobby
// once a submission has succeeded.
ScoreScreen& AddScoreScreen(eng::Scene& scene, const GameSceneRefs& refs);

}  // namespace pegfall
