/*
 * Builds screen parts in layers: Element creates a child object with a laid-out rectangle, Panel
 * and Label put an image or a text on one, and MakeButton stacks a panel, the button look, the
 * click sound and a caption. The builders hand back a reference to the component, so callers go on
 * adjusting it in place. The objects belong to the scene they are created in, and no state is kept
 * here between calls.
 */
#include "game/tournament/PlatformUi.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/GameArt.h"

namespace pegfall::platform_ui {

Box FromTop(eng::Vec2 position, eng::Vec2 size) {
    Box box;
    box.anchorMin = {0.5f, 1.0f};
    box.anchorMax = {0.5f, 1.0f};
    box.pivot = {0.5f, 0.5f};
    box.size = size;
    // Canvas y grows upwards, so the sign flips: {0, 110} becomes {0, -110}, and a box 90 high
    // then spans 65 to 155 units below the parent's top.
    box.position = {position.x, -position.y};
    return box;
}

Box Bleed() {
    Box box = Fill();
    // Between stretched anchors the size is a surplus over the parent, so 4000 reaches 2000 units
    // past each edge.
    box.size = {4000.0f, 4000.0f};
    return box;
}

Box Fill() {
    Box box;
    box.anchorMin = {0.0f, 0.0f};
    box.anchorMax = {1.0f, 1.0f};
    // Zero surplus over the parent; Box's default of 100 would overshoot it by 50 units on each
    // side.
    box.size = {0.0f, 0.0f};
    return box;
}

eng::Canvas& MakeCanvas(eng::Scene& scene, const std::string& name, int sortingOrder) {
    eng::GameObject* object = scene.CreateGameObject(name);
    eng::EnsureRectTransform(*object);
    auto* canvas = object->AddComponent<eng::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return *canvas;
}

eng::RectTransform& Element(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box) {
    eng::GameObject* object = scene.CreateGameObject(name, &parent.transform);
    eng::RectTransform& rect = eng::EnsureRectTransform(*object);
    rect.SetLayout(box.anchorMin, box.anchorMax, box.pivot, box.size, box.position);
    return rect;
}

eng::UiImage& Panel(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box,
                  eng::Color color) {
    auto* image = Element(scene, parent, name, box).gameObject().AddComponent<eng::UiImage>();
    image->color = color;
    return *image;
}

eng::Text& Label(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box,
                 const std::string& text, float fontSize, eng::HorizontalAlign align) {
    auto* label = Element(scene, parent, name, box).gameObject().AddComponent<eng::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->horizontalAlign = align;
    label->color = Palette::text;
    // Labels never catch pointers: whatever lies under them does.
    label->raycastTarget = false;
    return *label;
}

void StyleButton(eng::UiImage& image) {
    art::RegisterGameArt(image.gameObject().scene().engine());
    image.sprite = std::string(art::kButton);
    image.type = eng::ImageType::Sliced;
    image.cornerSize = 30.0f;
}

void AddClick(eng::Button& button) {
    eng::GameObject& object = button.gameObject();
    // Each call adds another source, so call this once per button.
    auto* source = object.AddComponent<eng::AudioSource>();
    source->playOnAwake = false;
    if (const auto& mixer = object.scene().engine().Service<eng::AudioEngine>().mixer())
        source->outputAudioMixerGroup = mixer->FindGroup("SFX");
    button.clickSource = source;
    button.clickSound = eng::SynthClips::Shared().uiClick;
}

eng::Button& MakeButton(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box,
                        const std::string& caption, std::function<void()> onClick, eng::Color color) {
    eng::UiImage& image = Panel(scene, parent, name, box, color);
    StyleButton(image);
    auto* button = image.gameObject().AddComponent<eng::Button>();
    AddClick(*button);
    // An empty function is not added as a listener, because calling one throws
    // std::bad_function_call.
    if (onClick) button->onClick.AddListener(std::move(onClick));
    eng::Text& text = Label(scene, image.gameObject(), "Caption", Fill(), caption, 44.0f);
    // Only the exact default colour gets the dark text; a quietButton, or a colour of the caller's
    // own, gets white.
    text.color = color == Palette::button ? Palette::buttonText : Palette::text;
    text.bold = true;
    return *button;
}

eng::Text* Caption(const eng::Button& button) {
    // Looks at direct children only and goes by the name MakeButton gives, so renaming that child
    // makes this return nullptr.
    for (eng::Transform* child : button.transform().children())
        if (child->gameObject->name == "Caption") return child->gameObject->GetComponent<eng::Text>();
    return nullptr;
}

}  // namespace pegfall::platform_ui
