#pragma once
// A finger on the screen as the game sees it during one frame.

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

// Began: the finger went down this frame. Moved: it moved this frame.
// Stationary: down, not moved. Ended: lifted this frame. Canceled: the system
// took the touch away (focus lost, gesture taken over). A touch is listed for
// exactly one frame in Ended or Canceled, then it is gone.
enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

std::string_view TouchPhaseName(TouchPhase phase);

struct Touch {
    // Small and stable for the life of the touch; a lifted finger's id may be
    // reused by a later touch.
    int fingerId = 0;
    // Screen pixels, origin bottom-left, y up.
    Vec2 position{};
    // Movement since the previous frame.
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;

    bool active() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

}  // namespace eng
