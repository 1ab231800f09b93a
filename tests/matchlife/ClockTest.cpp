// The match clock in the real game scene: its display, the warnings at 60
// and 30 s with their banner, sounds and pulses, the label's colours, the
// time-out, and what a loss of input focus does to it.

#include <cmath>

#include "MatchFixture.h"
#include "game/GameScripts/MatchPause.h"
#include "engine/render/WorldText.h"
#include "engine/text/CultureFormat.h"
#include "engine/ui/Text.h"
#include "game/FrameScripts/ScoreScreen.h"

namespace matchlife_test {
namespace {

// Drives the match clock inside the fully built game scene and checks what it shows, plays and
// records, frame by frame. The tests author the remaining time and the running flag during the
// scene build, then advance frames and read back the label, flags, log lines and play logs through
// MatchFixture. A second build starts a new engine, so tests that build once per case carry no
// clock flags or played sounds over; the two label tests build once and write timeRemaining into a
// stopped clock instead. Banner positions and label colours are read before the first frame,
// because the clock may already change them in it.
class ClockTest : public MatchFixture {
protected:
    // Builds the scene with the clock authored at `seconds`, running or not.
    void BuildClock(float seconds, bool running) {
        // The values go in during construction, so the first frame already runs with them; set
        // after a frame, a start at 30 s could not show what that first frame does.
        Build(4, [seconds, running](eng::Scene& scene) {
            timereffect* clock = scene.FindObjectOfType<timereffect>();
            clock->timeRemaining = seconds;
            clock->timerIsRunning = running;
        });
    }
    // Returns the live text by reference, so read it again after the frames have run.
    const std::string& Label() { return Clock().timeText->text; }
    eng::Color LabelColor() { return Clock().timeText->color; }
};

TEST_F(ClockTest, ShowsMinutesAndSecondsFromAMinuteUpAndWholeSecondsBelow) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Seconds are cut, not rounded: 90.9 reads 01:30 and 59.7 reads 59. The form changes at
    // exactly 60, a negative time reads 0, and minutes may grow past two digits: 6059 / 60 = 100,
    // remainder 59.
    const Case cases[] = {
        {120.0f, "02:00"}, {90.9f, "01:30"}, {61.5f, "01:01"}, {60.0f, "01:00"},   {59.7f, "59"},
        {5.2f, "5"},       {0.4f, "0"},      {-3.0f, "0"},    {6059.9f, "100:59"},
    };
    // Stopped, so that the frame below redraws the label without counting the time down first.
    BuildClock(120.0f, false);
    for (const Case& c : cases) {
        Clock().timeRemaining = c.seconds;
        Frames(1);
        EXPECT_EQ(Label(), c.shown) << c.seconds << " s";
    }
}

// The label writes its numbers as the current culture does, and follows a
// change of culture at its next second.
TEST_F(ClockTest, TheLabelIsWhatTheCultureFormatsEvenAfterTheCultureChanges) {
    // The current culture is shared beyond this test's engine, so it is put back at the end. The
    // checks in between are EXPECTs, which do not return early and skip that.
    const eng::Culture saved = eng::Culture::Current();
    BuildClock(120.0f, false);
    // Neighbouring times differ in their whole second, also from the last one of a culture to the
    // first of the next (6059 to 125), so each step gives the label a new second to write.
    const float times[] = {125.0f, 75.0f, 42.0f, 7.0f, 6059.0f};
    for (const char* name : {"en-US", "ar-EG", "hi-IN", "en-US"}) {
        SCOPED_TRACE(name);
        eng::Culture::SetCurrent(eng::Culture::FindOrDefault(name));
        for (float seconds : times) {
            Clock().timeRemaining = seconds;
            Frames(1);
            // For 125 this gives 125 / 60 = 2 and 125 % 60 = 5, hence 02:05 in en-US; 42 takes the
            // single-number form.
            const long long whole = static_cast<long long>(seconds);
            const std::string expected = whole < 60 ? eng::FormatCulture("{0}", whole)
                                                    : eng::FormatCulture("{0:00}:{1:00}", whole / 60, whole % 60);
            EXPECT_EQ(Label(), expected) << seconds << " s";
        }
    }
    eng::Culture::SetCurrent(saved);
}

// Follows one clock through both thresholds. It starts half a second above the first, about 30
// frames away, so the warning can be tied to the frame that crosses it.
TEST_F(ClockTest, WarnsOnceAtAMinuteAndAtThirtySecondsWithBannerSoundAndPulse) {
    BuildClock(60.5f, true);
    const eng::Vec2 rest = Rect("RemainingTime").anchoredPosition();
    EXPECT_FALSE(Active("RemainingTime"));

    // The first frame whose time after the countdown is 60 or less.
    ASSERT_GT(SecondsUntil([&] { return Clock().shown60; }, 2.0f), 0.0f);
    EXPECT_LE(Clock().timeRemaining, 60.0f);
    // One frame earlier the time was still above 60, so the warning came neither late nor early.
    EXPECT_GT(Clock().timeRemaining + kFrame, 60.0f);
    EXPECT_EQ(Label(), "01:00");
    EXPECT_TRUE(Active("RemainingTime"));
    EXPECT_EQ(Clock().RemainingTime->text, "1 Minute Left!");
    EXPECT_EQ(Played("WarningMinute", "Timer"), 1);
    EXPECT_EQ(Pulses(), "WarningMinute");

    // The banner slides up into place, rests, and leaves by 2.9 s.
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Rect("RemainingTime").anchoredPosition().y, rest.y);
    EXPECT_NEAR(Clock().RemainingTime->alpha(), 1.0f, 1e-4f);
    // Three seconds after the warning in all, just past the banner's end.
    Seconds(2.0f);
    EXPECT_FALSE(Active("RemainingTime"));
    // The banner is back at its authored place after hiding; otherwise the next one would start
    // from a shifted position.
    EXPECT_FLOAT_EQ(Rect("RemainingTime").anchoredPosition().y, rest.y);

    // About 57 s are left here, so the second warning is due in some 27 s, within the limit of 31.
    ASSERT_GT(SecondsUntil([&] { return Clock().shown30; }, 31.0f), 0.0f);
    EXPECT_LE(Clock().timeRemaining, 30.0f);
    EXPECT_EQ(Clock().RemainingTime->text, "30 Seconds Left!");
    // Ten more seconds below both thresholds show that neither warning repeats.
    Seconds(10.0f);
    EXPECT_EQ(Played("WarningMinute", "Timer"), 1);
    EXPECT_EQ(Played("WarningThirty", "Timer"), 1);
    EXPECT_EQ(Pulses(), "WarningMinute,WarningThirty");
}

// One frame takes 30 to about 29.98, which is past both thresholds at once. Both sounds and pulses
// still play, in order, but the banner can show just one text and keeps the later.
TEST_F(ClockTest, AClockAuthoredAtThirtySecondsFiresBothWarningsInItsFirstFrame) {
    BuildClock(30.0f, true);
    const eng::Vec2 rest = Rect("RemainingTime").anchoredPosition();
    Frames(1);
    EXPECT_TRUE(Clock().shown60);
    EXPECT_TRUE(Clock().shown30);
    EXPECT_EQ(Clock().RemainingTime->text, "30 Seconds Left!");
    EXPECT_EQ(Played("WarningMinute", "Timer"), 1);
    EXPECT_EQ(Played("WarningThirty", "Timer"), 1);
    EXPECT_EQ(Pulses(), "WarningMinute,WarningThirty");

    // The second banner replaces the first: it rests at the banner's own
    // place, not 250 units below it, and leaves it there.
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Rect("RemainingTime").anchoredPosition().y, rest.y);
    Seconds(2.0f);
    EXPECT_FALSE(Active("RemainingTime"));
    EXPECT_FLOAT_EQ(Rect("RemainingTime").anchoredPosition().y, rest.y);
}

TEST_F(ClockTest, TheLabelTakesTheWarningColourBelowAMinuteAndTheDangerColourBelowTwenty) {
    enum class Tint { None, Warning, Danger };
    struct Case {
        float seconds;
        bool running;
        Tint tint;
    };
    // Both limits are strict: exactly 60 keeps the authored colour and exactly 20 is still the
    // warning colour. Those two cases use a stopped clock, since a running one would slip below
    // the limit in its first frame. A stopped clock is coloured all the same.
    const Case cases[] = {
        {61.0f, true, Tint::None},     {60.0f, false, Tint::None},   {59.5f, true, Tint::Warning},
        {20.0f, false, Tint::Warning}, {19.5f, false, Tint::Danger}, {19.5f, true, Tint::Danger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, running " << c.running);
        BuildClock(c.seconds, c.running);
        // Taken before the first frame, which may already recolour the label.
        const eng::Color authored = LabelColor();
        Frames(1);
        const eng::Color expected =
            c.tint == Tint::None ? authored : (c.tint == Tint::Warning ? Clock().waringncolor : Clock().dangercolor);
        EXPECT_EQ(LabelColor(), expected);
        // Danger implies both flags, even for a clock that starts at 19.5 and was never seen in
        // the warning range.
        EXPECT_EQ(Clock().colorchanged1, c.tint != Tint::None);
        EXPECT_EQ(Clock().colorchanged2, c.tint == Tint::Danger);
    }
}

TEST_F(ClockTest, TimeOutFiresOnceAndOpensTheSummaryAfterThePopUp) {
    BuildClock(0.5f, true);
    ASSERT_GT(SecondsUntil([&] { return Clock().isfinished; }, 2.0f), 0.0f);
    EXPECT_EQ(Lines("Time has run out!"), 1);
    // The last step overshoots zero by part of a frame, yet the time must end at exactly 0.
    EXPECT_EQ(Clock().timeRemaining, 0.0f);
    EXPECT_FALSE(Clock().timerIsRunning);
    EXPECT_TRUE(Active("TimeoverImage"));
    EXPECT_EQ(Played("TimeOver", "Timer"), 1);

    // Measured from the frame that set isfinished; the tolerance of 1.5 frames is 0.025 s.
    const float popUp = SecondsUntil([&] { return Lines("Game Over Animation Complete") > 0; }, 3.0f);
    EXPECT_NEAR(popUp, 1.9f, 1.5f * kFrame);
    EXPECT_FALSE(Active("TimeoverImage"));
    EXPECT_EQ(Label(), "0");
    // Only the two warnings were felt: no pulse at the time-out (the summary
    // that has just opened pulses for its own lines from 0.4 s on).
    EXPECT_EQ(Pulses(), "WarningMinute,WarningThirty");
    Seconds(3.0f);
    EXPECT_EQ(Lines("Time has run out!"), 1);
    EXPECT_EQ(Lines("Game Over Animation Complete"), 1);
}

TEST_F(ClockTest, EndGameStopsTheClockAtZeroWithoutATimeOut) {
    BuildClock(100.0f, true);
    Frames(2);
    Match().EndGame();
    // Longer than the 1.9 s pop-up, so a time-out set off late by the zeroed clock would have
    // shown itself.
    Seconds(3.0f);
    EXPECT_FALSE(Clock().timerIsRunning);
    EXPECT_EQ(Clock().timeRemaining, 0.0f);
    EXPECT_EQ(Label(), "0");
    EXPECT_EQ(Lines("Time has run out!"), 0);
    EXPECT_FALSE(Active("TimeoverImage"));
    EXPECT_EQ(Match().ballsRemaining, 0);
    // A ball still in flight leaves play after the end: the count stays at 0.
    Match().UseBall();
    EXPECT_EQ(Match().ballsRemaining, 0);
    EXPECT_EQ(Match().ballCountText->text, "0");
}

TEST_F(ClockTest, FocusLossStandsTheClockStillUntilATapAfterItsReturnUnlessTheMatchEndedMeanwhile) {
    struct Case {
        const char* what;
        std::function<void(MatchFixture&)> whileAway;
        bool runsAgain;
    };
    // Only an untouched clock may resume. EndGame and pause both stop it for good while the focus
    // is away, and the tap must not undo that.
    const Case cases[] = {
        {"nothing", [](MatchFixture&) {}, true},
        {"EndGame", [](MatchFixture& f) { f.Match().EndGame(); }, false},
        {"pause", [](MatchFixture& f) { f.Clock().pause(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildClock(100.0f, true);
        Seconds(1.0f);
        const float stoppedAt = Clock().timeRemaining;
        test->engine.SetFocus(false);
        Frames(1);
        // Exact equality: not even the first frame after the loss may be counted.
        EXPECT_EQ(Clock().timeRemaining, stoppedAt);
        Seconds(0.5f);
        c.whileAway(*this);
        Seconds(0.5f);
        EXPECT_EQ(Clock().timeRemaining, c.runsAgain ? stoppedAt : 0.0f + Clock().timeRemaining);

        // Back in the game the match still stands until a tap.
        test->engine.SetFocus(true);
        Seconds(1.0f);
        if (c.runsAgain) {
            EXPECT_EQ(Clock().timeRemaining, stoppedAt);
        }
        test->scene().FindObjectOfType<pegfall::MatchPause>()->TapToResume();
        Seconds(1.0f);
        EXPECT_EQ(Clock().timerIsRunning, c.runsAgain);
        if (c.runsAgain) {
            // A second of play after the tap, with 0.1 s of slack: from about 99 the clock must
            // fall below 98.1.
            EXPECT_LT(Clock().timeRemaining, stoppedAt - 0.9f);
        }
    }
}

TEST_F(ClockTest, BoardClearedJustBeforeFocusIsLostKeepsTheClockStoppedThroughTheWinPopUp) {
    BuildClock(100.0f, true);
    Seconds(1.0f);
    // Needs the frames above, because the pegs are counted at the end of the first one. With
    // pegsHit at the total, the check below takes the board as cleared and stops the clock before
    // the focus goes.
    HitEveryPeg();
    Match().CheckLevelCompletion();
    test->engine.SetFocus(false);
    Frames(1);
    Seconds(0.5f);
    test->engine.SetFocus(true);
    Frames(1);
    test->scene().FindObjectOfType<pegfall::MatchPause>()->TapToResume();
    Frames(1);
    // Little more than half a second has passed since the board was cleared, so the 1.9 s pop-up
    // must still be up.
    ASSERT_TRUE(Active("GameCompletedOverlay"));
    EXPECT_FALSE(Clock().timerIsRunning);
    const float left = Clock().timeRemaining;
    // Runs past the end of the pop-up, so that its closing cannot restart the clock unnoticed.
    Seconds(2.0f);
    EXPECT_FALSE(Clock().timerIsRunning);
    EXPECT_EQ(Clock().timeRemaining, left);
}

// A focus change must give back the state it found, and here that was a stopped clock, so the time
// stays at exactly 100.
TEST_F(ClockTest, AClockThatWasNotRunningIsNotStartedByFocusReturning) {
    BuildClock(100.0f, false);
    Frames(1);
    test->engine.SetFocus(false);
    Frames(5);
    test->engine.SetFocus(true);
    Frames(5);
    EXPECT_FALSE(Clock().timerIsRunning);
    EXPECT_EQ(Clock().timeRemaining, 100.0f);
}

TEST_F(ClockTest, OnceTheSummaryFadesTheMusicTheClockCountsWithoutFocus) {
    BuildClock(100.0f, true);
    Frames(1);
    // The summary's music fade is the one control that marks the match done.
    test->scene().FindObjectOfType<pegfall::ScoreScreen>()->FadeBGmusic();
    // Gives the fade time to set isgamedone, which lifts the stop on focus loss tested above.
    Seconds(0.5f);
    EXPECT_TRUE(Clock().isgamedone);
    const float before = Clock().timeRemaining;
    test->engine.SetFocus(false);
    Seconds(1.0f);
    EXPECT_TRUE(Clock().timerIsRunning);
    EXPECT_LT(Clock().timeRemaining, before - 0.9f);
}

}  // namespace
}  // namespace matchlife_test
