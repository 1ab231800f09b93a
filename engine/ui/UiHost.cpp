/*
 * Holds the list of enabled canvases and answers questions about the screen and art by asking the
 * Renderer. Canvases enter and leave through AddCanvas and RemoveCanvas; BeginFrame and
 * CollectCanvases then walk that list. It stores Refs, so each walk checks that the canvas still
 * exists and is active before using it.
 */
#include "engine/ui/UiHost.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRender.h"

namespace eng {

UiHost::UiHost(Engine& engine) : engine_(engine) {
    // The contributor looks the host up each frame rather than holding it, so
    // the order in which the engine tears its services down does not matter.
    engine.Service<Renderer>().AddContributor([](Engine& e, DrawList& list) {
        if (e.FindService<UiHost>()) DrawUi(e, list);
    });
}

Vec2 UiHost::ScreenSize() const {
    // Looked up on first use and cached; the member is mutable because this method is const.
    if (!renderer_) renderer_ = &engine_.Service<Renderer>();
    const Vec2 screen = renderer_->screenSize();
    // Kept at 1 or more, so code dividing by the screen size never meets zero.
    return {std::max(screen.x, 1.0f), std::max(screen.y, 1.0f)};
}

void UiHost::BeginFrame(Engine& /*engine*/) {
    const Vec2 screen = ScreenSize();
    if (screen == frameScreen_) return;
    frameScreen_ = screen;
    // Refresh must not add or remove canvases, since changing canvases_ would invalidate this
    // iteration.
    for (const Ref<Canvas>& c : canvases_)
        if (Canvas* canvas = c.Get(); canvas && canvas->IsActiveAndEnabled()) canvas->Refresh();
}

TextureId UiHost::FindTexture(std::string_view name) const {
    const ArtLibrary& art = engine_.Service<Renderer>().art();
    return !name.empty() && art.Has(name) ? art.Find(name) : kNoTexture;
}

size_t UiHost::ArtCount() const { return engine_.Service<Renderer>().art().count(); }

void UiHost::AddCanvas(Canvas* canvas) {
    // Registering twice is harmless; a duplicate entry would make the canvas be collected twice.
    for (const Ref<Canvas>& c : canvases_)
        if (c.Get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void UiHost::RemoveCanvas(Canvas* canvas) {
    // Also sweeps out entries whose canvas no longer exists.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

void UiHost::CollectCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (const Ref<Canvas>& c : canvases_)
        if (Canvas* canvas = c.Get(); canvas && canvas->IsActiveAndEnabled()) out.push_back(canvas);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // std::sort does not keep the order of equal elements, so the serial settles ties and the
        // drawing order stays the same between frames.
        return a->enableSerial() < b->enableSerial();
    });
}

UiHost& UiHostOf(Engine& engine) { return engine.Service<UiHost>(); }

}  // namespace eng
