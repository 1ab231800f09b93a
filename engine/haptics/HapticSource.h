#pragma once
// A haptic source on a scene object: plays its clip through the HapticEngine
// when the global switch lets it through. The clip may be replaced before
// each play. A pulse is not tied to the object's life, so an inactive
// source can still start one (a panel that is about to open, for example).

#include "engine/core/Component.h"
#include "engine/haptics/HapticClip.h"

namespace eng {

class HapticSource : public Component {
public:
    HapticClipPtr clip;

    // Plays `clip` (a warning and nothing without one), replacing any
    // pattern still playing.
    void Play();
    // Stops the pattern if this source started it.
    void Stop();
    // Whether the pattern this source started is still playing.
    bool isPlaying() const;

    void OnDestroy() override { Stop(); }
};

}  // namespace eng
