#include "game/scenes/StartMenuScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ArtLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/MenuManager.h"
#include "game/FrameScripts/MoreGames.h"
#include "game/FrameScripts/SettingsManager.h"
#include "game/FrameScripts/TutorialManager.h"
#include "game/art/GameArt.h"
#include "game/scenes/MenuIdleBoard.h"
#include "game/scenes/MoreGamesPanel.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/SettingsPanel.h"
#include "game/scenes/TutorialPages.h"
#include "game/tournament/PlatformSceneManager.h"
#include "game/tournament/PlatformUi.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {

constexpr eng::Color kBackground = eng::Color::Hex(0x0B1F3A);
constexpr eng::Color kPeg = eng::Color::Hex(0x4895EF);
constexpr eng::Color kLitPeg = eng::Color::Hex(0xFF9F1C);
constexpr eng::Color kPlay = eng::Color::Hex(0xFFB627);
constexpr eng::Color kMenuButton = eng::Color::Hex(0x2A4D7A);

// A few rows of pegs behind the title, with a ball now and then dropping
// through them (drawn by the frame itself, so it needs no objects).
void Decoration(eng::GameObject& frame) {
    MenuIdleBoard& board = *frame.AddComponent<MenuIdleBoard>();
    board.pegColor = kPeg;
    board.litColor = kLitPeg;
}

eng::Button& MenuButton(eng::Scene& scene, eng::GameObject& parent, const char* name, float y, const char* caption,
                        std::function<void()> onClick) {
    return ui::MakeButton(scene, parent, name, ui::FromTop({0, y}, {640, 120}), caption, std::move(onClick),
                          kMenuButton);
}

}  // namespace

void BuildStartMenuScene(eng::Scene& scene) {
    eng::ConstructionScope construction(scene);
    // The platform's scene flow survives every load; the first start menu makes it.
    PlatformSceneManager::Ensure(scene.engine());
    scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();

    eng::GameObject& managers = *scene.CreateGameObject("MenuManager");
    MenuManager& menu = *managers.AddComponent<MenuManager>();
    MenuManager* self = &menu;

    eng::AudioEngine& audio = scene.engine().Service<eng::AudioEngine>();
    auto* music = managers.AddComponent<eng::AudioSource>();
    music->clip = eng::SynthClips::Shared().menuMusic;
    music->loop = true;
    // The menus' loop: it rises in, carries on into the lobby and fades out
    // under the next scene's music instead of stopping.
    music->fadeInSeconds = 1.0f;
    music->releaseSeconds = 1.5f;
    music->continueReleased = true;
    if (audio.mixer()) music->outputAudioMixerGroup = audio.mixer()->FindGroup("Music");

    eng::Canvas& canvas = ui::MakeCanvas(scene, "MenuCanvas", 0);
    // Laid out for 1080 × 1920: on a narrower screen the whole width stays in view.
    canvas.scaleMode = eng::CanvasScaleMode::FitReference;
    art::RegisterGameArt(scene.engine());
    eng::UiImage& backdrop = ui::Panel(scene, canvas.gameObject(), "MainMenu", ui::Fill(), kBackground);
    // The match's night sky, so the menu and the board are one world.
    backdrop.sprite = std::string(art::kBackdrop);
    backdrop.color = eng::Color::White();
    eng::GameObject& mainMenu = backdrop.gameObject();
    menu.MainMenuCanvas = mainMenu.AddComponent<eng::CanvasGroup>();

    // Laid out for 1080 × 1920 and centred on a taller screen.
    ui::Box frameBox;
    frameBox.size = {1080.0f, 1920.0f};
    eng::GameObject& frame = ui::Element(scene, mainMenu, "MenuFrame", frameBox).gameObject();
    Decoration(frame);
    ui::Label(scene, frame, "Title", ui::FromTop({0, 420}, {1000, 200}), "Pegfall", 150.0f).bold = true;
    ui::Label(scene, frame, "Subtitle", ui::FromTop({0, 800}, {1000, 80}), "Aim. Bounce. Light them all.", 44.0f)
        .color = ui::Palette::dim;

    // The panels, each on its own canvas above the menu.
    SettingsManager* settings = &AddSettingsPanel(scene);
    MoreGames* more = &AddMoreGamesPanel(scene, menu.MainMenuCanvas.Get());

    MenuButton(scene, frame, "TutorialButton", 1000, "How to play", [self] {
        if (self->tutoo) self->tutoo->showtuto();
    });
    MenuButton(scene, frame, "SettingsButton", 1140, "Settings", [settings] { settings->ShowSettings(); });
    MenuButton(scene, frame, "MoreGamesButton", 1280, "More games", [more] { more->ShowInfo(); });
    MenuButton(scene, frame, "RateButton", 1420, "Rate the game", [self] { self->RateApp(); });

    // Over the menu's buttons, so its backdrop takes the pointer from them.
    TutorialParts tutorial = AddTutorial(scene, mainMenu, managers);
    menu.tutoo = tutorial.manager;
    menu.CloseButton = tutorial.closeButton;

    // Drawn after the tutorial, so it stays in reach while the tutorial shows.
    eng::GameObject& playFrame = ui::Element(scene, mainMenu, "PlayFrame", frameBox).gameObject();
    eng::Button& play = ui::MakeButton(scene, playFrame, "PlayButton", ui::FromTop({0, 1760}, {720, 170}), "Play",
                                       [self] { self->PlayGame(); }, kPlay);
    if (eng::Text* caption = ui::Caption(play)) caption->fontSize = 72.0f;
    menu.PlayButton = &play;
}

void RegisterStartMenuScene(eng::SceneManager& scenes) {
    scenes.Register(game::SceneNames::StartMenu, game::SceneIndices::StartMenu, BuildStartMenuScene);
}

}  // namespace pegfall
