/*
 * Runs one rotating element on a controlled clock and compares its world z angle with angles
 * worked out by hand. A setup callback poses the transform and sets the element's fields, then At
 * moves to an absolute time and For moves on by a duration, so within a test the times given to At
 * must rise. The table cases cover the three rotation styles. The later tests call the controls in
 * mid-turn and check what keeps running, what restarts and what is refused. Beside the angle they
 * read two other witnesses, the captured log lines and the number of active tweens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Ease.h"
#include "ElementScene.h"
#include "game/GameScripts/RotatingElement.h"

using namespace eng;
using pegfall::RotatingElement;
using movers_test::AngleGap;
using movers_test::ElementScene;

namespace {

using Rotor = ElementScene<RotatingElement>;
using Setup = std::function<void(RotatingElement&, Transform&)>;
using Style = RotatingElement::RotationStyle;

// Euler angles hold a direction, not a number of turns: after 27 s at 30°/s the element has turned
// 810° but reads as 90°. Expected values that may wrap are therefore compared through AngleGap.
float WorldZ(Rotor& r) { return r.transform().eulerAngles().z; }

// The closure captures by value because it outlives this call. The extra setup runs last, so it
// can override the pose set here; an empty one tests false and is skipped.
Setup AuthoredAt(float degrees, Setup more = {}) {
    return [degrees, more](RotatingElement& e, Transform& t) {
        t.SetLocalPosition({0.0f, 1.5f, 0.0f});
        t.SetLocalEulerAngles({0.0f, 0.0f, degrees});
        if (more) more(e, t);
    };
}

// Time is absolute, counted from the start of the scene, so a case lists its samples in rising
// order. Degrees need only be right up to whole turns.
struct Sample {
    float time;
    float degrees;
};

struct TurnCase {
    const char* name;
    Setup setup;
    std::vector<Sample> samples;
    std::string log;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }


class RotationTable : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotationTable, FollowsItsStyleAndLogsItsStart) {
    const TurnCase& c = GetParam();
    // The capture has to be open before the rotor exists, or the start line could be logged
    // unseen.
    ScopedLogCapture log;
    Rotor r(c.setup);
    for (const Sample& s : c.samples) {
        r.At(s.time);
        EXPECT_NEAR(AngleGap(WorldZ(r), s.degrees), 0.0f, 0.02f) << "at " << s.time << " s";
    }
    // One line for the whole run: the interval case passes into its second and third cycles, at 3
    // s and 6 s, without logging another start.
    EXPECT_EQ(log->Count(c.log), 1) << "expected exactly one \"" << c.log << "\"";
    EXPECT_TRUE(log->Contains(c.log, LogLevel::Info));
}

// Samples past the first cycle show that the motion repeats without drift. The quarter-way samples
// take their angle from EaseValue because the half-way and end samples would also fit a linear
// turn.
INSTANTIATE_TEST_SUITE_P(
    Styles, RotationTable,
    ::testing::Values(
        // Defaults: one even turn about z every 12 s, forever.
        TurnCase{"ContinuousTwelveSecondsATurn", AuthoredAt(0.0f),
                 {{1.5f, 45}, {3, 90}, {6, 180}, {9, 270}, {12, 0}, {13.5f, 45}, {27, 90}},
                 "Started continuous rotation at 30°/s"},
        // A negative weight turns the other way, from the authored angle.
        TurnCase{"ContinuousReversedAxis",
                 AuthoredAt(10.0f,
                            [](RotatingElement& e, Transform&) {
                                e.rotationAxis = {0.0f, 0.0f, -1.0f};
                                // At 90°/s a turn takes 4 s. After 0.5 s the angle is 10 - 45 =
                                // -35; after 5 s it is 10 - 450 = -440, the same direction as -80.
                                e.rotationSpeed = 90.0f;
                            }),
                 {{0.5f, -35}, {1, -80}, {4, 10}, {5, -80}},
                 "Started continuous rotation at 90°/s"},
        // Authored at 0: swings between 0 and 45, 1 s a leg.
        TurnCase{"PingPongFromZero",
                 AuthoredAt(0.0f, [](RotatingElement& e, Transform&) { e.rotationStyle = Style::PingPong; }),
                 {{0.25f, 45.0f * EaseValue(Ease::InOutSine, 0.25f)}, {0.5f, 22.5f}, {1, 45}, {2, 0}, {3, 45}},
                 "Started ping-pong rotation: ±45° over 2s"},
        // Authored at -45: the far end is absolute, so it swings -45 to 45.
        TurnCase{"PingPongFromMinus45",
                 AuthoredAt(-45.0f, [](RotatingElement& e, Transform&) { e.rotationStyle = Style::PingPong; }),
                 {{0.5f, 0}, {1, 45}, {1.5f, 0}, {2, -45}, {3, 45}},
                 "Started ping-pong rotation: ±45° over 2s"},
        // 90° in 1 s, a 2 s hold, then again from the starting rotation.
        TurnCase{"IntervalNinetyInOneHoldTwo",
                 AuthoredAt(0.0f, [](RotatingElement& e, Transform&) { e.rotationStyle = Style::Interval; }),
                 {{0.25f, 90.0f * EaseValue(Ease::InOutQuad, 0.25f)}, {0.5f, 45}, {1, 90}, {2.9f, 90},
                  {3.5f, 45}, {4, 90}, {6.5f, 45}},
                 "Started interval rotation: 90° every 3s"}),
    movers_test::ByName());

// Sampling every half second rules out easing within a turn, which could still agree at the half
// and full turn. Steps of 0.5 are exact in binary, so t gathers no rounding error.
TEST(RotatingElement, ContinuousIsAnEvenRate) {
    Rotor r(AuthoredAt(0.0f));
    for (float t = 0.5f; t < 12.0f; t += 0.5f) {
        r.At(t);
        EXPECT_NEAR(AngleGap(WorldZ(r), 30.0f * t), 0.0f, 0.02f) << "at " << t << " s";
    }
}

class NoSpeed : public ::testing::TestWithParam<float> {};

// A cycle of 360 / speed seconds makes no sense at zero or below: a warning,
// and the element stays as authored.
TEST_P(NoSpeed, WarnsAndDoesNotRotate) {
    ScopedLogCapture log;
    // The lambda needs no capture because GetParam is a static member of the parameterised
    // fixture.
    Rotor r(AuthoredAt(20.0f, [](RotatingElement& e, Transform&) { e.rotationSpeed = GetParam(); }));
    r.At(2.0f);
    EXPECT_FLOAT_EQ(WorldZ(r), 20.0f);
    EXPECT_FALSE(r.element->RotationActive());
    // The tween count is checked apart from the element's own state, so a tween left running
    // behind an inactive flag would show.
    EXPECT_EQ(r.test.engine.tweens.ActiveCount(), 0);
    EXPECT_EQ(log->Count("Started continuous rotation"), 0);
    const std::string warning = "Continuous rotation not started: the speed " + FormatArg(GetParam()) +
                                "°/s is not a positive number";
    EXPECT_TRUE(log->Contains(warning, LogLevel::Warning)) << warning;
}

// NaN and infinity would pass a plain test for zero or below: ordering comparisons with NaN are
// false, and an infinite speed gives a cycle of 360 / speed = 0 s.
INSTANTIATE_TEST_SUITE_P(Speeds, NoSpeed,
                         ::testing::Values(0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity()));

TEST(RotatingElement, StopRotationLeavesAnOffsetTweenRunning) {
    Rotor r(AuthoredAt(0.0f, [](RotatingElement& e, Transform&) { e.rotationStyle = Style::Interval; }));
    r.At(0.5f);
    // The offset starts at 0.5 s, with the element half-way at 45°, and lasts 1 s. At 0.75 s it is
    // under way, and by 2 s it has brought the angle to 45 + 30 = 75.
    r.element->AddRotationOffset(30.0f, 1.0f);
    r.element->StopRotation();
    // The flag speaks for the main rotation alone; it is false here while the offset tween still
    // runs.
    EXPECT_FALSE(r.element->RotationActive());
    const float stoppedAt = WorldZ(r);
    r.At(0.75f);
    EXPECT_GT(std::fabs(AngleGap(WorldZ(r), stoppedAt)), 1.0f) << "the offset keeps turning";
    r.At(2.0f);
    EXPECT_NEAR(AngleGap(WorldZ(r), stoppedAt + 30.0f), 0.0f, 0.02f);
    EXPECT_EQ(r.test.engine.tweens.ActiveCount(), 0) << "the offset ends when it completes";
}

TEST(RotatingElement, AnOffsetAddsOnTopOfARunningRotation) {
    Rotor r(AuthoredAt(0.0f));
    r.At(1.0f);
    r.element->AddRotationOffset(-60.0f, 0.5f);
    // No time passes between pause and resume, so the main rotation loses nothing: at 3 s it
    // stands at 90°, and the offset, finished at 1.5 s, makes that 30°.
    r.element->PauseRotation();
    r.element->ResumeRotation();
    r.At(3.0f);
    EXPECT_NEAR(AngleGap(WorldZ(r), 30.0f * 3.0f - 60.0f), 0.0f, 0.05f);
}

TEST(RotatingElement, SetRotationSpeedRestartsOnlyAContinuousRotation) {
    ScopedLogCapture log;
    Rotor spin(AuthoredAt(0.0f));
    spin.At(1.0f);
    spin.element->SetRotationSpeed(60.0f);
    EXPECT_TRUE(log->Contains("Started continuous rotation at 60°/s", LogLevel::Info));
    spin.At(2.0f);
    // The restart goes on from the current angle: 30° from the first second plus 60° from the
    // next. A restart from the authored angle would read 60.
    EXPECT_NEAR(AngleGap(WorldZ(spin), 30.0f + 60.0f), 0.0f, 0.02f);

    for (Style style : {Style::PingPong, Style::Interval}) {
        // Dropping the earlier lines makes the count below this element's own: its start, and no
        // second one from SetRotationSpeed.
        log->Clear();
        Rotor r(AuthoredAt(0.0f, [style](RotatingElement& e, Transform&) { e.rotationStyle = style; }));
        r.At(0.5f);
        r.element->SetRotationSpeed(5.0f);
        EXPECT_TRUE(r.element->RotationActive()) << "the running rotation was kept";
        EXPECT_EQ(movers_test::LinesContaining(*log, "Started"), 1);
        r.At(1.0f);
        EXPECT_NEAR(AngleGap(WorldZ(r), style == Style::PingPong ? 45.0f : 90.0f), 0.0f, 0.02f);
        EXPECT_FLOAT_EQ(r.element->rotationSpeed, 5.0f) << "stored for the next continuous rotation";
    }
}

TEST(RotatingElement, SetRotationStyleStartsAnIdleElement) {
    ScopedLogCapture log;
    Rotor r(AuthoredAt(0.0f, [](RotatingElement& e, Transform&) { e.rotateOnStart = false; }));
    r.At(1.0f);
    EXPECT_FLOAT_EQ(WorldZ(r), 0.0f);
    EXPECT_EQ(movers_test::LinesContaining(*log, "Started"), 0);
    r.element->SetRotationStyle(Style::Interval);
    EXPECT_TRUE(log->Contains("Started interval rotation: 90° every 3s", LogLevel::Info));
    // The interval began at 1 s, so this runs to the end of its 90° turn, where the 2 s hold
    // leaves room for a frame of error.
    r.For(1.0f);
    EXPECT_NEAR(WorldZ(r), 90.0f, 0.02f);
}

TEST(RotatingElement, RotateToAngleTakesTheShortWayAndThenTheControlsDoNothing) {
    Rotor r(AuthoredAt(170.0f, [](RotatingElement& e, Transform&) { e.rotateOnStart = false; }));
    r.At(movers_test::kFrame);
    // Linear easing makes half the time half the way: 10° of the 20° arc, which is 180.
    r.element->RotateToAngle(-170.0f, 1.0f, Ease::Linear);
    r.For(0.5f);
    EXPECT_NEAR(AngleGap(WorldZ(r), 180.0f), 0.0f, 0.05f) << "20° through 180, not 340° back through 0";
    r.For(1.0f);
    EXPECT_NEAR(AngleGap(WorldZ(r), -170.0f), 0.0f, 0.02f);
    EXPECT_FALSE(r.element->RotationActive());
    r.element->PauseRotation();
    r.element->ResumeRotation();
    r.element->StopRotation();
    // The style is still the default continuous one, so a restart here would leave the element 90°
    // away after the next second.
    r.element->SetRotationSpeed(90.0f);
    r.For(1.0f);
    EXPECT_NEAR(AngleGap(WorldZ(r), -170.0f), 0.0f, 0.02f);
}

struct ReEnableCase {
    const char* name;
    bool rotateOnStart;
    bool turnsAfterEnable;
};
void PrintTo(const ReEnableCase& c, std::ostream* os) { *os << c.name; }


class RotorReEnable : public ::testing::TestWithParam<ReEnableCase> {};

// The rotation is started by a call; only rotateOnStart lets it resume on enable.
TEST_P(RotorReEnable, ResumesOnlyWithRotateOnStart) {
    const ReEnableCase& c = GetParam();
    Rotor r(AuthoredAt(0.0f, [&](RotatingElement& e, Transform&) { e.rotateOnStart = c.rotateOnStart; }));
    r.At(movers_test::kFrame);
    // With rotateOnStart set this call meets a rotation that is already running; with it cleared
    // this is the first start. Either way the element is turning when it is disabled.
    r.element->StartRotation();
    r.At(1.0f);
    r.object->SetActive(false);
    const float atDisable = WorldZ(r);
    r.At(1.5f);
    EXPECT_FLOAT_EQ(WorldZ(r), atDisable) << "a disabled element is paused";
    r.object->SetActive(true);
    r.At(2.0f);
    // Resuming at 30°/s turns 15° in the half second after enabling, so plain inequality separates
    // the two cases.
    EXPECT_EQ(WorldZ(r) != atDisable, c.turnsAfterEnable);
    EXPECT_EQ((r.element->RotationActive() && !r.element->RotationPaused()), c.turnsAfterEnable);
    EXPECT_TRUE(r.element->RotationActive()) << "paused, not stopped";
}

INSTANTIATE_TEST_SUITE_P(RotateOnStart, RotorReEnable,
                         ::testing::Values(ReEnableCase{"Cleared", false, false}, ReEnableCase{"Set", true, true}),
                         movers_test::ByName());

TEST(RotatingElement, DestroyingTheComponentStopsTheTurn) {
    Rotor r(AuthoredAt(0.0f, [](RotatingElement& e, Transform&) { e.rotationStyle = Style::PingPong; }));
    r.At(0.5f);
    // Only the component goes, so the object's transform can still be read. The frame that follows
    // lets the destruction take effect before the resting angle is noted.
    r.test.scene().Destroy(r.element);
    r.For(movers_test::kFrame);
    const float z = WorldZ(r);
    r.For(1.0f);
    EXPECT_FLOAT_EQ(WorldZ(r), z);
    // A swing passes the same angles again on its way back, so the tween count is needed as well
    // to show that the turn has ended.
    EXPECT_EQ(r.test.engine.tweens.ActiveCount(), 0);
}

}  // namespace

namespace {

// An angle that is not a number would reach the colliders of the pegs it
// carries: the element logs an error and does not turn.
TEST(RotatingElement, NonFiniteAnglesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ScopedLogCapture log;
    Rotor r(AuthoredAt(10.0f, [nan](RotatingElement& e, Transform&) {
        e.rotationStyle = Style::PingPong;
        e.swingAngle = nan;
    }));
    r.At(1.0f);
    EXPECT_FLOAT_EQ(WorldZ(r), 10.0f);
    // One error over a full second: the refusal happens at the start and is not repeated each
    // frame.
    EXPECT_EQ(movers_test::ErrorsContaining(*log, "the swing angle NaN is not a finite number"), 1);

    r.element->rotationAxis = {0.0f, 0.0f, nan};
    r.element->SetRotationStyle(Style::Continuous);
    EXPECT_EQ(movers_test::ErrorsContaining(*log, "the axis z NaN is not a finite number"), 1);
    r.element->intervalRotationAmount = nan;
    r.element->SetRotationStyle(Style::Interval);
    r.element->RotateToAngle(nan, 1.0f, Ease::Linear);
    r.element->AddRotationOffset(std::numeric_limits<float>::infinity(), 1.0f);
    r.At(2.0f);
    EXPECT_FLOAT_EQ(WorldZ(r), 10.0f);
    EXPECT_EQ(r.test.engine.tweens.ActiveCount(), 0);
    // Five refusals at one error each: the swing at the start, the two style changes,
    // RotateToAngle and AddRotationOffset. The last one shows that infinity is refused like NaN.
    EXPECT_EQ(movers_test::ErrorsContaining(*log, "is not a finite number; it does not turn"), 5);
}

}  // namespace
