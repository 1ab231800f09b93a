/*
 * Runs coroutine routines on a component and checks when they resume and when their frames are
 * freed. The component's routines record their progress in stamps or in a vector from the test,
 * while a counter held in the coroutine frame shows whether that frame still exists. Each test
 * starts a routine, steps the engine, and then checks both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/TestScene.h"

using namespace eng;
using testing_support::TestEngine;

namespace {

// Counts coroutine frames alive, to show each is destroyed exactly once.
struct FrameCounter {
    // Static, so it outlives each test and has to be reset in SetUp.
    static inline int alive = 0;
    FrameCounter() { ++alive; }
    ~FrameCounter() { --alive; }
};

class Owner : public Component {
public:
    std::vector<double> stamps;
    Routine Waits(float seconds, int repeats) {
        // As a local of the coroutine it lives in the frame, so it is counted down when the body
        // finishes and also when the frame is destroyed in the middle of a wait.
        FrameCounter counter;
        for (int i = 0; i < repeats; ++i) {
            co_await WaitForSeconds{seconds};
            stamps.push_back(engine().time.time);
        }
    }
    Routine DestroysOwner() {
        FrameCounter counter;
        co_await NextFrame{};
        scene().Destroy(&gameObject());
        co_await NextFrame{};
        stamps.push_back(-1);  // never reached
    }
    // The frame keeps a reference to out, so the caller's vector must outlive the routine.
    Routine Phases(std::vector<std::string>& out) {
        out.push_back("started");
        co_await NextFrame{};
        out.push_back("next");
        co_await WaitForEndOfFrame{};
        out.push_back("end");
        co_await WaitUntil{[this] { return stamps.size() >= 1; }};
        out.push_back("until");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameCounter::alive = 0;
        t.Load([this](Scene& s) { owner = s.CreateGameObject("owner")->AddComponent<Owner>(); });
    }
    TestEngine t;
    Owner* owner = nullptr;
};

TEST_F(RoutineTest, GameTimeWaitsResumeOnTheFirstFrameAtOrAfterTheDeadline) {
    owner->StartRoutine(owner->Waits(0.1f, 3));
    t.Frames(30, 0.025f);
    ASSERT_EQ(owner->stamps.size(), 3u);
    EXPECT_NEAR(owner->stamps[0], 0.1, 0.026);
    // Each wait starts when the one before it resumed, so lateness adds up: about one 0.025 step
    // is allowed for the first stamp and two for the second.
    EXPECT_NEAR(owner->stamps[1], 0.2, 0.051);
    EXPECT_EQ(FrameCounter::alive, 0);
}

TEST_F(RoutineTest, OwnerDestroyedMidWaitNeverResumesAndFrameIsFreedOnce) {
    owner->StartRoutine(owner->Waits(1.0f, 1));
    EXPECT_EQ(FrameCounter::alive, 1);
    t.scene().Destroy(&owner->gameObject());
    t.Frames(1);
    EXPECT_EQ(FrameCounter::alive, 0);
    t.Frames(120);
    EXPECT_EQ(t.engine.routines.Count(), 0);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnerIsSafe) {
    // The raw owner pointer dangles once the object is destroyed, so the check goes through a Ref.
    Ref<Owner> ref(owner);
    owner->StartRoutine(owner->DestroysOwner());
    t.Frames(5);
    EXPECT_FALSE(ref);
    EXPECT_EQ(FrameCounter::alive, 0);
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsItsRoutines) {
    owner->StartRoutine(owner->Waits(0.1f, 5));
    owner->gameObject().SetActive(false);
    // The frame is freed by the deactivation itself, before any engine frame runs, and activating
    // the object again does not bring the routine back.
    EXPECT_EQ(FrameCounter::alive, 0);
    owner->gameObject().SetActive(true);
    t.Frames(60);
    EXPECT_TRUE(owner->stamps.empty());
}

TEST_F(RoutineTest, WaitKindsResumeAtTheirFramePoints) {
    std::vector<std::string> out;
    owner->StartRoutine(owner->Phases(out));
    EXPECT_EQ(out, (std::vector<std::string>{"started"}));
    t.Frames(1);
    EXPECT_EQ(out, (std::vector<std::string>{"started", "next", "end"}));
    // While stamps is empty the condition stays false, so these frames add nothing to out.
    t.Frames(3);
    EXPECT_EQ(out.size(), 3u);
    owner->stamps.push_back(0);
    t.Frames(1);
    EXPECT_EQ(out.back(), "until");
}

TEST_F(RoutineTest, StopRoutineFreesTheFrame) {
    RoutineHandle h = owner->StartRoutine(owner->Waits(1.0f, 1));
    owner->StopRoutine(h);
    EXPECT_EQ(FrameCounter::alive, 0);
    owner->StopRoutine(h);  // stale handle: nothing happens
}

}  // namespace
