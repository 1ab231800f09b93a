#pragma once
// A sprite in the world: a picture of the art library at the object's
// position, turned with its z rotation and sized by its scale, tinted by
// `color` (alpha included).

#include "engine/render/ArtLibrary.h"
#include "engine/render/Drawable.h"
#include "engine/tween/Ease.h"

namespace eng {

// A sprite that breathes: drawn growing from its own size to `peak` times it
// over `seconds` and back, again and again, from game time `since` on. The
// size is worked out from the game clock when the sprite is drawn, so a
// breathing sprite costs nothing on a frame that is not drawn and stands
// still while the game is paused. `seconds` of zero (the default): no breath.
struct SpriteBreath {
    float peak = 1.0f;
    float seconds = 0.0f;
    Ease ease = Ease::InOutSine;
    double since = 0.0;

    bool breathing() const { return seconds > 0.0f; }
    // The share of its own size the sprite is drawn at, at game time `now`:
    // 1 before `since`, on even loops going up and on odd ones coming back.
    float FactorAt(double now) const;
};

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
    SpriteBreath breath;

    // Shorthand for `sprite = art.MakeSprite(name, size)`.
    void SetSprite(ArtLibrary& art, std::string_view name, Vec2 worldSize);

    // The sprite's size in the world: its size times the object's scale
    // (and, while it breathes, times the breath's factor now).
    Vec2 worldSize() const;

    void Draw(DrawContext& context) const override;
};

}  // namespace eng
