/*
 * Builds a scene of plain UI elements that shows a title, a longer text and a button asking the
 * engine to quit. Registration only stores a builder; the objects are made when the scene manager
 * runs it with a scene. The builder sets up a camera, an event system and a canvas first, then
 * hangs centred rectangles under the canvas and puts text or the button on them.
 */
#include "app/StartupProblem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/render/ArtLibrary.h"

namespace app {

namespace {

constexpr int kBuildIndex = 101;

// Anchors meet at the parent's centre, so size is the full size and position the offset between
// the two centres. The title, 160 high at y 420, spans y 340 to 500; the detail, 600 high at 20,
// spans -280 to 320, so they stay apart.
eng::RectTransform* Element(eng::Scene& scene, const char* name, eng::Transform& parent, eng::Vec2 size,
                            eng::Vec2 position) {
    eng::GameObject* object = scene.CreateGameObject(name, &parent);
    auto* rect = object->AddComponent<eng::RectTransform>();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

// Raycasts are off so that the Quit caption, as large as its button, does not take the button's
// clicks.
eng::Text* Label(eng::RectTransform& rect, std::string text, float size) {
    auto* label = rect.gameObject().AddComponent<eng::Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->wrap = true;
    label->raycastTarget = false;
    return label;
}

}  // namespace

void RegisterStartupProblem(eng::SceneManager& scenes, std::string title, std::string detail) {
    // Both strings are captured by copy, as the builder can run after this call has returned.
    scenes.Register(kStartupProblemScene, kBuildIndex, [title, detail](eng::Scene& scene) {
        eng::GameObject* cameraObject = scene.CreateGameObject("Main Camera");
        cameraObject->tag = eng::Camera::kMainCameraTag;
        cameraObject->AddComponent<eng::Camera>();
        scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
        eng::GameObject* canvasObject = scene.CreateGameObject("Canvas");
        eng::EnsureRectTransform(*canvasObject);
        canvasObject->AddComponent<eng::Canvas>();
        eng::Transform& canvas = canvasObject->transform;

        Label(*Element(scene, "Title", canvas, {960, 160}, {0, 420}), title, 60)->bold = true;
        Label(*Element(scene, "Detail", canvas, {960, 600}, {0, 20}), detail, 34);

        eng::RectTransform* buttonRect = Element(scene, "Quit Button", canvas, {420, 130}, {0, -420});
        auto* image = buttonRect->gameObject().AddComponent<eng::UiImage>();
        image->sprite = std::string(eng::art::kRoundedRect);
        image->color = eng::Color::Hex(0xC62828);
        auto* button = buttonRect->gameObject().AddComponent<eng::Button>();
        eng::RectTransform* caption = Element(scene, "Quit Label", buttonRect->gameObject().transform, {420, 130}, {0, 0});
        Label(*caption, "Quit", 52);
        // The listener holds a bare pointer, so the engine must outlive the button.
        eng::Engine* engine = &scene.engine();
        button->onClick.AddListener([engine] { engine->RequestQuit(); });
    });
}

}  // namespace app
