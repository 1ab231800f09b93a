/*
 * Draws the UI by walking the object tree of each collected canvas. DrawUi fills the host's
 * scratch list with canvases, DrawCanvas refreshes one and starts the walk with an empty rectangle
 * and full alpha, and DrawTree passes rectangle, pose and alpha down by value. One draw context
 * serves the whole canvas, so it is rewritten for each object before its graphics draw.
 */
#include "engine/ui/UiRender.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHost.h"
#include "engine/ui/UiRoles.h"

namespace eng {

namespace {

// Depth first from `t`, whose parent element (if any) has the given
// RectTransform, rectangle and pose.
void DrawTree(const Transform& t, const RectTransform* parent, const RectF& parentRect, const UiPose& parentPose,
              float alpha, UiDrawContext& context) {
    const GameObject& object = *t.gameObject;
    if (!object.activeSelf()) return;
    const RectTransform* rt = nullptr;
    for (const auto& c : object.components()) {
        if (const auto* group = UiCast<CanvasGroup>(c.get())) {
            // Multiplies the by-value copy, so siblings are unaffected: a group at 0.5 inside one
            // at 0.5 draws at 0.25.
            if (group->enabled()) alpha *= Clamp01(group->alpha);
        } else if (!rt) {
            rt = UiCast<RectTransform>(c.get());
        }
    }
    if (!(alpha > 0.0f)) return;

    RectF own{};
    if (rt) {
        rt->SyncWith(parent, parentRect);
        own = rt->RectIn(parentRect);
    }
    const UiPose pose = parentPose.Child(t);
    context.groupAlpha = alpha;
    context.pose = pose;
    context.rect = own;
    for (const auto& c : object.components())
        if (const auto* graphic = UiCast<Graphic>(c.get()); graphic && graphic->enabled()) graphic->Draw(context);
    // An object without a RectTransform gives its children a null parent and an empty rectangle,
    // while its pose and alpha still carry on.
    for (const Transform* child : t.children()) DrawTree(*child, rt, rt ? own : RectF{}, pose, alpha, context);
}

}  // namespace

void DrawCanvas(Canvas& canvas, DrawList& list) {
    canvas.Refresh();
    UiDrawContext context;
    context.list = &list;
    context.order = canvas.sortingOrder;
    DrawTree(canvas.transform(), nullptr, RectF{}, UiPose{}, 1.0f, context);
}

void DrawUi(Engine& engine, DrawList& list) {
    UiHost& host = UiHostOf(engine);
    host.CollectCanvases(host.drawScratch);
    for (Canvas* canvas : host.drawScratch) DrawCanvas(*canvas, list);
}

}  // namespace eng
