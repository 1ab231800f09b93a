#pragma once
// The progression scene (registered under game::SceneNames::Progression at
// game::SceneIndices::Progression), where the score summary moves on to: the
// best of today and of all time, and a chart of the recent final scores, all
// read from the local platform's records. Its button goes back to the lobby.
//
// The progression room (game/scenes/ProgressionRoomScene.h) reuses its parts.

#include "engine/core/Math.h"

namespace eng {
class GameObject;
class Scene;
class SceneManager;
}  // namespace eng

namespace pegfall {

class ProgressionChart;

void BuildProgressionScene(eng::Scene& scene);
// Registers the progression scene under its name and build index.
void RegisterProgressionScene(eng::SceneManager& scenes);

// The parts both progression screens are made of, on a 1080 x 1920 canvas
// (positions from the top centre, y down).
namespace progression_parts {

// The screen's backdrop with a few faint pegs, and its title.
eng::GameObject& Backdrop(eng::Scene& scene, eng::GameObject& canvas, const char* title);
// The two best-score tiles at `top`, counted up by `chart`.
void BestTiles(eng::Scene& scene, eng::GameObject& page, ProgressionChart& chart, float top);
// A chart panel centred at `centre` with its caption; the chart draws into it.
ProgressionChart& Chart(eng::Scene& scene, eng::GameObject& page, const char* caption, eng::Vec2 centre,
                        eng::Vec2 size, int bars, bool byDay);

}  // namespace progression_parts

}  // namespace pegfall
