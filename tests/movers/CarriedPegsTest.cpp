// Pegs hanging below a moving or rotating element travel with it, and a real
// Box2D ball bounces off them where they are drawn, not where they were
// authored.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameScripts/BallTemplate.h"
#include "game/GameScripts/MovingElement.h"
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/PegTemplate.h"
#include "game/GameScripts/RotatingElement.h"
#include "support/TestScene.h"

using namespace eng;
using pegfall::MovingElement;
using pegfall::Peg;
using pegfall::RotatingElement;

namespace {

constexpr float kFrame = testing_support::kFrame;

// What the ball touched, with the drawn place of the other side at the
// moment the contact was reported.
struct Contact {
    GameObject* other = nullptr;
    Vec2 point{};
    Vec2 normal{};
    Vec2 otherDrawnAt{};
    Vec2 ballAt{};
};

class ContactProbe : public Component {
public:
    void OnCollisionEnter2D(const Collision2D& c) override {
        contacts->push_back({c.gameObject, c.point, c.normal, c.gameObject->transform.position().XY(),
                            transform().position().XY()});
    }
    // Kept by the test: the ball, and this probe with it, may be gone when it is read.
    std::shared_ptr<std::vector<Contact>> contacts = std::make_shared<std::vector<Contact>>();
};

struct Drop {
    // The ball removes itself once it has fallen out of play.
    Ref<GameObject> ball;
    std::shared_ptr<std::vector<Contact>> contacts;
    float lowestY = 0.0f;
    float highestRiseSpeed = 0.0f;
};

class CarriedPegs : public ::testing::Test {
protected:
    // Builds a board with one element object; `fill` adds the element and its pegs.
    void Build(const std::function<void(Scene&, GameObject&)>& fill) {
        test.Load([&](Scene& scene) {
            GameObject* board = scene.CreateGameObject("Board");
            GameObject* element = scene.CreateGameObject("Element", &board->transform);
            fill(scene, *element);
        });
    }
    GameObject* AddPeg(Scene& scene, GameObject& parent, Vec2 local) {
        GameObject* peg = scene.Instantiate(pegfall::PegTemplate(), {}, {}, &parent.transform);
        peg->transform.SetLocalPosition(Vec3(local, 0.0f));
        pegs.push_back(peg);
        return peg;
    }
    Drop DropBall(Vec2 from) {
        Drop drop;
        drop.ball = test.scene().Instantiate(pegfall::BallTemplate(), Vec3(from, 0.0f));
        drop.contacts = drop.ball->AddComponent<ContactProbe>()->contacts;
        drop.lowestY = from.y;
        return drop;
    }
    // Runs frames for `seconds`, following the drops.
    void Run(float seconds, std::vector<Drop*> drops) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            test.Frames(1);
            for (Drop* d : drops) {
                if (!d->ball) continue;
                d->lowestY = std::min(d->lowestY, d->ball->transform.position().y);
                d->highestRiseSpeed =
                    std::max(d->highestRiseSpeed, d->ball->GetComponent<Rigidbody2D>()->velocity().y);
            }
        }
    }
    // The contact lies on the drawn circle of the peg, and the ball was pushed away from its centre.
    static void ExpectOnDrawnPeg(const Contact& c) {
        const float fromCentre = Distance(c.point, c.otherDrawnAt);
        EXPECT_NEAR(fromCentre, pegfall::kPegRadius, 0.03f) << "the ball met the peg away from where it is drawn";
        const Vec2 outward = (c.ballAt - c.otherDrawnAt).Normalized();
        EXPECT_GT(Dot(c.normal, outward), 0.95f) << "the contact normal does not point from the drawn peg to the ball";
    }

    testing_support::TestEngine test;
    std::vector<GameObject*> pegs;
};

// The element slides its peg from x = -3 to x = 3 and holds it there.
TEST_F(CarriedPegs, ABallBouncesOffAMovedPegWhereItIsDrawn) {
    Build([&](Scene& scene, GameObject& element) {
        auto* mover = element.AddComponent<MovingElement>();
        mover->movementStyle = MovingElement::MovementStyle::Interval;
        mover->minPosition = -3.0f;
        mover->maxPosition = 3.0f;
        mover->intervalDelay = 60.0f;
        AddPeg(scene, element, {0.0f, 0.0f});
    });
    test.Seconds(1.5f);
    ASSERT_NEAR(pegs[0]->transform.position().x, 3.0f, 1e-4f);

    Drop onDrawn = DropBall({3.0f, 2.5f});
    Drop onAuthored = DropBall({0.0f, 2.5f});
    Drop onStart = DropBall({-3.0f, 2.5f});
    Run(2.0f, {&onDrawn, &onAuthored, &onStart});

    // Dropped dead on top, it may bounce on the peg more than once.
    ASSERT_FALSE(onDrawn.contacts->empty());
    for (const Contact& c : *onDrawn.contacts) {
        EXPECT_EQ(c.other, pegs[0]);
        ExpectOnDrawnPeg(c);
    }
    EXPECT_GT(onDrawn.highestRiseSpeed, 1.0f) << "the ball bounced back up";
    EXPECT_TRUE(pegs[0]->GetComponent<Peg>()->IsHit());
    for (const Drop* miss : {&onAuthored, &onStart}) {
        EXPECT_TRUE(miss->contacts->empty()) << "a ball met a peg where none is drawn";
        EXPECT_LT(miss->lowestY, -5.0f);
    }
}

// A row of pegs too tight for the ball to pass swings under it while it falls.
TEST_F(CarriedPegs, AFallingBallMeetsASwingingRowWhereItIsDrawnAtThatMoment) {
    Build([&](Scene& scene, GameObject& element) {
        auto* mover = element.AddComponent<MovingElement>();
        mover->minPosition = -1.0f;
        mover->maxPosition = 1.0f;
        mover->movementDuration = 0.5f;
        for (int i = -6; i <= 6; ++i) AddPeg(scene, element, {0.5f * static_cast<float>(i), 0.0f});
    });
    test.Seconds(0.2f);
    Drop drop = DropBall({0.1f, 3.0f});
    Run(1.5f, {&drop});
    ASSERT_FALSE(drop.contacts->empty()) << "the row should stop the ball";
    for (const Contact& c : *drop.contacts) ExpectOnDrawnPeg(c);
    EXPECT_GT(drop.lowestY, -1.0f) << "the ball went through the row";
}

// The ring turns 45° and holds: its pegs sit between their authored places.
TEST_F(CarriedPegs, ABallBouncesOffATurnedRingWhereItIsDrawn) {
    Build([&](Scene& scene, GameObject& element) {
        auto* rotor = element.AddComponent<RotatingElement>();
        rotor->rotationStyle = RotatingElement::RotationStyle::Interval;
        rotor->intervalRotationAmount = 45.0f;
        rotor->intervalDelay = 60.0f;
        for (Vec2 at : {Vec2{2, 0}, Vec2{0, 2}, Vec2{-2, 0}, Vec2{0, -2}}) AddPeg(scene, element, at);
    });
    test.Seconds(1.5f);
    const Vec2 turned = pegs[0]->transform.position().XY();
    ASSERT_NEAR(turned.x, 1.41421f, 1e-3f);
    ASSERT_NEAR(turned.y, 1.41421f, 1e-3f);

    Drop onDrawn = DropBall({turned.x, 4.0f});
    Drop onAuthored = DropBall({-2.0f, 4.0f});
    Run(2.0f, {&onDrawn, &onAuthored});

    ASSERT_FALSE(onDrawn.contacts->empty());
    EXPECT_EQ((*onDrawn.contacts)[0].other, pegs[0]);
    ExpectOnDrawnPeg((*onDrawn.contacts)[0]);
    EXPECT_GT(onDrawn.highestRiseSpeed, 1.0f);
    EXPECT_TRUE(onAuthored.contacts->empty()) << "a ball met a peg at its authored place";
    EXPECT_LT(onAuthored.lowestY, -5.0f);
}

}  // namespace
