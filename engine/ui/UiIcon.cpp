/*
 * Draws a square picture placed relative to its element's rectangle, remembering the texture found
 * for the last sprite name.
 */
#include "engine/ui/UiIcon.h"

#include <cmath>

#include "engine/ui/UiHost.h"

namespace eng {

void UiIcon::Draw(const UiDrawContext& context) const {
    Color tint = DrawColor();
    tint.a *= context.groupAlpha;
    if (!(tint.a > 0.0f) || sprite.empty()) return;
    // The art library is searched by name only when the sprite changes, not on every draw.
    if (sprite != resolvedName_) {
        resolvedName_ = sprite;
        resolved_ = UiHostOf(engine()).FindTexture(sprite);
    }
    const RectF& r = context.rect;
    // With a rectangle at (10, 0) of 100 x 40, anchor (0, 0.5) and offset (-20, 0), the centre is
    // (-10, 20) in local units.
    const Vec2 local{r.x + r.width * anchor.x + offset.x, r.y + r.height * anchor.y + offset.y};
    const Vec2 scale = context.pose.Scale();
    QuadCommand quad;
    quad.texture = resolved_;
    quad.position = context.pose.Apply(local);
    // Scale is signed for mirrored poses, but a quad's size has to be positive.
    quad.size = {size * std::fabs(scale.x), size * std::fabs(scale.y)};
    if (!(quad.size.x > 0.0f) || !(quad.size.y > 0.0f)) return;
    quad.rotation = context.pose.Rotation();
    quad.color = tint;
    context.list->AddQuad(quad, DrawLayer::Ui, context.order);
}

}  // namespace eng
