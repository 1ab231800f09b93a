/*
 * Gives the base collider its circle: a new radius is checked, stored and passed to ShapeChanged,
 * which has the world reshape a collider already in it.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

void CircleCollider2D::SetRadius(float radius) {
    if (!(radius >= 0.0f) || !std::isfinite(radius)) {
        Log::Error("Circle collider on '{0}': radius {1} refused; a radius must be finite and not negative",
                   gameObject().name, radius);
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

int CircleCollider2D::shapeType() const { return b2Shape::e_circle; }

void CircleCollider2D::WriteShape(const ColliderFrame& frame, b2Shape& shape) const {
    auto& circle = static_cast<b2CircleShape&>(shape);
    circle.m_p.Set(frame.center.x, frame.center.y);
    // A circle cannot stretch into an ellipse: radius 0.5 at scale (2, 3) becomes 1.5.
    circle.m_radius = radius_ * std::max(frame.scale.x, frame.scale.y);
}

}  // namespace eng
