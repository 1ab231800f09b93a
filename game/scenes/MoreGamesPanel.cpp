#include "game/scenes/MoreGamesPanel.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/MoreGames.h"
#include "game/tournament/PlatformUi.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {

constexpr eng::Color kBackdrop{0.02f, 0.04f, 0.10f, 0.9f};
constexpr eng::Color kWindow = eng::Color::Hex(0x1B2F4F);
constexpr eng::Color kTileFrame = eng::Color::Hex(0xFFFFFF);
// Each slide is as wide as the reference canvas's height, its content in the
// middle 1080 units: the canvas grows past its 1080-unit frame on shapes wider
// than 9:16 (1440 units on a 3:4 tablet), and even on a square screen the
// slides beside the current one stay off it.
constexpr float kSlideWidth = 1920.0f;
constexpr float kCardWidth = 1080.0f;
constexpr float kSlideHeight = 520.0f;

eng::UiImage& Rounded(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const ui::Box& box,
                      eng::Color color, float corner) {
    eng::UiImage& image = ui::Panel(scene, parent, name, box, color);
    image.sprite = eng::art::kRoundedRect;
    image.type = eng::ImageType::Sliced;
    image.cornerSize = corner;
    return image;
}

ui::Box LeftOf(float x, eng::Vec2 size) {
    ui::Box box;
    box.anchorMin = box.anchorMax = {0.0f, 0.5f};
    box.pivot = {0.0f, 0.5f};
    box.size = size;
    box.position = {x, 0.0f};
    return box;
}

void AddSlide(eng::Scene& scene, eng::RectTransform& strip, int index, const PromotedApp& app, MoreGames* panel) {
    // The strip's left edge is the panel's centre: slide 0 is centred on it.
    eng::RectTransform& spacer =
        ui::Element(scene, strip.gameObject(), "Slide" + std::to_string(index),
                    LeftOf(kSlideWidth * (static_cast<float>(index) - 0.5f), {kSlideWidth, kSlideHeight}));
    // The tappable card: the reference frame's width, in the slide's middle.
    ui::Box card;
    card.size = {kCardWidth, kSlideHeight};
    eng::UiImage& slide = ui::Panel(scene, spacer.gameObject(), "Card", card, eng::Color{0.0f, 0.0f, 0.0f, 0.0f});
    const std::string link = app.link;
    slide.gameObject().AddComponent<eng::Button>()->onClick.AddListener([panel, link] { panel->OpenAppStore(link); });
    ui::Box picture;
    // Picture and texts keep clear of the previous and next buttons (±385 units).
    picture.size = {300.0f, 300.0f};
    picture.position = {-220.0f, 20.0f};
    eng::UiImage& art = ui::Panel(scene, slide.gameObject(), "Picture", picture, eng::Color::White());
    art.sprite = app.picture;
    art.raycastTarget = false;
    ui::Box name;
    name.size = {420.0f, 120.0f};
    name.position = {170.0f, 60.0f};
    ui::Label(scene, slide.gameObject(), "Name", name, app.name, 52.0f, eng::HorizontalAlign::Left).bold = true;
    name.position = {170.0f, -50.0f};
    ui::Label(scene, slide.gameObject(), "Get", name, "Tap to see it in the store", 32.0f,
              eng::HorizontalAlign::Left)
        .color = ui::Palette::dim;
}

eng::UiImage& Tile(eng::Scene& scene, eng::GameObject& parent, const char* name, float x,
                   std::function<void()> open) {
    eng::UiImage& frame = Rounded(scene, parent, name, ui::FromTop({x, 500}, {290, 290}), kTileFrame, 40.0f);
    frame.gameObject().AddComponent<eng::Button>()->onClick.AddListener(std::move(open));
    ui::Box inner = ui::Fill();
    eng::UiImage& picture = ui::Panel(scene, frame.gameObject(), "Picture", inner, eng::Color::White());
    picture.sprite = eng::art::kRoundedRect;
    picture.raycastTarget = false;
    return picture;
}

}  // namespace

MoreGames& AddMoreGamesPanel(eng::Scene& scene, eng::CanvasGroup* mainMenu) {
    return AddMoreGamesPanel(scene, mainMenu, BuiltInPromotedApps());
}

MoreGames& AddMoreGamesPanel(eng::Scene& scene, eng::CanvasGroup* mainMenu, const std::vector<PromotedApp>& apps,
                             int sortingOrder) {
    eng::ConstructionScope construction(scene);
    RegisterPromotedArt(scene.engine().Service<eng::Renderer>().art(), apps);

    eng::Canvas& canvas = ui::MakeCanvas(scene, "MoreGamesCanvas", sortingOrder);
    // The slides are 1080 units wide: on a narrower screen than 9:16 the whole width stays in view.
    canvas.scaleMode = eng::CanvasScaleMode::FitReference;
    eng::GameObject& root = canvas.gameObject();
    MoreGames& more = *root.AddComponent<MoreGames>();
    MoreGames* self = &more;
    more.raycatt = root.AddComponent<eng::CanvasGroup>();
    more.MainmenuCanvas = mainMenu;
    more.delayBetweenItems = 0.015f;
    for (const PromotedApp& app : apps) {
        more.moregamesids.push_back(app.link);
        more.moreimages.push_back(app.picture);
    }

    // The frame: it pops in with an overshoot.
    eng::GameObject& screen = ui::Element(scene, root, "MoreGamesScreen", ui::Fill()).gameObject();
    more.Screen = screen.AddComponent<eng::CanvasGroup>();
    ui::Panel(scene, screen, "Backdrop", ui::Fill(), kBackdrop);
    // Window and content are laid out for 1080 × 1920 and centred on a taller screen.
    ui::Box windowBox;
    windowBox.size = {1000.0f, 1600.0f};
    eng::GameObject& window = Rounded(scene, screen, "Window", windowBox, kWindow, 60.0f).gameObject();
    ui::Label(scene, window, "Title", ui::FromTop({0, 110}, {900, 110}), "More games", 72.0f).bold = true;
    ui::Box closeBox;
    closeBox.anchorMin = closeBox.anchorMax = {0.5f, 0.0f};
    closeBox.size = {420.0f, 110.0f};
    closeBox.position = {0.0f, 110.0f};
    more.closebutton = &ui::MakeButton(scene, window, "CloseMoreGames", closeBox, "Close", [self] { self->HideInfo(); });

    // The content: tiles and slideshow, popping in after the frame.
    ui::Box contentBox;
    contentBox.size = {1080.0f, 1920.0f};
    eng::GameObject& content = ui::Element(scene, root, "MoreGamesContent", contentBox).gameObject();
    more.ContainerTransfort = &content;
    more.more1 = &Tile(scene, content, "Tile1", -330.0f, [self] { self->OpenMore1(); });
    more.more2 = &Tile(scene, content, "Tile2", 0.0f, [self] { self->OpenMore2(); });
    more.more3 = &Tile(scene, content, "Tile3", 330.0f, [self] { self->OpenMore3(); });

    ui::Box stripBox;
    // Anchored at the panel's top centre; the slideshow moves it by a slide's
    // width per slide, so at 0 the first slide is centred.
    stripBox.anchorMin = stripBox.anchorMax = {0.5f, 1.0f};
    stripBox.pivot = {0.0f, 1.0f};
    stripBox.size = {kSlideWidth * static_cast<float>(apps.size() > 0 ? apps.size() : 1), kSlideHeight};
    stripBox.position = {0.0f, -780.0f};
    eng::RectTransform& strip = ui::Element(scene, content, "Slides", stripBox);
    more.container = &strip;
    for (size_t i = 0; i < apps.size(); ++i) AddSlide(scene, strip, static_cast<int>(i), apps[i], self);

    more.prevButton = &ui::MakeButton(scene, content, "PreviousSlide", ui::FromTop({-440, 1040}, {110, 140}), "<",
                                      {}, ui::Palette::quietButton);
    more.nextButton = &ui::MakeButton(scene, content, "NextSlide", ui::FromTop({440, 1040}, {110, 140}), ">", {},
                                      ui::Palette::quietButton);
    return more;
}

}  // namespace pegfall
