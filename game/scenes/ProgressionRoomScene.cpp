/*
 * Assembles the progression room from the shared progression_parts: a backdrop page, two charts,
 * the best-score tiles, a match count and a lobby button. The builder only creates and connects
 * elements; the two ProgressionChart components receive the texts. The charts must exist before
 * the tiles and the match count, which are attached to them by pointer.
 */
#include "game/scenes/ProgressionRoomScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/FrameScripts/ProgressionChart.h"
#include "game/scenes/ProgressionScene.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/PlatformUi.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {
constexpr eng::Color kCaption = eng::Color::Hex(0xB8C4D6);
}  // namespace

void BuildProgressionRoomScene(eng::Scene& scene) {
    // Held in a named variable so that it spans the whole build.
    eng::ConstructionScope construction(scene);
    scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
    eng::Canvas& canvas = ui::MakeCanvas(scene, "ProgressionRoomCanvas", 0);
    eng::GameObject& page = progression_parts::Backdrop(scene, canvas.gameObject(), "Progression room");

    ProgressionChart& days =
        progression_parts::Chart(scene, page, "Best score of each day", {0, 800}, {1000, 560}, 7, true);
    // The daily chart owns the tiles and the recent chart owns the match count, so each of these
    // texts has a single chart behind it.
    progression_parts::BestTiles(scene, page, days, 360.0f);
    ProgressionChart& recent =
        progression_parts::Chart(scene, page, "Recent final scores", {0, 1320}, {1000, 440}, 12, false);
    eng::Text& matches = ui::Label(scene, page, "MatchesPlayed", ui::FromTop({0, 1580}, {1000, 60}), "", 36.0f);
    matches.color = kCaption;
    recent.matchesText = &matches;

    // Spans y 1690 to 1830, clear of the match count that ends at 1610.
    eng::Button& lobby = ui::MakeButton(scene, page, "BackToLobby", ui::FromTop({0, 1760}, {720, 140}),
                                        "Back to the lobby", [] { TournamentService::LaunchLobby(); });
    if (eng::Text* label = ui::Caption(lobby)) label->fontSize = 52.0f;
}

void RegisterProgressionRoomScene(eng::SceneManager& scenes) {
    scenes.Register(game::SceneNames::ProgressionRoom, game::SceneIndices::ProgressionRoom,
                    BuildProgressionRoomScene);
}

}  // namespace pegfall
