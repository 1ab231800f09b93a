/*
 * Drains SDL's event queue and feeds the engine an input stream in screen pixels. Poll passes each
 * event to Handle, which sorts it by type: quits go to the engine, size changes to the stored
 * mapping, and fingers, buttons, motion and focus to the Input. The list of fingers down and the
 * table of held buttons carry state from one event to the next, and events that contradict them
 * are dropped or changed so that presses and lifts stay paired. Positions are converted with the
 * sizes in force when the event is handled.
 */
#include "engine/platform/SdlInputSource.h"

#include <algorithm>

#include "engine/input/ScreenMapping.h"

namespace eng {

namespace {
// SDL's button numbers to the engine's: left, right, middle, then the side buttons.
int EngineButton(Uint8 sdlButton) {
    // A table rather than a subtraction, because SDL numbers the middle button 2 and the right one
    // 3, while the engine has right as 1 and middle as 2.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}
}  // namespace

SdlInputSource::SdlInputSource(SDL_Window* window, Vec2 windowPoints, Vec2 windowPixels)
    : window_(window), points_(windowPoints), pixels_(windowPixels) {}

void SdlInputSource::Poll(Engine& engine, Input& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, engine, input);
}

void SdlInputSource::Handle(const SDL_Event& event, Engine& engine, Input& input) {
    if (!deliverInput && event.type != SDL_QUIT && event.type != SDL_APP_TERMINATING) {
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED))
            Resize(event.window.data1, event.window.data2);
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            engine.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    Resize(event.window.data1, event.window.data2);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    input.Feed(InputEvent::Focus(true));
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The cancels are fed ahead of the focus event, so each touch has ended by the
                    // time the loss of focus is told.
                    CancelFingers(input);
                    input.Feed(InputEvent::Focus(false));
                    break;
                default:
                    break;
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(event.tfinger, input);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleButton(event.button, input);
            break;
        case SDL_MOUSEMOTION:
            input.Feed(InputEvent::MouseMoveTo(MousePosition(event.motion.x, event.motion.y)));
            break;
        default:
            break;
    }
}

void SdlInputSource::Resize(int width, int height) {
    points_ = {static_cast<float>(width), static_cast<float>(height)};
    // Points stand in for pixels unless the window reports a positive size. On a display scaled by
    // 2, a 540 x 960 window keeps those points and gets 1080 x 1920 pixels.
    pixels_ = points_;
    if (window_) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (w > 0 && h > 0) pixels_ = {static_cast<float>(w), static_cast<float>(h)};
    }
}

// Both ids must match, as two touch devices may use the same finger id. The pointer goes into
// fingers_, so it holds only until the list next grows or shrinks.
SdlInputSource::Finger* SdlInputSource::FindFinger(SDL_TouchID device, SDL_FingerID finger) {
    for (Finger& f : fingers_)
        if (f.device == device && f.finger == finger) return &f;
    return nullptr;
}

int SdlInputSource::LowestFreeId() const {
    // Ends without a bound because the list is finite: with ids 0 and 2 taken, 1 is returned.
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) return id;
}

void SdlInputSource::HandleFinger(const SDL_TouchFingerEvent& event, Input& input) {
    const Vec2 position = NormalizedTouchToScreen({event.x, event.y}, pixels_);
    Finger* finger = FindFinger(event.touchId, event.fingerId);
    if (event.type == SDL_FINGERDOWN) {
        // A second down for a finger already known would break the stream's
        // order; it is taken as a move.
        if (finger) {
            finger->position = position;
            input.Feed(InputEvent::Touch(InputEventType::TouchMove, finger->id, position));
            return;
        }
        // More fingers than ids cannot happen on real hardware; ignore the excess.
        if (static_cast<int>(fingers_.size()) > kMaxFingerId) return;
        // With n fingers down, one of the ids 0 to n is free, so the size check above also keeps
        // this id within kMaxFingerId.
        const int id = LowestFreeId();
        fingers_.push_back({event.touchId, event.fingerId, id, position});
        input.Feed(InputEvent::Touch(InputEventType::TouchDown, id, position));
        return;
    }
    // Motion and lifts of fingers that went down before the window saw them.
    if (!finger) return;
    finger->position = position;
    if (event.type == SDL_FINGERMOTION) {
        input.Feed(InputEvent::Touch(InputEventType::TouchMove, finger->id, position));
        return;
    }
    // Fed before the erase, since `finger` points into the list and its id is gone afterwards; the
    // pointer difference below is its index.
    input.Feed(InputEvent::Touch(InputEventType::TouchUp, finger->id, position));
    fingers_.erase(fingers_.begin() + (finger - fingers_.data()));
}

void SdlInputSource::CancelFingers(Input& input) {
    for (const Finger& f : fingers_) input.Feed(InputEvent::Touch(InputEventType::TouchCancel, f.id, f.position));
    // Once forgotten, a finger's late motion or lift finds no entry in HandleFinger and is
    // ignored, so no touch ends twice.
    fingers_.clear();
}

Vec2 SdlInputSource::MousePosition(int x, int y) const {
    return WindowPointToScreen({static_cast<float>(x), static_cast<float>(y)}, points_, pixels_);
}

void SdlInputSource::HandleButton(const SDL_MouseButtonEvent& event, Input& input) {
    const int button = EngineButton(event.button);
    // Leaves before the lookup below, where -1 would index outside the table.
    if (button < 0) return;
    const bool pressing = event.type == SDL_MOUSEBUTTONDOWN;
    bool& held = buttonsHeld_[button];
    if (held == pressing) return;
    held = pressing;
    input.Feed(InputEvent::Mouse(pressing ? InputEventType::MouseDown : InputEventType::MouseUp, button,
                                 MousePosition(event.x, event.y)));
}

}  // namespace eng
