#pragma once
// PopUpRest: where a pop-up element rests, noted by PopUp the first time it
// pops the element up (its anchored position and scale then). Later pop-ups
// of the same element start from here, so a second award shown while (or
// after) the first one played neither drifts down nor stays shrunk to zero.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class PopUpRest : public Component {
public:
    Vec2 anchoredPosition{};
    Vec3 scale{1.0f, 1.0f, 1.0f};
};

}  // namespace eng
