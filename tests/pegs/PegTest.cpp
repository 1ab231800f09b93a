// Pegs in a real scene: colours, the hit by a real ball, the pulse, the
// removal animations and the reset.

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/PegGlow.h"
#include "PegsFixture.h"

namespace pegs_test {
namespace {

constexpr float kTolerance = 1e-4f;
const char* const kPegHitLine = "Peg hit! (Points will be calculated when ball is collected)";

class PegTest : public PegsFixture {};

// The peg template's authored colours.
constexpr eng::Color kRest = pegfall::kPegRestColor;
constexpr eng::Color kLit = pegfall::kPegLitColor;

void ExpectColor(const eng::Color& actual, const eng::Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, kTolerance);
    EXPECT_NEAR(actual.g, expected.g, kTolerance);
    EXPECT_NEAR(actual.b, expected.b, kTolerance);
    EXPECT_NEAR(actual.a, expected.a, kTolerance);
}

TEST_F(PegTest, OrdinaryPegsGoFromRestToLitAndSpecialOnesVioletToYellowOnTheFirstBallOnly) {
    Peg* ordinary = nullptr;
    Peg* special = nullptr;
    Build([&](eng::Scene&) {
        ordinary = AddPeg({-2.0f, 0.0f});
        special = AddPeg({2.0f, 0.0f}, true);
    });
    ExpectColor(ordinary->spriteVisual->color, kRest);
    // A special peg rests in its own hitColor, never in the lit ordinary colour.
    ExpectColor(special->spriteVisual->color, kSpecialPegColor);
    EXPECT_NE(special->spriteVisual->color, ordinary->hitColor);
    EXPECT_EQ(ordinary->originalScale, (eng::Vec3{1, 1, 1}));

    Ball* ball = AddBall({-2.0f, 3.0f});
    t.Frames(1);
    // Three separate contacts with the same peg: lit and pulsed once.
    for (int i = 0; i < 3; ++i) {
        DropOnto(ball, ordinary);
        t.Frames(20);
    }
    DropOnto(ball, special);
    t.Frames(2);
    EXPECT_TRUE(ordinary->IsHit());
    EXPECT_TRUE(special->IsHit());
    ExpectColor(ordinary->spriteVisual->color, kLit);
    ExpectColor(special->spriteVisual->color, Peg::kSpecialHitColor);
    EXPECT_EQ(Logged(kPegHitLine), 2);
}

// A lit peg's halo shows in the lit colour and breathes; the breath is read
// from the game clock when the halo is drawn, so once the hit pulse is over
// nothing of the glow runs per frame and the halo's Transform stays put.
TEST_F(PegTest, ALitPegsHaloBreathesFromTheGameClockWithNothingRunningPerFrame) {
    Peg* peg = nullptr;
    Build([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    t.Frames(1);
    PegGlow* glow = peg->gameObject().GetComponent<PegGlow>();
    eng::SpriteRenderer* halo = glow->halo.Get();
    const eng::Vec3 haloScale = halo->transform().localScale();
    EXPECT_FALSE(halo->enabled());
    EXPECT_FALSE(glow->updating());
    Ball* ball = AddBall({0.0f, 3.0f});
    t.Frames(1);
    // The ball bounces on (its end would start the clearing).
    DropOnto(ball, peg);
    t.Frames(1);
    ASSERT_TRUE(halo->enabled());
    ExpectColor(halo->color, kLit.WithAlpha(glow->glowAlpha));
    ASSERT_TRUE(halo->breath.breathing());
    // The hit pulse is over: no tween is left, the glow is off the update pass.
    t.Seconds(peg->pulseDuration);
    EXPECT_FALSE(peg->currentTween.IsActive());
    EXPECT_EQ(t.engine.tweens.ActiveCount(), 0);
    EXPECT_FALSE(glow->enabled());
    // Its size goes up to breathScale and back, every 2 * breathSeconds.
    const double start = halo->breath.since;
    EXPECT_NEAR(halo->breath.FactorAt(start + glow->breathSeconds), glow->breathScale, 1e-4f);
    EXPECT_NEAR(halo->breath.FactorAt(start + 2.0 * glow->breathSeconds), 1.0f, 1e-4f);
    const float drawn = halo->worldSize().x / (halo->sprite.size.x * halo->transform().lossyScale().x);
    EXPECT_NEAR(drawn, halo->breath.FactorAt(t.engine.time.time), 1e-5f);
    EXPECT_GT(drawn, 1.0f);
    EXPECT_EQ(halo->transform().localScale(), haloScale);
}

TEST_F(PegTest, TheHitPulseSwellsToItsPeakInHalfItsLengthAndReturns) {
    Peg* peg = nullptr;
    Build([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    peg->transform().SetLocalScale({2, 2, 2});
    peg->originalScale = {2, 2, 2};
    peg->AnimateHitPulse();
    t.Seconds(0.1f);
    EXPECT_NEAR(peg->transform().localScale().x, 2.4f, 0.01f);
    t.Seconds(0.1f);
    EXPECT_NEAR(peg->transform().localScale().x, 2.0f, kTolerance);
    EXPECT_FALSE(peg->currentTween.IsActive());
}

TEST_F(PegTest, ADestructionDuringThePulseShrinksFromWhereThePulseStoodWithInBack) {
    Peg* peg = nullptr;
    Build([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    eng::Ref<Peg> live = peg;
    peg->AnimateHitPulse();
    t.Seconds(0.05f);
    const float stood = peg->transform().localScale().x;
    EXPECT_GT(stood, 1.05f);
    peg->AnimateDestruction();
    EXPECT_TRUE(peg->isBeingDestroyed);
    // InBack first swells a little beyond the start before it shrinks.
    t.Frames(3);
    EXPECT_GT(peg->transform().localScale().x, stood);
    // A second request while the removal runs changes nothing.
    const eng::TweenHandle running = peg->currentTween;
    peg->AnimateDestruction();
    EXPECT_TRUE(peg->currentTween == running);
    // 0.45 s in, InBack has 0.59 of the way behind it.
    t.Seconds(0.4f);
    EXPECT_NEAR(peg->transform().localScale().x, stood * (1.0f - eng::EaseValue(eng::Ease::InBack, 0.9f)), 0.03f);
    t.Seconds(0.05f);
    t.Frames(1);
    EXPECT_FALSE(live);
}

// Every removal takes the peg out of the physics world as it starts: a ball
// dropped onto a shrinking peg falls through it, and a reset puts it back.
TEST_F(PegTest, EveryRemovalTakesThePegOutOfThePhysicsWorldAtItsStartAndAResetPutsItBack) {
    const struct {
        const char* removal;
        void (Peg::*start)();
    } cases[] = {
        {"shrink", &Peg::AnimateDestruction},
        {"shrink and fade", &Peg::AnimateDestructionWithFade},
        {"shrink and spin", &Peg::AnimateDestructionWithRotation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removal);
        Peg* peg = nullptr;
        Build([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
        auto* collider = peg->gameObject().GetComponent<eng::Collider2D>();
        ASSERT_TRUE(collider->inWorld());
        (peg->*c.start)();
        EXPECT_FALSE(collider->inWorld());
        // Just above the peg and falling: within the shrink's half second
        // it is past the peg's centre without having touched it.
        Ball* ball = AddBall({0.0f, kPegRadius + kBallRadius + 0.3f}, {0.0f, -3.0f});
        t.Seconds(0.3f);
        EXPECT_LT(ball->transform().position().y, 0.0f);
        EXPECT_TRUE(ball->touchingPegs.empty());
        EXPECT_FALSE(peg->IsHit());
        peg->ResetPeg();
        EXPECT_TRUE(collider->inWorld());
        EXPECT_TRUE(collider->enabled());
        ball->ForceDestroy();
    }
}

TEST_F(PegTest, ResetInTheMiddleOfARemovalBringsThePegBackWhole) {
    Peg* peg = nullptr;
    Build([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    eng::Ref<Peg> live = peg;
    Ball* ball = AddBall({0.0f, 3.0f});
    t.Frames(1);
    DropOnto(ball, peg);
    ball->ForceDestroy();
    ASSERT_TRUE(peg->IsHit());
    peg->AnimateDestructionWithFade();
    t.Seconds(0.3f);
    peg->ResetPeg();
    EXPECT_FALSE(peg->IsHit());
    EXPECT_FALSE(peg->isBeingDestroyed);
    EXPECT_EQ(peg->transform().localScale(), (eng::Vec3{1, 1, 1}));
    ExpectColor(peg->spriteVisual->color, kRest);
    t.Seconds(1.0f);
    EXPECT_TRUE(live);
    EXPECT_EQ(peg->transform().localScale(), (eng::Vec3{1, 1, 1}));
}

TEST_F(PegTest, TheFadingRemovalClearsTheAlphaAndTheSpinningOneTurnsAFullCircle) {
    Peg* fading = nullptr;
    Peg* spinning = nullptr;
    Build([&](eng::Scene&) {
        fading = AddPeg({-1.0f, 0.0f});
        spinning = AddPeg({1.0f, 0.0f});
    });
    eng::Ref<Peg> fadingLive = fading;
    eng::Ref<Peg> spinningLive = spinning;
    fading->AnimateDestructionWithFade();
    spinning->AnimateDestructionWithRotation();
    t.Seconds(0.4f);
    // InQuad at 0.8 of the way: 0.64 of the alpha gone, 0.64 of a full turn made.
    EXPECT_NEAR(fading->spriteVisual->color.a, 0.36f, 0.03f);
    const eng::Vec3 axis = spinning->transform().TransformDirection({1, 0, 0});
    const float turned = std::atan2(axis.y, axis.x) * 180.0f / 3.14159265f;
    EXPECT_NEAR(turned < 0 ? turned + 360.0f : turned, 0.64f * 360.0f, 6.0f);
    t.Seconds(0.1f);
    t.Frames(2);
    EXPECT_FALSE(fadingLive);
    EXPECT_FALSE(spinningLive);
}

TEST_F(PegTest, FadeOutRunsBesideOtherAnimationsAndRemovesThePeg) {
    Peg* peg = nullptr;
    Build([&](eng::Scene&) { peg = AddPeg({0.0f, 0.0f}); });
    eng::Ref<Peg> live = peg;
    peg->AnimateHitPulse();
    const eng::TweenHandle pulse = peg->currentTween;
    peg->FadeOut(0.3f);
    EXPECT_FALSE(peg->isBeingDestroyed);
    EXPECT_TRUE(peg->currentTween == pulse);
    t.Seconds(0.15f);
    EXPECT_LT(peg->spriteVisual->color.a, 1.0f);
    t.Seconds(0.2f);
    EXPECT_FALSE(live);
}

struct TintCase {
    const char* name;
    bool special;
    bool hit;
    // 0: SetSpecialPeg(true), 1: SetSpecialPeg(false), 2: SetColors(red, white)
    int operation;
    eng::Color expected;
};

TEST_F(PegTest, SpecialFlagAndColoursTintAsTheirStateSays) {
    const eng::Color red = eng::Color::Red();
    const eng::Color white = eng::Color::White();
    const eng::Color blue = kRest;
    const eng::Color green = kLit;
    const TintCase cases[] = {
        {"unhit made special shows the hit colour", false, false, 0, green},
        {"hit made special still shows the hit colour", false, true, 0, green},
        {"hit special made ordinary shows the normal colour", true, true, 1, blue},
        {"unhit ordinary takes the new normal colour", false, false, 2, red},
        {"unhit special takes the new hit colour", true, false, 2, white},
        {"a hit peg keeps its tint through new colours", false, true, 2, green},
    };
    Build();
    for (const TintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Peg* peg = AddPeg({0.0f, 0.0f}, c.special);
        if (c.hit) {
            Ball* ball = AddBall({0.0f, 3.0f});
            t.Frames(1);
            DropOnto(ball, peg);
            ball->ForceDestroy();
            ASSERT_TRUE(peg->IsHit());
        }
        if (c.operation == 0) peg->SetSpecialPeg(true);
        if (c.operation == 1) peg->SetSpecialPeg(false);
        if (c.operation == 2) peg->SetColors(red, white);
        ExpectColor(peg->spriteVisual->color, c.expected);
        t.scene().Destroy(&peg->gameObject());
        t.Frames(1);
    }
}

TEST_F(PegTest, APegWithoutASpriteLogsItsErrorAndStillLightsAndLeaves) {
    Peg* peg = nullptr;
    Build([&](eng::Scene& scene) {
        eng::GameObject* object = scene.CreateGameObject("BarePeg");
        object->AddComponent<eng::CircleCollider2D>()->SetRadius(kPegRadius);
        peg = object->AddComponent<Peg>();
    });
    EXPECT_TRUE(log->Contains("Peg is missing SpriteVisual component!", eng::LogLevel::Error));
    EXPECT_EQ(peg->originalScale, (eng::Vec3{0, 0, 0}));
    eng::Ref<Peg> live = peg;
    Ball* ball = AddBall({0.0f, 3.0f});
    t.Frames(1);
    DropOnto(ball, peg);
    EXPECT_TRUE(peg->IsHit());
    peg->SetColors(eng::Color::Red(), eng::Color::White());
    peg->FadeOut(0.1f);
    peg->AnimateDestructionWithFade();
    t.Seconds(0.6f);
    EXPECT_FALSE(live);
}

}  // namespace
}  // namespace pegs_test
