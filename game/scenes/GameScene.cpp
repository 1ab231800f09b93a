#include "game/scenes/GameScene.h"

#include <string>
#include <string_view>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/haptics/HapticClip.h"
#include "engine/haptics/HapticSource.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiIcon.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/ScoreScreenTemplate.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/BucketRow.h"
#include "game/GameScripts/CannonRig.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/MatchPause.h"
#include "game/GameScripts/MatchFeedback.h"
#include "game/art/GameArt.h"
#include "game/GameScripts/PegBoard.h"
#include "game/GameScripts/PlayFieldFit.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/SettingsPanel.h"
#include "engine/ui/Button.h"

namespace pegfall {

namespace {

// The HUD's colours.
constexpr eng::Color kHudText = eng::Color::Hex(0xFFFFFF);
constexpr eng::Color kBarBack = eng::Color::Hex(0x2B3650);
constexpr eng::Color kBarFill = eng::Color::Hex(0x4FD1C5);
constexpr eng::Color kWarning = eng::Color::Hex(0xFFB020);
constexpr eng::Color kDanger = eng::Color::Hex(0xFF4D4D);
constexpr eng::Color kDim = eng::Color::Hex(0x0B1020, 0.6f);
constexpr eng::Color kBanner = eng::Color::Hex(0x1F3A60);
constexpr eng::Color kPausedBack = eng::Color::Hex(0x0B1F3A);

// The match's length and its starting balls.
constexpr float kMatchSeconds = 120.0f;
constexpr int kStartingBalls = 10;
// Where the ball count sits in the play field: beside the cannon, clear of
// the barrel's swing and of the settings button at the top centre.
constexpr eng::Vec3 kBallCountAt{kCannonPivot.x + 1.5f, kCannonPivot.y, 0.0f};

// An element of `size` whose pivot sits `offset` from an anchor point of its
// parent ({0.5, 1} is the top centre; y grows up, as in the canvas).
eng::RectTransform& Element(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::Vec2 anchor,
                            eng::Vec2 offset, eng::Vec2 size) {
    eng::GameObject* object = scene.CreateGameObject(name, &parent.transform);
    eng::RectTransform& rect = eng::EnsureRectTransform(*object);
    rect.SetLayout(anchor, anchor, rect.pivot(), size, offset);
    return rect;
}

// An element covering its whole parent.
eng::RectTransform& FullScreen(eng::Scene& scene, eng::GameObject& parent, const std::string& name) {
    eng::GameObject* object = scene.CreateGameObject(name, &parent.transform);
    eng::RectTransform& rect = eng::EnsureRectTransform(*object);
    rect.Stretch();
    return rect;
}

// A label that lets pointers through to the play field.
eng::Text& Label(eng::RectTransform& rect, const std::string& text, float fontSize,
                 eng::HorizontalAlign align = eng::HorizontalAlign::Center) {
    auto* label = rect.gameObject().AddComponent<eng::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = true;
    label->horizontalAlign = align;
    label->color = kHudText;
    label->raycastTarget = false;
    return *label;
}

// A small picture beside a HUD label, on the label's own element.
eng::UiIcon& Icon(eng::Text& label, std::string_view art, eng::Vec2 anchor, eng::Vec2 offset, float size,
                  eng::Color color) {
    auto* icon = label.gameObject().AddComponent<eng::UiIcon>();
    icon->sprite = std::string(art);
    icon->anchor = anchor;
    icon->offset = offset;
    icon->size = size;
    icon->color = color;
    return *icon;
}

eng::UiImage& Picture(eng::RectTransform& rect, eng::Color color) {
    auto* image = rect.gameObject().AddComponent<eng::UiImage>();
    image->color = color;
    image->raycastTarget = false;
    return *image;
}

// A sound source of the match, heard through the shared mixer's group.
eng::AudioSource& Speaker(eng::GameObject& object, std::string_view group) {
    auto* source = object.AddComponent<eng::AudioSource>();
    source->playOnAwake = false;
    if (const auto& mixer = object.scene().engine().Service<eng::AudioEngine>().mixer())
        source->outputAudioMixerGroup = mixer->FindGroup(group);
    return *source;
}

eng::Camera& MakeCamera(eng::Scene& scene) {
    eng::GameObject* object = scene.CreateGameObject("Main Camera");
    object->tag = eng::Camera::kMainCameraTag;
    object->transform.SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto* camera = object->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = kPlayFieldHalfHeight;
    // The night blue of the menus, so the board sits in the same world.
    camera->backgroundColor = eng::Color::Hex(0x0B1F3A);
    art::AddBackdrop(scene, *object);
    return *camera;
}

// The progress bar: a display only, it takes no input.
eng::Slider& MakeProgressBar(eng::Scene& scene, eng::GameObject& hud) {
    eng::RectTransform& bar = Element(scene, hud, "ProgressBar", {0.5f, 1.0f}, {0.0f, -185.0f}, {760.0f, 36.0f});
    Picture(bar, kBarBack);
    eng::RectTransform& fill = FullScreen(scene, bar.gameObject(), "Fill");
    Picture(fill, kBarFill);
    auto* slider = bar.gameObject().AddComponent<eng::Slider>();
    slider->fillRect = &fill;
    slider->interactable = false;
    return *slider;
}

// A pop-up element, authored inactive at its resting place.
eng::Text& PopUpLabel(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::Vec2 offset,
                      const std::string& text, float fontSize) {
    eng::Text& label = Label(Element(scene, parent, name, {0.5f, 0.5f}, offset, {1000.0f, 160.0f}), text, fontSize);
    label.gameObject().SetActive(false);
    return label;
}

// The end banners' caption and sign: the longest caption ("Board cleared!")
// stays clear of the sign in the banner's left margin.
constexpr float kBannerCaptionSize = 70.0f;
constexpr eng::Vec2 kBannerSignAt{70.0f, 0.0f};
constexpr float kBannerSignSize = 96.0f;

// A pop-up banner: a panel with a caption, authored inactive.
// The look of the three end banners: a shaded panel in the end's own colour
// with its sign beside the caption.
void DressBanner(eng::UiImage& panel, eng::Color color) {
    panel.sprite = std::string(art::kBanner);
    panel.type = eng::ImageType::Sliced;
    panel.cornerSize = 56.0f;
    panel.color = color;
}

eng::UiImage& PopUpBanner(eng::Scene& scene, eng::GameObject& parent, const std::string& name,
                          const std::string& caption, eng::Color color, std::string_view sign) {
    eng::UiImage& banner = Picture(Element(scene, parent, name, {0.5f, 0.5f}, {0.0f, 120.0f}, {860.0f, 240.0f}),
                                   kBanner);
    DressBanner(banner, color);
    eng::Text& text = Label(FullScreen(scene, banner.gameObject(), "Caption"), caption, kBannerCaptionSize);
    Icon(text, sign, {0.0f, 0.5f}, kBannerSignAt, kBannerSignSize, eng::Color::White());
    banner.gameObject().SetActive(false);
    return banner;
}

// The out-of-balls pop-up is a text element: it gets the banners' panel as a
// picture of its own element, drawn first, so all three ends look alike.
eng::Text& PopUpBannerLabel(eng::Scene& scene, eng::GameObject& parent, const std::string& name,
                            const std::string& caption, eng::Color color, std::string_view sign) {
    eng::RectTransform& rect = Element(scene, parent, name, {0.5f, 0.5f}, {0.0f, 120.0f}, {860.0f, 240.0f});
    DressBanner(Picture(rect, color), color);
    eng::Text& label = Label(rect, caption, kBannerCaptionSize);
    Icon(label, sign, {0.0f, 0.5f}, kBannerSignAt, kBannerSignSize, eng::Color::White());
    label.gameObject().SetActive(false);
    return label;
}

GameManager& MakeMatch(eng::Scene& scene, const GameSceneRefs& refs) {
    eng::GameObject* object = scene.CreateGameObject("GameManager");
    auto* match = object->AddComponent<GameManager>();
    match->ballsRemaining = kStartingBalls;

    match->scoreText = &Label(Element(scene, *refs.hud, "Score", {0.0f, 1.0f}, {260.0f, -100.0f}, {300.0f, 110.0f}),
                              "0", 72.0f, eng::HorizontalAlign::Left);
    // The score's star sits in the label's left margin, the number after it.
    Icon(*match->scoreText, art::kIconScore, {0.0f, 0.5f}, {-42.0f, 4.0f}, 64.0f, art::kGold);
    match->progressSlider = &MakeProgressBar(scene, *refs.hud);
    // Close under the bar, clear of the cannon's base below it.
    match->progressText = &Label(Element(scene, *refs.hud, "Progress", {0.5f, 1.0f}, {0.0f, -230.0f},
                                         {760.0f, 50.0f}),
                                 "0 / 0", 36.0f);
    Icon(*match->progressText, art::kIconPeg, {0.5f, 0.5f}, {-95.0f, 0.0f}, 34.0f, kBarFill);

    eng::GameObject* ballCount = scene.CreateGameObject("BallCount");
    ballCount->transform.SetLocalPosition(kBallCountAt);
    auto* ballText = ballCount->AddComponent<eng::WorldText>();
    ballText->fontSize = 0.8f;
    ballText->fontStyle = eng::FontStyle::Bold;
    match->ballCountText = ballText;
    // A ball sign before the count, on the count's own object.
    art::RegisterGameArt(scene.engine());
    auto* ballSign = ballCount->AddComponent<eng::SpriteRenderer>();
    ballSign->SetSprite(scene.engine().Service<eng::Renderer>().art(), art::kIconBall, {0.55f, 0.55f});
    ballSign->sprite.pivot = {1.9f, 0.5f};
    ballSign->color = eng::Color::Hex(0xFFF6E0);

    // The effects drawn where things happen, and the hoop's own sound.
    auto* effects = object->AddComponent<eng::EffectLayer>();
    auto* feedback = object->AddComponent<MatchFeedback>();
    feedback->effects = effects;
    feedback->camera = refs.camera;

    const eng::SynthClipSet& clips = eng::SynthClips::Shared();
    match->GameManagerAudio = &Speaker(*object, "SFX");
    feedback->speaker = match->GameManagerAudio;
    feedback->extraBallSound = clips.extraBall;
    match->OutOfBalls = clips.outOfBalls;
    match->WinGame = clips.bestScore;

    eng::RectTransform& winPanel = FullScreen(scene, *refs.overlays, "WinPanel");
    Picture(winPanel, kDim);
    auto* winGroup = winPanel.gameObject().AddComponent<eng::CanvasGroup>();
    winGroup->alpha = 0.0f;
    winGroup->blocksRaycasts = false;
    winPanel.gameObject().SetActive(false);
    match->WinPanel = winGroup;
    match->GameCompletedOverlay = &PopUpBanner(scene, *refs.overlays, "GameCompletedOverlay", "Board cleared!",
                                               art::kBannerCleared, art::kIconScore);
    match->OutOfBallsOverlay = &PopUpBannerLabel(scene, *refs.overlays, "OutOfBallsOverlay", "Out of balls!",
                                                 art::kBannerBalls, art::kIconBall);
    match->ExtraBall = &PopUpLabel(scene, *refs.overlays, "ExtraBall", {0.0f, 360.0f}, "+1 Ball!", 84.0f);
    // The pop-up keeps its place and timing; its picture is the "+1 Ball"
    // that rises from the hoop itself (MatchFeedback), so this copy stays clear.
    match->ExtraBall->color = kHudText.WithAlpha(0.0f);
    return *match;
}

timereffect& MakeClock(eng::Scene& scene, const GameSceneRefs& refs) {
    eng::GameObject* object = scene.CreateGameObject("Timer");
    auto* clock = object->AddComponent<timereffect>();
    clock->timeRemaining = kMatchSeconds;
    // The match starts counting at once: the cannon fires only while it runs.
    clock->timerIsRunning = true;
    clock->timeText = &Label(Element(scene, *refs.hud, "Time", {1.0f, 1.0f}, {-220.0f, -100.0f}, {360.0f, 110.0f}),
                             "", 72.0f, eng::HorizontalAlign::Right);
    Icon(*clock->timeText, art::kIconClock, {1.0f, 0.5f}, {-270.0f, 4.0f}, 60.0f, kHudText);
    clock->TimeoverImage = &PopUpBanner(scene, *refs.overlays, "TimeoverImage", "Time's up!", art::kBannerTime,
                                        art::kIconClock);
    eng::Text& banner = PopUpLabel(scene, *refs.overlays, "RemainingTime", {0.0f, 500.0f}, "", 80.0f);
    // Authored transparent: each banner fades in.
    banner.color = kWarning.WithAlpha(0.0f);
    clock->RemainingTime = &banner;

    const eng::SynthClipSet& clips = eng::SynthClips::Shared();
    const eng::HapticClipSet& pulses = eng::HapticClipSet::Standard();
    clock->timeraudio = &Speaker(*object, "SFX");
    clock->minuteaudio = clips.warningMinute;
    clock->thirtysecaudio = clips.warningThirty;
    clock->TimeOver = clips.timeOver;
    clock->minutehaptics = pulses.warningMinute;
    clock->thirtyhaptics = pulses.warningThirty;
    clock->timerhaptic = object->AddComponent<eng::HapticSource>();
    clock->waringncolor = kWarning;
    clock->dangercolor = kDanger;
    return *clock;
}

eng::AudioSource& MakeMusic(eng::Scene& scene) {
    eng::AudioSource* music = &Speaker(*scene.CreateGameObject("BackgroundMusic"), "Music");
    music->clip = eng::SynthClips::Shared().music;
    music->loop = true;
    music->playOnAwake = true;
    // Cross-fades with the lobby's loop both ways.
    music->fadeInSeconds = 1.2f;
    music->releaseSeconds = 1.5f;
    music->continueReleased = true;
    return *music;
}

// The "Paused" screen: opaque over the whole screen, so the board cannot be
// studied during a pause; a tap anywhere on it resumes.
MatchPause& MakePause(eng::Scene& scene, const GameSceneRefs& refs) {
    auto* pause = scene.CreateGameObject("MatchPause")->AddComponent<MatchPause>();
    eng::RectTransform& screen = FullScreen(scene, *refs.overlays, "PausedOverlay");
    // Far beyond the canvas, so no margin of the board shows on any screen shape.
    screen.SetSizeDelta({4000.0f, 4000.0f});
    auto* cover = screen.gameObject().AddComponent<eng::UiImage>();
    cover->color = kPausedBack;
    cover->raycastTarget = true;
    eng::Ref<MatchPause> self = pause;
    screen.gameObject().AddComponent<eng::Button>()->onClick.AddListener([self] {
        if (self) self->TapToResume();
    });
    Label(Element(scene, screen.gameObject(), "PausedTitle", {0.5f, 0.5f}, {0.0f, 80.0f}, {900.0f, 160.0f}),
          "Paused", 120.0f);
    pause->hint = &Label(Element(scene, screen.gameObject(), "PausedHint", {0.5f, 0.5f}, {0.0f, -80.0f},
                                 {900.0f, 80.0f}),
                         "Tap to resume", 52.0f);
    // Shown only while a loss of focus holds the pause.
    pause->hint->gameObject().SetActive(false);
    screen.gameObject().SetActive(false);
    pause->overlay = &screen.gameObject();
    return *pause;
}

// The frame of every match: camera, input, canvas, music, match object and clock.
GameSceneRefs BuildMatchFrame(eng::Scene& scene) {
    GameSceneRefs refs;
    refs.camera = &MakeCamera(scene);
    scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();

    eng::GameObject* canvasObject = scene.CreateGameObject("GameCanvas");
    eng::EnsureRectTransform(*canvasObject);
    refs.canvas = canvasObject->AddComponent<eng::Canvas>();
    refs.hud = &FullScreen(scene, *canvasObject, "Hud").gameObject();
    refs.overlays = &FullScreen(scene, *canvasObject, "Overlays").gameObject();

    refs.music = &MakeMusic(scene);
    refs.gameManager = &MakeMatch(scene, refs);
    refs.clock = &MakeClock(scene, refs);
    return refs;
}

}  // namespace

void BuildGameScene(eng::Scene& scene) {
    // Everything built here awakes together once the scene is complete.
    eng::ConstructionScope construction(scene);
    GameSceneRefs refs = BuildMatchFrame(scene);

    // The match's other parts, one call each. The board comes first: its
    // draw from the shared stream precedes the multiplier deal.
    AddLevelLayout(scene);
    AddBucketsAndHoop(scene, *refs.camera);
    AddPegsAndSounds(scene);
    AddCannonAndWalls(scene);
    scene.CreateGameObject("PlayFieldFit")->AddComponent<PlayFieldFit>();
    // The open button sits on the HUD: every dimmed overlay covers it.
    AddSettingsPanel(scene, {.openButton = true, .openButtonParent = refs.hud});
    AddScoreScreen(scene, refs);
    MakePause(scene, refs);
}

void RegisterGameScene(eng::SceneManager& scenes) {
    scenes.Register(game::SceneNames::Game, game::SceneIndices::Game, BuildGameScene);
}

}  // namespace pegfall
