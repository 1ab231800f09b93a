#pragma once
// Drawn touches of the play field that need no objects of their own: the
// glowing inner edge of a wall, and the shine that marks the prize bucket.
// Both are components on the objects they dress, read those objects' state
// as they draw, and change nothing.

#include "engine/core/Object.h"
#include "engine/render/Drawable.h"

namespace pegfall {

class Bucket;

// The edge of a wall that faces the play field, as a line of light the
// height of the wall (walls sit just outside the screen, so only their
// inner face shows).
class WallEdge : public eng::Drawable {
public:
    eng::Color color = eng::Color::Hex(0x6FA8FF, 0.85f);
    // The strip's width in world units (half of it inside the field).
    float width = 0.28f;

    void Awake() override;
    void Draw(eng::DrawContext& context) const override;

private:
    eng::TextureId texture_ = eng::kNoTexture;
};

// A breathing glow behind a bucket while it holds the best multiplier of its
// row, and a star over it: the prize stands out at a glance.
class PrizeShine : public eng::Drawable {
public:
    // The multiplier that counts as the prize.
    int prizeMultiplier = 10;
    eng::Ref<Bucket> bucket;

    void Awake() override;
    void Draw(eng::DrawContext& context) const override;

private:
    eng::TextureId glow_ = eng::kNoTexture;
    eng::TextureId star_ = eng::kNoTexture;
};

}  // namespace pegfall
