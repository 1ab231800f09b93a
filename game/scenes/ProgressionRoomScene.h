#pragma once
// The builder of the local platform's progression room (registered under
// game::SceneNames::ProgressionRoom at game::SceneIndices::ProgressionRoom),
// which the lobby opens: the best of today and of all time, the best score of
// each of the last seven days and the recent final scores, all read from the
// platform's records. Its button goes back to the lobby.

namespace eng {
class Scene;
class SceneManager;
}  // namespace eng

namespace pegfall {

void BuildProgressionRoomScene(eng::Scene& scene);
void RegisterProgressionRoomScene(eng::SceneManager& scenes);

}  // namespace pegfall
