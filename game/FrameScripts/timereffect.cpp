#include "game/FrameScripts/timereffect.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/haptics/HapticSource.h"
#include "engine/text/CultureFormat.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/PopUpRest.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTweens.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/GameScripts/GameManager.h"

namespace pegfall {

timereffect* timereffect::instance(const eng::Engine& engine) { return engine.instances.Get<timereffect>(); }

namespace {

constexpr float kOneMinute = 60.0f;
constexpr float kThirtySeconds = 30.0f;
constexpr float kDangerTime = 20.0f;
// How far below (and, leaving, above) its place the warning banner slides.
constexpr float kBannerDrop = 250.0f;
// The time-over pop-up's length, used when its image is absent.
constexpr float kPopUpLength = 1.9f;

}  // namespace

void timereffect::Awake() {
    // The first live clock stays the scene's clock.
    if (timereffect* live = instance(engine()); live && live != this) return;
    engine().instances.Set(this);
}

void timereffect::Update() {
    DisplayTime(timeRemaining);
    if (timerIsRunning) {
        if (engine().time.focused || isgamedone) {
            CountDown();
        } else {
            timerIsRunning = false;
            stoppedByFocusLoss = true;
        }
    }
    TintLabel();
}

void timereffect::CountDown() {
    if (timeRemaining > 0.0f) {
        timeRemaining -= engine().time.deltaTime;
        if (timeRemaining <= kOneMinute && !shown60) {
            Warn("1 Minute Left!", minuteaudio, minutehaptics);
            shown60 = true;
        }
        if (!shown30 && timeRemaining <= kThirtySeconds) {
            Warn("30 Seconds Left!", thirtysecaudio, thirtyhaptics);
            shown30 = true;
        }
        return;
    }
    if (isfinished) return;
    timeRemaining = 0.0f;
    timerIsRunning = false;
    // Another end's pop-up is already playing: the clock just stops at 0.
    GameManager* match = GameManager::Instance(engine());
    if (match && !match->BeginEnding()) return;
    eng::Log::Info("Time has run out!");
    isfinished = true;
    TimeOverAnimation();
}

void timereffect::Warn(const char* text, const eng::AudioClipPtr& sound, const eng::HapticClipPtr& pulse) {
    ShowRemainingTime(text);
    if (timeraudio && sound) timeraudio->PlayOneShot(sound);
    if (timerhaptic) {
        timerhaptic->clip = pulse;
        timerhaptic->Play();
    }
}

void timereffect::TintLabel() {
    if (timeRemaining < kOneMinute && !colorchanged1) {
        colorchanged1 = true;
        if (timeText) timeText->color = waringncolor;
    }
    if (timeRemaining < kDangerTime && !colorchanged2) {
        colorchanged2 = true;
        if (timeText) timeText->color = dangercolor;
    }
}

void timereffect::pause() {
    timerIsRunning = false;
    stoppedByFocusLoss = false;
}

void timereffect::Unpause() {
    timerIsRunning = true;
    stoppedByFocusLoss = false;
}

bool timereffect::MatchEnded() const {
    if (isfinished || timeRemaining <= 0.0f) return true;
    if (ScoreManager && ScoreManager->scoreShown) return true;
    const GameManager* match = GameManager::Instance(engine());
    return match && match->MatchEnded();
}

void timereffect::OnApplicationFocus(bool focused) {
    if (!focused || !stoppedByFocusLoss) return;
    stoppedByFocusLoss = false;
    // Focus loss paused the match; whatever ended it since keeps it stopped.
    if (!MatchEnded()) timerIsRunning = true;
}

void timereffect::DisplayTime(float timeToDisplay) {
    // Every shown digit follows from the whole seconds, so the label is only
    // formatted again when they change; they are compared before the label
    // is looked at (displayedSeconds_ only ever holds seconds shown in it).
    const long long whole = static_cast<long long>(std::floor(std::max(timeToDisplay, 0.0f)));
    if (whole == displayedSeconds_) return;
    if (!timeText) return;
    displayedSeconds_ = whole;
    // Assigned into the label's own storage: no allocation for a short text.
    timeText->text.assign(ClockText(whole));
}

namespace {

// The culture's numbers 0..59, plain and two-digit: made once per culture on
// each thread (a label then changes every second without formatting or
// allocating, and a new match's clock does not format them again).
struct ClockDigits {
    std::string culture;
    std::array<std::string, 60> plain{};
    std::array<std::string, 60> padded{};
};

const ClockDigits& DigitsOf(const eng::Culture& culture) {
    thread_local ClockDigits digits;
    if (digits.culture.empty() || digits.culture != culture.Name()) {
        digits.culture = culture.Name();
        for (int n = 0; n < 60; ++n) {
            digits.plain[static_cast<size_t>(n)] = eng::FormatCulture(culture, "{0}", n);
            digits.padded[static_cast<size_t>(n)] = eng::FormatCulture(culture, "{0:00}", n);
        }
    }
    return digits;
}

}  // namespace

// Under a minute the plain seconds ("{0}"), else minutes and seconds
// ("{0:00}:{1:00}"), as FormatCulture writes them; the numbers up to 59 come
// from the table, longer matches are formatted as they come.
const std::string& timereffect::ClockText(long long whole) {
    const eng::Culture& culture = eng::Culture::Current();
    const ClockDigits& digits = DigitsOf(culture);
    if (whole < 60) return digits.plain[static_cast<size_t>(whole)];
    const long long minutes = whole / 60;
    if (minutes >= 60) {
        clockText_ = eng::FormatCulture(culture, "{0:00}:{1:00}", minutes, whole % 60);
        return clockText_;
    }
    clockText_.assign(digits.padded[static_cast<size_t>(minutes)]);
    clockText_.append(":");
    clockText_.append(digits.padded[static_cast<size_t>(whole % 60)]);
    return clockText_;
}

void timereffect::ShowRemainingTime(const std::string& remaining) {
    if (!RemainingTime) return;
    eng::Text& label = *RemainingTime;
    eng::RectTransform& rect = eng::EnsureRectTransform(label.gameObject());
    eng::TweenRunner& tweens = engine().tweens;
    // A banner still playing (both warnings in one frame) is replaced: it is
    // stopped and the new one starts from the banner's resting place.
    tweens.Kill(&rect);
    tweens.Kill(&label);
    eng::PopUpRest* rest = label.gameObject().GetComponent<eng::PopUpRest>();
    if (!rest) {
        rest = label.gameObject().AddComponent<eng::PopUpRest>();
        rest->anchoredPosition = rect.anchoredPosition();
        rest->scale = rect.localScale();
    }
    const eng::Vec2 at = rest->anchoredPosition;
    rect.SetAnchoredPosition(at);

    label.SetText(remaining);
    label.gameObject().SetActive(true);
    rect.SetAnchoredPosition({at.x, at.y - kBannerDrop});

    eng::Ref<eng::Text> banner = &label;
    tweens.CreateSequence()
        .Append(eng::DoAnchorPosY(tweens, rect, at.y, 0.6f).SetEase(eng::Ease::OutBack))
        .Join(eng::DoFade(tweens, label, 1.0f, 0.4f).SetEase(eng::Ease::InQuad))
        .AppendInterval(1.5f)
        .Append(eng::DoFade(tweens, label, 0.0f, 0.6f).SetEase(eng::Ease::InQuad))
        .Join(eng::DoAnchorPosY(tweens, rect, at.y + kBannerDrop, 0.8f).SetEase(eng::Ease::InBack))
        .SetTarget(&rect)
        .SetLink(rect.Life())
        .OnComplete([banner, at] {
            if (!banner) return;
            banner->gameObject().SetActive(false);
            eng::EnsureRectTransform(banner->gameObject()).SetAnchoredPosition(at);
        });
}

void timereffect::TimeOverAnimation() {
    if (timeraudio && TimeOver) timeraudio->PlayOneShot(TimeOver);
    eng::Ref<timereffect> self = this;
    auto done = [self] {
        if (!self) return;
        if (self->TimeoverImage) self->TimeoverImage->gameObject().SetActive(false);
        if (self->ScoreManager) self->ScoreManager->ShowScore();
        eng::Log::Info("Game Over Animation Complete");
    };
    if (TimeoverImage) {
        eng::PopUp(engine().tweens, *TimeoverImage, done);
        return;
    }
    // Without its image the match still ends after the pop-up's length.
    engine().tweens.DelayedCall(kPopUpLength, done).SetLink(*this);
}

}  // namespace pegfall
