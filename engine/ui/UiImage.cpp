#include "engine/ui/UiImage.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHost.h"

namespace eng {

TextureId UiImage::ResolvedTexture() const {
    if (texture != kNoTexture) return texture;
    if (sprite.empty()) return kNoTexture;
    // Looked up again only when the name changes, or when a name that was not
    // found may have been registered since.
    const UiHost& host = UiHostOf(engine());
    if (sprite != resolvedName_ || (resolved_ == kNoTexture && host.ArtCount() != missedAtCount_)) {
        resolvedName_ = sprite;
        resolved_ = host.FindTexture(sprite);
        missedAtCount_ = host.ArtCount();
        if (resolved_ == kNoTexture)
            Log::Warning("UI image '{0}': no art named '{1}'; drawn as a plain quad", gameObject().name, sprite);
    }
    return resolved_;
}

void UiImage::Draw(const UiDrawContext& context) const {
    Color tint = DrawColor();
    tint.a *= context.groupAlpha;
    if (!(tint.a > 0.0f)) return;
    UiPlacement place;
    if (!Place(context, place)) return;

    QuadCommand quad;
    quad.texture = ResolvedTexture();
    quad.position = place.position;
    quad.size = place.size;
    quad.pivot = place.pivot;
    quad.rotation = place.rotation;
    quad.color = tint;
    quad.flipX = place.flipX;
    quad.flipY = place.flipY;
    if (type == ImageType::Sliced) quad.cornerPixels = cornerSize * std::fabs(place.scale.y);
    if (type == ImageType::Filled) {
        const float fill = Clamp01(fillAmount);
        if (!(fill > 0.0f)) return;
        // Cut the far side off; the pivot keeps its place on screen, so the
        // near edge does not move.
        if (fillMethod == FillMethod::Horizontal) {
            quad.size.x *= fill;
            quad.uv.width *= fill;
            quad.pivot.x /= fill;
        } else {
            quad.size.y *= fill;
            quad.uv.height *= fill;
            quad.pivot.y /= fill;
        }
    }
    context.list->AddQuad(quad, DrawLayer::Ui, context.order);
}

}  // namespace eng
