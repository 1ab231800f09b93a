/*
 * Checks the ready-made pop-up and counting tweens by stepping a runner by hand and looking at
 * what they wrote. PopUp reaches its element through a set of accessor functions, so a plain
 * struct can serve as the element and be inspected between steps. CountUp hands finished text to a
 * callback, formatted in the culture set at the time, and the test collects those texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogMatch.h"
#include "engine/text/Culture.h"
#include "engine/tween/TweenShapes.h"

using namespace eng;

namespace {

// A stand-in for a UI element: an anchored position, a scale, an active flag.
struct Element {
    Vec2 position{10, 40};
    Vec3 scale{1, 1, 1};
    bool active = false;

    // The accessors capture this, so the Element must stay in place while a pop-up uses it. With
    // life left empty the pop-up is not tied to any lifetime.
    PopUpTarget Target() {
        return PopUpTarget{
            .activate = [this] { active = true; },
            .getAnchoredPosition = [this] { return position; },
            .setAnchoredPosition = [this](Vec2 p) { position = p; },
            .getScale = [this] { return scale; },
            .setScale = [this](Vec3 s) { scale = s; },
            .target = this,
            .life = std::nullopt,
        };
    }
};

TEST(TweenShapesTest, PopUpRisesHoldsShrinksAndCompletesAfterOnePointNineSeconds) {
    TweenRunner runner;
    Element element;
    int completions = 0;
    double completedAt = -1.0;
    double now = 0.0;
    Sequence popUp = PopUp(runner, element.Target(), [&] {
        ++completions;
        completedAt = now;
    });
    EXPECT_TRUE(element.active);
    // PopUp has already moved the element before the first Update: it waits 250 below its place,
    // at -210.
    EXPECT_EQ(element.position.y, 40.0f - 250.0f);
    EXPECT_TRUE(runner.IsTweening(&element));
    EXPECT_FLOAT_EQ(popUp.Duration(), 1.9f);
    // Frames of 0.05 s: at 0.8 s risen, at 1.3 s still full size, at 1.9 s gone.
    runner.Update(0.0f, 0.0f);
    // 50 frames are 2.5 s, well past the end, so a second completion would show. Setting now
    // before Update lets the callback record its own frame: 38 * 0.05 = 1.9.
    for (int frame = 1; frame <= 50; ++frame) {
        now = frame * 0.05;
        runner.Update(0.05f, 0.05f);
        // From -210 this asks for more than 110 of the 250 in 0.2 s; an even rise over 0.8 s would
        // be at -147.5.
        if (frame == 4) {
            EXPECT_GT(element.position.y, -100.0f);
        }
        if (frame == 16) {
            EXPECT_NEAR(element.position.y, 40.0f, 1e-3f);
        }
        if (frame == 26) {
            EXPECT_EQ(element.scale.x, 1.0f);
        }
    }
    EXPECT_EQ(element.position.x, 10.0f);
    EXPECT_EQ(element.scale.x, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 1.9, 1e-6);
    EXPECT_FALSE(popUp.IsActive());
}

TEST(TweenShapesTest, APopUpOfADeadElementNeverTouchesItAndMissingAccessorsAreRefused) {
    TweenRunner runner;
    Element element;
    auto life = std::make_shared<int>(0);
    PopUpTarget target = element.Target();
    target.life = life;
    int completions = 0;
    Sequence popUp = PopUp(runner, target, [&] { ++completions; });
    runner.Update(0.0f, 0.0f);
    runner.Update(0.4f, 0.4f);
    const Vec2 before = element.position;
    life.reset();
    // Longer than the whole 1.9 s, so a pop-up still alive would have moved, shrunk and called
    // back.
    runner.Update(2.0f, 2.0f);
    EXPECT_EQ(element.position.y, before.y);
    EXPECT_EQ(element.scale.x, 1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(popUp.IsActive());

    ScopedLogCapture log;
    PopUpTarget incomplete = element.Target();
    incomplete.setScale = nullptr;
    EXPECT_FALSE(PopUp(runner, incomplete, nullptr).IsActive());
    EXPECT_EQ(ErrorsContaining(*log, "PopUp refused"), 1);
}

TEST(TweenShapesTest, CountUpWritesEveryStepInTheCurrentCultureAndEndsOnTheValue) {
    struct Case {
        const char* culture;
        const char* last;
    };
    const Case cases[] = {{"en-US", "12,345"}, {"de-DE", "12.345"}};
    const Culture saved = Culture::Current();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culture);
        Culture::SetCurrent(*Culture::Find(c.culture));
        TweenRunner runner;
        std::vector<std::string> texts;
        TweenHandle count = CountUp(runner, 12345, 0.4f, [&](const std::string& text) { texts.push_back(text); });
        // 30 frames make 0.5 s, six more than the count needs, so a write after the end would
        // break the size check.
        for (int i = 0; i < 30; ++i) runner.Update(1.0f / 60.0f, 1.0f / 60.0f);
        // One write per frame for the 24 frames of 0.4 s, rising to the value.
        ASSERT_EQ(texts.size(), 24u);
        EXPECT_EQ(texts.back(), c.last);
        EXPECT_NE(texts[0], texts[1]);
        EXPECT_FALSE(count.IsActive());
    }
    Culture::SetCurrent(saved);
}

}  // namespace
