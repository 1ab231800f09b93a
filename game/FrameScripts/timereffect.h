#pragma once
// timereffect: the match clock. It counts the match time down while
// timerIsRunning is set, shows it in its label, announces one minute and
// thirty seconds left with a sliding banner, a sound and a haptic pulse, tints
// the label as time runs low, and at zero plays the time-over pop-up that
// opens the score summary.
//
// Other components use its fields directly through instance(engine): the cannon
// fires only while it runs, the match object stops it, the summary stops it,
// reads the time left and sets isgamedone.

#include <array>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/haptics/HapticClip.h"
#include "engine/text/Culture.h"

namespace eng {
class Engine;
class AudioSource;
class HapticSource;
class Text;
class UiImage;
}  // namespace eng

namespace pegfall {

class ScoreScreen;

class timereffect : public eng::Component {
public:
    // Seconds left; exactly 0 after the time-out.
    float timeRemaining = 120.0f;
    bool timerIsRunning = false;
    eng::Ref<eng::Text> timeText;
    // The time-out has fired (at most once).
    bool isfinished = false;
    // While set the clock keeps counting without input focus.
    bool isgamedone = false;
    // The time-over banner, inactive until the time-out.
    eng::Ref<eng::UiImage> TimeoverImage;
    // The warning banner, inactive between warnings.
    eng::Ref<eng::Text> RemainingTime;
    bool shown60 = false;
    bool shown30 = false;
    eng::Ref<eng::AudioSource> timeraudio;
    eng::AudioClipPtr minuteaudio;
    eng::AudioClipPtr thirtysecaudio;
    eng::AudioClipPtr TimeOver;
    eng::HapticClipPtr minutehaptics;
    eng::HapticClipPtr thirtyhaptics;
    // Plays the warning pulses; its clip is replaced before each play.
    eng::Ref<eng::HapticSource> timerhaptic;
    // The label's colour below 60 s and below 20 s.
    eng::Color waringncolor = eng::Color::Yellow();
    eng::Color dangercolor = eng::Color::Red();
    bool colorchanged1 = false;
    bool colorchanged2 = false;
    eng::Ref<ScoreScreen> ScoreManager;

    // Run-time state: the clock was stopped by a loss of input focus, and
    // will run again when focus returns unless the match has ended since.
    bool stoppedByFocusLoss = false;

    // The scene's clock, or nullptr when there is none.
    static timereffect* instance(const eng::Engine& engine);

    void pause();
    void Unpause();
    // Plays the warning banner with this text.
    void ShowRemainingTime(const std::string& remaining);
    // Plays the time-over pop-up, then opens the summary.
    void TimeOverAnimation();
    // Whether the match has ended for good: time out, EndGame, board
    // cleared or the summary opened.
    bool MatchEnded() const;

    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;

private:
    void DisplayTime(float timeToDisplay);
    void CountDown();
    void Warn(const char* text, const eng::AudioClipPtr& sound, const eng::HapticClipPtr& pulse);
    void TintLabel();

    // The label's text for whole seconds, formatted in the current culture.
    const std::string& ClockText(long long whole);

    // The whole seconds the label shows now; -1 before the first frame.
    long long displayedSeconds_ = -1;
    // The minutes-and-seconds text over a minute (kept, so it is rewritten in
    // place once a second without allocating).
    std::string clockText_;
};

}  // namespace pegfall
