#include "engine/platform/Window.h"

#include "engine/core/Format.h"
#include "engine/platform/LibraryNoise.h"

namespace eng {

WindowSize FitToDisplay(int usableWidth, int usableHeight) {
    if (usableWidth <= 0 || usableHeight <= 0) return {};
    // A margin of 6 % for the title bar and the desktop's panels.
    int height = static_cast<int>(static_cast<double>(usableHeight) * 0.94) / 16 * 16;
    int width = height * 9 / 16;
    if (width > usableWidth) {
        width = usableWidth / 9 * 9;
        height = width * 16 / 9;
    }
    // Below this nothing can be read: a smaller screen still gets it, and
    // the window manager decides.
    if (height < 320) return {180, 320};
    return {width, height};
}

std::unique_ptr<Window> Window::Open(const WindowDef& requested, std::string* error) {
    WindowDef def = requested;
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const bool fit = def.width == 0 && def.height == 0;
    if (!fit && (def.width <= 0 || def.height <= 0))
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
    if (fit) {
        SDL_Rect usable{};
        const WindowSize size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? FitToDisplay(usable.w, usable.h)
                                                                            : WindowSize{};
        def.width = size.width;
        def.height = size.height;
    }
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (def.openGl) flags |= SDL_WINDOW_OPENGL;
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
