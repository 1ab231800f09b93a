#include "game/GameScripts/GameManager.h"

#include <algorithm>
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/WorldText.h"
#include "engine/text/CultureFormat.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTweens.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/PegManager.h"

namespace pegfall {

GameManager* GameManager::Instance(const eng::Engine& engine) { return engine.instances.Get<GameManager>(); }

namespace {

// The whole length of a pop-up: rise 0.8 s, hold 0.5 s, shrink 0.6 s.
constexpr float kPopUpLength = 1.9f;
// What ResetGame gives back, whatever the authored starting count.
constexpr int kResetBallCount = 10;

// Pops `element` up and runs `done` when it has shrunk away. Without the
// element the match still ends on time: `done` runs after the pop-up's length.
void PlayPopUp(eng::Component& owner, eng::Component* element, std::function<void()> done) {
    eng::TweenRunner& tweens = owner.engine().tweens;
    if (element) {
        eng::PopUp(tweens, *element, std::move(done));
        return;
    }
    tweens.DelayedCall(kPopUpLength, std::move(done)).SetLink(owner);
}

void Play(const eng::Ref<eng::AudioSource>& source, const eng::AudioClipPtr& clip) {
    if (source && clip) source->PlayOneShot(clip);
}

void Deactivate(eng::Component* element) {
    if (element) element->gameObject().SetActive(false);
}

}  // namespace

void GameManager::Awake() {
    if (GameManager* live = Instance(engine()); live && live != this) {
        scene().Destroy(&gameObject());
        return;
    }
    engine().instances.Set(this);
}

void GameManager::Start() {
    // A second match object is on its way out and takes no part.
    if (Instance(engine()) != this) return;
    UpdateUI();
    pegManager = scene().FindObjectOfType<PegManager>();
    if (!pegManager) {
        eng::Log::Error("PegManager not found in scene!");
        return;
    }
    StartRoutine(InitializeAtEndOfFrame());
}

eng::Routine GameManager::InitializeAtEndOfFrame() {
    // The board layout places its pegs during the first frame.
    co_await eng::WaitForEndOfFrame{};
    InitializeProgress();
}

void GameManager::OnDestroy() {
    if (progressSlider) engine().tweens.Kill(progressSlider.Get());
}

void GameManager::OnPegHit() {
    ++pegsHit;
    UpdateProgressUI(true);
}

void GameManager::AddScore(int points) {
    // The summary shows and submits the score it took; a ball still in play
    // after that scores nothing more.
    if (scoreFrozen) return;
    currentScore += points;
    UpdateUI();
}

void GameManager::UseBall() {
    // Only a ball that leaves play after EndGame took every ball away could
    // take the count below zero; the count stays at 0 then.
    ballsRemaining = std::max(0, ballsRemaining - 1);
    UpdateUI();
}

void GameManager::AddExtraBalls(int count) {
    ballsRemaining += count;
    UpdateUI();
    eng::Log::Info("Extra balls awarded! +{0} balls. Total: {1}", count, ballsRemaining);
    ExtraBallAnimation();
}

bool GameManager::BeginEnding() {
    if (endingStarted) return false;
    endingStarted = true;
    return true;
}

void GameManager::CheckLevelCompletion() {
    // Another end (time over, a pop-up already playing) was decided first.
    if (endingStarted) return;
    // EndGame took every ball away: the match ends as out of balls, never as a cleared board.
    if (!endedByControl && pegsHit >= totalPegsAtStart) {
        BeginEnding();
        eng::Log::Info("Level Completed - All pegs destroyed!");
        boardCleared = true;
        // The time left is kept for the summary's time bonus.
        if (timereffect* clock = timereffect::instance(engine())) clock->timerIsRunning = false;
        GameCopleteAnimation();
        return;
    }
    // The clock keeps counting through this pop-up; the summary stops it.
    if (ballsRemaining <= 0 && BeginEnding()) OnGameOver();
}

void GameManager::InitializeProgress() {
    if (!pegManager) return;
    pegManager->RefreshPegList();
    totalPegsAtStart = pegManager->GetRemainingPegCount();
    pegsHit = 0;
    eng::Log::Info("Level started with {0} pegs", totalPegsAtStart);
    if (progressSlider) {
        engine().tweens.Kill(progressSlider.Get());
        progressSlider->SetValue(0.0f);
    }
    UpdateProgressUI(false);
}

void GameManager::ResetProgress() { InitializeProgress(); }

void GameManager::RefreshProgress() { InitializeProgress(); }

void GameManager::ResetGame() {
    currentScore = 0;
    ballsRemaining = kResetBallCount;
    UpdateUI();
    InitializeProgress();
}

void GameManager::EndGame() {
    if (timereffect* clock = timereffect::instance(engine())) {
        clock->timerIsRunning = false;
        clock->timeRemaining = 0.0f;
    }
    ballsRemaining = 0;
    endedByControl = true;
    // The ball label shows the count it now has.
    UpdateUI();
}

float GameManager::GetProgressPercentage() const {
    if (totalPegsAtStart <= 0) return 0.0f;
    return static_cast<float>(pegsHit) / static_cast<float>(totalPegsAtStart);
}

void GameManager::UpdateUI() {
    if (scoreText) scoreText->SetText(eng::FormatArg(currentScore));
    if (ballCountText) ballCountText->text = eng::FormatArg(ballsRemaining);
}

void GameManager::UpdateProgressUI(bool animate) {
    // Not clamped: a fraction above 1 is shown as it is.
    const float fraction = GetProgressPercentage();
    if (progressSlider) {
        if (animate) {
            engine().tweens.Kill(progressSlider.Get());
            eng::DoValue(engine().tweens, *progressSlider, fraction, sliderAnimationDuration).SetEase(sliderEaseType);
        } else {
            progressSlider->SetValue(fraction);
        }
    }
    if (progressText) {
        // Written over the label's own text, so its storage is reused.
        if (showPercentage)
            eng::FormatCultureInto(progressText->text, "{0:F0}%", fraction * 100.0f);
        else
            eng::FormatCultureInto(progressText->text, textFormat, pegsHit, totalPegsAtStart);
    }
}

void GameManager::ExtraBallAnimation() {
    // The pop-up starts from the element's authored place and scale each time
    // and replaces one still playing, so every award is seen.
    if (!ExtraBall) return;
    // The pop-up is linked to the element's object (its RectTransform), so
    // its end runs only while that object lives: a plain pointer to it is
    // enough, and fits the callback without a trip to the heap.
    eng::GameObject* element = &ExtraBall->gameObject();
    eng::PopUp(engine().tweens, *ExtraBall, [element] { element->SetActive(false); });
}

void GameManager::GameCopleteAnimation() {
    if (WinPanel) {
        WinPanel->alpha = 0.0f;
        WinPanel->gameObject().SetActive(true);
    }
    Play(GameManagerAudio, WinGame);
    eng::Ref<GameManager> self = this;
    PlayPopUp(*this, GameCompletedOverlay.Get(), [self] {
        if (!self) return;
        if (self->WinPanel) eng::DoFade(self->engine().tweens, *self->WinPanel, 0.0f, 0.2f);
        Deactivate(self->GameCompletedOverlay.Get());
        self->OpenSummary();
        eng::Log::Info("Game Over Animation Complete");
    });
    if (WinPanel) eng::DoFade(engine().tweens, *WinPanel, 1.0f, 0.3f);
}

void GameManager::OnGameOver() {
    Play(GameManagerAudio, OutOfBalls);
    eng::Ref<GameManager> self = this;
    PlayPopUp(*this, OutOfBallsOverlay.Get(), [self] {
        if (!self) return;
        Deactivate(self->OutOfBallsOverlay.Get());
        self->OpenSummary();
        eng::Log::Info("Game Over Animation Complete");
    });
}

void GameManager::OpenSummary() {
    if (ScoreManager) ScoreManager->ShowScore();
}

}  // namespace pegfall
