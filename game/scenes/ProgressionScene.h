#pragma once
// The builder of the progression scene (registered under
// game::SceneNames::Progression at game::SceneIndices::Progression), the scene
// the score summary moves on to. It holds an empty canvas until its content
// is built.

namespace eng {
class Scene;
class SceneManager;
}  // namespace eng

namespace pegfall {

void BuildProgressionScene(eng::Scene& scene);
// Registers the progression scene under its name and build index.
void RegisterProgressionScene(eng::SceneManager& scenes);

}  // namespace pegfall
