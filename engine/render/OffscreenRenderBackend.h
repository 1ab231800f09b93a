#pragma once
// Software rendering into a surface of its own, with no display and no video
// subsystem: pictures such as a board render, and tests that read pixels.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/render/SdlRenderBackend.h"

namespace eng {

class OffscreenRenderBackend : public RenderBackend {
public:
    // A width × height picture (each at least 1 pixel).
    OffscreenRenderBackend(int width, int height, FontFiles fonts = {});
    ~OffscreenRenderBackend() override;
    OffscreenRenderBackend(const OffscreenRenderBackend&) = delete;
    OffscreenRenderBackend& operator=(const OffscreenRenderBackend&) = delete;

    const char* name() const override { return "offscreen"; }
    Vec2 OutputSize() const override;
    void Draw(const DrawList& list, ArtLibrary& art) override;
    bool SavePng(const std::string& path) override;

    // Changes the picture's size; what was drawn is lost.
    void Resize(int width, int height);
    // The colour of one pixel of the last frame, in screen coordinates
    // (origin at the bottom-left, y up); clear outside the picture.
    Color PixelAt(int x, int y);
    // The surface drawn into (after all drawing has reached it).
    SDL_Surface* surface();
    bool valid() const { return surface_ && drawer_; }

private:
    void Create(int width, int height);
    void Destroy();

    FontFiles fonts_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<SdlRenderBackend> drawer_;
};

}  // namespace eng
