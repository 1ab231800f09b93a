/*
 * Tests sequences by stepping a TweenRunner by hand, with no engine around it. Tweens read and
 * write the fixture's two floats, and callbacks append to its journal, so a test checks the values
 * reached and the order in which things ran. A test builds its sequence first and then steps it,
 * since additions to a playing sequence are refused. Most tests open with a step of zero, which
 * starts the sequence at time 0, so that the later steps add up to plain timeline positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"
#include "LogMatch.h"

using namespace eng;

namespace {

// Two float properties and a journal of callbacks.
class SequenceTest : public ::testing::Test {
protected:
    // Takes only an end value; the start is read through the getter when the tween begins. The
    // linear ease lets expected values be worked out by hand: halfway in time is halfway in value.
    TweenHandle TweenA(float end, float duration) {
        return runner.To<float>([this] { return a; }, [this](float v) { a = v; }, end, duration).SetEase(Ease::Linear);
    }
    TweenHandle TweenB(float end, float duration) {
        return runner.To<float>([this] { return b; }, [this](float v) { b = v; }, end, duration).SetEase(Ease::Linear);
    }
    // The text is captured by copy, because the callback runs long after Note has returned.
    std::function<void()> Note(std::string text) {
        return [this, text] { journal.push_back(text); };
    }
    // Gives the same seconds for both arguments of Update.
    void Step(float seconds) { runner.Update(seconds, seconds); }
    // Plays `seconds` in frames of `frame`.
    void Play(float seconds, float frame = 0.05f) {
        // The small margin keeps rounding in the summed time from adding a frame: 0.5 s in frames
        // of 0.05 s gives 10 steps, not 11.
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame) Step(frame);
    }

    TweenRunner runner;
    float a = 0.0f;
    float b = 0.0f;
    std::vector<std::string> journal;
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalPlaceTweensOnTheTimeline) {
    Sequence seq = runner.CreateSequence();
    // a: 0..1 over [0, 1]; b joins at 0 to 2 over [0, 0.5]; interval to 1.5;
    // a to 0 over [1.5, 2]; b inserted at 2.5 to 0 over [2.5, 3].
    seq.Append(TweenA(1.0f, 1.0f)).Join(TweenB(2.0f, 0.5f)).AppendInterval(0.5f).Append(TweenA(0.0f, 0.5f));
    seq.Insert(2.5f, TweenB(0.0f, 0.5f));
    // The inserted tween starts past the appended end at 2 and stretches the sequence to 2.5 + 0.5
    // = 3.
    EXPECT_FLOAT_EQ(seq.Duration(), 3.0f);
    Step(0.0f);
    Step(0.25f);
    EXPECT_NEAR(a, 0.25f, 1e-4f);
    // b takes 0.5 s for its way to 2, so at 0.25 s it is halfway, at 1, while a has done a quarter
    // of its second.
    EXPECT_NEAR(b, 1.0f, 1e-4f);
    Step(1.0f);  // 1.25: in the interval
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    Step(0.5f);  // 1.75
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    Step(1.0f);  // 2.75
    EXPECT_EQ(a, 0.0f);
    // 2.75 is halfway through b's way back over [2.5, 3], from 2 to 0.
    EXPECT_NEAR(b, 1.0f, 1e-4f);
    EXPECT_TRUE(seq.IsActive());
    Step(0.25f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, ANestedTweenReadsItsStartWhenItsTurnComes) {
    // The pulse of a hit: up, then back to where it was.
    a = 1.0f;
    Sequence seq = runner.CreateSequence();
    seq.Append(TweenA(1.2f, 0.1f)).Append(TweenA(1.0f, 0.1f));
    Step(0.0f);
    Play(0.15f);
    // At 0.15 s the second tween is halfway from 1.2 to 1. Had it read its start when it was
    // built, it would run from 1 to 1 and a would already stand at 1.
    EXPECT_NEAR(a, 1.1f, 1e-4f);
    Play(0.1f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, CallbacksAndTweenStartsHappenInTimeOrderEqualTimesInInsertionOrder) {
    Sequence seq = runner.CreateSequence();
    seq.AppendCallback(Note("start-1"));
    seq.InsertCallback(0.0f, Note("start-2"));
    seq.Append(TweenA(1.0f, 0.2f).OnComplete(Note("a done")));
    seq.InsertCallback(0.1f, Note("at 0.1"));
    // "end-1" lands at 0.2, where the tween ends and where "end-2" is inserted. Insertion order
    // settles the tie: the tween's completion, then end-1, then end-2.
    seq.AppendCallback(Note("end-1"));
    seq.InsertCallback(0.2f, Note("end-2"));
    seq.OnComplete(Note("sequence done"));
    // One big step still runs everything in time order.
    Step(0.0f);
    // The step of zero already runs the callbacks at time 0, before any time has passed.
    EXPECT_EQ(journal, (std::vector<std::string>{"start-1", "start-2"}));
    Step(5.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"start-1", "start-2", "at 0.1", "a done", "end-1", "end-2",
                                                 "sequence done"}));
}

TEST_F(SequenceTest, ACallbackOnlySequenceCompletesExactlyOnce) {
    int completions = 0;
    Sequence seq = runner.CreateSequence();
    seq.AppendCallback(Note("one")).AppendCallback(Note("two")).OnComplete([&] { ++completions; });
    EXPECT_EQ(seq.Duration(), 0.0f);
    // More steps than needed, so that a second completion or a repeated callback would be seen.
    for (int i = 0; i < 3; ++i) Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, RestartLoopsPutTheTweensBackAndReplayTheCallbacks) {
    a = 5.0f;
    Sequence seq = runner.CreateSequence();
    seq.AppendCallback(Note("begin")).Append(TweenA(6.0f, 0.5f)).Append(TweenB(1.0f, 0.5f));
    seq.SetLoops(3, LoopType::Restart).OnStepComplete(Note("loop"));
    Step(0.0f);
    Step(0.75f);
    EXPECT_EQ(a, 6.0f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    // Into the second loop: the start values read in the first loop come back.
    Step(0.5f);
    // 1.25 s in all is 0.25 s into the second loop: a is halfway from 5 to 6 again. b's turn has
    // not come yet, so it must be back at 0.
    EXPECT_NEAR(a, 5.5f, 1e-4f);
    EXPECT_EQ(b, 0.0f);
    Step(5.0f);
    // "begin" sits at time 0 and runs at the start of each loop; "loop" follows at each loop's
    // end, the last one included.
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "loop", "begin", "loop", "begin", "loop"}));
    EXPECT_EQ(a, 6.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackWithoutCallbacks) {
    Sequence seq = runner.CreateSequence();
    seq.Append(TweenA(1.0f, 1.0f)).AppendCallback(Note("mid")).Append(TweenB(1.0f, 1.0f));
    // Two loops of 2 s: one forward and one back, 4 s in all.
    seq.SetLoops(2, LoopType::Yoyo);
    Step(0.0f);
    Step(1.5f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    Step(1.0f);  // 0.5 s into the way back: at timeline 1.5
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    Step(1.0f);  // timeline 0.5
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.0f);
    Step(1.0f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_FALSE(seq.IsActive());
    // The way back passes the callback's time as well, yet it ran only once, going forward.
    EXPECT_EQ(journal, (std::vector<std::string>{"mid"}));
}

TEST_F(SequenceTest, KillingTheSequenceKillsItsTweensWhereTheyStand) {
    TweenHandle first = TweenA(1.0f, 1.0f).SetTarget(&a);
    Sequence seq = runner.CreateSequence();
    seq.Append(first).Append(TweenB(1.0f, 1.0f).OnComplete(Note("b done")));
    Step(0.0f);
    Step(0.5f);
    EXPECT_TRUE(first.IsActive());
    EXPECT_TRUE(runner.IsTweening(&a));
    // The sequence counts as one; the tweens inside it are not counted on their own.
    EXPECT_EQ(runner.ActiveCount(), 1);
    seq.Kill();
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(runner.IsTweening(&a));
    // A step well past the end shows that nothing is left to move the values or run a callback.
    Step(5.0f);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SequenceTest, KillByTargetReachesATweenInsideASequenceWhichPlaysOn) {
    Sequence seq = runner.CreateSequence();
    seq.Append(TweenA(1.0f, 1.0f).SetTarget(&a)).Join(TweenB(1.0f, 1.0f));
    Step(0.0f);
    Step(0.5f);
    // Kill returns how many tweens it ended: the one aimed at a, but neither b's tween nor the
    // sequence around them.
    EXPECT_EQ(runner.Kill(&a), 1);
    Step(0.25f);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_NEAR(b, 0.75f, 1e-4f);
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(SequenceTest, CompleteJumpsToTheEndWithoutTheContentsCallbacks) {
    int completions = 0;
    Sequence seq = runner.CreateSequence();
    seq.Append(TweenA(1.0f, 1.0f).OnComplete(Note("a done"))).AppendCallback(Note("callback"));
    seq.Append(TweenB(3.0f, 1.0f)).OnComplete([&] { ++completions; });
    Step(0.0f);
    Step(0.5f);
    // Called at 0.5 s, while a is still moving and b has not started. Both jump to their ends and
    // the sequence's own completion runs, but "a done" and "callback" are skipped.
    seq.Complete();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 3.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, ACallbackMayKillItsOwnSequenceOrASiblingOrCreateATween) {
    TweenHandle sibling = TweenB(1.0f, 1.0f);
    TweenHandle created;
    Sequence seq = runner.CreateSequence();
    // This callback runs in the middle of the runner's update and changes what is being updated:
    // it ends another tween, adds a new one and ends the sequence it belongs to.
    seq.AppendInterval(0.1f).AppendCallback([&] {
        sibling.Kill();
        created = TweenA(7.0f, 0.0f);
        seq.Kill();
    });
    // Placed at 0.1 like the callback before it, so it is due in the same step; the kill has to
    // stop it all the same.
    seq.AppendCallback(Note("never"));
    Step(0.0f);
    Step(0.2f);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(sibling.IsActive());
    EXPECT_TRUE(journal.empty());
    // A step of zero is enough to finish the tween of zero length made in the callback.
    Step(0.0f);
    EXPECT_EQ(a, 7.0f);
    EXPECT_FALSE(created.IsActive());
}

TEST_F(SequenceTest, AdditionsToAPlayingSequenceAndToNestedTweensAreRefused) {
    ScopedLogCapture log;
    Sequence seq = runner.CreateSequence();
    TweenHandle inside = TweenA(1.0f, 1.0f);
    seq.Append(inside);
    // A tween can sit in a sequence once. The second addition is logged as an error and leaves the
    // timeline as it was.
    seq.Append(inside);
    EXPECT_TRUE(ErrorsContaining(*log, "belongs to a sequence") > 0);
    inside.Pause();
    EXPECT_TRUE(ErrorsContaining(*log, "plays with its sequence") > 0);
    inside.SetDelay(1.0f);
    EXPECT_TRUE(ErrorsContaining(*log, "fixed once it is inside a sequence") > 0);
    seq.Append(seq);
    EXPECT_TRUE(ErrorsContaining(*log, "cannot contain itself") > 0);
    // This step starts the sequence, after which even a callback can no longer be added.
    Step(0.0f);
    seq.AppendCallback(Note("late"));
    EXPECT_TRUE(ErrorsContaining(*log, "already playing") > 0);
    // The refused additions and the refused delay left the length at the one second of the first
    // tween.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    TweenHandle endless = TweenB(1.0f, 0.5f).SetLoops(-1);
    Sequence other = runner.CreateSequence();
    other.Append(endless);
    // A tween with endless loops has no length of its own, so inside a sequence it takes the time
    // of one loop, 0.5 s.
    EXPECT_FLOAT_EQ(other.Duration(), 0.5f);
}

TEST_F(SequenceTest, NestedSequencesAndLoopedTweensInsideASequence) {
    Sequence inner = runner.CreateSequence();
    inner.Append(TweenA(1.0f, 0.5f)).AppendCallback(Note("inner end"));
    Sequence outer = runner.CreateSequence();
    // b yoyos twice (1 s in all) after a 0.5 s delay; inner follows.
    outer.Append(TweenB(2.0f, 0.5f).SetDelay(0.5f).SetLoops(2, LoopType::Yoyo)).Append(inner);
    outer.OnComplete(Note("outer done"));
    // 0.5 s of delay, two loops of 0.5 s and the inner sequence's 0.5 s make 2 s.
    EXPECT_FLOAT_EQ(outer.Duration(), 2.0f);
    Step(0.0f);
    Step(0.75f);
    EXPECT_NEAR(b, 1.0f, 1e-4f);
    Step(0.5f);  // 1.25: b on its way back
    EXPECT_NEAR(b, 1.0f, 1e-4f);
    Step(0.5f);  // 1.75
    EXPECT_EQ(b, 0.0f);
    // The inner sequence starts at 1.5, so at 1.75 its tween is halfway.
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    Step(0.5f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"inner end", "outer done"}));
}

TEST_F(SequenceTest, ADelayedSequenceWaitsAndAnEndlessSequenceKeepsLooping) {
    Sequence seq = runner.CreateSequence();
    seq.Append(TweenA(1.0f, 0.25f)).SetDelay(0.5f).SetLoops(-1, LoopType::Restart);
    Step(0.0f);
    Step(0.4f);
    EXPECT_EQ(a, 0.0f);
    Step(0.2f);
    // 0.6 s have passed, of which 0.5 s were delay; the remaining 0.1 s of a 0.25 s loop gives
    // 0.4.
    EXPECT_NEAR(a, 0.4f, 1e-4f);
    Step(100.0f);
    EXPECT_TRUE(seq.IsActive());
    // 100.1 s of play at 0.25 s a loop is 400 full loops, all counted within one large step.
    EXPECT_GE(seq.CompletedLoops(), 400);
}

}  // namespace

namespace {

TEST_F(SequenceTest, OneStepAcrossSeveralSequenceLoopsRunsEachLoopsCallbacksInOrder) {
    Sequence seq = runner.CreateSequence();
    seq.AppendCallback(Note("start")).Append(TweenA(1.0f, 0.1f)).AppendCallback(Note("end"));
    seq.SetLoops(3, LoopType::Restart).OnStepComplete(Note("loop")).OnComplete(Note("done"));
    Step(0.0f);
    // One step covers the three loops of 0.1 s and more; the loops are still played one after the
    // other and none is merged or skipped.
    Step(1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "end", "loop", "start", "end", "loop", "start", "end",
                                                 "loop", "done"}));
    EXPECT_EQ(a, 1.0f);
}

TEST_F(SequenceTest, AnEndlessCallbackOnlySequencePlaysOneLoopPerStep) {
    int calls = 0;
    Sequence seq = runner.CreateSequence();
    // A loop here takes no time, so playing loops until the step's time is used up would never
    // end. One loop per step is the limit: four steps, four calls.
    seq.AppendCallback([&] { ++calls; }).SetLoops(-1);
    for (int i = 0; i < 4; ++i) Step(0.1f);
    EXPECT_EQ(calls, 4);
    seq.Kill();
    Step(0.1f);
    EXPECT_EQ(calls, 4);
}

// Items that are done early (callbacks run, short tweens over) must not stop
// a longer item that started before them, and every loop plays them again.
TEST_F(SequenceTest, ItemsDoneEarlyLeaveAnEarlierLongTweenPlayingInEveryLoop) {
    struct Case {
        LoopType type;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {LoopType::Restart, {"0.1", "b done", "0.3", "loop", "0.1", "b done", "0.3", "loop", "0.1", "b done", "0.3",
                             "loop"}},
        // The way back of a Yoyo loop runs no callbacks; the third loop plays forward again.
        {LoopType::Yoyo, {"0.1", "b done", "0.3", "loop", "loop", "0.1", "b done", "0.3", "loop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Both cases share the fixture, so the runner, the values and the journal are cleared
        // before each.
        runner.KillAll();
        a = b = 0.0f;
        journal.clear();
        Sequence seq = runner.CreateSequence();
        // The long tween comes first on the timeline and outlasts the three short items after it,
        // which are over by 0.3 s.
        seq.Insert(0.0f, TweenA(1.0f, 1.0f));
        seq.InsertCallback(0.1f, Note("0.1"));
        seq.Insert(0.1f, TweenB(1.0f, 0.1f).OnComplete(Note("b done")));
        seq.InsertCallback(0.3f, Note("0.3"));
        seq.SetLoops(3, c.type).OnStepComplete(Note("loop"));
        Step(0.0f);
        // Every frame of the first loop moves the long tween on, after the
        // short items before it on the timeline are over.
        for (int frame = 1; frame <= 19; ++frame) {
            Step(0.05f);
            EXPECT_NEAR(a, 0.05f * static_cast<float>(frame), 1e-4f) << frame;
        }
        EXPECT_EQ(b, 1.0f);
        // The 20th frame reaches the end of the first loop. a is not checked here, as Restart and
        // Yoyo part ways at this point.
        Step(0.05f);
        // Halfway through the second loop: forward again (Restart) or on the way back (Yoyo).
        Play(0.5f);
        EXPECT_NEAR(a, 0.5f, 1e-3f);
        // Timeline 0.5 lies after b's tween in both cases, whichever way the loop is running.
        EXPECT_EQ(b, 1.0f);
        // Halfway through the third loop, which plays forward in both.
        Play(1.0f);
        EXPECT_NEAR(a, 0.5f, 1e-3f);
        EXPECT_EQ(b, 1.0f);
        // 0.1 s more than the half loop that is left, so that rounding over many frames cannot
        // leave the sequence just short of its end.
        Play(0.6f);
        EXPECT_EQ(a, 1.0f);
        EXPECT_FALSE(seq.IsActive());
        EXPECT_EQ(journal, c.journal);
    }
}

}  // namespace

namespace {

// A tween at the start of a sequence sees the sequence's own clock, so it
// must write what the same tween alone writes, to the bit, on every frame,
// and call its onUpdate as often.
TEST_F(SequenceTest, ATweenInsideASequenceWritesWhatItWritesAlone) {
    const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack, Ease::OutBounce};
    // Uneven frame lengths, one of them zero, so that rounding differences between the two clocks
    // would come to light.
    const float frames[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0f, 1.0f / 144.0f, 0.021f};
    for (const Ease ease : eases) {
        SCOPED_TRACE(static_cast<int>(ease));
        a = 0.5f;
        b = 0.5f;
        int aliveUpdates = 0;
        int nestedUpdates = 0;
        TweenA(3.0f, 0.7f).SetEase(ease).OnUpdate([&] { ++aliveUpdates; });
        Sequence seq = runner.CreateSequence();
        // The interval keeps the sequence playing after its tween has ended, so b must also hold
        // its end value while the sequence goes on.
        seq.Append(TweenB(3.0f, 0.7f).SetEase(ease).OnUpdate([&] { ++nestedUpdates; })).AppendInterval(0.2f);
        // Five frames take about 0.078 s, so 70 frames take about 1.09 s, enough for the
        // sequence's 0.9 s.
        for (int frame = 0; frame < 70; ++frame) {
            Step(frames[frame % 5]);
            ASSERT_EQ(a, b) << "frame " << frame;
        }
        EXPECT_EQ(a, 3.0f);
        EXPECT_EQ(aliveUpdates, nestedUpdates);
        // Guards the comparison above, which would also hold if neither callback ever ran.
        EXPECT_GT(nestedUpdates, 30);
        EXPECT_FALSE(seq.IsActive());
    }
}

}  // namespace
