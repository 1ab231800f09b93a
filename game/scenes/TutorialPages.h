#pragma once
// The tutorial as the start menu holds it: a backdrop over the menu, and the
// tutorial canvas with five swipeable pages that teach the game (aiming and
// the preview, lighting and clearing pegs, buckets and multipliers, the hoop,
// the clock and the bonuses), their dots, and next, previous, first-page and
// close controls. The pictures are made of the art library's shapes.
// Both start inactive; the TutorialManager fades them in.

#include <string>
#include <vector>

namespace eng {
class Button;
class GameObject;
class Scene;
}  // namespace eng

namespace pegfall {

class TutorialManager;
class TutorialScreen;

struct TutorialParts {
    TutorialManager* manager = nullptr;
    TutorialScreen* screen = nullptr;
    eng::Button* closeButton = nullptr;
};

// The page titles, in order.
const std::vector<std::string>& TutorialPageTitles();

// Builds the backdrop and the tutorial under `parent` (a full-screen element)
// and the TutorialManager on `managerObject`.
TutorialParts AddTutorial(eng::Scene& scene, eng::GameObject& parent, eng::GameObject& managerObject);

}  // namespace pegfall
