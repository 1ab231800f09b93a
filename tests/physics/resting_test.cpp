// A world with no dynamic body in it rests: its path followers are carried by
// their paths without Box2D steps. What is read of them answers as in a world
// that steps, looking changes nothing that follows, and the first dynamic
// body meets them where they are drawn, at their paths' speeds (real Box2D
// worlds, real scenes).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/SceneHash.h"
#include "physics/PhysicsTestKit.h"

using namespace physics_kit;

namespace {

constexpr float kFrame = testing_support::kFrame;

// An even motion from `start`: `velocity` units and `spin` degrees a second;
// with a `loop`, it starts again from `start` every `loop` seconds.
class EvenPath : public KinematicPath {
public:
    EvenPath(Vec2 start, Vec2 velocity, float spin, double loop = 0.0)
        : start_(start), velocity_(velocity), spin_(spin), loop_(loop) {}
    PathPose PoseAt(double seconds) const override {
        const double t = loop_ > 0.0 ? std::fmod(seconds, loop_) : seconds;
        const float s = static_cast<float>(t);
        return {start_ + velocity_ * s, spin_ * s};
    }
    bool JumpsBetween(double from, double to) const override {
        return loop_ > 0.0 && std::floor(to / loop_) > std::floor(from / loop_);
    }

private:
    Vec2 start_;
    Vec2 velocity_;
    float spin_;
    double loop_;
};

Rigidbody2D& Follower(Scene& scene, const std::string& name, std::shared_ptr<KinematicPath> path,
                      Transform* parent = nullptr) {
    GameObject* o = scene.CreateGameObject(name, parent);
    o->transform.SetLocalPosition(Vec3(path->PoseAt(0.0).position, 0.0f));
    auto* body = o->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->FollowPath(std::move(path));
    return *body;
}

// The movers every test here uses: a sliding deck 2 wide, a spinner carrying
// a peg half a unit off its centre, an orbit (a turning element inside a
// turning element), a slide that starts again every half second, and a held
// one. With `anchor`, a dynamic body far off keeps the world stepping.
struct Movers {
    testing_support::TestEngine test;
    Scene* scene = nullptr;
    std::vector<std::string> names{"Slider", "Spinner", "Outer", "Inner", "Looper", "Held"};

    explicit Movers(bool anchor, bool deckIsTrigger = false) {
        scene = &test.Load([&](Scene& s) {
            ConstructionScope construction(s);
            World(s).SetGravity({0.0f, 0.0f});
            Rigidbody2D& slider = Follower(s, "Slider", std::make_shared<EvenPath>(Vec2{0.0f, 0.0f}, Vec2{1.0f, 0.0f}, 0.0f));
            Box(s, "Deck", {}, {2.0f, 0.2f}, deckIsTrigger, &slider.transform());
            Rigidbody2D& spinner = Follower(s, "Spinner", std::make_shared<EvenPath>(Vec2{3.0f, 0.0f}, Vec2{}, 90.0f));
            Peg(s, "SpinnerPeg", {0.5f, 0.0f}, 0.1f, &spinner.transform());
            Rigidbody2D& outer = Follower(s, "Outer", std::make_shared<EvenPath>(Vec2{-3.0f, 0.0f}, Vec2{}, 30.0f));
            Rigidbody2D& inner =
                Follower(s, "Inner", std::make_shared<EvenPath>(Vec2{0.0f, 1.5f}, Vec2{}, -90.0f), &outer.transform());
            Peg(s, "InnerPeg", {0.3f, 0.0f}, 0.1f, &inner.transform());
            Rigidbody2D& looper =
                Follower(s, "Looper", std::make_shared<EvenPath>(Vec2{0.0f, -3.0f}, Vec2{2.0f, 0.0f}, 0.0f, 0.5));
            Box(s, "LooperDeck", {}, {0.5f, 0.2f}, false, &looper.transform());
            Rigidbody2D& held = Follower(s, "Held", std::make_shared<EvenPath>(Vec2{0.0f, 3.0f}, Vec2{1.0f, 0.0f}, 0.0f));
            Box(s, "HeldDeck", {}, {0.5f, 0.2f}, false, &held.transform());
            held.PausePath();
            if (anchor) {
                GameObject* far = Ball(s, "Anchor", {0.0f, 100.0f});
                far->GetComponent<Rigidbody2D>()->SetGravityScale(0.0f);
            }
        });
    }
    PhysicsWorld& world() { return World(*scene); }
    Rigidbody2D& Body(const std::string& name) { return *scene->Find(name)->GetComponent<Rigidbody2D>(); }
    GameObject* Spawn(Vec2 at, Vec2 velocity) { return physics_kit::Ball(*scene, "Ball", at, 0.2f, velocity); }
};

uint64_t HashOf(const Scene& scene) {
    StateHash hash;
    HashScene(scene, hash);
    return hash.value();
}

TEST(RestingWorld, RestsOnlyWithoutADynamicBodyAndStepsAgainWithOne) {
    Movers resting(false);
    Movers stepping(true);
    resting.test.Frames(30);
    stepping.test.Frames(30);
    EXPECT_TRUE(resting.world().resting());
    EXPECT_EQ(resting.world().box2dSteps(), 0u) << "nothing dynamic: no step reached Box2D";
    EXPECT_FALSE(stepping.world().resting());
    EXPECT_EQ(stepping.world().box2dSteps(), 30u);

    resting.Spawn({0.0f, 10.0f}, {});
    resting.test.Frames(1);
    EXPECT_FALSE(resting.world().resting()) << "a dynamic body wakes the world";
    EXPECT_EQ(resting.world().box2dSteps(), 1u);
    resting.scene->Destroy(resting.scene->Find("Ball"));
    resting.test.Frames(2);
    EXPECT_TRUE(resting.world().resting()) << "with the ball gone the world rests again";
    EXPECT_EQ(resting.world().box2dSteps(), 2u) << "the step of the frame the ball was destroyed in";
}

// What keeps a world stepping: any enabled dynamic body, awake or asleep (a
// follower running into a sleeping ball wakes it), and a kinematic body that
// moves by its own velocity; a disabled ball or a still kinematic body does not.
TEST(RestingWorld, StepsWhileAnythingButAPathCouldMove) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> add;
        bool rests;
    };
    const Case cases[] = {
        {"nothing but followers", [](Scene&) {}, true},
        {"a ball asleep",
         [](Scene& s) {
             auto* body = physics_kit::Ball(s, "Sleeper", {0.0f, 50.0f})->GetComponent<Rigidbody2D>();
             body->SetGravityScale(0.0f);
         },
         false},
        {"a disabled ball", [](Scene& s) { physics_kit::Ball(s, "Off", {0.0f, 50.0f})->SetActive(false); }, true},
        {"a kinematic body gliding on its own",
         [](Scene& s) {
             GameObject* o = Box(s, "Glider", {0.0f, 50.0f}, {1.0f, 1.0f});
             auto* body = o->AddComponent<Rigidbody2D>();
             body->SetBodyType(RigidbodyType2D::Kinematic);
             body->SetVelocity({1.0f, 0.0f});
         },
         false},
        {"a kinematic body standing still",
         [](Scene& s) {
             GameObject* o = Box(s, "Stand", {0.0f, 50.0f}, {1.0f, 1.0f});
             o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Movers m(false);
        c.add(*m.scene);
        // Long enough for a still ball to fall asleep.
        m.test.Frames(90);
        EXPECT_EQ(m.world().resting(), c.rests);
        EXPECT_EQ(m.world().box2dSteps(), c.rests ? 0u : 90u);
        if (GameObject* sleeper = m.scene->Find("Sleeper")) {
            EXPECT_FALSE(sleeper->GetComponent<Rigidbody2D>()->IsAwake()) << "the ball fell asleep, and still counts";
        }
    }
}

// Frame by frame, the followers' poses and velocities read through their
// bodies are those of the same followers in a world that steps: the held one
// stands still, the looping one stands still over the step it starts again.
TEST(RestingWorld, ItsFollowersReadAsInAWorldThatSteps) {
    Movers resting(false);
    Movers stepping(true);
    for (int frame = 1; frame <= 150; ++frame) {
        resting.test.Frames(1);
        stepping.test.Frames(1);
        ASSERT_TRUE(resting.world().resting());
        for (const std::string& name : resting.names) {
            SCOPED_TRACE(name + ", frame " + std::to_string(frame));
            const Rigidbody2D& a = resting.Body(name);
            const Rigidbody2D& b = stepping.Body(name);
            ASSERT_NEAR(a.position().x, b.position().x, 1e-4f);
            ASSERT_NEAR(a.position().y, b.position().y, 1e-4f);
            ASSERT_NEAR(std::remainder(a.rotation() - b.rotation(), 360.0f), 0.0f, 1e-2f);
            ASSERT_NEAR(a.velocity().x, b.velocity().x, 2e-3f);
            ASSERT_NEAR(a.velocity().y, b.velocity().y, 2e-3f);
            ASSERT_NEAR(a.angularVelocity(), b.angularVelocity(), 0.05f);
        }
    }
    // The orbit's inner element moves with the outer turn too: 1.5 from the
    // outer centre at 30 degrees a second.
    EXPECT_NEAR(resting.Body("Inner").velocity().Length(), 1.5f * 30.0f * kDegToRad, 1e-3f);
    EXPECT_NEAR(resting.Body("Inner").angularVelocity(), 30.0f - 90.0f, 0.05f);
    EXPECT_EQ(resting.Body("Held").velocity(), Vec2{});
}

// Line casts and point tests in a resting world meet the followers' shapes
// where they are drawn, not where their Box2D bodies were left.
TEST(RestingWorld, CastsAndPointTestsMeetShapesWhereTheyAreDrawn) {
    Movers m(false);
    m.test.Frames(60);
    ASSERT_TRUE(m.world().resting());
    // After a second: the deck spans x 0..2, the spinner's peg has turned a
    // quarter round to (3, 0.5).
    struct Case {
        const char* what;
        Vec2 from;
        Vec2 to;
        const char* hits;
    };
    const Case cases[] = {
        {"across the deck where it is", {1.5f, 2.0f}, {1.5f, -2.0f}, "Deck"},
        {"where the deck was", {-0.5f, 2.0f}, {-0.5f, -2.0f}, nullptr},
        {"onto the turned peg", {3.0f, 2.0f}, {3.0f, 0.0f}, "SpinnerPeg"},
        {"where the peg was", {3.5f, 2.0f}, {3.5f, -2.0f}, nullptr},
        {"from inside the deck", {1.5f, 0.0f}, {1.5f, 2.0f}, "Deck"},
        {"a point inside the deck", {1.5f, 0.0f}, {1.5f, 0.0f}, "Deck"},
        {"a point where the deck was", {-0.5f, 0.0f}, {-0.5f, 0.0f}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RaycastHit2D hit = m.world().Linecast(c.from, c.to);
        if (!c.hits) {
            EXPECT_FALSE(hit) << "hit " << hit.collider->gameObject().name;
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject().name, c.hits);
    }
    const RaycastHit2D onPeg = m.world().Linecast({3.0f, 2.0f}, {3.0f, 0.0f});
    ASSERT_TRUE(onPeg);
    EXPECT_NEAR(onPeg.point.y, 0.6f, 1e-3f);
    EXPECT_NEAR(onPeg.normal.y, 1.0f, 1e-3f);

    const Collider2D& deck = *m.scene->Find("Deck")->GetComponent<BoxCollider2D>();
    EXPECT_TRUE(deck.OverlapPoint({1.5f, 0.0f}));
    EXPECT_FALSE(deck.OverlapPoint({-0.5f, 0.0f}));
    EXPECT_TRUE(m.world().resting()) << "looking did not wake the world";
}

// A follower scaled while the world rests (a pop of its element) has the
// shapes of its new size at once, for casts and point tests, and keeps them
// when the world catches up; the pegs it carries scale with it.
TEST(RestingWorld, AFollowerScaledWhileRestingHasItsNewShapes) {
    Movers m(false);
    m.test.Frames(60);
    Transform& spinner = m.Body("Spinner").transform();
    spinner.SetLocalScale({2.0f, 2.0f, 1.0f});
    m.test.Frames(1);
    ASSERT_TRUE(m.world().resting());
    const Collider2D& peg = *m.scene->Find("SpinnerPeg")->GetComponent<CircleCollider2D>();
    // A quarter turn and a step on: the peg, twice as far out and twice as
    // wide, stands about (3, 1) with radius 0.2.
    const Vec2 centre = peg.transform().position().XY();
    EXPECT_NEAR(centre.y, 1.0f, 0.01f);
    const Vec2 rim = centre + Vec2{0.15f, 0.0f};
    EXPECT_TRUE(peg.OverlapPoint(rim)) << "resting, the peg has its new size";
    m.world().box2d();
    ASSERT_FALSE(m.world().resting());
    EXPECT_TRUE(peg.OverlapPoint(rim)) << "caught up, Box2D's shape has it too";
    m.test.Frames(1);
    const Vec2 now = peg.transform().position().XY() + Vec2{0.15f, 0.0f};
    EXPECT_TRUE(peg.OverlapPoint(now)) << "and keeps it as the world rests on";
}

// Two resting worlds, one looked at every frame (bodies read, lines cast,
// points tested, the scene hashed), then a ball through both: they play
// the same to the bit.
TEST(RestingWorld, LookingAtItChangesNothingThatFollows) {
    Movers looked(false);
    Movers left(false);
    for (int frame = 0; frame < 90; ++frame) {
        looked.test.Frames(1);
        left.test.Frames(1);
        for (const std::string& name : looked.names) {
            const Rigidbody2D& body = looked.Body(name);
            (void)body.position();
            (void)body.velocity();
            (void)body.IsAwake();
        }
        (void)looked.world().Linecast({-5.0f, 0.05f}, {5.0f, 0.05f});
        (void)looked.world().Linecast({1.0f, 0.0f}, {1.0f, 0.0f});
        (void)looked.scene->Find("Deck")->GetComponent<BoxCollider2D>()->OverlapPoint({0.5f, 0.0f});
        (void)HashOf(*looked.scene);
        ASSERT_TRUE(looked.world().resting());
    }
    EXPECT_EQ(HashOf(*looked.scene), HashOf(*left.scene));
    // A ball thrown through the movers: onto the deck, past the spinner.
    for (Movers* m : {&looked, &left}) m->Spawn({2.5f, 1.5f}, {0.3f, -2.0f});
    for (int frame = 0; frame < 120; ++frame) {
        looked.test.Frames(1);
        left.test.Frames(1);
        const Vec2 a = looked.scene->Find("Ball")->transform.position().XY();
        const Vec2 b = left.scene->Find("Ball")->transform.position().XY();
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "frame " << frame;
    }
    EXPECT_EQ(HashOf(*looked.scene), HashOf(*left.scene));
    EXPECT_FALSE(Lines().empty()) << "the ball met something";
}

// The first dynamic body after a rest meets a moving deck where it is drawn
// and with its speed: the deck, 1 unit a second to the right, reaches a ball
// standing 0.3 ahead of it 0.3 s later, solid or a trigger.
TEST(RestingWorld, TheFirstBallMeetsAMoverWhereItIsDrawnAtItsSpeed) {
    for (const bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger deck" : "solid deck");
        Lines().clear();
        Movers m(false, trigger);
        m.test.Frames(60);
        ASSERT_TRUE(m.world().resting());
        // The deck's right edge is at 2 now; the ball's left edge at 2.3.
        GameObject* ball = m.Spawn({2.5f, 0.0f}, {});
        int frames = 0;
        const std::string expected = trigger ? "Ball.TriggerEnter(Deck)" : "Ball.CollisionEnter(Deck)";
        while (frames < 60 && std::find(Lines().begin(), Lines().end(), expected) == Lines().end()) {
            m.test.Frames(1);
            ++frames;
        }
        EXPECT_NEAR(frames, 18, 1) << "0.3 s at 1 unit a second";
        if (trigger) continue;
        const Journal& journal = *ball->GetComponent<Journal>();
        EXPECT_NEAR(journal.lastEnter.relativeVelocity.Length(), 1.0f, 0.05f);
    }
}

// A change made to a follower's body while the world rests starts from its
// drawn pose: stopping its path stands it there; making it dynamic lets it
// go from there; asking for Box2D itself catches the world up.
TEST(RestingWorld, AChangeToAFollowerStartsFromWhereItIsDrawn) {
    Movers m(false);
    m.test.Frames(60);
    Rigidbody2D& slider = m.Body("Slider");
    slider.StopPath();
    EXPECT_FALSE(m.world().resting()) << "stopping a path changes its body";
    EXPECT_NEAR(slider.position().x, 1.0f, 1e-4f);
    EXPECT_EQ(slider.velocity(), Vec2{});
    m.test.Frames(30);
    EXPECT_TRUE(m.world().resting());
    EXPECT_NEAR(slider.position().x, 1.0f, 1e-4f) << "it stands where its path ended";

    Rigidbody2D& spinner = m.Body("Spinner");
    const float drawn = spinner.transform().eulerAngles().z;
    spinner.SetBodyType(RigidbodyType2D::Dynamic);
    m.test.Frames(1);
    EXPECT_FALSE(m.world().resting());
    EXPECT_NEAR(std::remainder(spinner.rotation() - drawn, 360.0f), 90.0f * kFrame, 0.05f)
        << "it turned on from its drawn angle with its path's spin";

    Movers again(false);
    again.test.Frames(60);
    b2World& box2d = again.world().box2d();
    EXPECT_FALSE(again.world().resting());
    const Collider2D* deck = again.scene->Find("Deck")->GetComponent<BoxCollider2D>();
    int found = 0;
    for (b2Body* body = box2d.GetBodyList(); body; body = body->GetNext()) {
        b2Fixture* fixture = body->GetFixtureList();
        if (!fixture || reinterpret_cast<const Collider2D*>(fixture->GetUserData().pointer) != deck) continue;
        ++found;
        EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-4f) << "the slider's body is where it is drawn";
        EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f, 1e-3f);
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
