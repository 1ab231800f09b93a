/*
 * Turns pointer samples into UI events. Each Update gathers the frame's samples, from Feed, a
 * custom source or Input, and passes them through Press, Move and Release, which keep one record
 * per pointer id. Those steps hit-test the canvases to find the topmost graphic, climb from it to
 * the nearest object with a suitable handler and call its handlers. The objects chosen at the
 * press stay in the record, so later moves and the release reach them even when the pointer has
 * left them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHost.h"
#include "engine/ui/UiPose.h"
#include "engine/ui/UiRoles.h"

namespace eng {

namespace {

bool Usable(const GameObject* object) { return object && !object->IsMarkedForDestroy(); }

// The first object from `start` up to its root with a live component of
// interface H.
template <typename H>
GameObject* FindHandler(GameObject* start) {
    // Climbing lets a graphic without handlers pass the event to its container, as a label inside
    // a button does. A null start gives null.
    for (Transform* t = start ? &start->transform : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject->components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return t->gameObject;
    return nullptr;
}

// Calls `call` on every live component of interface H on the object.
template <typename H, typename F>
void Send(GameObject* target, F&& call) {
    if (!Usable(target)) return;
    // By index: a handler may add components to its own object.
    const auto& components = target->components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (auto* handler = dynamic_cast<H*>(c); handler && c->IsActiveAndEnabled()) call(*handler);
    }
}

// Walks one canvas tree with each parent before its children, adding every raycast target under
// the point to out. The rectangle and pose are handed down the recursion, so each object is placed
// from its parent's result.
void CollectHits(const Transform& t, const RectTransform* parent, const RectF& parentRect, const UiPose& parentPose,
                 Canvas& canvas, Vec2 point, int& depth, std::vector<RaycastResult>& out) {
    GameObject& object = *t.gameObject;
    // The object's own flag is enough here, since an inactive parent has already ended the walk
    // for its children.
    if (!object.activeSelf()) return;
    const RectTransform* rt = nullptr;
    for (const auto& c : object.components()) {
        if (const auto* group = UiCast<CanvasGroup>(c.get())) {
            // Nothing below a group that lets hits through can be hit.
            if (group->enabled() && !group->blocksRaycasts) return;
        } else if (!rt) {
            rt = UiCast<RectTransform>(c.get());
        }
    }
    RectF own{};
    if (rt) {
        rt->SyncWith(parent, parentRect);
        own = rt->RectIn(parentRect);
    }
    const UiPose pose = parentPose.Child(t);
    bool cornersKnown = false;
    std::array<Vec2, 4> corners{};
    for (const auto& c : object.components()) {
        auto* graphic = UiCast<Graphic>(c.get());
        if (!graphic || !graphic->enabled() || !graphic->raycastTarget) continue;
        // Counted for targets the point misses too, so depth is a place in the drawing order and
        // not a count of hits.
        ++depth;
        // The corners are worked out at most once per object, and not at all when it has no
        // graphic to test.
        if (!cornersKnown) {
            corners = pose.Corners(own);
            cornersKnown = true;
        }
        if (CornersContain(corners, point)) out.push_back({&object, graphic, &canvas, canvas.sortingOrder, depth, point});
    }
    for (const Transform* child : t.children())
        CollectHits(*child, rt, rt ? own : RectF{}, pose, canvas, point, depth, out);
}

}  // namespace

void ReadPointers(Engine& engine, std::vector<PointerSample>& out) {
    const Input* input = engine.FindService<Input>();
    if (!input) return;
    // Fingers when there are any, else the left mouse button stands in for one.
    if (input->touchCount() > 0) {
        for (const Touch& touch : input->touches()) {
            PointerSample sample;
            // Shifted by one because 0 is the mouse's id: finger 0 becomes pointer 1.
            sample.pointerId = touch.fingerId + 1;
            sample.position = touch.position;
            sample.pressed = touch.phase == TouchPhase::Began;
            sample.released = touch.phase == TouchPhase::Ended;
            sample.canceled = touch.phase == TouchPhase::Canceled;
            out.push_back(sample);
        }
        return;
    }
    const bool down = input->GetMouseButtonDown(0);
    const bool up = input->GetMouseButtonUp(0);
    // The up test matters in the release frame, when the button may no longer count as held but
    // the release must still be reported.
    if (!down && !up && !input->GetMouseButtonHeld(0)) return;
    PointerSample sample;
    sample.pointerId = 0;
    sample.position = input->mousePosition();
    sample.pressed = down;
    sample.released = up;
    out.push_back(sample);
}

// The current system is the one that has been enabled longest; references whose object is gone are
// removed first, so they cannot hold the front place.
EventSystem* EventSystem::current(Engine& engine) {
    UiHost& host = UiHostOf(engine);
    std::erase_if(host.eventSystems, [](const Ref<EventSystem>& e) { return !e; });
    return host.eventSystems.empty() ? nullptr : host.eventSystems.front().Get();
}

void EventSystem::OnEnable() {
    auto& list = UiHostOf(engine()).eventSystems;
    for (const Ref<EventSystem>& e : list)
        if (e.Get() == this) return;
    list.emplace_back(this);
}

void EventSystem::OnDisable() {
    // Done while this system is still listed, so pressed objects get their pointer-up and dragged
    // ones their end of drag before it leaves.
    CancelAll();
    std::erase_if(UiHostOf(engine()).eventSystems, [this](const Ref<EventSystem>& e) { return !e || e.Get() == this; });
}

void EventSystem::Update() { Process(); }

void EventSystem::Feed(const PointerSample& sample) { fed_.push_back(sample); }

void EventSystem::RaycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out) const {
    out.clear();
    UiHostOf(engine()).CollectCanvases(canvases_);
    // One counter runs through all canvases, so depth keeps rising from one canvas to the next.
    int depth = 0;
    for (Canvas* canvas : canvases_) {
        canvas->Refresh();
        CollectHits(canvas->transform(), nullptr, RectF{}, UiPose{}, *canvas, screenPosition, depth, out);
    }
    // Collected in drawing order; the last drawn is on top.
    std::reverse(out.begin(), out.end());
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPosition) const {
    std::vector<RaycastResult> out;
    RaycastAll(screenPosition, out);
    return out;
}

bool EventSystem::IsPointerOverUI(Vec2 screenPosition) const {
    RaycastAll(screenPosition, hits_);
    return !hits_.empty();
}

RaycastResult EventSystem::Topmost(Vec2 position) const {
    // hits_ is a buffer shared with IsPointerOverUI and overwritten by the next query, which is
    // why the result is returned by value.
    RaycastAll(position, hits_);
    return hits_.empty() ? RaycastResult{nullptr, nullptr, nullptr, 0, 0, position} : hits_.front();
}

bool EventSystem::IsPointerPressed(int pointerId) const { return PointerData(pointerId) != nullptr; }

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.down && p.data.pointerId == pointerId) return &p.data;
    return nullptr;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& p : pointers_)
        if (p.data.pointerId == id) return p;
    Pointer& p = pointers_.emplace_back();
    p.data.pointerId = id;
    return p;
}

void EventSystem::Process() {
    frame_.clear();
    // Fed samples replace the other sources for this frame. They are moved out before any handler
    // runs, so a sample fed by a handler waits for the next Process.
    if (!fed_.empty()) frame_.swap(fed_);
    else if (pointerSource) pointerSource(engine(), frame_);
    else ReadPointers(engine(), frame_);
    fed_.clear();
    for (const PointerSample& sample : frame_) {
        Pointer& pointer = PointerFor(sample.pointerId);
        if (sample.pressed) {
            // A press without the release of the previous one: end that first.
            if (pointer.down) Release(pointer, pointer.data.position, true);
            Press(pointer, sample.position);
        } else if (pointer.down) {
            Move(pointer, sample.position);
        }
        // A press and release in one sample run Press and then this branch, so a quick tap still
        // clicks. For a pointer that was already down, the second Move finds no change in position
        // and returns.
        if ((sample.released || sample.canceled) && pointer.down) {
            Move(pointer, sample.position);
            Release(pointer, sample.position, sample.canceled);
        }
    }
}

void EventSystem::Press(Pointer& pointer, Vec2 position) {
    PointerEventData& d = pointer.data;
    const int id = d.pointerId;
    // Clears what the previous press left in the record; only the id carries over.
    d = PointerEventData{};
    d.pointerId = id;
    d.position = position;
    d.pressPosition = position;
    d.eligibleForClick = true;
    d.pointerCurrentRaycast = Topmost(position);
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    pointer.down = true;

    GameObject* hit = d.pointerCurrentRaycast.gameObject;
    GameObject* down = FindHandler<PointerDownHandler>(hit);
    // Without a pointer-down handler the click handler's object becomes the pressed one, so a
    // control that handles clicks alone can still match at the release.
    d.pointerPress = down ? down : FindHandler<PointerClickHandler>(hit);
    Send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(d); });

    GameObject* drag = FindHandler<DragHandler>(hit);
    d.pointerDrag = drag;
    Send<DragHandler>(drag, [&](DragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Move(Pointer& pointer, Vec2 position) {
    PointerEventData& d = pointer.data;
    const Vec2 delta = position - d.position;
    if (delta == Vec2{}) return;
    d.delta = delta;
    d.position = position;
    // A move is only sent to a drag handler: without one nothing reads the
    // hit test (the release makes its own), so a drag off the UI (the
    // cannon's aim) costs no walk of the UI per moved frame.
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    d.pointerCurrentRaycast = Topmost(position);
    // The distance is measured from the press position, so several small moves in one direction
    // add up to a drag. With useDragThreshold off, the first movement starts it.
    if (!d.dragging && (!d.useDragThreshold || Distance(position, d.pressPosition) >= dragThreshold)) {
        d.dragging = true;
        Send<DragHandler>(drag, [&](DragHandler& h) { h.OnBeginDrag(d); });
        // The drag takes the pointer from a different object that had the press.
        if (GameObject* press = d.pointerPress.Get(); press != drag) {
            Send<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress.Reset();
        }
    }
    if (d.dragging) Send<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(d); });
}

// Ends a press in a fixed order: pointer-up, then the click if there is one, then the end of the
// drag. A cancelled release sends the first and last but no click.
void EventSystem::Release(Pointer& pointer, Vec2 position, bool canceled) {
    PointerEventData& d = pointer.data;
    d.delta = position - d.position;
    d.position = position;
    d.pointerCurrentRaycast = Topmost(position);

    GameObject* press = d.pointerPress.Get();
    Send<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickTarget = FindHandler<PointerClickHandler>(d.pointerCurrentRaycast.gameObject);
    // The release must resolve to the object that was pressed: pressing one button and letting go
    // over another sends pointer-up to the first and clicks neither.
    if (!canceled && press && press == clickTarget && d.eligibleForClick)
        Send<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        Send<DragHandler>(d.pointerDrag.Get(), [&](DragHandler& h) { h.OnEndDrag(d); });

    // Cleared only after the handlers have run, so during them the pointer still counts as pressed
    // and OnEndDrag still sees dragging set.
    pointer.down = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.pointerDrag.Reset();
}

// Ends each held pointer at its last known position, so no movement is reported, and drops samples
// that were fed but not yet processed.
void EventSystem::CancelAll() {
    for (Pointer& p : pointers_)
        if (p.down) Release(p, p.data.position, true);
    fed_.clear();
}

}  // namespace eng
