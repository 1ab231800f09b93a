#pragma once
// The game's window: portrait, 540 x 960 points by default, resizable. It owns
// SDL's video subsystem for as long as it lives; drawing into it is the
// renderer's business (see engine/render), reading its events the
// SdlInputSource's.
//
// Usage:
//   std::string error;
//   std::unique_ptr<Window> window = Window::Open({}, &error);
//   if (!window) { /* no display: error says why */ }

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace eng {

struct WindowDef {
    std::string title = "Pegfall";
    // In points (pixels unless the display scales); 0 x 0 fits the window to
    // the display (see FitToDisplay).
    int width = 0;
    int height = 0;
    bool resizable = true;
    // Covers the whole display at its own resolution instead.
    bool fullscreen = false;
    // Made for OpenGL drawing from the start: where the renderer will draw with
    // OpenGL anyway (the browser's WebGL), it need not make the window again.
    bool openGl = false;
};

// The portrait window that fits a display's usable area: 9:16, as tall as
// fits with a margin for the title bar and panels, in steps of 16 points, and
// never wider than the display. 540 x 960 when the display cannot say.
struct WindowSize {
    int width = 540;
    int height = 960;
};
WindowSize FitToDisplay(int usableWidth, int usableHeight);

class Window : public EngineService {
public:
    // Opens the window, or returns nullptr with `error` saying why (most
    // often: no display to open it on).
    static std::unique_ptr<Window> Open(const WindowDef& def, std::string* error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    // The window's size in points, and in pixels of its drawable surface.
    Vec2 points() const;
    Vec2 pixels() const;
    // The display's refresh rate in Hz, 0 when the system does not say.
    int refreshRate() const;
    // The name of SDL's video driver ("x11", "wayland", "android", ...).
    const char* driver() const;

private:
    explicit Window(SDL_Window* window) : window_(window) {}

    SDL_Window* window_ = nullptr;
};

}  // namespace eng
