/*
 * Checks UiEvent listener lists, Button clicks and Slider dragging by their visible effects. The
 * two fixtures build small controls on a canvas; Press, MoveTo, Release and Tap then send pointer
 * positions in screen pixels, and the tests read back counted clicks, tints, slider values or the
 * values a listener collected. The positions rely on the fixture's starting screen, where one
 * canvas unit is one pixel and (540, 960) is the centre. Listeners capture locals and members by
 * reference, so those have to outlive the last Invoke or pointer event.
 */
#include <limits>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEvent.h"

using namespace eng;
using ui_test::Layout;

namespace {

TEST(UiEventTest, ListenersRunInOrderAndCanBeRemovedOneByOneOrAllAtOnce) {
    std::string journal;
    UiEvent<int> event;
    const ListenerId a = event.AddListener([&](int v) { journal += 'a'; journal += std::to_string(v); });
    event.AddListener([&](int v) { journal += 'b'; journal += std::to_string(v); });
    // A null listener is refused with id 0, so 0 can stand for "no listener", and the Invoke below
    // runs just a and b.
    EXPECT_EQ(event.AddListener(nullptr), 0u);
    event.Invoke(1);
    EXPECT_EQ(journal, "a1b1");
    EXPECT_TRUE(event.RemoveListener(a));
    // An id is good for one removal: the repeat reports false and leaves b in place.
    EXPECT_FALSE(event.RemoveListener(a));
    event.Invoke(2);
    EXPECT_EQ(journal, "a1b1b2");
    event.RemoveAllListeners();
    event.Invoke(3);
    EXPECT_EQ(journal, "a1b1b2");
    EXPECT_EQ(event.listenerCount(), 0);
}

TEST(UiEventTest, ChangesMadeByAListenerTakeEffectFromTheNextInvoke) {
    std::string journal;
    UiEvent<> event;
    // Declared ahead of the first listener, which captures it by reference and reads the real id
    // only when Invoke runs, after the assignment below.
    ListenerId second = 0;
    event.AddListener([&] {
        journal += "1";
        event.RemoveListener(second);
        event.AddListener([&] { journal += "3"; });
    });
    second = event.AddListener([&] { journal += "2"; });
    // This Invoke works from the list as it stood at the start: the second listener is removed
    // before its turn but still runs, and the added one waits.
    event.Invoke();
    EXPECT_EQ(journal, "12");
    journal.clear();
    event.Invoke();
    // The first listener adds another "3" each time it runs.
    EXPECT_EQ(journal, "13");
}

class ButtonTest : public ui_test::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // The 400 x 200 image is centred on the screen and covers y from 860 to 1060, so "on" is
        // its middle and "off", at y 1500, is well clear of it.
        image = ImageElement("Play", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}});
        button = image->gameObject().AddComponent<Button>();
    }
    UiImage* image = nullptr;
    Button* button = nullptr;
    const Vec2 on{540, 960};
    const Vec2 off{540, 1500};
};

TEST_F(ButtonTest, ReplacingTheClickEventFromItsOwnListenerDropsEveryOldListener) {
    // The first-launch rewiring of a play button: its bound handler gives the
    // button a new event with two other listeners.
    std::vector<std::string> calls;
    button->onClick.AddListener([&] {
        calls.push_back("PlayGame");
        // The assignment drops the very listener that is running, yet the next two lines still
        // read its captures. Invoke therefore has to keep its listeners alive until it finishes,
        // whatever happens to the event meanwhile.
        button->onClick = UiEvent<>{};
        button->onClick.AddListener([&] { calls.push_back("hidetuto"); });
        button->onClick.AddListener([&] { calls.push_back("PressPlayButton"); });
    });
    button->onClick.AddListener([&] { calls.push_back("authored second"); });
    Tap(on);
    // The click in progress finishes with the list it started with.
    EXPECT_EQ(calls, (std::vector<std::string>{"PlayGame", "authored second"}));
    calls.clear();
    Tap(on);
    EXPECT_EQ(calls, (std::vector<std::string>{"hidetuto", "PressPlayButton"}));
}

TEST_F(ButtonTest, AClickNeedsThePressAndTheReleaseOnTheButton) {
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    struct Case {
        const char* name;
        Vec2 press;
        Vec2 release;
        int clicks;
    } cases[] = {
        {"tap", on, on, 1},
        {"press on, release off", on, off, 0},
        {"press off, release on", off, on, 0},
        {"press on, wander off and back", on, on, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        Press(c.press);
        // The pointer passes through "off" in each case, so the result hangs on where the press
        // and the release fall, not on the path between them.
        MoveTo(off);
        MoveTo({c.release.x + 1, c.release.y});
        Release(c.release);
        EXPECT_EQ(clicks, c.clicks);
        // The pointer counts as let go even if the release misses the button or the press never
        // hit it.
        EXPECT_FALSE(events->IsPointerPressed(0));
    }
}

TEST_F(ButtonTest, APressTintsTheTargetGraphicAndADisabledButtonShowsItsDisabledTint) {
    EXPECT_EQ(image->DrawColor(), Color::White());
    Press(on);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->DrawColor(), button->colors.pressed);
    Release(on);
    EXPECT_EQ(image->DrawColor(), Color::White());
    auto* group = image->gameObject().AddComponent<CanvasGroup>();
    // No frame runs between this change and the next check, so DrawColor has to work out the tint
    // from the current state when asked.
    group->interactable = false;
    EXPECT_EQ(image->DrawColor(), button->colors.disabled);
    // A press on a disabled button is not shown as pressed.
    Press(on);
    EXPECT_FALSE(button->IsPressed());
    Release(on);
    // The image's own colour is left alone (tweens of it keep working).
    EXPECT_EQ(image->color, Color::White());
}

TEST_F(ButtonTest, ACancelledTouchOrADisabledEventSystemEndsThePressWithoutAClick) {
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Press(on, 3);
    // The sample carries the id of the finger pressed above, 3, and is handed over directly; the
    // frame after it lets the event system act on it.
    events->Feed({3, on, false, false, true});
    t.Frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsPressed());

    Press(on);
    // Disabling drops the press at once, with no frame in between. Enabling again does not bring
    // it back, so the release below finds nothing to click.
    events->SetEnabled(false);
    EXPECT_FALSE(button->IsPressed());
    events->SetEnabled(true);
    Release(on);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TwoFingersAreTrackedApart) {
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Press(on, 1);
    Press(off, 2);
    Release(on, 2);  // finger 2 pressed off the button
    EXPECT_EQ(clicks, 0);
    // Finger 1 still holds its own press, which the release of finger 2 must not have used up.
    Release(on, 1);
    EXPECT_EQ(clicks, 1);
}

// A horizontal slider 800 units wide with a fill and a handle in a slide area.
class SliderTest : public ui_test::UiTest {
public:
    // The fill and handle areas stretch over the whole slider, so both parts move along its full
    // 800 units. The fill starts with no width and the handle is 40 wide.
    void SetUp() override {
        UiTest::SetUp();
        RectTransform* root = Element("Slider", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 60}, {0, 0}});
        background = root->gameObject().AddComponent<UiImage>();
        RectTransform* fillArea = Element("Fill Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &root->gameObject());
        fill = Element("Fill", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &fillArea->gameObject());
        fill->gameObject().AddComponent<UiImage>();
        RectTransform* slideArea = Element("Handle Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &root->gameObject());
        handle = Element("Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {40, 0}, {0, 0}}, &slideArea->gameObject());
        handle->gameObject().AddComponent<UiImage>();
        slider = root->gameObject().AddComponent<Slider>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        // The two rects are assigned after the component was added, so the visuals are brought up
        // to date by hand before a test reads them.
        slider->UpdateVisuals();
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    // The screen point at a fraction of the slider's length.
    Vec2 At(float fraction) const { return {140 + 800 * fraction, 960}; }

    UiImage* background = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValuesAreClampedRoundedAndReportedOnlyWhenTheyChange) {
    slider->SetValue(0.25f);
    // The repeat is silent, 7 is clamped to 1 and -1 to 0, so four calls leave three reports.
    slider->SetValue(0.25f);
    slider->SetValue(7.0f);
    slider->SetValue(-1.0f);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 1.0f, 0.0f}));
    changes.clear();
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);

    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    // 3.4 was rounded to 3, which lies 3 / 10 of the way along the range.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.3f);
    // Narrowing the range pulls the value in and says so.
    changes.clear();
    slider->SetRange(5, 10);
    EXPECT_EQ(changes, (std::vector<float>{5.0f}));
    ScopedLogCapture log;
    // An infinite end is refused as a whole: the old range stays and an error names the slider.
    slider->SetRange(5, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(slider->maxValue(), 10.0f);
    EXPECT_TRUE(log->Contains("Slider 'Slider': the range must be finite numbers; kept 5 to 10", LogLevel::Error));
    // 5 is both the value before this call and the minimum, so NaN leaves the slider where it was.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
}

TEST_F(SliderTest, TheFillAndTheHandleFollowTheValue) {
    slider->SetValue(0.25f);
    // A quarter of 800 is 200 pixels of fill from the left end at 140; the top is 960 - 30 = 930.
    ui_test::ExpectRect(fill->ScreenRect(), {140, 930, 200, 60});
    EXPECT_NEAR(handle->transform().position().x, 140 + 200, 1e-3f);
    // The direction is a plain field, so UpdateVisuals has to apply it. The fill now ends at the
    // right, 940, and starts at 940 - 200 = 740, where the handle sits too.
    slider->direction = SliderDirection::RightToLeft;
    slider->UpdateVisuals();
    ui_test::ExpectRect(fill->ScreenRect(), {140 + 600, 930, 200, 60});
    EXPECT_NEAR(handle->transform().position().x, 140 + 600, 1e-3f);
}

TEST_F(SliderTest, PressingJumpsToThePointerAndDraggingFollowsItWithoutAThreshold) {
    // The handle is still at the left end, so this press lands beside it and the value jumps.
    Press(At(0.25f));
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    MoveTo(At(0.26f));  // 8 pixels: under the drag threshold, still followed
    EXPECT_NEAR(slider->value(), 0.26f, 1e-4f);
    MoveTo(At(0.9f));
    EXPECT_NEAR(slider->value(), 0.9f, 1e-4f);
    MoveTo({2000, 100});  // far outside: clamped
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    Release({2000, 100});
    MoveTo(At(0.5f));  // no longer pressed
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    ASSERT_FALSE(changes.empty());
    EXPECT_FLOAT_EQ(changes.back(), 1.0f);
}

TEST_F(SliderTest, GrabbingTheHandleOffCentreKeepsItsOffset) {
    slider->SetValue(0.5f);
    changes.clear();
    // The handle spans x 520 to 560, so 555 grabs it 15 pixels off centre. Jumping to the pointer
    // would report about 0.519; keeping the offset reports nothing, and the 80 pixel move then
    // adds exactly 0.1.
    Press({At(0.5f).x + 15, 960});
    EXPECT_TRUE(changes.empty());
    MoveTo({At(0.5f).x + 15 + 80, 960});
    EXPECT_NEAR(slider->value(), 0.6f, 1e-4f);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresPressesAndDrags) {
    slider->interactable = false;
    Press(At(0.75f));
    MoveTo(At(0.8f));
    Release(At(0.8f));
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EXPECT_TRUE(changes.empty());
}

}  // namespace
