/*
 * Checks the tween runner without an engine around it: time passes when a test calls Update, which
 * takes a game step and a real step. The fixture supplies one float and a counter of its writes;
 * tests build tweens on it, step the clocks, then compare values, callbacks and handle states.
 * Many start with a step of zero seconds, because a tween reads its start value on its first
 * played step and later steps then begin from a known point. Refused calls are checked through the
 * captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"
#include "LogMatch.h"

using namespace eng;

namespace {

// A runner and one float property, with every write counted.
class TweenTest : public ::testing::Test {
protected:
    // Tweens made here share x, so two that are alive together both write it and the later one in
    // the frame wins.
    TweenHandle TweenX(float end, float duration) {
        return runner.To<float>([this] { return x; }, [this](float v) { x = v; ++writes; }, end, duration);
    }
    // Moves both clocks alike; tests that must tell game time from real time call Update
    // themselves.
    void Step(float seconds) { runner.Update(seconds, seconds); }

    TweenRunner runner;
    float x = 0.0f;
    int writes = 0;
};

TEST_F(TweenTest, StartsOnTheFirstUpdateAndDefaultsToOutQuad) {
    TweenHandle tween = TweenX(10.0f, 1.0f);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(writes, 0);
    // The start value is read when the tween starts, not when it is created.
    x = 2.0f;
    Step(0.0f);
    EXPECT_EQ(x, 2.0f);
    Step(0.5f);
    // OutQuad at half time gives 1 - 0.5 * 0.5 = 0.75, so x is 2 + 6 = 8; a linear ease would give
    // 6.
    EXPECT_NEAR(x, 2.0f + 8.0f * 0.75f, 1e-4f);
    Step(0.5f);
    // Compared exactly: the last write must be the end value itself, without rounding left over
    // from the easing.
    EXPECT_EQ(x, 10.0f);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(runner.ActiveCount(), 0);
}

TEST_F(TweenTest, ACompletedTweenIsKilledBeforeItsCallbackRunsAndCompletesOnce) {
    int completions = 0;
    bool activeInCallback = true;
    TweenHandle tween = TweenX(1.0f, 0.3f).SetEase(Ease::Linear);
    // Set apart from the creation because the callback needs the finished handle, which it reads
    // by reference.
    tween.OnComplete([&] {
        ++completions;
        activeInCallback = tween.IsActive();
    });
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(activeInCallback);
    EXPECT_EQ(x, 1.0f);
    // Frame sums that land on the end finish the tween on that frame.
    int frames = 0;
    TweenHandle second = TweenX(0.0f, 0.3f);
    // The cap of 10 ends the loop if the tween never finishes. A count of 4 would mean that three
    // steps of 0.1 s were judged short of 0.3 s.
    while (second.IsActive() && frames < 10) {
        Step(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
}

TEST_F(TweenTest, ZeroDurationTweenWritesItsEndAndCompletesExactlyOnce) {
    int completions = 0;
    TweenX(5.0f, 0.0f).OnComplete([&] { ++completions; });
    // Even a step of no time is enough to start and finish it.
    Step(0.0f);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(completions, 1);
    Step(1.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DelayHoldsTheStartAndReadsTheStartValueWhenItEnds) {
    TweenHandle tween = TweenX(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Step(0.3f);
    EXPECT_EQ(writes, 0);
    // Changed while the delay still has 0.2 s to run; a start value read at creation would be 0
    // and give a different result below.
    x = 4.0f;
    // 0.2 s finish the delay, 0.4 s play: the start is read as 4.
    Step(0.6f);
    EXPECT_NEAR(x, 4.0f + 6.0f * 0.4f, 1e-4f);
    // Timing options are fixed once it plays.
    ScopedLogCapture log;
    tween.SetDelay(3.0f).SetLoops(3);
    EXPECT_TRUE(ErrorsContaining(*log, "already started") > 0);
    // 0.4 + 0.6 s reaches the end of the one loop. Had the refused delay or the three loops taken
    // hold, the tween would still be active.
    Step(0.6f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        // Seconds played after the starting step. Each loop lasts 1 s, so 2.25 means two whole
        // loops and a quarter of the third.
        float played;
        float expected;
        // Compared for rows that are still active at the end; a finished tween's handle is not
        // asked for its loops.
        long long completedLoops;
        bool active;
    };
    // Every second yoyo leg runs back: at 1.25 the value is 1 - 0.25 = 0.75, and at 101.25 leg 102
    // is also a returning one. An even count therefore ends at the start, an odd one at the end.
    const Case cases[] = {
        {"restart mid third loop", 3, LoopType::Restart, 2.25f, 0.25f, 2, true},
        {"restart finished", 3, LoopType::Restart, 3.5f, 1.0f, 3, false},
        {"yoyo on the way back", 3, LoopType::Yoyo, 1.25f, 0.75f, 1, true},
        {"yoyo even count ends at start", 2, LoopType::Yoyo, 2.0f, 0.0f, 2, false},
        {"yoyo odd count ends at end", 3, LoopType::Yoyo, 5.0f, 1.0f, 3, false},
        {"endless restart", -1, LoopType::Restart, 100.5f, 0.5f, 100, true},
        {"endless yoyo", -1, LoopType::Yoyo, 101.25f, 0.75f, 101, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x = 0.0f;
        TweenHandle tween = TweenX(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        Step(0.0f);
        // Steps of 0.25 s, then the remainder.
        float left = c.played;
        while (left > 0.0f) {
            // All the played times are multiples of 0.25, which floats hold exactly, so left
            // reaches 0 without a stray tiny step.
            const float step = std::min(0.25f, left);
            Step(step);
            left -= step;
        }
        EXPECT_NEAR(x, c.expected, 1e-3f);
        EXPECT_EQ(tween.IsActive(), c.active);
        if (c.active) {
            EXPECT_EQ(tween.CompletedLoops(), c.completedLoops);
        }
        // The endless rows would otherwise go on writing x during the next case. For finished rows
        // the call does nothing.
        tween.Kill();
    }
}

TEST_F(TweenTest, OneStepAcrossSeveralLoopsRunsEachLoopsCallbacks) {
    std::vector<std::string> events;
    TweenHandle tween = TweenX(1.0f, 0.1f).SetEase(Ease::Linear).SetLoops(5, LoopType::Yoyo);
    // The callback reads the loop count as it runs, so the names show that the count goes up by
    // one before each call and does not jump to the total.
    tween.OnStepComplete([&] { events.push_back("step" + std::to_string(tween.CompletedLoops())); })
        .OnComplete([&] { events.push_back("done"); });
    Step(0.0f);
    Step(0.35f);
    EXPECT_EQ(events, (std::vector<std::string>{"step1", "step2", "step3"}));
    // 0.35 s is three legs and half of the fourth, which runs back from 1, so x is 0.5.
    EXPECT_NEAR(x, 0.5f, 1e-3f);
    // Far longer than the two loops left: they must still report one by one, with the completion
    // last.
    Step(10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"step1", "step2", "step3", "step4", "step5", "done"}));
    // Five legs of a yoyo end on the far side.
    EXPECT_EQ(x, 1.0f);
}

// A near-zero duration cannot make one frame walk without end: every
// frame crosses at most a bounded number of loops, endless or finite, and a
// finite tween with few loops still ends in one step.
TEST_F(TweenTest, ANearZeroDurationWalksABoundedNumberOfLoopsAFrame) {
    for (const int loops : {-1, 1'000'000}) {
        SCOPED_TRACE(loops);
        long long steps = 0;
        TweenHandle tween = TweenX(1.0f, 1e-30f).SetEase(Ease::Linear).SetLoops(loops, LoopType::Yoyo);
        tween.OnStepComplete([&] { ++steps; });
        Step(0.0f);
        for (int frame = 1; frame <= 3; ++frame) {
            // A sixtieth of a second holds about 1.7e28 loops of this length, so walking them all
            // would never return.
            Step(1.0f / 60.0f);
            // The limit must not stall the tween either: each frame has to cross at least one
            // loop.
            EXPECT_GE(steps, frame);
            // The starting step (of no time) counts as one as well.
            EXPECT_LE(steps, 1000LL * (frame + 1));
        }
        // Neither tween is finished: the finite one has crossed at most 4000 of its million loops.
        // It must die here, since its callback refers to steps, which ends with this pass.
        tween.Kill();
    }
    int completions = 0;
    TweenHandle few = TweenX(1.0f, 1e-30f).SetLoops(3, LoopType::Restart);
    few.OnComplete([&] { ++completions; });
    Step(0.0f);
    Step(1.0f / 60.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(few.IsActive());
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStart) {
    x = 2.0f;
    // 3 is the distance here, not the goal: 2 + 3 = 5.
    TweenX(3.0f, 1.0f).SetRelative();
    Step(0.0f);
    Step(1.0f);
    EXPECT_EQ(x, 5.0f);
}

TEST_F(TweenTest, RealTimeTweensFollowTheRealClock) {
    float y = 0.0f;
    TweenX(1.0f, 1.0f).SetEase(Ease::Linear);
    runner.To<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetRealTime();
    // Paused game time (time scale 0): only the real-time tween moves.
    runner.Update(0.0f, 0.0f);
    // Half a second of real time with no game time, then the reverse below, so each tween is seen
    // moving while the other holds.
    runner.Update(0.0f, 0.5f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
    runner.Update(0.25f, 0.0f);
    EXPECT_NEAR(x, 0.25f, 1e-5f);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
}

// A tween moved onto the real clock while the game-time tweens play, by one
// of their callbacks, plays on the real clock in that same update, as does
// one on the real clock while game time is paused.
TEST_F(TweenTest, ATweenPutOnRealTimeDuringAnUpdatePlaysInItsRealPass) {
    float y = 0.0f;
    // The 10 s delay keeps this tween from playing, so its clock and delay can still be changed
    // when the callback runs.
    TweenHandle later = runner.To<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f)
                            .SetEase(Ease::Linear)
                            .SetDelay(10.0f);
    // Game-time only so far; the delayed call is the first game tween met.
    runner.DelayedCall(0.0f, [&] { later.SetRealTime().SetDelay(0.0f); });
    // The delayed call is due at once, even with no game time. The real clock's tweens play after
    // the game ones, so the 0.25 s of real time already reaches the moved tween.
    runner.Update(0.0f, 0.25f);
    EXPECT_NEAR(y, 0.25f, 1e-5f);
    runner.Update(1.0f, 0.25f, true);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
    // A whole second of game time must leave it alone now that it follows the real clock.
    runner.Update(1.0f, 0.0f);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    TweenHandle tween = TweenX(1.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.0f);
    Step(0.25f);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    Step(0.5f);
    EXPECT_NEAR(x, 0.25f, 1e-5f);
    tween.Play();
    EXPECT_TRUE(tween.IsPlaying());
    // The time spent paused is not made up: 0.25 + 0.5 = 0.75.
    Step(0.5f);
    EXPECT_NEAR(x, 0.75f, 1e-5f);
}

TEST_F(TweenTest, KillStopsWhereItStandsAndKillCompleteJumpsToTheEnd) {
    int completions = 0;
    TweenHandle tween = TweenX(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Step(0.0f);
    Step(0.5f);
    tween.Kill();
    Step(1.0f);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tween.IsActive());

    TweenHandle other = TweenX(8.0f, 1.0f).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Step(0.0f);
    // Finishes all three loops at once, though only the starting step has been played, and runs
    // the completion callback.
    other.Kill(true);
    // Three yoyo legs end on the end value.
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(completions, 1);
    // An endless tween completes at the end of the loop it is in.
    TweenHandle endless = TweenX(2.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    Step(0.0f);
    Step(1.5f);
    // At 1.5 s the second leg is on its way back from 2, so its end is the start value, 8, and not
    // the 2 given as the end.
    endless.Complete();
    EXPECT_EQ(x, 8.0f);
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, KillByTargetAndIsTweening) {
    int a = 0;
    int b = 0;
    TweenX(1.0f, 1.0f).SetTarget(&a);
    // Still waiting in its delay, yet it counts for its target, which is why the kill below
    // returns 2.
    TweenX(1.0f, 1.0f).SetTarget(&a).SetDelay(1.0f);
    TweenHandle kept = TweenX(1.0f, 1.0f).SetTarget(&b);
    EXPECT_TRUE(runner.IsTweening(&a));
    EXPECT_FALSE(runner.IsTweening(nullptr));
    EXPECT_EQ(runner.Kill(&a), 2);
    EXPECT_FALSE(runner.IsTweening(&a));
    EXPECT_TRUE(runner.IsTweening(&b));
    EXPECT_EQ(runner.Kill(nullptr), 0);
    // Completing also works for a tween that has not had a single step: x goes straight to 1.
    EXPECT_EQ(runner.Kill(&b, true), 1);
    EXPECT_EQ(x, 1.0f);
    EXPECT_FALSE(kept.IsActive());
}

TEST_F(TweenTest, StaleHandlesDoNothingEvenAfterTheSlotIsReused) {
    TweenHandle old = TweenX(1.0f, 0.0f);
    Step(0.0f);
    ASSERT_FALSE(old.IsActive());
    TweenHandle fresh = TweenX(5.0f, 1.0f).SetEase(Ease::Linear);
    // The rest proves something only if the slot really is shared, so the test stops here
    // otherwise. The generation is what tells the two handles apart.
    ASSERT_EQ(fresh.Id().index, old.Id().index);
    old.Kill();
    old.Pause();
    // Any of these reaching the new tween would show: four loops would keep it active after 1 s,
    // and the callback fails the test by running.
    old.SetEase(Ease::InBack).SetLoops(4).OnComplete([] { FAIL() << "a stale handle set a callback"; });
    EXPECT_TRUE(fresh.IsPlaying());
    Step(0.0f);
    Step(1.0f);
    EXPECT_EQ(x, 5.0f);
    EXPECT_FALSE(fresh.IsActive());
    // A default handle refers to nothing.
    TweenHandle none;
    EXPECT_FALSE(none.IsActive());
    none.Kill(true);
}

TEST_F(TweenTest, CallbacksMayKillThemselvesSiblingsOrCreateTweens) {
    float y = 0.0f;
    TweenHandle self = TweenX(1.0f, 1.0f).SetEase(Ease::Linear);
    TweenHandle sibling = runner.To<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f);
    TweenHandle created;
    // Runs after the write of its frame. At x = 0.25 it returns early; at 0.5 it kills its own
    // tween while the runner is still stepping it.
    self.OnUpdate([&] {
        if (x < 0.5f) return;
        self.Kill();
        sibling.Kill();
        created = TweenX(-1.0f, 1.0f);
    });
    Step(0.0f);
    Step(0.25f);
    const float yBefore = y;
    Step(0.25f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(sibling.IsActive());
    // The sibling came after its killer in the frame and did not move.
    EXPECT_EQ(y, yBefore);
    // A tween created during an Update starts on the next one.
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    // The next step needs it alive. That one step of 1 s both starts it and carries it to its end.
    ASSERT_TRUE(created.IsActive());
    Step(1.0f);
    EXPECT_EQ(x, -1.0f);
}

TEST_F(TweenTest, ACompletionCallbackMayStartANewTweenInTheFreedSlot) {
    int chain = 0;
    std::function<void()> next = [&] {
        // Each completion makes the next tween until the third call: the ends are 0, 1 and 2, so x
        // stops at 2. next refers to itself by reference and must outlive the tweens that use it.
        if (++chain < 3) TweenX(static_cast<float>(chain), 0.0f).OnComplete(next);
    };
    TweenX(0.0f, 0.0f).OnComplete(next);
    for (int i = 0; i < 5; ++i) Step(0.1f);
    EXPECT_EQ(chain, 3);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(runner.ActiveCount(), 0);
}

TEST_F(TweenTest, BadInputIsRefusedWithAnError) {
    ScopedLogCapture log;
    TweenX(1.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.0f);
    runner.Update(-0.5f, 0.0f);
    // The game step of 0.5 is valid, but one bad step refuses the whole update, so x stays 0.
    runner.Update(0.5f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(ErrorsContaining(*log, "refused: negative or non-finite step"), 2);

    TweenHandle noSetter = runner.To<float>([] { return 0.0f; }, nullptr, 1.0f, 1.0f);
    EXPECT_FALSE(noSetter.IsActive());
    EXPECT_TRUE(ErrorsContaining(*log, "needs both a getter and a setter") > 0);
    // Unlike the missing setter, a bad duration still gives a tween, with its duration set to 0.
    TweenHandle negative = TweenX(1.0f, -2.0f);
    EXPECT_TRUE(ErrorsContaining(*log, "is not a finite number of seconds") > 0);
    EXPECT_EQ(negative.Duration(), 0.0f);
    TweenX(1.0f, 1.0f).SetLoops(0);
    EXPECT_TRUE(ErrorsContaining(*log, "0 loops") > 0);
}

TEST_F(TweenTest, ValueKindsRoundIntsAndTweenEveryComponent) {
    int count = 0;
    Vec2 v2{0, 0};
    Color color{1, 1, 1, 1};
    runner.To<int>([&] { return count; }, [&](int v) { count = v; }, 10, 1.0f).SetEase(Ease::Linear);
    runner.To<Vec2>([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2{2, -4}, 1.0f).SetEase(Ease::Linear);
    runner.To<Color>([&] { return color; }, [&](Color c) { color = c; }, Color{1, 1, 1, 0}, 1.0f)
        .SetEase(Ease::Linear);
    Step(0.0f);
    Step(0.36f);
    // 3.6 rounds to 4; cutting off the fraction would give 3.
    EXPECT_EQ(count, 4);
    EXPECT_NEAR(v2.x, 0.72f, 1e-5f);
    EXPECT_NEAR(v2.y, -1.44f, 1e-5f);
    EXPECT_NEAR(color.a, 0.64f, 1e-5f);
    EXPECT_EQ(color.r, 1.0f);
}

TEST_F(TweenTest, RotateModes) {
    struct Case {
        const char* name;
        RotateMode mode;
        float start;
        float end;
        float halfway;
        float final;
    };
    // Fast takes the shorter way and then lands on the end as given: 350 to 10 passes 360 and
    // finishes on 10, not 370. The Add modes treat end as a change, so 90 with 360 passes 270 and
    // finishes on 450.
    const Case cases[] = {
        {"fast takes the short way over 0", RotateMode::Fast, 350.0f, 10.0f, 360.0f, 10.0f},
        {"fast backwards", RotateMode::Fast, 10.0f, 350.0f, 0.0f, 350.0f},
        {"fast within half a turn", RotateMode::Fast, 0.0f, 90.0f, 45.0f, 90.0f},
        {"beyond 360 turns the full way", RotateMode::FastBeyond360, 0.0f, 720.0f, 360.0f, 720.0f},
        {"beyond 360 never shortens", RotateMode::FastBeyond360, 350.0f, 10.0f, 180.0f, 10.0f},
        {"world axis add", RotateMode::WorldAxisAdd, 90.0f, 360.0f, 270.0f, 450.0f},
        {"local axis add", RotateMode::LocalAxisAdd, 90.0f, -90.0f, 45.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 euler{0, 0, c.start};
        // The angles go into a plain Vec3, so nothing wraps them and values such as 360 or 450 can
        // be compared as they are.
        runner.Rotate([&] { return euler; }, [&](Vec3 v) { euler = v; }, Vec3{0, 0, c.end}, 1.0f, c.mode)
            .SetEase(Ease::Linear);
        Step(0.0f);
        Step(0.5f);
        EXPECT_NEAR(euler.z, c.halfway, 1e-3f);
        // Also finishes the tween before euler, which its lambdas hold by reference, goes out of
        // scope.
        Step(0.5f);
        EXPECT_NEAR(euler.z, c.final, 1e-3f);
        EXPECT_EQ(euler.x, 0.0f);
    }
}

// An Add-mode turn adds only its own change at each step, so it runs on top
// of another tween turning the same object (an offset over a spin).
TEST_F(TweenTest, AddModeTurnCombinesWithASpin) {
    Vec3 euler{0, 0, 0};
    auto get = [&] { return euler; };
    auto set = [&](Vec3 v) { euler = v; };
    runner.Rotate(get, set, Vec3{0, 0, 360}, 4.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // Made after the spin, so it steps after it: the spin writes its absolute angle first and the
    // offset is added on top. The other way round the spin would overwrite it.
    runner.Rotate(get, set, Vec3{0, 0, 30}, 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    Step(0.0f);
    Step(1.0f);
    // 90 from the spin, 30 from the offset.
    EXPECT_NEAR(euler.z, 120.0f, 1e-3f);
    Step(1.0f);
    // The offset is done; the spin writes its own absolute angle again.
    EXPECT_NEAR(euler.z, 180.0f, 1e-3f);
}

TEST_F(TweenTest, DelayedCallRunsOnceAfterItsTime) {
    int calls = 0;
    TweenHandle call = runner.DelayedCall(0.5f, [&] { ++calls; });
    // Adds 10 rather than 1, so the total tells which of the two calls ran.
    TweenHandle real = runner.DelayedCall(0.5f, [&] { calls += 10; }, true);
    runner.Update(0.0f, 0.0f);
    // 0.6 s of real time passes this call's 0.5 s, while 0.4 s of game time leaves the other one
    // waiting.
    runner.Update(0.4f, 0.6f);
    EXPECT_EQ(calls, 10);
    EXPECT_TRUE(call.IsActive());
    runner.Update(0.1f, 0.0f);
    EXPECT_EQ(calls, 11);
    EXPECT_FALSE(call.IsActive());
    EXPECT_FALSE(real.IsActive());
    // Killed before its time it never runs.
    TweenHandle killed = runner.DelayedCall(0.1f, [&] { ++calls; });
    killed.Kill();
    Step(1.0f);
    EXPECT_EQ(calls, 11);
}

TEST_F(TweenTest, AlinkedTweenDiesWithItsLifeWithoutAnotherWriteOrCallback) {
    auto life = std::make_shared<int>(0);
    int callbacks = 0;
    TweenHandle tween = TweenX(1.0f, 1.0f).SetLink(life).OnComplete([&] { ++callbacks; }).OnUpdate([&] {
        ++callbacks;
    });
    Step(0.0f);
    Step(0.5f);
    const int writesBefore = writes;
    const int callbacksBefore = callbacks;
    life.reset();
    // The handle reports the end at once, before an Update has had the chance to release the
    // tween.
    EXPECT_FALSE(tween.IsActive());
    Step(1.0f);
    EXPECT_EQ(writes, writesBefore);
    EXPECT_EQ(callbacks, callbacksBefore);
    EXPECT_EQ(runner.ActiveCount(), 0);
}

TEST_F(TweenTest, SlotsAreReusedSoTheArenaStopsGrowing) {
    for (int round = 0; round < 50; ++round) {
        // 5000 tweens are made in all but no more than 100 live at a time, so the slot count must
        // follow the second number.
        for (int i = 0; i < 100; ++i) TweenX(1.0f, 0.0f);
        Step(0.1f);
    }
    EXPECT_LE(runner.SlotCount(), 256u);
    EXPECT_EQ(runner.ActiveCount(), 0);
}

}  // namespace

namespace {

TEST_F(TweenTest, ACallbackMayReplaceItselfWhileItRuns) {
    std::vector<std::string> events;
    TweenHandle tween = TweenX(1.0f, 0.1f).SetLoops(3);
    // The callback replaces itself through its own copy of the handle, so the closure must stay
    // alive until that call returns. The 64 characters give it memory of its own, so that freeing
    // it too early is likely to show.
    tween.OnStepComplete([&events, tween, big = std::string(64, 'x')] {
        events.push_back("first" + big.substr(0, 0));
        tween.OnStepComplete([&events] { events.push_back("second"); });
    });
    for (int i = 0; i < 5; ++i) Step(0.1f);
    // Three loops: the first runs the old callback, and the replacement takes over from the
    // second.
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "second"}));
}

}  // namespace

namespace {

TEST_F(TweenTest, APausedTweenOfAnExpiredLifeIsKilledToo) {
    auto life = std::make_shared<int>(0);
    TweenX(1.0f, 1.0f).SetLink(life).Pause();
    Step(0.1f);
    EXPECT_EQ(runner.ActiveCount(), 1);
    life.reset();
    // A paused tween does not play, but the update must still look at its life, or it would hold
    // its slot for good.
    Step(0.1f);
    EXPECT_EQ(runner.ActiveCount(), 0);
    EXPECT_EQ(writes, 0);
}

}  // namespace
