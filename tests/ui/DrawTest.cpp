/*
 * Checks what the UI puts into a draw list: which graphics emit an item, in what order, and with
 * which pixel sizes, colours and textures. The tests build elements on the fixture's canvas,
 * collect them with Draw or through the Renderer, and read the commands back. An item holds a
 * kind, a sort key and an index into the quads or the texts, so the kind decides which array the
 * index belongs to. Changes to elements show in the next list collected, not in one already held.
 */
#include <string>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRender.h"

using namespace eng;
using ui_test::Layout;

namespace {

class DrawTest : public ui_test::UiTest {
public:
    // Sorting puts items() in key order, which lets the tests treat a position in it as the
    // drawing order. The quads and texts are reached through each item's index, not by that
    // position.
    DrawList Draw() {
        DrawList list;
        DrawUi(t.engine, list);
        list.Sort();
        return list;
    }
};

TEST_F(DrawTest, GraphicsAreEmittedInPixelsInHierarchyOrderWithTheGroupsAlphaMultiplied) {
    // Half the starting screen size, so one canvas unit becomes half a pixel and lengths, offsets
    // and font sizes are halved below.
    SetScreen({540, 960});
    UiImage* panel = ImageElement("panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}, {-200, -100}});
    panel->color = Color{0.2f, 0.4f, 0.6f, 0.8f};
    auto* outer = panel->gameObject().AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    Text* label = Element("label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &panel->gameObject())
                      ->gameObject()
                      .AddComponent<Text>();
    label->text = "12,345";
    label->fontSize = 60;
    label->bold = true;
    label->horizontalAlign = HorizontalAlign::Right;
    auto* inner = label->gameObject().AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;

    const DrawList list = Draw();
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list.items()[0].kind, DrawKind::Quad);
    const QuadCommand& quad = list.quads()[list.items()[0].index];
    // The pivot is the panel's corner, placed (-200, -100) units from the screen centre (270,
    // 480): 270 - 100 = 170 and 480 - 50 = 430.
    EXPECT_NEAR(quad.position.x, 270 - 100, 1e-3f);
    EXPECT_NEAR(quad.position.y, 480 - 50, 1e-3f);
    EXPECT_NEAR(quad.size.x, 200, 1e-3f);
    EXPECT_NEAR(quad.size.y, 100, 1e-3f);
    EXPECT_EQ(quad.pivot, (Vec2{0, 0}));
    // The image's own alpha times its group's: 0.8 * 0.5 = 0.4. Green keeps its 0.4, so the colour
    // is not multiplied by the alpha.
    EXPECT_NEAR(quad.color.a, 0.4f, 1e-6f);
    EXPECT_NEAR(quad.color.g, 0.4f, 1e-6f);

    ASSERT_EQ(list.items()[1].kind, DrawKind::Text);
    const TextCommand& text = list.texts()[list.items()[1].index];
    EXPECT_EQ(list.Text(text), "12,345");
    EXPECT_NEAR(text.fontSize, 30, 1e-4f);
    EXPECT_EQ(text.style, FontStyle::Bold);
    EXPECT_EQ(text.horizontal, HorizontalAlign::Right);
    // The label sits under both groups, so its alpha is 1 * 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(text.color.a, 0.25f, 1e-6f);
    ui_test::ExpectRect(text.box, {170, 430, 200, 100});
    EXPECT_GT(list.items()[1].sortKey, list.items()[0].sortKey);
}

TEST_F(DrawTest, InvisibleThingsEmitNothing) {
    UiImage* a = ImageElement("a", {});
    UiImage* b = ImageElement("b", {});
    auto* group = b->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    // This child has no group of its own; the zero alpha of its parent's group has to reach it.
    ImageElement("b child", {}, &b->gameObject());
    UiImage* c = ImageElement("c", {});
    c->transform().SetLocalScale({0, 0, 0});
    UiImage* d = ImageElement("d", {});
    d->color.a = 0.0f;
    Text* empty = Element("e", {})->gameObject().AddComponent<Text>();
    (void)empty;
    UiImage* f = ImageElement("f", {});
    f->gameObject().SetActive(false);
    // Only a is left: b and its child are faded out, c has no size, d is transparent, e has no
    // text and f is inactive.
    EXPECT_EQ(Draw().size(), 1u);
    a->SetEnabled(false);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(DrawTest, CanvasesDrawInSortOrderOnTheUiLayerAndStateTintsShow) {
    GameObject* topObject = scene().CreateGameObject("Top");
    auto* top = topObject->AddComponent<Canvas>();
    top->sortingOrder = 5;
    UiImage* overlay = ImageElement("overlay", {}, topObject);
    // Texture numbers 7 and 3 serve only to tell the quads apart in the list.
    overlay->texture = 7;
    UiImage* base = ImageElement("base", {});
    auto* button = base->gameObject().AddComponent<Button>();
    button->interactable = false;
    RawImage* raw = Element("raw", {})->gameObject().AddComponent<RawImage>();
    raw->texture = 3;
    raw->uvRect = {0.5f, 0, 0.5f, 1};

    const DrawList list = Draw();
    ASSERT_EQ(list.size(), 3u);
    const QuadCommand& first = list.quads()[list.items()[0].index];
    const QuadCommand& second = list.quads()[list.items()[1].index];
    const QuadCommand& last = list.quads()[list.items()[2].index];
    // The base image comes first and carries the tint of its disabled button. The overlay was
    // created before it but comes last, because its canvas has the higher order.
    EXPECT_EQ(first.color, button->colors.disabled);
    EXPECT_EQ(second.texture, 3);
    EXPECT_EQ(second.uv, (RectF{0.5f, 0, 0.5f, 1}));
    EXPECT_EQ(last.texture, 7);
    // Every item is on the UI layer, ordered by its canvas's sort order.
    auto layer = [](const DrawItem& item) { return static_cast<int>(item.sortKey >> 56); };
    // The canvas order fills 24 bits above the low 32 and is stored with 1 << 23 added, so
    // negative orders sort below positive ones in an unsigned key: -1 is stored as 8388607, 0 as
    // 8388608 and 5 as 8388613.
    auto order = [](const DrawItem& item) { return static_cast<int>((item.sortKey >> 32) & 0xFFFFFF) - (1 << 23); };
    for (const DrawItem& item : list.items()) EXPECT_EQ(layer(item), static_cast<int>(DrawLayer::Ui));
    EXPECT_EQ(order(list.items()[0]), 0);
    EXPECT_EQ(order(list.items()[1]), 0);
    EXPECT_EQ(order(list.items()[2]), 5);
}

TEST_F(DrawTest, SpritesAreLookedUpByNameAndFilledImagesShowTheirPart) {
    const TextureId panelArt = t.engine.Service<Renderer>().art().Add("RoundedPanel", eng::Image(4, 4));
    UiImage* image = ImageElement("bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {400, 50}, {0, 0}});
    image->sprite = "RoundedPanel";
    image->type = ImageType::Filled;
    image->fillAmount = 0.25f;
    const DrawList list = Draw();
    ASSERT_EQ(list.size(), 1u);
    const QuadCommand& quad = list.quads()[0];
    EXPECT_EQ(quad.texture, panelArt);
    // A quarter of the 400 pixel bar is drawn with a quarter of the texture's width, so the art is
    // cut off and not squeezed.
    EXPECT_NEAR(quad.size.x, 100, 1e-3f);
    EXPECT_NEAR(quad.uv.width, 0.25f, 1e-6f);
    // The left edge stays where the full bar starts.
    EXPECT_NEAR(quad.position.x - quad.pivot.x * quad.size.x, 540, 1e-3f);
    // An empty bar emits no item at all, not a quad of zero width.
    image->fillAmount = 0.0f;
    EXPECT_TRUE(Draw().empty());
}

TEST_F(DrawTest, TheRendererDrawsTheCanvasesAfterTheWorldInEveryBuiltFrame) {
    ScopedLogCapture log;
    UiImage* image = ImageElement("badge", {});
    image->sprite = "no such art";
    Renderer& renderer = t.engine.Service<Renderer>();
    renderer.BuildDrawList();
    // A second build starts a fresh list, so there is still one quad, and the missing art is
    // reported once, not once a frame.
    renderer.BuildDrawList();
    ASSERT_EQ(renderer.drawList().size(), 1u);
    EXPECT_EQ(renderer.drawList().quads()[0].texture, kNoTexture);
    EXPECT_EQ(log->Count("UI image 'badge': no art named 'no such art'; drawn as a plain quad"), 1);
    // Art registered later is picked up.
    const TextureId art = renderer.art().Add("no such art", eng::Image(2, 2));
    // The sprite name was not set again, so a failed lookup must not be remembered as final.
    renderer.BuildDrawList();
    EXPECT_EQ(renderer.drawList().quads()[0].texture, art);
}

}  // namespace
