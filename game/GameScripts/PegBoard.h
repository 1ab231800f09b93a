#pragma once
// The game scene's peg parts: the peg registry with its removal burst, the
// match sound manager with its sources and the peg-hit pulse, and a
// provisional board of staggered peg rows for the time before the authored
// boards are placed by the board manager.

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

// Rows of pegs across the middle of the play field, every `specialEvery`-th
// peg a special one (0 for none). Returns the board's root object.
eng::GameObject& AddProvisionalBoard(eng::Scene& scene, int rows = 6, int specialEvery = 7);

}  // namespace pegfall
