/*
 * Turns a sprite's world position, scale and breath into a screen quad, with an optional additive
 * gloss quad on top. Draw takes the signed size from worldSize, uses its magnitude for the pixels
 * and its signs for mirroring, and drops sprites that are transparent, of no size, behind the
 * camera or off screen before adding anything to the list.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace eng {

// With peak 1.2, seconds 2 and since 10, time 13.5 is 1.75 loops in: the second loop runs
// backwards, so t is 0.25 and the factor is 1 + 0.2 times the eased 0.25.
float SpriteBreath::FactorAt(double now) const {
    if (!breathing() || now <= since) return 1.0f;
    // Kept in double, since a float clock would lose fine steps in a long run.
    const double loops = (now - since) / static_cast<double>(seconds);
    const double whole = std::floor(loops);
    float t = static_cast<float>(loops - whole);
    // Odd loops play the way back, as a yoyo does.
    if (std::fmod(whole, 2.0) != 0.0) t = 1.0f - t;
    return 1.0f + (peak - 1.0f) * EaseValue(ease, t);
}

void SpriteRenderer::SetSprite(ArtLibrary& art, std::string_view name, Vec2 worldSize) {
    sprite = art.MakeSprite(name, worldSize);
}

Vec2 SpriteRenderer::worldSize() const {
    const Vec3 scale = transform().lossyScale();
    const float k = breath.breathing() ? breath.FactorAt(engine().time.time) : 1.0f;
    return {sprite.size.x * scale.x * k, sprite.size.y * scale.y * k};
}

void SpriteRenderer::Draw(DrawContext& context) const {
    if (color.a <= 0.0f) return;
    const Vec2 size = worldSize();
    if (size.x == 0.0f || size.y == 0.0f) return;
    const Vec3 world = transform().position();
    const Vec3 screen = context.view.WorldToScreenPoint(world);
    // Behind a perspective camera: not visible.
    if (!context.view.orthographic && screen.z <= 0.0f) return;
    const float pixelsPerUnit = context.view.PixelsPerUnitAt(screen.z);
    const Vec2 pixels{std::fabs(size.x) * pixelsPerUnit, std::fabs(size.y) * pixelsPerUnit};

    // Off screen by more than the sprite's reach from its pivot: skip it.
    const float reach = std::fabs(pixels.x) + std::fabs(pixels.y);
    const Vec2 screenSize = context.list.screenSize;
    // Width plus height is at least the diagonal, so no rotation about a pivot inside the picture
    // reaches further: 40 by 30 pixels gives 70, against a diagonal of 50.
    if (screen.x < -reach || screen.y < -reach || screen.x > screenSize.x + reach || screen.y > screenSize.y + reach) return;

    QuadCommand quad;
    quad.texture = sprite.texture;
    quad.position = {screen.x, screen.y};
    quad.size = pixels;
    // A negative scale mirrors the sprite about its pivot.
    quad.pivot = {size.x < 0.0f ? 1.0f - sprite.pivot.x : sprite.pivot.x,
                  size.y < 0.0f ? 1.0f - sprite.pivot.y : sprite.pivot.y};
    quad.rotation = transform().eulerAngles().z - context.view.roll;
    quad.color = color;
    // A flip and a negative scale cancel each other out.
    quad.flipX = flipX != (size.x < 0.0f);
    quad.flipY = flipY != (size.y < 0.0f);
    quad.cornerPixels = sprite.border * pixelsPerUnit;
    quad.blend = blend;
    context.list.AddQuad(quad, DrawLayer::World, sortingOrder);
    if (gloss != kNoTexture) {
        quad.texture = gloss;
        // Fades with the sprite: a gloss alpha of 0.6 on a half-transparent sprite gives 0.3.
        quad.color = glossColor.WithAlpha(glossColor.a * color.a);
        quad.cornerPixels = 0.0f;
        quad.blend = BlendMode::Additive;
        context.list.AddQuad(quad, DrawLayer::World, sortingOrder);
    }
}

}  // namespace eng
