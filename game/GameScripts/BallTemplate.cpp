#include "game/GameScripts/BallTemplate.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/art/GameArt.h"
#include "game/GameScripts/Ball.h"

namespace pegfall {

namespace {

// Drawn above the pegs and the board.
constexpr int kBallSortingOrder = 20;
// A warm white ball, and its trail a pale gold.
constexpr eng::Color kBallTint = eng::Color::Hex(0xFFF6E0);
constexpr eng::Color kTrailColor = eng::Color::Hex(0xFFE29A, 0.55f);

void BuildBall(eng::GameObject& ball) {
    ball.name = "Ball";
    ball.tag = kBallTag;
    auto* body = ball.AddComponent<eng::Rigidbody2D>();
    body->SetBodyType(eng::RigidbodyType2D::Dynamic);
    // A fast ball must not tunnel through thin moving obstacles either.
    body->SetBullet(true);
    body->SetMass(1.0f);
    body->SetGravityScale(1.0f);
    auto* collider = ball.AddComponent<eng::CircleCollider2D>();
    collider->SetRadius(kBallRadius);
    art::RegisterGameArt(ball.scene().engine());
    auto* sprite = ball.AddComponent<eng::SpriteRenderer>();
    sprite->SetSprite(ball.scene().engine().Service<eng::Renderer>().art(), art::kBall,
                      eng::Vec2{2.0f * kBallRadius, 2.0f * kBallRadius});
    sprite->color = kBallTint;
    sprite->gloss = ball.scene().engine().Service<eng::Renderer>().art().Find(eng::art::kSphereGloss);
    sprite->glossColor = eng::Color::White().WithAlpha(0.8f);
    sprite->sortingOrder = kBallSortingOrder;
    // A fading streak behind the ball, drawn only in runs that draw.
    auto* trail = ball.AddComponent<eng::TrailRenderer>();
    trail->startWidth = 1.6f * kBallRadius;
    trail->endWidth = 0.0f;
    trail->startColor = kTrailColor;
    trail->endColor = kTrailColor.WithAlpha(0.0f);
    trail->seconds = 0.3f;
    trail->sortingOrder = kBallSortingOrder - 1;
    ball.AddComponent<Ball>();
}

}  // namespace

eng::Template BallTemplate() { return BuildBall; }

}  // namespace pegfall
