#pragma once
// ScoreScreen: the end-of-match summary of the game scene, both halves.
//
// The summary: ShowScore() stops the clock, splits the final score into the
// peg score, 100 per ball left and 10 per whole second left, opens the panel,
// submits the total at once and plays a staged reveal of about five seconds
// (the panel, the three lines one after another, the final score counting up
// and popping, the best-score blocks, the submit button).
//
// The best scores and the submission: the best of the day and of all time
// live in the stored settings ("BestScoreToday", "BestScoreAllTime",
// "LastSavedDate" in the culture's general date-and-time form); the day's
// best resets when the scene starts on a later day. The score goes to the
// platform through TournamentService::SubmitScore; every failure shows the
// platform's results with the score and tries again 2 s of game time later,
// without limit, until a submission succeeds (the submit button then becomes
// interactable) or the scene is left.
//
// Every reference below is authored by the scene builder and required; one
// that is missing is reported once when the scene starts and its step is
// skipped.

#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/haptics/HapticSource.h"
#include "engine/text/DateTime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace eng {
class StoredSettings;
}

namespace pegfall {

class ScoreScreen : public eng::Component {
public:
    // Authored references.
    eng::Ref<eng::CanvasGroup> FakeBGCanvas;
    eng::Ref<eng::CanvasGroup> scorescreencanvas;
    eng::Ref<eng::GameObject> scorepanel;
    eng::Ref<eng::AudioSource> scoresummryaudio;
    eng::AudioClipPtr Bubblesounds;
    eng::AudioClipPtr countersounds;
    eng::AudioClipPtr sayyes;
    eng::Ref<eng::AudioSource> bgmusic;
    eng::AudioClipPtr ScoreSummuryenablesound;
    eng::Ref<eng::Text> basescoreobject;
    eng::Ref<eng::Text> basescoretext;
    eng::Ref<eng::Text> roundsscoreobject;
    eng::Ref<eng::Text> roundsscoretext;
    eng::Ref<eng::Text> timescoreobject;
    eng::Ref<eng::Text> timesscoretext;
    eng::Ref<eng::CanvasGroup> finaltextcanvas;
    eng::Ref<eng::Text> Finalsscoretext;
    eng::Ref<eng::CanvasGroup> SubmitButton;
    eng::Ref<eng::GameObject> besttoday;
    eng::Ref<eng::GameObject> bestalltime;
    eng::Ref<eng::GameObject> newalltime;
    eng::Ref<eng::GameObject> newtoday;
    eng::Ref<eng::Text> BestDailyscoretext;
    eng::Ref<eng::Text> bestAlltimescoretext;

    // The breakdown, written by ShowScore().
    int BaseScore = 0;
    int RoundsScore = 0;
    int TimesScore = 0;
    int FinalScore = 0;

    // The six line labels' authored local positions, noted at scene start.
    eng::Vec3 Basescoretargetpos{};
    eng::Vec3 Basescoretexttargetpos{};
    eng::Vec3 roundsscoretargetpos{};
    eng::Vec3 roundsscoretexttargetpos{};
    eng::Vec3 timescoretargetpos{};
    eng::Vec3 timescoretexttargetpos{};

    // Best scores, loaded at scene start, recorded (and saved to disk) when
    // the summary takes the final score, and by UpdateScore.
    int bestScoreToday = 0;
    int bestScoreAllTime = 0;
    // The score passed to the last UpdateScore.
    int currentScore = 0;
    // When bestScoreToday was last saved.
    eng::DateTime lastSavedDate = eng::DateTime::MinValue();
    static constexpr const char* BestScoreTodayKey = "BestScoreToday";
    static constexpr const char* BestScoreAllTimeKey = "BestScoreAllTime";
    static constexpr const char* LastSavedDateKey = "LastSavedDate";
    // The culture "LastSavedDate" was written in, so a later run under
    // another culture can still read it.
    static constexpr const char* LastSavedDateCultureKey = "LastSavedDateCulture";

    // Authored haptic sources.
    eng::Ref<eng::HapticSource> scorehapticc;
    eng::Ref<eng::HapticSource> increasehaptic;

    // Set by the first ShowScore(): two ends of one match that overlap call
    // it twice, and only the first opens the summary and submits.
    bool scoreShown = false;
    // A component with nothing to do until the summary opens (the reveal's
    // skip, the summary's music) rests out of the frame's update pass and is
    // woken here by the first ShowScore(), instead of asking every frame.
    void WakeWhenShown(eng::Component& watcher);

    // Durations and distances of the reveal.
    static constexpr float kLineDrop = 150.0f;
    static constexpr float kRetrySeconds = 2.0f;

    void Start() override;

    // The summary.
    void ShowScore();
    void FadeBGmusic();
    void FinalScoreScaleBack();
    void ShowBestScore();
    void AnimCompleted();
    void ChestIncrease();
    void delayedAnimCompleted();
    // Plays the rest of the reveal at once: every running step of it is
    // completed, and so are the steps those start, so the summary shows its
    // final figures (and runs every callback of the reveal, in its order)
    // without waiting. The submission is not part of the reveal and is not
    // touched. Once per summary; nothing before the summary opens.
    void SkipReveal();
    bool revealSkipped = false;

    // The best scores, the submission and leaving the match.
    void TryToSubmitScore();
    void UpdateScore(int newScore);
    void ReturnToVyrexUI();
    void LoadSceneProgression();

    // The final score as the platform receives it: the score as a 32-bit
    // float in its general form with at most seven significant digits
    // (plain digits for every score below ten million).
    static std::string ScoreText(int score);

private:
    std::vector<eng::Ref<eng::Component>> shownWatchers_;
    struct NewBests {
        bool today = false;
        bool allTime = false;
    };
    // Raises the bests to `score` where it beats them and saves them to disk
    // at once; which of them it raised.
    NewBests RecordBestScores(int score);
    // The bests the summary's final score raised when it was taken.
    NewBests bestsRaisedByFinal_;
    bool finalRecorded_ = false;

    void staranimation();
    void secondanimation();
    void thirdanimation();
    void Fourthanimation();
    void AnimateScore(int endValue, eng::Text* animatedtext, std::function<void()> onComplete, float duration);
    void AnimateScoreNoAnim(int endValue, eng::Text* animatedtext, float duration);

    void SaveBestScoreToday();
    void SaveBestScoreAllTime();
    void OnSuccess();
    void OnFailure(const std::string& reason);
    eng::Routine RetrySubmit();
    eng::Routine LoadAsyncScene();

    // Steps of the scene start.
    void ReportMissingReferences() const;
    void HideSummary();
    static eng::Vec3 LocalPositionOf(const eng::Ref<eng::Text>& label);
    void LoadBestScores();
    // The stored "LastSavedDate" (the earliest date when there is none), or
    // nothing when no culture reads it.
    static std::optional<eng::DateTime> StoredLastSavedDate(const eng::StoredSettings& settings);

    // Steps of the summary.
    void TakeBreakdown();
    void MarkMatchDone();
    void OpenSummary();
    // One score line: caption and value rise and fade in, then the value counts up.
    void RevealLine(const eng::Ref<eng::Text>& caption, const eng::Ref<eng::Text>& value, eng::Vec3 captionAt,
                    eng::Vec3 valueAt, int count, std::function<void()> onCounted);
    // One best-score line: its sound, its count-up and, for a new best, its badge.
    void ShowBest(const eng::Ref<eng::Text>& label, int value, const eng::Ref<eng::GameObject>& badge);
    void PlayOnce(const eng::AudioClipPtr& clip) const;
    // A callback that runs `step` on this component while it lives.
    std::function<void()> Step(void (ScoreScreen::*step)());
};

}  // namespace pegfall
