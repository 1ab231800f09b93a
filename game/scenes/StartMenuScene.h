#pragma once
// The builder of the start-menu scene (registered under
// game::SceneNames::StartMenu at game::SceneIndices::StartMenu): the menu with
// its play, tutorial, settings, more-games and rate buttons, the first-launch
// tutorial, the settings panel, the more-games panel, and the platform's
// persistent scene manager (created only when none exists yet).

namespace eng {
class Scene;
class SceneManager;
}  // namespace eng

namespace pegfall {

void BuildStartMenuScene(eng::Scene& scene);
// Registers the start menu under its name and build index.
void RegisterStartMenuScene(eng::SceneManager& scenes);

}  // namespace pegfall
