/*
 * Drives a moving element through a small scene and compares its position at chosen game times
 * with values worked out by hand from its bounds, leg length and ease. The case tables cover the
 * movement styles, the starting placement, re-enabling and destruction; the single tests cover the
 * calls that change a movement while it runs or after it has ended. At runs the scene up to a time
 * counted from its beginning, while For runs it on by a further stretch, so expected values after
 * a control call count from the moment of that call. Log captures are opened before the scene is
 * built, so that messages from the element's start are caught too.
 */
#include "engine/physics/Rigidbody2D.h"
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
#include "game/GameScripts/MovingElement.h"

using namespace eng;
using pegfall::MovingElement;
using movers_test::ElementScene;

namespace {

using Mover = ElementScene<MovingElement>;
using Setup = std::function<void(MovingElement&, Transform&)>;

// The element's authored place below the board.
constexpr Vec3 kAuthored{0.5f, 1.5f, 0.0f};

// The position in the space the element's bounds are given in, so a case can state its samples as
// plain bound values whether or not the parent is offset.
Vec3 Read(const MovingElement& e) {
    return e.useLocalPosition ? e.transform().localPosition() : e.transform().position();
}
// The coordinate the movement is meant to change. Frozen must pick the opposite one for each axis,
// or the table would check the same number twice and miss a drift sideways.
float Moving(const MovingElement& e) {
    const Vec3 p = Read(e);
    return e.movementAxis == MovingElement::MovementAxis::Horizontal ? p.x : p.y;
}
float Frozen(const MovingElement& e) {
    const Vec3 p = Read(e);
    return e.movementAxis == MovingElement::MovementAxis::Horizontal ? p.y : p.x;
}
// Progress of a default leg (InOutSine) at a quarter of its length.
float SineQuarter() { return EaseValue(Ease::InOutSine, 0.25f); }

// Builds a setup that places the element first and applies the case's own changes after it, so
// those win. The extra function is captured by value because the returned setup outlives this call
// inside the test parameters. It may be empty, and calling an empty std::function throws, hence
// the check.
Setup Authored(Setup more = {}) {
    return [more](MovingElement& e, Transform& t) {
        t.SetLocalPosition(kAuthored);
        if (more) more(e, t);
    };
}

// One expected position: the time counts from the start of the scene, and the value is in the
// space Read uses. Samples are listed in rising time, since one scene is run forward through all
// of them.
struct Sample {
    float time;
    float value;
};

// One row of the table: how to set the element up, where it must be at each time, and the start
// message that must appear once at Info level.
struct MoveCase {
    const char* name;
    Setup setup;
    std::vector<Sample> samples;
    std::string log;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MoveCase. It makes a failure show the case's name.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }


class MovementTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovementTable, FollowsItsStyleAndLogsItsStart) {
    const MoveCase& c = GetParam();
    ScopedLogCapture log;
    Mover m(c.setup);
    // One frame runs before the other coordinate is read, so the reference value is taken after
    // the element has started and been placed.
    m.At(movers_test::kFrame);
    const float frozen = Frozen(*m.element);
    for (const Sample& s : c.samples) {
        m.At(s.time);
        EXPECT_NEAR(Moving(*m.element), s.value, 2e-3f) << "at " << s.time << " s";
        EXPECT_FLOAT_EQ(Frozen(*m.element), frozen) << "the other coordinate moved at " << s.time << " s";
    }
    // The samples run past the first leg or cycle in the looping cases, so a count of one also
    // shows that starting over does not log again.
    EXPECT_EQ(log->Count(c.log), 1) << "expected exactly one \"" << c.log << "\"";
    EXPECT_TRUE(log->Contains(c.log, LogLevel::Info));
}

// The message names the configured bounds, not the ends of the swing: the cases starting from
// Center and Max expect this same text although their legs run from 0 to 5 or stand at 5.
const std::string kDefaultPingPong = "Started PingPong movement: -5 <-> 5";
// An interval move takes 1 s here, not the 2 s of a default ping-pong leg.
const std::string kDefaultInterval = "Started Interval movement: 1s move + 1s delay";

// Samples follow from start + distance * eased progress. At 0.5 s a 2 s leg is a quarter done,
// InOutSine gives about 0.146, and -5 + 10 * 0.146 is about -3.54. At half a leg the ease gives
// exactly one half, which is why many samples are plain midpoints.
INSTANTIATE_TEST_SUITE_P(
    Styles, MovementTable,
    ::testing::Values(
        // Defaults: placed at -5, then 2 s legs between -5 and 5.
        MoveCase{"PingPongFromMin", Authored(),
                 {{0.5f, -5.0f + 10.0f * SineQuarter()}, {1, 0}, {2, 5}, {3, 0}, {4, -5}, {5, 0}},
                 kDefaultPingPong},
        // The near end is the centre: legs between 0 and 5.
        MoveCase{"PingPongFromCenter",
                 Authored([](MovingElement& e, Transform&) { e.startFrom = MovingElement::StartPosition::Center; }),
                 {{1, 2.5f}, {2, 5}, {3, 2.5f}, {4, 0}, {5, 2.5f}},
                 kDefaultPingPong},
        // Both ends are the max bound: it stays there.
        MoveCase{"PingPongFromMax",
                 Authored([](MovingElement& e, Transform&) { e.startFrom = MovingElement::StartPosition::Max; }),
                 {{0.5f, 5}, {1, 5}, {2, 5}, {3, 5}},
                 kDefaultPingPong},
        // Every cycle starts at the min bound, whatever the start position.
        MoveCase{"LoopIgnoresItsStartPosition",
                 Authored([](MovingElement& e, Transform&) {
                     // Two frames into a 2 s leg the progress equals kFrame as a number, hence its
                     // use as the ease's argument. At 1.95 s the leg is 0.025 short of its end,
                     // and as InOutSine is symmetric the element is 10 * ease(0.025) below 5. Two
                     // frames after 2 s it is back near -5, which tells a restart from a swing
                     // back.
                     e.movementStyle = MovingElement::MovementStyle::Loop;
                     e.startFrom = MovingElement::StartPosition::Max;
                 }),
                 {{2.0f * movers_test::kFrame, -5.0f + 10.0f * EaseValue(Ease::InOutSine, movers_test::kFrame)},
                  {0.5f, -5.0f + 10.0f * SineQuarter()}, {1, 0},
                  {1.95f, 5.0f - 10.0f * EaseValue(Ease::InOutSine, 0.025f)},
                  {2.0f + 2.0f * movers_test::kFrame, -5.0f + 10.0f * EaseValue(Ease::InOutSine, movers_test::kFrame)},
                  {2.5f, -5.0f + 10.0f * SineQuarter()}, {3, 0}, {5, 0}},
                 "Started Loop movement: -5 -> 5 (restart)"},
        // From the min bound: 1 s to max, 1 s hold, back to min, again.
        MoveCase{"IntervalFromTheMinBound",
                 Authored([](MovingElement& e, Transform&) {
                     // A cycle is 1 s of movement and 1 s of hold, so 2.5 s is half a second into
                     // the second cycle, at the midpoint 0 again.
                     e.movementStyle = MovingElement::MovementStyle::Interval;
                 }),
                 {{0.5f, 0}, {1, 5}, {1.9f, 5}, {2.5f, 0}, {3, 5}, {3.9f, 5}},
                 kDefaultInterval},
        // In world space below a parent whose offset does not add up exactly:
        // placed on the min bound, it still heads for the max bound.
        MoveCase{"IntervalFromTheMinBoundInWorldSpace",
                 Authored([](MovingElement& e, Transform& t) {
                     t.parent()->SetPosition({2.9f, 0.37f, 0.0f});
                     e.movementStyle = MovingElement::MovementStyle::Interval;
                     e.useLocalPosition = false;
                     // These are world values, so the parent's 2.9 is not added to the samples.
                     // Halfway from -2.3 to 1.7 is -0.3.
                     e.minPosition = -2.3f;
                     e.maxPosition = 1.7f;
                 }),
                 {{0.5f, -0.3f}, {1, 1.7f}, {1.9f, 1.7f}, {2.5f, -0.3f}, {3, 1.7f}},
                 kDefaultInterval},
        // From anywhere else every cycle heads for the min bound.
        MoveCase{"IntervalFromElsewhere",
                 Authored([](MovingElement& e, Transform&) {
                     e.movementStyle = MovingElement::MovementStyle::Interval;
                     // Current leaves the element at its authored 0.5, so a cycle covers -4.5 to
                     // reach -4, and its middle is 0.5 - 2.25 = -1.75. With the 0.5 s hold a cycle
                     // lasts 1.5 s, which puts 2 s at the middle of the second one.
                     e.startFrom = MovingElement::StartPosition::Current;
                     e.minPosition = -4.0f;
                     e.intervalDelay = 0.5f;
                 }),
                 {{0.5f, 0.5f + (-4.5f) * 0.5f}, {1, -4}, {1.4f, -4}, {2, 0.5f + (-4.5f) * 0.5f}, {2.5f, -4}},
                 "Started Interval movement: 1s move + 0.5s delay"},
        // World bounds on the vertical axis: the board's offset does not shift them.
        MoveCase{"VerticalInWorldSpace",
                 Authored([](MovingElement& e, Transform&) {
                     e.movementAxis = MovingElement::MovementAxis::Vertical;
                     // Read now returns the world position, so the samples compare directly with
                     // the bounds 0 and 4; each leg takes 1.5 s.
                     e.useLocalPosition = false;
                     e.minPosition = 0.0f;
                     e.maxPosition = 4.0f;
                     e.movementDuration = 1.5f;
                 }),
                 {{0.75f, 2}, {1.5f, 4}, {2.25f, 2}, {3, 0}},
                 "Started PingPong movement: 0 <-> 4"}),
    movers_test::ByName());

struct PlaceCase {
    MovingElement::StartPosition from;
    float x;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

// The start places the element even when no movement follows.
TEST_P(Placement, TheStartPlacesTheMovingCoordinateOnly) {
    Mover m(Authored([](MovingElement& e, Transform&) {
        e.moveOnStart = false;
        // GetParam is a static member of the fixture's base, so the lambda can call it without
        // capturing anything.
        e.startFrom = GetParam().from;
    }));
    m.At(movers_test::kFrame);
    EXPECT_FLOAT_EQ(m.transform().localPosition().x, GetParam().x);
    EXPECT_FLOAT_EQ(m.transform().localPosition().y, kAuthored.y);
    EXPECT_FALSE(m.element->MovementActive());
}

// Center is the mean of the default bounds, (-5 + 5) / 2 = 0; Current expects the authored x
// untouched.
INSTANTIATE_TEST_SUITE_P(StartFrom, Placement,
                         ::testing::Values(PlaceCase{MovingElement::StartPosition::Min, -5.0f},
                                           PlaceCase{MovingElement::StartPosition::Max, 5.0f},
                                           PlaceCase{MovingElement::StartPosition::Center, 0.0f},
                                           PlaceCase{MovingElement::StartPosition::Current, kAuthored.x}));

TEST(MovingElement, SetBoundsOnARunningElementRestartsFromWhereItStands) {
    ScopedLogCapture log;
    Mover m(Authored());
    m.At(1.0f);
    ASSERT_NEAR(m.transform().localPosition().x, 0.0f, 2e-3f);
    // Called halfway through the first leg, at 0. The new leg runs from there to 3, so one second
    // later it is at 1.5; a restart from the new min bound would give 0.5 instead.
    m.element->SetBounds(-2.0f, 3.0f);
    EXPECT_TRUE(log->Contains("Started PingPong movement: -2 <-> 3", LogLevel::Info));
    // The spot it stood on (0) is the new near end of the swing.
    m.At(2.0f);
    EXPECT_NEAR(m.transform().localPosition().x, 1.5f, 2e-3f);
    m.At(3.0f);
    EXPECT_NEAR(m.transform().localPosition().x, 3.0f, 2e-3f);
    // Two full legs after the call it is back at 0, not at the bound -2.
    m.At(5.0f);
    EXPECT_NEAR(m.transform().localPosition().x, 0.0f, 2e-3f);
}

TEST(MovingElement, SetBoundsOnAPausedElementMovesItAgain) {
    Mover m(Authored());
    m.At(1.0f);
    m.element->PauseMovement();
    m.At(2.0f);
    EXPECT_NEAR(m.transform().localPosition().x, 0.0f, 2e-3f) << "a paused element stands still";
    // Setting bounds also lifts the pause. The new 2 s leg counts from this call at 2 s, so at 3 s
    // it is halfway from 0 to 3.
    m.element->SetBounds(-2.0f, 3.0f);
    EXPECT_TRUE((m.element->MovementActive() && !m.element->MovementPaused()));
    m.At(3.0f);
    EXPECT_NEAR(m.transform().localPosition().x, 1.5f, 2e-3f);
}

TEST(MovingElement, SetMovementDurationRestartsAnActiveMovementWithTheNewLength) {
    Mover m(Authored());
    m.At(1.0f);
    // The restart begins at 0, where the element stands, and takes 4 s to reach 5: two seconds
    // later it is at 2.5, four seconds later at the bound.
    m.element->SetMovementDuration(4.0f);
    EXPECT_FLOAT_EQ(m.element->movementDuration, 4.0f);
    m.At(3.0f);
    EXPECT_NEAR(m.transform().localPosition().x, 2.5f, 2e-3f);
    m.At(5.0f);
    EXPECT_NEAR(m.transform().localPosition().x, 5.0f, 2e-3f);
}

struct ReEnableCase {
    const char* name;
    bool moveOnStart;
    bool movesAfterEnable;
};
void PrintTo(const ReEnableCase& c, std::ostream* os) { *os << c.name; }


class ReEnable : public ::testing::TestWithParam<ReEnableCase> {};

// The movement is started by a call; only moveOnStart lets it resume on enable.
TEST_P(ReEnable, ResumesOnlyWithMoveOnStart) {
    const ReEnableCase& c = GetParam();
    Mover m(Authored([&](MovingElement& e, Transform&) { e.moveOnStart = c.moveOnStart; }));
    m.At(movers_test::kFrame);
    // With moveOnStart set the element is already running by now, without it only placed.
    // Stopping, placing and starting by hand brings both cases to the same state, so that the flag
    // makes a difference only at the later enable.
    m.element->StopMovement();
    m.element->SetInitialPosition();
    m.element->StartMovement();
    m.At(1.0f);
    m.object->SetActive(false);
    const float atDisable = m.transform().localPosition().x;
    m.At(1.5f);
    EXPECT_FLOAT_EQ(m.transform().localPosition().x, atDisable) << "a disabled element is paused";
    m.object->SetActive(true);
    // Half a second after enabling, a resumed swing is well away from where it was disabled. A
    // time two seconds after enabling would be a poor choice, as the swing passes the same point
    // again on its way back.
    m.At(2.0f);
    EXPECT_EQ(m.transform().localPosition().x != atDisable, c.movesAfterEnable);
    // MovementActive stays true through a pause, so moving means active and not paused; the next
    // check relies on that difference.
    EXPECT_EQ((m.element->MovementActive() && !m.element->MovementPaused()), c.movesAfterEnable);
    EXPECT_TRUE(m.element->MovementActive()) << "paused, not stopped";
}

INSTANTIATE_TEST_SUITE_P(MoveOnStart, ReEnable,
                         ::testing::Values(ReEnableCase{"Cleared", false, false}, ReEnableCase{"Set", true, true}),
                         movers_test::ByName());

TEST(MovingElement, AOneShotMoveEndsAndThenTheControlsOnlyStoreTheirValues) {
    ScopedLogCapture log;
    Mover m(Authored([](MovingElement& e, Transform&) {
        e.moveOnStart = false;
        e.startFrom = MovingElement::StartPosition::Center;
    }));
    m.At(movers_test::kFrame);
    EXPECT_FALSE(m.element->MovementActive()) << "nothing runs without moveOnStart";
    // From the centre 0 to the bound 5 in 1 s, so half a second later it is at 2.5.
    m.element->MoveToMax(1.0f);
    m.For(0.5f);
    EXPECT_NEAR(m.transform().localPosition().x, 2.5f, 2e-3f);
    EXPECT_FLOAT_EQ(m.transform().localPosition().y, kAuthored.y);
    m.For(1.0f);
    EXPECT_FLOAT_EQ(m.transform().localPosition().x, 5.0f);
    EXPECT_FALSE(m.element->MovementActive());

    // With no movement active, none of these five calls may start one. The bounds and the duration
    // are still stored, and the position must stay at 5 for the second that follows.
    m.element->SetBounds(-1.0f, 1.0f);
    m.element->SetMovementDuration(0.5f);
    m.element->PauseMovement();
    m.element->ResumeMovement();
    m.element->StopMovement();
    m.For(1.0f);
    EXPECT_FLOAT_EQ(m.transform().localPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(m.element->minPosition, -1.0f);
    EXPECT_FLOAT_EQ(m.element->movementDuration, 0.5f);
    EXPECT_EQ(movers_test::LinesContaining(*log, "Started"), 0) << "no style movement was started";

    // The new bounds apply to the next one-shot move.
    m.element->MoveToMin(0.25f);
    m.For(0.5f);
    EXPECT_FLOAT_EQ(m.transform().localPosition().x, -1.0f);
    // The centre comes from the bounds set above, (-1 + 1) / 2 = 0.
    m.element->MoveToCenter(0.25f);
    m.For(0.5f);
    EXPECT_FLOAT_EQ(m.transform().localPosition().x, 0.0f);
}

TEST(MovingElement, AMoveReplacesTheRunningMovement) {
    Mover m(Authored());
    m.At(1.0f);
    // The ping-pong stands at 0 here, so a quarter of a second into this 0.5 s linear move it is
    // at -1.5.
    m.element->MoveToPosition(-3.0f, 0.5f, Ease::Linear);
    m.At(1.25f);
    EXPECT_NEAR(m.transform().localPosition().x, -1.5f, 2e-3f) << "from where it stood, linear";
    // Long after the move has ended, the old ping-pong would have been at 0 by now; standing at -3
    // shows that it no longer drives the element.
    m.At(3.0f);
    EXPECT_FLOAT_EQ(m.transform().localPosition().x, -3.0f);
    EXPECT_EQ(m.test.engine.tweens.ActiveCount(), 0) << "the old ping-pong was killed";
}

struct DestroyCase {
    const char* name;
    bool wholeObject;
};
void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }


class Destruction : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(Destruction, EndsTheMovement) {
    Mover m(Authored([](MovingElement& e, Transform&) { e.movementStyle = MovingElement::MovementStyle::Loop; }));
    m.At(0.5f);
    // The body belongs to the object, not to the element. The pointer is therefore used again only
    // in the case that keeps the object.
    auto* body = m.object->GetComponent<eng::Rigidbody2D>();
    ASSERT_TRUE(body && body->followsPath()) << "the movement runs on the object's kinematic body";
    EXPECT_EQ(m.test.engine.tweens.ActiveCount(), 0) << "an endless movement needs no tween";
    if (GetParam().wholeObject) m.test.scene().Destroy(m.object);
    else m.test.scene().Destroy(m.element);
    m.For(movers_test::kFrame);
    EXPECT_EQ(m.test.engine.tweens.ActiveCount(), 0);
    if (!GetParam().wholeObject) {
        EXPECT_FALSE(body->followsPath());
        const float x = m.transform().localPosition().x;
        // A further second would show a path that still ran, since the loop would have carried the
        // object on.
        m.For(1.0f);
        EXPECT_FLOAT_EQ(m.transform().localPosition().x, x) << "the object stays where the element left it";
    }
}

INSTANTIATE_TEST_SUITE_P(Of, Destruction,
                         ::testing::Values(DestroyCase{"TheObject", true}, DestroyCase{"TheComponent", false}),
                         movers_test::ByName());

}  // namespace

namespace {

// A bound or target that is not a number would reach the colliders of the
// pegs it carries: the element logs an error and does not move.
TEST(MovingElement, NonFiniteBoundsAndTargetsAreRefused) {
    ScopedLogCapture log;
    // The NaN is in place before the element starts, so both the placement and the movement meet
    // it. The exact comparison with the authored position shows that neither coordinate was
    // written.
    Mover m(Authored([](MovingElement& e, Transform&) { e.minPosition = std::numeric_limits<float>::quiet_NaN(); }));
    m.At(1.0f);
    EXPECT_EQ(m.transform().localPosition(), kAuthored);
    EXPECT_FALSE(m.element->MovementActive());
    EXPECT_EQ(movers_test::ErrorsContaining(*log, "must be finite numbers; it does not move"), 2)
        << "one for the placement, one for the movement";

    // Nothing is active after the refusal, so finite bounds alone do not set the element moving;
    // it needs the explicit start.
    m.element->SetBounds(-1.0f, 1.0f);
    m.element->StartMovement();
    m.At(1.5f);
    ASSERT_TRUE(m.element->MovementActive() && !m.element->MovementPaused());
    m.element->MoveToPosition(std::numeric_limits<float>::infinity(), 1.0f, Ease::Linear);
    EXPECT_TRUE(m.element->MovementActive() && !m.element->MovementPaused())
        << "a refused move leaves the movement running";
    // A one-shot move is held in movementTween, while the endless swing follows a path on the body
    // and leaves it inactive.
    EXPECT_FALSE(m.element->movementTween.IsActive()) << "no one-shot move was made";
    EXPECT_EQ(movers_test::ErrorsContaining(*log, "the target Infinity is not a finite number"), 1);
    // Running on for another second and a half would bring out an infinite target that had slipped
    // into the movement.
    m.At(3.0f);
    EXPECT_TRUE(std::isfinite(m.transform().localPosition().x));
}

}  // namespace
