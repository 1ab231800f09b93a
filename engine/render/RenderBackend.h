#pragma once
// Where the renderer sends each frame's DrawList. Three kinds exist:
//   - SdlRenderBackend: an SDL_Renderer, either of a window (hardware where
//     present, software otherwise) or handed in from outside;
//   - OffscreenRenderBackend: software rendering into a surface of its own,
//     with no display at all (PNG pictures, tests);
//   - NullRenderBackend: draws nothing, for simulations and headless runs.

#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

class ArtLibrary;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual const char* name() const = 0;
    // The size of what is drawn into, in pixels.
    virtual Vec2 OutputSize() const = 0;
    // False for backends that produce no pixels: the renderer then skips
    // building frames altogether.
    virtual bool drawsPixels() const { return true; }
    // Clears to the list's clear colour and draws the (sorted) list.
    virtual void Draw(const DrawList& list, ArtLibrary& art) = 0;
    // Shows the drawn frame (windows); nothing for the others.
    virtual void Present() {}
    // Whether what was presented stays on show until the next present (a
    // window): the renderer then skips drawing and presenting a frame that
    // is the same picture as the one on show.
    virtual bool keepsPresentedFrame() const { return false; }
    // Writes the pixels of the last Draw as a PNG; false (with an error
    // logged) when it cannot.
    virtual bool SavePng(const std::string& path) = 0;
};

// Draws nothing. Its output size stands for the screen in headless runs, so
// cameras and the UI see a real screen size; set it to test other screens.
class NullRenderBackend : public RenderBackend {
public:
    explicit NullRenderBackend(Vec2 size = {540.0f, 960.0f}) : size_(size) {}

    const char* name() const override { return "null"; }
    Vec2 OutputSize() const override { return size_; }
    bool drawsPixels() const override { return false; }
    void Draw(const DrawList& list, ArtLibrary& art) override;
    bool SavePng(const std::string& path) override;

    void SetOutputSize(Vec2 size) { size_ = size; }
    // Lists submitted to this backend (the renderer submits none on its own).
    int submitted() const { return submitted_; }

private:
    Vec2 size_{};
    int submitted_ = 0;
};

}  // namespace eng
