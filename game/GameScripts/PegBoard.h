#pragma once
// The game scene's peg parts: the peg registry with its removal burst and the
// match sound manager with its sources and the peg-hit pulse. The pegs
// themselves come with the board the board manager places.

#include "engine/core/Scene.h"

namespace pegfall {

class AudioManager;
class PegManager;

struct PegParts {
    PegManager* registry = nullptr;
    AudioManager* audio = nullptr;
};

// Adds the registry and the sound manager to the scene being built.
PegParts AddPegsAndSounds(eng::Scene& scene);

}  // namespace pegfall
