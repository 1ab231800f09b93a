#pragma once
// Boards read from files turned into layout templates for LevelLayoutManager.
//
//   manager->layoutTemplates = LoadBoardTemplates(DefaultBoardFolder());
//
// A template builds the board under its root object: pegs from the peg
// template, static obstacles (boxes and circles with their colliders and
// sprites) and groups that carry a MovingElement or a RotatingElement with
// their own children, each placed relative to what holds it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/GameScripts/BoardFile.h"
#include "game/GameScripts/LevelLayoutManager.h"

namespace pegfall {

// The tint of an obstacle whose file gives none.
inline constexpr eng::Color kObstacleColor = eng::Color::Hex(0x8A9BB5);

// Fills `root` with the board's pieces (root itself is left where it is).
void BuildBoard(eng::GameObject& root, const BoardDefinition& board);
// The template of one board; it is named as the board.
LayoutTemplate BoardLayoutTemplate(std::shared_ptr<const BoardDefinition> board);
// Every *.json file of the folder, in the order of their file names (the same
// on every device, since the shared draw picks by index). A refused file
// leaves an empty entry named by its file, and its problem is logged as an
// error; accepted oddities are logged as warnings. A missing folder gives no
// templates, with an error. Each refusal (naming its file) is also added to
// `problems` when given.
std::vector<LayoutTemplate> LoadBoardTemplates(const std::filesystem::path& folder,
                                               std::vector<std::string>* problems = nullptr);
// Adds the board manager to the game scene being built, with the boards of
// GameBoards() (read once per process) as its templates.
LevelLayoutManager& AddLevelLayout(eng::Scene& scene);
// The developer's board option: each time the game scene is loaded outside a
// tournament match, its board manager shows board `index` instead of drawing
// one (specificLayoutIndex and the settings-changed hook). In a match the
// draw stands, with a warning, so every player keeps the same board.
void ShowLayoutOutsideMatches(eng::Engine& engine, int index);
// The folder of the game's boards (see BoardFolder() in BoardSet.h).
std::filesystem::path DefaultBoardFolder();

}  // namespace pegfall
