/*
 * Works out how many pixels one canvas unit covers and lays the canvas out by it. Refresh compares
 * the screen and scale with those last applied, and on a change rewrites the canvas's own
 * rectangle and transform, tells the UiHost, then walks the tree below to re-place each element.
 * Enabling registers the canvas with the host and disabling removes it.
 */
#include "engine/ui/Canvas.h"
#include "engine/math/FloatMath.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHost.h"
#include "engine/ui/UiRoles.h"

namespace eng {

// A lastScale_ of 0 means nothing has been worked out yet, so the inputs are compared only once a
// positive result is stored.
float Canvas::ComputeScale(Vec2 screen) const {
    const ScaleInputs inputs{screen, scaleMode, referenceResolution, matchWidthOrHeight, scaleFactor};
    if (lastScale_ > 0.0f && inputs == lastInputs_) return lastScale_;
    lastInputs_ = inputs;
    lastScale_ = ScaleFor(inputs);
    return lastScale_;
}

// Blending logarithms makes opposite ratios cancel out. With a 1080 x 1920 reference, a 2160 x
// 1920 screen and match 0.5, the logs are 1 and 0, the blend is 0.5 and the scale is 2^0.5, about
// 1.41.
float Canvas::ScaleFor(const ScaleInputs& in) {
    if (in.mode == CanvasScaleMode::ConstantPixelSize) return in.factor > 0.0f ? in.factor : 1.0f;
    if (in.reference.x <= 0.0f || in.reference.y <= 0.0f) return 1.0f;
    if (in.mode == CanvasScaleMode::FitReference)
        return std::fmin(in.screen.x / in.reference.x, in.screen.y / in.reference.y);
    const float match = Clamp01(in.match);
    const float logWidth = eng::math::Log2(in.screen.x / in.reference.x);
    const float logHeight = eng::math::Log2(in.screen.y / in.reference.y);
    return eng::math::Exp2(Lerp(logWidth, logHeight, match));
}

UiHost& Canvas::host() const {
    if (!host_) host_ = &UiHostOf(engine());
    return *host_;
}

// Before the first Refresh appliedScale_ is 0, so the scale is computed from the current screen
// instead.
float Canvas::scale() const { return appliedScale_ > 0.0f ? appliedScale_ : ComputeScale(host().ScreenSize()); }

Vec2 Canvas::size() const { return rectTransform().sizeDelta(); }

Vec2 Canvas::PixelsToUnits(Vec2 pixels) const { return pixels / scale(); }

RectTransform& Canvas::rectTransform() const {
    return rect_ ? *rect_ : EnsureRectTransform(gameObject());
}

void Canvas::Refresh() {
    // Keeps a call that arrives while the layout is being written from starting a second one.
    if (refreshing_) return;
    const Vec2 screen = host().ScreenSize();
    const float s = ComputeScale(screen);
    if (screen == appliedScreen_ && s == appliedScale_) return;
    refreshing_ = true;
    appliedScreen_ = screen;
    appliedScale_ = s;
    RectTransform& rt = rectTransform();
    rt.anchorMin_ = {0.0f, 0.0f};
    rt.anchorMax_ = {0.0f, 0.0f};
    rt.pivot_ = {0.5f, 0.5f};
    // Dividing by the scale gives units: a 540 x 960 screen at scale 0.5 is 1080 x 1920 units.
    rt.sizeDelta_ = screen / s;
    transform().SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
    transform().SetLocalEulerAngles({});
    transform().SetLocalScale({s, s, 1.0f});
    refreshing_ = false;
    UiHostOf(engine()).LayoutChanged();
    SyncTree();
}

// Moves every element to its anchors in the new layout, top-down, so world
// positions read straight from Transforms are right after a resize.
void Canvas::SyncTree() const {
    struct Walk {
        static void Down(const Transform& t, const RectTransform* parent, const RectF& parentRect) {
            const RectTransform* rt = FirstUi<RectTransform>(*t.gameObject);
            RectF own{};
            if (rt) {
                rt->SyncWith(parent, parentRect);
                own = rt->RectIn(parentRect);
            }
            // A child of an object without a RectTransform gets no parent and an empty rectangle,
            // not those of a more distant ancestor.
            for (const Transform* child : t.children()) Down(*child, rt, rt ? own : RectF{});
        }
    };
    const RectTransform& root = rectTransform();
    const RectF rootRect = root.RectIn(RectF{});
    for (const Transform* child : transform().children()) Walk::Down(*child, &root, rootRect);
}

void Canvas::Awake() {
    rect_ = &EnsureRectTransform(gameObject());
    // Elements below are now laid out by this canvas.
    UiHostOf(engine()).LayoutChanged();
    if (transform().parent() && !warnedNotRoot_) {
        warnedNotRoot_ = true;
        Log::Warning("Canvas on '{0}' is not a root object; it is laid out as if it were one", gameObject().name);
    }
    Refresh();
}

void Canvas::OnEnable() {
    UiHost& host = UiHostOf(engine());
    // A new serial at each enabling puts a re-enabled canvas after the others of equal
    // sortingOrder.
    enableSerial_ = host.NextCanvasSerial();
    host.AddCanvas(this);
    // The screen may have changed while the canvas was off.
    Refresh();
}

void Canvas::Start() { Refresh(); }

void Canvas::OnDisable() { UiHostOf(engine()).RemoveCanvas(this); }

}  // namespace eng
