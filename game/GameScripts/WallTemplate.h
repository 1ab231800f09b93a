#pragma once
// The play-field wall: an upright box one world unit wide and tall at scale 1
// (so its scale is its size), on the wall layer. The walls stand just outside
// the screen, so they carry a collider and nothing to draw.

#include <cstdint>

#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"

namespace pegfall {

// The layer the walls stand on; the cannon's preview bounces off this layer.
inline constexpr int kWallLayer = 8;
inline constexpr const char* kWallLayerName = "Wall";
inline constexpr uint32_t kWallLayerMask = eng::Layers::Bit(kWallLayer);

// Gives the wall layer its name (harmless when it already has it).
void NameWallLayer();

// Builds one wall.
void BuildWall(eng::GameObject& wall);

// The wall as an object template.
eng::Template WallTemplate();

}  // namespace pegfall
