#pragma once
// The builder of the progression scene (registered under
// game::SceneNames::Progression at game::SceneIndices::Progression), the scene
// the score summary moves on to. It holds an empty canvas until its content
// is built.

namespace eng {
class Scene;
}

namespace pegfall {

void BuildProgressionScene(eng::Scene& scene);

}  // namespace pegfall
