#pragma once
// One shot. The cannon makes the ball from its template and sets its launch
// velocity; from then on it moves under physics alone. The ball counts the
// pegs it touches, scores the shot when it leaves play uncaught (a bucket
// scores a catch), rescues itself when it gets stuck, and on leaving play
// starts the peg registry's clearing sequence and takes one ball off the
// match's count.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody2D.h"

namespace pegfall {

class Peg;

// The tag every ball carries; pegs and the hoop recognise a ball by it.
inline constexpr const char* kBallTag = "Ball";

class Ball : public eng::Component {
public:
    // Authored settings.
    // The ball leaves play when its world y drops below this.
    float destroyBelowY = -15.0f;
    int32_t pointsPerPeg = 10;
    // Bounciness of the physics material made at start.
    float bounciness = 0.5f;
    // Below this speed (world units per second) the ball counts as stationary.
    float stuckVelocityThreshold = 0.1f;
    // No stuck test before the ball has been in play this long.
    float stuckCheckDelay = 2.0f;
    // Stationary time after which the ball is stuck.
    float stuckDuration = 0.5f;

    // Run-time state.
    eng::Ref<eng::Rigidbody2D> rb;
    float timeStationary = 0.0f;
    float timeSinceLaunched = 0.0f;
    // Pegs in contact right now (a set: each peg at most once).
    // Storage recycled like the ball's own (a new ball every shot).
    using PegList = std::vector<eng::Ref<Peg>, eng::object_pool::Allocator<eng::Ref<Peg>>>;
    PegList touchingPegs;
    int32_t pegsHitCount = 0;
    // The pegs this ball counted (a set; pegsHitCount is its size).
    PegList hitPegsThisTurn;
    bool collectedInBucket = false;

    // Takes the ball out of play; a catch passes its bucket's multiplier,
    // every other exit 1.
    void DestroyBall(int32_t multiplier);
    void ForceDestroy() { DestroyBall(1); }
    int32_t GetPegsHitCount() const { return pegsHitCount; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const eng::Collision2D& collision) override;
    void OnCollisionExit2D(const eng::Collision2D& collision) override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;

private:
    void CheckStuck();
    void RescueStuck(float speed);
    void ScoreMiss();
    // Whether this ball has left play (DestroyBall ran).
    bool leaving_ = false;
};

}  // namespace pegfall
