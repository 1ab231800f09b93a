#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

RectTransform& Graphic::rectTransform() const {
    if (!rect_) rect_ = &EnsureRectTransform(gameObject());
    return *rect_;
}

void Graphic::Awake() { rectTransform(); }

bool Graphic::Place(UiPlacement& out) const {
    const RectTransform& rt = rectTransform();
    const RectF r = rt.rect();
    const Vec3 scale = transform().lossyScale();
    out.scale = {scale.x, scale.y};
    out.size = {std::fabs(r.width * scale.x), std::fabs(r.height * scale.y)};
    if (!(out.size.x > 0.0f) || !(out.size.y > 0.0f)) return false;
    out.position = transform().position().XY();
    out.pivot = rt.pivot();
    out.rotation = transform().eulerAngles().z;
    out.flipX = (r.width * scale.x) < 0.0f;
    out.flipY = (r.height * scale.y) < 0.0f;
    return true;
}

Color Graphic::DrawColor() const {
    const Selectable* source = tintSource_.Get();
    return source ? color * source->CurrentTint() : color;
}

}  // namespace eng
