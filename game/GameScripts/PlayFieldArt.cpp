/*
 * Draws light effects for walls and the prize bucket as quads put straight into the frame's draw
 * list. Awake looks the textures up once; Draw then works out position and size afresh from the
 * live transform, so the effects follow objects that move or are resized. World lengths are turned
 * into pixels with the view's scale at the object's depth.
 */
#include "game/GameScripts/PlayFieldArt.h"
#include "engine/math/FloatMath.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/Bucket.h"
#include "game/art/GameArt.h"

namespace pegfall {

void WallEdge::Awake() {
    art::RegisterGameArt(engine());
    texture_ = engine().Service<eng::Renderer>().art().Find(art::kWall);
}

void WallEdge::Draw(eng::DrawContext& context) const {
    const eng::Vec3 centre = transform().position();
    const eng::Vec3 scale = transform().lossyScale();
    // The face nearer the middle of the field.
    const float half = std::fabs(scale.x) * 0.5f;
    // A wall at x = 5 with width 1 gets its strip at 4.5, one at -5 gets it at -4.5; a wall at
    // exactly 0 uses its right face.
    const float edgeX = centre.x > 0.0f ? centre.x - half : centre.x + half;
    const eng::Vec3 screen = context.view.WorldToScreenPoint({edgeX, centre.y, 0.0f});
    const float ppu = context.view.PixelsPerUnitAt(screen.z);
    eng::QuadCommand quad;
    quad.texture = texture_;
    quad.position = {screen.x, screen.y};
    // BuildWall gives walls a 1 x 1 box, so the y scale is the height in world units.
    quad.size = {width * ppu, std::fabs(scale.y) * ppu};
    quad.color = color;
    quad.blend = eng::BlendMode::Additive;
    context.list.AddQuad(quad, eng::DrawLayer::World, sortingOrder);
}

void PrizeShine::Awake() {
    art::RegisterGameArt(engine());
    eng::ArtLibrary& library = engine().Service<eng::Renderer>().art();
    glow_ = library.Find(eng::art::kGlow);
    star_ = library.Find(eng::art::kStar);
}

void PrizeShine::Draw(eng::DrawContext& context) const {
    const Bucket* owner = bucket.Get();
    // Tested at every draw, so the shine appears or goes as soon as the bucket's multiplier
    // changes.
    if (!owner || owner->multiplier != prizeMultiplier || !owner->bucketRenderer) return;
    const eng::SpriteRenderer& body = *owner->bucketRenderer;
    const eng::Vec2 size = body.worldSize();
    const eng::Vec3 centre = transform().position();
    const eng::Vec3 screen = context.view.WorldToScreenPoint(centre);
    const float ppu = context.view.PixelsPerUnitAt(screen.z);
    const float t = static_cast<float>(engine().time.time);
    // Shifts the sine from -1..1 to 0..1, so the sizes and alpha below only grow from their base
    // values.
    const float breath = 0.5f + 0.5f * eng::math::Sin(t * 4.0f);
    eng::QuadCommand glow;
    glow.texture = glow_;
    glow.position = {screen.x, screen.y};
    // Swells from 1.7 to 1.85 body widths and from 3.2 to 3.5 body heights.
    glow.size = {size.x * ppu * (1.7f + 0.15f * breath), size.y * ppu * (3.2f + 0.3f * breath)};
    glow.color = body.color.WithAlpha(0.45f + 0.25f * breath);
    glow.blend = eng::BlendMode::Additive;
    context.list.AddQuad(glow, eng::DrawLayer::World, sortingOrder - 1);
    // A star over the bucket's mouth, turning slowly.
    eng::QuadCommand star;
    star.texture = star_;
    // The centre is 0.45 body heights above the top edge; the star's half size peaks at 0.315, so
    // it stays clear of the bucket.
    star.position = {screen.x, screen.y + size.y * ppu * 0.95f};
    const float starSize = size.y * ppu * (0.55f + 0.08f * breath);
    star.size = {starSize, starSize};
    // Rocks between -12 and 12 and never makes a full turn.
    star.rotation = eng::math::Sin(t * 1.5f) * 12.0f;
    star.color = art::kGold;
    context.list.AddQuad(star, eng::DrawLayer::World, sortingOrder + 3);
}

}  // namespace pegfall
