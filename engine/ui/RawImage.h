#pragma once
// RawImage: a texture shown as it is, over the rectangle, with the part of
// it given by uvRect (texture fractions, (0, 0) its bottom-left).

#include "engine/ui/Graphic.h"

namespace eng {

class RawImage : public Graphic {
public:
    TextureId texture = kNoTexture;
    RectF uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Draw(const UiDrawContext& context) const override;
};

}  // namespace eng
