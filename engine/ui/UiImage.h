#pragma once
// UiImage: a textured or plain-coloured rectangle on a canvas (the UI's
// image; eng::Image is the art library's picture). The texture comes from
// `texture` when set, else from `sprite`, a name in the renderer's art
// library; with neither (or an unknown name) it is a plain quad in `color`.
//
// Simple stretches the texture over the rectangle; Sliced keeps corners of
// `cornerSize` canvas units (rounded panels); Filled shows the part
// `fillAmount` of the rectangle from its left (Horizontal) or bottom
// (Vertical) edge.

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class UiImage : public Graphic {
public:
    std::string sprite;
    TextureId texture = kNoTexture;
    ImageType type = ImageType::Simple;
    // Corner size in canvas units for Sliced images.
    float cornerSize = 0.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0 shows nothing, 1 all of it; Filled images only.
    float fillAmount = 1.0f;

    // The texture drawn: `texture`, else the looked-up sprite, else none.
    TextureId ResolvedTexture() const;
    void Draw(const UiDrawContext& context) const override;

private:
    mutable std::string resolvedName_;
    mutable TextureId resolved_ = kNoTexture;
    // The art library's size when a name was not found: retried once it grows.
    mutable size_t missedAtCount_ = 0;
};

}  // namespace eng
