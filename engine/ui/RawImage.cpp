/*
 * Turns a raw image into one textured quad, built from the inherited tint and placement and queued
 * in the UI layer.
 */
#include "engine/ui/RawImage.h"

namespace eng {

void RawImage::Draw(const UiDrawContext& context) const {
    Color tint = DrawColor();
    tint.a *= context.groupAlpha;
    // Written as a negation so that a NaN alpha is turned away too.
    if (!(tint.a > 0.0f)) return;
    UiPlacement place;
    if (!Place(context, place)) return;
    QuadCommand quad;
    quad.texture = texture;
    quad.position = place.position;
    quad.size = place.size;
    quad.pivot = place.pivot;
    quad.rotation = place.rotation;
    quad.color = tint;
    quad.uv = uvRect;
    quad.flipX = place.flipX;
    quad.flipY = place.flipY;
    context.list->AddQuad(quad, DrawLayer::Ui, context.order);
}

}  // namespace eng
