#pragma once
// One raw input event, in screen pixels: origin at the bottom-left corner of
// the window, x to the right, y up (the engine's screen coordinates, as in
// DrawList.h). The SDL source and the input script both produce these; the
// Input service turns them into touches with phases and mouse-button edges.

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

enum class InputEventType : uint8_t {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    MouseDown,
    MouseUp,
    MouseMove,
    FocusGained,
    FocusLost,
};

// Highest finger id and mouse button an event may carry.
constexpr int kMaxFingerId = 1023;
constexpr int kMouseButtonCount = 5;

struct InputEvent {
    InputEventType type = InputEventType::MouseMove;
    // The finger id for touch events, the button for mouse presses
    // (0 left, 1 right, 2 middle, 3 and 4 the side buttons); unused otherwise.
    int id = 0;
    Vec2 position{};

    constexpr bool operator==(const InputEvent&) const = default;

    static constexpr InputEvent Touch(InputEventType type, int finger, Vec2 p) { return {type, finger, p}; }
    static constexpr InputEvent Mouse(InputEventType type, int button, Vec2 p) { return {type, button, p}; }
    static constexpr InputEvent MouseMoveTo(Vec2 p) { return {InputEventType::MouseMove, 0, p}; }
    static constexpr InputEvent Focus(bool gained) {
        return {gained ? InputEventType::FocusGained : InputEventType::FocusLost, 0, {}};
    }
};

constexpr bool IsTouchEvent(InputEventType type) {
    return type == InputEventType::TouchDown || type == InputEventType::TouchMove || type == InputEventType::TouchUp ||
           type == InputEventType::TouchCancel;
}
constexpr bool IsMouseEvent(InputEventType type) {
    return type == InputEventType::MouseDown || type == InputEventType::MouseUp || type == InputEventType::MouseMove;
}

std::string_view InputEventTypeName(InputEventType type);

}  // namespace eng
