#pragma once
// The score summary's objects for the game scene: its own canvas over the
// match, the backdrop, the panel with the three score lines, the final score,
// the best-score blocks with their badges, the submit button, the summary's
// sound source and its two haptic sources, all wired into a ScoreScreen.
//
//     ScoreScreen& summary = AddScoreScreen(scene, musicSource);
//     gameManager->ScoreManager = &summary;

namespace eng {
class AudioSource;
class Scene;
}  // namespace eng

namespace pegfall {

class ScoreScreen;

// Above the match's own canvases, below the platform's results screen.
constexpr int kScoreSummarySortingOrder = 100;

// Builds the summary in `scene`; `bgmusic` is the match's background music
// (faded by FadeBGmusic, stopped on the way back to the lobby). The submit
// button leaves for the platform's lobby once a submission has succeeded.
ScoreScreen& AddScoreScreen(eng::Scene& scene, eng::AudioSource* bgmusic);

}  // namespace pegfall
