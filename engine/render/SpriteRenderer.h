#pragma once
// A sprite in the world: a picture of the art library at the object's
// position, turned with its z rotation and sized by its scale, tinted by
// `color` (alpha included).

#include "engine/render/ArtLibrary.h"
#include "engine/render/Drawable.h"

namespace eng {

class SpriteRenderer : public Drawable {
public:
    Sprite sprite;
    // Multiplies the picture's colour and alpha.
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    BlendMode blend = BlendMode::Alpha;
    // A highlight drawn over the sprite, added in its own colour rather than
    // the tint, so a glint stays white on a peg of any colour (kNoTexture:
    // none). Its alpha follows the sprite's.
    TextureId gloss = kNoTexture;
    Color glossColor = Color::White().WithAlpha(0.6f);

    // Shorthand for `sprite = art.MakeSprite(name, size)`.
    void SetSprite(ArtLibrary& art, std::string_view name, Vec2 worldSize);

    // The sprite's size in the world: its size times the object's scale.
    Vec2 worldSize() const;

    void Draw(DrawContext& context) const override;
};

}  // namespace eng
