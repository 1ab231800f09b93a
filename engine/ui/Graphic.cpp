/*
 * Finds where a graphic lands on screen and which colour it takes, for the Draw of the classes
 * built on it. Awake secures the RectTransform that Place later reads the pivot from.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

RectTransform& Graphic::rectTransform() const {
    // The first call may add the component; later calls reuse the cached pointer.
    if (!rect_) rect_ = &EnsureRectTransform(gameObject());
    return *rect_;
}

void Graphic::Awake() { rectTransform(); }

bool Graphic::Place(const UiDrawContext& context, UiPlacement& out) const {
    const RectF& r = context.rect;
    out.scale = context.pose.Scale();
    const Vec2 signedSize{r.width * out.scale.x, r.height * out.scale.y};
    // With a width of 50 and a scale of -2 the signed size is -100: the size becomes 100 and flipX
    // is set.
    out.size = {std::fabs(signedSize.x), std::fabs(signedSize.y)};
    if (!(out.size.x > 0.0f) || !(out.size.y > 0.0f)) return false;
    out.position = context.pose.Apply({0.0f, 0.0f});
    out.pivot = rectTransform().pivot();
    out.rotation = context.pose.Rotation();
    out.flipX = signedSize.x < 0.0f;
    out.flipY = signedSize.y < 0.0f;
    return true;
}

Color Graphic::DrawColor() const {
    const Selectable* source = tintSource_.Get();
    return source ? color * source->CurrentTint() : color;
}

}  // namespace eng
