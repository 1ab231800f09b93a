#pragma once
// The application as the operating system sees it: opening URLs with the
// system's handler (the browser, the store app) and quitting.
//
// URLs go to SDL_OpenURL, never through a shell, and only after a check:
// one line of printable characters without spaces, at most 2048 of them,
// with the scheme https, http or market. Anything else is refused with an
// error in the log.
//
// Without a window (headless runs, tests) nothing is launched: the URL is
// logged and recorded, so tests can see what would have opened. The window
// loop switches the system handler on.
//
// Usage (game code):
//   eng::OpenURL(engine, "https://example.org/app");

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace eng {

class Application : public EngineService {
public:
    explicit Application(Engine& engine) : engine_(engine) {}

    // Opens url with the system's handler; false when refused or when the
    // system could not open it. Every URL that passes the check is recorded.
    bool OpenURL(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // On: URLs are launched through SDL_OpenURL. Off (the default): they are
    // only logged and recorded.
    void UseSystemHandler(bool on) { systemHandler_ = on; }
    bool systemHandler() const { return systemHandler_; }

    // Asks the frame loop to stop after the current frame.
    void Quit() { engine_.RequestQuit(); }

private:
    Engine& engine_;
    std::vector<std::string> openedUrls_;
    bool systemHandler_ = false;
};

// Why url may not be opened, or empty when it may.
std::string CheckOpenableUrl(std::string_view url);

// Shorthand for engine.Service<Application>().OpenURL(url).
bool OpenURL(Engine& engine, std::string_view url);

}  // namespace eng
