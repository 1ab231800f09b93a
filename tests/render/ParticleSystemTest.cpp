#include <gtest/gtest.h>

#include <vector>

#include "RenderFixture.h"
#include "engine/render/ParticleSystem.h"

using namespace eng;
using testing_support::kFrame;

namespace {

class ParticleSystemTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        AddCamera();
    }

    // An effect built as a template would build it: settings first, then Awake.
    ParticleSystem* Spawn(bool playOnAwake, int count = 12, float lifetime = 0.5f, Vec3 at = {}) {
        GameObject* object = scene().Instantiate(
            [&](GameObject& o) {
                auto* effect = o.AddComponent<ParticleSystem>();
                effect->playOnAwake = playOnAwake;
                effect->bursts = {{0.0f, count}};
                effect->startLifetime = {lifetime, lifetime};
                effect->duration = 0.2f;
            },
            at);
        return object->GetComponent<ParticleSystem>();
    }
};

TEST_F(ParticleSystemTest, ABurstLivesItsLifetimeOnGameTimeAndThenTheEffectStops) {
    ParticleSystem* effect = Spawn(true, 12, 0.5f);
    // Released at once, so the spawning frame already shows them.
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 12);
    t.Seconds(0.3f);
    // The 0.2 s cycle is over: no more emission, the particles still fly.
    EXPECT_FALSE(effect->isEmitting());
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 12);
    t.Seconds(0.25f);
    EXPECT_EQ(effect->particleCount(), 0);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_FALSE(effect->IsAlive());
}

TEST_F(ParticleSystemTest, StoppedAtCreationItWaitsForPlayAndTakesTheColourSetBeforeIt) {
    ParticleSystem* effect = Spawn(false);
    t.Frames(5);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 0);
    effect->startColor = Color(0.2f, 1.0f, 0.2f, 1.0f);
    effect->Play();
    ASSERT_EQ(effect->particleCount(), 12);
    for (const auto& p : effect->particles()) EXPECT_EQ(p.color, Color(0.2f, 1.0f, 0.2f, 1.0f));
    // A later colour is for later particles only.
    effect->startColor = Color::Red();
    EXPECT_EQ(effect->particles()[0].color.r, 0.2f);
    // Play while playing changes nothing.
    effect->Play();
    EXPECT_EQ(effect->particleCount(), 12);
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveOutUnlessCleared) {
    ParticleSystem* effect = Spawn(true, 8, 1.0f);
    effect->loop = true;
    t.Frames(2);
    effect->Stop();
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 8);
    EXPECT_TRUE(effect->IsAlive());
    t.Seconds(0.5f);
    EXPECT_EQ(effect->particleCount(), 8);
    effect->Play();
    EXPECT_EQ(effect->particleCount(), 16);
    effect->Stop(true);
    EXPECT_EQ(effect->particleCount(), 0);
    EXPECT_FALSE(effect->IsAlive());
}

TEST_F(ParticleSystemTest, LoopingCyclesBurstAgainAndTheCapHolds) {
    ParticleSystem* effect = Spawn(false, 10, 5.0f);
    effect->loop = true;
    effect->maxParticles = 25;
    effect->Play();
    // Three cycle starts in 0.45 s (0, 0.2, 0.4), even from one long step.
    effect->Simulate(0.45f);
    EXPECT_EQ(effect->particleCount(), 25);
    EXPECT_TRUE(effect->isEmitting());
}

TEST_F(ParticleSystemTest, ParticlesFallUnderTheirGravity) {
    ParticleSystem* effect = Spawn(false, 1, 5.0f, {2.0f, 3.0f, 0.0f});
    effect->startSpeed = {0.0f, 0.0f};
    effect->gravity = {0.0f, -10.0f};
    effect->Play();
    for (int i = 0; i < 10; ++i) effect->Simulate(0.1f);
    const auto& p = effect->particles().at(0);
    EXPECT_NEAR(p.position.x, 2.0f, 1e-5f);
    // Semi-implicit Euler over 10 steps of 0.1 s: -10 × 0.01 × (1 + ... + 10).
    EXPECT_NEAR(p.position.y, 3.0f - 5.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, SameCosmeticSeedSameParticlesAndOneSeedingPerPlay) {
    auto run = [&](uint64_t seed, int count) {
        t.engine.random.Seed(seed);
        ParticleSystem* effect = Spawn(true, count, 1.0f);
        t.Frames(10);
        std::vector<Vec2> positions;
        for (const auto& p : effect->particles()) positions.push_back(p.position);
        const float next = t.engine.random.Value();
        scene().Destroy(&effect->gameObject());
        t.Frames(1);
        return std::make_pair(positions, next);
    };
    const auto a = run(7, 12);
    const auto b = run(7, 12);
    EXPECT_EQ(a.first, b.first);
    EXPECT_NE(a.first, run(8, 12).first);
    // The rest of the cosmetic stream does not depend on how many particles flew.
    EXPECT_EQ(run(7, 40).second, a.second);
}

TEST_F(ParticleSystemTest, DrawnParticlesFadeAndShrinkOverTheirLife) {
    SetScreen(540, 960);
    ParticleSystem* effect = Spawn(true, 1, 1.0f);
    effect->startSize = {0.5f, 0.5f};
    effect->startSpeed = {0.0f, 0.0f};
    effect->endSizeScale = 0.0f;
    effect->endAlpha = 0.0f;
    effect->Stop(true);
    effect->Play();
    effect->Simulate(0.5f);
    renderer().BuildDrawList();
    ASSERT_EQ(renderer().drawList().quads().size(), 1u);
    const QuadCommand& quad = renderer().drawList().quads()[0];
    EXPECT_NEAR(quad.size.x, 0.25f * 96.0f, 1e-2f);
    EXPECT_NEAR(quad.color.a, 0.5f, 1e-3f);
    EXPECT_EQ(quad.texture, renderer().art().Find(art::kSoftDot));
}

// What an effect shows at one frame, compared to the bit.
struct EffectState {
    std::vector<ParticleSystem::Particle> particles;
    bool playing = false;
    bool emitting = false;
    float time = 0.0f;
    bool operator==(const EffectState& o) const {
        if (particles.size() != o.particles.size() || playing != o.playing || emitting != o.emitting || time != o.time)
            return false;
        for (size_t i = 0; i < particles.size(); ++i) {
            const auto& a = particles[i];
            const auto& b = o.particles[i];
            if (a.position != b.position || a.velocity != b.velocity || a.age != b.age || a.lifetime != b.lifetime ||
                a.size != b.size || a.depth != b.depth || a.color != b.color)
                return false;
        }
        return true;
    }
};

// Steps an effect left unread play later with the same arithmetic: what is
// read after any stretch of unread frames, and when the effect stops, is
// what an effect read on every frame shows.
TEST_F(ParticleSystemTest, UnreadFramesPlayLaterToTheBit) {
    struct Case {
        const char* name;
        float drag;
        // A second burst later in the cycle, so two ages fly together.
        bool secondBurst;
        // Gravity set anew at this frame (-1: never).
        int gravityChangeAt;
        // More bursts than the ages followed: stepped at once throughout.
        bool manyBursts;
    };
    const Case cases[] = {
        {"one burst", 0.0f, false, -1, false},
        {"with drag", 0.8f, false, -1, false},
        {"two ages", 0.0f, true, -1, false},
        {"gravity changed in flight", 0.3f, false, 9, false},
        {"many ages", 0.0f, false, -1, true},
    };
    // Uneven frame times, so a wrong order or sum would show.
    const float frameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 144.0f, 0.021f};
    constexpr int kFramesRun = 110;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // readEvery 1 reads the effect on every frame (each step played at
        // once); larger values leave stretches of frames unread.
        auto run = [&](int readEvery) {
            t.engine.random.Seed(11);
            ParticleSystem* effect = Spawn(false, 9, 0.0f);
            effect->startLifetime = {0.2f, 0.9f};
            effect->duration = 0.5f;
            effect->drag = c.drag;
            if (c.secondBurst) effect->bursts = {{0.0f, 9}, {0.25f, 5}};
            if (c.manyBursts) effect->bursts = {{0.0f, 3}, {0.05f, 3}, {0.1f, 3}, {0.15f, 3}, {0.2f, 3}};
            effect->Play();
            // Read at once, the burst is made before the settings change;
            // unread, it must be made later as they were at its emission.
            if (readEvery == 1) {
                EXPECT_EQ(effect->particleCount(), c.manyBursts ? 3 : 9);
            }
            effect->startSpeed = {6.0f, 6.0f};
            effect->startColor = Color::Red();
            std::vector<EffectState> seen;
            for (int frame = 0; frame < kFramesRun; ++frame) {
                if (frame == c.gravityChangeAt) effect->gravity = {1.5f, -9.0f};
                t.Frames(1, frameTimes[frame % 4]);
                if (frame % readEvery != readEvery - 1) continue;
                EffectState state;
                state.particles.assign(effect->particles().begin(), effect->particles().end());
                state.playing = effect->isPlaying();
                state.emitting = effect->isEmitting();
                state.time = effect->time();
                seen.push_back(state);
            }
            scene().Destroy(&effect->gameObject());
            t.Frames(1);
            return seen;
        };
        const std::vector<EffectState> everyFrame = run(1);
        ASSERT_FALSE(everyFrame.front().particles.empty());
        ASSERT_FALSE(everyFrame.back().playing);
        for (int readEvery : {5, 13, 70}) {
            SCOPED_TRACE(readEvery);
            const std::vector<EffectState> sparse = run(readEvery);
            const size_t every = static_cast<size_t>(readEvery);
            for (size_t i = 0; i < sparse.size(); ++i)
                EXPECT_TRUE(sparse[i] == everyFrame[i * every + every - 1]) << "frame " << i * every + every - 1;
        }
    }
}

// An effect nobody reads ends on the frame its last particle dies and
// leaves the update pass, as one stepped on every frame does.
TEST_F(ParticleSystemTest, AnUnreadEffectEndsWhenItsLastParticleDies) {
    ParticleSystem* effect = Spawn(true, 6, 0.3f);
    effect->duration = 0.1f;
    // 0.3 s of life at 1/60 s frames: the sum of the ages reaches it on the
    // 18th or 19th frame; let 17 pass unread.
    t.Frames(17);
    EXPECT_EQ(effect->particleCount(), 6);
    t.Frames(4);
    // Asked before anything reads the particles.
    EXPECT_FALSE(effect->updating());
    EXPECT_EQ(effect->particleCount(), 0);
    EXPECT_FALSE(effect->isPlaying());
}

}  // namespace
