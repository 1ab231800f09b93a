#pragma once
// A box collider: a rectangle of `size` centred on the collider's offset,
// turned with the object. The object's x and y scales stretch it.

#include "engine/physics/Collider2D.h"

namespace eng {

class BoxCollider2D : public Collider2D {
public:
    Vec2 size() const { return size_; }
    // Negative or non-finite sizes are refused with an error.
    void SetSize(Vec2 size);

protected:
    int shapeType() const override;
    void WriteShape(const ColliderFrame& frame, b2Shape& shape) const override;

private:
    Vec2 size_{1.0f, 1.0f};
};

}  // namespace eng
