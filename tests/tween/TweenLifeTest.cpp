// Tweens in a running engine: linked to objects' lives, the Transform
// helpers, and routines waiting on tweens.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TransformTweens.h"
#include "support/TestScene.h"

using namespace eng;
using testing_support::TestEngine;

namespace {

// Fades its own value out, linked to its own life.
class Fader : public Component {
public:
    float alpha = 1.0f;
    int setterCalls = 0;
    int completions = 0;
    std::vector<double> resumedAt;

    // The target lets the fade be found by the component's address. The link is what ends it when
    // the component dies, before the lambdas could write through a dead this.
    TweenHandle Fade(float duration) {
        return engine()
            .tweens.To<float>([this] { return alpha; },
                              [this](float v) {
                                  alpha = v;
                                  ++setterCalls;
                              },
                              0.0f, duration)
            .SetEase(Ease::Linear)
            .SetTarget(this)
            .SetLink(*this)
            .OnComplete([this] { ++completions; });
    }
    // The handle is taken by value, so the coroutine keeps its own copy while it is suspended. A
    // completed and a killed tween both resume it.
    Routine WaitsFor(TweenHandle tween) {
        co_await WaitForTween{tween};
        resumedAt.push_back(engine().time.time);
    }
};

class TweenLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Load([this](Scene& s) {
            object = s.CreateGameObject("mover");
            fader = object->AddComponent<Fader>();
        });
    }
    TestEngine t;
    GameObject* object = nullptr;
    Fader* fader = nullptr;
};

TEST_F(TweenLifeTest, ATweenLinkedToAComponentDiesWithItWithoutTouchingIt) {
    TweenHandle fade = fader->Fade(1.0f);
    t.Seconds(0.5f, 0.1f);
    EXPECT_TRUE(fade.IsActive());
    EXPECT_TRUE(t.engine.tweens.IsTweening(fader));
    // Kept as a key for the lookup after the component is gone; the test does not read through it.
    const Fader* address = fader;
    t.scene().Destroy(fader);
    // Freed at the end of this frame; the next frames must not write to it.
    t.Frames(1, 0.1f);
    t.Frames(5, 0.1f);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(t.engine.tweens.IsTweening(address));
    EXPECT_EQ(t.engine.tweens.ActiveCount(), 0);
}

TEST_F(TweenLifeTest, TransformHelpersTweenTheirPropertyAndDieWithTheObject) {
    // make and read are plain function pointers, which the lambdas below convert to because they
    // capture nothing.
    struct Case {
        const char* name;
        TweenHandle (*make)(TweenRunner&, Transform&);
        Vec3 (*read)(const Transform&);
        Vec3 halfway;
    };
    // Halfway values are the start plus three quarters of the change: 0 to 4 gives 3, a scale from
    // 1 to 0 gives 0.25, 0 to 80 degrees gives 60.
    const Case cases[] = {
        {"world position",
         [](TweenRunner& r, Transform& tr) { return DoMove(r, tr, Vec3{4, 0, 0}, 1.0f); },
         [](const Transform& tr) { return tr.position(); }, Vec3{3, 0, 0}},
        {"local position",
         [](TweenRunner& r, Transform& tr) { return DoLocalMove(r, tr, Vec3{0, -4, 0}, 1.0f); },
         [](const Transform& tr) { return tr.localPosition(); }, Vec3{0, -3, 0}},
        {"local scale",
         [](TweenRunner& r, Transform& tr) { return DoLocalScale(r, tr, Vec3{0, 0, 0}, 1.0f); },
         [](const Transform& tr) { return tr.localScale(); }, Vec3{0.25f, 0.25f, 0.25f}},
        {"rotation",
         [](TweenRunner& r, Transform& tr) { return DoRotate(r, tr, Vec3{0, 0, 80}, 1.0f); },
         [](const Transform& tr) { return tr.eulerAngles(); }, Vec3{0, 0, 60}},
        {"local rotation full turn",
         [](TweenRunner& r, Transform& tr) {
             // In Fast mode a turn of 360 would shorten to no turn at all; this mode keeps the
             // full way, so 270 is reached.
             return DoLocalRotate(r, tr, Vec3{0, 0, 360}, 1.0f, RotateMode::FastBeyond360);
         },
         [](const Transform& tr) { return tr.localEulerAngles(); }, Vec3{0, 0, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = t.scene().CreateGameObject(c.name);
        // The default OutQuad: three quarters of the way at half time.
        TweenHandle tween = c.make(t.engine.tweens, go->transform);
        EXPECT_TRUE(t.engine.tweens.IsTweening(&go->transform));
        // The runner is stepped directly, so no engine frame passes. The step of zero starts the
        // tween and reads its start value.
        t.engine.tweens.Update(0.0f, 0.0f);
        t.engine.tweens.Update(0.5f, 0.5f);
        const Vec3 value = c.read(go->transform);
        EXPECT_NEAR(value.x, c.halfway.x, 1e-3f);
        EXPECT_NEAR(value.y, c.halfway.y, 1e-3f);
        EXPECT_NEAR(value.z, c.halfway.z, 1e-3f);
        // The tween has played 0.5 s of its 1 s and two frames add 0.2 s, so it cannot have ended
        // by itself: it must have died with the object.
        t.scene().Destroy(go);
        t.Frames(2, 0.1f);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(TweenLifeTest, ARoutineWaitsUntilTheTweenCompletesOrIsKilled) {
    TweenHandle fade = fader->Fade(0.5f);
    fader->StartRoutine(fader->WaitsFor(fade));
    // 0.4 s of frames falls short of the 0.5 s fade, so the routine must still be waiting.
    t.Frames(4, 0.1f);
    EXPECT_TRUE(fader->resumedAt.empty());
    t.Frames(2, 0.1f);
    ASSERT_EQ(fader->resumedAt.size(), 1u);
    // Resumed on the frame the tween completed (tweens step before routines).
    EXPECT_NEAR(fader->resumedAt[0], 0.5, 1e-4);
    EXPECT_EQ(fader->completions, 1);

    TweenHandle second = fader->Fade(5.0f);
    fader->StartRoutine(fader->WaitsFor(second));
    t.Frames(2, 0.1f);
    // Finds the fade by the target set in Fade. With more than 4 s left to play, the kill is what
    // lets the routine go on.
    t.engine.tweens.Kill(fader);
    t.Frames(1, 0.1f);
    EXPECT_EQ(fader->resumedAt.size(), 2u);
    // Waiting on a finished tween does not wait at all.
    fader->StartRoutine(fader->WaitsFor(second));
    // No frame runs after StartRoutine, so the routine must have passed its wait and reached its
    // end inside that call.
    EXPECT_EQ(fader->resumedAt.size(), 3u);
}

}  // namespace
