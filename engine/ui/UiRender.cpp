#include "engine/ui/UiRender.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHost.h"

namespace eng {

namespace {

void DrawTree(const Transform& t, const RectTransform* parent, const RectF& parentRect, float alpha,
              UiDrawContext& context) {
    const GameObject& object = *t.gameObject;
    if (!object.activeSelf()) return;
    for (const auto& c : object.components())
        if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->enabled())
            alpha *= Clamp01(group->alpha);
    if (!(alpha > 0.0f)) return;

    const RectTransform* rt = object.GetComponent<RectTransform>();
    RectF own{};
    if (rt) {
        rt->SyncWith(parent, parentRect);
        own = rt->RectIn(parentRect);
    }
    context.groupAlpha = alpha;
    for (const auto& c : object.components())
        if (auto* graphic = dynamic_cast<const Graphic*>(c.get()); graphic && graphic->enabled()) graphic->Draw(context);
    for (const Transform* child : t.children()) DrawTree(*child, rt, own, alpha, context);
}

}  // namespace

void DrawCanvas(Canvas& canvas, DrawList& list) {
    canvas.Refresh();
    UiDrawContext context;
    context.list = &list;
    context.order = canvas.sortingOrder;
    DrawTree(canvas.transform(), nullptr, RectF{}, 1.0f, context);
}

void DrawUi(Engine& engine, DrawList& list) {
    UiHost& host = UiHostOf(engine);
    host.CollectCanvases(host.drawScratch);
    for (Canvas* canvas : host.drawScratch) DrawCanvas(*canvas, list);
}

}  // namespace eng
