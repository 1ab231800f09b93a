#pragma once
// Physics layers: every GameObject has a layer number in [0, 32); the physics
// world's collision matrix says which layers meet, and line casts take a mask
// of layer bits. Names are optional, process-wide labels for the numbers,
// set once at start-up (layer 0 is "Default").

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

namespace Layers {

// The mask bit of a layer; 0 for a number outside [0, 32).
constexpr uint32_t Bit(int layer) {
    return (layer >= 0 && layer < kLayerCount) ? (1u << static_cast<unsigned>(layer)) : 0u;
}
constexpr bool Valid(int layer) { return layer >= 0 && layer < kLayerCount; }

// Names a layer (an empty name clears it). A bad index or a name already used
// by another layer is refused with an error.
void SetName(int layer, std::string name);
// The layer of that name, or -1.
int NameToLayer(std::string_view name);
// The name of a layer, or "" when it has none.
std::string LayerToName(int layer);
// The mask of the named layers; unknown names are skipped with a warning.
uint32_t Mask(std::initializer_list<std::string_view> names);

}  // namespace Layers
}  // namespace eng
