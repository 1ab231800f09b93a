#pragma once
// GameManager: the one match object of the game scene. It keeps the running
// peg score, the balls left and the peg progress, shows them, plays the
// extra-ball pop-up, and at the end of every shot decides whether the match is
// over (board cleared or balls gone). Both ends it decides play a 1.9 s pop-up
// and then open the score summary.
//
// Points are worked out by the ball and the bucket and added here; the ball
// also counts its pegs here and takes itself off the count when it leaves play.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace eng {
class Engine;
class AudioSource;
class CanvasGroup;
class Slider;
class Text;
class UiImage;
class WorldText;
}  // namespace eng

namespace pegfall {

class PegManager;
class ScoreScreen;

class GameManager : public eng::Component {
public:
    // Game State
    int currentScore = 0;
    // Balls left; the authored value is the number a match begins with.
    int ballsRemaining = 10;
    // UI References
    eng::Ref<eng::Text> scoreText;
    // Placed in the play field, not on the canvas.
    eng::Ref<eng::WorldText> ballCountText;
    // Progress UI
    eng::Ref<eng::Slider> progressSlider;
    eng::Ref<eng::Text> progressText;
    // Display Settings: {0} = pegs hit, {1} = pegs at start.
    std::string textFormat = "{0} / {1}";
    bool showPercentage = false;
    // Animation Settings
    float sliderAnimationDuration = 0.3f;
    eng::Ease sliderEaseType = eng::Ease::OutQuad;
    // Found by type when the scene starts.
    eng::Ref<PegManager> pegManager;
    int totalPegsAtStart = 0;
    int pegsHit = 0;
    eng::Ref<eng::AudioSource> GameManagerAudio;
    eng::AudioClipPtr OutOfBalls;
    eng::AudioClipPtr WinGame;
    eng::Ref<eng::Text> OutOfBallsOverlay;
    eng::Ref<eng::UiImage> GameCompletedOverlay;
    eng::Ref<eng::CanvasGroup> WinPanel;
    eng::Ref<ScoreScreen> ScoreManager;
    eng::Ref<eng::Text> ExtraBall;

    // Run-time state: the board was found cleared, or EndGame ended the
    // match. The clock reads them so that a return of focus never restarts a
    // match that has ended.
    bool boardCleared = false;
    bool endedByControl = false;
    // Run-time state: an ending pop-up (board cleared, out of balls, time
    // over) has begun. A match has one end: no other pop-up, sound or
    // summary follows.
    bool endingStarted = false;
    // Run-time state: the summary has taken the score; nothing changes it
    // or its display from then on.
    bool scoreFrozen = false;

    // The live match object, or nullptr when there is none.
    static GameManager* Instance(const eng::Engine& engine);

    // The ball counts one newly touched peg.
    void OnPegHit();
    void AddScore(int points);
    // The ball left play.
    void UseBall();
    void AddExtraBalls(int count);
    // After every fully resolved shot: ends the match when the board is
    // cleared or the balls are gone.
    void CheckLevelCompletion();
    // Recounts the pegs and restarts the progress.
    void InitializeProgress();
    void ResetProgress();
    void RefreshProgress();
    // For authored controls: a fresh score and ten balls.
    void ResetGame();
    // For authored controls: stops the clock at 0 and takes every ball away.
    void EndGame();

    int GetScore() const { return currentScore; }
    int GetBallsRemaining() const { return ballsRemaining; }
    int GetTotalPegs() const { return totalPegsAtStart; }
    int GetPegsHit() const { return pegsHit; }
    // Pegs hit over pegs at start (not in percent); 0 with no pegs counted.
    float GetProgressPercentage() const;
    // Whether something has ended the match for good in this scene.
    bool MatchEnded() const { return boardCleared || endedByControl; }
    // Whether an end has been decided: any of the above, or an ending pop-up begun.
    bool EndDecided() const { return MatchEnded() || endingStarted; }
    // Claims the match's one ending; false when another ending began first.
    bool BeginEnding();
    // The summary took the score: later points are not counted.
    void FreezeScore() { scoreFrozen = true; }

    // The pop-ups.
    void ExtraBallAnimation();
    void GameCopleteAnimation();
    void OnGameOver();

    void UpdateUI();
    void UpdateProgressUI(bool animate);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    eng::Routine InitializeAtEndOfFrame();
    void OpenSummary();
};

}  // namespace pegfall
