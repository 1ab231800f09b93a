/*
 * Checks which UI element a screen point hits and whether a tap there reaches the button.
 * RaycastAll returns the hits topmost first; Top names the first, and Tap sends a press and
 * release through the same event system. Results depend on the hierarchy, canvas order, canvas
 * groups and each graphic's raycastTarget flag. The tests change that state and ask again, mostly
 * without running a frame, so queries have to reflect the current state. The last test compares
 * role lookups with dynamic_cast.
 */
#include <functional>
#include <string>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiIcon.h"
#include "engine/ui/UiRoles.h"

using namespace eng;
using ui_test::Layout;

namespace {

// A full-screen backdrop and, over it, a panel with a canvas group holding a
// button with a label.
class HitTestTest : public ui_test::UiTest {
public:
    // The panel has no graphic and is never hit itself, so a point beside the button falls through
    // to the backdrop. The label stretches over the whole button and takes the hit first; the
    // click still arrives because the button is its parent.
    void SetUp() override {
        UiTest::SetUp();
        backdrop = ImageElement("backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        panel = Element("panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 600}, {0, 0}});
        group = panel->gameObject().AddComponent<CanvasGroup>();
        buttonImage = ImageElement("button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 120}, {0, 0}},
                                   &panel->gameObject());
        button = buttonImage->gameObject().AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        label = Element("label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &buttonImage->gameObject())
                    ->gameObject()
                    .AddComponent<Text>();
        label->text = "Play";
    }

    // The name of the topmost hit, or "none" when the point hits nothing.
    std::string Top(Vec2 p) {
        const auto hits = events->RaycastAll(p);
        return hits.empty() ? "none" : hits.front().gameObject->name;
    }

    UiImage* backdrop = nullptr;
    RectTransform* panel = nullptr;
    CanvasGroup* group = nullptr;
    UiImage* buttonImage = nullptr;
    Button* button = nullptr;
    Text* label = nullptr;
    int clicks = 0;
    const Vec2 centre{540, 960};
    const Vec2 edge{10, 10};
};

// Each case makes one change to the built scene, then checks the topmost name at the centre and
// the clicks after one tap. The two differ on purpose: a label can be hit while its button refuses
// the click.
TEST_F(HitTestTest, ResultsComeTopmostFirstAndFollowTheCanvasGroupsAndTheHitTesterFlag) {
    struct Case {
        const char* name;
        std::function<void(HitTestTest&)> change;
        const char* topAtCentre;
        int clicksAfterTap;
    } cases[] = {
        {"as built: the label is over the button", [](HitTestTest&) {}, "label", 1},
        {"label's hit tester off: the button", [](HitTestTest& f) { f.label->raycastTarget = false; }, "button", 1},
        // A faded group still catches the pointer, and its button still works.
        {"group alpha 0", [](HitTestTest& f) { f.group->alpha = 0.0f; }, "label", 1},
        {"group not interactable: hit, but no click", [](HitTestTest& f) { f.group->interactable = false; }, "label", 0},
        {"group lets hits through: the backdrop",
         [](HitTestTest& f) { f.group->blocksRaycasts = false; }, "backdrop", 0},
        {"a disabled group counts for nothing",
         [](HitTestTest& f) { f.group->blocksRaycasts = false; f.group->SetEnabled(false); }, "label", 1},
        {"button and label hit testers off", [](HitTestTest& f) {
             // The button can be reached only through a graphic of its own or of a child. With
             // both off, the tap goes to the backdrop and clicks nothing.
             f.label->raycastTarget = false;
             f.buttonImage->raycastTarget = false;
         }, "backdrop", 0},
        {"button's own flag off", [](HitTestTest& f) { f.button->interactable = false; }, "label", 0},
        {"button shrunk to scale 0", [](HitTestTest& f) { f.buttonImage->transform().SetLocalScale({0, 0, 0}); },
         "backdrop", 0},
        {"panel inactive", [](HitTestTest& f) { f.panel->gameObject().SetActive(false); }, "backdrop", 0},
        {"button image disabled, label still there", [](HitTestTest& f) { f.buttonImage->SetEnabled(false); },
         "label", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the built state.
        label->raycastTarget = true;
        // The cases share one scene, so these lines undo whatever any of them changes. A new case
        // that touches other state needs its own reset here, or it leaks into the cases after it.
        buttonImage->raycastTarget = true;
        buttonImage->SetEnabled(true);
        buttonImage->transform().SetLocalScale({1, 1, 1});
        group->alpha = 1.0f;
        group->interactable = true;
        group->blocksRaycasts = true;
        group->SetEnabled(true);
        button->interactable = true;
        panel->gameObject().SetActive(true);
        clicks = 0;

        c.change(*this);
        EXPECT_EQ(Top(centre), c.topAtCentre);
        // This holds in each case because the full-screen backdrop is left alone and catches
        // whatever the panel lets through.
        EXPECT_TRUE(events->IsPointerOverUI(centre));
        Tap(centre);
        EXPECT_EQ(clicks, c.clicksAfterTap);
        // The backdrop covers the screen's edge whatever happens to the panel.
        EXPECT_EQ(Top(edge), "backdrop");
    }
}

TEST_F(HitTestTest, AllResultsAreListedInDrawingOrderReversed) {
    const auto hits = events->RaycastAll(centre);
    // Three hits for four elements: the panel has no graphic, so it is not listed. A larger depth
    // means nearer the top.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject->name, "label");
    EXPECT_EQ(hits[1].gameObject->name, "button");
    EXPECT_EQ(hits[2].gameObject->name, "backdrop");
    EXPECT_GT(hits[0].depth, hits[1].depth);
    EXPECT_EQ(hits[0].canvas, canvas);
    // At the edge the backdrop is the only graphic, so with its flag off the point is no longer
    // over the UI.
    backdrop->raycastTarget = false;
    EXPECT_FALSE(events->IsPointerOverUI(edge));
    // Outside the screen nothing is hit.
    EXPECT_FALSE(events->IsPointerOverUI({-5, 960}));
}

TEST_F(HitTestTest, AHigherSortOrderCanvasIsOnTopWhateverItsCreationOrder) {
    GameObject* overlayObject = scene().CreateGameObject("Overlay");
    auto* overlay = overlayObject->AddComponent<Canvas>();
    ImageElement("cover", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, overlayObject);
    // The new canvas has not been given an order yet and already covers the older one.
    EXPECT_EQ(Top(centre), "cover");
    // -1 puts the overlay below the fixture's canvas at once, although it was created later.
    overlay->sortingOrder = -1;
    EXPECT_EQ(Top(centre), "label");
    overlay->sortingOrder = 0;
    // Equal orders: the canvas enabled later draws, and is hit, on top.
    EXPECT_EQ(Top(centre), "cover");
    // A disabled canvas takes its graphics out of the hit test, although the cover itself is still
    // enabled.
    overlay->SetEnabled(false);
    EXPECT_EQ(Top(centre), "label");
}

TEST_F(HitTestTest, TheCurrentEventSystemIsTheFirstLiveOne) {
    EXPECT_EQ(EventSystem::current(t.engine), events);
    auto* second = scene().CreateGameObject("Second")->AddComponent<EventSystem>();
    // A newcomer does not take over while the first event system is alive.
    EXPECT_EQ(EventSystem::current(t.engine), events);
    // The frame completes the destruction before the next check. After it, the fixture's events
    // pointer must not be used in this test.
    scene().Destroy(&events->gameObject());
    t.Frames(1);
    EXPECT_EQ(EventSystem::current(t.engine), second);
    // A disabled event system does not count as live, and with no other left the answer is null.
    second->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(t.engine), nullptr);
}

TEST_F(HitTestTest, HitsFollowTheLayoutAfterAResize) {
    SetScreen({540, 960});
    // The button is 300 x 120 units, 150 x 60 pixels now, centred.
    EXPECT_EQ(Top({270 + 70, 480}), "label");
    // The button's right edge is at 270 + 75 = 345, so 340 is still inside and 350 is just past
    // it.
    EXPECT_EQ(Top({270 + 80, 480}), "backdrop");
}

// The UI's walks tell its parts apart by role instead of a cast: for every
// kind of UI component the role answers what dynamic_cast would.
TEST_F(HitTestTest, EveryUiComponentAnswersItsRoleAsACastWould) {
    // One object carries nearly all the parts, four graphics among them. Braced initialisers run
    // left to right, so the components are added in the order listed.
    GameObject& o = *scene().CreateGameObject("parts", &canvasObject->transform);
    const Component* parts[] = {
        EnsureRectTransform(o).gameObject().GetComponent<RectTransform>(),
        o.AddComponent<CanvasGroup>(),
        o.AddComponent<UiImage>(),
        o.AddComponent<Text>(),
        o.AddComponent<RawImage>(),
        o.AddComponent<UiIcon>(),
        o.AddComponent<Slider>(),
        canvasObject->GetComponent<Canvas>(),
        events,
    };
    // A part without the asked role has to give null, just as the cast does; the slider, the
    // canvas and the event system test that side.
    for (const Component* c : parts) {
        SCOPED_TRACE(typeid(*c).name());
        EXPECT_EQ(UiCast<RectTransform>(c), dynamic_cast<const RectTransform*>(c));
        EXPECT_EQ(UiCast<CanvasGroup>(c), dynamic_cast<const CanvasGroup*>(c));
        EXPECT_EQ(UiCast<Graphic>(c), dynamic_cast<const Graphic*>(c));
    }
    EXPECT_EQ(FirstUi<RectTransform>(o), o.GetComponent<RectTransform>());
    // Several graphics share the object, so equal pointers show that both lookups pick the same
    // one, not merely one of the right kind.
    EXPECT_EQ(FirstUi<Graphic>(o), o.GetComponent<Graphic>());
}

}  // namespace
