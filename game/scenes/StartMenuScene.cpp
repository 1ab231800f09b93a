#include "game/scenes/StartMenuScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/PlatformSceneManager.h"

namespace pegfall {

void BuildStartMenuScene(eng::Scene& scene) {
    eng::ConstructionScope construction(scene);
    PlatformSceneManager::Ensure(scene.engine());
}

void RegisterStartMenuScene(eng::SceneManager& scenes) {
    scenes.Register(game::SceneNames::StartMenu, game::SceneIndices::StartMenu, BuildStartMenuScene);
}

}  // namespace pegfall
