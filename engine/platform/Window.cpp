#include "engine/platform/Window.h"

#include "engine/core/Format.h"
#include "engine/platform/LibraryNoise.h"

namespace eng {

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (def.width <= 0 || def.height <= 0)
        return fail(Format("a window of {0} x {1} cannot be opened", def.width, def.height));
    // Phones keep the game upright; desktops ignore the hint.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    // A click that brings the window to the front also reaches the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Display libraries complain on the standard error about what they miss
    // (XDG_RUNTIME_DIR, say); the failure below, if any, says it plainly.
    std::string said;
    bool started = false;
    {
        LibraryNoise quiet(said);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) return fail(Format("no display is available ({0})", SDL_GetError()));
    // Finding no display, SDL falls back to drivers that show nothing; that
    // is only wanted when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display is available (no X11 or Wayland display could be reached: "
                    "DISPLAY and WAYLAND_DISPLAY are unset or unusable)");
    }
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          def.width, def.height, flags);
    if (!window) {
        std::string why = Format("the window could not be created ({0})", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::move(why));
    }
    // A window too small to show the board is no use; keep it at least a third.
    SDL_SetWindowMinimumSize(window, def.width / 3 > 0 ? def.width / 3 : 1, def.height / 3 > 0 ? def.height / 3 : 1);
    return std::unique_ptr<Window>(new Window(window));
}

Window::~Window() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::points() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::pixels() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

const char* Window::driver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "none";
}

}  // namespace eng
