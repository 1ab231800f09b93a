/*
 * Runs the pop-up, count-up and single-property UI tweens on a real engine, one frame at a time,
 * and reads the results back from the components they drive. A test starts a tween through the
 * engine's tween system, steps the engine by a known number of frames, then compares position,
 * scale, text or callback counts with values worked out from the easing curve. The fixtures extend
 * the shared UI fixture, whose SetUp has to run first because it creates the canvas that new
 * elements are parented to. Tweens are queried and killed by the component they were started on.
 */
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/text/Culture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

using namespace eng;
using ui_test::Layout;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Runs whole frames until `seconds` of game time have passed since `start`.
struct Clock {
    testing_support::TestEngine& t;
    // Counts only the frames run through this clock; frames stepped directly on the engine are not
    // included.
    int frames = 0;
    void To(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so float error in the division cannot drop one:
        // 0.4 s is frame 24 and 1.9 s is frame 114. Times are absolute, so successive calls must
        // not go backwards or the frame count passed on would be negative.
        const int target = static_cast<int>(seconds / kDt + 0.5f);
        t.Frames(target - frames, kDt);
        frames = target;
    }
};

// The element rests at y = 300 and starts inactive, so a test can tell that the pop-up itself
// switches it on.
class PopUpTest : public ui_test::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        element = Element("ExtraBall", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, 300}});
        label = element->gameObject().AddComponent<Text>();
        element->gameObject().SetActive(false);
    }
    RectTransform* element = nullptr;
    Text* label = nullptr;
    int completions = 0;
};

TEST_F(PopUpTest, RisesWithOutBackHoldsThenShrinksWithInBackAndCompletesAt1_9Seconds) {
    PopUp(t.engine.tweens, *label, [this] { ++completions; });
    EXPECT_TRUE(element->gameObject().activeSelf());
    // The rise begins 250 units below the resting height of 300, and is already in place before a
    // frame has run.
    EXPECT_FLOAT_EQ(element->anchoredPosition().y, 50.0f);

    // OutBack(0.5) = 1.0876975, InBack(0.5) = -0.0876975 (overshoot 1.70158).
    struct Key {
        // Sampled halfway through the 0.8 s rise, at its end, at the end of the hold, and halfway
        // through the 0.6 s shrink. At 0.4 s y is 50 + 250 x 1.0876975 = 321.92, above the resting
        // place; at 1.6 s the scale is 1 - (-0.0876975) = 1.0876975, so it swells before it
        // shrinks.
        float at;
        float y;
        float scale;
    } keys[] = {
        {0.4f, 50 + 250 * 1.0876975f, 1.0f},
        {0.8f, 300, 1.0f},
        {1.3f, 300, 1.0f},
        {1.6f, 300, 1.0876975f},
    };
    Clock clock{t};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.at);
        clock.To(k.at);
        EXPECT_NEAR(element->anchoredPosition().y, k.y, 0.05f);
        EXPECT_NEAR(element->localScale().x, k.scale, 1e-4f);
        EXPECT_NEAR(element->anchoredPosition().x, 0.0f, 1e-4f);
        EXPECT_EQ(completions, 0);
    }
    clock.To(1.9f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(element->localScale(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(t.engine.tweens.IsTweening(element));
    // Running well past the end shows that the completion callback does not fire a second time.
    clock.To(3.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(PopUpTest, ASecondPopUpReplacesTheFirstAndStartsFromTheRestingPlaceAndScale) {
    Clock clock{t};
    PopUp(t.engine.tweens, *label, [this] { ++completions; });
    // Frame 24 is the middle of the rise, where the element is above its resting height, so a
    // restart from its current place would show.
    clock.To(0.4f);
    int second = 0;
    PopUp(t.engine.tweens, *label, [&] { ++second; });
    EXPECT_FLOAT_EQ(element->anchoredPosition().y, 50.0f);
    EXPECT_FLOAT_EQ(element->localScale().x, 1.0f);
    // The clock still counts from the first pop-up, so the second ends at 2.3 s, frame 138. The
    // first would have completed at frame 114, which makes a zero count proof that it was
    // replaced.
    clock.To(0.4f + 1.9f);
    EXPECT_EQ(completions, 0);  // killed, not completed
    EXPECT_EQ(second, 1);
    // And a third after the second finished shows at full size again.
    PopUp(t.engine.tweens, *label);
    EXPECT_FLOAT_EQ(element->localScale().x, 1.0f);
    clock.To(0.4f + 1.9f + 0.8f);
    EXPECT_NEAR(element->anchoredPosition().y, 300.0f, 0.05f);
}

TEST_F(PopUpTest, WithoutRestartFromRestASecondPopUpStartsWhereTheFirstLeftIt) {
    PopUpDef literal;
    literal.restartFromRest = false;
    Clock clock{t};
    PopUp(t.engine.tweens, *label, {}, literal);
    clock.To(1.9f);
    PopUp(t.engine.tweens, *label, {}, literal);
    // The first run ended at scale 0 and that scale carries over, while the height is set back to
    // the start of the rise.
    EXPECT_FLOAT_EQ(element->localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(element->anchoredPosition().y, 50.0f);
}

TEST_F(PopUpTest, ADestroyedElementEndsThePopUpQuietly) {
    PopUp(t.engine.tweens, *label, [this] { ++completions; });
    // Ten frames in, the pop-up is still rising; the 200 frames after the destruction outlast its
    // full 114.
    t.Frames(10);
    scene().Destroy(&element->gameObject());
    t.Frames(200);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(t.engine.tweens.ActiveCount(), 0);
}

class CountUpTest : public ui_test::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // The current culture is shared beyond this test, so it is saved before being changed and
        // put back in TearDown.
        saved = Culture::Current();
        Culture::SetCurrent(Culture::FindOrDefault("en-US"));
        label = Element("value", {})->gameObject().AddComponent<Text>();
        // A marker text that no count can produce, so an untouched label is recognisable.
        label->text = "authored";
    }
    void TearDown() override { Culture::SetCurrent(saved); }
    Culture saved = Culture::Default();
    Text* label = nullptr;
};

TEST_F(CountUpTest, WritesTheEasedIntegerGroupedAtEveryStepAndEndsOnTheValue) {
    int done = 0;
    CountUp(t.engine.tweens, *label, 12345, 0.4f, [&] { ++done; });
    // Nothing is written before the tween's first step.
    EXPECT_EQ(label->text, "authored");
    t.Frames(1);
    // OutCubic(1/24) = 0.1198640: 12345 x 0.119864 = 1479.7, written as 1480.
    EXPECT_EQ(label->text, "1,480");
    std::vector<std::string> seen;
    // With the frame above this makes 31, past the 24 that 0.4 s takes. The last samples therefore
    // repeat the final value, which is why the check below allows equal neighbours.
    for (int i = 0; i < 30; ++i) {
        t.Frames(1);
        seen.push_back(label->text);
    }
    EXPECT_EQ(label->text, "12,345");
    EXPECT_EQ(done, 1);
    // The count never goes back.
    int last = 0;
    for (const std::string& text : seen) {
        // The separators must go first, because stoi stops at a comma and would read "1,480" as 1.
        std::string digits;
        for (char c : text)
            if (c != ',') digits.push_back(c);
        const int value = std::stoi(digits);
        EXPECT_GE(value, last);
        last = value;
    }
}

TEST_F(CountUpTest, FollowsTheCurrentCultureAndHandlesZeroAndNegativeValues) {
    struct Case {
        const char* culture;
        int value;
        float duration;
        const char* text;
    } cases[] = {
        {"en-US", 1234567, 0.2f, "1,234,567"},
        {"de-DE", 12345, 0.2f, "12.345"},
        {"hi-IN", 1234567, 0.2f, "12,34,567"},
        {"en-US", 0, 0.2f, "0"},
        {"en-US", -4500, 0.2f, "-4,500"},
        {"en-US", 250, 0.0f, "250"},
    };
    // The cases share one label, so the text left by the case before has to be overwritten, even
    // when the value is 0. Twenty frames cover the 12 of a 0.2 s count, and a zero duration must
    // still write the value and call back once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Culture::SetCurrent(Culture::FindOrDefault(c.culture));
        int done = 0;
        CountUp(t.engine.tweens, *label, c.value, c.duration, [&] { ++done; });
        t.Frames(20);
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(CountUpTest, ADestroyedLabelStopsTheCount) {
    CountUp(t.engine.tweens, *label, 1000, 1.0f);
    t.Frames(5);
    EXPECT_TRUE(t.engine.tweens.IsTweening(label));
    // Killing leaves the label at the number reached, after 5 of the count's 60 frames; it does
    // not jump to the end.
    t.engine.tweens.Kill(label);
    const std::string stopped = label->text;
    t.Frames(100);
    EXPECT_EQ(label->text, stopped);
    CountUp(t.engine.tweens, *label, 1000, 1.0f);
    scene().Destroy(&label->gameObject());
    t.Frames(100);
    EXPECT_EQ(t.engine.tweens.ActiveCount(), 0);
}

class UiPropertyTweenTest : public ui_test::UiTest {};

// A tween of one axis moves the element along that axis only, mid-way and
// at its end, also under a stretched parent that another tween resizes.
TEST_F(UiPropertyTweenTest, OneAxisMovesKeepTheOtherAxisAndFollowAParentResizedMeanwhile) {
    RectTransform* panel = Element("panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0}});
    const struct {
        const char* axis;
        int moved;
    } cases[] = {{"x", 0}, {"y", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        RectTransform* e =
            Element(std::string("e") + c.axis, {{1, 1}, {1, 1}, {1, 1}, {50, 50}, {-20, -30}}, &panel->gameObject());
        // These pick the tweened axis and the untouched one, so the same checks serve both cases.
        auto along = [&c](Vec2 v) { return c.moved == 0 ? v.x : v.y; };
        auto across = [&c](Vec2 v) { return c.moved == 0 ? v.y : v.x; };
        const Vec2 start = e->anchoredPosition();
        if (c.moved == 0) DoAnchorPosX(t.engine.tweens, *e, 40.0f, 0.5f).SetEase(Ease::Linear);
        else DoAnchorPosY(t.engine.tweens, *e, 40.0f, 0.5f).SetEase(Ease::Linear);
        t.Frames(15);
        // Resizing moves the corner the element is anchored to. The tween must go on in anchored
        // units, unaffected by the new size.
        panel->SetSizeDelta({-200, -300});
        t.Frames(1);
        // 16 of the tween's 30 frames played.
        const Vec2 mid = e->anchoredPosition();
        // For x this is -20 + 60 x 16 / 30 = 12, and for y -30 + 70 x 16 / 30 = 7.33.
        EXPECT_NEAR(along(mid), along(start) + (40.0f - along(start)) * 16.0f / 30.0f, 1e-2f);
        EXPECT_NEAR(across(mid), across(start), 1e-3f);
        t.Frames(20);
        const Vec2 end = e->anchoredPosition();
        EXPECT_NEAR(along(end), 40.0f, 1e-3f);
        EXPECT_NEAR(across(end), across(start), 1e-3f);
        // The pivot sits at the parent's moved corner plus the anchored offset.
        const RectF area = panel->ScreenRect();
        const Vec3 pivot = e->transform().position();
        // In the x case the panel is now 880 wide and centred on 1080, so its right edge is at 980
        // and the pivot ends at 980 + 40 = 1020.
        EXPECT_NEAR(pivot.x, area.x + area.width + end.x, 1e-2f);
        EXPECT_NEAR(pivot.y, area.y + area.height + end.y, 1e-2f);
        // The panel is shared by both cases, so its size is restored for the next one.
        panel->SetSizeDelta({-100, -100});
    }
}

TEST_F(UiPropertyTweenTest, FadesMovesAndSliderTweensReachTheirTargetsAndAreKilledByTheirComponent) {
    RectTransform* e = Element("e", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}});
    auto* group = e->gameObject().AddComponent<CanvasGroup>();
    auto* image = e->gameObject().AddComponent<UiImage>();
    DoFade(t.engine.tweens, *group, 0.0f, 0.3f);
    DoFade(t.engine.tweens, *image, 0.5f, 0.3f);
    // This runs alongside the fade on the same image. Both end at alpha 0.5, so the final colour
    // does not depend on which writes last.
    DoColor(t.engine.tweens, *image, Color{1, 0, 0, 0.5f}, 0.3f);
    DoAnchorPos(t.engine.tweens, *e, {100, -50}, 0.3f);
    t.Frames(20);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_NEAR(e->anchoredPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(e->anchoredPosition().y, -50.0f, 1e-3f);

    RectTransform* s = Element("slider", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}, {0, 0}});
    auto* slider = s->gameObject().AddComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    DoValue(t.engine.tweens, *slider, 0.25f, 0.3f).SetEase(Ease::OutQuad);
    t.Frames(6);
    // Killed after 6 of 18 frames; the return value is the number of tweens stopped.
    EXPECT_EQ(t.engine.tweens.Kill(slider), 1);
    const float stopped = slider->value();
    EXPECT_GT(stopped, 0.0f);
    EXPECT_LT(stopped, 0.25f);
    t.Frames(30);
    EXPECT_FLOAT_EQ(slider->value(), stopped);
    // One notification for each of the six frames played, and none from the kill or the 30 frames
    // after it.
    EXPECT_EQ(values.size(), 6u);
}

}  // namespace
