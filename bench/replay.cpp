// Whole matches headless: the real-time factor of a match played by the
// random bot, the engine's frame cost over bare Box2D stepping the same
// bodies (the movers moved the same way), the peak memory of 100 simulated
// matches, and the time to verify a full match's replay.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <box2d/box2d.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Report.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/replay/AimBots.h"
#include "game/replay/MatchSession.h"
#include "game/replay/Simulation.h"
#include "game/replay/VerifyReplay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// This process's processor time: on a machine shared with other work it
// measures what the code costs, where the wall clock also counts the waits.
double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_HeadlessMatch(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    uint64_t seed = 1;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = CpuNow();
        const pegfall::SimulationResult r = pegfall::Simulate({.seed = seed++});
        wallSeconds += Seconds(start);
        cpuSeconds += CpuNow() - cpuStart;
        gameSeconds += static_cast<double>(r.frames) * kFrame;
        benchmark::DoNotOptimize(r.hash);
    }
    bench::Report::Figure("replay_match_realtime_factor", gameSeconds / wallSeconds, "x");
    // The same over the process's own processor time: what the match costs
    // when the machine is shared with other work.
    bench::Report::Figure("replay_match_realtime_factor_cpu", gameSeconds / cpuSeconds, "x");
}
BENCHMARK(BM_HeadlessMatch)->Unit(benchmark::kMillisecond);

// A copy of the engine's Box2D world: every body with its fixtures, poses
// and velocities, and no listener.
std::unique_ptr<b2World> CopyWorld(b2World& from, std::vector<b2Body*>& kinematic, std::vector<b2Body*>& sources) {
    auto world = std::make_unique<b2World>(from.GetGravity());
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.bullet = b->IsBullet();
        def.fixedRotation = b->IsFixedRotation();
        def.gravityScale = b->GetGravityScale();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        b2Body* copy = world->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        if (def.type == b2_kinematicBody) {
            kinematic.push_back(copy);
            sources.push_back(b);
        }
    }
    return world;
}

// A mover's pose as the game has it: its Box2D body's, or while the engine's
// world rests (followers' bodies lagging their paths), its Rigidbody2D's,
// which reads the path without catching the world up.
b2Transform MoverPose(const eng::PhysicsWorld& physics, b2Body& body) {
    const b2Fixture* fixture = body.GetFixtureList();
    const auto* collider =
        fixture ? reinterpret_cast<const eng::Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
                : nullptr;
    const eng::Rigidbody2D* rigidbody = collider ? collider->attachedRigidbody() : nullptr;
    if (!physics.resting() || !rigidbody) return body.GetTransform();
    const eng::Vec2 p = rigidbody->position();
    return b2Transform(b2Vec2(p.x, p.y), b2Rot(rigidbody->rotation() * eng::kDegToRad));
}

// The engine's frames of a match from its first shot on, against the same
// bodies stepped by Box2D alone, the kinematic movers set to the poses the
// engine gave them step by step.
void BM_EngineFrameOverBox2D(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    double engineSeconds = 0.0;
    double bareSeconds = 0.0;
    double totalFrames = 0.0;
    for (auto _ : state) {
        pegfall::MatchSessionDef def;
        def.seed = 1;
        def.cosmeticSeed = 1;
        pegfall::MatchSession session(def);
        session.Start(pegfall::MakeRandomBot(1));
        // On to the first shot in flight.
        for (int i = 0; i < 600 && !session.Ended(); ++i) {
            session.Frame(kFrame);
            const eng::Scene* scene = session.GameScene();
            const auto* cannon = scene ? scene->FindObjectOfType<pegfall::CannonControllerMobile>() : nullptr;
            if (cannon && !cannon->canShoot) break;
        }
        eng::PhysicsWorld* physics = session.GameScene()->FindSystem<eng::PhysicsWorld>();
        std::vector<b2Body*> kinematic;
        std::vector<b2Body*> sources;
        std::unique_ptr<b2World> bare = CopyWorld(physics->box2d(), kinematic, sources);
        const int iterationsV = physics->settings().velocityIterations;
        const int iterationsP = physics->settings().positionIterations;

        // The engine's frames, noting the movers' poses after each.
        constexpr int kFrames = 600;
        std::vector<b2Transform> poses;
        poses.reserve(kFrames * sources.size());
        int frames = 0;
        const double engineStart = CpuNow();
        for (; frames < kFrames && !session.Ended(); ++frames) {
            session.Frame(kFrame);
            for (b2Body* b : sources) poses.push_back(MoverPose(*physics, *b));
        }
        engineSeconds += CpuNow() - engineStart;
        // The same steps, bare.
        const double bareStart = CpuNow();
        size_t k = 0;
        for (int f = 0; f < frames; ++f) {
            for (b2Body* b : kinematic) {
                b->SetTransform(poses[k].p, poses[k].q.GetAngle());
                ++k;
            }
            bare->Step(kFrame, iterationsV, iterationsP);
        }
        bareSeconds += CpuNow() - bareStart;
        state.counters["frames"] = frames;
        totalFrames += frames;
    }
    bench::Report::Figure("replay_engine_frame_over_box2d", engineSeconds / bareSeconds, "ratio");
    bench::Report::Figure("replay_engine_frame_cost_cpu", engineSeconds / totalFrames * 1e6, "us");
    bench::Report::Figure("replay_box2d_step_cost_cpu", bareSeconds / totalFrames * 1e6, "us");
}
BENCHMARK(BM_EngineFrameOverBox2D)->Unit(benchmark::kMillisecond)->Iterations(20);

// 100 matches in a child process of their own, so its peak resident size
// is theirs alone (with what the fork shared at its start).
void BM_SimulatePeakMemory(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            for (uint64_t seed = 1; seed <= 100; ++seed) benchmark::DoNotOptimize(pegfall::Simulate({.seed = seed}).hash);
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        peakKb = usage.ru_maxrss;
    }
    bench::Report::Figure("replay_simulate_100_matches_peak_memory", static_cast<double>(peakKb) / 1024.0, "MB");
}
BENCHMARK(BM_SimulatePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VerifyFullMatch(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const pegfall::SimulationResult played = pegfall::Simulate({.seed = 1});
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = CpuNow();
        const pegfall::VerifyResult result = pegfall::VerifyReplay(played.replay);
        seconds += Seconds(start);
        cpuSeconds += CpuNow() - cpuStart;
        if (!result.ok) state.SkipWithError("the replay did not verify");
    }
    const double runs = static_cast<double>(state.iterations());
    bench::Report::Figure("replay_verify_full_match", seconds / runs * 1e3, "ms");
    bench::Report::Figure("replay_verify_full_match_cpu", cpuSeconds / runs * 1e3, "ms");
}
BENCHMARK(BM_VerifyFullMatch)->Unit(benchmark::kMillisecond);

}  // namespace
