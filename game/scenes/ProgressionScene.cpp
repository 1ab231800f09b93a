#include "game/scenes/ProgressionScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/scenes/SceneNames.h"

namespace pegfall {

void RegisterProgressionScene(eng::SceneManager& scenes) {
    scenes.Register(game::SceneNames::Progression, game::SceneIndices::Progression, BuildProgressionScene);
}

void BuildProgressionScene(eng::Scene& scene) {
    eng::ConstructionScope construction(scene);
    scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();

    eng::GameObject& root = *scene.CreateGameObject("ProgressionCanvas");
    eng::EnsureRectTransform(root);
    root.AddComponent<eng::Canvas>();

    eng::GameObject& background = *scene.CreateGameObject("Background", &root.transform);
    eng::EnsureRectTransform(background).Stretch();
    background.AddComponent<eng::UiImage>()->color = eng::Color::Hex(0x14213D);

    eng::GameObject& title = *scene.CreateGameObject("Title", &root.transform);
    eng::RectTransform& titleRect = eng::EnsureRectTransform(title);
    titleRect.SetSizeDelta({1000.0f, 120.0f});
    eng::Text& label = *title.AddComponent<eng::Text>();
    label.text = "Progression";
    label.fontSize = 72.0f;
    label.bold = true;
    label.raycastTarget = false;
}

}  // namespace pegfall
