#include "game/GameScripts/WallTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/GameScripts/PlayFieldArt.h"

namespace pegfall {

namespace {
// Walls neither grip nor bounce by themselves: the ball's own material
// decides how lively a bounce off the side is.
constexpr eng::PhysicsMaterial2D kWallMaterial{0.0f, 0.0f};
}  // namespace

void NameWallLayer() {
    if (eng::Layers::LayerToName(kWallLayer) != kWallLayerName) eng::Layers::SetName(kWallLayer, kWallLayerName);
}

void BuildWall(eng::GameObject& wall) {
    wall.layer = kWallLayer;
    auto* box = wall.AddComponent<eng::BoxCollider2D>();
    box->SetSize({1.0f, 1.0f});
    box->SetMaterial(kWallMaterial);
    wall.AddComponent<WallEdge>();
}

eng::Template WallTemplate() { return BuildWall; }

}  // namespace pegfall
