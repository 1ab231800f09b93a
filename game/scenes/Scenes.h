#pragma once
// Every scene of the game, registered with the engine under the names and
// build indices of SceneNames / SceneIndices, so the platform can load them
// by name and the score summary the progression scene by index.

namespace eng {
class SceneManager;
}

namespace pegfall {

void RegisterScenes(eng::SceneManager& scenes);

}  // namespace pegfall
