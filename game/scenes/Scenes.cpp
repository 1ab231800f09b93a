/*
 * Registers the game's scenes with the scene manager, mainly through one registration function per
 * scene.
 */
#include "game/scenes/Scenes.h"

#include "engine/core/SceneManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LobbyScene.h"
#include "game/scenes/ProgressionRoomScene.h"
#include "game/scenes/ProgressionScene.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartMenuScene.h"

namespace pegfall {

void RegisterScenes(eng::SceneManager& scenes) {
    RegisterStartMenuScene(scenes);
    RegisterGameScene(scenes);
    RegisterProgressionScene(scenes);
    // Paired by hand here, so the lobby's name, index and builder must be kept in step.
    scenes.Register(game::SceneNames::Lobby, game::SceneIndices::Lobby, BuildLobbyScene);
    RegisterProgressionRoomScene(scenes);
}

}  // namespace pegfall
