#pragma once
// What the EventSystem tells UI components about a pointer (a finger or the
// mouse), and the interfaces a component implements to hear it.
//
// Positions are screen pixels: origin at the bottom-left of the window, y up
// (see engine/render/DrawList.h). A handler is found by walking up from the
// object under the pointer to the first object that has a live component
// implementing the interface; every such component on that object is called.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Canvas;
class GameObject;
class Graphic;

// One pointer's state this frame, as the input layer reports it.
struct PointerSample {
    // The mouse is 0 (its left button); touches use their finger id + 1.
    int pointerId = 0;
    Vec2 position{};
    // Went down this frame (a press and release may share one frame).
    bool pressed = false;
    // Went up this frame.
    bool released = false;
    // The system took the pointer away (a cancelled touch): drags end, no click.
    bool canceled = false;
};

// One graphic under a screen point.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    // The canvas's sort order and the graphic's place in its canvas's drawing
    // order: results are sorted topmost (drawn last) first.
    int sortOrder = 0;
    int depth = 0;
    Vec2 screenPosition{};
};

// The pointer's story from press to release, handed to every handler.
struct PointerEventData {
    int pointerId = 0;
    // The current pointer position and its change since the previous event.
    Vec2 position{};
    Vec2 delta{};
    // Where the press began.
    Vec2 pressPosition{};
    // The topmost graphic under the pointer when the event was sent (moves
    // are sent only to a drag handler, and only they test it again).
    RaycastResult pointerCurrentRaycast{};
    // The topmost graphic under the press.
    RaycastResult pointerPressRaycast{};
    // The object that took the press (pointer-down or click handler), if any.
    Ref<GameObject> pointerPress;
    // The object that takes drag events, if any.
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    // Cleared when a drag on another object took the pointer from the press.
    bool eligibleForClick = false;
    // Drag handlers may clear this in OnInitializePotentialDrag to start
    // dragging at the first movement (sliders do).
    bool useDragThreshold = true;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

// A press and release on the same object, not taken over by a drag elsewhere.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

// Drag events: OnInitializePotentialDrag at the press, OnBeginDrag once the
// pointer has moved past the drag threshold, OnDrag at every movement after
// that, OnEndDrag at the release (or cancel).
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& /*data*/) {}
    virtual void OnBeginDrag(PointerEventData& /*data*/) {}
    virtual void OnDrag(PointerEventData& data) = 0;
    virtual void OnEndDrag(PointerEventData& /*data*/) {}
};

}  // namespace eng
