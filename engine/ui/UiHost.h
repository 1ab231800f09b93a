#pragma once
// What the UI needs from the platform around it, held by the engine as a
// service: the screen size in pixels that the overlay canvases cover, the
// lookup of a texture by name for images, and the canvases and event systems
// that are enabled (in every scene, the persistent one included).
//
// The window (or a headless run) sets screenSize whenever the drawable size
// changes; canvases pick the change up on their next refresh. Until anything
// sets it the screen is the reference resolution, 1080 x 1920.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/DrawList.h"

namespace eng {

class Canvas;
class EventSystem;

class UiHost : public EngineService {
public:
    // The screen in pixels; never below 1 x 1 when read through ScreenSize().
    Vec2 screenSize{1080.0f, 1920.0f};
    // Finds a texture by name for Image::sprite; unset or unknown names draw a
    // plain quad in the image's colour.
    std::function<TextureId(std::string_view)> findTexture;

    Vec2 ScreenSize() const;
    TextureId FindTexture(std::string_view name) const;

    // The event systems in the order they were enabled; see EventSystem::current.
    std::vector<Ref<EventSystem>> eventSystems;

    // Canvases register while enabled.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // Every enabled canvas in drawing order: ascending sortingOrder, then the
    // order they were enabled. `out` is cleared first; its storage is reused.
    void CollectCanvases(std::vector<Canvas*>& out) const;
    // A serial for the order canvases were enabled.
    uint64_t NextCanvasSerial() { return ++canvasSerial_; }

    // Scratch storage for the draw pass, kept so a steady frame does not allocate.
    std::vector<Canvas*> drawScratch;

private:
    std::vector<Ref<Canvas>> canvases_;
    uint64_t canvasSerial_ = 0;
};

// The engine's UiHost (created on first use).
UiHost& UiHostOf(Engine& engine);

}  // namespace eng
