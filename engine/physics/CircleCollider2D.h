#pragma once
// A circle collider: a radius around the collider's offset. Under a
// non-uniform scale the circle takes the larger of the x and y scales.

#include "engine/physics/Collider2D.h"

namespace eng {

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    // A negative or non-finite radius is refused with an error.
    void SetRadius(float radius);

protected:
    int shapeType() const override;
    void WriteShape(const ColliderFrame& frame, b2Shape& shape) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace eng
