#pragma once
// Canvas: the root of a screen-space overlay UI. It covers the whole screen
// and maps reference units to pixels:
//
//   scale = pixels per reference unit
//     ScaleWithScreenSize: 2 ^ lerp(log2(screen.x / ref.x), log2(screen.y / ref.y), matchWidthOrHeight),
//                          so 0 matches the width, 1 the height, and values
//                          between blend the two in log space;
//     ConstantPixelSize:   scaleFactor;
//     FitReference:        min(screen.x / ref.x, screen.y / ref.y), so the
//                          whole reference rectangle is on every screen and
//                          the canvas grows past it along the longer side.
//
// The canvas drives its own object: the Transform sits at the screen's centre
// in pixels with a local scale of `scale`, and the RectTransform is
// screen / scale reference units, pivot at its centre. Everything under it is
// therefore laid out in reference units and has its world position in screen
// pixels (origin bottom-left, y up). A canvas must be a root object.
//
// Canvases draw after the world, in ascending sortingOrder (equal orders in
// the order they were enabled); hit tests see them the other way round.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class RectTransform;
class UiHost;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize, FitReference };

class Canvas : public Component {
public:
    Canvas() : Component(UiRole::Canvas) {}
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    // 0 scales by the width, 1 by the height (a portrait game keeps its height);
    // used by ScaleWithScreenSize only.
    float matchWidthOrHeight = 1.0f;
    // Pixels per unit under ConstantPixelSize.
    float scaleFactor = 1.0f;
    int sortingOrder = 0;

    // Pixels per reference unit for the current screen.
    float scale() const;
    // The screen this canvas was last laid out for, in pixels.
    Vec2 screenSize() const { return appliedScreen_; }
    // The canvas's size in its own (reference) units.
    Vec2 size() const;
    // Screen pixels to canvas units and back (an offset, not a position).
    Vec2 PixelsToUnits(Vec2 pixels) const;

    RectTransform& rectTransform() const;

    // Lays the canvas out for the current screen if the screen or the scale
    // settings changed since the last time; cheap when nothing did. The UI
    // host calls it for every enabled canvas at the start of a frame whose
    // screen size changed, and the canvas at its Start (so settings written
    // just after it was added hold before any Update reads a Transform);
    // a later change of the scale settings alone is taken up by the next
    // draw, hit test or rectangle asked of the canvas (or by a call of this).
    void Refresh();

    // Order among canvases of equal sortingOrder: the order of enabling.
    uint64_t enableSerial() const { return enableSerial_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    // What the scale depends on.
    struct ScaleInputs {
        Vec2 screen{};
        CanvasScaleMode mode = CanvasScaleMode::ScaleWithScreenSize;
        Vec2 reference{};
        float match = 0.0f;
        float factor = 0.0f;
        bool operator==(const ScaleInputs&) const = default;
    };
    float ComputeScale(Vec2 screen) const;
    static float ScaleFor(const ScaleInputs& in);
    void SyncTree() const;

    Vec2 appliedScreen_{};
    float appliedScale_ = 0.0f;
    RectTransform* rect_ = nullptr;
    // The engine's UiHost, found once (a service lives as long as the engine).
    mutable UiHost* host_ = nullptr;
    UiHost& host() const;
    uint64_t enableSerial_ = 0;
    bool warnedNotRoot_ = false;
    bool refreshing_ = false;
    // The last scale worked out and its inputs: every frame's Refresh asks
    // again, and the logarithms are redone only when an input changed.
    mutable ScaleInputs lastInputs_{};
    mutable float lastScale_ = 0.0f;
};

}  // namespace eng
