// Whole matches of the real game scene, headless at 60 frames a second, begun
// by the local platform with a seed (records in SQLite and settings in a
// temporary folder) and played through the real input path: a small input
// source presses on the play field, drags sideways to the angle it has drawn
// for the shot (0.5 degrees per pixel, the cannon's drag mapping), holds while
// the barrel turns and lifts the finger, whenever the cannon is armed. A match
// runs from the platform's start to the submission of its score. The records
// and settings live in a folder under TMPDIR, and their durable saves wait
// for the disk: TMPDIR=/dev/shm leaves that wait out.
//
// Figures:
//   match_real_time_factor     game seconds per wall second over whole matches
//                              (and per second of the thread's processor time);
//   match_frame                wall time of one frame, on average;
//   match_on_disk_*            the same with the records under TMPDIR;
//   match_engine_over_box2d    the engine's frame against bare Box2D stepping
//                              the same bodies in lockstep, in the thread's
//                              processor time: a bare world mirrors the game
//                              scene's bodies (pegs, walls, buckets, the ball,
//                              the moving and turning elements); before each
//                              frame its dynamic bodies take the engine's
//                              state (untimed), so both meet the same
//                              contacts; its movers move as the game moves
//                              them, and it steps Box2D when the engine's
//                              world did: not while that world rests (no
//                              dynamic body in it), and when it catches up
//                              the bare world places its movers too.
//                              Also per phase (aiming, flight, idle), with the
//                              heap allocations per engine frame; the frames
//                              that load the game scene are counted apart
//                              (match_scene_load_frames_cpu).
//   match_engine_over_box2d_stepping
//                              the same against a second bare world that
//                              steps at every fixed step of the frame loop,
//                              resting or not (the figure before the engine's
//                              world learnt to rest), also per phase;
//   match_rested_steps         the share of fixed steps the engine's world
//                              rested through.
//
// Profiling one phase: under callgrind, started with --collect-atstart=no,
// PEGFALL_PROFILE_PHASE=aiming (or flight, idle) collects the engine's frames
// of that phase in the lockstep benchmark and nothing else; with
// PEGFALL_PROFILE_BARE=1 it collects the bare world's steps of those frames
// instead (instruction counts of both sides hold still on a busy machine).
// PEGFALL_PROFILE_PHASE=load collects the frames that load the game scene.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PEGFALL_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define PEGFALL_CALLGRIND_TOGGLE() ((void)0)
#endif

#include "CountAllocations.h"
#include "Report.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr eng::Vec2 kScreen{540.0f, 960.0f};
// Where the finger goes down: the middle of the play field, off the HUD.
constexpr eng::Vec2 kPress{270.0f, 480.0f};
// Frames the finger is held after the drag, so the smoothed barrel reaches
// the aim before the release fires.
constexpr int kHoldFrames = 40;
// A match longer than this (game time) is a fault of the run, not a figure.
constexpr int kMatchFrameLimit = 60 * 60 * 10;
constexpr uint64_t kFirstSeed = 0x2A;
// Matches per run, seeds kFirstSeed onwards.
constexpr int kMatches = 8;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The processor time this thread has used: what a match costs when the
// machine is shared with other work.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// A folder of its own under the system's temporary folder, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    bool made = false;
    explicit TempFolder(const std::filesystem::path& root) {
        std::string pattern = (root / "pegfall-bench-XXXXXX").string();
        made = mkdtemp(pattern.data()) != nullptr;
        path = made ? std::filesystem::path(pattern) : root;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (made) std::filesystem::remove_all(path, ignored);
    }
};

// A folder in memory where the machine has one (/dev/shm), so the records'
// durable saves cost no disk waits; otherwise the temporary folder.
std::filesystem::path MemoryFolder() {
    std::error_code ignored;
    const std::filesystem::path shm = "/dev/shm";
    return std::filesystem::is_directory(shm, ignored) ? shm : std::filesystem::temp_directory_path();
}

// Fires a shot whenever the cannon is armed: press, drag to the drawn angle,
// hold, lift. It reads the cannon only to know when it is armed and where the
// barrel's aim stands (the aim is relative to the last press).
class ShotSource : public eng::InputSource {
public:
    explicit ShotSource(uint64_t seed) : aim(seed) {}

    void Poll(eng::Engine& engine, eng::Input& input) override {
        pegfall::CannonControllerMobile* cannon = Cannon(engine);
        switch (phase) {
        case Phase::Idle:
            if (!cannon || !cannon->CanShoot() || !cannon->CanControlCannon()) return;
            input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchDown, 0, kPress));
            dragTo = kPress + eng::Vec2{DragFor(*cannon), 0.0f};
            phase = Phase::Pressed;
            break;
        case Phase::Pressed:
            input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchMove, 0, dragTo));
            holdLeft = kHoldFrames;
            phase = Phase::Holding;
            break;
        case Phase::Holding:
            if (--holdLeft > 0) return;
            input.Feed(eng::InputEvent::Touch(eng::InputEventType::TouchUp, 0, dragTo));
            ++releases;
            phase = Phase::Idle;
            break;
        }
    }

    int releases = 0;
    bool FingerDown() const { return phase != Phase::Idle; }

private:
    enum class Phase { Idle, Pressed, Holding };

    // Pixels to drag from the barrel's current aim to an angle in [-55, 55].
    float DragFor(const pegfall::CannonControllerMobile& cannon) {
        const float angle = -55.0f + 110.0f * aim.NextFloat();
        return (angle - cannon.targetRotation) / cannon.dragSensitivity;
    }

    // The active scene's cannon, looked up again only once it is gone.
    pegfall::CannonControllerMobile* Cannon(eng::Engine& engine) {
        if (!cannon && engine.activeScene())
            cannon = engine.activeScene()->FindObjectOfType<pegfall::CannonControllerMobile>();
        return cannon.Get();
    }

    eng::Pcg32 aim;
    Phase phase = Phase::Idle;
    eng::Vec2 dragTo{};
    int holdLeft = 0;
    eng::Ref<pegfall::CannonControllerMobile> cannon;
};

// The program as the headless command sets it up, with the shooter as input.
struct Game {
    TempFolder folder;
    eng::Engine engine;
    pegfall::LocalPlatform* platform = nullptr;
    ShotSource* shooter = nullptr;

    Game(uint64_t seed, const std::filesystem::path& root) : folder(root) {
        eng::Log::SetStderrEnabled(false);
        eng::StoredSettings::Install(engine, folder.path);
        auto source = std::make_unique<ShotSource>(seed);
        shooter = source.get();
        engine.Service<eng::Input>().SetSource(std::move(source));
        engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(kScreen));
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        platform = &pegfall::LocalPlatform::Install(engine, def);
        pegfall::RegisterScenes(engine.scenes);
        engine.scenes.LoadSceneNow(game::SceneNames::StartMenu);
    }
    // The lobby's side: the platform writes the match record and loads the
    // game scene.
    void Start(uint64_t seed) { platform->StartMatch(seed); }

    bool Submitted() const { return platform->SubmissionsMade() > 0 && platform->PendingSubmissions() == 0; }
};

// How many fixed steps the frame loop runs for a frame of `delta` seconds,
// given the accumulator before it (the loop's own arithmetic).
int FixedStepsFor(const eng::Time& time, float accumulator, float delta) {
    accumulator += std::min(delta, time.maximumPhysicsPerFrame);
    int steps = 0;
    while (accumulator >= time.fixedDeltaTime) {
        accumulator -= time.fixedDeltaTime;
        ++steps;
    }
    return steps;
}

// ---------------------------------------------------------------- bare mirror

struct CountingListener : b2ContactListener {
    long contacts = 0;
    void BeginContact(b2Contact*) override { ++contacts; }
    void EndContact(b2Contact*) override { ++contacts; }
};

// The engine's Box2D world as it stands, read without catching it up (a
// resting world's followers stand where the rest began): the benchmark only
// looks, and looking must not change what it measures.
b2World& AsItStands(eng::PhysicsWorld& world) { return const_cast<b2World&>(world.box2dAsItStands()); }

// A bare Box2D world holding a copy of every body of the engine's world.
// Bodies are copied when they appear and removed when they go; a fixed body
// the engine moved takes its new pose, and the kinematic bodies of the moving
// pieces the velocities the engine gave them, inside the timed part as a game
// without the engine would apply them; dynamic bodies (the ball) fly on their
// own from the state they were copied in.
// Layers become Box2D's category and mask bits.
class BareMirror {
public:
    explicit BareMirror(eng::PhysicsWorld& source) : source(source) {
        const eng::PhysicsSettings& s = source.settings();
        world.SetGravity(b2Vec2(s.gravity.x, s.gravity.y));
        world.SetContactListener(&listener);
    }

    // Untimed: brings the copy's set of bodies up to date and notes the poses
    // the movers are to take. `placeMovers`: the engine's world caught up in
    // this frame, its `steps` steps after placing its kinematic movers where
    // they had gone while it rested; the copies are placed there too.
    void Sync(bool placeMovers = false, int steps = 0, float dt = 0.0f) {
        for (auto& [key, copy] : copies) copy.seen = false;
        moves.clear();
        for (b2Body* body = AsItStands(source).GetBodyList(); body; body = body->GetNext()) {
            auto found = copies.find(body);
            if (found != copies.end() && found->second.firstFixture != body->GetFixtureList()) {
                world.DestroyBody(found->second.body);
                copies.erase(found);
                found = copies.end();
            }
            if (found == copies.end()) found = copies.emplace(body, Copy(*body)).first;
            found->second.seen = true;
            b2Body* mine = found->second.body;
            if (body->GetType() == b2_kinematicBody && placeMovers) {
                // Where the engine placed it before its steps.
                const float back = dt * static_cast<float>(steps);
                moves.push_back({mine, body->GetPosition() - back * body->GetLinearVelocity(),
                                 body->GetAngle() - back * body->GetAngularVelocity(), false});
                moves.push_back({mine, {}, 0.0f, true, body->GetLinearVelocity(), body->GetAngularVelocity()});
            } else if (body->GetType() == b2_kinematicBody) {
                const MoverState state = StateOf(*body);
                if (mine->GetLinearVelocity() != state.velocity || mine->GetAngularVelocity() != state.angularVelocity)
                    moves.push_back({mine, {}, 0.0f, true, state.velocity, state.angularVelocity});
            } else if (body->GetType() == b2_staticBody && (mine->GetPosition() != body->GetPosition() ||
                                                            mine->GetAngle() != body->GetAngle())) {
                moves.push_back({mine, body->GetPosition(), body->GetAngle()});
            }
        }
        for (auto it = copies.begin(); it != copies.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            world.DestroyBody(it->second.body);
            it = copies.erase(it);
        }
    }

    // Untimed, before the engine's frame: every dynamic copy takes its
    // original's state, so both worlds step from the same state and meet the
    // same contacts.
    void TakeDynamicState() {
        for (auto& [original, copy] : copies) {
            b2Body* mine = copy.body;
            // Kinematic movers stand where the engine's do before the frame;
            // the steps move them by their velocities.
            if (original->GetType() == b2_kinematicBody) {
                const MoverState state = StateOf(*original);
                mine->SetTransform(state.position, state.angle);
                continue;
            }
            if (original->GetType() != b2_dynamicBody) continue;
            mine->SetEnabled(original->IsEnabled());
            mine->SetTransform(original->GetPosition(), original->GetAngle());
            // Put to sleep before the velocities are set: sleep clears them.
            mine->SetAwake(original->IsAwake());
            mine->SetLinearVelocity(original->GetLinearVelocity());
            mine->SetAngularVelocity(original->GetAngularVelocity());
        }
    }

    // Timed: the movers move as the game moves them (fixed bodies to their
    // new poses, kinematic ones at their velocities, placed ones to theirs),
    // then `steps` steps.
    void Step(int steps, float dt) {
        for (const Move& m : moves) {
            if (m.kinematic) {
                m.body->SetLinearVelocity(m.velocity);
                m.body->SetAngularVelocity(m.angularVelocity);
            } else {
                m.body->SetTransform(m.position, m.angle);
            }
        }
        const eng::PhysicsSettings& s = source.settings();
        for (int i = 0; i < steps; ++i) world.Step(dt, s.velocityIterations, s.positionIterations);
    }

    int bodyCount() const { return world.GetBodyCount(); }
    long contacts() const { return listener.contacts; }

private:
    // A kinematic mover's pose and velocities as the game has them: Box2D's,
    // or while the engine's world rests (its followers' bodies lagging), what
    // its Rigidbody2D reads from its path, so a bare world that does not rest
    // moves its movers as before.
    struct MoverState {
        b2Vec2 position{};
        float angle = 0.0f;
        b2Vec2 velocity{};
        float angularVelocity = 0.0f;
    };
    MoverState StateOf(const b2Body& body) const {
        MoverState state{body.GetPosition(), body.GetAngle(), body.GetLinearVelocity(), body.GetAngularVelocity()};
        auto* fixture = const_cast<b2Fixture*>(body.GetFixtureList());
        const auto* collider = fixture ? reinterpret_cast<const eng::Collider2D*>(fixture->GetUserData().pointer) : nullptr;
        const eng::Rigidbody2D* rigidbody = collider ? collider->attachedRigidbody() : nullptr;
        if (!source.resting() || !rigidbody) return state;
        const eng::Vec2 p = rigidbody->position();
        const eng::Vec2 v = rigidbody->velocity();
        state.position = {p.x, p.y};
        state.angle = rigidbody->rotation() * eng::kDegToRad;
        state.velocity = {v.x, v.y};
        state.angularVelocity = rigidbody->angularVelocity() * eng::kDegToRad;
        return state;
    }

    struct Mirrored {
        b2Body* body = nullptr;
        // Tells a new body at a freed body's address from the old one.
        const b2Fixture* firstFixture = nullptr;
        bool seen = false;
    };
    struct Move {
        b2Body* body = nullptr;
        b2Vec2 position{};
        float angle = 0.0f;
        bool kinematic = false;
        b2Vec2 velocity{};
        float angularVelocity = 0.0f;
    };

    Mirrored Copy(b2Body& body) {
        b2BodyDef def;
        def.type = body.GetType();
        def.position = body.GetPosition();
        def.angle = body.GetAngle();
        def.linearVelocity = body.GetLinearVelocity();
        def.angularVelocity = body.GetAngularVelocity();
        def.linearDamping = body.GetLinearDamping();
        def.angularDamping = body.GetAngularDamping();
        def.allowSleep = body.IsSleepingAllowed();
        def.awake = body.IsAwake();
        def.fixedRotation = body.IsFixedRotation();
        def.bullet = body.IsBullet();
        def.enabled = body.IsEnabled();
        def.gravityScale = body.GetGravityScale();
        b2Body* mine = world.CreateBody(&def);
        for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fixture;
            fixture.shape = f->GetShape();
            fixture.friction = f->GetFriction();
            fixture.restitution = f->GetRestitution();
            fixture.restitutionThreshold = f->GetRestitutionThreshold();
            fixture.density = f->GetDensity();
            fixture.isSensor = f->IsSensor();
            fixture.filter = FilterOf(*f);
            mine->CreateFixture(&fixture);
        }
        if (def.type == b2_dynamicBody) {
            b2MassData mass;
            body.GetMassData(&mass);
            mine->SetMassData(&mass);
        }
        return {mine, body.GetFixtureList(), true};
    }

    // The fixture's layer as a category bit, the layers it meets as the mask.
    b2Filter FilterOf(b2Fixture& fixture) {
        b2Filter filter;
        const auto* collider = reinterpret_cast<const eng::Collider2D*>(fixture.GetUserData().pointer);
        if (!collider) return filter;
        const int layer = collider->gameObject().layer;
        filter.categoryBits = BitOf(layer);
        filter.maskBits = 0;
        for (int other = 0; other < eng::kLayerCount; ++other)
            if (source.LayersCollide(layer, other)) filter.maskBits |= BitOf(other);
        return filter;
    }

    // Layers are given Box2D's 16 bits in the order they are first met;
    // layers past the 16th share the last bit.
    uint16_t BitOf(int layer) {
        auto found = layerBits.find(layer);
        if (found != layerBits.end()) return found->second;
        const int index = std::min(static_cast<int>(layerBits.size()), 15);
        return layerBits[layer] = static_cast<uint16_t>(1u << index);
    }

    eng::PhysicsWorld& source;
    b2World world{b2Vec2(0.0f, -9.81f)};
    CountingListener listener;
    std::unordered_map<const b2Body*, Mirrored> copies;
    std::unordered_map<int, uint16_t> layerBits;
    std::vector<Move> moves;
};

// ---------------------------------------------------------------- benchmarks

struct MatchTotals {
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    long frames = 0;
    long shots = 0;
    int matches = 0;
};

// Plays one match from the platform's start to its submission; false when it
// did not end within the frame limit.
bool PlayMatch(uint64_t seed, const std::filesystem::path& root, MatchTotals& totals) {
    Game game(seed, root);
    const double gameStart = game.engine.time.time;
    const long frameStart = game.engine.time.frameCount;
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadSeconds();
    game.Start(seed);
    const bool ended = game.engine.RunUntil([&game] { return game.Submitted(); }, kMatchFrameLimit, kFrame);
    totals.wallSeconds += Seconds(start, Clock::now());
    totals.cpuSeconds += ThreadSeconds() - cpuStart;
    totals.gameSeconds += game.engine.time.time - gameStart;
    totals.frames += game.engine.time.frameCount - frameStart;
    totals.shots += game.shooter->releases;
    ++totals.matches;
    return ended;
}

// Each iteration plays the same kMatches seeds; the figures are those of the
// quickest iteration, since other work on the machine can only add time.
constexpr int kRuns = 5;

void WholeMatches(benchmark::State& state, const std::filesystem::path& root, const std::string& prefix) {
    MatchTotals best;
    for (auto _ : state) {
        MatchTotals run;
        for (int i = 0; i < kMatches; ++i) {
            if (!PlayMatch(kFirstSeed + static_cast<uint64_t>(i), root, run)) {
                state.SkipWithError("a match did not end");
                return;
            }
        }
        if (best.matches == 0 || run.cpuSeconds < best.cpuSeconds) best = run;
    }
    bench::Report::Figure(prefix + "real_time_factor", best.gameSeconds / best.wallSeconds, "x");
    bench::Report::Figure(prefix + "real_time_factor_cpu", best.gameSeconds / best.cpuSeconds, "x");
    bench::Report::Figure(prefix + "frame", best.wallSeconds * 1e6 / static_cast<double>(best.frames), "us");
    bench::Report::Figure(prefix + "frame_cpu", best.cpuSeconds * 1e6 / static_cast<double>(best.frames), "us");
    bench::Report::Figure(prefix + "game_seconds", best.gameSeconds / best.matches, "s/match");
    bench::Report::Figure(prefix + "shots", static_cast<double>(best.shots) / best.matches, "shots/match");
    state.counters["real_time_factor"] = best.gameSeconds / best.wallSeconds;
}

// Records in memory: what the engine and the game cost.
void BM_WholeMatch(benchmark::State& state) { WholeMatches(state, MemoryFolder(), "match_"); }
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// Records under TMPDIR (an ordinary disk unless it says otherwise): the same
// with the durable saves' waits.
void BM_WholeMatchOnDisk(benchmark::State& state) {
    WholeMatches(state, std::filesystem::temp_directory_path(), "match_on_disk_");
}
BENCHMARK(BM_WholeMatchOnDisk)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The phases of a match's frames, told apart by the state before the frame.
enum class Phase { Aiming, Flight, Idle, Count };
constexpr const char* kPhaseNames[] = {"aiming", "flight", "idle"};

struct PhaseTotals {
    double engineSeconds = 0.0;
    // The bare world that rests with the engine's, and the one that steps
    // at every fixed step.
    double bareSeconds = 0.0;
    double bareSteppingSeconds = 0.0;
    long restedSteps = 0;
    long long allocations = 0;
    // Frames that allocated at all (a shot's new ball, a sound started, ...).
    long allocatingFrames = 0;
    long frames = 0;
    long steps = 0;
    long bodies = 0;
};

struct SideBySide {
    PhaseTotals phases[static_cast<int>(Phase::Count)];
    // The frames that load the game scene and start its components.
    double loadSeconds = 0.0;
    long loadFrames = 0;

    PhaseTotals Steady() const {
        PhaseTotals all;
        for (const PhaseTotals& p : phases) {
            all.engineSeconds += p.engineSeconds;
            all.bareSeconds += p.bareSeconds;
            all.bareSteppingSeconds += p.bareSteppingSeconds;
            all.restedSteps += p.restedSteps;
            all.allocations += p.allocations;
            all.allocatingFrames += p.allocatingFrames;
            all.frames += p.frames;
            all.steps += p.steps;
            all.bodies += p.bodies;
        }
        return all;
    }
};

constexpr int kLoadFrames = 2;

// What one pair of thread clock readings costs, the least of many tries:
// taken off every timed stretch, so the clock does not count as work.
double ClockOverhead() {
    double least = 1.0;
    for (int i = 0; i < 2000; ++i) {
        const double a = ThreadSeconds();
        const double b = ThreadSeconds();
        least = std::min(least, b - a);
    }
    return least;
}

// Any dynamic body awake: the ball is in flight.
bool BallInFlight(b2World& world) {
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->IsEnabled() && body->IsAwake()) return true;
    return false;
}

// The phase whose engine frames a profiler collects (PEGFALL_PROFILE_PHASE),
// or Count for none.
Phase ProfiledPhase() {
    const char* wanted = std::getenv("PEGFALL_PROFILE_PHASE");
    if (!wanted) return Phase::Count;
    for (int i = 0; i < static_cast<int>(Phase::Count); ++i)
        if (std::string(wanted) == kPhaseNames[i]) return static_cast<Phase>(i);
    return Phase::Count;
}

// One match, each frame of the game scene followed, in lockstep, by the
// bare mirror's steps from the same dynamic state; both are timed apart in
// processor time, the copying in between is not.
void MatchBesideBareBox2D(uint64_t seed, const std::filesystem::path& root, double overhead, SideBySide& totals) {
    static const Phase profiledPhase = ProfiledPhase();
    static const bool profileLoad = [] {
        const char* wanted = std::getenv("PEGFALL_PROFILE_PHASE");
        return wanted && std::string(wanted) == "load";
    }();
    static const bool profileBare = std::getenv("PEGFALL_PROFILE_BARE") != nullptr;
    Game game(seed, root);
    game.Start(seed);
    std::unique_ptr<BareMirror> mirror;
    std::unique_ptr<BareMirror> stepping;
    eng::Scene* mirrored = nullptr;
    int framesInScene = 0;
    for (int f = 0; f < kMatchFrameLimit && !game.Submitted(); ++f) {
        eng::Time& time = game.engine.time;
        eng::Scene* before = game.engine.activeScene();
        const bool inGame = before && before == mirrored;
        Phase phase = Phase::Idle;
        bool restedBefore = false;
        uint64_t box2dStepsBefore = 0;
        if (inGame) {
            mirror->TakeDynamicState();
            stepping->TakeDynamicState();
            eng::PhysicsWorld& physics = before->System<eng::PhysicsWorld>();
            restedBefore = physics.resting();
            box2dStepsBefore = physics.box2dSteps();
            if (BallInFlight(AsItStands(physics))) phase = Phase::Flight;
            else if (game.shooter->FingerDown()) phase = Phase::Aiming;
        }
        const int fixedSteps = FixedStepsFor(time, time.physicsAccumulator, kFrame);
        // Only steady frames: the load frames are idle by the test above.
        const bool loading = !inGame || framesInScene < kLoadFrames;
        const bool profiled = !profileBare && ((inGame && !loading && phase == profiledPhase) ||
                                               (profileLoad && loading));
        const long long allocationsBefore = bench::AllocationCount();
        const int stacksBefore = bench::AllocationStacks::Mark();
        bench::AllocationStacks::Trace(kPhaseNames[static_cast<int>(phase)]);
        if (profiled) PEGFALL_CALLGRIND_TOGGLE();
        const double t0 = ThreadSeconds();
        game.engine.Frame(kFrame);
        const double t1 = ThreadSeconds();
        if (profiled) PEGFALL_CALLGRIND_TOGGLE();
        bench::AllocationStacks::Stop();
        const long long allocations = bench::AllocationCount() - allocationsBefore;
        eng::Scene* scene = game.engine.activeScene();
        // Only the stacks of steady frames of the game scene are kept.
        const bool steady = scene && scene == mirrored && inGame && framesInScene >= kLoadFrames;
        if (!steady) bench::AllocationStacks::Rewind(stacksBefore);
        if (!scene || scene->name() != game::SceneNames::Game) continue;
        eng::PhysicsWorld& physics = scene->System<eng::PhysicsWorld>();
        if (scene != mirrored) {
            mirror = std::make_unique<BareMirror>(physics);
            stepping = std::make_unique<BareMirror>(physics);
            mirrored = scene;
            framesInScene = 0;
        }
        // The frame that loaded the scene and the next (its Starts) are
        // counted apart from the steady frames.
        if (framesInScene++ < kLoadFrames) {
            totals.loadSeconds += t1 - t0 - overhead;
            ++totals.loadFrames;
            mirror->Sync();
            stepping->Sync();
            continue;
        }
        // The engine's Box2D steps of this frame, and whether it caught up.
        const int box2dSteps = static_cast<int>(physics.box2dSteps() - box2dStepsBefore);
        const bool caughtUp = restedBefore && box2dSteps > 0;
        mirror->Sync(caughtUp, box2dSteps, time.fixedDeltaTime);
        stepping->Sync();
        const bool bareProfiled = profileBare && phase == profiledPhase;
        if (bareProfiled) PEGFALL_CALLGRIND_TOGGLE();
        const double t2 = ThreadSeconds();
        mirror->Step(box2dSteps, time.fixedDeltaTime);
        const double t3 = ThreadSeconds();
        if (bareProfiled) PEGFALL_CALLGRIND_TOGGLE();
        stepping->Step(fixedSteps, time.fixedDeltaTime);
        const double t4 = ThreadSeconds();
        PhaseTotals& p = totals.phases[static_cast<int>(phase)];
        p.engineSeconds += t1 - t0 - overhead;
        p.bareSeconds += t3 - t2 - overhead;
        p.bareSteppingSeconds += t4 - t3 - overhead;
        p.restedSteps += fixedSteps - box2dSteps;
        p.allocations += allocations;
        if (allocations > 0) ++p.allocatingFrames;
        ++p.frames;
        p.steps += fixedSteps;
        p.bodies += mirror->bodyCount();
    }
}

void ReportSideBySide(const std::string& prefix, const PhaseTotals& p) {
    if (p.frames == 0) return;
    const double frames = static_cast<double>(p.frames);
    const double engineFrame = p.engineSeconds * 1e6 / frames;
    const double bareFrame = p.bareSeconds * 1e6 / frames;
    bench::Report::Figure(prefix + "engine_frame_cpu", engineFrame, "us");
    bench::Report::Figure(prefix + "bare_box2d_frame_cpu", bareFrame, "us");
    bench::Report::Figure(prefix + "engine_over_box2d", engineFrame / bareFrame, "x");
    const double steppingFrame = p.bareSteppingSeconds * 1e6 / frames;
    bench::Report::Figure(prefix + "bare_box2d_stepping_frame_cpu", steppingFrame, "us");
    bench::Report::Figure(prefix + "engine_over_box2d_stepping", engineFrame / steppingFrame, "x");
    if (p.steps > 0)
        bench::Report::Figure(prefix + "rested_steps", 100.0 * static_cast<double>(p.restedSteps) / p.steps,
                              "% of steps");
    bench::Report::Figure(prefix + "allocations_per_frame", static_cast<double>(p.allocations) / frames, "allocs");
    bench::Report::Figure(prefix + "allocating_frames", 100.0 * static_cast<double>(p.allocatingFrames) / frames,
                          "% of frames");
    bench::Report::Figure(prefix + "frames", frames, "frames");
}

// Records in memory: the engine's figures leave the disk's waits out.
void BM_EngineBesideBareBox2D(benchmark::State& state) {
    const double overhead = ClockOverhead();
    SideBySide best;
    for (auto _ : state) {
        SideBySide run;
        for (int i = 0; i < kMatches; ++i)
            MatchBesideBareBox2D(kFirstSeed + static_cast<uint64_t>(i), MemoryFolder(), overhead, run);
        if (best.Steady().frames == 0 || run.Steady().engineSeconds < best.Steady().engineSeconds) best = run;
    }
    const PhaseTotals steady = best.Steady();
    ReportSideBySide("match_", steady);
    for (int i = 0; i < static_cast<int>(Phase::Count); ++i)
        ReportSideBySide(std::string("match_") + kPhaseNames[i] + "_", best.phases[i]);
    const double frames = static_cast<double>(steady.frames);
    bench::Report::Figure("match_bare_steps_per_frame", static_cast<double>(steady.steps) / frames, "steps");
    bench::Report::Figure("match_bare_bodies", static_cast<double>(steady.bodies) / frames, "bodies");
    if (best.loadFrames > 0)
        bench::Report::Figure("match_scene_load_frames_cpu", best.loadSeconds * 1e3 / (static_cast<double>(best.loadFrames) / kLoadFrames),
                              "ms/match");
    bench::Report::Figure("match_clock_overhead", overhead * 1e9, "ns");
    state.counters["engine_over_box2d"] = steady.engineSeconds / steady.bareSeconds;
    // BENCH_ALLOCATION_STACKS=N: where the steady frames' allocations come from.
    bench::AllocationStacks::Print();
}
BENCHMARK(BM_EngineBesideBareBox2D)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

}  // namespace
