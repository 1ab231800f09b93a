#include "engine/ui/UiHost.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace eng {

Vec2 UiHost::ScreenSize() const { return {std::max(screenSize.x, 1.0f), std::max(screenSize.y, 1.0f)}; }

TextureId UiHost::FindTexture(std::string_view name) const {
    if (name.empty() || !findTexture) return kNoTexture;
    return findTexture(name);
}

void UiHost::AddCanvas(Canvas* canvas) {
    for (const Ref<Canvas>& c : canvases_)
        if (c.Get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void UiHost::RemoveCanvas(Canvas* canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

void UiHost::CollectCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (const Ref<Canvas>& c : canvases_)
        if (Canvas* canvas = c.Get(); canvas && canvas->IsActiveAndEnabled()) out.push_back(canvas);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSerial() < b->enableSerial();
    });
}

UiHost& UiHostOf(Engine& engine) { return engine.Service<UiHost>(); }

}  // namespace eng
