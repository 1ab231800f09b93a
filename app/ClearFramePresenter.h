#pragma once
// Presents the window's frames, cleared to the background colour, and saves
// the last one as a PNG. It stands where the renderer's window backend goes
// (engine/render): the play loop only uses Present, SavePng and vsync, the
// same three things it asks of that backend.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace app {

class ClearFramePresenter : public eng::EngineService {
public:
    // nullptr with `error` set when the window has no usable renderer.
    static std::unique_ptr<ClearFramePresenter> ForWindow(SDL_Window* window, std::string* error);
    ~ClearFramePresenter() override;

    void EndFrame(eng::Engine& engine) override;
    // Draws the frame again and writes it as a PNG (the shown buffer is never read back).
    bool SavePng(const std::string& path, std::string* error);
    bool vsync() const { return vsync_; }

    eng::Color background{0.06f, 0.07f, 0.12f, 1.0f};

private:
    explicit ClearFramePresenter(SDL_Renderer* renderer, bool vsync) : renderer_(renderer), vsync_(vsync) {}
    void Draw();

    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
};

}  // namespace app
