#pragma once
// Draws DrawLists with an SDL_Renderer: textured, tinted quads (nine-sliced
// where the picture has a slice border), anti-aliased polylines and text.
// Quads sharing a texture, blend mode and clip go to SDL as one batch of
// triangles.
//
// The renderer may come from outside (the window code creates it, this
// backend only draws with it) or be created here for a window: hardware
// accelerated where present, software otherwise. The same code draws the
// offscreen backend's software renderer.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/SdlTextCache.h"

namespace eng {

class SdlRenderBackend : public RenderBackend {
public:
    // Draws with `renderer`; destroys it at the end only when `ownsRenderer`.
    explicit SdlRenderBackend(SDL_Renderer* renderer, bool ownsRenderer = false, FontFiles fonts = {});
    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    // A backend drawing into `window` with a renderer of its own: hardware
    // accelerated where present (synchronised to the display when `vsync`),
    // software otherwise. nullptr, with an error logged, when neither works.
    static std::unique_ptr<SdlRenderBackend> ForWindow(SDL_Window* window, bool vsync, FontFiles fonts = {});

    const char* name() const override { return software_ ? "sdl-software" : "sdl"; }
    Vec2 OutputSize() const override;
    void Draw(const DrawList& list, ArtLibrary& art) override;
    void Present() override;
    bool SavePng(const std::string& path) override;

    SDL_Renderer* renderer() const { return renderer_; }
    bool software() const { return software_; }
    bool keepsPresentedFrame() const override { return window_; }
    SdlTextCache& text() { return *text_; }
    // Waits until every queued drawing command has reached the target.
    void Flush();

private:
    struct TextureSlot {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        int width = 1;
        int height = 1;
        int sliceBorder = 0;
    };
    struct Batch {
        SDL_Texture* texture = nullptr;
        BlendMode blend = BlendMode::Alpha;
        int32_t clip = -2;
    };

    const TextureSlot& Texture(TextureId id, ArtLibrary& art);
    void SetClip(const DrawList& list, int32_t clip);
    void AddQuad(const QuadCommand& quad, const TextureSlot& slot);
    // Draws an opaque, unturned quad of a whole picture as one copy; false
    // when the quad is not of that kind (it then goes to the batch).
    bool CopyOpaque(const QuadCommand& quad, SDL_Texture* texture);
    void DrawText(const DrawList& list, const TextCommand& text);
    void DrawPolyline(const DrawList& list, const PolylineCommand& line);
    void FlushBatch();
    float Flip(float y) const { return outputHeight_ - y; }

    SDL_Renderer* renderer_ = nullptr;
    bool ownsRenderer_ = false;
    bool software_ = false;
    std::unique_ptr<SdlTextCache> text_;
    std::vector<TextureSlot> textures_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    Batch batch_;
    int32_t currentClip_ = -2;
    float outputHeight_ = 0.0f;
    // Drawing into a window of its own (ForWindow).
    bool window_ = false;
};

}  // namespace eng
