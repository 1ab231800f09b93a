#pragma once
// The menu's living board: a few rows of pegs behind the title, and a ball
// that drops through them now and then, lighting each peg it bounces off,
// then falls away; after a short pause the next one drops from somewhere
// else. A small bounce of its own (no physics world: the menu has no match),
// stepped only in runs that draw, drawn as a graphic of the menu's frame.
//
// Its randomness (where each ball drops) is a generator of its own seeded
// from the engine's cosmetic seed, so it never shifts a game draw.

#include <array>

#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"

namespace pegfall {

class MenuIdleBoard : public eng::Graphic {
public:
    static constexpr int kPegCount = 17;

    // Authored settings, in canvas units of the frame (y up, from its centre).
    float pegRadius = 22.0f;
    float ballRadius = 20.0f;
    float gravity = 2400.0f;
    float bounce = 0.55f;
    // Seconds between one ball leaving and the next dropping.
    float pause = 0.6f;
    eng::Color pegColor = eng::Color::Hex(0x4895EF);
    eng::Color litColor = eng::Color::Hex(0xFF9F1C);

    MenuIdleBoard();

    void Awake() override;
    void Update() override;
    void Draw(const eng::UiDrawContext& context) const override;

    // Where the ball is now (frame units), for tests and the next engineer.
    eng::Vec2 ballPosition() const { return ball_; }
    int litPegs() const;

private:
    void Drop();
    void Step(float dt);

    std::array<eng::Vec2, kPegCount> pegs_{};
    std::array<double, kPegCount> litAt_{};
    eng::Vec2 ball_{};
    eng::Vec2 velocity_{};
    double waitUntil_ = 0.0;
    bool falling_ = false;
    eng::Pcg32 random_;
    eng::TextureId pegArt_ = eng::kNoTexture;
    eng::TextureId ballArt_ = eng::kNoTexture;
    eng::TextureId glowArt_ = eng::kNoTexture;
};

}  // namespace pegfall
