#pragma once
// Short-lived effects drawn over the world: floating texts that rise and
// fade, bursts of sparks, and flashes (a glow or a ring that grows and fades).
//
// Effects are pure functions of their age: each keeps only where and when it
// started, and every frame draws it from the game clock, so nothing runs per
// frame but the drawing and a run that draws nothing pays nothing (Spawn*
// returns at once when the renderer draws no pixels). The pools have a fixed
// size and the oldest effect gives way when one is full, so the layer never
// allocates after it is built.
//
// Sparks scatter from a generator of the layer's own, seeded from the
// engine's cosmetic seed without drawing from it: the same match shows the
// same sparks, and no spark ever shifts another cosmetic draw of the game.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/render/Drawable.h"

namespace eng {

struct FloatingTextDef {
    Vec3 position{};
    // Kept to the pool's fixed length (longer texts are cut).
    std::string_view text;
    Color color = Color::White();
    // Font height in world units.
    float size = 0.6f;
    // How far it rises over its life, world units.
    float rise = 1.5f;
    float seconds = 1.2f;
    // Seconds before it appears.
    float delay = 0.0f;
    // Shown with a dark outline, for texts over busy pictures.
    bool outline = true;
    // Moved sideways as far as needed to stay whole on screen (by an
    // estimate of its width: the bold face's digits are about 0.7 em).
    bool keepOnScreen = true;
};

struct SparkBurstDef {
    Vec3 position{};
    Color color = Color::White();
    int count = 12;
    // Speed range in world units a second.
    float minSpeed = 2.0f;
    float maxSpeed = 5.0f;
    float seconds = 0.5f;
    // Length and width of one spark at birth, world units.
    float length = 0.22f;
    float width = 0.07f;
    // Pull on the sparks, world units a second squared (negative falls).
    float gravity = -9.0f;
    // The spread around `direction` (degrees); 360 scatters all round.
    float arc = 360.0f;
    float direction = 90.0f;
};

struct FlashDef {
    Vec3 position{};
    Color color = Color::White();
    // Diameter at the start and at the end, world units.
    float fromSize = 0.3f;
    float toSize = 1.2f;
    float seconds = 0.3f;
    // Picture drawn (an art library id); kNoTexture uses the layer's glow.
    TextureId texture = kNoTexture;
};

class EffectLayer : public Drawable {
public:
    static constexpr int kTextCapacity = 16;
    static constexpr int kBurstCapacity = 24;
    static constexpr int kFlashCapacity = 24;
    static constexpr int kTextLength = 47;

    EffectLayer();

    void SpawnText(const FloatingTextDef& def);
    void SpawnSparks(const SparkBurstDef& def);
    void SpawnFlash(const FlashDef& def);
    // Forgets every effect.
    void Clear();

    // How many effects of each kind are showing now.
    int liveTexts() const;
    int liveBursts() const;
    int liveFlashes() const;

    void Awake() override;
    void Draw(DrawContext& context) const override;

private:
    struct Text {
        FloatingTextDef def;
        std::array<char, kTextLength + 1> chars{};
        double start = -1.0;
    };
    struct Burst {
        SparkBurstDef def;
        uint32_t seed = 0;
        double start = -1.0;
    };
    struct Flash {
        FlashDef def;
        double start = -1.0;
    };

    bool drawing() const;
    double now() const;
    void DrawTexts(DrawContext& context, double time) const;
    void DrawBursts(DrawContext& context, double time) const;
    void DrawFlashes(DrawContext& context, double time) const;

    std::array<Text, kTextCapacity> texts_{};
    std::array<Burst, kBurstCapacity> bursts_{};
    std::array<Flash, kFlashCapacity> flashes_{};
    int nextText_ = 0;
    int nextBurst_ = 0;
    int nextFlash_ = 0;
    Pcg32 sparks_;
    bool seeded_ = false;
    TextureId glow_ = kNoTexture;
    TextureId dot_ = kNoTexture;
};

}  // namespace eng
