#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

using namespace eng;

namespace {

class DrawOrderTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        SetScreen(540, 960);
        AddCamera();
    }

    // A sprite whose red channel names it, so the built list can be read back.
    SpriteRenderer* Sprite(int id, int order, Vec3 position = {}) {
        auto* sprite = Add<SpriteRenderer>("sprite" + std::to_string(id), position);
        sprite->sortingOrder = order;
        sprite->color = Color(static_cast<float>(id) / 100.0f, 0, 0, 1);
        return sprite;
    }

    // The ids of the quads in drawing order, "T" for texts, "L" for lines.
    std::vector<std::string> Order() {
        renderer().BuildDrawList();
        const DrawList& list = renderer().drawList();
        std::vector<std::string> out;
        for (const DrawItem& item : list.items()) {
            if (item.kind == DrawKind::Quad)
                out.push_back(std::to_string(static_cast<int>(list.quads()[item.index].color.r * 100.0f + 0.5f)));
            else out.push_back(item.kind == DrawKind::Text ? "T" : "L");
        }
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(DrawOrderTest, SortingOrderFirstThenCreationOrder) {
    Sprite(1, 5);
    Sprite(2, 0);
    Sprite(3, 5);
    Sprite(4, -2);
    Sprite(5, 0);
    EXPECT_EQ(Order(), (Names{"4", "2", "5", "1", "3"}));
}

TEST_F(DrawOrderTest, ReenabledDrawableKeepsItsCreationPlace) {
    SpriteRenderer* first = Sprite(1, 0);
    Sprite(2, 0);
    first->SetEnabled(false);
    EXPECT_EQ(Order(), (Names{"2"}));
    first->SetEnabled(true);
    EXPECT_EQ(Order(), (Names{"1", "2"}));
    first->gameObject().SetActive(false);
    EXPECT_EQ(Order(), (Names{"2"}));
}

TEST_F(DrawOrderTest, InvisibleAndDestroyedDrawablesAddNothing) {
    SpriteRenderer* clear = Sprite(1, 0);
    clear->color.a = 0.0f;
    Sprite(2, 0, {100.0f, 0.0f, 0.0f});  // far off screen
    SpriteRenderer* doomed = Sprite(3, 0);
    Sprite(4, 0);
    scene().Destroy(&doomed->gameObject());
    // Still drawn until the destruction is carried out at the end of the frame.
    EXPECT_EQ(Order(), (Names{"3", "4"}));
    t.Frames(1);
    EXPECT_EQ(Order(), (Names{"4"}));
}

TEST_F(DrawOrderTest, AllWorldKindsShareOneOrderAndTheUiComesAfter) {
    auto* line = Add<LineRenderer>("line");
    line->SetPositionCount(2);
    line->SetPosition(1, {1, 1, 0});
    line->sortingOrder = 2;
    auto* label = Add<WorldText>("label");
    label->text = "x4";
    label->sortingOrder = 1;
    Sprite(7, 3);
    Sprite(8, 1);
    renderer().AddContributor([](Engine&, DrawList& list) {
        QuadCommand quad;
        quad.color = Color(0.09f, 0, 0, 1);
        // Order -100 in the UI layer still draws above every world command.
        list.AddQuad(quad, DrawLayer::Ui, -100);
    });
    EXPECT_EQ(Order(), (Names{"T", "8", "L", "7", "9"}));
}

TEST_F(DrawOrderTest, NoCameraDrawsNoWorldButStillTheUi) {
    scene().Destroy(&Camera::Main(t.engine)->gameObject());
    t.Frames(1);
    Sprite(1, 0);
    const int id = renderer().AddContributor([](Engine&, DrawList& list) { list.AddQuad({}, DrawLayer::Ui, 0); });
    ScopedLogCapture log;
    EXPECT_EQ(Order(), (Names{"100"}));
    EXPECT_EQ(renderer().drawList().clearColor, Color::Black());
    EXPECT_EQ(log->Count("No camera in the running scenes: world objects are not drawn"), 1);
    // Warned once, not every frame.
    Order();
    EXPECT_EQ(log->Count("No camera in the running scenes: world objects are not drawn"), 1);
    renderer().RemoveContributor(id);
    EXPECT_TRUE(Order().empty());
}

TEST_F(DrawOrderTest, SpriteQuadFollowsTransformCameraAndScale) {
    SpriteRenderer* sprite = Sprite(1, 0, {1.0f, -2.0f, 0.0f});
    sprite->sprite.size = {0.5f, 1.0f};
    sprite->sprite.pivot = {0.0f, 1.0f};
    sprite->transform().SetLocalScale({-2.0f, 1.0f, 1.0f});
    sprite->transform().SetEulerAngles({0, 0, 30});
    renderer().BuildDrawList();
    ASSERT_EQ(renderer().drawList().quads().size(), 1u);
    const QuadCommand& quad = renderer().drawList().quads()[0];
    // 96 pixels a unit on a 960-pixel-high screen showing 10 units.
    EXPECT_NEAR(quad.position.x, 270.0f + 96.0f, 1e-3f);
    EXPECT_NEAR(quad.position.y, 480.0f - 192.0f, 1e-3f);
    EXPECT_NEAR(quad.size.x, 96.0f, 1e-3f);
    EXPECT_NEAR(quad.size.y, 96.0f, 1e-3f);
    EXPECT_NEAR(quad.rotation, 30.0f, 1e-3f);
    // The negative x scale mirrors the picture about its pivot.
    EXPECT_TRUE(quad.flipX);
    EXPECT_FALSE(quad.flipY);
    EXPECT_EQ(quad.pivot, (Vec2{1.0f, 1.0f}));
}

// A breathing sprite is drawn at the size its breath gives for the game
// clock at the moment of drawing; its Transform is never touched.
TEST_F(DrawOrderTest, ABreathingSpriteIsDrawnAtTheSizeItsBreathGivesForTheGameClock) {
    SpriteRenderer* sprite = Sprite(1, 0);
    sprite->sprite.size = {1.0f, 1.0f};
    sprite->breath = {1.5f, 0.5f, Ease::InOutSine, 2.0};
    const struct {
        double now;
        float factor;
    } cases[] = {
        {1.0, 1.0f},      // before the breath begins
        {2.0, 1.0f},      // its start
        {2.25, 1.25f},    // half way up: InOutSine is at a half
        {2.5, 1.5f},      // the top
        {2.625, 1.4268f}, // on the way back (loop 1 plays backward)
        {3.0, 1.0f},      // small again
        {3.125, 1.0732f}, // going up again in loop 2
        {3.875, 1.0732f}, // coming back in loop 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.now << " s");
        t.engine.time.time = c.now;
        EXPECT_NEAR(sprite->breath.FactorAt(c.now), c.factor, 1e-4f);
        renderer().BuildDrawList();
        ASSERT_EQ(renderer().drawList().quads().size(), 1u);
        // 96 pixels a unit on a 960-pixel-high screen showing 10 units.
        EXPECT_NEAR(renderer().drawList().quads()[0].size.x, 96.0f * c.factor, 1e-2f);
        EXPECT_EQ(sprite->transform().localScale(), (Vec3{1, 1, 1}));
    }
    // No breath: the sprite's own size at any time.
    sprite->breath = {};
    renderer().BuildDrawList();
    EXPECT_NEAR(renderer().drawList().quads()[0].size.x, 96.0f, 1e-3f);
}

TEST_F(DrawOrderTest, WorldTextScalesWithItsObjectAndAnchorsAtItsPosition) {
    auto* label = Add<WorldText>("label", {0.0f, 1.0f, 0.0f});
    label->text = "x10";
    label->fontSize = 0.5f;
    label->horizontal = HorizontalAlign::Left;
    label->vertical = VerticalAlign::Top;
    label->transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    renderer().BuildDrawList();
    ASSERT_EQ(renderer().drawList().texts().size(), 1u);
    const TextCommand& text = renderer().drawList().texts()[0];
    EXPECT_EQ(renderer().drawList().Text(text), "x10");
    EXPECT_NEAR(text.fontSize, 0.5f * 0.5f * 96.0f, 1e-3f);
    EXPECT_NEAR(text.box.x, 270.0f, 1e-3f);
    EXPECT_NEAR(text.box.y, 576.0f, 1e-3f);
    EXPECT_EQ(text.horizontal, HorizontalAlign::Left);
    EXPECT_EQ(text.vertical, VerticalAlign::Top);
    // Shrunk to nothing (a bucket mid-animation at scale 0): not drawn.
    label->transform().SetLocalScale({0, 0, 1});
    renderer().BuildDrawList();
    EXPECT_TRUE(renderer().drawList().texts().empty());
}

TEST_F(DrawOrderTest, ScreenSizeChangesAreAnnouncedAtTheStartOfTheFrameThatSeesThem) {
    std::vector<Vec2> seen;
    renderer().AddScreenSizeListener([&](Vec2 size) { seen.push_back(size); });
    t.Frames(2);
    EXPECT_TRUE(seen.empty());
    auto& null = static_cast<NullRenderBackend&>(renderer().backend());
    null.SetOutputSize({600, 800});
    t.Frames(2);
    EXPECT_EQ(seen, (std::vector<Vec2>{{600, 800}}));
    SetScreen(1080, 1920);
    t.Frames(1);
    EXPECT_EQ(seen.back(), (Vec2{1080, 1920}));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(DrawOrderTest, ARemovedScreenSizeListenerIsNotCalledEvenWithinTheSameAnnouncement) {
    int firstCalls = 0;
    int secondCalls = 0;
    int second = 0;
    // The first listener removes the second (as a listener whose owner it destroys would).
    const int first = renderer().AddScreenSizeListener([&](Vec2) {
        ++firstCalls;
        renderer().RemoveScreenSizeListener(second);
    });
    second = renderer().AddScreenSizeListener([&](Vec2) { ++secondCalls; });
    SetScreen(600, 800);
    t.Frames(1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(renderer().screenSizeListenerCount(), 1u);
    renderer().RemoveScreenSizeListener(first);
    SetScreen(700, 800);
    t.Frames(1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(renderer().screenSizeListenerCount(), 0u);
}

TEST_F(DrawOrderTest, NullBackendBuildsNoFramesOnItsOwn) {
    Sprite(1, 0);
    t.Frames(3);
    EXPECT_EQ(renderer().framesBuilt(), 0u);
    ScopedLogCapture log;
    EXPECT_FALSE(renderer().SaveFramePng("never.png"));
    EXPECT_TRUE(log->Contains("Cannot save 'never.png': the null renderer draws no pixels", LogLevel::Error));
}

}  // namespace

// Two lists are the same picture only when every command, text, point, clip,
// the screen and the clear colour agree; any one difference tells them apart.
TEST(DrawListSameDrawing, AnyDifferenceTellsTwoListsApart) {
    auto build = [](const std::function<void(DrawList&, QuadCommand&, TextCommand&, std::vector<Vec2>&)>& change) {
        DrawList list;
        list.screenSize = {540, 960};
        QuadCommand quad;
        quad.position = {10, 20};
        TextCommand text;
        text.box = {0, 0, 100, 20};
        std::vector<Vec2> points = {{0, 0}, {5, 5}};
        std::string label = "Score";
        if (change) change(list, quad, text, points);
        list.AddQuad(quad, DrawLayer::World, 0);
        list.PushClip({0, 0, 200, 200});
        list.AddText(label, text, DrawLayer::Ui, 1);
        list.PopClip();
        list.AddPolyline(points, PolylineCommand{}, DrawLayer::World, 2);
        list.Sort();
        return list;
    };
    const DrawList base = build({});
    EXPECT_TRUE(base.SameDrawing(build({})));
    struct Case {
        const char* what;
        std::function<void(DrawList&, QuadCommand&, TextCommand&, std::vector<Vec2>&)> change;
    };
    const std::vector<Case> cases = {
        {"a quad moved", [](DrawList&, QuadCommand& q, TextCommand&, std::vector<Vec2>&) { q.position.x += 0.5f; }},
        {"a quad's colour", [](DrawList&, QuadCommand& q, TextCommand&, std::vector<Vec2>&) { q.color.a = 0.5f; }},
        {"a text's box", [](DrawList&, QuadCommand&, TextCommand& t, std::vector<Vec2>&) { t.box.width = 90; }},
        {"a line's point", [](DrawList&, QuadCommand&, TextCommand&, std::vector<Vec2>& p) { p[1].y = 6; }},
        {"the screen", [](DrawList& l, QuadCommand&, TextCommand&, std::vector<Vec2>&) { l.screenSize.y = 900; }},
        {"the clear colour",
         [](DrawList& l, QuadCommand&, TextCommand&, std::vector<Vec2>&) { l.clearColor = Color::White(); }},
        {"one more quad",
         [](DrawList& l, QuadCommand& q, TextCommand&, std::vector<Vec2>&) { l.AddQuad(q, DrawLayer::Overlay, 0); }},
    };
    for (const Case& c : cases) EXPECT_FALSE(base.SameDrawing(build(c.change))) << c.what;

    // The text itself: the same command over another string.
    DrawList other;
    other.screenSize = base.screenSize;
    DrawList same;
    same.screenSize = base.screenSize;
    other.AddText("Scare", TextCommand{}, DrawLayer::Ui, 0);
    same.AddText("Score", TextCommand{}, DrawLayer::Ui, 0);
    DrawList again = same;
    EXPECT_FALSE(other.SameDrawing(same));
    EXPECT_TRUE(again.SameDrawing(same));
}
