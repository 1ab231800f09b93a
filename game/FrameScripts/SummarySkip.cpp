#include "game/FrameScripts/SummarySkip.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/FrameScripts/ScoreScreen.h"

namespace pegfall {

namespace {

bool PressedThisFrame(const eng::Input& input) {
    if (input.GetMouseButtonDown(0)) return true;
    for (int i = 0; i < input.touchCount(); ++i)
        if (input.GetTouch(i).phase == eng::TouchPhase::Began) return true;
    return false;
}

}  // namespace

void SummarySkip::Start() {
    // Nothing to skip before the summary opens.
    if (ScoreScreen* screen = summary.Get()) screen->WakeWhenShown(*this);
}

void SummarySkip::Update() {
    ScoreScreen* screen = summary.Get();
    if (!screen || !screen->scoreShown) return;
    // A reveal is skipped once: nothing is left to watch.
    if (screen->revealSkipped) {
        SetUpdating(false);
        return;
    }
    const eng::Input* input = engine().FindService<eng::Input>();
    if (input && PressedThisFrame(*input)) screen->SkipReveal();
}

}  // namespace pegfall
