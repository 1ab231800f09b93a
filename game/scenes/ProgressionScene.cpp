/*
 * Builds the progression scene and the parts that the progression room shares with it. Backdrop
 * returns the page that the other parts are parented to, Chart adds a panel with a
 * ProgressionChart component, and BestTiles adds two more texts for that chart. The builders fill
 * no scores in: they store pointers to texts and rects in the chart's fields. A chart therefore
 * has to be made before its tiles and match count are attached.
 */
#include "game/scenes/ProgressionScene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ArtLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/art/GameArt.h"
#include "game/FrameScripts/ProgressionChart.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/PlatformUi.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {

constexpr eng::Color kPanel = eng::Color::Hex(0x132C4F);
constexpr eng::Color kFaintPeg = eng::Color::Hex(0x4895EF, 0.12f);
constexpr eng::Color kTodayTile = eng::Color::Hex(0x1D6F6A);
constexpr eng::Color kAllTimeTile = eng::Color::Hex(0x8A5A12);
constexpr eng::Color kBestLine = eng::Color::Hex(0xFFB627, 0.8f);
constexpr eng::Color kCaption = eng::Color::Hex(0xB8C4D6);
constexpr eng::Color kLobbyButton = eng::Color::Hex(0xFFB627);

// Turns an existing panel into a rounded one and returns the same image, so it can wrap a
// ui::Panel call. Sliced drawing keeps the corners at their size whatever the panel's proportions.
// It also turns off raycasts, since these panels are not controls.
eng::UiImage& Rounded(eng::UiImage& image, float corner) {
    image.sprite = std::string(eng::art::kRoundedRect);
    image.type = eng::ImageType::Sliced;
    image.cornerSize = corner;
    image.raycastTarget = false;
    return image;
}

ui::Box Anchored(eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 pivot, eng::Vec2 size, eng::Vec2 position) {
    ui::Box box;
    box.anchorMin = anchorMin;
    box.anchorMax = anchorMax;
    box.pivot = pivot;
    box.size = size;
    box.position = position;
    return box;
}

// Returns the value text rather than the tile, because that is what the chart needs to hold. It
// reads "0" until something writes to it. Positions inside are relative to the tile: y = 125 is
// the middle of its 250 units.
eng::Text& Tile(eng::Scene& scene, eng::GameObject& page, const char* name, float x, float top, const char* caption,
                eng::Color color) {
    eng::GameObject& tile =
        Rounded(ui::Panel(scene, page, name, ui::FromTop({x, top}, {470, 250}), color), 40.0f).gameObject();
    // A ring like the board's hoop marks a best score.
    eng::UiImage& ring = ui::Panel(scene, tile, "Ring", ui::FromTop({-170, 125}, {80, 80}), {1, 1, 1, 0.35f});
    ring.sprite = std::string(eng::art::kRing);
    ring.raycastTarget = false;
    ui::Label(scene, tile, "Caption", ui::FromTop({30, 60}, {400, 60}), caption, 38.0f).color = kCaption;
    eng::Text& value = ui::Label(scene, tile, "Value", ui::FromTop({30, 160}, {400, 110}), "0", 88.0f);
    value.bold = true;
    return value;
}

}  // namespace

namespace progression_parts {

eng::GameObject& Backdrop(eng::Scene& scene, eng::GameObject& canvas, const char* title) {
    // The backdrop sprite below is named from the game's art, so that art is registered first.
    art::RegisterGameArt(scene.engine());
    eng::UiImage& sky = ui::Panel(scene, canvas, "Background", ui::Fill(), eng::Color::White());
    // The game's night sky, as in the menu and the match.
    sky.sprite = std::string(art::kBackdrop);
    // The sky image doubles as the page: everything added to the screen afterwards becomes its
    // child.
    eng::GameObject& page = sky.gameObject();
    // Faint pegs in the board's lattice behind everything.
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 7; ++col) {
            // Odd rows shift by half the 160-unit spacing. Even rows run from -480 to 480 and odd
            // rows from -400 to 560, where the last peg lies just past the 540-unit half width of
            // the frame.
            const float x = -480.0f + 160.0f * static_cast<float>(col) + (row % 2 ? 80.0f : 0.0f);
            eng::UiImage& peg = ui::Panel(scene, page, "FaintPeg",
                                          ui::FromTop({x, 80.0f + 160.0f * static_cast<float>(row)}, {36, 36}),
                                          kFaintPeg);
            peg.sprite = std::string(eng::art::kCircle);
            peg.raycastTarget = false;
        }
    ui::Label(scene, page, "Title", ui::FromTop({0, 130}, {1000, 130}), title, 84.0f).bold = true;
    return page;
}

// Each tile is 470 wide and centred 260 from the middle, which leaves a gap of 50 between them and
// 45 at each side of a 1080-unit frame. The chart's two pointers are overwritten, so a chart
// drives one pair of tiles at a time.
void BestTiles(eng::Scene& scene, eng::GameObject& page, ProgressionChart& chart, float top) {
    chart.bestTodayText = &Tile(scene, page, "BestToday", -260.0f, top, "Best today", kTodayTile);
    chart.bestAllTimeText = &Tile(scene, page, "BestAllTime", 260.0f, top, "Best of all time", kAllTimeTile);
}

// The component sits on the panel itself, and its fields are filled here one by one. matchesText
// and the two best-score texts are left for the caller, who may attach them or not.
ProgressionChart& Chart(eng::Scene& scene, eng::GameObject& page, const char* caption, eng::Vec2 centre,
                        eng::Vec2 size, int bars, bool byDay) {
    eng::GameObject& panel =
        Rounded(ui::Panel(scene, page, byDay ? "DailyChart" : "RecentChart", ui::FromTop(centre, size), kPanel), 36.0f)
            .gameObject();
    ProgressionChart& chart = *panel.AddComponent<ProgressionChart>();
    chart.barsShown = bars;
    chart.byDay = byDay;
    ui::Label(scene, panel, "Caption", ui::FromTop({0, 58}, {size.x - 80.0f, 70}), caption, 42.0f,
              eng::HorizontalAlign::Left)
        .bold = true;

    // Takes 40 units off each side, 110 off the top for the header and 40 off the bottom. A 1000 x
    // 560 panel gets an area of 920 x 410 centred at y = 315, so it ends at 520. The panel must be
    // larger than 80 x 150 for any area to remain.
    const eng::Vec2 area{size.x - 80.0f, size.y - 150.0f};
    eng::RectTransform& chartArea = ui::Element(scene, panel, "ChartArea", ui::FromTop({0, 110.0f + area.y * 0.5f}, area));
    chart.chartArea = &chartArea;

    // The best of all time: a line across the chart with its value at the right.
    eng::UiImage& line = ui::Panel(scene, chartArea.gameObject(), "BestLine",
                                   Anchored({0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 4}, {0, 0}), kBestLine);
    line.raycastTarget = false;
    // The anchors stretch the line over the area's full width, 4 units thick; it starts on the
    // bottom edge.
    chart.bestLine = &line.rectTransform();
    // Its value sits in the panel's header, clear of the bars' own values.
    eng::Text& best = ui::Label(scene, panel, "BestLineValue", ui::FromTop({size.x * 0.5f - 210.0f, 58}, {340, 50}),
                                "", 30.0f, eng::HorizontalAlign::Right);
    // The line's colour is slightly transparent; its value is drawn opaque so that the small text
    // stays readable.
    best.color = kBestLine.WithAlpha(1.0f);
    best.bold = true;
    chart.bestLineText = &best;

    // Parented to the chart area and filling it, so the message is centred where the bars would
    // be.
    eng::Text& empty = ui::Label(scene, chartArea.gameObject(), "Empty", ui::Fill(),
                                 "No final scores yet.\nPlay a match to start the chart.", 38.0f);
    empty.color = kCaption;
    empty.wrap = true;
    chart.emptyText = &empty;
    return chart;
}

}  // namespace progression_parts

void BuildProgressionScene(eng::Scene& scene) {
    eng::ConstructionScope construction(scene);
    scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
    eng::Canvas& canvas = ui::MakeCanvas(scene, "ProgressionCanvas", 0);
    eng::GameObject& page = progression_parts::Backdrop(scene, canvas.gameObject(), "Your progress");

    // One chart serves this whole screen, feeding the tiles and the match count as well. It spans
    // y 560 to 1460, between the tiles that end at 505 and the count that starts at 1500.
    ProgressionChart& chart =
        progression_parts::Chart(scene, page, "Recent final scores", {0, 1010}, {1000, 900}, 12, false);
    progression_parts::BestTiles(scene, page, chart, 380.0f);
    eng::Text& matches = ui::Label(scene, page, "MatchesPlayed", ui::FromTop({0, 1530}, {1000, 60}), "", 36.0f);
    matches.color = kCaption;
    chart.matchesText = &matches;

    eng::Button& lobby = ui::MakeButton(scene, page, "BackToLobby", ui::FromTop({0, 1740}, {720, 150}),
                                        "Back to the lobby", [] { TournamentService::ReturnToLobby(); }, kLobbyButton);
    // Caption returns a pointer, so the styling is skipped if the button has no caption.
    if (eng::Text* label = ui::Caption(lobby)) {
        label->fontSize = 56.0f;
        label->color = ui::Palette::buttonText;
    }
}

void RegisterProgressionScene(eng::SceneManager& scenes) {
    scenes.Register(game::SceneNames::Progression, game::SceneIndices::Progression, BuildProgressionScene);
}

}  // namespace pegfall
