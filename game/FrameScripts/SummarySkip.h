#pragma once
// A tap anywhere while the summary reveals its figures skips to the end of
// the reveal (ScoreScreen::SkipReveal). It sits on the summary's own object
// and only reads the pointer; the submission, which the summary makes as it
// opens, is long done by then and never waits on the reveal.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pegfall {

class ScoreScreen;

class SummarySkip : public eng::Component {
public:
    // Authored reference.
    eng::Ref<ScoreScreen> summary;

    void Start() override;
    void Update() override;
};

}  // namespace pegfall
