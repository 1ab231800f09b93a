#pragma once
// The SDL event pump, as the Input service's source in a window. Each frame it
// drains SDL's queue and turns what it finds into input events in screen
// pixels, and window events into engine calls:
//   - fingers: SDL's touch and finger ids become small finger ids (the lowest
//     free one, reused after the lift), positions are mapped from SDL's
//     normalised coordinates to pixels of the window's current size;
//   - mouse: buttons (SDL's left, right, middle, X1, X2 become 0 to 4),
//     positions from window points to pixels; a release of a button that is
//     not down, and a second press of one that is, are dropped so the stream
//     stays consistent (SDL reports such pairs when a press began outside
//     the window);
//   - focus gained and lost become focus events; on losing focus every finger
//     still down is cancelled, since the system stops reporting it;
//   - size changes update the mapping at once, so an event after a resize
//     in the same poll already uses the new size;
//   - a quit request (window closed, SIGINT, the system ending the app)
//     calls Engine::RequestQuit.
// As on phones, SDL also moves the mouse for a finger (its touch-to-mouse
// emulation stays on), so code that reads only the mouse works with touches;
// code that reads both should prefer touches.

#include <SDL.h>

#include <vector>

#include "engine/input/Input.h"

namespace eng {

class SdlInputSource : public InputSource {
public:
    // `window` gives the pixel size after a resize; without one (tests) the
    // pixels are taken to equal the points.
    SdlInputSource(SDL_Window* window, Vec2 windowPoints, Vec2 windowPixels);

    void Poll(Engine& engine, Input& input) override;
    // One event; Poll calls it for each event in SDL's queue.
    void Handle(const SDL_Event& event, Engine& engine, Input& input);

    Vec2 windowPoints() const { return points_; }
    Vec2 windowPixels() const { return pixels_; }
    int fingersDown() const { return static_cast<int>(fingers_.size()); }

    // Off: only size changes and quit requests are handled, and the player's
    // touches, mouse and focus are dropped (an input script plays them instead).
    bool deliverInput = true;

private:
    struct Finger {
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
        int id = 0;
        Vec2 position{};
    };

    void Resize(int width, int height);
    void HandleFinger(const SDL_TouchFingerEvent& event, Input& input);
    void HandleButton(const SDL_MouseButtonEvent& event, Input& input);
    void CancelFingers(Input& input);
    Finger* FindFinger(SDL_TouchID device, SDL_FingerID finger);
    int LowestFreeId() const;
    Vec2 MousePosition(int x, int y) const;

    SDL_Window* window_ = nullptr;
    Vec2 points_{};
    Vec2 pixels_{};
    std::vector<Finger> fingers_;
    bool buttonsHeld_[kMouseButtonCount] = {};
};

}  // namespace eng
