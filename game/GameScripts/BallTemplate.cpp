#include "game/GameScripts/BallTemplate.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/Ball.h"

namespace pegfall {

namespace {

// Drawn above the pegs and the board.
constexpr int kBallSortingOrder = 20;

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
    auto* sprite = ball.AddComponent<eng::SpriteRenderer>();
    sprite->SetSprite(ball.scene().engine().Service<eng::Renderer>().art(), eng::art::kBall,
                      eng::Vec2{2.0f * kBallRadius, 2.0f * kBallRadius});
    sprite->sortingOrder = kBallSortingOrder;
    ball.AddComponent<Ball>();
}

}  // namespace

eng::Template BallTemplate() { return BuildBall; }

}  // namespace pegfall
