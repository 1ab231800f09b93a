/*
 * Fills a window with one background colour through an SDL renderer and can write that same
 * picture to a PNG. ForWindow is the way in: it makes the renderer and hands it to the presenter,
 * which destroys it at the end. EndFrame and SavePng both go through Draw, so the screen and the
 * file show the same colour.
 */
#include "app/ClearFramePresenter.h"

#include <SDL_image.h>

#include <cmath>

#include "engine/core/Format.h"

namespace app {

std::unique_ptr<ClearFramePresenter> ClearFramePresenter::ForWindow(SDL_Window* window, std::string* error) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        if (error) *error = eng::Format("the window has no renderer ({0})", SDL_GetError());
        return nullptr;
    }
    // The flags are read back rather than assumed: the software fallback is made without asking
    // for vsync, and a failed query leaves them zero, so vsync() is then false.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    return std::unique_ptr<ClearFramePresenter>(
        new ClearFramePresenter(renderer, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0));
}

ClearFramePresenter::~ClearFramePresenter() { SDL_DestroyRenderer(renderer_); }

void ClearFramePresenter::Draw() {
    // Clamped first, since a value outside 0 to 255 would not fit a byte: 0.12 gives 30.6 and so
    // 31, and 1.5 gives 255.
    auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    SDL_SetRenderDrawColor(renderer_, channel(background.r), channel(background.g), channel(background.b), 255);
    SDL_RenderClear(renderer_);
}

void ClearFramePresenter::EndFrame(eng::Engine& /*engine*/) {
    Draw();
    SDL_RenderPresent(renderer_);
}

bool ClearFramePresenter::SavePng(const std::string& path, std::string* error) {
    Draw();
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        if (error) *error = eng::Format("no memory for a {0} x {1} picture", w, h);
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
    if (!ok && error) *error = eng::Format("the frame could not be read back ({0})", SDL_GetError());
    if (ok && IMG_SavePNG(surface, path.c_str()) != 0) {
        ok = false;
        if (error) *error = eng::Format("'{0}' could not be written ({1})", path, IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace app
