// The game scene built by its builder: the frame every match needs is there
// and counts down from its first frame.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "support/TestScene.h"

namespace {

using pegfall::GameManager;
using pegfall::timereffect;

TEST(GameScene, RegisteredUnderTheGameSceneNameWithTheMatchFrame) {
    testing_support::TestEngine test;
    pegfall::RegisterGameScene(test.engine.scenes);
    ASSERT_TRUE(test.engine.scenes.HasScene(game::SceneNames::Game));
    ASSERT_TRUE(test.engine.scenes.HasScene(game::SceneIndices::Game));
    test.engine.scenes.LoadSceneNow(game::SceneNames::Game);
    test.Frames(1);

    ASSERT_NE(GameManager::Instance(), nullptr);
    ASSERT_NE(timereffect::instance(), nullptr);
    EXPECT_NE(eng::Camera::Main(test.engine), nullptr);
    EXPECT_TRUE(timereffect::instance()->timerIsRunning);
    EXPECT_EQ(timereffect::instance()->timeText->text, "02:00");
    test.Seconds(0.5f);
    EXPECT_EQ(timereffect::instance()->timeText->text, "01:59");
}

}  // namespace
