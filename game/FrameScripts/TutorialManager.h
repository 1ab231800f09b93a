#pragma once
// TutorialManager: fades the tutorial canvas and the backdrop behind it in
// and out. The tutorial's pages live inside the canvas (TutorialScreen); this
// component only shows and hides the whole of it.
//
//   tutorial.showtutorial(tutorial.Tutorialcanvas.Get());   // 0.3 s fade-in
//   tutorial.Hidetutorial(tutorial.Tutorialcanvas.Get());   // 0.3 s fade-out, then inactive

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class CanvasGroup;
}

namespace pegfall {

class TutorialManager : public eng::Component {
public:
    // A backdrop shown behind the tutorial, over the menu.
    eng::Ref<eng::CanvasGroup> FakeBGtutorial;
    // The tutorial itself.
    eng::Ref<eng::CanvasGroup> Tutorialcanvas;

    // Length of each fade, seconds.
    static constexpr float fadeDuration = 0.3f;

    // Activates the backdrop and `tutorial` from alpha 0 and fades both to 1.
    void showtutorial(eng::CanvasGroup* tutorial);
    // Fades the backdrop and `tutorial` to 0, then deactivates both.
    void Hidetutorial(eng::CanvasGroup* tutorial);
    // For the menu's own controls: open and close the tutorial at any time.
    void showtuto();
    void hidetuto();
};

}  // namespace pegfall
