// The cannon and the walls in the real game scene: the walls at the screen
// edges of the scene's camera, and one whole shot played from an input
// script, from the drag to the registry re-arming the cannon.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/CannonRig.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/GameSceneManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "support/TestScene.h"

namespace {

using pegfall::CannonControllerMobile;
using pegfall::GameSceneManager;

class GameSceneCannonTest : public ::testing::Test {
protected:
    GameSceneCannonTest() { pegfall::RegisterGameScene(t.engine.scenes); }

    void Load(eng::Vec2 screen) {
        t.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(screen));
        t.engine.scenes.LoadSceneNow(game::SceneNames::Game);
        t.Frames(1);
        cannon = t.scene().FindObjectOfType<CannonControllerMobile>();
        walls = t.scene().FindObjectOfType<GameSceneManager>();
        ASSERT_NE(cannon, nullptr);
        ASSERT_NE(walls, nullptr);
    }

    testing_support::TestEngine t;
    eng::ScopedLogCapture log;
    CannonControllerMobile* cannon = nullptr;
    GameSceneManager* walls = nullptr;
};

TEST_F(GameSceneCannonTest, TheWallsStandAtTheEdgesOfAnyScreenShape) {
    struct Case {
        eng::Vec2 screen;
        float halfWidth;
    };
    // The camera shows 16 units up and down; the width follows the shape.
    const Case cases[] = {{{540.0f, 960.0f}, 4.5f}, {{1080.0f, 2400.0f}, 3.6f}, {{768.0f, 1024.0f}, 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        Load(c.screen);
        ASSERT_TRUE(walls->leftWall);
        ASSERT_TRUE(walls->rightWall);
        EXPECT_NEAR(walls->GetScreenHalfWidth(), c.halfWidth, 1e-4f);
        EXPECT_NEAR(walls->leftWall->transform.position().x, -c.halfWidth - 0.25f, 1e-4f);
        EXPECT_NEAR(walls->rightWall->transform.position().x, c.halfWidth + 0.25f, 1e-4f);
        // The cannon's preview bounces off the layer the walls stand on.
        EXPECT_EQ(eng::Layers::Bit(walls->rightWall->layer), cannon->wallLayer);
        EXPECT_EQ(eng::Layers::NameToLayer("Wall"), walls->rightWall->layer);
    }
}

TEST_F(GameSceneCannonTest, AScriptedShotFiresOneBallAndTheRegistryReArmsTheCannon) {
    Load({540.0f, 960.0f});
    pegfall::GameManager* match = pegfall::GameManager::Instance(t.engine);
    ASSERT_NE(match, nullptr);
    const int balls = match->ballsRemaining;
    // The middle of the screen is play field, not UI.
    ASSERT_FALSE(eng::EventSystem::current(t.engine)->IsPointerOverUI({270.0f, 480.0f}));

    const eng::InputScriptReadResult script = eng::ParseInputScript(
        "pegfall-input 1\n"
        "frame 0.016666668\n"
        "touch down 0 270 480\n"
        "frame 0.016666668\n"
        "touch move 0 280 480\n"
        "frame 0.016666668\n"
        "touch move 0 290 470\n"
        "frames 30 0.016666668\n"
        "frame 0.016666668\n"
        "touch up 0 290 470\n");
    ASSERT_TRUE(script.ok) << script.error.ToString();
    t.engine.Service<eng::Input>().SetSource(std::make_unique<eng::ScriptInputSource>(script.script));

    // The preview shows while the finger is down after the drag.
    t.Frames(10);
    EXPECT_TRUE(cannon->trajectoryLine->enabled());
    EXPECT_NEAR(cannon->targetRotation, 10.0f, 1e-4f);
    t.Frames(25);
    EXPECT_FALSE(cannon->CanShoot());
    EXPECT_FALSE(cannon->trajectoryLine->enabled());
    EXPECT_NE(t.scene().FindWithTag("Ball"), nullptr);
    // The ball, not the cannon, takes itself off the count.
    EXPECT_EQ(match->ballsRemaining, balls);

    const bool reArmed = t.engine.RunUntil([&] { return cannon->CanShoot(); }, 60 * 30, testing_support::kFrame);
    ASSERT_TRUE(reArmed);
    EXPECT_TRUE(log->Contains("Ready to shoot next ball"));
    EXPECT_EQ(match->ballsRemaining, balls - 1);
    EXPECT_GT(match->pegsHit, 0);
    EXPECT_EQ(t.scene().FindWithTag("Ball"), nullptr);
}

}  // namespace
