#pragma once
// A real game-scene slice for the peg, registry, ball and sound tests: the
// peg registry, the sound manager with the synthesized clips and the peg-hit
// pulse, a real cannon that fires the real ball template, and pegs from the
// peg template, all in a real Box2D world.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/haptics/HapticClip.h"
#include "engine/haptics/HapticSource.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameScripts/AudioManager.h"
#include "game/GameScripts/Ball.h"
#include "game/GameScripts/BallTemplate.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/PegManager.h"
#include "game/GameScripts/PegTemplate.h"
#include "support/TestScene.h"

namespace pegs_test {

using namespace pegfall;
using testing_support::kFrame;

class PegsFixture : public ::testing::Test {
protected:
    // Loads the scene: registry, sound manager and cannon, then `extra`.
    void Build(const std::function<void(eng::Scene&)>& extra = {}) {
        t.Load([this, extra](eng::Scene& scene) {
            registry = scene.CreateGameObject("PegManager")->AddComponent<PegManager>();
            registry->destructionParticleTemplate = PegBurstTemplate();
            BuildAudio(scene);
            eng::GameObject* cannonObject = scene.CreateGameObject("Cannon");
            cannonObject->transform.SetPosition({0.0f, 6.0f, 0.0f});
            cannon = cannonObject->AddComponent<CannonControllerMobile>();
            cannon->ballTemplate = BallTemplate();
            if (extra) extra(scene);
        });
    }

    void BuildAudio(eng::Scene& scene) {
        const eng::SynthClipSet& clips = eng::SynthClips::Shared();
        eng::GameObject* object = scene.CreateGameObject("AudioManager");
        audio = object->AddComponent<AudioManager>();
        audio->pegHitSounds = clips.pegHits;
        audio->shootSound = Source(*object, clips.shot);
        audio->bucketCollectSound = Source(*object, clips.bucketCatch);
        audio->pegDestroySound = Source(*object, clips.pegPop);
        eng::HapticSource* pulse = object->AddComponent<eng::HapticSource>();
        pulse->clip = eng::HapticClipSet::Standard().pegTap;
        audio->PegHaptic = pulse;
    }

    static eng::AudioSource* Source(eng::GameObject& object, eng::AudioClipPtr clip) {
        eng::AudioSource* source = object.AddComponent<eng::AudioSource>();
        source->playOnAwake = false;
        source->clip = std::move(clip);
        return source;
    }

    // The match object, with its authored ten balls.
    GameManager* AddMatch(eng::Scene& scene) {
        match = scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
        return match;
    }

    Peg* AddPeg(eng::Vec2 position, bool special = false) {
        eng::GameObject* object = t.scene().Instantiate(PegTemplate(special), {position.x, position.y, 0.0f});
        return object->GetComponent<Peg>();
    }

    // A ball of the real template at `position`, launched with `velocity`.
    Ball* AddBall(eng::Vec2 position, eng::Vec2 velocity = {}) {
        eng::GameObject* object = t.scene().Instantiate(BallTemplate(), {position.x, position.y, 0.0f});
        object->GetComponent<eng::Rigidbody2D>()->SetVelocity(velocity);
        return object->GetComponent<Ball>();
    }

    // Puts the ball just above the peg, falling, and runs frames until it
    // has touched it (at most one second).
    void DropOnto(Ball* ball, Peg* peg) {
        const eng::Vec3 p = peg->transform().position();
        ball->transform().SetPosition({p.x, p.y + kPegRadius + kBallRadius + 0.3f, 0.0f});
        ball->rb->SetVelocity({0.0f, -3.0f});
        eng::Ref<Ball> live = ball;
        eng::Ref<Peg> target = peg;
        t.engine.RunUntil([&] { return !live || !target || Touching(*live, target.Get()); }, 60, kFrame);
    }

    static bool Touching(const Ball& ball, const Peg* peg) {
        for (const eng::Ref<Peg>& p : ball.touchingPegs)
            if (p == peg) return true;
        return false;
    }

    // Runs frames until the cannon is armed again; returns the game time
    // that took, or a negative value when it never happened within `limit` s.
    double SecondsUntilArmed(double limit = 5.0) {
        const double start = t.engine.time.time;
        const bool armed = t.engine.RunUntil([&] { return cannon->canShoot; },
                                             static_cast<int>(limit / kFrame), kFrame);
        return armed ? t.engine.time.time - start : -1.0;
    }

    int Logged(const std::string& text) { return log->Count(text); }

    eng::AudioEngine& audioEngine() { return t.engine.Service<eng::AudioEngine>(); }

    testing_support::TestEngine t;
    eng::ScopedLogCapture log;
    PegManager* registry = nullptr;
    AudioManager* audio = nullptr;
    CannonControllerMobile* cannon = nullptr;
    GameManager* match = nullptr;
};

}  // namespace pegs_test
