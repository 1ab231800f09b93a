// How the ends of a match open the score summary of the real game scene:
// each end opens it once, 1.9 s after it was decided; once one end is decided
// no other starts and the score stands; and a summary opened while focus was away
// keeps the clock stopped (an ended match is never paused); and every dimmed
// overlay covers the HUD's Settings button.

#include <cmath>
#include <functional>

#include "MatchFixture.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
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

TEST_F(SummaryOpeningTest, OnceOneEndIsDecidedNoOtherEndStartsAndTheShownScoreIsTheSubmittedOne) {
    struct Case {
        const char* overlap;
        // Runs the match into its first end and then the second; returns the
        // seconds from then on until the first end opens the summary.
        std::function<float(SummaryOpeningTest&)> play;
        // The pop-ups that must never show.
        const char* neverShown;
        bool timedOut;
    };
    const Case cases[] = {
        {"the clock runs out during the out-of-balls pop-up",
         [](SummaryOpeningTest& f) {
             f.UseEveryBall();
             f.Match().CheckLevelCompletion();
             return kPopUp;
         },
         "TimeoverImage", false},
        {"the shot in flight at the time-out clears the board",
         [](SummaryOpeningTest& f) {
             f.SecondsUntil([&] { return f.Clock().isfinished; }, 2.0f);
             f.Seconds(0.5f);
             f.HitEveryPeg();
             f.Match().CheckLevelCompletion();
             return kPopUp - 0.5f;
         },
         "GameCompletedOverlay", true},
        {"the last ball leaves after the time-out",
         [](SummaryOpeningTest& f) {
             f.SecondsUntil([&] { return f.Clock().isfinished; }, 2.0f);
             f.Seconds(0.5f);
             f.UseEveryBall();
             f.Match().CheckLevelCompletion();
             return kPopUp - 0.5f;
         },
         "OutOfBallsOverlay", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        log->Clear();
        BuildWithClock(1.0f);
        Frames(1);
        const float first = c.play(*this);
        EXPECT_FALSE(Active(c.neverShown));
        EXPECT_NEAR(SecondsUntil([&] { return Opened(); }, 3.0f), first, kWithinAFrame);
        // The ball still in play goes on scoring and ending: nothing counts now.
        const int submitted = Summary().FinalScore;
        const std::string shown = Match().scoreText->text;
        Match().AddScore(500);
        HitEveryPeg();
        Match().CheckLevelCompletion();
        Seconds(2.5f);
        EXPECT_FALSE(Active(c.neverShown));
        EXPECT_EQ(Clock().isfinished, c.timedOut);
        EXPECT_EQ(Lines("Game Over Animation Complete"), 1);
        EXPECT_EQ(Lines(kSecondOpening), 0);
        EXPECT_EQ(Played("BestScore", "GameManager") + Played("OutOfBalls", "GameManager") +
                      Played("TimeOver", "Timer"),
                  1);
        EXPECT_EQ(Match().scoreText->text, shown);
        EXPECT_EQ(Summary().FinalScore, submitted);
    }
}

TEST_F(SummaryOpeningTest, ASummaryOpenedWhileFocusWasAwayKeepsTheClockStopped) {
    BuildWithClock(100.0f);
    Seconds(1.0f);
    UseEveryBall();
    Match().CheckLevelCompletion();
    // Focus goes once the end is decided: an ended match is not paused.
    test->engine.SetFocus(false);
    Frames(1);
    ASSERT_GT(SecondsUntil([&] { return Opened(); }, 3.0f), 0.0f);
    const float left = Clock().timeRemaining;
    test->engine.SetFocus(true);
    Seconds(1.0f);
    EXPECT_FALSE(Clock().timerIsRunning);
    EXPECT_EQ(Clock().timeRemaining, left);
}

}  // namespace
}  // namespace matchlife_test

namespace matchlife_test {
namespace {

// The HUD's Settings button lies under every dimmed overlay: the win panel's
// dimmer, the summary and the "Paused" screen each draw a cover over the whole
// screen after the button's caption.
TEST_F(SummaryOpeningTest, EveryDimmedOverlayCoversTheHudsSettingsButton) {
    struct Case {
        const char* overlay;
        std::function<void(SummaryOpeningTest&)> open;
    };
    const Case cases[] = {
        {"the win panel",
         [](SummaryOpeningTest& f) {
             f.HitEveryPeg();
             f.Match().CheckLevelCompletion();
             f.Seconds(0.5f);
         }},
        {"the summary",
         [](SummaryOpeningTest& f) {
             f.UseEveryBall();
             f.Match().CheckLevelCompletion();
             f.Seconds(3.0f);
         }},
        {"the Paused screen",
         [](SummaryOpeningTest& f) {
             f.test->engine.SetFocus(false);
             f.Frames(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay);
        BuildWithClock(100.0f);
        Frames(2);
        c.open(*this);
        eng::Renderer& renderer = test->engine.Service<eng::Renderer>();
        renderer.BuildDrawList();
        const eng::DrawList& list = renderer.drawList();
        const eng::Vec2 screen = renderer.screenSize();
        int caption = -1;
        int lastCover = -1;
        for (size_t i = 0; i < list.items().size(); ++i) {
            const eng::DrawItem& item = list.items()[i];
            if (item.kind == eng::DrawKind::Text && list.Text(list.texts()[item.index]) == "Settings") {
                caption = static_cast<int>(i);
            }
            if (item.kind == eng::DrawKind::Quad) {
                const eng::QuadCommand& quad = list.quads()[item.index];
                if (quad.size.x >= screen.x && quad.size.y >= screen.y && quad.color.a > 0.3f)
                    lastCover = static_cast<int>(i);
            }
        }
        ASSERT_GE(caption, 0) << "the Settings caption is not drawn";
        EXPECT_GT(lastCover, caption);
    }
}

}  // namespace
}  // namespace matchlife_test
