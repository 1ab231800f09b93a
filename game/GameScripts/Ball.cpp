#include "game/GameScripts/Ball.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "game/GameScripts/AudioManager.h"
#include "game/GameScripts/BallTemplate.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/MatchFeedback.h"
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/PegManager.h"

namespace pegfall {

namespace {

bool Holds(const Ball::PegList& pegs, const Peg* peg) {
    return std::find(pegs.begin(), pegs.end(), peg) != pegs.end();
}

Peg* PegOf(const eng::Collision2D& collision) {
    return collision.gameObject ? collision.gameObject->GetComponent<Peg>() : nullptr;
}

}  // namespace

void Ball::Start() {
    rb = gameObject().GetComponent<eng::Rigidbody2D>();
    if (!gameObject().CompareTag(kBallTag)) {
        gameObject().tag = kBallTag;
        eng::Log::Warning("Ball tag was not set. Setting it now.");
    }
    if (!rb) return;
    if (auto* circle = gameObject().GetComponent<eng::CircleCollider2D>())
        circle->SetMaterial(eng::PhysicsMaterial2D{bounciness, 0.1f});
}

void Ball::Update() {
    if (leaving_) return;
    timeSinceLaunched += engine().time.deltaTime;
    if (transform().position().y < destroyBelowY) {
        DestroyBall(1);
        return;
    }
    CheckStuck();
}

void Ball::CheckStuck() {
    if (timeSinceLaunched < stuckCheckDelay || !rb) return;
    const float speed = rb->velocity().Length();
    if (speed >= stuckVelocityThreshold) {
        timeStationary = 0.0f;
        return;
    }
    timeStationary += engine().time.deltaTime;
    if (timeStationary >= stuckDuration) RescueStuck(speed);
}

void Ball::OnCollisionEnter2D(const eng::Collision2D& collision) {
    Peg* peg = PegOf(collision);
    if (!peg) return;
    if (!Holds(touchingPegs, peg)) touchingPegs.emplace_back(peg);
    // Each peg counts once per ball, and pegs lit by an earlier ball not at all.
    if (Holds(hitPegsThisTurn, peg) || peg->isHit) return;
    hitPegsThisTurn.emplace_back(peg);
    ++pegsHitCount;
    if (GameManager* match = GameManager::Instance(engine())) match->OnPegHit();
    if (AudioManager* audio = AudioManager::Instance(engine())) audio->PlayPegHitSound();
}

void Ball::OnCollisionExit2D(const eng::Collision2D& collision) {
    Peg* peg = PegOf(collision);
    if (!peg) return;
    auto found = std::find(touchingPegs.begin(), touchingPegs.end(), peg);
    if (found != touchingPegs.end()) touchingPegs.erase(found);
}

void Ball::OnTriggerEnter2D(eng::Collider2D& other) {
    // One catch per ball, even over two buckets; and none once it has left play.
    if (collectedInBucket || leaving_) return;
    // The hoop's trigger area is handled by the hoop itself.
    Bucket* bucket = other.gameObject().GetComponent<Bucket>();
    if (!bucket) return;
    collectedInBucket = true;
    // Read before the catch: the bucket may reshuffle the multipliers.
    const int32_t multiplier = bucket->multiplier;
    bucket->OnBallCollected(pegsHitCount, pointsPerPeg);
    if (auto* circle = gameObject().GetComponent<eng::CircleCollider2D>()) circle->SetEnabled(false);
    AudioManager* audio = AudioManager::Instance(engine());
    if (audio && audio->bucketCollectSound) audio->bucketCollectSound->Play();
    DestroyBall(multiplier);
}

void Ball::DestroyBall(int32_t multiplier) {
    // A ball leaves play once: a second exit in the same frame (a catch right
    // after the drop, say) would score and cost a ball twice.
    if (leaving_) return;
    leaving_ = true;
    if (multiplier == 1 && !collectedInBucket) ScoreMiss();
    GameManager* match = GameManager::Instance(engine());
    // The match found the scene's registry at its start: no search per ball.
    eng::Ref<PegManager> registry = match ? match->pegManager : eng::Ref<PegManager>();
    if (PegManager* pegs = scene().FindObjectOfType(registry)) pegs->OnBallDestroyed();
    AudioManager* audio = AudioManager::Instance(engine());
    if (audio && pegsHitCount > 0 && audio->pegDestroySound) audio->pegDestroySound->Play();
    if (match) match->UseBall();
    scene().Destroy(&gameObject());
}

void Ball::ScoreMiss() {
    GameManager* match = GameManager::Instance(engine());
    if (!match || pegsHitCount <= 0) return;
    const int32_t points = pegsHitCount * pointsPerPeg;
    match->AddScore(points);
    if (MatchFeedback* feedback = MatchFeedback::Find(scene())) {
        const eng::Vec3 at = transform().position();
        feedback->BallMissed(at, pegsHitCount, pointsPerPeg);
    }
    eng::Log::Info("Ball missed bucket. Score: {0} pegs × {1} × {2} = {3}", pegsHitCount, pointsPerPeg, 1, points);
}

void Ball::RescueStuck(float speed) {
    eng::Log::Info("Ball detected as stuck! Velocity: {0}, Touching {1} pegs", speed,
                   static_cast<int>(touchingPegs.size()));
    if (touchingPegs.empty()) {
        eng::Log::Info("Ball stuck without touching pegs - destroying ball");
        DestroyBall(1);
        return;
    }
    std::vector<Peg*> lit;
    for (const eng::Ref<Peg>& peg : touchingPegs)
        if (peg && peg->isHit) lit.push_back(peg.Get());
    if (lit.empty()) {
        eng::Log::Info("Ball stuck on unhit pegs - destroying ball");
        DestroyBall(1);
        return;
    }
    eng::Log::Info("Destroying {0} stuck pegs to free the ball", static_cast<int>(lit.size()));
    // No animation and no word to the registry: it drops destroyed pegs later.
    // Their colliders leave the world at once, so this frame's physics step
    // already pushes the ball down instead of bouncing it off pegs on their way out.
    for (Peg* peg : lit) {
        for (eng::Collider2D* collider : peg->gameObject().GetComponents<eng::Collider2D>()) collider->SetEnabled(false);
        scene().Destroy(&peg->gameObject());
    }
    touchingPegs.clear();
    if (rb) rb->AddImpulse(eng::Vec2{0.0f, -2.0f});
    timeStationary = 0.0f;
}

}  // namespace pegfall
