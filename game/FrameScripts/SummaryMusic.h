#pragma once
// The summary's own loop: when the summary opens (and the match music fades
// under it through the summary's music-fade hook), a slow loop rises in, and
// fades out with the scene when the player leaves. It only listens to the
// summary's state and plays a sound.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class AudioSource;
}

namespace pegfall {

class ScoreScreen;

class SummaryMusic : public eng::Component {
public:
    // Authored references.
    eng::Ref<ScoreScreen> summary;
    eng::Ref<eng::AudioSource> music;

    void Start() override;
    void Update() override;
};

}  // namespace pegfall
