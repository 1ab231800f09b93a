#include <cmath>
#include <functional>

#include "UiFixture.h"

using namespace eng;
using ui_test::ExpectRect;
using ui_test::Layout;

namespace {

class LayoutTest : public ui_test::UiTest {};

struct ScreenCase {
    Vec2 screen;
};

// Portrait screens of the reference aspect, taller, wider and tiny.
const ScreenCase kScreens[] = {
    {{1080, 1920}}, {{540, 960}}, {{720, 1280}}, {{1080, 2400}}, {{1440, 1920}}, {{300, 400}},
};

TEST_F(LayoutTest, AnchorsAndPivotsPlaceElementsInScreenPixelsAtEveryWindowSize) {
    RectTransform* centred = Element("centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
    RectTransform* topLeft = Element("topLeft", {{0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -30}});
    RectTransform* bottomRight = Element("bottomRight", {{1, 0}, {1, 0}, {1, 0}, {80, 40}, {-10, 10}});
    RectTransform* inset = Element("inset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}});
    // A bar stretched across the inset panel's top, 60 units tall, off-centre pivot.
    RectTransform* bar = Element("bar", {{0, 1}, {1, 1}, {0.25f, 1}, {0, 60}, {0, -5}}, &inset->gameObject());

    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        SetScreen(c.screen);
        t.Frames(1);
        const float s = c.screen.y / 1920.0f;  // matched to the height
        const float w = c.screen.x, h = c.screen.y;
        EXPECT_NEAR(canvas->scale(), s, 1e-5f);
        EXPECT_NEAR(canvas->size().x, w / s, 1e-2f);
        EXPECT_NEAR(canvas->size().y, 1920.0f, 1e-2f);

        ExpectRect(centred->ScreenRect(), {w / 2 - 100 * s, h / 2 - 50 * s, 200 * s, 100 * s});
        ExpectRect(topLeft->ScreenRect(), {20 * s, h - 30 * s - 50 * s, 100 * s, 50 * s});
        ExpectRect(bottomRight->ScreenRect(), {w - 10 * s - 80 * s, 10 * s, 80 * s, 40 * s});
        ExpectRect(inset->ScreenRect(), {20 * s, 20 * s, w - 40 * s, h - 40 * s});
        ExpectRect(bar->ScreenRect(), {20 * s, h - 20 * s - 5 * s - 60 * s, w - 40 * s, 60 * s}, 2e-3f);

        // The world position is the pivot, in pixels, read straight from the Transform.
        const Vec3 pivot = topLeft->transform().position();
        EXPECT_NEAR(pivot.x, 20 * s, 1e-3f);
        EXPECT_NEAR(pivot.y, h - 30 * s, 1e-3f);
        const Vec3 barPivot = bar->transform().position();
        EXPECT_NEAR(barPivot.x, 20 * s + 0.25f * (w - 40 * s), 2e-3f);

        // A resize keeps every anchored position.
        EXPECT_NEAR(topLeft->anchoredPosition().x, 20.0f, 1e-3f);
        EXPECT_NEAR(topLeft->anchoredPosition().y, -30.0f, 1e-3f);
        EXPECT_NEAR(bar->anchoredPosition().y, -5.0f, 1e-3f);
    }
}

TEST_F(LayoutTest, MatchWidthOrHeightBlendsTheTwoScalesInLogSpace) {
    struct Case {
        Vec2 screen;
        float match;
        CanvasScaleMode mode;
        float expected;
    } cases[] = {
        {{540, 1920}, 1.0f, CanvasScaleMode::ScaleWithScreenSize, 1.0f},
        {{540, 1920}, 0.0f, CanvasScaleMode::ScaleWithScreenSize, 0.5f},
        {{540, 1920}, 0.5f, CanvasScaleMode::ScaleWithScreenSize, std::sqrt(0.5f)},
        {{2160, 960}, 0.5f, CanvasScaleMode::ScaleWithScreenSize, 1.0f},
        {{540, 960}, 0.3f, CanvasScaleMode::ConstantPixelSize, 2.0f},
        // The whole reference rectangle on a narrow screen (by the width) and a wide one (by the height).
        {{432, 960}, 1.0f, CanvasScaleMode::FitReference, 0.4f},
        {{1080, 1440}, 0.0f, CanvasScaleMode::FitReference, 0.75f},
        {{540, 960}, 0.5f, CanvasScaleMode::FitReference, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        canvas->scaleFactor = 2.0f;
        SetScreen(c.screen);
        canvas->Refresh();
        EXPECT_NEAR(canvas->scale(), c.expected, 1e-5f);
        // The canvas always covers the screen exactly.
        ExpectRect(canvas->rectTransform().ScreenRect(), {0, 0, c.screen.x, c.screen.y}, 1e-2f);
    }
}

TEST_F(LayoutTest, AnchoredPositionIsDerivedFromTheTransformSoLocalTweensAndAnchoredTweensAgree) {
    RectTransform* e = Element("e", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {100, 100}, {0, -200}});
    const Vec3 local = e->transform().localPosition();
    // Moving the Transform 150 units down is an anchored move of 150 units.
    e->transform().SetLocalPosition(local - Vec3{0, 150, 0});
    EXPECT_NEAR(e->anchoredPosition().y, -350.0f, 1e-3f);
    e->SetAnchoredPosition({30, -200});
    EXPECT_NEAR(e->transform().localPosition().x, local.x + 30, 1e-3f);
    EXPECT_NEAR(e->transform().localPosition().y, local.y, 1e-3f);

    // Changing anchors or pivot keeps the anchored position; the rectangle moves.
    e->SetPivot({0, 0});
    EXPECT_NEAR(e->anchoredPosition().x, 30.0f, 1e-3f);
    ExpectRect(e->ScreenRect(), {540 + 30, 1920 - 200, 100, 100});
    e->SetAnchors({0, 0}, {0, 0});
    ExpectRect(e->ScreenRect(), {30, -200, 100, 100});
}

TEST_F(LayoutTest, OffsetsAndStretchDescribeTheSameRectangle) {
    RectTransform* e = Element("e", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    e->SetOffsetMin({10, 20});
    e->SetOffsetMax({-30, -40});
    ExpectRect(e->ScreenRect(), {10, 20, 1080 - 40, 1920 - 60});
    EXPECT_NEAR(e->offsetMin().x, 10.0f, 1e-3f);
    EXPECT_NEAR(e->offsetMax().y, -40.0f, 1e-3f);
    e->Stretch();
    ExpectRect(e->ScreenRect(), {0, 0, 1080, 1920});
}

// Scale settings written while a scene is built, after the canvas and its
// elements were added, hold from the first frame on, before any Update runs.
TEST_F(LayoutTest, ScaleSettingsWrittenWhileTheSceneIsBuiltHoldFromTheFirstFrame) {
    SetScreen({432, 960});
    // The screen's change is behind us: only the canvas's own start lays it out.
    t.Frames(1);
    eng::GameObject* object = scene().CreateGameObject("Fitted");
    auto* fitted = object->AddComponent<eng::Canvas>();
    eng::GameObject* child = scene().CreateGameObject("corner", &object->transform);
    auto* corner = child->AddComponent<RectTransform>();
    corner->SetAnchors({0, 1}, {0, 1});
    corner->SetPivot({0, 1});
    corner->SetSizeDelta({100, 50});
    corner->SetAnchoredPosition({20, -30});
    fitted->scaleMode = CanvasScaleMode::FitReference;
    t.Frames(1);
    // By the width: 432 / 1080 (matched to the height it would be 0.5).
    const float s = 0.4f;
    EXPECT_NEAR(fitted->scale(), s, 1e-5f);
    EXPECT_NEAR(corner->transform().position().x, 20 * s, 1e-3f);
    EXPECT_NEAR(corner->transform().position().y, 960 - 30 * s, 1e-3f);
}

// The canvases are laid out again at the start of a frame whose screen
// changed; a canvas that was off through the change is laid out when it is
// enabled again, before anything reads a Transform under it.
TEST_F(LayoutTest, ACanvasOffWhileTheScreenChangedIsLaidOutForTheNewScreenWhenEnabledAgain) {
    RectTransform* topLeft = Element("topLeft", {{0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -30}});
    t.Frames(1);
    for (const bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "object deactivated" : "canvas disabled");
        if (deactivate) canvasObject->SetActive(false);
        else canvas->SetEnabled(false);
        const Vec2 screen = deactivate ? Vec2{1080, 1920} : Vec2{540, 960};
        SetScreen(screen);
        t.Frames(2);
        if (deactivate) canvasObject->SetActive(true);
        else canvas->SetEnabled(true);
        const float s = screen.y / 1920.0f;
        EXPECT_NEAR(topLeft->transform().position().x, 20 * s, 1e-3f);
        EXPECT_NEAR(topLeft->transform().position().y, screen.y - 30 * s, 1e-3f);
    }
}

TEST_F(LayoutTest, ChildrenFollowAParentWhoseSizeChangesAndReparentingKeepsTheWorldPosition) {
    RectTransform* panel = Element("panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}});
    RectTransform* corner = Element("corner", {{1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10}}, &panel->gameObject());
    panel->SetSizeDelta({600, 200});
    ExpectRect(corner->ScreenRect(), {540 + 300 - 10 - 50, 960 + 100 - 10 - 50, 50, 50});
    // The Transform itself is in place after the canvas's frame step, without a read of the rectangle.
    t.Frames(1);
    panel->SetSizeDelta({200, 200});
    SetScreen({540, 960});
    t.Frames(1);
    EXPECT_NEAR(corner->transform().position().x, 270 + (100 - 10) * 0.5f, 1e-3f);

    const Vec3 world = corner->transform().position();
    corner->transform().SetParent(&canvasObject->transform);
    EXPECT_NEAR(corner->transform().position().x, world.x, 1e-3f);
    EXPECT_NEAR(corner->transform().position().y, world.y, 1e-3f);
    // Its anchors are now the canvas's corner: the anchored position is re-read from where it stands.
    EXPECT_NEAR(corner->anchoredPosition().x, (world.x - 540) / 0.5f, 1e-2f);
}

TEST_F(LayoutTest, ScaledAndTurnedElementsReportTheirCornersAndContainPointsInside) {
    RectTransform* e = Element("e", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
    e->SetLocalScale({2, 2, 1});
    ExpectRect(e->ScreenRect(), {540 - 200, 960 - 100, 400, 200});
    e->transform().SetLocalEulerAngles({0, 0, 90});
    ExpectRect(e->ScreenRect(), {540 - 100, 960 - 200, 200, 400}, 1e-2f);
    EXPECT_TRUE(e->ContainsScreenPoint({540, 960 + 190}));
    EXPECT_FALSE(e->ContainsScreenPoint({540 + 190, 960}));
    Vec2 local{};
    ASSERT_TRUE(e->ScreenPointToLocal({540, 960 + 100}, local));
    EXPECT_NEAR(local.x, 50.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);

    e->SetLocalScale({0, 0, 0});
    EXPECT_FALSE(e->ContainsScreenPoint({540, 960}));
    EXPECT_FALSE(e->ScreenPointToLocal({540, 960}, local));
}

}  // namespace

// An element remembers that its chain was synced and skips the walk up while
// nothing it depends on changed. Every change below, made between two of the
// element's own layout changes, must be seen by the second: the element ends
// at its anchored position in its parent's current rectangle.
struct ChainChange {
    const char* name;
    std::function<void(ui_test::UiTest&, RectTransform& outer, RectTransform& mid, RectTransform& leaf,
                       RectTransform& other)>
        apply;
};

TEST_F(LayoutTest, AChangeAboveAnElementIsSeenByItsNextLayoutChange) {
    const ChainChange changes[] = {
        {"nothing", [](ui_test::UiTest&, RectTransform&, RectTransform&, RectTransform&, RectTransform&) {}},
        {"parent size", [](auto&, auto&, RectTransform& mid, auto&, auto&) { mid.SetSizeDelta({-300, 40}); }},
        {"parent pivot", [](auto&, auto&, RectTransform& mid, auto&, auto&) { mid.SetPivot({0.1f, 0.9f}); }},
        {"parent stretched", [](auto&, auto&, RectTransform& mid, auto&, auto&) { mid.Stretch(); }},
        {"grandparent anchors",
         [](auto&, RectTransform& outer, auto&, auto&, auto&) { outer.SetAnchors({0.1f, 0.2f}, {0.6f, 0.9f}); }},
        {"grandparent offsets", [](auto&, RectTransform& outer, auto&, auto&, auto&) { outer.SetOffsetMax({-50, -70}); }},
        {"grandparent layout",
         [](auto&, RectTransform& outer, auto&, auto&, auto&) {
             outer.SetLayout({0, 0}, {1, 0.5f}, {0, 0}, {-20, -20}, {10, 10});
         }},
        {"new screen", [](ui_test::UiTest& test, auto&, auto&, auto&, auto&) { test.SetScreen({720, 1600}); }},
        {"moved to another panel",
         [](auto&, auto&, auto&, RectTransform& leaf, RectTransform& other) {
             leaf.transform().SetParent(&other.transform());
         }},
        {"parent's rectangle removed",
         [](ui_test::UiTest& test, auto&, RectTransform& mid, auto&, auto&) {
             test.scene().Destroy(&mid);
             test.t.Frames(1);
         }},
    };
    for (const ChainChange& change : changes) {
        SCOPED_TRACE(change.name);
        SetScreen({1080, 1920});
        RectTransform* outer = Element("outer", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}});
        RectTransform* mid = Element("mid", {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {15, -25}}, &outer->gameObject());
        RectTransform* leaf = Element("leaf", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {30, 30}, {12, 34}}, &mid->gameObject());
        RectTransform* other = Element("other", {{0.5f, 0}, {1, 0.5f}, {0.3f, 0.6f}, {-8, 4}, {5, 5}});
        // The first change remembers the walk; the second comes after the change above.
        leaf->SetAnchors({0.2f, 0.2f}, {0.4f, 0.3f});
        const Vec2 before = leaf->anchoredPosition();
        change.apply(*this, *outer, *mid, *leaf, *other);
        // In another panel the world position stays: the anchored position
        // is read anew in the new parent's rectangle. Under an object whose
        // rectangle was removed it keeps its anchored position in an empty one.
        const RectTransform* parent = leaf->parentRect();
        // Asked after the leaf's change, which lays a resized canvas out first.
        const auto referenceOf = [&](Vec2 min, Vec2 max, Vec2 pivot) {
            const RectF parentRect = parent ? parent->rect() : RectF{};
            return Vec2{parentRect.x + parentRect.width * Lerp(min.x, max.x, pivot.x),
                        parentRect.y + parentRect.height * Lerp(min.y, max.y, pivot.y)};
        };
        const bool reparented = parent == other;
        const Vec2 anchored = reparented ? leaf->transform().localPosition().XY() -
                                               referenceOf({0.2f, 0.2f}, {0.4f, 0.3f}, {0.5f, 0.5f})
                                         : before;
        leaf->SetAnchors({0.6f, 0.1f}, {0.9f, 0.5f});
        const Vec2 expected = referenceOf({0.6f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.5f}) + anchored;
        EXPECT_NEAR(leaf->transform().localPosition().x, expected.x, 1e-3f);
        EXPECT_NEAR(leaf->transform().localPosition().y, expected.y, 1e-3f);
        EXPECT_NEAR(leaf->anchoredPosition().x, anchored.x, 1e-3f);
        EXPECT_NEAR(leaf->anchoredPosition().y, anchored.y, 1e-3f);
        // Repeated changes with nothing in between keep placing it right.
        for (int i = 0; i < 3; ++i) leaf->SetAnchors({0.1f * i, 0.0f}, {0.1f * i + 0.5f, 1.0f});
        const Vec2 last = referenceOf({0.2f, 0.0f}, {0.7f, 1.0f}, {0.5f, 0.5f}) + anchored;
        EXPECT_NEAR(leaf->transform().localPosition().x, last.x, 1e-3f);
        EXPECT_NEAR(leaf->transform().localPosition().y, last.y, 1e-3f);
        scene().Destroy(&outer->gameObject());
        scene().Destroy(&other->gameObject());
        t.Frames(1);
    }
}
