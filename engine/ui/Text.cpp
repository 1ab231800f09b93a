/*
 * Turns a label into one text command for the draw list, giving up early when nothing would be
 * visible.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Text::Draw(const UiDrawContext& context) const {
    if (text.empty()) return;
    Color tint = DrawColor();
    tint.a *= context.groupAlpha;
    if (!(tint.a > 0.0f)) return;
    // Canvas units to screen pixels: a fontSize of 36 at a scale of 0.5 gives 18. The scale's y is
    // negative when mirrored, hence fabs.
    const float pixels = fontSize * std::fabs(context.pose.Scale().y);
    if (!(pixels >= 0.5f)) return;
    TextCommand command;
    command.fontSize = pixels;
    command.style = bold ? FontStyle::Bold : FontStyle::Regular;
    command.color = tint;
    // The upright bounds of the corners, so a turned element passes on a larger box and no angle.
    command.box = CornerBounds(context.pose.Corners(context.rect));
    command.horizontal = horizontalAlign;
    command.vertical = verticalAlign;
    command.wrap = wrap;
    context.list->AddText(text, command, DrawLayer::Ui, context.order);
}

}  // namespace eng
