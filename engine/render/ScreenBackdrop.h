#pragma once
// A backdrop behind the world: pictures of the art library stretched over
// the whole screen, one over the other, each tinted, and each optionally
// drifting up the screen (a picture that drifts is drawn twice, one screen
// apart, so it wraps round without a seam at the edge of the screen).
//
// It follows the screen, not the camera: a shake or a move of the camera
// leaves it still, which is what gives the world in front of it depth.

#include <string_view>
#include <vector>

#include "engine/render/Drawable.h"

namespace eng {

struct BackdropLayer {
    TextureId texture = kNoTexture;
    Color color = Color::White();
    BlendMode blend = BlendMode::Alpha;
    // Screen heights a second the picture moves up (0 stays still).
    float drift = 0.0f;
    // A gentle breathing of the alpha: the share it dips by, and its period.
    float pulse = 0.0f;
    float pulseSeconds = 4.0f;
};

class ScreenBackdrop : public Drawable {
public:
    ScreenBackdrop();

    // Authored at build time (not per frame).
    std::vector<BackdropLayer> layers;

    // Adds a layer of the named picture (looked up once, here).
    BackdropLayer& AddLayer(std::string_view art, Color color, BlendMode blend = BlendMode::Alpha);

    void Draw(DrawContext& context) const override;
};

}  // namespace eng
