// The platform's boxes over the lobby and the game are on the screen: the key
// pad that "Play a seed" and "Rename" open, and the results screen that a
// failed submission opens. Their dimmers reach far past the screen's edges,
// so a box placed from a dimmer's top would be drawn out of sight.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LobbyScreen.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/ResultsOverlay.h"
#include "support/TempFolder.h"

namespace {

// The named object's screen rectangle lies inside the screen.
void ExpectOnScreen(eng::Engine& engine, eng::Scene& scene, const char* name) {
    eng::GameObject* object = scene.Find(name);
    ASSERT_NE(object, nullptr) << name;
    const eng::RectF rect = object->GetComponent<eng::RectTransform>()->ScreenRect();
    const eng::Vec2 screen = engine.Service<eng::Renderer>().screenSize();
    SCOPED_TRACE(name);
    EXPECT_GE(rect.x, 0.0f);
    EXPECT_GE(rect.y, 0.0f);
    EXPECT_LE(rect.x + rect.width, screen.x);
    EXPECT_LE(rect.y + rect.height, screen.y);
    EXPECT_GT(rect.width, screen.x * 0.5f);
}

TEST(PlatformBoxes, TheKeyPadAndTheResultsScreenAreOnTheScreen) {
    testing_support::TempFolder folder;
    eng::Engine engine;
    pegfall::LocalPlatformDef def;
    def.dataFolder = folder.path;
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(engine, def);
    pegfall::RegisterScenes(engine.scenes);
    platform.LaunchLobby();
    engine.RunFrames(10, 1.0f / 60.0f);
    ASSERT_EQ(engine.activeScene()->name(), game::SceneNames::Lobby);

    engine.activeScene()->FindObjectOfType<pegfall::LobbyScreen>()->OpenSeedPad();
    engine.RunFrames(2, 1.0f / 60.0f);
    ExpectOnScreen(engine, *engine.activeScene(), "Box");

    platform.DisplayResultsWithScore(1234);
    engine.RunFrames(2, 1.0f / 60.0f);
    pegfall::ResultsOverlay::Ensure(engine);
    ExpectOnScreen(engine, engine.scenes.persistentScene(), "Box");
}

}  // namespace
