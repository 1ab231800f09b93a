#pragma once
// The builder of the local platform's lobby scene (registered under
// game::SceneNames::Lobby at game::SceneIndices::Lobby).

namespace eng {
class Scene;
}

namespace pegfall {

void BuildLobbyScene(eng::Scene& scene);

}  // namespace pegfall
