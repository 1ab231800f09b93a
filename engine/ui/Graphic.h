#pragma once
// Graphic: the base of everything a canvas draws (UiImage, RawImage, Text).
// A graphic is drawn in its RectTransform's rectangle, in its colour times
// the alpha of the canvas groups above it, and, when a button or slider uses
// it as its target graphic, times that control's state tint.
//
// raycastTarget: whether hit tests see this graphic. Switched off, pointers
// pass through it (a label over a button, a decorative glow).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiPose.h"

namespace eng {

class RectTransform;
class Selectable;

// What the UI draw pass hands a graphic: where to emit and how to fade.
struct UiDrawContext {
    DrawList* list = nullptr;
    // The canvas's sort order, the order within the UI layer.
    int order = 0;
    // The product of the canvas groups' alpha above the graphic.
    float groupAlpha = 1.0f;
    // The element's world pose and its rectangle in its own units.
    UiPose pose{};
    RectF rect{};
};

// Where a graphic's rectangle lands on screen, worked out once per draw.
struct UiPlacement {
    // The pivot in screen pixels, and the rectangle's size in pixels.
    Vec2 position{};
    Vec2 size{};
    Vec2 pivot{0.5f, 0.5f};
    // Degrees, counter-clockwise.
    float rotation = 0.0f;
    // Pixels per unit of the element (its world scale), signs kept.
    Vec2 scale{1.0f, 1.0f};
    // A negative scale mirrors the graphic.
    bool flipX = false;
    bool flipY = false;
};

class Graphic : public Component {
public:
    Graphic() : Component(UiRole::Graphic) {}
    Color color = Color::White();
    bool raycastTarget = true;

    float alpha() const { return color.a; }
    void SetAlpha(float value) { color.a = value; }

    RectTransform& rectTransform() const;

    // The colour it is drawn in before the groups' alpha: colour x state tint.
    Color DrawColor() const;
    // The graphic's rectangle on screen; false when it has no area.
    bool Place(const UiDrawContext& context, UiPlacement& out) const;
    // Emits the graphic's commands; nothing when it would not show.
    virtual void Draw(const UiDrawContext& context) const = 0;

    void Awake() override;

private:
    friend class Selectable;
    // The control whose state tints this graphic (set by the control).
    Ref<Selectable> tintSource_;
    mutable RectTransform* rect_ = nullptr;
};

}  // namespace eng
