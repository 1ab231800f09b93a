// A board of moving and rotating elements: six sliders (two of each moving
// style) and four rings (two continuous, one ping-pong, one interval)
// carrying 64 pegs between them, plus 60 still pegs, run through whole engine frames
// (each element's path driving its kinematic body, the Box2D step). Each
// element carries its pegs on a kinematic body of its own, as the game's
// board builder gives it. The
// same board with every element frozen shows what the motion costs. Also the
// allocations of a steady frame (counted by a replaced operator new) and the
// cost of building a style movement.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "CountAllocations.h"
#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameScripts/MovingElement.h"
#include "game/GameScripts/RotatingElement.h"

namespace {

using Clock = std::chrono::steady_clock;
using pegfall::MovingElement;
using pegfall::RotatingElement;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPegRadius = 0.2f;

struct MoverBoard {
    eng::Engine engine;
    std::vector<MovingElement*> movers;
    std::vector<RotatingElement*> rotors;

    explicit MoverBoard(bool moving) {
        eng::Log::SetStderrEnabled(false);
        engine.scenes.Register("Bench", 0, [this, moving](eng::Scene& scene) { Build(scene, moving); });
        engine.scenes.LoadSceneNow("Bench");
        // Start every element and let the physics world take in every collider.
        engine.RunFrames(30, kFrame);
    }

    static void Peg(eng::Scene& scene, eng::Transform* parent, eng::Vec2 at) {
        eng::GameObject* peg = scene.CreateGameObject("Peg", parent);
        peg->transform.SetLocalPosition(eng::Vec3(at, 0.0f));
        peg->AddComponent<eng::CircleCollider2D>()->SetRadius(kPegRadius);
    }

    void Build(eng::Scene& scene, bool moving) {
        eng::GameObject* board = scene.CreateGameObject("Board");
        for (int i = 0; i < 60; ++i) {
            const eng::Vec2 at{-2.5f + 0.5f * static_cast<float>(i % 11), -5.0f + 0.6f * static_cast<float>(i / 11)};
            Peg(scene, &board->transform, at);
        }
        const MovingElement::MovementStyle moveStyles[] = {MovingElement::MovementStyle::PingPong,
                                                           MovingElement::MovementStyle::Loop,
                                                           MovingElement::MovementStyle::Interval};
        for (int i = 0; i < 6; ++i) {
            eng::GameObject* o = scene.CreateGameObject("Slider", &board->transform);
            o->AddComponent<eng::Rigidbody2D>()->SetBodyType(eng::RigidbodyType2D::Kinematic);
            o->transform.SetLocalPosition({0.0f, 1.0f + 0.8f * static_cast<float>(i), 0.0f});
            auto* mover = o->AddComponent<MovingElement>();
            mover->moveOnStart = moving;
            mover->movementStyle = moveStyles[i % 3];
            mover->minPosition = -1.0f;
            mover->maxPosition = 1.0f;
            mover->movementAxis =
                i == 5 ? MovingElement::MovementAxis::Vertical : MovingElement::MovementAxis::Horizontal;
            for (int k = 0; k < 6; ++k) Peg(scene, &o->transform, {-1.25f + 0.5f * static_cast<float>(k), 0.0f});
            movers.push_back(mover);
        }
        const RotatingElement::RotationStyle turnStyles[] = {RotatingElement::RotationStyle::Continuous,
                                                             RotatingElement::RotationStyle::PingPong,
                                                             RotatingElement::RotationStyle::Interval,
                                                             RotatingElement::RotationStyle::Continuous};
        for (int i = 0; i < 4; ++i) {
            eng::GameObject* o = scene.CreateGameObject("Ring", &board->transform);
            o->AddComponent<eng::Rigidbody2D>()->SetBodyType(eng::RigidbodyType2D::Kinematic);
            o->transform.SetLocalPosition(
                {-1.5f + 3.0f * static_cast<float>(i % 2), -1.0f - 2.0f * static_cast<float>(i / 2), 0.0f});
            auto* rotor = o->AddComponent<RotatingElement>();
            rotor->rotateOnStart = moving;
            rotor->rotationStyle = turnStyles[i];
            for (int k = 0; k < 7; ++k) {
                const float a = 2.0f * eng::kPi * static_cast<float>(k) / 7.0f;
                Peg(scene, &o->transform, {0.8f * std::cos(a), 0.8f * std::sin(a)});
            }
            rotors.push_back(rotor);
        }
    }
};

void Frames(benchmark::State& state, bool moving, const char* figure) {
    MoverBoard board(moving);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        board.engine.Frame(kFrame);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    bench::Report::Figure(figure, seconds * 1e6 / static_cast<double>(state.iterations()), "us/frame");
}

void BM_MovingBoardFrame(benchmark::State& state) { Frames(state, true, "movers_board_frame_moving"); }
BENCHMARK(BM_MovingBoardFrame);

void BM_StillBoardFrame(benchmark::State& state) { Frames(state, false, "movers_board_frame_still"); }
BENCHMARK(BM_StillBoardFrame);

void BM_SteadyFrameAllocations(benchmark::State& state) {
    MoverBoard board(true);
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        board.engine.Frame(kFrame);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    bench::Report::Figure("movers_steady_frame_allocations",
                          static_cast<double>(allocations) / static_cast<double>(frames), "allocs/frame");
}
BENCHMARK(BM_SteadyFrameAllocations);

// Restarting a style movement or rotation (stop, build, log) and playing one frame.
void BM_RestartStyles(benchmark::State& state) {
    MoverBoard board(true);
    long long allocations = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        const auto start = Clock::now();
        for (MovingElement* m : board.movers) m->StartMovement();
        for (RotatingElement* r : board.rotors) r->StartRotation();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += bench::AllocationCount() - before;
        board.engine.Frame(kFrame);
    }
    const double starts = static_cast<double>(state.iterations()) * 10.0;
    bench::Report::Figure("movers_style_start", seconds * 1e6 / starts, "us");
    bench::Report::Figure("movers_style_start_allocations", static_cast<double>(allocations) / starts, "allocs/start");
}
BENCHMARK(BM_RestartStyles);

}  // namespace
