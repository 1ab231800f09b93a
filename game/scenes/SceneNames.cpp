/*
 * Defines the scene name strings behind SceneNames; each text is spelled exactly like the constant
 * that holds it.
 */
#include "game/scenes/SceneNames.h"

namespace game {

const char* const SceneNames::StartMenu = "StartMenu";
const char* const SceneNames::Game = "Game";
const char* const SceneNames::Progression = "Progression";
const char* const SceneNames::Lobby = "Lobby";
const char* const SceneNames::ProgressionRoom = "ProgressionRoom";

}  // namespace game
