#pragma once
// EventSystem: turns pointers into UI events. Each frame (in its Update) it
// takes the pointer samples of the frame, hit-tests them against the
// canvases and sends pointer-down, pointer-up, click and drag events to the
// components under them (see PointerEvents.h).
//
// It knows nothing of the input device: pointer samples are handed to it
// with Feed, or read from pointerSource when one is installed, or else from
// the engine's Input service (ReadPointers: the touches, or the left mouse
// button when no finger is down). Samples fed for a frame take the place of
// the others for that frame. A pointer that sends no sample in a frame is
// taken to be held where it was.
//
// Hit test: every enabled canvas, topmost first (highest sort order, the
// later of equal ones), and within a canvas the graphics drawn last first.
// A graphic counts when its object is active, it is enabled, raycastTarget is
// set, no canvas group above it has blocksRaycasts cleared, and the pointer
// lies in its (possibly scaled or turned) rectangle. Alpha plays no part.
//
// The current event system is the first enabled one that is still alive.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Engine;

// The frame's pointers as the Input service has them: one sample per touch
// (pointer id = finger id + 1), or the left mouse button (id 0) while it is
// pressed, held or released. Nothing when there is no Input service.
void ReadPointers(Engine& engine, std::vector<PointerSample>& out);

class EventSystem : public Component {
public:
    // Pixels a press must travel before a drag begins (unless the drag
    // handler asks for none, as sliders do).
    float dragThreshold = 10.0f;

    // Fills the frame's samples; installed by the input layer.
    using PointerSource = std::function<void(Engine&, std::vector<PointerSample>&)>;
    PointerSource pointerSource;

    // The current event system of this engine, or nullptr.
    static EventSystem* current(Engine& engine);

    // Queues a sample for this frame's processing.
    void Feed(const PointerSample& sample);

    // Every graphic under the screen point, topmost first. `out` is cleared first.
    void RaycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out) const;
    std::vector<RaycastResult> RaycastAll(Vec2 screenPosition) const;
    // The pointer's data as the event system sees it (its position set), hit-tested.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) const {
        RaycastAll(data.position, out);
    }
    // True when any graphic lies under the point.
    bool IsPointerOverUI(Vec2 screenPosition) const;

    // Whether the pointer is pressed, and its event data while it is.
    bool IsPointerPressed(int pointerId) const;
    const PointerEventData* PointerData(int pointerId) const;

    // Processes the frame's samples now (Update calls it).
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Pointer {
        PointerEventData data;
        bool down = false;
    };

    Pointer& PointerFor(int id);
    void Press(Pointer& pointer, Vec2 position);
    void Move(Pointer& pointer, Vec2 position);
    void Release(Pointer& pointer, Vec2 position, bool canceled);
    void CancelAll();
    // The topmost graphic under the point (empty result when none).
    RaycastResult Topmost(Vec2 position) const;

    std::vector<PointerSample> fed_;
    std::vector<PointerSample> frame_;
    std::vector<Pointer> pointers_;
    mutable std::vector<RaycastResult> hits_;
    mutable std::vector<class Canvas*> canvases_;
};

}  // namespace eng
