// Whole shots in the real game scene, as its builder makes it: the cannon
// fires the ball template into the board, the ball lights pegs and leaves
// play through a bucket or below the field, the registry clears the lit
// pegs and re-arms the cannon.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "game/GameScripts/Ball.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/PegManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "support/TestScene.h"

namespace pegs_test {
namespace {

using namespace pegfall;
using testing_support::kFrame;

// The extra balls the hoop has awarded so far, from the match's log lines.
int ExtraBallsAwarded(eng::ScopedLogCapture& log) {
    const std::string prefix = "Extra balls awarded! +";
    int balls = 0;
    for (const eng::LogLine& line : log->lines)
        if (line.text.rfind(prefix, 0) == 0) balls += std::stoi(line.text.substr(prefix.size()));
    return balls;
}

TEST(GameSceneShot, EachShotScoresItsPegsAtOneMultiplierCostsOneBallAndClearsItsPegs) {
    eng::ScopedLogCapture log;
    testing_support::TestEngine t;
    RegisterGameScene(t.engine.scenes);
    t.engine.scenes.LoadSceneNow(game::SceneNames::Game);
    t.Frames(2);
    eng::Scene& scene = t.scene();
    GameManager* match = GameManager::Instance(t.engine);
    PegManager* registry = scene.FindObjectOfType<PegManager>();
    CannonControllerMobile* cannon = scene.FindObjectOfType<CannonControllerMobile>();
    ASSERT_NE(match, nullptr);
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(cannon, nullptr);
    ASSERT_GT(match->totalPegsAtStart, 0);

    const int multipliers[] = {1, 2, 4, 6, 10};
    int shots = 0;
    for (float aim : {-35.0f, 0.0f, 20.0f, 50.0f}) {
        SCOPED_TRACE(aim);
        cannon->targetRotation = aim;
        cannon->currentRotation = aim;
        t.Frames(1);
        const int scoreBefore = match->currentScore;
        const int hitBefore = match->pegsHit;
        const int pegsBefore = registry->GetRemainingPegCount();
        cannon->Shoot();
        ++shots;
        // The ball flies; follow it until it has left play.
        eng::Ref<Ball> ball = scene.FindObjectOfType<Ball>();
        ASSERT_TRUE(ball);
        int counted = 0;
        ASSERT_TRUE(t.engine.RunUntil([&] {
            if (ball) counted = ball->GetPegsHitCount();
            return !ball;
        }, 60 * 20, kFrame));
        // One ball a shot, less any the ball won through the hoop on its way.
        EXPECT_EQ(match->ballsRemaining, 10 - shots + ExtraBallsAwarded(log));
        EXPECT_EQ(match->pegsHit - hitBefore, counted);
        const int points = match->currentScore - scoreBefore;
        EXPECT_TRUE(std::any_of(std::begin(multipliers), std::end(multipliers),
                                [&](int m) { return points == counted * 10 * m; }))
            << points << " points for " << counted << " pegs";
        // Re-armed once the lit pegs are gone: 0.2 s, plus 0.8 s and the stagger when any were lit.
        const double exit = t.engine.time.time;
        // A stuck ball's rescue may have taken some lit pegs away before the exit.
        const int lit = registry->GetHitPegCount();
        EXPECT_LE(lit, counted);
        EXPECT_FALSE(cannon->canShoot);
        ASSERT_TRUE(t.engine.RunUntil([&] { return cannon->canShoot; }, 60 * 5, kFrame));
        const double expected = lit == 0 ? 0.2 : 1.0 + 0.1 * (lit - 1);
        EXPECT_NEAR(t.engine.time.time - exit, expected, 4 * kFrame + 1e-6);
        EXPECT_EQ(registry->GetRemainingPegCount(), pegsBefore - counted);
    }
}

}  // namespace
}  // namespace pegs_test
