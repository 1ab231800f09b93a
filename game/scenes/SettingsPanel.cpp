#include "game/scenes/SettingsPanel.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/haptics/HapticClip.h"
#include "engine/haptics/HapticSource.h"
#include "engine/render/ArtLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/SettingsManager.h"
#include "game/tournament/PlatformUi.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {

constexpr eng::Color kDimmer{0.0f, 0.0f, 0.0f, 0.6f};
constexpr eng::Color kBody = eng::Color::Hex(0x233B5E);
constexpr eng::Color kTrack = eng::Color::Hex(0x0E1A2E);
constexpr eng::Color kFill = eng::Color::Hex(0xFFB627);
constexpr eng::Color kHandle = eng::Color::Hex(0xFFFFFF);

// A horizontal slider from 0 to 1: a track, a fill from the left and a round handle.
eng::Slider& MakeVolumeSlider(eng::Scene& scene, eng::GameObject& parent, const char* name, const ui::Box& box) {
    eng::UiImage& track = ui::Panel(scene, parent, name, box, kTrack);
    track.sprite = eng::art::kRoundedRect;
    track.type = eng::ImageType::Sliced;
    track.cornerSize = 24.0f;
    eng::RectTransform& fillArea = ui::Element(scene, track.gameObject(), "FillArea", ui::Fill());
    eng::UiImage& fill = ui::Panel(scene, fillArea.gameObject(), "Fill", ui::Fill(), kFill);
    fill.sprite = eng::art::kRoundedRect;
    fill.type = eng::ImageType::Sliced;
    fill.cornerSize = 24.0f;
    fill.raycastTarget = false;
    // Inset by half a handle, so the handle stays over the track at both ends.
    ui::Box areaBox = ui::Fill();
    areaBox.size = {-90.0f, 0.0f};
    eng::RectTransform& handleArea = ui::Element(scene, track.gameObject(), "HandleSlideArea", areaBox);
    // The handle spans the area's height plus this much: 90 units in all.
    ui::Box handleBox;
    handleBox.size = {90.0f, 42.0f};
    eng::UiImage& handle = ui::Panel(scene, handleArea.gameObject(), "Handle", handleBox, kHandle);
    handle.sprite = eng::art::kCircle;

    auto* slider = track.gameObject().AddComponent<eng::Slider>();
    slider->fillRect = &fill.rectTransform();
    slider->handleRect = &handle.rectTransform();
    slider->SetTargetGraphic(&handle);
    slider->SetRange(0.0f, 1.0f);
    return *slider;
}

// The panel itself, on the manager's object made a canvas: the dimmer, the
// body with its title, the two sliders, the haptics button, the close
// button and the controls' click feedback.
void MakePanel(SettingsManager& settings, int sortingOrder) {
    eng::Scene& scene = settings.scene();
    eng::ConstructionScope construction(scene);
    eng::GameObject& root = settings.gameObject();
    eng::EnsureRectTransform(root);
    auto* canvas = root.AddComponent<eng::Canvas>();
    canvas->sortingOrder = sortingOrder;
    // The body is 900 units wide: on a narrower screen than 9:16 the whole width stays in view.
    canvas->scaleMode = eng::CanvasScaleMode::FitReference;
    SettingsManager* self = &settings;

    eng::GameObject& panel = ui::Panel(scene, root, "SettingsPanel", ui::Fill(), kDimmer).gameObject();
    settings.canvasgroup = panel.AddComponent<eng::CanvasGroup>();

    // Just above the middle of the screen, whatever its height.
    ui::Box bodyBox;
    bodyBox.size = {900.0f, 900.0f};
    bodyBox.position = {0.0f, 60.0f};
    eng::UiImage& body = ui::Panel(scene, panel, "SettingsBody", bodyBox, kBody);
    body.sprite = eng::art::kRoundedRect;
    body.type = eng::ImageType::Sliced;
    body.cornerSize = 48.0f;
    eng::GameObject& content = body.gameObject();
    settings.settingsimage = &content;

    ui::Label(scene, content, "Title", ui::FromTop({0, 90}, {800, 100}), "Settings", 64.0f).bold = true;
    ui::Label(scene, content, "MusicLabel", ui::FromTop({0, 210}, {760, 60}), "Music", 40.0f,
              eng::HorizontalAlign::Left);
    settings.musicSlider = &MakeVolumeSlider(scene, content, "MusicSlider", ui::FromTop({0, 290}, {760, 48}));
    ui::Label(scene, content, "EffectsLabel", ui::FromTop({0, 390}, {760, 60}), "Effects", 40.0f,
              eng::HorizontalAlign::Left);
    settings.sfxSlider = &MakeVolumeSlider(scene, content, "EffectsSlider", ui::FromTop({0, 470}, {760, 48}));

    ui::Label(scene, content, "HapticsLabel", ui::FromTop({-120, 610}, {520, 80}), "Vibration", 40.0f,
              eng::HorizontalAlign::Left);
    eng::UiImage& hapticButton =
        ui::Panel(scene, content, "HapticsButton", ui::FromTop({260, 610}, {120, 120}), kFill);
    hapticButton.sprite = eng::art::kCircle;
    hapticButton.gameObject().AddComponent<eng::Button>()->onClick.AddListener([self] { self->Toggle(); });
    settings.haptic = &hapticButton;

    ui::MakeButton(scene, content, "CloseSettings", ui::FromTop({0, 790}, {420, 110}), "Close",
                   [self] { self->closesettings(); });

    eng::AudioEngine& audio = scene.engine().Service<eng::AudioEngine>();
    eng::GameObject& feedback = *scene.CreateGameObject("SettingsFeedback", &root.transform);
    settings.UISFX = feedback.AddComponent<eng::AudioSource>();
    settings.UISFX->playOnAwake = false;
    settings.UISFX->clip = eng::SynthClips::Shared().uiClick;
    if (audio.mixer()) settings.UISFX->outputAudioMixerGroup = audio.mixer()->FindGroup("UI");
    settings.UIHapatic = feedback.AddComponent<eng::HapticSource>();
    settings.UIHapatic->clip = eng::HapticClip::Tap("SettingsClick", 0.5f, 0.03f);

    // Closed until the manager opens it.
    panel.SetActive(false);
}

}  // namespace

SettingsManager& AddSettingsPanel(eng::Scene& scene, const SettingsPanelDef& def) {
    eng::ConstructionScope construction(scene);
    if (!scene.FindObjectOfType<eng::EventSystem>()) scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
    // The manager's object, a root that becomes the panel's canvas when the
    // panel is first shown: until then the scene holds only the manager
    // (which gives the mixer and the haptics switch their stored values)
    // and the open button.
    eng::GameObject& root = *scene.CreateGameObject("SettingsCanvas");
    SettingsManager& settings = *root.AddComponent<SettingsManager>();
    SettingsManager* self = &settings;
    settings.audioMixer = scene.engine().Service<eng::AudioEngine>().mixer();
    settings.onSprite = eng::art::kCircle;
    settings.offSprite = eng::art::kRing;
    settings.makePanel = [sortingOrder = def.sortingOrder](SettingsManager& made) { MakePanel(made, sortingOrder); };

    if (def.openButton) {
        // A small button at the top centre, clear of the match's score and clock.
        eng::GameObject* parent = def.openButtonParent;
        if (!parent) parent = &ui::MakeCanvas(scene, "SettingsOpenCanvas", def.sortingOrder - 1).gameObject();
        ui::Box box;
        box.anchorMin = box.anchorMax = {0.5f, 1.0f};
        box.pivot = {0.5f, 1.0f};
        box.size = {200.0f, 80.0f};
        box.position = {0.0f, -30.0f};
        eng::Button& open = ui::MakeButton(scene, *parent, "OpenSettings", box, "Settings",
                                           [self] { self->ShowSettings(); }, ui::Palette::quietButton);
        if (eng::Text* caption = ui::Caption(open)) caption->fontSize = 30.0f;
    }
    return settings;
}

}  // namespace pegfall
