/*
 * Draws screen-sized tinted quads in the order of the layers, working out pulse and drift from the
 * engine's time at each draw, so no state is kept between frames.
 */
#include "engine/render/ScreenBackdrop.h"
#include "engine/math/FloatMath.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/Renderer.h"

namespace eng {

ScreenBackdrop::ScreenBackdrop() { sortingOrder = -1000; }

// The reference returned is for setting drift or pulse straight away; the next AddLayer may move
// the vector's storage and leave it dangling.
BackdropLayer& ScreenBackdrop::AddLayer(std::string_view art, Color color, BlendMode blend) {
    BackdropLayer layer;
    layer.texture = engine().Service<Renderer>().art().Find(art);
    layer.color = color;
    layer.blend = blend;
    layers.push_back(layer);
    return layers.back();
}

void ScreenBackdrop::Draw(DrawContext& context) const {
    const Vec2 screen = context.list.screenSize;
    const double time = engine().time.time;
    for (const BackdropLayer& layer : layers) {
        Color color = layer.color;
        if (layer.pulse > 0.0f && layer.pulseSeconds > 0.0f) {
            const double phase = std::fmod(time / layer.pulseSeconds, 1.0) * 2.0 * 3.14159265358979;
            // The alpha swings between its full value and 1 - pulse of it: a pulse of 0.2 gives
            // factors from 0.8 to 1.
            color.a *= 1.0f - layer.pulse * (0.5f + 0.5f * static_cast<float>(eng::math::SinD(phase)));
        }
        if (color.a <= 0.0f) continue;
        QuadCommand quad;
        quad.texture = layer.texture;
        quad.size = screen;
        quad.pivot = {0.0f, 0.0f};
        quad.color = color;
        quad.blend = layer.blend;
        const float shift = layer.drift != 0.0f ? static_cast<float>(std::fmod(time * layer.drift, 1.0)) : 0.0f;
        quad.position = {0.0f, shift * screen.y};
        context.list.AddQuad(quad, DrawLayer::World, sortingOrder);
        // With a shift of 0.25 on a screen 960 high, the first copy starts at 240 and the second
        // at -720, filling the gap below. A negative drift puts the second copy above instead.
        if (shift != 0.0f) {
            quad.position.y -= screen.y * (shift > 0.0f ? 1.0f : -1.0f);
            context.list.AddQuad(quad, DrawLayer::World, sortingOrder);
        }
    }
}

}  // namespace eng
