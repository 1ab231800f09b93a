#include "engine/physics/BoxCollider2D.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

void BoxCollider2D::SetSize(Vec2 size) {
    if (!(size.x >= 0.0f) || !(size.y >= 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        Log::Error("Box collider on '{0}': size ({1}, {2}) refused; sizes must be finite and not negative",
                   gameObject().name, size.x, size.y);
        return;
    }
    size_ = size;
    ShapeChanged();
}

int BoxCollider2D::shapeType() const { return b2Shape::e_polygon; }

void BoxCollider2D::WriteShape(const ColliderFrame& frame, b2Shape& shape) const {
    // A box squashed to nothing (a scale tween to zero) would have no area,
    // which the solver cannot take; it keeps a sliver of the contact slop.
    const float hx = std::max(0.5f * size_.x * frame.scale.x, b2_linearSlop);
    const float hy = std::max(0.5f * size_.y * frame.scale.y, b2_linearSlop);
    static_cast<b2PolygonShape&>(shape).SetAsBox(hx, hy, b2Vec2(frame.center.x, frame.center.y), frame.angle);
}

}  // namespace eng
