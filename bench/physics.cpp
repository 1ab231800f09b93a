// The physics bridge against bare Box2D, stepping the same board side by
// side: 110 fixed pegs, two walls, five bucket triggers, a sliding element
// carrying 8 pegs, a turning element carrying 4 bars, a sweeping hoop
// trigger and 1 or 4 fast balls that fall through the pegs and start again at the
// top (or when they come to rest). The bridge's step is PhysicsWorld::FixedStep (Transform mirroring,
// the Box2D step, pose write-back, message dispatch to components); the bare
// world is driven by hand with the same motions and a listener that only
// counts contacts, which is the least any game needs.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both boards advance by this same amount. The animated elements take a step number, not a time,
// so two boards that have made equal numbers of steps hold them at the same poses.
constexpr float kStep = 1.0f / 60.0f;
constexpr int kPegRows = 10;
constexpr int kPegColumns = 11;
constexpr float kBallRadius = 0.1f;
constexpr float kPegRadius = 0.08f;

// Odd rows shift right by half the 0.5 spacing, which staggers the pegs: row 0 column 0 lies at
// (-2.75, 4.0), row 1 column 0 at (-2.5, 3.25).
eng::Vec2 PegAt(int row, int column) {
    const float shift = (row % 2) ? 0.25f : 0.0f;
    return {-2.75f + 0.5f * static_cast<float>(column) + shift, 4.0f - 0.75f * static_cast<float>(row)};
}
// The extra 0.07 keeps a ball's x off the peg columns: ball 0 starts at -1.43, while the nearest
// column of the odd rows is at -1.5.
eng::Vec2 BallStart(int i) { return {-1.5f + 1.0f * static_cast<float>(i) + 0.07f, 6.0f}; }
// Even balls go down and to the left, odd ones down and to the right.
eng::Vec2 BallLaunch(int i) { return {(i % 2 ? 1.0f : -1.0f) * 1.5f, -12.0f}; }

// The animated elements, as a function of the step number.
eng::Vec2 SliderPosition(long step) { return {2.0f * std::sin(0.02f * static_cast<float>(step)), -3.5f}; }
// At 1.5 degrees a step a full turn takes 240 steps; the remainder keeps the angle below 360, so
// step 250 gives 15, not 375.
float SpinnerDegrees(long step) { return std::fmod(1.5f * static_cast<float>(step), 360.0f); }
eng::Vec2 HoopPosition(long step) { return {2.5f * std::sin(0.013f * static_cast<float>(step)), 5.0f}; }
eng::Vec2 SliderPeg(int i) { return {-1.4f + 0.4f * static_cast<float>(i), 0.0f}; }
// Offsets from the spinner's centre, a quarter turn apart on a radius of 0.8: bar 1 is at about
// (0, 0.8). Both boards also turn bar i by 90 * i degrees, so its 0.6 length points along the
// radius.
eng::Vec2 SpinnerBar(int i) {
    const float a = eng::kPi * 0.5f * static_cast<float>(i);
    return {0.8f * std::cos(a), 0.8f * std::sin(a)};
}
constexpr eng::Vec2 kSpinnerCentre{0.0f, -1.5f};

// ---------------------------------------------------------------- bridge

class Counter : public eng::Component {
public:
    // One total for all Counter components of every bridge board in the process. Nothing resets
    // it, so a reader has to take the difference between two readings.
    static inline long messages = 0;
    void OnCollisionEnter2D(const eng::Collision2D&) override { ++messages; }
    void OnCollisionExit2D(const eng::Collision2D&) override { ++messages; }
    void OnTriggerEnter2D(eng::Collider2D&) override { ++messages; }
    void OnTriggerExit2D(eng::Collider2D&) override { ++messages; }
};

// Builds the test board out of engine objects and steps it through PhysicsWorld. The constructor
// fills an empty scene once; after that each Step writes the animated Transforms, restarts
// finished balls and then calls FixedStep, so the cost of carrying those poses into Box2D falls
// inside the measured step. Sizes, positions and ball settings have to match BareBoard, or the
// comparison no longer measures the bridge alone.
struct BridgeBoard {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    eng::PhysicsWorld* world = nullptr;
    eng::GameObject* slider = nullptr;
    eng::GameObject* spinner = nullptr;
    eng::GameObject* hoop = nullptr;
    std::vector<eng::GameObject*> balls;
    int ballCount = 0;
    long step = 0;

    explicit BridgeBoard(int ballCount_) : ballCount(ballCount_) {
        using namespace eng;
        Log::SetStderrEnabled(false);
        // The scene's builder is empty because the constructor adds the objects itself, after the
        // load has made the scene active.
        engine.scenes.Register("Bench", 0, [](Scene&) {});
        engine.scenes.LoadSceneNow("Bench");
        scene = engine.activeScene();
        world = &scene->System<PhysicsWorld>();
        auto circle = [&](const char* name, Vec2 at, float radius, Transform* parent) {
            GameObject* o = scene->CreateGameObject(name, parent);
            o->transform.SetLocalPosition(Vec3(at, 0));
            o->AddComponent<CircleCollider2D>()->SetRadius(radius);
            o->AddComponent<Counter>();
            return o;
        };
        auto box = [&](const char* name, Vec2 at, Vec2 size, bool trigger, Transform* parent, float degrees = 0) {
            GameObject* o = scene->CreateGameObject(name, parent);
            o->transform.SetLocalPosition(Vec3(at, 0));
            o->transform.SetLocalEulerAngles({0, 0, degrees});
            auto* c = o->AddComponent<BoxCollider2D>();
            c->SetSize(size);
            c->SetTrigger(trigger);
            o->AddComponent<Counter>();
            return o;
        };
        for (int r = 0; r < kPegRows; ++r)
            for (int c = 0; c < kPegColumns; ++c) circle("peg", PegAt(r, c), kPegRadius, nullptr);
        box("left", {-3.5f, 0}, {0.5f, 20}, false, nullptr);
        box("right", {3.5f, 0}, {0.5f, 20}, false, nullptr);
        for (int i = 0; i < 5; ++i) box("bucket", {-2.4f + 1.2f * static_cast<float>(i), -6}, {1.0f, 0.5f}, true, nullptr);
        // No position is set here: Step places the slider before every FixedStep, the first
        // included. Its pegs are children, so moving this one Transform carries all eight.
        slider = scene->CreateGameObject("slider");
        for (int i = 0; i < 8; ++i) circle("sliderPeg", SliderPeg(i), kPegRadius, &slider->transform);
        spinner = scene->CreateGameObject("spinner");
        spinner->transform.SetLocalPosition(Vec3(kSpinnerCentre, 0));
        for (int i = 0; i < 4; ++i)
            box("bar", SpinnerBar(i), {0.6f, 0.1f}, false, &spinner->transform, 90.0f * static_cast<float>(i));
        hoop = box("hoop", HoopPosition(0), {0.8f, 0.2f}, true, nullptr);
        for (int i = 0; i < ballCount; ++i) {
            GameObject* b = scene->CreateGameObject("ball");
            b->tag = "Ball";
            b->transform.SetLocalPosition(Vec3(BallStart(i), 0));
            auto* rb = b->AddComponent<Rigidbody2D>();
            // A launched ball covers about 0.2 units in a step, its own diameter, so it could skip
            // past thin contacts without continuous collision. BareBoard sets the same flag.
            rb->SetBullet(true);
            rb->SetVelocity(BallLaunch(i));
            auto* c = b->AddComponent<CircleCollider2D>();
            c->SetRadius(kBallRadius);
            // The same two values, 0.5 and 0.1, go to the bare ball's Circle call; change them
            // together.
            c->SetMaterial({0.5f, 0.1f});
            b->AddComponent<Counter>();
            balls.push_back(b);
        }
    }

    void Step() {
        using namespace eng;
        // Counted up before use, so the first step uses the poses of step 1. BareBoard does the
        // same, which keeps the two in phase.
        ++step;
        slider->transform.SetLocalPosition(Vec3(SliderPosition(step), 0));
        spinner->transform.SetLocalEulerAngles({0, 0, SpinnerDegrees(step)});
        hoop->transform.SetLocalPosition(Vec3(HoopPosition(step), 0));
        for (int i = 0; i < ballCount; ++i) {
            Transform& t = balls[static_cast<size_t>(i)]->transform;
            // A ball plays on while it is above -7 and awake. The buckets' lower edge is at -6.25,
            // so a falling ball has passed their triggers before it restarts; the awake test
            // catches one that came to rest higher up. Balls have no parent, so the local position
            // is the world position.
            if (t.localPosition().y > -7.0f && balls[static_cast<size_t>(i)]->GetComponent<Rigidbody2D>()->IsAwake())
                continue;
            t.SetLocalPosition(Vec3(BallStart(i), 0));
            balls[static_cast<size_t>(i)]->GetComponent<Rigidbody2D>()->SetVelocity(BallLaunch(i));
        }
        world->FixedStep(kStep);
    }
};

// ---------------------------------------------------------------- bare

struct CountingListener : b2ContactListener {
    // Begins and ends both count, so one complete touch adds two.
    long contacts = 0;
    void BeginContact(b2Contact*) override { ++contacts; }
    void EndContact(b2Contact*) override { ++contacts; }
};

// The same board made straight from Box2D bodies, with no hierarchy: every slider peg and bar is a
// body of its own, and Step works out its world pose by hand from the shared position functions.
// The constructor and Step follow BridgeBoard's order and numbers, and a change to one board needs
// the same change in the other.
struct BareBoard {
    b2World world{b2Vec2(0.0f, -9.81f)};
    CountingListener listener;
    std::vector<b2Body*> sliderPegs;
    std::vector<b2Body*> bars;
    b2Body* hoop = nullptr;
    std::vector<b2Body*> balls;
    int ballCount = 0;
    long step = 0;

    // A b2BodyDef is static unless told otherwise, so the slider pegs, bars and hoop are static
    // bodies too, moved by SetTransform. The world owns the returned body.
    b2Body* Fixed(eng::Vec2 at, float degrees = 0) {
        b2BodyDef def;
        def.position.Set(at.x, at.y);
        def.angle = degrees * eng::kDegToRad;
        return world.CreateBody(&def);
    }
    // The shape may be a local because CreateFixture copies it. The defaults serve the pegs; only
    // the balls pass their own bounciness and friction.
    static void Circle(b2Body* body, float radius, float bounciness = 0, float friction = 0.4f) {
        b2CircleShape shape;
        shape.m_radius = radius;
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1;
        def.restitution = bounciness;
        def.friction = friction;
        body->CreateFixture(&def);
    }
    static void Box(b2Body* body, eng::Vec2 size, bool trigger) {
        b2PolygonShape shape;
        // SetAsBox takes half sizes: a wall of 0.5 by 20 is passed as 0.25 and 10.
        shape.SetAsBox(size.x * 0.5f, size.y * 0.5f);
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1;
        def.isSensor = trigger;
        body->CreateFixture(&def);
    }

    explicit BareBoard(int ballCount_) : ballCount(ballCount_) {
        world.SetContactListener(&listener);
        for (int r = 0; r < kPegRows; ++r)
            for (int c = 0; c < kPegColumns; ++c) Circle(Fixed(PegAt(r, c)), kPegRadius);
        Box(Fixed({-3.5f, 0}), {0.5f, 20}, false);
        Box(Fixed({3.5f, 0}), {0.5f, 20}, false);
        for (int i = 0; i < 5; ++i) Box(Fixed({-2.4f + 1.2f * static_cast<float>(i), -6}), {1.0f, 0.5f}, true);
        for (int i = 0; i < 8; ++i) {
            sliderPegs.push_back(Fixed(SliderPosition(0) + SliderPeg(i)));
            Circle(sliderPegs.back(), kPegRadius);
        }
        for (int i = 0; i < 4; ++i) {
            bars.push_back(Fixed(kSpinnerCentre + SpinnerBar(i), 90.0f * static_cast<float>(i)));
            Box(bars.back(), {0.6f, 0.1f}, false);
        }
        hoop = Fixed(HoopPosition(0));
        Box(hoop, {0.8f, 0.2f}, true);
        for (int i = 0; i < ballCount; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.bullet = true;
            def.position.Set(BallStart(i).x, BallStart(i).y);
            def.linearVelocity.Set(BallLaunch(i).x, BallLaunch(i).y);
            balls.push_back(world.CreateBody(&def));
            Circle(balls.back(), kBallRadius, 0.5f, 0.1f);
            // Gives the ball a mass of 1 whatever its area. With density 1 and radius 0.1 its mass
            // is about 0.0314; dividing the inertia by that yields 0.005, the value for a disc of
            // mass 1. The inertia has to be scaled first, while mass.mass still holds the old
            // mass.
            b2MassData mass;
            balls.back()->GetMassData(&mass);
            mass.I *= 1.0f / mass.mass;
            mass.mass = 1.0f;
            balls.back()->SetMassData(&mass);
        }
    }

    void Step() {
        ++step;
        const eng::Vec2 s = SliderPosition(step);
        for (int i = 0; i < 8; ++i) {
            const eng::Vec2 p = s + SliderPeg(i);
            sliderPegs[static_cast<size_t>(i)]->SetTransform(b2Vec2(p.x, p.y), 0);
        }
        const float turn = SpinnerDegrees(step) * eng::kDegToRad;
        const b2Rot rot(turn);
        for (int i = 0; i < 4; ++i) {
            const eng::Vec2 local = SpinnerBar(i);
            // Does by hand what the spinner's parent Transform does on the bridge: turns the bar's
            // offset about the centre. At step 60 the turn is 90 degrees, so bar 0 moves from
            // (0.8, -1.5) to (0, -0.7).
            const b2Vec2 p = b2Vec2(kSpinnerCentre.x, kSpinnerCentre.y) + b2Mul(rot, b2Vec2(local.x, local.y));
            bars[static_cast<size_t>(i)]->SetTransform(p, turn + eng::kPi * 0.5f * static_cast<float>(i));
        }
        const eng::Vec2 h = HoopPosition(step);
        hoop->SetTransform(b2Vec2(h.x, h.y), 0);
        for (int i = 0; i < ballCount; ++i) {
            b2Body* b = balls[static_cast<size_t>(i)];
            // The same restart test as BridgeBoard::Step, so balls are relaunched under equal
            // conditions.
            if (b->GetPosition().y > -7.0f && b->IsAwake()) continue;
            b->SetTransform(b2Vec2(BallStart(i).x, BallStart(i).y), b->GetAngle());
            // SetTransform does not wake a sleeping body; setting a velocity other than zero does,
            // so this line also brings a rested ball back into play.
            b->SetLinearVelocity(b2Vec2(BallLaunch(i).x, BallLaunch(i).y));
        }
        // 8 velocity iterations and 3 position iterations.
        world.Step(kStep, 8, 3);
    }
};

// Warm both boards past their first contacts.
template <typename Board>
void Warm(Board& board) {
    // Two simulated seconds. Both boards leave with their step number at 120, so their animated
    // elements still agree.
    for (int i = 0; i < 120; ++i) board.Step();
}

// The board is built and warmed before the loop, outside the benchmark's timing, so an iteration
// is a single step.
void BM_BareBox2DStep(benchmark::State& state) {
    BareBoard board(static_cast<int>(state.range(0)));
    Warm(board);
    for (auto _ : state) board.Step();
    benchmark::DoNotOptimize(board.listener.contacts);
}
// The argument is the number of balls, here and in the two benchmarks below.
BENCHMARK(BM_BareBox2DStep)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_BridgeStep(benchmark::State& state) {
    BridgeBoard board(static_cast<int>(state.range(0)));
    Warm(board);
    for (auto _ : state) board.Step();
    benchmark::DoNotOptimize(Counter::messages);
}
BENCHMARK(BM_BridgeStep)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Both boards in one run, alternating blocks of one simulated second so that
// clock speed and cache conditions are shared; the ratio is the figure.
void BM_SideBySide(benchmark::State& state) {
    // Each pass runs 60 steps on one board, then 60 on the other, so their step numbers are equal
    // again at its end.
    const int balls = static_cast<int>(state.range(0));
    BareBoard bare(balls);
    BridgeBoard bridge(balls);
    Warm(bare);
    Warm(bridge);
    double bareSeconds = 0.0;
    double bridgeSeconds = 0.0;
    long steps = 0;
    long bareContacts = 0;
    long bridgeMessages = 0;
    for (auto _ : state) {
        // Both counters already hold the warm-up's events, and the messages those of earlier
        // bridge boards too, so only the growth within this pass is added.
        const long contactsBefore = bare.listener.contacts;
        const long messagesBefore = Counter::messages;
        auto t0 = Clock::now();
        for (int i = 0; i < 60; ++i) bare.Step();
        auto t1 = Clock::now();
        for (int i = 0; i < 60; ++i) bridge.Step();
        auto t2 = Clock::now();
        bareSeconds += std::chrono::duration<double>(t1 - t0).count();
        bridgeSeconds += std::chrono::duration<double>(t2 - t1).count();
        bareContacts += bare.listener.contacts - contactsBefore;
        bridgeMessages += Counter::messages - messagesBefore;
        // Added once per pass, since each board made 60 steps; it divides both boards' totals.
        steps += 60;
    }
    const double bareStep = bareSeconds * 1e6 / static_cast<double>(steps);
    const double bridgeStep = bridgeSeconds * 1e6 / static_cast<double>(steps);
    // The bridge's extra time as a share of the bare step: 10 us bare and 11.5 us bridged give 15
    // %.
    const double overhead = (bridgeStep / bareStep - 1.0) * 100.0;
    // Keeps the figures of the two arguments apart: names end in "_1ball" or "_4balls".
    std::string suffix = "_";
    suffix += std::to_string(balls);
    suffix += balls == 1 ? "ball" : "balls";
    bench::Report::Figure("physics_bare_box2d_step" + suffix, bareStep, "us");
    bench::Report::Figure("physics_bridge_step" + suffix, bridgeStep, "us");
    bench::Report::Figure("physics_bridge_overhead" + suffix, overhead, "%");
    bench::Report::Figure("physics_bare_contacts_per_step" + suffix, static_cast<double>(bareContacts) / steps,
                          "events");
    // Each contact event is one message to each side.
    bench::Report::Figure("physics_bridge_messages_per_step" + suffix, static_cast<double>(bridgeMessages) / steps,
                          "messages");
    state.counters["overhead_%"] = overhead;
}
// To fill the minimum time the library may call the function several times with growing iteration
// counts; each call builds fresh boards and reports its figures again.
BENCHMARK(BM_SideBySide)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
