#pragma once
// What the UI needs from the platform around it, held by the engine as a
// service: the screen size in pixels that the overlay canvases cover and the
// lookup of a texture by name for images (both from the Renderer), and the
// canvases and event systems that are enabled (in every scene, the
// persistent one included).
//
// Creating the host registers the UI's draw step (DrawUi) with the Renderer,
// so canvases draw after the world in every built frame. The screen is the
// renderer's backend output: the window's drawable size, the offscreen
// picture's size, or the null backend's stand-in size in headless runs.
// At the start of a frame whose screen size differs from the last frame's,
// the host lays every enabled canvas out again; otherwise a frame costs the
// canvases nothing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/DrawList.h"

namespace eng {

class Canvas;
class Renderer;
class EventSystem;

class UiHost : public EngineService {
public:
    explicit UiHost(Engine& engine);

    // Refreshes the enabled canvases when the screen's size changed.
    void BeginFrame(Engine& engine) override;

    // The screen in pixels, never below 1 x 1.
    Vec2 ScreenSize() const;
    // The texture of an art name, or kNoTexture (a plain quad) when the art
    // library has none by that name.
    TextureId FindTexture(std::string_view name) const;
    // Pictures in the art library; a change means names may resolve now.
    size_t ArtCount() const;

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

    // Goes up on every change that may alter a UI rectangle or which
    // rectangle an element is laid out in: a rectangle's anchors, pivot or
    // size, a RectTransform or Canvas added or removed, a canvas laid out
    // for a new screen. An element that synced its chain at one value and
    // finds the same value (and its own chain of Transforms unmoved) knows
    // the walk up would change nothing.
    uint32_t layoutVersion() const { return layoutVersion_; }
    void LayoutChanged() { ++layoutVersion_; }

    // Scratch storage for the draw pass, kept so a steady frame does not allocate.
    std::vector<Canvas*> drawScratch;

private:
    Engine& engine_;
    // The engine's renderer, found at the first question about the screen
    // (every canvas asks every frame); services live as long as the engine.
    mutable const Renderer* renderer_ = nullptr;
    std::vector<Ref<Canvas>> canvases_;
    uint64_t canvasSerial_ = 0;
    uint32_t layoutVersion_ = 0;
    // The screen size seen at the start of the last frame.
    Vec2 frameScreen_{};
};

// The engine's UiHost (created on first use).
UiHost& UiHostOf(Engine& engine);

}  // namespace eng
