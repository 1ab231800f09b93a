/*
 * Forwards to the HapticEngine service with this source's address as owner, so stopping or
 * querying concerns just the pattern it started.
 */
#include "engine/haptics/HapticSource.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/haptics/Haptics.h"

namespace eng {

void HapticSource::Play() { engine().Service<HapticEngine>().Play(clip, gameObject().name, this); }

void HapticSource::Stop() {
    // Without the service there is nothing to stop.
    if (HapticEngine* haptics = engine().FindService<HapticEngine>()) haptics->Stop(this);
}

bool HapticSource::isPlaying() const {
    const HapticEngine* haptics = engine().FindService<HapticEngine>();
    return haptics && haptics->owner() == this;
}

}  // namespace eng
