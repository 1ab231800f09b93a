#pragma once
// UiIcon: a small picture beside its element's rectangle, such as the clock
// before a time label. It shares the element (and so its fades and moves)
// without a rectangle of its own: a square of `size` canvas units whose
// centre sits at `anchor` of the element's rectangle (0..1, (0, 0.5) the
// middle of its left edge) moved by `offset` canvas units.

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

class UiIcon : public Graphic {
public:
    // A name in the renderer's art library.
    std::string sprite;
    float size = 64.0f;
    Vec2 anchor{0.0f, 0.5f};
    Vec2 offset{};

    UiIcon() { raycastTarget = false; }
    void Draw(const UiDrawContext& context) const override;

private:
    mutable std::string resolvedName_;
    mutable TextureId resolved_ = kNoTexture;
};

}  // namespace eng
