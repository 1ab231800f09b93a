// How the ends of a match open the score summary of the real game scene:
// each end opens it once, 1.9 s after it was decided; overlapping ends open it
// once; and a summary opened while focus was away keeps the clock stopped.

#include <cmath>
#include <functional>

#include "MatchFixture.h"
#include "game/FrameScripts/ScoreScreen.h"

namespace matchlife_test {
namespace {

using pegfall::ScoreScreen;

constexpr float kPopUp = 1.9f;
constexpr float kWithinAFrame = 1.5f * kFrame;
constexpr const char* kSecondOpening = "ShowScore called again: the summary is already open";

class SummaryOpeningTest : public MatchFixture {
public:
    void BuildWithClock(float seconds) {
        Build(4, [seconds](eng::Scene& scene) { scene.FindObjectOfType<timereffect>()->timeRemaining = seconds; });
    }
    ScoreScreen& Summary() { return *test->scene().FindObjectOfType<ScoreScreen>(); }
    bool Opened() { return Summary().scoreShown; }
    void UseEveryBall() {
        while (Match().ballsRemaining > 0) Match().UseBall();
    }
};

TEST_F(SummaryOpeningTest, EachEndOpensTheSummaryOnceAfterItsPopUp) {
    struct Case {
        const char* end;
        float clock;
        // Decides the end; returns once it is decided.
        std::function<void(SummaryOpeningTest&)> decide;
    };
    const Case cases[] = {
        {"board cleared", 100.0f,
         [](SummaryOpeningTest& f) {
             f.HitEveryPeg();
             f.Match().CheckLevelCompletion();
         }},
        {"out of balls", 100.0f,
         [](SummaryOpeningTest& f) {
             f.UseEveryBall();
             f.Match().CheckLevelCompletion();
         }},
        {"time out", 0.5f, [](SummaryOpeningTest& f) {
             ASSERT_GT(f.SecondsUntil([&] { return f.Clock().isfinished; }, 2.0f), 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        log->Clear();
        BuildWithClock(c.clock);
        Frames(2);
        ASSERT_NE(test->scene().FindObjectOfType<ScoreScreen>(), nullptr);
        c.decide(*this);
        EXPECT_FALSE(Opened());
        EXPECT_NEAR(SecondsUntil([&] { return Opened(); }, 3.0f), kPopUp, kWithinAFrame);
        EXPECT_FALSE(Clock().timerIsRunning);
        Seconds(6.0f);
        EXPECT_EQ(Lines(kSecondOpening), 0);
        EXPECT_EQ(Lines("Game Over Animation Complete"), 1);
    }
}

TEST_F(SummaryOpeningTest, OutOfBallsCountsTheTimeLeftWhenTheSummaryOpens) {
    BuildWithClock(100.0f);
    Frames(2);
    UseEveryBall();
    Match().CheckLevelCompletion();
    ASSERT_GT(SecondsUntil([&] { return Opened(); }, 3.0f), 0.0f);
    const float left = Clock().timeRemaining;
    EXPECT_LT(left, 100.0f - kPopUp + kWithinAFrame);
    EXPECT_EQ(Summary().TimesScore, 10 * static_cast<int>(std::floor(left)));
    Seconds(1.0f);
    EXPECT_EQ(Clock().timeRemaining, left);
}

TEST_F(SummaryOpeningTest, TheClockRunningOutDuringTheOutOfBallsPopUpOpensTheSummaryOnce) {
    BuildWithClock(1.0f);
    Frames(1);
    UseEveryBall();
    Match().CheckLevelCompletion();
    // The out-of-balls pop-up ends first, then the time-over pop-up.
    EXPECT_NEAR(SecondsUntil([&] { return Opened(); }, 3.0f), kPopUp, kWithinAFrame);
    Seconds(2.0f);
    EXPECT_TRUE(Clock().isfinished);
    EXPECT_EQ(Lines("Game Over Animation Complete"), 2);
    EXPECT_EQ(Lines(kSecondOpening), 1);
}

TEST_F(SummaryOpeningTest, ASummaryOpenedWhileFocusWasAwayKeepsTheClockStopped) {
    BuildWithClock(100.0f);
    Seconds(1.0f);
    test->engine.SetFocus(false);
    Frames(1);
    UseEveryBall();
    Match().CheckLevelCompletion();
    ASSERT_GT(SecondsUntil([&] { return Opened(); }, 3.0f), 0.0f);
    const float left = Clock().timeRemaining;
    test->engine.SetFocus(true);
    Seconds(1.0f);
    EXPECT_FALSE(Clock().timerIsRunning);
    EXPECT_EQ(Clock().timeRemaining, left);
}

}  // namespace
}  // namespace matchlife_test
