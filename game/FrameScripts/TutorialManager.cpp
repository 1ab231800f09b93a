/*
 * Fades a tutorial canvas and the shared backdrop as a pair through the engine's tween runner.
 * Both directions first kill the fades still running on their targets, so the latest call decides
 * whether the pair ends visible or hidden. Deactivation hangs on the completion of the canvas's
 * fade-out.
 */
#include "game/FrameScripts/TutorialManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"

namespace pegfall {

void TutorialManager::showtutorial(eng::CanvasGroup* tutorial) {
    eng::TweenRunner& tweens = engine().tweens;
    // A fade-out still running would deactivate the canvas after this fade-in.
    if (tutorial) tweens.Kill(tutorial);
    if (FakeBGtutorial) tweens.Kill(FakeBGtutorial.Get());

    // Alpha goes to 0 before activation, so neither canvas appears at its old opacity. Showing a
    // tutorial that is already open restarts its fade from 0.
    if (tutorial) tutorial->alpha = 0.0f;
    if (FakeBGtutorial) FakeBGtutorial->alpha = 0.0f;
    if (FakeBGtutorial) FakeBGtutorial->gameObject().SetActive(true);
    if (tutorial) tutorial->gameObject().SetActive(true);
    if (tutorial) eng::DoFade(tweens, *tutorial, 1.0f, fadeDuration);
    if (FakeBGtutorial) eng::DoFade(tweens, *FakeBGtutorial, 1.0f, fadeDuration);
}

void TutorialManager::Hidetutorial(eng::CanvasGroup* tutorial) {
    eng::TweenRunner& tweens = engine().tweens;
    if (FakeBGtutorial) {
        tweens.Kill(FakeBGtutorial.Get());
        eng::DoFade(tweens, *FakeBGtutorial, 0.0f, fadeDuration);
    }
    if (!tutorial) return;
    tweens.Kill(tutorial);
    eng::Ref<eng::CanvasGroup> target(tutorial);
    // The fade may outlive this component (the tutorial canvas can sit in another object).
    eng::Ref<TutorialManager> self(this);
    // Both fades last fadeDuration, so the canvas's completion serves for the backdrop too. Each
    // reference is tested again because its object may have gone during the fade.
    eng::DoFade(tweens, *tutorial, 0.0f, fadeDuration).OnComplete([self, target] {
        if (self && self->FakeBGtutorial) self->FakeBGtutorial->gameObject().SetActive(false);
        if (target) target->gameObject().SetActive(false);
    });
}

void TutorialManager::showtuto() { showtutorial(Tutorialcanvas.Get()); }

void TutorialManager::hidetuto() { Hidetutorial(Tutorialcanvas.Get()); }

}  // namespace pegfall
