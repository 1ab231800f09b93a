// The elements' closed-form paths walk the same curves as the looped tweens
// they replace, and the kinematic body that follows one carries a resting
// ball and meets a ball with its real velocity (a real Box2D world).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/GameScripts/ElementPaths.h"
#include "game/GameScripts/MovingElement.h"
#include "game/GameScripts/RotatingElement.h"
#include "movers/ElementScene.h"
#include "support/TestScene.h"

using namespace eng;
using pegfall::MovingElement;
using pegfall::RotatingElement;
using pegfall::SlidePath;
using pegfall::TurnPath;

namespace {

constexpr float kFrame = testing_support::kFrame;
const Vec3 kStart{-0.4f, 0.7f, 0.0f};
constexpr float kStartDegrees = 30.0f;

// One endless movement: the looped tween or sequence an element used to
// build on its object, and the path that stands for it now.
struct CurveCase {
    std::string name;
    std::function<void(TweenRunner&, Transform&)> tween;
    std::function<std::shared_ptr<KinematicPath>()> path;
};

SlidePath::Def Slide(float from, float to, float duration, Ease ease, SlidePath::Loop loop, float hold = 0.0f) {
    SlidePath::Def def;
    def.start.position = kStart.XY();
    def.start.degrees = kStartDegrees;
    def.from = from;
    def.to = to;
    def.duration = duration;
    def.ease = ease;
    def.loop = loop;
    def.hold = hold;
    return def;
}

TurnPath::Def Turn(float turn, float duration, Ease ease, TurnPath::Loop loop, float hold = 0.0f) {
    TurnPath::Def def;
    def.start.position = kStart.XY();
    def.start.degrees = kStartDegrees;
    def.turn = turn;
    def.duration = duration;
    def.ease = ease;
    def.loop = loop;
    def.hold = hold;
    return def;
}

Vec3 WithX(float x) { return {x, kStart.y, kStart.z}; }

template <typename Path, typename Def>
std::function<std::shared_ptr<KinematicPath>()> Make(Def def) {
    return [def] { return std::make_shared<Path>(def); };
}

std::vector<CurveCase> Curves() {
    return {
        {"PingPongInOutSine",
         [](TweenRunner& r, Transform& t) {
             DoLocalMove(r, t, WithX(1.5f), 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
         },
         Make<SlidePath>(Slide(kStart.x, 1.5f, 0.7f, Ease::InOutSine, SlidePath::Loop::Yoyo))},
        {"PingPongOutBounce",
         [](TweenRunner& r, Transform& t) {
             DoLocalMove(r, t, WithX(-2.0f), 0.45f).SetEase(Ease::OutBounce).SetLoops(-1, LoopType::Yoyo);
         },
         Make<SlidePath>(Slide(kStart.x, -2.0f, 0.45f, Ease::OutBounce, SlidePath::Loop::Yoyo))},
        {"LoopInQuadJumpsBackToMin",
         [](TweenRunner& r, Transform& t) {
             r.CreateSequence()
                 .Append(DoLocalMove(r, t, WithX(-1.0f), 0.0f))
                 .Append(DoLocalMove(r, t, WithX(2.0f), 0.8f).SetEase(Ease::InQuad))
                 .SetLoops(-1, LoopType::Restart);
         },
         Make<SlidePath>(Slide(-1.0f, 2.0f, 0.8f, Ease::InQuad, SlidePath::Loop::Restart))},
        {"IntervalMovesHoldsAndStartsAgain",
         [](TweenRunner& r, Transform& t) {
             r.CreateSequence()
                 .Append(DoLocalMove(r, t, WithX(1.2f), 0.6f).SetEase(Ease::InOutQuad))
                 .AppendInterval(0.5f)
                 .SetLoops(-1, LoopType::Restart);
         },
         Make<SlidePath>(Slide(kStart.x, 1.2f, 0.6f, Ease::InOutQuad, SlidePath::Loop::Restart, 0.5f))},
        {"ContinuousClockwiseTurn",
         [](TweenRunner& r, Transform& t) {
             DoRotate(r, t, {0.0f, 0.0f, -360.0f}, 360.0f / 80.0f, RotateMode::FastBeyond360)
                 .SetRelative()
                 .SetEase(Ease::Linear)
                 .SetLoops(-1, LoopType::Restart);
         },
         Make<TurnPath>(Turn(-360.0f, 360.0f / 80.0f, Ease::Linear, TurnPath::Loop::Restart))},
        {"SwingTheShortWayToItsFarEnd",
         [](TweenRunner& r, Transform& t) {
             DoRotate(r, t, {0.0f, 0.0f, -40.0f}, 1.3f, RotateMode::Fast)
                 .SetEase(Ease::InOutSine)
                 .SetLoops(-1, LoopType::Yoyo);
         },
         Make<TurnPath>(Turn(-40.0f - kStartDegrees, 1.3f, Ease::InOutSine, TurnPath::Loop::Yoyo))},
        {"IntervalQuarterTurnWithOvershoot",
         [](TweenRunner& r, Transform& t) {
             r.CreateSequence()
                 .Append(DoRotate(r, t, {0.0f, 0.0f, -90.0f}, 0.6f, RotateMode::WorldAxisAdd).SetEase(Ease::OutBack))
                 .AppendInterval(1.2f)
                 .SetLoops(-1, LoopType::Restart);
         },
         Make<TurnPath>(Turn(-90.0f, 0.6f, Ease::OutBack, TurnPath::Loop::Restart, 1.2f))},
    };
}

class ClosedForm : public ::testing::TestWithParam<CurveCase> {};

// Frame by frame over several loops, the path's pose is the pose the tween
// gave the object after the same game time.
TEST_P(ClosedForm, GivesThePoseTheLoopedTweenGave) {
    const CurveCase& c = GetParam();
    testing_support::TestEngine test;
    GameObject* object = nullptr;
    test.Load([&](Scene& scene) {
        object = scene.CreateGameObject("Tweened");
        object->transform.SetLocalPosition(kStart);
        object->transform.SetLocalEulerAngles({0.0f, 0.0f, kStartDegrees});
        c.tween(test.engine.tweens, object->transform);
    });
    const std::shared_ptr<KinematicPath> path = c.path();
    for (int frame = 1; frame <= 400; ++frame) {
        test.Frames(1);
        const PathPose pose = path->PoseAt(static_cast<double>(frame) * static_cast<double>(kFrame));
        const Vec3 at = object->transform.localPosition();
        ASSERT_NEAR(pose.position.x, at.x, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(pose.position.y, at.y, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(movers_test::AngleGap(pose.degrees, object->transform.localEulerAngles().z), 0.0f, 0.01f)
            << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, ClosedForm, ::testing::ValuesIn(Curves()), movers_test::ByName());

// A step's answer in one call is the pose and the jump asked for apart, to
// the bit, over uneven frame times, and after hours of play (loop counts in
// the hundreds of thousands).
TEST_P(ClosedForm, AStepGivesThePoseAndTheJumpAskedForApart) {
    const std::shared_ptr<KinematicPath> path = GetParam().path();
    const double frames[] = {kFrame, 0.004, 0.05, 1.0 / 30.0, 0.0169};
    for (const double start : {0.0, 3600.0 * 7 + 0.25}) {
        double from = start;
        for (int step = 0; step < 600; ++step) {
            const double to = from + frames[step % 5];
            const PathStep got = path->StepTo(from, to);
            const PathPose want = path->PoseAt(to);
            ASSERT_EQ(got.pose.position.x, want.position.x) << "at " << to;
            ASSERT_EQ(got.pose.position.y, want.position.y) << "at " << to;
            ASSERT_EQ(got.pose.degrees, want.degrees) << "at " << to;
            ASSERT_EQ(got.jumps, path->JumpsBetween(from, to)) << "from " << from << " to " << to;
            from = to;
        }
    }
}


// Only a loop that starts again somewhere else jumps; a whole turn or a
// swing never does.
TEST(ClosedForm, JumpsOnlyWhereALoopStartsAgainElsewhere) {
    const SlidePath loop(Slide(-1.0f, 2.0f, 0.8f, Ease::Linear, SlidePath::Loop::Restart));
    EXPECT_TRUE(loop.JumpsBetween(0.0, kFrame)) << "the first loop opens with the jump onto its start";
    EXPECT_FALSE(loop.JumpsBetween(0.3, 0.3 + kFrame));
    EXPECT_TRUE(loop.JumpsBetween(0.79, 0.79 + kFrame));
    const SlidePath swing(Slide(kStart.x, 1.0f, 0.8f, Ease::Linear, SlidePath::Loop::Yoyo));
    EXPECT_FALSE(swing.JumpsBetween(0.79, 0.79 + kFrame));
    const TurnPath spin(Turn(-360.0f, 2.0f, Ease::Linear, TurnPath::Loop::Restart));
    EXPECT_FALSE(spin.JumpsBetween(1.99, 2.01));
    const TurnPath quarter(Turn(90.0f, 0.5f, Ease::Linear, TurnPath::Loop::Restart, 1.0f));
    EXPECT_FALSE(quarter.JumpsBetween(0.4, 1.4));
    EXPECT_TRUE(quarter.JumpsBetween(1.49, 1.51));
}

// ---------------------------------------------------------------- carrying

class Probe : public Component {
public:
    void OnCollisionEnter2D(const Collision2D& c) override {
        if (!met) relativeSpeed = c.relativeVelocity.Length();
        met = true;
    }
    bool met = false;
    float relativeSpeed = 0.0f;
};

struct Platform {
    testing_support::TestEngine test;
    GameObject* element = nullptr;
    GameObject* deck = nullptr;
    GameObject* ball = nullptr;

    // A moving element carrying a flat deck 3 wide, and a ball at `ballAt`.
    Platform(const std::function<void(MovingElement&)>& setup, Vec2 ballAt, Vec2 gravity) {
        test.Load([&](Scene& scene) {
            scene.System<PhysicsWorld>().SetGravity(gravity);
            element = scene.CreateGameObject("Element");
            element->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
            setup(*element->AddComponent<MovingElement>());
            deck = scene.CreateGameObject("Deck", &element->transform);
            deck->AddComponent<BoxCollider2D>()->SetSize({3.0f, 0.2f});
            ball = scene.CreateGameObject("Ball");
            ball->transform.SetPosition(Vec3(ballAt, 0.0f));
            auto* body = ball->AddComponent<Rigidbody2D>();
            body->SetBullet(true);
            ball->AddComponent<CircleCollider2D>()->SetRadius(0.22f);
            ball->AddComponent<Probe>();
        });
    }
    Vec2 BallVelocity() const { return ball->GetComponent<Rigidbody2D>()->velocity(); }
    Rigidbody2D& ElementBody() const { return *element->GetComponent<Rigidbody2D>(); }
};

// A ball resting on a deck that slides at an even 1 unit a second is carried
// along by friction, as on a real moving surface: a disc rolling without
// slipping on it goes at a third of the deck's speed. The deck is a shape of
// the element's one kinematic body.
TEST(KinematicElement, CarriesABallRestingOnIt) {
    Platform p(
        [](MovingElement& e) {
            e.minPosition = -1.0f;
            e.maxPosition = 1.0f;
            e.movementDuration = 2.0f;
            e.movementEase = Ease::Linear;
        },
        {-1.0f, 0.33f}, {0.0f, -9.81f});
    p.test.Seconds(0.5f);
    EXPECT_EQ(p.deck->GetComponent<BoxCollider2D>()->attachedRigidbody(), &p.ElementBody());
    EXPECT_NEAR(p.ElementBody().velocity().x, 1.0f, 1e-3f) << "the body moves with the path's own speed";
    const float ballStartX = p.ball->transform.position().x;
    p.test.Seconds(1.0f);
    EXPECT_NEAR(p.BallVelocity().x, 1.0f / 3.0f, 0.03f) << "friction set the ball rolling with the deck";
    EXPECT_NEAR(p.ball->transform.position().x - ballStartX, 1.0f / 3.0f, 0.05f)
        << "the ball rode a third of a unit in one second";
    EXPECT_NEAR(p.ball->transform.position().y, 0.32f, 0.02f) << "the ball still rests on the deck";
    EXPECT_NEAR(p.element->transform.localPosition().x, 0.5f, 1e-4f) << "the drawn pose is the path's";
}

// A deck sliding at 1 unit a second into a ball standing in the air meets
// it with that speed and sends it off along its way; a jump between poses
// would meet it at no speed at all.
TEST(KinematicElement, MeetsABallWithItsRealVelocity) {
    Platform p(
        [](MovingElement& e) {
            e.minPosition = -3.0f;
            e.maxPosition = 3.0f;
            e.movementDuration = 6.0f;
            e.movementEase = Ease::Linear;
        },
        {0.0f, 0.0f}, {0.0f, 0.0f});
    p.test.Seconds(2.0f);
    const Probe& probe = *p.ball->GetComponent<Probe>();
    ASSERT_TRUE(probe.met);
    EXPECT_NEAR(probe.relativeSpeed, 1.0f, 0.05f);
    EXPECT_GT(p.BallVelocity().x, 0.9f) << "the deck pushed the ball on";
}

// Pausing the element holds its path's clock: it stands, and on resuming it
// carries on from where it stood, as if the pause had not been.
TEST(KinematicElement, PausedStandsAndResumesWhereItStood) {
    movers_test::ElementScene<MovingElement> still([](MovingElement& e, Transform&) {
        e.minPosition = -1.0f;
        e.maxPosition = 1.0f;
        e.movementEase = Ease::Linear;
    });
    movers_test::ElementScene<MovingElement> paused([](MovingElement& e, Transform&) {
        e.minPosition = -1.0f;
        e.maxPosition = 1.0f;
        e.movementEase = Ease::Linear;
    });
    still.At(0.5f);
    paused.At(0.5f);
    paused.element->PauseMovement();
    const float held = paused.transform().localPosition().x;
    paused.For(0.75f);
    EXPECT_EQ(paused.transform().localPosition().x, held);
    EXPECT_EQ(paused.object->GetComponent<Rigidbody2D>()->velocity(), Vec2{});
    paused.element->ResumeMovement();
    paused.For(0.5f);
    still.For(0.5f);
    EXPECT_EQ(paused.transform().localPosition().x, still.transform().localPosition().x);
}

}  // namespace

namespace {

// An element turning inside a turning element (an orbit): the inner body's
// velocities include the outer turn, so at every step both bodies stand
// where their objects are drawn, whichever was made first.
TEST(KinematicElement, ANestedElementStandsWhereItIsDrawnAtEveryStep) {
    for (const bool innerFirst : {false, true}) {
        SCOPED_TRACE(innerFirst ? "inner body made first" : "outer body made first");
        testing_support::TestEngine test;
        GameObject* outer = nullptr;
        GameObject* inner = nullptr;
        test.Load([&](Scene& scene) {
            ConstructionScope construction(scene);
            outer = scene.CreateGameObject("Outer");
            outer->transform.SetPosition({0.5f, -0.2f, 0.0f});
            inner = scene.CreateGameObject("Inner", &outer->transform);
            inner->transform.SetLocalPosition({0.0f, 1.6f, 0.0f});
            auto addBody = [](GameObject& o) {
                o.AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
            };
            if (innerFirst) addBody(*inner);
            addBody(*outer);
            if (!innerFirst) addBody(*inner);
            outer->AddComponent<RotatingElement>()->rotationSpeed = 20.0f;
            auto* spin = inner->AddComponent<RotatingElement>();
            spin->rotationSpeed = 90.0f;
            spin->rotationAxis = {0.0f, 0.0f, -1.0f};
            GameObject* peg = scene.CreateGameObject("Peg", &inner->transform);
            peg->transform.SetLocalPosition({0.4f, 0.0f, 0.0f});
            peg->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
        });
        Rigidbody2D& body = *inner->GetComponent<Rigidbody2D>();
        for (int frame = 0; frame < 240; ++frame) {
            test.Frames(1);
            const Vec2 drawn = inner->transform.position().XY();
            ASSERT_NEAR(body.position().x, drawn.x, 1e-4f) << "frame " << frame;
            ASSERT_NEAR(body.position().y, drawn.y, 1e-4f) << "frame " << frame;
            ASSERT_NEAR(movers_test::AngleGap(body.rotation(), inner->transform.eulerAngles().z), 0.0f, 0.01f)
                << "frame " << frame;
        }
        // The centre of the inner element travels on the outer turn: 1.6 from
        // the outer centre at 20 degrees a second.
        EXPECT_NEAR(body.velocity().Length(), 1.6f * 20.0f * kDegToRad, 0.01f);
        EXPECT_NEAR(body.angularVelocity(), 20.0f - 90.0f, 0.1f);
    }
}

}  // namespace
