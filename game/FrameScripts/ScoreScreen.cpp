/*
 * Runs the end-of-match screen: it totals the match, reveals the figures step by step, keeps the
 * best scores and sends the result. ShowScore settles the breakdown, final score, bests and
 * submission in one call, while the reveal is a chain of tweens whose completions start the next
 * step, from OpenSummary through staranimation and Fourthanimation to UpdateScore and the button.
 * Since the score doesn't wait for the animation, SkipReveal can run the chain to its end at once.
 * Tween and service callbacks hold a reference to the component and do nothing once it is gone.
 */
#include "game/FrameScripts/ScoreScreen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/audio/AudioTweens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/StoredSettings.h"
#include "engine/text/Culture.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

namespace {

constexpr eng::Vec3 kZero{0.0f, 0.0f, 0.0f};
constexpr eng::Vec3 kOne{1.0f, 1.0f, 1.0f};

// 32-bit results of wider arithmetic, held at the ends of the range instead of
// wrapping round to a nonsense score.
int Saturate(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// 10 points per whole second left: 12.9 s are worth 120. A clock that has
// counted a frame past zero (or holds no number at all) is worth nothing,
// never a negative bonus.
int TimeBonus(float secondsLeft) {
    // Written as a negated comparison so that NaN, which is not greater than zero either, also
    // ends here.
    if (!(secondsLeft > 0.0f)) return 0;
    // Capped before the cast, because an infinite or huge float doesn't fit an integer; the
    // product is then taken in 64 bits and saturated.
    const double whole = std::floor(std::min<double>(secondsLeft, std::numeric_limits<int>::max()));
    return Saturate(static_cast<int64_t>(whole) * 10);
}

void SetScale(eng::Transform& transform, eng::Vec3 scale) { transform.SetLocalScale(scale); }

void Pulse(const eng::Ref<eng::HapticSource>& source) {
    if (source) source->Play();
}

}  // namespace

// Formats the score as a float with seven significant digits, so large scores lose their low
// digits: 1234567 stays "1234567", but 12345678 becomes "1.234568E+07". FinalScore itself keeps
// the exact value.
std::string ScoreScreen::ScoreText(int score) {
    char buffer[32] = {};
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(score), std::chars_format::general, 7);
    std::string text(buffer, result.ptr);
    // The general form writes its exponent with a capital E ("1.234568E+07").
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

// ---------------------------------------------------------------------------
// Scene start

void ScoreScreen::Start() {
    ReportMissingReferences();
    // Has to come before any reveal step, since it records the resting positions that the reveal
    // returns to.
    HideSummary();
    LoadBestScores();
}

// Reports the gaps at the start and lets the screen carry on, because the later steps test the
// references they use. A new reference has to be added to this table by hand.
void ScoreScreen::ReportMissingReferences() const {
    const std::pair<const char*, bool> references[] = {
        {"FakeBGCanvas", bool(FakeBGCanvas)},
        {"scorescreencanvas", bool(scorescreencanvas)},
        {"scorepanel", bool(scorepanel)},
        {"scoresummryaudio", bool(scoresummryaudio)},
        {"Bubblesounds", Bubblesounds != nullptr},
        {"countersounds", countersounds != nullptr},
        {"sayyes", sayyes != nullptr},
        {"bgmusic", bool(bgmusic)},
        {"ScoreSummuryenablesound", ScoreSummuryenablesound != nullptr},
        {"basescoreobject", bool(basescoreobject)},
        {"basescoretext", bool(basescoretext)},
        {"roundsscoreobject", bool(roundsscoreobject)},
        {"roundsscoretext", bool(roundsscoretext)},
        {"timescoreobject", bool(timescoreobject)},
        {"timesscoretext", bool(timesscoretext)},
        {"finaltextcanvas", bool(finaltextcanvas)},
        {"Finalsscoretext", bool(Finalsscoretext)},
        {"SubmitButton", bool(SubmitButton)},
        {"besttoday", bool(besttoday)},
        {"bestalltime", bool(bestalltime)},
        {"newalltime", bool(newalltime)},
        {"newtoday", bool(newtoday)},
        {"BestDailyscoretext", bool(BestDailyscoretext)},
        {"bestAlltimescoretext", bool(bestAlltimescoretext)},
        {"scorehapticc", bool(scorehapticc)},
        {"increasehaptic", bool(increasehaptic)},
    };
    for (const auto& [name, present] : references)
        if (!present) eng::Log::Error("ScoreScreen: the reference {0} is not set; the steps that use it are skipped", name);
}

void ScoreScreen::HideSummary() {
    if (scorescreencanvas) scorescreencanvas->alpha = 0.0f;
    if (FakeBGCanvas) FakeBGCanvas->alpha = 0.0f;
    if (scorepanel) SetScale(scorepanel->transform, kZero);

    // Taken while the labels still sit where they were authored. RevealLine lowers a label and
    // moves it back to this point, so reading it after a reveal had begun could give a lowered
    // position.
    Basescoretargetpos = LocalPositionOf(basescoreobject);
    Basescoretexttargetpos = LocalPositionOf(basescoretext);
    roundsscoretargetpos = LocalPositionOf(roundsscoreobject);
    roundsscoretexttargetpos = LocalPositionOf(roundsscoretext);
    timescoretargetpos = LocalPositionOf(timescoreobject);
    timescoretexttargetpos = LocalPositionOf(timesscoretext);

    for (const eng::Ref<eng::Text>* label : {&basescoreobject, &basescoretext, &roundsscoreobject, &roundsscoretext,
                                             &timescoreobject, &timesscoretext})
        if (*label) (*label)->SetAlpha(0.0f);

    if (finaltextcanvas) {
        SetScale(finaltextcanvas->transform(), kZero);
        finaltextcanvas->alpha = 0.0f;
    }
    if (bestalltime) SetScale(bestalltime->transform, kZero);
    if (besttoday) SetScale(besttoday->transform, kZero);
    if (SubmitButton) {
        SetScale(SubmitButton->transform(), kZero);
        SubmitButton->alpha = 0.0f;
    }
}

eng::Vec3 ScoreScreen::LocalPositionOf(const eng::Ref<eng::Text>& label) {
    if (!label) return {};
    // A UI label's local position follows its layout: bring it up to date first.
    if (const eng::RectTransform* rect = label->gameObject().GetComponent<eng::RectTransform>()) rect->Sync();
    return label->transform().localPosition();
}

void ScoreScreen::LoadBestScores() {
    const eng::StoredSettings& settings = eng::StoredSettings::Of(engine());
    bestScoreToday = settings.GetInt(BestScoreTodayKey, 0);
    bestScoreAllTime = settings.GetInt(BestScoreAllTimeKey, 0);
    const std::optional<eng::DateTime> stored = StoredLastSavedDate(settings);
    if (!stored) {
        // No reading of the date is sure, so the stored bests stand; the
        // date is written again, readable from now on.
        SaveBestScoreToday();
        return;
    }
    lastSavedDate = *stored;

    // A saved date later than today (the clock was put back) keeps the day's best.
    if (eng::DateTime::Now().Date() > lastSavedDate.Date()) {
        // Whole dates are compared, not elapsed time: saved at 23:50 and opened at 00:10, the
        // day's best is cleared. Writing it back also moves the saved date to today, so another
        // start on the same day leaves it alone.
        bestScoreToday = 0;
        SaveBestScoreToday();
    }
}

// Gives the saved date, MinValue when none is stored, or nothing when a text exists but can't be
// read. LoadBestScores treats the last two differently: MinValue is older than today and clears
// the day's best, while nothing keeps it.
std::optional<eng::DateTime> ScoreScreen::StoredLastSavedDate(const eng::StoredSettings& settings) {
    if (!settings.HasKey(LastSavedDateKey)) return eng::DateTime::MinValue();
    const std::string text = settings.GetString(LastSavedDateKey);
    // The current culture first (the usual case), then the one that wrote
    // the date, then the culture-independent form.
    const eng::Culture& current = eng::Culture::Current();
    if (std::optional<eng::DateTime> parsed = current.ParseDateTime(text)) return parsed;
    constexpr std::size_t kLongestCultureName = 64;
    std::string writer = settings.GetString(LastSavedDateCultureKey);
    if (writer.size() > kLongestCultureName) writer.clear();
    // The current culture has just failed on this text, so it is not tried a second time.
    if (std::optional<eng::Culture> culture = eng::Culture::Find(writer); culture && !(*culture == current))
        if (std::optional<eng::DateTime> parsed = culture->ParseDateTime(text)) return parsed;
    if (std::optional<eng::DateTime> parsed = eng::DateTime::FromInvariantText(text)) return parsed;
    // Long damaged texts are shortened in the log line.
    constexpr std::size_t kShownCharacters = 64;
    const std::string shown = text.size() > kShownCharacters ? text.substr(0, kShownCharacters) + "..." : text;
    eng::Log::Warning("The stored LastSavedDate \"{0}\" cannot be read in culture {1}{2}: the stored best scores are "
                      "kept and the date is written again",
                      shown, current.Name(), writer.empty() ? std::string() : " nor in " + writer);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The summary

void ScoreScreen::ShowScore() {
    // A second call would submit the score again and restart the reveal, so just the first one
    // counts.
    if (scoreShown) {
        eng::Log::Info("ShowScore called again: the summary is already open");
        return;
    }
    // Set before the watchers are woken, so one that looks at the flag as it resumes finds it
    // true, and a later WakeWhenShown leaves its caller running.
    scoreShown = true;
    // Woken where they rest, each in its creation place in the update pass:
    // they run this frame if the pass has yet to reach them, as they did
    // when they looked for the flag every frame.
    for (const eng::Ref<eng::Component>& watcher : shownWatchers_)
        if (watcher) watcher->SetUpdating(true);
    shownWatchers_.clear();

    TakeBreakdown();
    if (GameManager* match = GameManager::Instance(engine())) match->FreezeScore();
    OpenSummary();
    // The first term is widened, which makes the whole sum 64-bit and lets Saturate cap it. A base
    // of 4000, 3 balls and 12.9 s give 4000 + 300 + 120 = 4420.
    FinalScore = Saturate(int64_t{TimesScore} + BaseScore + RoundsScore);
    // The new bests are kept the moment the score is: a program closed during
    // the reveal loses neither.
    bestsRaisedByFinal_ = RecordBestScores(FinalScore);
    finalRecorded_ = true;
    // RecordBestScores saves only when a best rose; this call also covers a date that
    // LoadBestScores rewrote without saving.
    eng::StoredSettings::Of(engine()).Save();
    TryToSubmitScore();
}

void ScoreScreen::OpenSummary() {
    eng::TweenRunner& tweens = engine().tweens;
    if (scorescreencanvas) scorescreencanvas->gameObject().SetActive(true);
    // The panel's growth carries the chain: its completion starts the score lines. Without a
    // panel, the lines don't appear.
    if (scorepanel)
        eng::DoLocalScale(tweens, scorepanel->transform, kOne, 0.4f)
            .SetEase(eng::Ease::OutExpo)
            .OnComplete(Step(&ScoreScreen::staranimation));
    if (scorescreencanvas) eng::DoFade(tweens, *scorescreencanvas, 1.0f, 0.3f);
    if (FakeBGCanvas) {
        FakeBGCanvas->gameObject().SetActive(true);
        eng::DoFade(tweens, *FakeBGCanvas, 1.0f, 0.3f);
    }
    PlayOnce(ScoreSummuryenablesound);
}

// Lifts a caption and its value into place from kLineDrop below while they fade in, then counts
// the value up. onCounted is passed on to AnimateScore, so it waits for the counting and doesn't
// run at all when the value label is missing.
void ScoreScreen::RevealLine(const eng::Ref<eng::Text>& caption, const eng::Ref<eng::Text>& value, eng::Vec3 captionAt,
                             eng::Vec3 valueAt, int count, std::function<void()> onCounted) {
    eng::TweenRunner& tweens = engine().tweens;
    const auto rise = [&tweens](eng::Text& label, eng::Vec3 at) {
        label.transform().SetLocalPosition({at.x, at.y - kLineDrop, at.z});
        eng::DoLocalMove(tweens, label.transform(), at, 0.3f).SetEase(eng::Ease::InOutExpo);
        return eng::DoFade(tweens, label, 1.0f, 0.4f);
    };
    if (caption) rise(*caption, captionAt);
    if (value) {
        eng::Text* label = value.Get();
        eng::Ref<ScoreScreen> self(this);
        // Hooked to the fade that rise returns: at 0.4 s it outlasts the 0.3 s move, so the number
        // starts counting on a label that is at rest and fully visible.
        rise(*label, valueAt).OnComplete([self, label, count, onCounted = std::move(onCounted)] {
            if (ScoreScreen* screen = self.Get()) screen->AnimateScore(count, label, onCounted, 0.4f);
        });
    }
    Pulse(scorehapticc);
    PlayOnce(Bubblesounds);
}

void ScoreScreen::staranimation() {
    RevealLine(basescoreobject, basescoretext, Basescoretargetpos, Basescoretexttargetpos, BaseScore, {});
    // The next two lines follow on real time, as the reveal was authored.
    engine().tweens.DelayedCall(0.3f, Step(&ScoreScreen::secondanimation), true).SetTarget(this).SetLink(*this);
    // Having this as target lets SkipReveal find and complete both timers, and the link ties them
    // to the component. The lines start 0, 0.3 and 0.6 s after the panel has opened, so their
    // animations overlap.
    engine().tweens.DelayedCall(0.6f, Step(&ScoreScreen::thirdanimation), true).SetTarget(this).SetLink(*this);
}

void ScoreScreen::secondanimation() {
    RevealLine(roundsscoreobject, roundsscoretext, roundsscoretargetpos, roundsscoretexttargetpos, RoundsScore, {});
}

// Of the three lines, this one alone has a follow-up: the total waits until the time bonus has
// been counted.
void ScoreScreen::thirdanimation() {
    RevealLine(timescoreobject, timesscoretext, timescoretargetpos, timescoretexttargetpos, TimesScore,
               Step(&ScoreScreen::Fourthanimation));
}

// Reveals the total, then counts it up over 1.4 s. The count starts when the fade is done, and its
// completion leads to FinalScoreScaleBack.
void ScoreScreen::Fourthanimation() {
    if (!finaltextcanvas) return;
    eng::TweenRunner& tweens = engine().tweens;
    eng::DoLocalScale(tweens, finaltextcanvas->transform(), kOne, 0.3f).SetEase(eng::Ease::OutBack);
    eng::Ref<ScoreScreen> self(this);
    eng::DoFade(tweens, *finaltextcanvas, 1.0f, 0.4f).OnComplete([self] {
        ScoreScreen* screen = self.Get();
        if (!screen) return;
        screen->AnimateScore(screen->FinalScore, screen->Finalsscoretext.Get(),
                             screen->Step(&ScoreScreen::FinalScoreScaleBack), 1.4f);
        Pulse(screen->increasehaptic);
        screen->PlayOnce(screen->countersounds);
    });
}

// Swells the total to a scale of 2.2 and brings it back to 1. The best scores come in as the
// shrink begins, not after it. With no total label, the chain ends here.
void ScoreScreen::FinalScoreScaleBack() {
    PlayOnce(sayyes);
    if (!Finalsscoretext) return;
    eng::TweenRunner& tweens = engine().tweens;
    eng::Transform* label = &Finalsscoretext->transform();
    eng::Ref<ScoreScreen> self(this);
    eng::DoLocalScale(tweens, *label, eng::Vec3{2.2f, 2.2f, 2.2f}, 0.4f)
        .SetEase(eng::Ease::InOutExpo)
        .OnComplete([self, label, &tweens] {
            ScoreScreen* screen = self.Get();
            if (!screen) return;
            eng::DoLocalScale(tweens, *label, kOne, 0.4f).SetEase(eng::Ease::InOutExpo);
            screen->ShowBestScore();
            Pulse(screen->scorehapticc);
        });
}

void ScoreScreen::ShowBestScore() {
    eng::TweenRunner& tweens = engine().tweens;
    if (besttoday) eng::DoLocalScale(tweens, besttoday->transform, kOne, 0.4f).SetEase(eng::Ease::OutBack);
    if (!bestalltime) return;
    eng::Ref<ScoreScreen> self(this);
    // The all-time box finishes last, at 0.5 s against 0.4 s for today's, so UpdateScore hangs on
    // it and puts its numbers and badges on boxes that are already open.
    eng::DoLocalScale(tweens, bestalltime->transform, kOne, 0.4f)
        .SetEase(eng::Ease::OutBack)
        .SetDelay(0.1f)
        .OnComplete([self] {
            if (ScoreScreen* screen = self.Get()) screen->UpdateScore(screen->FinalScore);
        });
}

// Makes the button visible and nothing more: interactable is switched on by OnSuccess, so a shown
// button doesn't mean an accepted score. Several paths end here, and a repeated call just tweens
// to the same values.
void ScoreScreen::AnimCompleted() {
    if (!SubmitButton) return;
    eng::TweenRunner& tweens = engine().tweens;
    eng::DoLocalScale(tweens, SubmitButton->transform(), kOne, 0.3f);
    eng::DoFade(tweens, *SubmitButton, 1.0f, 0.4f).SetDelay(0.1f);
}

void ScoreScreen::ChestIncrease() { AnimCompleted(); }

void ScoreScreen::delayedAnimCompleted() {
    engine().tweens.DelayedCall(3.5f, Step(&ScoreScreen::AnimCompleted)).SetLink(*this);
}

// Puts a component to rest until ShowScore wakes it. Once the summary is open there is nothing
// left to wait for, so the component is left as it is.
void ScoreScreen::WakeWhenShown(eng::Component& watcher) {
    if (scoreShown) return;
    shownWatchers_.emplace_back(&watcher);
    watcher.SetUpdating(false);
}

// Finishes the reveal's tweens rather than dropping them, so their completion callbacks still run
// and carry the chain on to the bests and the button. Works once, and only after ShowScore.
void ScoreScreen::SkipReveal() {
    if (!scoreShown || revealSkipped) return;
    revealSkipped = true;
    // Everything the reveal animates: the panel, its lines, the final score,
    // the best-score boxes and the button, and the reveal's own timers.
    std::vector<const void*> targets{this};
    const auto add = [&targets](const eng::Component* c) {
        if (!c) return;
        // Both are listed because fades act on the component, while moves and scales act on its
        // transform.
        targets.push_back(c);
        targets.push_back(&c->transform());
    };
    add(scorescreencanvas.Get());
    add(FakeBGCanvas.Get());
    add(finaltextcanvas.Get());
    add(Finalsscoretext.Get());
    add(SubmitButton.Get());
    for (const eng::Ref<eng::Text>* line : {&basescoreobject, &basescoretext, &roundsscoreobject, &roundsscoretext,
                                             &timescoreobject, &timesscoretext})
        add(line->Get());
    if (scorepanel) targets.push_back(&scorepanel->transform);
    if (besttoday) targets.push_back(&besttoday->transform);
    if (bestalltime) targets.push_back(&bestalltime->transform);
    // Each completion may start the next step: go round until nothing is left
    // (the reveal has fewer than a dozen steps; the bound only guards a loop).
    eng::TweenRunner& tweens = engine().tweens;
    // If the panel is still opening, round one finds no timers under this but completes the panel,
    // which starts the first line and both timers; round two completes those timers, and so on
    // down the chain. A round that reaches nothing ends the loop.
    for (int round = 0; round < 64; ++round) {
        int reached = 0;
        for (const void* target : targets) reached += tweens.Kill(target, /*complete=*/true);
        if (reached == 0) break;
    }
}

// Lowers the music to a fifteenth of its present volume, for instance from 0.6 to 0.04, rather
// than to silence. The match is marked done whether or not there is music.
void ScoreScreen::FadeBGmusic() {
    if (bgmusic) eng::DoFade(engine().tweens, *bgmusic, bgmusic->volume() / 15.0f, 0.4f).SetEase(eng::Ease::InQuad);
    MarkMatchDone();
}

// Returns without calling onComplete when there is no label, so a missing label stops the chain at
// this step.
void ScoreScreen::AnimateScore(int endValue, eng::Text* animatedtext, std::function<void()> onComplete,
                               float duration) {
    if (!animatedtext) return;
    eng::CountUp(engine().tweens, *animatedtext, endValue, duration, std::move(onComplete));
}

void ScoreScreen::AnimateScoreNoAnim(int endValue, eng::Text* animatedtext, float duration) {
    if (!animatedtext) return;
    eng::CountUp(engine().tweens, *animatedtext, endValue, duration);
}

void ScoreScreen::PlayOnce(const eng::AudioClipPtr& clip) const {
    if (scoresummryaudio && clip) scoresummryaudio->PlayOneShot(clip);
}

// Wraps a member function for use as a callback. The reference is looked up when the callback
// fires, so a timer or tween that outlives the screen calls nothing.
std::function<void()> ScoreScreen::Step(void (ScoreScreen::*step)()) {
    eng::Ref<ScoreScreen> self(this);
    return [self, step] {
        if (ScoreScreen* screen = self.Get()) (screen->*step)();
    };
}

// ---------------------------------------------------------------------------
// Best scores

ScoreScreen::NewBests ScoreScreen::RecordBestScores(int score) {
    // Both tests below are strict, so matching a best is no new best. With 500 today and 900 all
    // time, a score of 700 raises just today's.
    NewBests raised;
    if (score > bestScoreToday) {
        bestScoreToday = score;
        SaveBestScoreToday();
        raised.today = true;
    }
    if (score > bestScoreAllTime) {
        bestScoreAllTime = score;
        SaveBestScoreAllTime();
        raised.allTime = true;
    }
    if (raised.today || raised.allTime) eng::StoredSettings::Of(engine()).Save();
    return raised;
}

void ScoreScreen::UpdateScore(int newScore) {
    currentScore = newScore;

    NewBests raised = RecordBestScores(newScore);
    // The final score raised them already when the summary took it.
    if (finalRecorded_ && newScore == FinalScore) {
        raised.today = raised.today || bestsRaisedByFinal_.today;
        raised.allTime = raised.allTime || bestsRaisedByFinal_.allTime;
    }
    ShowBest(BestDailyscoretext, bestScoreToday, raised.today ? newtoday : eng::Ref<eng::GameObject>{});
    ShowBest(bestAlltimescoretext, bestScoreAllTime, raised.allTime ? newalltime : eng::Ref<eng::GameObject>{});

    AnimCompleted();
}

void ScoreScreen::ShowBest(const eng::Ref<eng::Text>& label, int value, const eng::Ref<eng::GameObject>& badge) {
    PlayOnce(Bubblesounds);
    AnimateScoreNoAnim(value, label.Get(), 0.3f);
    if (!badge) return;
    // Shrunk before it is switched on, so the badge doesn't flash at full size ahead of its tween.
    SetScale(badge->transform, kZero);
    badge->SetActive(true);
    eng::DoLocalScale(engine().tweens, badge->transform, kOne, 0.4f);
}

// Stores the best together with the moment and the name of the culture that formatted it, because
// StoredLastSavedDate needs that name to read the text after the current culture has changed. The
// values are only set here; RecordBestScores and ShowScore call Save.
void ScoreScreen::SaveBestScoreToday() {
    lastSavedDate = eng::DateTime::Now();
    eng::StoredSettings& settings = eng::StoredSettings::Of(engine());
    settings.SetInt(BestScoreTodayKey, bestScoreToday);
    settings.SetString(LastSavedDateKey, eng::Culture::Current().FormatDateTime(lastSavedDate));
    settings.SetString(LastSavedDateCultureKey, eng::Culture::Current().Name());
}

void ScoreScreen::SaveBestScoreAllTime() {
    eng::StoredSettings::Of(engine()).SetInt(BestScoreAllTimeKey, bestScoreAllTime);
}

// ---------------------------------------------------------------------------
// Submission

void ScoreScreen::TryToSubmitScore() {
    // Built anew on each try from FinalScore, which must be settled by then; RetrySubmit comes
    // through here as well.
    const std::string scoreText = ScoreText(FinalScore);
    // The platform answers on a later frame, perhaps after the scene is gone:
    // the callbacks reach this component only while it lives.
    eng::Ref<ScoreScreen> self(this);
    TournamentService::SubmitScore(
        scoreText,
        [self] {
            if (ScoreScreen* screen = self.Get()) screen->OnSuccess();
        },
        [self](const std::string& reason) {
            if (ScoreScreen* screen = self.Get()) screen->OnFailure(reason);
        });
    eng::Log::Info("Sending Score to Vyrex is : {0}", scoreText);
    TournamentService::GetPlayer();
}

void ScoreScreen::OnSuccess() {
    eng::Log::Info("Success");
    TournamentService::EndReplay();
    if (SubmitButton) SubmitButton->interactable = true;
}

// Shows the result at once and queues another try. A retry that fails lands here again, with no
// limit on the number of tries.
void ScoreScreen::OnFailure(const std::string& reason) {
    eng::Log::Warning("Fail: {0}", reason);
    TournamentService::DisplayResultsWithScore(FinalScore);
    StartRoutine(RetrySubmit());
}

eng::Routine ScoreScreen::RetrySubmit() {
    co_await eng::WaitForSeconds{kRetrySeconds};
    TryToSubmitScore();
}

// ---------------------------------------------------------------------------
// Leaving the match

void ScoreScreen::ReturnToVyrexUI() {
    if (bgmusic) bgmusic->Stop();
    TournamentService::ReturnToLobby();
}

void ScoreScreen::LoadSceneProgression() { StartRoutine(LoadAsyncScene()); }

eng::Routine ScoreScreen::LoadAsyncScene() {
    std::shared_ptr<eng::AsyncOperation> load = engine().scenes.LoadSceneAsync(game::SceneIndices::Progression);
    // The loop below keeps the routine, and with it the shared handle to the load, going until the
    // load reports that it is done.
    load->allowSceneActivation = true;
    while (!load->isDone) co_await eng::NextFrame{};
}

// ---------------------------------------------------------------------------
// The match's clock and score

void ScoreScreen::TakeBreakdown() {
    if (timereffect* clock = timereffect::instance(engine())) {
        // The clock is stopped before its time is read, so the bonus matches the time at which it
        // stands.
        clock->timerIsRunning = false;
        TimesScore = TimeBonus(clock->timeRemaining);
    } else {
        eng::Log::Error("ScoreScreen: there is no match clock; the time bonus is 0");
        TimesScore = 0;
    }
    if (const GameManager* match = GameManager::Instance(engine())) {
        BaseScore = match->currentScore;
        // Widened before multiplying, so a large ball count is capped instead of overflowing; 3
        // balls give 300.
        RoundsScore = Saturate(int64_t{match->ballsRemaining} * 100);
    } else {
        eng::Log::Error("ScoreScreen: there is no match object; the peg score and the balls bonus are 0");
        BaseScore = 0;
        RoundsScore = 0;
    }
}

void ScoreScreen::MarkMatchDone() {
    if (timereffect* clock = timereffect::instance(engine())) clock->isgamedone = true;
    else eng::Log::Error("ScoreScreen: there is no match clock to mark the match done on");
}

}  // namespace pegfall
