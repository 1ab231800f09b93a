#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

using namespace eng;
using ui_test::Layout;

namespace {

// Records every drag event, and moves its panel sideways with the finger the
// way a page strip does: world x = rest x - (press x - pointer x).
class PanelDrag : public Component, public DragHandler {
public:
    struct Event {
        std::string kind;
        Vec2 press;
        Vec2 position;
        // Where the hit test handed with the event was made.
        Vec2 tested;
    };
    void Start() override { rest = transform().position(); }
    void OnBeginDrag(PointerEventData& d) override {
        events.push_back({"begin", d.pressPosition, d.position, d.pointerCurrentRaycast.screenPosition});
    }
    void OnDrag(PointerEventData& d) override {
        events.push_back({"drag", d.pressPosition, d.position, d.pointerCurrentRaycast.screenPosition});
        transform().SetPosition({rest.x - (d.pressPosition.x - d.position.x), rest.y, rest.z});
    }
    void OnEndDrag(PointerEventData& d) override {
        events.push_back({"end", d.pressPosition, d.position, d.pointerCurrentRaycast.screenPosition});
    }

    Vec3 rest{};
    std::vector<Event> events;
};

class DragTest : public ui_test::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        SetScreen({540, 960});
        // A strip of two full-screen pages; the panel itself has no graphic.
        panelRect = Element("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        panel = panelRect->gameObject().AddComponent<PanelDrag>();
        for (int i = 0; i < 2; ++i) {
            UiImage* page = ImageElement("Page" + std::to_string(i), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                                       &panelRect->gameObject());
            page->rectTransform().SetAnchoredPosition({canvas->size().x * i, 0});
        }
        next = ImageElement("Next", {{1, 0}, {1, 0}, {1, 0}, {200, 200}, {0, 0}}, &panelRect->gameObject())
                   ->gameObject()
                   .AddComponent<Button>();
        next->onClick.AddListener([this] { ++nextClicks; });
        t.Frames(1);
    }

    RectTransform* panelRect = nullptr;
    PanelDrag* panel = nullptr;
    Button* next = nullptr;
    int nextClicks = 0;
};

TEST_F(DragTest, DragEventsCarryThePressPositionAndTheCurrentPointer) {
    Press({400, 500});
    MoveTo({395, 500});  // 5 pixels: under the threshold, no drag yet
    EXPECT_TRUE(panel->events.empty());
    MoveTo({380, 505});
    MoveTo({250, 520});
    Release({240, 520});

    ASSERT_EQ(panel->events.size(), 5u);
    const std::vector<std::string> kinds{"begin", "drag", "drag", "drag", "end"};
    const std::vector<Vec2> positions{{380, 505}, {380, 505}, {250, 520}, {240, 520}, {240, 520}};
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel->events[i].kind, kinds[i]);
        EXPECT_EQ(panel->events[i].press, (Vec2{400, 500}));
        EXPECT_EQ(panel->events[i].position, positions[i]);
        // Each event's hit test is of the pointer as it then stood.
        EXPECT_EQ(panel->events[i].tested, positions[i]);
    }
    // The panel's world position is in screen pixels: it moved 160 pixels left.
    EXPECT_NEAR(panel->transform().position().x, 270 - 160, 1e-3f);
    EXPECT_NEAR(panel->transform().position().y, 480, 1e-3f);
    // ... which, on a canvas at half scale, is 320 units of anchored position.
    EXPECT_NEAR(panelRect->anchoredPosition().x, -320, 1e-2f);
}

TEST_F(DragTest, ADragStartedOnAButtonTakesThePressAwayFromIt) {
    const Vec2 onNext{500, 50};
    Press(onNext);
    EXPECT_TRUE(next->IsPressed());
    MoveTo({onNext.x - 40, onNext.y});
    EXPECT_FALSE(next->IsPressed());
    Release(onNext);
    EXPECT_EQ(nextClicks, 0);
    EXPECT_EQ(panel->events.front().kind, "begin");
    EXPECT_EQ(panel->events.back().kind, "end");
    // A still tap is still a click.
    Tap(onNext);
    EXPECT_EQ(nextClicks, 1);
}

TEST_F(DragTest, APressOffTheUiStartsNoDrag) {
    panelRect->gameObject().SetActive(false);
    Press({100, 100});
    MoveTo({300, 100});
    Release({300, 100});
    EXPECT_TRUE(panel->events.empty());
    EXPECT_FALSE(events->IsPointerOverUI({100, 100}));
}

TEST_F(DragTest, TheEventSystemReadsTouchesAndTheMouseFromTheInputService) {
    Input& input = t.engine.Service<Input>();
    auto feed = [&](InputEventType type, int id, Vec2 p) {
        input.Feed({type, id, p});
        t.Frames(1);
    };
    feed(InputEventType::TouchDown, 0, {400, 500});
    feed(InputEventType::TouchMove, 0, {300, 500});
    feed(InputEventType::TouchUp, 0, {300, 500});
    ASSERT_EQ(panel->events.size(), 3u);
    EXPECT_EQ(panel->events[0].kind, "begin");
    EXPECT_EQ(panel->events[2].kind, "end");
    EXPECT_EQ(panel->events[2].press, (Vec2{400, 500}));
    EXPECT_EQ(panel->events[2].position, (Vec2{300, 500}));

    // The mouse stands in for a finger when none is down (the drag moved the button along).
    const RectF button = next->gameObject().GetComponent<RectTransform>()->ScreenRect();
    const Vec2 onNext{button.x + 10, button.y + 10};
    input.Feed(InputEvent::MouseMoveTo(onNext));
    feed(InputEventType::MouseDown, 0, onNext);
    feed(InputEventType::MouseUp, 0, onNext);
    EXPECT_EQ(nextClicks, 1);
    // Other buttons are not pointers.
    feed(InputEventType::MouseDown, 1, onNext);
    feed(InputEventType::MouseUp, 1, onNext);
    EXPECT_EQ(nextClicks, 1);
}

}  // namespace
