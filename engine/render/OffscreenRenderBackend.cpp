/*
 * Owns an SDL surface and a software renderer that draws into it, and hands the drawing to an
 * SdlRenderBackend. The surface and the drawer are made and destroyed together; if either SDL step
 * fails both stay null, drawing does nothing and reads report no picture.
 */
#include "engine/render/OffscreenRenderBackend.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

OffscreenRenderBackend::OffscreenRenderBackend(int width, int height, FontFiles fonts) : fonts_(std::move(fonts)) {
    Create(width, height);
}

OffscreenRenderBackend::~OffscreenRenderBackend() { Destroy(); }

void OffscreenRenderBackend::Create(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    // Catches both failures, since a missing surface also leaves the renderer null.
    if (!renderer) {
        Log::Error("The offscreen picture of {0} x {1} could not be made: {2}", width, height, std::string(SDL_GetError()));
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return;
    }
    // The fonts are passed from the member, which stays filled because Resize builds a new drawer
    // from it.
    drawer_ = std::make_unique<SdlRenderBackend>(renderer, true, fonts_);
}

void OffscreenRenderBackend::Destroy() {
    // The renderer draws into the surface: it goes first.
    drawer_.reset();
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

void OffscreenRenderBackend::Resize(int width, int height) {
    Destroy();
    Create(width, height);
}

Vec2 OffscreenRenderBackend::OutputSize() const {
    if (!surface_) return {};
    return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
}

void OffscreenRenderBackend::Draw(const DrawList& list, ArtLibrary& art) {
    if (drawer_) drawer_->Draw(list, art);
}

SDL_Surface* OffscreenRenderBackend::surface() {
    // SDL may hold drawing commands back in a batch; without the flush the pixels could lag behind
    // the last Draw.
    if (drawer_) drawer_->Flush();
    return surface_;
}

Color OffscreenRenderBackend::PixelAt(int x, int y) {
    SDL_Surface* s = surface();
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color::Clear();
    // Surface rows run from the top down while y runs up: in a picture 100 high, y = 0 reads row
    // 99.
    const int row = s->h - 1 - y;
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    // The pitch is a row's length in bytes and may include padding, so it is used instead of width
    // * 4.
    const Uint32 value = *reinterpret_cast<const Uint32*>(pixels + row * s->pitch + x * 4);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool OffscreenRenderBackend::SavePng(const std::string& path) {
    SDL_Surface* s = surface();
    if (!s) {
        Log::Error("Cannot save '{0}': the offscreen picture was never made", path);
        return false;
    }
    if (IMG_SavePNG(s, path.c_str()) != 0) {
        Log::Error("Cannot save '{0}': {1}", path, std::string(IMG_GetError()));
        return false;
    }
    return true;
}

}  // namespace eng
